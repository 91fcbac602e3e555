// Steps of the flow iteration (WaterSolve) shared between its frame and its equation blocks:
// the momentum equations, the pressure correction, the turbulence and temperature equations,
// the optional source terms, the monitoring files, and the frame's services to the blocks
// (timing stamps, pause, debug dump of single cells). Only flow3d/ includes this header (and
// the tests and the benchmark of these steps); the services that the other computations reuse
// are declared in flow3d/flow3d.h.
#pragma once

#include "common/control.h"
#include "flow3d/flow3d.h"

#include <string>

// ---- State of one WaterSolve call ----

// The pressure-correction field p': the array that f designated when WaterSolve was entered.
// f designates it between inner iterations.
extern double*** pcorrection;

// The number n (1..InnerIter) of the inner iteration under way.
extern int inneriteration;

// The fluxes that convect momentum in the coefficients of the velocities (convflow1..3) start
// from the face fluxes as they stand when WaterSolve is entered (momentum.cpp).
void lay_convecting_fluxes();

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
// The choice of scheme_coefficients (flow3d.h) made by the chunk kernels, one chunk per thread of
// a team of NumChunks.
void chunked_scheme_coefficients(int eq);
// Wall laws in chunks: the second wall-law routine (F 228) or the standard laws per chunk; the
// wall-distance law (F 15 = 1), which treats the whole grid, once. The plug-in wall laws
// (F 120) are not used in chunks.
void chunked_wall_laws();
// The serial wall law that the control file selects; the plug-in wall laws (F 120) only where
// plugin is true.
void serial_wall_laws(bool plugin);

// How solve_equation treats one equation.
struct SolveSteps {
    bool thirteenpoint;   // 13-point coefficients: the 13-point point solver
    bool blockcorrection; // the block correction of K 5 applies to this equation
    bool chunked;         // variant 4 of K 5 may run in chunks (with NumChunks positive)
    // Timing slots (0: none) after the fixed cells, the residual, the block correction and
    // the sweeps.
    int stamps[4];
    // The field the iteration began with where a step before the equation moved phi (null:
    // phi): the residual is that of the relaxed equation at this field.
    double*** start = nullptr;
};
// Solves the assembled equation eq for phi (f then designates phi): the blocked boxes of G 13
// held fixed, 1 / a_P for the point solver, the residual (at steps.start where given), the block
// correction and the solver sweeps of K 4.
void solve_equation(double*** phi, int eq, const SolveSteps& steps);

// ---- Optional source terms of the velocity equations, at their places in the sequence ----
void bedzone_coefficients(); // F 189 = 6, 7: neighbour coefficients near the bed
void stress_plugin();        // F 207: computeStress1 of the stress plug-in
void momentum_sources();     // stresses, block sides, time derivative, wind, Coriolis, moving bed
void momentum_resistance();  // surface acceleration, bed-zone resistance, model 8/9, steep flow
void bedzone_resistance();   // F 189 = 10..13: drag in the roughness layer, before relaxation
void bedzone_relaxed();      // F 189 = 5, 8: centre coefficient after the under-relaxation
void bedzone_correction();   // F 189 = 4: centre coefficient after the velocity correction
// The relaxed centre coefficient of the momentum equations less the sum of their neighbour
// coefficients (kg/s), the SIMPLEC centre of cell (i, j, k), while the momentum's coefficients
// are assembled.
double momentum_centre_less_neighbours(int i, int j, int k);
void bedzone_velocity(); // F 189 = 1, 2, 3: solved velocity near the bed

// Storage term of a transient run in the cells of cross-sections istart..iend, d = rho V / dt:
// implicit Euler, d into wap and d old into source; with the second-previous level `older`
// the second-order backward difference, 1.5 d into wap and d (2 old - 0.5 older) into source.
// Nothing without the previous level.
void storage_term(int istart, int iend, double*** old, double*** older);

// ---- Time levels and monitoring files ----
// Transient runs: previous time levels of the fields at the head of outer iteration `iteration`
// (each one time step); the first iteration of a computation stores its start in both levels.
void timelevel_shift(long iteration);
void timeo_line();   // one line of monitored values
void force_report(); // F 36 = 1: pressure forces on the G 13 blocks

// ---- Services of the frame ----

// Stores the wall clock in slot n (1..33) of the timing report when the iteration is printed.
void stamp_walltime(int n);
// Waits while PauseFlag is 3.
void pause_while_flagged();
// Appends the coefficients of the G 14 cells of equation eq to the log.
void debug_dump(int eq);
