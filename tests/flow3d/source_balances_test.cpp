// Source terms in flows run to convergence: water of uniform density stays at rest in a closed
// channel under its own weight or that of its suspended sediment, the pressure taking up the
// weight hydrostatically; and in a channel filled with a porous medium the pressure drop equals
// the porous drag of the formula plus the bed friction.
#include "common/arrays.h"
#include "common/constants.h"
#include "common/control.h"
#include "common/equation.h"
#include "common/grid.h"
#include "common/runstate.h"
#include "flow3d/flow3d.h"
#include "support/channelflow.h"
#include "support/project.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

namespace {

template <class Body> void each_node(Body body) {
    for (int i = 0; i <= xnumber + 2; i++) {
        for (int j = 0; j <= ynumber + 2; j++) {
            for (int k = 0; k <= znumber + 2; k++) {
                body(i, j, k);
            }
        }
    }
}

Channel small_channel() {
    Channel channel;
#ifdef NORUK_COARSE_FIXTURES
    channel.xnumber = 5;
    channel.ynumber = 4;
    channel.znumber = 5;
#else
    channel.xnumber = 8;
    channel.ynumber = 5;
    channel.znumber = 7;
#endif
    channel.length = 8.0;
    channel.width = 2.0;
    channel.depth = 1.0;
    return channel;
}

void no_boundary_update() {}

struct StillCase {
    const char* name;
    int surface;      // F 36: 3 adds the weight of the water
    double sediment;  // F 18, with a concentration of 0.01
    double weight;    // what the pressure must carry, N/m3
    bool hydrostatic; // start from the hydrostatic pressure of the boundary set-up, else from 0
};

class StillWaterConvergence : public ::testing::TestWithParam<StillCase> {};

// Water of uniform density in a closed channel: whatever weighs on it (the water itself with
// F 36 = 3, or suspended sediment of uniform concentration with F 18) must leave it at rest,
// the pressure rising downwards by the weight between cell centres, whether the pressure
// starts from 0 or from the hydrostatic field of the boundary set-up. (The balance of the
// water weight with the pressure gradient on uneven layers is checked cell by cell with the
// source terms; the face fluxes of a hydrostatic field on uneven layers are not zero, so a
// flow run there does not stay at rest.)
TEST_P(StillWaterConvergence, UniformWeightMovesNothing) {
    const StillCase& c = GetParam();
    ProjectDir project;
    constexpr double C = 0.01;
    ChannelFlow flow;
    flow.channel = small_channel();
    flow.criterion = 1.0e-10;
    flow.parameters = [&c] {
        F18value = c.sediment;
        surfacemode = c.surface;
    };
    // The residual scales come from the channel's boundary set-up with its discharge; then the
    // channel is closed by walls at both ends, with the water at rest and no pressure.
    ASSERT_TRUE(set_up_channel_flow(flow));
    flowroutines.sinit = no_boundary_update;
    flowroutines.sbound = no_boundary_update;
    flowroutines.freesurface = no_boundary_update;
    for (int j = 2; j <= ynumber; j++) {
        for (int k = 2; k <= znumber; k++) {
            wallflagi[2][j][k] = 1;
            wallflagi[xnumber][j][k] = -1;
            wallcell[2][j][k] = wallcell[xnumber][j][k] = 1;
        }
    }
    each_node([](int i, int j, int k) {
        xvel[i][j][k] = yvel[i][j][k] = zvel[i][j][k] = 0.0;
        conc[0][i][j][k] = C;
    });
    for (int i = 0; i <= xnumber + 1; i++) {
        for (int j = 0; j <= ynumber + 1; j++) {
            for (int k = 0; k <= znumber + 1; k++) {
                flow1[i][j][k] = flow2[i][j][k] = flow3[i][j][k] = 0.0;
                if (!c.hydrostatic) {
                    pressure[i][j][k] = 0.0;
                }
            }
        }
    }
    WaterSolve();
    ASSERT_TRUE(solution_converged()) << read_file("boogie");

    double largest = 0.0;
    for (int i = 2; i <= xnumber; i++) {
        for (int j = 2; j <= ynumber; j++) {
            for (int k = 2; k <= znumber; k++) {
                largest = std::max({largest, std::fabs(xvel[i][j][k]), std::fabs(yvel[i][j][k]),
                                    std::fabs(zvel[i][j][k])});
                if (k < znumber) {
                    const double distance = halfdz[i][j][k] + halfdz[i][j][k + 1]; // m
                    EXPECT_NEAR(pressure[i][j][k] - pressure[i][j][k + 1], c.weight * distance,
                                1e-6 * c.weight * distance)
                        << i << " " << j << " " << k;
                }
            }
        }
    }
    // Unbalanced, the weight would accelerate the water at 0.13 m/s2 (the sediment) or at
    // 9.81 m/s2 (the water).
    EXPECT_LT(largest, 1e-8);
}

INSTANTIATE_TEST_SUITE_P(
    Weights, StillWaterConvergence,
    ::testing::Values(StillCase{"sediment", 0, 0.5, 0.5 * 2.65 * WATER_DENSITY* GRAVITY * 0.01,
                                false},
                      StillCase{"water", 3, 0.0, WATER_DENSITY* GRAVITY, false},
                      StillCase{"water_hydrostatic_start", 3, 0.0, WATER_DENSITY* GRAVITY, true}),
    [](const auto& info) { return std::string(info.param.name); });

// A channel filled with a porous medium of porosity 0.95 from below the bed to above the
// surface (frictionless banks, F 7 P): every cell takes the drag
//     R u = (1 - phi) / phi^3 * 3000 V |u| u / ks,
// so between two cross-sections away from the ends the pressure force on the flow area equals
// the sum of the porous drag of the formula and the bed friction of the wall law.
TEST(PorousChannelConvergence, PressureDropCarriesThePorousDrag) {
    ProjectDir project;
    constexpr double PHI = 0.95;
    ChannelFlow flow;
#ifdef NORUK_COARSE_FIXTURES
    flow.channel.xnumber = 21;
    flow.channel.znumber = 5;
#else
    flow.channel.xnumber = 31;
    flow.channel.znumber = 7;
#endif
    flow.channel.ynumber = 4;
    flow.channel.length = 30.0;
    flow.channel.width = 2.0;
    flow.channel.depth = 1.0;
    flow.discharge = 0.5;
    flow.banks = 1;
    flow.viscosity = 20.0; // a short development length
    flow.criterion = 1.0e-6;
    flow.parameters = [] { optionP = 1; };
    std::string layer;
    for (int i = 2; i <= flow.channel.xnumber; i++) {
        for (int j = 2; j <= flow.channel.ynumber; j++) {
            char line[160];
            std::snprintf(line, sizeof line, "P %d %d %lf %lf %lf %lf %lf %lf %lf %lf\n", i, j,
                          -1.0, -0.5, 0.0, 2.0, PHI, PHI, PHI, PHI);
            layer += line;
        }
    }
    write_file("porosity", layer);
    ASSERT_TRUE(set_up_channel_flow(flow));
    WaterSolve();
    ASSERT_TRUE(solution_converged()) << read_file("boogie");
    ASSERT_EQ(porosityread, 1);

    // Between the cell centres of cross-sections first and last, away from both ends.
    const int first = xnumber / 2;
    const int last = xnumber - 3;
    const double pressureforce = pressure_force(first, last);

    double drag = 0.0;
    for (int i = first + 1; i <= last; i++) {
        for (int j = 2; j <= ynumber; j++) {
            for (int k = 2; k <= znumber; k++) {
                const double u = xvel[i][j][k];
                drag += (1.0 - PHI) / (PHI * PHI * PHI) * 3000.0 * volume[i][j][k] * std::fabs(u) *
                        u / roughness[i][j];
            }
        }
    }
    const double friction = u_wall_force(first, last);
    ASSERT_GT(drag, friction); // the porous medium holds most of the flow back
    // 0.5 %: the momentum fluxes through the two cross-sections and the diffusion across them
    // need not cancel exactly.
    EXPECT_NEAR(drag + friction, pressureforce, 0.005 * pressureforce)
        << "drag " << drag << ", bed friction " << friction;
}

} // namespace
