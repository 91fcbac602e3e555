// Flow state for the tests of the pressure-velocity coupling: what the boundary set-up gives a
// channel built by the fixture (relaxation factors, active cells and columns, bed flags, wall
// flags of a closed channel), cell centres, and the comparison of whole field arrays.
#pragma once

#include "common/arrays.h"
#include "common/control.h"
#include "common/equation.h"
#include "common/grid.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace coupling {

// Relaxation factors as the boundary set-up takes them from K 3: kept when strictly between
// 0.001 and 2, else 0.001.
inline double bounded_relaxation(double factor) {
    return (factor > 0.001 && factor < 2.0) ? factor : 0.001;
}

// Relaxation of equations 1 and 4, every cell active, every column in the flow, no walls.
inline void set_open_state() {
    momrelax = bounded_relaxation(relax[1]);
    prelax = bounded_relaxation(relax[4]);
    for (int i = 0; i <= xnumber + 1; i++) {
        for (int j = 0; j <= ynumber + 1; j++) {
            columnflag[i][j] = 1;
            for (int k = 0; k <= znumber + 1; k++) {
                celltype[i][j][k] = 1;
                bedflag[i][j][k] = 0;
                wallflagi[i][j][k] = 0;
                wallflagj[i][j][k] = 0;
                wallflagk[i][j][k] = 0;
            }
        }
    }
}

// A channel closed by its bed and its two banks: the bed cells (k = 2) have a wall below them
// and the bed flag, the cells at j = 2 and j = ynumber a wall on the bank side.
inline void set_channel_walls() {
    for (int i = 2; i <= xnumber; i++) {
        for (int j = 2; j <= ynumber; j++) {
            wallflagk[i][j][2] = 1;
            bedflag[i][j][2] = 1;
        }
        for (int k = 2; k <= znumber; k++) {
            wallflagj[i][2][k] = 1;
            wallflagj[i][ynumber][k] = -1;
        }
    }
}

// A velocity-correction coefficient d (s/kg) that varies from cell to cell, so that a wrong
// weighting between two cells shows.
inline void set_varied_dcoef(double scale) {
    for (int i = 0; i <= xnumber + 1; i++) {
        for (int j = 0; j <= ynumber + 1; j++) {
            for (int k = 0; k <= znumber + 1; k++) {
                dcoef[i][j][k] = scale * (1.0 + 0.3 * std::sin(1.0 * i + 2.0 * j + 3.0 * k));
            }
        }
    }
}

struct Point {
    double x;
    double y;
    double z;
};

// Centre of cell (i, j, k): the mean of its eight corners, m.
inline Point cell_centre(int i, int j, int k) {
    Point centre{0.0, 0.0, 0.0};
    for (int a = i - 1; a <= i; a++) {
        for (int b = j - 1; b <= j; b++) {
            centre.x += 0.25 * xc[a][b];
            centre.y += 0.25 * yc[a][b];
            centre.z += 0.125 * (zc[a][b][k] + zc[a][b][k - 1]);
        }
    }
    return centre;
}

// Copy of the extent of a coefficient-sized field (indices 0..n+1 in each direction).
inline std::vector<double> snapshot(double*** field) {
    std::vector<double> values;
    for (int i = 0; i <= xnumber + 1; i++) {
        for (int j = 0; j <= ynumber + 1; j++) {
            for (int k = 0; k <= znumber + 1; k++) {
                values.push_back(field[i][j][k]);
            }
        }
    }
    return values;
}

} // namespace coupling
