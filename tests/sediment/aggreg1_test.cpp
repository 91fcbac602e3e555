// Flocculation plug-in aggreg1: aggregation moves sediment between the sizes of a cell without
// creating or losing any, and a class that only loses decays as the closed-form solution of
// dc/dt = -k_a c^2, k_a = (8 / pi) alpha sqrt(epsilon / nu) with alpha = 0.1 (orthokinetic
// aggregation), whatever the time step.
#include "common/plugin.h"
#include "common/pluginapi.h"
#include "timeloop_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace {

using Flocculation = decltype(computeFlocculation1);

Flocculation* flocculate() {
    return plugin_bind<Flocculation>(AGGREG1_LIBRARY, "computeFlocculation1");
}

constexpr int I = 3, J = 3, K = 3; // the cell of the tests

bool build_sizes(int sizes) {
    timeloop::LoopChannel setup;
    setup.sizes = sizes;
    return timeloop::build_loop_channel(setup);
}

double cell_volume() {
    return 2.0 * planarea[I][J] * halfdz[I][J][K];
}

// Source of size n of the cell, m3/s.
double floc_source(int n, double dt, double dissipation) {
    return flocculate()(1, n, I, J, K, nsizes, znumber, dt, 0.01, dissipation, planarea[I][J],
                        2.0 * halfdz[I][J][K], diameter, fallvelocity, conc, concold);
}

double aggregation_rate(double dissipation) {
    return 8.0 / M_PI * 0.1 * std::sqrt(dissipation / 1.0e-6);
}

TEST(Flocculation, SourcesOfTheSizesOfACellSumToZero) {
    ASSERT_TRUE(build_sizes(5));
    const double start[] = {0.0, 2e-3, 5e-4, 3e-3, 1e-3, 4e-3};
    for (int n = 1; n <= 5; n++) {
        concold[n][I][J][K] = start[n];
        conc[n][I][J][K] = 0.5 * start[n]; // the present iteration is not what moves
    }
    double sum = 0.0;
    double largest = 0.0;
    for (int n = 1; n <= 5; n++) {
        const double s = floc_source(n, 30.0, 1e-3);
        sum += s;
        largest = std::max(largest, std::fabs(s));
    }
    EXPECT_GT(largest, 0.0);
    EXPECT_LT(std::fabs(sum), 1e-14 * largest);
    // The coarsest size only gains, the finest only loses.
    EXPECT_GT(floc_source(1, 30.0, 1e-3), 0.0);
    EXPECT_LT(floc_source(5, 30.0, 1e-3), 0.0);
    // Still water aggregates nothing.
    EXPECT_EQ(floc_source(3, 30.0, 0.0), 0.0);
}

// Storage-only equation of each size: c_new = c_old + dt S / V, step after step. The finer of
// two sizes decays as c0 / (1 + k_a c0 t), the coarser one takes all it loses.
TEST(Flocculation, FinerSizeDecaysAsTheClosedFormAtAnyTimeStep) {
    ASSERT_TRUE(build_sizes(2));
    const double c0 = 0.02;
    const double dissipation = 4e-3;
    const double k = aggregation_rate(dissipation);
    for (double dt : {0.5, 20.0, 400.0}) {
        SCOPED_TRACE(dt);
        concold[1][I][J][K] = 0.0;
        concold[2][I][J][K] = c0;
        double t = 0.0;
        for (int step = 0; step < 10; step++) {
            const double s1 = floc_source(1, dt, dissipation);
            const double s2 = floc_source(2, dt, dissipation);
            concold[1][I][J][K] += dt * s1 / cell_volume();
            concold[2][I][J][K] += dt * s2 / cell_volume();
            t += dt;
            const double exact = c0 / (1.0 + k * c0 * t);
            EXPECT_NEAR(concold[2][I][J][K], exact, 1e-12 * c0);
            EXPECT_NEAR(concold[1][I][J][K] + concold[2][I][J][K], c0, 1e-14);
        }
    }
}

} // namespace
