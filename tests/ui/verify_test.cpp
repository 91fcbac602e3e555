// The file of measured profiles (verify) and the verify view: what the reader keeps of good,
// broken, long and missing files, how the command switches the measured arrows, and where the
// view draws the measured crosses and the computed profile of the nearest column.
#include "plotfixture.h"
#include "support/project.h"
#include "uitest.h"

#include "common/arrays.h"
#include "common/control.h"
#include "common/grid.h"
#include "common/runstate.h"
#include "common/uistate.h"
#include "ui/ui.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {
std::string profilerecord(double x, double y, int points) {
    std::string record =
        "P " + std::to_string(x) + " " + std::to_string(y) + " " + std::to_string(points) + "\n";
    for (int n = 0; n < points; n++) {
        record += std::to_string(0.1 * n) + " " + std::to_string(0.5 + 0.01 * n) + " 0.0\n";
    }
    return record;
}

// The verify command as the menu sends it, in a window opened on a fresh project directory.
struct VerifyCommand {
    ScriptedHost host;
    ProjectDir project;
    MainWindow window;
    int invalidations() const { return window.view.invalidations; }
    void command() { window.command(ID_VAR_VERIFYVECTORS); }
};
} // namespace

// A table of files: the profiles of a file read whole, or its refusal with the line, the value
// and the rule, and nothing of it kept.
TEST(VerifyFile, ReadWholeOrRefusedWithItsLine) {
    struct Case {
        const char* what;
        std::string text;
        int profiles; // -1: refused
        const char* cause;
    };
    std::string ninetyone;
    for (int n = 0; n < 91; n++) {
        ninetyone += profilerecord(n, 2 * n, 3);
    }
    const std::string longcomment(6000, 'x');
    const Case cases[] = {
        {"two profiles with comments",
         "survey 2021\n" + profilerecord(1, 2, 3) + "second vertical\n" + profilerecord(4, 5, 31),
         2, ""},
        {"a profile behind a long comment", longcomment + "\n" + profilerecord(1, 2, 3), 1, ""},
        {"a profile on the line of a comment", "vertical 3: " + profilerecord(1, 2, 3), 1, ""},
        {"90 profiles", ninetyone.substr(0, ninetyone.rfind("P ")), 90, ""},
        {"a value that is not finite",
         profilerecord(1, 2, 3) + "P 4 5 2\n0.1 nan 0.0\n0.2 0.5 0.0\n", -1,
         "verify, line 6: value nan cannot be stored"},
        {"a not finite value behind a long comment",
         longcomment + "\nP 4 5 2\n0.1 0.5 0.0\n0.2 inf 0.0\n", -1,
         "verify, line 4: value inf cannot be stored"},
        {"a decimal comma", "P 4 5 1\n0,1 0.5 0.0\n", -1,
         "verify, line 2: value 0,1 is not a number in full"},
        {"a word", "P 4 5 1\n0.1 abc 0.0\n", -1, "verify, line 2: value abc is not a number"},
        {"32 points", profilerecord(1, 2, 32), -1,
         "verify, line 1: value 32 must be a whole number within 1..31"},
        {"no point", profilerecord(1, 2, 0), -1,
         "verify, line 1: value 0 must be a whole number within 1..31"},
        {"a profile cut short by the end of the file", "P 1 2 3\n0.1 0.2 0.3\n0.4 0.5 0.6\n", -1,
         "the profile of line 1 ends after 2 of its 3 points"},
        {"a profile cut short by the next one", "P 1 2 3\n0.1 0.2 0.3\n" + profilerecord(4, 5, 1),
         -1, "verify, line 3: value P stands where a point z a b stands"},
        {"a point cut short", "P 1 2 3\n0.1 0.2 0.3\n0.4 0.5", -1,
         "verify, line 3: value 0.5 ends the line"},
        {"a header cut short", profilerecord(1, 2, 3) + "P 7.0 3\n", -1,
         "verify, line 5: value 3 ends the line"},
        {"a word in the header", profilerecord(1, 2, 3) + "P 7.0 x 3\n", -1,
         "verify, line 5: value x is not a number"},
        {"a value too many", "P 1 2 2\n0.1 0.2 0.0 7\n0.4 0.5 0.0\n", -1,
         "verify, line 2: value 7 stands behind the numbers"},
        {"91 profiles", ninetyone, -1, "verify, line 361: value P starts a profile beyond the 90"},
        {"comments only", "no profiles were measured\n", -1, "verify holds no measured profile"},
        {"empty", "", -1, "verify holds no measured profile"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        VerifyCommand verify;
        write_file("verify", c.text);
        verifystate = 0;
        nverify = -1;
        commandrefusal.clear();
        verify.command();
        EXPECT_EQ(nverify, c.profiles);
        // A refused file is read again by the next command, once it has been mended.
        EXPECT_EQ(verifystate, c.profiles < 0 ? 0 : 1);
        EXPECT_NE(commandrefusal.find(c.cause), std::string::npos) << commandrefusal;
        if (c.profiles < 0) {
            EXPECT_EQ(commandrefusal.find("Read VERIFY not done: "), 0u) << commandrefusal;
        } else {
            EXPECT_EQ(commandrefusal, "");
        }
        EXPECT_TRUE(verify.host.dialogs.empty());
    }
}

TEST(VerifyFile, ProfilesKeepTheirNumbers) {
    VerifyCommand verify;
    write_file("verify", profilerecord(3.5, -1.25, 2) + "P8 9 1\n1.0 2.0 3.0\n");
    verify.command();
    ASSERT_EQ(nverify, 2);
    EXPECT_EQ(verifypoints[0], 2);
    EXPECT_DOUBLE_EQ(verifypos[0][0], 3.5);
    EXPECT_DOUBLE_EQ(verifypos[0][1], -1.25);
    EXPECT_DOUBLE_EQ(verifydata[0][1][0], 0.1);
    EXPECT_DOUBLE_EQ(verifydata[0][1][1], 0.51);
    EXPECT_EQ(verifypoints[1], 1);
    EXPECT_DOUBLE_EQ(verifypos[1][0], 8.0);
    EXPECT_DOUBLE_EQ(verifydata[1][0][2], 3.0);
}

// A refused file leaves the profiles read before; once mended, the next command reads it.
TEST(VerifyFile, RefusedFileIsReadAgainOnceMended) {
    VerifyCommand verify;
    write_file("verify", profilerecord(1, 2, 3));
    verify.command();
    ASSERT_EQ(nverify, 1);
    verifystate = 0; // as after a new project
    write_file("verify", profilerecord(1, 2, 3) + "P 5 6 1\n0.1 nan 0.0\n");
    verify.command();
    EXPECT_EQ(nverify, 1);
    EXPECT_DOUBLE_EQ(verifypos[0][0], 1.0);
    EXPECT_EQ(verifystate, 0);
    write_file("verify", profilerecord(1, 2, 3) + "P 5 6 1\n0.1 0.5 0.0\n");
    verify.command();
    EXPECT_EQ(nverify, 2);
    EXPECT_EQ(verifystate, 1);
}

// The first use reads the file and shows the arrows; later uses hide and show them.
TEST(VerifyFile, CommandReadsOnceThenSwitches) {
    VerifyCommand verify;
    write_file("verify", profilerecord(1, 2, 3));
    const int states[] = {1, 2, 1, 2};
    for (int state : states) {
        const int invalidations = verify.invalidations();
        verify.command();
        EXPECT_EQ(verifystate, state);
        EXPECT_EQ(verify.invalidations(), invalidations + 1);
    }
    // The file is not read again.
    write_file("verify", profilerecord(1, 2, 3) + profilerecord(5, 6, 3));
    verify.command();
    EXPECT_EQ(nverify, 1);
    // View > Verify profile switches as well, once per command.
    gridready = 1;
    verify.window.command(ID_VIEW_VERIFYPROFILE);
    EXPECT_EQ(plotmode, PLOT_VERIFY);
    EXPECT_EQ(verifystate, 2);
    verify.window.command(ID_VIEW_VERIFYPROFILE);
    EXPECT_EQ(verifystate, 1);
}

TEST(VerifyFile, MissingFileIsReportedAndTriedAgain) {
    VerifyCommand verify;
    verify.command();
    EXPECT_EQ(verifystate, 0);
    EXPECT_EQ(get_statustext(), "Can not open verify file");
    ASSERT_EQ(verify.host.dialogs.size(), 1u);
    EXPECT_EQ(verify.host.dialogs[0], "Warning/error message for NORUK");
    write_file("verify", profilerecord(1, 2, 3));
    verify.command();
    EXPECT_EQ(verifystate, 1);
    EXPECT_EQ(nverify, 1);
    EXPECT_EQ(verify.host.dialogs.size(), 1u);
}

// ---- The verify view ----

namespace {
// The straight channel (10 m by 2 m, cross-sections 2 m apart, points 0.5 m apart, 1 m deep,
// four even layers) in a picture of 800 x 600: 60 pixels a metre along the line at scale 1.
constexpr double LENGTHSCALE = 600.0 / (10.0 + 1e-5);

// The zero line of a profile compared with column i: the middle between grid lines i-1 and i
// along the profile line, 2 m apart, from the pan.
int zeroline(int i) {
    const double first = static_cast<int>(xoffset[2] * 800.0);
    const double left = first + lpscaleh * LENGTHSCALE * 2.0 * (i - 2);
    const double right = first + lpscaleh * LENGTHSCALE * 2.0 * (i - 1);
    return static_cast<int>(0.5 * (left + right));
}

int levely(double z) {
    return -static_cast<int>(yoffset[2] * 600.0 + lpscalev * LENGTHSCALE * z);
}

bool hascross(const RecordingDC& dc, int x, int y, COLORREF colour) {
    const DrawElement* one = dc.lineat({x + 5, y + 5}, {x - 5, y - 5});
    const DrawElement* two = dc.lineat({x + 5, y - 5}, {x - 5, y + 5});
    return one != nullptr && two != nullptr && one->pen.colour == colour &&
           two->pen.colour == colour;
}

// One measured profile in column (4, 3): points at 0.2, 0.5 and 0.8 m with u = 0.5 and
// v = 0.2 m/s.
void oneprofile() {
    nverify = 1;
    verifypos[0][0] = 5.0;  // the centre of columns i = 4 (between x = 4 and 6 m)
    verifypos[0][1] = 0.75; // and j = 3 (between y = 0.5 and 1 m)
    verifypoints[0] = 3;
    const double levels[] = {0.2, 0.5, 0.8};
    for (int n = 0; n < 3; n++) {
        verifydata[0][n][0] = levels[n];
        verifydata[0][n][1] = 0.5;
        verifydata[0][n][2] = 0.2;
    }
}
} // namespace

// The grid letter compares nothing: the crosses stand on the zero line, and the computed
// profile runs up the zero line to the surface and back down.
TEST(VerifyView, CrossesAndTheComputedProfileOnTheirZeroLine) {
    ASSERT_TRUE(build_plotchannel(straight_channel()));
    oneprofile();
    plotvar = 'g';
    plotprofile = 3;
    lpscaleh = 0.8;
    lpscalev = 3.0;
    xoffset[2] = 0.1;
    yoffset[2] = 0.05;
    const RecordingDC dc = paintview(PLOT_VERIFY);
    const int base = zeroline(4);
    for (double z : {0.2, 0.5, 0.8}) {
        EXPECT_TRUE(hascross(dc, base, levely(z), RED)) << z;
    }
    // Bed at level 0, cell centres at 0.125 .. 0.875, surface at 1.
    EXPECT_NE(dc.lineat({base, levely(0.0)}, {base, levely(0.125)}), nullptr);
    const DrawElement* top = dc.lineat({base, levely(0.625)}, {base, levely(0.875)});
    ASSERT_NE(top, nullptr);
    EXPECT_EQ(top->pen.colour, GREEN);
    EXPECT_NE(dc.lineat({base, levely(1.0)}, {base, levely(0.0)}), nullptr);
    EXPECT_EQ(dc.texts().size(), 0u) << "no title, scale bar or legend";
}

// Horizontal velocity: measured and computed by the chosen projection on the scale of the
// velocity arrows.
TEST(VerifyView, VelocityProjections) {
    ASSERT_TRUE(build_plotchannel(straight_channel()));
    oneprofile();
    plotvar = 'u';
    plotprofile = 3;
    for (int i = 2; i <= xnumber; i++) {
        for (int j = 2; j <= ynumber; j++) {
            for (int k = 2; k <= znumber; k++) {
                xvel[i][j][k] = 1.0;
                yvel[i][j][k] = 0.25;
            }
        }
    }
    const double S = 0.2 * 600.0 / (std::hypot(1.0, 0.25) + 1e-5);
    ASSERT_NEAR(std::fabs(normi[4][3][0]), 1.0, 1e-12);
    ASSERT_NEAR(std::fabs(normj[4][3][1]), 1.0, 1e-12);
    struct Projection {
        int proj;
        double measured, computed;
    };
    const Projection projections[] = {
        {0, 0.5 * normi[4][3][0] + 0.2 * normi[4][3][1],
         1.0 * normi[4][3][0] + 0.25 * normi[4][3][1]},
        {1, 0.5 * normj[4][3][0] + 0.2 * normj[4][3][1],
         1.0 * normj[4][3][0] + 0.25 * normj[4][3][1]},
        {2, 0.5, 1.0},
        {3, 0.2, 0.25},
        {4, std::hypot(0.5, 0.2), std::hypot(1.0, 0.25)},
    };
    for (const Projection& p : projections) {
        verifyproj = p.proj;
        const RecordingDC dc = paintview(PLOT_VERIFY);
        const int base = zeroline(4);
        const int crossx = base + static_cast<int>(p.measured * S);
        EXPECT_TRUE(hascross(dc, crossx, levely(0.5), RED)) << p.proj;
        const int computedx = base + static_cast<int>(p.computed * S);
        EXPECT_NE(dc.lineat({computedx, levely(0.375)}, {computedx, levely(0.625)}), nullptr)
            << p.proj;
        // Velocity profiles end at the surface with the top cell's value.
        EXPECT_NE(dc.lineat({computedx, levely(0.875)}, {computedx, levely(1.0)}), nullptr)
            << p.proj;
    }
}

// A scalar profile starts at the bed with the value of its lowest cell; the measured value is
// a fraction of the largest along the longitudinal line, times the profile factor.
TEST(VerifyView, ScalarProfileAgainstTheLineMaximum) {
    ASSERT_TRUE(build_plotchannel(straight_channel()));
    oneprofile();
    plotvar = 'p';
    plotprofile = 3;
    lpvectorscale[2] = 40.0;
    for (int i = 2; i <= xnumber; i++) {
        for (int j = 2; j <= ynumber; j++) {
            for (int k = 2; k <= znumber; k++) {
                pressure[i][j][k] = -100.0 * k; // Pa
            }
        }
    }
    verifydata[0][1][1] = -250.0;
    const RecordingDC dc = paintview(PLOT_VERIFY);
    EXPECT_DOUBLE_EQ(maxpressure, 500.0);
    const int base = zeroline(4);
    EXPECT_TRUE(hascross(dc, base + static_cast<int>(-250.0 / 500.0 * 40.0), levely(0.5), RED));
    const int bedx = base + static_cast<int>(-200.0 / 500.0 * 40.0);
    EXPECT_NE(dc.lineat({base, levely(0.0)}, {bedx, levely(0.0)}), nullptr);
    EXPECT_NE(dc.lineat({bedx, levely(0.0)}, {bedx, levely(0.125)}), nullptr);
}

TEST(VerifyView, NearestColumnAndProfilesWithoutOne) {
    ASSERT_TRUE(build_plotchannel(straight_channel()));
    oneprofile();
    plotvar = 'g';
    plotprofile = 3;
    blacklines = 1;
    // Halfway between the centres of columns 3 and 4: the smaller i wins.
    verifypos[0][0] = 4.0;
    nverify = 2;
    verifypos[1][0] = 2e9; // no column within 1e9 m
    verifypos[1][1] = 0.0;
    verifypoints[1] = 1;
    verifydata[1][0][0] = 0.5;
    const RecordingDC dc = paintview(PLOT_VERIFY);
    EXPECT_TRUE(hascross(dc, zeroline(3), levely(0.5), BLACK));
    EXPECT_FALSE(hascross(dc, zeroline(4), levely(0.5), BLACK));
    int crosses = 0;
    for (const DrawElement& e : dc.elements) {
        crosses += e.kind == DrawElement::line && std::abs(e.points[0].x - e.points[1].x) == 10;
    }
    EXPECT_EQ(crosses, 6) << "three points of the first profile, none of the second";
}

// Without profiles nothing is drawn, not even the window's text; a size the run does not have
// has nothing to compare with.
TEST(VerifyView, NothingToCompare) {
    ASSERT_TRUE(build_plotchannel(straight_channel()));
    nverify = 0;
    plotvar = 'g';
    RecordingDC dc = paintview(PLOT_VERIFY);
    EXPECT_TRUE(dc.elements.empty());
    oneprofile();
    plotvar = 'c';
    plotsize = 3; // of one size
    dc = paintview(PLOT_VERIFY);
    EXPECT_TRUE(dc.elements.empty());
    plotsize = 1;
    dc = paintview(PLOT_VERIFY);
    EXPECT_FALSE(dc.elements.empty());
    // Letters that the view does not compare put the crosses on their zero line, whether or
    // not the run has the field.
    plotvar = 'W'; // without vegetation
    dc = paintview(PLOT_VERIFY);
    EXPECT_TRUE(hascross(dc, zeroline(4), levely(0.5), RED));
}

// Verticals of one cross-section, and a file not ordered downstream: the profiles stand side
// by side in the order of the file, each at its place along the line unless it would reach
// into the one before it; then 10 pixels to the right of it.
TEST(VerifyView, ProfilesSideBySideInFileOrder) {
    ASSERT_TRUE(build_plotchannel(straight_channel()));
    plotstate_start();
    plotprofile = 3;
    vectorscale = 0.25;
    for (int i = 2; i <= xnumber; i++) {
        for (int j = 2; j <= ynumber; j++) {
            for (int k = 2; k <= znumber; k++) {
                xvel[i][j][k] = 1.0;
            }
        }
    }
    // Columns (4, 2), (4, 3), (3, 3) and (6, 3), one point each at 0.5 m with u = 0.5 m/s.
    const double places[4][2] = {{5.0, 0.25}, {5.0, 0.75}, {3.0, 0.75}, {9.0, 0.75}};
    nverify = 4;
    for (int n = 0; n < 4; n++) {
        verifypos[n][0] = places[n][0];
        verifypos[n][1] = places[n][1];
        verifypoints[n] = 1;
        verifydata[n][0][0] = 0.5;
        verifydata[n][0][1] = 0.5;
        verifydata[n][0][2] = 0.0;
    }
    struct Case {
        char letter;
        int left, right; // reach of each profile from its zero line, pixels
    };
    const double S = 0.25 * 0.2 * 600.0 / (1.0 + 1e-5);
    const int computed = static_cast<int>(S);
    const Case cases[] = {{'g', -5, 5}, {'u', -5, computed}};
    for (const Case& c : cases) {
        plotvar = c.letter;
        verifyproj = 2; // x-direction: the computed profile 1 m/s, the measured 0.5 m/s
        const RecordingDC dc = paintview(PLOT_VERIFY);
        const int measured = c.letter == 'u' ? static_cast<int>(0.5 * S) : 0;
        int base = zeroline(4);
        EXPECT_TRUE(hascross(dc, base + measured, levely(0.5), RED)) << c.letter << " first";
        base += c.right + 10 - c.left; // the same column: beside the first
        EXPECT_TRUE(hascross(dc, base + measured, levely(0.5), RED)) << c.letter << " second";
        base += c.right + 10 - c.left; // upstream, listed later: beside the second
        EXPECT_TRUE(hascross(dc, base + measured, levely(0.5), RED)) << c.letter << " third";
        ASSERT_LT(base + c.right + 10 - c.left, zeroline(6)) << c.letter;
        EXPECT_TRUE(hascross(dc, zeroline(6) + measured, levely(0.5), RED))
            << c.letter << " at its place";
    }
}

// A measured value far beyond the largest along the line (a field still at rest, a file in
// other units) and a level far off stay on their side of the zero line and of the bed: the
// picture runs off the window, it does not wrap around.
TEST(VerifyView, FarValuesStayOnTheirSide) {
    ASSERT_TRUE(build_plotchannel(straight_channel()));
    plotstate_start();
    oneprofile();
    plotvar = 'e'; // epsilon at rest: the line's maximum keeps its start value 1e-20
    plotprofile = 3;
    verifydata[0][0][1] = 1.0;
    verifydata[0][1][0] = 1e15;
    const RecordingDC dc = paintview(PLOT_VERIFY);
    const int base = zeroline(4);
    int right = 0;
    int above = 0;
    for (const DrawElement& e : drawnwith(dc, RED)) {
        right += e.points[0].x > base + 1000 ? 1 : 0;
        above += e.points[0].y < -100000 ? 1 : 0;
        EXPECT_GE(e.points[0].x, base - 10);
        EXPECT_LE(e.points[0].y, levely(0.0) + 10);
    }
    EXPECT_EQ(right, 6) << "the crosses of all three points";
    EXPECT_EQ(above, 2) << "the cross of the second point";
}
