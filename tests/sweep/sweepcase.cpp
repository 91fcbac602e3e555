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
const char* const SEDIMENT_INFLOW_TIMEI = "I 0 4.5 4.5 1.0 1.0 0.01\nI 100 4.5 4.5 1.0 1.0 0.01\n";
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

// A straight reach whose koordina the sweep writes itself: its cross-sections and points,
// length and width (m), and the fall of its bed from the first cross-section to the last (m).
struct Reach {
    int sections = 0;
    int points = 0;
    double length = 0.0;
    double width = 0.0;
    double drop = 0.0;
};

// The reach of uniform flow: 1.5 m3/s, 1 m deep and 3 m wide (0.5 m/s) with the banks
// frictionless, so that the bed alone carries the friction of a wide channel. Its bed falls at
// Manning's friction slope for M = 40 and R = h = 1 m, S = (U / M)^2 = 1.5625e-4, 31 mm over
// 200 m; the cross-sections lie 5 m apart. Turbulence entering with the uniform inflow profile
// adjusts within some 50 depths (Nezu and Nakagawa 1993), so the flow of the second half is
// developed: the checks of uniform flow read its middle column at three quarters of the length.
// Eleven levels, finer towards the bed (4 % of the depth for the bed cell), resolve the log
// layer with three cells above the bed cell.
const Reach UNIFORM_REACH{41, 4, 200.0, 3.0, 0.03125};
const char* const UNIFORM = "G 1 41 4 12 1\n"
                            "G 3 0 4 9 15 22 30 39 49 60 72 85 100\n"
                            "-G 7\n"
                            "+G 7 0 1 2 4 2 12 0 0 1.5 0.0 0.0 0.0\n"
                            "+G 7 1 -1 2 4 2 12 0 0 1.5 0.0 0.0 0.0\n"
                            "W 1 40.0 1.5 1.0\n"
                            "W 2 3 1 21 41\n"
                            "K 1 2000 100000\n"
                            "K 2 1 1\n";
// Depth-averaged, with the block correction of the depth-averaged example.
const char* const UNIFORM2D = "F 44 1\nK 5 0 0 0 1 0 0\nK 1 10000 100000\n";

// The reach of uniform flow over sand of 0.2 mm, the suspension solved for the steady flow
// (quasi-steady, F 37 0): the load of a transport formula settles along the reach. Its
// adaptation length U h / w_s is 20 m at 1.5 m3/s and 40 m at 3.0 m3/s, so the second half of
// the reach carries the load of the formula (the clear-water inflow of I 1 feeds next to none).
const char* const SAND = "S 1 0.0002 0.025\n"
                         "B 0 0 0 0 0\n"
                         "I 1 0.0001\n"
                         "F 41 1.0\n"
                         "F 37 0\n"
                         "F 2  WISBM\n";
// The same reach at 3.0 m3/s on the bed slope of Manning's friction for 1 m/s, (1 / 40)^2.
const Reach SAND_FLOOD_REACH{41, 4, 200.0, 3.0, 0.125};
const char* const SAND_FLOOD = "-G 7\n"
                               "+G 7 0 1 2 4 2 12 0 0 3.0 0.0 0.0 0.0\n"
                               "+G 7 1 -1 2 4 2 12 0 0 3.0 0.0 0.0 0.0\n"
                               "W 1 40.0 3.0 1.0\n";

// The square duct: 1 m by 1 m, its bed level along the 100 m (the lid carries the pressure, so
// no fall is needed to drive the flow), 12 cells each way across. The walls are hydraulically
// rough but thin against the cells: Manning's M = 70 gives ks = (26 / 70)^6 = 2.6 mm, a
// thirtieth of the wall cell's half-height, so the wall laws act in the log layer. Secondary
// currents of the second kind build up over some 20 to 40 hydraulic diameters (Gessner 1973);
// the checks read the section at three quarters of the length, 75 diameters downstream.
const Reach DUCT_REACH{41, 13, 100.0, 1.0, 0.0};
const char* const DUCT_CONTROL = "G 1 41 13 13 1\n"
                                 "G 3 0 8.333333 16.666667 25 33.333333 41.666667 50 58.333333 "
                                 "66.666667 75 83.333333 91.666667 100\n"
                                 "-G 7\n"
                                 "+G 7 0 1 2 13 2 13 0 0 0.5 0.0 0.0 0.0\n"
                                 "+G 7 1 -1 2 13 2 13 0 0 0.5 0.0 0.0 0.0\n"
                                 "W 1 70.0 0.5 1.0\n"
                                 "W 2 3 1 21 41\n"
                                 "K 1 2000 100000\n"
                                 "K 2 0 0\n";

// ---- The bend and the two-block grid ----

// The bend: a straight of `straight` cross-sections 1 m apart, `bendcells` cross-sections over
// 180 degrees about the centre (0, 0), and the same straight back; `points` points across the
// width (j = 1 at the outer, right bank: j rises to the left looking downstream). The flow and
// settings are the bundled channel's (its six levels and G 7 records); the checks read the top
// cells' pressure, so the surface stays where the start flow laid it (F 36 0) unless a row
// moves it.
struct BendGeometry {
    int straight = 8;
    int bendcells = 18;
    int points = 7;
    double radius = 6.0; // m, centre line
    double width = 3.0;  // m
    int sections() const { return 2 * straight + bendcells + 1; }
    // The cross-section (cell) at the apex of the bend: its downstream line lies at 90 degrees.
    int apex() const { return straight + bendcells / 2 + 1; }
    // Radius (m) of the centre of the cells j = 2..points, from the outer bank inwards.
    double cell_radius(int j) const {
        return radius + 0.5 * width - (j - 1.5) * width / (points - 1);
    }
};
const BendGeometry BEND;
const char* const BEND_CONTROL = "G 1 35 7 6 1\n"
                                 "W 2 3 1 18 35\n"
                                 "K 1 2000 100000\n";

// The two blocks: the first channel's 21 cross-sections lie 0.5 m apart along x (0..10 m, 3 m
// wide from y = 0 at its right bank to y = 3 at its left one); the cross-sections of the second
// block, 22..41, stand 0.5 m apart along y from the left bank, y = 3.5..13, their points at
// x = 10 - 0.5 (j - 1). W 3 21 -16 puts the seam cells in cross-section 22, their lower side on
// the left side of the cross-sections 16..21 (point j of the seam facing cross-section
// 16 + 7 - j), and closes the i-face after cross-section 21. Mirrored about y = 1.5 (the second
// block leaving the right bank towards -y, its points at x = 7 + 0.5 (j - 1)), W 3 21 16 ties
// the seam cell j to the right side of cross-section 16 + j - 2.
const char* const BRANCH_CONTROL = "G 1 41 7 6 1\n"
                                   "W 3 1 21 -16\n"
                                   "W 2 3 1 21 41\n"
                                   "K 1 2000 100000\n";
const char* const BRANCH_RIGHT_CONTROL = "G 1 41 7 6 1\n"
                                         "W 3 1 21 16\n"
                                         "W 2 3 1 21 41\n"
                                         "K 1 2000 100000\n";
constexpr int BRANCH_FIRST = 21;  // the last cross-section of the first block
constexpr int BRANCH_LINKED = 16; // the first cross-section whose left bank the joint opens

struct BaseProject {
    const char* example;
    std::string changes;
    const char* timei;  // written over the example's, when given
    double banklevel;   // bed level of the last two points of every cross-section; NaN: as is
    const char* bounds; // ranges of the water-quality components
    const Reach* reach = nullptr; // a koordina the sweep writes over the example's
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
    case Base::Uniform:
        return {"channel", UNIFORM, nullptr, NAN, "", &UNIFORM_REACH};
    case Base::Uniform2D:
        return {"channel", std::string(UNIFORM) + UNIFORM2D, nullptr, NAN, "", &UNIFORM_REACH};
    case Base::Terrain:
        // The grid is laid over the terrain points by the step letters: X would read a finished
        // grid; the example's own run is W and M.
        return {"terrain", "F 2  WM", nullptr, NAN, ""};
    case Base::SandReach:
        return {"channel", std::string(UNIFORM) + SAND, nullptr, NAN, "", &UNIFORM_REACH};
    case Base::SandReachFlood:
        return {"channel",        std::string(UNIFORM) + SAND + SAND_FLOOD, nullptr, NAN, "",
                &SAND_FLOOD_REACH};
    case Base::Bend:
        return {"channel", BEND_CONTROL, nullptr, NAN, ""};
    case Base::Branch:
        return {"channel", BRANCH_CONTROL, nullptr, NAN, ""};
    case Base::BranchRight:
        return {"channel", BRANCH_RIGHT_CONTROL, nullptr, NAN, ""};
    case Base::Duct:
        return {"channel", DUCT_CONTROL, nullptr, NAN, "", &DUCT_REACH};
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
    double largestinflow = 0.0; // m3/s, the largest of the run
    double outletlevel = 0.0;   // m
    bool monitors = false; // the sweep added its monitors (levels, vertical velocities) to timei
    std::vector<std::array<int, 6>> blocks; // G 13 boxes: i1 i2 j1 j2 k1 k2
    std::vector<std::array<int, 4>> dry;    // G 2 rectangles closed by a moving surface
    bool uniform = false;                   // the reach of uniform flow (Base::Uniform)
    bool sandreach = false;                 // the same over sand (Base::SandReach...)
    bool bend = false;                      // the bend (Base::Bend)
    bool duct = false;                      // the square duct (Base::Duct)
    std::vector<std::array<int, 2>> joints; // W 3: first, second of every joint
    double columnks = 0.0; // m, the roughness `bedrough` gives every column; 0: no such file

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
            s.dry.push_back({static_cast<int>(d[0]), static_cast<int>(d[1]), static_cast<int>(d[2]),
                             static_cast<int>(d[3])});
            s.blocks.push_back(
                {s.dry.back()[0], s.dry.back()[1], s.dry.back()[2], s.dry.back()[3], 2, 1000});
            s.obstacles.push_back(s.dry.back());
        }
    }
    // W 3: the closed end of the block before each joint is a wall the flow meets head on and
    // turns from, down and up as at the nose of a pier, and the block after it takes the flow
    // round a sharp corner, which it leaves in an eddy along the inner bank of about its own
    // width: an obstacle from the closed end over the first width of the joined block.
    const int width = static_cast<int>(c.value("G 1", 1, 0.0)) - 1; // cells across
    for (const auto& w : c.all("W 3")) {
        for (std::size_t n = 1; n + 1 < w.size(); n += 2) {
            s.joints.push_back({static_cast<int>(w[n]), static_cast<int>(w[n + 1])});
            s.obstacles.push_back({s.joints.back()[0], s.joints.back()[0] + width, 1, 1000});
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

// A transient run of the bed-change loops, whose balance the files can give.
// Not with F 68 2 or 5: there the exchange with the bed goes into the layers while the grid
// stays, and the layers of no time but the end are written (fracres.new).
bool sediment_monitored(const Setting& s) {
    const int mode = static_cast<int>(s.control.value("F 68", 0, 0.0));
    return s.sediment && s.transient && (s.sedmethod == 1 || s.sedmethod == 2) && mode != 2 &&
           mode != 5;
}

// The grid sizes of G 1: cross-sections, points, grid lines and sediment sizes.
std::array<int, 4> grid_sizes(const Setting& s) {
    const auto sizes = s.control.all("G 1");
    if (sizes.empty() || sizes.back().size() < 3) {
        return {0, 0, 0, 0};
    }
    const auto& g = sizes.back();
    return {static_cast<int>(g[0]), static_cast<int>(g[1]), static_cast<int>(g[2]),
            g.size() > 3 ? std::max(1, static_cast<int>(g[3])) : 1};
}

void add_sediment_monitors(Setting& s) {
    const auto [xnumber, ynumber, znumber, sizes] = grid_sizes(s);
    if (!sediment_monitored(s) || s.series.monitored || xnumber == 0) {
        return;
    }
    std::string points;
    int count = 0;
    for (int n = 1; n <= sizes; n++) {
        for (int i = 2; i <= xnumber; i++) {
            for (int j = 2; j <= ynumber; j++) {
                for (int k = 2; k <= znumber; k++) {
                    points += fmt("c %.0f %.0f ", i, j) + fmt("%.0f %.0f\n", k, n);
                    count++;
                }
            }
        }
    }
    for (int i = 1; i <= xnumber; i++) {
        for (int j = 1; j <= ynumber; j++) {
            // Level 0 of a grid point is its bed, levels 1..znumber its grid lines (line 1 lies
            // above the bed where a dry point keeps a minimum depth of water over it).
            for (int k = 0; k <= znumber; k++) {
                points += fmt("z %.0f %.0f %.0f\n", i, j, k);
                count++;
            }
        }
    }
    if (count > MONITORS_MAX) {
        return; // the balance then finds no timeo and says so
    }
    write_file("timei", (file_exists("timei") ? read_file("timei") : "") + "O 0 " +
                            std::to_string(count) + "\n" + points);
    s.series = read_timei();
}

// koordina of a straight reach along x, its bed falling evenly (five numbers a point). A
// project that reads six numbers (K 2 second value 0, a closed conduit) gets its lid as the
// sixth, 1 m above the bed everywhere.
void write_reach(const Reach& r) {
    const bool conduit = read_control().value("K 2", 1, 1.0) == 0.0;
    std::string text;
    for (int i = 1; i <= r.sections; i++) {
        const double x = r.length * (i - 1) / (r.sections - 1);
        const double bed = r.drop * (1.0 - x / r.length);
        for (int j = 1; j <= r.points; j++) {
            const double y = r.width * (j - 1) / (r.points - 1);
            text += std::to_string(i) + " " + std::to_string(j) + " " + fmt("%.6f ", x) +
                    fmt("%.6f ", y) +
                    (conduit ? fmt("%.6f %.6f\n", bed, bed + 1.0) : fmt("%.6f\n", bed));
        }
    }
    write_file("koordina", text);
}

// koordina of the terrain example: the grid the program lays flat over the extent of the
// terrain points (G 1 cross-sections along x, points along y), each point taking the bed level
// of the terrain point it stands on (the points lie 1 m apart, the grid lines 5 m and 2 m), as
// the bed interpolation of the window gives it there.
void write_terrain_grid(const ControlFile& control) {
    std::map<std::pair<long, long>, double> terrain; // (x, y) in mm: level (m)
    double xmax = 0.0, ymax = 0.0;
    for (const std::string& line : lines_of(read_file("geodata"))) {
        double x = 0.0, y = 0.0, z = 0.0;
        if (std::sscanf(line.c_str(), "E %lf %lf %lf", &x, &y, &z) == 3) {
            terrain[{std::lround(1000.0 * x), std::lround(1000.0 * y)}] = z;
            xmax = std::max(xmax, x);
            ymax = std::max(ymax, y);
        }
    }
    const int sections = static_cast<int>(control.value("G 1", 0, 0.0));
    const int points = static_cast<int>(control.value("G 1", 1, 0.0));
    std::string text;
    for (int i = 1; i <= sections; i++) {
        for (int j = 1; j <= points; j++) {
            const double x = xmax * (i - 1) / (sections - 1);
            const double y = ymax * (j - 1) / (points - 1);
            const auto at = terrain.find({std::lround(1000.0 * x), std::lround(1000.0 * y)});
            const double bed = at != terrain.end() ? at->second : NAN;
            text += std::to_string(i) + " " + std::to_string(j) + " " + fmt("%.6f ", x) +
                    fmt("%.6f ", y) + fmt("%.6f\n", bed);
        }
    }
    write_file("koordina", text);
}

// koordina of the bend (five numbers a point, a flat bed at 0).
void write_bend() {
    const BendGeometry& b = BEND;
    std::string text;
    for (int i = 1; i <= b.sections(); i++) {
        for (int j = 1; j <= b.points; j++) {
            const double r = b.radius + 0.5 * b.width - (j - 1) * b.width / (b.points - 1);
            double x = 0.0, y = 0.0;
            if (i <= b.straight + 1) {
                x = -(b.straight + 1 - i) * 1.0;
                y = -r;
            } else if (i <= b.straight + b.bendcells + 1) {
                const double angle = -0.5 * M_PI + M_PI * (i - b.straight - 1) / b.bendcells;
                x = r * std::cos(angle);
                y = r * std::sin(angle);
            } else {
                x = -(i - b.straight - b.bendcells - 1) * 1.0;
                y = r;
            }
            text += std::to_string(i) + " " + std::to_string(j) + " " + fmt("%.6f ", x) +
                    fmt("%.6f ", y) + "0.000000\n";
        }
    }
    write_file("koordina", text);
}

// koordina of the two blocks (five numbers a point, a flat bed at 0), the second leaving the
// left bank of the first, or its right bank.
void write_branch(bool right) {
    std::string text;
    for (int i = 1; i <= 41; i++) {
        for (int j = 1; j <= 7; j++) {
            const double away = 0.5 * (i - BRANCH_FIRST); // m from the bank, second block
            const double x = i <= BRANCH_FIRST ? 0.5 * (i - 1)
                             : right           ? 7.0 + 0.5 * (j - 1)
                                               : 10.0 - 0.5 * (j - 1);
            const double y = i <= BRANCH_FIRST ? 0.5 * (j - 1) : right ? -away : 3.0 + away;
            text += std::to_string(i) + " " + std::to_string(j) + " " + fmt("%.6f ", x) +
                    fmt("%.6f ", y) + "0.000000\n";
        }
    }
    write_file("koordina", text);
}

// F 7 D and J: koordina holds every other cross-section (D) or point (J), numbered as a grid of
// its own. The project's koordina thinned so: line 2m - 1 of the full grid becomes record m.
// The grid lines between are the means of their neighbours, which lays a grid whose lines and
// bed are linear along i and j (the sweep's straight channels) exactly where it was.
void thin_koordina(bool along, bool across) {
    std::string text;
    for (const std::string& line : lines_of(read_file("koordina"))) {
        int i = 0, j = 0;
        char rest[256] = "";
        if (std::sscanf(line.c_str(), "%d %d %255[^\n]", &i, &j, rest) != 3) {
            continue;
        }
        if ((along && i % 2 == 0) || (across && j % 2 == 0)) {
            continue;
        }
        const int m = along ? (i + 1) / 2 : i;
        const int n = across ? (j + 1) / 2 : j;
        text += std::to_string(m) + " " + std::to_string(n) + " " + rest + "\n";
    }
    write_file("koordina", text);
}

// bedrough giving every column of the grid of G 1 the roughness height ks (m), one record
// "B i j ks" a column.
void write_column_roughness(double ks) {
    const auto sizes = read_control().all("G 1");
    const int xnumber = sizes.empty() ? 0 : static_cast<int>(sizes.back()[0]);
    const int ynumber = sizes.empty() ? 0 : static_cast<int>(sizes.back()[1]);
    std::string text;
    for (int i = 2; i <= xnumber; i++) {
        for (int j = 2; j <= ynumber; j++) {
            text += "B " + std::to_string(i) + " " + std::to_string(j) + fmt(" %.6g\n", ks);
        }
    }
    write_file("bedrough", text);
}

Setting lay_out(const SweepCase& c, const std::string& extra) {
    const BaseProject base = base_project(c.base);
    copy_example(base.example, base.changes + "\n" + c.changes + "\n" + extra);
    if (base.reach != nullptr) {
        write_reach(*base.reach);
    }
    if (c.base == Base::Terrain) {
        write_terrain_grid(read_control());
    }
    if (c.base == Base::Bend) {
        write_bend();
    }
    if (c.base == Base::Branch || c.base == Base::BranchRight) {
        write_branch(c.base == Base::BranchRight);
    }
    const std::string options = read_control().last_text("F 7");
    if (options.find_first_of("DJ") != std::string::npos) {
        thin_koordina(options.find('D') != std::string::npos,
                      options.find('J') != std::string::npos);
    }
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
    if (c.columnks > 0.0) {
        write_column_roughness(c.columnks);
    }
    if (c.vegdata != nullptr) {
        write_file("vegdata", c.vegdata);
    }
    if (c.innflow != nullptr) {
        write_file("innflow", c.innflow);
    }
    if (c.porosity != nullptr) {
        write_file("porosity", c.porosity);
    }
    Setting s = read_setting();
    s.columnks = c.columnks;
    s.sandreach = c.base == Base::SandReach || c.base == Base::SandReachFlood;
    s.uniform = c.base == Base::Uniform || c.base == Base::Uniform2D || s.sandreach;
    s.bend = c.base == Base::Bend;
    s.duct = c.base == Base::Duct;
    add_surface_monitors(s);
    add_sediment_monitors(s);
    return s;
}

// What the checks of a case found, and the names of the checks that judged its run: a check
// whose run gave it nothing to judge (no bank, no sediment, a transient run) names none, so a
// row states what it was held to, not what it might have been.
struct Findings {
    std::vector<std::string> faults;
    std::vector<std::string> checks;

    void push_back(std::string fault) { faults.push_back(std::move(fault)); }
    void ran(const char* check) {
        if (std::find(checks.begin(), checks.end(), check) == checks.end()) {
            checks.emplace_back(check);
        }
    }
};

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
    findings.ran("FINITE");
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
// S = (Q / (M A R^(2/3)))^2 for the largest discharge of the run. Tolerance, either way: the
// velocity head U^2 / 2g of the largest discharge (at least 3 mm), the most by which the flow
// moves a surface in a straight channel at rest against its bed (the backwater in front of a
// pier or a groyne is of that order, the drawdown beside it too), and in a transient run the
// surge of its hydrograph, dQ B^-1 (g h)^-1/2 for the largest change dQ of the discharge within
// the time a surface wave takes to cross the reach (5 cm for the sweep's flood on the bundled
// channel). A point whose bed lies above the water (a dry bank) keeps a thin column below the
// water level, under its bed: its level is the water level, or lies within that tolerance above
// its bed. Where blocked columns (G 13 reaching the surface, the dry columns of G 2) narrow the
// channel, the flow through the narrows is faster and the water upstream stands higher: by the
// energy balance across the narrows the afflux is the loss of the sudden widening behind the
// jet, (U_c / C_c - U)^2 / 2g (Borda-Carnot), the jet contracted past the sharp upstream corner
// of the obstacle to C_c = pi / (pi + 2) of the open width (Kirchhoff's free streamline, the
// narrowest a sharp edge makes it; U_c = Q / A_c the mean speed of the narrows), plus Manning's
// friction of the narrows at U_c over their length, which the wetted perimeter of the banks and
// the obstacle's two faces bounds from above. The velocity head U_c^2 / 2g of the narrows takes
// the place of U^2 / 2g on both sides of the band (beside the obstacle the surface draws down
// by as much). A grid point on the edge
// of blocked columns is left out: its level is the mean of the columns around it, blocked ones
// among them, which hold no flowing water; the flow beside the obstacle is judged at the points
// one cell off.
struct Narrows {
    double open = 1.0;   // the smallest open share of a cross-section's width at the surface
    double length = 0.0; // m, along the middle grid line, of the cross-sections narrowed
};

Narrows narrows_of(const Setting& s, const Grid& grid) {
    Narrows n;
    if (s.blocks.empty() || grid.empty()) {
        return n;
    }
    const int X = grid.rbegin()->first.first;
    const int Y = grid.rbegin()->first.second;
    const auto sizes = s.control.all("G 1");
    const int Z = sizes.empty() || sizes.back().size() < 3 ? 2 : static_cast<int>(sizes.back()[2]);
    const int middle = Y / 2 + 1;
    for (int i = 2; i <= X; i++) {
        double width = 0.0, open = 0.0; // m, of the cells of cross-section i
        for (int j = 2; j <= Y; j++) {
            const GridPoint& a = grid.at({i, j - 1});
            const GridPoint& b = grid.at({i, j});
            const double w = std::hypot(b.x - a.x, b.y - a.y);
            width += w;
            open += s.blocked(i, j, Z) ? 0.0 : w;
        }
        if (width > 0.0 && open < width) {
            n.open = std::min(n.open, open / width);
            const GridPoint& p = grid.at({i - 1, middle});
            const GridPoint& q = grid.at({i, middle});
            n.length += std::hypot(q.x - p.x, q.y - p.y);
        }
    }
    return n;
}

void check_levels(const Setting& s, const FlowRun& f, Findings& findings) {
    findings.ran("LEVELS");
    const double manning = s.control.value("W 1", 0, 50.0);
    const double slope =
        std::pow(s.largestinflow / (manning * f.g.area() * std::pow(f.g.radius(), 2.0 / 3.0)), 2.0);
    const Narrows narrows = narrows_of(s, f.grid);
    const double contracted = std::max(narrows.open, 0.05) * f.g.area(); // m2
    const double narrowsradius =
        contracted / (std::max(narrows.open, 0.05) * f.g.width + 4.0 * f.g.depth); // m
    const double narrowsfriction =
        narrows.open < 1.0
            ? narrows.length * std::pow(s.largestinflow / (manning * contracted *
                                                           std::pow(narrowsradius, 2.0 / 3.0)),
                                        2.0)
            : 0.0; // m
    const double contraction = M_PI / (M_PI + 2.0);
    const double jet = s.largestinflow / (contraction * contracted); // m/s
    const double approach = s.largestinflow / f.g.area();            // m/s
    const double afflux =
        narrows.open < 1.0 ? (jet - approach) * (jet - approach) / (2.0 * 9.81) : 0.0; // m
    const double speed = s.largestinflow / contracted;                                 // m/s
    const double wavespeed = std::sqrt(9.81 * std::max(f.g.depth, 1e-3));              // m/s
    double surge = 0.0;                                                                // m
    if (s.transient) {
        const double crossing = f.g.length / wavespeed; // s
        for (std::size_t n = 1; n < s.series.rows.size(); n++) {
            const TimeSeries::Row& a = s.series.rows[n - 1];
            const TimeSeries::Row& b = s.series.rows[n];
            if (a.time >= s.endtime || !(b.time > a.time)) {
                continue;
            }
            const double rate = std::fabs(b.inflow - a.inflow) / (b.time - a.time); // m3/s2
            const double change = std::min(rate * crossing, std::fabs(b.inflow - a.inflow));
            surge = std::max(surge, change / (f.g.width * wavespeed));
        }
    }
    const double margin = std::max(speed * speed / (2.0 * 9.81), 0.003) + surge;
    const auto sizes = s.control.all("G 1");
    const int Z = sizes.empty() || sizes.back().size() < 3 ? 2 : static_cast<int>(sizes.back()[2]);
    auto on_blocked_edge = [&](int i, int j) {
        bool edge = false;
        for (int ci : {i, i + 1}) {
            for (int cj : {j, j + 1}) {
                edge = edge || s.blocked(ci, cj, Z);
            }
        }
        return edge;
    };
    int reported = 0;
    for (const auto& [point, p] : f.grid) {
        if (on_blocked_edge(point.first, point.second)) {
            continue;
        }
        const double low = s.outletlevel - margin;
        const double high = std::max(
            s.outletlevel + slope * f.g.length + narrowsfriction + afflux + margin, p.bed + margin);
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

// The levels whose face fluxes f1 carry the discharge: the cells k = 2..Z (1); in depth-averaged
// runs also the columns (0), whose discharge the levels k = 2..Z carry spread over the depth for
// the sediment and water-quality transport, and must carry the same.
int lowest_discharge_level(const Setting& s) {
    return s.twodim ? 0 : 1;
}

// ---- The surface profile ----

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
    findings.ran("PROFILE");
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
            findings.push_back(
                fmt("centre-line level steps by %.4f m from column %.0f", step, i) +
                fmt(" to the next, beyond the friction rise %.4f m of the reach", rise));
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
            findings.push_back(
                fmt("levels across cross-section %.0f spread over %.4f m", i, high - low));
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
    findings.ran("POINTS");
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
        const std::pair<int, int> lines[2][2] = {{{i - 1, j}, {i + 1, j}},
                                                 {{i, j - 1}, {i, j + 1}}};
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
        findings.push_back(
            fmt("grid-point level %.4f m off the line through its neighbours ", largest) + "at " +
            where + fmt(": a saw-tooth beyond %.4f m", tolerance));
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
    findings.ran("DISCHARGE");
    for (int level = lowest_discharge_level(s); level <= 1; level++) {
        const std::vector<double> section = section_discharges(f, level);
        if (std::fabs(section[1] - f.inflow) > 0.002 * f.inflow) {
            findings.push_back(fmt("inflow face carries %.1f kg/s where the run was "
                                   "given %.1f kg/s",
                                   section[1], f.inflow));
        }
    }
}

// What the points' levels carry across grid line i with the level moved by continuity (F 36 1),
// kg/s: the update lays on every grid point the mean of the rises of the columns around it (the
// averaging that keeps the points free of an odd-even mode the column depths do not see), and a
// column's level is the mean of its corners. Of the difference between the rises of the two
// columns beside the line, a quarter thus passes it with the points and no face flux: the
// storage of the reach up to face i, taken from the points, stands off the balance of its faces
// by a quarter of the difference between the net inflows of the columns i and i + 1 (from the
// faces the run wrote). On a smooth rise that is a fraction of a kg/s; in the seiche the start
// of a hydrograph sends between the inflow and a held outflow level, 10 kg/s in the
// depth-averaged channel at steps of 0.1 s (columns taking 30 kg/s and giving 13 side by side).
// Zero at the ends, whose lines belong to one column, and in every other run.
std::vector<double> point_averaging_allowance(const Setting& s, const std::vector<double>& passed,
                                              int xnumber) {
    std::vector<double> allowance(xnumber + 1, 0.0);
    if (s.surfacemode != 1) {
        return allowance;
    }
    for (int i = 2; i < xnumber; i++) {
        // Net inflows of the columns i and i + 1, with what a record brings along the reach.
        const double netup =
            passed[i - 1] - passed[i] + RHO * (s.discharge(i) - s.discharge(i - 1));
        const double netdown =
            passed[i] - passed[i + 1] + RHO * (s.discharge(i + 1) - s.discharge(i));
        allowance[i] = 0.25 * std::fabs(netdown - netup);
    }
    return allowance;
}

// DISCHARGE, every cross-section. Water is neither made nor lost: every section carries the
// inflow, less what the reach upstream of it stores in a transient run. Tolerance: 0.2 % of
// the inflow, a tenth of the accuracy of a good gauging: a larger defect is water that the
// computation creates or destroys. With a moving surface 0.5 %: the storage comes from the
// levels of the grid points at the two ends of the last step, while the level update works on
// the cells and a level that the time series holds at an end takes or gives what the cells
// beside it bring to its grid line. That storage belongs to the flow of the last step, and so
// do the faces inside, which keep the fluxes the step solved for. The faces at the two ends do
// not: `result` holds the fields after the update that closed the step, which has already laid
// the boundary of the next step on the ends. The inflow of the step is the discharge the run
// was given at the end time (the time series, the implicit step taking the discharge of the
// time it solves for; else G 7 or W 1), which the inflow face of `result` must show
// (check_inflow_face) and the faces inside must carry less the storage upstream of them. The
// outflow face of `result` is the one laid for the next step: the outflow velocities follow the
// rescaling of the inflow, and under a held outflow level the end columns pass on in the update
// what they received beyond the water that keeps the level. On the sweep's hydrographs that
// face stands up to 0.9 % of the inflow off the outflow of the step (which the faces inside give
// less the storage of the last column): the last face is held to 1.5 % of the inflow. A level
// update that drops the outflow draw of the last column, or doubles it, moves it by the whole
// outflow. With the level moved by continuity a face inside is allowed besides what the points
// carry across its grid line (point_averaging_allowance).
constexpr double LAID_OUTFLOW = 0.015; // of the inflow, the outflow face laid for the next step

void check_discharge(const Setting& s, const FlowRun& f, Findings& findings) {
    findings.ran("DISCHARGE");
    const double tolerance = (f.moving ? 0.005 : 0.002) * f.inflow;
    const std::vector<double> stored = storage_rates(s, f.grid, f.X, f.Y);
    for (int level = lowest_discharge_level(s); level <= 1; level++) {
        const std::string what = level == 0 ? "depth-averaged discharge" : "discharge";
        // What passed each face during the last step.
        std::vector<double> passed = section_discharges(f, level);
        if (f.moving) {
            passed[1] = f.inflow;
        }
        const std::vector<double> carried = point_averaging_allowance(s, passed, f.X);
        int reported = 0;
        for (int i = 2; i <= f.X; i++) {
            const double gained = RHO * (s.discharge(i) - s.discharge(1));
            const double defect = passed[1] + gained - passed[i] - stored[i];
            const double allowed =
                f.moving && i == f.X ? LAID_OUTFLOW * f.inflow : tolerance + carried[i];
            if (!(std::fabs(defect) <= allowed) && reported++ < 3) {
                findings.push_back(
                    what + fmt(" %.1f kg/s at the face i = %.0f|%.0f, ", passed[i], i, i + 1) +
                    fmt("%.1f kg/s from the inflow %.1f less the storage", defect,
                        passed[1] + gained));
            }
        }
    }
}

// A hydrograph at the time each step solves for: the implicit step from t - dt to t takes the
// boundary discharge of t. Where the surface moves, the update that closes the last step lays
// the discharge of the series on the inflow face of `result` whatever the step took, but the
// faces inside keep the fluxes of the step: the inflow of the step is what passed each face
// inside plus what the reach upstream of it stored in the step (storage_rates), the mean of
// those over the faces inside (which cancels the share of the rises that the point levels
// carry from one column to the next, point_averaging_allowance). It must be the discharge of
// the time series at the end time within 0.2 % (a tenth of a good gauging). A step that took
// the discharge of its start brings Q(t - dt): on the sweep's hydrograph 7.5 kg/s in 2100 at
// steps of 0.1 s. (Where the surface stays, the inflow face of `result` tells the same.)
void check_step_inflow(const Setting& s, const FlowRun& f, Findings& findings) {
    if (!f.moving || !s.monitors || s.series.rows.empty() || s.sediment || f.X < 4) {
        return;
    }
    findings.ran("STEPINFLOW");
    const std::vector<double> stored = storage_rates(s, f.grid, f.X, f.Y);
    const std::vector<double> passed = section_discharges(f, 1);
    double took = 0.0; // kg/s
    for (int i = 2; i < f.X; i++) {
        const double gained = RHO * (s.discharge(i) - s.discharge(1));
        took += (passed[i] + stored[i] - gained) / (f.X - 2);
    }
    const double given = RHO * s.series.at(s.endtime).inflow; // kg/s
    if (!(std::fabs(took - given) <= 0.002 * given)) {
        findings.push_back(fmt("the last step took %.1f kg/s in (its faces inside and the "
                               "storage), where the time series gives %.1f kg/s at its end "
                               "(%.2f s)",
                               took, given, s.endtime));
    }
}

// CELLS. Each cell balances its face fluxes. Tolerance: a thousandth of the water passing
// through the cell (half the sum of its face fluxes' sizes), and 1e-4 of the inflow for cells
// the flow hardly passes (the thin column over a dry bank): a cell that makes or loses more
// creates water that a reach of twenty such cells turns into 2 % of the discharge, and a
// pressure correction converged to F 211 leaves less than 1e-4 of it. A transient run solves
// each step with the inner iterations of F 33, which stop short of that: five iterations of a
// step of 1 s leave up to 0.3 % of a cell's throughflow on the sweep's sediment channel, so
// transient runs are held to 5e-3 of it (a cell making 6 % of its own throughflow still fails
// by far). Blocked cells (G 13) carry no water and are not cells of the flow. A moving surface
// stores water in the cells, and so does a moving bed (a millimetre of scour in a step of 1 s
// under a cell of 0.5 m2 stores 0.5 kg/s, 2 % of the throughflow of a cell beside a groyne),
// which the files do not give for the last step: the check belongs to runs on a fixed grid,
// and a run whose bed-change loop moves the bed (F 37 1 or 2, F 68 other than 5) is one on a
// moving grid. A depth-averaged run
// balances its columns (k = 0) and the cells of the levels rebuilt from them, which the
// transport equations read. On a grid of two blocks a seam cell takes in, through its lower i
// side, what the cell of the other block across the joint gives through its bank, and not the
// flux of the closed i-face before it.
double joint_outflow(const FlowRun& f, int second, int i, int k);
int joint_section(const FlowRun& f, int second, int j);

void check_cells(const Setting& s, const FlowRun& f, Findings& findings) {
    const bool movingbed = s.sediment && s.transient && (s.sedmethod == 1 || s.sedmethod == 2) &&
                           s.control.value("F 68", 0, 0.0) != 5.0;
    if (f.moving || movingbed) {
        return;
    }
    findings.ran("CELLS");
    int reported = 0;
    for (int i = 2; i <= f.X; i++) {
        for (int j = 2; j <= f.Y; j++) {
            for (int k = s.twodim ? 0 : 2; k <= f.Z; k++) {
                if (k == 1 || s.blocked(i, j, k)) {
                    continue;
                }
                double lower = f.result.at(i - 1, j, k, RES_F1);
                for (const auto& [first, second] : s.joints) {
                    if (i == first + 1) {
                        lower = joint_outflow(f, second, joint_section(f, second, j), k);
                    }
                }
                const double faces[6] = {lower,
                                         -f.result.at(i, j, k, RES_F1),
                                         f.result.at(i, j - 1, k, RES_F2),
                                         -f.result.at(i, j, k, RES_F2),
                                         k >= 2 ? f.result.at(i, j, k - 1, RES_F3) : 0.0,
                                         k >= 2 ? -f.result.at(i, j, k, RES_F3) : 0.0};
                double defect = 0.0;
                double through = 0.0; // kg/s passing through the cell
                for (double face : faces) {
                    defect += face;
                    through += 0.5 * std::fabs(face);
                }
                const double tolerance = (s.transient ? 5e-3 : 1e-3) * through + 1e-4 * f.inflow;
                if (!(std::fabs(defect) <= tolerance) && reported++ < 3) {
                    findings.push_back(
                        fmt("cell (%.0f, %.0f, ", i, j) +
                        fmt("%.0f) gains %.3f kg/s of water, ", k, defect) +
                        fmt("%.3g of the %.1f kg/s through it", defect / through, through));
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
    findings.ran("VERTICAL");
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
    findings.ran("VERTICAL");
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
    findings.ran("LOGLAW");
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
    if (!s.dry.empty()) {
        findings.ran("DRY");
    }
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
                        findings.push_back(
                            fmt("dry cell (%.0f, %.0f, ", i, j) +
                            fmt("%.0f) of G 2 moves: |u|+|v|+|w| = %.3g m/s", k, speed) +
                            fmt(", its faces pass %.3g kg/s", flux));
                    }
                }
            }
        }
    }
}

// ---- Uniform flow: the turbulence model and the law of the wall ----
// The reach of uniform flow (Base::Uniform) runs each turbulence model and wall law where it
// matters and where physics says what the answer is: a wide open channel, its flow developed
// over the second half of the reach. There the total shear stress falls linearly from the bed,
// tau(z) = rho u*^2 (1 - z/h), and the log law du/dz = u* / (kappa z) makes the eddy viscosity
// the parabola kappa u* z (1 - z/h) and k the local-equilibrium value u*^2 (1 - z/h) /
// sqrt(c_mu) (Nezu and Nakagawa 1993). u* is that of the momentum balance of the reach: the
// pressure gradient of `result` along the developed half drives the flow against the bed alone
// (the banks are frictionless), u*^2 = -(h / rho) dp/dx, whatever the model computed inside.

// How the model of F 24 carries the turbulence, as these checks read it from `result`.
enum class Closure {
    TwoEquation, // 0, 1, 15, 16 (3D): k and epsilon or omega; depth-averaged 0 and 1
    LowReynolds, // 8, 9: k-epsilon damped towards the bed, for grids that resolve the bed
    OneEquation, // 14: the eddy viscosity transported (held in the k column)
    DepthMean,   // 7: the depth-averaged eddy viscosity of the friction law over the column
    None         // the other values: the molecular viscosity and F 34 alone
};

Closure closure_of(const Setting& s) {
    const int model = static_cast<int>(s.control.value("F 24", 0, 0.0));
    if (s.twodim) {
        return model == 0 || model == 1 ? Closure::TwoEquation
                                        : (model == 7 ? Closure::DepthMean : Closure::None);
    }
    switch (model) {
    case 0:
    case 1:
    case 15:
    case 16:
        return Closure::TwoEquation;
    case 8:
    case 9:
        return Closure::LowReynolds;
    case 14:
        return Closure::OneEquation;
    case 7:
        return Closure::DepthMean;
    default:
        return Closure::None;
    }
}

// c_mu of the model: the renormalisation-group model's 0.085, else 0.09.
double model_cmu(const Setting& s) {
    return s.control.value("F 24", 0, 0.0) == 1.0 ? 0.085 : 0.09;
}

constexpr double KAPPA = 0.4;            // von Karman's constant
constexpr double WATER_VISCOSITY = 1e-6; // m2/s, the laminar viscosity of the program

// The middle column of the developed reach: its cells from the bed (3D) or the column itself
// (depth-averaged, one entry), with the shear velocity of the momentum balance.
struct UniformColumn {
    double depth = 0.0;            // m
    double ustar = 0.0;            // m/s
    double meanspeed = 0.0;        // m/s, the depth mean of u
    std::vector<double> z;         // m above the bed of each cell centre
    std::vector<double> u, k, eps; // m/s, m2/s2, m2/s3 (or 1/s)
    std::vector<double> nut;       // m2/s, the eddy viscosity of the u equation
};

// x (m) of the centre of cross-section i along the middle grid line.
double section_x(const Grid& grid, int i, int middle) {
    return 0.5 * (grid.at({i - 1, middle}).x + grid.at({i, middle}).x);
}

double column_depth(const Grid& grid, int i, int j) {
    double depth = 0.0;
    for (auto [a, b] : {std::pair{i - 1, j - 1}, {i, j - 1}, {i, j}, {i - 1, j}}) {
        depth += 0.25 * (grid.at({a, b}).level - grid.at({a, b}).bed);
    }
    return depth;
}

constexpr double AIR_DENSITY = 1.2; // kg/m3

// Drag coefficient of the wind at 10 m over water, as published for the drag law of F 73:
// law 0 (a drag that rises with the wind) against Wu (1982), C_d = (0.8 + 0.065 W) 1e-3; law 1
// (a constant drag) against Large and Pond (1981), 1.14e-3 for winds of 4 to 10 m/s. NaN
// where no published law stands for the program's.
double published_drag(double speed, int law) {
    if (law == 0 && speed > 5.6) {
        return (0.8 + 0.065 * speed) * 1e-3;
    }
    if (law == 1 && speed >= 4.0 && speed <= 10.0) {
        return 1.14e-3;
    }
    return NAN;
}

// The wind stress along x (N/m2) of a steady wind of F 52 (its speed and x factor) by the
// published drag of its F 73 law; 0 without wind along x.
double wind_stress_along(const Setting& s) {
    const double speed = s.control.value("F 52", 0, 0.0);
    const double along = s.control.value("F 52", 1, 0.0);
    if (!(speed > 0.0) || along == 0.0) {
        return 0.0;
    }
    const double drag = published_drag(speed, static_cast<int>(s.control.value("F 73", 0, 0.0)));
    return AIR_DENSITY * drag * speed * speed * along;
}

// Reads the column at three quarters of the reach; the momentum balance over the cross-sections
// from the middle of the reach to three before the outlet (the outflow face bends the pressure
// of the last cells). Empty (depth 0) where the files do not hold what it needs: the caller
// reports that.
UniformColumn uniform_column(const Setting& s, const FlowRun& f) {
    UniformColumn c;
    const int j = f.Y / 2 + 1;
    const int i = (3 * f.X) / 4 + 1;
    const int first = f.X / 2 + 1;
    const int last = f.X - 3;
    const auto distribution = s.control.all("G 3");
    if (f.grid.empty() || last <= first ||
        (!s.twodim &&
         (distribution.empty() || static_cast<int>(distribution.back().size()) != f.Z))) {
        return c;
    }
    // Depth-mean pressure of the middle column (N/m2): in depth-averaged runs the column itself.
    auto meanpressure = [&](int section) {
        if (s.twodim) {
            return f.result.at(section, j, 0, RES_P);
        }
        double sum = 0.0;
        for (int k = 2; k <= f.Z; k++) {
            sum += f.result.at(section, j, k, RES_P);
        }
        return sum / (f.Z - 1);
    };
    const double gradient = (meanpressure(last) - meanpressure(first)) /
                            (section_x(f.grid, last, j) - section_x(f.grid, first, j)); // N/m3
    c.depth = column_depth(f.grid, i, j);
    // A wind along the reach pushes the water with its stress on the surface: the bed carries
    // that and the pressure gradient, u*^2 = (-h dp/dx + tau_wind) / rho.
    c.ustar = std::sqrt(std::max((-c.depth * gradient + wind_stress_along(s)) / RHO, 0.0));
    const double f34 = s.control.value("F 34", 0, 0.0) / RHO; // m2/s
    if (s.twodim) {
        const double k = f.result.at(i, j, 0, RES_K);
        const double eps = f.result.at(i, j, 0, RES_EPS);
        c.z.push_back(0.5 * c.depth);
        c.u.push_back(f.result.at(i, j, 0, RES_U));
        c.k.push_back(k);
        c.eps.push_back(eps);
        // The column of `result` holds the diffusivity of the equation solved last (epsilon,
        // scaled by its Prandtl number): the k-epsilon eddy viscosity is c_mu k^2 / eps; the
        // friction law's viscosity, unscaled, is the column less the molecular one and F 34.
        const double column = f.result.at(i, j, 0, RES_VISC) / RHO - WATER_VISCOSITY;
        switch (closure_of(s)) {
        case Closure::TwoEquation:
            c.nut.push_back(model_cmu(s) * k * k / std::max(eps, 1e-30));
            break;
        case Closure::DepthMean:
            c.nut.push_back(column - f34);
            break;
        default:
            c.nut.push_back(column);
        }
        c.meanspeed = c.u.back();
        return c;
    }
    const std::vector<double> percent = distribution.back();
    for (int k = 2; k <= f.Z; k++) {
        c.z.push_back(c.depth * (percent[k - 2] + percent[k - 1]) / 200.0);
        c.u.push_back(f.result.at(i, j, k, RES_U));
        c.k.push_back(f.result.at(i, j, k, RES_K));
        c.eps.push_back(f.result.at(i, j, k, RES_EPS));
        c.nut.push_back(f.result.at(i, j, k, RES_VISC) / RHO - WATER_VISCOSITY);
        c.meanspeed += c.u.back() * (percent[k - 1] - percent[k - 2]) / 100.0;
    }
    return c;
}

// EDDY. The eddy viscosity of the developed uniform flow against what the log law and the
// linear shear stress give:
// - a turbulence model with its own transport (k-epsilon, RNG, k-omega, the one-equation
//   model), 3D: over the cells from 0.05 h to 0.5 h the mean of nu_t / (kappa u* z (1 - z/h))
//   lies within 0.7..0.95. The parabola holds in the log layer; above it the wake of the outer
//   flow steepens the profile (Coles' law, nu_t = kappa u* z (1 - z/h) / (1 + pi Pi (z/h)
//   sin(pi z/h))), and open channels at river Reynolds numbers show Pi of 0.1 to 0.3 (Nezu and
//   Rodi 1986): over these cells that is 0.87 to 0.95 of the parabola. The two-equation models
//   keep a share of it in the log layer too, their outer eddy viscosity peaking at 0.08 u* h
//   against the parabola's 0.1 u* h (Rodi 1980): the band reaches down to 0.7. A model whose
//   eddy viscosity is a third off (a constant of its equations slipped) leaves the band; so does
//   one with no wake at all, whose eddy viscosity reaches the parabola over the whole lower
//   half.
// - the depth-mean eddy viscosity (F 24 7, and every depth-averaged model that has one: the
//   k-epsilon part c_mu k^2 / eps of models 0 and 1, the bed viscosity of 7) against the depth
//   mean of the parabola, kappa u* h / 6: within 20 %, the spread of kappa (0.38..0.42) and of
//   the wake, which lowers the depth mean by up to a tenth.
// - F 24 values that name no model: the flow carries the molecular viscosity and F 34, and
//   nothing else, in every cell of the column (to the 9 digits of the file). With that constant
//   viscosity nu the linear shear stress makes the velocity profile the parabola
//   u(z) = u(z_b) + (u*^2 / nu) ((z - z_b) - (z^2 - z_b^2) / 2h): the top cell exceeds the bed
//   cell by that within 5 % (central diffusion reproduces a quadratic profile but for the
//   grading of the levels, well within a per cent here).
void check_eddy_viscosity(const Setting& s, const UniformColumn& c, Findings& findings) {
    findings.ran("EDDY");
    const Closure closure = closure_of(s);
    if (closure == Closure::None) {
        const double given = s.control.value("F 34", 0, 0.0) / RHO; // m2/s
        for (std::size_t n = 0; n < c.nut.size(); n++) {
            if (!(std::fabs(c.nut[n] - given) <= 1e-8 + 1e-6 * given)) {
                findings.push_back(fmt("eddy viscosity %.3g m2/s at %.3f m above the bed where "
                                       "the model names none (F 34 gives %.3g m2/s)",
                                       c.nut[n], c.z[n], given));
                return;
            }
        }
        if (s.twodim || c.u.size() < 2) {
            return;
        }
        const double nu = given + WATER_VISCOSITY;
        auto primitive = [&](double z) { return z - z * z / (2.0 * c.depth); };
        const double rise =
            c.ustar * c.ustar / nu * (primitive(c.z.back()) - primitive(c.z.front())); // m/s
        const double computed = c.u.back() - c.u.front();
        if (!(std::fabs(computed / rise - 1.0) <= 0.05)) {
            findings.push_back(fmt("the velocity rises by %.4f m/s from the bed cell to the top "
                                   "cell, the parabola of the viscosity %.3g m2/s by %.4f m/s",
                                   computed, nu, rise));
        }
        return;
    }
    if (s.twodim || closure == Closure::DepthMean) {
        double mean = 0.0;
        for (double nut : c.nut) {
            mean += nut / c.nut.size();
        }
        if (!s.twodim) {
            // The levels of a 3D column are not of equal height: weigh them by it.
            mean = 0.0;
            const std::vector<double> percent = s.control.all("G 3").back();
            for (std::size_t n = 0; n < c.nut.size(); n++) {
                mean += c.nut[n] * (percent[n + 1] - percent[n]) / 100.0;
            }
        }
        const double parabola = KAPPA * c.ustar * c.depth / 6.0;
        if (!(std::fabs(mean / parabola - 1.0) <= 0.2)) {
            findings.push_back(fmt("depth-mean eddy viscosity %.3g m2/s against kappa u* h / 6 = "
                                   "%.3g m2/s (u* %.4f m/s)",
                                   mean, parabola, c.ustar));
        }
        return;
    }
    double sum = 0.0;
    int cells = 0;
    for (std::size_t n = 0; n < c.nut.size(); n++) {
        const double share = c.z[n] / c.depth;
        if (share > 0.05 && share < 0.5) {
            sum += c.nut[n] / (KAPPA * c.ustar * c.z[n] * (1.0 - share));
            cells++;
        }
    }
    const double ratio = cells > 0 ? sum / cells : NAN;
    if (!(ratio >= 0.7 && ratio <= 0.95)) {
        findings.push_back(fmt("eddy viscosity between 0.05 h and 0.5 h is %.3f of kappa u* z "
                               "(1 - z/h) on average, outside 0.7..0.95 (u* %.4f m/s)",
                               ratio, c.ustar));
    }
}

// KPROFILE. k of the cells below 0.2 h against its local equilibrium with the linear shear
// stress, u*^2 (1 - z/h) / sqrt(c_mu) (production equal to dissipation; c_mu 0.085 for the RNG
// model): within 0.8..1.3. The structure parameter tau / (rho k) = sqrt(c_mu) = 0.3 is measured
// within 0.27..0.32 in boundary layers (Townsend 1976), about a tenth either way; the transport
// of k towards the bed raises it above equilibrium in the lowest cells, by up to a quarter in
// open channels (Nezu 1977: k / u*^2 = 4.78 exp(-2 z/h), 4.3 at the bed against 3.3). Models
// whose k column is no turbulent kinetic energy (the one-equation model, the friction laws)
// have no such profile.
void check_kinetic_energy(const Setting& s, const UniformColumn& c, Findings& findings) {
    const Closure closure = closure_of(s);
    if (s.twodim || (closure != Closure::TwoEquation && closure != Closure::LowReynolds)) {
        return;
    }
    findings.ran("KPROFILE");
    const double equilibrium = c.ustar * c.ustar / std::sqrt(model_cmu(s)); // m2/s2 at the bed
    for (std::size_t n = 0; n < c.k.size(); n++) {
        const double share = c.z[n] / c.depth;
        if (share >= 0.2) {
            continue;
        }
        const double ratio = c.k[n] / (equilibrium * (1.0 - share));
        if (!(ratio >= 0.8 && ratio <= 1.3)) {
            findings.push_back(
                fmt("k = %.3g m2/s2 at %.3f m above the bed is ", c.k[n], c.z[n]) +
                fmt("%.3f of u*^2 (1 - z/h) / sqrt(c_mu) (u* %.4f m/s)", ratio, c.ustar));
            return;
        }
    }
}

// The law of the wall of a bed of roughness ks (m): u / u* at the height z (m) above the bed,
// from Nikuradse's smooth law (ks+ < 2.25), his fully rough law (ks+ > 90) and the
// transitional roughness function of Cebeci and Bradshaw (1977) between them, ks+ = u* ks / nu.
double law_of_the_wall(double z, double ks, double ustar) {
    const double ksplus = ustar * ks / WATER_VISCOSITY;
    const double zplus = ustar * z / WATER_VISCOSITY;
    if (ksplus < 2.25) {
        return std::log(zplus) / KAPPA + 5.5;
    }
    if (ksplus > 90.0) {
        return std::log(z / ks) / KAPPA + 8.5;
    }
    const double transition = std::sin(0.4258 * (std::log(ksplus) - 0.811));
    return std::log(zplus) / KAPPA + 5.5 - transition * (std::log(ksplus) / KAPPA - 3.0);
}

// The bed roughness the row gives: that of every column in `bedrough`, else F 16, else from
// the Manning-Strickler number of W 1 (or of W 5 for the cross-section read) by Strickler's
// relation ks = (26 / M)^6.
double bed_roughness(const Setting& s) {
    if (s.columnks > 0.0) {
        return s.columnks;
    }
    const double given = s.control.value("F 16", 0, 0.0);
    double strickler = s.control.value("W 1", 0, 50.0);
    // W 5 gives single cross-sections their own number: the law is that of the cross-section
    // of the column the checks read, at three quarters of the reach.
    const int column = (3 * static_cast<int>(s.control.value("G 1", 0, 0.0))) / 4 + 1;
    for (const auto& w : s.control.all("W 5")) {
        for (std::size_t n = 1; n + 1 < w.size(); n += 2) {
            if (static_cast<int>(w[n]) == column) {
                strickler = w[n + 1];
            }
        }
    }
    return given > 0.0 ? given : std::pow(26.0 / strickler, 6.0);
}

// WALLLAW. The velocities of the log layer follow the law of the wall of the bed's roughness
// with the shear velocity of the momentum balance: the cells above the bed cell up to 0.15 h
// (3D; there the wake adds less than 1 %) lie within 7 % of it. 7 %: the spread of kappa
// (0.38..0.42) and of the additive constants of Nikuradse's data (8.5 +- 0.5 rough, 5.5 +- 0.3
// smooth) is 6 % of u / u* at these heights. The bed cell is left out: the wall law sets its
// velocity from its own k. A law that takes another roughness, or the smooth law on a rough
// bed, misses by far more: ks twice as large moves u by 18 % at 0.1 h. A depth-averaged run has
// its depth-mean velocity within 5 % of Keulegan's (1938) resistance law of rough channels,
// U / u* = 6.25 + 5.75 log10(h / ks), which his data (Bazin's channels) follow to a few per cent.
void check_wall_law(const Setting& s, const UniformColumn& c, Findings& findings) {
    const Closure closure = closure_of(s);
    if (closure == Closure::None || closure == Closure::LowReynolds) {
        return;
    }
    findings.ran("WALLLAW");
    const double ks = bed_roughness(s);
    if (s.twodim) {
        const double law = c.ustar * (6.25 + 5.75 * std::log10(c.depth / ks));
        if (!(std::fabs(c.meanspeed / law - 1.0) <= 0.05)) {
            findings.push_back(fmt("depth-mean velocity %.4f m/s against %.4f m/s of Keulegan's "
                                   "law of ks = %.3g m",
                                   c.meanspeed, law, ks) +
                               fmt(" (u* %.4f m/s)", c.ustar));
        }
        return;
    }
    for (std::size_t n = 1; n < c.u.size(); n++) {
        if (c.z[n] / c.depth > 0.15) {
            break;
        }
        const double law = c.ustar * law_of_the_wall(c.z[n], ks, c.ustar);
        if (!(std::fabs(c.u[n] / law - 1.0) <= 0.07)) {
            findings.push_back(
                fmt("u = %.4f m/s at %.3f m above the bed against ", c.u[n], c.z[n]) +
                fmt("%.4f m/s of the law of the wall of ks = %.3g m", law, ks) +
                fmt(" (u* %.4f m/s)", c.ustar));
            return;
        }
    }
}

// TURBULENCE. A model that carries k (and epsilon or omega) carries turbulence in every cell of
// the flow: k and its dissipation exceed 1e-6 of their largest values everywhere, so the lower
// bounds of the solver (1e-12 and 1e-14, which hold a k that a step drove below zero) never act.
// In a river every cell lies in sheared flow or in the turbulence carried from it: across a
// channel's depth k varies by a factor of about ten (Nezu 1977: 4.8 u*^2 at the bed, 0.6 u*^2
// at the surface), the turbulence entering with the inflow decays by less than two orders over
// the travel time of the sweep's reaches, and behind an obstacle it rises; a cell six orders
// below the largest value is a cell where the model's solution broke down to its bound. The
// one-equation model's variable (the k column) is judged alone; models without a transported k (F
// 24 2..7, 10..13, 17..20; depth-averaged 2..20) are not judged.
void check_turbulence(const Setting& s, const FlowRun& f, Findings& findings) {
    const Closure closure = closure_of(s);
    if (closure != Closure::TwoEquation && closure != Closure::LowReynolds &&
        closure != Closure::OneEquation) {
        return;
    }
    findings.ran("TURBULENCE");
    const bool withdissipation = closure != Closure::OneEquation;
    const int lowest = s.twodim ? 0 : 2;
    const int highest = s.twodim ? 0 : f.Z;
    double largestk = 0.0, largesteps = 0.0;
    for (int pass = 0; pass < 2; pass++) {
        int reported = 0;
        for (int i = 2; i <= f.X; i++) {
            for (int j = 2; j <= f.Y; j++) {
                for (int k = lowest; k <= highest; k++) {
                    if (s.blocked(i, j, k)) {
                        continue;
                    }
                    const double kin = f.result.at(i, j, k, RES_K);
                    const double eps = f.result.at(i, j, k, RES_EPS);
                    if (pass == 0) {
                        largestk = std::max(largestk, kin);
                        largesteps = std::max(largesteps, eps);
                        continue;
                    }
                    const bool carried =
                        kin > 1e-6 * largestk && (!withdissipation || eps > 1e-6 * largesteps);
                    if (!carried && reported++ < 3) {
                        findings.push_back(fmt("k = %.3g, epsilon = %.3g", kin, eps) +
                                           fmt(" in cell (%.0f, %.0f, ", i, j) +
                                           fmt("%.0f), six orders below the field's largest", k));
                    }
                }
            }
        }
    }
}

// The checks of uniform flow in order, on the reach of uniform flow. The column and the
// momentum balance must be there: a reach whose files do not give them fails.
void check_uniform_flow(const Setting& s, const FlowRun& f, unsigned long long skip,
                        Findings& findings) {
    if (!s.uniform || (skip & (EDDY | KPROFILE | WALLLAW)) == (EDDY | KPROFILE | WALLLAW)) {
        return;
    }
    const UniformColumn c = uniform_column(s, f);
    if (!(c.depth > 0.0 && c.ustar > 0.0)) {
        findings.push_back(fmt("no uniform flow to judge: depth %.3f m, shear velocity of the "
                               "momentum balance %.4f m/s",
                               c.depth, c.ustar));
        return;
    }
    if (!(skip & EDDY)) {
        check_eddy_viscosity(s, c, findings);
    }
    if (!(skip & KPROFILE)) {
        check_kinetic_energy(s, c, findings);
    }
    if (!(skip & WALLLAW)) {
        check_wall_law(s, c, findings);
    }
}

// ---- The iteration ----

// A steady run that computes the flow alone (steps W, D, M, X, R): the runs whose convergence
// and surface the iteration checks judge. Sediment and water-quality steps change the bed or
// the fields after the flow.
bool steady_flow_run(const Setting& s) {
    // Only the first ten characters behind the number of F 2 count (what follows is comment).
    const std::string steps = s.steps_letters.substr(0, 10);
    std::string letters;
    for (char ch : steps) {
        if (ch >= 'A' && ch <= 'Z') {
            letters += ch;
        }
    }
    return !s.transient && letters.find_first_not_of("WDMXR") == std::string::npos &&
           letters.find_first_of("WD") != std::string::npos;
}

// Whether a steady run moves its surface: the periodic update of K 1 within its iterations
// (five-number grid, F 36 0), or F 36 2 and 3 after every outer iteration (3D).
bool surface_moves(const Setting& s) {
    const bool fivenumbers = s.control.value("K 2", 1, 1.0) == 1.0;
    const double interval = s.control.value("K 1", 1, 50000.0);
    // The depth-averaged flow moves its surface with F 36 2 only; with 3 it stays as laid.
    const bool everyiteration = s.surfacemode == 2 || (s.surfacemode == 3 && !s.twodim);
    return fivenumbers &&
           ((s.surfacemode == 0 && interval < s.steps && interval > 0.0) || everyiteration);
}

// SURFACEUPDATE. A steady run that moves its surface ends with a free surface, one of equal
// pressure: along the middle grid line its level (koosurf) less the pressure head of the top
// cell (`result`, p / (rho g)) is the same in every cross-section but the last (where the
// outflow face bends the pressure), within a tenth of the fall of the surface over the reach
// and 0.2 mm. The update sets the surface from the pressure of the flow under the surface before
// it; what the flow changes after the last update is a few per cent of the fall. A surface that
// was never updated keeps the backwater curve of Manning's law, whose fall differs from that of
// the computed friction by a third or more on the bundled channels (half the fall). The columns
// within three cells of an obstacle are left out: there the surface bends by centimetres within
// a cell (the rise in front of it, the fall into the narrows beside it), and the level of a
// column, the mean of its corners, each the mean of the pressures of the cells around it, stands
// off the pressure head of its own cell by that bend, whatever the update does.
void check_surface_update(const Setting& s, const FlowRun& f, Findings& findings) {
    if (!steady_flow_run(s) || !surface_moves(s)) {
        return;
    }
    findings.ran("SURFACEUPDATE");
    const int j = f.Y / 2 + 1;
    const int top = s.twodim ? 0 : f.Z;
    auto level = [&](int i) {
        double sum = 0.0;
        for (auto [a, b] : {std::pair{i - 1, j - 1}, {i, j - 1}, {i, j}, {i - 1, j}}) {
            sum += 0.25 * f.grid.at({a, b}).level;
        }
        return sum;
    };
    double low = INFINITY, high = -INFINITY;
    for (int i = 2; i < f.X; i++) {
        if (s.near_obstacle(i, j)) {
            continue;
        }
        const double free = level(i) - f.result.at(i, j, top, RES_P) / (RHO * 9.81); // m
        low = std::min(low, free);
        high = std::max(high, free);
    }
    const double fall = level(2) - level(f.X);
    if (!(high - low <= 0.1 * std::fabs(fall) + 2e-4)) {
        findings.push_back(fmt("the surface is no free surface: its level less the pressure "
                               "head of the top cells spreads over %.2f mm along the channel, "
                               "against a fall of %.2f mm",
                               1000.0 * (high - low), 1000.0 * fall));
    }
}

// ---- Grids that bend or split ----

// SUPERELEVATION. Round a bend the water surface rises towards the outer bank: the pressure
// across the flow balances the centripetal acceleration, g dz/dr = U^2 / r, so between the
// centres of the outermost and the innermost column z_o - z_i = U^2 / g ln(r_o / r_i), which is
// U^2 B / (g R) for a bend wide against its width (Rozovskii 1957). U = Q / (B h), h the depth
// of the middle point at the apex. Under the fixed surface of F 36 0 the would-be surface of a
// column is its level plus the pressure head of its top cell; a moving surface carries it in
// its levels (the pressure head of the top cells then levels out). At the apex, the mean of
// the two cells on either side of the 90-degree line. Tolerance: 25 % either way. The velocity
// across a bend is no uniform one: a free vortex (u r constant) raises the rise by 8 % here,
// and the core of fast water that the secondary flow carries outwards past the apex shifts it
// by as much again; a rise that is a third off (a centripetal or a cross-stream pressure term
// lost or doubled) is no bend flow.
void check_superelevation(const Setting& s, const FlowRun& f, Findings& findings) {
    if (!s.bend || s.transient) {
        return;
    }
    findings.ran("SUPERELEVATION");
    const BendGeometry& b = BEND;
    const int Y = f.Y;
    const int top = s.twodim ? 0 : f.Z; // the top cell, or the column of a depth-averaged run
    auto corner_mean = [&](int i, int j, bool bed) {
        double sum = 0.0;
        for (auto [a, c] : {std::pair{i - 1, j - 1}, {i, j - 1}, {i, j}, {i - 1, j}}) {
            sum += 0.25 * (bed ? f.grid.at({a, c}).bed : f.grid.at({a, c}).level);
        }
        return sum;
    };
    // m of pressure head of a top cell that the surface would rise by, were it free to move.
    const double head = surface_moves(s) ? 0.0 : 1.0 / (RHO * 9.81);
    double rise = 0.0;
    double depth = 0.0;
    for (int i : {b.apex(), b.apex() + 1}) {
        const double outer = corner_mean(i, 2, false) + head * f.result.at(i, 2, top, RES_P);
        const double inner = corner_mean(i, Y, false) + head * f.result.at(i, Y, top, RES_P);
        rise += 0.5 * (outer - inner);
        const int middle = Y / 2 + 1;
        depth += 0.5 * (corner_mean(i, middle, false) - corner_mean(i, middle, true));
    }
    const double speed = s.inflow / (b.width * depth);
    const double expected =
        speed * speed / 9.81 * std::log(b.cell_radius(2) / b.cell_radius(Y)); // m
    if (!(std::fabs(rise - expected) <= 0.25 * expected)) {
        findings.push_back(fmt("the surface at the apex of the bend rises by %.2f mm from the "
                               "inner column to the outer one, where U^2 / g ln(r_o / r_i) "
                               "gives %.2f mm (+-25 %%)",
                               1000.0 * rise, 1000.0 * expected));
    }
}

// Outflow (kg/s) of cell (i, j = 2 or Y, k) of the block that a joint opens, through its bank
// into the seam cell beyond: the face flux f2 of the bank face, positive along j.
double joint_outflow(const FlowRun& f, int second, int i, int k) {
    return second >= 0 ? -f.result.at(i, 1, k, RES_F2) : f.result.at(i, f.Y, k, RES_F2);
}

// The cross-section that point j of the seam cells of a joint faces.
int joint_section(const FlowRun& f, int second, int j) {
    return second >= 0 ? second + j - 2 : -second + f.Y - j;
}

void check_joint_level(const Setting& s, const FlowRun& f, int level, double tolerance,
                       Findings& findings);

// DISCHARGE of a grid of two blocks. The first block's end is closed (the i-face after its last
// cross-section carries nothing), the joint passes what leaves it through the bank: the
// cross-sections of the first block carry the inflow less what left through the joint upstream
// of them, the joint carries the whole inflow, and every cross-section of the second block
// carries it on. Tolerance: 0.2 % of the inflow, as for the sections of a single block.
void check_joint_discharge(const Setting& s, const FlowRun& f, Findings& findings) {
    findings.ran("DISCHARGE");
    const double tolerance = 0.002 * f.inflow;
    for (int level = lowest_discharge_level(s); level <= 1; level++) {
        check_joint_level(s, f, level, tolerance, findings);
    }
}

// The same for the columns (level 0) of a depth-averaged run or the cells (level 1).
void check_joint_level(const Setting& s, const FlowRun& f, int level, double tolerance,
                       Findings& findings) {
    const std::vector<double> section = section_discharges(f, level);
    const int lowest = level == 0 ? 0 : 2, highest = level == 0 ? 0 : f.Z;
    for (const auto& [first, second] : s.joints) {
        std::vector<double> left(f.X + 1, 0.0); // kg/s through the bank of each cross-section
        double joint = 0.0;
        for (int j = 2; j <= f.Y; j++) {
            const int i = joint_section(f, second, j);
            for (int k = lowest; k <= highest; k++) {
                left[i] += joint_outflow(f, second, i, k);
            }
            joint += left[i];
        }
        if (!(std::fabs(joint - f.inflow) <= tolerance)) {
            findings.push_back(fmt("the joint after cross-section %.0f passes %.1f kg/s of the "
                                   "inflow %.1f",
                                   first, joint, f.inflow));
        }
        double expected = f.inflow;
        int reported = 0;
        for (int i = 1; i <= f.X; i++) {
            expected -= left[i];
            if (i == first) {
                expected = 0.0; // the closed end of the first block
            } else if (i == first + 1) {
                expected = joint;
            }
            if (!(std::fabs(section[i] - expected) <= tolerance) && reported++ < 3) {
                findings.push_back(
                    fmt("discharge %.1f kg/s at the face i = %.0f|%.0f of the two "
                        "blocks, ",
                        section[i], i, i + 1) +
                    fmt("where the inflow less the joint upstream leaves %.1f", expected));
            }
        }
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
    const unsigned long long skip = c.unchecked;

    if (!(skip & LEVELS)) {
        check_levels(s, f, findings);
    }
    if (!haveresult) {
        return;
    }
    if (!(skip & DISCHARGE)) {
        check_inflow_face(s, f, findings);
        if (s.joints.empty()) {
            check_discharge(s, f, findings);
        } else {
            check_joint_discharge(s, f, findings);
        }
    }
    if (s.joints.empty()) {
        check_step_inflow(s, f, findings);
    }
    if (!(skip & CELLS)) {
        check_cells(s, f, findings);
    }
    if (!(skip & SUPERELEVATION)) {
        check_superelevation(s, f, findings);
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
    check_uniform_flow(s, f, skip, findings);
    if (!(skip & SURFACEUPDATE)) {
        check_surface_update(s, f, findings);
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
    findings.ran("COMPONENTS");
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
        return ni > 2 && nj > 2 && nl > 2 &&
               points.size() == static_cast<std::size_t>(ni * nj * nl) &&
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
            boxes.push_back({static_cast<int>(b[0]), static_cast<int>(b[1]), static_cast<int>(b[2]),
                             static_cast<int>(b[3]), static_cast<int>(b[4]), static_cast<int>(b[5]),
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

// DECAY. A component fed at a constant concentration c0 through the upstream end, whose reactions
// are a zero-order loss r (Q 1 with q1 = -r) and a first-order decay of itself k (Q 2 c c with q1 =
// -k) only, is after the travel time t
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
    findings.ran("DECAY");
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
                findings.push_back(
                    fmt("component %.0f: discharge-weighted mean %.4g of ", component, mean) +
                    fmt("cross-section %.0f against %.4g after ", i + 1, analytic) +
                    fmt("the travel time %.3g s", travel.mean[i]));
            }
        }
    }
}

// CHAINS. Two components whose kind-2 reactions take from one what they give to the other (Q 2 x a
// q and Q 2 y a -q, and no other reaction on either) carry their sum without a source: fed at
// constant concentrations and flushed twice through the channel, the sum is the sum of the
// inflows in every cell, to 0.5 % of it (the start values of 0 still leave a trace of that
// size in the slowest cells by the base's 120 s; a steady run has none).
void check_chain_sums(const SweepCase& c, const Setting& s, Findings& findings) {
    const int nwq = static_cast<int>(s.control.value("F 50", 0, 0.0));
    if (nwq < 2 || (c.unchecked & CHAINS)) {
        return;
    }
    findings.ran("CHAINS");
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
                        if (!(std::fabs(total - sum) <= 0.005 * std::fabs(sum)) && reported++ < 2) {
                            findings.push_back(fmt("components %.0f + %.0f = ", x, y) +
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

// BOXES. A box of G 17 (or a G 18 whose window holds the end of the run) holds its cells at its
// value while the loop solves, whatever flows through them: each of its cells in ParaView3.vtk is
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
        findings.ran("BOXES");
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
                        findings.push_back(
                            fmt("component %.0f is %.6g in cell ", b.component, value) +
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
            findings.push_back(
                fmt("nothing of the box of component %.0f at %.4g reaches ", b.component, b.value) +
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
    findings.ran("BOXES");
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
            findings.push_back(
                fmt("component %.0f differs by %.4g with half the step ", component, differs) +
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
    findings.ran("COMPONENTS");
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

// The records of conres.new in the order of the file: the cell (i, j, k) and its values (the
// total concentration, then one per size). Empty when the file is missing.
struct ConresRecord {
    int i = 0, j = 0, k = 0;
    std::vector<double> values;
};

std::vector<ConresRecord> read_conres() {
    std::vector<ConresRecord> records;
    if (!file_exists("conres.new")) {
        return records;
    }
    for (const std::string& line : lines_of(read_file("conres.new"))) {
        std::istringstream in(line);
        ConresRecord r;
        if (!(in >> r.i >> r.j >> r.k)) {
            continue;
        }
        double value = 0.0;
        while (in >> value) {
            r.values.push_back(value);
        }
        records.push_back(std::move(r));
    }
    return records;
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
    findings.ran("BEDCONC");
    const double largest = s.control.value("F 55", 0, 0.3) + largest_inflow_conc();
    int reported = 0;
    for (const ConresRecord& r : read_conres()) {
        for (double value : r.values) {
            if (!(value >= 0.0 && value <= largest) && reported++ < 2) {
                findings.push_back(fmt("sediment concentration %.4g in cell (%.0f, ", value, r.i) +
                                   fmt("%.0f, %.0f) outside 0..F 55", r.j, r.k) +
                                   fmt(" %.3g", largest));
            }
        }
    }
}

// The bed change that step B lays after the quasi-steady suspension, as loggfil holds it: the
// step (s) and the change of every bed column (m), of its last block.
struct BedStep {
    bool found = false;
    double seconds = 0.0;
    std::map<std::pair<int, int>, double> change; // m, by column (i, j)
};

BedStep read_bed_step() {
    BedStep step;
    for (const std::string& line : lines_of(read_file("loggfil"))) {
        double seconds = 0.0, change = 0.0;
        int i = 0, j = 0;
        if (std::sscanf(line.c_str(), "T %lf seconds", &seconds) == 1) {
            step = BedStep{true, seconds, {}};
        } else if (std::sscanf(line.c_str(), "a %d %d %lf", &i, &j, &change) == 3) {
            step.change[{i, j}] = change;
        }
    }
    return step;
}

// SEDBALANCE of the quasi-steady method (F 37 0): the suspension of the steady flow enters with
// the load of the control's I data sets (kg/s of grains), leaves through the last cross-section
// (and the sides), and what stays settles on the bed. In and out come from the files: the load
// of I, and sum s f1 c over the faces of the last cross-section (kg/s of grains: the face
// fluxes f1 of `result` in kg/s of water, c the volume fraction of the cell upstream of the face
// in conres.new, s the specific gravity of the grains, F 11), likewise over the side faces
// j = 1 and ynumber. What the bed takes, the deposition less the pickup of the bed cells, is the
// bed change that step B lays from it (Exner): loggfil gives the step T and the change dz of
// every column, so the bed takes s rho F 26 sum(dz A) / T kg/s of grains (A the plan area of the
// column, F 26 the volume fraction of sediment in the bed). The balance holds all sizes
// together: loggfil gives the bed of them all. Tolerance: 1e-3 of the load the run handled,
// and what the printed digits leave open: six decimals of a metre in every column of loggfil
// (over T), six digits of conres.new. A size that only the floor of the concentrations
// carries (10 x 1e-15, gravel below its critical shear) moves no bed, while that floor leaves
// with the water: up to s 1e-14 kg/s of grains per kg/s of water. A bed change of the wrong
// sign, a pickup booked twice or a load that bypasses the bed misses by the whole of it.
constexpr double FLOOR_CONCENTRATION = 1e-14; // ten times the floor of the concentrations

void check_trapped_sediment(const Setting& s, Findings& findings) {
    if (!s.sediment || s.transient || s.sedmethod != 0) {
        return;
    }
    findings.ran("SEDBALANCE");
    const auto [xnumber, ynumber, znumber, sizes] = grid_sizes(s);
    const ResultFile result = read_result_file();
    const Grid grid = read_koosurf();
    const BedStep step = read_bed_step();
    std::map<std::tuple<int, int, int>, std::vector<double>> conc;
    for (const ConresRecord& r : read_conres()) {
        conc[{r.i, r.j, r.k}] = r.values;
    }
    if (!step.found || result.nodes.empty() || conc.empty() || grid.empty()) {
        findings.push_back("the quasi-steady sediment budget lacks its files: loggfil, result, "
                           "koosurf or conres.new");
        return;
    }
    const double gravity = s.control.value("F 11", 0, 2.65);
    const double solid = s.control.value("F 26", 0, 0.5);
    double in = 0.0;    // kg/s of grains
    double out = 0.0;   // kg/s of grains
    double water = 0.0; // kg/s of water leaving
    for (int n = 1; n <= sizes; n++) {
        for (const std::vector<double>& load : s.control.all("I")) {
            if (load.size() >= 2 && static_cast<int>(load[0]) == n) {
                in += load[1];
            }
        }
        // The flux through a face (kg/s of water) times the concentration of the cell it leaves.
        auto carried = [&](double flux, std::tuple<int, int, int> from,
                           std::tuple<int, int, int> to) {
            const auto cell = conc.find(flux >= 0.0 ? from : to);
            const double c =
                cell == conc.end() || cell->second.size() <= static_cast<std::size_t>(n)
                    ? NAN
                    : cell->second[n];
            if (n == 1) {
                water += std::fabs(flux);
            }
            return gravity * flux * c;
        };
        for (int k = 2; k <= znumber; k++) {
            for (int j = 2; j <= ynumber; j++) {
                out +=
                    carried(result.at(xnumber, j, k, RES_F1), {xnumber, j, k}, {xnumber + 1, j, k});
            }
            for (int i = 2; i <= xnumber; i++) {
                out +=
                    carried(result.at(i, ynumber, k, RES_F2), {i, ynumber, k}, {i, ynumber + 1, k});
                out -= carried(result.at(i, 1, k, RES_F2), {i, 1, k}, {i, 2, k});
            }
        }
    }
    double bed = 0.0;        // m3 of bed, with its pores
    double resolution = 0.0; // m3 that six decimals of the changes leave open
    for (const auto& [column, change] : step.change) {
        const double area = plan_area(grid, column.first, column.second);
        bed += area * change;
        resolution += area * 5e-7;
    }
    const double rate = step.seconds > 0.0 ? gravity * RHO * solid / step.seconds : 0.0;
    const double trapped = rate * bed; // kg/s of grains
    const double defect = in - out - trapped;
    const double load = std::fabs(in) + std::fabs(out) + std::fabs(trapped);
    const double allowed = 1e-3 * load + rate * resolution + gravity * FLOOR_CONCENTRATION * water;
    if (!(std::fabs(defect) <= allowed)) {
        findings.push_back(fmt("quasi-steady sediment budget: in %.5g, out %.5g (from result and "
                               "conres.new), ",
                               in, out) +
                           fmt("the bed of loggfil takes %.5g kg/s: defect %.4g", trapped, defect));
    }
}

// ---- The sediment balance recomputed from the files ----
// A transient bed-change run writes its suspension at the end (conres.new) and its bed at the
// end (koosurf), but neither the suspension nor the bed of any earlier time, nor what left
// through the outflow face step by step. The sweep has the run write them: a monitor set of
// timei with the concentration of every cell and size and the bed and surface of every grid
// point, which the flow computation writes to timeo as each step begins (the line of time t
// holding the field at t). The line at 0 s holds no concentration (the suspension is laid after
// the flow's first line), so the balance runs from the first line that holds them, at the end
// of the first step, to the end of the run.

// The inflow concentration (volume fraction) of size n at a time, from the I rows of timei,
// interpolated linearly between the rows as the discharges are.
double inflow_concentration(double time, int n) {
    std::vector<std::pair<double, double>> rows;
    for (const std::string& line : lines_of(read_file("timei"))) {
        const std::vector<double> v = numbers_after(line, "I ");
        if (line.rfind("I ", 0) == 0 && v.size() >= 5 + static_cast<std::size_t>(n)) {
            rows.emplace_back(v[0], v[4 + n]);
        }
    }
    if (rows.empty()) {
        return 0.0;
    }
    if (time <= rows.front().first) {
        return rows.front().second;
    }
    for (std::size_t r = 1; r < rows.size(); r++) {
        if (time <= rows[r].first) {
            const double w = (time - rows[r - 1].first) / (rows[r].first - rows[r - 1].first);
            return rows[r - 1].second + w * (rows[r].second - rows[r - 1].second);
        }
    }
    return rows.back().second;
}

// The levels (m) of every grid point: its bed (level 0) and its grid lines 1..znumber.
using GridLines = std::map<std::pair<int, int>, std::vector<double>>;

// The grid lines at the end of a run: xcyc ends with the levels of the grid lines 1..znumber of
// every grid point (i, then j, then k), the bed is that of koosurf.
GridLines end_grid_lines(const Grid& grid, int xnumber, int ynumber, int znumber) {
    GridLines lines;
    std::vector<double> numbers;
    std::istringstream in(read_file("xcyc"));
    double value = 0.0;
    while (in >> value) {
        numbers.push_back(value);
    }
    const std::size_t count = static_cast<std::size_t>(xnumber * ynumber * znumber);
    if (numbers.size() < count || grid.empty()) {
        return lines;
    }
    std::size_t at = numbers.size() - count;
    for (int i = 1; i <= xnumber; i++) {
        for (int j = 1; j <= ynumber; j++) {
            std::vector<double>& z = lines[{i, j}];
            z.push_back(grid.count({i, j}) ? grid.at({i, j}).bed : NAN);
            for (int k = 1; k <= znumber; k++) {
                z.push_back(numbers[at++]);
            }
        }
    }
    return lines;
}

// The suspension (m3 of grains) of the cells: each concentration over its cell's volume, the
// plan area of its column times the mean height of the cell at the four corners (between the
// grid lines k - 1 and k).
double suspended_volume(const Grid& plan, const GridLines& lines,
                        const std::map<std::tuple<int, int, int>, double>& conc) {
    double volume = 0.0;
    for (const auto& [cell, c] : conc) {
        const auto [i, j, k] = cell;
        double height = 0.0;
        for (auto [a, b] : {std::pair{i - 1, j - 1}, {i, j - 1}, {i, j}, {i - 1, j}}) {
            const auto z = lines.find({a, b});
            if (z == lines.end() || static_cast<int>(z->second.size()) <= k) {
                return NAN;
            }
            height += 0.25 * (z->second[k] - z->second[k - 1]);
        }
        volume += c * plan_area(plan, i, j) * height;
    }
    return volume;
}

// The state the loop starts from, which no file of the run holds (the monitors write their
// first values at the end of the first step): the same case run again with no time step
// (K 1 0) and its steps up to S, then M, writes the concentrations the loop starts from
// (conres.new), the grid of the start (koosurf, xcyc) and nothing else. Not where a flow step
// (W, D) runs before the loop: K 1 would stop that flow too.
struct LoopStart {
    bool found = false;
    GridLines lines;                                               // bed and grid lines, m
    std::vector<std::map<std::tuple<int, int, int>, double>> conc; // by size 1..: cell: c
};

LoopStart loop_start(const SweepCase& c, const Setting& s) {
    LoopStart start;
    std::string letters;
    for (char ch : s.steps_letters.substr(0, 10)) {
        if (ch >= 'A' && ch <= 'Z') {
            letters += ch;
        }
    }
    const std::size_t loop = letters.find('S');
    if (loop == std::string::npos ||
        letters.substr(0, loop).find_first_of("WD") != std::string::npos) {
        return start;
    }
    const auto [xnumber, ynumber, znumber, sizes] = grid_sizes(s);
    const std::filesystem::path home = std::filesystem::current_path();
    std::filesystem::create_directory("start");
    std::filesystem::current_path("start");
    lay_out(c, "F 2  " + letters.substr(0, loop + 1) + "M\n" +
                   fmt("K 1 0 %.0f", s.control.value("K 1", 1, 10000.0)));
    const int status = run_noruk_batch();
    const Grid grid = read_koosurf();
    start.lines = end_grid_lines(grid, xnumber, ynumber, znumber);
    start.conc.resize(sizes);
    for (const ConresRecord& r : read_conres()) {
        for (int n = 1; n <= sizes && r.values.size() > static_cast<std::size_t>(n); n++) {
            if (r.i >= 2 && r.i <= xnumber && r.j >= 2 && r.j <= ynumber) {
                start.conc[n - 1][{r.i, r.j, r.k}] = r.values[n];
            }
        }
    }
    std::filesystem::current_path(home);
    start.found =
        status == 0 && !start.lines.empty() && !start.conc.empty() && !start.conc[0].empty();
    return start;
}

// SEDBALANCE of the transient bed-change loops. From the start of the loop t1 = 0 (the state
// of loop_start; where that cannot be had, the first monitored time) to the end T:
//   inflow   sum over the steps of q0 c_in dt (timei: the discharge and concentration of the
//            time each step solves for), m3 of grains;
//   outflow  sum over the steps of dt sum_(j,k) f1 c / 1000 at the last cross-section (the face
//            fluxes of `result`, kg/s of water; c of that step's end: timeo, conres.new for
//            the last step);
//   suspension at T (conres.new) less that at t1 (loop_start, or timeo), over the cell volumes
//            of the grid at each time (koosurf at T, the grid of the start or the monitored bed
//            and surface at t1);
//   bed      the bed volume the grid moved from t1 to T (the bed levels at t1 against
//            koosurf), times the solid fraction F 26 and over F 39 (the bed moves F 39 times
//            what the water exchanged).
// Sediment is conserved: in - out = suspension change + bed. The tolerance is 0.5 % of the
// sediment the run handled (in, out, the suspension at either time): the face fluxes of
// `result` are those of the last step, and the discharge of each cell of the last section
// follows the bed, which moves by millimetres under a metre of water over the run (a few parts
// in a thousand of the outflow); the printed digits of the files (six, five for the grid lines
// of xcyc) lie far below. A transport that loses or makes sediment (an outflow term lost, a
// pickup booked on one side only) misses by the whole of that term.
void check_sediment_balance(const SweepCase& c, const Setting& s, Findings& findings) {
    if (!sediment_monitored(s)) {
        return;
    }
    findings.ran("SEDBALANCE");
    const auto [xnumber, ynumber, znumber, sizes] = grid_sizes(s);
    const ResultFile result = read_result_file();
    const Grid end = read_koosurf();
    const std::vector<ConresRecord> conres = read_conres();
    const std::vector<std::string> lines = lines_of(read_file("timeo"));
    const std::size_t cells =
        static_cast<std::size_t>((xnumber - 1) * (ynumber - 1) * (znumber - 1));
    const std::size_t count =
        sizes * cells + static_cast<std::size_t>(xnumber * ynumber * (znumber + 1));
    std::vector<std::pair<double, std::vector<double>>> monitored;
    for (const std::string& line : lines) {
        std::istringstream in(line);
        double time = 0.0, value = 0.0;
        std::vector<double> values;
        if (!(in >> time)) {
            continue;
        }
        while (in >> value) {
            values.push_back(value);
        }
        if (values.size() == count) {
            monitored.emplace_back(time, std::move(values));
        }
    }
    if (result.nodes.empty() || end.empty() || conres.empty() || monitored.empty() ||
        !file_exists("xcyc")) {
        findings.push_back("the sediment balance lacks a file: result, koosurf, xcyc, conres.new "
                           "or a timeo line with every monitored concentration and level");
        return;
    }
    const double dt = s.timestep;
    const LoopStart start = loop_start(c, s);
    const double t1 = start.found ? 0.0 : monitored.front().first;
    const double tend = s.endtime;
    // The grid lines at t1, monitored, and at the end (xcyc, koosurf).
    GridLines startlines;
    const std::vector<double>& first = monitored.front().second;
    std::size_t at = sizes * cells;
    for (int i = 1; i <= xnumber; i++) {
        for (int j = 1; j <= ynumber; j++) {
            startlines[{i, j}].assign(first.begin() + static_cast<long>(at),
                                      first.begin() + static_cast<long>(at + znumber + 1));
            at += static_cast<std::size_t>(znumber + 1);
        }
    }
    if (start.found) {
        startlines = start.lines;
    }
    const GridLines endlines = end_grid_lines(end, xnumber, ynumber, znumber);
    const double factor = s.control.value("F 39", 0, 1.0);
    const double solid = s.control.value("F 26", 0, 0.5);
    double bed = 0.0; // m3 of grains the bed took up from t1 to T
    for (int i = 2; i <= xnumber; i++) {
        for (int j = 2; j <= ynumber; j++) {
            if (s.blocked(i, j, 2)) {
                continue;
            }
            double rise = 0.0;
            for (auto [a, b] : {std::pair{i - 1, j - 1}, {i, j - 1}, {i, j}, {i - 1, j}}) {
                rise += 0.25 * (end.at({a, b}).bed - startlines.at({a, b})[0]);
            }
            bed += plan_area(end, i, j) * rise * solid / (factor > 0.0 ? factor : 1.0);
        }
    }
    // The balance of all sizes together: the bed of the grid holds them all (the layers' share
    // of each size at t1 is in no file).
    double in = 0.0, out = 0.0, s1 = 0.0, s2 = 0.0;
    for (int n = 1; n <= sizes; n++) {
        // The concentrations at t1 and at T by cell; at each monitored step end, the last
        // cross-section's.
        auto monitored_cell = [&](const std::vector<double>& values, int i, int j, int k) {
            return values[(n - 1) * cells +
                          static_cast<std::size_t>(
                              ((i - 2) * (ynumber - 1) + (j - 2)) * (znumber - 1) + (k - 2))];
        };
        std::map<std::tuple<int, int, int>, double> atstart, atend;
        for (int i = 2; i <= xnumber; i++) {
            for (int j = 2; j <= ynumber; j++) {
                for (int k = 2; k <= znumber; k++) {
                    if (s.blocked(i, j, k)) {
                        continue; // a blocked cell holds no water, nor what it carries
                    }
                    if (!start.found) {
                        atstart[{i, j, k}] = monitored_cell(first, i, j, k);
                        continue;
                    }
                    const auto at0 = start.conc[n - 1].find({i, j, k});
                    atstart[{i, j, k}] = at0 != start.conc[n - 1].end() ? at0->second : NAN;
                }
            }
        }
        for (const ConresRecord& r : conres) {
            if (r.values.size() > static_cast<std::size_t>(n) && r.i >= 2 && r.i <= xnumber &&
                r.j >= 2 && r.j <= ynumber && !s.blocked(r.i, r.j, r.k)) {
                atend[{r.i, r.j, r.k}] = r.values[n];
            }
        }
        auto outflow_rate = [&](auto concentration) {
            double rate = 0.0; // m3/s of grains
            for (int j = 2; j <= ynumber; j++) {
                for (int k = 2; k <= znumber; k++) {
                    rate += result.at(xnumber, j, k, RES_F1) / RHO * concentration(j, k);
                }
            }
            return rate;
        };
        for (double t = t1 + dt; t <= tend + 0.5 * dt; t += dt) {
            in += s.series.at(t).inflow * inflow_concentration(t, n) * dt;
            const auto line = std::find_if(monitored.begin(), monitored.end(), [&](const auto& m) {
                return std::fabs(m.first - t) < 0.01 * dt;
            });
            if (t > tend - 0.5 * dt) {
                out += dt * outflow_rate([&](int j, int k) {
                           const auto c = atend.find({xnumber, j, k});
                           return c == atend.end() ? NAN : c->second;
                       });
            } else if (line != monitored.end()) {
                out += dt * outflow_rate([&](int j, int k) {
                           return monitored_cell(line->second, xnumber, j, k);
                       });
            } else {
                out = NAN; // a step end without its line
            }
        }
        s1 += suspended_volume(end, startlines, atstart);
        s2 += suspended_volume(end, endlines, atend);
    }
    const double defect = in - out - (s2 - s1) - bed;
    const double handled = std::fabs(in) + std::fabs(out) + std::fabs(s1) + std::fabs(s2);
    if (!(std::fabs(defect) <= 5e-3 * handled)) {
        findings.push_back(fmt("sediment balance from the files, t = %.3g s to the end: ", t1) +
                           fmt("in %.5g, out %.5g, ", in, out) +
                           fmt("suspension %.5g -> %.5g, ", s1, s2) +
                           fmt("bed %.5g m3 of grains: defect %.4g", bed, defect));
    }
}

// SEDFILES. The files a sediment run owns: conres.new and fracres.new, and compres.new when it
// carries water-quality components besides, each complete (every cell record, every column record),
// so that a later run can start from them.
void check_sediment_files(const Setting& s, Findings& findings) {
    const int nwq = static_cast<int>(s.control.value("F 50", 0, 0.0));
    const auto sizes = s.control.all("G 1");
    if (sizes.empty() || sizes.back().size() < 3) {
        return;
    }
    findings.ran("SEDFILES");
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
            findings.push_back(std::string(file.name) +
                               fmt(" holds %.0f records, not %.0f", records, file.records));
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
                const double fixed = levelgiven && !depthgiven
                                         ? fixedlevel
                                         : bed0 - (depthgiven ? erodible : 10000.0);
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
// of F 151 does not admit stays in the water: neither record holds it).
// A slope limiter or a factor that moves the grid without the layers, or the layers without
// the grid, fails it.
void check_bed_layers(const Setting& s, Findings& findings) {
    if (!layers_follow_bed(s)) {
        return;
    }
    findings.ran("SEDBALANCE");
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

// Sediment that is not there moves no bed: when no cell of conres.new holds more than ten
// times the 1e-15 that the initialisation lays into every bed cell (gravel below its critical
// shear, clear water), no grid point's bed may have moved beyond the six decimals of koosurf.
void check_still_bed(const Setting& s, Findings& findings) {
    if (!s.sediment || !file_exists("conres.new")) {
        return;
    }
    double largest = 0.0;
    for (const ConresRecord& r : read_conres()) {
        for (double value : r.values) {
            largest = std::max(largest, std::fabs(value));
        }
    }
    if (largest > 1e-14) {
        return;
    }
    findings.ran("STILLBED");
    const BedVolumes v = bed_volumes(s);
    if (v.grid && !(v.pointmove <= 2e-6)) {
        findings.push_back(fmt("no sediment above %.2g in any cell, yet the bed moved by %.4g m",
                               largest, v.pointmove));
    }
}

// ---- Sediment transport against the published formulas ----

// The sand of data set S 1 (m, m/s), its specific gravity and critical Shields parameter (F 11),
// and the van Rijn coefficients of F 6.
struct Sand {
    double d = 0.0;
    double s = 2.65;
    double thetacrit = 0.047;
    double vanrijn[3] = {0.015, 1.5, 0.3};
};

Sand sand_of(const Setting& s) {
    Sand sand;
    for (const std::vector<double>& size : s.control.all("S")) {
        if (size.size() >= 2 && size[0] == 1.0) {
            sand.d = size[1];
        }
    }
    sand.s = s.control.value("F 11", 0, 2.65);
    sand.thetacrit = std::fabs(s.control.value("F 11", 1, 0.047));
    for (std::size_t n = 0; n < 3; n++) {
        sand.vanrijn[n] = s.control.value("F 6", n, sand.vanrijn[n]);
    }
    return sand;
}

// The formula letter of F 10 (van Rijn's R when the control file names none).
char transport_formula(const Setting& s) {
    const std::string text = s.control.last_text("F 10");
    const std::size_t at = text.find_first_not_of(" \t");
    return at == std::string::npos ? 'R' : text[at];
}

// Volume concentration of size 1 in every cell of conres.new; empty when the file is missing.
std::map<std::tuple<int, int, int>, double> read_concentrations() {
    std::map<std::tuple<int, int, int>, double> conc;
    for (const ConresRecord& r : read_conres()) {
        if (r.values.size() >= 2) {
            conc[{r.i, r.j, r.k}] = r.values[1];
        }
    }
    return conc;
}

// TRANSPORT. On the sand reach, where the flow is uniform and the suspension has adapted to it,
// the sediment the run carries follows the published closed form of the formula of F 10, fed
// with what the files give: the shear velocity of the momentum balance of the reach
// (u*^2 = g h S_f, the friction slope from the pressure gradient of `result`), the depth of
// `koosurf` and the mean velocity U = Q / (B h); theta = u*^2 / ((s - 1) g d).
// - Engelund and Hansen (1967), total load: q_s = 0.05 U^2 sqrt(d / ((s - 1) g)) theta^1.5;
// - Meyer-Peter and Mueller (1948): q_s = 8 sqrt((s - 1) g d^3) (theta - theta_c)^1.5;
//   for both, the load of every cross-section of the developed reach (three quarters of its
//   length to three sections before the outlet) is the sum of c f1 / rho over its cells, the
//   concentration of conres.new taken upwind, against q_s B.
// - van Rijn (1984), whose formula is the reference concentration at the level a (half the
//   bed cell): c_a = 0.015 d T^1.5 / (a D*^0.3), T = (theta - theta_c) / theta_c,
//   D* = d ((s - 1) g / nu^2)^(1/3) (the coefficients of F 6), against the bed cell of the
//   middle column of the same cross-sections.
// Tolerance 10 %: the program spreads the capacity over the depth by a Rouse profile under the
// log law, while the suspension it then carries follows the model's own velocity and eddy
// diffusivity (the eddy viscosity 0.7..0.95 of the parabola, the law of the wall within 7 %):
// at Rouse numbers near 1 that moves the load by a few per cent; the bed shear of the wall law
// and that of the momentum balance differ by a few per cent too (theta^1.5 makes 3 % of shear
// 4.5 % of load). A formula whose constant, exponent or shear is slipped by a fifth or more,
// and a load that never reaches the water, fail.
void check_transport(const Setting& s, Findings& findings) {
    if (!s.sandreach || !s.sediment) {
        return;
    }
    findings.ran("TRANSPORT");
    FlowRun f;
    f.result = read_result_file();
    f.grid = read_koosurf();
    f.X = f.result.xnumber;
    f.Y = f.result.ynumber;
    f.Z = f.result.znumber;
    const auto conc = read_concentrations();
    const Sand sand = sand_of(s);
    const UniformColumn c =
        f.result.nodes.empty() || f.grid.empty() ? UniformColumn{} : uniform_column(s, f);
    if (conc.empty() || !(c.depth > 0.0 && c.ustar > 0.0) || !(sand.d > 0.0)) {
        findings.push_back("no load to judge: conres.new, result or koosurf missing, or no sand "
                           "of size 1");
        return;
    }
    constexpr double GRAVITY = 9.81; // m/s2
    const Geometry g = geometry(f.grid, f.grid.rbegin()->first.first, f.grid.rbegin()->first.second,
                                s.outletlevel);
    const double speed = s.inflow / (g.width * c.depth); // m/s
    const double theta = c.ustar * c.ustar / ((sand.s - 1.0) * GRAVITY * sand.d);
    const char formula = transport_formula(s);
    const int middle = f.Y / 2 + 1;
    for (int i = (3 * f.X) / 4 + 1; i <= f.X - 3; i++) {
        double computed = 0.0;
        double law = 0.0;
        const char* what = "";
        if (formula == 'E' || formula == 'M') {
            for (int j = 2; j <= f.Y; j++) {
                for (int k = 2; k <= f.Z; k++) {
                    const double flux = f.result.at(i, j, k, RES_F1); // kg/s
                    const auto found = conc.find({flux >= 0.0 ? i : i + 1, j, k});
                    computed += (found == conc.end() ? 0.0 : found->second) * flux / RHO;
                }
            }
            const double unit =
                formula == 'E'
                    ? 0.05 * speed * speed * std::sqrt(sand.d / ((sand.s - 1.0) * GRAVITY)) *
                          std::pow(theta, 1.5)
                    : 8.0 * std::sqrt((sand.s - 1.0) * GRAVITY * std::pow(sand.d, 3)) *
                          std::pow(std::max(theta - sand.thetacrit, 0.0), 1.5); // m2/s
            law = unit * g.width;                                               // m3/s
            what =
                formula == 'E' ? "load of Engelund and Hansen" : "load of Meyer-Peter and Mueller";
        } else if (formula == 'R') {
            const std::vector<double> percent = s.control.all("G 3").back();
            const double level = 0.5 * c.depth * (percent[1] - percent[0]) / 100.0; // a, m
            const double stage = (theta - sand.thetacrit) / sand.thetacrit;
            const double dstar =
                sand.d * std::cbrt((sand.s - 1.0) * GRAVITY / (WATER_VISCOSITY * WATER_VISCOSITY));
            law = sand.vanrijn[0] * sand.d * std::pow(std::max(stage, 0.0), sand.vanrijn[1]) /
                  (level * std::pow(dstar, sand.vanrijn[2]));
            const auto found = conc.find({i, middle, 2});
            computed = found == conc.end() ? NAN : found->second;
            what = "reference concentration of van Rijn";
        } else {
            return; // no closed form of the load held here
        }
        if (!(std::fabs(computed / law - 1.0) <= 0.1)) {
            findings.push_back(fmt("cross-section %.0f carries %.4g against the ", i, computed) +
                               what + fmt(", %.4g (u* %.4f m/s, U %.3f m/s)", law, c.ustar, speed));
            return;
        }
    }
}

// FIXEDBED. The sediment above the non-erodible bed is all the flow can take: F 41 lays that
// bed its depth below the bed of koordina, F 42 at one level (a point whose bed lies below that
// level has none to give). Wherever the scour would go deeper, it stops there, so no grid point
// of koosurf lies below the lower of its first bed and its non-erodible bed, and no bed layer
// of fracres.new is thinner than nothing. Tolerance: the six decimals of a metre of koosurf and
// the seven digits of fracres.new; a bed that eats into the fixed bed by more is a rock that
// the computation eroded.
void check_fixed_bed(const Setting& s, Findings& findings) {
    const bool depthgiven = !s.control.all("F 41").empty();
    const bool levelgiven = !s.control.all("F 42").empty();
    if (!s.sediment || (!depthgiven && !levelgiven)) {
        return;
    }
    findings.ran("FIXEDBED");
    const Grid before = read_koordina();
    const Grid after = read_koosurf();
    if (before.empty() || after.empty()) {
        findings.push_back("no koordina or koosurf to hold against the non-erodible bed");
        return;
    }
    const double depth = s.control.value("F 41", 0, 10000.0);
    const double level = s.control.value("F 42", 0, 0.0);
    for (const auto& [point, p] : after) {
        const auto start = before.find(point);
        if (start == before.end()) {
            continue;
        }
        const double fixed = levelgiven && !depthgiven ? level : start->second.bed - depth;
        const double lowest = std::min(start->second.bed, fixed);
        if (!(p.bed >= lowest - 2e-6)) {
            findings.push_back(
                fmt("grid point (%.0f, %.0f) has its bed at ", point.first, point.second) +
                fmt("%.6f m, below the non-erodible bed at %.6f m", p.bed, lowest));
            return;
        }
    }
    for (const std::string& line : lines_of(read_file("fracres.new"))) {
        std::istringstream in(line);
        int i = 0, j = 0;
        if (!(in >> i >> j)) {
            continue;
        }
        double value = 0.0;
        while (in >> value) {
            if (!(value >= -1e-7)) {
                findings.push_back(fmt("fracres.new: column (%.0f, %.0f) holds %.3g", i, j, value) +
                                   " in its bed layers");
                return;
            }
        }
    }
}

// The sediment checks in order, for a run whose step S ran.
void check_sediment(const SweepCase& c, const Setting& s, unsigned long long skip,
                    Findings& findings) {
    if (!s.sediment) {
        return;
    }
    if (!(skip & BEDCONC)) {
        check_bed_concentration(s, findings);
    }
    if (!(skip & SEDBALANCE)) {
        check_trapped_sediment(s, findings);
        check_sediment_balance(c, s, findings);
        check_bed_layers(s, findings);
    }
    if (!(skip & SEDFILES)) {
        check_sediment_files(s, findings);
    }
    check_still_bed(s, findings);
}

// ---- Flow options on a straight reach: wind, resistance boxes, banks ----
// Options of the three-dimensional flow whose effect on a straight channel physics states:
// judged on steady runs from `result` and `koosurf`, each where its row sets the option.

// Heights (m) of the cells k = 2..Z of column (i, j): its depth in `koosurf` split by G 3.
std::vector<double> level_heights(const Setting& s, const Grid& grid, int i, int j, int Z) {
    const auto distribution = s.control.all("G 3");
    std::vector<double> heights;
    if (distribution.empty() || static_cast<int>(distribution.back().size()) != Z) {
        return heights;
    }
    const std::vector<double>& percent = distribution.back();
    const double depth = column_depth(grid, i, j);
    for (int k = 2; k <= Z; k++) {
        heights.push_back(depth * (percent[k - 1] - percent[k - 2]) / 100.0);
    }
    return heights;
}

// Depth mean (weighted by the cell heights) of a column of `result` (N/m2 for the pressure,
// m/s for a velocity).
double depth_mean(const Setting& s, const ResultFile& r, const Grid& grid, int i, int j,
                  ResultColumn column) {
    const std::vector<double> heights = level_heights(s, grid, i, j, r.znumber);
    double sum = 0.0, depth = 0.0;
    for (std::size_t n = 0; n < heights.size(); n++) {
        sum += heights[n] * r.at(i, j, static_cast<int>(n) + 2, column);
        depth += heights[n];
    }
    return depth > 0.0 ? sum / depth : NAN;
}

// Plan position (m) of the centre of column (i, j): the mean of its four corners.
std::pair<double, double> column_centre(const Grid& grid, int i, int j) {
    double x = 0.0, y = 0.0;
    for (auto [a, b] : {std::pair{i - 1, j - 1}, {i, j - 1}, {i, j}, {i - 1, j}}) {
        x += 0.25 * grid.at({a, b}).x;
        y += 0.25 * grid.at({a, b}).y;
    }
    return {x, y};
}

// A steady three-dimensional run on the reach of uniform flow, with `result` and `koosurf`.
bool straight_steady_reach(const Setting& s, const ResultFile& r, const Grid& grid) {
    return s.uniform && !s.twodim && !s.transient && !r.nodes.empty() && !grid.empty() &&
           r.xnumber >= 8;
}

// WIND. A wind across a straight reach (F 52 W 0 Y) drives no flow across it on the whole,
// closed between its banks: the water column balances the wind stress on its surface,
// tau_s = rho_air C_d W^2 |Y| (the published drag of its F 73 law), and the stress of the return
// flow on its bed (of the same sign: the bed holds back the water that flows against the wind
// near the bed) by the set-up of the surface across, rho g h dzeta/dy = n tau_s (Hansen 1956).
// n lies between 1 (a bed that carries no shear) and 1.5 (a constant eddy viscosity and a bed
// that holds the water at rest); the parabolic eddy viscosity of the channel over a bed of
// relative roughness z0/h = ks / (30 h) gives n = 1 + 1 / (ln(h / z0) - 1), 1.2 here. The rigid
// surface of the reach carries the set-up in its pressure: h dp/dy of the depth-mean pressure
// between the bank columns, along the developed half of the reach, over tau_s lies within
// 0.93..1.6 (1 and 1.5 widened by the 6 % by which the drag laws of the program and the
// published ones differ over these winds). A stress twice or half as large, blowing along the
// other axis or against the wind, leaves the band. And the water drifts with the wind at the
// surface and against it at the bed: v of the top cell of the middle column has the sign of
// the wind, v of its bed cell the other.
void check_wind(const Setting& s, const ResultFile& r, const Grid& grid, Findings& findings) {
    const double speed = s.control.value("F 52", 0, 0.0);
    const double along = s.control.value("F 52", 1, 0.0);
    const double across = s.control.value("F 52", 2, 0.0);
    if (!(speed > 0.0) || along != 0.0 || across == 0.0 || !straight_steady_reach(s, r, grid)) {
        return;
    }
    findings.ran("WIND");
    const double drag = published_drag(speed, static_cast<int>(s.control.value("F 73", 0, 0.0)));
    if (std::isnan(drag)) {
        findings.push_back(fmt("no published drag for a wind of %.1f m/s by this law", speed));
        return;
    }
    const double stress = AIR_DENSITY * drag * speed * speed * across; // N/m2, along +y
    const int first = r.xnumber / 2 + 1;
    const int last = r.xnumber - 3;
    const int middle = r.ynumber / 2 + 1;
    double ratio = 0.0;
    for (int i = first; i <= last; i++) {
        const double width =
            column_centre(grid, i, r.ynumber).second - column_centre(grid, i, 2).second; // m
        const double gradient =
            (depth_mean(s, r, grid, i, r.ynumber, RES_P) - depth_mean(s, r, grid, i, 2, RES_P)) /
            width; // N/m3
        ratio += column_depth(grid, i, middle) * gradient / stress / (last - first + 1);
    }
    if (!(ratio >= 0.93 && ratio <= 1.6)) {
        findings.push_back(fmt("the set-up across carries %.3f of the wind stress %.3f N/m2 "
                               "(0.93..1.6: the wind and the bed of the return flow)",
                               ratio, stress));
    }
    const int i = (3 * r.xnumber) / 4 + 1;
    const double top = r.at(i, middle, r.znumber, RES_V);
    const double bed = r.at(i, middle, 2, RES_V);
    if (!(top * across > 0.0 && bed * across < 0.0)) {
        findings.push_back(fmt("the cross flow does not turn with the wind: v = %.4f m/s at the "
                               "surface, %.4f m/s at the bed",
                               top, bed));
    }
}

// BOXDRAG. A box of G 10 or G 11 across the whole section of the reach (every point across,
// every level) holds the water back with the quadratic resistance of its cells, c1 rho (dz/2)
// u|u| each (N; the linearisation c2 leaves the converged force as it is). Upstream and downstream
// of it the flow carries its friction slope; the box adds a step to the pressure, its force over
// the section: the depth-mean pressure of the sections, a straight line fitted on each side
// (from six cross-sections before the box to the one before it, and from the second behind it
// to three before the outlet), steps at the middle of the box by the drag summed from the
// velocities of `result` over the section's area. Tolerance: 10 %, the change of the momentum
// flux (its profile coefficient moves by a few per cent as the box flattens the profile and the
// flow behind develops again) and of the friction within the box, against a force that makes a
// head loss of centimetres. A linearisation that leaves a share of the force out, or a drag
// taken on another height, misses by far more.
void check_box_drag(const Setting& s, const ResultFile& r, const Grid& grid, Findings& findings) {
    std::vector<std::vector<double>> boxes = s.control.all("G 10");
    for (const auto& box : s.control.all("G 11")) {
        boxes.push_back(box);
    }
    if (boxes.empty() || !straight_steady_reach(s, r, grid)) {
        return;
    }
    findings.ran("BOXDRAG");
    const int middle = r.ynumber / 2 + 1;
    auto section_pressure = [&](int i) {
        double sum = 0.0;
        for (int j = 2; j <= r.ynumber; j++) {
            sum += depth_mean(s, r, grid, i, j, RES_P) / (r.ynumber - 1);
        }
        return sum;
    };
    for (const auto& box : boxes) {
        if (box.size() < 7) {
            continue;
        }
        const int i1 = std::max(static_cast<int>(box[0]), 2);
        const int i2 = std::min(static_cast<int>(box[1]), r.xnumber);
        const double c1 = box[6];
        if (box[2] > 2 || box[3] < r.ynumber || box[4] > 2 || box[5] < r.znumber || i1 - 6 < 2 ||
            i2 + 2 > r.xnumber - 3) {
            findings.push_back("the resistance box does not close the section of the reach "
                               "with developed flow on both sides");
            continue;
        }
        double drag = 0.0; // N
        for (int i = i1; i <= i2; i++) {
            for (int j = 2; j <= r.ynumber; j++) {
                const std::vector<double> heights = level_heights(s, grid, i, j, r.znumber);
                for (std::size_t n = 0; n < heights.size(); n++) {
                    const double u = r.at(i, j, static_cast<int>(n) + 2, RES_U);
                    drag += c1 * RHO * 0.5 * heights[n] * u * std::fabs(u);
                }
            }
        }
        const int centre = (i1 + i2) / 2;
        double area = 0.0; // m2 of the section at the middle of the box
        for (int j = 2; j <= r.ynumber; j++) {
            const GridPoint& a = grid.at({centre, j - 1});
            const GridPoint& b = grid.at({centre, j});
            area += std::hypot(b.x - a.x, b.y - a.y) * column_depth(grid, centre, j);
        }
        // Least-squares line of the section pressures over cross-sections a..b, at x.
        auto line_at = [&](int a, int b, double x) {
            double sx = 0.0, sy = 0.0, sxx = 0.0, sxy = 0.0;
            const int count = b - a + 1;
            for (int i = a; i <= b; i++) {
                const double xi = section_x(grid, i, middle);
                const double p = section_pressure(i);
                sx += xi;
                sy += p;
                sxx += xi * xi;
                sxy += xi * p;
            }
            const double slope = (count * sxy - sx * sy) / (count * sxx - sx * sx);
            return (sy - slope * sx) / count + slope * x;
        };
        const double x = 0.5 * (section_x(grid, i1, middle) + section_x(grid, i2, middle));
        const double step = line_at(i1 - 6, i1 - 1, x) - line_at(i2 + 2, r.xnumber - 3, x);
        const double expected = drag / area; // N/m2
        if (!(std::fabs(step / expected - 1.0) <= 0.1)) {
            findings.push_back(fmt("the pressure steps by %.2f N/m2 across the resistance box, "
                                   "its drag %.1f N over the section gives %.2f N/m2",
                                   step, drag, expected));
        }
    }
}

// BANKWALLS. The banks of K 2 on a straight reach whose inflow is the same across: a bank that is
// a wall (0 both, 2 the bank at j = 2) holds back the column beside it by its wall friction, a
// frictionless bank (1 both, 2 the bank at j = y) takes none. The depth-mean velocity of each
// bank column of the developed reach against that of the middle column: between two
// frictionless banks within 2 % of it (no shear across: the columns differ by the numerics
// alone); beside a frictionless bank facing a wall at least 0.98 of it (the velocity rises away
// from the wall up to the bank that holds nothing back); beside a wall within 0.6..0.95 of it
// (the log law of the wall's roughness between the bank cell's centre and the middle column's,
// u(y1) / u(y2) = ln(30 y1 / ks) / ln(30 y2 / ks), is 0.8 for the sweep's channels; the secondary
// currents of the corners move it by a tenth). A wall flag on the wrong bank, or on none, fails
// one side. Two walls of their own roughness (F 195, at j = 2 and at j = y): the column beside
// the rougher wall is the slower, by at least 3 % where the roughness heights differ a hundred
// times (the log law of the two walls at the bank cells' centres, ln(30 y / ks), differs by a
// third for 0.3 m against 3 mm at y = 0.5 m; the rougher wall's larger shear velocity and the
// middle column they share take back at most half of that).
void check_banks(const Setting& s, const ResultFile& r, const Grid& grid, Findings& findings) {
    if (!s.uniform || s.twodim || s.transient || r.nodes.empty() || grid.empty() ||
        s.control.all("K 2").empty()) {
        return;
    }
    const int banks = static_cast<int>(s.control.value("K 2", 0, 0.0));
    if (banks > 2) {
        return;
    }
    findings.ran("BANKWALLS");
    const int i = (3 * r.xnumber) / 4 + 1;
    const double middle = depth_mean(s, r, grid, i, r.ynumber / 2 + 1, RES_U);
    const auto walls = s.control.all("F 195");
    if (banks == 0 && !walls.empty() && walls.back().size() >= 2) {
        const double ks[2] = {walls.back()[0], walls.back()[1]};
        const double speed[2] = {depth_mean(s, r, grid, i, 2, RES_U),
                                 depth_mean(s, r, grid, i, r.ynumber, RES_U)};
        const int rough = ks[0] > ks[1] ? 0 : 1;
        if (std::max(ks[0], ks[1]) >= 100.0 * std::min(ks[0], ks[1]) &&
            !(speed[rough] <= 0.97 * speed[1 - rough])) {
            findings.push_back(
                fmt("beside the bank of roughness %.3g m the water runs at %.4f m/s, "
                    "beside the one of %.3g m",
                    ks[rough], speed[rough], ks[1 - rough]) +
                fmt(" at %.4f m/s: the rougher wall is not the slower", speed[1 - rough]));
        }
    }
    const bool wall[2] = {banks == 0 || banks == 2, banks == 0};
    const int column[2] = {2, r.ynumber};
    for (int side = 0; side < 2; side++) {
        const double ratio = depth_mean(s, r, grid, i, column[side], RES_U) / middle;
        const bool holds = wall[side]   ? ratio >= 0.6 && ratio <= 0.95
                           : banks == 1 ? std::fabs(ratio - 1.0) <= 0.02
                                        : ratio >= 0.98;
        if (!holds) {
            findings.push_back(fmt("the bank column j = %.0f carries %.3f of the middle column's "
                                   "depth-mean velocity beside a ",
                                   column[side], ratio) +
                               (wall[side]   ? "wall (0.6..0.95)"
                                : banks == 1 ? "frictionless bank (1 +- 0.02)"
                                             : "frictionless bank facing a wall (at least 0.98)"));
        }
    }
}

// CONDUIT. A closed conduit (K 2 second value 0: the lid of `koordina` is a wall) of equal
// roughness below and above, between frictionless banks, carries the flow of a duct between
// two plates: symmetric about its middle (Laufer 1951), the same log law on either wall. On a
// grid whose levels lie symmetric about mid-depth the velocity of each cell of the middle column
// of the developed reach equals that of its mirror cell within 2 % of the depth-mean velocity:
// the walls differ by nothing but the sign of their normal, gravity acts on neither (the rigid
// lid carries the pressure). A lid that carries no wall law, or the bed's law applied at the
// wrong height, skews the profile by a tenth or more towards the freer wall.
void check_conduit(const Setting& s, const ResultFile& r, const Grid& grid, Findings& findings) {
    if (s.control.value("K 2", 1, 1.0) != 0.0 || !straight_steady_reach(s, r, grid)) {
        return;
    }
    const auto distribution = s.control.all("G 3");
    if (distribution.empty() || static_cast<int>(distribution.back().size()) != r.znumber) {
        return;
    }
    findings.ran("CONDUIT");
    const std::vector<double>& percent = distribution.back();
    for (int n = 0; n < r.znumber; n++) {
        if (std::fabs(percent[n] + percent[r.znumber - 1 - n] - 100.0) > 1e-9) {
            findings.push_back("the levels of G 3 do not lie symmetric about mid-depth: no "
                               "conduit to judge");
            return;
        }
    }
    const int i = (3 * r.xnumber) / 4 + 1;
    const int j = r.ynumber / 2 + 1;
    const double mean = depth_mean(s, r, grid, i, j, RES_U);
    for (int k = 2; k <= r.znumber; k++) {
        const int mirror = r.znumber + 2 - k;
        const double difference = r.at(i, j, k, RES_U) - r.at(i, j, mirror, RES_U);
        if (!(std::fabs(difference) <= 0.02 * mean)) {
            findings.push_back(fmt("the duct's profile is not symmetric: u of level %.0f ", k) +
                               fmt("exceeds that of level %.0f by %.4f m/s", mirror, difference) +
                               fmt(" (the depth mean %.4f m/s)", mean));
            return;
        }
    }
}

// ---- Secondary currents of a square duct ----
// SECONDARY. In a straight duct of square section an eddy viscosity that is the same for every
// component of the stress drives no flow across the section: the streamwise velocity alone
// varies over it, and the cross-flow equations hold nothing that could set v or w in motion. The
// normal stresses of a turbulent flow differ, though (v'^2 - w'^2 is not zero near a wall), and
// where two walls meet the gradients of that difference drive secondary currents of Prandtl's
// second kind: eight cells, two to a corner, the water running towards each corner along its
// bisector and back from it along the walls, leaving each wall at its middle (Nikuradse 1930,
// Brundrett and Baines 1964, Gessner 1973). Read at the section three quarters down the duct:
// - without F 220 (the linear model) none: no cell crosses the section faster than 1e-4 of the
//   bulk velocity U = Q / A, the residue of the iteration (F 211 1e-4) on a flow that has none;
// - with F 220 the pattern is symmetric about the two mid-planes and about the diagonals (the four
//   walls differ by their normal only; gravity acts on the hydrostatic pressure alone): each
//   cell's v and w against its mirror cells within 5 % of the largest secondary speed (the
//   iteration converged to F 211 leaves far less, an index that mixes the directions more);
// - along each corner's bisector, from the cell beside the corner cell to the last one before
//   the middle, the flow crosses towards the corner, and in the two wall cells at the middle of
//   each wall it leaves the wall;
// - the largest secondary speed lies within 0.3 % to 3 % of U. The measurements give 1 to 3 %
//   (Brundrett and Baines 1964: about 1.5 % of U; Gessner 1973: 2 to 3 % of the centre-line
//   velocity, which is some 1.2 U); the 12 cells across put the centre of each cell one or two
//   cells from the walls and take some 20 % off the peak against 20 cells, and the variant of
//   F 220 that adds the beta6 and beta9 terms to the eddy viscosity of k-epsilon damps the cells
//   further, so the lower bound is a third of the measured 1 %. A sign of an anisotropy term turns
//   the cells round, a lost one leaves none, a tenfold one leaves the band.
void check_secondary_currents(const Setting& s, const ResultFile& r, Findings& findings) {
    if (!s.duct || s.transient || r.nodes.empty() || r.ynumber != r.znumber) {
        return;
    }
    findings.ran("SECONDARY");
    const int i = (3 * r.xnumber) / 4 + 1;
    const int last = r.ynumber;                                           // cells 2..last each way
    const int cells = last - 1;                                           // cells across
    const double bulk = s.inflow / (DUCT_REACH.width * DUCT_REACH.width); // m/s
    auto v = [&](int j, int k) { return r.at(i, j, k, RES_V); };
    auto w = [&](int j, int k) { return r.at(i, j, k, RES_W); };
    double peak = 0.0; // m/s
    for (int j = 2; j <= last; j++) {
        for (int k = 2; k <= last; k++) {
            peak = std::max(peak, std::hypot(v(j, k), w(j, k)));
        }
    }
    if (s.control.value("F 220", 0, 0.0) <= 0.0) {
        if (!(peak <= 1e-4 * bulk)) {
            findings.push_back(fmt("the linear model drives a secondary current of %.3g m/s "
                                   "across the duct (at most 1e-4 of U = %.3f m/s)",
                                   peak, bulk));
        }
        return;
    }
    if (!(peak >= 0.003 * bulk && peak <= 0.03 * bulk)) {
        findings.push_back(fmt("the largest secondary speed is %.3f %% of U = %.3f m/s "
                               "(0.3 %% to 3 %%)",
                               100.0 * peak / bulk, bulk));
    }
    const double tolerance = 0.05 * peak;
    for (int j = 2; j <= last; j++) {
        for (int k = 2; k <= last; k++) {
            const int mj = last + 2 - j, mk = last + 2 - k;
            const double off =
                std::max({std::fabs(v(j, k) + v(mj, k)), std::fabs(w(j, k) - w(mj, k)),
                          std::fabs(v(j, k) - v(j, mk)), std::fabs(w(j, k) + w(j, mk)),
                          std::fabs(v(j, k) - w(k, j))});
            if (!(off <= tolerance)) {
                findings.push_back(
                    fmt("the secondary currents are not symmetric: cell (%.0f, %.0f) ", j, k) +
                    fmt("stands %.3g m/s off its mirror cells (%.3g m/s allowed)", off, tolerance));
                return;
            }
        }
    }
    for (int cj : {2, last}) {
        for (int ck : {2, last}) {
            const int dj = cj == 2 ? 1 : -1, dk = ck == 2 ? 1 : -1; // away from the corner
            for (int m = 1; m < cells / 2 - 1; m++) {
                const int j = cj + dj * m, k = ck + dk * m;
                const double towards = -(dj * v(j, k) + dk * w(j, k)) / std::sqrt(2.0);
                if (!(towards > 0.0)) {
                    findings.push_back(fmt("on the bisector of the corner (%.0f, %.0f) ", cj, ck) +
                                       fmt("the cell %.0f from it crosses at %.3g m/s towards "
                                           "the corner: no corner cells",
                                           m, towards));
                    return;
                }
            }
        }
    }
    for (int middle : {cells / 2 + 1, cells / 2 + 2}) {
        const double leaving[4] = {w(middle, 2), -w(middle, last), v(2, middle), -v(last, middle)};
        for (double speed : leaving) {
            if (!(speed > 0.0)) {
                findings.push_back(fmt("a wall cell at the middle of a wall (%.0f) moves at %.3g "
                                       "m/s away from its wall: the flow does not leave the walls "
                                       "at their middles",
                                       middle, speed));
                return;
            }
        }
    }
}

// ---- Files of the project's own (vegdata, innflow) and the damping of F 18 with F 40 ----

// The words of a file the case wrote, blank-separated.
std::vector<std::string> words_of(const std::string& name) {
    std::vector<std::string> words;
    std::istringstream in(read_file(name));
    for (std::string word; in >> word;) {
        words.push_back(word);
    }
    return words;
}

// A stand of plants over column (i, j) from a V record of vegdata: its top (m, the highest of
// the record's four levels) and its frontal area per unit volume a (1/m), the same at every
// level (the sweep's stands are of one density).
struct PlantStand {
    double top = 0.0;
    double density = 0.0;
};

std::map<std::pair<int, int>, PlantStand> read_plant_stands(Findings& findings) {
    std::map<std::pair<int, int>, PlantStand> stands;
    const std::vector<std::string> words = words_of("vegdata");
    for (std::size_t n = 0; n + 10 < words.size(); n++) {
        if (words[n] != "V") {
            continue;
        }
        double numbers[10] = {};
        for (int m = 0; m < 10; m++) {
            numbers[m] = std::stod(words[n + 1 + m]);
        }
        if (numbers[6] != numbers[7] || numbers[7] != numbers[8] || numbers[8] != numbers[9]) {
            findings.push_back("a stand of vegdata changes its density with height: not judged");
            return {};
        }
        stands[{static_cast<int>(numbers[0]), static_cast<int>(numbers[1])}] = {numbers[5],
                                                                                numbers[6]};
    }
    return stands;
}

// Width (m) of column (i, j) across: between its grid points (i, j - 1) and (i, j).
double column_width(const Grid& grid, int i, int j) {
    const GridPoint& a = grid.at({i, j - 1});
    const GridPoint& b = grid.at({i, j});
    return std::hypot(b.x - a.x, b.y - a.y);
}

// The force (N) along the reach that cross-section i passes on: the pressure of its cells over
// their areas (of `koosurf` and G 3), and their momentum flux rho u|u| over the same areas.
struct SectionForce {
    double area = 0.0;     // m2
    double pressure = 0.0; // N
    double momentum = 0.0; // N
};

SectionForce section_force(const Setting& s, const ResultFile& r, const Grid& grid, int i) {
    SectionForce force;
    for (int j = 2; j <= r.ynumber; j++) {
        const std::vector<double> heights = level_heights(s, grid, i, j, r.znumber);
        for (std::size_t n = 0; n < heights.size(); n++) {
            const int k = static_cast<int>(n) + 2;
            const double area = column_width(grid, i, j) * heights[n];
            const double u = r.at(i, j, k, RES_U);
            force.area += area;
            force.pressure += r.at(i, j, k, RES_P) * area;
            force.momentum += RHO * u * std::fabs(u) * area;
        }
    }
    return force;
}

// The friction (N) of the bed under cross-section i: the rough-wall function of the k-epsilon
// models (Launder and Spalding 1974), tau = rho u* u_b / u+(z_b), the shear velocity of the bed
// cell's turbulence u* = c_mu^(1/4) k_b^(1/2), u_b and k_b of the bed cell at z_b, half its
// height above the bed, and u+ the law of the wall of the bed's roughness; times the plan area
// of each column.
double bed_friction(const Setting& s, const ResultFile& r, const Grid& grid, int i) {
    const double ks = bed_roughness(s);
    double friction = 0.0;
    for (int j = 2; j <= r.ynumber; j++) {
        const std::vector<double> heights = level_heights(s, grid, i, j, r.znumber);
        const double ustar = std::pow(model_cmu(s), 0.25) * std::sqrt(r.at(i, j, 2, RES_K));
        const double uplus = law_of_the_wall(0.5 * heights[0], ks, ustar);
        friction += RHO * ustar * r.at(i, j, 2, RES_U) / uplus * plan_area(grid, i, j);
    }
    return friction;
}

// OWNFILES, the plants of vegdata. Rigid stems standing through the water (F 115 with the V records
// of vegdata, their tops above the surface) take from the flow the drag 0.5 rho Cd a u|u| per unit
// volume (Nepf 1999), a their frontal area per unit volume and Cd = 1 that of a rigid cylinder at
// stem Reynolds numbers of 1e3 to 1e5 (a V record gives no coefficient of its own). Whether the
// drag enters as an implicit sink (F 115 1, 3) or an explicit force (2), the converged flow carries
// that force: the momentum of the water between the cross-sections five before the stand and five
// behind it balances. What the pressure and the momentum flux of the upstream section bring, less
// what those of the downstream one take on (over the mean of the two sections' areas: the pressure
// is known up to a constant), is the bed's friction (the wall function, from u and k of the bed
// cells; half of the end sections' columns) and the plants' drag summed over their cells from the
// velocities of `result` (cell volumes from `koosurf` and G 3); the banks of the reach are
// frictionless. Tolerance: 2 % of the drag: the ends cut the cells of the two sections at their
// centres, `result` holds six digits, and the iteration stops at F 211; the balance of the
// converged reach closes within a few tenths of a per cent when its ends lie four sections or more
// from the stand, where the pressure carries no wiggle of the sudden force. The plants' turbulence
// raises the bed's friction within and behind the stand threefold, which is why the head loss alone
// is not their drag. A drag coefficient, a density or a cell volume taken half or twice misses by
// half the drag. A stand over part of the width also slows its columns: at its middle cross-section
// the depth-mean velocity of the stand's columns lies below 0.9 of that of the free columns beside
// it (the stands of the sweep take sixteen times the bed's friction: the flow goes round them), and
// above the ratio of the two had each carried the surface slope alone, sqrt(cf / (cf + 0.5 Cd a
// h)), cf = g / (M^2 h^(1/3)) the bed friction of Manning's law: the exchange with the free columns
// and the length over which the flow turns aside only bring the two closer.
void check_vegetation(const Setting& s, const ResultFile& r, const Grid& grid, Findings& findings) {
    if (s.control.value("F 115", 0, 0.0) <= 0.0 || !std::filesystem::exists("vegdata")) {
        return;
    }
    if (!straight_steady_reach(s, r, grid)) {
        findings.push_back("a vegetated run that is not steady flow on the straight reach: "
                           "the drag of its plants is not judged");
        return;
    }
    findings.ran("OWNFILES");
    constexpr double STEM_DRAG = 1.0; // Cd of a rigid cylinder
    constexpr int ENDS = 5;           // cross-sections between the stand and a balance's end
    const std::map<std::pair<int, int>, PlantStand> stands = read_plant_stands(findings);
    int i1 = r.xnumber, i2 = 0;
    double drag = 0.0; // N
    for (const auto& [column, stand] : stands) {
        const auto [i, j] = column;
        if (i < 2 || i > r.xnumber || j < 2 || j > r.ynumber) {
            continue;
        }
        i1 = std::min(i1, i);
        i2 = std::max(i2, i);
        const double bed = 0.25 * (grid.at({i - 1, j - 1}).bed + grid.at({i, j - 1}).bed +
                                   grid.at({i - 1, j}).bed + grid.at({i, j}).bed);
        if (!(stand.top > bed + column_depth(grid, i, j))) {
            findings.push_back(fmt("the stems of column (%.0f, %.0f) end below the surface: the "
                                   "sweep's stands stand through the water",
                                   i, j));
            return;
        }
        const std::vector<double> heights = level_heights(s, grid, i, j, r.znumber);
        for (std::size_t n = 0; n < heights.size(); n++) {
            const double u = r.at(i, j, static_cast<int>(n) + 2, RES_U);
            const double volume = plan_area(grid, i, j) * heights[n]; // m3
            drag += 0.5 * RHO * STEM_DRAG * stand.density * u * std::fabs(u) * volume;
        }
    }
    const int a = i1 - ENDS;
    const int b = i2 + ENDS;
    if (i2 < i1 || a < 2 || b > r.xnumber - 3) {
        findings.push_back("the plants of vegdata leave no reach of five sections on both sides");
        return;
    }
    const SectionForce upstream = section_force(s, r, grid, a);
    const SectionForce downstream = section_force(s, r, grid, b);
    const double area = 0.5 * (upstream.area + downstream.area);
    double friction = 0.5 * (bed_friction(s, r, grid, a) + bed_friction(s, r, grid, b)); // N
    for (int i = a + 1; i < b; i++) {
        friction += bed_friction(s, r, grid, i);
    }
    const double carried =
        (upstream.pressure / upstream.area - downstream.pressure / downstream.area) * area +
        upstream.momentum - downstream.momentum; // N
    if (!(std::fabs(carried - friction - drag) <= 0.02 * drag)) {
        findings.push_back(
            fmt("between cross-sections %.0f and %.0f the water is held back by "
                "%.1f N, the bed's friction ",
                a, b, carried) +
            fmt("%.1f N and the plants' drag %.1f N make %.1f N", friction, drag, friction + drag));
    }
    bool whole = true; // every column of i1..i2 planted
    for (int i = i1; i <= i2; i++) {
        for (int j = 2; j <= r.ynumber; j++) {
            whole = whole && stands.count({i, j}) > 0;
        }
    }
    if (whole) {
        return;
    }
    const int i = (i1 + i2) / 2;
    double planted = 0.0, free = 0.0, density = 0.0;
    int nplanted = 0, nfree = 0;
    for (int j = 2; j <= r.ynumber; j++) {
        const double speed = depth_mean(s, r, grid, i, j, RES_U);
        if (stands.count({i, j}) > 0) {
            planted += speed;
            density += stands.at({i, j}).density;
            nplanted++;
        } else {
            free += speed;
            nfree++;
        }
    }
    if (nplanted == 0 || nfree == 0) {
        findings.push_back("the middle cross-section of the plants has no planted and free "
                           "columns side by side");
        return;
    }
    constexpr double GRAVITY = 9.81; // m/s2
    const double ratio = (planted / nplanted) / (free / nfree);
    const double depth = column_depth(grid, i, r.ynumber / 2 + 1);
    const double manning = s.control.value("W 1", 0, 50.0);
    const double cf = GRAVITY / (manning * manning * std::cbrt(depth));
    const double alone = std::sqrt(cf / (cf + 0.5 * STEM_DRAG * (density / nplanted) * depth));
    if (!(ratio < 0.9 && ratio > alone)) {
        findings.push_back(fmt("in the plants the water runs at %.3f of the speed beside them "
                               "(%.3f..0.9: slower, and not slower than the two columns apart)",
                               ratio, alone));
    }
}

// The upstream records of innflow (D and E): the velocity u (m/s) of cell (j, k) of the end.
std::map<std::pair<int, int>, double> read_inflow_profile() {
    std::map<std::pair<int, int>, double> profile;
    const std::vector<std::string> words = words_of("innflow");
    for (std::size_t n = 0; n + 5 < words.size(); n++) {
        if (words[n] == "D" || words[n] == "E") {
            profile[{std::stoi(words[n + 1]), std::stoi(words[n + 2])}] = std::stod(words[n + 3]);
        }
    }
    return profile;
}

// OWNFILES, innflow. A measured inflow profile (innflow) gives the shape of the inflow, the control
// file its discharge: every cell of the upstream end (the ghost cells i = 1 of `result`) carries
// the velocity of its record times one factor, the discharge Q over the discharge of the file,
// sum u_file dA over the faces of the end (their widths and heights from the grid points of the
// end in `koosurf` and G 3). Tolerance: 0.5 % of the mean velocity, the six digits of the files
// and the levels of the end that `koosurf` rounds to the millimetre; a profile taken unscaled,
// scaled to another discharge or shifted by a cell misses by its 20 % or more. Downstream the
// flow forgets the profile: a difference between the bank columns' depth-mean velocities decays
// under the bed friction alone as exp(-2 cf x / h) (the linearised momentum of a column, cf =
// g / (M^2 h^(1/3)) of Manning's law; the exchange across only speeds the decay), so at three
// quarters of the reach that difference over the mean velocity is at most that decay of the
// inflow's, plus the 2 % by which the numerics let columns between frictionless banks differ.
void check_inflow_profile(const Setting& s, const ResultFile& r, const Grid& grid,
                          Findings& findings) {
    if (!std::filesystem::exists("innflow") || !straight_steady_reach(s, r, grid)) {
        return;
    }
    findings.ran("OWNFILES");
    const std::map<std::pair<int, int>, double> profile = read_inflow_profile();
    const auto distribution = s.control.all("G 3");
    if (profile.empty() || distribution.empty() ||
        static_cast<int>(distribution.back().size()) != r.znumber) {
        findings.push_back("no profile of innflow to judge on the levels of G 3");
        return;
    }
    const std::vector<double>& percent = distribution.back();
    double filedischarge = 0.0, area = 0.0; // m3/s, m2
    for (const auto& [cell, u] : profile) {
        const auto [j, k] = cell;
        const GridPoint& a = grid.at({1, j - 1});
        const GridPoint& b = grid.at({1, j});
        const double depth = 0.5 * (a.level - a.bed + b.level - b.bed);
        const double face =
            std::hypot(b.x - a.x, b.y - a.y) * depth * (percent[k - 1] - percent[k - 2]) / 100.0;
        filedischarge += u * face;
        area += face;
    }
    const double factor = s.discharge(1) / filedischarge;
    const double mean = s.discharge(1) / area; // m/s
    for (const auto& [cell, u] : profile) {
        const auto [j, k] = cell;
        const double ghost = r.at(1, j, k, RES_U);
        if (!(std::fabs(ghost - factor * u) <= 0.005 * mean)) {
            findings.push_back(
                fmt("the inflow cell (1, %.0f, %.0f) ", j, k) +
                fmt("carries %.4f m/s, the file's %.4f m/s scaled by %.4f ", ghost, u, factor) +
                "to the discharge of the run");
            return;
        }
    }
    // The depth-mean velocities of the file's columns (weighted by the levels of G 3).
    std::map<int, double> inflowmean;
    for (const auto& [cell, u] : profile) {
        inflowmean[cell.first] += u * (percent[cell.second - 1] - percent[cell.second - 2]) / 100.0;
    }
    const int middle = r.ynumber / 2 + 1;
    const double inflowdifference = (inflowmean[2] - inflowmean[r.ynumber]) / inflowmean[middle];
    const int i = (3 * r.xnumber) / 4 + 1;
    const double difference =
        (depth_mean(s, r, grid, i, 2, RES_U) - depth_mean(s, r, grid, i, r.ynumber, RES_U)) /
        depth_mean(s, r, grid, i, middle, RES_U);
    constexpr double GRAVITY = 9.81; // m/s2
    const double depth = column_depth(grid, i, middle);
    const double manning = s.control.value("W 1", 0, 50.0);
    const double cf = GRAVITY / (manning * manning * std::cbrt(depth));
    const double distance = section_x(grid, i, middle) - grid.at({1, middle}).x; // m
    const double allowed =
        std::fabs(inflowdifference) * std::exp(-2.0 * cf * distance / depth) + 0.02;
    if (!(std::fabs(difference) <= allowed)) {
        findings.push_back(fmt("at three quarters of the reach the bank columns still differ by "
                               "%.3f of the mean velocity (the inflow's %.3f, decayed: %.3f)",
                               difference, inflowdifference, allowed));
    }
}

// STRATIFICATION. F 18 and F 40 damp the eddy viscosity where the suspended sediment stands in a
// stable gradient: nu = nu_0 ((1 - F40) + F40 (1 + 10 Ri)^(-1/2)) (F 40 1: Munk and Anderson
// 1948), Ri = g (s - 1) (-dc/dz) / (du/dz)^2 the gradient Richardson number of the sediment's
// excess density, s of F 11, and nu_0 the k-epsilon model's rho c_mu k^2 / epsilon (with the
// molecular 1e-3 kg/(m s) both before and after the damping). Recomputed for the cells above the
// bed cell and below the top cell of the middle column of the developed reach, from the
// concentrations of `conres.new` and the velocities, k and epsilon of `result` (centred
// differences over the two neighbours' centres), against the eddy viscosity `result` holds.
// Tolerance: 3 % of nu_0 and 1e-3 kg/(m s): the six digits of the files, on differences of
// concentrations that change by a tenth from cell to cell. A Richardson number of the wrong sign
// (no damping), with the relative density s in place of s - 1, or a law with 10 Ri under the
// root missing its factor misses by a tenth or more where Ri is 0.1..1, as in the sweep's sand
// reach.
void check_stratification(const Setting& s, const ResultFile& r, const Grid& grid,
                          Findings& findings) {
    const double damping = s.control.value("F 40", 0, 0.0);
    if (!(damping > 0.001 && s.control.value("F 18", 0, 0.0) > 0.001) || !s.uniform || s.twodim ||
        s.control.value("F 24", 0, 0.0) != 0.0) {
        return;
    }
    findings.ran("STRATIFICATION");
    const auto conc = read_concentrations();
    const int i = (3 * r.xnumber) / 4 + 1;
    const int j = r.ynumber / 2 + 1;
    const std::vector<double> heights = level_heights(s, grid, i, j, r.znumber);
    if (conc.empty() || heights.empty()) {
        findings.push_back("no concentrations or levels to recompute the damping from");
        return;
    }
    std::vector<double> z(r.znumber + 1, 0.0); // m above the bed of the centre of cell k
    double below = 0.0;
    for (int k = 2; k <= r.znumber; k++) {
        z[k] = below + 0.5 * heights[k - 2];
        below += heights[k - 2];
    }
    constexpr double GRAVITY = 9.81; // m/s2
    const double relative = s.control.value("F 11", 0, 2.65);
    auto speed = [&](int k) { return std::hypot(r.at(i, j, k, RES_U), r.at(i, j, k, RES_V)); };
    double largest = 0.0;
    for (int k = 3; k < r.znumber; k++) {
        const double dz = z[k + 1] - z[k - 1];
        const double gradient = (conc.at({i, j, k + 1}) - conc.at({i, j, k - 1})) / dz; // 1/m
        const double shear = (speed(k + 1) - speed(k - 1)) / dz;                        // 1/s
        const double richardson =
            std::max(0.0, GRAVITY * (relative - 1.0) * -gradient / (shear * shear));
        largest = std::max(largest, richardson);
        const double kinetic = r.at(i, j, k, RES_K);
        const double undamped = 1e-3 + RHO * 0.09 * kinetic * kinetic / r.at(i, j, k, RES_EPS);
        const double expected =
            ((1.0 - damping) + damping / std::sqrt(1.0 + 10.0 * richardson)) * undamped + 1e-3;
        const double written = r.at(i, j, k, RES_VISC);
        if (!(std::fabs(written - expected) <= 0.03 * undamped + 1e-3)) {
            findings.push_back(fmt("the eddy viscosity of cell (%.0f, %.0f, ", i, j) +
                               fmt("%.0f) is %.4g kg/(m s), the damping of ", k, written) +
                               fmt("Ri = %.3f gives %.4g", richardson, expected));
        }
    }
}

void check_flow_options(const SweepCase& c, const Setting& s, Findings& findings) {
    const ResultFile r = read_result_file();
    const Grid grid = read_koosurf();
    if (!(c.unchecked & WIND)) {
        check_wind(s, r, grid, findings);
    }
    if (!(c.unchecked & BOXDRAG)) {
        check_box_drag(s, r, grid, findings);
    }
    if (!(c.unchecked & BANKWALLS)) {
        check_banks(s, r, grid, findings);
    }
    if (!(c.unchecked & CONDUIT)) {
        check_conduit(s, r, grid, findings);
    }
    if (!(c.unchecked & SECONDARY)) {
        check_secondary_currents(s, r, findings);
    }
    if (!(c.unchecked & OWNFILES)) {
        check_vegetation(s, r, grid, findings);
        check_inflow_profile(s, r, grid, findings);
    }
    if (!(c.unchecked & STRATIFICATION)) {
        check_stratification(s, r, grid, findings);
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
    // The ending itself judges a row that must be refused, fail or say how it ended.
    if (c.outcome != Outcome::Runs || c.says[0] != '\0' || c.sawtooth > 0.0) {
        findings.ran("OUTCOME");
    }
    switch (c.outcome) {
    case Outcome::Runs:
        if (r.status != 0) {
            findings.push_back("exit status " + std::to_string(r.status) + ": " +
                               first_line(r.stderr_text));
        } else if (c.says[0] != '\0' && r.stderr_text.find(c.says) == std::string::npos) {
            findings.push_back(std::string("standard error does not say \"") + c.says +
                               "\": " + first_line(r.stderr_text));
        } else if (c.sawtooth > 0.0 && r.stderr_text.find("saw-tooth") == std::string::npos) {
            // A row held to a saw-tooth that the method leaves in the grid-point levels: the
            // run must say so, for the user reads koosurf and the views, not the sweep.
            findings.push_back("the grid-point levels may carry a saw-tooth here, and standard "
                               "error does not say so: " +
                               first_line(r.stderr_text));
        } else if (c.sawtooth == 0.0 && !(c.unchecked & POINTS) &&
                   r.stderr_text.find("saw-tooth") != std::string::npos) {
            // ... and a run whose points are smooth (POINTS holds them to 3 mm) says nothing.
            findings.push_back("standard error names a saw-tooth where the row holds the points "
                               "smooth");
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

// ---- Water temperature (F 49 with the G 40 profile and the temperature of the timei rows) ----

// The cells of the grid of koosurf with their volume (m3) and centre level (m): the plan area
// of the four corner points and their mean depth, shared among the levels by G 3 (percent of
// the depth from the bed), as the columns are laid. F 36 0 keeps the grid as it was laid.
struct CellShape {
    double volume = 0.0, centre = 0.0;
};

std::map<std::tuple<int, int, int>, CellShape> cell_shapes(const Setting& s, const Grid& grid) {
    std::map<std::tuple<int, int, int>, CellShape> cells;
    const auto g3 = s.control.all("G 3");
    if (g3.empty() || grid.empty()) {
        return cells;
    }
    const std::vector<double>& share = g3.back();
    const int X = grid.rbegin()->first.first;
    const int Y = grid.rbegin()->first.second;
    for (int i = 2; i <= X; i++) {
        for (int j = 2; j <= Y; j++) {
            const GridPoint& a = grid.at({i - 1, j - 1});
            const GridPoint& b = grid.at({i, j - 1});
            const GridPoint& c = grid.at({i, j});
            const GridPoint& d = grid.at({i - 1, j});
            const double area =
                0.5 * std::fabs((c.x - a.x) * (d.y - b.y) - (d.x - b.x) * (c.y - a.y));
            const double bed = 0.25 * (a.bed + b.bed + c.bed + d.bed);
            const double depth = 0.25 * (a.level + b.level + c.level + d.level) - bed;
            for (std::size_t k = 2; k <= share.size(); k++) {
                const double lower = share[k - 2] / 100.0, upper = share[k - 1] / 100.0;
                cells[{i, j, static_cast<int>(k)}] = {area * depth * (upper - lower),
                                                      bed + depth * 0.5 * (lower + upper)};
            }
        }
    }
    return cells;
}

// The temperature of a level in the G 40 pairs (highest level first), linear between them and
// that of the end pair beyond them.
double g40_temperature(const std::vector<double>& g40, double level) {
    const int pairs = static_cast<int>(g40.empty() ? 0 : g40[0]);
    if (pairs < 1 || g40.size() < static_cast<std::size_t>(1 + 2 * pairs)) {
        return NAN;
    }
    auto z = [&](int n) { return g40[1 + 2 * n]; };
    auto t = [&](int n) { return g40[2 + 2 * n]; };
    if (level >= z(0)) {
        return t(0);
    }
    for (int n = 0; n + 1 < pairs; n++) {
        if (z(n + 1) <= level && level < z(n)) {
            const double r = (level - z(n + 1)) / (z(n) - z(n + 1));
            return r * t(n) + (1.0 - r) * t(n + 1);
        }
    }
    return t(pairs - 1);
}

// The monitored lines of timeo: time and the values in the order of the O set's points.
std::vector<std::vector<double>> timeo_lines() {
    std::vector<std::vector<double>> rows;
    for (const std::string& line : lines_of(read_file("timeo"))) {
        std::istringstream in(line);
        std::vector<double> row;
        double v = 0.0;
        while (in >> v) {
            row.push_back(v);
        }
        if (!row.empty()) {
            rows.push_back(row);
        }
    }
    return rows;
}

bool temperature_run(const Setting& s) {
    return s.transient && !s.twodim && s.control.value("F 49", 0, 0.0) == 1.0 && s.series.monitored;
}

// TEMPERATURE, the start field: every monitored cell starts at the temperature that G 40
// gives at its centre level (the first timeo line holds the start field). The profile is laid
// once, before the flow: a cell that takes the temperature of another level, of the wrong pair,
// or the weights of its pair the other way round misses it by a share of the profile's range.
// Tolerance: 1e-3 degrees, the seven digits of timeo and the millimetres of koosurf's levels
// times the gradient of the profile.
constexpr double PROFILE_TOLERANCE = 1e-3; // degrees

void check_start_temperature(const Setting& s, const std::vector<std::vector<double>>& rows,
                             const std::map<std::tuple<int, int, int>, CellShape>& cells,
                             Findings& findings) {
    const auto g40 = s.control.all("G 40");
    if (g40.empty()) {
        return;
    }
    findings.ran("TEMPERATURE");
    double largest = 0.0;
    std::string at;
    for (std::size_t p = 0; p < s.series.points.size(); p++) {
        const auto& point = s.series.points[p];
        const auto cell = cells.find({point.i, point.j, point.k});
        if (point.letter != 't' || cell == cells.end()) {
            continue;
        }
        const double given = g40_temperature(g40.back(), cell->second.centre);
        const double d = rows[0].size() > p + 1 ? std::fabs(rows[0][p + 1] - given) : INFINITY;
        if (!(d <= largest)) {
            largest = d;
            at = fmt("(%.0f, %.0f, ", point.i, point.j) + fmt("%.0f)", point.k) +
                 fmt(" at %.3f m", cell->second.centre) + fmt(" starts %.4g", d) +
                 fmt(" degrees off the G 40 profile's %.4g", given);
        }
    }
    if (!(largest <= PROFILE_TOLERANCE)) {
        findings.push_back("cell " + at);
    }
}

// TEMPERATURE, the heat balance of the reach: the heat that the water of the cells gains from
// the first timeo line to the last equals the heat that the inflow brings at the temperature of
// the timei rows less what the outflow takes, summed over the steps between them (implicit in
// time: the outflow of a step at the temperature of its end, the next line):
//     sum V (T_end - T_start) = sum over steps dt (Q T_in - Q T_out),
// T_out the outflow cells' temperatures weighted by their velocity and area. Bed, banks and
// surface exchange no heat. Tolerance: 2 % of the heat the inflow brings over the start field,
// Q t (T_in - T_start), for the flux of cells taken from their centre velocity and the inner
// iterations of each step; heat made or lost in the cells, an inflow that keeps the start
// temperature, or a storage term of the wrong size misses it by a multiple.
constexpr double HEAT_BALANCE_SHARE = 0.02;

void check_heat_balance(const Setting& s, const std::vector<std::vector<double>>& rows,
                        const std::map<std::tuple<int, int, int>, CellShape>& cells,
                        const Grid& grid, Findings& findings) {
    findings.ran("TEMPERATURE");
    const TimeSeries& series = s.series;
    double inflowtemperature = NAN;
    for (const std::string& line : lines_of(read_file("timei"))) {
        std::istringstream in(line);
        std::string letter;
        double t = 0.0, q0 = 0.0, q1 = 0.0, z1 = 0.0, z2 = 0.0, temperature = 0.0;
        if ((in >> letter) && letter == "I" && (in >> t >> q0 >> q1 >> z1 >> z2 >> temperature)) {
            if (!std::isnan(inflowtemperature) && temperature != inflowtemperature) {
                findings.push_back("the heat balance needs one inflow temperature in timei");
                return;
            }
            inflowtemperature = temperature;
        }
    }
    const int X = grid.rbegin()->first.first;
    double heat = 0.0, inflowheat = 0.0;
    std::size_t counted = 0;
    for (std::size_t p = 0; p < series.points.size(); p++) {
        const auto& point = series.points[p];
        const auto cell = cells.find({point.i, point.j, point.k});
        if (point.letter != 't' || cell == cells.end()) {
            continue;
        }
        counted++;
        heat += cell->second.volume * (rows.back()[p + 1] - rows.front()[p + 1]);
    }
    if (counted != cells.size() || rows.size() < 3) {
        findings.push_back(fmt("the heat balance needs the temperature of every cell (%.0f of ",
                               static_cast<double>(counted)) +
                           fmt("%.0f monitored) over two steps at least", cells.size()));
        return;
    }
    double outflowheat = 0.0;
    for (std::size_t n = 1; n < rows.size(); n++) {
        const double dt = rows[n][0] - rows[n - 1][0];
        const double q = series.at(rows[n][0]).inflow;
        double flux = 0.0, carried = 0.0;
        for (std::size_t p = 0; p < series.points.size(); p++) {
            const auto& point = series.points[p];
            if (point.letter != 'u' || point.i != X) {
                continue;
            }
            const auto cell = cells.find({point.i, point.j, point.k});
            std::size_t t = 0;
            while (t < series.points.size() &&
                   !(series.points[t].letter == 't' && series.points[t].i == point.i &&
                     series.points[t].j == point.j && series.points[t].k == point.k)) {
                t++;
            }
            if (cell == cells.end() || t == series.points.size()) {
                continue;
            }
            // The cell's cross-section: its volume over its length along the channel.
            const double length = grid.at({point.i, point.j}).x - grid.at({point.i - 1, point.j}).x;
            const double area = cell->second.volume / std::max(length, 1e-9);
            flux += rows[n][p + 1] * area;
            carried += rows[n][p + 1] * area * rows[n][t + 1];
        }
        if (!(flux > 0.0)) {
            findings.push_back("the heat balance needs the velocity of every outflow cell");
            return;
        }
        inflowheat += dt * q * inflowtemperature;
        outflowheat += dt * q * carried / flux;
    }
    const double gain = inflowheat - outflowheat;
    if (!(std::fabs(heat - gain) <= HEAT_BALANCE_SHARE * std::fabs(gain))) {
        findings.push_back(fmt("heat balance: the cells gain %.5g m3 K", heat) +
                           fmt(" from %.1f s", rows.front()[0]) +
                           fmt(" to %.1f s; the inflow", rows.back()[0]) +
                           fmt(" at %.4g degrees", inflowtemperature) +
                           fmt(" less the outflow brings %.5g m3 K", gain));
    }
}

void check_temperature(const Setting& s, Findings& findings) {
    if (!temperature_run(s)) {
        return;
    }
    const Grid grid = read_koosurf();
    const auto cells = cell_shapes(s, grid);
    const auto rows = timeo_lines();
    if (cells.empty() || rows.empty()) {
        findings.push_back("no koosurf, G 3 or timeo for the temperature");
        return;
    }
    check_start_temperature(s, rows, cells, findings);
    check_heat_balance(s, rows, cells, grid, findings);
}

// The files of the output modes that write at positions, a habitat table or the force summary
// (below).
void check_position_outputs(const SweepCase& c, const Setting& s, Findings& findings);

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
    if (!(c.unchecked & COMPONENTS)) {
        check_components(c, s, findings);
    }
    check_sediment(c, s, c.unchecked, findings);
    if (!(c.unchecked & TRANSPORT)) {
        check_transport(s, findings);
    }
    if (!(c.unchecked & FIXEDBED)) {
        check_fixed_bed(s, findings);
    }
    check_flow_options(c, s, findings);
    check_position_outputs(c, s, findings);
    if (!(c.unchecked & TEMPERATURE)) {
        check_temperature(s, findings);
    }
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

// The fields of two converged runs of the same flow agree within the criterion F 211 of the
// run: no velocity component differs by more than F 211 times the largest speed of the flow,
// k and epsilon by more than F 211 times their largest value. The pressure is left out: its
// level hangs on a reference that the path of the iteration may set differently; its gradients
// drive the velocities, which are compared.
void same_flow(const ResultFile& a, const ResultFile& b, double criterion, const std::string& what,
               Findings& findings) {
    double speed = 0.0;
    for (const auto& [node, values] : a.nodes) {
        speed = std::max(speed, std::hypot(values[RES_U], values[RES_V], values[RES_W]));
    }
    const char* names[] = {"u", "v", "w", "k", "epsilon"};
    for (ResultColumn column : {RES_U, RES_V, RES_W, RES_K, RES_EPS}) {
        double scale = 0.0;
        const double d = largest_difference(a, b, column, &scale);
        if (column <= RES_W) {
            scale = speed;
        }
        if (!(d <= criterion * scale)) {
            findings.push_back(
                what + " " + names[column] +
                fmt(" by %.3g (at most %.3g of the largest value %.3g)", d, criterion, scale));
        }
    }
}

// The control file of the working directory with each line given in place of every line of its
// key (the letter, and the number for F, G, K, P and W), or added where there is none.
std::string control_with(const std::vector<std::string>& changes) {
    auto key = [](const std::string& line) {
        std::istringstream in(line);
        std::string letter, number;
        in >> letter;
        if (letter.size() == 1 && std::string("FGKPW").find(letter) != std::string::npos) {
            in >> number;
            return letter + " " + number;
        }
        return letter;
    };
    std::string text;
    for (const std::string& line : lines_of(read_file("control"))) {
        bool replaced = false;
        for (const std::string& change : changes) {
            replaced = replaced || (!line.empty() && key(line) == key(change));
        }
        if (!replaced) {
            text += line + "\n";
        }
    }
    for (const std::string& change : changes) {
        text += change + "\n";
    }
    return text;
}

// CONVERGENCE. A converged steady flow satisfies its discrete equations: run again from its own
// `result` (step R before W, after X for a surface that moved) for 50 more iterations, which no
// criterion stops (F 211 1e-30) and which make no surface update, it changes no field beyond F 211
// (same_flow). The criterion bounds the normalised residual of every equation, and an iteration at
// that residual moves the fields by about as much. A run that stopped at K 1 short of its solution,
// a residual that understates the defect or a flow that wanders moves on by far more (1e-3 to 1e-2
// after 30 of the 67 iterations the bundled channel needs). Only flows of their own: a sediment or
// water-quality step after the flow changes the bed or the fields.
void compare_rerun(const SweepCase& c, const Setting& s, Findings& findings) {
    if (!steady_flow_run(s) || (c.unchecked & CONVERGENCE)) {
        return;
    }
    const ResultFile first = read_result_file();
    if (first.nodes.empty()) {
        return; // an output mode without `result`: its own row says so
    }
    findings.ran("CONVERGENCE");
    const std::filesystem::path home = std::filesystem::current_path();
    std::filesystem::create_directory("restart");
    for (const auto& entry : std::filesystem::directory_iterator(".")) {
        if (entry.is_regular_file()) {
            std::filesystem::copy_file(entry.path(), "restart" / entry.path().filename());
        }
    }
    std::filesystem::current_path("restart");
    // A surface that moved is read back from the grid files (step X) before the fields.
    const std::string steps = surface_moves(s) ? "F 2  XRWM" : "F 2  RWM";
    write_file("control", control_with({steps, "F 211 1e-30", "K 1 50 1000000", "F 48 0"}));
    const int status = run_noruk_batch();
    const ResultFile again = read_result_file();
    const std::string stderr_text = read_file("stderr.txt");
    std::filesystem::current_path(home);
    if (status != 0) {
        findings.push_back("the run from its own result: exit status " + std::to_string(status) +
                           ": " + first_line(stderr_text));
        return;
    }
    same_flow(first, again, s.control.value("F 211", 0, 0.001),
              "not converged: 50 more iterations from its result change", findings);
}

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
void check_position_outputs(const SweepCase& c, const Setting& s, Findings& findings) {
    const int mode = static_cast<int>(s.control.value("F 48", 0, 0.0));
    const Grid grid = read_koosurf();
    if (mode != 1 && mode != 3 && mode != 4 && mode != 5 && mode != 19 && mode != 20) {
        return;
    }
    findings.ran("OUTPUTFILE");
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
enum class Shown { Result, Bed, WaterLevel, Depth };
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
                                 const Grid& grid, Findings& findings) {
    findings.ran("OUTPUTFILE");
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
    findings.ran("OUTPUTFILE");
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
    // The G 24 variables the sweep's rows ask for: the water level (v) and k at level 3.
    auto with_g24 = [&](std::vector<ShownValue> shown, const char* level, const char* k,
                        const std::vector<int>& cells) {
        if (asks_for(s, 'v', -1)) {
            shown.push_back({level, Shown::WaterLevel, RES_U, cells});
        }
        if (asks_for(s, 'k', 3)) {
            shown.push_back({k, Shown::Result, RES_K, cells});
        }
        return shown;
    };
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
        const std::vector<ShownValue> shown = with_g24({{"U1", Shown::Result, RES_U, nodes},
                                                        {"U2", Shown::Result, RES_V, nodes},
                                                        {"U3", Shown::Result, RES_W, nodes}},
                                                       "Water level", "Turbulent k 3 ", values);
        check_points_against_result("tecplot3.dat", read_tecplot_zone("tecplot3.dat"), Z + 1, true,
                                    true, shown, plain, grid, findings);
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
                                             "Water_level", "Turbulent_k_3", g24),
                                    plain, grid, findings);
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
    findings.ran("PLAIN");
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

// ---- The refined grid ----

// Cells c of the base grid become the cells 2c - 2 and 2c - 1 of the grid halved along and
// across the channel; grid lines l become 2l - 1.
int first_fine_cell(int cell) {
    return 2 * cell - 2;
}
int last_fine_cell(int cell) {
    return 2 * cell - 1;
}

// The project of the working directory with its grid halved along and across the channel: each
// cell of koordina split in four (new points by linear interpolation of the old, which keeps a
// straight or bilinear grid as it is), and the cell ranges of the data sets that name cells
// (G 1, G 7, G 13, W 2, W 4) carried over to the new cells. The levels stay.
void refine_project() {
    std::map<std::pair<int, int>, std::array<double, 3>> coarse;
    int X = 0, Y = 0;
    for (const std::string& line : lines_of(read_file("koordina"))) {
        int i = 0, j = 0;
        double x = 0.0, y = 0.0, z = 0.0;
        if (std::sscanf(line.c_str(), "%d %d %lf %lf %lf", &i, &j, &x, &y, &z) == 5) {
            coarse[{i, j}] = {x, y, z};
            X = std::max(X, i);
            Y = std::max(Y, j);
        }
    }
    std::string grid;
    for (int i = 1; i <= 2 * X - 1; i++) {
        for (int j = 1; j <= 2 * Y - 1; j++) {
            // The coarse lines around the new point and the weights of the upper ones.
            const int i0 = (i + 1) / 2, j0 = (j + 1) / 2;
            const int i1 = i % 2 == 1 ? i0 : i0 + 1, j1 = j % 2 == 1 ? j0 : j0 + 1;
            const double wi = i0 == i1 ? 0.0 : 0.5, wj = j0 == j1 ? 0.0 : 0.5;
            std::array<double, 3> p{};
            for (int n = 0; n < 3; n++) {
                p[n] = (1 - wi) * (1 - wj) * coarse[{i0, j0}][n] +
                       wi * (1 - wj) * coarse[{i1, j0}][n] + (1 - wi) * wj * coarse[{i0, j1}][n] +
                       wi * wj * coarse[{i1, j1}][n];
            }
            grid += std::to_string(i) + " " + std::to_string(j) + fmt(" %.6f %.6f", p[0], p[1]) +
                    fmt(" %.6f\n", p[2]);
        }
    }
    write_file("koordina", grid);

    auto range = [](std::vector<std::string>& w, std::size_t a) {
        w[a] = std::to_string(first_fine_cell(std::stoi(w[a])));
        w[a + 1] = std::to_string(last_fine_cell(std::stoi(w[a + 1])));
    };
    std::string control;
    for (const std::string& line : lines_of(read_file("control"))) {
        std::istringstream in(line);
        std::vector<std::string> w;
        std::string word;
        while (in >> word) {
            w.push_back(word);
        }
        const std::string key = w.size() >= 2 ? w[0] + " " + w[1] : "";
        if (key == "G 1" && w.size() >= 5) {
            w[2] = std::to_string(2 * std::stoi(w[2]) - 1);
            w[3] = std::to_string(2 * std::stoi(w[3]) - 1);
        } else if (key == "G 7" && w.size() >= 8) {
            const int side = std::abs(std::stoi(w[3]));
            if (side == 1 || side == 3) {
                range(w, 4); // j at the ends, i on the bed and the surface
            }
            if (side == 2 || side == 3) {
                range(w, side == 2 ? 4 : 6); // i on a bank, j on the bed and the surface
            }
        } else if (key == "G 13" && w.size() >= 9) {
            range(w, 3);
            range(w, 5);
        } else if (key == "W 2" && w.size() >= 3) {
            for (std::size_t n = 3; n < w.size() && n < 3 + std::stoul(w[2]); n++) {
                w[n] = std::to_string(2 * std::stoi(w[n]) - 1);
            }
        } else if (key == "W 4" && w.size() >= 9) {
            const int dir = std::stoi(w[2]);
            const int side = std::stoi(w[3]);
            if (dir != 3) {
                // A wall on the low face of cell n is the low face of its first fine cell.
                const int node = std::stoi(w[4]);
                w[4] = std::to_string(side < 0 ? last_fine_cell(node) : first_fine_cell(node));
            }
            range(w, 5);
            if (dir == 3) {
                range(w, 7);
            }
        } else {
            control += line + "\n";
            continue;
        }
        std::string joined;
        for (const std::string& part : w) {
            joined += (joined.empty() ? "" : " ") + part;
        }
        control += joined + "\n";
    }
    write_file("control", control);
}

// Mean of |the depth-integrated flux of a face of the base grid - that of the same face in the
// refined run| over the faces between the cross-sections inside the grid (kg/s): the refined
// face is the pair of fine faces (two cells across) on the same grid line.
double face_error(const ResultFile& base, const ResultFile& fine) {
    double sum = 0.0;
    int faces = 0;
    for (int i = 2; i < base.xnumber; i++) {
        for (int j = 2; j <= base.ynumber; j++) {
            double a = 0.0, b = 0.0;
            for (int k = 2; k <= base.znumber; k++) {
                a += base.at(i, j, k, RES_F1);
                for (int jj = first_fine_cell(j); jj <= last_fine_cell(j); jj++) {
                    b += fine.at(2 * i - 1, jj, k, RES_F1);
                }
            }
            sum += std::fabs(a - b);
            faces++;
        }
    }
    return faces > 0 ? sum / faces : NAN;
}

// A second-order scheme for the velocities (K 6 1, 3) against the grid halved along and across
// the channel: its face fluxes lie nearer those of the refined grid (second-order upwind there,
// the nearest to the grid-independent flow the sweep affords) than the power law's on the same
// grid, by at least a quarter of the power law's error. Around a groyne the recirculation and
// the shear layer beside it cross the grid lines: the first-order scheme's numerical diffusion
// (U dx / 2, 0.25 m2/s on 1 m cells against an eddy viscosity of 0.005 m2/s) shortens the
// recirculation, and on a grid of 1 m its face fluxes miss the refined grid's by 3 % of the
// inflow on average. A second-order truncation error falls with the square of the cell size
// and must leave the smaller error on the same grid; a scheme that weighs its cells wrongly
// (inconsistent, first order at best) does not.
void compare_refined(const SweepCase& c, Findings& findings) {
    findings.ran("REFINED");
    const ResultFile own = read_result_file();
    const ResultFile powerlaw = run_variant(c, "powerlaw", "K 6 0 0 0 0 0 0", findings);
    const std::filesystem::path home = std::filesystem::current_path();
    std::filesystem::create_directory("refined");
    std::filesystem::current_path("refined");
    lay_out(c, "K 6 1 1 1 0 0 0");
    refine_project();
    const int status = run_noruk_batch();
    const ResultFile fine = read_result_file();
    const std::string stderr_text = read_file("stderr.txt");
    std::filesystem::current_path(home);
    if (status != 0 || fine.nodes.empty()) {
        findings.push_back("refined: exit status " + std::to_string(status) + ": " +
                           first_line(stderr_text));
        return;
    }
    const double second = face_error(own, fine);
    const double first = face_error(powerlaw, fine);
    if (!(second <= 0.75 * first)) {
        findings.push_back(fmt("face fluxes %.1f kg/s off the refined grid's on average, the "
                               "power law's %.1f kg/s: not a quarter nearer",
                               second, first));
    }
}

// Chunked against serial: the chunks split the point sweeps at their seams, which changes the
// path of the iteration, not its solution. Both runs stop at the same criteria, so their
// answers differ by what those leave: 1e-4 of each field's largest value (the convergence
// criterion F 211 of the examples) bounds it.
void compare_serial(const SweepCase& c, Findings& findings) {
    findings.ran("SERIAL");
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
    findings.ran("TIMEORDER");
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
    findings.ran("STEADY");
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
    findings.ran("RESTART");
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
                                   std::to_string(n + 1) + " is \"" +
                                   first_line(n < after.size() ? after[n] : "") + "\" where " +
                                   start + " gave \"" + first_line(before[n]) + "\"");
            }
        }
    }
    std::filesystem::current_path(home);
    if (status != 0) {
        findings.push_back("restart: exit status " + std::to_string(status));
    }
}

// ---- Restarts and the variants of one discretisation ----

// A transient run continued. The case stops after its K 1 steps, at T, and writes `result`
// (and, where its surface moves, the grid in koosurf and xcyc). Continued from those files
// (step R, after X where the surface moves) for K 1 steps more it ends at 2T, and so does the
// case run once for twice the steps: a time step of the implicit scheme depends on the fields
// of the step before, which `result` holds whole, and on the grid, which xcyc holds. Tolerance:
// 1e-6 of each column's largest value (u, v and w of the largest speed, the face fluxes of the
// largest face flux, a cell's throughflow). `result` writes nine significant digits, and a flow
// that damps its disturbances carries that rounding no further; a field read into the wrong
// cells, a column not read or a start flow laid over the file moves the continued flow by as
// much as the flow changes between T and 2T. That change must itself exceed 1e-4 of the same
// scale: a row whose flow stands still from T on cannot tell a continued run from a fresh one.
// Where the surface moves, the continued run starts on the grid of xcyc, whose levels carry
// five decimals: every grid line lies up to 5e-6 m off the writer's, the bed and the surface
// line of a column each, so the depth and with it the face areas and the throughflow of a
// column by up to 2 x 5e-6 m / h. Each step of the level update passes such a difference on to
// the levels and fluxes of the next, so after K 1 steps the two runs may lie K 1 times that
// apart (h the shallowest depth of koosurf). Ends laid anew on the moved grid move the flow by
// the share the outlet fell, a hundred times more on the depth-averaged channel.
double moved_grid_fit(long steps) {
    double shallowest = INFINITY; // m
    for (const auto& [point, p] : read_koosurf()) {
        if (p.level > p.bed) {
            shallowest = std::min(shallowest, p.level - p.bed);
        }
    }
    constexpr double XCYC_ROUNDING = 0.5e-5; // m, half a unit of the fifth decimal
    return std::isfinite(shallowest)
               ? std::max(1e-6, 2.0 * XCYC_ROUNDING / shallowest * static_cast<double>(steps))
               : 1e-6;
}

void compare_continued(const SweepCase& c, const Setting& s, Findings& findings) {
    findings.ran("CONTINUED");
    const ResultFile first = read_result_file();
    const long steps = static_cast<long>(s.control.value("K 1", 0, 0.0));
    const long interval = static_cast<long>(s.control.value("K 1", 1, 10000.0));
    const std::string twice = "K 1 " + std::to_string(2 * steps) + " " + std::to_string(interval);
    const ResultFile whole = run_variant(c, "whole", twice, findings);

    const std::filesystem::path home = std::filesystem::current_path();
    std::filesystem::create_directory("continued");
    for (const auto& entry : std::filesystem::directory_iterator(".")) {
        if (entry.is_regular_file()) {
            std::filesystem::copy_file(entry.path(), "continued" / entry.path().filename());
        }
    }
    std::filesystem::current_path("continued");
    const bool moving = s.surfacemode != 0 || surface_moves(s);
    const double fit = moving ? moved_grid_fit(steps) : 1e-6;
    write_file("control",
               control_with({moving ? "F 2  XRWM" : "F 2  RWM",
                             "K 1 " + std::to_string(steps) + " " + std::to_string(interval)}));
    const int status = run_noruk_batch();
    const ResultFile continued = read_result_file();
    const std::string stderr_text = read_file("stderr.txt");
    std::filesystem::current_path(home);
    if (status != 0) {
        findings.push_back("the continued run: exit status " + std::to_string(status) + ": " +
                           first_line(stderr_text));
        return;
    }
    if (whole.nodes.empty() || continued.nodes.empty()) {
        findings.push_back("the run of twice the steps or the continued run wrote no result");
        return;
    }
    double speed = 0.0;
    for (const auto& [node, values] : whole.nodes) {
        speed = std::max(speed, std::hypot(values[RES_U], values[RES_V], values[RES_W]));
    }
    // The face fluxes against the largest of any direction: a cell's throughflow (kg/s).
    double throughflow = 0.0;
    for (ResultColumn column : {RES_F1, RES_F2, RES_F3}) {
        double largest = 0.0;
        largest_difference(whole, whole, column, &largest);
        throughflow = std::max(throughflow, largest);
    }
    const std::pair<ResultColumn, const char*> columns[] = {
        {RES_U, "u"},     {RES_V, "v"},   {RES_W, "w"},   {RES_K, "k"},
        {RES_EPS, "eps"}, {RES_F1, "f1"}, {RES_F2, "f2"}, {RES_F3, "f3"}};
    for (const auto& [column, name] : columns) {
        double scale = 0.0;
        const double d = largest_difference(whole, continued, column, &scale);
        if (column <= RES_W) {
            scale = speed;
        } else if (column >= RES_F1) {
            scale = throughflow;
        }
        if (!(d <= fit * scale)) {
            findings.push_back(std::string("continued from the files of T, the run ends at 2T "
                                           "with ") +
                               name +
                               fmt(" off that of one run to 2T by %.3g (largest %.3g, "
                                   "tolerance %.3g of it)",
                                   d, scale, fit));
        }
    }
    const double change = largest_difference(whole, first, RES_U, nullptr);
    if (!(change > 1e-4 * speed)) {
        findings.push_back(fmt("u changes by %.3g m/s from T to 2T (largest speed %.3g m/s): "
                               "a run that read nothing would pass",
                               change, speed));
    }
}

// F 21 (the factor of the pressure term of the face fluxes), F 46 (the pressure force of the
// momentum equations) and F 113 (the face fluxes) choose between forms of one discretisation:
// each value a consistent form of the same pressure force and face flux, so the converged flow
// of a value and that of the default (F 21 1, F 46 1, F 113 0) differ by their truncation error
// alone, which vanishes as the grid is refined. The sweep's grids resolve a metre of water with
// six levels and its width with six cells: the flow of such a grid lies a few per cent of its
// speed off that of the grid halved (the Refined rows), and two forms of the pressure force or
// of the face flux lie within that of each other, where the levels slope and curve most (a bend,
// a bank falling 1:1 across one cell, a centimetre of water over a bank). Tolerance: 5 % of the
// largest speed for u, v and w, 5 % of the largest value for k and epsilon. A pressure
// difference of the wrong sign or weight turns the force of the level gradient that drives the
// flow round the bend or along the bank and moves it by tens of per cent.
void compare_default_variant(const SweepCase& c, Findings& findings) {
    findings.ran("DEFAULTVARIANT");
    const ResultFile changed = read_result_file();
    const ResultFile base = run_variant(c, "default", "F 21 1.0\nF 46 1\nF 113 0", findings);
    if (base.nodes.empty() || changed.nodes.empty()) {
        findings.push_back("the case or its default variant wrote no result");
        return;
    }
    // The default variant's largest speed and values set the scale, as for two runs of one
    // flow; the tolerance is the truncation error, not F 211.
    same_flow(base, changed, 0.05,
              "the converged flow differs from the default variant's:", findings);
}

// The levels of every grid line of xcyc (m), [i][j][k] from 1, the writer's finished grid: the
// file ends with Z levels for each of the X x Y grid lines, i outermost.
std::map<std::tuple<int, int, int>, double> xcyc_levels(int X, int Y, int Z) {
    std::vector<double> numbers;
    for (const std::string& line : lines_of(read_file("xcyc"))) {
        for (double value : numbers_after(line, "")) {
            numbers.push_back(value);
        }
    }
    std::map<std::tuple<int, int, int>, double> levels;
    const std::size_t count = static_cast<std::size_t>(X) * Y * Z;
    if (numbers.size() < count) {
        return levels;
    }
    std::size_t n = numbers.size() - count;
    for (int i = 1; i <= X; i++) {
        for (int j = 1; j <= Y; j++) {
            for (int k = 1; k <= Z; k++) {
                levels[{i, j, k}] = numbers[n++];
            }
        }
    }
    return levels;
}

// G 23 under a moving surface. Each record names a box of grid lines i1..i2, j1..j2 whose levels
// 1..L stay where the start grid laid them (a later record wins where boxes overlap): the bed
// and the levels of a structure or a layer fixed in space do not ride on the water. The start
// grid is that of the case run for no step; the grid of the end is the xcyc the run wrote.
// Tolerance: 2e-5 m, two units of xcyc's fifth decimal, one of each file's rounding. The other
// levels of the same lines, and every level above the bed outside the boxes, stretch with the
// water: where the surface of a line moved by more than 1e-3 m, its level L + 1 (outside: its
// level 2) must have moved by more than the tolerance, or the box holds lines it should free.
void compare_held_levels(const SweepCase& c, const Setting& s, Findings& findings) {
    findings.ran("HELDLEVELS");
    const auto [X, Y, Z, sizes] = grid_sizes(s);
    (void)sizes;
    const auto end = xcyc_levels(X, Y, Z);
    const std::filesystem::path home = std::filesystem::current_path();
    const long interval = static_cast<long>(s.control.value("K 1", 1, 10000.0));
    run_variant(c, "start", "K 1 0 " + std::to_string(interval), findings);
    std::filesystem::current_path("start");
    const auto start = xcyc_levels(X, Y, Z);
    std::filesystem::current_path(home);
    if (end.empty() || start.empty()) {
        findings.push_back("xcyc of the run or of its start holds no grid");
        return;
    }
    std::map<std::pair<int, int>, int> held; // the held level of each line in a box
    for (const std::vector<double>& box : s.control.all("G 23")) {
        if (box.size() < 5) {
            continue;
        }
        for (int i = static_cast<int>(box[0]); i <= static_cast<int>(box[1]); i++) {
            for (int j = static_cast<int>(box[2]); j <= static_cast<int>(box[3]); j++) {
                const int level = static_cast<int>(box[4]);
                held[{i, j}] = level >= Z ? 1 : level;
            }
        }
    }
    constexpr double ROUNDING = 2e-5; // m
    int reported = 0;
    int moved = 0;
    for (int i = 1; i <= X; i++) {
        for (int j = 1; j <= Y; j++) {
            const auto h = held.find({i, j});
            const int level = h == held.end() ? 1 : h->second;
            for (int k = 1; k <= level; k++) {
                const double shift = end.at({i, j, k}) - start.at({i, j, k});
                if (!(std::fabs(shift) <= ROUNDING) && reported++ < 3) {
                    findings.push_back(fmt("G 23: level %.0f of grid line (%.0f, ", k, i) +
                                       fmt("%.0f) moved by %.5f m, held at its start", j, shift));
                }
            }
            const double surface = end.at({i, j, Z}) - start.at({i, j, Z});
            const double free = end.at({i, j, level + 1}) - start.at({i, j, level + 1});
            if (std::fabs(surface) > 1e-3) {
                moved++;
                if (!(std::fabs(free) > ROUNDING) && reported++ < 3) {
                    findings.push_back(
                        fmt("G 23: level %.0f of grid line (%.0f, ", level + 1, i) +
                        fmt("%.0f) stays while the surface moves by %.4f m", j, surface));
                }
            }
        }
    }
    if (moved == 0) {
        findings.push_back("no surface moved by 1 mm: the row cannot tell a held level from a "
                           "free one");
    }
}

// The bed change of a bed-change loop converges as the step shrinks: the same run with half the
// step (twice the steps, the same simulated time) moves a bed volume within 15 % of the case's,
// and within the resolution of koosurf. The coupling of flow, suspension and bed is first order
// in time: halving a step of 1 s changes the bed of 10 s of flood over one sand by 2 to 4 %,
// over three sizes, whose active layer sorts itself a step late, by up to 13 %. A bed change
// that hangs on the step (erosion held to one active layer a step) doubles.
void compare_halved_step(const SweepCase& c, const Setting& s, Findings& findings) {
    findings.ran("HALVEDSTEP");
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
constexpr double MIRROR_SPEED = 0.01;  // of the mean velocity
constexpr double MIRROR_LEVEL = 0.001; // m

void compare_mirror(const Setting& s, Findings& findings) {
    findings.ran("MIRROR");
    const ResultFile result = read_result_file();
    const Grid grid = read_koosurf();
    if (grid.empty() || result.nodes.empty()) {
        findings.push_back("no 'result' or 'koosurf' to compare across the centre line");
        return;
    }
    const int X = result.xnumber;
    const int Y = result.ynumber;
    const Geometry g =
        geometry(grid, grid.rbegin()->first.first, grid.rbegin()->first.second, s.outletlevel);
    const double meanspeed = s.inflow / std::max(g.width * g.depth, 1e-9); // m/s
    double level = 0.0;
    std::string levelat;
    for (const auto& [point, p] : grid) {
        const auto [i, j] = point;
        const double d =
            std::fabs(p.level - grid.at({i, grid.rbegin()->first.second + 1 - j}).level);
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

// Concentrations of conres.new by cell (i, j, k), the first value of each record.
std::map<std::tuple<int, int, int>, double> read_conres_first_values() {
    std::map<std::tuple<int, int, int>, double> cells;
    for (const ConresRecord& r : read_conres()) {
        if (!r.values.empty()) {
            cells[{r.i, r.j, r.k}] = r.values[0];
        }
    }
    return cells;
}

// F 151 4 and 5 with the loop of F 37 1 cut the columns whose water is shallower than the F 151
// depth off their neighbours: they exchange sediment only with their bed (and, in the first and
// last cross-sections, through the ends of the grid). Sediment fed through the inflow (0.01, ten
// times the load of the channel's own bed) cannot reach a cut column of the cross-sections 3 to
// X-1, so their concentrations stay those of the clear-water case within 1 % of the largest of
// them: the feed reaches them only through the bed it lays in the channel and the flow over it
// (0.3 % on the shallow banks). Sideways mixing with the channel beside the bank, whose water
// holds a tenth of the bank's concentration, moves them by 2 % and more.
constexpr double CUT_COLUMN_SHARE = 0.01;
const char* const FED_BANKS_TIMEI = "I 0 1.5 1.5 1.0 1.0 0.01\nI 1000 1.5 1.5 1.0 1.0 0.01\n";

void compare_fed_inflow(const SweepCase& c, const Setting& s, Findings& findings) {
    findings.ran("FEDINFLOW");
    const double least = s.control.value("F 151", 1, -1.0);
    const Grid grid = read_koosurf();
    const auto clear = read_conres_first_values();
    if (!(least > 0.0) || grid.empty() || clear.empty()) {
        findings.push_back("no F 151 depth, koosurf or conres.new for the cut columns");
        return;
    }
    SweepCase fed = c;
    fed.timei = FED_BANKS_TIMEI;
    const std::filesystem::path home = std::filesystem::current_path();
    run_variant(fed, "fed", "", findings);
    std::filesystem::current_path(home / "fed");
    const auto fedcells = read_conres_first_values();
    std::filesystem::current_path(home);
    const int xnumber = grid.rbegin()->first.first;
    const int ynumber = grid.rbegin()->first.second;
    double largest = 0.0;
    double difference = 0.0;
    std::string at;
    int cut = 0;
    for (int i = 3; i <= xnumber - 1; i++) {
        for (int j = 2; j <= ynumber; j++) {
            double depth = 0.0;
            for (auto [a, b] : {std::pair{i - 1, j - 1}, {i, j - 1}, {i, j}, {i - 1, j}}) {
                depth += 0.25 * (grid.at({a, b}).level - grid.at({a, b}).bed);
            }
            if (!(depth < least)) {
                continue;
            }
            cut++;
            for (const auto& [cell, value] : clear) {
                if (std::get<0>(cell) != i || std::get<1>(cell) != j) {
                    continue;
                }
                const auto other = fedcells.find(cell);
                const double d =
                    other == fedcells.end() ? INFINITY : std::fabs(other->second - value);
                largest = std::max(largest, std::fabs(value));
                if (!(d <= difference)) {
                    difference = d;
                    at = fmt("(%.0f, %.0f, ", i, j) + fmt("%.0f)", std::get<2>(cell));
                }
            }
        }
    }
    if (cut == 0) {
        findings.push_back("no column is shallower than the F 151 depth: nothing is cut");
    } else if (!(difference <= CUT_COLUMN_SHARE * largest)) {
        findings.push_back("a fed inflow moves the concentration of cut cell " + at +
                           fmt(" by %.4g (largest in the cut columns %.4g)", difference, largest));
    }
}

// ---- The reference point and the residual limit of the surface update (G 6) ----

// The grid-point levels of the case run again in a subdirectory with further changes.
Grid koosurf_of_variant(const SweepCase& c, const std::string& directory, const std::string& extra,
                        Findings& findings) {
    run_variant(c, directory, extra, findings);
    const std::filesystem::path home = std::filesystem::current_path();
    std::filesystem::current_path(home / directory);
    const Grid grid = read_koosurf();
    std::filesystem::current_path(home);
    return grid;
}

// The surface that the run starts from: the case for one iteration under a surface that stays.
Grid start_surface(const SweepCase& c, Findings& findings) {
    return koosurf_of_variant(c, "start", "F 36 0\nK 1 1 100000", findings);
}

// The pressure of the top cells fixes the surface only relative to one point: the update sets
// every level from its pressure excess over the reference point's, and the reference point
// keeps the level it started with. Wherever G 6 puts that point, the settled surface has the
// same shape: the levels less the level of the reference point agree with those of the run
// without G 6 (whose reference point is the middle of the outlet) within a tenth of the fall of
// the surface along the channel (5 mm here). The surface moving after every iteration (F 36 2)
// settles 1.5 mm higher or lower with another reference point, and a depth that differs by that
// much changes the friction slope by a few tenths of a millimetre over the reach; the levels of
// the last two cross-sections, where the pressure of the outflow end bends the surface by a
// few tenths of a millimetre more, are left out. The reference point itself stands at its
// start level within 0.1 mm (koosurf is written to the micrometre). A point taken from other
// indices, or a level measured from another point, moves the reference point off its start
// level by the difference of the start and the settled surface (1.4 mm at the upstream end
// here), or bends the shape.
constexpr double SHAPE_SHARE = 0.1;
constexpr double REFERENCE_TOLERANCE = 1e-4; // m

void compare_reference_point(const SweepCase& c, const Setting& s, Findings& findings) {
    findings.ran("REFERENCE");
    const Grid row = read_koosurf();
    const int i = static_cast<int>(s.control.value("G 6", 0, 0.0));
    const int j = static_cast<int>(s.control.value("G 6", 1, 0.0));
    const Grid start = start_surface(c, findings);
    const Grid plain = koosurf_of_variant(c, "plain", "-G 6", findings);
    if (row.empty() || start.empty() || plain.empty() || row.count({i, j}) == 0) {
        findings.push_back("no koosurf of the row, its start or its run without G 6, or no "
                           "G 6 point in it");
        return;
    }
    const double at = row.at({i, j}).level;
    if (!(std::fabs(at - start.at({i, j}).level) <= REFERENCE_TOLERANCE)) {
        findings.push_back(fmt("the reference point (%.0f, ", i) + fmt("%.0f) of G 6 ", j) +
                           fmt("moved from its start level %.4f m", start.at({i, j}).level) +
                           fmt(" to %.4f m", at));
    }
    const double plainat = plain.at({i, j}).level;
    const int X = plain.rbegin()->first.first;
    const int middle = plain.rbegin()->first.second / 2 + 1;
    const double fall = plain.at({1, middle}).level - plain.at({X, middle}).level;
    double largest = 0.0;
    std::string where;
    for (const auto& [point, p] : row) {
        if (point.first > X - 2) {
            continue;
        }
        const auto other = plain.find(point);
        const double d = other == plain.end()
                             ? INFINITY
                             : std::fabs((p.level - at) - (other->second.level - plainat));
        if (!(d <= largest)) {
            largest = d;
            where = fmt("(%.0f, ", point.first) + fmt("%.0f)", point.second);
        }
    }
    if (!(largest <= SHAPE_SHARE * std::fabs(fall))) {
        findings.push_back("the settled surface relative to the reference point differs from "
                           "the run's without G 6 at grid point " +
                           where + fmt(" by %.2f mm", 1000.0 * largest) +
                           fmt(" (fall %.2f mm)", 1000.0 * fall));
    }
}

// The periodic update of K 1 waits for the largest residual to fall below G 6's fifth value: a
// limit that the residuals never reach keeps the start surface to the digit (koosurf's 1e-6 m)
// whatever the pressure of the top cells says; an update made above the limit moves the
// levels by millimetres at least (the backwater start lies that far from the pressure levels).
constexpr double START_SURFACE_TOLERANCE = 2e-6; // m

void compare_start_surface(const SweepCase& c, Findings& findings) {
    findings.ran("UNMOVED");
    const Grid row = read_koosurf();
    const Grid start = start_surface(c, findings);
    if (row.empty() || start.empty()) {
        findings.push_back("no koosurf of the row or of its start");
        return;
    }
    double largest = 0.0;
    std::string where;
    for (const auto& [point, p] : row) {
        const auto other = start.find(point);
        const double d = other == start.end() ? INFINITY : std::fabs(p.level - other->second.level);
        if (!(d <= largest)) {
            largest = d;
            where = fmt("(%.0f, ", point.first) + fmt("%.0f)", point.second);
        }
    }
    if (!(largest <= START_SURFACE_TOLERANCE)) {
        findings.push_back("the surface moved although the residual never fell below G 6's "
                           "limit: grid point " +
                           where + fmt(" by %.3f mm", 1000.0 * largest));
    }
}

} // namespace

// The two blocks mirrored about y = 1.5 m (BranchRight) against the blocks as laid (Branch): the
// grid, the joint and the flow mirror, so cell (i, j, k) of the one carries the velocities of
// cell (i, Y + 2 - j, k) of the other, v with its sign turned, and the same k. The two joints
// are different code (the right side of the first block against its left side, the maps and
// the faces across each); what the iteration leaves between two mirrored answers is the
// per cent of the mean velocity of MIRROR_SPEED (the point sweeps run from one bank to the
// other). A joint side that takes its face, its area or its neighbour from the wrong side turns
// the flow through it by more.
void compare_mirrored_blocks(const SweepCase& c, Findings& findings) {
    findings.ran("MIRROREDBLOCKS");
    const ResultFile right = read_result_file();
    SweepCase left = c;
    left.base = Base::Branch;
    const ResultFile laid = run_variant(left, "leftbank", "", findings);
    if (right.nodes.empty() || laid.nodes.empty()) {
        findings.push_back("no 'result' of the two blocks to mirror");
        return;
    }
    const int X = right.xnumber, Y = right.ynumber, Z = right.znumber;
    const double mean = 1.5 / (3.0 * 1.0); // m/s, Q / (B h) of either block
    int reported = 0;
    const char* names[] = {"u", "v", "w"};
    for (int i = 2; i <= X; i++) {
        for (int j = 2; j <= Y; j++) {
            for (int k = 2; k <= Z; k++) {
                const double sign[3] = {1.0, -1.0, 1.0};
                for (int q = 0; q < 3; q++) {
                    const auto column = static_cast<ResultColumn>(q);
                    const double a = right.at(i, j, k, column);
                    const double b = sign[q] * laid.at(i, Y + 2 - j, k, column);
                    if (!(std::fabs(a - b) <= MIRROR_SPEED * mean) && reported++ < 3) {
                        findings.push_back(std::string(names[q]) +
                                           fmt(" of cell (%.0f, %.0f, ", i, j) +
                                           fmt("%.0f) is %.4f m/s, ", k, a) +
                                           fmt("mirrored across the joint %.4f m/s", b));
                    }
                }
            }
        }
    }
}

// F 7 X reads the finished grid, koosurf and xcyc, over the grid of koordina. The case run again
// with F 7 X on the files its first run wrote, over the koordina of a straight channel of the
// same sizes (3 m wide, cross-sections 1 m apart): only the grid read back can make that the
// grid of the case, and the same grid gives the same converged flow within F 211 (the files
// keep the grid to the micrometre). A run that keeps the koordina computes a straight channel.
void compare_finished_grid(const SweepCase& c, const Setting& s, Findings& findings) {
    findings.ran("FINISHEDGRID");
    const ResultFile first = read_result_file();
    const std::filesystem::path home = std::filesystem::current_path();
    std::filesystem::create_directory("finishedgrid");
    std::filesystem::current_path("finishedgrid");
    lay_out(c, "F 7 X");
    write_reach(Reach{first.xnumber, first.ynumber, first.xnumber - 1.0, 3.0, 0.0});
    for (const char* name : {"koosurf", "xcyc"}) {
        write_file(name, read_file((home / name).string()));
    }
    const int status = run_noruk_batch();
    if (status != 0) {
        findings.push_back("F 7 X: exit status " + std::to_string(status) + ": " +
                           first_line(read_file("stderr.txt")));
    }
    const ResultFile again = read_result_file();
    std::filesystem::current_path(home);
    same_flow(
        first, again, s.control.value("F 211", 0, 0.001),
        "the flow on the finished grid read back (F 7 X) differs from the first run's:", findings);
}

// G 3 and the number of levels: the reach of uniform flow on a finer vertical grid (the bed cell
// as thick, the levels above it halved) against the same reach on the 11 levels of its base.
// The same flow is resolved better, not changed: the shear velocity of the momentum balance
// agrees within 3 % (the bed cell, which carries the wall law, is the same; its neighbours
// resolve the log layer's curvature a little better), and the velocity at the centre of each
// coarse cell above the bed cell lies within 2 % of the mean velocity of the fine profile
// there (linear between the fine cells' centres). Central differences of second order on cells
// of 5 to 15 % of the depth miss a log profile by (dz / z)^2 u* / (24 kappa), under 0.5 % of the
// mean velocity at 0.065 h and less above; the wall law's bed cell and the wake add as much
// again. A grid whose levels are not those of G 3, or a profile that depends on how many
// levels carry it, moves the velocities by several per cent.
void compare_coarser_levels(const SweepCase& c, const Setting& s, Findings& findings) {
    findings.ran("COARSERLEVELS");
    auto column = [](const Setting& setting, const ResultFile& result) {
        FlowRun f;
        f.result = result;
        f.grid = read_koosurf();
        f.X = result.xnumber;
        f.Y = result.ynumber;
        f.Z = result.znumber;
        return uniform_column(setting, f);
    };
    const UniformColumn fine = column(s, read_result_file());
    SweepCase plain = c;
    plain.changes = "";
    const ResultFile coarseresult = run_variant(plain, "coarse", "", findings);
    const std::filesystem::path home = std::filesystem::current_path();
    std::filesystem::current_path("coarse");
    const UniformColumn coarse = column(read_setting(), coarseresult);
    std::filesystem::current_path(home);
    if (fine.u.size() < 2 || coarse.u.size() < 2) {
        findings.push_back("no middle column of the developed reach on both grids");
        return;
    }
    if (!(std::fabs(fine.ustar / coarse.ustar - 1.0) <= 0.03)) {
        findings.push_back(fmt("shear velocity %.4f m/s on the finer levels, %.4f m/s on the "
                               "coarser ones",
                               fine.ustar, coarse.ustar));
    }
    for (std::size_t n = 1; n < coarse.z.size(); n++) {
        const double z = coarse.z[n];
        std::size_t above = 1;
        while (above + 1 < fine.z.size() && fine.z[above] < z) {
            above++;
        }
        const double share =
            std::clamp((z - fine.z[above - 1]) / (fine.z[above] - fine.z[above - 1]), 0.0, 1.0);
        const double u = fine.u[above - 1] + share * (fine.u[above] - fine.u[above - 1]);
        if (!(std::fabs(coarse.u[n] - u) <= 0.02 * fine.meanspeed)) {
            findings.push_back(
                fmt("u = %.4f m/s at %.3f m above the bed on the coarser levels, ", coarse.u[n],
                    z) +
                fmt("%.4f m/s on the finer ones (mean velocity %.4f m/s)", u, fine.meanspeed));
            return;
        }
    }
}

// ---- A value that changes the path, not the answer ----

// Compare::Variant. The row again with the changes of its `variant`: a value that only changes
// how a force enters the equations (implicitly or explicitly, linearised by one factor or
// another) leaves the converged flow as it is. Tolerance: 1e-3 of the largest value. The face
// fluxes of the collocated grid interpolate the pressure with the centre coefficient of the
// momentum equations (momentum interpolation), which an implicit force raises: the converged
// fields differ by a third difference of the pressure times that change, a few 1e-4 of the
// values where a force sets in over one cross-section (and each iteration stops at F 211).
// A force put in by half or with the wrong sign moves the flow by per cents.
void compare_variant(const SweepCase& c, const Setting& s, Findings& findings) {
    findings.ran("VARIANT");
    const ResultFile first = read_result_file();
    const ResultFile second = run_variant(c, "variant", c.variant, findings);
    if (second.nodes.empty()) {
        findings.push_back("the variant wrote no result to compare with");
        return;
    }
    // Only two converged flows are the same answer.
    const std::string said = read_file("variant/stderr.txt");
    if (said.find("Not converged") != std::string::npos) {
        findings.push_back(std::string("with ") + c.variant +
                           " the run did not converge: " + first_line(said));
    }
    constexpr double PATH_TOLERANCE = 1e-3; // of the largest value
    same_flow(first, second, PATH_TOLERANCE,
              std::string("with ") + c.variant + " the converged flow differs:", findings);
}

SweepVerdict run_sweep_case(const SweepCase& c) {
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
        } else if (c.compare == Compare::Plain) {
            compare_plain(c, s, findings);
        } else if (c.compare == Compare::Refined) {
            compare_refined(c, findings);
        } else if (c.compare == Compare::FedInflow) {
            compare_fed_inflow(c, s, findings);
        } else if (c.compare == Compare::MirroredBlocks) {
            compare_mirrored_blocks(c, findings);
        } else if (c.compare == Compare::FinishedGrid) {
            compare_finished_grid(c, s, findings);
        } else if (c.compare == Compare::CoarserLevels) {
            compare_coarser_levels(c, s, findings);
        } else if (c.compare == Compare::Reference) {
            compare_reference_point(c, s, findings);
        } else if (c.compare == Compare::Unmoved) {
            compare_start_surface(c, findings);
        } else if (c.compare == Compare::Continued) {
            compare_continued(c, s, findings);
        } else if (c.compare == Compare::DefaultVariant) {
            compare_default_variant(c, findings);
        } else if (c.compare == Compare::HeldLevels) {
            compare_held_levels(c, s, findings);
        } else if (c.compare == Compare::Variant) {
            compare_variant(c, s, findings);
        }
        compare_boxes_halved_step(c, s, findings);
        compare_rerun(c, s, findings);
    }
    return {findings.faults, findings.checks};
}
