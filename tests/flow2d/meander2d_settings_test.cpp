// The depth-averaged flow of plain meanders under the settings a user takes for a river: the
// reduced example meander (make_meander.py, four bends, 61 x 13 x 4 grid lines, cells 33 m long)
// and a reach of three bends of 70 m (51 x 13 x 4). Every figure is recomputed from the files the
// run wrote.
#include "support/meanderbox.h"
#include "support/project.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

constexpr double DISCHARGE = 150.0; // m3/s, the flood of the meander

struct Reach {
    const char* name;
    const char* grid;
    const char* bends; // make_meander.py options, "" for the example's bends
    int i1;            // first cross-section of a box over two cross-sections (i1, i1 + 1)
};

const Reach EXAMPLE_REDUCED{"ExampleReduced", "61 13 4", "", 30};
const Reach THREE_BENDS{"ThreeBends", "51 13 4",
                        "--bends 3 --radius 70 --bend-angle 100 --length 900", 25};

// The block correction of K 5 for p': the river setting of the three-dimensional flow (7,
// along the channel before the first sweep) and the depth-averaged one of docs/settings.md (1).
struct Setting {
    const char* name;
    Reach reach;
    const char* blockcorrection;
};

class RiverSettingsOnMeander2D : public testing::TestWithParam<Setting> {};

// Either setting converges within 400 iterations (the correction along the channel brings it
// there in 100 to 300), and every cross-section carries the flood. The depth-averaged solver
// once knew variant 1 alone and left p' to two calls of two point sweeps under 7: the example
// diverged by iteration 150 and the three bends took 2800 iterations.
TEST_P(RiverSettingsOnMeander2D, ConvergesAndSectionsCarryTheFlood) {
    const Setting& c = GetParam();
    ProjectDir project;
    ASSERT_TRUE(meander_converges("reach", c.reach.grid, c.reach.bends,
                                  {"F 2  DM", c.blockcorrection, "K 1 400 10"}));
    expect_sections_carry(read_result_file("reach/result"), DISCHARGE, 1e-3);
}

INSTANTIATE_TEST_SUITE_P(
    Reaches, RiverSettingsOnMeander2D,
    testing::Values(Setting{"ExampleReducedAlongTheChannel", EXAMPLE_REDUCED, "K 5 0 0 0 7 0 0"},
                    Setting{"ExampleReducedEverySweep", EXAMPLE_REDUCED, "K 5 0 0 0 1 0 0"},
                    Setting{"ThreeBendsAlongTheChannel", THREE_BENDS, "K 5 0 0 0 7 0 0"},
                    Setting{"ThreeBendsEverySweep", THREE_BENDS, "K 5 0 0 0 1 0 0"}),
    [](const testing::TestParamInfo<Setting>& info) { return std::string(info.param.name); });

class WideBoxStallOnMeander2D : public testing::TestWithParam<Reach> {};

// A box over the channel and its banks (type 0, columns 5 to 10 of 13) stalled the
// depth-averaged flow under the README's under-relaxation: the eddy behind it swung between
// two states from one iteration to the next (docs/limits.md); each face's convecting flux now
// relaxes by its own secant and both reaches settle (box2d_meander_test.cpp holds more). Where
// such a run stalls, it says what to change; taken as it says, anew, the run converges and every
// cross-section carries the flood. The three-dimensional river step it named before (0.7 for
// the velocities and k, 0.5 for epsilon) left the reaches at k residuals of 13 and 2 after
// 3000 iterations.
TEST_P(WideBoxStallOnMeander2D, ConvergesAsTheRunSays) {
    const Reach& c = GetParam();
    ProjectDir project;
    const std::string box = box_record(0, c.i1, c.i1 + 1, 5, 10, 2, 4);
    const std::string readme = "K 3 0.9 0.9 0.9 0.2 0.9 0.7";
    const std::vector<std::string> base{"F 2  DM", "K 5 0 0 0 1 0 0", box};
    // Without K 10 C: the depth-averaged flow has only the point sweeps, and its advice names no
    // column solver.
    std::vector<std::string> stalled = base;
    stalled.insert(stalled.end(), {readme, "K 1 300 10", "-K 10"});
    ASSERT_EQ(converge_meander("stalled", c.grid, c.bends, stalled), 0)
        << read_file("stalled/stderr.txt");
    EXPECT_EQ(read_file("stalled/stderr.txt").find("K 10 C"), std::string::npos);
    // Should the README's settings one day settle the box by themselves, their own result is
    // the one to judge; until then the run's advice must lead to it.
    std::string settled = "stalled";
    if (read_file("stalled/boogie").find("Solution converged") == std::string::npos) {
        const std::string advised = advised_relaxation(read_file("stalled/stderr.txt"), readme);
        ASSERT_FALSE(advised.empty()) << read_file("stalled/stderr.txt");
        std::vector<std::string> anew = base;
        anew.insert(anew.end(), {advised, "K 1 3000 10"});
        ASSERT_TRUE(meander_converges("anew", c.grid, c.bends, anew)) << advised;
        settled = "anew";
    }
    expect_sections_carry(read_result_file(settled + "/result"), DISCHARGE, 1e-3);
}

INSTANTIATE_TEST_SUITE_P(Reaches, WideBoxStallOnMeander2D,
                         testing::Values(EXAMPLE_REDUCED, THREE_BENDS),
                         [](const testing::TestParamInfo<Reach>& info) {
                             return std::string(info.param.name);
                         });

} // namespace
