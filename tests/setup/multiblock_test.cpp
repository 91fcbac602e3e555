// Block joints: the index maps across a joint, their checks, and the geometry of the seam cells
// of a side channel joined to a main channel.
#include "common/arrays.h"
#include "common/control.h"
#include "common/exitstatus.h"
#include "common/grid.h"
#include "common/log.h"
#include "setup/setup.h"
#include "support/fixture.h"
#include "support/project.h"

#include <gtest/gtest.h>

#include "cellgeometry.h"

#include <cmath>
#include <string>
#include <vector>

namespace {

constexpr double ROUNDOFF = 1e-12;

// A one-block grid with room for the joints of the index-map cases: 42 cross-sections of 6
// points.
void build_long_channel() {
    Channel channel = straight_channel();
    channel.xnumber = 42;
    channel.ynumber = 6;
    channel.znumber = 3;
    channel.length = 41.0;
    ASSERT_TRUE(build_channel(channel));
}

struct Joint {
    int first;
    int second;
};

void set_joints(const std::vector<Joint>& joints) {
    MBNo = static_cast<int>(joints.size());
    for (int n = 1; n <= MBNo; n++) {
        MBfirst[n] = joints[n - 1].first;
        MBsecond[n] = joints[n - 1].second;
    }
}

std::string after(const std::string& text, const std::string& mark) {
    const std::size_t at = text.find(mark);
    return at == std::string::npos ? std::string() : text.substr(at);
}

} // namespace

// The joint MBfirst 40 on a grid of 6 points per cross-section: seam cells (41, 2..6) lie along
// the right side of cross-sections 10..14 (i rising with j) or, for MBsecond -10, along the
// left side of cross-sections 14..10 (i falling as j rises).
TEST(MultiBlockMaps, JoinedSeamCellsPointBothWays) {
    for (const int second : {10, -10}) {
        ProjectDir project;
        build_long_channel();
        // Stale entries from an earlier grid are cleared.
        Pi1MB[5][3][0] = 7;
        Pj2MB[30][0] = 9;
        set_joints({{40, second}});
        multiblock_init();
        std::string expectedlog;
        for (int i = 2; i <= xnumber; i++) {
            for (int j = 2; j <= ynumber; j++) {
                if (i == 41) {
                    const int linked = second > 0 ? second + j - 2 : -second + ynumber - j;
                    const int sidecell = second > 0 ? 2 : ynumber;
                    EXPECT_EQ(Pi1MB[i][j][0], linked) << j;
                    EXPECT_EQ(Pi1MB[i][j][1], sidecell) << j;
                    EXPECT_EQ(Pi1MB[i][j][2], second > 0 ? 3 : ynumber - 1) << j;
                    const int* back = second > 0 ? Pj1MB[linked] : Pj2MB[linked];
                    EXPECT_EQ(back[0], 41);
                    EXPECT_EQ(back[1], j);
                } else {
                    EXPECT_EQ(Pi1MB[i][j][0], 0);
                }
            }
            const bool rightlinked = second > 0 && i >= 10 && i <= 14;
            const bool leftlinked = second < 0 && i >= 10 && i <= 14;
            EXPECT_EQ(Pj1MB[i][0] != 0, rightlinked) << i;
            EXPECT_EQ(Pj2MB[i][0] != 0, leftlinked) << i;
        }
        const std::string log = read_file("boogie");
        if (second > 0) {
            EXPECT_NE(log.find("Pi1MB(41,2)=10 2\nPi1MB(41,3)=11 2\n"), std::string::npos);
            EXPECT_NE(log.find("Pj1MB(10)= 41 2\n"), std::string::npos);
            EXPECT_NE(log.find("Pj1MB(14)= 41 6\n"), std::string::npos);
        } else {
            EXPECT_NE(log.find("Pi1MB(41,2)=14 6\nPi1MB(41,3)=13 6\n"), std::string::npos);
            EXPECT_NE(log.find("Pj2MB(10)= 41 6\n"), std::string::npos);
            EXPECT_NE(log.find("Pj2MB(14)= 41 2\n"), std::string::npos);
        }
        const std::string ending = "Have not found errors in Multi-block initiation\n";
        EXPECT_EQ(log.substr(log.size() - ending.size()), ending);
        EXPECT_EQ(log.find("Multi-block initiation of"), std::string::npos);
    }
}

TEST(MultiBlockMaps, OneBlockHasEmptyMaps) {
    ProjectDir project;
    build_long_channel();
    Pj1MB[12][0] = 5;
    Pi1MB[20][4][1] = 2;
    set_joints({});
    multiblock_init();
    EXPECT_EQ(Pj1MB[12][0], 0);
    EXPECT_EQ(Pi1MB[20][4][1], 0);
    EXPECT_EQ(after(read_file("boogie"), "Multi-block"), "Multi-block initiation of 0 blocks\n");
}

// Joints whose maps contradict each other end the run with code 1 and the message naming the
// first contradiction found; joints whose cells would lie outside the interior of the grid are
// an input error of W 3.
TEST(MultiBlockMaps, BrokenJointsEndTheRun) {
    struct Case {
        const char* name;
        std::vector<Joint> joints;
        std::string message;
    };
    const std::string inputerror = "Input error for W 3 in control\n";
    const Case cases[] = {
        // Two right-side joints sharing the cross-sections 8 and 9.
        {"overlap right", {{20, 5}, {30, 8}}, "Error, MB-6 indekser: 21 8 31 5 2"},
        // Two left-side joints sharing the cross-sections 8 and 9.
        {"overlap left", {{20, -5}, {30, -8}}, "Error, MB-7 indekser: 21 9 31 2 6"},
        // A second joint at the same seam cross-section replaces the first one's seam cells.
        {"same seam", {{20, 5}, {20, 12}}, "Error, MB-1 indekser: 5 21 12 3 2 2"},
        {"same seam other side", {{20, 10}, {20, -6}}, "Error, MB-2 indekser: 10 21 10 5 2 6"},
        {"second 1", {{20, 1}}, inputerror},
        {"second 0", {{20, 0}}, inputerror},
        {"second -1", {{20, -1}}, inputerror},
        {"beyond the last section", {{20, 39}}, inputerror},
        {"beyond the last section left", {{20, -39}}, inputerror},
        {"seam beyond the grid", {{42, 5}}, inputerror},
        {"seam before the grid", {{0, 5}}, inputerror},
        {"later joint bad", {{20, 5}, {30, 40}}, inputerror},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ProjectDir project;
        build_long_channel();
        set_joints(c.joints);
        EXPECT_EXIT(multiblock_init(), ::testing::ExitedWithCode(shell_status(ExitStatus::input)),
                    "");
        const std::string log = read_file("boogie");
        EXPECT_NE(log.find(c.message), std::string::npos) << log;
        // The log has no success line.
        EXPECT_EQ(log.find("Have not found errors"), std::string::npos);
    }
}

TEST(MultiBlockMaps, JointsAtTheEdgesOfTheInteriorAreAccepted) {
    ProjectDir project;
    build_long_channel();
    // Right side up to the last cross-section, left side from the second.
    set_joints({{41, 38}, {30, -2}});
    multiblock_init();
    EXPECT_EQ(Pj1MB[42][0], 42);
    EXPECT_EQ(Pj1MB[42][1], ynumber);
    EXPECT_EQ(Pj2MB[2][0], 31);
    EXPECT_EQ(Pj2MB[2][1], ynumber);
    EXPECT_EQ(Pi1MB[31][2][0], 6);
}

// A side channel of three cross-sections leaves the sloping main channel at right angles: from
// its right side at cross-sections 2..5 (joint 2) or from its left side at cross-sections 5..2
// (joint -2). The seam cells then are rectangles in plan, branchspacing by the main channel's
// cross-section spacing, whose bed falls along their j direction with the channel's slope.
class SeamCells : public ::testing::TestWithParam<int> {};

TEST_P(SeamCells, TakeTheGeometryOfTheirRealCorners) {
    ProjectDir project;
    const Channel channel = branched_channel(GetParam());
    ASSERT_TRUE(build_channel(channel));
    const int s = MBfirst[1] + 1;
    ASSERT_EQ(s, xnumber - channel.branchsections + 1);
    const double along = GetParam() > 0 ? 1.0 : -1.0; // the seam cells' j runs along +-x
    const double dx = channel.length / (MBfirst[1] - 1);
    const double d = channel.branchspacing;
    const double slope = channel.bedslope;
    const double tilt = std::sqrt(1.0 + slope * slope);
    for (int j = 2; j <= ynumber; j++) {
        SCOPED_TRACE(j);
        EXPECT_NEAR(planarea[s][j], dx * d, ROUNDOFF);
        EXPECT_NEAR(vecix[s][j], 0.0, ROUNDOFF);
        EXPECT_NEAR(veciy[s][j], -along * d, ROUNDOFF);
        EXPECT_NEAR(vecjx[s][j], along * dx, ROUNDOFF);
        EXPECT_NEAR(vecjy[s][j], 0.0, ROUNDOFF);
        EXPECT_NEAR(halfdx[s][j][0], 0.5 * d, ROUNDOFF);
        EXPECT_NEAR(halfdy[s][j][0], 0.5 * dx, ROUNDOFF);
        EXPECT_NEAR(halfdz[s][j][0], 0.5 * channel.depth, ROUNDOFF);
        EXPECT_NEAR(normj[s][j][0], along, ROUNDOFF);
        EXPECT_NEAR(normj[s][j][1], 0.0, ROUNDOFF);
        EXPECT_NEAR(areaj[s][j][0], d * channel.depth, ROUNDOFF);
        for (int k = 1; k <= znumber; k++) {
            EXPECT_NEAR(areak[s][j][k], dx * d * tilt, ROUNDOFF);
            EXPECT_NEAR(normk[s][j][k][0], slope / tilt, ROUNDOFF);
            EXPECT_NEAR(normk[s][j][k][1], 0.0, ROUNDOFF);
            EXPECT_NEAR(normk[s][j][k][2], 1.0 / tilt, ROUNDOFF);
        }
        for (int k = 2; k <= znumber; k++) {
            const double layer = zc[s][j][k] - zc[s][j][k - 1];
            EXPECT_NEAR(volume[s][j][k], dx * d * layer, ROUNDOFF);
            EXPECT_NEAR(halfdz[s][j][k], 0.5 * layer, ROUNDOFF);
            EXPECT_NEAR(veckz[s][j][k], layer, ROUNDOFF);
            EXPECT_NEAR(halfdx[s][j][k], 0.5 * d, ROUNDOFF);
            EXPECT_NEAR(halfdy[s][j][k], 0.5 * dx * tilt, ROUNDOFF);
            EXPECT_NEAR(veciz[s][j][k], 0.0, ROUNDOFF);
            EXPECT_NEAR(vecjz[s][j][k], -along * slope * dx, ROUNDOFF);
            EXPECT_NEAR(areaj[s][j][k], d * layer, ROUNDOFF);
        }
        EXPECT_NEAR(bedhalfdz[s][j], 0.5 * (zc[s][j][2] - zc[s][j][1]), ROUNDOFF);
        EXPECT_EQ(halfdz[s][j][1], halfdz[s][j][2]);
        EXPECT_EQ(volume[s][j][1], 0.0);
    }
    // The face towards j-1 of the first seam cell.
    EXPECT_NEAR(normj[s][1][0], along, ROUNDOFF);
    EXPECT_NEAR(areaj[s][1][0], d * channel.depth, ROUNDOFF);

    // Each seam cell closes when its lower face is the side face of the cross-section it is
    // joined to; the face on grid line s-1 (the main channel's last cross-section) is not it.
    for (int j = 2; j <= ynumber; j++) {
        const int linked = Pi1MB[s][j][0];
        const int sideline = Pi1MB[s][j][1] == 2 ? 1 : ynumber;
        // Outward from the seam cell towards the main channel: +j of the main channel on its
        // right side, -j on its left side.
        const double outward = sideline == 1 ? 1.0 : -1.0;
        for (int k = 2; k <= znumber; k++) {
            double sum[3] = {0.0, 0.0, 0.0};
            for (int n = 0; n < 2; n++) {
                sum[n] += areai[s][j][k] * normi[s][j][n];
                sum[n] += outward * areaj[linked][sideline][k] * normj[linked][sideline][n];
                sum[n] += areaj[s][j][k] * normj[s][j][n] - areaj[s][j - 1][k] * normj[s][j - 1][n];
            }
            for (int n = 0; n < 3; n++) {
                sum[n] +=
                    areak[s][j][k] * normk[s][j][k][n] - areak[s][j][k - 1] * normk[s][j][k - 1][n];
            }
            for (int n = 0; n < 3; n++) {
                EXPECT_NEAR(sum[n], 0.0, ROUNDOFF) << "j " << j << " k " << k << " n " << n;
            }
            double withownface[2];
            for (int n = 0; n < 2; n++) {
                withownface[n] = sum[n] -
                                 outward * areaj[linked][sideline][k] * normj[linked][sideline][n] -
                                 areai[s - 1][j][k] * normi[s - 1][j][n];
            }
            EXPECT_GT(std::hypot(withownface[0], withownface[1]), 0.1 * areaj[s][j][k]);
        }
    }
    const std::string log = read_file("boogie");
    EXPECT_NE(log.find(GetParam() > 0 ? "MB setup for right side, Pj1(2)=10,2\n"
                                      : "MB setup for left side, Pj2(2)=10,5\n"),
              std::string::npos)
        << log;
    EXPECT_EQ(log.find("mirrored"), std::string::npos) << log;
}

// Seam cells whose real corners do not span a cell end the run with code -1: a side edge of
// no length, or the branch's first cross-section laid onto the main channel's side so that the
// level faces of the seam cells have no area.
TEST_P(SeamCells, CollapsedSeamCellEndsTheRun) {
    const bool right = GetParam() > 0;
    const double along = right ? 1.0 : -1.0;
    for (const bool onedge : {true, false}) {
        SCOPED_TRACE(onedge ? "short edge" : "flat face");
        ProjectDir project;
        const Channel channel = branched_channel(GetParam());
        ASSERT_TRUE(build_channel(channel));
        const int s = MBfirst[1] + 1;
        const double sidey = right ? 0.0 : channel.width;
        const double dx = channel.length / (MBfirst[1] - 1);
        for (int j = 1; j <= ynumber; j++) {
            yc[s][j] = sidey;
            if (!onedge) {
                // Half a cross-section on along the side, its levels following the bed slope, so
                // that the seam cell's four corner lines stand in one sloping vertical plane.
                const double shift = 0.5 * along * dx;
                xc[s][j] += shift;
                for (int k = 1; k <= znumber; k++) {
                    zc[s][j][k] -= channel.bedslope * shift;
                }
            }
        }
        EXPECT_EXIT(multiblock_setup(),
                    ::testing::ExitedWithCode(shell_status(ExitStatus::project_data)), "");
        std::string expected;
        if (onedge) {
            // The first seam cell met is the one joined to cross-section 2.
            expected =
                right ? " MB-met-Error for i=2 j=2 k=0\n" : " MB-met-Error for i=2 j=5 k=0\n";
        } else {
            expected = right ? "MultiBlock error for right side\ni=2 k=1\nia=10 ja=2\nib=10 "
                               "jb=1\nic=2 jc=1\nid=1 jd=1\n"
                             : "MultiBlock error for left side\ni=2 k=1\nia=10 ja=5\nib=10 "
                               "jb=4\nic=1 jc=5\nid=2 jd=5\n";
        }
        const std::string log = read_file("boogie");
        EXPECT_NE(log.find(expected), std::string::npos) << log;
    }
}

// The two-block grid with every grid line moved by a different amount in plan and in level:
// each seam cell takes the plan area of the quadrilateral of its real corners (two on the main
// channel's side, two of its own cross-section), its volumes add up to that area times the
// mean depth of its four corner lines, and it closes with the main channel's side face as its
// face towards i-1. Every other cell closes with its own faces.
TEST_P(SeamCells, DistortedSeamCellsFollowTheirCorners) {
    ProjectDir project;
    ASSERT_TRUE(build_channel(branched_channel(GetParam())));
    distort_grid(0.1, 0.05, 0.02, 0.03);
    metric();
    multiblock_setup();
    const int s = MBfirst[1] + 1;
    for (int i = 2; i <= xnumber; i++) {
        for (int j = 2; j <= ynumber; j++) {
            SCOPED_TRACE(testing::Message() << "cell " << i << " " << j);
            if (i != s) {
                for (int k = 2; k <= znumber; k++) {
                    const Closure sum = face_sum(i, j, k);
                    EXPECT_NEAR(sum.x, 0.0, ROUNDOFF);
                    EXPECT_NEAR(sum.y, 0.0, ROUNDOFF);
                    EXPECT_NEAR(sum.z, 0.0, ROUNDOFF);
                }
                continue;
            }
            const int linked = Pi1MB[s][j][0];
            const bool right = Pi1MB[s][j][1] == 2;
            const int sideline = right ? 1 : ynumber;
            // Back corners on the main channel's side: towards j-1 and towards j.
            const int backright[2] = {right ? linked - 1 : linked, sideline};
            const int backleft[2] = {right ? linked : linked - 1, sideline};
            const int corners[4][2] = {
                {backright[0], backright[1]}, {s, j - 1}, {s, j}, {backleft[0], backleft[1]}};
            const double plan =
                shoelace_area({plan_point(backright[0], backright[1]), plan_point(s, j - 1),
                               plan_point(s, j), plan_point(backleft[0], backleft[1])});
            EXPECT_NEAR(planarea[s][j], plan, ROUNDOFF);
            double depth = 0.0;
            double bedlayer = 0.0;
            for (const auto& corner : corners) {
                const double* levels = zc[corner[0]][corner[1]];
                depth += 0.25 * (levels[znumber] - levels[1]);
                bedlayer += 0.25 * (levels[2] - levels[1]);
            }
            EXPECT_NEAR(2.0 * halfdz[s][j][0], depth, ROUNDOFF);
            EXPECT_NEAR(2.0 * bedhalfdz[s][j], bedlayer, ROUNDOFF);
            EXPECT_EQ(halfdz[s][j][1], halfdz[s][j][2]);
            double columnvolume = 0.0;
            for (int k = 2; k <= znumber; k++) {
                columnvolume += volume[s][j][k];
            }
            EXPECT_NEAR(columnvolume, plan * depth, ROUNDOFF);
            // Half the mean of the two edges from the side of the main channel to the cell's
            // own cross-section.
            const double alongx = 0.5 * (xc[s][j] + xc[s][j - 1] - xc[backleft[0]][sideline] -
                                         xc[backright[0]][sideline]);
            const double alongy = 0.5 * (yc[s][j] + yc[s][j - 1] - yc[backleft[0]][sideline] -
                                         yc[backright[0]][sideline]);
            EXPECT_NEAR(halfdx[s][j][0], 0.5 * std::hypot(alongx, alongy), ROUNDOFF);
            // Outward from the seam cell towards the main channel: +j of the main channel on
            // its right side, -j on its left side.
            const double outward = right ? 1.0 : -1.0;
            for (int k = 2; k <= znumber; k++) {
                SCOPED_TRACE(k);
                const double sideface = outward * areaj[linked][sideline][k];
                const Closure sum = faces_but_back(s, j, k);
                EXPECT_NEAR(sum.x + sideface * normj[linked][sideline][0], 0.0, ROUNDOFF);
                EXPECT_NEAR(sum.y + sideface * normj[linked][sideline][1], 0.0, ROUNDOFF);
                EXPECT_NEAR(sum.z, 0.0, ROUNDOFF);
            }
        }
    }
    EXPECT_EQ(read_file("boogie").find("mirrored"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Sides, SeamCells, ::testing::Values(2, -2),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return info.param > 0 ? std::string("RightSide")
                                                   : std::string("LeftSide");
                         });

// The side channel laid over the main channel instead of beside it: its cells, the seam cells
// first, run clockwise. The grid is computed as it stands and the first mirrored cell, the
// first seam cell, is named once in the log.
TEST(SeamCellsMirrored, FirstMirroredSeamCellIsReportedOnce) {
    ProjectDir project;
    const Channel channel = branched_channel(2);
    ASSERT_TRUE(build_channel(channel));
    const int s = MBfirst[1] + 1;
    for (int i = s; i <= xnumber; i++) {
        for (int j = 1; j <= ynumber; j++) {
            yc[i][j] = -yc[i][j];
        }
    }
    metric();
    multiblock_setup();
    for (int j = 2; j <= ynumber; j++) {
        EXPECT_NEAR(planarea[s][j], -channel.branchspacing * channel.length / (s - 2), ROUNDOFF);
        EXPECT_LT(volume[s][j][2], 0.0);
    }
    const std::string log = read_file("boogie");
    const std::string warning = " Warning in metric: mirrored cell i=10 j=2 ";
    const std::size_t at = log.find(warning);
    EXPECT_NE(at, std::string::npos) << log;
    // One line only, though the side channel's other cells are mirrored too.
    EXPECT_EQ(log.find(" Warning"), at) << log;
    EXPECT_EQ(log.find("mirrored", at + warning.size()), std::string::npos) << log;
}
