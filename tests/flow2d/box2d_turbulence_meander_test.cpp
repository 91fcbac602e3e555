// The turbulence of the depth-averaged model at a blocked box (G 13) over the channel of a
// reduced meander and a meander of two bends. Every figure is recomputed from the files the
// runs wrote (result).
//
// A box column holds no water: its k and epsilon are those that the cells of the same box hold
// in the three-dimensional run of the same reach (above the bed). Its k fell to its production over
// the box's centre coefficient, 3e-29 m2/s2 (no floor held it), and its epsilon took the bed's
// fixed value and the box's fixed coefficient together, half the bed value.
//
// Beside a box without walls (type 0) the water slides along the closed face: the shear against
// the box's velocity of 0 produces no turbulence there, as it does beside the walls of a box of
// type 1. Counted for both types, the columns along a type 0 box took 96 % and 100 % of the k
// beside the walled one on the two reaches; without it, 90 % and 93 %.
#include "support/meanderbox.h"
#include "support/project.h"

#include <gtest/gtest.h>

#include <string>

namespace {

constexpr const char* TWO_BENDS = "--bends 2 --radius 80 --bend-angle 90 --length 800";
constexpr const char* DEPTH_AVERAGED = "F 2  DM";
constexpr const char* BLOCK_CORRECTION = "K 5 0 0 0 1 0 0";

struct TurbulenceBox {
    const char* name;
    const char* grid;
    const char* bends; // make_meander.py options, "" for the example's bends
    int i1, i2;        // cross-sections of the box, over the middle of the channel, j 7 and 8
    int k1, k2;        // its levels: from the bed, or hanging from the surface
};

class BoxTurbulenceOnMeander2D : public testing::TestWithParam<TurbulenceBox> {};

TEST_P(BoxTurbulenceOnMeander2D, BoxColumnsHoldTheTurbulenceOfTheBoxCells) {
    const TurbulenceBox& c = GetParam();
    ProjectDir project;
    const std::string box = box_record(0, c.i1, c.i2, 7, 8, c.k1, c.k2);
    ASSERT_TRUE(
        meander_converges("columns", c.grid, c.bends, {DEPTH_AVERAGED, BLOCK_CORRECTION, box}));
    ASSERT_TRUE(meander_converges("cells", c.grid, c.bends, {box}));
    const ResultFile columns = read_result_file("columns/result");
    const ResultFile cells = read_result_file("cells/result");
    for (int i = c.i1; i <= c.i2; i++) {
        for (int j = 7; j <= 8; j++) {
            for (const ResultColumn column : {RES_K, RES_EPS}) {
                // The top cell of the box: the bed cell of a box standing on the bed holds
                // the bed's wall value as well.
                const double held = cells.at(i, j, c.k2, column);
                EXPECT_NEAR(columns.at(i, j, 0, column), held, 1e-9 * held)
                    << "box column " << i << " " << j << " column " << column;
            }
        }
    }
}

// k summed over the columns along the two sides of the box, j 6 and 9.
double kinen_beside(const ResultFile& r, int i1, int i2) {
    double sum = 0.0;
    for (int i = i1; i <= i2; i++) {
        sum += r.at(i, 6, 0, RES_K) + r.at(i, 9, 0, RES_K);
    }
    return sum;
}

TEST_P(BoxTurbulenceOnMeander2D, NoShearAgainstTheFaceOfABoxWithoutWalls) {
    const TurbulenceBox& c = GetParam();
    ProjectDir project;
    ASSERT_TRUE(meander_converges(
        "open", c.grid, c.bends,
        {DEPTH_AVERAGED, BLOCK_CORRECTION, box_record(0, c.i1, c.i2, 7, 8, c.k1, c.k2)}));
    ASSERT_TRUE(meander_converges(
        "walled", c.grid, c.bends,
        {DEPTH_AVERAGED, BLOCK_CORRECTION, box_record(1, c.i1, c.i2, 7, 8, c.k1, c.k2)}));
    const double open = kinen_beside(read_result_file("open/result"), c.i1, c.i2);
    const double walled = kinen_beside(read_result_file("walled/result"), c.i1, c.i2);
    ASSERT_GT(walled, 0.0);
    EXPECT_LT(open / walled, 0.95) << open << " m2/s2 against " << walled;
}

INSTANTIATE_TEST_SUITE_P(
    Reaches, BoxTurbulenceOnMeander2D,
    testing::Values(TurbulenceBox{"ExampleReducedFromTheBed", "61 13 4", "", 30, 33, 2, 4},
                    TurbulenceBox{"TwoBendsHanging", "41 13 4", TWO_BENDS, 20, 22, 3, 4}),
    [](const testing::TestParamInfo<TurbulenceBox>& info) { return std::string(info.param.name); });

} // namespace
