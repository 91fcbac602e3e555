// Wall laws through the wall-law plug-in (F 120 > 0): the library nearbound supplies the wall
// terms of every wall face, the routine only hands it the face and the cell and puts the two
// numbers it returns into the equation being solved: the addition to the centre coefficient
// wap (the implicit part of the wall sink) and the addition to source.
//
// Per wall cell the faces are taken in the order i, j, k; a cell with walls in several
// directions receives the sum of their terms, so a value fixed from two walls becomes their
// mean. What the library receives per face:
// - the wall distance (half cell length across the wall) and the half height of the cell;
// - the roughness: at a k wall the bed roughness of the column, at i and j walls that of the
//   side by the column index j (kswall1 at j = 2, kswall2 at j = ynumber, ksbed between);
// - the flow of the cell: sediment volume fraction, velocity, volume and k;
// - the face area in the velocity equations (0 for k and epsilon) and a wall vector: the face
//   normal for the velocities, the mean normal of the cell's two faces of that direction for k
//   (the k-face normal at a k wall), none for epsilon;
// - the bed-form height at a k wall.
// In the epsilon equation F 185 = 1 then fixes the top cell of every column at the surface
// dissipation k^1.5 / (F185value h) of a water depth h (Hossain and Rodi 1980), whether or not
// the column has walls.
//
// Serial only: the library is called from the thread of the flow computation, one face at a
// time.
#include "turbulence/turbulence.h"

#include "common/arrays.h"
#include "common/columns.h"
#include "common/constants.h"
#include "common/control.h"
#include "common/equation.h"
#include "common/grid.h"
#include "common/log.h"
#include "common/plugin.h"
#include "common/pluginapi.h"
#include "turbulence/wall_laws.h"

#include <algorithm>
#include <cmath>

namespace {

// Guards the surface dissipation of a column of no depth against division by zero, m.
constexpr double DEPTH_GUARD = 1.0e-20;

using WallLawFunction = decltype(computeWallLaws);

// Area and wall vector of the face of direction `direction` of cell (i, j, k) whose wall flag is
// `flag`, as the library receives them in the current equation.
struct PluginFace {
    double area;
    double vector[3];
};

PluginFace plugin_face(int i, int j, int k, int direction, int flag) {
    PluginFace face{0.0, {0.0, 0.0, 0.0}};
    if (equation == EQ_EPSILON) {
        return face;
    }
    if (equation == EQ_KINEN) {
        // k has no direction of its own: the cell's mean normal of that direction.
        if (direction == WALL_I) {
            face.vector[0] = 0.5 * (normi[i - 1][j][0] + normi[i][j][0]);
            face.vector[1] = 0.5 * (normi[i - 1][j][1] + normi[i][j][1]);
        } else if (direction == WALL_J) {
            face.vector[0] = 0.5 * (normj[i][j - 1][0] + normj[i][j][0]);
            face.vector[1] = 0.5 * (normj[i][j - 1][1] + normj[i][j][1]);
        } else {
            face.vector[0] = normk[i][j][k][0];
            face.vector[1] = normk[i][j][k][1];
            face.vector[2] = normk[i][j][k][2];
        }
        return face;
    }
    const WallFace wall = wall_face(i, j, k, direction, flag);
    face.area = wall.area;
    face.vector[0] = wall.normal[0];
    face.vector[1] = wall.normal[1];
    face.vector[2] = wall.normal[2];
    return face;
}

// Roughness that the library receives for a wall of the direction: the bed roughness of the
// column at a k wall, the side roughness by j at i and j walls.
double plugin_roughness(int i, int j, int direction) {
    if (direction == WALL_K) {
        return roughness[i][j];
    }
    return j == 2 ? kswall1 : (j == ynumber ? kswall2 : ksbed);
}

double plugin_distance(int i, int j, int k, int direction) {
    double*** halflength[3] = {halfdx, halfdy, halfdz};
    return halflength[direction][i][j][k];
}

// Fixes epsilon of the top cell of column (i, j) at the surface dissipation of F 185 = 1.
void surface_epsilon(int i, int j) {
    const int top = znumber;
    const double kt = std::max(kinen[i][j][top], KINEN_FLOOR);
    const double depth = cells_depth(i, j); // of the column, m
    wap[i][j][top] += FIX_COEFF;
    source[i][j][top] += FIX_COEFF * kt * std::sqrt(kt) / (F185value * depth + DEPTH_GUARD);
}

} // namespace

void wall_laws_dll() {
    WallLawFunction* computewall =
        plugin_bind<WallLawFunction>(NEARBOUND_LIBRARY, "computeWallLaws");
    // The library must write both numbers on every call; they start at 0 once per sweep.
    double result[2] = {0.0, 0.0};

    // The wall terms replace whatever linearised sources the wall cells held.
    for (int i = 2; i <= xnumber; i++) {
        for (int j = 2; j <= ynumber; j++) {
            for (int k = 2; k <= znumber; k++) {
                if (wallcell[i][j][k] != 0) {
                    wap[i][j][k] = 0.0;
                    source[i][j][k] = 0.0;
                }
            }
        }
    }
    const int eq = equation;
    if (eq != EQ_U && eq != EQ_V && eq != EQ_W && eq != EQ_KINEN && eq != EQ_EPSILON) {
        // The plug-in has laws for the velocities, k and epsilon only: a broken call sequence.
        boogie_printf("Error in wall laws of %s%s: no wall law for equation %d\n",
                      NEARBOUND_LIBRARY, PLUGIN_SUFFIX, eq);
        noruk_exit(ExitStatus::internal);
    }

    int*** flags[3] = {wallflagi, wallflagj, wallflagk};
    const bool surface = eq == EQ_EPSILON && F185option == 1;
    for (int i = 2; i <= xnumber; i++) {
        for (int j = 2; j <= ynumber; j++) {
            for (int k = 2; k <= znumber; k++) {
                if (wallcell[i][j][k] == 0) {
                    continue;
                }
                // Without sediment arrays the flow carries no sediment.
                const double concentration = conc != nullptr ? conc[0][i][j][k] : 0.0;
                for (int direction = WALL_I; direction <= WALL_K; direction++) {
                    const int flag = flags[direction][i][j][k];
                    if (flag == 0) {
                        continue;
                    }
                    // The flagged face, and the opposite one where it is a wall too (a slot
                    // between a bank and a box, walltwin): the plug-in's law on each, summed as
                    // over the faces of a corner cell. Between two walls the flow normal to
                    // them has nowhere to go: in the velocity equations the library's source,
                    // the return of the normal part of the velocity, is left out, so that both
                    // faces damp it, as in the built-in law.
                    const bool twin = twin_wall(i, j, k, direction);
                    const bool velocity = eq == EQ_U || eq == EQ_V || eq == EQ_W;
                    for (const int side : {flag, -flag}) {
                        if (side != flag && !twin) {
                            break;
                        }
                        const PluginFace face = plugin_face(i, j, k, direction, side);
                        const double bedform = direction == WALL_K ? bedformheight[i][j] : 0.0;
                        computewall(nearboundswitch, eq, nearboundint1, nearboundint2, i, j, k,
                                    result, plugin_distance(i, j, k, direction), halfdz[i][j][k],
                                    plugin_roughness(i, j, direction), concentration, xvel[i][j][k],
                                    yvel[i][j][k], zvel[i][j][k], volume[i][j][k], kinen[i][j][k],
                                    face.area, face.vector[0], face.vector[1], face.vector[2],
                                    bedform, nearboundA, nearboundB);
                        wap[i][j][k] += result[0];
                        if (!(twin && velocity)) {
                            source[i][j][k] += result[1];
                        }
                    }
                }
            }
            if (surface) {
                surface_epsilon(i, j);
            }
        }
    }
}
