// The three-dimensional example channel (examples/channel: 20 m by 3 m, 1 m deep, 1.5 m3/s
// through its G 7 surfaces) with its last two bank points raised to 1.1 m, above the 1 m water
// level: the five-number koordina keeps a column of about a centimetre of water over them, and
// the cells between the last deep point and the bank slope from 1 m to that centimetre. Run
// through noruk-batch to its steady flow, the channel must stay a straight channel: the
// inflow and outflow surfaces feed and drain each column as its depth conveys water, so that no
// jet is forced into the thin column and no pressure builds up to turn it across the channel.
#include "support/project.h"
#include "support/resultfile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

namespace {

constexpr double RHO = 1000.0;       // kg/m3
constexpr double DISCHARGE = 1500.0; // kg/s
constexpr double MEAN_SPEED = 0.5;   // m/s: 1.5 m3/s through 3 m x 1 m
constexpr double BANK_LEVEL = 1.1;   // m, 0.1 m above the water level of W 1

} // namespace

// The steady flow beside the shallow bank. Every cross-section carries the inflow (to 1e-3, what
// the convergence criterion F 211 of 1e-4 leaves). The water moves along the channel: |w| stays
// below a tenth of the larger of the cell's |u| and the mean velocity (the bank's secondary
// currents give a few per cent). And each cross-section keeps one water level: in a straight
// channel nothing bends the flow (the superelevation u^2 B / (g r) of a bend vanishes for an
// infinite radius), so the pressures of a cross-section (F 36 0: the departure from the
// hydrostatic pressure under the fixed surface) differ by less than the velocity head of the
// mean flow, rho U^2 / 2 = 125 N/m2, the most that stopping it locally can raise. A surface
// that lays the mean velocity on the bank column pushed 0.67 m/s into a centimetre of water
// over a bed of 7.5 cm roughness: the inflow cell held 1.9 kN/m2 (19 cm of head) to force it
// out sideways at 1.3 m/s, and at the outlet the outflow surface drew the same velocity out of
// the bank column, pulling water up the sloping cells at w = 0.75 m/s.
TEST(ShallowBankRuns, SteadyFlowStaysAlongTheChannel) {
    ProjectDir project;
    copy_example("channel", "K 1 3000 10000\n");
    raise_bank_points(BANK_LEVEL);
    ASSERT_EQ(run_noruk_batch(), 0) << read_file("stderr.txt");
    ASSERT_TRUE(log_holds("Solution converged")) << read_file("stderr.txt");
    const ResultFile result = read_result_file();
    const int X = result.xnumber;
    const int Y = result.ynumber;
    const int Z = result.znumber;
    ASSERT_EQ(X, 21);
    ASSERT_EQ(Y, 7);

    for (int i = 1; i <= X; i++) {
        double flux = 0.0; // kg/s
        for (int j = 2; j <= Y; j++) {
            for (int k = 2; k <= Z; k++) {
                flux += result.at(i, j, k, RES_F1);
            }
        }
        EXPECT_NEAR(flux, DISCHARGE, 1e-3 * DISCHARGE) << "face " << i << "|" << i + 1;
    }

    const double velocityhead = 0.5 * RHO * MEAN_SPEED * MEAN_SPEED; // N/m2
    for (int i = 2; i <= X; i++) {
        double lowest = INFINITY;
        double highest = -INFINITY;
        for (int j = 2; j <= Y; j++) {
            for (int k = 2; k <= Z; k++) {
                const double u = result.at(i, j, k, RES_U);
                const double w = result.at(i, j, k, RES_W);
                EXPECT_LE(std::fabs(w), 0.1 * std::max(std::fabs(u), MEAN_SPEED))
                    << "cell (" << i << ", " << j << ", " << k << "), u = " << u;
                lowest = std::min(lowest, result.at(i, j, k, RES_P));
                highest = std::max(highest, result.at(i, j, k, RES_P));
            }
        }
        EXPECT_LT(highest - lowest, velocityhead) << "cross-section " << i;
    }
}
