// A project made from terrain points in the real window, as a user makes it: the start-up
// dialog lays a flat grid over the points, the grid editor shows it, the bed is interpolated
// from the points, a grid point dragged with the mouse, the grid smoothed by the elliptic
// generator and implemented; then the flow is computed and the exchange files are written.
#include "windowtest.h"

#include "common/arrays.h"
#include "common/constants.h"
#include "common/control.h"
#include "common/grid.h"
#include "common/runstate.h"
#include "common/uistate.h"
#include "support/channelflow.h"
#include "support/project.h"

#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/uiaction.h>
#include <wx/window.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

namespace {
// The screen position of grid point (i, j) in the grid editor's last picture.
wxPoint screenpoint(wxWindow* canvas, int i, int j) {
    const CPoint logical = grideditorpoint(xc[i][j], yc[i][j]);
    return canvas->ClientToScreen(wxPoint(logical.x, static_cast<int>(plotheight) + logical.y));
}

// The bed of the valley of examples/terrain at a plan position, m.
double valleybed(double x, double y) {
    return -0.5 * (1.0 - (y - 6.0) * (y - 6.0) / 36.0) - 0.001 * x;
}
} // namespace

TEST(RealWindow, ProjectFromTerrainPoints) {
    WindowTest test("terrain");
    // The start-up dialog asks for what koordina needs; with terrain points it needs nothing
    // more, and OK lays the grid over their extent.
    test.answer = [](wxDialog& dialog) {
        if (dialog.GetTitle() == "Input files not found. Please give the missing data") {
            dialog.CallAfter([&dialog] {
                wxCommandEvent click(wxEVT_BUTTON, IDOK);
                dialog.FindWindow(IDOK)->ProcessWindowEvent(click);
            });
        }
        return static_cast<int>(wxID_NONE);
    };
    test.waitforbatch();
    test.key('g', wxMOD_CONTROL);
    test.waitfor("the grid editor is shown", [] { return plotmode == PLOT_GRIDEDITOR; });
    test.settle();
    Canvas editor;
    test.capture(editor, "terrain-grideditor");
    test.menu(ID_BEDINTERP_FIRST);
    test.settle();

    // A drag of grid point (7, 4) 40 pixels to the right: the release moves it.
    double draggedx = 0.0;
    test.action("drag grid point (7, 4)", [&] {
        const wxPoint from = screenpoint(test.canvas(), 7, 4);
        wxUIActionSimulator user;
        user.MouseMove(from);
        user.MouseDown();
        user.MouseMove(from + wxPoint(40, 0));
        user.MouseUp();
    });
    test.waitfor("the point has moved", [&] {
        draggedx = xc[7][4];
        return hitflag == 0 && xc[7][4] > 31.0;
    });
    test.key('e', wxMOD_CONTROL); // Generate > Elliptic
    double smoothedx = 0.0;
    test.waitfor("the elliptic generator has moved the point", [&] {
        smoothedx = xc[7][4];
        return smoothedx != draggedx;
    });
    test.settle();
    test.menu(ID_GENERATE_IMPLEMENTATION);
    test.settle();

    // The calculation from the text view, where the Calculations menu is reachable. Its busy
    // flag is raised only when the window handles the command, which menu() waits for: a flag
    // that is down before that says nothing of the flow.
    test.key('t', wxMOD_CONTROL);
    test.waitfor("the text view is shown", [] { return plotmode == PLOT_TEXT; });
    test.menu(ID_CALC_WATER3D);
    test.waitfor(
        "the water flow has been computed", [] { return WaterBusy == 0; }, 150.0);
    test.menu(ID_FILE_PARAVIEW);
    test.menu(ID_FILE_OPENFOAM);
    test.waitfor("the exchange files",
                 [] { return file_exists("ParaView.vtk") && file_exists("blockMeshDict"); });
    test.run(240.0);

    EXPECT_EQ(test.dialogs,
              std::vector<std::string>{"Input files not found. Please give the missing data"});
    // The grid editor on the screen: black cells, the last cross-section as a green line
    // (the first lies left of the picture, which begins at the second).
    EXPECT_GT(editor.count(BLACK, 40), 500);
    const CRect green = editor.extent(GREEN, 60);
    EXPECT_GT(green.bottom - green.top, 50);
    EXPECT_LE(green.right - green.left, 3);

    // The drag moved the point 40 pixels over the scale; the elliptic generator drew it back
    // towards the even grid (30 m); the grid is the project's grid and carries the valley's bed.
    EXPECT_GT(draggedx, 31.0);
    EXPECT_LT(std::fabs(smoothedx - 30.0), 0.75 * (draggedx - 30.0));
    const std::vector<std::string> lines = lines_of(read_file("koordina"));
    ASSERT_EQ(lines.size(), 13u * 7u);
    for (int i = 1; i <= xnumber; i++) {
        for (int j = 1; j <= ynumber; j++) {
            if (i == 7 && j == 4) {
                continue; // moved off the terrain points
            }
            EXPECT_NEAR(zc[i][j][1], valleybed(xc[i][j], yc[i][j]), 1e-3) << i << " " << j;
        }
    }

    // The computed flow: converged, and every cross-section face passes the 2 m3/s of W 1.
    EXPECT_EQ(abortflag, 0);
    EXPECT_TRUE(solution_converged());
    for (int i = 1; i <= xnumber; i++) {
        EXPECT_NEAR(section_flux(i) / WATER_DENSITY, 2.0, 2e-3) << "face i=" << i;
    }
    EXPECT_EQ(read_file("ParaView.vtk").rfind("# vtk DataFile", 0), 0u);
    EXPECT_NE(read_file("blockMeshDict").find("blocks"), std::string::npos);
}

// The water-flow parameters dialog as the toolkit shows it: a relaxation factor beyond its
// range is refused with the range prompt, then OK stores the typed values and the ticked box.
TEST(RealWindow, WaterFlowParametersDialog) {
    WindowTest test("channel");
    test.waitforbatch();
    test.menu(ID_INPUT_WATERPARAMETERS);
    test.waitfor("the dialog is open", [&] { return test.opendialog != nullptr; });
    test.action("a relaxation factor of 2.5", [&] {
        test.setfield(IDC_WATERPAR_RELAX[1], "2.5");
        test.pressbutton(IDOK);
    });
    test.waitfor("the range prompt", [&] { return !test.messages.empty(); });
    test.action("0.45, second-order upwind for u", [&] {
        test.setfield(IDC_WATERPAR_RELAX[1], "0.45");
        test.setcheck(IDC_WATERPAR_SOU[1], true);
        test.pressbutton(IDOK);
    });
    test.waitfor("the dialog has closed", [&] { return test.opendialog == nullptr; });
    test.run();

    EXPECT_EQ(test.messages, std::vector<std::string>{"Please enter a number between 0 and 2."});
    // The prompt is the framework's message box.
    EXPECT_EQ(test.dialogs,
              (std::vector<std::string>{"Waterflow Calculation Parameters", "flowapp"}));
    EXPECT_EQ(relax[1], 0.45);
    EXPECT_EQ(scheme[1], 1);
    EXPECT_EQ(initarraysflag, 1);
}

// ---- A curved reach from survey points ----

namespace {
// The bend of the worked example (docs/input.md), smaller: 31 cross-sections through a quarter
// circle to the left about the local origin, 9 points from the outer (right) bank at 70 m to
// the inner one at 50 m. The survey covers the radii 48 to 66 m every metre from -5 to 95
// degrees every degree: the two outer points of every cross-section (70 and 67.5 m) lie beyond
// it. Its bed is a plane falling along x and y.
constexpr int BEND_SECTIONS = 31;
constexpr int BEND_POINTS = 9;
constexpr double DEGREE = 3.14159265358979323846 / 180.0;

double bendbed(double x, double y) {
    return 100.0 - 0.01 * x - 0.02 * y;
}

double bendradius(int j) {
    return 70.0 - 2.5 * (j - 1);
}

std::string bendsurvey(int& count) {
    std::string text = "survey of the bend, shifted to the local origin\n";
    count = 0;
    char line[80];
    for (int a = -5; a <= 95; a++) {
        for (int r = 48; r <= 66; r++) {
            const double x = r * std::cos(a * DEGREE);
            const double y = r * std::sin(a * DEGREE);
            std::snprintf(line, sizeof line, "E %.3f %.3f %.4f\n", x, y, bendbed(x, y));
            text += line;
            count++;
        }
    }
    return text;
}

std::string bendplan() {
    std::string text;
    char line[80];
    for (int i = 1; i <= BEND_SECTIONS; i++) {
        const double angle = (i - 1) / 30.0 * 90.0 * DEGREE;
        for (int j = 1; j <= BEND_POINTS; j++) {
            std::snprintf(line, sizeof line, "%d %d %.6f %.6f 0.0\n", i, j,
                          bendradius(j) * std::cos(angle), bendradius(j) * std::sin(angle));
            text += line;
        }
    }
    return text;
}
} // namespace

// The route of the worked example in the window: koordina.mod read in the grid editor, the bed
// interpolated from the terrain points, and the window says what the interpolation did (how
// many grid points took a level, how many lie outside the terrain points) over the picture and
// in the text view, until the user acts again on the project (here Implementation).
TEST(RealWindow, BedInterpolationSaysWhatItDid) {
    WindowTest test("terrain");
    write_file("control", "T  Bend from survey points\n"
                          "G 1 31 9 8 1\n"
                          "G 3 0 5 15 30 45 60 80 100\n"
                          "W 1 35.0 40.0 101.5\n"
                          "W 2 3 1 16 31\n"
                          "K 2 0 1\n");
    int surveypoints = 0;
    write_file("geodata", bendsurvey(surveypoints));
    write_file("koordina.mod", bendplan());
    test.answer = [](wxDialog& dialog) {
        if (dialog.GetTitle() == "Input files not found. Please give the missing data") {
            dialog.CallAfter([&dialog] {
                wxCommandEvent click(wxEVT_BUTTON, IDOK);
                dialog.FindWindow(IDOK)->ProcessWindowEvent(click);
            });
        }
        return static_cast<int>(wxID_NONE);
    };
    test.waitforbatch();
    test.key('g', wxMOD_CONTROL);
    test.waitfor("the grid editor is shown", [] { return plotmode == PLOT_GRIDEDITOR; });
    test.menu(ID_FILE_READKOORDINAMOD);
    test.settle();
    test.menu(ID_BEDINTERP_FIRST);
    test.settle();
    Canvas interpolated, text;
    std::vector<std::string> painted, textview, afterimplementation;
    test.capture(interpolated, "bend-bedinterpolation");
    test.action("the picture's texts", [&] { painted = paintedtexts(test.view()); });
    test.key('t', wxMOD_CONTROL);
    test.waitfor("the text view is shown", [] { return plotmode == PLOT_TEXT; });
    test.settle();
    test.capture(text, "bend-bedinterpolation-text");
    test.action("the text view's texts", [&] { textview = textviewtexts(test.view()); });
    test.key('g', wxMOD_CONTROL);
    test.waitfor("the grid editor is shown", [] { return plotmode == PLOT_GRIDEDITOR; });
    test.menu(ID_GENERATE_IMPLEMENTATION);
    test.settle();
    test.action("the texts after Implementation",
                [&] { afterimplementation = paintedtexts(test.view()); });
    test.run(150.0);

    // 279 grid points: the 7 inner ones of each cross-section lie among the terrain points, the
    // 2 outer ones (62) beyond them, with no terrain point in the quadrant that faces away from
    // the bend. Near the two ends (24 of them) the survey, which ends at x = 66 m and y = 66 m,
    // also leaves the quadrant beside it empty: no pair of opposite quadrants, no level.
    char report[200];
    std::snprintf(report, sizeof report,
                  "Bed interpolations > Default: 255 of 279 grid points levelled from %d terrain "
                  "points, 62 outside them, 24 set to 0",
                  surveypoints);
    EXPECT_TRUE(contains(painted, report))
        << "not said over the grid editor's picture: " << ::testing::PrintToString(painted);
    EXPECT_TRUE(contains(textview, report))
        << "not said in the text view: " << ::testing::PrintToString(textview);
    // Over the picture: a white band across the top with black text in it.
    const CRect band{0, 0, interpolated.width, 24};
    EXPECT_GT(pixelsof(interpolated, BLACK, band), 30);
    // The line ends inside the window.
    EXPECT_LT(interpolated.extent(BLACK, 60, band).right, interpolated.width - 20);
    for (int x = 0; x < interpolated.width; x += 7) {
        EXPECT_TRUE(interpolated.matches(x, 1, WHITE, 8)) << "no band at x = " << x;
    }
    EXPECT_GT(pixelsof(text, BLACK, CRect{0, 250, 900, 270}), 30);
    EXPECT_FALSE(contains(afterimplementation, "Bed interpolations > Default: "))
        << "the report stays after the user acted again";

    // The bend with the bed of the survey: the grid points among the terrain points carry the
    // plane, exactly where a terrain point stands on them, else within what the nearest points
    // of opposite quadrants, up to half a metre off the line through the grid point, miss on a
    // slope of 0.022 m/m (1e-2 m).
    const std::vector<std::string> lines = lines_of(read_file("koordina"));
    ASSERT_EQ(lines.size(), static_cast<std::size_t>(BEND_SECTIONS * BEND_POINTS));
    for (int i = 1; i <= BEND_SECTIONS; i++) {
        for (int j = 3; j <= BEND_POINTS; j++) {
            EXPECT_NEAR(zc[i][j][1], bendbed(xc[i][j], yc[i][j]), 1e-2) << i << " " << j;
        }
    }
}
