// Plot variables: what each letter of plotvar shows in the plan view and the cross-section.
// Three letters have a picture of their own ('g' the grid, 'V' velocity arrows, 'S' the
// bed-composition numbers); every other known letter is a scalar quantity drawn as contour
// lines with a title that names it, its unit and the range of the contour values.
//
// Cell values. The quantities that vary in the vertical (velocities, pressure, k, epsilon,
// diffusivities, concentrations, vegetation, stresses) are read per cell: in the plan view at
// the level plotlevel, in the cross-section at every level. The bed quantities of the plan view
// are read at the bed column; five of them (bed level, water level, depth, bed change since
// the start, erodible thickness) are levels of the grid points and belong to grid point (i, j).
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
// is that letter's (results/outputletters.cpp).
#include "ui/ui.h"

#include "common/arrays.h"
#include "common/constants.h"
#include "common/control.h"
#include "common/grid.h"
#include "common/uistate.h"
#include "results/results.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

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

// Stress components that the run has allocated.
int stresscomponents() {
    if (stresscomp == nullptr) {
        return 0;
    }
    return static_cast<int>(field_extents(&stresscomp).at(0));
}

// Angle from the bed velocity to the surface velocity of column (i, j), degrees.
double secondaryangle(int i, int j) {
    const double ub = xvel[i][j][2];
    const double vb = yvel[i][j][2];
    const double us = xvel[i][j][znumber];
    const double vs = yvel[i][j][znumber];
    const double cross = ub * vs - vb * us;
    const double lengths = std::sqrt((ub * ub + vb * vb) * (us * us + vs * vs) + RESTING_SPEEDS);
    return std::asin(std::clamp(cross / lengths, -1.0, 1.0)) * ANGLE_DEGREES;
}

template <class... Values> std::string format(const char* pattern, Values... values) {
    std::snprintf(plotlabel, PLOTLABEL_SIZE, pattern, values...);
    return plotlabel;
}

// Titles of the letters: which values follow the format.
enum class Shows { range, levelrange, levelsizerange };
struct Title {
    char letter;
    const char* format;
    Shows shows;
};

constexpr Title TITLES[] = {
    {'u', "Horiz. velocity, %s %d, min=%7.4lf m/s, max=%7.4lf m/s", Shows::levelrange},
    {'w', "Vert. velocity, %s %d, min=%7.4lf m/s, max=%7.4lf m/s", Shows::levelrange},
    {'p', "Pressure, %s %d, min=%10.3e, max=%10.3e", Shows::levelrange},
    {'k', "Turb. kin. en., %s %d, min=%10.3e, max=%10.3e", Shows::levelrange},
    {'d', "Horizontal diffusivity, %s %d, min=%10.3e, max=%10.3e", Shows::levelrange},
    {'I', "Vertical diffusivity, %s %d, min=%10.3e, max=%10.3e", Shows::levelrange},
    {'c', "Concentration, %s %d, size %d, min=%10.3e, max=%10.3e", Shows::levelsizerange},
    {'W', "Vegetation parameter, min=%9.4le , max=%9.4le ", Shows::range},
    {'z', "Bed levels, min=%7.2lf m, max=%7.2lf m", Shows::range},
    {'v', "Water levels, min=%7.2lf m, max=%7.2lf m", Shows::range},
    {'y', "Depth, min=%7.2lf m, max=%7.2lf m", Shows::range},
    {'s', "Bed level changes, min=%7.4lf m, max=%7.4lf m", Shows::range},
    {'h', "Bed level changes, min=%7.4lf m, max=%7.4lf m", Shows::range},
    {'t', "Bed sediment thickness, min=%8.3lf m, max=%8.3lf m", Shows::range},
    {'m', "Bed shear stress, min=%7.2lf N/m2, max=%7.2lf N/m2", Shows::range},
    {'r', "Roughness, min=%8.5lf m, max=%8.5lf m", Shows::range},
    {'b', "Bed form height, min=%8.5lf m, max=%8.5lf m", Shows::range},
    {'A', "Bed sediment sieve D90, min=%8.6lf m, max=%8.6lf m", Shows::range},
    {'P', "Porosity, min=%5.3lf, max=%5.3lf", Shows::range},
    {'F', "Froude number, min=%6.3lf, max=%6.3lf", Shows::range},
    {'D', "Depth-averaged velocity, min=%7.4lf m/s, max=%7.4lf m/s", Shows::range},
    {'C', "Secondary current angle, min=%7.4lf , max=%7.4lf ", Shows::range},
};

// The Reynolds stresses T11..T33 (components 0..8) and the extra sources (10..12).
constexpr const char* STRESS_NAMES[] = {"T11", "T12", "T13", "T21", "T22",
                                        "T23", "T31", "T32", "T33"};
constexpr const char* SOURCE_DIRECTIONS[] = {"x", "y", "z"};
constexpr int FIRST_SOURCE = 10;
} // namespace

bool letterdataexists(char letter) {
    switch (letter) {
    case 'q':
        return wqconc != nullptr && plotwq >= 0 && plotwq < nwq;
    case 'c':
        return conc != nullptr && plotsize >= 0 && plotsize <= nsizes;
    case 'W':
        return vegvalue != nullptr;
    case 'T':
        return plotstress >= 0 && plotstress < stresscomponents();
    default:
        return true;
    }
}

bool gridpointletter(char letter) {
    return letter != '\0' && std::strchr("zvyst", letter);
}

bool sectionletter(char letter) {
    return letter != '\0' && std::strchr("uwpkedIcqWT", letter);
}

bool planletter(char letter) {
    return sectionletter(letter) || (letter != '\0' && std::strchr("zvysthmrbAfjaJPFDC", letter));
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
        return eddyvisc[i][j][k] / WATER_DENSITY;
    case 'W':
        return vegvalue != nullptr ? vegvalue[i][j][k] : 0.0;
    case 'T':
        return (plotstress >= 0 && plotstress < stresscomponents())
                   ? stresscomp[plotstress][i][j][k]
                   : 0.0;
    default:
        return 0.0;
    }
}

double planvalue(char letter, int i, int j) {
    if (sectionletter(letter)) {
        return cellvalue(letter, i, j, readlevel());
    }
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
        return 0.0;
    }
}

std::string plottitle(char letter, int number, const char* place) {
    // The range shown is that of the contour values in use, not of the field.
    const int last = std::clamp(ncontour, 1, CONTOUR_VALUES) - 1;
    const double minimum = contourvalue[0];
    const double maximum = contourvalue[last];
    switch (letter) {
    case 'e':
        return format(TurbulenceModel == 15 || TurbulenceModel == 16
                          ? "Omega, %s %d, min=%10.3e, max=%10.3e"
                          : "Epsilon, %s %d, min=%10.3e, max=%10.3e",
                      place, number, minimum, maximum);
    case 'q': {
        const int component = std::clamp(plotwq, 0, WQ_NAMES - 1);
        return format("%30s, min=%12e, max=%12e", wqname[component], minimum, maximum);
    }
    case 'T':
        if (plotstress >= 0 && plotstress < 9) {
            return format("Reynolds stresses %s, min=%9.6le , max=%9.6le ",
                          STRESS_NAMES[plotstress], minimum, maximum);
        }
        if (plotstress >= FIRST_SOURCE && plotstress < FIRST_SOURCE + 3) {
            return format("Extra source term %s-direction, min=%9.6le , max=%9.6le ",
                          SOURCE_DIRECTIONS[plotstress - FIRST_SOURCE], minimum, maximum);
        }
        return ""; // no component of that number is shown
    case 'f':
    case 'j':
        // A size shows its fraction in percent, size 0 the layer's thickness.
        if (plotsize > 0) {
            return format(letter == 'f' ? "Active layer bed sediment fraction %d, min=%14.6lf %c, "
                                          "max=%14.6lf %c"
                                        : "Inactive layer bed sediment fraction %d, min=%8.6lf %c, "
                                          "max=%8.6lf %c",
                          plotsize, 100.0 * minimum, '%', 100.0 * maximum, '%');
        }
        return format(
            letter == 'f'
                ? "Thickness of bed sediment active layer, min=%14.6le m, max=%14.6le m"
                : "Thickness of bed sediment inactive layer, min=%14.6le m, max=%14.6le m",
            minimum, maximum);
    case 'a':
    case 'J':
        return format(letter == 'a'
                          ? "Active layer bed sediment sieve D%d, min=%8.6lf m, max=%8.6lf m"
                          : "Inactive layer bed sediment sieve D%d, min=%8.6lf m, max=%8.6lf m",
                      static_cast<int>(100.0 * sievefraction), minimum, maximum);
    default:
        break;
    }
    for (const Title& title : TITLES) {
        if (title.letter != letter) {
            continue;
        }
        switch (title.shows) {
        case Shows::range:
            return format(title.format, minimum, maximum);
        case Shows::levelrange:
            return format(title.format, place, number, minimum, maximum);
        case Shows::levelsizerange:
            return format(title.format, place, number, plotsize, minimum, maximum);
        }
    }
    return "";
}
