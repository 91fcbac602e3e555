// Terrain points: the reader of geodata that every user of the terrain points shares (the bed
// interpolation and the plan view, the porosity maker, the start-up grid), and the terrain
// point table it fills.
//
// The points are read whole once and then stored in the order of the file. The table keeps
// 5002 spare zero entries beyond the points, and entry 0 stays empty. The log boogie.bed is
// created afresh here; the bed interpolation appends to it.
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
// Spare zero entries of the table beyond its points.
constexpr long GEODATA_SPARE = 5002;
// A plan coordinate beyond this is most likely a misread number: it is kept, but logged, m.
constexpr double GEODATA_SUSPECT_X = 1.0e12;
// Capital letter that ends the data of geodata for this reader.
constexpr int GEODATA_ENDMARK = 'Z';
// Largest coordinate or level of a terrain point, m: far beyond any survey coordinate (and the
// suspect coordinate logged), and small enough that squared distances of such points stay
// finite.
constexpr double TERRAIN_COORDINATE_LIMIT = 1.0e15;
} // namespace

TerrainFile read_terrain_file(int endmark, std::string* refusal) {
    TerrainFile terrain;
    const char letters[3] = {'E', static_cast<char>(endmark), '\0'};
    terrain.read = read_records("geodata", letters, [&](int letter, FILE* file) {
        if (letter != 'E') {
            return false; // the end mark: the data end here
        }
        const TextRecord record(file, "geodata", "E x y z", 3, ExitStatus::file_value, refusal);
        const char* rule = "lies beyond 1e15 m";
        const double x = record.real(0, -TERRAIN_COORDINATE_LIMIT, TERRAIN_COORDINATE_LIMIT, rule);
        const double y = record.real(1, -TERRAIN_COORDINATE_LIMIT, TERRAIN_COORDINATE_LIMIT, rule);
        const double z = record.real(2, -TERRAIN_COORDINATE_LIMIT, TERRAIN_COORDINATE_LIMIT, rule);
        if (record.refused()) {
            return false;
        }
        terrain.points.push_back({x, y, z});
        return true;
    });
    return terrain;
}

std::string terrain_summary(const TerrainFile& terrain) {
    std::string text = std::to_string(terrain.points.size()) + " terrain points from geodata";
    if (terrain.read.textlines > 0) {
        text += ", " + std::to_string(terrain.read.textlines) + " line(s) of text skipped (line " +
                std::to_string(terrain.read.firsttextline) + ": \"" +
                terrain.read.firsttext.substr(0, 60) + "\")";
    }
    return text;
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

int store_terrain_points(const TerrainFile& terrain, int count, double suspectx, FILE* log) {
    int stored = 0;
    for (const TerrainPoint& point : terrain.points) {
        if (stored >= count) {
            break;
        }
        stored++;
        xg[stored] = point.x;
        yg[stored] = point.y;
        zg[stored] = point.z;
        if (std::fabs(point.x) > suspectx) {
            std::fprintf(log, "xg = %le\n", point.x);
        }
    }
    return stored;
}

std::string geodata_fault() {
    std::string refusal;
    read_terrain_file(GEODATA_ENDMARK, &refusal);
    return refusal;
}

void readgeodata() {
    FILE* log = std::fopen("boogie.bed", "w");
    if (log == nullptr) {
        return;
    }
    ngeodata = 0;
    const TerrainFile terrain = read_terrain_file(GEODATA_ENDMARK);
    if (!terrain.read.opened) {
        std::fprintf(log, "Could not open file geodata\n");
        std::fclose(log);
        return;
    }
    const int count = static_cast<int>(terrain.points.size());
    std::fprintf(log, "Number of points in geodata file: %d\n", count);
    if (count == 0) {
        std::fprintf(log, "\nProbable error in geodata file: no record \"E x y z\" in it\n");
    }
    long bytes = 0;
    if (!allocate_terrain_table(count, GEODATA_SPARE, bytes)) {
        std::fprintf(log, "Allocated %ld byte when out of memory\n", bytes);
        std::fclose(log);
        return;
    }
    const int stored = store_terrain_points(terrain, count, GEODATA_SUSPECT_X, log);
    ngeodata = stored;
    std::fprintf(log, "Number of points read from geodata file: %ld\n", static_cast<long>(stored));
    std::fprintf(log, "Read %s\n", terrain_summary(terrain).c_str());
    std::fclose(log);
}
