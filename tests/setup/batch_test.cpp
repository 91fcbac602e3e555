// The batch driver: the step letters of F 2, F 20 repetitions, and the run flags around every
// step. The calculations are recording stand-ins; kread is replaced by a routine that sets the
// parameters a test needs.
#include "common/arrays.h"
#include "common/control.h"
#include "common/exitstatus.h"
#include "common/grid.h"
#include "common/log.h"
#include "common/runstate.h"
#include "common/worker.h"
#include "sediment/sediment.h"
#include "setup/setup.h"
#include "support/calllog.h"
#include "support/controlproject.h"
#include "support/project.h"
#include "support/recorders.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace {
// Parameters that the stand-in reader gives the run.
std::string stepletters;
int rounds = 1;
double steptime = 1e-20;
int gridformat = 1;
int flowdims = 0;
int sedmethod = 0;

// The project of a test: its directory, and the stand-in reader's parameters as above, whatever
// a test before it in the process set (a conduit grid, a bed-change method). The stand-in
// concentrations are no array of any project: a reader that found them, in this test or a later
// one, would take them for allocated.
struct BatchProject : ProjectDir {
    ~BatchProject() { conc = nullptr; }
    BatchProject() {
        conc = nullptr;
        stepletters.clear();
        rounds = 1;
        steptime = 1e-20;
        gridformat = 1;
        flowdims = 0;
        sedmethod = 0;
    }
};

void fake_kread() {
    calllog_record("kread");
    std::memset(runletters, ' ', RUNLETTERS_SIZE);
    std::memcpy(runletters, stepletters.data(),
                stepletters.size() < RUNLETTERS_SIZE ? stepletters.size() : RUNLETTERS_SIZE);
    runrounds = rounds;
    timestep = steptime;
    koordinaformat = gridformat;
    twodim = flowdims;
    SedMethod = sedmethod;
    for (int n = 1; n <= nsizes; n++) {
        diameter[n] = 0.0005; // every sediment size has its grain (data set S)
    }
}

double dummyconc = 0.0;
double* dummyplane = &dummyconc;
double** dummyfield = &dummyplane;
double*** dummygrid = &dummyfield;
double**** dummysizes = &dummygrid;

// Runs the batch driver in this thread and returns the calls after the set-up.
std::vector<std::string> run_batch(const std::string& letters, int repetitions = 1) {
    stepletters = letters;
    rounds = repetitions;
    install_recorders();
    calcroutines.kread = fake_kread;
    calllog_clear();
    batch_run();
    std::vector<std::string> names = recorded_names();
    // Drop the set-up calls: kread, initial flow, multi-block, sinit.
    return std::vector<std::string>(names.begin() + 5, names.end());
}

using Calls = std::vector<std::string>;

struct SequenceCase {
    const char* label;
    const char* letters;
    int rounds;
    Calls expected;
};

} // namespace

class BatchSequence : public ::testing::TestWithParam<SequenceCase> {};

TEST_P(BatchSequence, RunsTheStepsInOrder) {
    BatchProject project;
    const SequenceCase& c = GetParam();
    conc = dummysizes; // S needs concentrations to go on
    EXPECT_EQ(run_batch(c.letters, c.rounds), c.expected);
    EXPECT_EQ(batch_end(), BatchEnd::completed);
}

INSTANTIATE_TEST_SUITE_P(
    Steps, BatchSequence,
    ::testing::Values(
        // W, M, W twice over.
        SequenceCase{"WMWTwice",
                     " WMW",
                     2,
                     {"WaterSolve", "writeres", "writexcyc", "WaterSolve", "WaterSolve", "writeres",
                      "writexcyc", "WaterSolve"}},
        // R only in the first two repetitions; W in all three.
        SequenceCase{"ReadOnlyInTwoRounds",
                     " RW",
                     3,
                     {"readres", "WaterSolve", "readres", "WaterSolve", "WaterSolve"}},
        // Only entries 0..9 are steps: the M in entry 10 never runs.
        SequenceCase{"OnlyTenLetters",
                     " WWWWWWWWWM",
                     1,
                     {"WaterSolve", "WaterSolve", "WaterSolve", "WaterSolve", "WaterSolve",
                      "WaterSolve", "WaterSolve", "WaterSolve", "WaterSolve"}},
        // Letters outside the table are skipped.
        SequenceCase{"SkippedLetters", " wCEFGH1JKL", 1, {}},
        SequenceCase{"OtherLetters",
                     " BDIQVX",
                     1,
                     {"bedchange", "WaterSolve2D", "slopefactor", "coeff_generator",
                      "coeffe_setup2", "suspinit", "wqloop", "initial_velocity", "readxcyc"}},
        SequenceCase{"Sediment", " S", 1, {"morphology"}},
        // No repetition at all.
        SequenceCase{"NoRound", " W", 0, {}}),
    [](const ::testing::TestParamInfo<SequenceCase>& info) {
        return std::string(info.param.label);
    });

TEST(Batch, SetupRunsBeforeTheStepsAndDeclaresTheGridReady) {
    BatchProject project;
    stepletters = " W";
    install_recorders();
    calcroutines.kread = fake_kread;
    batch_run();
    std::vector<CallRecord> calls = calllog_snapshot();
    ASSERT_EQ(calls.size(), 6u);
    const char* setup[] = {"kread", "initial_velocity", "multiblock_init", "multiblock_setup",
                           "sinit"};
    for (int n = 0; n < 5; n++) {
        EXPECT_EQ(calls[n].name, setup[n]);
        EXPECT_EQ(calls[n].gridready, 0);
    }
    EXPECT_EQ(calls[5].gridready, 1);
}

TEST(Batch, ConduitGridStartsFromTheConduitFlow) {
    BatchProject project;
    gridformat = 0;
    std::vector<std::string> steps = run_batch(" V");
    EXPECT_TRUE(steps.empty()); // V does nothing for a grid that gives its surface
    std::vector<std::string> names = recorded_names();
    EXPECT_EQ(names[1], "initial_tunnel");
}

// The flags that every step sets around its calls, as the routines see them.
TEST(Batch, FlagsBracketEveryStep) {
    BatchProject project;
    conc = dummysizes;
    run_batch("WDIMQRSBVX"); // entries 0..9, all carried out
    struct Expect {
        const char* name;
        int waterbusy, sedimentbusy, wqbusy, writebusy, readbusy;
    };
    const Expect expected[] = {
        {"WaterSolve", 1, 0, 0, 0, 0},
        {"WaterSolve2D", 1, 0, 0, 0, 0},
        {"slopefactor", 0, 1, 0, 0, 0},
        {"coeff_generator", 0, 1, 0, 0, 0},
        {"coeffe_setup2", 0, 1, 0, 0, 0},
        {"suspinit", 0, 1, 0, 0, 0},
        {"writeres", 0, 0, 0, 1, 0},
        {"writexcyc", 0, 0, 0, 1, 0},
        {"wqloop", 0, 0, 1, 0, 0},
        {"readres", 0, 0, 0, 0, 1},
        {"morphology", 0, 1, 0, 0, 0},
        // B, V and X set no flag.
        {"bedchange", 0, 0, 0, 0, 0},
        {"initial_velocity", 0, 0, 0, 0, 0},
        {"readxcyc", 0, 0, 0, 0, 0},
    };
    std::vector<CallRecord> calls = calllog_snapshot();
    ASSERT_EQ(calls.size(), 5u + std::size(expected));
    for (std::size_t n = 0; n < std::size(expected); n++) {
        const CallRecord& call = calls[5 + n];
        SCOPED_TRACE(call.name);
        EXPECT_EQ(call.name, expected[n].name);
        EXPECT_EQ(call.waterbusy, expected[n].waterbusy);
        EXPECT_EQ(call.sedimentbusy, expected[n].sedimentbusy);
        EXPECT_EQ(call.wqbusy, expected[n].wqbusy);
        EXPECT_EQ(call.writebusy, expected[n].writebusy);
        EXPECT_EQ(call.readbusy, expected[n].readbusy);
        EXPECT_EQ(call.gridready, 1);
    }
    EXPECT_EQ(suspinitdone, 1);
    EXPECT_EQ(WaterBusy + SedimentBusy + WqBusy + writebusy + readbusy, 0);
}

// A computing step waits while a computation that the window started runs (here a sediment
// computation), then raises its own flag: the two never share the coefficient set.
TEST(Batch, QualityStepWaitsForTheWindowsComputation) {
    BatchProject project;
    stepletters = " Q";
    install_recorders();
    calcroutines.kread = fake_kread;
    calllog_clear();
    SedimentBusy = 1;
    begin_thread(batch_run);
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_EQ(batch_end(), BatchEnd::running);
    EXPECT_EQ(recorded_names().back(), "sinit"); // the set-up only
    EXPECT_EQ(WqBusy, 0);
    SedimentBusy = 0; // the window's computation ends
    wait_workers();
    EXPECT_EQ(recorded_names().back(), "wqloop");
    EXPECT_EQ(calllog_snapshot().back().wqbusy, 1);
    EXPECT_EQ(calllog_snapshot().back().sedimentbusy, 0);
    EXPECT_EQ(batch_end(), BatchEnd::completed);
    EXPECT_EQ(WqBusy, 0);
}

TEST(Batch, BedChangeMethodChoosesTheLoop) {
    BatchProject project;
    conc = dummysizes;
    const char* loops[] = {"morphology", "morphology_tsc", "morphology2_tsc"};
    for (int method = 0; method <= 3; method++) {
        sedmethod = method;
        std::vector<std::string> steps = run_batch(" S");
        if (method <= 2) {
            EXPECT_EQ(steps, Calls{loops[method]});
        } else {
            EXPECT_TRUE(steps.empty());
        }
    }
}

TEST(Batch, SedimentStepAfterAFailedCalculationEndsTheSequence) {
    BatchProject project;
    conc = dummysizes;
    stepletters = " SW";
    install_recorders();
    calcroutines.kread = fake_kread;
    calcroutines.morphology = [] {
        calllog_record("morphology");
        abortflag = 1; // a flow computation inside the bed-change loop diverged
        SedimentBusy = 0;
    };
    batch_run();
    std::vector<std::string> names = recorded_names();
    EXPECT_EQ(names.back(), "morphology");
    EXPECT_EQ(batch_end(), BatchEnd::aborted);
    EXPECT_EQ(SedimentBusy, 0);
}

TEST(Batch, SedimentStepWithoutConcentrationsEndsTheSequence) {
    BatchProject project;
    conc = nullptr;
    std::vector<std::string> steps = run_batch(" SW");
    EXPECT_EQ(steps, Calls{"morphology"});
    EXPECT_EQ(batch_end(), BatchEnd::noconcentration);
}

namespace {
bool loopfails = false;

// A bed-change loop that returns early, as the loops do without concentrations or after a
// failed flow or coefficient set-up: it leaves SedimentBusy to its caller.
void early_morphology() {
    calllog_record("morphology");
    if (loopfails) {
        abortflag = 1;
    }
}
} // namespace

// However the bed-change loop ended, step S and the sediment thread take its flag down: a flag
// left raised would make the window refuse every later calculation although none runs.
TEST(Batch, SedimentComputationThatEndsEarlyLeavesNoFlagRaised) {
    struct Case {
        const char* label;
        bool withconc;
        bool fails;
        BatchEnd end;
    };
    const Case cases[] = {
        {"NoConcentrations", false, false, BatchEnd::noconcentration},
        {"FailedCalculation", true, true, BatchEnd::aborted},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        BatchProject project;
        conc = c.withconc ? dummysizes : nullptr;
        abortflag = 0;
        loopfails = c.fails;
        stepletters = " SW";
        install_recorders();
        calcroutines.kread = fake_kread;
        calcroutines.morphology = early_morphology;
        batch_run();
        EXPECT_EQ(batch_end(), c.end);
        EXPECT_EQ(recorded_names().back(), "morphology");
        EXPECT_FALSE(calculation_running());

        abortflag = 0;
        sedimentthread();
        EXPECT_EQ(recorded_names().back(), "morphology");
        EXPECT_FALSE(calculation_running());
    }
}

TEST(Batch, TransientRunWithoutValidTimeSeriesRunsNoStep) {
    BatchProject project;
    steptime = 1.0;
    stepletters = " W";
    install_recorders();
    calcroutines.kread = fake_kread;
    calcroutines.readtimei = [] {
        calllog_record("readtimei");
        return 3;
    };
    batch_run();
    std::vector<std::string> names = recorded_names();
    EXPECT_EQ(names.back(), "readtimei");
    EXPECT_EQ(batch_end(), BatchEnd::timeifailed);
    EXPECT_EQ(gridready, 1); // the views work, no step runs
}

TEST(Batch, SteadyRunDoesNotReadTheTimeSeries) {
    BatchProject project;
    steptime = 1e-8; // not above 1e-8: steady
    run_batch(" W");
    for (const std::string& name : recorded_names()) {
        EXPECT_NE(name, "readtimei");
    }
}

TEST(Batch, LetterAEndsTheProcessAtOnce) {
    BatchProject project;
    EXPECT_EXIT(run_batch(" AW"), ::testing::ExitedWithCode(shell_status(ExitStatus::done)), "");
}

// The step letters come from the control file itself: F 2 " WM" twice over (F 20 = 2).
TEST(Batch, StepsOfTheControlFileRunThroughTheRecorders) {
    BatchProject project;
    write_control_project("G 1 5 5 5 1\nF 2 WM\nF 20 2\n");
    install_recorders(); // every routine but kread
    calllog_clear();
    batch_run();
    EXPECT_EQ(recorded_names(), (Calls{"initial_velocity", "multiblock_init", "multiblock_setup",
                                       "sinit", "WaterSolve", "writeres", "writexcyc", "WaterSolve",
                                       "writeres", "writexcyc"}));
    std::string cause;
    EXPECT_EQ(batch_exit_status(cause), ExitStatus::done);
    EXPECT_EQ(cause, "");
}

// A step that ends the process names its own cause, not the status line of the set-up before
// it: the bed-change step B ending with -44 (a negative active layer) after the initial flow
// said "Initiation terminated ok". A status the step writes itself is shown.
TEST(Batch, ProcessEndInAStepShowsOnlyTheStatusOfThatStep) {
    struct Case {
        bool stepstatus;
        const char* pattern;
    };
    const Case cases[] = {
        {false, "^noruk: exit -44: Error, negative active layer\n$"},
        {true, "^noruk: exit -44 \\(status: Bed change\\): Error, negative active layer\n$"},
    };
    for (const Case& c : cases) {
        BatchProject project;
        stepletters = " B";
        install_recorders();
        calcroutines.kread = fake_kread;
        calcroutines.initial_velocity = [] { set_statustext("Initiation terminated ok"); };
        static bool withstatus = false;
        withstatus = c.stepstatus;
        sedimentlooproutines.bedchange = [] {
            if (withstatus) {
                set_statustext("Bed change");
            }
            boogie_printf("Error, negative active layer\n");
            noruk_exit(ExitStatus::negative_layer);
        };
        EXPECT_EXIT(batch_run(),
                    ::testing::ExitedWithCode(shell_status(ExitStatus::negative_layer)), c.pattern);
    }
}

// The headless program's exit status for every way the sequence can end.
TEST(Batch, ExitStatusOfEveryEnding) {
    struct Case {
        const char* letters;
        bool withconc;
        bool flowfails;
        double steptime;
        ExitStatus status;
    };
    constexpr ExitStatus DONE = ExitStatus::done;
    constexpr ExitStatus FAILED = ExitStatus::calculation_failed;
    constexpr ExitStatus EARLY = ExitStatus::ended_early;
    const Case cases[] = {
        {" WM", true, false, 1e-20, DONE},   // ran to its end
        {" WM", true, true, 1e-20, FAILED},  // ran to its end, but a flow computation failed
        {" WSW", true, true, 1e-20, EARLY},  // S after a failed calculation ends the sequence
        {" SW", false, false, 1e-20, EARLY}, // S without concentrations
        {" W", true, false, 1.0, EARLY},     // transient run without a valid time series
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.letters);
        BatchProject project;
        abortflag = 0;
        conc = c.withconc ? dummysizes : nullptr;
        stepletters = c.letters;
        steptime = c.steptime;
        install_recorders();
        calcroutines.kread = fake_kread;
        if (c.flowfails) {
            sedimentlooproutines.WaterSolve = [] {
                abortflag = 1;
                WaterBusy = 0;
            };
        }
        calcroutines.readtimei = [] { return 1; };
        batch_run();
        std::string cause;
        EXPECT_EQ(batch_exit_status(cause), c.status);
        EXPECT_EQ(cause.empty(), c.status == ExitStatus::done);
    }
}
