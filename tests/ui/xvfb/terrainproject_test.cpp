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
