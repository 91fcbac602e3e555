// What the window keeps for the user to read after a calculation or a refused command: the
// ending line of the last calculation, the refusal in every view, which commands take them
// away, and the repaint that shows the end of a calculation that ran between two looks.
#include "uitest.h"

#include "common/runstate.h"
#include "common/uistate.h"
#include "support/project.h"

#include <gtest/gtest.h>

#include <string>

namespace {
constexpr int ENDING_X = 10;
constexpr int ENDING_Y = 272;
constexpr const char* CONVERGED = "Solution converged after 42 iterations";
} // namespace

// The ending stands on a black line of its own below the refusal line until the user acts on
// the project; a calculation that ends later brings its own. A calculation that runs when the
// user acts has no ending yet: its ending, when it comes, is news.
TEST(EndingLine, StandsUntilTheUserActsOnTheProject) {
    ScriptedHost host;
    MainWindow window;
    plotmode = PLOT_TEXT;
    ASSERT_TRUE(claim_calculation(WaterBusy));
    set_endingtext("%s", CONVERGED);
    WaterBusy = 0;
    const RecordingDC painted = window.paint();
    const DrawElement* line = painted.textat(ENDING_X, ENDING_Y);
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->text, CONVERGED);
    EXPECT_EQ(line->textcolour, BLACK);

    window.command(ID_VIEW_MAP);
    window.command(ID_VIEW_TEXT);
    window.command(ID_VIEW_UPDATE);
    EXPECT_EQ(endingline(), CONVERGED) << "a look at the project took it away";

    useracted();
    EXPECT_EQ(window.paint().textat(ENDING_X, ENDING_Y), nullptr);

    ASSERT_TRUE(claim_calculation(WqBusy));
    EXPECT_EQ(get_endingtext(), "") << "a new calculation keeps the old ending";
    useracted();
    set_endingtext("Water quality done: 3 time steps of 10 iterations, 6 s simulated");
    WqBusy = 0;
    EXPECT_EQ(endingline(), "Water quality done: 3 time steps of 10 iterations, 6 s simulated");
}

// The commands of the File, Input Edit, Calculations, Generate and Define menus act on the
// project (the nested bed interpolations too); views, variables, levels, scales, pans,
// printing and the About box only look at it.
TEST(ProjectCommands, ActOnTheProjectByTheirMenu) {
    const UINT acting[] = {ID_FILE_READRESULT,   ID_FILE_WRITERESULT,       ID_APP_EXIT,
                           ID_QUICKEXIT,         ID_INPUT_WATERPARAMETERS,  ID_CALC_WATER3D,
                           ID_CALC_WATERQUALITY, ID_GENERATE_ELLIPTIC,      ID_BEDINTERP_FIRST,
                           ID_DEFINE_NOMOVE,     ID_DEFINE_DELETEATTRACTION};
    const UINT looking[] = {ID_VIEW_UPDATE,      ID_VIEW_TEXT, ID_VIEW_MAP,   ID_VIEW_GRIDEDITOR,
                            ID_VIEW_LINENUMBERS, ID_VAR_GRID,  ID_WQ_FIRST,   ID_LEVEL_INCREASE,
                            ID_SCALE_ENLARGE,    ID_MOVE_LEFT, ID_FILE_PRINT, ID_PRINT_CLIPBOARD,
                            ID_APP_ABOUT};
    for (UINT id : acting) {
        EXPECT_TRUE(actsonproject(id)) << id;
    }
    for (UINT id : looking) {
        EXPECT_FALSE(actsonproject(id)) << id;
    }
}

// A refusal stays through the commands that look at the project; the next command that acts
// on it takes it away (and may leave its own).
TEST(ProjectCommands, RefusalStaysThroughTheViews) {
    ScriptedHost host;
    MainWindow window;
    gridready = 0;
    commandrefusal = "Write RESULT not done: a calculation is running";
    for (UINT id : {ID_VIEW_TEXT, ID_VIEW_UPDATE, ID_VIEW_MAP, ID_MOVE_LEFT, ID_VAR_GRID}) {
        window.command(id);
        EXPECT_EQ(commandrefusal, "Write RESULT not done: a calculation is running") << id;
    }
    window.command(ID_FILE_WRITECONTROL);
    EXPECT_EQ(commandrefusal, "Write CONTROL.NEW not done: the project is still being read");
}

// In the pictures the refusal is written over the top of the client area, on a white band,
// whatever origin the painter set; a printed or copied picture is the picture alone.
TEST(RefusalOverPicture, OnTheScreenInEveryPicture) {
    ProjectDir project; // a window without a grid
    ScriptedHost host;
    MainWindow window;
    commandrefusal = "Generate > Elliptic not done: a calculation is running";
    for (int mode :
         {PLOT_MAP, PLOT_CROSSSECTION, PLOT_LONGITUDINAL, PLOT_GRIDEDITOR, PLOT_VERIFY}) {
        plotmode = mode;
        RecordingDC screen = window.paint();
        const DrawElement* text = screen.textat(10, 4);
        ASSERT_NE(text, nullptr) << mode;
        EXPECT_EQ(text->text, commandrefusal);
        EXPECT_EQ(text->textcolour, RED);
        EXPECT_EQ(text->origin, (CPoint{0, 0})) << mode;
        RecordingDC printed;
        window.view.paintmode(&printed);
        for (const std::string& drawn : printed.texts()) {
            EXPECT_NE(drawn, commandrefusal) << mode;
        }
    }
    commandrefusal.clear();
    plotmode = PLOT_MAP;
    EXPECT_TRUE(window.paint().elements.empty());
}

// The window looks about once a second. A calculation that was claimed and ended between two
// looks, in any view, and a refusal or an ending line that came or went, make it repaint;
// nothing new, no repaint (the batch driver, which never starts here, counts as running).
TEST(ReportProgress, RepaintsForWhatHappenedBetweenTwoLooks) {
    ScriptedHost host;
    MainWindow window;
    plotmode = PLOT_MAP;
    theApp.reportprogress();
    int requests = window.view.invalidations;
    theApp.reportprogress();
    EXPECT_EQ(window.view.invalidations, requests) << "nothing happened";

    ASSERT_TRUE(claim_calculation(SedimentBusy));
    SedimentBusy = 0;
    theApp.reportprogress();
    EXPECT_EQ(window.view.invalidations, requests + 1) << "a calculation ran in between";

    requests = window.view.invalidations;
    commandrefusal = "Write TECPLOT 2D file not done: a calculation is running";
    theApp.reportprogress();
    EXPECT_EQ(window.view.invalidations, requests + 1) << "a refusal came";
    useracted();
    theApp.reportprogress();
    EXPECT_EQ(window.view.invalidations, requests + 2) << "a refusal went";
    theApp.reportprogress();
    EXPECT_EQ(window.view.invalidations, requests + 2);
}
