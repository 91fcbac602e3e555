// Uniform flow in a straight rectangular channel: the depth-averaged computation must reach
// the state in which the bed friction balances the slope of the water surface,
// rho g h S = tau_b, with the discharge the same through every cross-section. The water
// surface slope S is the slope of the water-level pressure, S = -(dp/dx) / (rho g); the depth
// of the grid is then the normal depth of the friction law for that slope.
#include "support/channelflow.h"

#include "common/arrays.h"
#include "common/constants.h"
#include "common/control.h"
#include "common/equation.h"
#include "common/grid.h"
#include "common/runstate.h"
#include "flow2d/flow2d.h"
#include "support/project.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <ostream>
#include <vector>

namespace {

// Bed shear (N/m2) of a column of depth h and velocity U by the friction law of each model.
double manning_shear(double U, double h, double ks) {
    // Strickler law as the depth-averaged model writes it: 14.4235449 (ks / h)^(1/3) U^2.
    return 14.4235449 * std::pow(ks / h, 0.3333) * U * U;
}

double loglaw_shear(double U, double h, double ks) {
    // Rough log law at mid-depth: u* = kappa U / ln(30 (h/2) / ks).
    const double ustar = 0.4 * U / std::log(30.0 * 0.5 * h / ks);
    return WATER_DENSITY * ustar * ustar;
}

struct FrictionCase {
    const char* name;
    int model;
    double (*shear)(double U, double h, double ks);
};

void PrintTo(const FrictionCase& item, std::ostream* out) {
    *out << item.name;
}

const FrictionCase frictioncases[] = {
    {"ManningStrickler", 7, manning_shear},
    {"LogLawKEpsilon", 0, loglaw_shear},
};

// The depth at which the friction law balances rho g h S for the unit discharge q (m2/s), by
// bisection (the shear falls as the depth grows at fixed q).
double normal_depth(double q, double slope, double ks, double (*shear)(double, double, double)) {
    double low = 0.05;
    double high = 20.0;
    for (int n = 0; n < 200; n++) {
        const double h = 0.5 * (low + high);
        const double excess = shear(q / h, h, ks) - WATER_DENSITY * GRAVITY * h * slope;
        (excess > 0.0 ? low : high) = h;
    }
    return 0.5 * (low + high);
}

class UniformFlowConvergence : public ::testing::TestWithParam<FrictionCase> {};

TEST_P(UniformFlowConvergence, FrictionBalancesSurfaceSlopeAtNormalDepth) {
    ProjectDir project;
    const FrictionCase& item = GetParam();
    ChannelFlow2D flow = uniform_flow2d(item.model);
    ASSERT_TRUE(set_up_channel_flow2d(flow));
    WaterBusy = 1;
    WaterSolve2D();
    ASSERT_TRUE(solution_converged()) << read_file("boogie");
    EXPECT_EQ(WaterBusy, 0);
    EXPECT_EQ(abortflag, 0);
    EXPECT_TRUE(file_exists("result"));

    // Discharge through every cross-section, inflow and outflow faces included: converged to
    // F 211 = 1e-5 of the inflow, so 1e-4 leaves room.
    const double massflux = WATER_DENSITY * flow.discharge;
    for (int i = 1; i <= xnumber; i++) {
        EXPECT_NEAR(section_flux2d(i), massflux, 1e-4 * massflux) << "cross-section " << i;
    }

    // Slope of the water-level pressure between two cross-sections away from the ends, where
    // the flow is uniform.
    const int upper = 4;
    const int lower = xnumber - 2;
    const double distance = (lower - upper) * flow.channel.length / (xnumber - 1);
    const double slope = (section_mean2d(pressure, upper) - section_mean2d(pressure, lower)) /
                         (WATER_DENSITY * GRAVITY * distance);
    ASSERT_GT(slope, 0.0);
    const double depth = flow.channel.depth;
    const double ks = roughness[upper][3];
    for (int i = upper; i <= lower; i++) {
        for (int j = 2; j <= ynumber; j++) {
            const double U = xvel[i][j][0];
            // Uniform across the frictionless banks and along the channel.
            EXPECT_NEAR(U, flow.discharge / (depth * flow.channel.width), 1e-3) << i << " " << j;
            // rho g h S = tau_b within 1 % (the slope is measured over a finite distance on a
            // converged, not exact, field).
            const double balance = WATER_DENSITY * GRAVITY * depth * slope;
            EXPECT_NEAR(balance, item.shear(U, depth, ks), 0.01 * balance) << i << " " << j;
        }
    }
    const double q = flow.discharge / flow.channel.width;
    EXPECT_NEAR(normal_depth(q, slope, ks, item.shear), depth, 0.01 * depth);
}

// The depth-averaged k-epsilon model in a uniform channel: the bed-generated turbulence gives
// the depth mean of the parabolic eddy viscosity kappa u* z (1 - z / h), kappa u* h / 6, with
// u* from the balance of the bed shear and the weight along the surface slope, u*^2 = g h S.
// The log-law value at mid-depth, kappa u* h / 2, would be three times as large.
TEST(KEpsilon2DConvergence, EddyViscosityOfTheParabolicProfile) {
    ProjectDir project;
    ChannelFlow2D flow = uniform_flow2d(0);
    ASSERT_TRUE(set_up_channel_flow2d(flow));
    WaterSolve2D();
    ASSERT_TRUE(solution_converged()) << read_file("boogie");
    const int upper = 4;
    const int lower = xnumber - 2;
    const double distance = (lower - upper) * flow.channel.length / (xnumber - 1);
    const double slope = (section_mean2d(pressure, upper) - section_mean2d(pressure, lower)) /
                         (WATER_DENSITY * GRAVITY * distance);
    const double depth = flow.channel.depth;
    const double ustar = std::sqrt(GRAVITY * depth * slope); // m/s
    const double parabolic = 0.4 * ustar * depth / 6.0;      // m2/s
    for (int i = upper; i <= lower; i++) {
        for (int j = 2; j <= ynumber; j++) {
            const double k = kinen[i][j][0];
            const double viscosity = cmu * k * k / epsilon[i][j][0];
            // 20 %: the depth mean holds for the log law between ks / 30 and h, whose
            // logarithm ln(15 h / ks) lies between 5 and 7.3 for h of 10 to 100 ks.
            EXPECT_NEAR(viscosity, parabolic, 0.2 * parabolic)
                << i << " " << j << " ks " << roughness[i][j];
            // k of the log law, u*^2 / sqrt(c_mu): within 10 %, as the slope is measured
            // over the reach while k follows the log law of its own column.
            EXPECT_NEAR(k, ustar * ustar / std::sqrt(cmu), 0.1 * k) << i << " " << j;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Friction, UniformFlowConvergence, ::testing::ValuesIn(frictioncases),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace

namespace {

// A channel symmetric about its centre line, with walls on both banks and a blocked column
// in the middle of the stream: the flow divides round it and must stay a mirror image.
TEST(SymmetricChannelConvergence, StaysSymmetricAboutTheCentreLine) {
    ProjectDir project;
    ChannelFlow2D flow = uniform_flow2d(7);
    flow.channel.ynumber = 6; // columns 2..6, the middle one 4
    flow.banks = 0;
    flow.parameters = [] {
        OutblockNo = 1;
        Outblock[1] = {0, 5, 5, 4, 4, 2, znumber};
    };
    ASSERT_TRUE(set_up_channel_flow2d(flow));
    WaterSolve2D();
    ASSERT_TRUE(solution_converged()) << read_file("boogie");
    const int mirror = ynumber + 2;
    bool around = false;
    for (int i = 2; i <= xnumber; i++) {
        for (int j = 2; j <= ynumber; j++) {
            // The point sweeps run across the channel in one direction at a time, so the
            // mirror image holds to the convergence criterion, not to round-off.
            EXPECT_NEAR(xvel[i][j][0], xvel[i][mirror - j][0], 1e-4) << i << " " << j;
            EXPECT_NEAR(yvel[i][j][0], -yvel[i][mirror - j][0], 1e-4) << i << " " << j;
            EXPECT_NEAR(pressure[i][j][0], pressure[i][mirror - j][0], 1e-2) << i << " " << j;
            around = around || std::fabs(yvel[i][j][0]) > 1e-3;
        }
    }
    EXPECT_TRUE(around) << "the flow does not divide round the block";
    EXPECT_EQ(xvel[5][4][0], 0.0);
}

// A box of type 0 (G 13, no walls on its sides) along one bank over the whole reach, on a
// channel whose banks are frictionless: the water beside the box slides along its closed face
// as along the frictionless bank across the channel, so the flow of the columns 2..5 between
// them is the mirror image of itself about the centre line between columns 3 and 4. Coupled to
// the box column's velocity of 0 through the eddy viscosity, the column beside the box was
// dragged by a shear that no wall law gives a face without a wall: down the reach it ran at
// 0.354 m/s where the column at the bank ran at 0.421 m/s (k-epsilon), 0.374 against 0.410 m/s
// (Manning-Strickler).
struct BoxBankCase {
    const char* name;
    int model; // F 24
};

void PrintTo(const BoxBankCase& item, std::ostream* out) {
    *out << item.name;
}

class FrictionlessBoxBankConvergence : public ::testing::TestWithParam<BoxBankCase> {};

TEST_P(FrictionlessBoxBankConvergence, ColumnBesideTheBoxRunsAsAtTheFrictionlessBank) {
    ProjectDir project;
    ChannelFlow2D flow = uniform_flow2d(GetParam().model);
    flow.channel.ynumber = 6; // water in columns 2..5, the box in column 6
    flow.channel.width = 5.0; // 1 m columns as in the uniform channel
    flow.banks = 1;
    const int sections = flow.channel.xnumber;
    flow.parameters = [sections] {
        OutblockNo = 1;
        Outblock[1] = {0, 2, sections, 6, 6, 2, znumber};
    };
    ASSERT_TRUE(set_up_channel_flow2d(flow));
    WaterSolve2D();
    ASSERT_TRUE(solution_converged()) << read_file("boogie");
    const int mirror = 7; // column j mirrors column 7 - j
    for (int i = 3; i <= xnumber - 1; i++) {
        const double speed = std::fabs(xvel[i][2][0]);
        ASSERT_GT(speed, 0.1) << i;
        for (int j = 2; j <= 3; j++) {
            // 1e-3 of the speed: the sweeps run across the channel in one direction at a
            // time, so the mirror image holds to the convergence criterion, not to round-off.
            EXPECT_NEAR(xvel[i][mirror - j][0], xvel[i][j][0], 1e-3 * speed) << i << " " << j;
            EXPECT_NEAR(yvel[i][mirror - j][0], -yvel[i][j][0], 1e-3 * speed) << i << " " << j;
        }
        EXPECT_EQ(xvel[i][6][0], 0.0) << i;
    }
}

const BoxBankCase boxbankcases[] = {
    {"LogLawKEpsilon", 0},
    {"ManningStrickler", 7},
};

INSTANTIATE_TEST_SUITE_P(Friction, FrictionlessBoxBankConvergence,
                         ::testing::ValuesIn(boxbankcases),
                         [](const auto& info) { return std::string(info.param.name); });

// The depth-averaged computation is serial: the number of chunks of the parallel regions
// (F 206) must not change a single digit of it.
TEST(ChunkedSerialConvergence, ChunkCountDoesNotChangeTheFlow) {
    std::vector<double> fields[2];
    for (int run = 0; run < 2; run++) {
        ProjectDir project;
        clear_fields();
        ChannelFlow2D flow;
        flow.channel = uniform_flow_channel();
        flow.model = 0;
        flow.parameters = [run] { NumChunks = run == 0 ? 0 : 3; };
        ASSERT_TRUE(set_up_channel_flow2d(flow));
        WaterSolve2D();
        ASSERT_TRUE(solution_converged());
        for (int i = 1; i <= xnumber + 1; i++) {
            for (int j = 1; j <= ynumber + 1; j++) {
                for (double*** field : {xvel, yvel, pressure, kinen, epsilon, flow1, flow2}) {
                    fields[run].push_back(field[i][j][0]);
                }
                for (int k = 2; k <= znumber; k++) {
                    fields[run].push_back(xvel[i][j][k]);
                }
            }
        }
    }
    ASSERT_EQ(fields[0].size(), fields[1].size());
    for (std::size_t n = 0; n < fields[0].size(); n++) {
        EXPECT_EQ(fields[0][n], fields[1][n]) << n;
    }
}

} // namespace
