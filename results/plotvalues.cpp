// Values of the plotted variable: what a letter of plotvar shows at a cell or a column, shared by
// the painters of the window and the Tecplot exports of the plots.
//
// The quantities that vary in the vertical (velocities, pressure, k, epsilon, diffusivities,
// concentrations, vegetation, stresses) are read per cell: in the plan view at the level
// plotlevel, in a vertical slice at every level. The bed quantities of the plan view are read
// at the bed column; five of them (bed level, water level, depth, bed change since the start,
// erodible thickness) are levels of the grid points and belong to grid point (i, j).
//
// Derived values of a column (sums over the cells k = 2..znumber, dz the cell height):
//   depth-averaged speed    U = sum |u_h| dz / H                      (m/s)
//   Froude number           Fr = mean |u_h| / sqrt(g H)
//   secondary current angle the signed angle (degrees) from the bed velocity to the surface
//                           velocity, asin of their cross product over the product of their
//                           lengths; positive when the surface flow is turned anticlockwise
//   sieve diameter          the diameter at which the grain fractions, summed from the finest
//                           size and taken at the middle of each class, reach sievefraction
//   porosity                linear between the four porosity levels of the column, at the
//                           mean level of the plotted grid level over the column's corners
// Where a letter shows the same quantity as an output letter of the exchange files, its value
// is that letter's (outputletters.cpp).
#include "results/results.h"

#include "common/arrays.h"
#include "common/constants.h"
#include "common/control.h"
#include "common/grid.h"
#include "common/uistate.h"

#include <algorithm>
#include <cmath>

namespace {
// Degrees per radian of the secondary current angle, as the program has always printed it
// (slightly above 180/pi).
constexpr double ANGLE_DEGREES = 57.29746936176985;
// Keeps the angle of a column at rest at 0 instead of 0/0.
constexpr double RESTING_SPEEDS = 1e-20;

// The level at which a plan view reads its cell quantities, held to the cells that the arrays
// have (ghost levels included), so that a level from the control file cannot read past them.
int readlevel() {
    return std::clamp(plotlevel, 0, znumber + 1);
}
} // namespace

int stresscomponents() {
    if (stresscomp == nullptr) {
        return 0;
    }
    return static_cast<int>(field_extents(&stresscomp).at(0));
}

double secondaryangle(int i, int j) {
    const double ub = xvel[i][j][2];
    const double vb = yvel[i][j][2];
    const double us = xvel[i][j][znumber];
    const double vs = yvel[i][j][znumber];
    const double cross = ub * vs - vb * us;
    const double lengths = std::sqrt((ub * ub + vb * vb) * (us * us + vs * vs) + RESTING_SPEEDS);
    return std::asin(std::clamp(cross / lengths, -1.0, 1.0)) * ANGLE_DEGREES;
}

double cellvalue(char letter, int i, int j, int k) {
    switch (letter) {
    case 'u':
    case 'w':
    case 'p':
    case 'k':
    case 'e':
    case 'I':
        return outputvalue(letter, 0, i, j, k);
    case 'c':
        return outputvalue(letter, plotsize, i, j, k);
    case 'q':
        return outputvalue(letter, plotwq, i, j, k);
    case 'd':
        // The effective diffusivity is dynamic, kg/(m s); shown as m2/s.
        return levelvalue(eddyvisc, i, j, k) / WATER_DENSITY;
    case 'W':
        return vegvalue != nullptr ? levelvalue(vegvalue, i, j, k) : 0.0;
    case 'T':
        return (plotstress >= 0 && plotstress < stresscomponents())
                   ? levelvalue(stresscomp[plotstress], i, j, k)
                   : 0.0;
    default:
        return 0.0;
    }
}

double profilevalue(char letter, int i, int j, int k) {
    return letter == 'd' ? turbvisc[i][j][k] : cellvalue(letter, i, j, k);
}

// The cell quantities are read at the plotted level; cellvalue gives 0 for the letters that no
// case names.
double planvalue(char letter, int i, int j) {
    switch (letter) {
    case 'z':
    case 'v':
    case 'y':
    case 's':
    case 't':
    case 'h':
    case 'r':
    case 'b':
    case 'F':
    case 'D':
        return outputvalue(letter, 0, i, j, 0);
    case 'f':
    case 'j':
        return outputvalue(letter, plotsize, i, j, 0);
    case 'P':
        // At the mean level of the plotted grid level over the column's corners.
        return outputvalue(letter, 0, i, j, std::clamp(plotlevel, 0, znumber));
    case 'm':
        return bedshear[i][j];
    case 'A':
        return d90bed[i][j];
    case 'a':
        return sievediameter(BSedDistrib, i, j, sievefraction);
    case 'J':
        return sievediameter(InactiveDistrib, i, j, sievefraction);
    case 'C':
        return secondaryangle(i, j);
    default:
        return cellvalue(letter, i, j, readlevel());
    }
}
