// A groyne across half of the example channel (21 cross-sections, 1.5 m3/s in a channel 3 m wide
// and 1 m deep), laid as a wall over the three cells j = 2..4 beside the right bank and the
// whole depth on the faces between two cross-sections (W 4 dir 1), on every face along the
// reach and from either cell of the face: the high-side face of the upstream cell (W 4 1 -1 n)
// and the low-side face of the downstream cell (W 4 1 1 n+1) are one face. With the settings of
// the example (point solver, K 3 0.9 for the velocities) the run converges to F 211 within its
// iteration limit, both descriptions give one flow, every section carries the discharge and no
// water passes the groyne. Every figure is recomputed from the `result` the runs wrote.
#include "support/project.h"
#include "support/resultfile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

namespace {

constexpr double DISCHARGE = 1.5;     // m3/s, the G 7 records of the example
constexpr double DENSITY = 1000.0;    // kg/m3: the face fluxes of `result` are mass fluxes
constexpr long ITERATION_LIMIT = 500; // K 1 of the example

// The iteration count in the head line of `result` ("..., iter = N"); 0 when missing.
long result_iterations(const std::string& directory) {
    const std::string text = read_file(directory + "/result");
    const std::size_t at = text.find("iter = ");
    return at == std::string::npos ? 0 : std::stol(text.substr(at + 7));
}

std::string groyne(int posneg, int node) {
    char line[64];
    std::snprintf(line, sizeof line, "+W 4 1 %d %d 2 4 2 6", posneg, node);
    return line;
}

// Runs the channel with the groyne in its own directory; the run must end converged.
ResultFile converged_run(const std::string& directory, const std::string& wall) {
    EXPECT_EQ(run_channel_in(directory, wall), 0) << read_file(directory + "/stderr.txt");
    const std::string said = read_file(directory + "/stderr.txt");
    EXPECT_EQ(said.find("Not converged"), std::string::npos) << wall << ": " << said;
    EXPECT_GT(result_iterations(directory), 0) << wall;
    EXPECT_LT(result_iterations(directory), ITERATION_LIMIT) << wall;
    return read_result_file(directory + "/result");
}

class GroyneFaceConvergence : public ::testing::TestWithParam<int> {};

// Face n|n+1 (n the upstream cross-section). The converged iteration leaves each cell's
// continuity defect at F 211 (1e-4) of the inflow; summed over the 25 cells of a section
// that stays well within a thousandth of the discharge. The groyne's faces are closed exactly.
// The two descriptions flag the same faces of the same cells, so their flows agree to the
// digits `result` prints.
TEST_P(GroyneFaceConvergence, ConvergeToOneFlowFromEitherCell) {
    ProjectDir project;
    const int n = GetParam();
    const ResultFile high = converged_run("high", groyne(-1, n));
    const ResultFile low = converged_run("low", groyne(1, n + 1));
    ASSERT_EQ(high.xnumber, 21);
    ASSERT_EQ(low.nodes.size(), high.nodes.size());

    for (const ResultFile* result : {&high, &low}) {
        for (int i = 1; i <= result->xnumber; i++) {
            EXPECT_NEAR(section_discharge(*result, i), DISCHARGE, 1e-3 * DISCHARGE)
                << "face " << n << "|" << n + 1 << ", section " << i;
        }
        double gap = 0.0; // m3/s through the open half beside the groyne
        for (int k = 2; k <= result->znumber; k++) {
            for (int j = 2; j <= 4; j++) {
                EXPECT_EQ(result->at(n, j, k, RES_F1), 0.0) << "groyne face j " << j << " k " << k;
            }
            for (int j = 5; j <= result->ynumber; j++) {
                gap += result->at(n, j, k, RES_F1) / DENSITY;
            }
        }
        EXPECT_NEAR(gap, DISCHARGE, 1e-3 * DISCHARGE);
    }

    double speed = 0.0; // m/s, the largest speed of the flow
    for (const auto& [cell, values] : high.nodes) {
        speed = std::max(speed, std::hypot(values[RES_U], values[RES_V]));
    }
    for (const auto& [cell, values] : high.nodes) {
        const auto& other = low.nodes.at(cell);
        for (ResultColumn column : {RES_U, RES_V, RES_W}) {
            EXPECT_NEAR(values[column], other[column], 1e-6 * speed)
                << "cell " << std::get<0>(cell) << " " << std::get<1>(cell) << " "
                << std::get<2>(cell);
        }
    }
}

// Every face from the third cross-section to the eighteenth: the eddy behind the groyne then
// lies inside the reach (a groyne on the last faces puts it across the outflow end, whose
// ghosts pass no water back into the grid).
INSTANTIATE_TEST_SUITE_P(Reach, GroyneFaceConvergence, ::testing::Range(3, 19),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return "Face" + std::to_string(info.param) + "To" +
                                    std::to_string(info.param + 1);
                         });

} // namespace
