// Steps shared by the initial-flow routines of a river and of a closed conduit.
#pragma once

// Plan distance (m) between grid points (i1, j1) and (i2, j2).
double plan_distance(int i1, int j1, int i2, int j2);

// True when the letter stands among the first ten step letters of F 2.
bool runletter_given(char letter);

// True when loggfil.pre can be opened for reading.
bool loggfil_present();

// columnflag 1 for every column, then 0 for the blocked rectangle of G 2.
void mark_dry_columns();

// The grid columns of cross-section 1 copied to the ghost line 0 and those of xnumber to
// xnumber + 1 (levels 1..znumber), so that the cells beyond both ends have the end shape.
void copy_end_columns();

// Turns the velocity of the inflow cells (cross-section 1) along the grid line from
// cross-section 1 to 2, keeping its magnitude; nothing when F 7 holds the letter I.
void align_inflow_velocity();

// Zero vertical velocity everywhere, zero cross-stream velocity downstream of the inflow
// cells, and no streamwise velocity in the blocked rectangle of G 2.
void clear_start_components();

// Stops the run when a per-cell section value cannot describe a flow: a negative slope, a
// radius that is not positive, or a value that is not a number. Logs one line per such cell
// and ends the process with exit code 24.
void check_cell_sections();
