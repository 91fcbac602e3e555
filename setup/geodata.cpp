// Terrain points: the reader of geodata that fills the terrain point table for the bed
// interpolation and the plan view, and the record scan that every reader of geodata shares.
//
// The file is read twice: a counting pass sizes the table, a reading pass stores the points in
// the order of the file. The table keeps 5002 spare zero entries beyond the points, and entry 0
// stays empty. The log boogie.bed is created afresh here; the bed interpolation appends to it.
#include "setup/setup.h"

#include "common/arrays.h"
#include "common/grid.h"
#include "common/runstate.h"
#include "common/textfile.h"
#include "setup/terrain.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace {
// Most characters of geodata taken one at a time by the reader.
constexpr long GEODATA_SCAN_LIMIT = 500000000L;
// Spare zero entries of the table beyond its points.
constexpr long GEODATA_SPARE = 5002;
// A plan coordinate beyond this is most likely a misread number: it is kept, but logged, m.
constexpr double GEODATA_SUSPECT_X = 1.0e12;
// Capital letter that ends the data of geodata for this reader.
constexpr int GEODATA_ENDMARK = 'Z';
} // namespace

bool next_terrain_record(TerrainScan& scan) {
    while (scan.taken < scan.limit) {
        const int c = std::fgetc(scan.file);
        if (c == EOF) {
            return false;
        }
        scan.taken++;
        scan.last = c;
        if (c == scan.endmark) {
            return false;
        }
        if (c == 'E') {
            return true;
        }
    }
    return false;
}

bool allocate_terrain_table(long count, long spare, long& bytes) {
    const std::size_t entries = static_cast<std::size_t>(count + spare);
    double* table[3] = {nullptr, nullptr, nullptr};
    bytes = 0;
    for (double*& column : table) {
        column = static_cast<double*>(field_detail::allocate_zeroed(entries, sizeof(double)));
        if (column == nullptr) {
            for (double* allocated : table) {
                std::free(allocated);
            }
            return false;
        }
        bytes += static_cast<long>(entries * sizeof(double));
    }
    xg = table[0];
    yg = table[1];
    zg = table[2];
    return true;
}

int store_terrain_points(TerrainScan& scan, int count, double suspectx, FILE* log) {
    int stored = 0;
    while (stored < count && next_terrain_record(scan)) {
        double x = 0.0;
        double y = 0.0;
        double z = 0.0;
        if (std::fscanf(scan.file, " %lf %lf %lf", &x, &y, &z) < 3) {
            break;
        }
        stored++;
        xg[stored] = x;
        yg[stored] = y;
        zg[stored] = z;
        if (std::fabs(x) > suspectx) {
            std::fprintf(log, "xg = %le\n", x);
        }
    }
    return stored;
}

void readgeodata() {
    FILE* log = std::fopen("boogie.bed", "w");
    if (log == nullptr) {
        return;
    }
    FILE* geodata = open_text("geodata");
    if (geodata == nullptr) {
        std::fprintf(log, "Could not open file geodata\n");
        std::fclose(log);
        return;
    }

    // Counting pass: complete records up to the end mark; an incomplete record ends the data.
    ngeodata = 0;
    int count = 0;
    int lastvalues = -1; // values of the last record met; -1 when none was met
    TerrainScan counting{geodata, GEODATA_ENDMARK, GEODATA_SCAN_LIMIT};
    while (next_terrain_record(counting)) {
        double x = 0.0;
        double y = 0.0;
        double z = 0.0;
        const int values = std::fscanf(geodata, " %lf %lf %lf", &x, &y, &z);
        lastvalues = values < 0 ? 0 : values;
        if (values < 3) {
            break;
        }
        count++;
    }
    std::fclose(geodata);
    std::fprintf(log, "Number of points in geodata file: %d\n", count);
    if (count == 0) {
        std::fprintf(log, "\nProbable error in geodata file. Last read charachter: %c\n",
                     counting.last);
        std::fprintf(log, "Last read %d number of floating points.\n", lastvalues);
    }

    long bytes = 0;
    if (!allocate_terrain_table(count, GEODATA_SPARE, bytes)) {
        std::fprintf(log, "Allocated %ld byte when out of memory\n", bytes);
        std::fclose(log);
        return;
    }

    geodata = open_text("geodata");
    if (geodata == nullptr) {
        std::fprintf(log, "Could not open file geodata\n");
        set_statustext("could not open file geodata ");
        std::fclose(log);
        return;
    }
    // Reading pass: the table holds exactly the points stored, so a file that changed between
    // the passes never leaves zero points at the origin in it.
    TerrainScan reading{geodata, GEODATA_ENDMARK, GEODATA_SCAN_LIMIT};
    const int stored = store_terrain_points(reading, count, GEODATA_SUSPECT_X, log);
    std::fclose(geodata);
    ngeodata = stored;
    std::fprintf(log, "Number of points read from geodata file: %ld\n", static_cast<long>(stored));
    std::fclose(log);
}
