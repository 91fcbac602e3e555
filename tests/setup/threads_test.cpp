// The Calculations commands and the calculation threads they start.
#include "common/control.h"
#include "common/grid.h"
#include "common/runstate.h"
#include "common/worker.h"
#include "sediment/sediment.h"
#include "setup/setup.h"
#include "support/calllog.h"
#include "support/project.h"
#include "support/recorders.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

namespace {
std::atomic<int> release{0};
std::atomic<long> flowstart{0};

// A sediment computation that waits until the test releases it.
void held_morphology() {
    calllog_record("morphology");
    while (release == 0) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    SedimentBusy = 0;
}

int count_calls(const char* name) {
    int count = 0;
    for (const CallRecord& call : calllog_snapshot()) {
        count += call.name == name ? 1 : 0;
    }
    return count;
}
} // namespace

TEST(CalculationCommands, WaterFlowIsRefusedWhileAFlowRuns) {
    ProjectDir project; // fresh run flags and routines, whatever a test before left
    install_recorders();
    WaterBusy = 1;
    calcwater3d();
    calcwater2d();
    calcsediments();
    calcwaterquality();
    EXPECT_EQ(running_workers(), 0);
    EXPECT_TRUE(calllog_snapshot().empty());
}

TEST(CalculationCommands, TwoDimensionalThenThreeDimensional) {
    ProjectDir project; // fresh run flags and routines, whatever a test before left
    install_recorders();
    twodim = 0;
    calcwater2d();
    EXPECT_EQ(twodim, 1);
    wait_workers();
    EXPECT_EQ(WaterBusy, 0); // the flow computation cleared it
    calcwater3d();
    EXPECT_EQ(twodim, 0);
    wait_workers();
    std::vector<std::string> names = recorded_names();
    ASSERT_EQ(names.size(), 2u);
    EXPECT_EQ(names[0], "WaterSolve2D");
    EXPECT_EQ(names[1], "WaterSolve");
    // The command set the flag before the thread ran.
    EXPECT_EQ(calllog_snapshot()[1].waterbusy, 1);
}

// Sediment computations share the coefficient set, f and equation with every other one: a
// second sediment command while the first runs starts nothing, and neither does a flow or
// water-quality command.
TEST(CalculationCommands, SedimentIsRefusedWhileASedimentComputationRuns) {
    ProjectDir project; // fresh run flags and routines, whatever a test before left
    install_recorders();
    release = 0;
    diameter[1] = 0.0005;
    calcroutines.morphology = held_morphology;
    calcsediments();
    for (int wait = 0; wait < 5000 && count_calls("morphology") < 1; wait++) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    calcsediments();
    calcwater3d();
    calcwaterquality();
    EXPECT_EQ(running_workers(), 1);
    EXPECT_EQ(SedimentBusy, 1);
    release = 1;
    wait_workers();
    EXPECT_EQ(count_calls("morphology"), 1);
    EXPECT_EQ(SedimentBusy, 0);
    EXPECT_EQ(WaterBusy + WqBusy, 0);
}

// The sediment command is refused while a flow or water-quality computation runs.
TEST(CalculationCommands, SedimentWaitsForEveryComputation) {
    ProjectDir project; // fresh run flags and routines, whatever a test before left
    diameter[1] = 0.0005;
    for (std::atomic<int>* flag : {&WaterBusy, &WqBusy}) {
        install_recorders();
        WaterBusy = SedimentBusy = WqBusy = 0;
        *flag = 1;
        calcsediments();
        EXPECT_EQ(running_workers(), 0);
        EXPECT_TRUE(calllog_snapshot().empty());
        EXPECT_EQ(SedimentBusy, 0);
        *flag = 0;
    }
}

// A size without a grain diameter has no sediment formula: the command starts nothing and
// says why in the log and in the status line that the window shows.
TEST(CalculationCommands, SedimentWithoutAGrainDiameterIsRefused) {
    ProjectDir project;
    install_recorders();
    nsizes = 2;
    diameter[1] = 0.001;
    diameter[2] = 0.0;
    calcsediments();
    wait_workers();
    EXPECT_TRUE(calllog_snapshot().empty());
    EXPECT_EQ(SedimentBusy, 0);
    EXPECT_EQ(get_statustext(), "Error, diameter for size 2 = 0.000000");
    EXPECT_NE(read_file("boogie").find("Error, diameter for size 2 = 0.000000\n"),
              std::string::npos);
    nsizes = 1;
}

// A failed computation leaves abortflag raised for the batch driver and the bed-change loops;
// the next computation that the window starts begins with it cleared, or a bed-change loop
// would end after its first step without a word.
TEST(CalculationCommands, ACalculationStartsWithoutTheEarlierFailure) {
    ProjectDir project; // fresh run flags and routines, whatever a test before left
    diameter[1] = 0.0005;
    void (*commands[])() = {calcwater3d, calcwater2d, calcsediments, calcwaterquality};
    for (auto command : commands) {
        install_recorders();
        abortflag = 1;
        command();
        wait_workers();
        ASSERT_FALSE(calllog_snapshot().empty());
        EXPECT_EQ(calllog_snapshot().back().abortflag, 0);
    }
}

// The transient bed-change loops run the flow one outer iteration per time step by writing
// the iteration counter into MaxIter. K 1 is back when the method returns, and a flow command
// afterwards counts its iterations from 1 again.
TEST(CalculationCommands, IterationLimitSurvivesTheBedChangeLoop) {
    ProjectDir project; // fresh run flags and routines, whatever a test before left
    diameter[1] = 0.0005;
    for (int method : {1, 2}) {
        SCOPED_TRACE(method);
        install_recorders();
        auto loop = [] {
            calllog_record("loop");
            for (IterCount = 1; IterCount <= 3; ++IterCount) {
                MaxIter = IterCount;
            }
            SedimentBusy = 0;
        };
        calcroutines.morphology_tsc = loop;
        calcroutines.morphology2_tsc = loop;
        SedMethod = method;
        MaxIter = 40;
        calcsediments();
        wait_workers();
        EXPECT_EQ(MaxIter, 40);
        sedimentlooproutines.WaterSolve = [] {
            flowstart = IterCount.load();
            WaterBusy = 0;
        };
        flowstart = 0;
        calcwater3d();
        wait_workers();
        EXPECT_EQ(flowstart, 1);
    }
    SedMethod = 0;
}

// The water-quality command raises WqBusy before its thread runs the loop; the thread clears
// it when the loop returns.
TEST(CalculationCommands, WaterQualityThreadClearsItsFlag) {
    ProjectDir project; // fresh run flags and routines, whatever a test before left
    install_recorders();
    calcwaterquality();
    wait_workers();
    EXPECT_EQ(recorded_names(), std::vector<std::string>{"wqloop"});
    EXPECT_EQ(calllog_snapshot()[0].wqbusy, 1);
    EXPECT_EQ(WqBusy, 0);
}

// Water quality and water flow share the coefficient set, f and equation with every other
// computation: their commands start nothing while one runs, and a flow command nothing while
// the water quality runs.
TEST(CalculationCommands, WaterQualityAndFlowWaitForEveryComputation) {
    ProjectDir project; // fresh run flags and routines, whatever a test before left
    std::atomic<int>* flags[] = {&WaterBusy, &SedimentBusy, &WqBusy};
    for (std::atomic<int>* flag : flags) {
        install_recorders();
        WaterBusy = SedimentBusy = WqBusy = 0;
        *flag = 1;
        calcwaterquality();
        calcwater3d();
        calcwater2d();
        EXPECT_EQ(running_workers(), 0);
        EXPECT_TRUE(calllog_snapshot().empty());
        EXPECT_EQ(WaterBusy + SedimentBusy + WqBusy, 1);
    }
}

namespace {

// Which bed concentration a sediment computation from the menu computes.
struct BedConcCase {
    const char* label;
    int initdone;
    int routine;
    char formula;
    const char* expected; // nullptr: none
};

} // namespace

class SedimentThreadBedConcentration : public ::testing::TestWithParam<BedConcCase> {};

TEST_P(SedimentThreadBedConcentration, FollowsTheSetUpAndTheFormula) {
    const BedConcCase& c = GetParam();
    install_recorders();
    suspinitdone = c.initdone;
    sedroutine = c.routine;
    sedformula = c.formula;
    SedMethod = 1;
    sedimentthread();
    std::vector<std::string> expected = {"slopefactor", "coeff_generator", "coeffe_setup2"};
    if (c.expected != nullptr) {
        expected.push_back(c.expected);
    }
    expected.push_back("morphology_tsc");
    EXPECT_EQ(recorded_names(), expected);
    EXPECT_EQ(SedimentBusy, 0);
}

INSTANTIATE_TEST_SUITE_P(Menu, SedimentThreadBedConcentration,
                         ::testing::Values(BedConcCase{"InitialSetUp", 0, 1, 'R', "suspinit"},
                                           BedConcCase{"PlugIn", 1, 1, 'R', "bedconc_dll"},
                                           BedConcCase{"VanRijn", 1, 0, 'R', "bedconc"},
                                           BedConcCase{"FormulaA", 1, 0, 'A', "sedcapacity"},
                                           BedConcCase{"FormulaY", 1, 0, 'Y', "sedcapacity"},
                                           BedConcCase{"NoFormula", 1, 0, 'Q', nullptr}),
                         [](const ::testing::TestParamInfo<BedConcCase>& info) {
                             return std::string(info.param.label);
                         });

// After the set-up, the window's Sediments command computes the bed concentration of every
// formula that F 10 may name, with the routine the table of formulas gives it.
TEST(SedimentThreadBedConcentration, EveryFormulaOfTheTable) {
    for (const TransportFormula& formula : transport_formulas()) {
        SCOPED_TRACE(formula.letter);
        install_recorders();
        // One process runs every formula: each case reads only the calls of its own run.
        calllog_clear();
        suspinitdone = 1;
        sedroutine = 0;
        sedformula = formula.letter;
        SedMethod = 1;
        sedimentthread();
        const bool vanrijn = formula.routine == &SedimentLoopRoutines::bedconc;
        const std::vector<std::string> expected = {
            "slopefactor", "coeff_generator", "coeffe_setup2", vanrijn ? "bedconc" : "sedcapacity",
            "morphology_tsc"};
        EXPECT_EQ(recorded_names(), expected);
    }
}
