// Pressure-gradient source: exact for a pressure that varies linearly in space on a grid of
// parallelepiped cells (the force is then -V grad p), in the standard form, chunked, the
// multi-block form and the F 46 variants; the depth-weighted variant halves the j term; the
// multi-block form leaves a slot cell between a wall (or the end of its block) and a box
// unreached by the box's pressure and by the seam cells past the block's end, and a seam cell
// unreached by a box in the side cell across the joint;
// a call for an equation without pressure force ends the run.
#include "common/arrays.h"
#include "common/control.h"
#include "common/equation.h"
#include "common/exitstatus.h"
#include "common/grid.h"
#include "coupling_state.h"
#include "equations/equations.h"
#include "setup/setup.h"
#include "support/fixture.h"
#include "support/project.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

using namespace coupling;

namespace {

// Round-off of forces of some 10 N summed from a dozen terms.
constexpr double FORCE_ROUNDOFF = 1e-9;

// Gradient of the test pressure, N/m3.
struct Gradient {
    double x;
    double y;
    double z;
};

// A pressure that varies linearly in space. On the affine grid the cell centres are an affine
// function of the indices, so the field is extended exactly into the ghost cells.
void set_affine_pressure(Gradient g) {
    const Point origin = cell_centre(2, 2, 2);
    const Point alongi = cell_centre(3, 2, 2);
    const Point alongj = cell_centre(2, 3, 2);
    const Point alongk = cell_centre(2, 2, 3);
    auto value = [&](const Point& c) { return 5000.0 + g.x * c.x + g.y * c.y + g.z * c.z; };
    const double p0 = value(origin);
    const double di = value(alongi) - p0;
    const double dj = value(alongj) - p0;
    const double dk = value(alongk) - p0;
    for (int i = 0; i <= xnumber + 1; i++) {
        for (int j = 0; j <= ynumber + 1; j++) {
            for (int k = 0; k <= znumber + 1; k++) {
                pressure[i][j][k] = p0 + (i - 2) * di + (j - 2) * dj + (k - 2) * dk;
            }
        }
    }
}

// The grid of parallelepipeds: oblique cross-sections, a sloping bed and even layers.
Channel affine_channel() {
    Channel channel = skewed_channel();
    channel.unevenlayers = false;
    channel.xnumber = 7;
    channel.ynumber = 6;
    channel.znumber = 6;
    return channel;
}

void build_affine() {
    ASSERT_TRUE(build_channel(affine_channel()));
    multiblock_setup();
    set_open_state();
}

// Sources of the three momentum equations after one call each, from a cleared source.
std::vector<std::vector<double>> sources() {
    std::vector<std::vector<double>> result;
    for (int eq = 1; eq <= 3; eq++) {
        equation = eq;
        for (int i = 0; i <= xnumber + 1; i++) {
            for (int j = 0; j <= ynumber + 1; j++) {
                for (int k = 0; k <= znumber + 1; k++) {
                    source[i][j][k] = 0.0;
                }
            }
        }
        pressure_source();
        result.push_back(snapshot(source));
    }
    return result;
}

std::size_t cellindex(int i, int j, int k) {
    return static_cast<std::size_t>((i * (ynumber + 2) + j) * (znumber + 2) + k);
}

// Which cells a form treats exactly when the pressure varies with height: all, or those whose
// horizontal differences are taken between columns at one level (variant 7 also leaves the
// surface cells along the grid lines).
enum class Cells { All, LevelInteriorBelowSurface, HeadInterior };

bool checked(Cells cells, int i, int j, int k) {
    switch (cells) {
    case Cells::All:
        return true;
    case Cells::LevelInteriorBelowSurface:
        return i > 2 && i < xnumber && j > 2 && j < ynumber && k < znumber;
    case Cells::HeadInterior:
        return i > 2; // at i = 2 the forward difference runs along the sloping grid line
    }
    return true;
}

struct FormCase {
    const char* name;
    int mode;    // F 46
    int chunks;  // NumChunks
    bool blocks; // MBNo > 0 (a joint with no seam cells on this grid)
    bool walls;  // interior wall flags
    Cells cells; // cells exact for a pressure that varies with height
};

} // namespace

class PressureSourceExact : public ::testing::TestWithParam<FormCase> {};

// -V grad p for every cell: u, v and w sources -V dp/dx, -V dp/dy, -V dp/dz. A pressure that
// varies only horizontally is exact in every cell of every form; one that varies with height
// too is exact where the form measures along grid lines with the level-face term, or between
// columns at one level.
TEST_P(PressureSourceExact, ForLinearPressureOnParallelepipeds) {
    ProjectDir project;
    const FormCase form = GetParam();
    build_affine();
    pressuresourcemode = form.mode;
    NumChunks = form.chunks;
    if (form.blocks) {
        MBNo = 1;
        MBfirst[1] = xnumber; // a block side at the outflow, no seam cells in the grid
    }
    if (form.walls) {
        for (int k = 2; k <= znumber; k++) {
            wallflagj[4][3][k] = 1;
            wallflagj[5][ynumber - 1][k] = -1;
            wallflagi[3][4][k] = 1;
            wallflagi[5][4][k] = -1;
        }
        wallflagk[4][4][4] = 1;
        wallflagk[3][3][znumber - 1] = -1;
        // Along j the last cell with a wall below it lies between that wall and the bank, along
        // k the top cell with a wall below it between that wall and the open surface: closed on
        // both sides, each takes no difference along its line (checked below). The forward
        // difference of the top cell reached the ghost above the surface, whose pressure is no
        // pressure of the water.
        wallflagj[2][ynumber][3] = 1;
        wallflagk[5][2][znumber] = 1;
    }
    const auto between_wall_and_bank = [&form](int i, int j, int k) {
        return form.walls && i == 2 && j == ynumber && k == 3;
    };
    const auto between_wall_and_surface = [&form](int i, int j, int k) {
        return form.walls && i == 5 && j == 2 && k == znumber;
    };
    for (const bool vertical : {false, true}) {
        SCOPED_TRACE(vertical ? "varies with height" : "horizontal only");
        const Gradient g{120.0, -45.0, vertical ? -9810.0 : 0.0};
        set_affine_pressure(g);
        const auto s = sources();
        for (int i = 2; i <= xnumber; i++) {
            for (int j = 2; j <= ynumber; j++) {
                for (int k = 2; k <= znumber; k++) {
                    const double V = volume[i][j][k];
                    const double w = between_wall_and_surface(i, j, k) ? 0.0 : -V * g.z;
                    EXPECT_NEAR(s[2][cellindex(i, j, k)], w, FORCE_ROUNDOFF)
                        << "w " << i << " " << j << " " << k;
                    if ((vertical && !checked(form.cells, i, j, k)) ||
                        between_wall_and_bank(i, j, k) ||
                        (vertical && between_wall_and_surface(i, j, k))) {
                        continue;
                    }
                    EXPECT_NEAR(s[0][cellindex(i, j, k)], -V * g.x, FORCE_ROUNDOFF)
                        << "u " << i << " " << j << " " << k;
                    EXPECT_NEAR(s[1][cellindex(i, j, k)], -V * g.y, FORCE_ROUNDOFF)
                        << "v " << i << " " << j << " " << k;
                }
            }
        }
    }
    if (form.walls) {
        // The bank's ghost and the one above the surface hold no pressure of the water:
        // whatever they hold leaves the cells between them and a wall as they are.
        const auto before = sources();
        pressure[2][ynumber + 1][3] += 1.0e6;
        pressure[5][2][znumber + 1] += 1.0e6;
        const auto after = sources();
        for (const std::size_t cell : {cellindex(2, ynumber, 3), cellindex(5, 2, znumber)}) {
            for (int eq = 0; eq < 3; eq++) {
                EXPECT_NEAR(after[eq][cell], before[eq][cell], FORCE_ROUNDOFF)
                    << "component " << eq << " of cell " << cell;
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Forms, PressureSourceExact,
    ::testing::Values(FormCase{"standard", 1, 0, false, true, Cells::All},
                      FormCase{"chunked", 7, 3, false, true, Cells::All},
                      FormCase{"multiblock", 1, 0, true, true, Cells::All},
                      FormCase{"wall2", 2, 0, false, true, Cells::All},
                      FormCase{"wall6", 6, 0, false, true, Cells::All},
                      FormCase{"wall11", 11, 0, false, true, Cells::All},
                      FormCase{"wall20", 20, 0, false, true, Cells::All},
                      FormCase{"level7", 7, 0, false, false, Cells::LevelInteriorBelowSurface},
                      FormCase{"head9", 9, 0, false, false, Cells::HeadInterior},
                      FormCase{"head10", 10, 0, false, false, Cells::HeadInterior}),
    [](const auto& info) { return std::string(info.param.name); });

// Still water (F = 0) in the velocity-head variants; the level variants give the standard
// result on a grid whose layers are level.
TEST(PressureSourceLevels, LevelLayersGiveTheStandardForm) {
    ProjectDir project;
    Channel channel = affine_channel();
    channel.bedslope = 0.0; // level layers, equal heights
    ASSERT_TRUE(build_channel(channel));
    multiblock_setup();
    set_open_state();
    for (int i = 0; i <= xnumber + 1; i++) {
        for (int j = 0; j <= ynumber + 1; j++) {
            for (int k = 0; k <= znumber + 1; k++) {
                pressure[i][j][k] = 300.0 * std::sin(0.9 * i + 0.4 * j) + 9810.0 * (6 - k);
            }
        }
    }
    pressuresourcemode = 1;
    const auto standard = sources();
    for (int mode : {7, 9, 10}) {
        SCOPED_TRACE(mode);
        pressuresourcemode = mode;
        const auto s = sources();
        for (int i = 2; i <= xnumber; i++) {
            for (int j = 2; j <= ynumber; j++) {
                for (int k = 2; k <= znumber; k++) {
                    // u and v drop the level-face term, which is zero on level layers.
                    for (int eq = 0; eq < 3; eq++) {
                        EXPECT_NEAR(s[eq][cellindex(i, j, k)], standard[eq][cellindex(i, j, k)],
                                    1e-8)
                            << eq << " " << i << " " << j << " " << k;
                    }
                }
            }
        }
    }
}

// F 46 = 8: where the pressure is smooth the depth-weighted j difference spans one spacing,
// so the j term of u and v enters with half its standard weight; at the ends of the j lines
// the second-order one-sided differences give the standard value.
TEST(PressureSourceDepthWeighted, HalvesTheInteriorJTerm) {
    ProjectDir project;
    build_affine();
    const Gradient g{80.0, 60.0, -9810.0};
    set_affine_pressure(g);
    pressuresourcemode = 1;
    const auto standard = sources();
    pressuresourcemode = 8;
    const auto weighted = sources();
    for (int i = 2; i <= xnumber; i++) {
        for (int j = 2; j <= ynumber; j++) {
            for (int k = 2; k <= znumber; k++) {
                for (int eq = 1; eq <= 2; eq++) {
                    const int n = eq - 1;
                    const double areaJ =
                        normj[i][j][n] * areaj[i][j][k] + normj[i][j - 1][n] * areaj[i][j - 1][k];
                    const double jterm =
                        -0.25 * areaJ * (pressure[i][j + 1][k] - pressure[i][j - 1][k]);
                    const bool central = j > 2 && j < ynumber;
                    const double expected =
                        standard[n][cellindex(i, j, k)] - (central ? 0.5 * jterm : 0.0);
                    EXPECT_NEAR(weighted[n][cellindex(i, j, k)], expected, FORCE_ROUNDOFF)
                        << eq << " " << i << " " << j << " " << k;
                }
                EXPECT_NEAR(weighted[2][cellindex(i, j, k)], standard[2][cellindex(i, j, k)],
                            FORCE_ROUNDOFF);
            }
        }
    }
}

// The chunked standard form gives the serial source exactly (each cell is computed by the same
// expression), and with NumChunks > 0 every F 46 value takes the standard form.
TEST(PressureSourceChunks, EqualTheSerialStandardForm) {
    ProjectDir project;
    build_affine();
    for (int i = 0; i <= xnumber + 1; i++) {
        for (int j = 0; j <= ynumber + 1; j++) {
            for (int k = 0; k <= znumber + 1; k++) {
                pressure[i][j][k] = 300.0 * std::sin(0.9 * i + 0.4 * j + 1.3 * k);
            }
        }
    }
    set_channel_walls();
    pressuresourcemode = 1;
    const auto serial = sources();
    for (int chunks : {1, 2, 3, 8}) {
        for (int mode : {1, 7, 9}) {
            SCOPED_TRACE(std::to_string(chunks) + " chunks, F 46 " + std::to_string(mode));
            NumChunks = chunks;
            pressuresourcemode = mode;
            EXPECT_EQ(sources(), serial);
        }
    }
}

// A slot cell on a grid of two blocks: the main channel of a side channel's joint holds a
// blocked box (G 13) beside one of its walls, the bank, the bed or its upstream end, with one
// cell between them. Both faces of that direction are walls (walltwin), so nothing passes
// across the slot and no pressure difference across it acts on its water; the pressure inside
// the box is no pressure of the water at all. The multi-block form must give the slot the same
// force whatever the box holds, and no force across a slot of a level bank or a level bed.
//
// The main channel's last cross-section before the joint, with the box just upstream, is such
// a slot too, though nothing marks it: beyond its end lie the seam cells of the side channel,
// which lie along the bank of other cross-sections and are no neighbours of it. Its force must
// not change with the pressure of the box nor with that of the seam cell beyond its end. So
// are the cell of the inflow cross-section before a box and that of the outflow cross-section
// behind one (the ghost past the open end holds no pressure of a neighbour), and a cell between
// two boxes of type 0, which lay no walls. So is the top cell over a box under the open
// surface, whose ghost above holds no pressure of the water: over a box that lays no wall on
// its top and over the top wall of one of type 2 or 3.
struct SlotCase {
    const char* name;
    int slot[3];   // the slot cell (i, j, k) of the main channel
    int box[3];    // the blocked cell beside it
    int twin;      // WALLTWIN_I, _J or _K; 0: nothing marks the slot
    int across;    // the momentum equation across the slot (1..3), 0: the face is not level
    int flagi = 0; // the i-wall flag the box lays on the slot (0: that of the edge)
    int beyond[3] = {0, 0, 0}; // a cell past the slot's other face, no neighbour; 0: none
    bool openend = false;      // the upstream end of the slot's line is an open inflow
    bool beyondbox = false;    // the cell past the other face is blocked too (a type 0 box)
    bool linkedbox = false;    // the box is the side cell linked to the slot across a seam
    bool seam = false;         // the slot is a seam cell (implied by linkedbox)
    int flagk = 0;             // the k-wall flag the box lays on the slot (0: none)
};

// The velocity corrections (m/s) of every cell, u, v and w, by one flux correction of the
// multi-block form whose p' is the pressure as it stands, from still water; the pressure is put
// back after.
std::vector<std::vector<double>> velocity_corrections() {
    const std::vector<double> kept = snapshot(pressure);
    for (int i = 0; i <= xnumber + 1; i++) {
        for (int j = 0; j <= ynumber + 1; j++) {
            for (int k = 0; k <= znumber + 1; k++) {
                f[i][j][k] = pressure[i][j][k];
                xvel[i][j][k] = 0.0;
                yvel[i][j][k] = 0.0;
                zvel[i][j][k] = 0.0;
            }
        }
    }
    fluxcorrect();
    std::vector<std::vector<double>> result = {snapshot(xvel), snapshot(yvel), snapshot(zvel)};
    for (int i = 0; i <= xnumber + 1; i++) {
        for (int j = 0; j <= ynumber + 1; j++) {
            for (int k = 0; k <= znumber + 1; k++) {
                pressure[i][j][k] = kept[cellindex(i, j, k)];
            }
        }
    }
    return result;
}

class MultiBlockSlot : public ::testing::TestWithParam<SlotCase> {};

TEST_P(MultiBlockSlot, TheBoxPressureDoesNotReachTheSlot) {
    ProjectDir project;
    const SlotCase& c = GetParam();
    // The side channel leaves the right bank (j = 1) of cross-sections 3..6; the slots lie on
    // the left bank, the bed and the upstream end, away from the joint's open bank.
    ASSERT_TRUE(build_channel(branched_channel(3)));
    set_open_state();
    set_channel_walls();
    ASSERT_GT(MBNo, 0);
    const int i = c.slot[0], j = c.slot[1], k = c.slot[2];
    if (!c.openend) {
        wallflagi[2][j][k] = 1; // the closed upstream end
    }
    walltwin[i][j][k] = c.twin;
    if (c.flagi != 0) {
        wallflagi[i][j][k] = c.flagi;
    }
    if (c.flagk != 0) {
        wallflagk[i][j][k] = c.flagk;
    }
    int box[3] = {c.box[0], c.box[1], c.box[2]};
    if (c.linkedbox) {
        box[0] = Pi1MB[i][j][0];
        box[1] = Pi1MB[i][j][1];
        ASSERT_NE(box[0], 0) << "the slot is no seam cell";
    }
    celltype[box[0]][box[1]][box[2]] = 0;
    if (c.beyondbox) {
        celltype[c.beyond[0]][c.beyond[1]][c.beyond[2]] = 0;
    }
    // A pressure of still water under a sloping surface, varying in every direction.
    for (int a = 0; a <= xnumber + 1; a++) {
        for (int b = 0; b <= ynumber + 1; b++) {
            for (int e = 0; e <= znumber + 1; e++) {
                pressure[a][b][e] = 20000.0 + 150.0 * a - 70.0 * b - 9810.0 * 0.2 * e;
            }
        }
    }
    set_varied_dcoef(2e-3);
    const auto water = sources();
    const auto watercorrection = velocity_corrections();
    // The box holds whatever its cells were left with: here 1 MPa more.
    pressure[box[0]][box[1]][box[2]] += 1.0e6;
    // And the cell past its other face, where one is given, 0.3 MPa less.
    if (c.beyond[0] != 0) {
        pressure[c.beyond[0]][c.beyond[1]][c.beyond[2]] -= 3.0e5;
    }
    // A seam cell's cell before it is the side cell across the joint; the last cross-section of
    // the block before, which comes before it by number only, is no neighbour: 0.2 MPa less.
    if (c.linkedbox || c.seam) {
        pressure[i - 1][j][k] -= 2.0e5;
    }
    const auto boxed = sources();
    // The same of the velocity correction, p' in place of p.
    const auto boxedcorrection = velocity_corrections();
    const std::size_t cell = cellindex(i, j, k);
    for (int eq = 0; eq < 3; eq++) {
        // The slot's force is some 10 to 1000 N; 1 MPa on its face would be 1e5 N and more.
        EXPECT_NEAR(boxed[eq][cell], water[eq][cell], FORCE_ROUNDOFF) << "equation " << eq + 1;
        EXPECT_NEAR(boxedcorrection[eq][cell], watercorrection[eq][cell], 1e-12)
            << "velocity correction " << eq + 1;
    }
    if (c.across > 0) {
        EXPECT_NEAR(boxed[c.across - 1][cell], 0.0, FORCE_ROUNDOFF) << "force across the slot";
    }
}

INSTANTIATE_TEST_SUITE_P(
    Walls, MultiBlockSlot,
    ::testing::Values(
        SlotCase{"BankAndBox", {5, 5, 3}, {5, 4, 3}, WALLTWIN_J, 2},
        SlotCase{"BedAndBox", {7, 3, 2}, {7, 3, 3}, WALLTWIN_K, 3},
        SlotCase{"UpstreamEndAndBox", {2, 3, 3}, {3, 3, 3}, WALLTWIN_I, 0},
        // Cross-section 9 ends the main channel; 10 holds the seam cells.
        SlotCase{"BoxAndJoint", {9, 3, 3}, {8, 3, 3}, 0, 0, 1, {10, 3, 3}},
        SlotCase{"BoxAndJointAtTheBank", {9, 2, 4}, {8, 2, 4}, 0, 0, 1, {10, 2, 4}},
        // A seam cell whose side cell across the joint is blocked: its difference along i
        // takes the cell after it, never the box nor the main channel's last cross-section;
        // with a type 0 box after it too, it lies between the two boxes.
        SlotCase{"BoxAcrossTheSeam", {10, 3, 3}, {0, 0, 3}, 0, 0, 0, {0, 0, 0}, false, false, true},
        SlotCase{"BoxAcrossTheSeamAtTheBank",
                 {10, 2, 4},
                 {0, 0, 4},
                 0,
                 0,
                 0,
                 {0, 0, 0},
                 false,
                 false,
                 true},
        SlotCase{"SeamBetweenBoxes", {10, 3, 3}, {0, 0, 3}, 0, 0, 0, {11, 3, 3}, false, true, true},
        // A seam cell with a box after it, of type 0 or laying its wall on the seam cell: its
        // backward difference along i takes the side cell across the joint, never the main
        // channel's last cross-section before it by number.
        SlotCase{
            "SeamBeforeBox", {10, 3, 3}, {11, 3, 3}, 0, 0, 0, {0, 0, 0}, false, false, false, true},
        SlotCase{"SeamBeforeBoxWall",
                 {10, 4, 5},
                 {11, 4, 5},
                 0,
                 0,
                 -1,
                 {0, 0, 0},
                 false,
                 false,
                 false,
                 true},
        SlotCase{"SeamBeforeBoxAtTheBank",
                 {10, 2, 4},
                 {11, 2, 4},
                 0,
                 0,
                 0,
                 {0, 0, 0},
                 false,
                 false,
                 false,
                 true},
        // The inflow's cell before a box, with the box's wall or none (type 0).
        SlotCase{"InflowAndBox", {2, 3, 3}, {3, 3, 3}, 0, 0, -1, {1, 3, 3}, true},
        SlotCase{"InflowAndOpenBox", {2, 4, 3}, {3, 4, 3}, 0, 0, 0, {1, 4, 3}, true},
        // The outflow's cell (12, the side channel's last) behind a box; past its
        // end the outflow's ghost.
        SlotCase{"BoxAndOutflow", {12, 3, 3}, {11, 3, 3}, 0, 0, 1, {13, 3, 3}},
        SlotCase{"OpenBoxAndOutflow", {12, 4, 4}, {11, 4, 4}, 0, 0, 0, {13, 4, 4}},
        // Between two type 0 boxes, along j (a level face) and along i.
        SlotCase{"OpenBoxesAlongJ", {5, 4, 3}, {5, 3, 3}, 0, 2, 0, {5, 5, 3}, false, true},
        SlotCase{"OpenBoxesAlongI", {6, 3, 3}, {5, 3, 3}, 0, 0, 0, {7, 3, 3}, false, true},
        // The top cell (level 5 of 5) over a box, the surface's ghost (level 6) past it: a box
        // of type 0 or 1 lays no wall on its top, one of type 2 or 3 its wall under the cell.
        SlotCase{.name = "BoxUnderTheTopCell",
                 .slot = {5, 4, 5},
                 .box = {5, 4, 4},
                 .twin = 0,
                 .across = 3,
                 .beyond = {5, 4, 6}},
        SlotCase{.name = "BoxWallUnderTheTopCell",
                 .slot = {6, 3, 5},
                 .box = {6, 3, 4},
                 .twin = 0,
                 .across = 3,
                 .beyond = {6, 3, 6},
                 .flagk = 1}),
    [](const auto& info) { return std::string(info.param.name); });

// Only the momentum equations have a pressure force: any other equation number is an internal
// inconsistency, which ends the run as one, with a log line that names the equation.
TEST(PressureSourceEquation, OtherEquationEndsTheRun) {
    ProjectDir project;
    build_affine();
    for (int eq : {0, 4, 5}) {
        SCOPED_TRACE(eq);
        equation = eq;
        EXPECT_EXIT(pressure_source(),
                    ::testing::ExitedWithCode(shell_status(ExitStatus::internal)),
                    "equation " + std::to_string(eq) + " has no pressure gradient");
        const std::string log = read_file("boogie");
        EXPECT_NE(log.find("equation " + std::to_string(eq) + " has no pressure gradient"),
                  std::string::npos)
            << log;
    }
}
