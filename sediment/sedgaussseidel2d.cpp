// Point Gauss-Seidel sweeps of the suspended-sediment equation of one size (sedsize) on the
// single layer of bed cells (k = 2), the depth-averaged counterpart of the point solver:
//
//   c(i,j) <- ( ae c(i-1,j) + aw c(i+1,j) + as c(i,j-1) + an c(i,j+1) + source ) / apsed
//
// all at k = 2, newest neighbour values. F 300 (first value) pairs of a forward pass (i, j
// ascending) and a backward pass (descending), both flooring magnitudes below 1e-100 to zero.
// No block correction, no block links, no second-order form; the levels above the bed cell are
// neither read nor written. The blocked boxes of G 13 that reach the bed cell are cleared after
// the sweeps, so a blocked cell returns empty whatever its neighbours carry.
#include "sediment/sediment.h"

#include "common/arrays.h"
#include "common/control.h"
#include "common/grid.h"
#include "sediment/sedstencil.h"

namespace {

void update_bed_cell(double*** c, int n, int i, int j) {
    const int k = BED_CELL;
    const double value =
        (aw[i][j][k] * c[i + 1][j][k] + ae[i][j][k] * c[i - 1][j][k] +
         an[i][j][k] * c[i][j + 1][k] + as[i][j][k] * c[i][j - 1][k] + source[i][j][k]) /
        apsed[n][i][j][k];
    c[i][j][k] = sediment_floor(value);
}

} // namespace

void SedimentGaussSeidel2D() {
    if (conc == nullptr) {
        return;
    }
    const int n = solved_size();
    double*** c = conc[n];
    for (int pair = 0; pair < gssweepsF300; pair++) {
        for (int i = 2; i <= xnumber; i++) {
            for (int j = 2; j <= ynumber; j++) {
                update_bed_cell(c, n, i, j);
            }
        }
        for (int i = xnumber; i >= 2; i--) {
            for (int j = ynumber; j >= 2; j--) {
                update_bed_cell(c, n, i, j);
            }
        }
    }
    for (int r = 1; r <= OutblockNo; r++) {
        const OutblockRecord& box = Outblock[r];
        if (box.k1 > BED_CELL || box.k2 < BED_CELL) {
            continue;
        }
        for (int i = box.i1; i <= box.i2; i++) {
            for (int j = box.j1; j <= box.j2; j++) {
                c[i][j][BED_CELL] = 0.0;
            }
        }
    }
}
