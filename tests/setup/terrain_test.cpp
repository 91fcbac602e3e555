// Terrain points of geodata and the bed interpolation from them: the records the reader takes
// and where it stops, its log boogie.bed, and the four interpolation methods checked against
// what they must reproduce (a plane, inverse-distance weights, exact values, quadrant means).
#include "common/arrays.h"
#include "common/control.h"
#include "common/exitstatus.h"
#include "common/grid.h"
#include "common/runstate.h"
#include "setup/setup.h"
#include "support/fixture.h"
#include "support/project.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

namespace {

struct TerrainPoint {
    double x;
    double y;
    double z;
};

std::string records(const std::vector<TerrainPoint>& points) {
    std::string text;
    char line[128];
    for (const TerrainPoint& p : points) {
        std::snprintf(line, sizeof line, "E %.17g %.17g %.17g\n", p.x, p.y, p.z);
        text += line;
    }
    return text;
}

std::string bedlog() {
    return read_file("boogie.bed");
}

bool bedlog_holds(const std::string& text) {
    return bedlog().find(text) != std::string::npos;
}

// A flat grid of 7 x 5 points, 2 m apart along i (x) and 1 m along j (y), its bed at a level
// that no method gives by chance.
constexpr double START_BED = -3.0;

void build_survey_grid() {
    Channel channel = straight_channel();
    channel.xnumber = 7;
    channel.ynumber = 5;
    channel.znumber = 4;
    channel.length = 12.0;
    channel.width = 4.0;
    ASSERT_TRUE(build_channel(channel));
    for (int i = 1; i <= xnumber; i++) {
        for (int j = 1; j <= ynumber; j++) {
            zc[i][j][1] = START_BED;
        }
    }
}

// A sloping plane, m.
double plane(double x, double y) {
    return 1.5 + 0.2 * x - 0.35 * y;
}

// Terrain points of the plane on a lattice staggered by half a grid spacing, reaching three
// spacings beyond the grid: every grid point has its nearest points symmetric around it.
std::vector<TerrainPoint> staggered_plane() {
    std::vector<TerrainPoint> points;
    for (int m = -3; m <= 9; m++) {
        for (int n = -3; n <= 7; n++) {
            const double x = (m + 0.5) * 2.0;
            const double y = (n + 0.5) * 1.0;
            points.push_back({x, y, plane(x, y)});
        }
    }
    return points;
}

void interpolate(int method) {
    bedinterp = method;
    bedinterpol();
}

} // namespace

// ---- Reading geodata ----

// Records are taken in file order up to the line that starts with the capital Z alone; lines of
// text between them are skipped and said. Entry 0 and the spare entries beyond the points
// stay 0.
TEST(TerrainPoints, RecordsAreReadUpToTheEndMark) {
    ProjectDir project;
    write_file("geodata", "survey 2019, levels in m\nE 1 2 3\nnote: next\nE 4 5 6\nZ E 7 8 9\n");
    readgeodata();
    ASSERT_EQ(ngeodata, 2);
    const double expected[3][3] = {{0, 0, 0}, {1, 2, 3}, {4, 5, 6}};
    for (int n = 0; n <= 2; n++) {
        EXPECT_EQ(xg[n], expected[n][0]);
        EXPECT_EQ(yg[n], expected[n][1]);
        EXPECT_EQ(zg[n], expected[n][2]);
    }
    EXPECT_EQ(xg[3], 0.0);
    EXPECT_EQ(zg[5002], 0.0);
    EXPECT_EQ(bedlog(), "Number of points in geodata file: 2\n"
                        "Number of points read from geodata file: 2\n"
                        "Read 2 terrain points from geodata, 2 line(s) of text skipped (line 1: "
                        "\"survey 2019, levels in m\")\n");
}

// A file without a record is reported; the table stays empty.
TEST(TerrainPoints, FileWithoutPointsIsReported) {
    ProjectDir project;
    write_file("geodata", "no points here\n");
    readgeodata();
    EXPECT_EQ(ngeodata, 0);
    EXPECT_EQ(bedlog(), "Number of points in geodata file: 0\n"
                        "\nProbable error in geodata file: no record \"E x y z\" in it\n"
                        "Number of points read from geodata file: 0\n"
                        "Read 0 terrain points from geodata, 1 line(s) of text skipped (line 1: "
                        "\"no points here\")\n");
}

// A record that cannot be read whole ends the run with its line and value, rather than ending
// the data there (the rows of the batch: tests/setup/userfiles_batch_test.cpp).
TEST(TerrainPointsDeathTest, RecordCutShortOrMistypedIsRefused) {
    for (const char* text : {"E 1 2 3\nE 1 2\nE 4 5 6\n", "E 1 2 3\nE 1 x 3\nE 4 5 6\n"}) {
        SCOPED_TRACE(text);
        ProjectDir project;
        write_file("geodata", text);
        EXPECT_EXIT(readgeodata(), ::testing::ExitedWithCode(shell_status(ExitStatus::file_value)),
                    "geodata, line 2");
    }
}

TEST(TerrainPoints, MissingFileIsLogged) {
    ProjectDir project;
    readgeodata();
    EXPECT_EQ(ngeodata, 0);
    EXPECT_EQ(bedlog(), "Could not open file geodata\n");
}

// Out of memory for the second of the three columns: the log gives the bytes of the first,
// 8 (points + 5002), and no table is loaded.
TEST(TerrainPoints, OutOfMemoryIsLogged) {
    ProjectDir project;
    write_file("geodata", "E 1 2 3\nE 4 5 6\nE 7 8 9\n");
    allocation_fail_at = 1; // no field array is allocated in this process before the table
    readgeodata();
    EXPECT_EQ(ngeodata, 0);
    EXPECT_EQ(bedlog(), "Number of points in geodata file: 3\n"
                        "Allocated 40040 byte when out of memory\n");
}

// A plan coordinate beyond 1e12 m is most likely a misread number: kept, but logged.
TEST(TerrainPoints, SuspectCoordinateIsLogged) {
    ProjectDir project;
    write_file("geodata", "E 2e12 0 1\nE 1 1 1\n");
    readgeodata();
    EXPECT_EQ(ngeodata, 2);
    EXPECT_EQ(xg[1], 2e12);
    EXPECT_TRUE(bedlog_holds("xg = 2.000000e+12\n"));
}

// ---- Bed interpolation ----

// Terrain points of a plane around every grid point in symmetric pairs: the nearest-quadrant
// method and both cross-section methods weight each pair so that a linear bed is reproduced
// exactly at every grid point, the end cross-sections and side lines included.
TEST(BedInterpolation, PlaneIsReproducedByTheLinearMethods) {
    for (const int method : {0, 2, 3}) {
        SCOPED_TRACE("method " + std::to_string(method));
        ProjectDir project;
        build_survey_grid();
        write_file("geodata", records(staggered_plane()));
        interpolate(method);
        for (int i = 1; i <= xnumber; i++) {
            for (int j = 1; j <= ynumber; j++) {
                EXPECT_NEAR(zc[i][j][1], plane(xc[i][j], yc[i][j]), 1e-12)
                    << "(" << i << ", " << j << ")";
            }
        }
        EXPECT_EQ(get_statustext(), "Finished bed interpolation");
    }
}

// Default method with points in the first and third quadrant only, at 1 m and 3 m on a line
// through the grid point, levels 10 and 20: inverse-distance weights give 0.75 10 + 0.25 20.
TEST(BedInterpolation, NearestPairIsWeightedByInverseDistance) {
    ProjectDir project;
    build_survey_grid();
    const double x0 = xc[3][3];
    const double y0 = yc[3][3];
    write_file("geodata", records({{x0 + 0.6, y0 + 0.8, 10.0}, {x0 - 1.8, y0 - 2.4, 20.0}}));
    interpolate(0);
    EXPECT_DOUBLE_EQ(zc[3][3][1], 12.5);
    EXPECT_TRUE(bedlog_holds("First:      3      3      1      0      2      0\n"));
}

// A grid point within interpolfactor of terrain points takes the level of the nearest of them.
TEST(BedInterpolation, NearbyPointGivesTheExactValue) {
    for (const int method : {0, 2, 3}) {
        SCOPED_TRACE("method " + std::to_string(method));
        ProjectDir project;
        build_survey_grid();
        const double x0 = xc[4][2];
        const double y0 = yc[4][2];
        std::vector<TerrainPoint> points = staggered_plane();
        points.push_back({x0 + 0.03, y0, 99.0});
        points.push_back({x0 + 0.01, y0 + 0.01, 77.0});
        points.push_back({x0 + 0.02, y0 + 0.02, 55.0});
        write_file("geodata", records(points));
        interpolate(method);
        EXPECT_EQ(zc[4][2][1], 77.0);
        EXPECT_TRUE(bedlog_holds("Using exact value for 4 2: 99.000000\n"));
        EXPECT_TRUE(bedlog_holds("Using exact value for 4 2: 77.000000\n"));
        EXPECT_FALSE(bedlog_holds("Using exact value for 4 2: 55.000000\n"));
        EXPECT_NEAR(zc[1][1][1], plane(xc[1][1], yc[1][1]), 1e-12);
    }
}

// F 47 sets how near a terrain point must lie to give a grid point its level exactly: nearer
// than interpolfactor it does, farther the methods interpolate (the nearest plane points lie
// 1.12 m from every grid point, beyond every reach below).
TEST(BedInterpolation, ExactValueReachesAsFarAsInterpolfactor) {
    struct Reach {
        double factor; // m, F 47
        double offset; // m, from the grid point to the added terrain point
        bool exact;
    };
    for (const Reach r : {Reach{0.05, 0.3, false}, Reach{0.5, 0.3, true}, Reach{0.5, 0.7, false},
                          Reach{1.0, 0.7, true}}) {
        for (const int method : {0, 2, 3}) {
            SCOPED_TRACE("F 47 " + std::to_string(r.factor) + ", a point " +
                         std::to_string(r.offset) + " m away, method " + std::to_string(method));
            ProjectDir project;
            build_survey_grid();
            std::vector<TerrainPoint> points = staggered_plane();
            points.push_back({xc[4][2] + 0.6 * r.offset, yc[4][2] + 0.8 * r.offset, 99.0});
            write_file("geodata", records(points));
            interpolfactor = r.factor;
            interpolate(method);
            interpolfactor = 0.05;
            if (r.exact) {
                EXPECT_EQ(zc[4][2][1], 99.0);
                EXPECT_TRUE(bedlog_holds("Using exact value for 4 2: 99.000000\n"));
            } else {
                EXPECT_NE(zc[4][2][1], 99.0);
                EXPECT_FALSE(bedlog_holds("Using exact value for 4 2"));
            }
            EXPECT_NEAR(zc[1][1][1], plane(xc[1][1], yc[1][1]), 1e-12);
        }
    }
}

// Minimum method: one point in each quadrant inside the search radius gives the mean of the
// four levels (each point is its quadrant's mean and lowest level); points on one side only
// give the mean over the quadrants that hold them; a grid point with no point in reach keeps
// its level.
TEST(BedInterpolation, MinimumMethodAveragesQuadrants) {
    ProjectDir project;
    build_survey_grid();
    const double x0 = xc[3][3];
    const double y0 = yc[3][3];
    write_file("geodata", records({{x0 - 0.5, y0 + 0.3, 1.0},
                                   {x0 + 0.5, y0 + 0.3, 2.0},
                                   {x0 - 0.5, y0 - 0.3, 4.0},
                                   {x0 + 0.5, y0 - 0.3, 9.0}}));
    interpolate(1);
    EXPECT_DOUBLE_EQ(zc[3][3][1], 4.0);
    EXPECT_TRUE(bedlog_holds("Internal:      3      3      1      1      1      1\n"));
    // From (2, 3) all four lie ahead: quadrant 1 holds levels 1 and 2 (mean 1.5, lowest 1),
    // quadrant 4 levels 4 and 9 (mean 6.5, lowest 4): ((1.5 + 1) / 2 + (6.5 + 4) / 2) / 2.
    EXPECT_DOUBLE_EQ(zc[2][3][1], 3.25);
    EXPECT_TRUE(bedlog_holds("Warning, using scewed value for i,j= 2 3\n"));
    EXPECT_EQ(zc[7][5][1], START_BED);
    EXPECT_TRUE(bedlog_holds("Could not use internal intepolation for i,j=7 5\n"));
}

// The side lines take the search radius of the point next to them on their cross-section, so
// that their first point finds the terrain points around it too.
TEST(BedInterpolation, MinimumMethodReachesTheSideLines) {
    ProjectDir project;
    build_survey_grid();
    write_file("geodata", records(staggered_plane()));
    interpolate(1);
    for (int i = 1; i <= xnumber; i++) {
        for (const int j : {1, ynumber}) {
            EXPECT_NE(zc[i][j][1], START_BED) << "(" << i << ", " << j << ")";
        }
    }
}

// A method number outside 0..3 changes no bed level; the status texts still run to their end
// and the log receives nothing from the interpolation.
TEST(BedInterpolation, UnknownMethodChangesNothing) {
    ProjectDir project;
    build_survey_grid();
    write_file("geodata", records(staggered_plane()));
    readgeodata();
    const std::string logbefore = bedlog();
    interpolate(5);
    for (int i = 1; i <= xnumber; i++) {
        for (int j = 1; j <= ynumber; j++) {
            EXPECT_EQ(zc[i][j][1], START_BED);
        }
    }
    EXPECT_EQ(get_statustext(), "Finished bed interpolation");
    EXPECT_EQ(bedlog(), logbefore);
}

// Without geodata the table stays empty: the default method sets every level to 0 with a
// warning, the minimum method leaves every level, the cross-section methods set 0.
TEST(BedInterpolation, MissingTerrainFile) {
    struct Case {
        int method;
        double level;
        const char* line;
    };
    for (const Case c : {Case{0, 0.0, "Warning, null value first loop for i,j=7 5\n"},
                         Case{1, START_BED, "Could not use internal intepolation for i,j=7 5\n"},
                         Case{2, 0.0, "Internal:      7      5      0      0      0      0\n"},
                         Case{3, 0.0, "Internal:      7      5      0      0      0      0\n"}}) {
        SCOPED_TRACE("method " + std::to_string(c.method));
        ProjectDir project;
        build_survey_grid();
        interpolate(c.method);
        EXPECT_EQ(ngeodata, 0);
        for (int i = 1; i <= xnumber; i++) {
            for (int j = 1; j <= ynumber; j++) {
                EXPECT_EQ(zc[i][j][1], c.level);
            }
        }
        EXPECT_EQ(bedlog().rfind("Could not open file geodata\n", 0), 0u);
        EXPECT_TRUE(bedlog_holds(c.line));
        // Every grid point lies outside the (absent) terrain points, and the status says so.
        const std::string what = c.method == 1 ? "kept their bed level" : "got the bed level 0";
        EXPECT_EQ(get_statustext(),
                  "Finished bed interpolation: 35 grid points outside the terrain points, 35 " +
                      what);
        EXPECT_TRUE(bedlog_holds("35 grid points outside the terrain points, 35 " + what + "\n"));
    }
}

// A bank point dragged beyond the terrain points (y = 20 m over points that end at 7.5 m) has
// no terrain point on its far side: the default method gives it the bed level 0 among
// neighbours on the plane, the minimum method keeps its level. Either way the status line
// (which the text view shows) and boogie.bed name the number of such points, and the routine
// returns it; the other points are interpolated as before.
TEST(BedInterpolation, PointOutsideTheTerrainPointsIsCounted) {
    struct Case {
        int method;
        double level;
        const char* what;
    };
    for (const Case c :
         {Case{0, 0.0, "got the bed level 0"}, Case{1, START_BED, "kept their bed level"}}) {
        SCOPED_TRACE("method " + std::to_string(c.method));
        ProjectDir project;
        build_survey_grid();
        write_file("geodata", records(staggered_plane()));
        bedinterp = c.method;
        // Every grid point among the terrain points: a terrain point in each quadrant.
        const BedInterpolation among = bedinterpol();
        EXPECT_EQ(among.points, 35);
        EXPECT_EQ(among.outside, 0);
        EXPECT_EQ(among.withoutlevel, 0);
        const double level = zc[4][5][1];
        zc[4][5][1] = START_BED;
        yc[4][5] = 20.0;
        const BedInterpolation done = bedinterpol();
        EXPECT_EQ(done.points, 35);
        EXPECT_EQ(done.outside, 1);
        EXPECT_EQ(done.withoutlevel, 1);
        EXPECT_NE(level, START_BED);
        EXPECT_EQ(zc[4][5][1], c.level);
        const std::string said =
            std::string("1 grid points outside the terrain points, 1 ") + c.what;
        EXPECT_EQ(get_statustext(), "Finished bed interpolation: " + said);
        EXPECT_TRUE(bedlog_holds(said + "\n"));
        if (c.method == 0) {
            EXPECT_NEAR(zc[4][4][1], plane(xc[4][4], yc[4][4]), 1e-12);
        }
    }
}
