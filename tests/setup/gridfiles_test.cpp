// Grid files: koordina and koomin as the control-file reader ends with them, koordina.new and
// koosurf written back, and the finished grid of koosurf and xcyc.
#include "common/arrays.h"
#include "common/control.h"
#include "common/exitstatus.h"
#include "common/grid.h"
#include "common/log.h"
#include "common/runstate.h"
#include "setup/setup.h"
#include "support/fixture.h"
#include "support/project.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <iomanip>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Parameters of data sets that a test gives directly, applied by kread after its first pass
// (before the grid is read).
std::function<void()> gridparameters;
void apply_gridparameters() {
    if (gridparameters) {
        gridparameters();
    }
}

// A project read as at start-up: empty pointer table, then kread.
void read_project(int x, int y, int z, const std::function<void()>& parameters) {
    clearpointers();
    write_file("control", "G 1 " + std::to_string(x) + " " + std::to_string(y) + " " +
                              std::to_string(z) + " 1\n");
    gridparameters = parameters;
    kread_before_second_pass = apply_gridparameters;
    kread();
}

void set_distribution(const std::vector<double>& percent) {
    for (std::size_t k = 0; k < percent.size(); k++) {
        zdistribution[k + 1] = percent[k];
    }
}

struct Point {
    int i, j;
    double x, y, bed;
};

std::string five_numbers(const std::vector<Point>& points) {
    std::string text;
    char line[128];
    for (const Point& p : points) {
        std::snprintf(line, sizeof line, "%d %d %f %f %f\n", p.i, p.j, p.x, p.y, p.bed);
        text += line;
    }
    return text;
}

// Every point of an x by y grid at x = 10 i, y = j, with the given bed.
std::vector<Point> flat_points(int x, int y, double bed) {
    std::vector<Point> points;
    for (int i = 1; i <= x; i++) {
        for (int j = 1; j <= y; j++) {
            points.push_back({i, j, 10.0 * i, 1.0 * j, bed});
        }
    }
    return points;
}

} // namespace

// A 4 x 4 x 4 grid, beds 1.0, water level 2.0, G 3 = 0 50 75 100: every line 1.0 1.5 1.75 2.0.
// A bed of 2.5 in the fifth line lifts the one surface to 2.51 from that line on.
TEST(Koordina, FiveNumberLevelsFollowTheDistributionAndTheRaisedSurface) {
    ProjectDir project;
    std::vector<Point> points = flat_points(4, 4, 1.0);
    points[4].bed = 2.5; // line 5: point (2, 1)
    write_file("koordina", five_numbers(points));
    read_project(4, 4, 4, [] {
        set_distribution({0, 50, 75, 100});
        waterlevel = 2.0;
    });
    const double before[] = {0, 1.0, 1.5, 1.75, 2.0};
    for (int k = 1; k <= 4; k++) {
        EXPECT_DOUBLE_EQ(zc[1][4][k], before[k]); // line 4
    }
    EXPECT_DOUBLE_EQ(zc[2][1][1], 2.5);
    EXPECT_NEAR(zc[2][1][4], 2.51, 1e-12);
    for (int k = 1; k <= 4; k++) { // line 6: bed 1.0 under the raised surface
        EXPECT_NEAR(zc[2][2][k], 1.0 + zdistribution[k] / 100.0 * 1.51, 1e-12);
    }
    EXPECT_DOUBLE_EQ(xc[3][2], 30.0);
    EXPECT_DOUBLE_EQ(yc[3][2], 2.0);
    EXPECT_EQ(get_statustext(), " Have read data file    ");
}

TEST(Koordina, SixNumbersGiveBedAndSurfacePerLine) {
    ProjectDir project;
    std::string text;
    for (int i = 1; i <= 4; i++) {
        for (int j = 1; j <= 4; j++) {
            text += std::to_string(i) + " " + std::to_string(j) + " 1.0 2.0 " +
                    std::to_string(-0.1 * i) + " " + std::to_string(1.0 + 0.2 * j) + "\n";
        }
    }
    write_file("koordina", text);
    read_project(4, 4, 4, [] {
        set_distribution({0, 20, 60, 100});
        koordinaformat = 0;
    });
    for (int k = 1; k <= 4; k++) {
        EXPECT_NEAR(zc[3][2][k], -0.3 + zdistribution[k] / 100.0 * (1.4 + 0.3), 1e-12);
    }
    EXPECT_DOUBLE_EQ(zc[3][2][0], zc[3][2][1]);
}

// A point beyond the grid (a file of a longer or wider grid, or of a grid numbered from 0) is
// refused with its line and index, before the grid is used; i = xnumber + 1 bounds no cell.
TEST(KoordinaDeathTest, PointsOffTheGridAreRefused) {
    struct Case {
        Point point;
        const char* message;
    };
    const Case cases[] = {
        {{5, 1, 50.0, 1.0, 0.3}, "koordina, line 17: value 5 must lie within 1..4 \\(i, "},
        {{2, 5, 50.0, 1.0, 0.3}, "koordina, line 17: value 5 must lie within 1..4 \\(j, "},
        {{0, 2, 99.0, 99.0, 0.0}, "koordina, line 17: value 0 must lie within 1..4 \\(i, "},
        {{3, -1, 99.0, 99.0, 0.0}, "koordina, line 17: value -1 must lie within 1..4 \\(j, "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        ProjectDir project;
        std::vector<Point> points = flat_points(4, 4, 0.0);
        points.push_back(c.point);
        write_file("koordina", five_numbers(points));
        EXPECT_EXIT(read_project(4, 4, 4,
                                 [] {
                                     set_distribution({0, 30, 60, 100});
                                 }),
                    ::testing::ExitedWithCode(shell_status(ExitStatus::project_data)), c.message);
    }
}

TEST(KoordinaDeathTest, TooFewPointsEndTheRun) {
    ProjectDir project;
    std::vector<Point> points = flat_points(4, 4, 0.0);
    points.pop_back();
    write_file("koordina", five_numbers(points));
    EXPECT_EXIT(read_project(4, 4, 4, nullptr),
                ::testing::ExitedWithCode(shell_status(ExitStatus::project_data)),
                "Error in reading koordina file\nHave only read 15 coordinates in koordina "
                "file\nNecessary coordinates: 16\n");
}

TEST(KoordinaDeathTest, MissingKoordinaEndsTheRun) {
    ProjectDir project;
    EXPECT_EXIT({ read_project(4, 4, 4, nullptr); },
                ::testing::ExitedWithCode(shell_status(ExitStatus::project_file)),
                "Error, cannot open file 'koordina'\n");
}

// F 7 D: the file holds cross-sections 1..3 of a five-section grid; F 7 J the same across.
TEST(Koordina, EveryOtherCrossSectionOrPointIsFilledIn) {
    {
        ProjectDir project;
        write_file("koordina", five_numbers(flat_points(3, 4, 0.0)));
        read_project(5, 4, 4, [] {
            set_distribution({0, 40, 70, 100});
            waterlevel = 1.0;
            optionD = 1;
        });
        const double expected[] = {0, 10.0, 15.0, 20.0, 25.0, 30.0};
        for (int i = 1; i <= 5; i++) {
            EXPECT_DOUBLE_EQ(xc[i][3], expected[i]) << "cross-section " << i;
            EXPECT_DOUBLE_EQ(zc[i][3][4], 1.0);
        }
    }
    {
        ProjectDir project;
        std::vector<Point> points = flat_points(4, 3, 0.0);
        for (Point& p : points) {
            p.bed = -0.1 * p.j;
        }
        write_file("koordina", five_numbers(points));
        read_project(4, 5, 4, [] {
            set_distribution({0, 40, 70, 100});
            waterlevel = 1.0;
            optionJ = 1;
        });
        const double expected[] = {0, 1.0, 1.5, 2.0, 2.5, 3.0};
        for (int j = 1; j <= 5; j++) {
            EXPECT_DOUBLE_EQ(yc[2][j], expected[j]) << "point " << j;
            EXPECT_DOUBLE_EQ(zc[2][j][1], -0.1 * expected[j]);
        }
    }
}

// Spreading an even count would leave the last cross-section (point) at the origin.
TEST(KoordinaDeathTest, EvenCountCannotBeSpread) {
    struct Case {
        const char* name;
        int x, y;
        std::function<void()> option;
        const char* message;
    };
    const Case cases[] = {
        {"D", 6, 5, [] { optionD = 1; },
         "Error in reading koordina file\nF 7 D needs an odd number of cross-sections, "
         "xnumber = 6\n"},
        {"J", 5, 4, [] { optionJ = 1; },
         "Error in reading koordina file\nF 7 J needs an odd number of points, ynumber = 4\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ProjectDir project;
        write_file("koordina", five_numbers(flat_points(c.x, c.y, 0.0)));
        EXPECT_EXIT(read_project(c.x, c.y, 4, c.option),
                    ::testing::ExitedWithCode(shell_status(ExitStatus::project_data)), c.message);
    }
}

// G 16 boxes take their own distribution between the bed and surface of each column.
TEST(Koordina, ColumnBoxesTakeTheirOwnDistribution) {
    ProjectDir project;
    write_file("koordina", five_numbers(flat_points(4, 4, 0.0)));
    read_project(4, 4, 4, [] {
        set_distribution({0, 50, 75, 100});
        waterlevel = 2.0;
        ColumndistNo = 1;
        Columndist[0] = {2, 3, 1, 2, {0, 0, 10, 20, 100}};
    });
    EXPECT_DOUBLE_EQ(zc[2][1][2], 0.2);
    EXPECT_DOUBLE_EQ(zc[3][2][3], 0.4);
    EXPECT_DOUBLE_EQ(zc[3][2][4], 2.0);
    EXPECT_DOUBLE_EQ(zc[4][2][2], 1.0);
    EXPECT_DOUBLE_EQ(zc[3][3][2], 1.0);
}

// The initial bed of the border lines is that of the nearest interior line; the fixed bed by
// F 41, F 42 (the later decides) or 10000 m below; koomin points replace it.
TEST(Koordina, BedLevelsAndFixedBed) {
    struct Case {
        const char* name;
        int source;
        const char* koomin;
        double fixed22, fixed34;
    };
    const Case cases[] = {
        {"neither F 41 nor F 42", 0, nullptr, -0.2 - 10000.0, -0.3 - 10000.0},
        {"F 41 later", 41, nullptr, -0.2 - 2.0, -0.3 - 2.0},
        {"F 42 later", 42, nullptr, -5.0, -5.0},
        {"F 42 with koomin", 42, "2 2 0 0 -1.5\n3 4 0 0 -1.25\n4 1 0 0 -7\n", -1.5, -1.25},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ProjectDir project;
        std::vector<Point> points = flat_points(4, 4, 0.0);
        for (Point& p : points) {
            p.bed = -0.1 * p.i;
        }
        write_file("koordina", five_numbers(points));
        if (c.koomin != nullptr) {
            write_file("koomin", c.koomin);
        }
        const int source = c.source;
        read_project(4, 4, 4, [source] {
            set_distribution({0, 50, 75, 100});
            waterlevel = 1.0;
            erodibledepth = 2.0;
            fixedbedlevel = -5.0;
            fixedbedsource = source;
        });
        EXPECT_DOUBLE_EQ(bedlevels[3][2][2], c.fixed22);
        EXPECT_DOUBLE_EQ(bedlevels[3][3][4], c.fixed34);
        EXPECT_DOUBLE_EQ(bedlevels[0][0][0], -0.1);
        EXPECT_DOUBLE_EQ(bedlevels[0][5][5], -0.4);
        EXPECT_DOUBLE_EQ(bedlevels[0][3][2], -0.3);
        EXPECT_DOUBLE_EQ(zc[3][2][0], -0.3);
        EXPECT_DOUBLE_EQ(xc3d[3][2][4], 30.0);
        EXPECT_DOUBLE_EQ(yc3d[3][2][0], 2.0);
    }
}

// Under F 7 D (F 7 J) koomin, like koordina, gives every other cross-section (point): its
// levels are spread the same way, the lines between taking the mean of their neighbours.
TEST(Koordina, KoominIsSpreadLikeTheGrid) {
    struct Case {
        const char* name;
        int x, y;
        std::function<void()> option;
        double (*fixed)(int n); // the fixed bed of line n of the spread direction
    };
    const Case cases[] = {
        {"D", 5, 4, [] { optionD = 1; }, [](int n) { return bedlevels[3][n][2]; }},
        {"J", 4, 5, [] { optionJ = 1; }, [](int n) { return bedlevels[3][2][n]; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ProjectDir project;
        const bool alongi = c.x == 5;
        write_file("koordina", five_numbers(flat_points(alongi ? 3 : 4, alongi ? 4 : 3, 0.0)));
        write_file("koomin", alongi ? "1 2 0 0 -1\n2 2 0 0 -2\n3 2 0 0 -3\n"
                                    : "2 1 0 0 -1\n2 2 0 0 -2\n2 3 0 0 -3\n");
        const std::function<void()> option = c.option;
        read_project(c.x, c.y, 4, [option] {
            set_distribution({0, 40, 70, 100});
            waterlevel = 1.0;
            option();
        });
        const double expected[] = {0, -1.0, -1.5, -2.0, -2.5, -3.0};
        for (int n = 1; n <= 5; n++) {
            EXPECT_DOUBLE_EQ(c.fixed(n), expected[n]) << "line " << n;
        }
    }
}

TEST(KoordinaDeathTest, KoominWithTwoLinesEndsTheRun) {
    ProjectDir project;
    write_file("koordina", five_numbers(flat_points(4, 4, 0.0)));
    write_file("koomin", "1 1 0 0 -1\n2 2 0 0 -1\n");
    EXPECT_EXIT(read_project(4, 4, 4, nullptr),
                ::testing::ExitedWithCode(shell_status(ExitStatus::project_data)),
                "Error in reading koomin file: only 2 points are read\n");
}

// koordina.new holds the grid in the koordina layout: five numbers with K 2 = 1, else six.
// Read back as the project's koordina it gives the same grid.
TEST(GridFiles, KoordinaNewReadsBackAsTheSameGrid) {
    for (int format : {1, 0}) {
        SCOPED_TRACE(format);
        ProjectDir project;
        Channel channel = skewed_channel();
        ASSERT_TRUE(build_channel(channel));
        koordinaformat = format;
        writekoordina();
        EXPECT_FALSE(file_exists("koosurf")); // only with F 36 = 1
        const std::string written = read_file("koordina.new");
        std::istringstream lines(written);
        std::string first;
        std::getline(lines, first);
        std::istringstream numbers(first);
        int count = 0;
        for (std::string number; numbers >> number;) {
            count++;
        }
        EXPECT_EQ(count, format == 1 ? 5 : 6);
        EXPECT_EQ(first.substr(0, 4), "1 1 ");

        std::vector<double> x, y, bed, surface;
        for (int i = 1; i <= xnumber; i++) {
            for (int j = 1; j <= ynumber; j++) {
                x.push_back(xc[i][j]);
                y.push_back(yc[i][j]);
                bed.push_back(zc[i][j][1]);
                surface.push_back(zc[i][j][znumber]);
            }
        }
        std::vector<double> percent(zdistribution + 1, zdistribution + znumber + 1);
        const double level = waterlevel;
        clearpointers();
        write_file("koordina", written);
        read_project(channel.xnumber, channel.ynumber, channel.znumber, [&] {
            koordinaformat = format;
            set_distribution(percent);
            waterlevel = level;
        });
        std::size_t n = 0;
        for (int i = 1; i <= xnumber; i++) {
            for (int j = 1; j <= ynumber; j++, n++) {
                EXPECT_NEAR(xc[i][j], x[n], 1e-6);
                EXPECT_NEAR(yc[i][j], y[n], 1e-6);
                EXPECT_NEAR(zc[i][j][1], bed[n], 1e-6);
                if (format == 0) {
                    EXPECT_NEAR(zc[i][j][znumber], surface[n], 1e-6);
                }
            }
        }
    }
}

TEST(GridFiles, KoosurfWrittenWithTheSurfaceMode) {
    ProjectDir project;
    ASSERT_TRUE(build_channel(skewed_channel()));
    surfacemode = 1;
    zc[2][3][0] = -0.75;
    writekoordina();
    ASSERT_TRUE(file_exists("koosurf"));
    const std::string text = read_file("koosurf");
    int i = 0, j = 0, records = 0;
    double x = 0, y = 0, bed = 0, surface = 0;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line); records++) {
        ASSERT_EQ(
            std::sscanf(line.c_str(), "%d %d %lf %lf %lf %lf", &i, &j, &x, &y, &bed, &surface), 6);
        EXPECT_NEAR(bed, zc[i][j][0], 1e-6);
        EXPECT_NEAR(surface, zc[i][j][znumber], 1e-6);
    }
    EXPECT_EQ(records, xnumber * ynumber);
    EXPECT_NE(text.find("2 3 "), std::string::npos);
    EXPECT_NE(text.find(" -0.750000 "), std::string::npos);
}

namespace {

// The finished grid of a tilted channel whose lines lean along x with height (x + 0.1 z).
double lean_x(int i, int j, int k) {
    return 2.0 * i + 0.1 * (0.5 * k);
}
double lean_y(int i, int j, int k) {
    return 1.0 * j;
}
double lean_z(int i, int j, int k) {
    return -0.02 * i + 0.5 * (k - 1);
}

// The grid in memory takes the plan positions of the lean grid of xcyc_text, as koordina gave
// them to the run that wrote it: an xcyc fits only the reach it was written on.
void lay_lean_plan() {
    for (int i = 1; i <= xnumber; i++) {
        for (int j = 1; j <= ynumber; j++) {
            xc[i][j] = lean_x(i, j, 1);
            yc[i][j] = lean_y(i, j, 1);
        }
    }
}

// koosurf in the layout of the writers: i, j, x, y, bed, surface per grid line, on the plan of
// the lean grid (its lines' feet within 0.05 m) moved by shift along x: a koosurf fits only the
// reach it was written on.
std::string koosurf_text(int x, int y, double shift) {
    std::string text;
    char line[160];
    for (int i = 1; i <= x; i++) {
        for (int j = 1; j <= y; j++) {
            std::snprintf(line, sizeof line, "%d %d %lf %lf %lf %lf\n", i, j, 2.0 * i + shift,
                          1.0 * j, -0.1 * i, 2.0 - 0.1 * i);
            text += line;
        }
    }
    return text;
}

// xcyc in the layout of the writer: the header, then x, y and z of every point, i outermost,
// k innermost, a line break after the 8th, 16th and 24th value of a line and after its last.
std::string xcyc_text(int x, int y, int z, std::size_t keep = std::string::npos) {
    std::ostringstream text;
    // The grid sizes, then numbers the reader passes over.
    text << std::setprecision(17) << x << " " << y << " " << z
         << "\n4 5\n6 7\n0.1 0.2 0.3 0.4 0.5 0.6\n";
    for (int g = 0; g < 4; g++) {
        text << "1 2 3 4 5 6\n";
    }
    text << "7 8 9\n1.5 2.5 3.5 4.5\n";
    for (int j = 2; j <= y; j++) {
        for (int k = 2; k <= z; k++) {
            text << "0.25 0.5 0.75 1.0\n";
        }
    }
    for (auto coordinate : {lean_x, lean_y, lean_z}) {
        for (int i = 1; i <= x; i++) {
            for (int j = 1; j <= y; j++) {
                for (int k = 1; k <= z; k++) {
                    text << coordinate(i, j, k) << " ";
                    if (k % 8 == 0 || k == z) {
                        text << "\n";
                    }
                }
            }
        }
    }
    return text.str().substr(0, keep);
}

} // namespace

TEST(GridFiles, KoosurfAndXcycGiveTheFinishedGrid) {
    ProjectDir project;
    Channel channel = straight_channel();
    channel.znumber = 9; // two line breaks inside a line of xcyc
    ASSERT_TRUE(build_channel(channel));
    lay_lean_plan();
    write_file("koosurf", koosurf_text(xnumber, ynumber, 0.0));
    write_file("xcyc", xcyc_text(xnumber, ynumber, znumber));
    boogie_truncate();
    readxcyc();
    for (int i = 1; i <= xnumber; i++) {
        for (int j = 1; j <= ynumber; j++) {
            for (int k = 1; k <= znumber; k++) {
                EXPECT_DOUBLE_EQ(xc3d[i][j][k], lean_x(i, j, k));
                EXPECT_DOUBLE_EQ(yc3d[i][j][k], lean_y(i, j, k));
                EXPECT_DOUBLE_EQ(zc[i][j][k], lean_z(i, j, k));
            }
            EXPECT_DOUBLE_EQ(xc[i][j], lean_x(i, j, 1));
            EXPECT_NEAR(zc[i][j][0], -0.1 * i, 1e-12); // the bed of koosurf
        }
    }
    EXPECT_EQ(read_file("boogie"), "Have used file 'koosurf'\nReading data from xcyc\n");
    EXPECT_EQ(get_statustext(), "have read xcyc/koosurf ");
}

// koosurf alone makes every line vertical with its levels by G 3 between bed and surface.
TEST(GridFiles, KoosurfAloneMakesVerticalLines) {
    ProjectDir project;
    Channel channel = skewed_channel();
    ASSERT_TRUE(build_channel(channel));
    lay_lean_plan();
    write_file("koosurf", koosurf_text(xnumber, ynumber, 0.25));
    boogie_truncate();
    const double ghostbefore = xc[0][2]; // the metric's ghost copy of line 1
    readxcyc();
    for (int i = 1; i <= xnumber; i++) {
        for (int j = 1; j <= ynumber; j++) {
            const double bed = -0.1 * i;
            const double surface = 2.0 - 0.1 * i;
            for (int k = 1; k <= znumber; k++) {
                EXPECT_DOUBLE_EQ(xc3d[i][j][k], 2.0 * i + 0.25);
                EXPECT_DOUBLE_EQ(yc3d[i][j][k], 1.0 * j);
                EXPECT_NEAR(zc[i][j][k], bed + zdistribution[k] / 100.0 * (surface - bed), 1e-12);
            }
            EXPECT_NEAR(zc[i][j][znumber], surface, 1e-12);
        }
    }
    EXPECT_EQ(xc[0][2], ghostbefore);
    EXPECT_EQ(read_file("boogie"), "Have used file 'koosurf'\ncannot open file 'xcyc' \n");
}

// Its writer saves the grid lines 1..xnumber by 1..ynumber: a record of another line (0, or a
// ghost line of a longer or wider grid), before or behind those of the grid, refuses the file
// with its line and index instead of being skipped or stored on a ghost line.
TEST(GridFiles, KoosurfRecordOffTheGridRefusesTheFile) {
    const struct {
        bool first; // the record stands before those of the grid
        const char* record;
        const char* cause;
    } cases[] = {
        {true, "0 2 1.0 1.0 -0.1 1.9", "koosurf, line 1: value 0 must lie within 1..6 \\(i,"},
        {false, "7 2 14.0 1.0 -0.7 1.3", "koosurf, line 31: value 7 must lie within 1..6 \\(i,"},
        {false, "3 6 6.0 6.0 -0.3 1.7", "koosurf, line 31: value 6 must lie within 1..5 \\(j,"},
        {true, "3 -1 6.0 -1.0 -0.3 1.7", "koosurf, line 1: value -1 must lie within 1..5"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.record);
        ProjectDir project;
        ASSERT_TRUE(build_channel(straight_channel()));
        const std::string grid = koosurf_text(xnumber, ynumber, 0.0);
        write_file("koosurf",
                   c.first ? c.record + std::string("\n") + grid : grid + c.record + "\n");
        EXPECT_EXIT(readxcyc(), ::testing::ExitedWithCode(shell_status(ExitStatus::project_data)),
                    c.cause);
    }
}

TEST(GridFiles, XcycAloneTakesTheLowestPointAsBed) {
    ProjectDir project;
    ASSERT_TRUE(build_channel(straight_channel()));
    lay_lean_plan();
    write_file("xcyc", xcyc_text(xnumber, ynumber, znumber));
    boogie_truncate();
    readxcyc();
    EXPECT_DOUBLE_EQ(zc[3][2][0], lean_z(3, 2, 1));
    EXPECT_DOUBLE_EQ(zc[3][2][4], lean_z(3, 2, 4));
    EXPECT_EQ(read_file("boogie"), "Have not used file 'koosurf'\nReading data from xcyc\n");
}

// Neither file: the grid stays as it was. A short xcyc is refused whole before a point moves,
// its cause naming the first coordinate it lacks.
TEST(GridFiles, MissingOrShortFilesLeaveTheGrid) {
    ProjectDir project;
    Channel channel = skewed_channel();
    ASSERT_TRUE(build_channel(channel));
    boogie_truncate();
    readxcyc();
    EXPECT_DOUBLE_EQ(xc[3][2], channel_x(channel, 3, 2));
    EXPECT_DOUBLE_EQ(zc[3][2][1], channel_bed(channel, 3, 2));
    EXPECT_EQ(read_file("boogie"), "Have not used file 'koosurf'\ncannot open file 'xcyc' \n");
    EXPECT_EQ(get_statustext(), "have read xcyc/koosurf ");

    // The x values of the first two cross-sections only, the second cut inside line (2, 1).
    const std::string full = xcyc_text(xnumber, ynumber, znumber);
    std::size_t cut = 0;
    for (int skip = 0; skip < 10 + (ynumber - 1) * (znumber - 1); skip++) {
        cut = full.find('\n', cut) + 1; // header lines
    }
    for (int line = 0; line < ynumber; line++) { // one line per grid line of 5 points
        cut = full.find('\n', cut) + 1;
    }
    write_file("xcyc", full.substr(0, full.find(' ', cut) + 1));
    const std::string fault = grid_files_fault();
    EXPECT_EQ(fault.rfind("xcyc is cut short: it gives 26 of the 450 coordinates of the grid 6 x 5 "
                          "x 5 (x, y and z of every point); the first missing is x of point "
                          "(2, 1, 2)",
                          0),
              0u)
        << fault;
    EXPECT_EXIT(readxcyc(), ::testing::ExitedWithCode(shell_status(ExitStatus::project_data)),
                "xcyc is cut short");
    EXPECT_DOUBLE_EQ(xc3d[1][3][2], channel_x(channel, 1, 3));
    EXPECT_DOUBLE_EQ(xc[4][3], channel_x(channel, 4, 3));
}

// With F 7 X the control-file reader ends with the finished grid.
TEST(GridFiles, OptionXReadsTheFinishedGridAfterKoordina) {
    ProjectDir project;
    // koordina of the reach the xcyc was written on.
    std::ostringstream koordina;
    for (int i = 1; i <= 4; i++) {
        for (int j = 1; j <= 4; j++) {
            koordina << i << ' ' << j << ' ' << lean_x(i, j, 1) << ' ' << lean_y(i, j, 1)
                     << " 0.0\n";
        }
    }
    write_file("koordina", koordina.str());
    write_file("xcyc", xcyc_text(4, 4, 4));
    read_project(4, 4, 4, [] {
        set_distribution({0, 50, 75, 100});
        optionX = 1;
    });
    EXPECT_DOUBLE_EQ(xc3d[2][3][4], lean_x(2, 3, 4));
    EXPECT_DOUBLE_EQ(xc[2][3], lean_x(2, 3, 1));
    EXPECT_DOUBLE_EQ(zc[2][3][0], lean_z(2, 3, 1));
    EXPECT_NE(read_file("boogie").find("Reading data from xcyc\n"), std::string::npos);
}

TEST(GridFilesDeathTest, FinishedGridNeedsTheLog) {
    ProjectDir project;
    ASSERT_TRUE(build_channel(straight_channel()));
    std::remove("boogie");
    ASSERT_EQ(run_command("mkdir boogie"), 0);
    EXPECT_EXIT(readxcyc(), ::testing::ExitedWithCode(shell_status(ExitStatus::file_access)), "");
}

// The data sets of the control file reach the grid reader: F 7 D spreads the cross-sections,
// the later of F 41 and F 42 sets the fixed bed.
TEST(Koordina, ControlFileOptionsReachTheGrid) {
    const char* orders[] = {"F 41 2\nF 42 -5\n", "F 42 -5\nF 41 2\n"};
    const double fixed[] = {-5.0, -2.0};
    for (int n = 0; n < 2; n++) {
        SCOPED_TRACE(orders[n]);
        ProjectDir project;
        clearpointers();
        write_file("control", std::string("G 1 5 4 4 1\nF 7 D\n") + orders[n]);
        write_file("koordina", five_numbers(flat_points(3, 4, 0.0)));
        kread_before_second_pass = nullptr;
        kread();
        EXPECT_DOUBLE_EQ(xc[4][2], 25.0);
        EXPECT_DOUBLE_EQ(bedlevels[3][4][2], fixed[n]);
    }
}

// The example project loads completely: every point of its koordina with the levels of its
// G 3 distribution up to the W 1 surface, the fixed bed 10000 m below the bed (neither F 41
// nor F 42), and the arrays of a steady run.
TEST(Koordina, ExampleProjectLoadsCompletely) {
    ProjectDir project;
    const std::string example = std::string(NORUK_SOURCE_DIR) + "/examples/channel/";
    write_file("control", read_file(example + "control"));
    const std::string grid = read_file(example + "koordina");
    write_file("koordina", grid);
    clearpointers();
    kread_before_second_pass = nullptr;
    kread();

    std::istringstream lines(grid);
    int points = 0;
    Point p{};
    while (lines >> p.i >> p.j >> p.x >> p.y >> p.bed) {
        SCOPED_TRACE(std::to_string(p.i) + " " + std::to_string(p.j));
        points++;
        EXPECT_DOUBLE_EQ(xc[p.i][p.j], p.x);
        EXPECT_DOUBLE_EQ(yc[p.i][p.j], p.y);
        for (int k = 1; k <= znumber; k++) {
            EXPECT_NEAR(zc[p.i][p.j][k], p.bed + zdistribution[k] / 100.0 * (waterlevel - p.bed),
                        1e-12);
            EXPECT_EQ(xc3d[p.i][p.j][k], p.x);
        }
        EXPECT_EQ(zc[p.i][p.j][0], p.bed);
        EXPECT_EQ(bedlevels[0][p.i][p.j], p.bed);
        EXPECT_DOUBLE_EQ(bedlevels[3][p.i][p.j], p.bed - 10000.0);
    }
    EXPECT_EQ(points, xnumber * ynumber);
    EXPECT_DOUBLE_EQ(zc[3][4][znumber], waterlevel);
    EXPECT_NE(wap, nullptr);
    EXPECT_NE(conc, nullptr);
    EXPECT_EQ(timeitime, nullptr);
    EXPECT_EQ(get_statustext(), " Have read data file    ");
}
