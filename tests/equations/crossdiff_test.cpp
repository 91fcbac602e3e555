// Cross-derivative stresses: nothing for a uniform flow, conservation of momentum over the
// grid, and the transposed stress of a linear shear flow.
#include "coefficients_support.h"

#include "common/arrays.h"
#include "common/control.h"
#include "common/equation.h"
#include "common/grid.h"
#include "equations/equations.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

using namespace schemetest;

namespace {

// Sets a velocity field (ghost layers included) from a function of the cell centre; the
// centres of the outer ghost cells are extrapolated from the first interior ones.
void set_velocity(double*** velocity, double (*value)(double x, double y, double z)) {
    for (int i = 0; i <= xnumber + 2; i++) {
        for (int j = 0; j <= ynumber + 2; j++) {
            for (int k = 0; k <= znumber + 2; k++) {
                const int ii = std::min(std::max(i, 2), xnumber);
                const int jj = std::min(std::max(j, 2), ynumber);
                const int kk = std::min(std::max(k, 2), znumber);
                const double x = centre_x(ii, jj, kk) + (i - ii) * BOX_DX;
                const double y = centre_y(ii, jj, kk) + (j - jj) * BOX_DY;
                const double z = centre_z(ii, jj, kk) + (k - kk) * BOX_DZ;
                velocity[i][j][k] = value(x, y, z);
            }
        }
    }
}

double source_sum() {
    double sum = 0.0;
    for (int i = 2; i <= xnumber; i++) {
        for (int j = 2; j <= ynumber; j++) {
            for (int k = 2; k <= znumber; k++) {
                sum += source[i][j][k];
            }
        }
    }
    return sum;
}

} // namespace

// A uniform velocity has no gradient: no stress, for any of the three components.
TEST(CrossDiff, UniformFlowAddsNothing) {
    Channel channel = skewed_channel();
    ASSERT_TRUE(build_channel(channel));
    set_velocity(xvel, [](double, double, double) { return 0.8; });
    set_velocity(yvel, [](double, double, double) { return -0.3; });
    set_velocity(zvel, [](double, double, double) { return 0.05; });
    set_uniform_diffusivity(2.0);
    for (int eq = EQ_U; eq <= EQ_W; eq++) {
        fill_cells(source, 0.0);
        equation = eq;
        crossdiff();
        for (int i = 2; i <= xnumber; i++) {
            for (int j = 2; j <= ynumber; j++) {
                for (int k = 2; k <= znumber; k++) {
                    ASSERT_NEAR(source[i][j][k], 0.0, 1e-12) << eq << ": " << i << j << k;
                }
            }
        }
    }
}

// Each face adds to one cell what it takes from the other: over the whole grid (a closed box
// for the exchange) the sum of the sources is unchanged, on a skewed, sloping grid with a
// varying flow and viscosity. Other equations are left alone.
TEST(CrossDiff, ConservesMomentumOverTheGrid) {
    Channel channel = skewed_channel();
    ASSERT_TRUE(build_channel(channel));
    set_velocity(xvel, [](double x, double y, double z) { return std::sin(x) + y * z; });
    set_velocity(yvel, [](double x, double y, double z) { return std::cos(y) * x - z; });
    set_velocity(zvel, [](double x, double y, double z) { return 0.1 * x * y + z * z; });
    for (int i = 0; i <= xnumber + 1; i++) {
        for (int j = 0; j <= ynumber + 1; j++) {
            for (int k = 0; k <= znumber + 1; k++) {
                eddyvisc[i][j][k] = 1.0 + 0.1 * i + 0.05 * j * k;
            }
        }
    }
    for (int eq = EQ_U; eq <= EQ_TEMPERATURE; eq++) {
        SCOPED_TRACE(eq);
        fill_cells(source, 0.25);
        equation = eq;
        const double before = source_sum();
        crossdiff();
        double largest = 0.0;
        for (int i = 2; i <= xnumber; i++) {
            for (int j = 2; j <= ynumber; j++) {
                for (int k = 2; k <= znumber; k++) {
                    largest = std::max(largest, std::fabs(source[i][j][k] - 0.25));
                }
            }
        }
        if (eq <= EQ_W) {
            EXPECT_GT(largest, 1e-3);
            EXPECT_NEAR(source_sum(), before, 1e-12 * largest * xnumber * ynumber * znumber);
        } else {
            EXPECT_EQ(largest, 0.0);
        }
    }
}

// Shear flow u = g y in a box: the transposed stress on component v is mu du/dy across the
// i-faces, the same at every interior face, so it balances in every cell that has both of its
// i-faces and acts only on the first and last cross-sections, with the force mu g A of one
// face; u itself gets nothing (du_m/dx = 0).
TEST(CrossDiff, ShearFlowLoadsOnlyTheEndCrossSections) {
    ASSERT_TRUE(build_channel(box_channel(7, 6, 5)));
    const double shear = 0.4; // 1/s
    set_velocity(xvel, [](double, double y, double) { return 0.4 * y; });
    set_velocity(yvel, [](double, double, double) { return 0.0; });
    set_velocity(zvel, [](double, double, double) { return 0.0; });
    const double mu = 1.5;
    set_uniform_diffusivity(mu);
    const double force = mu * shear * BOX_DY * BOX_DZ; // N
    for (const int eq : {EQ_U, EQ_V}) {
        fill_cells(source, 0.0);
        equation = eq;
        crossdiff();
        for (int i = 2; i <= xnumber; i++) {
            double expected = 0.0;
            if (eq == EQ_V && i == 2) {
                expected = force;
            } else if (eq == EQ_V && i == xnumber) {
                expected = -force;
            }
            for (int j = 2; j <= ynumber; j++) {
                for (int k = 2; k <= znumber; k++) {
                    EXPECT_NEAR(source[i][j][k], expected, 1e-12) << eq << ": " << i << j << k;
                }
            }
        }
    }
}
