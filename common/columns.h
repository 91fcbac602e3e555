// Levels and depth of a water column (i, j), the plan quadrilateral between the vertical grid
// lines (i-1, j-1), (i-1, j), (i, j-1) and (i, j), as both flows read them.
//
// The level of a column at grid level k is the mean of its four corner points there (m): the
// centre of the bilinear level face, to first order in the corners' spread. The depth of a
// column from its cells is the sum of its cell heights 2 halfdz (m): where the metric has
// rebuilt a cell beyond a block joint from the corners of the block it joins, it holds that
// cell's real height, which the index corners (i-1, j) of the level mean do not see.
#pragma once

#include "common/arrays.h"
#include "common/grid.h"

// Mean level (m) of the four corner points of column (i, j) at grid level k (0 the bed,
// 1 the lowest grid level, znumber the surface).
inline double corner_mean(int i, int j, int k) {
    return 0.25 * (zc[i][j][k] + zc[i - 1][j][k] + zc[i][j - 1][k] + zc[i - 1][j - 1][k]);
}

// The level (m) of column (i, j) of the grid: the mean of its four corner points at the top.
inline double grid_level(int i, int j) {
    return corner_mean(i, j, znumber);
}

// Water depth (m) of column (i, j) as the sum of the heights of its cells k = 2..znumber.
inline double cells_depth(int i, int j) {
    double halfdepth = 0.0;
    for (int k = 2; k <= znumber; k++) {
        halfdepth += halfdz[i][j][k];
    }
    // Doubling is exact in binary: the same as summing the full heights.
    return 2.0 * halfdepth;
}
