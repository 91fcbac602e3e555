// How the window tells the user what became of a calculation and of a refused command, with no
// key pressed: the view shows the end of every calculation, however short its run; the text
// view says on a line of its own how the last calculation ended; a refusal stays readable in
// the view where it happened until the user acts again on the project; a finished project
// opens to be looked at without being computed again.
#include "windowtest.h"

#include "common/arrays.h"
#include "common/control.h"
#include "common/equation.h"
#include "common/runstate.h"
#include "common/uistate.h"
#include "setup/setup.h"
#include "support/project.h"
#include "support/resultfile.h"

#include <gtest/gtest.h>
#include <wx/defs.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

namespace {
// Rows of the text view: the residual lines, the status lines, the refusal line and the line
// of the last calculation's ending.
const CRect RESIDUAL_ROWS{0, 45, 600, 175};
const CRect STATUS_ROWS{0, 178, 600, 222};
const CRect REFUSAL_ROWS{0, 250, 900, 270};
const CRect ENDING_ROWS{0, 270, 900, 289};
// The band at the top of the other views that holds a refusal.
const CRect TOP_BAND{0, 0, 900, 24};

// What the text view shows of a finished run is what a repaint of it shows.
void expectshownasrepainted(const Canvas& shown, const Canvas& repainted) {
    EXPECT_EQ(differences(shown, repainted, RESIDUAL_ROWS), 0) << "residual lines of the end";
    EXPECT_EQ(differences(shown, repainted, STATUS_ROWS), 0) << "status lines of the end";
    EXPECT_EQ(differences(shown, repainted, ENDING_ROWS), 0) << "ending line";
}

// ---- A short calculation from the menu ----

struct ShortRun {
    const char* name;
    const char* example;
    std::vector<std::string> changes;
    UINT command;
    const char* ending; // the start of the ending line
};

void PrintTo(const ShortRun& run, std::ostream* out) {
    *out << run.name;
}

// The batch driver computes nothing (F 2 M) or only the flow that the calculation needs; the
// calculation then runs a few iterations, well within the second between two looks of the
// window.
const ShortRun SHORTRUNS[] = {
    {"Waterflow3D",
     "channel",
     {"K 1 3 10000", "F 2  M"},
     ID_CALC_WATER3D,
     "Not converged: the iteration limit of K 1 ended the run after 3 iterations"},
    {"Waterflow2D",
     "channel",
     {"K 1 3 10000", "F 2  M"},
     ID_CALC_WATER2D,
     "Not converged: the iteration limit of K 1 ended the run after 3 iterations"},
    {"Waterflow2DAfterThe3DRun", "channel", {}, ID_CALC_WATER2D, "Solution converged after "},
    {"Sediments",
     "channel",
     {"K 1 20 10000", "F 2  W", "S 1 0.001 0.1"},
     ID_CALC_SEDIMENTS,
     "Sediment calculation finished: bed-change method F 37 0"},
    {"WaterQuality",
     "waterquality",
     {"K 1 3 10000", "F 2  W"},
     ID_CALC_WATERQUALITY,
     "Water quality done: 3 time steps of 10 iterations"},
};

class RealWindowShortRun : public ::testing::TestWithParam<ShortRun> {};

TEST_P(RealWindowShortRun, TextViewShowsItsEnd) {
    const ShortRun& run = GetParam();
    WindowTest test(run.example, run.changes);
    test.waitforbatch();
    test.lookagain("the end of the batch driver has been shown");
    test.menu(run.command);
    test.waitfor("the calculation has ended", [] { return !calculation_running(); });
    test.lookagain("nobody presses a key");
    Canvas shown, repainted;
    std::vector<std::string> texts;
    test.capture(shown, std::string("short-") + run.name);
    test.action("the texts", [&] { texts = textviewtexts(test.view()); });
    test.action("repaint", [&] { test.document().UpdateAllViews(nullptr); });
    test.settle();
    test.capture(repainted, std::string("short-") + run.name + "-repainted");
    test.run();

    ASSERT_EQ(plotmode, PLOT_TEXT);
    expectshownasrepainted(shown, repainted);
    EXPECT_TRUE(contains(texts, run.ending)) << get_endingtext();
    EXPECT_GT(pixelsof(shown, BLACK, ENDING_ROWS), 30) << "no ending line on the screen";
}

INSTANTIATE_TEST_SUITE_P(Calculations, RealWindowShortRun, ::testing::ValuesIn(SHORTRUNS),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- How the run that the window opens on ended ----

struct RunEnd {
    const char* name;
    const char* example;
    std::vector<std::string> changes;
    const char* ending;
    // A line of the control file changed in place (for a data set that stands twice).
    const char* line = nullptr;
    const char* changedline = nullptr;
};

void PrintTo(const RunEnd& run, std::ostream* out) {
    *out << run.name;
}

const RunEnd RUNENDS[] = {
    {"Converged", "channel", {}, "Solution converged after "},
    {"IterationLimit",
     "channel",
     {"K 1 5 10000"},
     "Not converged: the iteration limit of K 1 ended the run after 5 iterations, largest "
     "residual "},
    // An outflow of the opposite sign: the water enters through both ends.
    {"ContinuityError",
     "channel",
     {},
     "Error in continuity at iteration 1: fluxes in 1500.000000, out -1500.000000, through the "
     "surface 0.000000 kg/s",
     "G 7 1 -1 2 7 2 6 0 0 1.5 ",
     "G 7 1 -1 2 7 2 6 0 0 -1.5 "},
    // Relaxation far above 1 amplifies every correction.
    {"Diverged", "channel", {"K 3 1.9 1.9 1.9 1.9 1.9 1.9"}, "Solution diverged at iteration "},
    {"WaterQuality", "waterquality", {"K 1 3 10000"}, "Water quality done: 3 time steps"},
};

class RealWindowEnding : public ::testing::TestWithParam<RunEnd> {};

TEST_P(RealWindowEnding, TextViewSaysHowTheRunEnded) {
    const RunEnd& run = GetParam();
    WindowTest test(run.example, run.changes);
    if (run.line != nullptr) {
        std::string control = read_file("control");
        const std::size_t at = control.find(run.line);
        ASSERT_NE(at, std::string::npos) << run.line;
        control.replace(at, std::string(run.line).size(), run.changedline);
        write_file("control", control);
    }
    test.waitforbatch();
    test.lookagain("nobody presses a key");
    Canvas shown;
    std::vector<std::string> texts;
    test.capture(shown, std::string("ending-") + run.name);
    test.action("the texts", [&] { texts = textviewtexts(test.view()); });
    test.run();

    EXPECT_TRUE(contains(texts, run.ending)) << get_endingtext();
    EXPECT_GT(pixelsof(shown, BLACK, ENDING_ROWS), 30) << "no ending line on the screen";
    const std::string line = get_endingtext();
    if (std::string(run.name) == "Converged") {
        // The iteration that met the criterion of F 211 counts.
        long iterations = 0;
        ASSERT_EQ(std::sscanf(line.c_str(), "Solution converged after %ld iterations", &iterations),
                  1);
        EXPECT_EQ(iterations, IterCount.load());
        EXPECT_LT(iterations, MaxIter);
    }
    if (std::string(run.name) == "IterationLimit") {
        // The largest residual of the last iteration and its equation.
        int largest = EQ_U;
        for (int eq = EQ_U; eq <= EQ_EPSILON; eq++) {
            largest = residual[eq] > residual[largest] ? eq : largest;
        }
        const char* names[] = {"", "u", "v", "w", "p'", "k", "epsilon"};
        char expected[80];
        std::snprintf(expected, sizeof expected, "largest residual %8.2e for eq: %s",
                      residual[largest], names[largest]);
        EXPECT_NE(line.find(expected), std::string::npos) << line;
    }
    if (std::string(run.name) == "ContinuityError" || std::string(run.name) == "Diverged") {
        EXPECT_EQ(abortflag, 1);
    }
}

INSTANTIATE_TEST_SUITE_P(Ends, RealWindowEnding, ::testing::ValuesIn(RUNENDS),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- A refusal in each view ----

struct RefusalView {
    const char* name;
    UINT viewcommand;
    int mode;
    UINT refused; // the command refused while the flow runs
    const char* refusal;
};

void PrintTo(const RefusalView& view, std::ostream* out) {
    *out << view.name;
}

const RefusalView REFUSALVIEWS[] = {
    {"Text", ID_VIEW_TEXT, PLOT_TEXT, ID_FILE_WRITERESULT,
     "Write RESULT not done: a calculation is running"},
    {"Map", ID_VIEW_MAP, PLOT_MAP, ID_FILE_WRITERESULT,
     "Write RESULT not done: a calculation is running"},
    {"CrossSection", ID_VIEW_CROSSSECTION, PLOT_CROSSSECTION, ID_FILE_TECPLOT2D,
     "Write TECPLOT 2D file not done: a calculation is running"},
    {"Longitudinal", ID_VIEW_LONGITUDINAL, PLOT_LONGITUDINAL, ID_FILE_PARAVIEW,
     "Write ParaView.vtk file not done: a calculation is running"},
    {"GridEditor", ID_VIEW_GRIDEDITOR, PLOT_GRIDEDITOR, ID_GENERATE_ELLIPTIC,
     "Generate > Elliptic not done: a calculation is running"},
    {"VerifyProfile", ID_VIEW_VERIFYPROFILE, PLOT_VERIFY, ID_FILE_READCONRES,
     "Read CONRES/COMPRES not done: a calculation is running"},
};

class RealWindowRefusal : public ::testing::TestWithParam<RefusalView> {};

TEST_P(RealWindowRefusal, StaysUntilTheUserActsOnTheProject) {
    const RefusalView& view = GetParam();
    WindowTest test("channel", {"K 1 1000000 10000", "F 211 1e-30"});
    // One measured profile for the verify view.
    write_file("verify", "Profile in the middle of the channel\nP 10.5 1.75 2\n0.2 0.5 0.0\n"
                         "0.6 0.55 0.0\n");
    test.waitfor(
        "the flow is being computed", [] { return gridready != 0 && WaterBusy.load() != 0; }, 60.0);
    test.menu(view.viewcommand);
    test.settle();
    test.menu(view.refused);
    test.lookagain("the window looks again");
    Canvas refused, text, acted;
    std::vector<std::string> texts, textsintextview, textsafter;
    int mode = -1;
    test.capture(refused, std::string("refused-") + view.name);
    test.action("the picture's texts", [&] {
        mode = plotmode;
        texts = paintedtexts(test.view());
    });
    // The user goes on looking: another view, and the text view.
    test.key('t', wxMOD_CONTROL);
    test.lookagain("the window looks again");
    test.capture(text, std::string("refused-") + view.name + "-text");
    test.action("the texts of the text view",
                [&] { textsintextview = textviewtexts(test.view()); });
    // The user acts on the project.
    test.menu(ID_FILE_WRITECONTROL);
    test.lookagain("the window looks again");
    test.capture(acted, std::string("refused-") + view.name + "-acted");
    test.action("the texts after acting", [&] { textsafter = textviewtexts(test.view()); });
    test.run();

    ASSERT_EQ(mode, view.mode);
    EXPECT_TRUE(contains(texts, view.refusal)) << "not drawn in the view where it happened";
    const CRect rows = view.mode == PLOT_TEXT ? REFUSAL_ROWS : TOP_BAND;
    EXPECT_GT(pixelsof(refused, RED, rows), 30) << "the refusal is not on the screen";
    EXPECT_TRUE(contains(textsintextview, view.refusal)) << "the text view lost the refusal";
    EXPECT_GT(pixelsof(text, RED, REFUSAL_ROWS), 30);
    EXPECT_FALSE(contains(textsafter, "not done"));
    EXPECT_EQ(pixelsof(acted, RED, REFUSAL_ROWS), 0);
}

INSTANTIATE_TEST_SUITE_P(Views, RealWindowRefusal, ::testing::ValuesIn(REFUSALVIEWS),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- A finished project ----

// The window carries out F 2 at every start. A finished run opened with F 2 R is read, not
// computed: result stays as it was, and File > Read RESULT reads it again.
TEST(RealWindowFinishedProject, OpensWithStepRWithoutComputingAgain) {
    WindowTest test("channel", {"K 1 30 10000"});
    ASSERT_EQ(run_noruk_batch(), 0) << read_file("stderr.txt");
    const std::string finished = read_file("result");
    const ResultFile result = read_result_file();
    ASSERT_FALSE(result.nodes.empty());
    test.changecontrol({"F 2  R"});
    test.waitforbatch();
    double computed = 0.0;
    double afterread = 0.0;
    test.action("a velocity lost", [&] {
        computed = xvel[10][4][3];
        xvel[10][4][3] = 0.0;
    });
    test.menu(ID_FILE_READRESULT);
    test.action("the velocity read", [&] { afterread = xvel[10][4][3]; });
    test.run();

    EXPECT_EQ(read_file("result"), finished) << "the run was computed again";
    EXPECT_EQ(read_file("boogie").find("Iter:"), std::string::npos);
    const double expected = result.at(10, 4, 3, RES_U);
    EXPECT_NEAR(computed, expected, 1e-6 * std::fabs(expected));
    EXPECT_NEAR(afterread, expected, 1e-6 * std::fabs(expected));
}
} // namespace
