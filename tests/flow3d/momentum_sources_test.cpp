// The optional source terms of the velocity equations on small channels, each against the force
// it stands for: the weight of the water and of suspended sediment, the Coriolis force, wind
// shear, box resistance, the storage term of a transient run, extra stresses, inflow across a
// block side, the resistance of buried cells, the surface acceleration, the laminar bed
// friction of the models 8 and 9 and the resistance of steep flow.
#include "common/arrays.h"
#include "common/chunks.h"
#include "common/constants.h"
#include "common/control.h"
#include "common/equation.h"
#include "common/exitstatus.h"
#include "common/grid.h"
#include "common/runstate.h"
#include "equations/equations.h"
#include "flow3d/flow3d.h"
#include "flow3d/iteration.h"
#include "support/fixture.h"
#include "support/project.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <numbers>
#include <string>
#include <vector>

namespace {

constexpr double RHO_G = WATER_DENSITY * GRAVITY; // N/m3

template <class Body> void each_cell(Body body) {
    for (int i = 0; i <= xnumber + 1; i++) {
        for (int j = 0; j <= ynumber + 1; j++) {
            for (int k = 0; k <= znumber + 1; k++) {
                body(i, j, k);
            }
        }
    }
}

template <class Body> void each_interior_cell(Body body) {
    for (int i = 2; i <= xnumber; i++) {
        for (int j = 2; j <= ynumber; j++) {
            for (int k = 2; k <= znumber; k++) {
                body(i, j, k);
            }
        }
    }
}

// Builds the channel with every cell active.
void build(const std::function<void()>& parameters = nullptr,
           Channel channel = straight_channel()) {
    channel.parameters = parameters;
    ASSERT_TRUE(build_channel(channel));
    each_cell([](int i, int j, int k) { celltype[i][j][k] = 1; });
}

void set_velocity(double u, double v, double w) {
    for (int i = 0; i <= xnumber + 2; i++) {
        for (int j = 0; j <= ynumber + 2; j++) {
            for (int k = 0; k <= znumber + 2; k++) {
                xvel[i][j][k] = u;
                yvel[i][j][k] = v;
                zvel[i][j][k] = w;
            }
        }
    }
}

// The optional terms of equation eq on a cleared coefficient set.
void assemble(int eq) {
    equation = eq;
    each_cell([](int i, int j, int k) {
        wap[i][j][k] = 0.0;
        source[i][j][k] = 0.0;
    });
    momentum_sources();
    momentum_resistance();
}

void expect_untouched(int eq) {
    each_cell([eq](int i, int j, int k) {
        EXPECT_EQ(wap[i][j][k], 0.0) << "equation " << eq << " cell " << i << j << k;
        EXPECT_EQ(source[i][j][k], 0.0) << "equation " << eq << " cell " << i << j << k;
    });
}

// Centre level of cell k of column (i, j): the mean of its bottom and top face levels, m.
double centre_level(int i, int j, int k) {
    auto face = [i, j](int level) {
        return 0.25 * (zc[i][j][level] + zc[i - 1][j][level] + zc[i][j - 1][level] +
                       zc[i - 1][j - 1][level]);
    };
    return 0.5 * (face(k - 1) + face(k));
}

bool close(double value, double expected, double relative = 1e-12) {
    return std::fabs(value - expected) <= relative * std::fabs(expected) + 1e-300;
}

TEST(MomentumSources, DefaultControlAddsNothing) {
    build();
    set_velocity(0.7, 0.2, -0.1);
    for (int eq = EQ_U; eq <= EQ_W; eq++) {
        assemble(eq);
        expect_untouched(eq);
    }
}

// ---- Weight of the water (F 36 = 1 or 3) ----

struct WeightCase {
    const char* name;
    Channel channel;
    int mode; // F 36
    int roof; // 0, or the level k of a cell whose upper face is a wall (column 3, 3)
};

class WaterWeight : public ::testing::TestWithParam<WeightCase> {};

Channel sloping_even() {
    Channel channel;
    channel.bedslope = 0.05;
    return channel;
}

Channel uneven() {
    Channel channel;
    channel.unevenlayers = true;
    return channel;
}

// The weight rho g A times the distance between the centres of the cell's neighbours (one-sided
// at the bed, at the surface and beside a wall face): on even layers rho g V, the weight of the
// water in the cell, whatever the bed slope, since the grid lines and w are vertical.
TEST_P(WaterWeight, TheVerticalVelocityCarriesTheWeightOfTheWater) {
    const WeightCase& c = GetParam();
    build([&c] { surfacemode = c.mode; }, c.channel);
    if (c.roof > 0) {
        wallflagk[3][3][c.roof] = -1;
        wallflagk[3][3][c.roof + 1] = 1;
    }
    assemble(EQ_W);
    const bool even = !c.channel.unevenlayers;
    each_interior_cell([&](int i, int j, int k) {
        const double area = planarea[i][j];
        double distance = 0.0;
        if (k == znumber || wallflagk[i][j][k] == -1) {
            distance = centre_level(i, j, k) - centre_level(i, j, k - 1);
        } else if (k == 2 || wallflagk[i][j][k] == 1) {
            distance = centre_level(i, j, k + 1) - centre_level(i, j, k);
        } else {
            distance = 0.5 * (centre_level(i, j, k + 1) - centre_level(i, j, k - 1));
        }
        EXPECT_TRUE(close(source[i][j][k], -RHO_G * area * distance, 1e-9))
            << i << " " << j << " " << k << ": " << source[i][j][k];
        if (even) {
            EXPECT_TRUE(close(source[i][j][k], -RHO_G * volume[i][j][k], 1e-9));
        }
        EXPECT_EQ(wap[i][j][k], 0.0);
    });
    assemble(EQ_U);
    expect_untouched(EQ_U);
    assemble(EQ_V);
    expect_untouched(EQ_V);
}

INSTANTIATE_TEST_SUITE_P(Columns, WaterWeight,
                         ::testing::Values(WeightCase{"flat_even_mode3", straight_channel(), 3, 0},
                                           WeightCase{"sloping_even_mode1", sloping_even(), 1, 0},
                                           WeightCase{"uneven_layers", uneven(), 3, 0},
                                           WeightCase{"roof_over_level3", straight_channel(), 3,
                                                      3}),
                         [](const auto& info) { return std::string(info.param.name); });

// The weight balances the pressure-gradient force of the hydrostatic pressure (from the depth
// of each cell centre) in every cell, also on uneven layers under a sloping, skewed grid.
TEST(MomentumSources, WeightBalancesTheHydrostaticPressure) {
    build([] { surfacemode = 3; }, skewed_channel());
    for (int i = 2; i <= xnumber; i++) {
        for (int j = 2; j <= ynumber; j++) {
            double depth = halfdz[i][j][znumber]; // m below the surface
            for (int k = znumber; k >= 2; k--) {
                pressure[i][j][k] = RHO_G * depth;
                depth += halfdz[i][j][k] + halfdz[i][j][k - 1];
            }
        }
    }
    assemble(EQ_W);
    pressure_source();
    each_interior_cell([](int i, int j, int k) {
        EXPECT_NEAR(source[i][j][k], 0.0, 1e-12 * RHO_G * volume[i][j][k]) << i << j << k;
    });
}

// ---- The same terms whatever the thread count ----

// The weight of the water (F 36 3), the weight of suspended sediment (F 18) and the resistance
// of a G 10 box act on a run in chunks of cross-sections as on a serial one: the same centre
// coefficients and sources, which the weight and the box do change. (A run in threads left all
// three out: under the full pressure of F 36 1 and 3 the hydrostatic pressure then lifted
// every cell at g.)
TEST(MomentumSources, WeightBuoyancyAndBoxesWhateverTheThreads) {
    build([] {
        surfacemode = 3;
        F18value = 0.5;
        G10No = 1;
        G10rec[1] = {2, 4, 2, 3, 2, 5, 0.3, 2.0};
    });
    conc[0][3][3][3] = 0.01;
    set_velocity(0.5, 0.5, 0.5);
    for (int eq = EQ_U; eq <= EQ_W; eq++) {
        std::vector<double> serial;
        for (const int chunks : {0, 2}) {
            NumChunks = chunks;
            assemble(eq);
            std::vector<double> terms;
            each_cell([&terms](int i, int j, int k) {
                terms.push_back(wap[i][j][k]);
                terms.push_back(source[i][j][k]);
            });
            if (chunks == 0) {
                serial = terms;
                EXPECT_NE(std::count(terms.begin(), terms.end(), 0.0),
                          static_cast<long>(terms.size()))
                    << "equation " << eq;
            } else {
                EXPECT_EQ(terms, serial) << "equation " << eq;
            }
        }
    }
}

// Suspended sediment of uniform concentration c adds the weight F18 s rho g c V of the cell
// (on even layers the lateral height H is the cell height, at the banks as well).
TEST(MomentumSources, SedimentWeightOnTheVerticalVelocity) {
    constexpr double F18 = 0.4;
    constexpr double C = 0.002;
    build([] { F18value = F18; });
    each_cell([](int i, int j, int k) { conc[0][i][j][k] = C; });
    assemble(EQ_W);
    each_interior_cell([](int i, int j, int k) {
        const double weight = F18 * sedgravity * RHO_G * C * volume[i][j][k];
        EXPECT_TRUE(close(source[i][j][k], -weight, 1e-9)) << i << j << k;
        EXPECT_EQ(wap[i][j][k], 0.0);
    });
    assemble(EQ_U);
    expect_untouched(EQ_U);
}

// ---- Boxes of G 10 and G 11 ----

struct BoxCase {
    const char* name;
    double c1;
    double c2;
};

class BoxResistance : public ::testing::TestWithParam<BoxCase> {};

// Inside the box the converged force wap phi - source is the quadratic resistance
// c1 rho h phi |phi|, and c2 of it is implicit; outside nothing changes.
TEST_P(BoxResistance, QuadraticResistanceInsideTheBox) {
    const BoxCase& c = GetParam();
    build([&c] {
        G10No = 1;
        G10rec[1] = {3, 4, 2, 3, 3, 4, c.c1, c.c2};
    });
    set_velocity(0.0, -0.8, 0.0);
    assemble(EQ_V);
    each_cell([&c](int i, int j, int k) {
        const bool inside = i >= 3 && i <= 4 && j >= 2 && j <= 3 && k >= 3 && k <= 4;
        const double phi = yvel[i][j][k];
        const double drag = inside ? c.c1 * WATER_DENSITY * halfdz[i][j][k] * std::fabs(phi) : 0.0;
        EXPECT_TRUE(close(wap[i][j][k], c.c2 * drag)) << i << j << k;
        EXPECT_TRUE(close(wap[i][j][k] * phi - source[i][j][k], drag * phi, 1e-12)) << i << j << k;
    });
}

INSTANTIATE_TEST_SUITE_P(Boxes, BoxResistance,
                         ::testing::Values(BoxCase{"linearised", 0.5, 2.0},
                                           BoxCase{"implicit_only", 0.5, 1.0},
                                           BoxCase{"no_resistance", 0.0, 2.0}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- Coriolis force (F 51) ----

// f = 2 Omega sin(latitude): the force f rho V v on u and -f rho V u on v.
TEST(MomentumSources, CoriolisForceOfTheEarthsRotation) {
    constexpr double OMEGA = 7.2921e-5; // rad/s
    const double coriolis = 2.0 * OMEGA * std::sin(60.0 * std::numbers::pi / 180.0);
    build([coriolis] {
        F51value = coriolis;
        F51set = 1;
    });
    const double u = 1.2;
    const double v = 0.3;
    set_velocity(u, v, 0.05);
    assemble(EQ_U);
    each_interior_cell([&](int i, int j, int k) {
        EXPECT_TRUE(close(source[i][j][k], coriolis * WATER_DENSITY * volume[i][j][k] * v, 1e-9));
        EXPECT_EQ(wap[i][j][k], 0.0);
    });
    assemble(EQ_V);
    each_interior_cell([&](int i, int j, int k) {
        EXPECT_TRUE(close(source[i][j][k], -coriolis * WATER_DENSITY * volume[i][j][k] * u, 1e-9));
    });
    assemble(EQ_W);
    expect_untouched(EQ_W);
    // Flow along x alone: no force along x.
    set_velocity(u, 0.0, 0.0);
    assemble(EQ_U);
    expect_untouched(EQ_U);
}

// ---- Wind (F 52, F 73) ----

struct WindCase {
    const char* name;
    int law;      // F 73
    double speed; // W, m/s
    double drag;  // f(W), by hand
};

class WindShear : public ::testing::TestWithParam<WindCase> {};

// The shear A X 0.0012 f(W) on the top cell of every wet column, with the factor X of each
// axis: the wind blows the way its two factors point.
TEST_P(WindShear, ShearOnTheTopCells) {
    const WindCase& c = GetParam();
    static constexpr double FACTORS[2] = {0.6, -0.3}; // F 52 second and third values, along x and y
    build([&c] {
        F52a = c.speed;
        F52b = FACTORS[0];
        F52c = FACTORS[1];
        F73switch = c.law;
    });
    celltype[4][3][znumber] = 0; // a dry column takes no wind
    for (int eq = EQ_U; eq <= EQ_V; eq++) {
        assemble(eq);
        const double factor = FACTORS[eq - EQ_U];
        each_cell([&](int i, int j, int k) {
            const bool wet = i >= 2 && i <= xnumber && j >= 2 && j <= ynumber && k == znumber &&
                             !(i == 4 && j == 3);
            const double expected = wet ? planarea[i][j] * factor * 0.0012 * c.drag : 0.0;
            // 1e-9: W^2 of the speed just above the switch differs from 31.36 by 2e-12.
            EXPECT_TRUE(close(source[i][j][k], expected, 1e-9)) << i << j << k;
            EXPECT_EQ(wap[i][j][k], 0.0);
        });
    }
    assemble(EQ_W);
    expect_untouched(EQ_W);
}

INSTANTIATE_TEST_SUITE_P(
    DragLaws, WindShear,
    ::testing::Values(WindCase{"law0_calm", 0, 3.0, 9.0},
                      WindCase{"law0_at_the_switch", 0, 5.6, 31.36},
                      WindCase{"law0_just_above_the_switch", 0, 5.6 * (1.0 + 1e-12), 31.36},
                      WindCase{"law0_storm", 0, 10.0, 100.0 * (1.0 + 1.9 * 0.44 * 0.44)},
                      WindCase{"law1", 1, 3.0, 9.9}, WindCase{"law2_light", 2, 0.25, 1.25 * 0.125},
                      WindCase{"law2_moderate", 2, 4.0, 0.5 * 32.0},
                      WindCase{"law2_strong", 2, 20.0, 2.6 * 400.0},
                      WindCase{"other_law", 7, 3.0, 3.0}),
    [](const auto& info) { return std::string(info.param.name); });

// With time-series rows, W and X follow the simulated time linearly between the rows around
// it; before the first row the first row holds (no extrapolation from the first two rows), past
// the last row the last row. The direction stays that of F 52's two factors.
TEST(MomentumSources, WindFollowsTheTimeSeries) {
    build([] {
        timestep = 1.0;
        F52a = 1.0;
        F52b = 0.8;    // replaced by the time series ...
        F52c = -0.4;   // ... which keeps y at half of x, against it
        F73switch = 5; // f(W) = W
    });
    ASSERT_NE(timeif52, nullptr);
    ntimei = 3;
    const double rows[3][3] = {{100.0, 2.0, 1.0}, {200.0, 6.0, 3.0}, {300.0, 8.0, 3.0}};
    for (int n = 0; n < 3; n++) {
        timeitime[n] = rows[n][0];
        timeif52[n][0] = rows[n][1];
        timeif52[n][1] = rows[n][2];
    }
    struct Moment {
        double time;
        double speed;
        double factor;
    };
    const Moment moments[] = {{50.0, 2.0, 1.0},
                              {125.0, 3.0, 1.5},
                              {200.0, 6.0, 3.0},
                              {250.0, 7.0, 3.0},
                              {600.0, 8.0, 3.0}};
    for (const Moment& m : moments) {
        simtime = m.time;
        assemble(EQ_U);
        EXPECT_TRUE(
            close(source[3][3][znumber], planarea[3][3] * m.factor * 0.0012 * m.speed, 1e-12))
            << "t = " << m.time << ": " << source[3][3][znumber];
        assemble(EQ_V);
        EXPECT_TRUE(close(source[3][3][znumber],
                          -0.5 * planarea[3][3] * m.factor * 0.0012 * m.speed, 1e-12))
            << "t = " << m.time << ": " << source[3][3][znumber];
    }
}

// F 52 with a factor along y only: the wind blows across x, also when a time series gives
// the factor.
TEST(MomentumSources, WindAcrossTheChannel) {
    build([] {
        timestep = 1.0;
        F52a = 2.0;
        F52b = 0.0;
        F52c = 1.5;
        F73switch = 5; // f(W) = W
    });
    ASSERT_NE(timeif52, nullptr);
    for (const bool series : {false, true}) {
        double expected = 1.5 * 0.0012 * 2.0; // N/m2
        ntimei = 0;
        if (series) {
            ntimei = 1;
            timeitime[0] = 0.0;
            timeif52[0][0] = 4.0;
            timeif52[0][1] = 0.5;
            expected = 0.5 * 0.0012 * 4.0;
        }
        assemble(EQ_U);
        EXPECT_EQ(source[3][3][znumber], 0.0) << series;
        assemble(EQ_V);
        EXPECT_TRUE(close(source[3][3][znumber], planarea[3][3] * expected, 1e-12)) << series;
    }
}

// ---- Storage term of a transient run ----

struct StorageCase {
    const char* name;
    int option;        // F 58 first value
    int scheme;        // F 208
    int chunks;        // F 206
    int stored;        // earlier time steps held by the stored levels
    double weight_new; // wap = d weight_new
    double weight_old;
    double weight_old2; // source = d (weight_old phi_old + weight_old2 phi_old2)
    bool present;
};

class StorageTerm : public ::testing::TestWithParam<StorageCase> {};

TEST_P(StorageTerm, FormOfTheTimeDerivative) {
    const StorageCase& c = GetParam();
    constexpr double DT = 2.0;
    build([&c] {
        timestep = DT;
        surfaceopt1 = c.option;
        timescheme = c.scheme;
        NumChunks = c.chunks;
    });
    storedsteps = c.stored;
    double*** old[3] = {xvelold, yvelold, zvelold};
    double*** old2[3] = {xvelold2, yvelold2, zvelold2};
    for (int e = 0; e < 3; e++) {
        each_cell([&](int i, int j, int k) {
            old[e][i][j][k] = 0.4 + 0.1 * e + 0.01 * i;
            if (old2[e] != nullptr) {
                old2[e][i][j][k] = 0.1 * e - 0.02 * k;
            }
        });
    }
    for (int eq = EQ_U; eq <= EQ_W; eq++) {
        assemble(eq);
        if (!c.present) {
            expect_untouched(eq);
            continue;
        }
        each_interior_cell([&](int i, int j, int k) {
            const double storage = WATER_DENSITY * volume[i][j][k] / DT;
            const double previous =
                c.weight_old * old[eq - 1][i][j][k] +
                (c.weight_old2 != 0.0 ? c.weight_old2 * old2[eq - 1][i][j][k] : 0.0);
            EXPECT_TRUE(close(wap[i][j][k], c.weight_new * storage, 1e-12)) << i << j << k;
            EXPECT_TRUE(close(source[i][j][k], storage * previous, 1e-12)) << i << j << k;
        });
    }
}

INSTANTIATE_TEST_SUITE_P(
    Forms, StorageTerm,
    // rho V dphi/dt by implicit Euler, d (phi - old), or by the second-order backward
    // difference, d (1.5 phi - 2 old + 0.5 old2), with d = rho V / dt.
    ::testing::Values(StorageCase{"first_order", 1, 0, 0, 2, 1.0, 1.0, 0.0, true},
                      StorageCase{"second_order", 1, 1, 0, 2, 1.5, 2.0, -0.5, true},
                      StorageCase{"second_order_second_form", 1, 2, 0, 2, 1.5, 2.0, -0.5, true},
                      StorageCase{"second_order_in_chunks", 1, 1, 2, 2, 1.5, 2.0, -0.5, true},
                      StorageCase{"first_step_of_second_order", 1, 2, 0, 1, 1.0, 1.0, 0.0, true},
                      StorageCase{"chunks_beyond_the_sections", 1, 0, 9, 2, 1.0, 1.0, 0.0, true},
                      StorageCase{"second_order_beyond_the_sections", 1, 1, 9, 2, 1.5, 2.0, -0.5,
                                  true},
                      StorageCase{"switched_off_by_F58", 0, 0, 0, 2, 0.0, 0.0, 0.0, false}),
    [](const auto& info) { return std::string(info.param.name); });

// The storage kernel gives the same terms over any chunking as over the whole grid (each cell
// is computed alone, so the terms agree to the last bit).
TEST(MomentumSources, StorageKernelInChunksEqualsTheSerialKernel) {
    build([] {
        timestep = 0.5;
        timescheme = 1;
    });
    storedsteps = 2;
    each_cell([](int i, int j, int k) {
        yvelold[i][j][k] = std::sin(0.3 * i + 0.7 * j - k);
        yvelold2[i][j][k] = std::cos(0.5 * i - 0.2 * j + k);
    });
    equation = EQ_V;
    each_cell([](int i, int j, int k) { wap[i][j][k] = source[i][j][k] = 0.0; });
    MomentumTransientOpenMP(2, xnumber);
    const int size = (xnumber + 2) * (ynumber + 2) * (znumber + 2);
    std::vector<double> serialwap(wap[0][0], wap[0][0] + size);
    std::vector<double> serialsource(source[0][0], source[0][0] + size);
    for (int chunks : {1, 2, 3, 8}) {
        NumChunks = chunks;
        each_cell([](int i, int j, int k) { wap[i][j][k] = source[i][j][k] = 0.0; });
        run_chunks(MomentumTransientOpenMP);
        EXPECT_EQ(std::vector<double>(wap[0][0], wap[0][0] + size), serialwap) << chunks;
        EXPECT_EQ(std::vector<double>(source[0][0], source[0][0] + size), serialsource) << chunks;
    }
}

// ---- Extra stresses (F 207, F 220) ----

struct StressCase {
    const char* name;
    int model; // F 207 first value
    int earsm; // F 220
    int from;  // F 207 third value
    long iter; // outer iteration
    bool present;
};

class ExtraStresses : public ::testing::TestWithParam<StressCase> {};

TEST_P(ExtraStresses, ComponentsTenToTwelveJoinTheSources) {
    const StressCase& c = GetParam();
    build([&c] {
        stressmodel = c.model;
        earsmoption = c.earsm;
        if (c.earsm >= 10) {
            nstress = 22;
        }
        F207c = c.from;
    });
    ASSERT_NE(stresscomp, nullptr);
    const int components = static_cast<int>(field_extents(&stresscomp)[0]);
    for (int n = 0; n < components; n++) {
        each_cell([n](int i, int j, int k) { stresscomp[n][i][j][k] = 100.0 * n + i + 0.1 * k; });
    }
    IterCount = c.iter;
    inneriteration = 1;
    for (int eq = EQ_U; eq <= EQ_W; eq++) {
        assemble(eq);
        if (!c.present) {
            expect_untouched(eq);
            continue;
        }
        each_interior_cell([eq](int i, int j, int k) {
            EXPECT_EQ(source[i][j][k], stresscomp[9 + eq][i][j][k]);
            EXPECT_EQ(wap[i][j][k], 0.0);
        });
    }
}

INSTANTIATE_TEST_SUITE_P(
    Models, ExtraStresses,
    ::testing::Values(StressCase{"plugin", 1, 0, 0, 2, true},
                      StressCase{"algebraic_3d", 0, 12, 0, 5, true},
                      StressCase{"first_outer_iteration", 1, 0, 0, 1, false},
                      StressCase{"before_the_starting_inner_iteration", 1, 0, 1, 2, false},
                      // The plug-in's thirteen components exist beside the algebraic model.
                      StressCase{"plugin_with_2d_algebraic_model", 1, 3, 0, 2, true}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- Inflow across the side of a block joint (G 7 on a block side) ----

TEST(MomentumSources, InflowAcrossABlockSide) {
    build(
        [] {
            IONo = 1;
            IO[1] = {0, 11, 2, 4, 3, 5, 0, 0, 0.1, 0.0, 0.0, 0.0, 0};
        },
        branched_channel(3));
    ASSERT_NE(mbsidevalues, nullptr);
    const int first = MBfirst[1];
    for (int j = 2; j <= ynumber; j++) {
        for (int k = 2; k <= znumber; k++) {
            mbsidevalues[1][0][j][k] = (j == 3) ? -4.0 : 6.0; // kg/s: out at j = 3, in elsewhere
            for (int e = 1; e <= 3; e++) {
                mbsidevalues[1][e][j][k] = 10.0 * e + j + 0.1 * k;
            }
        }
    }
    for (int eq = EQ_U; eq <= EQ_W; eq++) {
        assemble(eq);
        each_cell([&](int i, int j, int k) {
            const bool side = i == first && j >= 2 && j <= 4 && k >= 3 && k <= 5;
            EXPECT_EQ(source[i][j][k], side ? mbsidevalues[1][eq][j][k] : 0.0) << i << j << k;
            EXPECT_EQ(wap[i][j][k], side && j == 3 ? 4.0 : 0.0) << i << j << k;
        });
    }
}

// ---- Buried cells under a rising bed (F 37, F 151) ----

struct BuriedCase {
    const char* name;
    bool transient; // earlier velocities u 0.2, v -0.2 m/s; without them the current ones
    double umean;   // |mean of the earlier and current u|, m/s
    double vmean;
};

class BuriedCells : public ::testing::TestWithParam<BuriedCase> {};

// The bed rises by 0.1 m at the grid points of the cross-sections 4 and beyond while the lowest
// grid level stays: the columns 5 and beyond are buried by 0.1 m (share 0.4 of their 0.25 m
// cells), column 4 by the mean 0.05 m (share 0.2), the first columns not at all. Each cell
// takes the friction r^5 (|u| + 0.001) 45300 / ks A dz.
TEST_P(BuriedCells, FrictionHoldsTheirWaterAtRest) {
    const BuriedCase& c = GetParam();
    constexpr double KS = 0.05;
    build([&c] {
        SedMethod = 1;
        movebedmode = 1;
        timestep = c.transient ? 1.0 : 0.0;
        surfaceopt1 = 0; // no storage term
    });
    for (int i = 4; i <= xnumber; i++) {
        for (int j = 1; j <= ynumber; j++) {
            zc[i][j][0] += 0.1;
        }
    }
    each_cell([](int i, int j, int k) { roughness[i][j] = KS; });
    set_velocity(0.6, -0.2, 0.0);
    if (c.transient) {
        each_cell([](int i, int j, int k) {
            xvelold[i][j][k] = 0.2;
            yvelold[i][j][k] = -0.2;
        });
    } else {
        ASSERT_EQ(xvelold, nullptr);
    }
    struct Expected {
        int eq;
        double mean;
    };
    for (const Expected& e :
         {Expected{EQ_U, c.umean}, Expected{EQ_V, c.vmean}, Expected{EQ_W, 0.0}}) {
        assemble(e.eq);
        each_interior_cell([&e](int i, int j, int k) {
            const double share = i >= 5 ? 0.4 : (i == 4 ? 0.2 : 0.0);
            const double expected =
                std::pow(share, 5) * (e.mean + 0.001) * 45300.0 / KS * planarea[i][j] * 0.25;
            EXPECT_TRUE(close(wap[i][j][k], expected, 1e-9)) << e.eq << ": " << i << j << k;
            EXPECT_EQ(source[i][j][k], 0.0);
        });
    }
}

INSTANTIATE_TEST_SUITE_P(Runs, BuriedCells,
                         ::testing::Values(BuriedCase{"transient", true, 0.4, 0.2},
                                           BuriedCase{"steady", false, 0.6, 0.2}),
                         [](const auto& info) { return std::string(info.param.name); });

// A bed without roughness leaves the friction of buried cells finite (it holds them at rest)
// instead of infinite, which would turn the relaxed source into a NaN.
TEST(MomentumSources, BuriedCellsOfABedWithoutRoughness) {
    build([] {
        SedMethod = 1;
        movebedmode = 2;
    });
    for (int i = 1; i <= xnumber; i++) {
        for (int j = 1; j <= ynumber; j++) {
            zc[i][j][0] += 0.1;
        }
    }
    each_cell([](int i, int j, int k) { roughness[i][j] = 0.0; });
    set_velocity(0.5, 0.0, 0.0);
    assemble(EQ_U);
    each_interior_cell([](int i, int j, int k) {
        EXPECT_TRUE(std::isfinite(wap[i][j][k]));
        EXPECT_GT(wap[i][j][k], 1e20);
    });
}

TEST(MomentumSourcesDeathTest, BuriedCellsOfAnEquationThatIsNoVelocity) {
    ProjectDir project;
    build([] {
        SedMethod = 1;
        movebedmode = 2;
    });
    equation = EQ_KINEN;
    EXPECT_EXIT(momentum_sources(), ::testing::ExitedWithCode(shell_status(ExitStatus::internal)),
                "equation 5 is no velocity");
}

// ---- Surface acceleration, bed friction of models 8 and 9, steep flow ----

// The change of the surface velocity over the time step accelerates the column in proportion
// to the height of each cell centre: 2 F58_9 dW h_k Z_k / (H dt) with Z_k the sum of the half
// heights up to k and H their column sum (besides the weight rho g V that F 36 = 1 adds too).
// The term is the column's own inertia, F58_9 rho V dw / dt: its slope F58_9 rho V / dt lies in
// the centre coefficient and, times the velocity the iteration stands at, in the source, so
// that at that velocity the force is the term alone and the converged step keeps it. Steady
// runs have no time step and no acceleration term.
TEST(MomentumSources, SurfaceAccelerationOfTheWaterColumn) {
    constexpr double DT = 4.0;
    build([] {
        surfacemode = 1;
        surfacecoef9 = 0.5;
        timestep = DT;
        surfaceopt1 = 0; // no storage term
    });
    each_cell([](int i, int j, int k) {
        zvelold[i][j][0] = 0.3;
        zvel[i][j][0] = 0.1;
        if (k > 0) {
            zvel[i][j][k] = 0.01 * k - 0.03 * j; // m/s, the iteration's w
        }
    });
    celltype[3][4][znumber] = 0;
    auto check = [](bool accelerated) {
        assemble(EQ_W);
        each_interior_cell([accelerated](int i, int j, int k) {
            // Even layers: h = 0.125 m, H = 0.5 m, Z_k = 0.125 (k - 1) m.
            const bool wet = !(i == 3 && j == 4);
            const double acceleration =
                accelerated && wet ? 2.0 * 0.5 * 0.2 * 0.125 * 0.125 * (k - 1) / (0.5 * DT) : 0.0;
            const double slope =
                accelerated && wet ? 0.5 * WATER_DENSITY * volume[i][j][k] / DT : 0.0; // kg/s
            EXPECT_NEAR(wap[i][j][k], slope, 1e-9) << i << j << k;
            const double force = source[i][j][k] - wap[i][j][k] * zvel[i][j][k]; // N
            EXPECT_NEAR(force + RHO_G * volume[i][j][k], acceleration, 1e-9) << i << j << k;
        });
    };
    check(true);
    assemble(EQ_U);
    expect_untouched(EQ_U);
    // Without a time step the term is not defined: nothing is added.
    timestep = 0.0;
    check(false);
}

// The models 8 and 9 resolve the flow to the bed: the bed cell takes the laminar friction
// mu A / (dz / 2) of its bed face; an inactive bed cell takes none.
TEST(MomentumSources, LaminarBedFrictionOfModels8And9) {
    for (int model : {8, 9}) {
        build([model] { TurbulenceModel = model; });
        celltype[5][2][2] = 0;
        for (int eq = EQ_U; eq <= EQ_W; eq++) {
            assemble(eq);
            each_cell([](int i, int j, int k) {
                const bool bed = i >= 2 && i <= xnumber && j >= 2 && j <= ynumber && k == 2 &&
                                 !(i == 5 && j == 2);
                const double expected =
                    bed ? WATER_DENSITY * LAMINAR_VISCOSITY * planarea[i][j] / halfdz[i][j][2]
                        : 0.0;
                EXPECT_TRUE(close(wap[i][j][k], expected, 1e-12)) << i << j << k;
                EXPECT_EQ(source[i][j][k], 0.0);
            });
        }
    }
}

struct SteepCase {
    const char* name;
    double slope; // bed and surface slope along x
    bool applies;
    int model = 0; // F 24: 0 k-epsilon, bed shear rho sqrt(c_mu) k; 3 log law, k not carried
};

class SteepFlow : public ::testing::TestWithParam<SteepCase> {};

// Uniform flow U down a slope S steeper than the critical slope of the Strickler law: the
// column's driving force rho g sin(alpha) d A that the bed shear tau A does not balance is taken
// out as a resistance T U, half through the bed cell and half through the top cell. Gentle and flat
// channels are left alone, and the v equation (no flow across) as well. The bed shear is that of
// the model's wall law: a log-law model carries no k at the bed, whatever the k column holds.
TEST_P(SteepFlow, ExcessDrivingForceOfSteepColumns) {
    const SteepCase& c = GetParam();
    constexpr double U = 1.5;
    constexpr double KS = 0.05;
    constexpr double KBED = 0.004; // m2/s2, bed shear 300 k = 1.2 N/m2
    Channel channel = straight_channel();
    channel.bedslope = c.slope;
    build(
        [&c] {
            F146switch = 1;
            TurbulenceModel = c.model;
        },
        channel);
    set_velocity(U, 0.0, 0.0);
    rhosqrtcmu = 300.0;
    each_cell([](int i, int j, int k) {
        roughness[i][j] = KS;
        kinen[i][j][k] = KBED;
        flow1[i][j][k] = WATER_DENSITY * U * areai[i][j][k];
        flow2[i][j][k] = 0.0;
    });
    assemble(EQ_U);
    each_interior_cell([&c](int i, int j, int k) {
        const double depth = 1.0; // m
        double expected = 0.0;
        if (c.applies && (k == 2 || k == znumber)) {
            // Gravity along the bed, rho g sin(alpha) per unit volume, over the depth.
            const double sine = c.slope / std::sqrt(1.0 + c.slope * c.slope);
            // Bed shear, N/m2: rho u*^2 of the bed cell's k in local equilibrium, or of the rough
            // log law at the bed-cell centre, u* = kappa U / ln(30 y / ks).
            const double logarithm = std::log(30.0 * halfdz[i][j][2] / KS);
            const double tau =
                c.model == 3 ? WATER_DENSITY * std::pow(0.4 * U / logarithm, 2) : 300.0 * KBED;
            const double excess = RHO_G * sine * depth - tau; // N/m2
            expected = excess * 0.5 * planarea[i][j] / U;
        }
        // Tolerance: the log law guards ks against 0 (1e-7 m), a part in a million of its shear.
        const double tolerance = c.model == 3 ? 1e-6 : 1e-9;
        EXPECT_TRUE(close(wap[i][j][k], expected, tolerance))
            << i << j << k << ": " << wap[i][j][k];
        EXPECT_EQ(source[i][j][k], 0.0);
    });
    assemble(EQ_V);
    expect_untouched(EQ_V);
}

INSTANTIATE_TEST_SUITE_P(Slopes, SteepFlow,
                         ::testing::Values(SteepCase{"steep", 0.1, true},
                                           SteepCase{"gentle", 0.001, false},
                                           SteepCase{"flat", 0.0, false},
                                           SteepCase{"steep_loglaw", 0.1, true, 3}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
