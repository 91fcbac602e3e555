// The headless program: what it leaves in a project directory and its exit status.
#include "support/project.h"

#include <gtest/gtest.h>

#include <string>

namespace {
// A river needs its discharge, outlet level and the cross-sections of its initial water
// surface (W 1 and W 2), and its grid levels (G 3).
const std::string RIVER = "G 3 0 33.3 66.7 100\nW 1 50 1.0 1.0\nW 2 2 1 4\n";

int run_noruk_batch() {
    return run_command(std::string(NORUK_BATCH_EXE) + " > stdout.txt 2> stderr.txt");
}
} // namespace

TEST(NorukBatch, EmptyDirectoryWritesAProjectAndEndsWell) {
    ProjectDir project;
    EXPECT_EQ(run_noruk_batch(), 0);
    EXPECT_TRUE(file_exists("control"));
    EXPECT_TRUE(file_exists("koordina"));
    // The last status line of the run: the initial flow field was laid.
    EXPECT_NE(read_file("stdout.txt").find("Initiation terminated ok"), std::string::npos);
    EXPECT_EQ(read_file("stderr.txt"), "");
}

TEST(NorukBatch, StepSequenceRunsToItsEnd) {
    ProjectDir project;
    write_file("control", "G 1 4 4 4 1\nF 2 WM\nF 20 2\n" + RIVER);
    EXPECT_EQ(run_noruk_batch(), 0);
}

// The allocation gives every run its concentrations, so a sediment step goes on; an early end
// comes from a transient run whose time series is not valid.
TEST(NorukBatch, SedimentStepRunsOnTheAllocatedConcentrations) {
    ProjectDir project;
    write_file("control", "G 1 4 4 4 1\nF 2 SW\n" + RIVER);
    EXPECT_EQ(run_noruk_batch(), 0);
}

TEST(NorukBatch, TransientRunWithABadTimeSeriesEndsEarly) {
    ProjectDir project;
    write_file("control", "G 1 4 4 4 1\nF 17 1.0\nF 2 W\n" + RIVER);
    write_file("timei", "I -1.0 0 0 0 0\n");
    EXPECT_EQ(run_noruk_batch(), 2);
    std::string error = read_file("stderr.txt");
    EXPECT_NE(error.find("without a valid time series"), std::string::npos);
    EXPECT_NE(error.find("status: Error in 'timei' file 8"), std::string::npos);
}

TEST(NorukBatch, InputErrorKeepsItsOwnCode) {
    ProjectDir project;
    write_file("control", "G 1 4 4 4 1\nF 20 -1\n");
    EXPECT_EQ(run_noruk_batch(), 1);
    EXPECT_NE(read_file("stderr.txt").find("Error for F 20 in control"), std::string::npos);
}

TEST(NorukBatch, LetterAEndsWithZero) {
    ProjectDir project;
    write_file("control", "G 1 4 4 4 1\nF 2 AW\n" + RIVER);
    EXPECT_EQ(run_noruk_batch(), 0);
}
