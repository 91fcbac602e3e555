// Van Rijn's bed concentration as plain functions of the column and grain values, without the
// global state: the built-in bed concentration (bedconc) and the bed-formula plug-in library
// (sedforms) compute the same critical shear, reference concentration, bed forms and
// roughness from them.
//
// - Critical shear of a grain d (m): tau_c = theta_c rho g (s - 1) d, theta_c from the Shields
//   curve of the grain Reynolds number u* d / nu where F 11 gives none; in a mixture times the
//   hiding factor xi = (sum f_m d/(d + d_m) / sum f_m d_m/(d + d_m))^e.
// - Bed slope along the near-bed flow (Brooks 1963; Apmann): K = -sin(b) r c +
//   sqrt(r^2 c^2 sin^2 b + cos^2 b (1 - r^2 tan^2 b)), r the reciprocal tangent of the angle of
//   repose, c the cosine between the flow and the down-slope direction.
// - Reference concentration at the level a for the transport stage T (van Rijn 1984):
//   c_a = 0.015 d T^1.5 / (a D*^0.3), D* = d ((s - 1) g / nu^2)^(1/3), or the bed-load forms
//   of F 84 spread over the bed cell of height 2a.
// - Bed-form height Delta = 0.11 H (d_m / H)^0.3 (1 - exp(-0.5 T)) (25 - T) (van Rijn 1984),
//   none above T = 25 (sheet flow), and the roughness ks = 3 d90 + 1.1 Delta (1 - exp(-25
//   Delta / lambda)) with the dune length lambda = 7.3 H.
#pragma once

#include "common/constants.h"

#include <algorithm>
#include <cmath>

namespace vanrijn {

inline constexpr double SHEAR_PER_K = 0.3;        // u*^2 = 0.3 k at the bed
inline constexpr double VISCOUS_DSTAR = 9.81e12;  // g / nu^2, 1/m3
inline constexpr double SMALL_EXCESS = 1.0e-6;    // N/m2 of excess shear that counts
inline constexpr double TINY_SHEAR = 1.0e-20;     // N/m2, keeps tau_c from being zero
inline constexpr double SHEET_FLOW_STAGE = 25.0;  // no bed forms above this transport stage
inline constexpr double DUNE_LENGTH_FACTOR = 7.3; // dune length / depth
inline constexpr double SLOPE_LOWER = 0.1745; // rad (10 degrees) of slope that F 182 = 3 ignores
inline constexpr double MIN_SLOPE_Q = 0.01;
inline constexpr double ROUSE_LEVEL_SHARE = 0.01; // the Rouse reference level, at least 0.01 H
inline constexpr double ROUSE_MIN = 0.0001;       // range of the Rouse correction factor
inline constexpr double ROUSE_MAX = 1.0;

// ((s - 1) g / nu^2)^(1/3), with the exponent written as 0.3333: D* of a grain is d times it.
inline double dstar_scale(double s) {
    return std::pow((s - 1.0) * VISCOUS_DSTAR, 0.3333);
}

// Shields curve as a polynomial in log10 Re*, held at its values at Re* = 0.2 and 500.
inline double shields_curve(double reynolds) {
    if (reynolds > 500.0) {
        return 0.0624927;
    }
    if (reynolds < 0.2) {
        return 0.6;
    }
    const double l = std::log10(reynolds);
    return std::pow(10.0, ((0.54283631 - 0.084544063 * l) * l - 0.92539586) * l - 0.99863612);
}

// Hiding and exposure of a grain d among the sizes 1..nsizes of a layer whose fraction of size
// m is fraction(m); exponent e (F 169 second value). A layer without sediment has nothing to
// hide behind.
template <class Fraction>
double hiding_factor(double d, int nsizes, const double* diameter, Fraction fraction,
                     double exponent) {
    double exposed = 0.0;
    double hidden = 0.0;
    for (int m = 1; m <= nsizes; m++) {
        exposed += fraction(m) * d / (d + diameter[m]);
        hidden += fraction(m) * diameter[m] / (d + diameter[m]);
    }
    if (!(hidden > 0.0)) {
        return 1.0;
    }
    return std::pow(exposed / hidden, exponent);
}

// Slope factor K of the critical shear for the bed normal (nx, ny, nz) and the near-bed flow
// (u, v); A and B the reciprocal tangents of repose against and along the flow (F 109);
// `lowered` (F 182 = 3) ignores the first 10 degrees of slope.
inline double flow_slope_factor(double nx, double ny, double nz, double u, double v, double A,
                                double B, bool lowered) {
    nz = std::clamp(nz, -1.0, 1.0);
    // Cosine between the flow and the downslope direction, the horizontal part of the normal.
    const double cosine = std::clamp(
        (nx * u + ny * v) / (std::sqrt((nx * nx + ny * ny) * (u * u + v * v)) + 1e-20), -1.0, 1.0);
    const double weight = 0.5 * (1.0 + cosine);
    const double reciprocal = A * (1.0 - weight) + B * weight;
    double angle = std::acos(nz) * std::sqrt(1.0 - cosine * cosine);
    if (lowered) {
        angle = std::max(0.0, angle - SLOPE_LOWER);
    }
    const double along = -std::sin(angle) * reciprocal * cosine;
    const double tangent = reciprocal * std::tan(angle);
    const double q = std::max(MIN_SLOPE_Q, along * along + std::cos(angle) * std::cos(angle) *
                                                               (1.0 - tangent * tangent));
    return along + std::sqrt(q);
}

// Diameter with the share `finer` of the layer finer than it, interpolated linearly between the
// midpoints of the size classes walked from the finest up; tiny keeps the interpolation
// defined. Below the coarsest midpoint it is the coarsest size, above the finest the finest.
template <class Fraction>
double percentile_diameter(int nsizes, const double* diameter, Fraction fraction, double finer,
                           double tiny) {
    double sum = 0.0;
    int m = nsizes;
    while (true) {
        sum += 0.5 * fraction(m);
        if (sum > finer || m == 1) {
            break;
        }
        sum += 0.5 * fraction(m);
        m--;
    }
    if (sum < finer) {
        return diameter[1];
    }
    if (m == nsizes) {
        return diameter[nsizes];
    }
    const double t = 2.0 * (sum - finer) / (fraction(m + 1) + tiny + fraction(m));
    return t * diameter[m + 1] + (1.0 - t) * diameter[m];
}

// d90 and d50 of a layer: the d50 interpolation keeps a tiny share so that two empty classes
// next to each other do not divide by zero.
template <class Fraction> double d90_of(int nsizes, const double* diameter, Fraction fraction) {
    return percentile_diameter(nsizes, diameter, fraction, 0.9, 0.0);
}
template <class Fraction> double d50_of(int nsizes, const double* diameter, Fraction fraction) {
    return percentile_diameter(nsizes, diameter, fraction, 0.5, 1e-15);
}

// Share of the bed shear that acts on the grains (F 90): the rest goes into form drag.
inline double effective_shear_factor(int shearoption, double d90, double d50, double ks) {
    if (shearoption < 4) {
        return 1.0;
    }
    if (shearoption == 4 || shearoption == 5) {
        return std::pow(std::min(1.0, 3.0 * d90 / (ks + 1e-20)), 0.25);
    }
    if (shearoption == 6) {
        return std::pow(
            std::min(1.0, 26.0 * std::pow(d50, 0.16667) / (20.0 * std::pow(ks, 0.16667) + 1e-20)),
            1.5);
    }
    return 0.0;
}

// The coefficients of the reference-concentration formulas: F 84 chooses the formula, F 6
// gives van Rijn's, F 83 the bed-load ones.
struct ConcentrationFormula {
    int bedloadoption;
    double bedconcA, bedconcB, bedconcC;
    double bedloadA, bedloadB, bedloadC, bedloadD;
};

// The speed at which the bed cell carries the bed load of the bed-load forms of F 84, m/s: its
// own speed, but never below the shear velocity of the bed shear tau (N/m2). Grains rolling
// and saltating under a shear travel at a few shear velocities however slowly the centre of
// the cell moves, so a cell nearly at rest under a shear (a recirculation, a reattachment)
// keeps a finite concentration instead of the capped maximum.
inline double bedload_speed(double bedspeed, double tau) {
    return std::max(bedspeed, std::sqrt(std::max(tau, 0.0) / WATER_DENSITY));
}

// Reference concentration (volume fraction) of a grain d at the transport stage T (stage) and
// excess shear (N/m2), at the level a (m) of a bed cell carrying the bed load at bedspeed (m/s,
// from bedload_speed); s the
// specific gravity, dstar = D* of the grain, R = sqrt((s - 1) g).
inline double reference_concentration(const ConcentrationFormula& formula, double d, double s,
                                      double dstar, double R, double stage, double excess, double a,
                                      double bedspeed) {
    const double vanrijn = formula.bedconcA * d * std::pow(stage, formula.bedconcB) /
                           (std::pow(dstar, formula.bedconcC) * a);
    const double bedload = formula.bedloadA * R * std::pow(d, formula.bedloadD) *
                           std::pow(stage, formula.bedloadB) /
                           (2.0 * a * std::pow(dstar, formula.bedloadC) * bedspeed);
    switch (formula.bedloadoption) {
    case 0:
        return vanrijn;
    case 1:
        return bedload;
    case 2:
        return vanrijn + bedload;
    case 3:
        return 0.0053 * std::pow(stage, 2.2) * std::sqrt((s - 1.0) * GRAVITY * d * d * d) /
               (2.0 * a * bedspeed);
    case 5:
        return std::pow(excess, 1.5) / (24.525 * std::pow((s - 1.0) / s, 0.666667)) /
               (WATER_DENSITY * s) / (2.0 * a * bedspeed);
    default:
        // No formula has this number: no sediment is taken up.
        return 0.0;
    }
}

// F 60 = 1: the concentration carried from the bed-cell centre (half height a, m) down to the
// roughness height ks by a Rouse profile of the fall velocity ws (m/s) and the shear velocity
// squared ustar2 (m2/s2) over the depth H, within 0.0001..1.
inline double rouse_correction(double ws, double ustar2, double ks, double a, double depth) {
    const double level = std::max(ks, ROUSE_LEVEL_SHARE * depth);
    const double z = a - level;
    if (!(z > 1e-5)) {
        return 1.0;
    }
    const double rouse = 2.5 * ws / std::sqrt(ustar2 + 1e-20);
    const double factor = std::pow((depth - z) / z * level / (depth - level), rouse);
    return std::clamp(factor, ROUSE_MIN, ROUSE_MAX);
}

// Bed-form height, m, from the mean transport stage of the sizes, the depth H and the mean
// diameter, at most half the sediment thickness and three depths.
inline double bedform_height(double meanstage, double depth, double dm, double thickness) {
    double height = 0.0;
    if (meanstage <= SHEET_FLOW_STAGE && depth > 0.0) {
        height = 0.11 * depth * std::pow(dm / depth, 0.3) * (1.0 - std::exp(-0.5 * meanstage)) *
                 (SHEET_FLOW_STAGE - meanstage);
    }
    return std::min({height, 0.5 * thickness, 3.0 * depth});
}

// Bed roughness ks (m) by F 90 of a column with the sediment thickness `thickness` (m), d90,
// the bed-form height and the depth: a layer thinner than d90 roughens as itself (at least F 16,
// ksbed); otherwise 2 gives the grain roughness 3 d90, and 3..5 add the form roughness of the
// bed forms. Any other F 90 keeps `current`.
inline double bed_roughness(int shearoption, double thickness, double d90, double height,
                            double depth, double ksbed, double current) {
    if (shearoption < 2 || shearoption > 5) {
        return current;
    }
    if (thickness <= d90) {
        return std::max(ksbed, 3.0 * thickness);
    }
    if (shearoption == 2) {
        return 3.0 * d90;
    }
    // A flat bed has no form roughness (and a dry column no depth to scale it).
    const double form =
        height > 0.0
            ? 1.1 * height * (1.0 - std::exp(-25.0 * height / (DUNE_LENGTH_FACTOR * depth)))
            : 0.0;
    return 3.0 * d90 + form;
}

} // namespace vanrijn
