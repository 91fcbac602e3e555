// Explicit algebraic Reynolds-stress model: the extra anisotropy in flows whose answer the model
// gives in closed form (homogeneous shear, plane strain, a stretched vortex), the uniform flow,
// symmetry and frame invariance of the stresses, the divergence of the stresses as momentum
// sources, the time scale and the k-omega form, the outflow cross-section, and chunked against
// whole-grid calls.
#include "common/arrays.h"
#include "common/chunks.h"
#include "common/constants.h"
#include "common/control.h"
#include "common/equation.h"
#include "common/grid.h"
#include "equations/coupling_state.h"
#include "setup/setup.h"
#include "support/fixture.h"
#include "turbulence/turbulence.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace {

using coupling::cell_centre;

constexpr double CMU = 0.09;
constexpr double C1PRIME = 1.8;
// The first variant carries constants rounded to about seven digits: its anisotropies agree
// with the exact fractions to about 1e-6 relatively.
constexpr double ROUNDED = 1e-4;
// Relative round-off of the tensor products and gradient sums.
constexpr double ROUNDOFF = 1e-9;

// Velocity gradient g[r][s] = du_r/dx_s, 1/s.
struct Gradient {
    double g[3][3] = {};
};

void build(Channel channel, int option, int model = 0) {
    clearpointers(); // a fresh allocation for every grid of a test
    channel.parameters = [option, model] {
        earsmoption = option;
        TurbulenceModel = model;
        if (option >= 10) {
            nstress = EARSM3D_COMPONENTS; // as the control-file reader sets it
        }
    };
    ASSERT_TRUE(build_channel(channel));
    cmu = CMU;
}

Channel even_skewed_channel() {
    Channel channel = skewed_channel();
    channel.unevenlayers = false;
    return channel;
}

template <class Body> void each_interior_cell(Body body) {
    for (int i = 2; i <= xnumber; i++) {
        for (int j = 2; j <= ynumber; j++) {
            for (int k = 2; k <= znumber; k++) {
                body(i, j, k);
            }
        }
    }
}

// The velocity field of a uniform gradient in the interior cells; the ghost cells stay zero.
void set_linear_velocity(const Gradient& gradient) {
    double*** velocity[3] = {xvel, yvel, zvel};
    each_interior_cell([&](int i, int j, int k) {
        const coupling::Point c = cell_centre(i, j, k);
        for (int r = 0; r < 3; r++) {
            velocity[r][i][j][k] =
                gradient.g[r][0] * c.x + gradient.g[r][1] * c.y + gradient.g[r][2] * c.z;
        }
    });
}

void set_turbulence(double tke, double dissipation) {
    each_interior_cell([=](int i, int j, int k) {
        kinen[i][j][k] = tke;
        epsilon[i][j][k] = dissipation;
    });
}

// ---- The model in closed form ----

// Largest real root of n^3 + a2 n^2 + a1 n + a0, by bisection: between the larger turning point
// (when the cubic is not positive there) and Cauchy's bound of the roots.
double largest_root(double a2, double a1, double a0) {
    auto cubic = [=](double n) { return ((n + a2) * n + a1) * n + a0; };
    const double bound = 1.0 + std::max({std::fabs(a2), std::fabs(a1), std::fabs(a0)});
    double lo = -bound;
    double hi = bound;
    const double turning = a2 * a2 - 3.0 * a1;
    if (turning > 0.0) {
        const double upper = (-a2 + std::sqrt(turning)) / 3.0;
        if (cubic(upper) <= 0.0) {
            lo = upper;
        } else {
            hi = (-a2 - std::sqrt(turning)) / 3.0;
        }
    }
    for (int n = 0; n < 200; n++) {
        const double mid = 0.5 * (lo + hi);
        (cubic(mid) > 0.0 ? hi : lo) = mid;
    }
    return 0.5 * (lo + hi);
}

struct Invariants {
    double iis, iio, iv, v;
};

// N of the model: the largest root of N^3 - C1' N^2 - (2.7 II_S + 2 II_O) N + 2 C1' II_O = 0
// with the correction for three-dimensional mean flow.
double production_ratio(const Invariants& inv) {
    double n = largest_root(-C1PRIME, -(2.7 * inv.iis + 2.0 * inv.iio), 2.0 * C1PRIME * inv.iio);
    const double n2 = n * n;
    n += 162.0 * (inv.iv * inv.iv + (inv.v - 0.5 * inv.iis * inv.iio) * n2) /
         (20.0 * n2 * n2 * (n - 0.9) - inv.iio * (10.0 * n2 * n + 27.0 * n2) +
          18.0 * inv.iio * inv.iio);
    return n;
}

// What the model gives for a flow: the extra anisotropy and nu_t eps / k^2.
struct Expected {
    double a[3][3] = {};
    double viscosity = 0.0;
};

// Every flow has nu_t = 3 N k^2 / (5 (N^2 - 2 II_O) eps), the model's c_mu.
double model_viscosity(double n, double iio) {
    return 3.0 * n / (5.0 * (n * n - 2.0 * iio));
}

// Homogeneous shear du/dz = G: S and O have the 13 and 31 entries +-sigma = tau G / 2, so
// II_S = -II_O = 2 sigma^2, V = -2 sigma^4 and IV = V - II_S II_O / 2 = 0. Only the commutator S O
// - O S = diag(-2, 0, 2) sigma^2 is left; with the cubic term it folds into the plane-flow
// coefficient -6 / (5 (N^2 - 2 II_O)), without it the coefficient is beta4 = -12 / (5 (2 N^2 -
// II_O)).
Expected shear(double G, double tau, bool allterms) {
    const double sigma = 0.5 * tau * G;
    const double iio = -2.0 * sigma * sigma;
    const double n = production_ratio({2.0 * sigma * sigma, iio, 0.0, -0.5 * iio * iio});
    const double beta =
        allterms ? -6.0 / (5.0 * (n * n - 2.0 * iio)) : -12.0 / (5.0 * (2.0 * n * n - iio));
    Expected e;
    e.a[0][0] = -2.0 * sigma * sigma * beta;
    e.a[2][2] = -e.a[0][0];
    e.viscosity = model_viscosity(n, iio);
    return e;
}

Gradient shear_gradient(double G) {
    Gradient gradient;
    gradient.g[0][2] = G;
    return gradient;
}

// Plane strain u = s x, w = -s z: no rotation, so no extra anisotropy; the cubic has the roots
// 0 and 0.9 +- sqrt(0.81 + 2.7 II_S) (three real roots: the trigonometric form of the model).
Expected plane_strain(double s, double tau) {
    const double iis = 2.0 * tau * s * tau * s;
    const double n = 0.9 + std::sqrt(0.81 + 2.7 * iis);
    Expected e;
    e.viscosity = model_viscosity(n, 0.0);
    return e;
}

Gradient plane_strain_gradient(double s) {
    Gradient gradient;
    gradient.g[0][0] = s;
    gradient.g[2][2] = -s;
    return gradient;
}

// A vortex about z (angular rate w) stretched by the axisymmetric strain diag(-s/2, -s/2, s):
// S and O commute, so the commutator and the cubic term vanish, and with hats for tau times the
// rates II_S = 1.5 s^2, II_O = -2 w^2, IV = s w^2, V - II_S II_O / 2 = s^2 w^2 (the
// three-dimensional correction of N is not zero). The rotation term is w^2/3 diag(-1, -1, 2)
// and the quadratic term s w^2 diag(-2/3, -2/3, 4/3).
Expected stretched_vortex(double s, double w, double tau, bool allterms) {
    const double sh = tau * s;
    const double wh = tau * w;
    const Invariants inv{1.5 * sh * sh, -2.0 * wh * wh, sh * wh * wh, -0.5 * sh * sh * wh * wh};
    const double n = production_ratio(inv);
    const double q = 5.0 / 6.0 * (n * n - 2.0 * inv.iio) * (2.0 * n * n - inv.iio);
    const double beta3 = -12.0 * inv.iv / (n * q);
    const double beta6 = -6.0 * n / q;
    Expected e;
    e.a[2][2] = 2.0 * wh * wh / 3.0 * (beta3 + (allterms ? 2.0 * sh * beta6 : 0.0));
    e.a[0][0] = e.a[1][1] = -0.5 * e.a[2][2];
    e.viscosity = model_viscosity(n, inv.iio);
    return e;
}

Gradient stretched_vortex_gradient(double s, double w) {
    Gradient gradient;
    gradient.g[0][0] = gradient.g[1][1] = -0.5 * s;
    gradient.g[2][2] = s;
    gradient.g[0][1] = -w;
    gradient.g[1][0] = w;
    return gradient;
}

// The time scale of each variant: k / eps, and for the three-dimensional one at least six
// Kolmogorov time scales sqrt(nu / eps).
double time_scale(int option, double tke, double eps) {
    const double tau = tke / eps;
    return option >= 10 ? std::max(tau, 6.0 * std::sqrt(LAMINAR_VISCOSITY / eps)) : tau;
}

// Runs the variant over the whole grid (earsm for the u equation).
void run_model(int option) {
    if (option >= 10) {
        earsm3d(2, xnumber);
    } else {
        equation = EQ_U;
        earsm(2, xnumber);
    }
}

// The extra anisotropy a_rs that the variant stored for cell (i, j, k).
double stored_anisotropy(int option, int r, int s, int i, int j, int k) {
    const double tke = kinen[i][j][k];
    if (option >= 10) {
        return stresscomp[13 + 3 * r + s][i][j][k] / tke;
    }
    return stresscomp[3 * r + s][i][j][k] / (0.5 * tke);
}

// ---- Closed forms ----

TEST(AlgebraicStressModel, AnisotropiesOfFlowsWithClosedForms) {
    struct Case {
        std::string name;
        Gradient gradient;
        double tke, eps; // m2/s2, m2/s3
        Expected (*expected)(double tau, bool allterms);
    };
    const Case cases[] = {
        {"homogeneous shear", shear_gradient(0.3), 0.01, 0.001,
         [](double tau, bool all) { return shear(0.3, tau, all); }},
        {"strong shear", shear_gradient(2.0), 0.01, 0.001,
         [](double tau, bool all) { return shear(2.0, tau, all); }},
        {"shear near a wall, Kolmogorov time scale", shear_gradient(20.0), 1e-4, 1e-2,
         [](double tau, bool all) { return shear(20.0, tau, all); }},
        {"plane strain", plane_strain_gradient(0.1), 0.01, 0.001,
         [](double tau, bool) { return plane_strain(0.1, tau); }},
        {"stretched vortex", stretched_vortex_gradient(0.05, 0.2), 0.01, 0.001,
         [](double tau, bool all) { return stretched_vortex(0.05, 0.2, tau, all); }},
    };
    for (const int option : {1, 2, 10}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name + ", F 220 = " + std::to_string(option));
            build(straight_channel(), option);
            set_linear_velocity(c.gradient);
            set_turbulence(c.tke, c.eps);
            run_model(option);
            const double tau = time_scale(option, c.tke, c.eps);
            const Expected e = c.expected(tau, option != 1);
            const double tolerance = option >= 10 ? ROUNDOFF : ROUNDED;
            double scale = 1e-12;
            for (const auto& row : e.a) {
                for (const double value : row) {
                    scale = std::max(scale, std::fabs(value));
                }
            }
            const double nut = e.viscosity * c.tke * c.tke / c.eps; // m2/s
            const auto& g = c.gradient.g;
            each_interior_cell([&](int i, int j, int k) {
                for (int r = 0; r < 3; r++) {
                    for (int s = 0; s < 3; s++) {
                        ASSERT_NEAR(stored_anisotropy(option, r, s, i, j, k), e.a[r][s],
                                    tolerance * scale)
                            << "a" << r + 1 << s + 1 << " cell " << i << " " << j << " " << k;
                        if (option < 10) {
                            continue;
                        }
                        // Total stress 2/3 k delta - nu_t (g_rs + g_sr) + k a_rs.
                        const double total = (r == s ? 2.0 / 3.0 * c.tke : 0.0) -
                                             nut * (g[r][s] + g[s][r]) + c.tke * e.a[r][s];
                        ASSERT_NEAR(stresscomp[3 * r + s][i][j][k], total,
                                    ROUNDOFF * (c.tke + nut * 4.0 * std::fabs(g[r][s])));
                    }
                }
                if (option >= 10) {
                    ASSERT_NEAR(stresscomp[9][i][j][k], WATER_DENSITY * nut, ROUNDOFF * 1000 * nut);
                }
            });
        }
    }
}

// Stresses that do not vary in space push nothing: the sources of a homogeneous flow are zero.
TEST(AlgebraicStressModel, HomogeneousStressesGiveNoSources) {
    for (const int option : {1, 2, 10}) {
        SCOPED_TRACE("F 220 = " + std::to_string(option));
        build(even_skewed_channel(), option);
        set_linear_velocity(stretched_vortex_gradient(0.05, 0.2));
        set_turbulence(0.01, 0.001);
        // A force scale: rho V k a / L over a cell of about 0.1 m3 and 1 m.
        const double force = WATER_DENSITY * 0.1 * 0.01;
        if (option >= 10) {
            earsm3d(2, xnumber);
            each_interior_cell([&](int i, int j, int k) {
                for (int m = 10; m <= 12; m++) {
                    ASSERT_NEAR(stresscomp[m][i][j][k], 0.0, ROUNDOFF * force);
                }
            });
            continue;
        }
        for (int eq = EQ_U; eq <= EQ_W; eq++) {
            equation = eq;
            earsm(2, xnumber);
        }
        each_interior_cell(
            [&](int i, int j, int k) { ASSERT_NEAR(source[i][j][k], 0.0, ROUNDOFF * force); });
    }
}

// Without mean gradients S = O = 0: N = C1' = 1.8, no anisotropy, beta1 = -2/3, so the model's
// viscosity is k^2 / (3 eps) and the stresses are isotropic, 2/3 k, in every cell whatever k
// (the last cross-section repeats the one upstream).
TEST(AlgebraicStressModel, UniformFlowIsIsotropic) {
    for (const int option : {1, 2, 10}) {
        SCOPED_TRACE("F 220 = " + std::to_string(option));
        build(skewed_channel(), option);
        set_linear_velocity(Gradient{});
        each_interior_cell([](int i, int j, int k) {
            xvel[i][j][k] = 1.3;
            kinen[i][j][k] = 0.01 * (1.0 + 0.1 * i + 0.05 * j + 0.2 * k);
            epsilon[i][j][k] = 0.001 * (1.0 + 0.3 * k);
        });
        run_model(option);
        each_interior_cell([&](int i, int j, int k) {
            const int from = option >= 10 && i == xnumber ? i - 1 : i;
            const double tke = kinen[from][j][k];
            for (int c = 0; c < 9; c++) {
                const double isotropic = option >= 10 && c % 4 == 0 ? 2.0 / 3.0 * tke : 0.0;
                ASSERT_NEAR(stresscomp[c][i][j][k], isotropic, ROUNDOFF * tke) << c;
            }
            if (option >= 10) {
                const double viscosity =
                    WATER_DENSITY * kinen[i][j][k] * kinen[i][j][k] / (3.0 * epsilon[i][j][k]);
                ASSERT_NEAR(stresscomp[9][i][j][k], viscosity, ROUNDOFF * viscosity);
            }
        });
    }
}

// ---- Symmetry and frame invariance ----

// A general incompressible linear flow (all nine gradients, zero trace).
Gradient general_gradient() {
    Gradient gradient;
    const double g[3][3] = {{0.07, -0.21, 0.33}, {0.15, -0.12, 0.09}, {-0.04, 0.26, 0.05}};
    for (int r = 0; r < 3; r++) {
        for (int s = 0; s < 3; s++) {
            gradient.g[r][s] = g[r][s];
        }
    }
    return gradient;
}

// The stresses are a symmetric tensor, the extra anisotropy is trace-free, and the two variants
// with all four terms give the same anisotropy (the first stores half of it, with rounded
// constants).
TEST(AlgebraicStressModel, StressesAreSymmetricAndBothVariantsAgree) {
    double full[3][3] = {};
    build(straight_channel(), 10);
    set_linear_velocity(general_gradient());
    set_turbulence(0.01, 0.001);
    earsm3d(2, xnumber);
    each_interior_cell([&](int i, int j, int k) {
        double trace = 0.0;
        for (int r = 0; r < 3; r++) {
            trace += stresscomp[13 + 4 * r][i][j][k];
            for (int s = 0; s < 3; s++) {
                ASSERT_NEAR(stresscomp[3 * r + s][i][j][k], stresscomp[3 * s + r][i][j][k],
                            ROUNDOFF * 0.01);
                ASSERT_NEAR(stresscomp[13 + 3 * r + s][i][j][k],
                            stresscomp[13 + 3 * s + r][i][j][k], ROUNDOFF * 0.01);
            }
        }
        ASSERT_NEAR(trace, 0.0, ROUNDOFF * 0.01);
    });
    for (int r = 0; r < 3; r++) {
        for (int s = 0; s < 3; s++) {
            full[r][s] = stored_anisotropy(10, r, s, 3, 3, 3);
        }
    }
    EXPECT_GT(std::fabs(full[0][1]), 1e-3); // a flow with anisotropy in every entry

    build(straight_channel(), 2);
    set_linear_velocity(general_gradient());
    set_turbulence(0.01, 0.001);
    run_model(2);
    for (int r = 0; r < 3; r++) {
        for (int s = 0; s < 3; s++) {
            EXPECT_NEAR(stored_anisotropy(2, r, s, 3, 3, 3), full[r][s], ROUNDED * 0.1) << r << s;
        }
    }
}

// Where the discrete velocity gradient of a cell is not trace-free (a wall cell, whose cell
// gradients do not see the face fluxes that balance it), the beta6 term -II_O S leaves a trace.
// A flow that the swap of y and z leaves as it is (du/dy = du/dz, dv/dy = dw/dz) must get equal
// lateral and vertical normal stresses, in both variants: the trace goes to the three normal
// stresses alike, not to the vertical one alone.
TEST(AlgebraicStressModel, ATraceLeftByTheStrainLeavesLateralAndVerticalAlike) {
    Gradient swapped;
    swapped.g[0][1] = swapped.g[0][2] = 0.3;  // the shear of a corner's bisector
    swapped.g[1][1] = swapped.g[2][2] = 0.05; // a cell whose gradients do not balance
    for (int option : {2, 10}) {
        SCOPED_TRACE("F 220 = " + std::to_string(option));
        build(straight_channel(), option);
        set_linear_velocity(swapped);
        set_turbulence(0.01, 0.001);
        run_model(option);
        const double lateral = stored_anisotropy(option, 1, 1, 3, 3, 3);
        const double vertical = stored_anisotropy(option, 2, 2, 3, 3, 3);
        EXPECT_GT(std::fabs(lateral), 1e-3); // the flow is anisotropic
        // The first variant's constants are rounded to about seven digits.
        EXPECT_NEAR(lateral, vertical, option >= 10 ? 1e-9 : ROUNDED * 0.1);
    }
}

// The model is objective: turning the flow by a rotation R turns the anisotropy by R a R^T.
TEST(AlgebraicStressModel, AnisotropyTurnsWithTheFlow) {
    // Rotation by 40 degrees about the axis (1, 2, 2) / 3.
    const double angle = 40.0 * M_PI / 180.0;
    const double axis[3] = {1.0 / 3.0, 2.0 / 3.0, 2.0 / 3.0};
    double rotation[3][3];
    for (int r = 0; r < 3; r++) {
        for (int s = 0; s < 3; s++) {
            rotation[r][s] =
                (r == s ? std::cos(angle) : 0.0) + (1.0 - std::cos(angle)) * axis[r] * axis[s];
        }
    }
    rotation[0][1] -= std::sin(angle) * axis[2];
    rotation[1][0] += std::sin(angle) * axis[2];
    rotation[0][2] += std::sin(angle) * axis[1];
    rotation[2][0] -= std::sin(angle) * axis[1];
    rotation[1][2] -= std::sin(angle) * axis[0];
    rotation[2][1] += std::sin(angle) * axis[0];
    auto turn = [&rotation](const double(&x)[3][3], double(&y)[3][3]) {
        for (int r = 0; r < 3; r++) {
            for (int s = 0; s < 3; s++) {
                y[r][s] = 0.0;
                for (int p = 0; p < 3; p++) {
                    for (int q = 0; q < 3; q++) {
                        y[r][s] += rotation[r][p] * x[p][q] * rotation[s][q];
                    }
                }
            }
        }
    };
    const Gradient flow = general_gradient();
    Gradient turned;
    turn(flow.g, turned.g);

    double original[3][3];
    double stored[3][3];
    for (int option : {2, 10}) {
        SCOPED_TRACE("F 220 = " + std::to_string(option));
        build(straight_channel(), option);
        set_turbulence(0.01, 0.001);
        set_linear_velocity(flow);
        run_model(option);
        for (int r = 0; r < 3; r++) {
            for (int s = 0; s < 3; s++) {
                stored[r][s] = stored_anisotropy(option, r, s, 3, 3, 3);
            }
        }
        turn(stored, original);
        set_linear_velocity(turned);
        run_model(option);
        for (int r = 0; r < 3; r++) {
            for (int s = 0; s < 3; s++) {
                // The first variant makes its stresses trace-free through a33 alone, which
                // turns its rounding of 1/3 (about 1e-5 of the rotation term) with the axes.
                EXPECT_NEAR(stored_anisotropy(option, r, s, 3, 3, 3), original[r][s],
                            option >= 10 ? 1e-9 : ROUNDED * 0.1)
                    << r << s;
            }
        }
    }
}

// ---- Momentum sources ----

// With the velocity gradient uniform and eps = k / tau0, the anisotropy A is uniform and the
// stresses c k A_mn vary as k does: with k linear in space the divergence is exact, and the
// source of velocity equation m is -rho V c A_mn dk/dx_n (c = 1/2 for the first variant, which
// stores half the stresses). V is the cell volume 2 halfdz planarea of the first variant and
// 8 halfdx halfdy halfdz of the second. The second also lays the total stresses, and its last
// cross-section takes the values of the one upstream.
TEST(AlgebraicStressModel, SourcesAreTheDivergenceOfTheStresses) {
    const double k0 = 0.01;                     // m2/s2
    const double slope[3] = {0.02, -0.05, 0.3}; // dk/dx_n / k0, 1/m
    const double tau0 = 10.0;                   // s
    for (const int option : {1, 2, 10}) {
        SCOPED_TRACE("F 220 = " + std::to_string(option));
        build(even_skewed_channel(), option);
        set_linear_velocity(general_gradient());
        each_interior_cell([&](int i, int j, int k) {
            const coupling::Point c = cell_centre(i, j, k);
            kinen[i][j][k] = k0 * (1.0 + slope[0] * c.x + slope[1] * c.y + slope[2] * c.z);
            epsilon[i][j][k] = kinen[i][j][k] / tau0;
        });
        double sources[3][16][16][16] = {};
        if (option >= 10) {
            earsm3d(2, xnumber);
        } else {
            for (int eq = EQ_U; eq <= EQ_W; eq++) {
                equation = eq;
                each_interior_cell([](int i, int j, int k) { source[i][j][k] = 0.0; });
                earsm(2, xnumber);
                each_interior_cell(
                    [&](int i, int j, int k) { sources[eq - 1][i][j][k] = source[i][j][k]; });
            }
        }
        double A[3][3];
        for (int r = 0; r < 3; r++) {
            for (int s = 0; s < 3; s++) {
                A[r][s] = stored_anisotropy(option, r, s, 3, 3, 3);
            }
        }
        const double share = option >= 10 ? 1.0 : 0.5;
        each_interior_cell([&](int i, int j, int k) {
            // The last cross-section of the second variant repeats the one upstream.
            const int from = option >= 10 && i == xnumber ? i - 1 : i;
            const double cellvolume =
                option >= 10 ? 8.0 * halfdx[from][j][k] * halfdy[from][j][k] * halfdz[from][j][k]
                             : 2.0 * halfdz[i][j][k] * planarea[i][j];
            for (int m = 0; m < 3; m++) {
                double divergence = 0.0;
                for (int n = 0; n < 3; n++) {
                    divergence += share * A[m][n] * k0 * slope[n];
                }
                const double expected = -WATER_DENSITY * cellvolume * divergence;
                const double actual =
                    option >= 10 ? stresscomp[10 + m][i][j][k] : sources[m][i][j][k];
                ASSERT_NEAR(actual, expected, 1e-8 * std::fabs(WATER_DENSITY * cellvolume * k0))
                    << "equation " << m + 1 << " cell " << i << " " << j << " " << k;
            }
            if (option < 10) {
                return;
            }
            const double tke = kinen[from][j][k];
            const double nut = stresscomp[9][from][j][k] / WATER_DENSITY;
            const auto& g = general_gradient().g;
            for (int r = 0; r < 3; r++) {
                for (int s = 0; s < 3; s++) {
                    const double total = (r == s ? 2.0 / 3.0 * tke : 0.0) -
                                         nut * (g[r][s] + g[s][r]) + tke * A[r][s];
                    ASSERT_NEAR(stresscomp[3 * r + s][i][j][k], total, ROUNDOFF * tke)
                        << "T" << r + 1 << s + 1 << " cell " << i << " " << j << " " << k;
                }
            }
        });
    }
}

// The stresses of the u equation serve the v and w equations: those calls add the divergence of
// their own row of the stored stresses without computing them again. Any other equation is left
// alone.
TEST(AlgebraicStressModel, OtherEquationsReuseOrIgnoreTheStresses) {
    build(even_skewed_channel(), 2);
    set_linear_velocity(general_gradient());
    each_interior_cell([](int i, int j, int k) {
        kinen[i][j][k] = 0.01 * (1.0 + 0.1 * i + 0.2 * k);
        epsilon[i][j][k] = 0.001;
    });
    run_model(2);
    const std::vector<double> stresses = [] {
        std::vector<double> all;
        for (int c = 0; c < 9; c++) {
            const std::vector<double> one = coupling::snapshot(stresscomp[c]);
            all.insert(all.end(), one.begin(), one.end());
        }
        return all;
    }();
    set_linear_velocity(shear_gradient(5.0)); // a different flow: not used again
    struct Case {
        int eq;
        bool adds;
    };
    for (const Case c : {Case{EQ_V, true}, Case{EQ_W, true}, Case{EQ_PCORR, false},
                         Case{EQ_KINEN, false}, Case{EQ_EPSILON, false}}) {
        SCOPED_TRACE("equation " + std::to_string(c.eq));
        each_interior_cell([](int i, int j, int k) { source[i][j][k] = 1.5; });
        equation = c.eq;
        earsm(2, xnumber);
        std::vector<double> after;
        for (int cc = 0; cc < 9; cc++) {
            const std::vector<double> one = coupling::snapshot(stresscomp[cc]);
            after.insert(after.end(), one.begin(), one.end());
        }
        EXPECT_EQ(after, stresses);
        const int row = 3 * (c.eq - 1);
        each_interior_cell([&](int i, int j, int k) {
            double expected = 1.5;
            if (c.adds) {
                const double divergence = gradcell(stresscomp[row], GRAD_X, i, j, k) +
                                          gradcell(stresscomp[row + 1], GRAD_Y, i, j, k) +
                                          gradcell(stresscomp[row + 2], GRAD_Z, i, j, k);
                expected -= WATER_DENSITY * 2.0 * halfdz[i][j][k] * planarea[i][j] * divergence;
            }
            ASSERT_NEAR(source[i][j][k], expected, 1e-12 * std::fabs(expected));
        });
    }
}

// ---- Time scale and k-omega ----

// The k-omega models (F 24 = 15 and 16) keep omega in the epsilon array: the model takes
// eps = c_mu k omega and gives the stresses of the same flow given with eps; a k-epsilon model
// takes the array as it stands.
TEST(AlgebraicStressModel, KOmegaModelConvertsOmega) {
    const double tke = 0.01;
    const double eps = 0.001;
    for (const int option : {1, 10}) {
        const int components = option >= 10 ? EARSM3D_COMPONENTS : 9; // earsm: nine stresses
        auto run = [&](int model, double value) {
            build(straight_channel(), option, model);
            set_linear_velocity(general_gradient());
            set_turbulence(tke, value);
            run_model(option);
            std::vector<double> all;
            for (int c = 0; c < components; c++) {
                all.push_back(stresscomp[c][3][3][3]);
            }
            return all;
        };
        const std::vector<double> reference = run(0, eps);
        struct Case {
            int model;
            double array; // what the epsilon array holds
        };
        for (const Case c :
             {Case{16, eps / (CMU * tke)}, Case{15, eps / (CMU * tke)}, Case{1, eps}}) {
            SCOPED_TRACE("F 220 = " + std::to_string(option) +
                         ", F 24 = " + std::to_string(c.model));
            const std::vector<double> values = run(c.model, c.array);
            for (int n = 0; n < components; n++) {
                EXPECT_NEAR(values[n], reference[n], 1e-12 * (std::fabs(reference[n]) + 1e-6)) << n;
            }
        }
    }
}

// ---- Ends of the grid and vanishing dissipation ----

// A grid of a single cross-section has no cross-section upstream of its last one: it keeps its
// own stresses (2/3 k in a uniform flow) rather than the empty values of the inflow ghost cells.
TEST(AlgebraicStressModel, SingleCrossSectionKeepsItsOwnStresses) {
    Channel channel = straight_channel();
    channel.xnumber = 2;
    build(channel, 10);
    set_turbulence(0.01, 0.001);
    earsm3d(2, xnumber);
    each_interior_cell([](int i, int j, int k) {
        for (int c = 0; c < 9; c++) {
            EXPECT_NEAR(stresscomp[c][i][j][k], c % 4 == 0 ? 0.02 / 3.0 : 0.0, 1e-15) << c;
        }
    });
}

// A cell without dissipation (eps = 0, as an initial field may leave it) gets finite total
// stresses: its eddy-viscosity part vanishes with eps, and 2/3 k and the extra stresses remain.
TEST(AlgebraicStressModel, VanishingDissipationGivesFiniteStresses) {
    for (const Gradient& flow : {Gradient{}, shear_gradient(0.3)}) {
        build(straight_channel(), 10);
        set_linear_velocity(flow);
        set_turbulence(0.01, 0.001);
        epsilon[3][3][3] = 0.0;
        earsm3d(2, xnumber);
        for (int c = 0; c < 22; c++) {
            EXPECT_TRUE(std::isfinite(stresscomp[c][3][3][3])) << c;
        }
        EXPECT_NEAR(stresscomp[0][3][3][3], 0.02 / 3.0 + stresscomp[13][3][3][3], 1e-15);
        EXPECT_NEAR(stresscomp[2][3][3][3], stresscomp[15][3][3][3], 1e-15);
    }
}

// ---- Chunks ----

// Chunked calls hold barriers between the stresses and their divergence, so every chunking
// gives the whole-grid numbers exactly: each cell runs the same arithmetic on the same values.
TEST(AlgebraicStressModel, ChunkedCallsEqualTheWholeGrid) {
    auto state = [](int option) {
        std::vector<double> all;
        const int count = option >= 10 ? EARSM3D_COMPONENTS : 9;
        for (int c = 0; c < count; c++) {
            const std::vector<double> one = coupling::snapshot(stresscomp[c]);
            all.insert(all.end(), one.begin(), one.end());
        }
        if (option < 10) {
            const std::vector<double> one = coupling::snapshot(source);
            all.insert(all.end(), one.begin(), one.end());
        }
        return all;
    };
    auto run = [](int option) {
        if (option >= 10) {
            run_chunks([](int istart, int iend) { earsm3d(istart, iend); });
            return;
        }
        for (int eq = EQ_U; eq <= EQ_W; eq++) {
            equation = eq;
            run_chunks([](int istart, int iend) { earsm(istart, iend); });
        }
    };
    for (const int option : {1, 2, 10}) {
        Channel channel = skewed_channel();
        channel.xnumber = 9; // cross-sections 2..9
        build(channel, option);
        coupling::set_varied_flow();
        each_interior_cell([](int i, int j, int k) {
            kinen[i][j][k] = 0.01 * (1.0 + 0.3 * std::sin(0.9 * i + 0.4 * j + 0.7 * k));
            epsilon[i][j][k] = 0.001 * (1.0 + 0.2 * std::cos(0.5 * i - 0.3 * j + 0.8 * k));
        });
        NumChunks = 0;
        run(option);
        const std::vector<double> serial = state(option);
        for (const int chunks : {1, 2, 3, 8, 12}) {
            SCOPED_TRACE("F 220 = " + std::to_string(option) + ", " + std::to_string(chunks) +
                         " chunks");
            each_interior_cell([](int i, int j, int k) { source[i][j][k] = 0.0; });
            for (int c = 0; c < (option >= 10 ? EARSM3D_COMPONENTS : 9); c++) {
                each_interior_cell([c](int i, int j, int k) { stresscomp[c][i][j][k] = 0.0; });
            }
            NumChunks = chunks;
            run(option);
            EXPECT_EQ(state(option), serial);
        }
        NumChunks = 0;
    }
}

} // namespace
