// Vegetation: the resistance of plants to the flow and the turbulence they make, as sources of
// the momentum, k and epsilon equations computed cell by cell by the plug-in library plantsrc.
//
// The plants are described per column by the file vegdata: four levels L0 <= L1 <= L2 <= L3
// (m), L3 the top of the vegetation, with the first vegetation parameter P0..P3 at them and,
// in B records, four further parameters at the same levels. A cell is in the vegetation when
// the mean level zt of its top face lies below L3; its parameters are interpolated linearly
// between the two levels that bracket zt (the upper one the first level above zt). A column
// without a record keeps its levels at the bed and has no vegetation.
//
// The file is read once per run, on the first call, into the porous level set that the
// porosity reader shares: when the porosity option has loaded that set first, vegdata is not
// read and the vegetation zone follows the porous layer, with all parameters 0.
//
// Where the sources go: the momentum result of the library is an implicit sink (into wap,
// F 115 = 1 or 3) or an explicit force (into source, F 115 = 2; the w equation then gets
// none), scaled by the plan area of the column for A and B records; the k and epsilon results
// go into source.
#include "turbulence/turbulence.h"

#include "common/arrays.h"
#include "common/constants.h"
#include "common/control.h"
#include "common/equation.h"
#include "common/grid.h"
#include "common/log.h"
#include "common/plugin.h"
#include "common/pluginapi.h"
#include "common/runstate.h"
#include "common/textfile.h"

#include <cmath>

namespace {

inline constexpr const char* VEGFILE = "vegdata";

constexpr int NLEVELS = 4;           // levels per column
constexpr int NPARAMETERS = 5;       // vegvalue and vegpar1..vegpar4 per cell
constexpr int B_RECORD_NUMBERS = 24; // levels, values and four groups of four parameters
// Largest value of a V or A record.
constexpr double VEG_VALUE_MAX = 1000.0;
// Added to the level difference of the interpolation so that equal levels never divide by
// zero, m. Where two bracketing levels lie within twice this of each other the guard would
// swamp the difference (and divide by zero at exactly this distance): the exact linear weight
// is taken there.
constexpr double LEVEL_GUARD = 1.0e-6;

// The kinds of records, as vegmode counts them.
constexpr int MODE_NONE = 0;
constexpr int MODE_V = 1;
constexpr int MODE_AB = 2;
constexpr int MODE_MIXED = 3;

// F 115 values whose momentum result goes into wap, and into source.
constexpr int IMPLICIT_SINK = 1;
constexpr int IMPLICIT_SINK_TOO = 3;
constexpr int EXPLICIT_FORCE = 2;

using PlantSource = decltype(computeSourceNavierStoke);

double*** cell_parameter(int p) {
    double*** parameters[NPARAMETERS] = {vegvalue, vegpar1, vegpar2, vegpar3, vegpar4};
    return parameters[p];
}

// Mean level of the top face of cell (i, j, k), m.
double top_level(int i, int j, int k) {
    return 0.25 * (zc[i][j][k] + zc[i][j - 1][k] + zc[i - 1][j][k] + zc[i - 1][j - 1][k]);
}

bool in_vegetation(int i, int j, int k) {
    return PorosityLevel[i][j][3] > top_level(i, j, k);
}

// Interpolation of a column's level values to a cell top zt inside the vegetation (zt < L3):
// value = values[lower] w + values[upper] (1 - w).
struct LevelWeight {
    int lower;
    int upper;
    double w;
};

LevelWeight level_weight(const double* levels, double zt) {
    int upper = 0;
    while (upper < NLEVELS - 1 && !(levels[upper] > zt)) {
        upper++;
    }
    if (upper == 0) {
        // The top face lies below the lowest level (a bed rising across the column): the
        // values of the lowest level hold there.
        return {0, 0, 1.0};
    }
    const int lower = upper - 1;
    const double gap = levels[upper] - levels[lower];
    if (gap <= 2.0 * LEVEL_GUARD) {
        return {lower, upper, (levels[upper] - zt) / gap};
    }
    return {lower, upper, (zt - levels[upper]) / (levels[lower] + LEVEL_GUARD - levels[upper])};
}

double interpolate(const LevelWeight& weight, const double* values) {
    return values[weight.lower] * weight.w + values[weight.upper] * (1.0 - weight.w);
}

// The parameters of every vegetated cell of column (i, j) from the values of its levels;
// groups[0] is the first parameter (vegvalue), groups[1..4] those of B records, or null.
void fill_column(int i, int j, const double* levels, const double* const* groups, int ngroups) {
    for (int k = znumber; k >= 2; k--) {
        const double zt = top_level(i, j, k);
        if (!(levels[3] > zt)) {
            continue;
        }
        const LevelWeight weight = level_weight(levels, zt);
        for (int p = 0; p < ngroups; p++) {
            cell_parameter(p)[i][j][k] = interpolate(weight, groups[p]);
        }
    }
}

// Every column without vegetation: its levels at the bed level of its grid point.
void clear_columns() {
    for (int i = 2; i <= xnumber; i++) {
        for (int j = 2; j <= ynumber; j++) {
            for (int n = 0; n < NLEVELS; n++) {
                PorosityLevel[i][j][n] = zc[i][j][1];
                PorosityBed[i][j][n] = 0.0;
            }
            for (int k = 2; k <= znumber; k++) {
                for (int p = 0; p < NPARAMETERS; p++) {
                    cell_parameter(p)[i][j][k] = 0.0;
                }
            }
        }
    }
}

void note_record_kind(int kind) {
    if (vegmode == MODE_NONE) {
        vegmode = kind;
    } else if (vegmode != kind) {
        vegmode = MODE_MIXED;
    }
}

// Levels (m) of a vegetation record: finite and of the size of a level.
constexpr double VEG_LEVEL_LIMIT = FIELD_MAGNITUDE_LIMIT;

// One record after its letter, read whole (common/textfile.h): "V i j L0..L3 P0..P3" and
// "A ..." alike give the levels and the first parameter at them; "B i j" gives the levels,
// the values and the four further parameters (24 numbers), and the column's cells get their
// parameters at once.
bool read_record(int letter, FILE* file) {
    const bool brecord = letter == 'B';
    const TextRecord record(file, VEGFILE,
                            brecord         ? "B i j L0..L3 P0..P3 and four groups of four"
                            : letter == 'V' ? "V i j L0 L1 L2 L3 P0 P1 P2 P3"
                                            : "A i j L0 L1 L2 L3 P0 P1 P2 P3",
                            2 + (brecord ? B_RECORD_NUMBERS : 2 * NLEVELS),
                            ExitStatus::project_file);
    const int i = record.integer(0, 2, xnumber, "is not a cross-section of the grid (i)");
    const int j = record.integer(1, 2, ynumber, "is not a point of the cross-section (j)");
    note_record_kind(letter == 'V' ? MODE_V : MODE_AB);
    double numbers[B_RECORD_NUMBERS] = {};
    const int count = brecord ? B_RECORD_NUMBERS : 2 * NLEVELS;
    for (int n = 0; n < count; n++) {
        if (n < NLEVELS) {
            numbers[n] = record.real(2 + n, -VEG_LEVEL_LIMIT, VEG_LEVEL_LIMIT,
                                     "cannot be stored as a level (beyond 1e30 m)");
        } else if (n < 2 * NLEVELS) {
            numbers[n] =
                record.real(2 + n, 0.0, VEG_VALUE_MAX, "must lie in 0..1000 (vegetation value)");
        } else {
            numbers[n] = record.real(2 + n, -FIELD_MAGNITUDE_LIMIT, FIELD_MAGNITUDE_LIMIT,
                                     "cannot be stored (beyond 1e30)");
        }
    }
    // The levels of a column rise from the bed to the top of the plants.
    for (int n = 1; n < NLEVELS; n++) {
        if (numbers[n] < numbers[n - 1]) {
            record.refuse(2 + n, "lies below the level before it: L0 <= L1 <= L2 <= L3");
        }
    }
    for (int n = 0; n < NLEVELS; n++) {
        PorosityLevel[i][j][n] = numbers[n];
        PorosityBed[i][j][n] = numbers[NLEVELS + n];
    }
    if (brecord) {
        const double* groups[NPARAMETERS];
        for (int p = 0; p < NPARAMETERS; p++) {
            groups[p] = numbers + NLEVELS * (p + 1);
        }
        fill_column(i, j, numbers, groups, NPARAMETERS);
    }
    return true;
}

// Levels must not fall upward (nor be other than finite numbers): an error that ends the
// process. Values rising upward are only reported.
void check_columns() {
    for (int i = 2; i <= xnumber; i++) {
        for (int j = 2; j <= ynumber; j++) {
            const double* levels = PorosityLevel[i][j];
            for (int n = 1; n < NLEVELS; n++) {
                if (!(std::isfinite(levels[n - 1]) && std::isfinite(levels[n]) &&
                      levels[n - 1] <= levels[n])) {
                    boogie_printf("Error in levels of vegetation, i,j,k=%d %d %d\n", i, j, n);
                    boogie_printf("Values : %e < %e\n", levels[n], levels[n - 1]);
                    noruk_exit(ExitStatus::file_access);
                }
            }
            const double* values = PorosityBed[i][j];
            for (int n = 1; n < NLEVELS; n++) {
                if (values[n] > values[n - 1]) {
                    boogie_printf("Warning, in vegetation values, i,j,k=%d %d %d ", i, j, n);
                    boogie_printf("and k=%d\n", n - 1);
                    boogie_printf("Values : %e < %e\n", values[n - 1], values[n]);
                }
            }
        }
    }
}

// Reads vegdata into the level set and the cell parameters. False when the log cannot be
// opened after reading: nothing is taken then, and the next call reads the file again.
bool read_vegdata() {
    FILE* file = open_text(VEGFILE);
    if (file == nullptr) {
        if (!boogie_printf("Error: vegdata file not found. This file has to exist when using the "
                           "F 115 1 parameter in the control file\n")) {
            boogie_open_failure();
        }
        noruk_exit(ExitStatus::project_file);
    }
    std::fclose(file);
    vegmode = MODE_NONE;
    clear_columns();
    read_records(VEGFILE, "VAB", read_record);
    require_boogie();
    if (vegmode == MODE_MIXED) {
        boogie_printf("Error in vegdata file. It is not allowed to have a mix of V and A data "
                      "sets in the file\n");
        noruk_exit(ExitStatus::project_data);
    }
    check_columns();
    for (int i = 2; i <= xnumber; i++) {
        for (int j = 2; j <= ynumber; j++) {
            const double* values = PorosityBed[i][j];
            fill_column(i, j, PorosityLevel[i][j], &values, 1);
        }
    }
    boogie_printf("Have read vegetation file");
    porosityread = 1;
    return true;
}

// The library's source of cell (i, j, k) for the function `plant`.
double plant_source(PlantSource* plant, int i, int j, int k, double speed) {
    return plant(vegoption, vegmodel, porosityA, speed, 2.0 * planarea[i][j] * halfdz[i][j][k],
                 2.0 * halfdz[i][j][k], vegvalue[i][j][k], kinen[i][j][k], epsilon[i][j][k],
                 vegpar1[i][j][k], vegpar2[i][j][k], vegpar3[i][j][k], vegpar4[i][j][k]);
}

// Applies body(i, j, k) to every vegetated cell, columns in i, j order, each from the top down.
template <class Body> void each_vegetated_cell(Body body) {
    for (int i = 2; i <= xnumber; i++) {
        for (int j = 2; j <= ynumber; j++) {
            for (int k = znumber; k >= 2; k--) {
                if (in_vegetation(i, j, k)) {
                    body(i, j, k);
                }
            }
        }
    }
}

void momentum_sources(PlantSource* plant, double*** velocity) {
    // A and B records give their parameters per square metre of plan.
    const bool perplanarea = vegmode == MODE_AB;
    each_vegetated_cell([=](int i, int j, int k) {
        double result = plant_source(plant, i, j, k, velocity[i][j][k]);
        if (perplanarea) {
            result *= planarea[i][j];
        }
        if (vegoption == IMPLICIT_SINK || vegoption == IMPLICIT_SINK_TOO) {
            // A sink proportional to the velocity: implicit, so it cannot reverse the flow.
            wap[i][j][k] += result;
        } else if (vegoption == EXPLICIT_FORCE) {
            source[i][j][k] += result;
        }
    });
}

void turbulence_sources(PlantSource* plant) {
    each_vegetated_cell([=](int i, int j, int k) {
        const double u = xvel[i][j][k];
        const double v = yvel[i][j][k];
        source[i][j][k] += plant_source(plant, i, j, k, std::sqrt(u * u + v * v));
    });
}

} // namespace

void vegetation() {
    if (porosityread == 0 && !read_vegdata()) {
        return;
    }
    PlantSource* momentum = plugin_bind<PlantSource>(PLANTSRC_LIBRARY, "computeSourceNavierStoke");
    PlantSource* kinensource = plugin_bind<PlantSource>(PLANTSRC_LIBRARY, "computeSourceKinen");
    PlantSource* epsilonsource = plugin_bind<PlantSource>(PLANTSRC_LIBRARY, "computeSourceEpsilon");
    const int eq = equation;
    if (eq == EQ_W && vegoption == EXPLICIT_FORCE) {
        return;
    }
    double*** velocities[3] = {xvel, yvel, zvel};
    if (eq >= EQ_U && eq <= EQ_W) {
        momentum_sources(momentum, velocities[eq - 1]);
    } else if (eq == EQ_KINEN) {
        turbulence_sources(kinensource);
    } else if (eq == EQ_EPSILON) {
        turbulence_sources(epsilonsource);
    }
}
