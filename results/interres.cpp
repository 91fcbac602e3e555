// Interpolated results: the computed fields at plan positions listed in the input file
// `interpol`, written to `interres`.
//
// Output modes of F 48: 1 the bed level at each position, 2 vertical profiles of u, v, w, k
// and epsilon, 3 vertical profiles of the concentration of every sediment size, 4 the
// positions are only located; 19 a time series, one line of depth-averaged concentrations
// appended per time-tagged position whose tag meets the simulated time.
//
// Horizontal interpolation is by inverse distance (Shepard 1968) over four neighbours, with
// weights 1/(d + 1e-6): the guard keeps a position that falls on a neighbour finite, and the
// normalised weights reproduce a constant field exactly. The bed level (mode 1) is weighted
// over the four corner grid points of the nearest column; the profiles and the time series
// over the four columns around the nearest grid point, with d measured to the columns' corner
// means. The levels of a profile are those of the nearest grid line's cell centres, from the
// water surface (k = znumber+1) down to the bed (k = 1); the values at those two ends are the
// boundary cells above and below the water column.
//
// The depth-averaged concentration of the time series is the half-height weighted mean of
// the interpolated column, c = sum(halfdz c) / sum(halfdz), a volume mean over cells of equal
// plan area.
#include "results/results.h"

#include "common/arrays.h"
#include "common/atomicfile.h"
#include "common/control.h"
#include "common/grid.h"
#include "common/log.h"
#include "common/runstate.h"
#include "common/textfile.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

namespace {
// The position list holds at most this many entries (1..INTERPOL_LIMIT).
constexpr int INTERPOL_LIMIT = INTERPOL_SIZE - 1;
// Start distance of the nearest-neighbour search, m: a position farther from every candidate
// finds none.
constexpr double SEARCH_START = 10000.0;
constexpr double SEARCH_START_SERIES = 1.0e6;
// Added to each distance of the inverse-distance weights, m.
constexpr double WEIGHT_DISTANCE_GUARD = 1.0e-6;
// Time tags at or below this are untagged positions, s.
constexpr double UNTAGGED_TIME = 0.001;
// Half width of the time window in which a tagged position is written, s.
constexpr double TIME_WINDOW = 0.1;
// Depth-averaged concentrations below this are written as " 0.0".
constexpr double SERIES_ZERO_CONCENTRATION = 2.0e-15;
constexpr double UNTAGGED = -1.0;
// Guards the division by the depth of a dry column, m.
constexpr double DEPTH_GUARD = 1.0e-30;

// Largest magnitude of a coordinate or a time tag of interpol, m or s: that of every field a
// file may give (a position of another coordinate system is far below it and found outside).
constexpr double POSITION_LIMIT = FIELD_MAGNITUDE_LIMIT;

struct Position {
    double time = UNTAGGED;
    double x = 0.0;
    double y = 0.0;
};

// Reads the positions of interpol whole, before one is kept: records M x y (untagged) and
// T t x y (time-tagged), each on a line of its own, other text a comment (common/textfile.h:
// a capital starts a record only as a word of its own). A number that is not finite or not a
// number in full, a record cut short or with a value too many, or a position beyond the 999
// the list holds, refuses the file with the file, the line and the value: a position read in
// part would give profiles at a place the user never named, and a position dropped none at
// all. The time series (series) keeps only the T positions. The cause of a refusal is
// returned (empty when none), and then nothing is kept; nothing is kept either unless store is
// set. opened tells whether there is such a file, count how many positions it gives.
std::string interpol_positions(bool series, bool store, bool& opened, std::size_t& count) {
    std::vector<Position> positions;
    std::string refusal;
    opened = read_records("interpol", "MT", [&](int letter, FILE* file) {
                 const bool tagged = letter == 'T';
                 const TextRecord record(file, "interpol", tagged ? "T t x y" : "M x y",
                                         tagged ? 3 : 2, ExitStatus::file_value, &refusal);
                 const char* rule = "lies beyond +-1e30 (a plan position, m, or a "
                                    "time tag, s)";
                 Position p;
                 int n = 0;
                 if (tagged) {
                     p.time = record.real(n++, -POSITION_LIMIT, POSITION_LIMIT, rule);
                 }
                 p.x = record.real(n++, -POSITION_LIMIT, POSITION_LIMIT, rule);
                 p.y = record.real(n, -POSITION_LIMIT, POSITION_LIMIT, rule);
                 if (record.refused()) {
                     return false;
                 }
                 if (series && !tagged) {
                     return true;
                 }
                 if (static_cast<int>(positions.size()) == INTERPOL_LIMIT) {
                     refusal = file_rule_text(
                         "interpol", record.line(), std::string(1, static_cast<char>(letter)),
                         "starts a position beyond the " + std::to_string(INTERPOL_LIMIT) +
                             " that the list holds");
                     return false;
                 }
                 positions.push_back(p);
                 return true;
             }).opened;
    count = positions.size();
    for (std::size_t n = 0; refusal.empty() && store && n < positions.size(); n++) {
        ninterpol++;
        interpoltime[ninterpol] = positions[n].time;
        interpolx[ninterpol] = positions[n].x;
        interpoly[ninterpol] = positions[n].y;
    }
    return refusal;
}

// The positions of interpol kept for the writers; the run ends on a refused file. False when
// there is no such file; the positions the file gives through count.
bool read_positions(bool series, bool store = true, std::size_t* count = nullptr) {
    bool opened = false;
    std::size_t given = 0;
    const std::string fault = interpol_positions(series, store, opened, given);
    if (!fault.empty()) {
        refuse_records("interpol", fault, ExitStatus::file_value);
    }
    if (count != nullptr) {
        *count = given;
    }
    return opened;
}

bool writes_interres() {
    return (resultformat >= 1 && resultformat <= 4) || resultformat == 19;
}

// Profiles and bed levels (modes 1 to 4): untagged positions always, tagged ones within the
// time window (its edges included).
bool profile_time(int p) {
    const double tag = interpoltime[p];
    return tag <= UNTAGGED_TIME || std::fabs(simtime - tag) <= TIME_WINDOW;
}

// Time series (mode 19): tagged positions strictly inside the time window.
bool series_time(int p) {
    const double tag = interpoltime[p];
    return tag > UNTAGGED_TIME && std::fabs(simtime - tag) < TIME_WINDOW;
}

double inverse_distance(double x, double y, double px, double py) {
    return 1.0 / (std::hypot(px - x, py - y) + WEIGHT_DISTANCE_GUARD);
}

// Four neighbours of a position and their inverse-distance weights.
struct Neighbours {
    bool found = false; // some candidate lay nearer than the start distance
    int i = 0;          // the nearest column (mode 1) or grid point (the other modes)
    int j = 0;
    int ni[4] = {0, 0, 0, 0};
    int nj[4] = {0, 0, 0, 0};
    double weight[4] = {0.0, 0.0, 0.0, 0.0};
    double weightsum = 0.0;
};

// Mode 1: the column whose centre is nearest (the first of equally near columns in the order
// i outer, j inner), weighted over its four corner grid points.
Neighbours corners_of_nearest_column(double x, double y) {
    Neighbours near;
    near.found = nearestcolumn(x, y, SEARCH_START, near.i, near.j);
    if (!near.found) {
        return near;
    }
    const int ci[4] = {near.i, near.i - 1, near.i, near.i - 1};
    const int cj[4] = {near.j, near.j, near.j - 1, near.j - 1};
    for (int c = 0; c < 4; c++) {
        near.ni[c] = ci[c];
        near.nj[c] = cj[c];
        near.weight[c] = inverse_distance(x, y, xc[ci[c]][cj[c]], yc[ci[c]][cj[c]]);
        near.weightsum += near.weight[c];
    }
    return near;
}

// Modes 2 to 4 and 19: the nearest grid point (the first of equally near points), weighted
// over the four columns that meet at it.
Neighbours columns_around_nearest_point(double x, double y, double start) {
    Neighbours near;
    double best = start;
    for (int i = 1; i <= xnumber + 1; i++) {
        for (int j = 1; j <= ynumber + 1; j++) {
            const double distance = std::hypot(xc[i][j] - x, yc[i][j] - y);
            if (distance < best) {
                best = distance;
                near.found = true;
                near.i = i;
                near.j = j;
            }
        }
    }
    return near;
}

// A grid point with a column on each side in both directions: the four columns around it are
// interior columns.
bool inside(const Neighbours& near) {
    return near.found && near.i >= 2 && near.i <= xnumber - 1 && near.j >= 2 &&
           near.j <= ynumber - 1;
}

void weigh_columns(Neighbours& near, double x, double y) {
    const int ci[4] = {near.i, near.i + 1, near.i, near.i + 1};
    const int cj[4] = {near.j, near.j, near.j + 1, near.j + 1};
    for (int c = 0; c < 4; c++) {
        const PlanPoint centre = columncentre(ci[c], cj[c]);
        near.ni[c] = ci[c];
        near.nj[c] = cj[c];
        near.weight[c] = inverse_distance(x, y, centre.x, centre.y);
        near.weightsum += near.weight[c];
    }
}

// Weighted mean of a cell field at level k over the four columns.
double interpolate(const Neighbours& near, double*** field, int k) {
    double sum = 0.0;
    for (int c = 0; c < 4; c++) {
        sum += near.weight[c] * field[near.ni[c]][near.nj[c]][k];
    }
    return sum / near.weightsum;
}

// Level of profile value k on the nearest grid line: the water surface for the cell above
// the column, the bed for the cell below, otherwise the middle of the grid levels k-1 and k.
double profile_level(const Neighbours& near, int k) {
    double* const levels = zc[near.i][near.j];
    if (k == znumber + 1) {
        return levels[znumber];
    }
    if (k == 1) {
        return levels[1];
    }
    return 0.5 * (levels[k] + levels[k - 1]);
}

std::string not_inside(int p) {
    char text[128];
    std::snprintf(text, sizeof text, "M %lf %lf not inside geometry\n", interpolx[p], interpoly[p]);
    return text;
}

// Mode 1: one line with the bed level interpolated from the four corners.
void write_bed_level(FILE* out, int p, const Neighbours& near) {
    double bed = 0.0;
    for (int c = 0; c < 4; c++) {
        bed += near.weight[c] / near.weightsum * zc[near.ni[c]][near.nj[c]][0];
    }
    std::fprintf(out, "M %lf %lf %lf\n", interpolx[p], interpoly[p], bed);
}

// Mode 2: the velocity components, k and epsilon from the surface down to the bed.
void write_flow_profile(FILE* out, int p, const Neighbours& near) {
    std::fprintf(out, "M %lf %lf\n", interpolx[p], interpoly[p]);
    std::fputs("Level  U  V  W  k  epsilon\n", out);
    for (int k = znumber + 1; k >= 1; k--) {
        std::fprintf(out, "%lf %lf %lf %lf %lf %lf\n", profile_level(near, k),
                     interpolate(near, xvel, k), interpolate(near, yvel, k),
                     interpolate(near, zvel, k), interpolate(near, kinen, k),
                     interpolate(near, epsilon, k));
    }
}

// Mode 3: a profile per sediment size, size 0 being the sum over the sizes.
void write_concentration_profiles(FILE* out, int p, const Neighbours& near) {
    for (int s = 0; s <= nsizes; s++) {
        std::fprintf(out, "C %lf %lf, size = %d\n", interpolx[p], interpoly[p], s);
        for (int k = znumber + 1; k >= 1; k--) {
            std::fprintf(out, "%lf %e\n", profile_level(near, k), interpolate(near, conc[s], k));
        }
    }
}

// Mode 19: time, position and the depth-averaged concentration of every size.
std::string series_line(int p, const Neighbours& near) {
    double depthsum = 0.0;
    for (int k = 2; k <= znumber; k++) {
        for (int c = 0; c < 4; c++) {
            depthsum += near.weight[c] * halfdz[near.ni[c]][near.nj[c]][k];
        }
    }
    const double halfdepth = depthsum / near.weightsum + DEPTH_GUARD;
    char text[128];
    std::snprintf(text, sizeof text, "MT %lf %lf %lf", interpoltime[p], interpolx[p], interpoly[p]);
    std::string line = text;
    for (int s = 0; s <= nsizes; s++) {
        double loadsum = 0.0;
        for (int k = 2; k <= znumber; k++) {
            for (int c = 0; c < 4; c++) {
                const int i = near.ni[c];
                const int j = near.nj[c];
                loadsum += near.weight[c] * halfdz[i][j][k] * conc[s][i][j][k];
            }
        }
        const double mean = loadsum / near.weightsum / halfdepth;
        if (mean < SERIES_ZERO_CONCENTRATION) {
            line += " 0.0";
        } else {
            std::snprintf(text, sizeof text, " %le", mean);
            line += text;
        }
    }
    return line + "\n";
}

[[noreturn]] void interres_failure() {
    const int error = errno;
    output_failure("cannot open file 'interres' ", error);
    noruk_exit(ExitStatus::file_access);
}

void append_interres(const std::string& text) {
    if (!append_complete(state_file("interres").c_str(), text)) {
        interres_failure();
    }
}
} // namespace

void writeres_interres() {
    const int mode = resultformat;
    if (ninterpol == 0) {
        // A missing interpol gives a file without positions; it is looked for again next time.
        read_positions(false);
    }
    AtomicFile file(state_file("interres").c_str());
    if (!file.is_open()) {
        interres_failure();
    }
    FILE* out = file.get();
    for (int p = 1; p <= ninterpol; p++) {
        if (!profile_time(p)) {
            continue;
        }
        const double x = interpolx[p];
        const double y = interpoly[p];
        if (mode == 1) {
            // The bed level has no outside test: every position takes its nearest column.
            // Only a position beyond the search distance from every column has none, and is
            // reported so rather than given a level from no column.
            const Neighbours near = corners_of_nearest_column(x, y);
            if (!near.found) {
                std::fputs(not_inside(p).c_str(), out);
                continue;
            }
            write_bed_level(out, p, near);
            continue;
        }
        Neighbours near = columns_around_nearest_point(x, y, SEARCH_START);
        if (!inside(near)) {
            std::fputs(not_inside(p).c_str(), out);
            break;
        }
        weigh_columns(near, x, y);
        if (mode == 2) {
            write_flow_profile(out, p, near);
        } else if (mode == 3) {
            write_concentration_profiles(out, p, near);
        }
    }
    if (!file.commit()) {
        interres_failure();
    }
}

bool writeres_interrestime() {
    if (ninterpol == 0) {
        if (!read_positions(true)) {
            set_statustext("Error opening interpol file");
            return false;
        }
        // A new series starts with its header line.
        AtomicFile file(state_file("interres").c_str());
        if (!file.is_open()) {
            interres_failure();
        }
        std::fputs("Time  x   y  conc\n", file.get());
        if (!file.commit()) {
            interres_failure();
        }
    }
    for (int p = 1; p <= ninterpol; p++) {
        if (!series_time(p)) {
            continue;
        }
        Neighbours near =
            columns_around_nearest_point(interpolx[p], interpoly[p], SEARCH_START_SERIES);
        if (!inside(near)) {
            append_interres(not_inside(p));
            break;
        }
        weigh_columns(near, interpolx[p], interpoly[p]);
        append_interres(series_line(p, near));
        set_statustext_done("have written interres file  ");
    }
    return true;
}

void check_interpol() {
    if (writes_interres() && ninterpol == 0) {
        // Read through and dropped: the writer reads the list at its first call, as a run
        // that finds the file later does. A file without a position the mode takes gives an
        // interres without values: the user must hear of it.
        std::size_t count = 0;
        if (read_positions(resultformat == 19, false, &count) && count == 0) {
            notice("interpol: the file holds no position %s: interres will hold no values",
                   resultformat == 19 ? "T t x y (the time series of F 48 19 takes no M)"
                                      : "M x y or T t x y");
        }
    }
}

std::string interpol_fault() {
    if (!writes_interres() || ninterpol != 0) {
        return "";
    }
    bool opened = false;
    std::size_t count = 0;
    return interpol_positions(resultformat == 19, false, opened, count);
}
