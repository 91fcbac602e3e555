// Interpolating and averaging generators of the plan grid: the interior points rebuilt from the
// boundary lines or from fixed points, for the plan position xc, yc and the bed level
// zc[i][j][1].
//
//   transfinite_m: every interior point the mean of the linear interpolation between the first
//     and the last cross-section and of the one between the two side lines,
//     v = 0.5 [(1 - s) v(1, j) + s v(X, j) + (1 - t) v(i, 1) + t v(i, Y)],
//     s = (i-1)/(X-1), t = (j-1)/(Y-1). On straight, evenly divided boundaries this is the
//     bilinear grid of the quadrilateral; no corner correction is subtracted on curved ones.
//     NoMove points and block joints are not respected.
//   transfinite_j: each longitudinal line straight and evenly divided between its fixed points.
//   transfinite_i: each cross-section straight and evenly divided between its NoMove points.
//   grid_average: 501 Gauss-Seidel sweeps setting each interior point to the mean of its four
//     diagonal neighbours, a smoothing that keeps the boundary and the NoMove points.
//
// None recomputes the metric: it is rebuilt when the grid is implemented.
#include "setup/setup.h"

#include "common/arrays.h"
#include "common/grid.h"
#include "setup/gridfixed.h"

namespace {
// Sweeps of one call of the diagonal averaging.
constexpr int AVERAGE_SWEEPS = 501;

// The mean of the two linear interpolations between the boundary lines for one variable.
double transfinite_value(double* const* plane, int i, int j, double s, double t) {
    return 0.5 * ((1.0 - s) * plane[1][j] + s * plane[xnumber][j] + (1.0 - t) * plane[i][1] +
                  t * plane[i][ynumber]);
}

double diagonal_mean(double* const* plane, int i, int j) {
    return 0.25 *
           (plane[i - 1][j - 1] + plane[i - 1][j + 1] + plane[i + 1][j + 1] + plane[i + 1][j - 1]);
}
} // namespace

void transfinite_m() {
    if (!plan_grid_allocated() || xnumber <= 2 || ynumber <= 2) {
        return;
    }
    for (int j = 2; j <= ynumber - 1; j++) {
        for (int i = 2; i <= xnumber - 1; i++) {
            const double s = static_cast<double>(i - 1) / (xnumber - 1);
            const double t = static_cast<double>(j - 1) / (ynumber - 1);
            xc[i][j] = transfinite_value(xc, i, j, s, t);
            yc[i][j] = transfinite_value(yc, i, j, s, t);
            // The bed level: the same interpolation of zc[..][..][1].
            zc[i][j][1] = 0.5 * ((1.0 - s) * zc[1][j][1] + s * zc[xnumber][j][1] +
                                 (1.0 - t) * zc[i][1][1] + t * zc[i][ynumber][1]);
        }
    }
}

void transfinite_j() {
    if (!plan_grid_allocated() || ynumber <= 2 || xnumber <= 1) {
        return;
    }
    const NoMoveMask nomove;
    for (int j = 2; j <= ynumber - 1; j++) {
        straighten_along_i(j, nomove, Pj1MB, 2);
    }
}

void transfinite_i() {
    if (!plan_grid_allocated() || xnumber <= 2 || ynumber <= 1) {
        return;
    }
    const NoMoveMask nomove;
    for (int i = 2; i <= xnumber - 1; i++) {
        straighten_along_j(i, nomove);
    }
}

void grid_average() {
    if (!plan_grid_allocated() || xnumber <= 2) {
        return;
    }
    const NoMoveMask nomove;
    for (int sweep = 0; sweep < AVERAGE_SWEEPS; sweep++) {
        for (int i = 2; i <= xnumber - 1; i++) {
            for (int j = 2; j <= ynumber - 1; j++) {
                if (nomove(i, j)) {
                    continue;
                }
                xc[i][j] = diagonal_mean(xc, i, j);
                yc[i][j] = diagonal_mean(yc, i, j);
                zc[i][j][1] = 0.25 * (zc[i - 1][j - 1][1] + zc[i - 1][j + 1][1] +
                                      zc[i + 1][j + 1][1] + zc[i + 1][j - 1][1]);
            }
        }
    }
}
