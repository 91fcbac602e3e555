// The face fluxes of the levels laid from a depth-averaged flow: on a skewed channel whose
// layers change their share of the depth from point to point, with a depth-averaged flux field
// without divergence that turns across the channel (from a stream function), every face carries the depth-averaged flux in total, shared
// among its levels by their areas, and every cell of the levels balances, so that a transport
// equation on the levels conserves what the depth-averaged flow carries.
#include "common/arrays.h"
#include "common/grid.h"
#include "flow2d/flow2d.h"
#include "setup/setup.h"
#include "support/fixture.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Stream function at the corner (i, j) of the plan grid, kg/s: 2000 kg/s along the channel,
// with a swirl that vanishes on the banks (j = 1 and ynumber).
double stream(int i, int j) {
    const double across = static_cast<double>(j - 1) / (ynumber - 1);
    return 2000.0 * across + 300.0 * std::sin(3.14159265358979 * across) * std::cos(0.7 * i);
}

} // namespace

TEST(LevelFluxes2D, ShareTheDepthAveragedFluxAndBalanceEveryCell) {
    ASSERT_TRUE(build_channel(skewed_channel()));
    // The grid line between the two lowest cells moves up and down by up to 40 % of the bed
    // cell: a level's share of a face changes from face to face, and water crosses the levels.
    for (int i = 1; i <= xnumber; i++) {
        for (int j = 1; j <= ynumber; j++) {
            zc[i][j][2] += 0.4 * (zc[i][j][2] - zc[i][j][1]) * std::sin(1.3 * i + 2.1 * j);
        }
    }
    metric();
    for (int i = 1; i <= xnumber; i++) {
        for (int j = 2; j <= ynumber; j++) {
            flow1[i][j][0] = stream(i, j) - stream(i, j - 1);
        }
    }
    for (int i = 2; i <= xnumber; i++) {
        for (int j = 1; j <= ynumber; j++) {
            flow2[i][j][0] = stream(i - 1, j) - stream(i, j);
        }
    }
    lay_levels2d();

    const double tolerance = 1e-12 * 2000.0; // kg/s: rounding of sums of fluxes of that size
    for (int i = 1; i <= xnumber; i++) {
        for (int j = 2; j <= ynumber; j++) {
            double total = 0.0;
            for (int k = 2; k <= znumber; k++) {
                total += flow1[i][j][k];
                // The same flux per unit area on every level: a uniform velocity.
                EXPECT_NEAR(flow1[i][j][k] / areai[i][j][k], flow1[i][j][0] / areai[i][j][0],
                            1e-12 * 2000.0);
            }
            EXPECT_NEAR(total, flow1[i][j][0], tolerance) << i << " " << j;
        }
    }
    for (int i = 2; i <= xnumber; i++) {
        for (int j = 1; j <= ynumber; j++) {
            double total = 0.0;
            for (int k = 2; k <= znumber; k++) {
                total += flow2[i][j][k];
            }
            EXPECT_NEAR(total, flow2[i][j][0], tolerance) << i << " " << j;
        }
    }
    bool swirl = false; // the level faces carry something: the test means something
    for (int i = 2; i <= xnumber; i++) {
        for (int j = 2; j <= ynumber; j++) {
            EXPECT_EQ(flow3[i][j][1], 0.0);
            EXPECT_EQ(flow3[i][j][znumber], 0.0);
            for (int k = 2; k <= znumber; k++) {
                const double inflow = flow1[i - 1][j][k] + flow2[i][j - 1][k] + flow3[i][j][k - 1];
                const double outflow = flow1[i][j][k] + flow2[i][j][k] + flow3[i][j][k];
                EXPECT_NEAR(inflow - outflow, 0.0, tolerance) << i << " " << j << " " << k;
                swirl = swirl || std::fabs(flow3[i][j][k]) > 1.0;
            }
        }
    }
    EXPECT_TRUE(swirl);
}
