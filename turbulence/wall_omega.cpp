// Wall values of the dissipation variable (epsilon, or omega of the k-omega models) and the
// dissipation fixed at the water surface.
//
// Near a wall the dissipation is not transported to any useful accuracy: the wall cell takes
// the value of the log layer (Launder and Spalding 1974; Wilcox 1998), fixed by adding 1e30 to
// wap and 1e30 times the value to source (several walls of a cell give the mean):
//   epsilon = c_mu^0.75 k^1.5 / (kappa y)            log layer, from k of the cell
//   omega   = sqrt(k) / (c_mu^0.25 kappa y)          log layer (k-omega)
// with y the distance of the cell centre from the wall (m).
//
// The value is fixed at the cell centre, so it must be the one that holds there. The wall's
// own value of Wilcox's rough-wall condition, omega_w = 2500 nu / ks^2, belongs to y = 0: from
// there omega falls as 1 / y through the roughness layer to the log layer, where on a river
// bed (ks of centimetres, the first centre some centimetres up) it is one to two orders of
// magnitude larger (0.44 against about 6.5 1/s for ks = 0.075 m, y = 0.05 m, u* = 0.039 m/s).
// Set at the centre, omega_w made the eddy viscosity k / omega of the bed cell several times too
// large, the profile nearly flat and the bed shear a quarter of the log law's. The k-omega model
// with rough-bed omega (15) therefore fixes the log-layer value at its bed and roof, where the
// roughness enters through the rough log law of the velocities and of k, as with model 16.
//
// At a free surface the turbulence length scale is limited by the depth h (F 185): either
// epsilon = k^1.5 / (a h) (a given, F 185 second value) in the top cell of every column, or
// epsilon = c_mu^0.75 k^1.5 / kappa (1 / (0.07 h) + 1 / d) with d the nearer of the bank
// distance and the depth, and omega = epsilon / k in the same
// forms. The top cell is fixed whether it is a wall cell or not.
//
// Both routines work on the cross-sections istart..iend of the call (the caller, the standard
// wall laws, has cleared the wall cells before).
#include "turbulence/turbulence.h"

#include "common/arrays.h"
#include "common/columns.h"
#include "common/constants.h"
#include "common/control.h"
#include "common/equation.h"
#include "common/grid.h"
#include "turbulence/wall_laws.h"

#include <algorithm>
#include <cmath>

namespace {

// Guard of the divisions by lengths and roughnesses.
constexpr double LENGTH_GUARD = 1.0e-20;

// kappa c_mu^0.25 for kappa 0.4 and c_mu 0.09: the log-layer omega of model 16 keeps these
// fixed values whatever F 286 holds.
constexpr double KAPPA_CMU25 = 0.21908;
// c_mu^0.25 for c_mu 0.09, in the omega of the smooth and transitional modes.
constexpr double CMU25_FIXED = 0.5477;
// FIX_COEFF c_mu^0.75 / kappa for c_mu 0.09 and kappa 0.4.
constexpr double SURFACE_FIX = 4.1079e29;
// Length scale of the surface dissipation as a share of the depth.
constexpr double SURFACE_LENGTH_SHARE = 0.07;

// Whether the free-surface condition gives omega rather than epsilon: for the k-omega models,
// and in the smooth and transitional modes for every model above 14, whose walls take the
// omega values too.
bool omega_form() {
    return komega_model() || (walltype >= 5 && walltype <= 10 && omega_wall_model());
}

} // namespace

void wall_laws_omega(int istart, int iend) {
    const int mode = walltype;
    const bool smoothmodes = mode >= 5 && mode <= 10;
    if (!smoothmodes && komega_roughwall_model()) {
        // Log-layer omega at the centre of the bed and roof cells, with the kappa of the face
        // (damped by the sediment of a bed cell, as the velocities' law is) and c_mu of F 286;
        // the clearing left the other wall cells their own omega equation (sink and production).
        const double c25 = std::pow(cmu, 0.25);
        each_wall_face(istart, iend, [c25](int i, int j, int k, const WallFace& face) {
            if (face.direction == WALL_K) {
                const double sqrtk = std::sqrt(std::max(kinen[i][j][k], KINEN_FLOOR));
                fix_value(i, j, k, sqrtk / (c25 * face.kappaface * face.distance + LENGTH_GUARD));
            }
        });
        return;
    }
    if (!smoothmodes && komega_logwall_model()) {
        // Log-layer omega at every wall.
        each_wall_face(istart, iend, [](int i, int j, int k, const WallFace& face) {
            const double sqrtk = std::sqrt(std::max(kinen[i][j][k], KINEN_FLOOR));
            fix_value(i, j, k, sqrtk / (KAPPA_CMU25 * face.distance + LENGTH_GUARD));
        });
        return;
    }
    if (!smoothmodes) {
        return; // the other modes fix epsilon in the default law and its variants
    }
    // Smooth and transitional modes: the log-layer value from the undamped kappa.
    const double c75 = std::pow(cmu, 0.75);
    const bool omega = omega_wall_model();
    each_wall_face(istart, iend, [c75, omega](int i, int j, int k, const WallFace& face) {
        const double kc = std::max(kinen[i][j][k], KINEN_FLOOR);
        const double y = face.distance;
        if (omega) {
            fix_value(i, j, k, std::sqrt(kc) / (kappa * CMU25_FIXED * y));
        } else {
            fix_value(i, j, k, c75 * kc * std::sqrt(kc) / (kappa * y));
        }
    });
    wall_freesurface(istart, iend);
}

void wall_freesurface(int istart, int iend) {
    const int option = F185option;
    if (option != 1 && option != 2) {
        return;
    }
    const bool omega = omega_form();
    const int top = znumber;
    for (int i = istart; i <= iend; i++) {
        double width = 0.0; // of the cross-section at the surface, m
        for (int j = 2; j <= ynumber; j++) {
            width += 2.0 * halfdy[i][j][top];
        }
        double fromleft = 0.0; // distance of the column's bank-side face from the bank j = 2, m
        for (int j = 2; j <= ynumber; j++) {
            const double depth = cells_depth(i, j); // m
            const double kt = std::max(kinen[i][j][top], KINEN_FLOOR);
            // k^1.5 for epsilon, k^0.5 for omega = epsilon / k.
            const double kpower = omega ? std::sqrt(kt) : kt * std::sqrt(kt);
            if (option == 1) {
                fix_value(i, j, top, kpower / (depth * F185value + LENGTH_GUARD));
            } else {
                const double left = fromleft + halfdy[i][j][top];
                const double right = width - left;
                const double nearest = std::min({left, right, depth});
                wap[i][j][top] += FIX_COEFF;
                source[i][j][top] += SURFACE_FIX * kpower *
                                     (1.0 / (SURFACE_LENGTH_SHARE * depth + LENGTH_GUARD) +
                                      1.0 / (nearest + LENGTH_GUARD));
            }
            fromleft += 2.0 * halfdy[i][j][top];
        }
    }
}
