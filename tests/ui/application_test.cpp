// The application object: start-up, the naming of the water-quality items, the Calculations
// commands, the file commands and the About box.
#include "uitest.h"

#include "common/control.h"
#include "common/grid.h"
#include "common/runstate.h"
#include "common/uistate.h"
#include "common/worker.h"
#include "setup/setup.h"
#include "support/calllog.h"
#include "support/fixture.h"
#include "support/project.h"
#include "support/recorders.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {
std::vector<std::string> wqitems(const CFrameWnd& frame) {
    std::vector<std::string> texts;
    for (UINT id = ID_WQ_FIRST; id <= ID_WQ_LAST; id++) {
        texts.push_back(frame.menubar.GetMenuString(id, MF_BYCOMMAND));
    }
    return texts;
}

void setcomponents(int count) {
    nwq = count;
    for (int k = 0; k < count; k++) {
        std::snprintf(wqname[k], WQ_NAME_LENGTH, "comp%d", k);
    }
}
} // namespace

// The start-up of the program with a complete project: no dialog, the batch driver reads the
// project, the window opens in the text view and has been painted once.
TEST(Application, StartsTheBatchDriverAndOpensTheTextView) {
    ProjectDir project;
    write_file("control", "T Startup test\nG 1 4 4 4 1\nF 2 \n");
    write_file("koordina", "");
    ScriptedHost host;
    install_recorders();
    calcroutines.kread = [] { calllog_record("kread"); };
    ASSERT_TRUE(theApp.InitInstance());
    wait_workers();
    EXPECT_TRUE(host.dialogs.empty());
    EXPECT_EQ(recorded().front(), "kread");
    ASSERT_NE(theApp.m_pMainWnd, nullptr);
    EXPECT_EQ(plotmode, PLOT_TEXT);
    EXPECT_EQ(theApp.m_pMainWnd->activeview->paints, 1);
    EXPECT_EQ(theApp.registrykey, "NORUK");
    EXPECT_EQ(theApp.recentfilecount, 4u);
}

TEST(Application, DocumentNamedOnTheCommandLineMustExist) {
    ProjectDir project;
    ScriptedHost host;
    // The command line is the process's: the windows that later tests of the process open name
    // no document.
    struct CommandLineScope {
        ~CommandLineScope() { theApp.arguments.clear(); }
    } commandline;
    theApp.arguments = {"no-such-document.flw"};
    EXPECT_FALSE(theApp.openmainwindow());
    write_file("project.flw", "");
    theApp.arguments = {"project.flw"};
    EXPECT_TRUE(theApp.openmainwindow());
}

// The water-quality items are named after the components of the control file once it has
// been read; components that do not exist show a blank.
TEST(Application, WaterQualityItemsTakeTheComponentNames) {
    struct Case {
        int components;
        std::vector<std::string> texts;
    };
    const Case cases[] = {
        {0, {" ", " ", " ", " ", " ", " ", " ", " ", " "}},
        {3, {"comp0", "comp1", "comp2", " ", " ", " ", " ", " ", " "}},
        {10, {"comp0", "comp1", "comp2", "comp3", "comp4", "comp5", "comp6", "comp7", "comp8"}},
    };
    for (const Case& c : cases) {
        ScriptedHost host;
        MainWindow window;
        setcomponents(c.components);
        gridready = 1;
        theApp.namewqitems();
        EXPECT_EQ(wqitems(window.frame), c.texts) << c.components;
        // Blank items are greyed until their drop-down opens; then the handler enables them.
        const UINT last = window.frame.menubar.GetMenuState(ID_WQ_LAST, MF_BYCOMMAND);
        EXPECT_EQ((last & MF_GRAYED) != 0, c.components < 9);
        window.frame.OnInitMenuPopup(window.frame.menubar.GetSubMenu(4)->GetSubMenu(
            window.frame.menubar.GetSubMenu(4)->findpopup("Water quality")));
        EXPECT_EQ(window.frame.menubar.GetMenuState(ID_WQ_LAST, MF_BYCOMMAND) & MF_GRAYED, 0u);
    }
}

TEST(Application, WaterQualityItemsWaitForTheControlFile) {
    ScriptedHost host;
    MainWindow window;
    setcomponents(2);
    gridready = 0;
    theApp.wqitemspending = true;
    EXPECT_TRUE(theApp.OnIdle(0));
    EXPECT_EQ(wqitems(window.frame).front(), "1");
    gridready = 1;
    EXPECT_FALSE(theApp.OnIdle(0));
    EXPECT_EQ(wqitems(window.frame).front(), "comp0");
}

namespace {
struct Calculation {
    UINT command;
    std::vector<std::string> calls; // what the thread runs
    int twodim;                     // -1: left as it was
};

const Calculation calculations[] = {
    {ID_CALC_WATER3D, {"WaterSolve"}, 0},
    {ID_CALC_WATER2D, {"WaterSolve2D"}, 1},
    {ID_CALC_SEDIMENTS,
     {"slopefactor", "coeff_generator", "coeffe_setup2", "suspinit", "morphology"},
     -1},
    {ID_CALC_WATERQUALITY, {"wqloop"}, -1},
};
} // namespace

TEST(Application, CalculationsStartTheirThreads) {
    for (const Calculation& calculation : calculations) {
        ScriptedHost host;
        MainWindow window;
        install_recorders();
        gridready = 1;
        for (int n = 1; n <= nsizes; n++) {
            diameter[n] = 0.0005; // the grain of data set S
        }
        twodim = 7;
        calllog_clear();
        window.command(calculation.command);
        wait_workers();
        EXPECT_EQ(recorded(), calculation.calls) << calculation.command;
        EXPECT_EQ(twodim, calculation.twodim < 0 ? 7 : calculation.twodim);
        // Every thread gives its busy flag back when it ends.
        EXPECT_EQ(WaterBusy, 0);
        EXPECT_EQ(SedimentBusy, 0);
        EXPECT_EQ(WqBusy, 0);
    }
}

// While a water-flow computation runs no calculation starts; the same holds while a sediment
// or water-quality computation runs and before the batch driver has built the grid.
TEST(Application, CalculationsWaitWhileAnotherRuns) {
    struct State {
        int gridready, water, sediment, wq;
    };
    const State states[] = {{1, 1, 0, 0}, {1, 0, 1, 0}, {1, 0, 0, 1}, {0, 0, 0, 0}};
    for (const State& state : states) {
        for (const Calculation& calculation : calculations) {
            ScriptedHost host;
            MainWindow window;
            install_recorders();
            gridready = state.gridready;
            WaterBusy = state.water;
            SedimentBusy = state.sediment;
            WqBusy = state.wq;
            twodim = 7;
            calllog_clear();
            window.command(calculation.command);
            wait_workers();
            EXPECT_TRUE(recorded().empty()) << calculation.command;
            EXPECT_EQ(twodim, 7);
            EXPECT_EQ(WaterBusy, state.water);
            EXPECT_EQ(SedimentBusy, state.sediment);
            EXPECT_EQ(WqBusy, state.wq);
        }
    }
}

// Calculation > Sediments on a project with a size without a grain diameter starts nothing:
// the status line, the red refusal line of the text view and the log say which size.
TEST(Application, SedimentsWithoutAGrainDiameterAreRefused) {
    ProjectDir project;
    ScriptedHost host;
    MainWindow window;
    install_recorders();
    gridready = 1;
    nsizes = 1;
    diameter[1] = 0.0;
    calllog_clear();
    window.command(ID_CALC_SEDIMENTS);
    wait_workers();
    EXPECT_TRUE(recorded().empty());
    EXPECT_EQ(SedimentBusy, 0);
    EXPECT_EQ(get_statustext(), "Error, diameter for size 1 = 0.000000");
    EXPECT_EQ(commandrefusal, "Error, diameter for size 1 = 0.000000"); // the red line
    EXPECT_TRUE(log_holds("Error, diameter for size 1 = 0.000000\n"));
}

TEST(Application, DepthAveragedFlowAfterAThreeDimensionalRun) {
    ScriptedHost host;
    MainWindow window;
    install_recorders();
    gridready = 1;
    window.command(ID_CALC_WATER3D);
    wait_workers();
    window.command(ID_CALC_WATER2D);
    wait_workers();
    EXPECT_EQ(twodim, 1);
    EXPECT_EQ(recorded(), (std::vector<std::string>{"WaterSolve", "WaterSolve2D"}));
}

// The file commands call the core in the window's thread; before the grid exists there is
// nothing to write and they do nothing.
TEST(Application, FileCommandsWriteTheGrid) {
    ProjectDir project;
    ScriptedHost host;
    MainWindow window;
    gridready = 0;
    window.command(ID_FILE_WRITEKOORDINA);
    window.command(ID_FILE_WRITEXCYC);
    EXPECT_FALSE(file_exists("koordina.new"));
    EXPECT_FALSE(file_exists("xcyc"));

    ASSERT_TRUE(build_channel(straight_channel()));
    gridready = 1;
    const int requests = window.view.invalidations;
    window.command(ID_FILE_WRITEKOORDINA);
    window.command(ID_FILE_WRITEXCYC);
    EXPECT_TRUE(file_exists("koordina.new"));
    EXPECT_TRUE(file_exists("koosurf"));
    EXPECT_TRUE(file_exists("xcyc"));
    // The picture shows the new state only at the next repaint.
    EXPECT_EQ(window.view.invalidations, requests);
    // The koordina lines carry the grid points, i outer and j inner.
    std::vector<std::string> lines = lines_of(read_file("koordina.new"));
    ASSERT_EQ(lines.size(), static_cast<std::size_t>(xnumber * ynumber));
}

TEST(Application, AboutBox) {
    ScriptedHost host;
    MainWindow window;
    host.user = [](CDialog& dialog) { dialog.pressbutton(dialog.defaultbutton()); };
    window.command(ID_APP_ABOUT);
    EXPECT_EQ(host.dialogs, std::vector<std::string>{"NORUK 1.1"});
}
