// The transient bed-change loop on a computed flow: a project read from its control file, the
// flow of a straight channel developed by the batch driver, then time steps of the loop, each
// with one outer iteration of the real flow computation, the bed change, the grid move and the
// boundary refresh.
#include "common/arrays.h"
#include "common/control.h"
#include "common/grid.h"
#include "common/runstate.h"
#include "sediment/sediment.h"
#include "setup/setup.h"
#include "support/fixture.h"
#include "support/project.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>

namespace {

#ifdef NORUK_COARSE_FIXTURES
constexpr int SECTIONS = 11;
constexpr int POINTS = 5;
#else
constexpr int SECTIONS = 21;
constexpr int POINTS = 7;
#endif
constexpr double DISCHARGE = 1.5; // m3/s

// A flat channel 2 m per cross-section long and 1 m per point wide, 1 m deep, 1.5 m3/s through
// the whole upstream and downstream ends; k-epsilon; time steps of 20 s with three inner
// iterations; one sediment size fed at the inflow, the whole bed of it.
std::string channel_control() {
    const std::string X = std::to_string(SECTIONS);
    const std::string Y = std::to_string(POINTS);
    return "T  Transient bed change\n"
           "G 1 " +
           X + " " + Y +
           " 6 1\n"
           "G 3 0.0 10.0 30.0 55.0 80.0 100.0\n"
           "G 7 0 1 2 " +
           Y +
           " 2 6 0 0 1.5 0.0 0.0 0.0\n"
           "G 7 1 -1 2 " +
           Y +
           " 2 6 0 0 1.5 0.0 0.0 0.0\n"
           "W 1 40.0 1.5 1.0\n"
           "W 2 2 1 " +
           X +
           "\n"
           "K 1 40 10000\n"
           "K 2 0 1\n"
           "F 2  WI\n"
           "F 24 0\n"
           "F 33 20.0 3\n"
           "F 37 1\n"
           "F 4 0.5 10 0.00001\n"
           "F 26 0.6\n"
           "S 1 0.0003 0.03\n"
           "I 1 0.0005\n"
           "N 0 1 1.0\n"
           "B 0 0 0 0 0\n";
}

double end_discharge(int i) {
    double flux = 0.0;
    for (int j = 2; j <= ynumber; j++) {
        for (int k = 2; k <= znumber; k++) {
            flux += flow1[i][j][k];
        }
    }
    return flux / 1000.0;
}

} // namespace

TEST(MorphologyTscConvergence, StepsTheBedOnTheComputedFlow) {
    ProjectDir project;
    write_file("control", channel_control());
    write_flat_koordina(SECTIONS, POINTS);
    batch_run(); // reads the project, develops the flow (W) and sets up the sediment (I)
    ASSERT_EQ(batch_end(), BatchEnd::completed) << read_file("boogie");
    ASSERT_EQ(abortflag, 0);
    const int steps = 4;
    MaxIter = steps;
    SedimentBusy = 1;
    morphology_tsc();

    EXPECT_EQ(SedimentBusy, 0);
    EXPECT_EQ(IterCount, steps + 1); // one outer iteration per step, from 1
    EXPECT_EQ(MaxIter, steps);
    EXPECT_DOUBLE_EQ(simtime, steps * 20.0);
    const std::string log = read_file("boogie");
    EXPECT_EQ(log.find("Solution diverged"), std::string::npos);
    for (int s = 0; s < steps; s++) {
        char line[40];
        std::snprintf(line, sizeof line, "\n%d Sedim. continuity: ", s);
        EXPECT_NE(log.find(line), std::string::npos) << s;
    }
    // The boundary refresh keeps the discharge of the flow through both ends.
    EXPECT_NEAR(end_discharge(1), DISCHARGE, 1e-9);
    EXPECT_NEAR(end_discharge(xnumber), DISCHARGE, 1e-3 * DISCHARGE);
    // The grid moved by the bed change of the layers, wherever it changed.
    const TscBalance& b = tsc_balance();
    EXPECT_TRUE(std::isfinite(b.BedchSum));
    EXPECT_NEAR(b.BedVol, b.BedchSum, 1e-9 * std::fabs(b.BedchSum) + 1e-15);
    for (int i = 2; i <= xnumber; i++) {
        for (int j = 2; j <= ynumber; j++) {
            EXPECT_TRUE(std::isfinite(BedMove[i][j]));
        }
    }
    EXPECT_EQ(lines_of(read_file("bedfrac.new")).size(), static_cast<std::size_t>(SECTIONS - 1));
    EXPECT_TRUE(file_exists("result"));
    EXPECT_TRUE(file_exists("conres.new"));
    EXPECT_TRUE(file_exists("xcyc"));
}
