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
// The formulas themselves are those of sediment/vanrijn.h, which the bed-formula plug-in shares.
#include "sediment/sediment.h"

#include "common/arrays.h"
#include "common/columns.h"
#include "common/constants.h"
#include "common/control.h"
#include "common/grid.h"
#include "sediment/vanrijn.h"

#include <algorithm>
#include <cmath>

namespace {

using namespace vanrijn;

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

// The active-layer fractions of column (i, j) by size.
struct ColumnFractions {
    int i;
    int j;
    double operator()(int m) const { return BSedDistrib[m][i][j]; }
};

// Hiding and exposure of size n among the sizes of the active layer (F 169 = 4).
double hiding_factor(int n, int i, int j) {
    if (critshearoption != 4 || nsizes <= 1) {
        return 1.0;
    }
    return vanrijn::hiding_factor(diameter[n], nsizes, diameter, ColumnFractions{i, j},
                                  critshearvalue);
}

// Slope factor of F 182 for the bed normal and the near-bed flow of column (i, j).
double flow_slope_factor(int i, int j) {
    const double* normal = normk[i][j][1];
    return vanrijn::flow_slope_factor(normal[0], normal[1], normal[2], xvel[i][j][2], yvel[i][j][2],
                                      slopecorrA, slopecorrB, optionB == 3);
}

struct BedSizes {
    double d90; // m
    double d50; // m
    double dm;  // mean diameter, m
};

BedSizes bed_sizes(int i, int j) {
    const ColumnFractions fraction{i, j};
    BedSizes sizes{diameter[1], diameter[1], 0.0};
    if (nsizes > 1) {
        sizes.d90 = d90_of(nsizes, diameter, fraction);
        sizes.d50 = d50_of(nsizes, diameter, fraction);
    }
    for (int m = 1; m <= nsizes; m++) {
        sizes.dm += diameter[m] * fraction(m);
    }
    return sizes;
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

double sediment_thickness(int i, int j) {
    return BSedDistrib[0][i][j] + InactiveDistrib[0][i][j];
}

void bed_column(int i, int j) {
    const int section = flow_section(i);
    const BedSizes sizes = bed_sizes(section, j);
    d90bed[i][j] = sizes.d90;
    const double mu =
        effective_shear_factor(shearoption, sizes.d90, sizes.d50, roughness[section][j]);
    const double tau = bedshear[section][j];
    const double a = bedhalfdz[section][j];
    const double bedspeed =
        bedload_speed(std::hypot(xvel[section][j][2], yvel[section][j][2]), tau);
    const bool active = celltype[section][j][2] == 1;
    const double depth = cells_depth(section, j);
    const double s = sedgravity;
    const double scale = dstar_scale(s);
    const double R = std::sqrt((s - 1.0) * GRAVITY);
    const ConcentrationFormula formula{bedloadoption, bedconcA, bedconcB, bedconcC,
                                       bedloadA,      bedloadB, bedloadC, bedloadD};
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
            const double d = diameter[n];
            concentration = reference_concentration(
                formula, d, s, d * scale, R, grainexcess / taucrit, grainexcess, a, bedspeed);
            if (bedconcoption == 1) {
                concentration *= rouse_correction(
                    fallvelocity[n], SHEAR_PER_K * std::max(kinen[section][j][2], 0.0),
                    roughness[section][j], halfdz[section][j][2], depth);
            }
        }
        conc[n][i][j][0] = std::min(concentration, maxbedconc);
    }
    const double height =
        bedform_height(stagesum / nsizes, depth, sizes.dm, sediment_thickness(section, j));
    bedformheight[i][j] = height;
    // F 90 = 2 takes the thickness of the column itself, 3..5 that of the flow's column.
    const double thickness =
        shearoption == 2 ? sediment_thickness(i, j) : sediment_thickness(section, j);
    roughness[i][j] =
        bed_roughness(shearoption, thickness, sizes.d90, height, depth, ksbed, roughness[i][j]);
}

} // namespace

void bedconc() {
    for (int i = 1; i <= xnumber + 1; i++) {
        for (int j = 2; j <= ynumber; j++) {
            bed_column(i, j);
        }
    }
    roughness_sides();
}

void roughness_sides() {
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
