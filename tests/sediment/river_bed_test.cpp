// Bed changes of a meandering river: the reach of examples/meander made by its script at a
// reduced size (61 x 13 x 6 grid lines, 3600 cells), its steady flood flow converged, then the
// quasi-steady bed change of a 20 mm gravel and a transient flood over gravel and fed sand.
// Every check reads the files the runs wrote (koordina, koosurf, loggfil, conres.new).
#include "support/project.h"
#include "support/resultfile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace {

constexpr int X = 61; // grid lines along the river
constexpr int Y = 13; // grid lines across it
const char* const GRID = "61 13 6";

// A grid point of koosurf: plan position, bed and water level (m).
struct Point {
    double x, y, bed, level;
};
using Surface = std::map<std::pair<int, int>, Point>;

Surface read_koosurf(const std::string& name = "koosurf") {
    Surface surface;
    FILE* file = std::fopen(name.c_str(), "r");
    if (file == nullptr) {
        return surface;
    }
    int i = 0;
    int j = 0;
    Point p{};
    while (std::fscanf(file, "%d %d %lf %lf %lf %lf", &i, &j, &p.x, &p.y, &p.bed, &p.level) == 6) {
        surface[{i, j}] = p;
    }
    std::fclose(file);
    return surface;
}

// The reduced meander with its converged steady flow (result, koosurf, xcyc), and the control
// file with the sediment lines added and the run choice replaced.
void converged_meander(int sizes, const std::string& sediment) {
    const std::string script = std::string(NORUK_SOURCE_DIR) + "/examples/meander/make_meander.py";
    ASSERT_EQ(
        run_command("python3 " + script + " --grid " + GRID + " --out . --threads 2 > make.txt"),
        0);
    ASSERT_EQ(run_noruk_batch(), 0);
    ASSERT_TRUE(log_holds("Solution converged"));
    std::string control;
    for (const std::string& line : lines_of(read_file("control"))) {
        if (line.rfind("F 2 ", 0) == 0) {
            continue;
        }
        if (line.rfind("G 1 ", 0) == 0) {
            control += "G 1 " + std::string(GRID) + " " + std::to_string(sizes) + "\n";
            continue;
        }
        control += line + "\n";
    }
    write_file("control", control + sediment);
    std::remove("boogie");
}

// Bed change (m) of every column (i, j) in the last block of loggfil.
std::map<std::pair<int, int>, double> last_bed_changes() {
    std::map<std::pair<int, int>, double> changes;
    for (const std::string& line : lines_of(read_file("loggfil"))) {
        if (line.rfind("T", 0) == 0) {
            changes.clear();
        }
        int i = 0;
        int j = 0;
        double change = 0.0;
        if (std::sscanf(line.c_str(), "a %d %d %lf", &i, &j, &change) == 3) {
            changes[{i, j}] = change;
        }
    }
    return changes;
}

// The cross-sections of the bends: where the middle grid line of koosurf turns by more than
// one degree per cross-section (the straights of the reach do not turn; its bends, of radius
// 70 to 200 m, turn by 9 to 25 degrees per 33 m cross-section).
std::vector<bool> bend_sections(const Surface& grid) {
    const int middle = (Y + 1) / 2;
    std::vector<bool> bend(X + 1, false);
    for (int i = 2; i < X; i++) {
        const Point& a = grid.at({i - 1, middle});
        const Point& b = grid.at({i, middle});
        const Point& c = grid.at({i + 1, middle});
        const double turn = std::remainder(
            std::atan2(c.y - b.y, c.x - b.x) - std::atan2(b.y - a.y, b.x - a.x), 2.0 * M_PI);
        bend[i] = std::fabs(turn) > M_PI / 180.0;
    }
    return bend;
}

// Column (i, j) of the bed cells lies between grid lines i - 1, i and j - 1, j.
bool bank_or_end(int i, int j) {
    return i == 2 || i == X || j == 2 || j == Y;
}

const char* const GRAVEL = "S 1 0.02 0.5\nB 0 0 0 0 0\nF 10 M\n";

} // namespace

// The quasi-steady bed change of a meander in flood, gravel moving in the channel alone: the
// largest change of the step lies in a bend or just downstream of one, where the secondary
// flow and the curvature of the stream scour the outer bank; not at a bank or end column, whose
// bed cell, a wall cell twice over, held a k of a wall that is not there.
TEST(RiverBedConvergence, QuasiSteadyChangeLiesInTheBends) {
    ProjectDir dir;
    converged_meander(1, std::string(GRAVEL) + "F 37 0\nF 2  XRISBM\n");
    ASSERT_EQ(run_noruk_batch(), 0);
    const auto changes = last_bed_changes();
    ASSERT_FALSE(changes.empty());
    std::pair<int, int> largest{0, 0};
    double most = 0.0;
    for (const auto& [column, change] : changes) {
        if (std::fabs(change) > most) {
            most = std::fabs(change);
            largest = column;
        }
    }
    ASSERT_GT(most, 0.0);
    const auto [i, j] = largest;
    EXPECT_FALSE(bank_or_end(i, j)) << "largest change " << most << " m at " << i << "," << j;
    const std::vector<bool> bend = bend_sections(read_koosurf());
    // The scour of a bend reaches a few channel widths past its end: two cross-sections, 66 m.
    const bool inbend = bend[i] || bend[std::max(2, i - 1)] || bend[std::max(2, i - 2)];
    EXPECT_TRUE(inbend) << "largest change at cross-section " << i;
}

// The bank columns carry the bed change of their own flow: no bank column (j = 2 or y) changes
// by more than twice the largest change of the three columns inward of it. A bank column whose
// bed shear was the k of the wall-cell pair (22 N/m2 in half a metre of water on the
// floodplain, against 4 beside it) eroded centimetres where its neighbours did not move.
TEST(RiverBedConvergence, BankColumnsChangeLikeTheirNeighbours) {
    ProjectDir dir;
    converged_meander(1, std::string(GRAVEL) + "F 37 0\nF 2  XRISBM\n");
    ASSERT_EQ(run_noruk_batch(), 0);
    auto changes = last_bed_changes();
    ASSERT_FALSE(changes.empty());
    auto change = [&](int i, int j) {
        const auto found = changes.find({i, j});
        return found == changes.end() ? 0.0 : std::fabs(found->second);
    };
    // Changes below a millimetre are the round-off of the step, not a pattern.
    constexpr double FLOOR = 1.0e-3; // m
    for (int i = 3; i < X; i++) {
        for (const auto& [bank, inner] : {std::pair{2, 3}, std::pair{Y, Y - 1}}) {
            const double neighbours =
                std::max({change(i - 1, inner), change(i, inner), change(i + 1, inner)});
            EXPECT_LE(change(i, bank), 2.0 * neighbours + FLOOR)
                << "bank column " << i << "," << bank << " against " << neighbours;
        }
    }
}

// A flood whose flow fails part way (the inflow rises to 400 times the flood from 300 s to 360 s):
// the bed of the five good steps is not lost. koosurf and xcyc hold the moved bed and its grid, the
// sediment files the state of the last good step.
TEST(RiverBedConvergence, FailedFloodKeepsTheBedOfItsLastGoodStep) {
    ProjectDir dir;
    converged_meander(2, "S 1 0.02 0.5\nS 2 0.0005 0.07\nB 0 0 0 0 0\nN 0 1 0.6\nN 0 2 0.4\n"
                         "F 10 M\nF 37 1\nF 33 60 5\nK 1 12 100\nF 2  XRISM\n");
    write_file("timei", "I 0 150 150 -1 -1 0 0.0001\nI 300 150 150 -1 -1 0 0.0001\n"
                        "I 360 60000 150 -1 -1 0 0.0001\nI 7200 60000 150 -1 -1 0 0.0001\n");
    const Surface start = read_koosurf();
    EXPECT_NE(run_noruk_batch(), 0); // the run failed and says so by its exit status
    const Surface end = read_koosurf();
    ASSERT_EQ(end.size(), start.size());
    double moved = 0.0; // m, largest bed change of a grid point
    for (const auto& [point, p] : end) {
        ASSERT_TRUE(std::isfinite(p.bed) && std::isfinite(p.level));
        moved = std::max(moved, std::fabs(p.bed - start.at(point).bed));
    }
    EXPECT_GT(moved, 1.0e-4) << "koosurf holds the bed of the start, not of the good steps";
    EXPECT_TRUE(file_exists("conres.new"));
    EXPECT_TRUE(file_exists("bedfrac.new"));
}
