// Additive block correction: before the point or line sweeps, f is shifted by one constant
// per plane of cells so that the discretised equations, summed over each plane, hold.
// Gauss-Seidel sweeps remove local errors quickly but long-wave errors (a wrong level of the
// whole pressure field along the channel, say) only over many sweeps; summing the equations
// over a plane gives a one-dimensional problem for exactly those errors (Settari and Aziz
// 1973; Patankar 1980).
//
// For the planes p = 2..N of one direction, summed over the cells of the plane that are not
// fixed:
//   A(p) c(p) = B(p) c(p+1) + C(p) c(p-1) + R(p),    c(1) = c(N+1) = 0
//   A = wap minus the in-plane neighbour coefficients of interior neighbours that are not fixed,
//   B, C = the coefficients towards the cells of the next and the previous plane not fixed,
//   R = the cell residuals source + sum a_nb f_nb - wap f (13-point and across block links
//       where the equation has them).
// On joined blocks a neighbour across a link lies in the plane of its own cell (PlaneCoupling):
// a seam cell's lower neighbour is the side cell of another block's cross-section, in the same
// level, not the last cross-section of the block before it in the numbering; where that plane
// is neither the cell's own nor next to it, the plane system holds the neighbour as a boundary.
// The tridiagonal system is solved by the Thomas algorithm and c(p) added to every cell of
// plane p that is not fixed. A fixed cell holds a boundary value: it does not move, and the
// coefficient of a cell towards it stays in A, so that the plane sums see that boundary (with
// fixed top cells as the only boundary of the equation, as under the water surface of F 36 =
// 1, the plane system would otherwise be singular). A plane whose pivot cancels to below 1e-10
// of its diagonal (all cells fixed, for instance) gets practically no correction.
//
// BlockCorrection corrects along one to three directions in turn, each finished before the
// next forms its sums. With NumChunks positive the correction along i runs in the chunks of the
// flow iteration and gives the numbers of the serial pass. BlockCorrectionOpenMP corrects along i
// only, on the 7-point stencil, with the points j of a cross-section split into NumChunks strips,
// one per thread (a smaller team, as inside another parallel region, takes them in turn); each
// strip gets its own plane constants, so the result depends on the number of strips (with one strip
// it is the serial i-direction correction) but not on the number of threads. All strips form their
// sums before any strip is corrected: the residuals at a strip border read f of the neighbouring
// strip unchanged.
//
// The epsilon equation (equation 6) is never corrected: its wall cells are fixed and its field
// spans orders of magnitude, so a plane-wise additive shift does more harm than good.
#include "common/arrays.h"
#include "common/chunks.h"
#include "common/control.h"
#include "common/equation.h"
#include "common/grid.h"
#include "common/log.h"
#include "common/runstate.h"
#include "equations/equations.h"
#include "equations/stencil.h"

#include <algorithm>
#include <cmath>
#include <omp.h>

namespace {

enum class Direction { i, j, k };

// Plane sums and the Thomas work vectors of one direction, indexed by plane number.
struct PlaneSystem {
    double* diagonal; // A
    double* forward;  // B
    double* backward; // C
    double* residual; // R
    double* p;        // P: elimination factor
    double* q;        // Q: eliminated right-hand side
    double* shift;    // c: the plane constants
};

// Doubles of the work vectors of one plane system.
std::size_t plane_system_size() {
    return 7 * line_length();
}

// The seven work vectors laid out from work.
PlaneSystem plane_system_at(double* work) {
    const std::size_t length = line_length();
    PlaneSystem system;
    system.diagonal = work;
    system.forward = work + length;
    system.backward = work + 2 * length;
    system.residual = work + 3 * length;
    system.p = work + 4 * length;
    system.q = work + 5 * length;
    system.shift = work + 6 * length;
    return system;
}

// A plane system at work with its sums cleared.
PlaneSystem cleared_plane_system(double* work) {
    const std::size_t sums = 4 * line_length();
    for (std::size_t n = 0; n < sums; n++) {
        work[n] = 0.0;
    }
    return plane_system_at(work);
}

// Seven work vectors of the calling thread.
PlaneSystem plane_system() {
    return cleared_plane_system(solver_scratch(plane_system_size()));
}

// A cell whose value moves with its plane: any cell but a fixed one (a fixed value is a
// boundary value of the equation, such as p' = 0 under the water surface of F 36 = 1).
inline bool shifting(double centre) {
    return !fixed_cell(centre);
}

template <Direction dir> int plane_count() {
    return dir == Direction::i ? xnumber : (dir == Direction::j ? ynumber : znumber);
}

// Adds the sums of the cells j = jstart..jend of the cross-sections istart..iend to the planes
// of the direction.
template <Direction dir, bool thirteen, bool links>
void plane_sums(const CoefficientSet& set, int istart, int iend, int jstart, int jend,
                PlaneSystem& system) {
    for (int i = istart; i <= iend; i++) {
        for (int j = jstart; j <= jend; j++) {
            const NeighbourIndices index = neighbour_indices<thirteen, links>(i, j);
            const NeighbourRows rows = neighbour_rows<thirteen, links>(f, i, j);
            // The centre coefficients of the first neighbours by the same rule (the coefficient
            // arrays stop one layer short of the field: second neighbours beyond the ends,
            // which no fixed-cell test reads, take the outermost layer).
            const NeighbourRows centres = neighbour_columns<thirteen, links>(
                [](int a, int b) {
                    return wap[std::min(a, xnumber + 1)][std::min(b, ynumber + 1)];
                },
                i, j);
            const std::size_t o = set.column(i, j);
            const double* fc = rows.centre;
            double columndiagonal = 0.0;
            double columnforward = 0.0;
            double columnbackward = 0.0;
            double columnresidual = 0.0;
            for (int k = 2; k <= znumber; k++) {
                const std::size_t c = o + k;
                const double centre = set.wap[c];
                if (fixed_cell(centre)) {
                    continue;
                }
                double sum = set.ae[c] * rows.im1[k] + set.aw[c] * rows.ip1[k] +
                             set.as[c] * rows.jm1[k] + set.an[c] * rows.jp1[k] +
                             set.ab[c] * fc[k - 1] + set.at[c] * fc[k + 1];
                if constexpr (thirteen) {
                    sum += set.aee[c] * rows.im2[k] + set.aww[c] * rows.ip2[k] +
                           set.ass[c] * rows.jm2[k] + set.ann[c] * rows.jp2[k] +
                           set.abb[c] * fc[k - 2] + set.att[c] * fc[k + 2];
                }
                const double r = set.source[c] + sum - centre * fc[k];
                // Neighbours that lie outside the interior or are fixed carry no unknown shift:
                // their coefficients stay in the diagonal and enter no plane coupling.
                const double e = shifting(centres.im1[k]) ? set.ae[c] : 0.0;
                const double w = shifting(centres.ip1[k]) ? set.aw[c] : 0.0;
                const double s = shifting(centres.jm1[k]) ? set.as[c] : 0.0;
                const double n = shifting(centres.jp1[k]) ? set.an[c] : 0.0;
                const double b = shifting(centres.centre[k - 1]) ? set.ab[c] : 0.0;
                const double t = shifting(centres.centre[k + 1]) ? set.at[c] : 0.0;
                // Each neighbour in the plane where it lies, across a block link too.
                const int p = dir == Direction::i ? i : (dir == Direction::j ? j : k);
                auto plane_of = [](const ColumnIndex& column, int level) {
                    return dir == Direction::i ? column.i
                                               : (dir == Direction::j ? column.j : level);
                };
                auto interior = [](const ColumnIndex& column) {
                    return column.i >= 2 && column.i <= xnumber && column.j >= 2 &&
                           column.j <= ynumber;
                };
                PlaneCoupling coupling{p};
                coupling.add(e, plane_of(index.im1, k), interior(index.im1));
                coupling.add(w, plane_of(index.ip1, k), interior(index.ip1));
                coupling.add(s, plane_of(index.jm1, k), interior(index.jm1));
                coupling.add(n, plane_of(index.jp1, k), interior(index.jp1));
                coupling.add(b, plane_of({i, j}, k - 1), k > 2);
                coupling.add(t, plane_of({i, j}, k + 1), k < znumber);
                const double inplane = coupling.inplane;
                const double forwardcoef = coupling.forward;
                const double backwardcoef = coupling.backward;
                if constexpr (dir == Direction::k) {
                    system.diagonal[k] += centre - inplane;
                    system.forward[k] += forwardcoef;
                    system.backward[k] += backwardcoef;
                    system.residual[k] += r;
                } else {
                    columndiagonal += centre - inplane;
                    columnforward += forwardcoef;
                    columnbackward += backwardcoef;
                    columnresidual += r;
                }
            }
            if constexpr (dir != Direction::k) {
                const int p = dir == Direction::i ? i : j;
                system.diagonal[p] += columndiagonal;
                system.forward[p] += columnforward;
                system.backward[p] += columnbackward;
                system.residual[p] += columnresidual;
            }
        }
    }
}

// Thomas algorithm for the plane constants c(2..N), c(1) = c(N+1) = 0.
void solve_planes(int planes, PlaneSystem& system) {
    system.p[1] = 0.0;
    system.q[1] = 0.0;
    for (int p = 2; p <= planes; p++) {
        double pivot = system.diagonal[p] - system.p[p - 1] * system.backward[p];
        // A pivot that has cancelled against its own diagonal would amplify round-off into
        // a huge shift: such a plane is left practically uncorrected.
        if (std::fabs(pivot / (system.diagonal[p] + 1.0e-20)) < 1.0e-10) {
            pivot = 1.0e30;
        }
        system.p[p] = system.forward[p] / pivot;
        system.q[p] = (system.q[p - 1] * system.backward[p] + system.residual[p]) / pivot;
    }
    double shift = 0.0;
    for (int p = planes; p >= 2; p--) {
        shift = shift * system.p[p] + system.q[p];
        system.shift[p] = shift;
    }
}

// Adds the plane constants to the cells j = jstart..jend of the cross-sections istart..iend.
template <Direction dir>
void apply_shift(int istart, int iend, int jstart, int jend, const double* shift) {
    for (int i = istart; i <= iend; i++) {
        for (int j = jstart; j <= jend; j++) {
            double* fc = f[i][j];
            const double* centre = wap[i][j];
            if constexpr (dir == Direction::k) {
                for (int k = 2; k <= znumber; k++) {
                    fc[k] += shifting(centre[k]) ? shift[k] : 0.0;
                }
            } else {
                const double planeshift = shift[dir == Direction::i ? i : j];
                for (int k = 2; k <= znumber; k++) {
                    fc[k] += shifting(centre[k]) ? planeshift : 0.0;
                }
            }
        }
    }
}

// Sums and plane constants of the cells j = jstart..jend along one direction (the strip
// kernel: the whole cross-section in the serial routine).
template <Direction dir, bool thirteen, bool links>
void plane_constants(int jstart, int jend, PlaneSystem& system) {
    const CoefficientSet set = coefficient_set(thirteen);
    plane_sums<dir, thirteen, links>(set, 2, xnumber, jstart, jend, system);
    solve_planes(plane_count<dir>(), system);
}

// Along i a plane is one cross-section, so the chunks of the flow iteration can form the sums
// of their own planes (in the order of the serial pass: the same numbers) and shift them, with
// one thread solving the planes in between. Along j and k every cross-section adds to every
// plane, and the sums are formed serially.
template <Direction dir, bool thirteen, bool links> void correct_along() {
    PlaneSystem system = plane_system();
    if constexpr (dir == Direction::i) {
        const CoefficientSet set = coefficient_set(thirteen);
        run_chunks([&set, &system](int istart, int iend) {
            plane_sums<dir, thirteen, links>(set, istart, iend, 2, ynumber, system);
            // Every plane is summed before the planes are solved, and solved before any cell
            // moves (the sums read f across the chunk ends); the single ends in a barrier.
#pragma omp barrier
#pragma omp single
            solve_planes(xnumber, system);
            apply_shift<dir>(istart, iend, 2, ynumber, system.shift);
        });
    } else {
        plane_constants<dir, thirteen, links>(2, ynumber, system);
        apply_shift<dir>(2, xnumber, 2, ynumber, system.shift);
    }
}

template <bool thirteen, bool links> void correct_ijk() {
    correct_along<Direction::i, thirteen, links>();
    correct_along<Direction::j, thirteen, links>();
    correct_along<Direction::k, thirteen, links>();
}

// The strips t = thread + 1, thread + 1 + team, ... of `strips` (one per thread when the team
// has a thread per strip): sums and plane constants of each, a barrier so that every strip has
// its sums before any strip moves f, then the shift of each. Outside a parallel region the
// barrier is a no-op and the lone thread takes every strip.
void strip_corrections(int thread, int team, int strips) {
    const int mine = thread < strips ? (strips - thread - 1) / team + 1 : 0;
    double* work = solver_scratch(plane_system_size() * static_cast<std::size_t>(mine));
    for (int n = 0; n < mine; n++) {
        int jstart = 0;
        int jend = -1;
        chunk_range_of(thread + 1 + n * team, strips, ynumber, jstart, jend);
        PlaneSystem system = cleared_plane_system(work + n * plane_system_size());
        plane_constants<Direction::i, false, false>(jstart, jend, system);
    }
#pragma omp barrier
    for (int n = 0; n < mine; n++) {
        int jstart = 0;
        int jend = -1;
        chunk_range_of(thread + 1 + n * team, strips, ynumber, jstart, jend);
        const PlaneSystem system = plane_system_at(work + n * plane_system_size());
        apply_shift<Direction::i>(2, xnumber, jstart, jend, system.shift);
    }
}

} // namespace

// One correction before the first sweep carries the long wave of p' along the channel; the
// sweeps after it only smooth local errors, so 5, 6 and 7 spare the plane sums of the others.
bool block_correction_before_sweep(int variant, int sweep) {
    return variant == 1 || ((variant == 5 || variant == 6 || variant == 7) && sweep == 1);
}

void BlockCorrection() {
    require_boogie();
    if (equation == EQ_EPSILON) {
        return;
    }
    const bool thirteen = thirteenpoint(equation);
    const bool links = MBNo > 0;
    if (thirteen && links) {
        correct_ijk<true, true>();
    } else if (thirteen) {
        correct_ijk<true, false>();
    } else if (links) {
        correct_ijk<false, true>();
    } else if (blockcorr[equation] == 6) {
        correct_along<Direction::j, false, false>();
        correct_along<Direction::i, false, false>();
    } else if (blockcorr[equation] == 7) {
        correct_along<Direction::i, false, false>();
    } else {
        correct_along<Direction::k, false, false>();
        correct_along<Direction::j, false, false>();
        correct_along<Direction::i, false, false>();
    }
}

void BlockCorrectionOpenMP() {
    if (equation == EQ_EPSILON) {
        return;
    }
    if (NumChunks <= 0) {
        strip_corrections(0, 1, 1);
        return;
    }
    const int strips = NumChunks;
#pragma omp parallel num_threads(strips)
    strip_corrections(omp_get_thread_num(), omp_get_num_threads(), strips);
}
