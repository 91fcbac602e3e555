// One case of the option sweep: the project laid out, noruk-batch run, and what a hydraulic
// engineer checks in what it wrote. Each check states its tolerance and the physical reason of
// it where the check is made.
#include "sweep.h"

#include "support/project.h"
#include "support/resultfile.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace {

constexpr double RHO = 1000.0; // kg/m3: the face fluxes of `result` are mass fluxes

// ---- The projects a case starts from ----

// The channel carrying fine sand (0.1 mm, settling at 5 mm/s): 4.5 m3/s (1.5 m/s) over a bed of
// that sand, ten time steps of 1 s of the time-dependent bed-change loop.
const char* const SEDIMENT = "-G 7\n"
                             "+G 7 0 1 2 7 2 6 0 0 4.5 0.0 0.0 0.0\n"
                             "+G 7 1 -1 2 7 2 6 0 0 4.5 0.0 0.0 0.0\n"
                             "W 1 40.0 4.5 1.0\n"
                             "S 1 0.0001 0.005\n"
                             "B 0 0 0 0 0\n"
                             "I 1 0.0001\n"
                             "F 37 2\n"
                             "F 33 1.0 5\n"
                             "K 1 10 10000\n"
                             "F 2  IS\n";
const char* const SEDIMENT_TIMEI = "I 0 4.5 4.5 1.0 1.0 0\nI 100 4.5 4.5 1.0 1.0 0\n";

// The channel at its own 1.5 m3/s over the same sand, the bank points raised (below).
const char* const BANKS = "S 1 0.0001 0.005\n"
                          "B 0 0 0 0 0\n"
                          "F 37 2\n"
                          "F 33 1.0 5\n"
                          "F 2  IS\n";
const char* const BANKS_TIMEI = "I 0 1.5 1.5 1.0 1.0 0\nI 1000 1.5 1.5 1.0 1.0 0\n";

struct BaseProject {
    const char* example;
    std::string changes;
    const char* timei;  // written over the example's, when given
    double banklevel;   // bed level of the last two points of every cross-section; NaN: as is
    const char* bounds; // ranges of the water-quality components
};

BaseProject base_project(Base base) {
    switch (base) {
    case Base::Channel:
        return {"channel", "", nullptr, NAN, ""};
    case Base::Channel2D:
        return {"channel2d", "", nullptr, NAN, ""};
    case Base::WaterQuality:
        // M after the loop writes `result` and the grid files (the VTK output of the example is
        // a case of its own). The tracer enters at 1.0 and from a spill at 2.0 and decays;
        // oxygen enters at 8.0, is reaerated towards 9.0 and consumed: neither can leave 0..2
        // and 0..9.
        return {"waterquality", "F 2  WQM\nF 48 0\nP 10 0", nullptr, NAN, "0:0:2 1:0:9"};
    case Base::Sediment:
        return {"channel", SEDIMENT, SEDIMENT_TIMEI, NAN, ""};
    case Base::Sediment2D:
        return {"channel2d", SEDIMENT, SEDIMENT_TIMEI, NAN, ""};
    case Base::ShallowBanks:
        // 1 cm of water over the bank points (the five-number grid raises the surface there).
        return {"channel", std::string(BANKS) + "K 1 40 10000\n", BANKS_TIMEI, 1.1, ""};
    case Base::SteepBanks:
        // The bank falls 0.5 m over 0.5 m.
        return {"channel", std::string(BANKS) + "K 1 10 10000\n", BANKS_TIMEI, 0.5, ""};
    }
    return {"channel", "", nullptr, NAN, ""};
}

// ---- Reading the project's own files ----

bool is_number(const std::string& word, double& value) {
    if (word.empty()) {
        return false;
    }
    char* end = nullptr;
    value = std::strtod(word.c_str(), &end);
    return end == word.c_str() + word.size();
}

// The data sets of a control file: key ("F 33", "G 7", "S", ...) and the numbers that follow
// it on its line, one entry per line.
struct ControlFile {
    std::multimap<std::string, std::vector<double>> sets;
    std::map<std::string, std::string> text; // the rest of the line after the key (F 2, Q 0)

    std::vector<std::vector<double>> all(const std::string& key) const {
        std::vector<std::vector<double>> found;
        for (auto [at, end] = sets.equal_range(key); at != end; ++at) {
            found.push_back(at->second);
        }
        return found;
    }
    double value(const std::string& key, std::size_t index, double otherwise) const {
        const auto found = all(key);
        if (found.empty() || found.back().size() <= index) {
            return otherwise;
        }
        return found.back()[index];
    }
};

ControlFile read_control() {
    ControlFile control;
    for (const std::string& line : lines_of(read_file("control"))) {
        std::istringstream in(line);
        std::string letter;
        if (!(in >> letter) || letter.size() != 1 || letter[0] < 'A' || letter[0] > 'Z') {
            continue;
        }
        std::string key = letter;
        if (std::string("FGKPW").find(letter) != std::string::npos) {
            std::string number;
            in >> number;
            key += " " + number;
        }
        std::string rest;
        std::getline(in, rest);
        control.text.insert({key, rest});
        std::istringstream words(rest);
        std::vector<double> values;
        std::string word;
        double value = 0.0;
        while (words >> word && is_number(word, value)) {
            values.push_back(value);
        }
        control.sets.insert({key, values});
    }
    return control;
}

// The records of timei that the checks use: the rows of discharges and levels (I and J) and
// the monitoring points (O sets).
struct TimeSeries {
    struct Row {
        double time, inflow, level;
    };
    struct Point {
        char letter;
        int i, j, k, component;
    };
    std::vector<Row> rows;
    std::vector<Point> points; // of the first O set
    bool monitored = false;

    // The inflow (m3/s) and the downstream level (m, negative: none) at a time, interpolated
    // linearly between the rows as the program does.
    Row at(double time) const {
        if (rows.empty()) {
            return {time, NAN, -1.0};
        }
        if (time <= rows.front().time) {
            return rows.front();
        }
        for (std::size_t n = 1; n < rows.size(); n++) {
            if (time <= rows[n].time) {
                const Row& a = rows[n - 1];
                const Row& b = rows[n];
                const double w = (time - a.time) / (b.time - a.time);
                return {time, a.inflow + w * (b.inflow - a.inflow),
                        a.level < 0.0 || b.level < 0.0 ? -1.0 : a.level + w * (b.level - a.level)};
            }
        }
        return rows.back();
    }
};

TimeSeries read_timei() {
    TimeSeries series;
    const std::vector<std::string> lines = lines_of(read_file("timei"));
    for (std::size_t n = 0; n < lines.size(); n++) {
        std::istringstream in(lines[n]);
        std::string letter;
        in >> letter;
        if (letter == "I" || letter == "J") {
            double t = 0.0, q0 = 0.0, q1 = 0.0, z1 = 0.0, z2 = 0.0;
            if (in >> t >> q0 >> q1 >> z1 >> z2) {
                series.rows.push_back({t, q0, z2});
            }
        } else if (letter == "O" && !series.monitored) {
            double t = 0.0;
            int count = 0;
            in >> t >> count;
            series.monitored = true;
            for (int p = 0; p < count && n + 1 < lines.size(); p++) {
                std::istringstream point(lines[++n]);
                TimeSeries::Point entry{' ', 0, 0, 0, 0};
                point >> entry.letter >> entry.i >> entry.j >> entry.k >> entry.component;
                series.points.push_back(entry);
            }
        }
    }
    return series;
}

// One grid point of koosurf: plan position, bed and water level.
struct GridPoint {
    double x = 0.0, y = 0.0, bed = 0.0, level = 0.0;
};
using Grid = std::map<std::pair<int, int>, GridPoint>;

Grid read_koosurf() {
    Grid grid;
    for (const std::string& line : lines_of(read_file("koosurf"))) {
        int i = 0, j = 0;
        GridPoint p;
        if (std::sscanf(line.c_str(), "%d %d %lf %lf %lf %lf", &i, &j, &p.x, &p.y, &p.bed,
                        &p.level) == 6) {
            grid[{i, j}] = p;
        }
    }
    return grid;
}

// Plan area (m2) of the column of cell (i, j), between the grid lines i-1, i and j-1, j.
double plan_area(const Grid& grid, int i, int j) {
    const GridPoint corner[4] = {grid.at({i - 1, j - 1}), grid.at({i, j - 1}), grid.at({i, j}),
                                 grid.at({i - 1, j})};
    double twice = 0.0;
    for (int n = 0; n < 4; n++) {
        const GridPoint& a = corner[n];
        const GridPoint& b = corner[(n + 1) % 4];
        twice += a.x * b.y - b.x * a.y;
    }
    return 0.5 * std::fabs(twice);
}

// The numbers of a line of a log or a table after a marker.
std::vector<double> numbers_after(const std::string& line, const std::string& marker) {
    std::vector<double> values;
    const std::size_t at = line.find(marker);
    if (at == std::string::npos) {
        return values;
    }
    std::string rest = line.substr(at + marker.size());
    std::replace(rest.begin(), rest.end(), ',', ' ');
    std::istringstream in(rest);
    std::string word;
    double value = 0.0;
    while (in >> word) {
        if (is_number(word, value)) {
            values.push_back(value);
        }
    }
    return values;
}

std::string fmt(const char* pattern, double a, double b = 0.0, double c = 0.0) {
    char text[256];
    std::snprintf(text, sizeof text, pattern, a, b, c);
    return text;
}

// ---- The case as the program sees it ----

struct Setting {
    ControlFile control;
    TimeSeries series;
    bool twodim = false;
    bool transient = false;
    double timestep = 0.0;
    long steps = 0;
    double endtime = 0.0;
    int surfacemode = 0;
    int sedmethod = 0;
    std::string steps_letters;
    bool sediment = false; // step S runs
    double inflow = 0.0;   // m3/s through the upstream end at the end of the run
    struct Lateral {
        int first, last;  // cross-sections (cells) of the surface
        double discharge; // m3/s, positive into the channel
    };
    std::vector<Lateral> lateral;
    double largestinflow = 0.0;             // m3/s, the largest of the run
    double outletlevel = 0.0;               // m
    bool monitors = false; // the sweep added its monitors (levels, vertical velocities) to timei
    std::vector<std::array<int, 6>> blocks; // G 13 boxes: i1 i2 j1 j2 k1 k2

    // Discharge (m3/s) that the face between the cells i and i+1 carries in steady flow.
    double discharge(int i) const {
        double q = inflow;
        for (const Lateral& l : lateral) {
            const double share = (i - l.first + 1.0) / (l.last - l.first + 1.0);
            q += l.discharge * std::clamp(share, 0.0, 1.0);
        }
        return q;
    }

    // Plan areas (cells i1..i2, j1..j2) of the obstacles: G 13 boxes and W 4 walls inside the
    // grid.
    std::vector<std::array<int, 4>> obstacles;

    // A column within three cells of an obstacle.
    bool near_obstacle(int i, int j) const {
        for (const auto& o : obstacles) {
            if (i >= o[0] - 3 && i <= o[1] + 3 && j >= o[2] - 3 && j <= o[3] + 3) {
                return true;
            }
        }
        return false;
    }

    bool blocked(int i, int j, int k) const {
        for (const auto& b : blocks) {
            if (i >= b[0] && i <= b[1] && j >= b[2] && j <= b[3] &&
                (twodim || (k >= b[4] && k <= b[5]))) {
                return true;
            }
        }
        return false;
    }
};

Setting read_setting() {
    Setting s;
    s.control = read_control();
    s.series = read_timei();
    const ControlFile& c = s.control;
    s.twodim = c.value("F 44", 0, 0.0) == 1.0;
    s.timestep = std::max(c.value("F 33", 0, 0.0), c.value("F 17", 0, 0.0));
    s.transient = s.timestep > 1e-8;
    s.steps = static_cast<long>(c.value("K 1", 0, 40000.0));
    s.endtime = s.transient ? s.steps * s.timestep : 0.0;
    s.surfacemode = static_cast<int>(c.value("F 36", 0, 0.0));
    s.sedmethod = static_cast<int>(c.value("F 37", 0, 0.0));
    s.steps_letters = c.text.count("F 2") ? c.text.at("F 2") : "";
    s.sediment = s.steps_letters.find('S') != std::string::npos;
    // Surfaces of G 7: the upstream end (side 1) gives the inflow of the first cross-section;
    // a surface on a bank, the bed or the water surface (sides 2, 3) adds its discharge (or
    // takes it, an outflow) over its cross-sections a1..a2, laid uniformly on its faces.
    bool upstreamset = false;
    for (const auto& io : c.all("G 7")) {
        if (io.size() < 9) {
            continue;
        }
        const int side = static_cast<int>(io[1]);
        const double sign = io[0] == 0.0 ? 1.0 : -1.0;
        if (side == 1 && io[0] == 0.0) {
            s.inflow += io[8];
            upstreamset = true;
        } else if (side != 1 && side != -1) {
            s.lateral.push_back({static_cast<int>(io[2]), static_cast<int>(io[3]), sign * io[8]});
        }
    }
    if (!upstreamset) {
        s.inflow = c.value("W 1", 1, 1.0);
    }
    s.largestinflow = s.inflow;
    for (const auto& l : s.lateral) {
        s.largestinflow += std::max(l.discharge, 0.0);
    }
    s.outletlevel = c.value("W 1", 2, 1.0);
    if (s.transient && !s.series.rows.empty()) {
        const TimeSeries::Row end = s.series.at(s.endtime);
        s.inflow = end.inflow;
        s.largestinflow = end.inflow;
        for (const auto& row : s.series.rows) {
            if (row.time <= s.endtime) {
                s.largestinflow = std::max(s.largestinflow, row.inflow);
            }
        }
        if (end.level >= 0.0) {
            s.outletlevel = end.level;
        }
    }
    for (const auto& b : c.all("G 13")) {
        if (b.size() >= 7) {
            s.blocks.push_back({static_cast<int>(b[1]), static_cast<int>(b[2]),
                                static_cast<int>(b[3]), static_cast<int>(b[4]),
                                static_cast<int>(b[5]), static_cast<int>(b[6])});
            s.obstacles.push_back(
                {s.blocks.back()[0], s.blocks.back()[1], s.blocks.back()[2], s.blocks.back()[3]});
        }
    }
    for (const auto& w : c.all("W 4")) {
        if (w.size() < 7 || w[1] == 0.0) {
            continue; // an opening is no obstacle
        }
        const int node = static_cast<int>(w[2]);
        const int a1 = static_cast<int>(w[3]), a2 = static_cast<int>(w[4]);
        const int b1 = static_cast<int>(w[5]), b2 = static_cast<int>(w[6]);
        if (w[0] == 1.0) {
            s.obstacles.push_back({node, node, a1, a2});
        } else if (w[0] == 2.0) {
            s.obstacles.push_back({a1, a2, node, node});
        } else {
            s.obstacles.push_back({a1, a2, b1, b2});
        }
    }
    return s;
}

// ---- Laying out the project ----

// The surface levels of every grid point from the start of the run: a transient run that moves
// its surface stores water, and the storage of each reach is taken from these levels. In a
// three-dimensional transient run also the vertical velocity of the top cells and of the cells
// at mid-depth after every step, whose growth over the run the vertical check judges: the
// spurious vertical motion of a field that runs away grows there (the top cells follow the
// surface, the middle ones the pressure between bed and surface).
constexpr int MONITORS_MAX = 3000; // points of one O set

void add_surface_monitors(Setting& s) {
    if (!s.transient || s.sediment || s.series.monitored) {
        return;
    }
    const auto sizes = s.control.all("G 1");
    if (sizes.empty() || sizes.back().size() < 3) {
        return;
    }
    const int xnumber = static_cast<int>(sizes.back()[0]);
    const int ynumber = static_cast<int>(sizes.back()[1]);
    const int znumber = static_cast<int>(sizes.back()[2]);
    std::string points;
    int count = 0;
    if (s.surfacemode >= 1 && s.surfacemode <= 3) {
        for (int i = 1; i <= xnumber; i++) {
            for (int j = 1; j <= ynumber; j++) {
                points += "z " + std::to_string(i) + " " + std::to_string(j) + " " +
                          std::to_string(znumber) + "\n";
                count++;
            }
        }
    }
    const int middle = (znumber + 2) / 2;
    const int vertical = s.twodim ? 0 : (xnumber - 1) * (ynumber - 1) * (middle < znumber ? 2 : 1);
    if (vertical > 0 && count + vertical <= MONITORS_MAX) {
        for (int i = 2; i <= xnumber; i++) {
            for (int j = 2; j <= ynumber; j++) {
                for (int k : {middle, znumber}) {
                    if (k == middle && middle == znumber) {
                        continue;
                    }
                    points += "w " + std::to_string(i) + " " + std::to_string(j) + " " +
                              std::to_string(k) + "\n";
                    count++;
                }
            }
        }
    }
    if (count == 0) {
        return;
    }
    const std::string set = "O 0 " + std::to_string(count) + "\n" + points;
    write_file("timei", (file_exists("timei") ? read_file("timei") : "") + set);
    s.series = read_timei();
    s.monitors = true;
}

Setting lay_out(const SweepCase& c, const std::string& extra) {
    const BaseProject base = base_project(c.base);
    copy_example(base.example, base.changes + "\n" + c.changes + "\n" + extra);
    if (c.timei != nullptr) {
        write_file("timei", c.timei);
    } else if (base.timei != nullptr) {
        write_file("timei", base.timei);
    }
    if (c.interpol != nullptr) {
        write_file("interpol", c.interpol);
    }
    if (!std::isnan(base.banklevel)) {
        raise_bank_points(base.banklevel);
    }
    Setting s = read_setting();
    add_surface_monitors(s);
    return s;
}

using Findings = std::vector<std::string>;

// ---- Checks of a run that ended with exit 0 ----
// One function per check, in a section per family. On top of each: what it holds the run to,
// its tolerance and the physical reason of that tolerance. Each check has its bit in `Check`
// (sweep.h), by which a row leaves it out; check_flow, check_components and check_sediment call
// the checks of their family in order. A new check is a function in its family's section, a
// bit, and a call.

bool input_file(const std::string& name) {
    return name == "control" || name == "koordina" || name == "timei" || name == "interpol" ||
           name == "boogie" || name == "stdout.txt" || name == "stderr.txt";
}

// ---- Finite numbers ----

// FINITE. Every number written is a number: a value that is not (nan, inf) in any result or
// exchange file is a failed computation written as an answer. No tolerance: one such value
// fails the case.
void check_finite(Findings& findings) {
    for (const auto& entry : std::filesystem::directory_iterator(".")) {
        const std::string name = entry.path().filename().string();
        if (!entry.is_regular_file() || input_file(name)) {
            continue;
        }
        int lineno = 0;
        for (const std::string& line : lines_of(read_file(name))) {
            lineno++;
            std::istringstream in(line);
            std::string word;
            while (in >> word) {
                while (!word.empty() &&
                       std::string(",;:)(").find(word.back()) != std::string::npos) {
                    word.pop_back();
                }
                double value = 0.0;
                if (is_number(word, value) && !std::isfinite(value)) {
                    findings.push_back(name + " line " + std::to_string(lineno) +
                                       " holds a value that is not a number: " + word);
                    return;
                }
            }
        }
    }
}

// ---- What the flow checks read ----

struct Geometry {
    double width = 0.0;  // m, at the outlet
    double depth = 0.0;  // m, the deepest point of the outlet below the outlet level
    double length = 0.0; // m, along the middle grid line

    double area() const { return width * depth; } // m2 of the outlet section
    // m, hydraulic radius with the banks as walls.
    double radius() const { return area() / (width + 2.0 * depth); }
};

Geometry geometry(const Grid& grid, int xnumber, int ynumber, double level) {
    Geometry g;
    const GridPoint& a = grid.at({xnumber, 1});
    const GridPoint& b = grid.at({xnumber, ynumber});
    g.width = std::hypot(b.x - a.x, b.y - a.y);
    double lowest = 1e30;
    for (int j = 1; j <= ynumber; j++) {
        lowest = std::min(lowest, grid.at({xnumber, j}).bed);
    }
    g.depth = level - lowest;
    const int middle = ynumber / 2 + 1;
    for (int i = 2; i <= xnumber; i++) {
        const GridPoint& p = grid.at({i - 1, middle});
        const GridPoint& q = grid.at({i, middle});
        g.length += std::hypot(q.x - p.x, q.y - p.y);
    }
    return g;
}

// The files the run wrote (`result`, `koosurf`) and the channel's measures taken from them.
struct FlowRun {
    ResultFile result;
    Grid grid;
    int X = 0, Y = 0, Z = 0; // cells of `result`
    Geometry g;              // of `koosurf` at the outlet level
    double inflow = 0.0;     // kg/s through the upstream end at the end of the run
    double meanspeed = 0.0;  // m/s, Q / (B h) at the outlet
    bool moving = false;     // a transient run whose surface moves (F 36 1..3)
};

// ---- The water level ----

// LEVELS. A subcritical channel at a given outlet level holds its surface between that level
// and the level raised by the friction slope of Manning's law over its length:
// S = (Q / (M A R^(2/3)))^2 for the largest discharge of the run. Tolerance: a tenth of the
// depth more either way, the most that waves can add here: a surge of 0.1 h needs a discharge
// step of 0.1 h B sqrt(g h) (about 0.9 m3/s, 60 % of the flow) within one wave period, and no
// hydrograph of the sweep changes that fast. A point whose bed lies above the water (a dry
// bank) keeps a thin column below the water level, under its bed: its level is the water
// level, or lies within a tenth of the depth above its bed.
void check_levels(const Setting& s, const FlowRun& f, Findings& findings) {
    const double manning = s.control.value("W 1", 0, 50.0);
    const double slope =
        std::pow(s.largestinflow / (manning * f.g.area() * std::pow(f.g.radius(), 2.0 / 3.0)), 2.0);
    const double margin = 0.1 * f.g.depth;
    int reported = 0;
    for (const auto& [point, p] : f.grid) {
        const double low = s.outletlevel - margin;
        const double high = std::max(s.outletlevel + slope * f.g.length + margin, p.bed + margin);
        if ((p.level < low || p.level > high || !std::isfinite(p.level)) && reported++ < 3) {
            findings.push_back(
                fmt("water level %.4f m outside the band %.3f..%.3f m", p.level, low, high) +
                " at grid point (" + std::to_string(point.first) + ", " +
                std::to_string(point.second) + ")");
        }
    }
}

// ---- The water balance ----

// Water stored in the reach upstream of each cross-section during the last time step (kg/s),
// from the surface levels at its start (the last line of timeo) and at its end (koosurf).
std::vector<double> storage_rates(const Setting& s, const Grid& grid, int xnumber, int ynumber) {
    std::vector<double> upstream(xnumber + 1, 0.0);
    if (!s.monitors || s.surfacemode < 1 || s.surfacemode > 3) {
        return upstream;
    }
    const std::vector<std::string> rows = lines_of(read_file("timeo"));
    if (rows.empty()) {
        return upstream;
    }
    std::istringstream in(rows.back());
    double time = 0.0;
    in >> time;
    std::map<std::pair<int, int>, double> start;
    for (const auto& p : s.series.points) {
        double value = 0.0;
        in >> value;
        if (p.letter == 'z') {
            start[{p.i, p.j}] = value;
        }
    }
    double stored = 0.0;
    for (int i = 2; i <= xnumber; i++) {
        for (int j = 2; j <= ynumber; j++) {
            double rise = 0.0;
            for (auto [a, b] : {std::pair{i - 1, j - 1}, {i, j - 1}, {i, j}, {i - 1, j}}) {
                rise += 0.25 * (grid.at({a, b}).level - start[{a, b}]);
            }
            stored += RHO * plan_area(grid, i, j) * rise / s.timestep;
        }
        upstream[i] = stored;
    }
    return upstream;
}

// The discharges (kg/s) through the two ends during the last time step of a run whose surface
// moves: the update that closes a step logs them ("Flux1o = %e, Flux1 = %e, Flux2 = %e": the
// inflow of the step, then the inflow and the outflow through the moved grid) before it lays
// the discharges of the next step on the ends. The last such line of boogie is that of the
// last step (its outer iteration is always logged).
struct StepEnds {
    bool found = false;
    double inflow = 0.0;
    double outflow = 0.0;
};

StepEnds last_step_ends() {
    StepEnds ends;
    for (const std::string& line : lines_of(read_file("boogie"))) {
        double before = 0.0, after = 0.0, out = 0.0;
        if (std::sscanf(line.c_str(), "Flux1o = %le, Flux1 = %le, Flux2 = %le", &before, &after,
                        &out) == 3) {
            ends = {true, before, out};
        }
    }
    return ends;
}

// The levels whose face fluxes f1 carry the discharge: the cells k = 2..Z (1); in depth-averaged
// runs also the columns (0), whose discharge the levels k = 2..Z carry spread over the depth for
// the sediment and water-quality transport, and must carry the same.
int lowest_discharge_level(const Setting& s) {
    return s.twodim ? 0 : 1;
}

// ---- The surface profile and the inflow of the last step ----

// Water level of every column (cells i = 2..X, j = 2..Y), the mean of its four corners: the depth
// the flow of a cell holds (its face areas, its weight) is that of the mean of its corners. Dry
// columns (a corner whose bed lies above its level less 1 cm) are marked NaN.
std::map<std::pair<int, int>, double> column_levels(const Grid& grid) {
    std::map<std::pair<int, int>, double> levels;
    const int X = grid.rbegin()->first.first;
    const int Y = grid.rbegin()->first.second;
    for (int i = 2; i <= X; i++) {
        for (int j = 2; j <= Y; j++) {
            double level = 0.0;
            bool dry = false;
            for (auto [a, b] : {std::pair{i - 1, j - 1}, {i, j - 1}, {i, j}, {i - 1, j}}) {
                const GridPoint& p = grid.at({a, b});
                level += 0.25 * p.level;
                dry = dry || p.bed > p.level - 0.01;
            }
            levels[{i, j}] = dry ? NAN : level;
        }
    }
    return levels;
}

// The surface of a channel: along the centre line no step between neighbouring cross-sections
// exceeds the friction rise of the whole reach (Manning, the largest discharge of the run), the
// level falls along the flow, and across a cross-section it is level. A few millimetres either
// way (PROFILE_SLACK) are what the flow adds: the velocity head of the bundled channels is
// 13 mm, a tenth of it turns into the rise in front of a bank cell or the dip of a column beside
// a faster one. A surface whose columns alternate from one cross-section to the next, whose
// upstream end lies below the outlet or which stands a ridge on its centre line is no channel
// flow. The columns within three cells of an obstacle are left out (the rise in front of a pier
// and the drawdown beside it are centimetres), and so are dry columns.
constexpr double PROFILE_SLACK = 0.003; // m

void check_surface_profile(const SweepCase& c, const Setting& s, const Grid& grid,
                           Findings& findings) {
    if ((c.unchecked & PROFILE) || grid.empty()) {
        return;
    }
    const int X = grid.rbegin()->first.first;
    const int Y = grid.rbegin()->first.second;
    const Geometry g = geometry(grid, X, Y, s.outletlevel);
    const double manning = s.control.value("W 1", 0, 50.0);
    const double area = g.width * g.depth;
    const double radius = area / (g.width + 2.0 * g.depth);
    const double slope =
        std::pow(s.largestinflow / (manning * area * std::pow(radius, 2.0 / 3.0)), 2.0);
    const double rise = slope * g.length; // m, the friction rise of the reach
    const auto levels = column_levels(grid);
    const int centre = Y / 2 + 1;
    auto usable = [&](int i, int j) {
        return !s.near_obstacle(i, j) && std::isfinite(levels.at({i, j}));
    };
    int reported = 0;
    for (int i = 2; i < X; i++) {
        if (!usable(i, centre) || !usable(i + 1, centre)) {
            continue;
        }
        const double step = levels.at({i + 1, centre}) - levels.at({i, centre}); // m
        if (!(std::fabs(step) <= rise + PROFILE_SLACK) && reported++ < 2) {
            findings.push_back(fmt("centre-line level steps by %.4f m from column %.0f", step, i) +
                               fmt(" to the next, beyond the friction rise %.4f m of the reach",
                                   rise));
        }
        if (!(step <= PROFILE_SLACK) && reported++ < 2) {
            findings.push_back(fmt("centre-line level rises by %.4f m from column %.0f", step, i) +
                               " to the next, against the flow");
        }
    }
    for (int i = 2; i <= X; i++) {
        double low = INFINITY;
        double high = -INFINITY;
        for (int j = 2; j <= Y; j++) {
            if (usable(i, j)) {
                low = std::min(low, levels.at({i, j}));
                high = std::max(high, levels.at({i, j}));
            }
        }
        if (high > low && !(high - low <= PROFILE_SLACK) && reported++ < 2) {
            findings.push_back(fmt("levels across cross-section %.0f spread over %.4f m", i,
                                   high - low));
        }
    }
}

// POINTS. The grid-point levels that `koosurf` and the viewers show: along a grid line a channel
// surface curves over many cells, so the level of a point lies on the line through its two
// neighbours within what the flow adds there (PROFILE_SLACK, as above). A saw-tooth, the level
// of every second grid line standing off that line, is no water surface: the depth of a column
// (the mean of its four corners) does not show it, so nothing in the flow holds it back, and a
// continuity update whose shares do not keep it out lets it grow. The points within three cells
// of an obstacle are left out (the rise in front of a pier and the drawdown beside it curve
// within a cell), and so are dry points and points inside a blocked box. Where a limit of the
// method forces a saw-tooth (a row's `sawtooth`), it holds the row to that size.
void check_point_sawtooth(const SweepCase& c, const Setting& s, const Grid& grid,
                          Findings& findings) {
    if ((c.unchecked & POINTS) || grid.empty()) {
        return;
    }
    const int X = grid.rbegin()->first.first;
    const int Y = grid.rbegin()->first.second;
    const auto sizes = s.control.all("G 1");
    const int Z = sizes.empty() || sizes.back().size() < 3 ? 2 : static_cast<int>(sizes.back()[2]);
    auto usable = [&](int i, int j) {
        const GridPoint& p = grid.at({i, j});
        bool open = false;
        for (int ci = std::max(i, 2); ci <= std::min(i + 1, X); ci++) {
            for (int cj = std::max(j, 2); cj <= std::min(j + 1, Y); cj++) {
                open = open || !s.blocked(ci, cj, Z);
            }
        }
        return open && p.bed <= p.level - 0.01 && !s.near_obstacle(i, j) &&
               !s.near_obstacle(i + 1, j + 1);
    };
    const double tolerance = c.sawtooth > 0.0 ? c.sawtooth : PROFILE_SLACK; // m
    double largest = 0.0;
    std::string where;
    for (const auto& [point, p] : grid) {
        const auto [i, j] = point;
        const std::pair<int, int> lines[2][2] = {{{i - 1, j}, {i + 1, j}}, {{i, j - 1}, {i, j + 1}}};
        for (const auto& ends : lines) {
            if (!grid.count(ends[0]) || !grid.count(ends[1]) || !usable(i, j) ||
                !usable(ends[0].first, ends[0].second) || !usable(ends[1].first, ends[1].second)) {
                continue;
            }
            const double off = p.level - 0.5 * (grid.at(ends[0]).level + grid.at(ends[1]).level);
            if (!(std::fabs(off) <= largest)) {
                largest = std::fabs(off);
                where = fmt("(%.0f, %.0f) ", i, j) + (ends[0].first != i ? "along i" : "across");
            }
        }
    }
    if (!(largest <= tolerance)) {
        findings.push_back(fmt("grid-point level %.4f m off the line through its neighbours ",
                               largest) +
                           "at " + where + fmt(": a saw-tooth beyond %.4f m", tolerance));
    }
}

// A hydrograph at the time each step solves for: the implicit step from t - dt to t takes the
// boundary discharge of t. Where the surface moves, the update that closes the last step logs
// the inflow of that step (Flux1o); it must be the discharge of the time series at the end
// time, within the 0.2 % of the sections (a tenth of a good gauging). A step that took the
// discharge of its start brings Q(t - dt): on the sweep's hydrograph 7.5 kg/s in 2100 at steps
// of 0.1 s. (Where the surface stays, the inflow face of `result` tells the same.)
void check_step_inflow(const Setting& s, Findings& findings) {
    const bool moving = s.transient && s.surfacemode >= 1 && s.surfacemode <= 3;
    if (!moving || s.series.rows.empty() || s.sediment) {
        return;
    }
    const StepEnds ends = last_step_ends();
    if (!ends.found) {
        return;
    }
    const double given = RHO * s.series.at(s.endtime).inflow; // kg/s
    if (!(std::fabs(ends.inflow - given) <= 0.002 * given)) {
        findings.push_back(fmt("the last step took %.1f kg/s in, where the time series gives "
                               "%.1f kg/s at its end (%.2f s)",
                               ends.inflow, given, s.endtime));
    }
}

// Discharge (kg/s) through every cross-section i = 1..X: the face fluxes f1 summed over the
// section, of the columns (level 0) or of the cells (level 1).
std::vector<double> section_discharges(const FlowRun& f, int level) {
    std::vector<double> section(f.X + 1, 0.0);
    for (int i = 1; i <= f.X; i++) {
        for (int j = 2; j <= f.Y; j++) {
            if (level == 0) {
                section[i] += f.result.at(i, j, 0, RES_F1);
                continue;
            }
            for (int k = 2; k <= f.Z; k++) {
                section[i] += f.result.at(i, j, k, RES_F1);
            }
        }
    }
    return section;
}

// DISCHARGE, the inflow face. It carries the discharge the run was given (G 7, W 1, or the
// timei row of the end time). Tolerance: 0.2 % of the inflow, a tenth of the accuracy of a good
// gauging (as the sections below).
void check_inflow_face(const Setting& s, const FlowRun& f, Findings& findings) {
    for (int level = lowest_discharge_level(s); level <= 1; level++) {
        const std::vector<double> section = section_discharges(f, level);
        if (std::fabs(section[1] - f.inflow) > 0.002 * f.inflow) {
            findings.push_back(fmt("inflow face carries %.1f kg/s where the run was "
                                   "given %.1f kg/s",
                                   section[1], f.inflow));
        }
    }
}

// DISCHARGE, every cross-section. Water is neither made nor lost: every section carries the
// inflow, less what the reach upstream of it stores in a transient run. Tolerance: 0.2 % of
// the inflow, a tenth of the accuracy of a good gauging: a larger defect is water that the
// computation creates or destroys. With a moving surface 0.5 %: the storage comes from the
// levels of the grid points at the two ends of the last step, while the level update works on
// the cells and a level that the time series holds at an end takes or gives what the cells
// beside it bring to its grid line. That storage belongs to the flow of the last step, but
// `result` holds the fields after the update that closed it, which has already laid the
// discharges of the time series on the ends for the next step (the ghosts beyond them and,
// with F 36 1, the last cross-section): the outflow face of a filling or emptying channel then
// shows the discharge of the series, not what left during the step. The two ends therefore
// enter the balance with the discharges the update logs before it lays the new ones (the
// outflow taken through the moved grid, which differs from that of the step by the level
// change of one step over the depth). The faces inside keep their own fluxes.
void check_discharge(const Setting& s, const FlowRun& f, Findings& findings) {
    const double tolerance = (f.moving ? 0.005 : 0.002) * f.inflow;
    const std::vector<double> stored = storage_rates(s, f.grid, f.X, f.Y);
    const StepEnds ends = f.moving && s.monitors ? last_step_ends() : StepEnds{};
    for (int level = lowest_discharge_level(s); level <= 1; level++) {
        const std::string what = level == 0 ? "depth-averaged discharge" : "discharge";
        // What passed each face during the last step.
        std::vector<double> passed = section_discharges(f, level);
        if (ends.found) {
            passed[1] = ends.inflow;
            passed[f.X] = ends.outflow;
        }
        int reported = 0;
        for (int i = 2; i <= f.X; i++) {
            const double gained = RHO * (s.discharge(i) - s.discharge(1));
            const double defect = passed[1] + gained - passed[i] - stored[i];
            if (!(std::fabs(defect) <= tolerance) && reported++ < 3) {
                findings.push_back(
                    what + fmt(" %.1f kg/s at the face i = %.0f|%.0f, ", passed[i], i, i + 1) +
                    fmt("%.1f kg/s from the inflow %.1f less the storage", defect,
                        passed[1] + gained));
            }
        }
    }
}

// CELLS. Each cell balances its face fluxes. Tolerance: what the pressure correction leaves
// unbalanced in one cell stays below 0.2 % of the inflow (as the sections). Blocked cells
// (G 13) carry no water and are not cells of the flow. A moving surface stores water in the
// cells, so the check belongs to runs on a fixed grid. A depth-averaged run balances its
// columns (k = 0) and the cells of the levels rebuilt from them, which the transport equations
// read.
void check_cells(const Setting& s, const FlowRun& f, Findings& findings) {
    if (f.moving) {
        return;
    }
    const double tolerance = 0.002 * f.inflow;
    int reported = 0;
    for (int i = 2; i <= f.X; i++) {
        for (int j = 2; j <= f.Y; j++) {
            for (int k = s.twodim ? 0 : 2; k <= f.Z; k++) {
                if (k == 1 || s.blocked(i, j, k)) {
                    continue;
                }
                double defect = f.result.at(i - 1, j, k, RES_F1) - f.result.at(i, j, k, RES_F1) +
                                f.result.at(i, j - 1, k, RES_F2) - f.result.at(i, j, k, RES_F2);
                if (k >= 2) {
                    defect += f.result.at(i, j, k - 1, RES_F3) - f.result.at(i, j, k, RES_F3);
                }
                if (!(std::fabs(defect) <= tolerance) && reported++ < 3) {
                    findings.push_back(fmt("cell (%.0f, %.0f, ", i, j) +
                                       fmt("%.0f) gains %.2f kg/s of water", k, defect));
                }
            }
        }
    }
}

// ---- The velocity and turbulence fields ----

// VERTICAL. In a channel of slope 1:1000 the water moves along the bed: the bed slope and the
// secondary currents of the banks give |w| of a few per cent of the velocity. Tolerance: a
// tenth of the larger of the cell's |u| and the mean velocity Q / (B h); more is a vertical
// motion that nothing in a straight channel drives. Around a pier, a sill or a groyne the flow
// turns downwards and over it (the down-flow at a pier's nose reaches 0.4 to 0.8 of the
// approach velocity, Melville and Coleman 2000): the columns within three cells of an obstacle
// are left out.
void check_vertical(const Setting& s, const FlowRun& f, Findings& findings) {
    int steep = 0;
    for (int i = 2; i <= f.X; i++) {
        for (int j = 2; j <= f.Y; j++) {
            for (int k = 2; k <= f.Z; k++) {
                if (s.blocked(i, j, k)) {
                    continue;
                }
                const double u = f.result.at(i, j, k, RES_U);
                const double w = f.result.at(i, j, k, RES_W);
                if (!s.near_obstacle(i, j) &&
                    !(std::fabs(w) <= 0.1 * std::max(std::fabs(u), f.meanspeed)) && steep++ < 3) {
                    findings.push_back(fmt("|w| = %.3f m/s against u = %.3f m/s", w, u) +
                                       fmt(" in cell (%.0f, %.0f, ", i, j) + fmt("%.0f)", k));
                }
            }
        }
    }
}

// VERTICAL, over the run. A spurious vertical motion may stay below the bound above at the end
// of a run while it grows (a pressure mode that the face fluxes pump up): the vertical velocity
// of a settled or settling channel flow keeps its size or decays, the developing secondary
// currents of a straight channel reach 1 to 2 % of the mean velocity (Nezu and Nakagawa 1993).
// The run's own monitors (timeo: |w| of the top cells and of the cells at mid-depth after every
// step) give the largest |w| of each step over the mean velocity of that time (the hydrograph's
// discharge over the section of the end). Tolerance: above VERTICAL_CALM (2 % of the mean
// velocity, what the secondary currents and the bed slope give) the largest |w| of the last
// quarter of the run exceeds that of the quarter before by at most a quarter (a disturbance
// that grows so within a quarter of the run doubles within a few such times). The columns
// within three cells of an obstacle are left out (the down-flow at a pier develops with the
// wake), and so are the end cross-sections, where the inflow profile and the outflow ghosts meet
// the flow of the grid.
constexpr double VERTICAL_CALM = 0.02;
constexpr double VERTICAL_GROWTH = 1.25;

void check_vertical_growth(const Setting& s, const FlowRun& f, Findings& findings) {
    if (!s.monitors || s.twodim || !(f.meanspeed > 0.0)) {
        return;
    }
    std::vector<std::pair<double, double>> ratio; // time (s), largest |w| over the mean velocity
    for (const std::string& line : lines_of(read_file("timeo"))) {
        std::istringstream in(line);
        double time = 0.0;
        if (!(in >> time)) {
            continue;
        }
        double largest = 0.0;
        for (const auto& p : s.series.points) {
            double value = 0.0;
            if (!(in >> value)) {
                break;
            }
            if (p.letter == 'w' && p.i > 2 && p.i < f.X && !s.near_obstacle(p.i, p.j)) {
                largest = std::max(largest, std::fabs(value));
            }
        }
        const double discharge = s.series.rows.empty() ? s.inflow : s.series.at(time).inflow;
        ratio.push_back({time, largest / (f.meanspeed * discharge / s.inflow)});
    }
    if (ratio.size() < 8) {
        return; // too few steps to tell a growth from the settling of the start
    }
    const double end = ratio.back().first;
    double last = 0.0;
    double before = 0.0;
    for (const auto& [time, r] : ratio) {
        if (time > 0.75 * end) {
            last = std::max(last, r);
        } else if (time > 0.5 * end) {
            before = std::max(before, r);
        }
    }
    if (last > VERTICAL_CALM && !(last <= VERTICAL_GROWTH * before)) {
        findings.push_back(fmt("|w| grows to %.1f %% of the mean velocity in the last quarter "
                               "of the run from %.1f %% in the quarter before",
                               100.0 * last, 100.0 * before));
    }
}

// TURBULENCE. k and epsilon (omega) are positive in every cell of the flow; a zero or negative
// value has no physical meaning. No tolerance (the solver keeps them above 1e-12 and 1e-14).
void check_turbulence(const Setting& s, const FlowRun& f, Findings& findings) {
    int negative = 0;
    for (int i = 2; i <= f.X; i++) {
        for (int j = 2; j <= f.Y; j++) {
            for (int k = 2; k <= f.Z; k++) {
                if (s.blocked(i, j, k)) {
                    continue;
                }
                const double kin = f.result.at(i, j, k, RES_K);
                const double eps = f.result.at(i, j, k, RES_EPS);
                if (!(kin > 0.0 && eps > 0.0) && negative++ < 3) {
                    findings.push_back(fmt("k = %.3g, epsilon = %.3g", kin, eps) +
                                       fmt(" in cell (%.0f, %.0f, ", i, j) + fmt("%.0f)", k));
                }
            }
        }
    }
}

// LOGLAW. The velocity profile of a steady uniform channel. The log law
// u(z) = u*/kappa ln(30 z / ks) gives the shear velocity from the velocities of the bed cell
// and the top cell of the middle column of the middle cross-section,
// u* = kappa (u_top - u_bed) / ln(z_top / z_bed), and Manning's law gives it for the section,
// u* = sqrt(g) U / (M R^(1/6)) (U = Q / A, R the hydraulic radius with the banks as walls).
// Tolerance: they agree within 30 %, the spread of the log-law constants (kappa 0.38..0.42),
// the wake of the outer flow that the top cell sits in and the banks' share of the friction in
// a channel three times wider than deep. A wall treatment that puts the wall's value at a cell
// centre, or no turbulence model, is off by a factor of two or more. Straight channels only:
// no blocks, no inner walls, no sediment.
void check_log_law(const Setting& s, const FlowRun& f, Findings& findings) {
    if (s.twodim || s.transient || !s.blocks.empty() || !s.control.all("W 4").empty() ||
        s.sediment) {
        return;
    }
    const auto distribution = s.control.all("G 3");
    const int i = f.X / 2 + 1;
    const int j = f.Y / 2 + 1;
    if (distribution.empty() || static_cast<int>(distribution.back().size()) != f.Z) {
        return;
    }
    const std::vector<double>& percent = distribution.back();
    double depth = 0.0;
    for (auto [a, b] : {std::pair{i - 1, j - 1}, {i, j - 1}, {i, j}, {i - 1, j}}) {
        depth += 0.25 * (f.grid.at({a, b}).level - f.grid.at({a, b}).bed);
    }
    // Cell k lies between the grid lines k-1 and k (percentages from the bed).
    auto height = [&](int k) { return depth * (percent[k - 2] + percent[k - 1]) / 200.0; };
    const double kappa = 0.4;
    const double profile = kappa * (f.result.at(i, j, f.Z, RES_U) - f.result.at(i, j, 2, RES_U)) /
                           std::log(height(f.Z) / height(2));
    const double manning = s.control.value("W 1", 0, 50.0);
    const double law =
        std::sqrt(9.81) * f.meanspeed / (manning * std::pow(f.g.radius(), 1.0 / 6.0));
    if (!(std::fabs(profile / law - 1.0) <= 0.3)) {
        findings.push_back(fmt("shear velocity of the profile %.4f m/s against %.4f m/s "
                               "of Manning's law",
                               profile, law));
    }
}

// ---- The iteration ----

// CONVERGENCE. A steady run that says it converged has every residual below the criterion
// F 211 (default 0.001); a residual that is not a number is no convergence. The tolerance is
// the run's own criterion: the program stops on it.
void check_convergence(const Setting& s, Findings& findings) {
    if (s.transient || read_file("boogie").find("Solution converged") == std::string::npos) {
        return;
    }
    const double criterion = s.control.value("F 211", 0, 0.001);
    for (const std::string& line : lines_of(read_file("result"))) {
        if (line.rfind("Residuals:", 0) != 0) {
            continue;
        }
        for (double r : numbers_after(line, "Residuals:")) {
            if (!(r < criterion)) {
                findings.push_back(
                    fmt("converged with a residual %.3g above F 211 %.3g", r, criterion));
            }
        }
    }
}

// SURFACEUPDATE. A steady run on the five-number grid that asks for the periodic surface
// update (the second value of K 1 below its iteration limit) makes one before it converges,
// or says on standard error that it made none. No tolerance: made or said, or neither.
void check_surface_update(const Setting& s, Findings& findings) {
    const bool fivenumbers = s.control.value("K 2", 1, 1.0) == 1.0;
    const double interval = s.control.value("K 1", 1, 50000.0);
    if (s.transient || s.surfacemode != 0 || !fivenumbers || s.sediment ||
        !(interval < s.steps && interval > 0.0)) {
        return;
    }
    bool updated = false;
    for (const std::string& line : lines_of(read_file("boogie"))) {
        updated = updated || line.rfind("Convergence = ", 0) == 0;
    }
    if (!updated && read_file("stderr.txt").find("surface update") == std::string::npos) {
        findings.push_back("the periodic surface update of K 1 was asked for every " +
                           std::to_string(static_cast<long>(interval)) +
                           " iterations, none was made and nothing said so");
    }
}

// ---- The flow checks in order ----

// The files the flow checks read must be there: `koosurf` always, `result` when the run ends
// with M and writes it (F 48 0 or 5). Without `koosurf` no flow check runs, without `result`
// only the level band.
void check_flow(const SweepCase& c, const Setting& s, Findings& findings) {
    FlowRun f;
    f.result = read_result_file();
    f.grid = read_koosurf();
    f.X = f.result.xnumber;
    f.Y = f.result.ynumber;
    f.Z = f.result.znumber;
    const bool haveresult = !f.result.nodes.empty();
    const int mode = static_cast<int>(s.control.value("F 48", 0, 0.0));
    if (!haveresult && (mode == 0 || mode == 5) && s.steps_letters.find('M') != std::string::npos) {
        findings.push_back("no results file 'result' was written");
    }
    if (f.grid.empty()) {
        findings.push_back("no grid file 'koosurf' was written");
        return;
    }
    const int ynumber = f.grid.rbegin()->first.second;
    const int xnumber = f.grid.rbegin()->first.first;
    f.g = geometry(f.grid, xnumber, ynumber, s.outletlevel);
    f.inflow = RHO * s.inflow;
    f.meanspeed = s.inflow / std::max(f.g.area(), 1e-9);
    f.moving = s.transient && s.surfacemode >= 1 && s.surfacemode <= 3;
    const unsigned skip = c.unchecked;

    if (!(skip & LEVELS)) {
        check_levels(s, f, findings);
    }
    if (!haveresult) {
        return;
    }
    if (!(skip & DISCHARGE)) {
        check_inflow_face(s, f, findings);
        check_discharge(s, f, findings);
    }
    if (!(skip & CELLS)) {
        check_cells(s, f, findings);
    }
    if (!(skip & VERTICAL)) {
        check_vertical(s, f, findings);
        check_vertical_growth(s, f, findings);
    }
    if (!(skip & TURBULENCE)) {
        check_turbulence(s, f, findings);
    }
    if (!(skip & LOGLAW)) {
        check_log_law(s, f, findings);
    }
    if (!(skip & CONVERGENCE)) {
        check_convergence(s, findings);
    }
    if (!(skip & SURFACEUPDATE)) {
        check_surface_update(s, findings);
    }
}

// ---- Water-quality components ----

// What the component checks read: the range each component must stay in (the bounds of the
// case, else of its base) and the component each VTK block name ends with.
struct Components {
    std::map<int, std::pair<double, double>> range;
    std::map<std::string, int> names; // VTK name suffix of each component

    // Outside its range by more than 1e-6 of it: the six digits the files are written with.
    // A component without a range is never outside.
    bool outside(int component, double value) const {
        const auto found = range.find(component);
        if (found == range.end()) {
            return false;
        }
        const double slack = 1e-6 * (found->second.second - found->second.first);
        return !(value >= found->second.first - slack && value <= found->second.second + slack);
    }
};

Components read_components(const SweepCase& c, const Setting& s, int nwq) {
    Components found;
    std::istringstream bounds(c.bounds[0] != '\0' ? c.bounds : base_project(c.base).bounds);
    std::string entry;
    while (bounds >> entry) {
        int component = 0;
        double lo = 0.0, hi = 0.0;
        if (std::sscanf(entry.c_str(), "%d:%lf:%lf", &component, &lo, &hi) == 3) {
            found.range[component] = {lo, hi};
        }
    }
    for (int n = 0; n < nwq; n++) {
        found.names["component_" + std::to_string(n)] = n;
    }
    for (auto [at, end] = s.control.text.equal_range("Q"); at != end; ++at) {
        std::istringstream in(at->second);
        int kind = -1, component = -1;
        std::string name;
        if (in >> kind >> component >> name && kind == 0) {
            found.names[name] = component;
        }
    }
    return found;
}

// One water-quality block of a three-dimensional VTK file: its values on the ni x nj x nl
// points, i fastest.
struct ComponentBlock {
    std::string file, block;
    int component = -1;
    int ni = 0, nj = 0, nl = 0;
    std::vector<double> values;

    double at(int i, int j, int l) const { return values[(l * nj + j) * ni + i]; }
};

// The water-quality blocks of every three-dimensional VTK file written (ParaView3.vtk and the
// numbered pav3_ files). A block that does not hold a value for every point is a finding.
std::vector<ComponentBlock> read_component_blocks(const Components& components,
                                                  Findings& findings) {
    std::vector<ComponentBlock> blocks;
    for (const auto& entry : std::filesystem::directory_iterator(".")) {
        const std::string file = entry.path().filename().string();
        if (file.rfind("pav3_", 0) != 0 && file != "ParaView3.vtk") {
            continue;
        }
        const std::string text = read_file(file);
        int ni = 0, nj = 0, nl = 0;
        for (const std::string& line : lines_of(text)) {
            std::sscanf(line.c_str(), "DIMENSIONS %d %d %d", &ni, &nj, &nl);
        }
        for (const std::string& line : lines_of(text)) {
            if (line.rfind("SCALARS Water_Quality_", 0) != 0) {
                continue;
            }
            ComponentBlock b{file, line.substr(8, line.find(' ', 8) - 8), -1, ni, nj, nl, {}};
            for (const auto& [suffix, n] : components.names) {
                if (b.block.size() > suffix.size() &&
                    b.block.compare(b.block.size() - suffix.size(), suffix.size(), suffix) == 0) {
                    b.component = n;
                }
            }
            b.values = vtk_block_values(text, b.block);
            if (static_cast<int>(b.values.size()) != ni * nj * nl) {
                findings.push_back(file + ": block " + b.block + " has " +
                                   std::to_string(b.values.size()) + " values");
                continue;
            }
            blocks.push_back(std::move(b));
        }
    }
    return blocks;
}

// COMPONENTS, the VTK files. A component whose reactions only take it away, fed by sources of
// known concentration, stays within their range (the bounds of the case) at every point.
// Tolerance: 1e-6 of the range, the six digits the files are written with.
void check_component_ranges(const Components& components, const std::vector<ComponentBlock>& blocks,
                            Findings& findings) {
    for (const ComponentBlock& b : blocks) {
        int reported = 0;
        for (double value : b.values) {
            if (components.outside(b.component, value) && reported++ < 2) {
                const auto& range = components.range.at(b.component);
                findings.push_back(b.file + ": " + b.block + fmt(" = %.4g outside", value) +
                                   fmt(" %.3g..%.3g", range.first, range.second));
            }
        }
    }
}

// COMPONENTS, the boundaries of the VTK files. At a wall, the bed and the outflow a dissolved
// substance has no diffusive flux: the value written on those boundary points is that of the
// point inside. Tolerance: 1e-3 of the range (1 where it has none); both are the value of the
// same cell written with six digits, and a boundary point that falls towards 0 or keeps a
// value of its own misses by a share of the range far above that.
void check_component_boundaries(const Components& components,
                                const std::vector<ComponentBlock>& blocks, Findings& findings) {
    for (const ComponentBlock& b : blocks) {
        const auto found = components.range.find(b.component);
        const double span =
            found != components.range.end() ? found->second.second - found->second.first : 1.0;
        int walls = 0;
        auto wall = [&](const char* where, double boundary, double inside) {
            if (!(std::fabs(boundary - inside) <= 1e-3 * span) && walls++ < 2) {
                findings.push_back(b.file + ": " + b.block + " is " + fmt("%.4g on ", boundary) +
                                   where + fmt(" beside %.4g inside", inside));
            }
        };
        const int ni = b.ni, nj = b.nj, nl = b.nl;
        for (int l = 1; l < nl; l++) {
            for (int i = 1; i < ni - 1; i++) {
                wall("the bank j = 2", b.at(i, 0, l), b.at(i, 1, l));
                wall("the far bank", b.at(i, nj - 1, l), b.at(i, nj - 2, l));
            }
            for (int j = 1; j < nj - 1; j++) {
                wall("the outflow", b.at(ni - 1, j, l), b.at(ni - 2, j, l));
            }
        }
        for (int i = 1; i < ni - 1; i++) {
            for (int j = 1; j < nj - 1; j++) {
                wall("the bed", b.at(i, j, 0), b.at(i, j, 1));
            }
        }
    }
}

// COMPONENTS, the monitored points of a transient run in timeo (cells q, section means Q,
// depth means L): within the range of their component, with the same 1e-6 of it as the VTK
// values.
void check_component_monitors(const Setting& s, const Components& components, Findings& findings) {
    if (!s.transient || !s.series.monitored) {
        return;
    }
    int reported = 0;
    for (const std::string& line : lines_of(read_file("timeo"))) {
        std::istringstream in(line);
        double time = 0.0;
        in >> time;
        for (const auto& p : s.series.points) {
            double value = 0.0;
            if (!(in >> value)) {
                break;
            }
            const bool component = p.letter == 'q' || p.letter == 'Q' || p.letter == 'L';
            if (component && components.outside(p.component, value) && reported++ < 2) {
                findings.push_back(
                    fmt("timeo at %.1f s: ", time) + p.letter +
                    fmt(" of component %.0f = %.4g outside its range", p.component, value));
            }
        }
    }
}

// The water-quality checks in order, for a run that computes components (F 50, step Q).
void check_components(const SweepCase& c, const Setting& s, Findings& findings) {
    const int nwq = static_cast<int>(s.control.value("F 50", 0, 0.0));
    if (nwq <= 0 || s.steps_letters.find('Q') == std::string::npos) {
        return;
    }
    const Components components = read_components(c, s, nwq);
    const std::vector<ComponentBlock> blocks = read_component_blocks(components, findings);
    check_component_ranges(components, blocks, findings);
    check_component_boundaries(components, blocks, findings);
    check_component_monitors(s, components, findings);
}

// ---- Sediment ----

// BEDCONC. Sediment concentrations (volume fractions) lie between 0 and the largest bed
// concentration F 55 (default 0.3) in every cell of conres.new: no grains can be packed
// tighter than a settled bed. No tolerance.
void check_bed_concentration(const Setting& s, Findings& findings) {
    if (!file_exists("conres.new")) {
        return;
    }
    const double largest = s.control.value("F 55", 0, 0.3);
    int reported = 0;
    for (const std::string& line : lines_of(read_file("conres.new"))) {
        std::istringstream in(line);
        int i = 0, j = 0, k = 0;
        if (!(in >> i >> j >> k)) {
            continue;
        }
        double value = 0.0;
        while (in >> value) {
            if (!(value >= 0.0 && value <= largest) && reported++ < 2) {
                findings.push_back(fmt("sediment concentration %.4g in cell (%.0f, ", value, i) +
                                   fmt("%.0f, %.0f) outside 0..F 55", j, k) +
                                   fmt(" %.3g", largest));
            }
        }
    }
}

// SEDBALANCE. The balance of every size closes, in the time-dependent loops
// In - dActive - dInactive - Out - Suspended + Suspended(start), in the quasi-steady method
// In - Out - Trapped over the sides of the grid (both from boogie). Tolerance: 1e-3 of the
// load the size carries, and 1e-12 more (m3 in the transient loops, kg/s in the quasi-steady
// budget): below that the defect is round-off of a balance that carries next to nothing, one
// grain of fine sand being 1e-10 m3.
void check_sediment_balance(Findings& findings) {
    const std::vector<std::string> log = lines_of(read_file("boogie"));
    const std::string header = "Size: Inflow  Outflow  LayerActive  LayerInac. Suspended  Defect";
    std::map<int, std::vector<double>> balance;
    for (std::size_t n = 0; n < log.size(); n++) {
        if (log[n].rfind(header, 0) == 0) {
            balance.clear();
            for (std::size_t m = n + 1; m < log.size(); m++) {
                std::istringstream in(log[m]);
                int size = 0;
                std::vector<double> v(6);
                if (!(in >> size >> v[0] >> v[1] >> v[2] >> v[3] >> v[4] >> v[5])) {
                    break;
                }
                balance[size] = v;
            }
        }
        int size = 0;
        if (std::sscanf(log[n].c_str(), " l=%d: Trapped:", &size) == 1) {
            std::vector<double> v = numbers_after(log[n], "Trapped:");
            v.insert(v.begin(), -1.0); // marks the quasi-steady budget
            balance[size] = v;
        }
    }
    if (balance.empty()) {
        findings.push_back("step S ran, but boogie holds no sediment balance");
    }
    for (const auto& [size, v] : balance) {
        double defect = 0.0;
        double carried = 0.0;
        if (v.size() >= 7 && v[0] == -1.0) {
            // Trapped T, then I1, I2, J1, J2, K2 (kg/s): what stays in the grid.
            defect = v[2] + v[4] - v[3] - v[5] - v[6] - v[1];
            carried = std::fabs(v[2]) + std::fabs(v[3]) + std::fabs(v[4]) + std::fabs(v[5]) +
                      std::fabs(v[6]);
        } else if (v.size() == 6) {
            defect = v[5];
            carried = std::fabs(v[0]) + std::fabs(v[1]) + std::fabs(v[4]);
        } else {
            continue;
        }
        if (!(std::fabs(defect) <= 1e-3 * carried + 1e-12)) {
            findings.push_back(fmt("sediment balance of size %.0f: defect %.4g against a "
                                   "carried load of %.4g",
                                   size, defect, carried));
        }
    }
}

// The sediment checks in order, for a run whose step S ran.
void check_sediment(const Setting& s, unsigned skip, Findings& findings) {
    if (!s.sediment) {
        return;
    }
    if (!(skip & BEDCONC)) {
        check_bed_concentration(s, findings);
    }
    if (!(skip & SEDBALANCE)) {
        check_sediment_balance(findings);
    }
}

// ---- The outcome ----

struct RunOutcome {
    int status = -1;
    std::string stderr_text;
};

RunOutcome run() {
    RunOutcome r;
    r.status = run_noruk_batch();
    r.stderr_text = read_file("stderr.txt");
    return r;
}

std::string first_line(const std::string& text) {
    const std::string line = text.substr(0, text.find('\n'));
    return line.size() > 300 ? line.substr(0, 300) + "..." : line;
}

void check_outcome(const SweepCase& c, const RunOutcome& r, Findings& findings) {
    switch (c.outcome) {
    case Outcome::Runs:
        if (r.status != 0) {
            findings.push_back("exit status " + std::to_string(r.status) + ": " +
                               first_line(r.stderr_text));
        }
        return;
    case Outcome::Refused:
    case Outcome::Diverges: {
        const bool refused = c.outcome == Outcome::Refused;
        if (refused ? (r.status == 0 || r.status == 3) : r.status != 3) {
            findings.push_back("exit status " + std::to_string(r.status) + " where " +
                               (refused ? "the input should be refused" : "3 was expected") +
                               (r.stderr_text.empty() ? "" : ": " + first_line(r.stderr_text)));
            return;
        }
        // Standard error names the cause (the data set, the equation, the balance), not only
        // that something failed.
        // A divergence names what showed it after "Solution diverged; " (the equation and its
        // residual, the field that blew up), and that must be what the row's reason expects.
        const std::string cause = refused ? c.cause : "Solution diverged; ";
        const std::size_t at = r.stderr_text.find(cause);
        if (at == std::string::npos || r.stderr_text.size() <= at + cause.size() + 1) {
            findings.push_back("standard error does not name the cause (\"" + cause +
                               "\"): " + first_line(r.stderr_text));
        } else if (!refused && r.stderr_text.find(c.cause, at) == std::string::npos) {
            findings.push_back("the run diverged, but standard error does not show \"" +
                               std::string(c.cause) + "\": " + first_line(r.stderr_text));
        }
        return;
    }
    }
}

Findings judge(const SweepCase& c, const Setting& s, const RunOutcome& r) {
    Findings findings;
    check_outcome(c, r, findings);
    if (c.outcome != Outcome::Runs || r.status != 0) {
        return findings;
    }
    if (!(c.unchecked & FINITE)) {
        check_finite(findings);
    }
    check_flow(c, s, findings);
    check_surface_profile(c, s, read_koosurf(), findings);
    check_point_sawtooth(c, s, read_koosurf(), findings);
    check_step_inflow(s, findings);
    if (!(c.unchecked & COMPONENTS)) {
        check_components(c, s, findings);
    }
    check_sediment(s, c.unchecked, findings);
    return findings;
}

// ---- Second computations ----

// Runs the case with further changes in a subdirectory and returns its results file.
ResultFile run_variant(const SweepCase& c, const std::string& directory, const std::string& extra,
                       Findings& findings) {
    const std::filesystem::path home = std::filesystem::current_path();
    std::filesystem::create_directory(directory);
    std::filesystem::current_path(directory);
    lay_out(c, extra);
    const int status = run_noruk_batch();
    if (status != 0) {
        findings.push_back(directory + ": exit status " + std::to_string(status) + ": " +
                           first_line(read_file("stderr.txt")));
    }
    ResultFile result = read_result_file();
    std::filesystem::current_path(home);
    return result;
}

double largest_difference(const ResultFile& a, const ResultFile& b, ResultColumn column,
                          double* scale) {
    double largest = 0.0;
    double size = 0.0;
    for (const auto& [node, values] : a.nodes) {
        const auto other = b.nodes.find(node);
        const double there = other == b.nodes.end() ? NAN : other->second[column];
        const double d = std::fabs(values[column] - there);
        largest = std::isnan(d) ? INFINITY : std::max(largest, d);
        size = std::max(size, std::fabs(values[column]));
    }
    if (scale != nullptr) {
        *scale = size;
    }
    return largest;
}

// Chunked against serial: the chunks split the point sweeps at their seams, which changes the
// path of the iteration, not its solution. Both runs stop at the same criteria, so their
// answers differ by what those leave: 1e-4 of each field's largest value (the convergence
// criterion F 211 of the examples) bounds it.
void compare_serial(const SweepCase& c, Findings& findings) {
    const ResultFile chunked = read_result_file();
    const ResultFile serial = run_variant(c, "serial", "F 206 0", findings);
    const char* names[] = {"u", "v", "w", "k", "epsilon", "", "f1", "f2", "f3"};
    for (ResultColumn column : {RES_U, RES_V, RES_W, RES_K, RES_EPS, RES_F1, RES_F2, RES_F3}) {
        double scale = 0.0;
        const double d = largest_difference(serial, chunked, column, &scale);
        if (!(d <= 1e-4 * scale + 1e-12)) {
            findings.push_back(std::string("chunked and serial ") + names[column] +
                               fmt(" differ by %.3g (largest value %.3g)", d, scale));
        }
    }
}

// Order of the time derivative: the case's run and two more with the step halved and halved
// again over the same simulated time. With errors C dt^p the differences between successive
// runs fall by 2^p: near 2 for the first order (F 208 0), near 4 for the second (F 208 1, 2).
// Solving the equations of a step one after the other leaves a share of first-order error in
// the velocities, so the second order is met from a ratio of 2.8 (and at most 5); the first
// order lies within 1.6..2.5. The velocities and k are measured in 3D and depth-averaged runs
// alike; a depth-averaged channel starts at its uniform flow, where only its turbulence develops,
// so its velocities are measured where the row carries an obstacle, around which they develop.
void compare_time_order(const SweepCase& c, const Setting& s, Findings& findings) {
    const ResultFile coarse = read_result_file();
    const int inner = static_cast<int>(s.control.value("F 33", 1, 1.0));
    const long interval = static_cast<long>(s.control.value("K 1", 1, 10000.0));
    std::vector<ResultFile> runs{coarse};
    for (int m : {2, 4}) {
        const std::string changes = fmt("F 33 %.10g ", s.timestep / m) + std::to_string(inner) +
                                    "\nK 1 " + std::to_string(s.steps * m) + " " +
                                    std::to_string(interval);
        runs.push_back(run_variant(c, "dt" + std::to_string(m), changes, findings));
    }
    // F 208 1 takes the velocities to second order and leaves k and epsilon at first: their
    // time error reaches the velocities through the eddy viscosity, so the velocities too
    // converge at first order, only with a smaller constant. Second order for both needs 2.
    const bool second = s.control.value("F 208", 0, 0.0) >= 2.0;
    const double lowest = second ? 2.8 : 1.6;
    const double highest = second ? 5.0 : 2.5;
    for (ResultColumn column : {RES_U, RES_K}) {
        if (column == RES_U && s.twodim && s.obstacles.empty()) {
            continue; // a uniform flow: nothing develops but the turbulence
        }
        const double first = largest_difference(runs[0], runs[1], column, nullptr);
        const double then = largest_difference(runs[1], runs[2], column, nullptr);
        const double ratio = first / then;
        if (!(ratio >= lowest && ratio <= highest)) {
            findings.push_back(std::string(column == RES_U ? "u" : "k") +
                               fmt(": differences %.3g then %.3g, ratio %.2f", first, then, ratio) +
                               fmt(" outside %.1f..%.1f", lowest, highest));
        }
    }
}

// A settled transient run against the steady run of the same project (F 33 without a time
// step, iterated to F 211): a flow that no longer changes satisfies the steady equations, so
// the two agree whatever the step. 5 % of the mean velocity Q / (B h) (25 mm/s on the bundled
// channels) is what is left of the flow's settling and of the wake behind an obstacle, which
// sheds eddies in time. A transient run whose face fluxes lose their damping as the step
// shrinks settles to another flow (0.1 to 0.3 m/s off beside a pier).
void compare_steady(const SweepCase& c, const Setting& s, Findings& findings) {
    const ResultFile transient = read_result_file();
    const ResultFile steady = run_variant(c, "steady", "F 33 1e-20 1\nK 1 40000 100000", findings);
    const Grid grid = read_koosurf();
    const int X = grid.rbegin()->first.first;
    const int Y = grid.rbegin()->first.second;
    const Geometry g = geometry(grid, X, Y, s.outletlevel);
    const double meanspeed = s.inflow / std::max(g.width * g.depth, 1e-9); // m/s
    for (ResultColumn column : {RES_U, RES_V}) {
        const double d = largest_difference(steady, transient, column, nullptr);
        if (!(d <= 0.05 * meanspeed)) {
            findings.push_back(std::string(column == RES_U ? "u" : "v") +
                               fmt(" of the settled transient run differs from the steady run by "
                                   "%.4f m/s (mean velocity %.3f m/s)",
                                   d, meanspeed));
        }
    }
}

// A set-up symmetric about the centre line of the channel (its grid, bed, inflow and obstacles
// mirror there) has a symmetric answer: the levels of the grid points (i, j) and (i, Y + 1 - j)
// agree, and so do the velocities of the cells (i, j, k) and (i, Y + 2 - j, k), v with its sign
// turned. What the solution may keep of an asymmetry is what its iteration leaves: the point
// sweeps run from one bank to the other, so every step starts its solution from one side, and
// the level update moves the corners of one cell after another. Both leave differences of the
// size of what the inner iterations leave unsolved: a per cent of the mean velocity Q / (B h)
// (5 mm/s on the bundled channels, a tenth of the velocities' own settling tolerance above) and
// a millimetre of level (a tenth of the velocity head, 13 mm). An update that shares the rise
// of a cell unevenly between the banks (a corner weight on the wrong corner) or a bank that
// takes more than its share tilts the surface across by centimetres and turns the wake to one
// side.
constexpr double MIRROR_SPEED = 0.01; // of the mean velocity
constexpr double MIRROR_LEVEL = 0.001; // m

void compare_mirror(const Setting& s, Findings& findings) {
    const ResultFile result = read_result_file();
    const Grid grid = read_koosurf();
    if (grid.empty() || result.nodes.empty()) {
        findings.push_back("no 'result' or 'koosurf' to compare across the centre line");
        return;
    }
    const int X = result.xnumber;
    const int Y = result.ynumber;
    const Geometry g = geometry(grid, grid.rbegin()->first.first, grid.rbegin()->first.second,
                               s.outletlevel);
    const double meanspeed = s.inflow / std::max(g.width * g.depth, 1e-9); // m/s
    double level = 0.0;
    std::string levelat;
    for (const auto& [point, p] : grid) {
        const auto [i, j] = point;
        const double d = std::fabs(p.level - grid.at({i, grid.rbegin()->first.second + 1 - j}).level);
        if (!(d <= level)) {
            level = d;
            levelat = fmt("(%.0f, %.0f)", i, j);
        }
    }
    if (!(level <= MIRROR_LEVEL)) {
        findings.push_back("level of grid point " + levelat +
                           fmt(" differs from its mirror point by %.4f m", level));
    }
    double speed = 0.0;
    std::string speedat;
    for (int i = 2; i <= X; i++) {
        for (int j = 2; j <= Y; j++) {
            for (int k = s.twodim ? 0 : 2; k <= (s.twodim ? 0 : result.znumber); k++) {
                const int m = Y + 2 - j;
                const double d =
                    std::max({std::fabs(result.at(i, j, k, RES_U) - result.at(i, m, k, RES_U)),
                              std::fabs(result.at(i, j, k, RES_V) + result.at(i, m, k, RES_V)),
                              std::fabs(result.at(i, j, k, RES_W) - result.at(i, m, k, RES_W))});
                if (!(d <= speed)) {
                    speed = d;
                    speedat = fmt("(%.0f, %.0f, ", i, j) + fmt("%.0f)", k);
                }
            }
        }
    }
    if (!(speed <= MIRROR_SPEED * meanspeed)) {
        findings.push_back("velocity of cell " + speedat +
                           fmt(" differs from its mirror cell by %.4f m/s (mean velocity ", speed) +
                           fmt("%.3f m/s)", meanspeed));
    }
}

} // namespace

std::vector<std::string> run_sweep_case(const SweepCase& c) {
    const Setting s = lay_out(c, "");
    const RunOutcome r = run();
    Findings findings = judge(c, s, r);
    if (r.status == 0 && c.outcome == Outcome::Runs) {
        if (c.compare == Compare::Serial) {
            compare_serial(c, findings);
        } else if (c.compare == Compare::TimeOrder) {
            compare_time_order(c, s, findings);
        } else if (c.compare == Compare::Steady) {
            compare_steady(c, s, findings);
        } else if (c.compare == Compare::Mirror) {
            compare_mirror(s, findings);
        }
    }
    return findings;
}
