// Transport passes of a time step: the storage term joins every centre coefficient, the bed
// cells follow the bed treatment of F 303 and the bed-load directions of F 78, the pickup from
// the active layer keeps to the limits of each treatment, the passes solve every size in turn,
// the side-block inflow and the flocculation enter the source, and the storage loop gives the
// same source in chunks as serially.
#include "common/chunks.h"
#include "common/constants.h"
#include "common/equation.h"
#include "common/runstate.h"
#include "sediment/sediment.h"
#include "timeloop_support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

constexpr int BED = 2;
constexpr double DT = 10.0;
constexpr double PHI = 0.5; // F 26

bool build(int sizes, std::function<void()> parameters = {}) {
    timeloop::LoopChannel setup;
    setup.sizes = sizes;
    setup.timestep = DT;
    setup.parameters = std::move(parameters);
    if (!timeloop::build_loop_channel(setup)) {
        return false;
    }
    activelayer = PHI;
    timeloop::install_loop_recorders();
    return true;
}

double storage(int i, int j, int k) {
    return 2.0 * planarea[i][j] * halfdz[i][j][k] / DT;
}

// Shared coefficients of the bed cells and the centre coefficient as the set-up left them.
void lay_coefficients(double centre) {
    sedtest::each_cell([&](int i, int j, int k) {
        ae[i][j][k] = 1e-3;
        aw[i][j][k] = 2e-3;
        as[i][j][k] = 3e-3;
        an[i][j][k] = 4e-3;
        for (int n = 1; n <= nsizes; n++) {
            apsed[n][i][j][k] = centre;
            atsed[n][i][j][k] = 5e-4;
        }
    });
}

struct CentreCase {
    const char* name;
    int treatment;    // F 303
    double bedcentre; // without the storage
};

void PrintTo(const CentreCase& c, std::ostream* out) {
    *out << c.name;
}

class BedCellCentre : public ::testing::TestWithParam<CentreCase> {};

// Storage V / dt in every cell; the bed cell keeps the centre of the coefficient set (its
// neighbours' draws and the settling onto the bed), except that pickup only (F 303 = 2), whose
// exchange with the bed is all in the pickup, takes the settling out.
TEST_P(BedCellCentre, FollowsTheBedTreatmentAndAddsTheStorage) {
    const CentreCase& c = GetParam();
    ASSERT_TRUE(build(2, [&] { F303option = c.treatment; }));
    lay_coefficients(0.5);
    sedpasses_prepare();
    for (int n = 1; n <= 2; n++) {
        const double settling = c.treatment == 2 ? -fallvelocity[n] * planarea[3][3] : 0.0;
        EXPECT_NEAR(apsed[n][3][3][BED], c.bedcentre + settling + storage(3, 3, BED), 1e-15);
        for (int k = 3; k <= znumber; k++) {
            EXPECT_NEAR(apsed[n][3][3][k], 0.5 + storage(3, 3, k), 1e-15);
        }
    }
}

const CentreCase centre_cases[] = {
    {"three_dimensional", 0, 0.5},
    {"pickup_with_settling", 1, 0.5},
    {"pickup_only", 2, 0.5},
    {"no_exchange", 3, 0.5},
};
INSTANTIATE_TEST_SUITE_P(Treatments, BedCellCentre, ::testing::ValuesIn(centre_cases),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- Pickup from the active layer ----

struct ExchangeCase {
    const char* name;
    int treatment; // F 303
    int limiter;   // F 304
    double ws, f, h, cb, c2;
    double pickup; // m3/s, worked by hand (planarea 1 m2, dt 10 s, solid fraction 0.5)
};

void PrintTo(const ExchangeCase& c, std::ostream* out) {
    *out << c.name;
}

class Pickup : public ::testing::TestWithParam<ExchangeCase> {};

TEST_P(Pickup, KeepsToTheLimitsOfTheTreatment) {
    const ExchangeCase& c = GetParam();
    ASSERT_TRUE(build(1, [&] {
        F303option = c.treatment;
        F304int = c.limiter;
        morphiter = 1;
    }));
    ASSERT_DOUBLE_EQ(planarea[3][3], 1.0);
    lay_coefficients(0.5);
    fallvelocity[1] = c.ws;
    sedtest::each_column([&](int i, int j) {
        BSedDistrib[1][i][j] = c.f;
        BSedDistrib[0][i][j] = c.h;
        conc[1][i][j][0] = c.cb;
        conc[1][i][j][BED] = c.c2;
    });
    sedpasses_prepare();
    ASSERT_TRUE(sedpasses()); // the solver is a recorder: the source stays as built
    EXPECT_NEAR(source[3][3][BED], c.pickup, 1e-12 * std::fabs(c.pickup) + 1e-300);
    EXPECT_EQ(entrainment[1][3][3], source[3][3][BED]);
    // Every treatment solves the whole suspension, the bed cell with the levels above it.
    EXPECT_EQ(timeloop::count_calls("SedimentGaussSeidel_m2tsc"), 1);
    EXPECT_EQ(timeloop::count_calls("SedimentGaussSeidel2D"), 0);
}

const ExchangeCase exchange_cases[] = {
    // A ws f cb: the layer's share of the bed concentration settles back and forth.
    {"share_of_the_bed_concentration", 0, 0, 0.01, 0.4, 0.2, 0.01, 0.002, 4e-5},
    // An empty layer (h = 0) gives at most what settles in the step: A ws c2.
    {"empty_layer_erodes_no_more_than_settles", 0, 0, 0.01, 1.0, 0.0, 0.01, 0.002, 2e-5},
    {"limiter_1_lifts_to_the_bed_cell", 0, 1, 0.01, 0.1, 0.2, 0.01, 0.02, 2e-4},
    {"limiter_2_caps_at_the_bed_concentration", 0, 2, 0.01, 0.1, 0.2, 0.01, 0.02, 1e-4},
    {"limiter_2_between_share_and_bed_concentration", 0, 2, 0.01, 0.1, 0.2, 0.01, 0.004, 4e-5},
    {"tiny_pickup_is_none", 0, 0, 0.01, 0.4, 0.2, 1e-30, 0.0, 0.0},
    {"bed_layer_share", 1, 0, 0.01, 0.4, 0.2, 0.01, 0.002, 4e-5},
    // c2 + f h phi / (dt ws) = 0.002 + 0.001 below f cb = 0.004.
    {"bed_layer_limited_by_its_thickness", 1, 0, 0.01, 0.4, 0.0005, 0.01, 0.002, 3e-5},
    {"bed_layer_of_a_size_that_does_not_settle", 1, 0, 0.0, 0.4, 0.0, 0.01, 0.002, 0.0},
    // a = the centre less its storage and the settling, 0.49 m3/s: min(supply, a (f cb - c2)).
    {"net_deposition_through_the_source", 2, 0, 0.01, 0.1, 0.2, 0.01, 0.004, -1.47e-3},
    // The supply A f h phi / dt = 1e-3 m3/s holds the pickup of f cb = 0.01 from c2 = 0.
    {"pickup_only_held_by_the_supply", 2, 0, 0.01, 1.0, 0.02, 0.01, 0.0, 1e-3},
    {"no_exchange", 3, 0, 0.01, 0.4, 0.2, 0.01, 0.002, 0.0},
};
INSTANTIATE_TEST_SUITE_P(Treatments, Pickup, ::testing::ValuesIn(exchange_cases),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- Bed-load directions (F 78) ----

struct DirectionCase {
    const char* name;
    int formula;  // F 78
    double theta; // Shields parameter of the bed shear
    double sine;  // sine of the bed slope, falling towards +y
    double turn;  // rad, towards +y
};

void PrintTo(const DirectionCase& c, std::ostream* out) {
    *out << c.name;
}

class BedloadDirection : public ::testing::TestWithParam<DirectionCase> {};

// The near-bed velocity (1 m/s along x) turns towards the side the bed falls to by
// atan(0.6 sin(slope) / g(theta)), its speed kept.
TEST_P(BedloadDirection, TurnsDownTheSlopeKeepingTheSpeed) {
    const DirectionCase& c = GetParam();
    ASSERT_TRUE(build(1, [&] { bedloadvectors = c.formula; }));
    sedgravity = 2.65;
    diameter[1] = 0.001;
    const double submerged = 1.65 * 9810.0 * 0.001;
    sedtest::each_column([&](int i, int j) {
        bedshear[i][j] = c.theta * submerged;
        normk[i][j][1][0] = 0.0;
        normk[i][j][1][1] = c.sine;
        normk[i][j][1][2] = std::sqrt(1.0 - c.sine * c.sine);
    });
    lay_coefficients(0.0);
    sedpasses_prepare();
    const double u = xvel[3][3][1];
    const double v = yvel[3][3][1];
    EXPECT_NEAR(std::hypot(u, v), 1.0, 1e-14);
    EXPECT_NEAR(std::atan2(v, u), c.turn, 1e-5);
}

const DirectionCase direction_cases[] = {
    {"flat_bed_no_turn", 1, 0.5, 0.0, 0.0},
    {"formula_1", 1, 0.5, 0.1, 0.084650},                 // g = sqrt(0.5)
    {"formula_1_floor_of_theta", 1, 0.01, 0.1, 0.333473}, // g = sqrt(0.03)
    {"formula_2", 2, 0.5, 0.1, 0.148890},                 // g = sqrt(0.06 + 0.1)
    {"formula_3", 3, 0.25, 0.1, 0.119429},                // g = 0.5
    // No shear: the limit of a vanishing shear, a quarter turn; none on a level bed.
    {"formula_3_without_shear", 3, 0.0, 0.1, 1.570796},
    {"formula_3_without_shear_on_a_flat_bed", 3, 0.0, 0.0, 0.0},
};
INSTANTIATE_TEST_SUITE_P(Formulas, BedloadDirection, ::testing::ValuesIn(direction_cases),
                         [](const auto& info) { return std::string(info.param.name); });

// Captured by the solver stand-in: the bed coefficients of the solved size.
std::vector<double> seen;
void capture_bed_coefficients() {
    seen = {ae[3][3][BED], aw[3][3][BED], as[3][3][BED], an[3][3][BED]};
}

// Bed load along x on a flat bed, no diffusion: upwind in the bed-load velocity, so each bed
// cell takes in what comes from upstream and gives it all off downstream.
TEST(BedloadCoefficients, UpwindTheBedLoadAndTakeThePlaceOfTheSharedOnes) {
    for (int treatment : {0, 2}) {
        SCOPED_TRACE(treatment);
        ASSERT_TRUE(build(1, [&] {
            bedloadvectors = 1;
            F303option = treatment;
            morphiter = 1;
        }));
        sedimentlooproutines.SedimentGaussSeidel_m2tsc = capture_bed_coefficients;
        sedimentlooproutines.SedimentGaussSeidel2D = capture_bed_coefficients;
        sedtest::each_cell([](int i, int j, int k) { turbvisc[i][j][k] = 0.0; });
        lay_coefficients(0.0);
        const double setcentre = apsed[1][3][3][BED];
        sedpasses_prepare();
        const double flux = areai[3][3][BED] * 1.0; // m3/s
        EXPECT_NEAR(bedcoef1[1][3][3], flux, 1e-15);
        EXPECT_EQ(bedcoef2[1][3][3], 0.0);
        EXPECT_EQ(bedcoef3[1][3][3], 0.0);
        EXPECT_EQ(bedcoef4[1][3][3], 0.0);
        // The faces to the inflow ghosts and the banks keep the shared coefficients.
        EXPECT_EQ(bedcoef1[1][2][3], ae[2][3][BED]);
        EXPECT_EQ(bedcoef3[1][3][2], as[3][2][BED]);
        EXPECT_EQ(bedcoef4[1][3][ynumber], an[3][ynumber][BED]);
        // The centre swaps the shared draws of the neighbours for the bed-load ones and keeps
        // the rest of the set's centre (less the settling with pickup only).
        const double shared = aw[2][3][BED] + ae[4][3][BED] + an[3][2][BED] + as[3][4][BED];
        const double bedload =
            bedcoef2[1][2][3] + bedcoef1[1][4][3] + bedcoef4[1][3][2] + bedcoef3[1][3][4];
        const double settling = treatment == 2 ? fallvelocity[1] * planarea[3][3] : 0.0;
        EXPECT_NEAR(apsed[1][3][3][BED],
                    setcentre - settling + bedload - shared + storage(3, 3, BED), 1e-15);
        ASSERT_TRUE(sedpasses());
        EXPECT_EQ(seen, (std::vector<double>{bedcoef1[1][3][3], bedcoef2[1][3][3],
                                             bedcoef3[1][3][3], bedcoef4[1][3][3]}));
    }
}

// ---- The passes ----

std::vector<int> solvedsizes;
void note_size() {
    solvedsizes.push_back(sedsize);
}

TEST(SedimentPasses, SolveEverySizeInEveryPass) {
    for (int passes : {0, 3}) {
        SCOPED_TRACE(passes);
        ASSERT_TRUE(build(3, [&] { morphiter = passes; }));
        solvedsizes.clear();
        sedimentlooproutines.SedimentGaussSeidel_m2tsc = note_size;
        source[3][3][3] = 7.0;
        sedpasses_prepare();
        ASSERT_TRUE(sedpasses());
        std::vector<int> expected;
        for (int p = 0; p < passes; p++) {
            expected.insert(expected.end(), {1, 2, 3});
        }
        EXPECT_EQ(solvedsizes, expected);
        if (passes == 0) {
            EXPECT_EQ(source[3][3][3], 7.0); // no pass: the source is not rebuilt
        }
    }
}

// The solver stand-in leaves every interior cell of the solved size at `solved`.
double solved = 0.0;
void fill_solved() {
    for (int i = 2; i <= xnumber; i++) {
        for (int j = 2; j <= ynumber; j++) {
            for (int k = 2; k <= znumber; k++) {
                conc[sedsize][i][j][k] = solved;
            }
        }
    }
}

TEST(SedimentPasses, ClearTracesAndCapSecondOrderResultsByTheInflowMaximum) {
    ASSERT_TRUE(build(2, [] {
        morphiter = 1;
        sedSOU = 0;
    }));
    sedimentlooproutines.SedimentGaussSeidel_m2tsc = fill_solved;
    solved = 1e-31;
    ASSERT_TRUE(sedpasses());
    EXPECT_EQ(conc[1][4][3][3], 0.0);
    EXPECT_EQ(conc[2][4][3][3], 0.0);

    // Second-order upwind: the larger inflow concentration of size 1 caps size 2 as well.
    sedSOU = 1;
    sedpasses_start();
    for (int j = 2; j <= ynumber; j++) {
        for (int k = 2; k <= znumber; k++) {
            conc[1][1][j][k] = 0.003;
            conc[2][1][j][k] = 0.001;
        }
    }
    solved = 0.005;
    ASSERT_TRUE(sedpasses());
    EXPECT_EQ(conc[1][4][3][3], 0.003);
    EXPECT_EQ(conc[2][4][3][3], 0.003);
}

// Entrainment of size 1 in every column when the solver ran: the pickup of the pass.
std::vector<double> pickups;
void fill_solved_noting_pickup() {
    pickups.clear();
    for (int i = 2; i <= xnumber; i++) {
        for (int j = 2; j <= ynumber; j++) {
            pickups.push_back(entrainment[1][i][j]);
        }
    }
    fill_solved();
}

// Rate (m3/s) at which the balance of the step sees size 1 leave the water: held in the cells
// (V c / dt), out through the last cross-section, settled on the bed (w_s A c) less the pickup.
template <class Pickup> double leaving_water(Pickup pickup) {
    double total = 0.0;
    for (int i = 2; i <= xnumber; i++) {
        for (int j = 2; j <= ynumber; j++) {
            total += fallvelocity[1] * planarea[i][j] * conc[1][i][j][BED] - pickup(i, j);
            for (int k = 2; k <= znumber; k++) {
                total += storage(i, j, k) * conc[1][i][j][k];
                if (i == xnumber) {
                    total += flow1[xnumber][j][k] / WATER_DENSITY * conc[1][i][j][k];
                }
            }
        }
    }
    return total;
}

// What the cap takes out of the water settles on the bed of its column in the step: after the
// cap the step's balance meets the same sediment as the solved concentrations gave it, the
// cells at the outlet and the bed cells included.
TEST(SedimentPasses, SecondOrderCapLaysWhatItTakesOnTheBed) {
    ASSERT_TRUE(build(1, [] {
        morphiter = 2;
        sedSOU = 1;
    }));
    sedimentlooproutines.SedimentGaussSeidel_m2tsc = fill_solved_noting_pickup;
    sedbalance_start();
    sedtest::each_column([](int i, int j) { conc[1][i][j][0] = 0.002; });
    for (int j = 2; j <= ynumber; j++) {
        for (int k = 2; k <= znumber; k++) {
            conc[1][1][j][k] = 0.003;
        }
    }
    solved = 0.005;
    sedpasses_prepare();
    ASSERT_TRUE(sedpasses());
    EXPECT_EQ(conc[1][xnumber][3][BED], 0.003);
    EXPECT_EQ(conc[1][3][3][znumber], 0.003);
    const int columns = ynumber - 1;
    const auto pickup = [columns](int i, int j) { return pickups[(i - 2) * columns + (j - 2)]; };
    const auto booked = [](int i, int j) { return entrainment[1][i][j]; };
    const double capped = leaving_water(booked);
    const double lost = leaving_water(pickup); // the capped water without the deposit
    sedsize = 1;
    fill_solved();
    const double unbounded = leaving_water(pickup);
    EXPECT_LT(lost, 0.9 * unbounded); // the cap took a good part of the load
    EXPECT_NEAR(capped, unbounded, 1e-12 * unbounded);
}

double**** keptconc = nullptr;
void release_conc() {
    keptconc = conc;
    conc = nullptr;
}

TEST(SedimentPasses, EndWhenTheConcentrationsAreGone) {
    ASSERT_TRUE(build(2, [] { morphiter = 4; }));
    sedimentlooproutines.SedimentGaussSeidel_m2tsc = release_conc;
    EXPECT_FALSE(sedpasses());
    EXPECT_EQ(timeloop::count_calls("SedimentGaussSeidel_m2tsc"), 0); // the stand-in was ours
    conc = keptconc;
}

// A side of a block joint brings sediment in: the concentration of its G 12 record times the
// water entering through each face (the side's mass flux, negative into the block), whatever
// equation the flow solved last; a face where water leaves brings none, a face that two records
// cover brings its grains once, and a joint without a record ends the scan.
TEST(SedimentPasses, InflowThroughTheSideOfABlockJoint) {
    timeloop::LoopChannel setup;
    setup.channel = branched_channel(3);
    setup.sizes = 2;
    setup.parameters = [] { morphiter = 1; };
    ASSERT_TRUE(timeloop::build_loop_channel(setup));
    timeloop::install_loop_recorders();
    const int joint = 1;
    inflowfracNo = 1;
    inflowfrac[1].n = joint;
    inflowfrac[1].fraction[1] = 0.3;
    inflowfrac[1].fraction[2] = 0.7;
    const double entering = 500.0; // kg/s through each inflow face: 0.5 m3/s of water
    for (int a = 0; a <= ynumber + 1; a++) {
        for (int b = 0; b <= znumber + 1; b++) {
            mbsidevalues[joint][0][a][b] = (a == 4) ? 200.0 : -entering; // water leaves at a = 4
            for (int e = 1; e < 7; e++) {
                mbsidevalues[joint][e][a][b] = 10.0 * e + a + 0.1 * b; // flow variables carried
            }
        }
    }
    IONo = 1;
    IO[1] = {0, 10 + joint, 2, 4, 2, 4, 0, 0, 1.0, 0.0, 0.0, 0.0, 0};
    sedtest::each_cell([](int i, int j, int k) {
        for (int n = 1; n <= nsizes; n++) {
            concold[n][i][j][k] = 0.0;
        }
    });
    std::vector<double> sources;
    static std::vector<double>* record = nullptr;
    record = &sources;
    sedimentlooproutines.SedimentGaussSeidel_m2tsc = [] {
        record->push_back(source[MBfirst[1]][3][4]);
        record->push_back(source[MBfirst[1]][4][4]);
    };
    // m3/s of sediment: volume concentration times m3/s of water; rounding of the products only.
    const double water = entering / WATER_DENSITY;
    const std::vector<double> expected{0.3 * water, 0.0, 0.7 * water, 0.0};
    for (int last : {0, EQ_U, EQ_PCORR, EQ_KINEN, EQ_EPSILON, EQ_TEMPERATURE}) {
        equation = last;
        sources.clear();
        ASSERT_TRUE(sedpasses());
        ASSERT_EQ(sources.size(), expected.size());
        for (std::size_t s = 0; s < expected.size(); s++) {
            EXPECT_NEAR(sources[s], expected[s], 1e-15) << "equation " << last << " value " << s;
        }
    }

    // A second record overlapping the first on faces (3..4, 4) and reaching on to level 5: the
    // side's store holds one mass flux per face, and the water entering through a face brings
    // its grains once, however many records cover it. Of the union of the two records' faces
    // (j 2..4 by k 2..4, and j 3..4 at k 5) the seven off j = 4 let water in.
    equation = EQ_U;
    IONo = 2;
    IO[2] = IO[1];
    IO[2].a1 = 3;
    IO[2].b1 = 4;
    IO[2].b2 = 5;
    sources.clear();
    ASSERT_TRUE(sedpasses());
    ASSERT_EQ(sources.size(), expected.size());
    for (std::size_t s = 0; s < expected.size(); s++) {
        EXPECT_NEAR(sources[s], expected[s], 1e-15) << "overlapping records, value " << s;
    }
    EXPECT_NEAR(blockside_inflow_total(1), 7 * 0.3 * water, 1e-15);
    EXPECT_NEAR(blockside_inflow_total(2), 7 * 0.7 * water, 1e-15);

    IO[1].side = 12; // a joint without a G 12 record before it
    sources.clear();
    ASSERT_TRUE(sedpasses());
    EXPECT_EQ(sources, (std::vector<double>{0.0, 0.0, 0.0, 0.0}));
}

// ---- Storage loop, flocculation and chunks ----

void vary_old_concentrations() {
    sedtest::each_cell([](int i, int j, int k) {
        for (int n = 1; n <= nsizes; n++) {
            concold[n][i][j][k] = 1e-3 * (1.0 + 0.1 * n + 0.07 * i + 0.05 * j + 0.03 * k);
        }
        epsilon[i][j][k] = 1e-3 * (1.0 + 0.2 * i);
    });
}

std::vector<double> interior_source() {
    std::vector<double> values;
    for (int i = 2; i <= xnumber; i++) {
        for (int j = 2; j <= ynumber; j++) {
            for (int k = 2; k <= znumber; k++) {
                values.push_back(source[i][j][k]);
            }
        }
    }
    return values;
}

// Each cell's source is its own: chunks give the serial numbers bit for bit.
TEST(SedimentStorage, ChunkedEqualsSerial) {
    ASSERT_TRUE(build(3, [] { flocculation = 1; }));
    vary_old_concentrations();
    sedsize = 2;
    sedtest::each_cell([](int i, int j, int k) { source[i][j][k] = 0.0; });
    sedstorage();
    const std::vector<double> serial = interior_source();
    EXPECT_NE(serial[0], storage(2, 2, 2) * concold[2][2][2][2]); // flocculation acts
    for (int chunks : {1, 2, 3, 7}) {
        SCOPED_TRACE(chunks);
        NumChunks = chunks;
        sedtest::each_cell([](int i, int j, int k) { source[i][j][k] = 0.0; });
        run_chunks(sedstorageOpenMP);
        EXPECT_EQ(interior_source(), serial);
    }
}

// A still suspension of two sizes that does not settle: the passes integrate the aggregation
// of the finer size into the coarser one, which follows c0 / (1 + k_a c0 t) step by step,
// serially and in chunks, and keeps the total.
TEST(SedimentStorage, FlocculationThroughThePassesFollowsTheClosedForm) {
    for (int chunks : {0, 3}) {
        SCOPED_TRACE(chunks);
        sedtest::Flow still;
        still.velocity = 0.0;
        still.eddyviscosity = 0.0;
        timeloop::LoopChannel setup;
        setup.flow = still;
        setup.sizes = 2;
        setup.timestep = 60.0;
        setup.parameters = [chunks] {
            flocculation = 1;
            NumChunks = chunks;
            morphiter = 2;
        };
        ASSERT_TRUE(timeloop::build_loop_channel(setup));
        sedimentlooproutines.SedimentGaussSeidel_m2tsc = SedimentGaussSeidel_m2tsc;
        activelayer = PHI;
        fallvelocity[1] = fallvelocity[2] = 0.0;
        sedtest::each_column(
            [](int i, int j) { BSedDistrib[1][i][j] = BSedDistrib[2][i][j] = 0.0; });
        const double c0 = 0.01;
        const double dissipation = 2e-3;
        const double k = 8.0 / M_PI * 0.1 * std::sqrt(dissipation / 1.0e-6);
        sedtest::each_cell([&](int i, int j, int kk) {
            conc[1][i][j][kk] = 0.0;
            conc[2][i][j][kk] = c0;
            epsilon[i][j][kk] = dissipation;
        });
        for (int step = 1; step <= 4; step++) {
            sedtest::each_cell([](int i, int j, int kk) {
                for (int n = 1; n <= 2; n++) {
                    concold[n][i][j][kk] = conc[n][i][j][kk];
                    apsed[n][i][j][kk] = atsed[n][i][j][kk] = absed[n][i][j][kk] = 0.0;
                }
                ae[i][j][kk] = aw[i][j][kk] = as[i][j][kk] = an[i][j][kk] = 0.0;
            });
            sedpasses_prepare();
            ASSERT_TRUE(sedpasses());
            const double exact = c0 / (1.0 + k * c0 * 60.0 * step);
            EXPECT_NEAR(conc[2][4][3][3], exact, 1e-12);
            EXPECT_NEAR(conc[1][4][3][3] + conc[2][4][3][3], c0, 1e-14);
        }
    }
}

} // namespace
