// Cell gradients: one Cartesian component of the gradient of a cell field at a cell of the
// structured curvilinear grid, for the velocity gradients of the algebraic Reynolds-stress model
// and the divergence of its stresses.
//
// The horizontal components use the metric form of the chain rule,
//     df/dx = sum over the grid directions d of (dxi_d/dx) (df/dxi_d),
// where dxi_d/dx is the x component of the area vector A n of the cell's faces across d divided
// by the cell volume V, and df/dxi_d the difference of f across the cell. With the mean area
// vector of the two faces across each direction and the central difference f(+1) - f(-1) over
// the two neighbouring centres,
//     df/dx = 1/(4 V) sum_d (A n_low + A n_high)_x (f(+1) - f(-1)),
// which is exact for a linear field on a grid of parallelepipeds (the metric identity
// sum_d (A n)_d (e_d . grad f) = V grad f) and second order otherwise. At a wall face, and at
// the first and last cell of a direction, the one-sided difference is doubled so that it spans
// the same two cell lengths. The vertical component needs none of this: the grid lines are
// vertical, so it is the difference along the column over the distance between the centres,
// (f(k+1) - f(k-1)) / (4 halfdz), whatever the tilt of the level faces.
//
// Unit: that of the field per metre. Pure functions of the shared arrays, safe in any thread.
#include "turbulence/turbulence.h"

#include "common/arrays.h"
#include "common/grid.h"

namespace {

// Difference of a field across the cell along one grid direction, standing for two cell
// lengths: central between the neighbours, or forward (a wall on the low face, the first cell)
// or backward (a wall on the high face, the last cell), doubled. A wall on the low face or the
// first index is tested first, so it wins over the other side.
double across(double lower, double centre, double upper, int wallflag, int index, int last) {
    if (wallflag == 1 || index == 2) {
        return 2.0 * (upper - centre);
    }
    if (wallflag == -1 || index == last) {
        return 2.0 * (centre - lower);
    }
    return upper - lower;
}

} // namespace

double gradcell(double*** field, int direction, int i, int j, int k) {
    if (direction < GRAD_X || direction > GRAD_Z) {
        return 0.0;
    }
    const double centre = field[i][j][k];
    const double invvolume = 1.0 / (2.0 * halfdz[i][j][k] * planarea[i][j]);
    const double dk =
        across(field[i][j][k - 1], centre, field[i][j][k + 1], wallflagk[i][j][k], k, znumber);
    if (direction == GRAD_Z) {
        // Vertical grid lines: the column's own difference over the centres' distance.
        return 0.5 * planarea[i][j] * dk * invvolume;
    }
    const double di =
        across(field[i - 1][j][k], centre, field[i + 1][j][k], wallflagi[i][j][k], i, xnumber);
    const double dj =
        across(field[i][j - 1][k], centre, field[i][j + 1][k], wallflagj[i][j][k], j, ynumber);
    // Component 0 (x) or 1 (y) of the face area vectors; the side faces are vertical, so their
    // normals are horizontal.
    const int c = direction - 1;
    const double iface = areai[i][j][k] * normi[i][j][c] + areai[i - 1][j][k] * normi[i - 1][j][c];
    const double jface = areaj[i][j][k] * normj[i][j][c] + areaj[i][j - 1][k] * normj[i][j - 1][c];
    const double kface =
        areak[i][j][k] * normk[i][j][k][c] + areak[i][j][k - 1] * normk[i][j][k - 1][c];
    return 0.25 * invvolume * (iface * di + jface * dj + kface * dk);
}

double gradcell2(double*** field, int i, int j, int k, int direction) {
    return gradcell(field, direction, i, j, k);
}
