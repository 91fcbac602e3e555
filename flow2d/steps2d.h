// Steps of the depth-averaged flow driver kept in their own files: the three-dimensional
// field rebuilt from the depth-averaged one, and the monitoring output.
#pragma once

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
