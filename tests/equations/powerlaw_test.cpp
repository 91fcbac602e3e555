// Power-law coefficients: the limits of the scheme (central diffusion without flow, upwinding
// at high cell Peclet numbers), its closeness to the exact one-dimensional solution, shallow
// columns, and the model factor.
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

// Conductances Gamma A / distance of the box's interior faces (kg/s).
double conductance_i(double gamma) {
    return gamma * BOX_DY * BOX_DZ / BOX_DX;
}
double conductance_j(double gamma) {
    return gamma * BOX_DX * BOX_DZ / BOX_DY;
}
double conductance_k(double gamma) {
    return gamma * BOX_DX * BOX_DY / BOX_DZ;
}

} // namespace

// Without flow every interior face couples its two cells by the diffusion conductance alone,
// the same in both directions: central differences. The F 13 viscosity adds its share to the
// momentum equations only.
TEST(PowerLaw, WithoutFlowGivesCentralDiffusion) {
    struct Case {
        int equation;
        double f13;
        double weight; // expected multiple of the conductance
    } cases[] = {{EQ_U, 0.0, 1.0}, {EQ_U, 1.0, 2.0}, {EQ_KINEN, 1.0, 1.0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.equation);
        ASSERT_TRUE(build_for_assembly(box_channel(6, 5, 5), false));
        const double gamma = 2.0;
        set_uniform_diffusivity(gamma);
        set_uniform_flux(0.0, 0.0, 0.0);
        equation = c.equation;
        F13visc = c.f13;
        coeffe_powerlaw();
        for (int i = 2; i <= xnumber; i++) {
            for (int j = 2; j <= ynumber; j++) {
                for (int k = 2; k <= znumber; k++) {
                    if (i < xnumber) {
                        EXPECT_NEAR(aw[i][j][k], c.weight * conductance_i(gamma), ROUNDOFF);
                        EXPECT_NEAR(ae[i + 1][j][k], c.weight * conductance_i(gamma), ROUNDOFF);
                    }
                    if (j < ynumber) {
                        EXPECT_NEAR(an[i][j][k], c.weight * conductance_j(gamma), ROUNDOFF);
                        EXPECT_NEAR(as[i][j + 1][k], c.weight * conductance_j(gamma), ROUNDOFF);
                    }
                    if (k < znumber) {
                        EXPECT_NEAR(at[i][j][k], c.weight * conductance_k(gamma), ROUNDOFF);
                        EXPECT_NEAR(ab[i][j][k + 1], c.weight * conductance_k(gamma), ROUNDOFF);
                    }
                }
            }
        }
    }
}

// At cell Peclet numbers of 10 and above the face is upwinded: the downstream cell takes the
// whole flux from the upstream one, the upstream cell nothing from the downstream one, in each
// direction and for either sign of the flux.
TEST(PowerLaw, AtHighPecletNumbersUpwinds) {
    for (const double flux : {50.0, -50.0}) {
        SCOPED_TRACE(flux);
        ASSERT_TRUE(build_for_assembly(box_channel(6, 5, 5), false));
        set_uniform_diffusivity(0.01); // conductances of 0.01 to 0.04 kg/s
        set_uniform_flux(flux, flux, flux);
        coeffe_powerlaw();
        const double downstream = flux > 0 ? flux : 0.0; // upper cell towards the lower
        const double upstream = flux > 0 ? 0.0 : -flux;  // lower cell towards the upper
        const int i = 3;
        const int j = 3;
        const int k = 3;
        EXPECT_DOUBLE_EQ(ae[i + 1][j][k], downstream);
        EXPECT_DOUBLE_EQ(aw[i][j][k], upstream);
        EXPECT_DOUBLE_EQ(as[i][j + 1][k], downstream);
        EXPECT_DOUBLE_EQ(an[i][j][k], upstream);
        EXPECT_DOUBLE_EQ(ab[i][j][k + 1], downstream);
        EXPECT_DOUBLE_EQ(at[i][j][k], upstream);
    }
}

// Between the two limits the coefficients follow the exact solution of steady one-dimensional
// convection-diffusion, a_downstream = D P / (exp(P) - 1), to within 2 % of D.
TEST(PowerLaw, FollowsTheExactOneDimensionalSolution) {
    for (const double peclet : {0.5, 1.0, 2.0, 3.0, 5.0, 8.0}) {
        SCOPED_TRACE(peclet);
        ASSERT_TRUE(build_for_assembly(box_channel(6, 5, 5), false));
        const double gamma = 1.0;
        set_uniform_diffusivity(gamma);
        const double conductance = conductance_i(gamma);
        const double flux = peclet * conductance;
        set_uniform_flux(flux, 0.0, 0.0);
        coeffe_powerlaw();
        const double exactdown = conductance * peclet / std::expm1(peclet);
        const double exactup = exactdown + flux;
        EXPECT_NEAR(aw[3][3][3], exactdown, 0.02 * conductance);
        EXPECT_NEAR(ae[4][3][3], exactup, 0.02 * conductance);
    }
}

// A shallow column (aspectflag 0) diffuses vertically by sqrt(depth / sqrt(plan area)) of the
// ordinary conductance.
TEST(PowerLaw, ShallowColumnsScaleTheVerticalDiffusion) {
    ASSERT_TRUE(build_for_assembly(box_channel(6, 5, 5), false));
    const double gamma = 1.0;
    set_uniform_diffusivity(gamma);
    set_uniform_flux(0.0, 0.0, 0.0);
    aspectflag[3][3] = 0;
    coeffe_powerlaw();
    const double depth = BOX_DZ * (znumber - 1);
    const double factor = std::sqrt(depth / std::sqrt(BOX_DX * BOX_DY));
    EXPECT_NEAR(at[3][3][3], factor * conductance_k(gamma), ROUNDOFF);
    EXPECT_NEAR(at[3][4][3], conductance_k(gamma), ROUNDOFF);
    EXPECT_NEAR(an[3][3][3], conductance_j(gamma), ROUNDOFF);
}

// The model factor: k-omega halves the diffusion of every equation above 3, the one-equation
// model raises that of k, and an extra stress model leaves the momentum equations without
// diffusion from the scheme; otherwise 1.
TEST(PowerLaw, ModelFactorScalesTheConductances) {
    struct Case {
        int model;
        int stress;
        int equation;
        double factor;
    } cases[] = {
        {0, 0, EQ_U, 1.0},        {0, 0, EQ_KINEN, 1.0},    {15, 0, EQ_KINEN, 0.5},
        {16, 0, EQ_EPSILON, 0.5}, {15, 0, EQ_U, 1.0},       {16, 0, EQ_TEMPERATURE, 0.5},
        {14, 0, EQ_KINEN, 1.5},   {14, 0, EQ_EPSILON, 1.0}, {0, 1, EQ_U, 0.0},
        {0, 20, EQ_W, 0.0},       {0, 21, EQ_U, 1.0},       {0, 1, EQ_KINEN, 1.0},
        {15, 1, EQ_KINEN, 0.5},   {14, 1, EQ_KINEN, 1.5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "F 24 " << c.model << ", F 207 " << c.stress
                                        << ", equation " << c.equation);
        ASSERT_TRUE(build_for_assembly(box_channel(6, 5, 5), false));
        TurbulenceModel = c.model;
        stressmodel = c.stress;
        equation = c.equation;
        EXPECT_EQ(diffusion_model_factor(), c.factor);
        const double gamma = 1.0;
        set_uniform_diffusivity(gamma);
        set_uniform_flux(0.0, 0.0, 0.0);
        coeffe_powerlaw();
        EXPECT_NEAR(aw[3][3][3], c.factor * conductance_i(gamma), ROUNDOFF);
    }
}

// With an extra stress model the momentum equations lose the diffusion of the i- and j-faces,
// while the artificial viscosity still acts on the level faces.
TEST(PowerLaw, ArtificialViscosityOutlivesAStressModel) {
    ASSERT_TRUE(build_for_assembly(box_channel(6, 5, 5), false));
    stressmodel = 1;
    artvisc = 0.3;
    set_uniform_diffusivity(1.0);
    set_uniform_flux(0.0, 0.0, 0.0);
    coeffe_powerlaw();
    EXPECT_EQ(aw[3][3][3], 0.0);
    EXPECT_EQ(an[3][3][3], 0.0);
    EXPECT_NEAR(at[3][3][3], conductance_k(0.3), ROUNDOFF);
}
