// WaterSolve: the iteration of the three-dimensional flow computation.
//
// The Reynolds-averaged equations are solved by a SIMPLE-type pressure correction (Patankar
// and Spalding 1972) on the structured grid. Every outer iteration runs InnerIter inner
// iterations; one inner iteration solves the three momentum equations, the pressure
// correction with Rhie-Chow face fluxes (Rhie and Chow 1983), the k and epsilon (or omega)
// equations and, in transient runs, the temperature. This file is the frame around those
// equation blocks: the set-up on entry, the heads of the outer and inner iterations, the
// residual bookkeeping and its log lines, the results intervals, the convergence, divergence
// and continuity tests, the free-surface calls, the bed shear stress and every way the
// computation ends.
//
// A steady run ends when the largest normalised residual falls below F 211 ("Solution
// converged", results written). Any residual or continuity defect that is not a finite number,
// or a residual above 1e10, is divergence: the run ends with abortflag set and no results, and
// standard error names the equation. A transient run whose surface moves (F 36 = 1, 2, 3) also
// ends so when its fields show a run-away after a time step (surfacewatch.cpp).
// A continuity defect above 1e-6 of the inflow ends it the same way. Otherwise the run ends
// after the outer iteration K 1 (results written in a stand-alone run). Every return clears
// WaterBusy, and only after the results are on disk, so that no second flow computation can
// start on arrays that are being written.
#include "flow3d/flow3d.h"

#include "common/arrays.h"
#include "common/columns.h"
#include "common/constants.h"
#include "common/control.h"
#include "common/equation.h"
#include "common/grid.h"
#include "common/log.h"
#include "common/progress.h"
#include "common/runstate.h"
#include "flow3d/initialflow.h"
#include "flow3d/iteration.h"
#include "flow3d/surfacewatch.h"
#include "results/results.h"
#include "turbulence/turbulence.h"

#include <omp.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <string>
#include <thread>

double*** pcorrection = nullptr;
int inneriteration = 1;

namespace {

// Number of timing slots of the report; slot 0 is the start of the run.
constexpr int WALLTIME_SLOTS = 34;
// Poll interval of the pause.
constexpr auto PAUSE_POLL = std::chrono::milliseconds(20);

double walltime[WALLTIME_SLOTS];

bool second_order_scheme() {
    for (int eq = EQ_U; eq <= EQ_EPSILON; eq++) {
        if (scheme[eq] == 1 || scheme[eq] == 3) {
            return true;
        }
    }
    return false;
}

// The free-surface update by cell continuity leaves pressures of round-off size in the field.
void clear_tiny_pressures() {
    for (int i = 2; i <= xnumber; i++) {
        for (int j = 2; j <= ynumber; j++) {
            for (int k = 2; k <= znumber; k++) {
                if (std::fabs(pressure[i][j][k]) < 1.0e-20) {
                    pressure[i][j][k] = 0.0;
                }
            }
        }
    }
}

// After a free-surface update moved the grid: metric, block links, boundaries and face
// fluxes of the new levels; the grid lines are vertical again.
void rebuild_after_grid_change() {
    GridChanged = 0;
    flowroutines.metric();
    flowroutines.multiblock_setup();
    flowroutines.sinit();
    flowroutines.sbound();
    flowroutines.rhiechow();
    vertical_grid_lines();
}

// Discharge through the inflow face (the face on grid line 1), m3/s.
double inflow_discharge() {
    double q = 0.0;
    for (int j = 2; j <= ynumber; j++) {
        for (int k = 2; k <= znumber; k++) {
            q += (xvel[1][j][k] * normi[1][j][0] + yvel[1][j][k] * normi[1][j][1]) * areai[1][j][k];
        }
    }
    return q;
}

// Periodic inflow: the outflow profile becomes the inflow profile, scaled to the inflow
// discharge it replaces.
void periodic_inflow() {
    const double before = inflow_discharge();
    const int last = xnumber + 1;
    for (int j = 2; j <= ynumber; j++) {
        for (int k = 2; k <= znumber; k++) {
            xvel[1][j][k] = xvel[last][j][k];
            zvel[1][j][k] = zvel[last][j][k];
            kinen[1][j][k] = kinen[last][j][k];
            epsilon[1][j][k] = epsilon[last][j][k];
            if (ynumber >= 5) {
                yvel[1][j][k] = yvel[last][j][k];
            }
        }
    }
    const double after = inflow_discharge();
    if (after == 0.0) {
        return; // no flow leaves the grid: nothing to scale
    }
    const double scale = before / after;
    for (int j = 2; j <= ynumber; j++) {
        for (int k = 2; k <= znumber; k++) {
            xvel[1][j][k] *= scale;
        }
    }
}

// Bed shear stress (N/m2) that the sediment formulas and the outputs read, by the one rule of
// the wall law (bed_shear): from k of the bed cell with the models that carry k there, unless
// F 196 is below 0 or the bed-formula plug-in (F 111 above 0) computes it; from the bed
// velocity by the rough log law with the one-equation model 14 (an eddy viscosity in the k
// column) and the log-law models 3 and 7; by the wall friction that acts, rho u* U / u+ with
// the held k, with the models that solve no turbulence equation. Each would otherwise keep
// the shear of the start flow whatever the flow became.
void update_bedshear() {
    if (kinen_wall_model() && (F196switch < 0 || sedroutine != 0)) {
        return;
    }
    for (int i = 1; i <= xnumber + 1; i++) {
        for (int j = 2; j <= ynumber; j++) {
            bedshear[i][j] = bed_shear(i, j);
        }
    }
}

// Running mean of the top-cell pressure since the last free-surface update, kept in the row
// above the surface.
void average_surface_pressure() {
    F143count++;
    const double weight = 1.0 / F143count;
    const int top = znumber;
    for (int i = 2; i <= xnumber; i++) {
        for (int j = 2; j <= ynumber; j++) {
            pressure[i][j][top + 1] =
                weight * pressure[i][j][top] + (1.0 - weight) * pressure[i][j][top + 1];
        }
    }
}

void log_timing() {
    std::string lines;
    char line[80];
    for (int n = 1; n < WALLTIME_SLOTS; n++) {
        std::snprintf(line, sizeof line, "OpenMP %d = %.16g\n", n, walltime[n] - walltime[0]);
        lines += line;
    }
    boogie_printf("%s", lines.c_str());
}

void log_continuity_error() {
    double inflow = 0.0;
    double outflow = 0.0;
    for (int j = 2; j <= ynumber; j++) {
        for (int k = 2; k <= znumber; k++) {
            inflow += flow1[1][j][k];
            outflow += flow1[xnumber][j][k];
        }
    }
    double surface = 0.0;
    for (int i = 2; i <= xnumber; i++) {
        for (int j = 2; j <= ynumber; j++) {
            surface += flow3[i][j][znumber];
        }
    }
    calculation_failed("Error in continuity-ssimple\nFluxes: %lf %lf %lf\n", inflow, outflow,
                       surface);
    set_endingtext("Error in continuity at iteration %ld: fluxes in %lf, out %lf, through the "
                   "surface %lf kg/s",
                   IterCount.load(), inflow, outflow, surface);
}

// Results at the intervals of F 53 (counted over all outer iterations ever started) or P 10.
void periodic_results() {
    if (resultnumbering == 0) {
        if (intermediate_results_due(itertotal)) {
            BusyWrite busy; // one bracket around the flow field and the surface grid
            flowroutines.writeres();
            if (surface_free()) {
                flowroutines.writexcyc();
            }
        }
    } else if (is_multiple(IterCount, resultnumbering)) {
        flowroutines.writeres();
    }
}

// The under-relaxation with which the one-equation model converges on a river: its eddy
// viscosity transported at 0.5 and the velocities at 0.8. With the 0.9 of k-epsilon for either,
// the eddy viscosity and the bed friction it carries swing against each other from iteration to
// iteration (on the bundled meander the residual of the pressure correction stalls at 145, on a
// meander of five bends of 60 m at 183).
#define ONEEQUATION_RIVER_RELAXATION "0.8 0.8 0.8 0.2 0.5 0.7"
constexpr double ONEEQUATION_VELOCITY_RELAXATION = 0.8;
constexpr double ONEEQUATION_VISCOSITY_RELAXATION = 0.5;

bool oneequation_river_relaxation() {
    return relax[EQ_U] <= ONEEQUATION_VELOCITY_RELAXATION &&
           relax[EQ_V] <= ONEEQUATION_VELOCITY_RELAXATION &&
           relax[EQ_W] <= ONEEQUATION_VELOCITY_RELAXATION &&
           relax[EQ_KINEN] <= ONEEQUATION_VISCOSITY_RELAXATION;
}

// The under-relaxation of K 3 a river takes when its iteration swings: README's 0.9 0.9 0.9 0.2
// 0.9 0.7 less about a fifth (the pressure correction's own, 0.15, only for an equation of its
// own that blew up).
constexpr double RIVER_STEP[NEQUATIONS] = {0.0, 0.7, 0.7, 0.7, 0.15, 0.7, 0.5};

// The depth-averaged flow's: the eddy behind a box over six or more columns of a channel swings
// between two states from one iteration to the next, the pressure correction flipping its sign
// around the box. A column beside the eddy takes nearly all its centre coefficient from the
// inflow of a neighbour at rest, which grows with its own speed: on the coefficients of the last
// iteration that loop has a slope of -1, and the pressure correction pushes it past. The
// velocities follow at 0.3 (SIMPLEC, more calls of p', 0.1 for the pressure alone or 0.7 and
// 0.5 for the velocities each left the swing), the pressure at 0.1 and k and epsilon at 0.5, the
// set of docs/limits.md; the pressure kept at 0.2 converged the boxes below as well. So relaxed
// the box over columns 5 to 10 converged on the reduced example meander in about 900 iterations
// and on a reach of three bends of 70 m in about 2100, where the three-dimensional river step
// left both at k residuals of 2 and 13 after 3000.
constexpr double DEPTH_AVERAGED_RIVER_STEP[NEQUATIONS] = {0.0, 0.3, 0.3, 0.3, 0.1, 0.5, 0.5};

// The river step of the flow under way: the depth-averaged computation sets depthaveragedflow
// as it starts and the three-dimensional one clears it.
const double* river_step() {
    return depthaveragedflow == 1 ? DEPTH_AVERAGED_RIVER_STEP : RIVER_STEP;
}

// The K 3 that a steady run whose residuals no longer fall takes, or an empty string when its
// velocities, k and epsilon stand at the river's step or below it already. The flow and the
// turbulence then swing against each other, not one equation alone: behind a box across the
// whole width of a river (a gate closing the top half of the depth on a reach of 41 x 13 x 7
// grid lines), k and epsilon of the floodplain cells two cross-sections behind it rose and fell
// tenfold, and their velocity by 0.6 m/s, with a period of 50 iterations whatever the interval
// of the surface update, while the same reach run in time under a fixed surface (steps of 2 s)
// settled, so the flow has a steady answer. Epsilon, with the largest residual, at 0.5 alone
// converged one position of the box, stalled at another and diverged at iteration 33 with the
// box a level deeper; the velocities, k and epsilon at 0.7 0.7 0.7 0.7 0.5 converged all three
// in 300 to 600 iterations from the start. Carried on from the files of a swinging run, either
// change converged only one of the three: the swing, once set, outlasts the smaller step, so
// the run is to start anew. The pressure keeps its value (SIMPLEC takes 1.0, K 9); the
// depth-averaged flow names its whole set (DEPTH_AVERAGED_RIVER_STEP). The one-equation
// model has steps of its own (ONEEQUATION_RIVER_RELAXATION).
std::string swinging_relaxation() {
    if (oneequation_model()) {
        return "";
    }
    const double* step = river_step();
    const bool pressurestep = depthaveragedflow == 1;
    bool above = false;
    double advised[NEQUATIONS] = {};
    for (int e = EQ_U; e <= EQ_EPSILON; e++) {
        advised[e] = e == EQ_PCORR && !pressurestep ? relax[e] : std::min(relax[e], step[e]);
        above = above || advised[e] < relax[e];
    }
    if (!above) {
        return "";
    }
    char line[160];
    std::snprintf(line, sizeof line, "K 3 %g %g %g %g %g %g", advised[EQ_U], advised[EQ_V],
                  advised[EQ_W], advised[EQ_PCORR], advised[EQ_KINEN], advised[EQ_EPSILON]);
    return line;
}

// What to change when the three-dimensional flow stops short of F 211, for the equation whose
// residual was the largest, in the order a river engineer tries it: the exact column solver
// (a river's cells are flat, and the point sweeps pass almost nothing between columns), then
// a smaller under-relaxation (an iteration that swings from one side to the other settles under
// a smaller step): of the equation that blew up in a diverged run, of the velocities, k and
// epsilon together in a run that stalled (swinging_relaxation), and for a run that merely
// stopped, more iterations carried on from its own files. One sentence, for the log and
// standard error.
} // namespace

std::string convergence_remedy(int eq, bool diverged) {
    std::string remedy = diverged ? "To converge: "
                                  : "To converge: carry the run on from its "
                                    "files with a larger K 1 (keep result, "
                                    "koosurf and xcyc, F 2  XRWM); ";
    char line[240];
    // The depth-averaged flow has no columns to solve: its only solver is the point sweeps.
    if (!column_gauss_seidel() && koordinaformat == 1 && depthaveragedflow == 0) {
        remedy += "solve the columns exactly (K 10 C); ";
    }
    const std::string swinging = diverged ? std::string() : swinging_relaxation();
    if (eq >= EQ_U && eq <= EQ_EPSILON && !swinging.empty()) {
        std::snprintf(line, sizeof line,
                      "if its residual no longer falls, start it anew with the velocities, k "
                      "and epsilon under-relaxed together (eq: %s has the largest residual): "
                      "%s for a river",
                      equation_name(eq), swinging.c_str());
        remedy += line;
    } else if (eq >= EQ_U && eq <= EQ_EPSILON && relax[eq] > river_step()[eq]) {
        // The value of K 3 to lower and the step that a river takes.
        std::snprintf(line, sizeof line,
                      "%s the under-relaxation of eq: %s (value %d of K 3, now %g; %g for a "
                      "river)",
                      diverged ? "lower" : "if its residual no longer falls, lower",
                      equation_name(eq), eq, relax[eq], river_step()[eq]);
        remedy += line;
    } else if (eq >= EQ_U && eq <= EQ_EPSILON) {
        // At the river's step already: naming that step again would advise what was done.
        std::snprintf(line, sizeof line,
                      "%s the under-relaxation of eq: %s below the river's step (value %d of "
                      "K 3, now %g)",
                      diverged ? "lower" : "if its residual no longer falls, lower",
                      equation_name(eq), eq, relax[eq]);
        remedy += line;
    }
    if (TurbulenceModel == 8 || TurbulenceModel == 9) {
        std::snprintf(line, sizeof line,
                      "; turbulence model %d (F 24) is no river model: use F 24 0, 1, 15 or 16",
                      TurbulenceModel);
        remedy += line;
    } else if (oneequation_model() && !oneequation_river_relaxation()) {
        remedy += "; turbulence model 14 (F 24) takes K 3 " ONEEQUATION_RIVER_RELAXATION
                  " on a river, or use F 24 0, 1, 15 or 16";
    }
    return remedy;
}

namespace {

// Before a river run (an open surface laid from the bed levels of koordina, wall laws at the
// bed) with a turbulence model that does not converge there, the run says so and what to use.
// The near-bed damped k-epsilon models 8 and 9 are made for grids that resolve the flow down to
// the bed: on a river's wall-law grid their laminar bed friction takes a sixth to a fifth of the
// head loss off the reach: on the bundled meander the residual of epsilon stalls at 1500 to
// 2500 under model 8 and model 9 diverges within 250 iterations (a smaller under-relaxation
// does not help). The one-equation model 14 converges on a river
// when its eddy viscosity and the velocities follow the iteration more slowly
// (ONEEQUATION_RIVER_RELAXATION); with the river settings of k-epsilon its residuals stall at 1
// to 100.
void report_river_model() {
    const int model = TurbulenceModel;
    if (koordinaformat != 1) {
        return;
    }
    if (model == 8 || model == 9) {
        notice("Turbulence model %d (F 24) does not converge on a river with wall laws: its "
               "residuals stall or it diverges, and its laminar bed friction lowers the levels by "
               "decimetres; use F 24 0 (k-epsilon), 1 (RNG), 15 or 16 (k-omega) (docs/settings.md)",
               model);
    } else if (oneequation_model() && !oneequation_river_relaxation()) {
        notice(
            "Turbulence model 14 (F 24) does not converge on a river with K 3 %g %g %g %g %g %g: "
            "its residuals stall; take K 3 " ONEEQUATION_RIVER_RELAXATION
            " (docs/settings.md), or use F 24 0 (k-epsilon), 1 (RNG), 15 or 16 (k-omega)",
            relax[EQ_U], relax[EQ_V], relax[EQ_W], relax[EQ_PCORR], relax[EQ_KINEN],
            relax[EQ_EPSILON]);
    }
}

// A column shallower than this share of the deepest column of its cross-section stands on a
// floodplain (or a shelf) beside the channel. A river's floodplains run at 0.15 to 0.2 of its
// channel depth; the bank columns of a channel without floodplains, trapezoidal or with a
// point bar, at 0.5 and more.
constexpr double FLOODPLAIN_DEPTH_SHARE = 1.0 / 3.0;

// The cross-section whose shallowest column is the smallest share of its deepest, with the two
// depths (m); section 0 when no column is shallower than FLOODPLAIN_DEPTH_SHARE of its
// cross-section's deepest. Columns without water (a dry rectangle) do not count.
struct Floodplain {
    int section;
    double shallow;
    double deep;
};

Floodplain shallowest_floodplain() {
    Floodplain found{0, 0.0, 0.0};
    double share = FLOODPLAIN_DEPTH_SHARE;
    for (int i = 2; i <= xnumber; i++) {
        double shallow = 0.0;
        double deep = 0.0;
        for (int j = 2; j <= ynumber; j++) {
            const double depth = cells_depth(i, j);
            if (depth > 0.0) {
                shallow = shallow > 0.0 ? std::min(shallow, depth) : depth;
                deep = std::max(deep, depth);
            }
        }
        if (deep > 0.0 && shallow < share * deep) {
            share = shallow / deep;
            found = {i, shallow, deep};
        }
    }
    return found;
}

// Plug flow (F 15 12 to 20) has no friction at the bed and the banks. On a river with
// floodplains it reaches no steady state, with the surface moving or fixed, and the run says so
// before the first iteration with the wall treatment that converges there. Without friction
// the energy line is flat: the surface the updates seek lies about the outlet level all along
// the reach, below the upstream floodplains that the friction slope of the start surface kept
// wet (on the bundled meander 1.1 m below the start surface at the inflow); each update takes
// up to a fifth of their depth, the inflow still feeds them, and their top cells speed up to
// several m/s and on until the run diverges. Under a fixed surface nothing dries, but the shear
// between the channel and the shallow floodplain flow keeps producing turbulence that no wall
// bounds (k reaches 2.7 m2/s2, the eddy viscosity 2.7 m2/s on a floodplain 0.5 m deep, sixty
// times its value under the wall laws), and the flow swings without settling. Bends alone
// converge: a meander whose banks stand at the grid's edges converges under plug flow, with the
// surface moving or fixed, as straight channels do.
void report_plug_flow_river() {
    if (!frictionless_walls()) {
        return;
    }
    const Floodplain plain = shallowest_floodplain();
    if (plain.section == 0) {
        return;
    }
    notice("Plug flow (F 15 %d, walls without friction) does not converge on a river with "
           "floodplains: cross-section %d holds a column %.2f m deep beside one of %.2f m, and "
           "without friction neither the surface nor the flow over the floodplains settles; use "
           "the wall laws (F 15 0), which converge there (docs/limits.md)",
           walltype, plain.section, plain.shallow, plain.deep);
}

enum class InnerEnd {
    next,  // go on with the next inner iteration
    early, // transient run: the inner iterations of this time step have converged
    stop   // WaterSolve returns
};

// The largest residual of an inner iteration and its equation.
struct Largest {
    double value;
    int equation;
    bool nonfinite; // a residual is not a finite number
};

// The largest residual of equations 1..6; for the divergence test (fordivergence) k's and
// epsilon's weighed against the turbulence of the field (divergence_residual).
Largest largest_residual(int lastequation, bool fordivergence = false) {
    Largest largest{0.0, lastequation, false};
    for (int eq = EQ_U; eq <= EQ_EPSILON; eq++) {
        const double value = fordivergence ? divergence_residual(eq, 2, znumber) : residual[eq];
        if (!std::isfinite(value)) {
            largest.nonfinite = true;
        } else if (value > largest.value) {
            largest.value = value;
            largest.equation = eq;
        }
    }
    return largest;
}

// The periodic surface update (K 1) looks at the levels the pressure gives every interval. It
// moves the surface once the flow has settled (the largest residual below G 6's fifth value),
// or as soon as those levels have: after a move the grid change throws the residual of epsilon
// up by seven decades (its equation weighs the production and dissipation of the bed cells
// against the transport of the mean epsilon, and a move of a millimetre changes them by a
// thousandth), and it falls back at the pace of the slowest field, hundreds of iterations, while
// the pressure that sets the levels settles in tens. The levels are known when the drift still
// to come, summed as a geometric series from the last two drifts between looks, is below a share
// of the move they ask for: the move then goes most of the way whatever the flow has still to
// settle, and the next looks correct the rest. A drift that does not shrink, or a surface within
// F 142, waits for the residual: only a settled flow may declare the surface settled, so the
// converged answer is the one of the residual gate. A G 6 data set names its residual limit:
// that limit is then the one gate, as the data set asks.
bool periodic_update_due(double resmax) {
    if (!is_multiple(IterCount, surfaceinterval) || IterCount <= 0 || !surface_fixed() ||
        koordinaformat != 1) {
        return false;
    }
    if (surfaceint1 > 0) {
        return resmax < surfaceres;
    }
    const LevelLook look = look_at_levels();
    return resmax < surfaceres || levels_known(look, surfacecriterion);
}

// ---- The moves of the free surface ----
//
// The surface moves at two points of the iteration. The periodic update of a fixed surface
// (F 36 0 with K 1) may come after any inner iteration, as soon as the flow or the levels the
// pressure gives have settled (periodic_update_due). The moving surfaces (F 36 1, 2 and 3) move
// once per outer iteration, after its inner iterations: in a transient run once per time step,
// the step whose fluxes (F 36 1) or pressures (2 and 3) they take.

// At the end of an inner iteration: the running mean of the top-cell pressure that the update
// may read (F 143), then the periodic update when it is due.
void surface_after_inner_iteration(double resmax) {
    if (F143switch > 0) {
        average_surface_pressure();
    }
    if (periodic_update_due(resmax)) {
        flowroutines.freesurface();
        surfaceupdated = true;
        if (!surfacesettled) {
            forget_levels();
        }
    }
}

// After the inner iterations of an outer iteration: the water-level update by continuity
// (F 36 1), or the update from the pressure (F 36 2 and 3) while the largest residual stays
// below SURFACE_RESIDUAL. Returns true when the update advanced the simulated time of a
// stand-alone transient run by one time step (F 36 1 and 2).
bool surface_after_outer_iteration(double resmax) {
    if (surface_by_continuity()) {
        force_report();
        flowroutines.waterlevel3d();
        return true;
    }
    if (surface_from_pressure() && resmax < SURFACE_RESIDUAL && koordinaformat == 1) {
        flowroutines.freesurface();
        return surface_from_relative_pressure();
    }
    return false;
}

// The field test of the moving surface, kept from one time step to the next:
// a bed-change loop calls WaterSolve once per time step, and its run starts at iteration 1.
SurfaceWatch surfacewatch;

// The time steps of the run under way whose flow ended short of its balance (flow_step_sound)
// and so wrote no numbered results: their count, the simulated times of the first and the last
// (s, the end of the step) and the largest residual among them, as the divergence test weighs
// it. A run that goes on to its end over such steps leaves a gap in its results that nothing
// else shows.
struct UnsoundSteps {
    long count = 0;
    double first = 0.0;
    double last = 0.0;
    Largest worst{0.0, EQ_U, false};
};
UnsoundSteps unsoundsteps;

void note_unsound_step() {
    const Largest weighed = largest_residual(EQ_U, true);
    const double time = series_step_time();
    if (unsoundsteps.count++ == 0) {
        unsoundsteps.first = time;
    }
    unsoundsteps.last = time;
    if (weighed.nonfinite || weighed.value > unsoundsteps.worst.value) {
        unsoundsteps.worst = weighed;
    }
}

// ---- The end of an inner iteration ----

// A residual or a continuity defect that is not a finite number, or a residual above
// DIVERGENCE_RESIDUAL as the divergence test weighs it, is divergence.
bool iteration_diverged(const Largest& largest) {
    return largest.nonfinite || largest.value > DIVERGENCE_RESIDUAL ||
           !std::isfinite(continuity.sum) || !std::isfinite(continuity.largest);
}

// The residual and continuity lines of the log after the last inner iteration.
void log_iteration() {
    boogie_printf("Iter: %ld, Resid: %8.2e %8.2e %8.2e %8.2e %8.2e %8.2e\n", IterCount.load(),
                  residual[1], residual[2], residual[3], residual[4], residual[5], residual[6]);
    const int ci = continuity.i;
    const int cj = continuity.j;
    const int ck = continuity.k;
    boogie_printf("Cont: %8.2e, DefMax: %8.2e, U,V,W(%d,%d,%d): %8.2e %8.2e %8.2e\n",
                  continuity.sum, continuity.largest, ci, cj, ck, xvel[ci][cj][ck],
                  yvel[ci][cj][ck], zvel[ci][cj][ck]);
    if (tempswitch == 1) {
        boogie_printf("Temp. residual: %lf\n", residual[7]);
    }
    if (debugmode == 'P' || (debugmode == 'D' && NumChunks > 0)) {
        log_timing();
    }
}

void show_iteration_status(const Largest& largest) {
    set_valuetext("zvel[2][2][2]: %8.2e", zvel[2][2][2]);
    set_statustext("%ld ResMax: %8.2e for eq: %s", IterCount.load(), largest.value,
                   equation_name(largest.equation));
}

// True when a steady run has converged and ends here, its results written. A run that asked
// for the periodic update converges under a surface that has settled: the last update found
// the levels where the pressure puts them (F 142) and moved nothing. The first updates of a
// river move its surface by decimetres; a run that stopped after one of them kept levels and a
// superelevation that its own pressure did not support. A first value of F 174 below 0 asks
// for that many converged iterations more, each of which first lays the outflow profile on the
// inflow (periodic_inflow).
bool steady_run_converged(double resmax) {
    const bool surfacepending = periodic_surface_asked() && !(surfaceupdated && surfacesettled);
    if (run_is_transient() || !(resmax < convcriterion) || surfacepending) {
        return false;
    }
    if (F174a < 0 && extraiter < -F174a) {
        extraiter++;
        periodic_inflow();
        return false;
    }
    boogie_printf("Solution converged\n");
    set_statustext_done("Solution converged  ");
    record_convergence(IterCount);
    flowroutines.writeres();
    WaterBusy = 0;
    return true;
}

// Ends the run as diverged, naming the equation and what to change.
void end_diverged(const Largest& largest) {
    const bool defectfinite = std::isfinite(continuity.sum) && std::isfinite(continuity.largest);
    flow_diverged(divergence_line(largest.value, largest.equation, defectfinite) + "; " +
                  convergence_remedy(largest.equation, true));
}

// True when the continuity defect of a run with a fixed surface ends it (logged and shown).
bool continuity_failed() {
    if (!(std::fabs(continuity.sum) / NormResidual[EQ_PCORR] > CONTINUITY_LIMIT &&
          surface_fixed() && F174d == 0)) {
        return false;
    }
    log_continuity_error();
    set_statustext("Error in continuity  ");
    WaterBusy = 0;
    return true;
}

// End of an inner iteration n: its jobs in their order.
InnerEnd end_of_inner_iteration(int n, Largest& largest) {
    require_boogie();
    largest = largest_residual(largest.equation);
    const double resmax = largest.value;
    const Largest weighed = largest_residual(largest.equation, true);
    const bool diverged = iteration_diverged(weighed);
    if (n == InnerIter && printflag == 0) {
        log_iteration();
    }
    // The bed shear of this iteration's flow, before any results are written: every output
    // of it reads the field that the sediment steps read after the flow returns.
    if (!diverged) {
        update_bedshear();
        // A time step's numbered results are a moment of the run from which it may be taken
        // up again; a step whose flow is far from its balance is not one (flow_step_sound).
        if (n == InnerIter || resmax < innercriterion) {
            if (!run_is_transient() || flow_step_sound()) {
                periodic_results();
            } else {
                note_unsound_step();
            }
        }
    }
    show_iteration_status(largest);
    if (diverged) {
        end_diverged(weighed);
        return InnerEnd::stop;
    }
    if (steady_run_converged(resmax) || continuity_failed()) {
        return InnerEnd::stop;
    }
    surface_after_inner_iteration(resmax);
    if (run_is_transient() && resmax < innercriterion) {
        return InnerEnd::early;
    }
    return InnerEnd::next;
}

} // namespace

void set_printflag() {
    const long iter = IterCount;
    const bool printed = debugmode == 'D' || iter < 10 || iter == MaxIter ||
                         (iter < 100 && is_multiple(iter, 10)) || is_multiple(iter, outinterval1);
    printflag = printed ? 0 : 1;
}

bool intermediate_results_due(long outeriterations) {
    return is_multiple(outeriterations, resultinterval);
}

void vertical_grid_lines() {
    for (int i = 1; i <= xnumber; i++) {
        for (int j = 1; j <= ynumber; j++) {
            for (int k = 1; k <= znumber; k++) {
                xc3d[i][j][k] = xc[i][j];
                yc3d[i][j][k] = yc[i][j];
            }
        }
    }
}

bool flow_step_sound() {
    const Largest weighed = largest_residual(EQ_U, true);
    return !weighed.nonfinite && weighed.value < SURFACE_RESIDUAL &&
           std::isfinite(continuity.sum) && std::isfinite(continuity.largest);
}

void report_unsound_steps() {
    const UnsoundSteps steps = unsoundsteps;
    if (steps.count == 0) {
        return;
    }
    notice("%ld time step%s, from %g s to %g s of simulated time, ended short of %s balance (the "
           "largest residual %.3g for eq: %s, above %g) and wrote no numbered results: the inner "
           "iterations of a step (F 33 second value, %d) did not settle its flow; take more of "
           "them or a shorter step (F 33 first value, %g s)",
           steps.count, steps.count == 1 ? "" : "s", steps.first, steps.last,
           steps.count == 1 ? "its" : "their", steps.worst.value,
           equation_name(steps.worst.equation), SURFACE_RESIDUAL, InnerIter, timestep);
    unsoundsteps = UnsoundSteps{};
}

void flow_diverged(const std::string& cause) {
    // A level by continuity stepped beyond its bound runs away whatever the line that stops it
    // names first: the run is told the step it needs, not only that it was warned.
    const std::string remedy = level_step_remedy();
    const std::string shownby = remedy.empty() ? cause : cause + "; " + remedy;
    if (!calculation_failed("Solution diverged\n%s\n", shownby.c_str())) {
        boogie_open_failure();
    }
    set_statustext("Solution diverged  ");
    set_endingtext("Solution diverged at iteration %ld: %s", IterCount.load(), shownby.c_str());
    WaterBusy = 0;
}

// Plan lengths of the grid-line segments, read by the slope limit of the water-level update
// and by the bank sliding of the bed-level update.
void fill_gridlengths() {
    for (int i = 2; i <= xnumber; i++) {
        for (int j = 1; j <= ynumber; j++) {
            gridlengthi[i][j] = std::hypot(xc[i][j] - xc[i - 1][j], yc[i][j] - yc[i - 1][j]);
        }
    }
    for (int i = 1; i <= xnumber; i++) {
        for (int j = 2; j <= ynumber; j++) {
            gridlengthj[i][j] = std::hypot(xc[i][j] - xc[i][j - 1], yc[i][j] - yc[i][j - 1]);
        }
    }
}

void start_walltime() {
    walltime[0] = omp_get_wtime();
}

void stamp_walltime(int n) {
    if (printflag == 0) {
        walltime[n] = omp_get_wtime();
    }
}

// The computation holds here while PauseFlag is 3 and goes on as soon as another thread sets
// it to any other value. It sleeps between polls so that a paused run costs no processor time.
void pause_while_flagged() {
    while (PauseFlag.load() == 3) {
        set_statustext("PauseFlag = 3");
        std::this_thread::sleep_for(PAUSE_POLL);
    }
}

// G 14: the coefficients of single cells of one equation. A neighbour that would lie beyond
// the arrays (second neighbours of a cell at the far ghost layer) is left out.
void debug_dump(int eq) {
    const int fieldlast[3] = {xnumber + 2, ynumber + 2, znumber + 2}; // f: node arrays
    for (int n = 1; n <= DebugpointNo; n++) {
        const DebugpointRecord& point = Debugpoint[n];
        if (point.equation != eq) {
            continue;
        }
        const int i = point.i;
        const int j = point.j;
        const int k = point.k;
        if (i < 2 || i > xnumber + 1 || j < 2 || j > ynumber + 1 || k < 2 || k > znumber + 1) {
            continue;
        }
        std::string dump;
        char line[160];
        auto add = [&dump, &line](const char* format, auto... values) {
            std::snprintf(line, sizeof line, format, values...);
            dump += line;
        };
        add("Debug dump for (%d,%d,%d,%d)\n", i, j, k, eq);
        add("f, ap, source = %e %e %e\n", f[i][j][k], wap[i][j][k], source[i][j][k]);
        add("fe, ae, flowe = %e %e %e\n", f[i - 1][j][k], ae[i][j][k], flow1[i - 1][j][k]);
        add("fw, aw, floww = %e %e %e\n", f[i + 1][j][k], aw[i][j][k], flow1[i][j][k]);
        add("fs, as, flows = %e %e %e\n", f[i][j - 1][k], as[i][j][k], flow2[i][j - 1][k]);
        add("fn, an, flown = %e %e %e\n", f[i][j + 1][k], an[i][j][k], flow2[i][j][k]);
        add("fb, ab, flowb = %e %e %e\n", f[i][j][k - 1], ab[i][j][k], flow3[i][j][k - 1]);
        add("ft, at, flowt = %e %e %e\n", f[i][j][k + 1], at[i][j][k], flow3[i][j][k]);
        if (scheme[eq] == 1 && aee != nullptr) {
            add("fee,aee = %e %e\n", f[i - 2][j][k], aee[i][j][k]);
            if (i + 2 <= fieldlast[0]) {
                add("fww, aww = %e %e\n", f[i + 2][j][k], aww[i][j][k]);
            }
            add("fss, ass = %e %e\n", f[i][j - 2][k], ass[i][j][k]);
            if (j + 2 <= fieldlast[1]) {
                add("fnn, ann = %e %e\n", f[i][j + 2][k], ann[i][j][k]);
            }
            add("fbb, abb = %e %e\n", f[i][j][k - 2], abb[i][j][k]);
            if (k + 2 <= fieldlast[2]) {
                add("ftt, att = %e %e\n", f[i][j][k + 2], att[i][j][k]);
            }
        }
        if (!boogie_printf("%s", dump.c_str())) {
            boogie_open_failure();
        }
    }
}

// A steady run that asked for the periodic surface update (K 1) and reached its iteration limit
// before the first update keeps the start surface of the backwater computation: its levels are
// no answer of the three-dimensional flow, and the run says so.
void report_surface_unmoved() {
    if (!periodic_surface_asked() || (surfaceupdated && surfacesettled)) {
        return;
    }
    if (surfaceupdated) {
        // An update waits for the largest residual to fall below G 6's fifth value: a residual
        // that stays above it holds the surface where the last update left it.
        const Largest largest = largest_residual(0);
        notice("The water surface had not settled: the last periodic update of K 1 still moved "
               "it (its convergence measure above %g, F 142), and the next waits for the "
               "largest residual (%8.2e for eq: %s) to fall below %g (G 6, fifth value). %s",
               surfacecriterion, largest.value, equation_name(largest.equation), surfaceres,
               convergence_remedy(largest.equation, false).c_str());
        return;
    }
    notice("No surface update was made: the periodic update of K 1 (every %ld iterations) waits "
           "for the largest residual to fall below %g (G 6, fifth value), and it stayed above; "
           "the water surface is the start surface laid from W 1 and W 2",
           surfaceinterval, surfaceres);
}

std::string runaway_velocity() {
    double fastest = 0.0;
    int where[3] = {0, 0, 0};
    for (int i = 2; i <= xnumber; i++) {
        for (int j = 2; j <= ynumber; j++) {
            for (int k = 0; k <= znumber; k++) {
                const double speed =
                    std::sqrt(xvel[i][j][k] * xvel[i][j][k] + yvel[i][j][k] * yvel[i][j][k] +
                              zvel[i][j][k] * zvel[i][j][k]);
                if (!std::isfinite(speed)) {
                    char line[120];
                    std::snprintf(line, sizeof line,
                                  "velocity that is not a number at cell (%d, %d, %d)", i, j, k);
                    return line;
                }
                if (speed > fastest) {
                    fastest = speed;
                    where[0] = i;
                    where[1] = j;
                    where[2] = k;
                }
            }
        }
    }
    if (fastest <= DIVERGED_SPEED) {
        return "";
    }
    char line[200];
    std::snprintf(line, sizeof line,
                  "velocity %.4g m/s at cell (%d, %d, %d), beyond any open-channel flow (%g m/s)",
                  fastest, where[0], where[1], where[2], DIVERGED_SPEED);
    return line;
}

bool report_iteration_limit(long iterations) {
    // A transient run ends at its last time step by design, and a run that made no iteration
    // has no residual to judge.
    if (run_is_transient()) {
        report_point_sawtooth();
        report_unsound_steps();
        set_endingtext("Transient run done: %ld time steps, %g s simulated; results written",
                       iterations, simtime);
        return true;
    }
    if (iterations <= 0) {
        notice("No iteration made: the iteration limit of K 1 is %ld; the results written hold "
               "the start field, not a computed flow",
               MaxIter);
        set_endingtext("No iteration made: the iteration limit of K 1 is %ld; results written "
                       "hold the start field",
                       MaxIter);
        return true;
    }
    // Residuals measure the change of an iteration, not the field: a field running away in
    // speed can still end with residuals far below the divergence limit.
    const std::string runaway = runaway_velocity();
    if (!runaway.empty()) {
        flow_diverged(runaway);
        return false;
    }
    report_surface_unmoved();
    const Largest largest = largest_residual(0);
    if (largest.equation == 0) {
        set_endingtext("Iteration limit of K 1 reached after %ld iterations with every residual "
                       "0: nothing left to converge; results written",
                       iterations);
        return true;
    }
    // The window's line stops before the criterion, to fit the window's width.
    char line[ENDINGTEXT_SIZE];
    std::snprintf(line, sizeof line,
                  "Not converged: the iteration limit of K 1 ended the run after %ld iterations, "
                  "largest residual %8.2e for eq: %s",
                  iterations, largest.value, equation_name(largest.equation));
    // The remedy on the same line; a surface still settling has named it already.
    const std::string remedy = surfaceupdated && !surfacesettled
                                   ? std::string()
                                   : ". " + convergence_remedy(largest.equation, false);
    notice("%s (F 211 criterion %g); results written%s", line, convcriterion, remedy.c_str());
    set_endingtext("%s", line);
    return true;
}

void record_convergence(long iterations) {
    if (bedchangestep == 0) {
        set_endingtext("Solution converged after %ld iteration%s", iterations,
                       iterations == 1 ? "" : "s");
    }
}

bool field_carries_water(int kfirst, int klast) {
    // What the control file lets in (kg/s): the G 7 inflow records, or W 1 without them.
    double inflow = 0.0;
    if (IONo > 0) {
        for (int n = 1; n <= IONo; n++) {
            if (IO[n].type != 1) {
                inflow += WATER_DENSITY * std::fabs(IO[n].Q);
            }
        }
    } else {
        inflow = WATER_DENSITY * std::fabs(discharge);
    }
    if (!(inflow > 0.0)) {
        return true;
    }
    double largest = 0.0; // kg/s through one face
    double fastest = 0.0; // m/s in one cell
    for (int i = 1; i <= xnumber; i++) {
        for (int j = 2; j <= ynumber; j++) {
            for (int k = kfirst; k <= klast; k++) {
                largest = std::max(largest, std::fabs(flow1[i][j][k]));
                fastest = std::max({fastest, std::fabs(xvel[i][j][k]), std::fabs(yvel[i][j][k])});
            }
        }
    }
    // A face of a flowing channel carries about the inflow over the faces of a section; a
    // millionth of the inflow is nothing at any grid size the program takes. A field whose
    // faces carry nothing but whose cells move has only its fluxes still to build; one whose
    // cells are all at rest (below a micrometre per second) is a field at rest.
    if (largest > 1e-6 * inflow || fastest > 1e-6) {
        return true;
    }
    calculation_failed("No convergence: the flow field carries no water (largest face flux "
                       "%g kg/s) while %g kg/s enter; its residuals are 0 only because "
                       "nothing moves\n",
                       largest, inflow);
    set_statustext("Flow field at rest");
    set_endingtext("Not converged at iteration %ld: the flow field carries no water while "
                   "%g kg/s enter",
                   IterCount.load(), inflow);
    return false;
}

void WaterSolve() {
    if (debugmode == 'Q') {
        if (!boogie_printf(
                "Error: The F 1 Q data set in the control file is only used when generating\n"
                "the grid. It is not used when running the program\n\n")) {
            boogie_open_failure();
        }
        noruk_exit(ExitStatus::degenerate_input);
    }
    pcorrection = f;

    // A level moved by continuity holds no pattern its columns do not see from the start on
    // (WaterSolve2D says why); the grid is laid again under it.
    if (surface_by_continuity() && fluxinit == 0) {
        damp_level_modes3d();
        flowroutines.metric();
        flowroutines.multiblock_setup();
    }
    flowroutines.sinit();
    match_pressure_convention();
    // The boundaries are laid here with the first face fluxes, and again on the fluxes of a results
    // file written on another grid (fluxrelay). A run that continues from the face fluxes of a
    // file that fits its grid lays them at the head of its first iteration instead: the ghosts
    // read with the file are those of the grid of the run that wrote it.
    const bool boundarieslaid = fluxinit == 0 || fluxrelay == 1;
    if (boundarieslaid) {
        flowroutines.sbound();
        flowroutines.rhiechow();
    }
    fluxinit = 1;
    fluxrelay = 0;
    lay_convecting_fluxes();
    depthaveragedflow = 0;
    levelflowdone = 1;

    bool secondorder = second_order_scheme();
    bool transient = run_is_transient();
    initarraysflag = 0;
    if (surface_by_continuity() && surfacelevelF57 > 0.0) {
        fill_gridlengths();
    }
    timeo_create();
    const long iterstart = bedchangestep != 0 ? IterCount.load() : 1;
    if (bedchangestep == 0) {
        if (run_is_transient()) {
            simtime = 0.0;
        }
        start_walltime();
    }
    if (bedchangestep == 0 || iterstart <= 1) {
        report_river_model();
        report_plug_flow_river();
        report_level_step_limit();
    }
    Largest largest{0.0, EQ_U, false};
    surfaceupdated = false;
    surfacesettled = false;
    // The grid may have moved since the last call (a bed change): the looks and the secant of
    // the periodic update start afresh.
    forget_levels();
    forget_surface_moves();
    if (bedchangestep == 0 || iterstart <= 1) {
        surfacewatch = SurfaceWatch{};
        unsoundsteps = UnsoundSteps{};
    }
    continuity.i = continuity.j = continuity.k = 1;
    IterCount = iterstart;
    // The progress line counts the outer iterations of this call (time steps when transient).
    ProgressScope progress(MaxIter - iterstart + 1, run_is_transient());

    for (;;) {
        progress.step(IterCount - iterstart);
        if (IterCount > MaxIter) {
            if (bedchangestep == 0) {
                if (report_iteration_limit(IterCount - iterstart)) {
                    flowroutines.writeres();
                }
            }
            WaterBusy = 0;
            return;
        }
        itertotal++;
        if (bedchangestep == 0) {
            set_printflag();
        }
        if (surface_by_continuity()) {
            clear_tiny_pressures();
        }
        timelevel_shift(IterCount);
        // The outflow end of a run whose level moves by continuity follows the rating through
        // the discharge and the outlet level the run starts from (outflowrating.cpp).
        const bool firststep = computation_first_step(IterCount, iterstart);
        level_storage_start3d(firststep);
        if (firststep && run_is_transient() && (surface_by_continuity() || level_storage3d())) {
            outflow_rating_start3d(!boundarieslaid);
        }
        timeo_line();
        // The discharges of the time series at the end of the step reach the ends here.
        if (run_is_transient()) {
            series_end_discharges();
        }

        for (int n = 1; n <= InnerIter; n++) {
            inneriteration = n;
            set_steptext(" MB-Flow             ");
            // The first inner iteration of a run starts on the boundaries that the entry or the
            // rebuild of a moved grid has just laid; otherwise the outflow correction comes first.
            const bool first = IterCount == 1 && n == 1;
            bool laid = first && boundarieslaid;
            if (GridChanged == 1) {
                rebuild_after_grid_change();
                laid = laid || first;
            }
            if (initarraysflag == 1) {
                initarraysflag = 0;
                const bool turnedon =
                    (second_order_scheme() && !secondorder) || (run_is_transient() && !transient);
                secondorder = secondorder || second_order_scheme();
                transient = transient || run_is_transient();
                if (turnedon) {
                    flowroutines.initial_arrays();
                }
            }
            if (!laid) {
                flowroutines.sbound();
            }

            if (!momentum_equations()) {
                return;
            }
            kepsilon_first();
            pressure_correction();
            kepsilon_equations();
            temperature_equation();
            f = pcorrection;

            const InnerEnd end = end_of_inner_iteration(n, largest);
            if (end == InnerEnd::stop) {
                progress.step(IterCount - iterstart + 1);
                return;
            }
            if (end == InnerEnd::early) {
                break;
            }
        }

        // The water-level update (F 36 = 1) and the free-surface update of F 36 = 2 advance
        // the simulated time of a stand-alone transient run by one time step. Without them the
        // step is counted here, so that every outer iteration of a transient run is one time
        // step: the time series of timei and the timeo lines follow the simulated time.
        if (run_is_transient()) {
            keep_passed_water(surfacewatch);
        }
        const bool surfacetime = surface_after_outer_iteration(largest.value);
        if (!surfacetime && bedchangestep == 0 && run_is_transient()) {
            simtime += timestep;
        }
        // A transient run whose surface moves ends as diverged when its fields show that the
        // surface has run away, whatever its residuals do (surfacewatch.cpp).
        if (surface_ran_away(surfacewatch)) {
            return;
        }
        IterCount++;
    }
}
