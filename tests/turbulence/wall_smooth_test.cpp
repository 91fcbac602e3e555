// Wall laws with a viscous sublayer (F 15 = 5 to 10), which the k-omega model 15 does not take
// in the rough modes: the smooth law u / u* = ln(9 y+) / kappa solved for u*, the laminar shear of
// the sublayer, the rough law with a smooth limit, the transitional roughness function, flow
// through the bed, the linear law inside the roughness, the wall factor of F 307; and chunked calls
// of every variant of the standard wall laws against the whole grid.
#include "common/arrays.h"
#include "common/constants.h"
#include "common/control.h"
#include "common/equation.h"
#include "common/grid.h"
#include "support/fixture.h"
#include "support/project.h"
#include "turbulence/turbulence.h"
#include "wall_setup.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using namespace walltest;

namespace {

constexpr double NU = 1e-6;      // m2/s
constexpr double BED_KS = 0.01;  // m
constexpr double BANK_KS = 0.03; // m

// Bed cell (3, 3, 2) of the straight channel: 0.125 m above the bed.
constexpr int BI = 3, BJ = 3, BK = 2;
constexpr double BED_Y = 0.125; // m

void build() {
    build_wall_channel(straight_channel(), {BED_KS, BANK_KS, BANK_KS, BANK_KS});
}

double c25() {
    return std::pow(CMU, 0.25);
}

// k whose friction velocity c_mu^0.25 sqrt(k) is ustar.
double kinen_of(double ustar) {
    return std::pow(ustar / c25(), 2);
}

// u* of a smooth wall from the speed U at distance y: U / u* = ln(9 u* y / nu) / kappa, solved
// by bisection (U / u* falls as u* grows).
double smooth_ustar(double speed, double y) {
    double low = 11.626 * NU / y; // the edge of the sublayer
    double high = speed;
    for (int n = 0; n < 200; n++) {
        const double mid = 0.5 * (low + high);
        const double excess = mid * std::log(9.0 * mid * y / NU) / KAPPA - speed;
        (excess > 0.0 ? high : low) = mid;
    }
    return 0.5 * (low + high);
}

// A bed wall under cell (BI, BJ, BK) and a bank at j = 2 beside cell (BI, 2, 3); the flow along
// x everywhere with k.
void lay_walls_and_flow(double speed, double k0) {
    clear_walls();
    set_wall(BI, BJ, BK, 2, 1);
    set_wall(BI, 2, 3, 1, 1);
    lay_uniform_flow(speed, 0.0, 0.0, k0);
}

// u+ of the bed face from the friction of the u equation: C = rho u* A / u+ with
// u* = c_mu^0.25 sqrt(k) (the velocity along the bed, so that wap alone is the friction).
double bed_uplus_from_friction() {
    set_coefficients(0.0, 0.0);
    equation = EQ_U;
    wall_laws();
    const double ustar = c25() * std::sqrt(std::max(kinen[BI][BJ][BK], 1e-9));
    return WATER_DENSITY * ustar * areak[BI][BJ][BK - 1] / wap[BI][BJ][BK];
}

// u+ of the bed face from the dissipation of the k equation, rho c_mu^0.75 k^1.5 u+ / y V.
double bed_uplus_from_dissipation() {
    set_coefficients(0.0, 0.0);
    equation = EQ_KINEN;
    wall_laws();
    const double kc = std::max(kinen[BI][BJ][BK], 1e-9);
    return wap[BI][BJ][BK] * BED_Y /
           (WATER_DENSITY * std::pow(CMU, 0.75) * std::sqrt(kc) * volume[BI][BJ][BK]);
}

// ---- Smooth wall (mode 5) ----

// Above the sublayer the friction of the bed is rho u*^2 with u* from the smooth log law, and
// production and dissipation of k balance at k = u*^2 / sqrt(c_mu); inside it (y+ < 11.626)
// u+ = y+ and the friction is the laminar shear rho nu U / y, whatever k is.
TEST(WallSmooth, LogLawAndLaminarSublayer) {
    ProjectDir project;
    build();
    walltype = 5;
    const double speed = 1.0;
    const double ustar = smooth_ustar(speed, BED_Y);
    const double k0 = ustar * ustar / std::sqrt(CMU);
    lay_walls_and_flow(speed, k0);
    const double area = areak[BI][BJ][BK - 1];
    const double tau = WATER_DENSITY * ustar * ustar;
    EXPECT_NEAR(wall_force(EQ_U, BI, BJ, BK), tau * area, LAW_ROUNDING * tau * area);

    set_coefficients(0.0, 0.0);
    equation = EQ_KINEN;
    wall_laws();
    const double balance =
        WATER_DENSITY * std::pow(ustar, 3) * (speed / ustar) / BED_Y * volume[BI][BJ][BK];
    EXPECT_NEAR(source[BI][BJ][BK], balance, LAW_ROUNDING * balance);
    EXPECT_NEAR(wap[BI][BJ][BK] * k0, balance, 1e-6 * balance);

    for (const double factor : {1.0, 3.0}) { // k of the sublayer does not matter
        const double slow = 1e-4;            // m/s: y+ = sqrt(U y / nu) = 3.5
        const double laminar_ustar = std::sqrt(NU * slow / BED_Y);
        lay_walls_and_flow(slow, factor * laminar_ustar * laminar_ustar / std::sqrt(CMU));
        const double laminar = WATER_DENSITY * NU * slow / BED_Y * area;
        EXPECT_NEAR(wall_force(EQ_U, BI, BJ, BK), laminar, LAW_ROUNDING * laminar) << factor;
    }
}

// F 307 scales the smooth law of bed and roof: the bed friction of the velocities by the
// factor, u+ of the k equation by it (dissipation times the factor, production over it); banks
// keep theirs. Without a valid F 307 the factor is not applied; a factor of 0 makes the bed
// frictionless and leaves k without bed terms rather than dividing by zero.
TEST(WallSmooth, WallFactorOnBedAndRoof) {
    ProjectDir project;
    build();
    walltype = 5;
    lay_walls_and_flow(0.8, 2e-3);
    struct Terms {
        double bedfriction, bankfriction, dissipation, production;
    };
    auto terms = [] {
        Terms t{};
        set_coefficients(0.0, 0.0);
        equation = EQ_U;
        wall_laws();
        t.bedfriction = wap[BI][BJ][BK];
        t.bankfriction = wap[BI][2][3];
        set_coefficients(0.0, 0.0);
        equation = EQ_KINEN;
        wall_laws();
        t.dissipation = wap[BI][BJ][BK];
        t.production = source[BI][BJ][BK];
        return t;
    };
    const Terms plain = terms();
    wallfactor = 2.0;
    const Terms unset = terms();
    EXPECT_EQ(unset.bedfriction, plain.bedfriction);
    EXPECT_EQ(unset.dissipation, plain.dissipation);
    F307set = 1;
    const Terms doubled = terms();
    EXPECT_NEAR(doubled.bedfriction, 2.0 * plain.bedfriction, 1e-12 * plain.bedfriction);
    EXPECT_EQ(doubled.bankfriction, plain.bankfriction);
    EXPECT_NEAR(doubled.dissipation, 2.0 * plain.dissipation, 1e-12 * plain.dissipation);
    EXPECT_NEAR(doubled.production, 0.5 * plain.production, 1e-12 * plain.production);
    wallfactor = 0.0;
    const Terms frictionless = terms();
    EXPECT_EQ(frictionless.bedfriction, 0.0);
    EXPECT_EQ(frictionless.dissipation, 0.0);
    EXPECT_EQ(frictionless.production, 0.0);
    EXPECT_EQ(frictionless.bankfriction, plain.bankfriction);
}

// ---- Rough laws with a smooth limit and transitional roughness (modes 6 to 10) ----

// k and roughness that give the bed cell the wall units y+ and ks+ exactly as the law computes
// them (u* = c_mu^0.25 sqrt(k), ks+ = u* 1e6 ks), so that the limits of the ranges are hit.
void set_wall_units(double yplus, double ksplus) {
    const double ustar = yplus * NU / BED_Y;
    kinen[BI][BJ][BK] = kinen_of(ustar);
    const double lawustar = c25() * std::sqrt(kinen[BI][BJ][BK]);
    double ks = ksplus / (lawustar * 1e6);
    while (lawustar * 1e6 * ks < ksplus) {
        ks = std::nextafter(ks, 1.0);
    }
    while (lawustar * 1e6 * ks > ksplus) {
        ks = std::nextafter(ks, 0.0);
    }
    roughness[BI][BJ] = ks;
}

// Cebeci and Bradshaw's law between the smooth and the fully rough wall.
double transitional(double yplus, double ksplus) {
    const double s = std::sin(0.4258 * (std::log(ksplus) - 0.811));
    return std::log(yplus) / KAPPA + 5.5 + s * (3.0 - std::log(ksplus) / KAPPA);
}

struct UplusCase {
    const char* name;
    int mode;
    double yplus, ksplus;
    double uplus;     // the law's u+, or the limit that it takes there
    double tolerance; // relative: 1e-9 for the law itself, 1e-5 for a limit
};

constexpr double EXACT = 1e-9;
constexpr double LIMIT = 1e-5;

const double SMOOTH_LOG_100 = std::log(900.0) / KAPPA;
const double ROUGH_1000_200 = std::log(30.0 * 1000.0 / 200.0) / KAPPA;

const UplusCase UPLUS_CASES[] = {
    {"mode 6 fully rough: the rough log law", 6, 1000.0, 200.0, ROUGH_1000_200, EXACT},
    {"mode 6 smooth wall: roughness held at 30 nu / (9 u*)", 6, 100.0, 1e-3, SMOOTH_LOG_100, LIMIT},
    {"mode 6 sublayer: ln 30 / kappa at its edge, scaled by y+", 6, 5.8, 1.0,
     0.5 * std::log(60.0) / KAPPA, EXACT},
    {"mode 7 smooth sublayer: u+ = y+", 7, 5.0, 1.0, 5.0, EXACT},
    {"mode 7 smooth log layer", 7, 100.0, 1.0, SMOOTH_LOG_100, EXACT},
    {"mode 7 fully rough", 7, 1000.0, 200.0, ROUGH_1000_200, EXACT},
    {"mode 7 at ks+ = 2.25: the smooth law ln(y+) / kappa + 5.5", 7, 100.0, 2.25,
     std::log(100.0) / KAPPA + 5.5, LIMIT},
    {"mode 7 at ks+ = 90: the fully rough law with 8.5", 7, 1000.0, 90.0,
     std::log(1000.0 / 90.0) / KAPPA + 8.5, LIMIT},
    {"mode 7 in the transition", 7, 500.0, 20.0, transitional(500.0, 20.0), EXACT},
    {"mode 8 smooth sublayer: the law at 11.7 scaled by y+", 8, 5.0, 1.0,
     5.0 / 11.7 * std::log(9.0 * 11.7) / KAPPA, EXACT},
    {"mode 8 rough sublayer: the distance raised to 11.7 viscous lengths", 8, 5.0, 200.0,
     5.0 / 11.7 * std::log(30.0 * 11.7 / 200.0) / KAPPA, EXACT},
    {"mode 8 in the transition above the sublayer", 8, 500.0, 20.0, transitional(500.0, 20.0),
     EXACT},
    {"mode 10 inside the roughness: linear in y+", 10, 15.0, 30.0, 0.5 * std::log(30.0) / KAPPA,
     EXACT},
    {"mode 10 above the roughness: the rough log law", 10, 100.0, 30.0, std::log(100.0) / KAPPA,
     EXACT},
};

class WallUplus : public ::testing::TestWithParam<UplusCase> {};

// The law acts the same in the velocity and in the k equation.
TEST_P(WallUplus, VelocityAndKinenTakeTheLawOfTheMode) {
    const UplusCase& c = GetParam();
    ProjectDir project;
    build();
    walltype = c.mode;
    lay_walls_and_flow(0.5, 0.0);
    set_wall_units(c.yplus, c.ksplus);
    EXPECT_NEAR(bed_uplus_from_friction(), c.uplus, (c.tolerance + LAW_ROUNDING) * c.uplus);
    EXPECT_NEAR(bed_uplus_from_dissipation(), c.uplus, c.tolerance * c.uplus);
}

INSTANTIATE_TEST_SUITE_P(SublayerModes, WallUplus, ::testing::ValuesIn(UPLUS_CASES));

// Mode 10 damps kappa by the sediment of the bed cell, modes 5 to 9 do not.
TEST(WallTransitional, OnlyMode10DampsKappaBySediment) {
    ProjectDir project;
    build();
    lay_walls_and_flow(0.5, 0.0);
    conc[0][BI][BJ][BK] = 0.1;
    set_wall_units(100.0, 30.0);
    walltype = 10;
    const double rough = std::log(100.0) / KAPPA;
    EXPECT_NEAR(bed_uplus_from_dissipation(), 1.25 * rough, 1e-9 * rough);
    walltype = 7;
    EXPECT_NEAR(bed_uplus_from_dissipation(), transitional(100.0, 30.0), 1e-9 * rough);
}

// Mode 9: flow through the bed changes the law to u+ + 0.25 v+ u+^2, v+ the velocity of the bed
// cell normal to the bed in units of u*, bounded to 0.4 away from the bed and to -0.06 (k) or
// -0.1 (velocities) into it; the banks keep the law of mode 8.
TEST(WallTransitional, FlowThroughTheBed) {
    ProjectDir project;
    build();
    lay_walls_and_flow(0.5, 0.0);
    set_wall_units(100.0, 1.0);
    const double ustar = 100.0 * NU / BED_Y;
    const double smooth = std::log(900.0) / KAPPA;
    walltype = 9;
    struct Case {
        double normalspeed; // in units of u*
        double kinenbound, velocitybound;
    };
    const Case cases[] = {{0.2, 0.2, 0.2}, {1.0, 0.4, 0.4}, {-1.0, -0.06, -0.1}};
    for (const Case& c : cases) {
        zvel[BI][BJ][BK] = c.normalspeed * ustar;
        const double kinenlaw = smooth + 0.25 * c.kinenbound * smooth * smooth;
        const double velocitylaw = smooth + 0.25 * c.velocitybound * smooth * smooth;
        EXPECT_NEAR(bed_uplus_from_dissipation(), kinenlaw, 1e-9 * kinenlaw) << c.normalspeed;
        EXPECT_NEAR(bed_uplus_from_friction(), velocitylaw, LAW_ROUNDING * velocitylaw);
    }
    // The bank cell beside: mode 9 and mode 8 alike.
    kinen[BI][2][3] = kinen[BI][BJ][BK];
    zvel[BI][2][3] = ustar;
    set_coefficients(0.0, 0.0);
    equation = EQ_KINEN;
    wall_laws();
    const double transpiring = wap[BI][2][3];
    walltype = 8;
    set_coefficients(0.0, 0.0);
    wall_laws();
    EXPECT_EQ(wap[BI][2][3], transpiring);
}

// ---- The k law of the k-omega model 15 ----

// In the rough modes 0, 3, 4 and 11 model 15 takes the rough law of the mode for k at every
// wall, as the k-epsilon model does, not the smooth law: at k = u*^2 / sqrt(c_mu) of the rough
// log law U / u* = ln(30 y / ks) / kappa the production of the bed cell balances its
// dissipation (mode 0), and every mode gives model 15 the k terms of model 0.
TEST(WallKOmega, Model15KinenTakesTheRoughLawOfTheMode) {
    for (const int mode : {0, 3, 4, 11}) {
        ProjectDir project;
        build();
        walltype = mode;
        const double speed = 0.7;
        lay_walls_and_flow(speed, 0.0);
        const double ustar = speed * KAPPA / std::log(30.0 * BED_Y / BED_KS);
        kinen[BI][BJ][BK] = kinen_of(ustar);
        kinen[BI][2][3] = kinen_of(0.5 * ustar);
        const int cells[2][3] = {{BI, BJ, BK}, {BI, 2, 3}};
        double kepsilon[2][2] = {};
        for (const int model : {0, 15}) {
            TurbulenceModel = model;
            set_coefficients(0.0, 0.0);
            equation = EQ_KINEN;
            wall_laws();
            for (int n = 0; n < 2; n++) {
                const int i = cells[n][0], j = cells[n][1], k = cells[n][2];
                if (model == 0) {
                    kepsilon[n][0] = wap[i][j][k];
                    kepsilon[n][1] = source[i][j][k];
                    continue;
                }
                EXPECT_EQ(wap[i][j][k], kepsilon[n][0]) << "mode " << mode << " cell " << n;
                EXPECT_EQ(source[i][j][k], kepsilon[n][1]) << "mode " << mode << " cell " << n;
            }
            if (mode == 0) {
                const double balance =
                    WATER_DENSITY * ustar * ustar * speed / BED_Y * volume[BI][BJ][BK];
                EXPECT_NEAR(source[BI][BJ][BK], balance, LAW_ROUNDING * balance) << model;
                EXPECT_NEAR(wap[BI][BJ][BK] * kinen[BI][BJ][BK], balance, LAW_ROUNDING * balance)
                    << model;
            }
        }
    }
}

// ---- Chunks ----

// Every variant treats each cell of the chunk from that cell's own values (and the bed cell of
// its column): chunked calls give the whole-grid result to the bit.
TEST(WallVariantsChunks, ChunksEqualTheWholeGrid) {
    struct Case {
        int mode, model, eq;
    } cases[] = {{2, 0, EQ_U},       {2, 14, EQ_KINEN}, {2, 15, EQ_EPSILON}, {3, 0, EQ_KINEN},
                 {3, 0, EQ_EPSILON}, {4, 0, EQ_KINEN},  {4, 1, EQ_EPSILON},  {11, 0, EQ_KINEN},
                 {5, 0, EQ_W},       {5, 0, EQ_KINEN},  {6, 0, EQ_V},        {7, 0, EQ_U},
                 {8, 0, EQ_KINEN},   {9, 0, EQ_W},      {9, 0, EQ_KINEN},    {10, 0, EQ_U},
                 {0, 15, EQ_KINEN},  {4, 15, EQ_KINEN}};
    for (const Case& c : cases) {
        ProjectDir project;
        Channel channel = skewed_channel();
        channel.xnumber = 9;
        build_wall_channel(channel, {BED_KS, BANK_KS, BANK_KS, BANK_KS});
        set_channel_walls();
        // Roughness from smooth to fully rough, and a bed flow through the bed.
        each_cell([](int i, int j, int k) { roughness[i][j] = 1e-5 * (1 + i * j * j); });
        lay_varied_flow();
        each_cell([](int i, int j, int k) { zvel[i][j][k] = 0.001 * std::sin(i - j); });
        walltype = c.mode;
        TurbulenceModel = c.model;
        F307set = 1;
        wallfactor = 1.5;
        equation = c.eq;
        reset_coefficients();
        wall_laws();
        const std::vector<double> whole = coefficient_state();
        EXPECT_EQ(chunked_state(), whole) << c.mode << " " << c.model << " " << c.eq;
    }
}

} // namespace
