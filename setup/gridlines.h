// Records of the grid-line files koordina, koomin and koosurf: a grid line (i, j), its plan
// position x, y (m) and one or two levels (m). A file gives at most gridline_records() records
// and ends at the first record that does not give all its numbers; a record of a line off the
// grid is read and skipped.
#pragma once

#include <cstdio>

struct GridLineRecord {
    int i = 0;
    int j = 0;
    double x = 0.0;               // m
    double y = 0.0;               // m
    double level[2] = {0.0, 0.0}; // m
};

// Most records read from a grid-line file: 5 x xnumber x ynumber.
long gridline_records();

// Reads the next record with `levels` levels (1 or 2): false when the file does not give all
// its numbers.
bool read_gridline(FILE* file, int levels, GridLineRecord& record);

// True when (i, j) is a grid line of the grid, 1..xnumber + 1 by 1..ynumber + 1.
bool gridline_in_grid(int i, int j);
