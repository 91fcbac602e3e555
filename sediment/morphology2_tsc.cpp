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
#include "sediment/sediment.h"

#include "common/arrays.h"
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

TimeLoopRoutines timelooproutines = {
    WaterSolve,
    WaterSolve2D,
    slopefactor,
    coeff_generator,
    coeffe_setup2,
    bedconc_dll,
    bedconc,
    sedcapacity,
    SedimentGaussSeidel_m2tsc,
    SedimentGaussSeidel2D,
    bedfractions_m2tsc,
    bedfractions_tsc,
    bedchange,
    sbound,
    rhiechow,
    sbound2d,
    rhiechow2d,
    writeres,
    writexcyc,
    writeconres,
};

namespace {

constexpr int BED_CELL = 2;
// Largest number of sizes of the loop.
constexpr int LOOP_SIZES = 48;
// Sediment thickness (m) below which a column is reported.
constexpr double THIN_SEDIMENT = 1.0e-20;
// Bed concentration above which the explicit exchange is unstable; it is capped there.
constexpr double UNSTABLE_BEDCONC = 0.5;
constexpr int FILE_EXIT = -3;
constexpr int INPUT_EXIT = 1;
constexpr int NEGATIVE_LAYER_EXIT = -44;
constexpr double LEVEL_ROUNDING = 1.0e-6; // m: the last decimal of the levels of the grid files
// F 30 first value that empties the bed.
constexpr int EMPTY_BED = 2;

// Appends one message to the log; a log that cannot be opened ends the run.
template <class... Values> void report(const char* format, Values... values) {
    if (!boogie_printf(format, values...)) {
        boogie_open_failure(FILE_EXIT);
    }
}

// Sediment above the non-erodible bed in column (i, j): the mean of its four corners, m.
double sediment_thickness(int i, int j, bool positive) {
    double sum = 0.0;
    for (int p = i - 1; p <= i; p++) {
        for (int q = j - 1; q <= j; q++) {
            const double above = zc[p][q][0] - bedlevels[3][p][q];
            sum += positive ? std::max(0.0, above) : above;
        }
    }
    return 0.25 * sum;
}

// Active layer up to ActiveThickness of the sediment, the rest inactive.
void lay_layers(int i, int j, double thickness) {
    BSedDistrib[0][i][j] = std::min(ActiveThickness, thickness);
    InactiveDistrib[0][i][j] = std::max(0.0, thickness - BSedDistrib[0][i][j]);
}

void set_active_thickness() {
    if (nsizes > 0) {
        for (int n = 1; n <= nsizes; n++) {
            ActiveThickness = std::max(ActiveThickness, diameter[n]);
        }
        if (F106set == 1) {
            ActiveThickness = slideangle; // F 106 gives the active-layer thickness itself
        }
    }
}

// Start-up steps 5 to 10: log, timeo, the limits of the loop and the bed layers of every column.
void start_layers() {
    if (!boogie_available()) {
        boogie_open_failure(FILE_EXIT);
    }
    sedtimeo_create();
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
    bool reported = false;
    for (int i = 2; i <= xnumber; i++) {
        for (int j = 2; j <= ynumber; j++) {
            BedMove[i][j] = 0.0;
            const double thickness = sediment_thickness(i, j, false);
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
            // A bed a rounding error below the fixed bed (a koomin written from the same levels
            // in the six decimals of the grid files) holds no sediment, not a negative layer; a
            // bed clearly below it is refused below.
            if (fracresread != 1) {
                lay_layers(i, j, thickness > -LEVEL_ROUNDING ? std::max(0.0, thickness) : thickness);
            }
            for (int n = 0; n <= nsizes; n++) {
                BedMoveSize[n][i][j] = 0.0;
            }
            if (BSedDistrib[0][i][j] < 0.0) {
                report("Error, startup, negative bed layer at i,j=%d %d\n", i, j);
                noruk_exit(NEGATIVE_LAYER_EXIT);
            }
        }
    }
}

// Start-up steps 12 to 14.
void log_start() {
    double volume = 0.0;
    for (int i = 2; i <= xnumber; i++) {
        for (int j = 2; j <= ynumber; j++) {
            double height = 0.0;
            for (int k = 2; k <= znumber; k++) {
                height += halfdz[i][j][k];
            }
            volume += 2.0 * planarea[i][j] * height;
        }
    }
    report("\n ***** In morphology_tsc **********\n\n"
           "Volume of geometry: %e qubic meters\n"
           "Bed concentration flags: %d %d %d %d %d %d\n",
           volume, bedconcflags[0], bedconcflags[1], bedconcflags[2], bedconcflags[3],
           bedconcflags[4], bedconcflags[5]);
}

void empty_bed() {
    if (bedconcflags[0] != EMPTY_BED) {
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

// Sum over the sizes 1..nsizes into size 0 of a per-size field, interior cells.
void total_concentration() {
    for (int i = 2; i <= xnumber; i++) {
        for (int j = 2; j <= ynumber; j++) {
            for (int k = 2; k <= znumber; k++) {
                double sum = 0.0;
                for (int n = 1; n <= nsizes; n++) {
                    sum += conc[n][i][j][k];
                }
                conc[0][i][j][k] = sum;
            }
        }
    }
}

void store_old_concentration() {
    for (int n = 1; n <= nsizes; n++) {
        for (int i = 2; i <= xnumber; i++) {
            for (int j = 2; j <= ynumber; j++) {
                std::copy(conc[n][i][j] + 2, conc[n][i][j] + znumber + 1, concold[n][i][j] + 2);
            }
        }
    }
}

void bed_concentration() {
    if (sedroutine > 0) {
        timelooproutines.bedconc_dll();
    } else if (sedformula == 'R') {
        timelooproutines.bedconc();
    } else if (sedformula == 'A' || sedformula == 'E' || sedformula == 'I' || sedformula == 'M' ||
               sedformula == 'S' || sedformula == 'Y') {
        timelooproutines.sedcapacity();
    }
}

// The explicit exchange becomes unstable for bed concentrations above 0.5: they are capped.
void cap_bed_concentration() {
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
void column_change() {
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

// Where the bed has become steeper than the angle of F 56, the layers are laid again from the
// sediment left above the non-erodible bed; the fractions stay.
void relay_steep_layers() {
    if (slideoption < 1 || slideoption > 199) {
        return;
    }
    const double steep = std::cos(std::atan(slidefactor));
    for (int i = 2; i <= xnumber; i++) {
        for (int j = 2; j <= ynumber; j++) {
            if (normk[i][j][2][2] < steep) {
                lay_layers(i, j, std::max(0.0, sediment_thickness(i, j, true)));
            }
        }
    }
}

void write_results() {
    if (resultformat == 19) {
        timelooproutines.writeres();
    } else if (F68mode == 2 && is_multiple(sedstep, resultnumbering)) {
        timelooproutines.writeres();
    }
}

// printflag of the step that follows `step`: every step of the first ten (and all with the
// run letter D), then every tenth below 100, then every hundredth.
int next_printflag(int step) {
    if (debugmode == 'D' || step < 10) {
        return 0;
    }
    if (step < 100) {
        return is_multiple(step, 10) ? 0 : 1;
    }
    return is_multiple(step, 100) ? 0 : 1;
}

void end_of_run() {
    set_valuetext("Max time %lf sec.", simtime);
    set_statustext("Sediment calculation finished");
    sedbalance_endlog();
    timelooproutines.writeres();
    timelooproutines.writexcyc();
    if (resultformat > 0) {
        // The plain results file is always written as well.
        const int format = resultformat;
        resultformat = 0;
        timelooproutines.writeres();
        resultformat = format;
    }
    writebedfrac();
    SedimentBusy = 0;
}

} // namespace

void morphology2_tsc() {
    simtime = 0.0;
    sedbalance_start();
    sedpasses_start();
    default_mindepth();
    set_active_thickness();
    start_layers();
    fill_gridlengths(); // read by the bank sliding of the bed-level update
    log_start();
    empty_bed();
    sedbalance_layers();
    IterCount = 1;
    sedstep = 0;
    const long steps = MaxIter;
    printflag = 0;

    while (sedstep < steps) {
        const bool last = sedstep == steps - 1;
        if (ntimei > 0) {
            sedtimeseries();
        }
        sedrecirculation(sedstep, static_cast<int>(steps));
        if (ntimeo > 0 && is_multiple(IterCount, timeointerval)) {
            sedtimeo_line();
        }
        simtime += timestep;
        store_old_concentration();
        if (F68mode != 2) {
            MaxIter = IterCount;
            if (twodim == 1) {
                timelooproutines.WaterSolve2D();
            } else {
                timelooproutines.WaterSolve();
            }
            if (abortflag == 1) {
                return;
            }
        }
        if (optionB == 1 && sedformula != 'R') {
            timelooproutines.slopefactor();
        }
        timelooproutines.coeff_generator();
        timelooproutines.coeffe_setup2();
        if (abortflag == 1) {
            return;
        }
        sedpasses_prepare();
        bed_concentration();
        cap_bed_concentration();
        set_statustext("Time, %lf sec.", simtime);
        if (!sedpasses()) {
            return;
        }
        if (F303option == 0) {
            timelooproutines.bedfractions_m2tsc();
        } else {
            timelooproutines.bedfractions_tsc();
        }
        total_concentration();
        column_change();
        if (F68mode != 2 && F68mode != 5) {
            timelooproutines.bedchange();
        }
        relay_steep_layers();
        sedboundaryvelocities();
        sedbalance_step();
        if (printflag == 0 || last) {
            sedbalance_log();
        }
        write_results();
        sedstep += 1;
        if (sedstep < steps) {
            printflag = next_printflag(sedstep);
        }
    }
    end_of_run();
}
