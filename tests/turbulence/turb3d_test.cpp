// Turbulence model sources: the production of k by the mean strain against the exact strain of
// linear velocity fields, the balance of production and dissipation in homogeneous shear and
// in the log layer (also of the one-equation model), the model terms of every model, the
// roughness-layer production, the stress plug-in's production, the block joints, the failures, and
// chunked against whole-grid calls.
#include "common/arrays.h"
#include "common/chunks.h"
#include "common/constants.h"
#include "common/control.h"
#include "common/equation.h"
#include "common/exitstatus.h"
#include "common/grid.h"
#include "common/log.h"
#include "common/runstate.h"
#include "equations/equations.h"
#include "setup/setup.h"
#include "support/fixture.h"
#include "support/project.h"
#include "turbulence/turbulence.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

namespace {

constexpr double CMU = 0.09;
constexpr double KAPPA = 0.4;
// Relative round-off of sums of a few dozen products of metric values.
constexpr double ROUNDOFF = 1e-10;

using CellFunction = std::function<double(int, int, int)>;

struct Point {
    double x, y, z;
};

// Centre of cell (i, j, k): the mean of its eight corners. The seam cells of a side channel
// have their upstream corners on the side of the main channel, at the grid points of the
// main-channel cell they are joined to.
Point centre(int i, int j, int k) {
    int lower[2][2] = {{i - 1, j - 1}, {i - 1, j}};
    if (MBNo > 0 && i == MBfirst[1] + 1 && Pi1MB[i][j][0] != 0) {
        const int li = Pi1MB[i][j][0];
        const int line = Pi1MB[i][j][1] == 2 ? 1 : ynumber;
        lower[0][0] = li - 1;
        lower[0][1] = line;
        lower[1][0] = li;
        lower[1][1] = line;
    }
    const int corners[4][2] = {
        {lower[0][0], lower[0][1]}, {lower[1][0], lower[1][1]}, {i, j - 1}, {i, j}};
    Point p{0.0, 0.0, 0.0};
    for (const auto& c : corners) {
        p.x += 0.25 * xc[c[0]][c[1]];
        p.y += 0.25 * yc[c[0]][c[1]];
        p.z += 0.125 * (zc[c[0]][c[1]][k - 1] + zc[c[0]][c[1]][k]);
    }
    return p;
}

// Height of the centre of cell k of column (i, j) above the bed.
double height(int i, int j, int k) {
    double z = halfdz[i][j][2];
    for (int m = 3; m <= k; m++) {
        z += halfdz[i][j][m - 1] + halfdz[i][j][m];
    }
    return z;
}

// Sets a field in every interior cell by the function, and its ghost layers to the value of the
// nearest interior cell.
void set_field(double*** field, const CellFunction& value) {
    auto clampi = [](int i, int last) { return std::min(std::max(i, 2), last); };
    for (int i = 0; i <= xnumber + 1; i++) {
        for (int j = 0; j <= ynumber + 1; j++) {
            for (int k = 0; k <= znumber + 1; k++) {
                field[i][j][k] = value(clampi(i, xnumber), clampi(j, ynumber), clampi(k, znumber));
            }
        }
    }
}

void set_uniform(double*** field, double value) {
    set_field(field, [value](int, int, int) { return value; });
}

// Interior cells at least one cell away from every boundary.
template <class Body> void each_inner_cell(Body body) {
    for (int i = 3; i < xnumber; i++) {
        for (int j = 3; j < ynumber; j++) {
            for (int k = 3; k < znumber; k++) {
                body(i, j, k);
            }
        }
    }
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

void build(Channel channel) {
    clearpointers(); // a fresh allocation for every grid of a test
    ASSERT_TRUE(build_channel(channel));
    cmu = CMU;
}

// The diffusivity of the k-epsilon k equation, rho (nu + c_mu k^2 / eps), kg/m/s.
void kepsilon_diffusivity() {
    set_field(eddyvisc, [](int i, int j, int k) {
        return 0.001 + 90.0 * kinen[i][j][k] * kinen[i][j][k] / (epsilon[i][j][k] + 1e-20);
    });
}

// Shear flow u = G z over the cell centres.
void set_shear(double G) {
    set_field(xvel, [G](int i, int j, int k) { return G * centre(i, j, k).z; });
    set_uniform(yvel, 0.0);
    set_uniform(zvel, 0.0);
}

// Water at rest: no strain, so no production.
void set_rest() {
    set_uniform(xvel, 0.0);
    set_uniform(yvel, 0.0);
    set_uniform(zvel, 0.0);
}

// The shear G = 0.5 1/s with uniform k (m2/s2), eps (m2/s3) and diffusivity (kg/m/s).
void set_plain_shear(double diffusivity) {
    set_shear(0.5);
    set_uniform(kinen, 1e-3);
    set_uniform(epsilon, 1e-4);
    set_uniform(eddyvisc, diffusivity);
}

// The rough log layer u = (u*/kappa) ln(30 y / ks) with ks = 2 cm over the straight channel of
// 20 layers of 5 cm, y the height of the cell centre above the bed.
void build_log_layer(double ustar) {
    Channel channel = straight_channel();
    channel.znumber = 21;
    build(channel);
    const double ks = 0.02; // m
    set_field(xvel, [ustar, ks](int i, int j, int k) {
        return ustar / KAPPA * std::log(30.0 * height(i, j, k) / ks);
    });
    set_uniform(yvel, 0.0);
    set_uniform(zvel, 0.0);
}

// k and eps of the k-epsilon log layer: k = u*^2 / sqrt(c_mu), eps = u*^3 / (kappa y).
void set_kepsilon_log_layer(double ustar) {
    set_uniform(kinen, ustar * ustar / std::sqrt(CMU));
    set_field(epsilon, [ustar](int i, int j, int k) {
        return ustar * ustar * ustar / (KAPPA * height(i, j, k));
    });
}

// On layers of equal height H the face interpolation gives the gradient of ln y as the central
// difference (ln(y + H) - ln(y - H)) / 2H: the factor F by which it exceeds 1/y.
double layer_factor(double y, double H) {
    return y / (2.0 * H) * std::log((y + H) / (y - H));
}

// The cells kfirst..znumber-1 of the log-layer column (3, 3) below its top cell: body(i, j, k,
// y, F) with the height y of the centre above the bed (m) and the factor F of the layers there.
template <class Body> void each_layer_cell(int kfirst, Body body) {
    const int i = 3;
    const int j = 3;
    const double H = 2.0 * halfdz[i][j][2]; // m, the height of every layer
    for (int k = kfirst; k < znumber; k++) {
        const double y = height(i, j, k);
        body(i, j, k, y, layer_factor(y, H));
    }
}

// ---- Production by the mean strain ----

// A linear velocity field has a uniform strain: S^2 = 2 S_ij S_ij from its nine gradients.
struct LinearField {
    double g[3][3]; // g[c][d]: derivative of component c along direction d, 1/s
};

double strain_rate2(const LinearField& field) {
    const auto& g = field.g;
    const double sxy = g[0][1] + g[1][0];
    const double sxz = g[0][2] + g[2][0];
    const double syz = g[1][2] + g[2][1];
    return 2.0 * (g[0][0] * g[0][0] + g[1][1] * g[1][1] + g[2][2] * g[2][2]) + sxy * sxy +
           sxz * sxz + syz * syz;
}

void set_linear(const LinearField& field) {
    double*** velocity[3] = {xvel, yvel, zvel};
    for (int c = 0; c < 3; c++) {
        const double* g = field.g[c];
        set_field(velocity[c], [g](int i, int j, int k) {
            const Point p = centre(i, j, k);
            return g[0] * p.x + g[1] * p.y + g[2] * p.z;
        });
    }
}

// The face interpolation reproduces a linear field, and opposite faces of the parallelepiped
// cells of these grids are alike: the volume-integrated gradients are exact in every cell whose
// neighbours are interior cells.
TEST(TurbulenceProduction, LinearFieldsGiveTheirExactStrain) {
    const LinearField fields[] = {
        {{{0.0, 0.0, 0.3}, {0.0, 0.0, 0.0}, {0.0, 0.0, 0.0}}},           // vertical shear du/dz
        {{{0.0, 0.2, 0.0}, {0.0, 0.0, 0.0}, {0.0, 0.0, 0.0}}},           // lateral shear du/dy
        {{{0.1, 0.0, 0.0}, {0.0, -0.1, 0.0}, {0.0, 0.0, 0.0}}},          // plane strain
        {{{0.05, -0.2, 0.3}, {0.15, 0.07, -0.11}, {0.02, 0.09, -0.12}}}, // all nine
    };
    Channel oblique = skewed_channel();
    oblique.xnumber = 8;
    oblique.ynumber = 6;
    oblique.znumber = 7;
    for (const Channel& channel : {straight_channel(), oblique}) {
        for (const LinearField& field : fields) {
            ProjectDir project;
            build(channel);
            set_linear(field);
            set_uniform(kinen, 1e-3);
            set_uniform(epsilon, 1e-4);
            set_field(eddyvisc, [](int i, int j, int k) { return 0.5 + 0.1 * i + 0.01 * k; });
            equation = EQ_KINEN;
            turb3d();
            const double S2 = strain_rate2(field);
            each_inner_cell([&](int i, int j, int k) {
                const double V = volume[i][j][k];
                EXPECT_NEAR(strainterm[i][j][k], S2 * V, ROUNDOFF * S2 * V) << i << j << k;
                EXPECT_NEAR(source[i][j][k], eddyvisc[i][j][k] * S2 * V,
                            ROUNDOFF * eddyvisc[i][j][k] * S2 * V);
            });
        }
    }
}

// ---- The turbulent time scale between frictionless walls ----

// The eddy viscosity nu_t = (eddyvisc - laminar) / rho (m2/s) of a cell after diffusivity()
// for the u equation.
double eddy_viscosity(int i, int j, int k) {
    return (eddyvisc[i][j][k] - 0.001) / WATER_DENSITY;
}

// Largest eigenvalue (1/s) of the strain-rate tensor S_ij = (g_ij + g_ji) / 2 of a linear field,
// by Cardano's trigonometric form for a symmetric, traceless 3 x 3 tensor.
double largest_strain_eigenvalue(const LinearField& field) {
    double S[3][3];
    for (int a = 0; a < 3; a++) {
        for (int b = 0; b < 3; b++) {
            S[a][b] = 0.5 * (field.g[a][b] + field.g[b][a]);
        }
    }
    double sum2 = 0.0;
    for (const auto& row : S) {
        for (double value : row) {
            sum2 += value * value;
        }
    }
    const double det = S[0][0] * (S[1][1] * S[2][2] - S[1][2] * S[2][1]) -
                       S[0][1] * (S[1][0] * S[2][2] - S[1][2] * S[2][0]) +
                       S[0][2] * (S[1][0] * S[2][1] - S[1][1] * S[2][0]);
    const double p = std::sqrt(sum2 / 6.0);
    if (p == 0.0) {
        return 0.0;
    }
    const double r = std::clamp(det / (2.0 * p * p * p), -1.0, 1.0);
    return 2.0 * p * std::cos(std::acos(r) / 3.0);
}

// Strains of a river's flow, each traceless (continuity): the shear of a surface update over a
// shallow floodplain edge (S^2 = 14.6 1/s2), the plane strain of a contraction and the
// uniaxial stretching of flow into a narrowing, the strain whose largest normal rate is the
// largest share of its invariant.
const LinearField river_strains[] = {
    {{{0.0, 0.0, 3.82}, {0.0, 0.0, 0.0}, {0.0, 0.0, 0.0}}},
    {{{0.8, 0.0, 0.0}, {0.0, -0.8, 0.0}, {0.0, 0.0, 0.0}}},
    {{{1.2, 0.0, 0.0}, {0.0, -0.6, 0.0}, {0.0, 0.0, -0.6}}},
};

// Turbulence that came back from the inflow after k died out between frictionless walls, with
// k / epsilon = 1700 s, meets the strain: the normal stresses 2/3 k - 2 nu_t S_ii of the eddy
// viscosity stay realizable (not below 0 along any principal axis: Durbin's bound with alpha at
// most 1), where c_mu k^2 / eps would make them hundreds of times k negative. A bound without
// the factor sqrt(3) of S^2 = 2 S_ij S_ij, or with alpha above 1, fails the uniaxial strain.
TEST(TurbulentTimeScale, FrictionlessWallsKeepNormalStressesRealizable) {
    for (const LinearField& field : river_strains) {
        ProjectDir project;
        build(straight_channel());
        walltype = 12;
        TurbulenceModel = 0;
        set_linear(field);
        const double k0 = 1e-3; // m2/s2
        set_uniform(kinen, k0);
        set_uniform(epsilon, k0 / 1700.0);
        equation = EQ_U;
        diffusivity();
        const double lambda = largest_strain_eigenvalue(field);
        each_inner_cell([&](int i, int j, int k) {
            const double normal = 2.0 / 3.0 * k0 - 2.0 * eddy_viscosity(i, j, k) * lambda;
            EXPECT_GE(normal, 0.0) << i << j << k;
            // and bounded, not switched off: above a tenth of the realizability limit
            EXPECT_GT(eddy_viscosity(i, j, k) * lambda, 0.1 * k0 / 3.0) << i << j << k;
        });
    }
}

// Where the turbulence is in equilibrium with the strain, S k / eps = 1 / sqrt(c_mu) (the log
// layer, production equal to dissipation), the bound does not act: between frictionless walls
// the eddy viscosity is c_mu k^2 / eps as everywhere. The bound sits at S k / eps =
// sqrt(C2 / (C1 c_mu)) = 3.85 (alpha 0.6), where the production of epsilon outgrows its sink;
// one below 3.33 (alpha under 0.52, or sqrt(6) in place of sqrt(3)) would cut the eddy viscosity
// of every log layer. With wall laws (F 15 0) nothing is bounded, whatever the strain.
TEST(TurbulentTimeScale, EquilibriumAndWallLawsKeepTheirEddyViscosity) {
    struct Row {
        const char* name;
        int mode;           // F 15
        double strainratio; // S k / eps
    };
    const Row rows[] = {{"log layer, frictionless walls", 12, 1.0 / std::sqrt(CMU)},
                        {"just below the bound, frictionless walls", 12, 3.8},
                        {"far out of equilibrium, wall laws", 0, 6500.0}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        ProjectDir project;
        build(straight_channel());
        walltype = row.mode;
        TurbulenceModel = 0;
        const double G = 0.5; // 1/s, a plain shear: S = G
        set_shear(G);
        const double k0 = 1e-3;
        set_uniform(kinen, k0);
        set_uniform(epsilon, G * k0 / row.strainratio);
        equation = EQ_U;
        diffusivity();
        each_inner_cell([&](int i, int j, int k) {
            const double free = CMU * k0 * k0 / epsilon[i][j][k];
            EXPECT_NEAR(eddy_viscosity(i, j, k), free, 1e-12 * free) << i << j << k;
        });
    }
}

// Under the bound the epsilon equation takes the production C1 P / T with the bounded time
// scale T (Durbin 1996), which is C1 rho c_mu k S^2 V: epsilon answers the strain at the strain's
// own rate, however small the lagged epsilon / k, and two fields of k / eps 1700 s and 170 s get
// the same production. Within 0.5 %: the laminar share of the diffusivity adds 0.001 S^2 V C1 /
// T, 0.1 % of it at this k. Through eps / k the production of the 1700 s field would be a
// thousandth of that.
TEST(TurbulentTimeScale, EpsilonAnswersTheStrainUnderTheBound) {
    for (const double timescale : {1700.0, 170.0}) {
        SCOPED_TRACE(timescale);
        ProjectDir project;
        build(straight_channel());
        walltype = 12;
        TurbulenceModel = 0;
        const double G = 3.82; // 1/s
        set_shear(G);
        const double k0 = 1e-2; // m2/s2
        set_uniform(kinen, k0);
        set_uniform(epsilon, k0 / timescale);
        equation = EQ_EPSILON;
        diffusivity();
        turb3d();
        each_inner_cell([&](int i, int j, int k) {
            const double expected = 1.44 * WATER_DENSITY * CMU * k0 * G * G * volume[i][j][k];
            EXPECT_NEAR(source[i][j][k], expected, 5e-3 * expected) << i << j << k;
        });
    }
}

// Homogeneous shear in equilibrium, eps = sqrt(c_mu) k G: the production rho nu_t G^2 V of the
// k equation equals its sink rho eps V, apart from the laminar share 0.001 G^2 V of the
// diffusivity, which produces without a turbulent sink.
TEST(TurbulenceProduction, HomogeneousShearBalancesTheSink) {
    ProjectDir project;
    Channel channel = straight_channel();
    channel.znumber = 8;
    channel.unevenlayers = true;
    build(channel);
    const double G = 0.8; // 1/s
    const double k0 = 2e-3;
    set_shear(G);
    set_uniform(kinen, k0);
    set_uniform(epsilon, std::sqrt(CMU) * k0 * G);
    kepsilon_diffusivity();
    equation = EQ_KINEN;
    turb3d();
    each_inner_cell([&](int i, int j, int k) {
        const double V = volume[i][j][k];
        const double sink = wap[i][j][k] * kinen[i][j][k];
        EXPECT_NEAR(sink, WATER_DENSITY * V * epsilon[i][j][k], 1e-12 * sink);
        EXPECT_NEAR(source[i][j][k] - sink, 0.001 * G * G * V, 1e-9 * sink) << k;
    });
}

// The log layer: u = (u*/kappa) ln(30 y / ks), k = u*^2 / sqrt(c_mu), eps = u*^3 / (kappa y).
// Production equals dissipation there. On layers of equal height H the face interpolation
// gives the gradient of ln y as the central difference (ln(y + H) - ln(y - H)) / 2H, which
// exceeds 1/y by the factor F = (y / 2H) ln((y + H) / (y - H)); the production is F^2 times the
// dissipation, and the laminar share 0.001 of the diffusivity adds 1e-6 / (u* kappa y) of it.
// F^2 is 1.12 in the second cell above the bed cell, 1.058 in the third and 1.034 in the
// fourth, and falls towards 1 above: the balance holds within 5 % from the fourth on.
TEST(TurbulenceProduction, LogLayerBalancesWithinFivePercent) {
    ProjectDir project;
    const double ustar = 0.05; // m/s
    build_log_layer(ustar);
    set_kepsilon_log_layer(ustar);
    kepsilon_diffusivity();
    equation = EQ_KINEN;
    turb3d();
    each_layer_cell(3, [&](int i, int j, int k, double y, double F) {
        const double expected = F * F * (1.0 + 1e-6 / (ustar * KAPPA * y));
        const double ratio = source[i][j][k] / (wap[i][j][k] * kinen[i][j][k]);
        EXPECT_NEAR(ratio, expected, 1e-9) << k;
        if (k >= 6) {
            EXPECT_NEAR(ratio, 1.0, 0.05) << k;
        }
    });
}

// The same log layer in epsilon's equation (Launder and Spalding 1974): the production
// c_1 (eps / k) P = c_1 sqrt(c_mu) u*^4 / (kappa y)^2 and the diffusion
// d/dy((nu_t / sigma_eps) d eps/dy) = u*^4 / (sigma_eps y^2) balance the sink
// c_2 eps^2 / k = c_2 sqrt(c_mu) u*^4 / (kappa y)^2 when kappa^2 = (c_2 - c_1) sigma_eps
// sqrt(c_mu): 0.433 with c_1 = 1.44, c_2 = 1.92, sigma_eps = 1.3, within 4 % of the balance at
// kappa = 0.4. The production carries the grid's factor F^2 and the laminar share as above;
// the diffusivity of epsilon's equation is rho (nu + nu_t / 1.3).
TEST(TurbulenceProduction, EpsilonLogLayerBalances) {
    ProjectDir project;
    const double ustar = 0.05; // m/s
    build_log_layer(ustar);
    set_kepsilon_log_layer(ustar);
    set_field(eddyvisc, [](int i, int j, int k) {
        return 0.001 + 90.0 * kinen[i][j][k] * kinen[i][j][k] / epsilon[i][j][k] / 1.3;
    });
    equation = EQ_EPSILON;
    turb3d();
    const double kappa2 = KAPPA * KAPPA;
    const double u4 = ustar * ustar * ustar * ustar;
    each_layer_cell(6, [&](int i, int j, int k, double y, double F) {
        const double V = volume[i][j][k];
        const double laminar = 1.0 + 1.3e-6 / (ustar * KAPPA * y);
        const double diffusion = WATER_DENSITY * V * u4 / (1.3 * y * y);
        const double sink = wap[i][j][k] * epsilon[i][j][k];
        const double ratio = (source[i][j][k] + diffusion) / sink;
        const double production = 1.44 * std::sqrt(CMU) / kappa2 * F * F * laminar;
        const double expected = (production + 1.0 / 1.3) / (1.92 * std::sqrt(CMU) / kappa2);
        EXPECT_NEAR(ratio, expected, 1e-9) << k;
        EXPECT_NEAR(ratio, 1.0, 0.05) << k;
    });
}

// The log layer of the one-equation model: u = (u*/kappa) ln(30 y / ks) with the eddy
// viscosity nu = kappa u* y, y the height above the bed. Production c_b1 S nu = c_b1 u*^2, the
// gradient term (c_b2 / sigma) |grad nu|^2 and the diffusion (1 / sigma) d/dy (nu dnu/dy), both
// kappa^2 u*^2 times their constant, balance the destruction c_w1 f_w(1) (nu / y)^2 =
// c_w1 kappa^2 u*^2 (Spalart and Allmaras 1994): the diffusion, which the convection scheme
// assembles, is what source - wap nu must lack. The strain of the discrete log profile exceeds
// u* / (kappa y) by the factor F of the k-epsilon log-layer test, which lowers r = nu / (S kappa^2
// y^2) to 1 / F and f_w with it: the balance holds within 5 % from the seventh cell on (F < 1.012).
TEST(TurbulenceProduction, OneEquationLogLayerBalances) {
    ProjectDir project;
    const double ustar = 0.05; // m/s
    build_log_layer(ustar);
    TurbulenceModel = 14;
    set_field(kinen, [&](int i, int j, int k) { return KAPPA * ustar * height(i, j, k); });
    // The diffusivity of the model's equation, rho (nu_lam + nu), kg/m/s.
    set_field(eddyvisc, [](int i, int j, int k) { return 0.001 + 1000.0 * kinen[i][j][k]; });
    equation = EQ_KINEN;
    turb3d();
    const double sigma = 2.0 / 3.0;
    each_layer_cell(7, [&](int i, int j, int k, double, double) {
        const double V = volume[i][j][k];
        const double diffusion = WATER_DENSITY * V * KAPPA * KAPPA * ustar * ustar / sigma;
        const double destruction = wap[i][j][k] * kinen[i][j][k];
        EXPECT_NEAR((source[i][j][k] + diffusion) / destruction, 1.0, 0.05) << k;
    });
}

// In the log layer the one-equation model's production constant c_b1 cancels (c_w1 is made from
// it), so the balance above cannot see it; it is the constant of free shear, set by the spreading
// of mixing layers and wakes (Spalart and Allmaras 1994: c_b1 = 0.1355), and on a river it
// carries the eddy viscosity of the flow away from the bed. With a uniform variable nu the
// gradient term vanishes and the source is the production alone: rho V c_b1 S nu, for a shear
// du/dz = 0.5 1/s (S = 0.5 1/s).
TEST(TurbulenceProduction, OneEquationFreeShearProduction) {
    ProjectDir project;
    build(straight_channel());
    TurbulenceModel = 14;
    set_shear(0.5);
    const double nu = 2e-3; // m2/s
    set_uniform(kinen, nu);
    set_uniform(eddyvisc, 1.7);
    equation = EQ_KINEN;
    turb3d();
    each_inner_cell([&](int i, int j, int k) {
        const double production = WATER_DENSITY * volume[i][j][k] * 0.1355 * 0.5 * nu;
        EXPECT_NEAR(source[i][j][k], production, 1e-9 * production);
    });
}

// The log layer of the k-omega models (Wilcox 1998): u = (u*/kappa) ln(30 y / ks),
// k = u*^2 / sqrt(beta*), omega = u* / (sqrt(beta*) kappa y), nu_t = k / omega = kappa u* y. In
// omega's equation the production alpha (omega / k) nu_t S^2 = alpha u*^2 / (kappa y)^2 and the
// diffusion d/dy(sigma nu_t d omega/dy) = sigma u*^2 / (sqrt(beta*) y^2) (sigma = 0.5: the
// k-omega models halve the conductances of their equations) balance the sink
// beta omega^2 = (beta / beta*) u*^2 / (kappa y)^2: with alpha = 0.52, beta = 0.072 and
// beta* = 0.09 the balance gives kappa = 0.41, within 2 % of it at kappa = 0.4. On the layers
// of the grid the production carries the factor F^2 of the k-epsilon test. The diffusion, which
// the convection scheme assembles, is what source - wap omega must lack.
TEST(TurbulenceProduction, KOmegaLogLayerBalances) {
    for (const int model : {15, 16}) {
        SCOPED_TRACE(model);
        ProjectDir project;
        const double ustar = 0.05; // m/s
        build_log_layer(ustar);
        TurbulenceModel = model;
        const double rootbeta = std::sqrt(CMU);
        set_uniform(kinen, ustar * ustar / rootbeta);
        set_field(epsilon, [&](int i, int j, int k) {
            return ustar / (rootbeta * KAPPA * height(i, j, k));
        });
        set_field(eddyvisc,
                  [](int i, int j, int k) { return 1000.0 * kinen[i][j][k] / epsilon[i][j][k]; });
        equation = EQ_EPSILON;
        turb3d();
        const double kappa2 = KAPPA * KAPPA;
        each_layer_cell(6, [&](int i, int j, int k, double y, double F) {
            const double V = volume[i][j][k];
            const double diffusion = WATER_DENSITY * V * 0.5 * ustar * ustar / (rootbeta * y * y);
            const double sink = wap[i][j][k] * epsilon[i][j][k];
            const double ratio = (source[i][j][k] + diffusion) / sink;
            const double expected = (0.52 * F * F / kappa2 + 0.5 / rootbeta) / (0.8 / kappa2);
            EXPECT_NEAR(ratio, expected, 1e-9) << k;
            EXPECT_NEAR(ratio, 1.0, 0.03) << k;
        });
    }
}

// ---- Model terms ----

struct ModelCase {
    const char* name;
    int model;
    int eq;
    // Expected wap and source of an inner cell from its production P, volume V, k, eps (or
    // omega); a null wap: left as it was.
    double (*wap)(double P, double V, double k, double e);
    double (*source)(double P, double V, double k, double e);
};

// In these cases the flow is a uniform shear G = 0.5 1/s with uniform k and eps (omega): no
// gradients of k and omega, so the cross-diffusion and gradient terms vanish.
const ModelCase model_cases[] = {
    {"k-epsilon k", 0, EQ_KINEN,
     [](double, double V, double k, double e) { return 1000 * V * e / k; },
     [](double P, double, double, double) { return P; }},
    {"k-epsilon eps", 0, EQ_EPSILON,
     [](double, double V, double k, double e) { return 1920 * V * e / k; },
     [](double P, double, double k, double e) { return 1.872 * P * e / k; }},
    {"model 8 eps", 8, EQ_EPSILON,
     [](double, double V, double k, double e) { return 1920 * V * e / k; },
     [](double P, double, double k, double e) { return 1.872 * P * e / k; }},
    {"model 9 k", 9, EQ_KINEN,
     [](double, double V, double k, double e) { return 1000 * V * e / k; },
     [](double P, double, double, double) { return P; }},
    {"RNG k", 1, EQ_KINEN, [](double, double V, double k, double e) { return 1000 * V * e / k; },
     [](double P, double, double, double) { return 0.719 * P; }},
    {"model 17 k", 17, EQ_KINEN,
     [](double, double V, double k, double e) { return 1000 * V * e / k; },
     [](double P, double, double, double) { return P; }},
    {"model 17 eps", 17, EQ_EPSILON, nullptr, [](double P, double, double, double) { return P; }},
    {"k-omega 16 k", 16, EQ_KINEN,
     [](double, double V, double, double w) { return CMU * 1000 * V * w; },
     [](double P, double, double, double) { return P; }},
    {"k-omega 15 k", 15, EQ_KINEN,
     [](double, double V, double, double w) { return CMU * 1000 * V * w; },
     [](double P, double, double, double) { return P; }},
    // A plain shear stretches no vortex: f_beta = 1.
    {"k-omega 16 omega", 16, EQ_EPSILON,
     [](double, double V, double, double w) { return 72 * V * w; },
     [](double P, double, double k, double w) { return 0.52 * P * w / k; }},
};

constexpr double STALE = 777.0; // a marker in wap before the call

TEST(TurbulenceModels, SinksAndProductionFactors) {
    for (const ModelCase& c : model_cases) {
        SCOPED_TRACE(c.name);
        ProjectDir project;
        build(straight_channel());
        TurbulenceModel = c.model;
        set_shear(0.5);
        set_uniform(kinen, 3e-3);
        set_uniform(epsilon, c.model >= 15 ? 2.0 : 4e-4);
        set_uniform(eddyvisc, 1.7);
        set_uniform(wap, STALE);
        equation = c.eq;
        turb3d();
        each_inner_cell([&](int i, int j, int k) {
            const double V = volume[i][j][k];
            const double P = strainterm[i][j][k] * eddyvisc[i][j][k];
            const double ke = kinen[i][j][k];
            const double e = epsilon[i][j][k];
            EXPECT_NEAR(P, 1.7 * 0.25 * V, ROUNDOFF * P);
            const double w = c.wap ? c.wap(P, V, ke, e) : STALE;
            EXPECT_NEAR(wap[i][j][k], w, 1e-12 * std::fabs(w) + 1e-300);
            const double s = c.source(P, V, ke, e);
            EXPECT_NEAR(source[i][j][k], s, 1e-12 * std::fabs(s));
        });
    }
}

// Models without transport equations (2 to 7, 10 to 13) leave the equation as it stands.
TEST(TurbulenceModels, AlgebraicModelsAddNothing) {
    for (const int model : {2, 5, 7, 10, 13}) {
        ProjectDir project;
        build(straight_channel());
        TurbulenceModel = model;
        set_shear(0.5);
        set_uniform(wap, STALE);
        set_uniform(source, -STALE);
        set_uniform(strainterm, 3.0);
        for (const int eq : {EQ_KINEN, EQ_EPSILON, EQ_PCORR}) {
            equation = eq;
            turb3d();
            turb3dOpenMP(2, xnumber);
        }
        each_interior_cell([](int i, int j, int k) {
            EXPECT_EQ(wap[i][j][k], STALE);
            EXPECT_EQ(source[i][j][k], -STALE);
            EXPECT_EQ(strainterm[i][j][k], 3.0);
        });
    }
}

// RNG: C2* = 1.68 + c_mu eta^3 (1 - eta / 4.38) / (1 + 0.012 eta^3) with eta = S k / eps. At
// the current epsilon the linearised equation carries the model's terms exactly: the
// production C1 eps / k P and the sink C2* rho V eps^2 / k (source - wap eps), the standard
// value 1.68 without strain and at eta = 4.38, above it where the strain is weaker, below it
// and negative (a source) where it is stronger. The centre coefficient stays positive however
// large eta is. A k slightly below zero gives no negative eta (which would bring the
// denominator to zero near eta = -4.368) but the unstrained value.
double rng_c2(double eta) {
    return 1.68 + 0.085 * std::pow(eta, 3) * (1 - eta / 4.38) / (1 + 0.012 * std::pow(eta, 3));
}

TEST(TurbulenceModels, RngSinkFollowsTheStrainParameter) {
    const double G = 0.5; // 1/s
    const double k0 = 3e-3;
    struct Case {
        double eta; // |S k / eps|
        double kinen;
    } cases[] = {{0.0, k0}, {4.38, k0}, {2.0, k0}, {6.0, k0}, {50.0, k0}, {4.3679, -k0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.eta);
        ProjectDir project;
        build(straight_channel());
        TurbulenceModel = 1;
        set_shear(c.eta == 0.0 ? 0.0 : G);
        set_uniform(kinen, c.kinen);
        const double eps = c.eta == 0.0 ? 1e-4 : G * k0 / c.eta;
        set_uniform(epsilon, eps);
        set_uniform(eddyvisc, 2.3);
        equation = EQ_EPSILON;
        turb3d();
        const double c2 = c.kinen < 0.0 ? 1.68 : rng_c2(c.eta);
        each_inner_cell([&](int i, int j, int k) {
            const double sink = 1000.0 * c2 * volume[i][j][k] * eps * eps / c.kinen;
            // C1 = 1.42 over the Prandtl number 0.719 / 1.39 of the diffusivity: 1.02098.
            const double production = 1.02098 * 2.3 * strainterm[i][j][k] * eps / c.kinen;
            const double net = source[i][j][k] - wap[i][j][k] * eps;
            EXPECT_NEAR(net, production - sink, 1e-9 * (std::fabs(production) + std::fabs(sink)));
            if (c.kinen > 0.0) {
                EXPECT_GT(wap[i][j][k], 0.0);
            }
        });
    }
}

// The RNG epsilon of one strained cell, iterated alone as the flow iteration does it (the
// model's terms, the relaxation 0.7 of a river's K 3, the eddy viscosity of the last epsilon),
// settles at the model's equilibrium, where the production C1 c_mu k S^2 balances the sink
// C2*(eta) eps^2 / k: 1.42 c_mu eta^2 = C2*(eta), eta = 4.0 (C1 = 1.42 is 1.02098 times the
// Prandtl factor 1.39 of the diffusivity to the rounding of 1.02098). From near it (eta 4.2) and
// from far out of equilibrium (eta 50, where C2* is -72: the start field of a river) it gets there
// without swinging away and without a negative epsilon. Linearised with C2* of the old epsilon
// alone, the step swings to the other side by more than it came (a factor -2.2 near eta = 4),
// and a negative C2* in the centre coefficient sends epsilon below zero.
TEST(TurbulenceModels, RngEpsilonSettlesAtTheModelsEquilibrium) {
    const double G = 0.5; // 1/s
    const double k0 = 3e-3;
    const double relax = 0.7;
    // The equilibrium strain parameter, by bisection of C1 c_mu eta^2 - C2*(eta) on [3, 5].
    const double c1 = 1.02098 * 1.39;
    double low = 3.0;
    double high = 5.0;
    for (int n = 0; n < 100; n++) {
        const double mid = 0.5 * (low + high);
        (c1 * 0.085 * mid * mid < rng_c2(mid) ? low : high) = mid;
    }
    const double equilibrium = 0.5 * (low + high);
    for (const double start : {4.2, 50.0}) {
        SCOPED_TRACE(start);
        ProjectDir project;
        build(straight_channel());
        TurbulenceModel = 1;
        set_shear(G);
        set_uniform(kinen, k0);
        const int i = 3;
        const int j = 3;
        const int k = 3;
        double eps = G * k0 / start;
        for (int n = 0; n < 60; n++) {
            set_uniform(epsilon, eps);
            // The RNG diffusivity of the epsilon equation: 1.39 rho c_mu k^2 / eps.
            set_uniform(eddyvisc, 1.39 * 1000.0 * 0.085 * k0 * k0 / eps);
            equation = EQ_EPSILON;
            turb3d();
            ASSERT_GT(wap[i][j][k], 0.0) << n;
            // The cell alone: wap / alpha eps_new = source + (1 - alpha) / alpha wap eps_old.
            eps = relax * source[i][j][k] / wap[i][j][k] + (1.0 - relax) * eps;
            ASSERT_GT(eps, 0.0) << n;
        }
        EXPECT_NEAR(G * k0 / eps, equilibrium, 1e-6 * equilibrium);
    }
}

// Model 9 damps the epsilon sink near the bed by f = (1 - 0.3 e1)(1 - e2)^2: in a column at
// rest with little turbulence the sink nearly vanishes in the lowest cells; in a fast column
// with a large turbulence Reynolds number it keeps its full value 1920 V eps / k.
TEST(TurbulenceModels, DampedSinkVanishesAtRestAndRecoversInFastFlow) {
    ProjectDir project;
    build(straight_channel());
    TurbulenceModel = 9;
    set_uniform(yvel, 0.0);
    set_uniform(zvel, 0.0);
    set_uniform(eddyvisc, 1.0);
    // Column j = 2 at rest with Rt = k^2 / (nu eps) = 1; the other columns flow at 1 m/s with
    // Rt = 1e6.
    set_field(xvel, [](int, int j, int) { return j == 2 ? 0.0 : 1.0; });
    set_field(kinen, [](int, int j, int) { return j == 2 ? 1e-6 : 1e-2; });
    set_field(epsilon, [](int, int j, int) { return j == 2 ? 1e-6 : 1e-4; });
    equation = EQ_EPSILON;
    turb3d();
    for (int i = 2; i <= xnumber; i++) {
        for (int k = 2; k <= 3; k++) {
            const double full = 1920.0 * volume[i][2][k] * epsilon[i][2][k] / kinen[i][2][k];
            EXPECT_LT(wap[i][2][k], 1e-2 * full) << i << k;
        }
        for (int j = 3; j <= ynumber; j++) {
            for (int k = 2; k <= znumber; k++) {
                const double full = 1920.0 * volume[i][j][k] * epsilon[i][j][k] / kinen[i][j][k];
                EXPECT_NEAR(wap[i][j][k], full, 1e-9 * full);
            }
        }
    }
    // The damping acts on the sink only: the production keeps the standard factor C1 / sigma.
    each_interior_cell([](int i, int j, int k) {
        const double production = 1.872 * strainterm[i][j][k] * epsilon[i][j][k] / kinen[i][j][k];
        EXPECT_NEAR(source[i][j][k], production, 1e-12 * production + 1e-300);
    });
}

// The one-equation model's gradient term rho (c_b2 / sigma) |grad nu|^2 V = 933 |grad nu|^2 V
// (kg m2/s2): a variable rising linearly by a per metre along the channel and by b across it
// has |grad nu|^2 = a^2 + b^2 in the cells away from the ends and the banks, whatever the
// direction of the gradient. Without strain there is no production.
TEST(TurbulenceModels, OneEquationGradientTerm) {
    ProjectDir project;
    build(straight_channel());
    TurbulenceModel = 14;
    set_rest();
    const double a = 2e-3; // gradients of the eddy-viscosity variable, m2/s per m
    const double b = -3e-3;
    set_field(kinen, [a, b](int i, int j, int k) {
        return 1e-2 + a * centre(i, j, k).x + b * centre(i, j, k).y;
    });
    set_uniform(eddyvisc, 1.0);
    equation = EQ_KINEN;
    turb3d();
    for (int i = 3; i < xnumber; i++) {
        for (int j = 3; j < ynumber; j++) {
            for (int k = 2; k <= znumber; k++) {
                const double expected = 933.0 * (a * a + b * b) * volume[i][j][k];
                EXPECT_NEAR(source[i][j][k], expected, 1e-9 * expected);
                EXPECT_GT(wap[i][j][k], 0.0); // the destruction
            }
        }
    }
}

// k-omega cross-diffusion: chi_k = grad k . grad omega / omega^3 raises the k sink by
// f = (1 + 680 chi^2) / (1 + 400 chi^2), towards 1.7 for strong aligned gradients; opposed
// gradients (chi_k < 0) leave it at 1.
TEST(TurbulenceModels, KOmegaCrossDiffusionFunction) {
    struct Case {
        bool aligned; // omega rises with k (or falls where k rises)
        double low, high;
    } cases[] = {{true, 1.699, 1.7}, {false, 1.0, 1.0}};
    for (const Case& c : cases) {
        ProjectDir project;
        build(straight_channel());
        TurbulenceModel = 16;
        set_rest();
        set_uniform(eddyvisc, 1.0);
        // Small omega and steep gradients: |chi_k| is large.
        set_field(kinen, [](int i, int j, int k) { return 1.0 + centre(i, j, k).z; });
        set_field(epsilon, [&c](int i, int j, int k) {
            const double z = centre(i, j, k).z;
            return 0.1 + 0.02 * (c.aligned ? z : 1.0 - z);
        });
        equation = EQ_KINEN;
        turb3d();
        each_interior_cell([&](int i, int j, int k) {
            const double fk = wap[i][j][k] / (CMU * 1000 * volume[i][j][k] * epsilon[i][j][k]);
            EXPECT_GE(fk, c.low) << k;
            EXPECT_LE(fk, c.high + 1e-12) << k;
        });
    }
}

// Along a direction with a single interior cell the one-sided differences are both zero:
// chi_k = 0 and f = 1 whatever the field.
TEST(TurbulenceModels, KOmegaSingleCellDirectionHasNoGradient) {
    ProjectDir project;
    Channel channel = straight_channel();
    channel.znumber = 2; // one layer: the bed cell is also the top cell
    build(channel);
    TurbulenceModel = 16;
    set_rest();
    set_uniform(eddyvisc, 1.0);
    set_uniform(kinen, 1.0);
    set_uniform(epsilon, 0.5);
    // Ghost values that differ from the interior do not enter the one-sided differences.
    for (int i = 0; i <= xnumber + 1; i++) {
        for (int j = 0; j <= ynumber + 1; j++) {
            kinen[i][j][1] = kinen[i][j][znumber + 1] = 50.0;
            epsilon[i][j][1] = epsilon[i][j][znumber + 1] = 9.0;
        }
    }
    equation = EQ_KINEN;
    turb3d();
    each_interior_cell([](int i, int j, int k) {
        EXPECT_NEAR(wap[i][j][k], CMU * 1000 * volume[i][j][k] * 0.5, 1e-12) << k;
    });
}

// k-omega vortex stretching: f = (1 + 70 chi) / (1 + 80 chi) with chi = |Omega_ij Omega_jk
// S_ki| / (c_mu omega)^3 of the cell's velocity gradients. At rest and in every two-dimensional
// flow (a plain shear, a rotation in a plane) the invariant is zero and f = 1; a vortex about z
// stretched along z (u = -R y - a x / 2, v = R x - a y / 2, w = a z) gives Omega_ij Omega_jk S_ki
// = a R^2, the same on a fine and on a coarse grid (the gradients are per metre), and a strong
// one tends to 7/8.
TEST(TurbulenceModels, KOmegaVortexStretching) {
    struct Case {
        const char* name;
        LinearField field;
        double omega;     // 1/s
        double invariant; // Omega_ij Omega_jk S_ki, 1/s3
        int cells;        // grid lines along x, y and z
    } cases[] = {
        {"rest", {{{0, 0, 0}, {0, 0, 0}, {0, 0, 0}}}, 3.0, 0.0, 6},
        {"shear", {{{0, 0, 5.0}, {0, 0, 0}, {0, 0, 0}}}, 1e-3, 0.0, 6},
        {"plane rotation", {{{0, -0.5, 0}, {0.5, 0, 0}, {0, 0, 0}}}, 1e-2, 0.0, 6},
        {"stretched vortex", {{{-0.1, -0.4, 0}, {0.4, -0.1, 0}, {0, 0, 0.2}}}, 2.0, 0.2 * 0.16, 6},
        {"stretched vortex, coarse",
         {{{-0.1, -0.4, 0}, {0.4, -0.1, 0}, {0, 0, 0.2}}},
         2.0,
         0.2 * 0.16,
         4},
        {"strong stretched vortex",
         {{{-0.1, -0.4, 0}, {0.4, -0.1, 0}, {0, 0, 0.2}}},
         1e-3,
         0.2 * 0.16,
         6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ProjectDir project;
        Channel channel = straight_channel();
        channel.xnumber = c.cells;
        channel.ynumber = c.cells;
        channel.znumber = c.cells;
        build(channel);
        TurbulenceModel = 16;
        set_linear(c.field);
        set_uniform(kinen, 1e-3);
        set_uniform(epsilon, c.omega);
        set_uniform(eddyvisc, 1.0);
        equation = EQ_EPSILON;
        turb3d();
        const double chi = c.invariant / std::pow(CMU * c.omega, 3);
        const double f = (1 + 70 * chi) / (1 + 80 * chi);
        each_inner_cell([&](int i, int j, int k) {
            const double full = 72.0 * volume[i][j][k] * epsilon[i][j][k];
            EXPECT_NEAR(wap[i][j][k] / full, f, 1e-6) << i << " " << j << " " << k;
        });
        if (c.omega < 0.01 && c.invariant > 0.0) {
            EXPECT_NEAR(f, 7.0 / 8.0, 1e-6);
        }
    }
}

// ---- Roughness layer of F 189 ----

// Production in the cells above the bed cell whose centre lies below the roughness height:
// option 7 from the shear u / h, options 9 and 10 from the speed cubed (430 and 40).
TEST(TurbulenceProduction, RoughnessLayer) {
    const double ks = 0.5; // m: centres at 0.3 and 0.5 m lie below or at it
    const double F = 0.4;
    for (const int option : {7, 9, 10}) {
        ProjectDir project;
        Channel channel = straight_channel();
        channel.znumber = 6; // five layers of 0.2 m
        build(channel);
        F189option = option;
        F189value = F;
        set_uniform(xvel, 0.6);
        set_uniform(yvel, -0.2);
        set_uniform(zvel, 0.0);
        set_uniform(kinen, 1e-3);
        set_uniform(epsilon, 1e-4);
        set_uniform(eddyvisc, 2.0);
        for (int i = 0; i <= xnumber + 1; i++) {
            for (int j = 0; j <= ynumber + 1; j++) {
                roughness[i][j] = ks;
                celltype[i][j][znumber + 1] = j == 3 ? 0 : 1; // column 3 is dry
            }
        }
        equation = EQ_KINEN;
        turb3d();
        for (int i = 2; i <= xnumber; i++) {
            for (int j = 2; j <= ynumber; j++) {
                for (int k = 2; k <= znumber; k++) {
                    const double z = height(i, j, k);
                    const double h = halfdz[i][j][k];
                    const double A = planarea[i][j];
                    double extra = 0.0;
                    if (k >= 3 && j != 3 && ks > z) {
                        if (option == 7) {
                            const double a = 0.5 * 0.6 / h;
                            const double phi = (1 - F) * z / ks + F;
                            extra = A * 2 * 2.0 * h * a * a * phi * (1 - phi);
                        } else {
                            const double s = 0.8;
                            extra = (1 - F) * std::sqrt(A) * h * (1 - z / ks) * 2 *
                                    (option == 9 ? 430.0 : 40.0) * s * s * s;
                        }
                    }
                    // Uniform velocities: no strain production except at the walls' ghosts.
                    const double production = eddyvisc[i][j][k] * strainterm[i][j][k];
                    EXPECT_NEAR(source[i][j][k], production + extra, 1e-9 * (extra + 1.0))
                        << option << " " << j << " " << k;
                    if (k == 3 && j != 3) {
                        EXPECT_GT(extra, 0.0); // z = 0.3 m < ks
                    }
                    if (k >= 4) {
                        EXPECT_EQ(extra, 0.0); // z = 0.5 m: not strictly below ks
                    }
                }
            }
        }
    }
}

// ---- Production supplied by the stress plug-in ----

// With 23 stress components the production is component 22 and strainterm keeps its values;
// without that component the strain production stands (the array is never read past its end).
TEST(TurbulenceProduction, StressPluginProduction) {
    for (const bool components : {true, false}) {
        ProjectDir project;
        Channel channel = straight_channel();
        channel.parameters = [components] {
            nstress = 23;
            stressmodel = components ? 1 : 0;
        };
        build(channel);
        ASSERT_EQ(stresscomp != nullptr, components);
        set_plain_shear(1.5);
        set_uniform(strainterm, -1.0);
        if (components) {
            set_field(stresscomp[22], [](int i, int j, int k) { return 0.01 * (i + j + k); });
        }
        equation = EQ_KINEN;
        turb3d();
        each_inner_cell([&](int i, int j, int k) {
            if (components) {
                EXPECT_EQ(source[i][j][k], 0.01 * (i + j + k));
                EXPECT_EQ(strainterm[i][j][k], -1.0);
            } else {
                const double P = 1.5 * 0.25 * volume[i][j][k];
                EXPECT_NEAR(source[i][j][k], P, ROUNDOFF * P);
            }
        });
    }
}

// The production in the bed roughness layer is added to the plug-in's production as to the
// strain production: here option 10 (40 |u|^3 per unit of the layer) in the cells above the bed
// cell whose centre lies below ks, only the first of them.
TEST(TurbulenceProduction, StressPluginProductionKeepsTheRoughnessLayer) {
    ProjectDir project;
    Channel channel = straight_channel();
    channel.parameters = [] {
        nstress = 23;
        stressmodel = 1;
    };
    build(channel);
    F189option = 10;
    F189value = 0.0;
    set_shear(0.5);
    set_field(stresscomp[22], [](int i, int j, int k) { return 0.01 * (i + j + k); });
    for (int i = 2; i <= xnumber; i++) {
        for (int j = 2; j <= ynumber; j++) {
            roughness[i][j] = 1.2 * height(i, j, 3); // below the centre of cell 4
            celltype[i][j][znumber + 1] = 1;
        }
    }
    equation = EQ_KINEN;
    turb3d();
    each_interior_cell([](int i, int j, int k) {
        double layer = 0.0;
        if (k == 3) {
            const double z = height(i, j, k);
            const double u = std::fabs(xvel[i][j][k]);
            layer = std::sqrt(planarea[i][j]) * halfdz[i][j][k] * (1.0 - z / roughness[i][j]) *
                    2.0 * 40.0 * u * u * u;
            EXPECT_GT(layer, 0.0);
        }
        const double expected = 0.01 * (i + j + k) + layer;
        EXPECT_NEAR(source[i][j][k], expected, 1e-12 * expected) << k;
    });
}

// ---- Failures ----

TEST(TurbulenceFailures, UnknownEquationEndsTheRun) {
    struct Case {
        int model;
        int eq;
    } cases[] = {{0, EQ_PCORR}, {0, EQ_TEMPERATURE}, {16, EQ_U}, {14, EQ_EPSILON}};
    for (const Case& c : cases) {
        ProjectDir project;
        build(straight_channel());
        TurbulenceModel = c.model;
        set_plain_shear(1.0);
        equation = c.eq;
        const std::string line =
            "Error in turbulence calc., Equation = " + std::to_string(c.eq) + "\n";
        EXPECT_EXIT(turb3d(), ::testing::ExitedWithCode(shell_status(ExitStatus::internal)), line);
        EXPECT_EXIT(turb3dOpenMP(2, 3),
                    ::testing::ExitedWithCode(shell_status(ExitStatus::internal)), line);
        EXPECT_NE(read_file("boogie").find(line), std::string::npos) << c.model << " " << c.eq;
    }
}

// A run whose log cannot be opened ends at the turbulence sources, for k and for epsilon.
TEST(TurbulenceFailures, NoLogEndsTheRun) {
    ProjectDir project;
    build(straight_channel());
    set_plain_shear(1.0);
    std::filesystem::remove_all("boogie");
    std::filesystem::create_directory("boogie");
    for (int eq : {EQ_KINEN, EQ_EPSILON}) {
        equation = eq;
        EXPECT_EXIT(turb3d(), ::testing::ExitedWithCode(shell_status(ExitStatus::file_access)),
                    "cannot open file 'boogie'");
    }
}

// ---- Chunks ----

// Fields that vary in every direction, so that every term of every model is exercised.
void set_varied_fields() {
    set_field(xvel,
              [](int i, int j, int k) { return 0.5 + 0.1 * std::sin(i + 2.0 * j) + 0.05 * k; });
    set_field(yvel, [](int i, int j, int k) { return 0.05 * std::cos(1.3 * i - j + k); });
    set_field(zvel, [](int i, int j, int k) { return 0.01 * std::sin(0.7 * i * k + j); });
    set_field(kinen, [](int i, int j, int k) { return 1e-3 * (1.0 + 0.3 * std::sin(i + j * k)); });
    set_field(epsilon,
              [](int i, int j, int k) { return 1e-3 * (1.5 + std::cos(i * j + 0.5 * k)); });
    set_field(eddyvisc, [](int i, int j, int k) { return 0.5 + 0.01 * (i + j + k); });
    for (int i = 0; i <= xnumber + 1; i++) {
        for (int j = 0; j <= ynumber + 1; j++) {
            roughness[i][j] = 0.6;
            celltype[i][j][znumber + 1] = 1;
        }
    }
}

// wap, source and strainterm of every interior cell.
std::vector<double> source_state() {
    std::vector<double> values;
    each_interior_cell([&values](int i, int j, int k) {
        values.push_back(wap[i][j][k]);
        values.push_back(source[i][j][k]);
        values.push_back(strainterm[i][j][k]);
    });
    return values;
}

// The sources of the fields as they stand by the whole-grid call, then by the chunk kernel in a
// team of each of the chunk counts: equal to the bit.
void expect_chunks_equal_whole_grid(std::initializer_list<int> chunkcounts) {
    set_uniform(wap, STALE);
    turb3d();
    const std::vector<double> serial = source_state();
    for (const int chunks : chunkcounts) {
        set_uniform(wap, STALE);
        set_uniform(source, 0.0);
        set_uniform(strainterm, 0.0);
        NumChunks = chunks;
        run_chunks([](int istart, int iend) { turb3dOpenMP(istart, iend); });
        EXPECT_EQ(source_state(), serial) << chunks << " chunks";
    }
    NumChunks = 0;
}

// The chunk kernel is the serial routine's kernel over part of the cross-sections: every cell
// is computed by the same arithmetic, so the two agree to the last bit.
TEST(TurbulenceChunks, ChunkedEqualsWholeGrid) {
    const int models[] = {0, 1, 8, 9, 14, 15, 16, 17};
    for (const int model : models) {
        for (const int eq : {EQ_KINEN, EQ_EPSILON}) {
            if (model == 14 && eq == EQ_EPSILON) {
                continue;
            }
            SCOPED_TRACE("model " + std::to_string(model) + ", equation " + std::to_string(eq));
            ProjectDir project;
            Channel channel = skewed_channel();
            channel.xnumber = 9;
            build(channel);
            TurbulenceModel = model;
            F189option = 7;
            set_varied_fields();
            equation = eq;
            expect_chunks_equal_whole_grid({1, 2, 3, 12});
        }
    }
}

// ---- Block joints ----

// Across a side joint the side cell of the main channel and the seam cell of the side channel
// see each other as neighbours: a linear velocity field gives both its exact strain, as in the
// cells inside a block. The last cross-section of the main channel (whose downstream neighbours
// are the seam cells of the side channel) takes the production of the one before it.
TEST(TurbulenceJoints, SideJointCellsSeeEachOther) {
    for (const int joint : {4, -4}) {
        ProjectDir project;
        Channel channel = branched_channel(joint);
        build(channel);
        const LinearField field{{{0.0, 0.3, 0.1}, {0.2, 0.0, 0.0}, {0.0, 0.0, 0.0}}};
        set_linear(field);
        set_uniform(kinen, 1e-3);
        set_uniform(epsilon, 1e-4);
        set_uniform(eddyvisc, 1.0);
        equation = EQ_KINEN;
        turb3d();
        const double S2 = strain_rate2(field);
        int linkedcells = 0;
        for (int i = 2; i <= xnumber; i++) {
            const int* link = joint > 0 ? Pj1MB[i] : Pj2MB[i];
            if (link[0] == 0) {
                continue;
            }
            const int jside = joint > 0 ? 2 : ynumber;
            for (int k = 3; k < znumber; k++) {
                const double Vp = volume[i][jside][k];
                EXPECT_NEAR(source[i][jside][k], S2 * Vp, 1e-6 * S2 * Vp) << i << " " << k;
                const int li = link[0];
                const int lj = link[1];
                if (lj > 2 && lj < ynumber) {
                    const double Vl = volume[li][lj][k];
                    EXPECT_NEAR(source[li][lj][k], S2 * Vl, 1e-6 * S2 * Vl) << li << lj << k;
                }
                linkedcells++;
            }
        }
        EXPECT_GT(linkedcells, 0);
        const int m = MBfirst[1];
        for (int j = 2; j <= ynumber; j++) {
            for (int k = 2; k <= znumber; k++) {
                EXPECT_EQ(source[m][j][k], source[m - 1][j][k]);
            }
        }
    }
}

// On a grid of two blocks the chunk kernel recomputes the production across the side joint as
// the whole-grid call does, whichever chunks hold the side cells, the seam cells and the
// cross-section before the side block: every chunking gives the same numbers to the bit (the
// RNG model's epsilon sink reads the production, so a joint value that came late would show).
TEST(TurbulenceJoints, ChunkedEqualsWholeGrid) {
    struct Case {
        int model, eq;
    } cases[] = {{0, EQ_KINEN}, {0, EQ_EPSILON}, {1, EQ_EPSILON}};
    for (const int joint : {4, -4}) {
        for (const Case& c : cases) {
            SCOPED_TRACE("joint " + std::to_string(joint) + ", model " + std::to_string(c.model) +
                         ", equation " + std::to_string(c.eq));
            ProjectDir project;
            build(branched_channel(joint));
            TurbulenceModel = c.model;
            F189option = 7;
            set_varied_fields();
            equation = c.eq;
            expect_chunks_equal_whole_grid({1, 2, 3, 4, xnumber + 1});
        }
    }
}

// Without its log the chunks of a two-block grid end the run from whichever thread finds it:
// the process ends, so no thread is left waiting at the joints' barriers.
TEST(TurbulenceJoints, NoLogEndsTheRunFromTheChunks) {
    ProjectDir project;
    build(branched_channel(4));
    set_varied_fields();
    equation = EQ_KINEN;
    std::filesystem::remove_all("boogie");
    std::filesystem::create_directory("boogie");
    NumChunks = 3;
    EXPECT_EXIT(run_chunks([](int istart, int iend) { turb3dOpenMP(istart, iend); }),
                ::testing::ExitedWithCode(shell_status(ExitStatus::file_access)),
                "cannot open file 'boogie'");
}

} // namespace
