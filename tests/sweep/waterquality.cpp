// The water-quality checks: the components within the range of their sources, and their physics
// (decay over the travel time, chains, boxes) from the files the run wrote.
#include "sweepcase.h"

#include <cstring>

namespace sweep {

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
//
// timeo has no header: the O set of timei names its columns. The water-quality writer puts
// after the time one value for each point of the set whose letter is q, Q or L and whose
// component exists (0 to nwq - 1), in the set's order, and leaves the other points out; the
// flow writer, where the set holds flow points too, wrote its own lines before, and the
// water-quality loop starts its time again, so its lines are those from the last fall of the
// time on. Each value is read as the point that the layout puts in its column, and a line of
// another width is a finding: a column added, dropped or moved by a writer is caught, where
// reading the values by the points' places in the set mis-read them.
void check_component_monitors(const Setting& s, const Components& components, int nwq,
                              Findings& findings) {
    if (!s.transient || !s.series.monitored) {
        return;
    }
    findings.ran(COMPONENTS);
    std::vector<TimeSeries::Point> columns;
    bool flowpoints = false;
    for (const TimeSeries::Point& p : s.series.points) {
        const bool component = p.letter == 'q' || p.letter == 'Q' || p.letter == 'L';
        if (component && p.component >= 0 && p.component < nwq) {
            columns.push_back(p);
        }
        flowpoints =
            flowpoints || (p.letter != '\0' && std::strchr("uvwpkedtzc", p.letter) != nullptr);
    }
    std::vector<std::pair<double, std::vector<double>>> lines;
    for (const std::string& line : lines_of(read_file("timeo"))) {
        std::istringstream in(line);
        double time = 0.0;
        if (!(in >> time)) {
            continue;
        }
        std::vector<double> values;
        double value = 0.0;
        while (in >> value) {
            values.push_back(value);
        }
        lines.emplace_back(time, std::move(values));
    }
    std::size_t first = 0;
    if (flowpoints) {
        for (std::size_t n = 1; n < lines.size(); n++) {
            if (lines[n].first <= lines[n - 1].first) {
                first = n;
            }
        }
    }
    int reported = 0;
    int misshapen = 0;
    for (std::size_t n = first; n < lines.size(); n++) {
        const auto& [time, values] = lines[n];
        if (values.size() != columns.size()) {
            if (misshapen++ < 2) {
                findings.push_back(fmt("timeo at %.1f s: ", time) +
                                   fmt("%.0f values where the water-quality writer's layout ",
                                       static_cast<double>(values.size())) +
                                   fmt("has %.0f (the q, Q and L points of the O set)",
                                       static_cast<double>(columns.size())));
            }
            continue;
        }
        for (std::size_t c = 0; c < columns.size(); c++) {
            const TimeSeries::Point& p = columns[c];
            if (components.outside(p.component, values[c]) && reported++ < 2) {
                findings.push_back(
                    fmt("timeo at %.1f s: ", time) + p.letter +
                    fmt(" of component %.0f = %.4g outside its range", p.component, values[c]));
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
// the loss stops where nothing is left. One whose only reaction is a second-order loss on itself
// k2 (Q 3 c c c with q1 = -k2, dc/dt = -k2 c^2) is c(t) = c0 / (1 + k2 c0 t). The run must have
// carried its inflow through the channel twice over (a steady run always has), no box may feed the
// component then, and the channel must be free of obstacles (behind a pier the water recirculates:
// no travel time). A cell of the upwind scheme holds what leaves it: its value belongs to its
// downstream face.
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
    if (nwq <= 0) {
        return;
    }
    const VtkFile3 vtk = read_vtk3("ParaView3.vtk");
    if (!vtk.valid() || !s.obstacles.empty()) {
        return;
    }
    findings.ran(DECAY);
    const Travel travel = travel_times(vtk);
    const double flushed = 2.0 * travel.mean[vtk.ni - 2];
    for (int component = 0; component < nwq; component++) {
        double loss = 0.0, decay = 0.0, second = 0.0;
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
            } else if (q[0] == 3.0 && q.size() >= 5 && static_cast<int>(q[2]) == component &&
                       static_cast<int>(q[3]) == component) {
                second -= q[4];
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
            (loss == 0.0 && decay == 0.0 && second == 0.0) ||
            (second != 0.0 && (loss != 0.0 || decay != 0.0))) {
            continue;
        }
        // The second-order loss takes k2 c0 of c0 per second at the inflow: its cell's share
        // enters the scheme's error as a first-order decay at that rate does.
        const double rate = decay + second * c0;
        auto expected = [&](double t) {
            if (second != 0.0) {
                return c0 / (1.0 + second * c0 * t);
            }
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
            const double scheme = std::fabs(0.5 * (rate * celltime + loss * celltime / c0) * c0);
            // A loss lowers the slowest row most, a gain (r < 0) raises it most.
            const double slow = expected(travel.slowest[i]);
            const double fast = expected(travel.fastestin[i]);
            const double low = std::min(slow, fast) - 0.01 * c0 - scheme;
            const double high = std::max(slow, fast) + 0.01 * c0 + (loss < 0.0 ? scheme : 0.0);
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
    if (nwq < 2) {
        return;
    }
    findings.ran(CHAINS);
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

// REACTIONS. A steady loop solves each component to the balance of its cells: what the
// water brings in through the upstream end, less what it carries out through the outlet, plus
// what the reactions of its Q records make in the cells, is nothing. The reactions are
// recomputed from the concentrations of ParaView3.vtk with their published forms, M = rho V of
// the cell (V from the plan area of koosurf and the cell heights of the VTK nodes):
//     every cell   1: q1 M   2: q1 M c_a   3: q1 M c_a c_b   4: M c_b max(q1 c_a, -q2)
//                  5: settling (q1 > 0) rho A q1 c_a of the bed cell leaves each column through
//                     the bed; rising (q1 < 0) stays in the column (nothing leaves through the
//                     surface)
//     top cell     1001: q1 M   1002: q1 M (q2 - c)   1003, 1004 as 3, 4   1012: q1 M c_a
//     bed cell     2001: q1 M   2002: q1 M c_a   2003, 2004 as 3, 4
// The loads through the ends: the discharge times the inflow value (a G 17 box on the ghost
// cells, else 0), and the last cross-section's concentrations, each cell's in proportion to
// the discharge of the outlet face in its row (u of the outlet plane of ParaView3.vtk, which
// the outflow lays uniform here, times the cell's area): the last cells' own velocities are
// those of the log profile turning into the outlet's and miss the load by 5 % where the
// reaction layers the component. The balance closes to 0.5 % of the larger of the inflow
// load and the reactions' turnover: the steady flow and loop leave 1e-5 of it here, the six
// digits of ParaView3.vtk 1e-6. A reaction put into another cell, with another mass, sign or
// concentration, moves the balance by its own size, which the rows make 4 % of the load and
// more. A component with a loss that does not scale with it and that is used up somewhere
// (it stops there) is not judged, nor a run with boxes inside the channel (sources of their
// own).
void check_reaction_balance(const SweepCase& c, const Setting& s, Findings& findings) {
    const int nwq = static_cast<int>(s.control.value("F 50", 0, 0.0));
    if (nwq <= 0 || s.transient) {
        return;
    }
    for (const WqBox& b : wq_boxes(s)) {
        if (b.interior()) {
            return;
        }
    }
    const VtkFile3 vtk = read_vtk3("ParaView3.vtk");
    const Grid grid = read_koosurf();
    if (!vtk.valid() || grid.empty() || !(s.inflow > 0.0)) {
        return;
    }
    findings.ran(REACTIONS);
    // VTK node i is cell i + 1 of the program; the nodes 0 and ni - 1 lie on the ends.
    const int X = vtk.ni - 1, Y = vtk.nj - 1, Z = vtk.nl - 1;
    std::vector<std::vector<double>> conc(nwq);
    for (int n = 0; n < nwq; n++) {
        conc[n] = component_block(vtk, s, n);
        if (conc[n].size() != vtk.points.size()) {
            findings.push_back(fmt("ParaView3.vtk holds no block of component %.0f", n));
            return;
        }
    }
    // Concentration of component n in cell (i, j, k) of the program, and the cell's mass.
    auto value = [&](int n, int i, int j, int k) {
        return n >= 0 && n < nwq ? conc[n][vtk.at(i - 1, j - 1, k - 1)] : 0.0;
    };
    std::map<std::pair<int, int>, std::vector<double>> heights;
    auto mass = [&](int i, int j, int k) {
        auto& h = heights[{i, j}];
        if (h.empty()) {
            h = cell_heights(vtk, i - 1, j - 1);
        }
        return RHO * plan_area(grid, i, j) * h[k - 1];
    };
    for (int component = 0; component < nwq; component++) {
        double inflowvalue = 0.0;
        for (const WqBox& b : wq_boxes(s)) {
            if (b.i1 <= 1 && b.i2 >= 1 && b.component == component) {
                inflowvalue = b.value;
            }
        }
        // The outlet face carries the last cross-section's concentrations in proportion to
        // the discharge of each cell, u times its area, scaled to the discharge of the reach.
        const double in = RHO * s.inflow * inflowvalue;
        double out = 0.0, carried = 0.0;
        for (int j = 2; j <= Y; j++) {
            const std::vector<double> h = cell_heights(vtk, X - 1, j - 1);
            for (int k = 2; k <= Z; k++) {
                const double q = vtk.velocity[vtk.at(X, j - 1, k - 1)][0] *
                                 cell_width(vtk, X - 1, j - 1) * h[k - 1];
                out += q * value(component, X, j, k);
                carried += q;
            }
        }
        out *= RHO * s.inflow / std::max(carried, 1e-12);
        double made = 0.0, turnover = 0.0;
        bool judged = true;
        for (auto [at, end] = s.control.sets.equal_range("Q"); at != end; ++at) {
            const std::vector<double>& q = at->second;
            const int kind = q.empty() ? 0 : static_cast<int>(q[0]);
            if (q.size() < 3 || kind == 0 || static_cast<int>(q[1]) != component) {
                continue;
            }
            const int family = kind % 1000;
            const int where = kind / 1000; // 0 every cell, 1 the top cell, 2 the bed cell
            // The numbers of the record after kind and component: the components it reads and
            // its rates.
            const std::vector<double> r(q.begin() + 2, q.end());
            auto number = [&](std::size_t n) { return n < r.size() ? r[n] : 0.0; };
            const bool scales =
                (family == 2 || family == 12)  ? static_cast<int>(number(0)) == component
                : (family == 3 || family == 4) ? static_cast<int>(number(0)) == component ||
                                                     static_cast<int>(number(1)) == component
                                               : family != 1;
            double term = 0.0;
            for (int i = 2; i <= X; i++) {
                for (int j = 2; j <= Y; j++) {
                    for (int k = 2; k <= Z; k++) {
                        if ((where == 1 && k != Z) || (where == 2 && k != 2)) {
                            continue;
                        }
                        const double m = mass(i, j, k);
                        double t = 0.0;
                        if (family == 1) {
                            t = number(0) * m;
                        } else if (family == 2 && where == 1) {
                            t = number(0) * m * (number(1) - value(component, i, j, k)); // 1002
                        } else if (family == 2 || family == 12) {
                            t = number(1) * m * value(static_cast<int>(number(0)), i, j, k);
                        } else if (family == 3) {
                            t = number(2) * m * value(static_cast<int>(number(0)), i, j, k) *
                                value(static_cast<int>(number(1)), i, j, k);
                        } else if (family == 4) {
                            t = m * value(static_cast<int>(number(1)), i, j, k) *
                                std::max(number(2) * value(static_cast<int>(number(0)), i, j, k),
                                         -number(3));
                        } else if (family == 5 && where == 0 && k == 2 && number(1) > 0.0) {
                            t = -RHO * plan_area(grid, i, j) * number(1) *
                                value(static_cast<int>(number(0)), i, j, 2);
                        }
                        if (!scales && t < 0.0 && value(component, i, j, k) <= 0.0) {
                            judged = false; // used up: the loss stops there
                        }
                        term += t;
                    }
                }
            }
            made += term;
            turnover += std::fabs(term);
        }
        if (!judged) {
            continue;
        }
        const double scale = std::max(std::fabs(in), turnover);
        const double defect = in - out + made;
        if (!(scale > 0.0) || std::fabs(defect) <= 0.005 * scale) {
            continue;
        }
        findings.push_back(
            fmt("component %.0f: %.5g kg/s in, %.5g kg/s out", component, in, out) +
            fmt(" and %.5g kg/s made by its reactions leave %.4g kg/s", made, defect) +
            " unaccounted for");
    }
}

// SCHEMEORDER. In plug flow (every cell of a cross-section at its mean velocity U, within
// 2 %: a bed and banks without wall law, F 15 12 to 20) a component fed at c0 and decaying on
// itself at the rate k falls as exp(-k x / U): its decay rate per metre between two cells of
// the developed reach, ln(c_i / c_i+1) / dx, is k / U. A steady loop shows the order of its
// convection scheme in that rate (the decay is implicit, eps = k dx / U a cell):
//  - second-order upwind (F 63 1) leaves an error of order eps^2 / 3 (0.3 % at eps = 0.1):
//    within 1 % of k / U;
//  - the power law, first-order upwind at these cell Peclet numbers, decays by 1 / (1 + eps)
//    a cell, a rate ln(1 + eps) / dx, below k / U by eps / 2 of it (5 % here): within 1 % of
//    that, and off k / U by more than eps / 4.
// The developed reach: from a third of the length to the cell before the last, counted along
// the flow, which may run towards the first cross-section (the scheme
// closes with first-order faces at the inflow and the outflow, whose errors stay in the level
// of the profile, not in its rate). A scheme whose weights leave it first order, or that
// decays at another rate, fails.
void check_scheme_order(const SweepCase& c, const Setting& s, Findings& findings) {
    const int nwq = static_cast<int>(s.control.value("F 50", 0, 0.0));
    if (nwq <= 0 || s.transient) {
        return;
    }
    const VtkFile3 vtk = read_vtk3("ParaView3.vtk");
    if (!vtk.valid()) {
        return;
    }
    // The VTK points run over the cells 2..x and both ends: the ghost cross-section beyond the
    // downstream end is i = x + 1 = ni.
    const int ghost = vtk.ni;
    auto endbox = [ghost](const WqBox& b) {
        return (b.i1 == 1 && b.i2 == 1) || (b.i1 == ghost && b.i2 == ghost);
    };
    for (const WqBox& b : wq_boxes(s)) {
        if (!endbox(b)) {
            return;
        }
    }
    // Plug flow: every cell within 2 % of its cross-section's mean velocity.
    for (int i = 1; i <= vtk.ni - 2; i++) {
        double sum = 0.0;
        int count = 0;
        for (int j = 1; j <= vtk.nj - 2; j++) {
            for (int l = 1; l <= vtk.nl - 2; l++) {
                sum += vtk.velocity[vtk.at(i, j, l)][0];
                count++;
            }
        }
        for (int j = 1; j <= vtk.nj - 2; j++) {
            for (int l = 1; l <= vtk.nl - 2; l++) {
                if (!(std::fabs(vtk.velocity[vtk.at(i, j, l)][0] * count / sum - 1.0) <= 0.02)) {
                    return;
                }
            }
        }
    }
    const bool secondorder = s.control.value("F 63", 0, 0.0) == 1.0;
    for (int component = 0; component < nwq; component++) {
        double decay = 0.0;
        bool alone = true;
        for (auto [at, end] = s.control.sets.equal_range("Q"); at != end; ++at) {
            const std::vector<double>& q = at->second;
            if (q.size() < 2 || static_cast<int>(q[1]) != component || q[0] == 0.0) {
                continue;
            }
            if (q[0] == 2.0 && q.size() >= 4 && static_cast<int>(q[2]) == component && q[3] < 0.0) {
                decay -= q[3];
            } else {
                alone = false;
            }
        }
        // Fed through the upstream end (a box on its ghost cells, or the timei series), or,
        // where the water runs towards the first cross-section, through the other end.
        bool fed = !std::isnan(constant_inflow(s, component));
        for (const WqBox& b : wq_boxes(s)) {
            fed = fed || (endbox(b) && b.component == component);
        }
        if (!alone || !(decay > 0.0) || !fed) {
            continue;
        }
        findings.ran(SCHEMEORDER);
        const std::vector<double> v = component_block(vtk, s, component);
        if (v.size() != vtk.points.size()) {
            findings.push_back(fmt("ParaView3.vtk holds no block of component %.0f", component));
            continue;
        }
        const int j = vtk.nj / 2, l = vtk.nl / 2;
        // The developed reach lies downstream, wherever the water enters.
        const bool reversed = vtk.velocity[vtk.at(vtk.ni / 2, j, l)][0] < 0.0;
        const int first = reversed ? 2 : (vtk.ni - 2) / 3;
        const int last = reversed ? vtk.ni - 2 - (vtk.ni - 2) / 3 : vtk.ni - 4;
        for (int i = first; i <= last; i++) {
            const auto& p = vtk.points[vtk.at(i, j, l)];
            const auto& q = vtk.points[vtk.at(i + 1, j, l)];
            const double dx = std::hypot(q[0] - p[0], q[1] - p[1]);
            // Water running towards the first cross-section decays from i + 1 to i.
            const double velocity =
                0.5 * (vtk.velocity[vtk.at(i, j, l)][0] + vtk.velocity[vtk.at(i + 1, j, l)][0]);
            const double speed = std::fabs(velocity);
            const std::size_t up = vtk.at(velocity >= 0.0 ? i : i + 1, j, l);
            const std::size_t down = vtk.at(velocity >= 0.0 ? i + 1 : i, j, l);
            const double rate = std::log(v[up] / v[down]) / dx;
            const double exact = decay / speed;
            const double eps = exact * dx;
            const double expected = secondorder ? exact : std::log(1.0 + eps) / dx;
            const bool near = std::fabs(rate / expected - 1.0) <= 0.01;
            const bool firstorder = secondorder || std::fabs(rate / exact - 1.0) > eps / 4.0;
            if (!near || !firstorder) {
                findings.push_back(
                    fmt("component %.0f decays at %.5f per metre between cells ", component, rate) +
                    fmt("%.0f and %.0f", i + 1, i + 2) +
                    fmt(" against %.5f of the scheme (k / U = %.5f, ", expected, exact) +
                    (secondorder ? "second-order upwind)" : "first-order upwind)"));
                break;
            }
        }
    }
}

// BOXES. A box of G 17 (or a G 18 whose window holds the end of the run) holds its cells at its
// value while the loop solves, whatever flows through them: each of its cells in ParaView3.vtk is
// the value to the six digits the file is written with, and the water leaving the box carries
// it on, so the next cross-section downstream holds some of it.
void check_boxes_held(const SweepCase& c, const Setting& s, Findings& findings) {
    const VtkFile3 vtk = read_vtk3("ParaView3.vtk");
    if (!vtk.valid()) {
        return;
    }
    for (const WqBox& b : wq_boxes(s)) {
        if (!b.interior() || (s.transient && !b.acts(s.endtime))) {
            continue;
        }
        findings.ran(BOXES);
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
        c.unchecked.has(COMPONENTS)) {
        return;
    }
    findings.ran(BOXES);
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

// True for a run that computes components (F 50, step Q).
bool computes_components(const Setting& s) {
    const int nwq = static_cast<int>(s.control.value("F 50", 0, 0.0));
    return nwq > 0 && s.steps_letters.find('Q') != std::string::npos;
}

// COMPONENTS. Every component within the range of its sources, at the boundaries and at the
// monitored points.
void check_components(const SweepCase& c, const Setting& s, Findings& findings) {
    if (!computes_components(s)) {
        return;
    }
    findings.ran(COMPONENTS);
    const int nwq = static_cast<int>(s.control.value("F 50", 0, 0.0));
    const Components components = read_components(c, s, nwq);
    const std::vector<ComponentBlock> blocks = read_component_blocks(components, findings);
    check_component_ranges(components, blocks, findings);
    check_component_boundaries(components, blocks, findings);
    check_component_monitors(s, components, nwq, findings);
}

} // namespace sweep
