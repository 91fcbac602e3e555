// The projects a case starts from, the project's own files read back, the case as the program
// sees it, and the project laid out for the run.
#include "sweepcase.h"

namespace sweep {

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

// The meander of Base::Meander: its grid and bends for make_meander.py, and the sediment loop
// over its converged flood.
const char* const MEANDER_GRID = "25 9 5";

const char* const MEANDER_BENDS = "--bends 2 --radius 70 --bend-angle 120 --length 600";

const char* const MEANDER_SEDIMENT = "G 1 25 9 5 2\n"
                                     "S 1 0.0005 0.06\n"
                                     "S 2 0.0002 0.025\n"
                                     "B 0 0 0 0 0\n"
                                     "+N 0 1 0.5\n"
                                     "+N 0 2 0.5\n"
                                     "F 41 1.0\n"
                                     "F 37 2\n"
                                     "F 33 10.0 5\n"
                                     "K 1 10 10000\n"
                                     "F 2  XRIS\n";

// The flood and its outlet level held, both sands fed at 0.001 (volume fractions).
const char* const MEANDER_TIMEI =
    "I 0 150 150 -1 -1 0.001 0.001\nI 10000 150 150 -1 -1 0.001 0.001\n";

// The channel at its own 1.5 m3/s over the same sand, the bank points raised (below).
const char* const BANKS = "S 1 0.0001 0.005\n"
                          "B 0 0 0 0 0\n"
                          "F 41 1.0\n"
                          "F 37 2\n"
                          "F 33 1.0 5\n"
                          "F 2  IS\n";

const char* const BANKS_TIMEI = "I 0 1.5 1.5 1.0 1.0 0\nI 1000 1.5 1.5 1.0 1.0 0\n";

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

// The sand reach on 7 grid points across, whose bed rises towards the left bank (SAND_BANK_REACH):
// the inflow spread over its six columns.
const Reach SAND_BANK_REACH{41, 7, 200.0, 3.0, 0.03125, 0.6};

const char* const SAND_BANK = "G 1 41 7 12 1\n"
                              "-G 7\n"
                              "+G 7 0 1 2 7 2 12 0 0 1.5 0.0 0.0 0.0\n"
                              "+G 7 1 -1 2 7 2 12 0 0 1.5 0.0 0.0 0.0\n";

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

// ---- The bend and the two-block grid (their geometry in sweepcase.h) ----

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

constexpr int BRANCH_FIRST = 21; // the last cross-section of the first block

constexpr int BRANCH_LINKED = 16; // the first cross-section whose left bank the joint opens

BaseProject base_project(Base base) {
    switch (base) {
    case Base::Channel:
        return {"channel", "", nullptr, NAN, ""};
    case Base::Channel2D:
        return {"channel2d", "", nullptr, NAN, ""};
    case Base::TurnedChannel:
        return {"channel", "", nullptr, NAN, ""};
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
    case Base::SandBank:
        return {"channel",       std::string(UNIFORM) + SAND + SAND_BANK, nullptr, NAN, "",
                &SAND_BANK_REACH};
    case Base::Bend:
        return {"channel", BEND_CONTROL, nullptr, NAN, ""};
    case Base::Branch:
        return {"channel", BRANCH_CONTROL, nullptr, NAN, ""};
    case Base::BranchRight:
        return {"channel", BRANCH_RIGHT_CONTROL, nullptr, NAN, ""};
    case Base::Duct:
        return {"channel", DUCT_CONTROL, nullptr, NAN, "", &DUCT_REACH};
    case Base::Meander:
        return {"meander", MEANDER_SEDIMENT, MEANDER_TIMEI, NAN, ""};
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

std::string fmt(const char* pattern, double a, double b, double c) {
    char text[256];
    std::snprintf(text, sizeof text, pattern, a, b, c);
    return text;
}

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
    // round a sharp corner, which it leaves in an eddy along the inner bank: an obstacle from
    // the closed end over the first two widths of the joined block. On the two blocks of 6
    // cells across, the slow water along the inner bank (k 4) regains 0.3 of the outer bank's
    // speed 9 cells after the seam under the power law and 12 under QUICK, whose weaker
    // numerical diffusion lets the eddy run on (its back-flow reaches 6 cells), with w up to
    // 0.054 m/s there against a tenth of the mean speed of 0.05: one width left the power
    // law's w at 0.99 of that bound.
    const int width = static_cast<int>(c.value("G 1", 1, 0.0)) - 1; // cells across
    for (const auto& w : c.all("W 3")) {
        for (std::size_t n = 1; n + 1 < w.size(); n += 2) {
            s.joints.push_back({static_cast<int>(w[n]), static_cast<int>(w[n + 1])});
            s.obstacles.push_back({s.joints.back()[0], s.joints.back()[0] + 2 * width, 1, 1000});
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
        for (int j = 1; j <= r.points; j++) {
            const double y = r.width * (j - 1) / (r.points - 1);
            const double bed = r.drop * (1.0 - x / r.length) + r.rise * (y / r.width - 0.5);
            text += std::to_string(i) + " " + std::to_string(j) + " " + fmt("%.6f ", x) +
                    fmt("%.6f ", y) +
                    (conduit ? fmt("%.6f %.6f\n", bed, bed + 1.0) : fmt("%.6f\n", bed));
        }
    }
    write_file("koordina", text);
}

// The koordina of the project turned by `degrees` (to the left) about its first point: the
// levels stay, the plan turns.
void turn_koordina(double degrees) {
    const double angle = degrees * std::acos(-1.0) / 180.0;
    const double c = std::cos(angle), sn = std::sin(angle);
    std::string text;
    double x0 = NAN, y0 = NAN;
    for (const std::string& line : lines_of(read_file("koordina"))) {
        std::istringstream in(line);
        int i = 0, j = 0;
        double x = 0.0, y = 0.0;
        if (!(in >> i >> j >> x >> y)) {
            text += line + "\n";
            continue;
        }
        if (std::isnan(x0)) {
            x0 = x;
            y0 = y;
        }
        std::string rest;
        std::getline(in, rest);
        const double dx = x - x0, dy = y - y0;
        text += std::to_string(i) + " " + std::to_string(j) + fmt(" %.6f", x0 + c * dx - sn * dy) +
                fmt(" %.6f", y0 + sn * dx + c * dy) + rest + "\n";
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

// The rows of a base for the time-dependent loops carry the inflow concentration of each size
// behind the five numbers of an I row. The quasi-steady method (F 37 0) reads none: a row that
// kept them would stand with a value too many.
std::string rows_read(const char* timei) {
    if (read_control().value("F 37", 0, 0.0) != 0.0) {
        return timei;
    }
    std::string text;
    for (const std::string& line : lines_of(timei)) {
        std::istringstream in(line);
        std::string word;
        in >> word;
        if (word != "I") {
            text += line + "\n";
            continue;
        }
        std::string row = "I";
        for (int n = 0; n < 5 && in >> word; n++) {
            row += " " + word;
        }
        text += row + "\n";
    }
    return text;
}

// A start field of the suspension: the start-value file conres with every cell the writer
// saves (i = 1..x+1, j = 1..y+1, k = 2..z), the ghost cells of the ends and banks among them,
// at one concentration of each size, in the layout of conres.new. A user who starts a reach from
// a uniform suspension writes such a file; the banks' ghost cells then hold sediment, which
// no transport across a wall may draw into the grid.
void write_start_field(const ControlFile& control, double concentration) {
    const std::vector<double> sizes = control.all("G 1").back();
    const int X = static_cast<int>(sizes[0]), Y = static_cast<int>(sizes[1]),
              Z = static_cast<int>(sizes[2]), N = static_cast<int>(sizes[3]);
    std::string text = "Concentrations in volume fractions.\n i, j, k, concentration(size):\n\n";
    for (int i = 1; i <= X + 1; i++) {
        for (int j = 1; j <= Y + 1; j++) {
            for (int k = 2; k <= Z; k++) {
                text += fmt("%.0f ", i) + fmt("%.0f ", j) + fmt("%.0f ", k) +
                        fmt("%e ", N * concentration);
                for (int n = 1; n <= N; n++) {
                    text += fmt("%e ", concentration);
                }
                text += "\n";
            }
        }
    }
    write_file("conres", text);
}

// The bed of koordina stepped down by `step` (m; up where negative) downstream of the middle
// grid line: the columns between it and the next carry the step as their slope along the
// channel.
void step_koordina(double step) {
    int xnumber = 0;
    std::string text;
    for (const std::string& line : lines_of(read_file("koordina"))) {
        int i = 0, j = 0;
        double x = 0.0, y = 0.0, bed = 0.0;
        if (std::sscanf(line.c_str(), "%d %d %lf %lf %lf", &i, &j, &x, &y, &bed) == 5) {
            xnumber = std::max(xnumber, i);
        }
    }
    for (const std::string& line : lines_of(read_file("koordina"))) {
        int i = 0, j = 0;
        double x = 0.0, y = 0.0, bed = 0.0;
        if (std::sscanf(line.c_str(), "%d %d %lf %lf %lf", &i, &j, &x, &y, &bed) == 5) {
            text += std::to_string(i) + " " + std::to_string(j) + " " + fmt("%.6f ", x) +
                    fmt("%.6f ", y) + fmt("%.6f\n", i > xnumber / 2 ? bed - step : bed);
        }
    }
    write_file("koordina", text);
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
    if (c.base == Base::TurnedChannel) {
        turn_koordina(30.0);
    }
    if (c.base == Base::Branch || c.base == Base::BranchRight) {
        write_branch(c.base == Base::BranchRight);
    }
    if (c.base == Base::Meander) {
        // The reduced meander replaces the example's files, its flood converged where the
        // case runs; the case's changes then apply to its control.
        converge_meander(".", MEANDER_GRID, MEANDER_BENDS);
        write_file("control",
                   changed_control(read_file("control"),
                                   lines_of(base.changes + "\n" + c.changes + "\n" + extra)));
    }
    const std::string options = read_control().last_text("F 7");
    if (options.find_first_of("DJ") != std::string::npos) {
        thin_koordina(options.find('D') != std::string::npos,
                      options.find('J') != std::string::npos);
    }
    if (c.timei != nullptr) {
        write_file("timei", c.timei);
    } else if (base.timei != nullptr) {
        write_file("timei", rows_read(base.timei));
    }
    if (c.interpol != nullptr) {
        write_file("interpol", c.interpol);
    }
    if (!std::isnan(base.banklevel)) {
        raise_bank_points(base.banklevel);
    }
    if (c.bedstep != 0.0) {
        step_koordina(c.bedstep);
    }
    if (c.columnks > 0.0) {
        write_column_roughness(c.columnks);
    }
    if (c.startconc > 0.0) {
        write_start_field(read_control(), c.startconc);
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
    s.sandbank = c.base == Base::SandBank;
    s.bend = c.base == Base::Bend;
    s.duct = c.base == Base::Duct;
    add_surface_monitors(s);
    add_sediment_monitors(s);
    return s;
}

// ---- What the set-up's data sets put into the files of the run ----

// G 16: within a box of grid lines the levels stand at the record's percentages of the depth,
// k = b + p_k / 100 (t - b) between the bed b and the surface t of the grid line, and outside
// every box at those of G 3: the distribution belongs to its box and to no other column.
// Tolerance 3e-5 m: three units of the fifth decimal that xcyc prints.
void check_column_distributions(const Setting& s, const FlowRun& f, Findings& findings) {
    const auto boxes = s.control.all("G 16");
    const auto distribution = s.control.all("G 3");
    const int X = f.X, Y = f.Y, Z = f.Z;
    if (boxes.empty() || distribution.empty() || s.twodim || !f.haveresult || Z < 2) {
        return;
    }
    findings.ran(SETUPDATA);
    const auto levels = xcyc_levels(X, Y, Z);
    if (levels.empty()) {
        findings.push_back("G 16: no levels in xcyc to read the column distributions from");
        return;
    }
    double worst = 0.0;
    std::string where;
    for (int i = 1; i <= X; i++) {
        for (int j = 1; j <= Y; j++) {
            std::vector<double> percent = distribution.back();
            for (const std::vector<double>& box : boxes) { // a later record wins
                if (box.size() == static_cast<std::size_t>(4 + Z) && i >= box[0] && i <= box[1] &&
                    j >= box[2] && j <= box[3]) {
                    percent.assign(box.begin() + 4, box.end());
                }
            }
            const double bed = levels.at({i, j, 1});
            const double top = levels.at({i, j, Z});
            for (int k = 1; k <= Z; k++) {
                const double d =
                    std::fabs(levels.at({i, j, k}) - (bed + percent[k - 1] / 100.0 * (top - bed)));
                if (d > worst) {
                    worst = d;
                    where = fmt("(%.0f, %.0f, ", i, j) + fmt("%.0f)", k);
                }
            }
        }
    }
    if (worst > 3e-5) {
        findings.push_back("G 16: the grid line " + where + fmt(" stands %.3g m", worst) +
                           " off the percentage of the depth its column's distribution gives");
    }
}

// G 9: the last line "Specifice energy for section c = E" of boogie against the same mean over
// the faces of grid line c recomputed from the files: the velocity head F^2 / (rho^2 A^2 2 g)
// (m) plus the face's pressure, the mean of the cells on either side (N/m2), weighted by the face
// area A. The faces of a column between the points j-1 and j of the straight section are its
// width times its mean depth in koosurf times the share of G 3 between the levels k-1 and k.
// Tolerance: a hundredth of the velocity head (the run logs its last inner iteration, `result`
// the fields after it, both converged to 1e-4) plus the seven digits the log prints.
void check_energy_section(const Setting& s, const FlowRun& f, Findings& findings) {
    const int section = static_cast<int>(s.control.value("G 9", 0, 0.0));
    const auto distribution = s.control.all("G 3");
    if (section <= 0 || s.twodim || !f.haveresult || distribution.empty() ||
        !s.control.all("G 16").empty()) {
        return;
    }
    findings.ran(SETUPDATA);
    double logged = NAN;
    for (const std::string& line : lines_of(read_file("boogie"))) {
        const std::vector<double> v = numbers_after(line, "Specifice energy for section");
        if (v.size() == 2 && static_cast<int>(v[0]) == section) {
            logged = v[1];
        }
    }
    if (std::isnan(logged)) {
        findings.push_back(fmt("G 9: boogie logs no specific energy for section %.0f", section));
        return;
    }
    const std::vector<double>& percent = distribution.back();
    const double g = 9.81;
    double energy = 0.0, area = 0.0, head = 0.0;
    for (int j = 2; j <= f.Y; j++) {
        const GridPoint& a = f.grid.at({section, j - 1});
        const GridPoint& b = f.grid.at({section, j});
        const double width = std::hypot(b.x - a.x, b.y - a.y);
        const double depth = 0.5 * (a.level - a.bed + b.level - b.bed);
        for (int k = 2; k <= f.Z; k++) {
            const double A = width * depth * (percent[k - 1] - percent[k - 2]) / 100.0;
            const double U = f.result.at(section, j, k, RES_F1) / (RHO * A);
            const double p =
                0.5 * (f.result.at(section, j, k, RES_P) + f.result.at(section + 1, j, k, RES_P));
            energy += A * (U * U / (2.0 * g) + p);
            head += A * U * U / (2.0 * g);
            area += A;
        }
    }
    const double recomputed = energy / area;
    const double tolerance = 0.01 * head / area + 1e-6 * std::fabs(recomputed);
    if (!(std::fabs(logged - recomputed) <= tolerance)) {
        findings.push_back(
            fmt("G 9: the log gives section %.0f a specific energy of %.7g", section, logged) +
            fmt(", the files %.7g (velocity head %.3g m)", recomputed, head / area));
    }
}

// G 14: the last dump of each named cell, its coefficients and source with the values of the
// cell and its six neighbours, is the cell's own equation: a_P phi_P = sum a_nb phi_nb + b,
// within a thousandth of the largest term (the dump follows the solver's sweeps, converged to
// 1e-4). The values it names are those of the files: phi_P and each phi_nb are the field of the
// equation in `result` at the cell and at the neighbour the line names (e: i-1, w: i+1, s: j-1,
// n: j+1, b: k-1, t: k+1), within a thousandth of the field's largest value there, and the
// fluxes those of the faces between them (f1 of i-1 and i, f2 of j-1 and j, f3 of k-1 and k).
// The pressure correction (equation 4) is no field of the files, and its few sweeps a
// iteration leave its equation unsolved by as much as its terms at convergence, where p' falls
// to nothing; its coefficients are continuity's, which stores nothing: a_P = sum a_nb, to the
// seven digits of the dump.
void check_debug_dump(const Setting& s, const FlowRun& f, Findings& findings) {
    const auto points = s.control.all("G 14");
    if (points.empty() || s.twodim || !f.haveresult) {
        return;
    }
    findings.ran(SETUPDATA);
    const std::vector<std::string> lines = lines_of(read_file("boogie"));
    const char* names[] = {"fe, ae, flowe =", "fw, aw, floww =", "fs, as, flows =",
                           "fn, an, flown =", "fb, ab, flowb =", "ft, at, flowt ="};
    const int step[6][3] = {{-1, 0, 0}, {1, 0, 0}, {0, -1, 0}, {0, 1, 0}, {0, 0, -1}, {0, 0, 1}};
    const ResultColumn fields[7] = {RES_U, RES_U, RES_V, RES_W, RES_P, RES_K, RES_EPS};
    const ResultColumn fluxes[3] = {RES_F1, RES_F2, RES_F3};
    for (const std::vector<double>& point : points) {
        if (point.size() != 4) {
            continue;
        }
        const int eq = static_cast<int>(point[0]);
        const int i = static_cast<int>(point[1]);
        const int j = static_cast<int>(point[2]);
        const int k = static_cast<int>(point[3]);
        const std::string head = "Debug dump for (" + std::to_string(i) + "," + std::to_string(j) +
                                 "," + std::to_string(k) + "," + std::to_string(eq) + ")";
        std::size_t last = lines.size();
        for (std::size_t n = 0; n < lines.size(); n++) {
            if (lines[n].find(head) != std::string::npos) {
                last = n;
            }
        }
        const std::string cell =
            fmt("G 14: the dump of equation %.0f at (%.0f, ", eq, i) + fmt("%.0f, %.0f)", j, k);
        if (last + 7 >= lines.size()) {
            findings.push_back(cell + ": not in boogie");
            continue;
        }
        const std::vector<double> centre = numbers_after(lines[last + 1], "f, ap, source =");
        if (centre.size() != 3) {
            findings.push_back(cell + ": no line of the cell's value, a_P and source");
            continue;
        }
        double sum = centre[2];
        double largest = std::max(std::fabs(centre[1] * centre[0]), std::fabs(centre[2]));
        const bool field = eq != 4;
        const ResultColumn column = fields[std::clamp(eq, 0, 6)];
        double scale = 0.0;
        for (const auto& [node, values] : f.result.nodes) {
            scale = std::max(scale, std::fabs(values[column]));
        }
        double fluxscale = 0.0;
        for (const auto& [node, values] : f.result.nodes) {
            for (ResultColumn flux : fluxes) {
                fluxscale = std::max(fluxscale, std::fabs(values[flux]));
            }
        }
        double coefficients = 0.0;
        std::vector<std::string> off;
        if (field && std::fabs(centre[0] - f.result.at(i, j, k, column)) > 1e-3 * scale) {
            off.push_back(fmt("its own value %.6g against %.6g in result", centre[0],
                              f.result.at(i, j, k, column)));
        }
        for (int n = 0; n < 6; n++) {
            const std::vector<double> v = numbers_after(lines[last + 2 + n], names[n]);
            if (v.size() != 3) {
                off.push_back(std::string("no line \"") + names[n] + "\"");
                continue;
            }
            sum += v[1] * v[0];
            coefficients += v[1];
            largest = std::max(largest, std::fabs(v[1] * v[0]));
            const int a = i + step[n][0], b = j + step[n][1], c = k + step[n][2];
            const double there = f.result.at(a, b, c, column);
            if (field && std::fabs(v[0] - there) > 1e-3 * scale) {
                off.push_back(std::string(names[n]).substr(0, 2) +
                              fmt(" %.6g against %.6g in result", v[0], there) +
                              fmt(" at (%.0f, %.0f, ", a, b) + fmt("%.0f)", c));
            }
            // The face between the cell and this neighbour: the lower cell's flux.
            const int low = n % 2 == 0 ? -1 : 0;
            const int fi = i + (n / 2 == 0 ? low : 0), fj = j + (n / 2 == 1 ? low : 0),
                      fk = k + (n / 2 == 2 ? low : 0);
            const double flux = f.result.at(fi, fj, fk, fluxes[n / 2]);
            if (std::fabs(v[2] - flux) > 1e-3 * fluxscale) {
                off.push_back(std::string(names[n]).substr(8, 5) +
                              fmt(" flux %.6g against %.6g in result", v[2], flux) +
                              fmt(" at (%.0f, %.0f, ", fi, fj) + fmt("%.0f)", fk));
            }
        }
        if (!field && std::fabs(centre[1] - coefficients) > 1e-5 * centre[1]) {
            off.push_back(fmt("a_P = %.7g, sum of a_nb = %.7g", centre[1], coefficients));
        } else if (field && std::fabs(centre[1] * centre[0] - sum) > 1e-3 * largest) {
            off.push_back(
                fmt("a_P phi_P = %.7g, sum of a_nb phi_nb + b = %.7g", centre[1] * centre[0], sum));
        }
        for (const std::string& fault : off) {
            findings.push_back(cell + ": " + fault);
        }
    }
}

// G 21: the last "Flux m = F" of boogie, the sediment (kg/s) that the bed-change loop sums
// through the m-th surface, against the same sum recomputed from the files: over the faces of
// the surface the water's mass flux of `result` times the concentration of conres.new in the
// cell on the surface's side, times the specific gravity of F 11 (the water's mass flux times
// a volume fraction of sand of density s rho). Side 1: the i-faces on the high side of
// cross-section p, j = a1..a2, k = b1..b2 (f1 of cell p); -1: the low side (f1 of p-1).
// Tolerance: 1e-3 of the flux plus the six decimals the log prints, and the five digits of
// conres.new.
void check_flux_surfaces(const Setting& s, const FlowRun& f, Findings& findings) {
    const auto surfaces = s.control.all("G 21");
    if (surfaces.empty() || !f.haveresult || s.twodim) {
        return;
    }
    findings.ran(SETUPDATA);
    std::map<int, double> logged;
    for (const std::string& line : lines_of(read_file("boogie"))) {
        const std::vector<double> v = numbers_after(line, "Flux ");
        if (line.rfind("Flux ", 0) == 0 && v.size() == 2) {
            logged[static_cast<int>(v[0])] = v[1];
        }
    }
    const auto conc = read_concentrations();
    const double gravity = s.control.value("F 11", 0, 2.65);
    for (std::size_t m = 0; m < surfaces.size(); m++) {
        const std::vector<double>& r = surfaces[m];
        const int side = static_cast<int>(r[0]);
        const int p = static_cast<int>(r[1]);
        const std::string name = fmt("G 21: surface %.0f", m + 1.0);
        if (r.size() != 6 || std::abs(side) != 1) {
            continue;
        }
        if (logged.count(static_cast<int>(m) + 1) == 0) {
            findings.push_back(name + ": boogie logs no flux for it");
            continue;
        }
        double flux = 0.0, size = 0.0;
        for (int a = static_cast<int>(r[2]); a <= static_cast<int>(r[3]); a++) {
            for (int b = static_cast<int>(r[4]); b <= static_cast<int>(r[5]); b++) {
                const auto at = conc.find({p, a, b});
                const double c = at == conc.end() ? 0.0 : at->second;
                const double water = f.result.at(side > 0 ? p : p - 1, a, b, RES_F1);
                flux += c * water * gravity;
                size += std::fabs(c * water * gravity);
            }
        }
        const double log = logged[static_cast<int>(m) + 1];
        if (!(std::fabs(log - flux) <= 1e-3 * size + 2e-6)) {
            findings.push_back(
                name + fmt(" (side %.0f, position %.0f): the log gives %.6g kg/s", side, p, log) +
                fmt(", the files %.6g", flux));
        }
    }
}

// G 4, G 5 and G 20 on a run of no step (K 1 0), whose conres.new is the start: each size holds
// the value its record gives over the record's cells, bounds included (G 4 one cell, G 5 a box
// for every size, then the G 20 boxes of one size each, a later record over an earlier one),
// and every other cell what it holds without the records (the same case run without them):
// the start values belong to their box and to no other cell. The total, conres.new's first
// value, is the sum of the sizes in every cell. Tolerance: the seven digits conres.new prints.
void check_start_boxes(const SweepCase& c, const Setting& s, Findings& findings) {
    const auto cell = s.control.all("G 4");
    const auto box = s.control.all("G 5");
    const auto boxes = s.control.all("G 20");
    if ((cell.empty() && box.empty() && boxes.empty()) || s.steps != 0 ||
        !file_exists("conres.new")) {
        return;
    }
    findings.ran(SETUPDATA);
    const std::vector<ConresRecord> start = read_conres();
    SweepCase plain = c;
    plain.changes = "K 1 0 10000";
    run_variant(plain, "plain", "", findings);
    std::filesystem::current_path("plain");
    const std::vector<ConresRecord> without = read_conres();
    std::filesystem::current_path("..");
    std::map<std::tuple<int, int, int>, std::vector<double>> expected;
    for (const ConresRecord& r : without) {
        expected[{r.i, r.j, r.k}] = r.values;
    }
    const auto set = [&expected](int size, const std::vector<double>& b, double value) {
        for (auto& [at, values] : expected) {
            const auto [i, j, k] = at;
            if (i >= b[0] && i <= b[1] && j >= b[2] && j <= b[3] && k >= b[4] && k <= b[5] &&
                size < static_cast<int>(values.size())) {
                values[size] = value;
            }
        }
    };
    // G 4 and G 5 share one record: the last of either.
    std::vector<double> initial;
    std::size_t sizes = 0;
    for (const ConresRecord& r : start) {
        sizes = std::max(sizes, r.values.size());
    }
    for (const std::string& line : lines_of(read_file("control"))) {
        const bool one = line.rfind("G 4 ", 0) == 0, several = line.rfind("G 5 ", 0) == 0;
        if (one || several) {
            const std::vector<double> v = numbers_after(line, one ? "G 4" : "G 5");
            initial = one && v.size() >= 3
                          ? std::vector<double>{v[0], v[0], v[1], v[1], v[2], v[2]}
                          : std::vector<double>(v.begin(),
                                                v.begin() + std::min<std::size_t>(6, v.size()));
            initial.insert(initial.end(), v.begin() + (one ? 3 : 6), v.end());
        }
    }
    if (initial.size() > 6) {
        for (std::size_t n = 1; n < sizes && 5 + n < initial.size(); n++) {
            set(static_cast<int>(n), initial, initial[5 + n]);
        }
    }
    for (const std::vector<double>& r : boxes) {
        if (r.size() == 8) {
            set(static_cast<int>(r[6]), r, r[7]);
        }
    }
    int wrong = 0;
    std::string first;
    for (const ConresRecord& r : start) {
        const auto at = expected.find({r.i, r.j, r.k});
        if (at == expected.end() || at->second.size() != r.values.size() || r.values.empty()) {
            continue;
        }
        double total = 0.0;
        for (std::size_t n = 1; n < r.values.size(); n++) {
            total += r.values[n];
            const double want = at->second[n];
            if (std::fabs(r.values[n] - want) > 1e-6 * std::fabs(want) + 1e-12) {
                if (wrong++ == 0) {
                    first = fmt("(%.0f, %.0f, ", r.i, r.j) +
                            fmt("%.0f) size %.0f", r.k, static_cast<double>(n)) +
                            fmt(" holds %.7g where %.7g belongs", r.values[n], want);
                }
            }
        }
        if (std::fabs(r.values[0] - total) > 1e-6 * total + 1e-12) {
            if (wrong++ == 0) {
                first = fmt("(%.0f, %.0f, ", r.i, r.j) +
                        fmt("%.0f): total %.7g against the sum of its sizes %.7g", r.k, r.values[0],
                            total);
            }
        }
    }
    if (wrong > 0) {
        findings.push_back(fmt("start concentrations: %.0f values off, first ", wrong) + first);
    }
}

// The data sets of the set-up that the run reflects in its files: G 16, G 9, G 14, G 21 and the
// start concentrations of G 4, G 5 and G 20.
void check_setup_data(const SweepCase& c, const Setting& s, const FlowRun& f, Findings& findings) {
    check_start_boxes(c, s, findings);
    check_flux_surfaces(s, f, findings);
    check_column_distributions(s, f, findings);
    check_energy_section(s, f, findings);
    check_debug_dump(s, f, findings);
}

} // namespace sweep
