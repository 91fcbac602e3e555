// Wall laws by the nearest wall distance (F 15 = 1): each wall cell takes one wall treatment,
// that of its nearest wall face, instead of the sum over its flagged faces.
//
// The distance of a wall cell to its walls, Mdist (m), is the smallest half cell length
// towards a direction in which the cell has a wall. With the rough log law
// u+ = L / kappa, L = ln(30 Mdist / ks), and the friction velocity u* = c_mu^0.25 sqrt(k) of
// the cell (rho = 1000 kg/m3):
//   velocities: the wall shear rho u* U / u+ on the face of the nearest wall, acting on the
//               velocity along that wall (sink rho u* A / u+, normal part returned in source);
//               L is held at 1 at least, so a cell thinner than e ks / 30 is not taken as
//               rougher than that;
//   k:          production tau_w U / Mdist and dissipation rho c_mu^0.75 k^1.5 u+ / Mdist,
//               L held at 0.01;
//   epsilon:    fixed at the log-layer value c_mu^0.75 k^1.5 / (kappa Mdist).
// A bed cell (k = 2, or a k wall below it) takes the bed roughness of its column and kappa
// damped by its suspended sediment, kappa / (1 + 2.5 c), whichever wall is nearest; every other
// cell takes F 16 and kappa. The terms are assigned, not added.
//
// The routine treats the whole grid at once and runs alone, never in chunks.
#include "turbulence/turbulence.h"

#include "common/arrays.h"
#include "common/constants.h"
#include "common/control.h"
#include "common/equation.h"
#include "common/grid.h"
#include "common/log.h"
#include "common/runstate.h"
#include "turbulence/wall_laws.h"

#include <algorithm>
#include <cmath>

namespace {

// Distance that stands for "no wall in this direction", m.
constexpr double NO_WALL = 1000.0;
// A nearest wall closer than this is a broken grid, m.
constexpr double SMALLEST_MDIST = 1.0e-10;
// Relative difference below which a direction's distance counts as the nearest.
constexpr double SAME_DISTANCE = 1.0e-4;
// Floor of ln(30 Mdist / ks) in the velocity equations.
constexpr double VELOCITY_LOG_FLOOR = 1.0;

// The face of the nearest wall: the i direction when its distance is the nearest, else j, else
// k; the face on the side that the flag names.
WallFace nearest_face(int i, int j, int k, double mdist, double dx, double dy) {
    if (std::fabs(mdist - dx) / mdist < SAME_DISTANCE) {
        return wall_face(i, j, k, WALL_I, wallflagi[i][j][k]);
    }
    if (std::fabs(mdist - dy) / mdist < SAME_DISTANCE) {
        return wall_face(i, j, k, WALL_J, wallflagj[i][j][k]);
    }
    return wall_face(i, j, k, WALL_K, wallflagk[i][j][k]);
}

void clear_wall_cells_everywhere() {
    for (int i = 2; i <= xnumber; i++) {
        for (int j = 2; j <= ynumber; j++) {
            for (int k = 2; k <= znumber; k++) {
                if (wallcell[i][j][k] == 1) {
                    wap[i][j][k] = 0.0;
                    source[i][j][k] = 0.0;
                }
            }
        }
    }
}

} // namespace

void wall_mdist() {
    // The log is written only on an error, but a run whose log cannot be written ends here.
    require_boogie();
    const double c75 = std::pow(cmu, 0.75);
    const double dissipationfactor = WATER_DENSITY * c75; // rho c_mu^0.75, kg/m3

    clear_wall_cells_everywhere();
    const int eq = equation;
    const bool velocity = eq >= EQ_U && eq <= EQ_W;
    if (!velocity && eq != EQ_KINEN && eq != EQ_EPSILON) {
        boogie_printf("Error in wall, Equation = %d\n", eq);
        noruk_exit(ExitStatus::internal);
    }

    for (int i = 2; i <= xnumber; i++) {
        for (int j = 2; j <= ynumber; j++) {
            for (int k = 2; k <= znumber; k++) {
                if (wallcell[i][j][k] != 1) {
                    continue;
                }
                const double dx = wallflagi[i][j][k] != 0 ? halfdx[i][j][k] : NO_WALL;
                const double dy = wallflagj[i][j][k] != 0 ? halfdy[i][j][k] : NO_WALL;
                const double dz = wallflagk[i][j][k] != 0 ? halfdz[i][j][k] : NO_WALL;
                const double mdist = std::min({dx, dy, dz});
                if (mdist < SMALLEST_MDIST) {
                    // A wall cell without height or width: the grid cannot carry a wall law.
                    // One message, so that standard error shows the cell with the cause.
                    if (eq == EQ_KINEN) {
                        boogie_printf("Error, too small Mdist in wall\n"
                                      "Mdist(%d,%d,%d,%d) = %e\n",
                                      i, j, k, EQ_KINEN, mdist);
                    } else {
                        boogie_printf("Error, too small Mdist in wall\n");
                    }
                    noruk_exit(ExitStatus::grid);
                }
                const double concentration = conc != nullptr ? conc[0][i][j][k] : 0.0;
                const bool bedcell = k == 2 || wallflagk[i][j][k] == 1;
                const double ks = bedcell ? roughness[i][j] : ksbed;
                const double kap = bedcell ? kappa / (1.0 + 2.5 * concentration) : kappa;
                // k held at 1e-9 as in the other laws, so that its square root exists.
                const double kt = std::max(kinen[i][j][k], KINEN_FLOOR);
                const double ustarrho = SQRT_RHO * std::sqrt(rhosqrtcmu * kt); // rho u*, kg/(m2 s)
                const double logarithm = std::log(30.0 * mdist / ks);

                if (eq == EQ_KINEN) {
                    const double logterm = std::max(LOGLAW_FLOOR, logarithm);
                    const double cellvolume = volume[i][j][k]; // m3
                    const double u = xvel[i][j][k];
                    const double v = yvel[i][j][k];
                    const double w = zvel[i][j][k];
                    const double speed2 = u * u + v * v + w * w;
                    // Dissipation c_mu^0.75 k^1.5 u+ / Mdist, linear in k; production
                    // tau_w U / Mdist with tau_w U = rho u* U2 / u+.
                    wap[i][j][k] =
                        dissipationfactor * std::sqrt(kt) * (logterm / kap) / mdist * cellvolume;
                    source[i][j][k] = speed2 * (ustarrho * kap / logterm) / mdist * cellvolume;
                } else if (eq == EQ_EPSILON) {
                    // The sediment of the bed cell damps kappa whatever the nearest wall.
                    const double kapeps = k == 2 ? kappa / (1.0 + 2.5 * concentration) : kappa;
                    wap[i][j][k] = FIX_COEFF;
                    source[i][j][k] = FIX_COEFF * c75 * kt * std::sqrt(kt) / kapeps / mdist;
                } else {
                    const WallFace face = nearest_face(i, j, k, mdist, dx, dy);
                    const double logterm = std::max(VELOCITY_LOG_FLOOR, logarithm);
                    const double friction = face.area * ustarrho * kap / logterm; // kg/s
                    const double normalspeed = face.normal[0] * xvel[i][j][k] +
                                               face.normal[1] * yvel[i][j][k] +
                                               face.normal[2] * zvel[i][j][k];
                    wap[i][j][k] = friction;
                    source[i][j][k] = normalspeed * face.normal[eq - 1] * friction;
                    // A cell between two walls of the nearest direction (a slot between a bank
                    // and a box, walltwin) has the other wall as near: the water rubs on both,
                    // so the opposite face adds its own friction, and the flow normal to them,
                    // which has nowhere to go, is damped too (no return of its part), as in the
                    // other laws. k and epsilon keep the one log-layer value, which both walls
                    // give alike at the same distance.
                    if (twin_wall(i, j, k, face.direction)) {
                        int*** flags[3] = {wallflagi, wallflagj, wallflagk};
                        const WallFace twin =
                            wall_face(i, j, k, face.direction, -flags[face.direction][i][j][k]);
                        wap[i][j][k] += twin.area * ustarrho * kap / logterm;
                        source[i][j][k] = 0.0;
                    }
                }
            }
        }
    }
}
