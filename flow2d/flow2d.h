// Depth-averaged water flow: one layer of columns whose state sits at level k = 0 of the field
// arrays and of the coefficient set. The driver WaterSolve2D iterates the two horizontal
// momentum equations, a pressure correction for continuity (or the water-level update by
// column mass balance) and the k and epsilon equations, and after every outer iteration
// rebuilds the three-dimensional levels from the depth-averaged field.
//
// Every routine here is serial and works on the interior columns i = 2..xnumber,
// j = 2..ynumber; none reads NumChunks.
#pragma once

void WaterSolve2D();

// ---- Coefficients of a depth-averaged transport equation ----
void visc2d();           // effective viscosity of the current equation (eddyvisc, turbvisc)
void coeff2d_powerlaw(); // neighbour coefficients ae, aw, as, an by the power-law scheme

// ---- Source terms ----
void wall2d();      // bed friction and side-wall terms of u, v, k, epsilon
void gradterms2d(); // pressure-gradient force of u and v
void turb2d();      // production and dissipation of k and epsilon

// ---- Pressure correction ----
void pcorr_coeff2d(); // p' coefficients and the mass defect of every column
void fluxcorrect2d(); // face fluxes, velocities and pressure corrected by p'

// ---- Residual and solvers of the current equation (field f) ----
void residual2d();
void gaussseidel2d();
void blockcorrection2d();

// ---- Water level by column mass balance (F 36 = 1) ----
void waterlevel2d();
// Takes off the grid points the level patterns that no column sees (damp_unseen_level_modes),
// each point stretching as the update stretches it and keeping the update's least depth: after
// every update, and on the grid of a run's start.
void damp_level_modes2d();

// ---- Time levels of a transient run ----
// The time level of the face damping velocities from the fluxes a step ended with, stored
// before the bed change of a bed-change loop moves the faces under them; the next step's shift
// keeps it. Once a step: a level already stored stays.
void face_damping_of_step2d();

// ---- The three-dimensional levels of a depth-averaged flow ----
// The levels k = 2..znumber as the driver rebuilds them after every outer iteration (velocities,
// turbulence, bed shear), and their face fluxes from the depth-averaged ones (level 0 of flow1,
// flow2), kg/s: each face's flux shared among its levels by their face areas times the
// reconstructed velocity profile (uniform at the ends and sides of the grid), the level fluxes
// flow3 closing the mass balance of every cell from the bed up. A transport equation on the
// levels (sediment, water quality) then carries exactly what the depth-averaged flow carries.
void lay_levels2d();
// The level fluxes flow3 (kg/s) that balance every cell of the levels from the bed upwards with
// the horizontal face fluxes of the levels as they stand (block joints as the depth-averaged
// continuity counts them); the top cell keeps the continuity defect of its depth-averaged column.
void level_vertical_fluxes2d();

// Outer iterations done by WaterSolve2D since the project started.
extern long itertotal2d;
// A project starts: no outer iteration of its own, no time step started (level storage), and
// the notice on a surface the depth-averaged flow does not move is said again.
void clear_flow2d_state();
