// The grid services of the set-up: the routines of setup/ that the computations call as well
// as the driver. The field arrays, the grid files, the metric and the multi-block links, the
// grid columns after a bed change, and the start values of conres, fracres and compres.pre. A
// flow or sediment routine that changes the grid (the free surface, the bed) rebuilds the
// metric and the links through these; none of them starts or steers a run (the driver's
// routines are in setup/setup.h).
#pragma once

#include <cstdio>
#include <string>

// ---- Field arrays ----
// Allocates every field array that is still empty for the sizes of G 1 and the options of the
// run; -1 when the log cannot be opened, else 0.
int initial_arrays();
void clearpointers();

// ---- Grid files and geometry ----
void readkoordina();
void readxcyc();
// Why koosurf or xcyc cannot be read into this grid (written on a grid of other sizes, cut
// short, a number no grid may have, a grid that folds), or empty; a missing file is no fault.
// Nothing is read into the grid and nothing is logged. readxcyc ends the process with this
// cause; the window refuses its command with it.
std::string grid_files_fault();
void writekoordina();
// The points of the grid in the layout of koordina, one line each, i outer and j inner:
// "i j x y bed" when koordinaformat is 1, else "i j x y bed surface" (the bed as laid,
// laid_bed, which is zc[i][j][1] where the initial flow has not lowered it, and zc[i][j][znumber]).
void write_koordina_points(FILE* out);
void metric();
void multiblock_init();
void multiblock_setup();

// ---- Grid columns after a bed change ----
// Lays the grid levels 1..top-1 of grid point (i, j) again between its bed level (zc level 0)
// and level top: level 1 onto the bed, the levels between keeping their relative position,
// the column no lower than the minimum depth of F 151. A top below 2 leaves the column.
void relaycolumn(int i, int j, int top);

// ---- Start values ----
// Start values of an earlier run: concentrations (conres), bed layers (fracres) and
// water-quality concentrations (compres.pre), each file read when it is there, with a log
// line that says how much it gave. The result is the sum of the flags of the files read.
inline constexpr int CONRES_READ = 1;
inline constexpr int FRACRES_READ = 2;
inline constexpr int COMPRES_READ = 4;
// A record of the three files that cannot be read whole, lies out of its range or names a cell
// that a file of this grid does not hold ends the process, naming file, line and value,
// before any value is stored.
int readconres();
// The cause readconres would end with, or the empty text: for the window, which refuses its
// command instead.
std::string start_files_fault();
