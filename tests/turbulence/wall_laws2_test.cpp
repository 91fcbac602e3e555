// Second wall-law routine (F 228): the rough and the smooth law for a fluid of its own density
// and viscosity, the roughness each equation takes, the layered bed law and the sediment
// damping only with a bed-change method, the wall values of epsilon and omega, the wall types
// that add no terms, and chunks against the whole grid.
#include "common/arrays.h"
#include "common/chunks.h"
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

constexpr double BED_KS = 0.01;   // m
constexpr double BANK1_KS = 0.03; // m, bank at j = 2
constexpr double BANK2_KS = 0.05; // m, bank at j = ynumber
constexpr double OTHER_KS = 0.02; // m, F 16

// Straight channel: cells 2 m long, 0.5 m wide and 0.25 m high (i 2..6, j 2..5, k 2..5).
void build() {
    build_wall_channel(straight_channel(), {BED_KS, BANK1_KS, BANK2_KS, OTHER_KS});
    walllaw2 = 1;
}

void law2() {
    wall_laws2(2, xnumber);
}

void run_law2(int eq, double centre = 0.0, double value = 0.0) {
    set_coefficients(centre, value);
    equation = eq;
    law2();
}

// k of the log layer of a wall at distance y: u* = U kappa / ln(30 y / ks), k = u*^2 / sqrt(c_mu).
double log_layer_ustar(double speed, double y, double ks) {
    return speed * KAPPA / std::log(30.0 * y / ks);
}

// ---- The rough law ----

struct RoughCase {
    const char* name;
    int i, j, k, direction, flag;
    double velocityks; // roughness of the velocity law, m
    double kinenks;    // roughness of the k law, m
};

const RoughCase ROUGH_CASES[] = {
    {"bed", 3, 3, 2, 2, 1, BED_KS, BED_KS},
    {"bank at j = 2: k takes F 16", 3, 2, 3, 1, 1, BANK1_KS, OTHER_KS},
    {"bank at j = ynumber: k takes F 16", 4, 5, 4, 1, -1, BANK2_KS, OTHER_KS},
    {"roof at the bank j = 2: F 16 for both", 3, 2, 5, 2, -1, OTHER_KS, OTHER_KS},
    {"top of a blocked box: a bed", 5, 3, 4, 2, 1, BED_KS, BED_KS},
};

class WallLaws2Rough : public ::testing::TestWithParam<RoughCase> {};

// For a fluid of density rho, in the log layer of the velocity law's roughness the wall shear
// is rho u*^2 with u* = c_mu^0.25 sqrt(k); the dissipation of k is rho c_mu^0.75 k^1.5 u+ / y
// with u+ of the k law's roughness.
TEST_P(WallLaws2Rough, WallShearAndDissipationOfTheFluid) {
    const RoughCase& c = GetParam();
    for (const double density : {1000.0, 1025.0}) {
        ProjectDir project;
        build();
        rho = density;
        set_cmu(CMU); // rho sqrt(c_mu) of this fluid
        clear_walls();
        set_wall(c.i, c.j, c.k, c.direction, c.flag);
        const Face face = face_of(c.i, c.j, c.k, c.direction, c.flag);
        const double speed = 0.9;
        const double ustar = log_layer_ustar(speed, face.y, c.velocityks);
        const double k0 = ustar * ustar / std::sqrt(CMU);
        lay_uniform_flow(speed, 0.0, 0.0, k0);
        const double tau = density * ustar * ustar;
        EXPECT_NEAR(wall_force(EQ_U, c.i, c.j, c.k, law2), tau * face.area, 1e-9 * tau * face.area)
            << density;
        run_law2(EQ_KINEN);
        const double uplus = std::log(30.0 * face.y / c.kinenks) / KAPPA;
        const double dissipation =
            density * std::pow(ustar, 3) * uplus / face.y * volume[c.i][c.j][c.k];
        EXPECT_NEAR(wap[c.i][c.j][c.k] * k0, dissipation, 1e-9 * dissipation) << density;
        EXPECT_DOUBLE_EQ(rhosqrtcmu, density * std::sqrt(CMU));
    }
}

INSTANTIATE_TEST_SUITE_P(Rough, WallLaws2Rough, ::testing::ValuesIn(ROUGH_CASES));

// For water in the log layer the production of k by the wall shear, tau U / y, balances its
// dissipation.
TEST(WallLaws2, KinenProductionBalancesDissipationInTheLogLayer) {
    ProjectDir project;
    build();
    clear_walls();
    set_wall(3, 3, 2, 2, 1);
    const double y = 0.125;
    const double ustar = log_layer_ustar(1.2, y, BED_KS);
    lay_uniform_flow(1.2, 0.0, 0.0, ustar * ustar / std::sqrt(CMU));
    run_law2(EQ_KINEN);
    const double balance =
        WATER_DENSITY * std::pow(ustar, 2) * 1.2 / y * volume[3][3][2]; // rho u*^3 u+ / y V
    EXPECT_NEAR(source[3][3][2], balance, LAW_ROUNDING * balance);
    EXPECT_NEAR(wap[3][3][2] * kinen[3][3][2], balance, 1e-9 * balance);
}

// The layered bed law of F 150 inside the roughness height: linear (3.4 y / (ks kappa')), or
// above the bed forms 0.135 (y / ks - 1) + 3.4 / kappa'. The sediment damps kappa' only there,
// only when a bed-change method runs (F 37) and F 150's second value is 0; the log law above
// the roughness never takes it.
TEST(WallLaws2, LayeredBedLawAndSedimentDamping) {
    ProjectDir project;
    build();
    clear_walls();
    set_wall(3, 3, 2, 2, 1);
    const double y = 0.125;
    const double k0 = 4e-3;
    lay_uniform_flow(1.0, 0.0, 0.0, k0);
    conc[0][3][3][2] = 0.1;
    const double ustar = std::pow(CMU, 0.25) * std::sqrt(k0);
    const double area = areak[3][3][1];
    struct Case {
        int layered, damping, method;
        double ks, bedforms;
        double uplus;
    };
    const double damped = KAPPA / 1.25;
    const Case cases[] = {
        {2, 0, 0, 2.0 * y, 0.0, 3.4 * 0.5 / KAPPA},           // no bed-change method
        {2, 0, 1, 2.0 * y, 0.0, 3.4 * 0.5 / damped},          // damped
        {2, 1, 1, 2.0 * y, 0.0, 3.4 * 0.5 / KAPPA},           // damping switched off
        {1, 0, 1, 2.0 * y, 0.0, -0.135 * 0.5 + 3.4 / damped}, // above the bed forms
        {1, 0, 1, 2.0 * y, y, 3.4 * 0.5 / damped},            // within them
        {1, 0, 1, 0.5 * y, 0.0, std::log(60.0) / KAPPA},      // above ks: the log law
        {0, 0, 1, 2.0 * y, 0.0, std::log(15.0) / KAPPA},      // no layered law
    };
    for (const Case& c : cases) {
        nearboundint1 = c.layered;
        nearboundint2 = c.damping;
        SedMethod = c.method;
        roughness[3][3] = c.ks;
        bedformheight[3][3] = c.bedforms;
        const double expected = WATER_DENSITY * ustar * area / c.uplus;
        EXPECT_NEAR(wall_force(EQ_U, 3, 3, 2, law2), expected, 1e-9 * expected)
            << c.layered << " " << c.damping << " " << c.method << " " << c.bedforms;
    }
}

// ---- The smooth law ----

// With the fluid's viscosity nu: inside the sublayer (y+ < 11.626) the friction is the laminar
// shear rho nu U / y; above it U / u* = ln(9 u* y / nu) / kappa with u* = c_mu^0.25 sqrt(k).
TEST(WallLaws2, SmoothLawWithTheFluidViscosity) {
    ProjectDir project;
    build();
    walltype = 5;
    rho = 1100.0;
    set_cmu(CMU); // rho sqrt(c_mu) of this fluid
    viscosity = 2e-6;
    clear_walls();
    set_wall(3, 2, 3, 1, 1);
    const double y = 0.25;
    const double area = areaj[3][1][3];

    const double slow = 1e-4; // y+ = sqrt(U y / nu) = 3.5
    const double laminarustar = std::sqrt(viscosity * slow / y);
    lay_uniform_flow(slow, 0.0, 0.0, laminarustar * laminarustar / std::sqrt(CMU));
    const double laminar = rho * viscosity * slow / y * area;
    EXPECT_NEAR(wall_force(EQ_U, 3, 2, 3, law2), laminar, 1e-9 * laminar);

    const double speed = 0.6;
    const double ustar = 0.025; // y+ = 3125
    const double uplus = std::log(9.0 * ustar * y / viscosity) / KAPPA;
    lay_uniform_flow(speed, 0.0, 0.0, ustar * ustar / std::sqrt(CMU));
    const double expected = rho * ustar * speed / uplus * area;
    EXPECT_NEAR(wall_force(EQ_U, 3, 2, 3, law2), expected, 1e-9 * expected);
}

// ---- epsilon and omega ----

// Every wall fixes the log-layer value: epsilon = c_mu^0.75 k^1.5 / (kappa y) for the
// k-epsilon models, omega = epsilon / (c_mu k) for the k-omega models (whose eddy viscosity is
// k / omega); a corner takes the mean of its walls; kappa is damped by the sediment of a bed
// cell (k = 2) only when a bed-change method runs, and not at a box top higher up. Every wall
// type fixes them.
TEST(WallLaws2, DissipationFixedAtTheLogLayerValue) {
    for (const int model : {0, 16, 15}) {
        for (const int type : {0, 3, 7}) {
            ProjectDir project;
            build();
            TurbulenceModel = model;
            walltype = type;
            SedMethod = 1;
            clear_walls();
            set_wall(3, 3, 2, 2, 1); // bed
            set_wall(4, 2, 2, 2, 1); // corner of bed and bank
            set_wall(4, 2, 2, 1, 1);
            set_wall(5, 3, 4, 2, 1); // top of a box
            const double k0 = 3e-3;
            lay_uniform_flow(0.5, 0.0, 0.0, k0);
            conc[0][3][3][2] = 0.1;
            conc[0][5][3][4] = 0.1;
            run_law2(EQ_EPSILON, 5.0, 7.0);
            auto loglayer = [model, k0](double y, double kap) {
                const double eps = std::pow(CMU, 0.75) * std::pow(k0, 1.5) / (kap * y);
                return model < 14 ? eps : eps / (CMU * k0);
            };
            const double bed = loglayer(0.125, KAPPA / 1.25);
            EXPECT_NEAR(fixed_value(3, 3, 2), bed, 1e-9 * bed) << model << " " << type;
            const double corner = 0.5 * (loglayer(0.125, KAPPA) + loglayer(0.25, KAPPA));
            EXPECT_NEAR(fixed_value(4, 2, 2), corner, 1e-9 * corner);
            const double box = loglayer(0.125, KAPPA);
            EXPECT_NEAR(fixed_value(5, 3, 4), box, 1e-9 * box);
            EXPECT_EQ(wap[4][3][3], 5.0); // no wall
        }
    }
}

// ---- Wall types and models without wall terms ----

// Wall types other than 0 and 5 leave the velocities and k without wall terms: the wall cells
// are cleared (types 3 and 4 clear only what their rules clear in k; the frictionless types 12
// to 20 keep k's own sources, its only dissipation there, and clear the velocities' wall
// cells); the one-equation model
// keeps its own sources in the wall cells of its variable unless the type is 3 or 4, and gets
// nothing in the epsilon equation; equations 4 and 8 are passed over after the clearing.
TEST(WallLaws2, CasesWithoutWallTerms) {
    struct Case {
        int type, model, eq;
        bool cleared;    // wall cells of the bank above the bed (4, 2, 3) cleared
        bool bedcleared; // the bed cell (4, 3, 2) cleared
    };
    const Case cases[] = {{1, 0, EQ_U, true, true},          {2, 0, EQ_V, true, true},
                          {3, 0, EQ_W, true, true},          {4, 0, EQ_U, true, true},
                          {3, 0, EQ_KINEN, false, true},     {4, 0, EQ_KINEN, false, true},
                          {12, 0, EQ_KINEN, false, false},   {20, 0, EQ_KINEN, false, false},
                          {20, 0, EQ_U, true, true},         {0, 14, EQ_KINEN, false, false},
                          {5, 14, EQ_KINEN, false, false},   {3, 14, EQ_KINEN, false, true},
                          {0, 14, EQ_EPSILON, true, true},   {0, 0, EQ_PCORR, true, true},
                          {0, 0, EQ_TEMPERATURE, true, true}};
    for (const Case& c : cases) {
        ProjectDir project;
        build();
        walltype = c.type;
        TurbulenceModel = c.model;
        set_channel_walls();
        for (int i = 2; i <= xnumber; i++) {
            for (int j = 2; j <= ynumber; j++) {
                roughness[i][j] = 0.5; // mode 4: the bank cell 0.375 m up is within it
            }
        }
        lay_uniform_flow(0.7, 0.0, 0.0, 2e-3);
        run_law2(c.eq, 5.0, 7.0);
        const double bank = c.cleared ? 0.0 : 5.0;
        const double bed = c.bedcleared ? 0.0 : 5.0;
        EXPECT_EQ(wap[4][2][3], bank) << c.type << " " << c.model << " " << c.eq;
        EXPECT_EQ(wap[4][3][2], bed) << c.type << " " << c.model << " " << c.eq;
        EXPECT_EQ(wap[4][3][3], 5.0);
    }
}

// ---- Chunks ----

// Each cell is computed from its own values: the chunks of any team size give the whole-grid
// result to the bit; no chunk writes rhosqrtcmu, which is set with c_mu.
TEST(WallLaws2, ChunksEqualTheWholeGrid) {
    struct Case {
        int type, model, eq;
    } cases[] = {{0, 0, EQ_U},     {0, 0, EQ_KINEN},    {5, 0, EQ_V},
                 {5, 0, EQ_KINEN}, {0, 16, EQ_EPSILON}, {4, 0, EQ_EPSILON}};
    for (const Case& c : cases) {
        ProjectDir project;
        Channel channel = skewed_channel();
        channel.xnumber = 9;
        build_wall_channel(channel, {BED_KS, BANK1_KS, BANK2_KS, OTHER_KS});
        set_channel_walls();
        lay_varied_flow();
        walltype = c.type;
        TurbulenceModel = c.model;
        SedMethod = 1;
        nearboundint1 = 1;
        each_cell([](int i, int j, int k) { conc[0][i][j][k] = 0.01 * (i % 3); });
        equation = c.eq;
        reset_coefficients();
        NumChunks = 0;
        run_chunks(wall_laws2);
        const std::vector<double> whole = coefficient_state();
        for (const int chunks : {1, 2, 3, 12}) {
            reset_coefficients();
            NumChunks = chunks;
            run_chunks(wall_laws2);
            EXPECT_EQ(coefficient_state(), whole) << c.type << " " << c.eq << " " << chunks;
        }
    }
    const double shearfactor = rhosqrtcmu;
    wall_laws2(2, 3);
    EXPECT_EQ(rhosqrtcmu, shearfactor);
}

} // namespace
