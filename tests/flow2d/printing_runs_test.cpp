// F 53 in both flow frames: the three-dimensional and the depth-averaged computation log the
// same outer iterations for the same F 53 (the first ten, every tenth below 100, every F 53
// first value-th and the last), and the depth-averaged flow writes its intermediate results at
// the F 53 second value, as the three-dimensional one does.
#include "support/channelflow.h"

#include "common/control.h"
#include "common/runstate.h"
#include "flow2d/flow2d.h"
#include "flow3d/flow3d.h"
#include "support/project.h"
#include "support/resultfile.h"

#include <gtest/gtest.h>

#include <regex>
#include <set>
#include <string>

namespace {

// The outer iterations whose residual line the log holds.
std::set<long> logged_iterations(const std::string& log) {
    const std::regex line(R"((^|\n)Iter: (\d+), Resid: )");
    std::set<long> iterations;
    for (auto m = std::sregex_iterator(log.begin(), log.end(), line); m != std::sregex_iterator();
         ++m) {
        iterations.insert(std::stol((*m)[2]));
    }
    return iterations;
}

// The iterations that a run ending at its limit `last` must log with the print interval of F 53.
std::set<long> printed_by_rule(long last, long interval) {
    std::set<long> iterations;
    for (long it = 1; it <= last; it++) {
        if (it < 10 || (it < 100 && it % 10 == 0) || it % interval == 0 || it == last) {
            iterations.insert(it);
        }
    }
    return iterations;
}

// Each example, steady, ends at the iteration limit of K 1 (F 211 is out of reach): with the
// default F 53 and with F 53 3 3 1 1 it logs the iterations of the rule, in 3D as in 2D.
TEST(PrintedIterationsRuns, F53ChangesBothFramesAlike) {
    struct Case {
        const char* example;
        const char* f53;
        long interval;
    };
    const Case cases[] = {
        {"channel", "F 53 100 100 1 1", 100},   {"channel", "F 53 3 3 1 1", 3},
        {"channel2d", "F 53 100 100 1 1", 100}, {"channel2d", "F 53 3 3 1 1", 3},
        {"channel2d", "F 53 7 100 1 1", 7},
    };
    constexpr long LAST = 30;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.example) + ", " + c.f53);
        ProjectDir project;
        copy_example(c.example, "K 1 " + std::to_string(LAST) + " 100000\nF 211 1e-30\nF 2  W\n" +
                                    c.f53 + "\n");
        ASSERT_EQ(run_noruk_batch(), 0) << read_file("stderr.txt");
        EXPECT_EQ(logged_iterations(read_file("boogie")), printed_by_rule(LAST, c.interval));
    }
}

// A depth-averaged run whose surface moves (F 36 above 0) writes its results at every F 53
// second value-th outer iteration, counted since the program started, and at its end.
TEST(PrintedIterationsRuns, DepthAveragedResultsFollowTheResultInterval) {
    for (const int interval : {3, 4}) {
        SCOPED_TRACE(interval);
        ProjectDir project;
        ChannelFlow2D flow;
        flow.channel = straight_channel();
        flow.maxiter = 10;
        flow.criterion = 1e-30;
        flow.parameters = [interval] {
            surfacemode = 2;
            resultinterval = interval;
        };
        ASSERT_TRUE(set_up_channel_flow2d(flow));
        static int writes = 0;
        writes = 0;
        flowroutines.writeres = [] { writes++; };
        const long before = itertotal2d;
        WaterBusy = 1;
        WaterSolve2D();
        int due = 0;
        for (long total = before + 1; total <= itertotal2d; total++) {
            due += total % interval == 0 ? 1 : 0;
        }
        EXPECT_EQ(itertotal2d - before, 10);
        EXPECT_EQ(writes, due + 1) << "every " << interval << " and at the iteration limit";
    }
}

} // namespace
