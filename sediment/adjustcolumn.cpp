// Column level redistribution: the grid levels of one grid point follow its moved bed level.
//
// A grid column runs from level 1 (on the bed) to its top level t, above which nothing moves
// (the water surface of an open channel, or the underside of a blocked region). After the bed
// level z0 of the point has moved, level 1 goes onto it and every level between keeps its
// relative position between level 1 and the top:
//     z_k' = z_t - (z_t - z_k) f,   f = max(z_t - z0, hmin) / (z_t - z_1)   k = 1 .. t-1
// so that the column height becomes the water depth above the new bed, but never less than
// the minimum depth hmin (data set F 151) below the top.
#include "sediment/sediment.h"

#include "common/arrays.h"
#include "common/control.h"
#include "common/grid.h"

#include <algorithm>
#include <cmath>

namespace {

// A column lower than this (m) has no level distribution left to stretch.
constexpr double FLAT_COLUMN = 1e-10;

// Top level of the movable part of grid column (i, j): the first level k at which one of the
// four cells around the point is fluid below and blocked above, so that the levels bounding
// a blocked region stay where the blocks were defined.
int blocked_top(int i, int j) {
    if (znumber <= 2) {
        return 2;
    }
    const int celli[4] = {i, i + 1, i + 1, i};
    const int cellj[4] = {j, j, j + 1, j + 1};
    for (int k = 2; k <= znumber - 1; k++) {
        for (int n = 0; n < 4; n++) {
            const int* cell = celltype[celli[n]][cellj[n]];
            if (cell[k] == 1 && cell[k + 1] == 0) {
                return k;
            }
        }
    }
    return znumber;
}

} // namespace

void relaycolumn(int i, int j, int top) {
    if (top < 2) {
        return;
    }
    double* z = zc[i][j];
    const double toplevel = z[top];
    const double newheight = std::max(toplevel - z[0], mindepth);
    const double oldheight = toplevel - z[1];
    if (std::fabs(oldheight) < FLAT_COLUMN) {
        // A column squeezed to nothing keeps no proportions to scale: its levels are spread
        // evenly over the new height instead of being divided by zero.
        for (int k = 1; k <= top - 1; k++) {
            z[k] = toplevel - newheight * static_cast<double>(top - k) / (top - 1);
        }
        return;
    }
    const double factor = newheight / oldheight;
    for (int k = 1; k <= top - 1; k++) {
        z[k] = toplevel - (toplevel - z[k]) * factor;
    }
}

void adjustcolumn(int i, int j) {
    relaycolumn(i, j, OutblockNo > 0 ? blocked_top(i, j) : znumber);
}

double fluidarea(int p, int q, int ilow, int ihigh, int jlow, int jhigh) {
    double area = 0.0;
    for (int i = p; i <= p + 1; i++) {
        for (int j = q; j <= q + 1; j++) {
            if (i >= ilow && i <= ihigh && j >= jlow && j <= jhigh && celltype[i][j][2] == 1) {
                area += planarea[i][j];
            }
        }
    }
    return area;
}
