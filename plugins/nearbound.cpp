// nearbound: wall laws for the plug-in path of the flow computation (F 120 > 0).
//
// Stand-in physics of this project: the library computes the standard rough-wall log law of
// the built-in default wall law (Launder and Spalding 1974; Schlichting 1979), so that a run
// with the plug-in wall laws gives the flow of the default law. Per wall face of a wall cell,
// with y the wall distance, ks the roughness, k_c = max(k, 1e-9) and
//     u+ = max(ln(30 y / ks), 0.01) / kappa'   (or the bed law of F 150 at a k wall),
// the friction velocity of local equilibrium u* = c_mu^0.25 sqrt(k_c) gives:
// - velocities: C = rho u* A / u+ (kg/s) into wap, and the return of the velocity normal to
//   the wall (n . U) n_c C into source, so that the wall shear acts along the wall only;
// - k: the dissipation rho c_mu^0.75 k^1.5 u+ / y (linear in k, into wap) and the production
//   tau_w |U| / y = rho u* |U|^2 / (u+ y) (into source), both times the cell volume;
// - epsilon: the cell fixed at the log-layer value c_mu^0.75 k_c^1.5 / (kappa' y).
// Constants: c_mu = 0.09 and kappa = 0.4, water density 1000 kg/m3 (as 31.62 = sqrt(1000) in
// the friction, as the built-in law writes it). The sediment volume fraction c of the cell
// damps kappa' = kappa / (1 + 2.5 c) at k walls unless F 150 second value is set: the library
// takes every k wall for a bed, since the caller passes the bed roughness there.
//
// What the caller passes does not name the direction of a wall in every equation: at i and j
// walls the wall vector is horizontal (z = 0) in the velocity and k equations; in the epsilon
// equation the vector is zero and a k wall is recognised by its wall distance, which is then
// the half height of the cell. F 120 and F 139 (arguments 1, 23, 24) select nothing here.
#include "common/pluginapi.h"

#include "common/constants.h"
#include "turbulence/loglaw.h"

#include <cmath>

namespace {

constexpr double CMU = 0.09;             // c_mu of the k-epsilon model
constexpr double KAPPA = 0.4;            // von Karman constant
constexpr double SEDIMENT_DAMPING = 2.5; // kappa / (1 + 2.5 c) with sediment in the cell

} // namespace

extern "C" void computeWallLaws(int nearboundswitch, int equation, int nearboundint1,
                                int nearboundint2, int i, int j, int k, double* result,
                                double walldistance, double halfdz, double ks, double concentration,
                                double u, double v, double w, double volume, double kinen,
                                double facearea, double wallx, double wally, double wallz,
                                double bedform, double nearboundA, double nearboundB) {
    result[0] = 0.0;
    result[1] = 0.0;
    const bool kwall = equation == 6 ? walldistance == halfdz : wallz != 0.0;
    const double kappaface =
        (kwall && nearboundint2 == 0) ? KAPPA / (1.0 + SEDIMENT_DAMPING * concentration) : KAPPA;
    const double y = walldistance;
    const double kc = std::max(kinen, KINEN_FLOOR);
    const double sqrtk = std::sqrt(kc);
    // sqrt(rho sqrt(c_mu) k): 31.62 times it is rho u*.
    const double R = std::sqrt(WATER_DENSITY * std::sqrt(CMU) * kc);
    const double c75 = std::pow(CMU, 0.75);
    const double speed2 = u * u + v * v + w * w;

    if (equation >= 1 && equation <= 3) {
        const double uplus = rough_uplus(y, ks, kappaface, kwall, nearboundint1, bedform);
        const double friction = SQRT_RHO * R * facearea / uplus;
        const double normalspeed = wallx * u + wally * v + wallz * w;
        const double normal[3] = {wallx, wally, wallz};
        result[0] = friction;
        result[1] = normalspeed * normal[equation - 1] * friction;
    } else if (equation == 5) {
        const double uplus = rough_uplus(y, ks, kappaface, kwall, nearboundint1, bedform);
        result[0] = WATER_DENSITY * c75 * sqrtk * uplus / y * volume;
        result[1] = SQRT_RHO * R / uplus * speed2 / y * volume;
    } else if (equation == 6) {
        // The bed cell's sediment damps kappa at its k wall only.
        const double kappawall = (kwall && k == 2 && nearboundint2 == 0)
                                     ? KAPPA / (1.0 + SEDIMENT_DAMPING * concentration)
                                     : KAPPA;
        result[0] = FIX_COEFF;
        result[1] = FIX_COEFF * (c75 * kc * sqrtk / (kappawall * y));
    }
}
