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

// The columns around the column (i, j), in index space; with links the block sides take theirs
// through the maps (a map entry is set when its first index is not 0):
// - a seam cell (Pi1MB[i][j] set) takes i-1 from the side cell (e0, e1) of the block it
//   touches and i-2 from the cell (e0, e2) behind that one;
// - the cell at j = 2 of a cross-section whose right side is joined (Pj1MB[i] = (e0, e1))
//   takes j-1 from the seam cell (e0, e1) and j-2 from the cell after it along its own grid
//   line, (e0+1, e1): the seam cell meets the side through its i-1 face, so moving away from
//   the side is moving along i in the other block; likewise j+1, j+2 at j = ynumber through
//   Pj2MB[i];
// - the neighbour i+1 and the vertical neighbours are never taken through a map.
// The second neighbours (i-2, i+2, j-2, j+2) belong to the 13-point form.
struct ColumnIndex {
    int i;
    int j;
};
struct NeighbourColumns {
    ColumnIndex im1, ip1, jm1, jp1, im2, ip2, jm2, jp2;
};

template <bool links> inline NeighbourColumns sediment_neighbours(int i, int j) {
    NeighbourColumns n{{i - 1, j}, {i + 1, j}, {i, j - 1}, {i, j + 1},
                       {i - 2, j}, {i + 2, j}, {i, j - 2}, {i, j + 2}};
    if constexpr (links) {
        const int* seam = Pi1MB[i][j];
        if (seam[0] != 0) {
            n.im1 = {seam[0], seam[1]};
            n.im2 = {seam[0], seam[2]};
        }
        const int* right = Pj1MB[i];
        if (j == 2 && right[0] != 0) {
            n.jm1 = {right[0], right[1]};
            n.jm2 = {right[0] + 1, right[1]};
        }
        const int* left = Pj2MB[i];
        if (j == ynumber && left[0] != 0) {
            n.jp1 = {left[0], left[1]};
            n.jp2 = {left[0] + 1, left[1]};
        }
    }
    return n;
}

// Concentration columns (all k) of one size around the column (i, j), at the columns of
// sediment_neighbours.
template <bool thirteen, bool links>
inline NeighbourRows sediment_columns(double*** field, int i, int j) {
    const NeighbourColumns n = sediment_neighbours<links>(i, j);
    NeighbourRows rows;
    rows.centre = field[i][j];
    rows.im1 = field[n.im1.i][n.im1.j];
    rows.ip1 = field[n.ip1.i][n.ip1.j];
    rows.jm1 = field[n.jm1.i][n.jm1.j];
    rows.jp1 = field[n.jp1.i][n.jp1.j];
    if constexpr (thirteen) {
        rows.im2 = field[n.im2.i][n.im2.j];
        rows.ip2 = field[n.ip2.i][n.ip2.j];
        rows.jm2 = field[n.jm2.i][n.jm2.j];
        rows.jp2 = field[n.jp2.i][n.jp2.j];
    } else {
        rows.im2 = rows.ip2 = rows.jm2 = rows.jp2 = nullptr;
    }
    return rows;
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
// LL loses the extra outflow, so that L sends what U receives. Across block links L is no index
// neighbour of U; there only U's half is folded. The sides say which faces of cell (i, j, k),
// by the direction of their L from U: lowi (L = i-1), highi (i+1), lowj (j-1), highj (j+1).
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
