// Start values saved by an earlier run: suspended concentrations per size (conres), the active
// and inactive bed layers of every column (fracres) and water-quality concentrations
// (compres.pre), in the layouts that the sediment results writer produces. Every record
// carries its indices, so the records may stand in any order; what a file does not give keeps
// its value. A record whose indices lie off the arrays is never stored: in the concentration
// files it is skipped with its values, in fracres it ends the reading.
#include "setup/setup.h"

#include "common/arrays.h"
#include "common/control.h"
#include "common/grid.h"
#include "common/log.h"
#include "common/runstate.h"
#include "common/textfile.h"

#include <cstdio>
#include <string>

namespace {

// One index of a record: false when none stands there. An index beyond the int range is
// refused (a wrapped one could land on the grid).
bool read_index(FILE* file, const char* name, int& index) {
    std::string text;
    switch (scan_int(file, index, &text)) {
    case NumberRead::value:
        return true;
    case NumberRead::refused:
        refuse_read_value(file, name, text, ExitStatus::file_value);
    case NumberRead::missing:
        break;
    }
    return false;
}

// One value of a record: false when none stands there. A value that is not finite, or of no
// physical size, ends the process: it would spread through the transport equations.
bool read_value(FILE* file, const char* name, double& value) {
    std::string text;
    NumberRead result = scan_field_value(file, value, &text);
    if (result == NumberRead::refused) {
        refuse_read_value(file, name, text, ExitStatus::file_value);
    }
    return result == NumberRead::value;
}

bool cell_on_grid(int i, int j, int k) {
    return i >= 0 && i <= xnumber + 1 && j >= 0 && j <= ynumber + 1 && k >= 0 && k <= znumber + 1;
}

// Reads up to count values of one record into field[0..count-1][i][j][k]; a null field (or a
// cell off the grid) reads them into nothing. False at the first value that cannot be read.
bool read_cell_values(FILE* file, const char* name, double**** field, int count, int i, int j,
                      int k, bool store) {
    for (int n = 0; n < count; n++) {
        double value = 0.0;
        if (!read_value(file, name, value)) {
            return false;
        }
        if (store && field != nullptr) {
            field[n][i][j][k] = value;
        }
    }
    return true;
}

// Records "i j k" followed by count values, at most (X+1)(Y+1)(Z+1) of them. Returns the
// number of records stored (those on the grid).
long read_cell_records(FILE* file, const char* name, double**** field, int count) {
    const long maxrecords = static_cast<long>(xnumber + 1) * (ynumber + 1) * (znumber + 1);
    long stored = 0;
    for (long record = 0; record < maxrecords; record++) {
        int i = 0;
        int j = 0;
        int k = 0;
        if (!read_index(file, name, i) || !read_index(file, name, j) ||
            !read_index(file, name, k)) {
            break;
        }
        const bool store = cell_on_grid(i, j, k);
        if (!read_cell_values(file, name, field, count, i, j, k, store)) {
            break;
        }
        stored += store ? 1 : 0;
        std::fscanf(file, " ");
    }
    return stored;
}

// False when there is no conres.
bool read_concentrations() {
    FILE* conres = open_text("conres");
    if (conres == nullptr) {
        set_statustext("have not used 'conres ' file ");
        return false;
    }
    std::fscanf(conres, "Concentrations in volume fractions.\n i, j, k, concentration(size):\n\n");
    const long cells = read_cell_records(conres, "conres", conc, nsizes + 1);
    std::fclose(conres);
    boogie_printf("Have read %ld cells from file 'conres'\n", cells);
    return true;
}

enum class BedLayers { missing, read, off_grid };

// fracres: one record per column, (X+1)(Y+1) of them; reading ends at a record off the grid.
BedLayers read_bed_layers() {
    FILE* fracres = open_text("fracres");
    if (fracres == nullptr) {
        set_statustext("cannot open file 'fracres' ");
        return BedLayers::missing;
    }
    std::fscanf(fracres, "Bed grain fractions(size) + i,j \n \n");
    const long records = static_cast<long>(xnumber + 1) * (ynumber + 1);
    bool complete = true;
    long columns = 0;
    for (long record = 0; record < records && complete; record++) {
        int i = 0;
        int j = 0;
        if (!read_index(fracres, "fracres", i) || !read_index(fracres, "fracres", j)) {
            complete = false;
            break;
        }
        std::fscanf(fracres, " ");
        if (i < 0 || i > xnumber + 1 || j < 0 || j > ynumber + 1) {
            std::fclose(fracres);
            boogie_printf("Have read %ld columns from file 'fracres', then column (%d, %d) lies "
                          "off the grid: reading stopped there\n",
                          columns, i, j);
            return BedLayers::off_grid;
        }
        for (double*** layer : {BSedDistrib, InactiveDistrib}) {
            for (int n = 0; n <= nsizes && complete; n++) {
                double value = 0.0;
                if (!read_value(fracres, "fracres", value)) {
                    complete = false;
                } else if (layer != nullptr) {
                    layer[n][i][j] = value;
                }
            }
        }
        columns += complete ? 1 : 0;
        std::fscanf(fracres, " ");
    }
    // The bed-change loops trust these layers only when every column was given.
    if (complete) {
        fracresread = 1;
    }
    std::fclose(fracres);
    boogie_printf("Have read %ld of the %ld columns from file 'fracres'\n", columns, records);
    return BedLayers::read;
}

} // namespace

int readconres() {
    int read = read_concentrations() ? CONRES_READ : 0;
    switch (read_bed_layers()) {
    case BedLayers::off_grid:
        return FRACRES_OFF_GRID;
    case BedLayers::read:
        read |= FRACRES_READ;
        break;
    case BedLayers::missing:
        break;
    }
    FILE* compres = open_text("compres.pre");
    if (compres == nullptr) {
        set_statustext("have not used 'compres.pre ' file ");
        return read;
    }
    std::fscanf(compres, "Concentrations in volume fractions.\n");
    std::fscanf(compres, " i, j, k, concentration(size):\n\n");
    const long cells = read_cell_records(compres, "compres.pre", nwq > 0 ? wqconc : nullptr, nwq);
    std::fclose(compres);
    boogie_printf("Have read %ld cells from file 'compres.pre'\n", cells);
    return read | COMPRES_READ;
}
