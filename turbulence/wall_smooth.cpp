// Wall laws that know the viscous sublayer (wall-law modes F 15 = 5 to 10). Each gives the
// dimensionless velocity u+ = U / u* of a wall face; the velocity and k equations use it as the
// default rough law does (friction rho u* A / u+, production tau_w U / y, dissipation
// c_mu^0.75 k^1.5 u+ / y). With nu = 1e-6 m2/s, u* = c_mu^0.25 sqrt(k), y+ = u* y / nu and
// ks+ = u* ks / nu:
//
//   mode 5   smooth wall: u+ = y+ in the sublayer (y+ < 11.626), ln(9 y+) / kappa above it,
//            with y+ from sqrt(0.3 k); F 307 can scale the bed and roof friction;
//   mode 6   rough wall with a smooth limit: the roughness is at least 30 nu / (9 u*), so that
//            ln(30 y / ks) never exceeds ln(9 y+); linear in y+ inside the sublayer;
//   mode 7   transitional roughness (Cebeci and Bradshaw 1977): smooth below ks+ = 2.25, fully
//            rough above 90, and between u+ = ln(y+) / kappa + 5.5 + s (8.5 - 5.5 - ln(ks+) /
//            kappa) with s = sin(0.4258 (ln ks+ - 0.811)), which runs from 0 to 1 over the
//            range;
//   mode 8   mode 7 evaluated at y+ >= 11.7 and scaled linearly into the sublayer;
//   mode 9   mode 8 with flow through the bed: the law of the wall with transpiration to first
//            order, u+ + 0.25 v_n+ u+^2, v_n+ the velocity of the bed cell normal to the bed in
//            units of u* (Stevenson 1963);
//   mode 10  linear in y+ up to the larger of ks+ and 11.7, the rough log law above.
//
// Modes 5 to 9 use the undamped kappa; mode 10 damps it by the sediment of the bed cell as the
// default law does. The epsilon and omega values of these modes are fixed with the wall
// values of the dissipation variable.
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

constexpr double VISCOUS_SCALE = 1.0e6; // 1 / nu, s/m2: y+ = u* y 1e6

// Smooth law (mode 5).
constexpr double SMOOTH_SUBLAYER_EDGE = 11.626; // y+ where y+ = ln(9 y+) / 0.4
constexpr double SQRT_CMU_FIXED = 0.3;          // sqrt(0.09): u*^2 = 0.3 k

// Mode 6: 30 nu / 9 (the smallest roughness), 30 nu 11.6 and the sublayer edge.
constexpr double SMOOTH_LIMIT_ROUGHNESS = 3.33333e-6;
constexpr double SUBLAYER_LOG_FACTOR = 0.000348;
constexpr double MODE6_SUBLAYER_EDGE = 11.6;

// Transitional roughness (modes 7 to 9): the smooth and fully rough limits of ks+, the smooth
// constant B and the fully rough constant less B (8.5 - 5.5), the sublayer edge and the floor.
constexpr double SMOOTH_KS_PLUS = 2.25;
constexpr double ROUGH_KS_PLUS = 90.0;
constexpr double SMOOTH_B = 5.5;
constexpr double ROUGH_EXCESS = 3.0;
constexpr double TRANSITION_EDGE = 11.7;
constexpr double TRANSITION_FLOOR = 0.025;

// Mode 9: bounds of the normal velocity of the bed in units of u* (k equation, velocities).
constexpr double TRANSPIRATION_MAX = 0.4;
constexpr double TRANSPIRATION_MIN_KINEN = -0.06;
constexpr double TRANSPIRATION_MIN_VELOCITY = -0.1;

// u+ of the smooth wall with y+ = 1e6 y sqrt(0.3 k). k is held at 1e-9 (as in every other
// law), so that y+ and u+ stay positive where the stored k is 0 or negative.
double smooth_uplus(double y, const WallCell& cell) {
    const double yplus = VISCOUS_SCALE * y * std::sqrt(SQRT_CMU_FIXED * cell.kinen);
    return yplus < SMOOTH_SUBLAYER_EDGE ? yplus : std::log(9.0 * yplus) / kappa;
}

// The roughness function of Cebeci and Bradshaw between the smooth and the fully rough wall.
double transitional_law(double yplus, double ksplus) {
    const double s = std::sin(0.4258 * (std::log(ksplus) - 0.811));
    return std::log(yplus) / kappa + SMOOTH_B + s * (ROUGH_EXCESS - std::log(ksplus) / kappa);
}

double mode6_uplus(const WallFace& face, double ustar, double yplus) {
    const double y = face.distance;
    if (yplus <= MODE6_SUBLAYER_EDGE) {
        return (yplus / (kappa * MODE6_SUBLAYER_EDGE)) *
               std::max(std::log(SUBLAYER_LOG_FACTOR / (ustar * y)), LOGLAW_FLOOR);
    }
    const double effective = std::max(face.ks, SMOOTH_LIMIT_ROUGHNESS / ustar); // m
    return std::max(std::log(30.0 * y / effective), LOGLAW_FLOOR) / kappa;
}

double mode7_uplus(const WallFace& face, double yplus, double ksplus) {
    if (ksplus < SMOOTH_KS_PLUS) {
        return yplus < TRANSITION_EDGE ? yplus : std::log(9.0 * yplus) / kappa;
    }
    if (ksplus > ROUGH_KS_PLUS) {
        return std::max(std::log(30.0 * face.distance / face.ks) / kappa, TRANSITION_FLOOR);
    }
    return std::max(transitional_law(yplus, ksplus), TRANSITION_FLOOR);
}

// Mode 8 before its floor: the law at y+ of at least 11.7, scaled linearly into the sublayer.
double mode8_uplus(const WallFace& face, double ustar, double yplus, double ksplus) {
    const double edge = std::max(yplus, TRANSITION_EDGE);
    double law = 0.0;
    if (ksplus < SMOOTH_KS_PLUS) {
        law = std::log(9.0 * edge) / kappa;
    } else if (ksplus > ROUGH_KS_PLUS) {
        const double raised = edge * LAMINAR_VISCOSITY / ustar; // wall distance, m
        law = std::log(30.0 * raised / face.ks) / kappa;
    } else {
        law = transitional_law(edge, ksplus);
    }
    return yplus < TRANSITION_EDGE ? law * yplus / TRANSITION_EDGE : law;
}

// Mode 9: flow through the bed, from the velocity of the bed cell of the column normal to its
// bed face (positive away from the bed), in units of u* and bounded.
double transpiration(int i, int j, double ustar, bool kinen_eq) {
    const double* normal = normk[i][j][1];
    const double normalspeed =
        xvel[i][j][2] * normal[0] + yvel[i][j][2] * normal[1] + zvel[i][j][2] * normal[2];
    const double lowest = kinen_eq ? TRANSPIRATION_MIN_KINEN : TRANSPIRATION_MIN_VELOCITY;
    return std::clamp(normalspeed / ustar, lowest, TRANSPIRATION_MAX);
}

double mode10_uplus(const WallFace& face, double yplus, double ksplus) {
    const double edge = std::max(ksplus, TRANSITION_EDGE);
    if (yplus <= edge) {
        return (yplus / edge) * std::max(std::log(30.0 * edge / ksplus), LOGLAW_FLOOR) /
               face.kappaface;
    }
    return std::max(std::log(30.0 * face.distance / face.ks), LOGLAW_FLOOR) / face.kappaface;
}

// u+ of a face in modes 6 to 10.
double transitional_uplus(int mode, int i, int j, const WallFace& face, const WallCell& cell,
                          const WallConstants& constants, bool kinen_eq) {
    const double ustar = constants.c25 * cell.sqrtk; // m/s
    const double yplus = ustar * VISCOUS_SCALE * face.distance;
    const double ksplus = ustar * VISCOUS_SCALE * face.ks;
    switch (mode) {
    case 6:
        return mode6_uplus(face, ustar, yplus);
    case 7:
        return mode7_uplus(face, yplus, ksplus);
    case 8:
        return std::max(mode8_uplus(face, ustar, yplus, ksplus), TRANSITION_FLOOR);
    case 9: {
        double uplus = mode8_uplus(face, ustar, yplus, ksplus);
        if (face.direction == WALL_K) {
            uplus += 0.25 * transpiration(i, j, ustar, kinen_eq) * uplus * uplus;
        }
        return std::max(uplus, TRANSITION_FLOOR);
    }
    default:
        return mode10_uplus(face, yplus, ksplus);
    }
}

} // namespace

void wall_laws_smooth(int istart, int iend) {
    const WallConstants constants = wall_constants();
    const int mode = walltype;
    const int eq = equation;
    const bool kinen_eq = eq == EQ_KINEN;
    // Mode 5 takes the smooth law and alone knows F 307.
    const bool transitional = mode >= 6 && mode <= 10;
    const bool scaled = mode == 5 && F307set == 1;
    each_wall_face(istart, iend, [&](int i, int j, int k, const WallFace& face) {
        const WallCell cell = wall_cell(i, j, k);
        double uplus = transitional
                           ? transitional_uplus(mode, i, j, face, cell, constants, kinen_eq)
                           : smooth_uplus(face.distance, cell);
        // F 307 scales the law of the bed and the roof: the friction of the velocities by the
        // factor, u+ of the k equation by it.
        const double factor = (scaled && face.direction == WALL_K) ? wallfactor : 1.0;
        if (!kinen_eq) {
            add_wall_friction(i, j, k, face, factor * wall_friction(face, cell, uplus));
            return;
        }
        uplus *= factor;
        if (uplus == 0.0) {
            // A factor of 0 makes the wall frictionless: no dissipation, and no shear that could
            // produce k (the production would divide by u+ = 0).
            return;
        }
        add_wall_kinen(i, j, k, face, cell, uplus, constants);
    });
}
