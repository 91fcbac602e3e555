// Piers in mid-channel of a meandering river in flood: G 13 boxes of type 1 over the whole depth
// of a few columns of the channel, the flood passing on both sides. The steady run converges
// under README's settings (K 1 3000 10, K 3 0.9 0.9 0.9 0.2 0.9 0.7), every cross-section carries
// the inflow, the water loses across the pier a head between the bounds of a drowned opening,
// and the pressure pushes on the pier as on a bluff body. Every figure is recomputed from the
// files the run wrote (result, koosurf).
//
// On the three-bend meander the piers block 33 to 40 % of the section in the bend. The wake
// behind them (the surface cells just downstream of the pier, and the bank cells beside it
// below) led the residuals, and the periodic surface update swung: every move of the surface
// threw epsilon's residual from below 1 to 10 to 400, and the moves it asked grew from 1.6 mm to
// 12 mm over 3000 iterations. A solid pier over i 20-22 ended at epsilon's residual 5.5, two
// piers at i 20 and 22 at 632. The update now relaxes its own swing (the secant of its last
// two asked moves); these rows guard that on a pier's wake.
#include "support/meanderbox.h"
#include "support/project.h"

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr double DISCHARGE = 150.0; // m3/s, the flood of the meander
constexpr double DENSITY = 1000.0;  // kg/m3
constexpr double GRAVITY = 9.81;    // m/s2
constexpr const char* THREE_BENDS = "--bends 3 --radius 90 --bend-angle 100 --length 900";
constexpr const char* TWO_BENDS = "--bends 2 --radius 70 --bend-angle 120 --length 700";

struct Pier {
    int i1, i2, j1, j2; // over the whole depth
};

struct PierCase {
    const char* name;
    const char* grid;
    const char* bends; // make_meander.py options
    std::vector<Pier> piers;
};

// The wet area (m2) of the segments of grid line m between the points j1 - 1 and j2: their
// length times the mean depth of their two points.
double line_area(const SurfaceGrid& grid, int m, int j1, int j2) {
    double area = 0.0;
    for (int j = j1; j <= j2; j++) {
        const SurfacePoint& a = grid.at({m, j - 1});
        const SurfacePoint& b = grid.at({m, j});
        area += std::hypot(b.x - a.x, b.y - a.y) * 0.5 * ((a.level - a.bed) + (b.level - b.bed));
    }
    return area;
}

int last_point(const SurfaceGrid& grid, int m) {
    int j = 1;
    while (grid.count({m, j + 1}) != 0) {
        j++;
    }
    return j;
}

// Energy head of the flood at grid line m (m): the mean water level over the width plus the
// velocity head of the discharge over the wet area of the line.
double energy_head(const SurfaceGrid& grid, int m) {
    double width = 0.0;
    double levelwidth = 0.0;
    const int last = last_point(grid, m);
    for (int j = 2; j <= last; j++) {
        const SurfacePoint& a = grid.at({m, j - 1});
        const SurfacePoint& b = grid.at({m, j});
        const double segment = std::hypot(b.x - a.x, b.y - a.y);
        width += segment;
        levelwidth += segment * 0.5 * (a.level + b.level);
    }
    const double velocity = DISCHARGE / line_area(grid, m, 2, last);
    return levelwidth / width + velocity * velocity / (2.0 * GRAVITY);
}

// Mean pressure (Pa) of the column (i, j) over its levels.
double column_pressure(const ResultFile& r, int i, int j) {
    double sum = 0.0;
    for (int k = 2; k <= r.znumber; k++) {
        sum += r.at(i, j, k, RES_P);
    }
    return sum / (r.znumber - 1);
}

class PierInMeander : public testing::TestWithParam<PierCase> {};

TEST_P(PierInMeander, ConvergesAndTakesTheDragOfABluffBody) {
    const PierCase& c = GetParam();
    ProjectDir project;
    ASSERT_TRUE(meander_converges("free", c.grid, c.bends, {}));
    // The piers stand from the bed to the surface cell, the last level of the grid.
    std::istringstream sizes(c.grid);
    int X = 0;
    int Y = 0;
    int Z = 0;
    sizes >> X >> Y >> Z;
    std::vector<std::string> boxes;
    for (const Pier& p : c.piers) {
        boxes.push_back(box_record(1, p.i1, p.i2, p.j1, p.j2, 2, Z));
    }
    ASSERT_TRUE(meander_converges("pier", c.grid, c.bends, boxes));
    const ResultFile r = read_result_file("pier/result");
    expect_sections_carry(r, DISCHARGE, 1e-3);

    const SurfaceGrid with = read_koosurf("pier/koosurf");
    const SurfaceGrid without = read_koosurf("free/koosurf");
    const Pier& first = c.piers.front();
    const int last = c.piers.back().i2;

    // The head the piers take: the fall of the energy head from three lines above them to four
    // below, less the fall of the same stretch without them (its friction). The water passes
    // beside the pier through the gap that the pier leaves of the section; drowned, that jet
    // loses at least the Borda-Carnot head of its expansion to the flow below, and at most the
    // velocity head of a jet contracted as behind a sharp edge (contraction 0.61).
    const int above = first.i1 - 3;
    const int below = last + 4;
    const double loss = (energy_head(with, above) - energy_head(with, below)) -
                        (energy_head(without, above) - energy_head(without, below));
    const double section = line_area(with, first.i2, 2, last_point(with, first.i2));
    const double front = line_area(with, first.i1 - 1, first.j1, first.j2);
    const double gap = DISCHARGE / (section - line_area(with, first.i2, first.j1, first.j2));
    const double after = DISCHARGE / line_area(with, below, 2, last_point(with, below));
    const double expansion = (gap - after) * (gap - after) / (2.0 * GRAVITY);
    const double contracted = (gap / 0.61) * (gap / 0.61) / (2.0 * GRAVITY);
    EXPECT_GE(loss, expansion) << "gap " << gap << " m/s, below " << after << " m/s";
    EXPECT_LE(loss, contracted) << "gap " << gap << " m/s, below " << after << " m/s";

    // The water slows as it comes up to the pier's front face, where it parts to either side:
    // the cells before the face move slower, on the whole, than the same cells two
    // cross-sections further up. Cells that took their pressure difference across the face
    // into the box ran at twice the speed of the water above them, into the pier.
    double before = 0.0;
    double upstream = 0.0;
    for (int j = first.j1; j <= first.j2; j++) {
        for (int k = 2; k <= r.znumber; k++) {
            before += std::hypot(r.at(first.i1 - 1, j, k, RES_U), r.at(first.i1 - 1, j, k, RES_V));
            upstream +=
                std::hypot(r.at(first.i1 - 2, j, k, RES_U), r.at(first.i1 - 2, j, k, RES_V));
        }
    }
    EXPECT_LT(before, upstream) << "summed speeds of the cells before the pier";

    // The drag of the first pier: the pressure of the cells before it on its front face less
    // that of the cells behind it on its rear face. A bluff body takes a drag coefficient of 1
    // to 2 (a square pier about 2); confined in a channel it takes at least that on the speed
    // of the gap beside it, and more the more of the section it blocks: the wake behind it is
    // squeezed by the banks. The head it takes (above) bounds it from above.
    double drag = 0.0;
    for (int j = first.j1; j <= first.j2; j++) {
        drag += column_pressure(r, first.i1 - 1, j) * line_area(with, first.i1 - 1, j, j) -
                column_pressure(r, first.i2 + 1, j) * line_area(with, first.i2, j, j);
    }
    const double coefficient = drag / (0.5 * DENSITY * gap * gap * front);
    EXPECT_GE(coefficient, 1.0) << "drag " << drag << " N on " << front << " m2 at " << gap
                                << " m/s";
}

INSTANTIATE_TEST_SUITE_P(
    Reaches, PierInMeander,
    testing::Values(
        PierCase{"ThreeBendsSolidPier", "45 13 7", THREE_BENDS, {{20, 22, 6, 8}}},
        PierCase{"ThreeBendsTwoPiers", "45 13 7", THREE_BENDS, {{20, 20, 6, 8}, {22, 22, 6, 8}}},
        PierCase{"TwoBendsPier", "57 15 8", TWO_BENDS, {{28, 28, 8, 9}}},
        PierCase{"TwoBendsSlenderPier", "57 15 8", TWO_BENDS, {{28, 28, 8, 8}}}),
    [](const testing::TestParamInfo<PierCase>& info) { return std::string(info.param.name); });

} // namespace
