// The water-quality loop on a computed channel flow: a constituent that decays at the first
// order rate lambda, fed at a fixed concentration c0 through the upstream end, reaches the
// steady profile of one-dimensional advection, diffusion and decay,
//     u dc/dx = D d2c/dx2 - lambda c,   u c0 = u c - D dc/dx at x = 0 (Danckwerts),
//     c(x) = c0 u / (u - D m) exp(m x),   m = (u - sqrt(u^2 + 4 D lambda)) / (2 D),
// with u the mean velocity (discharge over flow area) and D the diffusivity of the computed
// flow, and a conservative constituent comes out at c0 everywhere.
//
// Tolerance: the power-law scheme weights the diffusion of a face by (1 - 0.1 Pe)^5 and
// upwinds the convection; at the cell Peclet numbers of this channel (u dx / D > 10) it is the
// first-order upwind scheme (Patankar 1980, sect. 5.2). Its truncation error has two parts of
// first order in dx: each face carries the value of the cell upstream of it, so the computed
// profile lags half a cell, c(x + dx / 2) in place of c(x) (the inflow ghost value acts half a
// cell before the first cell centre); and the modified equation of the upwind difference adds
// a numerical diffusion u dx / 2. The test allows the sum of the two, |c(x + dx/2) - c(x)| +
// |c(x; D + u dx/2) - c(x; D)|, widened by 20 %, and 2e-3 c0 for the departure of the computed
// velocity from its mean over the depth (a few per cent near the bed), which the
// discharge-weighted mean of a cross-section feels only at second order.
#include "common/arrays.h"
#include "common/constants.h"
#include "common/control.h"
#include "common/equation.h"
#include "common/grid.h"
#include "common/runstate.h"
#include "flow3d/flow3d.h"
#include "sediment/sediment.h"
#include "support/channelflow.h"
#include "support/project.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

constexpr double C0 = 1.0;
constexpr double LAMBDA = 0.01; // 1/s

// Steady concentration at x of the one-dimensional problem.
double profile(double x, double u, double D) {
    const double m = (u - std::sqrt(u * u + 4.0 * D * LAMBDA)) / (2.0 * D);
    return C0 * u / (u - D * m) * std::exp(m * x);
}

// Discharge-weighted mean of component n over cross-section i.
double flux_mean(int n, int i) {
    double carried = 0.0;
    double water = 0.0;
    for (int j = 2; j <= ynumber; j++) {
        for (int k = 2; k <= znumber; k++) {
            const double flux = 0.5 * (flow1[i - 1][j][k] + flow1[i][j][k]);
            carried += flux * wqconc[n][i][j][k];
            water += flux;
        }
    }
    return carried / water;
}

} // namespace

TEST(WaterQualityChannelConvergence, DecayFollowsTheAdvectionDiffusionProfile) {
    ProjectDir project;
    ChannelFlow flow = frictionless_bank_channel();
    flow.parameters = [] { nwq = 2; };
    ASSERT_TRUE(set_up_channel_flow(flow));
    WaterSolve();
    ASSERT_TRUE(solution_converged()) << read_file("boogie");

    // Component 0 decays, component 1 is conservative; both enter at c0 through the upstream
    // ghost cells (a G 17 box, laid once by the steady run).
    WqdataNo = 0;
    Wqdata[WqdataNo++] = WqdataRecord{0, 2, 0, 0, -LAMBDA, 0.0};
    WqsourceNo = 0;
    for (int n = 0; n < 2; n++) {
        Wqsource[WqsourceNo++] = WqsourceRecord{1, 1, 2, ynumber, 2, znumber, n, C0, 0.0, 1e20};
    }
    InnerIter = 200;
    wqloop();

    double area = 0.0;
    for (int j = 2; j <= ynumber; j++) {
        for (int k = 2; k <= znumber; k++) {
            area += areai[1][j][k];
        }
    }
    const double u = section_flux(1) / (WATER_DENSITY * area);
    // eddyvisc holds the diffusivity of the components, kg/(m s); along the channel it is
    // uniform in the developed flow.
    const double D = section_mean(eddyvisc, xnumber / 2) / WATER_DENSITY;
    const double dx = 2.0 * halfdx[2][3][3];
    ASSERT_GT(u * dx / D, 10.0); // the power law upwinds
    for (int i = 2; i <= xnumber; i++) {
        const double x = 0.5 * (xc[i - 1][3] + xc[i][3]) - xc[1][3]; // centre, from the inflow
        const double exact = profile(x, u, D);
        const double truncation = std::fabs(profile(x + 0.5 * dx, u, D) - exact) +
                                  std::fabs(profile(x, u, D + 0.5 * u * dx) - exact);
        SCOPED_TRACE(testing::Message() << "x = " << x);
        EXPECT_NEAR(flux_mean(0, i), exact, 1.2 * truncation + 2e-3 * C0);
        for (int j = 2; j <= ynumber; j++) {
            for (int k = 2; k <= znumber; k++) {
                EXPECT_NEAR(wqconc[1][i][j][k], C0, 1e-8);
            }
        }
    }
    // The decay over the channel is substantial, so the comparison means something.
    EXPECT_LT(flux_mean(0, xnumber), 0.6 * C0);
}
