// Steps of the flow iteration (WaterSolve) shared between its frame and its equation blocks:
// the momentum equations, the pressure correction, the turbulence and temperature equations,
// the optional source terms, the monitoring files, and the frame's services to the blocks
// (timing stamps, pause, debug dump of single cells).
#pragma once

#include "common/control.h"

#include <string>

// ---- State of one WaterSolve call ----

// The pressure-correction field p': the array that f designated when WaterSolve was entered.
// f designates it between inner iterations.
extern double*** pcorrection;

// Continuity defect of the last pressure correction: the signed sum of the p' sources (kg/s),
// the largest of their absolute values and the first cell that holds it.
struct ContinuityDefect {
    double sum;
    double largest;
    int i, j, k;
};
extern ContinuityDefect continuity;

// The number n (1..InnerIter) of the inner iteration under way.
extern int inneriteration;

// ---- Equation blocks, in the order of an inner iteration ----

// u, v and w. False when WaterSolve must end at once: a centre coefficient of the u equation
// below 1e-30 (reported, abortflag set) or one that is not a number (divergence).
bool momentum_equations();
// k and epsilon before the pressure correction (F 24 = 0 or 1 with F 161 = 2).
void kepsilon_first();
// Face fluxes, p' equation, flux and velocity correction, continuity defect.
void pressure_correction();
// k and epsilon (or omega) after the pressure correction, as F 24 and F 161 ask.
void kepsilon_equations();
// Temperature of a transient run (F 49 = 1).
void temperature_equation();

// ---- Steps that every transported quantity runs alike ----

// True when a step runs in chunks: NumChunks is positive and the step's G 50 switch (the entry
// serialswitch of intlist, SERIAL_... in common/constants.h) does not send it to its serial
// routine.
bool chunked_step(int serialswitch);
// Neighbour coefficients of equation eq by its scheme (K 6), serially; second-order upwind and
// QUICK fall back on the power law when the second-neighbour arrays do not exist.
void scheme_coefficients(int eq);
// The same choice made by the chunk kernels, one chunk per thread of a team of NumChunks.
void chunked_scheme_coefficients(int eq);
// Wall laws in chunks: the second wall-law routine (F 228) or the standard laws per chunk; the
// wall-distance law (F 15 = 1), which treats the whole grid, once. The plug-in wall laws
// (F 120) are not used in chunks.
void chunked_wall_laws();
// The serial wall law that the control file selects; the plug-in wall laws (F 120) only where
// plugin is true.
void serial_wall_laws(bool plugin);
// apinv = 1 / wap in every interior cell, for the point solver.
void inverse_centre();
// One call of the solver that fits the assembled equation: the 13-point point solver for the
// 13-point form (thirteen), else the point solver (K 10 = Y) or the line solver.
void solver_call(bool thirteen);

// How solve_equation treats one equation.
struct SolveSteps {
    bool thirteenpoint;   // 13-point coefficients: the 13-point point solver
    bool blockcorrection; // the block correction of K 5 applies to this equation
    bool chunked;         // variant 4 of K 5 may run in chunks (with NumChunks positive)
    // Timing slots (0: none) after the fixed cells, the residual, the block correction and
    // the sweeps.
    int stamps[4];
};
// Solves the assembled equation eq for phi (f then designates phi): the blocked boxes of G 13
// held fixed, 1 / a_P for the point solver, the residual, the block correction and the solver
// sweeps of K 4.
void solve_equation(double*** phi, int eq, const SolveSteps& steps);

// ---- Optional source terms of the velocity equations, at their places in the sequence ----
void bedzone_coefficients();  // F 189 = 6, 7: neighbour coefficients near the bed
void stress_plugin();         // F 207: computeStress1 of the stress plug-in
void momentum_sources();      // stresses, block sides, time derivative, wind, Coriolis, moving bed
void momentum_resistance();   // surface acceleration, bed-zone resistance, model 8/9, steep flow
void blockside_sources(int eq); // inflow across the sides of block joints (G 7 on block sides)
void bedzone_resistance();    // F 189 = 10..13: drag in the roughness layer, before relaxation
void bedzone_relaxed();       // F 189 = 5, 8: centre coefficient after the under-relaxation
void bedzone_correction();    // F 189 = 4: centre coefficient after the velocity correction
void bedzone_velocity();      // F 189 = 1, 2, 3: solved velocity near the bed

// Storage term of a transient run in the cells of cross-sections istart..iend, d = rho V / dt:
// implicit Euler, d into wap and d old into source; with the second-previous level `older`
// the second-order backward difference, 1.5 d into wap and d (2 old - 0.5 older) into source.
// Nothing without the previous level.
void storage_term(int istart, int iend, double*** old, double*** older);

// ---- Time levels and monitoring files ----
// Transient runs: previous time levels of the fields at the head of outer iteration `iteration`
// (each one time step); the first iteration of a computation stores its start in both levels.
void timelevel_shift(long iteration);
void timeo_create();                  // empties timeo at the start of a stand-alone run
void timeo_line();                    // one line of monitored values
void force_report();                  // F 36 = 1: pressure forces on the G 13 blocks
// The monitoring set of the simulated time: the first whose open interval holds it, else the
// last set (ntimeo > 0).
struct MonitorSet;
const MonitorSet& current_monitor_set();
// Row n (from 0) of the time series that holds the simulated time: the first whose time is at
// least simtime, the last row past the end of the series (ntimei > 0).
int timei_row();
// The value that a point letter monitors in cell (i, j, k); false for a letter of another
// computation (sediment or water quality) or a field this run does not hold.
bool monitored_value(char letter, int i, int j, int k, int size, double& value);
// Horizontal pressure force on one blocked box (N), x and y components, over its levels
// k1..k2 (the depth-averaged model passes level 0). A side whose outside cell would lie beyond
// the ghost layer (a box reaching into the ghost cells) has no water outside it and carries
// no force.
void block_force(const OutblockRecord& box, double& fx, double& fy);

// ---- Services of the frame ----

// Periodic actions: an integer counter meets an interval when the remainder of the division is
// below 0.001 (the test is made in floating point); an interval of 0 never triggers.
bool is_multiple(long count, long interval);

// A steady run with F 36 0 whose periodic surface update (K 1 second value) falls within its
// iterations has asked for a surface that follows the pressure: the flow under the start
// surface may converge before the first update, and ending there would hand back the start
// surface as if it were the computed one. Such a run accepts convergence only after the
// periodic update has moved the surface at least once; then the flow converges again under
// the new surface. True when the run has asked for the update.
bool periodic_surface_asked();

// Sets the start of the timing report (slot 0) to the wall clock now: a stand-alone run at its
// start, the time-dependent bed-change loops at theirs.
void start_walltime();
// Stores the wall clock in slot n (1..33) of the timing report when the iteration is printed.
void stamp_walltime(int n);
// Waits while PauseFlag is 3.
void pause_while_flagged();
// Appends the coefficients of the G 14 cells of equation eq to the log.
void debug_dump(int eq);
