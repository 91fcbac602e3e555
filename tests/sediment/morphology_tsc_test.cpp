// Transient bed-change loop (F 37 = 1): the order of a time step and of the end of the run, the
// counters that give every flow call one outer iteration, the start-up of the bed layers, the
// refusals, the early ends, the log and the files, and the sediment balance of the whole loop.
#include "common/arrays.h"
#include "common/control.h"
#include "common/grid.h"
#include "common/log.h"
#include "common/runstate.h"
#include "equations/equations.h"
#include "flow3d/flow3d.h"
#include "sediment/sediment.h"
#include "support/calllog.h"
#include "support/project.h"
#include "tscloop.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace {

using Calls = std::vector<std::string>;

// A reach with recording routines, in the project directory of the test.
void recorded_reach(const TscReach& reach = TscReach{}) {
    ASSERT_TRUE(build_tsc_reach(reach));
    record_tsc_routines();
    calllog_clear();
}

Calls concat(const Calls& a, const Calls& b) {
    Calls all = a;
    all.insert(all.end(), b.begin(), b.end());
    return all;
}

int count_lines(const std::string& text, const std::string& line) {
    int count = 0;
    for (std::size_t at = text.find(line); at != std::string::npos; at = text.find(line, at + 1)) {
        count++;
    }
    return count;
}

std::string formatted(const char* format, auto... values) {
    char text[300];
    std::snprintf(text, sizeof text, format, values...);
    return text;
}

// A regular expression that matches the text as it stands.
std::string literal(const std::string& text) {
    std::string pattern;
    for (const char c : text) {
        if (std::string("\\.^$|()[]{}*+?").find(c) != std::string::npos) {
            pattern += '\\';
        }
        pattern += c;
    }
    return pattern;
}

const Calls END = {"writeconres", "writeres", "writexcyc"};

} // namespace

// One step and the end of the run, by the options that choose the routines.
TEST(MorphologyTsc, StepCallsTheRoutinesTheOptionsChoose) {
    struct Case {
        const char* name;
        void (*set)();
        Calls step;
        Calls end;
    };
    const Case cases[] = {
        {"Plain",
         [] {},
         {"WaterSolve", "coeff_generator", "coeffe_setup2", "bedconc", "suspendedpasses",
          "bedfractions_mtsc", "bedchange", "sbound"},
         END},
        {"DepthAveraged",
         [] { twodim = 1; },
         {"WaterSolve2D", "coeff_generator", "coeffe_setup2", "bedconc", "suspendedpasses",
          "bedfractions_mtsc", "bedchange", "sbound2d"},
         END},
        {"FrozenFlowAndBed",
         [] { F68mode = 2; },
         {"coeff_generator", "coeffe_setup2", "bedconc", "suspendedpasses", "bedfractions_mtsc",
          "sbound"},
         END},
        {"FrozenBed",
         [] { F68mode = 5; },
         {"WaterSolve", "coeff_generator", "coeffe_setup2", "bedconc", "suspendedpasses",
          "bedfractions_mtsc", "sbound"},
         END},
        {"PlugInBedLoadSimpleLayers",
         [] {
             bedloadvectors = 1;
             sedroutine = 1;
             F303option = 1;
             optionB = 1;
         },
         {"WaterSolve", "coeff_generator", "coeffe_setup2", "bedloaddirections", "bedconc_dll",
          "suspendedpasses", "bedfractions_tsc", "bedchange", "sbound"},
         END},
        {"TransportFormulaWithSlopeFactor",
         [] {
             sedformula = 'E';
             optionB = 1;
         },
         {"WaterSolve", "slopefactor", "coeff_generator", "coeffe_setup2", "sedcapacity",
          "suspendedpasses", "bedfractions_mtsc", "bedchange", "sbound"},
         END},
        {"NoFormulaNoPasses",
         [] {
             sedformula = 'X';
             morphiter = 0;
         },
         {"WaterSolve", "coeff_generator", "coeffe_setup2", "bedfractions_mtsc", "bedchange",
          "sbound"},
         END},
        {"ResultsAndHabitat",
         [] { resultformat = 5; },
         {"WaterSolve", "coeff_generator", "coeffe_setup2", "bedconc", "suspendedpasses",
          "bedfractions_mtsc", "bedchange", "sbound"},
         {"writeconres", "writeres", "writexcyc", "writeres"}},
        {"ResultsEveryStep",
         [] { resultformat = 19; },
         {"WaterSolve", "coeff_generator", "coeffe_setup2", "bedconc", "suspendedpasses",
          "bedfractions_mtsc", "bedchange", "sbound", "writeres"},
         {"writeconres", "writeres", "writexcyc", "writeres"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ProjectDir project;
        recorded_reach();
        c.set();
        MaxIter = 2;
        SedimentBusy = 1;
        morphology_tsc();
        EXPECT_EQ(tsc_calls(), concat(concat(c.step, c.step), c.end));
        EXPECT_EQ(SedimentBusy, 0);
        EXPECT_EQ(get_statustext(), "Sediment calculation finished");
    }
}

// Every flow call runs one outer iteration: MaxIter is set to IterCount before it, so the
// counter grows by one per step and MaxIter ends at the last iteration run.
TEST(MorphologyTsc, EachStepRunsOneOuterIteration) {
    ProjectDir project;
    recorded_reach();
    static std::vector<long> limits;
    static std::vector<long> counters;
    sedimentlooproutines.WaterSolve = [] {
        limits.push_back(MaxIter);
        counters.push_back(IterCount);
        IterCount = MaxIter + 1;
    };
    IterCount = 57;
    MaxIter = 3;
    morphology_tsc();
    EXPECT_EQ(limits, (std::vector<long>{1, 2, 3}));
    EXPECT_EQ(counters, limits);
    EXPECT_EQ(IterCount, 4);
    EXPECT_EQ(MaxIter, 3);
    EXPECT_DOUBLE_EQ(simtime, 3 * timestep);
    EXPECT_EQ(get_valuetext(), formatted("Max time %lf sec.", simtime));
    // The step counter of the plug-ins is 0 outside the loop.
    EXPECT_EQ(sedstep, 0);
}

// F 68 = 2 freezes the flow: K 1 stays the number of steps and results come every P 10 steps.
TEST(MorphologyTsc, FrozenFlowKeepsTheStepCountAndWritesEveryP10Steps) {
    ProjectDir project;
    recorded_reach();
    F68mode = 2;
    resultnumbering = 3;
    MaxIter = 7;
    morphology_tsc();
    EXPECT_EQ(MaxIter, 7);
    EXPECT_EQ(IterCount, 1);
    const Calls calls = tsc_calls();
    int results = 0;
    for (std::size_t c = 0; c + 3 < calls.size(); c++) {
        results += calls[c] == "writeres" ? 1 : 0;
    }
    EXPECT_EQ(results, 3); // steps 0, 3 and 6
}

// The bed-formula plug-ins see the number of the step under way.
TEST(MorphologyTsc, PlugInsSeeTheStepNumber) {
    ProjectDir project;
    recorded_reach();
    static std::vector<int> seen;
    sedroutine = 1;
    sedimentlooproutines.bedconc_dll = [] { seen.push_back(sedstep); };
    MaxIter = 3;
    morphology_tsc();
    EXPECT_EQ(seen, (std::vector<int>{0, 1, 2}));
}

// A failed flow step or coefficient set-up ends the call at once: no further routine, no log
// of the end, no files, and SedimentBusy is left to the caller.
TEST(MorphologyTsc, FailureEndsTheCallAtOnce) {
    struct Case {
        const char* name;
        void (*set)();
        Calls calls;
    };
    const Case cases[] = {
        {"FlowDiverges",
         [] {
             sedimentlooproutines.WaterSolve = [] {
                 calllog_record("WaterSolve");
                 if (IterCount == 2) {
                     abortflag = 1;
                 }
                 IterCount = MaxIter + 1;
             };
         },
         {"WaterSolve", "coeff_generator", "coeffe_setup2", "bedconc", "suspendedpasses",
          "bedfractions_mtsc", "bedchange", "sbound", "WaterSolve", "writexcyc", "writeconres"}},
        {"AbortLeftFromBefore", [] { abortflag = 1; }, {"WaterSolve", "writexcyc", "writeconres"}},
        {"FrozenFlowAbortLeftFromBefore",
         [] {
             abortflag = 1;
             F68mode = 2;
         },
         {"coeff_generator", "coeffe_setup2", "writexcyc", "writeconres"}},
        {"BadCoefficient",
         [] {
             sedimentlooproutines.coeffe_setup2 = [] {
                 calllog_record("coeffe_setup2");
                 abortflag = 1;
             };
         },
         {"WaterSolve", "coeff_generator", "coeffe_setup2", "writexcyc", "writeconres"}},
        {"ConcentrationsLost",
         [] {
             sedimentlooproutines.suspendedpasses = [] {
                 calllog_record("suspendedpasses");
                 conc = nullptr;
             };
         },
         {"WaterSolve", "coeff_generator", "coeffe_setup2", "bedconc", "suspendedpasses",
          "writexcyc"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ProjectDir project;
        recorded_reach();
        abortflag = 0;
        c.set();
        MaxIter = 3;
        SedimentBusy = 1;
        morphology_tsc();
        EXPECT_EQ(tsc_calls(), c.calls);
        EXPECT_EQ(SedimentBusy, 1);
        // The bed of the last good step is kept.
        EXPECT_TRUE(file_exists("bedfrac.new"));
        EXPECT_EQ(sedstep, 0);
    }
}

// Without the arrays there is no bed to change.
TEST(MorphologyTsc, WithoutArraysDoesNothing) {
    ProjectDir project;
    recorded_reach();
    concold = nullptr;
    SedimentBusy = 1;
    morphology_tsc();
    EXPECT_TRUE(tsc_calls().empty());
    EXPECT_EQ(SedimentBusy, 1);
    EXPECT_FALSE(log_holds("In morphology_tsc"));
}

// K 1 = 0: no step, but the end of the run logs and writes every file.
TEST(MorphologyTsc, NoStepsStillEndTheRun) {
    ProjectDir project;
    recorded_reach();
    sedimentlooproutines.writeconres = writeconres;
    MaxIter = 0;
    SedimentBusy = 1;
    morphology_tsc();
    EXPECT_EQ(tsc_calls(), (Calls{"writeres", "writexcyc"}));
    EXPECT_TRUE(file_exists("conres.new"));
    EXPECT_TRUE(file_exists("fracres.new"));
    EXPECT_TRUE(file_exists("bedfrac.new"));
    const std::string log = read_file("boogie");
    EXPECT_NE(log.find("\n ***** In morphology_tsc **********\n\n"), std::string::npos);
    EXPECT_NE(log.find(formatted("Volume of geometry: %e qubic meters\n", geometry_volume())),
              std::string::npos);
    EXPECT_NE(log.find("Bed concentration flags: 0 0 0 0 0 0\n"), std::string::npos);
    EXPECT_NE(log.find("Time: 0.000000 seconds\n"
                       "Concentrations written to conres.new and fracres.new\n"
                       "Total change in bed levels: 0.000000e+00 qubic meters\n"),
              std::string::npos);
    EXPECT_EQ(log.find("Sedim. continuity"), std::string::npos);
    EXPECT_EQ(SedimentBusy, 0);
}

// The active layer takes up to its thickness (the largest diameter, or F 106) of the sediment
// above the fixed bed, the inactive layer the rest.
TEST(MorphologyTsc, BedLayersStartFromTheSedimentAboveTheFixedBed) {
    struct Case {
        const char* name;
        double sediment; // m above the fixed bed
        void (*set)();
        double active;   // m
        double inactive; // m
    };
    const Case cases[] = {
        {"DeepBedLargestDiameter", 1.0, [] { diameter[1] = 0.002; }, 0.002, 0.998},
        {"ThinBedAllActive", 0.0005, [] { diameter[1] = 0.002; }, 0.0005, 0.0},
        {"EarlierThicknessKept", 1.0, [] { ActiveThickness = 0.05; }, 0.05, 0.95},
        {"ThicknessOfF106", 1.0,
         [] {
             ActiveThickness = 0.05;
             F106set = 1;
             slideangle = 0.2;
         },
         0.2, 0.8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ProjectDir project;
        TscReach reach;
        reach.sediment = c.sediment;
        recorded_reach(reach);
        ActiveThickness = 0.0;
        c.set();
        MaxIter = 0;
        BedMove[3][2] = 0.7;
        BedMoveSize[1][3][2] = 0.7;
        morphology_tsc();
        for (int i = 2; i <= xnumber; i++) {
            for (int j = 2; j <= ynumber; j++) {
                EXPECT_NEAR(BSedDistrib[0][i][j], c.active, 1e-12);
                EXPECT_NEAR(InactiveDistrib[0][i][j], c.inactive, 1e-12);
            }
        }
        EXPECT_EQ(BedMove[3][2], 0.0);
        EXPECT_EQ(BedMoveSize[1][3][2], 0.0);
    }
}

TEST(MorphologyTsc, LayersReadFromFracresOrEmptiedStay) {
    ProjectDir project;
    recorded_reach();
    fracresread = 1;
    BSedDistrib[0][2][2] = 0.3;
    InactiveDistrib[0][2][2] = 0.4;
    MaxIter = 0;
    morphology_tsc();
    EXPECT_EQ(BSedDistrib[0][2][2], 0.3);
    EXPECT_EQ(InactiveDistrib[0][2][2], 0.4);

    bedconcflags[0] = 2; // the active layer starts empty
    morphology_tsc();
    for (int n = 0; n <= nsizes; n++) {
        EXPECT_EQ(BSedDistrib[n][2][2], 0.0);
    }
    EXPECT_EQ(InactiveDistrib[0][2][2], 0.4);
}

// What the loop prepares for the bed-level update: the grid-line lengths of the bank sliding
// and a minimum depth of 3 % of the mean cell length along the middle grid line.
TEST(MorphologyTsc, PreparesGridLengthsAndMinimumDepth) {
    ProjectDir project;
    recorded_reach(); // 4 cells of 2 m along x, 3 cells of 2/3 m across
    mindepth = -1.0;
    MaxIter = 0;
    morphology_tsc();
    // The sum has xnumber - 1 half lengths of 1 m, the divisor is xnumber.
    EXPECT_NEAR(mindepth, 0.03 * 4.0 / 5.0, 1e-12);
    EXPECT_NEAR(gridlengthi[3][2], 2.0, 1e-12);
    EXPECT_NEAR(gridlengthj[3][2], 2.0 / 3.0, 1e-12);
}

TEST(MorphologyTsc, RefusesWhatItCannotStart) {
    struct Case {
        const char* name;
        void (*set)();
        int code;
        std::string message;
    };
    const Case cases[] = {
        {"TooManySizes", [] { nsizes = 20; }, 1, "Error- Increase nsm in zoravov and recompile\n"},
        {"BlockedCellsOnBlocks",
         [] {
             MBNo = 1;
             OutblockNo = 1;
         },
         1, "Error, Outblocking of elements can not be done for Multi-Block domain\n"},
        {"NoMovableBed",
         [] {
             for (int i = 0; i <= xnumber + 1; i++) {
                 for (int j = 0; j <= ynumber + 1; j++) {
                     bedlevels[3][i][j] = zc[i][j][0];
                 }
             }
         },
         1,
         "Error in specifying the limit of the movable bed/the active layer. The thickness of the "
         "active layer has to have a physically reasonable positive value\n"
         "The value for cell (2,2) is 0.000000\n"
         "The thickness of the active layer should normally not be too much lower than the "
         "sediment size\n"
         "If you are using a koomin file, you should lower the vertical values slightly\n"},
        {"NegativeActiveLayerRead",
         [] {
             fracresread = 1;
             BSedDistrib[0][3][4] = -0.1;
         },
         256 - 44, "Error, startup, negative active bed layer at i,j=3 4\n"},
        {"NegativeInactiveLayerRead",
         [] {
             fracresread = 1;
             InactiveDistrib[0][4][2] = -0.1;
         },
         256 - 45, "Error, startup, negative inactive bed layer at i,j=4 2\n"},
        {"BedBelowTheFixedBed",
         [] {
             F302int = 1;
             bedlevels[3][2][2] += 10.0;
         },
         256 - 44, "Error, startup, negative active bed layer at i,j=2 2\n"},
        {"NoLog",
         [] {
             std::filesystem::remove("boogie");
             std::filesystem::create_directory("boogie");
         },
         256 - 3, LOG_OPEN_ERROR},
        {"NoTimeo",
         [] {
             ntimeo = 1;
             std::filesystem::create_directory("timeo");
         },
         256 - 3, "cannot open file 'timeo' \n"},
        {"NoBedfrac", [] { std::filesystem::create_directory("bedfrac.new"); }, 256 - 3,
         "cannot open file 'bedfrac.new' "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ProjectDir project;
        recorded_reach();
        c.set();
        EXPECT_EXIT(morphology_tsc(), ::testing::ExitedWithCode(c.code), literal(c.message));
        if (c.code != 256 - 3) {
            EXPECT_TRUE(log_holds(c.message));
        }
    }
}

// A zero sediment depth is accepted with F 302; warnings leave the run going.
TEST(MorphologyTsc, AcceptsWhatItCanRunWith) {
    ProjectDir project;
    TscReach reach;
    reach.sizes = 2;
    recorded_reach(reach);
    for (int i = 0; i <= xnumber + 1; i++) {
        for (int j = 0; j <= ynumber + 1; j++) {
            bedlevels[3][i][j] = zc[i][j][0];
        }
    }
    F302int = 1;
    inflowfracNo = 1;
    MaxIter = 1;
    morphology_tsc();
    EXPECT_EQ(BSedDistrib[0][2][2], 0.0);
    EXPECT_TRUE(log_holds("Warning, bed grain size distribution can not be \n"
                          "recalculated for sediments flowing into the side block\n\n"));
    EXPECT_EQ(get_statustext(), "Sediment calculation finished");
}

// Bed concentrations above 0.5 make the exchange of a step unstable: capped, with a warning.
TEST(MorphologyTsc, CapsBedConcentrationsAboveOneHalf) {
    ProjectDir project;
    recorded_reach();
    sedimentlooproutines.bedconc = [] {
        conc[1][3][2][0] = 0.7;
        conc[1][2][3][0] = 0.5;
    };
    static double seen = 0.0;
    sedimentlooproutines.suspendedpasses = [] { seen = conc[1][3][2][0]; };
    morphology_tsc();
    EXPECT_EQ(seen, 0.5);
    EXPECT_EQ(conc[1][2][3][0], 0.5);
    EXPECT_TRUE(log_holds("Warning for unstability in TSC method: conc(1,3,2,2)=7.000000e-01\n"));
    EXPECT_FALSE(log_holds("conc(1,2,3,2)"));
}

// The suspended passes find the storage of the step, V / dt, added to the centre coefficients
// of the coefficient set-up, the concentrations of the step's start in concold, and the
// status line of the simulated time.
TEST(MorphologyTsc, PassesFindTheStorageOfTheStep) {
    ProjectDir project;
    recorded_reach();
    sedimentlooproutines.coeffe_setup2 = [] {
        for (int n = 1; n <= nsizes; n++) {
            for (int i = 2; i <= xnumber; i++) {
                for (int j = 2; j <= ynumber; j++) {
                    for (int k = 2; k <= znumber; k++) {
                        apsed[n][i][j][k] = 0.25;
                    }
                }
            }
        }
    };
    conc[1][3][2][4] = 0.002;
    static double centre = 0.0;
    static double old = 0.0;
    static std::string status;
    static double limit = -1.0;
    limitermax = 0.3; // a maximum of an earlier run
    sedimentlooproutines.suspendedpasses = [] {
        limit = limitermax;
        centre = apsed[1][3][2][4];
        old = concold[1][3][2][4];
        status = get_statustext();
    };
    morphology_tsc();
    EXPECT_NEAR(centre, 0.25 + 2.0 * planarea[3][2] * halfdz[3][2][4] / timestep, 1e-12);
    EXPECT_EQ(old, 0.002);
    EXPECT_EQ(status, formatted("Time, %lf sec.", timestep));
    EXPECT_EQ(limit, 0.0); // the second-order limiter starts afresh with the run
}

// F 173: the bed-cell k of the outer rows and end sections no larger than the inner one's.
TEST(MorphologyTsc, LimitsTheTurbulenceOfTheOuterBedCells) {
    ProjectDir project;
    recorded_reach();
    F173switch = 1;
    kinen[3][ynumber][2] = 0.5;
    kinen[3][2][2] = 0.5;
    kinen[xnumber][3][2] = 0.5;
    kinen[2][3][2] = 0.5;
    kinen[3][3][2] = 0.004;
    morphology_tsc();
    EXPECT_EQ(kinen[3][ynumber][2], 0.004); // ynumber - 1 = 3
    EXPECT_EQ(kinen[3][2][2], 0.004);
    EXPECT_EQ(kinen[xnumber][3][2], 0.01);
    EXPECT_EQ(kinen[2][3][2], 0.004);
}

// The layers follow what the slope step of the bed-level update moved (the grid point (2, 2)
// down by 4 cm, the point (4, 3) up by as much, no column around both), a lowered column giving
// up the top of its layers and a raised one receiving it: after the pairwise slide of F 56 as
// after the limiter of F 240, which moves the bed as much.
TEST(MorphologyTsc, LayersFollowWhatTheSlopeStepMoved) {
    for (int slope = 0; slope <= 1; slope++) {
        SCOPED_TRACE(slope);
        ProjectDir project;
        recorded_reach(); // 1 m of sediment under every corner
        slideoption = 1;
        slidefactor = 1.0; // 45 degrees
        slopeoption = slope;
        sedimentlooproutines.bedchange = [] {
            zc[2][2][0] -= 0.04;
            zc[4][3][0] += 0.04;
        };
        MaxIter = 0; // lays the layers
        morphology_tsc();
        const double before = layer_sediment(1);
        MaxIter = 1;
        morphology_tsc();
        EXPECT_NEAR(layer_sediment(1), before, 1e-12 * before);
        const double moved = 0.01;
        const int lowered[][2] = {{2, 2}, {3, 3}};
        for (const auto& column : lowered) {
            const int i = column[0];
            const int j = column[1];
            EXPECT_NEAR(BSedDistrib[0][i][j] + InactiveDistrib[0][i][j], 1.0 - moved, 1e-12);
            EXPECT_EQ(BSedDistrib[0][i][j], diameter[1]);
        }
        const int raised[][2] = {{4, 3}, {5, 4}};
        for (const auto& column : raised) {
            const int i = column[0];
            const int j = column[1];
            EXPECT_NEAR(BSedDistrib[0][i][j] + InactiveDistrib[0][i][j], 1.0 + moved, 1e-12);
        }
        EXPECT_NEAR(BSedDistrib[0][2][4] + InactiveDistrib[0][2][4], 1.0, 1e-12);
    }
}

// The balance is reported in each of the first ten steps, then every tenth step below 100,
// every hundredth after, and always in the last; every step with the run letter D.
TEST(MorphologyTsc, ReportsTheBalanceAtTheStepsPrintflagSelects) {
    struct Case {
        char letter;
        long steps;
        std::vector<int> reported;
    };
    std::vector<int> all(25);
    for (int s = 0; s < 25; s++) {
        all[s] = s;
    }
    const Case cases[] = {
        {'N', 25, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 20, 24}},
        {'N', 10, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}},
        {'D', 25, all},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.steps);
        ProjectDir project;
        recorded_reach();
        debugmode = c.letter;
        MaxIter = c.steps;
        morphology_tsc();
        const std::string log = read_file("boogie");
        std::vector<int> reported;
        for (int s = 0; s < c.steps; s++) {
            const std::string line = formatted("\n%d Sedim. continuity: ", s);
            if (log.find(line) != std::string::npos) {
                reported.push_back(s);
            }
        }
        EXPECT_EQ(reported, c.reported);
        EXPECT_EQ(count_lines(log, "Grain size breakdown"), static_cast<int>(c.reported.size()));
    }
}

// timeo: emptied at the start, then a line every F 53 (fourth value) steps with the time at the
// start of the step and the values of the first output set whose window holds that time.
TEST(MorphologyTsc, WritesTheMonitoredValuesToTimeo) {
    ProjectDir project;
    recorded_reach();
    write_file("timeo", "an old line\n");
    ntimeo = 2;
    monitorsets[0] = MonitorSet{};
    monitorsets[0].tstart = 5.0; // holds 10 s and 20 s
    monitorsets[0].tend = 25.0;
    monitorsets[0].npoints = 4;
    const char letters[] = {'u', 'c', 't', 'z'};
    for (int p = 0; p < 4; p++) {
        monitorsets[0].letter[p] = letters[p];
        monitorsets[0].ipos[p] = 3;
        monitorsets[0].jpos[p] = 2;
        monitorsets[0].kpos[p] = 3;
        monitorsets[0].index[p] = 1;
    }
    monitorsets[1] = monitorsets[0];
    monitorsets[1].tstart = 0.0; // would hold 10 s too, but comes second
    monitorsets[1].tend = 1e20;
    monitorsets[1].npoints = 1;
    timeointerval = 2;
    MaxIter = 5; // steps start at 0, 10, 20, 30, 40 s
    conc[1][3][2][3] = 0.125;
    morphology_tsc();
    const std::string u = formatted("%10.6e ", xvel[3][2][3]);
    const std::string z = formatted("%10.6e ", zc[3][2][3]);
    const std::string c = formatted("%10.6e ", 0.125);
    EXPECT_EQ(read_file("timeo"), formatted("%10.4e \n", 0.0) + // step 0: no set
                                      formatted("%10.4e ", 20.0) + u + c + z + "\n" + // step 2
                                      formatted("%10.4e ", 40.0) + u + "\n"); // step 4: set 2
}

// bedfrac.new: per cross-section along the middle grid line, its x, the inactive layer's
// thickness and its fraction of every size.
TEST(MorphologyTsc, WritesTheInactiveLayerAlongTheMiddleLine) {
    ProjectDir project;
    TscReach reach;
    reach.sizes = 2;
    recorded_reach(reach);
    MaxIter = 0;
    InactiveDistrib[1][3][3] = 0.25;
    InactiveDistrib[2][3][3] = 0.75;
    morphology_tsc();
    const int middle = ynumber / 2 + 1; // 3
    std::string expected;
    for (int i = 2; i <= xnumber; i++) {
        expected +=
            formatted("%d %lf %lf %lf %lf\n", i, xc[i][middle], InactiveDistrib[0][i][middle],
                      InactiveDistrib[1][i][middle], InactiveDistrib[2][i][middle]);
    }
    EXPECT_EQ(read_file("bedfrac.new"), expected);
    EXPECT_NE(
        expected.find(formatted("3 %lf %lf 0.250000 0.750000\n", xc[3][middle], 1.0 - diameter[1])),
        std::string::npos);
}

// The end of the run lists the bed changes above 1e-5 m and their volume.
TEST(MorphologyTsc, EndListsTheBedChanges) {
    ProjectDir project;
    recorded_reach();
    sedimentlooproutines.bedfractions_mtsc = [] {
        BedMove[3][2] = 2e-5;
        BedMove[4][3] = -1e-3;
        BedMove[2][2] = 1e-5;
    };
    sedimentlooproutines.writeconres = [] {
        set_statustext("cannot open file 'conres.t' ");
        return 1;
    };
    morphology_tsc();
    const double total = 2e-5 * planarea[3][2] - 1e-3 * planarea[4][3] + 1e-5 * planarea[2][2];
    const std::string log = read_file("boogie");
    EXPECT_NE(log.find("BedMove(3,2) = 2.000000e-05 meters\n"
                       "BedMove(4,3) = -1.000000e-03 meters\n" +
                       formatted("Time: %lf seconds\n", timestep) +
                       "Concentration files not written: cannot open file 'conres.t' \n" +
                       formatted("Total change in bed levels: %e qubic meters\n", total)),
              std::string::npos)
        << log;
}

namespace {

// The water fluxes of the reach at the start: the flow step of the conservation run lays them
// again in every step, a discharge that is divergence-free on any grid (the same flux through
// every cross-section, none across), as a converged flow would give.
std::vector<double> laid_fluxes;

void frozen_flow() {
    std::size_t at = 0;
    for (int i = 1; i <= xnumber; i++) {
        for (int j = 2; j <= ynumber; j++) {
            for (int k = 2; k <= znumber; k++) {
                flow1[i][j][k] = laid_fluxes[at++];
                flow2[i][j][k] = 0.0;
                flow3[i][j][k] = 0.0;
            }
        }
    }
    IterCount = MaxIter + 1;
}

void keep_fluxes() {
    laid_fluxes.clear();
    for (int i = 1; i <= xnumber; i++) {
        for (int j = 2; j <= ynumber; j++) {
            for (int k = 2; k <= znumber; k++) {
                laid_fluxes.push_back(flow1[i][j][k]);
            }
        }
    }
}

// Sediment volumes of one step and size, m3 without water.
struct StepBudget {
    double in = 0.0;        // through the inflow end
    double out = 0.0;       // through the outflow end
    double suspended = 0.0; // change in suspension
    double exner = 0.0;     // bed change x plan area x sediment fraction (F 26)
    double layers = 0.0;    // change of the sediment held in the two layers
    double moved = 0.0;     // change in suspension as the grid moves under the concentrations
};
std::vector<std::vector<StepBudget>> budgets; // [step][size]
std::vector<double> layers_before;

double old_suspended(int n) {
    double volume = 0.0;
    for (int i = 2; i <= xnumber; i++) {
        for (int j = 2; j <= ynumber; j++) {
            for (int k = 2; k <= znumber; k++) {
                volume += 2.0 * planarea[i][j] * halfdz[i][j][k] * concold[n][i][j][k];
            }
        }
    }
    return volume;
}

void layers_around_update() {
    layers_before.assign(nsizes + 1, 0.0);
    for (int n = 1; n <= nsizes; n++) {
        layers_before[n] = layer_sediment(n);
    }
    bedfractions_mtsc();
}

// Before the grid moves: what the step carried, stored and deposited, on the grid it ran on.
void budget_then_bedchange() {
    std::vector<StepBudget> step(nsizes + 1);
    std::vector<double> suspended(nsizes + 1);
    for (int n = 1; n <= nsizes; n++) {
        StepBudget& b = step[n];
        suspended[n] = suspended_sediment(n);
        b.in = carried_sediment(n, 1, 1);
        b.out = carried_sediment(n, xnumber, xnumber);
        b.suspended = suspended[n] - old_suspended(n);
        for (int i = 2; i <= xnumber; i++) {
            for (int j = 2; j <= ynumber; j++) {
                b.exner += BedMoveSize[n][i][j] * planarea[i][j] * activelayer;
            }
        }
        b.layers = layer_sediment(n) - layers_before[n];
    }
    bedchange();
    for (int n = 1; n <= nsizes; n++) {
        step[n].moved = suspended_sediment(n) - suspended[n];
    }
    budgets.push_back(step);
}

} // namespace

// Over several steps of the whole loop, with the real coefficients, bed-layer update, bed-level
// update and boundary refresh on a flow that keeps its discharge: what enters minus what leaves
// equals the change in suspension plus the bed change times the plan area times the sediment
// fraction of the bed (Exner), size by size and step by step, and the bed layers hold exactly
// that change. The balance the loop reports agrees and closes, the grid move included.
TEST(MorphologyTsc, ConservesSedimentOverTheSteps) {
    ProjectDir project;
    TscReach reach;
    reach.sizes = 2;
    reach.eddyviscosity = 0.005;
    ASSERT_TRUE(build_tsc_reach(reach));
    fallvelocity[1] = 0.01;
    fallvelocity[2] = 0.001;
    F106set = 1;
    slideangle = 0.02; // an active layer of 2 cm
    activelayer = 0.6;
    morphiter = 40;
    sedformula = 'X'; // the bed concentrations below stay as they are
    for (int i = 1; i <= xnumber + 1; i++) {
        for (int j = 2; j <= ynumber; j++) {
            // More sediment can be picked up downstream than upstream: erosion and deposition.
            conc[1][i][j][0] = 0.003 * (i - 1);
            conc[2][i][j][0] = 0.0005 * (j - 1);
            for (int k = 2; k <= znumber; k++) {
                conc[1][1][j][k] = 0.002;
                conc[2][1][j][k] = 0.001;
            }
        }
    }
    keep_fluxes();
    record_tsc_routines();
    sedimentlooproutines.WaterSolve = frozen_flow;
    sedimentlooproutines.coeff_generator = coeff_generator;
    sedimentlooproutines.coeffe_setup2 = coeffe_setup2;
    sedimentlooproutines.suspendedpasses = balanced_passes;
    sedimentlooproutines.bedfractions_mtsc = layers_around_update;
    sedimentlooproutines.bedchange = budget_then_bedchange;
    flowroutines.sbound = sbound;
    flowroutines.rhiechow = rhiechow;
    budgets.clear();
    const int steps = 6;
    MaxIter = steps;
    morphology_tsc();
    ASSERT_EQ(budgets.size(), static_cast<std::size_t>(steps));

    double deposited = 0.0;
    double eroded = 0.0;
    std::vector<StepBudget> total(nsizes + 1);
    for (int s = 0; s < steps; s++) {
        for (int n = 1; n <= nsizes; n++) {
            SCOPED_TRACE(testing::Message() << "step " << s << " size " << n);
            const StepBudget& b = budgets[s][n];
            // The passes converge each step on this small grid: round-off remains.
            EXPECT_NEAR(b.in - b.out, b.suspended + b.exner, 1e-12 * b.in);
            // The layer update moves volumes between the layers but keeps them.
            EXPECT_NEAR(b.layers, b.exner, 1e-12 * b.in);
            total[n].in += b.in;
            total[n].out += b.out;
            total[n].moved += b.moved;
            total[n].exner += b.exner;
        }
    }
    for (int i = 2; i <= xnumber; i++) {
        for (int j = 2; j <= ynumber; j++) {
            deposited = std::max(deposited, BedMove[i][j]);
            eroded = std::min(eroded, BedMove[i][j]);
        }
    }
    EXPECT_GT(deposited, 0.0);
    EXPECT_LT(eroded, 0.0);

    // The reported balance: the grid moved as the layers said (MoveDef 0), and it closes: the
    // ends count what the passes carried, before the grid moved, and the concentrations follow
    // the cells that the grid move squeezed or stretched (the suspension keeps its volume,
    // where the concentrations kept as they were would have changed it by `moved`).
    const TscBalance& b = tsc_balance();
    EXPECT_NEAR(b.BedchSum, b.BedVol, 1e-12 * std::fabs(b.BedchSum));
    double defects = 0.0;
    for (int n = 1; n <= nsizes; n++) {
        SCOPED_TRACE(n);
        EXPECT_NEAR(b.In[n], total[n].in, 1e-12 * total[n].in);
        EXPECT_NEAR(b.Out[n], total[n].out, 1e-12 * total[n].in);
        const double defect =
            b.In[n] - b.Out[n] - b.SuspNow[n] + b.SuspInit[n] - b.ActiveNow[n] - b.InactiveNow[n];
        EXPECT_NEAR(defect, 0.0, 1e-12 * total[n].in);
        EXPECT_GT(std::fabs(total[n].moved), 1e3 * 1e-12 * total[n].in);
        defects += defect;
    }
    // The totals are bed volumes, with the pores.
    EXPECT_NEAR(b.SumSusp - b.SuspInitTotal - b.SumIn + b.SumOut + b.BedchSum,
                -defects / activelayer, 1e-12 * b.SumIn);
}

namespace {

// The largest difference (m/s) between the damping level that the faces carry on when the bed
// change starts and the damping of the face fluxes of the step's flow on the faces that carried
// them, over the steps; and the largest such damping.
double dampingdeparture = 0.0;
double largestdamping = 0.0;

// The flow step of the loop, its fluxes off the mean of their cells' velocities (the damping of
// a flow that is still changing), after the head of the step has shifted the time levels.
void flow_step_off_the_cells() {
    storedsteps = 1;
    facelevelstored = false;
    for (int i = 2; i <= xnumber - 1; i++) {
        for (int j = 2; j <= ynumber; j++) {
            for (int k = 2; k <= znumber; k++) {
                flow1[i][j][k] *= 1.0 + 0.01 * (i + j + k + IterCount);
            }
        }
    }
    IterCount = MaxIter + 1;
    WaterBusy = 0;
}

// The bed change, which moves the faces: what the faces carry on at its start against the
// damping of the fluxes as they stand (face_damping_level rewrites the previous level with it).
void bed_change_after_flow() {
    std::vector<double> carried;
    for (int i = 2; i <= xnumber - 1; i++) {
        for (int j = 2; j <= ynumber; j++) {
            for (int k = 2; k <= znumber; k++) {
                carried.push_back(facedamp1old[i][j][k]);
            }
        }
    }
    face_damping_level(2, xnumber, facedamp1old, facedamp2old, facedamp3old);
    std::size_t n = 0;
    for (int i = 2; i <= xnumber - 1; i++) {
        for (int j = 2; j <= ynumber; j++) {
            for (int k = 2; k <= znumber; k++) {
                largestdamping = std::max(largestdamping, std::fabs(facedamp1old[i][j][k]));
                dampingdeparture =
                    std::max(dampingdeparture, std::fabs(facedamp1old[i][j][k] - carried[n++]));
            }
        }
    }
}

} // namespace

// The bed change of a step moves the faces under the face fluxes of the step's flow. The next
// step's faces carry on the damping of those fluxes (face velocity less the mean of its two
// cells) on the faces that carried them: the loop stores it before the bed moves, where the
// next step's head used to read it from the same fluxes on the moved faces, off by the change
// of their areas (under the level by continuity, the water-level update stores it first).
TEST(MorphologyTsc, FacesCarryOnTheDampingOfTheFlowStepBeforeTheBedMoves) {
    ProjectDir project;
    recorded_reach();
    ASSERT_NE(facedamp1old, nullptr);
    sedimentlooproutines.WaterSolve = flow_step_off_the_cells;
    sedimentlooproutines.bedchange = bed_change_after_flow;
    MaxIter = 3;
    IterCount = 1;
    morphology_tsc();
    EXPECT_GT(largestdamping, 1e-4);
    // The same numbers from the same fluxes and faces: equal to rounding.
    EXPECT_LE(dampingdeparture, 1e-9 * largestdamping);
}
