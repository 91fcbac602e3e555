// Two projects in one process: the window that opens another directory, a test program that
// runs several projects. Each project is started as the program starts one (startproject and
// its batch driver, with the real routines) in a directory of its own; a project run after
// another must write what it writes when it runs first, byte for byte, and say what it says
// alone. The run state that outlives a run (the counters of outer iterations that the results
// intervals count, the notices said once a run) belonged to the project before.
#include "common/progress.h"
#include "common/worker.h"
#include "setup/setup.h"
#include "support/project.h"
#include "support/resultfile.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {

struct Project {
    const char* example; // examples/NAME, or "meander" for a reduced meander of make_meander.py
    const char* changes; // control changes (changed_control), one a line
};

struct ProjectPair {
    const char* name;
    Project first;       // the project run before
    Project second;      // the project compared with its run alone
    const char* said;    // a line the second project's log holds alone; "" for none
    bool written = true; // the second project writes result (F 48 6 writes none)
};

// What a project writes and says, read back from its directory.
struct Outcome {
    std::string result;
    bool said = false;
};

// Makes the project in the directory and runs it in this process; comes back to the working
// directory.
Outcome run_here(const std::string& directory, const Project& project, const std::string& said) {
    const std::filesystem::path back = std::filesystem::current_path();
    std::filesystem::create_directory(directory);
    std::filesystem::current_path(directory);
    if (std::string(project.example) == "meander") {
        EXPECT_TRUE(make_meander(".", "41 9 6")) << read_file("make.txt");
        write_file("control", changed_control(read_file("control"), lines_of(project.changes)));
    } else {
        copy_example(project.example, project.changes);
    }
    startproject();
    wait_workers();
    Outcome outcome{read_file("result"), !said.empty() && log_holds(said)};
    std::filesystem::current_path(back);
    return outcome;
}

// Results at every fifth outer iteration (F 53, second value 5), counted from the project's
// start, and at the iteration limit (F 2 W).
#define INTERVAL_RUN "F 2  W\nK 1 12 100000\nF 53 100 5 1 1"

const ProjectPair PAIRS[] = {
    {"ResultIntervalAfterAChannel",
     {"channel", "F 2  W\nK 1 7 100000"},
     {"channel", INTERVAL_RUN},
     ""},
    {"ResultIntervalAfterAMeander",
     {"meander", "F 2  W\nK 1 7 100000"},
     {"channel", INTERVAL_RUN "\nW 1 35.0 1.5 1.0"},
     ""},
    {"DepthAveragedResultIntervalAfterADepthAveragedRun",
     {"channel2d", "F 36 1\nF 33 0.1 5\nK 1 7 100000"},
     {"channel2d", "F 36 1\nF 33 0.1 5\nF 2  W\nK 1 12 100000\nF 53 100 5 1 1"},
     ""},
    {"OutputModeWithoutFileIsSaidAgain",
     {"channel", "F 48 6\nK 1 3 100000"},
     {"channel", "F 48 6\nK 1 4 100000\nF 53 100 2 1 1"},
     "F 48 6 is an output mode that writes no file of its own",
     false},
    {"FullPressureSurfaceOfTheDepthAveragedFlowIsSaidAgain",
     {"channel2d", "F 36 3\nF 33 0.1 5\nK 1 3 100000"},
     {"channel2d", "F 36 3\nF 33 0.1 5\nK 1 4 100000"},
     "F 36 3: the depth-averaged flow does not move its surface from the full pressure"},
    // A model that solves no turbulence equation (F 24 2) leaves the residuals of k and epsilon
    // alone: an earlier k-epsilon run's must not stand for them in the residual line of the
    // result, nor in the test against F 211 and the equation the ending names.
    {"ResidualsWithoutTurbulenceEquationsAfterAKEpsilonRun",
     {"channel", "K 1 7 100000"},
     {"channel", "F 24 2\nK 1 20 100000"},
     ""},
};

class ProjectsInOneProcess : public testing::TestWithParam<ProjectPair> {};

TEST_P(ProjectsInOneProcess, TheSecondWritesAndSaysWhatItDoesAlone) {
    const ProjectPair& pair = GetParam();
    ProjectDir project;
    const Outcome alone = run_here("alone", pair.second, pair.said);
    run_here("first", pair.first, pair.said);
    const Outcome after = run_here("second", pair.second, pair.said);
    EXPECT_EQ(alone.result.empty(), !pair.written);
    EXPECT_TRUE(after.result == alone.result) << "result of the second project differs";
    if (*pair.said != '\0') {
        EXPECT_TRUE(alone.said) << pair.said;
        EXPECT_TRUE(after.said) << pair.said;
    }
}

INSTANTIATE_TEST_SUITE_P(Pairs, ProjectsInOneProcess, testing::ValuesIn(PAIRS),
                         [](const auto& info) { return std::string(info.param.name); });

// The window's progress line tells the last calculation of its project: a project opened
// after it shows none until its own first calculation begins.
TEST(ProjectsInOneProcess, ProgressLineOfTheProjectBeforeIsGone) {
    {
        ProgressScope calculation(50, false);
        calculation.step(3);
    }
    ASSERT_NE(progress_line(), "");
    clear_project_state();
    EXPECT_EQ(progress_line(), "");
}

} // namespace
