// Grid metric: face areas and normals, half lengths, plan areas and volumes against the
// geometry of the corner points, and the faults of a broken grid.
#include "common/arrays.h"
#include "common/control.h"
#include "common/exitstatus.h"
#include "common/grid.h"
#include "common/log.h"
#include "common/runstate.h"
#include "setup/setup.h"
#include "support/fixture.h"
#include "support/project.h"

#include <gtest/gtest.h>

#include "cellgeometry.h"

#include <cmath>
#include <filesystem>
#include <string>

namespace {

// Round-off allowance for sums of a few products of lengths of order 1 m.
constexpr double ROUNDOFF = 1e-12;

int count_of(const std::string& text, const std::string& part) {
    int count = 0;
    for (std::size_t at = text.find(part); at != std::string::npos;
         at = text.find(part, at + part.size())) {
        count++;
    }
    return count;
}

void recompute_geometry() {
    metric();
    multiblock_setup();
}

} // namespace

TEST(Metric, RectangularBoxIsExact) {
    ProjectDir project;
    const Channel channel = straight_channel();
    ASSERT_TRUE(build_channel(channel));
    const double dx = channel.length / (channel.xnumber - 1);
    const double dy = channel.width / (channel.ynumber - 1);
    const double dz = channel.depth / (channel.znumber - 1);
    double total = 0.0;
    for (int i = 2; i <= xnumber; i++) {
        for (int j = 2; j <= ynumber; j++) {
            EXPECT_NEAR(planarea[i][j], dx * dy, ROUNDOFF);
            EXPECT_NEAR(halfdx[i][j][0], 0.5 * dx, ROUNDOFF);
            EXPECT_NEAR(halfdy[i][j][0], 0.5 * dy, ROUNDOFF);
            EXPECT_NEAR(halfdz[i][j][0], 0.5 * channel.depth, ROUNDOFF);
            EXPECT_NEAR(bedhalfdz[i][j], 0.5 * dz, ROUNDOFF);
            EXPECT_NEAR(vecix[i][j], dx, ROUNDOFF);
            EXPECT_NEAR(veciy[i][j], 0.0, ROUNDOFF);
            EXPECT_NEAR(vecjx[i][j], 0.0, ROUNDOFF);
            EXPECT_NEAR(vecjy[i][j], dy, ROUNDOFF);
            EXPECT_EQ(volume[i][j][1], 0.0);
            EXPECT_EQ(halfdz[i][j][1], halfdz[i][j][2]);
            EXPECT_EQ(halfdz[i][j][znumber + 2], halfdz[i][j][znumber]);
            for (int k = 1; k <= znumber; k++) {
                EXPECT_NEAR(areak[i][j][k], dx * dy, ROUNDOFF);
                EXPECT_NEAR(normk[i][j][k][0], 0.0, ROUNDOFF);
                EXPECT_NEAR(normk[i][j][k][1], 0.0, ROUNDOFF);
                EXPECT_NEAR(normk[i][j][k][2], 1.0, ROUNDOFF);
            }
            for (int k = 2; k <= znumber; k++) {
                EXPECT_NEAR(areai[i][j][k], dy * dz, ROUNDOFF);
                EXPECT_NEAR(areaj[i][j][k], dx * dz, ROUNDOFF);
                EXPECT_NEAR(halfdx[i][j][k], 0.5 * dx, ROUNDOFF);
                EXPECT_NEAR(halfdy[i][j][k], 0.5 * dy, ROUNDOFF);
                EXPECT_NEAR(halfdz[i][j][k], 0.5 * dz, ROUNDOFF);
                EXPECT_NEAR(volume[i][j][k], dx * dy * dz, ROUNDOFF);
                EXPECT_NEAR(veckz[i][j][k], dz, ROUNDOFF);
                EXPECT_NEAR(veciz[i][j][k], 0.0, ROUNDOFF);
                EXPECT_NEAR(vecjz[i][j][k], 0.0, ROUNDOFF);
                total += volume[i][j][k];
            }
        }
    }
    for (int i = 1; i <= xnumber; i++) {
        for (int j = 2; j <= ynumber; j++) {
            EXPECT_NEAR(normi[i][j][0], 1.0, ROUNDOFF);
            EXPECT_NEAR(normi[i][j][1], 0.0, ROUNDOFF);
            EXPECT_NEAR(areai[i][j][0], dy * channel.depth, ROUNDOFF);
        }
    }
    for (int i = 2; i <= xnumber; i++) {
        for (int j = 1; j <= ynumber; j++) {
            EXPECT_NEAR(normj[i][j][0], 0.0, ROUNDOFF);
            EXPECT_NEAR(normj[i][j][1], 1.0, ROUNDOFF);
            EXPECT_NEAR(areaj[i][j][0], dx * channel.depth, ROUNDOFF);
        }
    }
    EXPECT_NEAR(total, channel.length * channel.width * channel.depth, 1e-11);
    // A well-formed grid leaves no warning or error in the log.
    const std::string log = read_file("boogie");
    EXPECT_EQ(log.find("metric"), std::string::npos) << log;
    EXPECT_EQ(log.find("mirrored"), std::string::npos) << log;
}

// A skewed, sloping channel with uneven layers, its grid lines then moved by different amounts
// in plan and in level: every cell still closes and every column keeps its plan area.
TEST(Metric, DistortedCellsCloseAndKeepTheirPlanArea) {
    ProjectDir project;
    const Channel channel = skewed_channel();
    ASSERT_TRUE(build_channel(channel));
    for (const bool distorted : {false, true}) {
        if (distorted) {
            distort_grid(0.3, 0.08, 0.02, 0.05);
            recompute_geometry();
        }
        double volumes = 0.0;
        double columns = 0.0;
        for (int i = 2; i <= xnumber; i++) {
            for (int j = 2; j <= ynumber; j++) {
                EXPECT_NEAR(planarea[i][j], shoelace_area(i, j), ROUNDOFF);
                // Mean depth of the column's four grid lines.
                double depth = 0.0;
                for (const auto& [ci, cj] :
                     {std::pair{i - 1, j - 1}, {i - 1, j}, {i, j - 1}, {i, j}}) {
                    depth += 0.25 * (zc[ci][cj][znumber] - zc[ci][cj][1]);
                }
                columns += planarea[i][j] * depth;
                EXPECT_NEAR(2.0 * halfdz[i][j][0], depth, ROUNDOFF);
                for (int k = 2; k <= znumber; k++) {
                    const Closure sum = face_sum(i, j, k);
                    EXPECT_NEAR(sum.x, 0.0, ROUNDOFF) << i << " " << j << " " << k;
                    EXPECT_NEAR(sum.y, 0.0, ROUNDOFF) << i << " " << j << " " << k;
                    EXPECT_NEAR(sum.z, 0.0, ROUNDOFF) << i << " " << j << " " << k;
                    volumes += volume[i][j][k];
                    // Half lengths are half the cell vectors; half heights half the mean edge.
                    EXPECT_NEAR(halfdx[i][j][k],
                                0.5 * std::sqrt(vecix[i][j] * vecix[i][j] +
                                                veciy[i][j] * veciy[i][j] +
                                                veciz[i][j][k] * veciz[i][j][k]),
                                ROUNDOFF);
                    EXPECT_NEAR(halfdy[i][j][k],
                                0.5 * std::sqrt(vecjx[i][j] * vecjx[i][j] +
                                                vecjy[i][j] * vecjy[i][j] +
                                                vecjz[i][j][k] * vecjz[i][j][k]),
                                ROUNDOFF);
                    EXPECT_NEAR(halfdz[i][j][k], 0.5 * veckz[i][j][k], ROUNDOFF);
                }
            }
        }
        EXPECT_NEAR(volumes, columns, 1e-11);
        if (!distorted) {
            // The skewed grid is a parallelogram: its volume is length x width x depth.
            EXPECT_NEAR(volumes, channel.length * channel.width * channel.depth, 1e-11);
        }
    }
}

// j running against y turns every column: the grid is computed as it stands, and the first
// mirrored cell is named once in the log.
TEST(Metric, MirroredGridIsComputedAndReportedOnce) {
    ProjectDir project;
    ASSERT_TRUE(build_channel(straight_channel()));
    for (int i = 1; i <= xnumber; i++) {
        for (int j = 1; j <= ynumber; j++) {
            yc[i][j] = -yc[i][j];
        }
    }
    metric();
    for (int i = 2; i <= xnumber; i++) {
        for (int j = 2; j <= ynumber; j++) {
            EXPECT_LT(planarea[i][j], 0.0);
            EXPECT_NEAR(normk[i][j][2][2], -1.0, ROUNDOFF);
            EXPECT_LT(volume[i][j][2], 0.0);
        }
    }
    const std::string log = read_file("boogie");
    EXPECT_EQ(count_of(log, "mirrored"), 1) << log;
    EXPECT_NE(log.find("mirrored cell i=2 j=2 "), std::string::npos) << log;
}

// Cross-section 3 laid onto cross-section 2: the level faces of column 3 have no area. That
// ends the run at the first of them, unless block joints end at cross-section 2, each of which
// gives the faces of the seam column the doubled area 1e-5 (their geometry is rebuilt later).
TEST(Metric, CollapsedLevelFace) {
    struct Case {
        int joints;
        bool ends;
    };
    const Case cases[] = {{0, true}, {1, false}, {2, false}};
    for (const Case& c : cases) {
        ProjectDir project;
        ASSERT_TRUE(build_channel(straight_channel()));
        for (int j = 1; j <= ynumber; j++) {
            xc[3][j] = xc[2][j];
            yc[3][j] = yc[2][j];
        }
        MBNo = c.joints;
        for (int n = 1; n <= c.joints; n++) {
            MBfirst[n] = 2;
        }
        if (c.ends) {
            EXPECT_EXIT(metric(), ::testing::ExitedWithCode(shell_status(ExitStatus::grid)),
                        "Error in osimetric-44 for i=3 j=2 k=1");
            EXPECT_NE(read_file("boogie").find(" Error in osimetric-44 for i=3 j=2 k=1\n"),
                      std::string::npos);
            continue;
        }
        metric();
        for (int j = 2; j <= ynumber; j++) {
            for (int k = 1; k <= znumber; k++) {
                EXPECT_NEAR(areak[3][j][k], 0.5e-5 * c.joints, 1e-15);
                EXPECT_EQ(normk[3][j][k][2], 0.0);
            }
        }
    }
}

// Two coinciding points on grid line 3: the rest of that line's i-face normals stay zero, the
// log names the two points, and the run goes on.
TEST(Metric, CoincidingPointsLeaveTheirNormalsAtZero) {
    ProjectDir project;
    ASSERT_TRUE(build_channel(straight_channel()));
    xc[3][3] = xc[3][2];
    yc[3][3] = yc[3][2];
    metric();
    EXPECT_NE(read_file("boogie").find(
                  "\n\n Error in metric: zero distance between points (3,3) and (3,2)\n\n\n"),
              std::string::npos);
    EXPECT_NEAR(normi[3][2][0], 1.0, ROUNDOFF);
    for (int j = 3; j <= ynumber; j++) {
        EXPECT_EQ(normi[3][j][0], 0.0);
        EXPECT_EQ(normi[3][j][1], 0.0);
    }
    EXPECT_NEAR(normi[4][3][0], 1.0, ROUNDOFF);
}

// The same along grid line 3 in the flow direction: point (3, 3) laid onto (2, 3) leaves the
// j-face normals of cross-section 3 from that point on at zero; the next cross-section keeps
// its own.
TEST(Metric, CoincidingPointsAlongTheFlowLeaveTheirNormalsAtZero) {
    ProjectDir project;
    ASSERT_TRUE(build_channel(straight_channel()));
    xc[3][3] = xc[2][3];
    yc[3][3] = yc[2][3];
    metric();
    EXPECT_NE(read_file("boogie").find(
                  "\n\n Error in metric: zero distance between points (3,3) and (2,3)\n\n\n"),
              std::string::npos);
    EXPECT_NEAR(normj[3][2][1], 1.0, ROUNDOFF);
    for (int j = 3; j <= ynumber; j++) {
        EXPECT_EQ(normj[3][j][0], 0.0);
        EXPECT_EQ(normj[3][j][1], 0.0);
    }
    EXPECT_GT(std::hypot(normj[4][3][0], normj[4][3][1]), 0.99);
}

TEST(Metric, WithoutItsLogTheRunEnds) {
    ProjectDir project;
    ASSERT_TRUE(build_channel(straight_channel()));
    std::filesystem::remove("boogie");
    std::filesystem::create_directory("boogie");
    EXPECT_EXIT(metric(), ::testing::ExitedWithCode(shell_status(ExitStatus::file_access)), "");
    EXPECT_EXIT(multiblock_setup(),
                ::testing::ExitedWithCode(shell_status(ExitStatus::file_access)), "");
    EXPECT_EXIT(multiblock_init(), ::testing::ExitedWithCode(shell_status(ExitStatus::file_access)),
                "");
}
