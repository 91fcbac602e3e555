// Bed-slope reduction of the critical shear stress: Lane's factor for a grain on a slope.
#include "sediment/sediment.h"
#include "sediment_state.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

constexpr double REPOSE = 0.942; // rad

// Lane (1953): critical shear on a slope of angle a over that on a flat bed.
double lane_factor(double angle) {
    const double ratio = std::tan(angle) / std::tan(REPOSE);
    return std::cos(angle) * std::sqrt(1.0 - ratio * ratio);
}

void set_bed_angle(int i, int j, double angle) {
    normk[i][j][1][0] = std::sin(angle);
    normk[i][j][1][1] = 0.0;
    normk[i][j][1][2] = std::cos(angle);
}

} // namespace

// A bed sloping along the channel: the grid's own bed normal gives Lane's factor.
TEST(SlopeFactor, SlopingBedOfTheGridGivesLanesFactor) {
    Channel channel = straight_channel();
    channel.bedslope = 0.1;
    ASSERT_TRUE(sedtest::start_channel(channel));
    slopefactor();
    const double expected = lane_factor(std::atan(0.1));
    for (int i = 2; i <= xnumber; i++) {
        for (int j = 2; j <= ynumber; j++) {
            EXPECT_NEAR(bedslopefactor[i][j], expected, 1e-12) << i << " " << j;
        }
    }
}

TEST(SlopeFactor, AnglesFromFlatToBeyondRepose) {
    ASSERT_TRUE(sedtest::start_channel(straight_channel()));
    struct Case {
        double angle;    // rad
        double expected; // factor
    };
    // From the angle where tan(a) = 0.9 tan(repose) on, the factor keeps that ratio.
    const double limitangle = std::atan(0.9 * std::tan(REPOSE));
    const Case cases[] = {
        {0.0, 1.0},
        {0.3, lane_factor(0.3)},
        {limitangle, std::cos(limitangle) * std::sqrt(0.19)},
        {REPOSE, std::cos(REPOSE) * std::sqrt(0.19)},
        {1.2, std::cos(1.2) * std::sqrt(0.19)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.angle);
        set_bed_angle(3, 3, c.angle);
        slopefactor();
        EXPECT_NEAR(bedslopefactor[3][3], c.expected, 1e-12);
    }
}

// A unit normal rounded a hair above 1 is a flat bed, not a NaN.
TEST(SlopeFactor, NormalRoundedAboveOneIsFlat) {
    ASSERT_TRUE(sedtest::start_channel(straight_channel()));
    normk[2][2][1][2] = 1.0 + 4e-16;
    slopefactor();
    EXPECT_EQ(bedslopefactor[2][2], 1.0);
}

// The ghost cross-sections at the ends take no slope effect; the side rows are left alone.
TEST(SlopeFactor, EndsAreOneAndSideRowsUntouched) {
    Channel channel = straight_channel();
    channel.bedslope = 0.2;
    ASSERT_TRUE(sedtest::start_channel(channel));
    sedtest::each_column([](int i, int j) { bedslopefactor[i][j] = -7.0; });
    slopefactor();
    for (int j = 2; j <= ynumber; j++) {
        EXPECT_EQ(bedslopefactor[1][j], 1.0);
        EXPECT_EQ(bedslopefactor[xnumber + 1][j], 1.0);
    }
    for (int i = 1; i <= xnumber + 1; i++) {
        EXPECT_EQ(bedslopefactor[i][1], -7.0);
        EXPECT_EQ(bedslopefactor[i][ynumber + 1], -7.0);
    }
}
