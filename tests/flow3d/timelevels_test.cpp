// Time levels of a transient run: which levels each time scheme stores, the shift of a
// bed-change time loop (one outer iteration per call), the first time step, the stand-alone
// run, the cells the copies cover, and the chunked shift against the serial one.
#include "common/arrays.h"
#include "common/control.h"
#include "common/grid.h"
#include "common/runstate.h"
#include "fakeflow.h"
#include "flow3d/flow3d.h"
#include "flow3d/iteration.h"
#include "support/calllog.h"
#include "support/fixture.h"
#include "support/project.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The fields that have stored time levels, their previous and their second-previous level.
struct Levels {
    const char* name;
    double*** const* field;
    double*** const* old;
    double*** const* old2;
};
const Levels LEVELS[] = {{"u", &xvel, &xvelold, &xvelold2},
                         {"v", &yvel, &yvelold, &yvelold2},
                         {"w", &zvel, &zvelold, &zvelold2},
                         {"k", &kinen, &kinenold, &kinenold2},
                         {"epsilon", &epsilon, &epsilonold, &epsilonold2}};
constexpr int FIELDS = 5;
constexpr int TEMPERATURE = FIELDS; // field number of the temperature in value()

// A value that tells field, time step and cell apart.
double value(int field, int step, int i, int j, int k) {
    return 10000.0 * step + 1000.0 * field + 100.0 * i + 10.0 * j + k + 1.0;
}

// Every element of a node array (0..size+2) or a cell array (0..size+1).
template <class Body> void each_element(int extra, Body body) {
    for (int i = 0; i <= xnumber + extra; i++) {
        for (int j = 0; j <= ynumber + extra; j++) {
            for (int k = 0; k <= znumber + extra; k++) {
                body(i, j, k);
            }
        }
    }
}

// The fields (and the temperature) of time step `step`.
void set_fields(int step) {
    for (int n = 0; n < FIELDS; n++) {
        double*** field = *LEVELS[n].field;
        each_element(2, [&](int i, int j, int k) { field[i][j][k] = value(n, step, i, j, k); });
    }
    if (temperature != nullptr) {
        each_element(2, [&](int i, int j, int k) {
            temperature[i][j][k] = value(TEMPERATURE, step, i, j, k);
        });
    }
}

void set_level(double*** level, int field, int step) {
    if (level != nullptr) {
        each_element(1, [&](int i, int j, int k) { level[i][j][k] = value(field, step, i, j, k); });
    }
}

// Cells that the shift copies: the interior and the ghost cells of the far sides, and the
// whole column 0..znumber+1; the unused layers i = 0 and j = 0 keep what they hold.
bool copied(int i, int j, int) {
    return i >= 1 && j >= 1;
}

bool interior(int i, int j, int k) {
    return i >= 2 && i <= xnumber && j >= 2 && j <= ynumber && k >= 2 && k <= znumber;
}

constexpr int UNCHECKED = -1;

// Level `level` of field n holds time step `step` wherever the copies reach and step
// `untouched` elsewhere (UNCHECKED: not looked at).
void expect_level(double*** level, int field, int step, int untouched, const std::string& what) {
    ASSERT_NE(level, nullptr) << what;
    int wrong = 0;
    each_element(1, [&](int i, int j, int k) {
        if (copied(i, j, k)) {
            wrong += level[i][j][k] != value(field, step, i, j, k);
        } else if (untouched != UNCHECKED) {
            wrong += level[i][j][k] != value(field, untouched, i, j, k);
        }
    });
    EXPECT_EQ(wrong, 0) << what << ": expected step " << step;
}

void build_transient(int scheme) {
    Channel channel = straight_channel();
    channel.parameters = [scheme] {
        timestep = 10.0; // s
        timescheme = scheme;
        tempswitch = 1;
    };
    ASSERT_TRUE(build_channel(channel));
}

struct ShiftCase {
    const char* name;
    int scheme;       // F 208
    long iteration;   // outer iteration (time step) whose head shifts the levels
    int stored;       // earlier steps the levels hold before the shift
    bool velocities2; // the velocities have a second-previous level
    bool turbulence2; // k and epsilon have one
};

const ShiftCase SHIFT_CASES[] = {
    {"F 208 = 0: the previous level only", 0, 5, 1, false, false},
    {"F 208 = 1: velocities also two levels back", 1, 5, 2, true, false},
    {"F 208 = 2: all five two levels back", 2, 5, 1, true, true},
    {"F 208 = -1 counts as not 0", -1, 5, 2, true, false},
    {"first time step of F 208 = 2: both levels the current fields", 2, 1, 0, true, true},
    {"first step of a computation that held levels before", 2, 1, 2, true, true},
    {"a later step without stored levels starts afresh", 2, 5, 0, true, true},
};

class TimelevelShift : public ::testing::TestWithParam<ShiftCase> {};

// Before the shift: step 2 in the fields, step 1 in the previous level, step 0 in the one
// before. After it the previous level holds step 2, and the second-previous level step 1 (the
// old previous level), or step 2 at the first time step; a level the scheme does not use is
// not allocated. The temperature is stored in the interior cells only.
TEST_P(TimelevelShift, StoresTheLevelsOfTheScheme) {
    const ShiftCase& c = GetParam();
    for (const int chunks : {0, 1, 2, 3, 8}) {
        SCOPED_TRACE(testing::Message() << c.name << ", NumChunks " << chunks);
        ProjectDir project;
        build_transient(c.scheme);
        NumChunks = chunks;
        for (int n = 0; n < FIELDS; n++) {
            set_level(*LEVELS[n].old, n, 1);
            set_level(*LEVELS[n].old2, n, 0);
        }
        set_level(temperatureold, TEMPERATURE, 1);
        set_fields(2);
        storedsteps = c.stored;

        timelevel_shift(c.iteration);

        const bool start = c.iteration <= 1 || c.stored == 0;
        const int second = start ? 2 : 1;
        // The second-order time derivative may use the second-previous level only once it
        // holds a step of its own.
        EXPECT_EQ(storedsteps, start ? 1 : 2);
        for (int n = 0; n < FIELDS; n++) {
            const bool hassecond = n < 3 ? c.velocities2 : c.turbulence2;
            expect_level(*LEVELS[n].old, n, 2, 1, std::string(LEVELS[n].name) + " old");
            if (hassecond) {
                expect_level(*LEVELS[n].old2, n, second, 0, std::string(LEVELS[n].name) + " old2");
            } else {
                EXPECT_EQ(*LEVELS[n].old2, nullptr) << LEVELS[n].name;
            }
        }
        int wrong = 0;
        each_element(1, [&](int i, int j, int k) {
            const int step = interior(i, j, k) ? 2 : 1;
            wrong += temperatureold[i][j][k] != value(TEMPERATURE, step, i, j, k);
        });
        EXPECT_EQ(wrong, 0) << "temperature";
    }
}

INSTANTIATE_TEST_SUITE_P(Table, TimelevelShift, ::testing::ValuesIn(SHIFT_CASES));

// A steady run (a time step of at most 1e-8 s) stores no level; without F 49 the temperature
// keeps its earlier level.
TEST(TimelevelShiftSwitches, SteadyRunAndTemperatureSwitch) {
    ProjectDir project;
    build_transient(2);
    for (int n = 0; n < FIELDS; n++) {
        set_level(*LEVELS[n].old, n, 1);
        set_level(*LEVELS[n].old2, n, 0);
    }
    set_level(temperatureold, TEMPERATURE, 1);
    set_fields(2);
    timestep = 1.0e-8;
    timelevel_shift(5);
    for (int n = 0; n < FIELDS; n++) {
        expect_level(*LEVELS[n].old, n, 1, 1, "steady old");
        expect_level(*LEVELS[n].old2, n, 0, 0, "steady old2");
    }
    timestep = 10.0;
    tempswitch = 0;
    timelevel_shift(5);
    expect_level(xvelold, 0, 2, 1, "transient u old");
    each_element(1, [](int i, int j, int k) {
        EXPECT_EQ(temperatureold[i][j][k], value(TEMPERATURE, 1, i, j, k));
    });
}

// The flow iteration on stand-in equations, transient with every stored level and the
// temperature. The fields hold tags (value()), thousands of m/s that no river carries: the grid
// is taken for a closed conduit (K 2 second value 0), which the field test of a transient run
// does not hold to the head of a free surface.
void install_transient_flow() {
    install_fake_flow({[](int, long, int) { return 1e-2; }, nullptr}, [] {
        timestep = 10.0; // s
        timescheme = 2;
        tempswitch = 1;
        koordinaformat = 0;
    });
}

// A bed-change time loop calls WaterSolve for one outer iteration per time step. At every
// call the previous level holds the fields of the last time step and the second-previous
// level those of the step before; at the first step both hold the initial fields. The
// temperature equation sees the last step's temperature as its previous level.
TEST(TimelevelShiftRuns, BedChangeLoopShiftsOneStepPerCall) {
    ProjectDir project;
    install_transient_flow();
    SedMethod = 1;
    bedchangestep = 1;
    set_fields(0);
    for (int step = 1; step <= 3; step++) {
        SCOPED_TRACE(testing::Message() << "time step " << step);
        IterCount = step;
        MaxIter = step;
        WaterSolve();
        ASSERT_EQ(abortflag, 0);
        const int last = step - 1;
        const int before = step == 1 ? 0 : step - 2;
        for (int n = 0; n < FIELDS; n++) {
            expect_level(*LEVELS[n].old, n, last, UNCHECKED, std::string(LEVELS[n].name) + " old");
            expect_level(*LEVELS[n].old2, n, before, UNCHECKED,
                         std::string(LEVELS[n].name) + " old2");
        }
        each_element(1, [&](int i, int j, int k) {
            if (interior(i, j, k)) {
                EXPECT_EQ(temperatureold[i][j][k], value(TEMPERATURE, last, i, j, k));
            }
        });
        set_fields(step); // what the time step computed
    }
    bedchangestep = 0;
}

int sweep_errors = 0;
int sweeps = 0;

void check_levels_and_solve() {
    const int last = static_cast<int>(IterCount.load()) - 1;
    const int before = last > 0 ? last - 1 : 0;
    for (int n = 0; n < FIELDS; n++) {
        double*** old = *LEVELS[n].old;
        double*** old2 = *LEVELS[n].old2;
        each_element(1, [&](int i, int j, int k) {
            if (copied(i, j, k)) {
                sweep_errors += old[i][j][k] != value(n, last, i, j, k);
                sweep_errors += old2[i][j][k] != value(n, before, i, j, k);
            }
        });
    }
    sweep_errors += storedsteps != (last > 0 ? 2 : 1);
    each_element(1, [&](int i, int j, int k) {
        if (interior(i, j, k)) {
            sweep_errors += temperatureold[i][j][k] != value(TEMPERATURE, last, i, j, k);
        }
    });
    sweeps++;
    set_fields(static_cast<int>(IterCount.load()));
}

// A stand-alone transient run: every outer iteration is one time step. At its head the
// previous level takes the fields as the previous outer iteration left them and the
// second-previous level those of the one before (at the first outer iteration both hold the
// start), and they stay so through all its inner iterations; the temperature equation's
// previous level is the temperature of the previous outer iteration.
TEST(TimelevelShiftRuns, StandAloneRunShiftsOneStepPerOuterIteration) {
    ProjectDir project;
    install_transient_flow();
    MaxIter = 3;
    InnerIter = 2;
    set_fields(0);
    // Every sweep puts the solution of the outer iteration in the fields; whenever a sweep
    // runs, the stored levels must hold the previous outer iteration.
    sweep_errors = sweeps = 0;
    flowroutines.WaterGaussSeidel = check_levels_and_solve;
    flowroutines.WaterTDMA = check_levels_and_solve;
    WaterSolve();
    EXPECT_GT(sweeps, 0);
    EXPECT_EQ(sweep_errors, 0);
    EXPECT_EQ(IterCount, 4);
}

} // namespace
