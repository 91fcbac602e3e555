// Water-level update by cell continuity: the water volume changes by the net inflow times the
// time step, the shares of the corners, the minimum depth of a corner, the slope limit, the
// inflow end line moved by the water of its columns, the relaxed surface velocity, the time series
// at both ends, the report, surflog and the log failures.
#include "common/arrays.h"
#include "common/columns.h"
#include "common/constants.h"
#include "common/control.h"
#include "common/exitstatus.h"
#include "common/grid.h"
#include "common/log.h"
#include "common/runstate.h"
#include "common/timeseries.h"
#include "flow3d/flow3d.h"
#include "flow3d/surfacegrid.h"
#include "support/fixture.h"
#include "support/project.h"

#include "surface_state.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

using namespace surfacetest;

namespace {

constexpr double ROUNDOFF = 1e-12;

// A flowing channel for the water-level update (F 36 = 1) with a time step of 1 s.
[[nodiscard]] bool level_channel(Channel channel, double velocity = 1.0) {
    const auto given = channel.parameters;
    channel.parameters = [given] {
        surfacemode = 1;
        timestep = 1.0;
        if (given) {
            given();
        }
    };
    return flowing_channel(channel, velocity);
}

// Inflow (kg/s) into the water column (i, j) besides the balanced flow: through its bed face and
// up through every cell into the top cell, the cells below it staying balanced (the level moves
// with the net inflow of the whole column).
void top_inflow(int i, int j, double flux) {
    for (int k = 1; k < znumber; k++) {
        flow3[i][j][k] += flux;
    }
}

double top(int i, int j) {
    return zc[i][j][znumber];
}

} // namespace

// Continuity: whatever the shares of the corners (equal, or leaning downstream in fast flow),
// the water volume changes by the net inflow of the top cells times the time step. The inflow
// enters cells 4 and 5, whose corners lie on grid lines 3 to 5; the cells 3 to 6 hold every
// column that moves.
TEST(WaterLevel, VolumeChangeIsNetInflowTimesTimeStep) {
    struct Case {
        int upwind;      // F 58 fourth value
        double velocity; // m/s
    };
    for (const Case c : {Case{0, 1.0}, Case{1, 1.0}, Case{1, 4.0}}) {
        ProjectDir project;
        ASSERT_TRUE(level_channel(straight_channel(), c.velocity));
        surfaceopt4 = c.upwind;
        const double before = water_volume(3, xnumber);
        double inflow = 0.0; // kg/s
        for (const int i : {4, 5}) {
            for (int j = 2; j <= ynumber; j++) {
                const double flux = 50.0 * (i + j) * (j == 3 ? -1.0 : 1.0);
                top_inflow(i, j, flux);
                inflow += flux;
            }
        }
        waterlevel3d();
        EXPECT_NEAR(water_volume(3, xnumber) - before, inflow * timestep / WATER_DENSITY, 1e-9)
            << c.upwind << " " << c.velocity;
    }
}

// The shares of the corners of one cell with an inflow: a quarter each with equal shares; twice
// that at the bank line, which only two cells share; in fast flow (Froude number above 1) the
// downstream corners take nearly all; in water at rest the upwind shares are equal. Shares that
// differ along a grid line i lay on it a saw-tooth that no column sees, the alternating sum of
// its levels weighted with the plan areas its points hold (0.1 (down - up) times a column's
// area), and the update takes it off the line again: every point of the two lines i of the cell
// moves by that sum over the line's area, (xnumber - 1) columns, down at the downstream corner
// and up at the upstream one. What the cell's columns see, the sum of the two corners on each
// line, stays 0.1 (down + up).
TEST(WaterLevel, CornerShares) {
    struct Case {
        int upwind;
        double velocity; // 0: water at rest
        int j;           // the cell (4, j)
        double share[4]; // of corners (4, j), (4, j-1), (3, j), (3, j-1)
    };
    // Fast flow along the grid lines: both diagonals (2, 0.5) and (2, -0.5) m carry 8 m2/s; the
    // offset is 4 m/s x 0.02 x 2.5 m.
    const double offset = 0.2 + 1e-7 + 1e-10;
    const double down = (8.0 + offset) / (16.0 + 4.0 * offset);
    const double up = offset / (16.0 + 4.0 * offset);
    const Case cases[] = {
        {0, 1.0, 3, {0.25, 0.25, 0.25, 0.25}},
        {0, 1.0, 2, {0.25, 0.5, 0.25, 0.5}},
        {1, 4.0, 3, {down, down, up, up}},
        {1, 0.0, 3, {0.25, 0.25, 0.25, 0.25}},
    };
    for (const Case& c : cases) {
        ProjectDir project;
        if (c.velocity > 0.0) {
            ASSERT_TRUE(level_channel(straight_channel(), c.velocity));
        } else {
            Channel channel = straight_channel();
            channel.parameters = [] {
                surfacemode = 1;
                timestep = 1.0;
            };
            ASSERT_TRUE(still_channel(channel));
            IO[1].Q = IO[2].Q = 1.0; // the given discharges balance; no water moves yet
        }
        surfaceopt4 = c.upwind;
        top_inflow(4, c.j, 100.0); // 0.1 m over the 1 m2 column in 1 s
        waterlevel3d();
        const int pi[4] = {4, 4, 3, 3};
        const int pj[4] = {c.j, c.j - 1, c.j, c.j - 1};
        const double sawtooth = 0.1 * (c.share[0] - c.share[2]) / (xnumber - 1); // m
        for (int x = 0; x < 4; x++) {
            const double taken = (pi[x] == 4 ? 1.0 : -1.0) * sawtooth;
            EXPECT_NEAR(top(pi[x], pj[x]) - 1.0, 0.1 * c.share[x] - taken, 1e-12) << x;
        }
        for (int i = 1; i <= xnumber; i++) {
            if (i != 3 && i != 4) {
                const double taken = (i % 2 == 0 ? 1.0 : -1.0) * sawtooth;
                EXPECT_NEAR(top(i, c.j) - 1.0, -taken, 1e-12) << i;
                EXPECT_NEAR(top(i, c.j - 1) - 1.0, -taken, 1e-12) << i;
            }
        }
    }
}

// A corner column whose water above its base would fall below F 108 keeps exactly F 108.
TEST(WaterLevel, CornerKeepsTheMinimumDepth) {
    ProjectDir project;
    ASSERT_TRUE(level_channel(straight_channel()));
    surfaceopt4 = 0;
    top_inflow(4, 3, -4000.0); // 4 m down: a quarter of it would empty each corner
    waterlevel3d();
    for (const int i : {3, 4}) {
        for (const int j : {2, 3}) {
            EXPECT_NEAR(top(i, j) - zc[i][j][1], F108value, 1e-12);
        }
    }
}

// F 57: in slow flow the surface between two neighbouring grid points rises by at most the
// slope limit times their distance; a step of 0.05 m over 10 m with the limit 0.001 ends as
// 0.01 m, each side moving half the excess. Fast flow (Froude number squared above 0.5) keeps
// the step. Only the cells 2 < i < xnumber - 1 are limited: here cross-section 3. A single
// raised grid line also holds a saw-tooth along i that no column sees, which the update takes
// off every line i; the columns, the mean of their corners, show the limit as it was laid: the
// points 1.0, 1.02, 1.03, 1.0, 1.0 along i (1.0, 1.0, 1.05, 1.0, 1.0 unlimited).
TEST(WaterLevel, SlopeLimit) {
    for (const double velocity : {1.0, 3.0}) {
        ProjectDir project;
        Channel channel = straight_channel();
        channel.xnumber = 5;
        channel.length = 40.0;
        channel.width = 1000.0; // 250 m across: no limit between the points of a grid line
        ASSERT_TRUE(level_channel(channel, velocity));
        surfacelevelF57 = 0.001;
        // Plan lengths of the grid-line segments, as the flow iteration fills them.
        for (int i = 1; i <= xnumber; i++) {
            for (int j = 1; j <= ynumber; j++) {
                gridlengthi[i][j] = 10.0;
                gridlengthj[i][j] = 250.0;
            }
        }
        for (int j = 1; j <= ynumber; j++) {
            set_column_top(3, j, 1.05);
        }
        metric();
        waterlevel3d();
        const bool limited = velocity < 2.0;
        const double laid[2][5] = {{1.0, 1.0, 1.05, 1.0, 1.0}, {1.0, 1.02, 1.03, 1.0, 1.0}};
        for (int i = 2; i <= xnumber; i++) {
            for (int j = 2; j <= ynumber; j++) {
                const double level = 0.5 * (laid[limited][i - 2] + laid[limited][i - 1]);
                EXPECT_NEAR(grid_level(i, j), level, 1e-9) << i << " " << j;
            }
        }
    }
}

// The inflow end line moves with the water of the first cross-section's columns and with
// nothing else, whatever the surfaces of the ends (none, G 7 records, F 107): in the balanced
// flow of the channel, whose line 2 slopes across, it stays where it is (a level of its own,
// line 2 plus the friction head of the inflow, would store 2.5 mm over the end cells that no
// face brought); water entering the first columns raises it and the reach stores exactly that
// water. The end line is read through the first columns, the mean of their corners: the line 2
// laid sloping across holds a saw-tooth along i that no column sees, which the update takes off
// every line i, the end line with it.
TEST(WaterLevel, InflowEndLineKeepsTheWaterOfItsColumns) {
    struct Case {
        int surfaces; // G 7 records
        int f107;
        double inflow; // kg/s into each column of the first cross-section
    };
    for (const Case c :
         {Case{0, 0, 0.0}, Case{2, 0, 0.0}, Case{2, 1, 0.0}, Case{0, 0, 30.0}, Case{2, 0, -20.0}}) {
        SCOPED_TRACE(c.surfaces * 1000 + c.f107 * 100 + c.inflow);
        ProjectDir project;
        Channel channel = straight_channel();
        channel.parameters = [c] {
            manningall = 40.0;
            F107switch = c.f107;
            IONo = c.surfaces;
            IO[1] = {0, 1, 2, ynumber, 2, znumber, 0, 0, 2.0, 0.0, 0.0, 0.0, 0};
            IO[2] = {1, -1, 2, ynumber, 2, znumber, 0, 0, 2.0, 0.0, 0.0, 0.0, 0};
        };
        ASSERT_TRUE(level_channel(channel));
        surfaceopt4 = 0;
        // Grid line 2 slopes across the channel.
        for (int j = 1; j <= ynumber; j++) {
            set_column_top(2, j, 1.0 + 0.002 * (j - 1));
        }
        metric();
        std::vector<double> before;
        for (int j = 2; j <= ynumber; j++) {
            before.push_back(grid_level(2, j));
        }
        const double water = water_volume(2, xnumber); // m3
        double inflow = 0.0;                           // kg/s
        for (int j = 2; j <= ynumber; j++) {
            top_inflow(2, j, c.inflow);
            inflow += c.inflow;
        }
        const std::vector<double> fractions = level_fractions();
        waterlevel3d();
        EXPECT_NEAR(water_volume(2, xnumber) - water, inflow * timestep / WATER_DENSITY, 1e-9);
        for (int j = 2; j <= ynumber; j++) {
            const double rise = grid_level(2, j) - before[j - 2];
            if (c.inflow == 0.0) {
                EXPECT_NEAR(rise, 0.0, ROUNDOFF) << j;
            } else {
                EXPECT_GT(rise * c.inflow, 0.0) << j;
            }
        }
        const std::vector<double> after = level_fractions();
        for (std::size_t n = 0; n < after.size(); n++) {
            EXPECT_NEAR(after[n], fractions[n], 1e-9);
        }
    }
}

// The level moves with the net inflow of the whole column: water that a side face brings into
// the bed cell, a middle cell or the top cell of column (4, 3), and takes from column (3, 3),
// moves the grid points alike, as the inner iterations of a step leave the lower cells out of
// balance as well as the top one. Taken from the top cell alone, the water entering below it
// would pass no face the level sees.
TEST(WaterLevel, LevelFollowsTheColumnWhicheverCellTheWaterEnters) {
    std::vector<double> levels[3];
    int n = 0;
    for (const int level : {2, 4, -1}) {
        ProjectDir project;
        ASSERT_TRUE(level_channel(straight_channel()));
        const int k = level > 0 ? level : znumber;
        flow1[3][3][k] += 100.0; // kg/s, 0.1 m over the 1 m2 column in 1 s
        waterlevel3d();
        for (int i = 2; i <= 5; i++) {
            for (int j = 1; j <= ynumber; j++) {
                levels[n].push_back(top(i, j));
            }
        }
        n++;
    }
    // Grid line 4 rises and line 2 falls (line 3 lies between the two columns).
    ASSERT_GT(levels[2][2 * ynumber + 2] - levels[2][2], 0.01);
    for (std::size_t p = 0; p < levels[0].size(); p++) {
        EXPECT_NEAR(levels[0][p], levels[2][p], 1e-12) << p;
        EXPECT_NEAR(levels[1][p], levels[2][p], 1e-12) << p;
    }
}

// F 58 eighth value: the vertical velocity of a top cell relaxes towards the speed of the
// surface over it (here 0.1 m/s from 100 kg/s through its lower face); not at all by default.
TEST(WaterLevel, TopVelocityRelaxesTowardsTheSurfaceSpeed) {
    for (const double relaxation : {0.0, 0.5}) {
        ProjectDir project;
        ASSERT_TRUE(level_channel(straight_channel()));
        surfacecoef8 = relaxation;
        zvel[4][3][znumber] = 0.3;
        top_inflow(4, 3, 100.0);
        waterlevel3d();
        EXPECT_NEAR(zvel[4][3][znumber], relaxation * 0.1 + (1.0 - relaxation) * 0.3, 1e-9);
    }
}

// The same fast flow turned by 180 degrees (grid and velocity) shares a cell's rise among its
// corners in the same way: the shares depend on the flow across the cell, not on the axes.
TEST(WaterLevel, SharesDoNotDependOnTheOrientation) {
    double rises[2][4];
    for (const bool turned : {false, true}) {
        ProjectDir project;
        ASSERT_TRUE(level_channel(straight_channel(), 4.0));
        if (turned) {
            for (int i = 0; i <= xnumber + 1; i++) {
                for (int j = 0; j <= ynumber + 1; j++) {
                    xc[i][j] = -xc[i][j];
                    yc[i][j] = -yc[i][j];
                    for (int k = 0; k <= znumber + 1; k++) {
                        xvel[i][j][k] = -xvel[i][j][k];
                        yvel[i][j][k] = -yvel[i][j][k];
                    }
                }
            }
            metric();
            sbound();
            rhiechow();
        }
        top_inflow(4, 3, 100.0);
        waterlevel3d();
        const int pi[4] = {4, 4, 3, 3};
        const int pj[4] = {3, 2, 3, 2};
        for (int x = 0; x < 4; x++) {
            rises[turned][x] = top(pi[x], pj[x]) - 1.0;
        }
    }
    for (int x = 0; x < 4; x++) {
        EXPECT_NEAR(rises[1][x], rises[0][x], 1e-12) << x;
        EXPECT_GT(rises[1][x], 0.0);
    }
}

// Time series: the upstream level interpolated at the advanced simulated time (unless F 107 is
// set, or the next row gives no level: the inflow end line then keeps the level its balanced
// columns give it), the downstream level on
// the wet points of the outflow line. After the first time the inflow ghosts carry the
// discharge of the series, interpolated between two rows that give one, the last row's after
// its time, and otherwise the face flux of the old grid; the outflow follows its own discharge
// where no level is held there (a held level is the one condition of the outflow end).
TEST(WaterLevel, TimeSeriesAtBothEnds) {
    struct Case {
        double t; // s, before the call
        int f107;
        double in[2];      // upstream levels of the two rows, m
        double flow[2][2]; // inflow and outflow discharges of the two rows, m3/s
        double upstream;   // expected level of grid line 1; 0: the level it had
        double inflow;     // expected discharges after the call, kg/s; outflow 0: not checked
        double outflow;
        bool held = true; // the rows hold the outflow level (0.9 rising to 1.1 m)
    };
    const double Q = 2000.0; // the channel's own discharge, kg/s
    const Case cases[] = {
        {49.0, 0, {1.2, 1.4}, {{0.0, 0.0}, {0.0, 0.0}}, 1.3, Q, 0.0},
        {49.0, 1, {1.2, 1.4}, {{0.0, 0.0}, {0.0, 0.0}}, 0.0, Q, 0.0},
        {49.0, 0, {1.2, -1.0}, {{0.0, 0.0}, {0.0, 0.0}}, 0.0, Q, 0.0},
        {49.0, 0, {-1.0, -1.0}, {{1.0, 1.0}, {2.0, 2.0}}, 0.0, 1500.0, 0.0},
        {49.0, 0, {-1.0, -1.0}, {{1.0, 1.0}, {2.0, 2.0}}, 0.0, 1500.0, 1500.0, false},
        {200.0, 0, {-1.0, -1.0}, {{1.0, 2.5}, {3.0, 1.5}}, 0.0, 3000.0, 0.0},
        {200.0, 0, {-1.0, -1.0}, {{1.0, 2.5}, {3.0, 1.5}}, 0.0, 3000.0, 1500.0, false},
        // At the last time itself the last row's discharge, as just before and after it.
        {99.0, 0, {-1.0, -1.0}, {{1.0, 2.5}, {3.0, 1.5}}, 0.0, 3000.0, 0.0},
    };
    for (const Case& c : cases) {
        ProjectDir project;
        Channel channel = straight_channel();
        channel.parameters = [c] { F107switch = c.f107; };
        ASSERT_TRUE(level_channel(channel));
        simtime = c.t;
        ntimei = 2;
        for (int n = 0; n < 2; n++) {
            timeitime[n] = 100.0 * n;
            timeilevel1[n] = c.in[n];
            timeilevel2[n] = !c.held ? -1.0 : n == 0 ? 0.9 : 1.1;
            timeiflow[n][0] = c.flow[n][0];
            timeiflow[n][1] = c.flow[n][1];
        }
        const double start = grid_level(2, 3);
        waterlevel3d();
        EXPECT_DOUBLE_EQ(simtime, c.t + 1.0);
        const double later = std::min(c.t + 1.0, 100.0) / 100.0;
        for (int j = 1; j <= ynumber; j++) {
            // An end line the series does not hold is read through its columns: the shares of
            // the update lay on the lines i a saw-tooth no column sees, which it takes off again.
            if (c.upstream > 0.0) {
                EXPECT_NEAR(top(1, j), c.upstream, 1e-7) << j;
            } else if (j >= 2) {
                EXPECT_NEAR(grid_level(2, j), start, 1e-7) << j;
            }
            if (c.held) {
                EXPECT_NEAR(top(xnumber, j), 0.9 + 0.2 * later, 1e-9) << j;
            }
        }
        EXPECT_NEAR(end_discharge(1, 1, FlowDims::ThreeD), c.inflow, 1e-8);
        if (c.outflow > 0.0) {
            EXPECT_NEAR(end_discharge(xnumber, xnumber + 1, FlowDims::ThreeD), c.outflow, 1e-8);
        }
    }
}

// A time series may lay water-quality rows (M) between and before its hydrograph (I rows): the
// flow takes its discharges from the I rows alone, and up to the first of them the ends keep the
// discharge they carry, as a file without the M rows would have them. Rows: M at 0 and 40 s, I
// at 100 s (1.5 m3/s) and 200 s (3 m3/s), or the I rows alone. Taken from the first row of any
// kind, an M row at 0 s let the I rows govern from the first step, laying the 1.5 m3/s of 100 s on
// the inflow at 50 s.
TEST(WaterLevel, DischargesOfTheSeriesStartWithItsFirstDischargeRow) {
    struct Case {
        double t;      // s, before the call of 1 s
        bool quality;  // M rows at 0 and 40 s before the I rows
        double inflow; // expected inflow after the call, kg/s
    };
    const double Q = 2000.0; // the channel's own discharge, kg/s
    // After 100 s the discharge is linear in time between the I rows: 1.5 + 1.5 (t - 100) / 100.
    auto hydrograph = [](double t) { return 1000.0 * (1.5 + 1.5 * (t - 100.0) / 100.0); };
    const Case cases[] = {
        {49.0, true, Q},
        {49.0, false, Q},
        {98.0, true, Q},
        {149.0, true, hydrograph(150.0)},
        {149.0, false, hydrograph(150.0)},
        {250.0, true, 3000.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "t = " << c.t << (c.quality ? ", M rows first" : ""));
        ProjectDir project;
        ASSERT_TRUE(level_channel(straight_channel()));
        simtime = c.t;
        lay_hydrograph_after_quality_rows(c.quality);
        waterlevel3d();
        EXPECT_NEAR(end_discharge(1, 1, FlowDims::ThreeD), c.inflow, 1e-8);
    }
}

// A level held at the outflow is a condition on the outflow: the end columns keep the held level,
// and what they receive beyond the water that keeps it leaves through the outflow face. In the
// balanced flow of the channel the held level rises (falls) in one step of 1 s: the reach beyond
// the inflow's column stores (gives) exactly the water under the end columns' move, and the end
// line stands at the held level.
TEST(WaterLevel, HeldOutflowLevelPassesWhatTheEndColumnsDoNotKeep) {
    for (const double move : {0.01, -0.02}) { // m
        ProjectDir project;
        ASSERT_TRUE(level_channel(straight_channel()));
        surfaceopt4 = 0;
        double endarea = 0.0; // m2
        for (int j = 2; j <= ynumber; j++) {
            endarea += planarea[xnumber][j];
        }
        const double level = top(xnumber, 3) + move;    // m
        const double before = water_volume(2, xnumber); // m3
        simtime = 10.0;
        ntimei = 2;
        for (int n = 0; n < 2; n++) {
            timeitime[n] = 1000.0 * n;
            timeilevel1[n] = -1.0;
            timeilevel2[n] = level;
            timeiflow[n][0] = timeiflow[n][1] = 0.0;
        }
        waterlevel3d();
        EXPECT_NEAR(water_volume(2, xnumber) - before, move * endarea, 1e-9) << move;
        for (int j = 1; j <= ynumber; j++) {
            EXPECT_NEAR(top(xnumber, j), level, 1e-12) << move << " " << j;
        }
    }
}

// The outflow faces under a held outflow level, the one routine of the 3D and depth-averaged
// updates: every end column takes in, besides the balanced flow, the water that lifts (lowers)
// its end line to the held level in the step of 1 s, and the outflow face carries the inflow
// less what the end columns keep.
TEST(WaterLevel, HeldOutflowFacesPassWhatTheEndColumnsDoNotKeep) {
    for (const double move : {0.01, -0.02}) { // m
        ProjectDir project;
        ASSERT_TRUE(level_channel(straight_channel()));
        const double inflow = end_discharge(1, 1, FlowDims::ThreeD); // kg/s
        double kept = 0.0;                                           // kg/s
        for (int j = 2; j <= ynumber; j++) {
            kept += WATER_DENSITY * move * planarea[xnumber][j] / timestep;
        }
        hold_outflow_faces(top(xnumber, 3) + move, FlowDims::ThreeD);
        EXPECT_NEAR(section_flux(xnumber, FlowDims::ThreeD), inflow - kept, 1e-6 * inflow) << move;
        for (int j = 2; j <= ynumber; j++) {
            double outflow = 0.0; // kg/s, column (xnumber, j)
            for (int k = 2; k <= znumber; k++) {
                outflow += flow1[xnumber][j][k];
            }
            EXPECT_NEAR(outflow, inflow / (ynumber - 1) - kept / (ynumber - 1), 1e-6 * inflow)
                << move << " " << j;
        }
    }
}

// The report on printed iterations, and surflog: emptied on the first outer iteration, kept
// afterwards, and not touched on iterations that are not printed.
// Held end levels lay no odd-even mode on the grid points. A column's depth is the mean of its
// four corners, so a saw-tooth of the points along the flow changes no depth and nothing in the
// flow holds it back; the update takes it off every grid line i (the alternating sum of the
// point levels weighted with the plan areas they hold; the channel's surface at the start
// is seeded with 1 cm of it). Levels held at both ends, far from those the update leaves there
// while the top cells fill and drain unevenly, must lay none again (to round-off), on an even
// and on an uneven, skewed grid, and be met at the end lines.
TEST(WaterLevel, HeldLevelsLayNoOddEvenModeOnThePoints) {
    for (const bool skewed : {false, true}) {
        ProjectDir project;
        ASSERT_TRUE(level_channel(skewed ? skewed_channel() : straight_channel()));
        surfaceopt4 = 0;
        for (int i = 1; i <= xnumber; i++) {
            for (int j = 1; j <= ynumber; j++) {
                set_column_top(i, j, top(i, j) + (i % 2 == 0 ? 0.01 : -0.01));
            }
        }
        metric();
        auto open = [](int p, int q) { return celltype[p][q][znumber] != 0; };
        auto oddeven = [&](int j) {
            double sum = 0.0; // m3
            for (int i = 1; i <= xnumber; i++) {
                sum += (i % 2 == 0 ? 1.0 : -1.0) * point_plan_area(i, j, open) * top(i, j);
            }
            return sum;
        };
        std::vector<double> before;
        for (int j = 1; j <= ynumber; j++) {
            before.push_back(oddeven(j));
        }
        for (int i = 2; i <= xnumber; i++) {
            for (int j = 2; j <= ynumber; j++) {
                top_inflow(i, j, 40.0 * ((i * 7 + j * 3) % 5 - 2)); // kg/s
            }
        }
        const double inlevel = top(1, 3) + 0.05;        // m
        const double outlevel = top(xnumber, 3) - 0.04; // m
        simtime = 10.0;
        ntimei = 2;
        for (int n = 0; n < 2; n++) {
            timeitime[n] = 1000.0 * n;
            timeilevel1[n] = inlevel;
            timeilevel2[n] = outlevel;
            timeiflow[n][0] = timeiflow[n][1] = 0.0;
        }
        waterlevel3d();
        for (int j = 1; j <= ynumber; j++) {
            EXPECT_GT(std::fabs(before[j - 1]), 1e-6) << skewed << " " << j;
            EXPECT_NEAR(oddeven(j), 0.0, 1e-9) << skewed << " " << j;
            EXPECT_NEAR(top(1, j), inlevel, 1e-12) << skewed << " " << j;
            EXPECT_NEAR(top(xnumber, j), outlevel, 1e-12) << skewed << " " << j;
        }
    }
}

// The patterns of the grid points that no column sees are taken off whole, and nothing else:
// a checkerboard, a saw-tooth along the lines i or across them (with an amplitude that varies
// from line to line) and their sum, 1 cm, laid on the channel together with the rise of one
// column shared equally among its corners (0.1 m of water, each corner taking a quarter of it
// times the column's plan area over the area it holds). Each open column keeps the mean of its
// corners and the reach its water, to round-off, and the points end where the damping of the
// unseeded surface left them plus the column's rise as it was laid: the rise holds no unseen
// pattern. A blocked column on the bank cuts the bank line into stretches, each damped by itself
// (a saw-tooth on one of them alone is a pattern no column sees), and
// a floor (each point may sink 4 mm) stops a stretch's move where its first point reaches it.
TEST(WaterLevel, UnseenPointPatternsLeaveAndNothingElse) {
    struct Row {
        const char* name;
        double alongi;  // amplitude (m) of (-1)^i g(j)
        double acrossj; // amplitude (m) of (-1)^j h(i)
        bool skewed;
        bool blocked; // column (5, 2) on the bank holds no water
        double room;  // m each point may sink, 0: no floor
    };
    const Row rows[] = {
        {"checkerboard", 0.01, 0.0, false, false, 0.0}, {"along i", 0.01, 0.0, false, false, 0.0},
        {"across j", 0.0, 0.01, true, false, 0.0},      {"both", 0.01, 0.01, true, false, 0.0},
        {"blocked box", 0.01, 0.01, false, true, 0.0},  {"floor", 0.01, 0.0, false, false, 0.004},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        ProjectDir project;
        ASSERT_TRUE(level_channel(row.skewed ? skewed_channel() : straight_channel()));
        const bool checker = std::string(row.name) == "checkerboard";
        const auto open = [&row](int i, int j) {
            return celltype[i][j][znumber] != 0 && !(row.blocked && i == 5 && j == 2);
        };
        const auto damp = [&](std::vector<double>& levels) {
            for (int i = 1; i <= xnumber; i++) {
                for (int j = 1; j <= ynumber; j++) {
                    set_column_top(i, j, levels[static_cast<std::size_t>(i * (ynumber + 2) + j)]);
                }
            }
            damp_unseen_level_modes(
                open, [&row](int, int) { return row.room > 0.0 ? row.room : 1e9; },
                [](int i, int j, double dz) { set_column_top(i, j, top(i, j) + dz); });
            std::vector<double> after(levels.size(), 0.0);
            for (int i = 1; i <= xnumber; i++) {
                for (int j = 1; j <= ynumber; j++) {
                    after[static_cast<std::size_t>(i * (ynumber + 2) + j)] = top(i, j);
                }
            }
            return after;
        };
        std::vector<double> start(static_cast<std::size_t>((xnumber + 2) * (ynumber + 2)), 0.0);
        std::vector<double> rise(start.size(), 0.0);
        std::vector<double> seeded(start.size(), 0.0);
        const auto area = [](int i, int j) { return planarea[i][j]; };
        for (int i = 1; i <= xnumber; i++) {
            for (int j = 1; j <= ynumber; j++) {
                const std::size_t at = static_cast<std::size_t>(i * (ynumber + 2) + j);
                start[at] = top(i, j);
                if ((i == 3 || i == 4) && (j == 2 || j == 3)) {
                    rise[at] = 0.25 * 0.1 * area(4, 3) / point_plan_area(i, j, open);
                }
                const double si = i % 2 == 0 ? 1.0 : -1.0;
                const double sj = j % 2 == 0 ? 1.0 : -1.0;
                // Beside the box the bank line is cut in two: its upstream stretch alone.
                const double stretch = row.blocked && j == 1 && i <= 4 ? 0.01 * si : 0.0;
                const double pattern = checker ? row.alongi * si * sj
                                               : row.alongi * si * (1.0 + 0.3 * j) +
                                                     row.acrossj * sj * (1.0 - 0.1 * i) + stretch;
                seeded[at] = start[at] + rise[at] + pattern;
            }
        }
        const auto columns = [&](const std::vector<double>& levels) {
            std::vector<double> means;
            double water = 0.0; // m3 above the datum
            for (int i = 2; i <= xnumber; i++) {
                for (int j = 2; j <= ynumber; j++) {
                    double mean = 0.0;
                    for (int p = i - 1; p <= i; p++) {
                        for (int q = j - 1; q <= j; q++) {
                            mean += 0.25 * levels[static_cast<std::size_t>(p * (ynumber + 2) + q)];
                        }
                    }
                    means.push_back(open(i, j) ? mean : 0.0);
                    water += open(i, j) ? area(i, j) * mean : 0.0;
                }
            }
            means.push_back(water);
            return means;
        };
        const std::vector<double> plain = damp(start);
        const std::vector<double> before = columns(seeded);
        const std::vector<double> damped = damp(seeded);
        const std::vector<double> after = columns(damped);
        for (std::size_t n = 0; n < before.size(); n++) {
            EXPECT_NEAR(after[n], before[n], 1e-12) << n;
        }
        double left = 0.0; // m, largest departure from the unseeded surface plus the rise
        for (int i = 1; i <= xnumber; i++) {
            for (int j = 1; j <= ynumber; j++) {
                const std::size_t at = static_cast<std::size_t>(i * (ynumber + 2) + j);
                if (point_plan_area(i, j, open) > 0.0) {
                    left = std::max(left, std::fabs(damped[at] - plain[at] - rise[at]));
                    if (row.room > 0.0) {
                        EXPECT_GE(damped[at] - seeded[at], -row.room - 1e-12) << i << " " << j;
                    }
                }
            }
        }
        if (row.room > 0.0) {
            // Each line i moves by the 4 mm its points may sink: of the largest saw-tooth, on
            // the bank line j = ynumber, all but that is left.
            EXPECT_NEAR(left, row.alongi * (1.0 + 0.3 * ynumber) - row.room, 1e-9);
        } else {
            EXPECT_LT(left, 1e-11);
        }
    }
}

TEST(WaterLevel, ReportAndSurflog) {
    struct Case {
        long iteration;
        int print;
        bool emptied;
    };
    for (const Case c : {Case{1, 0, true}, Case{2, 0, false}, Case{1, 1, false}}) {
        ProjectDir project;
        ASSERT_TRUE(level_channel(straight_channel()));
        write_file("surflog", "WL(3,2) = 1.000000e+00\n");
        IterCount = c.iteration;
        printflag = c.print;
        waterlevel3d();
        EXPECT_EQ(read_file("surflog").empty(), c.emptied);
        const std::string log = read_file("boogie");
        EXPECT_EQ(log.find("Inflow ratio change for outflow = ") != std::string::npos, c.print == 0)
            << log;
        EXPECT_EQ(log.find("\nFlux1o = 2.000000e+03, Flux1 = ") != std::string::npos, c.print == 0);
        EXPECT_EQ(GridChanged, 0);
    }
}

TEST(WaterLevelDeathTest, FilesThatCannotBeOpened) {
    {
        ProjectDir project;
        ASSERT_TRUE(level_channel(straight_channel()));
        printflag = 0;
        std::filesystem::create_directory("surflog");
        EXPECT_EXIT(waterlevel3d(),
                    ::testing::ExitedWithCode(shell_status(ExitStatus::file_access)),
                    "Cannot open file 'surflog'");
    }
    {
        ProjectDir project;
        ASSERT_TRUE(level_channel(straight_channel()));
        std::filesystem::remove("boogie");
        std::filesystem::create_directory("boogie");
        EXPECT_EXIT(waterlevel3d(),
                    ::testing::ExitedWithCode(shell_status(ExitStatus::file_access)),
                    "status: cannot open file 'boogie' \\)");
    }
}
