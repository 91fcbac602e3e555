// The three-dimensional example channel (20 m long, 3 m wide, 1 m deep, 1.5 m3/s, 0.5 m/s) run
// through noruk-batch with the water level moved by continuity (F 36 1), and with the periodic
// surface update of a steady run.
#include "support/project.h"
#include "support/resultfile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

namespace {

// A steady run that asks for the periodic surface update (every 200 iterations, after the flow under
// the start surface has converged) converges only
// once the update has set the surface from the pressure.
TEST(WaterLevel3DRuns, SteadyRunWaitsForThePeriodicSurfaceUpdate) {
    ProjectDir project;
    copy_example("channel", "K 1 1000 200\n");
    ASSERT_EQ(run_noruk_batch(), 0) << read_file("stderr.txt");
    const std::string log = read_file("boogie");
    const std::size_t update = log.find("Convergence = ");
    const std::size_t converged = log.find("Solution converged");
    ASSERT_NE(converged, std::string::npos) << log;
    EXPECT_LT(update, converged) << log;
}

} // namespace
