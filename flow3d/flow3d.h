// Three-dimensional water flow: the flow iteration, boundary set-up, outflow correction and
// the initial flow field.
#pragma once

void WaterSolve();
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
