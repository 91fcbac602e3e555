// Column level redistribution: the grid levels of a point follow its moved bed level.
#include "bedgrid.h"
#include "common/arrays.h"
#include "common/control.h"
#include "common/grid.h"
#include "sediment/sediment.h"
#include "setup/gridservices.h"
#include "support/fixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

namespace {

constexpr int PI = 3; // the grid point looked at
constexpr int PJ = 3;

struct ColumnCase {
    const char* name;
    int outblocks;                 // G 13 record count
    std::function<void()> prepare; // cell types, bed and levels of point (3, 3)
    int top;                       // expected top level: it and the levels above stay
};

} // namespace

// Level 1 goes onto the new bed (or the minimum depth below the top), levels between keep their
// relative position between level 1 and the top, and the top level and everything above stay.
TEST(AdjustColumn, LevelsFollowTheBedUpToTheTopLevel) {
    const ColumnCase cases[] = {
        {"no blocks: the cell types do not matter", 0,
         [] {
             celltype[PI + 1][PJ + 1][4] = 0;
             zc[PI][PJ][0] -= 0.3;
         },
         5},
        {"blocks elsewhere: no fluid-to-blocked change around the point", 1,
         [] { zc[PI][PJ][0] += 0.2; }, 5},
        {"a blocked cell above level 3 in the fourth cell of the point", 1,
         [] {
             celltype[PI][PJ + 1][4] = 0;
             celltype[PI][PJ + 1][5] = 0;
             zc[PI][PJ][0] -= 0.1;
         },
         3},
        {"a blocked cell above level 2 in the first cell wins over one higher", 1,
         [] {
             celltype[PI + 1][PJ][4] = 0;
             celltype[PI][PJ][3] = 0;
             zc[PI][PJ][0] += 0.05;
         },
         2},
        {"a bed risen to within the minimum depth of the top", 0,
         [] { zc[PI][PJ][0] = zc[PI][PJ][5] - 0.01; }, 5},
        {"an unchanged bed with level 1 on it", 0, [] {}, 5},
    };
    for (const ColumnCase& c : cases) {
        SCOPED_TRACE(c.name);
        Channel channel = skewed_channel();
        channel.parameters = [] { mindepth = 0.05; };
        ASSERT_TRUE(build_channel(channel));
        fluid_cells();
        OutblockNo = c.outblocks;
        c.prepare();
        const GridLevels before = grid_levels();
        adjustcolumn(PI, PJ);
        const double* z = zc[PI][PJ];
        const double* old = before[PI][PJ].data();
        const double top = old[c.top];
        EXPECT_DOUBLE_EQ(z[0], old[0]);
        for (int k = c.top; k <= znumber; k++) {
            EXPECT_EQ(z[k], old[k]) << "level " << k;
        }
        const double newheight = std::max(top - old[0], mindepth);
        EXPECT_NEAR(z[1], top - newheight, 1e-12);
        for (int k = 2; k < c.top; k++) {
            const double share = (top - old[k]) / (top - old[1]);
            EXPECT_NEAR(top - z[k], share * newheight, 1e-12) << "level " << k;
        }
        // The other grid points are not touched.
        EXPECT_EQ(zc[PI + 1][PJ][1], before[PI + 1][PJ][1]);
    }
}

// The same rule with a given top level: none at 1 or below, as for points without G 23 levels.
TEST(AdjustColumn, GivenTopLevel) {
    ASSERT_TRUE(build_channel(straight_channel()));
    mindepth = 0.0;
    zc[PI][PJ][0] -= 0.2;
    const GridLevels before = grid_levels();
    relaycolumn(PI, PJ, 1);
    relaycolumn(PI, PJ, 0);
    for (int k = 1; k <= znumber; k++) {
        EXPECT_EQ(zc[PI][PJ][k], before[PI][PJ][k]);
    }
    relaycolumn(PI, PJ, 4);
    EXPECT_DOUBLE_EQ(zc[PI][PJ][1], zc[PI][PJ][0]);
    EXPECT_EQ(zc[PI][PJ][4], before[PI][PJ][4]);
    EXPECT_EQ(zc[PI][PJ][5], before[PI][PJ][5]);
}

// A column squeezed to no height (level 1 at its top) has no proportions: its levels are spread
// evenly between the new level 1 and the top instead of being divided by zero.
TEST(AdjustColumn, ColumnOfNoHeight) {
    ASSERT_TRUE(build_channel(straight_channel()));
    mindepth = 0.1;
    double* z = zc[PI][PJ];
    for (int k = 1; k < znumber; k++) {
        z[k] = z[znumber];
    }
    z[0] = z[znumber] - 0.8;
    adjustcolumn(PI, PJ);
    for (int k = 1; k <= znumber; k++) {
        ASSERT_TRUE(std::isfinite(z[k]));
        EXPECT_NEAR(z[k], z[0] + 0.8 * (k - 1) / (znumber - 1), 1e-12) << "level " << k;
    }
}
