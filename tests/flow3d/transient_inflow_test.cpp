// A transient flow run without a free-surface update (F 36 = 0): every outer iteration is one
// time step of the simulated time, so the discharge series of timei reaches the inflow and
// outflow surfaces as the time passes, and the timeo lines carry the times of the steps.
#include "common/arrays.h"
#include "common/control.h"
#include "common/grid.h"
#include "common/runstate.h"
#include "flow3d/flow3d.h"
#include "setup/setup.h"
#include "support/channelflow.h"
#include "support/project.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

constexpr double STEP = 2.0;    // s, F 33
constexpr int STEPS = 6;        // outer iterations, K 1
constexpr double SERIES = 20.0; // s, the discharge goes from 1 to 3 m3/s over this time

// The discharge of the series at time t, m3/s.
double series_discharge(double t) {
    return 1.0 + 2.0 * t / SERIES;
}

} // namespace

TEST(TransientInflow, DischargeSeriesReachesTheSurfacesOverTime) {
    ProjectDir project;
    ChannelFlow flow;
    flow.channel = straight_channel();
    flow.discharge = series_discharge(0.0);
    flow.maxiter = STEPS;
    flow.parameters = [] {
        timestep = STEP;
        InnerIter = 5;
        surfacemode = 0;
    };
    ASSERT_TRUE(set_up_channel_flow(flow));
    // Both surfaces follow the series of their D columns: G 7 update 1 corrects the inflow too
    // when timei gives the discharges.
    IO[1].update = 1;
    IO[2].update = 1;
    write_file("timei", "I 0 1 1 -1 -1\n"
                        "I 20 3 3 -1 -1\n"
                        "D 0 1 1 0 0 0 0 0 0 0 0\n"
                        "D 20 3 3 0 0 0 0 0 0 0 0\n"
                        "O 0 1\n"
                        "u 3 3 3\n");
    ASSERT_EQ(readtimei(), 0);
    ASSERT_EQ(timeisurfaceflows, 1);

    WaterSolve();
    ASSERT_EQ(abortflag, 0) << read_file("boogie");
    EXPECT_DOUBLE_EQ(simtime, STEPS * STEP);

    // The boundaries of the last step were set at its start, STEPS - 1 steps into the run.
    const double last = (STEPS - 1) * STEP;
    EXPECT_NEAR(section_flux(1), 1000.0 * series_discharge(last), 1e-6);
    EXPECT_NEAR(section_flux(xnumber), 1000.0 * series_discharge(last), 1e-6);

    // One timeo line per step, stamped with the time at its start.
    const std::vector<double> times = timeo_times();
    ASSERT_EQ(times.size(), static_cast<std::size_t>(STEPS));
    for (int n = 0; n < STEPS; n++) {
        EXPECT_NEAR(times[n], n * STEP, 1e-3) << "line " << n + 1 << " of timeo";
    }
}
