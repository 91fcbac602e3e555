// Flux, velocity and pressure correction: the corrected fluxes satisfy the pressure-correction
// equation they were solved from, cell velocities move with their faces, a uniform p' only
// shifts the pressure, the closed surface, the flow-direction check, the vegetation smoothing
// and the chunked form.
#include "common/arrays.h"
#include "common/chunks.h"
#include "common/control.h"
#include "common/equation.h"
#include "common/grid.h"
#include "common/log.h"
#include "common/runstate.h"
#include "coupling_state.h"
#include "equations/equations.h"
#include "equations/facecoupling.h"
#include "setup/setup.h"
#include "support/fixture.h"
#include "support/project.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

using namespace coupling;

namespace {

void set_correction(const std::function<double(int, int, int)>& value) {
    for (int i = 0; i <= xnumber + 2; i++) {
        for (int j = 0; j <= ynumber + 2; j++) {
            for (int k = 0; k <= znumber + 2; k++) {
                f[i][j][k] = value(i, j, k);
            }
        }
    }
}

double varied_correction(int i, int j, int k) {
    return 20.0 * std::sin(0.8 * i + 1.7 * j + 0.9 * k) + 5.0 * i;
}

void build(const Channel& channel) {
    ASSERT_TRUE(build_channel(channel));
    multiblock_setup();
    set_open_state();
    set_varied_dcoef(2e-3);
    set_varied_flow();
}

} // namespace

namespace {

// Face correction and pressure-correction equation are one discretisation: after the fluxes are
// corrected with any p', the new defect of every cell is the old one minus the p' equation's
// operator, b_new = b - (sum a_nb p'_P - sum a_nb p'_nb). So a solved p' leaves no defect.
struct FluxBalanceCase {
    const char* name;
    bool skewed;
    int pressuremode; // F 46: above 10 the second-order velocity correction
    bool walls;
};

} // namespace

class FluxCorrectionBalance : public ::testing::TestWithParam<FluxBalanceCase> {};

TEST_P(FluxCorrectionBalance, CorrectedFluxesSatisfyThePressureCorrectionEquation) {
    ProjectDir project;
    const FluxBalanceCase c = GetParam();
    build(c.skewed ? skewed_channel() : straight_channel());
    pressuresourcemode = c.pressuremode;
    if (c.walls) {
        set_channel_walls();
        for (int j = 2; j <= ynumber; j++) {
            wallflagi[4][j][3] = 1; // a step: cell (3, j, 3) is closed towards i+1
            wallflagi[3][j][3] = -1;
        }
    }
    rhiechow();
    pcorr_coeffe();
    const auto before = snapshot(source);
    const auto east = snapshot(ae), west = snapshot(aw), south = snapshot(as), north = snapshot(an),
               bottom = snapshot(ab), top = snapshot(at);
    set_correction(varied_correction);
    fluxcorrect();
    pcorr_coeffe();
    const auto after = snapshot(source);
    std::size_t n = 0;
    double largest = 0.0;
    for (int i = 0; i <= xnumber + 1; i++) {
        for (int j = 0; j <= ynumber + 1; j++) {
            for (int k = 0; k <= znumber + 1; k++, n++) {
                if (i < 2 || i > xnumber || j < 2 || j > ynumber || k < 2 || k > znumber) {
                    continue;
                }
                const double operatorvalue =
                    (east[n] + west[n] + south[n] + north[n] + bottom[n] + top[n]) * f[i][j][k] -
                    (east[n] * f[i - 1][j][k] + west[n] * f[i + 1][j][k] +
                     south[n] * f[i][j - 1][k] + north[n] * f[i][j + 1][k] +
                     bottom[n] * f[i][j][k - 1] + top[n] * f[i][j][k + 1]);
                EXPECT_NEAR(after[n], before[n] - operatorvalue, 1e-9) << i << " " << j << " " << k;
                largest = std::max(largest, std::fabs(operatorvalue));
            }
        }
    }
    EXPECT_GT(largest, 1.0); // the correction did move the fluxes
}

INSTANTIATE_TEST_SUITE_P(Forms, FluxCorrectionBalance,
                         ::testing::Values(FluxBalanceCase{"straight", false, 1, false},
                                           FluxBalanceCase{"skewed", true, 1, false},
                                           FluxBalanceCase{"walls", true, 1, true},
                                           FluxBalanceCase{"secondorder", true, 11, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// On a box with uniform d, a linear p' moves every cell velocity as much as the face velocities
// around it: -A d dp'/dn, in every direction, first- and second-order forms alike, the cells at
// the ends of the grid lines (one-sided differences) included.
class FluxCorrectionVelocity : public ::testing::TestWithParam<int> {};

TEST_P(FluxCorrectionVelocity, FollowsTheFaceVelocities) {
    ProjectDir project;
    build(straight_channel());
    pressuresourcemode = GetParam();
    for (int i = 0; i <= xnumber + 1; i++) {
        for (int j = 0; j <= ynumber + 1; j++) {
            for (int k = 0; k <= znumber + 1; k++) {
                dcoef[i][j][k] = 2e-3;
            }
        }
    }
    set_correction([](int i, int j, int k) {
        const Point c = cell_centre(std::clamp(i, 1, xnumber + 1), std::clamp(j, 1, ynumber + 1),
                                    std::clamp(k, 1, znumber + 1));
        return 30.0 * c.x - 12.0 * c.y + 50.0 * c.z;
    });
    const auto u0 = snapshot(xvel), v0 = snapshot(yvel), w0 = snapshot(zvel);
    const auto f1 = snapshot(flow1), f2 = snapshot(flow2), f3 = snapshot(flow3);
    fluxcorrect();
    const auto u1 = snapshot(xvel), v1 = snapshot(yvel), w1 = snapshot(zvel);
    const auto g1 = snapshot(flow1), g2 = snapshot(flow2), g3 = snapshot(flow3);
    const int strideI = (ynumber + 2) * (znumber + 2), strideJ = znumber + 2;
    for (int i = 2; i <= xnumber; i++) {
        for (int j = 2; j <= ynumber; j++) {
            for (int k = 2; k <= znumber; k++) {
                const int n = i * strideI + j * strideJ + k;
                // The cell's upper face in each direction, its lower one at the end of a line
                // (the outermost faces are not corrected).
                const int ni = i < xnumber ? n : n - strideI;
                const int nj = j < ynumber ? n : n - strideJ;
                const int nk = k < znumber ? n : n - 1;
                const double faceu = (g1[ni] - f1[ni]) / (WATER_DENSITY * areai[i][j][k]);
                const double facev = (g2[nj] - f2[nj]) / (WATER_DENSITY * areaj[i][j][k]);
                const double facew = (g3[nk] - f3[nk]) / (WATER_DENSITY * areak[i][j][k]);
                EXPECT_NEAR(u1[n] - u0[n], faceu, 1e-12);
                EXPECT_NEAR(v1[n] - v0[n], facev, 1e-12);
                EXPECT_NEAR(w1[n] - w0[n], facew, 1e-12);
                EXPECT_LT(faceu, 0.0); // water moves down the p' gradient
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Forms, FluxCorrectionVelocity, ::testing::Values(1, 11));

// A uniform p' corrects nothing but the pressure, by prelax p'.
TEST(FluxCorrectionUniform, OnlyShiftsThePressure) {
    ProjectDir project;
    Channel channel = skewed_channel();
    channel.parameters = [] { relax[4] = 0.3; };
    build(channel);
    rhiechow();
    set_correction([](int, int, int) { return 40.0; });
    const auto u0 = snapshot(xvel), w0 = snapshot(zvel), f1 = snapshot(flow1), f3 = snapshot(flow3),
               p0 = snapshot(pressure);
    fluxcorrect();
    EXPECT_EQ(snapshot(xvel), u0);
    EXPECT_EQ(snapshot(zvel), w0);
    EXPECT_EQ(snapshot(flow1), f1);
    EXPECT_EQ(snapshot(flow3), f3);
    EXPECT_NEAR(pressure[3][3][3],
                p0[3 * (ynumber + 2) * (znumber + 2) + 3 * (znumber + 2) + 3] + 0.3 * 40.0, 1e-12);
}

// A closed surface (F 36 = 1) leaves the surface cells out of the correction (their p' is the
// 0 that the solver keeps there) and lays their pressure on the straight line from the cell
// below to zero at the surface; blocked cells continue the line through the two cells above
// them. The face under a surface cell carries the correction of the cell below into it, as the
// coupling of the two in the pressure-correction equation requires. A hydrostatic pressure is
// reproduced.
TEST(FluxCorrectionSurface, SurfacePressureFallsLinearlyToZero) {
    ProjectDir project;
    Channel channel = skewed_channel(); // uneven layers
    channel.znumber = 7;
    build(channel);
    surfacemode = 1;
    const int Z = znumber;
    auto hydrostatic = [](int i, int j, int k) {
        const double surface = 0.25 * (zc[i][j][znumber] + zc[i - 1][j][znumber] +
                                       zc[i][j - 1][znumber] + zc[i - 1][j - 1][znumber]);
        return WATER_DENSITY * GRAVITY * (surface - cell_centre(i, j, k).z);
    };
    for (int i = 2; i <= xnumber; i++) {
        for (int j = 2; j <= ynumber; j++) {
            for (int k = 2; k <= Z; k++) {
                pressure[i][j][k] = hydrostatic(i, j, k);
            }
            pressure[i][j][Z] = -999.0;
            celltype[i][j][2] = 0;
            celltype[i][j][3] = 0;
            pressure[i][j][2] = pressure[i][j][3] = 12345.0;
        }
    }
    const double surfaceu = xvel[3][3][Z];
    const double surfaceiflux = flow1[3][3][Z];
    const double surfaceflux = flow3[3][3][Z - 1];
    set_correction(
        [](int i, int j, int k) { return k == znumber ? 0.0 : varied_correction(i, j, k); });
    fluxcorrect();
    EXPECT_EQ(xvel[3][3][Z], surfaceu);
    EXPECT_EQ(flow1[3][3][Z], surfaceiflux);
    const double* hz = halfdz[3][3];
    const double conductance =
        face_conductance(areak[3][3][Z - 1], hz[Z - 1], hz[Z], dcoef[3][3][Z - 1], dcoef[3][3][Z]);
    EXPECT_NEAR(flow3[3][3][Z - 1], surfaceflux + conductance * varied_correction(3, 3, Z - 1),
                1e-12 * std::fabs(conductance * varied_correction(3, 3, Z - 1)));
    for (int i = 2; i <= xnumber; i++) {
        for (int j = 2; j <= ynumber; j++) {
            // The cells 4..Z-1 were corrected by prelax q; the line runs through the new values.
            const double below = pressure[i][j][Z - 1];
            const double* h = halfdz[i][j];
            EXPECT_NEAR(pressure[i][j][Z], below * h[Z] / (2.0 * h[Z] + h[Z - 1]), 1e-9);
            for (int k = 3; k >= 2; k--) {
                const double slope =
                    (pressure[i][j][k + 1] - pressure[i][j][k + 2]) / (h[k + 1] + h[k + 2]);
                EXPECT_NEAR(pressure[i][j][k], pressure[i][j][k + 1] + slope * (h[k] + h[k + 1]),
                            1e-9);
            }
        }
    }
    // Without a correction the hydrostatic pressure stays as it is.
    set_correction([](int, int, int) { return 0.0; });
    for (int i = 2; i <= xnumber; i++) {
        for (int j = 2; j <= ynumber; j++) {
            for (int k = 2; k <= Z; k++) {
                pressure[i][j][k] = k <= 3 ? 0.0 : hydrostatic(i, j, k);
            }
        }
    }
    fluxcorrect();
    for (int k = 2; k <= Z; k++) {
        EXPECT_NEAR(pressure[3][4][k], hydrostatic(3, 4, k), 1e-9) << k;
    }
}

// F 151 modes 2 to 4: faces are corrected only where the column on their lower-index side is
// wet (its mean depth over the four corner lines exceeds the minimum depth); the velocities of
// a dry column stay as they were only when a bed-change method is chosen (F 37 > 0).
TEST(FluxCorrectionMovingBed, DryColumnKeepsItsFaces) {
    ProjectDir project;
    for (const int sedmethod : {0, 1}) {
        SCOPED_TRACE(sedmethod);
        build(straight_channel());
        movebedmode = 2;
        mindepth = 0.5; // m
        SedMethod = sedmethod;
        // The corner lines of column (4, 3) only 0.3 m deep: that column alone is dry; its
        // neighbours keep a mean depth of 0.65 m or more.
        for (int a = 3; a <= 4; a++) {
            for (int b = 2; b <= 3; b++) {
                zc[a][b][znumber] = zc[a][b][0] + 0.3;
            }
        }
        rhiechow();
        set_correction(varied_correction);
        const auto f1 = snapshot(flow1), f2 = snapshot(flow2), f3 = snapshot(flow3);
        const auto u0 = snapshot(xvel), w0 = snapshot(zvel), p0 = snapshot(pressure);
        fluxcorrect();
        const auto g1 = snapshot(flow1), g2 = snapshot(flow2), g3 = snapshot(flow3);
        const auto u1 = snapshot(xvel), w1 = snapshot(zvel), p1 = snapshot(pressure);
        const int strideI = (ynumber + 2) * (znumber + 2), strideJ = znumber + 2;
        for (int k = 2; k <= znumber; k++) {
            const int dry = 4 * strideI + 3 * strideJ + k;
            const int wet = 3 * strideI + 3 * strideJ + k;
            EXPECT_EQ(g1[dry], f1[dry]);
            EXPECT_EQ(g2[dry], f2[dry]);
            EXPECT_NE(g1[wet], f1[wet]);
            EXPECT_NE(g2[wet], f2[wet]);
            if (k < znumber) {
                EXPECT_EQ(g3[dry], f3[dry]);
                EXPECT_NE(g3[wet], f3[wet]);
            }
            EXPECT_EQ(u1[dry] == u0[dry], sedmethod > 0);
            EXPECT_EQ(w1[dry] == w0[dry], sedmethod > 0);
            EXPECT_NE(u1[wet], u0[wet]);
            // The pressure is corrected everywhere.
            EXPECT_NEAR(p1[dry], p0[dry] + prelax * f[4][3][k], 1e-9);
        }
    }
}

// F 7 E: a cell whose every face carries water out of it, its lower i-face included, has its
// upper i-flux reversed, with one warning line in the log; bed cells are not checked.
TEST(FluxCorrectionDirection, OutflowOnEveryFaceIsReversed) {
    ProjectDir project;
    build(straight_channel());
    optionE = 1;
    bedflag[3][3][2] = 1;
    set_correction([](int, int, int) { return 0.0; });
    auto spring = [](int i, int j, int k) {
        flow1[i][j][k] = 5.0;
        flow1[i - 1][j][k] = -2.0;
        flow2[i][j][k] = 1.0;
        flow2[i][j - 1][k] = -1.0;
        flow3[i][j][k] = 0.5;
        flow3[i][j][k - 1] = -0.5;
    };
    // Elsewhere water enters every cell through its lower i-face.
    for (int i = 0; i <= xnumber + 1; i++) {
        for (int j = 0; j <= ynumber + 1; j++) {
            for (int k = 0; k <= znumber + 1; k++) {
                flow1[i][j][k] = 10.0;
                flow2[i][j][k] = 0.0;
                flow3[i][j][k] = 0.0;
            }
        }
    }
    spring(4, 3, 3);
    spring(3, 3, 2);       // a bed cell
    flow2[5][3][3] = -1.0; // the next cell along i is fed from the side and stays as it is
    fluxcorrect();
    EXPECT_EQ(flow1[4][3][3], -5.0);
    EXPECT_EQ(flow1[3][3][2], 5.0);
    const std::string log = read_file("boogie");
    EXPECT_NE(log.find("Warning, corrected direction of flow1(4,3,3) = -5.000000, the largest of "
                       "1 cell\n"),
              std::string::npos)
        << log;
    EXPECT_EQ(log.find("Warning"), log.rfind("Warning")) << log; // one line only
}

// F 133: vegetated cells (value above the threshold) are not corrected but smoothed towards
// their neighbours; a cell exactly at the threshold is neither corrected nor smoothed; the
// other cells get the ordinary correction.
TEST(FluxCorrectionVegetation, VegetatedCellsAreSmoothedNotCorrected) {
    ProjectDir project;
    Channel channel = straight_channel();
    channel.parameters = [] {
        optionP = 1;
        F133value = 0.5;
        F133switch = 2;
    };
    build(channel);
    ASSERT_NE(vegvalue, nullptr);
    const double start = 1000.0; // N/m2
    for (int i = 0; i <= xnumber + 1; i++) {
        for (int j = 0; j <= ynumber + 1; j++) {
            for (int k = 0; k <= znumber + 1; k++) {
                vegvalue[i][j][k] = (i >= 3 && i <= 4) ? 1.0 : 0.0;
                pressure[i][j][k] = start;
            }
        }
    }
    vegvalue[5][3][3] = 0.5;
    set_correction([](int, int, int) { return 10.0; });
    fluxcorrect();
    const double corrected = start + prelax * 10.0;
    EXPECT_NEAR(pressure[2][3][3], corrected, 1e-12);
    EXPECT_NEAR(pressure[6][2][5], corrected, 1e-12);
    EXPECT_EQ(pressure[5][3][3], start);
    for (int i = 3; i <= 4; i++) {
        for (int j = 2; j <= ynumber; j++) {
            for (int k = 2; k <= znumber; k++) {
                // Pulled up by the corrected cells beside them, never beyond them.
                EXPECT_GT(pressure[i][j][k], start);
                EXPECT_LT(pressure[i][j][k], corrected);
            }
        }
    }
}

namespace {

// The chunk kernels followed by the whole-grid closure give the serial result exactly: each
// face, cell and pressure is corrected by the same expression in one chunk, and the steps that
// cross chunk borders (direction check, boxes, smoothing) run once after the region.
struct FluxChunkCase {
    int chunks;
    int pressuremode;
    int surface;
};

} // namespace

class FluxCorrectionChunks : public ::testing::TestWithParam<FluxChunkCase> {};

TEST_P(FluxCorrectionChunks, EqualSerial) {
    ProjectDir project;
    Channel channel = skewed_channel();
    channel.parameters = [] {
        optionP = 1;
        F133value = 0.5;
        F133switch = 1;
    };
    auto prepare = [&] {
        build(channel);
        set_channel_walls();
        pressuresourcemode = GetParam().pressuremode;
        surfacemode = GetParam().surface;
        optionE = 1;
        OutblockNo = 1;
        Outblock[1] = OutblockRecord{0, 4, 4, 3, 3, 3, 4};
        columnflag[5][4] = 0;
        celltype[3][3][2] = 0;
        for (int i = 0; i <= xnumber + 1; i++) {
            for (int j = 0; j <= ynumber + 1; j++) {
                for (int k = 0; k <= znumber + 1; k++) {
                    vegvalue[i][j][k] = (i == 3 && j >= 3) ? 1.0 : 0.0;
                }
            }
        }
        rhiechow();
        flow1[4][3][3] = 3.0; // a cell that loses water through every face
        flow1[3][3][3] = -1.0;
        flow2[4][3][3] = 0.0;
        flow2[4][2][3] = 0.0;
        flow3[4][3][3] = 0.0;
        flow3[4][3][2] = 0.0;
        set_correction(varied_correction);
    };
    prepare();
    fluxcorrect();
    double*** fields[] = {flow1, flow2, flow3, xvel, yvel, zvel, pressure};
    std::vector<std::vector<double>> serial;
    for (double*** a : fields) {
        serial.push_back(snapshot(a));
    }
    prepare();
    NumChunks = GetParam().chunks;
    run_chunks([](int istart, int iend) { fluxcorrectOpenMP(istart, iend); });
    fluxcorrect_closure();
    double*** chunkedfields[] = {flow1, flow2, flow3, xvel, yvel, zvel, pressure};
    for (std::size_t n = 0; n < serial.size(); n++) {
        EXPECT_EQ(snapshot(chunkedfields[n]), serial[n]) << "field " << n;
    }
}

INSTANTIATE_TEST_SUITE_P(Chunks, FluxCorrectionChunks,
                         ::testing::Values(FluxChunkCase{1, 1, 0}, FluxChunkCase{2, 1, 1},
                                           FluxChunkCase{3, 11, 1}, FluxChunkCase{7, 1, 2},
                                           FluxChunkCase{3, 1, 0}));
