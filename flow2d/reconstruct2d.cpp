// Three-dimensional levels from the depth-averaged field, so that the results writer, the
// plots and the sediment routines read the usual levels k = 2..znumber.
//
// Bed shear by the Manning-Strickler law with M = 26 / ks^(1/6):
//   u*^2 = g U^2 / (M^2 h^(1/3)) = 0.01451 U^2 (ks / h)^(1/3),   tau_b = rho u*^2.
// Velocity profile: the rough log law u(z) ~ u* ln(30 z / ks) (z above the bed), scaled so that
// its depth mean is the depth-averaged velocity. The law holds above the roughness height
// z0 = ks / 30 only; a cell centre at or below it (a thin bed layer over a rough bed) would take
// a velocity against the flow, so the logarithm is held at a small positive floor there: every
// level then flows the way of the depth-averaged velocity, and the scaling keeps the depth mean. k
// falls linearly from its bed value tau_b / (rho sqrt(c_mu)) to half of it at the surface; the eddy
// viscosity is the depth-averaged one, reduced linearly towards the bed below 0.3 of the depth, and
// epsilon = c_mu k^2 / nu_t. A column at rest (a blocked box, a dry column) has no profile: its
// levels take its depth-averaged velocity and keep their turbulence. The face fluxes of the levels,
// which every transport equation on them reads, follow from the depth-averaged face fluxes
// (lay_levels2d), not from the rebuilt velocities.
#include "flow2d/steps2d.h"

#include "flow2d/columns.h"
#include "flow2d/flow2d.h"

#include "common/arrays.h"
#include "common/constants.h"
#include "common/control.h"
#include "common/grid.h"
#include "equations/equations.h"
#include "turbulence/turbulence.h"

#include <algorithm>
#include <cmath>

namespace {

// g / 26^2 / rho: u*^2 per U^2 (ks / h)^(1/3).
constexpr double STRICKLER_USTAR2 = 0.0145118349;
constexpr double STRICKLER_EXPONENT = 0.333333;
// Below this fraction of the depth the eddy viscosity falls linearly to the bed.
constexpr double VISCOSITY_RAMP = 0.3;
constexpr double VISCOSITY_RAMP_FACTOR = 3.3333;
constexpr double REST_SPEED2 = 1.0e-20; // m2/s2
// Least value of ln(30 z / ks) in the profile: a cell centre within the roughness layer
// moves slowly, in the direction of the column's flow.
constexpr double PROFILE_LOG_FLOOR = 0.01;

void reconstruct_column(int i, int j) {
    const double u0 = xvel[i][j][0];
    const double v0 = yvel[i][j][0];
    const double speed2 = u0 * u0 + v0 * v0;
    const double depth = 2.0 * halfdz[i][j][0];
    const double ks = roughness[i][j];
    const double ustar2 = STRICKLER_USTAR2 * speed2 * std::pow(ks / depth, STRICKLER_EXPONENT);
    const double ustar = std::sqrt(ustar2);
    bedshear[i][j] = WATER_DENSITY * ustar2;
    // k of the bed cell in equilibrium with the shear, by the model's c_mu: the wall-law rule
    // (bed_shear) then gives the levels' shear back, whatever F 24 and F 286 say.
    const double kinbed = equilibrium_kinen(bedshear[i][j]);

    double z = halfdz[i][j][2];
    const double zfirst = z;
    double weighted = 0.0; // sum of the half heights times the profile factor, m
    for (int k = 2; k <= znumber; k++) {
        const double factor = ustar * std::max(PROFILE_LOG_FLOOR, std::log(30.0 * z / ks));
        xvel[i][j][k] = u0 * factor;
        yvel[i][j][k] = v0 * factor;
        weighted += halfdz[i][j][k] * factor;
        double mu = eddyvisc[i][j][0];
        const double relative = z / (depth + 1e-10);
        if (relative <= VISCOSITY_RAMP) {
            mu *= VISCOSITY_RAMP_FACTOR * relative;
        }
        eddyvisc[i][j][k] = mu;
        turbvisc[i][j][k] = mu / WATER_DENSITY;
        kinen[i][j][k] = kinbed * (2.0 * depth - z) / (2.0 * depth - zfirst);
        // epsilon = c_mu k^2 / nu_t with the kinematic eddy viscosity (m2/s).
        if (turbvisc[i][j][k] > 0.0) {
            epsilon[i][j][k] = cmu * kinen[i][j][k] * kinen[i][j][k] / turbvisc[i][j][k];
        }
        z += halfdz[i][j][k] + halfdz[i][j][k + 1];
    }
    // Depth mean of the profile equal to the depth-averaged velocity. A roughness so large
    // that the log law gives no positive mean leaves a uniform profile.
    const double scale = 0.5 * depth / weighted;
    for (int k = 2; k <= znumber; k++) {
        if (weighted > 0.0 && std::isfinite(scale)) {
            xvel[i][j][k] *= scale;
            yvel[i][j][k] *= scale;
        } else {
            xvel[i][j][k] = u0;
            yvel[i][j][k] = v0;
        }
    }
}

} // namespace

void bedshear_from_levels2d() {
    const int model = TurbulenceModel;
    if (model != 0 && model != 1 && model != 3 && model != 7) {
        return;
    }
    // The shear of the rebuilt levels by the one rule of the wall law (turbulence/bedshear.cpp),
    // as the results reader and the sediment steps take it: from k of the bed cell with the
    // k-epsilon models, whose k holds the shear that rebuilt the levels, and from the log law of
    // the bed cell with the log-law models 3 and 7.
    for (int i = 1; i <= xnumber + 1; i++) {
        for (int j = 2; j <= ynumber; j++) {
            bedshear[i][j] = bed_shear(i, j);
        }
    }
}

void reconstruct_levels2d() {
    for (int i = 2; i <= xnumber; i++) {
        for (int j = 2; j <= ynumber; j++) {
            const double u0 = xvel[i][j][0];
            const double v0 = yvel[i][j][0];
            if (u0 * u0 + v0 * v0 > REST_SPEED2) {
                reconstruct_column(i, j);
                continue;
            }
            // The velocities an earlier state left on the levels would show water moving
            // through a pier in the results and the exchange files.
            for (int k = 2; k <= znumber; k++) {
                xvel[i][j][k] = u0;
                yvel[i][j][k] = v0;
            }
        }
    }
    for (int j = 2; j <= ynumber; j++) {
        for (int k = 2; k <= znumber; k++) {
            xvel[1][j][k] = xvel[1][j][0];
            yvel[1][j][k] = yvel[1][j][0];
            xvel[xnumber + 1][j][k] = xvel[xnumber + 1][j][0];
            yvel[xnumber + 1][j][k] = yvel[xnumber + 1][j][0];
        }
    }
}

// The level faces carry what the horizontal faces of the levels leave over, cell by cell from
// the bed (no flux) upwards:
//     F3_k = F3_(k-1) + W_k - F1_i,k + F2_(j-1),k - F2_j,k,
// with W_k the inflow through the column's upstream face: F1_(i-1),k, or on a multi-block grid
// the joint's flux for a column that meets a block side through that face (as the depth-averaged
// continuity of that column counts it). This balances every cell but the top one; the top cell
// closes with the water surface (no flux), so it keeps the continuity defect of the
// depth-averaged column, which a converged steady flow has not.
void level_vertical_fluxes2d() {
    auto column = [](int i, int j, auto&& upstream) {
        flow3[i][j][1] = 0.0;
        for (int k = 2; k < znumber; k++) {
            flow3[i][j][k] = flow3[i][j][k - 1] + upstream(k) - flow1[i][j][k] +
                             flow2[i][j - 1][k] - flow2[i][j][k];
        }
        flow3[i][j][znumber] = 0.0;
    };
    for (int i = 2; i <= xnumber; i++) {
        for (int j = 2; j <= ynumber; j++) {
            column(i, j, [&](int k) { return flow1[i - 1][j][k]; });
        }
    }
    if (MBNo < 1) {
        return;
    }
    // A joint at side j = 2 of cross-section i: flow2[i][1] runs from the joined column into
    // the cross-section; at side j = ynumber flow2[i][ynumber] runs from the cross-section into it.
    for (int i = 2; i <= xnumber; i++) {
        int s = 0;
        int q = 0;
        if (link_cell(Pj1MB[i], s, q)) {
            column(s, q, [&](int k) { return -flow2[i][1][k]; });
        }
        if (link_cell(Pj2MB[i], s, q)) {
            column(s, q, [&](int k) { return flow2[i][ynumber][k]; });
        }
    }
}

namespace {

// Share of the depth-averaged velocity that level k of column (i, j) carries, u_k . U / |U|^2:
// the profile factor of the reconstruction (about 0.6 in the bed cell, 1.2 in the top cell).
// A column at rest, a ghost column and a column that the reconstruction left uniform carry their
// depth-averaged velocity on every level (1).
double profile_factor(int i, int j, int k) {
    const double u0 = xvel[i][j][0];
    const double v0 = yvel[i][j][0];
    const double speed2 = u0 * u0 + v0 * v0;
    const bool interior = i >= 2 && i <= xnumber && j >= 2 && j <= ynumber;
    if (!interior || !(speed2 > REST_SPEED2)) {
        return 1.0;
    }
    return (xvel[i][j][k] * u0 + yvel[i][j][k] * v0) / speed2;
}

// Shares the depth-averaged flux F0 (kg/s) of one face among its levels in proportion to
// A_k phi_k, the level's face area times its profile factor at the face: every level carries
// the velocity of the reconstructed profile, scaled so that the levels together carry F0
// exactly. Without a positive weight (no face area) the face carries nothing on its levels.
void share_face(double*** flux, double*** area, int i, int j, auto&& factor) {
    double total = 0.0; // m2
    for (int k = 2; k <= znumber; k++) {
        total += area[i][j][k] * factor(k);
    }
    for (int k = 2; k <= znumber; k++) {
        flux[i][j][k] = total > 0.0 ? flux[i][j][0] * area[i][j][k] * factor(k) / total : 0.0;
    }
}

} // namespace

// Face fluxes of the levels from the depth-averaged face fluxes F0 (kg/s, level 0), after the
// levels are rebuilt. Interpolating the rebuilt velocities to the faces would not do: the
// profile of every column is scaled to its own depth-averaged velocity, not to the corrected
// face fluxes that satisfy continuity, and beside a blocked box, a wall or a bend the
// interpolated levels carry up to a sixth more or less than the face does. Each face therefore
// shares its own F0 among its levels by the reconstructed profile: the factor of a level at an
// interior face is the distance-weighted mean of the factors of the two columns; the faces at the
// ends and sides of the grid take the ghost's uniform velocity, as the boundary set-up gives it.
// Every face's levels carry F0 in total, every cross-section the depth-averaged discharge, and
// the level faces carry what the horizontal faces leave over (level_vertical_fluxes2d).
void lay_levels2d() {
    reconstruct_levels2d();
    auto uniform = [](int) { return 1.0; };
    for (int i = 1; i <= xnumber; i++) {
        for (int j = 2; j <= ynumber; j++) {
            if (i == 1 || i == xnumber) {
                share_face(flow1, areai, i, j, uniform);
                continue;
            }
            const double hP = halfdx[i][j][0];
            const double hN = halfdx[i + 1][j][0];
            share_face(flow1, areai, i, j, [&](int k) {
                return face_mean2d(profile_factor(i, j, k), profile_factor(i + 1, j, k), hP, hN);
            });
        }
    }
    for (int i = 2; i <= xnumber; i++) {
        for (int j = 1; j <= ynumber; j++) {
            if (j == 1 || j == ynumber) {
                share_face(flow2, areaj, i, j, uniform);
                continue;
            }
            const double hP = halfdy[i][j][0];
            const double hN = halfdy[i][j + 1][0];
            share_face(flow2, areaj, i, j, [&](int k) {
                return face_mean2d(profile_factor(i, j, k), profile_factor(i, j + 1, k), hP, hN);
            });
        }
    }
    level_vertical_fluxes2d();
}
