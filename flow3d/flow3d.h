// Three-dimensional water flow: the flow iteration, boundary set-up, outflow correction and
// the initial flow field.
#pragma once

void WaterSolve();

// ---- Boundaries ----
// Boundary set-up: wall flags, cell types, ghost values, bed roughness, residual scales, the
// von Karman constant and the bounded relaxation factors; a first call (fluxinit = 0) also
// lays the initial fields and reads innflow and bedrough.
void sinit();
// Inflow and outflow surfaces (G 7, or the default inflow of W 1) and the residual scales
// NormResidual; a step of sinit.
void inoutflow();
// The input files of a first sinit call: inflow profiles (innflow), bed roughness (bedrough).
void readinnflow();
void readbedrough();
// Outflow correction: renews the ghost values from the current field (three-dimensional, and
// the depth-averaged twin on slot k = 0).
void sbound();
void sbound2d();

void initial_velocity();
void initial_tunnel();
