// Point Gauss-Seidel solver on the 13-point stencil of the second-order schemes (second-order
// upwind, QUICK):
//
//   f(P) <- ( sum over the six first neighbours a_nb f_nb
//           + sum over the six second neighbours (i-2, i+2, j-2, j+2, k-2, k+2) a_nb f_nb
//           + source ) / wap(P)
//
// A sweep is a forward pass over the interior cells in ascending order and a backward pass in
// descending order, each cell updated in place. The second-order schemes give negative
// second-neighbour coefficients, so the matrix is not diagonally dominant in the strict sense;
// the iteration converges while the cell Peclet numbers stay moderate. A call makes
// gssweeps - 1 sweeps (none with F 59 = 1). Nothing is flushed to zero.
//
// Modes: serial on a single block without chunks; split over the team by cross-sections when
// NumChunks > 0 and F 164 is 0 or 1; otherwise serial with the block sides taking their
// neighbours through the link maps. In the split mode a thread updates its own block in place
// and reads the two cross-sections beyond each end of its block, which neighbouring threads
// update in the same pass, from copies taken before the pass: Gauss-Seidel inside a block,
// Jacobi across its ends, the same converged field as the serial passes.
#include "common/arrays.h"
#include "common/chunks.h"
#include "common/control.h"
#include "common/equation.h"
#include "common/grid.h"
#include "common/log.h"
#include "common/runstate.h"
#include "equations/equations.h"
#include "equations/stencil.h"

#include <omp.h>

#include <vector>

namespace {

enum class Neighbours {
    plain, // f in place
    links, // f in place, block sides through the link maps
    ends,  // f in place, the two cross-sections beyond each end of the block from copies
};

// Copies of the cross-sections istart-2, istart-1 (below[0], below[1]) and iend+1, iend+2
// (above[0], above[1]) of a thread's block, interior j and k, as planes of columns of
// znumber+3 elements.
struct BlockEnds {
    double* below[2] = {nullptr, nullptr};
    double* above[2] = {nullptr, nullptr};
};

// The column j of cross-section i as the split mode reads it: from the copies when i lies
// beyond the block istart..iend, else in place.
inline const double* block_row(const BlockEnds& ends, int istart, int iend, int i, int j,
                               const double* inplace) {
    const std::size_t offset = j * end_width();
    if (i < istart) {
        return ends.below[i - istart + 2] + offset;
    }
    if (i > iend) {
        return ends.above[i - iend - 1] + offset;
    }
    return inplace;
}

// Work vectors of one column: the part of each cell's update that does not wait for the cells
// updated before it in the column, and the two weights of those cells, all divided by wap.
struct ColumnWork {
    double* rest;
    double* near;
    double* far;
};

inline std::size_t column_work_size() {
    return 3 * (static_cast<std::size_t>(znumber) + 3);
}

inline ColumnWork column_work(double* scratch) {
    const std::size_t length = static_cast<std::size_t>(znumber) + 3;
    return ColumnWork{scratch, scratch + length, scratch + 2 * length};
}

// Completes the known part with the two old k-neighbours (coefficients oldnear, oldfar, values
// fnear[k], ffar[k]) and divides it and the weights of the two new k-neighbours by wap.
inline void scale_column(int top, const double* __restrict cwap, const double* __restrict oldnear,
                         const double* __restrict oldfar, const double* __restrict newnear,
                         const double* __restrict newfar, const double* __restrict fnear,
                         const double* __restrict ffar, double* __restrict rest,
                         double* __restrict near, double* __restrict far) {
    for (int k = 2; k <= top; k++) {
        const double inverse = 1.0 / cwap[k];
        rest[k] = (rest[k] + oldnear[k] * fnear[k] + oldfar[k] * ffar[k]) * inverse;
        near[k] = newnear[k] * inverse;
        far[k] = newfar[k] * inverse;
    }
}

// Updates the column (i, j) in place, k ascending (forward) or descending.
//
// Of the twelve neighbours only the two k-neighbours on the side already swept hold new values
// when a cell is updated; every other term is known before the column starts. Those terms are
// summed first, direction by direction in short loops without a recurrence (they vectorise and
// keep few arrays in flight at a time), and the recurrence is left with one multiply-add per
// neighbour. The reciprocal of wap scales each term once (the value is the same sum divided by
// wap, up to round-off). Kept out of line: every mode runs the one compiled body (inlined into
// each pass, the many row pointers were allocated to registers differently, and the serial pass
// ran a third slower than the split one).
template <bool forward>
__attribute__((noinline)) void update_column(const CoefficientSet& set, std::size_t o,
                                             const NeighbourRows& rows, const ColumnWork& work) {
    const int top = znumber;
    double* __restrict rest = work.rest;
    double* __restrict near = work.near;
    double* __restrict far = work.far;
    double* fc = rows.centre;
    {
        const double* cae = set.ae + o;
        const double* caw = set.aw + o;
        const double* caee = set.aee + o;
        const double* caww = set.aww + o;
        const double* csource = set.source + o;
        for (int k = 2; k <= top; k++) {
            rest[k] = cae[k] * rows.im1[k] + caw[k] * rows.ip1[k] + caee[k] * rows.im2[k] +
                      caww[k] * rows.ip2[k] + csource[k];
        }
    }
    {
        const double* cas = set.as + o;
        const double* can = set.an + o;
        const double* cass = set.ass + o;
        const double* cann = set.ann + o;
        for (int k = 2; k <= top; k++) {
            rest[k] += cas[k] * rows.jm1[k] + can[k] * rows.jp1[k] + cass[k] * rows.jm2[k] +
                       cann[k] * rows.jp2[k];
        }
    }
    // The k-neighbours on the side not yet swept still hold their old values.
    if constexpr (forward) {
        scale_column(top, set.wap + o, set.at + o, set.att + o, set.ab + o, set.abb + o, fc + 1,
                     fc + 2, rest, near, far);
    } else {
        scale_column(top, set.wap + o, set.ab + o, set.abb + o, set.at + o, set.att + o, fc - 1,
                     fc - 2, rest, near, far);
    }
    if constexpr (forward) {
        double below2 = fc[0];
        double below = fc[1];
        for (int k = 2; k <= top; k++) {
            const double value = rest[k] + far[k] * below2 + near[k] * below;
            fc[k] = value;
            below2 = below;
            below = value;
        }
    } else {
        double above2 = fc[top + 2];
        double above = fc[top + 1];
        for (int k = top; k >= 2; k--) {
            const double value = rest[k] + far[k] * above2 + near[k] * above;
            fc[k] = value;
            above2 = above;
            above = value;
        }
    }
}

// One pass over the cross-sections istart..iend (the i-range kernel of every mode).
template <bool forward, Neighbours mode>
void pass13(int istart, int iend, const BlockEnds& ends, const ColumnWork& work) {
    const CoefficientSet set = coefficient_set(true);
    const int count = iend - istart + 1;
    for (int n = 0; n < count; n++) {
        const int i = forward ? istart + n : iend - n;
        for (int m = 0; m < ynumber - 1; m++) {
            const int j = forward ? 2 + m : ynumber - m;
            NeighbourRows rows = neighbour_rows<true, mode == Neighbours::links>(f, i, j);
            if constexpr (mode == Neighbours::ends) {
                rows.im2 = block_row(ends, istart, iend, i - 2, j, rows.im2);
                rows.im1 = block_row(ends, istart, iend, i - 1, j, rows.im1);
                rows.ip1 = block_row(ends, istart, iend, i + 1, j, rows.ip1);
                rows.ip2 = block_row(ends, istart, iend, i + 2, j, rows.ip2);
            }
            update_column<forward>(set, set.column(i, j), rows, work);
        }
    }
}

template <Neighbours mode> void serial_sweeps(int sweeps) {
    const BlockEnds none;
    const ColumnWork work = column_work(solver_scratch(column_work_size()));
    for (int sweep = 0; sweep < sweeps; sweep++) {
        pass13<true, mode>(2, xnumber, none, work);
        pass13<false, mode>(2, xnumber, none, work);
    }
}

// The cross-sections that the threads read beyond their block ends, as they were before the
// pass (the 7-point sweeps do the same with one cross-section each side). Each thread copies
// its first two and last two cross-sections right after its pass, into one of two copies
// taken in turn, and the team meets once; in the next pass the neighbours read that copy while
// the owner writes only the other one. The ghost layers (0, 1, xnumber + 1, xnumber + 2) are
// not changed by a pass and are copied once. A block of one cross-section lies between two
// others: the cross-section two beyond a block may then belong to the thread after the next.
struct EndCopies {
    // [copy][slot]: slots 0 and 1 the block's first two cross-sections, 2 and 3 its last two.
    double* published[2][4];
    double* ghost[4]; // cross-sections 0, 1, xnumber + 1, xnumber + 2
};

constexpr int END_PLANES = 12;

EndCopies end_copies(double* scratch) {
    const std::size_t plane = end_plane();
    EndCopies copies;
    for (int copy = 0; copy < 2; copy++) {
        for (int slot = 0; slot < 4; slot++) {
            copies.published[copy][slot] = scratch + (4 * copy + slot) * plane;
        }
    }
    for (int n = 0; n < 4; n++) {
        copies.ghost[n] = scratch + (8 + n) * plane;
    }
    return copies;
}

// Copies the block's first two and last two cross-sections (those of a short block once each).
void publish_ends(int istart, int iend, const EndCopies& mine, int copy) {
    if (istart > iend) {
        return;
    }
    copy_cross_section(istart, mine.published[copy][0]);
    if (istart + 1 <= iend) {
        copy_cross_section(istart + 1, mine.published[copy][1]);
        copy_cross_section(iend - 1, mine.published[copy][2]);
    }
    copy_cross_section(iend, mine.published[copy][3]);
}

// The copy of cross-section i, outside the block of `thread`, that a pass following copy `copy`
// reads.
double* end_copy(int i, int thread, int threads, const EndCopies* team, int copy) {
    if (i < 2) {
        return team[thread].ghost[i];
    }
    if (i > xnumber) {
        return team[thread].ghost[i - xnumber + 1];
    }
    for (int owner = 0; owner < threads; owner++) {
        int lo = 0;
        int hi = -1;
        static_range(owner, threads, 2, xnumber, lo, hi);
        if (lo <= i && i <= hi) {
            // Below a block the owner's last two, above it the first two.
            const int slot = owner < thread ? (i == hi ? 3 : 2) : (i == lo ? 0 : 1);
            return team[owner].published[copy][slot];
        }
    }
    return nullptr; // every cross-section 2..xnumber lies in one block
}

void parallel_sweeps(int sweeps) {
    // The threads' copies, shared by the team: each thread enters its own before the first
    // barrier and reads the others' only after it.
    std::vector<EndCopies> team(static_cast<std::size_t>(NumChunks));
#pragma omp parallel num_threads(NumChunks)
    {
        const int thread = omp_get_thread_num();
        const int threads = omp_get_num_threads();
        int istart = 0;
        int iend = -1;
        static_range(thread, threads, 2, xnumber, istart, iend);
        double* scratch = solver_scratch(END_PLANES * end_plane() + column_work_size());
        EndCopies& mine = team[static_cast<std::size_t>(thread)];
        mine = end_copies(scratch);
        // The ghost layers within two cross-sections of the block.
        for (int n = 0; n < 2 && istart <= iend; n++) {
            const int below = istart - 2 + n;
            const int above = iend + 1 + n;
            if (below < 2) {
                copy_cross_section(below, mine.ghost[below]);
            }
            if (above > xnumber) {
                copy_cross_section(above, mine.ghost[above - xnumber + 1]);
            }
        }
        publish_ends(istart, iend, mine, 0);
        const ColumnWork work = column_work(scratch + END_PLANES * end_plane());
        const int passes = 2 * sweeps;
        for (int pass = 0; pass < passes; pass++) {
            const int copy = pass % 2;
#pragma omp barrier
            BlockEnds ends;
            if (istart <= iend) {
                for (int n = 0; n < 2; n++) {
                    ends.below[n] = end_copy(istart - 2 + n, thread, threads, team.data(), copy);
                    ends.above[n] = end_copy(iend + 1 + n, thread, threads, team.data(), copy);
                }
            }
            if (copy == 0) {
                pass13<true, Neighbours::ends>(istart, iend, ends, work);
            } else {
                pass13<false, Neighbours::ends>(istart, iend, ends, work);
            }
            if (pass + 1 < passes) {
                publish_ends(istart, iend, mine, 1 - copy);
            }
        }
        // The end of the region waits for the last pass of every thread.
    }
}

} // namespace

void WaterGaussSOU() {
    require_boogie();
    const int sweeps = gssweeps - 1;
    if (sweeps <= 0) {
        return;
    }
    if (MBNo > 0) {
        serial_sweeps<Neighbours::links>(sweeps);
    } else if (NumChunks > 0 && (F164switch == 0 || F164switch == 1)) {
        parallel_sweeps(sweeps);
    } else {
        // F 164 other than 0 and 1 (the snapshot mode of the 7-point solver among them) runs
        // the serial passes.
        serial_sweeps<Neighbours::plain>(sweeps);
    }
}
