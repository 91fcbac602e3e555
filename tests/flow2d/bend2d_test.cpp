// Depth-averaged flow on grids that do not run along x, run as a user runs it: the project's
// control and koordina files are written and the batch driver computes the flow (step W with
// F 44 = 1). A rectangular channel with a flat bed turns to the left round a circular bend
// between two straight reaches; the grid follows the bend, so that its cross-sections are
// radial there and no longer normal to x.
//
// Checks from physics:
// - continuity: the discharge through every cross-section equals the inflow;
// - in the developed part of a bend the water surface rises towards the outer bank by
//   U^2 B / (g R) (the radial pressure gradient balances the centripetal acceleration,
//   dz/dr = U^2 / (g r), integrated over the width B at the centre-line radius R);
// - in a straight reach away from the bend the level is flat across the channel;
// - a straight channel turned in the plan carries the same flow as along x.
#include "support/channelflow.h"

#include "common/arrays.h"
#include "common/constants.h"
#include "common/control.h"
#include "common/grid.h"
#include "common/runstate.h"
#include "setup/setup.h"
#include "support/project.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ostream>
#include <string>

namespace {

constexpr double PI = 3.14159265358979323846;

struct Bend {
    double angle;  // degrees, turning to the left
    double radius; // m, of the centre line
    int banks;     // K 2 first value: 0 walls on both banks, 1 both frictionless
    bool surfaces; // inflow and outflow through G 7; otherwise the default inflow and outflow
    // Cells along each straight reach and along the bend, and across the channel.
    int straightcells;
    int bendcells;
    int acrosscells;
    int model = 0;        // F 24: 0 standard k-epsilon, 7 friction law without k
    double heading = 0.0; // degrees from x of the inflow reach (the whole grid turned)
};

// The channel of every case: 2 m wide, a flat bed at 0 m, 0.25 m deep at the outlet (W 1),
// 0.3 m3/s, straight reaches of 8 m before and after the bend.
constexpr double WIDTH = 2.0;     // m
constexpr double DEPTH = 0.25;    // m
constexpr double DISCHARGE = 0.3; // m3/s
constexpr double STRAIGHT = 8.0;  // m
constexpr int LEVELS = 6;         // vertical grid lines

// Plan position of the centre line at grid line i (1..) and the unit vector towards the left
// bank there: the inflow reach along x, the bend round the centre (STRAIGHT, R), the outflow
// reach along the tangent at the bend's end.
void centre_line(const Bend& bend, int i, double& x, double& y, double& leftx, double& lefty) {
    const int ns = bend.straightcells;
    const int nb = bend.bendcells;
    const double turn = bend.angle * PI / 180.0;
    const int n = i - 1;
    if (n <= ns || nb == 0) {
        x = STRAIGHT * n / ns; // a channel without a bend is one long straight reach
        y = 0.0;
        leftx = 0.0;
        lefty = 1.0;
        return;
    }
    const double a = turn * std::min(n - ns, nb) / nb;
    x = STRAIGHT + bend.radius * std::sin(a);
    y = bend.radius * (1.0 - std::cos(a));
    leftx = -std::sin(a);
    lefty = std::cos(a);
    if (n > ns + nb) {
        const double along = STRAIGHT * (n - ns - nb) / ns;
        x += along * std::cos(turn);
        y += along * std::sin(turn);
    }
}

// control and koordina of the bend: grid lines j = 1 (right bank) .. ynumber (left bank).
void write_bend_project(const Bend& bend) {
    const int X = 2 * bend.straightcells + bend.bendcells + 1;
    const int Y = bend.acrosscells + 1;
    char line[256];
    std::string control = "T  depth-averaged flow through a bend\n";
    std::snprintf(line, sizeof line, "G 1 %d %d %d 1\n", X, Y, LEVELS);
    control += line;
    control += "G 3 0.0 10.0 30.0 55.0 80.0 100.0\n";
    if (bend.surfaces) {
        std::snprintf(line, sizeof line, "G 7 0 1 2 %d 2 %d 0 0 %g 0.0 0.0 0.0\n", Y, LEVELS,
                      DISCHARGE);
        control += line;
        std::snprintf(line, sizeof line, "G 7 1 -1 2 %d 2 %d 0 0 %g 0.0 0.0 0.0\n", Y, LEVELS,
                      DISCHARGE);
        control += line;
    }
    std::snprintf(line, sizeof line, "W 1 50.0 %g %g\n", DISCHARGE, DEPTH);
    control += line;
    std::snprintf(line, sizeof line, "W 2 3 1 %d %d\n", X / 2, X);
    control += line;
    control += "K 1 3000 100000\n";
    std::snprintf(line, sizeof line, "K 2 %d 1\n", bend.banks);
    control += line;
    std::snprintf(line, sizeof line, "F 2  W\nF 44 1\nF 24 %d\nF 211 0.0001\n", bend.model);
    control += line;
    write_file("control", control);

    const double heading = bend.heading * PI / 180.0;
    std::string grid;
    for (int i = 1; i <= X; i++) {
        double x = 0.0, y = 0.0, leftx = 0.0, lefty = 0.0;
        centre_line(bend, i, x, y, leftx, lefty);
        for (int j = 1; j <= Y; j++) {
            const double offset = WIDTH * ((j - 1.0) / (Y - 1.0) - 0.5);
            const double px = x + offset * leftx;
            const double py = y + offset * lefty;
            std::snprintf(line, sizeof line, "%d %d %.9f %.9f 0.0\n", i, j,
                          px * std::cos(heading) - py * std::sin(heading),
                          px * std::sin(heading) + py * std::cos(heading));
            grid += line;
        }
    }
    write_file("koordina", grid);
}

// Runs the project as the batch driver does at the start of the program.
void run_bend_project(const Bend& bend) {
    write_bend_project(bend);
    ASSERT_TRUE(scan_grid_sizes(STARTUP_CONTROL_SCAN));
    batch_run();
}

// Angle (degrees) of the centre of column i from the start of the bend.
double column_angle(const Bend& bend, int i) {
    return (i - 1.5 - bend.straightcells) * bend.angle / bend.bendcells;
}

// Rise of the water surface (m) from the column at the left bank (j = ynumber) to that at the
// right bank (j = 2) of cross-section i: the water-level pressure over rho g.
double rise_to_right_bank(int i) {
    return (pressure[i][2][0] - pressure[i][ynumber][0]) / (WATER_DENSITY * GRAVITY);
}

// Largest difference of the water level (m) across the columns of cross-section i.
double level_spread(int i) {
    double low = pressure[i][2][0];
    double high = low;
    for (int j = 3; j <= ynumber; j++) {
        low = std::min(low, pressure[i][j][0]);
        high = std::max(high, pressure[i][j][0]);
    }
    return (high - low) / (WATER_DENSITY * GRAVITY);
}

// Mean depth (m) of the columns of cross-section i.
double section_depth(int i) {
    return 2.0 * section_mean2d(halfdz, i);
}

// Superelevation U^2 B / (g R) of cross-section i (m), U the mean velocity of its flow area.
double superelevation(const Bend& bend, int i) {
    const double U = DISCHARGE / (WIDTH * section_depth(i));
    return U * U * WIDTH / (GRAVITY * bend.radius);
}

void expect_discharge_everywhere() {
    // Converged to F 211 = 1e-4 of the inflow in the sum of the absolute mass defects, so every
    // cross-section carries the discharge within that; 0.1 % is the requirement.
    const double massflux = WATER_DENSITY * DISCHARGE;
    for (int i = 1; i <= xnumber; i++) {
        EXPECT_NEAR(section_flux2d(i), massflux, 1e-3 * massflux) << "cross-section " << i;
    }
}

#ifdef NORUK_COARSE_FIXTURES
// The same proportions on half the cells each way.
constexpr int SCALE = 2;
#else
constexpr int SCALE = 1;
#endif

// The 180-degree bend: centre-line radius 4 m, frictionless banks, G 7 inflow and outflow,
// 124 x 20 cells.
const Bend uturn = {180.0, 4.0, 1, true, 35 / SCALE, 54 / SCALE, 20 / SCALE};

TEST(BendFlow2DConvergence, HalfTurnConservesDischargeAndBanksUpTheOuterSide) {
    ProjectDir project;
    run_bend_project(uturn);
    ASSERT_TRUE(solution_converged()) << read_file("boogie");
    EXPECT_EQ(abortflag, 0);
    EXPECT_EQ(WaterBusy, 0);
    expect_discharge_everywhere();

    int developed = 0;
    double largest = 0.0;
    for (int i = 2; i <= xnumber; i++) {
        const double angle = column_angle(uturn, i);
        if (angle < 60.0 || angle > 120.0) {
            continue;
        }
        developed++;
        // Between the columns beside the banks, not at the banks themselves: their centres lie
        // half a cell inside, which the 30 % leave room for.
        const double expected = superelevation(uturn, i);
        EXPECT_NEAR(rise_to_right_bank(i), expected, 0.3 * expected) << "cross-section " << i;
        largest = std::max(largest, expected);
    }
    EXPECT_GT(developed, 5);

    // Straight reaches: columns at least one channel width from the bend and from the ends of
    // the grid, where the flow runs straight and nothing bends the surface.
    const int away = uturn.straightcells / 4 + 1;
    for (int i = 2; i <= xnumber; i++) {
        const double angle = column_angle(uturn, i);
        const int fromend = std::min(i - 2, xnumber - i);
        const bool straight = angle < 0.0 || angle > uturn.angle;
        const int frombend = angle < 0.0 ? uturn.straightcells + 1 - i
                                         : i - (uturn.straightcells + uturn.bendcells + 1);
        if (straight && fromend >= away && frombend >= away) {
            EXPECT_LT(level_spread(i), 0.05 * largest) << "cross-section " << i;
        }
    }
}

// The 90-degree bend without G 7: centre-line radius 6 m, walls on both banks, the default
// inflow (the discharge of W 1 through the upstream end) and outflow. The outlet faces y, so a
// start velocity along x would carry nothing out of the grid.
const Bend quarter = {90.0, 6.0, 0, false, 35 / SCALE, 40 / SCALE, 20 / SCALE};

TEST(BendFlow2DConvergence, QuarterTurnWithDefaultInflowAndOutflowConservesDischarge) {
    ProjectDir project;
    run_bend_project(quarter);
    ASSERT_TRUE(solution_converged()) << read_file("boogie");
    EXPECT_EQ(abortflag, 0);
    EXPECT_FALSE(log_holds("zero flux out"));
    expect_discharge_everywhere();
    // The flow turns with the channel: it leaves along y.
    const int X = xnumber;
    for (int j = 2; j <= ynumber; j++) {
        EXPECT_GT(yvel[X][j][0], 0.0) << j;
        EXPECT_LT(std::fabs(xvel[X][j][0]), 0.1 * yvel[X][j][0]) << j;
    }
}

// A straight channel laid along x and the same channel turned by 45 degrees: the flow must
// not depend on how the grid lies in the plan. The friction slope (the fall of the water-level
// pressure along the channel) and the speed are compared between the two; with friction taken
// from the velocity component of each equation instead of the speed, the turned channel loses
// 30 % of its friction.
struct HeadingCase {
    const char* name;
    int model; // F 24
    int banks; // K 2 first value
};

void PrintTo(const HeadingCase& item, std::ostream* out) {
    *out << item.name;
}

const HeadingCase headingcases[] = {
    {"FrictionLawWalls", 7, 0},
    {"KEpsilonFrictionlessBanks", 0, 1},
};

class StraightChannelHeading2DConvergence : public ::testing::TestWithParam<HeadingCase> {};

struct SectionFlow {
    double fall;  // m, of the mean water level between two cross-sections
    double speed; // m/s, of the middle column half-way between them
};

SectionFlow straight_channel_flow(const HeadingCase& item, double heading) {
    ProjectDir project;
    // 16 m long (two reaches of 8 m), 2 m wide, 40 x 8 cells (20 x 4 on the coarse fixtures).
    Bend channel = {0.0, 1.0, item.banks, true, 20 / SCALE, 0, 8 / SCALE, item.model, heading};
    run_bend_project(channel);
    EXPECT_TRUE(solution_converged()) << read_file("boogie");
    const int upper = xnumber / 4;
    const int lower = xnumber - xnumber / 4;
    const double fall = (section_mean2d(pressure, upper) - section_mean2d(pressure, lower)) /
                        (WATER_DENSITY * GRAVITY);
    const int middle = (upper + lower) / 2;
    const int centre = (ynumber + 2) / 2;
    return {fall, std::hypot(xvel[middle][centre][0], yvel[middle][centre][0])};
}

TEST_P(StraightChannelHeading2DConvergence, TurningTheGridDoesNotChangeTheFlow) {
    const SectionFlow along = straight_channel_flow(GetParam(), 0.0);
    const SectionFlow turned = straight_channel_flow(GetParam(), 45.0);
    ASSERT_GT(along.fall, 0.0);
    // Both converged to F 211 = 1e-4; the turned grid is the same grid to round-off.
    EXPECT_NEAR(turned.fall, along.fall, 1e-3 * along.fall);
    EXPECT_NEAR(turned.speed, along.speed, 1e-3 * along.speed);
}

INSTANTIATE_TEST_SUITE_P(Models, StraightChannelHeading2DConvergence,
                         ::testing::ValuesIn(headingcases),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
