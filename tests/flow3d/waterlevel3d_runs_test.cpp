// The three-dimensional example channel (20 m long, 3 m wide, 1 m deep, 1.5 m3/s, 0.5 m/s) run
// through noruk-batch with the water level moved by continuity (F 36 1), and with the periodic
// surface update of a steady run.
#include "support/project.h"
#include "support/resultfile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

namespace {

// A transient run with the level moved by continuity either keeps a sound flow to its end or
// ends as diverged and says why: it never ends with exit 0 on a surface that swings and
// vertical velocities comparable to the flow.
TEST(WaterLevel3DRuns, TransientLevelKeepsASoundFlowOrEndsAsDiverged) {
    ProjectDir project;
    copy_example("channel", "F 36 1\nF 33 0.1 5\nK 1 1500 10000\n");
    const int status = run_noruk_batch();
    if (status == 3) {
        EXPECT_NE(read_file("stderr.txt").find("Water level diverged: the surface over column"),
                  std::string::npos)
            << read_file("stderr.txt");
        return;
    }
    ASSERT_EQ(status, 0) << read_file("stderr.txt");
    const ResultFile result = read_result_file();
    ASSERT_GT(result.xnumber, 0);
    double largestu = 0.0;
    double largestw = 0.0;
    for (int i = 2; i <= result.xnumber; i++) {
        for (int j = 2; j <= result.ynumber; j++) {
            for (int k = 2; k <= result.znumber; k++) {
                largestu = std::max(largestu, std::fabs(result.at(i, j, k, RES_U)));
                largestw = std::max(largestw, std::fabs(result.at(i, j, k, RES_W)));
            }
        }
    }
    // In a straight channel the water moves along it: the outflow profile leaves some 6 % of
    // the speed in w near the outlet, a swinging surface far more.
    EXPECT_LT(largestw, 0.1 * largestu);
    for (int i = 1; i < result.xnumber; i++) {
        double flux = 0.0;
        for (int j = 2; j <= result.ynumber; j++) {
            for (int k = 2; k <= result.znumber; k++) {
                flux += result.at(i, j, k, RES_F1);
            }
        }
        EXPECT_NEAR(flux, 1500.0, 15.0) << "cross-section " << i;
    }
}

// A steady run that asks for the periodic surface update (every 200 iterations, after the flow under
// the start surface has converged) converges only
// once the update has set the surface from the pressure.
TEST(WaterLevel3DRuns, SteadyRunWaitsForThePeriodicSurfaceUpdate) {
    ProjectDir project;
    copy_example("channel", "K 1 1000 200\n");
    ASSERT_EQ(run_noruk_batch(), 0) << read_file("stderr.txt");
    const std::string log = read_file("boogie");
    const std::size_t update = log.find("Convergence = ");
    const std::size_t converged = log.find("Solution converged");
    ASSERT_NE(converged, std::string::npos) << log;
    EXPECT_LT(update, converged) << log;
}

} // namespace
