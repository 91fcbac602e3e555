// QUICK coefficients: exact face values for a quadratic field on a uniform grid, and first-
// order faces at the inflow and outflow ends of a line.
#include "coefficients_support.h"

#include "common/arrays.h"
#include "common/control.h"
#include "common/equation.h"
#include "common/grid.h"
#include "equations/equations.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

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

// The bound on the face values of k and epsilon, against the bounded QUICK of Gaskell and Lau
// (1988) written in the normalised value t = (phi_C - phi_F) / (phi_D - phi_F) of the upwind cell
// C (F far upwind, D downwind): the face takes phi_F + (phi_D - phi_F) g(t) with g(t) = t outside
// 0 < t < 1 and g(t) = min(3 t, 3/8 + 3/4 t, 1) inside.
struct FaceCase {
    const char* name;
    double upwind, downwind, far;
};

class BoundedFaceWeights : public testing::TestWithParam<FaceCase> {};

TEST_P(BoundedFaceWeights, GiveTheBoundedQuickFaceValue) {
    const FaceCase& c = GetParam();
    const FaceWeights w = bounded_face_weights(QUICK_WEIGHTS, c.upwind, c.downwind, c.far);
    EXPECT_NEAR(w.upwind + w.downwind + w.far, 1.0, ROUNDOFF);
    const double span = c.downwind - c.far;
    const double t = (c.upwind - c.far) / span;
    const double g = t > 0.0 && t < 1.0 ? std::min({3.0 * t, 0.375 + 0.75 * t, 1.0}) : t;
    const double face = w.upwind * c.upwind + w.downwind * c.downwind + w.far * c.far;
    EXPECT_NEAR(face, c.far + span * g, ROUNDOFF * std::fabs(span)) << "t = " << t;
}

INSTANTIATE_TEST_SUITE_P(
    Profiles, BoundedFaceWeights,
    testing::Values(FaceCase{"Smooth", 0.5, 0.8, 0.2},          // t = 0.5: QUICK itself
                    FaceCase{"SmoothFalling", 0.5, 0.2, 0.8},   // the same falling
                    FaceCase{"Foot", 0.101, 1.0, 0.1},          // t = 0.0011: 3 t
                    FaceCase{"NearlyFlatTop", 0.95, 1.0, 0.1},  // t = 0.94: the downwind value
                    FaceCase{"Trough", 0.05, 1.0, 0.1},         // t < 0: upwind
                    FaceCase{"Peak", 2.0, 1.0, 0.1},            // t > 1: upwind
                    FaceCase{"BranchLow", 1.0 / 6.0, 1.0, 0.0}, // where 3 t meets QUICK
                    FaceCase{"BranchHigh", 5.0 / 6.0, 1.0, 0.0}),
    [](const testing::TestParamInfo<FaceCase>& info) { return std::string(info.param.name); });

// Where the profile of k is smooth and monotone (a quadratic rising in every direction, the
// normalised values 0.4 to 0.6), every row of k applied to the field is QUICK's row of the
// momentum equations: the bound leaves the face values of the scheme alone where they are
// bounded (its weights take them from the two upwind cells, the same values).
TEST(Quick, KeepsItsFaceValuesForKOnASmoothProfile) {
    for (const double sign : {1.0, -1.0}) {
        SCOPED_TRACE(sign);
        ASSERT_TRUE(build_for_assembly(box_channel(10, 8, 8), true));
        ASSERT_NE(kinen, nullptr);
        for (int i = 1; i <= xnumber + 1; i++) {
            for (int j = 1; j <= ynumber + 1; j++) {
                for (int k = 1; k <= znumber + 1; k++) {
                    kinen[i][j][k] =
                        1e-4 * ((i + 5) * (i + 5) + (j + 5) * (j + 5) + (k + 5) * (k + 5));
                }
            }
        }
        auto phi = [](int i, int j, int k) { return kinen[i][j][k]; };
        set_uniform_diffusivity(0.6);
        set_uniform_flux(1.5 * sign, -0.8 * sign, 0.4 * sign);
        equation = EQ_U;
        coeffe_quick();
        std::vector<double> momentum;
        for (int i = 2; i <= xnumber; i++) {
            for (int j = 2; j <= ynumber; j++) {
                for (int k = 2; k <= znumber; k++) {
                    momentum.push_back(row_balance(i, j, k, phi));
                }
            }
        }
        equation = EQ_KINEN;
        coeffe_quick();
        std::size_t n = 0;
        for (int i = 2; i <= xnumber; i++) {
            for (int j = 2; j <= ynumber; j++) {
                for (int k = 2; k <= znumber; k++) {
                    EXPECT_NEAR(row_balance(i, j, k, phi), momentum[n++], ROUNDOFF)
                        << i << " " << j << " " << k;
                }
            }
        }
    }
}

// Pure convection of k along one line of cells (a uniform flux along i, j or k, either way, no
// diffusion) from an inflow of k_in, with a source in one cell that raises k tenfold (production
// in a wake): nothing travels against the flow, so the cells before the source keep k_in and
// those after it take k_in + S / F. With QUICK's fixed weights the cell before the source takes
// 0.375 of the jump out through its downstream face, more than the water brings in, and asks
// for 2 k_in - 10 k_in, below zero. Solved to its own fixed point (the coefficients assembled
// anew from the last k, then sweeps in the flow direction), the bounded line holds the exact
// solution.
struct LineCase {
    const char* name;
    int axis; // 0 along i, 1 along j, 2 along k
    double sign;
};

class QuickBoundedLine : public testing::TestWithParam<LineCase> {};

TEST_P(QuickBoundedLine, KeepsTheInflowBeforeASourceOfK) {
    const LineCase& c = GetParam();
    constexpr int CELLS = 12;       // interior cells of the line
    constexpr int SOURCE = 6;       // the source's cell, counted from the inflow end (1..CELLS)
    constexpr double INFLOW = 0.01; // k of the inflow, m2/s2
    const int points[3] = {c.axis == 0 ? CELLS + 1 : 5, c.axis == 1 ? CELLS + 1 : 5,
                           c.axis == 2 ? CELLS + 1 : 5};
    ASSERT_TRUE(build_for_assembly(box_channel(points[0], points[1], points[2]), true));
    set_uniform_diffusivity(0.0);
    const double flux = 2.0 * c.sign;
    set_uniform_flux(c.axis == 0 ? flux : 0.0, c.axis == 1 ? flux : 0.0, c.axis == 2 ? flux : 0.0);
    const double source = 9.0 * INFLOW * std::fabs(flux); // raises k to 10 k_in
    fill_cells(kinen, INFLOW);
    // Cell of the line at position n from the inflow end (0 the inflow's ghost cell).
    auto cell = [&](int n, int& i, int& j, int& k) {
        const int index = c.sign > 0.0 ? n + 1 : CELLS + 2 - n;
        i = c.axis == 0 ? index : 3;
        j = c.axis == 1 ? index : 3;
        k = c.axis == 2 ? index : 3;
    };
    auto phi = [](int i, int j, int k) { return kinen[i][j][k]; };
    equation = EQ_KINEN;
    for (int iteration = 0; iteration < 30; iteration++) {
        coeffe_quick();
        for (int n = 1; n <= CELLS; n++) {
            int i = 0, j = 0, k = 0;
            cell(n, i, j, k);
            double sum = 0.0;
            for (int a = 0; a < NEIGHBOUR_ARRAYS; a++) {
                sum += neighbour_array(a)[i][j][k];
            }
            ASSERT_GT(sum, 0.0) << "cell " << n;
            const double added = n == SOURCE ? source : 0.0;
            kinen[i][j][k] += (row_balance(i, j, k, phi) + added) / sum;
        }
    }
    for (int n = 1; n <= CELLS; n++) {
        int i = 0, j = 0, k = 0;
        cell(n, i, j, k);
        const double expected = n < SOURCE ? INFLOW : INFLOW + source / std::fabs(flux);
        EXPECT_NEAR(kinen[i][j][k], expected, ROUNDOFF) << "cell " << n;
    }
}

INSTANTIATE_TEST_SUITE_P(Lines, QuickBoundedLine,
                         testing::Values(LineCase{"AlongI", 0, 1.0}, LineCase{"AgainstI", 0, -1.0},
                                         LineCase{"AlongJ", 1, 1.0}, LineCase{"AgainstJ", 1, -1.0},
                                         LineCase{"AlongK", 2, 1.0}, LineCase{"AgainstK", 2, -1.0}),
                         [](const testing::TestParamInfo<LineCase>& info) {
                             return std::string(info.param.name);
                         });
