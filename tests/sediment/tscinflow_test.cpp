// Inflow boundary of the transient bed-change loop: the concentrations (and time steps) of the
// time series of timei, stepwise without G 7 surfaces and linear in time on them, and the
// recirculation of the outflow concentrations (F 174).
#include "common/arrays.h"
#include "common/control.h"
#include "common/grid.h"
#include "common/runstate.h"
#include "common/timeseries.h"
#include "sediment/sediment.h"
#include "support/project.h"
#include "tscloop.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

struct Row {
    double time;  // s
    double step;  // s
    double conc1; // size 1
    double conc2; // size 2
};

void lay_series(const std::vector<Row>& rows, bool steps) {
    ntimei = static_cast<int>(rows.size());
    timeisteps = steps ? 1 : 0;
    for (int r = 0; r < ntimei; r++) {
        timeitime[r] = rows[r].time;
        timeistep[r] = rows[r].step;
        timeiconc[r][1] = rows[r].conc1;
        timeiconc[r][2] = rows[r].conc2;
    }
}

const std::vector<Row> SERIES = {
    {0.0, 2.0, 0.001, 0.01},
    {100.0, 4.0, 0.003, 0.03},
    {300.0, 0.0, 0.005, 0.05},
};

} // namespace

// Without G 7 records the inflow cross-section takes the row that lies ahead of the time as it
// stands; so does the time step. Beyond the last row the last one holds, and a row without a
// positive step keeps the running one.
TEST(TscInflow, WithoutSurfacesTakesTheRowAhead) {
    struct Case {
        double time;
        double conc1;
        double conc2;
        double step;
    };
    const Case cases[] = {
        {0.0, 0.003, 0.03, 4.0},    // row 1 lies ahead
        {99.0, 0.003, 0.03, 4.0},   //
        {100.0, 0.005, 0.05, 10.0}, // a time equal to a row's is not ahead of it: row 2, no step
        {250.0, 0.005, 0.05, 10.0}, //
        {400.0, 0.005, 0.05, 10.0}, // beyond the last row: the last row, its step 0 not taken
    };
    ProjectDir project;
    TscReach reach;
    reach.sizes = 2;
    ASSERT_TRUE(build_tsc_reach(reach));
    lay_series(SERIES, true);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.time);
        simtime = c.time;
        timestep = 10.0;
        sedtimeseries(true);
        for (int j = 2; j <= ynumber; j++) {
            for (int k = 2; k <= znumber; k++) {
                EXPECT_EQ(conc[1][1][j][k], c.conc1);
                EXPECT_EQ(conc[2][1][j][k], c.conc2);
            }
        }
        EXPECT_EQ(timestep, c.step);
    }
}

// On the G 7 inflow surfaces the concentration is linear in time between the rows, held at the
// first row before it and at the last row after it; outflow records and other sides are left.
TEST(TscInflow, SurfacesInterpolateInTime) {
    struct Case {
        double time;
        double conc1;
    };
    const Case cases[] = {
        {0.0, 0.001},    {50.0, 0.002},  {100.0, 0.003},
        {250.0, 0.0045}, {300.0, 0.005}, {900.0, 0.005},
    };
    ProjectDir project;
    TscReach reach;
    reach.sizes = 2;
    ASSERT_TRUE(build_tsc_reach(reach));
    lay_series(SERIES, false);
    IONo = 4;
    IO[1] = InOutSurface{0, 1, 2, 3, 2, znumber, 0, 0, 1.0, 0, 0, 0, 0}; // part of the inflow end
    IO[2] = InOutSurface{0, -2, 3, 4, 2, 3, 0, 0, 1.0, 0, 0, 0, 0};      // the left bank
    IO[3] = InOutSurface{1, -1, 2, ynumber, 2, znumber, 0, 0, 1.0, 0, 0, 0, 0}; // outflow
    IO[4] = InOutSurface{0, 3, 2, 3, 2, 3, 0, 0, 1.0, 0, 0, 0, 0}; // the surface: nothing
    for (const Case& c : cases) {
        SCOPED_TRACE(c.time);
        simtime = c.time;
        timestep = 10.0;
        sedtimeseries(true);
        EXPECT_NEAR(conc[1][1][2][2], c.conc1, 1e-15);
        EXPECT_NEAR(conc[2][1][3][znumber], 10.0 * c.conc1, 1e-14);
        EXPECT_NEAR(conc[1][4][ynumber + 1][3], c.conc1, 1e-15);
        EXPECT_EQ(conc[1][1][4][2], 0.0);           // outside the surface
        EXPECT_EQ(conc[1][xnumber + 1][2][2], 0.0); // the outflow record
        EXPECT_EQ(conc[1][2][3][znumber + 1], 0.0); // the surface record
        EXPECT_EQ(timestep, 10.0);                  // the rows carry no time step
    }
}

// A series of one row holds at all times.
TEST(TscInflow, OneRowHoldsAlways) {
    ProjectDir project;
    ASSERT_TRUE(build_tsc_reach(TscReach{}));
    lay_series({{50.0, 3.0, 0.002, 0.0}}, true);
    for (const double time : {0.0, 50.0, 500.0}) {
        simtime = time;
        sedtimeseries(true);
        EXPECT_EQ(conc[1][1][3][3], 0.002);
        EXPECT_EQ(timestep, 3.0);
    }
    IONo = 1;
    IO[1] = InOutSurface{0, 1, 2, ynumber, 2, znumber, 0, 0, 1.0, 0, 0, 0, 0};
    conc[1][1][3][3] = 0.0;
    sedtimeseries(true);
    EXPECT_EQ(conc[1][1][3][3], 0.002);
}

// A file that mixes I rows (sediment sizes) with M rows (time steps, and the components in the
// slots where I rows keep the sizes): the sizes follow the I rows alone, the time step the M rows
// alone, each read step-wise from its own rows ahead of the time, or linear in time between its
// own rows on a G 7 surface.
TEST(TscInflow, MixedRowsGiveSizesAndStepsFromTheirOwnRows) {
    struct Case {
        double time;
        double conc1; // step-wise, without surfaces
        double step;
        double linear; // on a G 7 inflow surface
    };
    const Case cases[] = {
        {0.0, 0.003, 6.0, 0.001},   // before the first rows: the second row of each kind
        {60.0, 0.003, 6.0, 0.0022}, // I 100 and M 150 ahead
        {120.0, 0.005, 6.0, 0.0034},
        {170.0, 0.005, 6.0, 0.0044}, // past the last M row: it holds
    };
    ProjectDir project;
    TscReach reach;
    reach.sizes = 2;
    ASSERT_TRUE(build_tsc_reach(reach));
    // I 0, M 50, I 100, M 150, I 200; the M rows' slot 1 holds a component at 7 and 9.
    lay_series({{0.0, 0.0, 0.001, 0.01},
                {50.0, 4.0, 7.0, 0.0},
                {100.0, 0.0, 0.003, 0.03},
                {150.0, 6.0, 9.0, 0.0},
                {200.0, 0.0, 0.005, 0.05}},
               true);
    for (int r = 0; r < ntimei; r++) {
        series_mark_row(r, r % 2 == 0 ? 'I' : 'M');
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.time);
        IONo = 0;
        simtime = c.time;
        timestep = 10.0;
        sedtimeseries(true);
        EXPECT_EQ(conc[1][1][3][3], c.conc1);
        EXPECT_EQ(timestep, c.step);
        IONo = 1;
        IO[1] = InOutSurface{0, 1, 2, ynumber, 2, znumber, 0, 0, 1.0, 0, 0, 0, 0};
        sedtimeseries(true);
        EXPECT_NEAR(conc[1][1][3][3], c.linear, 1e-15);
    }
    IONo = 0;
    series_forget_rows();
}

// F 174 (second value): the inflow cross-section takes the last interior one's concentrations
// before every F174-th step (never the first), or only before the last step when negative.
TEST(TscInflow, RecirculatesTheOutflowConcentrations) {
    struct Case {
        int interval;
        int steps;
        std::vector<int> copies;
    };
    const Case cases[] = {
        {3, 10, {3, 6, 9}},
        {5, 12, {5, 10}},
        {-2, 10, {9}},
        {0, 10, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.interval);
        ProjectDir project;
        ASSERT_TRUE(build_tsc_reach(TscReach{}));
        F174b = c.interval;
        std::vector<int> copies;
        for (int step = 0; step < c.steps; step++) {
            for (int j = 2; j <= ynumber; j++) {
                for (int k = 2; k <= znumber; k++) {
                    conc[1][xnumber][j][k] = 0.001 * (step + 1) * j * k;
                    conc[1][1][j][k] = 0.0;
                }
            }
            sedrecirculation(step, c.steps);
            if (conc[1][1][3][4] != 0.0) {
                copies.push_back(step);
                for (int j = 2; j <= ynumber; j++) {
                    for (int k = 2; k <= znumber; k++) {
                        EXPECT_EQ(conc[1][1][j][k], conc[1][xnumber][j][k]);
                    }
                }
            }
        }
        EXPECT_EQ(copies, c.copies);
    }
}
