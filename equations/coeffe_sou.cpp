// Second-order upwind coefficients (K 6 = 1), the 13-point form of the discretised equation.
//
// The value convected through a face is extrapolated linearly from the two cells upstream:
// for a face between L and U with flux F > 0 (from L to U) and LL the cell beyond L,
//     phi_face = w phi_L + (1 - w) phi_LL,   w = (2 d_L + d_LL) / (d_L + d_LL),
// d being half cell lengths, so the extrapolation is exact for a linear profile on any
// stretched grid (w = 1.5 on a uniform one: Warming and Beam 1976; Shyy 1985). The
// extrapolation goes into the first- and second-neighbour coefficients so that the solvers
// treat it implicitly. Where the second upstream cell does not exist the face falls back to
// first-order upwinding.
//
// Diffusion conductance D = m f S (Gamma_L d_U + Gamma_U d_L) A / (d_L + d_U)^2 (kg/s): the
// distance-weighted face diffusivity over the centre distance, with the model factor m, the
// F 149 factor f and the reciprocal Schmidt number S.
//
// Block links: the seam cell of a block that starts along a side of another block takes that
// side's cells as its upstream cells, so the link face (side cell | seam cell), the side
// cell's inner face and the seam cell's own i-face are assembled with the cells across the
// link; the seam cell holds its coupling to the side cells in ae and aee. The link face takes
// its geometry and its conductance as a face inside a cross-section does (linkface.h).
#include "common/arrays.h"
#include "common/control.h"
#include "common/equation.h"
#include "common/grid.h"
#include "common/log.h"
#include "common/runstate.h"
#include "equations/equations.h"
#include "equations/linkface.h"

#include <algorithm>

namespace {

// The coefficients one face touches, named by their role for the face between the lower cell
// L and the upper cell U of a line (LL beyond L, UU beyond U).
struct FaceCoefficients {
    double& utol;  // U towards L
    double& ltou;  // L towards U
    double& utoll; // U towards LL (second neighbour)
    double& ltouu; // L towards UU (second neighbour)
    double& ltoll; // L towards LL
    double& utouu; // U towards UU
};

// Adds one face. dll < 0 means that LL does not exist, duu < 0 that UU does not.
inline void upwind_face(double flux, double conductance, double dl, double du, double dll,
                        double duu, const FaceCoefficients& c) {
    if (flux > 0.0) {
        if (dll >= 0.0) {
            const double w = (2.0 * dl + dll) / (dl + dll);
            c.utol += conductance + flux * w;
            c.utoll = -flux * (w - 1.0);
            c.ltoll += flux * (w - 1.0);
        } else {
            c.utol += conductance + flux;
        }
        c.ltou += conductance;
    } else {
        if (duu >= 0.0) {
            const double w = (2.0 * du + duu) / (du + duu);
            c.ltou += conductance - flux * w;
            c.ltouu = flux * (w - 1.0);
            c.utouu -= flux * (w - 1.0);
        } else {
            c.ltou += conductance - flux;
        }
        c.utol += conductance;
    }
}

// Conductance of a face (kg/s) without the Schmidt number.
inline double conductance_of(double factor, double gammal, double gammau, double dl, double du,
                             double area) {
    const double distance = dl + du;
    return factor * (gammal * du + gammau * dl) * area / (distance * distance);
}

// The conductance of an i- or j-face and of a link face, with the Schmidt number.
double lateral_conductance(double model, double gammalower, double gammaupper, double dlower,
                           double dupper, double area) {
    return conductance_of(model * diffusionfactorB * invschmidt[0], gammalower, gammaupper, dlower,
                          dupper, area);
}

inline bool is_seam(int i, int j) {
    return Pi1MB[i][j][0] != 0;
}

// k-faces of the columns of cross-section i, then the bed and surface faces (inflow only).
void vertical_faces(int i, double model) {
    const double factor = model * diffusionfactorA * invschmidt[0];
    for (int j = 2; j <= ynumber; j++) {
        for (int k = 2; k <= znumber - 1; k++) {
            const double dl = halfdz[i][j][k];
            const double du = halfdz[i][j][k + 1];
            // Only the vertical projection of a sloping level face conducts vertically.
            const double conductance =
                conductance_of(factor, vertvisc[i][j][k], vertvisc[i][j][k + 1], dl, du,
                               areak[i][j][k] * normk[i][j][k][2]);
            const double dll = k - 1 >= 2 ? halfdz[i][j][k - 1] : -1.0;
            const double duu = k + 2 <= znumber ? halfdz[i][j][k + 2] : -1.0;
            upwind_face(flow3[i][j][k], conductance, dl, du, dll, duu,
                        {ab[i][j][k + 1], at[i][j][k], abb[i][j][k + 1], att[i][j][k], ab[i][j][k],
                         at[i][j][k + 1]});
        }
        ab[i][j][2] = std::max(flow3[i][j][1], 0.0);
        at[i][j][znumber] = std::max(-flow3[i][j][znumber], 0.0);
        abb[i][j][2] = 0.0;
        att[i][j][znumber] = 0.0;
    }
}

// i-faces of the whole grid and the inflow and outflow faces.
void streamwise_faces(double model) {
    const bool links = MBNo != 0;
    for (int i = 2; i <= xnumber - 1; i++) {
        for (int j = 2; j <= ynumber; j++) {
            // A seam cell's lower face is not on the cross-section before it, and the face
            // above it is assembled with the link (table faces below).
            if (links && (is_seam(i, j) || is_seam(i + 1, j))) {
                continue;
            }
            // Nor is a seam cell the downstream continuation of the cross-section before it.
            const bool uuexists = i + 2 <= xnumber && !(links && is_seam(i + 2, j));
            for (int k = 2; k <= znumber; k++) {
                const double dl = halfdx[i][j][k];
                const double du = halfdx[i + 1][j][k];
                const double conductance = lateral_conductance(
                    model, eddyvisc[i][j][k], eddyvisc[i + 1][j][k], dl, du, areai[i][j][k]);
                const double dll = i - 1 >= 2 ? halfdx[i - 1][j][k] : -1.0;
                const double duu = uuexists ? halfdx[i + 2][j][k] : -1.0;
                upwind_face(flow1[i][j][k], conductance, dl, du, dll, duu,
                            {ae[i + 1][j][k], aw[i][j][k], aee[i + 1][j][k], aww[i][j][k],
                             ae[i][j][k], aw[i + 1][j][k]});
            }
        }
    }
    for (int j = 2; j <= ynumber; j++) {
        for (int k = 2; k <= znumber; k++) {
            ae[2][j][k] = std::max(flow1[1][j][k], 0.0);
            aw[xnumber][j][k] = std::max(-flow1[xnumber][j][k], 0.0);
            aee[2][j][k] = 0.0;
            aww[xnumber][j][k] = 0.0;
        }
    }
}

// The seam cell's own i-face (seam | the cell after it), whose upstream cell for F > 0 is the
// side cell (i, jside) across the link. It is skipped when the seam is the last cross-section:
// its upper face is then the outflow face of the grid.
void seam_streamwise_face(int i, int jside, int s, int q, int k, double model) {
    if (s + 1 > xnumber) {
        return;
    }
    const double dl = halfdx[s][q][k];
    const double du = halfdx[s + 1][q][k];
    const double conductance = lateral_conductance(model, eddyvisc[s][q][k], eddyvisc[s + 1][q][k],
                                                   dl, du, areai[s][q][k]);
    const double duu = s + 2 <= xnumber ? halfdx[s + 2][q][k] : -1.0;
    upwind_face(flow1[s][q][k], conductance, dl, du, halfdy[i][jside][k], duu,
                {ae[s + 1][q][k], aw[s][q][k], aee[s + 1][q][k], aww[s][q][k], ae[s][q][k],
                 aw[s + 1][q][k]});
}

// j-faces of cross-section i with its sides. A linked side assembles the link face and the
// seam cell's i-face, and the side cell's inner face takes the seam cell as its far upstream
// cell.
void lateral_faces(int i, double model) {
    int s1 = 0, q1 = 0, s2 = 0, q2 = 0;
    const bool right = MBNo != 0 && link_cell(Pj1MB[i], s1, q1);
    const bool left = MBNo != 0 && link_cell(Pj2MB[i], s2, q2);
    // The link face of a side, by the rule of the faces inside the cross-section.
    const auto link = [i, model](LinkSide side, int k) {
        const LinkFace f = link_face(i, side, k, lateral_conductance, model);
        upwind_face(f.flux, f.conductance, f.dlower, f.dupper, f.dlowerfar, f.dupperfar,
                    {*f.utol, *f.ltou, *f.utoll, *f.ltouu, *f.ltoll, *f.utouu});
    };

    for (int j = 2; j <= ynumber - 1; j++) {
        for (int k = 2; k <= znumber; k++) {
            if (j == 2 && right) {
                link(LinkSide::right, k);
            }
            if (j == ynumber - 1 && left) {
                link(LinkSide::left, k);
            }
            // The face j|j+1 of the cross-section.
            const double dl = halfdy[i][j][k];
            const double du = halfdy[i][j + 1][k];
            const double conductance = lateral_conductance(
                model, eddyvisc[i][j][k], eddyvisc[i][j + 1][k], dl, du, areaj[i][j][k]);
            double dll = -1.0;
            if (j - 1 >= 2) {
                dll = halfdy[i][j - 1][k];
            } else if (right) {
                dll = halfdx[s1][q1][k];
            }
            double duu = -1.0;
            if (j + 2 <= ynumber) {
                duu = halfdy[i][j + 2][k];
            } else if (left) {
                duu = halfdx[s2][q2][k];
            }
            upwind_face(flow2[i][j][k], conductance, dl, du, dll, duu,
                        {as[i][j + 1][k], an[i][j][k], ass[i][j + 1][k], ann[i][j][k], as[i][j][k],
                         an[i][j + 1][k]});
            if (j == 2 && right) {
                seam_streamwise_face(i, 2, s1, q1, k, model);
            }
            if (j == ynumber - 1 && left) {
                seam_streamwise_face(i, ynumber, s2, q2, k, model);
            }
        }
    }
    inflow_only_sides(i, right, left);
}

} // namespace

// Second-order upwind coefficients for the cross-sections istart..iend.
//
// Passes, separated by team barriers that every thread reaches (also with an empty chunk, or
// when the log cannot be opened):
//   1. each chunk clears its own cross-sections and assembles their k-faces;
//   2. the chunk holding cross-section 2 assembles the i-faces of the whole grid (they add
//      into both neighbours, across chunk seams) and, with block links, the j-faces of the
//      whole grid (the link faces reach other chunks' seam cells); without links every chunk
//      assembles its own j-faces;
//   3. each chunk folds its own cells, after every contribution is in, and after a further
//      barrier cuts the couplings across walls and box faces (close_thirteen_point_faces).
// Each coefficient receives its additions in the same order as in the serial call, so the
// chunked result equals the serial one bit for bit.
void coeffe_souOpenMP(int istart, int iend) {
    // Without the second-neighbour arrays the 13-point form does not exist: power law.
    if (aee == nullptr) {
        coeffe_powerlawOpenMP(istart, iend);
        return;
    }
    // The log is only opened and closed, as every assembly of the flow iteration does; a run
    // whose log cannot be written ends here rather than solve on without its account.
    require_boogie();
    const double model = diffusion_model_factor();
    const bool holdsfirst = istart <= 2 && 2 <= iend;

    clear_thirteen_point(istart, iend);
    for (int i = istart; i <= iend; i++) {
        vertical_faces(i, model);
    }
#pragma omp barrier
    if (holdsfirst) {
        streamwise_faces(model);
        if (MBNo != 0) {
            for (int i = 2; i <= xnumber; i++) {
                lateral_faces(i, model);
            }
        }
    }
    if (MBNo == 0) {
        for (int i = istart; i <= iend; i++) {
            lateral_faces(i, model);
        }
    }
#pragma omp barrier
    close_thirteen_point_faces(istart, iend);
}

// Serial twin: the same assembly over every cross-section.
void coeffe_sou() {
    coeffe_souOpenMP(2, xnumber);
}
