// Whether the pressure's levels follow the grid's (the test the level storage holds a moving
// surface's pressure to, and the start from a field of departures its read levels): on a sloping
// skewed channel, pressure levels made from the grid levels themselves, a shift of all of them,
// a share of their spread about the plan-area mean, or none (a pressure laid at zero).
#include "common/arrays.h"
#include "common/columns.h"
#include "common/grid.h"
#include "flow3d/flow3d.h"
#include "support/fixture.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Sums of a few dozen levels of about a metre: the datum is exact to rounding.
constexpr double ROUNDOFF = 1e-12;

// The pressure level of a column: shift + stretch * (grid level - plan-area mean grid level), m.
double shift = 0.0;
double stretch = 0.0;
double meanlevel = 0.0;

bool every_column(int, int) {
    return true;
}

bool no_column(int, int) {
    return false;
}

double column_area(int i, int j) {
    return planarea[i][j];
}

double made_level(int i, int j) {
    return grid_level(i, j) + shift + stretch * (grid_level(i, j) - meanlevel);
}

double zero_level(int, int) {
    return 0.0;
}

struct FollowingCase {
    const char* name;
    double shift;   // m
    double stretch; // share of the spread the pressure's levels stand off the grid's
    bool laidatzero;
    bool follows;
};

class PressureFollowsGrid : public testing::TestWithParam<FollowingCase> {};

// The datum is the plan-area mean of the grid level less the pressure level: -shift, as the
// spread has no plan-area mean; the levels follow while their squared departure stays within a
// quarter of the spread, squared (stretch 0.2: 0.04 of it; 0.3: 0.09).
TEST_P(PressureFollowsGrid, DatumAndVerdict) {
    const FollowingCase& c = GetParam();
    ASSERT_TRUE(build_channel(skewed_channel()));
    double area = 0.0;
    double level = 0.0;
    for (int i = 2; i <= xnumber; i++) {
        for (int j = 2; j <= ynumber; j++) {
            area += planarea[i][j];
            level += planarea[i][j] * grid_level(i, j);
        }
    }
    meanlevel = level / area;
    shift = c.shift;
    stretch = c.stretch;
    const PressureFollowing following =
        pressure_follows_grid({every_column, column_area, c.laidatzero ? zero_level : made_level});
    EXPECT_TRUE(following.counted);
    EXPECT_EQ(following.follows, c.follows);
    EXPECT_NEAR(following.datum, c.laidatzero ? meanlevel : -c.shift, ROUNDOFF);
}

INSTANTIATE_TEST_SUITE_P(
    Levels, PressureFollowsGrid,
    testing::Values(FollowingCase{"TheGridsOwn", 0.0, 0.0, false, true},
                    FollowingCase{"ShiftedByAMetre", -1.0, 0.0, false, true},
                    FollowingCase{"AFifthOfTheSpreadOff", 0.3, 0.2, false, true},
                    FollowingCase{"AFifthUnderTheSpread", 0.3, -0.2, false, true},
                    FollowingCase{"ThreeTenthsOfTheSpreadOff", 0.3, 0.3, false, false},
                    FollowingCase{"ThreeTenthsUnderTheSpread", 0.0, -0.3, false, false},
                    FollowingCase{"LaidAtZero", 0.0, 0.0, true, false}),
    [](const testing::TestParamInfo<FollowingCase>& info) { return std::string(info.param.name); });

// Without a column that takes part there is nothing to hold the pressure to.
TEST(PressureFollowsGridNoColumns, CountsNothing) {
    ASSERT_TRUE(build_channel(skewed_channel()));
    const PressureFollowing following = pressure_follows_grid({no_column, column_area, zero_level});
    EXPECT_FALSE(following.counted);
    EXPECT_FALSE(following.follows);
}

} // namespace
