// The depth-averaged example channel run through noruk-batch with options that its control
// file does not use: what the results file shows of the depth-averaged flow and of the levels
// rebuilt from it.
#include "support/project.h"
#include "support/resultfile.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

// Writing the habitat tables (F 48 = 5) at every results file is output: a transient run whose
// water level moves (F 36 1, results every 100 iterations) computes the same depth-averaged
// flow with it as without it.
TEST(Channel2DRuns, HabitatTablesLeaveTheFlowAsItIs) {
    ResultFile results[2];
    for (int mode = 0; mode < 2; mode++) {
        ProjectDir project;
        copy_example("channel2d", std::string("F 36 1\nF 33 0.1 5\nK 1 120 100000\nF 2  W\n") +
                                      (mode == 1 ? "F 48 5\n" : "F 48 0\n"));
        ASSERT_EQ(run_noruk_batch(), 0) << read_file("stderr.txt");
        results[mode] = read_result_file();
        ASSERT_GT(results[mode].xnumber, 0);
        EXPECT_EQ(file_exists("habitat"), mode == 1);
    }
    for (int i = 2; i <= results[0].xnumber; i++) {
        for (int j = 2; j <= results[0].ynumber; j++) {
            for (ResultColumn c : {RES_U, RES_V, RES_P}) {
                EXPECT_EQ(results[1].at(i, j, 0, c), results[0].at(i, j, 0, c))
                    << i << " " << j << " column " << c;
            }
        }
    }
}

// Levels rebuilt from the depth-averaged flow on a rough bed (ks 0.2 m) under a thin bed
// layer (1 % of the depth, its centre below ks / 30): every level flows the way of the
// depth-averaged velocity, and the depth mean of the levels is that velocity.
TEST(Channel2DRuns, RebuiltLevelsFlowWithTheDepthAverage) {
    ProjectDir project;
    copy_example("channel2d", "G 3 0.0 1.0 30.0 55.0 80.0 100.0\nF 16 0.2\n");
    ASSERT_EQ(run_noruk_batch(), 0) << read_file("stderr.txt");
    const ResultFile result = read_result_file();
    ASSERT_GT(result.xnumber, 0);
    // Share of the depth of each cell k = 2..znumber, from the percentages of G 3.
    const double percent[] = {0.0, 1.0, 30.0, 55.0, 80.0, 100.0};
    ASSERT_EQ(result.znumber, 6);
    for (int i = 2; i <= result.xnumber; i++) {
        for (int j = 2; j <= result.ynumber; j++) {
            const double u0 = result.at(i, j, 0, RES_U);
            ASSERT_GT(u0, 0.1) << i << " " << j;
            double mean = 0.0;
            for (int k = 2; k <= result.znumber; k++) {
                const double u = result.at(i, j, k, RES_U);
                EXPECT_GT(u, 0.0) << i << " " << j << " " << k;
                mean += u * (percent[k - 1] - percent[k - 2]) / 100.0;
            }
            // The levels are rebuilt after the results of the last iteration are written, from
            // the flow one iteration before: a converged flow that moves by less than 1e-3.
            EXPECT_NEAR(mean, u0, 1e-3 * u0) << i << " " << j;
        }
    }
}

} // namespace
