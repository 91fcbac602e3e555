// Bed shear at the banks and ends of a meandering river with floodplains, and where and how much
// its bed changes: reaches made by examples/meander/make_meander.py at reduced sizes (3600 to
// 4800 cells), their steady flood flow converged. Every check reads the files the runs wrote
// (result, koosurf, loggfil).
//
// The bed shear of a k-epsilon run is rho sqrt(c_mu) k of the bed cell (300 k for c_mu = 0.09,
// N/m2). A column's shear against the rough log law of its own depth h and depth-mean speed U,
//     tau_log = rho (kappa U / ln(12 h / ks))^2,
// tells how much turbulence the model gives the column for its own flow; a bank column and the
// column beside it lie in the same floodplain flow, so that ratio differs little between them.
#include "support/project.h"
#include "support/resultfile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

namespace {

const char* const GRID = "61 13 6";
// rho sqrt(c_mu) with c_mu = 0.09, kg/m3: bed shear per unit k of the bed cell.
constexpr double SHEAR_PER_K = 300.0;
// Bed roughness of the reach (the script's ks), m; it cancels in the ratios below.
constexpr double KS = 0.24;
// Columns shallower than this lie on a floodplain, m (the channel is about 3 m deep).
constexpr double FLOODPLAIN_DEPTH = 1.2;

void converged_meander(const std::string& options = std::string("--grid ") + GRID) {
    const std::string script = std::string(NORUK_SOURCE_DIR) + "/examples/meander/make_meander.py";
    ASSERT_EQ(run_command("python3 " + script + " " + options + " --out . --threads 2 > make.txt"),
              0);
    ASSERT_EQ(run_noruk_batch(), 0);
    ASSERT_TRUE(log_holds("Solution converged"));
}

struct Reach {
    ResultFile result;
    SurfaceGrid surface;
    double shear(int i, int j) const { return SHEAR_PER_K * result.at(i, j, 2, RES_K); }
    // Mean water depth of column (i, j) from its four corner points, m.
    double depth(int i, int j) const {
        double sum = 0.0;
        for (const int a : {i - 1, i}) {
            for (const int b : {j - 1, j}) {
                const SurfacePoint& p = surface.at({a, b});
                sum += p.level - p.bed;
            }
        }
        return 0.25 * sum;
    }
    double mean_speed(int i, int j) const {
        double sum = 0.0;
        for (int k = 2; k <= result.znumber; k++) {
            sum += std::hypot(result.at(i, j, k, RES_U), result.at(i, j, k, RES_V));
        }
        return sum / (result.znumber - 1);
    }
    // The column's shear over that of the rough log law of its own depth and speed.
    double shear_for_own_flow(int i, int j) const {
        const double h = depth(i, j);
        const double loglaw =
            1000.0 * std::pow(0.4 * mean_speed(i, j) / std::log(12.0 * h / KS), 2);
        return shear(i, j) / loglaw;
    }
};

} // namespace

namespace {
// k of the top cell of column (i, j) over that of its bed cell.
double kinen_fall(const ResultFile& result, int i, int j) {
    return result.at(i, j, result.znumber, RES_K) / result.at(i, j, 2, RES_K);
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values.empty() ? 0.0 : values[values.size() / 2];
}
} // namespace

// Bank columns of the floodplains carry the shear of their own flow: against the log law of
// their depth and speed, within a factor 1.5 of the column beside them (the flow of both is the
// same floodplain flow; 1.5 leaves room for the bank's friction slowing the bank column, which
// lowers its speed more than its turbulence).
// And their turbulence is that of the floodplain flow: the shear stress of a column falls from
// the bed to nothing at the surface, and k with it, in the bank column as in the column beside
// it (the bank, metres away, holds no part of a column decimetres deep in its layer). Over the
// bank columns the k of the top cell over that of the bed cell has the median of the columns
// beside them within a fifth (the same to 1 % on these reaches); held in the log layer of the
// bed at every height, without the model's own production and sink, a bank column kept k of
// the bed's layer up to the surface: 0.76 of its bed value against 0.29 beside it.
TEST(MeanderBedShear, BankColumnsCarryTheShearOfTheirOwnFlow) {
    ProjectDir dir;
    converged_meander();
    Reach reach{read_result_file(), read_koosurf()};
    const int X = reach.result.xnumber;
    const int Y = reach.result.ynumber;
    ASSERT_GT(X, 10);
    int banks = 0;
    for (int i = 2; i <= X; i++) {
        for (const auto& [bank, inward] : {std::pair{2, 3}, std::pair{Y, Y - 1}}) {
            if (reach.depth(i, bank) > FLOODPLAIN_DEPTH) {
                continue;
            }
            banks++;
            const double ratio =
                reach.shear_for_own_flow(i, bank) / reach.shear_for_own_flow(i, inward);
            EXPECT_LT(ratio, 1.5) << "bank column (" << i << ", " << bank << ") "
                                  << reach.shear(i, bank) << " N/m2 in " << reach.depth(i, bank)
                                  << " m beside " << reach.shear(i, inward) << " N/m2";
            EXPECT_GT(ratio, 1.0 / 1.5) << "bank column (" << i << ", " << bank << ")";
        }
    }
    EXPECT_GT(banks, X); // the floodplains reach both banks along most of the reach
    std::vector<double> bankfalls;
    std::vector<double> inwardfalls;
    for (int i = 2; i <= X; i++) {
        for (const auto& [bank, inward] : {std::pair{2, 3}, std::pair{Y, Y - 1}}) {
            bankfalls.push_back(kinen_fall(reach.result, i, bank));
            inwardfalls.push_back(kinen_fall(reach.result, i, inward));
        }
    }
    EXPECT_NEAR(median(bankfalls) / median(inwardfalls), 1.0, 0.2)
        << "k at the surface over k at the bed: bank columns " << median(bankfalls)
        << ", the columns beside them " << median(inwardfalls);
}

namespace {

struct ColumnChange {
    double change; // m
    int i, j;
};

// The column changes of loggfil (its lines "a i j change"), in the order of the file.
std::vector<ColumnChange> column_changes() {
    std::vector<ColumnChange> changes;
    std::istringstream log(read_file("loggfil"));
    std::string line;
    while (std::getline(log, line)) {
        char letter = 0;
        int i = 0;
        int j = 0;
        double change = 0.0;
        if (std::sscanf(line.c_str(), " %c %d %d %lf", &letter, &i, &j, &change) == 4 &&
            letter == 'a') {
            changes.push_back({change, i, j});
        }
    }
    return changes;
}

// Plan area of column (i, j) between grid points i-1..i and j-1..j, m2.
double column_area(const SurfaceGrid& grid, int i, int j) {
    return column_plan_area(grid, i - 1, j - 1);
}

// The bed change of docs/meander.md on the converged flow of the working directory: a gravel of
// 20 mm settling at 0.5 m/s over the whole bed, Meyer-Peter and Mueller's load, one
// quasi-steady step laid on the bed.
void quasi_steady_bed_change() {
    std::string control;
    for (const std::string& line : lines_of(read_file("control"))) {
        if (line.rfind("F 2 ", 0) != 0) {
            control += line + "\n";
        }
    }
    write_file("control", control + "S 1 0.02 0.5\nB 0 0 0 0 0\nF 10 M\nF 37 0\nF 2  XRISBM\n");
    ASSERT_EQ(run_noruk_batch(), 0);
}

} // namespace

// A quasi-steady bed change of the meander: the bed volume of the moved grid (koosurf before and
// after) is the sum of the column changes of loggfil times their plan areas, within 1 % of the
// volume that moves either way (the share of a corner held at the minimum depth).
TEST(MeanderBedChange, MovedGridHoldsTheColumnChanges) {
    ProjectDir dir;
    converged_meander();
    const SurfaceGrid before = read_koosurf();
    quasi_steady_bed_change();
    const SurfaceGrid after = read_koosurf();
    ASSERT_EQ(after.size(), before.size());
    int X = 0;
    int Y = 0;
    for (const auto& [point, p] : before) {
        X = std::max(X, point.first);
        Y = std::max(Y, point.second);
    }
    const std::vector<ColumnChange> changes = column_changes();
    double logged = 0.0; // m3, column changes times plan areas
    double gross = 0.0;  // m3, the volume that moves either way
    for (const ColumnChange& c : changes) {
        logged += c.change * column_area(before, c.i, c.j);
        gross += std::fabs(c.change) * column_area(before, c.i, c.j);
    }
    ASSERT_EQ(static_cast<int>(changes.size()), (X - 1) * (Y - 1));
    // The grid's moved volume: every column's area times the mean change of its corners.
    const double moved = columns_volume(before, [&](int i, int j) {
        return after.at({i, j}).bed - before.at({i, j}).bed;
    });                     // m3
    ASSERT_GT(gross, 0.01); // the flood moves the gravel
    EXPECT_NEAR(moved, logged, 0.01 * gross);
}

namespace {

// Volume concentration of size 1 in every cell (i, j, k) of conres.new.
std::map<std::tuple<int, int, int>, double> concentrations() {
    std::map<std::tuple<int, int, int>, double> conc;
    std::istringstream file(read_file("conres.new"));
    std::string line;
    while (std::getline(file, line)) {
        int i = 0, j = 0, k = 0;
        double total = 0.0, first = 0.0;
        if (std::sscanf(line.c_str(), "%d %d %d %lf %lf", &i, &j, &k, &total, &first) == 5) {
            conc[{i, j, k}] = first;
        }
    }
    return conc;
}

// Grain volume (m3/s) carried through the face after cross-section i (i = 1 the inflow face,
// xnumber the outflow face): the water flux of every cell of the face times the concentration
// of the cell it comes from.
double face_load(const ResultFile& result, const std::map<std::tuple<int, int, int>, double>& conc,
                 int i) {
    double load = 0.0;
    for (int j = 2; j <= result.ynumber; j++) {
        for (int k = 2; k <= result.znumber; k++) {
            const double flux = result.at(i, j, k, RES_F1) / 1000.0; // m3/s
            const auto c = conc.find({flux >= 0.0 ? i : i + 1, j, k});
            load += flux * (c == conc.end() ? 0.0 : c->second);
        }
    }
    return load;
}

// The length (s) of the quasi-steady step: the time of the block of loggfil.
double logged_step() {
    std::istringstream log(read_file("loggfil"));
    std::string line;
    double seconds = NAN;
    while (std::getline(log, line)) {
        std::sscanf(line.c_str(), "T %lf", &seconds);
    }
    return seconds;
}

// The share of grains in the bed volume (the solid fraction of F 26 at its default).
constexpr double SOLID_FRACTION = 0.5;

// The reduced reach above, and one of three bends of another size.
const char* const EXNER_REACHES[] = {"--grid 61 13 6",
                                     "--grid 81 13 6 --bends 3 --radius 100 --bend-angle 110"};

class MeanderExner : public ::testing::TestWithParam<const char*> {};

} // namespace

// Exner's balance of the whole reach: over the quasi-steady step T the bed gains what the flow
// brings in less what it carries out, the grains a share F 26 of the bed volume:
//     F 26 x (bed volume moved) = T (Q_in - Q_out),
// the grain loads Q of the end faces recomputed from result and conres.new, the step from
// loggfil, the moved volume from koosurf before and after (and from the column changes of
// loggfil). The gravel moves in the channel of the bends near the outflow: some 80 m3 of scour
// and deposit cancel to a net scour of 0.9 m3 on the reduced reach, so that a moved volume off
// by a fifth, which the grid's own balance against loggfil cannot tell within its 1 % of the
// gross, fails here (the balance closes to 0.1 %; tolerance 2 %).
TEST_P(MeanderExner, MovedVolumeIsTheLoadTheReachLoses) {
    ProjectDir dir;
    converged_meander(GetParam());
    const SurfaceGrid before = read_koosurf();
    quasi_steady_bed_change();
    const SurfaceGrid after = read_koosurf();
    const ResultFile result = read_result_file();
    const auto conc = concentrations();
    ASSERT_FALSE(conc.empty());
    const double step = logged_step();
    ASSERT_GT(step, 0.0);
    const double exner = step *
                         (face_load(result, conc, 1) - face_load(result, conc, result.xnumber)) /
                         SOLID_FRACTION; // m3 of bed
    const double moved = columns_volume(before, [&](int i, int j) {
        return after.at({i, j}).bed - before.at({i, j}).bed;
    });
    double logged = 0.0, gross = 0.0;
    for (const ColumnChange& c : column_changes()) {
        logged += c.change * column_area(before, c.i, c.j);
        gross += std::fabs(c.change) * column_area(before, c.i, c.j);
    }
    ASSERT_GT(std::fabs(exner), 0.1);          // the reach loses gravel
    EXPECT_GT(gross, 10.0 * std::fabs(exner)); // scour and deposit nearly cancel
    EXPECT_NEAR(moved, exner, 0.02 * std::fabs(exner)) << "bed volume moved by the grid, m3";
    EXPECT_NEAR(logged, exner, 0.02 * std::fabs(exner)) << "bed volume of loggfil, m3";
}

INSTANTIATE_TEST_SUITE_P(Reaches, MeanderExner, ::testing::ValuesIn(EXNER_REACHES),
                         [](const auto& info) {
                             return info.index == 0 ? std::string("Reduced")
                                                    : std::string("ThreeBends");
                         });

namespace {

// Radius of the middle grid line at cross-section i (its turning over the mean length of its
// two segments), m; infinite on a straight line and at the ends.
double centreline_radius(const SurfaceGrid& grid, int i, int middle, int last) {
    if (i <= 1 || i >= last) {
        return INFINITY;
    }
    const SurfacePoint& a = grid.at({i - 1, middle});
    const SurfacePoint& b = grid.at({i, middle});
    const SurfacePoint& c = grid.at({i + 1, middle});
    const double ax = b.x - a.x, ay = b.y - a.y, bx = c.x - b.x, by = c.y - b.y;
    const double turning = std::fabs(std::atan2(ax * by - ay * bx, ax * bx + ay * by));
    const double length = 0.5 * (std::hypot(ax, ay) + std::hypot(bx, by));
    return turning > 0.0 ? length / turning : INFINITY;
}

// The column changes of loggfil, the largest first.
std::vector<ColumnChange> largest_changes() {
    std::vector<ColumnChange> changes = column_changes();
    std::sort(changes.begin(), changes.end(), [](const ColumnChange& a, const ColumnChange& b) {
        return std::fabs(a.change) > std::fabs(b.change);
    });
    return changes;
}

// Meanders of the script: the bundled reach at its own size (201 x 21 x 9 grid lines, the
// reach of docs/meander.md, whose sharp bend of R = 70 m brings the cross-sections of the inner
// floodplain within 20 m of its centre), and others of other bends and sizes, their centres of
// curvature beyond the grid's inner edge.
struct Meander {
    const char* name;
    const char* options; // of make_meander.py
};
const Meander MEANDERS[] = {
    {"Bundled", ""},
    {"ThreeBends", "--grid 81 13 6 --bends 3 --radius 100 --bend-angle 110"},
    {"TwoBends", "--grid 71 13 6 --bends 2 --radius 80 --bend-angle 90 --length 1500"},
};

class MeanderEnds : public ::testing::TestWithParam<Meander> {};

// Cross-sections after the inflow face counted as its end (none: the uniform profile laid at
// the inflow develops there, and the bed change follows it).
constexpr int INFLOW_SECTIONS = 0;

} // namespace

// An edge of the grid: the cross-sections of the inflow end, the last one, and the columns at
// the two banks of the grid.
bool edge_column(int i, int j, int X, int Y) {
    return i <= INFLOW_SECTIONS + 1 || i == X || j == 2 || j == Y;
}

// A reach that ends in a straight passes its own flow out of the grid: the outflow end's channel
// columns carry the bed shear of the cross-section before them within 5 % (the sections of the
// last straight, 10 to 25 m apart, differ by under 3 %; a uniform profile held over the depth
// at the outflow face speeds up the flow at the bed of the last section and gave 6 to 9 % more),
// its floodplain columns within a fifth (they pass the share of the record's discharge that
// Manning's law gives their depth, which differs from the share of the flow above by as much).
// Bank columns carry within a factor 1.4 the shear of the column beside them: their own flow,
// slowed by the bank's friction, or quickened at the inner edge of a bend, where the
// cross-sections converge towards the bend's centre and the path round the bend is the
// shortest: the surface falls along the bank column of the bundled reach's sharp bend, 24 m
// from the centre, 1.3 times as steeply as along the column beside it, 31 m from it, and
// rho g h S of the two columns differs by 1.29 (the bank column 1.53 times its neighbour when
// its upper cells were held in the bed's log layer).
// A quasi-steady bed change then changes the bed most where the flow turns: its largest change
// lies within two cross-sections of a section whose centreline radius is below ten widths of
// the grid; none of its ten largest lies at an edge of the grid, which no river knows of, and
// no edge column changes by half as much as the largest.
TEST_P(MeanderEnds, LargestChangesLieInTheBendsNotAtTheEndsOrBanks) {
    ProjectDir dir;
    converged_meander(GetParam().options);
    Reach reach{read_result_file(), read_koosurf()};
    const int X = reach.result.xnumber;
    const int Y = reach.result.ynumber;
    ASSERT_GT(X, 10);
    for (int j = 2; j <= Y; j++) {
        const double factor = reach.depth(X, j) > FLOODPLAIN_DEPTH ? 1.05 : 1.2;
        const double ratio = reach.shear(X, j) / reach.shear(X - 1, j);
        EXPECT_LT(ratio, factor) << "end column (" << X << ", " << j << ") " << reach.shear(X, j)
                                 << " N/m2 after " << reach.shear(X - 1, j);
        EXPECT_GT(ratio, 1.0 / factor) << "end column (" << X << ", " << j << ")";
    }
    for (int i = 2; i <= X; i++) {
        for (const auto& [bank, inward] : {std::pair{2, 3}, std::pair{Y, Y - 1}}) {
            const double ratio = reach.shear(i, bank) / reach.shear(i, inward);
            EXPECT_LT(ratio, 1.4) << "bank column (" << i << ", " << bank << ") "
                                  << reach.shear(i, bank) << " N/m2 beside "
                                  << reach.shear(i, inward);
        }
    }

    const SurfaceGrid before = read_koosurf();
    quasi_steady_bed_change();
    const std::vector<ColumnChange> changes = largest_changes();
    ASSERT_EQ(static_cast<int>(changes.size()), (X - 1) * (Y - 1));
    const ColumnChange& largest = changes.front();
    ASSERT_GT(std::fabs(largest.change), 0.01); // the flood moves the gravel
    for (int n = 0; n < 10; n++) {
        const ColumnChange& c = changes[n];
        EXPECT_FALSE(edge_column(c.i, c.j, X, Y))
            << "change " << n + 1 << " of " << c.change << " m at the edge column (" << c.i << ", "
            << c.j << ")";
    }
    for (const ColumnChange& c : changes) {
        if (edge_column(c.i, c.j, X, Y)) {
            EXPECT_LT(std::fabs(c.change), 0.5 * std::fabs(largest.change))
                << "edge column (" << c.i << ", " << c.j << ") against " << largest.change
                << " m at (" << largest.i << ", " << largest.j << ")";
            break; // the largest edge change; the others are smaller
        }
    }
    const int middle = (Y + 1) / 2;
    bool inbend = false;
    for (int i = largest.i - 3; i <= largest.i + 2; i++) {
        const SurfacePoint& right = before.at({std::clamp(i, 1, X), 1});
        const SurfacePoint& left = before.at({std::clamp(i, 1, X), Y});
        const double width = std::hypot(left.x - right.x, left.y - right.y);
        inbend = inbend || centreline_radius(before, i, middle, X) < 10.0 * width;
    }
    EXPECT_TRUE(inbend) << "largest change " << largest.change << " m at (" << largest.i << ", "
                        << largest.j << ") lies in a straight reach";
}

INSTANTIATE_TEST_SUITE_P(Reaches, MeanderEnds, ::testing::ValuesIn(MEANDERS),
                         [](const auto& info) { return std::string(info.param.name); });

namespace {

// Reduced meanders whose inflow end scours under the uniform inflow profile: two bends whose
// ends run the same way, and three bends whose last straight runs 100 degrees off the first.
const Meander DEVELOPED_INFLOW_MEANDERS[] = {
    {"TwoBends", "--grid 81 11 5 --bends 2 --radius 75 --bend-angle 130 --length 1200"},
    {"ThreeBends", "--grid 76 13 5 --bends 3 --radius 90 --bend-angle 100 --length 1500"},
};

class MeanderDevelopedInflow : public ::testing::TestWithParam<Meander> {};

// Direction of the middle grid line from grid point a to b, radians anticlockwise from x.
double line_direction(const SurfaceGrid& grid, int a, int b, int middle) {
    const SurfacePoint& p = grid.at({a, middle});
    const SurfacePoint& q = grid.at({b, middle});
    return std::atan2(q.y - p.y, q.x - p.x);
}

// The D records of innflow.t (the last cross-section of a converged run) with u and v turned
// by the given angle, laid out as the inflow profile innflow.
std::string turned_profile(const std::string& profile, double angle) {
    std::string turned;
    for (const std::string& line : lines_of(profile)) {
        int j = 0, k = 0;
        double u = 0.0, v = 0.0, w = 0.0, kin = 0.0, eps = 0.0;
        if (std::sscanf(line.c_str(), "D %d %d %lf %lf %lf %lf %lf", &j, &k, &u, &v, &w, &kin,
                        &eps) != 7) {
            continue;
        }
        char record[160];
        std::snprintf(record, sizeof record, "D %d %d %.6f %.6f %.6f %.6f %.6f\n", j, k,
                      std::cos(angle) * u - std::sin(angle) * v,
                      std::sin(angle) * u + std::cos(angle) * v, w, kin, eps);
        turned += record;
    }
    return turned;
}

// Bed shear of the channel columns of the first cross-section over that of the same columns
// three to five sections on (the flow there developed), the largest of the columns.
double inflow_shear_excess(const Reach& reach) {
    double excess = 0.0;
    for (int j = 2; j <= reach.result.ynumber; j++) {
        if (reach.depth(2, j) < FLOODPLAIN_DEPTH) {
            continue;
        }
        const double on = (reach.shear(4, j) + reach.shear(5, j) + reach.shear(6, j)) / 3.0;
        excess = std::max(excess, reach.shear(2, j) / on);
    }
    return excess;
}

const char* const INFLOW_HINT = "An inflow end laid with one velocity over the depth";

} // namespace

// The inflow end of a meander under a quasi-steady bed change. Laid with one velocity over the
// depth (G 7 alone), the first cross-section carries the mean velocity at its bed and its
// channel columns 1.6 times the shear of the developed flow a few sections on, above the
// gravel's critical shear: clear inflow water picks up there and drops it one section on, and
// the largest change of the step lies there (i = 2 or 3), which the log says with its remedy.
// The remedy: the flow's own profile of the last cross-section (innflow.t, F 212 3), turned to
// the direction of the first, laid at the inflow through innflow, and the flow computed anew.
// Then the first section carries the shear of the sections after it within 10 % (1.00 to 1.04
// on these reaches), and the largest change lies within two sections of a bend, as a river's.
TEST_P(MeanderDevelopedInflow, DevelopedInflowMovesTheLargestChangeIntoTheBends) {
    ProjectDir dir;
    const std::string script = std::string(NORUK_SOURCE_DIR) + "/examples/meander/make_meander.py";
    ASSERT_EQ(run_command("python3 " + script + " " + GetParam().options +
                          " --out . --threads 2 > make.txt"),
              0);
    const std::string control = read_file("control");
    const std::string grid = read_file("koordina");
    write_file("control", control + "F 212 3\n");
    ASSERT_EQ(run_noruk_batch(), 0);
    ASSERT_TRUE(log_holds("Solution converged"));
    const std::string outflow = read_file("innflow.t");
    const Reach uniform{read_result_file(), read_koosurf()};
    const int X = uniform.result.xnumber;
    const int Y = uniform.result.ynumber;
    const int middle = (Y + 1) / 2;
    const double turn = line_direction(uniform.surface, 1, 2, middle) -
                        line_direction(uniform.surface, X - 1, X, middle);
    EXPECT_GT(inflow_shear_excess(uniform), 1.3) << "the uniform inflow profile";
    std::remove("boogie");
    quasi_steady_bed_change();
    const ColumnChange scour = largest_changes().front();
    EXPECT_LE(scour.i, 3) << "largest change " << scour.change << " m at (" << scour.i << ", "
                          << scour.j << ") under the uniform inflow";
    EXPECT_EQ(log_holds(INFLOW_HINT), scour.i == 2);

    // The same reach anew, fed with its own developed profile.
    for (const char* file : {"result", "koosurf", "xcyc", "boogie", "loggfil"}) {
        std::remove(file);
    }
    write_file("control", control);
    write_file("koordina", grid);
    write_file("innflow", turned_profile(outflow, turn));
    ASSERT_EQ(run_noruk_batch(), 0);
    ASSERT_TRUE(log_holds("Solution converged"));
    const Reach developed{read_result_file(), read_koosurf()};
    EXPECT_NEAR(inflow_shear_excess(developed), 1.0, 0.1) << "the developed inflow profile";
    const SurfaceGrid before = read_koosurf();
    std::remove("boogie");
    quasi_steady_bed_change();
    const ColumnChange largest = largest_changes().front();
    ASSERT_GT(std::fabs(largest.change), 0.01); // the flood moves the gravel
    EXPECT_GT(largest.i, 3) << "largest change " << largest.change << " m at (" << largest.i << ", "
                            << largest.j << ") with the developed inflow";
    bool inbend = false;
    for (int i = largest.i - 3; i <= largest.i + 2; i++) {
        const SurfacePoint& right = before.at({std::clamp(i, 1, X), 1});
        const SurfacePoint& left = before.at({std::clamp(i, 1, X), Y});
        const double width = std::hypot(left.x - right.x, left.y - right.y);
        inbend = inbend || centreline_radius(before, i, middle, X) < 10.0 * width;
    }
    EXPECT_TRUE(inbend) << "largest change " << largest.change << " m at (" << largest.i << ", "
                        << largest.j << ") lies in a straight reach";
    EXPECT_FALSE(log_holds(INFLOW_HINT));
}

INSTANTIATE_TEST_SUITE_P(Reaches, MeanderDevelopedInflow,
                         ::testing::ValuesIn(DEVELOPED_INFLOW_MEANDERS),
                         [](const auto& info) { return std::string(info.param.name); });
