// Terrain points of the file geodata: a cloud of measured bed points, each a record that starts
// with a capital E followed by x, y (m, plan position) and z (m, level). Any other text may
// stand between the records. The readers take the characters outside the records one at a time
// up to a limit and end the data at their own end mark (a capital Z for the bed interpolation,
// a capital N for the porosity maker, none for the start-up grid).
#pragma once

#include <cstdio>

// End mark of a scan that reads to the end of the file.
inline constexpr int TERRAIN_NO_ENDMARK = EOF;

struct TerrainScan {
    FILE* file = nullptr;
    int endmark = TERRAIN_NO_ENDMARK;
    long limit = 0; // most characters taken one at a time (the numbers of a record do not count)
    long taken = 0; // characters taken so far
    int last = ' '; // last character taken
};

// Moves past the E that starts the next record. False at the end mark, at the end of the file
// or when the limit of characters is reached.
bool next_terrain_record(TerrainScan& scan);

// Allocates the terrain point table for count points with extra spare entries, all zero; on
// success xg, yg and zg point to it. On failure bytes holds what was allocated before the
// allocation that failed and the table is left as it was.
bool allocate_terrain_table(long count, long spare, long& bytes);

// Stores the next records as points 1, 2, ... of the terrain table, at most count of them,
// ending at a record that does not give three numbers; a point whose |x| exceeds suspectx (m)
// is stored and logged as suspect. Returns the number of points stored.
int store_terrain_points(TerrainScan& scan, int count, double suspectx, FILE* log);
