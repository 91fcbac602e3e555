// Pieces of the pressure-velocity coupling shared by the face fluxes (3D and depth-averaged),
// the pressure-correction coefficients, the flux correction and the pressure-gradient source:
// the cell pressure difference over two spacings and the face areas it acts on, the Rhie-Chow
// face formula, the distance weights, the ownership of i-faces by chunks, and the closure of
// wall faces and blocked cells.
//
// A face lies between the lower cell P (index n along its grid line) and the upper cell N
// (n+1). Fluxes are mass fluxes in kg/s, positive towards the higher index.
#pragma once

#include "common/arrays.h"
#include "common/constants.h"
#include "common/control.h"
#include "common/grid.h"
#include "equations/equations.h"
#include "equations/stencil.h"

#include <algorithm>

// Weight of the lower cell P in a distance-weighted face value: the nearer cell counts more.
inline double face_weight(double halfP, double halfN) {
    return halfN / (halfP + halfN);
}

// Level of the centre of cell (i, j, k): the mean of its eight corner levels, m.
inline double cell_centre_level(int i, int j, int k) {
    return 0.125 *
           (zc[i][j][k] + zc[i][j - 1][k] + zc[i - 1][j][k] + zc[i - 1][j - 1][k] +
            zc[i][j][k - 1] + zc[i][j - 1][k - 1] + zc[i - 1][j][k - 1] + zc[i - 1][j - 1][k - 1]);
}

// Whether cell (i, j, k) lies in a blocked box of G 13: no water enters it, and its pressure and
// p' belong to no continuity equation (the solvers hold them at their start values, 0). A dry
// rectangle under a fixed surface also marks its cells above the bed as blocked, but lets water
// through them: those cells are water.
inline bool box_cell(int i, int j, int k) {
    return celltype != nullptr && celltype[i][j][k] == 0 &&
           (k == 2 || columnflag == nullptr || columnflag[i][j] != 0);
}

// The flag that picks the pressure (or p') difference of cell (i, j, k) along the grid line of
// direction (di, dj, dk), on which the cell is number n of 2..last: its wall flag `flag` there,
// or the side away from a neighbour in a box with no wall between them: -1 (the difference to
// the cell before) when the cell after it is blocked, 1 (to the cell after) when the one before
// is. A box of type 0 lays no wall on any side, one of type 1 or 2 none on its bottom, one of
// types 0 and 1 none on its top. The blocked cell holds no pressure of the water, nor a p' of
// its continuity (its faces are closed): the central difference to it pushed the water under a
// box up into its bottom at a third of the mean speed, and its p' drove the w of the cells
// under a box hanging across a river to 400 m/s in the first iteration, from which k and
// epsilon diverged. Along i, the cells before a gate of type 0 across the whole width of a
// meander read its pressure of 0 against their 12 kPa and ran into the gate at 3 times the
// discharge their faces passed. Every difference of p and p' along i, j and k (the pressure
// source, the Rhie-Chow faces, the velocity correction) picks its side here.
//
// blocked(s) tells whether the cell s steps along the line from cell n (s = -1, 0, 1) lies in a
// box: a cell of the three-dimensional grid, or a column of the depth-averaged one.
template <class Blocked> int pressure_flag_along(int flag, int n, int last, Blocked&& blocked) {
    // A blocked cell's own differences are not the water's: the rule is for the water beside
    // a box.
    if (flag != 0 || celltype == nullptr || blocked(0)) {
        return flag;
    }
    if (n < last && blocked(1)) {
        return -1;
    }
    if (n > 2 && blocked(-1)) {
        return 1;
    }
    return flag;
}

inline int pressure_flag(int flag, int i, int j, int k, int di, int dj, int dk, int n, int last) {
    return pressure_flag_along(flag, n, last,
                               [&](int s) { return box_cell(i + s * di, j + s * dj, k + s * dk); });
}

// The cell behind column (i, j) along i, whose face it shares: inside a block the cross-section
// before it (i - 1), but for a seam cell of a block joint (W 3) the side cell of the other
// block it is linked to (Pi1MB), across the joint. The cross-section before a seam cell by
// number is the last one of the block before, which lies along the side of other
// cross-sections and is no neighbour of it. Every difference along i that reaches behind a
// cell takes this cell, the central one, the backward one-sided one beside a box or wall after
// the cell, and the Rhie-Chow cell gradients of its upper face: read by number, a seam cell
// with a box after it took its backward difference to the other block's last cross-section,
// and 0.2 MPa less there moved its force from 28 N to 36 951 N. The other way, nothing lies
// ahead of a block's last cross-section: its end is closed to the differences along i
// (closed_both_sides_along).
inline ColumnIndex cell_behind_i(int i, int j) {
    if (MBNo > 0 && Pi1MB != nullptr && Pi1MB[i][j][0] != 0) {
        return {Pi1MB[i][j][0], Pi1MB[i][j][1]};
    }
    return {i - 1, j};
}

// Whether the cell s steps along i from (i, j) (s = -1, 0, 1) is blocked, blocked(i, j) telling
// it of a cell, the cell behind taken by cell_behind_i: a box in the side cell across a joint
// closes the seam cell's lower face. Taken by the flags and the closure on both sides alike:
// read by number, a box beside the joint drove the seam cell's central difference into the
// box's held pressure of 0 (in a side channel behind a box on the river's edge, the seam
// columns' speeds fell from 0.21 to 0.10 m/s).
template <class Blocked> bool blocked_along_i(int i, int j, int s, Blocked&& blocked) {
    if (s == -1) {
        const ColumnIndex behind = cell_behind_i(i, j);
        return blocked(behind.i, behind.j);
    }
    return blocked(i + s, j);
}

inline int pressure_flag_i(int i, int j, int k) {
    return pressure_flag_along(wallflagi[i][j][k], i, xnumber, [&](int s) {
        return blocked_along_i(i, j, s, [&](int bi, int bj) { return box_cell(bi, bj, k); });
    });
}
inline int pressure_flag_j(int i, int j, int k) {
    return pressure_flag(wallflagj[i][j][k], i, j, k, 0, 1, 0, j, ynumber);
}
inline int pressure_flag_k(int i, int j, int k) {
    return pressure_flag(wallflagk[i][j][k], i, j, k, 0, 0, 1, k, znumber);
}

// Whether the water cell n of a grid line 2..last (wall flag `flag` in that direction) holds no
// pressure of the water on either side along the line, so that no pressure (or p') difference
// along it acts on its flow: each side is closed by a wall on its face, a blocked box beyond it
// (blocked(s) as in pressure_flag_along) or, where `ends`, the end of the line.
// That end is an inflow or outflow cross-section, or the last cross-section of a block before a
// joint (`blockend`): beyond it lies the ghost of the boundary, whose pressure is a start value
// or 0, or the seam cell of another block, which lies along the side of other cross-sections.
// The difference that a flag or the box rule picks for such a cell reaches into the box beyond
// one face or past the end of the line beyond the other, and drives its flow across, into the
// box: a cell between two type 0 boxes took its backward difference into the box before it,
// one between the inflow and a box its forward one into the box, one between a box and the
// outflow its forward one to the outflow's ghost. The open end passes water (the inflow or
// outflow of the line) with the pressure of the cell itself, as a closed end passes none: no
// difference either way. A bank ends its line along j as closed, whether it lays a wall or not
// (a frictionless bank of K 2, a joint of blocks): between a box and a frictionless bank, the
// box rule's difference reached the bank's ghost, which holds no pressure of the water. Along
// k the bed carries a flag of its own (and a closed lid too); the open surface ends the line as
// the outflow ends one along i: above it lies the ghost, whose pressure of 0 is no pressure of
// the water. A top cell over a box (a sill of type 1 whose water is one cell deep, a box of type
// 2 or 3 whose top wall lies under it) took the box rule's or its wall's forward difference to
// that ghost: 11 kPa of the water against 0 over half a cell drove its w to 1.8e4 m/s in the
// first iteration, and the run diverged in the second.
template <class Blocked>
bool closed_both_sides_along(int flag, int n, int last, bool ends, bool blockend,
                             Blocked&& blocked) {
    if (blocked(0)) {
        return false; // a blocked cell keeps its own differences (pressure_flag_along)
    }
    const bool lower = flag == 1 || (ends && n == 2) || (n > 2 && blocked(-1));
    const bool upper = flag == -1 || (ends && (n == last || blockend)) || (n < last && blocked(1));
    return lower && upper;
}

// The last cross-section of a block before a joint (W 3), which ends its grid line along i.
inline bool block_end(int i) {
    return MBNo > 0 && mbsectionflag != nullptr && mbsectionflag[i] == 1;
}

// Whether cell (i, j, k) lies between two walls of the direction of `bit` (WALLTWIN_I, _J or
// _K of walltwin: a slot between a bank and a box, the bed cell under a type 3 box) or is
// otherwise closed on both sides along it (closed_both_sides_along): nothing of the water's
// pressure lies across the cell, so no pressure difference across it acts on its flow. Its
// wall laws see the walls its flags and walltwin give (an open end of the line passes water).
inline bool walls_both_sides(int i, int j, int k, int bit) {
    if (walltwin != nullptr && (walltwin[i][j][k] & bit) != 0) {
        return true;
    }
    if (bit == WALLTWIN_I) {
        return closed_both_sides_along(
            wallflagi[i][j][k], i, xnumber, true, block_end(i), [&](int s) {
                return blocked_along_i(i, j, s,
                                       [&](int bi, int bj) { return box_cell(bi, bj, k); });
            });
    }
    if (bit == WALLTWIN_J) {
        return closed_both_sides_along(wallflagj[i][j][k], j, ynumber, true, false,
                                       [&](int s) { return box_cell(i, j + s, k); });
    }
    return closed_both_sides_along(wallflagk[i][j][k], k, znumber, true, false,
                                   [&](int s) { return box_cell(i, j, k + s); });
}

// The pressure (or p') differences of cell (i, j, k) along i, j and k, with those of a
// direction across which the cell holds no pressure of the water (walls_both_sides) dropped:
// every form of the pressure source and the velocity correction takes them through here. Where
// both faces of that direction are closed (sealed_both_sides), the walls' own pressures hold
// the velocity through them in the momentum equations instead (slot_hold).
inline void drop_between_walls(int i, int j, int k, double& deltai, double& deltaj,
                               double& deltak) {
    deltai = walls_both_sides(i, j, k, WALLTWIN_I) ? 0.0 : deltai;
    deltaj = walls_both_sides(i, j, k, WALLTWIN_J) ? 0.0 : deltaj;
    deltak = walls_both_sides(i, j, k, WALLTWIN_K) ? 0.0 : deltak;
}

// Whether both faces of cell (i, j, k) of the direction of `bit` are closed to the water: each a
// wall (its flag or walltwin) or the face of a blocked box. Unlike walls_both_sides, an end of
// a grid line does not count: its face may pass water (an inflow or outflow, the joint of two
// blocks), and the cell's velocity through it is the water's.
inline bool sealed_both_sides(int i, int j, int k, int bit) {
    if (walltwin != nullptr && (walltwin[i][j][k] & bit) != 0) {
        return true;
    }
    if (bit == WALLTWIN_I) {
        return closed_both_sides_along(wallflagi[i][j][k], i, xnumber, false, false, [&](int s) {
            return blocked_along_i(i, j, s, [&](int bi, int bj) { return box_cell(bi, bj, k); });
        });
    }
    if (bit == WALLTWIN_J) {
        return closed_both_sides_along(wallflagj[i][j][k], j, ynumber, false, false,
                                       [&](int s) { return box_cell(i, j + s, k); });
    }
    return closed_both_sides_along(wallflagk[i][j][k], k, znumber, false, false,
                                   [&](int s) { return box_cell(i, j, k + s); });
}

// Whether column (i, j) of the depth-averaged model holds a blocked box (G 13) at any level: the
// model has no levels, and the box closes the whole column (a box hanging from the surface as
// one standing on the bed), so its pressure belongs to no continuity equation.
inline bool box_column(int i, int j) {
    for (int k = 2; k <= znumber; k++) {
        if (box_cell(i, j, k)) {
            return true;
        }
    }
    return false;
}

// Whether the low (side -1) or high (side +1) face of a cell with the wall flag `flag` of a
// direction is a wall: the face its flag names, and the other one too where the cell lies
// between two walls of that direction (walltwin bit `bit` of its walltwin `twin`). The flag of
// such a cell names one of its two walls, which one hangs on the order of the records that laid
// them (across a slot between two boxes, the box read last): only both faces together are the
// cell's walls.
inline bool wall_on_side(int flag, int side, int twin, int bit) {
    return flag != 0 && (flag == -side || (twin & bit) != 0);
}

// Whether the low (side -1) or high (side +1) face of column (i, j) of the depth-averaged model
// along i (WALLTWIN_I) or j (WALLTWIN_J) is a wall, from the flags and walltwin of its bed cell.
inline bool column_wall_on_side(int i, int j, int bit, int side) {
    const int flag = bit == WALLTWIN_I ? wallflagi[i][j][2] : wallflagj[i][j][2];
    const int twin = walltwin != nullptr ? walltwin[i][j][2] : 0;
    return wall_on_side(flag, side, twin, bit);
}

// Whether nothing passes the low (side -1) or high (side +1) face of water column (i, j) of the
// depth-averaged model along i (WALLTWIN_I) or j: a wall on it (column_wall_on_side) or a box
// column beyond it (box_column), behind a seam column the side column across its joint
// (blocked_along_i). The rule of the closed faces of the three-dimensional cells: a box face
// passes nothing whether a wall is laid on it (the sides of a box of type 1 to 3) or not (type
// 0), and the box's velocity of 0 is no velocity of the water; only a wall takes a wall law.
inline bool column_closed_face(int i, int j, int bit, int side) {
    if (column_wall_on_side(i, j, bit, side)) {
        return true;
    }
    if (box_column(i, j)) {
        return false; // a box column's own coefficients are held, not cut
    }
    if (bit == WALLTWIN_I) {
        return blocked_along_i(i, j, side, [](int bi, int bj) { return box_column(bi, bj); });
    }
    return box_column(i, j + side);
}

// The flags of column (i, j) of the depth-averaged model along i and j, from the wall flags of
// its bed cell, by the rule of pressure_flag with the box columns beside it.
inline int column_pressure_flag_i(int i, int j) {
    return pressure_flag_along(wallflagi[i][j][2], i, xnumber, [&](int s) {
        return blocked_along_i(i, j, s, [](int bi, int bj) { return box_column(bi, bj); });
    });
}
inline int column_pressure_flag_j(int i, int j) {
    return pressure_flag_along(wallflagj[i][j][2], j, ynumber,
                               [&](int s) { return box_column(i, j + s); });
}

// Whether column (i, j) of the depth-averaged model is closed on both sides along i
// (WALLTWIN_I) or j, from the flags of its bed cell and the box columns beside it; the ends of
// the grid line (and a block's last cross-section before a joint) count as closed where `ends`.
inline bool column_closed_both_sides(int i, int j, int bit, bool ends) {
    if (walltwin != nullptr && (walltwin[i][j][2] & bit) != 0) {
        return true;
    }
    if (bit == WALLTWIN_I) {
        return closed_both_sides_along(
            wallflagi[i][j][2], i, xnumber, ends, block_end(i), [&](int s) {
                return blocked_along_i(i, j, s, [](int bi, int bj) { return box_column(bi, bj); });
            });
    }
    return closed_both_sides_along(wallflagj[i][j][2], j, ynumber, ends, false,
                                   [&](int s) { return box_column(i, j + s); });
}

// The depth-averaged twin of walls_both_sides: no pressure of the water across the column.
inline bool column_walls_both_sides(int i, int j, int bit) {
    return column_closed_both_sides(i, j, bit, true);
}

// The depth-averaged twin of sealed_both_sides: both faces closed to the water, the open ends
// of the grid line not counted.
inline bool column_sealed_both_sides(int i, int j, int bit) {
    return column_closed_both_sides(i, j, bit, false);
}

// Pressure change across two spacings at cell n of a line 2..last, from the pressures of cells
// n-1, n and n+1 and the cell's wall flag in that direction. A flag of 1 or the first cell
// wins over a flag of -1 or the last cell.
inline double two_spacing_difference(double pm, double p0, double pp, int flag, int n, int last) {
    if (flag == 1 || n == 2) {
        return 2.0 * (pp - p0);
    }
    if (flag == -1 || n == last) {
        return 2.0 * (p0 - pm);
    }
    return pp - pm;
}

// Component `component` (0 x, 1 y, 2 z) of the area vectors of a cell's two faces in each grid
// direction, summed (m2): what a pressure difference across the cell in that direction acts on.
struct CellFaceAreas {
    double i;
    double j;
    double k;
};

inline CellFaceAreas cell_face_areas(int i, int j, int k, int component) {
    return {
        normi[i][j][component] * areai[i][j][k] + normi[i - 1][j][component] * areai[i - 1][j][k],
        normj[i][j][component] * areaj[i][j][k] + normj[i][j - 1][component] * areaj[i][j - 1][k],
        areak[i][j][k] * normk[i][j][k][component] +
            areak[i][j][k - 1] * normk[i][j][k - 1][component]};
}

// Interpolated cell pressure gradient at a face, as pressure change over one spacing (N/m2).
// pm, p0, p1, p2 are the pressures of cells n-1, n, n+1, n+2 of the grid line. The cell
// gradients are central over two spacings; the cell next to the end of the line or a wall
// takes a second-order one-sided difference instead, so that no value from behind a wall or
// outside the domain enters. A face whose P is one-sided never makes N one-sided as well,
// except between two cells closed on their far sides (a pocket of two cells between a groyne
// and the outflow end or another wall, a line of two cells): there p1 - p0 is the only
// difference the line holds, both cells take it, and the face sees nothing beyond them. (The
// forward difference of P would reach p2 behind the wall or in the ghost, and the central one
// of N with it; on an even grid the two cancel, on an uneven one the pressure behind the wall
// drives water through the face.)
inline double face_gradient(double pm, double p0, double p1, double p2, bool forwardP,
                            bool backwardN, double weightP, bool plainaverage) {
    double gradientP = 0.5 * (p1 - pm);
    double gradientN = 0.5 * (p2 - p0);
    if (forwardP && backwardN) {
        gradientP = p1 - p0;
        gradientN = p1 - p0;
    } else if (forwardP) {
        gradientP = 0.5 * (4.0 * p1 - 3.0 * p0 - p2);
    } else if (backwardN) {
        gradientN = 0.5 * (3.0 * p1 - 4.0 * p0 + pm);
    }
    if (plainaverage) {
        return 0.5 * (gradientP + gradientN);
    }
    return weightP * gradientP + (1.0 - weightP) * gradientN;
}

// rho A^2 d_f (m s): the change of the mass flux through a face of area A (m2) per unit
// pressure-correction difference across it, d_f the distance-weighted velocity-correction
// coefficient of the two cells (s/kg), the nearer cell counting more. It couples the
// pressure-correction equation and corrects the fluxes from its solution.
inline double face_conductance(double area, double halfP, double halfN, double dP, double dN) {
    return WATER_DENSITY * area * area * (dP * halfN + dN * halfP) / (halfP + halfN);
}

// Rhie-Chow mass flux (kg/s) through a face of area A (m2): the interpolated velocity normal
// to the face (m/s) plus the damping velocity r * A * d_f * (G - (p_N - p_P)). The damping
// vanishes where the pressure varies smoothly (the interpolated gradient G equals the jump
// across the face) and opposes a checkerboard, where the jump and G differ in sign.
inline double rhiechow_flux(double area, double unormal, double dface, double gradient,
                            double pjump, double damping) {
    return WATER_DENSITY * area * (unormal + damping * area * dface * (gradient - pjump));
}

// Mass leaving cell (i, j, k) minus mass entering it through its four side faces, along i and
// along j (kg/s), from the fluxes of `fluxes`: the whole net outflow of a column of the
// depth-averaged flow, which has no faces above and below. A seam cell of a block joint (W 3)
// takes the seam face to the side cell it is linked to in place of its face towards the
// cross-section before it, which is not its neighbour: the flux through a right-side seam face
// leaves the seam cell, that through a left-side one enters it.
inline double side_net_outflow(const FaceFluxes& fluxes, int i, int j, int k) {
    double*** const f1 = fluxes.across_i;
    double*** const f2 = fluxes.across_j;
    double lowerinflow = f1[i - 1][j][k];
    if (MBNo > 0) {
        const int* seam = Pi1MB[i][j];
        if (seam[0] >= 2 && seam[0] <= xnumber) {
            if (seam[1] == 2) {
                lowerinflow = -f2[seam[0]][1][k];
            } else if (seam[1] == ynumber) {
                lowerinflow = f2[seam[0]][ynumber][k];
            }
        }
    }
    return f1[i][j][k] - lowerinflow + f2[i][j][k] - f2[i][j - 1][k];
}

// Mass leaving cell (i, j, k) minus mass entering it through its six faces (kg/s): the side
// faces and those below and above it.
inline double cell_net_outflow(const FaceFluxes& fluxes, int i, int j, int k) {
    return side_net_outflow(fluxes, i, j, k) + fluxes.across_k[i][j][k] -
           fluxes.across_k[i][j][k - 1];
}

// The same from the face fluxes as they stand. The continuity defect of the pressure
// correction is its negative.
inline double cell_net_outflow(int i, int j, int k) {
    return cell_net_outflow(FaceFluxes{flow1, flow2, flow3}, i, j, k);
}

// True when the chunk istart..iend owns i-face m (the face between cross-sections m and m+1):
// interior faces belong to the chunk of their lower cell, the inflow face 1 to the chunk that
// holds cross-section 2 and the outflow face xnumber to the chunk that holds xnumber. Every
// write to an i-face happens in its owning chunk, so chunks never write the same face.
inline bool owns_iface(int m, int istart, int iend) {
    const int cell = std::clamp(m, 2, xnumber);
    return istart <= cell && cell <= iend;
}

// The earlier time levels of the face fluxes of a transient run: the damping velocities of the
// faces one and two time steps back (facedamp...old, ...old2; none in a steady run), and the
// weights of the backward difference that the momentum equations take.
struct FaceTimeLevels {
    double*** old[3] = {nullptr, nullptr, nullptr};   // i-, j- and k-faces, m/s
    double*** older[3] = {nullptr, nullptr, nullptr}; // two levels back (second order)
    double oldweight = 0.0;                           // their weights
    double olderweight = 0.0;
};

// Settings of one face-flux computation.
struct FluxSettings {
    double*** d;       // velocity-correction coefficient d of each cell, s/kg
    double damping;    // factor r of the damping term: |F 21|
    bool plainaverage; // F 113 = 6: plain mean of the two cell gradients
    bool weight;       // F 36 = 1 or 3: the w equation carries the weight of the water
    bool levelhead;    // F 36 = 1: i- and j-faces damp by the pressure of the water level
    // F 36 = 1 in time: the level of the water each column holds above the grid's level of the
    // column at the start of the step, and its rise stored in the step so far, m (null: none).
    double** levelgap = nullptr;
    double** levelrise = nullptr;
    FaceTimeLevels time; // earlier face levels of a transient run
    // Depth-averaged with the level moved by continuity (F 36 1): the pressure of a column is
    // its depth, rho g h, and its water is driven by its level, rho g (h + z_b).
    bool bedhead = false;
};

// Pressure that drives the water of cell (i, j, k) across a face, N/m2: its pressure, and with
// bedhead the weight of the bed level under the column as well, z_b the mean of its four bed
// corners. Every face of the columns takes it, the interior faces and those across a joint:
// from the depth alone, a face takes the curvature of the bed for one of the level (over the
// steep bank of a river bend under a flat surface it carries water from the point bar to the
// pool and back in turn, and the surface rocks until it breaks up).
inline double driving_pressure(const FluxSettings& settings, int i, int j, int k) {
    if (!settings.bedhead) {
        return pressure[i][j][k];
    }
    const double bed =
        0.25 * (zc[i][j][1] + zc[i - 1][j][1] + zc[i][j - 1][1] + zc[i - 1][j - 1][1]); // m
    return pressure[i][j][k] + WATER_DENSITY * GRAVITY * bed;
}

// d from dcoef, or from dcoefr when F 21 is negative (and the array exists); r = |F 21|; the
// earlier face levels when the momentum equations carry their storage term.
FluxSettings flux_settings();

// The earlier damping levels of the faces and their weights, the order taken from the levels of
// the velocities as the momentum equations take it; none when the arrays of a transient run
// were not made.
FaceTimeLevels face_time_levels();

// The face velocity (m/s) that face dir (0 i, 1 j, 2 k) at (i, j, k), between the cells
// P = (i, j, k) and N = (iN, jN, kN) with the distance weight weightP of P, carries on from its
// earlier damping levels: (s / a_P)_f (b1 D_old - b2 D_old2), with s / a_P the storage rate over
// the centre coefficient of the velocities that the coefficient d of the settings gives. 0
// without earlier levels (a steady run). The depth-averaged faces take level k = 0 of the same
// arrays.
double carried_damping(const FluxSettings& settings, int dir, int i, int j, int k, int iN, int jN,
                       int kN, double weightP);

// Fluxes of the block seams at the levels kfirst..klast (0..0 in the depth-averaged model) for
// the chunk istart..iend: the j-faces beside and across each linked side, recomputed with the
// seam cell standing in for the missing neighbour, then the imposed side flux of every block
// on the i-face of its last cross-section. Each face is written by the chunk that owns it. The
// upper i-face of a seam cell is an interior face of its block (cell_behind_i).
void seam_fluxes(const FluxSettings& settings, int istart, int iend, int kfirst, int klast);

// Zero flux on every wall face of the faces that the chunk istart..iend owns (wall flag 1
// closes the cell's lower face, -1 its upper face, in each direction).
void close_wall_faces(int istart, int iend);

// Zero flux on the six faces of cell (i, j, k).
inline void close_cell_faces(int i, int j, int k) {
    flow1[i - 1][j][k] = 0.0;
    flow1[i][j][k] = 0.0;
    flow2[i][j - 1][k] = 0.0;
    flow2[i][j][k] = 0.0;
    flow3[i][j][k - 1] = 0.0;
    flow3[i][j][k] = 0.0;
}

// Calls cell(i, j, k) for every cell of the blocked boxes (G 13), in box order, each box held
// within the cells 2.. and the ghost cells beyond the last ones.
template <class Cell> void for_each_outblock_cell(Cell&& cell) {
    for (int n = 1; n <= OutblockNo; n++) {
        const OutblockRecord& box = Outblock[n];
        const int i2 = std::min(box.i2, xnumber + 1);
        const int j2 = std::min(box.j2, ynumber + 1);
        const int k2 = std::min(box.k2, znumber + 1);
        for (int i = std::max(box.i1, 2); i <= i2; i++) {
            for (int j = std::max(box.j1, 2); j <= j2; j++) {
                for (int k = std::max(box.k1, 2); k <= k2; k++) {
                    cell(i, j, k);
                }
            }
        }
    }
}

// Zero flux on the six faces of every cell of the blocked boxes (G 13), over the whole grid.
void close_outblock_faces();
// Zero flux on the faces of every cell of the dry columns (G 2, under a moving surface).
void close_dry_columns();
