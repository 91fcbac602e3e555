// Plot state: start values, pan and scale slots, zoom about the window's centre, and the guard
// of the view modes that need a grid.
#include "uitest.h"

#include "common/control.h"
#include "common/runstate.h"
#include "common/uistate.h"

#include <gtest/gtest.h>

TEST(PlotState, ZeroUntilTheViewGivesItsStartValues) {
    EXPECT_EQ(plotmode, 0);
    EXPECT_EQ(mapscalex, 0.0);
    EXPECT_EQ(geointerval, 0);
    EXPECT_EQ(ncontour, 0);

    maxvelocity = 2.5; // left by an earlier profile paint; the view does not clear it
    maxpressure = 7.0;
    CFlowappView view;
    struct Start {
        const char* name;
        double value;
        double expected;
    };
    const Start starts[] = {
        {"plotmode", double(plotmode), 3},
        {"lastplotmode", double(lastplotmode), 4},
        {"mapscalex", mapscalex, 1.0},
        {"mapscaley", mapscaley, 1.0},
        {"csscaleh", csscaleh, 1.0},
        {"csscalev", csscalev, 1.0},
        {"lpscaleh", lpscaleh, 1.0},
        {"lpscalev", lpscalev, 1.0},
        {"gridscale", gridscale, 1.0},
        {"vectorscale", vectorscale, 1.0},
        {"lpvectorscale[0]", lpvectorscale[0], 1.0},
        {"lpvectorscale[5]", lpvectorscale[5], 1.0},
        {"xoffset[3]", xoffset[3], 0.0},
        {"yoffset[0]", yoffset[0], 0.0},
        {"blacklines", double(blacklines), 0},
        {"showlegend", double(showlegend), 0},
        {"geointerval", double(geointerval), 1},
        {"printscale", printscale, 0.0},
        {"verifystate", double(verifystate), 0},
        {"verifyproj", double(verifyproj), 0},
        {"clipboardcopy", double(clipboardcopy), 0},
        {"velocityscale", velocityscale, 0.0},
        {"ncontour", double(ncontour), 6},
        {"maxpressure", maxpressure, 0.0},
        {"maxvelocity", maxvelocity, 2.5},
        {"plotwq", double(plotwq), 0},
        {"plotstress", double(plotstress), 0},
        {"sievefraction", sievefraction, 0.0},
    };
    for (const Start& start : starts) {
        EXPECT_EQ(start.value, start.expected) << start.name;
    }
}

TEST(PlotState, ControlReaderDefaults) {
    plotvar = 'x';
    vectorscale = 3.0;
    control_defaults();
    EXPECT_EQ(plotvar, 'g');
    EXPECT_EQ(vectorscale, 1.0);
    EXPECT_EQ(plotsection, 2);
    EXPECT_EQ(plotprofile, 2);
    EXPECT_EQ(plotlevel, 2);
    EXPECT_EQ(plotsize, 1);
}

TEST(PlotState, SlotOfEachViewMode) {
    const int slots[][2] = {{PLOT_MAP, 0},    {PLOT_CROSSSECTION, 1}, {PLOT_LONGITUDINAL, 2},
                            {PLOT_VERIFY, 2}, {PLOT_GRIDEDITOR, 3},   {PLOT_TEXT, PLOT_NOSLOT},
                            {5, PLOT_NOSLOT}};
    for (const auto& slot : slots) {
        EXPECT_EQ(plotslot(slot[0]), slot[1]) << "mode " << slot[0];
    }
}

// A picture point u appears at the window fraction pan + scale * u: after a zoom by f the
// point that was in the middle of the window is there still.
TEST(PlotState, ZoomKeepsTheMiddleOfTheWindow) {
    for (double factor : {1.3, 0.7, 1.05, 0.95}) {
        for (double pan : {0.0, 0.2, -0.45}) {
            const double scale = 1.7;
            xoffset[3] = pan;
            yoffset[3] = -pan;
            const double middlex = (0.5 - pan) / scale;
            const double middley = (0.5 + pan) / scale;
            zoompan(3, factor);
            EXPECT_NEAR(xoffset[3] + factor * scale * middlex, 0.5, 1e-12);
            EXPECT_NEAR(yoffset[3] + factor * scale * middley, 0.5, 1e-12);
        }
    }
    // The text view has no slot: nothing moves.
    xoffset[0] = 0.25;
    zoompan(PLOT_NOSLOT, 2.0);
    EXPECT_EQ(xoffset[0], 0.25);
}

// Until the batch driver has built the grid, the view modes that draw it do nothing at all;
// the text view is always there.
TEST(PlotState, GridViewsWaitForTheGrid) {
    ScriptedHost host;
    MainWindow window;
    struct Case {
        UINT command;
        int mode;
    };
    const Case cases[] = {{ID_VIEW_MAP, PLOT_MAP},
                          {ID_VIEW_CROSSSECTION, PLOT_CROSSSECTION},
                          {ID_VIEW_LONGITUDINAL, PLOT_LONGITUDINAL},
                          {ID_VIEW_GRIDEDITOR, PLOT_GRIDEDITOR},
                          {ID_VIEW_VERIFYPROFILE, PLOT_VERIFY}};
    gridready = 0;
    for (const Case& c : cases) {
        const int requests = window.view.invalidations;
        window.command(c.command);
        EXPECT_EQ(plotmode, PLOT_TEXT) << c.command;
        EXPECT_EQ(window.view.invalidations, requests) << c.command;
    }
    int requests = window.view.invalidations;
    window.command(ID_VIEW_TEXT);
    EXPECT_EQ(plotmode, PLOT_TEXT);
    EXPECT_EQ(window.view.invalidations, requests + 1);

    gridready = 1;
    for (const Case& c : cases) {
        requests = window.view.invalidations;
        window.command(c.command);
        EXPECT_EQ(plotmode, c.mode) << c.command;
        EXPECT_EQ(window.view.invalidations, requests + 1) << c.command;
    }
    requests = window.view.invalidations;
    window.command(ID_VIEW_UPDATE);
    EXPECT_EQ(plotmode, PLOT_VERIFY);
    EXPECT_EQ(window.view.invalidations, requests + 1);
}
