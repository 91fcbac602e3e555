// The water-quality time loop on the fixture channel with a laid flow: reactions against their
// analytic rates, first-order decay against exp(q1 t), the mass balance of a volume source,
// the boxes and their time windows, the inflow series of timei with its time steps, the
// choice of scheme and solver, the monitoring lines of timeo and their failures.
#include "common/equation.h"
#include "common/exitstatus.h"
#include "common/log.h"
#include "common/runstate.h"
#include "equations/equations.h"
#include "flow3d/flow3d.h"
#include "sediment/sediment.h"
#include "sediment_state.h"
#include "support/project.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace {

// Effective diffusivity of every component, kg/(m s).
double diffusion = 0.0;
std::vector<std::string> calls;
// Called by the results writer's stand-in at the opening of every time step.
std::function<void()> at_step_opening;

int count_calls(const std::string& name) {
    int count = 0;
    for (const std::string& call : calls) {
        count += call == name ? 1 : 0;
    }
    return count;
}

void lay_diffusivity() {
    sedtest::each_cell([](int i, int j, int k) {
        eddyvisc[i][j][k] = diffusion;
        vertvisc[i][j][k] = diffusion;
    });
}

struct Quality {
    int components = 1;
    double timestep = 1.0;    // s; 1e-20 for a steady run
    double velocity = 0.0;    // m/s along the channel; 0 a closed box
    double diffusivity = 0.0; // kg/(m s)
    bool unevenlayers = false;
    std::function<void()> parameters = nullptr; // control values before the allocation
    int sections = 6;     // cross-sections: cells 2..sections along the channel
    double length = 10.0; // m, from cross-section 1 to the last
};

// The fixture channel (10 m x 2 m x 1 m, 5 x 4 x 4 cells) with the flow laid: the face fluxes
// carry the velocity along x and nothing across. The boundary set-up of the flow and the
// diffusivity are replaced (the flow field is given), the solvers are the real ones, counted.
bool build(const Quality& quality) {
    Channel channel = straight_channel();
    channel.unevenlayers = quality.unevenlayers;
    channel.xnumber = quality.sections;
    channel.length = quality.length;
    channel.parameters = [quality] {
        nwq = quality.components;
        timestep = quality.timestep;
        InnerIter = 1;
        MaxIter = 1;
        if (quality.parameters) {
            quality.parameters();
        }
    };
    sedtest::Flow flow;
    flow.velocity = quality.velocity;
    if (!sedtest::start_channel(channel, flow)) {
        return false;
    }
    sedtest::each_column([](int i, int j) { aspectflag[i][j] = 1; });
    fluxinit = 1;
    diffusion = quality.diffusivity;
    calls.clear();
    at_step_opening = nullptr;
    flowroutines.sinit = [] { calls.push_back("sinit"); };
    flowroutines.diffusivity = [] {
        calls.push_back("diffusivity");
        lay_diffusivity();
    };
    flowroutines.writeres = [] {
        calls.push_back("writeres");
        if (at_step_opening) {
            at_step_opening();
        }
    };
    flowroutines.WaterGaussSeidel = [] {
        calls.push_back("WaterGaussSeidel");
        WaterGaussSeidel();
    };
    flowroutines.WaterGaussSOU = [] {
        calls.push_back("WaterGaussSOU");
        WaterGaussSOU();
    };
    flowroutines.WaterTDMA = [] {
        calls.push_back("WaterTDMA");
        WaterTDMA();
    };
    boogie_truncate();
    return true;
}

void fill(int component, double value) {
    sedtest::each_cell([=](int i, int j, int k) { wqconc[component][i][j][k] = value; });
}

// Water mass of the interior cells, kg.
double water_mass() {
    double mass = 0.0;
    sedtest::each_cell([&mass](int i, int j, int k) {
        if (i >= 2 && i <= xnumber && j >= 2 && j <= ynumber && k >= 2 && k <= znumber) {
            mass += 2.0 * WATER_DENSITY * planarea[i][j] * halfdz[i][j][k];
        }
    });
    return mass;
}

double stored(int component) {
    double total = 0.0;
    sedtest::each_cell([&](int i, int j, int k) {
        if (i >= 2 && i <= xnumber && j >= 2 && j <= ynumber && k >= 2 && k <= znumber) {
            total +=
                2.0 * WATER_DENSITY * planarea[i][j] * halfdz[i][j][k] * wqconc[component][i][j][k];
        }
    });
    return total;
}

// Mass of a component leaving through the outflow end per second: water flux times the
// concentration of the last cell (kg/s times concentration).
double outflow(int component) {
    double flux = 0.0;
    for (int j = 2; j <= ynumber; j++) {
        for (int k = 2; k <= znumber; k++) {
            flux += flow1[xnumber][j][k] * wqconc[component][xnumber][j][k];
        }
    }
    return flux;
}

void add_record(int component, int type, int a, int b, double q1, double q2) {
    Wqdata[WqdataNo++] = WqdataRecord{component, type, a, b, q1, q2};
}

void add_box(int i1, int i2, int component, double value, double start, double end) {
    Wqsource[WqsourceNo++] =
        WqsourceRecord{i1, i2, 2, ynumber, 2, znumber, component, value, start, end};
}

} // namespace

// ---- Reactions ----

// One transient step of one inner iteration in a closed box without diffusion: every cell
// gains dt times the rate of its records, evaluated with the concentrations at the start of
// the step, and only in the cells the kind names (the top cell of each column for 1001..1012,
// the bed cell for 2001..2004, every cell for 1..5). A loss of component 0 in proportion to
// itself (rate -s c) is implicit: c = (c_old + dt r) / (1 + dt s). Component 1 (a = 3) and
// component 2 (b = 0.5) have no records of their own (but one) and stay as they are.
TEST(WaterQualityLoop, ReactionsActAtTheirRatesInTheirCells) {
    constexpr double C0 = 1.0;
    constexpr double A = 3.0;
    constexpr double B = 0.5;
    constexpr double DT = 2.0;
    struct Case {
        const char* name;
        WqdataRecord record;
        double top, middle, bed; // rate of the cells, concentration per second
        double selfloss = 0.0;   // s of the cells the loss acts in, 1/s
        char lossat = ' ';       // t the top cell, b the bed cell, a every cell, u every
                                 // cell under the top one
    };
    const double dz = 0.25; // even layers, 1 m deep
    const Case cases[] = {
        {"surface zero order", {0, 1001, 0, 0, 0.2, 0.0}, 0.2, 0.0, 0.0},
        // q1 (q2 - c): q1 q2 explicit, the loss q1 c implicit.
        {"surface exchange towards q2", {0, 1002, 0, 0, 0.1, 4.0}, 0.1 * 4.0, 0.0, 0.0, 0.1, 't'},
        {"surface exchange, q2 = 0: a first-order loss",
         {0, 1002, 0, 0, 0.1, 0.0},
         0.0,
         0.0,
         0.0,
         0.1,
         't'},
        // A negative exchange rate drives c away from q2: it stays explicit.
        {"surface exchange away from q2", {0, 1002, 0, 0, -0.1, 4.0}, -0.1 * (4.0 - C0), 0.0, 0.0},
        {"surface decay of itself", {0, 1012, 0, 0, -0.3, 0.0}, 0.0, 0.0, 0.0, 0.3, 't'},
        {"bed decay of itself", {0, 2002, 0, 0, -0.3, 0.0}, 0.0, 0.0, 0.0, 0.3, 'b'},
        {"decay of itself", {0, 2, 0, 0, -0.2, 0.0}, 0.0, 0.0, 0.0, 0.2, 'a'},
        // Growth of itself is no loss: explicit.
        {"growth of itself", {0, 2, 0, 0, 0.2, 0.0}, 0.2 * C0, 0.2 * C0, 0.2 * C0},
        // Settling of itself at q1 (m/s): every cell loses q1 c / dz through its bottom face
        // (implicit) and gains q1 c_above / dz from the cell above (explicit; nothing through
        // the surface).
        {"vertical flux of itself",
         {0, 5, 0, 0, 0.01, 0.0},
         0.0,
         0.01 * C0 / dz,
         0.01 * C0 / dz,
         0.01 / dz,
         'a'},
        {"surface first order", {0, 1012, 1, 0, 0.1, 0.0}, 0.1 * A, 0.0, 0.0},
        {"surface second order", {0, 1003, 1, 2, 0.4, 0.0}, 0.4 * A * B, 0.0, 0.0},
        // The limited kinds: b at the rate max(q1 c_a, -q2). A production is not limited.
        {"surface limited production", {0, 1004, 1, 2, 2.0, 0.0}, 2.0 * A * B, 0.0, 0.0},
        {"surface consumption at its largest rate", {0, 1004, 1, 2, -2.0, 0.5}, -0.5 * B, 0.0, 0.0},
        {"bed zero order", {0, 2001, 0, 0, -0.3, 0.0}, 0.0, 0.0, -0.3},
        {"bed first order", {0, 2002, 1, 0, 0.1, 0.0}, 0.0, 0.0, 0.1 * A},
        {"bed second order", {0, 2003, 1, 2, 0.2, 0.0}, 0.0, 0.0, 0.2 * A * B},
        {"bed limited production", {0, 2004, 1, 2, 2.0, 0.0}, 0.0, 0.0, 2.0 * A * B},
        {"bed consumption below its largest rate",
         {0, 2004, 1, 2, -0.1, 0.5},
         0.0,
         0.0,
         -0.1 * A * B},
        {"zero order", {0, 1, 0, 0, 0.05, 0.0}, 0.05, 0.05, 0.05},
        {"first-order decay of another component",
         {0, 2, 1, 0, -0.2, 0.0},
         -0.2 * A,
         -0.2 * A,
         -0.2 * A},
        {"second order", {0, 3, 1, 2, 0.1, 0.0}, 0.1 * A * B, 0.1 * A * B, 0.1 * A * B},
        {"consumption below its largest rate",
         {0, 4, 1, 2, -0.1, 0.5},
         -0.1 * A * B,
         -0.1 * A * B,
         -0.1 * A * B},
        {"consumption at its largest rate", {0, 4, 1, 2, -0.5, 0.5}, -0.5 * B, -0.5 * B, -0.5 * B},
        {"consumption with no room", {0, 4, 1, 2, -0.5, 0.0}, 0.0, 0.0, 0.0},
        // A second-order loss of component 0 itself is first order in it at the rate of the
        // other concentration, whichever of a and b it is: implicit.
        {"second-order loss of itself", {0, 3, 1, 0, -0.1, 0.0}, 0.0, 0.0, 0.0, 0.1 * A, 'a'},
        {"second-order loss of itself as a", {0, 3, 0, 2, -0.4, 0.0}, 0.0, 0.0, 0.0, 0.4 * B, 'a'},
        {"surface second-order loss of itself",
         {0, 1003, 1, 0, -0.1, 0.0},
         0.0,
         0.0,
         0.0,
         0.1 * A,
         't'},
        {"bed second-order loss of itself",
         {0, 2003, 2, 0, -0.2, 0.0},
         0.0,
         0.0,
         0.0,
         0.2 * B,
         'b'},
        {"consumption of itself below its largest rate",
         {0, 4, 1, 0, -0.05, 0.2},
         0.0,
         0.0,
         0.0,
         0.05 * A,
         'a'},
        {"consumption of itself at its largest rate",
         {0, 4, 1, 0, -1.0, 0.2},
         0.0,
         0.0,
         0.0,
         0.2,
         'a'},
        {"surface consumption of itself at its largest rate",
         {0, 1004, 1, 0, -1.0, 0.2},
         0.0,
         0.0,
         0.0,
         0.2,
         't'},
        {"bed consumption of itself at its largest rate",
         {0, 2004, 1, 0, -1.0, 0.2},
         0.0,
         0.0,
         0.0,
         0.2,
         'b'},
        // Growth of itself through another component is no loss: explicit.
        {"second-order growth of itself", {0, 3, 1, 0, 0.1, 0.0}, 0.1 * A, 0.1 * A, 0.1 * A},
        // A vertical flux q1 c_a (m/s): a uniform a loses only through the surface cell, which
        // nothing enters from above; the bed cell gets from above what it gives to the bed.
        {"vertical flux", {0, 5, 1, 0, 0.01, 0.0}, -0.01 * A / dz, 0.0, 0.0},
        // Rising (q1 < 0): nothing comes from the bed into the bed cell, nothing leaves the top
        // cell through the surface; the cells between pass on what they get.
        {"rising flux", {0, 5, 1, 0, -0.01, 0.0}, 0.01 * A / dz, 0.0, -0.01 * A / dz},
        {"rising flux of itself",
         {0, 5, 0, 0, -0.01, 0.0},
         0.01 * C0 / dz,
         0.01 * C0 / dz,
         0.0,
         0.01 / dz,
         'u'},
        {"a kind without a term", {0, 1005, 1, 0, 0.3, 0.0}, 0.0, 0.0, 0.0},
        {"a record of another component", {1, 1, 0, 0, 0.3, 0.0}, 0.0, 0.0, 0.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ProjectDir project;
        ASSERT_TRUE(build({.components = 3, .timestep = DT}));
        fill(0, C0);
        fill(1, A);
        fill(2, B);
        WqdataNo = 0;
        add_record(c.record.component, c.record.type, c.record.a, c.record.b, c.record.q1,
                   c.record.q2);
        wqloop();
        for (int i = 2; i <= xnumber; i++) {
            for (int j = 2; j <= ynumber; j++) {
                for (int k = 2; k <= znumber; k++) {
                    const double rate = k == znumber ? c.top : (k == 2 ? c.bed : c.middle);
                    const bool loses = c.lossat == 'a' || (c.lossat == 't' && k == znumber) ||
                                       (c.lossat == 'b' && k == 2) ||
                                       (c.lossat == 'u' && k < znumber);
                    const double loss = loses ? c.selfloss : 0.0;
                    // A loss that does not scale with component 0 stops where it is used up.
                    EXPECT_NEAR(wqconc[0][i][j][k],
                                std::max(0.0, (C0 + DT * rate) / (1.0 + DT * loss)), 1e-12)
                        << i << j << k;
                    const double other = c.record.component == 1 ? DT * c.record.q1 : 0.0;
                    EXPECT_NEAR(wqconc[1][i][j][k], A + other, 1e-12);
                    EXPECT_EQ(wqconc[2][i][j][k], B);
                }
            }
        }
    }
}

// First-order decay (kind 2, a = c) in a closed box of uniform concentration: implicit storage
// with the implicit decay term gives c_old / (1 - q1 dt) at every step, so after N steps
// (1 - q1 dt)^-N, which approaches exp(q1 t) with an error of first order in dt, to leading
// order exp(q1 t) q1^2 t dt / 2.
TEST(WaterQualityLoop, FirstOrderDecayFollowsTheExponential) {
    constexpr double C0 = 2.0;
    constexpr double Q1 = -0.1; // 1/s
    constexpr double T = 10.0;  // s
    ProjectDir project;
    ASSERT_TRUE(build({.components = 1, .timestep = 0.5, .diffusivity = 0.001}));
    add_record(0, 2, 0, 0, Q1, 0.0);
    fill(0, C0);
    wqloop();
    for (int k = 2; k <= znumber; k++) {
        EXPECT_NEAR(wqconc[0][4][3][k], C0 / (1.0 - Q1 * 0.5), 1e-12);
    }

    double errors[2] = {};
    const double steps[2] = {0.1, 0.05};
    for (int run = 0; run < 2; run++) {
        fill(0, C0);
        timestep = steps[run];
        MaxIter = std::lround(T / steps[run]);
        wqloop();
        EXPECT_NEAR(simtime, T, 1e-9);
        const double exact = C0 * std::exp(Q1 * T);
        const double bound = exact * Q1 * Q1 * T * steps[run] / 2.0;
        for (int i = 2; i <= xnumber; i++) {
            for (int k = 2; k <= znumber; k++) {
                EXPECT_NEAR(wqconc[0][i][3][k], exact, 1.05 * bound);
                EXPECT_NEAR(wqconc[0][i][3][k], wqconc[0][2][2][2], 1e-12); // stays uniform
            }
        }
        errors[run] = std::fabs(wqconc[0][3][3][3] - exact);
    }
    // Halving the step halves the error.
    EXPECT_NEAR(errors[0] / errors[1], 2.0, 0.05);
}

// A zero-order source in every cell of a channel with flow, nothing flowing in: what the
// source made is either stored in the channel or gone out through its downstream end,
// step by step (implicit Euler: the outflow of a step carries the concentration at its end).
TEST(WaterQualityLoop, VolumeSourceIsStoredOrCarriedOut) {
    constexpr double Q1 = 1e-3; // concentration per second
    constexpr double DT = 2.0;  // s
    constexpr int STEPS = 12;
    ProjectDir project;
    ASSERT_TRUE(build({.timestep = DT, .velocity = 0.2, .diffusivity = 0.5, .parameters = [] {
                           resultnumbering = 1;
                       }}));
    MaxIter = STEPS;
    InnerIter = 3;
    add_record(0, 1, 0, 0, Q1, 0.0);
    static double carried = 0.0;
    carried = 0.0;
    // The writer is called as each step opens, when the field is that of the step before.
    at_step_opening = [] { carried += DT * outflow(0); };
    wqloop();
    carried += DT * outflow(0);
    const double made = STEPS * DT * Q1 * water_mass();
    EXPECT_GT(carried, 0.1 * made);
    EXPECT_NEAR(stored(0) + carried, made, 1e-10 * made);
    EXPECT_EQ(count_calls("writeres"), STEPS);
}

// The decay of a constituent on itself (kind 2, a = c, rate k = 1/s) carried at U = 0.5 m/s
// through a channel fed at c0 = 1 by the inflow ghost cells, steady, without diffusion. The
// upwind equation of cell n, (F + k M) c_n = F c_(n-1) with F = rho U A and M = rho A dx, has
// the exact discrete answer c_n = (1 + k dx / U)^-n, which stays between 0 and c0 however
// large k dx / U is (2 on 1 m cells: the explicit decay term made the iteration run away).
// As the cells shrink it approaches the continuous answer exp(-k x / U) at the outflow face x
// of the cell, with an error of first order in dx: (1 + q)^-n = exp(-k x / U) (1 + q x k / (2 U)
// + ...), q = k dx / U.
TEST(WaterQualityLoop, SelfDecayGivesTheDiscreteAnswerAndApproachesTheExponential) {
    constexpr double U = 0.5;    // m/s
    constexpr double K = 1.0;    // 1/s
    constexpr double X = 2.0;    // m, where the answers are compared
    constexpr double LENGTH = 4; // m
    double errors[4] = {};
    const double spacings[4] = {1.0, 0.5, 0.25, 0.125}; // m
    for (int run = 0; run < 4; run++) {
        const double dx = spacings[run];
        SCOPED_TRACE(testing::Message() << "dx = " << dx);
        ProjectDir project;
        const int sections = 1 + static_cast<int>(std::lround(LENGTH / dx));
        ASSERT_TRUE(
            build({.timestep = 1e-20, .velocity = U, .sections = sections, .length = LENGTH}));
        InnerIter = 60;
        add_record(0, 2, 0, 0, -K, 0.0);
        add_box(1, 1, 0, 1.0, 0.0, 1e20);
        wqloop();
        const double ratio = 1.0 / (1.0 + K * dx / U);
        for (int i = 2; i <= xnumber; i++) {
            const double discrete = std::pow(ratio, i - 1);
            for (int j = 2; j <= ynumber; j++) {
                for (int k = 2; k <= znumber; k++) {
                    EXPECT_NEAR(wqconc[0][i][j][k], discrete, 1e-12 * discrete) << i << j << k;
                }
            }
        }
        const int n = static_cast<int>(std::lround(X / dx)); // the cell whose outflow face is X
        errors[run] = std::fabs(wqconc[0][n + 1][3][3] - std::exp(-K * X / U));
    }
    for (int run = 1; run < 4; run++) {
        EXPECT_NEAR(errors[run - 1] / errors[run], 2.0, 0.2) << spacings[run];
    }
    EXPECT_LT(errors[3], 0.01);
}

// A project allocated steady and then given a time step (the parameter dialog) has no old
// time level yet: the loop has it allocated before the first step and decays as in a
// transient run from the start.
TEST(WaterQualityLoop, RunMadeTransientAfterTheAllocation) {
    ProjectDir project;
    ASSERT_TRUE(build({.timestep = 1e-20, .diffusivity = 0.001}));
    ASSERT_EQ(wqconcold, nullptr);
    add_record(0, 2, 0, 0, -0.1, 0.0);
    fill(0, 2.0);
    timestep = 1.0;
    MaxIter = 2;
    flowroutines.initial_arrays = [] {
        calls.push_back("initial_arrays");
        return initial_arrays();
    };
    wqloop();
    EXPECT_EQ(count_calls("initial_arrays"), 1);
    ASSERT_NE(wqconcold, nullptr);
    EXPECT_NEAR(wqconc[0][3][3][3], 2.0 / (1.1 * 1.1), 1e-12);
}

// A zero-order loss takes matter at its fixed rate while there is some, and stops where the
// component is used up. In a closed box at 1 (steps of 2 s) a loss of 1/s would leave -1: the
// cells it acts on hold 0, the others keep 1. In a steady channel at 0.5 m/s fed at 1, without
// diffusion, over 2 m cells, the loss of 0.1/s takes r dx / U = 0.4 a cell: 0.6, 0.2, then 0
// down to the outlet (a loss that went on would give -0.2, -0.6, -1.0). The log names the
// component used up and the number of its cells at 0.
TEST(WaterQualityLoop, ZeroOrderLossStopsWhereNothingIsLeft) {
    struct Case {
        const char* name;
        int type;
        char at; // t the top cell, b the bed cell, a every cell
        long cells;
    };
    const Case cases[] = {
        {"every cell", 1, 'a', 5 * 4 * 4},
        {"top cell", 1001, 't', 5 * 4},
        {"bed cell", 2001, 'b', 5 * 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ProjectDir project;
        ASSERT_TRUE(build({.timestep = 2.0}));
        InnerIter = 3;
        fill(0, 1.0);
        WqdataNo = 0;
        add_record(0, c.type, 0, 0, -1.0, 0.0);
        wqloop();
        sedtest::each_cell([&](int i, int j, int k) {
            if (i < 2 || i > xnumber || j < 2 || j > ynumber || k < 2 || k > znumber) {
                return;
            }
            const bool acts =
                c.at == 'a' || (c.at == 't' && k == znumber) || (c.at == 'b' && k == 2);
            EXPECT_EQ(wqconc[0][i][j][k], acts ? 0.0 : 1.0) << i << j << k;
        });
        EXPECT_TRUE(log_holds("Water-quality component 0: a loss that does not scale with it "
                              "has used it up in " +
                              std::to_string(c.cells) +
                              " cells: there the loss stops and the concentration stays 0\n"));
    }

    ProjectDir project;
    ASSERT_TRUE(build({.timestep = 1e-20, .velocity = 0.5}));
    InnerIter = 20;
    WqsourceNo = 0;
    add_box(1, 1, 0, 1.0, 0.0, 1e20);
    WqdataNo = 0;
    add_record(0, 1, 0, 0, -0.1, 0.0);
    wqloop();
    const double expected[] = {0.6, 0.2, 0.0, 0.0, 0.0};
    for (int i = 2; i <= xnumber; i++) {
        for (int j = 2; j <= ynumber; j++) {
            for (int k = 2; k <= znumber; k++) {
                EXPECT_NEAR(wqconc[0][i][j][k], expected[i - 2], 1e-9) << i << j << k;
            }
        }
    }
}

// ---- Steady runs ----

// A steady run: exactly InnerIter iterations of two passes per component, no results, no
// timeo, and every box laid once whatever its time window. A box on the inflow ghost cells is
// the inflow concentration, which a conservative constituent carries through the channel.
TEST(WaterQualityLoop, SteadyRunIteratesInnerIterTimes) {
    ProjectDir project;
    ASSERT_TRUE(build({.components = 2,
                       .timestep = 1e-20,
                       .velocity = 0.2,
                       .diffusivity = 0.01,
                       .parameters = [] { resultnumbering = 1; }}));
    InnerIter = 40;
    MaxIter = 500;
    ntimeo = 1;
    monitorsets[0] = MonitorSet{};
    add_box(1, 1, 0, 3.0, 100.0, 200.0); // a window the steady run never reaches
    add_box(1, 1, 1, 0.5, 0.0, 1e20);
    wqloop();
    EXPECT_EQ(count_calls("WaterGaussSeidel"), 40 * 2 * 2);
    EXPECT_EQ(count_calls("writeres"), 0);
    EXPECT_FALSE(file_exists("timeo"));
    EXPECT_EQ(get_statustext(), "Loop0 0 39 1");
    EXPECT_EQ(equation, EQ_WQ + 1);
    EXPECT_TRUE(log_holds("Started components\n"));
    for (int i = 2; i <= xnumber; i++) {
        for (int j = 2; j <= ynumber; j++) {
            for (int k = 2; k <= znumber; k++) {
                EXPECT_NEAR(wqconc[0][i][j][k], 3.0, 1e-9);
                EXPECT_NEAR(wqconc[1][i][j][k], 0.5, 1e-9);
            }
        }
    }
}

// Without components the set-up and the time steps run (timeo lines, results) and no
// equation is solved. A set that holds a point of the loop's letters gets its lines, the time
// alone when its component does not exist; the points of the flow's letters are the flow
// computation's, and a set of those alone gets no line from the loop.
TEST(WaterQualityLoop, WithoutComponentsOnlyTheTimeStepsRun) {
    ProjectDir project;
    ASSERT_TRUE(build({.components = 0, .parameters = [] { resultnumbering = 2; }}));
    MaxIter = 3;
    InnerIter = 2;
    ntimeo = 1;
    monitorsets[0] = MonitorSet{0.0, 1e20, 2, {'q', 'u'}, {3, 3}, {3, 3}, {3, 3}, {0, 0}};
    wqloop();
    EXPECT_EQ(count_calls("WaterGaussSeidel") + count_calls("WaterTDMA"), 0);
    EXPECT_EQ(count_calls("writeres"), 2); // steps 0 and 2
    const std::vector<std::string> lines = lines_of(read_file("timeo"));
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[2], "3.0000e+00 ");
    EXPECT_DOUBLE_EQ(simtime, 3.0);

    monitorsets[0] = MonitorSet{0.0, 1e20, 1, {'u'}, {3}, {3}, {3}, {0}};
    wqloop();
    EXPECT_TRUE(file_exists("timeo"));
    EXPECT_TRUE(lines_of(read_file("timeo")).empty()) << read_file("timeo");
}

// ---- Boxes ----

// A transient box holds its cells at its value through the solution of every step whose new
// time level lies in its window, start + 1e-7 <= t <= end (steps of 1 s): a G 17 box (0 s, no
// end) from the first step on, a window that holds the start time 0 also as the start value.
// In a closed box the value stays after the window; in a channel flowing at 0.5 m/s the box
// cells hold exactly the value while the window is open, whatever clear water comes in, and
// are washed out after it. A box of another component than the run has is reported and left
// out.
TEST(WaterQualityLoop, BoxesHoldTheirCellsInsideTheirWindows) {
    constexpr double V = 7.0;
    struct Case {
        double start, end;
        int steps;
        double velocity; // m/s
        bool held;       // the box holds V after the steps; else less (or nothing, closed)
    };
    const Case cases[] = {
        {0.0, 1e20, 1, 0.0, true}, {0.0, 1e20, 1, 0.5, true},  {0.0, 1e20, 4, 0.5, true},
        {1.5, 2.5, 1, 0.0, false}, {1.5, 2.5, 2, 0.0, true},   {1.5, 2.5, 5, 0.0, true},
        {1.5, 2.5, 2, 0.5, true},  {1.5, 2.5, 4, 0.5, false},  // washed out after the window
        {-1.0, 0.5, 1, 0.0, true}, {-1.0, 0.5, 1, 0.5, false}, // the start value only
        {3.0, 3.0, 5, 0.0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << c.start << " " << c.end << " " << c.steps << " " << c.velocity);
        ProjectDir project;
        ASSERT_TRUE(build({.velocity = c.velocity}));
        MaxIter = c.steps;
        InnerIter = 3;
        WqsourceNo = 0;
        add_box(3, 4, 0, V, c.start, c.end);
        add_box(2, 2, 5, V, 0.0, 1e20);
        wqloop();
        for (int j = 2; j <= ynumber; j++) {
            for (int k = 2; k <= znumber; k++) {
                for (int i = 3; i <= 4; i++) {
                    if (c.held) {
                        EXPECT_DOUBLE_EQ(wqconc[0][i][j][k], V) << i << j << k;
                    } else {
                        EXPECT_LT(wqconc[0][i][j][k], V - 0.1) << i << j << k;
                    }
                }
                // Upstream of the box nothing comes (no diffusion); downstream the flow
                // carries what the box gives, and a closed box keeps it.
                EXPECT_DOUBLE_EQ(wqconc[0][2][j][k], 0.0);
                if (c.velocity == 0.0) {
                    EXPECT_DOUBLE_EQ(wqconc[0][5][j][k], 0.0);
                } else if (c.held && c.start < 0.5) {
                    EXPECT_GT(wqconc[0][5][j][k], 0.0);
                }
            }
        }
        EXPECT_TRUE(log_holds("Water-quality box 2 (G 17/G 18) names component 5, but F 50 "
                              "gives 1 components: the box is not laid\n"));
    }
}

// A steady run holds every box through all its iterations, whatever its time window: a box in
// the middle of the channel (0.5 m/s, no diffusion) keeps its value, the cells upstream of it
// stay clear and the cells downstream carry the value, for a conservative component.
TEST(WaterQualityLoop, SteadyRunHoldsAnInteriorBox) {
    ProjectDir project;
    ASSERT_TRUE(build({.timestep = 1e-20, .velocity = 0.5}));
    InnerIter = 20;
    WqsourceNo = 0;
    add_box(3, 3, 0, 2.5, 100.0, 200.0);
    wqloop();
    for (int j = 2; j <= ynumber; j++) {
        for (int k = 2; k <= znumber; k++) {
            EXPECT_DOUBLE_EQ(wqconc[0][2][j][k], 0.0);
            for (int i = 3; i <= xnumber; i++) {
                EXPECT_NEAR(wqconc[0][i][j][k], 2.5, 1e-9) << i << j << k;
            }
        }
    }
}

// ---- Time series ----

// The inflow concentration of a step comes from the first row whose time is not before the
// time at the opening, the last row once all are earlier; the rows' time steps set the step,
// and a row without a positive step keeps the one that runs. The storage of the centre
// coefficient follows the new step, so a closed box of uniform concentration stays uniform.
TEST(WaterQualityLoop, TimeSeriesGivesInflowAndTimeStep) {
    ProjectDir project;
    ASSERT_TRUE(build({.diffusivity = 0.001, .parameters = [] { resultnumbering = 1; }}));
    MaxIter = 5;
    fill(0, 5.0);
    timeitime[0] = 0.0;
    timeistep[0] = 4.0;
    timeiconc[0][0] = 1.0;
    timeitime[1] = 10.0;
    timeistep[1] = 0.0;
    timeiconc[1][0] = 2.0;
    ntimei = 2;
    timeisteps = 1;
    timeiwqcount = 1;
    static std::vector<double> inflows;
    static std::vector<double> times;
    inflows.clear();
    times.clear();
    at_step_opening = [] {
        inflows.push_back(wqconc[0][1][3][3]);
        times.push_back(simtime);
    };
    wqloop();
    EXPECT_EQ(inflows, (std::vector<double>{1.0, 2.0, 2.0, 2.0, 2.0}));
    EXPECT_EQ(times, (std::vector<double>{4.0, 8.0, 12.0, 16.0, 20.0}));
    EXPECT_EQ(timestep, 4.0);
    for (int i = 2; i <= xnumber; i++) {
        for (int k = 2; k <= znumber; k++) {
            EXPECT_NEAR(wqconc[0][i][3][k], 5.0, 1e-12);
        }
    }
}

// ---- Schemes and solvers ----

// Second-order upwind and QUICK (K 6 entry 8 = 1, 3) assemble and solve the 13-point form only
// with the second-neighbour arrays (F 63 = 1 allocates them); without them the power law and
// the point solver (or the line solver, K 10 = N) take over, and give the power-law result.
// The ghost cross-section 0 takes the inflow for both second-order schemes all the same.
TEST(WaterQualityLoop, SchemeAndSolverFollowTheSecondNeighbourArrays) {
    struct Case {
        int scheme;
        int arrays; // F 63
        char point; // K 10
        const char* solver;
        bool ghost0;
    };
    const Case cases[] = {
        {0, 0, 'Y', "WaterGaussSeidel", false}, {3, 0, 'Y', "WaterGaussSeidel", true},
        {1, 0, 'N', "WaterTDMA", true},         {3, 1, 'Y', "WaterGaussSOU", true},
        {1, 1, 'N', "WaterGaussSOU", true},     {2, 1, 'Y', "WaterGaussSeidel", false},
    };
    std::vector<double> powerlaw;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.scheme << " " << c.arrays << " " << c.point);
        ProjectDir project;
        ASSERT_TRUE(build(
            {.velocity = 0.3, .diffusivity = 0.05, .parameters = [c] { F63switch = c.arrays; }}));
        ASSERT_EQ(aee != nullptr, c.arrays == 1);
        scheme[EQ_WQ] = c.scheme;
        pointsolver = c.point;
        MaxIter = 3;
        InnerIter = 4;
        timeitime[0] = 0.0;
        timeiconc[0][0] = 1.0;
        ntimei = 1;
        timeiwqcount = 1;
        wqloop();
        EXPECT_EQ(count_calls(c.solver), 3 * 4 * 2);
        EXPECT_EQ(static_cast<int>(calls.size()), 2 + 3 * 4 * 2); // sinit, diffusivity
        EXPECT_EQ(wqconc[0][0][3][3], c.ghost0 ? 1.0 : 0.0);
        std::vector<double> field;
        for (int i = 2; i <= xnumber; i++) {
            field.push_back(wqconc[0][i][3][3]);
        }
        EXPECT_GT(field.front(), field.back()); // the inflow has entered
        if (c.arrays == 0 && c.point == 'Y') {
            if (powerlaw.empty()) {
                powerlaw = field;
            }
            EXPECT_EQ(field, powerlaw);
        }
    }
}

// ---- timeo ----

// A timeo line: the time after the step, then per water-quality point its value: q of the cell,
// Q the volume-weighted mean over the cross-section, L the height-weighted mean over the
// column. With the concentration equal to the height of the cell centre above the bed both
// means are half the depth, on uneven layers too; the lines start once the time reaches the
// first set's start.
TEST(WaterQualityLoop, TimeoLinesHoldThePointsAndTheMeans) {
    ProjectDir project;
    ASSERT_TRUE(build({.components = 2, .timestep = 1.0, .unevenlayers = true}));
    MaxIter = 3;
    sedtest::each_cell([](int i, int j, int k) {
        if (k >= 2 && k <= znumber && i <= xnumber && j <= ynumber && i >= 1 && j >= 1) {
            wqconc[1][i][j][k] = sedtest::centre_height(i, j, k);
        }
    });
    ntimeo = 1;
    monitorsets[0] = MonitorSet{
        1.5, 1e20, 4, {'q', 'Q', 'L', 'u'}, {3, 4, 5, 3}, {3, 0, 2, 3}, {2, 0, 0, 3}, {1, 1, 1, 0}};
    write_file("timeo", "from an earlier run\n");
    wqloop();
    const std::vector<std::string> lines = lines_of(read_file("timeo"));
    ASSERT_EQ(lines.size(), 2u);
    for (int n = 0; n < 2; n++) {
        double time = 0.0, q = 0.0, sectionmean = 0.0, columnmean = 0.0;
        char rest = 0;
        ASSERT_EQ(std::sscanf(lines[n].c_str(), "%lf %lf %lf %lf %c", &time, &q, &sectionmean,
                              &columnmean, &rest),
                  4)
            << lines[n];
        EXPECT_EQ(time, 2.0 + n);
        EXPECT_NEAR(q, sedtest::centre_height(3, 3, 2), 1e-6 * q);
        EXPECT_NEAR(sectionmean, 0.5, 1e-6);
        EXPECT_NEAR(columnmean, 0.5, 1e-6);
    }
    // The plain mean of the uneven cells lies elsewhere: the weights matter.
    double plain = 0.0;
    for (int k = 2; k <= znumber; k++) {
        plain += sedtest::centre_height(5, 2, k) / (znumber - 1);
    }
    EXPECT_GT(std::fabs(plain - 0.5), 0.05);
}

// timeo that cannot be created, or no longer opened during the loop, ends the run with -3 and
// its message; a log that cannot be opened ends it with -3 and the status line.
TEST(WaterQualityLoop, TimeoFailuresEndTheRun) {
    {
        ProjectDir project;
        ASSERT_TRUE(build({}));
        ntimeo = 1;
        monitorsets[0] = MonitorSet{0.0, 1e20, 1, {'q'}, {3}, {3}, {3}, {0}};
        std::filesystem::create_directory("timeo");
        EXPECT_EXIT(wqloop(), testing::ExitedWithCode(shell_status(ExitStatus::file_access)),
                    "Can not open file 'timeo'");
    }
    {
        ProjectDir project;
        ASSERT_TRUE(build({.parameters = [] { resultnumbering = 1; }}));
        MaxIter = 3;
        ntimeo = 1;
        monitorsets[0] = MonitorSet{0.0, 1e20, 1, {'q'}, {3}, {3}, {3}, {0}};
        at_step_opening = [] {
            std::filesystem::remove("timeo");
            std::filesystem::create_directory("timeo");
        };
        EXPECT_EXIT(wqloop(), testing::ExitedWithCode(shell_status(ExitStatus::file_access)),
                    "Can not open file 'timeo'");
    }
    {
        ProjectDir project;
        ASSERT_TRUE(build({}));
        std::filesystem::remove("boogie");
        std::filesystem::create_directory("boogie");
        EXPECT_EXIT(wqloop(), testing::ExitedWithCode(shell_status(ExitStatus::file_access)),
                    "cannot open file 'boogie'");
    }
}
