// The field test of a transient run: what ends a run as run away (numbers that are not
// finite, a depth far beyond the start, water moving up faster than it flows, a surface rocking
// with a growing amplitude) and what does not (still water, a flood wave, a surge, a seiche that
// keeps or loses its amplitude).
#include "common/log.h"
#include "common/runstate.h"
#include "flow3d/flow3d.h"
#include "flow3d/surfacewatch.h"
#include "support/project.h"

#include "surface_state.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <string>

using namespace surfacetest;

namespace {

constexpr double STEP = 0.1;    // s
constexpr double DEPTH = 1.0;   // m, of the fixture channel (10 m by 2 m)
constexpr double LENGTH = 10.0; // m
constexpr double WIDTH = 2.0;   // m
constexpr double WAVE = 3.13;   // m/s, sqrt(g h)

[[nodiscard]] bool channel_with_flow() {
    Channel channel = straight_channel();
    channel.parameters = [] {
        surfacemode = 1;
        timestep = STEP;
    };
    return flowing_channel(channel, 1.0);
}

// The depth-averaged fields in slot k = 0 of the fixture's flow: the column means of the
// velocities, k, epsilon and pressure, and the column sums of the face fluxes, so that every
// cross-section carries the inflow there as in the three-dimensional cells.
void lay_depth_averaged() {
    for (int i = 0; i <= xnumber + 1; i++) {
        for (int j = 0; j <= ynumber + 1; j++) {
            double*** means[] = {xvel, yvel, kinen, epsilon, pressure};
            for (double*** field : means) {
                double sum = 0.0;
                for (int k = 2; k <= znumber; k++) {
                    sum += field[i][j][k];
                }
                field[i][j][0] = sum / (znumber - 1);
            }
            for (double*** flux : {flow1, flow2}) {
                double sum = 0.0;
                for (int k = 2; k <= znumber; k++) {
                    sum += flux[i][j][k];
                }
                flux[i][j][0] = sum;
            }
        }
    }
    depthaveragedflow = 1;
}

// Position of grid point (i, j) along and across the fixture channel, m.
double along(int i) {
    return LENGTH * (i - 1) / (xnumber - 1);
}
double across(int j) {
    return WIDTH * (j - 1) / (ynumber - 1);
}

// The test over `seconds` of simulated time, the level of every grid point set by
// level(t, i, j) (m above the bed) before each time step; the first cause it finds, or "".
// The outflow faces pass what the reach does not store (the three-dimensional faces and the
// depth-averaged column face alike), so that every step keeps its water: the levels are what
// the cases test, and a level that rises holds water the faces brought.
std::string watch_levels(double seconds, const std::function<double(double, int, int)>& level) {
    SurfaceWatch watch;
    double water = 0.0; // m3
    for (long n = 0; n * STEP < seconds; n++) {
        simtime = n * STEP;
        for (int i = 1; i <= xnumber; i++) {
            for (int j = 1; j <= ynumber; j++) {
                set_column_top(i, j, level(simtime, i, j));
            }
        }
        const double now = grid_water();
        if (n > 0) {
            const double stored = 1000.0 * (now - water) / STEP; // kg/s
            const int faces = (ynumber - 1) * (znumber - 1);
            for (int j = 2; j <= ynumber; j++) {
                flow1[xnumber][j][0] = flow1[1][j][0] - stored / (ynumber - 1);
                for (int k = 2; k <= znumber; k++) {
                    flow1[xnumber][j][k] = flow1[1][j][k] - stored / faces;
                }
            }
        }
        water = now;
        const std::string cause = surface_runaway(watch);
        if (!cause.empty()) {
            return cause;
        }
    }
    return "";
}

// A flood wave, a surge and seiches are sound; a seiche whose amplitude grows by some tens of
// percent per period (as that of a level update beyond its time step did, 0.1 to 0.2 1/s) is
// not, across the channel from grid point to grid point or along it as its first mode, over
// three-dimensional and depth-averaged flow alike. The cause names the remedy of what moves the
// surface: for the level moved by continuity a shorter step or more inner iterations, for the
// surface from the pressure a lower relaxation of G 6. A bore of 0.4 h is sound; a point whose
// level swings by more than half the depth within one step is not.
TEST(SurfaceWatch, GrowingOscillationIsARunAway) {
    struct Case {
        const char* name;
        std::function<double(double, int, int)> level;
        bool runaway;
        int mode = 1; // F 36
    };
    const double pi = std::acos(-1.0);
    const Case cases[] = {
        {"still water", [](double, int, int) { return DEPTH; }, false},
        {"flood wave: 0.5 m in 60 s, travelling at sqrt(g h)",
         [](double t, int i, int) {
             return DEPTH + 0.5 * std::clamp((t - along(i) / WAVE) / 60.0, 0.0, 1.0);
         },
         false},
        {"surge of 0.3 m passing at sqrt(g h)",
         [](double t, int i, int) { return DEPTH + (along(i) < WAVE * t ? 0.3 : 0.0); }, false},
        {"bore of 0.4 m passing at sqrt(g h)",
         [](double t, int i, int) { return DEPTH + (along(i) < WAVE * t ? 0.4 : 0.0); }, false},
        {"a point swinging by 0.6 m within a step",
         [](double t, int i, int j) {
             return DEPTH + (i == 4 && j == 3 && t > 5.0 ? 0.6 * std::cos(10.0 * t) : 0.0);
         },
         true},
        {"seiche of 0.05 m across, period 1.3 s",
         [pi](double t, int, int j) {
             return DEPTH + 0.05 * std::cos(pi * across(j) / WIDTH) * std::sin(2.0 * pi * t / 1.3);
         },
         false},
        {"seiche that dies out over 30 s",
         [pi](double t, int, int j) {
             return DEPTH + 0.05 * std::exp(-t / 30.0) * std::cos(pi * across(j) / WIDTH) *
                                std::sin(2.0 * pi * t / 1.3);
         },
         false},
        {"saw-tooth across, growing at 0.15 1/s",
         [pi](double t, int, int j) {
             return DEPTH + 1e-5 * std::exp(0.15 * t) * (j % 2 == 0 ? 1.0 : -1.0) *
                                std::sin(2.0 * pi * t / 3.8);
         },
         true},
        {"first mode along, growing at 0.1 1/s",
         [pi](double t, int i, int) {
             return DEPTH + 1e-5 * std::exp(0.1 * t) * std::cos(pi * along(i) / LENGTH) *
                                std::sin(2.0 * pi * t / 6.4);
         },
         true},
        {"saw-tooth across under a surface from the pressure, growing at 0.15 1/s",
         [pi](double t, int, int j) {
             return DEPTH + 1e-5 * std::exp(0.15 * t) * (j % 2 == 0 ? 1.0 : -1.0) *
                                std::sin(2.0 * pi * t / 3.8);
         },
         true, 2},
    };
    for (const Case& c : cases) {
        for (const bool depthaveraged : {false, true}) {
            ProjectDir project;
            ASSERT_TRUE(channel_with_flow());
            if (depthaveraged) {
                lay_depth_averaged();
            }
            surfacemode = c.mode;
            const std::string name =
                std::string(c.name) + (depthaveraged ? ", depth-averaged" : ", 3D");
            const std::string cause = watch_levels(150.0, c.level);
            if (c.runaway && std::string(c.name).find("swinging") != std::string::npos) {
                EXPECT_NE(cause.find("within one time step"), std::string::npos)
                    << name << ": " << cause;
            } else if (c.runaway) {
                EXPECT_NE(cause.find("rocks with a growing amplitude"), std::string::npos)
                    << name << ": " << cause;
                const char* remedy = c.mode == 1 ? "F 33 second value" : "relaxation of G 6";
                EXPECT_NE(cause.find(remedy), std::string::npos) << name << ": " << cause;
            } else {
                EXPECT_EQ(cause, "") << name;
            }
            depthaveragedflow = 0;
        }
    }
}

// A number that is not finite, a depth beyond four times the start, water moving up more than
// twice as fast as the fastest horizontal flow (inside; the cross-sections next to the ends turn
// the inflow and outflow profiles), on a river grid a cell faster than the fall from the highest
// level to the lowest grid level lets water run, or a cross-section that misses half of the
// inflow while the surface is held in the step (F 36 = 0, 2, 3; water in and out only at the
// ends) ends the run at
// once, in the three-dimensional flow as in the depth-averaged one, which has no vertical
// velocity and keeps its fields in slot 0. A level moved by continuity (F 36 = 1) stores water,
// and a bank inflow adds its own, so their cross-sections may carry more or less than the inflow.
TEST(SurfaceWatch, FieldsOutOfBoundsAreARunAway) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // The discharge through the faces of grid line 4 scaled by `share`, in the cells of the flow
    // under test only (slot 0 of the depth-averaged flow, levels 2..znumber of the other).
    const auto section_times = [](double share) {
        const int first = depthaveragedflow == 1 ? 0 : 2;
        const int last = depthaveragedflow == 1 ? 0 : znumber;
        for (int j = 2; j <= ynumber; j++) {
            for (int k = first; k <= last; k++) {
                flow1[4][j][k] *= share;
            }
        }
    };
    struct Case {
        const char* name;
        bool depthaveraged;
        std::function<void()> change;
        const char* cause; // empty: sound
    };
    const Case cases[] = {
        {"w not a number", false, [nan] { zvel[3][3][3] = nan; },
         "w of cell (3, 3, 3) is not a finite number"},
        {"k not a number", false, [nan] { kinen[4][2][5] = nan; },
         "k of cell (4, 2, 5) is not a finite number"},
        {"level not a number", false, [nan] { zc[2][4][znumber] = nan; },
         "the level of grid point (2, 4) is not a finite number"},
        {"depth of 4.5 m", false, [] { set_column_top(3, 3, 4.5); }, "water depth 4.500 m"},
        {"depth of 3.5 m", false, [] { set_column_top(3, 3, 3.5); }, ""},
        {"w 2.5 times the flow inside", false, [] { zvel[3][3][3] = 2.5; },
         "vertical velocity 2.500 m/s in cell (3, 3, 3)"},
        {"w 1.5 times the flow inside", false, [] { zvel[3][3][3] = -1.5; }, ""},
        {"w 2.5 times the flow next to the inflow", false, [] { zvel[2][3][3] = 2.5; }, ""},
        {"surface from the pressure, a cross-section with 40 % of the inflow", false,
         [&] {
             surfacemode = 2;
             section_times(0.4);
         },
         "the discharge through the faces of grid line 4 is"},
        {"full pressure, a cross-section with 160 % of the inflow", false,
         [&] {
             surfacemode = 3;
             section_times(1.6);
         },
         "the discharge through the faces of grid line 4 is"},
        {"surface from the pressure, a cross-section with 60 % of the inflow", false,
         [&] {
             surfacemode = 2;
             section_times(0.6);
         },
         ""},
        {"level by continuity, a cross-section with 40 % of the inflow", false,
         [&] { section_times(0.4); }, ""},
        {"surface from the pressure with a bank inflow, 40 % of the inflow", false,
         [&] {
             surfacemode = 2;
             IONo = 1;
             IO[1] = {0, 2, 3, 4, 2, znumber, 0, 0, 0.5, 0.0, 0.0, 0.0, 0};
             section_times(0.4);
         },
         ""},
        {"depth-averaged u not a number", true, [nan] { xvel[3][3][0] = nan; },
         "u of cell (3, 3, 0) is not a finite number"},
        {"depth-averaged epsilon not a number", true, [nan] { epsilon[5][2][0] = nan; },
         "epsilon of cell (5, 2, 0) is not a finite number"},
        {"depth-averaged level not a number", true, [nan] { zc[6][3][znumber] = nan; },
         "the level of grid point (6, 3) is not a finite number"},
        {"depth-averaged depth of 4.5 m", true, [] { set_column_top(3, 3, 4.5); },
         "water depth 4.500 m"},
        {"depth-averaged depth of 3.5 m", true, [] { set_column_top(3, 3, 3.5); }, ""},
        // The depth-averaged surface from the pressure stores water in its columns' levels, so
        // a section may carry less than the inflow while the reach fills.
        {"depth-averaged surface from the pressure, a cross-section with 40 % of the inflow", true,
         [&] {
             surfacemode = 2;
             section_times(0.4);
         },
         ""},
        {"depth-averaged surface from the pressure, a cross-section with 60 % of the inflow", true,
         [&] {
             surfacemode = 2;
             section_times(0.6);
         },
         ""},
        {"depth-averaged level by continuity, a cross-section with 40 % of the inflow", true,
         [&] { section_times(0.4); }, ""},
        {"depth-averaged: no vertical velocity", true, [] { zvel[3][3][3] = 2.5; }, ""},
        // Bernoulli: 1 m of fall and the 1 m/s inflow give at most 4.5 m/s, 6.4 m/s with the
        // margin of twice the energy.
        {"fixed surface, a cross-section with 40 % of the inflow", false,
         [&] {
             surfacemode = 0;
             section_times(0.4);
         },
         "the discharge through the faces of grid line 4 is"},
        {"river grid, u of 8 m/s", false,
         [] {
             koordinaformat = 1;
             xvel[5][3][4] = 8.0;
         },
         "faster than water can run"},
        {"river grid, u of 6 m/s", false,
         [] {
             koordinaformat = 1;
             xvel[5][3][4] = 6.0;
         },
         ""},
        {"closed conduit, u of 8 m/s", false,
         [] {
             koordinaformat = 0;
             xvel[5][3][4] = 8.0;
         },
         ""},
        {"depth-averaged river grid, v of 8 m/s", true,
         [] {
             koordinaformat = 1;
             yvel[5][3][0] = -8.0;
         },
         "faster than water can run"},
        // A step of the surface from the pressure that stores its columns' water (a long step
        // of a surge, the reach above the section filling) is no held surface.
        {"surface from the pressure in a step that stores, a cross-section with 40 % of the "
         "inflow",
         false,
         [&] {
             surfacemode = 2;
             level_storage_start3d(false);
             section_times(0.4);
         },
         ""},
    };
    for (const Case& c : cases) {
        ProjectDir project;
        ASSERT_TRUE(channel_with_flow());
        if (c.depthaveraged) {
            lay_depth_averaged();
        }
        SurfaceWatch watch;
        ASSERT_EQ(surface_runaway(watch), "") << c.name;
        c.change();
        // The levels of the change taken as those of the step before: each case tests its
        // field, not the jump of a level within one step (GrowingOscillationIsARunAway), nor
        // the water of the step (a watch without a start volume does not weigh it).
        watch.startvolume = 0.0;
        std::size_t n = 0;
        for (int i = 1; i <= xnumber; i++) {
            for (int j = 1; j <= ynumber; j++, n++) {
                if (std::isfinite(zc[i][j][znumber])) {
                    watch.levels[n] = zc[i][j][znumber];
                }
            }
        }
        const std::string cause = surface_runaway(watch);
        clear_level_storage3d();
        if (c.cause[0] == '\0') {
            EXPECT_EQ(cause, "") << c.name;
        } else {
            EXPECT_NE(cause.find(c.cause), std::string::npos) << c.name << ": " << cause;
        }
        depthaveragedflow = 0;
    }
}

// The test ends every transient run whose fields went wrong, whether its surface moves (F 36 =
// 1, 2, 3) or stays (0, and 4 to 6, which move nothing): a transient run ends at its last step
// whatever its residuals say. A steady run is left to its residuals.
TEST(SurfaceWatch, EveryTransientRunIsTested) {
    struct Case {
        int mode;        // F 36
        double timestep; // s
        bool tested;
    };
    const Case cases[] = {{1, STEP, true}, {2, STEP, true},   {3, STEP, true},  {0, STEP, true},
                          {4, STEP, true}, {2, 1e-20, false}, {0, 1e-20, false}};
    for (const Case& c : cases) {
        ProjectDir project;
        ASSERT_TRUE(channel_with_flow());
        surfacemode = c.mode;
        timestep = c.timestep;
        WaterBusy = 1;
        abortflag = 0;
        zvel[3][3][3] = std::numeric_limits<double>::infinity();
        SurfaceWatch watch;
        EXPECT_EQ(surface_ran_away(watch), c.tested) << "F 36 " << c.mode << ", " << c.timestep;
        EXPECT_EQ(abortflag, c.tested ? 1 : 0) << "F 36 " << c.mode << ", " << c.timestep;
    }
}

// A run away ends the computation as diverged: the cause on standard error and in the log,
// then "Solution diverged", abortflag set, WaterBusy cleared.
TEST(SurfaceWatch, RunAwayEndsTheComputationAsDiverged) {
    ProjectDir project;
    ASSERT_TRUE(channel_with_flow());
    SurfaceWatch watch;
    WaterBusy = 1;
    simtime = 12.5;
    EXPECT_FALSE(surface_ran_away(watch));
    EXPECT_EQ(abortflag, 0);
    zvel[4][3][2] = std::numeric_limits<double>::infinity();
    EXPECT_TRUE(surface_ran_away(watch));
    // The cause is the run's failure, which noruk-batch names on standard error.
    const std::string line = "Water surface run away at 12.50 s of simulated time: w of cell "
                             "(4, 3, 2) is not a finite number";
    EXPECT_EQ(calculation_failure(), "Solution diverged; " + line);
    EXPECT_TRUE(log_holds("Solution diverged\n" + line + "\n")) << read_file("boogie");
    EXPECT_EQ(get_statustext(), "Solution diverged  ");
    EXPECT_EQ(abortflag, 1);
    EXPECT_EQ(WaterBusy, 0);
}

} // namespace
