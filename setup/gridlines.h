// Records of the grid-line files koordina, koomin and koosurf: a grid line (i, j), its plan
// position x, y (m) and one or two levels (m). A file gives at most gridline_records() records
// and ends at its end or at a line that does not start like a number; a record that does not
// give all its numbers, on its line or before the end of the file, is refused. A record of a
// line off the grid is read and skipped.
#pragma once

#include <cstdio>
#include <string>

struct GridLineRecord {
    int i = 0;
    int j = 0;
    double x = 0.0;               // m
    double y = 0.0;               // m
    double level[2] = {0.0, 0.0}; // m
    int line = 0;                 // the line of the file that holds the record
};

// Most records read from a grid-line file: 5 x xnumber x ynumber.
long gridline_records();

// A grid-line file being read: the stream and its name.
struct GridLineFile {
    FILE* stream;
    const char* name;
};

// Reads the next record with `levels` levels (1 or 2): false when no record follows (the end
// of the file, or a line that does not start like a number), or when the record is refused.
// An index beyond the int range, a coordinate or level that is not finite or of no physical
// size, or a record cut short ends the process ("Error in reading <name> file", then the line and
// the value; ExitStatus::project_data): the grid and everything computed on it would be lost. Given
// a refusal, the process goes on instead: false, with the cause (file, line and value) in *refusal,
// for a caller that refuses the file and keeps its grid.
bool read_gridline(const GridLineFile& file, int levels, GridLineRecord& record,
                   std::string* refusal = nullptr);

// A number of a grid file that no grid may have: the log lines above, and the process ends.
[[noreturn]] void refuse_grid_value(const GridLineFile& file, const std::string& text);

// True when (i, j) is a grid line of the grid, 1..xnumber + 1 by 1..ynumber + 1.
bool gridline_in_grid(int i, int j);

// A record of grid line (i, j) on line `line` of file name, whose lines run 1..ilast by
// 1..jlast: the empty text when it lies among them, else the cause in the one shape of a
// refused value, "<name>, line <n>: value <i or j> must lie within 1..<last> (i, <iwhat>): a
// point of another grid". Read as far as it fits, a file of a longer or wider reach would give
// a grid the user did not survey, its last cross-sections or its banks dropped without a word.
std::string gridline_range_fault(const char* name, int line, long i, long j, int ilast, int jlast,
                                 const std::string& iwhat, const std::string& jwhat);
