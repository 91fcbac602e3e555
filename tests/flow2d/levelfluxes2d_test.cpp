// The face fluxes of the levels laid from a depth-averaged flow. On a skewed channel whose
// layers change their share of the depth from point to point, with a depth-averaged flux field
// without divergence that turns across the channel (from a stream function), every face carries
// the depth-averaged flux in total and every cell of the levels balances, so that a transport
// equation on the levels conserves what the depth-averaged flow carries. In a uniform flow the
// levels carry the water that their rebuilt velocities show. On a grid of two blocks the column
// joined to a block side balances its levels with the joint's flux, as its depth-averaged
// continuity does.
#include "common/arrays.h"
#include "common/control.h"
#include "common/grid.h"
#include "equations/equations.h"
#include "flow2d/flow2d.h"
#include "setup/setup.h"
#include "support/fixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <utility>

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

// A uniform flow of 0.5 m/s along a straight channel with layers thin at the bed: the levels are
// rebuilt with the log profile, and each face of the levels carries rho A_k u_k, the water of
// the velocity that the level shows (at the ends of the grid the ghost's, uniform over the
// depth). The profile is the same in every column, so no water crosses the levels between the
// end columns.
TEST(LevelFluxes2D, UniformFlowCarriesTheRebuiltProfile) {
    Channel channel = straight_channel();
    channel.unevenlayers = true;
    ASSERT_TRUE(build_channel(channel));
    const double speed = 0.5; // m/s
    for (int i = 1; i <= xnumber + 1; i++) {
        for (int j = 1; j <= ynumber + 1; j++) {
            roughness[i][j] = 0.05; // m
            eddyvisc[i][j][0] = 10.0;
            xvel[i][j][0] = speed;
        }
    }
    for (int i = 1; i <= xnumber; i++) {
        for (int j = 2; j <= ynumber; j++) {
            flow1[i][j][0] = 1000.0 * areai[i][j][0] * speed * normi[i][j][0];
        }
    }
    lay_levels2d();

    const double tolerance = 1e-12 * 1000.0; // kg/s: rounding of fluxes of that size
    for (int i = 1; i <= xnumber; i++) {
        for (int j = 2; j <= ynumber; j++) {
            for (int k = 2; k <= znumber; k++) {
                // The end faces carry the velocity of the ghost outside them.
                const double shown = i == 1         ? xvel[1][j][k]
                                     : i == xnumber ? xvel[xnumber + 1][j][k]
                                                    : 0.5 * (xvel[i][j][k] + xvel[i + 1][j][k]);
                EXPECT_NEAR(flow1[i][j][k], 1000.0 * areai[i][j][k] * shown * normi[i][j][0],
                            tolerance)
                    << i << " " << j << " " << k;
            }
        }
    }
    // The profile is there: the bed cell moves slower than the top cell.
    EXPECT_LT(xvel[3][3][2], 0.8 * xvel[3][3][znumber]);
    for (int i = 3; i <= xnumber - 1; i++) {
        for (int j = 2; j <= ynumber; j++) {
            for (int k = 2; k < znumber; k++) {
                EXPECT_NEAR(flow3[i][j][k], 0.0, tolerance) << i << " " << j << " " << k;
            }
        }
    }
}

// A side channel joined to the main one (at its side j = 2, and at its side j = ynumber): with
// any depth-averaged fluxes, every level cell below the top balances its faces, the joined
// column taking the joint's flux through its upstream face, and the top cell holds the net
// inflow of the depth-averaged column, as the pressure correction counts it.
class LevelFluxes2DJoint : public ::testing::TestWithParam<int> {};

TEST_P(LevelFluxes2DJoint, JoinedColumnsBalanceWithTheJointFlux) {
    ASSERT_TRUE(build_channel(branched_channel(GetParam())));
    for (int i = 1; i <= xnumber + 1; i++) {
        for (int j = 1; j <= ynumber + 1; j++) {
            roughness[i][j] = 0.05;
            xvel[i][j][0] = 0.4 + 0.05 * std::sin(0.9 * i + 1.7 * j);
            yvel[i][j][0] = 0.05 * std::cos(1.1 * i + 0.3 * j);
        }
    }
    // Fluxes of any sizes on every face, the joints' included (kg/s).
    for (int i = 1; i <= xnumber; i++) {
        for (int j = 1; j <= ynumber; j++) {
            flow1[i][j][0] = 100.0 + 30.0 * std::sin(0.7 * i + 1.3 * j);
            flow2[i][j][0] = 20.0 * std::cos(1.9 * i + 0.4 * j);
        }
    }
    lay_levels2d();

    // The flux through the upstream face of the columns that meet a joint.
    std::map<std::pair<int, int>, int> joined; // column -> cross-section i of its joint (+ / -)
    for (int i = 2; i <= xnumber; i++) {
        int s = 0;
        int q = 0;
        if (link_cell(Pj1MB[i], s, q)) {
            joined[{s, q}] = i;
        }
        if (link_cell(Pj2MB[i], s, q)) {
            joined[{s, q}] = -i;
        }
    }
    ASSERT_FALSE(joined.empty());
    auto upstream = [&](int i, int j, int k) {
        const auto at = joined.find({i, j});
        if (at == joined.end()) {
            return flow1[i - 1][j][k];
        }
        return at->second > 0 ? -flow2[at->second][1][k] : flow2[-at->second][ynumber][k];
    };
    const double tolerance = 1e-12 * 1000.0;
    for (int i = 2; i <= xnumber; i++) {
        for (int j = 2; j <= ynumber; j++) {
            const double column =
                upstream(i, j, 0) - flow1[i][j][0] + flow2[i][j - 1][0] - flow2[i][j][0];
            for (int k = 2; k <= znumber; k++) {
                const double gained = upstream(i, j, k) - flow1[i][j][k] + flow2[i][j - 1][k] -
                                      flow2[i][j][k] + flow3[i][j][k - 1] - flow3[i][j][k];
                EXPECT_NEAR(gained, k == znumber ? column : 0.0, tolerance)
                    << i << " " << j << " " << k;
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Sides, LevelFluxes2DJoint, ::testing::Values(3, -3),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return info.param > 0 ? "SideJ2" : "SideYnumber";
                         });
