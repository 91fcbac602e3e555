// The checks of flow options on a straight reach (wind, resistance boxes, banks, a closed duct),
// secondary currents, the project's own files of plants and inflow profiles, the damping of the
// eddy viscosity by the sediment, and the water temperature.
#include "sweepcase.h"

namespace sweep {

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
    findings.ran(WIND);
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

// CORIOLIS. The earth's rotation (F 51, the Coriolis parameter f in 1/s) pushes the water
// across its path with f rho u per volume, to the right of the flow for f > 0. Closed between
// its banks, the developed flow of a straight reach carries no water across: the force is held
// by the pressure across the section, the geostrophic balance dp/dy = -rho f u of the depth
// means (the rigid surface of the reach carries the set-up in its pressure). Between the centres
// of the bank columns, p(right) - p(left) = rho f times the integral of the depth-mean u across
// (the trapezoid of the column centres), in every developed cross-section. The force acts on the
// vertical profile of u, faster at the surface, so it drives a circulation across, to the right
// at the surface and back at the bed, whose bed stress joins the pressure, as in a bend;
// measured on this reach, the balance holds within 10 %. A force of twice or half the size, of
// the wrong sign or on the wrong component misses it.
void check_coriolis(const Setting& s, const ResultFile& r, const Grid& grid, Findings& findings) {
    const double f = s.control.value("F 51", 0, 0.0); // 1/s
    if (f == 0.0 || !straight_steady_reach(s, r, grid)) {
        return;
    }
    findings.ran(CORIOLIS);
    const int first = r.xnumber / 2 + 1;
    const int last = r.xnumber - 3;
    double ratio = 0.0;
    for (int i = first; i <= last; i++) {
        double carried = 0.0; // m2/s: the depth-mean u integrated across between the bank columns
        for (int j = 2; j < r.ynumber; j++) {
            const double width =
                column_centre(grid, i, j + 1).second - column_centre(grid, i, j).second;
            carried +=
                0.5 * width *
                (depth_mean(s, r, grid, i, j, RES_U) + depth_mean(s, r, grid, i, j + 1, RES_U));
        }
        const double step =
            depth_mean(s, r, grid, i, 2, RES_P) - depth_mean(s, r, grid, i, r.ynumber, RES_P);
        ratio += step / (RHO * f * carried) / (last - first + 1);
    }
    if (!(ratio >= 0.9 && ratio <= 1.1)) {
        findings.push_back(fmt("the pressure across holds %.3f of the Coriolis force f rho U B "
                               "(0.9..1.1) with f = %.3g 1/s",
                               ratio, f));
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
// The step of the depth-mean section pressure (N/m2) across a block of cross-sections i1..i2
// that holds the flow back, and the area (m2) of the section at its middle: a straight line
// fitted to the section pressures on each side (from six cross-sections before the block to
// the one before it, and from the second behind it to three before the outlet), their
// difference at the middle of the block.
std::pair<double, double> block_step(const Setting& s, const ResultFile& r, const Grid& grid,
                                     int i1, int i2) {
    const int middle = r.ynumber / 2 + 1;
    auto section_pressure = [&](int i) {
        double sum = 0.0;
        for (int j = 2; j <= r.ynumber; j++) {
            sum += depth_mean(s, r, grid, i, j, RES_P) / (r.ynumber - 1);
        }
        return sum;
    };
    const int centre = (i1 + i2) / 2;
    double area = 0.0;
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
    return {line_at(i1 - 6, i1 - 1, x) - line_at(i2 + 2, r.xnumber - 3, x), area};
}

void check_box_drag(const Setting& s, const ResultFile& r, const Grid& grid, Findings& findings) {
    std::vector<std::vector<double>> boxes = s.control.all("G 10");
    for (const auto& box : s.control.all("G 11")) {
        boxes.push_back(box);
    }
    if (boxes.empty() || !straight_steady_reach(s, r, grid)) {
        return;
    }
    findings.ran(BOXDRAG);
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
        const auto [step, area] = block_step(s, r, grid, i1, i2);
        const double expected = drag / area; // N/m2
        if (!(std::fabs(step / expected - 1.0) <= 0.1)) {
            findings.push_back(fmt("the pressure steps by %.2f N/m2 across the resistance box, "
                                   "its drag %.1f N over the section gives %.2f N/m2",
                                   step, drag, expected));
        }
    }
}

// OWNFILES, a porous block. Records of `porosity` (F 7 P) whose layer reaches above the surface
// across every column of some cross-sections make a block of porous medium across the reach. Its
// cells resist the flow by the quadratic law of the porous layer, per volume
// 3000 (1 - phi) / phi^3 u|u| / d (N/m3), with phi the porosity of the record raised to the
// lowest porosity of F 22 (or F 25), and d the grain length: the bed's roughness height, which a
// layer caps at the height of the bed cell. Summed over the block's cells with the velocities of
// `result`, that drag over the section is the step of the section pressure across the block,
// within 10 %, as for a resistance box (see BOXDRAG). A porosity left below the lowest, or a
// resistance put in by a wrong share, misses it.
void check_porous_block(const Setting& s, const ResultFile& r, const Grid& grid,
                        Findings& findings) {
    if (s.control.last_text("F 7").find('P') == std::string::npos ||
        !straight_steady_reach(s, r, grid)) {
        return;
    }
    // The records whose layer reaches above the grid's top: column -> porosity.
    std::map<std::pair<int, int>, double> porous;
    std::istringstream in(read_file("porosity"));
    std::string letter;
    while (in >> letter) {
        int i = 0, j = 0;
        double top = 0.0, level = 0.0, phi = 0.0;
        if (letter != "P" || !(in >> i >> j >> level >> level >> level >> top >> phi) || i < 2 ||
            i > r.xnumber || j < 2 || j > r.ynumber) {
            continue;
        }
        if (top > grid.at({i, j}).level + 1.0) {
            porous[{i, j}] = phi;
        }
    }
    int i1 = r.xnumber + 1, i2 = 0;
    for (const auto& [at, phi] : porous) {
        i1 = std::min(i1, at.first);
        i2 = std::max(i2, at.first);
    }
    if (i2 == 0) {
        return;
    }
    findings.ran(OWNFILES);
    if (static_cast<int>(porous.size()) != (i2 - i1 + 1) * (r.ynumber - 1) || i1 - 6 < 2 ||
        i2 + 2 > r.xnumber - 3) {
        findings.push_back("the porous block does not close the section of the reach with "
                           "developed flow on both sides");
        return;
    }
    const double lowest = s.control.all("F 22").empty() ? s.control.value("F 25", 0, 0.35)
                                                        : s.control.value("F 22", 0, 0.35);
    double drag = 0.0; // N
    for (const auto& [at, given] : porous) {
        const auto [i, j] = at;
        const std::vector<double> heights = level_heights(s, grid, i, j, r.znumber);
        const double phi = std::max(given, lowest);
        const double d = std::min(bed_roughness(s), heights.front()); // m
        for (std::size_t n = 0; n < heights.size(); n++) {
            const double u = r.at(i, j, static_cast<int>(n) + 2, RES_U);
            drag += (1.0 - phi) / (phi * phi * phi) * 3000.0 * plan_area(grid, i, j) * heights[n] *
                    u * std::fabs(u) / d;
        }
    }
    const auto [step, area] = block_step(s, r, grid, i1, i2);
    const double expected = drag / area; // N/m2
    if (!(std::fabs(step / expected - 1.0) <= 0.1)) {
        findings.push_back(fmt("the pressure steps by %.2f N/m2 across the porous block, its "
                               "resistance %.1f N over the section gives %.2f N/m2",
                               step, drag, expected));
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
double column_width(const Grid& grid, int i, int j);
void check_bank_wall_values(const Setting& s, const ResultFile& r, const Grid& grid, int banks,
                            Findings& findings);

void check_banks(const Setting& s, const ResultFile& r, const Grid& grid, Findings& findings) {
    if (!s.uniform || s.twodim || s.transient || r.nodes.empty() || grid.empty() ||
        s.control.all("K 2").empty()) {
        return;
    }
    const int banks = static_cast<int>(s.control.value("K 2", 0, 0.0));
    if (banks > 2) {
        return;
    }
    findings.ran(BANKWALLS);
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
    check_bank_wall_values(s, r, grid, banks, findings);
}

// BANKWALLS, the bank cells' turbulence. The wall law of F 15 holds the dissipation of a wall
// cell at its log-layer value, the local equilibrium of production and dissipation at the
// distance y from the wall: epsilon = u*^3 / (kappa y), u* = c_mu^(1/4) k^(1/2) from the cell's
// own k (Launder and Spalding 1974), so epsilon = c_mu^(3/4) k^(3/2) / (kappa y); the k-omega
// models hold omega = epsilon / (c_mu k) = k^(1/2) / (c_mu^(1/4) kappa y). A cell with walls on
// two sides (a bank cell on the bed) takes the mean of the two values. Which faces of a bank
// cell hold it is what the modes of F 15 and the k-omega models differ by:
// - F 15 0 and 11 (and model 16 at every wall): every wall face, the bank at its distance,
//   half the column's width (the columns of the reach are narrower than the water is deep, so
//   the bank's log layer reaches all of them);
// - 2: every wall face, the bank at the nearer of the bank and the bed, min(dy, dz) / 2;
// - 3 (and model 15): the bed alone: a bank cell keeps the sources of the turbulence model;
// - 4: the bank only where the cell's centre stands higher above the bed than the bed's
//   roughness: below it the bank lies among the roughness elements.
// Every held cell of the developed reach's bank columns carries its value, recomputed from k of
// `result` and the cell's size (`koosurf` and G 3), within 1 %: the value is fixed in the cell,
// and the last iteration moved k by less than F 211. A bank cell that keeps the model's
// sources and lies in the bed's log layer (its centre below a third of the bank's distance)
// carries the bed's value at its height within 0.6..1.2 of it: the bank takes a share of the
// shear there, which lowers the cell's production and with it the dissipation by up to a third
// (0.68..0.92 on this reach), where a bank value fixed in the cell would be a fifth of it or
// less. (The omega of model 15 in a bank cell is its own equation's, whose cross-diffusion
// term knows no such equilibrium in a corner: its bed cells are judged.) A mode that holds a bank
// cell it should leave, leaves one it should hold, or takes the wrong distance or the bed's damped
// kappa at a bank, fails.
void check_bank_wall_values(const Setting& s, const ResultFile& r, const Grid& grid, int banks,
                            Findings& findings) {
    const int mode = static_cast<int>(s.control.value("F 15", 0, 0.0));
    const int model = static_cast<int>(s.control.value("F 24", 0, 0.0));
    const bool epsilonmodel = model == 0 || model == 1;
    if (!(mode == 0 || mode == 2 || mode == 3 || mode == 4 || mode == 11) ||
        !(epsilonmodel || ((model == 15 || model == 16) && mode == 0))) {
        return;
    }
    constexpr double KAPPA = 0.4; // von Karman's constant of the wall laws
    const double cmu = model_cmu(s);
    const double ks = bed_roughness(s);
    // The log-layer value at the distance y (m) from a wall in a cell of kinetic energy k
    // (m2/s2).
    auto loglayer = [&](double k, double y) {
        const double kc = std::max(k, 1e-9);
        return epsilonmodel ? std::pow(cmu, 0.75) * kc * std::sqrt(kc) / (KAPPA * y)
                            : std::sqrt(kc) / (std::pow(cmu, 0.25) * KAPPA * y);
    };
    const char* what = epsilonmodel ? "epsilon" : "omega";
    const std::vector<int> columns = banks == 0   ? std::vector<int>{2, r.ynumber}
                                     : banks == 2 ? std::vector<int>{2}
                                                  : std::vector<int>{};
    for (int i = r.xnumber / 2 + 1; i <= r.xnumber - 3; i++) {
        for (int j : columns) {
            const std::vector<double> heights = level_heights(s, grid, i, j, r.znumber);
            if (heights.empty()) {
                return;
            }
            const double halfwidth = 0.5 * column_width(grid, i, j);
            double below = 0.0; // m, the lower face of the cell above the bed
            for (std::size_t n = 0; n < heights.size(); below += heights[n], n++) {
                const int k = static_cast<int>(n) + 2;
                const double halfheight = 0.5 * heights[n];
                const double centre = below + halfheight; // m above the bed
                double bankdistance = halfwidth;
                bool bankheld = true;
                if (mode == 2) {
                    bankdistance = std::min(halfwidth, halfheight);
                } else if (mode == 3 || model == 15) {
                    bankheld = false;
                } else if (mode == 4) {
                    bankheld = centre > ks;
                }
                const double kin = r.at(i, j, k, RES_K);
                const double computed = r.at(i, j, k, RES_EPS);
                const double bank = loglayer(kin, bankdistance);
                const double bed = loglayer(kin, centre);
                findings.ran(BANKWALLS);
                if (k == 2 || bankheld) {
                    const double expected = k == 2 ? (bankheld ? 0.5 * (bed + bank) : bed) : bank;
                    if (!(std::fabs(computed / expected - 1.0) <= 0.01)) {
                        findings.push_back(fmt("bank cell (%.0f, %.0f, ", i, j) +
                                           fmt("%.0f): ", k) + what +
                                           fmt(" = %.5g against %.5g of the log layer of its walls",
                                               computed, expected) +
                                           fmt(" (F 15 %.0f)", mode));
                        return;
                    }
                } else if (epsilonmodel && centre < halfwidth / 3.0) {
                    const double ratio = computed / bed;
                    if (!(ratio >= 0.6 && ratio <= 1.2)) {
                        findings.push_back(
                            fmt("bank cell (%.0f, %.0f, ", i, j) +
                            fmt("%.0f) %.3f m above the bed keeps the model's sources: ", k,
                                centre) +
                            what +
                            fmt(" = %.5g is %.3f of the bed's log-layer value", computed, ratio) +
                            fmt(" (F 15 %.0f)", mode));
                        return;
                    }
                }
            }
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
    findings.ran(CONDUIT);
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
    findings.ran(SECONDARY);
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
    findings.ran(OWNFILES);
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
    findings.ran(OWNFILES);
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
    findings.ran(STRATIFICATION);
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
    findings.ran(TEMPERATURE);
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
    findings.ran(TEMPERATURE);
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

// ---- BEDZONE: the bed-zone options of F 189 in the developed column ----

// Face values and coefficients of the developed column of the reach of uniform flow, from
// `result` and `koosurf`: the cells (i, middle, k) of the cross-sections from the middle of the
// reach to three before the outlet, their heights the column's depth split by G 3.
struct BedZoneColumn {
    const Setting& s;
    const ResultFile& r;
    const Grid& grid;
    int i, j;
    std::vector<double> dz, z; // m: height and centre height above the bed of k = 2..Z

    BedZoneColumn(const Setting& setting, const ResultFile& result, const Grid& g, int section,
                  int column)
        : s(setting), r(result), grid(g), i(section), j(column),
          dz(level_heights(setting, g, section, column, result.znumber)) {
        double height = 0.0;
        for (double h : dz) {
            z.push_back(height + 0.5 * h);
            height += h;
        }
    }
    double at(int a, int b, int k, ResultColumn c) const { return r.at(a, b, k, c); }
    double u(int k) const { return at(i, j, k, RES_U); }
    double h(int k) const { return 0.5 * dz[k - 2]; } // m, the half height the program uses
    double height(int k) const { return z[k - 2]; }
    // The viscosity (kg/(m s), molecular and turbulent) at the level face above cell k,
    // weighted by the cell heights as the central diffusion interpolates it.
    double face_viscosity(int k) const {
        const double below = dz[k - 2], above = dz[k - 1];
        return (at(i, j, k, RES_VISC) * above + at(i, j, k + 1, RES_VISC) * below) /
               (below + above);
    }
};

// The coefficient of a neighbour by the power law (Patankar 1980): the diffusion D of the face
// (kg/s) times max(0, (1 - 0.1 |Pe|)^5) plus the mass flux that enters from the neighbour;
// `outward` is the face's mass flux (kg/s) from the cell to the neighbour.
double power_law_coefficient(double diffusion, double outward) {
    const double peclet = diffusion > 0.0 ? std::fabs(outward) / diffusion : 1e30;
    return diffusion * std::pow(std::max(0.0, 1.0 - 0.1 * peclet), 5.0) + std::max(-outward, 0.0);
}

// The momentum balance of the u equation of cell k of the column: the neighbour coefficients of
// the power law from the fluxes of `result` and the viscosities of its cells, and what the
// neighbours, the pressure and the bed give the cell. In converged steady flow (continuity
// holding, so a_P = sum a_nb) the cell's resistance R (N) closes the balance
//   sum a_nb (u_nb - u_P) + (p_W - p_E) / 2 A_i - R = 0,
// with the pressure of the i faces interpolated midway. The bed cell of a column whose wall
// law adds nothing (F 189 13) has no coefficient towards the bed.
struct CellBalance {
    double coefficients = 0.0; // kg/s, sum of a_nb
    // kg/s: the bed's friction per unit velocity where the wall law acts on the bed cell,
    // rho c_mu^(1/4) k^(1/2) A kappa / ln(30 y / ks) (y its half height): a sink of the cell's
    // own equation, in its centre coefficient.
    double wall = 0.0;
    double resistance = 0.0; // N, R
    // N: sum a_nb u_nb (1 / f_nb - 1), the neighbours' share of a velocity scaled after the
    // solve by f_nb (of their level; 1 above the layer), which they held during the solve.
    double scaledneighbours = 0.0;
};

template <class Scale>
CellBalance cell_balance(const BedZoneColumn& c, int k, bool wall_law, Scale scale) {
    const int i = c.i, j = c.j;
    const double plan = plan_area(c.grid, i, j);
    const double dx =
        0.5 * (column_centre(c.grid, i + 1, j).first - column_centre(c.grid, i - 1, j).first); // m
    const double dy = plan / dx;                                                               // m
    const double dz = c.dz[k - 2];
    const double mu = c.at(i, j, k, RES_VISC);
    struct Neighbour {
        int a, b, kk;
        double diffusion, outward;
    };
    std::vector<Neighbour> neighbours = {
        {i + 1, j, k, mu * dz * dy / dx, c.at(i, j, k, RES_F1)},
        {i - 1, j, k, mu * dz * dy / dx, -c.at(i - 1, j, k, RES_F1)},
        {i, j + 1, k, mu * dz * dx / dy, c.at(i, j, k, RES_F2)},
        {i, j - 1, k, mu * dz * dx / dy, -c.at(i, j - 1, k, RES_F2)},
    };
    if (k < c.r.znumber) {
        neighbours.push_back({i, j, k + 1,
                              c.face_viscosity(k) * plan / (c.height(k + 1) - c.height(k)),
                              c.at(i, j, k, RES_F3)});
    }
    if (k > 2) {
        neighbours.push_back({i, j, k - 1,
                              c.face_viscosity(k - 1) * plan / (c.height(k) - c.height(k - 1)),
                              -c.at(i, j, k - 1, RES_F3)});
    }
    CellBalance balance;
    if (k == 2 && wall_law) {
        const double cmu = model_cmu(c.s);
        const double ks = bed_roughness(c.s);
        const double kin = std::max(c.at(i, j, 2, RES_K), 1e-9);
        balance.wall = RHO * std::pow(cmu, 0.25) * std::sqrt(kin) * plan * 0.4 /
                       std::max(std::log(30.0 * c.h(2) / ks), 0.01);
    }
    const double pressure = 0.5 * (c.at(i - 1, j, k, RES_P) - c.at(i + 1, j, k, RES_P)) * dz * dy;
    balance.resistance = pressure;
    for (const Neighbour& n : neighbours) {
        // A bank (outside the cells of the grid) carries no exchange: frictionless banks.
        if (n.b < 2 || n.b > c.r.ynumber) {
            continue;
        }
        const double a = power_law_coefficient(n.diffusion, n.outward);
        balance.coefficients += a;
        const double unb = c.at(n.a, n.b, n.kk, RES_U);
        balance.resistance += a * (unb - c.u(k));
        balance.scaledneighbours += a * unb * (1.0 / scale(n.kk) - 1.0);
    }
    return balance;
}

// The factor f = F + (1 - F) (z / ks)^p of options 1 to 5 at the height z (m) of a cell centre;
// 1 at and above ks.
double bed_zone_scale(int option, double F, double ks, double z) {
    const double powers[] = {NAN, 1.0, 0.5, 0.2, 0.4, 0.25};
    if (option < 1 || option > 5 || z >= ks) {
        return 1.0;
    }
    return F + (1.0 - F) * std::pow(z / ks, powers[option]);
}

// The resistance (N) that option `option` of F 189 (second value F) exerts on cell k of the
// column by its own formula, from the cell's velocity of `result`, with the centre
// coefficient a_P / alpha of the relaxed equation where the option scales that or the solved
// velocity. NaN: the option puts no resistance into the cell's momentum.
double bed_zone_resistance(int option, double F, double ks, const BedZoneColumn& c, int k,
                           const CellBalance& b, double alpha) {
    const double u = c.u(k), z = c.height(k), h = c.h(k);
    const double plan = plan_area(c.grid, c.i, c.j);
    const double wall = b.wall * u; // N, the bed's friction on the bed cell
    if (z >= (option == 12 ? F * ks : ks) || (k == 2 && option >= 10 && option <= 12)) {
        return wall; // the option does not reach the cell
    }
    switch (option) {
    case 10:
        return wall + 600.0 * std::fabs(u) * h * std::sqrt(plan) * (1.0 - F) * (1.0 - z / ks) * u;
    case 11:
    case 13:
        return wall + RHO * std::fabs(u) * plan * h / ks * (1.0 - z / ks) * (1.0 - F) * u;
    case 12:
        return wall + RHO * std::fabs(u) * plan * h / (F * ks) * (1.0 - z / (F * ks)) * u;
    default:
        break;
    }
    // 4, 5: the centre coefficient is divided by f; 1, 2, 3: the solved velocity u* is scaled
    // to u = f u*, the neighbours in the layer by theirs, after they served the solve unscaled.
    // The converged equation a_P / alpha u / f = sum a_nb u*_nb + b + (1 - alpha) a_P / alpha u
    // then leaves the cell, beyond a_P u = sum a_nb u_nb + b, losing a_P / alpha (1 / f - 1) u,
    // less sum a_nb u_nb (1 / f_nb - 1) for 1 to 3.
    if (option < 1 || option > 5) {
        return NAN;
    }
    const double f = bed_zone_scale(option, F, ks, z);
    const double neighbours = option <= 3 ? b.scaledneighbours : 0.0;
    return wall + (b.coefficients + b.wall) / alpha * (1.0 / f - 1.0) * u - neighbours;
}

// BEDZONE. The bed-zone options of F 189 act on the cells of wet columns whose centre lies
// below the bed roughness ks (12: below F ks), F the second value of F 189:
// - 10 to 13 add a drag that falls linearly to nothing at the top of the layer (13 from the
//   bed cell, whose wall law it replaces; the others from the cell above it);
// - 1 to 3 scale the solved velocity by f = F + (1 - F) (z/ks)^p (p = 1, 0.5, 0.2), 4 and 5
//   divide the centre coefficient by f (p = 0.4, 0.25): at convergence the cell loses
//   a_P / alpha (1/f - 1) u, alpha the relaxation of K 3 (less, for 1 to 3, what the
//   neighbours in the layer held unscaled during the solve: the solver must converge);
// - 7, 9 and 10 add to the production of k the turbulence of the roughness elements' wakes.
// In the developed column of the reach of uniform flow each cell of the layer balances its
// momentum: what its neighbours and the pressure give it, recomputed with the power-law
// coefficients from the fluxes, velocities and viscosities of `result`, is what the option's
// formula takes from the cell's velocity, with the bed cell's friction of the rough wall law
// from its k (none under 13, which replaces it), summed over the developed cross-sections,
// within 1 %. The converged run
// leaves imbalances of F 211 (1e-4) of the momentum through the section, and `result` prints
// nine digits; the two sides agree to 1e-4 measured. And k's budget of each such cell
// (production by the shear, the wakes' production of the option, the diffusion with
// sigma_k = 1, the dissipation, as KPROFILE forms them) closes within 1 %, where it closes to
// 1e-3 measured. A resistance whose factor, height or power slips, a wall law left on or a
// production of another coefficient misses by more; the drag's share of the cell's force is
// a half and more.
void check_bed_zone(const Setting& s, const ResultFile& r, const Grid& grid, Findings& findings) {
    const int option = static_cast<int>(s.control.value("F 189", 0, 0.0));
    const double F = s.control.value("F 189", 1, 0.5);
    const bool momentum = (option >= 1 && option <= 5) || (option >= 10 && option <= 13);
    const bool production = option == 7 || option == 9 || option == 10;
    if (!(momentum || production) || !straight_steady_reach(s, r, grid) ||
        static_cast<int>(s.control.value("F 24", 0, 0.0)) != 0) {
        return;
    }
    const int middle = r.ynumber / 2 + 1;
    const int first = r.xnumber / 2 + 1;
    const int last = r.xnumber - 3;
    const double ks = bed_roughness(s);
    const double alpha = s.control.value("K 3", 0, 1.0);
    const double layer = option == 12 ? F * ks : ks;
    const BedZoneColumn probe(s, r, grid, first, middle);
    if (probe.dz.empty()) {
        return;
    }
    // A layer below the centre of every cell it could act on (12 with a small F) is not judged.
    // The bed cell carries the wall law's friction beside the option's (none under 13).
    for (int k = 2; k < r.znumber && probe.height(k) < layer; k++) {
        findings.ran(BEDZONE);
        double balanced = 0.0, formula = 0.0, budget = 0.0, dissipated = 0.0;
        for (int i = first; i <= last; i++) {
            const BedZoneColumn c(s, r, grid, i, middle);
            if (momentum) {
                const CellBalance b = cell_balance(c, k, option != 13, [&](int level) {
                    return option <= 3 ? bed_zone_scale(option, F, ks, c.height(level)) : 1.0;
                });
                balanced += b.resistance;
                formula += bed_zone_resistance(option, F, ks, c, k, b, alpha);
            }
            if (production && k > 2) {
                // k's budget per mass (m2/s3), the face values weighted by the cell heights.
                auto face = [&](int a, ResultColumn field) {
                    const double below = c.dz[a - 2], above = c.dz[a - 1];
                    return (c.at(i, middle, a, field) * above +
                            c.at(i, middle, a + 1, field) * below) /
                           (below + above);
                };
                auto nut = [&](int a) { return c.at(i, middle, a, RES_VISC) / RHO - 1e-6; };
                auto flux = [&](int a) { // of k up through the face above cell a (sigma_k 1)
                    const double below = c.dz[a - 2], above = c.dz[a - 1];
                    const double nface = (nut(a) * above + nut(a + 1) * below) / (below + above);
                    return nface * (c.at(i, middle, a + 1, RES_K) - c.at(i, middle, a, RES_K)) /
                           (c.height(a + 1) - c.height(a));
                };
                const double dz = c.dz[k - 2];
                const double shear = (face(k, RES_U) - face(k - 1, RES_U)) / dz;
                const double u = c.u(k), v = c.at(i, middle, k, RES_V);
                const double z = c.height(k);
                double wakes = 0.0; // m2/s3
                if (option == 7) {
                    const double phi = (1.0 - F) * z / ks + F;
                    wakes = nut(k) * (u / dz) * (u / dz) * phi * (1.0 - phi);
                } else {
                    const double speed = std::fabs(u) + std::fabs(v);
                    wakes = (1.0 - F) * (1.0 - z / ks) * (option == 9 ? 430.0 : 40.0) * speed *
                            speed * speed / (RHO * std::sqrt(plan_area(grid, i, middle)));
                }
                budget += nut(k) * shear * shear + wakes + (flux(k) - flux(k - 1)) / dz;
                dissipated += c.at(i, middle, k, RES_EPS);
            }
        }
        if (momentum && !(std::fabs(balanced - formula) <= 0.01 * std::fabs(formula))) {
            findings.push_back(
                fmt("F 189 %.0f: the cells at %.3f m above the bed (ks %.4f m) ", option,
                    probe.height(k), ks) +
                fmt("lose %.4g N to the bed zone by their momentum balance, ", balanced) +
                fmt("%.4g N by the option's formula", formula));
        }
        if (production && k > 2 && !(std::fabs(budget / dissipated - 1.0) <= 0.01)) {
            findings.push_back(
                fmt("F 189 %.0f: k's budget at %.3f m above the bed with the wakes' ", option,
                    probe.height(k)) +
                fmt("production is %.4f of the dissipation", budget / dissipated));
        }
    }
}

} // namespace sweep
