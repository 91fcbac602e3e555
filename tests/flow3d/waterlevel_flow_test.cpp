// The water-level update by cell continuity (F 36 = 1) in a whole transient flow computation:
// a straight sloping channel with a given discharge and downstream level, starting near its
// uniform flow, settles to a steady state that carries the inflow through every cross-section,
// whose surface falls in the flow direction about as the bed does at the uniform-flow depth,
// and that stays symmetric across the channel.
#include "common/arrays.h"
#include "common/constants.h"
#include "common/control.h"
#include "common/grid.h"
#include "common/runstate.h"
#include "flow3d/flow3d.h"
#include "support/channelflow.h"
#include "support/project.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

constexpr double SLOPE = 0.001;
constexpr double DEPTH = 1.0;    // m
constexpr double MANNING = 40.0; // m^(1/3)/s

// Mean surface level over the grid points of grid line i.
double section_level(int i) {
    double sum = 0.0;
    for (int j = 1; j <= ynumber; j++) {
        sum += zc[i][j][znumber];
    }
    return sum / ynumber;
}

// A channel 16 m long and 2 m wide between frictionless banks, on a bed slope of 0.001, with
// layers bunched towards the bed (the weight of the water must not drive vertical fluxes
// there). It carries the discharge of the Manning-Strickler law at 1 m depth. The surface is
// moved explicitly once per time step: the step keeps the surface wave (about 3 m/s) within
// about one grid spacing across the channel.
TEST(WaterLevelFlow, SteadyUniformFlowInASlopingChannel) {
    ProjectDir project;
    ChannelFlow flow;
    flow.channel.xnumber = 9;
    flow.channel.ynumber = 5;
    flow.channel.znumber = 5;
    flow.channel.length = 16.0;
    flow.channel.width = 2.0;
    flow.channel.depth = DEPTH;
    flow.channel.bedslope = SLOPE;
    flow.channel.unevenlayers = true;
    flow.banks = 1;
    flow.manning = MANNING;
    flow.discharge = MANNING * std::pow(DEPTH, 2.0 / 3.0) * std::sqrt(SLOPE) * 2.0 * DEPTH;
    flow.viscosity = 5.0;
    // 40 s, some twenty passes of the surface wave along the channel: held at its outflow
    // level, the reach swings as a quarter-wave seiche of period 4 L / sqrt(g h), about 20 s,
    // which friction damps over a couple of periods.
    flow.maxiter = 400;
    flow.parameters = [] {
        surfacemode = 1;
        timestep = 0.1;
        InnerIter = 3;
        ntimei = 2;
    };
    // The start-up lays the hydrostatic pressure of the water-level update.
    ASSERT_TRUE(set_up_channel_flow(flow));
    // The time series of timei hold the inflow discharge and the downstream water level at the
    // uniform-flow depth; the upstream level is left to the friction law.
    const double downstream = zc[xnumber][1][1] + DEPTH;
    for (int n = 0; n < 2; n++) {
        timeitime[n] = 1.0e6 * n;
        timeilevel1[n] = -1.0;
        timeilevel2[n] = downstream;
        timeiflow[n][0] = flow.discharge;
        timeiflow[n][1] = 0.0;
    }
    WaterBusy = 1;
    WaterSolve();
    const std::string log = read_file("boogie");
    ASSERT_EQ(log.find("Solution diverged"), std::string::npos) << log;
    EXPECT_EQ(abortflag, 0);

    // Steady: every cross-section carries the inflow, none of it stays in the top cells.
    const double inflow = WATER_DENSITY * flow.discharge;
    for (int i = 1; i <= xnumber; i++) {
        EXPECT_NEAR(section_flux(i), inflow, 1e-3 * inflow) << "grid line " << i;
    }

    // The surface falls from each grid line to the next up to the one before the imposed end
    // level, about as the bed does, at the uniform-flow depth of the Manning-Strickler law.
    for (int i = 2; i <= xnumber - 1; i++) {
        EXPECT_LT(section_level(i), section_level(i - 1)) << "grid line " << i;
    }
    const double spacing = flow.channel.length / (xnumber - 1);
    const double slope =
        (section_level(1) - section_level(xnumber - 1)) / (spacing * (xnumber - 2));
    EXPECT_GT(slope, 0.5 * SLOPE);
    EXPECT_LT(slope, 2.0 * SLOPE);
    for (int i = 1; i <= xnumber; i++) {
        EXPECT_NEAR(section_level(i) - zc[i][1][1], DEPTH, 0.02 * DEPTH) << "grid line " << i;
    }

    // Mirror image across the centre line.
    for (int i = 1; i <= xnumber; i++) {
        for (int j = 1; j <= ynumber; j++) {
            EXPECT_NEAR(zc[i][j][znumber], zc[i][ynumber + 1 - j][znumber], 1e-9) << i << " " << j;
        }
    }
}

} // namespace
