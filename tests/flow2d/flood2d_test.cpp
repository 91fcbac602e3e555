// A flood through a reduced meandering reach (make_meander.py with 61 x 11 grid lines: 2 km,
// 600 columns), depth-averaged, with the water level moving in time by continuity (F 36 1) and
// from the pressure (F 36 2): the steady flow continued at its own discharge stays where it is,
// and a hydrograph of a few minutes' rise runs at a step an engineer would choose, with its
// numbered results at the interval of P 10.
#include "support/project.h"
#include "support/resultfile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace {

using Levels = std::map<std::pair<int, int>, double>; // surface level of every grid point, m

// The surface levels of koosurf ("i j x y bed surface" per grid point).
Levels surface_levels() {
    Levels levels;
    std::istringstream text(read_file("koosurf"));
    std::string line;
    while (std::getline(text, line)) {
        std::istringstream words(line);
        int i = 0;
        int j = 0;
        double x = 0.0;
        double y = 0.0;
        double bed = 0.0;
        double surface = 0.0;
        if (words >> i >> j >> x >> y >> bed >> surface) {
            levels[{i, j}] = surface;
        }
    }
    return levels;
}

// The control file with the lines of the given data sets replaced by `added`.
void replace_control_lines(const std::vector<std::string>& keys, const std::string& added) {
    std::istringstream text(read_file("control"));
    std::string kept;
    std::string line;
    while (std::getline(text, line)) {
        const bool replaced = std::any_of(keys.begin(), keys.end(), [&](const std::string& key) {
            return line.rfind(key, 0) == 0;
        });
        if (!replaced) {
            kept += line + "\n";
        }
    }
    write_file("control", kept + added);
}

// The reduced reach, its depth-averaged steady flow converged (F 2 DM).
void converged_reach() {
    const std::string script =
        std::string(NORUK_SOURCE_DIR) + "/examples/meander/make_meander.py --grid 61 11 4 --out .";
    ASSERT_EQ(run_command("python3 " + script + " > make.txt"), 0);
    replace_control_lines({"F 2 ", "K 5 ", "F 206"}, "F 2  DM\nK 5 0 0 0 1 0 0\nF 206 1\n");
    ASSERT_EQ(run_noruk_batch(), 0) << read_file("stderr.txt");
    ASSERT_TRUE(log_holds("Solution converged")) << read_file("stdout.txt");
}

// Continues the converged flow in time: surface mode, step (s), steps, the timei rows.
void continue_in_time(int mode, double step, int steps, const std::string& timei) {
    std::ostringstream added;
    added << "F 2  XRDM\nF 33 " << step << " 5\nK 1 " << steps << " 100000\nP 10 10\nF 36 " << mode
          << "\n";
    replace_control_lines({"F 2 ", "F 33", "K 1 ", "P 10", "F 36"}, added.str());
    write_file("timei", timei);
}

int numbered_results() {
    int count = 0;
    for (const auto& entry : std::filesystem::directory_iterator(".")) {
        if (entry.path().filename().string().rfind("result.", 0) == 0) {
            count++;
        }
    }
    return count;
}

struct SurfaceCase {
    const char* name;
    int mode; // F 36
};

class Flood2D : public ::testing::TestWithParam<SurfaceCase> {};

// The steady flow continued in time at its own discharge, 60 steps of 2 s: a sound step of the
// level and the flow changes nothing, so every grid point keeps its level within 1 cm (the
// surface falls 1 m over the reach; the settling of the outflow end, which now follows the flow,
// moves it by millimetres). The surface used to break up within a minute under F 36 1.
TEST_P(Flood2D, SteadyFlowContinuedInTimeStaysWhereItIs) {
    ProjectDir project;
    converged_reach();
    const Levels before = surface_levels();
    continue_in_time(GetParam().mode, 2.0, 60, "I 0 150 0 -1 -1\nI 100000 150 0 -1 -1\n");
    ASSERT_EQ(run_noruk_batch(), 0) << read_file("stderr.txt");
    const Levels after = surface_levels();
    ASSERT_EQ(after.size(), before.size());
    double largest = 0.0;
    std::pair<int, int> worst{0, 0};
    for (const auto& [point, level] : before) {
        const double moved = std::fabs(after.at(point) - level);
        if (moved > largest) {
            largest = moved;
            worst = point;
        }
    }
    EXPECT_LT(largest, 0.01) << "grid point (" << worst.first << ", " << worst.second << ")";
}

// A flood of 150 to 250 m3/s rising in four minutes, in steps of 2 s: the run ends at its last
// step (under F 36 2 it used to stop at the first step whose inflow differed from the outflow)
// and writes its numbered results every P 10 = 10 steps (it used to write them every 100).
TEST_P(Flood2D, HydrographRunsAndWritesResultsAtTheIntervalOfP10) {
    ProjectDir project;
    converged_reach();
    const Levels before = surface_levels();
    constexpr int STEPS = 150;
    continue_in_time(GetParam().mode, 2.0, STEPS,
                     "I 0 150 0 -1 -1\nI 60 150 0 -1 -1\nI 300 250 0 -1 -1\n"
                     "I 540 150 0 -1 -1\nI 900 150 0 -1 -1\n");
    ASSERT_EQ(run_noruk_batch(), 0) << read_file("stderr.txt");
    // One every 10 steps, one at the end of the run (the iteration limit) and one of batch
    // step M, all under numbered names.
    EXPECT_EQ(numbered_results(), STEPS / 10 + 2);
    EXPECT_EQ(read_file("stderr.txt").find("saw-tooth"), std::string::npos)
        << read_file("stderr.txt");
    // The flood raised the surface at the inlet: at its peak (300 s) the inflow is 250 m3/s,
    // which a wide channel 3 m deep carries at a normal depth 1.2 m higher (Manning-Strickler,
    // h grows with Q^(3/5)); the storage of the reach behind it keeps the rise below that, but
    // not below a decimetre. An outflow end held at the discharge of the start, or a level
    // that did not store the water, leaves no such rise or none at all.
    const Levels after = surface_levels();
    EXPECT_GT(after.at({1, 6}) - before.at({1, 6}), 0.1);
    EXPECT_LT(after.at({1, 6}) - before.at({1, 6}), 1.2);
}

const SurfaceCase surface_cases[] = {
    {"LevelByContinuity", 1},
    {"LevelFromPressure", 2},
};

INSTANTIATE_TEST_SUITE_P(SurfaceModes, Flood2D, ::testing::ValuesIn(surface_cases),
                         [](const ::testing::TestParamInfo<SurfaceCase>& info) {
                             return std::string(info.param.name);
                         });

} // namespace
