// Bed shear at the banks and the outflow end of a meandering river with floodplains: the reach of
// examples/meander made by its script at a reduced size (61 x 13 x 6 grid lines, 3600 cells),
// its steady flood flow converged. Every check reads the files the run wrote (result, koosurf).
//
// The bed shear of a k-epsilon run is rho sqrt(c_mu) k of the bed cell (300 k for c_mu = 0.09,
// N/m2). A column's shear against the rough log law of its own depth h and depth-mean speed U,
//     tau_log = rho (kappa U / ln(12 h / ks))^2,
// tells how much turbulence the model gives the column for its own flow; a bank column and the
// column beside it lie in the same floodplain flow, so that ratio differs little between them.
#include "support/project.h"
#include "support/resultfile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

namespace {

const char* const GRID = "61 13 6";
// rho sqrt(c_mu) with c_mu = 0.09, kg/m3: bed shear per unit k of the bed cell.
constexpr double SHEAR_PER_K = 300.0;
// Bed roughness of the reach (the script's ks), m; it cancels in the ratios below.
constexpr double KS = 0.24;
// Columns shallower than this lie on a floodplain, m (the channel is about 3 m deep).
constexpr double FLOODPLAIN_DEPTH = 1.2;

void converged_meander() {
    const std::string script = std::string(NORUK_SOURCE_DIR) + "/examples/meander/make_meander.py";
    ASSERT_EQ(
        run_command("python3 " + script + " --grid " + GRID + " --out . --threads 2 > make.txt"),
        0);
    ASSERT_EQ(run_noruk_batch(), 0);
    ASSERT_TRUE(log_holds("Solution converged"));
}

struct Reach {
    ResultFile result;
    SurfaceGrid surface;
    double shear(int i, int j) const { return SHEAR_PER_K * result.at(i, j, 2, RES_K); }
    // Mean water depth of column (i, j) from its four corner points, m.
    double depth(int i, int j) const {
        double sum = 0.0;
        for (const int a : {i - 1, i}) {
            for (const int b : {j - 1, j}) {
                const SurfacePoint& p = surface.at({a, b});
                sum += p.level - p.bed;
            }
        }
        return 0.25 * sum;
    }
    double mean_speed(int i, int j) const {
        double sum = 0.0;
        for (int k = 2; k <= result.znumber; k++) {
            sum += std::hypot(result.at(i, j, k, RES_U), result.at(i, j, k, RES_V));
        }
        return sum / (result.znumber - 1);
    }
    // The column's shear over that of the rough log law of its own depth and speed.
    double shear_for_own_flow(int i, int j) const {
        const double h = depth(i, j);
        const double loglaw =
            1000.0 * std::pow(0.4 * mean_speed(i, j) / std::log(12.0 * h / KS), 2);
        return shear(i, j) / loglaw;
    }
};

} // namespace

// Bank columns of the floodplains carry the shear of their own flow: against the log law of
// their depth and speed, within a factor 1.5 of the column beside them (the flow of both is the
// same floodplain flow; 1.5 leaves room for the bank's friction slowing the bank column, which
// lowers its speed more than its turbulence). Outflow end columns carry within a factor 1.2 the
// shear of the cross-section before them (the reach ends in a straight, where neighbouring
// sections, 33 m apart, differ by a few per cent in depth and speed).
TEST(MeanderBedShear, BankAndEndColumnsCarryTheShearOfTheirOwnFlow) {
    ProjectDir dir;
    converged_meander();
    Reach reach{read_result_file(), read_koosurf()};
    const int X = reach.result.xnumber;
    const int Y = reach.result.ynumber;
    ASSERT_GT(X, 10);
    int banks = 0;
    for (int i = 2; i <= X; i++) {
        for (const auto [bank, inward] : {std::pair{2, 3}, std::pair{Y, Y - 1}}) {
            if (reach.depth(i, bank) > FLOODPLAIN_DEPTH) {
                continue;
            }
            banks++;
            const double ratio =
                reach.shear_for_own_flow(i, bank) / reach.shear_for_own_flow(i, inward);
            EXPECT_LT(ratio, 1.5) << "bank column (" << i << ", " << bank << ") "
                                  << reach.shear(i, bank) << " N/m2 in " << reach.depth(i, bank)
                                  << " m beside " << reach.shear(i, inward) << " N/m2";
            EXPECT_GT(ratio, 1.0 / 1.5) << "bank column (" << i << ", " << bank << ")";
        }
    }
    EXPECT_GT(banks, X); // the floodplains reach both banks along most of the reach
    for (int j = 2; j <= Y; j++) {
        const double ratio = reach.shear(X, j) / reach.shear(X - 1, j);
        EXPECT_LT(ratio, 1.2) << "end column (" << X << ", " << j << ") " << reach.shear(X, j)
                              << " N/m2 after " << reach.shear(X - 1, j);
        EXPECT_GT(ratio, 1.0 / 1.2) << "end column (" << X << ", " << j << ")";
    }
}
