// Elliptic and boundary generators of the plan grid.
//
// gridelliptic smooths the interior points by the elliptic generator of Thompson, Thames and
// Mastin (1974): the grid lines are level lines of functions xi (along i) and eta (along j)
// that satisfy Poisson equations in the plane. Inverted, for the coordinates x(xi, eta):
//
//   alpha x_xixi + 2 beta x_xieta + gamma x_etaeta + P x_xi + Q x_eta = 0 (and the same for y),
//   alpha = (x_eta^2 + y_eta^2) / J^2, beta = (x_xi x_eta + y_xi y_eta) / J^2,
//   gamma = (x_xi^2 + y_xi^2) / J^2, J = x_xi y_eta - y_xi x_eta,
//
// with the cross-derivative term added, as the generator has always done it (it vanishes on an
// orthogonal grid). Central differences on the unit index spacing, 21 Gauss-Seidel sweeps per
// call with under-relaxation 0.5, the boundary points fixed. The control functions P and Q
// come from the attraction records (W 7): each pulls grid lines towards a point or a line of
// the index space with a strength c1 that decays as exp(-c2 distance).
//
// gridboundary makes each of the four boundary lines straight and evenly divided between its
// fixed points (the corners, NoMove points and block joints).
//
// Neither recomputes the metric: it is rebuilt when the grid is implemented.
#include "setup/setup.h"

#include "common/arrays.h"
#include "common/control.h"
#include "common/grid.h"
#include "setup/gridfixed.h"

#include <algorithm>
#include <cmath>

namespace {
// Sweeps of one call of the elliptic generator.
constexpr int ELLIPTIC_SWEEPS = 21;
// Under-relaxation of the elliptic update: half the new position, half the old.
constexpr double ELLIPTIC_RELAXATION = 0.5;
// Start values of the coordinate bounds: they take part in the comparison, so the bounds always
// hold 0 and at most 10000 below, m.
constexpr double BOUND_MAX_START = 0.0;
constexpr double BOUND_MIN_START = 10000.0;
// Attraction to a line pulls with a fifth of the strength of attraction to a point.
constexpr double LINE_ATTRACTION_SHARE = 0.2;
// Keeps the sign of a zero index difference at zero.
constexpr double TINY = 1.0e-20;

double sign_of(double t) {
    return t / (std::fabs(t) + TINY);
}

// Control functions P (i direction) and Q (j direction) of every point from the attraction
// records; scale is 1/h^2 for the mean grid spacing h, so that the pull is of the order of the
// second differences it competes with.
void attraction(double scale) {
    for (int i = 1; i <= xnumber; i++) {
        for (int j = 1; j <= ynumber; j++) {
            ellipticP[i][j] = 0.0;
            ellipticQ[i][j] = 0.0;
        }
    }
    for (int n = 1; n <= nattract && n <= ATTRACT_RECORDS; n++) {
        const AttractRecord& record = Attract[n];
        for (int i = 1; i <= xnumber; i++) {
            for (int j = 1; j <= ynumber; j++) {
                const double di = i - record.i;
                const double dj = j - record.j;
                const double r = std::sqrt(di * di + dj * dj);
                switch (record.type) {
                case 0:
                    ellipticP[i][j] -= record.c1 * scale * sign_of(di) * std::exp(-record.c2 * r);
                    break;
                case 1:
                    ellipticQ[i][j] -= record.c1 * scale * sign_of(dj) * std::exp(-record.c2 * r);
                    break;
                case 2:
                    ellipticP[i][j] -= record.c1 * LINE_ATTRACTION_SHARE * scale * sign_of(di) *
                                       std::exp(-record.c2 * std::fabs(di));
                    break;
                case 3:
                    ellipticQ[i][j] -= record.c1 * LINE_ATTRACTION_SHARE * scale * sign_of(dj) *
                                       std::exp(-record.c2 * std::fabs(dj));
                    break;
                default:
                    break;
                }
            }
        }
    }
}

// The two point lines on either side of a block joint keep their places: their neighbours
// across the joint are not the points i-1 and i+1.
bool at_block_joint(int i, int j) {
    return MBNo > 0 && (Pi1MB[i][j][0] != 0 || Pi1MB[i + 1][j][0] != 0);
}

// One elliptic update of point (i, j) from its eight neighbours. Where the neighbours span no
// area (J = 0) the equations have no solution: the point stays where it is.
void elliptic_update(int i, int j, double lowest, double highest) {
    double** x = xc;
    double** y = yc;
    const double xxi = 0.5 * (x[i + 1][j] - x[i - 1][j]);
    const double yxi = 0.5 * (y[i + 1][j] - y[i - 1][j]);
    const double xeta = 0.5 * (x[i][j + 1] - x[i][j - 1]);
    const double yeta = 0.5 * (y[i][j + 1] - y[i][j - 1]);
    const double jacobian = xxi * yeta - yxi * xeta;
    const double jacobian2 = jacobian * jacobian;
    if (!(jacobian2 > 0.0)) {
        return;
    }
    const double alpha = (xeta * xeta + yeta * yeta) / jacobian2;
    const double beta = (xxi * xeta + yxi * yeta) / jacobian2;
    const double gamma = (xxi * xxi + yxi * yxi) / jacobian2;
    const double pcontrol = ellipticP[i][j];
    const double qcontrol = ellipticQ[i][j];
    auto solve = [&](double** v, double vxi, double veta) {
        const double cross =
            0.25 * (v[i + 1][j + 1] - v[i + 1][j - 1] - v[i - 1][j + 1] + v[i - 1][j - 1]);
        return 0.5 *
               (alpha * (v[i - 1][j] + v[i + 1][j]) + gamma * (v[i][j - 1] + v[i][j + 1]) +
                2.0 * beta * cross + pcontrol * vxi + qcontrol * veta) /
               (alpha + gamma);
    };
    const double xnew = solve(x, xxi, xeta);
    const double ynew = solve(y, yxi, yeta);
    if (!std::isfinite(xnew) || !std::isfinite(ynew)) {
        return;
    }
    x[i][j] = ELLIPTIC_RELAXATION * std::clamp(xnew, lowest, highest) +
              (1.0 - ELLIPTIC_RELAXATION) * x[i][j];
    y[i][j] = ELLIPTIC_RELAXATION * std::clamp(ynew, lowest, highest) +
              (1.0 - ELLIPTIC_RELAXATION) * y[i][j];
}
} // namespace

void gridelliptic() {
    if (!plan_grid_allocated()) {
        return;
    }
    // Bounds of all coordinates, x and y together; the new positions are kept inside them.
    double highest = BOUND_MAX_START;
    double lowest = BOUND_MIN_START;
    for (int i = 1; i <= xnumber; i++) {
        for (int j = 1; j <= ynumber; j++) {
            highest = std::max({highest, xc[i][j], yc[i][j]});
            lowest = std::min({lowest, xc[i][j], yc[i][j]});
        }
    }
    // A grid collapsed to one point has no spacing to scale the attraction with.
    const double extent = highest - lowest;
    attraction(extent > 0.0 ? static_cast<double>(xnumber) * ynumber / (extent * extent) : 0.0);
    if (xnumber == 2) {
        return;
    }
    const NoMoveMask nomove;
    for (int sweep = 0; sweep < ELLIPTIC_SWEEPS; sweep++) {
        for (int i = 2; i <= xnumber - 1; i++) {
            for (int j = 2; j <= ynumber - 1; j++) {
                if (nomove(i, j) || at_block_joint(i, j)) {
                    continue;
                }
                elliptic_update(i, j, lowest, highest);
            }
        }
    }
}

void gridboundary() {
    if (!plan_grid_allocated()) {
        return;
    }
    const NoMoveMask nomove;
    straighten_along_i(1, nomove, Pj1MB, 2);
    straighten_along_i(ynumber, nomove, Pj2MB, ynumber);
    straighten_along_j(1, nomove);
    straighten_along_j(xnumber, nomove);
}
