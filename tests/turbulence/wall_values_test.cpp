// Wall values of epsilon and omega, the dissipation fixed at the water surface, and the wall
// laws of the one-equation model: log-layer values at bed, roof and banks, the mean of two walls,
// the surface length scales, the laminar and rough wall shear of the one-equation law, its wall
// destruction, and chunked against whole-grid calls.
#include "common/arrays.h"
#include "common/constants.h"
#include "common/control.h"
#include "common/equation.h"
#include "common/exitstatus.h"
#include "common/grid.h"
#include "setup/setup.h"
#include "support/fixture.h"
#include "support/project.h"
#include "turbulence/turbulence.h"
#include "wall_setup.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using namespace walltest;

namespace {

constexpr double BED_KS = 0.02;  // m
constexpr double BANK_KS = 0.04; // m, both banks and F 16
// The fixed values are written with four or five figures (0.21908, 0.5477, 4.1079e29).
constexpr double FIGURES = 1e-4;

void build(const Channel& channel = straight_channel()) {
    clearpointers();
    build_wall_channel(channel, {BED_KS, BANK_KS, BANK_KS, BANK_KS});
}

// ---- epsilon and omega at walls ----

// Model 16 fixes omega = eps / (c_mu k) of the log layer, sqrt(k) / (kappa c_mu^0.25 y); a cell
// with walls below and beside it takes the mean of the two values, and a negative k is held
// at 1e-9 so that the square root exists.
TEST(WallOmega, LogLayerOmegaOfModel16) {
    ProjectDir project;
    build();
    TurbulenceModel = 16;
    clear_walls();
    set_wall(3, 3, 2, 2, 1);
    set_wall(4, 2, 2, 2, 1);
    set_wall(4, 2, 2, 1, 1);
    set_wall(5, 3, 2, 2, 1);
    const double ustar = 0.06;
    const double k0 = ustar * ustar / std::sqrt(CMU);
    each_cell([k0](int i, int j, int k) { kinen[i][j][k] = k0; });
    kinen[5][3][2] = -1e-6;
    set_coefficients(0.0, 0.0);
    equation = EQ_EPSILON;
    wall_laws();
    auto loglayer = [&](double y) {
        const double eps = ustar * ustar * ustar / (KAPPA * y);
        return eps / (CMU * k0);
    };
    const double bed = loglayer(halfdz[3][3][2]);
    EXPECT_NEAR(fixed_value(3, 3, 2), bed, FIGURES * bed);
    const double mean = 0.5 * (loglayer(halfdz[4][2][2]) + loglayer(halfdy[4][2][2]));
    EXPECT_NEAR(fixed_value(4, 2, 2), mean, FIGURES * mean);
    const double floored = std::sqrt(1e-9) / (0.21908 * halfdz[5][3][2]);
    EXPECT_NEAR(fixed_value(5, 3, 2), floored, 1e-12 * floored);
}

// Model 15 fixes at bed and roof the omega of the log layer at the cell centre,
// eps / (c_mu k) with eps = u*^3 / (kappa y) and u* = c_mu^0.25 sqrt(k), whatever the roughness
// (the wall's own rough-bed value 2500 nu / ks^2 belongs to y = 0, not to the centre); kappa is
// damped by the sediment of the bed cell as in the velocities' law. A bank cell above the bed
// cell gets no value and keeps the sources of omega's own equation (cleared, it had no sink and
// the iteration froze beside the banks). F 185 has no effect with the k-omega models here.
TEST(WallOmega, LogLayerOmegaOfModel15AtBedAndRoof) {
    ProjectDir project;
    build();
    TurbulenceModel = 15;
    F185option = 1;
    set_channel_walls();
    set_wall(3, 3, znumber, 2, -1); // a roof over one column
    roughness[3][3] = 0.05;
    const double ustar = 0.05;
    const double k0 = ustar * ustar / std::sqrt(CMU);
    each_cell([k0](int i, int j, int k) { kinen[i][j][k] = k0; });
    conc[0][5][3][2] = 0.1; // kappa / 1.25 at this bed
    set_coefficients(5.0, 7.0);
    equation = EQ_EPSILON;
    wall_laws();
    auto loglayer = [&](double y, double kappaface) {
        return ustar * ustar * ustar / (kappaface * y) / (CMU * k0);
    };
    const double bed = loglayer(halfdz[4][3][2], KAPPA);
    EXPECT_NEAR(fixed_value(4, 3, 2), bed, 1e-12 * bed);
    EXPECT_NEAR(fixed_value(4, 2, 2), bed, 1e-12 * bed); // bed and bank: the bed value alone
    const double damped = loglayer(halfdz[5][3][2], KAPPA / 1.25);
    EXPECT_NEAR(fixed_value(5, 3, 2), damped, 1e-12 * damped);
    const double roof = loglayer(halfdz[3][3][znumber], KAPPA);
    EXPECT_NEAR(fixed_value(3, 3, znumber), roof, 1e-12 * roof);
    EXPECT_EQ(wap[4][2][3], 5.0); // bank cell above the bed: its own equation
    EXPECT_EQ(source[4][2][3], 7.0);
    EXPECT_EQ(wap[4][3][znumber], 5.0); // top cells without walls keep their coefficients
    EXPECT_EQ(source[4][3][znumber], 7.0);
}

// Smooth and transitional modes: every wall takes the log-layer value with the undamped kappa,
// epsilon for the k-epsilon models and omega for the models above 14.
TEST(WallOmega, SmoothModesFixTheLogLayerValue) {
    for (const int model : {0, 16}) {
        ProjectDir project;
        build();
        walltype = 7;
        TurbulenceModel = model;
        clear_walls();
        set_wall(3, 2, 3, 1, 1);
        set_wall(4, 4, 2, 2, 1);
        conc[0][4][4][2] = 0.2; // does not damp kappa in these modes
        const double ustar = 0.05;
        const double k0 = ustar * ustar / std::sqrt(CMU);
        each_cell([k0](int i, int j, int k) { kinen[i][j][k] = k0; });
        set_coefficients(0.0, 0.0);
        equation = EQ_EPSILON;
        wall_laws();
        for (const double y : {halfdy[3][2][3], halfdz[4][4][2]}) {
            const double eps = ustar * ustar * ustar / (KAPPA * y);
            const double expected = model == 0 ? eps : eps / (CMU * k0);
            const double value = y == halfdy[3][2][3] ? fixed_value(3, 2, 3) : fixed_value(4, 4, 2);
            EXPECT_NEAR(value, expected, FIGURES * expected) << model;
        }
    }
}

// ---- The water surface ----

// F 185 = 1 with the default 0.43: eps = k^1.5 / (0.43 h) in the top cell of every column, a
// wall cell or not; a column of another depth takes its own h.
TEST(WallSurface, DepthScaleOfTheSurfaceDissipation) {
    ProjectDir project;
    build();
    F185option = 1;
    set_channel_walls();
    each_cell([](int i, int j, int k) { kinen[i][j][k] = 4e-3; });
    set_coefficients(0.0, 0.0);
    equation = EQ_EPSILON;
    wall_laws();
    for (int i = 2; i <= xnumber; i++) {
        for (int j = 2; j <= ynumber; j++) {
            double h = 0.0;
            for (int k = 2; k <= znumber; k++) {
                h += 2.0 * halfdz[i][j][k];
            }
            EXPECT_NEAR(h, 1.0, 1e-12);
            const double expected = std::pow(4e-3, 1.5) / (0.43 * h);
            const double value = fixed_value(i, j, znumber);
            if (j == 2 || j == ynumber) {
                // A bank cell in the top layer: the mean of its wall value and the surface value.
                const double wall =
                    std::pow(CMU, 0.75) * std::pow(4e-3, 1.5) / (KAPPA * halfdy[i][j][znumber]);
                EXPECT_NEAR(value, 0.5 * (expected + wall), 1e-9 * value);
            } else {
                EXPECT_NEAR(value, expected, 1e-12 * expected);
            }
        }
    }
}

// F 185 = 2: eps = c_mu^0.75 k^1.5 / kappa (1 / (0.07 h) + 1 / d), d the nearer of the bank
// distance and the depth: d = h in the middle of a wide channel, the distance of the centre
// from the bank (half the column width, never 0) next to a bank. In the omega form (model 16 in
// a smooth mode) the same with k^0.5.
TEST(WallSurface, SurfaceAndBankLengthScales) {
    for (const int model : {0, 16}) {
        ProjectDir project;
        Channel channel = straight_channel();
        channel.ynumber = 7;
        channel.width = 6.0; // six columns of 1 m, depth 1 m
        build(channel);
        F185option = 2;
        TurbulenceModel = model;
        walltype = model == 16 ? 5 : 0;
        clear_walls();
        const double k0 = 9e-4;
        each_cell([k0](int i, int j, int k) { kinen[i][j][k] = k0; });
        set_coefficients(0.0, 0.0);
        equation = EQ_EPSILON;
        wall_laws();
        const double kpower = model == 0 ? std::pow(k0, 1.5) : std::sqrt(k0);
        const double scale = std::pow(CMU, 0.75) / KAPPA * kpower;
        const double h = 1.0;
        const double middle = scale * (1.0 / (0.07 * h) + 1.0 / h);
        const double nearbank = scale * (1.0 / (0.07 * h) + 1.0 / 0.5);
        for (int i = 2; i <= xnumber; i++) {
            EXPECT_NEAR(fixed_value(i, 4, znumber), middle, FIGURES * middle) << model;
            EXPECT_NEAR(fixed_value(i, 2, znumber), nearbank, FIGURES * nearbank);
            EXPECT_NEAR(fixed_value(i, ynumber, znumber), nearbank, FIGURES * nearbank);
            EXPECT_EQ(wap[i][4][znumber - 1], 0.0); // only the top cell
        }
    }
}

// ---- One-equation model ----

// The rough law of the one-equation model: the wall force on each velocity component is
// rho A U_c |U_c| / u+^2 with u+ = ln(30 y / ks) / kappa, the log-law shear of the component;
// banks take no friction on w. A cell at rest feels no force.
TEST(WallOneEquation, RoughWallShear) {
    ProjectDir project;
    build();
    TurbulenceModel = 14;
    clear_walls();
    set_wall(3, 3, 2, 2, 1); // bed
    set_wall(4, 2, 3, 1, 1); // bank
    set_wall(5, 3, 2, 2, 1); // bed cell at rest
    each_cell([](int i, int j, int k) {
        xvel[i][j][k] = 0.8;
        yvel[i][j][k] = -0.3;
        zvel[i][j][k] = 0.05;
        kinen[i][j][k] = 1e-3;
    });
    xvel[5][3][2] = yvel[5][3][2] = zvel[5][3][2] = 0.0;
    double*** velocity[3] = {xvel, yvel, zvel};
    for (int eq = EQ_U; eq <= EQ_W; eq++) {
        set_coefficients(0.0, 0.0);
        equation = eq;
        wall_laws();
        const double phi = velocity[eq - 1][3][3][2];
        const double bedplus = std::log(30.0 * halfdz[3][3][2] / BED_KS) / KAPPA;
        const double bedforce = WATER_DENSITY * areak[3][3][1] * std::pow(phi / bedplus, 2);
        EXPECT_NEAR(wap[3][3][2] * std::fabs(phi), bedforce, 1e-12 * bedforce) << eq;
        const double bankphi = eq == EQ_W ? 0.0 : velocity[eq - 1][4][2][3];
        const double bankplus = std::log(30.0 * halfdy[4][2][3] / BANK_KS) / KAPPA;
        const double bankforce = WATER_DENSITY * areaj[4][1][3] * std::pow(bankphi / bankplus, 2);
        EXPECT_NEAR(wap[4][2][3] * std::fabs(velocity[eq - 1][4][2][3]), bankforce,
                    1e-12 * bankforce + 1e-300)
            << eq;
        EXPECT_EQ(wap[5][3][2], 0.0);
        EXPECT_EQ(source[3][3][2], 0.0);
    }
}

// Smooth law (mode 5) in the viscous sublayer: u+ = y+, so the wall force rho A U^2 / y+^2 is
// the laminar shear rho nu U / y times the area.
TEST(WallOneEquation, SmoothWallSublayerGivesTheLaminarShear) {
    ProjectDir project;
    build();
    TurbulenceModel = 14;
    walltype = 5;
    clear_walls();
    set_wall(3, 3, 2, 2, 1);
    const double U = 1e-5; // m/s: y+ = sqrt(y U / nu) is below 11.626
    each_cell([U](int i, int j, int k) {
        xvel[i][j][k] = U;
        yvel[i][j][k] = zvel[i][j][k] = 0.0;
        kinen[i][j][k] = 1e-6;
    });
    set_coefficients(0.0, 0.0);
    equation = EQ_U;
    wall_laws();
    const double y = halfdz[3][3][2];
    ASSERT_LT(std::sqrt(y * U / 1e-6), 11.626);
    const double laminar = WATER_DENSITY * 1e-6 * U / y * areak[3][3][1];
    EXPECT_NEAR(wap[3][3][2] * U, laminar, 1e-9 * laminar);
}

// The variable in the bed and roof cells is the eddy viscosity of the log layer, kappa u* y,
// with u* = U / u+ of the law of the velocities: fixed there on top of the model's own sources
// (no clearing in its equation), and nothing at the banks. A cell at rest has no eddy
// viscosity; a bed cell thinner than ks / 30 keeps a finite, positive value.
TEST(WallOneEquation, WallCellsTakeTheLogLayerEddyViscosity) {
    ProjectDir project;
    build();
    TurbulenceModel = 14;
    set_channel_walls();
    set_wall(3, 3, znumber, 2, -1); // a roof over one column
    const double U = 1.0;
    each_cell([U](int i, int j, int k) {
        xvel[i][j][k] = U;
        yvel[i][j][k] = zvel[i][j][k] = 0.0;
        kinen[i][j][k] = 0.02;
    });
    set_coefficients(2.0, 3.0);
    equation = EQ_KINEN;
    wall_laws();
    auto loglayer = [U](double y, double ks) {
        const double ustar = U * KAPPA / std::log(30.0 * y / ks);
        return KAPPA * ustar * y;
    };
    const int i = 4;
    const int j = 3;
    const double bed = loglayer(halfdz[i][j][2], BED_KS);
    EXPECT_NEAR(fixed_value(i, j, 2), bed, 1e-9 * bed);
    // The one-equation law takes the bed roughness of the column at every k wall, roofs too.
    const double roof = loglayer(halfdz[3][3][znumber], BED_KS);
    EXPECT_NEAR(fixed_value(3, 3, znumber), roof, 1e-9 * roof);
    EXPECT_EQ(wap[i][2][3], 2.0); // bank: nothing, nothing cleared
    EXPECT_EQ(source[i][2][3], 3.0);

    // At rest: no eddy viscosity.
    each_cell([](int i, int j, int k) { xvel[i][j][k] = 0.0; });
    set_coefficients(0.0, 0.0);
    wall_laws();
    EXPECT_EQ(fixed_value(i, j, 2), 0.0);

    // A bed cell thinner than ks / 30.
    roughness[i][j] = 100.0 * halfdz[i][j][2];
    each_cell([](int i, int j, int k) { xvel[i][j][k] = 0.5; });
    set_coefficients(0.0, 0.0);
    wall_laws();
    EXPECT_TRUE(std::isfinite(fixed_value(i, j, 2)));
    EXPECT_GT(fixed_value(i, j, 2), 0.0);
    equation = EQ_U;
    set_coefficients(0.0, 0.0);
    wall_laws();
    EXPECT_TRUE(std::isfinite(wap[i][j][2]));
    EXPECT_GT(wap[i][j][2], 0.0);
}

TEST(WallOneEquation, DissipationEquationEndsTheProcess) {
    ProjectDir project;
    build();
    TurbulenceModel = 14;
    set_channel_walls();
    equation = EQ_EPSILON;
    EXPECT_EXIT(
        wall_laws(), ::testing::ExitedWithCode(shell_status(ExitStatus::internal)),
        "no wall law for equation 6 with wall-law mode 0 \\(F 15\\) and turbulence model 14");
}

// ---- Chunks ----

// Every law here treats each cell of the chunk from that cell's own values: chunked calls give
// the whole-grid result to the bit.
TEST(WallValuesChunks, ChunksEqualTheWholeGrid) {
    struct Case {
        int model, mode, option185, eq;
    } cases[] = {{16, 0, 0, EQ_EPSILON}, {15, 0, 1, EQ_EPSILON}, {0, 6, 2, EQ_EPSILON},
                 {16, 8, 1, EQ_EPSILON}, {0, 0, 2, EQ_EPSILON},  {14, 0, 0, EQ_KINEN},
                 {14, 5, 0, EQ_V},       {14, 3, 0, EQ_W}};
    for (const Case& c : cases) {
        ProjectDir project;
        Channel channel = skewed_channel();
        channel.xnumber = 9;
        build(channel);
        set_channel_walls();
        TurbulenceModel = c.model;
        walltype = c.mode;
        F185option = c.option185;
        equation = c.eq;
        lay_varied_flow();
        reset_coefficients();
        wall_laws();
        const std::vector<double> whole = coefficient_state();
        EXPECT_EQ(chunked_state(), whole) << c.model << " " << c.mode << " " << c.eq;
    }
}

} // namespace
