// The output files of the output modes against the plain run's result: interpolated positions,
// habitat tables, the force summary, Tecplot, VTK and profile files.
#include "sweepcase.h"

#include <array>

namespace sweep {

// ---- Output files against the plain run's result ----

// The points of an output file as a table: the names of its columns and one row of numbers per
// point, its position (x, y, level in m) in the first three columns.
struct PointTable {
    std::vector<std::string> names;
    std::vector<std::vector<double>> rows;

    int column(const std::string& name) const {
        const auto at = std::find(names.begin(), names.end(), name);
        return at == names.end() ? -1 : static_cast<int>(at - names.begin());
    }
};

// The rows of numbers of a text file that have `count` numbers, after its first `skip` lines.
std::vector<std::vector<double>> number_rows(const std::string& name, std::size_t count,
                                             std::size_t skip) {
    std::vector<std::vector<double>> rows;
    const std::vector<std::string> lines = lines_of(read_file(name));
    for (std::size_t n = skip; n < lines.size(); n++) {
        std::istringstream in(lines[n]);
        std::vector<double> row;
        std::string word;
        double value = 0.0;
        while (in >> word && is_number(word, value)) {
            row.push_back(value);
        }
        if (row.size() == count && !(in >> word)) {
            rows.push_back(std::move(row));
        }
    }
    return rows;
}

// A Tecplot ASCII point zone (tecplot3.dat, tecplot2.dat): the names of its VARIABLES line, the
// rows that follow its ZONE line. Empty when the file or either line is missing.
PointTable read_tecplot_zone(const std::string& name) {
    PointTable table;
    if (!file_exists(name)) {
        return table;
    }
    const std::vector<std::string> lines = lines_of(read_file(name));
    std::size_t zone = 0;
    for (std::size_t n = 0; n < lines.size() && zone == 0; n++) {
        if (lines[n].rfind("VARIABLES=", 0) == 0) {
            std::string quoted;
            std::istringstream in(lines[n].substr(10));
            while (std::getline(in, quoted, ',')) {
                table.names.push_back(quoted.size() >= 2 ? quoted.substr(1, quoted.size() - 2)
                                                         : quoted);
            }
        } else if (lines[n].rfind("ZONE", 0) == 0) {
            zone = n + 1;
        }
    }
    if (zone > 0 && !table.names.empty()) {
        table.rows = number_rows(name, table.names.size(), zone);
    }
    return table;
}

// `tecplot` (F 48 7): a bare table of nine numbers a line, the cell centre (m), u, v, w (m/s),
// p (N/m2), k (m2/s2) and epsilon (m2/s3).
PointTable read_tecplot_table() {
    PointTable table;
    if (file_exists("tecplot")) {
        table.names = {"X", "Y", "Z", "U", "V", "W", "P", "K", "EPS"};
        table.rows = number_rows("tecplot", 9, 0);
    }
    return table;
}

// A legacy VTK file as VTK's own reader (the one ParaView uses) reads it: tests/sweep/
// vtk_points.py writes what the reader found as a table. A file the reader refuses is a finding.
PointTable read_vtk_with_reader(const std::string& name, Findings& findings) {
    PointTable table;
    if (!file_exists(name)) {
        return table;
    }
    const std::string out = name + ".points";
    const std::string command = std::string(NORUK_READER_PYTHON) +
                                " -B " NORUK_SOURCE_DIR "/tests/sweep/vtk_points.py " + name + " " +
                                out + " 2> " + name + ".reader";
    if (std::system(command.c_str()) != 0 || !file_exists(out)) {
        findings.push_back(
            name + ": VTK's reader did not read it: " + first_line(read_file(name + ".reader")));
        return table;
    }
    const std::vector<std::string> lines = lines_of(read_file(out));
    if (lines.size() < 2) {
        return table;
    }
    std::istringstream in(lines[1]);
    std::string word;
    while (in >> word) {
        table.names.push_back(word);
    }
    table.rows = number_rows(out, table.names.size(), 2);
    std::filesystem::remove(out); // no exchange file of its own for the finite-number check
    return table;
}

// An interior column of koosurf: its plan centre (the mean of its four corners, m), the mean bed
// and water level of the corners and the range of the corner levels (m).
struct PlanColumn {
    int i = 0, j = 0;
    double x = 0.0, y = 0.0, bed = 0.0, level = 0.0, lowest = 0.0, highest = 0.0;
};

std::vector<PlanColumn> plan_columns(const Grid& grid) {
    std::vector<PlanColumn> columns;
    if (grid.empty()) {
        return columns;
    }
    const int xnumber = grid.rbegin()->first.first;
    int ynumber = 0;
    for (const auto& [key, p] : grid) {
        ynumber = std::max(ynumber, key.second);
    }
    for (int i = 2; i <= xnumber; i++) {
        for (int j = 2; j <= ynumber; j++) {
            PlanColumn c;
            c.i = i;
            c.j = j;
            c.lowest = INFINITY;
            c.highest = -INFINITY;
            for (auto [a, b] : {std::pair{i - 1, j - 1}, {i, j - 1}, {i, j}, {i - 1, j}}) {
                const GridPoint& p = grid.at({a, b});
                c.x += 0.25 * p.x;
                c.y += 0.25 * p.y;
                c.bed += 0.25 * p.bed;
                c.level += 0.25 * p.level;
                c.lowest = std::min(c.lowest, p.level);
                c.highest = std::max(c.highest, p.level);
            }
            columns.push_back(c);
        }
    }
    return columns;
}

// ---- Files of the output modes that interpolate at positions (F 48 1, 3, 4, 19), of the
// habitat table (F 48 5) and of the force summary (F 48 20) ----
//
// Each value is recomputed from what the run wrote: the grid of koosurf, conres.new, `result`,
// and the positions of interpol. The interpolation is Shepard's inverse-distance mean
// (weights 1/(d + 1e-6)) over four neighbours: for the bed level the four corners of the column
// whose centre lies nearest, for the profiles and the series the four columns that meet at the
// grid point nearest the position. A value read from the neighbouring row or line of cells, a
// transposed index or a field written in place of another moves the value by the difference
// between neighbouring cells (a bed falling 1 mm per metre along the channel and up to 0.14 m
// per metre across the valley; a concentration profile falling by a fifth per level), far beyond
// the printed digits each check allows.

// A position of interpol: its time tag (negative: none) and plan coordinates (m).
struct Position {
    double tag = -1.0;
    double x = 0.0, y = 0.0;
};

// The positions of interpol in the order of the file: M x y untagged, T t x y tagged.
std::vector<Position> interpol_positions() {
    std::vector<Position> positions;
    std::istringstream in(read_file("interpol"));
    std::string letter;
    while (in >> letter) {
        Position p;
        if (letter == "M" && in >> p.x >> p.y) {
            positions.push_back(p);
        } else if (letter == "T" && in >> p.tag >> p.x >> p.y) {
            positions.push_back(p);
        }
    }
    return positions;
}

// Tags at or below a millisecond mark an untagged position (the interpolating writer's rule).
bool untagged(const Position& p) {
    return p.tag <= 0.001;
}

// Four neighbours of a position with their inverse-distance weights (not normalised).
struct Shepard {
    bool found = false;
    int i = 0, j = 0; // the nearest grid point, or the nearest column (the bed level)
    std::array<std::pair<int, int>, 4> at{};
    std::array<double, 4> weight{};
    double sum() const { return weight[0] + weight[1] + weight[2] + weight[3]; }
};

double shepard_weight(double x, double y, double px, double py) {
    return 1.0 / (std::hypot(px - x, py - y) + 1e-6);
}

// The bed level's neighbours: the corners of the column whose centre is nearest (strictly
// nearer replaces, columns in the order i, then j).
Shepard corners_of_nearest_column(const Grid& grid, double x, double y) {
    Shepard near;
    double best = INFINITY;
    for (const PlanColumn& c : plan_columns(grid)) {
        const double d = std::hypot(c.x - x, c.y - y);
        if (d < best) {
            best = d;
            near.found = true;
            near.i = c.i;
            near.j = c.j;
        }
    }
    near.at = {std::pair{near.i, near.j},
               {near.i - 1, near.j},
               {near.i, near.j - 1},
               {near.i - 1, near.j - 1}};
    for (int n = 0; near.found && n < 4; n++) {
        const GridPoint& p = grid.at(near.at[n]);
        near.weight[n] = shepard_weight(x, y, p.x, p.y);
    }
    return near;
}

// The profiles' and the series' neighbours: the four columns around the nearest grid point,
// found only when all four are interior columns (the grid point is not on the boundary).
Shepard columns_around_nearest_point(const Grid& grid, double x, double y) {
    Shepard near;
    double best = INFINITY;
    int xnumber = 0, ynumber = 0;
    for (const auto& [key, p] : grid) {
        xnumber = std::max(xnumber, key.first);
        ynumber = std::max(ynumber, key.second);
        const double d = std::hypot(p.x - x, p.y - y);
        if (d < best) {
            best = d;
            near.i = key.first;
            near.j = key.second;
        }
    }
    near.found = near.i >= 2 && near.i <= xnumber - 1 && near.j >= 2 && near.j <= ynumber - 1;
    near.at = {std::pair{near.i, near.j},
               {near.i + 1, near.j},
               {near.i, near.j + 1},
               {near.i + 1, near.j + 1}};
    for (int n = 0; near.found && n < 4; n++) {
        const auto [cx, cy] = column_centre(grid, near.at[n].first, near.at[n].second);
        near.weight[n] = shepard_weight(x, y, cx, cy);
    }
    return near;
}

// The Shepard mean over the four neighbours of a value given per column (i, j): the one rule of
// every interpolating mode, held to the profiles of the flow and of the concentrations alike.
template <class Value> double shepard_mean(const Shepard& near, Value value) {
    double sum = 0.0;
    for (int c = 0; c < 4; c++) {
        sum += near.weight[c] * value(near.at[c].first, near.at[c].second);
    }
    return sum / near.sum();
}

// At most three findings of one file, each under the file's name.
struct FileFindings {
    std::string file;
    Findings& findings;
    int count = 0;
    void operator()(const std::string& text) {
        if (count++ < 3) {
            findings.push_back(file + ": " + text);
        }
    }
};

// BED LEVELS (F 48 1). interres holds one line "M x y z" per position, in the order of
// interpol, with z the Shepard mean of the bed of koosurf at the four corners of the nearest
// column. Tolerance 3e-6 m: the six decimals of the file and of koosurf's levels and plan
// positions (the bed varies by less than a metre per metre). A row or line of corners one off,
// corners transposed or a weight of the wrong corner moves the level by a cell's bed fall,
// a decimetre across the terrain valley of the row.
void check_bed_levels_file(const Grid& grid, Findings& findings) {
    FileFindings report{"interres", findings};
    std::vector<Position> expected;
    for (const Position& p : interpol_positions()) {
        if (untagged(p)) {
            expected.push_back(p);
        }
    }
    const std::vector<std::string> lines = lines_of(read_file("interres"));
    if (lines.size() != expected.size()) {
        report(fmt("%.0f lines for %.0f positions", lines.size(), expected.size()));
    }
    for (std::size_t n = 0; n < std::min(lines.size(), expected.size()); n++) {
        const Position& p = expected[n];
        double x = NAN, y = NAN, bed = NAN;
        const Shepard near = corners_of_nearest_column(grid, p.x, p.y);
        if (std::sscanf(lines[n].c_str(), "M %lf %lf %lf", &x, &y, &bed) != 3 ||
            !(std::fabs(x - p.x) <= 1e-6 && std::fabs(y - p.y) <= 1e-6) || !near.found) {
            report("line " + std::to_string(n + 1) + " is not the bed level of " +
                   fmt("(%.6g, %.6g): ", p.x, p.y) + lines[n]);
            continue;
        }
        double level = 0.0;
        for (int c = 0; c < 4; c++) {
            level += near.weight[c] * grid.at(near.at[c]).bed;
        }
        level /= near.sum();
        if (!(std::fabs(bed - level) <= 3e-6)) {
            report(fmt("the bed at (%.6g, %.6g) is ", p.x, p.y) +
                   fmt("%.6f m, the corners of its column give %.6f m", bed, level));
        }
    }
}

// POSITIONS LOCATED (F 48 4). The mode writes nothing for a position inside the grid; the first
// position whose nearest grid point of koosurf lies on the boundary (no column beyond it on one
// side) gets the line "M x y not inside geometry" and ends the list. interres holds exactly
// that. A boundary test one line off, or a list that goes on past an outside position, writes
// other lines.
void check_located_file(const Grid& grid, Findings& findings) {
    FileFindings report{"interres", findings};
    std::vector<std::string> expected;
    for (const Position& p : interpol_positions()) {
        if (untagged(p) && !columns_around_nearest_point(grid, p.x, p.y).found) {
            char line[128];
            std::snprintf(line, sizeof line, "M %f %f not inside geometry", p.x, p.y);
            expected.push_back(line);
            break;
        }
    }
    const std::vector<std::string> lines = lines_of(read_file("interres"));
    if (lines != expected) {
        report(fmt("%.0f lines, %.0f expected (", lines.size(), expected.size()) +
               (expected.empty() ? std::string("none") : expected.front()) +
               "), the first: " + (lines.empty() ? std::string("none") : lines.front()));
    }
}

// The level (m) of profile value k on the vertical line of grid point (i, j): the water surface
// for the cell above the water (Z + 1), the bed for the cell below it (1), between them the
// middle of the grid levels k - 1 and k of G 3's distribution.
// The upward unit normal of the bed of column (i, j): the cross product of its two diagonals.
// Its horizontal part points down the slope.
std::array<double, 3> bed_normal(const Grid& grid, int i, int j) {
    const GridPoint& p = grid.at({i, j});
    const GridPoint& q = grid.at({i - 1, j - 1});
    const GridPoint& a = grid.at({i, j - 1});
    const GridPoint& b = grid.at({i - 1, j});
    const double ax = a.x - b.x, ay = a.y - b.y, az = a.bed - b.bed;
    const double bx = p.x - q.x, by = p.y - q.y, bz = p.bed - q.bed;
    const double cx = ay * bz - az * by, cy = az * bx - ax * bz, cz = ax * by - ay * bx;
    const double n = std::sqrt(cx * cx + cy * cy + cz * cz) * (cz < 0.0 ? -1.0 : 1.0);
    return {cx / n, cy / n, cz / n};
}

double profile_level(const Setting& s, const GridPoint& p, int k, int Z) {
    const auto distribution = s.control.all("G 3");
    if (distribution.empty() || static_cast<int>(distribution.back().size()) != Z) {
        return NAN;
    }
    const std::vector<double>& percent = distribution.back();
    auto level = [&](int l) { return p.bed + percent[l - 1] / 100.0 * (p.level - p.bed); };
    return k == Z + 1 ? p.level : k == 1 ? p.bed : 0.5 * (level(k) + level(k - 1));
}

// The values of every cell of conres.new (the sum of the sizes, then each size).
using Conres = std::map<std::tuple<int, int, int>, std::vector<double>>;

Conres conres_cells() {
    Conres conres;
    for (const ConresRecord& r : read_conres()) {
        conres[{r.i, r.j, r.k}] = r.values;
    }
    return conres;
}

// Concentration of size `size` (0: the sum) in cell (i, j, k) of conres.new; NaN where it has
// none.
double conres_value(const Conres& conres, int i, int j, int k, int size) {
    const auto found = conres.find({i, j, k});
    return found == conres.end() || found->second.size() <= static_cast<std::size_t>(size)
               ? NAN
               : found->second[static_cast<std::size_t>(size)];
}

// CONCENTRATION PROFILES (F 48 3). Per position a block per size s = 0..nsizes (0 the sum of
// the sizes), "C x y, size = s" and a line "level c" for k = Z + 1 down to 1. Each c is the
// Shepard mean of the four columns around the nearest grid point at that level in conres.new
// of the same run (both written at its end), within 1e-5 of the largest of the four (the file's
// seven digits, conres.new's) and 1e-12 (the cells beyond the bed and the surface, which
// conres.new does not hold, within 0 and the bound of BEDCONC); each level that of the nearest
// grid point's line in koosurf within 3e-6 m. A size or level one off moves c by the Rouse
// profile's fall between levels or between sizes; a transposed column, by the development
// along the channel.
void check_concentration_profiles_file(const Setting& s, const Grid& grid, Findings& findings) {
    FileFindings report{"interres", findings};
    const Conres conres = conres_cells();
    const int Z = static_cast<int>(s.control.value("G 1", 2, 0.0));
    const int nsizes = static_cast<int>(s.control.value("G 1", 3, 1.0));
    const double ceiling = s.control.value("F 55", 0, 0.3) + largest_inflow_conc();
    const std::vector<std::string> lines = lines_of(read_file("interres"));
    std::vector<Position> expected;
    for (const Position& p : interpol_positions()) {
        if (untagged(p)) {
            expected.push_back(p);
        }
    }
    std::size_t n = 0;
    for (const Position& p : expected) {
        const Shepard near = columns_around_nearest_point(grid, p.x, p.y);
        if (!near.found) {
            break;
        }
        for (int size = 0; size <= nsizes; size++) {
            double x = NAN, y = NAN;
            int written = -1;
            if (n >= lines.size() ||
                std::sscanf(lines[n].c_str(), "C %lf %lf, size = %d", &x, &y, &written) != 3 ||
                written != size || !(std::fabs(x - p.x) <= 1e-6 && std::fabs(y - p.y) <= 1e-6)) {
                report(fmt("no profile of size %.0f at (%.6g, %.6g)", size, p.x, p.y));
                return;
            }
            n++;
            for (int k = Z + 1; k >= 1; k--, n++) {
                double level = NAN, value = NAN;
                if (n >= lines.size() ||
                    std::sscanf(lines[n].c_str(), "%lf %lf", &level, &value) != 2) {
                    report(fmt("the profile of size %.0f at (%.6g, %.6g) is cut short", size, p.x,
                               p.y));
                    return;
                }
                const double height = profile_level(s, grid.at({near.i, near.j}), k, Z);
                if (!(std::fabs(level - height) <= 3e-6)) {
                    report(fmt("level %.0f of the profile at (%.6g, %.6g) ", k, p.x, p.y) +
                           fmt("lies at %.6f m, its grid line's at %.6f m", level, height));
                }
                double largest = 0.0;
                const double mean = shepard_mean(near, [&](int i, int j) {
                    const double cell = conres_value(conres, i, j, k, size);
                    largest = std::max(largest, std::fabs(cell));
                    return cell;
                });
                if (k == 1 || k == Z + 1) {
                    // The cells beyond the bed and the surface, which conres.new does not hold.
                    if (!(value >= 0.0 && value <= ceiling)) {
                        report(fmt("size %.0f at (%.6g, %.6g) ", size, p.x, p.y) +
                               fmt("level %.0f: %.6g outside 0 .. %.6g", k, value, ceiling));
                    }
                } else if (!(std::fabs(value - mean) <= 1e-5 * largest + 1e-12)) {
                    report(fmt("size %.0f at (%.6g, %.6g) ", size, p.x, p.y) +
                           fmt("level %.0f: %.6g, conres.new gives %.6g", k, value, mean));
                }
            }
        }
    }
    if (n == 0) {
        report("no profile written");
    }
}

// CONCENTRATION SERIES (F 48 19). interres starts with its header; every time-tagged position
// adds one line "MT t x y c0 c1 ..." when the run passes its tag (within 0.1 s), at each call of
// the writer within that time. The file is a record of the writer's calls, not one value per
// tag: t is the position's tag, not the time of the state, and a step shorter than the window's
// 0.2 s writes the tag once per step inside it, each line with the state of its step. The writer
// runs at every step and once more after the last, so the tag met by the last step has its line
// twice, the same state byte for byte, which a plot draws as one point; dropping only that
// repeat would not make the file one line per tag.
// Every concentration lies between 0 and the largest a cell may hold (F 55 above the largest
// inflow concentration, the bound of BEDCONC), and at the tag of the run's end it is the depth
// mean (weighted by the cell heights of koosurf and G 3) of the Shepard mean of the four columns
// around the nearest grid point in conres.new of that end, within 1e-5 of it and 2e-15 (below
// which the file writes 0.0). A depth mean taken over the wrong cells (the bed or the top one
// left out: the bed cell carries twice the mean), or of the wrong column, leaves that.
void check_concentration_series_file(const Setting& s, const Grid& grid, Findings& findings) {
    FileFindings report{"interres", findings};
    const Conres conres = conres_cells();
    const int Z = static_cast<int>(s.control.value("G 1", 2, 0.0));
    const int nsizes = static_cast<int>(s.control.value("G 1", 3, 1.0));
    const double ceiling = s.control.value("F 55", 0, 0.3) + largest_inflow_conc();
    const std::vector<std::string> lines = lines_of(read_file("interres"));
    if (lines.empty() || lines.front().rfind("Time", 0) != 0) {
        report("no header line");
        return;
    }
    std::vector<Position> tagged;
    for (const Position& p : interpol_positions()) {
        if (!untagged(p)) {
            tagged.push_back(p);
        }
    }
    std::size_t n = 1;
    for (const Position& p : tagged) {
        if (p.tag > s.endtime + 0.1) {
            continue;
        }
        std::istringstream in(n < lines.size() ? lines[n] : std::string());
        std::string mt;
        double t = NAN, x = NAN, y = NAN;
        std::vector<double> values(static_cast<std::size_t>(nsizes) + 1, NAN);
        in >> mt >> t >> x >> y;
        for (double& v : values) {
            in >> v;
        }
        // The call after the last step repeats the last step's line unchanged (see above).
        const std::string line = n < lines.size() ? lines[n] : std::string();
        for (n++; n < lines.size() && lines[n] == line;) {
            n++;
        }
        if (!in || mt != "MT" || !(std::fabs(t - p.tag) <= 1e-6) ||
            !(std::fabs(x - p.x) <= 1e-6 && std::fabs(y - p.y) <= 1e-6)) {
            report(fmt("no line of the tag %.6g at (%.6g, ", p.tag, p.x) + fmt("%.6g)", p.y));
            return;
        }
        for (double v : values) {
            if (!(v >= 0.0 && v <= ceiling)) {
                report(fmt("a concentration %.6g at the tag %.6g ", v, p.tag) +
                       fmt("outside 0 .. %.6g", ceiling));
            }
        }
        if (!(std::fabs(p.tag - s.endtime) < 0.1)) {
            continue;
        }
        const Shepard near = columns_around_nearest_point(grid, p.x, p.y);
        if (!near.found) {
            report(fmt("a line for (%.6g, %.6g), which is not inside", p.x, p.y));
            continue;
        }
        for (int size = 0; size <= nsizes; size++) {
            double load = 0.0, depth = 0.0;
            for (int c = 0; c < 4; c++) {
                const auto [ci, cj] = near.at[c];
                const std::vector<double> heights = level_heights(s, grid, ci, cj, Z);
                for (std::size_t l = 0; l < heights.size(); l++) {
                    const double cell = conres_value(conres, ci, cj, static_cast<int>(l) + 2, size);
                    load += near.weight[c] * heights[l] * cell;
                    depth += near.weight[c] * heights[l];
                }
            }
            const double mean = load / depth;
            const double value = values[static_cast<std::size_t>(size)];
            if (!(std::fabs(value - mean) <= 1e-5 * mean + 2e-15)) {
                report(fmt("size %.0f at the end, %.6g s: ", size, p.tag) +
                       fmt("%.6g, the depth mean of conres.new %.6g", value, mean));
            }
        }
    }
    if (n != lines.size()) {
        report(fmt("%.0f lines for %.0f tags within the run", lines.size() - 1, n - 1));
    }
}

// HABITAT (F 48 5). The table of 20 classes of depth and of depth-averaged speed: the depth of
// a column that of koosurf, its speed that of the mean of u and v of `result` over the cells
// below the top one, weighted by their heights (koosurf and G 3); class n (from 0) takes the
// values from (n + 0.01) max/20 up to (n + 1.01) max/20, the first also those below, the last
// those above; each class holds the plan area of its columns. Line n gives max n/20 and the
// class's area for both quantities: the limits within 2e-6 (six decimals) and 1e-5 of the
// largest value (koosurf's levels and result's digits), each area within 1e-5 m2 of the
// columns recomputed to fall in it, a column whose value lies within 1e-5 of a class edge being
// allowed either side. A speed from the wrong components or cells, a depth of the wrong column,
// an area added to the class beside moves the table.
void check_habitat_file(const Setting& s, const ResultFile& r, const Grid& grid,
                        Findings& findings) {
    FileFindings report{"habitat", findings};
    constexpr int CLASSES = 20;
    const int Z = r.znumber;
    struct Column {
        double depth, speed, area;
    };
    std::vector<Column> columns;
    double deepest = 0.0, fastest = 0.0;
    for (const PlanColumn& c : plan_columns(grid)) {
        const std::vector<double> heights = level_heights(s, grid, c.i, c.j, Z);
        double u = 0.0, v = 0.0, height = 0.0;
        for (int k = 2; k <= Z - 1 && k - 2 < static_cast<int>(heights.size()); k++) {
            const double h = heights[static_cast<std::size_t>(k - 2)];
            u += h * r.at(c.i, c.j, k, RES_U);
            v += h * r.at(c.i, c.j, k, RES_V);
            height += h;
        }
        const Column column{column_depth(grid, c.i, c.j), std::hypot(u, v) / height,
                            plan_area(grid, c.i, c.j)};
        deepest = std::max(deepest, column.depth);
        fastest = std::max(fastest, column.speed);
        columns.push_back(column);
    }
    const std::vector<std::vector<double>> rows = number_rows("habitat", 4, 1);
    if (rows.size() != CLASSES || columns.empty()) {
        report(fmt("%.0f lines of classes, not %.0f", rows.size(), CLASSES));
        return;
    }
    // The classes a value may fall in: one, or two at a class edge.
    auto classes_of = [&](double value, double largest) {
        auto one = [&](double x) {
            const double position = x * CLASSES / largest - 0.01;
            return position > CLASSES - 1 ? CLASSES - 1
                   : position > 0.0       ? static_cast<int>(position)
                                          : 0;
        };
        return std::pair{one(value * (1.0 - 1e-5)), one(value * (1.0 + 1e-5))};
    };
    for (int quantity = 0; quantity < 2; quantity++) {
        const double largest = quantity == 0 ? deepest : fastest;
        const char* name = quantity == 0 ? "depth" : "speed";
        std::vector<double> least(CLASSES, 0.0), most(CLASSES, 0.0);
        for (const Column& c : columns) {
            const auto [low, high] = classes_of(quantity == 0 ? c.depth : c.speed, largest);
            most[static_cast<std::size_t>(low)] += c.area;
            most[static_cast<std::size_t>(high)] += low == high ? 0.0 : c.area;
            if (low == high) {
                least[static_cast<std::size_t>(low)] += c.area;
            }
        }
        for (int n = 0; n < CLASSES; n++) {
            const std::vector<double>& row = rows[static_cast<std::size_t>(n)];
            const double limit = row[quantity == 0 ? 0 : 2];
            const double area = row[quantity == 0 ? 1 : 3];
            const double expected = largest * (n + 1) / CLASSES;
            if (!(std::fabs(limit - expected) <= 1e-5 * largest + 2e-6)) {
                report(std::string(name) + fmt(" limit of class %.0f is %.6f, ", n + 1, limit) +
                       fmt("the largest value gives %.6f", expected));
            }
            if (!(area >= least[static_cast<std::size_t>(n)] - 1e-5 &&
                  area <= most[static_cast<std::size_t>(n)] + 1e-5)) {
                report(std::string(name) + fmt(" class %.0f holds %.6f m2, ", n + 1, area) +
                       fmt("its columns %.6f m2", least[static_cast<std::size_t>(n)]));
            }
        }
    }
}

// Area (m2) of the face of cell level k on grid line i between the points (i, j-1) and (i, j):
// a vertical trapezoid whose sides are the cell's heights at the two points (their depths in
// koosurf split by G 3).
double section_face_area(const Setting& s, const Grid& grid, int i, int j, int k) {
    const auto distribution = s.control.all("G 3");
    if (distribution.empty() || static_cast<int>(distribution.back().size()) < k) {
        return NAN;
    }
    const std::vector<double>& percent = distribution.back();
    const double share = (percent[k - 1] - percent[k - 2]) / 100.0;
    const GridPoint& a = grid.at({i, j - 1});
    const GridPoint& b = grid.at({i, j});
    return std::hypot(b.x - a.x, b.y - a.y) * 0.5 * share * (a.level - a.bed + b.level - b.bed);
}

// FORCES (F 48 20). sumforce balances the forces on the water of the reach along x. Its lines
// are held to the `result` of the same case (F 48 0) and koosurf: the area of the first
// section (the face after cell 2), the pressure force sum(p A) and the momentum flux
// sum(rho u^2 A) through it and through the outlet face of cell xnumber, their sum, and the bed
// area, within the printed digits (1e-5 of the largest term and 1e-6). A cell or face one off,
// a transposed index or a velocity in place of another misses by the change of the flow from
// cell to cell, or by the whole momentum flux.
//
// Then the balance itself. The pressure of `result` is the piezometric one (its gradient
// drives the flow, the hydrostatic part is taken out), so between the two sections the steady
// flow loses to its walls what pressure and momentum bring: the sum of the file equals the
// shear of the bed, of the two banks (the wall j = 2 of the file and its mirror, the channel
// being symmetric about its centre line) and the drag of every G 13 block, the pressure on its
// upstream face less that on its downstream face (each extrapolated from the two cells before
// it) times the faces' areas. The bed and the banks are those of the reach between the
// sections, the cells 3..xnumber. Tolerance 3 % of the sum: the balance closes to 1 % on this
// row; the friction of the block's sides (about 1 %) is left out, and the momentum flux of cell
// values differs from that of face values where the pier's wake has not closed. A force with
// the wrong sign, a shear taken on one bank twice, a pressure of the wrong cell or a bed or bank
// over another reach leaves it. The block's drag coefficient, C_d = F / (rho U^2 / 2 b h) with U
// the mean velocity of the section and b h its frontal area, lies within 1.5 .. 6: a square
// cylinder carries 2.0 in open water (Lyn et al. 1995), and a block across a third of the
// channel raises it by the blockage, 1 / (1 - b/B)^2 = 2.25, to 4.5 (Maskell's correction);
// a drag from the velocities of another cell or a force counted on one face only leaves it.
void check_force_summary(const SweepCase& c, const Setting& s, const Grid& grid,
                         Findings& findings) {
    FileFindings report{"sumforce", findings};
    std::map<std::string, std::vector<double>> line;
    for (const std::string& text : lines_of(read_file("sumforce"))) {
        for (const char* marker :
             {"Area of the bed:", "Area of the upstream cross-section:", "Pressure: upstream:",
              "Momentum: upstream:", "Side wall shear force, wall j=2:", "Bedshear-force:"}) {
            if (text.rfind(marker, 0) == 0) {
                line[marker] = numbers_after(text, marker);
            }
        }
    }
    const std::vector<double> area = line["Area of the upstream cross-section:"];
    const std::vector<double> bedarea = line["Area of the bed:"];
    const std::vector<double> pressure = line["Pressure: upstream:"];
    const std::vector<double> momentum = line["Momentum: upstream:"];
    const std::vector<double> side = line["Side wall shear force, wall j=2:"];
    const std::vector<double> bed = line["Bedshear-force:"];
    if (area.size() != 1 || bedarea.size() != 1 || pressure.size() != 2 || momentum.size() != 3 ||
        side.size() != 1 || bed.size() != 3) {
        report("a line of the balance is missing or incomplete");
        return;
    }
    const ResultFile r = run_variant(c, "result", "F 48 0", findings);
    if (r.nodes.empty() || grid.empty()) {
        report("no result or koosurf of the same case to hold it to");
        return;
    }
    const int X = r.xnumber, Y = r.ynumber, Z = r.znumber;
    double sectionarea = 0.0, pressureup = 0.0, pressuredown = 0.0, momentumup = 0.0,
           momentumdown = 0.0, plan = 0.0;
    for (int j = 2; j <= Y; j++) {
        for (int k = 2; k <= Z; k++) {
            const double up = section_face_area(s, grid, 2, j, k);
            const double down = section_face_area(s, grid, X, j, k);
            sectionarea += up;
            pressureup += r.at(2, j, k, RES_P) * up;
            pressuredown += r.at(X, j, k, RES_P) * down;
            momentumup += 1000.0 * std::pow(r.at(2, j, k, RES_U), 2) * up;
            momentumdown += 1000.0 * std::pow(r.at(X, j, k, RES_U), 2) * down;
        }
    }
    for (int i = 3; i <= X; i++) {
        for (int j = 2; j <= Y; j++) {
            plan += plan_area(grid, i, j);
        }
    }
    const double sum = momentumup - momentumdown + pressureup - pressuredown;
    const double scale = std::max({std::fabs(pressureup), std::fabs(momentumup), 1.0});
    const std::array<std::pair<const char*, std::pair<double, double>>, 7> written{
        {{"area of the upstream section", {area[0], sectionarea}},
         {"area of the bed", {bedarea[0], plan}},
         {"upstream pressure force", {pressure[0], pressureup}},
         {"downstream pressure force", {pressure[1], pressuredown}},
         {"upstream momentum flux", {momentum[0], momentumup}},
         {"downstream momentum flux", {momentum[1], momentumdown}},
         {"sum of pressure and momentum", {momentum[2], sum}}}};
    for (const auto& [name, values] : written) {
        const double tolerance = (name[0] == 'a' ? 1e-5 * values.second : 1e-5 * scale) + 1e-6;
        if (!(std::fabs(values.first - values.second) <= tolerance)) {
            report(std::string(name) +
                   fmt(" %.6f, the result gives %.6f", values.first, values.second));
        }
    }
    // The drag of the blocks: the pressure on their upstream and downstream faces, each
    // extrapolated linearly to the face from the two cells before it (the stagnation pressure
    // rises onto the upstream face: the cell half a cell off misses a sixth of the drag).
    double drag = 0.0, frontal = 0.0;
    for (const auto& b : s.blocks) {
        const auto [i1, i2, j1, j2, k1, k2] = b;
        for (int j = j1; j <= j2; j++) {
            for (int k = std::max(k1, 2); k <= std::min(k2, Z); k++) {
                const double before = section_face_area(s, grid, i1 - 1, j, k);
                const double front =
                    1.5 * r.at(i1 - 1, j, k, RES_P) - 0.5 * r.at(i1 - 2, j, k, RES_P);
                const double back =
                    1.5 * r.at(i2 + 1, j, k, RES_P) - 0.5 * r.at(i2 + 2, j, k, RES_P);
                drag += front * before - back * section_face_area(s, grid, i2, j, k);
                frontal += before;
            }
        }
    }
    const double resistance = bed[0] + 2.0 * side[0] + drag;
    if (!(std::fabs(sum - resistance) <= 0.03 * std::fabs(sum))) {
        report(fmt("pressure and momentum bring %.4g N, the bed (%.4g N), ", sum, bed[0]) +
               fmt("the banks (twice %.4g N) and the blocks ", side[0]) +
               fmt("(%.4g N) take %.4g N", drag, resistance));
    }
    if (frontal > 0.0) {
        const double velocity = s.inflow / sectionarea;
        const double cd = drag / (500.0 * velocity * velocity * frontal);
        if (!(cd >= 1.5 && cd <= 6.0)) {
            report(fmt("the blocks' drag %.4g N over %.4g m2 ", drag, frontal) +
                   fmt("at %.4g m/s is a drag coefficient of %.3g (1.5 .. 6)", velocity, cd));
        }
    }
}

// The files of the output modes that write at positions, a habitat table or the force summary,
// each against what the run (or the same case writing `result`) wrote itself.

// The numbers of a log line after its marker, its labels ("Ux=", "Pa", "(m/s)") left out.
std::vector<double> logged_values(const std::string& marker, const char* log = "boogie") {
    std::vector<double> values;
    for (const std::string& line : lines_of(read_file(log))) {
        if (line.find(marker) == std::string::npos) {
            continue;
        }
        std::string rest = line.substr(line.find(marker) + marker.size());
        std::replace(rest.begin(), rest.end(), '=', ' ');
        values = numbers_after(rest, "");
    }
    return values;
}

// F 212: the extra output of the results writer against `result` and `koosurf`, which the same
// call wrote. Tolerance: the six decimals the extra outputs print.
// 1: the mean over the bed cells of the direction of (u, v) along the grid, the unit normal of
//    the cell's downstream face, and the mean of its magnitude across it (the normal of its
//    face on grid line j);
// 2: the means of u, v and w over every cell, and the mean of rho sqrt(c_mu) k over the bed
//    cells (the wall law's bed shear) and over those of the first line of columns, j = 2;
// 3: innflow.t, the profile of the last cross-section in the layout of an inflow profile: u, v,
//    w, k and epsilon of each cell (x, j, k);
// 4: koordina.in, a square of Y cross-sections: the first cross-section of koosurf at its bed
//    levels, shifted at right angles to itself (turned clockwise) by its length / (Y - 1) for
//    each cross-section;
// 8: boogie.slo, the share of the plan area whose bed falls along the surface flow by more than
//    0.2967 rad (17 degrees, a lee side of dunes): the bed angle of each column from the
//    diagonals of its four corners in koosurf, projected on the direction of (u, v) in the top
//    cell, the plan areas from the same corners.
void check_extra_outputs(const Setting& s, Findings& findings) {
    const int extra = static_cast<int>(s.control.value("F 212", 0, 0.0));
    if (extra < 1 || (extra > 4 && extra != 8) || s.twodim) {
        return;
    }
    findings.ran(OUTPUTFILE);
    const ResultFile r = read_result_file();
    const Grid grid = read_koosurf();
    if (r.nodes.empty() || grid.empty()) {
        findings.push_back("F 212: no result or koosurf to recompute the extra output from");
        return;
    }
    const int X = r.xnumber, Y = r.ynumber, Z = r.znumber;
    const double tolerance = 2e-6;
    const auto compare = [&findings, tolerance](const std::string& what, double file,
                                                double recomputed, double scale) {
        if (!(std::fabs(file - recomputed) <= tolerance + 1e-6 * std::fabs(scale))) {
            findings.push_back("F 212: " + what +
                               fmt(" %.7g where the files give %.7g", file, recomputed));
        }
    };
    if (extra == 1) {
        double along = 0.0, across = 0.0;
        for (int i = 2; i <= X; i++) {
            for (int j = 2; j <= Y; j++) {
                // The unit normals of the cell's downstream face (the cross-section i, from
                // point j-1 to j) and of its face on grid line j (from i-1 to i), towards
                // increasing i and j.
                const GridPoint& a = grid.at({i, j - 1});
                const GridPoint& b = grid.at({i, j});
                const GridPoint& d = grid.at({i - 1, j});
                const double tx = b.y - a.y, ty = -(b.x - a.x), nx = -(b.y - d.y), ny = b.x - d.x;
                const double t = std::hypot(tx, ty), n = std::hypot(nx, ny);
                const double u = r.at(i, j, 2, RES_U), v = r.at(i, j, 2, RES_V);
                const double c = 1.0 / std::sqrt(u * u + 1e-20 + v * v);
                along += (tx * u + ty * v) / t * c;
                across += std::fabs((nx * u + ny * v) / n * c);
            }
        }
        const double columns = (X - 1.0) * (Y - 1.0);
        const std::vector<double> g =
            logged_values("Average bed velocity vector in grid direction is:");
        const std::vector<double> n =
            logged_values("Average bed velocity vector normal to the grid direction is:");
        if (g.size() != 1 || n.size() != 1) {
            findings.push_back("F 212 1: boogie holds no mean bed velocity direction");
            return;
        }
        compare("1: mean bed velocity direction along the grid", g[0], along / columns, 1.0);
        compare("1: mean bed velocity direction across the grid", n[0], across / columns, 1.0);
    } else if (extra == 8) {
        constexpr double LEE_ANGLE = 0.2967; // rad
        double steep = 0.0, total = 0.0;
        for (int i = 2; i <= X; i++) {
            for (int j = 2; j <= Y; j++) {
                const auto [nx, ny, nz] = bed_normal(grid, i, j);
                const double u = r.at(i, j, Z, RES_U), v = r.at(i, j, Z, RES_V);
                const double angle = std::acos(std::min(nz, 1.0));
                const double along = angle * (u * nx + v * ny) /
                                     std::sqrt((u * u + v * v) * (nx * nx + ny * ny) + 1e-20);
                const double area = plan_area(grid, i, j);
                (along > LEE_ANGLE ? steep : total) += area;
            }
        }
        total += steep;
        const std::vector<double> logged = logged_values("Fraction of sloping area:", "boogie.slo");
        if (logged.empty()) {
            findings.push_back("F 212 8: boogie.slo holds no fraction of sloping area");
            return;
        }
        if (!(std::fabs(logged[0] - steep / total) <= 1e-5)) {
            findings.push_back(fmt("F 212 8: boogie.slo gives %.6g of the area sloping, the files "
                                   "%.6g (%.4g m2 of ",
                                   logged[0], steep / total, steep) +
                               fmt("%.4g m2)", total));
        }
    } else if (extra == 2) {
        double sum[3] = {0.0, 0.0, 0.0}, bed = 0.0, line = 0.0;
        const double rhosqrtcmu = RHO * std::sqrt(model_cmu(s));
        for (int i = 2; i <= X; i++) {
            for (int j = 2; j <= Y; j++) {
                for (int k = 2; k <= Z; k++) {
                    sum[0] += r.at(i, j, k, RES_U);
                    sum[1] += r.at(i, j, k, RES_V);
                    sum[2] += r.at(i, j, k, RES_W);
                }
                bed += rhosqrtcmu * r.at(i, j, 2, RES_K);
            }
            line += rhosqrtcmu * r.at(i, 2, 2, RES_K);
        }
        const std::vector<double> means = logged_values("Averaged velocity vectors:");
        const std::vector<double> shear = logged_values("Averege bed shear stress:");
        if (means.size() != 3 || shear.size() != 2) {
            findings.push_back("F 212 2: boogie holds no mean velocities and bed shear");
            return;
        }
        const double cells = (X - 1.0) * (Y - 1.0) * (Z - 1.0);
        const char* names[] = {"u", "v", "w"};
        for (int n = 0; n < 3; n++) {
            compare(std::string("2: mean ") + names[n], means[n], sum[n] / cells, sum[0] / cells);
        }
        compare("2: mean bed shear (N/m2)", shear[0], bed / ((X - 1.0) * (Y - 1.0)), bed);
        compare("2: mean bed shear of the first columns (N/m2)", shear[1], line / (X - 1.0), line);
    } else if (extra == 3) {
        std::vector<std::vector<double>> rows;
        for (const std::string& text : lines_of(read_file("innflow.t"))) {
            const std::vector<double> v = numbers_after(text, "D");
            if (text.rfind("D", 0) == 0 && v.size() == 7) {
                rows.push_back(v);
            }
        }
        if (rows.size() != static_cast<std::size_t>((Y - 1) * (Z - 1))) {
            findings.push_back(fmt("F 212 3: innflow.t holds %.0f profile lines for %.0f cells",
                                   static_cast<double>(rows.size()), (Y - 1.0) * (Z - 1.0)));
            return;
        }
        std::size_t n = 0;
        const ResultColumn columns[5] = {RES_U, RES_V, RES_W, RES_K, RES_EPS};
        const char* names[5] = {"u", "v", "w", "k", "epsilon"};
        for (int j = 2; j <= Y; j++) {
            for (int k = 2; k <= Z; k++, n++) {
                const std::vector<double>& v = rows[n];
                if (static_cast<int>(v[0]) != j || static_cast<int>(v[1]) != k) {
                    findings.push_back(
                        fmt("F 212 3: line %.0f of innflow.t names (%.0f, ", n + 1.0, v[0]) +
                        fmt("%.0f) where (%.0f, ", v[1], j) + fmt("%.0f) belongs", k));
                    return;
                }
                for (int m = 0; m < 5; m++) {
                    compare(fmt("3: innflow.t at (%.0f, ", j) + fmt("%.0f) ", k) + names[m],
                            v[2 + m], r.at(X, j, k, columns[m]), v[2 + m]);
                }
            }
        }
    } else {
        std::map<std::pair<int, int>, std::vector<double>> points;
        for (const std::string& text : lines_of(read_file("koordina.in"))) {
            const std::vector<double> v = numbers_after(text, "");
            if (v.size() == 5) {
                points[{static_cast<int>(v[0]), static_cast<int>(v[1])}] = v;
            }
        }
        if (points.size() != static_cast<std::size_t>(Y * Y)) {
            findings.push_back(fmt("F 212 4: koordina.in holds %.0f points for %.0f",
                                   static_cast<double>(points.size()), Y * 1.0 * Y));
            return;
        }
        const GridPoint& first = grid.at({1, 1});
        const GridPoint& last = grid.at({1, Y});
        const double dx = (last.x - first.x) / (Y - 1), dy = (last.y - first.y) / (Y - 1);
        for (int i = 1; i <= Y; i++) {
            for (int j = 1; j <= Y; j++) {
                const std::vector<double>& v = points[{i, j}];
                const GridPoint& p = grid.at({1, j});
                const std::string at = fmt("4: koordina.in point (%.0f, %.0f)", i, j);
                compare(at + " x", v[2], p.x + (i - 1) * dy, p.x);
                compare(at + " y", v[3], p.y - (i - 1) * dx, p.y);
                compare(at + " bed", v[4], p.bed, p.bed);
            }
        }
        // Turned clockwise, a cross-section numbered from the right bank to the left moves
        // downstream: the square's last cross-section lies from its first along the reach,
        // towards koosurf's second cross-section, at right angles to the first.
        double along = 0.0, reach = 0.0;
        for (int j = 1; j <= Y; j++) {
            const double sx = points[{Y, j}][2] - points[{1, j}][2];
            const double sy = points[{Y, j}][3] - points[{1, j}][3];
            const double rx = grid.at({2, j}).x - grid.at({1, j}).x;
            const double ry = grid.at({2, j}).y - grid.at({1, j}).y;
            along += (sx * rx + sy * ry) / std::hypot(rx, ry);
            reach += std::hypot(sx, sy);
        }
        if (!(along > 0.999 * reach)) {
            findings.push_back(
                fmt("F 212 4: koordina.in's square runs %.4g m along ", along / Y) +
                fmt("the reach of its %.4g m from the first cross-section", reach / Y));
        }
    }
}

// F 78: the bed-load directions that tecplot2.dat (F 48 9) writes beside the bed velocity
// (US_bed, VS_bed, of the last size). Gravity turns a grain rolling on a bed of slope angle b
// away from the near-bed flow (u, v) towards the down-slope side by the angle d, tan d = 0.6
// sin(b) / g(theta), g by F 78 (1 sqrt(max(theta, 0.03)), 2 sqrt(0.06 + 0.4 theta^2), else
// sqrt(theta)), at the speed of the flow. Recomputed for every column from the same file's
// U_bed, V_bed and K_bed (the bed shear rho sqrt(c_mu) k of the wall law, theta its Shields
// number for the size of S) and the bed normal of koosurf's four corners. Tolerance 2 % of the
// speed: the last bed update moves the bank by millimetres after the turn; a turn up the
// slope, another mobility law or a lost rescaling is off by tens of percent on the 1:1 bank.
void check_bedload_vectors(const Setting& s, Findings& findings) {
    const int formula = static_cast<int>(s.control.value("F 78", 0, 0.0));
    if (formula <= 0 || !s.sediment || s.twodim || s.control.value("F 48", 0, 0.0) != 9.0) {
        return;
    }
    findings.ran(OUTPUTFILE);
    const PointTable table = read_tecplot_zone("tecplot2.dat");
    const Grid grid = read_koosurf();
    const auto column = [&table](const char* name) {
        const auto at = std::find(table.names.begin(), table.names.end(), name);
        return at == table.names.end() ? -1 : static_cast<int>(at - table.names.begin());
    };
    const int U = column("U_bed"), V = column("V_bed"), K = column("K_bed");
    const int US = column("US_bed"), VS = column("VS_bed");
    if (grid.empty() || U < 0 || V < 0 || K < 0 || US < 0 || VS < 0) {
        findings.push_back("F 78: tecplot2.dat holds no bed-load directions (US_bed, VS_bed)");
        return;
    }
    const int X = grid.rbegin()->first.first, Y = grid.rbegin()->first.second;
    if (table.rows.size() != static_cast<std::size_t>((X + 1) * (Y + 1))) {
        findings.push_back(fmt("F 78: tecplot2.dat holds %.0f rows for %.0f columns",
                               static_cast<double>(table.rows.size()), (X + 1.0) * (Y + 1.0)));
        return;
    }
    double diameter = 0.0;
    for (const std::vector<double>& size : s.control.all("S")) {
        diameter = size.size() >= 2 ? size[1] : diameter; // the last size
    }
    const double weight = (s.control.value("F 11", 0, 2.65) - 1.0) * RHO * 9.81 * diameter;
    const double rhosqrtcmu = RHO * std::sqrt(model_cmu(s));
    double turned = 0.0; // the largest turn met, radians
    for (int j = 2; j <= Y; j++) {
        for (int i = 2; i <= X; i++) {
            const std::vector<double>& row = table.rows[(j - 1) * (X + 1) + (i - 1)];
            const auto [nx, ny, nz] = bed_normal(grid, i, j);
            const double sine = std::sqrt(std::max(0.0, 1.0 - nz * nz));
            const double u = row[U], v = row[V];
            const double theta = rhosqrtcmu * row[K] / weight;
            const double g = formula == 1   ? std::sqrt(std::max(theta, 0.03))
                             : formula == 2 ? std::sqrt(0.06 + 0.4 * theta * theta)
                                            : std::sqrt(std::max(theta, 0.0));
            const double side = nx * v - ny * u < 0.0 ? -1.0 : 1.0;
            const double T = sine < 1e-6 ? 0.0 : 0.6 * sine / g;
            const double ut = u + side * T * v, vt = v - side * T * u;
            const double scale = std::hypot(u, v) / (std::hypot(ut, vt) + 1e-30);
            const double speed = std::hypot(u, v);
            const double error = std::hypot(row[US] - ut * scale, row[VS] - vt * scale);
            turned = std::max(turned, std::atan(T));
            if (!(error <= 0.02 * speed + 2e-6)) {
                findings.push_back(
                    fmt("F 78: column (%.0f, %.0f) carries its bed load along ", i, j) +
                    fmt("(%.4g, %.4g) m/s, ", row[US], row[VS]) +
                    fmt("not (%.4g, %.4g), the near-bed flow turned down its slope by ", ut * scale,
                        vt * scale) +
                    fmt("%.3g rad", std::atan(T)));
                return;
            }
        }
    }
    if (!(turned > 0.05)) {
        findings.push_back(fmt("F 78: no column turns its bed load by more than %.3g rad: the "
                               "case has no slope to hold the turn to",
                               turned));
    }
}

void check_position_outputs(const SweepCase& c, const Setting& s, Findings& findings) {
    check_extra_outputs(s, findings);
    check_bedload_vectors(s, findings);
    const int mode = static_cast<int>(s.control.value("F 48", 0, 0.0));
    const Grid grid = read_koosurf();
    if (mode != 1 && mode != 3 && mode != 4 && mode != 5 && mode != 19 && mode != 20) {
        return;
    }
    findings.ran(OUTPUTFILE);
    if (grid.empty()) {
        findings.push_back("no koosurf to recompute the interpolated outputs from");
        return;
    }
    if (mode == 1) {
        check_bed_levels_file(grid, findings);
    } else if (mode == 3) {
        check_concentration_profiles_file(s, grid, findings);
    } else if (mode == 4) {
        check_located_file(grid, findings);
    } else if (mode == 5) {
        check_habitat_file(s, read_result_file(), grid, findings);
    } else if (mode == 20) {
        check_force_summary(c, s, grid, findings);
    } else {
        check_concentration_series_file(s, grid, findings);
    }
}

// What a column of a file must hold: the name of the file's column, the column of `result` it
// shows (or a level of koosurf), and the cell level that each layer of points shows, the
// layers counted from the bed up from 0.
// BedShear: the wall law's bed shear of the column, rho sqrt(c_mu) k, with the k of its bed
// cell, or with F 196 above 0 the largest k of the levels 2 .. F 196 + 2 (a bed cell so thin
// that its k lags behind the shear of the layer above), from the plain run's `result`.
enum class Shown { Result, Bed, WaterLevel, Depth, BedShear };

struct ShownValue {
    const char* name;
    Shown shown;
    ResultColumn column;
    std::vector<int> cells; // cell level k of each layer
};

// Whether a G 24 record of the case asks for the output variable `letter` (at `level`, or at
// any level when level is negative): only then does a file hold its column.
bool asks_for(const Setting& s, char letter, int level) {
    for (auto [at, end] = s.control.text.equal_range("G 24"); at != end; ++at) {
        std::istringstream in(at->second);
        int count = 0;
        in >> count;
        std::string name;
        int l = 0, size = 0;
        while (in >> name >> l >> size) {
            if (name.size() == 1 && name[0] == letter && (level < 0 || l == level)) {
                return true;
            }
        }
    }
    return false;
}

// OUTPUT FILES. An output mode writes the flow that the same run puts into `result`: every point
// of the file that stands on the plan centre of an interior column (the mean of its four
// koosurf corners, within 1 mm: the files print micrometres, the cells are half a metre and
// more) is found, each column holds the file's layers once, the lowest on the column's bed and
// the highest on its water surface where the file says so (within 1e-5 m, the six decimals of
// koosurf and of the file), and each value equals that of its cell in the plain run's `result`
// (the same computation: F 48 only chooses the writer) within the printed digits: 1e-5 of the
// largest value of that quantity and 2e-6 absolute (six decimals, single precision in VTK).
// A field written in place of another, or a transposed or shifted index, moves values by the
// difference between fields or between neighbouring cells, far beyond that.
void check_points_against_result(const std::string& file, const PointTable& table,
                                 std::size_t layers, bool onbed, bool onsurface,
                                 const std::vector<ShownValue>& shown, const ResultFile& plain,
                                 const Grid& grid, Findings& findings, int lowest_levels = 0) {
    findings.ran(OUTPUTFILE);
    if (table.rows.empty()) {
        findings.push_back("the run wrote no " + file + " (or no point of it could be read)");
        return;
    }
    const std::vector<PlanColumn> columns = plan_columns(grid);
    std::map<std::pair<int, int>, std::vector<const std::vector<double>*>> found;
    for (const std::vector<double>& row : table.rows) {
        for (const PlanColumn& c : columns) {
            if (std::hypot(row[0] - c.x, row[1] - c.y) <= 1e-3) {
                found[{c.i, c.j}].push_back(&row);
                break;
            }
        }
    }
    auto largest = [&](ResultColumn column) {
        double size = 0.0;
        for (const auto& [node, values] : plain.nodes) {
            size = std::max(size, std::fabs(values[column]));
        }
        return size;
    };
    int reported = 0;
    auto report = [&](const std::string& text) {
        if (reported++ < 3) {
            findings.push_back(file + ": " + text);
        }
    };
    for (const ShownValue& v : shown) {
        if (table.column(v.name) < 0) {
            report(std::string("holds no column \"") + v.name + "\"");
        }
    }
    for (const PlanColumn& c : columns) {
        auto points = found[{c.i, c.j}];
        if (points.size() != layers) {
            report(fmt("%.0f points stand on the centre of column (%.0f, ", points.size(), c.i) +
                   fmt("%.0f), not %.0f", c.j, layers));
            continue;
        }
        std::sort(points.begin(), points.end(),
                  [](const auto* a, const auto* b) { return (*a)[2] < (*b)[2]; });
        if (onbed && !(std::fabs((*points.front())[2] - c.bed) <= 1e-5)) {
            report(fmt("the lowest point of column (%.0f, %.0f) lies at %.6f m", c.i, c.j,
                       (*points.front())[2]) +
                   fmt(", its bed at %.6f m", c.bed));
        }
        if (onsurface && !(std::fabs((*points.back())[2] - c.level) <= 1e-5)) {
            report(fmt("the highest point of column (%.0f, %.0f) lies at %.6f m", c.i, c.j,
                       (*points.back())[2]) +
                   fmt(", its water surface at %.6f m", c.level));
        }
        for (const ShownValue& v : shown) {
            const int at = table.column(v.name);
            if (at < 0) {
                continue;
            }
            for (std::size_t layer = 0; layer < layers; layer++) {
                const double value = (*points[layer])[at];
                double expected = 0.0;
                double tolerance = 1e-5;
                switch (v.shown) {
                case Shown::Result: {
                    const int k = v.cells.at(layer);
                    expected =
                        plain.nodes.count({c.i, c.j, k}) ? plain.at(c.i, c.j, k, v.column) : NAN;
                    tolerance = 1e-5 * largest(v.column) + 2e-6;
                    break;
                }
                case Shown::Bed:
                    expected = c.bed;
                    break;
                case Shown::WaterLevel:
                    // A level of the column: within the range of its corners.
                    expected = std::clamp(value, c.lowest, c.highest);
                    break;
                case Shown::Depth:
                    expected = c.level - c.bed;
                    break;
                case Shown::BedShear: {
                    const int top = std::min(std::max(lowest_levels, 0) + 2, plain.znumber);
                    double kbed = -1.0;
                    for (int k = 2; k <= top && plain.nodes.count({c.i, c.j, k}); k++) {
                        kbed = std::max(kbed, plain.at(c.i, c.j, k, RES_K));
                    }
                    expected = kbed < 0.0 ? NAN : RHO * std::sqrt(0.09) * kbed;
                    tolerance = 1e-5 * RHO * std::sqrt(0.09) * largest(RES_K) + 2e-6;
                    break;
                }
                }
                if (!(std::fabs(value - expected) <= tolerance)) {
                    report(std::string(v.name) +
                           fmt(" of column (%.0f, %.0f) layer %.0f ", c.i, c.j, layer) +
                           fmt("is %.6g, the plain run's %.6g", value, expected));
                }
            }
        }
    }
}

// The layers of the three-dimensional point files: the bed (showing cell 1), the cell centres
// 2..znumber, the water surface (cell znumber+1 for the velocities of the Tecplot zone, the top
// cell znumber for those of the VTK file under a free surface and for every G 24 variable).
std::vector<int> cell_levels(int from, int to, int top) {
    std::vector<int> cells;
    for (int k = from; k <= to; k++) {
        cells.push_back(std::min(k, top));
    }
    return cells;
}

// PROFILES (F 48 2). interres holds per position of interpol (in its order) a line "M x y", a
// title line, and one line per cell level from the cell above the water (Z + 1) down to the
// cell below the bed (1): the level (m), u, v, w, k and epsilon. Each value is the Shepard mean
// of the four columns around the nearest grid point at that level in the plain run's `result`
// (the same flow: the output mode changes nothing the solver computes), within 2e-6 (the six
// decimals of the file) and 1e-8 of the largest of the four (result's nine digits); each level
// is that of the nearest grid point's line in koosurf within 3e-6 m. A transposed column, a
// weight of the wrong column or a column of the row beside moves a value by the change of the
// flow from column to column (across the terrain valley the velocity grows by a tenth from one
// column to the next toward the thalweg); a field written in place of another (u for v: 0.5 m/s
// against millimetres per second) or a level one off (the bed cell's u a fifth below the next)
// by far more.
void check_profiles_file(const Setting& s, const ResultFile& plain, const Grid& grid,
                         Findings& findings) {
    findings.ran(OUTPUTFILE);
    FileFindings report{"interres", findings};
    const std::vector<std::string> lines = lines_of(read_file("interres"));
    const int Z = plain.znumber;
    std::size_t n = 0;
    int profiles = 0;
    for (const Position& p : interpol_positions()) {
        if (!untagged(p)) {
            continue;
        }
        const Shepard near = columns_around_nearest_point(grid, p.x, p.y);
        if (!near.found) {
            break;
        }
        double x = NAN, y = NAN;
        char rest = '\0';
        if (n >= lines.size() ||
            std::sscanf(lines[n].c_str(), "M %lf %lf %c", &x, &y, &rest) != 2 ||
            !(std::fabs(x - p.x) <= 1e-6 && std::fabs(y - p.y) <= 1e-6) ||
            n + 2 + static_cast<std::size_t>(Z) >= lines.size()) {
            report(fmt("no whole profile at (%.6g, %.6g)", p.x, p.y));
            return;
        }
        profiles++;
        n += 2;
        for (int k = Z + 1; k >= 1; k--, n++) {
            std::istringstream in(lines[n]);
            double level = NAN;
            std::array<double, 5> value{};
            in >> level >> value[0] >> value[1] >> value[2] >> value[3] >> value[4];
            if (!in) {
                report(fmt("the profile at (%.6g, %.6g) lacks level %.0f", p.x, p.y, k));
                return;
            }
            const double height = profile_level(s, grid.at({near.i, near.j}), k, Z);
            if (!(std::fabs(level - height) <= 3e-6)) {
                report(fmt("level %.0f of the profile at (%.6g, %.6g) ", k, p.x, p.y) +
                       fmt("lies at %.6f m, its grid line's at %.6f m", level, height));
            }
            const ResultColumn columns[5] = {RES_U, RES_V, RES_W, RES_K, RES_EPS};
            const char* names[5] = {"u", "v", "w", "k", "epsilon"};
            for (int q = 0; q < 5; q++) {
                double largest = 0.0;
                const double mean = shepard_mean(near, [&](int i, int j) {
                    const double cell =
                        plain.nodes.count({i, j, k}) ? plain.at(i, j, k, columns[q]) : NAN;
                    largest = std::max(largest, std::fabs(cell));
                    return cell;
                });
                if (!(std::fabs(value[q] - mean) <= 1e-8 * largest + 2e-6)) {
                    report(std::string(names[q]) + fmt(" %.6g at (%.6g, ", value[q], p.x) +
                           fmt("%.6g), level %.0f, ", p.y, k) +
                           fmt("the four columns of the result give %.6g", mean));
                }
            }
        }
    }
    if (profiles == 0) {
        report("no profile written");
    }
}

// The files of the output modes that write one, each against the plain run's result and the
// grid of koosurf. A mode that writes nothing of the flow compares nothing here.
void check_output_files(const Setting& s, const ResultFile& plain, Findings& findings) {
    const int mode = static_cast<int>(s.control.value("F 48", 0, 0.0));
    const Grid grid = read_koosurf();
    const int Z = plain.znumber;
    const std::vector<int> nodes = cell_levels(1, Z + 1, Z + 1);
    const std::vector<int> values = cell_levels(1, Z + 1, Z);
    // The G 24 variables the sweep's rows ask for: the water level (v), k at level 3 and the
    // bed shear (m).
    auto with_g24 = [&](std::vector<ShownValue> shown, const char* level, const char* k,
                        const char* shear, const std::vector<int>& cells) {
        if (asks_for(s, 'v', -1)) {
            shown.push_back({level, Shown::WaterLevel, RES_U, cells});
        }
        if (asks_for(s, 'k', 3)) {
            shown.push_back({k, Shown::Result, RES_K, cells});
        }
        if (asks_for(s, 'm', -1) && shear != nullptr) {
            shown.push_back({shear, Shown::BedShear, RES_K, cells});
        }
        return shown;
    };
    const int lowest = static_cast<int>(s.control.value("F 196", 0, 0.0));
    switch (mode) {
    case 2:
        check_profiles_file(s, plain, grid, findings);
        return;
    case 7:
        check_points_against_result("tecplot", read_tecplot_table(), Z - 1, false, false,
                                    {{"U", Shown::Result, RES_U, cell_levels(2, Z, Z)},
                                     {"V", Shown::Result, RES_V, cell_levels(2, Z, Z)},
                                     {"W", Shown::Result, RES_W, cell_levels(2, Z, Z)},
                                     {"P", Shown::Result, RES_P, cell_levels(2, Z, Z)},
                                     {"K", Shown::Result, RES_K, cell_levels(2, Z, Z)},
                                     {"EPS", Shown::Result, RES_EPS, cell_levels(2, Z, Z)}},
                                    plain, grid, findings);
        return;
    case 8:
    case 12: {
        const std::vector<ShownValue> shown =
            with_g24({{"U1", Shown::Result, RES_U, nodes},
                      {"U2", Shown::Result, RES_V, nodes},
                      {"U3", Shown::Result, RES_W, nodes}},
                     "Water level", "Turbulent k 3 ", "Bed shear", values);
        check_points_against_result("tecplot3.dat", read_tecplot_zone("tecplot3.dat"), Z + 1, true,
                                    true, shown, plain, grid, findings, lowest);
        return;
    }
    case 9: {
        const std::vector<int> bedcell{2};
        check_points_against_result("tecplot2.dat", read_tecplot_zone("tecplot2.dat"), 1, false,
                                    false,
                                    {{"BED", Shown::Bed, RES_U, bedcell},
                                     {"U_bed", Shown::Result, RES_U, bedcell},
                                     {"V_bed", Shown::Result, RES_V, bedcell},
                                     {"W_bed", Shown::Result, RES_W, bedcell},
                                     {"P_bed", Shown::Result, RES_P, bedcell},
                                     {"K_bed", Shown::Result, RES_K, bedcell},
                                     {"EPS_bed", Shown::Result, RES_EPS, bedcell},
                                     {"WL", Shown::WaterLevel, RES_U, bedcell},
                                     {"Depth", Shown::Depth, RES_U, bedcell}},
                                    plain, grid, findings);
        return;
    }
    case 10:
    case 11: {
        const bool three = mode == 10;
        const std::string name = three ? "ParaView3.vtk" : "ParaView2.vtk";
        // Under a free surface the surface layer of a VTK file shows the top cell's velocities.
        const std::vector<int> velocity = three ? cell_levels(1, Z + 1, Z) : std::vector<int>{2, Z};
        const std::vector<int> g24 = three ? values : std::vector<int>{1, Z};
        check_points_against_result(name, read_vtk_with_reader(name, findings), three ? Z + 1 : 2,
                                    true, true,
                                    with_g24({{"Velocities.0", Shown::Result, RES_U, velocity},
                                              {"Velocities.1", Shown::Result, RES_V, velocity},
                                              {"Velocities.2", Shown::Result, RES_W, velocity}},
                                             "Water_level", "Turbulent_k_3", "Bed_shear", g24),
                                    plain, grid, findings, lowest);
        return;
    }
    default:
        return;
    }
}

// Solver settings (K 3, K 4, K 5, K 9, K 10, F 59) change the path of the iteration, not its
// solution: the case and the plain case (its base without the row's changes), each converged to
// F 211, are the same flow (same_flow).
//
// A case whose F 211 differs from the plain case's is held to the looser of the two criteria: each
// run stops once its residuals fall below its own, and its field lies that far from the solution.
// An output mode that writes no `result` has its files judged against the plain run's `result`
// (check_output_files).
void compare_plain(const SweepCase& c, const Setting& s, Findings& findings) {
    const ResultFile changed = read_result_file();
    SweepCase plain = c;
    plain.changes = "";
    const ResultFile base = run_variant(plain, "plain", "", findings);
    const std::filesystem::path home = std::filesystem::current_path();
    std::filesystem::current_path("plain");
    const double plaincriterion = read_control().value("F 211", 0, 0.001);
    std::filesystem::current_path(home);
    const double criterion = std::max(s.control.value("F 211", 0, 0.001), plaincriterion);
    const int mode = static_cast<int>(s.control.value("F 48", 0, 0.0));
    if (base.nodes.empty()) {
        findings.push_back("the plain case wrote no result to compare with");
    } else if (mode == 0 || mode == 5 || !changed.nodes.empty()) {
        same_flow(base, changed, criterion,
                  "the converged flow differs from the plain case's:", findings);
    }
    check_output_files(s, base, findings);
}

} // namespace sweep
