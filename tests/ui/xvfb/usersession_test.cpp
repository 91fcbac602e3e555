// The window as a user meets it while a calculation runs and after dialogs: the text view
// follows the run without any key pressed, its residual lines never join old digits to new
// ones, a refused command stays readable, the keys act after every dialog and after the print
// preview, and a field without a range draws no contour line.
#include "windowtest.h"

#include "common/arrays.h"
#include "common/control.h"
#include "common/equation.h"
#include "common/runstate.h"
#include "common/uistate.h"
#include "setup/setup.h"
#include "support/project.h"
#include "ui/recordingdc.h"

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/checkbox.h>
#include <wx/prntbase.h>
#include <wx/toplevel.h>
#include <wx/window.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {
// The rows of the residual lines and of the status lines in the text view.
const CRect RESIDUAL_ROWS{0, 45, 600, 175};
const CRect STATUS_ROWS{0, 178, 600, 222};
// The row band of the refused command's line.
const CRect REFUSAL_ROWS{0, 250, 900, 275};
// How long a slow step looks each time, ms: longer than the pause of the step timer.
constexpr int SLOW_LOOK_MS = 120;

wxPreviewFrame* previewframe() {
    for (wxWindow* window : wxTopLevelWindows) {
        if (auto* frame = dynamic_cast<wxPreviewFrame*>(window)) {
            return frame;
        }
    }
    return nullptr;
}

} // namespace

// The batch driver's water flow runs for long; nobody presses a key. The residual lines and
// the status lines change on the screen by themselves, about once a second.
TEST(RealWindowSession, TextViewFollowsARunningCalculation) {
    WindowTest test("channel", {"K 1 1000000 10000", "F 211 1e-30"});
    test.waitfor(
        "the flow is being computed", [] { return gridready != 0 && WaterBusy.load() != 0; }, 60.0);
    test.watch("a few iterations", 2.0);
    Canvas first, second;
    test.capture(first, "running-first");
    test.watch("the run goes on", 2.5);
    test.capture(second, "running-second");
    bool running = false;
    test.action("still running", [&] { running = WaterBusy.load() != 0; });
    test.run();

    ASSERT_TRUE(running);
    EXPECT_GT(differences(first, second, RESIDUAL_ROWS), 20) << "the residual lines stood still";
    EXPECT_GT(pixelsof(second, GREEN, STATUS_ROWS), 20) << "no status line while running";
}

// When the run ends the text view shows its last residuals by itself: what the screen shows a
// little later is what a repaint asked for shows.
TEST(RealWindowSession, TextViewShowsTheEndOfTheRun) {
    WindowTest test("channel", {"K 1 12000 10000", "F 211 1e-30"});
    test.waitfor(
        "the window shows the run", [&] { return test.view().paints > 0 && WaterBusy.load() != 0; },
        60.0);
    test.watch("the run is watched", 1.0);
    test.waitforbatch(150.0);
    test.lookagain("the end of the run is shown");
    Canvas shown, repainted;
    test.capture(shown, "run-end-shown");
    test.action("repaint", [&] { test.document().UpdateAllViews(nullptr); });
    test.settle();
    test.capture(repainted, "run-end-repainted");
    test.run(170.0);

    EXPECT_EQ(differences(shown, repainted, RESIDUAL_ROWS), 0);
    EXPECT_EQ(differences(shown, repainted, STATUS_ROWS), 0);
}

// A part of the window uncovered (where a menu or a dialog lay) and a repaint without erasing
// both leave the residual lines as a full repaint draws them: no digit of the values before.
TEST(RealWindowSession, ResidualLinesKeepNoStaleDigits) {
    WindowTest test("channel");
    test.waitforbatch();
    test.lookagain("the end of the run has been shown");
    auto setresiduals = [](double value) {
        for (int e = EQ_U; e <= EQ_EPSILON; e++) {
            residual[e] = value;
        }
    };
    test.action("residuals of ones", [&] {
        setresiduals(1.111111);
        test.document().UpdateAllViews(nullptr);
    });
    test.settle();
    Canvas uncovered, fulleights, unerased, fullsevens;
    test.action("residuals of eights; the left part of the lines uncovered", [&] {
        setresiduals(8.888888e-8);
        test.canvas()->RefreshRect(wxRect(0, 40, 120, 140), false);
    });
    test.watch("the uncovered part repaints", 0.5);
    test.settle();
    test.capture(uncovered, "stale-uncovered");
    test.action("full repaint", [&] { test.document().UpdateAllViews(nullptr); });
    test.settle();
    test.capture(fulleights, "stale-full-eights");
    test.action("residuals of sevens; repaint without erasing", [&] {
        setresiduals(7.777777e+3);
        test.view().Invalidate(false);
    });
    test.settle();
    test.capture(unerased, "stale-unerased");
    test.action("full repaint", [&] { test.document().UpdateAllViews(nullptr); });
    test.settle();
    test.capture(fullsevens, "stale-full-sevens");
    test.run();

    EXPECT_EQ(differences(uncovered, fulleights, RESIDUAL_ROWS), 0);
    EXPECT_EQ(differences(unerased, fullsevens, RESIDUAL_ROWS), 0);
    EXPECT_GT(differences(fulleights, fullsevens, RESIDUAL_ROWS), 20);
}

// A command refused while a calculation runs says why on a line of its own, which the running
// calculation does not overwrite and a repaint (F10) keeps; the next command that acts on the
// project takes it away.
TEST(RealWindowSession, RefusalStaysReadableWhileARunGoesOn) {
    WindowTest test("channel", {"K 1 1000000 10000", "F 211 1e-30"});
    test.waitfor(
        "the flow is being computed", [] { return gridready != 0 && WaterBusy.load() != 0; }, 60.0);
    test.menu(ID_FILE_WRITERESULT);
    // The running calculation rewrites the status lines at each refresh in between.
    test.lookagain("the run goes on", 3);
    Canvas refused, updated, later;
    std::vector<std::string> texts, textsupdated, textslater;
    test.capture(refused, "refusal");
    test.action("the texts", [&] { texts = textviewtexts(test.view()); });
    // F10 is the window's Update key: the toolkit must not open the menu bar with it, where
    // the first item of File reads the results file.
    int dropdowns = 0;
    test.action("count the drop-downs that open", [&] {
        dynamic_cast<wxWindow*>(test.frame().peer)->Bind(wxEVT_MENU_OPEN, [&](wxMenuEvent& event) {
            dropdowns++;
            event.Skip();
        });
    });
    test.key(WXK_F10);
    test.settle();
    int dropdownsafterF10 = -1;
    test.action("drop-downs after F10", [&] { dropdownsafterF10 = dropdowns; });
    test.capture(updated, "refusal-updated");
    test.action("the texts after F10", [&] { textsupdated = textviewtexts(test.view()); });
    test.menu(ID_FILE_WRITECONTROL);
    test.lookagain("the window looks again");
    test.capture(later, "refusal-gone");
    test.action("the texts after Write CONTROL.NEW",
                [&] { textslater = textviewtexts(test.view()); });
    test.run();

    EXPECT_TRUE(contains(texts, "Write RESULT not done: a calculation is running"));
    EXPECT_GT(pixelsof(refused, RED, REFUSAL_ROWS), 30) << "the refusal is not on the screen";
    EXPECT_TRUE(contains(textsupdated, "Write RESULT not done: a calculation is running"));
    EXPECT_GT(pixelsof(updated, RED, REFUSAL_ROWS), 30) << "F10 took the refusal away";
    EXPECT_EQ(dropdownsafterF10, 0) << "F10 opened the menu bar";
    EXPECT_FALSE(contains(textslater, "not done"));
    EXPECT_EQ(pixelsof(later, RED, REFUSAL_ROWS), 0);
}

// File > Read RESULT after the results file has gone: the window stays open and its refusal
// line says why nothing was read.
TEST(RealWindowSession, ReadResultWithoutTheFileSaysSo) {
    WindowTest test("channel");
    test.waitforbatch();
    test.action("the results file goes", [] { std::remove("result"); });
    test.menu(ID_FILE_READRESULT);
    Canvas refused;
    test.waitfor(
        "the refusal shows",
        [&] {
            capturewindow(test.canvas(), refused);
            return pixelsof(refused, RED, REFUSAL_ROWS) > 30;
        },
        20.0);
    std::vector<std::string> texts;
    test.action("the texts", [&] { texts = textviewtexts(test.view()); });
    test.run();

    EXPECT_TRUE(contains(texts, "Read RESULT not done: cannot open file 'result'"));
}

// File > Read RESULT of a results file of another grid (here the channel's own result with the
// sizes of a grid of 11 levels): the window stays open and keeps its computed flow, and the
// refusal line gives the cause whole; nothing of the file is read.
TEST(RealWindowSession, ReadResultOfAnotherGridSaysSoAndKeepsTheFlow) {
    WindowTest test("channel");
    test.waitforbatch();
    double before = 0.0;
    test.action("the results file of another grid", [&] {
        std::string text = read_file("result");
        const std::size_t sizes = text.find("\nC 21 7 6\n");
        ASSERT_NE(sizes, std::string::npos);
        text.replace(sizes, 10, "\nC 21 7 11\n");
        write_file("result", text);
        before = xvel[10][4][3];
    });
    test.menu(ID_FILE_READRESULT);
    Canvas refused;
    test.waitfor(
        "the refusal shows",
        [&] {
            capturewindow(test.canvas(), refused);
            return pixelsof(refused, RED, REFUSAL_ROWS) > 30;
        },
        20.0);
    std::vector<std::string> texts;
    double after = 0.0;
    test.action("the texts and the flow", [&] {
        texts = textviewtexts(test.view());
        after = xvel[10][4][3];
    });
    test.run();

    EXPECT_TRUE(contains(texts, "Read RESULT not done: result holds a grid of 21 x 7 x 11 lines "
                                "(line 4), the control file 21 x 7 x 6"));
    EXPECT_NE(before, 0.0);
    EXPECT_EQ(after, before);
}

// A step that looks longer than the pause between two ticks, as a capture of the window does on
// a loaded machine, still leaves the window time to paint: a repaint asked for while such a step
// waits (as the window's periodic look asks for the refusal line while the steps above capture
// the window at every tick) is carried out.
TEST(RealWindowSession, ViewPaintsWhileASlowStepWaits) {
    WindowTest test("channel");
    test.waitforbatch();
    int paints = -1;
    test.waitfor(
        "the view paints while each look is slow",
        [&] {
            if (paints < 0) {
                paints = test.view().paints;
                test.view().Invalidate(true);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(SLOW_LOOK_MS));
            return test.view().paints > paints;
        },
        10.0);
    test.run();
}

// The user leaves while the run writes its results file at every iteration (F 53). Whatever
// the moment, no write of the run fails and ends the program with exit code -3, and none lands
// in the directory that the test was started from.
TEST(RealWindowSession, EndsWhileTheRunWritesItsResults) {
    namespace fs = std::filesystem;
    const fs::path started = fs::current_path();
    const fs::path stray = started / "result";
    const auto before = fs::exists(stray) ? fs::last_write_time(stray) : fs::file_time_type::min();
    {
        WindowTest test("channel", {"K 1 1000000 10000", "F 211 1e-30", "F 53 100 1 1 1"});
        test.waitfor(
            "the run writes its results",
            [] { return WaterBusy.load() != 0 && IterCount.load() > 3; }, 60.0);
        test.run();
    }
    EXPECT_EQ(fs::current_path(), started);
    const auto after = fs::exists(stray) ? fs::last_write_time(stray) : fs::file_time_type::min();
    EXPECT_EQ(after, before) << "the run wrote its results beside the tests";
}

// The keys act after the print preview has closed and after a dialog has been answered: the
// keyboard focus is back on the view.
TEST(RealWindowSession, KeysActAfterThePreviewAndADialog) {
    WindowTest test("channel");
    test.waitforbatch();
    test.key('m', wxMOD_CONTROL);
    test.settle();
    test.menu(ID_FILE_PRINT_PREVIEW);
    test.waitfor(
        "the preview frame shows", [] { return previewframe() != nullptr; }, 20.0);
    test.watch("the preview is looked at", 0.5);
    test.action("close the preview", [] { previewframe()->Close(); });
    test.waitfor(
        "the preview frame is gone", [] { return previewframe() == nullptr; }, 20.0);
    test.settle();
    bool focusafterpreview = false;
    double scalebefore = 0.0, scaleafterpreview = 0.0, scaleafterdialog = 0.0;
    test.action("focus after the preview", [&] {
        focusafterpreview = wxWindow::FindFocus() == test.canvas();
        scalebefore = mapscalex;
    });
    test.key(WXK_PAGEDOWN);
    test.settle();
    test.action("scale after the preview", [&] { scaleafterpreview = mapscalex; });
    test.menu(ID_VIEW_VERIFYPROFILE);
    test.waitfor("the warning shows", [&] { return test.opendialog != nullptr; });
    test.watch("the warning is read", 0.3);
    test.action("OK", [&] { test.pressbutton(IDOK); });
    test.waitfor("the warning is gone", [&] { return test.opendialog == nullptr; });
    test.settle();
    bool focusafterdialog = false;
    test.action("focus after the dialog",
                [&] { focusafterdialog = wxWindow::FindFocus() == test.canvas(); });
    test.key('m', wxMOD_CONTROL);
    test.settle();
    int modeafterdialog = 0;
    test.action("view after Ctrl+M", [&] {
        modeafterdialog = plotmode;
        scaleafterdialog = mapscalex;
    });
    test.key(WXK_PAGEDOWN);
    test.settle();
    double scalelast = 0.0;
    test.action("scale after the dialog", [&] { scalelast = mapscalex; });
    test.key('t', wxMOD_CONTROL);
    test.settle();
    int modelast = 0;
    test.action("view after Ctrl+T", [&] { modelast = plotmode; });
    test.run();

    EXPECT_TRUE(focusafterpreview);
    EXPECT_NEAR(scaleafterpreview, 0.7 * scalebefore, 1e-9 * scalebefore) << "PgDn after preview";
    EXPECT_TRUE(focusafterdialog);
    EXPECT_EQ(modeafterdialog, PLOT_MAP) << "Ctrl+M after the dialog";
    EXPECT_NEAR(scalelast, 0.7 * scaleafterdialog, 1e-9 * scalebefore) << "PgDn after dialog";
    EXPECT_EQ(modelast, PLOT_TEXT) << "Ctrl+T after the dialog";
}

// A sediment concentration of 0 everywhere has no range: the plan view draws no contour line,
// only the title with its range.
TEST(RealWindowSession, ConstantFieldDrawsNoContourLine) {
    WindowTest test("channel");
    test.waitforbatch();
    test.key('m', wxMOD_CONTROL);
    test.key(WXK_UP);
    test.key(WXK_UP);
    test.menu(ID_VAR_CONCENTRATION);
    test.settle();
    Canvas canvas;
    test.capture(canvas, "constantfield");
    RecordingDC recorded;
    test.action("the picture as drawn", [&] { test.view().paintmode(&recorded); });
    test.run();

    ASSERT_EQ(plotvar, 'c');
    int contourelements = 0;
    bool title = false;
    for (const DrawElement& e : recorded.elements) {
        const bool stroked = e.kind == DrawElement::polyline || e.kind == DrawElement::bezier;
        contourelements += stroked && e.points.size() > 2 ? 1 : 0;
        title = title || (e.kind == DrawElement::textline &&
                          e.text.find("min= 0.000e+00, max= 0.000e+00") != std::string::npos);
    }
    EXPECT_EQ(contourelements, 0) << "contour lines over a field without range";
    EXPECT_TRUE(title);
    // On the screen: none of the contour colours that no wall or boundary shares.
    const CRect field{0, 0, canvas.width, canvas.height - 100};
    for (int k : {0, 2, 3, 4, 6}) {
        EXPECT_EQ(canvas.extent(CONTOUR_COLOURS[k], 24, field).right, 0) << "class " << k;
    }
}

// The walk-through's steps 6 and 7 on a project with the recommended settings: the dialog shows
// a block-correction box ticked only for variant 1, so OK stores 0 for the pressure's variant
// 7 (as docs/window.md says); control.new keeps the sweeps of F 59 and the criterion of F 211 that
// the dialog does not show.
TEST(RealWindowSession, WaterFlowParametersThenControlNew) {
    WindowTest test("channel");
    test.waitforbatch();
    test.menu(ID_INPUT_WATERPARAMETERS);
    test.waitfor("the dialog is open", [&] { return test.opendialog != nullptr; });
    bool pressureticked = true;
    test.action("OK", [&] {
        auto* box = dynamic_cast<wxCheckBox*>(test.opendialog->FindWindow(IDC_WATERPAR_BLOCK[4]));
        ASSERT_NE(box, nullptr);
        pressureticked = box->GetValue();
        test.pressbutton(IDOK);
    });
    test.waitfor("the dialog has closed", [&] { return test.opendialog == nullptr; });
    test.menu(ID_FILE_WRITECONTROL);
    test.settle();
    test.run();

    EXPECT_FALSE(pressureticked);
    std::map<std::string, std::string> datasets;
    for (const std::string& line : lines_of(read_file("control.new"))) {
        std::istringstream words(line);
        std::string letter, number, rest;
        words >> letter >> number;
        std::getline(words, rest);
        datasets[letter + " " + number] = rest;
    }
    std::istringstream k5(datasets["K 5"]);
    std::vector<double> variants{std::istream_iterator<double>(k5), {}};
    ASSERT_GE(variants.size(), 6u);
    EXPECT_EQ(variants[3], 0.0) << "OK stores 0 for an unticked box";
    std::istringstream f59(datasets["F 59"]), f211(datasets["F 211"]);
    double sweeps = 0.0, criterion = 0.0;
    EXPECT_TRUE(f59 >> sweeps) << "control.new has no F 59";
    EXPECT_TRUE(f211 >> criterion) << "control.new has no F 211";
    EXPECT_EQ(sweeps, 2.0);
    EXPECT_DOUBLE_EQ(criterion, 1e-4);
}
