// A results file continues a run (step R before W): of the same kind, three-dimensional into
// depth-averaged and back, on the example channel (20 m, 3 m wide, 1 m deep, 1.5 m3/s), also
// from a run whose surface moved (F 36 2) onto the grid laid anew. A restarted steady run
// converges to the flow of a fresh run of its kind, carrying the inflow through every
// cross-section; a file of another grid is refused and standard error says why.
#include "support/project.h"
#include "support/resultfile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <sstream>
#include <string>

namespace {

constexpr double DISCHARGE = 1500.0; // kg/s
constexpr double MEAN_SPEED = 0.5;   // m/s: 1.5 m3/s through 3 m x 1 m

struct Restart {
    const char* name;
    const char* first;   // example that writes the results file
    const char* changes; // of both runs (an obstacle, a surface mode)
    const char* second;  // example that restarts from it
};

void PrintTo(const Restart& r, std::ostream* out) {
    *out << r.name;
}

// Runs the example with the changes in a subdirectory and returns the status; the directory
// keeps what the run wrote.
int run_in(const std::string& directory, const std::string& example, const std::string& changes,
           const std::string& resultfrom = "") {
    const std::filesystem::path home = std::filesystem::current_path();
    std::filesystem::create_directory(directory);
    std::filesystem::current_path(directory);
    copy_example(example, changes);
    if (!resultfrom.empty()) {
        write_file("result", read_file((home / resultfrom / "result").string()));
    }
    const int status = run_noruk_batch();
    std::filesystem::current_path(home);
    return status;
}

// The levels that carry the flow of the run: level 0 in a depth-averaged run, else 2..znumber.
bool depth_averaged(const std::string& example) {
    return example == "channel2d";
}

// Mass flux (kg/s) through the faces of cross-section i|i+1 at the levels of the run.
double section_flux(const ResultFile& result, int i, bool twodim) {
    double flux = 0.0;
    for (int j = 2; j <= result.ynumber; j++) {
        if (twodim) {
            flux += result.at(i, j, 0, RES_F1);
            continue;
        }
        for (int k = 2; k <= result.znumber; k++) {
            flux += result.at(i, j, k, RES_F1);
        }
    }
    return flux;
}

// A steady run that converged wrote residuals below F 211 (1e-4 in the examples); the file
// writes six decimals, so half a unit of the last is allowed.
void expect_converged(const std::string& directory) {
    bool found = false;
    for (const std::string& line : lines_of(read_file(directory + "/result"))) {
        if (line.rfind("Residuals:", 0) != 0) {
            continue;
        }
        found = true;
        std::istringstream in(line.substr(10));
        double value = 0.0;
        while (in >> value) {
            EXPECT_LT(value, 1e-4 + 5e-7) << directory << ": " << line;
        }
    }
    EXPECT_TRUE(found) << directory;
}

class ResultRestart : public testing::TestWithParam<Restart> {};

TEST_P(ResultRestart, ConvergesToTheFlowOfAFreshRun) {
    const Restart& r = GetParam();
    ProjectDir project;
    ASSERT_EQ(run_in("first", r.first, r.changes), 0) << read_file("first/stderr.txt");
    ASSERT_EQ(run_in("fresh", r.second, r.changes), 0) << read_file("fresh/stderr.txt");
    const std::string changes = std::string(r.changes) + "\nF 2  RWM";
    ASSERT_EQ(run_in("restart", r.second, changes, "first"), 0) << read_file("restart/stderr.txt");

    expect_converged("restart");
    const bool twodim = depth_averaged(r.second);
    const ResultFile fresh = read_result_file("fresh/result");
    const ResultFile restarted = read_result_file("restart/result");
    ASSERT_EQ(restarted.xnumber, 21);
    // Water enters at 1.5 m3/s: every cross-section carries it. A steady run converged to
    // the criterion of F 211 (1e-4 of the inflow) holds it far within 0.2 %.
    for (int i = 1; i < restarted.xnumber; i++) {
        EXPECT_NEAR(section_flux(restarted, i, twodim), DISCHARGE, 0.002 * DISCHARGE)
            << "cross-section " << i;
    }
    // The steady flow does not depend on where the iteration started: both runs stop at the
    // criterion of F 211, which leaves differences of a per mille of the mean velocity; 1 %
    // of it (5 mm/s) is far below the 0.5 m/s that a field at rest or a start that does not
    // settle would show.
    double largest = 0.0;
    for (int i = 2; i <= restarted.xnumber; i++) {
        for (int j = 2; j <= restarted.ynumber; j++) {
            for (int k = twodim ? 0 : 2; k <= (twodim ? 0 : restarted.znumber); k++) {
                largest = std::max(
                    largest, std::fabs(restarted.at(i, j, k, RES_U) - fresh.at(i, j, k, RES_U)));
            }
        }
    }
    EXPECT_LT(largest, 0.01 * MEAN_SPEED);
}

const Restart RESTARTS[] = {
    {"ThreeDimensionalIntoDepthAveraged", "channel", "", "channel2d"},
    {"ThreeDimensionalIntoDepthAveragedPier", "channel", "+G 13 1 10 11 4 5 2 7", "channel2d"},
    {"ThreeDimensionalIntoDepthAveragedSurface", "channel", "F 36 2", "channel2d"},
    {"DepthAveragedIntoThreeDimensional", "channel2d", "", "channel"},
    {"ThreeDimensionalIntoThreeDimensional", "channel", "", "channel"},
    {"ThreeDimensionalIntoThreeDimensionalSurface", "channel", "F 36 2", "channel"},
    {"DepthAveragedIntoThreeDimensionalSurface", "channel2d", "F 36 2", "channel"},
    {"DepthAveragedIntoDepthAveraged", "channel2d", "", "channel2d"},
};

INSTANTIATE_TEST_SUITE_P(Kinds, ResultRestart, testing::ValuesIn(RESTARTS),
                         [](const auto& info) { return std::string(info.param.name); });

// A restart whose control file gives another discharge carries that one: the ends of the file,
// which carried 1.5 m3/s, are laid anew with the 2.0 m3/s of the G 7 records, while a run that
// only continues keeps the ends it converged with. Every cross-section of the converged restart
// carries the new inflow within 0.2 % (the criterion F 211 holds it far within that; the old
// discharge is 25 % off).
TEST(ResultRestartDischarge, CarriesTheDischargeOfItsOwnControl) {
    constexpr double CHANGED = 2000.0; // kg/s
    const char* const changes =
        "-G 7\n+G 7 0 1 2 7 2 6 0 0 2.0 0.0 0.0 0.0\n+G 7 1 -1 2 7 2 6 0 0 2.0 0.0 0.0 0.0\n"
        "W 1 40.0 2.0 1.0\nF 2  RWM";
    for (const char* example : {"channel", "channel2d"}) {
        ProjectDir project;
        ASSERT_EQ(run_in("first", example, ""), 0) << read_file("first/stderr.txt");
        ASSERT_EQ(run_in("restart", example, changes, "first"), 0)
            << read_file("restart/stderr.txt");
        const ResultFile restarted = read_result_file("restart/result");
        for (int i = 1; i < restarted.xnumber; i++) {
            EXPECT_NEAR(section_flux(restarted, i, depth_averaged(example)), CHANGED,
                        0.002 * CHANGED)
                << example << ", cross-section " << i;
        }
    }
}

// A closed inflow (a G 7 inflow of discharge 0 on the bank, cross-sections 5 to 8) passes
// nothing; a restart relays it as closed, not by scaling its zero discharge to the zero its
// ghosts carry (0 / 0 put NaN in the ghosts, and the first iteration diverged). The restart
// converges with every value finite, and every cross-section carries the 1.5 m3/s of the end.
TEST(ResultRestartClosedInflow, PassesNothingAndKeepsTheInflowOfTheEnd) {
    const std::string closed = "+G 7 0 2 5 8 2 6 0 0 0.0 0.0 0.0 0.0\n+W 4 2 0 2 5 8 2 6";
    for (const char* example : {"channel", "channel2d"}) {
        ProjectDir project;
        ASSERT_EQ(run_in("first", example, closed), 0) << read_file("first/stderr.txt");
        ASSERT_EQ(run_in("restart", example, closed + "\nF 2  RWM", "first"), 0)
            << example << ": " << read_file("restart/stderr.txt");
        expect_converged("restart");
        const ResultFile restarted = read_result_file("restart/result");
        ASSERT_EQ(restarted.xnumber, 21) << example;
        for (const auto& [node, values] : restarted.nodes) {
            for (double value : values) {
                ASSERT_TRUE(std::isfinite(value))
                    << example << ", node " << std::get<0>(node) << " " << std::get<1>(node) << " "
                    << std::get<2>(node);
            }
        }
        for (int i = 1; i < restarted.xnumber; i++) {
            EXPECT_NEAR(section_flux(restarted, i, depth_averaged(example)), DISCHARGE,
                        0.002 * DISCHARGE)
                << example << ", cross-section " << i;
        }
    }
}

// A results file of another grid cannot continue the run: refused before any computation, and
// standard error names both grids.
struct OtherGrid {
    const char* name;
    const char* example;
    const char* changes;
    const char* sizes; // as standard error names the control file's grid
};

void PrintTo(const OtherGrid& g, std::ostream* out) {
    *out << g.name;
}

class ResultOtherGrid : public testing::TestWithParam<OtherGrid> {};

TEST_P(ResultOtherGrid, IsRefusedWithBothSizes) {
    const OtherGrid& g = GetParam();
    ProjectDir project;
    ASSERT_EQ(run_in("first", "channel", ""), 0) << read_file("first/stderr.txt");
    const int status = run_in("second", g.example, std::string(g.changes) + "\nF 2  RWM", "first");
    EXPECT_NE(status, 0);
    EXPECT_NE(status, 3); // refused, not a failed computation
    const std::string error = read_file("second/stderr.txt");
    EXPECT_NE(error.find("21 x 7 x 6"), std::string::npos) << error;
    EXPECT_NE(error.find(g.sizes), std::string::npos) << error;
    EXPECT_FALSE(file_exists("second/koosurf")); // nothing computed
}

const OtherGrid OTHER_GRIDS[] = {
    {"FinerVertically", "channel",
     "-G 7\nG 1 21 7 11 1\nG 3 0.0 5.0 10.0 20.0 30.0 40.0 50.0 60.0 70.0 85.0 100.0",
     "21 x 7 x 11"},
    {"FinerVerticallyDepthAveraged", "channel2d", "-G 7\nG 1 21 7 7 1\nG 3 0 10 30 50 70 85 100",
     "21 x 7 x 7"},
};

INSTANTIATE_TEST_SUITE_P(Sizes, ResultOtherGrid, testing::ValuesIn(OTHER_GRIDS),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
