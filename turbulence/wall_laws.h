// What every standard wall law shares: the wall face of a flagged direction of a wall cell
// (distance, area, normal, roughness, von Karman constant) and the quantities of the wall cell
// that the laws read. The default law and its variants build their terms from these.
#pragma once

#include "common/arrays.h"
#include "common/constants.h"
#include "common/control.h"
#include "common/grid.h"
#include "equations/facecoupling.h"
#include "turbulence/loglaw.h"

#include <cmath>

// Directions of a wall face.
inline constexpr int WALL_I = 0;
inline constexpr int WALL_J = 1;
inline constexpr int WALL_K = 2;

struct WallFace {
    int direction;    // WALL_I, WALL_J or WALL_K
    double distance;  // y: cell centre to the wall, m
    double area;      // area of the wall face, m2
    double normal[3]; // unit normal of the wall face (n_z = 0 at i and j walls)
    double ks;        // roughness of the face, m
    double kappaface; // von Karman constant of the face, damped by sediment at bed walls
    bool bedwall;     // a k wall at the bed cell or under a cell whose flag is +1
    bool between;     // the cell has a wall on its opposite face too (walltwin)
};

// The wall face of direction `direction` of cell (i, j, k) whose wall flag is `flag` (+1 the
// low-index face, otherwise the high-index face).
WallFace wall_face(int i, int j, int k, int direction, int flag);
// Its geometry alone (direction, distance, area, normal, bedwall; ks and kappaface 0), for a
// call that needs no roughness: the part of wall_face that the whole face begins with.
WallFace wall_face_geometry(int i, int j, int k, int direction, int flag);

// Dimensionless velocity u+ of the default rough law at the face (with the bed options of
// F 150 at k walls).
double default_uplus(const WallFace& face, int i, int j);

// Quantities of a wall cell that every law reads.
struct WallCell {
    double volume; // m3
    double speed2; // u2 + v2 + w2, m2/s2
    double kinen;  // k held at KINEN_FLOOR, m2/s2
    double sqrtk;  // sqrt of it, m/s
    double R;      // sqrt(rho sqrt(c_mu) k): SQRT_RHO * R is rho times the friction velocity
};
// rho sqrt(c_mu) of water (kg/m3): the wall shear stress rho u*^2 of a cell in local
// equilibrium is this times k. Set with c_mu (set_cmu), read only here.
inline double water_shear_factor() {
    return rhosqrtcmu;
}

// The quantities of cell (i, j, k) with the shear factor of water.
WallCell wall_cell(int i, int j, int k);
// The same with rho sqrt(c_mu) given, for a law whose fluid density is not that of water.
WallCell wall_cell(int i, int j, int k, double shearfactor);

// Clears wap and source of the wall cells of cross-sections istart..iend before the wall terms
// are added: every wall cell, but in the k and epsilon equations only the cells with a k wall
// in mode 3 and the cells above the bed roughness in mode 4 (F 15), in the omega equation of
// the k-omega model 15 (modes 0 and 11) only the cells with a k wall, whose omega it fixes, and
// none in the equation of the one-equation model.
void clear_wall_cells(int istart, int iend);

// Constants of one call of a standard wall law.
struct WallConstants {
    double c25;         // c_mu^0.25
    double c75;         // c_mu^0.75
    double dissipation; // rho c_mu^0.75, kg/m3: the k sink of a wall cell per k^1.5 u+ / y
};
WallConstants wall_constants();

// Friction of a face per unit velocity, rho u* A / u+ (kg/s), with the friction velocity
// u* = c_mu^0.25 sqrt(k) of the cell.
inline double wall_friction(const WallFace& face, const WallCell& cell, double uplus) {
    return SQRT_RHO * cell.R * face.area / uplus;
}

// Puts the friction of a face (kg/s) into the velocity equation being solved: the sink
// friction times the velocity component into wap, and the return of the part of the velocity
// normal to the wall into source, so that the wall acts on the velocity along it only.
void add_wall_friction(int i, int j, int k, const WallFace& face, double friction);

// Production tau_w U / y and dissipation c_mu^0.75 k^1.5 u+ / y of k in a wall cell (the
// dissipation linear in k, so into wap), for the face's dimensionless velocity u+.
void add_wall_kinen(int i, int j, int k, const WallFace& face, const WallCell& cell, double uplus,
                    const WallConstants& constants);

// Fixes epsilon of a wall cell at the log-layer value c_mu^0.75 k^1.5 / (kappa y); kappa is
// damped by the sediment of the bed cell (k = 2) at its k wall, undamped elsewhere.
void fix_wall_epsilon(int i, int j, int k, const WallFace& face, const WallCell& cell,
                      const WallConstants& constants);

// Distance from the centre of cell (i, j, k) to the nearest wall face along the three grid lines
// through it (the bed under the lowest cell, flagged faces of banks, blocks and a roof), or
// `limit` when no wall lies nearer than that, m.
double wall_distance_within(int i, int j, int k, double limit);

// Whether the default law of k and epsilon takes each wall cell into the log layer of its
// nearest wall alone, and leaves a cell whose nearest wall is no flagged face of its own (the
// bed beneath the upper cells of a floodplain column at a bank) to the model's own equation
// (wall-law mode 0 with the k-epsilon models and the built-in laws, F 120 off: the plug-in's
// own laws keep the sum over the faces).
bool nearest_wall_turbulence();

// Height of the centre of cell (i, j, k) above the nearest k wall at or below it (the lower
// face of the nearest cell with a k-wall flag, or the bed under cell 2), m.
double height_above_kwall(int i, int j, int k);

// Whether the face of direction `direction` opposite the flagged one of cell (i, j, k) is a
// wall as well (walltwin): the cell lies between two walls of that direction.
inline bool twin_wall(int i, int j, int k, int direction) {
    return (walltwin[i][j][k] & (1 << direction)) != 0;
}

// The wall flags of cell (i, j, k) in direction `direction`: whether its low-index face is a
// wall and whether its high-index face is, by the one rule of wall_on_side (the face its flag
// names, and the other one too between two walls of that direction).
struct WallSides {
    bool low, high;
};
inline WallSides wall_sides(int i, int j, int k, int direction, int flag) {
    // walltwin is read only for a flagged cell, as the walls of a cell without a flag are none.
    const int twin = flag != 0 ? walltwin[i][j][k] : 0;
    const int bit = 1 << direction;
    return {wall_on_side(flag, -1, twin, bit), wall_on_side(flag, 1, twin, bit)};
}

// Applies law(i, j, k, face) to every flagged face of every wall cell of cross-sections
// istart..iend, cells in i, j, k order and the faces of a cell in the order i, j, k, then the
// faces opposite them that are walls too (walltwin) in the same order; the face made by
// face(i, j, k, direction, flag) (wall_face, or wall_face_geometry).
template <class Face, class Law> void each_wall_face_of(int istart, int iend, Face face, Law law) {
    int*** flags[3] = {wallflagi, wallflagj, wallflagk};
    for (int i = istart; i <= iend; i++) {
        for (int j = 2; j <= ynumber; j++) {
            for (int k = 2; k <= znumber; k++) {
                if (wallcell[i][j][k] != 1) {
                    continue;
                }
                for (int direction = WALL_I; direction <= WALL_K; direction++) {
                    const int flag = flags[direction][i][j][k];
                    if (flag != 0) {
                        WallFace wall = face(i, j, k, direction, flag);
                        wall.between = twin_wall(i, j, k, direction);
                        law(i, j, k, wall);
                    }
                }
                if (walltwin[i][j][k] == 0) {
                    continue;
                }
                for (int direction = WALL_I; direction <= WALL_K; direction++) {
                    const int flag = flags[direction][i][j][k];
                    if (flag != 0 && twin_wall(i, j, k, direction)) {
                        WallFace wall = face(i, j, k, direction, -flag);
                        wall.between = true;
                        law(i, j, k, wall);
                    }
                }
            }
        }
    }
}

template <class Law> void each_wall_face(int istart, int iend, Law law) {
    each_wall_face_of(istart, iend, wall_face, law);
}

// Fixes cell (i, j, k) at value: FIX_COEFF into wap and FIX_COEFF times the value into source,
// so that several walls of one cell give the mean of their values.
inline void fix_value(int i, int j, int k, double value) {
    wap[i][j][k] += FIX_COEFF;
    source[i][j][k] += FIX_COEFF * value;
}
