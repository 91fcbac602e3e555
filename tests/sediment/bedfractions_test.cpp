// Bed-layer composition update: every branch of both layer schemes keeps the volume of every
// size (active + inactive = before + the size's bed change) and fractions that sum to 1; the
// bed-cell balance is the settling flux for a uniform suspension and sums to zero over the bed
// for an exchange between bed cells alone; the reports and the fatal end are exact.
#include "common/arrays.h"
#include "common/control.h"
#include "common/exitstatus.h"
#include "common/grid.h"
#include "common/runstate.h"
#include "sediment/sediment.h"
#include "sediment_problems.h"
#include "support/controlproject.h"
#include "support/project.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <filesystem>
#include <string>

namespace {

constexpr int SIZES = 3;
constexpr int I = 3; // the column under test
constexpr int J = 3;
constexpr double TIMESTEP = 20.0;     // s
constexpr double ACTIVE = 0.1;        // ActiveThickness, m
constexpr double SOLIDFRACTION = 0.5; // F 26

using Sizes = std::array<double, SIZES + 1>; // entry 0 the thickness, 1..3 the fractions

// A 6 x 5 x 4 box with three sizes, every column active, the given time-loop settings.
bool build_bed(std::function<void()> parameters = {}) {
    Channel channel = straight_channel();
    channel.nsizes = SIZES;
    channel.znumber = 4;
    channel.parameters = [parameters] {
        timestep = TIMESTEP;
        SedMethod = 2;
        if (parameters) {
            parameters();
        }
    };
    if (!build_sediment_channel(channel)) {
        return false;
    }
    activelayer = SOLIDFRACTION;
    ActiveThickness = ACTIVE;
    return true;
}

void set_layers(int i, int j, const Sizes& active, const Sizes& inactive) {
    for (int n = 0; n <= SIZES; n++) {
        BSedDistrib[n][i][j] = active[n];
        InactiveDistrib[n][i][j] = inactive[n];
    }
}

// Picked-up fluxes (no suspended sediment at the bed) that make the bed change of each size
// dZ_n: the flux into the bed is -pickup, dZ_n = -pickup / F 26 * timestep / planarea.
void set_bed_changes(int i, int j, const Sizes& dZ) {
    for (int n = 1; n <= SIZES; n++) {
        conc[n][i][j][2] = 0.0;
        entrainment[n][i][j] = -dZ[n] * planarea[i][j] * SOLIDFRACTION / TIMESTEP;
    }
}

// Volume of size n per unit area in both layers of a column, m.
double size_volume(int n, int i, int j) {
    return BSedDistrib[0][i][j] * BSedDistrib[n][i][j] +
           InactiveDistrib[0][i][j] * InactiveDistrib[n][i][j];
}

double fraction_sum(double*** layer, int i, int j) {
    double sum = 0.0;
    for (int n = 1; n <= SIZES; n++) {
        sum += layer[n][i][j];
    }
    return sum;
}

enum class Routine { transfer, simple };

void run(Routine routine) {
    if (routine == Routine::transfer) {
        bedfractions_m2tsc();
    } else {
        F303option = 2;
        bedfractions_tsc();
    }
}

struct Layering {
    const char* name;
    Routine routine;
    Sizes active;
    Sizes inactive;
    Sizes change; // dZ_n of sizes 1..3 (entry 0 unused)
    double activeafter;
    double inactiveafter;
};

void PrintTo(const Layering& item, std::ostream* out) {
    *out << item.name;
}

const Sizes MIX_A = {ACTIVE, 0.5, 0.3, 0.2};
const Sizes MIX_I = {0.5, 0.2, 0.3, 0.5};

const Layering layering_cases[] = {
    // Transfer scheme.
    {"transfer_erosion_refilled_from_the_inactive_layer",
     Routine::transfer,
     MIX_A,
     MIX_I,
     {0, -0.004, -0.002, -0.001},
     ACTIVE,
     0.493},
    {"transfer_erosion_without_inactive_layer",
     Routine::transfer,
     {0.08, 0.5, 0.3, 0.2},
     {0, 0, 0, 0},
     {0, -0.004, -0.002, -0.001},
     0.073,
     0.0},
    {"transfer_erosion_through_the_inactive_layer",
     Routine::transfer,
     MIX_A,
     {0.003, 0.2, 0.3, 0.5},
     {0, -0.004, -0.002, -0.001},
     0.096,
     0.0},
    // One size eroded beyond what the active layer holds of it, as a step longer than the
    // active layer lasts erodes: the rest of it comes from the inactive layer, the active layer
    // is refilled from there, and each size keeps its volume.
    {"transfer_size_eroded_beyond_the_active_layer",
     Routine::transfer,
     MIX_A,
     MIX_I,
     {0, -0.08, -0.001, 0.0},
     ACTIVE,
     0.419},
    {"transfer_erosion_deeper_than_the_active_layer",
     Routine::transfer,
     MIX_A,
     MIX_I,
     {0, -0.12, -0.15, -0.1},
     ACTIVE,
     0.13},
    {"transfer_deposit_pushes_a_slice_down",
     Routine::transfer,
     MIX_A,
     MIX_I,
     {0, 0.001, 0.002, 0.0005},
     ACTIVE,
     0.5035},
    {"transfer_deposit_while_one_size_is_eroded",
     Routine::transfer,
     MIX_A,
     MIX_I,
     {0, 0.004, 0.003, -0.0015},
     ACTIVE,
     0.5055},
    {"transfer_deposit_thicker_than_the_active_layer",
     Routine::transfer,
     MIX_A,
     MIX_I,
     {0, 0.05, 0.03, 0.04},
     ACTIVE,
     0.62},
    {"transfer_deposit_onto_an_active_layer_thinner_than_its_capacity",
     Routine::transfer,
     {0.06, 0.5, 0.3, 0.2},
     MIX_I,
     {0, 0.001, 0.0015, 0.0005},
     0.06,
     0.503},
    {"transfer_deposit_without_inactive_layer_below_capacity",
     Routine::transfer,
     {0.05, 0.5, 0.3, 0.2},
     {0, 0, 0, 0},
     {0, 0.004, 0.004, 0.002},
     0.06,
     0.0},
    {"transfer_deposit_fills_the_active_layer_and_starts_an_inactive_one",
     Routine::transfer,
     {0.095, 0.5, 0.3, 0.2},
     {0, 0, 0, 0},
     {0, 0.004, 0.004, 0.002},
     ACTIVE,
     0.005},
    {"transfer_no_change", Routine::transfer, MIX_A, MIX_I, {0, 0, 0, 0}, ACTIVE, 0.5},
    // Simple scheme.
    {"simple_erosion_refilled_from_the_inactive_layer",
     Routine::simple,
     MIX_A,
     MIX_I,
     {0, -0.004, -0.002, -0.001},
     ACTIVE,
     0.493},
    {"simple_erosion_through_the_inactive_layer",
     Routine::simple,
     MIX_A,
     {0.003, 0.2, 0.3, 0.5},
     {0, -0.004, -0.002, -0.001},
     0.096,
     0.0},
    {"simple_size_eroded_beyond_the_active_layer",
     Routine::simple,
     MIX_A,
     MIX_I,
     {0, -0.08, -0.001, 0.0},
     ACTIVE,
     0.419},
    {"simple_erosion_deeper_than_the_active_layer",
     Routine::simple,
     MIX_A,
     MIX_I,
     {0, -0.12, -0.15, -0.1},
     ACTIVE,
     0.13},
    {"simple_deposit_over_capacity",
     Routine::simple,
     MIX_A,
     {0.2, 0.2, 0.3, 0.5},
     {0, 0.004, 0.004, 0.002},
     ACTIVE,
     0.21},
    {"simple_deposit_below_capacity",
     Routine::simple,
     {0.05, 0.5, 0.3, 0.2},
     {0, 0, 0, 0},
     {0, 0.004, 0.004, 0.002},
     0.06,
     0.0},
    {"simple_no_change", Routine::simple, MIX_A, MIX_I, {0, 0, 0, 0}, ACTIVE, 0.5},
};

class BedLayering : public ::testing::TestWithParam<Layering> {
  protected:
    ProjectDir project;
};

} // namespace

TEST_P(BedLayering, KeepsTheVolumeOfEverySizeAndWholeFractions) {
    const Layering& item = GetParam();
    ASSERT_TRUE(build_bed());
    set_layers(I, J, item.active, item.inactive);
    set_bed_changes(I, J, item.change);
    Sizes before{};
    double netchange = 0.0;
    for (int n = 1; n <= SIZES; n++) {
        before[n] = size_volume(n, I, J);
        netchange += item.change[n];
    }
    run(item.routine);
    const double tolerance = 1.0e-14; // m: round-off of volumes of order 0.1 m
    for (int n = 1; n <= SIZES; n++) {
        EXPECT_NEAR(size_volume(n, I, J), before[n] + item.change[n], tolerance) << "size " << n;
        EXPECT_NEAR(BedMoveSize[n][I][J], item.change[n], tolerance);
        EXPECT_GE(BSedDistrib[n][I][J], 0.0);
        EXPECT_LE(BSedDistrib[n][I][J], 1.0);
    }
    EXPECT_NEAR(BSedDistrib[0][I][J], item.activeafter, tolerance);
    EXPECT_NEAR(InactiveDistrib[0][I][J], item.inactiveafter, tolerance);
    EXPECT_NEAR(fraction_sum(BSedDistrib, I, J), 1.0, 1.0e-13);
    if (item.inactiveafter > 0.0) {
        EXPECT_NEAR(fraction_sum(InactiveDistrib, I, J), 1.0, 1.0e-13);
    }
    EXPECT_NEAR(BedMove[I][J], netchange, tolerance);
    // A column without any exchange keeps its layers and ends with no bed change.
    EXPECT_EQ(BedMove[2][2], 0.0);
    EXPECT_FALSE(log_holds("Warning")) << read_file("boogie");
    EXPECT_FALSE(log_holds("error")) << read_file("boogie");
}

INSTANTIATE_TEST_SUITE_P(Branches, BedLayering, ::testing::ValuesIn(layering_cases),
                         [](const auto& info) { return std::string(info.param.name); });

namespace {

// A bed of one size through every branch of the transfer scheme: its active thickness and
// inactive thickness before the step, and its bed change.
struct OneSizeStep {
    const char* name;
    double active, inactive, change; // m
};

void PrintTo(const OneSizeStep& item, std::ostream* out) {
    *out << item.name;
}

const OneSizeStep one_size_steps[] = {
    {"slice_pushed_down", ACTIVE, 0.5, 0.0013},
    {"slice_of_a_thinner_layer", 0.0731, 0.37, 3.3e-6},
    {"deposit_thicker_than_the_layer", ACTIVE, 0.5, 0.137},
    {"deposit_without_inactive_layer", 0.0517, 0.0, 0.0031},
    {"erosion_refilled", ACTIVE, 0.5, -0.0043},
};

class OneSizeBed : public ::testing::TestWithParam<OneSizeStep> {
  protected:
    ProjectDir project;
};

} // namespace

// A bed of one size is all of that size, whatever it gains or loses: the bed concentration
// f c_b that the exchange with the bed reads is c_b itself, so the limiter of F 304 2, min(max(f
// c_b, c), c_b), takes c_b as F 304 0 does. The fraction stays 1 to the last digit and the
// layers keep the volume of the size.
TEST_P(OneSizeBed, KeepsItsFractionWhole) {
    const OneSizeStep& item = GetParam();
    Channel channel = straight_channel();
    channel.nsizes = 1;
    channel.znumber = 4;
    channel.parameters = [] {
        timestep = TIMESTEP;
        SedMethod = 2;
    };
    ASSERT_TRUE(build_sediment_channel(channel));
    activelayer = SOLIDFRACTION;
    ActiveThickness = ACTIVE;
    BSedDistrib[0][I][J] = item.active;
    BSedDistrib[1][I][J] = 1.0;
    InactiveDistrib[0][I][J] = item.inactive;
    InactiveDistrib[1][I][J] = item.inactive > 0.0 ? 1.0 : 0.0;
    conc[1][I][J][2] = 0.0;
    entrainment[1][I][J] = -item.change * planarea[I][J] * SOLIDFRACTION / TIMESTEP;
    const double before = item.active + item.inactive;
    bedfractions_m2tsc();
    EXPECT_EQ(BSedDistrib[1][I][J], 1.0);
    const double after = BSedDistrib[0][I][J] * BSedDistrib[1][I][J] +
                         InactiveDistrib[0][I][J] * InactiveDistrib[1][I][J];
    EXPECT_NEAR(after, before + item.change, 1.0e-14); // m: round-off of volumes of 0.1 m
}

INSTANTIATE_TEST_SUITE_P(Branches, OneSizeBed, ::testing::ValuesIn(one_size_steps),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- The bed-cell balance of the first time loop ----

namespace {

class BedCellBalance : public ::testing::Test {
  protected:
    ProjectDir project;
};

// Fills the bed-cell coefficients of every size: horizontal diffusion of its own value in each
// cell (ghost cells without coupling), nothing vertical unless asked.
void fill_bed_coefficients(double (*value)(int, int, int)) {
    fill_settling(1, 0.0, 0.0, 0.0, 0.0);
    for (int n = 2; n <= SIZES; n++) {
        fill_settling(n, 0.0, 0.0, 0.0, 0.0);
    }
    for (int i = 2; i <= xnumber; i++) {
        for (int j = 2; j <= ynumber; j++) {
            ae[i][j][2] = value(i, j, 1);
            aw[i][j][2] = value(i, j, 2);
            as[i][j][2] = value(i, j, 3);
            an[i][j][2] = value(i, j, 4);
            for (int n = 1; n <= SIZES; n++) {
                atsed[n][i][j][2] = 0.0;
                absed[n][i][j][3] = 0.0;
            }
        }
    }
}

double uneven(int i, int j, int salt) {
    return 1.0e-3 * (1.0 + 0.37 * ((5 * i + 3 * j + 7 * salt) % 7));
}

double even(int, int, int) {
    return 2.0e-3;
}

// A suspension of its own concentration per size, the same a time step before, so that the
// storage terms cancel.
void uniform_suspension(const Sizes& concentration) {
    for (int n = 1; n <= SIZES; n++) {
        for (int i = 0; i <= xnumber + 2; i++) {
            for (int j = 0; j <= ynumber + 2; j++) {
                for (int k = 0; k <= znumber + 2; k++) {
                    conc[n][i][j][k] = concentration[n];
                    concold[n][i][j][k] = concentration[n];
                }
            }
        }
    }
}

} // namespace

// A uniform suspension over a bed: the horizontal exchange cancels, and what reaches the bed
// is the settling flux w_s c per unit area, which builds the bed at w_s c / F 26 per second.
TEST_F(BedCellBalance, DepositsTheSettlingFluxOfAUniformSuspension) {
    ASSERT_TRUE(build_bed([] { SedMethod = 1; }));
    fill_bed_coefficients(even);
    // The boundary cells exchange with the bed cells like any other neighbour.
    for (int i = 1; i <= xnumber + 1; i++) {
        for (int j = 1; j <= ynumber + 1; j++) {
            ae[i][j][2] = aw[i][j][2] = as[i][j][2] = an[i][j][2] = even(i, j, 0);
        }
    }
    const Sizes concentration = {0, 2.0e-4, 5.0e-4, 1.0e-3};
    const Sizes settling = {0, 0.02, 0.005, 0.001}; // m/s, coarsest first
    uniform_suspension(concentration);
    for (int i = 2; i <= xnumber; i++) {
        for (int j = 2; j <= ynumber; j++) {
            for (int n = 1; n <= SIZES; n++) {
                // The cell above is upstream of the settling flux through the bed cell's top.
                const double diffusion = 1.0e-3;
                atsed[n][i][j][2] = settling[n] * planarea[i][j] + diffusion;
                absed[n][i][j][3] = diffusion;
            }
            set_layers(i, j, {ACTIVE, 0.2, 0.3, 0.5}, {1.0, 0.2, 0.3, 0.5});
        }
    }
    bedfractions_mtsc();
    double expected = 0.0;
    for (int n = 1; n <= SIZES; n++) {
        expected += settling[n] * concentration[n] / SOLIDFRACTION * TIMESTEP;
        EXPECT_NEAR(BedMoveSize[n][4][3], settling[n] * concentration[n] / SOLIDFRACTION * TIMESTEP,
                    1.0e-16);
    }
    for (int i = 2; i <= xnumber; i++) {
        for (int j = 2; j <= ynumber; j++) {
            EXPECT_NEAR(BedMove[i][j], expected, 1.0e-16) << i << " " << j;
        }
    }
}

namespace {

struct Closure {
    const char* name;
    int branchjoint;    // 0 one block
    int bedloadvectors; // > 0 the per-size bed-cell coefficients
};

void PrintTo(const Closure& item, std::ostream* out) {
    *out << item.name;
}

class BedCellClosure : public ::testing::TestWithParam<Closure> {
  protected:
    ProjectDir project;
};

const Closure closure_cases[] = {
    {"shared_coefficients", 0, 0},
    {"per_size_coefficients", 0, 1},
    {"joint_on_the_right_side", 4, 0},
    {"joint_on_the_left_side", -8, 0},
};

double varying_conc(int i, int j, int k) {
    return 1.0e-3 * (1.0 + 0.5 * std::sin(1.7 * i + 0.9 * j) + 0.1 * k);
}

} // namespace

// Exchange between bed cells alone (no settling, storage unchanged, no coupling to the ghost
// cells): every horizontal coefficient enters once as the inflow of one bed cell and once as
// the outflow of its neighbour, so the deposits of all columns add up to nothing, whatever the
// concentrations; across a block joint each face takes the coefficient of the cell on its
// other side.
TEST_P(BedCellClosure, ExchangeBetweenBedCellsSumsToZero) {
    const Closure& item = GetParam();
    Channel channel =
        item.branchjoint == 0 ? straight_channel() : branched_channel(item.branchjoint);
    channel.nsizes = SIZES;
    channel.parameters = [&] {
        timestep = TIMESTEP;
        SedMethod = 1;
        bedloadvectors = item.bedloadvectors;
    };
    ASSERT_TRUE(build_sediment_channel(channel));
    activelayer = SOLIDFRACTION;
    ActiveThickness = ACTIVE;
    fill_bed_coefficients([](int i, int j, int salt) { return uneven(i, j, salt); });
    for (int n = 1; n <= SIZES; n++) {
        for (int i = 0; i <= xnumber + 2; i++) {
            for (int j = 0; j <= ynumber + 2; j++) {
                for (int k = 0; k <= znumber + 2; k++) {
                    const bool interior = i >= 2 && i <= xnumber && j >= 2 && j <= ynumber;
                    conc[n][i][j][k] = interior ? n * varying_conc(i, j, k) : 0.0;
                    concold[n][i][j][k] = conc[n][i][j][k];
                }
            }
        }
    }
    if (item.bedloadvectors > 0) {
        for (int n = 1; n <= SIZES; n++) {
            for (int i = 2; i <= xnumber; i++) {
                for (int j = 2; j <= ynumber; j++) {
                    bedcoef1[n][i][j] = uneven(i, j, 10 + n);
                    bedcoef2[n][i][j] = uneven(i, j, 20 + n);
                    bedcoef3[n][i][j] = uneven(i, j, 30 + n);
                    bedcoef4[n][i][j] = uneven(i, j, 40 + n);
                }
            }
        }
    }
    // The last cross-section before a joint couples to nothing across its i+1 face.
    for (int i = 2; i < xnumber; i++) {
        for (int j = 2; j <= ynumber; j++) {
            if (Pi1MB[i + 1][j][0] != 0) {
                aw[i][j][2] = 0.0;
            }
        }
    }
    for (int i = 2; i <= xnumber; i++) {
        for (int j = 2; j <= ynumber; j++) {
            set_layers(i, j, {ACTIVE, 0.2, 0.3, 0.5}, {1.0, 0.2, 0.3, 0.5});
            if (item.bedloadvectors > 0) {
                // The per-size balance takes the stored sediment from the source of the bed
                // cell; the same for every size here, so size 1's concentration.
                source[i][j][2] =
                    concold[1][i][j][2] * 2.0 * halfdz[i][j][2] * planarea[i][j] / TIMESTEP;
            }
        }
    }
    bedfractions_mtsc();
    for (int n = 1; n <= (item.bedloadvectors > 0 ? 1 : SIZES); n++) {
        double total = 0.0; // m3 of bed
        double scale = 0.0;
        for (int i = 2; i <= xnumber; i++) {
            for (int j = 2; j <= ynumber; j++) {
                total += BedMoveSize[n][i][j] * planarea[i][j];
                scale += std::fabs(BedMoveSize[n][i][j] * planarea[i][j]);
            }
        }
        EXPECT_GT(scale, 1.0e-6) << "size " << n << ": the bed cells must exchange";
        EXPECT_LE(std::fabs(total), 1.0e-13 * scale) << "size " << n;
    }
}

INSTANTIATE_TEST_SUITE_P(Variants, BedCellClosure, ::testing::ValuesIn(closure_cases),
                         [](const auto& info) { return std::string(info.param.name); });

namespace {

// Which flux the simple-scheme routine takes: F 303 = 2 pickup only; otherwise by the time loop
// (F 37 = 1 the bed-cell balance, 2 deposition minus pickup, others none).
struct FluxChoice {
    const char* name;
    int f303;
    int sedmethod;
    double (*expected)(double settlingflux, double pickup, double released);
};

void PrintTo(const FluxChoice& item, std::ostream* out) {
    *out << item.name;
}

class BedFluxChoice : public ::testing::TestWithParam<FluxChoice> {
  protected:
    ProjectDir project;
};

const FluxChoice flux_cases[] = {
    {"pickup_only", 2, 1, [](double, double pickup, double) { return -pickup; }},
    {"bed_cell_balance_of_the_first_loop", 1, 1,
     [](double, double, double released) { return released; }},
    {"deposition_minus_pickup_of_the_second_loop", 1, 2,
     [](double settlingflux, double pickup, double) { return settlingflux - pickup; }},
    {"none_otherwise", 1, 0, [](double, double, double) { return 0.0; }},
};

} // namespace

TEST_P(BedFluxChoice, TakesTheFluxOfItsTimeLoop) {
    const FluxChoice& item = GetParam();
    ASSERT_TRUE(build_bed([] { SedMethod = 1; }));
    fill_bed_coefficients([](int, int, int) { return 0.0; });
    const double c = 4.0e-4;
    const double cold = 5.0e-4;
    const double pickup = 3.0e-6; // m3/s
    for (int n = 1; n <= SIZES; n++) {
        conc[n][I][J][2] = c;
        concold[n][I][J][2] = cold;
        entrainment[n][I][J] = pickup;
    }
    F303option = item.f303;
    SedMethod = item.sedmethod;
    // The morphological factor F 39: the layers change F 39 times the exchange of the step.
    for (double factor : {1.0, 2.5}) {
        F39factor = factor;
        set_layers(I, J, {ACTIVE, 0.2, 0.3, 0.5}, {1.0, 0.2, 0.3, 0.5});
        bedfractions_tsc();
        const double area = planarea[I][J];
        const double storage = 2.0 * halfdz[I][J][2] * area / TIMESTEP;
        for (int n = 1; n <= SIZES; n++) {
            const double flux =
                item.expected(c * area * fallvelocity[n], pickup, (cold - c) * storage);
            EXPECT_NEAR(BedMoveSize[n][I][J], factor * flux / SOLIDFRACTION * TIMESTEP / area,
                        1.0e-15)
                << "size " << n << ", F 39 " << factor;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Options, BedFluxChoice, ::testing::ValuesIn(flux_cases),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- Columns left alone, F 68, floors ----

namespace {
class BedLayerFrame : public ::testing::Test {
  protected:
    ProjectDir project;
};
} // namespace

// A column whose bed cell is blocked keeps its layers and its bed change; with F 68 = 2 the
// bed change is added to what BedMove held, but a column without net change still ends at 0.
TEST_F(BedLayerFrame, LeavesBlockedColumnsAndAddsToBedMoveWithF68) {
    ASSERT_TRUE(build_bed());
    for (int i = 2; i <= xnumber; i++) {
        for (int j = 2; j <= ynumber; j++) {
            set_layers(i, j, MIX_A, MIX_I);
            set_bed_changes(i, j, {0, 0, 0, 0});
            BedMove[i][j] = 0.25;
        }
    }
    celltype[2][2][2] = 0;
    set_bed_changes(2, 2, {0, 0.001, 0.001, 0.001});
    set_bed_changes(I, J, {0, 0.001, 0.002, 0.0005});
    F68mode = 2;
    bedfractions_m2tsc();
    EXPECT_EQ(BedMove[2][2], 0.25);
    EXPECT_EQ(BSedDistrib[1][2][2], MIX_A[1]);
    EXPECT_NEAR(BedMove[I][J], 0.25 + 0.0035, 1.0e-15);
    EXPECT_EQ(BedMove[4][2], 0.0);
    F68mode = 0;
    BedMove[I][J] = 0.25;
    bedfractions_m2tsc();
    EXPECT_NEAR(BedMove[I][J], 0.0035, 1.0e-15);
}

// A size eroded beyond what the active layer holds is held at the floor before the fractions
// are formed: it leaves the layer, the fractions stay within 0..1 and sum to 1.
TEST_F(BedLayerFrame, HoldsAnOverErodedSizeAtTheFloor) {
    ASSERT_TRUE(build_bed());
    set_layers(I, J, {ACTIVE, 0.5, 0.3, 0.2}, {0, 0, 0, 0});
    set_bed_changes(I, J, {0, -0.06, -0.001, 0.0});
    bedfractions_m2tsc();
    EXPECT_LT(BSedDistrib[1][I][J], 1.0e-12);
    EXPECT_GE(BSedDistrib[1][I][J], 0.0);
    EXPECT_NEAR(fraction_sum(BSedDistrib, I, J), 1.0, 1.0e-13);
    EXPECT_NEAR(BSedDistrib[0][I][J], 0.3 * ACTIVE - 0.001 + 0.2 * ACTIVE, 1.0e-13);
}

// ---- Reports ----

// Fractions of the inactive layer that do not sum to 1: the refill gives active fractions
// that do not either, which is reported with the column's change.
TEST_F(BedLayerFrame, ReportsFractionsThatDoNotSumToOne) {
    ASSERT_TRUE(build_bed());
    set_layers(I, J, MIX_A, {0.5, 0.1, 0.2, 0.2});
    set_bed_changes(I, J, {0, -0.004, -0.002, -0.001});
    bedfractions_m2tsc();
    EXPECT_TRUE(
        log_holds("Warning, SumG = 0.965000 at i,j=3 3\n"
                  "Bedmove = -0.007000, bedmove = -0.007000, InactiveThickness = 0.493000\n"))
        << read_file("boogie");
}

// Inactive fractions outside 0..1 give active fractions outside it: the worst is reported with
// the number of them, once an update; the computation goes on.
TEST_F(BedLayerFrame, ReportsFractionsOutsideTheirRange) {
    ASSERT_TRUE(build_bed());
    set_layers(I, J, MIX_A, {0.5, 1.5, -0.3, -0.2});
    set_bed_changes(I, J, {0, -0.02, -0.02, -0.01});
    IterCount = 7;
    bedfractions_m2tsc();
    EXPECT_TRUE(log_holds("TSC error, fractions: Iter=7, l=1, i=3, j=3\n"
                          "BSedDistrib[1,3,3] = 1.050000 0.100000 1.500000 0.450000\n"
                          "bedmove = -0.05, thick2=0.05, SumG=1, midA[1]=0.03\n"))
        << read_file("boogie");
    EXPECT_TRUE(log_holds("(Fractions outside 0..1: 2 in this update; the worst shown)\n"))
        << read_file("boogie");
    EXPECT_FALSE(log_holds("l=2")) << read_file("boogie");
    EXPECT_FALSE(log_holds("l=3")) << read_file("boogie");
}

// Erosion through both layers of the simple scheme: the erosion warning, then the run ends.
TEST_F(BedLayerFrame, EndsOnANegativeActiveLayer) {
    ASSERT_TRUE(build_bed());
    set_layers(I, J, MIX_A, {0.003, 0.2, 0.3, 0.5});
    set_bed_changes(I, J, {0, -0.1, -0.06, -0.04});
    EXPECT_EXIT(run(Routine::simple),
                ::testing::ExitedWithCode(shell_status(ExitStatus::negative_layer)),
                "Error, negative active bed layer thickness \\(-0.097 meters\\) at i,j=3 3");
    EXPECT_TRUE(log_holds("Warning, erosion -0.097 meters below fixed bed at i,j=3 3\n"
                          "Bedmove = -0.2, bedmove = -0.2, InactiveThickness = 0\n"))
        << read_file("boogie");
}

TEST_F(BedLayerFrame, EndsWhenTheLogCannotBeOpened) {
    ASSERT_TRUE(build_bed());
    set_layers(I, J, MIX_A, {0.5, 0.1, 0.2, 0.2});
    set_bed_changes(I, J, {0, -0.004, -0.002, -0.001});
    std::filesystem::remove("boogie");
    std::filesystem::create_directory("boogie");
    EXPECT_EXIT(bedfractions_m2tsc(),
                ::testing::ExitedWithCode(shell_status(ExitStatus::file_access)),
                "cannot open file 'boogie' ");
}

// A bed without sediment (F 26 = 0) would make every bed change infinite.
TEST_F(BedLayerFrame, RefusesABedWithoutSediment) {
    ASSERT_TRUE(build_bed());
    activelayer = 0.0;
    EXPECT_EXIT(bedfractions_m2tsc(), ::testing::ExitedWithCode(shell_status(ExitStatus::input)),
                "Input error for F 26 in control");
}
