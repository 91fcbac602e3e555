// Transient runs of a river continued from a steady flow: the pressure field that a run takes
// over from the result of another surface mode, the meander reach continued in time with its
// level moved by continuity, the water each of its steps stores against what its end faces
// passed (from the numbered files it writes), and what the field test of a transient run says
// of a reach that does not keep its water or whose level swings from step to step.
#include "common/arrays.h"
#include "common/control.h"
#include "common/grid.h"
#include "common/runstate.h"
#include "flow3d/flow3d.h"
#include "flow3d/surfacewatch.h"
#include "support/fixture.h"
#include "support/floodrouting.h"
#include "support/project.h"
#include "support/resultfile.h"

#include "surface_state.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <ostream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace {

constexpr double SPECIFIC_WEIGHT = 9810.0; // N/m3, rho g

// Level (m) of the centre of cell (i, j, k): the mean of its eight corner levels.
double centre_level(int i, int j, int k) {
    double level = 0.0;
    for (int p = i - 1; p <= i; p++) {
        for (int q = j - 1; q <= j; q++) {
            level += 0.125 * (zc[p][q][k] + zc[p][q][k - 1]);
        }
    }
    return level;
}

// A non-hydrostatic pressure (N/m2) that varies along, across and up the channel, as the
// departure of a converged flow does: a surface tilt along the channel, a cross slope and a
// few pascal over the depth.
double departure(int i, int j, int k) {
    return 40.0 * i - 15.0 * j + 3.0 * k * k;
}

// Pressure at the water surface of column (i, j) extrapolated from its two top cells along the
// line through their centres (what the surface of the column sees), N/m2.
double surface_pressure(int i, int j) {
    const int top = znumber;
    const double upper = centre_level(i, j, top);
    const double lower = centre_level(i, j, top - 1);
    double surface = 0.0;
    for (int p = i - 1; p <= i; p++) {
        for (int q = j - 1; q <= j; q++) {
            surface += 0.25 * zc[p][q][top];
        }
    }
    const double slope = (pressure[i][j][top] - pressure[i][j][top - 1]) / (upper - lower);
    return pressure[i][j][top] + slope * (surface - upper);
}

struct ConventionCase {
    const char* name;
    int surfacemode;   // F 36 of the run that reads the field
    bool fullread;     // the field read is the full pressure (else the departure)
    bool fullexpected; // the run computes the full pressure
};

} // namespace

// A run whose w equation carries the weight of the water (F 36 1, 3) computes the full
// pressure; the others (F 36 0, 2) the departure from the hydrostatic pressure. A field read
// from the result of the other kind is taken over as the run's own kind: each column's
// pressure then differs from cell to cell by the weight of the water between their centres
// (full) or not (departure), the non-hydrostatic part is kept, and the surface of every column
// takes the pressure 0 under the level by continuity. A field of the run's own kind is left as
// it is, and a second call changes nothing.
TEST(PressureConvention, FieldOfAnotherSurfaceModeIsTakenOverAsTheRunsOwn) {
    const ConventionCase cases[] = {
        {"departure read under the level by continuity", 1, false, true},
        {"departure read under the surface from the full pressure", 3, false, true},
        {"full pressure read under the surface from the relative pressure", 2, true, false},
        {"full pressure read under the periodic update", 0, true, false},
        {"full pressure read under the level by continuity", 1, true, true},
        {"departure read under the surface from the relative pressure", 2, false, false},
    };
    for (const ConventionCase& c : cases) {
        SCOPED_TRACE(c.name);
        Channel channel = skewed_channel();
        channel.parameters = [&c] { surfacemode = c.surfacemode; };
        ASSERT_TRUE(build_channel(channel));
        // Every cell of the channel is open water.
        for (int i = 1; i <= xnumber + 1; i++) {
            for (int j = 1; j <= ynumber + 1; j++) {
                for (int k = 0; k <= znumber + 1; k++) {
                    celltype[i][j][k] = 1;
                }
            }
        }
        for (int i = 2; i <= xnumber; i++) {
            for (int j = 2; j <= ynumber; j++) {
                double surface = 0.0;
                for (int p = i - 1; p <= i; p++) {
                    for (int q = j - 1; q <= j; q++) {
                        surface += 0.25 * zc[p][q][znumber];
                    }
                }
                for (int k = 2; k <= znumber; k++) {
                    const double weight =
                        c.fullread ? SPECIFIC_WEIGHT * (surface - centre_level(i, j, k)) : 0.0;
                    pressure[i][j][k] = weight + departure(i, j, k);
                }
            }
        }
        match_pressure_convention();
        for (int i = 2; i <= xnumber; i++) {
            for (int j = 2; j <= ynumber; j++) {
                for (int k = 2; k < znumber; k++) {
                    const double weight =
                        c.fullexpected
                            ? SPECIFIC_WEIGHT * (centre_level(i, j, k + 1) - centre_level(i, j, k))
                            : 0.0;
                    const double nonhydrostatic = departure(i, j, k) - departure(i, j, k + 1);
                    EXPECT_NEAR(pressure[i][j][k] - pressure[i][j][k + 1], weight + nonhydrostatic,
                                1e-6)
                        << i << " " << j << " " << k;
                }
                if (c.fullexpected && !c.fullread) {
                    // Converted to the full pressure: the surface of the column is at rest
                    // under the atmosphere.
                    EXPECT_NEAR(surface_pressure(i, j), 0.0, 1e-6) << i << " " << j;
                }
                if (c.fullexpected == c.fullread) {
                    EXPECT_NEAR(pressure[i][j][2] - pressure[i][j][znumber],
                                (c.fullread ? SPECIFIC_WEIGHT * (centre_level(i, j, znumber) -
                                                                 centre_level(i, j, 2))
                                            : 0.0) +
                                    departure(i, j, 2) - departure(i, j, znumber),
                                1e-6);
                }
            }
        }
        std::vector<double> once;
        for (int i = 2; i <= xnumber; i++) {
            for (int j = 2; j <= ynumber; j++) {
                for (int k = 2; k <= znumber; k++) {
                    once.push_back(pressure[i][j][k]);
                }
            }
        }
        match_pressure_convention();
        size_t n = 0;
        for (int i = 2; i <= xnumber; i++) {
            for (int j = 2; j <= ynumber; j++) {
                for (int k = 2; k <= znumber; k++) {
                    EXPECT_EQ(pressure[i][j][k], once[n++]);
                }
            }
        }
    }
}

namespace {

// Continues the converged flow of directory from in a new directory with the control changes
// (lines replacing those of the same key, or added), and returns the exit status.
int continue_in(const std::string& from, const std::string& directory,
                const std::vector<std::string>& changes) {
    std::filesystem::create_directory(directory);
    for (const char* file : {"koordina", "koosurf", "xcyc", "result", "control"}) {
        std::filesystem::copy_file(from + "/" + file, directory + "/" + file);
    }
    write_file(directory + "/control", changed_control(read_file(directory + "/control"), changes));
    return run_noruk_batch_in(directory);
}

} // namespace

// A reduced meander reach (61 x 13 x 6 grid lines, floodplain columns of some decimetres beside
// the channel) converged in steady flow under the periodic surface update, whose pressure is the
// departure from the hydrostatic, is continued in time with its level moved by continuity
// (F 36 1), whose pressure is the full one, at steps of half a second and a second. Taken over
// without the weight of the water, the first iteration of the first step drives the thin
// floodplain columns up or down at metres per second and the run ends as diverged.
TEST(MeanderFloodConvergence, SteadyFlowContinuesInTimeWithTheLevelByContinuity) {
    ProjectDir project;
    ASSERT_EQ(converge_meander("steady", "61 13 6"), 0) << read_file("steady/stderr.txt");
    for (const char* step : {"F 33 0.5 5", "F 33 0.2 5"}) {
        SCOPED_TRACE(step);
        const std::string directory = std::string("continued") + step[5] + step[7];
        ASSERT_EQ(continue_in("steady", directory,
                              {"F 2  XRWM", "K 1 4 100000", step, "F 36 1", "F 206 1"}),
                  0)
            << read_file(directory + "/stderr.txt");
        const ResultFile result = read_result_file(directory + "/result");
        // The discharge still passes the reach: the inflow face carries the 150 m3/s of the
        // example, and the outflow face the same within the water the few steps store.
        double inflow = 0.0;
        double outflow = 0.0;
        for (int j = 2; j <= result.ynumber; j++) {
            for (int k = 2; k <= result.znumber; k++) {
                inflow += result.at(1, j, k, RES_F1) / 1000.0;
                outflow += result.at(result.xnumber, j, k, RES_F1) / 1000.0;
            }
        }
        EXPECT_NEAR(inflow, 150.0, 1.5);
        EXPECT_NEAR(outflow, 150.0, 7.5);
    }
}

namespace {

constexpr double FIELD_STEP = 1.0; // s

struct WaterCase {
    const char* name;
    int mode; // F 36
    // Level of grid point (i, j) at time t, m above the bed of the 1 m deep channel.
    double (*level)(double t, int i, int j);
    // Share of what the levels store that the outflow faces let out as well: 0 for a reach
    // that keeps its water, 1 for one that passes on all it receives while its levels rise.
    double leak;
    // Share of that outflow the outflow faces carry: below 1 a reach that keeps back water its
    // levels do not show (a surface held while the inflow rises).
    double outshare;
    const char* cause; // part of the cause expected, "" for a sound run
    // Share of the step's outflow that the outflow faces carry once the step's water is kept
    // (keep_passed_water) and the surface update has laid the ends of the next step: 1 lays
    // nothing new.
    double relaid = 1.0;
};

// The cases' levels: a flood raising the 10 m channel by 0.3 m over 60 s, and one grid point
// whose level goes up and down by turns around it.
double flood(double t, int, int) {
    return 1.0 + 0.3 * std::min(t / 60.0, 1.0);
}
double held(double, int, int) {
    return 1.0;
}
double swinging(double t, int i, int j) {
    const long step = std::lround(t / FIELD_STEP);
    const double turn = (step % 2 == 0 ? 1.0 : -1.0);
    return flood(t, i, j) + (i == 3 && j == 3 && t > 10.0 ? 0.1 * turn : 0.0);
}
double small_swing(double t, int i, int j) {
    const long step = std::lround(t / FIELD_STEP);
    const double turn = (step % 2 == 0 ? 1.0 : -1.0);
    return flood(t, i, j) + (i == 3 && j == 3 && t > 10.0 ? 0.02 * turn : 0.0);
}

} // namespace

// The field test of a transient run (three-dimensional, level by continuity or surface from the
// pressure) over 60 steps of 1 s of a flood that raises a 1 m deep channel by 0.3 m: it is
// sound when the outflow faces let out what the levels do not store. Levels that rise while the
// faces pass on all that enters (6 m3 over 60 s, 30 % of the 20 m3 the reach held) or a fifth
// more than the faces bring make water; levels held while the outflow faces pass 0.6 of the
// inflow (the reach between a rising inflow and an outflow held at its discharge) lose it; both
// end as run away, as does a grid point whose level swings by 0.2 m from step to step, well
// inside the half depth of one step. A swing of 4 cm, a few per cent of the depth, is left
// alone. The water a step passed is that of the fluxes its levels answer, kept before the
// surface update lays the end fluxes of the next step: weighed against those instead, a flood
// of 60 s steps on a meander "made" the rise of its outflow over the flood times one step.
TEST(TransientFieldTest, AReachKeepsItsWaterAndItsLevelDoesNotSwing) {
    const WaterCase cases[] = {
        {"flood kept, level by continuity", 1, flood, 0.0, 1.0, ""},
        {"flood kept, surface from the pressure", 2, flood, 0.0, 1.0, ""},
        {"levels rising while all that enters leaves, surface from the pressure", 2, flood, 1.0,
         1.0, "has made"},
        {"levels rising by a fifth more than the faces bring, level by continuity", 1, flood, 0.2,
         1.0, "has made"},
        {"levels held while the outflow faces pass 0.6 of the inflow", 2, held, 0.0, 0.6,
         "has lost"},
        {"a point swinging by 0.2 m from step to step", 1, swinging, 0.0, 1.0, "swings from step"},
        {"a point swinging by 4 cm from step to step", 2, small_swing, 0.0, 1.0, ""},
        {"flood kept, the next step's outflow laid at 0.8 times the step's after the step, "
         "surface from the pressure",
         2, flood, 0.0, 1.0, "", 0.8},
        {"flood kept, the next step's outflow laid at 1.5 times the step's after the step, level "
         "by continuity",
         1, flood, 0.0, 1.0, "", 1.5},
    };
    for (const WaterCase& c : cases) {
        SCOPED_TRACE(c.name);
        ProjectDir project;
        Channel channel = straight_channel();
        channel.parameters = [&c] {
            surfacemode = c.mode;
            timestep = FIELD_STEP;
        };
        ASSERT_TRUE(surfacetest::flowing_channel(channel, 1.0));
        SurfaceWatch watch;
        double water = surfacetest::grid_water();
        std::string cause;
        for (long n = 0; n <= 60 && cause.empty(); n++) {
            simtime = n * FIELD_STEP;
            for (int i = 1; i <= xnumber; i++) {
                for (int j = 1; j <= ynumber; j++) {
                    surfacetest::set_column_top(i, j, c.level(simtime, i, j));
                }
            }
            const double now = surfacetest::grid_water();
            // What the outflow faces let out: the inflow less what the levels stored, plus the
            // leaked share of that.
            const double stored = 1000.0 * (now - water) / FIELD_STEP; // kg/s
            water = now;
            const int faces = (ynumber - 1) * (znumber - 1);
            for (int j = 2; j <= ynumber; j++) {
                for (int k = 2; k <= znumber; k++) {
                    flow1[xnumber][j][k] =
                        c.outshare * (flow1[1][j][k] - (1.0 - c.leak) * stored / faces);
                }
            }
            if (c.relaid != 1.0) {
                keep_passed_water(watch);
                for (int j = 2; j <= ynumber; j++) {
                    for (int k = 2; k <= znumber; k++) {
                        flow1[xnumber][j][k] *= c.relaid;
                    }
                }
            }
            cause = surface_runaway(watch);
        }
        if (c.cause[0] == '\0') {
            EXPECT_EQ(cause, "");
        } else {
            EXPECT_NE(cause.find(c.cause), std::string::npos) << cause;
        }
    }
}

namespace {

// Water over the reach of a surface grid file, m3: every column's plan area (the quadrilateral
// of its four grid points) times the mean depth of its four points.
double reach_water(const SurfaceGrid& grid) {
    return columns_volume(grid, [&grid](int i, int j) {
        const SurfacePoint& p = grid.at({i, j});
        return p.level - p.bed;
    });
}

// Discharge (m3/s) through the i-faces of column j of grid line i of a results file.
double column_discharge(const ResultFile& result, int i, int j) {
    double discharge = 0.0;
    for (int k = 2; k <= result.znumber; k++) {
        discharge += result.at(i, j, k, RES_F1) / 1000.0;
    }
    return discharge;
}

struct BalanceCase {
    const char* name;
    const char* mode;  // F 36
    const char* step;  // F 33
    const char* timei; // the inflow hydrograph
};

} // namespace

// The reduced meander reach, converged in steady flow, continued in time with its level moved
// by continuity (F 36 1) or from the pressure (F 36 2): each step stores in the reach what its
// boundary faces passed, inflow less outflow times the step, within 0.5 % of the step's inflow, as
// the numbered files the run writes every step show it (the levels of koosurf.n against those of
// koosurf.n+1, the end faces of result.n, the fluxes of the step's last inner iteration, which
// moved the levels). Held at its discharge as well as under an inflow rising six to twelve times as
// fast as the example's flood, and at several steps, the longest of them 5 s, in which a surface
// wave crosses the narrow columns of the side slopes five times (a level by continuity moved after
// the step from its fluxes, explicit in time, ran away within 20 s at such steps). A level set at
// the inflow end by a rule of its own (the friction level of the inflow velocity) stored 2.4 % of
// the inflow in the first step and one to two per cent in every later one. A surface drawn to the
// pressure about a reference point held at the outlet, with an outflow held at the inflow, stored
// water that no face brought (the levels rose while inflow and outflow were equal). Under the
// surface from the pressure the reach keeps its water at steps of 60 s as well, with the
// example's flood and with the inflow doubled within one step: the level that took the whole
// pressure correction of its top cell in every inner iteration ran away there within five steps
// (its correction grew some 2.3 times from one inner iteration to the next).
TEST(MeanderFloodBalance, EveryStepStoresWhatItsEndFacesPassed) {
    ProjectDir project;
    ASSERT_EQ(converge_meander("steady", "61 13 6"), 0) << read_file("steady/stderr.txt");
    const BalanceCase cases[] = {
        {"inflow held at 150 m3/s, steps of 0.5 s", "F 36 1", "F 33 0.5 5",
         "I 0 150 0 -1 -1\nI 900 150 0 -1 -1\n"},
        {"inflow rising by 2.5 m3/s a second, steps of 0.2 s", "F 36 1", "F 33 0.2 5",
         "I 0 150 0 -1 -1\nI 20 200 0 -1 -1\nI 900 200 0 -1 -1\n"},
        {"inflow rising by 0.5 m3/s a second, steps of 5 s", "F 36 1", "F 33 5 5",
         "I 0 150 0 -1 -1\nI 100 200 0 -1 -1\nI 900 200 0 -1 -1\n"},
        {"inflow rising as the example's flood, steps of 1 s", "F 36 1", "F 33 1 5",
         "I 0 150 0 -1 -1\nI 240 250 0 -1 -1\nI 900 250 0 -1 -1\n"},
        {"surface from the pressure, inflow rising by 5 m3/s a second, steps of 1 s", "F 36 2",
         "F 33 1 5", "I 0 150 0 -1 -1\nI 20 250 0 -1 -1\nI 900 250 0 -1 -1\n"},
        {"surface from the pressure, inflow held at 150 m3/s, steps of 2 s", "F 36 2", "F 33 2 5",
         "I 0 150 0 -1 -1\nI 900 150 0 -1 -1\n"},
        {"surface from the pressure, inflow rising as the example's flood, steps of 60 s", "F 36 2",
         "F 33 60 5", "I 0 150 0 -1 -1\nI 60 150 0 -1 -1\nI 1260 250 0 -1 -1\n"},
        {"surface from the pressure, inflow doubled within a step of 60 s", "F 36 2", "F 33 60 5",
         "I 0 150 0 -1 -1\nI 60 150 0 -1 -1\nI 120 300 0 -1 -1\nI 900 300 0 -1 -1\n"},
    };
    constexpr int STEPS = 8;
    int n = 0;
    for (const BalanceCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string directory = "balance" + std::to_string(n++);
        std::filesystem::create_directory(directory);
        write_file(directory + "/timei", c.timei);
        ASSERT_EQ(continue_in("steady", directory,
                              {"F 2  XRWM", "K 1 " + std::to_string(STEPS) + " 100000", c.step,
                               c.mode, "P 10 1", "F 206 1"}),
                  0)
            << read_file(directory + "/stderr.txt");
        const double step = std::stod(std::string(c.step).substr(5)); // s
        for (int m = 0; m + 1 < STEPS; m++) {
            SCOPED_TRACE(m);
            const SurfaceGrid before = read_koosurf(numbered_file(directory, "koosurf", m));
            const SurfaceGrid after = read_koosurf(numbered_file(directory, "koosurf", m + 1));
            const ResultFile result = read_result_file(numbered_file(directory, "result", m));
            ASSERT_FALSE(before.empty());
            ASSERT_FALSE(after.empty());
            ASSERT_GT(result.xnumber, 0);
            const int X = result.xnumber;
            const double inflow = section_discharge(result, 1);
            const double outflow = section_discharge(result, X);
            const double stored = (reach_water(after) - reach_water(before)) / step;
            EXPECT_NEAR(stored, inflow - outflow, 0.005 * inflow)
                << "in " << inflow << " out " << outflow << " m3/s";
        }
    }
}

// A reduced meander reach converged at 150 m3/s and continued in time with its level moved by
// continuity (F 36 1) or from the pressure (F 36 2), under I rows from 30 s on that hold the
// inflow at 150 m3/s and give the outflow 140 m3/s, preceded from 0 s on by water-quality rows
// (M, which give the time step of 5 s), or the I rows alone. The I rows hold the inflow from the
// first step (the first row before its time), and the outflow follows the level until their
// first time: the outlet of every numbered result passes the reach's own 150 m3/s up to the step
// that ends at 30 s (within 0.5 %, what the moving level lets the steady outlet swing) and the
// rows' 140 m3/s in every step that ends after it (0.1 %, the precision of the files), with the
// M rows as without them. The discharges taken from the first row of any kind laid the 140 m3/s
// on the outlet from the first step of the file with the M rows; the update from the pressure
// laid it from the first step of either file (the first I row before its time); an outflow laid
// only by the update that closes a step passed the discharge of the step before, 150 m3/s in the
// step that ends at 35 s.
TEST(MeanderSeriesStart, DischargesFollowTheDischargeRowsWhateverRowsPrecedeThem) {
    ProjectDir project;
    ASSERT_EQ(converge_meander("steady", "41 9 6"), 0) << read_file("steady/stderr.txt");
    const double start = 30.0; // s, the first I row
    const double step = 5.0;   // s
    constexpr int STEPS = 10;
    const char* const series[] = {
        "M 0 5\nM 10 5\nI 30 150 140 -1 -1\nI 900 150 140 -1 -1\n",
        "I 30 150 140 -1 -1\nI 900 150 140 -1 -1\n",
    };
    int n = 0;
    for (const char* mode : {"F 36 1", "F 36 2"}) {
        for (const char* timei : series) {
            SCOPED_TRACE(testing::Message() << mode << "\n" << timei);
            const std::string directory = "series" + std::to_string(n++);
            std::filesystem::create_directory(directory);
            write_file(directory + "/timei", timei);
            ASSERT_EQ(continue_in("steady", directory,
                                  {"F 2  XRWM", "K 1 " + std::to_string(STEPS) + " 100000",
                                   "F 33 5 5", mode, "P 10 1", "F 206 1"}),
                      0)
                << read_file(directory + "/stderr.txt");
            for (int m = 0; m < STEPS; m++) {
                const ResultFile result = read_result_file(numbered_file(directory, "result", m));
                ASSERT_GT(result.xnumber, 0) << m;
                const double time = step * (m + 1); // s, at the end of the step result m holds
                SCOPED_TRACE(testing::Message() << "the step ending at " << time << " s");
                EXPECT_NEAR(section_discharge(result, 1), 150.0, 1e-3 * 150.0);
                const double outflow = section_discharge(result, result.xnumber);
                // The outflow of the rows at the time a step ends is laid on the ghosts at its
                // start and kept through it: the face fluxes of a result show the outflow of the
                // step it closes.
                if (time > start) {
                    EXPECT_NEAR(outflow, 140.0, 1e-3 * 140.0);
                } else {
                    EXPECT_NEAR(outflow, 150.0, 5e-3 * 150.0);
                }
            }
        }
    }
}

namespace {

// Level (m) of column (i, j), 2 <= i <= X, 2 <= j <= Y: the mean of its four points.
double column_level(const SurfaceGrid& grid, int i, int j) {
    return 0.25 * (grid.at({i - 1, j - 1}).level + grid.at({i, j - 1}).level +
                   grid.at({i, j}).level + grid.at({i - 1, j}).level);
}

struct HeldCase {
    const char* name;
    const char* step; // F 33
    int steps;
    const char* mode;   // F 36
    const char* series; // timei
};

// Both ends given the discharge, and the outflow end left to its rating.
constexpr const char* BOTH_ENDS_GIVEN = "I 0 150 150 -1 -1\nI 9000 150 150 -1 -1\n";
constexpr const char* OUTLET_RATED = "I 0 150 0 -1 -1\nI 9000 150 0 -1 -1\n";

// How far a converged steady column may stand from the level of its top cell's pressure (m):
// the top cell's pressure holds a few millimetres of non-hydrostatic pressure in the bends, and
// the surface settles to F 142 and the residuals to F 211.
constexpr double STEADY_MISS = 0.005;

} // namespace

// A reduced meander reach converged in steady flow under the periodic surface update (F 36 0),
// then continued in time at its own discharge with the level moved by continuity (F 36 1), stays
// where its steady flow stands: every grid point of every numbered koosurf within 1 cm of the
// steady koosurf, every cross-section of every numbered result (the face fluxes of each step)
// within 0.2 % of the inflow, from the first step on, at steps of half a second and of five, with
// both ends given the discharge (I rows with the outflow too), so that what the reach does is
// the answer's own; and with the outflow end left to its rating, under either moving surface.
// The rating passes the steady discharge through the area the steady outlet stands at (its own
// shape, its middle at W 1). Rated through the area at the outlet level of W 1 over the whole
// section (the steady outlet stands a few millimetres lower towards its banks) the outlet passed
// 0.2 % less than its inflow in the first step, and the sections swung by up to 0.26 %.
// Every column of the outlet passes in every step what it passed in the steady flow, within
// 0.2 % of the inflow (the velocity through each outflow face of the numbered results times its
// area, against the steady result): the water does not move across the end. With ghosts that
// relaxed towards the cells beside them across the section, the outlet's columns passed 0.6 %
// (the example's bends) to 2.4 % (two bends of 80 m) of the inflow more or less than in the
// steady flow from the first step on, and the end points of the reach of two bends of 80 m rose
// and fell by 1 cm.
// The steady answer is its own equilibrium: the steady run's pressure is the departure from the
// hydrostatic, rho g times the level of the water it carries less a constant, and each column
// of its grid (the mean of its four corners) stands at the level of its top cell's pressure over
// rho g. Grid points that took the mean of the pressure levels of the columns around them left
// the columns off that level by the curvature of the surface along the coarse sections of the
// bends and, on the banks, by a quarter of a column's width times the cross slope: up to 1.2 cm
// on the example's bends, 7 mm on the tighter ones. The continued run took those columns to
// their pressure level, moved the bank points by up to 2.2 cm (1.3 cm), and its sections passed
// the water they gave up, 0.2 % of the inflow within 2 s and 0.76 % (0.6 %) within 10 s.
// The full weight of the water differenced along grid lines that bend down a bank slope drove
// the top cells of the slopes across the channel: the levels parted by 0.2 m (the example's
// bends) and 0.45 m (a reach of two tighter bends) within 10 s, the discharges by 3 to 8 %.
// At steps of 5 s the level moved after the step from its fluxes ran away within 20 s; in the
// pressure correction of its step it holds.
TEST(MeanderSteadyHeld, ASteadyFlowContinuedInTimeStaysWhereItStands) {
    ProjectDir project;
    struct Reach {
        const char* name;
        const char* grid;
        const char* bends; // make_meander.py options, "" for the example's bends
    };
    const Reach reaches[] = {
        {"the example's bends", "61 13 6", ""},
        {"two bends of 80 m turning by 90 degrees on 800 m", "41 11 5",
         "--bends 2 --radius 80 --bend-angle 90 --length 800"},
        {"two bends of 120 m turning by 70 degrees on 900 m", "51 9 5",
         "--bends 2 --radius 120 --bend-angle 70 --length 900"},
    };
    const HeldCase steps[] = {
        {"steps of 0.5 s", "F 33 0.5 5", 20, "F 36 1", BOTH_ENDS_GIVEN},
        {"steps of 5 s", "F 33 5 5", 12, "F 36 1", BOTH_ENDS_GIVEN},
        {"outlet rated, level by continuity, steps of 1 s", "F 33 1 5", 40, "F 36 1", OUTLET_RATED},
        {"outlet rated, surface from the pressure, steps of 1 s", "F 33 1 5", 40, "F 36 2",
         OUTLET_RATED},
    };
    int n = 0;
    for (const Reach& reach : reaches) {
        SCOPED_TRACE(reach.name);
        const std::string steady = "steady" + std::to_string(n);
        ASSERT_EQ(converge_meander(steady, reach.grid, reach.bends), 0)
            << read_file(steady + "/stderr.txt");
        const SurfaceGrid start = read_koosurf(steady + "/koosurf");
        const ResultFile startflow = read_result_file(steady + "/result");
        ASSERT_FALSE(start.empty());
        ASSERT_GT(startflow.xnumber, 0);
        const int X = startflow.xnumber;
        const int Y = startflow.ynumber;
        const int Z = startflow.znumber;
        // The steady columns stand at the level of their pressure, up to the datum at which
        // the pressure's surface holds the water of the grid.
        double area = 0.0;
        double datum = 0.0;
        for (int i = 2; i <= X; i++) {
            for (int j = 2; j <= Y; j++) {
                const double a = column_plan_area(start, i - 1, j - 1);
                area += a;
                datum += a * (column_level(start, i, j) -
                              startflow.at(i, j, Z, RES_P) / SPECIFIC_WEIGHT);
            }
        }
        datum /= area;
        for (int i = 2; i <= X; i++) {
            for (int j = 2; j <= Y; j++) {
                EXPECT_NEAR(column_level(start, i, j),
                            startflow.at(i, j, Z, RES_P) / SPECIFIC_WEIGHT + datum, STEADY_MISS)
                    << "column " << i << " " << j;
            }
        }
        for (const HeldCase& c : steps) {
            SCOPED_TRACE(c.name);
            const std::string directory = "held" + std::to_string(n++);
            std::filesystem::create_directory(directory);
            write_file(directory + "/timei", c.series);
            ASSERT_EQ(continue_in(steady, directory,
                                  {"F 2  XRWM", "K 1 " + std::to_string(c.steps) + " 100000",
                                   c.step, c.mode, "P 10 1", "F 206 1"}),
                      0)
                << read_file(directory + "/stderr.txt");
            for (int m = 1; m <= c.steps; m++) {
                SCOPED_TRACE(m);
                const SurfaceGrid now = read_koosurf(numbered_file(directory, "koosurf", m));
                const ResultFile flow = read_result_file(numbered_file(directory, "result", m - 1));
                ASSERT_EQ(now.size(), start.size());
                ASSERT_GT(flow.xnumber, 0);
                double worst = 0.0; // m
                std::pair<int, int> where{0, 0};
                for (const auto& [point, p] : start) {
                    const double moved = std::fabs(now.at(point).level - p.level);
                    if (moved > worst) {
                        worst = moved;
                        where = point;
                    }
                }
                EXPECT_LT(worst, 0.01) << "grid point " << where.first << " " << where.second;
                const double inflow = section_discharge(flow, 1);
                EXPECT_NEAR(inflow, 150.0, 0.15);
                for (int i = 2; i <= X; i++) {
                    EXPECT_NEAR(section_discharge(flow, i), inflow, 0.002 * inflow)
                        << "section " << i;
                }
                for (int j = 2; j <= Y; j++) {
                    EXPECT_NEAR(column_discharge(flow, X, j), column_discharge(startflow, X, j),
                                0.002 * inflow)
                        << "outlet column " << j;
                }
            }
        }
    }
}

namespace {

struct MeanderReach {
    const char* name;
    const char* grid;
    const char* bends; // make_meander.py options, "" for the example's bends
};
void PrintTo(const MeanderReach& reach, std::ostream* out) {
    *out << reach.name;
}

} // namespace

// Coarse reaches of tight bends (70 m and 90 m bends on 9 and 11 grid lines across, the
// channel's 30 m on three to four columns) and the example's bends, converged in steady flow and
// continued in time for 30 s at steps of 1 s under the level by continuity, both ends given the
// discharge and with the outlet left to its rating: every cross-section of every numbered
// result passes the inflow within 0.1 % (the steady flow is the continued run's own equilibrium;
// the steady run's residuals, F 211, leave some hundredths of a per cent), and every step stores
// in the reach what its end faces passed, inflow less outflow times the step, within 0.05 % of
// the inflow (the levels of koosurf.n and koosurf.n+1, written to the micrometre, against the
// faces of result.n). With the damping of the face fluxes formed from the grid's level of the
// columns, which the corner points smooth, the channel's columns rocked by 2 cm about it across
// the channel, unresisted, and the sections drifted by 0.24 % to 0.29 % of the inflow within
// 15 s; with the columns laid to the grid's level at the start, not to the levels the steady
// pressure gave them, the sections of the example's bends and of the three bends of 90 m passed
// 0.14 % more or less while the water moved back.
class MeanderCoarseSteadyHeld : public ::testing::TestWithParam<MeanderReach> {};

TEST_P(MeanderCoarseSteadyHeld, SectionsHoldTheInflowAndEveryStepItsWater) {
    const MeanderReach& reach = GetParam();
    constexpr int STEPS = 30;
    constexpr double STEP = 1.0; // s
    ProjectDir project;
    ASSERT_EQ(converge_meander("steady", reach.grid, reach.bends), 0)
        << read_file("steady/stderr.txt");
    const struct {
        const char* name;
        const char* series;
    } outlets[] = {{"both ends given", BOTH_ENDS_GIVEN}, {"outlet rated", OUTLET_RATED}};
    int n = 0;
    for (const auto& outlet : outlets) {
        SCOPED_TRACE(outlet.name);
        const std::string directory = "held" + std::to_string(n++);
        std::filesystem::create_directory(directory);
        write_file(directory + "/timei", outlet.series);
        ASSERT_EQ(continue_in("steady", directory,
                              {"F 2  XRWM", "K 1 " + std::to_string(STEPS) + " 100000", "F 33 1 5",
                               "F 36 1", "P 10 1", "F 206 1"}),
                  0)
            << read_file(directory + "/stderr.txt");
        for (int m = 0; m < STEPS; m++) {
            SCOPED_TRACE(m);
            const ResultFile flow = read_result_file(numbered_file(directory, "result", m));
            const SurfaceGrid before = read_koosurf(numbered_file(directory, "koosurf", m));
            const SurfaceGrid after = read_koosurf(numbered_file(directory, "koosurf", m + 1));
            ASSERT_GT(flow.xnumber, 0);
            ASSERT_FALSE(before.empty());
            ASSERT_FALSE(after.empty());
            const int X = flow.xnumber;
            const double inflow = section_discharge(flow, 1);
            for (int i = 2; i <= X; i++) {
                EXPECT_NEAR(section_discharge(flow, i), inflow, 0.001 * inflow) << "section " << i;
            }
            const double stored = (reach_water(after) - reach_water(before)) / STEP;
            EXPECT_NEAR(stored, inflow - section_discharge(flow, X), 0.0005 * inflow);
        }
    }
}

const MeanderReach coarse_reaches[] = {
    {"ThreeBendsOf70mOn51x9", "51 9 5", "--bends 3 --radius 70 --bend-angle 90 --length 900"},
    {"ThreeBendsOf90mOn41x11", "41 11 5", "--bends 3 --radius 90 --bend-angle 100 --length 1800"},
    {"TwoBendsOf70mOn31x9", "31 9 5", "--bends 2 --radius 70 --bend-angle 90 --length 600"},
    {"ExampleBends", "61 13 6", ""},
};

INSTANTIATE_TEST_SUITE_P(Reaches, MeanderCoarseSteadyHeld, ::testing::ValuesIn(coarse_reaches),
                         [](const ::testing::TestParamInfo<MeanderReach>& info) {
                             return std::string(info.param.name);
                         });

namespace {

// The example's flood: 150 m3/s, rising to 250 from 60 s to 300 s, back at 540 s.
constexpr const char* EXAMPLE_FLOOD =
    "I 0 150 0 -1 -1\nI 60 150 0 -1 -1\nI 300 250 0 -1 -1\nI 540 150 0 -1 -1\n"
    "I 900 150 0 -1 -1\n";
double example_inflow(double t) {
    if (t <= 60.0 || t >= 540.0) {
        return 150.0;
    }
    return t <= 300.0 ? 150.0 + 100.0 * (t - 60.0) / 240.0 : 250.0 - 100.0 * (t - 300.0) / 240.0;
}
constexpr double INFLOW_PEAK = 250.0;      // m3/s
constexpr double INFLOW_PEAK_TIME = 300.0; // s

} // namespace

namespace {

struct RoutingCase {
    const char* name;
    const char* mode; // F 36
};

// A surface curves over several cells; no wave shorter than two cells is resolved at all. Four
// grid points in a row along a grid line, each off the line through its two neighbours by more
// than SAWTOOTH_FLOOR with the sign flipping from point to point, are the odd-even mode of the
// points, which the columns (the mean of their four points) do not see. 5 mm is the velocity
// head of the floodplains' 0.3 m/s, 0.13 % of the depth of the channel. The same run of four
// columns is the odd-even mode of the columns' water, which the momentum equations (central
// differences of the pressure over two cells) do not see.
constexpr double SAWTOOTH_FLOOR = 0.005; // m
constexpr int SAWTOOTH_RUN = 4;

// The largest departure (m) of a value in such a run along any grid line, 0 without one, and
// where it stands.
struct Sawtooth {
    double size = 0.0;
    int i = 0;
    int j = 0;
};
// level(i, j) over i = first.first..last.first, j = first.second..last.second.
Sawtooth alternating_run(const std::function<double(int, int)>& level, std::pair<int, int> first,
                         std::pair<int, int> last) {
    Sawtooth found;
    const auto follow = [&](int i0, int j0, int di, int dj, int count) {
        int run = 0;
        double previous = 0.0;
        Sawtooth inrun;
        for (int n = 1; n + 1 < count; n++) {
            const int i = i0 + n * di;
            const int j = j0 + n * dj;
            const double off = level(i, j) - 0.5 * (level(i - di, j - dj) + level(i + di, j + dj));
            if (std::fabs(off) > SAWTOOTH_FLOOR && (run == 0 || off * previous < 0.0)) {
                run++;
            } else {
                run = std::fabs(off) > SAWTOOTH_FLOOR ? 1 : 0;
                inrun = Sawtooth{};
            }
            if (run > 0 && std::fabs(off) > inrun.size) {
                inrun = {std::fabs(off), i, j};
            }
            previous = off;
            if (run >= SAWTOOTH_RUN && inrun.size > found.size) {
                found = inrun;
            }
        }
    };
    for (int j = first.second; j <= last.second; j++) {
        follow(first.first, j, 1, 0, last.first - first.first + 1);
    }
    for (int i = first.first; i <= last.first; i++) {
        follow(i, first.second, 0, 1, last.second - first.second + 1);
    }
    return found;
}

// The grid points' levels of koosurf, 1..X by 1..Y.
Sawtooth point_sawtooth(const SurfaceGrid& grid, int X, int Y) {
    return alternating_run([&](int i, int j) { return grid.at({i, j}).level; }, {1, 1}, {X, Y});
}

// The shares of the depth (0 at the bed, 1 at the surface) of the grid levels, from G 3 of a
// control file; empty without one.
std::vector<double> level_shares(const std::string& control) {
    std::vector<double> shares;
    std::istringstream lines(control);
    std::string line;
    while (std::getline(lines, line)) {
        std::istringstream in(line);
        std::string letter;
        int number = 0;
        if (!(in >> letter >> number) || letter != "G" || number != 3) {
            continue;
        }
        double percent = 0.0;
        while (in >> percent) {
            shares.push_back(percent / 100.0);
        }
        break;
    }
    return shares;
}

// The water each column holds under the level by continuity, from a `result` and the `koosurf`
// of the same moment: the level (m) at which the top cell's full pressure puts the surface above
// the cell's centre, rho g per metre. The centre lies halfway between the column's level of the
// grid (the mean of its four points) and grid level Z - 1 at the share of the depth that G 3 gives
// it, each the mean over the four points. The top cell's departure from the hydrostatic pressure
// counts in (a few millimetres where the flow turns); a ripple of the water from column to column
// is the undamped odd-even mode of the columns.
Sawtooth column_water_sawtooth(const ResultFile& flow, const SurfaceGrid& grid,
                               const std::vector<double>& shares) {
    const int X = flow.xnumber;
    const int Y = flow.ynumber;
    const int Z = flow.znumber;
    const double below = shares.at(static_cast<std::size_t>(Z - 2)); // grid level Z - 1
    const auto water = [&](int i, int j) {
        double centre = 0.0; // m
        for (int p = i - 1; p <= i; p++) {
            for (int q = j - 1; q <= j; q++) {
                const SurfacePoint& point = grid.at({p, q});
                centre += 0.125 * (point.level + point.bed + below * (point.level - point.bed));
            }
        }
        return centre + flow.at(i, j, Z, RES_P) / SPECIFIC_WEIGHT;
    };
    return alternating_run(water, {2, 2}, {X, Y});
}

} // namespace

// The example's flood (150 to 250 m3/s and back over eight minutes) through the reduced meander
// reach and through a coarser reach of three other bends in three dimensions, steps of 2 s, with
// the surface from the pressure and with the level by continuity: the outflow (the end faces of
// the numbered results, every 10 s) against a storage routing of the same reach from the grid
// points and the W 1 outlet level of the steady start (support/floodrouting.h). The reach
// stores its water in a wedge that takes time to travel and on floodplains beside the channel:
// its outflow peak lies between that of the level pool (the most a routing of the reach's
// storage attenuates; 2 % below it for the discretisation) and that of the diffusive wave of
// Muskingum-Cunge (2 % above it), and comes no earlier than the pool's and no later than the
// inflow's peak plus K, the travel time of the flood wave through the reach's storage. An outlet
// held at its level gives no peak (the run ran away at 63 s), an outflow held at the inflow the
// inflow's peak at once. The grid points keep a surface: no saw-tooth of the points along any
// grid line at the end of the flood (under the surface from the pressure on both reaches). Steps of
// 2 s route the flood of the reduced reach as steps of 1 s do (its outflow peak within 0.05 m3/s,
// at the same time).
// A single storage stands for the reach only where the flood wave crosses it faster than it
// spreads over it: the reach's Peclet number c L / D >= 2 (D = Q0 / (2 B S0) the hydraulic
// diffusivity, c = L / K; Cunge's x >= 0), some 2.9 on the two long reaches. A reach of two bends
// on 800 m has 1.5 (x = -0.18): a single Muskingum-Cunge reach (186.6 m3/s) and the level pool
// (189.3) attenuate more than the diffusive wave solved along the reach in fine steps (192.4),
// and the run, whose steps keep their water and whose outlet follows its rating, peaks at
// 197 m3/s three minutes after the inflow: there the peak is held between the larger routed
// peak and the inflow's, after the inflow's.
namespace {

struct RoutingReach {
    const char* name;
    const char* grid;
    const char* bends; // make_meander.py options, "" for the example's bends
};
void PrintTo(const RoutingReach& reach, std::ostream* out) {
    *out << reach.name;
}

} // namespace

class MeanderFloodRouting : public ::testing::TestWithParam<RoutingReach> {};

TEST_P(MeanderFloodRouting, OutflowPeakLiesBetweenTheLevelPoolAndTheDiffusiveWave) {
    const RoutingReach& reach = GetParam();
    ProjectDir project;
    const RoutingCase cases[] = {
        {"surface from the pressure", "F 36 2"},
        {"level by continuity", "F 36 1"},
    };
    constexpr double DURATION = 900.0;   // s
    constexpr int STEPS = 450;           // of 2 s
    constexpr int EVERY = 5;             // steps between numbered results
    constexpr double OUTPUT_TIME = 10.0; // s between numbered results
    int n = 0;
    const std::string steady = "steady";
    ASSERT_EQ(converge_meander(steady, reach.grid, reach.bends), 0)
        << read_file(steady + "/stderr.txt");
    const double outletlevel = outlet_level_of(read_file(steady + "/control"));
    ASSERT_TRUE(std::isfinite(outletlevel));
    const FloodRouting routing = route_flood(read_koosurf(steady + "/koosurf"), 150.0, outletlevel,
                                             example_inflow, DURATION);
    for (const RoutingCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string directory = "flood" + std::to_string(n++);
        std::filesystem::create_directory(directory);
        write_file(directory + "/timei", EXAMPLE_FLOOD);
        ASSERT_EQ(continue_in(steady, directory,
                              {"F 2  XRWM", "K 1 " + std::to_string(STEPS) + " 100000", "F 33 2 5",
                               c.mode, "P 10 " + std::to_string(EVERY), "F 206 1"}),
                  0)
            << read_file(directory + "/stderr.txt");
        double peak = 0.0;     // m3/s
        double peaktime = 0.0; // s
        double last = 0.0;     // m3/s
        for (int m = 0; m + 1 < STEPS / EVERY; m++) {
            const ResultFile result = read_result_file(numbered_file(directory, "result", m));
            ASSERT_GT(result.xnumber, 0) << m;
            last = section_discharge(result, result.xnumber);
            if (last > peak) {
                peak = last;
                peaktime = (m + 1) * OUTPUT_TIME;
            }
        }
        // The outflow has passed its peak within the run.
        expect_routed_peak(routing, peak, peaktime, last, INFLOW_PEAK, INFLOW_PEAK_TIME);
        // The points keep a surface, not a saw-tooth: where the pressure of a column was
        // laid to the grid's picture of its level at every step (the mean of its four
        // points, which along the banks and at the ends departs from the column's water),
        // the flow chased the difference and the points along the bank alternated by 2 to
        // 4 cm.
        const SurfaceGrid end = read_koosurf(directory + "/koosurf");
        ASSERT_FALSE(end.empty());
        const auto [X, Y] = end.rbegin()->first;
        const Sawtooth sawtooth = point_sawtooth(end, X, Y);
        EXPECT_EQ(sawtooth.size, 0.0) << "at point " << sawtooth.i << " " << sawtooth.j;
        // Under the level by continuity the water of the columns keeps a surface too: where the
        // faces damped a ripple by the grid's level of the columns, which the points never
        // hold, the water beside the banks rose and fell from column to column undamped (the
        // three bends by 1 to 2 cm) and the points took it up.
        if (std::string(c.mode) == "F 36 1") {
            const Sawtooth water =
                column_water_sawtooth(read_result_file(directory + "/result"), end,
                                      level_shares(read_file(steady + "/control")));
            EXPECT_EQ(water.size, 0.0) << "at column " << water.i << " " << water.j;
        }
    }
}

const RoutingReach routing_reaches[] = {
    {"ExampleBends", "61 13 6", ""},
    {"ThreeBendsOn1800m", "41 11 5", "--bends 3 --radius 90 --bend-angle 100 --length 1800"},
    {"TwoBendsOn800m", "41 11 5", "--bends 2 --radius 80 --bend-angle 90 --length 800"},
};

INSTANTIATE_TEST_SUITE_P(Reaches, MeanderFloodRouting, ::testing::ValuesIn(routing_reaches),
                         [](const ::testing::TestParamInfo<RoutingReach>& info) {
                             return std::string(info.param.name);
                         });

namespace {

// A flood of 150 to 250 m3/s, rising over two minutes after 40 s and back two minutes later.
constexpr const char* SHORT_FLOOD = "I 0 150 0 -1 -1\nI 40 150 0 -1 -1\nI 160 250 0 -1 -1\n"
                                    "I 280 150 0 -1 -1\nI 900 150 0 -1 -1\n";
constexpr double BANK_RECORD = 10.0; // m3/s, of the bank outflow record
constexpr double BANK_RATING_EXPONENT = 5.0 / 3.0;

struct BankCase {
    const char* name;
    int x, y, z;       // grid lines of the reach
    const char* bends; // make_meander.py options, "" for the example's bends
    bool averaged;     // depth-averaged (F 2 D), else three-dimensional
    const char* mode;  // F 36
    int side;          // of the bank outflow record: 2 (grid line 1) or -2 (grid line y)
};
void PrintTo(const BankCase& c, std::ostream* out) {
    *out << c.name;
}

// The layers of a results file that carry the flow: the depth-averaged slot k = 0, or the cells
// k = 2..znumber.
struct Layers {
    int first, last;
};
Layers flow_layers(const ResultFile& result, bool averaged) {
    return averaged ? Layers{0, 0} : Layers{2, result.znumber};
}

// Discharge (m3/s) through the i-faces of grid line i.
double end_discharge(const ResultFile& result, int i, bool averaged) {
    const Layers layers = flow_layers(result, averaged);
    double discharge = 0.0;
    for (int j = 2; j <= result.ynumber; j++) {
        for (int k = layers.first; k <= layers.last; k++) {
            discharge += result.at(i, j, k, RES_F1) / 1000.0;
        }
    }
    return discharge;
}

// Discharge (m3/s) out of the reach through the bank faces of the cells i = a1..a2 on grid
// line j = 1 (side 2) or j = ynumber (side -2).
double bank_discharge(const ResultFile& result, int a1, int a2, int side, bool averaged) {
    const Layers layers = flow_layers(result, averaged);
    const int line = side == 2 ? 1 : result.ynumber;
    const double outward = side == 2 ? -1.0 : 1.0;
    double discharge = 0.0;
    for (int i = a1; i <= a2; i++) {
        for (int k = layers.first; k <= layers.last; k++) {
            discharge += outward * result.at(i, line, k, RES_F2) / 1000.0;
        }
    }
    return discharge;
}

// Flow area (m2) of the bank faces of the cells i = a1..a2 on grid line `line` under the levels
// of a surface grid: each face the length between its two grid points times their mean depth.
double bank_area(const SurfaceGrid& grid, int a1, int a2, int line) {
    double area = 0.0;
    for (int i = a1; i <= a2; i++) {
        const SurfacePoint& p = grid.at({i - 1, line});
        const SurfacePoint& q = grid.at({i, line});
        area += std::hypot(q.x - p.x, q.y - p.y) * 0.5 *
                (std::max(p.level - p.bed, 0.0) + std::max(q.level - q.bed, 0.0));
    }
    return area;
}

} // namespace

// A meander reach converged in steady flow with 150 m3/s entering, 10 leaving through a bank (a
// G 7 outflow record over four faces of one bank, opened by W 4, at the middle of the reach) and
// 140 through the downstream end, then a flood of 150 to 250 m3/s, depth-averaged and in three
// dimensions, with the level by continuity and from the pressure, steps of 4 s, on the example's
// bends and on reaches of three and of two other bends. From the numbered files the run writes
// every step (the levels of koosurf.n and koosurf.n+1, the face fluxes of result.n):
// - each step stores what its faces passed: the inflow less the outflow through the downstream
//   end and the bank faces, times the step, within 0.5 % of the step's inflow;
// - the bank passes what normal flow through its own faces passes at the depth beside them,
//   q = q0 (A / A0)^(5/3) (Manning-Strickler for a wide section: the hydraulic radius grows with
//   the area), A the area of its faces under the levels of the step's head, A0 under those of the
//   start, q0 the record's discharge;
// - the flood reaches the bank: its outflow rises and falls again, and so does its share of what
//   leaves the reach, since its faces stand on the floodplain, a few decimetres deep, where the
//   same rise adds more to the area than in the deep channel of the outlet.
// A bank record held at its discharge while the level beside it rises sends the whole rise on to
// the downstream end; one that passes what the cells beside it carry follows no rating. The grids
// are fine enough that no bank point stands within the minimum depth of the start (0.015 times
// the reach's length per cross-section) below the level: the start lays such a column's bottom
// that far down, below the bed koosurf gives, and its faces hold more water than koosurf shows.
class MeanderBankOutflow : public ::testing::TestWithParam<BankCase> {};

TEST_P(MeanderBankOutflow, BankOutflowFollowsItsRatingAndTheReachKeepsItsWater) {
    const BankCase& c = GetParam();
    constexpr double STEP = 4.0; // s
    constexpr int STEPS = 150;
    ProjectDir project;
    const int a1 = c.x / 2 - 1;
    const int a2 = a1 + 3;
    const std::string cells = " 2 " + std::to_string(c.y) + " 2 " + std::to_string(c.z);
    const std::string faces =
        std::to_string(a1) + " " + std::to_string(a2) + " 2 " + std::to_string(c.z);
    std::vector<std::string> changes = {
        "-G 7",
        "+G 7 0 1" + cells + " 0 0 150.0 0.0 0.0 0.0",
        "+G 7 1 -1" + cells + " 0 0 140.0 0.0 0.0 0.0",
        "+G 7 1 " + std::to_string(c.side) + " " + faces + " 0 0 10.0 0.0 0.0 0.0",
        "+W 4 2 0 " + std::to_string(c.side == 2 ? 2 : c.y) + " " + faces,
    };
    if (c.averaged) {
        changes.insert(changes.end(), {"F 2  DM", "K 5 0 0 0 1 0 0"});
    }
    const std::string steady = "steady";
    ASSERT_EQ(converge_meander(steady,
                               std::to_string(c.x) + " " + std::to_string(c.y) + " " +
                                   std::to_string(c.z),
                               c.bends, changes),
              0)
        << read_file(steady + "/stderr.txt");
    const std::string directory = "flood";
    std::filesystem::create_directory(directory);
    write_file(directory + "/timei", SHORT_FLOOD);
    ASSERT_EQ(continue_in(steady, directory,
                          {c.averaged ? "F 2  XRDM" : "F 2  XRWM",
                           "K 1 " + std::to_string(STEPS) + " 100000", "F 33 4 5", c.mode, "P 10 1",
                           "F 206 1"}),
              0)
        << read_file(directory + "/stderr.txt");
    const int line = c.side == 2 ? 1 : c.y;
    const double startarea =
        bank_area(read_koosurf(numbered_file(directory, "koosurf", 0)), a1, a2, line);
    ASSERT_GT(startarea, 0.0);
    double peak = 0.0;       // m3/s, of the bank
    double startshare = 0.0; // of the bank in what leaves the reach
    double topshare = 0.0;
    double last = 0.0;
    double lastshare = 0.0;
    for (int m = 0; m + 1 < STEPS; m++) {
        SCOPED_TRACE(m);
        const SurfaceGrid before = read_koosurf(numbered_file(directory, "koosurf", m));
        const SurfaceGrid after = read_koosurf(numbered_file(directory, "koosurf", m + 1));
        const ResultFile result = read_result_file(numbered_file(directory, "result", m));
        ASSERT_FALSE(before.empty());
        ASSERT_FALSE(after.empty());
        ASSERT_EQ(result.xnumber, c.x);
        const double inflow = end_discharge(result, 1, c.averaged);
        const double outflow = end_discharge(result, c.x, c.averaged);
        const double bank = bank_discharge(result, a1, a2, c.side, c.averaged);
        const double stored = (reach_water(after) - reach_water(before)) / STEP;
        EXPECT_NEAR(stored, inflow - outflow - bank, 0.005 * inflow)
            << "in " << inflow << " out " << outflow << " bank " << bank << " m3/s";
        const double rated = BANK_RECORD * std::pow(bank_area(before, a1, a2, line) / startarea,
                                                    BANK_RATING_EXPONENT);
        EXPECT_NEAR(bank, rated, 0.002 * BANK_RECORD);
        const double share = bank / (bank + outflow);
        if (m == 0) {
            startshare = share;
        }
        peak = std::max(peak, bank);
        topshare = std::max(topshare, share);
        last = bank;
        lastshare = share;
    }
    EXPECT_GT(peak, 1.1 * BANK_RECORD);
    EXPECT_LT(last, peak - 0.25 * (peak - BANK_RECORD));
    EXPECT_GT(topshare, startshare);
    EXPECT_LT(lastshare, topshare);
}

const BankCase bank_cases[] = {
    {"AveragedExampleBendsLevelByContinuity", 61, 11, 4, "", true, "F 36 1", 2},
    {"AveragedThreeBendsSurfaceFromPressure", 81, 9, 4,
     "--bends 3 --radius 90 --bend-angle 100 --length 1800", true, "F 36 2", -2},
    {"ThreeDTwoBendsLevelByContinuity", 41, 11, 5,
     "--bends 2 --radius 80 --bend-angle 90 --length 800", false, "F 36 1", 2},
    {"ThreeDTwoBendsSurfaceFromPressure", 41, 11, 5,
     "--bends 2 --radius 80 --bend-angle 90 --length 800", false, "F 36 2", -2},
};

INSTANTIATE_TEST_SUITE_P(Reaches, MeanderBankOutflow, ::testing::ValuesIn(bank_cases),
                         [](const ::testing::TestParamInfo<BankCase>& info) {
                             return std::string(info.param.name);
                         });

namespace {

// A grid point whose level changes by more than SWING_FLOOR in SWING_STEPS steps in a row, up
// and down by turns; the largest such change and its point, 0 when none swings.
constexpr double SWING_FLOOR = 0.005; // m
constexpr int SWING_STEPS = 4;
struct Swing {
    double size = 0.0;
    std::pair<int, int> point{0, 0};
};
Swing level_swing(const std::vector<SurfaceGrid>& levels) {
    Swing found;
    for (const auto& [point, start] : levels.front()) {
        int run = 0;
        double previous = 0.0;
        for (std::size_t m = 1; m < levels.size(); m++) {
            const auto now = levels[m].find(point);
            const auto before = levels[m - 1].find(point);
            if (now == levels[m].end() || before == levels[m - 1].end()) {
                continue;
            }
            const double change = now->second.level - before->second.level;
            const bool swinging = std::fabs(change) > SWING_FLOOR;
            run = swinging && (run == 0 || change * previous < 0.0) ? run + 1 : (swinging ? 1 : 0);
            previous = change;
            if (run >= SWING_STEPS && std::fabs(change) > found.size) {
                found = {std::fabs(change), point};
            }
        }
    }
    return found;
}

// The step the notice of a run names as its longest, s; NaN when it names none.
double stated_longest_step(const std::string& said) {
    const std::size_t at = said.find("is longer than ");
    return at == std::string::npos ? std::nan("") : std::stod(said.substr(at + 15));
}

} // namespace

// The longest step the run states under F 36 1 holds with the solver the run uses. The point
// solver's sweeps leave a share of each column's water unbalanced, and the face damping drives
// it out at (c dt)^2 times the column's storage: on the meander reaches, whose cells are tens
// of times wider than high, that share is about a half and the level swings beyond about one
// surface-wave crossing of a column in a step, where the column solver holds at 3.5. Each reach
// converged in steady flow is continued with the point solver through 120 s of a flood at 0.95
// of the step its run states: it goes on without a notice, every numbered result's sections
// pass between the outflow and the inflow within 1 % of the inflow, and no grid point's level
// swings up and down from step to step. At 1.5 times the stated step the run is told before it
// starts, with the column solver as the remedy; with the three inner iterations of these runs
// it still goes on to its end there, since the faces carry the damping each step ended with
// (below). With one inner iteration the level runs away between 1.25 and 1.5 times the stated
// step on both reaches (docs/flood.md), which is why the notice keeps it. When the run stated 3.5
// crossings for the point solver too (3.42 s on the reduced reach), its stated step ran away at
// 24 s of the flood with 3 inner iterations and at 27 s with 5, and so did 1.5 s and 1.25 s.
class MeanderPointSolverStep : public ::testing::TestWithParam<MeanderReach> {};

TEST_P(MeanderPointSolverStep, StatedStepHoldsTheFlood) {
    const MeanderReach& reach = GetParam();
    ProjectDir project;
    ASSERT_EQ(converge_meander("steady", reach.grid, reach.bends), 0)
        << read_file("steady/stderr.txt");
    const auto run = [](const std::string& directory, double step, double duration) {
        std::filesystem::create_directory(directory);
        write_file(directory + "/timei", SHORT_FLOOD);
        const int steps = static_cast<int>(std::lround(duration / step));
        char stepline[48];
        std::snprintf(stepline, sizeof stepline, "F 33 %.4g 3", step);
        return continue_in("steady", directory,
                           {"F 2  XRWM", "K 1 " + std::to_string(steps) + " 100000", stepline,
                            "F 36 1", "K 10 Y", "P 10 1", "F 206 1"});
    };
    // A step far beyond any bound: the notice names the longest.
    run("probe", 20.0, 20.0);
    const std::string told = read_file("probe/stderr.txt");
    const double stated = stated_longest_step(told);
    ASSERT_TRUE(std::isfinite(stated)) << told;
    EXPECT_NE(told.find("with the point solver"), std::string::npos) << told;
    EXPECT_NE(told.find("or the column solver K 10 C"), std::string::npos) << told;

    constexpr double DURATION = 120.0; // s
    const double step = 0.95 * stated;
    ASSERT_EQ(run("held", step, DURATION), 0) << read_file("held/stderr.txt");
    EXPECT_TRUE(std::isnan(stated_longest_step(read_file("held/stderr.txt"))));
    std::vector<SurfaceGrid> levels;
    const int steps = static_cast<int>(std::lround(DURATION / step));
    for (int m = 0; m <= steps; m++) {
        SurfaceGrid grid = read_koosurf(numbered_file("held", "koosurf", m));
        if (grid.empty()) {
            break;
        }
        levels.push_back(std::move(grid));
    }
    ASSERT_GE(levels.size(), static_cast<std::size_t>(steps));
    for (int m = 0; m + 1 < steps; m++) {
        SCOPED_TRACE(m);
        const ResultFile flow = read_result_file(numbered_file("held", "result", m));
        ASSERT_GT(flow.xnumber, 0);
        const double inflow = section_discharge(flow, 1);
        const double outflow = section_discharge(flow, flow.xnumber);
        for (int i = 2; i < flow.xnumber; i++) {
            const double section = section_discharge(flow, i);
            EXPECT_GE(section, std::min(inflow, outflow) - 0.01 * inflow) << "section " << i;
            EXPECT_LE(section, std::max(inflow, outflow) + 0.01 * inflow) << "section " << i;
        }
    }
    const Swing swing = level_swing(levels);
    EXPECT_EQ(swing.size, 0.0) << "grid point " << swing.point.first << " " << swing.point.second;

    // Beyond the stated step the run is told the same bound; it used to run away within 20 to
    // 30 s, while the faces carried on the damping of fluxes laid after the level had moved.
    // With the damping of the fluxes each step ended with it holds: the bound the notice
    // states is a cautious one.
    const int status = run("beyond", 1.5 * stated, 60.0);
    const std::string beyond = read_file("beyond/stderr.txt");
    EXPECT_NEAR(stated_longest_step(beyond), stated, 1e-9) << beyond;
    EXPECT_EQ(status, 0) << beyond;
}

const MeanderReach sweep_reaches[] = {
    {"ReducedExample", "61 13 6", ""},
    {"ThreeBendsOf80m", "45 11 5", "--bends 3 --radius 80 --bend-angle 110 --length 1200"},
};

INSTANTIATE_TEST_SUITE_P(Reaches, MeanderPointSolverStep, ::testing::ValuesIn(sweep_reaches),
                         [](const ::testing::TestParamInfo<MeanderReach>& info) {
                             return std::string(info.param.name);
                         });

namespace {

struct BeyondBoundCase {
    const char* name;
    const char* step;   // F 33
    const char* solver; // K 10
    int steps;          // K 1
    bool bysweeps;      // the point solver's bound is the one told
};
void PrintTo(const BeyondBoundCase& c, std::ostream* out) {
    *out << c.name;
}

} // namespace

// An engineer's flood steps of a minute under the level by continuity (F 36 1) on the reduced
// meander, converged in steady flow: tens of times the step whose surface waves the grid points
// can take, so the run is told before it starts and its surface runs away within a few steps.
// The line that ends it says why and what to take: the same longest step the start was told
// (the bound of the grid the run started from, not of the wrecked one it stops on), the step to
// take, and F 36 2, with the column solver besides when the point solver's sweeps set the bound.
// Every step it kept stored what its end faces passed (koosurf.n against koosurf.n+1 and the end
// faces of result.n, within 0.5 % of the inflow).
// The run used to end on the watcher's line alone ("the level of grid point (54, 10) moved by
// -1.98 m within one time step" on a second meander at 60 s), the warning of its start long
// scrolled away.
class MeanderLevelStepBeyondBound : public ::testing::TestWithParam<BeyondBoundCase> {};

TEST_P(MeanderLevelStepBeyondBound, StopNamesTheStepItNeedsAndKeepsTheSoundSteps) {
    const BeyondBoundCase& c = GetParam();
    ProjectDir project;
    ASSERT_EQ(converge_meander("steady", "61 13 6"), 0) << read_file("steady/stderr.txt");
    std::filesystem::create_directory("flood");
    write_file("flood/timei", "I 0 150 0 -1 -1\nI 600 150 0 -1 -1\nI 1800 250 0 -1 -1\n"
                              "I 3000 150 0 -1 -1\nI 4000 150 0 -1 -1\n");
    const int status = continue_in("steady", "flood",
                                   {"F 2  XRWM", "K 1 " + std::to_string(c.steps) + " 100000",
                                    c.step, "F 36 1", c.solver, "P 10 1", "F 206 1"});
    const std::string said = read_file("flood/stderr.txt");
    ASSERT_NE(status, 0) << said;
    const double stated = stated_longest_step(said);
    ASSERT_TRUE(std::isfinite(stated)) << said;
    const std::size_t stop = said.find("Solution diverged; ");
    ASSERT_NE(stop, std::string::npos) << said;
    const std::string stopline = said.substr(stop, said.find('\n', stop) - stop);
    EXPECT_NEAR(stated_longest_step(stopline), stated, 1e-9) << stopline;
    // The step to take: at most the bound and within its two significant digits of it.
    const std::size_t take = stopline.find("take F 33 ");
    ASSERT_NE(take, std::string::npos) << stopline;
    const double taken = std::stod(stopline.substr(take + 10));
    EXPECT_LE(taken, stated) << stopline;
    EXPECT_GT(taken, 0.9 * stated) << stopline;
    EXPECT_NE(stopline.find(" or shorter", take), std::string::npos) << stopline;
    EXPECT_NE(stopline.find("or F 36 2"), std::string::npos) << stopline;
    EXPECT_EQ(stopline.find("or the column solver K 10 C") != std::string::npos, c.bysweeps)
        << stopline;

    const double step = std::stod(std::string(c.step).substr(5)); // s
    int kept = 0;
    while (std::filesystem::exists(numbered_file("flood", "koosurf", kept + 1))) {
        kept++;
    }
    for (int m = 0; m < kept; m++) {
        SCOPED_TRACE(m);
        const SurfaceGrid before = read_koosurf(numbered_file("flood", "koosurf", m));
        const SurfaceGrid after = read_koosurf(numbered_file("flood", "koosurf", m + 1));
        const ResultFile result = read_result_file(numbered_file("flood", "result", m));
        ASSERT_GT(result.xnumber, 0);
        const double inflow = section_discharge(result, 1);
        const double outflow = section_discharge(result, result.xnumber);
        const double stored = (reach_water(after) - reach_water(before)) / step;
        EXPECT_NEAR(stored, inflow - outflow, 0.005 * inflow)
            << "in " << inflow << " out " << outflow << " m3/s";
    }
}

const BeyondBoundCase beyond_bound_cases[] = {
    {"MinuteStepsColumnSolver", "F 33 60 3", "K 10 C", 8, false},
    {"HalfMinuteStepsPointSolver", "F 33 30 3", "K 10 Y", 12, true},
};

INSTANTIATE_TEST_SUITE_P(Steps, MeanderLevelStepBeyondBound,
                         ::testing::ValuesIn(beyond_bound_cases),
                         [](const ::testing::TestParamInfo<BeyondBoundCase>& info) {
                             return std::string(info.param.name);
                         });

namespace {

// Discharge (m3/s) of the rows "I 0 150", "I 60 150", "I 300 250", "I 900 250" at time t (s).
double fast_rise(double t) {
    return t <= 60.0 ? 150.0 : (t >= 300.0 ? 250.0 : 150.0 + 100.0 * (t - 60.0) / 240.0);
}

struct FixedLidCase {
    const char* name;
    const char* step; // F 33
    bool gaps;        // steps are told unsettled and leave gaps in the numbered results
};
void PrintTo(const FixedLidCase& c, std::ostream* out) {
    *out << c.name;
}

// The iteration counts (time steps) of the numbered results of a directory, up to last.
std::vector<int> numbered_steps(const std::string& directory, int last) {
    std::vector<int> steps;
    for (int n = 0; std::filesystem::exists(numbered_file(directory, "result", n)); n++) {
        const std::string head = lines_of(read_file(numbered_file(directory, "result", n))).front();
        const int step = std::stoi(head.substr(head.find("iter = ") + 7));
        if (step <= last) {
            steps.push_back(step);
        }
    }
    return steps;
}

} // namespace

// A flood on the reduced meander under the fixed surface (F 36 0) in steps of a minute, its
// discharge rising from 150 to 250 m3/s over four minutes. The lid stores no water: every
// numbered result passes the hydrograph's discharge of its time at both ends and through every
// section (within 0.1 %), and the surface of koosurf is the one the run started from. Two inner
// iterations a step do not settle the re-balanced flow of the rise (residuals of 5 in u, 1e5 in
// epsilon), and those steps write no numbered results: the run goes on to its end and says how
// many steps it left out, from which time to which, and what settles them; the steps it names
// are exactly those missing from the numbered results. Twenty inner iterations settle every
// step: all are written and nothing is told. The run used to end as done with the gap unsaid
// (the bundled meander under its 60 s flood with five inner iterations left out 37 of its 60
// steps, the whole flood from 660 s to 2940 s).
class MeanderFixedLidFlood : public ::testing::TestWithParam<FixedLidCase> {};

TEST_P(MeanderFixedLidFlood, EveryWrittenStepPassesTheHydrographAndGapsAreTold) {
    const FixedLidCase& c = GetParam();
    constexpr int STEPS = 10;
    constexpr double STEP = 60.0; // s
    ProjectDir project;
    ASSERT_EQ(converge_meander("steady", "61 13 6"), 0) << read_file("steady/stderr.txt");
    std::filesystem::create_directory("flood");
    write_file("flood/timei", "I 0 150 0 -1 -1\nI 60 150 0 -1 -1\nI 300 250 0 -1 -1\n"
                              "I 900 250 0 -1 -1\n");
    ASSERT_EQ(continue_in("steady", "flood",
                          {"F 2  XRWM", "K 1 " + std::to_string(STEPS) + " 100000", c.step,
                           "F 36 0", "P 10 1", "F 206 1"}),
              0)
        << read_file("flood/stderr.txt");
    const std::string said = read_file("flood/stderr.txt");

    const std::vector<int> written = numbered_steps("flood", STEPS);
    std::vector<int> missing;
    for (int m = 1; m <= STEPS; m++) {
        if (std::find(written.begin(), written.end(), m) == written.end()) {
            missing.push_back(m);
        }
    }
    EXPECT_EQ(!missing.empty(), c.gaps);
    const std::size_t told = said.find(" of simulated time, ended short of");
    EXPECT_EQ(told != std::string::npos, c.gaps) << said;
    if (told != std::string::npos && !missing.empty()) {
        const std::size_t line = said.rfind("noruk: ", told) + 7;
        std::istringstream words(said.substr(line, told - line));
        long count = 0;
        std::string word;
        double first = 0.0;
        double last = 0.0;
        words >> count >> word >> word >> word >> first >> word >> word >> last;
        EXPECT_EQ(count, static_cast<long>(missing.size())) << said;
        EXPECT_DOUBLE_EQ(first, STEP * missing.front()) << said;
        EXPECT_DOUBLE_EQ(last, STEP * missing.back()) << said;
        EXPECT_NE(said.find("take more of them or a shorter step", told), std::string::npos);
    }

    for (std::size_t n = 0; n < written.size(); n++) {
        SCOPED_TRACE(written[n]);
        const ResultFile flow =
            read_result_file(numbered_file("flood", "result", static_cast<int>(n)));
        ASSERT_GT(flow.xnumber, 0);
        const double discharge = fast_rise(STEP * written[n]);
        for (int i = 1; i <= flow.xnumber; i++) {
            EXPECT_NEAR(section_discharge(flow, i), discharge, 0.001 * discharge)
                << "section " << i;
        }
    }
    const SurfaceGrid start = read_koosurf("steady/koosurf");
    const SurfaceGrid end = read_koosurf("flood/koosurf");
    ASSERT_EQ(start.size(), end.size());
    for (const auto& [point, at] : start) {
        EXPECT_NEAR(end.at(point).level, at.level, 1e-5) << point.first << " " << point.second;
    }
}

const FixedLidCase fixed_lid_cases[] = {
    {"TwoInnerIterations", "F 33 60 2", true},
    {"TwentyInnerIterations", "F 33 60 20", false},
};

INSTANTIATE_TEST_SUITE_P(Steps, MeanderFixedLidFlood, ::testing::ValuesIn(fixed_lid_cases),
                         [](const ::testing::TestParamInfo<FixedLidCase>& info) {
                             return std::string(info.param.name);
                         });
