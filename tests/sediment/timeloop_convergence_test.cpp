// The bed-change loop of F 37 = 2 on a computed channel flow: the flow is first run to its
// steady state, then every time step makes one outer iteration of the real flow computation
// (MaxIter = IterCount), and the suspended sediment carried through the channel is conserved:
// what enters (discharge x the inflow concentration of timei x dt) minus what leaves equals the
// gain of the suspension and of the bed layers, to round-off, although a single outer
// iteration per step leaves the water fluxes a continuity defect: the centre coefficient of a
// cell is what its neighbours draw on it, so the sediment stays with the water that has no way
// out of a cell instead of leaving with it.
#include "common/arrays.h"
#include "common/control.h"
#include "common/grid.h"
#include "common/runstate.h"
#include "flow3d/flow3d.h"
#include "sediment/sediment.h"
#include "support/channelflow.h"
#include "support/project.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

constexpr int STEPS = 3;
constexpr double DT = 10.0; // s
constexpr double PHI = 0.5; // F 26

double inflow = 0.0;
double outflow = 0.0;
double carried = 0.0;
std::vector<double> inflowseen;

// In and out with the face fluxes and concentrations of the solved step, before the bed update.
void count_then_update_bed() {
    double in = 0.0;
    double out = 0.0;
    for (int j = 2; j <= ynumber; j++) {
        for (int k = 2; k <= znumber; k++) {
            in += 0.001 * flow1[1][j][k] * conc[1][1][j][k];
            out += 0.001 * flow1[xnumber][j][k] * conc[1][xnumber][j][k];
        }
    }
    inflow += DT * in;
    outflow += DT * out;
    inflowseen.push_back(conc[1][1][3][3]);
    // Water that enters a cell and finds no way out (the continuity defect of the flow step,
    // kg/s), counted with the cell's concentration: what the equations would lose or make if
    // they took the cell's concentration out with it.
    for (int i = 2; i <= xnumber; i++) {
        for (int j = 2; j <= ynumber; j++) {
            for (int k = 2; k <= znumber; k++) {
                const double defect = flow1[i - 1][j][k] - flow1[i][j][k] + flow2[i][j - 1][k] -
                                      flow2[i][j][k] + flow3[i][j][k - 1] - flow3[i][j][k];
                carried += DT * 0.001 * defect * conc[1][i][j][k];
            }
        }
    }
    bedfractions_m2tsc();
}

double sediment_volume() {
    double volume = 0.0;
    for (int i = 2; i <= xnumber; i++) {
        for (int j = 2; j <= ynumber; j++) {
            for (int k = 2; k <= znumber; k++) {
                volume += 2.0 * planarea[i][j] * halfdz[i][j][k] * conc[1][i][j][k];
            }
            volume += planarea[i][j] * PHI *
                      (BSedDistrib[0][i][j] * BSedDistrib[1][i][j] +
                       InactiveDistrib[0][i][j] * InactiveDistrib[1][i][j]);
        }
    }
    return volume;
}

TEST(TimeLoopConvergence, ConservesSedimentOnTheComputedFlow) {
    ProjectDir project;
    ChannelFlow flow = frictionless_bank_channel();
    flow.criterion = 1.0e-7;
    flow.parameters = [] {
        SedMethod = 2; // the arrays of the time loop
        timestep = DT;
        InnerIter = 10;
    };
    ASSERT_TRUE(set_up_channel_flow(flow));
    // The steady flow first.
    SedMethod = 0;
    timestep = 1.0e-20;
    WaterSolve();
    ASSERT_TRUE(solution_converged()) << read_file("boogie");

    SedMethod = 2;
    F68mode = 5; // the grid stays: the cells keep their volumes
    timestep = DT;
    activelayer = PHI;
    morphiter = 40;
    sedformula = 'X'; // the bed concentration below stays as laid
    diameter[1] = 0.0002;
    fallvelocity[1] = 0.005;
    F106set = 1;
    slideangle = 0.02; // active layer, m
    for (int i = 0; i <= xnumber + 1; i++) {
        for (int j = 0; j <= ynumber + 1; j++) {
            bedlevels[3][i][j] = zc[i][j][0] - 0.3;
            BSedDistrib[1][i][j] = InactiveDistrib[1][i][j] = 1.0;
            conc[1][i][j][0] = 2e-3;
        }
    }
    const double times[] = {0.0, 20.0};
    const double values[] = {1e-3, 3e-3};
    for (int r = 0; r < 2; r++) {
        timeitime[r] = times[r];
        timeiconc[r][1] = values[r];
    }
    ntimei = 2;
    sedimentlooproutines.bedfractions_m2tsc = count_then_update_bed;

    MaxIter = 0; // lays the layers
    morphology2_tsc();
    const double before = sediment_volume();
    inflow = outflow = carried = 0.0;
    inflowseen.clear();
    MaxIter = STEPS;
    morphology2_tsc();
    EXPECT_EQ(abortflag, 0);
    EXPECT_EQ(IterCount, STEPS + 1); // one outer iteration per step
    EXPECT_EQ(MaxIter, STEPS);

    // Interpolated on the G 7 inflow at 0, 10, 20 s: 1, 2, 3 (x 1e-3).
    EXPECT_EQ(inflowseen.size(), static_cast<std::size_t>(STEPS));
    const double expected[] = {1e-3, 2e-3, 3e-3};
    for (std::size_t s = 0; s < inflowseen.size(); s++) {
        EXPECT_NEAR(inflowseen[s], expected[s], 1e-18);
    }
    const double gain = sediment_volume() - before;
    EXPECT_GT(inflow, 0.0);
    EXPECT_GT(std::fabs(gain), 0.01 * inflow);
    // Conserved to round-off against the water fluxes of each step, whose continuity defect
    // would have made a difference a thousand times larger.
    EXPECT_NEAR(inflow - outflow, gain, 1e-10 * inflow);
    EXPECT_GT(std::fabs(carried), 1e3 * 1e-10 * inflow);
}

} // namespace
