// Line-by-line solver: one sweep solves the discretised equation exactly along every grid
// line of one direction, the neighbours off the line held at their newest values, for the
// i-lines, the j-lines and the k-lines in turn (Patankar 1980, ch. 7). Along a line the
// equation of cell l is
//
//   wap(l) f(l) = a_back(l) f(l-1) + a_fwd(l) f(l+1) + S(l),
//   S = source + sum of the off-line neighbour terms (all six second neighbours in the 13-point
//       form, the two on the line included, taken before the line is solved),
//
// a tridiagonal system solved by the Thomas algorithm (thomas_line, equations/stencil.h, which
// the suspended-sediment line solver shares) between the two boundary cells of the line, which
// are read and never written. The 1e-20 added to every pivot keeps an empty line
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
// Serial, but for the factoring of the k-lines: the line recursion and the order of the lines
// leave nothing to split cheaply.
//
// Memory layout. Every line depends on the line solved just before it, so the lines cannot be
// reordered or solved side by side without changing the result. In the field's own layout
// (k contiguous) an i-line or a j-line would touch a new cache line for every array at every
// cell, and each level would drag the whole grid through the caches again. The i- and j-line
// passes therefore work on a copy of f ordered by level (one plane of i-rows of j per level)
// and on the coefficients gathered into one record per cell in the same order, so that the
// data of one level stay in cache while its lines are solved. The arithmetic is the same,
// operation for operation, as on the field itself. The k-lines are contiguous in the field's
// own layout and are solved there, by the column solve that the column Gauss-Seidel (K 10 C)
// uses (equations/stencil.h), which multiplies by one reciprocal of the pivot.
//
// Every k-line but the last of a cross-section is solved twice a sweep with the same
// coefficients, and its pivots depend on nothing else: the columns are factored once a call
// (factor_columns, the kernel the column Gauss-Seidel shares; with NumChunks > 0 the chunks of a
// team factor their own cross-sections, which gives the same factors) and both solutions of a
// line carry only multiplications and additions, with the arithmetic of a single solve. The
// factors take the place of the level-major copies, which the k-lines no longer need. The i- and
// j-lines divide by each pivot, as the Thomas algorithm is written; kept, their factors would
// change nothing of the chain of divisions that the right-hand side waits on, unless the
// divisions became multiplications by a reciprocal, which rounds differently.
#include "common/arrays.h"
#include "common/chunks.h"
#include "common/control.h"
#include "common/equation.h"
#include "common/grid.h"
#include "common/log.h"
#include "common/runstate.h"
#include "equations/equations.h"
#include "equations/stencil.h"

#include <cstddef>
#include <cstdint>

namespace {

// Position n of the ascending-then-descending order of the lines 2..last: 2, 3, .., last,
// last - 1, .., 2 (2 * last - 3 lines).
inline int line_order(int n, int last) {
    return n < last - 1 ? 2 + n : 2 * last - 2 - n;
}

// Places of the coefficients of one cell in its record: the 7-point equation (AE to SOURCE),
// then the second neighbours of the 13-point form (AEE to ATT).
constexpr std::size_t AE = 0, AW = 1, AS = 2, AN = 3, AB = 4, AT = 5, WAP = 6, SOURCE = 7;
constexpr std::size_t AEE = 8, AWW = 9, ASS = 10, ANN = 11, ABB = 12, ATT = 13;

// Doubles per record: one cache line for the 7-point equation, two for the 13-point one.
template <bool thirteen> constexpr std::size_t record_size() {
    return thirteen ? 16 : 8;
}

// Level-major copies for the i- and j-line passes. The node (i, j, k) of the copy of f lies at
// k * level + i * row + j; the record of the interior cell (i, j, k) at
// ((k - 2) * level + i * row + j) * recordsize.
struct LevelMajor {
    std::size_t row = 0;   // ynumber + 3
    std::size_t level = 0; // (xnumber + 3) * row
    double* field = nullptr;
    double* records = nullptr;
    std::size_t recordsize = 0;

    std::size_t node(int i, int j, int k) const {
        return static_cast<std::size_t>(k) * level + static_cast<std::size_t>(i) * row +
               static_cast<std::size_t>(j);
    }
    double* column(int i, int j) const {
        return field + static_cast<std::size_t>(i) * row + static_cast<std::size_t>(j);
    }
    double* record(int i, int j, int k) const {
        return records + (static_cast<std::size_t>(k - 2) * level +
                          static_cast<std::size_t>(i) * row + static_cast<std::size_t>(j)) *
                             recordsize;
    }
};

inline std::size_t level_nodes() {
    return (static_cast<std::size_t>(xnumber) + 3) * (static_cast<std::size_t>(ynumber) + 3);
}

// Scratch doubles of the level-major copies: f, the records of the interior levels and room
// to align the records.
template <bool thirteen> std::size_t level_major_size() {
    const std::size_t nodes = level_nodes() * (static_cast<std::size_t>(znumber) + 3);
    const std::size_t cells = level_nodes() * static_cast<std::size_t>(znumber - 1);
    return nodes + cells * record_size<thirteen>() + 8;
}

template <bool thirteen> LevelMajor level_major(double* scratch) {
    LevelMajor copy;
    copy.row = static_cast<std::size_t>(ynumber) + 3;
    copy.level = level_nodes();
    copy.field = scratch;
    double* after = scratch + copy.level * (static_cast<std::size_t>(znumber) + 3);
    // Records start on a cache line.
    const std::uintptr_t address = reinterpret_cast<std::uintptr_t>(after);
    const std::uintptr_t misalign = address % 64;
    copy.records = after + (misalign == 0 ? 0 : (64 - misalign) / sizeof(double));
    copy.recordsize = record_size<thirteen>();
    return copy;
}

// f into the level-major copy: the interior and the boundary layers that the stencil reads
// (one on each side, two for the 13-point form).
template <bool thirteen> void copy_in(LevelMajor& copy) {
    const int outer = thirteen ? 2 : 1;
    for (int i = 2 - outer; i <= xnumber + outer; i++) {
        for (int j = 2 - outer; j <= ynumber + outer; j++) {
            const double* from = f[i][j];
            double* to = copy.column(i, j);
            for (int k = 2 - outer; k <= znumber + outer; k++) {
                to[k * copy.level] = from[k];
            }
        }
    }
}

// The interior cells back into f; the boundary layers were only read.
void copy_out(const LevelMajor& copy) {
    for (int i = 2; i <= xnumber; i++) {
        for (int j = 2; j <= ynumber; j++) {
            double* to = f[i][j];
            const double* from = copy.column(i, j);
            for (int k = 2; k <= znumber; k++) {
                to[k] = from[k * copy.level];
            }
        }
    }
}

// The coefficients of every interior cell into its record. The coefficients do not change
// during a sweep, so one gathering serves the i- and the j-lines.
template <bool thirteen> void gather_records(const CoefficientSet& set, const LevelMajor& copy) {
    // In the order of the places in the record.
    const double* const from[] = {set.ae,     set.aw,  set.as,  set.an,  set.ab,  set.at,  set.wap,
                                  set.source, set.aee, set.aww, set.ass, set.ann, set.abb, set.att};
    constexpr std::size_t count = thirteen ? ATT + 1 : SOURCE + 1;
    for (int i = 2; i <= xnumber; i++) {
        for (int j = 2; j <= ynumber; j++) {
            const std::size_t o = set.column(i, j);
            for (int k = 2; k <= znumber; k++) {
                double* r = copy.record(i, j, k);
                for (std::size_t n = 0; n < count; n++) {
                    r[n] = from[n][o + k];
                }
            }
        }
    }
}

// Off-line second-neighbour terms of the 13-point form of a cell of the level-major copy, whose
// level is at offset kk of its columns.
template <bool thirteen>
inline double second_neighbours(const double* r, const NeighbourRows& rows, std::size_t kk,
                                std::size_t level) {
    if constexpr (thirteen) {
        const double* fc = rows.centre;
        return r[AEE] * rows.im2[kk] + r[AWW] * rows.ip2[kk] + r[ASS] * rows.jm2[kk] +
               r[ANN] * rows.jp2[kk] + r[ABB] * fc[kk - 2 * level] + r[ATT] * fc[kk + 2 * level];
    } else {
        return 0.0;
    }
}

// The line of cells i = 2..xnumber at (j, k). A seam cell's i-1 neighbour is not the cell
// before it on the line but the side cell of the block it touches: there the recursion is cut,
// and that neighbour enters as an off-line term, so that the line solves the linked equations.
template <bool thirteen, bool links>
void solve_iline(const LevelMajor& copy, int j, int k, double* p, double* q) {
    const std::size_t kk = static_cast<std::size_t>(k) * copy.level;
    const std::size_t level = copy.level;
    const auto column = [&copy](int a, int b) { return copy.column(a, b); };
    double* line = copy.field + copy.node(0, j, k); // f(i) at line[i * row]
    const std::size_t step = copy.row;
    thomas_line<EmptyPivot::Guarded>(
        2, xnumber, line[step], line[(xnumber + 1) * step], p, q,
        [&](int i) {
            const NeighbourRows rows = neighbour_columns<thirteen, links>(column, i, j);
            const double* r = copy.record(i, j, k);
            LineEquation cell{r[AE], r[AW], r[WAP],
                              r[SOURCE] + r[AS] * rows.jm1[kk] + r[AN] * rows.jp1[kk] +
                                  r[AB] * rows.centre[kk - level] +
                                  r[AT] * rows.centre[kk + level] +
                                  second_neighbours<thirteen>(r, rows, kk, level)};
            if constexpr (links) {
                if (linked_behind<thirteen>(i, j)) {
                    cell.rhs += cell.back * rows.im1[kk];
                    cell.back = 0.0;
                }
            }
            return cell;
        },
        [&](int i) -> double& { return line[i * step]; });
}

// The line of cells j = 2..ynumber at (i, k); its ends are the seam cells of linked sides.
template <bool thirteen, bool links>
void solve_jline(const LevelMajor& copy, int i, int k, double* p, double* q) {
    const std::size_t kk = static_cast<std::size_t>(k) * copy.level;
    const std::size_t level = copy.level;
    const auto column = [&copy](int a, int b) { return copy.column(a, b); };
    const int* right = Pj1MB[i];
    const int* left = Pj2MB[i];
    double* line = copy.field + copy.node(i, 0, k); // f(j) at line[j]
    const double before =
        (links && right[0] != 0) ? copy.field[copy.node(right[0], right[1], k)] : line[1];
    const double after =
        (links && left[0] != 0) ? copy.field[copy.node(left[0], left[1], k)] : line[ynumber + 1];
    thomas_line<EmptyPivot::Guarded>(
        2, ynumber, before, after, p, q,
        [&](int j) {
            const NeighbourRows rows = neighbour_columns<thirteen, links>(column, i, j);
            const double* r = copy.record(i, j, k);
            return LineEquation{r[AS], r[AN], r[WAP],
                                r[SOURCE] + r[AE] * rows.im1[kk] + r[AW] * rows.ip1[kk] +
                                    r[AB] * rows.centre[kk - level] +
                                    r[AT] * rows.centre[kk + level] +
                                    second_neighbours<thirteen>(r, rows, kk, level)};
        },
        [&](int j) -> double& { return line[j]; });
}

// The columns of every cross-section factored into work (column_work(2, xnumber) doubles): the
// chunks of a team each factor their own cross-sections, the serial call all of them.
void factor_all_columns(double* work) {
    run_chunks([work](int istart, int iend) {
        factor_columns(istart, iend, column_work_from(work, istart));
    });
}

// The line of cells k = 2..znumber at (i, j): one contiguous column, solved as the column
// Gauss-Seidel solves it, with the factors of factor_all_columns; rhs is a work vector.
template <bool thirteen, bool links>
void solve_kline(const CoefficientSet& set, int i, int j, double* work, double* rhs) {
    const double* factors = column_factors(work, 2, i, j);
    solve_factored_column<thirteen, false>(set, set.column(i, j),
                                           neighbour_rows<thirteen, links>(f, i, j), factors,
                                           factors + column_row(), rhs);
}

template <bool thirteen, bool links> void line_sweep() {
    const CoefficientSet set = coefficient_set(thirteen);
    const std::size_t length = line_length();
    // The level-major copies, and after them the factors of the columns, in the same place.
    const std::size_t levelmajor = level_major_size<thirteen>();
    const std::size_t factors = column_work(2, xnumber);
    double* p = solver_scratch(2 * length + (levelmajor > factors ? levelmajor : factors));
    double* q = p + length;
    LevelMajor copy = level_major<thirteen>(p + 2 * length);
    copy_in<thirteen>(copy);
    gather_records<thirteen>(set, copy);
    for (int k = 2; k <= znumber; k++) {
        for (int n = 0; n < 2 * ynumber - 3; n++) {
            solve_iline<thirteen, links>(copy, line_order(n, ynumber), k, p, q);
        }
    }
    for (int k = 2; k <= znumber; k++) {
        for (int n = 0; n < 2 * xnumber - 3; n++) {
            solve_jline<thirteen, links>(copy, line_order(n, xnumber), k, p, q);
        }
    }
    copy_out(copy);
    double* work = p + 2 * length;
    factor_all_columns(work);
    for (int i = 2; i <= xnumber; i++) {
        for (int n = 0; n < 2 * ynumber - 3; n++) {
            solve_kline<thirteen, links>(set, i, line_order(n, ynumber), work, p);
        }
    }
}

} // namespace

void WaterTDMA() {
    require_boogie();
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
