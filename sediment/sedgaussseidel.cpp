// Point Gauss-Seidel solver of the suspended-sediment equation of one size (sedsize), on the
// 7-point stencil or, with second-order upwind (F 27 = 1), the 13-point one:
//
//   c_P <- ( sum a_nb c_nb + source ) / apsed        (newest neighbour values)
//
// after the block correction of the same equation. The routines improve conc[sedsize] in place
// and make no convergence test: the time loops and the suspended-load iteration call them as
// often as they need and measure residuals themselves.
//
// Paths of one sweep pair, by the scheme and the grid:
//  A  7-point, one block: the blocked boxes (G 13) and, with a free surface (F 36 != 0), the dry
//     columns are cleared first; then a forward pass (i, j, k ascending) and a backward pass
//     (all descending), both flooring magnitudes below 1e-100 to zero.
//  B  7-point, several blocks: cross-section by cross-section, first with i ascending, then
//     descending; in each cross-section a pass with j and k ascending (floored) and one with j
//     and k descending. Sweeping a cross-section twice in a row carries the values across the
//     block sides, which link cells of distant cross-sections, before the next one is taken.
//  C  13-point, one block: forward pass (floored), backward pass.
//  D  13-point, several blocks: as C, the block sides through the link maps.
//
// SedimentGaussSeidel solves the levels 3..znumber (the bed cell holds the bed boundary value
// set by the time loop) with one pair of passes. SedimentGaussSeidel_m2tsc, the solver of the
// second time-dependent loop, also solves the bed cell, makes F 300 (first value) pairs and runs
// the block correction only when F 300 (second value) is 1 and F 303 is 0. With the 13-point
// form both add pairs until the residual is small (second_order_converged).
//
// Serial: the in-place sweeps follow one fixed cell order, whatever F 206 says.
#include "sediment/sediment.h"

#include "common/arrays.h"
#include "common/control.h"
#include "common/grid.h"
#include "sediment/sedstencil.h"

#include <cmath>

namespace {

// Point update of level k. A cell whose centre coefficient is zero exchanges nothing with its
// neighbours: no water flux, settling or mixing reaches it (so in every cell before the
// sediment coefficients have been set up). It has no equation and keeps its concentration;
// the quotient 0 / 0 would make it not a number. Every cell with an equation has apsed > 0.
//
// The 13-point form (second-order upwind) is not bounded: its negative far-neighbour terms
// can draw a cell below 0, which no sediment can be. Its update is projected onto c >= 0 in
// the sweep itself (projected Gauss-Seidel), so that the iteration converges to the field in
// which every cell either satisfies its equation or is held at 0, the floor then supplying
// exactly what the neighbours' terms take beyond nothing; a floor applied after the sweeps
// instead leaves residuals in the cells around it that no number of passes removes.
template <bool thirteen, bool floored>
double point_update(const CoefficientRows& a, const NeighbourRows& cols, int k) {
    if (a.wap[k] == 0.0) {
        return cols.centre[k];
    }
    const double value = sediment_inflow<thirteen>(a, cols, k) / a.wap[k];
    if constexpr (thirteen) {
        return value > 0.0 ? (floored ? sediment_floor(value) : value) : 0.0;
    }
    return floored ? sediment_floor(value) : value;
}

template <bool thirteen, bool links, bool floored>
void update_column(double*** c, int n, int i, int j, int kfirst, bool ascending) {
    const CoefficientRows a = sediment_rows<thirteen>(n, i, j);
    const NeighbourRows cols = sediment_columns<thirteen, links>(c, i, j);
    double* centre = cols.centre;
    if (ascending) {
        for (int k = kfirst; k <= znumber; k++) {
            centre[k] = point_update<thirteen, floored>(a, cols, k);
        }
    } else {
        for (int k = znumber; k >= kfirst; k--) {
            centre[k] = point_update<thirteen, floored>(a, cols, k);
        }
    }
}

// One pass over the whole block of cells.
template <bool thirteen, bool links, bool floored>
void sweep(double*** c, int n, int kfirst, bool ascending) {
    if (ascending) {
        for (int i = 2; i <= xnumber; i++) {
            for (int j = 2; j <= ynumber; j++) {
                update_column<thirteen, links, floored>(c, n, i, j, kfirst, true);
            }
        }
    } else {
        for (int i = xnumber; i >= 2; i--) {
            for (int j = ynumber; j >= 2; j--) {
                update_column<thirteen, links, floored>(c, n, i, j, kfirst, false);
            }
        }
    }
}

// Path B: both inner passes of one cross-section.
void sweep_cross_section(double*** c, int n, int i, int kfirst) {
    for (int j = 2; j <= ynumber; j++) {
        update_column<false, true, true>(c, n, i, j, kfirst, true);
    }
    for (int j = ynumber; j >= 2; j--) {
        update_column<false, true, false>(c, n, i, j, kfirst, false);
    }
}

// The 13-point form needs the far-neighbour arrays, which exist when F 27 was 1 as the arrays
// were allocated; a scheme switched on later falls back to the 7-point terms.
bool far_neighbours_allocated() {
    return attsed != nullptr && abbsed != nullptr && aee != nullptr && aww != nullptr &&
           ass != nullptr && ann != nullptr;
}

void sweep_pair(int n, int kfirst) {
    double*** c = conc[n];
    if (sedSOU != 1) {
        if (MBNo == 0) {
            clear_outblocks(n);
            if (surface_free()) {
                apply_columnflags(n);
            }
            sweep<false, false, true>(c, n, kfirst, true);
            sweep<false, false, true>(c, n, kfirst, false);
        } else {
            for (int i = 2; i <= xnumber; i++) {
                sweep_cross_section(c, n, i, kfirst);
            }
            for (int i = xnumber; i >= 2; i--) {
                sweep_cross_section(c, n, i, kfirst);
            }
        }
        return;
    }
    const bool thirteen = far_neighbours_allocated();
    if (MBNo == 0) {
        if (thirteen) {
            sweep<true, false, true>(c, n, kfirst, true);
            sweep<true, false, false>(c, n, kfirst, false);
        } else {
            sweep<false, false, true>(c, n, kfirst, true);
            sweep<false, false, false>(c, n, kfirst, false);
        }
    } else {
        if (thirteen) {
            sweep<true, true, true>(c, n, kfirst, true);
            sweep<true, true, false>(c, n, kfirst, false);
        } else {
            sweep<false, true, true>(c, n, kfirst, true);
            sweep<false, true, false>(c, n, kfirst, false);
        }
    }
}

// Residual of the equation of size n over the cells of levels kfirst..znumber, as a fraction of
// what passes through them (sum of apsed c): each cell's residual is the change that its point
// update would still make, times apsed, so that a cell held at 0 by the projection counts as
// solved.
template <bool thirteen, bool links> double residual_fraction(double*** c, int n, int kfirst) {
    double residual = 0.0;
    double throughput = 0.0;
    for (int i = 2; i <= xnumber; i++) {
        for (int j = 2; j <= ynumber; j++) {
            const CoefficientRows a = sediment_rows<thirteen>(n, i, j);
            const NeighbourRows cols = sediment_columns<thirteen, links>(c, i, j);
            for (int k = kfirst; k <= znumber; k++) {
                if (a.wap[k] == 0.0) {
                    continue;
                }
                const double value = point_update<thirteen, false>(a, cols, k);
                residual += std::fabs(value - cols.centre[k]) * a.wap[k];
                throughput += std::fabs(cols.centre[k]) * a.wap[k];
            }
        }
    }
    return throughput > 0.0 ? residual / throughput : 0.0;
}

// The 13-point form is not diagonally dominant: its negative far-neighbour terms make a sweep
// pair reduce the residual far less than on the 7-point form, most in thin cells, where the
// storage V / dt adds little to the centre (a few centimetres of water over a bank). A step
// whose passes end on an unconverged field leaves the water with a concentration that no flux
// put there, while the bed takes what the bed cell's balance gives: sediment is made or lost.
// The sweeps repeat until the residual is this fraction of the throughput, or the pairs run
// out.
constexpr double SECOND_ORDER_RESIDUAL = 1.0e-7;
constexpr int SECOND_ORDER_PAIRS = 50;

bool second_order_converged(int n, int kfirst) {
    if (sedSOU != 1 || !far_neighbours_allocated()) {
        return true;
    }
    double*** c = conc[n];
    const double fraction = MBNo == 0 ? residual_fraction<true, false>(c, n, kfirst)
                                      : residual_fraction<true, true>(c, n, kfirst);
    return fraction <= SECOND_ORDER_RESIDUAL;
}

} // namespace

void SedimentGaussSeidel() {
    if (conc == nullptr) {
        return;
    }
    const int n = solved_size();
    SedimentBlockCorrection();
    sweep_pair(n, 3);
    for (int pair = 0; pair < SECOND_ORDER_PAIRS && !second_order_converged(n, 3); pair++) {
        sweep_pair(n, 3);
    }
}

void SedimentGaussSeidel_m2tsc() {
    if (conc == nullptr) {
        return;
    }
    const int n = solved_size();
    if (F300int2 == 1 && F303option == 0) {
        SedimentBlockCorrection_m2tsc();
    }
    for (int pair = 0; pair < gssweepsF300; pair++) {
        sweep_pair(n, 2);
    }
    for (int pair = 0; pair < SECOND_ORDER_PAIRS && !second_order_converged(n, 2); pair++) {
        sweep_pair(n, 2);
    }
}
