// Steps that every equation of the depth-averaged flow (u, v, k, epsilon) runs in the same way
// on the shared coefficient set at level k = 0: the centre coefficient and the source cleared
// before the assembly, the columns of the blocked boxes (G 13) held at their value, and 1 / a_P
// for the point solver. Serial, over the interior columns.
#include "flow2d/steps2d.h"

#include "common/arrays.h"
#include "common/constants.h"
#include "common/control.h"
#include "common/equation.h"
#include "common/grid.h"
#include "equations/equations.h"

#include <algorithm>

void clear_equation2d() {
    for (int i = 0; i <= xnumber + 1; i++) {
        for (int j = 0; j <= ynumber + 1; j++) {
            wap[i][j][0] = 0.0;
            source[i][j][0] = 0.0;
        }
    }
}

// Every column of the G 13 boxes is held: a centre coefficient of 1e30 keeps its value. So is
// every dry column of G 2 under a moving surface. The turbulence of a box column is set, not
// added to: its centre and source become those of a fixed value, the floor of k or epsilon,
// as the 3D box cells take it. Added to the bed's fixed value of epsilon (wall2d), the box's
// coefficient halved it; added to nothing, it left k at its production over 1e30, 1e-29 m2/s2,
// and an eddy viscosity that no floor of the equation held.
void hold_blocked_boxes2d() {
    const bool turbulence = equation == EQ_KINEN || equation == EQ_EPSILON;
    const double held = equation == EQ_KINEN ? KINEN_BOUND : EPSILON_BOUND;
    for (int n = 1; n <= OutblockNo; n++) {
        const OutblockRecord& box = Outblock[n];
        for (int i = std::max(box.i1, 2); i <= std::min(box.i2, xnumber); i++) {
            for (int j = std::max(box.j1, 2); j <= std::min(box.j2, ynumber); j++) {
                if (turbulence) {
                    wap[i][j][0] = FIX_COEFF;
                    source[i][j][0] = FIX_COEFF * held;
                } else {
                    wap[i][j][0] += FIX_COEFF;
                }
            }
        }
    }
    for (int i = 2; i <= xnumber; i++) {
        for (int j = 2; j <= ynumber; j++) {
            if (dry_column(i, j)) {
                wap[i][j][0] += FIX_COEFF;
            }
        }
    }
}

void inverse_centre2d() {
    for (int i = 2; i <= xnumber; i++) {
        for (int j = 2; j <= ynumber; j++) {
            apinv[i][j][0] = 1.0 / wap[i][j][0];
        }
    }
}
