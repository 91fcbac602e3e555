// Face fluxes by Rhie-Chow interpolation: exact for uniform flow, no damping for a smooth
// pressure, damping of the checkerboard with the right sign, walls, options and variants, the
// chunked form against the serial one, and the depth-averaged twin.
#include "common/arrays.h"
#include "common/chunks.h"
#include "common/constants.h"
#include "common/control.h"
#include "common/equation.h"
#include "common/grid.h"
#include "common/runstate.h"
#include "coupling_state.h"
#include "equations/equations.h"
#include "setup/setup.h"
#include "support/fixture.h"
#include "support/project.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

using namespace coupling;

namespace {

// Round-off of a flux of about 1000 kg/s summed from a few terms.
constexpr double FLUX_ROUNDOFF = 1e-9;

struct Velocity {
    double u;
    double v;
    double w;
};

void set_uniform_velocity(Velocity velocity) {
    for (int i = 0; i <= xnumber + 2; i++) {
        for (int j = 0; j <= ynumber + 2; j++) {
            for (int k = 0; k <= znumber + 2; k++) {
                xvel[i][j][k] = velocity.u;
                yvel[i][j][k] = velocity.v;
                zvel[i][j][k] = velocity.w;
            }
        }
    }
}

void set_pressure(const std::function<double(int, int, int)>& value) {
    for (int i = 0; i <= xnumber + 1; i++) {
        for (int j = 0; j <= ynumber + 1; j++) {
            for (int k = 0; k <= znumber + 1; k++) {
                pressure[i][j][k] = value(i, j, k);
            }
        }
    }
}

struct GridCase {
    const char* name;
    Channel (*make)();
};

Channel straight() {
    return straight_channel();
}
Channel skewed_even() {
    Channel channel = skewed_channel();
    channel.unevenlayers = false;
    return channel;
}
Channel skewed_uneven() {
    return skewed_channel();
}

void build(const Channel& channel) {
    ASSERT_TRUE(build_channel(channel));
    multiblock_setup();
    set_open_state();
    set_varied_dcoef(1e-3);
}

} // namespace

// A uniform velocity carries the mass flux 1000 (u . n) A through every face, whatever the
// grid, the velocity-correction coefficients or the (uniform) pressure.
class RhieChowUniformFlow : public ::testing::TestWithParam<GridCase> {};

TEST_P(RhieChowUniformFlow, GivesDensityTimesVelocityTimesArea) {
    ProjectDir project;
    build(GetParam().make());
    const Velocity velocity{1.3, -0.4, 0.05};
    set_uniform_velocity(velocity);
    set_pressure([](int, int, int) { return 7000.0; });
    rhiechow();
    const int X = xnumber, Y = ynumber, Z = znumber;
    for (int j = 2; j <= Y; j++) {
        for (int k = 2; k <= Z; k++) {
            for (int i = 1; i <= X; i++) {
                const double expected = WATER_DENSITY * areai[i][j][k] *
                                        (velocity.u * normi[i][j][0] + velocity.v * normi[i][j][1]);
                EXPECT_NEAR(flow1[i][j][k], expected, FLUX_ROUNDOFF) << i << " " << j << " " << k;
            }
        }
    }
    for (int i = 2; i <= X; i++) {
        for (int k = 2; k <= Z; k++) {
            for (int j = 1; j <= Y; j++) {
                const double expected = WATER_DENSITY * areaj[i][j][k] *
                                        (velocity.u * normj[i][j][0] + velocity.v * normj[i][j][1]);
                EXPECT_NEAR(flow2[i][j][k], expected, FLUX_ROUNDOFF) << i << " " << j << " " << k;
            }
        }
        for (int j = 2; j <= Y; j++) {
            for (int k = 1; k <= Z; k++) {
                const double* n = normk[i][j][k];
                const double expected = WATER_DENSITY * areak[i][j][k] *
                                        (velocity.u * n[0] + velocity.v * n[1] + velocity.w * n[2]);
                EXPECT_NEAR(flow3[i][j][k], expected, FLUX_ROUNDOFF) << i << " " << j << " " << k;
            }
        }
    }
    // On the straight box the i-faces carry 1000 u A exactly.
    if (std::string(GetParam().name) == "straight") {
        EXPECT_NEAR(flow1[3][3][3], WATER_DENSITY * velocity.u * areai[3][3][3], FLUX_ROUNDOFF);
    }
}

INSTANTIATE_TEST_SUITE_P(Grids, RhieChowUniformFlow,
                         ::testing::Values(GridCase{"straight", straight},
                                           GridCase{"skewed", skewed_even},
                                           GridCase{"stretched", skewed_uneven}),
                         [](const auto& info) { return std::string(info.param.name); });

// On a uniform grid the interpolated cell gradients of a linear pressure equal the jump across
// every face, one-sided differences at the ends included: the damping term vanishes, in the
// weighted and in the plain mean (F 113 = 6).
TEST(RhieChowDamping, LinearPressureOnUniformGridAddsNothing) {
    ProjectDir project;
    for (int variant : {0, 6}) {
        SCOPED_TRACE(variant);
        build(straight_channel());
        rhiechowvariant = variant;
        set_uniform_velocity({0.0, 0.0, 0.0});
        set_pressure([](int i, int j, int k) {
            const Point c = cell_centre(std::max(i, 1), std::max(j, 1), std::max(k, 1));
            return 2000.0 + 35.0 * c.x - 80.0 * c.y - 9810.0 * c.z;
        });
        rhiechow();
        // Each damping term is up to 1000 A^2 d |jump| = 40 kg/s here; the linear field must
        // leave round-off of those terms only.
        const double tolerance = 1e-10;
        for (int i = 1; i <= xnumber; i++) {
            for (int j = 1; j <= ynumber; j++) {
                for (int k = 1; k <= znumber; k++) {
                    EXPECT_NEAR(flow1[i][j][k], 0.0, tolerance);
                    EXPECT_NEAR(flow2[i][j][k], 0.0, tolerance);
                    EXPECT_NEAR(flow3[i][j][k], 0.0, tolerance);
                }
            }
        }
    }
}

namespace {

// A checkerboard pressure is invisible to the cell gradients (central differences skip the
// neighbour): the whole damping term acts and drives water from the high to the low pressure,
// 1000 r A^2 d_f |jump|, with r = |F 21| and d from dcoefr when F 21 is negative.
struct RhieChowDampingCase {
    double relaxation;
    double dscale; // dcoefr / dcoef for negative F 21
};

// Builds the channel with F 21 of the case and an under-relaxation of 0.5, and, for negative
// F 21, dcoefr = dscale dcoef at every level.
void build_damped(Channel channel, const RhieChowDampingCase& damping) {
    channel.parameters = [damping] {
        rhiechowrelax = damping.relaxation;
        relax[1] = 0.5;
    };
    build(channel);
    if (damping.relaxation < 0.0) {
        ASSERT_NE(dcoefr, nullptr);
        for (int i = 0; i <= xnumber + 1; i++) {
            for (int j = 0; j <= ynumber + 1; j++) {
                for (int k = 0; k <= znumber + 1; k++) {
                    dcoefr[i][j][k] = damping.dscale * dcoef[i][j][k];
                }
            }
        }
    }
}

// Flux through a face of a checkerboard at rest: the whole damping term, down the jump, kg/s.
double checkerboard_flux(const RhieChowDampingCase& damping, double area, double halfP,
                         double halfN, double dP, double dN, double jump) {
    const double wP = halfN / (halfP + halfN);
    const double dface = damping.dscale * (wP * dP + (1.0 - wP) * dN) / momrelax;
    return -WATER_DENSITY * std::fabs(damping.relaxation) * area * area * dface * jump;
}

// A straight channel with room for faces whose two cells both have central gradients.
Channel checkerboard_channel() {
    Channel channel = straight_channel();
    channel.xnumber = 8;
    channel.ynumber = 7;
    channel.znumber = 7;
    return channel;
}

// Water at rest under a checkerboard pressure of the given amplitude (N/m2).
void set_checkerboard_at_rest(double amplitude) {
    set_uniform_velocity({0.0, 0.0, 0.0});
    set_pressure([amplitude](int i, int j, int k) {
        return ((i + j + k) % 2 == 0 ? 1.0 : -1.0) * amplitude;
    });
}

} // namespace

class RhieChowCheckerboard : public ::testing::TestWithParam<RhieChowDampingCase> {};

TEST_P(RhieChowCheckerboard, IsDampedDownTheJump) {
    ProjectDir project;
    const RhieChowDampingCase damping = GetParam();
    build_damped(checkerboard_channel(), damping);
    set_checkerboard_at_rest(10.0);
    rhiechow();
    const double r = std::fabs(damping.relaxation);
    auto expected = [&](double area, double halfP, double halfN, double dP, double dN,
                        double jump) {
        return checkerboard_flux(damping, area, halfP, halfN, dP, dN, jump);
    };
    // Faces whose two cells both have central gradients.
    for (int i = 3; i <= xnumber - 2; i++) {
        for (int j = 3; j <= ynumber - 2; j++) {
            for (int k = 3; k <= znumber - 2; k++) {
                const double jumpi = pressure[i + 1][j][k] - pressure[i][j][k];
                EXPECT_NEAR(flow1[i][j][k],
                            expected(areai[i][j][k], halfdx[i][j][k], halfdx[i + 1][j][k],
                                     dcoef[i][j][k], dcoef[i + 1][j][k], jumpi),
                            FLUX_ROUNDOFF);
                if (r > 0.0) {
                    EXPECT_LT(flow1[i][j][k] * jumpi, 0.0);
                    EXPECT_LT(flow2[i][j][k] * (pressure[i][j + 1][k] - pressure[i][j][k]), 0.0);
                    EXPECT_LT(flow3[i][j][k] * (pressure[i][j][k + 1] - pressure[i][j][k]), 0.0);
                }
                EXPECT_NEAR(flow2[i][j][k],
                            expected(areaj[i][j][k], halfdy[i][j][k], halfdy[i][j + 1][k],
                                     dcoef[i][j][k], dcoef[i][j + 1][k],
                                     pressure[i][j + 1][k] - pressure[i][j][k]),
                            FLUX_ROUNDOFF);
                EXPECT_NEAR(flow3[i][j][k],
                            expected(areak[i][j][k], halfdz[i][j][k], halfdz[i][j][k + 1],
                                     dcoef[i][j][k], dcoef[i][j][k + 1],
                                     pressure[i][j][k + 1] - pressure[i][j][k]),
                            FLUX_ROUNDOFF);
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Relaxation, RhieChowCheckerboard,
                         ::testing::Values(RhieChowDampingCase{1.0, 1.0},
                                           RhieChowDampingCase{0.5, 1.0},
                                           RhieChowDampingCase{0.0, 1.0},
                                           RhieChowDampingCase{-1.0, 2.0}));

// A cell with a wall towards lower i takes the one-sided gradient at the face above it, so no
// pressure from behind the wall enters that face, and the wall face carries no flux.
TEST(RhieChowWalls, WallFaceIsClosedAndSeesNothingBehindIt) {
    ProjectDir project;
    build(straight_channel());
    set_varied_flow();
    const int wallcell = 4;
    for (int j = 2; j <= ynumber; j++) {
        for (int k = 2; k <= znumber; k++) {
            wallflagi[wallcell][j][k] = 1;
        }
    }
    rhiechow();
    const double above = flow1[wallcell][3][3];
    for (int k = 0; k <= znumber + 1; k++) {
        pressure[wallcell - 1][3][k] += 1e4;
    }
    rhiechow();
    EXPECT_DOUBLE_EQ(flow1[wallcell][3][3], above);
    for (int j = 2; j <= ynumber; j++) {
        for (int k = 2; k <= znumber; k++) {
            EXPECT_EQ(flow1[wallcell - 1][j][k], 0.0);
        }
    }
}

// Two cells closed on their far sides, each taking its pressure gradient from the other alone:
// a groyne two cells before the outflow end, two groynes two cells apart, a groyne on the
// second face of the reach. On an uneven grid (the upstream cell of the pair half as long
// again as the downstream one) the face between them must see only the pair's pressures, not
// the cell behind the wall or the ghost beyond the end.
struct PocketCase {
    const char* name;
    int low;       // the upstream cell of the pair
    bool lowwall;  // a wall on its upstream face (else the inflow end closes it)
    bool highwall; // a wall on the downstream face of the next cell (else the outflow end)
};

void PrintTo(const PocketCase& pocket, std::ostream* out) {
    *out << pocket.name;
}

class RhieChowPocket : public ::testing::TestWithParam<PocketCase> {};

TEST_P(RhieChowPocket, FaceBetweenTheCellsSeesNothingBeyondThem) {
    ProjectDir project;
    const PocketCase& pocket = GetParam();
    build(straight_channel());
    set_varied_flow();
    const int low = pocket.low;
    const int high = low + 1;
    for (int j = 1; j <= ynumber + 1; j++) {
        for (int k = 1; k <= znumber + 1; k++) {
            halfdx[low][j][k] *= 1.5;
            wallflagi[low][j][k] = pocket.lowwall ? 1 : 0;
            wallflagi[high][j][k] = pocket.highwall ? -1 : 0;
        }
    }
    rhiechow();
    std::vector<double> before;
    for (int j = 2; j <= ynumber; j++) {
        for (int k = 2; k <= znumber; k++) {
            before.push_back(flow1[low][j][k]);
        }
    }
    for (int j = 0; j <= ynumber + 1; j++) {
        for (int k = 0; k <= znumber + 1; k++) {
            pressure[low - 1][j][k] += 1e4;
            pressure[high + 1][j][k] -= 1e4;
        }
    }
    rhiechow();
    std::size_t n = 0;
    for (int j = 2; j <= ynumber; j++) {
        for (int k = 2; k <= znumber; k++) {
            EXPECT_DOUBLE_EQ(flow1[low][j][k], before[n++]) << "j " << j << " k " << k;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Pairs, RhieChowPocket,
                         ::testing::Values(PocketCase{"InTheReach", 3, true, true},
                                           PocketCase{"BeforeTheOutflowEnd", 5, true, false},
                                           PocketCase{"AfterTheInflowEnd", 2, false, true}),
                         [](const ::testing::TestParamInfo<PocketCase>& info) {
                             return std::string(info.param.name);
                         });

// Options of the whole-grid routine: the closed surface (F 36 = 1), the copy of the end faces
// (third value of F 174 = 2), and a blocked box (G 13) that reaches the inflow face.
TEST(RhieChowOptions, SurfaceEndFacesAndBlockedBox) {
    ProjectDir project;
    build(straight_channel());
    set_varied_flow();
    surfacemode = 1;
    F174c = 2;
    OutblockNo = 1;
    Outblock[1] = OutblockRecord{0, 2, 3, 3, 4, 2, 3};
    rhiechow();
    for (int i = 2; i <= xnumber; i++) {
        for (int j = 2; j <= ynumber; j++) {
            EXPECT_EQ(flow3[i][j][znumber], 0.0);
        }
    }
    for (int j = 2; j <= ynumber; j++) {
        for (int k = 2; k <= znumber; k++) {
            const bool inbox = j >= 3 && j <= 4 && k <= 3;
            if (inbox) {
                EXPECT_EQ(flow1[1][j][k], 0.0);
                EXPECT_EQ(flow1[2][j][k], 0.0);
                EXPECT_EQ(flow1[3][j][k], 0.0);
            } else {
                EXPECT_NE(flow1[1][j][k], 0.0);
                EXPECT_EQ(flow1[2][j][k], flow1[3][j][k]);
            }
            EXPECT_EQ(flow1[xnumber - 1][j][k], flow1[xnumber - 2][j][k]);
        }
    }
    EXPECT_EQ(flow2[2][2][2], 0.0);
    EXPECT_EQ(flow3[3][4][1], 0.0);
}

// Under the water-level update (F 36 = 1) the w equation carries the weight of the water and
// the pressure holds the hydrostatic part, which the weight balances cell by cell: water at
// rest under a hydrostatic pressure crosses no level face, also between layers of different
// heights, and a checkerboard on top of it is damped as it would be alone.
TEST(RhieChowWeight, HydrostaticPressureDrivesNoVerticalFlux) {
    ProjectDir project;
    build(skewed_uneven());
    set_uniform_velocity({0.0, 0.0, 0.0});
    // Hydrostatic by the centre distances of the weight term, from zero at the surface.
    auto hydrostatic = [] {
        for (int i = 2; i <= xnumber; i++) {
            for (int j = 2; j <= ynumber; j++) {
                const double* h = halfdz[i][j];
                double* p = pressure[i][j];
                p[znumber] = WATER_DENSITY * GRAVITY * h[znumber];
                for (int k = znumber - 1; k >= 2; k--) {
                    p[k] = p[k + 1] + WATER_DENSITY * GRAVITY * (h[k] + h[k + 1]);
                }
            }
        }
    };
    auto checkerboard = [](int, int, int k) { return (k % 2) * 300.0; };
    set_pressure(checkerboard);
    rhiechow();
    const auto alone = snapshot(flow3);
    double largest = 0.0;
    surfacemode = 1;
    {
        set_pressure([](int, int, int) { return 0.0; });
        hydrostatic();
        rhiechow();
        for (int i = 2; i <= xnumber; i++) {
            for (int j = 2; j <= ynumber; j++) {
                for (int k = 2; k <= znumber - 1; k++) {
                    EXPECT_NEAR(flow3[i][j][k], 0.0, FLUX_ROUNDOFF);
                }
            }
        }
        set_pressure(checkerboard);
        hydrostatic();
        for (int i = 2; i <= xnumber; i++) {
            for (int j = 2; j <= ynumber; j++) {
                for (int k = 2; k <= znumber; k++) {
                    pressure[i][j][k] += checkerboard(i, j, k);
                }
            }
        }
        rhiechow();
        std::size_t n = 0;
        for (int i = 0; i <= xnumber + 1; i++) {
            for (int j = 0; j <= ynumber + 1; j++) {
                for (int k = 0; k <= znumber + 1; k++, n++) {
                    if (i >= 2 && i <= xnumber && j >= 2 && j <= ynumber && k >= 2 &&
                        k <= znumber - 1) {
                        EXPECT_NEAR(flow3[i][j][k], alone[n], FLUX_ROUNDOFF);
                        largest = std::max(largest, std::fabs(alone[n]));
                    }
                }
            }
        }
    }
    EXPECT_GT(largest, 1.0);
}

// F 113 = 1: harmonic face velocities without damping; two velocities of one sign give their
// harmonic mean, two of opposite sign no flow.
TEST(RhieChowVariants, HarmonicFaceVelocities) {
    ProjectDir project;
    build(straight_channel());
    rhiechowvariant = 1;
    set_uniform_velocity({0.0, 0.0, 0.0});
    set_pressure([](int i, int, int) { return (i % 2) * 500.0; });
    for (int j = 0; j <= ynumber + 1; j++) {
        for (int k = 0; k <= znumber + 1; k++) {
            xvel[3][j][k] = 1.0;
            xvel[4][j][k] = 3.0;
            xvel[5][j][k] = -1.0;
        }
    }
    rhiechow();
    EXPECT_NEAR(flow1[3][3][3], WATER_DENSITY * areai[3][3][3] * 1.5, FLUX_ROUNDOFF);
    EXPECT_EQ(flow1[4][3][3], 0.0);
    EXPECT_EQ(flow1[2][3][3], 0.0); // 0 and 1: no flow either
}

// F 113 = 3: a face column whose bed (level 0) lies above the lowest grid level is scaled by
// ((bed - level 1) / depth)^5.
TEST(RhieChowVariants, BedAboveLowestLevelDampsTheColumn) {
    ProjectDir project;
    build(straight_channel());
    set_uniform_velocity({1.0, 0.0, 0.0});
    set_pressure([](int, int, int) { return 0.0; });
    rhiechow();
    const double undamped = flow1[3][3][3];
    rhiechowvariant = 3;
    zc[3][2][0] += 0.2;
    zc[3][3][0] += 0.4;
    rhiechow();
    const double ratio = 0.3 / (2.0 * halfdz[3][3][0]);
    EXPECT_NEAR(flow1[3][3][3], undamped * std::pow(ratio, 5), FLUX_ROUNDOFF);
    EXPECT_NEAR(flow1[3][5][3], undamped, FLUX_ROUNDOFF); // column of undisturbed bed
}

// F 113 = 2 and 10 (the same): the harmonic face velocity without damping replaces the flux
// only on shallow faces, whose mean water depth is below 2 % of the distance between the two
// cell centres across them; every other face keeps its Rhie-Chow flux.
TEST(RhieChowVariants, HarmonicVelocitiesOnShallowFacesOnly) {
    ProjectDir project;
    build(straight_channel());
    for (int i = 0; i <= xnumber + 2; i++) {
        for (int j = 0; j <= ynumber + 2; j++) {
            for (int k = 0; k <= znumber + 2; k++) {
                xvel[i][j][k] = 1.0 + 0.5 * ((i + j + k) % 2);
                yvel[i][j][k] = 0.2 + 0.1 * ((i + k) % 2);
            }
        }
    }
    set_pressure([](int i, int j, int k) { return ((i + j + k) % 2 == 0 ? 1.0 : -1.0) * 10.0; });
    rhiechow();
    const auto deep1 = snapshot(flow1);
    const auto deep2 = snapshot(flow2);
    // Grid lines j = 3 and 4 only 1 mm deep: the i-faces between them (j = 4) and the j-faces on
    // them (j = 3, 4) are shallow against half lengths of 1 m along i and 0.25 m across.
    for (int i = 1; i <= xnumber; i++) {
        for (int j = 3; j <= 4; j++) {
            zc[i][j][znumber] = zc[i][j][1] + 0.001;
        }
    }
    auto harmonic = [](double a, double b) { return 2.0 * a * b / (a + b); };
    const int strideI = (ynumber + 2) * (znumber + 2), strideJ = znumber + 2;
    for (int variant : {2, 10}) {
        SCOPED_TRACE(variant);
        rhiechowvariant = variant;
        rhiechow();
        for (int i = 2; i <= xnumber; i++) {
            for (int j = 2; j <= ynumber; j++) {
                for (int k = 2; k <= znumber; k++) {
                    const int n = i * strideI + j * strideJ + k;
                    if (i <= xnumber - 1) {
                        const double shallowflux = WATER_DENSITY * areai[i][j][k] *
                                                   harmonic(xvel[i][j][k], xvel[i + 1][j][k]);
                        EXPECT_NEAR(flow1[i][j][k], j == 4 ? shallowflux : deep1[n], FLUX_ROUNDOFF)
                            << i << " " << j << " " << k;
                    }
                    if (j <= ynumber - 1) {
                        const double shallowflux = WATER_DENSITY * areaj[i][j][k] *
                                                   harmonic(yvel[i][j][k], yvel[i][j + 1][k]);
                        EXPECT_NEAR(flow2[i][j][k], (j == 3 || j == 4) ? shallowflux : deep2[n],
                                    FLUX_ROUNDOFF)
                            << i << " " << j << " " << k;
                    }
                }
            }
        }
    }
}

namespace {

// The chunk kernels with the closures after the region give the serial fluxes exactly: every
// face is computed by the same expression in one chunk, the faces next to the ends copied from
// their inner neighbours (third value of F 174 = 2) included. NumChunks 7 exceeds the five
// interior cross-sections, so the leading chunks are empty.
struct RhieChowChunkCase {
    int chunks;
    int variant;
    int endcopy; // third value of F 174
};

} // namespace

class RhieChowChunks : public ::testing::TestWithParam<RhieChowChunkCase> {};

TEST_P(RhieChowChunks, EqualSerial) {
    ProjectDir project;
    build(skewed_channel());
    set_varied_flow();
    set_channel_walls();
    rhiechowvariant = GetParam().variant;
    F174c = GetParam().endcopy;
    OutblockNo = 1;
    Outblock[1] = OutblockRecord{0, 4, 4, 3, 3, 3, 4};
    zc[3][3][0] += 0.1; // a raised bed for the damping variant
    rhiechow();
    const auto serial1 = snapshot(flow1);
    const auto serial2 = snapshot(flow2);
    const auto serial3 = snapshot(flow3);
    for (double*** flow : {flow1, flow2, flow3}) {
        for (int i = 0; i <= xnumber + 1; i++) {
            for (int j = 0; j <= ynumber + 1; j++) {
                for (int k = 0; k <= znumber + 1; k++) {
                    flow[i][j][k] = -123.0;
                }
            }
        }
    }
    NumChunks = GetParam().chunks;
    run_chunks([](int istart, int iend) { rhiechowOpenMP(istart, iend); });
    rhiechow_closure();
    const auto chunked1 = snapshot(flow1);
    const auto chunked2 = snapshot(flow2);
    const auto chunked3 = snapshot(flow3);
    // Compare the faces that the routines write (the unwritten ghost entries keep -123).
    int compared = 0;
    for (std::size_t n = 0; n < serial1.size(); n++) {
        if (chunked1[n] != -123.0) {
            EXPECT_EQ(chunked1[n], serial1[n]) << n;
            compared++;
        }
        if (chunked2[n] != -123.0) {
            EXPECT_EQ(chunked2[n], serial2[n]) << n;
        }
        if (chunked3[n] != -123.0) {
            EXPECT_EQ(chunked3[n], serial3[n]) << n;
        }
    }
    EXPECT_EQ(compared, xnumber * (ynumber - 1) * (znumber - 1));
}

INSTANTIATE_TEST_SUITE_P(Chunks, RhieChowChunks,
                         ::testing::Values(RhieChowChunkCase{1, 0, 0}, RhieChowChunkCase{2, 0, 0},
                                           RhieChowChunkCase{3, 6, 0}, RhieChowChunkCase{7, 0, 0},
                                           RhieChowChunkCase{2, 1, 0}, RhieChowChunkCase{3, 2, 0},
                                           RhieChowChunkCase{3, 3, 0}, RhieChowChunkCase{1, 0, 2},
                                           RhieChowChunkCase{2, 0, 2}, RhieChowChunkCase{3, 0, 2},
                                           RhieChowChunkCase{7, 0, 2}, RhieChowChunkCase{3, 3, 2},
                                           RhieChowChunkCase{3, 6, 2}));

// On a grid of three cross-sections of cells the two end faces are faces 2 and 3, each the
// other's inner neighbour: face 3 takes the flux of face 2, and face 2 then takes that copy,
// so both carry the interpolated flux of face 2, chunked or not; every other face keeps its own.
TEST(RhieChowOptions, EndFacesOfThreeCrossSections) {
    ProjectDir project;
    Channel channel = straight_channel();
    channel.xnumber = 4;
    build(channel);
    set_varied_flow();
    rhiechow();
    const std::vector<double> interpolated = snapshot(flow1);
    auto face = [&interpolated](int i, int j, int k) {
        return interpolated[(static_cast<std::size_t>(i) * (ynumber + 2) + j) * (znumber + 2) + k];
    };
    ASSERT_NE(face(2, 3, 3), face(3, 3, 3));
    F174c = 2;
    for (const int chunks : {0, 1, 2, 3, 5}) {
        NumChunks = chunks;
        run_chunks([](int istart, int iend) { rhiechowOpenMP(istart, iend); });
        rhiechow_closure();
        int differing = 0;
        for (int i = 1; i <= xnumber; i++) {
            for (int j = 2; j <= ynumber; j++) {
                for (int k = 2; k <= znumber; k++) {
                    const int source = (i == 2 || i == 3) ? 2 : i;
                    differing += flow1[i][j][k] != face(source, j, k);
                }
            }
        }
        EXPECT_EQ(differing, 0) << chunks << " chunks";
    }
}

// Depth-averaged twin: level 0 of the arrays, wall flags of the bed cell, closed inactive
// columns when F 36 is set, and blocked boxes that close whole columns.
TEST(RhieChow2d, UniformFlowAndClosedColumns) {
    ProjectDir project;
    build(skewed_even());
    const Velocity velocity{0.8, 0.3, 0.0};
    set_uniform_velocity(velocity);
    set_pressure([](int i, int j, int) { return 50.0 * i - 20.0 * j; });
    // The linear level-0 pressure on a grid of equal columns adds no damping.
    rhiechow2d();
    for (int i = 1; i <= xnumber; i++) {
        for (int j = 2; j <= ynumber; j++) {
            EXPECT_NEAR(flow1[i][j][0],
                        WATER_DENSITY * areai[i][j][0] *
                            (velocity.u * normi[i][j][0] + velocity.v * normi[i][j][1]),
                        1e-8);
        }
    }
    for (int i = 2; i <= xnumber; i++) {
        for (int j = 1; j <= ynumber; j++) {
            EXPECT_NEAR(flow2[i][j][0],
                        WATER_DENSITY * areaj[i][j][0] *
                            (velocity.u * normj[i][j][0] + velocity.v * normj[i][j][1]),
                        1e-8);
        }
    }
    surfacemode = 2;
    columnflag[3][3] = 0;
    OutblockNo = 1;
    Outblock[1] = OutblockRecord{0, 5, 5, 4, 4, 5, 5}; // k-range above the bed cell
    wallflagj[2][ynumber][2] = -1;
    rhiechow2d();
    EXPECT_EQ(flow1[2][3][0], 0.0);
    EXPECT_EQ(flow1[3][3][0], 0.0);
    EXPECT_EQ(flow2[3][2][0], 0.0);
    EXPECT_EQ(flow2[3][3][0], 0.0);
    EXPECT_EQ(flow1[4][4][0], 0.0);
    EXPECT_EQ(flow1[5][4][0], 0.0);
    EXPECT_EQ(flow2[5][3][0], 0.0);
    EXPECT_EQ(flow2[5][4][0], 0.0);
    EXPECT_EQ(flow2[2][ynumber][0], 0.0);
    EXPECT_NE(flow1[3][4][0], 0.0);
    // Without F 36 an inactive column takes part in the flow.
    surfacemode = 0;
    rhiechow2d();
    EXPECT_NE(flow1[2][3][0], 0.0);
    EXPECT_NE(flow2[3][3][0], 0.0);
}

// A checkerboard of the water-level pressure is invisible to the column gradients and is
// damped down every jump, 1000 r A^2 d_f |jump| with the whole-column face areas and half
// lengths of level 0; with F 21 < 0, d comes from dcoefr. The wall flags of the bed cell close
// their faces whatever the other levels say.
class RhieChow2dCheckerboard : public ::testing::TestWithParam<RhieChowDampingCase> {};

TEST_P(RhieChow2dCheckerboard, IsDampedDownTheJump) {
    ProjectDir project;
    const RhieChowDampingCase damping = GetParam();
    Channel channel = skewed_uneven();
    channel.xnumber = 8;
    channel.ynumber = 7;
    build_damped(channel, damping);
    set_uniform_velocity({0.0, 0.0, 0.0});
    set_pressure([](int i, int j, int) { return ((i + j) % 2 == 0 ? 1.0 : -1.0) * 10.0; });
    wallflagi[5][4][2] = 1;  // closes flow1[4][4]; flow1[5][4] takes a one-sided gradient
    wallflagj[3][5][2] = -1; // closes flow2[3][5]; flow2[3][4] takes a one-sided gradient
    wallflagi[4][3][3] = 1;  // another level: no effect on the columns
    rhiechow2d();
    const double r = std::fabs(damping.relaxation);
    auto expected = [&](double area, double halfP, double halfN, double dP, double dN,
                        double jump) {
        return checkerboard_flux(damping, area, halfP, halfN, dP, dN, jump);
    };
    for (int i = 3; i <= xnumber - 2; i++) {
        for (int j = 3; j <= ynumber - 2; j++) {
            const double jumpi = pressure[i + 1][j][0] - pressure[i][j][0];
            const double jumpj = pressure[i][j + 1][0] - pressure[i][j][0];
            const bool closedi = i == 4 && j == 4;
            const bool closedj = i == 3 && j == 5;
            if ((i == 5 && j == 4) || (i == 3 && j == 4)) {
                continue; // beside a wall: not a pure checkerboard face
            }
            EXPECT_NEAR(flow1[i][j][0],
                        closedi ? 0.0
                                : expected(areai[i][j][0], halfdx[i][j][0], halfdx[i + 1][j][0],
                                           dcoef[i][j][0], dcoef[i + 1][j][0], jumpi),
                        FLUX_ROUNDOFF)
                << i << " " << j;
            EXPECT_NEAR(flow2[i][j][0],
                        closedj ? 0.0
                                : expected(areaj[i][j][0], halfdy[i][j][0], halfdy[i][j + 1][0],
                                           dcoef[i][j][0], dcoef[i][j + 1][0], jumpj),
                        FLUX_ROUNDOFF)
                << i << " " << j;
            if (r > 0.0 && !closedi && !closedj) {
                EXPECT_LT(flow1[i][j][0] * jumpi, 0.0);
                EXPECT_LT(flow2[i][j][0] * jumpj, 0.0);
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Relaxation, RhieChow2dCheckerboard,
                         ::testing::Values(RhieChowDampingCase{1.0, 1.0},
                                           RhieChowDampingCase{-1.0, 2.0}));

// ---- Earlier time levels of the face fluxes (transient runs) ----

namespace {

// A transient run with the time scheme of F 208 and both earlier levels stored.
struct TimeLevelCase {
    const char* name;
    int scheme;    // F 208
    double newest; // weight of the new level in the backward difference
};

// Steady centre coefficient a_P of the u equation (kg/s), the same in every cell so that the
// distance weights of a face cannot mix two different cells.
constexpr double STEADY_CENTRE = 400.0;
constexpr double STEP = 0.05; // s, a step whose storage dominates the centre coefficient

} // namespace

class RhieChowTimeLevels : public ::testing::TestWithParam<TimeLevelCase> {};

// A flow that does not change keeps the damping of the steady fluxes whatever the time step:
// with the earlier face levels holding the steady damping velocities, the transient centre
// coefficient a_P + b0 rho V / dt gives back the steady fluxes of a checkerboard pressure
// exactly (on a grid of equal cells). Without the earlier levels the damping falls with the
// step, by the factor a_P / (a_P + b0 rho V / dt).
TEST_P(RhieChowTimeLevels, UnchangingFlowKeepsTheSteadyDamping) {
    ProjectDir project;
    const TimeLevelCase c = GetParam();
    Channel channel = checkerboard_channel();
    channel.parameters = [c] {
        timestep = STEP;
        timescheme = c.scheme;
        relax[1] = 0.5;
    };
    ASSERT_TRUE(build_channel(channel));
    multiblock_setup();
    set_open_state();
    storedsteps = 2;
    ASSERT_NE(facedamp1old, nullptr);
    set_checkerboard_at_rest(10.0);

    // Steady fluxes: d = alpha / a_P.
    const double saved = timestep;
    timestep = 1e-20;
    for (int i = 0; i <= xnumber + 1; i++) {
        for (int j = 0; j <= ynumber + 1; j++) {
            for (int k = 0; k <= znumber + 1; k++) {
                dcoef[i][j][k] = momrelax / STEADY_CENTRE;
            }
        }
    }
    rhiechow();
    const int X = xnumber, Y = ynumber, Z = znumber;
    std::vector<double> steady;
    for (double*** flow : {flow1, flow2, flow3}) {
        for (int i = 2; i <= X; i++) {
            for (int j = 2; j <= Y; j++) {
                for (int k = 2; k <= Z; k++) {
                    steady.push_back(flow[i][j][k]);
                }
            }
        }
    }

    // The same pressure in a transient step: the earlier levels hold the steady damping.
    timestep = saved;
    face_damping_level(2, X, facedamp1old, facedamp2old, facedamp3old);
    if (facedamp1old2 != nullptr) {
        face_damping_level(2, X, facedamp1old2, facedamp2old2, facedamp3old2);
    }
    for (int i = 2; i <= X; i++) {
        for (int j = 2; j <= Y; j++) {
            for (int k = 2; k <= Z; k++) {
                dcoef[i][j][k] = momrelax / (STEADY_CENTRE + c.newest * storage_rate(i, j, k));
            }
        }
    }
    rhiechow();
    std::size_t n = 0;
    double largest = 0.0;
    for (double*** flow : {flow1, flow2, flow3}) {
        for (int i = 2; i <= X; i++) {
            for (int j = 2; j <= Y; j++) {
                for (int k = 2; k <= Z; k++) {
                    // Relative round-off of a few products of order one.
                    EXPECT_NEAR(flow[i][j][k], steady[n], 1e-12 * (1.0 + std::fabs(steady[n])))
                        << i << " " << j << " " << k;
                    largest = std::max(largest, std::fabs(steady[n]));
                    n++;
                }
            }
        }
    }
    ASSERT_GT(largest, 1.0) << "the checkerboard drives no flux to compare";
}

INSTANTIATE_TEST_SUITE_P(Schemes, RhieChowTimeLevels,
                         ::testing::Values(TimeLevelCase{"FirstOrder", 0, 1.0},
                                           TimeLevelCase{"SecondOrder", 2, 1.5}),
                         [](const auto& info) { return std::string(info.param.name); });
