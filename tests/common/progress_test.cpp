// The progress of a calculation against its end: the progress line of noruk-batch and of the
// window's text view.
#include "common/control.h"
#include "common/progress.h"
#include "common/runstate.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <string>
#include <thread>

namespace {
// The wall time the line names after "elapsed" or before "left", in seconds.
double seconds_in(const std::string& line, const std::string& before) {
    const std::size_t end = line.find(before);
    EXPECT_NE(end, std::string::npos) << line;
    const std::size_t start = line.rfind(' ', end - 1) + 1;
    double value = 0.0;
    EXPECT_EQ(std::sscanf(line.c_str() + start, "%lf", &value), 1) << line;
    return value;
}
} // namespace

TEST(Progress, NothingBeforeTheFirstCalculation) {
    EXPECT_EQ(progress_line(), "");
}

// A steady run of 20 iterations against K 1, half done after 0.2 s: at most another 0.2 s,
// since it may converge sooner. Once it ends, the line keeps its count and the wall time it
// took, and says nothing of time left.
TEST(Progress, SteadyIterationsAgainstTheLimit) {
    {
        ProgressScope progress(20, false);
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        progress.step(10);
        const std::string line = progress_line();
        EXPECT_EQ(line.rfind("Iteration 10 of 20 (K 1), ", 0), 0u) << line;
        const double elapsed = seconds_in(line, " s elapsed");
        const double left = seconds_in(line, " s left");
        EXPECT_GE(elapsed, 0.2);
        // The rest at the mean rate so far: as long again as the half that is done (the line
        // rounds both to a tenth of a second).
        EXPECT_NEAR(left, elapsed, 0.11) << line;
        EXPECT_NE(line.find(", at most "), std::string::npos) << line;
    }
    const std::string ended = progress_line();
    EXPECT_EQ(ended.rfind("Iteration 10 of 20 (K 1), ", 0), 0u) << ended;
    EXPECT_EQ(ended.find("left"), std::string::npos) << ended;
    EXPECT_NE(ended.find(" s elapsed"), std::string::npos) << ended;
}

// A transient loop of 400 steps of 0.5 s from t = 10 s: after 40 steps it has reached 30 s and
// will reach 210 s; a flow computation that the loop runs as its step keeps the loop's line.
TEST(Progress, TimeStepsWithTheSimulatedTimeAndANestedFlow) {
    simtime = 10.0;
    ProgressScope loop(400, true);
    simtime = 30.0;
    loop.step(40);
    {
        ProgressScope flow(1, false);
        flow.step(1);
        const std::string line = progress_line();
        EXPECT_EQ(line.rfind("Time step 40 of 400 (K 1), 30 s of 210 s simulated, ", 0), 0u)
            << line;
        EXPECT_NE(line.find(", about "), std::string::npos) << line;
    }
    loop.step(41);
    EXPECT_EQ(progress_line().rfind("Time step 41 of 400 (K 1)", 0), 0u);
}

TEST(Progress, TheLimitOfAnotherDataSet) {
    ProgressScope progress(30, false, "F 33");
    progress.step(3);
    EXPECT_EQ(progress_line().rfind("Iteration 3 of 30 (F 33)", 0), 0u);
}

TEST(Progress, WallSpans) {
    EXPECT_EQ(wall_span(4.24), "4.2 s");
    EXPECT_EQ(wall_span(42.4), "42 s");
    EXPECT_EQ(wall_span(421.0), "7 min 1 s");
    EXPECT_EQ(wall_span(7500.0), "2 h 5 min");
}

// A transient run of 30 steps of 2 s names its simulated end from the first step, before any
// step has advanced the simulated time (it used to say "0 s of 0 s simulated"), and from the
// steps it has made once they have: 30 steps of 2 s end at 60 s.
TEST(Progress, TransientRunNamesItsSimulatedEndFromTheFirstStep) {
    timestep = 2.0;
    simtime = 0.0;
    ProgressScope progress(30, true);
    progress.step(0);
    EXPECT_NE(progress_line().find("0 s of 60 s simulated"), std::string::npos) << progress_line();
    simtime = 2.0;
    progress.step(1);
    EXPECT_NE(progress_line().find("2 s of 60 s simulated"), std::string::npos) << progress_line();
    simtime = 20.0;
    progress.step(10);
    EXPECT_NE(progress_line().find("20 s of 60 s simulated"), std::string::npos) << progress_line();
}
