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

// Turns the streamwise velocity of the cells i = 2..xnumber along the river: each cell's speed
// (held in xvel) goes along the mean direction of the two grid lines i that bound it, from
// cross-section i-1 to i. A river that bends, or runs along another axis than x, then starts
// with its flow along its banks instead of across them.
void align_start_velocity();

// Zero vertical velocity everywhere, zero cross-stream velocity downstream of the inflow
// cells, and no streamwise velocity in the blocked rectangle of G 2.
void clear_start_components();

// Section values of the cells: cell i lies between cross-sections i-1 and i and takes the mean
// of their section velocity and hydraulic radius (entries 0..xnumber hold the cross-sections'
// values), then slope(i) sets its friction slope. The slopes of the end cells are copied to
// the entries 0 and xnumber + 1. The run stops when a cell's values cannot describe a flow (a
// negative slope, a radius that is not positive, or a value that is not a number): one log
// line per such cell, then exit code 24.
void cell_sections(void (*slope)(int i));
