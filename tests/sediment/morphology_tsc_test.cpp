// Transient bed-change loop (F 37 = 1): the order of a time step and of the end of the run, the
// counters that give every flow call one outer iteration, the start-up of the bed layers, the
// refusals, the early ends, the log and the files, and the sediment balance of the whole loop.
#include "common/arrays.h"
#include "common/calllog.h"
#include "common/control.h"
#include "common/grid.h"
#include "common/log.h"
#include "common/runstate.h"
#include "sediment/sediment.h"
#include "support/controlproject.h"
#include "support/project.h"
#include "tscloop.h"

#include <gtest/gtest.h>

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
    for (std::size_t at = text.find(line); at != std::string::npos;
         at = text.find(line, at + 1)) {
        count++;
    }
    return count;
}

std::string formatted(const char* format, auto... values) {
    char text[300];
    std::snprintf(text, sizeof text, format, values...);
    return text;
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
        {"Plain", [] {},
         {"WaterSolve", "coeff_generator", "coeffe_setup2", "bedconc", "suspendedpasses",
          "bedfractions_mtsc", "bedchange", "sbound", "rhiechow"},
         END},
        {"DepthAveraged", [] { twodim = 1; },
         {"WaterSolve2D", "coeff_generator", "coeffe_setup2", "bedconc", "suspendedpasses",
          "bedfractions_mtsc", "bedchange", "sbound2d", "rhiechow2d"},
         END},
        {"FrozenFlowAndBed", [] { F68mode = 2; },
         {"coeff_generator", "coeffe_setup2", "bedconc", "suspendedpasses", "bedfractions_mtsc",
          "sbound", "rhiechow"},
         END},
        {"FrozenBed", [] { F68mode = 5; },
         {"WaterSolve", "coeff_generator", "coeffe_setup2", "bedconc", "suspendedpasses",
          "bedfractions_mtsc", "sbound", "rhiechow"},
         END},
        {"PlugInBedLoadSimpleLayers",
         [] {
             bedloadvectors = 1;
             sedroutine = 1;
             F303option = 1;
             optionB = 1;
         },
         {"WaterSolve", "coeff_generator", "coeffe_setup2", "bedloaddirections", "bedconc_dll",
          "suspendedpasses", "bedfractions_tsc", "bedchange", "sbound", "rhiechow"},
         END},
        {"TransportFormulaWithSlopeFactor",
         [] {
             sedformula = 'E';
             optionB = 1;
         },
         {"WaterSolve", "slopefactor", "coeff_generator", "coeffe_setup2", "sedcapacity",
          "suspendedpasses", "bedfractions_mtsc", "bedchange", "sbound", "rhiechow"},
         END},
        {"NoFormulaNoPasses",
         [] {
             sedformula = 'X';
             morphiter = 0;
         },
         {"WaterSolve", "coeff_generator", "coeffe_setup2", "bedfractions_mtsc", "bedchange",
          "sbound", "rhiechow"},
         END},
        {"ResultsAndHabitat", [] { resultformat = 5; },
         {"WaterSolve", "coeff_generator", "coeffe_setup2", "bedconc", "suspendedpasses",
          "bedfractions_mtsc", "bedchange", "sbound", "rhiechow"},
         {"writeconres", "writeres", "writexcyc", "writeres"}},
        {"ResultsEveryStep", [] { resultformat = 19; },
         {"WaterSolve", "coeff_generator", "coeffe_setup2", "bedconc", "suspendedpasses",
          "bedfractions_mtsc", "bedchange", "sbound", "rhiechow", "writeres"},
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
    tscroutines.WaterSolve = [] {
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
    tscroutines.bedconc_dll = [] { seen.push_back(sedstep); };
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
             tscroutines.WaterSolve = [] {
                 calllog_record("WaterSolve");
                 if (IterCount == 2) {
                     abortflag = 1;
                 }
                 IterCount = MaxIter + 1;
             };
         },
         {"WaterSolve", "coeff_generator", "coeffe_setup2", "bedconc", "suspendedpasses",
          "bedfractions_mtsc", "bedchange", "sbound", "rhiechow", "WaterSolve"}},
        {"AbortLeftFromBefore", [] { abortflag = 1; }, {"WaterSolve"}},
        {"FrozenFlowAbortLeftFromBefore",
         [] {
             abortflag = 1;
             F68mode = 2;
         },
         {"coeff_generator", "coeffe_setup2"}},
        {"BadCoefficient",
         [] {
             tscroutines.coeffe_setup2 = [] {
                 calllog_record("coeffe_setup2");
                 abortflag = 1;
             };
         },
         {"WaterSolve", "coeff_generator", "coeffe_setup2"}},
        {"ConcentrationsLost",
         [] {
             tscroutines.suspendedpasses = [] {
                 calllog_record("suspendedpasses");
                 conc = nullptr;
             };
         },
         {"WaterSolve", "coeff_generator", "coeffe_setup2", "bedconc", "suspendedpasses"}},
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
        EXPECT_FALSE(file_exists("bedfrac.new"));
        EXPECT_FALSE(log_holds("Total change in bed levels"));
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
    tscroutines.writeconres = writeconres;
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
