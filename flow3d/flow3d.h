// Three-dimensional water flow: the flow iteration, boundary set-up, outflow correction and
// the initial flow field.
#pragma once

void WaterSolve();

// ---- Boundaries ----
// sinit: the boundary set-up: wall flags, cell types, ghost values, bed roughness, residual
// scales, the von Karman constant and the bounded relaxation factors; a first call
// (fluxinit = 0) also lays the initial fields and reads innflow and bedrough.
// inoutflow: its step for the inflow and outflow surfaces (G 7, or the default inflow of W 1)
// and the residual scales NormResidual; readinnflow, readbedrough: its input files.
// sbound, sbound2d: the outflow correction, which renews the ghost values from the current field
// (three-dimensional, and the depth-averaged twin on slot k = 0).
void inoutflow();
void readinnflow();
void readbedrough();
void sbound2d();
void sinit();
void sbound();

// ---- Initial flow field ----
// River (grid file with bed levels only): water surface by a backwater computation through
// the W 2 cross-sections, grid columns stretched to it, then initial_flowfield.
void initial_velocity();
// Second stage of initial_velocity, on the laid water surface and its metric: per-cell
// section values, log-law velocities scaled to the discharge, eddy viscosity and bed shear.
void initial_flowfield();
// Closed conduit (grid file with bottom and top of every column): velocity Q / A per
// cross-section on the grid as read.
void initial_tunnel();
// Bed changes of an earlier run from loggfil.pre, applied to the bed levels and the columns.
void readloggfil();
