// Plot variables: what each letter of plotvar shows in the plan view and the cross-section.
// Three letters have a picture of their own ('g' the grid, 'V' velocity arrows, 'S' the
// bed-composition numbers); every other known letter is a scalar quantity drawn as contour
// lines with a title that names it, its unit and the range of the contour values.
//
// The value of each letter at a cell or a column is shared with the Tecplot exports of the
// plots (results/plotvalues.cpp).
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
template <class... Values> std::string format(const char* pattern, Values... values) {
    printnumbers(plotlabel, PLOTLABEL_SIZE, pattern, values...);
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

// The extra sources, components FIRST_MOMENTUM_SOURCE on.
constexpr const char* SOURCE_DIRECTIONS[] = {"x", "y", "z"};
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

std::string plottitle(char letter, int number, const char* place) {
    // The range shown is that of the contour values in use, not of the field.
    const int last = std::clamp(ncontour, 1, CONTOUR_VALUES) - 1;
    const double minimum = contourvalue[0];
    const double maximum = contourvalue[last];
    switch (letter) {
    case 'e':
        return format(komega_model() ? "Omega, %s %d, min=%10.3e, max=%10.3e"
                                     : "Epsilon, %s %d, min=%10.3e, max=%10.3e",
                      place, number, minimum, maximum);
    case 'q': {
        const int component = std::clamp(plotwq, 0, WQ_NAMES - 1);
        return format("%30s, min=%12e, max=%12e", wqname[component], minimum, maximum);
    }
    case 'T':
        if (plotstress >= 0 && plotstress < STRESS_TENSOR_COMPONENTS) {
            return format("Reynolds stresses %s, min=%9.6le , max=%9.6le ",
                          STRESS_NAMES[plotstress], minimum, maximum);
        }
        if (plotstress >= FIRST_MOMENTUM_SOURCE && plotstress < FIRST_MOMENTUM_SOURCE + 3) {
            return format("Extra source term %s-direction, min=%9.6le , max=%9.6le ",
                          SOURCE_DIRECTIONS[plotstress - FIRST_MOMENTUM_SOURCE], minimum, maximum);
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
