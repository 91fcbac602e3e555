// The sediment checks: concentrations, the sediment balance recomputed from the files, the bed,
// and the transport against the published formulas.
#include "sweepcase.h"

namespace sweep {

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
    findings.ran(BEDCONC);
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
    findings.ran(SEDBALANCE);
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

// The columns of a fracres file that hold both layers: per layer its thickness and a fraction
// per size (2 N + 2 numbers after i and j).
struct FracresColumn {
    int i;
    int j;
    double active;                   // m
    double inactive;                 // m
    std::vector<double> activeshare; // the fraction of size n at n - 1
    std::vector<double> inactiveshare;
};

std::vector<FracresColumn> read_fracres(int sizes, const std::string& path = "fracres.new") {
    std::vector<FracresColumn> columns;
    for (const std::string& line : lines_of(read_file(path))) {
        std::istringstream in(line);
        int i = 0, j = 0;
        if (!(in >> i >> j)) {
            continue;
        }
        std::vector<double> values;
        double value = 0.0;
        while (in >> value) {
            values.push_back(value);
        }
        if (static_cast<int>(values.size()) == 2 * sizes + 2) {
            const auto size = static_cast<long>(sizes);
            columns.push_back({i,
                               j,
                               values[0],
                               values[sizes + 1],
                               {values.begin() + 1, values.begin() + 1 + size},
                               {values.begin() + 2 + size, values.end()}});
        }
    }
    return columns;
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
    std::vector<FracresColumn> layers; // the bed layers the loop starts from (fracres.new)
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
    start.layers = read_fracres(sizes);
    std::filesystem::current_path(home);
    start.found =
        status == 0 && !start.lines.empty() && !start.conc.empty() && !start.conc[0].empty();
    return start;
}

bool layers_follow_bed(const Setting& s);
void check_size_balance(const Setting& s, const LoopStart& start, const std::vector<double>& net,
                        const std::vector<double>& handled, Findings& findings);
void check_layer_step(const Setting& s, const LoopStart& start, Findings& findings);
void check_capped_exchange(const Setting& s, const LoopStart& start, Findings& findings);

// SEDBALANCE of the transient bed-change loops. From the start of the loop t1 = 0 (the state
// of loop_start; where that cannot be had, the first monitored time) to the end T:
//   inflow   sum over the steps of q0 c_in dt (timei: the discharge and concentration of the
//            time each step solves for), m3 of grains;
//   outflow  sum over the steps of dt sum_(j,k) f1 c / 1000 at the last cross-section (the face
//            fluxes of `result`, kg/s of water; c of that step's end: timeo, conres.new for
//            the last step), the fluxes scaled to the step's outflow discharge: the inflow
//            less the water the rise of the monitored surface stored in the step (under the
//            level by continuity the reach fills at the start of a run: the channel's outflow
//            runs 2.6 % under the inflow in the third step of the depth-averaged start);
//   suspension at T (conres.new) less that at t1 (loop_start, or timeo), over the cell volumes
//            of the grid at each time (koosurf at T, the grid of the start or the monitored bed
//            and surface at t1);
//   bed      the bed volume the grid moved from t1 to T (the bed levels at t1 against
//            koosurf), times the solid fraction F 26 and over F 39 (the bed moves F 39 times
//            what the water exchanged).
// Sediment is conserved: in - out = suspension change + bed. The tolerance is 0.5 % of the
// sediment the run handled (in, out, the suspension at either time): the face fluxes of
// `result` share each step's outflow among the cells as the last step does, and the discharge
// of each cell of the last section follows the bed, which moves by millimetres under a metre
// of water over the run (a few parts in a thousand of the outflow); the printed digits of the
// files (six, five for the grid lines of xcyc) lie far below. A transport that loses or makes
// sediment (an outflow term lost, a pickup booked on one side only) misses by the whole of that
// term.
void check_sediment_balance(const SweepCase& c, const Setting& s, Findings& findings) {
    if (!sediment_monitored(s)) {
        return;
    }
    findings.ran(SEDBALANCE);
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
    // A run of one step has no line of a step's end before its own end: the start of the loop
    // and the files of the end are all it needs.
    const LoopStart start = loop_start(c, s);
    if (result.nodes.empty() || end.empty() || conres.empty() ||
        (monitored.empty() && !start.found) || !file_exists("xcyc")) {
        findings.push_back("the sediment balance lacks a file: result, koosurf, xcyc, conres.new "
                           "or a timeo line with every monitored concentration and level");
        return;
    }
    const double dt = s.timestep;
    const double t1 = start.found ? 0.0 : monitored.front().first;
    const double tend = s.endtime;
    // The grid lines at t1, monitored, and at the end (xcyc, koosurf).
    GridLines startlines = start.lines;
    const std::vector<double> first =
        monitored.empty() ? std::vector<double>{} : monitored.front().second;
    std::size_t at = sizes * cells;
    for (int i = 1; i <= xnumber && !start.found; i++) {
        for (int j = 1; j <= ynumber; j++) {
            startlines[{i, j}].assign(first.begin() + static_cast<long>(at),
                                      first.begin() + static_cast<long>(at + znumber + 1));
            at += static_cast<std::size_t>(znumber + 1);
        }
    }
    const GridLines endlines = end_grid_lines(end, xnumber, ynumber, znumber);
    // The water discharge through the outflow end in the step that ends at t (m3/s): the
    // inflow less what the reach stored, the plan area of each column times the rise of its
    // surface (the mean of its four corners' top grid lines) over the step. Where the level is
    // held (F 36 0) nothing is stored and it is the inflow; under the level by continuity the
    // water that lifts the surface at the start of a run leaves later. NaN where a time's
    // surface is not monitored.
    auto monitored_lines = [&](double t) {
        GridLines lines;
        if (std::fabs(t - t1) < 0.01 * s.timestep) {
            return startlines;
        }
        if (t > s.endtime - 0.5 * s.timestep) {
            return endlines;
        }
        const auto line = std::find_if(monitored.begin(), monitored.end(), [&](const auto& m) {
            return std::fabs(m.first - t) < 0.01 * s.timestep;
        });
        if (line == monitored.end()) {
            return lines;
        }
        std::size_t at = sizes * cells;
        for (int i = 1; i <= xnumber; i++) {
            for (int j = 1; j <= ynumber; j++) {
                lines[{i, j}].assign(line->second.begin() + static_cast<long>(at),
                                     line->second.begin() + static_cast<long>(at + znumber + 1));
                at += static_cast<std::size_t>(znumber + 1);
            }
        }
        return lines;
    };
    auto surface_volume = [&](const GridLines& lines) {
        double volume = 0.0; // m3 under the surface, above a common datum
        for (int i = 2; i <= xnumber; i++) {
            for (int j = 2; j <= ynumber; j++) {
                double level = 0.0;
                for (auto [a, b] : {std::pair{i - 1, j - 1}, {i, j - 1}, {i, j}, {i - 1, j}}) {
                    const auto z = lines.find({a, b});
                    if (z == lines.end() || z->second.empty()) {
                        return static_cast<double>(NAN);
                    }
                    level += 0.25 * z->second.back();
                }
                volume += plan_area(end, i, j) * level;
            }
        }
        return volume;
    };
    auto outflow_discharge = [&](double t) {
        const double stored =
            surface_volume(monitored_lines(t)) - surface_volume(monitored_lines(t - dt));
        return s.series.at(t).inflow - stored / dt;
    };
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
    // Of each size: in - out - (s2 - s1), what its bed must have taken, and what it handled.
    std::vector<double> net(static_cast<std::size_t>(sizes)),
        handledsize(static_cast<std::size_t>(sizes));
    for (int n = 1; n <= sizes; n++) {
        const double in0 = in, out0 = out, s10 = s1, s20 = s2;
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
        // The sand leaving in the step that ends at t (m3/s of grains): the concentrations of
        // the last cross-section weighted by the face fluxes of `result` (those of the last
        // step), which carry the step's outflow discharge.
        auto outflow_rate = [&](double t, auto concentration) {
            double rate = 0.0;  // m3/s of grains at the last step's fluxes
            double water = 0.0; // m3/s
            for (int j = 2; j <= ynumber; j++) {
                for (int k = 2; k <= znumber; k++) {
                    rate += result.at(xnumber, j, k, RES_F1) / RHO * concentration(j, k);
                    water += result.at(xnumber, j, k, RES_F1) / RHO;
                }
            }
            const double discharge = outflow_discharge(t);
            return std::isfinite(discharge) && water > 0.0 ? rate * discharge / water : rate;
        };
        for (double t = t1 + dt; t <= tend + 0.5 * dt; t += dt) {
            in += s.series.at(t).inflow * inflow_concentration(t, n) * dt;
            const auto line = std::find_if(monitored.begin(), monitored.end(), [&](const auto& m) {
                return std::fabs(m.first - t) < 0.01 * dt;
            });
            if (t > tend - 0.5 * dt) {
                out += dt * outflow_rate(t, [&](int j, int k) {
                           const auto c = atend.find({xnumber, j, k});
                           return c == atend.end() ? NAN : c->second;
                       });
            } else if (line != monitored.end()) {
                out += dt * outflow_rate(t, [&](int j, int k) {
                           return monitored_cell(line->second, xnumber, j, k);
                       });
            } else {
                out = NAN; // a step end without its line
            }
        }
        s1 += suspended_volume(end, startlines, atstart);
        s2 += suspended_volume(end, endlines, atend);
        const std::size_t at = static_cast<std::size_t>(n - 1);
        net[at] = (in - in0) - (out - out0) - ((s2 - s20) - (s1 - s10));
        handledsize[at] =
            std::fabs(in - in0) + std::fabs(out - out0) + std::fabs(s1 - s10) + std::fabs(s2 - s20);
    }
    const double defect = in - out - (s2 - s1) - bed;
    const double handled = std::fabs(in) + std::fabs(out) + std::fabs(s1) + std::fabs(s2);
    if (!(std::fabs(defect) <= 5e-3 * handled)) {
        findings.push_back(fmt("sediment balance from the files, t = %.3g s to the end: ", t1) +
                           fmt("in %.5g, out %.5g, ", in, out) +
                           fmt("suspension %.5g -> %.5g, ", s1, s2) +
                           fmt("bed %.5g m3 of grains: defect %.4g", bed, defect));
    }
    if (sizes > 1 && start.found && layers_follow_bed(s)) {
        check_size_balance(s, start, net, handledsize, findings);
    }
    check_layer_step(s, start, findings);
    check_capped_exchange(s, start, findings);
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
    findings.ran(SEDFILES);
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
    for (const FracresColumn& c : read_fracres(sizes)) {
        thickness[{c.i, c.j}] = c.active + c.inactive;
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
void check_active_layer(const Setting& s, Findings& findings);

void check_bed_layers(const Setting& s, Findings& findings) {
    if (!layers_follow_bed(s)) {
        return;
    }
    findings.ran(SEDBALANCE);
    check_active_layer(s, findings);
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

// F 106 gives the active layer's thickness itself, also thinner than the coarsest grain (a
// layer of the thickness of F 106 is what the exchange with the flow reaches down to): the
// layers start with min(F 106, movable depth) active, a deposit fills the active layer to it
// and sends the rest down, and erosion refills it from the inactive layer while that lasts. So
// no column of fracres.new holds an active layer thicker than F 106, and every column whose
// inactive layer holds anything holds an active layer of exactly F 106, within the seven digits
// of the file. The thickness of the coarsest grain in its place, or the larger of the two,
// fails where F 106 is the thinner.
void check_active_layer(const Setting& s, Findings& findings) {
    if (!layers_follow_bed(s) || s.control.all("F 106").empty()) {
        return;
    }
    const double given = s.control.value("F 106", 0, NAN); // m
    const int sizes = static_cast<int>(s.control.value("G 1", 3, 1.0));
    int columns = 0;
    for (const FracresColumn& c : read_fracres(sizes)) {
        const int i = c.i, j = c.j;
        columns++;
        const double active = c.active, inactive = c.inactive;
        const double digits = 1e-6 * std::max(std::fabs(active), given) + 1e-12;
        if (active > given + digits ||
            (inactive > 1e-6 * given && std::fabs(active - given) > digits)) {
            findings.push_back(
                fmt("fracres.new: column (%.0f, %.0f) holds an active layer of ", i, j) +
                fmt("%.7g m over %.7g m inactive", active, inactive) +
                fmt(" where F 106 gives %.7g m", given));
            return;
        }
    }
    if (columns == 0) {
        findings.push_back("fracres.new holds no column of both layers for F 106");
    }
}

// Every size keeps its own balance: what the bed took of size n over the run, the change of the
// volume that the layers hold of it (thickness times fraction, active and inactive, in every
// column between the start of the loop and fracres.new), times F 26 and over F 39, is what the
// water brought of it less what it carried on and what stayed in suspension. The balance of all
// sizes together cannot tell a deposit booked to the wrong size, a settling velocity or a
// fraction of one size given to another, or layers that mix sizes as they exchange: each
// misses here by the whole of it, and so does an active layer that keeps a thickness the
// exchange did not give it. Tolerance: 0.2 % of what the size handled (in, out, the suspension
// at either time, its bed), and the seven digits of each thickness and fraction of the two
// fracres files. The outflow of every step is reckoned with the face fluxes of the last (as for
// all sizes together), and the channel of three sizes starts its flow from rest, which settles
// over the first steps of 1 s: the sizes miss by up to 0.07 % there, by 0.001 % on the meander,
// whose flood is converged before its loop.
void check_size_balance(const Setting& s, const LoopStart& start, const std::vector<double>& net,
                        const std::vector<double>& handled, Findings& findings) {
    const int sizes = static_cast<int>(net.size());
    const Grid end = read_koosurf();
    std::map<std::pair<int, int>, FracresColumn> before;
    for (const FracresColumn& c : start.layers) {
        before.insert({{c.i, c.j}, c});
    }
    const std::vector<FracresColumn> after = read_fracres(sizes);
    if (before.empty() || after.empty()) {
        findings.push_back("the balance of each size lacks the bed layers of the start or of the "
                           "end (fracres.new)");
        return;
    }
    const double factor = s.control.value("F 39", 0, 1.0);
    const double grains = s.control.value("F 26", 0, 0.5) / (factor > 0.0 ? factor : 1.0);
    std::vector<double> bed(net.size()), digits(net.size());
    for (const FracresColumn& c : after) {
        const auto b = before.find({c.i, c.j});
        if (c.i < 2 || c.j < 2 || !end.count({c.i, c.j}) || s.blocked(c.i, c.j, 2) ||
            b == before.end()) {
            continue; // the ghost columns around the grid hold no bed of the balance
        }
        const FracresColumn& old = b->second;
        const double area = plan_area(end, c.i, c.j);
        for (std::size_t n = 0; n < net.size(); n++) {
            const double now = c.active * c.activeshare[n] + c.inactive * c.inactiveshare[n];
            const double then =
                old.active * old.activeshare[n] + old.inactive * old.inactiveshare[n];
            bed[n] += grains * area * (now - then);
            digits[n] += grains * std::fabs(area) * 1e-6 *
                         (c.active + c.inactive + old.active + old.inactive);
        }
    }
    for (std::size_t n = 0; n < net.size(); n++) {
        const double defect = net[n] - bed[n];
        if (!(std::fabs(defect) <= 2e-3 * (handled[n] + std::fabs(bed[n])) + digits[n])) {
            findings.push_back(fmt("size %.0f: in - out - change of suspension %.5g m3 of grains, "
                                   "its bed in the layers took %.5g",
                                   static_cast<double>(n + 1), net[n], bed[n]) +
                               fmt(" (defect %.3g, the files resolve %.2g)", defect, digits[n]));
        }
    }
}

// The bed layers are a partition: in every column of fracres.new the fractions of a layer that
// holds anything sum to 1, within the seven digits of each.
// After one time step (a run of K 1 1, its layers of the start those of the run of no step)
// the fractions are recomputed by hand from the start's, the thicknesses and the volume dZ_n
// that each size gained or lost (thickness times fraction over both layers, after less before,
// which check_size_balance holds to the water's balance), as the layers exchange with the
// transfer of F 303 0: a deposit dZ = sum dZ_n pushes a slice dZ of the old active layer, of
// its old composition, into the inactive one, and the active layer keeps its thickness B0,
//   B0 B_n' = (B0 - dZ) B_n + dZ_n,   (I0 + dZ) I_n' = I0 I_n + dZ B_n;
// an erosion is refilled from the inactive layer to B0 with the inactive composition, which
// keeps its fractions,
//   B0 B_n' = B0 B_n + dZ_n - dZ I_n,   I_n' = I_n;
// without an inactive layer a deposit thickens the active layer, B0' B_n' = B0 B_n + dZ_n.
// Columns whose step takes more of a size than the active layer holds, or a slice deeper than
// it, take other branches and are left out. As dZ_n is read from the same two files, what this
// holds is the exchange between the layers: the thickness the active layer keeps and which
// composition went down or came up; how much of each size the bed took is the balance's.
// Tolerance: what the seven digits of the four thicknesses and fractions leave open of dZ_n,
// over the thickness it is spread on. The slice pushed down with the new composition in place
// of the old misses by the share of the step's change.
void check_layer_step(const Setting& s, const LoopStart& start, Findings& findings) {
    if (!layers_follow_bed(s)) {
        return;
    }
    const int sizes = static_cast<int>(s.control.value("G 1", 3, 1.0));
    const std::vector<FracresColumn> after = read_fracres(sizes);
    for (const FracresColumn& c : after) {
        for (const auto& [thickness, shares, name] :
             {std::tuple{c.active, &c.activeshare, "active"},
              std::tuple{c.inactive, &c.inactiveshare, "inactive"}}) {
            double sum = 0.0;
            for (double f : *shares) {
                sum += f;
            }
            if (thickness > 1e-9 && !(std::fabs(sum - 1.0) <= 1e-6 * sizes)) {
                findings.push_back(std::string("fracres.new: the ") + name +
                                   fmt(" layer of column (%.0f, %.0f) holds fractions", c.i, c.j) +
                                   fmt(" summing to %.8g", sum));
                return;
            }
        }
    }
    const bool onestep = std::fabs(s.endtime - s.timestep) < 1e-6 * s.timestep;
    if (!onestep || !start.found || start.layers.empty() ||
        s.control.value("F 303", 0, 0.0) != 0.0) {
        return;
    }
    std::map<std::pair<int, int>, FracresColumn> before;
    for (const FracresColumn& c : start.layers) {
        before.insert({{c.i, c.j}, c});
    }
    int judged = 0;
    for (const FracresColumn& c : after) {
        const auto b = before.find({c.i, c.j});
        if (s.blocked(c.i, c.j, 2) || b == before.end()) {
            continue;
        }
        const FracresColumn& old = b->second;
        const double B0 = old.active, I0 = old.inactive;
        // m: what the digits leave open of each size's volume.
        const double open = 2e-7 * (B0 + I0 + c.active + c.inactive) + 1e-12;
        std::vector<double> dZn(static_cast<std::size_t>(sizes));
        double dZ = 0.0;
        bool overeroded = false;
        double loss = 0.0; // the strongest relative loss of a size
        for (std::size_t n = 0; n < dZn.size(); n++) {
            dZn[n] = c.active * c.activeshare[n] + c.inactive * c.inactiveshare[n] -
                     B0 * old.activeshare[n] - I0 * old.inactiveshare[n];
            dZ += dZn[n];
            overeroded = overeroded || B0 * old.activeshare[n] + dZn[n] < 0.0;
            loss = std::min(loss, dZn[n] / (old.activeshare[n] + 1e-20));
        }
        if (std::fabs(dZ) < 10.0 * sizes * open || overeroded || B0 <= 0.0) {
            continue;
        }
        std::vector<double> active(dZn.size()), inactive(dZn.size());
        double activethickness = B0;
        if (dZ > 0.0 && I0 > 0.0) {
            if (dZ - loss > B0) {
                continue;
            }
            for (std::size_t n = 0; n < dZn.size(); n++) {
                active[n] = ((B0 - dZ) * old.activeshare[n] + dZn[n]) / B0;
                inactive[n] = (I0 * old.inactiveshare[n] + dZ * old.activeshare[n]) / (I0 + dZ);
            }
        } else if (dZ > 0.0) {
            activethickness = B0 + dZ;
            if (activethickness > c.active + open) {
                continue; // filled to the layer's thickness: the rest went down
            }
            for (std::size_t n = 0; n < dZn.size(); n++) {
                active[n] = (B0 * old.activeshare[n] + dZn[n]) / activethickness;
                inactive[n] = c.inactiveshare[n];
            }
        } else {
            if (I0 < -dZ) {
                continue; // the inactive layer cannot refill the step's erosion
            }
            for (std::size_t n = 0; n < dZn.size(); n++) {
                active[n] = (B0 * old.activeshare[n] + dZn[n] - dZ * old.inactiveshare[n]) / B0;
                inactive[n] = old.inactiveshare[n];
            }
        }
        judged++;
        const double tolerance = 4.0 * sizes * open / std::min(activethickness, 1.0) + 2e-6;
        for (std::size_t n = 0; n < dZn.size(); n++) {
            const bool thick = std::fabs(c.active - activethickness) <= open;
            const double activegap = std::fabs(c.activeshare[n] - active[n]);
            const double inactivegap =
                c.inactive > 1e-6 ? std::fabs(c.inactiveshare[n] - inactive[n]) : 0.0;
            if (!thick || !(activegap <= tolerance) || !(inactivegap <= tolerance)) {
                findings.push_back(
                    fmt("one step of the bed layers, column (%.0f, %.0f), size %.0f: ", c.i, c.j,
                        static_cast<double>(n + 1)) +
                    fmt("active %.7g m of fraction %.7g, ", c.active, c.activeshare[n]) +
                    fmt("inactive fraction %.7g; from the start's layers and a change of ",
                        c.inactiveshare[n]) +
                    fmt("%.4g m (column %.4g m): ", dZn[n], dZ) +
                    fmt("%.7g m of fraction %.7g, inactive %.7g", activethickness, active[n],
                        inactive[n]));
                return;
            }
        }
    }
    if (judged == 0) {
        findings.push_back("one step of the bed layers: no column changed within the branches the "
                           "check recomputes");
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
    findings.ran(STILLBED);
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
    double ws = 0.0; // fall velocity, m/s
    double s = 2.65;
    double thetacrit = 0.047;
    double vanrijn[3] = {0.015, 1.5, 0.3};
};

Sand sand_of(const Setting& s) {
    Sand sand;
    for (const std::vector<double>& size : s.control.all("S")) {
        if (size.size() >= 2 && size[0] == 1.0) {
            sand.d = size[1];
            sand.ws = size.size() >= 3 ? size[2] : 0.0;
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

// What the closed forms of the load are fed with: the shear velocity of the momentum balance,
// the mean velocity and the depth of the uniform reach.
struct ReachFlow {
    double ustar = 0.0; // m/s
    double speed = 0.0; // U, m/s
    double depth = 0.0; // h, m
};

constexpr double GRAVITY = 9.81; // m/s2
constexpr double METRES_PER_FOOT = 0.3048;

// Einstein (1950) and Brown: q_s = 40 F theta^3 sqrt((s - 1) g d^3), Rubey's factor
// F = sqrt(2/3 + x) - sqrt(x), x = 36 nu^2 / ((s - 1) g d^3). Volume per metre width, m2/s.
double einstein_brown(const Sand& sand, double theta) {
    const double grain = (sand.s - 1.0) * GRAVITY * std::pow(sand.d, 3);
    const double x = 36.0 * WATER_VISCOSITY * WATER_VISCOSITY / grain;
    const double rubey = std::sqrt(2.0 / 3.0 + x) - std::sqrt(x);
    return 40.0 * rubey * std::pow(theta, 3) * std::sqrt(grain);
}

// Shen and Hung (1972): log10 Ct = -107404.45938164 + 324214.74734085 Y - 326309.58908739 Y^2
// + 109503.87232539 Y^3, Y = (U Sf^0.57 / w_s^0.32)^0.00750189 with U and w_s in feet per
// second; Ct in ppm by weight.
double shen_hung(const Sand& sand, const ReachFlow& r) {
    const double slope = r.ustar * r.ustar / (GRAVITY * r.depth);
    const double y = std::pow(r.speed / METRES_PER_FOOT * std::pow(slope, 0.57) /
                                  std::pow(sand.ws / METRES_PER_FOOT, 0.32),
                              0.00750189);
    const double log10ct =
        -107404.45938164 + y * (324214.74734085 + y * (-326309.58908739 + y * 109503.87232539));
    return std::pow(10.0, log10ct) * 1e-6;
}

// Yang (1973), unit stream power: log10 Ct = 5.435 - 0.286 log10(w_s d / nu) - 0.457
// log10(u* / w_s) + (1.799 - 0.409 log10(w_s d / nu) - 0.314 log10(u* / w_s)) log10((U - Ucr)
// Sf / w_s), Ct in ppm by weight; the velocity of incipient motion Ucr / w_s = 2.5 / (log10(u* d
// / nu) - 0.06) + 0.66 for grain Reynolds numbers 1.2 to 70, 2.05 above.
double yang(const Sand& sand, const ReachFlow& r) {
    const double reynolds = r.ustar * sand.d / WATER_VISCOSITY;
    const double critical =
        sand.ws * (reynolds < 70.0 ? 2.5 / (std::log10(reynolds) - 0.06) + 0.66 : 2.05);
    const double slope = r.ustar * r.ustar / (GRAVITY * r.depth);
    const double grain = std::log10(sand.ws * sand.d / WATER_VISCOSITY);
    const double shear = std::log10(r.ustar / sand.ws);
    const double log10ct = 5.435 - 0.286 * grain - 0.457 * shear +
                           (1.799 - 0.409 * grain - 0.314 * shear) *
                               std::log10(std::max(r.speed - critical, 0.0) * slope / sand.ws);
    return std::pow(10.0, log10ct) * 1e-6;
}

// Ackers and White (1973): Dgr = d ((s - 1) g / nu^2)^(1/3); for 1 < Dgr <= 60 n = 1 - 0.56
// log10 Dgr, A = 0.23 / sqrt(Dgr) + 0.14, m = 9.66 / Dgr + 1.34, log10 C = 2.86 log10 Dgr -
// (log10 Dgr)^2 - 3.53 (coarser: 0, 0.17, 1.5, 0.025); the mobility Fgr = u*^n / sqrt(g d (s -
// 1)) (U / (sqrt(32) log10(10 h / d)))^(1 - n), Ggr = C (Fgr / A - 1)^m, and the flux
// concentration X = Ggr s d / h (U / u*)^n, by weight.
double ackers_white(const Sand& sand, const ReachFlow& r) {
    const double dgr =
        sand.d * std::cbrt((sand.s - 1.0) * GRAVITY / (WATER_VISCOSITY * WATER_VISCOSITY));
    const double l = std::log10(dgr);
    const bool fine = dgr <= 60.0;
    const double n = fine ? 1.0 - 0.56 * l : 0.0;
    const double a = fine ? 0.23 / std::sqrt(dgr) + 0.14 : 0.17;
    const double m = fine ? 9.66 / dgr + 1.34 : 1.5;
    const double c = fine ? std::pow(10.0, 2.86 * l - l * l - 3.53) : 0.025;
    const double mobility =
        std::pow(r.ustar, n) / std::sqrt(GRAVITY * sand.d * (sand.s - 1.0)) *
        std::pow(r.speed / (std::sqrt(32.0) * std::log10(10.0 * r.depth / sand.d)), 1.0 - n);
    const double ggr = c * std::pow(std::max(mobility / a - 1.0, 0.0), m);
    return ggr * sand.s * sand.d / r.depth * std::pow(r.speed / r.ustar, n);
}

// The load per metre width (m3/s/m) of the formula of F 10 for the reach, NAN for a letter
// without one here; a concentration by weight Ct of the water that flows carries Ct U h / s.
double unit_load(char formula, const Sand& sand, const ReachFlow& r) {
    const double theta = r.ustar * r.ustar / ((sand.s - 1.0) * GRAVITY * sand.d);
    const double byweight = r.speed * r.depth / sand.s;
    switch (formula) {
    case 'E':
        return 0.05 * r.speed * r.speed * std::sqrt(sand.d / ((sand.s - 1.0) * GRAVITY)) *
               std::pow(theta, 1.5);
    case 'M':
        return 8.0 * std::sqrt((sand.s - 1.0) * GRAVITY * std::pow(sand.d, 3)) *
               std::pow(std::max(theta - sand.thetacrit, 0.0), 1.5);
    case 'I':
        return einstein_brown(sand, theta);
    case 'S':
        return shen_hung(sand, r) * byweight;
    case 'Y':
        return yang(sand, r) * byweight;
    case 'A':
        return ackers_white(sand, r) * byweight;
    default:
        return NAN;
    }
}

const char* load_name(char formula) {
    switch (formula) {
    case 'E':
        return "load of Engelund and Hansen";
    case 'M':
        return "load of Meyer-Peter and Mueller";
    case 'I':
        return "bed load of Einstein and Brown";
    case 'S':
        return "load of Shen and Hung";
    case 'Y':
        return "load of Yang";
    case 'A':
        return "load of Ackers and White";
    default:
        return "";
    }
}

// The speed (m/s) at which the bed cell of column (i, j) carries a bed load: its own, but not
// below the shear velocity (grains saltate at a few shear velocities).
double bed_speed(const ResultFile& r, int i, int j, double ustar) {
    return std::max(std::hypot(r.at(i, j, 2, RES_U), r.at(i, j, 2, RES_V)), ustar);
}

// The concentration of the bed cell by van Rijn's method and the form of F 84, at the transport
// stage T = (theta - theta_c) / theta_c, D* of the grain, the reference level a (m, half the bed
// cell) and the bed-load speed u_b (m/s); `what` names the form.
// - 0, van Rijn (1984b), suspended load: c_a = A d T^B / (a D*^C), A B C of F 6;
// - 1, van Rijn (1984a), bed load q_b = A' sqrt((s - 1) g) d^D' T^B' / D*^C' (A'..D' of F 83)
//   carried through the bed cell at u_b in a layer 2 a thick: c = q_b / (2 a u_b);
// - 2, the two together;
// - 3, the simplified bed load q_b = 0.0053 T^2.2 sqrt((s - 1) g d^3);
// - 5, the bed load of the excess shear, q_b = (tau - tau_c)^1.5 / (2.5 g ((s - 1) / s)^(2/3))
//   / (rho s).
double reference_concentration(const Setting& s, const Sand& sand, const UniformColumn& column,
                               double stage, double dstar, double a, double ub, const char*& what) {
    const int form = static_cast<int>(s.control.value("F 84", 0, 0.0));
    double coefficients[4] = {0.053, 2.1, 0.3, 1.5};
    for (std::size_t n = 0; n < 4; n++) {
        coefficients[n] = s.control.value("F 83", n, coefficients[n]);
    }
    const double T = std::max(stage, 0.0);
    const double R = std::sqrt((sand.s - 1.0) * GRAVITY);
    const double suspended = sand.vanrijn[0] * sand.d * std::pow(T, sand.vanrijn[1]) /
                             (a * std::pow(dstar, sand.vanrijn[2]));
    const double bedload = coefficients[0] * R * std::pow(sand.d, coefficients[3]) *
                           std::pow(T, coefficients[1]) / std::pow(dstar, coefficients[2]) /
                           (2.0 * a * ub);
    switch (form) {
    case 1:
        what = "bed load of van Rijn carried in the bed cell";
        return bedload;
    case 2:
        what = "suspended and bed load of van Rijn in the bed cell";
        return suspended + bedload;
    case 3:
        what = "simplified bed load of van Rijn carried in the bed cell";
        return 0.0053 * std::pow(T, 2.2) * R * std::pow(sand.d, 1.5) / (2.0 * a * ub);
    case 5: {
        what = "bed load of the excess shear carried in the bed cell";
        const double excess = RHO * (column.ustar * column.ustar -
                                     sand.thetacrit * (sand.s - 1.0) * GRAVITY * sand.d);
        return std::pow(std::max(excess, 0.0), 1.5) /
               (2.5 * GRAVITY * std::pow((sand.s - 1.0) / sand.s, 2.0 / 3.0)) / (RHO * sand.s) /
               (2.0 * a * ub);
    }
    default:
        what = "reference concentration of van Rijn";
        return suspended;
    }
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

// SEDSCHEME. A grain that the reach of uniform flow cannot lift (its Shields parameter
// u*^2 / ((s - 1) g d), u*^2 = g h S of the bed slope of koosurf, below half the critical value of
// F 11: the bed concentration is nil and the bed cells only take what settles), fed through the
// inflow in the time-dependent loop, settles out along the reach. In the developed half the
// suspension keeps its vertical shape and the load of a cross-section, L = sum c f1 / rho, falls
// as the bed takes it, dL/dx = -w_s sum_j c_b A_j / dx: at the rate lambda = w_s sum_j c_b A_j /
// (dx L) per metre, read from the files of the run (c_b the bed cells of conres.new, f1 of
// `result`, A and dx of koosurf), the exact rate of a continuous x for the vertical shape the
// scheme gives. Between two cross-sections the cell values show the order of the scheme along
// the flow, with eps = lambda dx:
//  - first-order upwind (F 27 0, the power law at these cell Peclet numbers) falls by 1 / (1 +
//    eps) a cell, ln(L_i / L_i+1) / dx = ln(1 + eps) / dx within 0.5 % (0.3 % measured at eps =
//    0.17 and 0.07), and so off lambda by more than eps / 4;
//  - second-order upwind (F 27 1) is within eps^2 / 2 of lambda (1.1 % measured at eps = 0.18,
//    0.1 % at 0.07; on the reach halved along the flow, eps = 0.09, 0.2 %, and a quarter, 0.05 %).
// Every cross-section from the middle of the reach to the third before the outlet is held. A
// second-order face folded to first order, or a far neighbour of the wrong weight, falls to the
// first-order rate.
void check_settling_scheme(const Setting& s, Findings& findings) {
    if (!s.sandreach || !s.sediment || !s.transient || s.twodim || s.sedmethod != 2) {
        return;
    }
    const Sand sand = sand_of(s);
    const ResultFile result = read_result_file();
    const Grid grid = read_koosurf();
    const auto conc = read_concentrations();
    if (result.nodes.empty() || grid.empty() || conc.empty()) {
        return;
    }
    const int X = result.xnumber, Y = result.ynumber, Z = result.znumber;
    const int middle = Y / 2 + 1;
    const double depth = column_depth(grid, X / 2 + 1, middle);
    const GridPoint& first = grid.at({1, middle});
    const GridPoint& last = grid.at({X, middle});
    const double slope = (first.bed - last.bed) / std::hypot(last.x - first.x, last.y - first.y);
    const double theta = depth * slope / ((sand.s - 1.0) * sand.d);
    if (!(theta < 0.5 * sand.thetacrit) || !(sand.ws > 0.0)) {
        return;
    }
    findings.ran(SEDSCHEME);
    const bool secondorder = s.control.value("F 27", 0, 0.0) == 1.0;
    auto load = [&](int i) {
        double sum = 0.0; // m3/s of grains
        for (int j = 2; j <= Y; j++) {
            for (int k = 2; k <= Z; k++) {
                const auto c = conc.find({i, j, k});
                sum += result.at(i, j, k, RES_F1) / RHO * (c == conc.end() ? NAN : c->second);
            }
        }
        return sum;
    };
    for (int i = X / 2 + 1; i <= X - 3; i++) {
        const auto [x1, y1] = column_centre(grid, i, middle);
        const auto [x2, y2] = column_centre(grid, i + 1, middle);
        const double dx = std::hypot(x2 - x1, y2 - y1);
        double settling = 0.0; // m3/s of grains onto the bed of cross-section i
        for (int j = 2; j <= Y; j++) {
            const auto c = conc.find({i, j, 2});
            settling += sand.ws * plan_area(grid, i, j) * (c == conc.end() ? NAN : c->second);
        }
        const double lambda = settling / (dx * load(i));
        const double rate = std::log(load(i) / load(i + 1)) / dx;
        const double eps = lambda * dx;
        const double firstorder = std::log(1.0 + eps) / dx;
        const bool held = secondorder ? std::fabs(rate / lambda - 1.0) <= 0.5 * eps * eps
                                      : std::fabs(rate / firstorder - 1.0) <= 0.005 &&
                                            std::fabs(rate / lambda - 1.0) > 0.25 * eps;
        if (!held) {
            findings.push_back(
                fmt("the load falls at %.5f per metre from cross-section %.0f", rate, i) +
                fmt(" against the settling's %.5f and its first-order decay per cell %.5f, ",
                    lambda, firstorder) +
                (secondorder ? "held to second-order upwind" : "held to first-order upwind"));
            return;
        }
    }
}

// TRANSPORT. On the sand reach, where the flow is uniform and the suspension has adapted to it,
// the sediment the run carries follows the published closed form of the formula of F 10, fed
// with what the files give: the shear velocity of the momentum balance of the reach
// (u*^2 = g h S_f, the friction slope from the pressure gradient of `result`), the depth of
// `koosurf` and the mean velocity U = Q / (B h); theta = u*^2 / ((s - 1) g d).
// - the loads per metre width q_s of Engelund and Hansen, Meyer-Peter and Mueller, and the
//   concentrations by weight Ct of Shen and Hung, Yang and Ackers and White (q_s = Ct U h / s),
//   each above with its published constants: the load of every cross-section of the developed
//   reach (three quarters of its length to three sections before the outlet) is the sum of
//   c f1 / rho over its cells, the concentration of conres.new taken upwind, against q_s B;
// - Einstein and Brown's bed load travels in the bed cell: the sum over the bed cells alone;
// - van Rijn (1984), whose formula is the reference concentration at the level a (half the
//   bed cell): c_a = 0.015 d T^1.5 / (a D*^0.3), T = (theta - theta_c) / theta_c,
//   D* = d ((s - 1) g / nu^2)^(1/3) (the coefficients of F 6), against the bed cell of the
//   middle column of the same cross-sections.
// Tolerance 10 %: the program spreads the capacity over the depth by a Rouse profile under the
// log law, while the suspension it then carries follows the model's own velocity and eddy
// diffusivity (the eddy viscosity 0.7..0.95 of the parabola, the law of the wall within 7 %):
// at Rouse numbers near 1 that moves the load by a few per cent (7 % at 1.5 m3/s, where the
// Rouse number is 1.6, 1 % at 3.0 m3/s, where it is 0.8, the same for every formula, as the
// carrying and not the formula makes it); the bed shear of the wall law and that of the momentum
// balance differ by a few per cent too (theta^1.5 makes 3 % of shear 4.5 % of load). A formula
// whose constant, exponent or shear is slipped by a fifth or more, and a load that never reaches
// the water, fail. Both discharges run at a depth of 1 m: a slip in a factor of the depth alone is
// not seen here.
void check_transport(const Setting& s, Findings& findings) {
    if (!s.sandreach || !s.sediment) {
        return;
    }
    findings.ran(TRANSPORT);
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
    const Geometry g = geometry(f.grid, f.grid.rbegin()->first.first, f.grid.rbegin()->first.second,
                                s.outletlevel);
    const ReachFlow reach{c.ustar, s.inflow / (g.width * c.depth), c.depth};
    const double theta = c.ustar * c.ustar / ((sand.s - 1.0) * GRAVITY * sand.d);
    const char formula = transport_formula(s);
    const int middle = f.Y / 2 + 1;
    for (int i = (3 * f.X) / 4 + 1; i <= f.X - 3; i++) {
        double computed = 0.0;
        double law = 0.0;
        const char* what = load_name(formula);
        if (formula == 'R') {
            const std::vector<double> percent = s.control.all("G 3").back();
            const double level = 0.5 * c.depth * (percent[1] - percent[0]) / 100.0; // a, m
            const double stage = (theta - sand.thetacrit) / sand.thetacrit;
            const double dstar =
                sand.d * std::cbrt((sand.s - 1.0) * GRAVITY / (WATER_VISCOSITY * WATER_VISCOSITY));
            law = reference_concentration(s, sand, c, stage, dstar, level,
                                          bed_speed(f.result, i, middle, c.ustar), what);
            const auto found = conc.find({i, middle, 2});
            computed = found == conc.end() ? NAN : found->second;
        } else {
            law = unit_load(formula, sand, reach) * g.width; // m3/s
            if (std::isnan(law)) {
                return; // no closed form of the load held here
            }
            // Bed load (I) travels in the bed cell alone.
            const int top = formula == 'I' ? 2 : f.Z;
            for (int j = 2; j <= f.Y; j++) {
                for (int k = 2; k <= top; k++) {
                    const double flux = f.result.at(i, j, k, RES_F1); // kg/s
                    const auto found = conc.find({flux >= 0.0 ? i : i + 1, j, k});
                    computed += (found == conc.end() ? 0.0 : found->second) * flux / RHO;
                }
            }
        }
        if (!(std::fabs(computed / law - 1.0) <= 0.1)) {
            findings.push_back(fmt("cross-section %.0f carries %.4g against the ", i, computed) +
                               what +
                               fmt(", %.4g (u* %.4f m/s, U %.3f m/s)", law, c.ustar, reach.speed));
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
    findings.ran(FIXEDBED);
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

// SLOPE, the plane limiters. F 56 200 lays the bed plane of every column steeper than the
// critical angle, atan S (S the second value), back to that angle; F 56 201 holds a column
// eroded below its first bed to atan S and one at or above it (fresh deposits) to the steeper
// angle of cosine min(0.857, 0.6 cos atan S). After the last bed update no column of koosurf
// is steeper than its angle: the slope of its bed plane (the normal of its two diagonals)
// within 1e-3 of the tangent (the six decimals of the levels and the columns beside a moved
// corner, laid back in turn, leave 1e-4). With two angles the 1:1 bank's deposits keep their
// slope up to their angle (within a tenth). The limiter of F 240 (F 56 sweeps of it) lays a
// column steeper than phi = s1 + beta s2 / s1 (s1, s2 its fourth and fifth values in
// degrees, beta the bed's angle along the flow, here along x, phi within s1 -+ s2) to phi - 2
// degrees: four sweeps and more leave no column steeper than phi + 0.5 degrees (a corner
// shared by two flattened columns keeps the last one's level; the bank stays 1.4 degrees
// below phi). A limiter of another angle, one that takes the eroded columns for deposits or
// that flattens the deposits too, fails.
// `method`: 200 or 201 of F 56, or 240 for the limiter of F 240.
void check_bed_planes(const Setting& s, int method, Findings& findings) {
    const Grid before = read_koordina();
    const Grid grid = read_koosurf();
    if (before.empty() || grid.empty()) {
        findings.push_back("no koordina or koosurf to hold against the plane limiter of F 56");
        return;
    }
    const double admitted = s.control.value("F 56", 1, 1.0);
    const double s1 = s.control.value("F 240", 3, 0.0); // degrees
    const double s2 = s.control.value("F 240", 4, 0.0);
    const double cosine = std::cos(std::atan(admitted));
    const double deposit = std::tan(std::acos(std::min(0.857, 0.6 * cosine)));
    // The slope of the bed plane of column (i, j) of a grid (points (i-1..i, j-1..j)), from
    // the normal of its two diagonals; NaN where a corner is missing.
    auto plane_slope = [](const Grid& g, int i, int j) -> double {
        const auto p = g.find({i, j});
        const auto a = g.find({i - 1, j - 1});
        const auto b = g.find({i - 1, j});
        const auto c = g.find({i, j - 1});
        if (p == g.end() || a == g.end() || b == g.end() || c == g.end()) {
            return NAN;
        }
        const std::array<double, 3> d1{p->second.x - a->second.x, p->second.y - a->second.y,
                                       p->second.bed - a->second.bed};
        const std::array<double, 3> d2{b->second.x - c->second.x, b->second.y - c->second.y,
                                       b->second.bed - c->second.bed};
        const double nx = d1[1] * d2[2] - d1[2] * d2[1];
        const double ny = d1[2] * d2[0] - d1[0] * d2[2];
        const double nz = d1[0] * d2[1] - d1[1] * d2[0];
        return std::hypot(nx, ny) / std::fabs(nz);
    };
    double steepestdeposit = 0.0, steepestfirst = 0.0;
    for (const auto& [point, p] : grid) {
        const auto [i, j] = point;
        const double slope = plane_slope(grid, i, j);
        if (std::isnan(slope)) {
            continue;
        }
        steepestfirst = std::max(steepestfirst, plane_slope(before, i, j));
        double first = 0.0, now = 0.0;
        for (const std::pair<int, int>& corner :
             {std::pair{i, j}, {i - 1, j - 1}, {i - 1, j}, {i, j - 1}}) {
            const auto start = before.find(corner);
            first += start == before.end() ? 0.0 : start->second.bed;
            now += grid.at(corner).bed;
        }
        const bool eroded = first > now;
        double limit = method == 201 && !eroded ? deposit : admitted;
        if (method == 240) {
            // The flow runs along +x: the longitudinal bed angle is that of the plane along x.
            const auto& q = grid.at({i - 1, j});
            const auto& r = grid.at({i - 1, j - 1});
            const auto& t = grid.at({i, j - 1});
            const double along =
                std::atan(0.5 * ((p.bed - q.bed) / (p.x - q.x) + (t.bed - r.bed) / (t.x - r.x))) *
                180.0 / M_PI;
            const double angle = std::clamp(s1 + along * s2 / s1, s1 - s2, s1 + s2);
            limit = std::tan((angle + 0.5) * M_PI / 180.0);
        }
        if (method == 201 && !eroded) {
            steepestdeposit = std::max(steepestdeposit, slope);
        }
        if (!(slope <= limit + 1e-3)) {
            findings.push_back(
                fmt("the bed plane of column (%.0f, %.0f) ", i, j) +
                fmt("rises %.4f per metre, steeper than the %.4f of F 56", slope, limit) +
                (method == 201 ? (eroded ? " for an eroded column" : " for a column of deposits")
                               : ""));
            return;
        }
    }
    // The deposits keep the bank's first slope up to their own angle (within a tenth: the
    // deposits reshape the bank a little).
    const double kept = std::min(deposit, steepestfirst);
    if (method == 201 && kept > admitted && !(steepestdeposit >= 0.9 * kept)) {
        findings.push_back(
            fmt("the steepest column of deposits rises %.4f per metre, ", steepestdeposit) +
            fmt("not the %.4f of the first bed up to the deposits' angle", kept));
    }
}

// SLOPE. The pairwise slide of F 56 (method 1..99 sweeps) lays every grid-line segment of the
// bed whose slope exceeds the admitted slope S (the second value) back to S, the volume kept:
// after the last bed update no segment of koosurf along i or j is steeper than S, within the
// six decimals of its levels over the segment's length. A sweep slides each pair once, so a
// pair laid back can be steepened again by its neighbour's slide: one sweep leaves up to a
// quarter of S over on the steep banks (the quasi-steady loop moves the bed most between two
// slides); ten sweeps and more reach S (20 sweeps to 1e-5 there). The check holds those; with
// F 240 the critical angle of the bed-slope limiter, not S, bounds the bed. A slide that stops
// short of a segment, moves one point too little or takes another slope fails. The bank failure
// of F 198 (the shipped plug-in) slumps every pair of grid points steeper than the angle of
// repose S to that angle, sweeping until none is over by more than 1e-9 m, whatever F 56's
// method: the same bound, and its volume, which SEDBALANCE holds.
void check_bed_slope(const Setting& s, Findings& findings) {
    const bool bankfailure = s.control.value("F 198", 0, 0.0) > 0.0;
    const int method = bankfailure ? 10 : static_cast<int>(s.control.value("F 56", 0, 0.0));
    if (!s.sediment || s.control.value("F 198", 0, 0.0) < 0.0) {
        return;
    }
    if (!bankfailure && s.control.value("F 240", 0, 0.0) > 0.0) {
        if (method >= 4 && s.control.value("F 240", 3, 0.0) > 0.0) {
            findings.ran(SLOPE);
            check_bed_planes(s, 240, findings);
        }
        return;
    }
    if (method == 200 || method == 201) {
        findings.ran(SLOPE);
        check_bed_planes(s, method, findings);
        return;
    }
    if (method < 10 || method > 99) {
        return;
    }
    findings.ran(SLOPE);
    const double admitted = s.control.value("F 56", 1, 0.0);
    const Grid grid = read_koosurf();
    if (grid.empty()) {
        findings.push_back("no koosurf to hold against the slope of F 56");
        return;
    }
    double steepest = 0.0;
    std::pair<int, int> where{0, 0};
    for (const auto& [point, p] : grid) {
        for (const std::pair<int, int>& next :
             {std::pair{point.first + 1, point.second}, std::pair{point.first, point.second + 1}}) {
            const auto q = grid.find(next);
            if (q == grid.end()) {
                continue;
            }
            const double length = std::hypot(q->second.x - p.x, q->second.y - p.y);
            const double slope = (std::fabs(q->second.bed - p.bed) - 2e-6) / length;
            if (length > 0.0 && slope > steepest) {
                steepest = slope;
                where = point;
            }
        }
    }
    if (!(steepest <= admitted)) {
        findings.push_back(fmt("the bed at grid point (%.0f, %.0f) ", where.first, where.second) +
                           fmt("rises %.4f per metre along a grid line, steeper than the %.4f ",
                               steepest, admitted) +
                           "of F 56");
    }
}

// ROUSE. In the developed uniform flow of the sand reach the suspension is in equilibrium: at
// every level the grains settle as fast as the turbulence lifts them, w_s c = -(nu_t / sigma)
// dc/dz, the eddy diffusivity the eddy viscosity over the Schmidt number sigma (F 199 for the
// size, else F 12). Between the centres of two cells of the middle column, half heights h_k
// and h_k+1 apart, the concentration therefore falls by the factor exp(P), P = w_s sigma
// (h_k + h_k+1) / nu_f, nu_f the viscosity of the face between them (`result`, interpolated
// over the two half heights, molecular included): over the column above the bed cell
// ln(c_bed / c_top) is the sum of the P of its faces, the discrete form of Rouse's profile,
// whose exponent w_s sigma / (kappa u*) scales with sigma. The program's power-law scheme
// differs from the exponential by under 1 % at these P (0.2 to 1.3); the horizontal
// convection of a suspension still adapting moves the sum by under 2 % at three quarters of
// the reach. Tolerance 5 %: a Schmidt number applied twice, or not at all, or a fall velocity
// off by a tenth, fails. A stratified suspension (F 18, F 40) damps its mixing by the
// Richardson number of its own profile, which STRATIFICATION judges.
void check_rouse(const Setting& s, Findings& findings) {
    if (!s.sandreach || !s.sediment || s.twodim || s.control.value("F 18", 0, 0.0) > 0.0 ||
        s.control.value("F 40", 0, 0.0) > 0.0) {
        return;
    }
    findings.ran(ROUSE);
    const ResultFile result = read_result_file();
    const Grid grid = read_koosurf();
    const auto conc = read_concentrations();
    const Sand sand = sand_of(s);
    const auto distribution = s.control.all("G 3");
    if (result.nodes.empty() || grid.empty() || conc.empty() || distribution.empty()) {
        findings.push_back("no suspension to judge: result, koosurf, conres.new or G 3 missing");
        return;
    }
    const std::vector<double> percent = distribution.back();
    const int X = result.xnumber, Y = result.ynumber, Z = result.znumber;
    const int i = (3 * X) / 4 + 1;
    const int j = Y / 2 + 1;
    const double depth = column_depth(grid, i, j);
    const double schmidt = s.control.value("F 199", 0, s.control.value("F 12", 0, 1.0));
    double computed = 0.0, rouse = 0.0;
    for (int k = 2; k < Z; k++) {
        const double lower = 0.5 * depth * (percent[k - 1] - percent[k - 2]) / 100.0; // m
        const double upper = 0.5 * depth * (percent[k] - percent[k - 1]) / 100.0;
        const double nulower = result.at(i, j, k, RES_VISC) / RHO;
        const double nuupper = result.at(i, j, k + 1, RES_VISC) / RHO;
        const double face = (nulower * upper + nuupper * lower) / (lower + upper);
        rouse += sand.ws * schmidt * (lower + upper) / face;
        const auto below = conc.find({i, j, k});
        const auto above = conc.find({i, j, k + 1});
        if (below == conc.end() || above == conc.end() || !(above->second > 0.0)) {
            findings.push_back(fmt("no suspension in cell (%.0f, %.0f, ", i, j) +
                               fmt("%.0f) of conres.new", k + 1));
            return;
        }
        computed += std::log(below->second / above->second);
    }
    if (!(std::fabs(computed / rouse - 1.0) <= 0.05)) {
        findings.push_back(fmt("the suspension of column (%.0f, %.0f) falls by ln ", i, j) +
                           fmt("%.4f from the bed cell to the top, not the %.4f of settling "
                               "against the eddy diffusivity over the Schmidt number %.3g",
                               computed, rouse, schmidt));
    }
}

// MINDEPTH. A deposit rises no closer to the water surface than the minimum depth of F 151
// (its second value; a negative one gives 0.03 of the half lengths of the cells along the
// middle grid line over their number): the bed change lays what the corners cannot take back
// into the water. No grid point of koosurf whose bed rose since koordina has less water over
// it than that (within the six decimals of its levels), unless F 155 asks for the rest to be
// laid beyond it. A deposit laid to the surface, or held at another depth, fails.
void check_minimum_depth(const Setting& s, Findings& findings) {
    if (!s.sediment || s.control.all("F 151").empty() || s.control.value("F 155", 1, 0.0) == 1.0) {
        return;
    }
    const Grid before = read_koordina();
    const Grid after = read_koosurf();
    if (before.empty() || after.empty()) {
        return;
    }
    findings.ran(MINDEPTH);
    double mindepth = s.control.value("F 151", 1, -1.0);
    if (mindepth < 0.0) {
        const int X = after.rbegin()->first.first;
        const int middle = (after.rbegin()->first.second + 1) / 2;
        double length = 0.0;
        for (int i = 2; i <= X; i++) {
            const GridPoint& a = after.at({i - 1, middle});
            const GridPoint& b = after.at({i, middle});
            length += 0.5 * std::hypot(b.x - a.x, b.y - a.y);
        }
        mindepth = 0.03 * length / X;
    }
    for (const auto& [point, p] : after) {
        const auto start = before.find(point);
        if (start == before.end() || !(p.bed > start->second.bed + 2e-6)) {
            continue;
        }
        if (!(p.level - p.bed >= mindepth - 2e-6)) {
            findings.push_back(
                fmt("grid point (%.0f, %.0f) rose ", point.first, point.second) +
                fmt("to %.4f m under the surface, less than the minimum depth %.4f m",
                    p.level - p.bed, mindepth));
            return;
        }
    }
}

// QUASISTEADY. The quasi-steady bed change (F 37 0) holds the flow of the moment for one step
// whose length it chooses so that the fastest column changes by F 8 of half its water depth:
// over the columns of loggfil (the bed change of the step, m) the largest |change| / depth is
// F 8 / 2, the depth being that of the column before the step (the level of koosurf, which
// the bed change does not move, less the mean bed of its corners in koordina). With F 23 (its
// first value a) a net deposit of the step below a of the water volume is raised to it, the
// step with it: the net change, sum of change x plan area, is a times the water volume, sum of
// depth x plan area. Tolerance 1 %: the six decimals of loggfil against changes of some
// centimetres. A step taken on another share of the depth, a depth of another column, or an
// acceleration to another volume fails. A bed that a fixed layer (F 41, F 42) or the minimum
// depth holds back may change by less than the step asked of it: there only the bound holds.
void check_quasi_steady_step(const Setting& s, Findings& findings) {
    if (!s.sediment || s.sedmethod != 0 || !file_exists("loggfil")) {
        return;
    }
    struct Change {
        int i, j;
        double change;
    };
    std::vector<Change> changes;
    int blocks = 0;
    for (const std::string& line : lines_of(read_file("loggfil"))) {
        Change c{};
        char letter = 0;
        if (line.rfind("T ", 0) == 0) {
            blocks++;
        } else if (std::sscanf(line.c_str(), " %c %d %d %lf", &letter, &c.i, &c.j, &c.change) ==
                       4 &&
                   letter == 'a' && blocks == 1) {
            changes.push_back(c);
        }
    }
    const Grid before = read_koordina();
    const Grid after = read_koosurf();
    if (blocks != 1 || changes.empty() || before.empty() || after.empty()) {
        return; // more than one step, or no step: the relation holds step by step
    }
    double largest = 0.0, net = 0.0, water = 0.0;
    for (const Change& c : changes) {
        double depth = 0.0;
        for (const std::pair<int, int>& corner :
             {std::pair{c.i, c.j}, {c.i - 1, c.j}, {c.i, c.j - 1}, {c.i - 1, c.j - 1}}) {
            depth += 0.25 * (after.at(corner).level - before.at(corner).bed);
        }
        const double area = plan_area(before, c.i, c.j);
        largest = std::max(largest, std::fabs(c.change) / depth);
        net += c.change * area;
        water += depth * area;
    }
    if (largest == 0.0) {
        return; // a still bed takes no step (STILLBED judges it)
    }
    findings.ran(QUASISTEADY);
    const double share = s.control.value("F 8", 0, 0.1) / 2.0;
    const double accel = s.control.value("F 23", 0, 0.0);
    if (accel > 0.0 && net > 0.0) {
        if (!(std::fabs(net / (accel * water) - 1.0) <= 0.01)) {
            findings.push_back(fmt("the step's net deposit is %.4g m3, not F 23 of the water "
                                   "volume, %.4g x %.4g m3",
                                   net, accel, water));
        }
        return;
    }
    const bool held = (!s.control.all("F 41").empty() && s.control.value("F 41", 0, 1.0) < 0.5) ||
                      s.control.value("F 151", 1, -1.0) > 0.0;
    if (!(largest <= share * 1.01) || (!held && !(largest >= share * 0.99))) {
        findings.push_back(fmt("the fastest column changes by %.4g of its depth in the step, "
                               "not F 8 / 2 = %.4g",
                               largest, share));
    }
}

// PICKUPFLOOR. The exchange with the bed in the second time-dependent loop (F 37 2) bounds the
// bed's change from one side where F 303 and F 304 take away one of its two terms. F 304 1
// (with the pickup of F 303 0) lets the bed cell pick up at least what settles from it,
// A w_s max(f c_b, c): the exchange is a loss of the bed or nothing, never a deposit, so no
// grid point of koosurf, whose bed moves with the columns around it, ends above its bed of
// koordina. F 303 3 and above pick nothing up: the bed only receives what settles, so none
// ends below it. Tolerance: the six decimals of a metre of the grid files. The fed reach
// deposits centimetres without the floor and the clear-water reach scours them without the
// switch; a floor of the wrong sign, one dropped, or a pickup left in lays them again.
void check_pickup_floor(const Setting& s, Findings& findings) {
    const int treatment = static_cast<int>(s.control.value("F 303", 0, 0.0));
    const bool floor = s.control.value("F 304", 0, 0.0) == 1.0 && treatment == 0;
    if (!s.sediment || s.sedmethod != 2 || (!floor && treatment < 3)) {
        return;
    }
    findings.ran(PICKUPFLOOR);
    const Grid before = read_koordina();
    const Grid after = read_koosurf();
    if (before.empty() || after.empty()) {
        findings.push_back("no koordina or koosurf to hold the bed against");
        return;
    }
    const double side = floor ? 1.0 : -1.0; // the way the bed must not move
    for (const auto& [point, p] : after) {
        const auto start = before.find(point);
        if (start != before.end() && !(side * (p.bed - start->second.bed) <= 2e-6)) {
            findings.push_back(
                fmt("grid point (%.0f, %.0f) moved from ", point.first, point.second) +
                fmt("%.6f m to %.6f m: ", start->second.bed, p.bed) +
                (floor ? "a deposit under the pickup floor of F 304 1"
                       : "a scour without the pickup that F 303 3 switches off"));
            return;
        }
    }
}

// SLOPEDBED. On a bed sloping across the flow the built-in van Rijn method lowers the critical
// shear of a grain by the factor of the bed slope along the near-bed flow (Brooks 1963,
// Apmann): with the bed's angle b, the cosine c between the flow and the down-slope direction
// and r = A (1 - w) + B w, w = (1 + c) / 2, the reciprocal tangents of repose against and along
// the flow (F 109 first and second value),
//   K = -sin(b') r c + sqrt(r^2 c^2 sin^2 b' + cos^2 b' (1 - r^2 tan^2 b')),
// b' = b sqrt(1 - c^2) (and less its first 10 degrees with F 182 3), the square root's
// argument held at 0.01 or more, and K not below F 109's third value. F 182 1 (and the letter
// B of F 7) corrects every column, 4 every one but the last cross-section's, 0 none. In a bed
// of several sizes F 169 4 raises the critical shear of size n by the hiding factor
// xi_n = (sum f_m d_n / (d_n + d_m) / sum f_m d_m / (d_n + d_m))^e, e its second value, f_m the
// fractions of the bed (N, B).
// The bed cell of the cross-sections near the inflow, which the clear water above has not yet
// raised over it, holds f_n times the reference concentration c_a = 0.015 d T^1.5 / (a D*^0.3)
// at T = (tau - tau_c) / tau_c, recomputed from the files: tau = rho sqrt(c_mu) k of the bed
// cell of `result` (the wall law's bed shear), tau_c = xi_n K theta_c rho g (s - 1) d_n
// (F 11), the bed normal of the column's diagonals in koordina (the grid the suspension was
// solved on: the step after it moves the bed), the near-bed velocity of `result`, and a half
// the bed cell (G 3) of the column's depth to the surface of koosurf (D* with the program's
// exponent 0.3333 for the cube root). Tolerance 5e-4: the six digits of k in `result` and of
// conres.new, which agree to 1e-5. The reach's bed rises 0.6 m over its 3 m across, a bank
// slope of 11 degrees, K near 0.96; under the critical Shields parameter of 0.1 of the rows the
// stage is 1.3 to 14, where a factor off by 1 % moves c_a by 1.6 % and the slope's factor
// itself by 6 %. The flow runs along the bank, where the cosine c is near 0 and only the mean
// of F 109's first two values counts; the secondary flow beside the bed turns c by a few
// degrees, so that the two values swapped move c_a by 0.2 % there.
void check_sloped_critical_shear(const Setting& s, Findings& findings) {
    if (!s.sandbank || !s.sediment) {
        return;
    }
    findings.ran(SLOPEDBED);
    const ResultFile r = read_result_file();
    const Grid bed = read_koordina();
    const Grid surface = read_koosurf();
    const std::vector<ConresRecord> records = read_conres();
    const Sand sand = sand_of(s);
    const auto distribution = s.control.all("G 3");
    // The sizes (m, coarsest first) and the fractions of the bed: N set 1 where B lays it, else
    // the one size alone.
    std::vector<double> diameters, fractions;
    for (const std::vector<double>& size : s.control.all("S")) {
        if (size.size() >= 2 && size[0] == static_cast<double>(diameters.size() + 1)) {
            diameters.push_back(size[1]);
            fractions.push_back(diameters.size() == 1 ? 1.0 : 0.0);
        }
    }
    for (const std::vector<double>& share : s.control.all("N")) {
        if (share.size() >= 3 && share[0] == 1.0 && share[1] >= 1.0 &&
            share[1] <= static_cast<double>(fractions.size())) {
            fractions[static_cast<std::size_t>(share[1]) - 1] = share[2];
        }
    }
    std::map<std::tuple<int, int>, std::vector<double>> bedcells;
    for (const ConresRecord& record : records) {
        if (record.k == 2) {
            bedcells[{record.i, record.j}] = record.values;
        }
    }
    if (r.nodes.empty() || bed.empty() || surface.empty() || bedcells.empty() ||
        distribution.empty() || diameters.empty()) {
        findings.push_back("no bed concentration to judge: result, koordina, koosurf, conres.new "
                           "or the sizes of S missing");
        return;
    }
    const bool letter = s.control.last_text("F 7").find('B') != std::string::npos;
    const int option = letter ? 1 : static_cast<int>(s.control.value("F 182", 0, 0.0));
    const double A = s.control.value("F 109", 0, 1.23);
    const double B = s.control.value("F 109", 1, 0.78);
    const double C = s.control.value("F 109", 2, 0.2);
    const bool hiding = s.control.value("F 169", 0, 0.0) == 4.0 && diameters.size() > 1;
    const double exponent = s.control.value("F 169", 1, 0.0);
    const double cap = s.control.value("F 55", 0, 0.3);
    const double share = (distribution.back()[1] - distribution.back()[0]) / 100.0;
    const double grainscale =
        std::pow((sand.s - 1.0) * GRAVITY / (WATER_VISCOSITY * WATER_VISCOSITY), 0.3333);
    const int X = r.xnumber, Y = r.ynumber;
    for (int i = 2; i <= X; i++) {
        // The first cross-sections, and the last, which F 182 4 leaves uncorrected.
        if (i > 4 && i < X) {
            continue;
        }
        for (int j = 2; j <= Y; j++) {
            const auto [nx, ny, nz] = bed_normal(bed, i, j);
            const double u = r.at(i, j, 2, RES_U), v = r.at(i, j, 2, RES_V);
            const double cosine = std::clamp(
                (nx * u + ny * v) / (std::sqrt((nx * nx + ny * ny) * (u * u + v * v)) + 1e-20),
                -1.0, 1.0);
            const double weight = 0.5 * (1.0 + cosine);
            const double reciprocal = A * (1.0 - weight) + B * weight;
            double angle = std::acos(std::clamp(nz, -1.0, 1.0)) * std::sqrt(1.0 - cosine * cosine);
            if (option == 3) {
                angle = std::max(0.0, angle - 10.0 * std::acos(-1.0) / 180.0);
            }
            const double along = -std::sin(angle) * reciprocal * cosine;
            const double tangent = reciprocal * std::tan(angle);
            const double cos2 = std::cos(angle) * std::cos(angle);
            const double factor =
                along + std::sqrt(std::max(0.01, along * along + cos2 * (1.0 - tangent * tangent)));
            const bool corrected = option == 1 || option == 3 || (option == 4 && i < X);
            const double slope = corrected ? std::max(factor, C) : 1.0;
            const double tau = RHO * std::sqrt(model_cmu(s)) * r.at(i, j, 2, RES_K);
            double depth = 0.0;
            for (const auto& corner : {std::pair{i - 1, j - 1}, std::pair{i - 1, j},
                                       std::pair{i, j - 1}, std::pair{i, j}}) {
                depth += 0.25 * (surface.at(corner).level - bed.at(corner).bed);
            }
            const double level = 0.5 * share * depth; // a, m
            const auto cell = bedcells.find({i, j});
            for (std::size_t n = 0; n < diameters.size(); n++) {
                const double d = diameters[n];
                double xi = 1.0;
                if (hiding) {
                    double exposed = 0.0, hidden = 0.0;
                    for (std::size_t m = 0; m < diameters.size(); m++) {
                        exposed += fractions[m] * d / (d + diameters[m]);
                        hidden += fractions[m] * diameters[m] / (d + diameters[m]);
                    }
                    xi = std::pow(exposed / hidden, exponent);
                }
                const double taucrit =
                    sand.thetacrit * RHO * GRAVITY * (sand.s - 1.0) * d * xi * slope;
                const double stage = (tau - taucrit) / taucrit;
                const double reference =
                    stage > 0.0 ? sand.vanrijn[0] * d * std::pow(stage, sand.vanrijn[1]) /
                                      (level * std::pow(d * grainscale, sand.vanrijn[2]))
                                : 0.0;
                const double law = fractions[n] * std::min(reference, cap);
                const double computed = cell == bedcells.end() || cell->second.size() <= n + 1
                                            ? NAN
                                            : cell->second[n + 1];
                if (!(std::fabs(computed - law) <= 5e-4 * law + 1e-12)) {
                    findings.push_back(
                        fmt("the bed cell of column (%.0f, %.0f) holds ", i, j) +
                        fmt("%.5g of size %.0f against ", computed, n + 1.0) +
                        fmt("the reference concentration %.5g of a critical shear corrected by "
                            "%.4f for the bed slope and ",
                            law, slope) +
                        fmt("%.4f for hiding (stage %.4f)", xi, stage));
                    return;
                }
            }
        }
    }
}

// CROSSFLOW. F 158 lays a cross flow of v m/s (its second value) on the water fluxes of every
// face between two cells of a cross-section, in every cross-section, and on none of the banks:
// the fluxes that `result` holds after the sediment step carry it. The flow step balanced
// every cell, so what the written fluxes fail to balance is the cross flow: summed over the
// cells j = 2..m of a cross-section, the flux through the grid line m of the section less
// what the cells gain along the channel and through bed and surface,
//     C(i, m) = sum_k f2(i, m, k) - sum_(j <= m, k) [f1(i-1, j, k) - f1(i, j, k)
//               + f3(i, j, 1) - f3(i, j, z)]                               (kg/s),
// must be rho v A(i, m) on the lines between two cells and 0 on the banks (m = 1 and y). A is
// the area of the line's face from bed to surface, recomputed from the grid the run ended on
// (koosurf and xcyc): the plan length between the grid points (i-1, m) and (i, m) times the
// mean of the two heights. Tolerance: 1 % of rho v A (the grid files' digits and the bed's
// millimetres since the areas were laid), and 2e-5 of the discharge for what the flow step
// leaves of its own continuity (1 kg/s of 150 m3/s on the meander without the option). A
// cross flow through a bank, or a cross-section left without it, misses by the whole of
// rho v A (hundreds of kg/s on the meander at 1 cm/s). Cross-sections with a G 13 box are
// left out: the box's faces carry no flow of their own to balance.
void check_cross_flow(const Setting& s, Findings& findings) {
    if (!s.sediment || s.twodim || s.control.value("F 158", 0, 0.0) != 1.0) {
        return;
    }
    findings.ran(CROSSFLOW);
    const double speed = s.control.value("F 158", 1, 0.0); // m/s
    const auto [xnumber, ynumber, znumber, sizes] = grid_sizes(s);
    const ResultFile result = read_result_file();
    const Grid grid = read_koosurf();
    const GridLines lines = end_grid_lines(grid, xnumber, ynumber, znumber);
    if (result.nodes.empty() || lines.empty()) {
        findings.push_back("no result, koosurf or xcyc to recompute the cross flow from");
        return;
    }
    auto face_area = [&](int i, int m) { // m2, the grid line m of cross-section i
        const GridPoint& a = grid.at({i - 1, m});
        const GridPoint& b = grid.at({i, m});
        const std::vector<double>& za = lines.at({i - 1, m});
        const std::vector<double>& zb = lines.at({i, m});
        return std::hypot(a.x - b.x, a.y - b.y) * 0.5 *
               ((za[znumber] - za[1]) + (zb[znumber] - zb[1]));
    };
    const double allowance = 2e-4 * RHO * s.inflow;
    int reported = 0;
    for (int i = 2; i <= xnumber; i++) {
        bool boxed = false;
        for (int j = 2; j <= ynumber; j++) {
            for (int k = 2; k <= znumber; k++) {
                boxed = boxed || s.blocked(i, j, k);
            }
        }
        if (boxed) {
            continue;
        }
        double gained = 0.0; // kg/s the cells j = 2..m gain along the channel and vertically
        for (int m = 1; m <= ynumber; m++) {
            if (m >= 2) {
                for (int k = 2; k <= znumber; k++) {
                    gained += result.at(i - 1, m, k, RES_F1) - result.at(i, m, k, RES_F1);
                }
                gained += result.at(i, m, 1, RES_F3) - result.at(i, m, znumber, RES_F3);
            }
            double through = 0.0;
            for (int k = 2; k <= znumber; k++) {
                through += result.at(i, m, k, RES_F2);
            }
            const double crossflow = through - gained;
            const bool bank = m == 1 || m == ynumber;
            const double expected = bank ? 0.0 : RHO * speed * face_area(i, m);
            if (!(std::fabs(crossflow - expected) <= 0.01 * std::fabs(expected) + allowance) &&
                reported++ < 3) {
                findings.push_back(
                    fmt("cross flow %.1f kg/s through the grid line ", crossflow) +
                    fmt("j = %.0f of cross-section ", m) + fmt("i = %.0f, where F 158 lays ", i) +
                    fmt("%.1f kg/s", expected) + (bank ? " (a bank passes no water)" : ""));
            }
        }
    }
}

// PICKUPFLOOR of F 304 2, over one step of the second loop (F 37 2, F 303 0) on a bed of several
// sizes: the bed cell of size n exchanges with the bed towards c* = min(max(f c_b, c), c_b),
// f the size's fraction of the active layer at the start, c the bed cell's concentration at the
// end of the implicit step (conres.new) and c_b the reference concentration of van Rijn
// (1984), 0.015 d T^1.5 / (a D*^0.3) and at most F 55, which no file holds: it is recomputed
// as the program's van Rijn formula does, from the bed shear rho sqrt(c_mu) k of the bed cell
// (`result`), the critical shear of Shields (F 11) of the flat bed, and a half the bed cell (G 3)
// of the depth (koordina's bed under koosurf's surface). So a bed cell that holds more than
// c_b gives the bed A w_s (c - c_b) per second, which lays dZ_n = A w_s (c - c_b) dt F39 /
// (A F26) of bed, and one that holds between f c_b and c_b exchanges nothing; dZ_n is the
// change of the size's volume in the two layers of fracres (the start's from the run with no
// step). Tolerance: the recomputed c_b lies within 2 % of the program's (the grid and the flow
// have moved by the end of the step), so the columns judged are those whose c lies 20 % clear
// of c_b and of f c_b, where the deposit must match within 20 %, and nothing may move beyond
// the seven digits of fracres. A bound dropped gives no deposit or one where none belongs.
void check_capped_exchange(const Setting& s, const LoopStart& start, Findings& findings) {
    const int sizes = static_cast<int>(s.control.value("G 1", 3, 1.0));
    const bool onestep = std::fabs(s.endtime - s.timestep) < 1e-6 * s.timestep;
    if (s.sedmethod != 2 || s.control.value("F 304", 0, 0.0) != 2.0 ||
        s.control.value("F 303", 0, 0.0) != 0.0 || sizes < 2 || !onestep || !start.found ||
        start.layers.empty() || transport_formula(s) != 'R' ||
        s.control.value("F 84", 0, 0.0) != 0.0 || s.control.value("F 169", 0, 0.0) != 0.0 ||
        s.control.value("F 182", 0, 0.0) != 0.0 || s.control.all("G 3").empty()) {
        return;
    }
    findings.ran(PICKUPFLOOR);
    const Sand sand = sand_of(s);
    std::vector<double> diameters, fall;
    for (int n = 1; n <= sizes; n++) {
        for (const std::vector<double>& size : s.control.all("S")) {
            if (size.size() >= 3 && size[0] == n) {
                diameters.push_back(size[1]);
                fall.push_back(size[2]);
            }
        }
    }
    const ResultFile r = read_result_file();
    const Grid bed = read_koordina();
    const Grid surface = read_koosurf();
    std::map<std::pair<int, int>, std::vector<double>> bedcells;
    for (const ConresRecord& record : read_conres()) {
        if (record.k == 2) {
            bedcells[{record.i, record.j}] = record.values;
        }
    }
    std::map<std::pair<int, int>, FracresColumn> before;
    for (const FracresColumn& c : start.layers) {
        before.insert({{c.i, c.j}, c});
    }
    const std::vector<double> distribution = s.control.all("G 3").back();
    if (static_cast<int>(diameters.size()) != sizes || r.nodes.empty() || bed.empty() ||
        surface.empty() || bedcells.empty() || distribution.size() < 2) {
        findings.push_back("no exchange to judge: S, G 3, result, koordina, koosurf or conres.new "
                           "missing");
        return;
    }
    const double share = (distribution[1] - distribution[0]) / 100.0;
    const double solid = s.control.value("F 26", 0, 0.5);
    const double factor = s.control.value("F 39", 0, 1.0);
    const double cap = s.control.value("F 55", 0, 0.3);
    const double grainscale =
        std::pow((sand.s - 1.0) * GRAVITY / (WATER_VISCOSITY * WATER_VISCOSITY), 0.3333);
    int deposits = 0, still = 0;
    for (const FracresColumn& c : read_fracres(sizes)) {
        const auto b = before.find({c.i, c.j});
        const auto cell = bedcells.find({c.i, c.j});
        if (c.i < 2 || c.j < 2 || c.i > r.xnumber || c.j > r.ynumber || b == before.end() ||
            cell == bedcells.end() || s.blocked(c.i, c.j, 2) ||
            cell->second.size() <= static_cast<std::size_t>(sizes)) {
            continue;
        }
        const FracresColumn& old = b->second;
        const double tau = RHO * std::sqrt(model_cmu(s)) * r.at(c.i, c.j, 2, RES_K);
        double depth = 0.0;
        for (const auto& corner : {std::pair{c.i - 1, c.j - 1}, std::pair{c.i - 1, c.j},
                                   std::pair{c.i, c.j - 1}, std::pair{c.i, c.j}}) {
            depth += 0.25 * (surface.at(corner).level - bed.at(corner).bed);
        }
        const double level = 0.5 * share * depth; // a, m
        const double open = 2e-7 * (old.active + old.inactive + c.active + c.inactive) + 1e-12;
        for (int n = 0; n < sizes; n++) {
            const double d = diameters[static_cast<std::size_t>(n)];
            const double taucrit = sand.thetacrit * RHO * GRAVITY * (sand.s - 1.0) * d;
            const double stage = std::max((tau - taucrit) / taucrit, 0.0);
            const double reference =
                std::min(sand.vanrijn[0] * d * std::pow(stage, sand.vanrijn[1]) /
                             (level * std::pow(d * grainscale, sand.vanrijn[2])),
                         cap);
            const double f = old.activeshare[static_cast<std::size_t>(n)];
            const double conc = cell->second[static_cast<std::size_t>(n) + 1];
            const double dZ = c.active * c.activeshare[static_cast<std::size_t>(n)] +
                              c.inactive * c.inactiveshare[static_cast<std::size_t>(n)] -
                              old.active * f -
                              old.inactive * old.inactiveshare[static_cast<std::size_t>(n)];
            std::string fault;
            if (conc > 1.2 * reference) {
                deposits++;
                const double law = fall[static_cast<std::size_t>(n)] * (conc - reference) *
                                   s.timestep * factor / solid;
                if (!(std::fabs(dZ - law) <= 0.2 * law)) {
                    fault = fmt("lays %.4g m where the excess over c_b lays %.4g m", dZ, law);
                }
            } else if (conc > 1.2 * f * reference && conc < 0.8 * reference) {
                still++;
                if (!(std::fabs(dZ) <= open)) {
                    fault = fmt("moves %.4g m between f c_b and c_b (f %.4f)", dZ, f);
                }
            }
            if (!fault.empty()) {
                findings.push_back(fmt("column (%.0f, %.0f), ", c.i, c.j) +
                                   fmt("size %.0f: c = %.5g, ", n + 1.0, conc) +
                                   fmt("c_b = %.5g: the bed ", reference) + fault);
                return;
            }
        }
    }
    if (deposits + still == 0) {
        findings.push_back(
            fmt("the exchange of F 304 2 judged %.0f deposits above c_b and ", deposits) +
            fmt("%.0f bed cells between f c_b and c_b: the case shows no bound", still));
    }
}
} // namespace sweep
