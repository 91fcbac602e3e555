// The frame of the depth-averaged computation: how it ends (iteration limit, one outer
// iteration for a bed-change loop, divergence, a bad centre coefficient, a continuity error),
// what it writes to the log and the status line, and the fatal ends of its routines.
#include "support/channelflow.h"

#include "common/arrays.h"
#include "common/constants.h"
#include "common/control.h"
#include "common/equation.h"
#include "common/exitstatus.h"
#include "common/grid.h"
#include "common/log.h"
#include "common/runstate.h"
#include "equations/equations.h"
#include "flow2d/flow2d.h"
#include "flow3d/flow3d.h"
#include "support/controlproject.h"
#include "support/project.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <regex>
#include <string>
#include <utility>
#include <vector>

namespace {

// A short channel run with the given control values.
ChannelFlow2D short_run(std::function<void()> parameters) {
    ChannelFlow2D flow;
    flow.channel = straight_channel();
    flow.parameters = std::move(parameters);
    return flow;
}

// Starts from the laid state without the prologue's first face fluxes, so that a test can put
// a fault into the field: the face fluxes are formed here from the field as the test leaves it.
void start_from_current_field() {
    sbound2d();
    rhiechow2d();
    fluxinit = 1;
}

TEST(WaterSolve2DFrame, IterationLimitWritesResultsAndLogsEveryEarlyIteration) {
    ProjectDir project;
    ASSERT_TRUE(set_up_channel_flow2d(short_run([] {
        MaxIter = 3;
        convcriterion = 1e-30;
    })));
    WaterBusy = 1;
    WaterSolve2D();
    EXPECT_EQ(WaterBusy, 0);
    EXPECT_EQ(abortflag, 0);
    EXPECT_EQ(IterCount, 4);
    EXPECT_TRUE(file_exists("result"));
    const std::string log = read_file("boogie");
    for (int it = 1; it <= 3; it++) {
        const std::regex lines("Iter: " + std::to_string(it) +
                               ", Resid: ([0-9.e+-]+ ){5}[0-9.e+-]+\nCont: [0-9.e+-]+, DefMax: "
                               "[0-9.e+-]+, U,V\\([0-9]+,[0-9]+,\\): [0-9.e+-]+ [0-9.e+-]+\n");
        EXPECT_TRUE(std::regex_search(log, lines)) << it << "\n" << log;
    }
    EXPECT_EQ(log.find("Solution"), std::string::npos);
    EXPECT_EQ(get_endingtext().rfind("Not converged: the iteration limit of K 1 ended the run "
                                     "after 3 iterations, largest residual ",
                                     0),
              0u)
        << get_endingtext();
    EXPECT_EQ(get_steptext(), " MB-Flow             ");
    EXPECT_EQ(get_valuetext().rfind("zvel[2][2][0]: ", 0), 0u);
}

TEST(WaterSolve2DFrame, BedChangeLoopRunsOneOuterIterationWithoutResults) {
    ProjectDir project;
    ASSERT_TRUE(set_up_channel_flow2d(short_run([] { SedMethod = 1; })));
    IterCount = 7;
    MaxIter = 7;
    const long before = itertotal2d;
    WaterBusy = 1;
    set_endingtext("%s", "");
    bedchangestep = 1;
    WaterSolve2D();
    bedchangestep = 0;
    EXPECT_EQ(get_endingtext(), "") << "inside a bed-change loop the loop is the calculation";
    EXPECT_EQ(IterCount, 8);
    EXPECT_EQ(itertotal2d, before + 1);
    EXPECT_EQ(WaterBusy, 0);
    EXPECT_FALSE(file_exists("result"));
    // The levels were rebuilt from the depth-averaged field: their depth mean is its value.
    double weighted = 0.0;
    for (int k = 2; k <= znumber; k++) {
        weighted += xvel[3][3][k] * 2.0 * halfdz[3][3][k];
    }
    EXPECT_NEAR(weighted / (2.0 * halfdz[3][3][0]), xvel[3][3][0], 1e-12);
    // The rebuilt turbulence is consistent: epsilon = c_mu k^2 / nu_t with nu_t in m2/s.
    for (int k = 2; k <= znumber; k++) {
        EXPECT_NEAR(epsilon[3][3][k] * turbvisc[3][3][k], cmu * kinen[3][3][k] * kinen[3][3][k],
                    1e-12 * cmu * kinen[3][3][k] * kinen[3][3][k]);
    }
}

// A time step of exactly 1e-8 is steady, like the default 1e-20: the run ends as converged
// before its iteration limit and stores no old time level.
TEST(SteadyStepConvergence2D, StepOfExactly1e8Converges) {
    ProjectDir project;
    ASSERT_TRUE(set_up_channel_flow2d(short_run([] {
        timestep = 1.0e-8;
        MaxIter = 20000;
    })));
    WaterBusy = 1;
    WaterSolve2D();
    EXPECT_TRUE(solution_converged()) << read_file("boogie");
    EXPECT_LT(IterCount, MaxIter);
    EXPECT_EQ(abortflag, 0);
    EXPECT_EQ(xvelold, nullptr);
    EXPECT_EQ(get_endingtext(),
              "Solution converged after " + std::to_string(IterCount.load()) + " iterations");
}

struct FaultCase {
    const char* name;
    double value; // put into the depth-averaged velocity of one column
};

void PrintTo(const FaultCase& item, std::ostream* out) {
    *out << item.name;
}

const FaultCase faults[] = {
    {"NotANumber", std::numeric_limits<double>::quiet_NaN()},
    {"Huge", 1e12},
};

class WaterSolve2DDivergence : public ::testing::TestWithParam<FaultCase> {};

TEST_P(WaterSolve2DDivergence, EndsWithoutResults) {
    ProjectDir project;
    ASSERT_TRUE(set_up_channel_flow2d(short_run(nullptr)));
    xvel[3][3][0] = GetParam().value;
    start_from_current_field();
    WaterBusy = 1;
    WaterSolve2D();
    EXPECT_TRUE(log_holds("Solution diverged\n"));
    // The failure is kept as the log has it, with the equation that showed it by name.
    const std::string failure = calculation_failure();
    EXPECT_EQ(failure.rfind("Solution diverged; ", 0), 0u) << failure;
    EXPECT_TRUE(log_holds("Solution diverged\n" + failure.substr(19) + "\n")) << failure;
    EXPECT_NE(failure.find("eq: "), std::string::npos) << failure;
    EXPECT_EQ(get_statustext(), "Solution diverged  ");
    EXPECT_EQ(get_endingtext().rfind("Solution diverged at iteration 1: ", 0), 0u)
        << get_endingtext();
    EXPECT_EQ(abortflag, 1);
    EXPECT_EQ(WaterBusy, 0);
    EXPECT_FALSE(file_exists("result"));
    EXPECT_FALSE(log_holds("Solution converged"));
}

INSTANTIATE_TEST_SUITE_P(Faults, WaterSolve2DDivergence, ::testing::ValuesIn(faults),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(WaterSolve2DFrame, CentreCoefficientWithoutFrictionOrDiffusionStopsTheRun) {
    ProjectDir project;
    // Friction law (its bed term vanishes at rest) and no viscosity at all: a column of still
    // water has nothing on its diagonal.
    ASSERT_TRUE(set_up_channel_flow2d(short_run([] { F34visc = -0.001; })));
    for (int i = 0; i <= xnumber + 2; i++) {
        for (int j = 0; j <= ynumber + 2; j++) {
            xvel[i][j][0] = 0.0;
            yvel[i][j][0] = 0.0;
        }
    }
    rhiechow2d();
    fluxinit = 1;
    WaterBusy = 1;
    WaterSolve2D();
    EXPECT_TRUE(log_holds("Error, wap(2,2) = 0.000000e+00\n"
                          "This error may be avoided by the use of F 7 E in the control file\n"));
    EXPECT_EQ(get_statustext(), "Error, wap(2,2) = 0.000000e+00\n");
    EXPECT_EQ(get_endingtext(), "Error at iteration 1: centre coefficient wap(2,2) = "
                                "0.000000e+00 of the velocity equations; F 7 E may avoid it");
    EXPECT_EQ(abortflag, 1);
    // The run is over, so another may start.
    EXPECT_EQ(WaterBusy, 0);
    EXPECT_FALSE(file_exists("result"));
}

TEST(WaterSolve2DFrame, UncorrectedMassDefectIsAContinuityError) {
    ProjectDir project;
    // No sweeps of the pressure correction, and twice the inflow after the outflow has been
    // matched to it: the net defect of the channel stays.
    ASSERT_TRUE(set_up_channel_flow2d(short_run([] { nsweeps[EQ_PCORR] = 0; })));
    start_from_current_field();
    for (int j = 2; j <= ynumber; j++) {
        xvel[1][j][0] *= 2.0;
    }
    WaterBusy = 1;
    WaterSolve2D();
    const std::regex line("Error in continuity: Fluxes: -?[0-9]+\\.[0-9]{6} -?[0-9]+\\.[0-9]{6} "
                          "-?[0-9]+\\.[0-9]{6} -?[0-9]+\\.[0-9]{6}\n");
    EXPECT_TRUE(std::regex_search(read_file("boogie"), line)) << read_file("boogie");
    EXPECT_EQ(calculation_failure().rfind("Error in continuity: Fluxes: ", 0), 0u);
    EXPECT_EQ(get_statustext(), "Error in continuity  ");
    EXPECT_EQ(get_endingtext().rfind("Error in continuity at iteration 1: fluxes in ", 0), 0u)
        << get_endingtext();
    EXPECT_EQ(abortflag, 1);
    EXPECT_EQ(WaterBusy, 0);
    EXPECT_FALSE(file_exists("result"));
}

TEST(WaterSolve2DFrame, WaterLevelModeSkipsContinuityAndLogsForcesAndLevels) {
    ProjectDir project;
    ASSERT_TRUE(set_up_channel_flow2d(short_run([] {
        surfacemode = 1;
        timestep = 0.5;
        MaxIter = 2;
        nsweeps[EQ_PCORR] = 0;
        OutblockNo = 1;
        Outblock[1] = {0, 3, 3, 3, 3, 2, 5};
    })));
    WaterBusy = 1;
    WaterSolve2D();
    EXPECT_EQ(abortflag, 0) << read_file("boogie");
    EXPECT_FALSE(log_holds("Error in continuity"));
    EXPECT_TRUE(log_holds("Inflow ratio change for outflow = "));
    // forcelog: one line per box and outer iteration, recreated in iteration 1.
    const std::vector<std::string> forces = lines_of(read_file("forcelog"));
    ASSERT_EQ(forces.size(), 2u);
    EXPECT_EQ(forces[0].rfind("Forces on block 1 : ", 0), 0u);
    // surflog: ynumber + xnumber water levels per update.
    EXPECT_EQ(lines_of(read_file("surflog")).size(), 2u * (ynumber + xnumber));
    // The water the columns store as their level rises is found by the pressure correction of
    // each time step, which reports its residual.
    EXPECT_GT(residual[EQ_PCORR], 0.0);
}

// ---- Fatal ends of the routines ----

TEST(WaterSolve2DFrame, ResidualWithoutScaleEndsTheProcess) {
    ProjectDir project;
    ASSERT_TRUE(set_up_channel_flow2d(short_run(nullptr)));
    equation = EQ_V;
    NormResidual[EQ_V] = 0.0;
    f = yvel;
    EXPECT_EXIT(residual2d(), ::testing::ExitedWithCode(shell_status(ExitStatus::internal)),
                "Error residual not set");
    EXPECT_TRUE(log_holds("Error residual not set\n"));
}

struct FatalCase {
    const char* name;
    int model;
    int equation;
    void (*routine)();
    ExitStatus status;
    const char* message; // in the log and on standard error
};

void PrintTo(const FatalCase& item, std::ostream* out) {
    *out << item.name;
}

const FatalCase fatalcases[] = {
    {"TurbulenceSourcesOfMomentum", 0, EQ_W, turb2d, ExitStatus::internal,
     "Error in turbulence calc., Equation = 3\n"},
    {"FrictionLawForK", 7, EQ_KINEN, wall2d, ExitStatus::internal,
     "Error in wall2d: no side-wall friction for equation 5\n"},
    {"LogLawForPressure", 0, EQ_PCORR, wall2d, ExitStatus::internal,
     "Error in wall2d: no bed law for equation 4\n"},
    {"PressureGradientOfK", 0, EQ_KINEN, gradterms2d, ExitStatus::internal,
     "Error in gradterms2d: equation 5 has no pressure gradient\n"},
};

class WaterSolve2DFatal : public ::testing::TestWithParam<FatalCase> {};

TEST_P(WaterSolve2DFatal, EndsTheProcessWithItsCode) {
    ProjectDir project;
    const FatalCase& item = GetParam();
    ChannelFlow2D flow = short_run(nullptr);
    flow.model = item.model;
    ASSERT_TRUE(set_up_channel_flow2d(flow));
    equation = item.equation;
    EXPECT_EXIT(item.routine(), ::testing::ExitedWithCode(shell_status(item.status)), item.message);
    EXPECT_TRUE(log_holds(item.message));
}

INSTANTIATE_TEST_SUITE_P(Routines, WaterSolve2DFatal, ::testing::ValuesIn(fatalcases),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace

namespace {

// The depth-averaged model has only the point solver: K 10 must not change the solution.
TEST(WaterSolve2DFrame, PointSolverSettingDoesNotChangeTheFlow) {
    std::vector<double> velocities[2];
    for (int run = 0; run < 2; run++) {
        ProjectDir project;
        clear_fields();
        ASSERT_TRUE(set_up_channel_flow2d(short_run([run] {
            MaxIter = 5;
            pointsolver = run == 0 ? 'Y' : 'N';
        })));
        WaterSolve2D();
        for (int i = 2; i <= xnumber; i++) {
            for (int j = 2; j <= ynumber; j++) {
                velocities[run].push_back(xvel[i][j][0]);
                velocities[run].push_back(yvel[i][j][0]);
            }
        }
    }
    EXPECT_EQ(velocities[0], velocities[1]);
}

// Every blocked box holds still water, however many boxes there are (with the water-level
// update, so that no flux correction clears them afterwards). At 0.25 s the surface wave
// (3.3 m/s) crosses less than two of the 0.5 m cells across the channel in a step and the level
// moves by centimetres; at 0.5 s, beyond what the explicit level update bears, the level of the
// inflow corner swung by half a metre from one step to the next, to within 30 mm of the
// run-away test's limit, and the run showed that swing rather than the boxes.
TEST(WaterSolve2DFrame, EveryBlockedBoxHoldsStillWater) {
    ProjectDir project;
    ASSERT_TRUE(set_up_channel_flow2d(short_run([] {
        MaxIter = 3;
        surfacemode = 1;
        timestep = 0.25;
        OutblockNo = 2;
        Outblock[1] = {0, 3, 3, 2, 2, 2, znumber};
        Outblock[2] = {0, 5, 5, 5, 5, 2, znumber};
    })));
    WaterSolve2D();
    EXPECT_EQ(abortflag, 0);
    for (const auto& [i, j] : {std::pair{3, 2}, std::pair{5, 5}}) {
        EXPECT_EQ(xvel[i][j][0], 0.0) << i << " " << j;
        EXPECT_EQ(yvel[i][j][0], 0.0) << i << " " << j;
    }
}

} // namespace
