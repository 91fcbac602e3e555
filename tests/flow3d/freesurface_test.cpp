// Free-surface update from the pressure field: still water stays level, the surface rises by
// p / (rho g), fast shallow water keeps its depth, the column moves keep their relative level
// distribution, the reference point, the surface pressure row, the time-series end levels, the
// end and side discharges kept over the move, the report and the log failure; and, on a
// converged channel flow, a surface slope equal to the friction slope.
#include "common/arrays.h"
#include "common/constants.h"
#include "common/control.h"
#include "common/exitstatus.h"
#include "common/grid.h"
#include "common/log.h"
#include "common/runstate.h"
#include "flow3d/flow3d.h"
#include "flow3d/surfacegrid.h"
#include "support/channelflow.h"
#include "support/fixture.h"
#include "support/project.h"

#include "surface_state.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <limits>
#include <string>
#include <vector>

using namespace surfacetest;

namespace {

constexpr double ROUNDOFF = 1e-12;
constexpr double RHOG = WATER_DENSITY * GRAVITY;

// Top-cell pressure given by a function of the cell, used as the surface pressure (F 233 = 8).
template <class Field> void top_pressure(Field field) {
    F233switch = 8;
    for (int i = 2; i <= xnumber; i++) {
        for (int j = 2; j <= ynumber; j++) {
            pressure[i][j][znumber] = field(i, j);
        }
    }
}

// Plan x of the centre of cell (i, j), m.
double cell_x(int i, int j) {
    return 0.25 * (xc[i][j] + xc[i - 1][j] + xc[i][j - 1] + xc[i - 1][j - 1]);
}

} // namespace

// The periodic update moves the surface before the flow has settled only when the look knows
// the levels: a gap above F 142, a drift that shrinks from one look to the next, and the drift
// still to come (the geometric series of that shrinking) below a fifth of the gap.
TEST(FreeSurface, LevelsKnownFromTwoShrinkingDrifts) {
    constexpr double inf = std::numeric_limits<double>::infinity();
    struct Case {
        const char* what;
        double gap, drift, lastdrift;
        bool known;
    };
    const Case cases[] = {
        {"no earlier look", 0.3, 0.01, inf, false},
        {"first look after a move", 0.3, inf, inf, false},
        {"drift shrinks fast, little to come", 0.3, 0.002, 0.006, true},
        // shrink 0.9: 0.009 still to come against a gap of 0.03
        {"drift shrinks slowly, much to come", 0.03, 0.001, 0.001 / 0.9, false},
        {"drift grows", 0.3, 0.002, 0.001, false},
        {"drift stays", 0.3, 0.002, 0.002, false},
        {"surface within F 142", 0.0009, 1e-8, 1e-6, false},
        // shrink 0.5: the drift to come equals the last drift, 0.05 against 0.2 * 0.3
        {"just below the share", 0.3, 0.05, 0.1, true},
        {"just above the share", 0.24, 0.05, 0.1, false},
    };
    for (const Case& c : cases) {
        LevelLook look;
        look.gap = c.gap;
        look.drift = c.drift;
        look.lastdrift = c.lastdrift;
        EXPECT_EQ(levels_known(look, 0.001), c.known) << c.what;
    }
}

// A look reads the levels the pressure gives without moving any: the gap is the measure the
// update reports, the first look and the first after forget_levels have no drift, a second look
// at the same pressure none, and a pressure raised by rho g dh over the whole surface a drift
// of dh per depth and top-cell half height.
TEST(FreeSurface, LookAtLevelsMovesNothing) {
    ProjectDir project;
    const Channel channel = straight_channel();
    ASSERT_TRUE(still_channel(channel));
    constexpr double slope = 0.001;
    top_pressure([](int i, int j) { return -RHOG * slope * cell_x(i, j); });
    forget_levels();
    const double before = zc[3][2][znumber];
    const LevelLook first = look_at_levels();
    EXPECT_TRUE(std::isinf(first.drift));
    EXPECT_GT(first.gap, 0.0);
    const LevelLook again = look_at_levels();
    EXPECT_EQ(again.drift, 0.0);
    EXPECT_EQ(again.gap, first.gap);
    EXPECT_TRUE(std::isinf(again.lastdrift));
    EXPECT_EQ(zc[3][2][znumber], before);

    constexpr double rise = 0.01; // m
    for (int i = 2; i <= xnumber; i++) {
        for (int j = 2; j <= ynumber; j++) {
            pressure[i][j][znumber] += RHOG * rise;
        }
    }
    const LevelLook raised = look_at_levels();
    // Every point's level rises with the reference point's pressure alike: no drift.
    EXPECT_NEAR(raised.drift, 0.0, 1e-9);
    EXPECT_EQ(raised.lastdrift, 0.0);
    forget_levels();
    EXPECT_TRUE(std::isinf(look_at_levels().drift));
}

// Water at rest under a level surface with hydrostatic pressure on uneven layers: the surface
// pressure extrapolated from the two top cells is the excess everywhere, so the surface stays
// level; measured against the reference point it does not move at all, measured against zero
// (F 36 = 3) it rises by excess / (rho g). Every column keeps the fractions of its levels.
TEST(FreeSurface, StillWaterStaysLevel) {
    struct Case {
        int mode;
        double excess; // N/m2
        bool moved;
    };
    for (const Case c : {Case{2, 0.0, false}, Case{2, 0.1 * RHOG, false}, Case{3, 0.0, false},
                         Case{3, 0.1 * RHOG, true}}) {
        ProjectDir project;
        Channel channel = straight_channel();
        channel.unevenlayers = true;
        ASSERT_TRUE(still_channel(channel));
        surfacemode = c.mode;
        hydrostatic_pressure(channel.depth, c.excess);
        const std::vector<double> fractions = level_fractions();
        freesurface();

        const double level = channel.depth + (c.moved ? c.excess / RHOG : 0.0);
        for (int i = 1; i <= xnumber; i++) {
            for (int j = 1; j <= ynumber; j++) {
                EXPECT_NEAR(zc[i][j][znumber], level, 1e-9) << i << " " << j;
                EXPECT_EQ(zc[i][j][1], 0.0);
            }
        }
        const std::vector<double> after = level_fractions();
        for (std::size_t n = 0; n < after.size(); n++) {
            EXPECT_NEAR(after[n], fractions[n], 1e-9);
        }
        EXPECT_EQ(log_holds("Surface not updated, Convergence = 0.000000\n"), !c.moved);
        // No water moves through the ends: their ghosts stay at rest.
        EXPECT_TRUE(log_holds("Inflow ratio change for outflow = 1.000000\n"));
        for (int j = 2; j <= ynumber; j++) {
            for (int k = 2; k <= znumber; k++) {
                EXPECT_EQ(xvel[1][j][k], 0.0);
                EXPECT_EQ(xvel[xnumber + 1][j][k], 0.0);
            }
        }
        EXPECT_EQ(GridChanged, 1);
    }
}

// A surface pressure falling along the channel by rho g s per metre gives a surface slope s
// (times the relaxation factor of G 6); the reference point keeps its level.
TEST(FreeSurface, SurfaceSlopeFollowsThePressureGradient) {
    constexpr double slope = 0.01;
    for (const double relaxation : {1.0, 0.5}) {
        ProjectDir project;
        const Channel channel = straight_channel();
        ASSERT_TRUE(still_channel(channel));
        surfacemode = 2;
        surfacerelax = relaxation;
        top_pressure([](int i, int j) { return -RHOG * slope * cell_x(i, j); });
        freesurface();

        const double spacing = channel.length / (xnumber - 1);
        for (int i = 2; i <= xnumber - 2; i++) {
            for (int j = 1; j <= ynumber; j++) {
                EXPECT_NEAR(zc[i + 1][j][znumber] - zc[i][j][znumber],
                            -relaxation * slope * spacing, 1e-9)
                    << i << " " << j;
            }
        }
        EXPECT_NEAR(zc[xnumber][ynumber / 2 + 1][znumber], channel.depth, ROUNDOFF);
    }
}

namespace {

// Plan y of the centre of cell (i, j), m.
double cell_y(int i, int j) {
    return 0.25 * (yc[i][j] + yc[i - 1][j] + yc[i][j - 1] + yc[i - 1][j - 1]);
}

struct PlaneCase {
    const char* name;
    Channel (*channel)();
    double along;  // surface slope along x, m/m
    double across; // surface slope along y, m/m
};

} // namespace

// The water of a column stands at the mean of its four corner levels, and a steady flow is
// balanced on the level its pressure gives the column's centre: after a periodic update (F 36 0,
// the surface of the steady answer a run continues in time) every column stands at that level,
// up to the one datum of the reference point, on the banks and at the ends as inside. On a
// surface pressure that is a plane (a water surface sloping along and across the channel) this
// holds exactly, on even and oblique grids. Grid points that took the mean of the columns
// around them put every column along an edge a quarter of its width times the slope off (1.25 mm
// across the 0.5 m columns of the box at a cross slope of 0.01).
TEST(FreeSurface, EveryColumnStandsAtTheLevelOfItsPressure) {
    const PlaneCase cases[] = {
        {"falling along the channel", straight_channel, -0.01, 0.0},
        {"rising across the channel", straight_channel, 0.0, 0.01},
        {"along and across", straight_channel, -0.005, 0.02},
        {"along and across, oblique cross-sections", skewed_channel, -0.005, 0.02},
    };
    for (const PlaneCase& c : cases) {
        SCOPED_TRACE(c.name);
        ProjectDir project;
        ASSERT_TRUE(still_channel(c.channel()));
        surfacemode = 0;
        top_pressure([&c](int i, int j) {
            return RHOG * (c.along * cell_x(i, j) + c.across * cell_y(i, j));
        });
        const double reference = zc[xnumber][ynumber / 2 + 1][znumber];
        freesurface();
        EXPECT_NEAR(zc[xnumber][ynumber / 2 + 1][znumber], reference, ROUNDOFF);
        // The level of every column less that of its pressure: one datum for all.
        auto offset = [](int i, int j) {
            const double corners = 0.25 * (zc[i][j][znumber] + zc[i - 1][j][znumber] +
                                           zc[i][j - 1][znumber] + zc[i - 1][j - 1][znumber]);
            return corners - pressure[i][j][znumber] / RHOG;
        };
        const double datum = offset(3, 3);
        for (int i = 2; i <= xnumber; i++) {
            for (int j = 2; j <= ynumber; j++) {
                EXPECT_NEAR(offset(i, j), datum, 1e-9) << "column " << i << " " << j;
            }
        }
    }
}

// A level surface (equal surface pressures) takes the level of the reference point: without
// G 6 the grid point (xnumber, ynumber / 2 + 1), else the point G 6 names.
TEST(FreeSurface, ReferencePoint) {
    struct Case {
        int gi, gj; // G 6 point, 0: not given
        int ri, rj; // the reference point
    };
    for (const Case c : {Case{0, 0, 6, 4}, Case{3, 2, 3, 2}}) {
        ProjectDir project;
        Channel channel = straight_channel();
        channel.ynumber = 7;
        ASSERT_TRUE(still_channel(channel));
        surfacemode = 2;
        surfaceint1 = c.gi;
        surfaceint2 = c.gj;
        top_pressure([](int, int) { return 500.0; });
        set_column_top(c.ri, c.rj, 1.2);
        metric();
        freesurface();
        for (int i = 1; i <= xnumber; i++) {
            for (int j = 1; j <= ynumber; j++) {
                EXPECT_NEAR(zc[i][j][znumber], 1.2, ROUNDOFF) << i << " " << j;
            }
        }
    }
}

// Fast water keeps at least the depth 0.02 U^2 (a fifth of its velocity head); at U^2 = 0.1
// exactly that rule does not apply, and the column keeps exactly the minimum depth of F 23,
// its lowest level sinking below the bed by the shift recorded with the bed levels.
TEST(FreeSurface, FastShallowWaterKeepsItsDepth) {
    struct Case {
        double speed2; // m2/s2
        double depth;  // m
        double sunk;   // m, shift of the lowest level
    };
    for (const Case c : {Case{0.2, 0.004, 0.0}, Case{0.1, 0.002, -0.001}}) {
        ProjectDir project;
        ASSERT_TRUE(still_channel(straight_channel()));
        surfacemode = 3;
        accelB = 0.002;
        for (int i = 0; i <= xnumber + 1; i++) {
            for (int j = 0; j <= ynumber + 1; j++) {
                for (int k = 0; k <= znumber + 1; k++) {
                    xvel[i][j][k] = std::sqrt(c.speed2);
                }
            }
        }
        // New depth 0.001 m everywhere.
        top_pressure([](int, int) { return -0.999 * RHOG; });
        freesurface();
        for (int i = 1; i <= xnumber; i++) {
            for (int j = 1; j <= ynumber; j++) {
                EXPECT_NEAR(zc[i][j][znumber] - zc[i][j][1], c.depth, 1e-12);
                EXPECT_NEAR(zc[i][j][1], c.sunk, 1e-12);
                EXPECT_NEAR(bedlevels[2][i][j], c.sunk, 1e-12);
            }
        }
    }
}

// A periodic update (F 36 0) lets a column lose at most a fifth of its depth, so that a surface
// standing far above its pressure level comes down over a few updates; rises and small falls
// are taken at once, and the update after every column has arrived finds the surface settled.
// The levels it settles at are those of the pressure, whatever the path: the same that the
// surface moved after every iteration (F 36 2, no such limit) takes in one update. The
// pressure of the top cells of cross-sections 2 and 3 stands `excess` metres of water above the
// reference point's: the grid points on lines 1 and 2 see it alone, those on line 3 half of it.
TEST(FreeSurface, PeriodicUpdateFallsByAShareOfTheDepth) {
    struct Case {
        int mode;
        double excess;    // m of water
        int settledat;    // the update that finds the surface settled
        double firstfall; // m, the fall of grid lines 1 and 2 in the first update (depth 1 m)
    };
    // 0.6 m below a 1 m column: 0.8, 0.64, 0.512, 0.4096, then 0.4.
    for (const Case c : {Case{0, -0.6, 6, 0.2}, Case{0, -0.15, 2, 0.15}, Case{0, 0.6, 2, -0.6},
                         Case{2, -0.6, 2, 0.6}}) {
        SCOPED_TRACE(testing::Message() << "F 36 " << c.mode << ", excess " << c.excess);
        ProjectDir project;
        Channel channel = straight_channel();
        channel.unevenlayers = true;
        ASSERT_TRUE(still_channel(channel));
        surfacemode = c.mode;
        const double excess = c.excess;
        top_pressure([excess](int i, int) { return i <= 3 ? excess * RHOG : 0.0; });
        const std::vector<double> fractions = level_fractions();
        int settled = 0;
        for (int update = 1; update <= 20 && settled == 0; update++) {
            freesurface();
            if (update == 1) {
                EXPECT_NEAR(zc[1][2][znumber], channel.depth - c.firstfall, 1e-9);
                EXPECT_NEAR(zc[2][4][znumber], channel.depth - c.firstfall, 1e-9);
            }
            settled = surfacesettled ? update : 0;
        }
        EXPECT_EQ(settled, c.settledat);
        for (int j = 1; j <= ynumber; j++) {
            EXPECT_NEAR(zc[1][j][znumber], channel.depth + c.excess, 1e-9) << j;
            EXPECT_NEAR(zc[2][j][znumber], channel.depth + c.excess, 1e-9) << j;
            EXPECT_NEAR(zc[3][j][znumber], channel.depth + 0.5 * c.excess, 1e-9) << j;
            for (int i = 4; i <= xnumber; i++) {
                EXPECT_NEAR(zc[i][j][znumber], channel.depth, 1e-9) << i << " " << j;
            }
        }
        // Every column keeps the fractions of its levels, and its bed.
        const std::vector<double> after = level_fractions();
        for (std::size_t n = 0; n < after.size(); n++) {
            EXPECT_NEAR(after[n], fractions[n], 1e-9);
        }
    }
}

// The shared column moves: proportional stretching, the dry-column rule (exactly the minimum
// depth, the lowest level below the bed), the climb back to the bed, and a G 23 level below
// which nothing moves. The levels keep their fractions of the moving height.
TEST(FreeSurface, ColumnMovesKeepTheLevelDistribution) {
    ProjectDir project;
    Channel channel = straight_channel();
    channel.unevenlayers = true;
    ASSERT_TRUE(start_channel(channel));
    const int top = znumber;
    double* z = zc[3][3];
    auto fractions = [z, top](int base) {
        std::vector<double> f;
        for (int k = base; k <= top; k++) {
            f.push_back((z[k] - z[base]) / (z[top] - z[base]));
        }
        return f;
    };
    const std::vector<double> even = fractions(1);
    auto expect_column = [&](double bottom, double surface, int base,
                             const std::vector<double>& f) {
        EXPECT_NEAR(z[base], bottom, ROUNDOFF);
        EXPECT_NEAR(z[top], surface, ROUNDOFF);
        const std::vector<double> now = fractions(base);
        for (std::size_t n = 0; n < now.size(); n++) {
            EXPECT_NEAR(now[n], f[n], 1e-9);
        }
    };

    move_column(3, 3, 0.2, 0.05); // proportional
    expect_column(0.0, 1.2, 1, even);
    move_column(3, 3, -1.19, 0.05); // dry: 0.05 below the new top 0.01
    expect_column(-0.04, 0.01, 1, even);
    EXPECT_NEAR(bedlevels[2][3][3], -0.04, ROUNDOFF);
    move_column(3, 3, 0.02, 0.05); // climbs back 0.02 of the 0.04 below the bed
    expect_column(-0.02, 0.03, 1, even);
    move_column(3, 3, 0.5, 0.05); // the last 0.02, then stretches by 0.48
    expect_column(0.0, 0.53, 1, even);

    // G 23: the column moves above level 3 only.
    CellvalueNo = 1;
    levelgrid[3][3] = 3;
    const double base = z[3];
    const std::vector<double> above = fractions(3);
    move_column(3, 3, 0.3, 0.05);
    expect_column(base, 0.83, 3, above);
    // Too shallow above the G 23 level: the water over the base keeps the minimum depth and no
    // level passes below the base.
    move_column(3, 3, -1.0, 0.05);
    expect_column(base, base + 0.05, 3, above);
    EXPECT_NEAR(bedlevels[2][3][3], -0.04, ROUNDOFF);
}

// Grid points take the means of the active interior cells around them: a corner point the one
// cell beside it, a point among blocked cells nothing.
TEST(FreeSurface, NodeValuesFromTheCellsAround) {
    ProjectDir project;
    ASSERT_TRUE(still_channel(straight_channel()));
    surfacemode = 2;
    for (int i = 2; i <= xnumber; i++) {
        for (int j = 2; j <= ynumber; j++) {
            for (int k = 2; k <= znumber; k++) {
                xvel[i][j][k] = 0.01 * i;
                yvel[i][j][k] = 0.01 * j;
            }
        }
    }
    top_pressure([](int i, int j) { return 100.0 * i + j; });
    for (const int i : {3, 4}) {
        for (const int j : {3, 4}) {
            celltype[i][j][znumber] = 0;
        }
    }
    freesurface();
    double** P = bedlevels[5];
    double** U2 = bedlevels[4];
    EXPECT_DOUBLE_EQ(P[1][1], 202.0);
    EXPECT_DOUBLE_EQ(U2[1][1], 0.02 * 0.02 + 0.02 * 0.02);
    EXPECT_DOUBLE_EQ(P[xnumber][ynumber], 100.0 * xnumber + ynumber);
    EXPECT_DOUBLE_EQ(P[1][3], 203.5);
    EXPECT_EQ(P[3][3], 0.0);
    EXPECT_EQ(U2[3][3], 0.0);
    EXPECT_DOUBLE_EQ(P[2][2], (202.0 + 302.0 + 203.0) / 3.0);
}

// The dry columns of G 2 under a moving surface hold no water: a grid point on their edge takes
// the pressure of the wet cells beside it alone, whatever the dry cells keep (a depth-averaged
// run keeps their bed cell active), and a point among dry columns only takes none.
TEST(FreeSurface, NodeValuesLeaveDryColumnsOut) {
    for (const bool twod : {false, true}) {
        ProjectDir project;
        ASSERT_TRUE(still_channel(straight_channel()));
        surfacemode = 2;
        twodim = twod ? 1 : 0;
        const int pk = twod ? 0 : znumber;
        F233switch = 8;
        for (int i = 2; i <= xnumber; i++) {
            for (int j = 2; j <= ynumber; j++) {
                const bool dry = i >= 3 && i <= 4 && j >= 3 && j <= 4;
                columnflag[i][j] = dry ? 0 : 1;
                pressure[i][j][pk] = dry ? 1.0e6 : 100.0 * i + j;
            }
        }
        freesurface();
        double** P = bedlevels[5];
        EXPECT_DOUBLE_EQ(P[2][3], (203.0 + 204.0) / 2.0) << "twod " << twod;
        EXPECT_DOUBLE_EQ(P[3][2], (302.0 + 402.0) / 2.0) << "twod " << twod;
        EXPECT_DOUBLE_EQ(P[2][2], (202.0 + 302.0 + 203.0) / 3.0) << "twod " << twod;
        EXPECT_EQ(P[3][3], 0.0) << "twod " << twod;
    }
}

// The surface pressure row: the column mean (F 233 = 6), the top cell (8), or the running mean
// that the flow iteration keeps (F 143), which a new mean then starts from.
TEST(FreeSurface, SurfacePressureRow) {
    struct Case {
        int f233;
        int f143;
        double expected; // row value of every column
    };
    // Pressure 10 k + 1000 in cell k of 2..5: column mean 1035, top 1050.
    for (const Case c : {Case{6, 0, 1035.0}, Case{8, 0, 1050.0}, Case{8, 1, 777.0}}) {
        ProjectDir project;
        ASSERT_TRUE(still_channel(straight_channel()));
        surfacemode = 2;
        F233switch = c.f233;
        F143switch = c.f143;
        F143count = 5;
        for (int i = 2; i <= xnumber; i++) {
            for (int j = 2; j <= ynumber; j++) {
                for (int k = 2; k <= znumber; k++) {
                    pressure[i][j][k] = 10.0 * k + 1000.0;
                }
                pressure[i][j][znumber + 1] = 777.0;
            }
        }
        freesurface();
        for (int i = 2; i <= xnumber; i++) {
            for (int j = 2; j <= ynumber; j++) {
                EXPECT_DOUBLE_EQ(pressure[i][j][znumber + 1], c.expected);
            }
        }
        EXPECT_EQ(F143count, c.f143 > 0 ? 0 : 5);
    }
}

// F 154: every surface pressure takes the weight c of the mean of its four neighbours, edge
// cells repeating themselves across the boundary. The plane the grid points read is smoothed:
// the row above the surface (the plane k = 0 keeping the copy), or in the depth-averaged flow
// its pressure in slot k = 0 (the row above the surface keeping the copy).
TEST(FreeSurface, SmoothedSurfacePressure) {
    for (const int twod : {0, 1}) {
        ProjectDir project;
        ASSERT_TRUE(still_channel(straight_channel()));
        surfacemode = 2;
        twodim = twod;
        F154switch = 1;
        F154value = 0.4;
        const int smoothed = twod == 1 ? 0 : znumber + 1;
        const int copy = twod == 1 ? znumber + 1 : 0;
        top_pressure([](int i, int j) { return (i == 4 && j == 3) ? 800.0 : 0.0; });
        if (twod == 1) {
            F233switch = 0;
            for (int i = 2; i <= xnumber; i++) {
                for (int j = 2; j <= ynumber; j++) {
                    pressure[i][j][0] = pressure[i][j][znumber];
                }
            }
        }
        freesurface();
        EXPECT_DOUBLE_EQ(pressure[4][3][smoothed], 0.6 * 800.0);
        EXPECT_DOUBLE_EQ(pressure[3][3][smoothed], 0.4 * 0.25 * 800.0);
        EXPECT_DOUBLE_EQ(pressure[4][2][smoothed], 0.4 * 0.25 * 800.0);
        EXPECT_DOUBLE_EQ(pressure[3][2][smoothed], 0.0);
        EXPECT_DOUBLE_EQ(pressure[4][3][copy], 800.0);
        // The grid points read the smoothed pressure.
        EXPECT_DOUBLE_EQ(bedlevels[5][4][3], 0.25 * (480.0 + 80.0 + 80.0 + 0.0));
    }
}

// Water levels of the time series at both ends, interpolated between its rows: the inflow grid
// line stretched to the upstream level, the wet points of the outflow line moved to the
// downstream level. Before the first time the first row holds; a level not given (negative) in
// a row that carries weight switches that end off; dry outflow points keep their level.
TEST(FreeSurface, TimeSeriesEndLevels) {
    struct Case {
        double t;     // s
        double in[2]; // levels of the two rows, m
        double out[2];
        double upstream; // expected levels, m
        double downstream;
        bool drypoints;
    };
    const Case cases[] = {
        {50.0, {1.2, 1.4}, {0.9, 1.1}, 1.3, 1.0, false},
        {-50.0, {1.2, 1.4}, {0.9, 1.1}, 1.2, 0.9, false},
        {200.0, {1.2, 1.4}, {0.9, 1.1}, 1.4, 1.1, true},
        {50.0, {1.2, -1.0}, {-1.0, 1.1}, 1.0, 1.0, false},
    };
    for (const Case& c : cases) {
        ProjectDir project;
        Channel channel = straight_channel();
        channel.parameters = [] { timestep = 1.0; };
        ASSERT_TRUE(flowing_channel(channel));
        surfacemode = 0;
        simtime = c.t;
        ntimei = 2;
        timeitime[0] = 0.0;
        timeitime[1] = 100.0;
        for (int n = 0; n < 2; n++) {
            timeilevel1[n] = c.in[n];
            timeilevel2[n] = c.out[n];
        }
        if (c.drypoints) {
            for (int k = 2; k <= znumber; k++) {
                flow1[xnumber][3][k] = flow1[xnumber][4][k] = 0.0;
            }
        }
        const std::vector<double> fractions = level_fractions();
        freesurface();
        for (int j = 1; j <= ynumber; j++) {
            EXPECT_NEAR(zc[1][j][znumber], c.upstream, ROUNDOFF) << j;
            const bool dry = c.drypoints && j == 3;
            EXPECT_NEAR(zc[xnumber][j][znumber], dry ? 1.0 : c.downstream, ROUNDOFF) << j;
        }
        const std::vector<double> after = level_fractions();
        for (std::size_t n = 0; n < after.size(); n++) {
            EXPECT_NEAR(after[n], fractions[n], 1e-9);
        }
        // The surface itself was converged: nothing but the ends moved.
        EXPECT_TRUE(log_holds("Surface not updated"));
        EXPECT_NEAR(zc[3][3][znumber], 1.0, ROUNDOFF);
    }
}

// The whole surface rises by 0.1 m: the inflow ghosts are rescaled to carry the discharge of
// the old grid, or the discharge of the time series (I rows; not when D rows give the surface
// discharges), and the outflow correction balances the outflow against it.
TEST(FreeSurface, EndDischargesKeptOverTheMove) {
    struct Case {
        int rows;         // time-series rows
        int surfacerows;  // timeisurfaceflows
        double discharge; // expected inflow, kg/s
        const char* ratio;
    };
    // 1 m/s through 2 m2: 2000 kg/s before the move, in 2.2 m2 after it.
    for (const Case c : {Case{0, 0, 2000.0, "0.909091"}, Case{1, 0, 3000.0, "1.363636"},
                         Case{1, 1, 2000.0, "0.909091"}}) {
        ProjectDir project;
        Channel channel = straight_channel();
        channel.parameters = [] { timestep = 1.0; };
        ASSERT_TRUE(flowing_channel(channel));
        surfacemode = 3;
        top_pressure([](int, int) { return 0.1 * RHOG; });
        printflag = 0;
        ntimei = c.rows;
        timeisurfaceflows = c.surfacerows;
        simtime = 10.0; // the update closes a step after the row's time: its discharge has begun
        timeitime[0] = 0.0;
        timeiflow[0][0] = 3.0;
        timeilevel1[0] = timeilevel2[0] = -1.0; // no levels given
        freesurface();
        EXPECT_NEAR(zc[3][3][znumber], 1.1, ROUNDOFF);
        EXPECT_NEAR(end_discharge(1, 1, FlowDims::ThreeD), c.discharge, 1e-9);
        EXPECT_NEAR(end_discharge(xnumber, xnumber + 1, FlowDims::ThreeD), c.discharge, 1e-9);
        EXPECT_TRUE(log_holds(std::string("Inflow ratio change for outflow = ") + c.ratio +
                              "\nFlux1o = 2.000000e+03, Flux1 = 2.200000e+03"))
            << read_file("boogie");
    }
}

// With G 7 surfaces the ghosts beside both banks are rescaled so that, with the new face areas,
// they carry the bank face fluxes of the old grid.
TEST(FreeSurface, SideGhostsCarryTheOldBankFluxes) {
    ProjectDir project;
    ASSERT_TRUE(still_channel(straight_channel()));
    surfacemode = 3;
    top_pressure([](int, int) { return 0.1 * RHOG; });
    double right = 0.0;
    double left = 0.0;
    for (int i = 2; i <= xnumber; i++) {
        for (int k = 2; k <= znumber; k++) {
            flow2[i][1][k] = 2.0 + i;
            flow2[i][ynumber][k] = -1.0 - k;
            right += flow2[i][1][k];
            left += flow2[i][ynumber][k];
            yvel[i][1][k] = 0.3;
            xvel[i][ynumber + 1][k] = 0.1;
            yvel[i][ynumber + 1][k] = -0.2;
        }
    }
    freesurface();
    double rightnew = 0.0;
    double leftnew = 0.0;
    for (int i = 2; i <= xnumber; i++) {
        for (int k = 2; k <= znumber; k++) {
            rightnew += WATER_DENSITY * areaj[i][1][k] *
                        (xvel[i][1][k] * normj[i][1][0] + yvel[i][1][k] * normj[i][1][1]);
            leftnew += WATER_DENSITY * areaj[i][ynumber][k] *
                       (xvel[i][ynumber + 1][k] * normj[i][ynumber][0] +
                        yvel[i][ynumber + 1][k] * normj[i][ynumber][1]);
        }
    }
    EXPECT_NEAR(rightnew, right, 1e-9 * std::fabs(right));
    EXPECT_NEAR(leftnew, left, 1e-9 * std::fabs(left));
}

// The report after the update only on printed iterations; the simulated time advances by one
// time step with F 36 = 2 in a stand-alone run; the grid is always marked as changed.
TEST(FreeSurface, ReportAndSimulatedTime) {
    struct Case {
        int mode;
        int sedmethod;
        int print;
        double time; // s, after the call
    };
    for (const Case c : {Case{2, 0, 0, 12.5}, Case{3, 0, 1, 10.0}, Case{2, 1, 0, 10.0}}) {
        ProjectDir project;
        Channel channel = straight_channel();
        channel.parameters = [] { timestep = 2.5; };
        ASSERT_TRUE(still_channel(channel));
        surfacemode = c.mode;
        SedMethod = c.sedmethod;
        bedchangestep = c.sedmethod > 0 ? 1 : 0;
        printflag = c.print;
        simtime = 10.0;
        GridChanged = 0;
        hydrostatic_pressure(1.0, 0.0);
        freesurface();
        EXPECT_DOUBLE_EQ(simtime, c.time);
        EXPECT_EQ(GridChanged, 1);
        const std::string log = read_file("boogie");
        const std::string report = "Inflow ratio change for outflow = 1.000000\n"
                                   "Flux1o = 0.000000e+00, Flux1 = 0.000000e+00, "
                                   "Flux2 = 0.000000e+00\nConvergence = 0.000000\n";
        EXPECT_EQ(log.find(report) != std::string::npos, c.print == 0) << log;
    }
    bedchangestep = 0;
}

// The depth-averaged computation calls the update on its own fields (slot k = 0): the surface
// follows its pressure gradient, and the inflow ghosts carry the old inflow, or the discharge
// of the time series interpolated between its rows (before its first time the old inflow, as
// in every update of the level: the series' discharges have not begun). So
// with F 44 and with step D of a run whose F 44 is 0 (the levels' pressure, left at 0, plays
// no part).
TEST(FreeSurface, DepthAveragedMode) {
    struct Case {
        int rows;
        double t;         // s
        double discharge; // expected inflow, kg/s
        bool stepD;
    };
    constexpr double slope = 0.01;
    for (const Case c :
         {Case{0, 0.0, 2000.0, false}, Case{2, 25.0, 1500.0, false}, Case{2, -5.0, 2000.0, false},
          Case{0, 0.0, 2000.0, true}, Case{2, 25.0, 1500.0, true}}) {
        ProjectDir project;
        Channel channel = straight_channel();
        channel.parameters = [] { timestep = 1.0; };
        ASSERT_TRUE(flowing_channel(channel));
        twodim = c.stepD ? 0 : 1;
        depthaveragedflow = c.stepD ? 1 : 0;
        surfacemode = 2;
        SedMethod = 1; // a bed-change loop keeps the simulated time
        bedchangestep = 1;
        for (int i = 1; i <= xnumber + 1; i++) {
            for (int j = 2; j <= ynumber; j++) {
                xvel[i][j][0] = 1.0;
                if (i <= xnumber) {
                    pressure[i][j][0] = -RHOG * slope * cell_x(i, j);
                }
            }
        }
        rhiechow2d();
        simtime = c.t;
        ntimei = c.rows;
        timeitime[0] = 0.0;
        timeitime[1] = 100.0;
        timeiflow[0][0] = 1.0;
        timeiflow[1][0] = 3.0;
        timeilevel1[0] = timeilevel1[1] = timeilevel2[0] = timeilevel2[1] = -1.0;
        freesurface();
        const double spacing = channel.length / (xnumber - 1);
        for (int i = 2; i <= xnumber - 2; i++) {
            EXPECT_NEAR(zc[i + 1][3][znumber] - zc[i][3][znumber], -slope * spacing, 1e-9);
        }
        EXPECT_NEAR(end_discharge(1, 1, FlowDims::DepthAveraged), c.discharge, 1e-9);
        EXPECT_NEAR(end_discharge(xnumber, xnumber + 1, FlowDims::DepthAveraged), c.discharge,
                    1e-9);
    }
    bedchangestep = 0;
}

// The update from the pressure lays the discharges of the time series as the level updates by
// continuity do (WaterLevel.DischargesOfTheSeriesStartWithItsFirstDischargeRow): from the first
// time of the rows that give the end discharges on, whatever rows of water quality (M) stand
// before them, and up to that time the ends keep the discharge they carry. Rows: M at 0 and 40 s,
// I at 100 s (1.5 m3/s) and 200 s (3 m3/s), or the I rows alone; the surface of the 3D channel
// rises by 0.1 m, that of the depth-averaged channel follows its pressure gradient. Taken from
// the first row of any kind (and from the first I row before its time), the 1.5 m3/s of 100 s
// stood on the inflow at 50 s.
TEST(FreeSurface, DischargesOfTheSeriesStartWithItsFirstDischargeRow) {
    struct Case {
        double t;      // s, at the update
        bool quality;  // M rows at 0 and 40 s before the I rows
        double inflow; // expected inflow after the update, kg/s
    };
    const double Q = 2000.0; // the channel's own discharge, kg/s: 1 m/s through 2 m2
    // After 100 s the discharge is linear in time between the I rows: 1.5 + 1.5 (t - 100) / 100.
    auto hydrograph = [](double t) { return 1000.0 * (1.5 + 1.5 * (t - 100.0) / 100.0); };
    const Case cases[] = {
        {50.0, true, Q},
        {50.0, false, Q},
        {99.0, true, Q},
        {150.0, true, hydrograph(150.0)},
        {150.0, false, hydrograph(150.0)},
        {250.0, true, 3000.0},
    };
    for (const bool depthaveraged : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << (depthaveraged ? "depth-averaged" : "3D") << ", t = "
                                            << c.t << (c.quality ? ", M rows first" : ""));
            ProjectDir project;
            Channel channel = straight_channel();
            channel.parameters = [] { timestep = 1.0; };
            ASSERT_TRUE(flowing_channel(channel));
            const FlowDims dims = depthaveraged ? FlowDims::DepthAveraged : FlowDims::ThreeD;
            if (depthaveraged) {
                twodim = 1;
                surfacemode = 2;
                SedMethod = 1; // a bed-change loop keeps the simulated time
                bedchangestep = 1;
                for (int i = 1; i <= xnumber + 1; i++) {
                    for (int j = 2; j <= ynumber; j++) {
                        xvel[i][j][0] = 1.0;
                        if (i <= xnumber) {
                            pressure[i][j][0] = -RHOG * 0.01 * cell_x(i, j);
                        }
                    }
                }
                rhiechow2d();
            } else {
                surfacemode = 3;
                top_pressure([](int, int) { return 0.1 * RHOG; });
            }
            ASSERT_NEAR(end_discharge(1, 1, dims), Q, 1e-9);
            simtime = c.t;
            lay_hydrograph_after_quality_rows(c.quality);
            freesurface();
            EXPECT_NEAR(end_discharge(1, 1, dims), c.inflow, 1e-9 * c.inflow);
            bedchangestep = 0;
        }
    }
}

TEST(FreeSurfaceDeathTest, LogThatCannotBeOpened) {
    ProjectDir project;
    ASSERT_TRUE(still_channel(straight_channel()));
    std::filesystem::remove("boogie");
    std::filesystem::create_directory("boogie");
    EXPECT_EXIT(freesurface(), ::testing::ExitedWithCode(shell_status(ExitStatus::file_access)),
                "status: cannot open file 'boogie' \\)");
}

namespace {

// Friction slope S = F / (rho g V) of the reach between grid lines first and last: the bed
// friction force F (N) of the wall law on the water volume V (m3) of the reach.
double reach_friction_slope(int first, int last) {
    u_wall_terms();
    double friction = 0.0;
    double water = 0.0;
    for (int i = first + 1; i <= last; i++) {
        for (int j = 2; j <= ynumber; j++) {
            for (int k = 2; k <= znumber; k++) {
                friction += wap[i][j][k] * xvel[i][j][k] - source[i][j][k];
                water += volume[i][j][k];
            }
        }
    }
    return friction / (RHOG * water);
}

} // namespace

// A developed flow under a fixed surface: the surface found from the pressure field falls
// along the channel with the friction slope.
TEST(FreeSurfaceConvergence, SurfaceSlopeIsTheFrictionSlope) {
    ProjectDir project;
    ASSERT_TRUE(set_up_channel_flow(frictionless_bank_channel()));
    WaterSolve();
    ASSERT_TRUE(solution_converged()) << read_file("boogie");

    const int first = xnumber / 2;
    const int last = xnumber - 3;
    const double frictionslope = reach_friction_slope(first, last);
    ASSERT_GT(frictionslope, 0.0);
    printflag = 0;
    freesurface();
    const int middle = ynumber / 2 + 1;
    const double reach = xc[last][middle] - xc[first][middle];
    const double surfaceslope = (zc[first][middle][znumber] - zc[last][middle][znumber]) / reach;
    EXPECT_NEAR(surfaceslope, frictionslope, 0.01 * frictionslope);
}

// The flow computed with the surface moved after every outer iteration (F 36 = 2) converges to
// gradually varied flow: the water gets shallower and faster downstream, so the surface falls
// by the friction slope plus the rise of the velocity head, S_w = S_f / (1 - Fr^2).
TEST(FreeSurfaceConvergence, MovingSurfaceGivesGraduallyVariedFlow) {
    ProjectDir project;
    ChannelFlow flow = frictionless_bank_channel();
    flow.parameters = [] {
        surfacemode = 2;
        surfacecriterion = 1e-7;
    };
    ASSERT_TRUE(set_up_channel_flow(flow));
    WaterSolve();
    ASSERT_TRUE(solution_converged()) << read_file("boogie");
    EXPECT_EQ(abortflag, 0);

    const int first = xnumber / 2;
    const int last = xnumber - 3;
    const int middle = ynumber / 2 + 1;
    const double reach = xc[last][middle] - xc[first][middle];
    double depth = 0.0;
    for (int i = first; i <= last; i++) {
        depth += (zc[i][middle][znumber] - zc[i][middle][1]) / (last - first + 1);
    }
    const double speed = flow.discharge / (flow.channel.width * depth);
    const double froude2 = speed * speed / (GRAVITY * depth);
    const double expected = reach_friction_slope(first, last) / (1.0 - froude2);
    const double surfaceslope = (zc[first][middle][znumber] - zc[last][middle][znumber]) / reach;
    EXPECT_NEAR(surfaceslope, expected, 0.01 * expected);
    // Every cross-section carries the discharge over the moved grid.
    for (int i = 1; i <= xnumber; i++) {
        EXPECT_NEAR(section_flux(i), WATER_DENSITY * flow.discharge, 1e-5 * WATER_DENSITY)
            << "grid line " << i;
    }
}
