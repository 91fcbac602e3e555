// Bed-slope angles against the near-bed flow, the slope limiter on them, and the slope factor.
#include "bedgrid.h"
#include "common/arrays.h"
#include "common/control.h"
#include "common/grid.h"
#include "sediment/sediment.h"
#include "setup/setup.h"
#include "support/fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace {

constexpr double DEG = M_PI / 180.0;
// The bed-slope routines take pi as 3.1415926: angles agree with exact ones to about 1e-7.
constexpr double ANGLE_TOLERANCE = 1e-6;

void set_flow(double u, double v) {
    for (int i = 1; i <= xnumber + 1; i++) {
        for (int j = 1; j <= ynumber + 1; j++) {
            xvel[i][j][2] = u;
            yvel[i][j][2] = v;
        }
    }
}

// A plane bed z = 1 + gx x + gy y under a level surface at 5 m.
void plane_bed(double gx, double gy) {
    lay_bed([gx, gy](double x, double y) { return 1.0 + gx * x + gy * y; }, 5.0);
}

} // namespace

// On a plane bed the slope angles are the arctangents of its gradient: along the flow positive
// where the bed falls in the flow direction, across it positive where it falls to the right of
// the flow; on a straight and on a skewed grid alike.
TEST(BedSlope, PlaneBedGivesTheArctangentOfItsGradient) {
    const double gx = 0.05;
    const double gy = -0.12;
    struct Flow {
        double u, v;
        double along, across; // expected angles, rad
    };
    const Flow flows[] = {
        {1.0, 0.0, -std::atan(gx), -std::atan(gy)},  // along +x: the bed rises along x
        {-0.5, 0.0, std::atan(gx), std::atan(gy)},   // along -x
        {0.0, 2.0, -std::atan(gy), std::atan(gx)},   // along +y: the bed falls along y
        {0.0, -1.0, std::atan(gy), -std::atan(gx)},  // along -y
        {0.0, 5e-7, -std::atan(gx), -std::atan(gy)}, // a still bed cell counts as along +x
        {1.0, -1.0, -(std::atan(gx) - std::atan(gy)) / std::sqrt(2.0),
         -(std::atan(gx) + std::atan(gy)) / std::sqrt(2.0)}, // diagonal towards +x, -y
    };
    for (Channel channel : {straight_channel(), skewed_channel()}) {
        ASSERT_TRUE(build_channel(channel));
        plane_bed(gx, gy);
        for (const Flow& flow : flows) {
            SCOPED_TRACE(testing::Message()
                         << "skew " << channel.skew << " u=" << flow.u << " v=" << flow.v);
            set_flow(flow.u, flow.v);
            for (int i = 2; i <= xnumber; i++) {
                for (int j = 2; j <= ynumber; j++) {
                    const BedSlope slope = bedslope(i, j);
                    EXPECT_NEAR(slope.longitudinal, flow.along, ANGLE_TOLERANCE);
                    EXPECT_NEAR(slope.transverse, flow.across, ANGLE_TOLERANCE);
                }
            }
        }
    }
}

// The critical angle grows linearly from s1 - s2 to s1 + s2 degrees over the longitudinal
// angles -s1 .. s1 and stays constant beyond.
TEST(BedSlope, CriticalAngleFollowsTheLongitudinalSlope) {
    struct Case {
        double s1, s2;
        double along;    // longitudinal angle, degrees (flow along +x)
        double critical; // degrees
    };
    const Case cases[] = {
        {30.0, 10.0, 0.0, 30.0},
        {30.0, 10.0, 15.0, 35.0},
        {30.0, 10.0, -15.0, 25.0},
        {30.0, 10.0, 40.0, 40.0},
        {30.0, 10.0, -40.0, 20.0},
        {0.0, 5.0, 0.0, -5.0}, // no base angle: the last test that holds decides
    };
    ASSERT_TRUE(build_channel(straight_channel()));
    set_flow(1.0, 0.0);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "s1 " << c.s1 << " s2 " << c.s2 << " along " << c.along);
        slopeangle1 = c.s1;
        slopeangle2 = c.s2;
        plane_bed(-std::tan(c.along * DEG), 0.0);
        EXPECT_NEAR(bedslope(3, 3).critical, c.critical * DEG, ANGLE_TOLERANCE);
    }
}

// Slope factors against their physics: a flat bed needs the flat-bed critical shear (factor 1)
// by the relations 1, 2 and 5 and 0.954 by the power fit 4; Lane's side-slope relation gives
// cos g sqrt(1 - tan^2 g / tan^2 phi); a transverse slope beyond phi falls back, and a negative
// factor becomes 0.01; an unknown relation gives 0.
TEST(SlopeFactor, RelationsOnFlatAndSideSlopes) {
    struct Case {
        int relation;
        double gy;     // transverse bed gradient (flow along +x)
        double psi;    // F 240 sixth value
        double factor; // expected
    };
    const double phi = 32.0 * DEG;
    const double side = 0.3;
    const double lane =
        std::cos(std::atan(side)) * std::sqrt(1.0 - side * side / (std::tan(phi) * std::tan(phi)));
    const Case cases[] = {
        {1, 0.0, 0.0, 1.0},
        {2, 0.0, 0.0, 1.0},
        {4, 0.0, 0.0, 0.954},
        {5, 0.0, 0.0, 1.0},
        {1, side, 0.0, lane},
        {1, -side, 0.0, lane},
        {1, std::tan(38.0 * DEG), 0.0, 0.01}, // beyond phi: F1 = -(g/P)(1 - g/P) < 0
        {6, 0.0, 0.0, 0.0},
    };
    ASSERT_TRUE(build_channel(straight_channel()));
    set_flow(1.0, 0.0);
    slopeangle1 = 32.0;
    slopeangle2 = 10.0;
    slopevalue7 = 0.85;
    slopeint3 = 1000; // no column is downstream of the slope effect
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "relation " << c.relation << " gy " << c.gy);
        slopeoption = c.relation;
        slopevalue6 = c.psi;
        plane_bed(0.0, c.gy);
        EXPECT_NEAR(cellslopefactor(3, 3), c.factor, 1e-6);
    }
}

// The fall-back of the power fit on a bed steeper along the flow than phi, the column limits
// of F 240 (upstream 10, downstream 1) and the defaults, which put every column downstream.
TEST(SlopeFactor, FallBackAndColumnLimits) {
    ASSERT_TRUE(build_channel(straight_channel()));
    set_flow(1.0, 0.0);
    slopeoption = 4;
    slopeangle1 = 30.0;
    slopeangle2 = 0.0;
    slopevalue6 = 2.0;
    plane_bed(-1.0, 0.0);                         // 45 degrees downhill along the flow
    EXPECT_DOUBLE_EQ(cellslopefactor(3, 3), 1.0); // F 240 second and third values 0
    slopeint3 = 1000;
    // sigma is a right angle for a unit normal, up to the rounding of |n|^2 inside acos.
    EXPECT_NEAR(cellslopefactor(3, 3), 2.0 / (1.570796325 + 1e-7) + 0.1, 1e-6);
    slopeint2 = 4;
    EXPECT_DOUBLE_EQ(cellslopefactor(3, 3), 10.0);
    EXPECT_NE(cellslopefactor(4, 3), 10.0);
}

// A critical angle of zero (F 240 angles 0) or below leaves every relation with a defined
// factor, on a flat bed and on a sloping one; a relation without a value gives the smallest
// factor, 0.01.
TEST(SlopeFactor, NoCriticalAngleStaysDefined) {
    ASSERT_TRUE(build_channel(straight_channel()));
    set_flow(1.0, 0.0);
    slopeint3 = 1000;
    const double angles[][2] = {{0.0, 0.0}, {0.0, 10.0}, {5.0, 15.0}};
    for (const auto& angle : angles) {
        slopeangle1 = angle[0];
        slopeangle2 = angle[1];
        for (double gradient : {0.0, 0.2, -0.2}) {
            plane_bed(gradient, 0.5 * gradient);
            for (int relation = 1; relation <= 5; relation++) {
                slopeoption = relation;
                const double factor = cellslopefactor(3, 3);
                EXPECT_TRUE(std::isfinite(factor) && factor >= 0.0)
                    << "s1 " << angle[0] << " s2 " << angle[1] << " gradient " << gradient
                    << " relation " << relation << ": " << factor;
                if (angle[0] == 0.0 && angle[1] == 0.0 && gradient == 0.0 && relation != 3) {
                    EXPECT_EQ(factor, 0.01) << "relation " << relation;
                }
            }
        }
    }
}

// A bed cell steeper than its critical angle is put on the plane 2 degrees flatter, through
// the mean level of its corners, so the bed volume of the column stays; level 1 follows the
// flattened bed at once.
TEST(BedSlopeAngles, SteepColumnIsFlattenedKeepingItsVolume) {
    for (Channel channel : {straight_channel(), skewed_channel()}) {
        channel.xnumber = 2;
        channel.ynumber = 2;
        ASSERT_TRUE(build_channel(channel));
        fluid_cells();
        slopeoption = 1;
        slideoption = 1;
        slopeangle1 = 30.0;
        slopeangle2 = 10.0;
        set_flow(0.0, 0.5);
        plane_bed(0.4, -0.9); // about 44 degrees, rising to the left of the flow
        const BedSlope before = bedslope(2, 2);
        ASSERT_GT(std::acos(normk[2][2][1][2]), before.critical);
        const GridLevels old = grid_levels();
        bedslope_angles();
        double change = 0.0;
        for (int i = 1; i <= 2; i++) {
            for (int j = 1; j <= 2; j++) {
                change += zc[i][j][0] - old[i][j][0];
                EXPECT_NEAR(zc[i][j][1], zc[i][j][0], 1e-12);
            }
        }
        EXPECT_NEAR(change, 0.0, 1e-12);
        const double nx = normk[2][2][1][0];
        const double ny = normk[2][2][1][1];
        metric();
        EXPECT_NEAR(std::acos(normk[2][2][1][2]), before.critical - 2.0 * DEG, ANGLE_TOLERANCE);
        // The slope keeps its direction.
        EXPECT_NEAR(std::atan2(normk[2][2][1][1], normk[2][2][1][0]), std::atan2(ny, nx), 1e-12);
    }
}

// A steep bank along the side of a wider grid: its corners on the grid's edge stand for half
// the plan area of the inner ones, so the plane of a flattened column passes through the mean
// of its corners weighted with those areas. Every sweep keeps the bed volume of the grid (a
// plane through the plain mean, corners overwritten by the next column, made bed out of
// nothing), lays level 1 onto the moved bed, and the sweeps bring every column to within its
// critical angle.
TEST(BedSlopeAngles, SweepsKeepTheBedVolumeOfTheGrid) {
    for (Channel channel : {straight_channel(), skewed_channel()}) {
        SCOPED_TRACE(testing::Message() << "skew " << channel.skew);
        ASSERT_TRUE(build_channel(channel));
        fluid_cells();
        set_flow(1.0, 0.0);
        slopeoption = 1;
        slopeangle1 = 20.0;
        slopeangle2 = 5.0;
        const double bank = yc[2][ynumber - 1];
        lay_bed([bank](double, double y) { return y > bank ? 1.0 + 1.2 * (y - bank) : 1.0; }, 5.0);
        double steepest = 0.0;
        for (int sweeps : {1, 200}) {
            lay_bed([bank](double, double y) { return y > bank ? 1.0 + 1.2 * (y - bank) : 1.0; },
                    5.0);
            slideoption = sweeps;
            const GridLevels before = grid_levels();
            bedslope_angles();
            EXPECT_NEAR(bed_volume_change(before), 0.0, 1e-12);
            steepest = 0.0;
            for (int i = 1; i <= xnumber; i++) {
                for (int j = 1; j <= ynumber; j++) {
                    EXPECT_NEAR(zc[i][j][1], zc[i][j][0], 1e-12) << i << " " << j;
                    EXPECT_EQ(zc[i][j][znumber], before[i][j][znumber]);
                }
            }
            for (int i = 2; i <= xnumber; i++) {
                for (int j = 2; j <= ynumber; j++) {
                    steepest =
                        std::max(steepest, std::acos(bednormal(i, j).z) - bedslope(i, j).critical);
                }
            }
        }
        EXPECT_LT(steepest, 1e-6);
    }
}

// A corner that the plane would take below its fixed bed stops on it: the correction of the
// column is scaled back as a whole, so its volume still stays.
TEST(BedSlopeAngles, FixedBedScalesTheCorrectionBack) {
    Channel channel = straight_channel();
    channel.xnumber = 2;
    channel.ynumber = 2;
    ASSERT_TRUE(build_channel(channel));
    fluid_cells();
    set_flow(1.0, 0.0);
    slopeoption = 1;
    slideoption = 1;
    slopeangle1 = 20.0;
    plane_bed(0.0, 1.5);
    // The higher corners may go down 5 cm only.
    for (int i = 1; i <= 2; i++) {
        bedlevels[3][i][2] = zc[i][2][0] - 0.05;
        bedlevels[3][i][1] = zc[i][1][0] - 10.0;
    }
    const GridLevels before = grid_levels();
    bedslope_angles();
    EXPECT_NEAR(bed_volume_change(before), 0.0, 1e-12);
    for (int i = 1; i <= 2; i++) {
        EXPECT_NEAR(zc[i][2][0], bedlevels[3][i][2], 1e-12);
        EXPECT_NEAR(zc[i][1][0] - before[i][1][0], 0.05, 1e-12);
    }
}

// Nothing happens without sweeps (F 56 first value 0), on a bed flatter than its critical
// angle, and on a level bed whose critical angle is negative (no direction to flatten along).
TEST(BedSlopeAngles, BedsLeftAlone) {
    struct Case {
        const char* name;
        int sweeps;
        double s1, s2;
        double gx;
    };
    const Case cases[] = {{"no sweeps", 0, 30.0, 10.0, 1.5},
                          {"flatter than critical", 3, 30.0, 0.0, std::tan(29.9 * DEG)},
                          {"level bed, negative critical angle", 1, 0.0, 5.0, 0.0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(build_channel(straight_channel()));
        set_flow(1.0, 0.0);
        slideoption = c.sweeps;
        slopeoption = 1;
        slopeangle1 = c.s1;
        slopeangle2 = c.s2;
        plane_bed(c.gx, 0.0);
        const GridLevels before = grid_levels();
        bedslope_angles();
        EXPECT_EQ(grid_levels(), before);
    }
}
