// Explicit algebraic Reynolds-stress model (Wallin and Johansson 2000): the anisotropy of the
// Reynolds stresses that an isotropic eddy viscosity cannot represent (the differences of the
// normal stresses that drive secondary currents in channels and bends), added to the momentum
// equations as the divergence of extra stresses.
//
// With a turbulent time scale tau (s) and the velocity gradients g_ij = du_i/dx_j (1/s) of the
// cell, the normalised strain and rotation rates are
//     S = tau (g + g^T) / 2,   O = tau (g - g^T) / 2     (S is not made trace-free),
// with the invariants II_S = tr(S^2), II_O = tr(O^2) <= 0, IV = tr(S O^2), V = tr(S^2 O^2).
// The production-to-dissipation ratio N of the turbulence is the root of the cubic
//     N^3 - C1' N^2 - (2.7 II_S + 2 II_O) N + 2 C1' II_O = 0,   C1' = 1.8,
// taken by Cardano's formula with P1 = (0.12 + 0.45 II_S - 2/3 II_O) C1' and
// P2 = P1^2 - (0.36 + 0.9 II_S + 2/3 II_O)^3: the sum of two real cube roots when P2 >= 0, the
// trigonometric form of the largest of three real roots otherwise. A three-dimensional mean flow
// adds to N (nothing in a plane flow)
//     162 (IV^2 + (V - II_S II_O / 2) N^2)
//     / (20 N^4 (N - 0.9) - II_O (10 N^3 + 27 N^2) + 18 II_O^2). With Q = 5/6 (N^2 - 2 II_O)(2 N^2
//     - II_O) the coefficients are beta1 = -N (2 N^2 - 7 II_O) / Q,  beta3 = -12 IV / (N Q),  beta4
//     = -2 (N^2 - 2 II_O) / Q, beta6 = -6 N / Q,  beta9 = 6 / Q,
// and the extra anisotropy (dimensionless, symmetric, trace-free) is
//     a = beta3 (O^2 - II_O/3 I) + beta4 (S O - O S) + beta6 (S O^2 + O^2 S - II_O S - 2/3 IV I)
//       + beta9 (O S O^2 - O^2 S O).
// The Reynolds stresses are u_i'u_j' = 2/3 k delta_ij - nu_t (g_ij + g_ji) + k a_ij with the
// eddy viscosity nu_t = -(beta1 + II_O beta6) k^2 / (2 eps) (m2/s): the beta6 II_O S part that
// a subtracts is given back to the viscosity, so that the two together carry the model's
// beta1 S.
//
// Two variants:
// - earsm (F 220 = 1..9): tau = k / eps; the beta3 and beta4 terms (F 220 = 2: all four) with
//   the rounded constants of its calibration (N within about 1e-6 of the exact fractions). Half
//   the extra stresses, 0.5 k a_ij, are stored while the u equation is assembled, and each
//   velocity equation m gets the source -rho V d(0.5 k a_mn)/dx_n (N) in the usual momentum
//   sign: a stress that grows along x_n pushes the fluid back.
// - earsm3d (F 220 >= 10): tau = max(k / eps, 6 sqrt(nu / eps)), the Kolmogorov time scale
//   bounding it near walls; exact fractions and all four terms. Stores rho nu_t (component 9),
//   which the diffusivity takes over, the momentum sources -rho V d(k a_mn)/dx_n (10..12), the
//   extra stresses k a_ij (13..21) and the total Reynolds stresses (0..8, m2/s2).
// Both take eps = c_mu k omega from the k-omega models (15 and 16), which keep omega in the
// epsilon array.
// Gradients by the cell gradients (second order on the curvilinear grid).
//
// Both routines treat the cross-sections istart..iend and may run per chunk in a parallel
// region. The divergence of the stresses reads the stresses of the neighbouring cross-sections,
// which the neighbouring chunk computes in the same call: a team barrier separates the two
// passes, so that the chunked call gives the serial result to the last bit. Every thread of the
// team must therefore call the routine once (an empty chunk included); outside a parallel
// region the barriers bind to the lone calling thread.
#include "turbulence/turbulence.h"

#include "common/arrays.h"
#include "common/constants.h"
#include "common/control.h"
#include "common/equation.h"
#include "common/grid.h"

#include <algorithm>
#include <cmath>

namespace {

// Guard added to k and epsilon (omega) where they divide.
constexpr double TURB_GUARD = 1.0e-20;
// C1' of the pressure-strain model, which sets the equilibrium ratio N = C1' of a flow
// without mean gradients.
constexpr double C1PRIME = 1.8;
// Factor of the Kolmogorov time scale sqrt(nu / eps) that bounds tau from below.
constexpr double KOLMOGOROV_FACTOR = 6.0;
// The k-omega models, which keep omega = eps / (c_mu k) in the epsilon array.
constexpr int KOMEGA_LOWRE = 15;
constexpr int KOMEGA_WILCOX = 16;

// Components of stresscomp: the total stresses of earsm3d (half the extra stresses of earsm)
// row by row 11, 12, 13, 21, ..., 33; rho nu_t; the sources of u, v, w; the extra stresses.
constexpr int STRESSES = 0;
constexpr int MODEL_VISCOSITY = 9;
constexpr int MOMENTUM_SOURCES = 10;
constexpr int EXTRA_STRESSES = 13;

struct Tensor {
    double m[3][3] = {};
};

Tensor operator*(const Tensor& a, const Tensor& b) {
    Tensor c;
    for (int r = 0; r < 3; r++) {
        for (int s = 0; s < 3; s++) {
            c.m[r][s] = a.m[r][0] * b.m[0][s] + a.m[r][1] * b.m[1][s] + a.m[r][2] * b.m[2][s];
        }
    }
    return c;
}

// a x + b y, the weighted sum of two tensors.
Tensor combine(double a, const Tensor& x, double b, const Tensor& y) {
    Tensor c;
    for (int r = 0; r < 3; r++) {
        for (int s = 0; s < 3; s++) {
            c.m[r][s] = a * x.m[r][s] + b * y.m[r][s];
        }
    }
    return c;
}

Tensor plus_isotropic(const Tensor& x, double diagonal) {
    Tensor c = x;
    for (int r = 0; r < 3; r++) {
        c.m[r][r] += diagonal;
    }
    return c;
}

double trace(const Tensor& x) {
    return x.m[0][0] + x.m[1][1] + x.m[2][2];
}

// The numbers of the cubic and the tensor terms: the rounded values of the first variant and
// the exact fractions of the three-dimensional one.
struct Closure {
    double p1base;         // C1'^2 / 27 in P1
    double bbase;          // C1'^2 / 9 in the cube of P2
    double twothirds;      // 2/3 of II_O in P1 and in the cube
    double rootoffset;     // C1' / 3 in the real-root form
    double trigoffset;     // C1' / 3 in the trigonometric form
    bool realcuberoots;    // cube roots as such, or as powers with the two exponents below
    double sumexponent;    // of P1 + sqrt(P2)
    double diffexponent;   // of |P1 - sqrt(P2)|
    double sixthpower;     // of P1^2 - P2 in the trigonometric form
    double anglethird;     // one third of the angle
    double fivesixths;     // in Q
    double beta3third;     // 1/3 in the beta3 term
    double beta6twothirds; // 2/3 in the beta6 term
    bool rootwhenzero;     // P2 = 0 takes the real-root form
};

constexpr Closure ROUNDED{
    .p1base = 0.12000000000000001,
    .bbase = 0.3599999964,
    .twothirds = 0.6666667,
    .rootoffset = 0.599999994,
    .trigoffset = 0.5999994,
    .realcuberoots = false,
    .sumexponent = 0.3333333,
    .diffexponent = 0.3333333333,
    .sixthpower = 0.16666667,
    .anglethird = 0.3333333,
    .fivesixths = 0.8333333333333334,
    .beta3third = 0.33333,
    .beta6twothirds = 0.66667,
    .rootwhenzero = false,
};

constexpr Closure EXACT{
    .p1base = 0.12,
    .bbase = 0.36,
    .twothirds = 2.0 / 3.0,
    .rootoffset = 0.6,
    .trigoffset = 0.6,
    .realcuberoots = true,
    .sumexponent = 1.0 / 3.0,
    .diffexponent = 1.0 / 3.0,
    .sixthpower = 1.0 / 6.0,
    .anglethird = 1.0 / 3.0,
    .fivesixths = 5.0 / 6.0,
    .beta3third = 1.0 / 3.0,
    .beta6twothirds = 2.0 / 3.0,
    .rootwhenzero = true,
};

struct Invariants {
    double iis, iio, iv, v;
};

// The production-to-dissipation ratio N of the cubic, with its three-dimensional correction.
double production_ratio(const Invariants& inv, const Closure& c) {
    const double p1 = (c.p1base + 0.45 * inv.iis - c.twothirds * inv.iio) * C1PRIME;
    const double b = c.bbase + 0.9 * inv.iis + c.twothirds * inv.iio;
    const double p2 = p1 * p1 - b * b * b;
    double n = 0.0;
    if (p2 > 0.0 || (c.rootwhenzero && p2 == 0.0)) {
        // One real root: P1 >= 0.216 since II_S >= 0 >= II_O, so P1 + sqrt(P2) is positive.
        const double s = std::sqrt(p2);
        const double d = p1 - s;
        double sumroot = 0.0;
        double diffroot = 0.0;
        if (c.realcuberoots) {
            sumroot = std::cbrt(p1 + s);
            diffroot = std::cbrt(d);
        } else {
            sumroot = std::pow(p1 + s, c.sumexponent);
            if (d != 0.0) {
                diffroot = std::copysign(std::pow(std::fabs(d), c.diffexponent), d);
            }
        }
        n = c.rootoffset + sumroot + diffroot;
    } else {
        // Three real roots; the largest is the physical one. P1^2 - P2 = (0.36 + 0.9 II_S + 2/3
        // II_O)^3 > 0 here.
        const double cube = p1 * p1 - p2;
        const double cosine = std::clamp(p1 / std::sqrt(cube), -1.0, 1.0);
        n = c.trigoffset +
            2.0 * std::pow(cube, c.sixthpower) * std::cos(std::acos(cosine) * c.anglethird);
    }
    const double n2 = n * n;
    n += 162.0 * (inv.iv * inv.iv + (inv.v - 0.5 * inv.iis * inv.iio) * n2) /
         (20.0 * n2 * n2 * (n - 0.9) - inv.iio * (10.0 * n2 * n + 27.0 * n2) +
          18.0 * inv.iio * inv.iio);
    return n;
}

struct Anisotropy {
    Tensor a;         // extra anisotropy
    double viscosity; // -(beta1 + II_O beta6): nu_t = viscosity k^2 / (2 eps)
};

// The extra anisotropy of a cell from its velocity gradients and time scale; the beta6 and
// beta9 terms only when `allterms`.
Anisotropy algebraic_anisotropy(const Tensor& g, double tau, const Closure& c, bool allterms) {
    Tensor strain;
    Tensor rotation;
    for (int r = 0; r < 3; r++) {
        for (int s = 0; s < 3; s++) {
            strain.m[r][s] = 0.5 * tau * (g.m[r][s] + g.m[s][r]);
            rotation.m[r][s] = 0.5 * tau * (g.m[r][s] - g.m[s][r]);
        }
    }
    const Tensor rotation2 = rotation * rotation;
    const Tensor strainrotation2 = strain * rotation2;
    const Invariants inv{trace(strain * strain), trace(rotation2), trace(strainrotation2),
                         trace(strain * strainrotation2)};
    const double n = production_ratio(inv, c);
    const double n2 = n * n;
    const double q = c.fivesixths * (n2 - 2.0 * inv.iio) * (2.0 * n2 - inv.iio);
    const double beta1 = -n * (2.0 * n2 - 7.0 * inv.iio) / q;
    const double beta3 = -12.0 * inv.iv / (n * q);
    const double beta4 = -2.0 * (n2 - 2.0 * inv.iio) / q;
    const double beta6 = -6.0 * n / q;
    const double beta9 = 6.0 / q;

    const Tensor rotationterm = plus_isotropic(rotation2, -c.beta3third * inv.iio);
    const Tensor commutator = combine(1.0, strain * rotation, -1.0, rotation * strain);
    Tensor a = combine(beta3, rotationterm, beta4, commutator);
    if (allterms) {
        const Tensor quadratic = plus_isotropic(
            combine(1.0, combine(1.0, strainrotation2, 1.0, rotation2 * strain), -inv.iio, strain),
            -c.beta6twothirds * inv.iv);
        const Tensor cubic =
            combine(1.0, rotation * strain * rotation2, -1.0, rotation2 * strain * rotation);
        a = combine(1.0, a, 1.0, combine(beta6, quadratic, beta9, cubic));
    }
    return {a, -(beta1 + inv.iio * beta6)};
}

// The cell gradient of each variant, as (field, direction, i, j, k).
using CellGradient = double (*)(double***, int, int, int, int);

double gradient3d(double*** field, int direction, int i, int j, int k) {
    return gradcell2(field, i, j, k, direction);
}

// g_rs = du_r/dx_s of the cell.
Tensor velocity_gradient(CellGradient grad, int i, int j, int k) {
    double*** velocity[3] = {xvel, yvel, zvel};
    Tensor g;
    for (int r = 0; r < 3; r++) {
        for (int s = 0; s < 3; s++) {
            g.m[r][s] = grad(velocity[r], s + 1, i, j, k);
        }
    }
    return g;
}

// d T_m1/dx + d T_m2/dy + d T_m3/dz of the row m whose three stresses start at component
// `first`, m/s2.
double stress_divergence(CellGradient grad, int first, int i, int j, int k) {
    return grad(stresscomp[first], GRAD_X, i, j, k) + grad(stresscomp[first + 1], GRAD_Y, i, j, k) +
           grad(stresscomp[first + 2], GRAD_Z, i, j, k);
}

template <class Body> void each_cell(int istart, int iend, Body body) {
    for (int i = istart; i <= iend; i++) {
        for (int j = 2; j <= ynumber; j++) {
            for (int k = 2; k <= znumber; k++) {
                body(i, j, k);
            }
        }
    }
}

// epsilon of the cell, or c_mu k omega for the k-omega models that solve omega.
double dissipation(int i, int j, int k) {
    if (TurbulenceModel == KOMEGA_LOWRE || TurbulenceModel == KOMEGA_WILCOX) {
        return cmu * kinen[i][j][k] * epsilon[i][j][k];
    }
    return epsilon[i][j][k];
}

void copy_components(int first, int last, int to, int from) {
    for (int c = first; c <= last; c++) {
        for (int j = 2; j <= ynumber; j++) {
            for (int k = 2; k <= znumber; k++) {
                stresscomp[c][to][j][k] = stresscomp[c][from][j][k];
            }
        }
    }
}

} // namespace

void earsm(int istart, int iend) {
    if (equation < EQ_U || equation > EQ_W) {
        return;
    }
    if (equation == EQ_U) {
        // The stresses of the u equation serve the v and w equations of the same iteration.
        const bool allterms = earsmoption == 2;
        each_cell(istart, iend, [allterms](int i, int j, int k) {
            const double tke = kinen[i][j][k];
            const double tau = tke / (dissipation(i, j, k) + TURB_GUARD);
            const Tensor g = velocity_gradient(gradcell, i, j, k);
            const Tensor a = algebraic_anisotropy(g, tau, ROUNDED, allterms).a;
            double**** t = &stresscomp[STRESSES];
            const double half = 0.5 * tke;
            // The anisotropy is trace-free: the beta6 term carries -II_O S, and S is not made
            // trace-free, so where the discrete divergence of the cell is not zero (the wall
            // cells) a trace remains. It is taken off the three normal stresses alike; left on
            // a33 alone (below, a33 = -(a11 + a22)), it would make the vertical normal stress
            // differ from the lateral one where walls of both kinds meet.
            const double third = (a.m[0][0] + a.m[1][1] + a.m[2][2]) / 3.0;
            t[0][i][j][k] = half * (a.m[0][0] - third);
            t[1][i][j][k] = half * a.m[0][1];
            t[2][i][j][k] = half * a.m[0][2];
            t[4][i][j][k] = half * (a.m[1][1] - third);
            t[5][i][j][k] = half * a.m[1][2];
            // Symmetric, and trace-free whatever the rounding of the constants.
            t[3][i][j][k] = t[1][i][j][k];
            t[6][i][j][k] = t[2][i][j][k];
            t[7][i][j][k] = t[5][i][j][k];
            t[8][i][j][k] = -(t[0][i][j][k] + t[4][i][j][k]);
        });
        // The divergence reads the stresses of the neighbouring chunks' cross-sections.
#pragma omp barrier
    }
    const int row = STRESSES + 3 * (equation - EQ_U);
    each_cell(istart, iend, [row](int i, int j, int k) {
        const double cellvolume = 2.0 * halfdz[i][j][k] * planarea[i][j];
        source[i][j][k] -= WATER_DENSITY * cellvolume * stress_divergence(gradcell, row, i, j, k);
    });
}

void earsm3d(int istart, int iend) {
    // Stresses and eddy viscosity.
    each_cell(istart, iend, [](int i, int j, int k) {
        const double tke = kinen[i][j][k];
        const double eps = dissipation(i, j, k) + TURB_GUARD;
        const double tau =
            std::max(tke / eps, KOLMOGOROV_FACTOR * std::sqrt(LAMINAR_VISCOSITY / eps));
        const Tensor g = velocity_gradient(gradient3d, i, j, k);
        const Anisotropy model = algebraic_anisotropy(g, tau, EXACT, true);
        for (int r = 0; r < 3; r++) {
            for (int s = 0; s < 3; s++) {
                stresscomp[EXTRA_STRESSES + 3 * r + s][i][j][k] = tke * model.a.m[r][s];
            }
        }
        stresscomp[MODEL_VISCOSITY][i][j][k] =
            0.5 * WATER_DENSITY * tke * tke * model.viscosity / eps;
    });
    // The divergence reads the extra stresses of the neighbouring chunks' cross-sections.
#pragma omp barrier

    // Momentum sources, N.
    each_cell(istart, iend, [](int i, int j, int k) {
        const double cellvolume = 8.0 * halfdx[i][j][k] * halfdy[i][j][k] * halfdz[i][j][k];
        for (int m = 0; m < 3; m++) {
            stresscomp[MOMENTUM_SOURCES + m][i][j][k] =
                -WATER_DENSITY * cellvolume *
                stress_divergence(gradient3d, EXTRA_STRESSES + 3 * m, i, j, k);
        }
    });

    // Total Reynolds stresses: the eddy-viscosity part with the model's viscosity, plus the
    // extra stresses. A vanishing epsilon leaves only the extra stresses (the guard keeps
    // k / eps finite where C is zero).
    each_cell(istart, iend, [](int i, int j, int k) {
        const double tke = kinen[i][j][k];
        const double eps = dissipation(i, j, k);
        const double tau = tke / (eps + TURB_GUARD);
        const double c =
            stresscomp[MODEL_VISCOSITY][i][j][k] * eps / (WATER_DENSITY * tke * tke + TURB_GUARD);
        const double nut = c * tau * tke; // m2/s
        const Tensor g = velocity_gradient(gradient3d, i, j, k);
        for (int r = 0; r < 3; r++) {
            for (int s = 0; s < 3; s++) {
                const double isotropic = r == s ? 2.0 / 3.0 * tke : 0.0;
                stresscomp[STRESSES + 3 * r + s][i][j][k] =
                    isotropic - nut * (g.m[r][s] + g.m[s][r]) +
                    stresscomp[EXTRA_STRESSES + 3 * r + s][i][j][k];
            }
        }
    });
    // The copy below reads the cross-section upstream, which may be another chunk's.
#pragma omp barrier

    // Outflow: the last cross-section, whose stress differences are one-sided, takes the
    // sources and stresses of the one upstream (zero gradient along the flow). A grid of a
    // single cross-section has no upstream neighbour and keeps its own values.
    if (istart <= xnumber && xnumber <= iend && xnumber > 2) {
        copy_components(MOMENTUM_SOURCES, MOMENTUM_SOURCES + 2, xnumber, xnumber - 1);
        copy_components(STRESSES, STRESSES + 8, xnumber, xnumber - 1);
    }
}
