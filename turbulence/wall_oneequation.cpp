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
// The variable itself is the eddy viscosity of the log layer in the cells at the bed and the
// roof: nu = kappa u* y with the friction velocity u* = |U| / u+ of the same law, fixed there
// (the log-layer solution of the model, Spalart and Allmaras 1994, whose transport sources,
// destruction included, act in every cell). The banks impose nothing on the variable.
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

constexpr double SUBLAYER_EDGE = 11.626; // y+ of the smooth law's switch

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
        // The variable at bed and roof: kappa u* y. A bed cell thinner than ks / 30 has no
        // positive log law; its u+ is held at 0.01 / kappa as in the other rough laws. A cell
        // at rest has no friction velocity and no eddy viscosity.
        if (face.direction != WALL_K) {
            return;
        }
        const double uplus =
            std::max(uplus_of(y, yplus, face_roughness(face, i, j), smooth), LOGLAW_FLOOR / kappa);
        const double ustar = speed / uplus; // m/s
        fix_value(i, j, k, kappa * ustar * y);
    });
}
