// The frame of the flow iteration on stand-in equation routines: every way WaterSolve ends,
// the results intervals and the busy flags around the writers, the periodic inflow, the
// inner iterations of a transient run, the pause and the run-letter checks.
#include "common/arrays.h"
#include "common/calllog.h"
#include "common/constants.h"
#include "common/control.h"
#include "common/equation.h"
#include "common/grid.h"
#include "common/runstate.h"
#include "fakeflow.h"
#include "flow3d/flow3d.h"
#include "support/project.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <limits>
#include <string>
#include <thread>

namespace {

constexpr double NaN = std::numeric_limits<double>::quiet_NaN();
constexpr double INF = std::numeric_limits<double>::infinity();

bool logged(const std::string& text) {
    return file_exists("boogie") && read_file("boogie").find(text) != std::string::npos;
}

struct Ending {
    const char* name;
    std::function<void()> settings;                 // control values after the fixture
    std::function<double(int, long, int)> residual; // nullptr: 1e-2 everywhere
    std::function<double(long)> defect;             // nullptr: no imbalance
    const char* logline;                            // expected in boogie (nullptr: none)
    const char* status;                             // expected statustext (nullptr: not checked)
    int results;                                    // writeres calls
    int abort;                                      // abortflag afterwards
    long lastiteration;                             // IterCount afterwards
};

double converged(int, long, int) { return 1e-5; }

const Ending ENDINGS[] = {
    {"K 1 = 0: no iteration, results written", [] { MaxIter = 0; }, nullptr, nullptr, nullptr,
     nullptr, 1, 0, 1},
    {"converged", [] { MaxIter = 50; }, converged, nullptr, "Solution converged\n",
     "Solution converged  ", 1, 0, 1},
    {"iteration limit", [] { MaxIter = 3; }, nullptr, nullptr, nullptr, nullptr, 1, 0, 4},
    {"iteration limit of a bed-change time step: no results",
     [] {
         SedMethod = 1;
         IterCount = 7;
         MaxIter = 7;
     },
     nullptr, nullptr, nullptr, nullptr, 0, 0, 8},
    {"diverged", [] { MaxIter = 50; }, [](int eq, long, int) { return eq == 2 ? 2e10 : 1e-2; },
     nullptr, "Solution diverged\n", "Solution diverged  ", 0, 1, 1},
    {"a residual of exactly 1e10 does not diverge", [] { MaxIter = 2; },
     [](int eq, long, int) { return eq == 2 ? 1e10 : 1e-2; }, nullptr, nullptr, nullptr, 1, 0, 3},
    {"a residual of exactly F 211 does not converge", [] { MaxIter = 2; },
     [](int, long, int) { return convcriterion; }, nullptr, nullptr, nullptr, 1, 0, 3},
    {"a residual that is not a number diverges", [] { MaxIter = 50; },
     [](int eq, long, int) { return eq == 3 ? NaN : 1e-6; }, nullptr, "Solution diverged\n",
     "Solution diverged  ", 0, 1, 1},
    {"an infinite residual diverges", [] { MaxIter = 50; },
     [](int eq, long, int) { return eq == 4 ? INF : 1e-6; }, nullptr, "Solution diverged\n",
     "Solution diverged  ", 0, 1, 1},
    {"continuity error", [] { MaxIter = 50; }, nullptr, [](long) { return 1.0; },
     "Error in continuity-ssimple\nFluxes: ", "Error in continuity  ", 0, 1, 1},
    {"continuity error in the first of three inner iterations",
     [] {
         MaxIter = 50;
         InnerIter = 3;
     },
     nullptr, [](long) { return 1.0; }, "Error in continuity-ssimple\n", "Error in continuity  ",
     0, 1, 1},
    {"no continuity test with F 36 = 1",
     [] {
         MaxIter = 2;
         surfacemode = 1;
     },
     nullptr, [](long) { return 1.0; }, nullptr, nullptr, 1, 0, 3},
    {"no continuity test with F 174 fourth value",
     [] {
         MaxIter = 2;
         F174d = 1;
     },
     nullptr, [](long) { return 1.0; }, nullptr, nullptr, 1, 0, 3},
    {"a continuity defect that is not a number diverges, test or none",
     [] {
         MaxIter = 50;
         surfacemode = 1;
     },
     converged, [](long) { return NaN; }, "Solution diverged\n", "Solution diverged  ", 0, 1, 1},
    {"a transient run never converges", [] {
         MaxIter = 3;
         timestep = 1.0;
     },
     converged, nullptr, nullptr, nullptr, 1, 0, 4},
};

class WaterSolveEnding : public ::testing::TestWithParam<Ending> {};

TEST_P(WaterSolveEnding, EndsAsTheTableSays) {
    ProjectDir project;
    const Ending& c = GetParam();
    install_fake_flow({c.residual, c.defect});
    c.settings();
    WaterBusy = 1;
    abortflag = 0;
    WaterSolve();
    EXPECT_EQ(WaterBusy, 0);
    EXPECT_EQ(abortflag, c.abort);
    EXPECT_EQ(count_calls("writeres"), c.results);
    EXPECT_EQ(IterCount, c.lastiteration);
    if (c.logline != nullptr) {
        EXPECT_TRUE(logged(c.logline)) << (file_exists("boogie") ? read_file("boogie") : "");
    }
    if (c.status != nullptr) {
        EXPECT_EQ(get_statustext(), c.status);
    }
    for (const char* end : {"Solution converged", "Solution diverged", "Error in continuity"}) {
        if (c.logline == nullptr || std::string(c.logline).find(end) == std::string::npos) {
            EXPECT_FALSE(logged(end)) << end;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Table, WaterSolveEnding, ::testing::ValuesIn(ENDINGS));

// The results of a converged run are written while WaterBusy still holds, so that no second
// flow computation can start on the arrays being written.
TEST(WaterSolveFrame, ConvergedRunKeepsBusyWhileItWritesItsResults) {
    ProjectDir project;
    install_fake_flow({converged, nullptr});
    WaterBusy = 1;
    WaterSolve();
    bool found = false;
    for (const CallRecord& call : calllog_snapshot()) {
        if (call.name == "writeres") {
            EXPECT_EQ(call.waterbusy, 1);
            found = true;
        }
    }
    EXPECT_TRUE(found);
    EXPECT_EQ(WaterBusy, 0);
}

// Runs the stand-in equations with the given neighbour coefficient, from which the centre
// coefficient of the u equation is summed, and checks that the run ended as a numerical
// failure: abortflag set, WaterBusy cleared, no results.
void run_with_bad_centre(double neighbour) {
    FakeFlow fake{converged, nullptr};
    fake.neighbour = neighbour;
    install_fake_flow(fake);
    WaterBusy = 1;
    WaterSolve();
    EXPECT_EQ(abortflag, 1);
    EXPECT_EQ(WaterBusy, 0);
    EXPECT_EQ(count_calls("writeres"), 0);
}

// A centre coefficient of the u equation below 1e-30 is reported by cell and ends the run
// without results; one that is not a number is divergence.
TEST(WaterSolveFrame, BadCentreCoefficientEndsTheRun) {
    ProjectDir project;
    run_with_bad_centre(0.0);
    EXPECT_EQ(get_statustext(), "Error, wap(2,2,2) = 0.000000e+00");
    EXPECT_TRUE(logged("Error, wap(2,2,2) = 0.000000e+00\nThis error may be avoided by the use of "
                       "F 7 E in the control file\n"));
    EXPECT_EQ(count_calls("pcorr_coeffe"), 0);
}

TEST(WaterSolveFrame, CentreCoefficientNotANumberIsDivergence) {
    ProjectDir project;
    run_with_bad_centre(NaN);
    EXPECT_EQ(get_statustext(), "Solution diverged  ");
    EXPECT_FALSE(logged("Solution converged"));
}

TEST(WaterSolveFrame, RunLetterQEndsTheProcess) {
    ProjectDir project;
    install_fake_flow({});
    debugmode = 'Q';
    EXPECT_EXIT(WaterSolve(), ::testing::ExitedWithCode(251), "");
    EXPECT_TRUE(logged("Error: The F 1 Q data set in the control file is only used when "
                       "generating\nthe grid. It is not used when running the program\n\n"));
}

// The log is opened at the end of every inner iteration; a log that cannot be opened ends the
// process with -3.
TEST(WaterSolveFrame, UnwritableLogEndsTheProcess) {
    ProjectDir project;
    install_fake_flow({});
    MaxIter = 5;
    ASSERT_EQ(run_command("rm -f boogie && mkdir boogie"), 0);
    EXPECT_EXIT(WaterSolve(), ::testing::ExitedWithCode(253), "");
}

// Results every F 53 second value outer iterations, counted over every iteration the process
// ever started; with a moving surface the surface grid follows, and both writers run inside
// one busy bracket.
TEST(WaterSolveFrame, ResultsIntervalCountsEveryIterationEverStarted) {
    ProjectDir project;
    install_fake_flow({});
    MaxIter = 3;
    resultinterval = 2;
    surfacemode = 2;
    WaterSolve();
    EXPECT_EQ(count_calls("writeres"), 2); // iteration 2 and the end
    EXPECT_EQ(count_calls("writexcyc"), 1);
    for (const CallRecord& call : calllog_snapshot()) {
        if (call.name == "writexcyc") {
            EXPECT_EQ(call.writebusy, 1);
        }
    }
    EXPECT_EQ(writebusy, 0);
    calllog_clear();
    WaterSolve(); // itertotal goes on: 4, 5, 6
    EXPECT_EQ(count_calls("writeres"), 3); // iterations 4 and 6 and the end
}

TEST(WaterSolveFrame, NumberedResultsFollowTheIterationCount) {
    ProjectDir project;
    install_fake_flow({});
    MaxIter = 5;
    resultnumbering = 2;
    surfacemode = 2;
    WaterSolve();
    EXPECT_EQ(count_calls("writeres"), 3); // iterations 2 and 4 and the end
    EXPECT_EQ(count_calls("writexcyc"), 0);
}

// The first three convergences of a run with F 174 = -3 make the outflow profile the inflow
// profile, scaled to the inflow discharge; the fourth ends the run. A second run in the same
// process gets no more.
TEST(WaterSolveFrame, PeriodicInflowIterationsAfterConvergence) {
    ProjectDir project;
    install_fake_flow({converged, nullptr});
    F174a = -3;
    for (int j = 0; j <= ynumber + 2; j++) {
        for (int k = 0; k <= znumber + 2; k++) {
            xvel[1][j][k] = 1.0;
            xvel[xnumber + 1][j][k] = 0.5 + 0.1 * k; // outflow profile
            kinen[xnumber + 1][j][k] = 0.01 * k;
        }
    }
    double inflow = 0.0;
    for (int j = 2; j <= ynumber; j++) {
        for (int k = 2; k <= znumber; k++) {
            inflow += xvel[1][j][k] * areai[1][j][k];
        }
    }
    WaterSolve();
    EXPECT_EQ(IterCount, 4);
    EXPECT_TRUE(logged("Solution converged\n"));
    double after = 0.0;
    for (int j = 2; j <= ynumber; j++) {
        for (int k = 2; k <= znumber; k++) {
            after += xvel[1][j][k] * areai[1][j][k];
            EXPECT_DOUBLE_EQ(kinen[1][j][k], 0.01 * k);
            // The profile shape of the outflow, to the round-off of the rescaling.
            EXPECT_NEAR(xvel[1][j][k] / xvel[1][j][2], (0.5 + 0.1 * k) / 0.7, 1e-12);
        }
    }
    EXPECT_NEAR(after, inflow, 1e-12 * inflow);
    WaterSolve();
    EXPECT_EQ(IterCount, 1);
}

// A transient run ends an outer iteration's inner iterations once the residual falls below
// F 54, and writes results on that inner iteration when the interval is met.
TEST(WaterSolveFrame, TransientInnerIterationsEndAtTheInnerCriterion) {
    ProjectDir project;
    install_fake_flow({[](int, long, int n) { return n >= 2 ? 1e-9 : 1e-2; }, nullptr});
    timestep = 1.0;
    InnerIter = 5;
    MaxIter = 2;
    resultinterval = 1;
    WaterSolve();
    EXPECT_EQ(count_calls("pcorr_coeffe"), 4); // two outer iterations of two inner ones
    EXPECT_EQ(count_calls("writeres"), 3);     // after each outer iteration, and at the end
    EXPECT_FALSE(logged("Solution converged"));
}

// The logged iterations: the first ten, every tenth below 100, every F 53-th and the last.
TEST(WaterSolveFrame, PrintedIterations) {
    ProjectDir project;
    install_fake_flow({});
    MaxIter = 130;
    outinterval1 = 25;
    WaterSolve();
    const std::string log = read_file("boogie");
    int lines = 0;
    for (std::size_t at = log.find("Iter: "); at != std::string::npos;
         at = log.find("Iter: ", at + 1)) {
        lines++;
    }
    // 1..9, 10..90 by ten, 25, 75, 100, 125 and 130.
    EXPECT_EQ(lines, 9 + 9 + 2 + 3);
    EXPECT_NE(log.find("Iter: 75, Resid: "), std::string::npos);
    EXPECT_EQ(log.find("Iter: 11, "), std::string::npos);
    EXPECT_NE(log.find("Cont: 0.00e+00, DefMax: 0.00e+00, U,V,W(1,1,1): "), std::string::npos);
}

// While PauseFlag is 3 the computation waits before the wall laws of the first velocity
// equation; it goes on when another thread sets the flag to another value.
TEST(WaterSolveFrame, PauseHoldsUntilTheFlagIsReleased) {
    ProjectDir project;
    install_fake_flow({converged, nullptr});
    TurbulenceModel = 5; // the wall laws of the velocities only
    PauseFlag = 3;
    WaterBusy = 1;
    std::thread run(WaterSolve);
    while (get_statustext() != "PauseFlag = 3") {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(count_calls("wall_laws"), 0);
    EXPECT_EQ(count_calls("pressure_source"), 0);
    EXPECT_EQ(WaterBusy, 1);
    PauseFlag = 0;
    run.join();
    EXPECT_EQ(WaterBusy, 0);
    EXPECT_EQ(count_calls("wall_laws"), 3);
    EXPECT_EQ(get_statustext(), "Solution converged  ");
}

// The bed shear stress follows k of the bed cell in the k-epsilon models, rho sqrt(c_mu) k, and
// is left alone by models without k (F 24 = 5).
struct BedShearCase {
    int model;
    double expected; // N/m2 at a bed cell with k = 0.004 m2/s2; -1: not written
};

class WaterSolveBedShear : public ::testing::TestWithParam<BedShearCase> {};

TEST_P(WaterSolveBedShear, FromTheBedCellK) {
    ProjectDir project;
    install_fake_flow({});
    MaxIter = 1;
    TurbulenceModel = GetParam().model;
    cmu = 0.09;
    rhosqrtcmu = WATER_DENSITY * std::sqrt(cmu);
    for (int i = 1; i <= xnumber + 1; i++) {
        for (int j = 2; j <= ynumber; j++) {
            kinen[i][j][2] = 0.004;
            bedshear[i][j] = -1.0;
        }
    }
    WaterSolve();
    EXPECT_DOUBLE_EQ(bedshear[xnumber + 1][ynumber], GetParam().expected);
    EXPECT_DOUBLE_EQ(bedshear[1][2], GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Models, WaterSolveBedShear,
                         ::testing::Values(BedShearCase{0, 300.0 * 0.004}, BedShearCase{5, -1.0}));

} // namespace
