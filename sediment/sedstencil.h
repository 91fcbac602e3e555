// Addressing shared by the suspended-sediment solvers: the coefficient rows of one size in one
// cell column, the neighbour columns of the concentration with the block links, and the
// clearing of blocked boxes and dry columns that the single-block paths make before they sweep.
//
// The sediment equation of size n in cell P (volume fluxes, m3/s):
//   apsed c_P = ae c(i-1) + aw c(i+1) + as c(j-1) + an c(j+1) + absed c(k-1) + atsed c(k+1)
//             [+ aee c(i-2) + aww c(i+2) + ass c(j-2) + ann c(j+2) + abbsed c(k-2)
//                + attsed c(k+2)]                                    (second-order upwind)
//             + source
// The horizontal coefficients are shared by every size, the vertical ones and the centre
// belong to the size.
#pragma once

#include "common/arrays.h"
#include "common/control.h"
#include "common/grid.h"
#include "equations/stencil.h"

// Coefficient rows (all k) of size n in the column (i, j), in the row set of the flow
// equations: ab, at, abb, att hold absed, atsed, abbsed, attsed of the size and wap its centre
// coefficient apsed. The far neighbours are null in the 7-point form.
template <bool thirteen> inline CoefficientRows sediment_rows(int n, int i, int j) {
    CoefficientRows rows;
    rows.ae = ae[i][j];
    rows.aw = aw[i][j];
    rows.as = as[i][j];
    rows.an = an[i][j];
    rows.ab = absed[n][i][j];
    rows.at = atsed[n][i][j];
    if constexpr (thirteen) {
        rows.aee = aee[i][j];
        rows.aww = aww[i][j];
        rows.ass = ass[i][j];
        rows.ann = ann[i][j];
        rows.abb = abbsed[n][i][j];
        rows.att = attsed[n][i][j];
    } else {
        rows.aee = rows.aww = rows.ass = rows.ann = rows.abb = rows.att = nullptr;
    }
    rows.wap = apsed[n][i][j];
    rows.source = source[i][j];
    return rows;
}

// Concentration columns (all k) of one size around the column (i, j): the neighbours of the
// flow equations' addressing (neighbour_indices, equations/stencil.h), with the block links,
// since the water-flow schemes that serve second-order upwind and block links assemble the
// coefficients for those partners.
template <bool thirteen, bool links>
inline NeighbourRows sediment_columns(double*** field, int i, int j) {
    return neighbour_rows<thirteen, links>(field, i, j);
}

// Sum of the neighbour terms and the source of level k (the right-hand side of the point
// update, before the division by apsed).
template <bool thirteen>
inline double sediment_inflow(const CoefficientRows& a, const NeighbourRows& c, int k) {
    double sum = a.ae[k] * c.im1[k] + a.aw[k] * c.ip1[k] + a.as[k] * c.jm1[k] + a.an[k] * c.jp1[k] +
                 a.ab[k] * c.centre[k - 1] + a.at[k] * c.centre[k + 1];
    if constexpr (thirteen) {
        sum += a.aee[k] * c.im2[k] + a.aww[k] * c.ip2[k] + a.ass[k] * c.jm2[k] +
               a.ann[k] * c.jp2[k] + a.abb[k] * c.centre[k - 2] + a.att[k] * c.centre[k + 2];
    }
    return sum + a.source[k];
}

// Second-order upwind (F 27 = 1) gives a face between the upstream cell L and the downstream
// cell U the value extrapolated from L and the cell LL beyond it: U's coefficient towards LL
// (aee, aww, ass, ann of U) and, with the opposite sign, the extra outflow of L, which the
// assembly added to L's own coefficient towards LL. Folding the face to first order takes both
// back: U's coefficient towards LL joins its coefficient towards L, and L's coefficient towards
// LL loses the extra outflow, so that L sends what U receives. L and LL are U's first and
// second neighbours of the solvers' addressing (across a block link too), and L's coefficient
// towards LL the one of its first neighbours that is LL. The sides say which faces of cell
// (i, j, k), by the direction of their L from U: lowi (i-1), highi (i+1), lowj (j-1), highj.
struct FoldSides {
    bool lowi, highi, lowj, highj;
};
void fold_to_first_order(int i, int j, int k, FoldSides sides);

// Concentrations below this magnitude are stored as exact zeros by the sweeps that floor: it
// keeps denormal numbers out of the fields that decay away from a source.
inline constexpr double SEDIMENT_FLOOR = 1.0e-100;

inline double sediment_floor(double value) {
    return (value < SEDIMENT_FLOOR && value > -SEDIMENT_FLOOR) ? 0.0 : value;
}

// The size being solved, sedsize, checked against the sizes of the arrays: a size outside
// 1..nsizes is a broken call of the time loop and ends the run.
int solved_size();

// Clears the concentration of size n in every blocked box of G 13 (bounds included, whatever
// the type of the box): no sediment is carried inside solid structures. The reader holds the
// boxes within the grid.
void clear_outblocks(int n);

// With a free surface that may fall dry (F 36 != 0) a dry column carries no suspended
// sediment: conc[n] times columnflag for the levels 3..znumber of every interior column. The
// bed cell keeps its value: it still exchanges with the bed.
void apply_columnflags(int n);
