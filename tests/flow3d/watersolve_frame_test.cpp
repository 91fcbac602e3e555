// The frame of the flow iteration on stand-in equation routines: every way WaterSolve ends,
// the results intervals and the busy flags around the writers, the periodic inflow, the
// inner iterations of a transient run, the pause and the run-letter checks.
#include "common/arrays.h"
#include "common/constants.h"
#include "common/control.h"
#include "common/equation.h"
#include "common/exitstatus.h"
#include "common/grid.h"
#include "common/runstate.h"
#include "fakeflow.h"
#include "flow3d/flow3d.h"
#include "support/calllog.h"
#include "support/fixture.h"
#include "support/project.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <thread>
#include <vector>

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
    const char* ending = nullptr; // held by the ending line of the run state ("": it is empty)
};

double converged(int, long, int) {
    return 1e-5;
}

const Ending ENDINGS[] = {
    {"K 1 = 0: no iteration, results written", [] { MaxIter = 0; }, nullptr, nullptr, nullptr,
     nullptr, 1, 0, 1, "No iteration made: the iteration limit of K 1 is 0"},
    {"converged", [] { MaxIter = 50; }, converged, nullptr, "Solution converged\n",
     "Solution converged  ", 1, 0, 1, "Solution converged after 1 iteration"},
    {"iteration limit", [] { MaxIter = 3; }, nullptr, nullptr, nullptr, nullptr, 1, 0, 4,
     "Not converged: the iteration limit of K 1 ended the run after 3 iterations, largest "
     "residual 1.00e-02 for eq: u"},
    {"iteration limit of a bed-change time step: no results",
     [] {
         SedMethod = 1;
         bedchangestep = 1;
         IterCount = 7;
         MaxIter = 7;
     },
     nullptr, nullptr, nullptr, nullptr, 0, 0, 8, ""},
    // F 37 names the bed-change method of a later sediment step: a flow of its own (step W)
    // still runs its K 1 iterations from 1, writes its results and says it did not converge.
    {"iteration limit of a flow run whose control file holds F 37 1",
     [] {
         SedMethod = 1;
         IterCount = 7;
         MaxIter = 3;
     },
     nullptr, nullptr, nullptr, nullptr, 1, 0, 4,
     "Not converged: the iteration limit of K 1 ended the run after 3 iterations"},
    {"convergence of a flow run whose control file holds F 37 2",
     [] {
         SedMethod = 2;
         MaxIter = 50;
     },
     converged, nullptr, "Solution converged\n", "Solution converged  ", 1, 0, 1,
     "Solution converged after 1 iteration"},
    {"diverged", [] { MaxIter = 50; }, [](int eq, long, int) { return eq == 2 ? 2e10 : 1e-2; },
     nullptr, "Solution diverged\n", "Solution diverged  ", 0, 1, 1,
     "Solution diverged at iteration 1: Largest residual 2.00e+10 for eq: v"},
    {"a residual of exactly 1e10 does not diverge", [] { MaxIter = 2; },
     [](int eq, long, int) { return eq == 2 ? 1e10 : 1e-2; }, nullptr, nullptr, nullptr, 1, 0, 3},
    {"a residual of exactly F 211 does not converge", [] { MaxIter = 2; },
     [](int, long, int) { return convcriterion; }, nullptr, nullptr, nullptr, 1, 0, 3},
    {"a residual that is not a number diverges", [] { MaxIter = 50; },
     [](int eq, long, int) { return eq == 3 ? NaN : 1e-6; }, nullptr, "Solution diverged\n",
     "Solution diverged  ", 0, 1, 1, "Residual of eq: w is not a number"},
    {"an infinite residual diverges", [] { MaxIter = 50; },
     [](int eq, long, int) { return eq == 4 ? INF : 1e-6; }, nullptr, "Solution diverged\n",
     "Solution diverged  ", 0, 1, 1, "Residual of eq: p' is not a number"},
    {"continuity error", [] { MaxIter = 50; }, nullptr, [](long) { return 1.0; },
     "Error in continuity-ssimple\nFluxes: ", "Error in continuity  ", 0, 1, 1,
     "Error in continuity at iteration 1: fluxes in "},
    {"continuity error in the first of three inner iterations",
     [] {
         MaxIter = 50;
         InnerIter = 3;
     },
     nullptr, [](long) { return 1.0; }, "Error in continuity-ssimple\n", "Error in continuity  ", 0,
     1, 1},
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
     converged, [](long) { return NaN; }, "Solution diverged\n", "Solution diverged  ", 0, 1, 1,
     "Continuity defect is not a number"},
    {"a diverged iteration that meets the results interval writes no results",
     [] {
         MaxIter = 50;
         resultinterval = 1;
     },
     [](int eq, long, int) { return eq == 5 ? 2e10 : 1e-2; }, nullptr, "Solution diverged\n",
     "Solution diverged  ", 0, 1, 1, "Largest residual 2.00e+10 for eq: k"},
    {"a transient run never converges",
     [] {
         MaxIter = 3;
         timestep = 1.0;
     },
     converged, nullptr, nullptr, nullptr, 1, 0, 4, "Transient run done: 3 time steps"},
    {"a time step of exactly 1e-8 is steady: it converges",
     [] {
         MaxIter = 50;
         timestep = 1.0e-8;
     },
     converged, nullptr, "Solution converged\n", "Solution converged  ", 1, 0, 1,
     "Solution converged after 1 iteration"},
};

class WaterSolveEnding : public ::testing::TestWithParam<Ending> {};

TEST_P(WaterSolveEnding, EndsAsTheTableSays) {
    ProjectDir project;
    const Ending& c = GetParam();
    install_fake_flow({c.residual, c.defect});
    c.settings();
    WaterBusy = 1;
    abortflag = 0;
    set_endingtext("%s", "");
    WaterSolve();
    bedchangestep = 0;
    EXPECT_EQ(WaterBusy, 0);
    EXPECT_EQ(abortflag, c.abort);
    if (c.ending != nullptr && c.ending[0] == '\0') {
        EXPECT_EQ(get_endingtext(), "");
    } else if (c.ending != nullptr) {
        EXPECT_NE(get_endingtext().find(c.ending), std::string::npos) << get_endingtext();
    }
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
    EXPECT_EQ(get_endingtext(), "Error at iteration 1: centre coefficient wap(2,2,2) = "
                                "0.000000e+00 of the velocity equations; F 7 E may avoid it");
}

TEST(WaterSolveFrame, CentreCoefficientNotANumberIsDivergence) {
    ProjectDir project;
    run_with_bad_centre(NaN);
    EXPECT_EQ(get_statustext(), "Solution diverged  ");
    EXPECT_FALSE(logged("Solution converged"));
    EXPECT_EQ(get_endingtext(), "Solution diverged at iteration 1: Centre coefficient of eq: u is "
                                "not a number in cell (2, 2, 2)");
    EXPECT_TRUE(logged("Solution diverged\nCentre coefficient of eq: u is not a number in cell "
                       "(2, 2, 2)\n"));
}

TEST(WaterSolveFrame, RunLetterQEndsTheProcess) {
    ProjectDir project;
    install_fake_flow({});
    debugmode = 'Q';
    EXPECT_EXIT(WaterSolve(), ::testing::ExitedWithCode(shell_status(ExitStatus::degenerate_input)),
                "");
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
    EXPECT_EXIT(WaterSolve(), ::testing::ExitedWithCode(shell_status(ExitStatus::file_access)), "");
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
    WaterSolve();                          // itertotal goes on: 4, 5, 6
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

// The bed shear stress of every column, the end columns included, follows k of the bed cell in
// the k-epsilon models (8 and 9 as well), rho sqrt(c_mu) k. A model without a turbulence
// equation (F 24 = 5) takes it from the friction its wall law exerts on the bed velocity, none
// under water at rest: it is written, not left at the start value.
struct BedShearCase {
    int model;
    double expected; // N/m2 at a bed cell with k = 0.004 m2/s2 under water at rest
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
                         ::testing::Values(BedShearCase{0, 300.0 * 0.004},
                                           BedShearCase{8, 300.0 * 0.004},
                                           BedShearCase{9, 300.0 * 0.004}, BedShearCase{5, 0.0}));

} // namespace

namespace {

// After every inner iteration the status texts name the largest residual and its equation by
// name (the earliest of equal ones), as the end line does, and a monitored velocity.
TEST(WaterSolveFrame, StatusTextsOfAnInnerIteration) {
    struct Case {
        std::function<double(int, long, int)> residual;
        const char* status; // after an iteration limit of 2, which leaves it as it was
    };
    const Case cases[] = {
        {nullptr, "2 ResMax: 1.00e-02 for eq: u"},
        {[](int eq, long, int) { return eq == 3 || eq == 6 ? 5e-2 : 1e-2; },
         "2 ResMax: 5.00e-02 for eq: w"},
        {[](int eq, long, int) { return eq == 6 ? 2.5e3 : 1e-2; },
         "2 ResMax: 2.50e+03 for eq: epsilon"},
    };
    for (const Case& c : cases) {
        ProjectDir project;
        install_fake_flow({c.residual, nullptr});
        MaxIter = 2;
        zvel[2][2][2] = 0.25;
        WaterSolve();
        EXPECT_EQ(get_statustext(), c.status);
        EXPECT_EQ(get_valuetext(), "zvel[2][2][2]: 2.50e-01");
        EXPECT_EQ(get_steptext(), " MB-Flow             ");
    }
}

// The timing report of a printed iteration: 33 lines with run letter P, and with D only when
// the iteration runs in chunks; the temperature line with F 49 = 1.
TEST(WaterSolveFrame, TimingReportAndTemperatureLine) {
    struct Case {
        char letter;
        int chunks;
        int tempswitch;
        int timinglines;
    };
    const Case cases[] = {{'P', 0, 0, 33}, {'D', 0, 1, 0}, {'D', 2, 0, 33}, {'N', 2, 0, 0}};
    for (const Case& c : cases) {
        ProjectDir project;
        install_fake_flow({converged, nullptr});
        debugmode = c.letter;
        NumChunks = c.chunks;
        tempswitch = c.tempswitch;
        TurbulenceModel = 5;
        WaterSolve();
        const std::string log = read_file("boogie");
        int lines = 0;
        for (int n = 1; n <= 33; n++) {
            lines += log.find("\nOpenMP " + std::to_string(n) + " = ") != std::string::npos;
        }
        EXPECT_EQ(lines, c.timinglines) << c.letter << c.chunks;
        EXPECT_EQ(log.find("OpenMP 34"), std::string::npos);
        EXPECT_EQ(log.find("Temp. residual: 0.000000\n") != std::string::npos, c.tempswitch == 1);
    }
}

// The free-surface updates of the frame: by the pressure field after every outer iteration
// (F 36 = 2, 3) while the residual is below 1e4, periodically every K 1 second value
// iterations of a fixed-surface run below the G 6 fifth value, and by cell continuity
// (F 36 = 1) after the block forces; all of them only on grids of bed levels (K 2 second 1).
struct SurfaceCase {
    const char* name;
    std::function<void()> settings;
    double residual;
    int freesurface;
    int waterlevel; // force reports and water-level updates, in that order
    // The run ends saying that the periodic update it asked for moved nothing.
    bool unmoved = false;
};

const SurfaceCase SURFACE_CASES[] = {
    {"F 36 = 2: every outer iteration", [] { surfacemode = 2; }, 1e-2, 3, 0},
    {"F 36 = 3 on a grid with surface levels: none",
     [] {
         surfacemode = 3;
         koordinaformat = 0;
     },
     1e-2, 0, 0},
    {"F 36 = 2 with a residual of 2e4: none", [] { surfacemode = 2; }, 2e4, 0, 0},
    {"F 36 = 1: block forces, then the water level", [] { surfacemode = 1; }, 1e-2, 0, 3},
    {"periodic update below the G 6 limit", [] { surfaceinterval = 2; }, 1e-3, 1, 0},
    {"no periodic update above the G 6 limit", [] { surfaceinterval = 2; }, 5e-2, 0, 0, true},
    {"no periodic update on a grid with surface levels",
     [] {
         surfaceinterval = 2;
         koordinaformat = 0;
     },
     1e-3, 0, 0},
};

class WaterSolveSurface : public ::testing::TestWithParam<SurfaceCase> {};

// Lines of forcelog at each water-level update.
std::vector<std::size_t> forcelines_at_update;

std::size_t forcelog_lines() {
    return file_exists("forcelog") ? lines_of(read_file("forcelog")).size() : 0;
}

TEST_P(WaterSolveSurface, UpdatesAsTheRunAsks) {
    ProjectDir project;
    const SurfaceCase& c = GetParam();
    const double value = c.residual;
    install_fake_flow({[value](int, long, int) { return value; }, nullptr});
    flowroutines.waterlevel3d = [] {
        forcelines_at_update.push_back(forcelog_lines());
        calllog_record("waterlevel3d");
    };
    TurbulenceModel = 5; // no turbulence equation between the correction and the updates
    MaxIter = 3;
    OutblockNo = 1;
    Outblock[1] = {0, 3, 3, 3, 3, 2, 2};
    c.settings();
    WaterSolve();
    EXPECT_EQ(count_calls("freesurface"), c.freesurface);
    EXPECT_EQ(count_calls("waterlevel3d"), c.waterlevel);
    // One force line for the one block per report, each written before the update.
    EXPECT_EQ(forcelog_lines(), static_cast<std::size_t>(c.waterlevel));
    for (std::size_t n = 0; n < forcelines_at_update.size(); n++) {
        EXPECT_EQ(forcelines_at_update[n], n + 1);
    }
    EXPECT_EQ(logged("No surface update was made: the periodic update of K 1 (every 2 "
                     "iterations) waits for the largest residual to fall below 0.01 (G 6, fifth "
                     "value)"),
              c.unmoved);
    if (c.waterlevel > 0) {
        EXPECT_EQ(calls_between("fluxcorrect", "sbound"),
                  (std::vector<std::string>{"fluxcorrect", "waterlevel3d"}));
    }
}

INSTANTIATE_TEST_SUITE_P(Table, WaterSolveSurface, ::testing::ValuesIn(SURFACE_CASES));

// F 143: the pressure above the top cell is the running mean of the top-cell pressure over the
// iterations since the last free-surface update.
TEST(WaterSolveFrame, SurfacePressureIsTheRunningMean) {
    ProjectDir project;
    install_fake_flow({[](int eq, long iter, int) {
                           if (eq == EQ_PCORR) {
                               pressure[3][3][znumber] = 100.0 * iter; // N/m2
                           }
                           return 1e-2;
                       },
                       nullptr});
    F143switch = 1;
    F143count = 0;
    MaxIter = 4;
    pressure[3][3][znumber + 1] = 5000.0;
    WaterSolve();
    EXPECT_EQ(F143count, 4);
    EXPECT_NEAR(pressure[3][3][znumber + 1], 250.0, 1e-12); // (100 + 200 + 300 + 400) / 4
    EXPECT_EQ(pressure[4][3][znumber + 1], 0.0);
}

// With the water-level update (F 36 = 1) interior pressures of round-off size become 0 at the
// head of every outer iteration; ghost cells and larger values stay.
TEST(WaterSolveFrame, RoundOffPressuresAreClearedWithTheWaterLevelUpdate) {
    for (int mode : {1, 0}) {
        ProjectDir project;
        install_fake_flow({});
        surfacemode = mode;
        MaxIter = 1;
        pressure[3][3][3] = 1e-21;
        pressure[3][3][4] = -5e-21;
        pressure[4][3][3] = 1e-19;
        pressure[1][3][3] = 1e-21;
        WaterSolve();
        EXPECT_EQ(pressure[3][3][3], mode == 1 ? 0.0 : 1e-21);
        EXPECT_EQ(pressure[3][3][4], mode == 1 ? 0.0 : -5e-21);
        EXPECT_EQ(pressure[4][3][3], 1e-19);
        EXPECT_EQ(pressure[1][3][3], 1e-21);
    }
}

// The plan lengths of the grid lines for the slope limit of the water-level update: along every
// longitudinal line they add up to the channel length, across every cross-section to its width.
TEST(WaterSolveFrame, GridLineLengthsForTheSlopeLimit) {
    for (double slope : {0.0, 0.001}) { // the arrays stay from one case to the next
        ProjectDir project;
        install_fake_flow({});
        surfacemode = 1;
        surfacelevelF57 = slope;
        MaxIter = 0;
        WaterSolve();
        const Channel channel = straight_channel();
        const double expected = slope > 0.0 ? 1.0 : 0.0;
        for (int j = 1; j <= ynumber; j++) {
            double length = 0.0;
            for (int i = 2; i <= xnumber; i++) {
                length += gridlengthi[i][j];
            }
            EXPECT_NEAR(length, expected * channel.length, 1e-12) << j;
        }
        for (int i = 1; i <= xnumber; i++) {
            double width = 0.0;
            for (int j = 2; j <= ynumber; j++) {
                width += gridlengthj[i][j];
            }
            EXPECT_NEAR(width, expected * channel.width, 1e-12) << i;
        }
    }
}

// The bed shear stress of the models without k and of the one-equation model, whose wall law
// takes its friction velocity from the same law: the rough-wall log law of the bed-cell
// velocity, tau = rho (kappa U / ln(30 y / ks))^2; and the k options: the largest k of the
// lowest levels (F 196), none with F 196 negative or with the sediment plug-in (F 111).
struct BedShearLaw {
    const char* name;
    int model;
    int levels;     // F 196
    int sedroutine; // F 111
    bool loglaw;    // expected from the log law; else from k (levels below 0: not written)
};

class WaterSolveBedShearLaw : public ::testing::TestWithParam<BedShearLaw> {};

TEST_P(WaterSolveBedShearLaw, AsTheModelAsks) {
    ProjectDir project;
    const BedShearLaw& c = GetParam();
    install_fake_flow({});
    MaxIter = 1;
    TurbulenceModel = c.model;
    F196switch = c.levels;
    sedroutine = c.sedroutine;
    cmu = 0.09;
    rhosqrtcmu = WATER_DENSITY * std::sqrt(cmu);
    const double ks = 0.05; // m
    const double u = 1.0, v = 0.5;
    for (int i = 1; i <= xnumber + 1; i++) {
        for (int j = 2; j <= ynumber; j++) {
            roughness[i][j] = ks;
            bedshear[i][j] = -1.0;
            xvel[i][j][2] = u;
            yvel[i][j][2] = v;
            for (int k = 2; k <= znumber; k++) {
                kinen[i][j][k] = 0.002 * k; // m2/s2, growing upwards
            }
        }
    }
    WaterSolve();
    const int i = 3, j = 4;
    double expected = -1.0;
    if (c.loglaw) {
        const double speed = std::sqrt(u * u + v * v);
        const double ustar = 0.4 * speed / std::log(30.0 * halfdz[i][j][2] / ks);
        expected = WATER_DENSITY * ustar * ustar;
    } else if (c.levels == 0 && c.sedroutine == 0) {
        expected = rhosqrtcmu * 0.004;
    } else if (c.levels > 0 && c.sedroutine == 0) {
        expected = rhosqrtcmu * 0.002 * (c.levels + 2);
    }
    EXPECT_NEAR(bedshear[i][j], expected, 1e-6 * std::fabs(expected));
}

INSTANTIATE_TEST_SUITE_P(
    Table, WaterSolveBedShearLaw,
    ::testing::Values(BedShearLaw{"log law, model 3", 3, 0, 0, true},
                      BedShearLaw{"log law, model 7, also with the plug-in", 7, 0, 1, true},
                      BedShearLaw{"log law, one-equation model 14: its k column is an eddy "
                                  "viscosity",
                                  14, 0, 0, true},
                      BedShearLaw{"largest k of the two lowest levels above the bed", 0, 2, 0,
                                  false},
                      BedShearLaw{"F 196 negative: not written", 0, -1, 0, false},
                      BedShearLaw{"sediment plug-in: not written", 1, 0, 1, false}));

} // namespace
