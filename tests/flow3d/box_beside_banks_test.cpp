// A box hanging from the surface of the example channel (examples/channel: 20 m, 3 m wide, six
// cells across, 1.5 m3/s) that leaves one cell between itself and each bank: the water passes
// under the box and through the two slots beside it. Each slot cell lies between two walls of
// one direction, the bank and the box; nothing passes either face, so no pressure difference
// across the slot drives its flow towards either wall, and the cross-flow that enters the slot
// from the open channel upstream only decays along it. The cells under the box, whose bottom
// lays no wall, pass the water along beneath it and not up into it. Every figure is recomputed
// from the files the run wrote (result).
#include "support/project.h"
#include "support/resultfile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

namespace {

constexpr double MEAN_SPEED = 0.5; // m/s: 1.5 m3/s through 3 m x 1 m

struct BoxCase {
    const char* name;
    int type;
    int i1, i2, k1; // the box spans j 3 to ynumber - 1 and k1 to the top cell
    // Further control lines: another form of the pressure source (serial only), another wall law.
    const char* changes = "";
};

class BoxBesideBanks : public testing::TestWithParam<BoxCase> {};

TEST_P(BoxBesideBanks, SlotsAndTheWaterBelowFlowAlongTheBox) {
    const BoxCase& c = GetParam();
    ProjectDir project;
    copy_example("channel", "F 206 2\nK 1 2000 10000\n+G 13 " + std::to_string(c.type) + " " +
                                std::to_string(c.i1) + " " + std::to_string(c.i2) + " 3 6 " +
                                std::to_string(c.k1) + " 6\n" + c.changes);
    ASSERT_EQ(run_noruk_batch(), 0) << read_file("stderr.txt");
    ASSERT_TRUE(log_holds("Solution converged")) << read_file("stderr.txt");
    const ResultFile r = read_result_file();
    ASSERT_EQ(r.ynumber, 7);
    ASSERT_EQ(r.znumber, 6);
    for (int i = 1; i < r.xnumber; i++) {
        EXPECT_NEAR(section_discharge(r, i), 1.5, 1.5e-3) << "cross-section " << i;
    }
    // The slot cells: the cross-flow that the cell before the slot carries in only decays.
    // A pressure difference taken into the box (whose pressure is no pressure of the water)
    // turned it round and drove it up to 0.2 m/s against the box, above what came in.
    constexpr double SLACK = 1e-3; // m/s
    for (int j : {2, r.ynumber}) {
        for (int k = c.k1; k <= r.znumber; k++) {
            double before = std::fabs(r.at(c.i1 - 1, j, k, RES_V));
            for (int i = c.i1; i <= c.i2; i++) {
                const double across = std::fabs(r.at(i, j, k, RES_V));
                EXPECT_LE(across, before + SLACK) << "slot cell " << i << " " << j << " " << k;
                before = across;
            }
        }
    }
    // Under the box: no flow up into its bottom (0.9 m/s when the pressure difference of these
    // cells reached the box). The water that passes under the upstream edge goes down.
    for (int i = c.i1; i <= c.i2; i++) {
        for (int j = 3; j <= r.ynumber - 1; j++) {
            EXPECT_LE(r.at(i, j, c.k1 - 1, RES_W), 0.1 * MEAN_SPEED)
                << "cell under the box " << i << " " << j;
        }
    }
}

// A box of type 1 (walls on its sides), of type 2 (a wall on its top too) and of type 3 (a wall
// on its bottom as well, whose cells under it lie between the box and the bed); a type 1 box
// along almost half the channel, under whose upstream part the water rose into the bottom at
// 0.13 to 0.21 m/s while its p' correction and its Rhie-Chow faces reached into the box; the
// second-order wall differences of the pressure source (F 46 2, serial) and the law of the
// nearest wall (F 15 1), which take the slot cell's two walls as the standard forms do. A box
// of type 0 lays no walls, yet its slot cells lie between the bank and the box all the same:
// their bank's flag took the difference into the box, and the cross-flow in the slot grew
// from 0.08 to 0.13 m/s along it; so too beside a box at the inflow (0.14 to 0.18 m/s).
INSTANTIATE_TEST_SUITE_P(
    Boxes, BoxBesideBanks,
    testing::Values(BoxCase{"Type1TwoLevels", 1, 8, 12, 5}, BoxCase{"Type1Long", 1, 6, 14, 5},
                    BoxCase{"Type2TwoLevels", 2, 8, 12, 5}, BoxCase{"Type3TwoLevels", 3, 8, 12, 5},
                    BoxCase{"Type1WallSecondOrder", 1, 8, 12, 5, "F 206 0\nF 46 2\n"},
                    BoxCase{"Type1NearestWall", 1, 8, 12, 5, "F 15 1\n"},
                    BoxCase{"Type0TwoLevels", 0, 8, 12, 5},
                    BoxCase{"Type0AtTheInflow", 0, 3, 4, 5}),
    [](const testing::TestParamInfo<BoxCase>& info) { return std::string(info.param.name); });

// A pier (a box over the whole depth, j 4 and 5) on the last cross-section but one, under the
// water level moved by continuity (F 36 1), where the pressure holds the weight of the water:
// the cells of the outflow cross-section behind it have the pier on one side and the open end
// on the other. The forward difference that the box rule gave them reached the ghost past the
// end, which holds no pressure of the water (0 against their 5.3 kPa), and drove them out of
// the reach at 4.5 m/s, nine times the mean speed, through faces that carried 151 kg/s
// against the 26 kg/s of their neighbours. Their difference along the channel is now dropped:
// the open end passes the water at their own pressure. Behind a pier they move no faster
// than twice the mean speed (the narrows beside the pier run at 0.75 m/s). A pier just
// downstream of the inflow cross-section, run steady, converges.
struct PierCase {
    const char* name;
    int type;
    int i;               // the pier's cross-section
    const char* changes; // the run: steady, or the level moved by continuity
};

class PierAtAnEnd : public testing::TestWithParam<PierCase> {};

TEST_P(PierAtAnEnd, EndCellsMoveNoFasterThanTheNarrows) {
    const PierCase& c = GetParam();
    ProjectDir project;
    copy_example("channel", std::string(c.changes) + "+G 13 " + std::to_string(c.type) + " " +
                                std::to_string(c.i) + " " + std::to_string(c.i) + " 4 5 2 7\n");
    ASSERT_EQ(run_noruk_batch(), 0) << read_file("stderr.txt");
    const ResultFile r = read_result_file();
    if (std::string(c.changes).find("F 36 1") == std::string::npos) {
        ASSERT_TRUE(log_holds("Solution converged")) << read_file("stderr.txt");
    }
    const int end = c.i == 3 ? 2 : r.xnumber;
    for (int j = 4; j <= 5; j++) {
        for (int k = 2; k <= r.znumber; k++) {
            const double speed = std::hypot(r.at(end, j, k, RES_U), r.at(end, j, k, RES_V));
            EXPECT_LE(speed, 2.0 * MEAN_SPEED) << "end cell " << end << " " << j << " " << k;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Piers, PierAtAnEnd,
                         testing::Values(PierCase{"AtTheOutflowByContinuity", 1, 20,
                                                  "F 36 1\nF 33 0.1 5\nK 1 300 100000\n"},
                                         PierCase{"OpenAtTheOutflowByContinuity", 0, 20,
                                                  "F 36 1\nF 33 0.1 5\nK 1 300 100000\n"},
                                         PierCase{"AtTheInflow", 1, 3, "K 1 500 10000\n"}),
                         [](const testing::TestParamInfo<PierCase>& info) {
                             return std::string(info.param.name);
                         });

} // namespace
