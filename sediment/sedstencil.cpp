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
        noruk_exit(0);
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

void fold_to_first_order(int i, int j, int k, FoldSides sides) {
    const bool byindex = MBNo == 0;
    if (sides.lowi) {
        if (byindex && i - 1 >= 2) {
            ae[i - 1][j][k] += aee[i][j][k];
        }
        ae[i][j][k] += aee[i][j][k];
        aee[i][j][k] = 0.0;
    }
    if (sides.highi) {
        if (byindex && i + 1 <= xnumber) {
            aw[i + 1][j][k] += aww[i][j][k];
        }
        aw[i][j][k] += aww[i][j][k];
        aww[i][j][k] = 0.0;
    }
    if (sides.lowj) {
        if (byindex && j - 1 >= 2) {
            as[i][j - 1][k] += ass[i][j][k];
        }
        as[i][j][k] += ass[i][j][k];
        ass[i][j][k] = 0.0;
    }
    if (sides.highj) {
        if (byindex && j + 1 <= ynumber) {
            an[i][j + 1][k] += ann[i][j][k];
        }
        an[i][j][k] += ann[i][j][k];
        ann[i][j][k] = 0.0;
    }
}
