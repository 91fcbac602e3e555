// Boundary flux refresh after a bed change: the ghost velocities of the boundary rows carry the
// stored discharge through the moved faces, and the outflow correction and the face fluxes of
// the flow computation then keep the discharge through both ends.
#include "common/arrays.h"
#include "common/constants.h"
#include "common/control.h"
#include "common/grid.h"
#include "sediment/sediment.h"
#include "setup/gridservices.h"
#include "setup/setup.h"
#include "support/project.h"
#include "tscloop.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

constexpr double MASS_DISCHARGE = 1000.0; // kg/s: 1 m3/s through the reach

// Water mass flux through the faces of grid line i, over the levels of three-dimensional
// runs or the column faces at level 0.
double end_flux(int i, bool columns) {
    double flux = 0.0;
    for (int j = 2; j <= ynumber; j++) {
        if (columns) {
            flux += flow1[i][j][0];
        } else {
            for (int k = 2; k <= znumber; k++) {
                flux += flow1[i][j][k];
            }
        }
    }
    return flux;
}

// Raises the bed of grid point (i, j) and lays its column again, as the bed-level update does.
void raise_point(int i, int j, double rise) {
    zc[i][j][0] += rise;
    relaycolumn(i, j, znumber);
}

// Raises the bed under both ends unevenly across the channel, then rebuilds the metric.
void raise_ends() {
    for (int j = 1; j <= ynumber; j++) {
        raise_point(1, j, 0.05 * j);
        raise_point(xnumber, j, 0.3 - 0.05 * j);
    }
    metric();
}

} // namespace

// An unchanged grid and flow: every factor is 1.
TEST(BoundaryFluxRefresh, UnchangedBedKeepsEverything) {
    ProjectDir project;
    ASSERT_TRUE(build_tsc_reach(TscReach{}));
    boundaryfluxrefresh();
    for (int j = 2; j <= ynumber; j++) {
        for (int k = 2; k <= znumber; k++) {
            EXPECT_NEAR(xvel[1][j][k], 0.5, 1e-14);
            EXPECT_NEAR(xvel[xnumber + 1][j][k], 0.5, 1e-14);
            EXPECT_NEAR(flow1[1][j][k], WATER_DENSITY * 0.5 * areai[1][j][k], 1e-11);
        }
    }
}

// After a bed change under the ends the discharge through both ends is the one of the flow
// step; a uniform inflow profile stays uniform over the new faces.
TEST(BoundaryFluxRefresh, MovedBedKeepsTheDischarge) {
    for (const bool columns : {false, true}) {
        SCOPED_TRACE(columns ? "depth-averaged" : "three-dimensional");
        ProjectDir project;
        ASSERT_TRUE(build_tsc_reach(TscReach{}));
        if (columns) {
            twodim = 1;
            for (int i = 0; i <= xnumber + 1; i++) {
                for (int j = 0; j <= ynumber + 1; j++) {
                    xvel[i][j][0] = 0.5;
                    flow1[i][j][0] = WATER_DENSITY * 0.5 * areai[i][j][0];
                }
            }
        }
        ASSERT_NEAR(end_flux(1, columns), MASS_DISCHARGE, 1e-9);
        raise_ends();
        boundaryfluxrefresh();
        EXPECT_NEAR(end_flux(1, columns), MASS_DISCHARGE, 1e-9);
        EXPECT_NEAR(end_flux(xnumber, columns), MASS_DISCHARGE, 1e-9);
        double area = 0.0;
        for (int j = 2; j <= ynumber; j++) {
            for (int k = columns ? 0 : 2; k <= (columns ? 0 : znumber); k++) {
                area += areai[1][j][k];
            }
        }
        const int k = columns ? 0 : 3;
        EXPECT_NEAR(xvel[1][3][k], MASS_DISCHARGE / (WATER_DENSITY * area), 1e-12);
        EXPECT_NEAR(flow1[1][3][k], MASS_DISCHARGE * areai[1][3][k] / area, 1e-9);
    }
}

// With G 7 records the side rows are scaled too: ghosts that carry water across a bank carry
// the stored flux again, ghosts of a bank that carries none are stopped.
TEST(BoundaryFluxRefresh, SideRowsWithSurfaces) {
    ProjectDir project;
    ASSERT_TRUE(build_tsc_reach(TscReach{}));
    IONo = 1;
    IO[1] = InOutSurface{0, 1, 2, ynumber, 2, znumber, 0, 0, 1.0, 0, 0, 0, 0};
    double stored = 0.0;
    for (int i = 2; i <= xnumber; i++) {
        for (int k = 2; k <= znumber; k++) {
            yvel[i][1][k] = 0.1; // into the reach through the right bank
            flow2[i][1][k] = 30.0;
            stored += flow2[i][1][k];
        }
    }
    raise_ends();
    boundaryfluxrefresh();
    double carried = 0.0;
    for (int i = 2; i <= xnumber; i++) {
        for (int k = 2; k <= znumber; k++) {
            carried += flow2[i][1][k];
            // The left bank carried nothing along its normal: its ghosts stop.
            EXPECT_EQ(xvel[i][ynumber + 1][k], 0.0);
        }
    }
    EXPECT_NEAR(carried, stored, 1e-9);

    // Without G 7 records the banks are left as they are.
    IONo = 0;
    xvel[3][ynumber + 1][3] = 0.5;
    boundaryfluxrefresh();
    EXPECT_EQ(xvel[3][ynumber + 1][3], 0.5);
}

// An end whose ghosts carry no water has no profile to scale: it keeps its ghosts.
TEST(BoundaryFluxRefresh, EndWithoutProfileIsLeft) {
    ProjectDir project;
    ASSERT_TRUE(build_tsc_reach(TscReach{}));
    IONo = 1; // no outflow correction of the downstream ghosts
    IO[1] = InOutSurface{0, 1, 2, ynumber, 2, znumber, 0, 0, 1.0, 0, 0, 0, 0};
    for (int j = 2; j <= ynumber; j++) {
        for (int k = 2; k <= znumber; k++) {
            xvel[1][j][k] = 0.0;
        }
    }
    boundaryfluxrefresh();
    for (int j = 2; j <= ynumber; j++) {
        for (int k = 2; k <= znumber; k++) {
            EXPECT_EQ(xvel[1][j][k], 0.0);
            EXPECT_TRUE(std::isfinite(xvel[xnumber + 1][j][k]));
        }
    }
    EXPECT_EQ(end_flux(1, false), 0.0);
}
