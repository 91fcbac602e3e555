// The three-dimensional example channel run through noruk-batch with options that its control
// file does not use: a run never hangs, and a depth-averaged step after the three-dimensional
// flow computes.
#include "support/project.h"
#include "support/resultfile.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

// The time limit only guards the test run against a program that waits for ever; it measures
// nothing.
int run_batch() {
    return run_command("timeout 600 " + std::string(NORUK_BATCH_EXE) +
                       " > stdout.txt 2> stderr.txt");
}

// F 156 = 3 would pause the flow computation with nothing to resume it: the project is refused
// when it is read, with a message, instead of hanging.
TEST(ChannelRuns, PauseIsRefusedNotAHang) {
    ProjectDir project;
    copy_example("channel", "F 156 3\nK 1 5 10000\n");
    EXPECT_EQ(run_batch(), 1);
    const std::string message =
        "Error for F 156 in control - 3 would pause the computation with nothing to resume it; "
        "use 0";
    EXPECT_NE(read_file("stderr.txt").find(message), std::string::npos) << read_file("stderr.txt");
    EXPECT_TRUE(log_holds(message));
}

// A depth-averaged step (D) after the three-dimensional flow (W) starts from the depth average
// of that flow and computes: the depth-averaged channel carries its discharge, 1.5 m3/s, at
// every cross-section.
TEST(ChannelRuns, DepthAveragedStepAfterTheThreeDimensionalFlow) {
    ProjectDir project;
    copy_example("channel", "K 1 300 10000\nK 5 0 0 0 1 0 0\nF 2  WD\n");
    ASSERT_EQ(run_batch(), 0) << read_file("stderr.txt");
    const std::string log = read_file("boogie");
    // The depth-averaged iterations: their log lines show the velocity of the largest defect.
    const std::size_t last = log.rfind("U,V(");
    ASSERT_NE(last, std::string::npos) << log;
    EXPECT_EQ(log.find("U,V(1,1,): 0.00e+00 0.00e+00", last), std::string::npos) << log;
    const ResultFile result = read_result_file();
    ASSERT_GT(result.xnumber, 0);
    for (int i = 1; i < result.xnumber; i++) {
        double flux = 0.0; // kg/s
        for (int j = 2; j <= result.ynumber; j++) {
            flux += result.at(i, j, 0, RES_F1);
        }
        EXPECT_NEAR(flux, 1500.0, 15.0) << "cross-section " << i;
    }
}

} // namespace
