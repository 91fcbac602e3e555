// Bed smoothing between neighbouring grid points (F 144).
#include "bedgrid.h"
#include "common/arrays.h"
#include "common/control.h"
#include "common/grid.h"
#include "sediment/sediment.h"
#include "setup/gridservices.h"
#include "setup/setup.h"
#include "support/fixture.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Bed-cell speed, concentration and bed-form height of every column.
void set_transport(double speed, double concentration, double bedform) {
    for (int i = 0; i <= xnumber + 1; i++) {
        for (int j = 0; j <= ynumber + 1; j++) {
            xvel[i][j][2] = speed;
            conc[0][i][j][2] = concentration;
            bedformheight[i][j] = bedform;
        }
    }
}

// A level bed at 0 under a surface at 1 m, with point (3, 3) raised by height (level 1 too).
void bump(double height) {
    lay_bed([](double, double) { return 0.0; }, 1.0);
    zc[3][3][0] += height;
    relaycolumn(3, 3, znumber);
}

} // namespace

// Moves between a raised point and its four neighbours: with equal areas each segment moves
// half of r times the difference off the raised point and half onto the neighbour. The rate r
// is F144value / 20 for columns without bed forms, F144value dt / T for a rework time scale
// T = 3.65 hb H / (dz_bed (2 / F 26) U c) longer than 20 dt, and about 0 for bed forms without
// transport.
TEST(BedSmoothing, RaisedPointSharesItsHeight) {
    struct Case {
        const char* name;
        double speed, concentration, bedform;
        double rate;
    };
    // 1 m deep, four even layers: bed cell 0.25 m high (half height 0.125 m); F 26 = 0.5.
    const double timescale = 3.65 * 0.1 * 1.0 / (0.125 * (2.0 / 0.5) * 1.0 * 0.01 + 1e-10);
    const double still = 3.65 * 0.1 * 1.0 / 1e-10;
    const Case cases[] = {{"no bed forms", 1.0, 0.01, 0.0, 2.0 / 20.0},
                          {"slow rework", 1.0, 0.01, 0.1, 2.0 * 1.0 / timescale},
                          {"bed forms without transport", 0.0, 0.01, 0.1, 2.0 * 1.0 / still}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(build_channel(straight_channel()));
        fluid_cells();
        timestep = 1.0;
        F144value = 2.0;
        set_transport(c.speed, c.concentration, c.bedform);
        const double height = 0.4;
        bump(height);
        for (int i = 0; i <= xnumber + 1; i++) {
            for (int j = 0; j <= ynumber + 1; j++) {
                bedlevels[1][i][j] = 0.0;
            }
        }
        const GridLevels before = grid_levels();
        bedsmoothing();
        const double move = c.rate * height;
        EXPECT_NEAR(zc[3][3][0] - before[3][3][0], -4.0 * 0.5 * move, 1e-12);
        const int neighbour[4][2] = {{2, 3}, {4, 3}, {3, 2}, {3, 4}};
        for (const auto& n : neighbour) {
            EXPECT_NEAR(zc[n[0]][n[1]][0] - before[n[0]][n[1]][0], 0.5 * move, 1e-12)
                << n[0] << " " << n[1];
            EXPECT_NEAR(bedlevels[1][n[0]][n[1]], 0.5 * move, 1e-12);
        }
        EXPECT_NEAR(bed_volume_change(before), 0.0, 1e-12);
    }
}

// Each segment takes its rate from the two columns beside it: bed forms in column (4, 4) alone
// slow the segments (3, 3)-(3, 4) (beside columns (3, 4), (4, 4)) and (3, 3)-(4, 3) (beside
// (4, 3), (4, 4)), while the other two segments of the raised point keep F144value / 20.
TEST(BedSmoothing, RateFromTheColumnsBesideTheSegment) {
    ASSERT_TRUE(build_channel(straight_channel()));
    fluid_cells();
    timestep = 1.0;
    F144value = 2.0;
    set_transport(1.0, 0.01, 0.0);
    bedformheight[4][4] = 0.1;
    const double slow = 3.65 * 0.1 * 1.0 / (0.125 * (2.0 / 0.5) * 1.0 * 0.01 + 1e-10);
    const double fastrate = 2.0 / 20.0;
    const double slowrate = 2.0 / (0.5 * slow);
    const double height = 0.4;
    bump(height);
    const GridLevels before = grid_levels();
    bedsmoothing();
    auto change = [&before](int i, int j) { return zc[i][j][0] - before[i][j][0]; };
    EXPECT_NEAR(change(3, 2), 0.5 * fastrate * height, 1e-12);
    EXPECT_NEAR(change(2, 3), 0.5 * fastrate * height, 1e-12);
    EXPECT_NEAR(change(3, 4), 0.5 * slowrate * height, 1e-12);
    EXPECT_NEAR(change(4, 3), 0.5 * slowrate * height, 1e-12);
    EXPECT_NEAR(change(3, 3), -(fastrate + slowrate) * height, 1e-12);
}

// The exchanges keep the bed volume on any bed, and leave a level bed as it is.
TEST(BedSmoothing, KeepsTheVolumeAndALevelBed) {
    for (bool level : {false, true}) {
        SCOPED_TRACE(level ? "level bed" : "uneven bed");
        ASSERT_TRUE(build_channel(skewed_channel()));
        fluid_cells();
        celltype[4][3][2] = 0; // a blocked column weights its corners differently
        timestep = 0.5;
        F144value = 3.0;
        set_transport(0.8, 0.02, 0.05);
        lay_bed(
            [level](double x, double y) {
                return level ? 0.3 : 0.3 + 0.1 * std::sin(2.0 * x) * std::cos(3.0 * y);
            },
            2.0);
        const GridLevels before = grid_levels();
        bedsmoothing();
        EXPECT_NEAR(bed_volume_change(before), 0.0, 1e-12);
        if (level) {
            EXPECT_EQ(grid_levels(), before);
        } else {
            EXPECT_NE(grid_levels(), before);
        }
    }
}

// Without G 23 records the grid levels wait for the next bed update; with records the columns
// are laid up to their level, even when F144value 0 moves no bed.
TEST(BedSmoothing, ColumnsLaidUpToTheirG23Level) {
    struct Case {
        int records;
        double rate;
    };
    for (const Case& c : {Case{0, 1.0}, Case{1, 1.0}, Case{1, 0.0}}) {
        SCOPED_TRACE(testing::Message() << c.records << " G 23 records, F 144 " << c.rate);
        ASSERT_TRUE(build_channel(straight_channel()));
        fluid_cells();
        timestep = 1.0;
        F144value = c.rate;
        mindepth = 0.0;
        set_transport(1.0, 0.01, 0.0);
        bump(0.3);
        zc[4][2][0] -= 0.1; // a bed that level 1 does not follow yet
        CellvalueNo = c.records;
        for (int i = 1; i <= xnumber; i++) {
            for (int j = 1; j <= ynumber; j++) {
                levelgrid[i][j] = c.records > 0 ? 4 : 0;
            }
        }
        const GridLevels before = grid_levels();
        bedsmoothing();
        for (int i = 1; i <= xnumber; i++) {
            for (int j = 1; j <= ynumber; j++) {
                const double* z = zc[i][j];
                EXPECT_EQ(z[4], before[i][j][4]);
                EXPECT_EQ(z[5], before[i][j][5]);
                // Only the points of the smoothed segments are laid again.
                const bool smoothed = (i >= 2 && i <= xnumber - 1 && j >= 1 && j <= ynumber - 1) ||
                                      (i >= 1 && i <= xnumber - 1 && j >= 2 && j <= ynumber - 1);
                if (c.records > 0 && smoothed) {
                    EXPECT_NEAR(z[1], z[0], 1e-12) << i << " " << j;
                } else {
                    EXPECT_EQ(z[1], before[i][j][1]) << i << " " << j;
                }
            }
        }
    }
}

// A time step of 0 moves no bed instead of dividing zero by zero, and neither do points without
// fluid columns around them.
TEST(BedSmoothing, NoTimeOrNoFluidMovesNothing) {
    for (bool blocked : {false, true}) {
        SCOPED_TRACE(blocked ? "every column blocked" : "no time step");
        ASSERT_TRUE(build_channel(straight_channel()));
        fluid_cells();
        if (blocked) {
            for (int i = 0; i <= xnumber + 1; i++) {
                for (int j = 0; j <= ynumber + 1; j++) {
                    celltype[i][j][2] = 0;
                }
            }
        }
        timestep = blocked ? 1.0 : 0.0;
        F144value = 1.0;
        set_transport(1.0, 0.0, 0.0);
        bump(0.3);
        const GridLevels before = grid_levels();
        bedsmoothing();
        EXPECT_EQ(grid_levels(), before);
    }
}

// A bed of no sediment fraction (F 26 = 0) without transport smooths like any bed without
// transport, instead of taking infinity times zero into its time scale.
TEST(BedSmoothing, NoSedimentFractionWithoutTransport) {
    ASSERT_TRUE(build_channel(straight_channel()));
    fluid_cells();
    activelayer = 0.0;
    timestep = 1.0;
    F144value = 1.0;
    set_transport(0.0, 0.0, 0.0);
    bump(0.3);
    const GridLevels before = grid_levels();
    bedsmoothing();
    EXPECT_NEAR(zc[3][3][0] - before[3][3][0], -2.0 * 0.3 / 20.0, 1e-12);
}
