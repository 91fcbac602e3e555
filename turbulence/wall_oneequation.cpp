// Wall laws of the one-equation turbulence model (F 24 = 14), whose variable nu (held in
// kinen, m2/s) is an eddy viscosity.
//
// The model knows no k from which to take the friction velocity, so the wall cell takes it
// from its laminar wall shear: u_l = sqrt(nu_lam |U| / y) with nu_lam = 1e-6 m2/s, and the
// wall distance in wall units y+ = y u_l / nu_lam. The dimensionless velocity is
//   smooth wall (F 15 = 5): u+ = y+ in the viscous sublayer (y+ < 11.626), ln(9 y+) / kappa
//                           above it;
//   rough wall (other modes): u+ = ln(30 y / ks) / kappa.
// The wall shear rho U^2 / u+^2 of each velocity component is made linear in the component
// (rho A |phi| / u+^2 into wap), so that it acts on the whole component.
//
// The variable itself is destroyed near the bed and the roof by the wall term of the
// Spalart-Allmaras model (Spalart and Allmaras 1994): c_w1 f_w nu^2 / y^2 with
// r = nu / (S kappa^2 y^2), g = r + c_w2 (r^6 - r), f_w = g ((1 + c_w3^6) / (g^6 + c_w3^6))^(1/6)
// (c_w2 = 0.3, c_w3 = 2), S = |U| / (2y) the shear of the cell, made linear in nu and damped in
// the viscous sublayer by (0.4 y+)^3 / ((0.4 y+)^3 + 7.1^3). As the model's own sources (the
// turbulence sources of the cell), the term carries no volume factor. The banks impose nothing
// on the variable.
#include "turbulence/turbulence.h"

#include "common/arrays.h"
#include "common/constants.h"
#include "common/control.h"
#include "common/equation.h"
#include "common/grid.h"
#include "turbulence/walllaw.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double SUBLAYER_EDGE = 11.626;        // y+ of the smooth law's switch
constexpr double DAMPING_EDGE = 11.6;           // y+ above which the wall term is undamped
constexpr double DAMPING_CONSTANT = 357.911;    // 7.1^3
constexpr double WALL_SINK = 6.320498783500607; // constant of the wall destruction, mass form
// Above r = 10 the function f_w has reached its limit 65^(1/6) to within 1e-5, and g^6 would
// overflow for much larger r.
constexpr double R_LIMIT = 10.0;

double uplus_of(double y, double yplus, double ks, bool smooth) {
    if (smooth) {
        return yplus < SUBLAYER_EDGE ? yplus : std::log(9.0 * yplus) / kappa;
    }
    return std::log(30.0 * y / ks) / kappa;
}

// Roughness of a wall face of the one-equation law: the bed roughness of the column at every
// k wall (bed and roof), the side roughness by the column index elsewhere.
double face_roughness(const WallFace& face, int i, int j) {
    if (face.direction == WALL_K) {
        return roughness[i][j];
    }
    return j == 2 ? kswall1 : (j == ynumber ? kswall2 : ksbed);
}

} // namespace

void wall_laws_oneequation(int istart, int iend) {
    const bool smooth = walltype == 5;
    const int eq = equation;
    each_wall_face(istart, iend, [smooth, eq](int i, int j, int k, const WallFace& face) {
        const double u = xvel[i][j][k];
        const double v = yvel[i][j][k];
        const double w = zvel[i][j][k];
        const double speed = std::sqrt(u * u + v * v + w * w); // m/s
        const double y = face.distance;
        const double ulaminar = std::sqrt(speed * LAMINAR_VISCOSITY / y);
        const double yplus = y * ulaminar / LAMINAR_VISCOSITY;
        if (eq >= EQ_U && eq <= EQ_W) {
            // No friction on w from the banks: their normals are horizontal.
            const bool sidewall = face.direction != WALL_K;
            double*** velocities[3] = {xvel, yvel, zvel};
            const double phi = (sidewall && eq == EQ_W) ? 0.0 : velocities[eq - 1][i][j][k];
            const double uplus = uplus_of(y, yplus, face_roughness(face, i, j), smooth);
            wap[i][j][k] += WATER_DENSITY * face.area * std::fabs(phi) / (uplus * uplus + 1e-20);
            return;
        }
        // The variable: a sink at bed and roof only. A cell at rest has no shear and so no
        // defined ratio r: it gets no wall term.
        if (face.direction != WALL_K || speed == 0.0) {
            return;
        }
        const double nu = kinen[i][j][k];
        const double shear = 0.5 * speed / y; // 1/s
        const double r = std::min(nu / (shear * 0.16 * y * y), R_LIMIT);
        const double g = r + 0.3 * (std::pow(r, 6) - r);
        const double fw = g * std::pow(65.0 / (std::pow(g, 6) + 64.0), 0.1666667);
        double damping = 1.0;
        if (yplus < DAMPING_EDGE) {
            const double a = std::pow(0.4 * yplus, 3);
            damping = a / (a + DAMPING_CONSTANT);
        }
        wap[i][j][k] += WALL_SINK * fw * damping * nu / (y * y);
    });
}
