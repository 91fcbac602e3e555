// How a run ends where it would otherwise end without a word: a run of no iteration (K 1 0)
// says that the results it writes hold the start field; the temporary files that a run ended
// while writing left beside the file it was replacing are removed by the next run, which names
// them, while those of a process that still runs are left alone.
#include "support/project.h"
#include "support/resultfile.h"

#include <gtest/gtest.h>

#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace {

TEST(RunEnds, NoIterationSaysTheResultsHoldTheStartField) {
    ProjectDir project;
    copy_example("channel", "K 1 0 10000\nF 206 2");
    ASSERT_EQ(run_noruk_batch(), 0) << read_file("stderr.txt");
    const std::string error = read_file("stderr.txt");
    EXPECT_NE(error.find("No iteration made: the iteration limit of K 1 is 0; the results "
                         "written hold the start field"),
              std::string::npos)
        << error;
}

// The process id of a child that has ended.
long ended_process() {
    const pid_t child = ::fork();
    if (child == 0) {
        ::_exit(0);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    return static_cast<long>(child);
}

TEST(RunEnds, AbandonedTemporaryFilesAreRemovedAndNamed) {
    ProjectDir project;
    // The step sequence reads the project and then ends at once.
    copy_example("channel", "F 206 2\nF 2  A");
    const std::string dead = std::to_string(ended_process());
    const std::string alive = std::to_string(static_cast<long>(::getpid()));
    write_file("result", "the last good results\n");
    write_file("result.tmp" + dead, "half a results file");
    write_file("xcyc.tmp" + dead, "half a grid");
    write_file("koosurf.tmp" + alive, "being written by a running process");
    ASSERT_EQ(run_noruk_batch(), 0) << read_file("stderr.txt");
    EXPECT_FALSE(file_exists("result.tmp" + dead));
    EXPECT_FALSE(file_exists("xcyc.tmp" + dead));
    EXPECT_TRUE(file_exists("koosurf.tmp" + alive));
    EXPECT_EQ(read_file("result"), "the last good results\n");
    const std::string error = read_file("stderr.txt");
    EXPECT_NE(error.find("Removed 'result.tmp" + dead + "', the unfinished 'result'"),
              std::string::npos)
        << error;
    EXPECT_NE(error.find("Removed 'xcyc.tmp" + dead + "'"), std::string::npos) << error;
}

} // namespace

namespace {

// A results file of a three-dimensional run read by a three-dimensional run continues from its
// levels: the log says nothing of a depth-averaged start; read by a depth-averaged run, it
// says that the run starts from the depth means of the levels.
TEST(RunEnds, DepthAveragedStartIsNamedOnlyForADepthAveragedRun) {
    const char* const line = "a depth-averaged run starts from the depth means of its levels";
    ProjectDir project;
    copy_example("channel", "F 206 2");
    ASSERT_EQ(run_noruk_batch(), 0) << read_file("stderr.txt");
    copy_example("channel", "F 206 2\nF 2  RWM");
    ASSERT_EQ(run_noruk_batch(), 0) << read_file("stderr.txt");
    EXPECT_FALSE(log_holds(line)) << read_file("boogie");
    copy_example("channel2d", "F 206 2\nF 2  RWM");
    ASSERT_EQ(run_noruk_batch(), 0) << read_file("stderr.txt");
    EXPECT_TRUE(log_holds(line)) << read_file("boogie");
}

} // namespace
