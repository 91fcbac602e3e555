// Concentration and bed-composition files: the state from which a later run continues a
// sediment or water-quality computation. conres.new holds the concentration of every size in
// every cell and fracres.new the two bed layers of every column; with water-quality components
// (F 50 >= 1) compres.new holds their concentrations besides: a sediment run that carries
// components owns all three, and a restart needs all three.
// The start-value reader (readconres) reads them back under the names conres, fracres and
// compres.pre; the layouts are shared with it:
//
//   conres.new, compres.new:
//     Concentrations in volume fractions.
//      i, j, k, concentration(size):
//     (empty line)
//     i j k c0 c1 ... cN        i = 1..xnumber+1, j = 1..ynumber+1, k = 2..znumber
//   (c0 the sum over the sizes; compres.new: the F 50 components)
//
//   fracres.new:
//     Bed grain fractions(size) + i,j
//     (one blank)
//     i j B0 B1 .. BN I0 I1 .. IN    i = 1..xnumber+1, j = 1..ynumber+1
//   (B active layer, I inactive layer: thickness in m, then the fraction of every size)
//
// Every number is written "%e " (six decimals), every index "%d ". The levels k = 0, 1 and
// znumber+1 (the bed concentration among them) are not saved. Each file appears complete or
// not at all: a failed file leaves an earlier one of the same name untouched.
#include "sediment/sediment.h"

#include "common/arrays.h"
#include "common/atomicfile.h"
#include "common/control.h"
#include "common/grid.h"
#include "common/log.h"
#include "common/runstate.h"
#include "results/results.h"

#include <cerrno>
#include <cstdio>

namespace {

constexpr int WRITTEN = 0;
constexpr int NOT_WRITTEN = 1;

// Cell records of count values of field[0..count-1] (named fieldname), written through file.
void write_cell_records(FILE* file, WrittenValues& written, const char* fieldname, double**** field,
                        int count) {
    std::fprintf(file, "Concentrations in volume fractions.\n");
    std::fprintf(file, " i, j, k, concentration(size):\n");
    std::fprintf(file, "\n");
    for (int i = 1; i <= xnumber + 1; i++) {
        for (int j = 1; j <= ynumber + 1; j++) {
            for (int k = 2; k <= znumber; k++) {
                std::fprintf(file, "%d %d %d ", i, j, k);
                for (int n = 0; n < count; n++) {
                    written.check(field[n][i][j][k], fieldname, i, j, k, n);
                    std::fprintf(file, "%e ", field[n][i][j][k]);
                }
                std::fprintf(file, "\n");
            }
        }
    }
}

void write_bed_records(FILE* file, WrittenValues& written) {
    std::fprintf(file, "Bed grain fractions(size) + i,j \n");
    std::fprintf(file, " \n");
    for (int i = 1; i <= xnumber + 1; i++) {
        for (int j = 1; j <= ynumber + 1; j++) {
            std::fprintf(file, "%d %d ", i, j);
            for (double*** layer : {BSedDistrib, InactiveDistrib}) {
                const char* fieldname = layer == BSedDistrib ? "active layer" : "inactive layer";
                for (int n = 0; n <= nsizes; n++) {
                    written.check(layer[n][i][j], fieldname, i, j, -1, n);
                    std::fprintf(file, "%e ", layer[n][i][j]);
                }
            }
            std::fprintf(file, "\n");
        }
    }
}

// Writes one file through write(file, written); false (with the status line and a log line
// that gives the reason) when it cannot be created or completed.
template <class Writer> bool write_file(const char* name, const char* failure, Writer&& write) {
    AtomicFile file(name);
    if (!file.is_open()) {
        output_failure(failure, errno);
        return false;
    }
    WrittenValues written(name);
    write(file.get(), written);
    if (!file.commit()) {
        output_failure(failure, errno);
        return false;
    }
    return true;
}

} // namespace

int writeconres() {
    const bool components = nwq >= 1;
    // File > Write CONRES/COMPRES before the batch driver has built the arrays: nothing to save.
    if ((components && wqconc == nullptr) || conc == nullptr || BSedDistrib == nullptr ||
        InactiveDistrib == nullptr) {
        boogie_printf("writeconres: the fields are not allocated yet, nothing written\n");
        set_statustext("nothing to write yet ");
        return NOT_WRITTEN;
    }
    if (!write_file("conres.new", "cannot open file 'conres.t' ",
                    [](FILE* file, WrittenValues& written) {
                        write_cell_records(file, written, "conc", conc, nsizes + 1);
                    })) {
        return NOT_WRITTEN;
    }
    if (!write_file("fracres.new", "cannot open file 'fracres.new' ", write_bed_records)) {
        return NOT_WRITTEN;
    }
    if (components && !write_file("compres.new", "cannot open file 'compres.t' ",
                                  [](FILE* file, WrittenValues& written) {
                                      write_cell_records(file, written, "wqconc", wqconc, nwq);
                                  })) {
        return NOT_WRITTEN;
    }
    return WRITTEN;
}
