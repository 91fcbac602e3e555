// A transient depth-averaged run without a water-level update (F 36 = 0): every outer iteration
// is one time step of the simulated time, and the timeo lines carry the times of the steps.
#include "channel2d.h"
#include "common/arrays.h"
#include "common/control.h"
#include "common/runstate.h"
#include "flow2d/flow2d.h"
#include "setup/setup.h"
#include "support/project.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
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
    const std::vector<std::string> lines = lines_of(read_file("timeo"));
    ASSERT_EQ(lines.size(), static_cast<std::size_t>(STEPS));
    for (int n = 0; n < STEPS; n++) {
        double time = -1.0;
        EXPECT_EQ(std::sscanf(lines[n].c_str(), "%lf", &time), 1);
        EXPECT_NEAR(time, n * STEP, 1e-3) << lines[n];
    }
}
