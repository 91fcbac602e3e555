// A flood through a reduced meandering reach (make_meander.py with 61 x 11 grid lines: 2 km,
// 600 columns), depth-averaged, with the water level moving in time by continuity (F 36 1) and
// from the pressure (F 36 2): the steady flow continued at its own discharge stays where it is,
// and a hydrograph of a few minutes' rise runs at a step an engineer would choose, with its
// numbered results at the interval of P 10.
#include "support/floodrouting.h"
#include "support/project.h"
#include "support/resultfile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace {

using Levels = std::map<std::pair<int, int>, double>; // surface level of every grid point, m

// Plan position and bed level of every grid point, from koosurf ("i j x y bed surface").
struct Point {
    double x, y, bed;
};
std::map<std::pair<int, int>, Point> plan_points() {
    std::map<std::pair<int, int>, Point> points;
    std::istringstream text(read_file("koosurf"));
    std::string line;
    while (std::getline(text, line)) {
        std::istringstream words(line);
        int i = 0;
        int j = 0;
        Point point{};
        double surface = 0.0;
        if (words >> i >> j >> point.x >> point.y >> point.bed >> surface) {
            points[{i, j}] = point;
        }
    }
    return points;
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

// A reduced meandering reach: its grid lines along, across and up, and its bends
// (make_meander.py options, "" for the example's).
struct Reach {
    int x, y, z;
    const char* bends = "";
};
constexpr Reach REACH{61, 11, 4};

// The reduced reach, its depth-averaged steady flow converged (F 2 DM).
void converged_reach(Reach reach = REACH) {
    const std::string script = std::string(NORUK_SOURCE_DIR) +
                               "/examples/meander/make_meander.py --grid " +
                               std::to_string(reach.x) + " " + std::to_string(reach.y) + " " +
                               std::to_string(reach.z) + " " + reach.bends + " --out .";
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

// A flood of 150 to 250 m3/s rising in two minutes after 10 s at the start's discharge.
constexpr const char* FLOOD_IN_TWO_MINUTES =
    "I 0 150 0 -1 -1\nI 10 150 0 -1 -1\nI 130 250 0 -1 -1\nI 1000 250 0 -1 -1\n";

// The rows of timei with the level of every grid point recorded in timeo every step.
std::string timei_with_levels(const std::string& rows, Reach reach) {
    std::ostringstream timei;
    timei << rows << "O 0 " << reach.x * reach.y << "\n";
    for (int i = 1; i <= reach.x; i++) {
        for (int j = 1; j <= reach.y; j++) {
            timei << "z " << i << " " << j << " " << reach.z << "\n";
        }
    }
    return timei.str();
}

// The worst step of a run's water balance: the inflow less the outflow through the end faces
// of the step (flow1 of grid lines 1 and X in the numbered results, written every step with
// P 10 1) times the step against the change of the volume under the surface (the levels of
// every grid point in timeo, each column the plan area times the mean depth of its corners), as
// a share of the step's inflow. The levels of timeo carry seven digits (0.1 mm at 100 m): over
// the reach a volume is known to some 0.15 m3, 0.2 % of the inflow of a step of 2 s and 0.8 %
// of a step of 0.5 s. Steps shorter than 2 s are therefore judged by the sum of the steps of
// every 2 s (`window` steps), each of which the same 0.5 % bounds.
struct StepBalance {
    double miss = 0.0;
    int step = 0;
};
StepBalance worst_step_balance(int X, int Y, double STEP) {
    const int window = std::max(1, static_cast<int>(std::lround(2.0 / STEP)));
    StepBalance balance;
    const auto points = plan_points();
    if (points.size() != static_cast<std::size_t>(X * Y)) {
        ADD_FAILURE() << "koosurf holds " << points.size() << " points";
        return balance;
    }
    // Volume (m3) under the levels of one timeo line (its values after the time).
    const auto volume_of = [&](const std::vector<double>& levels) {
        const auto depth = [&](int i, int j) {
            return levels[static_cast<std::size_t>((i - 1) * Y + (j - 1))] - points.at({i, j}).bed;
        };
        double volume = 0.0;
        for (int i = 2; i <= X; i++) {
            for (int j = 2; j <= Y; j++) {
                const Point& a = points.at({i - 1, j - 1});
                const Point& b = points.at({i, j - 1});
                const Point& c = points.at({i, j});
                const Point& d = points.at({i - 1, j});
                const double area =
                    0.5 * std::fabs((c.x - a.x) * (d.y - b.y) - (d.x - b.x) * (c.y - a.y));
                volume += area * 0.25 *
                          (depth(i, j) + depth(i - 1, j) + depth(i, j - 1) + depth(i - 1, j - 1));
            }
        }
        return volume;
    };
    std::vector<std::vector<double>> lines;
    for (const std::string& line : lines_of(read_file("timeo"))) {
        std::istringstream words(line);
        double time = 0.0;
        std::vector<double> levels;
        double level = 0.0;
        if (!(words >> time)) {
            continue;
        }
        while (words >> level) {
            levels.push_back(level);
        }
        if (levels.size() == static_cast<std::size_t>(X * Y)) {
            lines.push_back(levels);
        }
    }
    // Line n holds the levels at the head of step n + 1, after the update of step n.
    if (lines.size() < 3) {
        ADD_FAILURE() << "timeo holds " << lines.size() << " lines of levels";
        return balance;
    }
    // Water brought by the ends and stored, m3, over the steps of the window so far.
    double brought = 0.0;
    double entered = 0.0;
    int first = 1; // the timeo line at the head of the window
    for (int n = 1; n + 1 < static_cast<int>(lines.size()); n++) {
        char name[32];
        std::snprintf(name, sizeof name, "result.%05d", n);
        const ResultFile result = read_result_file(name); // the fluxes of step n + 1
        if (result.xnumber == 0) {
            ADD_FAILURE() << "no " << name;
            return balance;
        }
        double inflow = 0.0;  // kg/s
        double outflow = 0.0; // kg/s
        for (int j = 2; j <= Y; j++) {
            inflow += result.at(1, j, 0, RES_F1);
            outflow += result.at(X, j, 0, RES_F1);
        }
        brought += (inflow - outflow) / 1000.0 * STEP;
        entered += inflow / 1000.0 * STEP;
        if ((n - first + 1) % window != 0) {
            continue;
        }
        const double stored = volume_of(lines[n + 1]) - volume_of(lines[first]); // m3
        const double miss = std::fabs(stored - brought) / entered;
        if (!(miss <= balance.miss)) {
            balance = StepBalance{miss, n + 1};
        }
        brought = 0.0;
        entered = 0.0;
        first = n + 1;
    }
    return balance;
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

// Every step keeps its water: the inflow less the outflow through the end faces of the step
// (flow1 of grid lines 1 and xnumber in the numbered results, written every step with P 10 1)
// times the step equals the change of the volume under the surface (the levels of every grid
// point in timeo, each column the plan area times the mean depth of its corners), within 0.5 %
// of the step's inflow. The levels of timeo carry seven digits (0.1 mm at 100 m), which over the
// 600 columns of the reach makes some 0.1 % of a step's inflow. A flood of 150 to 250 m3/s in
// two minutes, steps of 2 s.
TEST_P(Flood2D, EveryStepKeepsItsWater) {
    ProjectDir project;
    converged_reach();
    constexpr int STEPS = 40;
    constexpr double STEP = 2.0; // s
    continue_in_time(GetParam().mode, STEP, STEPS, timei_with_levels(FLOOD_IN_TWO_MINUTES, REACH));
    replace_control_lines({"P 10"}, "P 10 1\n");
    ASSERT_EQ(run_noruk_batch(), 0) << read_file("stderr.txt");

    const StepBalance balance = worst_step_balance(REACH.x, REACH.y, STEP);
    EXPECT_LT(balance.miss, 0.005) << "step " << balance.step;
}

// The flood routed through the reach: the peak of the outflow (the end faces of the numbered
// results, every 10 steps of 2 s) against a storage routing of the same reach from its grid
// points and the W 1 outlet level of the start (support/floodrouting.h). The reach stores its
// water in a wedge that takes time to travel and on floodplains beside the channel: its peak
// lies between that of the level pool (the most a routing of the reach's storage attenuates;
// 2 % below it for the discretisation) and that of the diffusive wave of Muskingum-Cunge (2 %
// above it), and comes no earlier than the pool's and no later than the inflow's peak plus K,
// the travel time of the flood wave through the reach's storage. An outflow end held at the
// discharge of the start gives no peak at all, a reach that stores nothing gives the inflow's
// at once.
TEST_P(Flood2D, OutflowPeakLagsAndAttenuatesAsAFloodRouting) {
    ProjectDir project;
    converged_reach();
    constexpr int X = 61;
    constexpr int Y = 11;
    constexpr double STEP = 2.0; // s
    constexpr int STEPS = 450;
    // The hydrograph of timei: 150 m3/s, rising to 250 from 60 s to 300 s, back at 540 s.
    const auto inflow = [](double t) {
        if (t <= 60.0 || t >= 540.0) {
            return 150.0;
        }
        return t <= 300.0 ? 150.0 + 100.0 * (t - 60.0) / 240.0
                          : 250.0 - 100.0 * (t - 300.0) / 240.0;
    };
    constexpr double INFLOW_PEAK = 250.0;      // m3/s
    constexpr double INFLOW_PEAK_TIME = 300.0; // s
    const double outletlevel = outlet_level_of(read_file("control"));
    ASSERT_TRUE(std::isfinite(outletlevel));
    const FloodRouting routing =
        route_flood(read_koosurf("koosurf"), 150.0, outletlevel, inflow, STEPS * STEP);

    continue_in_time(GetParam().mode, STEP, STEPS,
                     "I 0 150 0 -1 -1\nI 60 150 0 -1 -1\nI 300 250 0 -1 -1\n"
                     "I 540 150 0 -1 -1\nI 900 150 0 -1 -1\n");
    ASSERT_EQ(run_noruk_batch(), 0) << read_file("stderr.txt");
    double peak = 0.0;
    double peaktime = 0.0;
    double last = 0.0;
    for (int n = 0; n < STEPS / 10; n++) {
        char name[32];
        std::snprintf(name, sizeof name, "result.%05d", n);
        const ResultFile result = read_result_file(name);
        ASSERT_GT(result.xnumber, 0) << name;
        last = 0.0; // m3/s
        for (int j = 2; j <= Y; j++) {
            last += result.at(X, j, 0, RES_F1) / 1000.0;
        }
        if (last > peak) {
            peak = last;
            peaktime = (n + 1) * 10 * STEP;
        }
    }
    expect_routed_peak(routing, peak, peaktime, last, INFLOW_PEAK, INFLOW_PEAK_TIME);
}

const SurfaceCase surface_cases[] = {
    {"LevelByContinuity", 1},
    {"LevelFromPressure", 2},
};

INSTANTIATE_TEST_SUITE_P(SurfaceModes, Flood2D, ::testing::ValuesIn(surface_cases),
                         [](const ::testing::TestParamInfo<SurfaceCase>& info) {
                             return std::string(info.param.name);
                         });

// ---- The steps a river engineer runs a flood with, on two reaches ----

struct StepCase {
    const char* name;
    int mode;    // F 36
    double step; // s
    Reach reach;
};

class FloodSteps2D : public ::testing::TestWithParam<StepCase> {};

// Copies the files of the working directory (a converged reach) into `dir`.
void copy_project(const std::filesystem::path& dir) {
    std::filesystem::create_directory(dir);
    for (const auto& entry : std::filesystem::directory_iterator(".")) {
        if (entry.is_regular_file()) {
            std::filesystem::copy_file(entry.path(), dir / entry.path().filename());
        }
    }
}

// At a step of 0.5 s and of 5 s (a gravity wave crosses a 6 m column of the reach, 3 m deep,
// in 1.1 s), and on a second reach of other spacings:
// - the steady flow continued for 40 steps at its own discharge stays where it is: every grid
//   point keeps its level within 1 cm, and every cross-section (the face fluxes flow1 of its
//   grid line in the last result the run wrote) passes the discharge within 0.2 %, the settling of
//   a steady run converged to a residual of 1e-3 of its fluxes; a storage term that did not
//   vanish for a level at rest, or a rating of the outflow end off the start, moves the whole
//   surface and the sections with it; each column of the outflow end, left to its rating,
//   passes what it passed in the steady flow within 0.2 % of the inflow (the water does not
//   move across the end: with ghosts that took the profile of the cells beside them, the
//   columns of a reach of two bends of 80 m passed 0.9 % of the inflow more or less);
// - a flood of 150 to 250 m3/s rising in two minutes keeps its water at every step within
//   0.5 % of the step's inflow (worst_step_balance, recomputed from timeo and the numbered
//   results), through 140 s whatever the step.
TEST_P(FloodSteps2D, SteadyFlowStaysAndFloodKeepsItsWater) {
    const StepCase& c = GetParam();
    ProjectDir project;
    converged_reach(c.reach);
    const Levels before = surface_levels();
    const ResultFile steadyflow = read_result_file();
    ASSERT_EQ(steadyflow.xnumber, c.reach.x);
    copy_project("steady");
    copy_project("flood");
    const std::filesystem::path home = std::filesystem::current_path();

    std::filesystem::current_path(home / "steady");
    continue_in_time(c.mode, c.step, 40, "I 0 150 0 -1 -1\nI 100000 150 0 -1 -1\n");
    ASSERT_EQ(run_noruk_batch(), 0) << read_file("stderr.txt");
    const Levels after = surface_levels();
    ASSERT_EQ(after.size(), before.size());
    double moved = 0.0;
    std::pair<int, int> worst{0, 0};
    for (const auto& [point, level] : before) {
        if (std::fabs(after.at(point) - level) > moved) {
            moved = std::fabs(after.at(point) - level);
            worst = point;
        }
    }
    EXPECT_LT(moved, 0.01) << "grid point (" << worst.first << ", " << worst.second << ")";
    // A transient run writes its results numbered, the last after its last step; `result` is
    // still the steady one it started from.
    char last[32];
    std::snprintf(last, sizeof last, "result.%05d", numbered_results() - 1);
    const ResultFile result = read_result_file(last);
    ASSERT_EQ(result.xnumber, c.reach.x);
    for (int i = 1; i <= c.reach.x; i++) {
        double section = 0.0; // kg/s
        for (int j = 2; j <= c.reach.y; j++) {
            section += result.at(i, j, 0, RES_F1);
        }
        EXPECT_NEAR(section, 150000.0, 0.002 * 150000.0) << "grid line " << i;
    }
    for (int j = 2; j <= c.reach.y; j++) {
        EXPECT_NEAR(result.at(c.reach.x, j, 0, RES_F1), steadyflow.at(c.reach.x, j, 0, RES_F1),
                    0.002 * 150000.0)
            << "outlet column " << j;
    }

    std::filesystem::current_path(home / "flood");
    const int steps = static_cast<int>(std::lround(140.0 / c.step));
    continue_in_time(c.mode, c.step, steps, timei_with_levels(FLOOD_IN_TWO_MINUTES, c.reach));
    replace_control_lines({"P 10"}, "P 10 1\n");
    ASSERT_EQ(run_noruk_batch(), 0) << read_file("stderr.txt");
    const StepBalance balance = worst_step_balance(c.reach.x, c.reach.y, c.step);
    EXPECT_LT(balance.miss, 0.005) << "step " << balance.step;
    std::filesystem::current_path(home);
}

// Two bends of 80 m turning by 90 degrees on 800 m.
constexpr Reach TWO_BENDS{41, 11, 4, "--bends 2 --radius 80 --bend-angle 90 --length 800"};

const StepCase step_cases[] = {
    {"ContinuityHalfSecond", 1, 0.5, REACH},      {"ContinuityFiveSeconds", 1, 5.0, REACH},
    {"PressureHalfSecond", 2, 0.5, REACH},        {"PressureFiveSeconds", 2, 5.0, REACH},
    {"ContinuityOtherReach", 1, 2.0, {41, 9, 4}}, {"PressureOtherReach", 2, 2.0, {41, 9, 4}},
    {"ContinuityTwoBends", 1, 2.0, TWO_BENDS},    {"PressureTwoBends", 2, 2.0, TWO_BENDS},
};

INSTANTIATE_TEST_SUITE_P(Steps, FloodSteps2D, ::testing::ValuesIn(step_cases),
                         [](const ::testing::TestParamInfo<StepCase>& info) {
                             return std::string(info.param.name);
                         });

} // namespace
