// The view's grid commands: the plan-grid generators on a grid with a displaced point, the
// bed interpolation without a menu item, the terrain points of the grid editor and the
// modified grid of koordina.mod.
#include "uitest.h"

#include "common/arrays.h"
#include "common/control.h"
#include "common/exitstatus.h"
#include "common/grid.h"
#include "common/runstate.h"
#include "common/uistate.h"
#include "support/fixture.h"
#include "support/project.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>

namespace {
// The straight channel (points 2 m apart along x, 0.5 m across) in the grid editor.
struct GridWindow {
    GridWindow() {
        EXPECT_TRUE(build_channel(straight_channel()));
        gridready = 1;
        plotmode = PLOT_GRIDEDITOR;
        showgeodata = 0; // a window opens without the terrain points, whatever one before showed
    }
    ProjectDir project;
    ScriptedHost host;
    MainWindow window;
};

// Distance of grid point (i, j) from where the straight channel has it, m.
double displacement(int i, int j) {
    return std::hypot(xc[i][j] - 2.0 * (i - 1), yc[i][j] - 0.5 * (j - 1));
}

std::string terrainpoints(int count) {
    std::string text;
    char record[64];
    for (int n = 0; n < count; n++) {
        std::snprintf(record, sizeof record, "E %d.5 %d.5 1.0\n", n % 100, n / 100);
        text += record;
    }
    return text;
}
} // namespace

// Each generator puts a displaced point of an evenly divided straight channel back on the
// grid (the elliptic one part of the way in one call), leaves a NoMove point where it is
// (the transfinite M generator keeps none), does not touch the metric, and redraws.
TEST(GridGenerators, RestoreADisplacedPoint) {
    struct Case {
        UINT command;
        int i, j;         // the displaced point
        double remaining; // largest share of the displacement left
        bool keepsnomove;
    };
    const Case cases[] = {
        {ID_GENERATE_TRANSFINITEM, 3, 3, 1e-12, false},
        {ID_GENERATE_TRANSFINITEJ, 3, 3, 1e-12, true},
        {ID_GENERATE_TRANSFINITEI, 3, 3, 1e-12, true},
        {ID_GENERATE_AVERAGE, 3, 3, 1e-6, true},
        {ID_GENERATE_ELLIPTIC, 3, 3, 0.5, true},
        {ID_GENERATE_BOUNDARY, 3, 1, 1e-12, true},
    };
    GridWindow w;
    for (const Case& c : cases) {
        for (bool nomove : {false, true}) {
            SCOPED_TRACE(testing::Message() << c.command << (nomove ? " with NoMove" : ""));
            xc[c.i][c.j] += 0.3;
            yc[c.i][c.j] += 0.1;
            const double before = displacement(c.i, c.j);
            nnomove = nomove ? 1 : 0;
            nomovei[1] = c.i;
            nomovej[1] = c.j;
            const double area = planarea[4][4];
            const int requests = w.window.view.invalidations;
            w.window.command(c.command);
            if (nomove && c.keepsnomove) {
                EXPECT_EQ(displacement(c.i, c.j), before);
            } else {
                EXPECT_LE(displacement(c.i, c.j), c.remaining * before);
            }
            EXPECT_EQ(planarea[4][4], area);
            EXPECT_EQ(w.window.view.invalidations, requests + 1);
            // Back to the even grid for the next case.
            xc[c.i][c.j] = 2.0 * (c.i - 1);
            yc[c.i][c.j] = 0.5 * (c.j - 1);
        }
    }
}

// The bed interpolation without a menu item takes the default method. Two terrain points leave
// most grid points without a pair of them around: the status line counts those.
TEST(GridGenerators, BedInterpolationWithoutMenuItem) {
    GridWindow w;
    write_file("geodata", "E 4.0 1.0 0.7\nE 100 100 3\n");
    bedinterp = 3;
    const int requests = w.window.view.invalidations;
    w.window.command(ID_GENERATE_BEDINTERPOLATION);
    EXPECT_EQ(bedinterp, 0);
    EXPECT_EQ(get_statustext().rfind("Finished bed interpolation: ", 0), 0u) << get_statustext();
    EXPECT_NEAR(zc[3][3][1], 0.7, 1e-9);
    EXPECT_EQ(w.window.view.invalidations, requests + 1);
}

// Grid points beyond the terrain points get the bed level 0 from the default interpolation: the
// status line names how many, and the text view shows it after Ctrl+T, where the user looks
// once he leaves the grid editor. Terrain points cover the channel up to 1.2 m across; the
// grid lines across lie every 0.5 m, so the points at 1.5 m and beyond lie outside.
TEST(GridGenerators, BedInterpolationNamesThePointsOutsideTheTerrain) {
    GridWindow w;
    std::string geodata;
    char record[64];
    int outside = 0;
    for (int i = 1; i <= xnumber; i++) {
        for (int j = 1; j <= ynumber; j++) {
            outside += yc[i][j] > 1.2 ? 1 : 0;
        }
    }
    ASSERT_GT(outside, 0);
    for (double x = -1.0; x <= xc[xnumber][1] + 1.0; x += 0.5) {
        for (double y = -1.0; y <= 1.2 + 1e-9; y += 0.55) {
            std::snprintf(record, sizeof record, "E %.3f %.3f -0.025\n", x, y);
            geodata += record;
        }
    }
    write_file("geodata", geodata);
    w.window.command(ID_GENERATE_BEDINTERPOLATION);
    const std::string said = "Finished bed interpolation: " + std::to_string(outside) +
                             " grid points outside the terrain points, " + std::to_string(outside) +
                             " got the bed level 0";
    EXPECT_EQ(get_statustext(), said);
    w.window.command(ID_VIEW_TEXT);
    RecordingDC dc;
    w.window.view.plottext(&dc);
    const DrawElement* drawn = dc.textat(10, 200);
    ASSERT_NE(drawn, nullptr);
    EXPECT_EQ(drawn->text, said);
}

// View > Geodata points reads geodata when no points are loaded and switches the display on
// when there are points, thinning more than 10000 of them; a second use switches it off
// without reading. A missing file leaves the display off.
TEST(GeodataPoints, SwitchOnAndOff) {
    GridWindow w;
    geointerval = 7;
    int requests = w.window.view.invalidations;
    w.window.command(ID_VIEW_GEODATA);
    EXPECT_EQ(showgeodata, 0);
    EXPECT_EQ(ngeodata, 0);
    EXPECT_EQ(w.window.view.invalidations, requests + 1);

    write_file("geodata", terrainpoints(10000));
    w.window.command(ID_VIEW_GEODATA);
    EXPECT_EQ(ngeodata, 10000);
    EXPECT_EQ(showgeodata, 1);
    EXPECT_EQ(geointerval, 7); // 10000 points or fewer keep the interval
    w.window.command(ID_VIEW_GEODATA);
    EXPECT_EQ(showgeodata, 0);

    // Points loaded: switching on again does not read the file.
    write_file("geodata", terrainpoints(10001));
    w.window.command(ID_VIEW_GEODATA);
    EXPECT_EQ(ngeodata, 10000);
    EXPECT_EQ(showgeodata, 1);
    w.window.command(ID_VIEW_GEODATA);
    ngeodata = 0;
    requests = w.window.view.invalidations;
    w.window.command(ID_VIEW_GEODATA);
    EXPECT_EQ(ngeodata, 10001);
    EXPECT_EQ(geointerval, 10);
    EXPECT_EQ(w.window.view.invalidations, requests + 1);
}

// Terrain points that a batch run would refuse (a value that is not finite, a record cut at the
// very end of the file) refuse the command that would read them on the refusal line, with the
// file, the line and the value: no point is loaded, the bed stays, and the window goes on.
TEST(GeodataPoints, FileThatDoesNotFitIsRefused) {
    const struct {
        const char* text;
        const char* cause;
    } files[] = {
        {"E 1 1 1\nE 2 nan 2\nE 3 1 1\n", "geodata, line 2: value nan is not a finite number"},
        {"E 1 1 1\nE 3 1 1\nE 2 2", "geodata, line 3: the record E x y z needs 3 numbers"},
    };
    for (const auto& f : files) {
        for (UINT command : {ID_VIEW_GEODATA, ID_GENERATE_BEDINTERPOLATION}) {
            SCOPED_TRACE(std::string(f.text) + ", command " + std::to_string(command));
            GridWindow w;
            const double bed = zc[3][3][1];
            useracted();
            write_file("geodata", f.text);
            w.window.command(command);
            EXPECT_NE(commandrefusal.find(std::string(" not done: ") + f.cause), std::string::npos)
                << commandrefusal;
            EXPECT_EQ(ngeodata, 0);
            EXPECT_EQ(showgeodata, 0);
            EXPECT_EQ(zc[3][3][1], bed);
        }
    }
}

// koordina.mod sets the plan position and the bed level (index 0) of the points it names; a
// later record wins, and the 5 xnumber ynumber records that may be read are all taken.
TEST(KoordinaMod, RecordsSetThePlanGrid) {
    GridWindow w;
    const double bed = zc[2][2][1];
    write_file("koordina.mod", "2 2 10.0 20.0 -1.0\n"
                               "3 3 14.0 24.0 -5.0\n"
                               "3 3 15.0 25.0 -6.0\n");
    const double x05 = xc[0][2];
    const double x55 = xc[5][5];
    const int requests = w.window.view.invalidations;
    w.window.command(ID_FILE_READKOORDINAMOD);
    EXPECT_EQ(xc[2][2], 10.0);
    EXPECT_EQ(yc[2][2], 20.0);
    EXPECT_EQ(zc[2][2][0], -1.0);
    EXPECT_EQ(zc[2][2][1], bed);
    EXPECT_EQ(xc[0][2], x05);
    EXPECT_EQ(xc[3][3], 15.0);
    EXPECT_EQ(zc[3][3][0], -6.0);
    EXPECT_EQ(xc[4][4], 6.0);
    EXPECT_EQ(xc[5][5], x55);
    EXPECT_EQ(w.window.view.invalidations, requests + 1);

    // The 5 x 6 x 5 = 150 records that may be read, the last one included.
    std::string records;
    for (int n = 0; n < 149; n++) {
        records += "1 1 0.0 0.0 0.0\n";
    }
    write_file("koordina.mod", records + "5 5 99.0 98.0 0.0\n");
    w.window.command(ID_FILE_READKOORDINAMOD);
    EXPECT_EQ(xc[5][5], 99.0);
    EXPECT_EQ(yc[5][5], 98.0);

    // Six numbers a record unless K 2 asks for five.
    koordinaformat = 0;
    write_file("koordina.mod", "5 5 31.0 32.0 -8.0 1.5\n4 4 33.0 34.0 -9.0 1.5\n");
    w.window.command(ID_FILE_READKOORDINAMOD);
    EXPECT_EQ(xc[5][5], 31.0);
    EXPECT_EQ(yc[4][4], 34.0);
}

// A number that no grid may have (not finite, beyond the range of a coordinate, an index
// beyond the int range), a word or a number that runs into a character no number has where a
// number stands, a record cut short or with a value too many, a point off the grid and its
// ghost lines (a file of a longer or wider reach) refuses the whole file, naming the file, the
// line and the value: not even the good records before it are stored, and the window with the
// edited grid stays.
TEST(KoordinaMod, NumberThatNoGridMayHave) {
    const struct {
        const char* record;
        const char* value; // and the rule
    } cases[] = {{"3 3 nan 24.0 -5.0", "nan cannot be stored"},
                 {"3 3 14.0 24.0 1e309", "1e309 cannot be stored"},
                 {"4294967299 3 14.0 24.0 -5.0", "4294967299 cannot be stored"},
                 {"4 4 16.0 26.0 x", "x is not a number"},
                 {"4 4 16.0 26.0 -5,0", "-5,0 is not a number in full"},
                 {"4 4 16.0 26.0 -5.0 4 5 1.0 1.0 1.0", "4 stands behind the record"},
                 {"0 2 11.0 21.0 -2.0", "0 must lie within 1..6 (i,"},
                 {"7 6 13.0 23.0 -4.0", "7 must lie within 1..6 (i,"},
                 {"3 6 12.0 22.0 -3.0", "6 must lie within 1..5 (j,"},
                 {"3 -1 12.0 22.0 -3.0", "-1 must lie within 1..5 (j,"},
                 {"the end of the grid", "the end of the grid is no record \"i j x y bed"},
                 {"# 5 5 17.0 27.0 -7.0", "# 5 5 17.0 27.0 -7.0 is no record"}};
    for (const auto& c : cases) {
        GridWindow w;
        const double x = xc[2][2];
        write_file("koordina.mod", std::string("2 2 10.0 20.0 -1.0\n") + c.record + "\n");
        w.window.command(ID_FILE_READKOORDINAMOD);
        EXPECT_NE(commandrefusal.find(std::string("Read KOORDINA.MOD not done: koordina.mod, "
                                                  "line 2: value ") +
                                      c.value),
                  std::string::npos)
            << commandrefusal;
        EXPECT_EQ(xc[2][2], x) << c.record;
    }
}

// The last record at the very end of the file: cut short it refuses the file with its line,
// with or without a line end behind it, as a record cut short in the middle does; whole
// without a line end it is read.
TEST(KoordinaMod, LastRecordAtTheEndOfTheFile) {
    const struct {
        const char* last;
        const char* refusal; // empty: the record is read
    } cases[] = {
        {"3 3 14.0 24.0", "koordina.mod, line 2: value (the end of the file) stands where the "
                          "record (3 ...) needs number 5 of its 5: the last record is cut short"},
        {"3 3 14.0 24.0\n", "koordina.mod, line 2: value (the end of the file) stands where the "
                            "record (3 ...) needs number 5 of its 5"},
        {"3 3", "koordina.mod, line 2: value (the end of the file) stands where the record (3 "
                "...) needs number 3 of its 5"},
        {"3 3 14.0 24.0 -5.0", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.last);
        GridWindow w;
        const double x = xc[2][2];
        const double x33 = xc[3][3];
        useracted();
        write_file("koordina.mod", std::string("2 2 10.0 20.0 -1.0\n") + c.last);
        w.window.command(ID_FILE_READKOORDINAMOD);
        if (*c.refusal != '\0') {
            EXPECT_EQ(
                commandrefusal.rfind(std::string("Read KOORDINA.MOD not done: ") + c.refusal, 0),
                0u)
                << commandrefusal;
            EXPECT_EQ(xc[2][2], x);
            EXPECT_EQ(xc[3][3], x33);
        } else {
            EXPECT_EQ(commandrefusal, "");
            EXPECT_EQ(xc[2][2], 10.0);
            EXPECT_EQ(xc[3][3], 14.0);
            EXPECT_EQ(zc[3][3][0], -5.0);
        }
    }
}

// A record beyond the 5 x 6 x 5 = 150 that the grid may take refuses the file, naming its
// line and text, whichever record it is: none is stored.
TEST(KoordinaMod, RecordBeyondTheLimit) {
    for (const char* extra : {"5 5 99.0 99.0 0.0", "1 1 0.0 0.0 0.0"}) {
        GridWindow w;
        const double x = xc[5][5];
        std::string records;
        for (int n = 0; n < 149; n++) {
            records += "1 1 0.0 0.0 0.0\n";
        }
        write_file("koordina.mod", records + "5 5 42.0 42.0 0.0\n" + extra + "\n");
        w.window.command(ID_FILE_READKOORDINAMOD);
        EXPECT_NE(commandrefusal.find(std::string("Read KOORDINA.MOD not done: koordina.mod, "
                                                  "line 151: value ") +
                                      extra + " stands behind the 150 records"),
                  std::string::npos)
            << commandrefusal;
        EXPECT_EQ(xc[5][5], x) << extra;
    }
}

// Outside the grid editor the command does nothing at all, also without the file; in the
// grid editor a missing file is reported in the view's text and the status line, the grid
// stays and nothing is redrawn.
TEST(KoordinaMod, MissingFile) {
    GridWindow w;
    const double x = xc[2][2];
    plotmode = PLOT_MAP;
    set_statustext("before");
    int requests = w.window.view.invalidations;
    w.window.command(ID_FILE_READKOORDINAMOD);
    EXPECT_EQ(w.window.view.GetWindowText(), "");
    EXPECT_EQ(get_statustext(), "before");
    EXPECT_EQ(w.window.view.invalidations, requests);

    plotmode = PLOT_GRIDEDITOR;
    w.window.command(ID_FILE_READKOORDINAMOD);
    EXPECT_EQ(w.window.view.GetWindowText(), "Error: file 'koordina.mod' could not be opened");
    EXPECT_EQ(get_statustext(), "Error: file 'koordina.mod' could not be opened");
    EXPECT_EQ(xc[2][2], x);
    EXPECT_EQ(w.window.view.invalidations, requests);
}
