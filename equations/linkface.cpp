// The link face of a block joint, one geometry for every convection scheme (linkface.h).
#include "equations/linkface.h"

#include "common/arrays.h"
#include "common/grid.h"
#include "equations/equations.h"

#include <algorithm>

// The right side (j = 2) reads Pj1MB and the left side (j = ynumber) reads Pj2MB; the entry is
// returned undecoded, for link_cell.
const int* side_link(int i, LinkSide side) {
    return side == LinkSide::right ? Pj1MB[i] : Pj2MB[i];
}

// Callers pass only sides whose link is set (link_faces7 checks link_cell first); link_cell leaves
// the seam cell's indices in s and q.
LinkFace link_face(int i, LinkSide side, int k, FaceConductance rule, double model) {
    int s = 0;
    int q = 0;
    link_cell(side_link(i, side), s, q);
    // The seam cell's half length along the line is along its own i-line, the side cell's
    // along j; the cell after the seam cell exists below the end of the grid, the cell inward
    // of the side cell in a cross-section of more than one cell.
    const double seamhalf = halfdx[s][q][k];
    const double afterseam = s + 1 <= xnumber ? halfdx[s + 1][q][k] : -1.0;
    LinkFace face{};
    // On the right side the seam cell is L and the side cell is U, so the side's as and the seam's
    // ae form the pair. On the left side the roles swap, pairing the side's an with the seam's ae.
    // Either way the seam cell couples through ae.
    if (side == LinkSide::right) {
        face.lower = {s, q};
        face.upper = {i, 2};
        face.lowerfar = {s + 1, q};
        face.upperfar = {i, 3};
        face.dlower = seamhalf;
        face.dupper = halfdy[i][2][k];
        face.dlowerfar = afterseam;
        face.dupperfar = ynumber >= 3 ? halfdy[i][3][k] : -1.0;
        // On the right the face lies on the j-line below j = 2, so area and flux are taken at j =
        // 1. On the left they are taken at j = ynumber, the line above the last cell.
        face.area = areaj[i][1][k];
        face.flux = flow2[i][1][k];
        face.seamlower = true;
        face.utol = &as[i][2][k];
        face.ltou = &ae[s][q][k];
        face.ltoll = &aw[s][q][k];
        face.utouu = &an[i][2][k];
        // The second-neighbour entries stay null when the 13-point arrays are not allocated;
        // link_faces7 uses only side() and seam().
        face.utoll = ass != nullptr ? &ass[i][2][k] : nullptr;
        face.ltouu = aee != nullptr ? &aee[s][q][k] : nullptr;
    } else {
        face.lower = {i, ynumber};
        face.upper = {s, q};
        face.lowerfar = {i, ynumber - 1};
        face.upperfar = {s + 1, q};
        face.dlower = halfdy[i][ynumber][k];
        face.dupper = seamhalf;
        face.dlowerfar = ynumber - 1 >= 2 ? halfdy[i][ynumber - 1][k] : -1.0;
        face.dupperfar = afterseam;
        face.area = areaj[i][ynumber][k];
        face.flux = flow2[i][ynumber][k];
        face.seamlower = false;
        face.utol = &ae[s][q][k];
        face.ltou = &an[i][ynumber][k];
        face.ltoll = &as[i][ynumber][k];
        face.utouu = &aw[s][q][k];
        face.utoll = aee != nullptr ? &aee[s][q][k] : nullptr;
        face.ltouu = ann != nullptr ? &ann[i][ynumber][k] : nullptr;
    }
    // The diffusivities go to the rule in L, U order, whichever cell is the seam, so a
    // distance-weighted rule pairs each one with its own half length.
    face.conductance =
        rule(model, eddyvisc[face.lower.i][face.lower.j][k],
             eddyvisc[face.upper.i][face.upper.j][k], face.dlower, face.dupper, face.area);
    return face;
}

void link_faces7(int istart, int iend, int kfirst, int klast, FaceConductance rule, double model,
                 SevenPointFace scheme, double extra) {
    // The chunk owns the ae entries it assigns for its i-faces: cells istart+1..lastface+1, plus
    // cross-section 2 for the first chunk. For example, with xnumber 10, chunk 2..5 owns ae of
    // 2..6 and chunk 6..10 owns 7..10.
    const int lastface = std::min(iend, xnumber - 1);
    const int aefirst = istart <= 2 && 2 <= iend ? 2 : istart + 1;
    const int aelast = lastface + 1;
    // Every cross-section is visited, not only the chunk's, because a seam cell whose ae this
    // chunk owns may be linked from a side cell of another chunk.
    for (int i = 2; i <= xnumber; i++) {
        const bool sideowned = istart <= i && i <= iend;
        for (const LinkSide side : {LinkSide::right, LinkSide::left}) {
            int s = 0;
            int q = 0;
            if (!link_cell(side_link(i, side), s, q)) {
                continue;
            }
            const bool seamowned = aefirst <= s && s <= aelast;
            if (!sideowned && !seamowned) {
                continue;
            }
            for (int k = kfirst; k <= klast; k++) {
                const LinkFace face = link_face(i, side, k, rule, model);
                const FacePair pair = scheme(face.flux, face.conductance, extra);
                // The scheme returns the pair in L/U roles, so the side cell takes utol on the
                // right side, where it is U, and ltou on the left side.
                const double sidecoef = face.seamlower ? pair.utol : pair.ltou;
                const double seamcoef = face.seamlower ? pair.ltou : pair.utol;
                if (sideowned) {
                    *face.side() = sidecoef;
                }
                if (seamowned) {
                    *face.seam() = seamcoef;
                }
            }
        }
    }
}
