// The flow checks: finite numbers, the water level, the water balance, the surface profile, the
// velocity and turbulence fields, uniform flow against the law of the wall, the iteration, and
// grids that bend or split.
#include "sweepcase.h"

namespace sweep {

// The files the project gave the run (and the run's own account): no check reads them as output.
bool input_file(const std::string& name) {
    return name == "control" || name == "koordina" || name == "timei" || name == "interpol" ||
           name == "boogie" || name == "stdout.txt" || name == "stderr.txt";
}

// ---- Finite numbers ----

// FINITE. Every number written is a number: a value that is not (nan, inf) in any result or
// exchange file is a failed computation written as an answer. No tolerance: one such value
// fails the case.
void check_finite(Findings& findings) {
    findings.ran(FINITE);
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
            // A submerged block narrows the section by the layers it fills (the channels' layers
            // are even): the water it backs up shows upstream as the afflux of a contraction.
            int filled = 0;
            for (int k = 2; k <= Z; k++) {
                filled += s.blocked(i, j, k) ? 1 : 0;
            }
            open += w * (1.0 - static_cast<double>(filled) / std::max(Z - 1, 1));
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
    findings.ran(LEVELS);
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
    if (grid.empty()) {
        return;
    }
    findings.ran(PROFILE);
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
    if (grid.empty()) {
        return;
    }
    findings.ran(POINTS);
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
    findings.ran(DISCHARGE);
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
    findings.ran(DISCHARGE);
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

// No water passes a wall of W 4: every face that the records leave closed (a later record that
// opens a face, posneg 0, counts over an earlier wall) carries no flux in `result`, exactly:
// the walls are closed after every correction. A wall flagged on one of its two cells only, or
// closed before the correction and corrected open again, passes water and fails here.
void check_wall_faces(const Setting& s, const FlowRun& f, Findings& findings) {
    std::map<std::array<int, 4>, bool> closed; // direction, and i, j, k of the face's flux
    for (const auto& w : s.control.all("W 4")) {
        if (w.size() < 7 || w[0] < 1.0 || w[0] > 3.0) {
            continue;
        }
        const int dir = static_cast<int>(w[0]);
        const int posneg = static_cast<int>(w[1]);
        for (int a = static_cast<int>(w[3]); a <= static_cast<int>(w[4]); a++) {
            for (int b = static_cast<int>(w[5]); b <= static_cast<int>(w[6]); b++) {
                // The cell of the record, then the face: the high face is the cell's own flux,
                // the low face that of the cell before it.
                std::array<int, 3> cell{};
                cell[dir - 1] = static_cast<int>(w[2]);
                cell[dir == 1 ? 1 : 0] = a;
                cell[dir == 3 ? 1 : 2] = b;
                if (posneg == 1) {
                    cell[dir - 1]--;
                }
                closed[{dir, cell[0], cell[1], cell[2]}] = posneg != 0;
            }
        }
    }
    const ResultColumn columns[3] = {RES_F1, RES_F2, RES_F3};
    int reported = 0;
    for (const auto& [face, wall] : closed) {
        if (!wall) {
            continue;
        }
        findings.ran(DISCHARGE);
        const double flux = f.result.at(face[1], face[2], face[3], columns[face[0] - 1]);
        if (flux != 0.0 && reported++ < 3) {
            findings.push_back(
                fmt("%.3g kg/s through the W 4 wall of direction %.0f", flux, face[0]) +
                fmt(" at the face of (%.0f, %.0f, %.0f)", face[1], face[2], face[3]));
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
    findings.ran(STEPINFLOW);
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
    findings.ran(CELLS);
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
// tenth of the larger of the cell's horizontal speed |(u, v)| and the mean velocity Q / (B h)
// (a block may run along y, where u is the flow across it); more is a vertical
// motion that nothing in a straight channel drives. Around a pier, a sill or a groyne the flow
// turns downwards and over it (the down-flow at a pier's nose reaches 0.4 to 0.8 of the
// approach velocity, Melville and Coleman 2000): the columns within three cells of an obstacle
// are left out, but for the cells right under a box hanging in the water and right over a box
// on the bed, away from the box's ends along the channel: its bottom or top passes no water, so
// what flows beneath or over it flows along it (the same tenth; the water diving under the box
// or rising over it at its upstream end turns in the cells over and under its end ones).
void check_vertical(const Setting& s, const FlowRun& f, Findings& findings) {
    findings.ran(VERTICAL);
    int steep = 0;
    for (int i = 2; i <= f.X; i++) {
        for (int j = 2; j <= f.Y; j++) {
            for (int k = 2; k <= f.Z; k++) {
                if (s.blocked(i, j, k)) {
                    continue;
                }
                // The speed along the bed is the horizontal one: u alone is the flow across a
                // block laid along y (the side channel of the two-block rows).
                const double horizontal =
                    std::hypot(f.result.at(i, j, k, RES_U), f.result.at(i, j, k, RES_V));
                const double w = f.result.at(i, j, k, RES_W);
                auto boxed = [&s, i, j](int level) {
                    return s.blocked(i - 1, j, level) && s.blocked(i, j, level) &&
                           s.blocked(i + 1, j, level);
                };
                const bool alongbox =
                    !s.twodim && ((k < f.Z && boxed(k + 1)) || (k > 2 && boxed(k - 1)));
                if ((alongbox || !s.near_obstacle(i, j)) &&
                    !(std::fabs(w) <= 0.1 * std::max(horizontal, f.meanspeed)) && steep++ < 3) {
                    findings.push_back(fmt("|w| = %.3f m/s against the horizontal speed ", w) +
                                       fmt("%.3f m/s", horizontal) +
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
    findings.ran(VERTICAL);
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
    findings.ran(LOGLAW);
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
        findings.ran(DRY);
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

constexpr double KAPPA = 0.4; // von Karman's constant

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
    c.planarea = plan_area(f.grid, i, j);
    {
        // The banks are the grid lines of the points j = 1 and j = y.
        auto point = [&](int a, int b) { return f.grid.at({a, b}); };
        const double x =
            0.25 * (point(i - 1, j - 1).x + point(i, j - 1).x + point(i, j).x + point(i - 1, j).x);
        const double y =
            0.25 * (point(i - 1, j - 1).y + point(i, j - 1).y + point(i, j).y + point(i - 1, j).y);
        for (int bank : {1, f.Y}) {
            const double bx = 0.5 * (point(i - 1, bank).x + point(i, bank).x);
            const double by = 0.5 * (point(i - 1, bank).y + point(i, bank).y);
            const double distance = std::hypot(x - bx, y - by);
            c.bankdistance = bank == 1 ? distance : std::min(c.bankdistance, distance);
        }
    }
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
// The factor on the vertical diffusion of the flow's equations: the first value of F 149 over
// the Schmidt number of F 12.
// A column that F 32 marks shallow, its depth over the square root of its plan area below the
// value, diffuses every equation vertically by the square root of that ratio more weakly.
double vertical_diffusion_factor(const Setting& s, const UniformColumn& c) {
    const double aspect = c.planarea > 0.0 ? c.depth / std::sqrt(c.planarea) : 1.0;
    const double shallow = s.control.value("F 32", 0, 0.0) > aspect ? std::sqrt(aspect) : 1.0;
    return shallow * s.control.value("F 149", 0, 1.0) / s.control.value("F 12", 0, 1.0);
}

// EDDY under F 13, F 14 and F 32. F 13 adds its value to the power-law weight of the momentum
// equations' diffusion alone (1 across the level faces of uniform flow, where no flux crosses
// them); F 14 adds an artificial viscosity to every equation's diffusivity, in kg/(m s) as the
// face diffusivities are; F 32 marks the columns shallow whose depth over the square root of
// their plan area lies below it, and their vertical diffusion falls by the square root of that
// ratio. The momentum diffuses vertically by (1 + F 13) ((nu + nu_t) f / Sc + F 14 / rho), f
// the factor of F 149 and of F 32. The wall law keeps k and epsilon of the bed cell, so the
// model does not answer with an eddy viscosity that makes up for what was added or taken; what
// holds is the momentum balance of the column: through every level face between 0.05 h and
// 0.8 h the shear stress that this diffusion carries times du/dz (face values weighted by the
// cell heights) is the linear u*^2 (1 - z/h) of uniform flow, within 10 % (0.2 % measured). A
// factor dropped from the level faces, or a viscosity taken kinematic, misses by the factor.
void check_shear_stress(const Setting& s, const UniformColumn& c, Findings& findings) {
    const double added = s.control.value("F 14", 0, 0.0) / RHO; // m2/s
    const double weight = 1.0 + s.control.value("F 13", 0, 0.0);
    const double factor = weight * vertical_diffusion_factor(s, c);
    const std::vector<double> percent = s.control.all("G 3").back();
    for (std::size_t n = 0; n + 1 < c.u.size(); n++) {
        const double below = c.depth * (percent[n + 1] - percent[n]) / 100.0;
        const double above = c.depth * (percent[n + 2] - percent[n + 1]) / 100.0;
        const double z = c.depth * percent[n + 1] / 100.0;
        if (z < 0.05 * c.depth || z > 0.8 * c.depth) {
            continue;
        }
        const double nut = (c.nut[n] * above + c.nut[n + 1] * below) / (above + below);
        const double stress = (factor * (WATER_VISCOSITY + nut) + weight * added) *
                              (c.u[n + 1] - c.u[n]) / (c.z[n + 1] - c.z[n]);
        const double linear = c.ustar * c.ustar * (1.0 - z / c.depth);
        if (!(std::fabs(stress / linear - 1.0) <= 0.1)) {
            findings.push_back(
                fmt("the column carries %.4g m2/s2 of shear at %.3f m above the ", stress, z) +
                fmt("bed, u*^2 (1 - z/h) = %.4g (u* %.4f m/s, with the ", linear, c.ustar) +
                "diffusion of F 13, F 14 and F 32)");
            return;
        }
    }
}

void check_eddy_viscosity(const Setting& s, const UniformColumn& c, Findings& findings) {
    findings.ran(EDDY);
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
    if (s.control.value("F 13", 0, 0.0) > 0.0 || s.control.value("F 14", 0, 0.0) > 0.0 ||
        s.control.value("F 32", 0, 0.0) > 0.0) {
        check_shear_stress(s, c, findings);
        return;
    }
    // The momentum equations diffuse vertically by nu_t f / Sc (f the first value of F 149, Sc
    // that of F 12): that is the viscosity the shear stress needs, kappa u* z (1 - z/h).
    const double diffusing = vertical_diffusion_factor(s, c);
    double sum = 0.0;
    int cells = 0;
    for (std::size_t n = 0; n < c.nut.size(); n++) {
        const double share = c.z[n] / c.depth;
        if (share > 0.05 && share < 0.5) {
            sum += diffusing * c.nut[n] / (KAPPA * c.ustar * c.z[n] * (1.0 - share));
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

void check_surface_dissipation(const Setting& s, const UniformColumn& c, Findings& findings);

// KPROFILE, the budget of k (see below, after the profile near the bed).
void check_kinetic_energy_budget(const Setting& s, const UniformColumn& c, Findings& findings) {
    const int model = static_cast<int>(s.control.value("F 24", 0, 0.0));
    const bool komega = model == 15 || model == 16;
    // A wind drives a circulation through the column, and the damping of F 18 with F 40 acts
    // on the eddy viscosity after the flow was computed: neither column is the budget's.
    const bool wind = s.control.value("F 52", 0, 0.0) > 0.0;
    const bool damped =
        s.control.value("F 18", 0, 0.0) > 0.001 && s.control.value("F 40", 0, 0.0) > 0.001;
    if (!(model == 0 || model == 1 || komega) || c.k.size() < 4 || wind || damped) {
        return;
    }
    // The equations diffuse by nu_t f / (sigma_k Sc): the vertical factor f of F 149 and the
    // Schmidt number of F 12 set the Prandtl number the column's diffusion carries.
    const double prandtl =
        (komega ? 2.0 : (model == 1 ? 1.0 / 1.39 : 1.0)) / vertical_diffusion_factor(s, c);
    const std::vector<double> percent = s.control.all("G 3").back();
    std::vector<double> height; // m, of each cell of the column
    for (std::size_t n = 0; n < c.k.size(); n++) {
        height.push_back(c.depth * (percent[n + 1] - percent[n]) / 100.0);
    }
    // A field at the level face between the cells a and a + 1.
    auto face = [&](std::size_t a, const std::vector<double>& field) {
        return (field[a] * height[a + 1] + field[a + 1] * height[a]) / (height[a] + height[a + 1]);
    };
    for (std::size_t n = 1; n + 1 < c.k.size(); n++) {
        auto flux = [&](std::size_t a) { // of k upwards through the face above cell a, m3/s3
            return face(a, c.nut) / prandtl * (c.k[a + 1] - c.k[a]) / (c.z[a + 1] - c.z[a]);
        };
        const double diffusion = (flux(n) - flux(n - 1)) / height[n];       // m2/s3
        const double shear = (face(n, c.u) - face(n - 1, c.u)) / height[n]; // 1/s
        const double production = c.nut[n] * shear * shear;                 // m2/s3
        double dissipation = c.eps[n];
        if (komega) {
            const double dk = (face(n, c.k) - face(n - 1, c.k)) / height[n];
            const double domega = (face(n, c.eps) - face(n - 1, c.eps)) / height[n];
            const double chi = dk * domega / std::pow(c.eps[n], 3);
            const double fbeta =
                chi <= 0.0 ? 1.0 : (1.0 + 680.0 * chi * chi) / (1.0 + 400.0 * chi * chi);
            dissipation = model_cmu(s) * c.k[n] * c.eps[n] * fbeta;
        }
        const double ratio = (production + diffusion) / dissipation;
        if (!(std::fabs(ratio - 1.0) <= 0.05)) {
            findings.push_back(
                fmt("k's budget at %.3f m above the bed: production %.4g and ", c.z[n],
                    production) +
                fmt("diffusion %.4g m2/s3 against the dissipation %.4g", diffusion, dissipation) +
                fmt(" (%.3f of it; sigma_k %.4g)", ratio, prandtl));
            return;
        }
    }
}

// KPROFILE, the surface of F 185. At a free surface the turbulence's length scale is held by
// the depth h: the surface damps the vertical fluctuations and the eddies that reach it are of
// the size of the depth (Rodi 1980; Celik and Rodi 1984). F 185 1 fixes the dissipation of the
// top cell of every column at epsilon = k^1.5 / (a h), a its second value (0.43 by default);
// F 185 2 at
// epsilon = c_mu^(3/4) k^1.5 / kappa (1 / (0.07 h) + 1 / d), the surface's length 0.07 h and
// the nearer of the banks and the bed at d = min(bank distance, h). The top cell of the
// developed column carries that value from its own k within 1 % (it is fixed there; the last
// iteration moved k by less than F 211). Another length, a depth taken from one cell or the
// bank distance in place of the depth, fails.
void check_surface_dissipation(const Setting& s, const UniformColumn& c, Findings& findings) {
    const int option = static_cast<int>(s.control.value("F 185", 0, 0.0));
    const int model = static_cast<int>(s.control.value("F 24", 0, 0.0));
    const int mode = static_cast<int>(s.control.value("F 15", 0, 0.0));
    if ((option != 1 && option != 2) || !(model == 0 || model == 1) || !(mode == 0 || mode == 11) ||
        c.k.empty()) {
        return;
    }
    const double kin = std::max(c.k.back(), 1e-9);
    const double power = kin * std::sqrt(kin);
    double expected = 0.0;
    if (option == 1) {
        expected = power / (s.control.value("F 185", 1, 0.43) * c.depth);
    } else {
        const double nearest = std::min(c.bankdistance, c.depth);
        expected = std::pow(0.09, 0.75) / KAPPA * power * (1.0 / (0.07 * c.depth) + 1.0 / nearest);
    }
    if (!(std::fabs(c.eps.back() / expected - 1.0) <= 0.01)) {
        findings.push_back(
            fmt("epsilon = %.5g m2/s3 in the top cell against %.5g of the surface's ", c.eps.back(),
                expected) +
            fmt("length scale (F 185 %.0f, depth %.3f m)", option, c.depth));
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
//
// Above the log layer k is no longer made where it is lost: towards the surface the shear
// vanishes and the turbulence is carried up from below, by a diffusion of (nu + nu_t /
// sigma_k) grad k whose Prandtl number is the model's own: sigma_k = 1 for k-epsilon
// (Launder and Spalding 1974), 1 / 1.39 for the renormalisation-group model (Yakhot et al. 1992)
// and 2 for k-omega (sigma* = 1/2, Wilcox 1998). The developed column holds k's budget: in every
// cell between the bed cell and the top cell the production nu_t (du/dz)^2, plus what the
// diffusion brings, balances the dissipation (epsilon, or beta* k omega f_beta* with
// beta* = c_mu and Wilcox's cross-diffusion function f_beta* = (1 + 680 chi^2) / (1 + 400
// chi^2) where chi = grad k . grad omega / omega^3 > 0), within 5 %, each recomputed from the
// cells of `result` (values at the level faces weighted by the cell heights, gradients across
// the cell). The budget closes to a few tenths of a per cent on a rough bed and within 4 % over
// a smooth one, whose weak turbulence of the upper cells the iteration settles last; a
// Prandtl number taken at half or twice the model's moves the upper cells, where the diffusion
// carries a third to a half of what is dissipated, by 15 to 40 %. The bed cell (its k made by the
// wall law) and the top cell (the surface's own dissipation) are left out.
void check_kinetic_energy(const Setting& s, const UniformColumn& c, Findings& findings) {
    const Closure closure = closure_of(s);
    if (s.twodim || (closure != Closure::TwoEquation && closure != Closure::LowReynolds)) {
        return;
    }
    findings.ran(KPROFILE);
    const double equilibrium = c.ustar * c.ustar / std::sqrt(model_cmu(s)); // m2/s2 at the bed
    for (std::size_t n = 0; n < c.k.size(); n++) {
        const double share = c.z[n] / c.depth;
        if (share >= 0.2) {
            continue;
        }
        // With the vertical diffusion nu_t f / Sc the shear stress needs f / Sc less eddy
        // viscosity, and production equal to dissipation gives k over f / Sc.
        const double ratio =
            vertical_diffusion_factor(s, c) * c.k[n] / (equilibrium * (1.0 - share));
        if (!(ratio >= 0.8 && ratio <= 1.3)) {
            findings.push_back(
                fmt("k = %.3g m2/s2 at %.3f m above the bed is ", c.k[n], c.z[n]) +
                fmt("%.3f of u*^2 (1 - z/h) / sqrt(c_mu) (u* %.4f m/s)", ratio, c.ustar));
            return;
        }
    }
    check_kinetic_energy_budget(s, c, findings);
    check_surface_dissipation(s, c, findings);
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
    findings.ran(WALLLAW);
    const double ks = bed_roughness(s);
    // F 15 12 to 20 clear the wall cells and give them no wall term: the bed holds the water
    // back by nothing, so the reach keeps the uniform profile it enters with and needs no
    // fall. The momentum balance's shear velocity stays below a twentieth of the rough law's
    // for the mean velocity, u* = kappa U / (ln(30 h / ks) - 1) (0.043 m/s here), and every
    // cell of the developed column within 1 % of the mean velocity (the eddy viscosity of the
    // decaying inflow turbulence has nothing to spread). A law left on at the bed slows the
    // bed cell by a third and makes the rough law's shear.
    const int mode = static_cast<int>(s.control.value("F 15", 0, 0.0));
    if (mode >= 12 && mode <= 20 && !s.twodim) {
        const double rough = KAPPA * c.meanspeed / (std::log(30.0 * c.depth / ks) - 1.0);
        if (!(c.ustar <= 0.05 * rough)) {
            findings.push_back(fmt("shear velocity %.4f m/s of the momentum balance over a bed "
                                   "without wall law, against none (%.4f m/s of the rough law)",
                                   c.ustar, rough));
        }
        for (std::size_t n = 0; n < c.u.size(); n++) {
            if (!(std::fabs(c.u[n] / c.meanspeed - 1.0) <= 0.01)) {
                findings.push_back(
                    fmt("u = %.4f m/s at %.3f m above a bed without wall law, ", c.u[n], c.z[n]) +
                    fmt("not the mean velocity %.4f m/s", c.meanspeed));
                return;
            }
        }
        return;
    }
    // The smooth law of F 15 5 gives the bed cell the friction rho u*_k U / u+ times the wall
    // factor f of F 307 (1 without it), u*_k = sqrt(0.3 k) its shear velocity of local
    // equilibrium, u+ = ln(9 y+) / kappa at y+ = y u*_k / nu (y+ below 11.626: u+ = y+): in the
    // developed column that friction carries the whole bed shear of the momentum balance,
    // rho u*^2, within 3 % (the bed cell's share of the pressure gradient and the digits of
    // `result`). The factor moves the bed cell off the law of the wall: with f = 2 its velocity
    // is half the law's at its k, and its k equation takes f u+ (the dissipation times f, the
    // production over f), so that the column above is no longer the wall's equilibrium; the
    // law of the wall is then left out. A factor left out of the velocity equations, or put on
    // the side walls' faces alone, misses the balance by the factor.
    if (mode == 5 && !s.twodim && !c.k.empty()) {
        const bool factored = s.control.value("F 307", 0, -1.0) >= 0.0;
        const double factor = factored ? s.control.value("F 307", 0, 1.0) : 1.0;
        const double friction = std::sqrt(0.3 * c.k[0]);
        const double yplus = c.z[0] * friction / WATER_VISCOSITY;
        const double uplus = yplus < 11.626 ? yplus : std::log(9.0 * yplus) / KAPPA;
        const double bedshear = factor * friction * c.u[0] / uplus; // m2/s2
        if (!(std::fabs(bedshear / (c.ustar * c.ustar) - 1.0) <= 0.03)) {
            findings.push_back(
                fmt("the smooth wall law gives the bed %.4g m2/s2 (wall factor ", bedshear) +
                fmt("%.3g) against u*^2 = %.4g m2/s2 of the momentum balance", factor,
                    c.ustar * c.ustar));
        }
        if (factored && factor != 1.0) {
            return;
        }
    }
    // The layered bed law of F 150 (first value) replaces the log law inside the roughness
    // layer, where the bed cell's centre lies below ks: u+ = 3.4 y / (kappa ks), linear in y
    // (any value but 0 and 1), or above the bed forms (none in clear water) the slow rise
    // 0.135 (y / ks - 1) + 3.4 / kappa. Either meets the log law at y = ks. In the developed
    // column the bed cell's friction under its own law, u*_k U / u+ with u*_k = sqrt(0.3 k),
    // carries the whole bed shear of the momentum balance, u*^2, within 3 % as for the smooth
    // law. At y / ks = 0.27 (the bed cell of the reach) the linear law's u+ is 0.43 of the log
    // law's and the rise's 1.6 times it: a law read from the wrong value, or the log law kept,
    // misses the balance by that factor.
    const int bedlaw = static_cast<int>(s.control.value("F 150", 0, 0.0));
    if (mode == 0 && bedlaw != 0 && !s.twodim && !c.k.empty() && c.z[0] <= ks) {
        const double friction = std::sqrt(0.3 * c.k[0]);
        const double y = c.z[0];
        const double uplus =
            bedlaw == 1 ? 0.135 * (y / ks - 1.0) + 3.4 / KAPPA : 3.4 * y / (ks * KAPPA);
        const double bedshear = friction * c.u[0] / uplus; // m2/s2
        if (!(std::fabs(bedshear / (c.ustar * c.ustar) - 1.0) <= 0.03)) {
            findings.push_back(fmt("the bed law %.0f of F 150 gives the bed ", bedlaw) +
                               fmt("%.4g m2/s2 (u+ = %.3g", bedshear, uplus) +
                               fmt(" at y / ks = %.3g) against u*^2 = ", y / ks) +
                               fmt("%.4g m2/s2 of the momentum balance", c.ustar * c.ustar));
        }
        // The bed cell's other friction moves the log layer above it off the law of ks (its
        // origin and roughness are those of the layered bed): the law of the wall is left out.
        return;
    }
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
    // F 15 11 lays the bed cell's k at the equilibrium of the log layer, k = u*^2 / sqrt(c_mu),
    // with the shear velocity its velocity gives under the rough law, u* = kappa U / ln(30 y /
    // ks), y its centre height: within 1 % (the digits of `result` and the change of the
    // velocity in the iteration after k was laid). A k of another u*, c_mu or law fails.
    if (s.control.value("F 15", 0, 0.0) == 11.0 && !c.k.empty()) {
        const double friction = KAPPA * c.u[0] / std::log(30.0 * c.z[0] / ks);
        const double equilibrium = friction * friction / 0.3;
        if (!(std::fabs(c.k[0] / equilibrium - 1.0) <= 0.01)) {
            findings.push_back(fmt("k = %.5f m2/s2 in the bed cell against %.5f m2/s2 of the ",
                                   c.k[0], equilibrium) +
                               fmt("log layer of its velocity %.4f m/s", c.u[0]));
        }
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
    findings.ran(TURBULENCE);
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

// PLUGDECAY. Between frictionless walls (F 15 12 to 20) the flow keeps the uniform profile it
// enters with and nothing produces turbulence: carried along at the speed U, k decays by its
// dissipation and epsilon by its own sink, dk/dt = -eps, deps/dt = -C2 eps^2 / k, whose solution
// from k0, eps0 is k = k0 (1 + (C2 - 1) eps0 t / k0)^(-1 / (C2 - 1)) (the decay of grid
// turbulence the model's C2 is fitted to; Launder and Spalding 1974). Every cell of every grid
// line along the reach, the bed and bank cells included, carries the k of the closed form from
// the line's first cell, with t the travel time along the line (the plan distance between
// neighbouring centres over their mean horizontal speed). C2 is 1.92 for k-epsilon, and
// 1.68 for the renormalisation-group model, whose C2* = 1.68 + c_mu eta^3 (...) takes no
// strain (eta = S k / eps = 0) in plug flow. Within 2 %: the power law's first-order upwinding
// moves the decay by 0.4 to 0.6 % of ln(k_a / k_b) on the channel (DecayRefined); a wall cell
// that holds its k without dissipating it stands up to 28 % above the middle's, and one that
// makes k from the velocity jump to a wall's ghost at rest, several times more.
void check_plug_flow_decay(const Setting& s, const FlowRun& f, Findings& findings) {
    const int mode = static_cast<int>(s.control.value("F 15", 0, 0.0));
    const int model = static_cast<int>(s.control.value("F 24", 0, 0.0));
    if (s.twodim || mode < 12 || mode > 20 || (model != 0 && model != 1)) {
        return;
    }
    findings.ran(PLUGDECAY);
    const double C2 = model == 1 ? 1.68 : 1.92;
    auto centre = [&f](int i, int j) {
        const GridPoint& a = f.grid.at({i - 1, j - 1});
        const GridPoint& b = f.grid.at({i, j - 1});
        const GridPoint& c = f.grid.at({i - 1, j});
        const GridPoint& d = f.grid.at({i, j});
        return std::array<double, 2>{0.25 * (a.x + b.x + c.x + d.x),
                                     0.25 * (a.y + b.y + c.y + d.y)};
    };
    auto speed = [&f](int i, int j, int k) {
        return std::hypot(f.result.at(i, j, k, RES_U), f.result.at(i, j, k, RES_V));
    };
    int reported = 0;
    for (int j = 2; j <= f.Y; j++) {
        for (int k = 2; k <= f.Z; k++) {
            if (s.blocked(2, j, k)) {
                continue;
            }
            const double k0 = f.result.at(2, j, k, RES_K);
            const double eps0 = f.result.at(2, j, k, RES_EPS);
            double time = 0.0; // s, travel time from the first cell
            for (int i = 3; i <= f.X; i++) {
                if (s.blocked(i, j, k)) {
                    break;
                }
                const auto from = centre(i - 1, j);
                const auto to = centre(i, j);
                const double distance = std::hypot(to[0] - from[0], to[1] - from[1]);
                time += distance / (0.5 * (speed(i - 1, j, k) + speed(i, j, k)));
                const double expected =
                    k0 * std::pow(1.0 + (C2 - 1.0) * eps0 * time / k0, -1.0 / (C2 - 1.0));
                const double kin = f.result.at(i, j, k, RES_K);
                if (!(std::fabs(kin / expected - 1.0) <= 0.02) && reported++ < 3) {
                    findings.push_back(
                        fmt("k = %.5g m2/s2 in cell (%.0f, ", kin, i) +
                        fmt("%.0f, %.0f) against ", j, k) +
                        fmt("%.5g of plug flow's decay over %.1f s", expected, time));
                }
            }
        }
    }
}

// The column of uniform flow that the checks of uniform flow judge, on the reach of uniform
// flow. The column and the momentum balance must be there: a reach whose files do not give them
// fails. False when there is none.
bool find_uniform_column(const Setting& s, const FlowRun& f, UniformColumn& c, Findings& findings) {
    if (!s.uniform || !f.haveresult || f.grid.empty()) {
        return false;
    }
    c = uniform_column(s, f);
    if (!(c.depth > 0.0 && c.ustar > 0.0)) {
        findings.push_back(fmt("no uniform flow to judge: depth %.3f m, shear velocity of the "
                               "momentum balance %.4f m/s",
                               c.depth, c.ustar));
        return false;
    }
    return true;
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
    findings.ran(SURFACEUPDATE);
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

// SLOPELIMIT. The level moved by continuity under a slope limit (F 57, m/m): each move of a
// column whose cross-section lies inside the reach (3 to xnumber - 2: the ends keep their own
// levels) and whose flow is subcritical (Fr^2 below 0.5) leaves no pair of its corners steeper
// than the limit along the grid lines, the excess split between the two. So at the end of the
// run no two neighbouring grid points of those columns stand more than the limit times their
// distance apart, within the digits of koosurf (1e-6 m) and 5 % (a neighbour's later move that
// lifts a shared corner by its own limited step). Without the limit the surface of the channel
// falls up to twice as steeply near the inflow; a limit taken on the wrong length, or an
// excess moved in full to both corners, breaks it.
void check_slope_limit(const Setting& s, const FlowRun& f, Findings& findings) {
    const double limit = s.control.value("F 57", 0, 0.0);
    if (s.surfacemode != 1 || s.twodim || !(limit > 1e-10) || f.grid.empty()) {
        return;
    }
    findings.ran(SLOPELIMIT);
    int xnumber = 0, ynumber = 0;
    for (const auto& [at, point] : f.grid) {
        xnumber = std::max(xnumber, at.first);
        ynumber = std::max(ynumber, at.second);
    }
    double worst = 0.0;
    std::pair<int, int> where{0, 0};
    for (int i = 2; i <= xnumber - 2; i++) {
        for (int j = 1; j <= ynumber; j++) {
            for (auto [di, dj] : {std::pair{1, 0}, {0, 1}}) {
                if (i + di > xnumber - 2 || j + dj > ynumber) {
                    continue;
                }
                const GridPoint& a = f.grid.at({i, j});
                const GridPoint& b = f.grid.at({i + di, j + dj});
                const double length = std::hypot(b.x - a.x, b.y - a.y);
                const double excess =
                    std::fabs(b.level - a.level) / (1.05 * limit * length + 2e-6) - 1.0;
                if (excess > worst) {
                    worst = excess;
                    where = {i, j};
                }
            }
        }
    }
    if (worst > 0.0) {
        findings.push_back(fmt("the surface beside grid point (%.0f, %.0f) is steeper than the "
                               "limit of F 57 by %.0f %%",
                               where.first, where.second, 100.0 * worst));
    }
}

// STARTLEVELS. The surface that a steady run under a fixed surface keeps is the one its start
// lays: the backwater of Manning's law from the outlet level through the cross-sections of W 2.
// Between two of them, c downstream and w upstream, the level rises by the friction slope of
// the mean velocity and hydraulic radius of the two sections over the distance between them,
// L_w - L_c = Vm^2 / (M^2 Rm^(4/3)) dx (V = Q / A, R = A / P of each section at its level, P
// the length of its bed line), recomputed from the levels and bed of koosurf. The level
// iteration stops where a step changes the level by less than F 3: the backwater holds within
// twice that and the digits of koosurf (1e-6 m). A friction slope of one section alone, another
// exponent of the radius or a distance of one cell misses the rise of the bundled channel
// (1.6 mm over 10 m) by far more.
void check_start_levels(const Setting& s, const FlowRun& f, Findings& findings) {
    const auto sections = s.control.all("W 2");
    if (s.control.all("F 3").empty() || sections.empty() || s.transient || s.surfacemode != 0 ||
        surface_moves(s) || !s.control.all("W 5").empty() || f.grid.empty()) {
        return;
    }
    findings.ran(STARTLEVELS);
    const double criterion = s.control.value("F 3", 0, 1e-6);
    const double strickler = s.control.value("W 1", 0, 50.0);
    int ynumber = 0;
    for (const auto& [at, point] : f.grid) {
        ynumber = std::max(ynumber, at.second);
    }
    const int jm = ynumber / 2 + 1;
    // Level (m), velocity (m/s) and hydraulic radius (m) of the cross-section at grid line i.
    struct Section {
        double level, speed, radius;
    };
    auto section = [&](int i) {
        const double level = f.grid.at({i, jm}).level;
        double area = 0.0, perimeter = 0.0;
        for (int j = 1; j < ynumber; j++) {
            const GridPoint& a = f.grid.at({i, j});
            const GridPoint& b = f.grid.at({i, j + 1});
            const double width = std::hypot(b.x - a.x, b.y - a.y);
            area += 0.5 * width * (std::max(level - a.bed, 0.0) + std::max(level - b.bed, 0.0));
            perimeter += std::hypot(width, b.bed - a.bed);
        }
        return Section{level, s.inflow / area, area / perimeter};
    };
    const std::vector<double>& list = sections.back();
    std::vector<int> lines;
    for (std::size_t n = 1; n < list.size(); n++) {
        lines.push_back(static_cast<int>(list[n]));
    }
    std::sort(lines.begin(), lines.end());
    for (std::size_t n = lines.size() - 1; n > 0; n--) {
        const int c = lines[n];
        const int w = lines[n - 1];
        double distance = 0.0; // m, along the middle grid line
        for (int i = w; i < c; i++) {
            const GridPoint& a = f.grid.at({i, jm});
            const GridPoint& b = f.grid.at({i + 1, jm});
            distance += std::hypot(b.x - a.x, b.y - a.y);
        }
        const Section down = section(c);
        const Section up = section(w);
        const double vm = 0.5 * (down.speed + up.speed);
        const double rm = 0.5 * (down.radius + up.radius);
        const double rise = vm * vm / (strickler * strickler * std::pow(rm, 4.0 / 3.0)) * distance;
        const double found = up.level - down.level;
        if (!(std::fabs(found - rise) <= 2.0 * criterion + 2e-6)) {
            findings.push_back(
                fmt("the start surface rises by %.6f m from cross-section %.0f", found, c) +
                fmt(" to %.0f, Manning's backwater by %.6f m", w, rise));
        }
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
    findings.ran(SUPERELEVATION);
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
// carries it on. Tolerance: 0.1 % of the inflow; a converged run balances them to round-off
// (QUICK's two blocks: 1.75e-5 kg/s through the closed end, the joint 1500.00 of 1500 kg/s),
// where a joint that took the by-number faces passed 1527.
void check_joint_discharge(const Setting& s, const FlowRun& f, Findings& findings) {
    findings.ran(DISCHARGE);
    const double tolerance = 0.001 * f.inflow;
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

// ---- The files of the flow checks ----

// The files the flow checks read must be there: `koosurf` always, `result` when the run ends
// with M and writes it (F 48 0 or 5). Without `koosurf` no flow check runs, without `result`
// only the level band.
void read_flow_run(const Setting& s, FlowRun& f, Findings& findings) {
    f.result = read_result_file();
    f.grid = read_koosurf();
    f.X = f.result.xnumber;
    f.Y = f.result.ynumber;
    f.Z = f.result.znumber;
    f.haveresult = !f.result.nodes.empty();
    const int mode = static_cast<int>(s.control.value("F 48", 0, 0.0));
    if (!f.haveresult && (mode == 0 || mode == 5) &&
        s.steps_letters.find('M') != std::string::npos) {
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
}

} // namespace sweep
