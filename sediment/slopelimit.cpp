// Slope limiting and bank sliding after the bed levels of the grid points have moved.
//
// A bed steeper than its angle of repose fails: sediment slides from the higher to the lower
// part until the slope is back at the angle, without changing the volume of the bed. One of
// these methods runs, chosen by data sets F 240, F 198 and F 56:
// - the bed-slope limiter with the flow-dependent critical angle (F 240 positive);
// - the bank-failure plug-in bankfail1 (F 198 positive);
// - the pairwise slide (F 56 first value 1..99): along every grid-line segment whose slope
//   exceeds the largest admitted slope S (F 56 second value), the higher point goes down and
//   the lower one up until |z_b - z_a| = S L, the two changes weighted with the plan areas A
//   of the fluid columns around the points so that d_a A_a = d_b A_b;
// - the plane limiter (F 56 first value 200, or 201 with a second, steeper angle for beds at or
//   above their initial level): a bed cell steeper than the critical angle atan(S) gets its
//   four corners on the plane at that angle, keeping its direction, through the mean of the
//   corner levels weighted with the plan area each corner stands for (flattencolumn).
// None of them adds to the accumulated bed change: the transient loops tell the bed layers
// what the slope step moved from the bed levels less that accumulated change.
#include "sediment/sediment.h"

#include "common/arrays.h"
#include "common/control.h"
#include "common/grid.h"
#include "common/plugin.h"
#include "common/runstate.h"
#include "flow3d/flow3d.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr int PAIRWISE_LAST = 99; // F 56 values 1..99: sweeps of the pairwise slide
constexpr int PLANE_ONE_ANGLE = 200;
constexpr int PLANE_TWO_ANGLES = 201;
// Cosine of the steepest critical angle of the plane limiter with two angles (about 31
// degrees), and the factor on the cosine of the first angle that gives the second.
constexpr double DEPOSIT_COSINE = 0.857;
constexpr double DEPOSIT_COSINE_FACTOR = 0.6;
constexpr double NO_AREA = 1e-10;     // m2: a point without fluid columns does not slide
constexpr double FLAT_COLUMN = 1e-10; // m: a grid column without height to stretch

// Moves the bed level of grid point (p, q) by change and stretches its grid levels 1..t-1 in
// proportion to their distance from the top level t, so that level 1 moves like the bed.
void slide_point(int p, int q, double change) {
    double* z = zc[p][q];
    z[0] += change;
    const int top = CellvalueNo != 0 ? levelgrid[p][q] : znumber;
    if (top <= 1) {
        return;
    }
    const double height = z[top] - z[1];
    // A column of no height has no proportions to keep: the next bed update lays it again.
    if (std::fabs(height) < FLAT_COLUMN) {
        return;
    }
    const double stretch = change / height;
    for (int k = 1; k <= top - 1; k++) {
        z[k] += (z[top] - z[k]) * stretch;
    }
}

// Slides the pair of grid points a = (ia, ja) and b = (ib, jb), length apart, back to the
// admitted slope. alongi tells the pass: columns across it must lie inside the grid, columns
// along it count by their cell type (the ghost columns carry no plan area).
void slide_pair(int ia, int ja, int ib, int jb, double length, bool alongi) {
    const double za = zc[ia][ja][0];
    const double zb = zc[ib][jb][0];
    const double excess = std::fabs(zb - za) - slidefactor * length;
    if (!(excess > 0.0)) {
        return;
    }
    const int ilow = alongi ? 0 : 2;
    const int ihigh = alongi ? xnumber + 1 : xnumber;
    const int jlow = alongi ? 2 : 0;
    const int jhigh = alongi ? ynumber : ynumber + 1;
    const double areaa = fluidarea(ia, ja, ilow, ihigh, jlow, jhigh);
    const double areab = fluidarea(ib, jb, ilow, ihigh, jlow, jhigh);
    if (!(std::fabs(areaa) > NO_AREA && std::fabs(areab) > NO_AREA)) {
        return;
    }
    // Equal volumes leave the higher point and reach the lower one: d_b A_b = d_a A_a.
    const double changeb = excess / (areab / areaa + 1.0);
    const double changea = excess - changeb;
    const double sign = zb > za ? -1.0 : 1.0; // b goes down when it is the higher point
    slide_point(ib, jb, sign * changeb);
    slide_point(ia, ja, -sign * changea);
}

void pairwise_slide() {
    for (int sweep = 1; sweep <= slideoption; sweep++) {
        for (int i = 2; i <= xnumber; i++) {
            for (int j = 1; j <= ynumber; j++) {
                slide_pair(i - 1, j, i, j, gridlengthi[i][j], true);
            }
        }
        for (int i = 1; i <= xnumber; i++) {
            for (int j = 2; j <= ynumber; j++) {
                slide_pair(i, j - 1, i, j, gridlengthj[i][j], false);
            }
        }
    }
}

// With two angles a column eroded below its initial bed keeps the angle of F 56, a column at
// or above it (fresh deposits) the steeper angle of cosine min(0.857, 0.6 c). A column is
// judged by the normal of its bed as the pass has left it, and flattencolumn keeps the bed
// volume and lays the moved grid columns again.
void plane_limiter(bool twoangles) {
    if (xnumber == 1 || ynumber == 1) {
        return;
    }
    const double cosine = std::cos(std::atan(slidefactor));
    const double depositcosine = std::min(DEPOSIT_COSINE, DEPOSIT_COSINE_FACTOR * cosine);
    for (int i = 2; i <= xnumber; i++) {
        for (int j = 2; j <= ynumber; j++) {
            double coscrit = cosine;
            if (twoangles) {
                const double initial = bedlevels[0][i][j] + bedlevels[0][i - 1][j] +
                                       bedlevels[0][i - 1][j - 1] + bedlevels[0][i][j - 1];
                const double current =
                    zc[i][j][0] + zc[i - 1][j][0] + zc[i - 1][j - 1][0] + zc[i][j - 1][0];
                coscrit = initial > current ? cosine : depositcosine;
            }
            // The bed face is steeper than the critical angle when its normal is less upright.
            if (coscrit > bednormal(i, j).z) {
                flattencolumn(i, j, coscrit);
            }
        }
    }
}

} // namespace

void computeslide(decltype(computeSlide1)* slide) {
    slide(slideoption2, slideoption, CellvalueNo, xnumber, ynumber, znumber, nsizes, slidefactor,
          ActiveThickness, sedgravity, celltype, levelgrid, xc, yc, zc, planarea, gridlengthi,
          gridlengthj, zdistribution, normk, xvel, yvel, zvel, conc, kinen, BSedDistrib,
          fallvelocity, BedMove, BedMoveSize);
}

void slopelimit() {
    if (slopeoption > 0) {
        bedslope_angles();
        return;
    }
    // The slide limit of a pair of points is the admitted slope times their plan distance. The
    // transient loops lay these lengths at their start, but the quasi-steady method and step B
    // reach the sliding without them, where a length of 0 would level every slope: the plan
    // grid does not move with the bed, so laying them here is cheap and always right.
    if (slideoption2 > 0 || (slideoption >= 1 && slideoption <= PAIRWISE_LAST)) {
        fill_gridlengths();
    }
    if (slideoption2 > 0) {
        // The library may change any array it receives; the grid levels it leaves go into the
        // smoothing and the metric as they are.
        computeslide(plugin_bind<decltype(computeSlide1)>(BANKFAIL1_LIBRARY, "computeSlide1"));
        return;
    }
    if (slideoption2 < 0) {
        return;
    }
    if (slideoption >= 1 && slideoption <= PAIRWISE_LAST) {
        pairwise_slide();
    } else if (slideoption == PLANE_ONE_ANGLE) {
        plane_limiter(false);
    } else if (slideoption == PLANE_TWO_ANGLES) {
        plane_limiter(true);
    }
}
