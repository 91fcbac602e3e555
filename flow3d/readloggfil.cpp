// Logged bed changes: a run starts from the bed that an earlier run left, by reading the
// bed-change log of that run (loggfil, given to the new run as loggfil.pre).
//
// The file holds one block per bed-change step of the earlier run:
//     T  <time> seconds                                   the simulated time (s)
//     a <i> <j> <dz> <f1> ... <fn>                        one line per bed cell (i, j)
// with the bed-level change dz (m) of the cell in that step and the fraction of each sediment
// size in its active layer. Every block is applied in turn, so the bed ends at the sum of the
// logged changes. A block's changes, given per cell, are spread to the grid points: an interior
// point takes the mean of its four cells weighted by 1 / sqrt(plan area), so that small cells,
// where the bed changes most, do not dominate; points on the banks and ends take the mean of
// their two cells inside the grid, the corners their one cell. A change that would take a
// point below the fixed (non-erodible) bed is dropped for that point. Each grid column is
// then stretched between its new bed and its unchanged top, keeping at least the minimum
// column depth.
#include "flow3d/flow3d.h"

#include "common/arrays.h"
#include "common/control.h"
#include "common/grid.h"
#include "common/log.h"
#include "common/runstate.h"
#include "common/textfile.h"
#include "setup/gridservices.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

constexpr const char* LOGGFILE = "loggfil.pre";
// Characters and blocks read together: at most this count minus one.
constexpr int READ_LIMIT = 500;
// Items a block may read on top of 2 xnumber ynumber - 1: the text of its header (the word
// "seconds" and the empty lines after the time) and of its end. Without it a grid of one or two
// columns would spend the count on the header and lose its records.
constexpr long BLOCK_TEXT_ITEMS = 64;

// Reads characters up to the next T. False at the end of the file or when the count of
// characters and blocks reaches its limit.
bool find_block(FILE* logged, int& counter) {
    while (counter < READ_LIMIT) {
        const int c = std::fgetc(logged);
        if (c == EOF) {
            return false;
        }
        if (c == 'T') {
            return true;
        }
        counter++;
    }
    return false;
}

// One record, after its letter a: cell indices, bed-level change (m) and the fractions of the
// sizes, read whole through the one record reader of the files a user edits. A record of
// another number of sizes comes from a run with other sediments, one of a cell off the bed
// cells from a run on another grid: its values cannot be placed, and the whole file is in
// doubt, so the read stops the run, naming the line and the value. A change that is no number
// (written by a diverged run) would spoil the whole bed, and a fraction beyond 0..1 the
// composition of every later bed change.
void read_record(FILE* logged) {
    const TextRecord record(logged, LOGGFILE, "a i j dz f1..fn", 3 + nsizes,
                            ExitStatus::project_data);
    const std::string cells = "must lie within 2.." + std::to_string(xnumber) + " (i) and 2.." +
                              std::to_string(ynumber) +
                              " (j), the bed cells of the grid of the control file (G 1): a "
                              "loggfil.pre of another grid";
    const int i = record.integer(0, 2, xnumber, cells.c_str());
    const int j = record.integer(1, 2, ynumber, cells.c_str());
    BedMoveSize[0][i][j] = record.real(2, -FIELD_MAGNITUDE_LIMIT, FIELD_MAGNITUDE_LIMIT,
                                       "cannot be stored (beyond its range)");
    for (int n = 1; n <= nsizes; n++) {
        BSedDistrib[n][i][j] = record.real(2 + n, -FRACTION_SLACK, 1.0 + FRACTION_SLACK,
                                           "must lie within 0..1 (the fraction of a size)");
    }
}

// Reads the items of one block after its T: records, and characters passed over. True when the
// block ended at the next T, false at the end of the file or after the most items one block can
// hold: a damaged file cannot keep one block reading without end. Such a cut is logged, since
// the records after it are not read.
bool read_block(FILE* logged, bool& endoffile) {
    double time = 0.0;
    if (std::fscanf(logged, " %lf\n\n", &time) == 1) {
        simtime = time;
    }
    boogie_printf("\nLoggfile, time = %lf \n\n", simtime);
    const long maxitems = 2L * xnumber * ynumber - 1 + BLOCK_TEXT_ITEMS;
    endoffile = false;
    for (long item = 0; item < maxitems; item++) {
        const int c = std::fgetc(logged);
        if (c == EOF) {
            endoffile = true;
            return false;
        }
        if (c == 'T') {
            return true;
        }
        if (c == 'a') {
            read_record(logged);
        }
    }
    boogie_printf("Warning in '%s', line %d: the block of time %lf ends after %ld items; the rest "
                  "of it is passed over\n",
                  LOGGFILE, text_line(logged), simtime, maxitems);
    return false;
}

// Bed-level change (m) of every grid point from the changes of its cells.
void point_changes(std::vector<std::vector<double>>& change) {
    double** cellchange = BedMoveSize[0];
    const int X = xnumber;
    const int Y = ynumber;
    for (int I = 2; I <= X - 1; I++) {
        for (int J = 2; J <= Y - 1; J++) {
            double weighted = 0.0;
            double weights = 0.0;
            const int ci[4] = {I, I + 1, I, I + 1};
            const int cj[4] = {J, J, J + 1, J + 1};
            for (int n = 0; n < 4; n++) {
                // A mirrored cell has a negative plan area; its size counts all the same.
                const double area = std::max(std::fabs(planarea[ci[n]][cj[n]]), 1e-20);
                const double weight = 1.0 / std::sqrt(area);
                weighted += weight * cellchange[ci[n]][cj[n]];
                weights += weight;
            }
            change[I][J] = weighted / weights;
        }
    }
    for (int I = 2; I <= X - 1; I++) {
        change[I][1] = 0.5 * (cellchange[I][2] + cellchange[I + 1][2]);
        change[I][Y] = 0.5 * (cellchange[I][Y] + cellchange[I + 1][Y]);
    }
    for (int J = 2; J <= Y - 1; J++) {
        change[1][J] = 0.5 * (cellchange[2][J] + cellchange[2][J + 1]);
        change[X][J] = 0.5 * (cellchange[X][J] + cellchange[X][J + 1]);
    }
    change[1][1] = cellchange[2][2];
    change[X][1] = cellchange[X][2];
    change[X][Y] = cellchange[X][Y];
    change[1][Y] = cellchange[2][Y];
}

bool valid_cell(int i, int j) {
    return i >= 0 && i <= xnumber + 1 && j >= 0 && j <= ynumber + 1;
}

// Points on the side of a block joint take the changes of the joined block's cells as well,
// and the first cross-section of each joint those of the cells on both sides of it. These
// corrections are added without the fixed-bed test.
void joint_corrections() {
    double** cellchange = BedMoveSize[0];
    const int X = xnumber;
    const int Y = ynumber;
    for (int I = 2; I <= X - 1; I++) {
        const int i1 = Pj1MB[I][0];
        const int j1 = Pj1MB[I][1];
        if (j1 > 0 && j1 != Y && valid_cell(i1, j1) && valid_cell(i1, j1 + 1)) {
            zc[I][1][0] += 0.25 * (cellchange[i1][j1] + cellchange[i1][j1 + 1] - cellchange[I][2] -
                                   cellchange[I + 1][2]);
        }
        const int i2 = Pj2MB[I][0];
        const int j2 = Pj2MB[I][1];
        if (j2 > 0 && j2 != 2 && valid_cell(i2, j2) && valid_cell(i2, j2 - 1)) {
            zc[I][Y][0] += 0.25 * (cellchange[i2][j2] + cellchange[i2][j2 - 1] - cellchange[I][Y] -
                                   cellchange[I + 1][Y]);
        }
    }
    for (int b = 1; b <= std::min(MBNo, MB_JOINTS); b++) {
        const int ib = MBfirst[b];
        if (ib < 1 || ib > X) {
            continue;
        }
        for (int J = 2; J <= Y - 1; J++) {
            zc[ib][J][0] += 0.25 * (cellchange[ib][J] + cellchange[ib][J + 1] -
                                    cellchange[ib + 1][J] - cellchange[ib + 1][J + 1]);
        }
        zc[ib][1][0] += 0.5 * (cellchange[ib][2] - cellchange[ib + 1][2]);
        zc[ib][Y][0] += 0.5 * (cellchange[ib][Y] - cellchange[ib + 1][Y]);
    }
}

// Stretches every column between its new bed and its top, no lower than the minimum depth.
void stretch_columns() {
    for (int i = 1; i <= xnumber; i++) {
        for (int j = 1; j <= ynumber; j++) {
            relaycolumn(i, j, znumber);
        }
    }
}

void apply_block() {
    const int X = xnumber;
    const int Y = ynumber;
    std::vector<std::vector<double>> change(X + 2, std::vector<double>(Y + 2, 0.0));
    point_changes(change);
    for (int I = 1; I <= X; I++) {
        for (int J = 1; J <= Y; J++) {
            double dz = change[I][J];
            // The bed erodes no further than the fixed bed.
            if (zc[I][J][1] + dz < bedlevels[3][I][J]) {
                dz = 0.0;
            }
            zc[I][J][0] += dz;
        }
    }
    if (MBNo > 0) {
        joint_corrections();
    }
    if (mindepth < 0.0) {
        // Three per cent of the mean cell length along the middle line: once computed it is
        // the minimum column depth for the rest of the run.
        double length = 0.0;
        for (int i = 2; i <= X; i++) {
            length += halfdx[i][Y / 2 + 1][znumber];
        }
        mindepth = 0.03 * length / X;
    }
    stretch_columns();
}

} // namespace

void readloggfil() {
    require_boogie();
    FILE* logged = open_text(LOGGFILE);
    if (logged == nullptr) {
        set_statustext("have not used 'loggfil.pre' ");
        boogie_printf("\nNo loggfile observed\n\n");
        return;
    }
    int counter = 1;
    bool atblock = find_block(logged, counter);
    while (atblock) {
        bool endoffile = false;
        const bool nextblock = read_block(logged, endoffile);
        apply_block();
        counter++;
        if (endoffile || counter >= READ_LIMIT) {
            break;
        }
        atblock = nextblock || find_block(logged, counter);
    }
    std::fclose(logged);
}
