// Point Gauss-Seidel solver on the 7-point stencil: the default linear solver of the
// transport equations.
//
//   f(P) <- ( ae f(i-1) + aw f(i+1) + as f(j-1) + an f(j+1) + ab f(k-1) + at f(k+1) + source )
//           * apinv(P),            apinv = 1 / wap, stored by the caller
//
// One sweep is a forward pass over the interior cells (i, j, k ascending) and a backward pass
// (descending), each cell updated in place from the newest values of its neighbours: a
// symmetric Gauss-Seidel iteration, which smooths the error in both directions of the flow.
// gssweeps sweeps are made per call. Fixed cells go through the same update; their 1e30
// coefficients make them keep their value.
//
// Modes, by the grid and by F 164:
//  - multi-block grid: serial, the block sides take their neighbours through the link maps;
//  - NumChunks > 0, F 164 = 0 or 1: each pass is split over the team by cross-sections. A
//    thread updates its own block in place; the cross-sections just beyond its ends, which
//    the neighbouring threads update in the same pass, are read from copies taken before the
//    pass. Inside a block the iteration is Gauss-Seidel, across the block ends it is Jacobi,
//    so a pass differs from the serial one at the block ends while the converged field is the
//    same;
//  - NumChunks > 0, F 164 = 31: before each pass f is copied to fcopy and every cell takes
//    its i-1 and i+1 values from the copy (Jacobi along i, Gauss-Seidel within a cross-
//    section), so the result does not depend on the number of threads;
//  - otherwise serial (also F 164 = 31 when fcopy was not allocated, F 164 having been
//    another value when the arrays were made); F 43 = 1 flushes values below 1e-30 to 0 in
//    both passes.
// The parallel modes flush in the backward pass, which keeps denormal numbers (slow on every
// processor) out of fields that decay towards zero, such as k and epsilon far from walls.
//
// Column Gauss-Seidel (K 10 C): the same passes, modes and order, but each vertical column
// (i, j) is solved at once, exactly along k, its four horizontal neighbour columns held at their
// newest values (line Gauss-Seidel with vertical lines; Patankar 1980, ch. 7):
//
//   wap f(k) - ab f(k-1) - at f(k+1) = ae f(i-1) + aw f(i+1) + as f(j-1) + an f(j+1) + source,
//
// a tridiagonal system solved by the Thomas algorithm between the bed and surface ghosts, which
// are read and never written: the column solve of equations/stencil.h, which the k-lines of the
// line solver share. A river cell is tens to hundreds of times wider and longer than it is high,
// and the coefficients of an equation go with the face areas over the distances: the vertical ones
// of the pressure correction (area squared) are 1e3 to 1e5 times the horizontal ones, those of
// diffusion 1e2 to 1e4 times. A point sweep then barely passes anything between neighbouring
// columns: each cell follows the cells above and below it, and an error that is even over the depth
// (the share of the discharge between a floodplain and the channel, or between the inner and the
// outer side of a bend) falls by a fraction of a per cent per sweep. With the column solved exactly
// that error sees only the horizontal coefficients and falls as on a plan grid. The block ends of
// the parallel modes are handled as for the point sweeps. Each call factors its columns once
// (factor_columns, kept in the thread's scratch, two doubles a cell) and every pass of its sweeps
// reuses the factors; it needs no 1 / wap.
#include "common/arrays.h"
#include "common/chunks.h"
#include "common/control.h"
#include "common/equation.h"
#include "common/grid.h"
#include "equations/equations.h"
#include "equations/stencil.h"

#include <cmath>
#include <omp.h>

namespace {

// Where a cell finds its i-neighbours.
enum class Neighbours {
    plain,    // f in place
    links,    // f in place, block sides through the link maps
    ends,     // f in place, the cross-sections beyond the block's ends from copies
    snapshot, // fcopy, taken before the pass
};

// Copies of the cross-sections istart-1 and iend+1 of a thread's block, interior j and k,
// each stored as a plane of columns of znumber+3 elements.
struct BlockEnds {
    double* below = nullptr;
    double* above = nullptr;
};

// One pass over the cross-sections istart..iend (the i-range kernel of every mode): point by
// point, or column by column (work: column_work(istart, iend) doubles of the calling thread,
// the factors made by factor_columns).
template <bool forward, bool flush, Neighbours mode, bool columns = false>
void pass7(int istart, int iend, const BlockEnds& ends, double* work = nullptr) {
    const CoefficientSet set = coefficient_set(false);
    const std::size_t width = end_width();
    const int count = iend - istart + 1;
    for (int n = 0; n < count; n++) {
        const int i = forward ? istart + n : iend - n;
        for (int m = 0; m < ynumber - 1; m++) {
            const int j = forward ? 2 + m : ynumber - m;
            NeighbourRows rows = neighbour_rows<false, mode == Neighbours::links>(f, i, j);
            if constexpr (mode == Neighbours::ends) {
                if (i == istart) {
                    rows.im1 = ends.below + j * width;
                }
                if (i == iend) {
                    rows.ip1 = ends.above + j * width;
                }
            } else if constexpr (mode == Neighbours::snapshot) {
                rows.im1 = fcopy[i - 1][j];
                rows.ip1 = fcopy[i + 1][j];
            }
            const std::size_t o = set.column(i, j);
            if constexpr (columns) {
                const double* factors = column_factors(work, istart, i, j);
                solve_factored_column<false, flush>(set, o, rows, factors, factors + column_row(),
                                                    work);
                continue;
            }
            const double* cae = set.ae + o;
            const double* caw = set.aw + o;
            const double* cas = set.as + o;
            const double* can = set.an + o;
            const double* cab = set.ab + o;
            const double* cat = set.at + o;
            const double* csource = set.source + o;
            const double* capinv = set.apinv + o;
            double* fc = rows.centre;
            // The k-neighbour just updated is carried in a register: it is the only term on
            // the recurrence, so it is added last.
            if constexpr (forward) {
                double below = fc[1];
                for (int k = 2; k <= znumber; k++) {
                    const double rest = cae[k] * rows.im1[k] + caw[k] * rows.ip1[k] +
                                        cas[k] * rows.jm1[k] + can[k] * rows.jp1[k] +
                                        cat[k] * fc[k + 1] + csource[k];
                    double value = (rest + cab[k] * below) * capinv[k];
                    if constexpr (flush) {
                        value = std::fabs(value) < FLUSH_LIMIT ? 0.0 : value;
                    }
                    fc[k] = value;
                    below = value;
                }
            } else {
                double above = fc[znumber + 1];
                for (int k = znumber; k >= 2; k--) {
                    const double rest = cae[k] * rows.im1[k] + caw[k] * rows.ip1[k] +
                                        cas[k] * rows.jm1[k] + can[k] * rows.jp1[k] +
                                        cab[k] * fc[k - 1] + csource[k];
                    double value = (rest + cat[k] * above) * capinv[k];
                    if constexpr (flush) {
                        value = std::fabs(value) < FLUSH_LIMIT ? 0.0 : value;
                    }
                    fc[k] = value;
                    above = value;
                }
            }
        }
    }
}

template <bool flush, Neighbours mode, bool columns = false> void serial_sweeps(int sweeps) {
    const BlockEnds none;
    double* work = nullptr;
    if constexpr (columns) {
        work = solver_scratch(column_work(2, xnumber));
        factor_columns(2, xnumber, work);
    }
    for (int sweep = 0; sweep < sweeps; sweep++) {
        pass7<true, flush, mode, columns>(2, xnumber, none, work);
        pass7<false, flush, mode, columns>(2, xnumber, none, work);
    }
}

// Makes what a parallel pass reads across block ends: the copies of the two cross-sections
// beyond the thread's block, or the whole snapshot. Ends with a barrier, so no thread writes
// before every copy is taken.
template <Neighbours mode> void prepare_pass(int istart, int iend, const BlockEnds& ends) {
    if constexpr (mode == Neighbours::ends) {
        if (istart <= iend) {
            copy_cross_section(istart - 1, ends.below);
            copy_cross_section(iend + 1, ends.above);
        }
#pragma omp barrier
    } else {
#pragma omp for schedule(static)
        for (int i = 1; i <= xnumber + 1; i++) {
            for (int j = 2; j <= ynumber; j++) {
                const double* from = f[i][j];
                double* to = fcopy[i][j];
                for (int k = 2; k <= znumber; k++) {
                    to[k] = from[k];
                }
            }
        }
    }
}

template <Neighbours mode, bool columns = false> void parallel_sweeps(int sweeps) {
#pragma omp parallel num_threads(NumChunks)
    {
        int istart = 0;
        int iend = -1;
        static_range(omp_get_thread_num(), omp_get_num_threads(), 2, xnumber, istart, iend);
        BlockEnds ends;
        // One scratch of the thread: the two end copies, then the column work of its block.
        double* scratch =
            solver_scratch(2 * end_plane() + (columns ? column_work(istart, iend) : 0));
        if constexpr (mode == Neighbours::ends) {
            ends.below = scratch;
            ends.above = scratch + end_plane();
        }
        double* work = nullptr;
        if constexpr (columns) {
            work = scratch + 2 * end_plane();
            factor_columns(istart, iend, work);
        }
        for (int sweep = 0; sweep < sweeps; sweep++) {
            prepare_pass<mode>(istart, iend, ends);
            pass7<true, false, mode, columns>(istart, iend, ends, work);
#pragma omp barrier
            prepare_pass<mode>(istart, iend, ends);
            pass7<false, true, mode, columns>(istart, iend, ends, work);
#pragma omp barrier
        }
    }
}

// The modes of both solvers, by the grid and by F 164.
template <bool columns> void sweeps_of_mode(int sweeps) {
    if (MBNo > 0) {
        serial_sweeps<false, Neighbours::links, columns>(sweeps);
    } else if (NumChunks > 0 && (F164switch == 0 || F164switch == 1)) {
        parallel_sweeps<Neighbours::ends, columns>(sweeps);
    } else if (NumChunks > 0 && F164switch == 31 && fcopy != nullptr) {
        parallel_sweeps<Neighbours::snapshot, columns>(sweeps);
    } else if (F43switch == 1) {
        serial_sweeps<true, Neighbours::plain, columns>(sweeps);
    } else {
        serial_sweeps<false, Neighbours::plain, columns>(sweeps);
    }
}

} // namespace

void WaterGaussSeidel() {
    const int sweeps = gssweeps;
    if (sweeps <= 0) {
        return;
    }
    sweeps_of_mode<false>(sweeps);
}

void WaterColumnGaussSeidel() {
    const int sweeps = gssweeps;
    if (sweeps <= 0) {
        return;
    }
    sweeps_of_mode<true>(sweeps);
}
