// Wall laws by the nearest wall distance (F 15 = 1): one wall treatment per wall cell, that of
// its nearest wall; the log-layer equilibrium of every equation at that distance, the face
// chosen in a corner and on ties, the floors of the logarithm, and the failures.
#include "common/arrays.h"
#include "common/constants.h"
#include "common/control.h"
#include "common/equation.h"
#include "common/exitstatus.h"
#include "common/grid.h"
#include "common/log.h"
#include "common/runstate.h"
#include "support/fixture.h"
#include "support/project.h"
#include "turbulence/turbulence.h"
#include "wall_setup.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

using namespace walltest;

namespace {

constexpr double BED_KS = 0.01;   // m
constexpr double BANK_KS = 0.03;  // m, both banks (F 195): never taken by this law
constexpr double OTHER_KS = 0.02; // m, F 16

// Straight channel of the given depth: cells 2 m long, 0.5 m wide, depth / 4 high.
void build(double depth = 1.0) {
    Channel channel = straight_channel();
    channel.depth = depth;
    build_wall_channel(channel, {BED_KS, BANK_KS, BANK_KS, OTHER_KS});
    walltype = 1;
}

struct NearestCase {
    const char* name;
    double depth; // m
    int i, j, k;
    double concentration;
    int facedirection, faceflag; // the face of the nearest wall
    double mdist;                // m
    double ks;                   // m
    double kappavelocity;        // kappa of the velocity and k laws
    double kappaepsilon;         // kappa of the epsilon value
};

constexpr double DAMPED = KAPPA / 1.25; // sediment concentration 0.1

const NearestCase NEAREST_CASES[] = {
    {"shallow corner: the bed is nearer", 1.0, 3, 2, 2, 0.1, 2, 1, 0.125, BED_KS, DAMPED, DAMPED},
    {"deep corner: the bank is nearer, with the bed roughness", 4.0, 3, 2, 2, 0.1, 1, 1, 0.25,
     BED_KS, DAMPED, DAMPED},
    {"bank cell: F 16, kappa undamped", 1.0, 4, 5, 3, 0.1, 1, -1, 0.25, OTHER_KS, KAPPA, KAPPA},
    {"bed cell of a deep channel", 4.0, 4, 3, 2, 0.0, 2, 1, 0.5, BED_KS, KAPPA, KAPPA},
};

class NearestWall : public ::testing::TestWithParam<NearestCase> {};

// The cell feels only its nearest wall: in the log layer of that distance the wall shear on
// that face is rho u*^2, production and dissipation of k balance at rho u*^3 u+ / Mdist, and
// epsilon is u*^3 / (kappa Mdist). The coefficients are replaced, not added to.
TEST_P(NearestWall, LogLayerEquilibriumAtTheNearestWall) {
    const NearestCase& c = GetParam();
    ProjectDir project;
    build(c.depth);
    set_channel_walls();
    const Face face = face_of(c.i, c.j, c.k, c.facedirection, c.faceflag);
    const double speed = 0.8;
    const double uplus = std::log(30.0 * c.mdist / c.ks) / c.kappavelocity;
    const double ustar = speed / uplus;
    const double k0 = ustar * ustar / std::sqrt(CMU);
    lay_uniform_flow(speed, 0.0, 0.0, k0);
    conc[0][c.i][c.j][c.k] = c.concentration;

    const double tau = WATER_DENSITY * ustar * ustar;
    set_coefficients(5.0, 7.0);
    equation = EQ_U;
    wall_mdist();
    EXPECT_NEAR(wap[c.i][c.j][c.k] * speed - source[c.i][c.j][c.k], tau * face.area,
                LAW_ROUNDING * tau * face.area);
    EXPECT_EQ(wap[3][3][3], 5.0); // no wall

    set_coefficients(5.0, 7.0);
    equation = EQ_KINEN;
    wall_mdist();
    const double balance =
        WATER_DENSITY * std::pow(ustar, 3) * uplus / c.mdist * volume[c.i][c.j][c.k];
    EXPECT_NEAR(source[c.i][c.j][c.k], balance, LAW_ROUNDING * balance);
    EXPECT_NEAR(wap[c.i][c.j][c.k] * k0, balance, 1e-9 * balance);

    set_coefficients(5.0, 7.0);
    equation = EQ_EPSILON;
    wall_mdist();
    const double epsilon = std::pow(CMU, 0.75) * std::pow(k0, 1.5) / (c.kappaepsilon * c.mdist);
    EXPECT_EQ(wap[c.i][c.j][c.k], FIX_COEFF);
    EXPECT_NEAR(fixed_value(c.i, c.j, c.k), epsilon, 1e-9 * epsilon);
    EXPECT_DOUBLE_EQ(rhosqrtcmu, WATER_DENSITY * std::sqrt(CMU));
}

INSTANTIATE_TEST_SUITE_P(Mdist, NearestWall, ::testing::ValuesIn(NEAREST_CASES));

// Cells 2 m long, 2 m wide and 2 m high: equal distances to every wall. The velocity law takes
// the i face before the j face and the j face before the k face; the friction acts on the
// velocity along that face only.
TEST(WallMdist, TiesGoToIThenJ) {
    ProjectDir project;
    Channel channel = straight_channel();
    channel.width = 8.0;
    channel.depth = 8.0;
    build_wall_channel(channel, {BED_KS, BANK_KS, BANK_KS, OTHER_KS});
    walltype = 1;
    clear_walls();
    set_wall(3, 2, 2, 0, 1); // i, j and k walls
    set_wall(3, 2, 2, 1, 1);
    set_wall(3, 2, 2, 2, 1);
    set_wall(4, 2, 2, 1, 1); // j and k walls
    set_wall(4, 2, 2, 2, 1);
    ASSERT_DOUBLE_EQ(halfdx[3][2][2], halfdy[3][2][2]);
    ASSERT_DOUBLE_EQ(halfdy[3][2][2], halfdz[3][2][2]);
    lay_uniform_flow(0.3, 0.5, 0.0, 1e-3);
    // i face: only v feels friction; j face: only u.
    EXPECT_NEAR(wall_force(EQ_U, 3, 2, 2, wall_mdist), 0.0, 1e-12);
    EXPECT_GT(wall_force(EQ_V, 3, 2, 2, wall_mdist), 0.0);
    EXPECT_GT(wall_force(EQ_U, 4, 2, 2, wall_mdist), 0.0);
    EXPECT_NEAR(wall_force(EQ_V, 4, 2, 2, wall_mdist), 0.0, 1e-12);
}

// Where 30 Mdist / ks falls below e the velocity law holds the logarithm at 1, the k law only
// at 0.01.
TEST(WallMdist, FloorsOfTheLogarithm) {
    ProjectDir project;
    build();
    clear_walls();
    set_wall(3, 3, 2, 2, 1);
    const double y = 0.125;
    roughness[3][3] = 30.0 * y / 2.0; // ln(30 y / ks) = ln 2
    const double k0 = 2e-3;
    lay_uniform_flow(1.0, 0.0, 0.0, k0);
    const double rhoustar = WATER_DENSITY * std::pow(CMU, 0.25) * std::sqrt(k0);
    const double friction = rhoustar * areak[3][3][1] * KAPPA / 1.0;
    EXPECT_NEAR(wall_force(EQ_U, 3, 3, 2, wall_mdist), friction, LAW_ROUNDING * friction);
    set_coefficients(0.0, 0.0);
    equation = EQ_KINEN;
    wall_mdist();
    const double dissipation = WATER_DENSITY * std::pow(CMU, 0.75) * std::pow(k0, 1.5) *
                               (std::log(2.0) / KAPPA) / y * volume[3][3][2];
    EXPECT_NEAR(wap[3][3][2] * k0, dissipation, 1e-9 * dissipation);
}

// A wall cell with a negative k (an unconverged field) gets finite terms: k is held at 1e-9.
TEST(WallMdist, NegativeKinenGivesFiniteTerms) {
    ProjectDir project;
    build();
    set_channel_walls();
    lay_uniform_flow(0.5, 0.0, 0.0, -1e-4);
    for (const int eq : {EQ_U, EQ_KINEN, EQ_EPSILON}) {
        set_coefficients(0.0, 0.0);
        equation = eq;
        wall_mdist();
        EXPECT_TRUE(std::isfinite(wap[3][3][2]) && std::isfinite(source[3][3][2])) << eq;
        EXPECT_TRUE(std::isfinite(wap[3][2][3]) && std::isfinite(source[3][2][3])) << eq;
    }
}

// ---- Failures ----

TEST(WallMdist, EquationWithoutWallLawEndsTheProcess) {
    for (const int eq : {EQ_PCORR, EQ_TEMPERATURE}) {
        ProjectDir project;
        build();
        set_channel_walls();
        std::filesystem::remove("boogie"); // the lines of the allocation
        equation = eq;
        const std::string line = "Error in wall, Equation = " + std::to_string(eq) + "\n";
        EXPECT_EXIT(wall_mdist(), ::testing::ExitedWithCode(shell_status(ExitStatus::internal)),
                    line);
        EXPECT_EQ(read_file("boogie"), line);
    }
}

// A wall cell with no distance to its nearest wall cannot have a wall law: a grid that cannot be
// computed on, said on standard error as in the log; the k equation also names the cell.
TEST(WallMdist, TooSmallDistanceEndsTheProcess) {
    for (const int eq : {EQ_U, EQ_KINEN}) {
        ProjectDir project;
        build();
        set_channel_walls();
        halfdz[3][3][2] = 0.0;
        std::filesystem::remove("boogie");
        equation = eq;
        EXPECT_EXIT(wall_mdist(), ::testing::ExitedWithCode(shell_status(ExitStatus::grid)),
                    eq == EQ_KINEN ? "Error, too small Mdist in wall\nMdist\\(3,3,2,5\\)"
                                   : "Error, too small Mdist in wall");
        std::string expected = "Error, too small Mdist in wall\n";
        if (eq == EQ_KINEN) {
            expected += "Mdist(3,3,2,5) = 0.000000e+00\n";
        }
        EXPECT_EQ(read_file("boogie"), expected);
    }
}

// A run whose log cannot be opened ends at the wall law, whichever equation it serves.
TEST(WallMdist, NoLogEndsTheRun) {
    ProjectDir project;
    build();
    set_channel_walls();
    lay_uniform_flow(0.5, 0.0, 0.0, 1e-3);
    std::filesystem::remove_all("boogie");
    std::filesystem::create_directory("boogie");
    for (int eq : {EQ_U, EQ_KINEN, EQ_EPSILON}) {
        equation = eq;
        EXPECT_EXIT(wall_mdist(), ::testing::ExitedWithCode(shell_status(ExitStatus::file_access)),
                    "cannot open file 'boogie'");
    }
}

} // namespace
