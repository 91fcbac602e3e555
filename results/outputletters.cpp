// Output variables of the exchange files: the value that a letter of G 24 yields at a node of
// the point zones, how it is printed, and the column values that the Tecplot and VTK files
// share (sieve diameter of a bed layer, porosity at a level, Froude number, depth-averaged
// speed), with the geometry of the nodes.
//
// A node (i, j, k) of the point zones stands for cell (i, j, k): its plan position is the
// centre of column (i, j), the mean of the four corner grid lines i-1..i, j-1..j, so the nodes
// of the boundary columns fall on the outline of the grid (the edge rows of the grid repeat the
// outermost ones). outputvalue gives the values that belong to a grid line (bed level, water
// level, depth, bed change, erodible thickness) at grid line (i, j), as the window's plan view
// draws them at the grid points; nodeoutputvalue, which the exchange files write at the node in
// the middle of the column, gives the column's own: the mean over its four corner lines, the
// bed and surface on which the file's own points stand.
//
// Column values (H the water depth, the sum of the cell heights of k = 2..znumber, m):
//   level 0 of a 3D run  phi_0 = sum_k phi dz_k / H for every cell quantity phi (u, v, w, p, k,
//                        epsilon, diffusivities, concentrations); the speed there is
//                        sqrt(U^2 + V^2) of the averaged components
//   depth-averaged speed U = sum_k |u_h| dz_k / H
//   Froude number        Fr = U / sqrt(g H), of the depth-averaged speed: a plain mean of the
//                        cells' speeds leans to the thin cells of a refined bed layer, where
//                        the water is slowest (12 % low on the bank columns of a meander)
//   sieve diameter       D_S: the cumulative fraction from the finest size, taken at the
//                        middle of each size class, interpolated linearly in the diameter
//   porosity at level L  linear in L between the porosities given at four levels per column
#include "results/results.h"

#include "common/arrays.h"
#include "common/constants.h"
#include "common/control.h"
#include "common/grid.h"
#include "common/runstate.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <string>

namespace {
// Values of smaller magnitude are printed as 0.0: round-off residue of a field at rest.
constexpr double PRINTED_ZERO = 1.0e-14;
// Guards of the interpolation weights against an empty size class and equal porosity levels.
constexpr double EMPTY_CLASSES = 1.0e-20;
constexpr double EQUAL_LEVELS = 1.0e-6;
// Keeps the depth-averaged speed of a dry column at 0 instead of 0/0.
constexpr double DRY_DEPTH = 1.0e-20;
// Porosity values and levels given per column.
constexpr int POROSITY_LAYERS = 4;

// Sum of the half heights of the cells k = 2..znumber of column (i, j): half the depth, m.
double halfdepth(int i, int j) {
    double half = 0.0;
    for (int k = 2; k <= znumber; k++) {
        half += halfdz[i][j][k];
    }
    return half;
}

// The speed of the horizontal velocity shown at level k; at level 0 of a three-dimensional run
// that of the column's depth-averaged velocity, not the mean of the cells' speeds.
double horizontalspeed(int i, int j, int k) {
    const double u = levelvalue(xvel, i, j, k);
    const double v = levelvalue(yvel, i, j, k);
    return std::sqrt(u * u + v * v);
}

bool sedimentsize(int size) {
    return size >= 0 && size <= nsizes;
}

// A water-quality component at node (i, j, k). The water-quality loop sets no ghost cell but
// those of the inflow cross-section (i = 1): the nodes on the bed, the banks, above the surface
// and on the outlet plane take the cell next to them, as a wall with no flux through it and an
// outflow that carries the cell's own value out. A conservative component would otherwise show
// a drop to 0 over the last half cell at every wall.
double wqvalue(int size, int i, int j, int k) {
    if (wqconc == nullptr || size < 0 || size >= nwq) {
        return 0.0;
    }
    const int ic = std::clamp(i, 1, xnumber);
    const int jc = std::clamp(j, 2, ynumber);
    if (k == 0 && !depth_averaged_flow()) {
        return levelvalue(wqconc[size], ic, jc, 0);
    }
    return wqconc[size][ic][jc][std::clamp(k, 2, znumber)];
}

// Grid line 1..last that stands for an index of the edge rows.
int gridrow(int index, int last) {
    return std::clamp(index, 1, last);
}

// What the number in a variable's name shows; levelcomponent: the level, then the water-quality
// component (a %s for its label).
enum class Shows { nothing, level, size, levelsize, levelcomponent };

struct LetterNames {
    char letter;
    Shows shows;
    const char* vtk;     // a data name of the VTK format is one word
    const char* tecplot; // a column title of the Tecplot variables line
};

// The names of the letters; a letter missing here is named "Error". The VTK names of p, c, W,
// H and R join their words with underscores, so that viewers read them as one name.
constexpr LetterNames LETTER_NAMES[] = {
    {'z', Shows::nothing, "Bed_level", "Bed level"},
    {'y', Shows::nothing, "Depth", "Depth"},
    {'x', Shows::nothing, "Temperature_gradient", "Temperature gradient"},
    {'w', Shows::level, "Uz_%d", "Uz %d "},
    {'v', Shows::nothing, "Water_level", "Water level"},
    {'u', Shows::nothing, "Horiz_velocity", "Horiz. velocity"},
    {'V', Shows::nothing, "Horiz_velocity", "Horiz. velocity"},
    {'t', Shows::nothing, "Sediment_thickness", "Sediment thickness"},
    {'s', Shows::nothing, "Bed_movement", "Bed movement"},
    {'r', Shows::nothing, "Roughness", "Roughness"},
    {'q', Shows::levelcomponent, "Water_Quality_%d_%s", "Water Quality %d %s"},
    {'p', Shows::level, "Pressure_%d", "Pressure %d "},
    {'m', Shows::nothing, "Bed_shear", "Bed shear"},
    {'l', Shows::nothing, "Bed_sediment_thickness", "Bed sediment thickness"},
    {'k', Shows::level, "Turbulent_k_%d", "Turbulent k %d "},
    {'i', Shows::nothing, "No_cells_vertical_direction", "No. cells vertical direction"},
    {'h', Shows::nothing, "Roughness/Depth", "Roughness/Depth"},
    {'f', Shows::size, "Bed_sediment_fraction_size_%d", "Bed sediment fraction, size %d"},
    {'e', Shows::nothing, "Epsilon", "Epsilon"},
    {'d', Shows::level, "Eddy-viscosity_%d", "Eddy-viscosity %d "},
    {'c', Shows::levelsize, "Sediment_conc_lev_%d_size_%d", "Sediment conc. lev %d size %d"},
    {'b', Shows::nothing, "Bed_form_height", "Bed form height"},
    {'a', Shows::nothing, "D50", "D50"},
    {'W', Shows::level, "Residual_vertical_velocity_%d", "Residual vertical velocity %d "},
    {'H', Shows::level, "Residual_horizontal_velocity_%d", "Residual horizontal velocity %d "},
    {'R', Shows::level, "Residual_pressure_%d", "Residual pressure %d "},
    {'P', Shows::level, "Porosity_%d", "Porosity %d "},
    {'L', Shows::nothing, "Top_sediment_layer_thickness", "Top sediment layer thickness"},
    {'K', Shows::level, "Residual_k_%d", "Residual k %d "},
    {'F', Shows::nothing, "Froude_number", "Froude number"},
    {'E', Shows::level, "Residual_epsilon_%d", "Residual epsilon %d "},
    {'D', Shows::nothing, "Depth-averaged_velocity", "Depth-averaged velocity"},
    {'A', Shows::nothing, "D90", "D90"},
};
} // namespace

PlanPoint columncentre(int i, int j) {
    return {0.25 * (xc[i][j] + xc[i - 1][j] + xc[i - 1][j - 1] + xc[i][j - 1]),
            0.25 * (yc[i][j] + yc[i - 1][j] + yc[i - 1][j - 1] + yc[i][j - 1])};
}

bool nearestcolumn(double x, double y, double reach, int& inear, int& jnear) {
    double nearest = reach;
    bool found = false;
    for (int i = 2; i <= xnumber; i++) {
        for (int j = 2; j <= ynumber; j++) {
            const PlanPoint centre = columncentre(i, j);
            const double distance = std::hypot(centre.x - x, centre.y - y);
            if (distance < nearest) {
                nearest = distance;
                inear = i;
                jnear = j;
                found = true;
            }
        }
    }
    return found;
}

double levelpoint(int i, int j, int k) {
    return 0.25 * (zc[i][j][k] + zc[i - 1][j][k] + zc[i - 1][j - 1][k] + zc[i][j - 1][k]);
}

double cellcentre(int i, int j, int k) {
    return 0.5 * (levelpoint(i, j, k - 1) + levelpoint(i, j, k));
}

double nodelevel(int i, int j, int k) {
    if (k == 0) {
        return 0.5 * (levelpoint(i, j, 1) + levelpoint(i, j, znumber));
    }
    if (k == 1) {
        return levelpoint(i, j, 1);
    }
    if (k >= znumber + 1) {
        return levelpoint(i, j, znumber);
    }
    return cellcentre(i, j, k);
}

void showrecordsize(const PlotpointRecord& record) {
    if (record.letter != 'q') {
        plotsize = record.size;
    }
}

double sievediameter(double*** layer, int i, int j, double fraction) {
    // Walk from the finest size upwards; each class counts at its middle, so the sum passes
    // the fraction between the midpoints of classes n+1 and n.
    if (nsizes < 1) {
        return 0.0;
    }
    double cumulative = 0.0;
    int n = nsizes;
    for (;;) {
        cumulative += 0.5 * layer[n][i][j];
        if (cumulative > fraction || n == 1) {
            break;
        }
        cumulative += 0.5 * layer[n][i][j];
        n--;
    }
    if (nsizes == 1 || n == nsizes) {
        return diameter[nsizes];
    }
    if (cumulative < fraction) {
        return diameter[1]; // the fractions never reach it: the coarsest size
    }
    // Weight of the finer class n+1: 1 at its midpoint, 0 at the midpoint of class n.
    double weight =
        2.0 * (cumulative - fraction) / (layer[n][i][j] + EMPTY_CLASSES + layer[n + 1][i][j]);
    if (!(weight > 0.0)) {
        weight = 0.0; // also a weight that is not a number
    } else if (weight > 1.0) {
        weight = 1.0;
    }
    return weight * diameter[n + 1] + (1.0 - weight) * diameter[n];
}

double porosityatlevel(int i, int j, double level) {
    if (PorosityBed == nullptr || PorosityLevel == nullptr) {
        return 0.0; // no porous layers in this run
    }
    const double* levels = PorosityLevel[i][j];
    const double* porosity = PorosityBed[i][j];
    if (!(levels[POROSITY_LAYERS - 1] > level)) {
        return 0.0; // above the porous layers
    }
    int c = 0;
    while (!(levels[c] > level)) {
        c++;
    }
    if (c == 0) {
        // Below the lowest given level nothing is known beneath: the lowest layer's porosity
        // holds down to the bed.
        return porosity[0];
    }
    const double weight = (level - levels[c]) / (levels[c - 1] + EQUAL_LEVELS - levels[c]);
    return weight * porosity[c - 1] + (1.0 - weight) * porosity[c];
}

double depthaveragedspeed(int i, int j) {
    double weighted = 0.0;
    for (int k = 2; k <= znumber; k++) {
        weighted += horizontalspeed(i, j, k) * halfdz[i][j][k];
    }
    return weighted / (halfdepth(i, j) + DRY_DEPTH);
}

double froudenumber(int i, int j) {
    const double depth = 2.0 * halfdepth(i, j);
    if (!(depth > 0.0) || znumber < 2) {
        return 0.0; // a dry column (and the corner columns of the grid) has no wave speed
    }
    return depthaveragedspeed(i, j) / std::sqrt(GRAVITY * depth);
}

double levelvalue(double*** field, int i, int j, int k) {
    // Level 0 of a three-dimensional run is no cell: the pressure correction of the level by
    // continuity (F 36 1) leaves the mass defect of the column's top cell (kg/s) in w there,
    // and no three-dimensional step writes u, v, p, k or epsilon there (they stay 0, or what a
    // results file or a depth-averaged step left). The depth-averaged flow keeps its own
    // column values there.
    if (k != 0 || depth_averaged_flow()) {
        return field[i][j][k];
    }
    // Every cell of the water column counts by its height, the top cell included: a plain
    // mean would weigh the thin cells of a refined bed layer as much as the thick ones above.
    double height = 0.0;   // half the depth, m
    double weighted = 0.0; // the field times m
    double sum = 0.0;
    for (int kc = 2; kc <= znumber; kc++) {
        height += halfdz[i][j][kc];
        weighted += field[i][j][kc] * halfdz[i][j][kc];
        sum += field[i][j][kc];
    }
    if (height > 0.0) {
        return weighted / height;
    }
    return znumber > 1 ? sum / (znumber - 1) : 0.0;
}

double outputvalue(char letter, int size, int i, int j, int k) {
    const int Z = znumber;
    switch (letter) {
    case 'z':
        return zc[i][j][0];
    case 'y':
        return zc[i][j][Z] - zc[i][j][0];
    case 'v':
        return zc[i][j][Z];
    case 't':
        // Erodible sediment above the fixed bed. The bed levels are kept for the grid points
        // 1..xnumber, 1..ynumber only: the edge rows of the boundary columns repeat the
        // outermost ones, as the coordinates do.
        return zc[i][j][0] - bedlevels[3][gridrow(i, xnumber)][gridrow(j, ynumber)];
    case 's':
        return zc[i][j][0] - bedlevels[0][gridrow(i, xnumber)][gridrow(j, ynumber)];
    case 'r':
        return roughness[i][j];
    case 'm':
        // Bed shear stress (N/m2): the field that the flow, the results reader or the
        // bed-formula plug-in last filled, which the sediment steps and the plots read. The
        // nodes of the boundary columns stand on the outline of the grid, where no flow
        // computation gives a shear (the banks never, the ends not before the first flow): they
        // show the column inside, next to them.
        return bedshear[std::clamp(i, 2, xnumber)][std::clamp(j, 2, ynumber)];
    case 'h':
        return BedMove[i][j];
    case 'l':
        // Sediment of the two bed layers, active and inactive (entry 0 of each holds its
        // thickness, m): what the bed can still give up.
        return BSedDistrib != nullptr && InactiveDistrib != nullptr
                   ? BSedDistrib[0][i][j] + InactiveDistrib[0][i][j]
                   : 0.0;
    case 'L':
        // The active layer, which exchanges with the flow, m.
        return BSedDistrib != nullptr ? BSedDistrib[0][i][j] : 0.0;
    case 'b':
        return bedformheight[i][j];
    case 'f':
        return sedimentsize(size) ? BSedDistrib[size][i][j] : 0.0;
    case 'j':
        return sedimentsize(size) ? InactiveDistrib[size][i][j] : 0.0;
    case 'a':
        return sievediameter(BSedDistrib, i, j, 0.5);
    case 'J':
        return sievediameter(InactiveDistrib, i, j, 0.5);
    case 'F':
        return froudenumber(i, j);
    case 'D':
        return depthaveragedspeed(i, j);
    case 'w':
        return levelvalue(zvel, i, j, k);
    case 'u':
        return horizontalspeed(i, j, k);
    case 'p':
        return levelvalue(pressure, i, j, k);
    case 'k':
        return levelvalue(kinen, i, j, k);
    case 'e':
        return levelvalue(epsilon, i, j, k);
    case 'd':
        return levelvalue(turbvisc, i, j, k);
    case 'c':
        return sedimentsize(size) ? levelvalue(conc[size], i, j, k) : 0.0;
    case 'q':
        return wqvalue(size, i, j, k);
    case 'I':
        return 0.001 * levelvalue(vertvisc, i, j, k); // kg/(m s) to m2/s
    case 'P':
        return porosityatlevel(i, j, levelpoint(i, j, k));
    default:
        return 0.0;
    }
}

double nodeoutputvalue(char letter, int size, int i, int j, int k) {
    switch (letter) {
    case 'z':
    case 'y':
    case 'v':
    case 's':
    case 't':
        return 0.25 * (outputvalue(letter, size, i, j, k) + outputvalue(letter, size, i - 1, j, k) +
                       outputvalue(letter, size, i - 1, j - 1, k) +
                       outputvalue(letter, size, i, j - 1, k));
    default:
        return outputvalue(letter, size, i, j, k);
    }
}

void write_outputvalue(FILE* out, double value) {
    if (std::fabs(value) < PRINTED_ZERO) {
        std::fputs(" 0.0", out);
        return;
    }
    std::fputc(' ', out);
    write_number(out, value, std::chars_format::general, '\0');
}

void write_number(FILE* out, double value, std::chars_format form, char separator) {
    char text[400]; // a fixed-point DBL_MAX has 309 digits before the point
    char* end = std::to_chars(text, text + sizeof text - 1, value, form, 6).ptr;
    if (separator != '\0') {
        *end++ = separator;
    }
    std::fwrite(text, 1, static_cast<std::size_t>(end - text), out);
}

// The label of water-quality component n in a variable's name: its Q 0 name, or "component n".
// A VTK data name is one word and a Tecplot title stands in quotes, so blanks become
// underscores in the VTK name, and quotes and the escape character % of the VTK reader become
// underscores in both.
namespace {
std::string componentlabel(int n, NameStyle style) {
    std::string label;
    if (n >= 0 && n < WQ_NAMES && wqname[n][0] != '\0') {
        label = wqname[n];
    } else {
        label = "component " + std::to_string(n);
    }
    for (char& c : label) {
        if (c == '"' || c == '%' || (style == NameStyle::vtk && c == ' ')) {
            c = '_';
        }
    }
    return label;
}
} // namespace

std::string outputname(char letter, int level, int size, NameStyle style) {
    for (const LetterNames& names : LETTER_NAMES) {
        if (names.letter != letter) {
            continue;
        }
        const char* format = style == NameStyle::vtk ? names.vtk : names.tecplot;
        char name[80];
        switch (names.shows) {
        case Shows::nothing:
            return format;
        case Shows::level:
            std::snprintf(name, sizeof name, format, level);
            return name;
        case Shows::size:
            std::snprintf(name, sizeof name, format, size);
            return name;
        case Shows::levelsize:
            std::snprintf(name, sizeof name, format, level, size);
            return name;
        case Shows::levelcomponent:
            std::snprintf(name, sizeof name, format, level, componentlabel(size, style).c_str());
            return name;
        }
    }
    return "Error";
}
