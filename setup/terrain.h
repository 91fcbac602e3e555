// Terrain points of the file geodata: a cloud of measured bed points, each a record "E x y z"
// on a line of its own: the capital E, then x, y (m, plan position) and z (m, level). Other
// lines are text (a header "Easting Northing Level", comments) and are skipped; a capital that
// starts a word of text is no record. Every record is read whole or refused with its line
// (common/textfile.h): a point with a level missing or mistyped ("1O2.72") ends the run rather
// than ending the data there or being read as part of a number. The readers end the data at
// their own end mark, a line that starts with the capital alone (Z for the bed interpolation,
// N for the porosity maker, none for the start-up grid).
#pragma once

#include "common/textfile.h"

#include <cstdio>
#include <string>
#include <vector>

// End mark of a reading that reads to the end of the file.
inline constexpr int TERRAIN_NO_ENDMARK = 0;

struct TerrainPoint {
    double x;
    double y;
    double z;
};

struct TerrainFile {
    std::vector<TerrainPoint> points; // in the order of the file
    RecordsRead read;                 // opened, and the lines of text met
};

// Reads the terrain points of geodata up to the end mark (or the end of the file). A record
// that cannot be read whole, or a value that is not finite, ends the process with the file,
// the line, the value and the rule (status file_value), unless refusal is given: then the
// reading stops there with the cause in *refusal (TextRecord). read.opened is false when
// geodata cannot be opened.
TerrainFile read_terrain_file(int endmark, std::string* refusal = nullptr);

// The sentence that says what a reading took: "<n> terrain points from geodata", with the
// lines of text that it skipped and the first of them.
std::string terrain_summary(const TerrainFile& terrain);

// Allocates the terrain point table for count points with extra spare entries, all zero; on
// success xg, yg and zg point to it. On failure bytes holds what was allocated before the
// allocation that failed and the table is left as it was.
bool allocate_terrain_table(long count, long spare, long& bytes);

// Stores the points as points 1, 2, ... of the terrain table, at most count of them; a point
// whose |x| exceeds suspectx (m) is stored and logged as suspect. Returns the number stored.
int store_terrain_points(const TerrainFile& terrain, int count, double suspectx, FILE* log);
