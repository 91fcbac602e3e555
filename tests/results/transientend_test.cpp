// The files a transient run with numbered results (P 10 n) leaves for the next run: a run that
// continues from them (steps X and R) reads the surface from `koosurf` and the flow from
// `result`, so both must hold the last step. A `result` left at the start's flow beside the
// end's surface starts a continued flood from a flow field that does not belong to its levels:
// on a rising hydrograph it still carries the start's discharge.
#include "support/project.h"
#include "support/resultfile.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <string>
#include <vector>

namespace {

struct EndCase {
    const char* name;
    const char* reach;     // "channel", "channel2d", or make_meander.py options of a meander reach
    const char* mode;      // F 36
    const char* step;      // F 33
    int steps;             // K 1
    int every;             // P 10
    double start;          // m3/s, the discharge of the steady start
    double end;            // m3/s, the inflow the series reaches and holds
    bool averaged = false; // a meander computed depth-averaged (F 44 1)
};

void PrintTo(const EndCase& c, std::ostream* out) {
    *out << c.name;
}

// The number of the last numbered member of a family in directory, -1 when there is none.
int last_number(const std::string& directory, const char* stem) {
    int n = 0;
    while (std::filesystem::exists(numbered_file(directory, stem, n))) {
        n++;
    }
    return n - 1;
}

std::string first_line(const std::string& name) {
    std::ifstream in(name);
    std::string line;
    std::getline(in, line);
    return line;
}

// Water over the reach, m3: every column's plan area times the mean depth of its four points.
double reach_water(const SurfaceGrid& grid) {
    return columns_volume(grid, [&grid](int i, int j) {
        const SurfacePoint& p = grid.at({i, j});
        return p.level - p.bed;
    });
}

// Converges the steady flow of the reach in directory; the exit status.
int converge(const EndCase& c, const std::string& directory) {
    std::filesystem::create_directory(directory);
    if (std::string(c.reach).rfind("channel", 0) == 0) {
        const std::filesystem::path home = std::filesystem::current_path();
        std::filesystem::current_path(directory);
        copy_example(c.reach, "F 206 1");
        std::filesystem::current_path(home);
    } else {
        const std::string script =
            std::string(NORUK_SOURCE_DIR) + "/examples/meander/make_meander.py";
        if (run_command("python3 " + script + " " + c.reach + " --threads 1 --out " + directory +
                        " > " + directory + "/make.txt 2>&1") != 0) {
            return -1;
        }
        if (c.averaged) {
            const std::string control = directory + "/control";
            write_file(control, changed_control(read_file(control), {"F 44 1", "K 5 0 0 0 1 0 0"}));
        }
    }
    return run_noruk_batch_in(directory);
}

// Continues the files of from in directory with the control changes and the series; the exit
// status.
int continue_in(const std::string& from, const std::string& directory,
                const std::vector<std::string>& changes, const std::string& timei) {
    std::filesystem::create_directory(directory);
    for (const char* file : {"koordina", "koosurf", "xcyc", "result", "control"}) {
        std::filesystem::copy_file(from + "/" + file, directory + "/" + file);
    }
    write_file(directory + "/control", changed_control(read_file(directory + "/control"), changes));
    write_file(directory + "/timei", timei);
    return run_noruk_batch_in(directory);
}

class TransientEnd : public testing::TestWithParam<EndCase> {};

// A transient run whose inflow rises from the steady discharge to another within the first
// seconds and holds it, with numbered results every P 10 steps, ends with `result` and `koosurf`
// of its last step: the same fields and surface as its last numbered pair, the inflow of the
// series' end through the inflow face. A run continued from that pair for one step stores in
// the reach what its end faces passed (within 0.5 % of the step's inflow).
TEST_P(TransientEnd, LeavesResultAndSurfaceOfTheLastStep) {
    const EndCase& c = GetParam();
    ProjectDir project;
    ASSERT_EQ(converge(c, "steady"), 0) << read_file("steady/stderr.txt");
    char series[160];
    std::snprintf(series, sizeof series, "I 0 %g 0 -1 -1\nI 1 %g 0 -1 -1\nI 100000 %g 0 -1 -1\n",
                  c.start, c.end, c.end);
    ASSERT_EQ(continue_in("steady", "flood",
                          {"F 2  XRWM", "K 1 " + std::to_string(c.steps) + " 100000", c.step,
                           c.mode, "P 10 " + std::to_string(c.every), "F 206 1"},
                          series),
              0)
        << read_file("flood/stderr.txt");

    const int last = last_number("flood", "result");
    ASSERT_GE(last, 0);
    ASSERT_EQ(last_number("flood", "koosurf"), last);
    const std::string lastresult = numbered_file("flood", "result", last);
    EXPECT_EQ(first_line("flood/result"), first_line(lastresult));
    const ResultFile result = read_result_file("flood/result");
    const ResultFile lastfields = read_result_file(lastresult);
    ASSERT_EQ(result.nodes.size(), lastfields.nodes.size());
    int differing = 0;
    for (const auto& [node, values] : lastfields.nodes) {
        differing += result.nodes.at(node) != values ? 1 : 0;
    }
    EXPECT_EQ(differing, 0) << "nodes of result that differ from " << lastresult;
    const SurfaceGrid surface = read_koosurf("flood/koosurf");
    const SurfaceGrid lastsurface = read_koosurf(numbered_file("flood", "koosurf", last));
    ASSERT_EQ(surface.size(), lastsurface.size());
    for (const auto& [point, p] : lastsurface) {
        EXPECT_EQ(surface.at(point).level, p.level) << point.first << " " << point.second;
    }
    // Mass fluxes of a step converged by its inner iterations pass the inflow of timei through
    // the inflow face; the start's discharge differs by a sixth or more.
    EXPECT_NEAR(section_discharge(result, 1), c.end, 0.005 * c.end);

    // One step more from the pair: the water the continued step stores is what its faces
    // passed. koosurf.00000 holds the levels the step started from, result.00000 the step's
    // fluxes, koosurf.00001 the levels after it; three-dimensional and depth-averaged alike.
    // The step brings a tenth more water in than the run before it, so that its fluxes differ
    // from those it started from by far more than the balance lets through.
    const double step = std::stod(std::string(c.step).substr(5)); // s
    char rise[160];
    std::snprintf(rise, sizeof rise, "I 0 %g 0 -1 -1\nI %g %g 0 -1 -1\nI 100000 %g 0 -1 -1\n",
                  c.end, step, 1.1 * c.end, 1.1 * c.end);
    ASSERT_EQ(continue_in("flood", "continued", {"K 1 1 100000", "P 10 1", "F 206 1"}, rise), 0)
        << read_file("continued/stderr.txt");
    const SurfaceGrid before = read_koosurf(numbered_file("continued", "koosurf", 0));
    const SurfaceGrid after = read_koosurf(numbered_file("continued", "koosurf", 1));
    const ResultFile first = read_result_file(numbered_file("continued", "result", 0));
    ASSERT_FALSE(before.empty());
    ASSERT_FALSE(after.empty());
    ASSERT_GT(first.xnumber, 0);
    for (const auto& [point, p] : surface) {
        EXPECT_NEAR(before.at(point).level, p.level, 1e-5) << point.first << " " << point.second;
    }
    const double inflow = section_discharge(first, 1);
    const double outflow = section_discharge(first, first.xnumber);
    EXPECT_NEAR((reach_water(after) - reach_water(before)) / step, inflow - outflow, 0.005 * inflow)
        << "in " << inflow << " out " << outflow << " m3/s";
}

// Steps that are and are not a multiple of P 10, both surface modes, the example channel and two
// meanders (the example's bends on a reduced grid, and three flatter bends of a shorter reach on
// another grid), each three-dimensional and depth-averaged.
const EndCase CASES[] = {
    {"ChannelLevelByContinuityStepsNotAMultiple", "channel", "F 36 1", "F 33 0.5 5", 10, 3, 1.5,
     2.0},
    {"ChannelLevelByContinuityStepsAMultiple", "channel", "F 36 1", "F 33 0.5 5", 9, 3, 1.5, 2.0},
    {"ChannelSurfaceFromPressureStepsNotAMultiple", "channel", "F 36 2", "F 33 0.5 5", 7, 4, 1.5,
     2.0},
    {"DepthAveragedChannelStepsNotAMultiple", "channel2d", "F 36 1", "F 33 0.5 5", 10, 3, 1.5, 2.0},
    {"MeanderStepsNotAMultiple", "--grid 61 13 6", "F 36 1", "F 33 0.5 5", 5, 2, 150.0, 200.0},
    {"OtherMeanderStepsAMultiple",
     "--grid 45 11 6 --bends 3 --radius 70 --bend-angle 90 --length 900", "F 36 1", "F 33 1 5", 6,
     3, 150.0, 180.0},
    {"DepthAveragedMeanderStepsNotAMultiple", "--grid 61 13 6", "F 36 1", "F 33 0.5 5", 5, 2, 150.0,
     200.0, true},
    {"DepthAveragedOtherMeanderStepsAMultiple",
     "--grid 45 11 6 --bends 3 --radius 70 --bend-angle 90 --length 900", "F 36 1", "F 33 1 5", 6,
     3, 150.0, 180.0, true},
};

INSTANTIATE_TEST_SUITE_P(Runs, TransientEnd, testing::ValuesIn(CASES),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
