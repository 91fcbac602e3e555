// Sediment balance of the bed-change loop: the inflow and outflow of a step are discharge times
// concentration times time step, the balance closes (zero defects) for a state that conserves
// sediment and shows exactly what a state gains from nowhere; the log block, the flux surfaces,
// the timeo line, the end-of-run log and bedfrac.new have their layouts.
#include "common/log.h"
#include "common/runstate.h"
#include "sediment/sediment.h"
#include "support/project.h"
#include "timeloop_support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace {

constexpr double DT = 10.0;
constexpr double PHI = 0.5;
constexpr double DISCHARGE = 2.0; // m3/s: 1 m/s through the 2 m by 1 m cross-section
constexpr double WATER = 20.0;    // m3 in the 10 m by 2 m by 1 m channel
constexpr double BED = 20.0;      // m2 of bed
const double CIN[] = {0.0, 2e-3, 1e-3};
const double COUT[] = {0.0, 1.5e-3, 0.5e-3};

bool build(int sizes) {
    timeloop::LoopChannel setup;
    setup.sizes = sizes;
    setup.timestep = DT;
    if (!timeloop::build_loop_channel(setup)) {
        return false;
    }
    activelayer = PHI;
    timeloop::install_loop_recorders();
    boogie_truncate(); // the lines of the allocation
    return true;
}

// Uniform suspension c of size n in the interior, c_in in the inflow ghosts, c_out in the last
// cross-section; layers of h_a and h_i m with fraction 1 / nsizes each.
void lay_state(double c, double ha, double hi) {
    for (int n = 1; n <= nsizes; n++) {
        sedtest::each_cell([&](int i, int j, int k) {
            conc[n][i][j][k] = (i == 1) ? CIN[n] : (i == xnumber ? COUT[n] : c);
        });
        sedtest::each_column([&](int i, int j) {
            BSedDistrib[0][i][j] = ha;
            InactiveDistrib[0][i][j] = hi;
        });
    }
}

// One step that keeps the sediment of every size: what came in and did not go out raised the
// suspension of the middle cross-sections and the bed layers, the bed columns by the same bed
// volume, and the grid points with them.
TEST(SedimentBalanceStep, ClosesForAStateThatConservesSediment) {
    ProjectDir project;
    ASSERT_TRUE(build(2));
    lay_state(1e-3, 0.1, 0.4);
    sedbalance_start();
    sedbalance_layers();

    // Per size: In - Out = dt Q (c_in - c_out) = 0.01 m3, into suspension and the active layer.
    const double net = DT * DISCHARGE * (CIN[1] - COUT[1]);
    ASSERT_NEAR(net, DT * DISCHARGE * (CIN[2] - COUT[2]), 1e-18);
    const double intosuspension = 0.004; // m3 of each size
    const double intobed = net - intosuspension;
    const double rise = 2.0 * intobed / (PHI * BED); // both sizes in the active layer, m
    double interior = 0.0;
    for (int i = 2; i < xnumber; i++) {
        interior += WATER / (xnumber - 1);
    }
    for (int n = 1; n <= 2; n++) {
        for (int i = 2; i < xnumber; i++) {
            for (int j = 2; j <= ynumber; j++) {
                for (int k = 2; k <= znumber; k++) {
                    conc[n][i][j][k] += intosuspension / interior;
                }
            }
        }
    }
    sedtest::each_column([&](int i, int j) {
        // Each size gains intobed: fraction f of the new thickness h + rise holds
        // 0.5 h + intobed / (phi A) per unit area.
        const double h = BSedDistrib[0][i][j];
        BSedDistrib[0][i][j] = h + rise;
        BSedDistrib[1][i][j] = BSedDistrib[2][i][j] = 0.5;
        BedMoveSize[0][i][j] = rise;
    });
    for (int i = 1; i <= xnumber; i++) {
        for (int j = 1; j <= ynumber; j++) {
            zc[i][j][0] += rise;
        }
    }
    timestep = DT;
    sedstep = 0;
    simtime = DT;
    sedbalance_fluxes();
    sedbalance_step();
    const SedimentBalance& b = sediment_balance();
    for (int n = 1; n <= 2; n++) {
        EXPECT_NEAR(b.In[n], DT * DISCHARGE * CIN[n], 1e-15);
        EXPECT_NEAR(b.Out[n], DT * DISCHARGE * COUT[n], 1e-15);
        EXPECT_NEAR(b.Susp[n] - b.Susp0[n], intosuspension, 1e-15);
        EXPECT_NEAR(b.dActive[n], intobed, 1e-15);
        EXPECT_NEAR(b.dInactive[n], 0.0, 1e-15);
    }
    EXPECT_NEAR(b.BedCh, rise * BED, 1e-14);
    EXPECT_NEAR(b.BedMoveTotal, rise * BED, 1e-12);

    sedbalance_log();
    // Every defect is zero; in the first step the Dt and Sum lines agree in In, Out, BedMove.
    double dt[7], sum[7];
    const auto dtline = timeloop::log_lines_starting("Dt:");
    const auto sumline = timeloop::log_lines_starting("Sum:");
    ASSERT_EQ(dtline.size(), 1u);
    ASSERT_EQ(sumline.size(), 1u);
    ASSERT_EQ(std::sscanf(dtline[0].c_str(), "Dt: %le %le %le %le %le %le %le", &dt[0], &dt[1],
                          &dt[2], &dt[3], &dt[4], &dt[5], &dt[6]),
              7);
    ASSERT_EQ(std::sscanf(sumline[0].c_str(), "Sum: %le %le %le %le %le %le %le", &sum[0], &sum[1],
                          &sum[2], &sum[3], &sum[4], &sum[5], &sum[6]),
              7);
    EXPECT_NEAR(dt[0], DT * DISCHARGE * (CIN[1] + CIN[2]) / PHI, 1e-12);
    EXPECT_EQ(dt[0], sum[0]);
    EXPECT_EQ(dt[1], sum[1]);
    EXPECT_EQ(dt[4], sum[4]);
    EXPECT_NEAR(dt[5], 0.0, 1e-9);
    EXPECT_NEAR(dt[6], 0.0, 1e-9);
    EXPECT_NEAR(sum[5], 0.0, 1e-9);
    for (const char* size : {"1  ", "2  "}) {
        const auto breakdown = timeloop::log_lines_starting(size);
        ASSERT_EQ(breakdown.size(), 1u);
        double values[7];
        ASSERT_EQ(std::sscanf(breakdown[0].c_str(), "%le %le %le %le %le %le %le", &values[0],
                              &values[1], &values[2], &values[3], &values[4], &values[5],
                              &values[6]),
                  7);
        EXPECT_NEAR(values[6], 0.0, 1e-12);
    }
}

// Sediment from nowhere (a suspension raised by v m3 of one size) is the defect, with the sign
// of a loss, in the breakdown and, as bed volume v / phi, in ContDef.
TEST(SedimentBalanceStep, ShowsSedimentFromNowhereAsTheDefect) {
    ProjectDir project;
    ASSERT_TRUE(build(1));
    sedtest::each_cell([](int i, int j, int k) { conc[1][i][j][k] = 0.0; });
    sedbalance_start();
    sedbalance_layers();
    const double from_nowhere = 0.002;
    conc[1][3][3][3] = from_nowhere / (2.0 * planarea[3][3] * halfdz[3][3][3]);
    sedstep = 0;
    sedbalance_fluxes();
    sedbalance_step();
    sedbalance_log();
    const SedimentBalance& b = sediment_balance();
    EXPECT_NEAR(b.dSusp, from_nowhere / PHI, 1e-15);
    const std::string log = read_file("boogie");
    EXPECT_NE(log.find("Dt:   0.000000e+00 0.000000e+00 4.000000e-03 0.000000e+00 0.000000e+00 "
                       "4.000000e-03 0.000000e+00\n"),
              std::string::npos)
        << log;
    EXPECT_NE(log.find("1  0.000000e+00 0.000000e+00 0.000000e+00 0.000000e+00 2.000000e-03 "
                       "-2.000000e-03\n"),
              std::string::npos)
        << log;
}

// The head of the log block and a flux surface across the channel: the sediment mass flux
// rho_s Q c = 2.65 x 2000 kg/s x 1e-3.
TEST(SedimentBalanceLog, HasItsLinesAndTheFluxSurfaces) {
    ProjectDir project;
    ASSERT_TRUE(build(1));
    sedtest::each_cell([](int i, int j, int k) { conc[1][i][j][k] = 1e-3; });
    sedgravity = 2.65;
    FluxsurfaceNo = 2;
    Fluxsurface[0] = {1, 3, 2, ynumber, 2, znumber, 0.0};
    Fluxsurface[1] = {-1, 3, 2, 3, 2, 2, 0.0}; // 2 of the 16 faces of the cross-section
    sedbalance_start();
    sedbalance_layers();
    sedstep = 7;
    simtime = 80.0;
    sedbalance_fluxes();
    sedbalance_step();
    sedbalance_log();
    const std::vector<std::string> lines = lines_of(read_file("boogie"));
    ASSERT_EQ(lines.size(), 10u);
    // At the start: the suspension that the Sum line counts from, 1e-3 of the 20 m3 of water,
    // and twice that as bed with its pores (F 26 = 0.5).
    EXPECT_EQ(lines[0], "Suspended at the start: 4.000000e-02 (m3, incl. water); by size (m3, "
                        "no water): 2.000000e-02");
    EXPECT_EQ(lines[1], "Time: 80.000000 seconds");
    EXPECT_EQ(lines[2], "7 Sedim. continuity: In, Out, SuspCh, BedCh., BedMove, ContDef., "
                        "MoveDef: (m3, incl. water)");
    EXPECT_EQ(lines[3].rfind("Dt:   ", 0), 0u);
    EXPECT_EQ(lines[4].rfind("Sum: ", 0), 0u);
    EXPECT_EQ(lines[5], "Grain size breakdown: (m3, no water)");
    EXPECT_EQ(lines[6], "Size: Inflow  Outflow  LayerActive  LayerInac. Suspended  Defect");
    EXPECT_EQ(lines[7].rfind("1  ", 0), 0u);
    EXPECT_EQ(lines[8], "Flux 1 = 5.300000");
    EXPECT_EQ(lines[9], "Flux 2 = 0.662500");
}

// ---- timeo ----

void lay_output_set() {
    ntimeo = 1;
    MonitorSet& set = monitorsets[0];
    set.tstart = 0.0;
    set.tend = 100.0;
    const char letters[] = {'c', 'u', 't', 'z', 'k'};
    set.npoints = 5;
    for (int q = 0; q < 5; q++) {
        set.letter[q] = letters[q];
        set.ipos[q] = 3;
        set.jpos[q] = 3;
        set.kpos[q] = 3;
        set.index[q] = letters[q] == 'c' ? 1 : 0;
    }
}

// The values of the covering set, the time alone when none covers it (open bounds), and the
// letters of other computations left out.
TEST(SedimentTimeo, WritesTheTimeAndTheValuesOfTheCoveringSet) {
    ProjectDir project;
    ASSERT_TRUE(build(1));
    write_file("timeo", "from an earlier run\n");
    lay_output_set();
    conc[1][3][3][3] = 2.5e-3;
    xvel[3][3][3] = 1.25;
    zc[3][3][3] = -0.5;
    kinen[3][3][3] = 0.01;
    sedtimeo_create();
    EXPECT_EQ(read_file("timeo"), "");
    for (double time : {50.0, 0.0, 100.0}) {
        simtime = time;
        sedtimeo_line();
    }
    EXPECT_EQ(read_file("timeo"),
              "5.0000e+01 2.500000e-03 1.250000e+00 -5.000000e-01 1.000000e-02 \n"
              "0.0000e+00 \n"
              "1.0000e+02 \n");
}

TEST(SedimentTimeo, EndsTheRunWhenItCannotBeWritten) {
    ProjectDir project;
    ASSERT_TRUE(build(1));
    lay_output_set();
    std::filesystem::create_directory("timeo");
    EXPECT_EXIT(sedtimeo_create(), ::testing::ExitedWithCode(256 - 3), "cannot open file 'timeo' ");
    EXPECT_EXIT(sedtimeo_line(), ::testing::ExitedWithCode(256 - 3), "cannot open file 'timeo' ");
}

// ---- End of the run ----

TEST(SedimentEndLog, ListsTheBedChangesAndTheConcentrationFiles) {
    for (int written : {0, 1}) {
        ProjectDir project;
        ASSERT_TRUE(build(1));
        timeloop::conres_result = written;
        BedMove[3][2] = 2e-5;
        BedMove[4][5] = -3e-4;
        BedMove[5][4] = 5e-6; // below 1e-5 m: counted, not listed
        simtime = 120.0;
        sedbalance_endlog();
        const std::string expected =
            std::string("BedMove(3,2) = 2.000000e-05 meters\n"
                        "BedMove(4,5) = -3.000000e-04 meters\n"
                        "Time: 120.000000 seconds\n") +
            (written == 0 ? "Have written conres.t file \n" : "Could not write conres.t file \n") +
            "Total change in bed levels: -2.750000e-04 qubic meters\n";
        EXPECT_EQ(read_file("boogie"), expected);
        EXPECT_EQ(timeloop::loop_calls(), (std::vector<std::string>{"writeconres"}));
    }
}

// One line per cross-section along the middle grid line: number, x, then the inactive layer's
// thickness and fractions.
TEST(BedFractionFile, HoldsTheInactiveLayerAlongTheMiddleLine) {
    for (int sizes : {1, 2}) {
        ProjectDir project;
        ASSERT_TRUE(build(sizes));
        sedtest::each_column([](int i, int j) {
            InactiveDistrib[0][i][j] = 0.1 * i + j;
            for (int n = 1; n <= nsizes; n++) {
                InactiveDistrib[n][i][j] = 1.0 / (n + 1);
            }
        });
        writebedfrac();
        const std::vector<std::string> lines = lines_of(read_file("bedfrac.new"));
        ASSERT_EQ(lines.size(), 5u);
        EXPECT_EQ(lines[0], sizes == 1 ? "2 2.000000 3.200000 0.500000"
                                       : "2 2.000000 3.200000 0.500000 0.333333");
        EXPECT_EQ(lines[4].substr(0, 24), "6 10.000000 3.600000 0.5");
    }
}

// The file appears whole or not at all: where it cannot be written the earlier file (here a
// directory of its name) stays, no temporary file is left, and the run ends with code -3.
TEST(BedFractionFile, EndsTheRunWhenItCannotBeWritten) {
    ProjectDir project;
    ASSERT_TRUE(build(1));
    std::filesystem::create_directory("bedfrac.new");
    EXPECT_EXIT(writebedfrac(), ::testing::ExitedWithCode(256 - 3),
                "cannot open file 'bedfrac.new' ");
    EXPECT_TRUE(std::filesystem::is_directory("bedfrac.new"));
    int entries = 0;
    for (const auto& entry : std::filesystem::directory_iterator(".")) {
        entries += entry.path().filename().string().rfind("bedfrac.new.tmp", 0) == 0 ? 1 : 0;
    }
    EXPECT_EQ(entries, 0);
}

} // namespace
