// Scheme 2: the central coefficients D - F/2 and D + F/2 at every face, and the row they give.
#include "coefficients_support.h"

#include "common/arrays.h"
#include "common/control.h"
#include "common/equation.h"
#include "common/grid.h"
#include "equations/equations.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace schemetest;

namespace {
constexpr double ROUNDOFF = 1e-12;
}

// Each interior face couples its lower cell to the upper one with D - F/2 and the upper to the
// lower with D + F/2, D being the conductance of the mean diffusivity: the face carries the
// mean of its two cells. Where half the flux exceeds the conductance the coefficient turns
// negative and is kept.
TEST(Scheme2, FaceCoefficientsAreDMinusAndPlusHalfTheFlux) {
    for (const double flux : {0.0, 0.3, -0.3, 5.0, 20.0}) {
        SCOPED_TRACE(flux);
        ASSERT_TRUE(build_for_assembly(box_channel(6, 5, 5), false));
        // Diffusivities 1 and 3 alternating along i: the face takes their mean, 2.
        for (int i = 0; i <= xnumber + 1; i++) {
            const double gamma = (i % 2 == 0) ? 1.0 : 3.0;
            for (int j = 0; j <= ynumber + 1; j++) {
                for (int k = 0; k <= znumber + 1; k++) {
                    eddyvisc[i][j][k] = gamma;
                    vertvisc[i][j][k] = 2.0;
                }
            }
        }
        set_uniform_flux(flux, flux, flux);
        coeffe_scheme2();
        const double di = 2.0 * BOX_DY * BOX_DZ / BOX_DX;
        const double dk = 2.0 * BOX_DX * BOX_DY / BOX_DZ;
        EXPECT_NEAR(aw[3][3][3], di - 0.5 * flux, ROUNDOFF);
        EXPECT_NEAR(ae[4][3][3], di + 0.5 * flux, ROUNDOFF);
        EXPECT_NEAR(at[3][3][3], dk - 0.5 * flux, ROUNDOFF);
        EXPECT_NEAR(ab[3][3][4], dk + 0.5 * flux, ROUNDOFF);
        // j-faces take the two cells of one cross-section (diffusivity 3 in cross-section 3).
        const double dj = 3.0 * BOX_DX * BOX_DZ / BOX_DY;
        EXPECT_NEAR(an[3][3][3], dj - 0.5 * flux, ROUNDOFF);
        EXPECT_NEAR(as[3][4][3], dj + 0.5 * flux, ROUNDOFF);
    }
}

// With balanced fluxes the convective part of a row is the central-difference convection:
// for phi = a x (diffusion balances itself on a linear field) the row leaves -F a dx, the
// flux F times the difference of the mean face values, whatever the size of F against D. The
// faces along j and k carry the same flux and see no change of phi: they add nothing.
TEST(Scheme2, RowIsTheCentralConvection) {
    for (const double flux : {1.7, -1.7, 40.0}) {
        SCOPED_TRACE(flux);
        ASSERT_TRUE(build_for_assembly(box_channel(7, 5, 5), false));
        set_uniform_diffusivity(0.8);
        set_uniform_flux(flux, flux, flux);
        coeffe_scheme2();
        const double a = 0.9;
        auto phi = [&](int i, int j, int k) { return a * centre_x(i, j, k); };
        for (int i = 3; i <= xnumber - 1; i++) {
            EXPECT_NEAR(row_balance(i, 3, 3, phi), -flux * a * BOX_DX, ROUNDOFF * std::fabs(flux))
                << i;
        }
    }
}
