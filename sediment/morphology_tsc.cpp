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
// (abortflag) and a concentration array lost in a solve end the call at once: no log, no
// results, SedimentBusy left to the caller. At its normal end it writes the concentration and
// bed-composition files, the results and grid files and bedfrac.new.
#include "sediment/sediment.h"

#include "common/arrays.h"
#include "common/atomicfile.h"
#include "common/control.h"
#include "common/grid.h"
#include "common/log.h"
#include "common/runstate.h"
#include "equations/equations.h"
#include "flow2d/flow2d.h"
#include "flow3d/flow3d.h"
#include "flow3d/iteration.h"
#include "results/results.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

TscRoutines tscroutines = {
    WaterSolve,        WaterSolve2D,     slopefactor, coeff_generator, coeffe_setup2,
    bedloaddirections, bedconc_dll,      bedconc,     sedcapacity,     suspendedpasses,
    bedfractions_mtsc, bedfractions_tsc, bedchange,   sbound,          rhiechow,
    sbound2d,          rhiechow2d,       writeres,    writexcyc,       writeconres,
};

namespace {

constexpr int BED_CELL = 2;
// The largest number of sizes of the loop.
constexpr int LOOP_SIZES = 19;
// Movable depth (m) below which the active layer cannot be laid.
constexpr double NO_MOVABLE_DEPTH = 1.0e-20;
constexpr double LEVEL_ROUNDING = 1.0e-6; // m: the last decimal of the levels of the grid files
// Bed concentration above which the exchange of the time step is unstable; it is capped there.
constexpr double UNSTABLE_BEDCONC = 0.5;
// Bed changes (m) listed at the end of the run.
constexpr double LISTED_CHANGE = 1.0e-5;
// F 30 first value that starts the run with an empty active layer.
constexpr int EMPTY_ACTIVE_LAYER = 2;
// F 48 value that writes results in every step.
constexpr int RESULTS_EVERY_STEP = 19;
// F 56 first values that reset the layers of steep columns.
constexpr int SLIDE_FIRST = 1;
constexpr int SLIDE_LAST = 199;
constexpr int FILE_EXIT = -3;
constexpr int INPUT_EXIT = 1;
constexpr int NEGATIVE_ACTIVE_EXIT = -44;
constexpr int NEGATIVE_INACTIVE_EXIT = -45;

constexpr const char* TIMEO = "timeo";
constexpr const char* BEDFRAC = "bedfrac.new";

// Appends one message to the log; a log that cannot be opened ends the run.
template <class... Values> void report(const char* format, Values... values) {
    if (!boogie_printf(format, values...)) {
        boogie_open_failure(FILE_EXIT);
    }
}

// sedstep counts the steps of a running loop only; outside it the plug-ins see 0.
struct StepCounter {
    StepCounter() { sedstep = 0; }
    ~StepCounter() { sedstep = 0; }
};

// Sediment depth above the fixed bed of column (i, j): the mean over its four corners, m;
// with clipped each corner counts no less than 0.
double movable_depth(int i, int j, bool clipped) {
    double sum = 0.0;
    for (int p = i - 1; p <= i; p++) {
        for (int q = j - 1; q <= j; q++) {
            const double above = zc[p][q][0] - bedlevels[3][p][q];
            sum += clipped ? std::max(0.0, above) : above;
        }
    }
    return 0.25 * sum;
}

// The active layer takes up to ActiveThickness of the movable depth, the inactive one the rest.
void lay_layers(int i, int j, double depth) {
    BSedDistrib[0][i][j] = std::min(ActiveThickness, depth);
    InactiveDistrib[0][i][j] = std::max(0.0, depth - BSedDistrib[0][i][j]);
}

void set_active_thickness() {
    for (int n = 1; n <= nsizes; n++) {
        ActiveThickness = std::max(ActiveThickness, diameter[n]);
    }
    if (F106set == 1) {
        ActiveThickness = slideangle; // F 106 gives the thickness of the active layer itself
    }
}

void create_timeo() {
    if (ntimeo <= 0) {
        return;
    }
    AtomicFile timeo(TIMEO);
    if (!timeo.is_open() || !timeo.commit()) {
        report("cannot open file 'timeo' \n");
        noruk_exit(FILE_EXIT);
    }
}

void check_limits() {
    if (nsizes > LOOP_SIZES) {
        report("Error- Increase nsm in zoravov and recompile\n");
        noruk_exit(INPUT_EXIT);
    }
    if (inflowfracNo > 0 && nsizes > 1) {
        report("Warning, bed grain size distribution can not be \n"
               "recalculated for sediments flowing into the side block\n\n");
    }
    if (MBNo > 0 && OutblockNo > 0) {
        report("Error, Outblocking of elements can not be done for Multi-Block domain\n");
        noruk_exit(INPUT_EXIT);
    }
}

// The bed layers of every column from the sediment above the fixed bed.
void start_layers() {
    for (int i = 2; i <= xnumber; i++) {
        for (int j = 2; j <= ynumber; j++) {
            BedMove[i][j] = 0.0;
            const double depth = movable_depth(i, j, false);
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
                noruk_exit(INPUT_EXIT);
            }
            // A bed a rounding error below the fixed bed (a koomin written from the same levels
            // in the six decimals of the grid files) holds no sediment, not a negative layer; a
            // bed clearly below it is refused below.
            if (fracresread != 1) {
                lay_layers(i, j, depth > -LEVEL_ROUNDING ? std::max(0.0, depth) : depth);
            }
            for (int n = 0; n <= nsizes; n++) {
                BedMoveSize[n][i][j] = 0.0;
            }
            if (BSedDistrib[0][i][j] < 0.0) {
                report("Error, startup, negative active bed layer at i,j=%d %d\n", i, j);
                noruk_exit(NEGATIVE_ACTIVE_EXIT);
            }
            if (InactiveDistrib[0][i][j] < 0.0) {
                report("Error, startup, negative inactive bed layer at i,j=%d %d\n", i, j);
                noruk_exit(NEGATIVE_INACTIVE_EXIT);
            }
        }
    }
}

void empty_active_layer() {
    if (bedconcflags[0] != EMPTY_ACTIVE_LAYER) {
        return;
    }
    for (int n = 0; n <= nsizes; n++) {
        for (int i = 2; i <= xnumber; i++) {
            for (int j = 2; j <= ynumber; j++) {
                BSedDistrib[n][i][j] = 0.0;
            }
        }
    }
}

// One line of timeo: the time at the start of the step and the values of the points of the
// first output set whose open time window holds it (the time alone when none does).
void timeo_line_tsc() {
    char text[64];
    std::snprintf(text, sizeof text, "%10.4e ", simtime);
    std::string line = text;
    for (int m = 0; m < std::min(ntimeo, MONITOR_SETS); m++) {
        const MonitorSet& set = monitorsets[m];
        if (!(set.tstart < simtime && simtime < set.tend)) {
            continue;
        }
        for (int p = 0; p < std::min(set.npoints, MONITOR_POINTS); p++) {
            double value = 0.0;
            const char letter = set.letter[p];
            // The sediment run monitors the flow, the grid levels and the concentrations.
            if (letter != 't' && monitored_value(letter, set.ipos[p], set.jpos[p], set.kpos[p],
                                                 set.index[p], value)) {
                std::snprintf(text, sizeof text, "%10.6e ", value);
                line += text;
            }
        }
        break;
    }
    line += "\n";
    if (!append_complete(TIMEO, line)) {
        report("cannot open file 'timeo' \n");
        noruk_exit(FILE_EXIT);
    }
}

void store_old_concentrations() {
    for (int n = 1; n <= nsizes; n++) {
        for (int i = 2; i <= xnumber; i++) {
            for (int j = 2; j <= ynumber; j++) {
                std::copy(conc[n][i][j] + 2, conc[n][i][j] + znumber + 1, concold[n][i][j] + 2);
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

void bed_concentration() {
    if (sedroutine > 0) {
        tscroutines.bedconc_dll();
    } else if (sedformula == 'R') {
        tscroutines.bedconc();
    } else if (sedformula == 'A' || sedformula == 'E' || sedformula == 'I' || sedformula == 'M' ||
               sedformula == 'S' || sedformula == 'Y') {
        tscroutines.sedcapacity();
    }
}

// The exchange of one time step becomes unstable for bed concentrations above 0.5.
void cap_bed_concentrations() {
    if (!boogie_available()) {
        boogie_open_failure(FILE_EXIT);
    }
    for (int n = 1; n <= nsizes; n++) {
        for (int i = 2; i <= xnumber; i++) {
            for (int j = 2; j <= ynumber; j++) {
                if (conc[n][i][j][0] > UNSTABLE_BEDCONC) {
                    report("Warning for unstability in TSC method: conc(%d,%d,%d,2)=%e\n", n, i, j,
                           conc[n][i][j][0]);
                    conc[n][i][j][0] = UNSTABLE_BEDCONC;
                }
            }
        }
    }
}

// The column change that the bed-level update applies: F 39 times the sum over the sizes.
void column_changes() {
    for (int i = 2; i <= xnumber; i++) {
        for (int j = 2; j <= ynumber; j++) {
            double sum = 0.0;
            for (int n = 1; n <= nsizes; n++) {
                sum += BedMoveSize[n][i][j];
            }
            BedMoveSize[0][i][j] = F39factor * sum;
        }
    }
}

// F 56 (without the slope routine of F 240): where the top of the bed cell has become steeper
// than the slide angle, the layers are laid again from the sediment left above the fixed bed;
// the fractions stay.
void relay_steep_columns() {
    if (slideoption < SLIDE_FIRST || slideoption > SLIDE_LAST || slopeoption != 0) {
        return;
    }
    const double steepest = std::cos(std::atan(slidefactor));
    for (int i = 2; i <= xnumber; i++) {
        for (int j = 2; j <= ynumber; j++) {
            if (normk[i][j][BED_CELL][2] < steepest) {
                lay_layers(i, j, std::max(0.0, movable_depth(i, j, true)));
            }
        }
    }
}

void step_results(int step) {
    if (resultformat == RESULTS_EVERY_STEP) {
        tscroutines.writeres();
    } else if (F68mode == 2 && is_multiple(step, resultnumbering)) {
        tscroutines.writeres();
    }
}

// printflag of step `step`: every one of the first ten (all with the run letter D), then
// every tenth below 100, then every hundredth.
int step_printflag(int step) {
    const bool printed = debugmode == 'D' || step < 10 || (step < 100 && is_multiple(step, 10)) ||
                         is_multiple(step, 100);
    return printed ? 0 : 1;
}

void write_bedfrac() {
    AtomicFile file(BEDFRAC);
    FILE* out = file.get();
    if (out != nullptr) {
        const int middle = ynumber / 2 + 1;
        for (int i = 2; i <= xnumber; i++) {
            std::fprintf(out, "%d %lf", i, xc[i][middle]);
            for (int n = 0; n <= nsizes; n++) {
                std::fprintf(out, " %lf", InactiveDistrib[n][i][middle]);
            }
            std::fprintf(out, "\n");
        }
    }
    if (out == nullptr || !file.commit()) {
        set_statustext("cannot open file 'bedfrac.new' ");
        noruk_exit(FILE_EXIT);
    }
}

void end_of_run() {
    set_valuetext("Max time %lf sec.", simtime);
    set_statustext("Sediment calculation finished");
    if (!boogie_available()) {
        boogie_open_failure(FILE_EXIT);
    }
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
    if (!log_conres_outcome(tscroutines.writeconres())) {
        boogie_open_failure(FILE_EXIT);
    }
    report("Total change in bed levels: %e qubic meters\n", total);

    tscroutines.writeres();
    tscroutines.writexcyc();
    if (resultformat > 0) {
        // The plain results file is written whatever F 48 asks for.
        const int format = resultformat;
        resultformat = 0;
        tscroutines.writeres();
        resultformat = format;
    }
    write_bedfrac();
    SedimentBusy = 0;
}

} // namespace

void morphology_tsc() {
    // Without the arrays (no project read yet, or F 37 set after they were allocated) there is
    // no bed and no time level to step.
    if (conc == nullptr || concold == nullptr) {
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
    if (!boogie_available()) {
        boogie_open_failure(FILE_EXIT);
    }
    create_timeo();
    check_limits();
    start_layers();
    fill_gridlengths(); // read by the bank sliding of the bed-level update
    report("\n ***** In morphology_tsc **********\n\n");
    report("Volume of geometry: %e qubic meters\n", geometry_volume());
    report("Bed concentration flags: %d %d %d %d %d %d\n", bedconcflags[0], bedconcflags[1],
           bedconcflags[2], bedconcflags[3], bedconcflags[4], bedconcflags[5]);
    empty_active_layer();
    tscbalance_initial();

    const long steps = MaxIter;
    IterCount = 1;
    printflag = 0;
    for (long s = 0; s < steps; s++) {
        const int step = static_cast<int>(s);
        sedstep = step;
        tsc_inflow();
        tsc_recirculation(step, static_cast<int>(steps));
        if (ntimeo > 0 && is_multiple(step, timeointerval)) {
            timeo_line_tsc();
        }
        simtime += timestep;
        store_old_concentrations();
        if (F68mode != 2) {
            MaxIter = IterCount;
            if (twodim == 1) {
                tscroutines.WaterSolve2D();
            } else {
                tscroutines.WaterSolve();
            }
            if (abortflag == 1) {
                return;
            }
        }
        if (F173switch == 1) {
            limit_outer_kinen();
        }
        if (optionB == 1 && sedformula != 'R') {
            tscroutines.slopefactor();
        }
        tscroutines.coeff_generator();
        tscroutines.coeffe_setup2();
        if (abortflag == 1) {
            return;
        }
        if (bedloadvectors > 0) {
            tscroutines.bedloaddirections();
        }
        add_storage();
        bed_concentration();
        cap_bed_concentrations();
        set_statustext("Time, %lf sec.", simtime);
        if (morphiter > 0) {
            tscroutines.suspendedpasses();
            if (conc == nullptr) {
                return;
            }
        }
        if (F303option == 0) {
            tscroutines.bedfractions_mtsc();
        } else {
            tscroutines.bedfractions_tsc();
        }
        sum_sizes();
        column_changes();
        if (F68mode != 2 && F68mode != 5) {
            tscroutines.bedchange();
        }
        relay_steep_columns();
        boundaryfluxrefresh();
        tscbalance_step(printflag == 0 || s == steps - 1);
        step_results(step);
        printflag = step_printflag(step + 1);
    }
    end_of_run();
}
