// The field test of a moving water surface: what ends a run as run away (numbers that are not
// finite, a depth far beyond the start, water moving up faster than it flows, a surface rocking
// with a growing amplitude) and what does not (still water, a flood wave, a surge, a seiche that
// keeps or loses its amplitude).
#include "common/log.h"
#include "common/runstate.h"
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

// Position of grid point (i, j) along and across the fixture channel, m.
double along(int i) {
    return LENGTH * (i - 1) / (xnumber - 1);
}
double across(int j) {
    return WIDTH * (j - 1) / (ynumber - 1);
}

// The test over `seconds` of simulated time, the level of every grid point set by
// level(t, i, j) (m above the bed) before each time step; the first cause it finds, or "".
std::string watch_levels(double seconds, const std::function<double(double, int, int)>& level) {
    SurfaceWatch watch;
    for (long n = 0; n * STEP < seconds; n++) {
        simtime = n * STEP;
        for (int i = 1; i <= xnumber; i++) {
            for (int j = 1; j <= ynumber; j++) {
                set_column_top(i, j, level(simtime, i, j));
            }
        }
        const std::string cause = surface_runaway(watch);
        if (!cause.empty()) {
            return cause;
        }
    }
    return "";
}

// A flood wave, a surge and seiches are sound; a seiche whose amplitude grows by some tens of
// percent per period (as that of a level update beyond its time step did, 0.1 to 0.2 1/s) is
// not, across the channel from grid point to grid point or along it as its first mode.
TEST(SurfaceWatch, GrowingOscillationIsARunAway) {
    struct Case {
        const char* name;
        std::function<double(double, int, int)> level;
        bool runaway;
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
    };
    for (const Case& c : cases) {
        ProjectDir project;
        ASSERT_TRUE(channel_with_flow());
        const std::string cause = watch_levels(150.0, c.level);
        if (c.runaway) {
            EXPECT_NE(cause.find("rocks with a growing amplitude"), std::string::npos)
                << c.name << ": " << cause;
        } else {
            EXPECT_EQ(cause, "") << c.name;
        }
    }
}

// A number that is not finite, a depth beyond four times the start, or water moving up more
// than twice as fast as the fastest horizontal flow (inside; the cross-sections next to the ends
// turn the inflow and outflow profiles) ends the run at once; the depth-averaged model has no
// vertical velocity and keeps its fields in slot 0.
TEST(SurfaceWatch, FieldsOutOfBoundsAreARunAway) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        const char* name;
        bool depthaveraged;
        std::function<void()> change;
        const char* cause; // empty: sound
    };
    const Case cases[] = {
        {"w not a number", false, [nan] { zvel[3][3][3] = nan; },
         "w of cell (3, 3, 3) is not a finite number"},
        {"level not a number", false, [nan] { zc[2][4][znumber] = nan; },
         "the level of grid point (2, 4) is not a finite number"},
        {"depth of 4.5 m", false, [] { set_column_top(3, 3, 4.5); }, "water depth 4.500 m"},
        {"depth of 3.5 m", false, [] { set_column_top(3, 3, 3.5); }, ""},
        {"w 2.5 times the flow inside", false, [] { zvel[3][3][3] = 2.5; },
         "vertical velocity 2.500 m/s in cell (3, 3, 3)"},
        {"w 1.5 times the flow inside", false, [] { zvel[3][3][3] = -1.5; }, ""},
        {"w 2.5 times the flow next to the inflow", false, [] { zvel[2][3][3] = 2.5; }, ""},
        {"depth-averaged u not a number", true, [nan] { xvel[3][3][0] = nan; },
         "u of cell (3, 3, 0) is not a finite number"},
        {"depth-averaged: no vertical velocity", true, [] { zvel[3][3][3] = 2.5; }, ""},
    };
    for (const Case& c : cases) {
        ProjectDir project;
        ASSERT_TRUE(channel_with_flow());
        depthaveragedflow = c.depthaveraged ? 1 : 0;
        SurfaceWatch watch;
        ASSERT_EQ(surface_runaway(watch), "") << c.name;
        c.change();
        const std::string cause = surface_runaway(watch);
        if (c.cause[0] == '\0') {
            EXPECT_EQ(cause, "") << c.name;
        } else {
            EXPECT_NE(cause.find(c.cause), std::string::npos) << c.name << ": " << cause;
        }
        depthaveragedflow = 0;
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
