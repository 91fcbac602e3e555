// The bed shear of the levels that the depth-averaged flow rebuilds. Every column's levels carry
// the Manning-Strickler shear of its depth-averaged velocity,
//     tau = rho g U^2 / (M^2 h^(1/3)),   M = 26 / ks^(1/6),
// and the bed cell's k is laid in equilibrium with it. The results reader, the sediment steps
// and the flow's own update read the shear back from the levels by the one rule of the wall
// law, rho sqrt(c_mu) k with the k-epsilon models: the shear they find must be the one the
// levels were rebuilt with, whatever c_mu the model has (RNG 0.085) or F 286 gives.
#include "support/channelflow.h"

#include "common/arrays.h"
#include "common/constants.h"
#include "common/control.h"
#include "common/grid.h"
#include "common/runstate.h"
#include "flow2d/flow2d.h"
#include "support/project.h"
#include "turbulence/turbulence.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

struct ShearCase {
    const char* name;
    int model;  // F 24
    double cmu; // the model's c_mu, or that of F 286
};

class LevelShear2D : public ::testing::TestWithParam<ShearCase> {};

TEST_P(LevelShear2D, WallLawReadsBackTheStricklerShear) {
    ProjectDir project;
    const ShearCase& item = GetParam();
    ChannelFlow2D flow = uniform_flow2d(item.model);
    flow.maxiter = 5; // the levels are rebuilt at the end of every outer iteration
    flow.parameters = [value = item.cmu] {
        // As the reader leaves c_mu and rho sqrt(c_mu) after F 24 and F 286.
        cmu = value;
        rhosqrtcmu = WATER_DENSITY * std::sqrt(value);
    };
    ASSERT_TRUE(set_up_channel_flow2d(flow));
    WaterBusy = 1;
    WaterSolve2D();
    ASSERT_EQ(abortflag, 0);
    int moving = 0;
    for (int i = 2; i <= xnumber; i++) {
        for (int j = 2; j <= ynumber; j++) {
            const double U2 = xvel[i][j][0] * xvel[i][j][0] + yvel[i][j][0] * yvel[i][j][0];
            if (!(U2 > 1e-20)) {
                continue;
            }
            moving++;
            const double depth = 2.0 * halfdz[i][j][0];
            const double ks = roughness[i][j];
            const double M = 26.0 / std::pow(ks, 1.0 / 6.0);
            const double tau = WATER_DENSITY * GRAVITY * U2 / (M * M * std::cbrt(depth));
            // Tolerance: the reconstruction writes the exponent 1/3 as 0.333333 and g / 26^2 to
            // nine digits, a few parts in a million; a c_mu of the wrong model is off by per
            // cents (RNG: sqrt(0.085 / 0.09) = 0.972).
            EXPECT_NEAR(bed_shear(i, j), tau, 1e-5 * tau) << i << " " << j;
            EXPECT_NEAR(bedshear[i][j], tau, 1e-5 * tau) << i << " " << j;
        }
    }
    EXPECT_GT(moving, 0);
}

INSTANTIATE_TEST_SUITE_P(Models, LevelShear2D,
                         ::testing::Values(ShearCase{"standard", 0, 0.09},
                                           ShearCase{"rng", 1, 0.085},
                                           ShearCase{"f286", 0, 0.0625}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
