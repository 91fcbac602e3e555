// The finished three-dimensional grid: koosurf (plan position, bed and surface level of every
// grid line) and xcyc (every grid point, for grid lines that need not be vertical), in the
// layouts that the results writer produces. Read while the project is read (F 7 X), the grid
// gets its metric with the rest of the start; read later (step X, File > Read XCYC), once the
// grid is ready, its metric and block links are rebuilt here: a grid read without them would
// keep the face areas and volumes of the old levels, and a results file written on the new
// grid would not fit them.
//
// With koosurf alone the lines become vertical and their levels follow G 3 between the bed and
// surface of the file; with xcyc alone the bed of each line is its lowest point.
#include "setup/setup.h"

#include "common/arrays.h"
#include "common/control.h"
#include "common/grid.h"
#include "common/log.h"
#include "common/runstate.h"
#include "common/textfile.h"
#include "setup/gridlines.h"
#include "setup/gridservices.h"

#include <cstdio>
#include <string>

namespace {

// koosurf records (i, j, x, y, bed, surface) as grid-line records of two levels.
bool read_koosurf() {
    FILE* koosurf = open_text("koosurf");
    if (koosurf == nullptr) {
        boogie_printf("Have not used file 'koosurf'\n");
        return false;
    }
    boogie_printf("Have used file 'koosurf'\n");
    const long maxrecords = gridline_records();
    for (long n = 0; n < maxrecords; n++) {
        GridLineRecord record;
        if (!read_gridline({koosurf, "koosurf"}, 2, record)) {
            break;
        }
        if (!gridline_in_grid(record.i, record.j)) {
            continue;
        }
        // A water surface below the bed would give the line a negative depth: cells of
        // negative height, and a flow computed on them.
        if (record.level[1] < record.level[0]) {
            set_statustext("Error in reading koosurf file");
            boogie_printf("Error in reading koosurf file\n"
                          "koosurf, line %d: surface %lf below the bed %lf of grid line (%d, %d)\n",
                          text_line(koosurf), record.level[1], record.level[0], record.i, record.j);
            noruk_exit(ExitStatus::project_data);
        }
        const int i = record.i;
        const int j = record.j;
        xc[i][j] = record.x;
        yc[i][j] = record.y;
        zc[i][j][0] = record.level[0];
        zc[i][j][znumber] = record.level[1];
    }
    std::fclose(koosurf);
    return true;
}

// One coordinate of every grid point, i outermost and k innermost. A value the file does not
// give leaves its point as it was; the plan position of a line follows its lowest point only
// when that point was read.
// A coordinate that is not finite, or of no physical size, ends the process.
void read_points(FILE* xcyc, double*** target, double** plan) {
    for (int i = 1; i <= xnumber; i++) {
        for (int j = 1; j <= ynumber; j++) {
            bool lowest = false;
            for (int k = 1; k <= znumber; k++) {
                double value = 0.0;
                std::string text;
                NumberRead result = scan_field_value(xcyc, value, &text);
                if (result == NumberRead::refused) {
                    refuse_grid_value({xcyc, "xcyc"}, text);
                }
                if (result == NumberRead::value) {
                    target[i][j][k] = value;
                    lowest = lowest || k == 1;
                }
            }
            if (plan != nullptr && lowest) {
                plan[i][j] = target[i][j][1];
            }
        }
    }
}

bool read_xcyc() {
    FILE* xcyc = open_text("xcyc");
    if (xcyc == nullptr) {
        boogie_printf("cannot open file 'xcyc' \n");
        return false;
    }
    // The header of the writer: 3, 2 and 2 integers, 6 reals, 4 groups of 6 integers,
    // 3 integers, 4 reals and one group of 4 reals per interior (j, k). All are read as reals;
    // they are discarded, so a number there that is not finite does no harm and is passed over.
    const long header = 3 + 2 + 2 + 6 + 4 * 6 + 3 + 4 + 4L * (ynumber - 1) * (znumber - 1);
    for (long n = 0; n < header; n++) {
        double ignored = 0.0;
        if (scan_real(xcyc, ignored) == NumberRead::missing) {
            break;
        }
    }
    boogie_printf("Reading data from xcyc\n");
    read_points(xcyc, xc3d, xc);
    read_points(xcyc, yc3d, yc);
    read_points(xcyc, zc, nullptr);
    std::fclose(xcyc);
    return true;
}

} // namespace

void readxcyc() {
    require_boogie();
    const bool surface = read_koosurf();
    const bool points = read_xcyc();
    if (points && !surface) {
        for (int i = 1; i <= xnumber; i++) {
            for (int j = 1; j <= ynumber; j++) {
                zc[i][j][0] = zc[i][j][1];
            }
        }
    } else if (surface && !points) {
        for (int i = 1; i <= xnumber; i++) {
            for (int j = 1; j <= ynumber; j++) {
                const double onepercent = 0.01 * (zc[i][j][znumber] - zc[i][j][0]);
                for (int k = 1; k <= znumber; k++) {
                    xc3d[i][j][k] = xc[i][j];
                    yc3d[i][j][k] = yc[i][j];
                    zc[i][j][k] = zc[i][j][0] + zdistribution[k] * onepercent;
                }
            }
        }
    }
    if (gridready == 1 && (surface || points)) {
        metric();
        multiblock_setup();
    }
    set_statustext("have read xcyc/koosurf ");
}
