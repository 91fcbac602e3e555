// A log line headed "Error" never stands behind a run that ends as a success: the grid and
// sediment sizes beyond what the arrays are built for end the process with the status of their
// row and a line that names the data set and the value.
#include "common/arrays.h"
#include "common/control.h"
#include "common/exitstatus.h"
#include "common/grid.h"
#include "common/log.h"
#include "setup/setup.h"
#include "support/project.h"
#include "support/resultfile.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct SizeEnding {
    const char* name;
    int xnumber;
    int nsizes;
    ExitStatus status;
    const char* cause; // what standard error must say (a regular expression)
};

const SizeEnding SIZE_ENDINGS[] = {
    {"OneSedimentSizeTooMany", 10, SEDIMENT_SIZES_LIMIT + 1, ExitStatus::input,
     "Error - icrease array.*G 1 in control: 49 sediment sizes, at most 48"},
    {"FiftySedimentSizes", 10, 50, ExitStatus::input,
     "G 1 in control: 50 sediment sizes, at most 48"},
};

class SizeEndingDeathTest : public testing::TestWithParam<SizeEnding> {};

TEST_P(SizeEndingDeathTest, EndsWithItsStatusAndNamesTheValue) {
    const SizeEnding& c = GetParam();
    ProjectDir project;
    control_defaults();
    xnumber = c.xnumber;
    ynumber = 4;
    znumber = 4;
    nsizes = c.nsizes;
    EXPECT_EXIT(initial_arrays(), testing::ExitedWithCode(shell_status(c.status)), c.cause);
}

INSTANTIATE_TEST_SUITE_P(Sizes, SizeEndingDeathTest, testing::ValuesIn(SIZE_ENDINGS),
                         [](const auto& info) { return std::string(info.param.name); });

// A G 7 inflow over the bank that K 2 makes a wall can take none of its discharge: the run is
// refused before the flow is computed, naming the control line and the W 4 record that opens
// the wall; with that record it runs.
TEST(SurfaceOnAWall, EndsTheRunWithTheLineThatOpensIt) {
    struct Case {
        const char* name;
        const char* opening;
        int status;
    };
    const Case cases[] = {
        {"Walled", "", shell_status(ExitStatus::input)},
        {"Opened", "\n+W 4 2 0 2 5 7 2 6", shell_status(ExitStatus::done)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ProjectDir project;
        copy_example("channel", std::string("-G 7\n"
                                            "+G 7 0 1 2 7 2 6 0 0 1.5 0.0 0.0 0.0\n"
                                            "+G 7 0 2 5 7 2 6 0 0 0.3 0.0 0.0 0.0\n"
                                            "+G 7 1 -1 2 7 2 6 0 0 1.8 0.0 0.0 0.0\n"
                                            "K 1 2 10000\n"
                                            "F 2  W") +
                                    c.opening);
        EXPECT_EQ(run_noruk_batch(), c.status) << read_file("stderr.txt");
        const bool named =
            read_file("stderr.txt").find("Error in G 7 (control, line ") != std::string::npos;
        EXPECT_EQ(named, c.status != 0) << read_file("stderr.txt");
    }
}

// A set-up that fails after the initial flow was laid (its status "Initiation terminated ok")
// ends with a failure that says so: standard error names the cause and no status of a step
// that ended well. G 7 discharges that do not balance (1.5 m3/s in, 1.2 out), and outflow
// surfaces that carry none.
TEST(SetupFailure, NeverEndsBesideTheStatusOfAStepThatEndedWell) {
    struct Case {
        const char* name;
        double inflow;  // m3/s through the upstream end
        double outflow; // and the downstream end
        const char* cause;
    };
    const Case cases[] = {
        {"Unbalanced", 1.5, 1.2, "Error in continuity"},
        {"NoOutflow", 0.0, 0.0, "the outflow surfaces carry no discharge"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ProjectDir project;
        copy_example("channel", "-G 7\n+G 7 0 1 2 7 2 6 0 0 " + std::to_string(c.inflow) +
                                    " 0.0 0.0 0.0\n+G 7 1 -1 2 7 2 6 0 0 " +
                                    std::to_string(c.outflow) +
                                    " 0.0 0.0 0.0\nK 1 2 10000\nF 2  WM");
        EXPECT_EQ(run_noruk_batch(), shell_status(ExitStatus::input)) << read_file("stderr.txt");
        const std::string error = read_file("stderr.txt");
        EXPECT_NE(error.find(c.cause), std::string::npos) << error;
        for (const char* well : {"terminated ok", "Have read data file"}) {
            EXPECT_EQ(error.find(well), std::string::npos) << error;
        }
    }
}

} // namespace
