// The porosity file made from terrain points: the layer of each bed cell from the points
// standing over it, the file's lines as the porous-resistance reader takes them, and the
// failures (each returns -1 and leaves no partial file).
#include "common/arrays.h"
#include "common/control.h"
#include "common/grid.h"
#include "setup/setup.h"
#include "support/fixture.h"
#include "support/project.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace {

// A grid of 5 x 5 points 2 m apart, its bed falling 1 cm per metre along x: each bed cell is a
// 2 m square whose terrain search radius is a quarter of its diagonals, 1 m.
void build_sloping_grid() {
    Channel channel = straight_channel();
    channel.xnumber = 5;
    channel.ynumber = 5;
    channel.znumber = 4;
    channel.length = 8.0;
    channel.width = 8.0;
    channel.bedslope = 0.01;
    ASSERT_TRUE(build_channel(channel));
}

double bed_at(double x) {
    return -0.01 * x;
}

// Cell (i, j) of the grid: centre and bed level there.
double centre_x(int i) {
    return 2.0 * i - 3.0;
}
double centre_y(int j) {
    return 2.0 * j - 3.0;
}

// Terrain points at the given heights above the bed plane, close around the centre of cell
// (3, 3) and out of reach of every other cell.
std::string terrain_over_cell(const std::vector<double>& heights) {
    const double offsets[4][2] = {{0.1, 0.1}, {-0.15, 0.05}, {0.0, -0.2}, {0.12, -0.1}};
    std::string text;
    char line[128];
    for (std::size_t n = 0; n < heights.size(); n++) {
        const double x = centre_x(3) + offsets[n % 4][0];
        const double y = centre_y(3) + offsets[n % 4][1];
        std::snprintf(line, sizeof line, "E %.17g %.17g %.17g\n", x, y, bed_at(x) + heights[n]);
        text += line;
    }
    return text;
}

std::string cell_line(int i, int j, double bed, double height, double lower, double upper) {
    char line[256];
    std::snprintf(line, sizeof line, "P %d %d %lf %lf %lf %lf %lf %lf %lf %lf\n", i, j, bed,
                  bed + 0.33 * height, bed + 0.67 * height, bed + height, 0.0, lower, upper, 1.0);
    return line;
}

// The file expected when only cell (3, 3) has points over it: every other cell has a layer of
// no height, with porosity 1 - scale at both middle levels.
std::string expected_file(const std::string& cell33) {
    std::string text;
    for (int i = 2; i <= 5; i++) {
        for (int j = 2; j <= 5; j++) {
            text += i == 3 && j == 3 ? cell33
                                     : cell_line(i, j, bed_at(centre_x(i)), 0.0,
                                                 1.0 - porosityscale1, 1.0 - porosityscale2);
        }
    }
    return text;
}

// Allocations made so far by the field arrays: an array of rank r is r allocations.
long allocations_so_far() {
    long count = 0;
    for (const void* slot : field_slots()) {
        count += static_cast<long>(field_extents(slot).size());
    }
    return count;
}

} // namespace

// Four points over a cell at 0, 1, 2 and 3 m above its bed plane: the layer is 3 m high, its
// levels at 0.99 m and 2.01 m; three points stand above the lower level and one above the
// upper, so the porosities there are 1 - s1 (1 - 1/4.5) and 1 - s2 (1 - 3/4.5).
TEST(PorosityFile, LayerFromTerrainPointsAboveTheBed) {
    ProjectDir project;
    build_sloping_grid();
    porosityscale1 = 0.8;
    porosityscale2 = 0.6;
    write_file("geodata", terrain_over_cell({0.0, 1.0, 2.0, 3.0}));
    EXPECT_EQ(makeporosity(), 0);
    const std::string cell33 =
        cell_line(3, 3, bed_at(centre_x(3)), 3.0, 1.0 - 0.8 * (1.0 - 1.0 / 4.5),
                  1.0 - 0.6 * (1.0 - 3.0 / 4.5));
    EXPECT_EQ(read_file("porosity"), expected_file(cell33));
    EXPECT_EQ(read_file("boogie.por"), "NoGeo: 4\nNoGeo: 4\n");
    EXPECT_EQ(ngeodata, 4);
}

// Points below the bed plane give the layer no height; they still count as points over the
// cell, none of them above either middle level.
TEST(PorosityFile, PointsBelowTheBedGiveNoHeight) {
    ProjectDir project;
    build_sloping_grid();
    write_file("geodata", terrain_over_cell({-0.5, -1.0}));
    EXPECT_EQ(makeporosity(), 0);
    const double porosity = 1.0 - 0.8 * (1.0 - 2.0 / 2.5);
    EXPECT_EQ(read_file("porosity"),
              expected_file(cell_line(3, 3, bed_at(centre_x(3)), 0.0, porosity, porosity)));
}

// A line that starts with the capital N alone ends the terrain data for the porosity maker,
// while the bed interpolation's reader, which stops at Z, takes all the points. The capital of
// a word of text ("Note") ends nothing.
TEST(PorosityFile, CapitalNEndsTheTerrainData) {
    ProjectDir project;
    build_sloping_grid();
    write_file("geodata", "Note: levels in m\nN\n" + terrain_over_cell({0.0, 1.0, 2.0, 3.0}));
    EXPECT_EQ(makeporosity(), 0);
    EXPECT_EQ(read_file("boogie.por"), "NoGeo: 0\nNoGeo: 0\n");
    EXPECT_EQ(read_file("porosity"),
              expected_file(cell_line(3, 3, bed_at(centre_x(3)), 0.0, 0.2, 0.2)));
    readgeodata();
    EXPECT_EQ(ngeodata, 4);
}

// A word starting with E is text, not a point: the table keeps only the points read, so no
// point at the origin appears under a cell there.
TEST(PorosityFile, WordsWithACapitalEAddNoPoints) {
    ProjectDir project;
    build_sloping_grid();
    // Cell (2, 2) centred on the origin.
    for (int i = 1; i <= xnumber; i++) {
        for (int j = 1; j <= ynumber; j++) {
            xc[i][j] -= 1.0;
            yc[i][j] -= 1.0;
        }
    }
    write_file("geodata", "E 5 5 9\nE 6 5 9\nEnd of survey\n");
    EXPECT_EQ(makeporosity(), 0);
    EXPECT_EQ(read_file("boogie.por"), "NoGeo: 2\nNoGeo: 2\n");
    EXPECT_EQ(ngeodata, 2);
    const std::string text = read_file("porosity");
    EXPECT_EQ(text.substr(0, text.find('\n') + 1), cell_line(2, 2, -0.01, 0.0, 0.2, 0.2));
}

// Failures return -1 with their log line, and a porosity file of an earlier run stays as it
// was: no partial file is left for the porous-resistance reader.
TEST(PorosityFile, FailuresKeepTheEarlierFile) {
    struct Case {
        const char* name;
        std::function<void()> prepare;
        std::string log;
    };
    const std::string terrain = terrain_over_cell({0.0, 1.0, 2.0, 3.0});
    const std::vector<Case> cases = {
        // First, while the field arrays of the grid are the only allocations of the process.
        {"out of memory", [] { allocation_fail_at = allocations_so_far() + 1; },
         "NoGeo: 4\nAllocated 48 byte when out of memory\n"},
        {"no geodata", [] { std::remove("geodata"); }, "Could not open file geodata\n"},
        {"cell without area",
         [] {
             xc[4][4] = xc[3][3];
             yc[4][4] = yc[3][3];
             zc[4][4][1] = zc[3][3][1];
         },
         "NoGeo: 4\nNoGeo: 4\nError for i,j=4 4\nError for i,j=4 4\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ProjectDir project;
        build_sloping_grid();
        write_file("geodata", terrain);
        write_file("porosity", "earlier file\n");
        c.prepare();
        EXPECT_EQ(makeporosity(), -1);
        EXPECT_EQ(read_file("boogie.por"), c.log);
        EXPECT_EQ(read_file("porosity"), "earlier file\n");
        allocation_fail_at = -1;
    }
}

// Files that cannot be written: the log boogie.por (nothing is done) and porosity itself.
TEST(PorosityFile, UnwritableFilesFail) {
    for (const char* blocked : {"boogie.por", "porosity"}) {
        SCOPED_TRACE(blocked);
        ProjectDir project;
        build_sloping_grid();
        write_file("geodata", terrain_over_cell({1.0}));
        ASSERT_EQ(mkdir(blocked, 0755), 0);
        EXPECT_EQ(makeporosity(), -1);
        if (std::string(blocked) == "porosity") {
            EXPECT_EQ(read_file("boogie.por"),
                      "NoGeo: 1\nNoGeo: 1\nCould not open file porosity\n");
        }
    }
}

// A point more than 8 m above or below the bed plane is most likely a misread level: the layer
// takes it, and the log shows the point and the cell's plane.
TEST(PorosityFile, SuspectHeightIsLogged) {
    ProjectDir project;
    build_sloping_grid();
    write_file("geodata", terrain_over_cell({9.0}));
    EXPECT_EQ(makeporosity(), 0);
    const std::string log = read_file("boogie.por");
    EXPECT_NE(log.find("i,j,delz = 3 3 9.000000\nii,xg,yg,zg = 1 3.100000e+00 3.100000e+00 "),
              std::string::npos)
        << log;
    EXPECT_NE(log.find("dist,radius,konst = 0.141421 1.000000 "), std::string::npos) << log;
    EXPECT_NE(log.find("xm,ym,zm = 3.000000 3.000000 -0.030000\n"), std::string::npos) << log;
}
