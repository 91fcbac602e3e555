// WaterSolve2D: the frame of the depth-averaged flow computation.
//
// The depth-averaged Reynolds equations (shallow-water momentum with bed friction and a
// k-epsilon model of Rastogi and Rodi 1978) are solved on the plan grid by the SIMPLE method
// (Patankar and Spalding 1972) with Rhie-Chow face fluxes. Every inner iteration assembles the
// power-law coefficients once for both velocity components and solves u and v
// (momentum2d.cpp), corrects the face fluxes, the velocities and the water-level pressure for
// continuity (pressurecorrection2d.cpp; with F 36 = 1 continuity is left to the water-level
// update after the outer iteration), and solves k and epsilon (turbulence_equations2d.cpp);
// the time levels of a transient run are stored at the head of every outer iteration
// (timelevels2d.cpp). The grid may curve (a river bend): the velocity components are Cartesian,
// the fluxes and forces use the face normals, and the start velocity, laid along x by the
// initial-flow routines, is first turned along the grid lines. After every outer iteration the
// levels of the three-dimensional arrays are rebuilt from the depth-averaged field (logarithmic
// profile), so that every reader of those levels works unchanged.
//
// The state sits at level k = 0 of the field arrays; the routine is serial and does not read
// NumChunks. A steady run ends when the largest residual falls below F 211 ("Solution
// converged", results written); a residual above 1e10, or one that is not a finite number, is
// divergence (abortflag set, no results); a continuity defect above 1e-6 of the inflow ends it
// the same way; otherwise it ends after outer iteration K 1. Every return clears WaterBusy,
// after the results are on disk.
#include "flow2d/flow2d.h"

#include "common/arrays.h"
#include "common/constants.h"
#include "common/control.h"
#include "common/equation.h"
#include "common/grid.h"
#include "common/log.h"
#include "common/progress.h"
#include "common/runstate.h"
#include "flow2d/steps2d.h"
#include "flow3d/flow3d.h"
#include "flow3d/surfacewatch.h"
#include "setup/gridservices.h"

#include <algorithm>
#include <cmath>
#include <string>

long itertotal2d = 0;

namespace {

// Continuity defect of a time step whose levels store water, over the inflow: the water the
// corrected fluxes of the step have not stored after its last pressure correction, which the
// point sweeps leave as a small remainder (some 1e-5 of the inflow); a step that misses a
// thousandth of its inflow loses water the flood routing would notice over a few hundred steps.
constexpr double STORED_CONTINUITY_LIMIT = 1e-3;

struct Largest {
    double value = 0.0;
    int equation = EQ_U;
    bool nonfinite = false;
};

// The largest residual of equations 1..6; for the divergence test (fordivergence) k's and
// epsilon's weighed against the turbulence of the field, which lies at level 0
// (divergence_residual).
Largest largest_residual(bool fordivergence = false) {
    Largest largest;
    for (int eq = EQ_U; eq <= EQ_EPSILON; eq++) {
        const double value = fordivergence ? divergence_residual(eq, 0, 0) : residual[eq];
        if (!std::isfinite(value)) {
            largest.nonfinite = true;
        } else if (value > largest.value) {
            largest.value = value;
            largest.equation = eq;
        }
    }
    return largest;
}

// The initial-flow routines lay the streamwise start velocity in xvel, as if every
// cross-section stood normal to x. In a bend, or in any channel that does not run along x, such
// a start carries too little water through the cross-sections, and none at all out of an outlet
// that faces y (the default outflow then finds no flux to scale). The start speed of every
// column is therefore directed along the column's grid line i, from its upstream to its
// downstream face. A column whose start has a cross component carries a vector of its own
// (velocity boxes of G 8, block joints, innflow) and keeps it; the inflow ghost cross-section
// already points along the grid line.
void align_start_velocity() {
    for (int i = 2; i <= xnumber; i++) {
        for (int j = 2; j <= ynumber; j++) {
            const double length = std::hypot(vecix[i][j], veciy[i][j]); // m
            if (yvel[i][j][0] != 0.0 || !(length > 0.0)) {
                continue;
            }
            const double speed = xvel[i][j][0];
            xvel[i][j][0] = speed * vecix[i][j] / length;
            yvel[i][j][0] = speed * veciy[i][j] / length;
        }
    }
}

// Without G 7 the inflow is the upstream ghost cross-section, which the boundary set-up has
// scaled to the discharge of W 1 on the levels of the three-dimensional grid. The depth-averaged
// start takes the plain mean of those levels, which on uneven layers (thin cells at the bed,
// where the logarithmic profile is slow) carries less than that discharge; the ghost is scaled
// once more on the whole-column faces, so that the depth-averaged run carries the discharge of
// the control file.
// The same holds for a G 7 inflow record of the upstream end whose faces hold the profile of
// innflow (its values vary over the depth): each such record is scaled to its own discharge on
// the whole-column faces. A record laid evenly over the depth already carries it (factor 1).
// Discharge (m3/s) that the upstream ghost of column j carries through its whole-column face.
double inflow_column_discharge(int j) {
    return std::fabs(areai[1][j][0] *
                     (normi[1][j][0] * xvel[1][j][0] + normi[1][j][1] * yvel[1][j][0]));
}

void scale_columns(int jfirst, int jlast, double target) {
    double inflow = 0.0; // m3/s
    for (int j = jfirst; j <= jlast; j++) {
        inflow += inflow_column_discharge(j);
    }
    if (!(inflow > 0.0)) {
        return;
    }
    const double factor = std::fabs(target) / inflow;
    for (int j = jfirst; j <= jlast; j++) {
        xvel[1][j][0] *= factor;
        yvel[1][j][0] *= factor;
    }
}

void scale_default_inflow2d() {
    if (IONo <= 0) {
        scale_columns(2, ynumber, discharge);
        return;
    }
    for (int n = 1; n <= IONo; n++) {
        const InOutSurface& surface = IO[n];
        // A record over part of the depth shares its columns with the default inflow.
        if (surface.type == 1 || surface.side != 1 || surface.b1 > 2 || surface.b2 < znumber) {
            continue;
        }
        scale_columns(std::max(surface.a1, 2), std::min(surface.a2, ynumber), surface.Q);
    }
}

// A depth-averaged run that follows a three-dimensional one on the same arrays finds the fluxes
// set up (fluxinit) but nothing at level 0, where the depth-averaged state lives: it would
// start from water at rest and stop at once on zero residuals. It starts from the finished
// three-dimensional flow instead, averaged over the depth: the velocities, k and epsilon
// weighted by the cell heights (uneven layers, thin at the bed, would bias a plain mean
// towards the slow bed cells), the face fluxes summed over the levels.
void start_from_levels() {
    depth_averaged_start();
    for (int i = 1; i <= xnumber + 1; i++) {
        for (int j = 1; j <= ynumber + 1; j++) {
            double height = 0.0; // half the depth, m
            double u = 0.0;
            double v = 0.0;
            double kin = 0.0;
            double eps = 0.0;
            for (int k = 2; k <= znumber; k++) {
                const double hz = halfdz[i][j][k];
                height += hz;
                u += xvel[i][j][k] * hz;
                v += yvel[i][j][k] * hz;
                kin += kinen[i][j][k] * hz;
                eps += epsilon[i][j][k] * hz;
            }
            if (!(height > 0.0)) {
                continue; // a ghost column without heights keeps the plain mean
            }
            xvel[i][j][0] = u / height;
            yvel[i][j][0] = v / height;
            kinen[i][j][0] = kin / height;
            epsilon[i][j][0] = eps / height;
        }
    }
}

void rebuild_after_grid_change() {
    GridChanged = 0;
    flowroutines.metric();
    flowroutines.multiblock_setup();
    flowroutines.sbound2d();
    flowroutines.rhiechow2d();
    vertical_grid_lines();
}

void log_continuity_error() {
    double inflow = 0.0;
    double outflow = 0.0;
    for (int j = 2; j <= ynumber; j++) {
        inflow += flow1[1][j][0];
        outflow += flow1[xnumber][j][0];
    }
    double right = 0.0;
    double left = 0.0;
    for (int i = 2; i <= xnumber; i++) {
        right += flow2[i][1][0];
        left += flow2[i][ynumber][0];
    }
    calculation_failed("Error in continuity: Fluxes: %lf %lf %lf %lf\n", inflow, outflow, right,
                       left);
    set_endingtext("Error in continuity at iteration %ld: fluxes in %lf, out %lf, through the "
                   "banks %lf and %lf kg/s",
                   IterCount.load(), inflow, outflow, right, left);
}

enum class OuterEnd { next, stop };

// The field test of the moving surface, kept from one time step to the next
// (a bed-change loop calls WaterSolve2D once per time step, and its run starts at iteration 1).
SurfaceWatch surfacewatch2d;

// Results of the depth-averaged field just solved. The files show the levels (velocities and
// the face fluxes of every level), and those are rebuilt from the depth-averaged field only at
// the end of the outer iteration: laid first, a numbered file holds the fluxes of its own time
// step beside the surface that step started from, as the three-dimensional flow writes them,
// and the water a step stored (the surfaces of two numbered files) is what that step's faces
// passed. Laid again after the surface update; the fields are the same, so is the result.
void write_step_results() {
    lay_levels2d();
    flowroutines.writeres();
}

// End of the outer iteration it: log lines, intermediate results, the convergence and
// continuity tests, the surface updates and the rebuilt levels.
OuterEnd end_of_outer_iteration(long it, const Largest& largest) {
    require_boogie();
    if (printflag == 0) {
        boogie_printf("Iter: %ld, Resid: %8.2e %8.2e %8.2e %8.2e %8.2e %8.2e\n", it, residual[1],
                      residual[2], residual[3], residual[4], residual[5], residual[6]);
        boogie_printf("Cont: %8.2e, DefMax: %8.2e, U,V(%d,%d,): %8.2e %8.2e\n", continuity.sum,
                      continuity.largest, continuity.i, continuity.j,
                      xvel[continuity.i][continuity.j][0], yvel[continuity.i][continuity.j][0]);
    }
    set_valuetext("zvel[2][2][0]: %8.2e", zvel[2][2][0]);
    set_statustext("%ld ResMax: %8.2e for eq: %s", it, largest.value,
                   equation_name(largest.equation));
    // Intermediate results: every P 10 outer iterations (time steps) under numbered names when
    // P 10 is set, as in the three-dimensional flow; otherwise, with the grid, every F 53
    // iterations of a run whose surface moves (F 36 above 0).
    if (resultnumbering > 0) {
        if (is_multiple(it, resultnumbering)) {
            write_step_results();
            if (surface_free()) {
                writekoordina();
            }
        }
    } else if (surface_free() && intermediate_results_due(itertotal2d)) {
        write_step_results();
        writekoordina();
    }
    if (largest.value < convcriterion && !run_is_transient() &&
        !(periodic_surface_asked() && !(surfaceupdated && surfacesettled))) {
        if (!field_carries_water(0, 0)) {
            WaterBusy = 0;
            return OuterEnd::stop;
        }
        boogie_printf("Solution converged\n");
        set_statustext_done("Solution converged  ");
        record_convergence(it);
        write_step_results();
        WaterBusy = 0;
        return OuterEnd::stop;
    }
    // Under F 36 1 the level moves by what the face fluxes bring, so a defect left in the step
    // loses no water; under F 36 2 the level moves by the pressure and the defect is water lost.
    if (!surface_by_continuity() &&
        std::fabs(continuity.sum) / NormResidual[EQ_PCORR] >
            (level_storage2d() ? STORED_CONTINUITY_LIMIT : CONTINUITY_LIMIT)) {
        log_continuity_error();
        set_statustext("Error in continuity  ");
        WaterBusy = 0;
        return OuterEnd::stop;
    }
    if (is_multiple(it, surfaceinterval) && largest.value < surfaceres && surface_fixed() &&
        koordinaformat == 1) {
        flowroutines.freesurface();
        surfaceupdated = true;
    }
    bedshear_from_levels2d();
    // The water-level updates advance the simulated time of a stand-alone transient run by one
    // time step; without them the step is counted here, as in the three-dimensional flow.
    if (run_is_transient()) {
        keep_passed_water(surfacewatch2d);
    }
    bool surfacetime = false;
    if (surface_by_continuity() && largest.value < SURFACE_RESIDUAL) {
        force_log2d();
        waterlevel2d();
        surfacetime = true;
    } else if (surface_from_relative_pressure() && level_storage2d()) {
        // In time the surface moves by the water each column stored (its pressure rise), not
        // to the pressure relative to a reference point held at its level: such a point at the
        // outlet would hold the outflow end while the flood passes.
        waterlevel2d();
        surfacetime = true;
    } else if (surface_from_relative_pressure() && largest.value < SURFACE_RESIDUAL &&
               koordinaformat == 1) {
        flowroutines.freesurface();
        surfacetime = true;
    }
    if (!surfacetime && bedchangestep == 0 && run_is_transient()) {
        simtime += timestep;
    }
    if (surface_ran_away(surfacewatch2d)) {
        return OuterEnd::stop;
    }
    // The levels and their face fluxes from the depth-averaged field: every face of the levels
    // carries its share of the corrected depth-averaged flux, so that the results, the
    // exchange files and the sediment passes see the discharge of the computation in every
    // cross-section and a balanced flow in every cell.
    lay_levels2d();
    return OuterEnd::next;
}

// The depth-averaged flow moves its surface with F 36 1 and 2 only: with 3 it stays where it
// was laid, as with 0. Said once on standard error, since the control file asks for more.
bool fullpressuresaid = false;

void report_full_pressure_surface() {
    if (!surface_from_full_pressure() || fullpressuresaid) {
        return;
    }
    fullpressuresaid = true;
    notice("F 36 3: the depth-averaged flow does not move its surface from the full pressure; "
           "it stays where it was laid, as with F 36 0 (F 36 1 or 2 move it)");
}

} // namespace

void clear_flow2d_state() {
    itertotal2d = 0;
    fullpressuresaid = false;
    clear_level_storage2d();
}

void WaterSolve2D() {
    double*** pfield = f;
    report_full_pressure_surface();
    // The boundary set-up clears the mark of a results file read when it lays the ends again.
    const bool fromresult = resultread == 1;
    // A level moved by continuity holds no pattern its columns do not see from the start on:
    // taken off only by the first update, such a pattern would shape the faces and the ends
    // laid for the first step (a saw-tooth of 1 cm along the channel left its columns 4e-4 m
    // off those of the unseeded run). The grid is laid again under it.
    if (surface_by_continuity() && fluxinit == 0) {
        damp_level_modes2d();
        flowroutines.metric();
        flowroutines.multiblock_setup();
    }
    flowroutines.sinit();
    // The depth-averaged computation lays its own ends and fluxes on level 0. A results file
    // written on another grid (the surface of the run that wrote it had moved) holds level-0
    // ghosts and face fluxes of that grid: through this grid's faces its inflow ghosts carry
    // another discharge than its outflow ghosts (a fifth less on the reduced meander after its
    // surface updates), and the first pressure correction could never balance the columns.
    // The ends are laid on this grid and the fluxes rebuilt, as for a start from the levels.
    const bool relaid = fluxrelay == 1;
    // A file that fits this grid was written on the grid read back from xcyc, whose levels
    // carry five decimals: the level-0 ghosts carry their discharges through the writer's
    // faces, which differ from this grid's by up to 5e-6 m of depth. The outflow end is scaled
    // to its discharge at every outflow correction, the inflow end is not: on the reduced
    // meander cut at 67 iterations the inflow carried 0.31 kg/s less than the outflow, twice the
    // continuity limit (1e-6 of the inflow), and the run stopped at its first iteration. The
    // ends are relaid as the three-dimensional levels are: kept and scaled to their discharge
    // where they carry it within the precision of the files, laid anew where the control file
    // changed it.
    if (relaid || fromresult) {
        relay_depth_averaged_ends();
    }
    fluxrelay = 0;
    // A start that is no laid flow: a results file, or an earlier computation.
    const bool computedstart = fluxinit != 0;
    if (fluxinit == 0) {
        // The boundary set-up lays the depth-averaged start only for F 44; step D needs it too.
        if (twodim != 1) {
            depth_averaged_start();
        }
        align_start_velocity();
        scale_default_inflow2d();
        flowroutines.sbound2d();
        flowroutines.rhiechow2d();
    } else if (levelflowdone == 1 || relaid) {
        if (levelflowdone == 1) {
            start_from_levels();
        }
        scale_default_inflow2d();
        flowroutines.sbound2d();
        flowroutines.rhiechow2d();
    }
    // The relaxed fluxes that convect momentum start from the face fluxes as they stand.
    blend_convecting_fluxes2d(1.0);
    fluxinit = 1;
    depthaveragedflow = 1;
    levelflowdone = 0;
    initarraysflag = 0;
    timeo_create();
    long it = bedchangestep != 0 ? IterCount.load() : 1;
    if (run_is_transient() && bedchangestep == 0) {
        simtime = 0.0;
    }
    // Residuals of equations this run does not solve (w; p' with F 36 = 1; k and epsilon
    // without the k-epsilon models) stay 0 instead of carrying an older computation's value.
    for (int eq = EQ_U; eq <= EQ_EPSILON; eq++) {
        residual[eq] = 0.0;
    }
    // A run whose water level is moved by continuity (F 36 = 1) solves no pressure correction
    // and keeps this defect.
    continuity = ContinuityDefect{0.0, 0.0, 1, 1, 0};
    surfaceupdated = false;
    surfacesettled = false;
    forget_surface_moves();
    if (bedchangestep == 0 || it <= 1) {
        surfacewatch2d = SurfaceWatch{};
    }
    const bool kepsilon = TurbulenceModel == 0 || TurbulenceModel == 1;
    // The progress line counts the outer iterations of this call (time steps when transient).
    const long itstart = it;
    ProgressScope progress(MaxIter - itstart + 1, run_is_transient());

    for (;; it++) {
        IterCount = it;
        progress.step(it - itstart);
        if (it > MaxIter) {
            if (bedchangestep == 0) {
                if (report_iteration_limit(it - 1)) {
                    flowroutines.writeres();
                }
            }
            WaterBusy = 0;
            return;
        }
        itertotal2d++;
        if (bedchangestep == 0) {
            set_printflag(); // the rule of both frames, F 53 first value
        }
        if (run_is_transient()) {
            timelevel_shift2d(it);
            const bool firststep = computation_first_step(it, itstart);
            level_storage_start2d(firststep);
            if (firststep && level_storage2d()) {
                outflow_rating_start2d(computedstart);
            }
        }
        timeo_line2d();
        // The discharges of the time series at the end of the step reach the ends here.
        if (run_is_transient()) {
            series_end_discharges();
        }

        Largest largest;
        for (int n = 1; n <= InnerIter; n++) {
            set_steptext(" MB-Flow             ");
            if (GridChanged == 1) {
                rebuild_after_grid_change();
            }
            if (initarraysflag == 1) {
                initarraysflag = 0;
                flowroutines.initial_arrays();
            }
            if (!(it == 1 && n == 1)) {
                flowroutines.sbound2d();
            }
            equation = EQ_U;
            visc2d();
            momentum_coefficients2d();
            if (!momentum_equation2d(EQ_U) || !momentum_equation2d(EQ_V)) {
                return;
            }
            pressure_correction2d(pfield);
            specific_energy2d();
            debug_dump2d(EQ_PCORR);
            if (kepsilon) {
                turbulence_equation2d(EQ_KINEN);
                turbulence_equation2d(EQ_EPSILON);
            }
            f = pfield;

            largest = largest_residual();
            const Largest weighed = largest_residual(true);
            if (weighed.nonfinite || weighed.value > DIVERGENCE_RESIDUAL ||
                !std::isfinite(continuity.sum)) {
                flow_diverged(divergence_line(weighed.value, weighed.equation,
                                              std::isfinite(continuity.sum)));
                return;
            }
            set_statustext("%ld ResMax: %8.2e for eq: %s", it, largest.value,
                           equation_name(largest.equation));
            if (run_is_transient() && largest.value < innercriterion) {
                break;
            }
        }
        if (end_of_outer_iteration(it, largest) == OuterEnd::stop) {
            progress.step(it - itstart + 1);
            return;
        }
    }
}
