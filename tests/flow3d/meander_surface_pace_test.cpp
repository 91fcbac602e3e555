// A reduced copy of the meandering reach of examples/meander (81 x 11 x 7 grid lines, some 4800
// cells, made by its own make_meander.py) run to F 211 under a settled surface twice: with the
// periodic surface update of the example (K 1 every 100 iterations) and with the surface looked
// at every 10 iterations (K 1 3000 10), both with G 6's default residual gate of 0.01.
//
// After each move of the grid the residual of epsilon jumps by seven decades and needs hundreds
// of iterations to fall back below the gate, while the pressure that sets the levels settles in
// tens: an update that waited for the residual alone cost a reconvergence each (1519 iterations
// on this reach with K 1 3000 10). The update now moves the surface as soon as the levels the
// pressure gives have settled between looks, and the run converges in well under half of that.
// The steady answer must not depend on the way there: the surface and the discharges both runs
// wrote are compared, read from their files, and every cross-section carries the inflow.
#include "support/project.h"
#include "support/resultfile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace {

constexpr double DISCHARGE = 150.0; // m3/s, the inflow of the reach

// Grid lines of the reduced reach: enough cross-sections to keep its four bends, every grid
// line of the floodplains and the channel.
const char* const GRID = "81 11 7";

// Water level (m) of every grid point from koosurf in the directory.
std::map<std::pair<int, int>, double> levels_in(const std::string& directory) {
    std::map<std::pair<int, int>, double> levels;
    for (const auto& [point, surface] : read_koosurf(directory + "/koosurf")) {
        levels[point] = surface.level;
    }
    return levels;
}

// The outer iterations the run in the directory made, from the head line of its `result`
// ("Results from NORUK - flow, iter = N"); -1 when there is none.
long result_iterations(const std::string& directory) {
    const std::string text = read_file(directory + "/result");
    const std::string mark = "iter = ";
    const size_t at = text.find(mark);
    if (at == std::string::npos || at > text.find('\n')) {
        return -1;
    }
    return std::strtol(text.c_str() + at + mark.size(), nullptr, 10);
}

// Makes the reduced reach in the directory with the control lines changed, and runs it there.
int run_reach(const std::string& directory, const std::vector<std::string>& changes) {
    std::filesystem::create_directory(directory);
    const std::string generator =
        std::string(NORUK_SOURCE_DIR) + "/examples/meander/make_meander.py";
    if (run_command("python3 " + generator + " --grid " + GRID + " --out " + directory +
                    " > /dev/null") != 0) {
        return -1;
    }
    write_file(directory + "/control", changed_control(read_file(directory + "/control"), changes));
    return run_noruk_batch_in(directory);
}

} // namespace

TEST(MeanderSurfacePaceConvergence, LevelsSettleWithinFewLooksToTheSameAnswer) {
    ProjectDir project;
    ASSERT_EQ(run_reach("every100", {"F 206 2"}), 0) << read_file("every100/stderr.txt");
    ASSERT_EQ(run_reach("every10", {"F 206 2", "K 1 3000 10"}), 0)
        << read_file("every10/stderr.txt");

    // Looked at every 10 iterations, the surface moves once its levels are known and the run
    // converges in some 420 iterations; waiting for the residual after each move took 1519.
    const long iterations = result_iterations("every10");
    ASSERT_GT(iterations, 0);
    EXPECT_LT(iterations, 700);

    const auto slow = levels_in("every100");
    const auto fast = levels_in("every10");
    ASSERT_EQ(slow.size(), 81u * 11u);
    ASSERT_EQ(fast.size(), slow.size());
    // Both surfaces settled (F 142) where the pressure of their flow puts them: the same
    // surface within 1 mm everywhere, a few hundredths of the superelevation of the bends.
    double worst = 0.0;
    for (const auto& [point, level] : slow) {
        worst = std::max(worst, std::fabs(level - fast.at(point)));
    }
    EXPECT_LT(worst, 1.0e-3);

    // Steady flow: every cross-section carries the inflow within 0.01 %, and both runs give the
    // same discharge through it (a surface a millimetre apart changes the share of the
    // floodplains, not the sum).
    const ResultFile a = read_result_file("every100/result");
    const ResultFile b = read_result_file("every10/result");
    ASSERT_EQ(a.xnumber, 81);
    ASSERT_EQ(b.xnumber, 81);
    for (int i = 1; i <= b.xnumber; i++) {
        EXPECT_NEAR(section_discharge(b, i), DISCHARGE, 1.0e-4 * DISCHARGE)
            << "cross-section " << i;
        EXPECT_NEAR(section_discharge(a, i), section_discharge(b, i), 1.0e-4 * DISCHARGE)
            << "cross-section " << i;
    }
}
