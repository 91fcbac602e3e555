// Bank failure of the plug-in library bankfail1: a bed steeper than the angle of repose
// collapses to that angle, the bed volume kept; a flatter bed stays as it is.
#include "bedgrid.h"
#include "common/arrays.h"
#include "common/control.h"
#include "common/grid.h"
#include "common/plugin.h"
#include "common/pluginapi.h"
#include "sediment/sediment.h"
#include "setup/setup.h"
#include "support/fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>

namespace {

constexpr double AT_REST = 1e-9; // m: the library's tolerance on the slope of a settled pair

void bank_failure() {
    computeslide(plugin_bind<decltype(computeSlide1)>(BANKFAIL1_LIBRARY, "computeSlide1"));
}

// A straight channel 0.5 m between the points of a cross-section, fluid throughout, with the
// bed bed(j) the same on every cross-section and the top of every grid column at 3 m.
void cross_profile(int ynumber, const std::function<double(int)>& bed) {
    Channel channel = straight_channel();
    channel.xnumber = 4;
    channel.ynumber = ynumber;
    channel.width = 0.5 * (ynumber - 1);
    ASSERT_TRUE(build_channel(channel));
    fluid_cells();
    for (int i = 1; i <= xnumber; i++) {
        for (int j = 1; j <= ynumber; j++) {
            const double level = bed(j);
            zc[i][j][0] = level;
            for (int k = 1; k <= znumber; k++) {
                zc[i][j][k] = level + zdistribution[k] / 100.0 * (3.0 - level);
            }
        }
    }
    metric();
}

// Largest slope excess (m) over the angle of slidefactor between neighbouring grid points.
double largest_excess() {
    double excess = -1e30;
    for (int i = 1; i <= xnumber; i++) {
        for (int j = 1; j <= ynumber; j++) {
            if (i > 1) {
                const double length = std::hypot(xc[i][j] - xc[i - 1][j], yc[i][j] - yc[i - 1][j]);
                excess = std::max(excess,
                                  std::fabs(zc[i][j][0] - zc[i - 1][j][0]) - slidefactor * length);
            }
            if (j > 1) {
                const double length = std::hypot(xc[i][j] - xc[i][j - 1], yc[i][j] - yc[i][j - 1]);
                excess = std::max(excess,
                                  std::fabs(zc[i][j][0] - zc[i][j - 1][0]) - slidefactor * length);
            }
        }
    }
    return excess;
}

// Level 1 of every grid point moved with its bed, the top level t stayed, and the levels between
// kept their places between level 1 and t.
void expect_columns_follow(const GridLevels& before, int top) {
    for (int i = 1; i <= xnumber; i++) {
        for (int j = 1; j <= ynumber; j++) {
            const double* z = zc[i][j];
            const double* old = before[i][j].data();
            EXPECT_NEAR(z[1] - old[1], z[0] - old[0], 1e-12) << i << " " << j;
            for (int k = top; k <= znumber; k++) {
                EXPECT_EQ(z[k], old[k]);
            }
            for (int k = 2; k < top; k++) {
                const double share = (old[top] - old[k]) / (old[top] - old[1]);
                EXPECT_NEAR(z[top] - z[k], share * (z[top] - z[1]), 1e-12);
            }
        }
    }
}

} // namespace

// A bank face of 1 m between two grid lines 0.5 m apart, with a repose slope of 1 (45 degrees):
// the face fails until the pair stands at 0.5 m, the higher point giving what the lower one
// takes in proportion to the areas the points stand for. In the middle of the section the two
// areas are equal (0.25 and 0.75 m); at the edge the outer point stands for half the area of
// its neighbour, so it falls twice as far as the neighbour rises. The faces next to the failed
// pair stay under the angle, so nothing else moves.
TEST(BankFailure, BankFaceFailsToTheAngleOfRepose) {
    struct Case {
        const char* name;
        int face;         // the face lies between grid lines face-1 and face
        double low, high; // bed levels of the pair after the failure, m
    };
    const Case cases[] = {{"mid-section bank", 4, 0.25, 0.75},
                          {"bank at the edge", 2, 1.0 / 6.0, 2.0 / 3.0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Low bed on the side of grid line 1 for the edge case, so that grid line 1 is high.
        const bool edge = c.face == 2;
        cross_profile(7, [&](int j) { return (j >= c.face) != edge ? 1.0 : 0.0; });
        slidefactor = 1.0;
        const GridLevels before = grid_levels();
        bank_failure();
        const int lowline = edge ? c.face : c.face - 1;
        const int highline = edge ? c.face - 1 : c.face;
        for (int i = 1; i <= xnumber; i++) {
            for (int j = 1; j <= ynumber; j++) {
                const double expected = j == lowline    ? c.low
                                        : j == highline ? c.high
                                                        : before[i][j][0];
                EXPECT_NEAR(zc[i][j][0], expected, 1e-12) << i << " " << j;
            }
        }
        EXPECT_NEAR(bed_volume_change(before), 0.0, 1e-12);
        expect_columns_follow(before, znumber);
    }
}

// A bank too high to fail in one pair slumps over several grid lines in repeated sweeps: no
// pair stays steeper than the angle, the failed face stands exactly at it, the bed keeps its
// volume and its shape (it only falls on the high side and rises on the low side).
TEST(BankFailure, HighBankSlumpsOverSeveralGridLines) {
    cross_profile(13, [](int j) { return j >= 7 ? 2.5 : 0.0; });
    slidefactor = 0.6;
    const GridLevels before = grid_levels();
    bank_failure();
    EXPECT_LT(largest_excess(), AT_REST);
    EXPECT_NEAR(largest_excess(), 0.0, AT_REST);
    EXPECT_NEAR(bed_volume_change(before), 0.0, 1e-12);
    for (int i = 1; i <= xnumber; i++) {
        for (int j = 1; j <= ynumber; j++) {
            const double change = zc[i][j][0] - before[i][j][0];
            EXPECT_TRUE(j >= 7 ? change <= 0.0 : change >= 0.0) << i << " " << j;
            if (j > 1) {
                EXPECT_GE(zc[i][j][0], zc[i][j - 1][0]) << i << " " << j;
            }
        }
    }
    // More than the pair at the face failed: the slide reached the neighbouring lines.
    EXPECT_GT(zc[2][5][0], 0.0);
    EXPECT_LT(zc[2][9][0], 2.5);
    expect_columns_follow(before, znumber);
}

// A mound on an oblique grid spreads in both directions to the angle, its volume kept; with
// G 23 records each grid column is laid only up to its own top level.
TEST(BankFailure, MoundOnAnObliqueGrid) {
    for (int records : {0, 1}) {
        SCOPED_TRACE(testing::Message() << records << " G 23 records");
        Channel channel = skewed_channel();
        channel.xnumber = 8;
        channel.ynumber = 7;
        ASSERT_TRUE(build_channel(channel));
        fluid_cells();
        // A cone 1.2 m high with flanks of slope 0.6 around (5 m, 1 m).
        auto cone = [](double x, double y) {
            return std::max(0.0, 1.2 - 0.6 * std::hypot(x - 5.0, y - 1.0));
        };
        lay_bed(cone, 3.0);
        CellvalueNo = records;
        for (int i = 1; i <= xnumber; i++) {
            for (int j = 1; j <= ynumber; j++) {
                levelgrid[i][j] = 3;
            }
        }
        slidefactor = 0.3;
        const GridLevels before = grid_levels();
        bank_failure();
        EXPECT_NE(grid_levels(), before);
        EXPECT_LT(largest_excess(), AT_REST);
        EXPECT_NEAR(bed_volume_change(before), 0.0, 1e-12);
        expect_columns_follow(before, records > 0 ? 3 : znumber);
    }
}

// A bed flatter than the angle everywhere, and a steep face of blocked columns, stay as they
// are, to the last bit.
TEST(BankFailure, BedAtRestIsUnchanged) {
    ASSERT_TRUE(build_channel(skewed_channel()));
    fluid_cells();
    lay_bed([](double x, double y) { return 0.02 * x + 0.39 * y; }, 5.0);
    slidefactor = 0.4;
    GridLevels before = grid_levels();
    bank_failure();
    EXPECT_EQ(grid_levels(), before);

    // A wall of blocked bed cells: its grid points touch no fluid column.
    for (int i = 2; i <= xnumber; i++) {
        for (int j = 4; j <= ynumber; j++) {
            celltype[i][j][2] = 0;
        }
    }
    for (int i = 1; i <= xnumber; i++) {
        for (int j = 4; j <= ynumber; j++) {
            zc[i][j][0] += 2.0;
        }
    }
    before = grid_levels();
    bank_failure();
    EXPECT_EQ(grid_levels(), before);
}

// A low top level of G 23 over the toe of a high bank (a deck over the low side): the toe's
// grid line rises no higher than leaves its grid column a tenth of its height below that top,
// the slide goes on from there down to the next line at the angle, and the bank keeps the
// excess that found no room. The bed keeps its volume.
TEST(BankFailure, LowTopLevelLimitsTheDeposit) {
    cross_profile(7, [](int j) { return j >= 4 ? 2.8 : 0.0; });
    CellvalueNo = 1;
    for (int i = 1; i <= xnumber; i++) {
        for (int j = 1; j <= ynumber; j++) {
            levelgrid[i][j] = j <= 3 ? 2 : znumber;
        }
    }
    slidefactor = 1.0; // 0.5 m between grid lines 0.5 m apart
    const GridLevels before = grid_levels();
    bank_failure();
    for (int i = 1; i <= xnumber; i++) {
        const double height = before[i][3][2] - before[i][3][1];
        EXPECT_NEAR(zc[i][3][0], 0.9 * height, 1e-8) << i;
        EXPECT_NEAR(zc[i][3][2] - zc[i][3][1], 0.1 * height, 1e-8) << i;
        EXPECT_NEAR(zc[i][2][0], 0.9 * height - 0.5, 1e-8) << i;
        EXPECT_EQ(zc[i][1][0], 0.0) << i;
        EXPECT_GT(zc[i][4][0] - zc[i][3][0], 0.5 + 0.1) << i;
        for (int k = 2; k <= znumber; k++) {
            EXPECT_EQ(zc[i][3][k], before[i][3][k]) << i << " " << k;
        }
    }
    EXPECT_NEAR(bed_volume_change(before), 0.0, 1e-12);
}
