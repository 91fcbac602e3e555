// Variants of the rough-wall log law u+ = ln(30 y / ks) / kappa, chosen by the wall-law mode
// F 15, for the wall cells of cross-sections istart..iend after the clearing of the standard
// wall laws:
//
//   mode 2   the nearer of bank and bed: a cell beside a bank that is flatter than it is wide
//            feels the bed as much as the bank, so the distance to an i or j wall is taken as
//            at most the half height of the cell, y = min(dx/2 or dy/2, dz/2), in the
//            logarithm and in every division by y (velocities, k and epsilon, for every
//            turbulence model; the k-omega models receive the epsilon value as well);
//   mode 3   bed and roof only: k and epsilon get wall terms at k walls alone, so bank cells
//            above the bed keep the sources of the turbulence model;
//   mode 4   banks above the bed roughness: within the roughness height of the bed the banks
//            are hidden in the roughness elements, so bank cells whose centre lies less than
//            ks above the nearest k wall keep their turbulence sources, higher ones take the
//            wall terms of k and epsilon;
//   mode 11  k fixed from the friction velocity of the log law, u* = U kappa / ln(30 y / ks),
//            at its equilibrium value k = u*^2 / sqrt(c_mu) (sqrt(c_mu) = 0.3).
//
// The velocities of modes 3, 4 and 11 and epsilon of mode 11 take the default law. The wall
// terms themselves are those of the default law (friction rho u* A / u+, production
// tau_w U / y and dissipation c_mu^0.75 k^1.5 u+ / y of k, log-layer epsilon).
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

// Mode 11 fixes k with the weight 1e20 (still far above FIXED_WAP): wap += 1e20 and
// source += 1e20 u*^2 / 0.3, 0.3 = sqrt(0.09) written to seven figures.
constexpr double KINEN_FIX_WEIGHT = 1.0e20;
constexpr double KINEN_FIX_SOURCE = 3.333333e20;

// Mode 2: the terms of the default law with the distance to a bank or block face held at the
// half height of the cell.
void nearer_of_bank_and_bed(int istart, int iend, const WallConstants& constants) {
    const int eq = equation;
    each_wall_face(istart, iend, [eq, &constants](int i, int j, int k, const WallFace& wall) {
        WallFace face = wall;
        if (face.direction != WALL_K) {
            face.distance = std::min(face.distance, halfdz[i][j][k]);
        }
        const WallCell cell = wall_cell(i, j, k);
        if (eq == EQ_KINEN) {
            add_wall_kinen(i, j, k, face, cell, default_uplus(face, i, j), constants);
        } else if (eq == EQ_EPSILON) {
            fix_wall_epsilon(i, j, k, face, cell, constants);
        } else {
            add_wall_friction(i, j, k, face, wall_friction(face, cell, default_uplus(face, i, j)));
        }
    });
}

// Modes 3 and 4, k and epsilon: the default terms at the faces that the mode keeps.
void turbulence_walls_kept(int istart, int iend, const WallConstants& constants) {
    const int eq = equation;
    const bool banks = walltype == 4;
    each_wall_face(
        istart, iend, [eq, banks, &constants](int i, int j, int k, const WallFace& face) {
            if (face.direction != WALL_K &&
                (!banks || height_above_kwall(i, j, k) <= roughness[i][j])) {
                return; // mode 3: no bank term; mode 4: the bank is hidden in the bed roughness
            }
            const WallCell cell = wall_cell(i, j, k);
            if (eq == EQ_KINEN) {
                add_wall_kinen(i, j, k, face, cell, default_uplus(face, i, j), constants);
            } else {
                fix_wall_epsilon(i, j, k, face, cell, constants);
            }
        });
}

// Mode 11, k: fixed at u*^2 / sqrt(c_mu) with u* of the rough log law from the speed of the
// cell; k of the cell does not enter, and a cell at rest gets k = 0.
void kinen_from_friction_velocity(int istart, int iend) {
    each_wall_face(istart, iend, [](int i, int j, int k, const WallFace& face) {
        const WallCell cell = wall_cell(i, j, k);
        const double logarithm = std::max(std::log(30.0 * face.distance / face.ks), LOGLAW_FLOOR);
        const double ustar = std::sqrt(cell.speed2) * face.kappaface / logarithm; // m/s
        wap[i][j][k] += KINEN_FIX_WEIGHT;
        source[i][j][k] += KINEN_FIX_SOURCE * ustar * ustar;
    });
}

} // namespace

double height_above_kwall(int i, int j, int k) {
    double height = halfdz[i][j][k];
    for (int m = k; m > 2 && wallflagk[i][j][m] == 0; m--) {
        height += 2.0 * halfdz[i][j][m - 1];
    }
    return height;
}

void wall_clear_selective(int istart, int iend) {
    // Bank cells within the bed roughness keep the sources of the turbulence model: no wall
    // term replaces them there.
    for (int i = istart; i <= iend; i++) {
        for (int j = 2; j <= ynumber; j++) {
            for (int k = 2; k <= znumber; k++) {
                if (wallcell[i][j][k] != 1) {
                    continue;
                }
                if (wallflagk[i][j][k] != 0 || height_above_kwall(i, j, k) > roughness[i][j]) {
                    wap[i][j][k] = 0.0;
                    source[i][j][k] = 0.0;
                }
            }
        }
    }
}

void wall_laws_rough(int istart, int iend) {
    const WallConstants constants = wall_constants();
    switch (walltype) {
    case 2:
        nearer_of_bank_and_bed(istart, iend, constants);
        break;
    case 3:
    case 4:
        turbulence_walls_kept(istart, iend, constants);
        break;
    case 11:
        if (equation == EQ_KINEN) {
            kinen_from_friction_velocity(istart, iend);
        }
        break;
    default:
        break;
    }
}
