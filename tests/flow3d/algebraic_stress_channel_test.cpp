// Uniform turbulent flow in a rough open channel with the explicit algebraic Reynolds-stress
// model (F 220), run to convergence with the k-epsilon equations.
//
// In uniform flow the shear stress at height z carries the pressure drop of the water above:
// tau(z) = (h - z) (-dp/dx), and the mean flow is a plane shear u(z). The model's extra
// anisotropy of a plane shear has no shear component, only normal stresses: the streamwise
// fluctuations exceed the spanwise ones, which exceed the vertical ones (as measured in open
// channels, Nezu and Nakagawa 1993). Those normal stresses do not vary along the flow, so the
// first variant, which adds only the extra stresses, leaves the streamwise flow of the
// k-epsilon model as it is.
//
// Channel: straight, 1 m deep, 1 m wide with frictionless banks, bed roughness ks = 0.05 m,
// mean velocity 1.3 m/s, the outflow profile fed back to the inflow (F 174) so that the flow
// develops as in a long channel.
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
#include <string>
#include <vector>

namespace {

constexpr double DEPTH = 1.0;      // m
constexpr double ROUGHNESS = 0.05; // m
constexpr double SPEED = 1.3;      // m/s

// Runs the channel with F 220 = `option` (0: the k-epsilon model alone) and tells whether it
// converged.
bool run_stress_channel(int option) {
    ChannelFlow flow;
    flow.channel.xnumber = 6;
    flow.channel.ynumber = 3;
#ifdef NORUK_COARSE_FIXTURES
    flow.channel.znumber = 9; // 8 layers
#else
    flow.channel.znumber = 13; // 12 layers
#endif
    flow.channel.length = 5.0;
    flow.channel.width = 1.0;
    flow.channel.depth = DEPTH;
    flow.discharge = SPEED * DEPTH * flow.channel.width;
    flow.banks = 1;
    flow.maxiter = 5000;
    flow.parameters = [option] {
        TurbulenceModel = 0;
        earsmoption = option;
        if (option >= 10) {
            nstress = EARSM3D_COMPONENTS; // as the control-file reader sets it
        }
        F34visc = 0.0;
        ksbed = F16value = ROUGHNESS;
        F174a = 1; // the outflow profile is the next inflow
        IONo = 0;
    };
    if (!set_up_channel_flow(flow)) {
        return false;
    }
    WaterBusy = 1;
    WaterSolve();
    return solution_converged() && abortflag == 0;
}

double height_above_bed(int i, int j, int k) {
    double z = halfdz[i][j][2];
    for (int m = 3; m <= k; m++) {
        z += halfdz[i][j][m - 1] + halfdz[i][j][m];
    }
    return z;
}

// -dp/dx between the centres of the first and the last cross-section, N/m3.
double pressure_slope() {
    double distance = 0.0;
    for (int i = 2; i < xnumber; i++) {
        distance += halfdx[i][2][2] + halfdx[i + 1][2][2];
    }
    return (section_mean(pressure, 2) - section_mean(pressure, xnumber)) / distance;
}

void expect_mass_conserved() {
    const double inflow = WATER_DENSITY * SPEED * DEPTH * 1.0;
    for (int i = 1; i <= xnumber; i++) {
        EXPECT_NEAR(section_flux(i), inflow, 1e-6 * inflow) << "cross-section " << i;
    }
}

// The three-dimensional variant gives the flow its eddy viscosity and lays the total Reynolds
// stresses: the shear stress follows the linear law of uniform flow in the body of the flow,
// and the normal stresses are ordered as in open channels.
TEST(AlgebraicStressChannelConvergence, ShearStressOfUniformFlow) {
    ProjectDir project;
    ASSERT_TRUE(run_stress_channel(10)) << read_file("boogie");
    expect_mass_conserved();
    const double slope = pressure_slope();
    ASSERT_GT(slope, 0.0);
    const int i = xnumber / 2 + 1;
    int sampled = 0;
    for (int j = 2; j <= ynumber; j++) {
        for (int k = 2; k <= znumber; k++) {
            SCOPED_TRACE("cell " + std::to_string(k));
            const double z = height_above_bed(i, j, k);
            const double tke = kinen[i][j][k];
            EXPECT_GT(stresscomp[9][i][j][k], 0.0);
            EXPECT_NEAR(stresscomp[4][i][j][k], 2.0 / 3.0 * tke, 0.02 * tke); // v'v'
            if (k == 2 || k == znumber) {
                continue; // one-sided gradients at the bed and the surface
            }
            EXPECT_GT(stresscomp[0][i][j][k], stresscomp[4][i][j][k]); // u'u' > v'v'
            EXPECT_GT(stresscomp[4][i][j][k], stresscomp[8][i][j][k]); // v'v' > w'w'
            EXPECT_NEAR(stresscomp[2][i][j][k], stresscomp[6][i][j][k], 1e-12 * tke);
            if (z < 0.2 * DEPTH || z > 0.8 * DEPTH) {
                continue;
            }
            const double shear = -WATER_DENSITY * stresscomp[2][i][j][k]; // N/m2
            const double law = (DEPTH - z) * slope;
            // 10 %: the model viscosity times the cell-centred velocity gradient against the
            // face gradients of the discrete momentum balance, on 8 to 12 layers.
            EXPECT_NEAR(shear, law, 0.10 * law) << "z = " << z;
            sampled++;
        }
    }
    EXPECT_GE(sampled, 2 * (ynumber - 1));
}

// The first variant (with and without its cubic terms) adds the normal stresses 0.5 k a_ii of
// the plane shear, streamwise positive and vertical negative; they do not change the streamwise
// flow of the k-epsilon model.
TEST(AlgebraicStressChannelConvergence, FirstVariantKeepsTheStreamwiseFlow) {
    std::vector<double> reference;
    {
        ProjectDir project;
        ASSERT_TRUE(run_stress_channel(0)) << read_file("boogie");
        for (int k = 2; k <= znumber; k++) {
            reference.push_back(xvel[xnumber / 2 + 1][2][k]);
        }
    }
    for (const int option : {1, 2}) {
        SCOPED_TRACE("F 220 = " + std::to_string(option));
        ProjectDir project;
        ASSERT_TRUE(run_stress_channel(option)) << read_file("boogie");
        expect_mass_conserved();
        const int i = xnumber / 2 + 1;
        for (int k = 2; k <= znumber; k++) {
            EXPECT_NEAR(xvel[i][2][k], reference[k - 2], 0.01 * reference[k - 2]) << k;
            if (k == 2 || k == znumber) {
                continue;
            }
            EXPECT_GT(stresscomp[0][i][2][k], 0.0) << k;
            EXPECT_LT(stresscomp[8][i][2][k], 0.0) << k;
        }
    }
}

} // namespace
