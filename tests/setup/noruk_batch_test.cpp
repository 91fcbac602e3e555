// The headless program: what it leaves in a project directory and its exit status.
#include "support/project.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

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

// The allocation gives every run its concentrations, so a sediment step goes on: it is not
// ended for want of concentrations. On this river without a grain size the step computes no
// finite concentration, and conres.new reports it, so the run ends as a failed calculation.
TEST(NorukBatch, SedimentStepRunsOnTheAllocatedConcentrations) {
    ProjectDir project;
    write_file("control", "G 1 4 4 4 1\nF 2 SW\n" + RIVER);
    EXPECT_EQ(run_noruk_batch(), 2);
    const std::string error = read_file("stderr.txt");
    EXPECT_EQ(error.find("found no sediment concentrations"), std::string::npos) << error;
    EXPECT_NE(error.find("a calculation in step S failed"), std::string::npos) << error;
    EXPECT_NE(error.find("status: Non-finite conc in conres.new"), std::string::npos) << error;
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

// A flow that fails: the example channel with its momentum equations over-relaxed fivefold
// diverges within a few iterations.
TEST(NorukBatch, FailedCalculationEndsWithThreeOrTwo) {
    struct Case {
        const char* letters;
        int status;
        const char* cause;
    };
    const Case cases[] = {
        {"F 2 WM\n", 3, "a calculation failed"},            // ran to its end
        {"F 2 WSW\n", 2, "a calculation in step S failed"}, // S ends the sequence
    };
    const std::string example = std::string(NORUK_SOURCE_DIR) + "/examples/channel/";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.letters);
        ProjectDir project;
        write_file("control", read_file(example + "control") + "K 1 50 10000\n" +
                                  "K 3 5 5 5 0.2 0.5 0.5\n" + c.letters);
        write_file("koordina", read_file(example + "koordina"));
        EXPECT_EQ(run_noruk_batch(), c.status);
        EXPECT_NE(read_file("boogie").find("Solution diverged\n"), std::string::npos);
        const std::vector<std::string> error = lines_of(read_file("stderr.txt"));
        ASSERT_EQ(error.size(), 1u);
        EXPECT_NE(error[0].find(c.cause), std::string::npos) << error[0];
        EXPECT_NE(error[0].find("(status: "), std::string::npos) << error[0];
    }
}

// A process-ending failure that leaves no log message is named on standard error by its
// status line.
TEST(NorukBatch, LogThatCannotBeOpenedIsNamed) {
    ProjectDir project;
    write_file("control", "G 1 4 4 4 1\n" + RIVER);
    std::filesystem::create_directory("boogie");
    EXPECT_EQ(run_noruk_batch(), 253); // -3
    EXPECT_EQ(read_file("stderr.txt"), "noruk: exit -3 (status: cannot open file 'boogie' )\n");
}

TEST(NorukBatch, LetterAEndsWithZero) {
    ProjectDir project;
    write_file("control", "G 1 4 4 4 1\nF 2 AW\n" + RIVER);
    EXPECT_EQ(run_noruk_batch(), 0);
}
