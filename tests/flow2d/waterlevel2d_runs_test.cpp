// The depth-averaged example channel (20 m long, 3 m wide, 1 m deep, bed slope 0.001, 1.5 m3/s,
// Manning-Strickler number 40) run through noruk-batch with the water level moved by
// continuity (F 36 1), and with the periodic surface update of a steady run: what an engineer
// checks of the surface and the discharge.
#include "support/project.h"
#include "support/resultfile.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>
#include <utility>

namespace {

constexpr double DISCHARGE = 1500.0; // kg/s
constexpr double WIDTH = 3.0;        // m
constexpr double DEPTH = 1.0;        // m
constexpr double MANNING = 40.0;     // m^(1/3)/s
constexpr double LENGTH = 20.0;      // m

// Friction slope of Manning-Strickler, S = U^2 / (M^2 h^(4/3)), of the wide channel.
double manning_slope() {
    const double speed = DISCHARGE / 1000.0 / (WIDTH * DEPTH);
    return speed * speed / (MANNING * MANNING * std::pow(DEPTH, 4.0 / 3.0));
}

// A transient run with the level moved by continuity settles, after 150 s (some ten passages of
// a surface wave up and down the channel), to the steady flow: every cross-section carries the
// inflow, and the surface falls with the friction slope, not with the bed.
TEST(WaterLevel2DRuns, TransientLevelSettlesToTheFrictionSlope) {
    ProjectDir project;
    copy_example("channel2d", "F 36 1\nF 33 0.1 10\nK 1 1500 100000\n");
    ASSERT_EQ(run_noruk_batch(), 0) << read_file("stderr.txt");
    const ResultFile result = read_result_file();
    ASSERT_GT(result.xnumber, 0);
    for (int i = 1; i < result.xnumber; i++) {
        double flux = 0.0;
        for (int j = 2; j <= result.ynumber; j++) {
            flux += result.at(i, j, 0, RES_F1);
        }
        // Settled: the storage left is far below the discharge (0.2 %).
        EXPECT_NEAR(flux, DISCHARGE, 3.0) << "cross-section " << i;
    }
    const auto levels = surface_levels();
    const int centre = result.ynumber / 2 + 1;
    ASSERT_EQ(levels.count({1, centre}), 1u);
    ASSERT_EQ(levels.count({result.xnumber, centre}), 1u);
    for (const auto& point : levels) {
        // A plausible band: the 1 m deep channel neither drains nor floods.
        EXPECT_NEAR(point.second, DEPTH, 0.05) << point.first.first << " " << point.first.second;
    }
    const double slope = (levels.at({1, centre}) - levels.at({result.xnumber, centre})) / LENGTH;
    // The bed friction of the depth-averaged k-epsilon model (log law with the roughness
    // (26 / M)^6 of Strickler) and Manning's formula differ by some tens of percent; a surface
    // that falls with the bed (0.001, six times the friction slope) or rises is far outside.
    EXPECT_GT(slope, 0.5 * manning_slope());
    EXPECT_LT(slope, 1.5 * manning_slope());
}

// A steady run that asks for the periodic surface update (every 50 iterations) converges only
// once the update has set the surface from the pressure: the start surface, which follows
// Manning's formula, is not handed back as the computed one.
TEST(WaterLevel2DRuns, SteadyRunWaitsForThePeriodicSurfaceUpdate) {
    ProjectDir project;
    copy_example("channel2d", "K 1 4000 50\n");
    ASSERT_EQ(run_noruk_batch(), 0) << read_file("stderr.txt");
    const std::string log = read_file("boogie");
    const std::size_t update = log.find("Convergence = ");
    const std::size_t converged = log.find("Solution converged");
    ASSERT_NE(converged, std::string::npos) << log;
    EXPECT_LT(update, converged) << log;
}

} // namespace
