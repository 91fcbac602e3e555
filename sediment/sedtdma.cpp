// Line-by-line solver of the suspended-sediment equation of one size (sedsize), levels
// 3..znumber, 7-point form. Along a line the equation of the cell at position m is
//
//   apsed c(m) = a_back c(m-1) + a_fwd c(m+1) + rhs(m),
//   rhs = source + the four neighbour terms across the line, from the current conc,
//
// a tridiagonal system solved by the Thomas algorithm of the flow equations' line solver
// (thomas_line, equations/stencil.h; Patankar 1980, ch. 7) between the two boundary cells of the
// line, which are read and never written.
//
// Stages, each after the clearing of the blocked boxes (G 13) and, with a free surface
// (F 36 != 0), of the dry columns:
//  one block: lines along j (for each level, cross-sections ascending then descending), lines
//  along i (for each level, points ascending then descending), lines along k from the bed cell
//  (for each cross-section, points ascending then descending);
//  several blocks: the i-lines and the k-lines only, the block sides entering the right-hand
//  side through the link maps (a j-line would end at a block side; an i-line breaks at a seam
//  cell, whose i-1 neighbour lies in another block).
// Solving every line but the last twice carries the information both ways across the lines.
//
// The selector sedTDMA is 0 after the control file is read, so the time loops and the
// suspended-load iteration take the point solver; this is the alternative it names.
#include "sediment/sediment.h"

#include "common/arrays.h"
#include "common/control.h"
#include "common/grid.h"
#include "common/runstate.h"
#include "equations/stencil.h"
#include "sediment/sedstencil.h"

namespace {

// The Thomas algorithm of the line solvers (thomas_line) over the positions first..last, its
// work vectors from the thread's scratch: equation(m) gives the equation of position m, value(m)
// its concentration; before and after are the boundary values beyond the ends. A cell without any
// coupling and without a centre coefficient has no equation: it keeps its concentration and is
// a boundary value for the rest of the line.
template <class Equation, class Value>
void solve_line(int first, int last, double before, double after, Equation&& equation,
                Value&& value) {
    const std::size_t length = line_length();
    double* p = solver_scratch(2 * length);
    double* q = p + length;
    thomas_line<EmptyPivot::KeepsValue>(first, last, before, after, p, q, equation, value);
}

// Line along j through cross-section i at level k.
void j_line(double*** c, int n, int i, int k) {
    solve_line(
        2, ynumber, c[i][1][k], c[i][ynumber + 1][k],
        [&](int j) {
            return LineEquation{as[i][j][k], an[i][j][k], apsed[n][i][j][k],
                                aw[i][j][k] * c[i + 1][j][k] + ae[i][j][k] * c[i - 1][j][k] +
                                    atsed[n][i][j][k] * c[i][j][k + 1] +
                                    absed[n][i][j][k] * c[i][j][k - 1] + source[i][j][k]};
        },
        [&](int j) -> double& { return c[i][j][k]; });
}

// Line along i through point j at level k; the side neighbours through the links. A seam
// cell's i-1 neighbour is the side cell of another block, not the cell before it on the line:
// the line breaks there and the side cell's value enters the right-hand side.
template <bool links> void i_line(double*** c, int n, int j, int k) {
    solve_line(
        2, xnumber, c[1][j][k], c[xnumber + 1][j][k],
        [&](int i) {
            const NeighbourRows cols = sediment_columns<false, links>(c, i, j);
            LineEquation cell{ae[i][j][k], aw[i][j][k], apsed[n][i][j][k],
                              an[i][j][k] * cols.jp1[k] + as[i][j][k] * cols.jm1[k] +
                                  atsed[n][i][j][k] * c[i][j][k + 1] +
                                  absed[n][i][j][k] * c[i][j][k - 1] + source[i][j][k]};
            if (links && Pi1MB[i][j][0] != 0) {
                cell.rhs += cell.back * cols.im1[k];
                cell.back = 0.0;
            }
            return cell;
        },
        [&](int i) -> double& { return c[i][j][k]; });
}

// Line along k in the column (i, j), from the bed cell (the boundary below) to the surface.
template <bool links> void k_line(double*** c, int n, int i, int j) {
    const NeighbourRows cols = sediment_columns<false, links>(c, i, j);
    const CoefficientRows a = sediment_rows<false>(n, i, j);
    double* column = cols.centre;
    solve_line(
        3, znumber, column[2], column[znumber + 1],
        [&](int k) {
            return LineEquation{a.ab[k], a.at[k], a.wap[k],
                                a.an[k] * cols.jp1[k] + a.as[k] * cols.jm1[k] +
                                    a.aw[k] * cols.ip1[k] + a.ae[k] * cols.im1[k] + a.source[k]};
        },
        [&](int k) -> double& { return column[k]; });
}

void clear_before_stage(int n) {
    clear_outblocks(n);
    if (surface_free()) {
        apply_columnflags(n);
    }
}

template <bool links> void i_lines(double*** c, int n) {
    for (int k = 3; k <= znumber; k++) {
        for (int j = 2; j <= ynumber; j++) {
            i_line<links>(c, n, j, k);
        }
        for (int j = ynumber - 1; j >= 2; j--) {
            i_line<links>(c, n, j, k);
        }
    }
}

template <bool links> void k_lines(double*** c, int n) {
    for (int i = 2; i <= xnumber; i++) {
        for (int j = 2; j <= ynumber; j++) {
            k_line<links>(c, n, i, j);
        }
        for (int j = ynumber - 1; j >= 2; j--) {
            k_line<links>(c, n, i, j);
        }
    }
}

} // namespace

void SedimentTDMA() {
    if (debugmode != 'E') {
        set_steptext(" TDMA sediment solver ");
    }
    if (conc == nullptr) {
        return;
    }
    const int n = solved_size();
    double*** c = conc[n];
    if (MBNo == 0) {
        clear_before_stage(n);
        for (int k = 3; k <= znumber; k++) {
            for (int i = 2; i <= xnumber; i++) {
                j_line(c, n, i, k);
            }
            for (int i = xnumber - 1; i >= 2; i--) {
                j_line(c, n, i, k);
            }
        }
        clear_before_stage(n);
        i_lines<false>(c, n);
        clear_before_stage(n);
        k_lines<false>(c, n);
    } else {
        clear_before_stage(n);
        i_lines<true>(c, n);
        clear_before_stage(n);
        k_lines<true>(c, n);
    }
}
