// The pictures of the window as a user meets them: the program runs the channel example, the
// user switches views and variables with the keys and the menus, zooms and pans, reads
// measured profiles and types contour values; the canvas is read back from the X server.
//
// The channel is 20 m long and 3 m wide; the plan view spans its 19 m between the first and
// the last but one cross-section over the canvas's height.
#include "windowtest.h"

#include "common/control.h"
#include "common/uistate.h"
#include "support/resultfile.h"

#include <gtest/gtest.h>
#include <wx/defs.h>
#include <wx/stattext.h>

#include <algorithm>
#include <cmath>
#include <fstream>

namespace {
// Rows at the bottom of the plan view and the profiles that hold the scale bar and the labels.
constexpr int LABEL_ROWS = 100;
// Drawn lines: crisp where horizontal or vertical, blended where oblique.
constexpr int LINE_TOLERANCE = 60;

// The plan view, lifted off the labels at its bottom by two presses of the Up key.
void planview(WindowTest& test) {
    test.waitforbatch();
    test.key('m', wxMOD_CONTROL);
    test.key(WXK_UP);
    test.key(WXK_UP);
    test.settle();
}

CRect gridextent(const Canvas& canvas) {
    return canvas.extent(BLACK, LINE_TOLERANCE,
                         CRect{0, 0, canvas.width, canvas.height - LABEL_ROWS});
}

// How many of the contour classes that no boundary or wall shares (navy, cyan, green, pink,
// dark red) have lines in the field spanning more than `span` pixels (width plus height).
int contour_classes_drawn(const Canvas& canvas, int span) {
    const CRect field{0, 0, canvas.width, canvas.height - LABEL_ROWS};
    int classes = 0;
    for (int k : {0, 2, 3, 4, 6}) {
        const CRect lines = canvas.extent(CONTOUR_COLOURS[k], 24, field);
        classes += (lines.right - lines.left) + (lines.bottom - lines.top) > span ? 1 : 0;
    }
    return classes;
}
} // namespace

// Variable > Horizontal velocity draws contour lines of the flow in the classes' colours.
TEST(RealWindow, PlanViewOfTheVelocityInContourColours) {
    WindowTest test("channel");
    planview(test);
    test.menu(ID_VAR_HORIZONTALVELOCITY);
    test.settle();
    Canvas canvas;
    test.capture(canvas, "planvelocity");
    test.run();

    ASSERT_EQ(plotmode, PLOT_MAP);
    ASSERT_EQ(plotvar, 'u');
    ASSERT_EQ(ncontour, 7);
    EXPECT_GE(contour_classes_drawn(canvas, 40), 4);
    // No grid is drawn with a scalar: no black lines in the field.
    EXPECT_EQ(canvas.extent(BLACK, 10, CRect{0, 0, canvas.width, canvas.height - LABEL_ROWS}).right,
              0);
}

namespace {
// A letter of the plan view at level 0 and its value over a water column of the result.
struct LevelZeroRow {
    const char* name;
    UINT command;
    char letter;
    const char* title;
    double (*column)(const ResultFile&, const GridLevels&, int, int);
    double (*slot)(const ResultFile&, int, int); // what level 0 of the result holds
    double apart; // the slot lies at least this many ranges of the columns off them
};

const LevelZeroRow LEVEL_ZERO_ROWS[] = {
    {"verticalvelocity", ID_VAR_VERTICALVELOCITY, 'w',
     "Vert. velocity, level 0, min=", column_vertical_velocity,
     [](const ResultFile& r, int i, int j) { return r.at(i, j, 0, RES_W); }, 10.0},
    {"horizontalvelocity", ID_VAR_HORIZONTALVELOCITY, 'u',
     "Horiz. velocity, level 0, min=", column_speed,
     [](const ResultFile& r, int i, int j) {
         return std::hypot(r.at(i, j, 0, RES_U), r.at(i, j, 0, RES_V));
     },
     0.5},
};
} // namespace

class PlanViewAtLevelZero : public testing::TestWithParam<LevelZeroRow> {};

// A run whose level moves by continuity (F 36 1), looked at in the plan view at level 0 (two
// presses of F11 from the start level 2) with a variable of the menu. Level 0 is no cell of the
// run: it holds the top cells' mass defects (kg/s) in w, and no velocity of a cell in u and v.
// The picture's contour values span the columns' depth averages of the written result instead:
// the mean of w over each column's cells weighted by their heights on the grid that xcyc keeps,
// and the speed of the depth-averaged (u, v).
TEST_P(PlanViewAtLevelZero, ShowsTheColumnsOfTheResult) {
    const LevelZeroRow& row = GetParam();
    WindowTest test("channel", {"K 1 20 100000", "F 36 1", "F 33 0.1 5"});
    planview(test);
    test.menu(row.command);
    test.key(WXK_F11);
    test.key(WXK_F11);
    test.settle();
    Canvas canvas;
    test.capture(canvas, std::string("plan") + row.name + "-level0");
    std::vector<double> shown;
    std::vector<std::string> texts;
    test.action("the picture's values", [&] {
        texts = paintedtexts(test.view());
        shown.assign(contourvalue, contourvalue + CONTOUR_CLASSES);
    });
    test.run();

    ASSERT_EQ(plotlevel, 0);
    ASSERT_EQ(plotvar, row.letter);
    ASSERT_EQ(ncontour, CONTOUR_CLASSES);
    const ResultFile result = read_result_file();
    ASSERT_GT(result.xnumber, 0);
    const GridLevels grid = read_xcyc_levels(result.xnumber, result.ynumber, result.znumber);
    ASSERT_FALSE(grid.levels.empty());
    // The range of the picture: the interior columns but the last cross-section and row.
    double lowest = 1e30;
    double highest = -1e30;
    double offslot = 0.0; // largest distance of the slot from its column's value
    for (int i = 2; i <= result.xnumber - 1; i++) {
        for (int j = 2; j <= result.ynumber - 1; j++) {
            const double value = row.column(result, grid, i, j);
            lowest = std::min(lowest, value);
            highest = std::max(highest, value);
            offslot = std::max(offslot, std::fabs(row.slot(result, i, j) - value));
        }
    }
    ASSERT_GT(highest - lowest, 1e-3);
    // A picture of the slot would span another range.
    ASSERT_GT(offslot, row.apart * (highest - lowest));
    // Automatic classes at 5, 20, .. 95 % of the range; the result's nine digits and the grid's
    // levels to 0.01 mm leave far less than 1e-6 m/s.
    const double shares[] = {0.05, 0.2, 0.35, 0.5, 0.65, 0.8, 0.95};
    for (int k = 0; k < CONTOUR_CLASSES; k++) {
        EXPECT_NEAR(shown[k], lowest + shares[k] * (highest - lowest), 1e-6) << "class " << k;
    }
    EXPECT_TRUE(contains(texts, row.title)) << texts.size();
    // Contour lines of the classes on the screen.
    EXPECT_GE(contour_classes_drawn(canvas, 20), 3);
}

INSTANTIATE_TEST_SUITE_P(RealWindow, PlanViewAtLevelZero, testing::ValuesIn(LEVEL_ZERO_ROWS),
                         [](const testing::TestParamInfo<LevelZeroRow>& info) {
                             return std::string(info.param.name);
                         });

// PgDn shrinks the grid to 0.7 of its width about the canvas's middle, PgUp enlarges it 1.3
// times, the Right key moves it by a fifth of the canvas's width.
TEST(RealWindow, ZoomAndPanOfThePlanView) {
    WindowTest test("channel", {"P 4 g"});
    planview(test);
    Canvas start, shrunk, enlarged, moved;
    test.capture(start, "plangrid");
    test.key(WXK_PAGEDOWN);
    test.settle();
    test.capture(shrunk, "plangrid-shrunk");
    test.key(WXK_PAGEUP);
    test.settle();
    test.capture(enlarged, "plangrid-enlarged");
    test.key(WXK_RIGHT);
    test.settle();
    test.capture(moved, "plangrid-moved");
    test.run();

    ASSERT_EQ(plotvar, 'g');
    const CRect a = gridextent(start);
    const CRect b = gridextent(shrunk);
    const CRect c = gridextent(enlarged);
    const CRect d = gridextent(moved);
    const double width = a.right - a.left;
    // 20 m of channel over 19 m in the canvas's height.
    EXPECT_NEAR(width, start.height * 20.0 / 19.0, 3.0);
    EXPECT_NEAR(b.right - b.left, 0.7 * width, 3.0);
    EXPECT_NEAR(c.right - c.left, 1.3 * (b.right - b.left), 3.0);
    // The point in the middle of the canvas stays where it is.
    const double middle = 0.5 * start.width;
    EXPECT_NEAR(middle - b.left, 0.7 * (middle - a.left), 3.0);
    EXPECT_NEAR(d.left - c.left, 0.2 * start.width, 2.0);
    EXPECT_EQ(d.right - d.left, c.right - c.left);
    EXPECT_EQ(d.top, c.top);
}

// The arrows and page keys of the numeric keypad (NumLock off) act as the arrow and page keys.
TEST(RealWindow, KeypadKeysPanAndZoom) {
    WindowTest test("channel", {"P 4 g"});
    planview(test);
    Canvas start, moved, shrunk;
    test.capture(start, "plangrid");
    test.key(WXK_NUMPAD_RIGHT);
    test.settle();
    test.capture(moved, "plangrid-keypad-moved");
    test.key(WXK_NUMPAD_PAGEDOWN);
    test.settle();
    test.capture(shrunk, "plangrid-keypad-shrunk");
    test.run();

    const CRect a = gridextent(start);
    const CRect b = gridextent(moved);
    const CRect c = gridextent(shrunk);
    EXPECT_NEAR(b.left - a.left, 0.2 * start.width, 2.0);
    EXPECT_NEAR(c.right - c.left, 0.7 * (b.right - b.left), 3.0);
}

// Ctrl+L: the longitudinal profile of grid line 2 with its cells, open ends in blue.
TEST(RealWindow, LongitudinalProfileDrawsTheGrid) {
    WindowTest test("channel", {"P 4 g"});
    test.waitforbatch();
    test.key('l', wxMOD_CONTROL);
    test.key(WXK_UP);                // off the labels
    test.key(WXK_UP, wxMOD_CONTROL); // 1.3 times higher
    test.key(WXK_UP, wxMOD_CONTROL);
    test.settle();
    Canvas canvas;
    test.capture(canvas, "longitudinal");
    test.run();

    ASSERT_EQ(plotmode, PLOT_LONGITUDINAL);
    const CRect grid = gridextent(canvas);
    // The whole 20 m along the line over the canvas's height.
    EXPECT_NEAR(grid.right - grid.left, canvas.height, 3.0);
    EXPECT_LE(grid.left, 1);
    // Horizontal grid lines: the four levels of grid points between the bed and the surface (a
    // wall and an open boundary, drawn in their colours) over a flat bed.
    int levels = 0;
    bool inline_ = false;
    for (int y = grid.top; y < grid.bottom; y++) {
        int dark = 0;
        for (int x = grid.left; x < grid.right; x++) {
            dark += canvas.matches(x, y, BLACK, LINE_TOLERANCE) ? 1 : 0;
        }
        const bool full = dark > 0.5 * (grid.right - grid.left);
        levels += full && !inline_ ? 1 : 0;
        inline_ = full;
    }
    EXPECT_GE(levels, 4);
    // The open ends of the inflow and outflow are blue.
    const CRect ends =
        canvas.extent(BLUE, 0, CRect{0, 0, canvas.width, canvas.height - LABEL_ROWS});
    EXPECT_LE(ends.left, grid.left + 1);
    EXPECT_GE(ends.right, grid.right - 1);
}

// View > Verify profile reads the measured profiles and draws each point as a red cross on
// the zero line of its column, at its level.
TEST(RealWindow, VerifyViewDrawsTheMeasuredCrosses) {
    WindowTest test("channel", {"P 4 g"});
    {
        std::ofstream verify("verify");
        verify << "Velocity profile in the middle of the channel, 10.5 m downstream\n"
               << "P 10.5 1.75 4\n0.2 0.5 0.0\n0.4 0.52 0.0\n0.6 0.55 0.0\n0.8 0.57 0.0\n";
    }
    test.waitforbatch();
    test.menu(ID_VIEW_VERIFYPROFILE);
    test.key(WXK_UP);
    test.settle();
    Canvas canvas;
    test.capture(canvas, "verify");
    test.run();

    ASSERT_EQ(plotmode, PLOT_VERIFY);
    ASSERT_EQ(nverify, 1);
    EXPECT_EQ(verifystate, 1);
    // The column between the cross-sections at 10 and 11 m: its centre 10.5 m along the line.
    const int base = static_cast<int>(10.5 * lengthscale);
    const CRect crosses = canvas.extent(RED, LINE_TOLERANCE);
    ASSERT_GT(crosses.right, 0) << "no measured cross";
    EXPECT_NEAR(0.5 * (crosses.left + crosses.right), base, 2.0);
    EXPECT_NEAR(crosses.right - crosses.left, 11, 2.0);
    const auto rowof = [&](double z) {
        return canvas.height - static_cast<int>(0.2 * canvas.height + lengthscale * z);
    };
    EXPECT_NEAR(crosses.top, rowof(0.8) - 5, 2.0);
    EXPECT_NEAR(crosses.bottom, rowof(0.2) + 6, 2.0);
}

// Scale > ContourLineValues opens the dialog; values typed into its fields and "Interpol1-7"
// fill the contour values evenly. Items without a command stay disabled.
TEST(RealWindow, ContourValuesTypedIntoTheDialog) {
    WindowTest test("channel");
    bool sieve15 = true;
    bool moveleft = false;
    test.waitforbatch();
    test.action("menu states", [&] {
        sieve15 = test.menuenabled(ID_SIEVE_D15);
        moveleft = test.menuenabled(ID_MOVE_LEFT);
    });
    test.menu(ID_SCALE_CONTOURVALUES);
    test.waitfor("the dialog opens", [&] { return test.opendialog != nullptr; });
    // The numbers of the values beside their fields, from the top.
    std::vector<std::pair<int, std::string>> labels;
    test.action("read the labels", [&] {
        for (wxWindow* child : test.opendialog->GetChildren()) {
            if (auto* label = dynamic_cast<wxStaticText*>(child)) {
                labels.emplace_back(label->GetPosition().y,
                                    std::string(label->GetLabel().utf8_str()));
            }
        }
    });
    test.action("type the values", [&] {
        test.setfield(IDC_CONTOUR_1, "0.1");
        test.setfield(IDC_CONTOUR_7, "0.7");
        test.setcheck(IDC_CONTOUR_INTERPOLATE, true);
    });
    test.action("OK", [&] { test.pressbutton(IDOK); });
    test.waitfor("the dialog closes", [&] { return test.opendialog == nullptr; });
    test.run();

    EXPECT_FALSE(sieve15);
    EXPECT_TRUE(moveleft);
    std::sort(labels.begin(), labels.end());
    std::vector<std::string> numbers;
    for (const auto& [y, text] : labels) {
        numbers.push_back(text);
    }
    EXPECT_EQ(numbers, (std::vector<std::string>{"7", "6", "5", "4", "3", "2", "1"}));
    ASSERT_EQ(test.dialogs, std::vector<std::string>{"Contour line values"});
    EXPECT_EQ(contourmode, 7);
    EXPECT_NEAR(contourvalue[3], 0.4, 1e-9);
    EXPECT_NEAR(contourvalue[6], 0.7, 1e-15);
}

// Variable V after Home (Fit): the arrows of the channel stay between its walls and its two
// open ends, each no longer than the distance to its neighbour, and an arrow scale stands
// under the scale bar.
TEST(RealWindow, PlanViewArrowsStayInTheReach) {
    WindowTest test("channel", {"P 4 V"});
    test.waitforbatch();
    test.key('m', wxMOD_CONTROL);
    test.key(WXK_HOME);
    test.settle();
    Canvas canvas;
    test.capture(canvas, "planarrows");
    test.run();

    ASSERT_EQ(plotmode, PLOT_MAP);
    ASSERT_EQ(plotvar, 'V');
    const CRect field{0, 0, canvas.width, canvas.height - LABEL_ROWS};
    const CRect walls = canvas.extent(RED, LINE_TOLERANCE, field);
    const CRect ends = canvas.extent(BLUE, LINE_TOLERANCE, field);
    const CRect reach{std::min(walls.left, ends.left), std::min(walls.top, ends.top),
                      std::max(walls.right, ends.right), std::max(walls.bottom, ends.bottom)};
    ASSERT_GT(reach.right - reach.left, 100);
    const CRect arrows = canvas.extent(GREEN, LINE_TOLERANCE, {});
    ASSERT_GT(arrows.right - arrows.left, 0) << "no arrows";
    EXPECT_GE(arrows.left, reach.left - 2);
    EXPECT_LE(arrows.right, reach.right + 2);
    EXPECT_GE(arrows.top, reach.top - 2);
    EXPECT_LE(arrows.bottom, reach.bottom + 2);
}
