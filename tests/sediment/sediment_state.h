// Shared state of the sediment tests: a fixture channel with every cell active, a uniform flow
// along x, an eddy viscosity and a bed shear, so that a test sets only what its case changes.
#pragma once

#include "common/arrays.h"
#include "common/columns.h"
#include "common/constants.h"
#include "common/control.h"
#include "common/grid.h"
#include "setup/setup.h"
#include "support/fixture.h"

#include <gtest/gtest.h>

#include <cmath>

namespace sedtest {

// Every cell of the arrays of cell extent, ghosts included, in i, j, k order.
template <class Body> void each_cell(Body body) {
    for (int i = 0; i <= xnumber + 1; i++) {
        for (int j = 0; j <= ynumber + 1; j++) {
            for (int k = 0; k <= znumber + 1; k++) {
                body(i, j, k);
            }
        }
    }
}

// Every column of the plane arrays, ghosts included.
template <class Body> void each_column(Body body) {
    for (int i = 0; i <= xnumber + 1; i++) {
        for (int j = 0; j <= ynumber + 1; j++) {
            body(i, j);
        }
    }
}

// The flow of a test: velocity along x (m/s, every cell and both end ghosts), eddy viscosity
// (m2/s), turbulent kinetic energy (m2/s2) and bed shear (N/m2) everywhere.
struct Flow {
    double velocity = 1.0;
    double eddyviscosity = 0.01;
    double kinen = 0.01;
    double bedshear = 1.0;
};

// Lays the flow: velocities, the water mass fluxes that carry them through the i faces
// (kg/s), no flux through the j and k faces, active cells and wet columns. The face fluxes are
// then laid (fluxinit), as after a flow computation.
inline void lay_flow(const Flow& flow) {
    fluxinit = 1;
    each_cell([&](int i, int j, int k) {
        xvel[i][j][k] = flow.velocity;
        yvel[i][j][k] = zvel[i][j][k] = 0.0;
        turbvisc[i][j][k] = flow.eddyviscosity;
        kinen[i][j][k] = flow.kinen;
        celltype[i][j][k] = 1;
        flow1[i][j][k] = WATER_DENSITY * flow.velocity * areai[i][j][k];
        flow2[i][j][k] = flow3[i][j][k] = 0.0;
    });
    each_column([&](int i, int j) {
        bedshear[i][j] = flow.bedshear;
        columnflag[i][j] = 1;
    });
    for (int i = 0; i <= xnumber + 1; i++) {
        manning[i] = manningall;
    }
}

// Builds the channel on fresh arrays and lays the flow; false when the build failed.
[[nodiscard]] inline bool start_channel(const Channel& channel, const Flow& flow = Flow{}) {
    clearpointers();
    if (!build_channel(channel)) {
        return false;
    }
    lay_flow(flow);
    return true;
}

// Height of the centre of cell k of column (i, j) above the bed, m.
inline double centre_height(int i, int j, int k) {
    double below = 0.0;
    for (int m = 2; m < k; m++) {
        below += 2.0 * halfdz[i][j][m];
    }
    return below + halfdz[i][j][k];
}

} // namespace sedtest
