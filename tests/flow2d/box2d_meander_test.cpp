// A blocked box of type 0 (G 13, no walls on its sides) over part of the channel of a reduced
// meander, depth-averaged: the box closes whole columns, and their pressure belongs to no
// continuity equation. The columns beside it take their pressure differences away from it, as
// the cells of the three-dimensional grid do: a central difference into the box column read its
// pressure as the water's and drove the column before it against the closed face.
//
// The same holds where nothing of the water lies on the other side either: a box whose upstream
// side faces the inflow cross-section (its columns took their forward difference into the box
// and carried 2.5 and 4.4 times what entered them), and a column between two boxes along i or j
// (a slot: the columns between two boxes along i ran at 7 to 10 m/s, five times the open water
// beside them, and the reduced example stalled at k residuals of 1e3 to 1e5).
#include "common/constants.h"
#include "support/meanderbox.h"
#include "support/project.h"
#include "support/resultfile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

namespace {

constexpr double DISCHARGE = 150.0; // m3/s, the flood of the meander

struct ColumnBox {
    const char* name;
    const char* grid;
    const char* bends; // make_meander.py options, "" for the example's bends
    int i1, i2;        // cross-sections of the box; it spans the middle of the channel, j 7 and 8
    int k1, k2;        // its levels: from the bed, or hanging from the surface
    const char* more = ""; // a further box (a G 13 line), "" none
    int slot = 0;          // the cross-section of a slot between the two boxes, 0 none
    int j1 = 7, j2 = 8;    // the box's columns
};

class BoxColumnsOnMeander2D : public testing::TestWithParam<ColumnBox> {};

constexpr const char* TWO_BENDS = "--bends 2 --radius 80 --bend-angle 90 --length 800";

// The run converges, every cross-section carries the flood, and the columns of the
// cross-section before the box carry (their depth-averaged velocity on the mean of their two
// i-face area vectors) what enters them through their upstream faces.
TEST_P(BoxColumnsOnMeander2D, ColumnsBeforeTheBoxCarryWhatEntersThem) {
    const ColumnBox& c = GetParam();
    ProjectDir project;
    const std::string box = box_record(0, c.i1, c.i2, c.j1, c.j2, c.k1, c.k2);
    ASSERT_TRUE(
        meander_converges("reach", c.grid, c.bends, {"F 2  DM", "K 5 0 0 0 1 0 0", box, c.more}));
    const ResultFile r = read_result_file("reach/result");
    expect_sections_carry(r, DISCHARGE, 1e-3);
    const SurfaceGrid grid = read_koosurf("reach/koosurf");
    const int i = c.i1 - 1;
    double carried = 0.0;
    double entering = 0.0;
    for (int j = c.j1; j <= c.j2; j++) {
        carried += carried_along_i(grid, r, i, j, 0, 1.0);
        for (int k = 2; k <= r.znumber; k++) {
            entering += r.at(i - 1, j, k, RES_F1);
        }
    }
    ASSERT_GT(entering, 0.0);
    EXPECT_NEAR(carried / entering, 1.0, 0.1) << carried << " kg/s against " << entering;
    // The columns of a slot between two boxes along i: both their i-faces are closed, and the
    // water that reaches them from the side moves no faster than the open water of their
    // cross-section.
    if (c.slot > 0) {
        double open = 0.0;
        for (int j = 2; j <= r.ynumber; j++) {
            if (j < c.j1 || j > c.j2) {
                open = std::max(open,
                                std::hypot(r.at(c.slot, j, 0, RES_U), r.at(c.slot, j, 0, RES_V)));
            }
        }
        for (int j = c.j1; j <= c.j2; j++) {
            EXPECT_LE(std::hypot(r.at(c.slot, j, 0, RES_U), r.at(c.slot, j, 0, RES_V)), open)
                << "slot column " << c.slot << " " << j;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Reaches, BoxColumnsOnMeander2D,
    testing::Values(ColumnBox{"ExampleReducedFromTheBed", "61 13 4", "", 30, 31, 2, 4},
                    ColumnBox{"TwoBendsHanging", "41 13 4", TWO_BENDS, 20, 21, 3, 4},
                    ColumnBox{"ExampleReducedAtTheInflow", "61 13 4", "", 3, 4, 2, 4},
                    ColumnBox{"TwoBendsHangingAtTheInflow", "41 13 4", TWO_BENDS, 3, 4, 3, 4},
                    ColumnBox{"ExampleReducedSlotAlongI", "61 13 4", "", 30, 30, 2, 4,
                              "+G 13 0 32 32 7 8 2 4", 31},
                    ColumnBox{"TwoBendsHangingSlotAlongI", "41 13 4", TWO_BENDS, 20, 20, 3, 4,
                              "+G 13 0 22 22 7 8 3 4", 21},
                    ColumnBox{"ExampleReducedSlotAlongJ", "61 13 4", "", 30, 31, 2, 4,
                              "+G 13 0 30 31 5 6 2 4", 0, 8, 9}),
    [](const testing::TestParamInfo<ColumnBox>& info) { return std::string(info.param.name); });

// A wide box (type 0 over the channel and its banks, six to eight of the twelve columns) on
// reaches of three bends, depth-averaged, under the README's settings. Behind such a box the
// water runs back onto it along the first cross-section, and the upwind coupling of the face it
// crosses comes and goes with the sign of that face's flux: on the reach of three bends of 70 m
// the face (27,9)-(28,9) answered a convecting flux of +219 kg/s with -4619 kg/s and one of
// -2200 kg/s with +2638 kg/s, a gain of -3, which the convecting flux's fixed half step turned
// into a swing of two states for ever (k's residual at 20 after 3000 iterations, alike under
// the friction law of F 24 7 and the block correction of K 5 7). Each face now relaxes its
// convecting flux by its own secant; the converged flow is the one the face fluxes linearise.
struct WideBox {
    const char* name;
    const char* grid;
    const char* bends;
    int i1, i2, j1, j2;    // the box's cross-sections and columns
    const char* more = ""; // a further control change, "" none
};

class WideBoxOnMeander2D : public testing::TestWithParam<WideBox> {};

// The run converges, every cross-section carries the flood within 0.1 %, and the box takes the
// head of a contraction beside it. The head lost: the fall of the energy head from three lines
// above the box to four below it, less the fall of the same stretch without the box (its
// friction). The water passes the box through the columns beside it (the opening, read at the
// box's downstream line); leaving it, that jet loses at least the Borda-Carnot head of its
// expansion to the flow below, (V_opening - V_below)^2 / 2g, and at most the whole velocity
// head of a jet contracted as past a sharp corner (contraction 0.61).
TEST_P(WideBoxOnMeander2D, ConvergesAndLosesTheHeadOfTheContraction) {
    const WideBox& c = GetParam();
    ProjectDir project;
    const std::vector<std::string> base{"F 2  DM", "K 5 0 0 0 1 0 0", "K 1 3000 10", "-K 10",
                                        c.more};
    ASSERT_TRUE(meander_converges("free", c.grid, c.bends, base));
    std::vector<std::string> boxed = base;
    boxed.push_back(box_record(0, c.i1, c.i2, c.j1, c.j2, 2, 4));
    ASSERT_TRUE(meander_converges("box", c.grid, c.bends, boxed));
    expect_sections_carry(read_result_file("box/result"), DISCHARGE, 1e-3);
    const SurfaceGrid with = read_koosurf("box/koosurf");
    const SurfaceGrid without = read_koosurf("free/koosurf");
    const int above = c.i1 - 3;
    const int below = c.i2 + 4;
    const double loss = head_taken(with, without, above, below, DISCHARGE);
    const double opening = DISCHARGE / open_area(with, c.i2, c.j1, c.j2);
    const double after = DISCHARGE / line_flow(with, below, DISCHARGE).area;
    const double expansion = (opening - after) * (opening - after) / (2.0 * GRAVITY);
    const double contracted = (opening / 0.61) * (opening / 0.61) / (2.0 * GRAVITY);
    EXPECT_GE(loss, expansion) << "jet of " << opening << " m/s into " << after << " m/s";
    EXPECT_LE(loss, contracted) << "jet of " << opening << " m/s into " << after << " m/s";
}

constexpr const char* THREE_BENDS_70 = "--bends 3 --radius 70 --bend-angle 100 --length 900";
constexpr const char* THREE_BENDS_80 = "--bends 3 --radius 80 --bend-angle 100 --length 1000";

INSTANTIATE_TEST_SUITE_P(
    Reaches, WideBoxOnMeander2D,
    testing::Values(WideBox{"ThreeBends", "51 13 4", THREE_BENDS_70, 25, 26, 5, 10},
                    WideBox{"ThreeBendsFrictionLaw", "51 13 4", THREE_BENDS_70, 25, 26, 5, 10,
                            "F 24 7"},
                    WideBox{"ThreeBendsAlongTheChannel", "51 13 4", THREE_BENDS_70, 25, 26, 5, 10,
                            "K 5 0 0 0 7 0 0"},
                    WideBox{"ThreeBendsUpstream", "51 13 4", THREE_BENDS_70, 24, 25, 5, 10},
                    WideBox{"ThreeBendsDownstream", "51 13 4", THREE_BENDS_70, 26, 27, 5, 10},
                    WideBox{"ThreeBendsLong", "51 13 4", THREE_BENDS_70, 25, 27, 5, 10},
                    WideBox{"ThreeWiderBends", "51 13 4", THREE_BENDS_80, 25, 26, 5, 10}),
    [](const testing::TestParamInfo<WideBox>& info) { return std::string(info.param.name); });

// A box of type 0 over the left floodplain of a meander (the columns 10..13 beyond grid point 9,
// the whole reach), depth-averaged: the water of the columns 2..9 slides along the box's face as
// along the bank of the same meander cut at grid point 9, whose banks carry no friction in the
// depth-averaged k-epsilon model. Both take the flood through the columns 2..9 (the end faces
// of the box run beyond them closed, F 7 C). Coupled to the box column's velocity of 0 through
// the eddy viscosity, the column row beside the box ran 3.2 % slower on the example's reduced
// reach than on the cut one (4.1 % at most), 2.7 % on two bends (4.3 %).
struct BoxBank {
    const char* name;
    const char* grid;  // make_meander.py --grid: cross-sections, points, grid lines
    const char* bends; // "" the example's bends
};

class TypeZeroBoxBankOnMeander2D : public testing::TestWithParam<BoxBank> {};

constexpr int CUT_POINT = 9; // the last grid point of the cut meander, the box's face

// Runs the meander in directory with the flood entering and leaving through the columns
// 2..CUT_POINT: with the box beyond them, or on the grid cut at CUT_POINT.
testing::AssertionResult run_bank_side(const std::string& directory, const BoxBank& c, bool cut) {
    if (!make_meander(directory, c.grid, c.bends)) {
        return testing::AssertionFailure() << "make_meander.py failed";
    }
    int xnumber = 0;
    int ynumber = 0;
    int znumber = 0;
    std::sscanf(c.grid, "%d %d %d", &xnumber, &ynumber, &znumber);
    std::vector<std::string> changes{"F 2  DM",
                                     "K 5 0 0 0 1 0 0",
                                     "F 7 C",
                                     "-G 7",
                                     "+G 7 0 1 2 " + std::to_string(CUT_POINT) + " 2 " +
                                         std::to_string(znumber) + " 0 0 150.0 0.0 0.0 0.0",
                                     "+G 7 1 -1 2 " + std::to_string(CUT_POINT) + " 2 " +
                                         std::to_string(znumber) + " 0 0 150.0 0.0 0.0 0.0"};
    if (cut) {
        changes.push_back("G 1 " + std::to_string(xnumber) + " " + std::to_string(CUT_POINT) + " " +
                          std::to_string(znumber) + " 1");
        std::string koordina;
        for (const std::string& line : lines_of(read_file(directory + "/koordina"))) {
            int i = 0;
            int j = 0;
            if (std::sscanf(line.c_str(), "%d %d", &i, &j) == 2 && j <= CUT_POINT) {
                koordina += line + "\n";
            }
        }
        write_file(directory + "/koordina", koordina);
    } else {
        changes.push_back(box_record(0, 2, xnumber + 1, CUT_POINT + 1, ynumber + 1, 2, znumber));
    }
    write_file(directory + "/control", changed_control(read_file(directory + "/control"), changes));
    if (run_noruk_batch_in(directory) != 0) {
        return testing::AssertionFailure() << read_file(directory + "/stderr.txt");
    }
    if (read_file(directory + "/boogie").find("Solution converged") == std::string::npos) {
        return testing::AssertionFailure() << "no \"Solution converged\" in " << directory;
    }
    return testing::AssertionSuccess();
}

TEST_P(TypeZeroBoxBankOnMeander2D, ColumnsBesideTheBoxRunAsAtTheCutBank) {
    const BoxBank& c = GetParam();
    ProjectDir project;
    ASSERT_TRUE(run_bank_side("box", c, false));
    ASSERT_TRUE(run_bank_side("cut", c, true));
    const ResultFile box = read_result_file("box/result");
    const ResultFile cut = read_result_file("cut/result");
    ASSERT_EQ(cut.ynumber, CUT_POINT);
    double sum = 0.0;
    int count = 0;
    // The columns beside the box, away from the ends, where the flow enters by records of
    // their own in each run.
    for (int i = 3; i <= cut.xnumber - 1; i++) {
        const double speedcut =
            std::hypot(cut.at(i, CUT_POINT, 0, RES_U), cut.at(i, CUT_POINT, 0, RES_V));
        const double speedbox =
            std::hypot(box.at(i, CUT_POINT, 0, RES_U), box.at(i, CUT_POINT, 0, RES_V));
        ASSERT_GT(speedcut, 0.1) << i;
        // 1.5 %: each run converged to residuals of 1e-3 (F 211) on its own grid; the two
        // agree to 0.7 % where the flow is fastest.
        EXPECT_NEAR(speedbox / speedcut, 1.0, 0.015) << "column " << i << " " << CUT_POINT;
        sum += speedbox / speedcut - 1.0;
        count++;
    }
    // Over the reach the column row runs as at the cut bank within 0.5 %: the drag of the box
    // slowed it by 2.7 to 3.2 %.
    EXPECT_NEAR(sum / count, 0.0, 0.005);
    expect_sections_carry(box, DISCHARGE, 1e-3);
}

INSTANTIATE_TEST_SUITE_P(Reaches, TypeZeroBoxBankOnMeander2D,
                         testing::Values(BoxBank{"ExampleReduced", "61 13 4", ""},
                                         BoxBank{"TwoBends", "41 13 4", TWO_BENDS}),
                         [](const testing::TestParamInfo<BoxBank>& info) {
                             return std::string(info.param.name);
                         });

} // namespace
