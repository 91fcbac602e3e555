// A floodplain side channel joined to a meandering river in flood as a second block of the grid
// (W 3): the reduced example meander (make_meander.py) with a channel 300 m long leaving its
// right floodplain edge along the last straight, and a meander of other bends with one leaving
// its left edge along the straight between its bends (tests/support/side_block.py). The
// river's end is the side of the joint's first block: a G 7 record on that side (side 11) lets
// 110 of the 150 m3/s leave there, the other 40 m3/s must turn into the side channel through
// the joint and leave through its end.
//
// The steady flow converges; every figure is recomputed from the files the run wrote (result):
// the joint passes what the river's cross-sections lose through their edge, which is what the
// river's end does not take; every cross-section of the river carries the inflow less what left
// through the edge upstream of it, every cross-section of the side channel what the joint
// passed; and every cell balances its water, the seam cells with the edge faces of the river's
// cells they lie against in place of their own lower faces. With a box hanging in the side
// channel beside both its banks the same holds, and the slots between the box and the banks
// carry the water along (the multi-block pressure source of a cell between two walls); with a
// box over the river's last cross-sections before the joint's side, the water in its lee, between
// the box and the end of the block, moves no faster than the river before it; with a box right
// after the seam cells, in three dimensions and depth-averaged, the seam cells before it carry
// the water they take from the river on into the side channel. The depth-averaged
// flow of the same reaches holds the same balances: its one face per column on the joint's side
// passes the column's share of the record (missing, the water leaving there was missing from
// the balance, and the run stopped at its first iteration with "Error in continuity"), and
// every cross-section of its side channel carries what the joint passed within 0.1 %. So does
// the depth-averaged flow of the rivers numbered from their outlets up, whose inflow enters
// through the side of the joint: the columns of the river's last cross-section take the water
// and momentum of the record, not the values of the side channel's seam columns that follow
// them in the numbering.
#include "support/meanderbox.h"
#include "support/project.h"
#include "support/resultfile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

namespace {

constexpr double INFLOW = 150.0;    // m3/s, the flood of the meander
constexpr double RIVER_END = 110.0; // m3/s leaving through the river's own end (G 7 side 11)
constexpr int SIDE_SECTIONS = 15;   // cross-sections of the side channel, 20 m apart

// The depth-averaged flow of the same river and side channel (block correction of the
// pressure correction across the channel only, as a depth-averaged meander converges with):
// one face per column on the joint's side, which must pass the whole column's share of the
// record, or the water leaving there is missing from the balance of the first iteration.
const char* const DEPTH_AVERAGED = "F 2  DM\nK 5 0 0 0 1 0 0";
// Reversed (the inflow through the side of the joint), from a river at rest (G 8 over its
// cross-sections): the start field runs towards rising i, against a river numbered from its
// outlet up.
const char* const DEPTH_AVERAGED_REVERSED_61 =
    "F 2  DM\nK 5 0 0 0 1 0 0\nG 8 2 61 2 9 2 6 0.0 0.0 0.0";
const char* const DEPTH_AVERAGED_REVERSED_41 =
    "F 2  DM\nK 5 0 0 0 1 0 0\nG 8 2 41 2 9 2 6 0.0 0.0 0.0";

// The river's end let out by two G 7 records on the side of the joint, 60 m3/s through its
// lower levels and 50 through its upper ones (the depth-averaged face of a column passes both).
#define RIVER_END_RECORDS                                                                          \
    "-G 7\n+G 7 0 1 2 9 2 6 0 0 150.0 0.0 0.0 0.0\n+G 7 1 11 2 9 2 3 0 0 60.0 0.0 0.0 0.0\n"       \
    "+G 7 1 11 2 9 4 6 0 0 50.0 0.0 0.0 0.0\n+G 7 1 -1 2 9 2 6 0 0 40.0 0.0 0.0 0.0"
const char* const RIVER_END_IN_TWO_RECORDS = RIVER_END_RECORDS;
const char* const RIVER_END_IN_TWO_RECORDS_DEPTH_AVERAGED =
    "F 2  DM\nK 5 0 0 0 1 0 0\n" RIVER_END_RECORDS;

struct SideChannel {
    const char* name;
    const char* grid;  // make_meander.py --grid: the river alone
    const char* bends; // make_meander.py options, "" for the example's bends
    int joint;         // the river's cross-sections joint .. joint + y - 2 carry the joint
    bool right;        // on the right floodplain edge (j = 1), else on the left one (j = y)
    // Further control lines.
    const char* changes = "";
    // A box (G 13 of type 1) hanging in the two top levels of the side channel over its
    // cross-sections box .. box + 3 and all but its edge cells (j 3 .. 8 of the nine points
    // across); 0 for none.
    int box = 0;
    // The same box over the river's last four cross-sections before the joint's side, so that
    // the river's last cross-section lies between the box and the end of its block.
    bool boxbeforejoint = false;
    // The river numbered from its outlet up: its inflow enters through the side of the joint,
    // and 110 m3/s leave through its outlet at i = 1.
    bool reversed = false;
    // A second side channel leaving the river at its cross-sections joint2 .. joint2 + y - 2
    // (0 for none), on the right edge or the left one; it follows the first side channel in
    // the numbering, whose end becomes the side of the second joint (G 7 side 12), through
    // which `second` m3/s of the first channel's 40 leave.
    int joint2 = 0;
    bool right2 = false;
    double second = 0.0;
};

// The river's last cross-section: the number of its cross-sections of make_meander.py's grid.
int river_end(const SideChannel& c) {
    return std::stoi(c.grid);
}

// The time-dependent bed-change loop over the flow of the joined blocks (the sediment of
// SedimentThroughTheJointSide below).
const char* const SEDIMENT_RUN = "F 2  ISM\nK 1 100 100000\nF 33 150.0 5\nF 4 0.5 20 1e-5\n"
                                 "S 1 0.05 0.000001\nB 0 0 0 0 0\nI 1 0.0\nG 12 1 0.001\nF 37 2\n";

// Lays out the river with its side channel in directory and runs it with the control lines of
// run before those of the reach; the exit status (-1: a script failed). Reversed, the river is
// numbered from its outlet up and its inflow enters through the side of the joint.
int run_side_channel(const std::string& directory, const SideChannel& c, bool reversed = false,
                     const char* run = "") {
    const std::string source = NORUK_SOURCE_DIR;
    std::filesystem::create_directory(directory);
    const std::string meander = "python3 " + source + "/examples/meander/make_meander.py --grid " +
                                c.grid + " " + c.bends + " --threads 1 --out " + directory;
    const std::string side = "python3 " + source + "/tests/support/side_block.py " + directory +
                             " --joint " + std::to_string(c.joint) + " --edge " +
                             (c.right ? "right" : "left") + " --sections " +
                             std::to_string(SIDE_SECTIONS) + " --spacing 20 --main " +
                             std::to_string(RIVER_END) + (reversed ? " --reverse" : "");
    if (run_command(meander + " > " + directory + "/make.txt 2>&1") != 0 ||
        run_command(side + " >> " + directory + "/make.txt 2>&1") != 0) {
        return -1;
    }
    if (c.joint2 > 0) {
        const std::string second =
            "python3 " + source + "/tests/support/side_block.py " + directory + " --joint " +
            std::to_string(c.joint2) + " --edge " + (c.right2 ? "right" : "left") + " --sections " +
            std::to_string(SIDE_SECTIONS) + " --spacing 20 --main " + std::to_string(c.second) +
            " --river " + std::to_string(river_end(c));
        if (run_command(second + " >> " + directory + "/make.txt 2>&1") != 0) {
            return -1;
        }
    }
    // A fixed surface (no periodic update): the flow of the two blocks under the backwater
    // surface of the start.
    std::vector<std::string> changes = {"K 1 3000 100000", "F 211 0.001"};
    if (c.box > 0) {
        changes.push_back(box_record(1, c.box, c.box + 3, 3, 8, 5, 6));
    }
    if (c.boxbeforejoint) {
        changes.push_back(box_record(1, river_end(c) - 4, river_end(c) - 1, 3, 8, 5, 6));
    }
    for (const std::string& line : lines_of(std::string(run) + c.changes)) {
        changes.push_back(line);
    }
    write_file(directory + "/control", changed_control(read_file(directory + "/control"), changes));
    return run_noruk_batch_in(directory);
}

// Water (kg/s) leaving river cell (i, edge cell, k) through the floodplain edge into the seam
// cell beyond it: the flux of the edge face, positive along j.
double edge_outflow(const ResultFile& r, bool right, int i, int k) {
    return right ? -r.at(i, 1, k, RES_F2) : r.at(i, r.ynumber, k, RES_F2);
}

// The river cross-section that the seam cell j lies against.
int joint_section(const ResultFile& r, const SideChannel& c, int j) {
    return c.right ? c.joint + j - 2 : c.joint + r.ynumber - j;
}

// The slots beside a box in the side channel: each slot cell (j = 2 and y, the two top levels)
// lies between the channel's bank and the box, two walls of one direction. Nothing passes
// either face and no pressure difference across the slot acts on its water (the box's own
// pressure is no pressure of the water); the walls hold the cross-flow that the water brings
// into the slot from the open channel before the box, turning towards the gap, and it is worn
// down along the slot: each slot cell carries less of it than the cell before, or a rest under
// 2 % of what entered, at which the hold of the walls leaves it (measured: 0.28 m/s entering,
// 3e-3 m/s in the first slot cell, under 1e-4 m/s further on). Taking the difference into the
// box (the multi-block form of the pressure source without the twin-wall drop) drove it up
// instead, to 0.6 m/s. The cross-flow is the velocity along the cell's cross-section line of
// koosurf.
void expect_slots_carry_the_water_along(const ResultFile& r, const SurfaceGrid& grid, int box) {
    for (int j : {2, r.ynumber}) {
        const SurfacePoint& right = grid.at({box, j - 1});
        const SurfacePoint& left = grid.at({box, j});
        const double width = std::hypot(left.x - right.x, left.y - right.y);
        const double ex = (left.x - right.x) / width, ey = (left.y - right.y) / width;
        for (int k : {r.znumber - 1, r.znumber}) {
            auto across = [&](int i) {
                return std::fabs(r.at(i, j, k, RES_U) * ex + r.at(i, j, k, RES_V) * ey);
            };
            for (int i = box; i <= box + 3; i++) {
                EXPECT_LT(across(i), std::max(across(i - 1), 0.02 * across(box - 1)))
                    << "slot cell " << i << " " << j << " " << k;
            }
        }
    }
}

// The lee of a box over the river's last cross-sections: the cells of the river's last
// cross-section behind the box lie between its wall and the end of the block, beyond which lie
// the seam cells of the side channel, along other cross-sections of the river. No pressure
// difference of their own grid line acts on them, and nothing else drives them: their water is
// fed by the flow under and beside the box and leaves through the river's end, and it moves no
// faster than the fastest water of the river before it. Taking the forward difference to the
// seam cells beyond (the multi-block pressure source and velocity correction of a cell whose
// lower face is a wall) drove it across the river at 8.4 m/s, where the river runs at 1.9 m/s
// at most (measured with the drop: 1.6 m/s in the lee).
void expect_lee_no_faster_than_the_river(const ResultFile& r, int river) {
    auto speed = [&r](int i, int j, int k) {
        return std::hypot(r.at(i, j, k, RES_U), r.at(i, j, k, RES_V));
    };
    double fastest = 0.0;
    for (int i = 2; i < river; i++) {
        for (int j = 2; j <= r.ynumber; j++) {
            for (int k = 2; k <= r.znumber; k++) {
                fastest = std::max(fastest, speed(i, j, k));
            }
        }
    }
    for (int j = 3; j <= 8; j++) {
        for (int k = 5; k <= 6; k++) {
            EXPECT_LE(speed(river, j, k), fastest) << "lee cell " << river << " " << j << " " << k;
        }
    }
}

// The seam cells before a box that starts right after them (cross-section seam + 1, the box's
// cells j 3 .. 8 and levels 5 and 6): every one takes water in from the river through its seam
// face, and with the box closing its face after it that water turns aside, to the open cells at
// the banks beside the box, or down under it. So it moves along the side channel at most
// slowly, never back towards the river, and no faster than the open water of its cross-section
// beside the box (the bank cells, j = 2 and y, at its level) by far. Read by number, the
// backward difference of a seam cell before the box took the pressure of the river's last
// cross-section, which lies elsewhere: the depth-averaged seam columns ran back to the river at
// up to 1.1 m/s, faster than the open water at the banks (0.8 m/s), while their seam faces
// passed 0.6 to 5.7 m3/s in, and the three-dimensional cells at up to 0.11 m/s (measured with
// the cell behind across the joint: 0.004 m/s at most back, and ahead 0.15 to 0.28 m/s in three
// dimensions). The direction of the side channel is that of its middle grid line of koosurf.
// Every cell balances its water within 1e-3 of what passes through it (the criterion), and
// 1e-4 of the inflow where nearly nothing does. lower(i, j, k) is the flux into the cell
// through its lower i face (kg/s).
template <typename LowerFace>
void expect_every_cell_balances(const ResultFile& r, LowerFace lower) {
    int reported = 0;
    for (int i = 2; i <= r.xnumber; i++) {
        for (int j = 2; j <= r.ynumber; j++) {
            for (int k = 2; k <= r.znumber; k++) {
                const double faces[6] = {
                    lower(i, j, k),         -r.at(i, j, k, RES_F1),    r.at(i, j - 1, k, RES_F2),
                    -r.at(i, j, k, RES_F2), r.at(i, j, k - 1, RES_F3), -r.at(i, j, k, RES_F3)};
                double defect = 0.0, through = 0.0; // kg/s
                for (double face : faces) {
                    defect += face;
                    through += 0.5 * std::fabs(face);
                }
                if (!(std::fabs(defect) <= 1e-3 * through + 1e-4 * 1000.0 * INFLOW) &&
                    reported++ < 5) {
                    ADD_FAILURE() << "cell " << i << " " << j << " " << k << " gains " << defect
                                  << " kg/s of the " << through << " kg/s through it";
                }
            }
        }
    }
}

void expect_seam_carries_its_water_on(const ResultFile& r, const SurfaceGrid& grid, int seam) {
    const int middle = (r.ynumber + 1) / 2;
    const SurfacePoint& from = grid.at({seam + 1, middle});
    const SurfacePoint& to = grid.at({seam + 3, middle});
    const double length = std::hypot(to.x - from.x, to.y - from.y);
    const double ex = (to.x - from.x) / length, ey = (to.y - from.y) / length;
    auto speed = [&r, seam](int j, int k) {
        return std::hypot(r.at(seam, j, k, RES_U), r.at(seam, j, k, RES_V));
    };
    for (int k = 5; k <= 6; k++) {
        const double open = std::max(speed(2, k), speed(r.ynumber, k));
        for (int j = 3; j <= 8; j++) {
            const double along = r.at(seam, j, k, RES_U) * ex + r.at(seam, j, k, RES_V) * ey;
            EXPECT_GT(along, -0.02) << "seam cell " << seam << " " << j << " " << k;
            EXPECT_LE(speed(j, k), 1.5 * open) << "seam cell " << seam << " " << j << " " << k;
        }
    }
}

class SideChannelOnMeander : public testing::TestWithParam<SideChannel> {};

TEST_P(SideChannelOnMeander, JointPassesWhatTheRiverLoses) {
    const SideChannel& c = GetParam();
    ProjectDir project;
    ASSERT_EQ(run_side_channel("reach", c, c.reversed), 0)
        << read_file("reach/make.txt") << read_file("reach/stderr.txt");
    ASSERT_NE(read_file("reach/boogie").find("Solution converged"), std::string::npos)
        << read_file("reach/stderr.txt");
    const ResultFile r = read_result_file("reach/result");
    const int X = r.xnumber, Y = r.ynumber, Z = r.znumber;
    const int river = X - SIDE_SECTIONS; // the river's last cross-section, the joint's side
    ASSERT_GT(river, c.joint + Y - 2);
    // The run stops at a largest residual of F 211 = 1e-3 of the inflow; a section's discharge
    // is a sum of its cells' faces, each within that.
    const double tolerance = 2e-3 * INFLOW;

    std::vector<double> lost(X + 1, 0.0); // m3/s through the edge of each river cross-section
    double joint = 0.0;
    for (int j = 2; j <= Y; j++) {
        const int i = joint_section(r, c, j);
        for (int k = 2; k <= Z; k++) {
            lost[i] += edge_outflow(r, c.right, i, k) / 1000.0;
        }
        joint += lost[i];
    }
    EXPECT_NEAR(joint, INFLOW - RIVER_END, tolerance) << "the joint";
    // The river: each face carries the inflow less what left through the edge upstream of it;
    // its end carries what its G 7 record lets out. Reversed, the inflow enters through the
    // side of the joint (face river) and runs towards i = 1, against the numbering.
    if (!c.reversed) {
        double carried = INFLOW;
        for (int i = 1; i <= river; i++) {
            carried -= lost[i];
            EXPECT_NEAR(section_discharge(r, i), carried, tolerance) << "river face " << i;
        }
        EXPECT_NEAR(carried, RIVER_END, tolerance) << "the river's end";
    } else {
        double carried = -INFLOW;
        for (int i = river; i >= 1; i--) {
            EXPECT_NEAR(section_discharge(r, i), carried, tolerance) << "river face " << i;
            carried += lost[i];
        }
        EXPECT_NEAR(carried, -RIVER_END, tolerance) << "the river's outlet";
    }
    // Every face of the side channel, the outlet included, carries what came through the joint:
    // the depth-averaged columns, whose continuity the run closes on the columns themselves,
    // within 0.1 % of it.
    const bool columns = std::string(c.changes).find(DEPTH_AVERAGED) != std::string::npos;
    const double sidetolerance = columns ? 1e-3 * joint : tolerance;
    for (int i = river + 1; i <= X; i++) {
        EXPECT_NEAR(section_discharge(r, i), joint, sidetolerance) << "side channel face " << i;
    }
    // A box right after the seam cells has no open channel before it: the water enters its
    // slots from the joint, still turning along the side channel, whose cross-flow the slots
    // need not wear down (0.04 to 0.07 m/s at the first slot cells of the example's bends); the
    // seam cells before it must carry their water on.
    if (c.box == river + 2) {
        expect_seam_carries_its_water_on(r, read_koosurf("reach/koosurf"), river + 1);
    } else if (c.box > 0) {
        expect_slots_carry_the_water_along(r, read_koosurf("reach/koosurf"), c.box);
    }
    if (c.boxbeforejoint) {
        expect_lee_no_faster_than_the_river(r, river);
    }
    // A seam cell takes in through its lower side what the river cell it lies against gives
    // through its edge.
    expect_every_cell_balances(r, [&](int i, int j, int k) {
        return i == river + 1 ? edge_outflow(r, c.right, joint_section(r, c, j), k)
                              : r.at(i - 1, j, k, RES_F1);
    });
}

// The same rivers with a second side channel, numbered after the first one: the first
// channel's end is then the side of the second joint (G 7 side 12, `second` m3/s of its water
// leave there), and the second channel's seam cells follow that end in the numbering while they
// lie against other cross-sections of the river. Each joint passes what the river's
// cross-sections lose through their edge there, each side channel carries what its joint
// passed (within 0.1 % depth-averaged), the two together the 40 m3/s that the river's end does
// not take, and every cell balances its water, the seam cells of both joints with the river's
// edge faces they lie against.
class TwoSideChannelsOnMeander : public testing::TestWithParam<SideChannel> {};

TEST_P(TwoSideChannelsOnMeander, EachJointPassesWhatItsChannelCarries) {
    const SideChannel& c = GetParam();
    ProjectDir project;
    ASSERT_EQ(run_side_channel("reach", c), 0)
        << read_file("reach/make.txt") << read_file("reach/stderr.txt");
    ASSERT_NE(read_file("reach/boogie").find("Solution converged"), std::string::npos)
        << read_file("reach/stderr.txt");
    const ResultFile r = read_result_file("reach/result");
    const int Y = r.ynumber, Z = r.znumber;
    const int river = river_end(c);
    ASSERT_EQ(r.xnumber, river + 2 * SIDE_SECTIONS);
    const double tolerance = 2e-3 * INFLOW;
    const bool columns = std::string(c.changes).find(DEPTH_AVERAGED) != std::string::npos;

    struct Joint {
        int first; // the river's cross-sections first .. first + Y - 2
        bool right;
        int seam; // the seam cross-section of its side channel
    };
    const Joint joints[2] = {{c.joint, c.right, river + 1},
                             {c.joint2, c.right2, river + SIDE_SECTIONS + 1}};
    auto section_of = [Y](const Joint& joint, int j) {
        return joint.right ? joint.first + j - 2 : joint.first + Y - j;
    };
    double passed[2] = {0.0, 0.0};
    std::vector<double> lost(river + 1, 0.0);
    for (int n = 0; n < 2; n++) {
        for (int j = 2; j <= Y; j++) {
            const int i = section_of(joints[n], j);
            for (int k = 2; k <= Z; k++) {
                const double out = edge_outflow(r, joints[n].right, i, k) / 1000.0;
                lost[i] += out;
                passed[n] += out;
            }
        }
    }
    EXPECT_NEAR(passed[0] + passed[1], INFLOW - RIVER_END, tolerance) << "the two joints";
    double carried = INFLOW;
    for (int i = 1; i <= river; i++) {
        carried -= lost[i];
        EXPECT_NEAR(section_discharge(r, i), carried, tolerance) << "river face " << i;
    }
    for (int n = 0; n < 2; n++) {
        const double sidetolerance = columns ? 1e-3 * passed[n] : tolerance;
        for (int i = joints[n].seam; i < joints[n].seam + SIDE_SECTIONS; i++) {
            EXPECT_NEAR(section_discharge(r, i), passed[n], sidetolerance)
                << "side channel " << n + 1 << ", face " << i;
        }
    }
    // The first channel's end lets out what its G 7 record on the side of the second joint
    // imposes.
    EXPECT_NEAR(passed[0], c.second, tolerance) << "the first channel's end";
    expect_every_cell_balances(r, [&](int i, int j, int k) {
        for (const Joint& joint : joints) {
            if (i == joint.seam) {
                return edge_outflow(r, joint.right, section_of(joint, j), k);
            }
        }
        return r.at(i - 1, j, k, RES_F1);
    });
}

// The example's bends with the first channel on the right edge of cross-sections 50..57 and
// the second on the left edge of 20..27; the other bends with them on the right edge of
// 10..17 and the left edge of 28..35. 15 of the 40 m3/s leave through the first channel's end.
// In three dimensions with the block correction of every equation but epsilon (K 5 1: along
// i, j and k on joined blocks) and with QUICK for the velocities, and depth-averaged.
const char* const BLOCK_CORRECTION = "K 5 1 1 1 7 1 0";
const char* const QUICK_VELOCITIES = "K 6 3 3 3 0 0 0";
const char* const OTHER_BENDS = "--bends 2 --radius 80 --bend-angle 90 --length 1000";
INSTANTIATE_TEST_SUITE_P(
    Reaches, TwoSideChannelsOnMeander,
    testing::Values(SideChannel{"ExampleBends", "61 9 6", "", 50, true, "", 0, false, false, 20,
                                false, 15.0},
                    SideChannel{"ExampleBendsBlockCorrection", "61 9 6", "", 50, true,
                                BLOCK_CORRECTION, 0, false, false, 20, false, 15.0},
                    SideChannel{"OtherBendsQuick", "41 9 6", OTHER_BENDS, 10, true,
                                QUICK_VELOCITIES, 0, false, false, 28, false, 15.0},
                    SideChannel{"OtherBendsDepthAveraged", "41 9 6", OTHER_BENDS, 10, true,
                                DEPTH_AVERAGED, 0, false, false, 28, false, 15.0}),
    [](const testing::TestParamInfo<SideChannel>& info) { return std::string(info.param.name); });

// Sediment entering through the side of a block joint (G 7 side 11 with the joint's G 12
// record): the river numbered from its outlet up, so that its inflow of 150 m3/s enters
// through the side of the joint at its upstream end, carrying a volume concentration of 1e-3
// of a grain that settles at 1 um/s over a bed that holds none of it (B 0: nothing is picked
// up). 110 m3/s leave through the river's outlet (i = 1), 40 through the side channel. The
// time-dependent bed-change loop (F 37 2) runs 100 steps of 150 s (each with 5 iterations of
// the flow and 20 passes of the suspension) from a river at rest (G 8), well beyond the time
// the water takes through the river and the side channel (under an hour). At the end the
// suspension is steady: what enters with the inflow,
// c x max(-mass flux, 0) / rho over the side's faces, leaves through the two outlets (the
// concentration of the cell each outlet face drains, from conres.new, times the face's flux of
// result) or settles on the bed (1 um/s times the bed cell's concentration over its plan area
// of koosurf, the seam cells with the river's edge points behind them).
constexpr double JOINT_CONCENTRATION = 1e-3; // volume fraction of the water entering
// The river starts at rest (G 8 over its cross-sections): the start field runs towards rising
// i, against a river numbered from its outlet up.
const char* const RIVER_AT_REST_61 = "G 8 2 61 2 9 2 6 0.0 0.0 0.0";
const char* const RIVER_AT_REST_41 = "G 8 2 41 2 9 2 6 0.0 0.0 0.0";
// The quasi-steady sediment computation (F 37 0) over the steady flow of the joined blocks
// (3000 iterations from the river at rest), its passes until the sediment budget closes to 1e-7:
// the steady suspension of the same inflow, without a time loop.
const char* const QUASI_STEADY_61 = "G 8 2 61 2 9 2 6 0.0 0.0 0.0\nF 2  WISM\nK 1 3000 100000\n"
                                    "F 37 0\nF 4 0.5 5000 1e-7";
const char* const QUASI_STEADY_41 = "G 8 2 41 2 9 2 6 0.0 0.0 0.0\nF 2  WISM\nK 1 3000 100000\n"
                                    "F 37 0\nF 4 0.5 5000 1e-7";
// The first time loop (F 37 1), whose bed cells are balance cells as in the quasi-steady method.
const char* const FIRST_LOOP_61 = "G 8 2 61 2 9 2 6 0.0 0.0 0.0\nF 37 1";
const char* const FIRST_LOOP_41 = "G 8 2 41 2 9 2 6 0.0 0.0 0.0\nF 37 1";
constexpr double SETTLING = 1e-6; // m/s
// The inflow laid by two records on the side of the joint that overlap on its upper three
// levels: a closed one (no discharge) first, then the river's whole inflow, which sets the
// faces as the record laid last over them. The water enters through each face once, and so do
// its grains: taken record by record, the upper levels brought their grains twice (measured:
// 0.262 m3/s leaving or settled of the 0.150 that entered, in three dimensions and
// depth-averaged alike). Depth-averaged, the flow of the loop is that of F 44.
#define OVERLAPPING_RECORDS_41                                                                     \
    "G 8 2 41 2 9 2 6 0.0 0.0 0.0\n-G 7\n+G 7 1 1 2 9 2 6 0 0 110.0 0.0 0.0 0.0\n"                 \
    "+G 7 0 11 2 9 4 6 0 0 0.0 0.0 0.0 0.0\n+G 7 0 11 2 9 2 6 0 0 150.0 0.0 0.0 0.0\n"             \
    "+G 7 1 -1 2 9 2 6 0 0 40.0 0.0 0.0 0.0"
const char* const OVERLAPPING_41 = OVERLAPPING_RECORDS_41;
const char* const OVERLAPPING_41_DEPTH_AVERAGED =
    "F 44 1\nK 5 0 0 0 1 0 0\n" OVERLAPPING_RECORDS_41;
const char* const OVERLAPPING_41_FIRST_LOOP = OVERLAPPING_RECORDS_41 "\nF 37 1";

class SedimentThroughTheJointSide : public testing::TestWithParam<SideChannel> {};

TEST_P(SedimentThroughTheJointSide, LeavesOrSettles) {
    const SideChannel& c = GetParam();
    ProjectDir project;
    ASSERT_EQ(run_side_channel("reach", c, true, SEDIMENT_RUN), 0)
        << read_file("reach/make.txt") << read_file("reach/stderr.txt");
    const ResultFile r = read_result_file("reach/result");
    const SurfaceGrid grid = read_koosurf("reach/koosurf");
    std::map<std::tuple<int, int, int>, double> conc;
    for (const std::string& line : lines_of(read_file("reach/conres.new"))) {
        std::istringstream in(line);
        int i = 0, j = 0, k = 0;
        double total = 0.0, first = 0.0;
        if (in >> i >> j >> k >> total >> first) {
            conc[{i, j, k}] = first;
        }
    }
    const int X = r.xnumber, Y = r.ynumber, Z = r.znumber;
    ASSERT_FALSE(conc.empty() || grid.empty() || r.nodes.empty());
    const int river = X - SIDE_SECTIONS;
    // The grains the water entering through the side of the joint (the upper i-face of the
    // river's last cross-section) brings in, m3/s.
    double entering = 0.0; // m3/s of water
    for (int j = 2; j <= Y; j++) {
        for (int k = 2; k <= Z; k++) {
            entering += std::max(-r.at(river, j, k, RES_F1), 0.0) / 1000.0;
        }
    }
    EXPECT_NEAR(entering, INFLOW, 1e-3 * INFLOW) << "water through the side of the joint";
    const double in = JOINT_CONCENTRATION * entering; // m3/s of grains
    double out = 0.0;
    for (int j = 2; j <= Y; j++) {
        for (int k = 2; k <= Z; k++) {
            out += -r.at(1, j, k, RES_F1) / 1000.0 * conc.at({2, j, k});
            out += r.at(X, j, k, RES_F1) / 1000.0 * conc.at({X, j, k});
        }
    }
    // The plan area of column (i, j): its four corner points, a seam cell's two lower ones the
    // edge points of the river it lies against.
    auto corner = [&](int i, int j) {
        if (i != river) {
            return grid.at({i, j});
        }
        const int edge = c.right ? 1 : Y;
        return grid.at({c.right ? c.joint + j - 2 : c.joint + Y - 1 - j, edge});
    };
    double settled = 0.0;
    for (int i = 2; i <= X; i++) {
        for (int j = 2; j <= Y; j++) {
            const SurfacePoint a = corner(i - 1, j - 1), b = corner(i, j - 1), p = grid.at({i, j}),
                               d = corner(i - 1, j);
            const double area =
                0.5 * std::fabs((p.x - a.x) * (d.y - b.y) - (p.y - a.y) * (d.x - b.x));
            settled += SETTLING * conc.at({i, j, 2}) * area;
        }
    }
    // What the steady suspension leaves unaccounted: 2.4e-4 of the inflow measured (the last
    // steps' storage). Without the water's inflow through the side nothing comes in.
    EXPECT_NEAR(in, out + settled, 1e-3 * in)
        << "out " << out << " m3/s, settled " << settled << " m3/s";
    EXPECT_GT(out, 0.9 * in);
}

// The same two reaches, numbered from the outlet up: the joint on cross-sections 6..13 of the
// example's bends (its last straight) on the left edge, 18..25 of the other bends on the right;
// each by the two time loops and by the quasi-steady computation, whose suspension (and that of
// the first time loop) stayed clear water when the side's inflow entered the passes of the
// second time loop only.
INSTANTIATE_TEST_SUITE_P(
    Reaches, SedimentThroughTheJointSide,
    testing::Values(
        SideChannel{"ExampleBendsLeftEdge", "61 9 6", "", 6, false, RIVER_AT_REST_61},
        SideChannel{"OtherBendsRightEdge", "41 9 6",
                    "--bends 2 --radius 80 --bend-angle 90 --length 1000", 18, true,
                    RIVER_AT_REST_41},
        SideChannel{"ExampleBendsLeftEdgeQuasiSteady", "61 9 6", "", 6, false, QUASI_STEADY_61},
        SideChannel{"ExampleBendsLeftEdgeFirstLoop", "61 9 6", "", 6, false, FIRST_LOOP_61},
        SideChannel{"OtherBendsRightEdgeQuasiSteady", "41 9 6",
                    "--bends 2 --radius 80 --bend-angle 90 --length 1000", 18, true,
                    QUASI_STEADY_41},
        SideChannel{"OtherBendsRightEdgeFirstLoop", "41 9 6",
                    "--bends 2 --radius 80 --bend-angle 90 --length 1000", 18, true, FIRST_LOOP_41},
        SideChannel{"OtherBendsRightEdgeOverlappingRecords", "41 9 6",
                    "--bends 2 --radius 80 --bend-angle 90 --length 1000", 18, true,
                    OVERLAPPING_41},
        SideChannel{"OtherBendsRightEdgeOverlappingRecordsDepthAveraged", "41 9 6",
                    "--bends 2 --radius 80 --bend-angle 90 --length 1000", 18, true,
                    OVERLAPPING_41_DEPTH_AVERAGED},
        SideChannel{"OtherBendsRightEdgeOverlappingRecordsFirstLoop", "41 9 6",
                    "--bends 2 --radius 80 --bend-angle 90 --length 1000", 18, true,
                    OVERLAPPING_41_FIRST_LOOP}),
    [](const testing::TestParamInfo<SideChannel>& info) { return std::string(info.param.name); });

// The example's bends (61 x 9 x 6 river): the joint on the right edge of cross-sections
// 50..57, on the last straight; other bends (41 x 9 x 6, two of 90 degrees on 80 m in 1 km):
// on the left edge of cross-sections 18..25, on the straight between the bends. Each with a box
// in the side channel, with one right after the seam cells (in three dimensions and
// depth-averaged), and with one over the river's last four cross-sections.
INSTANTIATE_TEST_SUITE_P(
    Reaches, SideChannelOnMeander,
    testing::Values(
        SideChannel{"ExampleBendsRightEdge", "61 9 6", "", 50, true},
        SideChannel{"OtherBendsLeftEdge", "41 9 6",
                    "--bends 2 --radius 80 --bend-angle 90 --length 1000", 18, false},
        SideChannel{"ExampleBendsRightEdgeBox", "61 9 6", "", 50, true, "", 66},
        SideChannel{"OtherBendsLeftEdgeBox", "41 9 6",
                    "--bends 2 --radius 80 --bend-angle 90 --length 1000", 18, false, "", 46},
        SideChannel{"ExampleBendsRightEdgeBoxAfterTheSeam", "61 9 6", "", 50, true, "", 63},
        SideChannel{"OtherBendsLeftEdgeBoxAfterTheSeam", "41 9 6",
                    "--bends 2 --radius 80 --bend-angle 90 --length 1000", 18, false, "", 43},
        SideChannel{"ExampleBendsRightEdgeBoxAfterTheSeamDepthAveraged", "61 9 6", "", 50, true,
                    DEPTH_AVERAGED, 63},
        SideChannel{"OtherBendsLeftEdgeBoxAfterTheSeamDepthAveraged", "41 9 6",
                    "--bends 2 --radius 80 --bend-angle 90 --length 1000", 18, false,
                    DEPTH_AVERAGED, 43},
        SideChannel{"ExampleBendsRightEdgeBoxBeforeTheJoint", "61 9 6", "", 50, true, "", 0, true},
        SideChannel{"OtherBendsLeftEdgeBoxBeforeTheJoint", "41 9 6",
                    "--bends 2 --radius 80 --bend-angle 90 --length 1000", 18, false, "", 0, true},
        SideChannel{"ExampleBendsRightEdgeDepthAveraged", "61 9 6", "", 50, true, DEPTH_AVERAGED},
        SideChannel{"OtherBendsLeftEdgeDepthAveraged", "41 9 6",
                    "--bends 2 --radius 80 --bend-angle 90 --length 1000", 18, false,
                    DEPTH_AVERAGED},
        SideChannel{"ExampleBendsRightEdgeTwoRecordsDepthAveraged", "61 9 6", "", 50, true,
                    RIVER_END_IN_TWO_RECORDS_DEPTH_AVERAGED},
        SideChannel{"OtherBendsLeftEdgeTwoRecords", "41 9 6",
                    "--bends 2 --radius 80 --bend-angle 90 --length 1000", 18, false,
                    RIVER_END_IN_TWO_RECORDS},
        SideChannel{"ExampleBendsRightEdgeQuick", "61 9 6", "", 50, true, "K 6 3 3 3 0 0 0"},
        SideChannel{"OtherBendsLeftEdgeQuick", "41 9 6",
                    "--bends 2 --radius 80 --bend-angle 90 --length 1000", 18, false,
                    "K 6 3 3 3 0 3 3"},
        SideChannel{"ExampleBendsLeftEdgeReversedDepthAveraged", "61 9 6", "", 6, false,
                    DEPTH_AVERAGED_REVERSED_61, 0, false, true},
        SideChannel{"OtherBendsRightEdgeReversedDepthAveraged", "41 9 6",
                    "--bends 2 --radius 80 --bend-angle 90 --length 1000", 18, true,
                    DEPTH_AVERAGED_REVERSED_41, 0, false, true}),
    [](const testing::TestParamInfo<SideChannel>& info) { return std::string(info.param.name); });

} // namespace
