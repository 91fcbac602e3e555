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
#include <iterator>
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
                             "F 41 1.0\n"
                             "F 37 2\n"
                             "F 33 1.0 5\n"
                             "K 1 10 10000\n"
                             "F 2  IS\n";
const char* const SEDIMENT_TIMEI = "I 0 4.5 4.5 1.0 1.0 0\nI 100 4.5 4.5 1.0 1.0 0\n";
// The same fed at a volume fraction of 0.01 (a load of 120 kg/s of sand).
const char* const SEDIMENT_INFLOW_TIMEI =
    "I 0 4.5 4.5 1.0 1.0 0.01\nI 100 4.5 4.5 1.0 1.0 0.01\n";
// Three sizes (0.5, 0.2 and 0.1 mm, the coarsest first): a coarse bed upstream and a fine one
// downstream, fed with all three.
const char* const SEDIMENT_SIZES = "G 1 21 7 6 3\n"
                                   "S 1 0.0005 0.06\n"
                                   "S 2 0.0002 0.025\n"
                                   "S 3 0.0001 0.005\n"
                                   "+N 1 1 0.5\n+N 1 2 0.3\n+N 1 3 0.2\n"
                                   "+N 2 1 0.2\n+N 2 2 0.3\n+N 2 3 0.5\n"
                                   "-B 0\n"
                                   "+B 1 2 11 2 7\n"
                                   "+B 2 12 21 2 7\n";
const char* const SEDIMENT_SIZES_TIMEI =
    "I 0 4.5 4.5 1.0 1.0 0.002 0.003 0.005\nI 100 4.5 4.5 1.0 1.0 0.002 0.003 0.005\n";


// The channel at its own 1.5 m3/s over the same sand, the bank points raised (below).
const char* const BANKS = "S 1 0.0001 0.005\n"
                          "B 0 0 0 0 0\n"
                          "F 41 1.0\n"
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
        // M after the loop writes ParaView3.vtk and the grid files (the flow is the example's,
        // which the Channel rows judge). The tracer enters at 1.0 and from a spill at 2.0 and
        // decays;
        // oxygen enters at 8.0, is reaerated towards 9.0 and consumed: neither can leave 0..2
        // and 0..9.
        // ParaView3.vtk holds both components in every cell (the example's G 24 records), for
        // the checks of their physics.
        return {"waterquality", "F 2  WQM\nF 48 10\nP 10 0", nullptr, NAN, "0:0:2 1:0:9"};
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
    case Base::SedimentInflow:
        return {"channel", SEDIMENT, SEDIMENT_INFLOW_TIMEI, NAN, ""};
    case Base::SedimentSizes:
        return {"channel", std::string(SEDIMENT) + SEDIMENT_SIZES, SEDIMENT_SIZES_TIMEI, NAN, ""};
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
    // The rest of each line after its key (F 2, Q 0 names), every line of a key kept.
    std::multimap<std::string, std::string> text;

    // The rest of the last line of a key, or "".
    std::string last_text(const std::string& key) const {
        const auto [first, end] = text.equal_range(key);
        return first == end ? std::string() : std::prev(end)->second;
    }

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
    std::vector<std::array<int, 4>> dry;    // G 2 rectangles closed by a moving surface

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
    s.steps_letters = c.last_text("F 2");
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
    // G 2: a dry rectangle closes its columns while the surface moves (F 36 1, 2, 3): its
    // cells take no part in the flow, and the flow turns around it as around a pier.
    for (const auto& d : c.all("G 2")) {
        if (d.size() >= 4 && s.surfacemode >= 1 && s.surfacemode <= 3) {
            s.dry.push_back({static_cast<int>(d[0]), static_cast<int>(d[1]),
                             static_cast<int>(d[2]), static_cast<int>(d[3])});
            s.blocks.push_back({s.dry.back()[0], s.dry.back()[1], s.dry.back()[2],
                                s.dry.back()[3], 2, 1000});
            s.obstacles.push_back(s.dry.back());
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

// DRY. A dry column (G 2 under a moving surface) carries no water: every cell of it, at every
// level (and level 0 of a depth-averaged run), is at rest, and no face of it passes water.
// Tolerance: the six digits `result` is written with, 1e-6 m/s for the velocity and 1e-6 of
// the inflow for the face fluxes; a column that moves at all is one the computation left open.
void check_dry_columns(const Setting& s, const FlowRun& f, Findings& findings) {
    int reported = 0;
    for (const auto& d : s.dry) {
        for (int i = std::max(d[0], 2); i <= std::min(d[1], f.X); i++) {
            for (int j = std::max(d[2], 2); j <= std::min(d[3], f.Y); j++) {
                for (int k = s.twodim ? 0 : 2; k <= f.Z; k++) {
                    if (k == 1) {
                        continue;
                    }
                    const double speed = std::fabs(f.result.at(i, j, k, RES_U)) +
                                         std::fabs(f.result.at(i, j, k, RES_V)) +
                                         std::fabs(f.result.at(i, j, k, RES_W));
                    const double flux = std::fabs(f.result.at(i - 1, j, k, RES_F1)) +
                                        std::fabs(f.result.at(i, j, k, RES_F1)) +
                                        std::fabs(f.result.at(i, j - 1, k, RES_F2)) +
                                        std::fabs(f.result.at(i, j, k, RES_F2));
                    if (!(speed <= 1e-6 && flux <= 1e-6 * f.inflow) && reported++ < 3) {
                        findings.push_back(fmt("dry cell (%.0f, %.0f, ", i, j) +
                                           fmt("%.0f) of G 2 moves: |u|+|v|+|w| = %.3g m/s", k,
                                               speed) +
                                           fmt(", its faces pass %.3g kg/s", flux));
                    }
                }
            }
        }
    }
}

// ---- The iteration ----

// CONVERGENCE. A steady run that says it converged has every residual below the criterion
// F 211 (default 0.001); a residual that is not a number is no convergence. The tolerance is
// the run's own criterion: the program stops on it; `result` writes the residuals with six
// decimals, so half a unit of the last (5e-7) is rounding of a residual just below it.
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
            if (!(r < criterion + 5e-7)) {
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
    if (!(skip & DRY)) {
        check_dry_columns(s, f, findings);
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

// ---- Water-quality physics, from ParaView3.vtk ----

// The 3D VTK file of a run: points (i fastest, then j, then the layer), velocity vectors and
// the scalar blocks. Node (i, j, layer) counted from 0 stands for cell (i + 1, j + 1,
// layer + 1); layer 0 lies on the bed, the last layer on the surface.
struct VtkFile3 {
    int ni = 0, nj = 0, nl = 0;
    std::vector<std::array<double, 3>> points, velocity;
    std::string text;

    std::size_t at(int i, int j, int l) const {
        return static_cast<std::size_t>((l * nj + j) * ni + i);
    }
    bool valid() const {
        return ni > 2 && nj > 2 && nl > 2 && points.size() == static_cast<std::size_t>(ni * nj * nl) &&
               velocity.size() == points.size();
    }
};

VtkFile3 read_vtk3(const std::string& name) {
    VtkFile3 vtk;
    if (!file_exists(name)) {
        return vtk;
    }
    vtk.text = read_file(name);
    const std::vector<std::string> lines = lines_of(vtk.text);
    for (std::size_t n = 0; n < lines.size(); n++) {
        std::sscanf(lines[n].c_str(), "DIMENSIONS %d %d %d", &vtk.ni, &vtk.nj, &vtk.nl);
        const bool points = lines[n].rfind("POINTS", 0) == 0;
        const bool vectors = lines[n].rfind("VECTORS", 0) == 0;
        if (!points && !vectors) {
            continue;
        }
        auto& into = points ? vtk.points : vtk.velocity;
        for (std::size_t m = n + 1; m < lines.size(); m++) {
            std::array<double, 3> v{};
            if (std::sscanf(lines[m].c_str(), "%lf %lf %lf", &v[0], &v[1], &v[2]) != 3) {
                break;
            }
            into.push_back(v);
        }
    }
    return vtk;
}

// The block of a component (named by its Q 0 name or "component n").
std::vector<double> component_block(const VtkFile3& vtk, const Setting& s, int component) {
    std::string name = "component_" + std::to_string(component);
    for (auto [at, end] = s.control.text.equal_range("Q"); at != end; ++at) {
        std::istringstream in(at->second);
        int kind = -1, c = -1;
        std::string label;
        if (in >> kind >> c >> label && kind == 0 && c == component) {
            name = label;
        }
    }
    for (const std::string& line : lines_of(vtk.text)) {
        const std::size_t end = line.find(' ', 8);
        if (line.rfind("SCALARS Water_Quality_", 0) == 0 && end != std::string::npos &&
            line.compare(end - name.size(), name.size(), name) == 0 &&
            line[end - name.size() - 1] == '_') {
            return vtk_block_values(vtk.text, line.substr(8, end - 8));
        }
    }
    return {};
}

// Records of G 17 and G 18: i1 i2 j1 j2 k1 k2 component value start end (G 17: 0 and no end).
struct WqBox {
    int i1, i2, j1, j2, k1, k2, component;
    double value, start, end;
    bool interior() const { return i2 >= 2; }
    // The box acts at time t (s) of a transient run: start + 1e-7 <= t <= end.
    bool acts(double t) const { return start + 1e-7 <= t && t <= end; }
};

std::vector<WqBox> wq_boxes(const Setting& s) {
    std::vector<WqBox> boxes;
    for (const char* key : {"G 17", "G 18"}) {
        const bool timed = key[2] == '1' && key[3] == '8';
        for (const auto& b : s.control.all(key)) {
            if (b.size() < (timed ? 9u : 8u)) {
                continue;
            }
            const double end = timed && b.size() >= 10 ? b[9] : 1e20;
            boxes.push_back({static_cast<int>(b[0]), static_cast<int>(b[1]),
                             static_cast<int>(b[2]), static_cast<int>(b[3]),
                             static_cast<int>(b[4]), static_cast<int>(b[5]),
                             static_cast<int>(b[6]), b[7], timed ? b[8] : 0.0, end});
        }
    }
    return boxes;
}

// Inflow concentration of component c through the upstream end for the whole run: the M rows
// of timei (transient), or a G 17 box over the whole inflow section (steady). NaN when it
// changes or none is given.
double constant_inflow(const Setting& s, int component) {
    if (!s.transient) {
        for (const WqBox& b : wq_boxes(s)) {
            if (b.i1 == 1 && b.i2 == 1 && b.component == component) {
                return b.value;
            }
        }
        return NAN;
    }
    double value = NAN;
    for (const std::string& line : lines_of(read_file("timei"))) {
        std::istringstream in(line);
        std::string letter;
        double t = 0.0, dt = 0.0, c = 0.0;
        if (!(in >> letter) || letter != "M" || !(in >> t >> dt)) {
            continue;
        }
        for (int n = 0; n <= component; n++) {
            if (!(in >> c)) {
                return NAN;
            }
        }
        if (!std::isnan(value) && c != value) {
            return NAN;
        }
        value = c;
    }
    return value;
}

// Heights (m) of the cells of column (i, j) of the VTK nodes: layer l = 1..nl-2 is the centre
// of a cell whose lower face lies at the bed node (layer 0) for the first, and each face
// half-way beyond the centre below it.
std::vector<double> cell_heights(const VtkFile3& vtk, int i, int j) {
    std::vector<double> height(vtk.nl, 0.0);
    double face = vtk.points[vtk.at(i, j, 0)][2];
    for (int l = 1; l <= vtk.nl - 2; l++) {
        const double centre = vtk.points[vtk.at(i, j, l)][2];
        height[l] = 2.0 * (centre - face);
        face += height[l];
    }
    return height;
}

// Width (m) of the cell of VTK node (i, j): between the faces half-way to the nodes beside it,
// or the bank node itself, which lies on the outline.
double cell_width(const VtkFile3& vtk, int i, int j) {
    auto point = [&](int q) { return vtk.points[vtk.at(i, q, 1)]; };
    auto face = [&](int a, int b, bool outline) {
        const auto p = point(a), q = point(b);
        return outline ? std::array<double, 2>{q[0], q[1]}
                       : std::array<double, 2>{0.5 * (p[0] + q[0]), 0.5 * (p[1] + q[1])};
    };
    const auto low = face(j, j - 1, j == 1);
    const auto high = face(j, j + 1, j == vtk.nj - 2);
    return std::hypot(high[0] - low[0], high[1] - low[1]);
}

// Travel times from the upstream end to the faces of the cells of every cross-section i (VTK
// node i): the face upstream of the cell and the face downstream of it, s. The section's mean
// is the water volume upstream of the face over the discharge (the time a section that mixes
// over its depth and width takes); the fastest and slowest are those of its rows (j, layer),
// each carried at its own velocity.
struct Travel {
    std::vector<double> mean, fastest, slowest; // to the downstream face of cell i
    std::vector<double> fastestin;              // to the upstream face of cell i
};

Travel travel_times(const VtkFile3& vtk) {
    Travel t;
    t.mean.assign(vtk.ni, 0.0);
    t.fastest.assign(vtk.ni, INFINITY);
    t.slowest.assign(vtk.ni, 0.0);
    t.fastestin.assign(vtk.ni, 0.0);
    double volume = 0.0;
    std::vector<double> rowtime(static_cast<std::size_t>(vtk.nj * vtk.nl), 0.0);
    for (int i = 1; i <= vtk.ni - 2; i++) {
        double sectionvolume = 0.0;
        double sectionflux = 0.0;
        t.fastestin[i] = t.fastest[i - 1] == INFINITY ? 0.0 : t.fastest[i - 1];
        for (int j = 1; j <= vtk.nj - 2; j++) {
            const double width = cell_width(vtk, i, j);
            const std::vector<double> height = cell_heights(vtk, i, j);
            for (int l = 1; l <= vtk.nl - 2; l++) {
                // The downstream face lies half-way to the next node, or on the outlet plane.
                const double from = i == 1 ? vtk.points[vtk.at(0, j, l)][0]
                                           : 0.5 * (vtk.points[vtk.at(i - 1, j, l)][0] +
                                                    vtk.points[vtk.at(i, j, l)][0]);
                const double to = i == vtk.ni - 2 ? vtk.points[vtk.at(i + 1, j, l)][0]
                                                  : 0.5 * (vtk.points[vtk.at(i, j, l)][0] +
                                                           vtk.points[vtk.at(i + 1, j, l)][0]);
                const double u = vtk.velocity[vtk.at(i, j, l)][0];
                double& time = rowtime[static_cast<std::size_t>(l * vtk.nj + j)];
                time += (to - from) / u;
                t.fastest[i] = std::min(t.fastest[i], time);
                t.slowest[i] = std::max(t.slowest[i], time);
                sectionvolume += width * height[l] * (to - from);
                sectionflux += width * height[l] * u;
            }
        }
        volume += sectionvolume;
        t.mean[i] = volume / std::max(sectionflux, 1e-12);
    }
    return t;
}

// DECAY. A component fed at a constant concentration c0 through the upstream end, whose reactions are
// a zero-order loss r (Q 1 with q1 = -r) and a first-order decay of itself k (Q 2 c c with
// q1 = -k) only, is after the travel time t
//     c(t) = (c0 + r/k) exp(-k t) - r/k   (c0 - r t when k = 0),   and 0 once that is used up:
// the loss stops where nothing is left. The run must have carried its inflow through the
// channel twice over (a steady run always has), no box may feed the component then, and the
// channel must be free of obstacles (behind a pier the water recirculates: no travel time).
// A cell of the upwind scheme holds what leaves it: its value belongs to its downstream face.
//  - The discharge-weighted mean of each cross-section against c at the section's mean travel
//    time to that face: 3 % of c0, and half of what the decay takes over one cell, k dt_cell c0
//    / 2 (first-order upwind in space and implicit Euler each err by that share of a cell's
//    decay). The vertical exchange mixes each section over its depth (the rows differ by 10 %
//    at the outlet); numerical dispersion lifts the outlet value of the example (c = 0.68 after
//    40 s at 0.01 /s) by 1.5 %. A rate off by a fifth is 7 % off there.
//  - Every cell between c of the slowest row at its downstream face and c of the fastest row
//    at its upstream face, each row carried at its own velocity, less or more 1 % of c0 and
//    the same share of a cell's decay: mixing and dispersion take no cell beyond the water that
//    reaches it first and last.
void check_first_order_decay(const SweepCase& c, const Setting& s, Findings& findings) {
    const int nwq = static_cast<int>(s.control.value("F 50", 0, 0.0));
    if (nwq <= 0 || (c.unchecked & DECAY)) {
        return;
    }
    const VtkFile3 vtk = read_vtk3("ParaView3.vtk");
    if (!vtk.valid() || !s.obstacles.empty()) {
        return;
    }
    const Travel travel = travel_times(vtk);
    const double flushed = 2.0 * travel.mean[vtk.ni - 2];
    for (int component = 0; component < nwq; component++) {
        double loss = 0.0, decay = 0.0;
        bool simple = true;
        for (auto [at, end] = s.control.sets.equal_range("Q"); at != end; ++at) {
            const std::vector<double>& q = at->second;
            if (q.size() < 2 || static_cast<int>(q[1]) != component || q[0] == 0.0) {
                continue;
            }
            if (q[0] == 1.0 && q.size() >= 3) {
                loss -= q[2];
            } else if (q[0] == 2.0 && q.size() >= 4 && static_cast<int>(q[2]) == component) {
                decay -= q[3];
            } else {
                simple = false;
            }
        }
        for (const WqBox& b : wq_boxes(s)) {
            const bool feeds = b.interior() && (!s.transient || b.end + flushed > s.endtime);
            simple = simple && !(b.component == component && feeds);
        }
        const double c0 = constant_inflow(s, component);
        if (!simple || std::isnan(c0) || (s.transient && s.endtime < flushed) ||
            (loss == 0.0 && decay == 0.0)) {
            continue;
        }
        auto expected = [&](double t) {
            const double value = decay > 0.0
                                     ? (c0 + loss / decay) * std::exp(-decay * t) - loss / decay
                                     : c0 - loss * t;
            return std::max(value, 0.0);
        };
        const std::vector<double> v = component_block(vtk, s, component);
        if (v.size() != vtk.points.size()) {
            findings.push_back(fmt("ParaView3.vtk holds no block of component %.0f", component));
            continue;
        }
        int reported = 0;
        for (int i = 1; i <= vtk.ni - 2; i++) {
            double weighted = 0.0, weights = 0.0;
            const double celltime = travel.mean[i] - (i > 1 ? travel.mean[i - 1] : 0.0);
            const double scheme = 0.5 * (decay * celltime + loss * celltime / c0) * c0;
            const double low = expected(travel.slowest[i]) - 0.01 * c0 - scheme;
            const double high = expected(travel.fastestin[i]) + 0.01 * c0;
            for (int j = 1; j <= vtk.nj - 2; j++) {
                const std::vector<double> height = cell_heights(vtk, i, j);
                for (int l = 1; l <= vtk.nl - 2; l++) {
                    const double value = v[vtk.at(i, j, l)];
                    const double w = height[l] * vtk.velocity[vtk.at(i, j, l)][0];
                    weighted += value * w;
                    weights += w;
                    if (!(value >= low && value <= high) && reported++ < 2) {
                        findings.push_back(
                            fmt("component %.0f in cell (%.0f, ", component, i + 1, j + 1) +
                            fmt("%.0f, %.0f) is ", j + 1, l + 1) +
                            fmt("%.4g, outside %.4g..%.4g of the rows carried at their own "
                                "velocity",
                                value, low, high));
                    }
                }
            }
            const double mean = weighted / std::max(weights, 1e-30);
            const double analytic = expected(travel.mean[i]);
            if (!(std::fabs(mean - analytic) <= 0.03 * c0 + scheme) && reported++ < 4) {
                findings.push_back(fmt("component %.0f: discharge-weighted mean %.4g of ",
                                       component, mean) +
                                   fmt("cross-section %.0f against %.4g after ", i + 1, analytic) +
                                   fmt("the travel time %.3g s", travel.mean[i]));
            }
        }
    }
}

// CHAINS. Two components whose kind-2 reactions take from one what they give to the other (Q 2 x a q
// and Q 2 y a -q, and no other reaction on either) carry their sum without a source: fed at
// constant concentrations and flushed twice through the channel, the sum is the sum of the
// inflows in every cell, to 0.5 % of it (the start values of 0 still leave a trace of that
// size in the slowest cells by the base's 120 s; a steady run has none).
void check_chain_sums(const SweepCase& c, const Setting& s, Findings& findings) {
    const int nwq = static_cast<int>(s.control.value("F 50", 0, 0.0));
    if (nwq < 2 || (c.unchecked & CHAINS)) {
        return;
    }
    std::vector<std::vector<double>> records;
    for (auto [at, end] = s.control.sets.equal_range("Q"); at != end; ++at) {
        if (at->second.size() >= 2 && at->second[0] != 0.0) {
            records.push_back(at->second);
        }
    }
    const VtkFile3 vtk = read_vtk3("ParaView3.vtk");
    if (!vtk.valid()) {
        return;
    }
    const Travel travel = travel_times(vtk);
    if (s.transient && s.endtime < 2.0 * travel.mean[vtk.ni - 2]) {
        return;
    }
    for (int x = 0; x < nwq; x++) {
        for (int y = x + 1; y < nwq; y++) {
            std::vector<std::vector<double>> ofx, ofy;
            for (const auto& q : records) {
                (static_cast<int>(q[1]) == x ? ofx : ofy).push_back(q);
                if (static_cast<int>(q[1]) != x && static_cast<int>(q[1]) != y) {
                    ofy.pop_back();
                }
            }
            const bool chain = ofx.size() == 1 && ofy.size() == 1 && ofx[0].size() >= 4 &&
                               ofy[0].size() >= 4 && ofx[0][0] == 2.0 && ofy[0][0] == 2.0 &&
                               ofx[0][2] == ofy[0][2] && ofx[0][3] == -ofy[0][3];
            bool boxed = false;
            for (const WqBox& b : wq_boxes(s)) {
                boxed = boxed || (b.interior() && (b.component == x || b.component == y));
            }
            const double sum = constant_inflow(s, x) + constant_inflow(s, y);
            if (!chain || boxed || std::isnan(sum)) {
                continue;
            }
            const std::vector<double> a = component_block(vtk, s, x);
            const std::vector<double> b = component_block(vtk, s, y);
            if (a.size() != vtk.points.size() || b.size() != a.size()) {
                findings.push_back("ParaView3.vtk lacks the blocks of a chain of components");
                continue;
            }
            int reported = 0;
            for (int i = 1; i <= vtk.ni - 2; i++) {
                for (int j = 1; j <= vtk.nj - 2; j++) {
                    for (int l = 1; l <= vtk.nl - 2; l++) {
                        const double total = a[vtk.at(i, j, l)] + b[vtk.at(i, j, l)];
                        if (!(std::fabs(total - sum) <= 0.005 * std::fabs(sum)) &&
                            reported++ < 2) {
                            findings.push_back(
                                fmt("components %.0f + %.0f = ", x, y) +
                                fmt("%.5g in cell (%.0f, ", total, i + 1) +
                                fmt("%.0f, %.0f), ", j + 1, l + 1) +
                                fmt("not the %.5g of their inflows", sum));
                        }
                    }
                }
            }
        }
    }
}

// BOXES. A box of G 17 (or a G 18 whose window holds the end of the run) holds its cells at its value
// while the loop solves, whatever flows through them: each of its cells in ParaView3.vtk is
// the value to the six digits the file is written with, and the water leaving the box carries
// it on, so the next cross-section downstream holds some of it.
void check_boxes_held(const SweepCase& c, const Setting& s, Findings& findings) {
    if (c.unchecked & BOXES) {
        return;
    }
    const VtkFile3 vtk = read_vtk3("ParaView3.vtk");
    if (!vtk.valid()) {
        return;
    }
    for (const WqBox& b : wq_boxes(s)) {
        if (!b.interior() || (s.transient && !b.acts(s.endtime))) {
            continue;
        }
        const std::vector<double> v = component_block(vtk, s, b.component);
        if (v.size() != vtk.points.size()) {
            findings.push_back(fmt("ParaView3.vtk holds no block of component %.0f", b.component));
            continue;
        }
        int reported = 0;
        double downstream = 0.0;
        for (int i = std::max(b.i1, 2); i <= std::min(b.i2, vtk.ni - 1); i++) {
            for (int j = std::max(b.j1, 2); j <= std::min(b.j2, vtk.nj - 1); j++) {
                for (int k = std::max(b.k1, 2); k <= std::min(b.k2, vtk.nl - 1); k++) {
                    const double value = v[vtk.at(i - 1, j - 1, k - 1)];
                    if (!(std::fabs(value - b.value) <= 1e-6 * std::fabs(b.value) + 1e-12) &&
                        reported++ < 2) {
                        findings.push_back(fmt("component %.0f is %.6g in cell ", b.component,
                                               value) +
                                           fmt("(%.0f, %.0f, ", i, j) +
                                           fmt("%.0f) of a box that holds %.6g", k, b.value));
                    }
                    if (i == b.i2 && b.i2 + 1 <= vtk.ni - 2) {
                        downstream = std::max(downstream, v[vtk.at(i, j - 1, k - 1)]);
                    }
                }
            }
        }
        if (b.i2 + 1 <= vtk.ni - 2 && !(downstream > 0.01 * std::fabs(b.value))) {
            findings.push_back(fmt("nothing of the box of component %.0f at %.4g reaches ",
                                   b.component, b.value) +
                               fmt("cross-section %.0f below it", b.i2 + 1));
        }
    }
}

// BOXES, a second computation. A transient box is held through each step's solution: its load
// then converges as the step
// shrinks. The case is run again with half the step (F 33 and the steps of the M rows of
// timei) over the same time: every cell of every component differs by at most 2 % of the
// largest box value. Implicit Euler is first order: after the first flush the differences of
// the fields fall below 0.5 % here; a box laid as a step opens and then diluted by the step
// itself loads the channel in proportion to the step and differs by 20 % and more.
void compare_boxes_halved_step(const SweepCase& c, const Setting& s, Findings& findings) {
    double largest = 0.0;
    for (const WqBox& b : wq_boxes(s)) {
        if (b.interior() && s.transient && b.acts(s.endtime)) {
            largest = std::max(largest, std::fabs(b.value));
        }
    }
    const int nwq = static_cast<int>(s.control.value("F 50", 0, 0.0));
    if (!(largest > 0.0) || nwq <= 0 || s.steps_letters.find('Q') == std::string::npos ||
        (c.unchecked & (BOXES | COMPONENTS))) {
        return;
    }
    const VtkFile3 coarse = read_vtk3("ParaView3.vtk");
    const std::filesystem::path home = std::filesystem::current_path();
    std::filesystem::create_directory("halfstep");
    std::filesystem::current_path("halfstep");
    const int inner = static_cast<int>(s.control.value("F 33", 1, 1.0));
    lay_out(c, fmt("F 33 %.10g ", s.timestep / 2.0) + std::to_string(inner) + "\nK 1 " +
                   std::to_string(s.steps * 2) + " 10000");
    std::string timei;
    for (const std::string& line : lines_of(read_file("timei"))) {
        std::istringstream in(line);
        std::string letter;
        double t = 0.0, dt = 0.0;
        if (in >> letter && letter == "M" && in >> t >> dt) {
            std::string rest;
            std::getline(in, rest);
            timei += fmt("M %.10g %.10g", t, dt / 2.0) + rest + "\n";
        } else {
            timei += line + "\n";
        }
    }
    write_file("timei", timei);
    const int status = run_noruk_batch();
    const VtkFile3 fine = read_vtk3("ParaView3.vtk");
    std::filesystem::current_path(home);
    if (status != 0 || !fine.valid() || !coarse.valid()) {
        findings.push_back("halfstep: exit status " + std::to_string(status) +
                           " or no ParaView3.vtk");
        return;
    }
    for (int component = 0; component < nwq; component++) {
        const std::vector<double> a = component_block(coarse, s, component);
        const std::vector<double> b = component_block(fine, s, component);
        double differs = a.size() == b.size() ? 0.0 : INFINITY;
        for (std::size_t n = 0; n < a.size() && n < b.size(); n++) {
            differs = std::max(differs, std::fabs(a[n] - b[n]));
        }
        if (!(differs <= 0.02 * largest)) {
            findings.push_back(fmt("component %.0f differs by %.4g with half the step ", component,
                                   differs) +
                               fmt("(boxes up to %.4g)", largest));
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
    check_first_order_decay(c, s, findings);
    check_chain_sums(c, s, findings);
    check_boxes_held(c, s, findings);
}

// ---- Sediment ----

// Largest inflow concentration (volume fraction) of the I rows of timei, any size.
double largest_inflow_conc() {
    double largest = 0.0;
    for (const std::string& line : lines_of(read_file("timei"))) {
        const std::vector<double> v = numbers_after(line, "I ");
        if (line.rfind("I ", 0) != 0 || v.size() < 6) {
            continue;
        }
        for (std::size_t n = 5; n < v.size(); n++) {
            largest = std::max(largest, v[n]);
        }
    }
    return largest;
}

// BEDCONC. Sediment concentrations (volume fractions) lie between 0 and the largest bed
// concentration F 55 (default 0.3) in every cell of conres.new: no grains can be packed
// tighter than a settled bed. The water carries what flows in and, near the bed, what it picks
// up at a bed concentration of at most F 55: a cap below the inflow concentration limits the
// pickup, not the load, so the bound is F 55 plus the largest inflow concentration of timei.
// No tolerance.
void check_bed_concentration(const Setting& s, Findings& findings) {
    if (!file_exists("conres.new")) {
        return;
    }
    const double largest = s.control.value("F 55", 0, 0.3) + largest_inflow_conc();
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

// SEDFILES. The files a sediment run owns: conres.new and fracres.new, and compres.new when it carries
// water-quality components besides, each complete (every cell record, every column record),
// so that a later run can start from them.
void check_sediment_files(const Setting& s, Findings& findings) {
    const int nwq = static_cast<int>(s.control.value("F 50", 0, 0.0));
    const auto sizes = s.control.all("G 1");
    if (sizes.empty() || sizes.back().size() < 3) {
        return;
    }
    const long x = static_cast<long>(sizes.back()[0]), y = static_cast<long>(sizes.back()[1]),
               z = static_cast<long>(sizes.back()[2]);
    struct Owned {
        const char* name;
        long records;
    };
    // Cells i = 1..x+1, j = 1..y+1, k = 2..z; columns i = 1..x+1, j = 1..y+1.
    std::vector<Owned> owned{{"conres.new", (x + 1) * (y + 1) * (z - 1)},
                             {"fracres.new", (x + 1) * (y + 1)}};
    if (nwq >= 1) {
        owned.push_back({"compres.new", (x + 1) * (y + 1) * (z - 1)});
    }
    for (const Owned& file : owned) {
        if (!file_exists(file.name)) {
            findings.push_back(std::string("the run wrote no ") + file.name);
            continue;
        }
        long records = 0;
        for (const std::string& line : lines_of(read_file(file.name))) {
            int i = 0, j = 0;
            records += std::sscanf(line.c_str(), "%d %d", &i, &j) == 2 ? 1 : 0;
        }
        if (records != file.records) {
            findings.push_back(std::string(file.name) + fmt(" holds %.0f records, not %.0f",
                                                            records, file.records));
        }
    }
}

// koordina as the run read it, five numbers a point: i, j, x, y, bed level.
Grid read_koordina() {
    Grid grid;
    for (const std::string& line : lines_of(read_file("koordina"))) {
        int i = 0, j = 0;
        GridPoint p;
        if (std::sscanf(line.c_str(), "%d %d %lf %lf %lf", &i, &j, &p.x, &p.y, &p.bed) == 5) {
            grid[{i, j}] = p;
        }
    }
    return grid;
}

// The bed volume (m3, with its pores) that the grid moved since koordina, over the columns whose
// bed cell is fluid (each column takes the mean of its four corners), and the same change
// according to the bed layers of fracres.new (thickness of both layers against the movable
// depth the run started from: down to the fixed bed of F 41 or F 42, else 10000 m).
struct BedVolumes {
    bool grid = false;   // koordina and koosurf read
    bool layers = false; // fracres.new read
    double moved = 0.0;  // m3, from the grid
    double layered = 0.0;
    double swept = 0.0;      // m3: sum of |column change| x area, the bed that moved
    double resolution = 0.0; // m3: what the printed digits of the files leave open
    double pointmove = 0.0;  // m: the largest change of a grid point's bed
};

BedVolumes bed_volumes(const Setting& s) {
    BedVolumes v;
    const Grid before = read_koordina();
    const Grid after = read_koosurf();
    if (before.empty() || after.empty()) {
        return v;
    }
    int xnumber = 0, ynumber = 0;
    for (const auto& [key, p] : after) {
        xnumber = std::max(xnumber, key.first);
        ynumber = std::max(ynumber, key.second);
        if (!before.count(key)) {
            return v;
        }
        v.pointmove = std::max(v.pointmove, std::fabs(p.bed - before.at(key).bed));
    }
    const int sizes = static_cast<int>(s.control.value("G 1", 3, 1.0));
    std::map<std::pair<int, int>, double> thickness; // both layers of fracres.new, m
    for (const std::string& line : lines_of(read_file("fracres.new"))) {
        std::istringstream in(line);
        int i = 0, j = 0;
        std::vector<double> values;
        double value = 0.0;
        if (!(in >> i >> j)) {
            continue;
        }
        while (in >> value) {
            values.push_back(value);
        }
        if (static_cast<int>(values.size()) == 2 * sizes + 2) {
            thickness[{i, j}] = values[0] + values[sizes + 1];
        }
    }
    v.grid = true;
    v.layers = !thickness.empty();
    const bool depthgiven = s.control.all("F 41").size() > 0;
    const double erodible = s.control.value("F 41", 0, 10000.0);
    const bool levelgiven = s.control.all("F 42").size() > 0;
    const double fixedlevel = s.control.value("F 42", 0, 0.0);
    for (int i = 2; i <= xnumber; i++) {
        for (int j = 2; j <= ynumber; j++) {
            if (s.blocked(i, j, 2)) {
                continue;
            }
            const double area = plan_area(after, i, j);
            double rise = 0.0;
            double start = 0.0; // movable depth at the start, m
            for (auto [a, b] : {std::pair{i - 1, j - 1}, {i, j - 1}, {i, j}, {i - 1, j}}) {
                const double bed0 = before.at({a, b}).bed;
                rise += 0.25 * (after.at({a, b}).bed - bed0);
                const double fixed =
                    levelgiven && !depthgiven ? fixedlevel : bed0 - (depthgiven ? erodible : 10000.0);
                start += 0.25 * (bed0 - fixed);
            }
            v.moved += area * rise;
            v.swept += std::fabs(area * rise);
            // koosurf holds six decimals of a metre, fracres.new seven digits of a thickness.
            v.resolution += std::fabs(area) * 1e-6;
            if (v.layers && thickness.count({i, j})) {
                const double now = thickness.at({i, j});
                v.layered += area * (now - std::max(start, 0.0));
                v.resolution += std::fabs(area) * 1e-6 * (std::fabs(now) + std::fabs(start));
            }
        }
    }
    return v;
}

// A transient bed-change run whose grid and layers both follow the bed: not the quasi-steady
// method (its layers are no record of the bed), not with F 68 2 or 5 (the grid stays while the
// layers change), not from a fracres of an earlier run, nor with an empty start (F 30 2).
bool layers_follow_bed(const Setting& s) {
    const int mode = static_cast<int>(s.control.value("F 68", 0, 0.0));
    return s.sediment && s.transient && (s.sedmethod == 1 || s.sedmethod == 2) && mode != 2 &&
           mode != 5 && !file_exists("fracres") && s.control.value("F 30", 0, 0.0) != 2.0;
}

// The grid and the bed layers are two records of one bed: the bed volume that the grid moved
// (koosurf against koordina) equals the change of the layers' thickness (fracres.new), within
// what the printed digits leave open and 1e-3 of the moved bed (a deposit that the minimum depth
// of F 151 does not admit is dropped from the grid alone; none of the rows comes near it).
// A slope limiter or a factor that moves the grid without the layers, or the layers without
// the grid, fails it.
void check_bed_layers(const Setting& s, Findings& findings) {
    if (!layers_follow_bed(s)) {
        return;
    }
    const BedVolumes v = bed_volumes(s);
    if (!v.grid || !v.layers) {
        findings.push_back("a transient bed change wrote no koosurf or no fracres.new");
        return;
    }
    if (!(std::fabs(v.moved - v.layered) <= 1e-3 * v.swept + v.resolution)) {
        findings.push_back(fmt("the grid moved %.6g m3 of bed, the layers changed by %.6g m3",
                               v.moved, v.layered) +
                           fmt(" (files resolve %.2g m3)", v.resolution));
    }
}

// The first and the last "Dt:" and "Sum:" lines of the balance in boogie (m3, incl. water).
struct BalanceLines {
    std::vector<double> firstdt, firstsum, lastsum;
};

BalanceLines balance_lines() {
    BalanceLines b;
    for (const std::string& line : lines_of(read_file("boogie"))) {
        if (line.rfind("Dt:", 0) == 0 && b.firstdt.empty()) {
            b.firstdt = numbers_after(line, "Dt:");
        } else if (line.rfind("Sum:", 0) == 0) {
            b.lastsum = numbers_after(line, "Sum:");
            if (b.firstsum.empty()) {
                b.firstsum = b.lastsum;
            }
        }
    }
    return b;
}

// The balance of the sediment with the bed taken from the grid: what entered less what left
// equals the change of the suspension and the bed volume that the grid moved (over F 39, the
// share of it that the water exchanged), all in m3 of bed. Inflow, outflow and the suspension
// are the run's own sums (the suspension at the start is that of the first step less its
// change); the bed is recomputed from koordina and koosurf. The tolerance is 1e-3 of the
// sediment the run handled (in, out, suspended at the start and the end) and the resolution
// of the files: sediment is conserved.
void check_sediment_budget(const Setting& s, Findings& findings) {
    if (!layers_follow_bed(s)) {
        return;
    }
    const BalanceLines b = balance_lines();
    const BedVolumes v = bed_volumes(s);
    if (b.firstdt.size() < 3 || b.firstsum.size() < 3 || b.lastsum.size() < 3 || !v.grid) {
        findings.push_back("step S ran, but boogie holds no balance lines or the grid is missing");
        return;
    }
    const double factor = s.control.value("F 39", 0, 1.0);
    const double share = factor > 0.0 ? 1.0 / factor : 1.0;
    const double in = b.lastsum[0];
    const double out = b.lastsum[1];
    const double suspended = b.lastsum[2];
    const double suspended0 = b.firstsum[2] - b.firstdt[2];
    const double defect = in - out - (suspended - suspended0) - share * v.moved;
    const double handled = std::fabs(in) + std::fabs(out) + std::fabs(suspended) +
                           std::fabs(suspended0);
    if (!(std::fabs(defect) <= 1e-3 * handled + share * v.resolution)) {
        findings.push_back(fmt("sediment budget with the bed of the grid: in %.5g, out %.5g, ", in,
                               out) +
                           fmt("suspension %.5g -> %.5g, ", suspended0, suspended) +
                           fmt("bed %.5g m3: defect %.4g", v.moved, defect));
    }
}

// Sediment that is not there moves no bed: when no cell of conres.new holds more than ten
// times the 1e-15 that the initialisation lays into every bed cell (gravel below its critical
// shear, clear water), no grid point's bed may have moved beyond the six decimals of koosurf.
void check_still_bed(const Setting& s, Findings& findings) {
    if (!s.sediment || !file_exists("conres.new")) {
        return;
    }
    double largest = 0.0;
    for (const std::string& line : lines_of(read_file("conres.new"))) {
        std::istringstream in(line);
        int i = 0, j = 0, k = 0;
        if (!(in >> i >> j >> k)) {
            continue;
        }
        double value = 0.0;
        while (in >> value) {
            largest = std::max(largest, std::fabs(value));
        }
    }
    if (largest > 1e-14) {
        return;
    }
    const BedVolumes v = bed_volumes(s);
    if (v.grid && !(v.pointmove <= 2e-6)) {
        findings.push_back(fmt("no sediment above %.2g in any cell, yet the bed moved by %.4g m",
                               largest, v.pointmove));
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
        check_bed_layers(s, findings);
        check_sediment_budget(s, findings);
    }
    if (!(skip & SEDFILES)) {
        check_sediment_files(s, findings);
    }
    check_still_bed(s, findings);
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

// A restart from the files a sediment run wrote: the case again, with no time step, from its
// conres.new, fracres.new and compres.new given the start-value names conres, fracres and
// compres.pre. A run that reads them holds the state they describe and writes it back: every
// number of each file again, to the six digits they are written with. A run that reads
// nothing writes the start of a fresh run instead (the Rouse profile, the bed of B).
void compare_restart(const SweepCase& c, Findings& findings) {
    const std::filesystem::path home = std::filesystem::current_path();
    std::filesystem::create_directory("restart");
    std::filesystem::current_path("restart");
    lay_out(c, "K 1 0 10000");
    const std::pair<const char*, const char*> names[] = {
        {"conres.new", "conres"}, {"fracres.new", "fracres"}, {"compres.new", "compres.pre"}};
    for (const auto& [written, start] : names) {
        if (file_exists("../" + std::string(written))) {
            write_file(start, read_file("../" + std::string(written)));
        }
    }
    const int status = run_noruk_batch();
    for (const auto& [written, start] : names) {
        if (!file_exists(start)) {
            continue;
        }
        const std::vector<std::string> before = lines_of(read_file(start));
        const std::vector<std::string> after =
            file_exists(written) ? lines_of(read_file(written)) : std::vector<std::string>{};
        int reported = 0;
        for (std::size_t n = 0; n < before.size(); n++) {
            const std::vector<double> a = numbers_after(before[n], "");
            const std::vector<double> b =
                n < after.size() ? numbers_after(after[n], "") : std::vector<double>{};
            bool same = a.size() == b.size();
            for (std::size_t m = 0; same && m < a.size(); m++) {
                same = std::fabs(a[m] - b[m]) <= 1e-6 * std::fabs(a[m]) + 1e-300;
            }
            if (!same && reported++ < 2) {
                findings.push_back("restart: " + std::string(written) + " line " +
                                   std::to_string(n + 1) + " is \"" + first_line(n < after.size() ? after[n] : "") +
                                   "\" where " + start + " gave \"" + first_line(before[n]) + "\"");
            }
        }
    }
    std::filesystem::current_path(home);
    if (status != 0) {
        findings.push_back("restart: exit status " + std::to_string(status));
    }
}

// The bed change of a bed-change loop converges as the step shrinks: the same run with half the
// step (twice the steps, the same simulated time) moves a bed volume within 15 % of the case's,
// and within the resolution of koosurf. The coupling of flow, suspension and bed is first order
// in time: halving a step of 1 s changes the bed of 10 s of flood over one sand by 2 to 4 %,
// over three sizes, whose active layer sorts itself a step late, by up to 13 %. A bed change
// that hangs on the step (erosion held to one active layer a step) doubles.
void compare_halved_step(const SweepCase& c, const Setting& s, Findings& findings) {
    const BedVolumes coarse = bed_volumes(s);
    const int inner = static_cast<int>(s.control.value("F 33", 1, 1.0));
    const long interval = static_cast<long>(s.control.value("K 1", 1, 10000.0));
    const std::string changes = fmt("F 33 %.10g ", s.timestep / 2.0) + std::to_string(inner) +
                                "\nK 1 " + std::to_string(s.steps * 2) + " " +
                                std::to_string(interval);
    const std::filesystem::path home = std::filesystem::current_path();
    run_variant(c, "half", changes, findings);
    std::filesystem::current_path(home / "half");
    const BedVolumes fine = bed_volumes(s);
    std::filesystem::current_path(home);
    const double largest = std::max(std::fabs(coarse.moved), std::fabs(fine.moved));
    if (!coarse.grid || !fine.grid ||
        !(std::fabs(coarse.moved - fine.moved) <= 0.15 * largest + coarse.resolution)) {
        findings.push_back(fmt("bed change %.5g m3 with the step, %.5g m3 with half of it",
                               coarse.moved, fine.moved));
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
        } else if (c.compare == Compare::Restart) {
            compare_restart(c, findings);
        } else if (c.compare == Compare::HalvedStep) {
            compare_halved_step(c, s, findings);
        } else if (c.compare == Compare::Mirror) {
            compare_mirror(s, findings);
        }
        compare_boxes_halved_step(c, s, findings);
    }
    return findings;
}
