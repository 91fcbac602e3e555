// Boundary updates of a time step: inflow concentrations follow the time series of timei
// (linear in time on the G 7 inflow surfaces, row by row without them), the rows give the time
// step, F 174 recirculates the outflow, and the boundary velocities are scaled so that the
// water they carry matches the face fluxes.
#include "common/runstate.h"
#include "sediment/sediment.h"
#include "support/calllog.h"
#include "timeloop_support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

// Rows at 0, 100 and 200 s with concentrations of size 1 of 1, 2 and 4 (x 1e-3), of size 2 of
// 10 times those, and time steps of 10, 20 and 30 s.
bool build_series(int tablerows = 200) {
    timeloop::LoopChannel setup;
    setup.sizes = 2;
    setup.parameters = [tablerows] { timeirows = tablerows; };
    if (!timeloop::build_loop_channel(setup)) {
        return false;
    }
    const double times[] = {0.0, 100.0, 200.0};
    const double values[] = {1e-3, 2e-3, 4e-3};
    const double steps[] = {10.0, 20.0, 30.0};
    for (int r = 0; r < 3; r++) {
        timeitime[r] = times[r];
        timeiconc[r][1] = values[r];
        timeiconc[r][2] = 10.0 * values[r];
        timeistep[r] = steps[r];
    }
    ntimei = 3;
    timeisteps = 1;
    timeloop::install_loop_recorders();
    return true;
}

struct SeriesCase {
    const char* name;
    double time;         // simtime at the start of the step, s
    double interpolated; // size 1 on the G 7 inflow surfaces
    double stepwise;     // size 1 without G 7 surfaces
    double step;         // time step taken, s
};

void PrintTo(const SeriesCase& c, std::ostream* out) {
    *out << c.name;
}

const SeriesCase series_cases[] = {
    // Before the first row the first row holds (weight clamped to 1); row 1 without G 7.
    {"before_the_first_row", -50.0, 1e-3, 2e-3, 20.0},
    {"at_the_first_row", 0.0, 1e-3, 2e-3, 20.0},
    {"between_two_rows", 50.0, 1.5e-3, 2e-3, 20.0},
    {"three_quarters_on", 175.0, 3.5e-3, 4e-3, 30.0},
    // A row's own time does not count as later: the next row is taken.
    {"at_a_row", 100.0, 2e-3, 4e-3, 30.0},
    // Beyond the last row the last row holds; row by row nothing flows in; the step stays.
    {"beyond_the_last_row", 250.0, 4e-3, 0.0, 7.0},
};

class InflowSeries : public ::testing::TestWithParam<SeriesCase> {};

TEST_P(InflowSeries, GivesTheInflowConcentrationsAndTheTimeStep) {
    const SeriesCase& c = GetParam();
    for (int tablerows : {200, 3}) { // 3: the rows fill the tables
        SCOPED_TRACE(tablerows);
        // Inflow through the whole upstream face and through part of the right bank.
        ASSERT_TRUE(build_series(tablerows));
        IONo = 2;
        IO[1] = {0, 1, 2, ynumber, 2, znumber, 0, 0, 1.0, 0.0, 0.0, 0.0, 0};
        IO[2] = {0, 2, 3, 4, 2, 3, 0, 0, 0.1, 0.0, 0.0, 0.0, 0};
        simtime = c.time;
        timestep = 7.0;
        sedtimeseries(false);
        EXPECT_EQ(timestep, c.step);
        for (int j = 2; j <= ynumber; j++) {
            for (int k = 2; k <= znumber; k++) {
                EXPECT_NEAR(conc[1][1][j][k], c.interpolated, 1e-15);
                EXPECT_NEAR(conc[2][1][j][k], 10.0 * c.interpolated, 1e-14);
            }
        }
        EXPECT_NEAR(conc[1][3][1][3], c.interpolated, 1e-15);
        EXPECT_EQ(conc[1][5][1][3], 0.0); // outside the bank surface
        EXPECT_EQ(conc[1][3][1][4], 0.0);

        ASSERT_TRUE(build_series(tablerows));
        IONo = 0;
        simtime = c.time;
        timestep = 7.0;
        sedtimeseries(false);
        EXPECT_EQ(timestep, c.step);
        EXPECT_EQ(conc[1][1][3][3], c.stepwise);
        EXPECT_EQ(conc[2][1][3][3], 10.0 * c.stepwise);
    }
}

INSTANTIATE_TEST_SUITE_P(Times, InflowSeries, ::testing::ValuesIn(series_cases),
                         [](const auto& info) { return std::string(info.param.name); });

// A row without a positive time step keeps the step that runs (a zero step would make the
// storage of the sediment equation infinite); a series of one row holds at all times.
TEST(InflowSeries, ZeroStepsAndSingleRowsKeepTheRunGoing) {
    ASSERT_TRUE(build_series());
    timeistep[1] = 0.0;
    simtime = 50.0;
    timestep = 7.0;
    sedtimeseries(false);
    EXPECT_EQ(timestep, 7.0);

    for (int guides : {0, 1}) {
        SCOPED_TRACE(guides);
        ASSERT_TRUE(build_series());
        ntimei = 1;
        IONo = guides;
        IO[1] = {0, 1, 2, ynumber, 2, znumber, 0, 0, 1.0, 0.0, 0.0, 0.0, 0};
        for (double time : {-10.0, 0.0, 500.0}) {
            simtime = time;
            sedtimeseries(false);
            EXPECT_EQ(timestep, 10.0);
            EXPECT_NEAR(conc[1][1][3][3], 1e-3, 1e-18);
        }
    }
}

// ---- Recirculation (F 174 second value) ----

// Runs steps 0..steps-1 with the last interior cross-section holding the step number and lists
// the steps after which the inflow ghosts hold it.
std::vector<int> recirculated(int interval, int steps) {
    std::vector<int> copied;
    F174b = interval;
    for (int step = 0; step < steps; step++) {
        for (int n = 1; n <= nsizes; n++) {
            for (int j = 2; j <= ynumber; j++) {
                for (int k = 2; k <= znumber; k++) {
                    conc[n][xnumber][j][k] = step + 1.0;
                    conc[n][1][j][k] = 0.0;
                }
            }
        }
        sedrecirculation(step, steps);
        if (conc[1][1][2][2] == step + 1.0) {
            EXPECT_EQ(conc[2][1][ynumber][znumber], step + 1.0);
            copied.push_back(step);
        }
    }
    return copied;
}

TEST(Recirculation, CopiesTheOutflowPeriodicallyOrInTheLastStep) {
    ASSERT_TRUE(build_series());
    EXPECT_EQ(recirculated(5, 12), (std::vector<int>{5, 10}));
    EXPECT_EQ(recirculated(-3, 12), (std::vector<int>{11}));
    EXPECT_EQ(recirculated(0, 12), (std::vector<int>{}));
}

// ---- Boundary velocities ----

// Water (kg/s) that the ghost velocities of the inflow face carry through it.
double inflow_carried(int k0, int k1) {
    double sum = 0.0;
    for (int j = 2; j <= ynumber; j++) {
        for (int k = k0; k <= k1; k++) {
            sum += 1000.0 * areai[1][j][k] *
                   (xvel[1][j][k] * normi[1][j][0] + yvel[1][j][k] * normi[1][j][1]);
        }
    }
    return sum;
}

double outflow_carried(int k0, int k1) {
    double sum = 0.0;
    for (int j = 2; j <= ynumber; j++) {
        for (int k = k0; k <= k1; k++) {
            sum += 1000.0 * areai[xnumber][j][k] *
                   (xvel[xnumber + 1][j][k] * normi[xnumber][j][0] +
                    yvel[xnumber + 1][j][k] * normi[xnumber][j][1]);
        }
    }
    return sum;
}

double section_flow(int i, int k0, int k1) {
    double sum = 0.0;
    for (int j = 2; j <= ynumber; j++) {
        for (int k = k0; k <= k1; k++) {
            sum += flow1[i][j][k];
        }
    }
    return sum;
}

// The grid moved: the face fluxes now carry 1.2 times what the ghosts carry at the inflow and
// 0.9 times at the outflow, the right bank lets 30 kg/s out and the left bank nothing through.
void lay_moved_state(int k0, int k1) {
    for (int j = 2; j <= ynumber; j++) {
        for (int k = k0; k <= k1; k++) {
            xvel[1][j][k] = 0.5 + 0.1 * j + 0.05 * k; // a profile to be kept
            yvel[1][j][k] = 0.01 * k;
            xvel[xnumber + 1][j][k] = 0.7 + 0.02 * j;
            flow1[1][j][k] *= 1.2;
            flow1[xnumber][j][k] *= 0.9;
        }
    }
    for (int i = 2; i <= xnumber; i++) {
        for (int k = k0; k <= k1; k++) {
            xvel[i][1][k] = 0.1;
            yvel[i][1][k] = -0.2;
            flow2[i][1][k] = -30.0 / ((xnumber - 1) * (k1 - k0 + 1));
            xvel[i][ynumber + 1][k] = 0.3;
            yvel[i][ynumber + 1][k] = 0.4;
            flow2[i][ynumber][k] = 0.0;
        }
    }
}

// The ghosts carry the face fluxes, their profiles kept; a bank without flux gets no velocity.
TEST(BoundaryVelocities, CarryTheFaceFluxesOfTheMovedGrid) {
    struct Case {
        int twodim;
        int k0, k1;
        std::vector<std::string> calls;
    };
    for (const Case& c : {Case{0, 2, 5, {"sbound"}}, Case{1, 0, 0, {"sbound2d"}}}) {
        SCOPED_TRACE(c.twodim);
        ASSERT_TRUE(build_series());
        for (int i = 1; i <= xnumber; i++) {
            for (int j = 1; j <= ynumber; j++) {
                flow1[i][j][0] = flow1[i][j][2]; // a depth-integrated level for the 2D case
                areai[i][j][0] = areai[i][j][2];
                areaj[i][j][0] = areaj[i][j][2];
            }
        }
        twodim = c.twodim;
        IONo = 1;
        lay_moved_state(c.k0, c.k1);
        const double profile = xvel[1][2][c.k1] / xvel[1][ynumber][c.k0];
        boundaryfluxrefresh();
        EXPECT_NEAR(inflow_carried(c.k0, c.k1), section_flow(1, c.k0, c.k1), 1e-10);
        EXPECT_NEAR(outflow_carried(c.k0, c.k1), section_flow(xnumber, c.k0, c.k1), 1e-10);
        EXPECT_NEAR(xvel[1][2][c.k1] / xvel[1][ynumber][c.k0], profile, 1e-14);
        double bank = 0.0;
        for (int i = 2; i <= xnumber; i++) {
            for (int k = c.k0; k <= c.k1; k++) {
                bank += 1000.0 * areaj[i][1][k] *
                        (xvel[i][1][k] * normj[i][1][0] + yvel[i][1][k] * normj[i][1][1]);
                EXPECT_EQ(xvel[i][ynumber + 1][k], 0.0);
                EXPECT_EQ(yvel[i][ynumber + 1][k], 0.0);
            }
        }
        EXPECT_NEAR(bank, -30.0, 1e-10);
        EXPECT_EQ(timeloop::loop_calls(), c.calls);
    }
}

// Ghosts that carry nothing have no profile to scale: they stay as they are.
TEST(BoundaryVelocities, GhostsWithoutFlowStay) {
    ASSERT_TRUE(build_series());
    IONo = 0;
    for (int j = 2; j <= ynumber; j++) {
        for (int k = 2; k <= znumber; k++) {
            xvel[1][j][k] = 0.0;
            yvel[1][j][k] = 0.0;
        }
    }
    xvel[2][1][3] = 0.25; // a bank ghost, not touched without G 7 surfaces
    boundaryfluxrefresh();
    EXPECT_EQ(inflow_carried(2, znumber), 0.0);
    EXPECT_EQ(xvel[2][1][3], 0.25);
    EXPECT_NEAR(outflow_carried(2, znumber), section_flow(xnumber, 2, znumber), 1e-10);
}

} // namespace
