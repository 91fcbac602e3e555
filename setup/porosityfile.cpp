// The porosity file maker: a porous bed layer for every bed cell from the terrain points of
// geodata, written to the file porosity that the porous-resistance routine reads.
//
// Terrain points standing above a cell's bed plane (vegetation, blocks, a rough rock surface)
// make the layer: it reaches from the bed plane up to the highest such point, M metres. Its four
// levels are the bed, 0.33 M, 0.67 M and M above it; the porosity is 0 at the bed and 1 at the
// top, and at the two middle levels it grows with the share of the points that stand above the
// level:
//
//   phi = 1 - scale (1 - (N - N_above) / (N + 0.5)),
//
// N the points over the cell, N_above those higher than the level, scale the F 31 value of the
// level. Each cell's line reads "P i j L0 L1 L2 L3 phi0 phi1 phi2 phi3". The file is complete
// or left as it was: a failure keeps the porosity file of an earlier run. A debug log goes to
// boogie.por.
#include "setup/setup.h"

#include "common/arrays.h"
#include "common/atomicfile.h"
#include "common/control.h"
#include "common/grid.h"
#include "common/textfile.h"
#include "setup/terrain.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {
// Spare zero entries of the terrain table beyond its points.
constexpr long POROSITY_SPARE = 2;
// Capital letter that ends the data of geodata for the porosity maker.
constexpr int POROSITY_ENDMARK = 'N';
// A plan coordinate beyond this is logged as suspect, m.
constexpr double POROSITY_SUSPECT_X = 1.0e6;
// A cell whose diagonals span no area (|a x b| at most this, m2) has no bed plane.
constexpr double DEGENERATE_CELL = 1.0e-20;
// Keeps the height above a vertical bed plane finite.
constexpr double TINY_NZ = 1.0e-10;
// Heights above the bed plane beyond this are logged as suspect, m.
constexpr double SUSPECT_HEIGHT = 8.0;
// Middle levels of the layer as shares of its height.
constexpr double LOWER_LEVEL = 0.33;
constexpr double UPPER_LEVEL = 0.67;
// Keeps the porosity of a cell without points at 1 - scale.
constexpr double COUNT_OFFSET = 0.5;

struct Point3 {
    double x;
    double y;
    double z;
};

Point3 bed_point(int i, int j) {
    return {xc[i][j], yc[i][j], zc[i][j][1]};
}

Point3 minus(const Point3& p, const Point3& q) {
    return {p.x - q.x, p.y - q.y, p.z - q.z};
}

// Bed plane of a cell through the centre of its four corners: unit normal and centre, m.
struct BedPlane {
    Point3 normal;
    Point3 centre;
    double constant; // normal . centre, m
    double radius;   // plan search radius, a quarter of the diagonals, m

    bool near(int n) const { return std::hypot(xg[n] - centre.x, yg[n] - centre.y) < radius; }
    // Height of terrain point n above the plane, measured vertically, m.
    double height(int n) const {
        return zg[n] - (constant - normal.x * xg[n] - normal.y * yg[n]) / (normal.z + TINY_NZ);
    }
};

// False for a cell whose diagonals are parallel or of zero length.
bool bed_plane(int i, int j, BedPlane& plane) {
    const Point3 backright = bed_point(i - 1, j - 1);
    const Point3 backleft = bed_point(i - 1, j);
    const Point3 frontright = bed_point(i, j - 1);
    const Point3 frontleft = bed_point(i, j);
    const Point3 a = minus(frontright, backleft);
    const Point3 b = minus(frontleft, backright);
    const Point3 c = {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
    const double length = std::sqrt(c.x * c.x + c.y * c.y + c.z * c.z);
    if (length <= DEGENERATE_CELL) {
        return false;
    }
    plane.normal = {c.x / length, c.y / length, c.z / length};
    plane.radius = 0.25 * std::sqrt(a.x * a.x + a.y * a.y + b.x * b.x + b.y * b.y);
    plane.centre = {0.25 * (backright.x + backleft.x + frontright.x + frontleft.x),
                    0.25 * (backright.y + backleft.y + frontright.y + frontleft.y),
                    0.25 * (backright.z + backleft.z + frontright.z + frontleft.z)};
    plane.constant = plane.normal.x * plane.centre.x + plane.normal.y * plane.centre.y +
                     plane.normal.z * plane.centre.z;
    return true;
}

void log_suspect_height(FILE* log, int i, int j, int n, double height, const BedPlane& plane) {
    std::fprintf(log, "i,j,delz = %d %d %lf\n", i, j, height);
    std::fprintf(log, "ii,xg,yg,zg = %ld %le %le %le\n", static_cast<long>(n), xg[n], yg[n], zg[n]);
    std::fprintf(log, "dist,radius,konst = %lf %lf %lf\n",
                 std::hypot(xg[n] - plane.centre.x, yg[n] - plane.centre.y), plane.radius,
                 plane.constant);
    std::fprintf(log, "xm,ym,zm = %lf %lf %lf\n", plane.centre.x, plane.centre.y, plane.centre.z);
    std::fprintf(log, "dx,dy,dz = %lf %lf %lf\n", plane.normal.x, plane.normal.y, plane.normal.z);
}

// The cell's line of the porosity file.
void write_cell(FILE* log, FILE* porosity, int i, int j, const BedPlane& plane) {
    // Height of the layer: the highest point above the bed plane, never below the plane.
    double top = 0.0;
    for (int n = 1; n <= ngeodata; n++) {
        if (!plane.near(n)) {
            continue;
        }
        const double height = plane.height(n);
        top = std::max(top, height);
        if (std::fabs(height) > SUSPECT_HEIGHT) {
            log_suspect_height(log, i, j, n, height, plane);
        }
    }
    int points = 0;
    int abovelower = 0;
    int aboveupper = 0;
    for (int n = 1; n <= ngeodata; n++) {
        if (!plane.near(n)) {
            continue;
        }
        const double height = plane.height(n);
        points++;
        abovelower += height > LOWER_LEVEL * top ? 1 : 0;
        aboveupper += height > UPPER_LEVEL * top ? 1 : 0;
    }
    const double porositylower =
        1.0 - porosityscale1 * (1.0 - (points - abovelower) / (points + COUNT_OFFSET));
    const double porosityupper =
        1.0 - porosityscale2 * (1.0 - (points - aboveupper) / (points + COUNT_OFFSET));
    const double bed = plane.centre.z;
    std::fprintf(porosity, "P %d %d %lf %lf %lf %lf %lf %lf %lf %lf\n", i, j, bed,
                 bed + LOWER_LEVEL * top, bed + UPPER_LEVEL * top, bed + top, 0.0, porositylower,
                 porosityupper, 1.0);
}

// Reads geodata into the terrain table up to the first end mark N. False (with the log line)
// when the file cannot be read or memory runs out.
bool read_terrain(FILE* log) {
    const TerrainFile terrain = read_terrain_file(POROSITY_ENDMARK);
    if (!terrain.read.opened) {
        std::fprintf(log, "Could not open file geodata\n");
        return false;
    }
    const int count = static_cast<int>(terrain.points.size());
    std::fprintf(log, "NoGeo: %d\n", count);
    long bytes = 0;
    if (!allocate_terrain_table(count, POROSITY_SPARE, bytes)) {
        std::fprintf(log, "Allocated %ld byte when out of memory\n", bytes);
        return false;
    }
    ngeodata = store_terrain_points(terrain, count, POROSITY_SUSPECT_X, log);
    std::fprintf(log, "NoGeo: %d\n", ngeodata);
    return true;
}

} // namespace

int makeporosity() {
    if (xc == nullptr || yc == nullptr || zc == nullptr) {
        return -1; // no grid to lay the layer on
    }
    FILE* log = std::fopen("boogie.por", "w");
    if (log == nullptr) {
        return -1;
    }
    if (FILE* geodata = open_text("geodata")) {
        std::fclose(geodata);
    } else {
        std::fprintf(log, "Could not open file geodata\n");
        std::fclose(log);
        return -1;
    }
    AtomicFile porosity("porosity");
    if (!porosity.is_open()) {
        std::fprintf(log, "Could not open file porosity\n");
        std::fclose(log);
        return -1;
    }
    if (!read_terrain(log)) {
        std::fclose(log);
        return -1;
    }
    for (int i = 2; i <= xnumber; i++) {
        for (int j = 2; j <= ynumber; j++) {
            BedPlane plane;
            if (!bed_plane(i, j, plane)) {
                std::fprintf(log, "Error for i,j=%d %d\n", i, j);
                std::fprintf(log, "Error for i,j=%d %d\n", i, j);
                std::fclose(log);
                return -1;
            }
            write_cell(log, porosity.get(), i, j, plane);
        }
    }
    const bool written = porosity.commit();
    if (!written) {
        std::fprintf(log, "Could not open file porosity\n");
    }
    std::fclose(log);
    return written ? 0 : -1;
}
