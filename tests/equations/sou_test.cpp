// Second-order upwind coefficients: the scheme's face values are exact for a linear field on a
// uniform and on a stretched grid, and the first face from the inflow side is upwinded.
#include "coefficients_support.h"

#include "common/arrays.h"
#include "common/chunks.h"
#include "common/control.h"
#include "common/equation.h"
#include "common/grid.h"
#include "common/log.h"
#include "common/runstate.h"
#include "equations/equations.h"
#include "support/project.h"

#include <gtest/gtest.h>

#include <cstdio>

#include <sys/stat.h>

using namespace schemetest;

namespace {
constexpr double ROUNDOFF = 1e-11;
}

// For a linear field phi = a x + b y + c z and uniform fluxes, the row of a cell two or more
// cells from the edges of the grid is minus the net convective outflow with the exact face
// values, F1 a dx + F2 b dy + F3 c dz; the diffusion of a linear field cancels.
TEST(SecondOrderUpwind, ReproducesALinearField) {
    ProjectDir project;
    const double a = 0.3, b = -1.1, c = 2.0;
    auto phi = [&](int i, int j, int k) {
        return a * centre_x(i, j, k) + b * centre_y(i, j, k) + c * centre_z(i, j, k);
    };
    for (const double sign : {1.0, -1.0}) {
        SCOPED_TRACE(sign);
        ASSERT_TRUE(build_for_assembly(box_channel(10, 8, 8), true));
        set_uniform_diffusivity(0.7);
        const double flux1 = 1.5 * sign, flux2 = -0.8 * sign, flux3 = 0.4 * sign;
        set_uniform_flux(flux1, flux2, flux3);
        coeffe_sou();
        const double expected = -(flux1 * a * BOX_DX + flux2 * b * BOX_DY + flux3 * c * BOX_DZ);
        for (int i = 4; i <= xnumber - 2; i++) {
            for (int j = 4; j <= ynumber - 2; j++) {
                for (int k = 4; k <= znumber - 2; k++) {
                    EXPECT_NEAR(row_balance(i, j, k, phi), expected, ROUNDOFF)
                        << i << " " << j << " " << k;
                }
            }
        }
    }
}

// On layers that grow by 1.5 from the bed upwards the extrapolation weights follow the cell
// heights: the face values of a linear profile in z stay exact.
TEST(SecondOrderUpwind, WeightsFollowTheCellSizes) {
    ProjectDir project;
    for (const double flux3 : {0.9, -0.9}) {
        SCOPED_TRACE(flux3);
        Channel channel = box_channel(6, 5, 9);
        channel.unevenlayers = true;
        ASSERT_TRUE(build_for_assembly(channel, true));
        set_uniform_diffusivity(0.5);
        set_uniform_flux(0.0, 0.0, flux3);
        coeffe_sou();
        const double gradient = 3.0;
        auto phi = [&](int i, int j, int k) { return gradient * centre_z(i, j, k); };
        for (int k = 4; k <= znumber - 2; k++) {
            const double height = zc[3][3][k] - zc[3][3][k - 1];
            // The layers differ, so a scheme with fixed weights would miss this.
            ASSERT_GT(height, 1.2 * (zc[3][3][k - 1] - zc[3][3][k - 2]));
            EXPECT_NEAR(row_balance(3, 3, k, phi), -flux3 * gradient * height, ROUNDOFF) << k;
        }
    }
}

// The face between the first two cells of a line, seen from the inflow side, has no second
// upstream cell: it is upwinded to first order (the downstream cell takes D + F from the first
// cell and nothing from beyond).
TEST(SecondOrderUpwind, FirstFaceFromTheInflowIsUpwinded) {
    ProjectDir project;
    ASSERT_TRUE(build_for_assembly(box_channel(8, 5, 5), true));
    const double gamma = 0.4;
    set_uniform_diffusivity(gamma);
    const double flux = 1.2;
    set_uniform_flux(flux, 0.0, 0.0);
    coeffe_sou();
    const double conductance = gamma * BOX_DY * BOX_DZ / BOX_DX;
    // Cell 3: D + F from the face 2|3, plus the share 0.5 F that the face 3|4 extrapolates
    // from it; no second neighbour.
    EXPECT_NEAR(ae[3][3][3], conductance + flux + 0.5 * flux, ROUNDOFF);
    EXPECT_EQ(aee[3][3][3], 0.0);
    // Cell 4 has its second upstream cell: D + 1.5 F and -0.5 F.
    EXPECT_NEAR(ae[4][3][3], conductance + 1.5 * flux + 0.5 * flux, ROUNDOFF);
    EXPECT_NEAR(aee[4][3][3], -0.5 * flux, ROUNDOFF);
    // Outflow the other way: the last face seen from the outflow end is upwinded.
    set_uniform_flux(-flux, 0.0, 0.0);
    coeffe_sou();
    EXPECT_NEAR(aw[xnumber - 1][3][3], conductance + flux + 0.5 * flux, ROUNDOFF);
    EXPECT_EQ(aww[xnumber - 1][3][3], 0.0);
}

// The routine opens its log and a run without it ends there, serially and from any thread of a
// team (the process ends; no thread is left waiting at a barrier).
TEST(SecondOrderUpwind, WithoutItsLogTheRunEnds) {
    ProjectDir project;
    ASSERT_TRUE(build_for_assembly(box_channel(6, 5, 5), true));
    set_uniform_diffusivity(1.0);
    set_uniform_flux(0.5, 0.5, 0.5);
    std::remove("boogie");
    ASSERT_EQ(::mkdir("boogie", 0755), 0); // the log cannot be opened as a file
    for (const int chunks : {0, 3, 8}) {
        SCOPED_TRACE(chunks);
        NumChunks = chunks;
        EXPECT_EXIT(run_chunks(coeffe_souOpenMP),
                    ::testing::ExitedWithCode(shell_status(ExitStatus::file_access)),
                    "cannot open file 'boogie'");
    }
}
