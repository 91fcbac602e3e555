// The flow iteration on straight channels, run to convergence: mass conservation through every
// cross-section, mirror symmetry of a symmetric channel, and the momentum balance of a channel
// with frictionless banks, where the bed friction of the wall law carries the pressure drop.
#include "common/arrays.h"
#include "common/constants.h"
#include "common/control.h"
#include "common/equation.h"
#include "common/grid.h"
#include "common/runstate.h"
#include "flow3d/flow3d.h"
#include "support/channelflow.h"
#include "support/project.h"
#include "turbulence/turbulence.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace {

// A channel 12 m long, 2 m wide and 1 m deep; its centre line lies on grid line 4 (or 3) so
// that the mirror image of every cell is a cell.
Channel symmetric_channel() {
    Channel channel;
#ifdef NORUK_COARSE_FIXTURES
    channel.xnumber = 7;
    channel.ynumber = 5;
    channel.znumber = 5;
#else
    channel.xnumber = 13;
    channel.ynumber = 7;
    channel.znumber = 6;
#endif
    channel.length = 12.0;
    channel.width = 2.0;
    channel.depth = 1.0;
    return channel;
}

TEST(WaterSolveConvergence, ChannelConservesMassAndStaysSymmetric) {
    ProjectDir project;
    ChannelFlow flow;
    flow.channel = symmetric_channel();
    flow.discharge = 1.2;
    flow.criterion = 1.0e-7;
    ASSERT_TRUE(set_up_channel_flow(flow));
    WaterBusy = 1;
    WaterSolve();
    ASSERT_TRUE(solution_converged()) << read_file("boogie");
    EXPECT_EQ(abortflag, 0);
    EXPECT_EQ(WaterBusy, 0);

    // Every cross-section carries the inflow.
    const double inflow = WATER_DENSITY * flow.discharge;
    for (int i = 1; i <= xnumber; i++) {
        EXPECT_NEAR(section_flux(i), inflow, 1e-6 * inflow) << "grid line " << i;
    }

    // Mirror image across the centre line: u, w and p even, v odd.
    double scale = 0.0;
    double pscale = 0.0;
    for (int i = 2; i <= xnumber; i++) {
        for (int j = 2; j <= ynumber; j++) {
            for (int k = 2; k <= znumber; k++) {
                scale = std::max(scale, std::fabs(xvel[i][j][k]));
                pscale = std::max(pscale, std::fabs(pressure[i][j][k] - pressure[xnumber][2][2]));
            }
        }
    }
    const double tolerance = 10.0 * flow.criterion;
    for (int i = 2; i <= xnumber; i++) {
        for (int j = 2; j <= ynumber; j++) {
            const int mirror = ynumber + 2 - j;
            for (int k = 2; k <= znumber; k++) {
                EXPECT_NEAR(xvel[i][j][k], xvel[i][mirror][k], tolerance * scale);
                EXPECT_NEAR(yvel[i][j][k], -yvel[i][mirror][k], tolerance * scale);
                EXPECT_NEAR(zvel[i][j][k], zvel[i][mirror][k], tolerance * scale);
                EXPECT_NEAR(pressure[i][j][k], pressure[i][mirror][k], tolerance * pscale);
            }
        }
    }
    // The bank walls slow the flow beside them.
    EXPECT_LT(xvel[xnumber / 2][2][3], xvel[xnumber / 2][(ynumber + 2) / 2][3]);
}

// Frictionless banks at uniform depth: in the developed flow of a long channel the only force
// on the water between two cross-sections besides the pressure is the bed friction, so the
// wall-law force on the bed faces, and the bed shear stress over them, equal the pressure drop
// times the flow area.
TEST(WaterSolveConvergence, BedFrictionCarriesThePressureDrop) {
    ProjectDir project;
    ASSERT_TRUE(set_up_channel_flow(frictionless_bank_channel()));
    for (int i = 1; i <= xnumber + 1; i++) {
        for (int j = 2; j <= ynumber; j++) {
            bedshear[i][j] = -1.0;
        }
    }
    WaterSolve();
    ASSERT_TRUE(solution_converged()) << read_file("boogie");

    // Between the cell centres of cross-sections first and last, away from both ends.
    const int first = xnumber / 2;
    const int last = xnumber - 3;
    const double pressureforce = pressure_force(first, last);

    // The wall terms of the u equation on the final field: wap u - source per bed cell.
    u_wall_terms();
    double friction = 0.0;
    for (int i = first + 1; i <= last; i++) {
        for (int j = 2; j <= ynumber; j++) {
            for (int k = 2; k <= znumber; k++) {
                ASSERT_EQ(wallflagj[i][j][k], 0);
                friction += wap[i][j][k] * xvel[i][j][k] - source[i][j][k];
            }
        }
    }
    ASSERT_GT(friction, 0.0);
    EXPECT_NEAR(friction, pressureforce, 0.02 * pressureforce);

    // The bed shear stress that the sediment steps read is that friction: over the same bed it
    // carries the pressure drop, within the same 2 % of a flow not fully developed. The model
    // solves no turbulence equation, so the shear must come from the wall law's friction with
    // the held k, neither the start value (-1 here) nor rho sqrt(c_mu) k (a quarter low) nor
    // the log law of the bed velocity alone (two fifths high).
    double shearforce = 0.0;
    for (int i = first + 1; i <= last; i++) {
        for (int j = 2; j <= ynumber; j++) {
            shearforce += bedshear[i][j] * areak[i][j][1];
        }
    }
    EXPECT_NEAR(shearforce, pressureforce, 0.02 * pressureforce);
}

} // namespace
