// A transient depth-averaged run without a water-level update (F 36 = 0): every outer iteration
// is one time step of the simulated time, and the timeo lines carry the times of the steps.
#include "common/arrays.h"
#include "common/control.h"
#include "common/runstate.h"
#include "flow2d/flow2d.h"
#include "setup/setup.h"
#include "support/channelflow.h"
#include "support/project.h"

#include <gtest/gtest.h>

#include <vector>

TEST(Transient2D, EveryOuterIterationIsOneTimeStep) {
    constexpr double STEP = 3.0; // s
    constexpr int STEPS = 4;
    ProjectDir project;
    ChannelFlow2D flow;
    flow.channel = straight_channel();
    flow.maxiter = STEPS;
    flow.parameters = [] {
        timestep = STEP;
        surfacemode = 0;
    };
    ASSERT_TRUE(set_up_channel_flow2d(flow));
    write_file("timei", "I 0 1 1 -1 -1\nI 100 1 1 -1 -1\nO 0 1\nu 3 3 0\n");
    ASSERT_EQ(readtimei(), 0);

    WaterSolve2D();
    ASSERT_EQ(abortflag, 0) << read_file("boogie");
    EXPECT_DOUBLE_EQ(simtime, STEPS * STEP);
    const std::vector<double> times = timeo_times();
    ASSERT_EQ(times.size(), static_cast<std::size_t>(STEPS));
    for (int n = 0; n < STEPS; n++) {
        EXPECT_NEAR(times[n], n * STEP, 1e-3) << "line " << n + 1 << " of timeo";
    }
}
