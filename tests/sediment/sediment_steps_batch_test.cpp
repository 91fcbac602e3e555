// The sediment steps of F 2 as a user runs them: noruk-batch on the example channel (1.5 m3/s,
// 3 m wide, 1 m deep, 0.5 m/s) with sediment data sets added. Runs that cannot compute what
// they are asked end with a message, runs whose bed does not move say so, and the bed
// composition follows its rule to the end.
#include "common/exitstatus.h"
#include "support/project.h"
#include "support/resultfile.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

namespace {

constexpr const char* TIME_SERIES = "I 0 1.5 1.5 1.0 1.0 0\nI 100 1.5 1.5 1.0 1.0 0\n";

// The last line of standard error.
std::string last_error_line() {
    const std::vector<std::string> lines = lines_of(read_file("stderr.txt"));
    return lines.empty() ? std::string() : lines.back();
}

} // namespace

// Fine sand (0.1 mm) fed at 20 kg/s over a bed half of gravel (5 mm) that this flow does not
// move (tau_c = 0.047 x 9810 x 1.65 x 0.005 = 3.8 N/m2 against about 1.5), one pass of the
// suspended load (F 4 0.5 1) and the composition rule 5 (F 30 0 5 0 0 0 0). Every column takes up
// sand, and no gravel reaches or leaves the bed, so the rule's fixed point gives the gravel
// no share of the active layer (its g = 0), and the relaxation with weight 0.5 halves its
// fraction: 0.25 from 0.5 in every column. A rule stopped after its first pass (the signed
// changes of normalised fractions add up to 0) leaves it half way, at 0.375.
TEST(SedimentStepsBatch, BedCompositionRuleReachesItsFixedPoint) {
    ProjectDir project;
    copy_example("channel", "G 1 21 7 6 2\nF 2  WIS\nS 1 0.005 0.3\nS 2 0.0001 0.005\n"
                            "B 0 0 0 0 0\nF 30 0 5 0 0 0 0\nI 2 20\nF 4 0.5 1 1e-5\n");
    // The two fractions of composition 0 (copy_example would take the second N 0 line for a
    // change of the first).
    write_file("control", read_file("control") + "N 0 1 0.5\nN 0 2 0.5\n");
    ASSERT_EQ(run_noruk_batch(), 0) << read_file("stderr.txt");
    EXPECT_FALSE(log_holds("Non-convergence for bed composition"));
    int columns = 0;
    for (const std::string& line : lines_of(read_file("fracres.new"))) {
        int i = 0, j = 0;
        double active = 0.0, gravel = 0.0, sand = 0.0;
        if (std::sscanf(line.c_str(), "%d %d %lf %lf %lf", &i, &j, &active, &gravel, &sand) != 5 ||
            i < 2 || i > 21 || j < 2 || j > 7) {
            continue;
        }
        columns++;
        EXPECT_NEAR(gravel, 0.25, 1e-3) << i << " " << j;
        EXPECT_NEAR(gravel + sand, 1.0, 1e-9) << i << " " << j;
    }
    EXPECT_EQ(columns, 20 * 6);
}

// F 68 = 2 carries the sediment on the flow as it stands. Without a flow computed or read
// before it (F 2 IS) nothing would enter or leave: the run ends with the message.
TEST(SedimentStepsBatch, FrozenFlowWithoutAFlowIsRefused) {
    ProjectDir project;
    copy_example("channel", "F 2  IS\nK 1 5 10000\nS 1 0.0001 0.005\nB 0 0 0 0 0\nF 37 2\n"
                            "F 33 1.0 5\nF 68 2\n");
    write_file("timei", TIME_SERIES);
    EXPECT_EQ(run_noruk_batch(), shell_status(ExitStatus::ended_early)) << read_file("stderr.txt");
    EXPECT_TRUE(log_holds("F 68 = 2 carries the sediment on the flow as it stands, but no flow "
                          "has been computed or read"));
    EXPECT_NE(last_error_line().find("F 68 = 2"), std::string::npos) << last_error_line();
    EXPECT_FALSE(file_exists("bedfrac.new"));
}

// On a computed flow F 68 = 2 runs its ten steps, and timeo gets every second one (F 53 fourth
// value 2), counted by the steps: the rows of the steps 2, 4, .. 10 at their start times. The
// transient flow before it in the same round (step W, ten steps of 1 s) keeps its own rows of
// the concentration above them, written as its iterations 2, 4, .. 10 began.
TEST(SedimentStepsBatch, FrozenFlowWritesTimeoAtItsInterval) {
    ProjectDir project;
    copy_example("channel", "F 2  WIS\nK 1 10 10000\nS 1 0.0001 0.005\nB 0 0 0 0 0\nF 37 2\n"
                            "F 33 1.0 5\nF 68 2\nF 53 100 100 1 2\n");
    write_file("timei", std::string(TIME_SERIES) + "O 0 1\nc 11 4 3 1\n");
    ASSERT_EQ(run_noruk_batch(), 0) << read_file("stderr.txt");
    const std::vector<double> times = timeo_times();
    EXPECT_EQ(times, (std::vector<double>{1.0, 3.0, 5.0, 7.0, 9.0, 1.0, 3.0, 5.0, 7.0, 9.0}));
}

// Step S alone (no step I) on a size without a grain diameter (no data set S) has no formula
// to compute with: the step runs and computes nothing, and says so on standard error and in
// the log (the one cause, though the bed holds no sediment either).
TEST(SedimentStepsBatch, StepSWithoutGrainDiameterSaysItComputesNothing) {
    ProjectDir project;
    copy_example("channel", "F 2  WSM\nK 1 5 10000\n");
    ASSERT_EQ(run_noruk_batch(), 0) << read_file("stderr.txt");
    const std::string notice = "Sediment size 1 has no grain diameter (data set S): no transport "
                               "formula has a value, and the bed-change method computes nothing";
    EXPECT_TRUE(log_holds(notice));
    EXPECT_EQ(last_error_line(), "noruk: " + notice);
    EXPECT_FALSE(log_holds("The bed holds no sediment"));
    EXPECT_TRUE(log_holds("Total change in bed levels: 0.000000e+00 qubic meters\n"));
}

// The quasi-steady method on a bed that holds no sediment (no data set B): nothing moves. The
// step time is written as none, not as half the depth over the guard of the division (4.9e18
// s), and the bed without sediment is named on standard error and in the log.
TEST(SedimentStepsBatch, BedWithoutSedimentSaysThatNothingMoves) {
    ProjectDir project;
    copy_example("channel", "F 2  WISBM\nS 1 0.0001 0.005\n");
    ASSERT_EQ(run_noruk_batch(), 0) << read_file("stderr.txt");
    const std::string notice = "The bed holds no sediment";
    EXPECT_TRUE(log_holds(notice));
    EXPECT_NE(read_file("stderr.txt").find("noruk: " + notice), std::string::npos)
        << read_file("stderr.txt");
    EXPECT_TRUE(log_holds("Time step: none, no column of the bed changes\n"));
    EXPECT_FALSE(log_holds("Max bedlevchange"));
    EXPECT_TRUE(log_holds("Total change in bed levels: 0.000000e+00 qubic meters\n"));
}

// A bed that holds sediment is not named, whatever the flow does with it.
TEST(SedimentStepsBatch, BedWithSedimentIsNotNamed) {
    ProjectDir project;
    copy_example("channel", "F 2  WISBM\nS 1 0.0001 0.005\nB 0 0 0 0 0\n");
    ASSERT_EQ(run_noruk_batch(), 0) << read_file("stderr.txt");
    EXPECT_FALSE(log_holds("The bed holds no sediment"));
    EXPECT_EQ(read_file("stderr.txt").find("The bed holds no sediment"), std::string::npos);
    EXPECT_TRUE(log_holds("Max bedlevchange"));
}
