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
// The depth-averaged columns take the column sums of the record at level 0 (inoutflow.cpp).
// Coupled by number, a column of the river's last cross-section read the u of the side
// channel's seam column beside it in the numbering, and a river entering through the side
// carried the seam column's values in.
#include "common/arrays.h"
#include "common/control.h"
#include "common/grid.h"
#include "equations/equations.h"
#include "equations/facecoupling.h"

#include <algorithm>

namespace {

// Whether record n of G 7 lies on the side of a joint of this grid; its joint then.
bool record_on_joint_side(int n, int& joint) {
    joint = IO[n].side - 10;
    return IO[n].side > 3 && joint >= 1 && joint <= MBNo;
}

} // namespace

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
    const bool columns = dims == FlowDims::DepthAveraged;
    for (int n = 1; n <= IONo; n++) {
        int joint = 0;
        if (!record_on_joint_side(n, joint)) {
            continue;
        }
        const InOutSurface& surface = IO[n];
        const int i = MBfirst[joint];
        const int kfirst = columns ? 0 : surface.b1;
        const int klast = columns ? 0 : surface.b2;
        for (int j = surface.a1; j <= surface.a2; j++) {
            for (int k = kfirst; k <= klast; k++) {
                source[i][j][k] += mbsidevalues[joint][eq][j][k];
                wap[i][j][k] += std::max(-mbsidevalues[joint][0][j][k], 0.0);
            }
        }
    }
}
