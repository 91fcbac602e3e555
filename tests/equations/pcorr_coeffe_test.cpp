// Coefficients of the pressure-correction equation: symmetric face coefficients 1000 A^2 d_f,
// no coupling across the ends or walls, a continuity defect that sums to the net inflow, the
// surface defect for the free-surface update, the chunked form, and a log that cannot be opened.
#include "common/arrays.h"
#include "common/chunks.h"
#include "common/control.h"
#include "common/equation.h"
#include "common/grid.h"
#include "common/log.h"
#include "common/runstate.h"
#include "coupling_state.h"
#include "equations/equations.h"
#include "setup/setup.h"
#include "support/fixture.h"
#include "support/project.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <string>

using namespace coupling;

namespace {

// Fluxes of either sign on every face, boundary faces included, kg/s.
void set_varied_fluxes() {
    for (int i = 0; i <= xnumber + 1; i++) {
        for (int j = 0; j <= ynumber + 1; j++) {
            for (int k = 0; k <= znumber + 1; k++) {
                flow1[i][j][k] = 500.0 + 40.0 * std::sin(0.9 * i + 0.4 * j + 1.7 * k);
                flow2[i][j][k] = 30.0 * std::cos(0.3 * i + 1.1 * j - 0.5 * k);
                flow3[i][j][k] = 10.0 * std::sin(1.9 * i - 0.2 * j + 0.8 * k);
            }
        }
    }
}

double coefficient(double area, double halfP, double halfN, double dP, double dN) {
    return WATER_DENSITY * area * area * (dP * halfN + dN * halfP) / (halfP + halfN);
}

void build(const Channel& channel) {
    ASSERT_TRUE(build_channel(channel));
    multiblock_setup();
    set_open_state();
    set_varied_dcoef(2e-3);
    set_varied_fluxes();
}

Channel skewed_even() {
    Channel channel = skewed_channel();
    channel.unevenlayers = false;
    return channel;
}

} // namespace

// Without walls or blocked boxes every face gives the same coefficient, 1000 A^2 d_f, to both
// its cells; no coefficient reaches across the ends; the defects of all cells add up to the
// net inflow through the boundary faces (the interior fluxes cancel).
class PressureCorrectionCoefficients : public ::testing::TestWithParam<bool> {};

TEST_P(PressureCorrectionCoefficients, AreSymmetricAndTheDefectSumsToTheNetInflow) {
    ProjectDir project;
    build(GetParam() ? skewed_channel() : straight_channel());
    pcorr_coeffe();
    const int X = xnumber, Y = ynumber, Z = znumber;
    const double roundoff = 1e-12;
    double defect = 0.0;
    double inflow = 0.0;
    for (int i = 2; i <= X; i++) {
        for (int j = 2; j <= Y; j++) {
            for (int k = 2; k <= Z; k++) {
                defect += source[i][j][k];
                if (i < X) {
                    EXPECT_EQ(aw[i][j][k], ae[i + 1][j][k]);
                    EXPECT_NEAR(aw[i][j][k],
                                coefficient(areai[i][j][k], halfdx[i][j][k], halfdx[i + 1][j][k],
                                            dcoef[i][j][k], dcoef[i + 1][j][k]),
                                roundoff);
                    EXPECT_GT(aw[i][j][k], 0.0);
                }
                if (j < Y) {
                    EXPECT_EQ(an[i][j][k], as[i][j + 1][k]);
                    EXPECT_NEAR(an[i][j][k],
                                coefficient(areaj[i][j][k], halfdy[i][j][k], halfdy[i][j + 1][k],
                                            dcoef[i][j][k], dcoef[i][j + 1][k]),
                                roundoff);
                }
                if (k < Z) {
                    EXPECT_EQ(at[i][j][k], ab[i][j][k + 1]);
                    EXPECT_NEAR(at[i][j][k],
                                coefficient(areak[i][j][k], halfdz[i][j][k], halfdz[i][j][k + 1],
                                            dcoef[i][j][k], dcoef[i][j][k + 1]),
                                roundoff);
                }
                const double netoutflow = flow1[i][j][k] - flow1[i - 1][j][k] + flow2[i][j][k] -
                                          flow2[i][j - 1][k] + flow3[i][j][k] - flow3[i][j][k - 1];
                EXPECT_NEAR(source[i][j][k], -netoutflow, 1e-9);
            }
        }
    }
    for (int j = 2; j <= Y; j++) {
        for (int k = 2; k <= Z; k++) {
            EXPECT_EQ(ae[2][j][k], 0.0);
            EXPECT_EQ(aw[X][j][k], 0.0);
            inflow += flow1[1][j][k] - flow1[X][j][k];
        }
    }
    for (int i = 2; i <= X; i++) {
        for (int k = 2; k <= Z; k++) {
            EXPECT_EQ(as[i][2][k], 0.0);
            EXPECT_EQ(an[i][Y][k], 0.0);
            inflow += flow2[i][1][k] - flow2[i][Y][k];
        }
        for (int j = 2; j <= Y; j++) {
            EXPECT_EQ(ab[i][j][2], 0.0);
            EXPECT_EQ(at[i][j][Z], 0.0);
            inflow += flow3[i][j][1] - flow3[i][j][Z];
        }
    }
    EXPECT_NEAR(defect, inflow, 1e-9 * std::fabs(inflow) + 1e-9);
}

INSTANTIATE_TEST_SUITE_P(Grids, PressureCorrectionCoefficients, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "skewed" : "straight"; });

// A wall flag removes the coupling of its cell through the closed face; with a closed surface
// level 0 of zvel keeps each column's surface defect for the free-surface update.
TEST(PressureCorrectionWalls, CloseTheirFacesAndSurfaceDefectIsKept) {
    ProjectDir project;
    build(straight_channel());
    set_channel_walls();
    wallflagi[4][3][3] = 1;
    wallflagi[3][4][4] = -1;
    wallflagk[5][3][4] = -1;
    surfacemode = 1;
    pcorr_coeffe();
    EXPECT_EQ(ae[4][3][3], 0.0);
    EXPECT_GT(aw[4][3][3], 0.0);
    EXPECT_EQ(aw[3][4][4], 0.0);
    EXPECT_EQ(at[5][3][4], 0.0);
    for (int i = 2; i <= xnumber; i++) {
        for (int k = 2; k <= znumber; k++) {
            EXPECT_EQ(as[i][2][k], 0.0);
            EXPECT_EQ(an[i][ynumber][k], 0.0);
        }
        for (int j = 2; j <= ynumber; j++) {
            EXPECT_EQ(ab[i][j][2], 0.0);
            EXPECT_EQ(zvel[i][j][0], source[i][j][znumber]);
            EXPECT_NE(zvel[i][j][0], 0.0);
        }
    }
}

// The chunk kernels give the serial coefficient set exactly: every entry is computed by the
// same expression in one chunk. Seven chunks exceed the five interior cross-sections.
class PressureCorrectionChunks : public ::testing::TestWithParam<int> {};

TEST_P(PressureCorrectionChunks, EqualSerial) {
    ProjectDir project;
    build(skewed_even());
    set_channel_walls();
    wallflagi[4][3][3] = 1;
    wallflagi[3][3][3] = -1;
    surfacemode = 1;
    pcorr_coeffe();
    double*** arrays[] = {ae, aw, as, an, ab, at, source};
    std::vector<std::vector<double>> serial;
    for (double*** a : arrays) {
        serial.push_back(snapshot(a));
    }
    const auto serialzvel = zvel[3][3][0];
    for (double*** a : arrays) {
        for (int i = 0; i <= xnumber + 1; i++) {
            for (int j = 0; j <= ynumber + 1; j++) {
                for (int k = 0; k <= znumber + 1; k++) {
                    a[i][j][k] = 0.0;
                }
            }
        }
    }
    zvel[3][3][0] = 0.0;
    NumChunks = GetParam();
    run_chunks([](int istart, int iend) { pcorr_coeffeOpenMP(istart, iend); });
    for (std::size_t n = 0; n < serial.size(); n++) {
        EXPECT_EQ(snapshot(arrays[n]), serial[n]) << "array " << n;
    }
    EXPECT_EQ(zvel[3][3][0], serialzvel);
}

INSTANTIATE_TEST_SUITE_P(Chunks, PressureCorrectionChunks, ::testing::Values(1, 2, 3, 7));

// A run whose log cannot be opened ends at the pressure-correction coefficients and at the
// flux correction, as at every other routine that reports to the log: no iteration goes on
// without its account.
TEST(CouplingLog, UnavailableLogEndsTheRun) {
    ProjectDir project;
    build(straight_channel());
    ::unlink("boogie");
    ASSERT_EQ(::mkdir("boogie", 0755), 0); // a directory cannot be opened for appending
    ASSERT_FALSE(boogie_available());
    EXPECT_EXIT(pcorr_coeffe(), ::testing::ExitedWithCode(shell_status(ExitStatus::file_access)),
                "cannot open file 'boogie'");
    EXPECT_EXIT(fluxcorrect(), ::testing::ExitedWithCode(shell_status(ExitStatus::file_access)),
                "cannot open file 'boogie'");
}
