// Bed-zone variants of F 189: the flow inside the roughness layer of a rough bed.
//
// Within the height ks of the bed roughness (roughness[i][j], m) the velocity of a rough bed
// falls towards the bed faster than the wall law of the bed cell alone gives. F 189 selects how
// the cells whose centre lies below ks (height z above the bed of their column, summed from
// the half cell heights) are slowed, with F = F 189 second value the share that is left at the
// bed and R = z / ks the relative height:
// - 6, 7: the horizontal neighbour coefficients are scaled by F + (1 - F) R, less exchange
//   with the neighbours along the bed;
// - 10 to 13: an implicit drag, proportional to |phi| and falling linearly to 0 at the top of
//   the layer (12: of height F ks);
// - 5 and 4: the centre coefficient divided by F + (1 - F) R^0.25 (after the relaxation) or
//   F + (1 - F) R^0.4 (after the velocity-correction coefficients);
// - 8: the centre coefficient raised where the velocity exceeds the profile F + (1 - F) R times
//   a reference velocity above the layer, more so where the flow turns towards the bed;
// - 1, 2, 3: the solved velocity scaled by F + (1 - F) R, its square root or its power 0.2.
// Only wet columns (top cell active) are treated.
#include "flow3d/flow3d.h"

#include "common/arrays.h"
#include "common/constants.h"
#include "common/control.h"
#include "common/equation.h"
#include "common/grid.h"
#include "flow3d/iteration.h"

#include <algorithm>
#include <cmath>

namespace {

// Added to a roughness height (and to the layer height of variant 12) where it divides, m.
constexpr double HEIGHT_GUARD = 1.0e-30;
// Drag factor of variant 10 (kg/m3 per m/s and per square root of the plan area).
constexpr double BEDZONE_DRAG = 600.0;
// Reference velocity of variant 8: at least this share of the top-cell speed.
constexpr double TOP_SHARE = 0.3;
// Variant 8 takes each iteration this share of the way from the raise it carried to the raise
// of the new velocities. The raise grows with the cell's own speed: a cell that ran ahead gets a
// large raise, is slowed below the profile by it, loses its raise at the next iteration and runs
// ahead again. Over a rough bed (four cells in the layer) that flip settles into a cycle of two
// iterations whose residuals never fall, and whose pressure correction leaves each layer cell
// at the inflow a hundredth off its mass balance. A step that flips sign each iteration has a
// slope of -1 in the carried raise; moving half the way takes that slope to 0, the strongest
// damping of the flip, and leaves the raise of a settled flow as it is.
constexpr double RAISE_WEIGHT = 0.5;

double*** velocity_of(int eq) {
    return eq == EQ_U ? xvel : (eq == EQ_V ? yvel : zvel);
}

// Calls body(i, j, k, z, ks) for the cells k = kfirst..znumber of every wet column whose
// centre height z above the bed lies below layerfactor * ks. The centre height runs over all
// cells from the bed cell up: z_2 = h_2, z_k = z_(k-1) + h_(k-1) + h_k.
template <class Body> void each_layer_cell(int kfirst, double layerfactor, Body body) {
    for (int i = 2; i <= xnumber; i++) {
        for (int j = 2; j <= ynumber; j++) {
            if (celltype[i][j][znumber] == 0) {
                continue;
            }
            const double ks = roughness[i][j];
            const double top = layerfactor * ks;
            double height = 0.0;
            for (int k = 2; k <= znumber; k++) {
                height += halfdz[i][j][k];
                if (k >= kfirst && height < top) {
                    body(i, j, k, height, ks);
                }
                height += halfdz[i][j][k];
            }
        }
    }
}

// F + (1 - F) R^power with R = z / ks.
double profile(double height, double ks, double power) {
    const double relative = height / (ks + HEIGHT_GUARD);
    return F189value + (1.0 - F189value) * std::pow(relative, power);
}

double horizontal_speed(int i, int j, int k) {
    return std::sqrt(xvel[i][j][k] * xvel[i][j][k] + yvel[i][j][k] * yvel[i][j][k]);
}

// Cosine of the angle between the velocity vectors of two cells of a column; 1 where either
// is at rest (no turning can be seen).
double turning_cosine(int i, int j, int k1, int k2) {
    const double dot = xvel[i][j][k1] * xvel[i][j][k2] + yvel[i][j][k1] * yvel[i][j][k2] +
                       zvel[i][j][k1] * zvel[i][j][k2];
    const double norms =
        std::sqrt(xvel[i][j][k1] * xvel[i][j][k1] + yvel[i][j][k1] * yvel[i][j][k1] +
                  zvel[i][j][k1] * zvel[i][j][k1]) *
        std::sqrt(xvel[i][j][k2] * xvel[i][j][k2] + yvel[i][j][k2] * yvel[i][j][k2] +
                  zvel[i][j][k2] * zvel[i][j][k2]);
    return norms > 0.0 ? dot / norms : 1.0;
}

// Variant 8 in one wet column: the first cell m at or above the layer gives the reference
// velocity (the top cell when the whole column lies inside the layer); the cells below the
// layer whose speed exceeds the profile of the reference get a larger centre coefficient.
void raise_centre_in_column(int i, int j, double*** carried) {
    const double ks = roughness[i][j];
    double height = 0.0;
    int reference = 0;
    for (int k = 2; k <= znumber && reference == 0; k++) {
        height += halfdz[i][j][k];
        if (height >= ks) {
            reference = k;
        }
        height += halfdz[i][j][k];
    }
    if (reference == 2) {
        return; // no cell lies below the layer top
    }
    if (reference == 0) {
        reference = znumber;
    }
    const double refspeed =
        std::max(horizontal_speed(i, j, reference), TOP_SHARE * horizontal_speed(i, j, znumber));
    const double turning = (turning_cosine(i, j, 2, reference) + 2.0) * 0.3333;
    height = 0.0;
    for (int k = 2; k <= znumber; k++) {
        height += halfdz[i][j][k];
        const double speed = horizontal_speed(i, j, k);
        const double mean = 0.5 * (speed + refspeed);
        // Water at rest (mean 0) exceeds no profile; a cell above the layer carries no raise.
        if (k <= reference && height < ks && mean > 0.0) {
            const double excess = turning * (speed - profile(height, ks, 1.0) * refspeed) / mean;
            const double raise = 1.0 + std::max(0.0, excess);
            // A raise is at least 1: 0 marks a cell that carried none, which takes the new one.
            double& kept = carried[i][j][k];
            kept = kept > 0.0 ? kept + RAISE_WEIGHT * (raise - kept) : raise;
            wap[i][j][k] *= kept;
        } else {
            carried[i][j][k] = 0.0;
        }
        height += halfdz[i][j][k];
    }
}

} // namespace

void bedzone_coefficients() {
    if (F189option != 6 && F189option != 7) {
        return;
    }
    const bool secondneighbours = (scheme[EQ_U] == 1 || scheme[EQ_U] == 3) && aee != nullptr;
    each_layer_cell(2, 1.0, [secondneighbours](int i, int j, int k, double z, double ks) {
        const double factor = profile(z, ks, 1.0);
        ae[i][j][k] *= factor;
        aw[i][j][k] *= factor;
        as[i][j][k] *= factor;
        an[i][j][k] *= factor;
        if (secondneighbours) {
            aee[i][j][k] *= factor;
            aww[i][j][k] *= factor;
            ass[i][j][k] *= factor;
            ann[i][j][k] *= factor;
        }
    });
}

void bedzone_resistance() {
    const int variant = F189option;
    if (variant < 10 || variant > 13) {
        return;
    }
    double*** phi = velocity_of(equation);
    const double F = F189value;
    if (variant == 13 || variant == 11) {
        // 13 from the bed cell, 11 above it: rho |phi| A h / ks falling linearly to the top.
        each_layer_cell(variant == 13 ? 2 : 3, 1.0,
                        [phi, F](int i, int j, int k, double z, double ks) {
                            const double layer = ks + HEIGHT_GUARD;
                            wap[i][j][k] += (WATER_DENSITY * std::fabs(phi[i][j][k]) *
                                             planarea[i][j] * halfdz[i][j][k] / layer) *
                                            (1.0 - z / layer) * (1.0 - F);
                        });
    } else if (variant == 12) {
        // A layer of height F ks.
        each_layer_cell(3, F, [phi, F](int i, int j, int k, double z, double ks) {
            const double layer = F * ks + HEIGHT_GUARD;
            wap[i][j][k] += (WATER_DENSITY * std::fabs(phi[i][j][k]) * planarea[i][j] *
                             halfdz[i][j][k] / layer) *
                            (1.0 - z / layer);
        });
    } else {
        each_layer_cell(3, 1.0, [phi, F](int i, int j, int k, double z, double ks) {
            wap[i][j][k] += BEDZONE_DRAG * std::fabs(phi[i][j][k]) * halfdz[i][j][k] *
                            std::sqrt(planarea[i][j]) * (1.0 - F) * (1.0 - z / (ks + HEIGHT_GUARD));
        });
    }
}

void bedzone_relaxed() {
    if (F189option == 5) {
        each_layer_cell(2, 1.0, [](int i, int j, int k, double z, double ks) {
            wap[i][j][k] /= profile(z, ks, 0.25);
        });
    } else if (F189option == 8) {
        double*** carried = bedzoneraise[equation - EQ_U];
        for (int i = 2; i <= xnumber; i++) {
            for (int j = 2; j <= ynumber; j++) {
                if (celltype[i][j][znumber] != 0) {
                    raise_centre_in_column(i, j, carried);
                }
            }
        }
    }
}

void bedzone_correction() {
    if (F189option != 4) {
        return;
    }
    each_layer_cell(2, 1.0, [](int i, int j, int k, double z, double ks) {
        wap[i][j][k] /= profile(z, ks, 0.4);
    });
}

void bedzone_velocity() {
    if (F189option < 1 || F189option > 3) {
        return;
    }
    static constexpr double POWERS[] = {0.0, 1.0, 0.5, 0.2};
    const double power = POWERS[F189option];
    double*** phi = velocity_of(equation);
    each_layer_cell(2, 1.0, [phi, power](int i, int j, int k, double z, double ks) {
        phi[i][j][k] *= profile(z, ks, power);
    });
}
