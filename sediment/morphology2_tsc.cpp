// morphology2_tsc: the time-dependent bed-change loop of F 37 = 2.
//
// The simulated time advances in steps of dt (F 17 / F 33, or the time steps of timei). Each
// step couples flow, suspension and bed explicitly, in this order:
//   1. boundary values at the start of the step: inflow concentrations (and dt) from timei,
//      recirculation of the outflow concentrations (F 174);
//   2. one outer iteration of the flow on the present grid (WaterSolve, or WaterSolve2D with
//      F 44 = 1), unless F 68 = 2 freezes the flow;
//   3. the sediment coefficients of the new flow and the bed (reference) concentration;
//   4. the suspended concentration of every size by implicit Euler over dt, F 4 (second value)
//      passes over all sizes (sedpasses.cpp), with pickup from the active bed layer;
//   5. the bed composition of the two layers from the exchange with the bed cell, and the
//      column change sum_n dZ_n (times F 39) applied to the bed and the grid (unless F 68 is 2
//      or 5);
//   6. the boundary velocities brought in line with the face fluxes on the moved grid, and the
//      sediment balance of the step (sedbalance.cpp).
// The bed sees the flow of the step and the flow the bed of the previous step: a sequential
// (staggered) coupling, first order in time, which suits bed changes much slower than the flow.
//
// The loop reads K 1 once as its number of steps and makes every flow call a single outer
// iteration by setting MaxIter to IterCount before it. A flow step or a coefficient set-up that
// fails (abortflag) ends the loop at once, without results. At its end it writes the
// concentrations and bed layers, the results, the grid files and bedfrac.new.
//
// The steps it shares with the loop of F 37 = 1 (morphology_tsc) live in timeloop.cpp; its own
// are the start (a thin bed is a warning here), the transport passes (sedpasses.cpp) and the
// balance and run log (sedbalance.cpp).
#include "sediment/sediment.h"

#include "common/arrays.h"
#include "common/control.h"
#include "common/grid.h"
#include "common/log.h"
#include "common/progress.h"
#include "common/runstate.h"
#include "flow3d/flow3d.h"
#include "results/results.h"

#include <algorithm>
#include <cmath>

namespace {

// Largest number of sizes of the loop.
constexpr int LOOP_SIZES = SEDIMENT_SIZES_LIMIT;
// Sediment thickness (m) below which a column is reported.
constexpr double THIN_SEDIMENT = 1.0e-20;

// Appends one message to the log; a log that cannot be opened ends the run.
template <class... Values> void report(const char* format, Values... values) {
    if (!boogie_printf(format, values...)) {
        boogie_open_failure();
    }
}

// Start of the loop: log, timeo, the limits of the loop and the bed layers of every column.
void start_layers() {
    start_checks(LOOP_SIZES);
    bool reported = false;
    for (int i = 2; i <= xnumber; i++) {
        for (int j = 2; j <= ynumber; j++) {
            BedMove[i][j] = 0.0;
            const double thickness = movable_depth(i, j);
            if (thickness < THIN_SEDIMENT && !reported) {
                reported = true;
                report("Warning for specifying the limit of the movable bed/the active layer. The "
                       "thickness of the active layer has to have a physically reasonable "
                       "positive value\n"
                       "The value for cell (%d,%d) is %lf\n"
                       "The thickness of the active layer should normally not be too much lower "
                       "than the sediment size\n"
                       "If you are using a koomin file, you may consder lowering the vertical "
                       "values slightly\n",
                       i, j, thickness);
            }
            if (fracresread != 1) {
                lay_bed_layers(i, j, clamped_to_fixed_bed(thickness));
            }
            for (int n = 0; n <= nsizes; n++) {
                BedMoveSize[n][i][j] = 0.0;
            }
            if (BSedDistrib[0][i][j] < 0.0) {
                report("Error, startup, negative bed layer at i,j=%d %d\n", i, j);
                noruk_exit(ExitStatus::negative_layer);
            }
        }
    }
}

void end_of_run() {
    set_valuetext("Max time %lf sec.", simtime);
    set_statustext_done("Sediment calculation finished");
    sedbalance_endlog();
    end_results();
    writebedfrac();
    SedimentBusy = 0;
}

} // namespace

void morphology2_tsc() {
    if (refuse_frozen_flow()) {
        return;
    }
    simtime = 0.0;
    sedbalance_start();
    sedpasses_start();
    default_mindepth();
    // Without sizes the active layer keeps its thickness, even one that F 106 gives.
    if (nsizes > 0) {
        set_active_thickness();
    }
    start_layers();
    fill_gridlengths(); // read by the bank sliding of the bed-level update
    log_loop_start();
    empty_active_layer();
    sedbalance_layers();
    IterCount = 1;
    sedstep = 0;
    const long steps = MaxIter;
    printflag = 0;
    ProgressScope progress(steps, true);
    note_good_bed(0);

    while (sedstep < steps) {
        progress.step(sedstep);
        const bool last = sedstep == steps - 1;
        sedtimeseries(false);
        sedrecirculation(sedstep, static_cast<int>(steps));
        // timeo counts the steps from 1, as the flow solver counts its one iteration a step;
        // with F 68 = 2 no flow runs and its count stays put.
        if (ntimeo > 0 && is_multiple(sedstep + 1, timeointerval)) {
            sedtimeo_line();
        }
        simtime += timestep;
        store_old_concentrations();
        if (!loop_flow_step()) {
            keep_good_bed();
            return;
        }
        if (!loop_sediment_coefficients()) {
            keep_good_bed();
            return;
        }
        // The bed-load directions (F 78) and the storage term are laid inside the preparation
        // of the passes, which adapts the bed-cell coefficients to F 303 first.
        sedpasses_prepare();
        step_bed_concentrations();
        if (!sedpasses()) {
            keep_good_bed();
            return;
        }
        sedbalance_fluxes();
        change_bed(sedimentlooproutines.bedfractions_m2tsc);
        sedbalance_step();
        if (printflag == 0 || last) {
            sedbalance_log();
        }
        step_results(sedstep);
        sedstep += 1;
        note_good_bed(sedstep);
        progress.step(sedstep);
        // After the last step printflag keeps the value it was logged with.
        if (sedstep < steps) {
            printflag = step_printflag(sedstep);
        }
    }
    end_of_run();
}
