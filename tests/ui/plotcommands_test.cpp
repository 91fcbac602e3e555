// The commands of the View, Variable, Level/Section, Scale and Move menus and their keys,
// sent through the window's command routing as the menu and the accelerators send them: what
// each changes in the plot state in each view mode, and that a command whose condition fails
// changes nothing and asks for no repaint.
#include "uitest.h"

#include "common/arrays.h"
#include "common/control.h"
#include "common/grid.h"
#include "common/runstate.h"
#include "common/uistate.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <functional>

namespace {
// The six view modes each command is tried in. everymode walks them in this order, so it always
// leaves plotmode at PLOT_VERIFY.
constexpr int MODES[] = {PLOT_MAP,  PLOT_CROSSSECTION, PLOT_LONGITUDINAL,
                         PLOT_TEXT, PLOT_GRIDEDITOR,   PLOT_VERIFY};

// The part of the plot state that the pan, scale and level commands change.
struct Snapshot {
    // One pan per plot slot; the zoom test uses slot 0 for the plan view and slot 3 for the grid
    // editor.
    std::array<double, PLOT_SLOTS> xoff, yoff;
    // The plan scales, the section and profile scales (horizontal and vertical), the grid-editor
    // scale and the arrow length.
    double mapx, mapy, csh, csv, lph, lpv, grid, vectors;
    // One length per profile curve; the vector-key test picks one by the letter's curve number.
    std::array<double, PROFILE_SCALES> curves;
    int level, section, profile;

    // Copies the globals by value, so a snapshot taken before a command stays the expectation
    // while the command changes them.
    static Snapshot take() {
        Snapshot s;
        for (int n = 0; n < PLOT_SLOTS; n++) {
            s.xoff[n] = xoffset[n];
            s.yoff[n] = yoffset[n];
        }
        s.mapx = mapscalex;
        s.mapy = mapscaley;
        s.csh = csscaleh;
        s.csv = csscalev;
        s.lph = lpscaleh;
        s.lpv = lpscalev;
        s.grid = gridscale;
        s.vectors = vectorscale;
        for (int n = 0; n < PROFILE_SCALES; n++) {
            s.curves[n] = lpvectorscale[n];
        }
        s.level = plotlevel;
        s.section = plotsection;
        s.profile = plotprofile;
        return s;
    }
};

// The scales and pans may differ by 1e-12 because the expectation reaches them by its own
// arithmetic, e.g. 0.5 - 1.3 * (0.5 - 0.1), whose rounding need not match the command's. The
// indices must be equal. where puts the command and the mode in each failure message.
void expectsame(const Snapshot& got, const Snapshot& want, const std::string& where) {
    for (int n = 0; n < PLOT_SLOTS; n++) {
        EXPECT_NEAR(got.xoff[n], want.xoff[n], 1e-12) << where << " xoffset " << n;
        EXPECT_NEAR(got.yoff[n], want.yoff[n], 1e-12) << where << " yoffset " << n;
    }
    EXPECT_NEAR(got.mapx, want.mapx, 1e-12) << where;
    EXPECT_NEAR(got.mapy, want.mapy, 1e-12) << where;
    EXPECT_NEAR(got.csh, want.csh, 1e-12) << where;
    EXPECT_NEAR(got.csv, want.csv, 1e-12) << where;
    EXPECT_NEAR(got.lph, want.lph, 1e-12) << where;
    EXPECT_NEAR(got.lpv, want.lpv, 1e-12) << where;
    EXPECT_NEAR(got.grid, want.grid, 1e-12) << where;
    EXPECT_NEAR(got.vectors, want.vectors, 1e-12) << where;
    for (int n = 0; n < PROFILE_SCALES; n++) {
        EXPECT_NEAR(got.curves[n], want.curves[n], 1e-12) << where << " curve " << n;
    }
    EXPECT_EQ(got.level, want.level) << where;
    EXPECT_EQ(got.section, want.section) << where;
    EXPECT_EQ(got.profile, want.profile) << where;
}

// A picture away from every start value, so that each change shows: pans 0.1, 0.2, .. per
// slot, scales 2 (map), 3 (section), 4 (profiles), 5 (editor), vectors 1.5, curves 2.
void distinctstate() {
    // Each slot gets its own pan, so a command that moves the wrong slot changes a value the
    // expectation kept.
    for (int n = 0; n < PLOT_SLOTS; n++) {
        xoffset[n] = 0.1 * (n + 1);
        yoffset[n] = -0.05 * (n + 1);
    }
    mapscalex = mapscaley = 2.0;
    csscaleh = csscalev = 3.0;
    lpscaleh = lpscalev = 4.0;
    gridscale = 5.0;
    vectorscale = 1.5;
    for (double& curve : lpvectorscale) {
        curve = 2.0;
    }
    // These sizes set the top ends the level tests expect: section 30, profile 12, level 11.
    xnumber = 30;
    ynumber = 12;
    znumber = 11;
    // Each index starts with room to step both ways, so a step in either direction shows.
    plotlevel = 5;
    plotsection = 7;
    plotprofile = 6;
}

// Runs the command in every view mode from the distinct state: the state must become what
// expect makes of the start, and the view must be asked for exactly one repaint.
void everymode(MainWindow& window, UINT id, const std::function<void(Snapshot&, int)>& expect) {
    // The state is reset and the mode set before the expectation is taken, because what a command
    // changes depends on the mode: its slot and its scales.
    for (int mode : MODES) {
        distinctstate();
        plotmode = mode;
        Snapshot want = Snapshot::take();
        // expect edits the start copy in place. A lambda that changes nothing for a mode demands
        // that the command leave that mode's state alone.
        expect(want, mode);
        // The count is read before the command, so exactly one repaint is demanded, not just some.
        const int invalidations = window.view.invalidations;
        window.command(id);
        const std::string where = "command " + std::to_string(id) + " mode " + std::to_string(mode);
        expectsame(Snapshot::take(), want, where);
        EXPECT_EQ(window.view.invalidations, invalidations + 1) << where;
        // No command tried here may switch the view mode.
        EXPECT_EQ(plotmode, mode) << where;
    }
}
} // namespace

TEST(PlotCommands, PansMoveTheSlotOfTheView) {
    ScriptedHost host;
    MainWindow window;
    struct Pan {
        UINT id;
        double dx, dy;
    };
    // Coarse steps move by 0.2 of the window and fine steps by 0.02. Up raises yoffset and down
    // lowers it.
    const Pan pans[] = {{ID_MOVE_LEFT, -0.2, 0},      {ID_MOVE_RIGHT, 0.2, 0},
                        {ID_MOVE_UP, 0, 0.2},         {ID_MOVE_DOWN, 0, -0.2},
                        {ID_MOVE_FINELEFT, -0.02, 0}, {ID_MOVE_FINERIGHT, 0.02, 0},
                        {ID_MOVE_FINEUP, 0, 0.02},    {ID_MOVE_FINEDOWN, 0, -0.02}};
    for (const Pan& pan : pans) {
        everymode(window, pan.id, [&](Snapshot& s, int mode) {
            // Only the current mode's slot moves. A mode whose plotslot is negative expects no pan
            // change, but still one repaint.
            if (int slot = plotslot(mode); slot >= 0) {
                s.xoff[slot] += pan.dx;
                s.yoff[slot] += pan.dy;
            }
        });
    }
    // Back returns the pictures of the flow to their place; the grid editor keeps its pan.
    everymode(window, ID_MOVE_BACK, [](Snapshot& s, int mode) {
        // The grid editor has a slot, yet its pan is expected to stay.
        if (int slot = plotslot(mode); slot >= 0 && mode != PLOT_GRIDEDITOR) {
            s.xoff[slot] = 0.0;
            s.yoff[slot] = 0.0;
        }
    });
}

// Plan view and grid editor zoom about the window's middle: the pan p becomes
// 0.5 - f (0.5 - p), so that the point in the middle stays put.
TEST(PlotCommands, ZoomsScaleTheViewAboutItsMiddle) {
    ScriptedHost host;
    MainWindow window;
    struct Zoom {
        UINT id;
        double f;
    };
    // Enlarge and shrink are 1.3 and 0.7; the fine steps are 1.05 and 0.95.
    const Zoom zooms[] = {{ID_SCALE_ENLARGE, 1.3},
                          {ID_SCALE_SHRINK, 0.7},
                          {ID_SCALE_FINEENLARGE, 1.05},
                          {ID_SCALE_FINESHRINK, 0.95}};
    for (const Zoom& zoom : zooms) {
        const double f = zoom.f;
        everymode(window, zoom.id, [f](Snapshot& s, int mode) {
            // Keeps the window's middle fixed. With pan 0.1 and f 1.3 it gives 0.5 - 1.3 * 0.4 =
            // -0.02.
            auto middle = [&](int slot) {
                s.xoff[slot] = 0.5 - f * (0.5 - s.xoff[slot]);
                s.yoff[slot] = 0.5 - f * (0.5 - s.yoff[slot]);
            };
            // The section and profile views change their two scales but no pan. The text view
            // expects only the repaint.
            switch (mode) {
            case PLOT_MAP:
                s.mapx *= f;
                s.mapy *= f;
                middle(0);
                break;
            case PLOT_CROSSSECTION:
                s.csh *= f;
                s.csv *= f;
                break;
            case PLOT_LONGITUDINAL:
            case PLOT_VERIFY:
                s.lph *= f;
                s.lpv *= f;
                break;
            case PLOT_GRIDEDITOR:
                s.grid *= f;
                middle(3);
                break;
            }
        });
    }
    // The point in the middle of the plan view stays: pan 0.1 at scale 2 shows grid point
    // (0.5 - 0.1) / 2 = 0.2 there; after the zoom (0.5 - p') / (2 f) is the same.
    distinctstate();
    // Set here because everymode left plotmode at PLOT_VERIFY.
    plotmode = PLOT_MAP;
    window.command(ID_SCALE_ENLARGE);
    // After enlarge, the pan is -0.02 and the scale 2.6, and (0.5 + 0.02) / 2.6 = 0.2.
    EXPECT_NEAR((0.5 - xoffset[0]) / mapscalex, 0.2, 1e-12);
    window.command(ID_SCALE_SHRINK);
    // 1.3 * 0.7 = 0.91, so the two steps are not inverse.
    EXPECT_NEAR(mapscalex, 2.0 * 0.91, 1e-12); // enlarge and shrink leave 0.91 of the scale
}

TEST(PlotCommands, StretchesOnlyInTheVerticalPictures) {
    ScriptedHost host;
    MainWindow window;
    struct Stretch {
        UINT id;
        double h, v;
    };
    // Thin and thick change only the horizontal scale, and high and low only the vertical one, by
    // 0.7 or 1.3.
    const Stretch stretches[] = {{ID_SCALE_THIN, 0.7, 1},
                                 {ID_SCALE_THICK, 1.3, 1},
                                 {ID_SCALE_HIGH, 1, 1.3},
                                 {ID_SCALE_LOW, 1, 0.7}};
    for (const Stretch& stretch : stretches) {
        everymode(window, stretch.id, [&](Snapshot& s, int mode) {
            // The plan view, text view and grid editor expect no scale change, only the repaint.
            if (mode == PLOT_CROSSSECTION) {
                s.csh *= stretch.h;
                s.csv *= stretch.v;
            } else if (mode == PLOT_LONGITUDINAL || mode == PLOT_VERIFY) {
                s.lph *= stretch.h;
                s.lpv *= stretch.v;
            }
        });
    }
}

// Scale > Back: the scales of the view's slot and the vectors of every view back to 1.
TEST(PlotCommands, ScaleBackResetsTheViewAndTheVectors) {
    ScriptedHost host;
    MainWindow window;
    // Besides the current mode's own scales, the arrow length goes back to 1 in every mode, the
    // text view included.
    everymode(window, ID_SCALE_BACK, [](Snapshot& s, int mode) {
        switch (mode) {
        case PLOT_MAP:
            s.mapx = s.mapy = 1.0;
            break;
        case PLOT_CROSSSECTION:
            s.csh = s.csv = 1.0;
            break;
        case PLOT_LONGITUDINAL:
        case PLOT_VERIFY:
            s.lph = s.lpv = 1.0;
            break;
        case PLOT_GRIDEDITOR:
            s.grid = 1.0;
            break;
        }
        s.vectors = 1.0;
    });
}

// F8 and F7 lengthen and shorten the profile curve of a scalar letter in the profile views,
// and the velocity arrows everywhere else.
TEST(PlotCommands, VectorKeysScaleArrowsOrProfileCurves) {
    ScriptedHost host;
    MainWindow window;
    struct Letter {
        char letter;
        int curve; // -1: the arrows
    };
    // The six scalar letters map to curves 0 to 5. 'V' and 'I' have no curve, so they scale the
    // arrows even in the profile views.
    const Letter letters[] = {{'e', 0}, {'d', 1}, {'p', 2},  {'k', 3},
                              {'q', 4}, {'c', 5}, {'V', -1}, {'I', -1}};
    for (const Letter& letter : letters) {
        for (auto [id, f] :
             {std::pair{ID_SCALE_VECTORENLARGE, 1.3}, {ID_SCALE_VECTORSHRINK, 0.6}}) {
            // Set outside everymode because distinctstate leaves plotvar alone, so the letter
            // holds through all six modes.
            plotvar = letter.letter;
            // An init-capture copies f, because lambdas before C++20 cannot capture a structured
            // binding.
            everymode(window, id, [&, f = f](Snapshot& s, int mode) {
                const bool profile = mode == PLOT_LONGITUDINAL || mode == PLOT_VERIFY;
                if (profile && letter.curve >= 0) {
                    s.curves[letter.curve] *= f;
                } else {
                    s.vectors *= f;
                }
            });
        }
    }
    // Enlarge and shrink are not inverse.
    distinctstate();
    window.command(ID_SCALE_VECTORENLARGE);
    window.command(ID_SCALE_VECTORSHRINK);
    EXPECT_NEAR(vectorscale, 1.5 * 0.78, 1e-12);
}

// One step moves every index at and below the view's own; a jump sets only the view's own,
// at most the last of the grid. The text view, the grid editor and the verify view keep them.
TEST(PlotCommands, LevelCommandsStepTheIndicesOfTheView) {
    ScriptedHost host;
    MainWindow window;
    // In the plan view a step moves level, section and profile. In the section view it moves
    // section and profile, and in the longitudinal view only the profile.
    everymode(window, ID_LEVEL_INCREASE, [](Snapshot& s, int mode) {
        if (mode == PLOT_MAP) {
            s.level++;
        }
        if (mode == PLOT_MAP || mode == PLOT_CROSSSECTION) {
            s.section++;
        }
        if (mode == PLOT_MAP || mode == PLOT_CROSSSECTION || mode == PLOT_LONGITUDINAL) {
            s.profile++;
        }
    });
    everymode(window, ID_LEVEL_DECREASE, [](Snapshot& s, int mode) {
        if (mode == PLOT_MAP) {
            s.level--;
        }
        if (mode == PLOT_MAP || mode == PLOT_CROSSSECTION) {
            s.section--;
        }
        if (mode == PLOT_MAP || mode == PLOT_CROSSSECTION || mode == PLOT_LONGITUDINAL) {
            s.profile--;
        }
    });
    // The jump targets of the first block of ids, by their offset from ID_LEVEL_JUMP_FIRST.
    const int jumps[] = {1, 2, 3, 5, 10, 15, 20, 30, 40, 50, 70, 100};
    // The loop covers both blocks of jump ids and skips the ids between them.
    for (UINT id = ID_LEVEL_JUMP_FIRST; id <= ID_LEVEL_JUMP200_LAST; id++) {
        if (id > ID_LEVEL_JUMP_LAST && id < ID_LEVEL_JUMP200_FIRST) {
            continue;
        }
        // The second block jumps to 200, 300, 400 and on, one hundred more per id.
        const int n = id <= ID_LEVEL_JUMP_LAST
                          ? jumps[id - ID_LEVEL_JUMP_FIRST]
                          : 200 + 100 * static_cast<int>(id - ID_LEVEL_JUMP200_FIRST);
        everymode(window, id, [n](Snapshot& s, int mode) {
            if (mode == PLOT_MAP) {
                // Each jump is capped at the grid's last index. A jump to 15 gives level 11 in the
                // plan view, section 15 in the section view and profile 12 in the longitudinal
                // view.
                s.level = std::min(11, n);
            } else if (mode == PLOT_CROSSSECTION) {
                s.section = std::min(30, n);
            } else if (mode == PLOT_LONGITUDINAL) {
                s.profile = std::min(12, n);
            }
        });
    }
}

TEST(PlotCommands, LevelStepsStopAtTheGridsEnds) {
    ScriptedHost host;
    MainWindow window;
    distinctstate();
    plotmode = PLOT_MAP;
    // jumps[5] is 15.
    window.command(ID_LEVEL_JUMP_FIRST + 5); // 15 -> the top level 11
    EXPECT_EQ(plotlevel, 11);
    // The level is already at its top, but the step still moves the section from 7 to 8 and the
    // profile from 6 to 7.
    window.command(ID_LEVEL_INCREASE);
    EXPECT_EQ(plotlevel, 11);
    EXPECT_EQ(plotsection, 8);
    EXPECT_EQ(plotprofile, 7);
    plotlevel = 1;
    plotsection = 1;
    plotprofile = 2;
    // Level 1 -> 0 -> 0, section 1 -> 1 and profile 2 -> 1 -> 1: sections and profiles stop at 1,
    // while levels go down to 0.
    window.command(ID_LEVEL_DECREASE);
    window.command(ID_LEVEL_DECREASE);
    EXPECT_EQ(plotlevel, 0); // the level reaches the bed grid level 0
    EXPECT_EQ(plotsection, 1);
    EXPECT_EQ(plotprofile, 1);
    plotmode = PLOT_CROSSSECTION;
    // 30 is xnumber from distinctstate, the last section.
    plotsection = 30;
    window.command(ID_LEVEL_INCREASE);
    EXPECT_EQ(plotsection, 30);
}

// The commands that store a letter.
TEST(PlotCommands, VariablesStoreTheirLetters) {
    ScriptedHost host;
    MainWindow window;
    struct Case {
        UINT id;
        char letter;
        std::function<void()> before;
        double sieve; // expected sievefraction, or -1 to leave it unchecked
    };
    // The same id can store different letters. Bed changes depend on F68mode, and the d90 sieve on
    // shearoption.
    const Case cases[] = {
        {ID_VAR_VECTORS, 'V', {}, -1},
        {ID_VAR_HORIZONTALVELOCITY, 'u', {}, -1},
        {ID_VAR_VERTICALVELOCITY, 'w', {}, -1},
        {ID_VAR_PRESSURE, 'p', {}, -1},
        {ID_VAR_KINEN, 'k', {}, -1},
        {ID_VAR_EPSILON, 'e', {}, -1},
        {ID_VAR_HORIZONTALEDDY, 'd', {}, -1},
        {ID_VAR_VERTICALEDDY, 'I', {}, -1},
        {ID_VAR_GRID, 'g', {}, -1},
        {ID_VAR_DEPTH, 'y', {}, -1},
        {ID_VAR_BEDLEVELS, 'z', {}, -1},
        {ID_VAR_WATERLEVELS, 'v', {}, -1},
        {ID_VAR_FROUDE, 'F', {}, -1},
        {ID_VAR_DEPTHAVERAGED, 'D', {}, -1},
        {ID_VAR_ROUGHNESS, 'r', {}, -1},
        {ID_VAR_BEDSHEAR, 'm', {}, -1},
        {ID_VAR_BEDTHICKNESS, 't', {}, -1},
        {ID_VAR_SECONDARYANGLE, 'C', {}, -1},
        {ID_VAR_CONCENTRATION, 'c', {}, -1},
        {ID_VAR_FRACTIONACTIVE, 'f', {}, -1},
        {ID_VAR_FRACTIONINACTIVE, 'j', {}, -1},
        {ID_VAR_BEDFORMHEIGHT, 'b', {}, -1},
        {ID_VAR_SEDIMENTGROUP, 'S', {}, -1},
        {ID_VAR_POROSITY, 'P', {}, -1},
        {ID_VAR_BEDCHANGES, 'h', [] { F68mode = 2; }, -1},
        {ID_VAR_BEDCHANGES, 's', [] { F68mode = 1; }, -1},
        {ID_SIEVE_D90, 'A', [] { shearoption = 2; }, 0.9},
        {ID_SIEVE_D90, 'a', [] { shearoption = 1; }, 0.9},
        {ID_SIEVE_D50, 'a', [] { shearoption = 2; }, 0.5},
        {ID_SIEVE_INACTIVE_D50, 'J', {}, 0.5},
    };
    for (const Case& c : cases) {
        // '?' is a letter no command stores, and sievefraction 0 lets a stored fraction show.
        // Settings made by before stay for later cases, so each case that needs a setting makes it
        // itself.
        plotvar = '?';
        sievefraction = 0.0;
        if (c.before) {
            c.before();
        }
        const int invalidations = window.view.invalidations;
        window.command(c.id);
        EXPECT_EQ(plotvar, c.letter) << c.id;
        if (c.sieve >= 0) {
            EXPECT_DOUBLE_EQ(sievefraction, c.sieve) << c.id;
        }
        EXPECT_EQ(window.view.invalidations, invalidations + 1) << c.id;
    }
}

// A command whose choice the run does not have changes nothing and repaints nothing.
TEST(PlotCommands, ChoicesTheRunLacksAreRefusedWithoutARepaint) {
    ScriptedHost host;
    MainWindow window;
    struct Case {
        const char* what;
        UINT id;
        std::function<void()> run; // the run's settings
        bool accepted;
        std::function<void()> check; // of an accepted command
    };
    // Sizes, stresses, water-quality components and vegetation are each refused when the run lacks
    // them and accepted otherwise.
    const Case cases[] = {
        {"size 5 of 3", ID_SIZE_1 + 4, [] { nsizes = 3; }, false, {}},
        {"size 3 of 3", ID_SIZE_1 + 2, [] { nsizes = 3; }, true,
         [] {
             EXPECT_EQ(plotsize, 3);
             EXPECT_EQ(plotvar, 'c');
         }},
        {"size 1 without sizes", ID_SIZE_1, [] { nsizes = 0; }, true,
         [] { EXPECT_EQ(plotsize, 1); }},
        {"sum", ID_SIZE_SUM, [] { nsizes = 3; }, true, [] { EXPECT_EQ(plotsize, 0); }},
        {"size 2 keeps the bed fraction", ID_SIZE_1 + 1, [] { nsizes = 3, plotvar = 'f'; }, true,
         [] {
             EXPECT_EQ(plotsize, 2);
             EXPECT_EQ(plotvar, 'f');
         }},
        {"sizes 20..50 choose the finest of 3", ID_SIZE_50, [] { nsizes = 3; }, true,
         [] {
             // ID_SIZE_50 with three sizes gives size 3 but leaves the letter '?', while ID_SIZE_1
             // + 2 also stores 'c'.
             EXPECT_EQ(plotsize, 3);
             EXPECT_EQ(plotvar, '?');
         }},
        {"size 30 of 25", ID_SIZE_20 + 1, [] { nsizes = 25; }, true,
         [] { EXPECT_EQ(plotsize, 20); }},
        {"T11 without a stress model",
         ID_VAR_T11,
         [] { stressmodel = 0, earsmoption = 0; },
         false,
         {}},
        {"T33 with the algebraic model", ID_VAR_T33, [] { stressmodel = 0, earsmoption = 1; }, true,
         [] {
             EXPECT_EQ(plotvar, 'T');
             EXPECT_EQ(plotstress, 8);
         }},
        {"SourceX with the algebraic model only",
         ID_VAR_SOURCEX,
         [] { stressmodel = 0, earsmoption = 1; },
         false,
         {}},
        {"SourceY with a stress model", ID_VAR_SOURCEY, [] { stressmodel = 1; }, true,
         [] {
             EXPECT_EQ(plotvar, 'T');
             EXPECT_EQ(plotstress, 11);
         }},
        {"T12 with a stress model", ID_VAR_T12, [] { stressmodel = 1; }, true,
         [] { EXPECT_EQ(plotstress, 1); }},
        {"water quality 1 without components", ID_WQ_FIRST, [] { nwq = 0; }, false, {}},
        {"water quality 3 of 2", ID_WQ_FIRST + 2, [] { nwq = 2; }, false, {}},
        {"water quality 2 of 2", ID_WQ_FIRST + 1, [] { nwq = 2; }, true,
         [] {
             EXPECT_EQ(plotvar, 'q');
             EXPECT_EQ(plotwq, 1);
         }},
        {"vegetation without F 115",
         ID_VAR_VEGETATION,
         [] { vegoption = 0, porosityread = 1; },
         false,
         {}},
        {"vegetation before its files",
         ID_VAR_VEGETATION,
         [] { vegoption = 1, porosityread = 0; },
         false,
         {}},
        {"vegetation without its arrays",
         ID_VAR_VEGETATION,
         [] { vegoption = 1, porosityread = 1; },
         false,
         {}},
    };
    for (const Case& c : cases) {
        // These are the values a refused command must leave as they are.
        plotvar = '?';
        plotsize = 1;
        plotstress = -1;
        plotwq = -1;
        // The run lambdas use the comma operator to set two globals in one expression.
        c.run();
        // Read after run because a run may set plotvar itself, as the 'f' case does.
        const char letter = plotvar;
        const int invalidations = window.view.invalidations;
        window.command(c.id);
        if (c.accepted) {
            EXPECT_EQ(window.view.invalidations, invalidations + 1) << c.what;
            c.check();
        } else {
            EXPECT_EQ(window.view.invalidations, invalidations) << c.what;
            EXPECT_EQ(plotvar, letter) << c.what;
            EXPECT_EQ(plotsize, 1) << c.what;
            EXPECT_EQ(plotstress, -1) << c.what;
            EXPECT_EQ(plotwq, -1) << c.what;
        }
    }
}

TEST(PlotCommands, SizeStepsStayWithinTheSizes) {
    ScriptedHost host;
    MainWindow window;
    // Two increases from size 2 stop at 3, the count of sizes. Five decreases stop at 0, the sum,
    // and keep the letter 'u'.
    nsizes = 3;
    plotsize = 2;
    plotvar = 'u';
    window.command(ID_SIZE_INCREASE);
    window.command(ID_SIZE_INCREASE);
    EXPECT_EQ(plotsize, 3);
    for (int n = 0; n < 5; n++) {
        window.command(ID_SIZE_DECREASE);
    }
    EXPECT_EQ(plotsize, 0);
    EXPECT_EQ(plotvar, 'u');
}

TEST(PlotCommands, ProjectionsLegendAndTerrainPointInterval) {
    ScriptedHost host;
    MainWindow window;
    for (UINT id = ID_VERIFYPROJ_FIRST; id <= ID_VERIFYPROJ_LAST; id++) {
        // Each command is expected to store its offset from ID_VERIFYPROJ_FIRST.
        window.command(id);
        EXPECT_EQ(verifyproj, static_cast<int>(id - ID_VERIFYPROJ_FIRST));
    }
    // The first toggle must give 1, so this expects the legend to be off at the start.
    window.command(ID_VIEW_LEGEND);
    EXPECT_EQ(showlegend, 1);
    window.command(ID_VIEW_LEGEND);
    EXPECT_EQ(showlegend, 0);
    const int intervals[] = {1, 10, 100, 1000, 10000, 100000, 1000000};
    // Walks from the last id to the first, so each command changes the value.
    // ID_VIEW_GEOINTERVAL_FIRST gives 1, and each following id gives ten times more.
    for (UINT id = ID_VIEW_GEOINTERVAL_LAST; id >= ID_VIEW_GEOINTERVAL_FIRST; id--) {
        window.command(id);
        EXPECT_EQ(geointerval, intervals[id - ID_VIEW_GEOINTERVAL_FIRST]);
    }
}

// The views that draw the grid wait for it; the text view does not.
TEST(PlotCommands, GridViewsWaitForTheGrid) {
    ScriptedHost host;
    MainWindow window;
    // With no grid, each grid view command must leave plotmode at PLOT_TEXT. Nothing in this test
    // sets the mode first, so this expects the window to start in the text view.
    gridready = 0;
    for (UINT id : {ID_VIEW_MAP, ID_VIEW_CROSSSECTION, ID_VIEW_LONGITUDINAL, ID_VIEW_GRIDEDITOR,
                    ID_VIEW_VERIFYPROFILE}) {
        const int invalidations = window.view.invalidations;
        window.command(id);
        EXPECT_EQ(plotmode, PLOT_TEXT) << id;
        EXPECT_EQ(window.view.invalidations, invalidations) << id;
    }
    gridready = 1;
    // With the grid ready, each view command switches to its mode. ID_VIEW_TEXT comes last, so the
    // test ends in the text view.
    const std::pair<UINT, int> views[] = {{ID_VIEW_MAP, PLOT_MAP},
                                          {ID_VIEW_CROSSSECTION, PLOT_CROSSSECTION},
                                          {ID_VIEW_LONGITUDINAL, PLOT_LONGITUDINAL},
                                          {ID_VIEW_GRIDEDITOR, PLOT_GRIDEDITOR},
                                          {ID_VIEW_TEXT, PLOT_TEXT}};
    for (auto [id, mode] : views) {
        window.command(id);
        EXPECT_EQ(plotmode, mode) << id;
    }
}
