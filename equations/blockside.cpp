// The side of a block joint (W 3): the upper i-face of the last cross-section MBfirst[b] of the
// block before the seam cells of joint b, in three dimensions and depth-averaged alike.
//
// By number the cross-section after that face is the seam cross-section MBfirst[b] + 1, but the
// seam cells lie along the side of other cross-sections of another block: the cell beyond the
// side is no neighbour of the last cross-section. The seam cells take their lower neighbour
// across the joint (cell_behind_i), and the side itself is a boundary whose mass flux
// F (kg/s, positive out of the block) the G 7 records on it impose (mbsidevalues, zero off the
// records), as the face fluxes lay it. So the side couples to nothing through a coefficient:
//   - what flows in through it, F_in = max(-F, 0), brings the values of its record: the source
//     of the last cross-section gains F_in phi_in (the amount the record carries in,
//     mbsidevalues[b][eq]) and the centre coefficient F_in, the upwind convection of the
//     inflow face (Patankar 1980, sect. 5.2) with the record's value in place of a neighbour's;
//   - what flows out leaves with the value of the last cross-section, and nothing diffuses
//     across (the outflow boundary of a locally one-way face).
// Every scheme ends the i-line of the last cross-section there, as at the end of the grid
// (joint_side), and the block correction couples no plane across it (PlaneCoupling). The
// depth-averaged columns take the column sums of all the records on the side at level 0
// (inoutflow.cpp).
// Coupled by number, a column of the river's last cross-section read the u of the side
// channel's seam column beside it in the numbering, and a river entering through the side
// carried the seam column's values in.
#include "common/arrays.h"
#include "common/control.h"
#include "common/grid.h"
#include "common/jointsides.h"
#include "equations/equations.h"
#include "equations/facecoupling.h"

#include <algorithm>

bool joint_side_covers(int b, int j, int k, int records) {
    for (int n = 1; n <= std::min(records, IONo); n++) {
        const InOutSurface& surface = IO[n];
        if (!surface_on_joint(surface) || surface_joint(surface) != b || j < surface.a1 ||
            j > surface.a2) {
            continue;
        }
        if (k < 0 || (k >= surface.b1 && k <= surface.b2)) {
            return true;
        }
    }
    return false;
}

bool joint_side(int i) {
    for (int b = 1; b <= MBNo; b++) {
        if (MBfirst[b] == i) {
            return true;
        }
    }
    return false;
}

void cut_blockside_couplings(int istart, int iend, int kfirst, int klast) {
    for (int b = 1; b <= MBNo; b++) {
        const int last = MBfirst[b];
        // aw of the last cross-section is assigned with its upper face, by the range that
        // owns that face.
        if (last < 1 || last > xnumber || !owns_iface(last, istart, iend)) {
            continue;
        }
        for (int j = 2; j <= ynumber; j++) {
            for (int k = kfirst; k <= klast; k++) {
                aw[last][j][k] = 0.0;
            }
        }
    }
}

void blockside_sources(int eq, FlowDims dims) {
    if (mbsidevalues == nullptr) {
        return;
    }
    // Each face of the side that a G 7 record covers, once, with what the store holds there (a
    // column once when a record covers any of its levels): taken record by record, two records
    // on other levels of the same columns each added the whole column's sum in the
    // depth-averaged flow.
    const bool columns = dims == FlowDims::DepthAveraged;
    const int kfirst = columns ? 0 : 2;
    const int klast = columns ? 0 : znumber;
    for (int b = 1; b <= MBNo; b++) {
        const int i = MBfirst[b];
        if (i < 2 || i > xnumber) {
            continue;
        }
        for (int j = 2; j <= ynumber; j++) {
            for (int k = kfirst; k <= klast; k++) {
                if (!joint_side_covers(b, j, columns ? -1 : k, IONo)) {
                    continue;
                }
                source[i][j][k] += mbsidevalues[b][eq][j][k];
                wap[i][j][k] += std::max(-mbsidevalues[b][0][j][k], 0.0);
            }
        }
    }
}
