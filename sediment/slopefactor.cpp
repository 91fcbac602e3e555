// Bed-slope reduction of the critical shear stress of every bed column.
//
// A grain on a bed inclined at the angle a to the horizontal needs less shear to move than on
// a flat bed: gravity pulls it partly down the slope and presses it less onto the bed. With
// the angle of repose phi the factor on the critical shear stress is
//     K = cos(a) sqrt(1 - tan^2(a) / tan^2(phi))
// (Lane 1953, for a grain on a side slope), taken here with phi = 0.942 rad (54 degrees) and
// tan(a) / tan(phi) held at 0.9 or below, so that a bed at or beyond the angle of repose keeps
// cos(a) sqrt(0.19) of its critical shear instead of none. The bed angle comes from the unit
// normal of the bed face: cos(a) is its vertical component.
#include "sediment/sediment.h"

#include "common/arrays.h"
#include "common/grid.h"

#include <algorithm>
#include <cmath>

namespace {
constexpr double REPOSE_ANGLE = 0.942;  // rad
constexpr double MAX_SLOPE_RATIO = 0.9; // largest tan(a) / tan(phi) that counts
} // namespace

void slopefactor() {
    const double tanrepose = std::tan(REPOSE_ANGLE);
    for (int i = 2; i <= xnumber; i++) {
        for (int j = 2; j <= ynumber; j++) {
            // A unit normal rounded a hair beyond 1 must still give a flat bed, and an
            // overturned face (normal pointing down) no square root of a negative number.
            const double cosangle = std::clamp(normk[i][j][1][2], -1.0, 1.0);
            const double angle = std::acos(cosangle);
            const double ratio = std::min(std::fabs(std::tan(angle)) / tanrepose, MAX_SLOPE_RATIO);
            bedslopefactor[i][j] = std::cos(angle) * std::sqrt(1.0 - ratio * ratio);
        }
    }
    // The ghost cross-sections at the inflow and outflow ends take no slope effect.
    for (int j = 2; j <= ynumber; j++) {
        bedslopefactor[1][j] = 1.0;
        bedslopefactor[xnumber + 1][j] = 1.0;
    }
}
