// The time-dependent bed-change loop of F 37 = 2 as a driver: the order of the work in a time
// step by the data sets that choose it, one outer flow iteration per step, the start-up of the
// bed layers and its reports, the ends of the run (normal, on abortflag, on input errors), the
// cadence of the log and of the results, and the time and inflow that the time series gives.
#include "common/log.h"
#include "common/runstate.h"
#include "sediment/sediment.h"
#include "support/calllog.h"
#include "support/project.h"
#include "timeloop_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

namespace {

using Calls = std::vector<std::string>;

bool build(int sizes, std::function<void()> parameters = {}) {
    timeloop::LoopChannel setup;
    setup.sizes = sizes;
    setup.parameters = std::move(parameters);
    if (!timeloop::build_loop_channel(setup)) {
        return false;
    }
    timeloop::install_loop_recorders();
    boogie_truncate(); // the lines of the allocation
    return true;
}

Calls repeat(const Calls& calls, int times) {
    Calls all;
    for (int t = 0; t < times; t++) {
        all.insert(all.end(), calls.begin(), calls.end());
    }
    return all;
}

Calls operator+(Calls a, const Calls& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// ---- Order of the work ----

struct OrderCase {
    const char* name;
    void (*settings)();
    Calls step;
    Calls end;
};

void PrintTo(const OrderCase& c, std::ostream* out) {
    *out << c.name;
}

const Calls SOLVE2 = {"SedimentGaussSeidel_m2tsc", "SedimentGaussSeidel_m2tsc"};
const Calls END = {"writeconres", "writeres", "writexcyc"};

const OrderCase order_cases[] = {
    {"three_dimensional", [] {},
     Calls{"WaterSolve", "coeff_generator", "coeffe_setup2", "bedconc"} + SOLVE2 +
         Calls{"bedfractions_m2tsc", "bedchange", "sbound"},
     END},
    {"depth_averaged", [] { twodim = 1; },
     Calls{"WaterSolve2D", "coeff_generator", "coeffe_setup2", "bedconc"} + SOLVE2 +
         Calls{"bedfractions_m2tsc", "bedchange", "sbound2d"},
     END},
    // F 303 chooses the exchange with the bed and the layer scheme; the whole suspension is
    // solved whatever it is.
    {"pickup_treatment", [] { F303option = 1; },
     Calls{"WaterSolve", "coeff_generator", "coeffe_setup2", "bedconc", "SedimentGaussSeidel_m2tsc",
           "SedimentGaussSeidel_m2tsc", "bedfractions_tsc", "bedchange", "sbound"},
     END},
    {"frozen_flow", [] { F68mode = 2; },
     Calls{"coeff_generator", "coeffe_setup2", "bedconc"} + SOLVE2 +
         Calls{"bedfractions_m2tsc", "sbound"},
     END},
    {"flow_without_bed_change", [] { F68mode = 5; },
     Calls{"WaterSolve", "coeff_generator", "coeffe_setup2", "bedconc"} + SOLVE2 +
         Calls{"bedfractions_m2tsc", "sbound"},
     END},
    {"slope_factor_and_transport_formula",
     [] {
         optionB = 1;
         sedformula = 'E';
     },
     Calls{"WaterSolve", "slopefactor", "coeff_generator", "coeffe_setup2", "sedcapacity"} +
         SOLVE2 + Calls{"bedfractions_m2tsc", "bedchange", "sbound"},
     END},
    {"bed_formula_plug_in", [] { sedroutine = 1; },
     Calls{"WaterSolve", "coeff_generator", "coeffe_setup2", "bedconc_dll"} + SOLVE2 +
         Calls{"bedfractions_m2tsc", "bedchange", "sbound"},
     END},
    {"no_bed_formula", [] { sedformula = 'X'; },
     Calls{"WaterSolve", "coeff_generator", "coeffe_setup2"} + SOLVE2 +
         Calls{"bedfractions_m2tsc", "bedchange", "sbound"},
     END},
    // Results after every step, and the plain results file once more at the end.
    {"results_every_step", [] { resultformat = 19; },
     Calls{"WaterSolve", "coeff_generator", "coeffe_setup2", "bedconc"} + SOLVE2 +
         Calls{"bedfractions_m2tsc", "bedchange", "sbound", "writeres"},
     END + Calls{"writeres"}},
};

class TimeLoopOrder : public ::testing::TestWithParam<OrderCase> {};

TEST_P(TimeLoopOrder, FollowsTheDataSets) {
    const OrderCase& c = GetParam();
    ProjectDir project;
    ASSERT_TRUE(build(1, [] { morphiter = 2; }));
    c.settings();
    MaxIter = 2;
    IterCount = 17;
    SedimentBusy = 1;
    morphology2_tsc();
    EXPECT_EQ(timeloop::loop_calls(), repeat(c.step, 2) + c.end);
    EXPECT_EQ(SedimentBusy, 0);
    EXPECT_TRUE(file_exists("bedfrac.new"));
    // Each flow call is one outer iteration: MaxIter = IterCount, counted from 1.
    const bool flows = F68mode != 2;
    ASSERT_EQ(timeloop::flowcalls.size(), flows ? 2u : 0u);
    for (std::size_t s = 0; s < timeloop::flowcalls.size(); s++) {
        EXPECT_EQ(timeloop::flowcalls[s].itercount, static_cast<long>(s + 1));
        EXPECT_EQ(timeloop::flowcalls[s].maxiter, static_cast<long>(s + 1));
    }
    EXPECT_EQ(MaxIter, 2); // the last value written, or K 1 itself when no flow ran
    EXPECT_EQ(IterCount, flows ? 3 : 1);
}

INSTANTIATE_TEST_SUITE_P(Settings, TimeLoopOrder, ::testing::ValuesIn(order_cases),
                         [](const auto& info) { return std::string(info.param.name); });

// F 68 = 2 writes results every P 10 steps (never with P 10 = 0).
TEST(TimeLoopResults, FrozenFlowWritesEveryP10Steps) {
    for (int interval : {0, 2}) {
        SCOPED_TRACE(interval);
        ProjectDir project;
        ASSERT_TRUE(build(1, [interval] {
            morphiter = 1;
            F68mode = 2;
            resultnumbering = interval;
        }));
        MaxIter = 5;
        morphology2_tsc();
        // Steps 0, 2 and 4, and the end of the run.
        EXPECT_EQ(timeloop::count_calls("writeres"), interval == 0 ? 1 : 4);
    }
}

// ---- Ends of the run ----

void fail_flow() {
    calllog_record("WaterSolve");
    abortflag = 1;
}
void fail_coefficients() {
    calllog_record("coeffe_setup2");
    abortflag = 1;
}

// A failed flow step or coefficient set-up ends the loop: SedimentBusy left to the sediment
// thread, the bed of the last good step written (bedfrac.new among its files).
TEST(TimeLoopEnds, AbortflagEndsTheLoopWithoutResults) {
    struct Case {
        void (*flow)();
        void (*coefficients)();
        Calls calls;
    };
    const Case cases[] = {
        {fail_flow, nullptr, {"WaterSolve", "writexcyc", "writeconres"}},
        {nullptr,
         fail_coefficients,
         {"WaterSolve", "coeff_generator", "coeffe_setup2", "writexcyc", "writeconres"}},
    };
    for (const Case& c : cases) {
        ProjectDir project;
        ASSERT_TRUE(build(1));
        if (c.flow != nullptr) {
            sedimentlooproutines.WaterSolve = c.flow;
        }
        if (c.coefficients != nullptr) {
            sedimentlooproutines.coeffe_setup2 = c.coefficients;
        }
        MaxIter = 3;
        SedimentBusy = 1;
        abortflag = 0;
        morphology2_tsc();
        EXPECT_EQ(timeloop::loop_calls(), c.calls);
        EXPECT_EQ(SedimentBusy, 1);
        EXPECT_TRUE(file_exists("bedfrac.new"));
    }
}

// K 1 <= 0: no step; the end of the run is still written.
TEST(TimeLoopEnds, NoStepStillWritesTheEndOfTheRun) {
    ProjectDir project;
    ASSERT_TRUE(build(2));
    MaxIter = 0;
    SedimentBusy = 1;
    morphology2_tsc();
    EXPECT_EQ(timeloop::loop_calls(), END);
    EXPECT_EQ(SedimentBusy, 0);
    EXPECT_EQ(get_statustext(), "Sediment calculation finished");
    EXPECT_EQ(get_valuetext(), "Max time 0.000000 sec.");
    EXPECT_TRUE(log_holds("Time: 0.000000 seconds\nHave written conres.t file \n"
                          "Total change in bed levels: 0.000000e+00 qubic meters\n"))
        << read_file("boogie");
    EXPECT_EQ(lines_of(read_file("bedfrac.new")).size(), 5u);
}

struct RefusedStart {
    const char* name;
    void (*settings)();
    int code;
    const char* message;
};

void PrintTo(const RefusedStart& c, std::ostream* out) {
    *out << c.name;
}

const RefusedStart refused_starts[] = {
    {"sizes_beyond_48", [] { nsizes = 49; }, 1, "Error- Increase nsm in zoravov and recompile"},
    {"outblocking_with_blocks",
     [] {
         MBNo = 1;
         OutblockNo = 1;
     },
     1, "Error, Outblocking of elements can not be done for Multi-Block domain"},
    {"bed_below_the_fixed_bed",
     [] {
         for (int i = 1; i <= xnumber; i++) {
             for (int j = 1; j <= ynumber; j++) {
                 bedlevels[3][i][j] = zc[i][j][0] + 0.1;
             }
         }
     },
     256 - 44, "Error, startup, negative bed layer at i,j=2 2"},
    {"log_cannot_be_opened",
     [] {
         std::filesystem::remove("boogie");
         std::filesystem::create_directory("boogie");
     },
     256 - 3, "cannot open file 'boogie' "},
    {"timeo_cannot_be_created",
     [] {
         ntimeo = 1;
         std::filesystem::create_directory("timeo");
     },
     256 - 3, "cannot open file 'timeo' "},
    {"bedfrac_cannot_be_written", [] { std::filesystem::create_directory("bedfrac.new"); }, 256 - 3,
     "cannot open file 'bedfrac.new' "},
};

class TimeLoopRefusal : public ::testing::TestWithParam<RefusedStart> {};

TEST_P(TimeLoopRefusal, EndsTheRunWithItsCode) {
    const RefusedStart& c = GetParam();
    ProjectDir project;
    ASSERT_TRUE(build(std::string(c.name) == "sizes_beyond_48" ? 48 : 1));
    MaxIter = 0;
    c.settings();
    EXPECT_EXIT(morphology2_tsc(), ::testing::ExitedWithCode(c.code), c.message);
}

INSTANTIATE_TEST_SUITE_P(Starts, TimeLoopRefusal, ::testing::ValuesIn(refused_starts),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(TimeLoopStart, RunsWith48Sizes) {
    ProjectDir project;
    ASSERT_TRUE(build(48));
    MaxIter = 0;
    morphology2_tsc();
    EXPECT_EQ(SedimentBusy, 0);
}

// ---- Start-up ----

// The layers of every column: active up to the thickness of the largest grain (or F 106), the
// rest of the 0.5 m of sediment inactive; the minimum depth, the grid lengths and the reports.
TEST(TimeLoopStart, LaysTheBedLayersAndReports) {
    struct Case {
        int f106set;
        double f106;
        double active;
    };
    for (const Case& c : {Case{0, 0.0, 0.001}, Case{1, 0.0002, 0.0002}}) {
        SCOPED_TRACE(c.f106set);
        ProjectDir project;
        ASSERT_TRUE(build(2));
        ActiveThickness = 0.0;
        F106set = c.f106set;
        slideangle = c.f106;
        mindepth = -1.0;
        const int flags[] = {1, 0, 3, 0, 0, 7};
        std::copy(flags, flags + 6, bedconcflags);
        inflowfracNo = 1;
        MaxIter = 0;
        morphology2_tsc();
        EXPECT_EQ(ActiveThickness, c.active);
        for (int i = 2; i <= xnumber; i++) {
            for (int j = 2; j <= ynumber; j++) {
                EXPECT_NEAR(BSedDistrib[0][i][j], c.active, 1e-15);
                EXPECT_NEAR(InactiveDistrib[0][i][j], 0.5 - c.active, 1e-12);
                EXPECT_NEAR(gridlengthi[i][j], 2.0, 1e-14);
                EXPECT_NEAR(gridlengthj[i][j], 0.5, 1e-14);
            }
        }
        // 0.03 x the half cell lengths along the middle line (5 of 1 m) over 6 cross-sections.
        EXPECT_NEAR(mindepth, 0.03 * 5.0 / 6.0, 1e-15);
        EXPECT_TRUE(log_holds("Warning, bed grain size distribution can not be \n"
                              "recalculated for sediments flowing into the side block\n\n"
                              "\n ***** In morphology_tsc **********\n\n"
                              "Volume of geometry: 2.000000e+01 qubic meters\n"
                              "Bed concentration flags: 1 0 3 0 0 7\n"))
            << read_file("boogie");
    }
}

TEST(TimeLoopStart, KeepsLayersFromFracresAndEmptiesTheBedOnRequest) {
    ProjectDir project;
    ASSERT_TRUE(build(1));
    fracresread = 1;
    sedtest::each_column([](int i, int j) {
        BSedDistrib[0][i][j] = 0.07;
        InactiveDistrib[0][i][j] = 0.2;
    });
    MaxIter = 0;
    morphology2_tsc();
    EXPECT_EQ(BSedDistrib[0][3][3], 0.07);
    EXPECT_EQ(InactiveDistrib[0][3][3], 0.2);

    bedconcflags[0] = 2;
    morphology2_tsc();
    for (int n = 0; n <= 1; n++) {
        EXPECT_EQ(BSedDistrib[n][3][3], 0.0);
    }
}

// A bed on the non-erodible level: one report for the first such column, and the run goes on.
TEST(TimeLoopStart, ReportsAThinBedOnce) {
    ProjectDir project;
    ASSERT_TRUE(build(1));
    for (int i = 1; i <= xnumber; i++) {
        for (int j = 1; j <= ynumber; j++) {
            bedlevels[3][i][j] = zc[i][j][0];
        }
    }
    MaxIter = 0;
    morphology2_tsc();
    const std::string warning =
        "Warning for specifying the limit of the movable bed/the active layer. The thickness of "
        "the active layer has to have a physically reasonable positive value\n"
        "The value for cell (2,2) is 0.000000\n"
        "The thickness of the active layer should normally not be too much lower than the "
        "sediment size\n"
        "If you are using a koomin file, you may consder lowering the vertical values slightly\n";
    const std::string log = read_file("boogie");
    EXPECT_NE(log.find(warning), std::string::npos) << log;
    EXPECT_EQ(log.find(warning, log.find(warning) + 1), std::string::npos);
    EXPECT_EQ(SedimentBusy, 0);
}

// ---- Inside a step ----

void lay_high_bed_concentration() {
    calllog_record("bedconc");
    conc[1][3][4][0] = 0.7;
}
double seenbedconc = 0.0;
void note_bed_concentration() {
    calllog_record("SedimentGaussSeidel_m2tsc");
    seenbedconc = conc[1][3][4][0];
}

TEST(TimeLoopStep, CapsUnstableBedConcentrations) {
    ProjectDir project;
    ASSERT_TRUE(build(1, [] { morphiter = 1; }));
    sedimentlooproutines.bedconc = lay_high_bed_concentration;
    sedimentlooproutines.SedimentGaussSeidel_m2tsc = note_bed_concentration;
    MaxIter = 1;
    morphology2_tsc();
    EXPECT_EQ(seenbedconc, 0.5);
    EXPECT_TRUE(log_holds("Warning for unstability in TSC method: conc(1,3,4,2)=7.000000e-01\n"));
}

// The bed-composition stand-in gives each size its change of the step (m); the bed-level
// update sees their sum, and the suspension total is the sum over the sizes.
void change_sizes() {
    calllog_record("bedfractions_m2tsc");
    sedtest::each_column([](int i, int j) {
        BedMoveSize[1][i][j] = 1e-3;
        BedMoveSize[2][i][j] = 2e-3;
        BSedDistrib[0][i][j] = 0.3;
        for (int k = 2; k <= znumber; k++) {
            conc[1][i][j][k] = 1e-3;
            conc[2][i][j][k] = 4e-3;
        }
    });
}
std::vector<double> seenatbedchange;
void note_totals() {
    calllog_record("bedchange");
    seenatbedchange = {BedMoveSize[0][3][3], conc[0][3][3][3]};
}

TEST(TimeLoopStep, SumsTheSizes) {
    ProjectDir project;
    ASSERT_TRUE(build(2, [] {
        morphiter = 1;
        F39factor = 2.0;
    }));
    sedimentlooproutines.bedfractions_m2tsc = change_sizes;
    sedimentlooproutines.bedchange = note_totals;
    MaxIter = 1;
    morphology2_tsc();
    ASSERT_EQ(seenatbedchange.size(), 2u);
    // F 39 is carried by the layer routines into each size's change (bedfractions_test).
    EXPECT_NEAR(seenatbedchange[0], 3e-3, 1e-18);
    EXPECT_NEAR(seenatbedchange[1], 5e-3, 1e-18);
}

// ---- Bank sliding and the bed layers ----

// A bank slide as the slope step of the bed-level update makes one: the grid point (4, 4) goes
// down by 4 cm and the point (4, 2) up by as much; every column around either point (1 m2 each,
// none shared) moves by a quarter of that, and the bed volume stays.
constexpr double SLIDE = 0.04; // m
void slide_a_bank() {
    calllog_record("bedchange");
    zc[4][4][0] -= SLIDE;
    zc[4][2][0] += SLIDE;
}

struct ColumnSet {
    int i[4];
    int j[4];
};
const ColumnSet LOWERED = {{4, 5, 4, 5}, {4, 4, 5, 5}};
const ColumnSet RAISED = {{4, 5, 4, 5}, {2, 2, 3, 3}};

// Sediment of size n (m of bed per unit area) held in the layers of column (i, j).
double held(int n, int i, int j) {
    return BSedDistrib[0][i][j] * BSedDistrib[n][i][j] +
           InactiveDistrib[0][i][j] * InactiveDistrib[n][i][j];
}

// Sediment of each size (m3 of bed) held in the layers of the interior columns.
std::vector<double> layer_totals() {
    std::vector<double> total(nsizes + 1, 0.0);
    for (int i = 2; i <= xnumber; i++) {
        for (int j = 2; j <= ynumber; j++) {
            for (int n = 1; n <= nsizes; n++) {
                total[n] += held(n, i, j) * planarea[i][j];
            }
        }
    }
    return total;
}

// The layers follow what the slide moved, size by size: a lowered column gives up the top of
// its layers (the active layer, then the inactive one below it), a raised one receives what was
// given up, mixed. A bank that holds less than the slide moves runs out: it gives what it holds,
// and the raised columns receive no more than that.
TEST(TimeLoopStep, LayersFollowTheBankSlide) {
    struct Case {
        const char* name;
        double erodible; // m of sediment above the fixed bed
        double moved;    // m that each lowered column gives up
    };
    const Case cases[] = {{"BankWithSediment", 0.5, 0.25 * SLIDE}, {"BankRunsOut", 0.004, 0.004}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ProjectDir project;
        timeloop::LoopChannel setup;
        setup.sizes = 2;
        setup.erodible = c.erodible;
        setup.parameters = [] {
            morphiter = 1;
            slideoption = 1;
            F106set = 1;
            slideangle = 0.001; // an active layer of 1 mm
        };
        ASSERT_TRUE(timeloop::build_loop_channel(setup));
        timeloop::install_loop_recorders();
        sedimentlooproutines.bedchange = slide_a_bank;
        // The bank holds a coarse active layer over a finer one below.
        for (int m = 0; m < 4; m++) {
            const int i = LOWERED.i[m];
            const int j = LOWERED.j[m];
            BSedDistrib[1][i][j] = 0.8;
            BSedDistrib[2][i][j] = 0.2;
            InactiveDistrib[1][i][j] = 0.3;
            InactiveDistrib[2][i][j] = 0.7;
        }
        MaxIter = 0; // lays the layers
        morphology2_tsc();
        // What the layers of all columns hold of each size before, and what one lowered column
        // gives up: its active layer first, then the inactive layer.
        const std::vector<double> before = layer_totals();
        const double active = 0.001;
        const double fromactive = std::min(c.moved, active);
        const double frominactive = c.moved - fromactive;
        const double given[3] = {0.0, fromactive * 0.8 + frominactive * 0.3,
                                 fromactive * 0.2 + frominactive * 0.7};
        MaxIter = 1;
        morphology2_tsc();
        const std::vector<double> after = layer_totals();
        for (int n = 1; n <= 2; n++) {
            EXPECT_NEAR(after[n], before[n], 1e-12 * before[n]) << n;
        }
        for (int m = 0; m < 4; m++) {
            SCOPED_TRACE(m);
            const int il = LOWERED.i[m];
            const int jl = LOWERED.j[m];
            EXPECT_NEAR(BSedDistrib[0][il][jl] + InactiveDistrib[0][il][jl], c.erodible - c.moved,
                        1e-12);
            // The active layer keeps its thickness while there is sediment to refill it.
            EXPECT_NEAR(BSedDistrib[0][il][jl], std::min(active, c.erodible - c.moved), 1e-12);
            const int ir = RAISED.i[m];
            const int jr = RAISED.j[m];
            EXPECT_NEAR(BSedDistrib[0][ir][jr] + InactiveDistrib[0][ir][jr], c.erodible + c.moved,
                        1e-12);
            for (int n = 1; n <= 2; n++) {
                EXPECT_NEAR(held(n, ir, jr), 0.5 * c.erodible + given[n], 1e-12) << n;
            }
        }
        // A column the slide did not touch keeps its layers.
        EXPECT_NEAR(BSedDistrib[0][2][2] + InactiveDistrib[0][2][2], c.erodible, 1e-12);
    }
}

// The log block of every step up to 10, every tenth up to 100, and the last.
TEST(TimeLoopStep, LogsAtItsCadence) {
    for (char letter : {' ', 'D'}) {
        SCOPED_TRACE(letter);
        ProjectDir project;
        ASSERT_TRUE(build(1, [] {
            morphiter = 0;
            F68mode = 2;
        }));
        debugmode = letter;
        MaxIter = 25;
        morphology2_tsc();
        std::vector<int> logged;
        for (const std::string& line : lines_of(read_file("boogie"))) {
            if (line.find(" Sedim. continuity:") != std::string::npos) {
                logged.push_back(std::stoi(line));
            }
        }
        std::vector<int> expected;
        for (int s = 0; s < 25; s++) {
            if (letter == 'D' || s < 10 || s == 10 || s == 20 || s == 24) {
                expected.push_back(s);
            }
        }
        EXPECT_EQ(logged, expected);
        EXPECT_EQ(sedstep, 25);
    }
}

// The time series sets the step: rows at 0, 15 and 45 s carry 15, 30 and 60 s; beyond the
// last row the step that runs is kept. The inflow follows the rows without G 7 surfaces.
std::vector<double> inflowseen;
void note_inflow() {
    calllog_record("coeff_generator");
    inflowseen.push_back(conc[1][1][3][3]);
}

TEST(TimeLoopStep, TimeSeriesGivesTheStepsAndTheInflow) {
    ProjectDir project;
    ASSERT_TRUE(build(1, [] {
        morphiter = 0;
        F68mode = 2;
    }));
    sedimentlooproutines.coeff_generator = note_inflow;
    const double times[] = {0.0, 15.0, 45.0};
    const double steps[] = {15.0, 30.0, 60.0};
    for (int r = 0; r < 3; r++) {
        timeitime[r] = times[r];
        timeistep[r] = steps[r];
        timeiconc[r][1] = 1e-3 * (r + 1);
    }
    ntimei = 3;
    timeisteps = 1;
    MaxIter = 4;
    morphology2_tsc();
    EXPECT_EQ(timeloop::log_lines_starting("Time: "),
              (std::vector<std::string>{"Time: 30.000000 seconds", "Time: 90.000000 seconds",
                                        "Time: 150.000000 seconds", "Time: 210.000000 seconds",
                                        "Time: 210.000000 seconds"}));
    EXPECT_EQ(inflowseen, (std::vector<double>{2e-3, 3e-3, 0.0, 0.0}));
}

// timeo: a line at every F 53 (fourth value) outer iteration, at the simulated time of the
// start of the step; none with an interval of 0.
TEST(TimeLoopStep, WritesTimeoAtItsInterval) {
    for (int interval : {2, 0}) {
        SCOPED_TRACE(interval);
        ProjectDir project;
        ASSERT_TRUE(build(1, [] { morphiter = 0; }));
        ntimeo = 1;
        monitorsets[0].tstart = -1.0;
        monitorsets[0].tend = 1e20;
        monitorsets[0].npoints = 1;
        monitorsets[0].letter[0] = 'u';
        monitorsets[0].ipos[0] = monitorsets[0].jpos[0] = monitorsets[0].kpos[0] = 3;
        timeointerval = interval;
        MaxIter = 4;
        morphology2_tsc();
        EXPECT_EQ(read_file("timeo"), interval == 2 ? "1.0000e+01 1.000000e+00 \n"
                                                      "3.0000e+01 1.000000e+00 \n"
                                                    : "");
    }
}

} // namespace
