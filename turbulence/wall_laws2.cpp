// Second wall-law routine (F 228): the wall terms of the velocity, k and epsilon (or omega)
// equations for a fluid of density rho and kinematic viscosity nu (the globals rho and
// viscosity) rather than water at the fixed values of the standard laws.
//
// Two walls are known (F 15): rough, u+ = ln(30 y / ks) / kappa (with the layered law of F 150
// inside the bed roughness), and smooth, u+ = y+ in the viscous sublayer (y+ < 11.626) and
// ln(9 y+) / kappa above it, y+ = u* y / nu. The friction velocity comes from k of the cell,
// u* = c_mu^0.25 sqrt(k). As in the standard laws the wall shear rho u* U / u+ acts on the
// velocity along the wall (sink rho u* A / u+ in wap, the normal part returned in source), k
// gets the production tau_w U / y and the dissipation rho c_mu^0.75 k^1.5 u+ / y, and the
// dissipation variable is fixed at its log-layer value: epsilon = c_mu^0.75 k^1.5 / (kappa y)
// for the k-epsilon models, omega = epsilon / (c_mu k) = sqrt(k) / (c_mu^0.25 kappa y) for the
// k-omega models, whose eddy viscosity is k / omega.
//
// Differences from the standard laws: the side roughness F 195 serves the velocities alone (k
// takes ksbed at banks, every k wall that is no bed takes ksbed); suspended sediment damps
// kappa only when a bed-change method runs (F 37), and in the velocity and k equations only
// inside the layered bed law; other wall types leave the velocities and k without wall terms
// (types 3 and 4 keep only their clearing); no surface dissipation (F 185), no wall factor
// (F 307); an equation without wall law is passed over; frictionless walls (F 15 12 to 20)
// give no equation a wall term, epsilon included, as in the standard laws.
//
// Cross-sections istart..iend; rho sqrt(c_mu) is that of the fluid, rhosqrtcmu, set with c_mu.
#include "turbulence/turbulence.h"

#include "common/arrays.h"
#include "common/constants.h"
#include "common/control.h"
#include "common/equation.h"
#include "common/grid.h"
#include "turbulence/wall_laws.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double SMOOTH_SUBLAYER_EDGE = 11.626; // y+ where y+ = ln(9 y+) / 0.4

enum class Law { none, rough, smooth, dissipation };

Law law_of_equation() {
    const int eq = equation;
    const bool velocity = eq >= EQ_U && eq <= EQ_W;
    // Frictionless walls (F 15 12 to 20) have no log layer: nothing makes turbulence at them,
    // and the dissipation of a wall cell is the model's own, as the clearing leaves it. A log-law
    // epsilon fixed there, c_mu^0.75 k^1.5 / (kappa y), is that of a layer rubbed by the wall,
    // not of the decaying turbulence that the plug flow carries: on the straight example
    // channel it held the bed cells' k 3.5 % above plug flow's decay after 2 s of travel and
    // 7 % after 6 s, away from the flow above them.
    if (frictionless_walls()) {
        return Law::none;
    }
    if (eq == EQ_EPSILON) {
        return oneequation_model() ? Law::none : Law::dissipation;
    }
    if (!velocity && eq != EQ_KINEN) {
        return Law::none;
    }
    if (eq == EQ_KINEN && oneequation_model()) {
        return Law::none; // the one-equation model keeps its own sources
    }
    if (walltype == 0) {
        return Law::rough;
    }
    return walltype == 5 ? Law::smooth : Law::none;
}

// Roughness of a wall: the bed roughness of the column at a bed wall, F 16 at other k walls,
// and at banks and block faces the side roughness by the column index in the velocity
// equations, F 16 in the k equation.
double roughness_of(const WallFace& face, int i, int j, bool velocity) {
    if (face.direction == WALL_K) {
        return face.bedwall ? roughness[i][j] : ksbed;
    }
    if (!velocity) {
        return ksbed;
    }
    return j == 2 ? kswall1 : (j == ynumber ? kswall2 : ksbed);
}

// Sediment of the cell damps kappa when a bed-change method runs.
double damped_kappa(int i, int j, int k) {
    if (SedMethod == 0 || conc == nullptr) {
        return kappa;
    }
    return kappa / (1.0 + 2.5 * conc[0][i][j][k]);
}

// Rough law, with the layered law inside the bed roughness at k walls (F 150): linear in y
// within the roughness height, or above the bed forms a slow rise from 3.4 / kappa; both meet
// the log law at y = ks.
double rough_uplus(const WallFace& face, int i, int j, int k, double ks) {
    const double y = face.distance;
    if (face.direction != WALL_K || nearboundint1 == 0 || y > ks) {
        return std::max(LOGLAW_FLOOR, std::log(30.0 * y / ks)) / kappa;
    }
    const double kap = (face.bedwall && nearboundint2 == 0) ? damped_kappa(i, j, k) : kappa;
    if (nearboundint1 == 1 && y > bedformheight[i][j]) {
        return std::max(LOGLAW_FLOOR, 0.135 * (y / ks - 1.0) + 3.4 / kap);
    }
    return std::max(LOGLAW_FLOOR, 3.4 * y / (ks * kap));
}

double smooth_uplus(const WallFace& face, const WallCell& cell, double sqrtcmu) {
    const double ustar = std::sqrt(sqrtcmu * cell.kinen); // m/s
    const double yplus = ustar * face.distance / viscosity;
    return yplus < SMOOTH_SUBLAYER_EDGE ? yplus : std::log(9.0 * yplus) / kappa;
}

} // namespace

void wall_laws2(int istart, int iend) {
    const double sqrtcmu = std::sqrt(cmu);
    const double shearfactor = rhosqrtcmu; // rho sqrt(c_mu), kg/m3
    WallConstants constants = wall_constants();
    constants.dissipation = rho * constants.c75;
    const double sqrtrho = std::sqrt(rho);

    clear_wall_cells(istart, iend);
    const Law law = law_of_equation();
    if (law == Law::none) {
        return;
    }
    const int eq = equation;
    const bool velocity = eq >= EQ_U && eq <= EQ_W;
    const bool omega = omega_wall_model();
    each_wall_face(istart, iend, [&](int i, int j, int k, const WallFace& face) {
        const WallCell cell = wall_cell(i, j, k, shearfactor);
        const double y = face.distance;
        if (law == Law::dissipation) {
            const double kap = (face.direction == WALL_K && k == 2) ? damped_kappa(i, j, k) : kappa;
            const double value =
                omega ? cell.sqrtk / (constants.c25 * kap * y)               // omega, 1/s
                      : constants.c75 * cell.kinen * cell.sqrtk / (kap * y); // epsilon, m2/s3
            fix_value(i, j, k, value);
            return;
        }
        const double uplus = law == Law::rough
                                 ? rough_uplus(face, i, j, k, roughness_of(face, i, j, velocity))
                                 : smooth_uplus(face, cell, sqrtcmu);
        if (velocity) {
            // rho u* A / u+ with rho u* = sqrt(rho) sqrt(rho sqrt(c_mu) k).
            add_wall_friction(i, j, k, face, cell.R * sqrtrho * face.area / uplus);
        } else {
            add_wall_kinen(i, j, k, face, cell, uplus, constants);
        }
    });
}
