// A box hanging from the surface across the channel of a meandering river in flood (a gate or
// a pontoon over the main channel, G 13 of type 1: walls on its four sides, none under it): the
// reduced example meander (make_meander.py, four bends, 61 x 13 x 7 grid lines) and a meander
// of other bends and length. The water passes under the box and over the floodplains beside
// it. The steady run converges, every cross-section carries the inflow, and the cells under the
// box carry the water along beneath its bottom, not up into it. Every figure is recomputed from
// the files the run wrote (result).
#include "common/constants.h"
#include "support/meanderbox.h"
#include "support/project.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr double DISCHARGE = 150.0; // m3/s, the flood of the meander

struct MeanderBox {
    const char* name;
    const char* grid;
    const char* bends; // make_meander.py options, "" for the example's bends
    int i1, i2;        // cross-sections of the box; it spans the channel and its banks, j 5 to 10,
                       // and the two top levels, k 6 and 7
    // A type 0 box's columns where it spans fewer, and a further box (a G 13 line, "" none).
    int j1 = 5, j2 = 10;
    const char* more = "";
    // The K 6 line of a second-order scheme for the velocities, k and epsilon ("" the power law).
    const char* scheme = "";
};

// QUICK and second-order upwind for the velocities, k and epsilon. Under second-order upwind
// epsilon's residual falls slowly through its last decade on the reduced example, with a box or
// without (the run converges after about 3200 and 2600 iterations, against 3000 of the example's
// K 1): the rows take the README's budget for that scheme, K 1 5000.
constexpr const char* QUICK = "K 6 3 3 3 0 3 3";
constexpr const char* UPWIND2 = "K 6 1 1 1 0 1 1\nK 1 5000 10";

// The lid of a box over columns i1..i2, j1..j2 follows the water around it: the grid points
// under it alone (all their columns under the lid) stand within the levels of the points on its
// edge, which have water beside them. A lid that took its level from the pressure under it had
// none to take and sank to the level of no pressure, the outlet's, squeezing the flow beneath.
void expect_lid_follows_water(const SurfaceGrid& grid, int i1, int i2, int j1, int j2) {
    double lowest = INFINITY;
    double highest = -INFINITY;
    for (int i = i1 - 1; i <= i2; i++) {
        for (int j = j1 - 1; j <= j2; j++) {
            if (i == i1 - 1 || i == i2 || j == j1 - 1 || j == j2) {
                lowest = std::min(lowest, grid.at({i, j}).level);
                highest = std::max(highest, grid.at({i, j}).level);
            }
        }
    }
    for (int i = i1; i < i2; i++) {
        for (int j = j1; j < j2; j++) {
            const double level = grid.at({i, j}).level;
            EXPECT_GE(level, lowest) << "lid point " << i << " " << j;
            EXPECT_LE(level, highest) << "lid point " << i << " " << j;
        }
    }
}

// Mean speed over the cells of cross-sections i1..i2, columns j1..j2, at level k (m/s).
double mean_speed(const ResultFile& r, int i1, int i2, int j1, int j2, int k) {
    double sum = 0.0;
    for (int i = i1; i <= i2; i++) {
        for (int j = j1; j <= j2; j++) {
            sum += std::hypot(r.at(i, j, k, RES_U), r.at(i, j, k, RES_V));
        }
    }
    return sum / ((i2 - i1 + 1) * (j2 - j1 + 1));
}

// The bottom of a box of type 0 or 1 (levels 6 and 7) lays no wall: it is closed and
// frictionless, and the water squeezed under it runs up to that face as fast as beneath: the
// cells right under it (level 5) no slower than the level below them. Coupled to the box's
// velocity of 0 through the second-order schemes' coefficients, they ran 13 to 18 % slower
// than that level (1.48 against 1.70 m/s on the reduced example, second-order upwind).
void expect_no_drag_under_the_box(const ResultFile& r, int i1, int i2, int j1, int j2) {
    const double under = mean_speed(r, i1, i2, j1, j2, 5);
    const double beneath = mean_speed(r, i1, i2, j1, j2, 4);
    EXPECT_GE(under, beneath) << "under the box " << under << " m/s, beneath " << beneath;
}

// Every water cell (all but the box's, i1..i2, j1..j2, k1..k2) holds a k above the floor at which
// the turbulence equations hold it: no cell was asked for a negative k. Under QUICK the cell
// under the last cross-section of the box, taking water on to the wake behind it with ten times
// its k, was asked for one by the fixed weights of its outflow face and held at the floor, and
// the run stalled with the residual of k at 0.23 (three-bend meander, box at 20 and 21).
void expect_k_above_its_floor(const ResultFile& r, int i1, int i2, int j1, int j2, int k1, int k2) {
    for (int i = 2; i <= r.xnumber; i++) {
        for (int j = 2; j <= r.ynumber; j++) {
            for (int k = 2; k <= r.znumber; k++) {
                const bool box = i >= i1 && i <= i2 && j >= j1 && j <= j2 && k >= k1 && k <= k2;
                if (!box) {
                    EXPECT_GT(r.at(i, j, k, RES_K), 1e3 * KINEN_BOUND)
                        << "cell " << i << " " << j << " " << k;
                }
            }
        }
    }
}

class HangingBoxAcrossMeander : public testing::TestWithParam<MeanderBox> {};

TEST_P(HangingBoxAcrossMeander, WaterPassesUnderTheBox) {
    const MeanderBox& c = GetParam();
    ProjectDir project;
    ASSERT_TRUE(meander_converges("reach", c.grid, c.bends,
                                  {box_record(1, c.i1, c.i2, 5, 10, 6, 7), c.scheme}));
    const ResultFile r = read_result_file("reach/result");
    // Every cross-section carries the flood: what passes under the box and beside it is what
    // comes in (the run stops at a largest residual of F 211 = 1e-3 of the inflow).
    expect_sections_carry(r, DISCHARGE, 1e-3);
    expect_lid_follows_water(read_koosurf("reach/koosurf"), c.i1, c.i2, 5, 10);
    expect_no_drag_under_the_box(r, c.i1, c.i2, 5, 10);
    expect_k_above_its_floor(r, c.i1, c.i2, 5, 10, 6, 7);
    // Under the box: the box bottom passes no water, so the vertical velocity of the cells under
    // it stays a small share of their speed along it. A difference of p' taken into the box
    // drove 400 m/s there in the first iteration; one of the pressure, a third of the mean
    // speed in the cells under a long box.
    constexpr double SHARE = 0.1;
    for (int i = c.i1; i <= c.i2; i++) {
        for (int j = 5; j <= 10; j++) {
            const double u = r.at(i, j, 5, RES_U);
            const double v = r.at(i, j, 5, RES_V);
            EXPECT_LE(std::fabs(r.at(i, j, 5, RES_W)), SHARE * std::hypot(u, v))
                << "cell under the box " << i << " " << j;
        }
    }
}

// A box of type 0 over the channel (no walls on any side, its faces closed all the same), in the
// top two levels: the cells before it at its levels are closed downstream, so the water that
// enters them through their upstream face turns down under the box, and what they carry along
// the river stays what enters them. Their pressure difference along i taken into the box, whose
// pressure of 0 belongs to no continuity equation, pushed them into the box at 2.3 times that
// on the two-bend meander, and the reduced example diverged (epsilon 2e11).
//
// A further box of type 0 beside it leaves a slot of one cell between the two, along j (beside
// the box's columns, across the channel) or along i (a cross-section between two boxes): the
// slot's cells hold no pressure of the water on either side, and the difference that the box
// rule picked for them reached into one of the boxes. Both meanders diverged (epsilon 1e10 to
// 1e11) within 200 iterations.
class OpenBoxOnMeander : public testing::TestWithParam<MeanderBox> {};

// The level percentages of G 3 in the control file.
std::vector<double> grid_levels(const std::string& control) {
    for (const std::string& line : lines_of(control)) {
        if (line.rfind("G 3 ", 0) == 0) {
            std::istringstream in(line.substr(4));
            std::vector<double> levels;
            double value = 0.0;
            while (in >> value) {
                levels.push_back(value);
            }
            return levels;
        }
    }
    return {};
}

TEST_P(OpenBoxOnMeander, CellsBeforeTheBoxCarryWhatEntersThem) {
    const MeanderBox& c = GetParam();
    ProjectDir project;
    ASSERT_TRUE(meander_converges("reach", c.grid, c.bends,
                                  {box_record(0, c.i1, c.i2, c.j1, c.j2, 6, 7), c.more, c.scheme}));
    const ResultFile r = read_result_file("reach/result");
    expect_sections_carry(r, DISCHARGE, 1e-3);
    expect_no_drag_under_the_box(r, c.i1, c.i2, c.j1, c.j2);
    const SurfaceGrid grid = read_koosurf("reach/koosurf");
    const std::vector<double> levels = grid_levels(read_file("reach/control"));
    ASSERT_EQ(levels.size(), static_cast<std::size_t>(r.znumber));
    // The cells of cross-section i1 - 1 at the box's columns and levels: the flux of each along
    // i, its velocity on the mean of its two i-face area vectors (the height of its level, its
    // share of the depth with the levels in percent), against the flux through its upstream
    // face (kg/s).
    const int i = c.i1 - 1;
    double carried = 0.0;
    double entering = 0.0;
    for (int j = c.j1; j <= c.j2; j++) {
        for (int k = 6; k <= 7; k++) {
            const double share = (levels[k - 1] - levels[k - 2]) / 100.0;
            carried += carried_along_i(grid, r, i, j, k, share);
            entering += r.at(i - 1, j, k, RES_F1);
        }
    }
    ASSERT_GT(entering, 0.0);
    EXPECT_NEAR(carried / entering, 1.0, 0.1) << carried << " kg/s against " << entering;
}

// The example meander itself (201 x 21 x 9) with a box over its channel halfway along, in the
// top two levels: its steady flow settles under the periodic surface update within a third of
// the example's iteration limit (it needs about 200 iterations), every cross-section carries
// the inflow, and the lid follows the water. With the lid sinking update after update, the
// flow under it changed with each update and the run stalled at residuals of 1e-4 to 1e-2
// through 3000 iterations.
TEST(HangingBoxOnExampleMeander, SettlesUnderThePeriodicSurfaceUpdate) {
    ProjectDir project;
    std::filesystem::create_directory("reach");
    std::filesystem::current_path("reach");
    copy_example("meander", "F 206 2\nK 1 1000 10\n+G 13 1 100 102 7 15 8 9");
    std::filesystem::current_path("..");
    ASSERT_EQ(run_noruk_batch_in("reach"), 0) << read_file("reach/stderr.txt");
    ASSERT_NE(read_file("reach/boogie").find("Solution converged"), std::string::npos)
        << read_file("reach/stderr.txt");
    expect_sections_carry(read_result_file("reach/result"), DISCHARGE, 2e-3);
    expect_lid_follows_water(read_koosurf("reach/koosurf"), 100, 102, 7, 15);
}

// A box across the whole width of the two-bend meander (41 x 13 x 7 grid lines, cells 20 m
// long): a gate over the channel and both floodplains, all the flood passing under it. The
// steady run with the settings of README stalls: behind the box the velocities, k and epsilon
// swing against each other with a period of about 50 iterations (k and epsilon of floodplain
// cells two cross-sections behind it tenfold, their velocity by 0.6 m/s), while the reach run in
// time under a fixed surface settles; the run says what to change. Taken as it says, anew, the
// run converges, every cross-section carries the flood within 0.2 %, and the lid follows the
// water. Epsilon's relaxation alone at 0.5, which the run named before, converged the first box,
// stalled with the second and diverged at iteration 33 with the third.
struct GateBox {
    const char* name;
    int i1, i2, k1, k2; // the box spans the width, j 2 to 13
};

class GateAcrossMeander : public testing::TestWithParam<GateBox> {};

TEST_P(GateAcrossMeander, ConvergesAsTheRunSays) {
    const GateBox& c = GetParam();
    ProjectDir project;
    const char* grid = "41 13 7";
    const char* bends = "--bends 2 --radius 70 --length 800";
    const std::string box = box_record(1, c.i1, c.i2, 2, 13, c.k1, c.k2);
    const std::string readme = "K 3 0.9 0.9 0.9 0.2 0.9 0.7";
    ASSERT_EQ(converge_meander("stalled", grid, bends, {box, "K 1 600 10", readme}), 0)
        << read_file("stalled/stderr.txt");
    // Should the README's settings one day settle the gate by themselves, their own result is
    // the one to judge; until then the run's advice must lead to it.
    std::string settled = "stalled";
    if (read_file("stalled/boogie").find("Solution converged") == std::string::npos) {
        const std::string advised = advised_relaxation(read_file("stalled/stderr.txt"), readme);
        ASSERT_FALSE(advised.empty()) << read_file("stalled/stderr.txt");
        ASSERT_TRUE(meander_converges("anew", grid, bends, {box, "K 1 3000 10", advised}))
            << advised;
        settled = "anew";
    }
    expect_sections_carry(read_result_file(settled + "/result"), DISCHARGE, 2e-3);
    expect_lid_follows_water(read_koosurf(settled + "/koosurf"), c.i1, c.i2, 2, 13);
}

// A box across the whole width of a meander in flood, every column of it blocked at the same
// levels: a gate of type 1 hanging from the surface, with no wall on the bottom the water
// passes under, or a sill of type 1 on the bed, with no wall on the top the water passes over.
// That face is closed and frictionless: the cells beside it keep nothing of the box's values.
// Coupled to the box's p' of 0, velocity of 0 and k and epsilon at their floor, the cells under
// a gate lost 1.0 to 1.4 m of head across it (twice a sharp-edged gate's worst) and the steady
// runs of the gate stalled with the settings of README (epsilon's residual 2.6e2 on the
// two-bend meander).
//
// A sill of 54 % of the depth (levels 2 to 5) makes the flow over its crest fast and shallow
// (Froude numbers of 1.1 to 1.8 at the banks). On the reduced example the periodic surface
// update swung between two surfaces at every update (the bank point on the crest's downstream
// edge between 103.385 and 103.401 m, the whole reach above it by 5 to 8 mm) and epsilon's
// residual between 2 and 7e2; none of the three meanders converged within README's 3000
// iterations (epsilon's residual 0.5, 53 and 1.8 at the end). A sill of 35 % (levels 2 to 4),
// drowned deeper, settled before and must still settle.
//
// A sill up to the top cell (levels 2 to 6 of 7) leaves one cell of water over its crest, closed
// below by the box and above by the open surface: no pressure of the water lies across it
// along k. It took the box rule's forward difference to the ghost above the surface (0 against
// 11 kPa of the water over half a cell), its w reached 1.8e4 m/s in the first iteration, and the
// run diverged in the second (w's residual 6e12). With that difference dropped but w left to
// its equation, the cell kept the w that convection carried in over the crest, and on the
// three-bend meander k and epsilon of the top cells upstream of the crest swung from iteration
// to iteration until the limit (epsilon's residual 2.3e2).
//
// A box of type 2 or 3 lays a wall on its top as well: the water over the crest of a sill up to
// the top cell rubs on it along the crest as on a rough bed. On the reduced example the crest
// took 1.448 m of head, 0.48 m more than the same sill of type 1 (0.967 m), and beyond the jet's
// band alone (1.426 m): the band of such a box adds the crest's friction (crest_friction).
//
// The wall on the crest of a sill of levels 2 to 5 holds the epsilon of the cell over it and
// leaves the top cell above that to its sources, which outweigh its transport there. k and
// epsilon, solved one after the other and each relaxed towards its own old value, swung in
// that cell between two states under a frozen flow (three-bend meander, the top cell at the
// downstream bank corner over the crest: epsilon 1.2357e-2 / 1.3489e-2 m2/s3) until the
// limit, with epsilon's residual at 1.3e2.
struct AcrossBox {
    const char* name;
    const char* grid;
    const char* bends;  // make_meander.py options, "" for the example's bends
    int i1, i2, k1, k2; // the box spans every column, j 2 to the last
    int type = 1;       // G 13 type: 1 no wall on the top or bottom face, 2 and 3 a wall on top
};

// The Manning-Strickler number of W 1 in the control file (m^(1/3)/s).
double strickler_number(const std::string& control) {
    for (const std::string& line : lines_of(control)) {
        if (line.rfind("W 1 ", 0) == 0) {
            return std::stod(line.substr(4));
        }
    }
    return 0.0;
}

// Friction slope (m/m) of the water over a crest at grid line m, filling the share of the
// line's wet area over the crest's top (m2) across the line's width: a sheet of depth h and
// mean speed V over a rough wall of equivalent sand roughness ks, whose depth-mean of the
// rough log law gives V / u* = ln(11 h / ks) / kappa (Keulegan 1938), and whose shear u*^2
// over g h is the slope.
double crest_friction_slope(const SurfaceGrid& grid, int m, double share, double ks) {
    double width = 0.0;
    for (int j = 2; grid.count({m, j}) != 0; j++) {
        const SurfacePoint& a = grid.at({m, j - 1});
        const SurfacePoint& b = grid.at({m, j});
        width += std::hypot(b.x - a.x, b.y - a.y);
    }
    const double area = share * line_flow(grid, m, DISCHARGE).area;
    const double depth = area / width;
    const double ustar = (DISCHARGE / area) * 0.41 / std::log(11.0 * depth / ks);
    return ustar * ustar / (9.81 * depth);
}

// Length (m) of the crest of a box over cross-sections i1..i2: its middle grid point from line
// i1 - 1 to line i2.
double crest_length(const SurfaceGrid& grid, int i1, int i2) {
    int middle = 1;
    while (grid.count({i1 - 1, middle + 1}) != 0) {
        middle++;
    }
    middle = middle / 2 + 1;
    double length = 0.0;
    for (int m = i1 - 1; m < i2; m++) {
        const SurfacePoint& a = grid.at({m, middle});
        const SurfacePoint& b = grid.at({m + 1, middle});
        length += std::hypot(b.x - a.x, b.y - a.y);
    }
    return length;
}

// The head the crest's wall takes from the water over it along the crest: at least its friction
// at the line where the water comes on to the crest, deepest and slowest, and at most that at
// the line where it leaves, shallowest and fastest, over the crest's whole length (m; 0 for a
// box with no wall on its top). The roughness is the bed's, k_s = (26 / k_St)^6 of W 1, which the
// wall law gives the wall under a cell.
struct CrestFriction {
    double least;
    double most;
};

CrestFriction crest_friction(const AcrossBox& c, const SurfaceGrid& grid,
                             const std::string& control, double share) {
    if (c.type < 2) {
        return {0.0, 0.0};
    }
    const double ks = std::pow(26.0 / strickler_number(control), 6.0);
    const double length = crest_length(grid, c.i1, c.i2);
    return {length * crest_friction_slope(grid, c.i1 - 1, share, ks),
            length * crest_friction_slope(grid, c.i2, share, ks)};
}

class BoxAcrossRiver : public testing::TestWithParam<AcrossBox> {};

TEST_P(BoxAcrossRiver, LosesTheHeadOfADrownedOpening) {
    const AcrossBox& c = GetParam();
    ProjectDir project;
    const std::string readme = "K 3 0.9 0.9 0.9 0.2 0.9 0.7";
    ASSERT_EQ(converge_meander("free", c.grid, c.bends, {"K 1 1000 10", readme}), 0)
        << read_file("free/stderr.txt");
    ASSERT_NE(read_file("free/boogie").find("Solution converged"), std::string::npos);
    std::istringstream sizes(c.grid);
    int X = 0;
    int Y = 0;
    sizes >> X >> Y;
    const std::string box = "+G 13 " + std::to_string(c.type) + " " + std::to_string(c.i1) + " " +
                            std::to_string(c.i2) + " 2 " + std::to_string(Y) + " " +
                            std::to_string(c.k1) + " " + std::to_string(c.k2);
    ASSERT_EQ(converge_meander("box", c.grid, c.bends, {box, "K 1 3000 10", readme}), 0)
        << read_file("box/stderr.txt");
    ASSERT_NE(read_file("box/boogie").find("Solution converged"), std::string::npos)
        << read_file("box/stderr.txt");
    const ResultFile r = read_result_file("box/result");
    for (int i = 1; i < r.xnumber; i++) {
        EXPECT_NEAR(section_discharge(r, i), DISCHARGE, 1e-3 * DISCHARGE) << "cross-section " << i;
    }
    // The head the box takes: the fall of the energy head from three lines above it to four
    // below it, less the fall of the same stretch without the box (its friction).
    const SurfaceGrid with = read_koosurf("box/koosurf");
    const SurfaceGrid without = read_koosurf("free/koosurf");
    const int above = c.i1 - 3;
    const int below = c.i2 + 4;
    const double loss = head_taken(with, without, above, below, DISCHARGE);
    // The opening: the share of the depth beside the box (G 3 levels in percent) at the line
    // where the water leaves it. Drowned, the jet through it loses at least the Borda-Carnot
    // head of its expansion to the flow below, (V_opening - V_below)^2 / 2g, and at most the
    // whole velocity head of a jet contracted as behind a sharp edge (contraction 0.61), which
    // a box tens of metres long, under which the jet fills its opening again, stays below. A
    // square-edged sill is such an edge for the water over it: the flow parts from its upstream
    // corner as from a gate's lip, and over a crest tens of metres long it fills its opening
    // again before it falls into the pool behind.
    const std::vector<double> levels = grid_levels(read_file("box/control"));
    ASSERT_EQ(levels.size(), static_cast<std::size_t>(r.znumber));
    const double share = c.k1 > 2 ? levels[c.k1 - 2] / 100.0 : 1.0 - levels[c.k2 - 1] / 100.0;
    const double opening = DISCHARGE / (share * line_flow(with, c.i2, DISCHARGE).area);
    const double after = DISCHARGE / line_flow(with, below, DISCHARGE).area;
    const double expansion = (opening - after) * (opening - after) / (2.0 * 9.81);
    const double contracted = (opening / 0.61) * (opening / 0.61) / (2.0 * 9.81);
    const CrestFriction crest = crest_friction(c, with, read_file("box/control"), share);
    EXPECT_GE(loss, expansion + crest.least)
        << "jet of " << opening << " m/s into " << after << " m/s, crest " << crest.least;
    EXPECT_LE(loss, contracted + crest.most)
        << "jet of " << opening << " m/s into " << after << " m/s, crest " << crest.most;
}

INSTANTIATE_TEST_SUITE_P(
    Reaches, BoxAcrossRiver,
    testing::Values(
        AcrossBox{"GateTwoBends", "41 13 7", "--bends 2 --radius 70 --length 800", 20, 21, 6, 7},
        AcrossBox{"GateThreeBends", "51 15 7",
                  "--bends 3 --radius 90 --bend-angle 100 --length 1200", 25, 26, 6, 7},
        AcrossBox{"GateExampleReduced", "61 13 7", "", 30, 31, 6, 7},
        AcrossBox{"SillExampleReduced", "61 13 7", "", 30, 31, 2, 5},
        AcrossBox{"SillTwoBends", "41 13 7", "--bends 2 --radius 70 --length 800", 30, 31, 2, 5},
        AcrossBox{"SillThreeBends", "51 15 7",
                  "--bends 3 --radius 90 --bend-angle 100 --length 1200", 25, 26, 2, 5},
        AcrossBox{"LowSillExampleReduced", "61 13 7", "", 30, 31, 2, 4},
        AcrossBox{"LowSillTwoBends", "41 13 7", "--bends 2 --radius 70 --length 800", 30, 31, 2, 4},
        AcrossBox{"SillToTheTopCellExampleReduced", "61 13 7", "", 30, 31, 2, 6},
        AcrossBox{"SillToTheTopCellThreeBends", "51 15 7",
                  "--bends 3 --radius 90 --bend-angle 100 --length 1200", 25, 26, 2, 6},
        AcrossBox{"WalledSillToTheTopCellExampleReduced", "61 13 7", "", 30, 31, 2, 6, 2},
        AcrossBox{"WalledSillToTheTopCellExampleReducedType3", "61 13 7", "", 30, 31, 2, 6, 3},
        AcrossBox{"WalledSillThreeBends", "51 15 7",
                  "--bends 3 --radius 90 --bend-angle 100 --length 1200", 25, 26, 2, 5, 2},
        AcrossBox{"WalledSillThreeBendsType3", "51 15 7",
                  "--bends 3 --radius 90 --bend-angle 100 --length 1200", 25, 26, 2, 5, 3},
        AcrossBox{"WalledSillTwoBends", "41 13 7", "--bends 2 --radius 70 --length 800", 30, 31, 2,
                  5, 2}),
    [](const testing::TestParamInfo<AcrossBox>& info) { return std::string(info.param.name); });

INSTANTIATE_TEST_SUITE_P(Gates, GateAcrossMeander,
                         testing::Values(GateBox{"TopTwoLevels", 20, 21, 6, 7},
                                         GateBox{"TopTwoLevelsDownstream", 30, 31, 6, 7},
                                         GateBox{"TopThreeLevels", 20, 21, 5, 7}),
                         [](const testing::TestParamInfo<GateBox>& info) {
                             return std::string(info.param.name);
                         });

constexpr const char* THREE_BENDS = "--bends 3 --radius 90 --bend-angle 100 --length 900";

INSTANTIATE_TEST_SUITE_P(
    Reaches, OpenBoxOnMeander,
    testing::Values(MeanderBox{"ExampleReduced", "61 13 7", "", 30, 31},
                    MeanderBox{"TwoBends", "41 13 7",
                               "--bends 2 --radius 80 --bend-angle 90 --length 800", 20, 21},
                    MeanderBox{"ExampleReducedSlotAlongJ", "61 13 7", "", 30, 31, 8, 10,
                               "+G 13 0 30 31 5 6 6 7"},
                    MeanderBox{"ThreeBendsSlotAlongJ", "45 13 7", THREE_BENDS, 20, 21, 8, 10,
                               "+G 13 0 20 21 5 6 6 7"},
                    MeanderBox{"ExampleReducedSlotAlongI", "61 13 7", "", 30, 30, 5, 10,
                               "+G 13 0 32 32 5 10 6 7"},
                    MeanderBox{"ExampleReducedQuick", "61 13 7", "", 30, 31, 5, 10, "", QUICK},
                    MeanderBox{"ThreeBendsQuick", "45 13 7", THREE_BENDS, 20, 21, 5, 10, "", QUICK},
                    MeanderBox{"ExampleReducedSecondOrderUpwind", "61 13 7", "", 30, 31, 5, 10, "",
                               UPWIND2},
                    MeanderBox{"TwoBendsSecondOrderUpwind", "41 13 7",
                               "--bends 2 --radius 80 --bend-angle 90 --length 800", 20, 21, 5, 10,
                               "", UPWIND2}),
    [](const testing::TestParamInfo<MeanderBox>& info) { return std::string(info.param.name); });

// The rows of QUICK and second-order upwind in mid-reach: under QUICK the three-bend meander
// stalled with k held at its floor under the box's downstream edge (expect_k_above_its_floor).
//
// The rows of QUICK and second-order upwind: the cells beside the box kept their coefficients
// on the box's held values (velocity 0, k and epsilon at their floor), and those two beyond a
// box face their extrapolation from it. Under QUICK the reduced example and the three-bend
// meander with the box at the inflow stalled or diverged (epsilon's residual 14 and 970 after
// 3000 iterations); under second-order upwind the water under the box was dragged.
//
// The rows at the inflow: the box's upstream side faces the inflow cross-section, whose cells
// lay no wall of their own there. They had no wall on the box's face, and their pressure
// difference, forward from the first cross-section, reached into the box: 15 kPa of the water
// against the box's 0. Both meanders diverged (epsilon 7e10 and 4e11).
INSTANTIATE_TEST_SUITE_P(
    Reaches, HangingBoxAcrossMeander,
    testing::Values(
        MeanderBox{"ExampleReduced", "61 13 7", "", 30, 31},
        MeanderBox{"TwoBends", "41 13 7", "--bends 2 --radius 80 --bend-angle 90 --length 800", 20,
                   21},
        MeanderBox{"ExampleReducedAtTheInflow", "61 13 7", "", 3, 4},
        MeanderBox{"ThreeBendsAtTheInflow", "45 13 7", THREE_BENDS, 3, 4},
        MeanderBox{"ExampleReducedQuick", "61 13 7", "", 30, 31, 5, 10, "", QUICK},
        MeanderBox{"ExampleReducedSecondOrderUpwind", "61 13 7", "", 30, 31, 5, 10, "", UPWIND2},
        MeanderBox{"TwoBendsSecondOrderUpwind", "41 13 7",
                   "--bends 2 --radius 80 --bend-angle 90 --length 800", 20, 21, 5, 10, "",
                   UPWIND2},
        MeanderBox{"ThreeBendsQuickAtTheInflow", "45 13 7", THREE_BENDS, 3, 4, 5, 10, "", QUICK},
        MeanderBox{"ThreeBendsQuick", "45 13 7", THREE_BENDS, 20, 21, 5, 10, "", QUICK},
        MeanderBox{"ThreeBendsSecondOrderUpwind", "45 13 7", THREE_BENDS, 20, 21, 5, 10, "",
                   UPWIND2}),
    [](const testing::TestParamInfo<MeanderBox>& info) { return std::string(info.param.name); });

// A box of type 0 standing on the bed of the channel (levels 2 to 4 of 4, columns 7 and 8): its
// cells hold no water, and every one of them holds the floors of k and epsilon, the bed cell
// too. There the wall law's fixed value of epsilon and the box's fixed centre added up in one
// row, and the cell held a blend of the two (1.9e-14 m2/s3 against the floor of 1e-14).
struct BedBox {
    const char* name;
    const char* grid;
    const char* bends; // make_meander.py options, "" for the example's bends
    int i1, i2;
};

class BoxOnTheBed : public testing::TestWithParam<BedBox> {};

TEST_P(BoxOnTheBed, BoxCellsHoldTheFloorsOfKAndEpsilon) {
    const BedBox& c = GetParam();
    ProjectDir project;
    ASSERT_TRUE(
        meander_converges("reach", c.grid, c.bends, {box_record(0, c.i1, c.i2, 7, 8, 2, 4)}));
    const ResultFile r = read_result_file("reach/result");
    for (int i = c.i1; i <= c.i2; i++) {
        for (int j = 7; j <= 8; j++) {
            for (int k = 2; k <= 4; k++) {
                EXPECT_NEAR(r.at(i, j, k, RES_K), KINEN_BOUND, 1e-7 * KINEN_BOUND)
                    << "box cell " << i << " " << j << " " << k;
                EXPECT_NEAR(r.at(i, j, k, RES_EPS), EPSILON_BOUND, 1e-7 * EPSILON_BOUND)
                    << "box cell " << i << " " << j << " " << k;
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Reaches, BoxOnTheBed,
    testing::Values(BedBox{"ExampleReduced", "61 13 4", "", 30, 33},
                    BedBox{"TwoBends", "41 13 4",
                           "--bends 2 --radius 80 --bend-angle 90 --length 800", 20, 22}),
    [](const testing::TestParamInfo<BedBox>& info) { return std::string(info.param.name); });

} // namespace
