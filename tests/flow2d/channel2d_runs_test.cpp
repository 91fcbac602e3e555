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

// An obstacle in the depth-averaged channel: the flow turns around it, and the levels rebuilt
// from the depth-averaged flow carry its water to the results file, the exchange files and the
// sediment passes. Water is neither made nor lost on the levels: every cross-section carries
// the inflow of 1.5 m3/s summed over its levels, and every cell of the levels balances its six
// faces. The levels are laid from the flow of the iteration before the converged one, whose
// mass defects lie near the criterion F 211 (1e-4 of the inflow scale): 1e-3 of the inflow
// holds them ten times over. A level face that took the velocities of the rebuilt profile in
// place of its share of the depth-averaged flux carried a sixth more or less beside the pier.
// The columns of a blocked box (G 13) hold no moving water on any level either.
struct ObstacleCase {
    const char* name;
    const char* control;
    int box[4]; // i1, i2, j1, j2 of the blocked columns; i1 = 0: none
};

class Channel2DObstacles : public ::testing::TestWithParam<ObstacleCase> {};

TEST_P(Channel2DObstacles, LevelsCarryTheInflowAndBalanceEveryCell) {
    ProjectDir project;
    copy_example("channel2d", GetParam().control);
    ASSERT_EQ(run_noruk_batch(), 0) << read_file("stderr.txt");
    ASSERT_TRUE(log_holds("Solution converged"));
    const ResultFile result = read_result_file();
    ASSERT_GT(result.xnumber, 0);
    const int X = result.xnumber;
    const int Y = result.ynumber;
    const int Z = result.znumber;
    const double inflow = 1500.0; // kg/s
    const double tolerance = 1e-3 * inflow;
    for (int i = 1; i <= X; i++) {
        double section = 0.0;
        for (int j = 2; j <= Y; j++) {
            for (int k = 2; k <= Z; k++) {
                section += result.at(i, j, k, RES_F1);
            }
        }
        EXPECT_NEAR(section, inflow, tolerance) << "face " << i << "|" << i + 1;
    }
    bool turned = false; // water crosses the levels somewhere: the obstacle shapes the flow
    for (int i = 2; i <= X; i++) {
        for (int j = 2; j <= Y; j++) {
            for (int k = 2; k <= Z; k++) {
                const double gained = result.at(i - 1, j, k, RES_F1) - result.at(i, j, k, RES_F1) +
                                      result.at(i, j - 1, k, RES_F2) - result.at(i, j, k, RES_F2) +
                                      result.at(i, j, k - 1, RES_F3) - result.at(i, j, k, RES_F3);
                EXPECT_NEAR(gained, 0.0, tolerance) << "cell " << i << " " << j << " " << k;
                turned = turned || std::fabs(result.at(i, j, k, RES_F2)) > 1.0;
            }
        }
    }
    EXPECT_TRUE(turned);
    const int* box = GetParam().box;
    for (int i = box[0]; box[0] > 0 && i <= box[1]; i++) {
        for (int j = box[2]; j <= box[3]; j++) {
            for (int k = 0; k <= Z; k++) {
                EXPECT_EQ(result.at(i, j, k, RES_U), 0.0)
                    << "blocked " << i << " " << j << " " << k;
                EXPECT_EQ(result.at(i, j, k, RES_V), 0.0)
                    << "blocked " << i << " " << j << " " << k;
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Obstacles, Channel2DObstacles,
    ::testing::Values(ObstacleCase{"Pier", "+G 13 1 10 11 4 5 2 7", {10, 11, 4, 5}},
                      ObstacleCase{"Groyne", "+W 4 1 -1 10 2 4 2 6", {0, 0, 0, 0}}),
    [](const ::testing::TestParamInfo<ObstacleCase>& info) { return info.param.name; });

} // namespace
