// Boundary flux refresh after a bed change: the ghost velocities of the boundary rows carry the
// stored discharge through the moved faces, the outflow correction lays the boundary values
// again, and the face fluxes of the flow step, which balanced every cell, still balance it.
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

// The levels of the faces that carry the water: 2..znumber, or level 0 of the columns.
int first_level(bool columns) {
    return columns ? 0 : 2;
}
int last_level(bool columns) {
    return columns ? 0 : znumber;
}

// Water mass flux through the faces of grid line i, over the levels of three-dimensional
// runs or the column faces at level 0.
double end_flux(int i, bool columns) {
    double flux = 0.0;
    for (int j = 2; j <= ynumber; j++) {
        for (int k = first_level(columns); k <= last_level(columns); k++) {
            flux += flow1[i][j][k];
        }
    }
    return flux;
}

// The reach of a three-dimensional run, or of a depth-averaged one (columns): its column
// velocities and fluxes at level 0 carry the same 0.5 m/s.
bool build_reach(bool columns) {
    if (!build_tsc_reach(TscReach{})) {
        return false;
    }
    if (columns) {
        twodim = 1;
        for (int i = 0; i <= xnumber + 1; i++) {
            for (int j = 0; j <= ynumber + 1; j++) {
                xvel[i][j][0] = 0.5;
                flow1[i][j][0] = WATER_DENSITY * 0.5 * areai[i][j][0];
            }
        }
    }
    return true;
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
        ASSERT_TRUE(build_reach(columns));
        ASSERT_NEAR(end_flux(1, columns), MASS_DISCHARGE, 1e-9);
        raise_ends();
        boundaryfluxrefresh();
        EXPECT_NEAR(end_flux(1, columns), MASS_DISCHARGE, 1e-9);
        EXPECT_NEAR(end_flux(xnumber, columns), MASS_DISCHARGE, 1e-9);
        double area = 0.0;
        for (int j = 2; j <= ynumber; j++) {
            for (int k = first_level(columns); k <= last_level(columns); k++) {
                area += areai[1][j][k];
            }
        }
        const int k = columns ? 0 : 3;
        EXPECT_NEAR(xvel[1][3][k], MASS_DISCHARGE / (WATER_DENSITY * area), 1e-12);
    }
}

namespace {

// Lowers the bed of the interior grid points of cross-sections 3..5 by up to 0.1 m, unevenly
// across the channel, as a scour does, then rebuilds the metric.
void scour_middle() {
    for (int i = 3; i <= 5; i++) {
        for (int j = 1; j <= ynumber; j++) {
            raise_point(i, j, -0.02 * j * (i - 2) / 3.0);
        }
    }
    metric();
}

// Water mass gained by cell (i, j, k) through its faces, kg/s; by the column at level 0 of
// depth-averaged runs.
double cell_gain(int i, int j, int k, bool columns) {
    double gain = flow1[i - 1][j][k] - flow1[i][j][k] + flow2[i][j - 1][k] - flow2[i][j][k];
    if (!columns) {
        gain += flow3[i][j][k - 1] - flow3[i][j][k];
    }
    return gain;
}

} // namespace

// A bed that falls inside the reach: the face fluxes left for the suspended load and the
// results still balance every cell and pass the discharge through every cross-section (a
// cell's continuity is the sum of the fluxes through its faces, whatever their areas). Fluxes
// built again from the step's velocities on the grown faces would carry more water than
// enters where the bed fell.
TEST(BoundaryFluxRefresh, MovedBedKeepsEveryCellBalanced) {
    for (const bool columns : {false, true}) {
        SCOPED_TRACE(columns ? "depth-averaged" : "three-dimensional");
        ProjectDir project;
        ASSERT_TRUE(build_reach(columns));
        scour_middle();
        boundaryfluxrefresh();
        for (int i = 1; i <= xnumber; i++) {
            // 1e-9 of the throughflow: round-off of the sums.
            EXPECT_NEAR(end_flux(i, columns), MASS_DISCHARGE, 1e-9 * MASS_DISCHARGE)
                << "cross-section face " << i;
        }
        for (int i = 2; i <= xnumber; i++) {
            for (int j = 2; j <= ynumber; j++) {
                for (int k = first_level(columns); k <= last_level(columns); k++) {
                    EXPECT_NEAR(cell_gain(i, j, k, columns), 0.0, 1e-9 * MASS_DISCHARGE)
                        << "cell " << i << " " << j << " " << k;
                }
            }
        }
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
}
