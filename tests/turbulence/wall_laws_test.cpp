// Standard wall laws, default mode: the wall shear stress of the rough log law on bed, bank,
// block and roof faces, the equilibrium of production and dissipation of k in a wall cell,
// the log-layer value of epsilon, the choice of the law, and chunked against whole-grid calls.
#include "common/arrays.h"
#include "common/chunks.h"
#include "common/constants.h"
#include "common/control.h"
#include "common/equation.h"
#include "common/exitstatus.h"
#include "common/grid.h"
#include "support/fixture.h"
#include "support/project.h"
#include "turbulence/turbulence.h"
#include "wall_setup.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

using namespace walltest;

namespace {

constexpr double BED_KS = 0.01;   // m
constexpr double BANK1_KS = 0.03; // m, bank at j = 2
constexpr double BANK2_KS = 0.05; // m, bank at j = ynumber
constexpr double OTHER_KS = 0.02; // m, roughness of walls away from the banks (F 16)

void build(const Channel& channel = straight_channel()) {
    build_wall_channel(channel, {BED_KS, BANK1_KS, BANK2_KS, OTHER_KS});
}

struct WallCase {
    const char* name;
    int i, j, k;
    int direction; // 0 i, 1 j, 2 k
    int flag;
    double u, v, w; // velocity of the cell, m/s
    double ks;      // roughness the face must take, m
    double concentration;
    double kappaface; // von Karman constant the face must take
    double kfactor;   // k of the cell over its equilibrium value u*^2 / sqrt(c_mu)
};

// Channel 6 x 5 x 5: cells i 2..6, j 2..5, k 2..5.
const WallCase WALL_CASES[] = {
    {"bed cell at equilibrium k", 3, 3, 2, 2, 1, 1.0, 0.0, 0.0, BED_KS, 0.0, KAPPA, 1.0},
    {"bed cell with four times that k", 3, 3, 2, 2, 1, 1.0, 0.0, 0.0, BED_KS, 0.0, KAPPA, 4.0},
    {"bed cell at the bank j = ynumber takes the bed roughness", 4, 5, 2, 2, 1, 0.7, 0.2, 0.0,
     BED_KS, 0.0, KAPPA, 1.0},
    {"sediment in the bed cell damps kappa", 3, 3, 2, 2, 1, 1.0, 0.0, 0.0, BED_KS, 0.1,
     KAPPA / 1.25, 1.0},
    {"bank at j = 2: only the velocity along the bank feels friction", 3, 2, 3, 1, 1, 0.8, 0.3, 0.1,
     BANK1_KS, 0.0, KAPPA, 1.0},
    {"bank at j = ynumber", 5, 5, 4, 1, -1, 0.6, -0.2, 0.0, BANK2_KS, 0.0, KAPPA, 1.0},
    {"block face in i at the bank j = 2 takes the bank roughness", 4, 2, 3, 0, -1, 0.5, 0.4, 0.0,
     BANK1_KS, 0.0, KAPPA, 1.0},
    {"roof is no bed: side roughness, kappa undamped", 3, 3, 5, 2, -1, 1.0, 0.1, 0.0, OTHER_KS, 0.1,
     KAPPA, 1.0},
    {"face above a blocked box is a bed", 3, 4, 4, 2, 1, 0.9, 0.0, 0.0, BED_KS, 0.0, KAPPA, 1.0},
};

class WallShear : public ::testing::TestWithParam<WallCase> {};

// The law takes its friction velocity from k: tau = rho c_mu^0.25 sqrt(k) U_t / u+, which is
// rho u*^2 when k is the equilibrium value of the log-law u* = U_t / u+.
TEST_P(WallShear, ForceIsTheLogLawShearTimesTheFaceArea) {
    ProjectDir project;
    const WallCase& c = GetParam();
    build();
    clear_walls();
    set_wall(c.i, c.j, c.k, c.direction, c.flag);
    const Face face = face_of(c.i, c.j, c.k, c.direction, c.flag);
    xvel[c.i][c.j][c.k] = c.u;
    yvel[c.i][c.j][c.k] = c.v;
    zvel[c.i][c.j][c.k] = c.w;
    conc[0][c.i][c.j][c.k] = c.concentration;

    const double U[3] = {c.u, c.v, c.w};
    const double normalspeed = U[0] * face.n[0] + U[1] * face.n[1] + U[2] * face.n[2];
    double tangential[3];
    double speed2 = 0.0;
    for (int n = 0; n < 3; n++) {
        tangential[n] = U[n] - normalspeed * face.n[n];
        speed2 += tangential[n] * tangential[n];
    }
    const double speed = std::sqrt(speed2);
    const double uplus = std::log(30.0 * face.y / c.ks) / c.kappaface;
    const double ustar = speed / uplus;
    const double k = c.kfactor * ustar * ustar / std::sqrt(CMU);
    kinen[c.i][c.j][c.k] = k;
    const double tau = WATER_DENSITY * std::pow(CMU, 0.25) * std::sqrt(k) * ustar; // N/m2
    if (c.kfactor == 1.0) {
        ASSERT_NEAR(tau, WATER_DENSITY * ustar * ustar, 1e-9 * tau);
    }
    // As in a momentum step: v and w take the friction that u kept.
    for (int eq = EQ_U; eq <= EQ_W; eq++) {
        wall_frictions_for(eq);
        const double expected = tau * face.area * tangential[eq - 1] / speed;
        EXPECT_NEAR(wall_force(eq, c.i, c.j, c.k), expected, LAW_ROUNDING * tau * face.area)
            << "equation " << eq;
    }
    wall_frictions_done();
}

INSTANTIATE_TEST_SUITE_P(DefaultLaw, WallShear, ::testing::ValuesIn(WALL_CASES));

// Bed cell in the log layer: u* from the log law of its velocity, k = u*^2 / sqrt(c_mu).
struct LogLayerCell {
    int i = 3, j = 3, k = 2;
    double y = 0.0;
    double ustar = 0.0;
    double kinen = 0.0;
};

LogLayerCell log_layer_bed_cell(double speed) {
    LogLayerCell cell;
    cell.y = halfdz[cell.i][cell.j][cell.k];
    cell.ustar = speed * KAPPA / std::log(30.0 * cell.y / BED_KS);
    cell.kinen = cell.ustar * cell.ustar / std::sqrt(CMU);
    xvel[cell.i][cell.j][cell.k] = speed;
    kinen[cell.i][cell.j][cell.k] = cell.kinen;
    return cell;
}

// Local equilibrium of the log layer: with U = u* u+ and k = u*^2 / sqrt(c_mu) the production
// tau_w U / y and the dissipation c_mu^0.75 k^1.5 u+ / y of the wall cell are both
// rho u*^3 u+ / y per unit volume.
TEST(DefaultWallLaw, KinenProductionBalancesDissipationInTheLogLayer) {
    ProjectDir project;
    build();
    clear_walls();
    const LogLayerCell cell = log_layer_bed_cell(1.2);
    set_wall(cell.i, cell.j, cell.k, 2, 1);
    set_coefficients(0.0, 0.0);
    equation = EQ_KINEN;
    wall_laws();
    const double production = source[cell.i][cell.j][cell.k];
    const double dissipation = wap[cell.i][cell.j][cell.k] * cell.kinen;
    const double uplus = std::log(30.0 * cell.y / BED_KS) / KAPPA;
    const double expected =
        WATER_DENSITY * std::pow(cell.ustar, 3) * uplus / cell.y * volume[cell.i][cell.j][cell.k];
    EXPECT_NEAR(production, expected, LAW_ROUNDING * expected);
    EXPECT_NEAR(dissipation, expected, 1e-9 * expected);
}

// epsilon of a wall cell is fixed at the log-layer dissipation u*^3 / (kappa y); a cell with
// walls below and beside it takes the mean of the two wall values.
TEST(DefaultWallLaw, EpsilonFixedAtTheLogLayerValue) {
    ProjectDir project;
    build();
    clear_walls();
    const LogLayerCell cell = log_layer_bed_cell(0.9);
    set_wall(cell.i, cell.j, cell.k, 2, 1);
    equation = EQ_EPSILON;
    set_coefficients(0.0, 0.0);
    wall_laws();
    const double bedvalue = std::pow(cell.ustar, 3) / (KAPPA * cell.y);
    EXPECT_GE(wap[cell.i][cell.j][cell.k], FIXED_WAP);
    EXPECT_NEAR(source[cell.i][cell.j][cell.k] / wap[cell.i][cell.j][cell.k], bedvalue,
                1e-9 * bedvalue);

    set_wall(cell.i, cell.j, cell.k, 0, 1);
    set_coefficients(0.0, 0.0);
    wall_laws();
    const double sidevalue = std::pow(cell.ustar, 3) / (KAPPA * halfdx[cell.i][cell.j][cell.k]);
    const double mean = 0.5 * (bedvalue + sidevalue);
    EXPECT_NEAR(source[cell.i][cell.j][cell.k] / wap[cell.i][cell.j][cell.k], mean, 1e-9 * mean);
}

// A bank cell lies in the log layer of the bank only where the bank is no farther than its
// column's water is deep; a column wider than deep lies in the layer of its bed. Two columns of
// one cross-section, a deep one at the bank j = 2 and a shallow one at the bank j = ynumber,
// each judged by its own depth: epsilon of a cell held by a wall is fixed at
// c_mu^0.75 k^1.5 / (kappa y), y the distance from the bank in the deep column and from the bed
// for the bed cell of the shallow one, which takes its bed alone. The cells above the bed cell
// of the shallow column lie in no wall's layer (their nearest wall is the bed beneath, not a
// face of their own): in the k and the epsilon equation alike they keep the production and sink
// that the model gave them, as the cells above the bed cell of any other column do.
TEST(DefaultWallLaw, EachColumnTakesTheWallOfItsOwnDepth) {
    ProjectDir project;
    build();
    set_channel_walls();
    const double k0 = 0.01; // m2/s2
    lay_uniform_flow(1.0, 0.0, 0.0, k0);
    const int i = 3;
    struct Column {
        int j;
        double halfheight; // m, half the height of each of its cells
        double halfwidth;  // m, half the width of each, the distance of its centre from the bank
    };
    // Deep: 4 cells of 0.5 m, the bank 0.1 m away. Shallow: 4 cells of 2 cm, the bank 0.5 m away.
    const Column columns[] = {{2, 0.25, 0.1}, {ynumber, 0.01, 0.5}};
    for (const Column& c : columns) {
        for (int m = 2; m <= znumber; m++) {
            halfdz[i][c.j][m] = c.halfheight;
            halfdy[i][c.j][m] = c.halfwidth;
        }
    }
    struct Held {
        int j, k;
        double y; // m, distance from the wall whose log layer holds the cell
    };
    const Held cells[] = {
        {2, 4, 0.1},        // the bank, 0.1 m away in 2 m of water
        {ynumber, 2, 0.01}, // the bed cell: its bed alone, not the mean with the bank
    };
    // The model's own coefficients of the cells, which a wall term replaces.
    constexpr double OWN_WAP = 7.0;
    constexpr double OWN_SOURCE = 3.0;
    equation = EQ_EPSILON;
    set_coefficients(OWN_WAP, OWN_SOURCE);
    wall_laws();
    for (const Held& c : cells) {
        const double expected = std::pow(CMU, 0.75) * std::pow(k0, 1.5) / (KAPPA * c.y);
        EXPECT_NEAR(fixed_value(i, c.j, c.k), expected, 1e-9 * expected)
            << "cell j = " << c.j << ", k = " << c.k;
    }
    for (const int eq : {EQ_KINEN, EQ_EPSILON}) {
        equation = eq;
        set_coefficients(OWN_WAP, OWN_SOURCE);
        wall_laws();
        for (int k = 3; k <= znumber; k++) {
            EXPECT_EQ(wap[i][ynumber][k], OWN_WAP) << "equation " << eq << ", k = " << k;
            EXPECT_EQ(source[i][ynumber][k], OWN_SOURCE) << "equation " << eq << ", k = " << k;
        }
        EXPECT_NE(wap[i][ynumber][2], OWN_WAP) << "equation " << eq << ": the bed cell";
    }
}

// Inside the roughness layer (F 150 first value 2) the bed law is linear in y and meets the log
// law at y = ks; with the first value 0 the log law holds there, floored where 30 y < ks e^0.01.
TEST(DefaultWallLaw, RoughnessLayerLawMeetsTheLogLawAtTheRoughnessHeight) {
    ProjectDir project;
    build();
    clear_walls();
    const int i = 3, j = 3, k = 2;
    set_wall(i, j, k, 2, 1);
    const double y = halfdz[i][j][k];
    xvel[i][j][k] = 1.0;
    kinen[i][j][k] = 0.01;
    roughness[i][j] = y;
    nearboundint1 = 0;
    const double logforce = wall_force(EQ_U, i, j, k);
    nearboundint1 = 2;
    const double linearforce = wall_force(EQ_U, i, j, k);
    EXPECT_NEAR(linearforce, logforce, 2e-3 * logforce); // 3.4 against ln 30 = 3.401
    roughness[i][j] = 4.0 * y;
    const double fourfold = wall_force(EQ_U, i, j, k);
    EXPECT_NEAR(fourfold, 4.0 * linearforce, 1e-9 * fourfold); // u+ proportional to y / ks
    nearboundint1 = 0;
    roughness[i][j] = 60.0 * y; // ln(30 y / ks) < 0.01: held at 0.01
    const double floored = wall_force(EQ_U, i, j, k);
    EXPECT_NEAR(floored, logforce * std::log(30.0) / 0.01, 1e-9 * floored);
}

// F 150 first value 1: inside the roughness layer the bed law is linear up to the bed-form
// height and rises slowly above it, u+ = 0.135 (y / ks - 1) + 3.4 / kappa; both forms meet the
// log law at y = ks.
TEST(DefaultWallLaw, RoughnessLayerAboveTheBedForms) {
    ProjectDir project;
    build();
    clear_walls();
    const int i = 3, j = 3, k = 2;
    set_wall(i, j, k, 2, 1);
    const double y = halfdz[i][j][k];
    xvel[i][j][k] = 1.0;
    kinen[i][j][k] = 0.01;
    nearboundint1 = 1;
    struct Case {
        double ks;       // m
        double bedforms; // m
        double uplus;    // of the law that must act
    };
    const Case cases[] = {
        {2.0 * y, 0.0, 0.135 * (0.5 - 1.0) + 3.4 / KAPPA}, // above the bed forms
        {2.0 * y, y, 3.4 * 0.5 / KAPPA},                   // within them: linear
        {y, 0.0, 3.4 / KAPPA},                             // at y = ks the forms meet
    };
    // rho u* A / u+ with u* = c_mu^0.25 sqrt(k): the force on a velocity along the bed.
    const double ustar = std::pow(CMU, 0.25) * std::sqrt(0.01);
    const double area = areak[i][j][k - 1];
    for (const Case& c : cases) {
        roughness[i][j] = c.ks;
        bedformheight[i][j] = c.bedforms;
        const double expected = WATER_DENSITY * ustar * area / c.uplus;
        EXPECT_NEAR(wall_force(EQ_U, i, j, k), expected, LAW_ROUNDING * expected) << c.ks;
    }
}

// The chunk kernel over a split of the cross-sections gives what the whole-grid call gives,
// for every equation of the default law; an empty range changes nothing. No chunk writes
// rhosqrtcmu (set with c_mu before any calculation), which the threads of a region all read.
TEST(DefaultWallLaw, ChunksEqualTheWholeGrid) {
    ProjectDir project;
    Channel channel = skewed_channel();
    channel.xnumber = 9;
    build(channel);
    set_channel_walls();
    lay_varied_flow();
    const int eqs[] = {EQ_U, EQ_V, EQ_W, EQ_KINEN, EQ_EPSILON};
    for (int eq : eqs) {
        equation = eq;
        reset_coefficients();
        const std::vector<double> before = coefficient_state();
        wall_lawsOpenMP(5, 4);
        EXPECT_EQ(coefficient_state(), before) << "equation " << eq;
        wall_laws();
        const std::vector<double> whole = coefficient_state();
        EXPECT_DOUBLE_EQ(rhosqrtcmu, WATER_DENSITY * std::sqrt(CMU));
        // Each cell is computed by the same operations in either call: equal to the bit.
        EXPECT_EQ(chunked_state(), whole) << "equation " << eq;
        reset_coefficients();
        wall_lawsOpenMP(8, xnumber);
        wall_lawsOpenMP(4, 7);
        wall_lawsOpenMP(2, 3);
        EXPECT_DOUBLE_EQ(rhosqrtcmu, WATER_DENSITY * std::sqrt(CMU));
        EXPECT_EQ(coefficient_state(), whole) << "equation " << eq;
    }
}

namespace {

// How the wall law of a momentum step runs: over the whole grid in one call, chunk by chunk in
// ascending order outside a team, or in a team of NumChunks threads.
enum class Run { whole, chunksinturn, team };
struct StepCase {
    const char* name;
    Run run;
    int numchunks;
};

void run_law(const StepCase& c) {
    if (c.run == Run::whole) {
        wall_laws();
    } else if (c.run == Run::chunksinturn) {
        wall_lawsOpenMP(2, 3);
        wall_lawsOpenMP(4, 7);
        wall_lawsOpenMP(8, xnumber);
    } else {
        NumChunks = c.numchunks;
        run_chunks(wall_lawsOpenMP);
        NumChunks = 0;
    }
}

// The wall terms of u, v and w of one momentum step, from reset coefficients, each equation
// after the solution of the one before has moved its velocity (so that the part normal to a
// wall, taken at the call, differs from equation to equation); keep says whether the step keeps
// the friction of the u equation for v and w.
std::vector<std::vector<double>> momentum_step(const StepCase& c, bool keep) {
    std::vector<std::vector<double>> states;
    double*** velocities[3] = {xvel, yvel, zvel};
    for (int eq = EQ_U; eq <= EQ_W; eq++) {
        equation = eq;
        if (keep) {
            wall_frictions_for(eq);
        }
        reset_coefficients();
        run_law(c);
        states.push_back(coefficient_state());
        each_cell([&](int i, int j, int k) { velocities[eq - 1][i][j][k] *= 1.0 + 0.01 * j; });
    }
    wall_frictions_done();
    return states;
}

} // namespace

// v and w take the friction that the u equation of their step kept, and apply it to the
// velocity as it is at their own call: the same terms, to the bit, as made afresh. A second
// step, after k has changed, keeps frictions of its own.
class WallFrictionStep : public ::testing::TestWithParam<StepCase> {};

TEST_P(WallFrictionStep, VAndWTakeTheFrictionTheUEquationKept) {
    ProjectDir project;
    const StepCase& c = GetParam();
    Channel channel = skewed_channel();
    channel.xnumber = 9;
    build(channel);
    set_channel_walls();
    // A block face in i and a roof over some cells: cells with two and three wall faces, and
    // cross-sections with more faces than others.
    for (int j = 3; j <= 4; j++) {
        for (int k = 2; k <= 4; k++) {
            set_wall(6, j, k, 0, -1);
        }
    }
    set_wall(3, 2, znumber, 2, -1);
    set_wall(8, ynumber, znumber, 2, -1);
    for (int step = 0; step < 2; step++) {
        lay_varied_flow();
        each_cell([step](int i, int j, int k) { kinen[i][j][k] *= 1.0 + step * 0.3 * (i + k); });
        const std::vector<std::vector<double>> made = momentum_step({"", Run::whole, 0}, false);
        lay_varied_flow();
        each_cell([step](int i, int j, int k) { kinen[i][j][k] *= 1.0 + step * 0.3 * (i + k); });
        const std::vector<std::vector<double>> kept = momentum_step(c, true);
        for (int eq = EQ_U; eq <= EQ_W; eq++) {
            EXPECT_EQ(kept[eq - 1], made[eq - 1]) << "step " << step << ", equation " << eq;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Runs, WallFrictionStep,
                         ::testing::Values(StepCase{"WholeGrid", Run::whole, 0},
                                           StepCase{"ChunksInTurn", Run::chunksinturn, 0},
                                           StepCase{"TeamOfThree", Run::team, 3},
                                           StepCase{"TeamLargerThanTheGrid", Run::team, 12}),
                         [](const auto& info) { return std::string(info.param.name); });

// Mode 12 clears the velocities' wall cells and adds nothing, and leaves k and epsilon their
// own sources in every cell (between frictionless walls nothing else dissipates them); F 189 =
// 13 leaves the velocities without wall friction; the k-omega model 15 returns on an equation
// that has no wall law.
TEST(DefaultWallLaw, ModesWithoutWallTerms) {
    ProjectDir project;
    build();
    set_channel_walls();
    xvel[3][3][2] = 1.0;
    kinen[3][3][2] = 0.01;
    struct Case {
        int mode, model, option189, eq;
        bool wallcellskept = false; // the wall cells keep their sources
    };
    const Case cases[] = {{12, 0, 0, EQ_U},           {12, 0, 0, EQ_EPSILON, true},
                          {20, 0, 0, EQ_KINEN, true}, {0, 0, 13, EQ_U},
                          {0, 15, 0, EQ_PCORR},       {0, 0, 13, EQ_PCORR}};
    for (const Case& c : cases) {
        walltype = c.mode;
        TurbulenceModel = c.model;
        F189option = c.option189;
        equation = c.eq;
        set_coefficients(3.0, 4.0);
        wall_laws();
        for (int i = 2; i <= xnumber; i++) {
            for (int j = 2; j <= ynumber; j++) {
                for (int k = 2; k <= znumber; k++) {
                    const double kept = wallcell[i][j][k] == 1 && !c.wallcellskept ? 0.0 : 1.0;
                    ASSERT_EQ(wap[i][j][k], 3.0 * kept) << c.mode << " " << c.eq;
                    ASSERT_EQ(source[i][j][k], 4.0 * kept) << c.mode << " " << c.eq;
                }
            }
        }
    }
}

TEST(DefaultWallLaw, EquationWithoutWallLawEndsTheProcess) {
    ProjectDir project;
    build();
    set_channel_walls();
    equation = EQ_PCORR;
    EXPECT_EXIT(wall_laws(), ::testing::ExitedWithCode(shell_status(ExitStatus::internal)),
                "Error in wall laws: no wall law for equation 4 with wall-law mode 0");
    equation = EQ_TEMPERATURE;
    EXPECT_EXIT(wall_laws(), ::testing::ExitedWithCode(shell_status(ExitStatus::internal)),
                "Error in wall laws: no wall law for equation 8 with wall-law mode 0");
}

} // namespace

namespace {

// A slot cell between the bank at j = 2 and a box beside it (walltwin): its bank face and its
// face towards the box, both at the cell's half width, of the same area and the bank's
// roughness. Each gives the terms of a single wall, so the cell takes twice those of its bank
// alone in the friction of u and the production and dissipation of k, and the log-layer
// epsilon of the half width (the mean of two equal wall values) in the epsilon equation.
// The law of the nearest wall (F 15 1) takes one wall's terms: the other wall as near adds its
// friction to u, while the log-layer k and epsilon of the one distance stay.
struct TwinCase {
    const char* name;
    int eq;
    double factor;    // wap and source of the slot cell over those of the bank alone
    int wallmode = 0; // F 15
};

class TwoWallsOfADirection : public ::testing::TestWithParam<TwinCase> {};

TEST_P(TwoWallsOfADirection, SlotCellTakesTheTermsOfBothWalls) {
    ProjectDir project;
    build();
    set_channel_walls();
    lay_uniform_flow(0.8, 0.0, 0.0, 3e-3);
    const int i = 3, j = 2, k = 4;
    walltype = GetParam().wallmode;
    auto terms = [&](bool twin) {
        walltwin[i][j][k] = twin ? WALLTWIN_J : 0;
        set_coefficients(0.0, 0.0);
        equation = GetParam().eq;
        if (walltype == 1) {
            wall_mdist();
        } else {
            wall_laws();
        }
        return std::pair<double, double>{wap[i][j][k], source[i][j][k]};
    };
    const auto bank = terms(false);
    const auto both = terms(true);
    walltwin[i][j][k] = 0;
    ASSERT_GT(bank.first, 0.0);
    const double factor = GetParam().factor;
    EXPECT_NEAR(both.first, factor * bank.first, 1e-12 * both.first);
    EXPECT_NEAR(both.second, factor * bank.second, 1e-12 * std::fabs(both.second) + 1e-300);
}

INSTANTIATE_TEST_SUITE_P(Equations, TwoWallsOfADirection,
                         ::testing::Values(TwinCase{"Velocity", EQ_U, 2.0},
                                           TwinCase{"Kinen", EQ_KINEN, 2.0},
                                           TwinCase{"Epsilon", EQ_EPSILON, 2.0},
                                           TwinCase{"NearestWallVelocity", EQ_U, 2.0, 1},
                                           TwinCase{"NearestWallKinen", EQ_KINEN, 1.0, 1},
                                           TwinCase{"NearestWallEpsilon", EQ_EPSILON, 1.0, 1}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
