// A box hanging from the surface across the channel of a meandering river in flood (a gate or
// a pontoon over the main channel, G 13 of type 1: walls on its four sides, none under it): the
// reduced example meander (make_meander.py, four bends, 61 x 13 x 7 grid lines) and a meander
// of other bends and length. The water passes under the box and over the floodplains beside
// it. The steady run converges, every cross-section carries the inflow, and the cells under the
// box carry the water along beneath its bottom, not up into it. Every figure is recomputed from
// the files the run wrote (result).
#include "support/project.h"
#include "support/resultfile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>

namespace {

constexpr double DISCHARGE = 150.0; // m3/s, the flood of the meander

struct MeanderBox {
    const char* name;
    const char* grid;
    const char* bends; // make_meander.py options, "" for the example's bends
    int i1, i2;        // cross-sections of the box; it spans the channel and its banks, j 5 to 10,
                       // and the two top levels, k 6 and 7
};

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

class HangingBoxAcrossMeander : public testing::TestWithParam<MeanderBox> {};

TEST_P(HangingBoxAcrossMeander, WaterPassesUnderTheBox) {
    const MeanderBox& c = GetParam();
    ProjectDir project;
    const std::string box =
        "+G 13 1 " + std::to_string(c.i1) + " " + std::to_string(c.i2) + " 5 10 6 7";
    ASSERT_EQ(converge_meander("reach", c.grid, c.bends, {box}), 0)
        << read_file("reach/stderr.txt");
    ASSERT_NE(read_file("reach/boogie").find("Solution converged"), std::string::npos)
        << read_file("reach/stderr.txt");
    const ResultFile r = read_result_file("reach/result");
    // Every cross-section carries the flood: what passes under the box and beside it is what
    // comes in (the run stops at a largest residual of F 211 = 1e-3 of the inflow).
    for (int i = 1; i < r.xnumber; i++) {
        EXPECT_NEAR(section_discharge(r, i), DISCHARGE, 1e-3 * DISCHARGE) << "cross-section " << i;
    }
    expect_lid_follows_water(read_koosurf("reach/koosurf"), c.i1, c.i2, 5, 10);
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
    const ResultFile r = read_result_file("reach/result");
    for (int i = 1; i < r.xnumber; i++) {
        EXPECT_NEAR(section_discharge(r, i), DISCHARGE, 2e-3 * DISCHARGE) << "cross-section " << i;
    }
    expect_lid_follows_water(read_koosurf("reach/koosurf"), 100, 102, 7, 15);
}

INSTANTIATE_TEST_SUITE_P(
    Reaches, HangingBoxAcrossMeander,
    testing::Values(MeanderBox{"ExampleReduced", "61 13 7", "", 30, 31},
                    MeanderBox{"TwoBends", "41 13 7",
                               "--bends 2 --radius 80 --bend-angle 90 --length 800", 20, 21}),
    [](const testing::TestParamInfo<MeanderBox>& info) { return std::string(info.param.name); });

} // namespace
