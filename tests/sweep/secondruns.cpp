// The second computations a case is compared with: the same case run again with a change (serial,
// time step, steady, restart, refined grid, mirrored set-ups, variants) and the answer both must
// share.
#include "sweepcase.h"

#include <set>

namespace sweep {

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
    if (!steady_flow_run(s)) {
        return;
    }
    const ResultFile first = read_result_file();
    if (first.nodes.empty()) {
        return; // an output mode without `result`: its own row says so
    }
    findings.ran(CONVERGENCE);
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

// ---- The refined grid ----

// Cells c of the base grid become the cells 2c - 2 and 2c - 1 of the grid halved along and
// across the channel; grid lines l become 2l - 1.
int first_fine_cell(int cell) {
    return 2 * cell - 2;
}

int last_fine_cell(int cell) {
    return 2 * cell - 1;
}

// The project of the working directory with its grid halved along and across the channel (or
// along it alone): each cell of koordina split in four (two), new points by linear interpolation
// of the old, which keeps a straight or bilinear grid as it is, and the cell ranges of the data
// sets that name cells (G 1, G 7, G 13, W 2, W 4; W 4 on grids halved both ways) carried over to
// the new cells. The levels stay.
void refine_project(bool across) {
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
    const int split = across ? 2 : 1; // new grid lines across the channel per old one
    for (int i = 1; i <= 2 * X - 1; i++) {
        for (int jn = 1; jn <= split * (Y - 1) + 1; jn++) {
            // The coarse lines around the new point and the weights of the upper ones.
            const int j = across ? jn : 2 * jn - 1; // on the halved numbering
            const int i0 = (i + 1) / 2, j0 = (j + 1) / 2;
            const int i1 = i % 2 == 1 ? i0 : i0 + 1, j1 = j % 2 == 1 ? j0 : j0 + 1;
            const double wi = i0 == i1 ? 0.0 : 0.5, wj = j0 == j1 ? 0.0 : 0.5;
            std::array<double, 3> p{};
            for (int n = 0; n < 3; n++) {
                p[n] = (1 - wi) * (1 - wj) * coarse[{i0, j0}][n] +
                       wi * (1 - wj) * coarse[{i1, j0}][n] + (1 - wi) * wj * coarse[{i0, j1}][n] +
                       wi * wj * coarse[{i1, j1}][n];
            }
            grid += std::to_string(i) + " " + std::to_string(jn) + fmt(" %.6f %.6f", p[0], p[1]) +
                    fmt(" %.6f\n", p[2]);
        }
    }
    write_file("koordina", grid);

    auto range = [](std::vector<std::string>& w, std::size_t a) {
        w[a] = std::to_string(first_fine_cell(std::stoi(w[a])));
        w[a + 1] = std::to_string(last_fine_cell(std::stoi(w[a + 1])));
    };
    // A range across the channel, halved or kept.
    auto across_range = [&](std::vector<std::string>& w, std::size_t a) {
        if (across) {
            range(w, a);
        }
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
            w[3] = std::to_string(split * (std::stoi(w[3]) - 1) + 1);
        } else if (key == "G 7" && w.size() >= 8) {
            const int side = std::abs(std::stoi(w[3]));
            if (side == 1) {
                across_range(w, 4); // j at the ends
            } else if (side == 3) {
                range(w, 4);        // i on the bed and the surface
                across_range(w, 6); // j there
            } else if (side == 2) {
                range(w, 4); // i on a bank
            }
        } else if (key == "G 13" && w.size() >= 9) {
            range(w, 3);
            across_range(w, 5);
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
void compare_refined(const SweepCase& c, const Setting& s, Findings& findings) {
    const ResultFile own = read_result_file();
    const ResultFile powerlaw = run_variant(c, "powerlaw", "K 6 0 0 0 0 0 0", findings);
    const std::filesystem::path home = std::filesystem::current_path();
    std::filesystem::create_directory("refined");
    std::filesystem::current_path("refined");
    lay_out(c, "K 6 1 1 1 0 0 0");
    refine_project(true);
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
// answers differ by what those leave: 1e-4 (the convergence criterion F 211 of the examples)
// of the flow's own scale bounds it. That scale is the largest speed for every velocity
// component and the largest face flux for the fluxes through every face, k and epsilon their
// largest values: a cross flow or a vertical velocity that nearly vanishes (a straight channel
// whose ends pass its own profile) says how far the flow is from uniform, not how far the
// iteration may leave it, and would hold the runs to a bound the iteration cannot see.
void compare_serial(const SweepCase& c, const Setting& s, Findings& findings) {
    const ResultFile chunked = read_result_file();
    const ResultFile serial = run_variant(c, "serial", "F 206 0", findings);
    double speed = 0.0; // m/s
    double flux = 0.0;  // kg/s
    for (const auto& [node, values] : serial.nodes) {
        speed = std::max(speed, std::hypot(values[RES_U], values[RES_V], values[RES_W]));
        for (ResultColumn column : {RES_F1, RES_F2, RES_F3}) {
            flux = std::max(flux, std::fabs(values[column]));
        }
    }
    const char* names[] = {"u", "v", "w", "k", "epsilon", "", "f1", "f2", "f3"};
    for (ResultColumn column : {RES_U, RES_V, RES_W, RES_K, RES_EPS, RES_F1, RES_F2, RES_F3}) {
        double scale = 0.0;
        const double d = largest_difference(serial, chunked, column, &scale);
        if (column <= RES_W) {
            scale = speed;
        } else if (column >= RES_F1) {
            scale = flux;
        }
        if (!(d <= 1e-4 * scale + 1e-12)) {
            findings.push_back(std::string("chunked and serial ") + names[column] +
                               fmt(" differ by %.3g (scale %.3g)", d, scale));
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
void compare_restart(const SweepCase& c, const Setting& s, Findings& findings) {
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
    const std::string error = first_line(read_file("stderr.txt"));
    std::filesystem::current_path(home);
    if (status != 0) {
        findings.push_back("restart: exit status " + std::to_string(status) + ": " + error);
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
void compare_default_variant(const SweepCase& c, const Setting& s, Findings& findings) {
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
// step (twice the steps, the same simulated time) moves a net bed volume within 15 % of the bed
// that moves either way in the case (the net is what erosion leaves over deposition, and over
// several sizes it is a small part of what moves: its step error is a share of the whole),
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
    const double largest =
        std::max({std::fabs(coarse.moved), std::fabs(fine.moved), coarse.swept, fine.swept});
    if (!coarse.grid || !fine.grid ||
        !(std::fabs(coarse.moved - fine.moved) <= 0.15 * largest + coarse.resolution)) {
        findings.push_back(fmt("bed change %.5g m3 with the step, %.5g m3 with half of it",
                               coarse.moved, fine.moved) +
                           fmt(" (%.5g m3 moved either way)", largest));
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

void compare_mirror(const SweepCase& c, const Setting& s, Findings& findings) {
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

void compare_start_surface(const SweepCase& c, const Setting& s, Findings& findings) {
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

// The two blocks mirrored about y = 1.5 m (BranchRight) against the blocks as laid (Branch): the
// grid, the joint and the flow mirror, so cell (i, j, k) of the one carries the velocities of
// cell (i, Y + 2 - j, k) of the other, v with its sign turned, and the same k. The two joints
// are different code (the right side of the first block against its left side, the maps and
// the faces across each); what the iteration leaves between two mirrored answers is the
// per cent of the mean velocity of MIRROR_SPEED (the point sweeps run from one bank to the
// other). A joint side that takes its face, its area or its neighbour from the wrong side turns
// the flow through it by more.
void compare_mirrored_blocks(const SweepCase& c, const Setting& s, Findings& findings) {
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
// The suspension of the run against that of the variant (conres.new of the working directory
// and of variant/): every cell's total concentration within a thousandth of the largest, the
// variant's solver reaching the same equations of each step.
void same_suspension(const SweepCase& c, Findings& findings) {
    const std::vector<ConresRecord> first = read_conres();
    const std::filesystem::path home = std::filesystem::current_path();
    std::filesystem::current_path("variant");
    const std::vector<ConresRecord> second = read_conres();
    std::filesystem::current_path(home);
    if (first.empty() || first.size() != second.size()) {
        findings.push_back(std::string("with ") + c.variant +
                           " conres.new is missing or holds other cells");
        return;
    }
    double largest = 0.0, scale = 0.0;
    std::size_t at = 0;
    for (std::size_t n = 0; n < first.size(); n++) {
        const double a = first[n].values.empty() ? 0.0 : first[n].values[0];
        const double b = second[n].values.empty() ? 0.0 : second[n].values[0];
        scale = std::max(scale, std::fabs(a));
        if (std::fabs(a - b) > largest) {
            largest = std::fabs(a - b);
            at = n;
        }
    }
    if (!(largest <= 1e-3 * scale)) {
        findings.push_back(
            std::string("with ") + c.variant + " the suspension differs: " +
            fmt("%.4g against the largest concentration %.4g in cell ", largest, scale) +
            fmt("(%.0f, %.0f, ", first[at].i, first[at].j) + fmt("%.0f)", first[at].k));
    }
}

void compare_variant(const SweepCase& c, const Setting& s, Findings& findings) {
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
    if (s.sediment) {
        same_suspension(c, findings);
    }
}

// The decay of k in plug flow, ln(k_a / k_b) between the first cell of the developed reach (a
// third of the length down) and the third cell before the outlet (QUICK closes its stencil at
// the outflow with first-order faces, whose error reaches two cells up), in the middle column
// at mid-depth; on
// the grid halved along the channel the base cell's centre is the face between its two fine
// cells, where k is the geometric mean of theirs.
double kinetic_decay(const ResultFile& r, bool refined) {
    const int X = refined ? (r.xnumber + 1) / 2 : r.xnumber;
    const int a = std::max(2, X / 3), b = X - 3;
    const int j = r.ynumber / 2 + 1;
    const int k = r.znumber / 2 + 1;
    auto at = [&](int i) {
        if (!refined) {
            return r.at(i, j, k, RES_K);
        }
        return std::sqrt(r.at(first_fine_cell(i), j, k, RES_K) *
                         r.at(last_fine_cell(i), j, k, RES_K));
    };
    return std::log(at(a) / at(b));
}

// Compare::DecayRefined. In plug flow (F 15 12: every cell of a section at its mean speed U) k
// decays by its dissipation as it is carried, U dk/dx = -epsilon, over the developed reach by a
// factor that the grid must not set. The decay converges as the step dx of the scheme: the
// power law, first-order upwind at the cell Peclet numbers of a river (near 100 here), moves it
// by a share of order dx (0.4 to 0.6 % of ln(k_a / k_b) on the channel, with the same sign on
// every halving); second-order upwind and QUICK by a share of order dx^2 (0.1 % at most). So the
// row's scheme must move the decay by less than a third of the power law's move when the grid
// is halved along the channel. (Across it the bank cells, which make k from the velocity of
// their wall even without a wall law, change with the cell width and move the decay of the
// middle column whatever the scheme.) The level of k itself carries the first-order closure of the
// inflow face, whatever the scheme (the inflow's value stands for the whole first half cell),
// and is not the measure: its error falls by about 1.9 on each halving for all three schemes.
void compare_decay_refined(const SweepCase& c, const Setting& s, Findings& findings) {
    const std::vector<double> schemes = [&] {
        auto found = s.control.all("K 6");
        return found.empty() ? std::vector<double>(6, 0.0) : found.back();
    }();
    std::string powerlaw = "K 6";
    for (std::size_t n = 0; n < 6; n++) {
        powerlaw += fmt(" %.0f", n < 4 && n < schemes.size() ? schemes[n] : 0.0);
    }
    auto refined_run = [&](const std::string& directory, const std::string& extra) {
        const std::filesystem::path home = std::filesystem::current_path();
        std::filesystem::create_directory(directory);
        std::filesystem::current_path(directory);
        lay_out(c, extra);
        refine_project(false);
        const int status = run_noruk_batch();
        ResultFile fine = read_result_file();
        const std::string said = read_file("stderr.txt");
        std::filesystem::current_path(home);
        if (status != 0 || fine.nodes.empty()) {
            findings.push_back(directory + ": exit status " + std::to_string(status) + ": " +
                               first_line(said));
        }
        return fine;
    };
    const ResultFile own = read_result_file();
    const ResultFile plain = run_variant(c, "powerlaw", powerlaw, findings);
    const ResultFile ownfine = refined_run("refined", "");
    const ResultFile plainfine = refined_run("refinedpowerlaw", powerlaw);
    if (own.nodes.empty() || plain.nodes.empty() || ownfine.nodes.empty() ||
        plainfine.nodes.empty()) {
        return;
    }
    const double base = kinetic_decay(own, false);
    const double moved = kinetic_decay(ownfine, true) - base;
    const double plainbase = kinetic_decay(plain, false);
    const double plainmoved = kinetic_decay(plainfine, true) - plainbase;
    if (!(base > 0.0 && plainbase > 0.0)) {
        findings.push_back(fmt("k does not decay along the plug flow: ln(k_a / k_b) %.4g, the "
                               "power law's %.4g",
                               base, plainbase));
    } else if (!(std::fabs(moved) <= std::fabs(plainmoved) / 3.0)) {
        findings.push_back(
            fmt("the decay of k, ln(k_a / k_b) = %.5f, moves by %.3g on the "
                "refined grid, the power law's (%.5f)",
                base, moved, plainbase) +
            fmt(" by %.3g: not the convergence of a second-order scheme", plainmoved));
    }
}

// The inflow profile of `xcyc` (in the directory given): k and epsilon of every cell of the
// first cross-section, j = 2..ynumber outer, k = 2..znumber inner. Empty when the file is
// missing or short.
std::vector<std::array<double, 2>> xcyc_inflow(const std::string& directory) {
    std::istringstream in(read_file(directory + "xcyc"));
    int X = 0, Y = 0, Z = 0;
    in >> X >> Y >> Z;
    double skipped = 0.0;
    // Two and two integers, six relaxation factors, four lines of six integers, three
    // integers and four roughness values come before the profile.
    for (int n = 0; n < 2 + 2 + 6 + 24 + 3 + 4 && in; n++) {
        in >> skipped;
    }
    std::vector<std::array<double, 2>> profile;
    for (int n = 0; n < (Y - 1) * (Z - 1); n++) {
        double u = 0.0, v = 0.0, k = 0.0, eps = 0.0;
        if (!(in >> u >> v >> k >> eps)) {
            return {};
        }
        profile.push_back({k, eps});
    }
    return profile;
}

// Compare::InflowFactor. F 9 scales the turbulence of the inflow estimate: the bed value
// k_b = sqrt(F9) tau / (rho sqrt(c_mu)) of the profile that falls linearly to k_b / 2 at the
// surface, and the eddy viscosity nu = F9 (...) of a profile of the same shape, so that k
// scales with sqrt(F9) and epsilon = c_mu k^2 / nu keeps its value in every cell of the
// estimate `xcyc` carries (to the four significant figures it is written with). The inflow of
// a G 7 surface lays its own turbulence, 0.0025 U^2: there the factor sets only the start field,
// and the converged flow is the plain case's within the convergence criterion F 211.
void compare_inflow_factor(const SweepCase& c, const Setting& s, Findings& findings) {
    const double factor = s.control.value("F 9", 0, 1.0);
    SweepCase plain = c;
    plain.changes = "";
    const ResultFile base = run_variant(plain, "plain", "", findings);
    const ResultFile own = read_result_file();
    if (base.nodes.empty()) {
        findings.push_back("the plain case wrote no result to compare with");
        return;
    }
    same_flow(base, own, s.control.value("F 211", 0, 0.001),
              "the converged flow differs from the plain case's:", findings);
    const auto mine = xcyc_inflow("");
    const auto theirs = xcyc_inflow("plain/");
    if (mine.empty() || mine.size() != theirs.size()) {
        findings.push_back("xcyc holds no inflow profile here or in the plain case");
        return;
    }
    const double root = std::sqrt(factor);
    for (std::size_t n = 0; n < mine.size(); n++) {
        // Four significant figures, or a unit of the sixth decimal (the format of the file).
        const double kslack = 1e-3 * mine[n][0] + 1.5e-6;
        const double epsslack = 1e-3 * mine[n][1] + 1.5e-8;
        if (!(std::fabs(mine[n][0] - root * theirs[n][0]) <= kslack &&
              std::fabs(mine[n][1] - theirs[n][1]) <= epsslack)) {
            findings.push_back(fmt("xcyc's inflow estimate, cell %.0f: k %.6g", n, mine[n][0]) +
                               fmt(" against sqrt(F 9) = %.4g times %.6g", root, theirs[n][0]) +
                               fmt(", epsilon %.6g against %.6g", mine[n][1], theirs[n][1]));
            return;
        }
    }
}

// The cells that the G 13 records of a control file give a wall face, by the face: the record's
// type (0 none; 1 the four vertical sides; 2 also the top, where cells lie above it; 3 also
// the bottom, where cells lie below it), its boxes, and the rule that a side along j or k next
// to the grid's edge (the first or last two cells of the direction) gets none, while one facing
// the inflow or the outflow cross-section gives the cell there its wall. Each cell with the
// direction of its wall face: 'i' across the flow, 'j' and 'k' along it.
std::set<std::tuple<int, int, int, char>> block_walls(const std::vector<std::vector<double>>& g13,
                                                      int X, int Y, int Z) {
    std::set<std::tuple<int, int, int, char>> walls;
    for (const std::vector<double>& b : g13) {
        if (b.size() < 7) {
            continue;
        }
        const int type = static_cast<int>(b[0]);
        const int i1 = static_cast<int>(b[1]), i2 = static_cast<int>(b[2]);
        const int j1 = static_cast<int>(b[3]), j2 = static_cast<int>(b[4]);
        const int k1 = static_cast<int>(b[5]), k2 = std::min(static_cast<int>(b[6]), Z);
        if (type < 1) {
            continue;
        }
        for (int i = i1; i <= i2; i++) {
            for (int k = k1; k <= k2; k++) {
                if (j1 > 3) {
                    walls.insert({i, j1 - 1, k, 'j'});
                }
                if (j2 < Y - 1) {
                    walls.insert({i, j2 + 1, k, 'j'});
                }
            }
        }
        for (int j = j1; j <= j2; j++) {
            for (int k = k1; k <= k2; k++) {
                if (i1 > 2) {
                    walls.insert({i1 - 1, j, k, 'i'});
                }
                if (i2 < X) {
                    walls.insert({i2 + 1, j, k, 'i'});
                }
            }
            for (int i = i1; i <= i2; i++) {
                if (type >= 2 && static_cast<int>(b[6]) < Z) {
                    walls.insert({i, j, static_cast<int>(b[6]) + 1, 'k'});
                }
                if (type == 3 && k1 > 3) {
                    walls.insert({i, j, k1 - 1, 'k'});
                }
            }
        }
    }
    return walls;
}

// Half the size of cell (i, j, k) in each direction (m): along the channel (i), across it (j),
// and its height (k), from the grid points of koosurf and the level fractions of G 3.
std::array<double, 3> half_sizes(const Grid& grid, const std::vector<double>& fractions, int i,
                                 int j, int k) {
    auto point = [&](int a, int b) {
        const auto found = grid.find({a, b});
        return found == grid.end() ? GridPoint{} : found->second;
    };
    auto distance = [&](int a1, int b1, int a2, int b2) {
        const GridPoint p = point(a1, b1), q = point(a2, b2);
        return std::hypot(q.x - p.x, q.y - p.y);
    };
    const double along = 0.5 * (distance(i - 1, j - 1, i, j - 1) + distance(i - 1, j, i, j));
    const double across = 0.5 * (distance(i - 1, j - 1, i - 1, j) + distance(i, j - 1, i, j));
    double depth = 0.0;
    for (const auto& [a, b] : {std::pair{i - 1, j - 1}, {i, j - 1}, {i - 1, j}, {i, j}}) {
        depth += 0.25 * (point(a, b).level - point(a, b).bed);
    }
    const double share = k - 1 < static_cast<int>(fractions.size())
                             ? (fractions[k - 1] - fractions[k - 2]) / 100.0
                             : NAN;
    return {0.5 * along, 0.5 * across, 0.5 * depth * share};
}

// Compare::BlockTypes. The same boxes of G 13 under another type: a box keeps the water out
// whatever its type (DISCHARGE and CELLS hold that), and its type says which of its faces are
// walls. The wall law holds the dissipation of a cell with wall faces at that of the log layer
// at its wall distance y, epsilon = c_mu^(3/4) k^(3/2) / (kappa y), the mean over its wall faces
// when it has several (the bed, a bank, the faces of a box): within 3 % in every cell beside a
// box face that the run's type makes a wall, each face at half the cell's size across it (the
// last digits of k and the depth of the cell from koosurf's levels leave 1 %). A box face that
// the type leaves open is no wall: the cell behind it is not held there (its dissipation is off
// the wall's value by more than 5 %; the diffusion into the resting box gives it turbulence of
// its own). Where the two types lay the same walls they must compute the same flow: `result`
// byte for byte.
void compare_block_types(const SweepCase& c, const Setting& s, Findings& findings) {
    const ResultFile own = read_result_file();
    const ResultFile other = run_variant(c, "blocktype", c.variant, findings);
    if (own.nodes.empty() || other.nodes.empty()) {
        findings.push_back("no result of the row or of its other type to compare");
        return;
    }
    const std::filesystem::path home = std::filesystem::current_path();
    std::filesystem::current_path("blocktype");
    const ControlFile othercontrol = read_control();
    const Grid othergrid = read_koosurf();
    std::filesystem::current_path(home);
    const int X = own.xnumber, Y = own.ynumber, Z = own.znumber;
    const auto mine = block_walls(s.control.all("G 13"), X, Y, Z);
    const auto theirs = block_walls(othercontrol.all("G 13"), X, Y, Z);
    if (mine == theirs) {
        if (read_file("result") != read_file("blocktype/result")) {
            findings.push_back(std::string("the boxes have the same walls as under ") + c.variant +
                               ", but result differs");
        }
        return;
    }
    const std::vector<double> fractions = [&] {
        const auto g3 = s.control.all("G 3");
        return g3.empty() ? std::vector<double>{} : g3.back();
    }();
    // Every cell beside a face of a box under either type, with the directions of those faces.
    std::map<std::tuple<int, int, int>, std::set<char>> beside;
    for (const auto& walls : {mine, theirs}) {
        for (const auto& [i, j, k, direction] : walls) {
            beside[{i, j, k}].insert(direction);
        }
    }
    constexpr double C75 = 0.16431677; // 0.09^(3/4)
    constexpr double KAPPA = 0.4;
    auto judge = [&](const ResultFile& r, const Grid& grid,
                     const std::set<std::tuple<int, int, int, char>>& walls,
                     const std::string& which) {
        for (const auto& [cell, directions] : beside) {
            const auto [i, j, k] = cell;
            if (s.blocked(i, j, k) || i < 2 || i > X || j < 2 || j > Y || k < 2 || k > Z) {
                continue;
            }
            const std::array<double, 3> h = half_sizes(grid, fractions, i, j, k);
            const double kin = r.at(i, j, k, RES_K);
            const double eps = r.at(i, j, k, RES_EPS);
            // The log layer's dissipation, the mean over the faces of `held` (0 i, 1 j, 2 k).
            auto loglayer = [&](const std::array<bool, 3>& held) {
                double sum = 0.0;
                int faces = 0;
                for (int d = 0; d < 3; d++) {
                    if (held[d]) {
                        sum += C75 * std::pow(kin, 1.5) / (KAPPA * h[d]);
                        faces++;
                    }
                }
                return sum / faces;
            };
            const char names[] = {'i', 'j', 'k'};
            std::array<bool, 3> held{false, j == 2 || j == Y, k == 2}; // the bed and the banks
            bool boxwall = false;
            for (int d = 0; d < 3; d++) {
                if (walls.count({i, j, k, names[d]}) != 0) {
                    held[d] = true;
                    boxwall = true;
                }
            }
            if (boxwall) {
                const double expected = loglayer(held);
                if (!(std::fabs(eps / expected - 1.0) <= 0.03)) {
                    findings.push_back(
                        fmt("cell (%.0f, %.0f, %.0f) beside a wall of its box ", i, j, k) + which +
                        fmt(": epsilon %.4g against %.4g of the log layer", eps, expected));
                    return;
                }
            }
            // A face that the other type makes a wall and this one leaves open.
            for (int d = 0; d < 3; d++) {
                if (held[d] || directions.count(names[d]) == 0) {
                    continue;
                }
                std::array<bool, 3> walled = held;
                walled[d] = true;
                const double expected = loglayer(walled);
                if (std::fabs(eps / expected - 1.0) <= 0.05) {
                    findings.push_back(
                        fmt("cell (%.0f, %.0f, %.0f) beside an open face of its box ", i, j, k) +
                        which + fmt(": epsilon %.4g is the log layer's %.4g", eps, expected));
                    return;
                }
            }
        }
    };
    judge(own, read_koosurf(), mine, "under the row's type");
    judge(other, othergrid, theirs, std::string("under ") + c.variant);
}

// The iteration count and the six normalised residuals (u, v, w, p', k, epsilon) of the
// header of the `result` in `directory`; empty when it holds none.
std::vector<double> result_header(const std::string& directory) {
    const std::vector<std::string> lines = lines_of(read_file(directory + "result"));
    std::vector<double> header;
    if (lines.size() < 2) {
        return header;
    }
    const std::size_t at = lines[0].find("iter =");
    if (at == std::string::npos) {
        return header;
    }
    header.push_back(std::atof(lines[0].c_str() + at + 6));
    const std::vector<double> residuals = numbers_after(lines[1], "Residuals:");
    header.insert(header.end(), residuals.begin(), residuals.end());
    return header.size() == 7 ? header : std::vector<double>{};
}

// Compare::ResidualScale. The residual of an equation is its imbalance (the sum over the cells
// of what its discrete equation leaves unbalanced) over a scale; without G 7 records F 200
// gives those of k and epsilon, k_s F and epsilon_s F (F the inflow's mass flux). The scales
// enter no coefficient: the same case with other scales, run as many iterations, computes the
// same fields (`result` byte for byte below its header) and the same imbalances, so that each
// residual of the header times its scale is the same in both runs: k's in the inverse ratio of
// the two k scales, epsilon's of theirs, the flow's equal. Tolerance: the six decimals of the
// header on residuals of 1e-2 and more. A k residual normalised by another scale (epsilon's, the
// momentum's) keeps its ratio at 1 or moves both; a stop decided by another scale ends the
// runs at another iteration than the limit that k's residual, far above F 211, sets.
void compare_residual_scale(const SweepCase& c, const Setting& s, Findings& findings) {
    run_variant(c, "rescaled", c.variant, findings);
    const std::filesystem::path home = std::filesystem::current_path();
    std::filesystem::current_path("rescaled");
    const ControlFile othercontrol = read_control();
    std::filesystem::current_path(home);
    const std::vector<double> own = result_header("");
    const std::vector<double> other = result_header("rescaled/");
    if (own.empty() || other.empty()) {
        findings.push_back("no iteration count and residuals in the header of result here or "
                           "under the other scales");
        return;
    }
    const int limit = static_cast<int>(s.control.value("K 1", 0, 0.0));
    if (!(own[0] >= limit && other[0] == own[0])) {
        findings.push_back(fmt("the runs stop after %.0f and ", own[0]) +
                           fmt("%.0f iterations, not at the limit K 1 = ", other[0]) +
                           std::to_string(limit) + " that the residual of k sets");
    }
    const std::vector<std::string> ownlines = lines_of(read_file("result"));
    const std::vector<std::string> otherlines = lines_of(read_file("rescaled/result"));
    if (std::vector<std::string>(ownlines.begin() + std::min<std::size_t>(2, ownlines.size()),
                                 ownlines.end()) !=
        std::vector<std::string>(otherlines.begin() + std::min<std::size_t>(2, otherlines.size()),
                                 otherlines.end())) {
        findings.push_back("the fields of result differ under other residual scales");
    }
    const char* names[] = {"u", "v", "w", "p'", "k", "epsilon"};
    for (int eq = 0; eq < 6; eq++) {
        double ratio = 1.0; // other scale over own scale
        if (eq == 4 || eq == 5) {
            const std::size_t n = eq == 4 ? 1 : 2;
            ratio = othercontrol.value("F 200", n, NAN) / s.control.value("F 200", n, NAN);
        }
        const double a = own[1 + eq], b = other[1 + eq] * ratio;
        if (!(std::fabs(a - b) <= 1e-4 * std::max(std::fabs(a), std::fabs(b)) + 2e-6 * ratio)) {
            findings.push_back(std::string("the residual of ") + names[eq] +
                               fmt(" is %.6g against %.6g", own[1 + eq], other[1 + eq]) +
                               fmt(" under scales %.4g times as large", ratio));
        }
    }
}

// Compare::Similar. Over a bed of river roughness (u* ks / nu in the thousands) the flow holds no
// viscous scale: the laminar viscosity is a thousandth of the eddy viscosity and the rough wall
// law, ln(30 y / ks), knows none. The same channel at c times the discharge, started from the
// start flow of that discharge, then computes the flow of c times the speed: u, the face fluxes
// and the pressure's differences c times, k c^2, epsilon c^3 times the run's, iteration for
// iteration. Without G 7 records F 200 gives the scales of k's and epsilon's residuals, k_s F
// and epsilon_s F with F the inflow's mass flux; given c^2 k_s and c^3 epsilon_s, the imbalance
// of k, which grows as F k (c^3), keeps its normalised residual: the two runs, stopped at K 1
// far above F 211, write the same k residual in the header of `result`. Measured on the channel
// after 100 iterations: u within 1 %, k within 2 % (the floor of k and the laminar viscosity
// break the similarity at the edges of the flow), k's residual within 9 % (the imbalance of an
// unconverged run magnifies the differences of its path). Tolerances 3 % of the largest value
// for u, 5 % for k, and 25 % for the residual. A k residual normalised by the inflow's momentum
// in place of its mass flux (a scale c^4, not c^3) moves by the ratio of the speeds, c, and a
// scale that takes no k (the flux alone) by c^2.
void compare_similar(const SweepCase& c, const Setting& s, Findings& findings) {
    run_variant(c, "similar", c.variant, findings);
    const std::filesystem::path home = std::filesystem::current_path();
    std::filesystem::current_path("similar");
    const ControlFile othercontrol = read_control();
    const ResultFile other = read_result_file();
    std::filesystem::current_path(home);
    const ResultFile own = read_result_file();
    const double factor = othercontrol.value("W 1", 1, NAN) / s.control.value("W 1", 1, NAN);
    const std::vector<double> ownheader = result_header("");
    const std::vector<double> otherheader = result_header("similar/");
    if (ownheader.empty() || otherheader.empty() || own.nodes.empty() || other.nodes.empty() ||
        !(factor > 0.0)) {
        findings.push_back("no result with its header here or at the other discharge");
        return;
    }
    if (otherheader[0] != ownheader[0]) {
        findings.push_back(
            fmt("the runs stop after %.0f and %.0f iterations", ownheader[0], otherheader[0]));
    }
    const struct {
        ResultColumn column;
        double power, tolerance;
        const char* name;
    } fields[] = {{RES_U, 1.0, 0.03, "u"}, {RES_K, 2.0, 0.05, "k"}};
    for (const auto& field : fields) {
        double largest = 0.0, off = 0.0;
        for (const auto& [node, values] : own.nodes) {
            const auto there = other.nodes.find(node);
            const double scaled = std::pow(factor, field.power) * values[field.column];
            largest = std::max(largest, std::fabs(scaled));
            off = std::max(off, there == other.nodes.end()
                                    ? INFINITY
                                    : std::fabs(there->second[field.column] - scaled));
        }
        if (!(off <= field.tolerance * largest)) {
            findings.push_back(
                fmt("at %.4g times the discharge ", factor) + field.name +
                fmt(" lies %.4g off %.4g times the run's ", off, std::pow(factor, field.power)) +
                fmt("(largest %.4g): no similar flow", largest));
        }
    }
    const double ratio = otherheader[5] / ownheader[5];
    if (!(std::fabs(ratio - 1.0) <= 0.25)) {
        findings.push_back(
            fmt("the residual of k is %.6g, at %.4g times the discharge ", ownheader[5], factor) +
            fmt("and its scales %.6g: the scale does not grow with the ", otherheader[5]) +
            "imbalance of k");
    }
}

// IDENTICAL. A value that the program reads and uses nowhere, or that on the row's case selects
// a path computing the same numbers as the default (a report threshold, arrays allocated and left
// unused, a solver pass whose modes are one, a criterion no column meets), changes nothing it
// computes: the case without the row's changes (or, where the row gives a variant, with the
// variant's changes added: the default value where another option opens the path) writes every
// file but its logs (boogie..., standard output and error) and the control file byte for byte as
// the case did. Byte for byte, for a value that acted would move the converged flow by no more
// than its criterion, as any second path through the same iteration might. A value that acts on
// nothing this case computes (an option of another bed-change method or formula than the case
// runs) is held the same way against the case with the changes of its variant in place of the
// row's (the case's method or formula, the option left at its default).
void compare_identical(const SweepCase& c, const Setting&, Findings& findings) {
    SweepCase plain = c;
    plain.compare = Compare::None;
    const bool variant = c.variant != nullptr && c.variant[0] != '\0';
    if (!variant) {
        plain.changes = "";
    } else if (c.variant_replaces) {
        plain.changes = c.variant;
    }
    run_variant(plain, "plain", variant && !c.variant_replaces ? c.variant : "", findings);
    namespace fs = std::filesystem;
    int compared = 0;
    for (const fs::directory_entry& entry : fs::directory_iterator("plain")) {
        const std::string name = entry.path().filename().string();
        if (!entry.is_regular_file() || name.rfind("boogie", 0) == 0 ||
            name.rfind("control", 0) == 0 || name.rfind("std", 0) == 0) {
            continue;
        }
        if (!fs::exists(name)) {
            findings.push_back("the plain case wrote " + name + ", the case did not");
        } else if (read_file(name) != read_file((fs::path("plain") / name).string())) {
            findings.push_back(name + " differs from that of " +
                               (variant ? std::string(c.variant) : std::string("the plain case")));
        }
        compared++;
    }
    for (const fs::directory_entry& entry : fs::directory_iterator(".")) {
        const std::string name = entry.path().filename().string();
        if (entry.is_regular_file() && !fs::exists(fs::path("plain") / name)) {
            findings.push_back("the case wrote " + name + ", the plain case did not");
        }
    }
    if (compared == 0 || !fs::exists("result")) {
        findings.push_back("the plain case wrote no result to compare with");
    }
}

} // namespace sweep
