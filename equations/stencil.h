// Addressing shared by the residual, the block correction and the linear solvers: the fixed-cell
// test, the coefficient set reached through one common offset, the neighbour rows of a cell
// column (i, j) with the block links of a multi-block grid, the per-thread scratch and the copies
// of the cross-sections beyond a thread's block.
//
// Every coefficient array is one contiguous block of (xnumber+2) x (ynumber+2) x (znumber+2)
// doubles, so the element (i, j, k) of all of them lies at the same distance from the first
// element; a sweep computes that distance once per column and walks k contiguously. The field
// f is always reached through its own pointer table (it may be any transported field).
#pragma once

#include "common/arrays.h"
#include "common/constants.h"
#include "common/equation.h"
#include "common/grid.h"

#include <cmath>
#include <cstddef>
#include <vector>

// A cell whose centre coefficient reaches FIXED_WAP holds a prescribed value. A centre
// coefficient that is infinite or not a number is a broken equation, never a fixed cell:
// (centre - centre) is 0 only for a finite value.
inline bool fixed_cell(double centre) {
    // Both tests are made (no short cut), so that loops over cells stay free of branches.
    return static_cast<bool>(static_cast<int>(centre >= FIXED_WAP) &
                             static_cast<int>(centre - centre == 0.0));
}

// Where the coefficients of the cells of plane p (of one index direction) enter the plane
// system of the block correction, which couples a plane to its two neighbouring planes only.
// A coefficient towards a neighbour in the same plane cancels against the centre when that
// neighbour is an interior cell that moves with the plane; towards the next or the previous
// plane it is the forward or backward coupling; towards any other plane, or a neighbour that
// does not move, it stays in the diagonal: that neighbour is held as a boundary value of the
// plane system. The plane of a neighbour is that of the cell itself, through a block link as
// well. Read by number, the seam cells of a joint coupled their plane to the last cross-section
// of the block before them, which they do not touch.
struct PlaneCoupling {
    int plane;
    double inplane = 0.0;
    double forward = 0.0;
    double backward = 0.0;

    void add(double coefficient, int neighbourplane, bool interior) {
        if (neighbourplane == plane) {
            inplane += interior ? coefficient : 0.0;
        } else if (neighbourplane == plane + 1) {
            forward += coefficient;
        } else if (neighbourplane == plane - 1) {
            backward += coefficient;
        }
    }
};

// Rows of the coefficient arrays of the current equation: from their first element (the whole
// set) or from the element (i, j, 0) of one column. The second neighbours are null in the
// 7-point form.
struct CoefficientRows {
    const double* ae;
    const double* aw;
    const double* as;
    const double* an;
    const double* ab;
    const double* at;
    const double* aee; // second neighbours: null in the 7-point form
    const double* aww;
    const double* ass;
    const double* ann;
    const double* abb;
    const double* att;
    const double* wap;
    const double* source;
};

// The coefficient set of the current equation through the common offset.
struct CoefficientSet : CoefficientRows {
    const double* apinv;
    std::size_t plane; // elements per cross-section, (ynumber+2)(znumber+2)
    std::size_t row;   // elements per column, znumber+2

    // Offset of the element (i, j, 0); add k for the cell (i, j, k).
    std::size_t column(int i, int j) const {
        return static_cast<std::size_t>(i) * plane + static_cast<std::size_t>(j) * row;
    }
};

inline CoefficientSet coefficient_set(bool thirteen) {
    CoefficientSet set;
    set.ae = ae[0][0];
    set.aw = aw[0][0];
    set.as = as[0][0];
    set.an = an[0][0];
    set.ab = ab[0][0];
    set.at = at[0][0];
    set.aee = thirteen ? aee[0][0] : nullptr;
    set.aww = thirteen ? aww[0][0] : nullptr;
    set.ass = thirteen ? ass[0][0] : nullptr;
    set.ann = thirteen ? ann[0][0] : nullptr;
    set.abb = thirteen ? abb[0][0] : nullptr;
    set.att = thirteen ? att[0][0] : nullptr;
    set.wap = wap[0][0];
    set.source = source[0][0];
    set.apinv = apinv != nullptr ? apinv[0][0] : nullptr;
    set.row = static_cast<std::size_t>(znumber) + 2;
    set.plane = (static_cast<std::size_t>(ynumber) + 2) * set.row;
    return set;
}

// The rows (all k) of the neighbours of the cell column (i, j) in the field: im1 is the
// column at i-1, jp2 the one at j+2, and so on; centre is the column itself, whose k
// neighbours are its own elements.
struct NeighbourRows {
    double* centre;
    const double* im1;
    const double* ip1;
    const double* jm1;
    const double* jp1;
    const double* im2;
    const double* ip2;
    const double* jm2;
    const double* jp2;
};

// The columns around the cell column (i, j) in index space; with links, the sides of a block
// take their neighbours through the link maps. A link record is present when its first entry
// is not 0.
//
// 7-point: a seam cell (Pi1MB) takes i-1 from the side cell of the block it touches; a cell on
// the side j = 2 (j = ynumber) takes j-1 (j+1) from the seam cell that Pj1MB (Pj2MB) gives.
// 13-point: the cell behind a seam cell takes i-2 from the side cell; a seam cell takes i-1
// from the side cell and i-2 from the next cell inward; a linked side gives j-1 and j-2 of the
// cell at j = 2 (the seam cell and the one after it along i) and j-2 of the cell at j = 3, and
// likewise j+1, j+2 at j = ynumber and j+2 at j = ynumber - 1. In the 7-point form the second
// neighbours are the index ones and serve no equation.
struct ColumnIndex {
    int i;
    int j;
};
struct NeighbourIndices {
    ColumnIndex im1, ip1, jm1, jp1, im2, ip2, jm2, jp2;
};

template <bool thirteen, bool links> inline NeighbourIndices neighbour_indices(int i, int j) {
    NeighbourIndices n{{i - 1, j}, {i + 1, j}, {i, j - 1}, {i, j + 1},
                       {i - 2, j}, {i + 2, j}, {i, j - 2}, {i, j + 2}};
    if constexpr (links) {
        const int* seam = Pi1MB[i][j];
        const int* right = Pj1MB[i];
        const int* left = Pj2MB[i];
        if constexpr (thirteen) {
            const int* behind = Pi1MB[i - 1][j];
            if (behind[0] != 0) {
                n.im2 = {behind[0], behind[1]};
            } else if (seam[0] != 0) {
                n.im1 = {seam[0], seam[1]};
                n.im2 = {seam[0], seam[2]};
            }
            if (right[0] != 0) {
                if (j == 2) {
                    n.jm1 = {right[0], right[1]};
                    n.jm2 = {right[0] + 1, right[1]};
                } else if (j == 3) {
                    n.jm2 = {right[0], right[1]};
                }
            }
            if (left[0] != 0) {
                if (j == ynumber) {
                    n.jp1 = {left[0], left[1]};
                    n.jp2 = {left[0] + 1, left[1]};
                } else if (j == ynumber - 1) {
                    n.jp2 = {left[0], left[1]};
                }
            }
        } else {
            if (seam[0] != 0) {
                n.im1 = {seam[0], seam[1]};
            }
            if (j == 2 && right[0] != 0) {
                n.jm1 = {right[0], right[1]};
            }
            if (j == ynumber && left[0] != 0) {
                n.jp1 = {left[0], left[1]};
            }
        }
    }
    return n;
}

// The neighbour rows of (i, j) by neighbour_indices. column(a, b) gives the first element
// (level 0) of the column (a, b) of the field in whatever layout the caller keeps it;
// neighbour_rows below is the rule on the field's own table.
template <bool thirteen, bool links, class Column>
inline NeighbourRows neighbour_columns(Column&& column, int i, int j) {
    const NeighbourIndices n = neighbour_indices<thirteen, links>(i, j);
    NeighbourRows rows;
    rows.centre = column(i, j);
    rows.im1 = column(n.im1.i, n.im1.j);
    rows.ip1 = column(n.ip1.i, n.ip1.j);
    rows.jm1 = column(n.jm1.i, n.jm1.j);
    rows.jp1 = column(n.jp1.i, n.jp1.j);
    if constexpr (thirteen) {
        rows.im2 = column(n.im2.i, n.im2.j);
        rows.ip2 = column(n.ip2.i, n.ip2.j);
        rows.jm2 = column(n.jm2.i, n.jm2.j);
        rows.jp2 = column(n.jp2.i, n.jp2.j);
    } else {
        rows.im2 = rows.ip2 = rows.jm2 = rows.jp2 = nullptr;
    }
    return rows;
}

template <bool thirteen, bool links>
inline NeighbourRows neighbour_rows(double*** field, int i, int j) {
    return neighbour_columns<thirteen, links>([field](int a, int b) { return field[a][b]; }, i, j);
}

// Keeps the pivot of an empty line (every coefficient 0) of the Thomas algorithm from dividing by
// zero.
inline constexpr double PIVOT_GUARD = 1.0e-20;
// Magnitude below which a flushing sweep writes 0: denormal numbers are slow on every processor,
// and fields that decay towards zero (k and epsilon far from walls) would fill with them.
inline constexpr double FLUSH_LIMIT = 1.0e-30;

// The equation of one cell m of a grid line: centre f(m) = back f(m-1) + fwd f(m+1) + rhs, rhs
// holding the source and the neighbour terms off the line.
struct LineEquation {
    double back;
    double fwd;
    double centre;
    double rhs;
};

// What the Thomas algorithm does with a cell whose pivot vanishes.
enum class EmptyPivot {
    // Every pivot carries PIVOT_GUARD: an empty line (every coefficient 0) of a flow equation
    // gives finite values instead of dividing by zero.
    Guarded,
    // A cell whose pivot is exactly 0 has no equation (a suspended-sediment cell without any
    // coupling and without a centre coefficient): it keeps its value, which is a boundary value
    // for the rest of the line.
    KeepsValue,
};

// The Thomas algorithm (Patankar 1980, ch. 7) along the cells first..last of one grid line:
// equation(m) gives the LineEquation of cell m, value(m) a reference to its unknown; before and
// after are the boundary values beyond the two ends, which are read and never written. Forward
// elimination f(m) = p(m) f(m+1) + q(m) with the pivot centre - p(m-1) back, then back
// substitution from after. p and q are work vectors indexed by cell, first - 1 .. last.
template <EmptyPivot empty, class Equation, class Value>
inline void thomas_line(int first, int last, double before, double after, double* p, double* q,
                        Equation&& equation, Value&& value) {
    p[first - 1] = 0.0;
    q[first - 1] = before;
    for (int m = first; m <= last; m++) {
        const LineEquation cell = equation(m);
        double pivot = cell.centre - p[m - 1] * cell.back;
        if constexpr (empty == EmptyPivot::Guarded) {
            pivot += PIVOT_GUARD;
        } else if (pivot == 0.0) {
            p[m] = 0.0;
            q[m] = value(m);
            continue;
        }
        p[m] = cell.fwd / pivot;
        q[m] = (cell.rhs + cell.back * q[m - 1]) / pivot;
    }
    double next = after;
    for (int m = last; m >= first; m--) {
        next = p[m] * next + q[m];
        value(m) = next;
    }
}

// The column (i, j), whose first element is at offset o of the coefficient set, solved exactly
// along k with its horizontal neighbours held at their values in rows: the k-lines of the line
// solver and the columns of the column Gauss-Seidel. The equation of cell k is
//
//   wap f(k) - ab f(k-1) - at f(k+1) = ae f(i-1) + aw f(i+1) + as f(j-1) + an f(j+1)
//                                      [+ the six second-neighbour terms, 13-point form] + source,
//
// a tridiagonal system solved by the Thomas algorithm between the bed and surface ghosts f(1)
// and f(znumber + 1), which are read and never written. The pivots need no guard beyond
// PIVOT_GUARD: wap holds at least the sum of the neighbour coefficients, and a fixed cell (1e30)
// keeps its value. In the 13-point form the second neighbours along k (f(k-2), f(k+2)) are taken
// as they were before the column is solved. With flush, values below FLUSH_LIMIT are written as 0.
//
// The elimination is split in two. The factoring makes what depends on the coefficients alone:
// the reciprocal of each pivot and the ratio at / pivot. Each pivot waits on the one below it, a
// chain of one division a cell whose latency bounds the solve; every solver that solves a column
// more than once with the same coefficients (the column Gauss-Seidel: two passes a sweep; the
// line solver: each k-line twice a sweep) factors it once a call and keeps the factors.
// solve_factored_column then carries the right-hand side up the column and substitutes back
// down, a chain of multiplications and additions only. The arithmetic is that of a single pass
// that divided once per cell into a reciprocal, operation for operation.
//
// Layout of the factors of the cross-sections istart..iend (the work of one block of
// cross-sections): a right-hand side vector of znumber + 2 doubles, then for every column, i
// outer and j inner, the reciprocals of its pivots and then its ratios, znumber + 2 doubles
// each.
inline std::size_t column_row() {
    return static_cast<std::size_t>(znumber) + 2;
}
inline std::size_t column_work(int istart, int iend) {
    const std::size_t columns =
        static_cast<std::size_t>(iend >= istart ? iend - istart + 1 : 0) * (ynumber - 1);
    return column_row() * (1 + 2 * columns);
}
// The reciprocals of the pivots of column (i, j) in the work of the block that starts at istart;
// its ratios follow them, column_row() further on.
inline double* column_factors(double* work, int istart, int i, int j) {
    const std::size_t n = static_cast<std::size_t>(i - istart) * (ynumber - 1) + (j - 2);
    return work + column_row() * (1 + 2 * n);
}
// The work of the cross-sections istart..iend inside the work of the whole grid (2..xnumber),
// laid out so that column_factors of either gives the same place: chunks of one team factor
// their own cross-sections into one shared array.
inline double* column_work_from(double* whole, int istart) {
    return whole + column_row() * 2 * static_cast<std::size_t>(istart - 2) * (ynumber - 1);
}

// Columns factored side by side: the chain of divisions up one column leaves the divider idle
// most of the time, and the chains of neighbouring columns are independent, so interleaved they
// overlap. Each column's arithmetic is the same whatever the group it falls in.
inline constexpr int FACTOR_GROUP = 4;

template <int count>
inline void factor_group(const CoefficientSet& set, double* work, int istart, int i, int j) {
    std::size_t o[count];
    double* inverse[count];
    double* ratio[count];
    double below[count]; // ratio of the cell below; the bed ghost is not eliminated
    for (int n = 0; n < count; n++) {
        o[n] = set.column(i, j + n);
        inverse[n] = column_factors(work, istart, i, j + n);
        ratio[n] = inverse[n] + column_row();
        below[n] = 0.0;
    }
    for (int k = 2; k <= znumber; k++) {
        for (int n = 0; n < count; n++) {
            const std::size_t c = o[n] + k;
            const double pivotinverse = 1.0 / (set.wap[c] - below[n] * set.ab[c] + PIVOT_GUARD);
            inverse[n][k] = pivotinverse;
            below[n] = set.at[c] * pivotinverse;
            ratio[n][k] = below[n];
        }
    }
}

// Factors every column of the cross-sections istart..iend into work (column_work(istart, iend)
// doubles): the i-range kernel of every caller, serial over the whole grid or one chunk of a team.
inline void factor_columns(int istart, int iend, double* work) {
    const CoefficientSet set = coefficient_set(false);
    for (int i = istart; i <= iend; i++) {
        int j = 2;
        for (; j + FACTOR_GROUP - 1 <= ynumber; j += FACTOR_GROUP) {
            factor_group<FACTOR_GROUP>(set, work, istart, i, j);
        }
        for (; j <= ynumber; j++) {
            factor_group<1>(set, work, istart, i, j);
        }
    }
}

// The column solve with the factors of factor_columns; rhs is a work vector of znumber + 2
// doubles.
template <bool thirteen, bool flush>
inline void solve_factored_column(const CoefficientSet& set, std::size_t o,
                                  const NeighbourRows& rows, const double* inverse,
                                  const double* ratio, double* rhs) {
    double* fc = rows.centre;
    double below = fc[1];
    for (int k = 2; k <= znumber; k++) {
        const std::size_t c = o + k;
        double horizontal;
        if constexpr (thirteen) {
            horizontal = set.ae[c] * rows.im1[k] + set.aw[c] * rows.ip1[k] +
                         set.as[c] * rows.jm1[k] + set.an[c] * rows.jp1[k] +
                         set.aee[c] * rows.im2[k] + set.aww[c] * rows.ip2[k] +
                         set.ass[c] * rows.jm2[k] + set.ann[c] * rows.jp2[k] +
                         set.abb[c] * fc[k - 2] + set.att[c] * fc[k + 2] + set.source[c];
        } else {
            horizontal = set.ae[c] * rows.im1[k] + set.aw[c] * rows.ip1[k] +
                         set.as[c] * rows.jm1[k] + set.an[c] * rows.jp1[k] + set.source[c];
        }
        below = (horizontal + set.ab[c] * below) * inverse[k];
        rhs[k] = below;
    }
    double above = fc[znumber + 1];
    for (int k = znumber; k >= 2; k--) {
        double value = ratio[k] * above + rhs[k];
        if constexpr (flush) {
            value = std::fabs(value) < FLUSH_LIMIT ? 0.0 : value;
        }
        fc[k] = value;
        above = value;
    }
}

// True when the rule above takes the i-1 neighbour of (i, j) through a link: a seam cell (for
// the 13-point rule, one whose own cross-section does not follow another seam cell).
template <bool thirteen> inline bool linked_behind(int i, int j) {
    if constexpr (thirteen) {
        return Pi1MB[i][j][0] != 0 && Pi1MB[i - 1][j][0] == 0;
    } else {
        return Pi1MB[i][j][0] != 0;
    }
}

// Scratch of the calling thread, at least count doubles, grown on first use and kept for the
// life of the thread: the work vectors of the line solver and the block correction, the
// level-major copies of the line solver (about nine doubles per cell for the 7-point equation,
// seventeen for the 13-point one), and the copies of the cross-sections at the ends of a
// thread's block in the parallel sweeps. Each
// calculation thread and each member of an OpenMP team has its own, so two calculations never
// share one. A routine holds it only for the length of its call.
inline double* solver_scratch(std::size_t count) {
    thread_local std::vector<double> scratch;
    if (scratch.size() < count) {
        scratch.resize(count);
    }
    return scratch.data();
}

// Copy of the cross-section i of f (interior j and k) that a thread's block of a parallel point
// sweep reads beyond its ends while the neighbouring block changes it: a plane of ynumber + 3
// columns of end_width() elements, the column j at j * end_width(), the level k at k.
inline std::size_t end_width() {
    return static_cast<std::size_t>(znumber) + 3;
}
inline std::size_t end_plane() {
    return (static_cast<std::size_t>(ynumber) + 3) * end_width();
}
inline void copy_cross_section(int i, double* plane) {
    const std::size_t width = end_width();
    for (int j = 2; j <= ynumber; j++) {
        const double* from = f[i][j];
        double* to = plane + j * width;
        for (int k = 2; k <= znumber; k++) {
            to[k] = from[k];
        }
    }
}

// Length of the line work vectors: max(xnumber, ynumber, znumber) + 3.
inline std::size_t line_length() {
    int longest = xnumber > ynumber ? xnumber : ynumber;
    longest = longest > znumber ? longest : znumber;
    return static_cast<std::size_t>(longest) + 3;
}
