// Boundary flux refresh after the bed change of a time step.
//
// The flow step left face fluxes flow1, flow2 (kg/s) that carry the water discharge through
// every boundary face row; the bed change has since moved the grid, so the faces of the
// boundary rows have new areas A' while the ghost velocities are those of the old faces. The
// ghost velocities of each row are scaled by one factor so that what they carry through the
// new faces,
//     V = sum over the row of 1000 A' (u n_x + v n_y)        (kg/s),
// equals the stored flux F of the row: the discharge through every boundary is kept and only
// its distribution over the faces follows the new areas. Then the outflow correction lays the
// boundary values of the moved grid for the next flow step.
//
// The face fluxes themselves stay those of the flow step. Continuity of a cell is a sum of the
// fluxes through its faces, whatever their areas, so the fluxes that balanced every cell before
// the bed moved balance it after. Built again from the velocities of the step on the moved
// faces, they would not: where the bed falls the faces grow and the same velocities carry
// more water than enters (a quarter of a per cent where a sand bed falls 2.7 cm in 10 s under
// 1 m of water), where it rises less, and the suspended load of the next passes and the
// results written after the last step would be carried by a flow that gains and loses water.
// The next flow step, starting from the moved grid, builds its own fluxes.
//
// The side rows j = 1 and j = ynumber + 1 are scaled only where G 7 records give the boundary
// (without them the banks carry no water); their factor is F / (V + 1e-15), so that a side whose
// stored flux is 0 gets ghost velocities of 0. The ends are always scaled, but an end whose
// ghost velocities carry nothing (|V| <= 1e-100) has no profile to scale and is left alone.
//
// Three-dimensional runs sum over the levels k = 2..znumber; depth-averaged runs (F 44 = 1)
// use the column values kept at k = 0.
#include "sediment/sediment.h"

#include "common/arrays.h"
#include "common/constants.h"
#include "common/control.h"
#include "common/grid.h"
#include "flow3d/flow3d.h"

#include <cmath>

namespace {

constexpr double SIDE_GUARD = 1.0e-15;     // kg/s, added to the carried flux of a side row
constexpr double CARRIED_FLOOR = 1.0e-100; // kg/s: an end that carries less has no profile

// Water mass flux (kg/s) that the velocity (u, v) carries through a face of the given area
// (m2) and horizontal unit normal.
double carried(double area, const double* normal, double u, double v) {
    return WATER_DENSITY * area * (u * normal[0] + v * normal[1]);
}

void scale_ghost(int i, int j, int k, double factor) {
    xvel[i][j][k] *= factor;
    yvel[i][j][k] *= factor;
}

// Side rows: the ghosts at j = 1 beside faces on grid line 1, at j = ynumber + 1 beside faces
// on grid line ynumber, over the cross-sections 2..xnumber.
void scale_sides(int kfirst, int klast) {
    const int Y = ynumber;
    double storedright = 0.0;
    double carriedright = 0.0;
    double storedleft = 0.0;
    double carriedleft = 0.0;
    for (int i = 2; i <= xnumber; i++) {
        for (int k = kfirst; k <= klast; k++) {
            storedright += flow2[i][1][k];
            carriedright += carried(areaj[i][1][k], normj[i][1], xvel[i][1][k], yvel[i][1][k]);
            storedleft += flow2[i][Y][k];
            carriedleft +=
                carried(areaj[i][Y][k], normj[i][Y], xvel[i][Y + 1][k], yvel[i][Y + 1][k]);
        }
    }
    const double right = storedright / (carriedright + SIDE_GUARD);
    const double left = storedleft / (carriedleft + SIDE_GUARD);
    for (int i = 2; i <= xnumber; i++) {
        for (int k = kfirst; k <= klast; k++) {
            scale_ghost(i, 1, k, right);
            scale_ghost(i, Y + 1, k, left);
        }
    }
}

// Ends: the inflow ghosts at i = 1 beside faces on grid line 1, the outflow ghosts at
// i = xnumber + 1 beside faces on grid line xnumber, over the points 2..ynumber.
void scale_ends(int kfirst, int klast) {
    const int X = xnumber;
    double storedin = 0.0;
    double carriedin = 0.0;
    double storedout = 0.0;
    double carriedout = 0.0;
    for (int j = 2; j <= ynumber; j++) {
        for (int k = kfirst; k <= klast; k++) {
            storedin += flow1[1][j][k];
            carriedin += carried(areai[1][j][k], normi[1][j], xvel[1][j][k], yvel[1][j][k]);
            storedout += flow1[X][j][k];
            carriedout +=
                carried(areai[X][j][k], normi[X][j], xvel[X + 1][j][k], yvel[X + 1][j][k]);
        }
    }
    const bool scalein = std::fabs(carriedin) > CARRIED_FLOOR;
    const bool scaleout = std::fabs(carriedout) > CARRIED_FLOOR;
    for (int j = 2; j <= ynumber; j++) {
        for (int k = kfirst; k <= klast; k++) {
            if (scalein) {
                scale_ghost(1, j, k, storedin / carriedin);
            }
            if (scaleout) {
                scale_ghost(X + 1, j, k, storedout / carriedout);
            }
        }
    }
}

void scale_boundaries(int kfirst, int klast) {
    if (IONo > 0 && xnumber >= 2) {
        scale_sides(kfirst, klast);
    }
    scale_ends(kfirst, klast);
}

} // namespace

void boundaryfluxrefresh() {
    if (twodim == 1) {
        scale_boundaries(0, 0);
        flowroutines.sbound2d();
    } else {
        scale_boundaries(2, znumber);
        flowroutines.sbound();
    }
}
