// Additive block correction of the suspended-sediment equation of one size: before the point
// sweeps, conc[n] is shifted by one constant per plane of cells so that the equations, summed
// over each plane, hold. The Gauss-Seidel sweeps remove local errors in a few passes but a
// wrong level of a whole plane (too much sediment in the whole reach, say) only over very many;
// the plane sums give a one-dimensional tridiagonal problem for exactly those errors (Settari
// and Aziz 1973; Patankar 1980).
//
// Three passes, each finished before the next forms its sums: planes of constant j, of
// constant k, of constant i. For the planes p of one direction, summed over the cells of the
// corrected block (i = 2..xnumber, j = 2..ynumber, k = k0..znumber) that are active
// (celltype 1) and not fixed (apsed < 1e15):
//   B(p) c'(p) = U(p) c'(p+1) + L(p) c'(p-1) + R(p),      c' = 0 outside the planes
//   B = apsed minus the in-plane coefficients whose neighbour lies inside the block,
//   U, L = the coefficients towards the next and the previous plane,
//   R = the residuals source + sum a_nb c_nb - apsed c_P of the 7-point equation, with the
//       block links where the grid has them (the sums B, U, L ignore the links).
// The Thomas algorithm gives c'(p), which every cell of plane p receives times its celltype:
// fixed cells are shifted with their plane, blocked cells keep their value. A plane whose pivot
// cancels to below 1e-10 of its diagonal (no counted cell) gets no correction.
//
// SedimentBlockCorrection corrects the levels 3..znumber (the bed cell holds the bed boundary
// value); SedimentBlockCorrection_m2tsc also the bed cell, k0 = 2. With second-order upwind
// (F 27 = 1) neither corrects: the 7-point plane sums would not describe that equation.
//
// Serial: the routines run in the thread of the sediment loop. Their work vectors are the
// calling thread's own, so a water-quality or flow solve in another thread is not disturbed.
#include "sediment/sediment.h"

#include "common/arrays.h"
#include "common/constants.h"
#include "common/control.h"
#include "common/grid.h"
#include "common/runstate.h"
#include "equations/stencil.h"
#include "sediment/sedstencil.h"

#include <cmath>

namespace {

enum class Plane { j, k, i };

// Plane constants below this are stored as zero in the j and i passes.
constexpr double SHIFT_FLOOR = 1.0e-100;

template <Plane dir, bool links> void correct_planes(int n, int k0) {
    const int first = dir == Plane::k ? k0 : 2;
    const int last = dir == Plane::j ? ynumber : (dir == Plane::k ? znumber : xnumber);
    const std::size_t length = line_length();
    double* work = solver_scratch(6 * length);
    double* diagonal = work;              // B
    double* forward = work + length;      // U
    double* backward = work + 2 * length; // L
    double* residual = work + 3 * length; // R
    double* p = work + 4 * length;        // P: elimination factor
    double* q = work + 5 * length;        // Q: eliminated right-hand side, then c'
    for (std::size_t m = 0; m < 4 * length; m++) {
        work[m] = 0.0;
    }

    double*** c = conc[n];
    for (int i = 2; i <= xnumber; i++) {
        for (int j = 2; j <= ynumber; j++) {
            const CoefficientRows a = sediment_rows<false>(n, i, j);
            const NeighbourRows cols = sediment_columns<false, links>(c, i, j);
            const int* type = celltype[i][j];
            for (int k = k0; k <= znumber; k++) {
                const double centre = a.wap[k];
                if (!(centre < FIXED_WAP) || type[k] != 1) {
                    continue;
                }
                const double r = sediment_inflow<false>(a, cols, k) - centre * cols.centre[k];
                // An in-plane neighbour outside the corrected block is not shifted with the
                // plane: its coupling stays in the diagonal.
                double inplane = 0.0;
                double towardsnext = 0.0;
                double towardsprevious = 0.0;
                int plane = 0;
                if constexpr (dir == Plane::j) {
                    inplane = (i < xnumber ? a.aw[k] : 0.0) + (i > 2 ? a.ae[k] : 0.0) +
                              (k < znumber ? a.at[k] : 0.0) + (k > k0 ? a.ab[k] : 0.0);
                    towardsnext = a.an[k];
                    towardsprevious = a.as[k];
                    plane = j;
                } else if constexpr (dir == Plane::k) {
                    inplane = (j < ynumber ? a.an[k] : 0.0) + (j > 2 ? a.as[k] : 0.0) +
                              (i < xnumber ? a.aw[k] : 0.0) + (i > 2 ? a.ae[k] : 0.0);
                    towardsnext = a.at[k];
                    towardsprevious = a.ab[k];
                    plane = k;
                } else {
                    inplane = (j < ynumber ? a.an[k] : 0.0) + (j > 2 ? a.as[k] : 0.0) +
                              (k < znumber ? a.at[k] : 0.0) + (k > k0 ? a.ab[k] : 0.0);
                    towardsnext = a.aw[k];
                    towardsprevious = a.ae[k];
                    plane = i;
                }
                diagonal[plane] += centre - inplane;
                forward[plane] += towardsnext;
                backward[plane] += towardsprevious;
                residual[plane] += r;
            }
        }
    }

    // Thomas algorithm; no correction enters from beyond the first plane.
    p[first - 1] = 0.0;
    q[first - 1] = 0.0;
    for (int m = first; m <= last; m++) {
        double pivot = diagonal[m] - backward[m] * p[m - 1];
        // A pivot that has cancelled against its own diagonal (a plane without counted cells
        // has B = 0) would turn round-off into a huge shift: such a plane stays uncorrected.
        if (std::fabs(pivot / (diagonal[m] + 1.0e-20)) < 1.0e-10) {
            pivot = 1.0e30;
        }
        p[m] = forward[m] / pivot;
        double eliminated = (backward[m] * q[m - 1] + residual[m]) / pivot;
        if constexpr (dir != Plane::k) {
            if (std::fabs(eliminated) < SHIFT_FLOOR) {
                eliminated = 0.0;
            }
        }
        q[m] = eliminated;
    }
    double shift = 0.0;
    for (int m = last; m >= first; m--) {
        shift = p[m] * shift + q[m];
        q[m] = shift;
    }

    for (int i = 2; i <= xnumber; i++) {
        for (int j = 2; j <= ynumber; j++) {
            double* column = c[i][j];
            const int* type = celltype[i][j];
            for (int k = k0; k <= znumber; k++) {
                const int plane = dir == Plane::j ? j : (dir == Plane::k ? k : i);
                column[k] += type[k] * q[plane];
            }
        }
    }
}

template <bool links> void correct_all_planes(int n, int k0) {
    correct_planes<Plane::j, links>(n, k0);
    correct_planes<Plane::k, links>(n, k0);
    correct_planes<Plane::i, links>(n, k0);
}

void block_correction(int k0) {
    if (sedSOU == 1 || conc == nullptr) {
        return;
    }
    const int n = solved_size();
    if (MBNo > 0) {
        correct_all_planes<true>(n, k0);
    } else {
        correct_all_planes<false>(n, k0);
    }
}

} // namespace

void SedimentBlockCorrection() {
    block_correction(3);
}

void SedimentBlockCorrection_m2tsc() {
    block_correction(2);
}
