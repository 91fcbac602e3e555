// Wall laws through the wall-law library (F 120): the library computes the rough log law of the
// default wall law, so every wall term must be that of the built-in law; what the routine hands
// the library per face (roughness by side, the terms of several faces adding up) and the
// surface dissipation of F 185 = 1 it adds itself.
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
#include <filesystem>
#include <vector>

using namespace walltest;

namespace {

constexpr double BED_KS = 0.01;   // m
constexpr double BANK1_KS = 0.03; // m, bank at j = 2
constexpr double BANK2_KS = 0.05; // m, bank at j = ynumber
constexpr double OTHER_KS = 0.02; // m, walls away from the banks (F 16)
// Both laws evaluate the same expressions; the sums of faces may round differently.
constexpr double ROUNDOFF = 1e-12;

void build() {
    build_wall_channel(straight_channel(), {BED_KS, BANK1_KS, BANK2_KS, OTHER_KS});
    nearboundswitch = 1;
}

// Channel walls, a block face in i at the bank j = 2, a block face in i in the middle of the
// section (a corner with the bed), the face above a blocked box (a bed at k > 2) and a slot
// cell between the bank at j = 2 and a box beside it, whose face towards the box is a wall too
// (walltwin): the library is handed both faces.
void lay_walls() {
    set_channel_walls();
    set_wall(3, 2, 3, 0, -1);
    set_wall(4, 3, 2, 0, 1);
    set_wall(5, 4, 4, 2, 1);
    walltwin[4][2][4] |= WALLTWIN_J;
}

std::vector<double> state_after(void (*law)()) {
    reset_coefficients();
    law();
    return coefficient_state();
}

struct LawCase {
    const char* name;
    double concentration; // in every cell
    int bedlaw;           // F 150 first value
    int nodamping;        // F 150 second value
    double bedks;         // m
    double bedform;       // m
    int surface;          // F 185 first value
};

const LawCase LAW_CASES[] = {
    {"rough log law", 0.0, 0, 0, BED_KS, 0.0, 0},
    {"sediment damps kappa at the bed", 0.05, 0, 0, BED_KS, 0.0, 0},
    {"sediment without damping", 0.05, 0, 1, BED_KS, 0.0, 0},
    {"bed law inside the roughness, under the bed forms", 0.0, 1, 0, 0.5, 0.3, 0},
    {"bed law inside the roughness, above the bed forms", 0.0, 1, 0, 0.5, 0.01, 0},
    {"linear bed law", 0.0, 2, 0, 0.5, 0.0, 0},
    {"surface dissipation of F 185 = 1", 0.0, 0, 0, BED_KS, 0.0, 1},
};

class PluginWallLaw : public ::testing::TestWithParam<LawCase> {};

// Every equation, every wall cell: the library gives the wap and source of the default law.
TEST_P(PluginWallLaw, GivesTheTermsOfTheDefaultLaw) {
    ProjectDir project;
    const LawCase& c = GetParam();
    SCOPED_TRACE(c.name);
    build();
    lay_walls();
    lay_varied_flow();
    nearboundint1 = c.bedlaw;
    nearboundint2 = c.nodamping;
    F185option = c.surface;
    F185value = 0.43;
    each_cell([&c](int i, int j, int k) {
        conc[0][i][j][k] = c.concentration;
        if (k == 0) {
            roughness[i][j] = c.bedks;
            bedformheight[i][j] = c.bedform;
        }
    });
    for (const int eq : {EQ_U, EQ_V, EQ_W, EQ_KINEN, EQ_EPSILON}) {
        equation = eq;
        const std::vector<double> builtin = state_after(wall_laws);
        const std::vector<double> plugin = state_after(wall_laws_dll);
        ASSERT_EQ(builtin.size(), plugin.size());
        for (std::size_t n = 0; n < builtin.size(); n++) {
            ASSERT_NEAR(plugin[n], builtin[n], ROUNDOFF * (1.0 + std::fabs(builtin[n])))
                << "equation " << eq << " entry " << n;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, PluginWallLaw, ::testing::ValuesIn(LAW_CASES));

// The side roughness follows the column index j whatever the direction of the wall: a block
// face in i at j = 2 takes kswall1, at j = ynumber kswall2, in between ksbed. The friction of
// the face is rho u* A kappa / ln(30 y / ks) with u* = c_mu^0.25 sqrt(k).
TEST(PluginWallLaws, BlockFacesTakeTheRoughnessOfTheirSide) {
    ProjectDir project;
    build();
    const double k0 = 0.004;
    lay_uniform_flow(0.0, 0.7, 0.0, k0);
    struct Side {
        int j;
        double ks;
    };
    for (const Side side : {Side{2, BANK1_KS}, Side{3, OTHER_KS}, Side{ynumber, BANK2_KS}}) {
        clear_walls();
        set_wall(3, side.j, 3, 0, 1);
        const Face face = face_of(3, side.j, 3, 0, 1);
        equation = EQ_V;
        set_coefficients(0.0, 0.0);
        wall_laws_dll();
        const double ustar = std::pow(CMU, 0.25) * std::sqrt(k0);
        const double friction =
            WATER_DENSITY * ustar * face.area * KAPPA / std::log(30.0 * face.y / side.ks);
        EXPECT_NEAR(wap[3][side.j][3], friction, LAW_ROUNDING * friction) << side.j;
    }
}

// A cell with walls in i and k gets the terms of both faces.
TEST(PluginWallLaws, CornerCellAddsBothFaces) {
    ProjectDir project;
    build();
    lay_varied_flow();
    struct Term {
        double wap, source;
    };
    auto terms = [](bool iwall, bool kwall) {
        clear_walls();
        if (iwall) {
            set_wall(4, 3, 2, 0, 1);
        }
        if (kwall) {
            set_wall(4, 3, 2, 2, 1);
        }
        set_coefficients(0.0, 0.0);
        wall_laws_dll();
        return Term{wap[4][3][2], source[4][3][2]};
    };
    for (const int eq : {EQ_U, EQ_V, EQ_KINEN, EQ_EPSILON}) {
        equation = eq;
        const Term iface = terms(true, false);
        const Term kface = terms(false, true);
        const Term both = terms(true, true);
        EXPECT_GT(iface.wap, 0.0) << eq;
        EXPECT_GT(kface.wap, 0.0) << eq;
        EXPECT_NEAR(both.wap, iface.wap + kface.wap, ROUNDOFF * both.wap) << eq;
        EXPECT_NEAR(both.source, iface.source + kface.source,
                    ROUNDOFF * (std::fabs(both.source) + 1.0))
            << eq;
    }
}

// F 185 = 1: with no walls at all every column's top cell is fixed at k^1.5 / (F185value h), a
// column without depth dividing by 1e-20; the k and velocity equations are untouched.
TEST(PluginWallLaws, SurfaceDissipationInEveryColumnOfTheEpsilonEquationOnly) {
    ProjectDir project;
    build();
    clear_walls();
    const double k0 = 0.003;
    lay_uniform_flow(0.5, 0.0, 0.0, k0);
    F185option = 1;
    F185value = 0.43;
    for (int k = 0; k <= znumber + 1; k++) {
        halfdz[3][4][k] = 0.0; // a dry column
    }
    for (const int eq : {EQ_U, EQ_V, EQ_W, EQ_KINEN}) {
        equation = eq;
        set_coefficients(2.0, 3.0);
        wall_laws_dll();
        each_cell([eq](int i, int j, int k) {
            ASSERT_EQ(wap[i][j][k], 2.0) << eq;
            ASSERT_EQ(source[i][j][k], 3.0) << eq;
        });
    }
    equation = EQ_EPSILON;
    set_coefficients(0.0, 0.0);
    wall_laws_dll();
    const double depth = 1.0; // m, of the fixture's channel
    const double kpower = k0 * std::sqrt(k0);
    for (int i = 2; i <= xnumber; i++) {
        for (int j = 2; j <= ynumber; j++) {
            const bool dry = i == 3 && j == 4;
            const double expected = dry ? kpower / 1e-20 : kpower / (0.43 * depth);
            EXPECT_NEAR(fixed_value(i, j, znumber), expected, 1e-12 * expected) << i << " " << j;
            for (int k = 2; k < znumber; k++) {
                EXPECT_EQ(wap[i][j][k], 0.0);
            }
        }
    }
}

// Equations without a wall law are a broken call sequence: the process ends as an internal
// inconsistency, with the equation named in the log and on standard error.
TEST(PluginWallLaws, OtherEquationsEndTheRun) {
    ProjectDir project;
    build();
    set_channel_walls();
    for (const int eq : {EQ_PCORR, EQ_TEMPERATURE}) {
        std::filesystem::remove("boogie");
        equation = eq;
        const std::string line = "Error in wall laws of nearbound.so: no wall law for equation " +
                                 std::to_string(eq) + "\n";
        EXPECT_EXIT(wall_laws_dll(), ::testing::ExitedWithCode(shell_status(ExitStatus::internal)),
                    line);
        EXPECT_EQ(read_file("boogie"), line);
    }
}

} // namespace
