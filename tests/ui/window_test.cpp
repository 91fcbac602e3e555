// The window shell: the menu bar fitted to each view mode, the drop-downs enabled by the
// handlers that exist, accelerators, command routing and the paint dispatch.
#include "uitest.h"

#include "common/control.h"
#include "common/runstate.h"
#include "common/uistate.h"
#include "support/calllog.h"

#include <gtest/gtest.h>

#include <set>

namespace {
struct Entry {
    const char* text;
    bool enabled;
};

void expectbar(const MainWindow& window, const std::vector<Entry>& expected) {
    ASSERT_EQ(window.frame.menubar.GetMenuItemCount(), 12);
    for (int position = 0; position < 12; position++) {
        EXPECT_EQ(window.entry(position), expected[position].text) << "position " << position;
        EXPECT_EQ(window.entryenabled(position), expected[position].enabled)
            << "position " << position;
    }
}

const std::vector<Entry> textviewbar = {
    {"File", true},        {"View", true},     {"Input Edit", true},
    {"Calculation", true}, {"Variable", true}, {"Level/section", true},
    {"&Scale", true},      {"&Move", true},    {"Print", true},
    {"", false},           {"", false},        {"", false}};

const std::vector<Entry> grideditorbar = {{"File", true},     {"View", true},   {"", false},
                                          {"", false},        {"", false},      {"", false},
                                          {"&Scale", true},   {"&Move", true},  {"Print", true},
                                          {"Generate", true}, {"Define", true}, {"", false}};

// Opens every drop-down as the user would, so that the framework enables its items.
void openall(CFrameWnd& frame, CMenu& menu) {
    frame.OnInitMenuPopup(&menu);
    for (CMenu::Item& entry : menu.items) {
        if (entry.popup) {
            openall(frame, *entry.popup);
        }
    }
}

void allitems(const CMenu& menu, std::set<UINT>& ids) {
    for (const CMenu::Item& entry : menu.items) {
        if (entry.popup) {
            allitems(*entry.popup, ids);
        } else if (!entry.separator) {
            ids.insert(entry.id);
        }
    }
}

void disableditems(const CMenu& menu, std::set<UINT>& disabled) {
    for (const CMenu::Item& entry : menu.items) {
        if (entry.popup) {
            disableditems(*entry.popup, disabled);
        } else if (!entry.separator && (entry.state & MF_GRAYED) != 0) {
            disabled.insert(entry.id);
        }
    }
}
} // namespace

TEST(Window, FirstPaintShowsTheTextViewWithoutHelpOrCloseBox) {
    ScriptedHost host;
    MainWindow window;
    EXPECT_EQ(window.frame.GetWindowText(), "NORUK for Windows 1.1");
    EXPECT_TRUE(window.frame.closeallowed());
    RecordingDC dc = window.paint();
    expectbar(window, textviewbar);
    EXPECT_FALSE(window.frame.closeallowed());
    EXPECT_EQ(window.view.GetWindowText(), TEXTVIEW_WINDOWTEXT);
    ASSERT_NE(dc.textat(10, 230), nullptr);
    EXPECT_EQ(dc.textat(10, 230)->text, "Plotting grid");
}

TEST(Window, GridEditorSwapsTheMenuBar) {
    ScriptedHost host;
    MainWindow window;
    gridready = 1;
    window.paint();
    window.command(ID_VIEW_GRIDEDITOR);
    window.paint();
    expectbar(window, grideditorbar);
    window.command(ID_VIEW_TEXT);
    window.paint();
    expectbar(window, textviewbar);
}

// The Level/Section entry follows the mode among map, cross-section and profile; leaving the
// grid editor names it "Level/section" until the mode changes again.
TEST(Window, LevelEntryFollowsTheViewMode) {
    ScriptedHost host;
    MainWindow window;
    gridready = 1;
    window.paint();
    struct Step {
        UINT command;
        const char* label;
    };
    const Step steps[] = {{ID_VIEW_MAP, "Level"},
                          {ID_VIEW_CROSSSECTION, "Profile"},
                          {ID_VIEW_TEXT, "Profile"},
                          {ID_VIEW_MAP, "Level"},
                          {ID_VIEW_GRIDEDITOR, ""},
                          {ID_VIEW_MAP, "Level/section"},
                          {ID_VIEW_UPDATE, "Level/section"},
                          {ID_VIEW_LONGITUDINAL, "Profile"}};
    for (const Step& step : steps) {
        window.command(step.command);
        window.paint();
        EXPECT_EQ(window.entry(5), step.label) << step.command;
    }
}

TEST(Window, LineColourItemInThePlanViews) {
    ScriptedHost host;
    MainWindow window;
    gridready = 1;
    blacklines = 1;
    window.paint(); // text view: the item keeps its text
    EXPECT_EQ(window.frame.menubar.GetMenuString(ID_VIEW_BLACKLINES, MF_BYCOMMAND), "Black lines");
    window.command(ID_VIEW_MAP);
    window.paint();
    EXPECT_EQ(window.frame.menubar.GetMenuString(ID_VIEW_BLACKLINES, MF_BYCOMMAND), "Colour lines");
    blacklines = 0;
    window.paint();
    EXPECT_EQ(window.frame.menubar.GetMenuString(ID_VIEW_BLACKLINES, MF_BYCOMMAND), "Black lines");
}

// Without a stress model and without the algebraic stress model there are no Reynolds
// stresses: their items lose text and command. They are judged only once the control file has
// been read, so that a paint before that does not take them away.
TEST(Window, ReynoldsStressItemsNeedAStressModel) {
    const UINT items[] = {ID_VAR_T11, ID_VAR_T12,     ID_VAR_T13,     ID_VAR_T21,
                          ID_VAR_T22, ID_VAR_T23,     ID_VAR_T31,     ID_VAR_T32,
                          ID_VAR_T33, ID_VAR_SOURCEX, ID_VAR_SOURCEY, ID_VAR_SOURCEZ};
    struct Case {
        int gridready, stressmodel, earsmoption;
        bool kept;
    };
    const Case cases[] = {{0, 0, 0, true}, {1, 0, 0, false}, {1, 1, 0, true}, {1, 0, 10, true}};
    for (const Case& c : cases) {
        ScriptedHost host;
        MainWindow window;
        gridready = c.gridready;
        stressmodel = c.stressmodel;
        earsmoption = c.earsmoption;
        window.paint();
        for (UINT id : items) {
            const bool kept = window.frame.menubar.find(id, MF_BYCOMMAND) != nullptr;
            EXPECT_EQ(kept, c.kept) << id << " gridready " << c.gridready << " F 207 "
                                    << c.stressmodel << " F 220 " << c.earsmoption;
        }
        // An emptied item stays empty, whatever the settings later.
        stressmodel = 1;
        window.paint();
        EXPECT_EQ(window.frame.menubar.find(ID_VAR_T11, MF_BYCOMMAND) != nullptr, c.kept);
    }
}

// When a drop-down opens, every item whose command has a handler is enabled and every other
// item disabled: no item that does nothing offers itself. Of the items that the resource marks
// inactive only D15 has no command at all.
TEST(Window, DropDownsEnableExactlyTheItemsWithAHandler) {
    ScriptedHost host;
    MainWindow window;
    stressmodel = 1;
    CMenu& bar = window.frame.menubar;
    std::set<UINT> before;
    disableditems(bar, before);
    EXPECT_EQ(before,
              (std::set<UINT>{ID_SIEVE_D90, ID_SIEVE_D50, ID_SIEVE_D15, ID_PRINT_CLIPBOARD}));
    openall(window.frame, bar);
    std::set<UINT> after;
    disableditems(bar, after);
    std::set<UINT> unhandled;
    std::set<UINT> all;
    allitems(bar, all);
    for (UINT id : all) {
        if (!window.frame.OnCmdMsg(id, false)) {
            unhandled.insert(id);
        }
    }
    EXPECT_EQ(after, unhandled);
    EXPECT_TRUE(after.count(ID_SIEVE_D15));
    // The view, variable, level, scale and move commands all act.
    for (UINT id : {ID_SIEVE_D90, ID_SIEVE_D50, ID_MOVE_LEFT, ID_MOVE_BACK, ID_SCALE_ENLARGE,
                    ID_SCALE_CONTOURVALUES, ID_VIEW_BLACKLINES, ID_VIEW_LEGEND, ID_LEVEL_INCREASE,
                    ID_LEVEL_JUMP200_LAST, ID_SIZE_50, ID_WQ_LAST, ID_VERIFYPROJ_LAST,
                    ID_VAR_VERIFYVECTORS, ID_VAR_T33, ID_VIEW_GEOINTERVAL_LAST}) {
        EXPECT_FALSE(after.count(id)) << id;
    }
}

TEST(Window, AcceleratorsSendTheirCommands) {
    ScriptedHost host;
    MainWindow window;
    const Accelerator keys[] = {
        {0, VK_LEFT, ID_MOVE_LEFT},
        {FSHIFT, VK_DOWN, ID_MOVE_FINEDOWN},
        {0, VK_PRIOR, ID_SCALE_ENLARGE},
        {FSHIFT, VK_NEXT, ID_SCALE_FINESHRINK},
        {FCONTROL, VK_UP, ID_SCALE_HIGH},
        {0, VK_F7, ID_SCALE_VECTORSHRINK},
        {0, VK_F10, ID_VIEW_UPDATE},
        {0, VK_F12, ID_LEVEL_INCREASE},
        {FCONTROL, 'T', ID_VIEW_TEXT},
        {FCONTROL, 'C', ID_VIEW_CROSSSECTION},
        {FCONTROL, 'E', ID_GENERATE_ELLIPTIC},
        {FCONTROL, 'P', ID_FILE_PRINT},
        {FCONTROL | FSHIFT, 'X', ID_QUICKEXIT},
        {0, VK_HOME, ID_SCALE_FIT},
        {FCONTROL, 'X', 0},
        {0, 'T', 0},
    };
    for (const Accelerator& key : keys) {
        EXPECT_EQ(window.frame.translateaccelerator(key.modifiers, key.key), key.command)
            << key.modifiers << " " << key.key;
    }
    EXPECT_EQ(window.frame.accelerators.size(), 30u);
}

// A command goes to the view, then the document, then the application: the view's commands
// redraw the view at once, the document's ask for a repaint.
TEST(Window, CommandsReachTheirOwner) {
    ScriptedHost host;
    MainWindow window;
    plotmode = PLOT_MAP;
    const int invalidations = window.view.invalidations;
    window.command(ID_VIEW_BLACKLINES);
    EXPECT_EQ(blacklines, 1);
    EXPECT_EQ(window.view.invalidations, invalidations + 1);
    window.command(ID_MOVE_LEFT);
    EXPECT_DOUBLE_EQ(xoffset[0], -0.2);
    EXPECT_EQ(window.view.invalidations, invalidations + 2);
    EXPECT_FALSE(window.frame.OnCmdMsg(ID_SIEVE_D15, false));
    EXPECT_FALSE(window.frame.OnCmdMsg(ID_WQ_LAST + 1, false));
    EXPECT_TRUE(window.frame.OnCmdMsg(ID_CALC_WATER3D, false));
}

// Without a grid yet the painters of the pictures name the window and draw nothing; the verify
// view, without measured profiles, not even that. A plane letter leaves the longitudinal
// profile before its frame; the plan view and the grid editor measure their frame. A paint on
// the screen is never a printed page.
TEST(Window, PaintGoesToThePainterOfTheMode) {
    ScriptedHost host;
    MainWindow window;
    struct Case {
        int mode;
        const char* windowtext;
        bool framed;
    };
    const char* pictures = "NORUK for Windows 1.1";
    const Case cases[] = {{0, pictures, true}, {1, pictures, true}, {2, pictures, false},
                          {4, "", true},       {5, pictures, true}, {6, "", false},
                          {-1, pictures, true}};
    plotvar = 'a';
    for (const Case& c : cases) {
        calllog_clear();
        window.view.SetWindowText("");
        plotmode = c.mode;
        plotheight = -1.0;
        printscale = 300.0;
        RecordingDC dc = window.paint();
        EXPECT_EQ(window.view.GetWindowText(), c.windowtext) << c.mode;
        EXPECT_EQ(plotheight == 600.0, c.framed) << c.mode;
        EXPECT_TRUE(recorded().empty()) << c.mode;
        EXPECT_TRUE(dc.elements.empty()) << c.mode;
        EXPECT_EQ(printscale, 0.0);
    }
    calllog_clear();
    plotmode = PLOT_TEXT;
    RecordingDC dc = window.paint();
    EXPECT_TRUE(recorded().empty());
    EXPECT_FALSE(dc.texts().empty());
}

// Showing the window paints it at once; a document command asks for a repaint, which the
// window carries out when it updates.
TEST(Window, RepaintsWhenAsked) {
    ScriptedHost host;
    MainWindow window;
    window.frame.ShowWindow(SW_SHOW);
    window.frame.UpdateWindow();
    EXPECT_EQ(window.view.paints, 1);
    EXPECT_FALSE(host.screen.texts().empty());
    window.frame.UpdateWindow();
    EXPECT_EQ(window.view.paints, 1);
    window.command(ID_VIEW_UPDATE);
    window.frame.UpdateWindow();
    EXPECT_EQ(window.view.paints, 2);
}
