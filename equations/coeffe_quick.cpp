// QUICK coefficients (K 6 = 3), the 13-point form of the discretised equation.
//
// The value convected through a face is interpolated quadratically from the two cells
// upstream and the one downstream (Leonard 1979): for a face between L and U with flux F > 0,
//     phi_face = 0.75 phi_L + 0.375 phi_U - 0.125 phi_LL,
// with these fixed weights whatever the cell sizes, so the face value is exact for a
// quadratic profile on a uniform grid (third-order interpolation, second-order scheme). The
// self-weight of the downstream cell and the deviation of the upstream cell from plain
// upwinding are moved into the neighbour coefficients (Hayase, Humphrey and Greif 1992), so
// that wap formed as the sum of the twelve coefficients reproduces the QUICK face value. The
// first face of a line taken from the inflow side is upwinded to first order.
//
// k and epsilon (or omega) must stay positive, and QUICK's fixed weights are not bounded: at the
// foot of a steep rise of k (a cell passing its water on to a wake) the face takes 0.375 of the
// rise and asks the cell for a negative k. Their face values are held within the bounds of
// Gaskell and Lau (1988), from their own field of the last iteration (bounded_face_weights);
// the velocities keep QUICK's weights.
//
// Diffusion conductance D = m f S 0.5 (Gamma_L + Gamma_U) A / (d_L + d_U) (kg/s), with the
// model factor m, the F 149 factor f, the reciprocal Schmidt number S and, on the level
// faces, the plan area of the column. A linked side couples to its seam cell through the link
// face (linkface.h), a face of the j-line that runs on across the joint, by the rule of the
// faces inside a cross-section.
#include "common/arrays.h"
#include "common/control.h"
#include "common/equation.h"
#include "common/grid.h"
#include "equations/equations.h"
#include "equations/facecoupling.h"
#include "equations/linkface.h"

#include <algorithm>

namespace {

// What one face adds to the coefficients of its two cells (L lower, U upper, LL beyond L, UU
// beyond U). The first-neighbour entries are added; a second-neighbour entry is set when the
// face sets it (setutoll, setltouu), since only this face reaches that pair of cells.
struct QuickFace {
    double utol = 0.0;  // U towards L
    double ltou = 0.0;  // L towards U
    double ltoll = 0.0; // L towards LL
    double utouu = 0.0; // U towards UU
    double utoll = 0.0; // U towards LL (second neighbour)
    double ltouu = 0.0; // L towards UU (second neighbour)
    bool setutoll = false;
    bool setltouu = false;
};

// The values of the four cells of a line about a face: LL, L, U, UU.
struct LineValues {
    double ll, l, u, uu;
};

// lfirst: L is the first interior cell of its line; ulast: U is the last one. values: the four
// cells of the line for a quantity that must stay positive, whose face values are bounded
// (bounded_face_weights); nullptr for QUICK's fixed weights.
inline QuickFace quick_face(double flux, double conductance, bool lfirst, bool ulast,
                            const LineValues* values) {
    QuickFace c;
    c.utol = conductance;
    c.ltou = conductance;
    if (flux > 0.0) {
        if (!lfirst) {
            // The upwind cell is L, the downwind U, the far upwind LL.
            const FaceWeights w = values != nullptr ? bounded_face_weights(QUICK_WEIGHTS, values->l,
                                                                           values->u, values->ll)
                                                    : QUICK_WEIGHTS;
            c.utol += w.upwind * flux;
            c.utoll = w.far * flux;
            c.setutoll = true;
            c.ltoll -= w.far * flux;
            c.ltou -= w.downwind * flux;
        } else {
            c.utol += flux;
        }
    } else {
        if (!ulast) {
            // The upwind cell is U, the downwind L, the far upwind UU.
            const FaceWeights w = values != nullptr ? bounded_face_weights(QUICK_WEIGHTS, values->u,
                                                                           values->l, values->uu)
                                                    : QUICK_WEIGHTS;
            c.ltou -= w.upwind * flux;
            c.ltouu = -w.far * flux;
            c.setltouu = true;
            c.utouu += w.far * flux;
            c.utol += w.downwind * flux;
        } else {
            c.ltou -= flux;
        }
    }
    return c;
}

// The conductance of an i- or j-face and of a link face.
double lateral_conductance(double model, double gammalower, double gammaupper, double dlower,
                           double dupper, double area) {
    return model * diffusionfactorB * invschmidt[0] * 0.5 * (gammalower + gammaupper) * area /
           (dlower + dupper);
}

inline void add(double& entry, double value) {
    entry += value;
}

// Addition that another thread may make to the same entry at the same time.
inline void add_shared(double& entry, double value) {
#pragma omp atomic update
    entry += value;
}

// k-faces, bed and surface faces of the columns of cross-section i; bounded is the field of a
// positive quantity whose face values are bounded (nullptr: none).
void vertical_faces(int i, double model, double*** bounded) {
    const double factor = model * diffusionfactorA * invschmidt[0];
    for (int j = 2; j <= ynumber; j++) {
        for (int k = 2; k <= znumber - 1; k++) {
            const double conductance = factor * 0.5 * (vertvisc[i][j][k] + vertvisc[i][j][k + 1]) *
                                       planarea[i][j] / (halfdz[i][j][k] + halfdz[i][j][k + 1]);
            const double* const column = bounded != nullptr ? bounded[i][j] : nullptr;
            const LineValues values = column != nullptr ? LineValues{column[k - 1], column[k],
                                                                     column[k + 1], column[k + 2]}
                                                        : LineValues{};
            const QuickFace c = quick_face(flow3[i][j][k], conductance, k == 2, k + 1 == znumber,
                                           column != nullptr ? &values : nullptr);
            add(ab[i][j][k + 1], c.utol);
            add(at[i][j][k], c.ltou);
            add(ab[i][j][k], c.ltoll);
            add(at[i][j][k + 1], c.utouu);
            if (c.setutoll) {
                abb[i][j][k + 1] = c.utoll;
            }
            if (c.setltouu) {
                att[i][j][k] = c.ltouu;
            }
        }
        ab[i][j][2] = std::max(flow3[i][j][1], 0.0);
        at[i][j][znumber] = std::max(-flow3[i][j][znumber], 0.0);
        abb[i][j][2] = 0.0;
        att[i][j][znumber] = 0.0;
    }
}

// j-faces and the two sides of cross-section i (bounded as for the k-faces).
// A side linked to a seam cell continues its j-line across the link: the faces next to it are
// no ends of the line (their far upstream cell is the seam cell), and the side's own face is the
// link face (link_faces).
void lateral_faces(int i, double model, double*** bounded) {
    int s = 0, q = 0;
    const bool right = MBNo != 0 && link_cell(Pj1MB[i], s, q);
    const bool left = MBNo != 0 && link_cell(Pj2MB[i], s, q);
    for (int j = 2; j <= ynumber - 1; j++) {
        for (int k = 2; k <= znumber; k++) {
            const double conductance =
                lateral_conductance(model, eddyvisc[i][j][k], eddyvisc[i][j + 1][k],
                                    halfdy[i][j][k], halfdy[i][j + 1][k], areaj[i][j][k]);
            const LineValues values = bounded != nullptr
                                          ? LineValues{bounded[i][j - 1][k], bounded[i][j][k],
                                                       bounded[i][j + 1][k], bounded[i][j + 2][k]}
                                          : LineValues{};
            const QuickFace c =
                quick_face(flow2[i][j][k], conductance, j == 2 && !right, j + 1 == ynumber && !left,
                           bounded != nullptr ? &values : nullptr);
            add(as[i][j + 1][k], c.utol);
            add(an[i][j][k], c.ltou);
            add(as[i][j][k], c.ltoll);
            add(an[i][j + 1][k], c.utouu);
            if (c.setutoll) {
                ass[i][j + 1][k] = c.utoll;
            }
            if (c.setltouu) {
                ann[i][j][k] = c.ltouu;
            }
        }
    }
    inflow_only_sides(i, right, left);
}

// The link faces of every linked side, each on its line across the joint (linkface.h), with the
// conductance of a face inside a cross-section.
void link_faces(double model, double*** bounded) {
    const auto value = [bounded](ColumnIndex cell, int k) {
        return bounded != nullptr ? bounded[cell.i][cell.j][k] : 0.0;
    };
    for (int i = 2; i <= xnumber; i++) {
        for (const LinkSide side : {LinkSide::right, LinkSide::left}) {
            int s = 0, q = 0;
            if (!link_cell(side_link(i, side), s, q)) {
                continue;
            }
            for (int k = 2; k <= znumber; k++) {
                const LinkFace f = link_face(i, side, k, lateral_conductance, model);
                const LineValues values{value(f.lowerfar, k), value(f.lower, k), value(f.upper, k),
                                        value(f.upperfar, k)};
                // A line ends where the cell beyond the seam cell or inward of the side cell
                // does not exist.
                const QuickFace c =
                    quick_face(f.flux, f.conductance, f.dlowerfar < 0.0, f.dupperfar < 0.0,
                               bounded != nullptr ? &values : nullptr);
                *f.utol += c.utol;
                *f.ltou += c.ltou;
                *f.ltoll += c.ltoll;
                *f.utouu += c.utouu;
                if (c.setutoll) {
                    *f.utoll = c.utoll;
                }
                if (c.setltouu) {
                    *f.ltouu = c.ltouu;
                }
            }
        }
    }
}

} // namespace

// QUICK coefficients for the cross-sections istart..iend.
//
// Four team barriers, which every thread of the team reaches, also with an empty chunk:
//   1. each chunk clears its own cross-sections;  -- barrier: nothing is added before --
//   2. each chunk assembles its i-faces i = istart..min(iend, xnumber-1), the inflow or
//      outflow face it holds, and the k- and j-faces of its cross-sections;
//      -- barrier: every contribution is in before a cell is folded --
//   3. with block links, the chunk holding cross-section 2 adds every link face, whose cells
//      lie in any chunk; -- barrier --
//   4. each chunk folds its own cells; -- barrier --
//   5. each chunk cuts the couplings across walls and box faces that it assigned
//      (close_thirteen_point_faces).
// The i-faces at a chunk seam add into ae and aw of the first cell of the next chunk, which
// that chunk's own first face adds to at the same time: those additions are atomic. Every
// first-neighbour entry receives one addition from each of its two faces, and two additions
// to zero commute exactly, so the chunked result equals the serial one bit for bit.
void coeffe_quickOpenMP(int istart, int iend) {
    // Without the second-neighbour arrays the 13-point form does not exist: power law.
    if (aee == nullptr) {
        coeffe_powerlawOpenMP(istart, iend);
        return;
    }
    const double model = diffusion_model_factor();
    double*** const bounded = bounded_quantity();
    const int lastface = std::min(iend, xnumber - 1);
    const bool holdsfirst = istart <= 2 && 2 <= iend;
    const bool holdslast = istart <= xnumber && xnumber <= iend;

    clear_thirteen_point(istart, iend);
#pragma omp barrier

    for (int i = istart; i <= lastface; i++) {
        // The chunk's first and last faces touch cells that a neighbouring chunk's face also
        // adds to: cell istart (from the face istart-1|istart) and cell iend+1.
        const bool lowershared = i == istart;
        const bool uppershared = i == iend;
        // The side of a block joint ends the i-line of the last cross-section before it, as the
        // outflow face ends the grid's: the last cross-section assembles nothing across it (what
        // comes in through the side enters as the source of its G 7 record, blockside_sources),
        // and the face before it extrapolates nothing from beyond. Coupled by number, its
        // cells took the seam cross-section of another block, which lies along the side of other
        // cross-sections, for their downstream neighbour.
        // The face after it joins the side to the seam cross-section by number only: neither
        // cell takes anything from it, and the seam cells take their lower neighbour through
        // the link faces (link_faces). Assembled by number, the seam cells took a conductance
        // over the by-number half lengths and the convection of the side's flux for their
        // coupling towards the side cell, and none of the water that the link faces bring in:
        // a river turning into a side channel under QUICK did not converge (two blocks of the
        // channel: the residual of epsilon 2e2 after 2000 iterations).
        if (joint_side(i)) {
            continue;
        }
        const bool ulast = i + 1 == xnumber || joint_side(i + 1);
        for (int j = 2; j <= ynumber; j++) {
            // The far upstream cell of a seam cell's own upper face is the side cell across the
            // link (cell_behind_i), not the cross-section before it by number.
            const ColumnIndex behind = cell_behind_i(i, j);
            for (int k = 2; k <= znumber; k++) {
                const double conductance =
                    lateral_conductance(model, eddyvisc[i][j][k], eddyvisc[i + 1][j][k],
                                        halfdx[i][j][k], halfdx[i + 1][j][k], areai[i][j][k]);
                const LineValues values =
                    bounded != nullptr
                        ? LineValues{bounded[behind.i][behind.j][k], bounded[i][j][k],
                                     bounded[i + 1][j][k], bounded[i + 2][j][k]}
                        : LineValues{};
                const QuickFace c = quick_face(flow1[i][j][k], conductance, i == 2, ulast,
                                               bounded != nullptr ? &values : nullptr);
                // At the ends of the line the outer entries (ae of cross-section 2, aw of
                // cross-section xnumber) get nothing from a face: the inflow and outflow
                // faces assign them below.
                if (lowershared) {
                    add_shared(aw[i][j][k], c.ltou);
                    if (i != 2) {
                        add_shared(ae[i][j][k], c.ltoll);
                    }
                } else {
                    add(aw[i][j][k], c.ltou);
                    if (i != 2) {
                        add(ae[i][j][k], c.ltoll);
                    }
                }
                if (uppershared) {
                    add_shared(ae[i + 1][j][k], c.utol);
                    if (i + 1 != xnumber) {
                        add_shared(aw[i + 1][j][k], c.utouu);
                    }
                } else {
                    add(ae[i + 1][j][k], c.utol);
                    if (i + 1 != xnumber) {
                        add(aw[i + 1][j][k], c.utouu);
                    }
                }
                if (c.setutoll) {
                    aee[i + 1][j][k] = c.utoll;
                }
                if (c.setltouu) {
                    aww[i][j][k] = c.ltouu;
                }
            }
        }
    }
    // Inflow and outflow faces of the grid: first order, inflow only, no second neighbour.
    if (holdslast) {
        for (int j = 2; j <= ynumber; j++) {
            for (int k = 2; k <= znumber; k++) {
                aw[xnumber][j][k] = std::max(-flow1[xnumber][j][k], 0.0);
                aww[xnumber][j][k] = 0.0;
            }
        }
    }
    if (holdsfirst) {
        for (int j = 2; j <= ynumber; j++) {
            for (int k = 2; k <= znumber; k++) {
                ae[2][j][k] = std::max(flow1[1][j][k], 0.0);
                aee[2][j][k] = 0.0;
            }
        }
    }
    for (int i = istart; i <= iend; i++) {
        vertical_faces(i, model, bounded);
        lateral_faces(i, model, bounded);
    }
#pragma omp barrier
    // The link faces reach the cells of other chunks: the chunk holding cross-section 2 adds
    // them all after every other face is in, in the order of the serial call.
    if (MBNo != 0 && holdsfirst) {
        link_faces(model, bounded);
    }
#pragma omp barrier
    close_thirteen_point_faces(istart, iend);
}

// Serial twin: the same assembly over every cross-section.
void coeffe_quick() {
    coeffe_quickOpenMP(2, xnumber);
}
