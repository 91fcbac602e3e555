// Boxes of type 1 (G 13, walls on their sides) that leave one cell of water beside them on a
// meandering river in flood: the reduced example meander (make_meander.py, 61 x 13 x 7 grid
// lines) and a meander of three bends. Every figure is recomputed from the files the run wrote
// (result).
//
// A slot of one cell between two piers, along j or along i: the slot cell has a wall on both
// faces. The later box wrote its flag over the earlier one's, so the slot rubbed on one pier
// alone, the pier named last in the control file: the same river gave another flow (0.2 % in
// the speed of the slot, 0.5 % in its k) when the two records were swapped. Nor may the slot
// pass water through its two walls: with no pressure difference across it and nothing else to
// hold it, the cell of a slot along i, across the river, kept 0.6 to 0.9 m/s through its
// closed faces beside 1.3 m/s of open water.
//
// A box whose side leaves one cell to a frictionless bank (K 2): that cell had no wall on the
// box's face, and the box rule took its pressure difference across to the bank's ghost, which
// holds no pressure of the water (0 against 12 kPa). The cells ran upstream at 4 to 5 m/s
// beside a river moving downstream at 1 m/s.
//
// A box of type 3 hanging over a sloping bank, whose bed cells are closed by the bed and by the
// box: held at w = 0 besides the walls' hold, their water could not follow the bed and ran
// through the bed and the box; with the level moved by continuity their w equation kept the
// weight of the water, whose pressure difference it drops, and the run diverged.
#include "support/meanderbox.h"
#include "support/project.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace {

constexpr double DISCHARGE = 150.0; // m3/s, the flood of the meander
constexpr const char* THREE_BENDS = "--bends 3 --radius 90 --bend-angle 100 --length 900";

struct PierSlot {
    const char* name;
    const char* grid;
    const char* bends; // make_meander.py options, "" for the example's bends
    int first[6];      // the two piers: i1, i2, j1, j2 (over the whole depth)
    int second[6];
    bool columns = false; // the depth-averaged flow (F 2 DM, its block correction K 5 1)
};

std::string pier(const int (&box)[6]) {
    return box_record(1, box[0], box[1], box[2], box[3], 2, 7);
}

// The control changes of the reach with its two piers in the given order (first, then second
// when firstfirst), depth-averaged for a row of columns.
std::vector<std::string> slot_changes(const PierSlot& c, bool firstfirst = true) {
    std::vector<std::string> changes = {pier(firstfirst ? c.first : c.second),
                                        pier(firstfirst ? c.second : c.first)};
    if (c.columns) {
        changes.insert(changes.end(), {"F 2  DM", "K 5 0 0 0 1 0 0"});
    }
    return changes;
}

// The bounds of the order check: the largest velocity change (m/s) and the largest change of k
// as a share of itself that two runs of the same river may differ by, and the changes of the
// control that converge them that far.
struct OrderBound {
    double velocity;
    double kinen;
    std::vector<std::string> convergence;
};

// The flow does not depend on the order in which the two piers are given: the two runs sweep
// the same cells in the same order, and with the same walls on the same faces they converge to
// the same flow, within what their convergence criterion leaves of it.
void expect_order_does_not_matter(const PierSlot& c, const OrderBound& bound) {
    ProjectDir project;
    std::vector<std::string> ab = slot_changes(c);
    std::vector<std::string> ba = slot_changes(c, false);
    ab.insert(ab.end(), bound.convergence.begin(), bound.convergence.end());
    ba.insert(ba.end(), bound.convergence.begin(), bound.convergence.end());
    ASSERT_TRUE(meander_converges("ab", c.grid, c.bends, ab));
    ASSERT_TRUE(meander_converges("ba", c.grid, c.bends, ba));
    const ResultFile first = read_result_file("ab/result");
    const ResultFile second = read_result_file("ba/result");
    expect_sections_carry(first, DISCHARGE, 1e-3);
    int compared = 0;
    for (int i = 2; i <= first.xnumber; i++) {
        for (int j = 2; j <= first.ynumber; j++) {
            for (int k = 2; k <= first.znumber; k++) {
                for (const ResultColumn column : {RES_U, RES_V, RES_W}) {
                    EXPECT_NEAR(first.at(i, j, k, column), second.at(i, j, k, column),
                                bound.velocity)
                        << "cell " << i << " " << j << " " << k << " column " << column;
                }
                const double kinen = first.at(i, j, k, RES_K);
                EXPECT_NEAR(second.at(i, j, k, RES_K), kinen, bound.kinen * kinen)
                    << "cell " << i << " " << j << " " << k;
                compared++;
            }
        }
    }
    EXPECT_GT(compared, 0);
}

class PierSlotOnMeander : public testing::TestWithParam<PierSlot> {};

// Every velocity within 1e-6 m/s, every k within 1e-6 of itself.
TEST_P(PierSlotOnMeander, TheOrderOfThePiersDoesNotMatter) {
    expect_order_does_not_matter(GetParam(), {1e-6, 1e-6, {}});
}

// Unit normal (x, y) of the face between the grid points a and b of the surface grid: the
// segment turned a quarter to the left, so that faces read in the same index order point alike.
std::array<double, 2> face_normal(const SurfaceGrid& grid, std::pair<int, int> a,
                                  std::pair<int, int> b) {
    const SurfacePoint& from = grid.at(a);
    const SurfacePoint& to = grid.at(b);
    const double length = std::hypot(to.x - from.x, to.y - from.y);
    return {(from.y - to.y) / length, (to.x - from.x) / length};
}

// The slot cells (i, j) of the two piers: the column between them along i or along j.
struct SlotCells {
    bool alongi;
    int ifirst, ilast, jfirst, jlast;
};

SlotCells slot_cells(const PierSlot& c) {
    const bool alongi = c.first[1] + 2 == c.second[0];
    const int ifirst = alongi ? c.first[1] + 1 : std::max(c.first[0], c.second[0]);
    const int ilast = alongi ? ifirst : std::min(c.first[1], c.second[1]);
    const int jfirst = alongi ? std::max(c.first[2], c.second[2]) : c.first[3] + 1;
    const int jlast = alongi ? std::min(c.first[3], c.second[3]) : jfirst;
    return {alongi, ifirst, ilast, jfirst, jlast};
}

// The slot cell has no way through its two walls: its velocity through them (on the mean of
// their two unit normals, from the surface grid) is the mean of two closed faces, 0, within
// 5 % of the mean speed of the open water of its cross-section (the cells beside neither
// pier). With nothing holding it the slot along i kept 0.5 to 0.7 of that speed through its
// closed faces, the slot along j 0.16 to 0.18 of it.
void expect_no_water_through_the_walls(const PierSlot& c) {
    ProjectDir project;
    ASSERT_TRUE(meander_converges("ab", c.grid, c.bends, slot_changes(c)));
    const ResultFile r = read_result_file("ab/result");
    const SurfaceGrid grid = read_koosurf("ab/koosurf");
    expect_sections_carry(r, DISCHARGE, 1e-3);
    const SlotCells slot = slot_cells(c);
    ASSERT_TRUE(slot.alongi || c.first[3] + 2 == c.second[2]) << "the piers leave no slot";
    const int jlow = std::min(c.first[2], c.second[2]);
    const int jhigh = std::max(c.first[3], c.second[3]);
    int checked = 0;
    for (int i = slot.ifirst; i <= slot.ilast; i++) {
        double open = 0.0;
        int opencells = 0;
        for (int j = 2; j <= r.ynumber; j++) {
            for (int k = 2; k <= r.znumber && (j < jlow || j > jhigh); k++) {
                open += std::hypot(r.at(i, j, k, RES_U), r.at(i, j, k, RES_V));
                opencells++;
            }
        }
        ASSERT_GT(opencells, 0);
        open /= opencells;
        for (int j = slot.jfirst; j <= slot.jlast; j++) {
            // The walls lie on grid lines i - 1 and i (along i) or j - 1 and j (along j).
            const std::array<double, 2> low = slot.alongi
                                                  ? face_normal(grid, {i - 1, j - 1}, {i - 1, j})
                                                  : face_normal(grid, {i, j - 1}, {i - 1, j - 1});
            const std::array<double, 2> high = slot.alongi ? face_normal(grid, {i, j - 1}, {i, j})
                                                           : face_normal(grid, {i, j}, {i - 1, j});
            const double nx = 0.5 * (low[0] + high[0]);
            const double ny = 0.5 * (low[1] + high[1]);
            for (int k = 2; k <= r.znumber; k++) {
                const double through = r.at(i, j, k, RES_U) * nx + r.at(i, j, k, RES_V) * ny;
                EXPECT_LE(std::abs(through), 0.05 * open)
                    << "cell " << i << " " << j << " " << k << ", open water " << open << " m/s";
                checked++;
            }
        }
    }
    EXPECT_GT(checked, 0);
}

// The files a run continued from another one's result needs, copied from directory `from` to
// `to` (created), with the control changed.
void continue_from(const std::string& from, const std::string& to,
                   const std::vector<std::string>& changes) {
    std::filesystem::create_directory(to);
    for (const char* file : {"koordina", "koosurf", "xcyc", "result", "control"}) {
        std::filesystem::copy_file(from + "/" + file, to + "/" + file);
    }
    write_file(to + "/control", changed_control(read_file(to + "/control"), changes));
}

// The largest change (m/s) of a velocity component between two results, and the largest
// speed of the first.
std::pair<double, double> largest_velocity_change(const ResultFile& a, const ResultFile& b) {
    double change = 0.0;
    double speed = 0.0;
    for (int i = 2; i <= a.xnumber; i++) {
        for (int j = 2; j <= a.ynumber; j++) {
            for (int k = 2; k <= a.znumber; k++) {
                for (const ResultColumn column : {RES_U, RES_V, RES_W}) {
                    change =
                        std::max(change, std::fabs(a.at(i, j, k, column) - b.at(i, j, k, column)));
                }
                speed = std::max(speed, std::hypot(a.at(i, j, k, RES_U), a.at(i, j, k, RES_V),
                                                   a.at(i, j, k, RES_W)));
            }
        }
    }
    return {change, speed};
}

// A converged flow satisfies its discrete equations, the hold of the slot's walls included: run
// on from its own result (the surface read back first, step X) for 50 iterations that no
// criterion stops, it moves no velocity by more than the criterion F 211 (1e-3) of the largest
// speed. A wall pressure held from one iteration to the next, in no file, started again from 0
// and moved the flow of the slot and around it.
void expect_continued_flow_stays(const PierSlot& c) {
    ProjectDir project;
    ASSERT_TRUE(meander_converges("ab", c.grid, c.bends, slot_changes(c)));
    continue_from(
        "ab", "again",
        {c.columns ? "F 2  XRDM" : "F 2  XRWM", "F 211 1e-30", "K 1 50 1000000", "F 48 0"});
    ASSERT_EQ(run_noruk_batch_in("again"), 0) << read_file("again/stderr.txt");
    const auto [change, speed] =
        largest_velocity_change(read_result_file("ab/result"), read_result_file("again/result"));
    EXPECT_LE(change, 1e-3 * speed) << "largest speed " << speed << " m/s";
}

TEST_P(PierSlotOnMeander, NoWaterRunsThroughTheSlotWalls) {
    expect_no_water_through_the_walls(GetParam());
}

TEST_P(PierSlotOnMeander, ContinuedFromItsResultTheFlowStays) {
    expect_continued_flow_stays(GetParam());
}

// The depth-averaged flow of the same reaches and slots (F 2 DM, the block correction of its
// p' along the channel, K 5 1) drops the pressure difference across a column closed on both
// sides alike, and its slot columns ran through their walls at 0.34 to 1.02 of the speed of the
// open water with nothing holding them. Its results file gives the levels that the columns
// rebuild, which the checks read as they read the three-dimensional cells.
class PierSlotColumnsOnMeander : public testing::TestWithParam<PierSlot> {};

// A column between two walls was cut from the box column across one wall alone, the wall its
// flag names, which is the one of the pier given last: across its other wall the box column's
// velocity of 0 dragged it. Swapping the two piers moved the converged flow of a slot along j
// by 2e-3 to 4e-3 m/s, and that of a slot along i by 2e-6 to 3e-6 m/s and its k by 1e-5 to
// 4e-5 of itself. Converged to F 211 1e-5 the flow of these reaches lies within 7e-7 m/s and
// 1.3e-5 of k of the flow converged to 1e-7 (where the order still moved it as much): two
// orders may differ by twice that, 1.5e-6 m/s and 2.5e-5 of k, if the order matters not.
TEST_P(PierSlotColumnsOnMeander, TheOrderOfThePiersDoesNotMatter) {
    expect_order_does_not_matter(GetParam(), {1.5e-6, 2.5e-5, {"F 211 1e-5"}});
}

TEST_P(PierSlotColumnsOnMeander, NoWaterRunsThroughTheSlotWalls) {
    expect_no_water_through_the_walls(GetParam());
}

TEST_P(PierSlotColumnsOnMeander, ContinuedFromItsResultTheFlowStays) {
    expect_continued_flow_stays(GetParam());
}

INSTANTIATE_TEST_SUITE_P(
    Reaches, PierSlotOnMeander,
    testing::Values(
        PierSlot{"ExampleReducedAlongJ", "61 13 7", "", {30, 33, 5, 6}, {30, 33, 8, 9}},
        PierSlot{"ThreeBendsAlongJ", "45 13 7", THREE_BENDS, {25, 27, 5, 6}, {25, 27, 8, 9}},
        PierSlot{"ExampleReducedAlongI", "61 13 7", "", {30, 31, 6, 8}, {33, 34, 6, 8}},
        PierSlot{"ThreeBendsAlongI", "45 13 7", THREE_BENDS, {20, 20, 5, 7}, {22, 22, 5, 7}}),
    [](const testing::TestParamInfo<PierSlot>& info) { return std::string(info.param.name); });

INSTANTIATE_TEST_SUITE_P(
    Reaches, PierSlotColumnsOnMeander,
    testing::Values(
        PierSlot{"ExampleReducedAlongJ", "61 13 7", "", {30, 33, 5, 6}, {30, 33, 8, 9}, true},
        PierSlot{"ThreeBendsAlongJ", "45 13 7", THREE_BENDS, {25, 27, 5, 6}, {25, 27, 8, 9}, true},
        PierSlot{"ExampleReducedAlongI", "61 13 7", "", {30, 31, 6, 8}, {33, 34, 6, 8}, true},
        PierSlot{"ThreeBendsAlongI", "45 13 7", THREE_BENDS, {20, 20, 5, 7}, {22, 22, 5, 7}, true}),
    [](const testing::TestParamInfo<PierSlot>& info) { return std::string(info.param.name); });

// Unit normal (x, y, z) of the level face at the share `share` of the depth (0 the bed) over the
// cell (i, j) of the surface grid: the cross product of the face's two diagonals, upwards.
std::array<double, 3> level_normal(const SurfaceGrid& grid, int i, int j, double share) {
    const auto corner = [&](int ci, int cj) {
        const SurfacePoint& p = grid.at({ci, cj});
        return std::array<double, 3>{p.x, p.y, p.bed + share * (p.level - p.bed)};
    };
    const std::array<double, 3> a = corner(i - 1, j - 1);
    const std::array<double, 3> b = corner(i, j);
    const std::array<double, 3> c = corner(i, j - 1);
    const std::array<double, 3> d = corner(i - 1, j);
    const std::array<double, 3> first = {b[0] - a[0], b[1] - a[1], b[2] - a[2]};
    const std::array<double, 3> second = {d[0] - c[0], d[1] - c[1], d[2] - c[2]};
    std::array<double, 3> normal = {first[1] * second[2] - first[2] * second[1],
                                    first[2] * second[0] - first[0] * second[2],
                                    first[0] * second[1] - first[1] * second[0]};
    const double length = std::hypot(normal[0], normal[1], normal[2]) * (normal[2] < 0 ? -1 : 1);
    for (double& component : normal) {
        component /= length;
    }
    return normal;
}

struct HangingBox {
    const char* name;
    const char* grid;
    const char* bends;
    int i1, i2, j1, j2; // the box of type 3, from the first grid line over the bed to the surface
    bool continued;     // the converged flow continued in time with the level by continuity
};

class HangingBoxOverBank : public testing::TestWithParam<HangingBox> {};

// A box of type 3 hanging from the surface over a bank that rises at about 0.2 across the
// river: the bed cell under it is closed along k on both sides, by the bed and by the box's
// bottom wall (on the first grid line over the bed, at 6.8 % of the depth). Its velocity through
// the two faces, on their mean normal (from koosurf and the levels of G 3), is 0 by the meaning
// of the discretisation, and the walls hold it there with a spring 30 times the cell's exchange
// with its neighbours: with nothing holding it, the water of a cell closed on both sides ran
// through its walls at up to the speed of the open water beside it, so the hold leaves at most
// a thirtieth of that speed (the mean over the cells of the cross-section beside no box).
// The normal leans with the bank, and the water running along the bed under the box has a w of
// its own: held at w = 0 besides the walls' hold, the bed cells kept up to 3.6 % (the example)
// and 3.8 % (three bends) of the open water's speed through their bed and the box. Continued in
// time with the level moved by continuity (F 36 1, steps of 0.5 s), the pressure holds the
// weight of the water, and the w equation took the weight of a bed cell whose pressure
// difference along k it drops: w ran to -4 m/s and the surface away in the first step.
TEST_P(HangingBoxOverBank, WaterUnderTheBoxRunsAlongTheBed) {
    const HangingBox& c = GetParam();
    ProjectDir project;
    ASSERT_TRUE(
        meander_converges("reach", c.grid, c.bends, {box_record(3, c.i1, c.i2, c.j1, c.j2, 3, 7)}));
    std::string directory = "reach";
    if (c.continued) {
        directory = "continued";
        continue_from("reach", directory,
                      {"F 2  XRWM", "K 1 40 100000", "F 33 0.5 5", "F 36 1", "F 206 1"});
        ASSERT_EQ(run_noruk_batch_in(directory), 0) << read_file(directory + "/stderr.txt");
    }
    const ResultFile r = read_result_file(directory + "/result");
    const SurfaceGrid grid = read_koosurf(directory + "/koosurf");
    expect_sections_carry(r, DISCHARGE, c.continued ? 0.05 : 1e-3);
    // The share of the depth at the box's bottom wall: the second grid line of G 3 (percent).
    double boxbottom = -1.0;
    for (const std::string& line : lines_of(read_file(directory + "/control"))) {
        double bedline = 0.0;
        if (std::sscanf(line.c_str(), "G 3 %lf %lf", &bedline, &boxbottom) == 2) {
            boxbottom /= 100.0;
        }
    }
    ASSERT_GT(boxbottom, 0.0) << "no levels (G 3) in the control file";
    int checked = 0;
    for (int i = c.i1; i <= c.i2; i++) {
        double open = 0.0;
        int opencells = 0;
        for (int j = 2; j <= r.ynumber; j++) {
            for (int k = 2; k <= r.znumber && (j < c.j1 || j > c.j2); k++) {
                open += std::hypot(r.at(i, j, k, RES_U), r.at(i, j, k, RES_V));
                opencells++;
            }
        }
        ASSERT_GT(opencells, 0);
        open /= opencells;
        for (int j = c.j1; j <= c.j2; j++) {
            const std::array<double, 3> bed = level_normal(grid, i, j, 0.0);
            const std::array<double, 3> box = level_normal(grid, i, j, boxbottom);
            const std::array<double, 3> normal = {bed[0] + box[0], bed[1] + box[1],
                                                  bed[2] + box[2]};
            const double length = std::hypot(normal[0], normal[1], normal[2]);
            const double through =
                (normal[0] * r.at(i, j, 2, RES_U) + normal[1] * r.at(i, j, 2, RES_V) +
                 normal[2] * r.at(i, j, 2, RES_W)) /
                length;
            EXPECT_LE(std::abs(through), open / 30.0)
                << "cell " << i << " " << j << " 2, open water " << open << " m/s";
            checked++;
        }
    }
    EXPECT_GT(checked, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Reaches, HangingBoxOverBank,
    testing::Values(HangingBox{"ExampleReducedRightBank", "61 13 7", "", 26, 34, 5, 6, false},
                    HangingBox{"ThreeBendsLeftBank", "45 13 7", THREE_BENDS, 8, 16, 9, 10, false},
                    HangingBox{"ExampleReducedRightBankLevelByContinuity", "61 13 7", "", 26, 34, 5,
                               6, true},
                    HangingBox{"ThreeBendsLeftBankLevelByContinuity", "45 13 7", THREE_BENDS, 8, 16,
                               9, 10, true}),
    [](const testing::TestParamInfo<HangingBox>& info) { return std::string(info.param.name); });

struct BankBox {
    const char* name;
    const char* grid;
    const char* bends;
    const char* banks;  // the K 2 line
    int i1, i2, j1, j2; // the box, hanging in the top three levels (5 to 7)
    int bank;           // the column between the box and the frictionless bank
};

class BoxBesideFrictionlessBank : public testing::TestWithParam<BankBox> {};

// The cells between the box and the bank carry their water downstream, through faces that
// pass it along, and move no faster than the fastest water of their cross-section away from
// the box.
TEST_P(BoxBesideFrictionlessBank, CellsBesideTheBoxGoWithTheRiver) {
    const BankBox& c = GetParam();
    ProjectDir project;
    ASSERT_TRUE(meander_converges("reach", c.grid, c.bends,
                                  {c.banks, box_record(1, c.i1, c.i2, c.j1, c.j2, 5, 7)}));
    const ResultFile r = read_result_file("reach/result");
    expect_sections_carry(r, DISCHARGE, 1e-3);
    for (int i = c.i1; i <= c.i2; i++) {
        double open = 0.0;
        for (int j = 2; j <= r.ynumber; j++) {
            if (j == c.bank || (j >= c.j1 && j <= c.j2)) {
                continue;
            }
            for (int k = 2; k <= r.znumber; k++) {
                open = std::max(open, std::hypot(r.at(i, j, k, RES_U), r.at(i, j, k, RES_V)));
            }
        }
        for (int k = 5; k <= r.znumber; k++) {
            EXPECT_GT(r.at(i - 1, c.bank, k, RES_F1), 0.0) << "face " << i - 1 << " level " << k;
            EXPECT_GT(r.at(i, c.bank, k, RES_F1), 0.0) << "face " << i << " level " << k;
            EXPECT_LE(std::hypot(r.at(i, c.bank, k, RES_U), r.at(i, c.bank, k, RES_V)), open)
                << "cell " << i << " " << c.bank << " " << k;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Reaches, BoxBesideFrictionlessBank,
                         testing::Values(BankBox{"ExampleReducedOuterBank", "61 13 7", "",
                                                 "K 2 2 1", 30, 33, 10, 12, 13},
                                         BankBox{"ThreeBendsBothBanksFree", "45 13 7", THREE_BENDS,
                                                 "K 2 1 1", 20, 23, 3, 5, 2}),
                         [](const testing::TestParamInfo<BankBox>& info) {
                             return std::string(info.param.name);
                         });

} // namespace
