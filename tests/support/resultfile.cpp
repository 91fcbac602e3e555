/*
 * Turns the text files of a noruk-batch run into maps keyed by grid indices. result gives ten
 * values per node, xcyc gives grid-line levels and koosurf gives surface points. From these it
 * derives depth means, discharges, plan areas and volumes. It also prepares projects, by copying
 * an example and editing its control lines through changed_control, and runs the batch program
 * through the shell. The functions share the process working directory: the readers default to
 * files there, and the run helpers change it and change it back.
 */
#include "support/resultfile.h"

#include "support/project.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <sstream>
#include <vector>

double ResultFile::at(int i, int j, int k, ResultColumn column) const {
    const auto found = nodes.find({i, j, k});
    // A node absent from the file reads as 0.0 rather than failing, so sums over faces include
    // missing nodes as zero.
    return found == nodes.end() ? 0.0 : found->second[column];
}

ResultFile read_result_file(const std::string& name) {
    ResultFile result;
    // A missing file leaves the sizes at 0 and the node table empty.
    if (!file_exists(name)) {
        return result;
    }
    for (const std::string& line : lines_of(read_file(name))) {
        // A "C " line supplies the grid sizes, and each "G " line holds i, j, k and then ten
        // values. Every other line is ignored.
        if (line.rfind("C ", 0) == 0) {
            std::sscanf(line.c_str(), "C %d %d %d", &result.xnumber, &result.ynumber,
                        &result.znumber);
        }
        if (line.rfind("G ", 0) != 0) {
            continue;
        }
        std::istringstream in(line.substr(2));
        int i = 0;
        int j = 0;
        int k = 0;
        // Values start at zero, so a short "G " line leaves its missing trailing values at 0.
        std::array<double, 10> values{};
        in >> i >> j >> k;
        for (double& value : values) {
            in >> value;
        }
        // A node that appears twice keeps its last line.
        result.nodes[{i, j, k}] = values;
    }
    return result;
}

double GridLevels::at(int i, int j, int k) const {
    // The index is row-major with k innermost. With ynumber 3 and znumber 4, point (2, 3, 1) gives
    // ((1*3)+2)*4+0 = 20. levels.at throws std::out_of_range when the levels are empty or the
    // index is past the end.
    const std::size_t n = (static_cast<std::size_t>(i - 1) * ynumber + (j - 1)) * znumber + (k - 1);
    return levels.at(n);
}

GridLevels read_xcyc_levels(int xnumber, int ynumber, int znumber, const std::string& name) {
    GridLevels grid{xnumber, ynumber, znumber, {}};
    if (!file_exists(name)) {
        return grid;
    }
    std::istringstream in(read_file(name));
    std::vector<double> numbers;
    double number = 0.0;
    while (in >> number) {
        numbers.push_back(number);
    }
    const std::size_t count = static_cast<std::size_t>(xnumber) * ynumber * znumber;
    // Only the last xnumber*ynumber*znumber numbers are kept, so any earlier blocks in the file
    // are skipped. A zero size or a file that is too short leaves levels empty.
    if (count > 0 && numbers.size() >= count) {
        grid.levels.assign(numbers.end() - static_cast<std::ptrdiff_t>(count), numbers.end());
    }
    return grid;
}

double column_mean(const ResultFile& result, const GridLevels& grid, int i, int j,
                   ResultColumn column) {
    double depth = 0.0;    // m
    double weighted = 0.0; // the column's quantity times m
    // Cell k lies between grid lines k-1 and k, so the count starts at 2. Each corner contributes
    // a quarter of its line spacing to the cell height.
    for (int k = 2; k <= result.znumber; k++) {
        double height = 0.0; // m
        for (int a : {i - 1, i}) {
            for (int b : {j - 1, j}) {
                height += 0.25 * (grid.at(a, b, k) - grid.at(a, b, k - 1));
            }
        }
        depth += height;
        weighted += result.at(i, j, k, column) * height;
    }
    return weighted / depth;
}

double column_vertical_velocity(const ResultFile& result, const GridLevels& grid, int i, int j) {
    return column_mean(result, grid, i, j, RES_W);
}

double column_speed(const ResultFile& result, const GridLevels& grid, int i, int j) {
    // This is the length of the mean vector, not a mean of lengths. Means of u = 3 and v = 4 give
    // 5.
    return std::hypot(column_mean(result, grid, i, j, RES_U),
                      column_mean(result, grid, i, j, RES_V));
}

namespace {
// The key of a control line: its letter and number ("F 36"), or empty.
std::string key_of(const std::string& line) {
    std::istringstream in(line);
    std::string letter;
    std::string number;
    in >> letter >> number;
    // "F 36 1" gives "F 36". A first word longer than one letter, or a line without a second word,
    // gives the empty key.
    return letter.size() == 1 && !number.empty() ? letter + " " + number : "";
}
} // namespace

double section_discharge(const ResultFile& result, int i, bool averaged) {
    // A depth-averaged result holds its face flux at k = 0 only; otherwise cells k = 2..znumber
    // are summed.
    const int first = averaged ? 0 : 2;
    const int last = averaged ? 0 : result.znumber;
    double flux = 0.0;
    for (int j = 2; j <= result.ynumber; j++) {
        for (int k = first; k <= last; k++) {
            flux += result.at(i, j, k, RES_F1);
        }
    }
    // Mass flux in kg/s divided by a water density of 1000 gives m3/s, so 2500 kg/s becomes 2.5
    // m3/s.
    return flux / 1000.0;
}

std::string numbered_file(const std::string& directory, const char* stem, int n) {
    char name[32];
    // The number is zero-padded to five digits: stem "res" with n = 7 gives "res.00007".
    std::snprintf(name, sizeof name, "%s.%05d", stem, n);
    return directory + "/" + name;
}

int run_noruk_batch(const std::string& arguments) {
    // arguments are appended right after the executable name, so a caller must start them with a
    // space.
    return run_command(std::string(NORUK_BATCH_EXE) + arguments + " > stdout.txt 2> stderr.txt");
}

int run_noruk_batch_in(const std::string& directory, const std::string& arguments) {
    // The working directory is process-wide, so it is put back after the run for the code that
    // follows.
    const std::filesystem::path here = std::filesystem::current_path();
    std::filesystem::current_path(directory);
    const int status = run_noruk_batch(arguments);
    std::filesystem::current_path(here);
    return status;
}

bool make_meander(const std::string& directory, const std::string& grid, const std::string& bends) {
    const std::string script = std::string(NORUK_SOURCE_DIR) + "/examples/meander/make_meander.py";
    std::filesystem::create_directory(directory);
    // Success means the shell reported exit status 0.
    return run_command("python3 " + script + " --grid " + grid + " " + bends +
                       " --threads 1 --out " + directory + " > " + directory + "/make.txt 2>&1") ==
           0;
}

int converge_meander(const std::string& directory, const std::string& grid,
                     const std::string& bends, const std::vector<std::string>& changes) {
    if (!make_meander(directory, grid, bends)) {
        return -1;
    }
    // The control file is read only after the script has written it.
    if (!changes.empty()) {
        write_file(directory + "/control",
                   changed_control(read_file(directory + "/control"), changes));
    }
    return run_noruk_batch_in(directory);
}

int run_channel_in(const std::string& directory, const std::string& changes,
                   const std::string& from, void (*spoil)()) {
    const std::filesystem::path home = std::filesystem::current_path();
    std::filesystem::create_directory(directory);
    if (!from.empty()) {
        // from is taken relative to the starting directory, and its files overwrite any of the
        // same name in the new directory.
        for (const auto& entry : std::filesystem::directory_iterator(home / from)) {
            std::filesystem::copy_file(entry.path(), home / directory / entry.path().filename(),
                                       std::filesystem::copy_options::overwrite_existing);
        }
    }
    std::filesystem::current_path(directory);
    // This runs after the copy, so the example's control and files replace copied files of the
    // same name. spoil comes last and can alter either.
    copy_example("channel", changes);
    if (spoil != nullptr) {
        spoil();
    }
    const int status = run_noruk_batch();
    std::filesystem::current_path(home);
    return status;
}

std::string changed_control(const std::string& text, const std::vector<std::string>& changes) {
    std::vector<std::string> control = lines_of(text);
    for (const std::string& change : changes) {
        if (change.empty()) {
            continue;
        }
        // "-G 7" removes every line whose key is "G 7", and "+" appends its line without any
        // matching.
        if (change[0] == '-') {
            const std::string key = change.substr(1);
            std::erase_if(control, [&](const std::string& line) { return key_of(line) == key; });
            continue;
        }
        if (change[0] == '+') {
            control.push_back(change.substr(1));
            continue;
        }
        bool replaced = false;
        for (std::string& line : control) {
            // A change without a key, such as a bare word, never matches, so it is appended. Given
            // "F 36 0", the change "F 36 1" replaces that line in place, while "F 40 2" is added
            // at the end.
            if (!key_of(line).empty() && key_of(line) == key_of(change)) {
                line = change;
                replaced = true;
            }
        }
        if (!replaced) {
            control.push_back(change);
        }
    }
    std::string changed;
    for (const std::string& line : control) {
        changed += line + "\n";
    }
    return changed;
}

void copy_example(const std::string& name, const std::string& changes) {
    const std::string example = std::string(NORUK_SOURCE_DIR) + "/examples/" + name + "/";
    // The changes string is split into lines, one change per line.
    write_file("control", changed_control(read_file(example + "control"), lines_of(changes)));
    // The other files of the project (the grid, a time series) as they are.
    for (const auto& entry : std::filesystem::directory_iterator(example)) {
        const std::string file = entry.path().filename().string();
        // control is skipped here because it has already been written with the changes;
        // subdirectories are skipped too.
        if (entry.is_regular_file() && file != "control") {
            write_file(file, read_file(entry.path().string()));
        }
    }
}

double column_plan_area(const SurfaceGrid& grid, int i, int j) {
    const SurfacePoint& a = grid.at({i, j});
    const SurfacePoint& b = grid.at({i + 1, j});
    const SurfacePoint& c = grid.at({i + 1, j + 1});
    const SurfacePoint& d = grid.at({i, j + 1});
    // For quadrilateral abcd this is half the absolute cross product of diagonals ac and bd. The
    // unit square a(0,0) b(1,0) c(1,1) d(0,1) gives 0.5*|1*1 - (-1)*1| = 1.
    return 0.5 * std::fabs((c.x - a.x) * (d.y - b.y) - (d.x - b.x) * (c.y - a.y));
}

double columns_volume(const SurfaceGrid& grid, const std::function<double(int i, int j)>& height) {
    int X = 0;
    int Y = 0;
    // The largest i and j found in the grid bound the columns, which run from 1 to X-1 and 1 to
    // Y-1. grid.at throws if a point inside that range is missing.
    for (const auto& [point, p] : grid) {
        X = std::max(X, point.first);
        Y = std::max(Y, point.second);
    }
    double volume = 0.0;
    for (int i = 1; i < X; i++) {
        for (int j = 1; j < Y; j++) {
            const double mean =
                0.25 * (height(i, j) + height(i + 1, j) + height(i + 1, j + 1) + height(i, j + 1));
            volume += column_plan_area(grid, i, j) * mean;
        }
    }
    return volume;
}

SurfaceGrid read_koosurf(const std::string& name) {
    SurfaceGrid grid;
    for (const std::string& line : lines_of(read_file(name))) {
        int i = 0;
        int j = 0;
        SurfacePoint p;
        // Only lines with six numbers count, so headings are skipped. A repeated (i, j) keeps its
        // last line.
        if (std::sscanf(line.c_str(), "%d %d %lf %lf %lf %lf", &i, &j, &p.x, &p.y, &p.bed,
                        &p.level) == 6) {
            grid[{i, j}] = p;
        }
    }
    return grid;
}

std::string koosurf_moved(double dx) {
    std::string text;
    // The output follows map order, i then j, whatever order the source file used.
    for (const auto& [point, p] : read_koosurf()) {
        char record[160];
        std::snprintf(record, sizeof record, "%d %d %lf %lf %lf %lf\n", point.first, point.second,
                      p.x + dx, p.y, p.bed, p.level);
        text += record;
    }
    return text;
}

std::map<std::pair<int, int>, double> surface_levels() {
    std::map<std::pair<int, int>, double> levels;
    for (const auto& [point, p] : read_koosurf()) {
        levels[point] = p.level;
    }
    return levels;
}

void raise_bank_points(double level) {
    struct Point {
        int i, j;
        double x, y, bed;
    };
    std::vector<Point> points;
    int ynumber = 0;
    for (const std::string& line : lines_of(read_file("koordina"))) {
        Point p{};
        if (std::sscanf(line.c_str(), "%d %d %lf %lf %lf", &p.i, &p.j, &p.x, &p.y, &p.bed) == 5) {
            points.push_back(p);
            // ynumber is the largest j read, so the two highest j of every cross-section take the
            // new level.
            ynumber = std::max(ynumber, p.j);
        }
    }
    // Lines that are not five numbers are dropped from the rewritten file, and values are written
    // with six decimals.
    std::string text;
    for (const Point& p : points) {
        char line[128];
        std::snprintf(line, sizeof line, "%d %d %f %f %f\n", p.i, p.j, p.x, p.y,
                      p.j >= ynumber - 1 ? level : p.bed);
        text += line;
    }
    write_file("koordina", text);
}
