// A grid column laid again between its bed and its top: the grid levels of one grid point
// follow its moved bed level.
//
// A grid column runs from level 1 (on the bed) to its top level t, above which nothing moves
// (the water surface of an open channel, or the underside of a blocked region). After the bed
// level z0 of the point has moved, level 1 goes onto it and every level between keeps its
// relative position between level 1 and the top:
//     z_k' = z_t - (z_t - z_k) f,   f = max(z_t - z0, hmin) / (z_t - z_1)   k = 1 .. t-1
// so that the column height becomes the water depth above the new bed, but never less than
// the minimum depth hmin (data set F 151) below the top. The bed changes of the sediment loops
// and those read from the log of an earlier run both move the grid by this rule.
#include "setup/gridservices.h"

#include "common/arrays.h"
#include "common/control.h"
#include "common/grid.h"

#include <algorithm>
#include <cmath>

namespace {

// A column lower than this (m) has no level distribution left to stretch.
constexpr double FLAT_COLUMN = 1e-10;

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
