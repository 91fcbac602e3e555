// WaterSolve2D: the depth-averaged flow computation.
//
// The depth-averaged Reynolds equations (shallow-water momentum with bed friction and a
// k-epsilon model of Rastogi and Rodi 1978) are solved on the plan grid by the SIMPLE method
// (Patankar and Spalding 1972) with Rhie-Chow face fluxes: every inner iteration assembles the
// power-law coefficients once for both velocity components, solves u and v with their bed
// friction and pressure-gradient force, corrects the face fluxes, the velocities and the
// water-level pressure for continuity (or, with F 36 = 1, leaves continuity to the water-level
// update after the outer iteration), and solves k and epsilon. The grid may curve (a river
// bend): the velocity components are Cartesian, the fluxes and forces use the face normals, and
// the start velocity, laid along x by the initial-flow routines, is first turned along the grid
// lines. After every outer iteration the levels of the
// three-dimensional arrays are rebuilt from the depth-averaged field (logarithmic profile), so
// that every reader of those levels works unchanged.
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
#include "common/runstate.h"
#include "equations/equations.h"
#include "flow2d/columns.h"
#include "flow2d/steps2d.h"
#include "flow3d/flow3d.h"
#include "flow3d/iteration.h"
#include "flow3d/surfacewatch.h"
#include "results/results.h"
#include "setup/gridservices.h"

#include <cmath>
#include <string>

long itertotal2d = 0;

namespace {

// Density times the column volume over the time step: 2 rho A_plan hz / dt, kg/s.
constexpr double STORAGE_FACTOR = 2.0 * WATER_DENSITY;
// Resistance of a partly blocked column (movable bed): rho g / M^2 style coefficient, kg/m3.
constexpr double BLOCKED_RESISTANCE = 45300.0;
constexpr double BLOCKED_EXPONENT = 5.0;
// rho g in the surface-slope force, N/m3.
constexpr double SPECIFIC_WEIGHT = WATER_DENSITY * GRAVITY;
// A centre coefficient of the u equation below this cannot form the d-factor.
constexpr double SMALLEST_CENTRE = 1.0e-30;
// Floors of k (with K 6 of k positive) and epsilon after their sweeps.
constexpr double KINEN_FLOOR = 1.0e-12;
constexpr double EPSILON_FLOOR = 1.0e-14;
// Relative continuity defect (sum of the mass defects over the inflow scale) that stops the run.
constexpr double CONTINUITY_LIMIT = 1.0e-6;
// Largest residual under which the water level and the free surface are updated.
constexpr double SURFACE_RESIDUAL = 10000.0;
// Interval (outer iterations since the start of the process) of the intermediate results.
constexpr long RESULT_INTERVAL = 100;

// Continuity defect of the last pressure correction: signed sum of the mass defects (kg/s),
// the largest absolute defect and the first column that holds it.
struct Defect {
    double sum = 0.0;
    double largest = 0.0;
    int i = 1;
    int j = 1;
};

struct Largest {
    double value = 0.0;
    int equation = EQ_U;
    bool nonfinite = false;
};

// The field of an equation in the depth-averaged state and its time level one step back.
double*** old_field(int eq) {
    switch (eq) {
    case EQ_U:
        return xvelold;
    case EQ_V:
        return yvelold;
    case EQ_KINEN:
        return kinenold;
    default:
        return epsilonold;
    }
}

void clear_equation() {
    for (int i = 0; i <= xnumber + 1; i++) {
        for (int j = 0; j <= ynumber + 1; j++) {
            wap[i][j][0] = 0.0;
            source[i][j][0] = 0.0;
        }
    }
}

// Its time level two steps back, when F 208 asks for the second order in time for it (the
// velocities with any F 208 but 0, k and epsilon above 1) and that level holds a step.
double*** older_field(int eq) {
    switch (eq) {
    case EQ_U:
        return second_time_level(xvelold2, timescheme != 0);
    case EQ_V:
        return second_time_level(yvelold2, timescheme != 0);
    case EQ_KINEN:
        return second_time_level(kinenold2, timescheme > 1);
    default:
        return second_time_level(epsilonold2, timescheme > 1);
    }
}

// Transient storage of a column, d = rho V / dt: implicit Euler, d into wap and d old into the
// source; the second-order backward difference (F 208), 1.5 d into wap and d (2 old - 0.5
// older) into the source, as in the three-dimensional flow.
void storage_term(int eq) {
    if (!run_is_transient()) {
        return;
    }
    double*** old = old_field(eq);
    double*** older = older_field(eq);
    for (int i = 2; i <= xnumber; i++) {
        for (int j = 2; j <= ynumber; j++) {
            const double t = STORAGE_FACTOR * planarea[i][j] * halfdz[i][j][0] / timestep;
            if (older != nullptr) {
                wap[i][j][0] += 1.5 * t;
                source[i][j][0] += t * (2.0 * old[i][j][0] - 0.5 * older[i][j][0]);
            } else {
                wap[i][j][0] += t;
                source[i][j][0] += t * old[i][j][0];
            }
        }
    }
}

// A column whose bottom grid level lies below the moved bed is partly blocked by sediment:
// a resistance growing with the blocked share r as r^5 slows the flow through it.
void blocked_columns(int eq) {
    if (!(SedMethod > 0 && (movebedmode == 1 || movebedmode == 2))) {
        return;
    }
    double*** current = eq == EQ_U ? xvel : yvel;
    double*** old = eq == EQ_U ? xvelold : yvelold;
    for (int i = 2; i <= xnumber; i++) {
        for (int j = 2; j <= ynumber; j++) {
            const double bed = corner_mean2d(i, j, 0);
            const double bottom = corner_mean2d(i, j, 1);
            if (!(bottom + 1e-6 < bed)) {
                continue;
            }
            const double hz = halfdz[i][j][0];
            const double share = std::min(1.0, (bed - bottom) / (2.0 * hz));
            const double oldvalue = old != nullptr ? old[i][j][0] : current[i][j][0];
            const double mean = 0.5 * (oldvalue + current[i][j][0]);
            wap[i][j][0] += std::pow(share, BLOCKED_EXPONENT) * (std::fabs(mean) + 0.001) *
                            BLOCKED_RESISTANCE / roughness[i][j] * planarea[i][j] * 2.0 * hz;
        }
    }
}

// F 36 = 1 with F 18: the weight of the water along the sloping surface.
void surface_slope(int eq) {
    if (!(surfacemode == 1 && F18value > 0.001)) {
        return;
    }
    const int c = eq == EQ_U ? 0 : 1;
    for (int i = 2; i <= xnumber - 1; i++) {
        for (int j = 2; j <= ynumber - 1; j++) {
            const double n = normk[i][j][znumber][c];
            source[i][j][0] -= SPECIFIC_WEIGHT * n * n * planarea[i][j] *
                               (veciz[i][j][znumber] + vecjz[i][j][znumber]);
        }
    }
}

// Every column of the G 13 boxes is held: a centre coefficient of 1e30 keeps its value.
void hold_blocked_boxes() {
    for (int n = 1; n <= OutblockNo; n++) {
        const OutblockRecord& box = Outblock[n];
        for (int i = std::max(box.i1, 2); i <= std::min(box.i2, xnumber); i++) {
            for (int j = std::max(box.j1, 2); j <= std::min(box.j2, ynumber); j++) {
                wap[i][j][0] += FIX_COEFF;
            }
        }
    }
}

// The velocity in the blocked boxes is zero; every box is cleared.
void clear_blocked_boxes(double*** phi) {
    for (int n = 1; n <= OutblockNo; n++) {
        const OutblockRecord& box = Outblock[n];
        for (int i = std::max(box.i1, 2); i <= std::min(box.i2, xnumber); i++) {
            for (int j = std::max(box.j1, 2); j <= std::min(box.j2, ynumber); j++) {
                phi[i][j][0] = 0.0;
            }
        }
    }
}

void inverse_centre2d() {
    for (int i = 2; i <= xnumber; i++) {
        for (int j = 2; j <= ynumber; j++) {
            apinv[i][j][0] = 1.0 / wap[i][j][0];
        }
    }
}

enum class CentreCheck { sound, too_small, not_finite };

// d = 1 / a_P of the u equation for the face fluxes and the pressure correction.
CentreCheck velocity_dfactors() {
    for (int i = 2; i <= xnumber; i++) {
        for (int j = 2; j <= ynumber; j++) {
            const double centre = wap[i][j][0];
            if (!std::isfinite(centre)) {
                return CentreCheck::not_finite;
            }
            if (centre < SMALLEST_CENTRE) {
                calculation_failed("Error, wap(%d,%d) = %e\n"
                                   "This error may be avoided by the use of F 7 E in the control "
                                   "file\n",
                                   i, j, centre);
                set_statustext("Error, wap(%d,%d) = %e\n", i, j, centre);
                set_endingtext("Error at iteration %ld: centre coefficient wap(%d,%d) = %e of "
                               "the velocity equations; F 7 E may avoid it",
                               IterCount.load(), i, j, centre);
                return CentreCheck::too_small;
            }
            dcoef[i][j][0] = 1.0 / centre;
            if (rhiechowrelax < 0.0 && dcoefr != nullptr) {
                dcoefr[i][j][0] =
                    2.0 / (std::fabs(flow2[i][j][0]) + std::fabs(flow2[i][j - 1][0]) +
                           std::fabs(flow1[i][j][0]) + std::fabs(flow1[i - 1][j][0]) + 1e-20);
            }
            if (K9letter != 'Y' && (scheme[EQ_U] == 0 || scheme[EQ_U] == 2) && dcoefn != nullptr) {
                dcoefn[i][j][0] =
                    1.0 / (centre - ae[i][j][0] - aw[i][j][0] - an[i][j][0] - as[i][j][0]);
            }
        }
    }
    return CentreCheck::sound;
}

// Momentum equation eq (1 u, 2 v) on the coefficients assembled for both. False when the
// computation must end (a centre coefficient too small or not a number).
bool momentum_equation(int eq) {
    equation = eq;
    clear_equation();
    wall2d();
    gradterms2d();
    storage_term(eq);
    blocked_columns(eq);
    surface_slope(eq);
    double*** phi = eq == EQ_U ? xvel : yvel;
    underrelax2d(phi, momrelax);
    if (eq == EQ_U) {
        const CentreCheck check = velocity_dfactors();
        if (check == CentreCheck::too_small) {
            WaterBusy = 0;
            return false;
        }
        if (check == CentreCheck::not_finite) {
            flow_diverged("Centre coefficient of eq: u is not a number");
            return false;
        }
    }
    f = phi;
    hold_blocked_boxes();
    // The point solver is the only solver of the depth-averaged model, so its 1 / a_P is
    // formed whatever K 10 says (an older equation's values would solve another equation).
    inverse_centre2d();
    residual2d();
    if (blockcorr[eq] == 1) {
        blockcorrection2d();
    }
    for (int sweep = 0; sweep < nsweeps[eq]; sweep++) {
        gaussseidel2d();
    }
    clear_blocked_boxes(phi);
    debug_dump2d(eq);
    return true;
}

void pressure_correction(double*** pfield, Defect& defect) {
    equation = EQ_PCORR;
    f = pfield;
    rhiechow2d();
    if (surfacemode == 1) {
        return; // continuity by the water-level update after the outer iteration
    }
    pcorr_coeff2d();
    for (int i = 2; i <= xnumber; i++) {
        for (int j = 2; j <= ynumber; j++) {
            wap[i][j][0] = an[i][j][0] + as[i][j][0] + ae[i][j][0] + aw[i][j][0];
        }
    }
    residual2d();
    for (int i = 0; i <= xnumber + 1; i++) {
        for (int j = 0; j <= ynumber + 1; j++) {
            f[i][j][0] = 0.0;
        }
    }
    // A column with no coupling (closed on every side) gets no correction.
    for (int i = 2; i <= xnumber; i++) {
        for (int j = 2; j <= ynumber; j++) {
            apinv[i][j][0] = wap[i][j][0] > 0.0 ? 1.0 / wap[i][j][0] : 0.0;
        }
    }
    for (int sweep = 0; sweep < nsweeps[EQ_PCORR]; sweep++) {
        if (blockcorr[EQ_PCORR] == 1) {
            blockcorrection2d();
        }
        gaussseidel2d();
    }
    fluxcorrect2d();
    defect = Defect{};
    for (int i = 2; i <= xnumber; i++) {
        for (int j = 2; j <= ynumber; j++) {
            const double s = source[i][j][0];
            defect.sum += s;
            if (std::fabs(s) > defect.largest) {
                defect.largest = std::fabs(s);
                defect.i = i;
                defect.j = j;
            }
        }
    }
}

// k (eq 5) or epsilon (eq 6).
void turbulence_equation(int eq) {
    equation = eq;
    double*** phi = eq == EQ_KINEN ? kinen : epsilon;
    const double factor = eq == EQ_KINEN ? relaxk : relaxe;
    visc2d();
    coeff2d_powerlaw();
    turb2d();
    wall2d();
    storage_term(eq);
    underrelax2d(phi, factor);
    f = phi;
    hold_blocked_boxes();
    inverse_centre2d();
    residual2d();
    for (int sweep = 0; sweep < nsweeps[eq]; sweep++) {
        if (blockcorr[eq] == 1) {
            blockcorrection2d();
        }
        gaussseidel2d();
    }
    const bool floor = eq == EQ_EPSILON || scheme[EQ_KINEN] > 0;
    const double least = eq == EQ_KINEN ? KINEN_FLOOR : EPSILON_FLOOR;
    if (floor) {
        for (int i = 0; i <= xnumber + 1; i++) {
            for (int j = 0; j <= ynumber + 1; j++) {
                phi[i][j][0] = std::max(phi[i][j][0], least);
            }
        }
    }
    debug_dump2d(eq);
}

Largest largest_residual() {
    Largest largest;
    for (int eq = EQ_U; eq <= EQ_EPSILON; eq++) {
        if (!std::isfinite(residual[eq])) {
            largest.nonfinite = true;
        } else if (residual[eq] > largest.value) {
            largest.value = residual[eq];
            largest.equation = eq;
        }
    }
    return largest;
}

void set_printflag2d(long it) {
    const bool printed = debugmode == 'D' || it < 10 || it == MaxIter ||
                         (it < 100 && is_multiple(it, 10)) || is_multiple(it, RESULT_INTERVAL);
    printflag = printed ? 0 : 1;
}

// One depth-averaged time level: to <- from, ghost columns included; a level that was not
// allocated (F 208 asks for none) is skipped.
void copy_level2d(double*** to, double*** from) {
    if (to == nullptr || from == nullptr) {
        return;
    }
    for (int i = 1; i <= xnumber + 1; i++) {
        for (int j = 1; j <= ynumber + 1; j++) {
            to[i][j][0] = from[i][j][0];
        }
    }
}

// The second-previous levels that F 208 keeps: velocities when it is not 0, k and epsilon when
// it is above 1.
void keep_second_levels() {
    if (timescheme != 0) {
        copy_level2d(xvelold2, xvelold);
        copy_level2d(yvelold2, yvelold);
    }
    if (timescheme > 1) {
        copy_level2d(kinenold2, kinenold);
        copy_level2d(epsilonold2, epsilonold);
    }
}

// Every outer iteration is one time step: old2 <- old, old <- the fields. The first iteration
// of a computation has no earlier step and stores its start in both levels.
void keep_time_level(long it) {
    const bool firststep = it <= 1 || storedsteps == 0;
    if (!firststep) {
        keep_second_levels();
    }
    copy_level2d(xvelold, xvel);
    copy_level2d(yvelold, yvel);
    copy_level2d(kinenold, kinen);
    copy_level2d(epsilonold, epsilon);
    if (firststep) {
        keep_second_levels();
    }
    storedsteps = firststep ? 1 : 2;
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
void scale_default_inflow2d() {
    double inflow = 0.0; // m3/s
    for (int j = 2; j <= ynumber; j++) {
        inflow += std::fabs(areai[1][j][0] *
                            (normi[1][j][0] * xvel[1][j][0] + normi[1][j][1] * yvel[1][j][0]));
    }
    if (!(inflow > 0.0)) {
        return;
    }
    const double factor = std::fabs(discharge) / inflow;
    for (int j = 2; j <= ynumber; j++) {
        xvel[1][j][0] *= factor;
        yvel[1][j][0] *= factor;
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
    sbound2d();
    rhiechow2d();
    for (int i = 1; i <= xnumber; i++) {
        for (int j = 1; j <= ynumber; j++) {
            for (int k = 1; k <= znumber; k++) {
                xc3d[i][j][k] = xc[i][j];
                yc3d[i][j][k] = yc[i][j];
            }
        }
    }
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

// The periodic surface update has moved the surface in this run (periodic_surface_asked).
bool surfacemoved2d = false;

// The field test of the moving surface, kept from one time step to the next
// (a bed-change loop calls WaterSolve2D once per time step, and its run starts at iteration 1).
SurfaceWatch surfacewatch2d;

// End of the outer iteration it: log lines, intermediate results, the convergence and
// continuity tests, the surface updates and the rebuilt levels.
OuterEnd end_of_outer_iteration(long it, const Largest& largest, const Defect& defect) {
    if (!boogie_available()) {
        boogie_open_failure(-3);
    }
    if (printflag == 0) {
        boogie_printf("Iter: %ld, Resid: %8.2e %8.2e %8.2e %8.2e %8.2e %8.2e\n", it, residual[1],
                      residual[2], residual[3], residual[4], residual[5], residual[6]);
        boogie_printf("Cont: %8.2e, DefMax: %8.2e, U,V(%d,%d,): %8.2e %8.2e\n", defect.sum,
                      defect.largest, defect.i, defect.j, xvel[defect.i][defect.j][0],
                      yvel[defect.i][defect.j][0]);
    }
    set_valuetext("zvel[2][2][0]: %8.2e", zvel[2][2][0]);
    set_statustext("%ld ResMax: %8.2e for eq: %s", it, largest.value,
                   equation_name(largest.equation));
    if (surfacemode > 0 && is_multiple(itertotal2d, RESULT_INTERVAL)) {
        flowroutines.writeres();
        writekoordina();
    }
    if (largest.value < convcriterion && !run_is_transient() &&
        !(periodic_surface_asked() && !surfacemoved2d)) {
        boogie_printf("Solution converged\n");
        set_statustext("Solution converged  ");
        record_convergence(it);
        flowroutines.writeres();
        WaterBusy = 0;
        return OuterEnd::stop;
    }
    if (surfacemode != 1 && std::fabs(defect.sum) / NormResidual[EQ_PCORR] > CONTINUITY_LIMIT) {
        log_continuity_error();
        set_statustext("Error in continuity  ");
        WaterBusy = 0;
        return OuterEnd::stop;
    }
    if (is_multiple(it, surfaceinterval) && largest.value < surfaceres && surfacemode == 0 &&
        koordinaformat == 1) {
        flowroutines.freesurface();
        surfacemoved2d = true;
    }
    bedshear_from_levels2d();
    // The water-level updates advance the simulated time of a stand-alone transient run by one
    // time step; without them the step is counted here, as in the three-dimensional flow.
    bool surfacetime = false;
    if (surfacemode == 1 && largest.value < SURFACE_RESIDUAL) {
        force_log2d();
        waterlevel2d();
        surfacetime = true;
    } else if (surfacemode == 2 && largest.value < SURFACE_RESIDUAL && koordinaformat == 1) {
        flowroutines.freesurface();
        surfacetime = true;
    }
    if (!surfacetime && SedMethod == 0 && run_is_transient()) {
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

} // namespace

void WaterSolve2D() {
    double*** pfield = f;
    flowroutines.sinit();
    if (fluxinit == 0) {
        // The boundary set-up lays the depth-averaged start only for F 44; step D needs it too.
        if (twodim != 1) {
            depth_averaged_start();
        }
        align_start_velocity();
        if (IONo == 0) {
            scale_default_inflow2d();
        }
        sbound2d();
        rhiechow2d();
    } else if (levelflowdone == 1) {
        start_from_levels();
        sbound2d();
        rhiechow2d();
    }
    fluxinit = 1;
    depthaveragedflow = 1;
    levelflowdone = 0;
    initarraysflag = 0;
    timeo_create();
    long it = SedMethod > 0 ? IterCount.load() : 1;
    if (run_is_transient() && SedMethod == 0) {
        simtime = 0.0;
    }
    // Residuals of equations this run does not solve (w; p' with F 36 = 1; k and epsilon
    // without the k-epsilon models) stay 0 instead of carrying an older computation's value.
    for (int eq = EQ_U; eq <= EQ_EPSILON; eq++) {
        residual[eq] = 0.0;
    }
    Defect defect;
    surfacemoved2d = false;
    if (SedMethod <= 0 || it <= 1) {
        surfacewatch2d = SurfaceWatch{};
    }
    const bool kepsilon = TurbulenceModel == 0 || TurbulenceModel == 1;

    for (;; it++) {
        IterCount = it;
        if (it > MaxIter) {
            if (SedMethod == 0) {
                report_iteration_limit(it - 1);
                flowroutines.writeres();
            }
            WaterBusy = 0;
            return;
        }
        itertotal2d++;
        if (SedMethod == 0) {
            set_printflag2d(it);
        }
        if (run_is_transient()) {
            keep_time_level(it);
        }
        timeo_line2d();
        // Without a surface update after the step (F 36 other than 1 and 2) the discharges of
        // the time series reach the ends here.
        if (run_is_transient() && surfacemode != 1 && surfacemode != 2) {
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
                sbound2d();
            }
            equation = EQ_U;
            visc2d();
            coeff2d_powerlaw();
            if (!momentum_equation(EQ_U) || !momentum_equation(EQ_V)) {
                return;
            }
            pressure_correction(pfield, defect);
            specific_energy2d();
            debug_dump2d(EQ_PCORR);
            if (kepsilon) {
                turbulence_equation(EQ_KINEN);
                turbulence_equation(EQ_EPSILON);
            }
            f = pfield;

            largest = largest_residual();
            if (largest.nonfinite || largest.value > DIVERGENCE_RESIDUAL ||
                !std::isfinite(defect.sum)) {
                flow_diverged(
                    divergence_line(largest.value, largest.equation, std::isfinite(defect.sum)));
                return;
            }
            set_statustext("%ld ResMax: %8.2e for eq: %s", it, largest.value,
                           equation_name(largest.equation));
            if (run_is_transient() && largest.value < innercriterion) {
                break;
            }
        }
        if (end_of_outer_iteration(it, largest, defect) == OuterEnd::stop) {
            return;
        }
    }
}
