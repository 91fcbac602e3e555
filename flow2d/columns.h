// Shared pieces of the depth-averaged routines: the neighbours of a column through the block
// links, the difference of a column value along j on a multi-block grid, and the distance
// weight of a face value.
#pragma once

#include "common/arrays.h"
#include "common/columns.h"
#include "common/control.h"
#include "common/grid.h"
#include "equations/equations.h"
#include "equations/facecoupling.h"

// Neighbours of column (i, j) in the field phi at level 0. On a multi-block grid a block side
// takes its neighbour through the links: Pi1MB replaces the i-1 neighbour, Pj1MB the j-1
// neighbour at j = 2 and Pj2MB the j+1 neighbour at j = ynumber; without a link (or on a
// single block) the index neighbour is used.
inline double west2d(double*** phi, int i, int j) {
    if (MBNo != 0) {
        const int* link = Pi1MB[i][j];
        if (link[0] != 0) {
            return phi[link[0]][link[1]][0];
        }
    }
    return phi[i - 1][j][0];
}

inline double south2d(double*** phi, int i, int j) {
    if (MBNo != 0 && j == 2 && Pj1MB[i][0] != 0) {
        return phi[Pj1MB[i][0]][Pj1MB[i][1]][0];
    }
    return phi[i][j - 1][0];
}

inline double north2d(double*** phi, int i, int j) {
    if (MBNo != 0 && j == ynumber && Pj2MB[i][0] != 0) {
        return phi[Pj2MB[i][0]][Pj2MB[i][1]][0];
    }
    return phi[i][j + 1][0];
}

// Difference of a column value across column (i, j) along j on a multi-block grid, over one
// spacing; value(i, j) gives the value of a column. Beside a wall or a box column
// (column_pressure_flag_j) it is one-sided into the water; at a block side (j = 2, j = ynumber) the
// seam cell across the link stands in for the missing neighbour in half the central difference, and
// a side without a link takes the one-sided difference; elsewhere half the central difference. The
// pressure-gradient force and the velocity correction both take it, so that the force and the
// correction of a column see its neighbours alike.
template <class Value> double jdifference_blocks2d(const Value& value, int i, int j) {
    const int Y = ynumber;
    int s = 0;
    int q = 0;
    const int fj = column_pressure_flag_j(i, j);
    if (column_walls_both_sides(i, j, WALLTWIN_J)) {
        return 0.0; // closed on both sides: nothing of the water's pressure across it
    }
    if (fj == 1) {
        return value(i, j + 1) - value(i, j);
    }
    if (fj == -1) {
        return value(i, j) - value(i, j - 1);
    }
    if (j == 2) {
        return link_cell(Pj1MB[i], s, q) ? 0.5 * (value(i, 3) - value(s, q))
                                         : value(i, 3) - value(i, 2);
    }
    if (j == Y) {
        return link_cell(Pj2MB[i], s, q) ? 0.5 * (value(s, q) - value(i, Y - 1))
                                         : value(i, Y) - value(i, Y - 1);
    }
    return 0.5 * (value(i, j + 1) - value(i, j - 1));
}

// Distance weighting of a quantity across a face between cells P and N whose
// half lengths normal to the face are hP and hN: the value nearer the face counts more,
// (qP hN + qN hP) / (hP + hN).
inline double face_mean2d(double qP, double qN, double hP, double hN) {
    return (qP * hN + qN * hP) / (hP + hN);
}

// Water entering column (i, j) through its lower i-face, kg/s. A seam column of a block joint
// shares that face with the side column it lies against across the joint (Pi1MB): the side
// face's flux runs towards rising j, out of a seam column on the right side (j = 2) and into
// one on the left (j = ynumber). Every other column meets grid line i - 1, whose flux runs
// into it. Read by number, a seam column took the flux of the other block's side (the water
// leaving the river's end) for its own inflow.
inline double lower_inflow2d(int i, int j) {
    if (MBNo > 0) {
        const int* link = Pi1MB[i][j];
        if (link[0] != 0) {
            return link[1] == 2 ? -flow2[link[0]][1][0] : flow2[link[0]][ynumber][0];
        }
    }
    return flow1[i - 1][j][0];
}

// Walls (the flags and walltwin of the bed cell: column_wall_on_side) close the coupling of a
// column through the face they stand on, both faces of a column between two walls. Cut by its
// flag alone, such a column (a slot between two piers) kept its coupling to the box column
// across its other wall, whose velocity of 0 dragged it through the eddy viscosity, a friction
// beyond any wall law: which pier dragged it hung on the order of the two box records, and the
// converged flow of the slot moved by 2e-3 to 4e-3 m/s when they were swapped. The face of a
// box column closes the coupling too, wall or not (column_closed_face): beside a box of type 0,
// which lays no wall, the column kept its coupling to the box's velocity of 0 and was dragged
// on a face that no wall law gives friction (in uniform flow past a box along one bank the
// column beside it ran 16 % slower than the column at the frictionless bank across).
inline void cut_wall_couplings2d() {
    for (int i = 2; i <= xnumber; i++) {
        for (int j = 2; j <= ynumber; j++) {
            if (column_closed_face(i, j, WALLTWIN_I, -1)) {
                ae[i][j][0] = 0.0;
            }
            if (column_closed_face(i, j, WALLTWIN_I, 1)) {
                aw[i][j][0] = 0.0;
            }
            if (column_closed_face(i, j, WALLTWIN_J, -1)) {
                as[i][j][0] = 0.0;
            }
            if (column_closed_face(i, j, WALLTWIN_J, 1)) {
                an[i][j][0] = 0.0;
            }
        }
    }
}
