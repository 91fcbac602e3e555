// Column level redistribution: the grid levels of one grid point follow its moved bed level up
// to the top level of its movable part (relaycolumn of the grid services lays them).
#include "sediment/sediment.h"

#include "common/arrays.h"
#include "common/control.h"
#include "common/grid.h"
#include "setup/gridservices.h"

namespace {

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
