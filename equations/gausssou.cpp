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

inline std::size_t end_width() { return static_cast<std::size_t>(znumber) + 3; }
inline std::size_t end_plane() { return (static_cast<std::size_t>(ynumber) + 3) * end_width(); }

void copy_cross_section(int i, double* plane) {
    const std::size_t width = end_width();
    for (int j = 2; j <= ynumber; j++) {
        const double* from = f[i][j];
        double* to = plane + j * width;
        for (int k = 2; k <= znumber; k++) {
            to[k] = from[k];
        }
    }
}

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

// One pass over the cross-sections istart..iend (the i-range kernel of every mode).
template <bool forward, Neighbours mode>
void pass13(int istart, int iend, const BlockEnds& ends) {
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
            const std::size_t o = set.column(i, j);
            const double* cae = set.ae + o;
            const double* caw = set.aw + o;
            const double* cas = set.as + o;
            const double* can = set.an + o;
            const double* cab = set.ab + o;
            const double* cat = set.at + o;
            const double* caee = set.aee + o;
            const double* caww = set.aww + o;
            const double* cass = set.ass + o;
            const double* cann = set.ann + o;
            const double* cabb = set.abb + o;
            const double* catt = set.att + o;
            const double* csource = set.source + o;
            const double* cwap = set.wap + o;
            double* fc = rows.centre;
            // The two k-neighbours just updated are carried in registers; the nearer one is
            // the only term on the recurrence and is added last.
            if constexpr (forward) {
                double below2 = fc[0];
                double below = fc[1];
                for (int k = 2; k <= znumber; k++) {
                    const double rest =
                        cae[k] * rows.im1[k] + caw[k] * rows.ip1[k] + cas[k] * rows.jm1[k] +
                        can[k] * rows.jp1[k] + cat[k] * fc[k + 1] + caee[k] * rows.im2[k] +
                        caww[k] * rows.ip2[k] + cass[k] * rows.jm2[k] + cann[k] * rows.jp2[k] +
                        catt[k] * fc[k + 2] + csource[k] + cabb[k] * below2;
                    const double value = (rest + cab[k] * below) / cwap[k];
                    fc[k] = value;
                    below2 = below;
                    below = value;
                }
            } else {
                double above2 = fc[znumber + 2];
                double above = fc[znumber + 1];
                for (int k = znumber; k >= 2; k--) {
                    const double rest =
                        cae[k] * rows.im1[k] + caw[k] * rows.ip1[k] + cas[k] * rows.jm1[k] +
                        can[k] * rows.jp1[k] + cab[k] * fc[k - 1] + caee[k] * rows.im2[k] +
                        caww[k] * rows.ip2[k] + cass[k] * rows.jm2[k] + cann[k] * rows.jp2[k] +
                        cabb[k] * fc[k - 2] + csource[k] + catt[k] * above2;
                    const double value = (rest + cat[k] * above) / cwap[k];
                    fc[k] = value;
                    above2 = above;
                    above = value;
                }
            }
        }
    }
}

template <Neighbours mode> void serial_sweeps(int sweeps) {
    const BlockEnds none;
    for (int sweep = 0; sweep < sweeps; sweep++) {
        pass13<true, mode>(2, xnumber, none);
        pass13<false, mode>(2, xnumber, none);
    }
}

// Copies the cross-sections beyond both ends of the block, then waits for every thread, so
// that no thread writes a cross-section before its neighbours have copied it.
void prepare_pass(int istart, int iend, const BlockEnds& ends) {
    if (istart <= iend) {
        copy_cross_section(istart - 2, ends.below[0]);
        copy_cross_section(istart - 1, ends.below[1]);
        copy_cross_section(iend + 1, ends.above[0]);
        copy_cross_section(iend + 2, ends.above[1]);
    }
#pragma omp barrier
}

void parallel_sweeps(int sweeps) {
#pragma omp parallel num_threads(NumChunks)
    {
        int istart = 0;
        int iend = -1;
        static_range(omp_get_thread_num(), omp_get_num_threads(), 2, xnumber, istart, iend);
        double* scratch = solver_scratch(4 * end_plane());
        BlockEnds ends;
        for (int n = 0; n < 2; n++) {
            ends.below[n] = scratch + n * end_plane();
            ends.above[n] = scratch + (2 + n) * end_plane();
        }
        for (int sweep = 0; sweep < sweeps; sweep++) {
            prepare_pass(istart, iend, ends);
            pass13<true, Neighbours::ends>(istart, iend, ends);
#pragma omp barrier
            prepare_pass(istart, iend, ends);
            pass13<false, Neighbours::ends>(istart, iend, ends);
#pragma omp barrier
        }
    }
}

} // namespace

void WaterGaussSOU() {
    if (!boogie_available()) {
        set_statustext("%s", LOG_OPEN_ERROR);
        return;
    }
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
