// morphology_tsc: the transient bed-change loop of F 37 = 1.
//
// The simulated time advances in steps dt (F 17 / F 33, or the steps of the time series of
// timei). Each step couples flow, suspension and bed in sequence:
//   1. the inflow concentrations of the step (timei, recirculation by F 174) and the monitored
//      values of the time at its start (timeo);
//   2. one outer iteration of the flow on the present grid (WaterSolve, or WaterSolve2D with
//      F 44 = 1; none with F 68 = 2, which freezes the flow and the bed);
//   3. the sediment coefficients of that flow, the bed-load directions (F 78), the storage
//      2 A halfdz / dt of the implicit (Euler backward) step in every centre coefficient, and
//      the bed concentrations;
//   4. F 4 (second value) passes of the suspended-sediment equation of every size, the bed cell
//      a supply-limited balance cell between the water and the active layer;
//   5. the composition of the active and inactive bed layers from the exchange with the bed
//      cells, and the column change F39 sum_n dZ_n applied to the bed and the grid;
//   6. the boundary velocities brought in line with the face fluxes on the moved grid, and the
//      sediment balance of the step.
// The bed sees the flow of the step and the flow the bed of the step before: a staggered,
// first-order coupling that suits bed changes much slower than the flow.
//
// The loop reads K 1 as its number of steps and gives each flow call exactly one outer
// iteration by setting MaxIter to IterCount before it. A failed flow step or coefficient set-up
// (abortflag) and a concentration array lost in a solve end the call: the bed of the last good
// step is written (keep_good_bed), no result, SedimentBusy left to the caller. At its normal end it
// writes the concentration and bed-composition files, the results and grid files and bedfrac.new.
//
// The steps it shares with the loop of F 37 = 2 (morphology2_tsc) live in timeloop.cpp; its
// own are the checks of the start, F 173, the bed-load directions and storage as steps of their
// own, the suspended passes with the supply-limited bed cell, and its balance (tscbalance.cpp).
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

// The largest number of sizes of the loop.
constexpr int LOOP_SIZES = 19;
// Movable depth (m) below which the active layer cannot be laid.
constexpr double NO_MOVABLE_DEPTH = 1.0e-20;
// Bed changes (m) listed at the end of the run.
constexpr double LISTED_CHANGE = 1.0e-5;

// Appends one message to the log; a log that cannot be opened ends the run.
template <class... Values> void report(const char* format, Values... values) {
    if (!boogie_printf(format, values...)) {
        boogie_open_failure();
    }
}

// sedstep counts the steps of a running loop only; outside it the plug-ins see 0.
struct StepCounter {
    StepCounter() { sedstep = 0; }
    ~StepCounter() { sedstep = 0; }
};

// The bed layers of every column from the sediment above the fixed bed.
void start_layers() {
    for (int i = 2; i <= xnumber; i++) {
        for (int j = 2; j <= ynumber; j++) {
            BedMove[i][j] = 0.0;
            const double depth = movable_depth(i, j);
            if (depth < NO_MOVABLE_DEPTH && F302int == 0) {
                report("Error in specifying the limit of the movable bed/the active layer. The "
                       "thickness of the active layer has to have a physically reasonable "
                       "positive value\n"
                       "The value for cell (%d,%d) is %lf\n"
                       "The thickness of the active layer should normally not be too much lower "
                       "than the sediment size\n"
                       "If you are using a koomin file, you should lower the vertical values "
                       "slightly\n",
                       i, j, depth);
                noruk_exit(ExitStatus::input);
            }
            if (fracresread != 1) {
                lay_bed_layers(i, j, clamped_to_fixed_bed(depth));
            }
            for (int n = 0; n <= nsizes; n++) {
                BedMoveSize[n][i][j] = 0.0;
            }
            if (BSedDistrib[0][i][j] < 0.0) {
                report("Error, startup, negative active bed layer at i,j=%d %d\n", i, j);
                noruk_exit(ExitStatus::negative_layer);
            }
            if (InactiveDistrib[0][i][j] < 0.0) {
                report("Error, startup, negative inactive bed layer at i,j=%d %d\n", i, j);
                noruk_exit(ExitStatus::negative_inactive_layer);
            }
        }
    }
}

// F 173: the bed-cell k of the outer rows and of the end cross-sections no larger than that of
// their inner neighbours (it would otherwise lift the bed shear along walls and ends).
void limit_outer_kinen() {
    const int X = xnumber;
    const int Y = ynumber;
    for (int i = 2; i <= X; i++) {
        kinen[i][Y][BED_CELL] = std::min(kinen[i][Y][BED_CELL], kinen[i][Y - 1][BED_CELL]);
        kinen[i][2][BED_CELL] = std::min(kinen[i][2][BED_CELL], kinen[i][3][BED_CELL]);
    }
    for (int j = 2; j <= Y; j++) {
        kinen[X][j][BED_CELL] = std::min(kinen[X][j][BED_CELL], kinen[X - 1][j][BED_CELL]);
        kinen[2][j][BED_CELL] = std::min(kinen[2][j][BED_CELL], kinen[3][j][BED_CELL]);
    }
}

// Storage of the implicit time step, the cell volume per step (m3/s), in every centre
// coefficient; the old concentration enters the source in the suspended passes.
void add_storage() {
    for (int n = 1; n <= nsizes; n++) {
        for (int i = 2; i <= xnumber; i++) {
            for (int j = 2; j <= ynumber; j++) {
                for (int k = 2; k <= znumber; k++) {
                    apsed[n][i][j][k] += 2.0 * planarea[i][j] * halfdz[i][j][k] / timestep;
                }
            }
        }
    }
}

void end_of_run() {
    set_valuetext("Max time %lf sec.", simtime);
    set_statustext_done("Sediment calculation finished");
    require_boogie();
    double total = 0.0;
    for (int i = 2; i <= xnumber; i++) {
        for (int j = 2; j <= ynumber; j++) {
            if (std::fabs(BedMove[i][j]) > LISTED_CHANGE) {
                report("BedMove(%d,%d) = %e meters\n", i, j, BedMove[i][j]);
            }
            total += BedMove[i][j] * planarea[i][j];
        }
    }
    report("Time: %lf seconds\n", simtime);
    if (!log_conres_outcome(sedimentlooproutines.writeconres())) {
        boogie_open_failure();
    }
    report("Total change in bed levels: %e qubic meters\n", total);

    end_results();
    writebedfrac();
    SedimentBusy = 0;
}

} // namespace

void morphology_tsc() {
    // Without the arrays (no project read yet, or F 37 set after they were allocated) there is
    // no bed and no time level to step.
    if (conc == nullptr || concold == nullptr) {
        return;
    }
    if (refuse_frozen_flow()) {
        return;
    }
    StepCounter counter;
    simtime = 0.0;
    tscbalance_start();
    limitermax = 0.0;
    if (SedMethod != 0) {
        start_walltime();
    }
    default_mindepth();
    set_active_thickness();
    start_checks(LOOP_SIZES);
    start_layers();
    fill_gridlengths(); // read by the bank sliding of the bed-level update
    log_loop_start();
    empty_active_layer();
    tscbalance_initial();

    const long steps = MaxIter;
    IterCount = 1;
    printflag = 0;
    ProgressScope progress(steps, true);
    note_good_bed(0);
    for (long s = 0; s < steps; s++) {
        progress.step(s);
        const int step = static_cast<int>(s);
        sedstep = step;
        sedtimeseries(true);
        sedrecirculation(step, static_cast<int>(steps));
        if (ntimeo > 0 && is_multiple(step, timeointerval)) {
            sedtimeo_line();
        }
        simtime += timestep;
        store_old_concentrations();
        if (!loop_flow_step()) {
            keep_good_bed();
            return;
        }
        if (F173switch == 1) {
            limit_outer_kinen();
        }
        if (!loop_sediment_coefficients()) {
            keep_good_bed();
            return;
        }
        if (bedloadvectors > 0) {
            sedimentlooproutines.bedloaddirections();
        }
        add_storage();
        step_bed_concentrations();
        if (morphiter > 0) {
            sedimentlooproutines.suspendedpasses();
            if (conc == nullptr) {
                keep_good_bed();
                return;
            }
        }
        tscbalance_fluxes();
        change_bed(sedimentlooproutines.bedfractions_mtsc);
        tscbalance_step(printflag == 0 || s == steps - 1);
        step_results(step);
        note_good_bed(step + 1);
        printflag = step_printflag(step + 1);
    }
    progress.step(steps);
    end_of_run();
}
