// Steps of the depth-averaged flow driver kept in their own files: the equation blocks of an
// inner iteration, the steps they share, the time levels, the three-dimensional field rebuilt
// from the depth-averaged one, and the monitoring output.
#pragma once

// ---- Equation blocks, in the order of an inner iteration ----
// The power-law coefficients of the momentum equations, for u and v alike, on the viscosity of
// visc2d: linearised about the relaxed convecting fluxes of level 0, which move first towards
// the face fluxes (by convecting_flux_weight(); flow3d.h).
void momentum_coefficients2d();
// Momentum equation eq (EQ_U or EQ_V) on the power-law coefficients assembled for both. False
// when the computation must end: a centre coefficient of the u equation below 1e-30 (reported)
// or one that is not a number (divergence); WaterBusy is then cleared.
bool momentum_equation2d(int eq);
// Face fluxes, p' equation from p' = 0 in the field pfield, flux, velocity and pressure
// correction, and the continuity defect (common/equation.h, level 0). With F 36 = 1 only the
// face fluxes.
void pressure_correction2d(double*** pfield);
// k (EQ_KINEN) or epsilon (EQ_EPSILON).
void turbulence_equation2d(int eq);

// ---- Steps that every equation runs alike, at level 0 of the coefficient set ----
void clear_equation2d();     // wap and source cleared, ghost columns included
void hold_blocked_boxes2d(); // the columns of the G 13 boxes keep their value
void inverse_centre2d();     // apinv = 1 / wap of the interior columns

// ---- Time levels of a transient run ----
// Storage term of equation eq (EQ_U, EQ_V, EQ_KINEN, EQ_EPSILON) of a transient run, d = rho V /
// dt: implicit Euler, d into wap and d old into source; the second-order backward difference
// when F 208 asks for it and the second-previous level holds a step.
void storage_term2d(int eq);
// Outer iteration it is one time step: phi_old2 <- phi_old (as F 208 keeps them), phi_old <- phi;
// the first iteration of a computation stores its start in both levels.
void timelevel_shift2d(long it);

// Storage of water under a surface that moves in time (levelstorage2d.cpp): true in a
// transient run with F 36 1 or 2. At the head of a time step the pressure of the step start is
// kept and the rise of the levels cleared (firststep: the first step of the run, whose pressure
// under F 36 1 becomes the depth); the storage term joins the pressure-correction equation;
// after the correction the rise takes p' / (rho g) and the continuity defect is what the
// corrected fluxes have not stored.
bool level_storage2d();
void level_storage_start2d(bool firststep);
void clear_level_storage2d();
void level_storage_term2d();
void level_storage_rise2d();

// ---- Levels rebuilt after every outer iteration ----
// Bed shear stress (N/m2) of every column from the bed cell of the levels as they stand
// (rho sqrt(c_mu) k for F 24 = 0, 1, 7; the rough log law for F 24 = 3).
void bedshear_from_levels2d();
// Levels 2..znumber of u, v, k, epsilon and the viscosities from the depth-averaged field
// (logarithmic velocity profile), the bed shear, and the ghost cross-sections; a column at rest
// gets its depth-averaged velocity on every level and keeps the rest.
void reconstruct_levels2d();

// ---- Monitoring ----
void timeo_line2d();       // one line of monitored values in timeo
void debug_dump2d(int eq); // coefficients of the G 14 columns of equation eq
void specific_energy2d();  // energy head of the cross-section of G 9
void force_log2d();        // pressure forces on the G 13 boxes into forcelog
