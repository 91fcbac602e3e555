/*
 * Builds a test reach on the shared grid arrays and reads sediment quantities back from them.
 * build_reach sets the sizes and flow through sedtest::start_channel, then fills fall velocities,
 * diameters, eddy viscosity, bed-cell half heights and active-layer fractions. coeff_generator and
 * coeffe_setup2 run only after those arrays hold their values. build_settling_basin uses it and
 * then seeds the first section, while section_load and settling_flux read conc after a solve.
 */
#include "quasisteady.h"

#include "common/arrays.h"
#include "common/constants.h"
#include "common/control.h"
#include "common/grid.h"
#include "sediment/sediment.h"
#include "sediment_state.h"

#include <gtest/gtest.h>

#include <algorithm>

bool build_reach(const Reach& reach) {
    Channel channel = straight_channel();
    // Grid line counts are cells plus one, so cells run from index 2 up to xnumber, ynumber and
    // znumber.
    channel.xnumber = reach.sections + 1;
    channel.ynumber = reach.points + 1;
    channel.znumber = reach.levels + 1;
    channel.nsizes = static_cast<int>(reach.fall.size());
    channel.length = reach.length;
    channel.depth = reach.depth;
    sedtest::Flow flow;
    flow.velocity = reach.velocity;
    flow.bedshear = WATER_DENSITY * reach.shearvelocity * reach.shearvelocity;
    if (!sedtest::start_channel(channel, flow)) {
        return false;
    }
    for (int n = 1; n <= nsizes; n++) {
        fallvelocity[n] = reach.fall[n - 1];
        diameter[n] = reach.grain[n - 1];
    }
    // Parabolic eddy viscosity of a uniform open-channel flow, the one under a Rouse profile.
    sedtest::each_column([&](int i, int j) {
        // Clamping to 2..xnumber and 2..ynumber gives any column outside that range the heights of
        // its nearest interior column.
        const int column_i = std::max(2, std::min(i, xnumber));
        const int column_j = std::max(2, std::min(j, ynumber));
        for (int k = 2; k <= znumber; k++) {
            const double z = reach_height(column_i, column_j, k);
            // nu_t peaks at mid-depth as kappa u* h / 4 and is zero everywhere when shearvelocity
            // is 0.
            turbvisc[i][j][k] = VON_KARMAN * reach.shearvelocity * z * (1.0 - z / reach.depth);
        }
        bedhalfdz[i][j] = halfdz[column_i][column_j][2];
        BSedDistrib[0][i][j] = 0.1;
        for (int n = 1; n <= nsizes; n++) {
            BSedDistrib[n][i][j] = 1.0 / nsizes;
        }
    });
    coeff_generator();
    coeffe_setup2();
    return true;
}

void build_settling_basin(double velocity) {
    Reach reach;
    reach.levels = 4;
    reach.sections = 6;
    reach.velocity = velocity;
    reach.shearvelocity = 0.0;
    reach.fall = {0.02, 0.002};
    reach.grain = {4e-4, 6e-5};
    ASSERT_TRUE(build_reach(reach));
    for (int n = 1; n <= nsizes; n++) {
        for (int j = 2; j <= ynumber; j++) {
            for (int k = 2; k <= znumber; k++) {
                // Only section i = 1 is seeded, so sediment enters the reach through its first
                // face.
                conc[n][1][j][k] = 0.002;
            }
        }
    }
}

double reach_height(int i, int j, int k) {
    return sedtest::centre_height(i, j, k);
}

double section_load(int n, int i) {
    double load = 0.0;
    for (int j = 2; j <= ynumber; j++) {
        for (int k = 2; k <= znumber; k++) {
            const double flux = flow1[i][j][k];
            // Upwind choice: a non-negative flux carries section i's concentration and a negative
            // one carries section i+1's.
            load += (flux >= 0.0 ? conc[n][i][j][k] : conc[n][i + 1][j][k]) * flux;
        }
    }
    return load * sedgravity; // kg/s: water mass flux x volume fraction x relative density
}

double settling_flux(int n, int i, int j) {
    // k = 2 is the bed cell, the lowest cell of the column.
    return fallvelocity[n] * planarea[i][j] * conc[n][i][j][2];
}
