// QUICK coefficients: exact face values for a quadratic field on a uniform grid, and first-
// order faces at the inflow and outflow ends of a line.
#include "coefficients_support.h"

#include "common/arrays.h"
#include "common/control.h"
#include "common/equation.h"
#include "common/grid.h"
#include "equations/equations.h"

#include <gtest/gtest.h>

using namespace schemetest;

namespace {
constexpr double ROUNDOFF = 1e-10;
}

// For phi = a x^2 + b y^2 + c z^2 with uniform fluxes F and conductances D, the row of a cell
// two or more cells from the edges is, per direction, minus the convective outflow with the
// exact face values plus the exact second difference of diffusion:
//     -F (phi_face+ - phi_face-) + D (phi_+ - 2 phi + phi_-) = -2 a F x h + 2 a D h^2.
TEST(Quick, ReproducesAQuadraticField) {
    const double a = 0.5, b = -0.7, c = 1.3;
    auto phi = [&](int i, int j, int k) {
        const double x = centre_x(i, j, k), y = centre_y(i, j, k), z = centre_z(i, j, k);
        return a * x * x + b * y * y + c * z * z;
    };
    for (const double sign : {1.0, -1.0}) {
        SCOPED_TRACE(sign);
        ASSERT_TRUE(build_for_assembly(box_channel(10, 8, 8), true));
        const double gamma = 0.6;
        set_uniform_diffusivity(gamma);
        const double flux1 = 1.5 * sign, flux2 = -0.8 * sign, flux3 = 0.4 * sign;
        set_uniform_flux(flux1, flux2, flux3);
        coeffe_quick();
        const double d1 = gamma * BOX_DY * BOX_DZ / BOX_DX;
        const double d2 = gamma * BOX_DX * BOX_DZ / BOX_DY;
        const double d3 = gamma * BOX_DX * BOX_DY / BOX_DZ;
        for (int i = 4; i <= xnumber - 2; i++) {
            for (int j = 4; j <= ynumber - 2; j++) {
                for (int k = 4; k <= znumber - 2; k++) {
                    const double x = centre_x(i, j, k), y = centre_y(i, j, k),
                                 z = centre_z(i, j, k);
                    const double expected =
                        -2.0 * a * flux1 * x * BOX_DX + 2.0 * a * d1 * BOX_DX * BOX_DX -
                        2.0 * b * flux2 * y * BOX_DY + 2.0 * b * d2 * BOX_DY * BOX_DY -
                        2.0 * c * flux3 * z * BOX_DZ + 2.0 * c * d3 * BOX_DZ * BOX_DZ;
                    EXPECT_NEAR(row_balance(i, j, k, phi), expected, ROUNDOFF)
                        << i << " " << j << " " << k;
                }
            }
        }
    }
}

// Uniform flow without diffusion, away from the ends: 0.875 F and -0.125 F upstream, -0.375 F
// downstream; the first face from the inflow end and the last face towards an outflow at the
// lower end are first order.
TEST(Quick, CoefficientsOfUniformFlow) {
    ASSERT_TRUE(build_for_assembly(box_channel(9, 5, 5), true));
    set_uniform_diffusivity(0.0);
    const double flux = 2.0;
    set_uniform_flux(flux, 0.0, 0.0);
    coeffe_quick();
    EXPECT_DOUBLE_EQ(ae[5][3][3], 0.875 * flux);
    EXPECT_DOUBLE_EQ(aee[5][3][3], -0.125 * flux);
    EXPECT_DOUBLE_EQ(aw[5][3][3], -0.375 * flux);
    EXPECT_DOUBLE_EQ(aww[5][3][3], 0.0);
    // Face 2|3 from the inflow: cell 3 takes F from cell 2, plus 0.125 F from its upper face.
    EXPECT_DOUBLE_EQ(ae[3][3][3], flux + 0.125 * flux);
    EXPECT_DOUBLE_EQ(aee[3][3][3], 0.0);

    set_uniform_flux(-flux, 0.0, 0.0);
    coeffe_quick();
    // Face xnumber-1|xnumber with flow towards lower indices: cell xnumber-1 takes F from the
    // last cell, plus 0.125 F from its lower face.
    EXPECT_DOUBLE_EQ(aw[xnumber - 1][3][3], flux + 0.125 * flux);
    EXPECT_DOUBLE_EQ(aww[xnumber - 1][3][3], 0.0);
}
