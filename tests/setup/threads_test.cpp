// The Calculations commands and the calculation threads they start.
#include "common/control.h"
#include "common/runstate.h"
#include "common/worker.h"
#include "setup/setup.h"
#include "support/calllog.h"
#include "support/recorders.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace {
std::atomic<int> release{0};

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

TEST(CalculationCommands, SedimentThreadsMayRunSideBySide) {
    install_recorders();
    calcroutines.morphology = held_morphology;
    calcsediments();
    calcsediments(); // a second sediment thread starts while the first runs
    for (int wait = 0; wait < 5000 && count_calls("morphology") < 2; wait++) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_EQ(running_workers(), 2);
    EXPECT_EQ(SedimentBusy, 1);
    release = 1;
    wait_workers();
    EXPECT_EQ(SedimentBusy, 0);
}

// The water-quality command raises WqBusy before its thread runs the loop; the thread clears
// it when the loop returns.
TEST(CalculationCommands, WaterQualityThreadClearsItsFlag) {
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
