// Three-dimensional water flow: the flow iteration, boundary set-up, outflow correction, the
// initial flow field and the free-surface updates.
#pragma once

#include "common/grid.h"

#include <cstddef>
#include <limits>
#include <optional>
#include <string>
#include <vector>

void WaterSolve();
// Transient runs: the time level of the face damping velocities from the fluxes the step ended
// with, stored before the level update (F 36 1) or the bed change of a bed-change loop moves the
// grid (and the update lays new fluxes on it); the next step's shift keeps it. Once a step: a
// level already stored stays (flow3d/timelevels.cpp).
void face_damping_of_step();
// Whether the outer iteration `iteration` of a flow call that started at `start` is the first
// time step of its computation: that of a stand-alone run, or the first step of a bed-change
// loop, whose every step is a call of its own. The first step starts what the whole computation
// keeps: the rating of the outflow end and the level storage of the surface.
bool computation_first_step(long iteration, long start);

// The columns over which the pressure's levels are held against the grid's: counts(i, j) tells
// whether column (i, j) takes part, area(i, j) the plan area (m2) it weighs with, and
// pressurelevel(i, j) the level (m) its pressure tells, p / (rho g).
struct ColumnLevels {
    bool (*counts)(int i, int j);
    double (*area)(int i, int j);
    double (*pressurelevel)(int i, int j);
};
// Whether the pressure's levels follow the grid's over those columns (counted: some plan area
// took part; follows: they do), and the datum (m) at which the plan-area mean of the pressure's
// levels stands on the grid's, the grid level less the pressure level. A pressure that has
// flowed under its grid follows it within millimetres; one laid at zero or left from a start
// that has not flowed stands off it by more than a quarter of the grid levels' own spread.
struct PressureFollowing {
    bool counted;
    bool follows;
    double datum;
};
PressureFollowing pressure_follows_grid(const ColumnLevels& columns);

// A stand-alone steady run (3D or depth-averaged) that reached its iteration limit (K 1)
// without meeting the criterion of F 211: says so in the log and on standard error, with the
// iterations made and the largest residual of the last iteration and its equation; the caller
// then writes the results. A field whose speed runs away (runaway_velocity) is a diverged run
// instead: false, abortflag set, no results. A transient run ends there by design. Either way
// the run state's ending line says how the run ended.
bool report_iteration_limit(long iterations);
// The fastest cell when its speed is not a number or beyond DIVERGED_SPEED, as the line of a
// diverged run ("velocity ... m/s at cell (i, j, k) ..."), else empty.
std::string runaway_velocity();
// What to change when the three-dimensional flow stops short of F 211 (diverged, or stalled at
// its iteration limit), eq the equation with the largest residual: one sentence starting "To
// converge: ", for the log and standard error.
std::string convergence_remedy(int eq, bool diverged);
// The ending line of the run state when a flow computation (3D or depth-averaged) converged
// after the iterations: a stand-alone run only, inside a bed-change loop the loop is the
// calculation.
void record_convergence(long iterations);
// Before a steady depth-averaged run (level 0; kfirst..klast the levels) may say it converged:
// a field whose faces carry no water and whose cells are at rest while the control file lets
// water in (the G 7 inflow records, or W 1) satisfies no balance, its residuals are zero only
// because nothing moves (a start from a field at rest, ghosts included). False in that case,
// the run then ending as a failed calculation that says why; true otherwise.
bool field_carries_water(int kfirst, int klast);
// The end of a diverged flow computation (3D or depth-averaged), whatever showed it: the
// residual table (common/equation.h, divergence_line), a centre coefficient that is not a
// number, or a field test of a transient surface. "Solution diverged" and what showed it go to
// the log and become the run's failure (abortflag; noruk-batch names it on standard error) and
// the window's ending line; the status line says it; the busy flag is cleared; no results.
void flow_diverged(const std::string& shownby);
// Says, at the end of a transient run (or of a bed-change loop's steps), how many of its time
// steps ended short of their balance (flow_step_sound) and wrote no numbered results, from
// which simulated time to which, and what settles them. Nothing when every step was sound.
void report_unsound_steps();
// True when the residuals of the last inner iteration are those of a sound flow: all finite,
// and the largest, as the divergence test weighs it, below SURFACE_RESIDUAL, the residual above
// which a moving surface already holds that the pressures and fluxes no longer tell where the
// water stands. A time step that ends above it has not diverged yet, but its flow is no state
// to take a run up from: a flood on a meander at 60 s steps ended one step with residuals of
// 3e3 (u) and 1e10 (epsilon) and ran away in the next. Only a sound step's flow is written as
// a numbered moment of a transient run, and only a sound step's bed is the last good bed of a
// bed-change loop.
bool flow_step_sound();

// ---- The fluxes that convect momentum ----
// The coefficients of the velocities linearise convection about a face flux known before the
// solve (momentum.cpp): in a steady iteration a relaxed one, convflow1..3, which moves each
// iteration at most convecting_flux_weight() of the way to the new face flux
// (CONVECTING_FLUX_WEIGHT; less on a face whose moves turn round, by the secant of its own last
// two moves; a transient step takes its face fluxes at once, 1). The three-dimensional flow blends
// every level (blend_convecting_fluxes), the depth-averaged one its level 0
// (blend_convecting_fluxes2d); a weight of 1 lays them equal to the face fluxes.
double convecting_flux_weight();
void blend_convecting_fluxes(double weight);
void blend_convecting_fluxes2d(double weight);
// flow1..3 and convflow1..3 change places: the coefficient schemes read flow1..3.
void exchange_convecting_fluxes();
// For the assembly of the velocities' coefficients the convecting fluxes take the place of the
// face fluxes while it lives, and the face fluxes come back when it ends.
struct ConvectingFluxes {
    ConvectingFluxes() { exchange_convecting_fluxes(); }
    ConvectingFluxes(const ConvectingFluxes&) = delete;
    ConvectingFluxes& operator=(const ConvectingFluxes&) = delete;
    ~ConvectingFluxes() { exchange_convecting_fluxes(); }
};

// ---- Boundaries ----
// sinit: the boundary set-up: wall flags, cell types, ghost values, bed roughness, residual
// scales, the von Karman constant and the bounded relaxation factors; a first call
// (fluxinit = 0) also lays the initial fields and reads innflow and bedrough.
// inoutflow: its step for the inflow and outflow surfaces (G 7, or the default inflow of W 1)
// and the residual scales NormResidual; readinnflow, readbedrough: its input files.
// sbound, sbound2d: the outflow correction, which renews the ghost values from the current field
// (three-dimensional, and the depth-averaged twin on slot k = 0).
void inoutflow();
// After a results file, a depth-averaged step (D) of a run whose F 44 is 0 lays the G 7
// surfaces of the depth-averaged level on this grid as inoutflow lays them for F 44 1: the
// level-0 ghosts read with the file carry their discharges on the writer's faces only (another
// surface, or the levels of xcyc to five decimals).
void relay_depth_averaged_ends();
void readinnflow();
// The upstream profile that innflow has laid, scaled to the discharge it must carry: the whole
// end to W 1 without G 7, else the faces of each G 7 inflow record of the upstream end to that
// record's discharge (first call, after innflow is read).
void scale_innflow_profile();
// With G 7 records on an end: the end faces that no record covers keep the ghost velocities of
// the initial flow (the default inflow and outflow, unless F 7 C closes them). Each end with
// such faces is named in the log and on standard error with the remedy; when their water does
// not balance and the G 7 balance test applies, the run is refused (exit 1): no iteration can
// remove that defect.
void report_default_ends();
void readbedrough();
// Why the first call of sinit would refuse innflow or bedrough (the file, the line, the value
// and the rule, as readinnflow and readbedrough end with it), or the empty text: read through,
// nothing stored. For the window, which refuses the command that would lay the boundaries.
std::string boundary_files_fault();
void sbound2d();
// The outflow end of a transient run whose level moves by continuity (three-dimensional F 36 1,
// depth-averaged F 36 1 or 2) follows a rating of normal flow, Q growing with the area of the
// last cross-section to the power 5/3 (outflowrating.cpp). outflow_rating_start takes its
// reference, the inflow (kg/s) the run starts with through the area of the outlet in its shape of
// the start with its middle at the steady outlet level;
// outflow_rating_start2d and outflow_rating_start3d sum that inflow over their own faces.
// A run that starts from a computed flow (computedstart: a results file or an earlier
// computation, not the laid start) keeps the velocities of its outlet's ghosts of the start, in
// its form's levels (k = 0 depth-averaged, 2..znumber in three dimensions), which the rating
// then scales: kept_outlet_velocity gives that of the ghost beyond face (j, k) of the outflow end
// in u, v (m/s), true where the start passed water out there.
// outflow_follows_rating: the rating is started and the time series gives the outflow end
// neither a level nor a discharge. rated_outflow_ratio: the factor that brings the outflow
// (kg/s) the ghosts pass to the rated discharge at the present outlet area (1 without a rating).
// An outflow record of G 7 on the upstream end or a bank follows a rating of its own through
// the discharge of its record at the area of its faces at the start (outflow_rating_start
// takes that area, dims the flow's form, and says so before the run of an outflow record
// through the bed or the surface, which keeps its discharge). record_follows_rating(n): record
// n does; rated_record_discharge: its discharge (m3/s) at the present area of its faces.
void outflow_rating_start(double inflow, FlowDims dims, bool computedstart);
// A project starts: no rating until a run of its own starts one.
void clear_outflow_rating();
bool kept_outlet_velocity(int j, int k, double& u, double& v);
bool record_follows_rating(int n);
double rated_record_discharge(int n, FlowDims dims);
// The level in the pressure correction of a transient three-dimensional step
// (levelstorage3d.cpp). level_storage_term3d adds the storage of every column to its top
// cell's pressure-correction equation (F 36 1, or 2 in a step that stores; under F 36 1 the
// top cells of a step that does not store are held at p' = 0), level_storage_rise3d the
// correction to the rise of its level and to its pressure, level_storage_share3d the share of
// that correction the level of each column takes, from the momentum's coefficients of the
// iteration (called when they are assembled). For the surface from the pressure
// (F 36 2): level_storage3d tells whether a step stores; level_storage_start3d starts a step
// (no rise yet; the first step of a run lays a pressure that does not tell the level of its
// grid to that level); move_points_by_storage3d moves the grid points by the rises of the
// columns around them at the end of the step, keeping at least mindepth (m) of water.
bool level_storage3d();
void level_storage_start3d(bool firststep);
// A project starts: no step of its own has started, and no column has risen.
void clear_level_storage3d();
void level_storage_term3d();
void level_storage_rise3d();
void level_storage_share3d();
void move_points_by_storage3d(double mindepth);
void outflow_rating_start2d(bool computedstart);
void outflow_rating_start3d(bool computedstart);
bool outflow_follows_rating();
double rated_outflow_ratio(double outflow);
// The outflow end under the discharge of the time series (I and J rows). outlet_level_held: the
// series holds the outlet level at time t (s). series_gives_outflow: the discharge (m3/s) the
// series gives the outflow end at time t, by the rule of the end updates (series_discharge_at).
// outflow_follows_series: a transient run whose level moves (F 36 1 or 2) in a step that the
// series gives an outflow at its end (series_step_time) and no outlet level: the
// level updates and the start of every step lay that discharge on the outflow ghosts
// (lay_series_outflow), and the outflow correction (sbound, sbound2d) keeps the discharge
// they carry while it takes the profile from the flow; the reach stores the rest of the inflow.
bool outlet_level_held(double t);
bool series_gives_outflow(double t, double& discharge);
bool outflow_follows_series();
void sinit();
void sbound();
// Depth-averaged start values in slot k = 0 from the levels of the three-dimensional field
// (means of the velocities, pressure, k and epsilon; sums of the face fluxes; the wall flags
// of the bed cell). sinit lays them on its first call when F 44 is set.
void depth_averaged_start();

// The place of grid point (i, j), 0 <= j <= ynumber, in a vector over the grid points in
// cross-section order; grid_point_index(xnumber + 1, 0) points are the whole grid.
inline std::size_t grid_point_index(int i, int j) {
    return static_cast<std::size_t>(i) * static_cast<std::size_t>(ynumber + 1) +
           static_cast<std::size_t>(j);
}

// ---- Initial flow field ----
// After the set-up: a G 2 rectangle under a surface that does not move (F 36 0) is named in
// the log and on standard error: its columns close only when the surface moves, so with F 36 0
// it only starts them at rest.
void report_dry_rectangle();
// River (grid file with bed levels only): water surface by a backwater computation through
// the W 2 cross-sections, grid columns stretched to it, then initial_flowfield.
void initial_velocity();
// The bed level (m) of grid point (i, j) as the grid file gave it or the user set it: where the
// initial flow lowered the lowest grid level to give a dry bank point the minimum depth, and the
// level stands there still, the bed it lowered; else zc[i][j][1]. clear_lowerings: a project
// starts, nothing lowered.
double laid_bed(int i, int j);
void clear_lowerings();
// Second stage of initial_velocity, on the laid water surface and its metric: per-cell
// section values, log-law velocities scaled to the discharge, eddy viscosity and bed shear.
void initial_flowfield();
// Closed conduit (grid file with bottom and top of every column): velocity Q / A per
// cross-section on the grid as read.
void initial_tunnel();
// The pressure field as this run computes it: the full pressure, the weight of the water
// included, when the w equation carries that weight (F 36 1 and 3), else the departure from the
// hydrostatic pressure. A field of the other kind (a result written under another surface mode)
// is converted column by column, each from its own water surface; a field of the run's own kind
// is left as it is. Taken over unconverted, the weight of the water in a column would stand
// against no pressure gradient, or a doubled one, and the first iteration sends the water of
// every thin floodplain column up or down at metres per second.
void match_pressure_convention();

// Depth (m) of the centre of cell (i, j, k) below the water surface of its column, counted
// down the half cell heights.
double centre_depth(int i, int j, int k);

// Bed changes of an earlier run from loggfil.pre, applied to the bed levels and the columns.
void readloggfil();

// Plan lengths gridlengthi, gridlengthj of the grid-line segments from xc and yc.
void fill_gridlengths();

// ---- Free-surface updates (they move grid levels and rebuild what depends on them) ----
void freesurface(); // from the pressure field; sets GridChanged
// A project starts: its surface has neither moved nor settled, and the relaxation that a
// run lowers is said again.
void clear_free_surface_state();
// Set by freesurface: true when the update found the surface where the pressure puts it (its
// convergence measure below F 142) and moved no level, false when it moved the surface. A steady
// run with the periodic update converges only on a settled surface.
extern bool surfacesettled;
// The periodic update of K 1 was made in this run, settled or not: set where either flow calls
// it, cleared as a run starts. The three-dimensional and the depth-averaged flow share the flag,
// so that a run that reached its iteration limit says truly whether its update was made.
extern bool surfaceupdated;
// A look at the levels the pressure of the top cells gives the grid points, in the measure of the
// update (top-cell half heights per depth, mean over the grid points): how far they lie from the
// surface (gap), how far they moved since the last look (drift) and the look before (lastdrift).
// Infinite drifts where there was no earlier look, and all infinite with the running mean of
// F 143 or in the depth-averaged flow, where a look would disturb what the update takes.
struct LevelLook {
    double gap = std::numeric_limits<double>::infinity();
    double drift = std::numeric_limits<double>::infinity();
    double lastdrift = std::numeric_limits<double>::infinity();
};
LevelLook look_at_levels();
// After a move: the next looks start afresh, so that no drift holds the move itself.
void forget_levels();
// At the start of a run: the periodic update's relaxation starts from the given one, with no
// earlier moves to take its secant from.
void forget_surface_moves();
// Whether a look knows the levels well enough to move the surface to them: a gap above the
// criterion (F 142), two drifts of which the later is the smaller, and the drift still to come,
// summed as the geometric series of that shrinking, below a fifth of the gap.
bool levels_known(const LevelLook& look, double criterion);
void waterlevel3d(); // by cell continuity (F 36 = 1)
// Takes off the grid points the level patterns that no column sees (damp_unseen_level_modes),
// each point moving as the corners of the update move and keeping F 108 above its base: after
// every update, and on the grid of a run's start, whose first step would otherwise carry them.
void damp_level_modes3d();
// Level of the centre of every cell (m), i = 2..xnumber, j = 2..ynumber, k = 2..znumber in
// that order (k fastest).
std::vector<double> cell_centre_levels();
// As the grid moves under the water (the surface by continuity, the bed by a bed change), every
// cell keeps its departure from the hydrostatic pressure of the water above its centre: its
// pressure changes by rho g times the fall of its centre since `before` (cell_centre_levels).
void follow_cell_centres(const std::vector<double>& before);
// The largest time step (s) under which the level by continuity stays stable on the grid as it
// stands: a surface wave of speed sqrt(g h) may cross a column at most 3.5 times in a step,
// c dt sqrt(1/dx^2 + 1/dy^2) <= 3.5 for the column's lengths dx, dy along and across the grid
// and its depth h (mean of its four corners), lest the grid points swing; under the point
// solver (K 10 Y) further the step at which the share of each column's water its sweeps leave
// unsolved stays damped (bysweeps when that sets the limit). The column that sets it in column,
// the grid points' bound over all columns in gridstep. INFINITY on a grid without water.
struct LevelStepLimit {
    double step = std::numeric_limits<double>::infinity(); // s
    int i = 0, j = 0;                                      // column
    double dx = 0.0, dy = 0.0, depth = 0.0;                // m
    bool bysweeps = false;
    double gridstep = std::numeric_limits<double>::infinity(); // s
};
LevelStepLimit level_step_limit();
// Says, once before a transient run under F 36 1 starts, when its step (F 33) exceeds that
// limit: such a run rocks or runs away within its first steps.
void report_level_step_limit();
// What a transient run under F 36 1 that stops diverged is told when its step (F 33) exceeded
// the bound its start was told (report_level_step_limit): the step to take and the other
// surface mode. Empty for any other run.
std::string level_step_remedy();
// The time a transient step solves for, s: the end of the coming step (simtime + timestep) in
// a stand-alone run, simtime in a bed-change loop, which advances it before its flow step. The
// implicit step takes the boundary values of that time: taken at its start they would make a
// hydrograph arrive one step late, an error of the first order whatever F 208 says.
double series_step_time();
// At the start of every transient step: the inflow discharge of the I and J rows of timei at
// series_step_time (when positive) on the ghosts of the upstream end, and where the surface
// stays (F 36 = 0, and the values 4 to 6, which move nothing) the same discharge on the ghosts
// of the downstream end (nothing is stored). Three-dimensional or depth-averaged, as the
// free-surface update decides.
void series_end_discharges();
// Scales the ghosts beyond the last cross-section (dims) to the outflow discharge the series
// gives at time t, s (series_gives_outflow); the factor, none where the series gives none or
// the ghosts pass nothing to scale.
std::optional<double> lay_series_outflow(double t, FlowDims dims);

// ---- Cell loops of the equation blocks over the cross-sections istart..iend ----
// Centre coefficient and implicit under-relaxation of the velocity equation named by
// `equation`: wap = (wap + sum of the neighbour coefficients) / momrelax, and
// (1 - momrelax) wap phi added to source; 7-point and 13-point forms.
void MomentumRelax7OpenMP(int istart, int iend);
void MomentumRelax13OpenMP(int istart, int iend);
// Centre coefficient of the pressure correction: the sum of the six neighbour coefficients.
void PcorrApOpenMP(int istart, int iend);
// The same under-relaxation for k (relaxk, phi = kinen; the First loops serve the order before
// the pressure correction) and epsilon (relaxe, phi = epsilon), 7-point and 13-point forms.
void KinenRelax7OpenMP(int istart, int iend);
void KinenRelax13OpenMP(int istart, int iend);
void KinenFirstRelax7OpenMP(int istart, int iend);
void KinenFirstRelax13OpenMP(int istart, int iend);
void EpsilonRelax7OpenMP(int istart, int iend);
void EpsilonRelax13OpenMP(int istart, int iend);
// Storage term of a transient run for k and epsilon: implicit Euler, or the second-order
// backward difference when F 208 is above 1 and the second-previous level holds a step.
void KinenTransientOpenMP(int istart, int iend);
void EpsilonTransientOpenMP(int istart, int iend);
// The k-epsilon pair moved jointly (standard, RNG and their variants): k before its equation
// and its sources' coefficient, taken before the storage term (kinenstart, kinenshare); the
// sources' share of k's centre coefficient before its relaxation (kinenshare); and epsilon
// carried along with k's step at its old time scale before its own equation, the epsilon it
// had kept in epsilonstart.
void KinenStartOpenMP(int istart, int iend);
void KinenShareOpenMP(int istart, int iend);
void EpsilonCarryOpenMP(int istart, int iend);
// The same for the velocity equation named by `equation` (xvelold, yvelold or zvelold), second
// order when F 208 is not 0.
void MomentumTransientOpenMP(int istart, int iend);
// Time levels of a transient run, ghost cross-sections with the first and last chunk:
// phi_old2 <- phi_old, then phi_old <- phi (Shift), or at the first step phi_old <- phi and
// phi_old2 <- phi_old (Start).
void TimelevelShiftOpenMP(int istart, int iend);
void TimelevelStartOpenMP(int istart, int iend);
// The face damping levels alone, from the fluxes a step ended with (face_damping_of_step).
void FaceDampingOfStepOpenMP(int istart, int iend);

// ---- The flow iterations' routine table ----
// What the flow iterations (3D and depth-averaged) call outside their own folders, and the
// routines of flow3d/ that they call (boundary set-up, outflow correction, free surface); the
// loops above them and the driver call these through the same table.
// Which table lists a routine and who calls through it: docs/architecture.md, "Routine tables".
struct FlowRoutines {
    void (*sinit)();
    void (*sbound)();
    void (*sbound2d)();
    void (*metric)();
    void (*multiblock_setup)();
    int (*initial_arrays)();
    void (*diffusivity)();
    void (*coeffe_powerlaw)();
    void (*coeffe_sou)();
    void (*coeffe_scheme2)();
    void (*coeffe_quick)();
    void (*crossdiff)();
    void (*wall_laws)();
    void (*wall_laws2)(int istart, int iend);
    void (*wall_mdist)();
    void (*wall_laws_dll)();
    void (*pressure_source)();
    void (*porosity_resistance)();
    void (*vegetation)();
    void (*Residual)();
    void (*BlockCorrection)();
    void (*BlockCorrectionOpenMP)();
    void (*WaterGaussSeidel)();
    void (*WaterColumnGaussSeidel)();
    void (*WaterGaussSOU)();
    void (*WaterTDMA)();
    void (*rhiechow)();
    void (*rhiechow2d)();
    void (*pcorr_coeffe)();
    void (*fluxcorrect)();
    void (*writeres)();
    void (*writexcyc)();
    void (*freesurface)();
    void (*waterlevel3d)();
    void (*turb3d)();
    // Chunk kernels of the parallel regions (cross-sections istart..iend), and the whole-grid
    // steps that follow the regions of the face fluxes and of the flux correction.
    void (*coeffe_powerlawOpenMP)(int istart, int iend);
    void (*coeffe_souOpenMP)(int istart, int iend);
    void (*coeffe_scheme2OpenMP)(int istart, int iend);
    void (*coeffe_quickOpenMP)(int istart, int iend);
    void (*wall_lawsOpenMP)(int istart, int iend);
    void (*turb3dOpenMP)(int istart, int iend);
    void (*rhiechowOpenMP)(int istart, int iend);
    void (*rhiechow_closure)();
    void (*pcorr_coeffeOpenMP)(int istart, int iend);
    void (*fluxcorrectOpenMP)(int istart, int iend);
    void (*fluxcorrect_closure)();
};
extern FlowRoutines flowroutines;

// ---- Services of the 3D flow that the other computations reuse ----
// The depth-averaged flow and the sediment and water-quality loops share these with the 3D
// iteration; the iteration's own steps and state are in flow3d/iteration.h, which only flow3d/
// includes.

// The outer iterations whose residual lines go to the log (printflag 0): the first ten, every
// tenth below 100, every F 53 first value-th and the last (IterCount = MaxIter); every one with
// the F 1 letter D. A stand-alone run of either frame sets printflag at the head of each outer
// iteration of IterCount; inside a bed-change loop the loop's own setting stands.
void set_printflag();
// The intermediate results of a run are written every F 53 second value-th outer iteration,
// counted over all the outer iterations of the frame since the program started.
bool intermediate_results_due(long outeriterations);

// Monitoring files. timeo_create empties timeo at the start of a stand-alone run.
void timeo_create();
// The monitoring set of the simulated time: the first whose open interval holds it, else the
// last set (ntimeo > 0).
struct MonitorSet;
const MonitorSet& current_monitor_set();
// The value that a point letter monitors in cell (i, j, k); false for a letter of another
// computation (sediment or water quality) or a field this run does not hold.
bool monitored_value(char letter, int i, int j, int k, int size, double& value);
// Horizontal pressure force on one blocked box (N), x and y components, over its levels
// k1..k2 (the depth-averaged model passes level 0). A side whose outside cell would lie beyond
// the ghost layer (a box reaching into the ghost cells) has no water outside it and carries
// no force.
struct OutblockRecord;
void block_force(const OutblockRecord& box, double& fx, double& fy);

// After a surface update moved the grid: the levels 1..znumber of every grid point take its
// plan position (xc, yc) again, so that the grid lines stand vertical.
void vertical_grid_lines();

// Sets the start of the timing report (slot 0) to the wall clock now: a stand-alone run at its
// start, the time-dependent bed-change loops at theirs.
void start_walltime();

// A steady run with F 36 0 whose periodic surface update (K 1 second value) falls within its
// iterations has asked for a surface that follows the pressure: the flow under the start
// surface may converge before the first update, and ending there would hand back the start
// surface as if it were the computed one. Such a run accepts convergence only after the
// periodic update has moved the surface at least once; then the flow converges again under
// the new surface. True when the run has asked for the update (3D and depth-averaged alike).
bool periodic_surface_asked();

// The second-previous level for the storage term: `older` when the time scheme asks for the
// second order (`asked`) and the level holds a step of its own, else none (first order).
double*** second_time_level(double*** older, bool asked);

// Assembly steps of a transported quantity on the shared coefficient set. scheme_coefficients:
// the neighbour coefficients of equation eq by its scheme (K 6), serially; second-order upwind
// and QUICK fall back on the power law when the second-neighbour arrays do not exist.
// inverse_centre: apinv = 1 / wap in every interior cell, for the point solver (its chunk kernel
// inverse_centreOpenMP over the cross-sections istart..iend). solver_call:
// one call of the solver that fits the assembled equation, the 13-point point solver for the
// 13-point form (thirteen), else the solver of K 10: the point solver, the column solver or the
// line solver. Every equation of the flow and the water quality chooses its solver here.
void scheme_coefficients(int eq);
void inverse_centre();
void inverse_centreOpenMP(int istart, int iend);
void solver_call(bool thirteen);
