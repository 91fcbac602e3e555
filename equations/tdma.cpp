// Line-by-line solver: one sweep solves the discretised equation exactly along every grid
// line of one direction, the neighbours off the line held at their newest values, for the
// i-lines, the j-lines and the k-lines in turn (Patankar 1980, ch. 7). Along a line the
// equation of cell l is
//
//   wap(l) f(l) = a_back(l) f(l-1) + a_fwd(l) f(l+1) + S(l),
//   S = source + sum of the off-line neighbour terms (all six second neighbours in the 13-point
//       form, the two on the line included, taken before the line is solved),
//
// a tridiagonal system solved by the Thomas algorithm between the two boundary cells of the
// line, which are read and never written. The 1e-20 added to every pivot keeps an empty line
// (all coefficients 0) from dividing by zero. A fixed cell (wap >= 1e15) is solved like any
// other: its coefficients make it keep its value, and the line on either side of it sees that
// value as a boundary.
//
// Order of one sweep: i-lines for each k with j ascending then descending; j-lines for each k
// with i ascending then descending; k-lines for each i with j ascending then descending. Every
// line but the last of an ascending pass is solved twice, which carries information both ways
// across the lines. On a multi-block grid the block sides take their neighbours through the
// link maps, and a j-line starts (ends) on the seam cell linked to its side.
//
// Serial only: the line recursion and the order of the lines leave nothing to split cheaply.
#include "common/arrays.h"
#include "common/control.h"
#include "common/equation.h"
#include "common/grid.h"
#include "common/log.h"
#include "common/runstate.h"
#include "equations/equations.h"
#include "equations/stencil.h"

namespace {

constexpr double PIVOT_GUARD = 1.0e-20;

// Position n of the ascending-then-descending order of the lines 2..last: 2, 3, .., last,
// last - 1, .., 2 (2 * last - 3 lines).
inline int line_order(int n, int last) {
    return n < last - 1 ? 2 + n : 2 * last - 2 - n;
}

// Off-line second-neighbour terms of the 13-point form.
template <bool thirteen>
inline double second_neighbours(const CoefficientSet& set, const NeighbourRows& rows, std::size_t c,
                                int k) {
    if constexpr (thirteen) {
        const double* fc = rows.centre;
        return set.aee[c] * rows.im2[k] + set.aww[c] * rows.ip2[k] + set.ass[c] * rows.jm2[k] +
               set.ann[c] * rows.jp2[k] + set.abb[c] * fc[k - 2] + set.att[c] * fc[k + 2];
    } else {
        return 0.0;
    }
}

// The line of cells i = 2..xnumber at (j, k). A seam cell's i-1 neighbour is not the cell
// before it on the line but the side cell of the block it touches: there the recursion is cut,
// and that neighbour enters as an off-line term, so that the line solves the linked equations.
template <bool thirteen, bool links>
void solve_iline(const CoefficientSet& set, int j, int k, double* p, double* q) {
    p[1] = 0.0;
    q[1] = f[1][j][k];
    for (int i = 2; i <= xnumber; i++) {
        const NeighbourRows rows = neighbour_rows<thirteen, links>(f, i, j);
        const std::size_t c = set.column(i, j) + k;
        double offline = set.source[c] + set.as[c] * rows.jm1[k] + set.an[c] * rows.jp1[k] +
                         set.ab[c] * rows.centre[k - 1] + set.at[c] * rows.centre[k + 1] +
                         second_neighbours<thirteen>(set, rows, c, k);
        double back = set.ae[c];
        if constexpr (links) {
            if (linked_behind<thirteen>(i, j)) {
                offline += back * rows.im1[k];
                back = 0.0;
            }
        }
        const double pivot = set.wap[c] - p[i - 1] * back + PIVOT_GUARD;
        p[i] = set.aw[c] / pivot;
        q[i] = (offline + back * q[i - 1]) / pivot;
    }
    double next = f[xnumber + 1][j][k];
    for (int i = xnumber; i >= 2; i--) {
        next = p[i] * next + q[i];
        f[i][j][k] = next;
    }
}

// The line of cells j = 2..ynumber at (i, k); its ends are the seam cells of linked sides.
template <bool thirteen, bool links>
void solve_jline(const CoefficientSet& set, int i, int k, double* p, double* q) {
    const int* right = Pj1MB[i];
    const int* left = Pj2MB[i];
    p[1] = 0.0;
    q[1] = (links && right[0] != 0) ? f[right[0]][right[1]][k] : f[i][1][k];
    for (int j = 2; j <= ynumber; j++) {
        const NeighbourRows rows = neighbour_rows<thirteen, links>(f, i, j);
        const std::size_t c = set.column(i, j) + k;
        const double offline = set.source[c] + set.ae[c] * rows.im1[k] + set.aw[c] * rows.ip1[k] +
                               set.ab[c] * rows.centre[k - 1] + set.at[c] * rows.centre[k + 1] +
                               second_neighbours<thirteen>(set, rows, c, k);
        const double pivot = set.wap[c] - p[j - 1] * set.as[c] + PIVOT_GUARD;
        p[j] = set.an[c] / pivot;
        q[j] = (offline + set.as[c] * q[j - 1]) / pivot;
    }
    double next = (links && left[0] != 0) ? f[left[0]][left[1]][k] : f[i][ynumber + 1][k];
    for (int j = ynumber; j >= 2; j--) {
        next = p[j] * next + q[j];
        f[i][j][k] = next;
    }
}

// The line of cells k = 2..znumber at (i, j): one contiguous column.
template <bool thirteen, bool links>
void solve_kline(const CoefficientSet& set, int i, int j, double* p, double* q) {
    const NeighbourRows rows = neighbour_rows<thirteen, links>(f, i, j);
    const std::size_t o = set.column(i, j);
    double* fc = rows.centre;
    p[1] = 0.0;
    q[1] = fc[1];
    for (int k = 2; k <= znumber; k++) {
        const std::size_t c = o + k;
        const double offline = set.source[c] + set.ae[c] * rows.im1[k] + set.aw[c] * rows.ip1[k] +
                               set.as[c] * rows.jm1[k] + set.an[c] * rows.jp1[k] +
                               second_neighbours<thirteen>(set, rows, c, k);
        const double pivot = set.wap[c] - p[k - 1] * set.ab[c] + PIVOT_GUARD;
        p[k] = set.at[c] / pivot;
        q[k] = (offline + set.ab[c] * q[k - 1]) / pivot;
    }
    double next = fc[znumber + 1];
    for (int k = znumber; k >= 2; k--) {
        next = p[k] * next + q[k];
        fc[k] = next;
    }
}

template <bool thirteen, bool links> void line_sweep() {
    const CoefficientSet set = coefficient_set(thirteen);
    const std::size_t length = line_length();
    double* p = solver_scratch(2 * length);
    double* q = p + length;
    for (int k = 2; k <= znumber; k++) {
        for (int n = 0; n < 2 * ynumber - 3; n++) {
            solve_iline<thirteen, links>(set, line_order(n, ynumber), k, p, q);
        }
    }
    for (int k = 2; k <= znumber; k++) {
        for (int n = 0; n < 2 * xnumber - 3; n++) {
            solve_jline<thirteen, links>(set, line_order(n, xnumber), k, p, q);
        }
    }
    for (int i = 2; i <= xnumber; i++) {
        for (int n = 0; n < 2 * ynumber - 3; n++) {
            solve_kline<thirteen, links>(set, i, line_order(n, ynumber), p, q);
        }
    }
}

} // namespace

void WaterTDMA() {
    if (!boogie_available()) {
        set_statustext("%s", LOG_OPEN_ERROR);
        return;
    }
    const bool thirteen = thirteenpoint(equation);
    const bool links = MBNo > 0;
    if (thirteen && links) {
        line_sweep<true, true>();
    } else if (thirteen) {
        line_sweep<true, false>();
    } else if (links) {
        line_sweep<false, true>();
    } else {
        line_sweep<false, false>();
    }
}
