// A blocked box of type 0 (G 13, no walls on its sides) over part of the channel of a reduced
// meander, depth-averaged: the box closes whole columns, and their pressure belongs to no
// continuity equation. The columns beside it take their pressure differences away from it, as
// the cells of the three-dimensional grid do: a central difference into the box column read its
// pressure as the water's and drove the column before it against the closed face.
#include "support/meanderbox.h"
#include "support/project.h"

#include <gtest/gtest.h>

#include <string>

namespace {

constexpr double DISCHARGE = 150.0; // m3/s, the flood of the meander

struct ColumnBox {
    const char* name;
    const char* grid;
    const char* bends; // make_meander.py options, "" for the example's bends
    int i1, i2;        // cross-sections of the box; it spans the middle of the channel, j 7 and 8
    int k1, k2;        // its levels: from the bed, or hanging from the surface
};

class BoxColumnsOnMeander2D : public testing::TestWithParam<ColumnBox> {};

// The run converges, every cross-section carries the flood, and the columns of the
// cross-section before the box carry (their depth-averaged velocity on the mean of their two
// i-face area vectors) what enters them through their upstream faces.
TEST_P(BoxColumnsOnMeander2D, ColumnsBeforeTheBoxCarryWhatEntersThem) {
    const ColumnBox& c = GetParam();
    ProjectDir project;
    const std::string box = box_record(0, c.i1, c.i2, 7, 8, c.k1, c.k2);
    ASSERT_TRUE(meander_converges("reach", c.grid, c.bends, {"F 2  DM", "K 5 0 0 0 1 0 0", box}));
    const ResultFile r = read_result_file("reach/result");
    expect_sections_carry(r, DISCHARGE, 1e-3);
    const SurfaceGrid grid = read_koosurf("reach/koosurf");
    const int i = c.i1 - 1;
    double carried = 0.0;
    double entering = 0.0;
    for (int j = 7; j <= 8; j++) {
        carried += carried_along_i(grid, r, i, j, 0, 1.0);
        for (int k = 2; k <= r.znumber; k++) {
            entering += r.at(i - 1, j, k, RES_F1);
        }
    }
    ASSERT_GT(entering, 0.0);
    EXPECT_NEAR(carried / entering, 1.0, 0.1) << carried << " kg/s against " << entering;
}

INSTANTIATE_TEST_SUITE_P(
    Reaches, BoxColumnsOnMeander2D,
    testing::Values(ColumnBox{"ExampleReducedFromTheBed", "61 13 4", "", 30, 31, 2, 4},
                    ColumnBox{"TwoBendsHanging", "41 13 4",
                              "--bends 2 --radius 80 --bend-angle 90 --length 800", 20, 21, 3, 4}),
    [](const testing::TestParamInfo<ColumnBox>& info) { return std::string(info.param.name); });

} // namespace
