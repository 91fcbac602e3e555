// Boundary set-up: wall flags and cell types of the grid, G 13 boxes and W 4 walls, bed
// roughness, relaxation factors, the inflow turbulence profile and the initial fields, the
// input files innflow and bedrough, and what a later call leaves alone.
#include "common/arrays.h"
#include "common/control.h"
#include "common/equation.h"
#include "common/exitstatus.h"
#include "common/grid.h"
#include "common/log.h"
#include "common/runstate.h"
#include "equations/equations.h"
#include "flow3d/flow3d.h"
#include "support/fixture.h"
#include "support/project.h"
#include "turbulence/turbulence.h"

#include "boundary_state.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

using namespace boundarytest;

namespace {

// Interior cells that carry a wall flag in any direction.
int flagged_cells() {
    int count = 0;
    for (int i = 2; i <= xnumber; i++) {
        for (int j = 2; j <= ynumber; j++) {
            for (int k = 2; k <= znumber; k++) {
                count +=
                    wallflagi[i][j][k] != 0 || wallflagj[i][j][k] != 0 || wallflagk[i][j][k] != 0;
            }
        }
    }
    return count;
}

// Everything the boundary set-up writes: fields with their ghosts, flags, roughness, scales.
std::vector<double> boundary_state() {
    std::vector<double> state;
    for (int i = 0; i <= xnumber + 1; i++) {
        for (int j = 0; j <= ynumber + 1; j++) {
            state.push_back(roughness[i][j]);
            state.push_back(aspectflag[i][j]);
            state.push_back(d90bed[i][j]);
            for (int k = 0; k <= znumber + 1; k++) {
                for (double*** field : {xvel, yvel, zvel, kinen, epsilon, pressure, temperature}) {
                    state.push_back(field[i][j][k]);
                }
                for (int*** flags :
                     {wallflagi, wallflagj, wallflagk, wallcell, celltype, bedflag}) {
                    state.push_back(flags[i][j][k]);
                }
            }
        }
    }
    for (int e = 0; e <= 7; e++) {
        state.push_back(NormResidual[e]);
    }
    for (double value : {ksbed, kswall1, kswall2, kappa, momrelax, prelax, relaxk, relaxe}) {
        state.push_back(value);
    }
    return state;
}

} // namespace

// The batch driver and then the first WaterSolve call the set-up before there are face fluxes:
// the second first call lays the same boundary state as the first, with the input files, the
// records of G 8, G 13, G 40, W 4 and W 5, the slope pressure of F 19, and with or without G 7.
TEST(BoundarySetup, SecondFirstCallLaysTheSameState) {
    for (const bool surfaces : {false, true}) {
        ProjectDir project;
        Channel channel = straight_channel();
        channel.bedslope = 0.01;
        channel.parameters = [] { tempswitch = 1; };
        ASSERT_TRUE(start_channel(channel));
        manning[4] = 30.0; // W 5
        G8No = 1;
        G8rec[1] = G8Record{3, 4, 2, 3, 2, 5, 0.3, 0.2, 0.1};
        OutblockNo = 1;
        Outblock[1] = OutblockRecord{3, 5, 5, 4, 4, 3, 3};
        MWallNo = 1;
        MWall[1] = MWallRecord{3, 0, 2, 3, 4, 3, 3};
        G40No = 2;
        G40pair[0] = G40Pair{0.8, 10.0};
        G40pair[1] = G40Pair{0.2, 20.0};
        F19value = 0.5;
        write_file("innflow", "D 3 3 1.0 0.0 0.0 0.02 0.003\nF 4 4 1.0 0.1 0.0\n");
        write_file("bedrough", "B 3 4 0.08\n");
        if (surfaces) {
            optionC = 0;
            IONo = 2;
            IO[1] = InOutSurface{0, 1, 2, ynumber, 2, znumber, 0, 0, 2.0, 0.0, 0.0, 0.0, 0};
            IO[2] = InOutSurface{1, -1, 2, ynumber, 2, znumber, 0, 1, 2.0, 0.0, 0.0, 0.0, 0};
        }
        fluxinit = 0;
        sinit();
        const std::vector<double> first = boundary_state();
        sinit();
        const std::vector<double> second = boundary_state();
        ASSERT_EQ(first.size(), second.size());
        int differing = 0;
        for (std::size_t n = 0; n < first.size(); n++) {
            differing += first[n] != second[n];
        }
        EXPECT_EQ(differing, 0) << (surfaces ? "G 7" : "default inflow");
        EXPECT_NEAR(roughness[4][3], std::pow(26.0 / 30.0, 6.0), ROUNDOFF);
    }
}

// An open channel with every default: the bed and both banks are walls, wallcell marks exactly
// those cells, the bed cells are the bed-flagged ones, and every cell is active.
TEST(BoundarySetup, DefaultOpenChannelFlags) {
    ProjectDir project;
    ASSERT_TRUE(start_channel(straight_channel()));
    first_calls();
    for (int i = 2; i <= xnumber; i++) {
        for (int j = 2; j <= ynumber; j++) {
            EXPECT_EQ(aspectflag[i][j], 1);
            for (int k = 2; k <= znumber; k++) {
                const int bank = j == 2 ? 1 : j == ynumber ? -1 : 0;
                EXPECT_EQ(wallflagi[i][j][k], 0);
                EXPECT_EQ(wallflagj[i][j][k], bank) << i << " " << j << " " << k;
                EXPECT_EQ(wallflagk[i][j][k], k == 2 ? 1 : 0);
                EXPECT_EQ(wallcell[i][j][k], bank != 0 || k == 2 ? 1 : 0);
                EXPECT_EQ(bedflag[i][j][k], k == 2 ? 1 : 0);
                EXPECT_EQ(celltype[i][j][k], 1);
            }
            // Nothing moves or is transported above an open surface or below the bed.
            const int top = znumber + 1;
            EXPECT_EQ(xvel[i][j][top], 0.0);
            EXPECT_EQ(kinen[i][j][top], 0.0);
            EXPECT_EQ(epsilon[i][j][top], 0.0);
            EXPECT_EQ(xvel[i][j][1], 0.0);
        }
    }
    EXPECT_EQ(kappa, 0.4);
    const std::string log = read_file("boogie");
    EXPECT_EQ(count_of(log, "IONo = 0\n"), 2) << log;
    EXPECT_EQ(count_of(log, "File 'innflow' not used      \n"), 2) << log;
    EXPECT_EQ(count_of(log, "Did not use file 'bedrough'\n"), 2) << log;
}

// K 2 first value: 0 both banks, 2 only the bank at j = 2, any other value no bank wall.
TEST(BoundarySetup, BankWallsByK2) {
    struct Case {
        int k2first;
        int right; // flag of the bank cells j = 2
        int left;  // flag of the bank cells j = ynumber
    };
    const Case cases[] = {{0, 1, -1}, {1, 0, 0}, {2, 1, 0}, {3, 0, 0}, {5, 0, 0}};
    for (const Case& c : cases) {
        ProjectDir project;
        ASSERT_TRUE(start_channel(straight_channel()));
        K2first = c.k2first;
        first_calls();
        for (int i = 2; i <= xnumber; i++) {
            for (int k = 2; k <= znumber; k++) {
                EXPECT_EQ(wallflagj[i][2][k], c.right) << "K 2 " << c.k2first;
                EXPECT_EQ(wallflagj[i][ynumber][k], c.left) << "K 2 " << c.k2first;
                EXPECT_EQ(wallcell[i][3][k], k == 2 ? 1 : 0);
            }
        }
    }
}

// G 13 boxes block their cells and put walls on the faces of the active cells around them. A
// side along j and k with one cell between it and the edge leaves that cell the flag of its
// bank, bed or lid where the edge lays one, and gives it the box's own where it does not (the
// banks here are open). A side facing the inflow or the outflow cross-section gives the cell
// there its wall: the open end lays none of its own.
TEST(BoundarySetup, BlockedBoxesNearTheEdges) {
    struct Case {
        const char* name;
        OutblockRecord box;
        // Walls expected on the cells beside the box: below i1, above i2, below j1, above j2,
        // below k1, above k2.
        bool walls[6];
    };
    // A 10 x 9 x 9 grid: interior cells 2..10, 2..9, 2..9.
    const Case cases[] = {
        {"middle, type 3", {3, 5, 6, 5, 6, 5, 6}, {true, true, true, true, true, true}},
        {"middle, type 2", {2, 5, 6, 5, 6, 5, 6}, {true, true, true, true, false, true}},
        {"middle, type 1", {1, 5, 6, 5, 6, 5, 6}, {true, true, true, true, false, false}},
        {"type 0 blocks only", {0, 5, 6, 5, 6, 5, 6}, {false, false, false, false, false, false}},
        {"low edges", {3, 3, 4, 3, 4, 3, 4}, {true, true, true, true, false, true}},
        {"beside the inflow and the outflow",
         {1, 3, 9, 5, 6, 5, 6},
         {true, true, true, true, false, false}},
        {"high edges", {3, 9, 10, 8, 9, 8, 9}, {true, false, true, false, true, false}},
    };
    for (const Case& c : cases) {
        ProjectDir project;
        Channel channel = straight_channel();
        channel.xnumber = 10;
        channel.ynumber = 9;
        channel.znumber = 9;
        ASSERT_TRUE(start_channel(channel));
        K2first = 3; // no bank walls: only the box and the bed carry flags
        OutblockNo = 1;
        Outblock[1] = c.box;
        first_calls();
        const OutblockRecord& b = c.box;
        int expected = 0;
        for (int i = b.i1; i <= b.i2; i++) {
            for (int j = b.j1; j <= b.j2; j++) {
                for (int k = b.k1; k <= b.k2; k++) {
                    EXPECT_EQ(celltype[i][j][k], 0) << c.name;
                    if (c.walls[0]) {
                        EXPECT_EQ(wallflagi[b.i1 - 1][j][k], -1) << c.name;
                    }
                    if (c.walls[1]) {
                        EXPECT_EQ(wallflagi[b.i2 + 1][j][k], 1) << c.name;
                    }
                    if (c.walls[2]) {
                        EXPECT_EQ(wallflagj[i][b.j1 - 1][k], -1) << c.name;
                    }
                    if (c.walls[3]) {
                        EXPECT_EQ(wallflagj[i][b.j2 + 1][k], 1) << c.name;
                    }
                }
                if (c.walls[4]) {
                    EXPECT_EQ(wallflagk[i][j][b.k1 - 1], -1) << c.name;
                }
                if (c.walls[5]) {
                    EXPECT_EQ(wallflagk[i][j][b.k2 + 1], 1) << c.name;
                }
            }
        }
        const int di = b.i2 - b.i1 + 1;
        const int dj = b.j2 - b.j1 + 1;
        const int dk = b.k2 - b.k1 + 1;
        expected += (c.walls[0] + c.walls[1]) * dj * dk + (c.walls[2] + c.walls[3]) * di * dk +
                    (c.walls[4] + c.walls[5]) * di * dj;
        // Besides the box walls only the bed cells carry a flag.
        const int bedcells = (xnumber - 1) * (ynumber - 1);
        EXPECT_EQ(flagged_cells(), bedcells + expected) << c.name;
    }
}

// A slot of one cell between two boxes of type 1, along j or along i, with the boxes given in
// either order, and a box whose side leaves one cell to a bank that lays a wall (K 2 0) or none
// (K 2 2, the bank at j = ynumber frictionless). Each slot cell has a wall on both faces: the
// flag of one and the walltwin of the other. The later box wrote its flag over the earlier
// one's, and the slot rubbed on one box alone. Beside the frictionless bank the cell has the
// box's wall, and no second one: it had none at all.
TEST(BoundarySetup, SlotCellsBesideBoxesHaveEveryWall) {
    struct Case {
        const char* name;
        int k2first;
        std::vector<OutblockRecord> boxes;
        int i, j;  // a slot cell (levels 3 and 4)
        int bit;   // its direction across the slot
        int flag;  // its flag in that direction
        bool twin; // a wall on its other face too
    };
    // An 8 x 7 x 6 grid: interior cells 2..8, 2..7, 2..6.
    const Case cases[] = {
        {"slot along j",
         0,
         {{1, 3, 6, 2, 3, 2, 6}, {1, 3, 6, 5, 6, 2, 6}},
         4,
         4,
         WALLTWIN_J,
         -1,
         true},
        {"slot along j, boxes swapped",
         0,
         {{1, 3, 6, 5, 6, 2, 6}, {1, 3, 6, 2, 3, 2, 6}},
         4,
         4,
         WALLTWIN_J,
         1,
         true},
        {"slot along i",
         0,
         {{1, 3, 3, 3, 5, 3, 4}, {1, 5, 6, 3, 5, 3, 4}},
         4,
         4,
         WALLTWIN_I,
         -1,
         true},
        {"slot along i, boxes swapped",
         0,
         {{1, 5, 6, 3, 5, 3, 4}, {1, 3, 3, 3, 5, 3, 4}},
         4,
         4,
         WALLTWIN_I,
         1,
         true},
        {"beside a bank", 0, {{1, 3, 6, 3, 6, 3, 4}}, 4, 7, WALLTWIN_J, -1, true},
        {"beside a frictionless bank", 2, {{1, 3, 6, 3, 6, 3, 4}}, 4, 7, WALLTWIN_J, 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ProjectDir project;
        Channel channel = straight_channel();
        channel.xnumber = 8;
        channel.ynumber = 7;
        channel.znumber = 6;
        ASSERT_TRUE(start_channel(channel));
        K2first = c.k2first;
        OutblockNo = static_cast<int>(c.boxes.size());
        for (int n = 0; n < OutblockNo; n++) {
            Outblock[n + 1] = c.boxes[n];
        }
        first_calls();
        int*** flags = c.bit == WALLTWIN_I ? wallflagi : wallflagj;
        for (int k = 3; k <= 4; k++) {
            EXPECT_EQ(flags[c.i][c.j][k], c.flag) << k;
            EXPECT_EQ((walltwin[c.i][c.j][k] & c.bit) != 0, c.twin) << k;
            EXPECT_EQ(wallcell[c.i][c.j][k], 1) << k;
        }
    }
}

// W 4 walls: posneg 0 removes a bed wall on the same call (wallcell and bedflag follow), a
// record with posneg -1 puts a wall on the high-i faces of a row of cells.
TEST(BoundarySetup, WallRecordsSetAndRemoveWalls) {
    ProjectDir project;
    ASSERT_TRUE(start_channel(straight_channel()));
    MWallNo = 2;
    MWall[1] = MWallRecord{3, 0, 2, 3, 4, 3, 3};  // no bed wall under cells i 3..4, j 3
    MWall[2] = MWallRecord{1, -1, 4, 3, 3, 3, 4}; // wall on the high-i face of (4, 3, 3..4)
    first_calls();
    for (int i = 3; i <= 4; i++) {
        EXPECT_EQ(wallflagk[i][3][2], 0);
        EXPECT_EQ(wallcell[i][3][2], 0);
        EXPECT_EQ(bedflag[i][3][2], 0);
    }
    EXPECT_EQ(wallflagk[5][3][2], 1);
    for (int k = 3; k <= 4; k++) {
        EXPECT_EQ(wallflagi[4][3][k], -1);
        EXPECT_EQ(wallcell[4][3][k], 1);
    }
    EXPECT_EQ(wallcell[4][3][5], 0);
}

// A W 4 wall inside the grid separates two cells: the cell across the face takes the wall on
// its own face, so that neither passes momentum or a pressure correction through it. A
// neighbour that has a wall in that direction already keeps it; a wall on the grid's edge has
// no cell across.
TEST(BoundarySetup, InnerWallsCloseBothCellsOfTheFace) {
    ProjectDir project;
    ASSERT_TRUE(start_channel(straight_channel()));
    MWallNo = 4;
    MWall[1] = MWallRecord{1, 1, 4, 3, 3, 3, 4};  // low-i face of (4, 3, 3..4)
    MWall[2] = MWallRecord{1, -1, 5, 3, 3, 3, 3}; // high-i face of (5, 3, 3)
    MWall[3] = MWallRecord{2, -1, 3, 5, 5, 3, 3}; // high-j face of (5, 3, 3)
    MWall[4] = MWallRecord{1, -1, 6, 4, 4, 3, 3}; // the outflow face of (6, 4, 3)
    first_calls();
    for (int k = 3; k <= 4; k++) {
        EXPECT_EQ(wallflagi[4][3][k], 1);
        EXPECT_EQ(wallflagi[3][3][k], -1);
        EXPECT_EQ(wallcell[3][3][k], 1);
    }
    EXPECT_EQ(wallflagi[5][3][3], -1);
    EXPECT_EQ(wallflagi[6][3][3], 1);
    EXPECT_EQ(wallflagj[5][3][3], -1);
    EXPECT_EQ(wallflagj[5][4][3], 1);
    EXPECT_EQ(wallflagi[3][3][5], 0);
    EXPECT_EQ(wallflagi[6][4][3], -1);
    EXPECT_EQ(wallflagi[7][4][3], 0);
}

// A one-column slot between a bank and a wall of another kind: a dry rectangle of G 2 under a
// moving surface, or a W 4 wall on the bank cell's far face, given from either cell. One flag a
// direction holds one wall; the slot cell keeps its bank's and lies between two walls
// (walltwin): the coupling of its momentum and p' is cut on both faces, and the wall law rubs
// it on both, twice the friction of a bank cell beside it at the same speed. Where the bank is
// open (K 2 1), the slot cell's only wall is the one towards the dry columns. The first
// cross-section beside a dry column takes its wall too (an open end holds no flag).
TEST(BoundarySetup, SlotBetweenABankAndAnotherWall) {
    struct Case {
        const char* name;
        int k2first;
        bool dry;       // columns i 4..6, j 3..ynumber dry
        MWallRecord w4; // dir 0: none
        int slotflag;   // flag of the slot cells (i 4..6, j 2)
        bool twowalls;  // the slot cells lie between two walls of j
    };
    const Case cases[] = {
        {"dry columns beside the bank", 0, true, {0, 0, 0, 0, 0, 0, 0}, 1, true},
        {"dry columns beside an open bank", 1, true, {0, 0, 0, 0, 0, 0, 0}, -1, false},
        {"W 4 on the bank cells' far face", 0, false, {2, -1, 2, 4, 6, 2, 6}, 1, true},
        {"W 4 given from the cells across", 0, false, {2, 1, 3, 4, 6, 2, 6}, 1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ProjectDir project;
        Channel channel = straight_channel();
        channel.xnumber = 8;
        channel.ynumber = 6;
        channel.znumber = 6;
        ASSERT_TRUE(start_channel(channel));
        K2first = c.k2first;
        surfacemode = 2;
        if (c.dry) {
            for (int i = 4; i <= 6; i++) {
                for (int j = 3; j <= ynumber; j++) {
                    columnflag[i][j] = 0;
                }
            }
        }
        if (c.w4.dir != 0) {
            MWallNo = 1;
            MWall[1] = c.w4;
        }
        first_calls();
        for (int i = 4; i <= 6; i++) {
            for (int k = 2; k <= znumber; k++) {
                EXPECT_EQ(wallflagj[i][2][k], c.slotflag) << i << " " << k;
                EXPECT_EQ((walltwin[i][2][k] & WALLTWIN_J) != 0, c.twowalls) << i << " " << k;
                if (!c.dry) {
                    EXPECT_EQ(wallflagj[i][3][k], 1) << i << " " << k; // the cell across
                }
            }
        }
        // The bank cells beside the slot have their bank alone.
        EXPECT_EQ(walltwin[3][2][3], 0);
        EXPECT_EQ(walltwin[7][2][3], 0);

        // Both faces of the slot cell closed to its neighbours' momentum and p'.
        for (double*** a : {as, an}) {
            for (int i = 2; i <= xnumber; i++) {
                for (int j = 2; j <= ynumber; j++) {
                    std::fill(a[i][j] + 2, a[i][j] + znumber + 1, 1.0);
                }
            }
        }
        cut_wall_couplings(2, xnumber);
        EXPECT_EQ(an[5][2][3], 0.0);
        EXPECT_EQ(as[5][2][3], c.k2first == 0 ? 0.0 : 1.0);

        // The friction of the wall law on the slot cell above the bed, against the bank cell
        // upstream of the slot: the same speed, the same k and faces alike.
        if (c.twowalls) {
            for (int i = 0; i <= xnumber + 1; i++) {
                for (int j = 0; j <= ynumber + 1; j++) {
                    std::fill(wap[i][j], wap[i][j] + znumber + 2, 0.0);
                    std::fill(source[i][j], source[i][j] + znumber + 2, 0.0);
                }
            }
            equation = EQ_U;
            wall_laws();
            ASSERT_GT(wap[3][2][3], 0.0);
            EXPECT_NEAR(wap[5][2][3], 2.0 * wap[3][2][3], 1e-9 * wap[3][2][3]);
        }
    }
    // A dry column beside the first cross-section: its cells take the wall on that face.
    ProjectDir project;
    ASSERT_TRUE(start_channel(straight_channel()));
    surfacemode = 2;
    for (int j = 2; j <= ynumber; j++) {
        columnflag[3][j] = 0;
    }
    first_calls();
    for (int j = 2; j <= ynumber; j++) {
        for (int k = 2; k <= znumber; k++) {
            EXPECT_EQ(wallflagi[2][j][k], -1) << j << " " << k;
            EXPECT_EQ(wallflagi[4][j][k], 1) << j << " " << k;
        }
    }
}

// Bed roughness: Strickler's ks = (26 / M)^6 per cross-section unless F 16 gives one; the side
// walls take the bed value unless F 195 gives their own. The per-cross-section values of W 5
// survive the second first call of a run.
TEST(BoundarySetup, RoughnessFromManningOrF16) {
    struct Case {
        double f16;
        double kswall;
        double manning3; // Strickler number of cross-section 3 (W 5)
    };
    const Case cases[] = {{-2.0, -2.0, 50.0}, {-2.0, 0.3, 30.0}, {0.05, -2.0, 30.0}};
    for (const Case& c : cases) {
        ProjectDir project;
        ASSERT_TRUE(start_channel(straight_channel()));
        F16value = ksbed = c.f16;
        kswall1 = c.kswall;
        for (int i = 0; i <= xnumber + 1; i++) {
            manning[i] = 50.0;
        }
        manning[3] = c.manning3;
        first_calls();
        const double strickler = std::pow(26.0 / 50.0, 6.0);
        const double bedks = c.f16 > 0.0 ? c.f16 : strickler;
        for (int i = 1; i <= xnumber + 1; i++) {
            const double expected = c.f16 > 0.0 ? c.f16 : std::pow(26.0 / manning[i], 6.0);
            for (int j = 2; j <= ynumber; j++) {
                EXPECT_NEAR(roughness[i][j], expected, ROUNDOFF) << i << " " << j;
            }
        }
        EXPECT_NEAR(ksbed, bedks, ROUNDOFF);
        EXPECT_NEAR(kswall1, c.kswall > 0.0 ? c.kswall : bedks, ROUNDOFF);
        EXPECT_NEAR(kswall2, bedks, ROUNDOFF);
        EXPECT_EQ(F16value, c.f16); // the value as given stays for control.new
    }
}

// The relaxation factors are taken within 0.001 (velocities, pressure) or 0.01 (k, epsilon)
// and 2; outside those the floor is used.
TEST(BoundarySetup, RelaxationFactorsAreBounded) {
    struct Case {
        double given;
        double velocity;   // momrelax and prelax
        double turbulence; // relaxk and relaxe
    };
    const Case cases[] = {{2.5, 0.001, 0.01},
                          {0.0, 0.001, 0.01},
                          {1.5, 1.5, 1.5},
                          {0.005, 0.005, 0.01},
                          {2.0, 0.001, 0.01}};
    for (const Case& c : cases) {
        ProjectDir project;
        ASSERT_TRUE(start_channel(straight_channel()));
        for (int e : {EQ_U, EQ_PCORR, EQ_KINEN, EQ_EPSILON}) {
            relax[e] = c.given;
        }
        first_calls();
        EXPECT_EQ(momrelax, c.velocity) << c.given;
        EXPECT_EQ(prelax, c.velocity) << c.given;
        EXPECT_EQ(relaxk, c.turbulence) << c.given;
        EXPECT_EQ(relaxe, c.turbulence) << c.given;
        char line[100];
        std::snprintf(line, sizeof line, "Relaxation: %lf %lf %lf %lf\n", c.velocity, c.velocity,
                      c.turbulence, c.turbulence);
        EXPECT_EQ(count_of(read_file("boogie"), line), 2) << c.given;
        // An iteration that is not logged leaves the line out.
        printflag = 1;
        sinit();
        EXPECT_EQ(count_of(read_file("boogie"), "Relaxation: "), 2) << c.given;
    }
}

// Inflow turbulence from the Manning-Strickler law: k = k0 = tau / (rho sqrt(c_mu)) at the bed
// cell falling linearly with height, the log-law dissipation u*^3 / (kappa y) at the bed cell,
// and the eddy viscosity nu_max = 0.11 u* R above 0.3 of the depth. The whole grid starts from
// the inflow profile.
TEST(BoundarySetup, InflowTurbulenceProfile) {
    ProjectDir project;
    const Channel channel = straight_channel(); // 1 m deep, four layers of 0.25 m
    ASSERT_TRUE(start_channel(channel));
    first_calls();
    const double U = START_VELOCITY;
    const double R = hydraulicradius[1];
    const double M = manning[0];
    const double tau = 1000.0 * 9.81 * U * U / (M * M * std::pow(R, 0.3333));
    const double ustar = std::sqrt(tau / 1000.0);
    const double k0 = tau / (1000.0 * std::sqrt(cmu));
    const double ybed = 0.125;
    // Tolerance: rhosqrtcmu is 300, not 1000 sqrt(0.09) = 300 exactly; only round-off remains.
    const double tol = 1e-9;
    for (int j = 2; j <= ynumber; j++) {
        EXPECT_NEAR(kinen[1][j][2], k0, tol * k0);
        EXPECT_NEAR(epsilon[1][j][2], ustar * ustar * ustar / (0.4 * ybed),
                    1e-4 * epsilon[1][j][2]);
        // Linear in the height of the cell centre: the same step between each pair of cells.
        const double step = kinen[1][j][3] - kinen[1][j][2];
        EXPECT_LT(step, 0.0);
        for (int k = 3; k <= znumber; k++) {
            EXPECT_NEAR(kinen[1][j][k] - kinen[1][j][k - 1], step, tol * k0);
            // Every cell above the bed cell lies above 0.3 of the depth here.
            const double nu = cmu * kinen[1][j][k] * kinen[1][j][k] / epsilon[1][j][k];
            EXPECT_NEAR(nu, 0.11 * ustar * R, 1e-9);
        }
        for (int i = 2; i <= xnumber + 1; i++) {
            for (int k = 2; k <= znumber; k++) {
                EXPECT_EQ(kinen[i][j][k], kinen[1][j][k]);
                EXPECT_EQ(epsilon[i][j][k], epsilon[1][j][k]);
                EXPECT_EQ(yvel[i][j][k], 0.0);
            }
        }
    }
}

// A bed cell whose centre lies at or above 0.3 of the depth (at it exactly, the ramp of the eddy
// viscosity from the bed cell to 0.3 of the depth has no length): the bed cell keeps the log-law
// dissipation u*^3 / (kappa y_b), and every cell above it the larger of the bed value
// kappa u* y_b and the largest value 0.11 u* R, never a value divided by zero.
TEST(BoundarySetup, InflowTurbulenceOverACoarseBedCell) {
    for (const double bedtop : {0.6, 0.7}) { // m above the bed; the depth is 1 m
        ProjectDir project;
        ASSERT_TRUE(start_channel(straight_channel()));
        const double levels[] = {0.0, bedtop, 0.8, 0.9, 1.0}; // grid levels 1..5 at i = 1
        for (int j = 1; j <= ynumber; j++) {
            for (int k = 1; k <= znumber; k++) {
                zc[1][j][k] = levels[k - 1];
            }
        }
        first_calls();
        const double R = hydraulicradius[1];
        const double tau = 1000.0 * 9.81 / (manning[0] * manning[0] * std::pow(R, 0.3333));
        const double ustar = std::sqrt(tau / 1000.0);
        const double ybed = 0.5 * bedtop;
        for (int j = 2; j <= ynumber; j++) {
            EXPECT_NEAR(epsilon[1][j][2], ustar * ustar * ustar / (0.4 * ybed),
                        1e-4 * epsilon[1][j][2])
                << bedtop;
            // Tolerance: 12649.12 stands for 1000^1.5 kappa, 12649.11 to six figures.
            const double expected = std::max(0.4 * ustar * ybed, 0.11 * ustar * R);
            for (int k = 3; k <= znumber; k++) {
                ASSERT_TRUE(std::isfinite(epsilon[1][j][k])) << bedtop << " " << k;
                const double nu = cmu * kinen[1][j][k] * kinen[1][j][k] / epsilon[1][j][k];
                EXPECT_NEAR(nu, expected, 1e-5 * expected) << bedtop << " " << k;
            }
        }
    }
}

// k-omega takes omega = eps / (c_mu k) at the inflow, the one-equation model nu = c_mu k^2 / eps.
TEST(BoundarySetup, InflowTurbulenceOfOtherModels) {
    double kepsilon[2] = {0.0, 0.0};
    {
        ProjectDir project;
        ASSERT_TRUE(start_channel(straight_channel()));
        first_calls();
        kepsilon[0] = kinen[1][3][3];
        kepsilon[1] = epsilon[1][3][3];
    }
    for (const int model : {15, 14}) {
        ProjectDir project;
        Channel channel = straight_channel();
        channel.parameters = [model] { TurbulenceModel = model; };
        ASSERT_TRUE(start_channel(channel));
        first_calls();
        if (model == 15) {
            EXPECT_NEAR(epsilon[1][3][3], kepsilon[1] / (cmu * kepsilon[0]),
                        1e-9 * epsilon[1][3][3]);
            EXPECT_NEAR(kinen[1][3][3], kepsilon[0], 1e-15);
        } else {
            EXPECT_NEAR(kinen[1][3][3], cmu * kepsilon[0] * kepsilon[0] / kepsilon[1], 1e-12);
        }
    }
}

// Still water at the inflow: no turbulence to lay, and the residual scales cannot be formed.
TEST(BoundarySetupDeathTest, ZeroHydraulicRadiusAndStillInflow) {
    ProjectDir project;
    ASSERT_TRUE(start_channel(straight_channel()));
    hydraulicradius[1] = 0.0;
    EXPECT_EXIT(first_calls(), ::testing::ExitedWithCode(shell_status(ExitStatus::input)),
                "Error in sinit: hydraulic radius of cross-section 1 is zero");
    hydraulicradius[1] = 0.5;
    sectionvelocity[1] = 0.0;
    EXPECT_EXIT(first_calls(), ::testing::ExitedWithCode(shell_status(ExitStatus::grid)),
                "average k, eps");
    EXPECT_NE(read_file("boogie").find("Error in setting of residual (sinit)\n"
                                       "average k, eps = 0.000000e+00 0.000000e+00\n"),
              std::string::npos);
    // The k and epsilon scales of F 200 replace the means only after the test.
    initturb = 1;
    EXPECT_EXIT(first_calls(), ::testing::ExitedWithCode(shell_status(ExitStatus::grid)),
                "average k, eps");
}

// A collapsed column ends the first call (unless F 1 holds Q); a log that cannot be opened
// ends it at once.
TEST(BoundarySetupDeathTest, CollapsedColumnAndMissingLog) {
    ProjectDir project;
    ASSERT_TRUE(start_channel(straight_channel()));
    planarea[3][4] = 0.0;
    EXPECT_EXIT(first_calls(),
                ::testing::ExitedWithCode(shell_status(ExitStatus::degenerate_input)),
                "grid cell is distorted");
    EXPECT_NE(read_file("boogie").find("Error, negative areas for cell i=3, j=4\n"),
              std::string::npos);
    debugmode = 'Q';
    planarea[3][4] = 1.0;
    first_calls();
    std::filesystem::remove("boogie");
    std::filesystem::create_directory("boogie");
    EXPECT_EXIT(sinit(), ::testing::ExitedWithCode(shell_status(ExitStatus::file_access)), "");
}

// Before the allocation there is nothing to set up: the run ends with its own line.
TEST(BoundarySetupDeathTest, ArraysNotAllocated) {
    ProjectDir project;
    clearpointers();
    EXPECT_EXIT(sinit(), ::testing::ExitedWithCode(shell_status(ExitStatus::internal)),
                "have not allocated arrays");
    EXPECT_EQ(read_file("boogie"), "Error: In sinit: have not allocated arrays\n");
}

// A later call (face fluxes exist) rebuilds flags and scales but leaves every field and file.
TEST(BoundarySetup, LaterCallKeepsTheFields) {
    ProjectDir project;
    ASSERT_TRUE(start_channel(straight_channel()));
    first_calls();
    write_file("innflow", "D 3 3 9.0 0.0 0.0 1.0 1.0\n");
    write_file("bedrough", "B 3 3 0.7\n");
    fluxinit = 1;
    xvel[3][3][3] = 1.25;
    roughness[4][4] = 0.125;
    const std::vector<double> before = {xvel[1][3][3], kinen[1][3][3], epsilon[4][4][4],
                                        pressure[3][3][3], roughness[3][3]};
    wallflagk[4][4][2] = 0;
    sinit();
    const std::vector<double> after = {xvel[1][3][3], kinen[1][3][3], epsilon[4][4][4],
                                       pressure[3][3][3], roughness[3][3]};
    EXPECT_EQ(before, after);
    EXPECT_EQ(xvel[3][3][3], 1.25);
    EXPECT_EQ(roughness[4][4], 0.125);
    EXPECT_EQ(wallflagk[4][4][2], 1); // the flags are rebuilt
    EXPECT_EQ(count_of(read_file("boogie"), "File 'innflow'"), 2);
}

// innflow: D and E records fill the upstream ghosts, F records the last cross-section; the
// counts are compared with the cells. (Records outside the cells are refused: the table of
// tests/setup/userfiles_batch_test.cpp.)
TEST(BoundarySetup, InnflowRecords) {
    ProjectDir project;
    ASSERT_TRUE(start_channel(straight_channel()));
    write_file("innflow", "inflow profile of the flume\r\n"
                          "D 2 2 0.5 0.1 0.0 0.02 0.003\r\n"
                          "E 3 4 0.7 -0.1 0.01\r\n"
                          "F 4 5 1.2 0.0 0.0\r\n");
    first_calls();
    // The upstream records give the shape of the inflow, which is scaled as a whole to the
    // discharge of W 1: velocities keep their ratios, k and epsilon their values.
    const double factor = xvel[1][2][2] / 0.5;
    EXPECT_GT(factor, 0.0);
    EXPECT_DOUBLE_EQ(yvel[1][2][2], 0.1 * factor);
    EXPECT_EQ(kinen[1][2][2], 0.02);
    EXPECT_EQ(epsilon[1][2][2], 0.003);
    EXPECT_DOUBLE_EQ(xvel[1][3][4], 0.7 * factor);
    EXPECT_DOUBLE_EQ(zvel[1][3][4], 0.01 * factor);
    EXPECT_EQ(xvel[xnumber][4][5], 1.2);
    EXPECT_TRUE(log_holds("The profile of 'innflow' carries "));
    const std::string log = read_file("boogie");
    EXPECT_EQ(count_of(log, "Have read 2 velocity data sets from file 'innflow', upstream "
                            "cross-section\n"),
              2)
        << log;
    EXPECT_EQ(count_of(log, "Have read 1 velocity data sets from file 'innflow', downstream "
                            "cross-section\n"),
              2);
    EXPECT_EQ(count_of(log, "Warning: Fewer D data sets in 'innflow' file than cells in the "
                            "cross-section\n"),
              2);
    EXPECT_EQ(count_of(log, "Warning: Fewer E data sets in 'innflow' file than cells in the "
                            "cross-section\n"),
              2);
}

// A full cross-section of E records counts as upstream; one more is too many.
TEST(BoundarySetup, InnflowCounts) {
    ProjectDir project;
    ASSERT_TRUE(start_channel(straight_channel()));
    std::string text;
    for (int j = 2; j <= ynumber; j++) {
        for (int k = 2; k <= znumber; k++) {
            text += "E " + std::to_string(j) + " " + std::to_string(k) + " 1.0 0.0 0.0\n";
        }
    }
    write_file("innflow", text + "E 2 2 1.0 0.0 0.0\n");
    first_calls();
    const std::string log = read_file("boogie");
    EXPECT_NE(log.find("Have read 17 velocity data sets from file 'innflow', upstream"),
              std::string::npos)
        << log;
    EXPECT_NE(log.find("Warning: Too many D data sets in 'innflow' file\n"), std::string::npos);
    EXPECT_EQ(log.find("Warning: Fewer"), std::string::npos);
}

// bedrough: B records of interior columns override the Manning roughness. (Records of other
// columns are refused: the table of tests/setup/userfiles_batch_test.cpp.)
TEST(BoundarySetup, BedroughRecords) {
    ProjectDir project;
    ASSERT_TRUE(start_channel(straight_channel()));
    write_file("bedrough", "roughness of the gravel bar\nB 3 4 0.08\nB 6 5 0.12\n");
    first_calls();
    const double strickler = std::pow(26.0 / manning[2], 6.0);
    EXPECT_EQ(roughness[3][4], 0.08);
    EXPECT_EQ(roughness[6][5], 0.12);
    EXPECT_NEAR(roughness[1][3], strickler, ROUNDOFF);
    EXPECT_NEAR(roughness[4][5], strickler, ROUNDOFF);
    EXPECT_EQ(count_of(read_file("boogie"), "Have read 2 roughness points from file 'bedrough'\n"),
              2);
}

// Initial pressure: hydrostatic rho g d with F 36 = 1 or 3; with F 19 the head of a sloping
// surface relative to the reference point (i = znumber, j = 3, or the last cross-section when
// the grid has fewer cross-sections than levels).
TEST(BoundarySetup, InitialPressure) {
    {
        ProjectDir project;
        ASSERT_TRUE(start_channel(skewed_channel()));
        surfacemode = 3;
        first_calls();
        for (int i = 2; i <= xnumber; i++) {
            for (int j = 2; j <= ynumber; j++) {
                const double surface = 0.25 * (zc[i - 1][j - 1][znumber] + zc[i][j - 1][znumber] +
                                               zc[i - 1][j][znumber] + zc[i][j][znumber]);
                double top = surface;
                for (int k = znumber; k >= 2; k--) {
                    const double centre = top - halfdz[i][j][k];
                    top -= 2.0 * halfdz[i][j][k];
                    EXPECT_NEAR(pressure[i][j][k], 9810.0 * (surface - centre), 1e-9);
                }
            }
        }
    }
    struct Case {
        int znumber;
        int reference; // cross-section of the reference point
    };
    for (const Case& c : {Case{5, 5}, Case{8, 6}}) {
        ProjectDir project;
        Channel channel = straight_channel();
        channel.bedslope = 0.01;
        channel.znumber = c.znumber;
        ASSERT_TRUE(start_channel(channel));
        F19value = 0.5;
        first_calls();
        // rho g F19 times the height of the surface over the reference point.
        for (int i = 2; i <= xnumber; i++) {
            const double head = 9810.0 * 0.5 * (zc[i][3][znumber] - zc[c.reference][3][znumber]);
            EXPECT_NEAR(pressure[i][3][2], head, 1e-9);
            EXPECT_NEAR(pressure[i][3][znumber], head, 1e-9);
        }
        EXPECT_NEAR(pressure[c.reference][3][3], 0.0, 1e-9);
    }
}

// G 40: the temperature profile from the highest level down, interpolated between its pairs
// and held at its ends above and below them; the inflow ghost takes the first cross-section.
TEST(BoundarySetup, TemperatureProfile) {
    ProjectDir project;
    Channel channel = straight_channel(); // cell centres 0.125, 0.375, 0.625, 0.875 m
    channel.parameters = [] { tempswitch = 1; };
    ASSERT_TRUE(start_channel(channel));
    G40No = 2;
    G40pair[0] = G40Pair{0.8, 10.0};
    G40pair[1] = G40Pair{0.2, 20.0};
    first_calls();
    const double expected[] = {20.0, 10.0 + (0.8 - 0.375) / 0.6 * 10.0,
                               10.0 + (0.8 - 0.625) / 0.6 * 10.0, 10.0};
    for (int i = 1; i <= xnumber; i++) {
        for (int k = 2; k <= znumber; k++) {
            EXPECT_NEAR(temperature[i][3][k], expected[k - 2], 1e-9) << i << " " << k;
        }
    }
}

// F 32: columns shallower than F 32 times their plan size lose their flag.
TEST(BoundarySetup, DepthFlagOfShallowColumns) {
    ProjectDir project;
    ASSERT_TRUE(start_channel(straight_channel())); // 1 m deep, plan area 2 x 0.5 m2
    F32value = 1.0 / std::sqrt(1.0) + 0.01;         // depth / sqrt(area) = 1 / 1 = 1
    first_calls();
    EXPECT_EQ(aspectflag[3][3], 0);
    EXPECT_EQ(aspectflag[1][1], 1);
    F32value = 0.99;
    sinit();
    EXPECT_EQ(aspectflag[3][3], 1);
}

// Depth-averaged start: slot 0 holds the column means of the velocities and the column sums of
// the face fluxes, and the wall flags of the bed level.
TEST(BoundarySetup, DepthAveragedStart) {
    ProjectDir project;
    Channel channel = straight_channel();
    ASSERT_TRUE(start_channel(channel));
    twodim = 1;
    for (int k = 2; k <= znumber; k++) {
        xvel[3][3][k] = 0.5 * k;
        flow1[3][3][k] = 100.0 * k;
    }
    fluxinit = 0;
    sinit();
    EXPECT_NEAR(xvel[3][3][0], 0.5 * (2 + 3 + 4 + 5) / 4.0, ROUNDOFF);
    EXPECT_NEAR(flow1[3][3][0], 100.0 * (2 + 3 + 4 + 5), ROUNDOFF);
    EXPECT_EQ(wallflagj[3][2][0], 1);
    EXPECT_EQ(wallflagj[3][ynumber][0], -1);
}

// A side channel joined as a second block: the bank is open where it joins, and the side
// channel starts from a tenth of the inflow velocity.
TEST(BoundarySetup, BlockJointOpensTheBank) {
    ProjectDir project;
    const Channel channel = branched_channel(3);
    ASSERT_TRUE(start_channel(channel));
    first_calls();
    const int last = 3 + ynumber - 2;
    for (int i = 2; i <= MBfirst[1]; i++) {
        for (int k = 2; k <= znumber; k++) {
            EXPECT_EQ(wallflagj[i][2][k], i >= 3 && i <= last ? 0 : 1) << i;
        }
    }
    EXPECT_NEAR(xvel[MBfirst[1] + 1][3][3], 0.1 * xvel[1][3][3], ROUNDOFF);
}

// G 8 boxes give their velocities to the computed cells of the box; the ghost cells the box
// reaches (the outflow end, the bank at j = 1) keep the boundary values of the set-up.
TEST(BoundarySetup, VelocityBoxesStartTheComputedCellsOnly) {
    ProjectDir project;
    ASSERT_TRUE(start_channel(straight_channel()));
    G8No = 1;
    G8rec[1] = G8Record{5, 40, 0, 3, 4, 4, 0.3, 0.2, 0.1};
    first_calls();
    for (int i = 5; i <= xnumber + 1; i++) {
        for (int j = 1; j <= 3; j++) {
            const bool computed = i <= xnumber && j >= 2;
            EXPECT_EQ(xvel[i][j][4] == 0.3, computed) << i << " " << j;
            EXPECT_EQ(zvel[i][j][4] == 0.1, computed) << i << " " << j;
        }
    }
    EXPECT_EQ(xvel[4][3][4], START_VELOCITY);
    EXPECT_EQ(xvel[5][4][4], START_VELOCITY);
}
