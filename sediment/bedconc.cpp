// Bed (reference) concentration by van Rijn's method, with the characteristic grain sizes of
// the active layer, the bed-form height and the bed roughness of every bed column.
//
// Critical shear of a grain size d (m): tau_c = theta_c rho g (s - 1) d (N/m2), theta_c from
// F 11 or, when F 11 is not positive, from the Shields curve of the grain Reynolds number
// Re* = u* d / nu with u* = sqrt(0.3 k) the shear velocity of the wall law. It is corrected for
//   - hiding and exposure in a mixture (F 169 = 4): xi = (sum f_m d/(d+d_m) / sum f_m
//   d_m/(d+d_m))^e,
//     so that fine grains shelter behind coarse ones;
//   - the bed slope along the near-bed flow (F 240 through cellslopefactor, or F 182 with the
//     factor of Brooks (1963) and Apmann: K = -sin(b) r c + sqrt(r^2 c^2 sin^2 b + cos^2 b
//     (1 - r^2 tan^2 b)) with r the reciprocal tangent of the angle of repose, which reduces to
//     cos(b) sqrt(1 - tan^2 b / tan^2 phi) on a side slope);
//   - cohesion (F 131), everywhere or only where the bed has been eroded (F 190).
// With the transport stage T = (mu tau - tau_c) / tau_c, mu the effective-shear factor of F 90,
// the reference concentration at the level a (half the bed-cell height) of van Rijn (1984):
//     c_a = 0.015 d T^1.5 / (a D*^0.3),   D* = d ((s - 1) g / nu^2)^(1/3),
// with the F 6 coefficients, or the bed-load forms of F 84 spread over the bed cell.
// The bed-form height (van Rijn 1984) from the mean transport stage of the sizes,
//     Delta = 0.11 H (d_m / H)^0.3 (1 - exp(-0.5 T)) (25 - T),  none for T > 25 (sheet flow),
// and the roughness ks = 3 d90 + 1.1 Delta (1 - exp(-25 Delta / lambda)) with the dune length
// lambda = 7.3 H, or three times the sediment thickness where it is thinner than d90.
//
// The ghost cross-sections 1 and xnumber + 1 take the values of their neighbours 2 and xnumber.
#include "sediment/sediment.h"

#include "common/arrays.h"
#include "common/constants.h"
#include "common/control.h"
#include "common/grid.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double SHEAR_PER_K = 0.3;        // u*^2 = 0.3 k at the bed
constexpr double VISCOUS_DSTAR = 9.81e12;  // g / nu^2, 1/m3
constexpr double SMALL_EXCESS = 1.0e-6;    // N/m2 of excess shear that counts
constexpr double TINY_SHEAR = 1.0e-20;     // N/m2, keeps tau_c from being zero
constexpr double SHEET_FLOW_STAGE = 25.0;  // no bed forms above this transport stage
constexpr double DUNE_LENGTH_FACTOR = 7.3; // dune length / depth
constexpr double SLOPE_LOWER = 0.1745;     // rad (10 degrees) of slope that F 182 = 3 ignores
constexpr double MIN_SLOPE_Q = 0.01;

// Cross-section whose flow and bed a column of cross-section i takes.
int flow_section(int i) {
    if (i == 1) {
        return 2;
    }
    return i == xnumber + 1 ? xnumber : i;
}

double shear_velocity(int i, int j) {
    return std::sqrt(SHEAR_PER_K * std::max(kinen[i][j][2], 0.0));
}

// Shields curve as a polynomial in log10 Re*, held at its values at Re* = 0.2 and 500.
double shields_curve(double reynolds) {
    if (reynolds > 500.0) {
        return 0.0624927;
    }
    if (reynolds < 0.2) {
        return 0.6;
    }
    const double l = std::log10(reynolds);
    return std::pow(10.0, ((0.54283631 - 0.084544063 * l) * l - 0.92539586) * l - 0.99863612);
}

// Hiding and exposure of size n among the sizes of the active layer. A layer without sediment
// has nothing to hide behind.
double hiding_factor(int n, int i, int j) {
    if (critshearoption != 4 || nsizes <= 1) {
        return 1.0;
    }
    const double d = diameter[n];
    double exposed = 0.0;
    double hidden = 0.0;
    for (int m = 1; m <= nsizes; m++) {
        const double fraction = BSedDistrib[m][i][j];
        exposed += fraction * d / (d + diameter[m]);
        hidden += fraction * diameter[m] / (d + diameter[m]);
    }
    if (!(hidden > 0.0)) {
        return 1.0;
    }
    return std::pow(exposed / hidden, critshearvalue);
}

// Slope factor of F 182 for the bed normal and the near-bed flow of column (i, j).
double flow_slope_factor(int i, int j) {
    const double u = xvel[i][j][2];
    const double v = yvel[i][j][2];
    const double nx = normk[i][j][1][0];
    const double ny = normk[i][j][1][1];
    const double nz = std::clamp(normk[i][j][1][2], -1.0, 1.0);
    // Cosine between the flow and the downslope direction, the horizontal part of the normal.
    const double cosine = std::clamp(
        (nx * u + ny * v) / (std::sqrt((nx * nx + ny * ny) * (u * u + v * v)) + 1e-20), -1.0, 1.0);
    const double weight = 0.5 * (1.0 + cosine);
    const double reciprocal = slopecorrA * (1.0 - weight) + slopecorrB * weight;
    double angle = std::acos(nz) * std::sqrt(1.0 - cosine * cosine);
    if (optionB == 3) {
        angle = std::max(0.0, angle - SLOPE_LOWER);
    }
    const double along = -std::sin(angle) * reciprocal * cosine;
    const double tangent = reciprocal * std::tan(angle);
    const double q = std::max(MIN_SLOPE_Q, along * along + std::cos(angle) * std::cos(angle) *
                                                               (1.0 - tangent * tangent));
    return along + std::sqrt(q);
}

double bed_fraction(int m, int i, int j) {
    return BSedDistrib[m][i][j];
}

// Diameter with the share `finer` of the layer finer than it, interpolated linearly between the
// midpoints of the size classes walked from the finest up; tiny keeps the interpolation
// defined. Below the coarsest midpoint it is the coarsest size, above the finest the finest.
double percentile_diameter(int i, int j, double finer, double tiny) {
    double sum = 0.0;
    int m = nsizes;
    while (true) {
        sum += 0.5 * bed_fraction(m, i, j);
        if (sum > finer || m == 1) {
            break;
        }
        sum += 0.5 * bed_fraction(m, i, j);
        m--;
    }
    if (sum < finer) {
        return diameter[1];
    }
    if (m == nsizes) {
        return diameter[nsizes];
    }
    const double t =
        2.0 * (sum - finer) / (bed_fraction(m + 1, i, j) + tiny + bed_fraction(m, i, j));
    return t * diameter[m + 1] + (1.0 - t) * diameter[m];
}

struct BedSizes {
    double d90; // m
    double d50; // m
    double dm;  // mean diameter, m
};

BedSizes bed_sizes(int i, int j) {
    BedSizes sizes{diameter[1], diameter[1], 0.0};
    if (nsizes > 1) {
        sizes.d90 = percentile_diameter(i, j, 0.9, 0.0);
        sizes.d50 = percentile_diameter(i, j, 0.5, 1e-15);
    }
    for (int m = 1; m <= nsizes; m++) {
        sizes.dm += diameter[m] * bed_fraction(m, i, j);
    }
    return sizes;
}

// Share of the bed shear that acts on the grains (F 90): the rest goes into form drag.
double effective_shear_factor(const BedSizes& sizes, double ks) {
    if (shearoption < 4) {
        return 1.0;
    }
    if (shearoption == 4 || shearoption == 5) {
        return std::pow(std::min(1.0, 3.0 * sizes.d90 / (ks + 1e-20)), 0.25);
    }
    if (shearoption == 6) {
        return std::pow(std::min(1.0, 26.0 * std::pow(sizes.d50, 0.16667) /
                                          (20.0 * std::pow(ks, 0.16667) + 1e-20)),
                        1.5);
    }
    return 0.0;
}

// Mean over the corners of column (i, j) of the bed level and of the initial bed level, m.
double bed_mean(int i, int j) {
    return 0.25 * (zc[i - 1][j - 1][1] + zc[i - 1][j][1] + zc[i][j - 1][1] + zc[i][j][1]);
}

double initial_bed_mean(int i, int j) {
    double** initial = bedlevels[0];
    return 0.25 * (initial[i - 1][j - 1] + initial[i - 1][j] + initial[i][j - 1] + initial[i][j]);
}

// Critical shear of size n with hiding, slope and cohesion, N/m2, from the flow and bed of
// column (i, j); crosssection is the cross-section the value is for (F 182 = 4 spares the last).
double critical_shear(int n, int i, int j, int crosssection) {
    const double d = diameter[n];
    const double s = sedgravity;
    const double theta = shieldscrit > 0.0
                             ? shieldscrit
                             : shields_curve(shear_velocity(i, j) * d / LAMINAR_VISCOSITY);
    const double flat = theta * UNIT_WEIGHT * (s - 1.0) * d;
    const double xi = hiding_factor(n, i, j);
    double taucrit = 0.0;
    if (slopeoption > 0) {
        taucrit = flat * xi * cellslopefactor(i, j) + TINY_SHEAR;
    } else if (optionB == 1 || (optionB == 4 && crosssection < xnumber) || optionB == 3) {
        taucrit = flat * xi * std::max(flow_slope_factor(i, j), slopecorrC) + TINY_SHEAR;
    } else {
        taucrit = (flat + TINY_SHEAR) * xi;
    }
    if (cohesion[n] > 1e-10) {
        if (F190int == 0 || (F190int == 1 && bed_mean(i, j) < initial_bed_mean(i, j))) {
            taucrit += cohesion[n];
        }
    }
    return taucrit;
}

// Reference concentration of the F 84 formula for the transport stage T, volume fraction.
double stage_concentration(int n, double stage, double excess, double a, double bedspeed) {
    const double d = diameter[n];
    const double s = sedgravity;
    const double dstar = d * std::pow((s - 1.0) * VISCOUS_DSTAR, 0.3333);
    const double vanrijn =
        bedconcA * d * std::pow(stage, bedconcB) / (std::pow(dstar, bedconcC) * a);
    const double bedload = bedloadA * std::sqrt((s - 1.0) * GRAVITY) * std::pow(d, bedloadD) *
                           std::pow(stage, bedloadB) /
                           (2.0 * a * std::pow(dstar, bedloadC) * bedspeed);
    switch (bedloadoption) {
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

double water_depth(int i, int j) {
    double halfdepth = 0.0;
    for (int k = 2; k <= znumber; k++) {
        halfdepth += halfdz[i][j][k];
    }
    return 2.0 * halfdepth;
}

// F 60 = 1: the concentration carried from the bed-cell centre down to the roughness height by
// a Rouse profile, within 0.0001..1.
double rouse_correction(int n, int i, int j, double depth) {
    const double level = std::max(roughness[i][j], 0.01 * depth);
    const double z = halfdz[i][j][2] - level;
    if (!(z > 1e-5)) {
        return 1.0;
    }
    const double rouse =
        2.5 * fallvelocity[n] / std::sqrt(SHEAR_PER_K * std::max(kinen[i][j][2], 0.0) + 1e-20);
    const double factor = std::pow((depth - z) / z * level / (depth - level), rouse);
    return std::clamp(factor, 0.0001, 1.0);
}

// Bed-form height, m, from the mean transport stage of the sizes.
double bedform_height(double meanstage, double depth, double dm, double thickness) {
    double height = 0.0;
    if (meanstage <= SHEET_FLOW_STAGE && depth > 0.0) {
        height = 0.11 * depth * std::pow(dm / depth, 0.3) * (1.0 - std::exp(-0.5 * meanstage)) *
                 (SHEET_FLOW_STAGE - meanstage);
    }
    return std::min({height, 0.5 * thickness, 3.0 * depth});
}

double sediment_thickness(int i, int j) {
    return BSedDistrib[0][i][j] + InactiveDistrib[0][i][j];
}

// Roughness of a column whose sediment is thinner than d90: the layer itself, at least F 16.
double thin_layer_roughness(double thickness) {
    return std::max(ksbed, 3.0 * thickness);
}

void bed_roughness(int i, int j, int section, double d90, double height, double depth) {
    if (shearoption == 2) {
        const double thickness = sediment_thickness(i, j);
        roughness[i][j] = thickness <= d90 ? thin_layer_roughness(thickness) : 3.0 * d90;
    } else if (shearoption >= 3 && shearoption <= 5) {
        const double thickness = sediment_thickness(section, j);
        if (thickness <= d90) {
            roughness[i][j] = thin_layer_roughness(thickness);
        } else {
            // A flat bed has no form roughness (and a dry column no depth to scale it).
            const double form =
                height > 0.0
                    ? 1.1 * height * (1.0 - std::exp(-25.0 * height / (DUNE_LENGTH_FACTOR * depth)))
                    : 0.0;
            roughness[i][j] = 3.0 * d90 + form;
        }
    }
}

void bed_column(int i, int j) {
    const int section = flow_section(i);
    const BedSizes sizes = bed_sizes(section, j);
    d90bed[i][j] = sizes.d90;
    const double mu = effective_shear_factor(sizes, roughness[section][j]);
    const double tau = bedshear[section][j];
    const double a = bedhalfdz[section][j];
    const double bedspeed = std::hypot(xvel[section][j][2], yvel[section][j][2]);
    const bool active = celltype[section][j][2] == 1;
    const double depth = water_depth(section, j);
    double stagesum = 0.0;
    for (int n = 1; n <= nsizes; n++) {
        const double taucrit = critical_shear(n, section, j, i);
        const double excess = tau - taucrit;
        const double grainexcess = tau * mu - taucrit;
        // Bed forms grow with the stage of the whole shear; grains move with their share.
        if (excess > SMALL_EXCESS && active) {
            stagesum += excess / taucrit;
        }
        double concentration = 0.0;
        if (grainexcess > SMALL_EXCESS && active) {
            concentration = stage_concentration(n, grainexcess / taucrit, grainexcess, a, bedspeed);
            if (bedconcoption == 1) {
                concentration *= rouse_correction(n, section, j, depth);
            }
        }
        conc[n][i][j][0] = std::min(concentration, maxbedconc);
    }
    const double height =
        bedform_height(stagesum / nsizes, depth, sizes.dm, sediment_thickness(section, j));
    bedformheight[i][j] = height;
    bed_roughness(i, j, section, sizes.d90, height, depth);
}

} // namespace

void bedconc() {
    for (int i = 1; i <= xnumber + 1; i++) {
        for (int j = 2; j <= ynumber; j++) {
            bed_column(i, j);
        }
    }
    // The side walls' ghost points take the values next to them.
    for (int i = 1; i <= xnumber + 1; i++) {
        d90bed[i][1] = d90bed[i][2];
        d90bed[i][ynumber + 1] = d90bed[i][ynumber];
        roughness[i][1] = roughness[i][2];
        roughness[i][ynumber + 1] = roughness[i][ynumber];
    }
    // F 167: one pass of a five-point filter against roughness jumps from column to column.
    if (F167switch == 1) {
        for (int i = 2; i <= xnumber; i++) {
            for (int j = 2; j <= ynumber; j++) {
                roughnesswork[i][j] =
                    0.5 * roughness[i][j] + 0.125 * (roughness[i + 1][j] + roughness[i - 1][j] +
                                                     roughness[i][j + 1] + roughness[i][j - 1]);
            }
        }
        for (int i = 2; i <= xnumber; i++) {
            for (int j = 2; j <= ynumber; j++) {
                roughness[i][j] = roughnesswork[i][j];
            }
        }
    }
}
