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
#include <vector>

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

// The snapshot mode copies the whole field before each pass; the worksharing loop ends with
// its barrier, so no thread writes before every copy is taken.
void take_snapshot() {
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

// The cross-sections that the threads of a parallel sweep read beyond their block ends. A pass
// reads the neighbours' end cross-sections as they were before it began, so that every thread
// sees the same values whatever the order in which the threads run. Each thread copies its own
// first and last cross-section right after its pass, into one of two copies taken in turn, and
// the team meets once; during the next pass the neighbours read that copy while the owner
// writes only the other one. The cross-section beyond a copy is written two passes later,
// after a meeting that every reader of it has passed: one barrier a pass, where copying the
// neighbours' cross-sections took two (one before the copy, so that it sees the finished
// pass, one after it, before the neighbour may write again). The grid ends (cross-sections 1
// and xnumber + 1) are not changed by a pass and are copied once.
struct EndCopies {
    double* published[2][2]; // [copy][0: first cross-section, 1: last] of the thread's block
    double* ghost[2];        // cross-section 1 (below) and xnumber + 1 (above), when at the end
};

constexpr int END_PLANES = 6;

EndCopies end_copies(double* scratch) {
    const std::size_t plane = end_plane();
    EndCopies copies;
    for (int copy = 0; copy < 2; copy++) {
        for (int side = 0; side < 2; side++) {
            copies.published[copy][side] = scratch + (2 * copy + side) * plane;
        }
    }
    copies.ghost[0] = scratch + 4 * plane;
    copies.ghost[1] = scratch + 5 * plane;
    return copies;
}

void publish_ends(int istart, int iend, const EndCopies& mine, int copy) {
    if (istart <= iend) {
        copy_cross_section(istart, mine.published[copy][0]);
        copy_cross_section(iend, mine.published[copy][1]);
    }
}

// Where thread `thread` reads the cross-sections beyond its block in a pass that follows copy
// `copy`. The blocks of the static schedule are contiguous in thread order, and the empty ones
// come last: the cross-section below a block that starts past 2 is the last of the thread
// before, the one above a block that ends before xnumber the first of the thread after.
BlockEnds ends_of(int thread, int istart, int iend, const EndCopies* team, int copy) {
    BlockEnds ends;
    ends.below = istart > 2 ? team[thread - 1].published[copy][1] : team[thread].ghost[0];
    ends.above = iend < xnumber ? team[thread + 1].published[copy][0] : team[thread].ghost[1];
    return ends;
}

template <Neighbours mode, bool columns = false> void parallel_sweeps(int sweeps) {
    // The threads' copies, shared by the team: each thread enters its own before the first
    // barrier and reads the others' only after it.
    std::vector<EndCopies> team(static_cast<std::size_t>(NumChunks));
#pragma omp parallel num_threads(NumChunks)
    {
        const int thread = omp_get_thread_num();
        int istart = 0;
        int iend = -1;
        static_range(thread, omp_get_num_threads(), 2, xnumber, istart, iend);
        // One scratch of the thread: the end copies, then the column work of its block.
        const std::size_t planes = mode == Neighbours::ends ? END_PLANES * end_plane() : 0;
        double* scratch = solver_scratch(planes + (columns ? column_work(istart, iend) : 0));
        if constexpr (mode == Neighbours::ends) {
            EndCopies& mine = team[static_cast<std::size_t>(thread)];
            mine = end_copies(scratch);
            if (istart <= iend) {
                if (istart == 2) {
                    copy_cross_section(1, mine.ghost[0]);
                }
                if (iend == xnumber) {
                    copy_cross_section(xnumber + 1, mine.ghost[1]);
                }
            }
            publish_ends(istart, iend, mine, 0);
        }
        double* work = nullptr;
        if constexpr (columns) {
            work = scratch + planes;
            factor_columns(istart, iend, work);
        }
        const int passes = 2 * sweeps;
        for (int pass = 0; pass < passes; pass++) {
            const int copy = pass % 2;
            BlockEnds ends;
            if constexpr (mode == Neighbours::ends) {
#pragma omp barrier
                if (istart <= iend) {
                    ends = ends_of(thread, istart, iend, team.data(), copy);
                }
            } else {
                take_snapshot();
            }
            if (copy == 0) {
                pass7<true, false, mode, columns>(istart, iend, ends, work);
            } else {
                pass7<false, true, mode, columns>(istart, iend, ends, work);
            }
            if constexpr (mode == Neighbours::ends) {
                if (pass + 1 < passes) {
                    publish_ends(istart, iend, team[static_cast<std::size_t>(thread)], 1 - copy);
                }
            } else if (pass + 1 < passes) {
                // The next snapshot must see every thread's finished pass.
#pragma omp barrier
            }
        }
        // The end of the region waits for the last pass of every thread.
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
