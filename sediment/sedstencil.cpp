// Pieces shared by the suspended-sediment solvers and their coefficients: the size being solved,
// the clearing of the blocked boxes and of the dry columns, the fold of a second-order face.
#include "sediment/sedstencil.h"

#include "common/log.h"
#include "common/runstate.h"

int solved_size() {
    if (sedsize < 1 || sedsize > nsizes) {
        // The time loops set the size before every solver call; anything else would address
        // arrays that do not exist.
        boogie_printf("Sediment solver called for size %d, sizes are 1..%d\n", sedsize, nsizes);
        noruk_exit(ExitStatus::internal);
    }
    return sedsize;
}

void clear_outblocks(int n) {
    double*** c = conc[n];
    for (int r = 1; r <= OutblockNo; r++) {
        const OutblockRecord& box = Outblock[r];
        for (int i = box.i1; i <= box.i2; i++) {
            for (int j = box.j1; j <= box.j2; j++) {
                for (int k = box.k1; k <= box.k2; k++) {
                    c[i][j][k] = 0.0;
                }
            }
        }
    }
}

void apply_columnflags(int n) {
    double*** c = conc[n];
    for (int i = 2; i <= xnumber; i++) {
        for (int j = 2; j <= ynumber; j++) {
            const double flag = columnflag[i][j];
            for (int k = 3; k <= znumber; k++) {
                c[i][j][k] *= flag;
            }
        }
    }
}

namespace {

bool same(ColumnIndex a, ColumnIndex b) {
    return a.i == b.i && a.j == b.j;
}

// The coefficient (at level k) with which the interior cell `from` takes `to` as a first
// neighbour, through the solvers' addressing; null when `to` is none of its first neighbours.
double* coefficient_towards(ColumnIndex from, ColumnIndex to, int k) {
    if (from.i < 2 || from.i > xnumber || from.j < 2 || from.j > ynumber) {
        return nullptr;
    }
    const NeighbourIndices around = MBNo > 0 ? neighbour_indices<true, true>(from.i, from.j)
                                             : neighbour_indices<true, false>(from.i, from.j);
    if (same(around.im1, to)) {
        return &ae[from.i][from.j][k];
    }
    if (same(around.ip1, to)) {
        return &aw[from.i][from.j][k];
    }
    if (same(around.jm1, to)) {
        return &as[from.i][from.j][k];
    }
    if (same(around.jp1, to)) {
        return &an[from.i][from.j][k];
    }
    return nullptr;
}

// One face of cell U = (i, j): its coefficients towards L (first) and towards LL (second).
void fold_face(ColumnIndex L, ColumnIndex LL, int k, double& first, double& second) {
    if (double* extra = coefficient_towards(L, LL, k)) {
        *extra += second;
    }
    first += second;
    second = 0.0;
}

} // namespace

void fold_to_first_order(int i, int j, int k, FoldSides sides) {
    const NeighbourIndices around =
        MBNo > 0 ? neighbour_indices<true, true>(i, j) : neighbour_indices<true, false>(i, j);
    if (sides.lowi) {
        fold_face(around.im1, around.im2, k, ae[i][j][k], aee[i][j][k]);
    }
    if (sides.highi) {
        fold_face(around.ip1, around.ip2, k, aw[i][j][k], aww[i][j][k]);
    }
    if (sides.lowj) {
        fold_face(around.jm1, around.jm2, k, as[i][j][k], ass[i][j][k]);
    }
    if (sides.highj) {
        fold_face(around.jp1, around.jp2, k, an[i][j][k], ann[i][j][k]);
    }
}
