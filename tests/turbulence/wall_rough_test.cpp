// Variants of the rough wall law (F 15 = 2, 3, 4, 11): the nearer of bank and bed in the log
// law, turbulence wall terms at bed and roof only, bank terms above the bed roughness only, k
// fixed from the log-law friction velocity; and F 185 acting in none of modes 2 to 4.
#include "common/arrays.h"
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

using namespace walltest;

namespace {

constexpr double BED_KS = 0.01;   // m
constexpr double BANK1_KS = 0.03; // m, bank at j = 2
constexpr double BANK2_KS = 0.05; // m, bank at j = ynumber
constexpr double OTHER_KS = 0.02; // m, F 16

// Straight channel: cells 2 m long, 0.5 m wide and depth / 4 high (i 2..6, j 2..5, k 2..5).
void build(double depth = 1.0) {
    Channel channel = straight_channel();
    channel.depth = depth;
    build_wall_channel(channel, {BED_KS, BANK1_KS, BANK2_KS, OTHER_KS});
}

// A wall cell in the log layer of a wall at distance y: u* = U kappa / ln(30 y / ks) from the
// speed U along the wall, and k in local equilibrium, u*^2 / sqrt(c_mu).
struct LogLayer {
    double ustar; // m/s
    double uplus; // U / u*
    double kinen; // m2/s2
};

LogLayer log_layer(double speed, double y, double ks, double kap = KAPPA) {
    LogLayer layer{};
    layer.uplus = std::log(30.0 * y / ks) / kap;
    layer.ustar = speed / layer.uplus;
    layer.kinen = layer.ustar * layer.ustar / std::sqrt(CMU);
    return layer;
}

void set_cell(int i, int j, int k, double u, double v, double w, double kinenvalue) {
    xvel[i][j][k] = u;
    yvel[i][j][k] = v;
    zvel[i][j][k] = w;
    kinen[i][j][k] = kinenvalue;
}

// Runs the wall law on the equation from the given coefficients.
void run_law(int eq, double centre = 0.0, double value = 0.0) {
    set_coefficients(centre, value);
    equation = eq;
    wall_laws();
}

// ---- Mode 2: the nearer of bank and bed ----

struct NearerCase {
    const char* name;
    double depth; // of the channel, m: the half height of a cell is depth / 8
    int i, j, k;
    int direction, flag;
    double ks;   // roughness the face takes, m
    double y;    // distance the law must use, m
    double u, v; // velocity of the cell along the wall, m/s
};

const NearerCase NEARER_CASES[] = {
    {"bank flatter than wide: the half height", 1.0, 3, 2, 3, 1, 1, BANK1_KS, 0.125, 0.9, 0.0},
    {"bank taller than wide: the half width", 4.0, 3, 5, 3, 1, -1, BANK2_KS, 0.25, 0.9, 0.0},
    {"block face 2 m long: the half height", 1.0, 4, 3, 4, 0, -1, OTHER_KS, 0.125, 0.0, 0.7},
    {"bed: the half height as always", 4.0, 3, 3, 2, 2, 1, BED_KS, 0.5, 0.8, 0.3},
};

class NearerOfBankAndBed : public ::testing::TestWithParam<NearerCase> {};

// In the log layer of the distance the law uses, every equation gives its equilibrium value:
// the wall shear rho u*^2 on the face, production = dissipation = rho u*^3 u+ / y of k, and
// epsilon = u*^3 / (kappa y); for every turbulence model, the one-equation and k-omega models
// included (the omega equation of model 15 receives the epsilon value).
TEST_P(NearerOfBankAndBed, LogLayerEquilibriumAtTheNearerDistance) {
    const NearerCase& c = GetParam();
    for (const int model : {0, 14, 15}) {
        ProjectDir project;
        build(c.depth);
        walltype = 2;
        TurbulenceModel = model;
        clear_walls();
        set_wall(c.i, c.j, c.k, c.direction, c.flag);
        const Face face = face_of(c.i, c.j, c.k, c.direction, c.flag);
        const double speed = std::hypot(c.u, c.v);
        const LogLayer layer = log_layer(speed, c.y, c.ks);
        set_cell(c.i, c.j, c.k, c.u, c.v, 0.0, layer.kinen);

        const double tau = WATER_DENSITY * layer.ustar * layer.ustar; // N/m2
        const double along[2] = {c.u, c.v};
        for (int eq = EQ_U; eq <= EQ_V; eq++) {
            const double expected = tau * face.area * along[eq - 1] / speed;
            EXPECT_NEAR(wall_force(eq, c.i, c.j, c.k), expected, LAW_ROUNDING * tau * face.area)
                << "model " << model << " equation " << eq;
        }
        run_law(EQ_KINEN);
        const double balance = WATER_DENSITY * std::pow(layer.ustar, 3) * layer.uplus / c.y *
                               volume[c.i][c.j][c.k]; // W
        EXPECT_NEAR(source[c.i][c.j][c.k], balance, LAW_ROUNDING * balance) << model;
        EXPECT_NEAR(wap[c.i][c.j][c.k] * layer.kinen, balance, 1e-9 * balance) << model;
        run_law(EQ_EPSILON);
        const double epsilon = std::pow(layer.ustar, 3) / (KAPPA * c.y);
        EXPECT_NEAR(fixed_value(c.i, c.j, c.k), epsilon, 1e-9 * epsilon) << model;
    }
}

INSTANTIATE_TEST_SUITE_P(Mode2, NearerOfBankAndBed, ::testing::ValuesIn(NEARER_CASES));

// The one-equation model in mode 2 keeps its sources in the wall cells of its own equation
// (they are not cleared) and adds the k terms of the mode-2 law to them; its velocities take the
// mode-2 friction, not the laminar-shear law of that model.
TEST(WallMode2, OneEquationModelTakesTheMode2Law) {
    ProjectDir project;
    build();
    walltype = 2;
    clear_walls();
    set_wall(3, 2, 3, 1, 1);
    const double y = 0.125; // half height, below the half width 0.25
    const LogLayer layer = log_layer(0.9, y, BANK1_KS);
    set_cell(3, 2, 3, 0.9, 0.0, 0.0, layer.kinen);
    const double balance =
        WATER_DENSITY * std::pow(layer.ustar, 3) * layer.uplus / y * volume[3][2][3];

    TurbulenceModel = 0;
    run_law(EQ_KINEN, 2.0, 3.0);
    EXPECT_NEAR(wap[3][2][3] * layer.kinen, balance, 1e-9 * balance); // cleared first
    TurbulenceModel = 14;
    run_law(EQ_KINEN, 2.0, 3.0);
    EXPECT_NEAR(wap[3][2][3], 2.0 + balance / layer.kinen, 1e-9 * wap[3][2][3]);
    EXPECT_NEAR(source[3][2][3], 3.0 + balance, LAW_ROUNDING * balance);

    const double tau = WATER_DENSITY * layer.ustar * layer.ustar;
    EXPECT_NEAR(wall_force(EQ_U, 3, 2, 3), tau * areaj[3][1][3], LAW_ROUNDING * tau);
}

TEST(WallMode2, EquationWithoutWallLawEndsTheProcess) {
    for (const int model : {0, 14}) {
        ProjectDir project;
        build();
        walltype = 2;
        TurbulenceModel = model;
        set_channel_walls();
        equation = EQ_PCORR;
        EXPECT_EXIT(wall_laws(), ::testing::ExitedWithCode(shell_status(ExitStatus::internal)),
                    "no wall law for equation 4 with wall-law mode 2");
    }
}

// ---- Modes 3 and 4: where the turbulence wall terms act ----

// Mode 3: k and epsilon get wall terms at bed and roof only. A bank cell above the bed keeps the
// sources of the turbulence model, a bed cell at the bank takes the bed term alone (epsilon the
// bed value, not the mean with the bank value); the velocities still feel the bank.
TEST(WallMode3, TurbulenceWallTermsAtBedAndRoofOnly) {
    ProjectDir project;
    build();
    walltype = 3;
    set_channel_walls();
    const double y = 0.125;
    const LogLayer layer = log_layer(1.1, y, BED_KS);
    lay_uniform_flow(1.1, 0.0, 0.0, layer.kinen);
    const double balance = WATER_DENSITY * std::pow(layer.ustar, 3) * layer.uplus / y;
    const double epsilon = std::pow(layer.ustar, 3) / (KAPPA * y);

    run_law(EQ_KINEN, 5.0, 7.0);
    EXPECT_EQ(wap[4][2][3], 5.0); // bank cell above the bed: sources kept
    EXPECT_EQ(source[4][2][3], 7.0);
    for (const int j : {2, 3}) { // bed cell at the bank and in the middle
        EXPECT_NEAR(wap[4][j][2] * layer.kinen, balance * volume[4][j][2], 1e-9 * balance);
        EXPECT_NEAR(source[4][j][2], balance * volume[4][j][2], LAW_ROUNDING * balance);
    }
    run_law(EQ_EPSILON, 5.0, 7.0);
    EXPECT_EQ(wap[4][ynumber][4], 5.0);
    EXPECT_NEAR(fixed_value(4, 2, 2), epsilon, 1e-9 * epsilon);
    EXPECT_NEAR(fixed_value(4, 3, 2), epsilon, 1e-9 * epsilon);

    run_law(EQ_U, 5.0, 7.0);
    EXPECT_GT(wap[4][2][3], 0.0);
    EXPECT_NE(wap[4][2][3], 5.0);
}

// Mode 4 with a bed roughness of 0.5 m: bank cells whose centre lies within 0.5 m of the nearest
// k wall below (0.125 m and 0.375 m) get no bank term, and those without a k wall keep their
// sources; higher ones (0.625 m, 0.875 m) are cleared and take the bank term. Above a blocked
// box the height counts from the top of the box.
TEST(WallMode4, BankTermsAboveTheBedRoughnessOnly) {
    ProjectDir project;
    build();
    walltype = 4;
    set_channel_walls();
    for (int i = 2; i <= xnumber; i++) {
        for (int j = 2; j <= ynumber; j++) {
            roughness[i][j] = 0.5;
        }
    }
    set_wall(5, 2, 4, 2, 1); // top of a box filling the two lowest cells of column (5, 2)
    const double k0 = 4e-3;
    lay_uniform_flow(0.6, 0.0, 0.0, k0);
    const double c75 = std::pow(CMU, 0.75);
    auto logvalue = [c75, k0](double y) { return c75 * std::pow(k0, 1.5) / (KAPPA * y); };
    const double bank = logvalue(0.25);
    const double bed = logvalue(0.125);

    run_law(EQ_EPSILON, 5.0, 7.0);
    const int i = 3;
    EXPECT_NEAR(fixed_value(i, 2, 2), bed, 1e-9 * bed); // bed cell: no bank term below 0.5 m
    EXPECT_EQ(wap[i][2][3], 5.0);                       // 0.375 m: kept
    EXPECT_EQ(source[i][2][3], 7.0);
    EXPECT_NEAR(fixed_value(i, 2, 4), bank, 1e-9 * bank); // 0.625 m
    EXPECT_NEAR(fixed_value(i, 2, 5), bank, 1e-9 * bank); // 0.875 m
    EXPECT_NEAR(fixed_value(5, 2, 4), bed, 1e-9 * bed);   // on the box: its k wall alone
    EXPECT_EQ(wap[5][2][5], 5.0);                         // 0.375 m above the box: kept

    // k: the same cells, with the bank production tau U / y of the cell's k.
    run_law(EQ_KINEN, 5.0, 7.0);
    EXPECT_EQ(wap[i][2][3], 5.0);
    const double ustar = std::pow(CMU, 0.25) * std::sqrt(k0);
    const double uplus = std::log(30.0 * 0.25 / BANK1_KS) / KAPPA;
    const double production =
        WATER_DENSITY * ustar * 0.36 / uplus / 0.25 * volume[i][2][4]; // rho u* U^2 / u+ / y V
    EXPECT_NEAR(source[i][2][4], production, LAW_ROUNDING * production);
    EXPECT_EQ(wap[5][2][5], 5.0);
}

// With F 185 set, modes 2, 3 and 4 fix no dissipation at the water surface, for the k-epsilon
// and the k-omega models alike; mode 0 does (the control case).
TEST(WallRoughVariants, SurfaceDissipationHasNoEffectInModes2To4) {
    struct Case {
        int mode, model, option185;
        bool surface;
    };
    const Case cases[] = {{2, 0, 1, false},  {2, 0, 2, false},  {3, 0, 1, false},  {4, 0, 2, false},
                          {2, 16, 1, false}, {3, 15, 2, false}, {4, 16, 1, false}, {0, 0, 1, true}};
    for (const Case& c : cases) {
        ProjectDir project;
        build();
        walltype = c.mode;
        TurbulenceModel = c.model;
        F185option = c.option185;
        set_channel_walls();
        lay_uniform_flow(0.5, 0.0, 0.0, 2e-3);
        run_law(EQ_EPSILON, 5.0, 7.0);
        for (int i = 2; i <= xnumber; i++) {
            for (int j = 3; j < ynumber; j++) { // top cells away from the banks: no wall cells
                if (c.surface) {
                    EXPECT_GE(wap[i][j][znumber], FIXED_WAP);
                } else {
                    EXPECT_EQ(wap[i][j][znumber], 5.0) << c.mode << " " << c.model;
                    EXPECT_EQ(source[i][j][znumber], 7.0) << c.mode << " " << c.model;
                }
            }
        }
    }
}

// ---- Mode 11: k from the friction velocity ----

// k of a wall cell is fixed at the equilibrium value u*^2 / sqrt(c_mu) of the log-law friction
// velocity u* = U kappa' / ln(30 y / ks), whatever k the cell holds: kappa' damped by the
// sediment of a bed cell, the mean of the two values in a corner, 0 in a cell at rest. epsilon
// keeps the default law and the surface dissipation of F 185.
TEST(WallMode11, KinenFixedFromTheLogLawFrictionVelocity) {
    ProjectDir project;
    build();
    walltype = 11;
    F185option = 1;
    set_channel_walls();
    lay_uniform_flow(0.0, 0.0, 0.0, 7e-3);
    const double speed = 1.2;
    set_cell(3, 3, 2, speed, 0.0, 0.0, 7e-3);
    set_cell(4, 2, 2, speed, 0.0, 0.0, 1e-5);
    conc[0][3][3][2] = 0.1;
    run_law(EQ_KINEN, 5.0, 7.0);

    auto equilibrium = [](double ustar) { return ustar * ustar / 0.3; };
    const double damped = log_layer(speed, 0.125, BED_KS, KAPPA / 1.25).ustar;
    EXPECT_NEAR(fixed_value(3, 3, 2), equilibrium(damped), 1e-6 * equilibrium(damped));
    const double bed = log_layer(speed, 0.125, BED_KS).ustar;
    const double bank = log_layer(speed, 0.25, BANK1_KS).ustar;
    const double corner = 0.5 * (equilibrium(bed) + equilibrium(bank));
    EXPECT_NEAR(fixed_value(4, 2, 2), corner, 1e-6 * corner);
    EXPECT_EQ(fixed_value(5, 3, 2), 0.0); // at rest
    EXPECT_EQ(wap[4][3][3], 5.0);         // no wall: untouched

    run_law(EQ_EPSILON, 5.0, 7.0);
    EXPECT_GE(wap[4][3][znumber], FIXED_WAP); // the surface value of F 185
}

} // namespace
