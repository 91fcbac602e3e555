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
#include "common/runstate.h"
#include "common/textfile.h"

#include <cstdio>

namespace {

// Result of readconres when a fracres record lies off the grid.
constexpr int FRACRES_OFF_GRID = 88;
// Result when compres.pre was read.
constexpr int COMPRES_READ = 4;

bool cell_on_grid(int i, int j, int k) {
    return i >= 0 && i <= xnumber + 1 && j >= 0 && j <= ynumber + 1 && k >= 0 &&
           k <= znumber + 1;
}

// Reads up to count values of one record into field[0..count-1][i][j][k]; a null field (or a
// cell off the grid) reads them into nothing. False at the first value that cannot be read.
bool read_cell_values(FILE* file, double**** field, int count, int i, int j, int k, bool store) {
    for (int n = 0; n < count; n++) {
        double value = 0.0;
        if (std::fscanf(file, "%lf", &value) != 1) {
            return false;
        }
        if (store && field != nullptr) {
            field[n][i][j][k] = value;
        }
    }
    return true;
}

// Records "i j k" followed by count values, at most (X+1)(Y+1)(Z+1) of them.
void read_cell_records(FILE* file, double**** field, int count) {
    const long maxrecords = static_cast<long>(xnumber + 1) * (ynumber + 1) * (znumber + 1);
    for (long record = 0; record < maxrecords; record++) {
        int i = 0;
        int j = 0;
        int k = 0;
        if (std::fscanf(file, "%d %d %d", &i, &j, &k) != 3) {
            return;
        }
        if (!read_cell_values(file, field, count, i, j, k, cell_on_grid(i, j, k))) {
            return;
        }
        std::fscanf(file, " ");
    }
}

void read_concentrations() {
    FILE* conres = open_text("conres");
    if (conres == nullptr) {
        set_statustext("have not used 'conres ' file ");
        return;
    }
    std::fscanf(conres, "Concentrations in volume fractions.\n i, j, k, concentration(size):\n\n");
    read_cell_records(conres, conc, nsizes + 1);
    std::fclose(conres);
}

// fracres: one record per column, (X+1)(Y+1) of them. False when a record lies off the grid.
bool read_bed_layers() {
    FILE* fracres = open_text("fracres");
    if (fracres == nullptr) {
        set_statustext("cannot open file 'fracres' ");
        return true;
    }
    std::fscanf(fracres, "Bed grain fractions(size) + i,j \n \n");
    const long records = static_cast<long>(xnumber + 1) * (ynumber + 1);
    bool complete = true;
    for (long record = 0; record < records && complete; record++) {
        int i = 0;
        int j = 0;
        if (std::fscanf(fracres, "%d %d ", &i, &j) != 2) {
            complete = false;
            break;
        }
        if (i < 0 || i > xnumber + 1 || j < 0 || j > ynumber + 1) {
            std::fclose(fracres);
            return false;
        }
        for (double*** layer : {BSedDistrib, InactiveDistrib}) {
            for (int n = 0; n <= nsizes && complete; n++) {
                double value = 0.0;
                if (std::fscanf(fracres, "%lf", &value) != 1) {
                    complete = false;
                } else if (layer != nullptr) {
                    layer[n][i][j] = value;
                }
            }
        }
        std::fscanf(fracres, " ");
    }
    // The bed-change loops trust these layers only when every column was given.
    if (complete) {
        fracresread = 1;
    }
    std::fclose(fracres);
    return true;
}

} // namespace

int readconres() {
    read_concentrations();
    if (!read_bed_layers()) {
        return FRACRES_OFF_GRID;
    }
    FILE* compres = open_text("compres.pre");
    if (compres == nullptr) {
        set_statustext("have not used 'compres.pre ' file ");
        return 0;
    }
    std::fscanf(compres, "Concentrations in volume fractions.\n");
    std::fscanf(compres, " i, j, k, concentration(size):\n\n");
    read_cell_records(compres, nwq > 0 ? wqconc : nullptr, nwq);
    std::fclose(compres);
    return COMPRES_READ;
}
