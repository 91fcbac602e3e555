// Suspended-sediment passes of a time step of the transient bed-change loop, and the
// concentration of the bed cell, through which the suspended load and the bed exchange
// sediment.
//
// Each pass solves, for every size n, the implicit (Euler backward) step of the suspended-
// sediment equation above the bed cell,
//     apsed c_P = sum a_nb c_nb + V / dt c_P^old + S_block,   V / dt = 2 A halfdz / dt  (m3/s),
// the storage V / dt being already part of apsed, S_block the sediment entering through the side
// of a block joint (blockside.cpp); the bed cell (k = 2) is a balance cell set
// after the solve. With the sediment inflow S into it (neighbours, cell above, storage, m3/s),
// the coefficient Q of all its outflows and its centre coefficient:
// - one block: c = max(S / a_P, min((S + min(P, E)) / Q, f c_b)) (sediment/bedcellrule.h): the
//   bed cell takes up sediment towards the bed concentration c_b weighted with the size's share
//   f of the bed, but no faster than the bed entrains it, E = A w_s f c_b (van Rijn's pick-up
//   of the reference concentration), nor more than the bed can release within the time step
//   (P, bed_supply: all its layers hold of the size, the active layer refilled from below
//   within the step, so that erosion does not hang on the step), and never holds less than the
//   flow brings in; a column held by that supply is named in the log;
// - several blocks: the same with the neighbours across the block sides taken through the
//   link maps, with the shared horizontal coefficients and no supply limit (the pick-up alone);
// - F 243 > 0: the slope-concentration plug-in (slopeconc) gives it.
// With F 78 > 0 the bed cells exchange through the per-size coefficients of the bed-load
// directions. Repeated passes converge the implicit step further: the coefficients and the old
// time level stay the same.
//
// The second-order upwind form (F 27 = 1) can overshoot; its concentrations are held at or
// below the largest value they can have come from (secondorder_cap): the largest inflow
// concentration met since the start of the time loop (limitermax), the previous time level and
// the bed.
//
// Serial, in the thread of the time loop.
#include "sediment/sediment.h"

#include "common/arrays.h"
#include "common/control.h"
#include "common/grid.h"
#include "common/plugin.h"
#include "common/pluginapi.h"
#include "common/runstate.h"
#include "sediment/bedcellrule.h"

#include <algorithm>
#include <cmath>

namespace {

// The pass whose bed cells the step keeps (its supply limits are logged).
bool lastpass = false;

// Volume of the cell per time step, m3/s: the storage coefficient of the implicit step.
double storage(int i, int j, int k) {
    return 2.0 * planarea[i][j] * halfdz[i][j][k] / timestep;
}

// The source of size n: the storage of the previous time level, nothing else.
void storage_source(int n) {
    for (int i = 2; i <= xnumber; i++) {
        for (int j = 2; j <= ynumber; j++) {
            for (int k = 2; k <= znumber; k++) {
                source[i][j][k] = storage(i, j, k) * concold[n][i][j][k];
            }
        }
    }
    blockside_inflow(n);
}

void solve(int n) {
    sedsize = n;
    if (sedSOU == 1 || sedTDMA != 1) {
        SedimentGaussSeidel();
    } else {
        SedimentTDMA();
    }
}

// Traces (and the undershoots of the solvers) are no sediment.
void clear_traces(int n) {
    for (int i = 2; i <= xnumber; i++) {
        for (int j = 2; j <= ynumber; j++) {
            for (int k = 2; k <= znumber; k++) {
                if (conc[n][i][j][k] < NO_CONCENTRATION) {
                    conc[n][i][j][k] = 0.0;
                }
            }
        }
    }
}

void limit_overshoots(int n) {
    double*** c = conc[n];
    for (int j = 2; j <= ynumber; j++) {
        for (int k = 2; k <= znumber; k++) {
            limitermax = std::max(limitermax, c[1][j][k]);
        }
    }
    const double cap = secondorder_cap(n, limitermax);
    for (int i = 2; i <= xnumber; i++) {
        for (int j = 2; j <= ynumber; j++) {
            for (int k = 2; k <= znumber; k++) {
                c[i][j][k] = std::min(c[i][j][k], cap);
            }
        }
    }
}

// Several blocks: the bed cell holds at least what its neighbours (across the block sides
// through the maps, with the shared coefficients), the side of a joint and its storage bring
// in, and takes up towards the weighted bed concentration at the bed's pick-up; no supply
// limit. The balance across the links holds the side's inflow already, which the source of the
// bed cell holds too: the storage is taken alone, so that the side's sediment counts once.
double linked_bed_cell(int n, int i, int j) {
    const BedBalance balance = bedcell_balance(n, i, j, true);
    const double stored = storage(i, j, BED_CELL) * concold[n][i][j][BED_CELL];
    const double weighted = BSedDistrib[n][i][j] * conc[n][i][j][0];
    return supply_limited_concentration(balance.inflow + stored, apsed[n][i][j][BED_CELL],
                                        balance.outflow + storage(i, j, BED_CELL), INFINITY,
                                        bed_pickup(planarea[i][j], fallvelocity[n], weighted),
                                        weighted);
}

void bed_cells(int n, decltype(computeBedGradConc)* bedgradient) {
    double*** c = conc[n];
    const bool persize = bedloadvectors > 0 && bedcoef1 != nullptr;
    for (int i = 2; i <= xnumber; i++) {
        for (int j = 2; j <= ynumber; j++) {
            if (celltype[i][j][BED_CELL] == 0) {
                continue;
            }
            if (bedgradconc <= 0 && MBNo > 0) {
                c[i][j][BED_CELL] = linked_bed_cell(n, i, j);
                continue;
            }
            // Neighbours by index: what they and the storage bring in, and what they and the
            // storage take out per unit concentration.
            const BedBalance balance = bedcell_balance(n, i, j, false, persize);
            const double inflow = source[i][j][BED_CELL] + balance.inflow;
            const double outflow = balance.outflow + storage(i, j, BED_CELL);
            const double centre = apsed[n][i][j][BED_CELL];
            const double fraction = BSedDistrib[n][i][j];
            const double thickness = BSedDistrib[0][i][j];
            if (bedgradconc > 0) {
                c[i][j][BED_CELL] = bedgradient(
                    bedgradconc, n, i, j, inflow, centre, fallvelocity[n], planarea[i][j], fraction,
                    thickness, 1.0 / activelayer, timestep, outflow, c[i][j][0]);
            } else {
                const double supply = bed_supply(n, i, j);
                const double weighted = fraction * c[i][j][0];
                const double pickup = bed_pickup(planarea[i][j], fallvelocity[n], weighted);
                c[i][j][BED_CELL] =
                    supply_limited_concentration(inflow, centre, outflow, supply, pickup, weighted);
                // The layers, not the pick-up, hold the bed back: said in the log.
                if (lastpass && supply < pickup && (inflow + supply) / outflow < weighted &&
                    inflow / centre < weighted) {
                    report_supply_limit(n, i, j, supply);
                }
            }
        }
    }
}

} // namespace

void suspendedpasses() {
    decltype(computeBedGradConc)* bedgradient = nullptr;
    if (bedgradconc > 0) {
        bedgradient =
            plugin_bind<decltype(computeBedGradConc)>(SLOPECONC_LIBRARY, "computeBedGradConc");
    }
    for (int pass = 1; pass <= morphiter; pass++) {
        lastpass = pass == morphiter;
        for (int n = 1; n <= nsizes; n++) {
            storage_source(n);
            solve(n);
            if (conc == nullptr) {
                return;
            }
            clear_traces(n);
            if (sedSOU == 1) {
                limit_overshoots(n);
            }
            if (xnumber >= 2) {
                bed_cells(n, bedgradient);
            }
        }
    }
}
