// Sediment balance of the transient bed-change loop: the volumes that pass the ends, stay in
// suspension and go into the bed layers against the bed change of the layers and of the grid,
// step by step and since the start, and the sediment fluxes through the G 21 surfaces.
#include "common/arrays.h"
#include "common/control.h"
#include "common/grid.h"
#include "common/log.h"
#include "common/runstate.h"
#include "sediment/sediment.h"
#include "support/project.h"
#include "tscloop.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace {

std::string formatted(const char* format, auto... values) {
    char text[300];
    std::snprintf(text, sizeof text, format, values...);
    return text;
}

// The reach of the loop tests: 8 m by 2 m, 1 m deep, 0.5 m/s, so 1 m3/s of water, and a 0.1 m
// active layer over a 0.9 m inactive one in every column.
void balance_reach(int sizes) {
    TscReach reach;
    reach.sizes = sizes;
    ASSERT_TRUE(build_tsc_reach(reach));
    for (int i = 0; i <= xnumber + 1; i++) {
        for (int j = 0; j <= ynumber + 1; j++) {
            BSedDistrib[0][i][j] = 0.1;
            InactiveDistrib[0][i][j] = 0.9;
        }
    }
    boogie_truncate();
}

void fill_concentration(int n, int i, double value) {
    for (int j = 2; j <= ynumber; j++) {
        for (int k = 2; k <= znumber; k++) {
            conc[n][i][j][k] = value;
        }
    }
}

constexpr double DISCHARGE = 1.0; // m3/s
constexpr double WATER = 16.0;    // m3 in the reach

} // namespace

// Nothing enters, leaves or moves: every value of the report is 0.
TEST(TscBalance, StillSedimentReportsZeros) {
    ProjectDir project;
    balance_reach(1);
    tscbalance_start();
    tscbalance_initial();
    sedstep = 4;
    simtime = 50.0;
    tscbalance_fluxes();
    tscbalance_step(true);
    const std::string zeros = " 0.000000e+00 0.000000e+00 0.000000e+00 0.000000e+00 "
                              "0.000000e+00 0.000000e+00 0.000000e+00\n";
    EXPECT_EQ(read_file("boogie"),
              "Suspended at the start: 0.000000e+00 (m3, incl. water); by size (m3, no water): "
              "0.000000e+00\n"
              "Time: 50.000000 seconds\n"
              "4 Sedim. continuity: In, Out, SuspCh, Bedch., Bedmove, ContDef., MoveDef: (m3, "
              "incl. water)\n"
              "Dt:  " +
                  zeros + "Sum:" + zeros +
                  "Grain size breakdown: (m3, no water)\n"
                  "Size: Inflow  Outflow  LayerActive  LayerInac. Suspended  Defect\n"
                  "1  0.000000e+00 0.000000e+00 0.000000e+00 0.000000e+00 0.000000e+00 "
                  "0.000000e+00\n");
}

// The suspended sediment at the start, which the ContDef of the Sum line counts from, is said
// as the loop starts: the concentration times the water of the cross-sections that hold it,
// per size without the water and in total as bed with its pores (divided by F 26).
TEST(TscBalance, SaysTheSuspensionAtTheStart) {
    ProjectDir project;
    balance_reach(2);
    activelayer = 0.5;
    fill_concentration(1, 2, 0.001); // a quarter of the reach's water
    fill_concentration(2, 3, 0.002);
    fill_concentration(2, 4, 0.002);
    tscbalance_start();
    tscbalance_initial();
    const double size1 = 0.001 * WATER / 4.0;
    const double size2 = 0.002 * WATER / 2.0;
    EXPECT_EQ(read_file("boogie"),
              formatted("Suspended at the start: %le (m3, incl. water); by size (m3, no water): "
                        "%le %le\n",
                        (size1 + size2) / 0.5, size1, size2));
}

// Two steps of a known state: the inflow and outflow volumes are discharge x time x
// concentration, the suspended volume is the water volume times the concentration, the layer
// volumes are thickness x fraction x area x F 26, with the pores counted in the totals; a
// column whose bed cell is blocked is left out of the layers and the bed, its fluid cells not
// out of the suspension.
TEST(TscBalance, CountsEveryVolumeOfTheSteps) {
    ProjectDir project;
    balance_reach(2);
    activelayer = 0.5;
    const double dt = timestep; // 10 s
    const double A = planarea[3][3];
    celltype[3][3][2] = 0;
    fill_concentration(1, 2, 0.001); // suspended at the start
    tscbalance_start();
    tscbalance_initial();
    const TscBalance& b = tsc_balance();
    const double cell = 2.0 * A * halfdz[3][3][2]; // bed cell volume, m3
    EXPECT_NEAR(b.SuspInit[1], 0.001 * WATER / 4.0, 1e-15);
    EXPECT_NEAR(b.ActiveInit[1], 0.1 * 0.5 * (11.0 * A) * 0.5, 1e-15); // 11 of 12 columns
    EXPECT_NEAR(b.InactiveInit[2], 0.9 * 0.5 * (11.0 * A) * 0.5, 1e-15);

    // Step 1: 0.002 flows in and 0.0005 out of size 1; the cross-section 3 holds 0.003 of
    // size 2; a column's active layer gains 0.02 m of size 1 (bed change 0.02 m there); the
    // grid point (3, 3) rises by 0.1 m.
    fill_concentration(1, 1, 0.002);
    fill_concentration(1, xnumber, 0.0005);
    fill_concentration(1, 2, 0.0);
    fill_concentration(2, 3, 0.003);
    BSedDistrib[0][4][2] = 0.12;
    BSedDistrib[1][4][2] = (0.1 * 0.5 + 0.02) / 0.12;
    BSedDistrib[2][4][2] = 0.1 * 0.5 / 0.12;
    BedMoveSize[0][4][2] = 0.02;
    BedMoveSize[0][3][3] = 5.0; // blocked: not counted
    zc[3][3][0] += 0.1;
    tscbalance_fluxes();
    tscbalance_step(false);
    const double in1 = DISCHARGE * dt * 0.002;
    const double out1 = DISCHARGE * dt * 0.0005;
    const double susp1 = 0.0005 * WATER / 4.0;               // the last cross-section
    const double susp2 = 0.003 * WATER / 4.0 - 0.003 * cell; // blocked bed cell left out
    EXPECT_NEAR(b.In[1], in1, 1e-15);
    EXPECT_NEAR(b.Out[1], out1, 1e-15);
    EXPECT_NEAR(b.SuspNow[1], susp1, 1e-15);
    EXPECT_NEAR(b.SuspNow[2], susp2, 1e-15);
    EXPECT_NEAR(b.ActiveNow[1], 0.02 * A * 0.5, 1e-15);
    EXPECT_NEAR(b.ActiveNow[2], 0.0, 1e-15);
    EXPECT_NEAR(b.dIn, in1 / 0.5, 1e-14);
    EXPECT_NEAR(b.dOut, out1 / 0.5, 1e-14);
    EXPECT_NEAR(b.dSusp, (susp1 + susp2 - 0.001 * WATER / 4.0) / 0.5, 1e-14);
    EXPECT_NEAR(b.BedchStep, 0.02 * A, 1e-15);
    EXPECT_NEAR(b.BedmoveStep, 0.75 * A * 0.1, 1e-14); // three fluid columns share the point
    // A step without a report adds nothing to the log (which holds the start's line).
    EXPECT_EQ(lines_of(read_file("boogie")).size(), 1u);

    // Step 2: the same ends again, nothing else changes.
    simtime = 2 * dt;
    sedstep = 1;
    FluxsurfaceNo = 2;
    Fluxsurface[0] = FluxsurfaceRecord{1, 1, 2, ynumber, 2, znumber, 0.0}; // the inflow face
    Fluxsurface[1] = FluxsurfaceRecord{-2, 3, 3, 3, 2, 2, 0.0};
    flow2[3][2][2] = -4.0;
    sedgravity = 2.65;
    tscbalance_fluxes();
    tscbalance_step(true);
    EXPECT_NEAR(b.In[1], 2.0 * in1, 1e-15);
    EXPECT_NEAR(b.dIn, in1 / 0.5, 1e-14);
    EXPECT_NEAR(b.dSusp, 0.0, 1e-15);
    EXPECT_NEAR(b.BedchSum, 2.0 * 0.02 * A, 1e-15); // the layer change is still set
    EXPECT_NEAR(b.BedmoveStep, 0.0, 1e-15);
    const double susp0 = 0.001 * WATER / 4.0;
    const double defect1 = 2.0 * in1 - 2.0 * out1 - susp1 + susp0 - 0.02 * A * 0.5;
    const std::string log = read_file("boogie");
    EXPECT_NE(log.find(formatted("Dt:   %le %le %le %le %le %le %le\n", in1 / 0.5, out1 / 0.5, 0.0,
                                 0.02 * A, 0.0, (out1 - in1) / 0.5 + 0.02 * A, 0.02 * A)),
              std::string::npos)
        << log;
    EXPECT_NE(log.find(formatted("Sum: %le %le %le %le %le %le %le\n", 2 * in1 / 0.5,
                                 2 * out1 / 0.5, (susp1 + susp2) / 0.5, 0.04 * A, 0.075 * A,
                                 (susp1 + susp2 - susp0 - 2 * in1 + 2 * out1) / 0.5 + 0.04 * A,
                                 0.04 * A - 0.075 * A)),
              std::string::npos)
        << log;
    EXPECT_NE(log.find(formatted("1  %le %le %le %le %le %le\n", 2 * in1, 2 * out1, 0.02 * A * 0.5,
                                 0.0, susp1, defect1)),
              std::string::npos)
        << log;
    // The inflow face carries 0.002 of size 1 in 1 m3/s (1000 kg/s of water), the j face
    // -4 kg/s of water with the concentration 0.003 of size 2 on its high side.
    EXPECT_NE(log.find(formatted("Flux 1 = %lf\nFlux 2 = %lf\n", 0.002 * 1000.0 * 2.65,
                                 0.003 * -4.0 * 2.65)),
              std::string::npos)
        << log;
}

// The balance stays with the cross-sections it started with.
TEST(TscBalance, StartsAtTheLastCrossSection) {
    ProjectDir project;
    balance_reach(1);
    tscbalance_start();
    EXPECT_EQ(tsc_balance().X, xnumber);
    EXPECT_NEAR(geometry_volume(), WATER, 1e-12);
}
