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
#include <sstream>
#include <string>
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

// Bank columns of the floodplains carry the shear of their own flow: against the log law of
// their depth and speed, within a factor 1.5 of the column beside them (the flow of both is the
// same floodplain flow; 1.5 leaves room for the bank's friction slowing the bank column, which
// lowers its speed more than its turbulence).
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

// Meanders of the script other than the bundled one: bends that the flow takes in the channel,
// their centres of curvature beyond the grid's inner edge.
const char* const MEANDERS[] = {
    "--grid 81 13 6 --bends 3 --radius 100 --bend-angle 110",
    "--grid 71 13 6 --bends 2 --radius 80 --bend-angle 90 --length 1500",
};

class MeanderEnds : public ::testing::TestWithParam<const char*> {};

} // namespace

// A reach that ends in a straight passes its own flow out of the grid: the outflow end's channel
// columns carry the bed shear of the cross-section before them within 5 % (the sections of the
// last straight, 20 to 25 m apart, differ by under 3 %; a uniform profile held over the depth
// at the outflow face speeds up the flow at the bed of the last section and gave 6 to 9 % more),
// its floodplain columns within a fifth (they pass the share of the record's discharge that
// Manning's law gives their depth, which differs from the share of the flow above by as much).
// Bank columns carry within a factor 1.5 the shear of the column beside them (their own flow
// slowed by the bank's friction, or quickened where the floodplain flow crosses the channel).
// A quasi-steady bed change then changes the bed most where the flow turns: its largest change
// lies within two cross-sections of a section whose centreline radius is below ten widths of
// the grid, and none of its five largest lies at the outflow end or a bank of the grid, which
// no river knows of. (The inflow end, where the laid profile of the inflow develops, is left
// out.)
TEST_P(MeanderEnds, LargestChangesLieInTheBendsNotAtTheOutflowOrBanks) {
    ProjectDir dir;
    converged_meander(GetParam());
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
            EXPECT_LT(ratio, 1.5) << "bank column (" << i << ", " << bank << ") "
                                  << reach.shear(i, bank) << " N/m2 beside "
                                  << reach.shear(i, inward);
        }
    }

    const SurfaceGrid before = read_koosurf();
    quasi_steady_bed_change();
    const std::vector<ColumnChange> changes = largest_changes();
    ASSERT_EQ(static_cast<int>(changes.size()), (X - 1) * (Y - 1));
    ASSERT_GT(std::fabs(changes.front().change), 0.01); // the flood moves the gravel
    for (int n = 0; n < 5; n++) {
        const ColumnChange& c = changes[n];
        EXPECT_TRUE(c.i < X && c.j > 2 && c.j < Y)
            << "change " << n + 1 << " of " << c.change << " m at the edge column (" << c.i << ", "
            << c.j << ")";
    }
    const ColumnChange& largest = changes.front();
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

INSTANTIATE_TEST_SUITE_P(Reaches, MeanderEnds, ::testing::ValuesIn(MEANDERS));
