// Pressure correction of the depth-averaged flow (SIMPLE; Patankar and Spalding 1972).
//
// After the momentum equations the face fluxes (kg/s) are interpolated from the new velocities
// and the water-level pressure by Rhie and Chow (1983) (rhiechow2d). Their imbalance in a column
// is the source of the pressure-correction equation
//     a_P p'_P = sum of a_nb p'_nb + (mass inflow - mass outflow),
// whose coefficients come from the velocity-correction coefficient d of the u equation
// (pcorr_coeff2d). Solved from p' = 0, it corrects the face fluxes, the velocities and the
// pressure (fluxcorrect2d); the sum of the sources is the continuity defect that the frame tests.
// With the water level moved by continuity (F 36 = 1) the face fluxes are laid and the water-level
// update after the outer iteration takes the place of the correction.
#include "flow2d/steps2d.h"

#include "common/arrays.h"
#include "common/control.h"
#include "common/equation.h"
#include "common/grid.h"
#include "equations/equations.h"
#include "flow2d/flow2d.h"
#include "flow3d/flow3d.h"

#include <cmath>

void pressure_correction2d(double*** pfield) {
    equation = EQ_PCORR;
    f = pfield;
    flowroutines.rhiechow2d();
    // A steady run under F 36 1 leaves continuity to the water-level update after the outer
    // iteration; a transient one stores the water of every column as its level rises.
    if (surface_by_continuity() && !level_storage2d()) {
        return;
    }
    pcorr_coeff2d();
    for (int i = 2; i <= xnumber; i++) {
        for (int j = 2; j <= ynumber; j++) {
            wap[i][j][0] = an[i][j][0] + as[i][j][0] + ae[i][j][0] + aw[i][j][0];
        }
    }
    level_storage_term2d();
    residual2d();
    for (int i = 0; i <= xnumber + 1; i++) {
        for (int j = 0; j <= ynumber + 1; j++) {
            f[i][j][0] = 0.0;
        }
    }
    // A column with no coupling (closed on every side) gets no correction.
    for (int i = 2; i <= xnumber; i++) {
        for (int j = 2; j <= ynumber; j++) {
            apinv[i][j][0] = wap[i][j][0] > 0.0 ? 1.0 / wap[i][j][0] : 0.0;
        }
    }
    // The block correction of K 5 at the sweeps where the three-dimensional flow takes it. The
    // plan grid has no levels, and the long wave of p' runs along the channel: every variant is
    // the correction along it. The river setting of the three-dimensional flow, 7, once left p'
    // to the point sweeps alone: two calls of two sweeps spread a correction along a reach
    // hardly at all, the reduced example meander diverged by iteration 150 and a reach of three
    // bends converged after 2800 iterations instead of 100.
    for (int sweep = 1; sweep <= nsweeps[EQ_PCORR]; sweep++) {
        if (block_correction_before_sweep(blockcorr[EQ_PCORR], sweep)) {
            blockcorrection2d();
        }
        gaussseidel2d();
    }
    fluxcorrect2d();
    if (level_storage2d()) {
        level_storage_rise2d();
        return;
    }
    continuity = ContinuityDefect{0.0, 0.0, 1, 1, 0};
    for (int i = 2; i <= xnumber; i++) {
        for (int j = 2; j <= ynumber; j++) {
            const double s = source[i][j][0];
            continuity.sum += s;
            if (std::fabs(s) > continuity.largest) {
                continuity.largest = std::fabs(s);
                continuity.i = i;
                continuity.j = j;
            }
        }
    }
}
