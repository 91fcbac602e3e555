// Slope limiting and bank sliding: the method of F 240, F 198 and F 56, the pairwise slide, the
// plane limiter and the call of the bank-failure plug-in.
#include "bedgrid.h"
#include "common/arrays.h"
#include "common/control.h"
#include "common/grid.h"
#include "common/plugin.h"
#include "common/runstate.h"
#include "sediment/sediment.h"
#include "setup/gridservices.h"
#include "setup/setup.h"
#include "support/fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

namespace {

// A bed with one grid point raised far above its neighbours: a slope of about 1 in 2.
void raised_point(int p, int q, double height) {
    lay_bed([](double, double) { return 0.0; }, 2.0);
    zc[p][q][0] += height;
    relaycolumn(p, q, znumber);
    metric();
}

// Largest excess of a grid-line segment over the admitted slope, m.
double largest_excess() {
    double excess = 0.0;
    for (int i = 1; i <= xnumber; i++) {
        for (int j = 1; j <= ynumber; j++) {
            if (i > 1) {
                excess = std::max(excess, std::fabs(zc[i][j][0] - zc[i - 1][j][0]) -
                                              slidefactor * gridlengthi[i][j]);
            }
            if (j > 1) {
                excess = std::max(excess, std::fabs(zc[i][j][0] - zc[i][j - 1][0]) -
                                              slidefactor * gridlengthj[i][j]);
            }
        }
    }
    return excess;
}

} // namespace

// One method runs: the bed-slope limiter when F 240 asks for it (with F 56 = 0 it sweeps none),
// else the bank-failure plug-in for F 198 > 0 whatever F 56 says, nothing for F 198 < 0, else
// by F 56 the pairwise slide (1..99), the plane limiters (200, 201) or nothing. The plug-in is
// recognised by its result: the levels that the library alone leaves on the same bed.
TEST(SlopeLimit, MethodSelection) {
    struct Case {
        int f240, f198, f56;
        bool plugin;   // the bank-failure plug-in runs
        bool bedmoves; // a built-in method changes the bed
    };
    const Case cases[] = {
        {1, 1, 0, false, false},   {1, 0, 3, false, true},   {0, 1, 200, true, false},
        {0, 1, 5, true, false},    {0, -1, 5, false, false}, {0, -1, 200, false, false},
        {0, 0, 5, false, true},    {0, 0, 200, false, true}, {0, 0, 201, false, true},
        {0, 0, 150, false, false}, {0, 0, 0, false, false},
    };
    auto raised_bed = [] {
        ASSERT_TRUE(build_channel(straight_channel()));
        fluid_cells();
        fill_distances();
        for (int i = 1; i <= xnumber + 1; i++) {
            for (int j = 1; j <= ynumber + 1; j++) {
                xvel[i][j][2] = 1.0;
            }
        }
        slopeangle1 = 30.0;
        slidefactor = 0.2;
        raised_point(3, 3, 1.5);
    };
    raised_bed();
    const GridLevels before = grid_levels();
    computeslide(plugin_bind<decltype(computeSlide1)>(BANKFAIL1_LIBRARY, "computeSlide1"));
    const GridLevels failed = grid_levels();
    ASSERT_NE(failed, before);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "F 240 " << c.f240 << " F 198 " << c.f198 << " F 56 " << c.f56);
        raised_bed();
        slopeoption = c.f240;
        slideoption2 = c.f198;
        slideoption = c.f56;
        slopelimit();
        EXPECT_EQ(grid_levels() == failed, c.plugin);
        EXPECT_EQ(grid_levels() != before, c.bedmoves || c.plugin);
    }
}

// The plug-in receives the 29 values of its interface in order, the arrays as the tables
// themselves.
TEST(SlopeLimit, BankFailurePlugInArguments) {
    ASSERT_TRUE(build_channel(skewed_channel()));
    slideoption2 = 3;
    slideoption = 7;
    CellvalueNo = 2;
    slidefactor = 0.4;
    ActiveThickness = 0.05;
    sedgravity = 2.6;
    static struct {
        int ints[7];
        double doubles[3];
        const void* tables[19];
    } seen;
    computeslide([](int a1, int a2, int a3, int a4, int a5, int a6, int a7, double a8, double a9,
                    double a10, int*** a11, int** a12, double** a13, double** a14, double*** a15,
                    double** a16, double** a17, double** a18, double* a19, double**** a20,
                    double*** a21, double*** a22, double*** a23, double**** a24, double*** a25,
                    double*** a26, double* a27, double** a28, double*** a29) {
        seen = {{a1, a2, a3, a4, a5, a6, a7},
                {a8, a9, a10},
                {a11, a12, a13, a14, a15, a16, a17, a18, a19, a20, a21, a22, a23, a24, a25, a26,
                 a27, a28, a29}};
    });
    const int ints[7] = {3, 7, 2, xnumber, ynumber, znumber, nsizes};
    for (int n = 0; n < 7; n++) {
        EXPECT_EQ(seen.ints[n], ints[n]) << "argument " << n + 1;
    }
    EXPECT_EQ(seen.doubles[0], 0.4);
    EXPECT_EQ(seen.doubles[1], 0.05);
    EXPECT_EQ(seen.doubles[2], 2.6);
    const void* tables[19] = {
        celltype,    levelgrid,     xc,           yc,      zc,         planarea, gridlengthi,
        gridlengthj, zdistribution, normk,        xvel,    yvel,       zvel,     conc,
        kinen,       BSedDistrib,   fallvelocity, BedMove, BedMoveSize};
    for (int n = 0; n < 19; n++) {
        EXPECT_EQ(seen.tables[n], tables[n]) << "argument " << n + 11;
    }
}

// The pairwise slide moves bed from the higher to the lower point of every segment steeper
// than F 56, weighted with the fluid areas around the points so that the bed volume stays;
// repeated sweeps bring every segment to the admitted slope.
TEST(SlopeLimit, PairwiseSlideKeepsTheVolume) {
    for (Channel channel : {straight_channel(), skewed_channel()}) {
        channel.xnumber = 8;
        channel.ynumber = 7;
        ASSERT_TRUE(build_channel(channel));
        fluid_cells();
        fill_distances();
        raised_point(4, 4, 1.0);
        zc[6][2][0] -= 0.7; // and a pit beside the bank
        slidefactor = 0.1;
        slideoption = 99;
        const GridLevels before = grid_levels();
        slopelimit();
        EXPECT_NEAR(bed_volume_change(before), 0.0, 1e-12);
        EXPECT_LT(largest_excess(), 1e-9);
        // Level 1 moved with the bed; the top stayed.
        for (int i = 1; i <= xnumber; i++) {
            for (int j = 1; j <= ynumber; j++) {
                EXPECT_NEAR(zc[i][j][1] - before[i][j][1], zc[i][j][0] - before[i][j][0], 1e-12);
                EXPECT_EQ(zc[i][j][znumber], before[i][j][znumber]);
            }
        }
    }
}

// One slide of a pair leaves exactly the admitted slope between its points, the changes in
// inverse proportion to their areas; slope 0 levels the pair. The slide lays the plan
// distances itself: without a transient loop to fill them (the quasi-steady method, step B)
// the pair of a 0.9 m step over 5 m stays as it is under an admitted slope of 0.3.
TEST(SlopeLimit, PairwiseSlideOfOnePair) {
    struct Case {
        const char* name;
        double factor;
        bool distances;
        double difference; // left between the pair, m (cross-sections 5 m apart)
    };
    const Case cases[] = {{"slope 0.1", 0.1, true, 0.1 * 5.0},
                          {"slope 0", 0.0, true, 0.0},
                          {"distances not laid", 0.3, false, 0.9}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Channel channel = straight_channel();
        channel.xnumber = 3;
        channel.ynumber = 3;
        ASSERT_TRUE(build_channel(channel));
        fluid_cells();
        fill_distances();
        if (!c.distances) {
            for (int i = 0; i <= xnumber + 1; i++) {
                for (int j = 0; j <= ynumber + 1; j++) {
                    gridlengthi[i][j] = 0.0;
                    gridlengthj[i][j] = 0.0;
                }
            }
        }
        // Cross-section 3 is raised along grid lines 1 and 2; the columns of the second row are
        // blocked, so that only the pairs along i slide: (2, 2)-(3, 2), and its twin on line 1.
        raised_point(3, 2, 0.9);
        zc[3][1][0] += 0.9;
        for (int i = 1; i <= 4; i++) {
            celltype[i][3][2] = 0;
        }
        slidefactor = c.factor;
        slideoption = 1;
        const GridLevels before = grid_levels();
        slopelimit();
        const double high = zc[3][2][0] - before[3][2][0];
        const double low = zc[2][2][0] - before[2][2][0];
        EXPECT_NEAR(zc[3][2][0] - zc[2][2][0], c.difference, 1e-12);
        // Point (3, 2) has one fluid column around it, point (2, 2) two.
        EXPECT_NEAR(high * point_area(3, 2) + low * point_area(2, 2), 0.0, 1e-12);
        EXPECT_NEAR(high, -2.0 * low, 1e-12);
    }
}

// A point that touches only blocked columns takes no part in the slide.
TEST(SlopeLimit, PointAmongBlockedColumnsDoesNotSlide) {
    ASSERT_TRUE(build_channel(straight_channel()));
    fluid_cells();
    fill_distances();
    raised_point(3, 3, 1.0);
    for (int i = 3; i <= 4; i++) {
        for (int j = 3; j <= 4; j++) {
            celltype[i][j][2] = 0;
        }
    }
    slidefactor = 0.1;
    slideoption = 5;
    const GridLevels before = grid_levels();
    slopelimit();
    EXPECT_EQ(grid_levels(), before);
}

// The slide lays the grid columns up to znumber without G 23 records, and with records up to
// each point's level of G 23: that level and those above stay.
TEST(SlopeLimit, PairwiseSlideLaysColumnsUpToTheirTop) {
    for (int records : {0, 1}) {
        SCOPED_TRACE(testing::Message() << records << " G 23 records");
        ASSERT_TRUE(build_channel(straight_channel()));
        fluid_cells();
        fill_distances();
        raised_point(3, 3, 1.0);
        CellvalueNo = records;
        for (int i = 1; i <= xnumber; i++) {
            for (int j = 1; j <= ynumber; j++) {
                levelgrid[i][j] = records > 0 ? 3 : 0;
            }
        }
        slidefactor = 0.1;
        slideoption = 1;
        const GridLevels before = grid_levels();
        slopelimit();
        const int top = records > 0 ? 3 : znumber;
        const double* z = zc[3][3];
        const double* old = before[3][3].data();
        ASSERT_NE(z[0], old[0]);
        EXPECT_NEAR(z[1] - old[1], z[0] - old[0], 1e-12);
        for (int k = top; k <= znumber; k++) {
            EXPECT_EQ(z[k], old[k]);
        }
        for (int k = 2; k < top; k++) {
            const double share = (old[top] - old[k]) / (old[top] - old[1]);
            EXPECT_NEAR(z[top] - z[k], share * (z[top] - z[1]), 1e-12);
        }
    }
}

// The plane limiter puts a bed cell steeper than atan(F 56) on the plane at that angle through
// its mean level: the volume of the column stays. With two angles a column eroded below its
// initial bed keeps that angle, one at or above it the steeper angle of cosine
// min(0.857, 0.6 cos).
TEST(SlopeLimit, PlaneLimiterLaysSteepCellsAtTheCriticalAngle) {
    struct Case {
        int method;
        double initial; // initial bed relative to the present one, m
        double cosine;  // of the angle the cell ends at
    };
    const double factor = 0.6;
    const double cosine = std::cos(std::atan(factor));
    const Case cases[] = {{200, 0.0, cosine},
                          {201, 0.1, cosine},
                          {201, 0.0, std::min(0.857, 0.6 * cosine)},
                          {201, -0.1, std::min(0.857, 0.6 * cosine)}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.method << " initial " << c.initial);
        Channel channel = skewed_channel();
        channel.xnumber = 2;
        channel.ynumber = 2;
        ASSERT_TRUE(build_channel(channel));
        fluid_cells();
        lay_bed([](double x, double y) { return 1.2 * x - 2.0 * y; }, 20.0);
        for (int i = 1; i <= 2; i++) {
            for (int j = 1; j <= 2; j++) {
                bedlevels[0][i][j] += c.initial;
            }
        }
        slidefactor = factor;
        slideoption = c.method;
        const GridLevels before = grid_levels();
        const double nx = normk[2][2][1][0];
        const double ny = normk[2][2][1][1];
        slopelimit();
        double change = 0.0;
        for (int i = 1; i <= 2; i++) {
            for (int j = 1; j <= 2; j++) {
                change += zc[i][j][0] - before[i][j][0];
                zc[i][j][1] = zc[i][j][0];
            }
        }
        EXPECT_NEAR(change, 0.0, 1e-12);
        metric();
        EXPECT_NEAR(normk[2][2][1][2], c.cosine, 1e-12);
        EXPECT_NEAR(std::atan2(normk[2][2][1][1], normk[2][2][1][0]), std::atan2(ny, nx), 1e-12);
    }
}

// A cell flatter than the critical angle is left alone; after a correction every moved grid
// point, those of the outer rows too, has level 1 on its bed, and the top stays.
TEST(SlopeLimit, PlaneLimiterLaysMovedColumnsAgain) {
    ASSERT_TRUE(build_channel(skewed_channel()));
    fluid_cells();
    mindepth = 0.0;
    slidefactor = 0.5;
    slideoption = 200;
    lay_bed([](double, double y) { return 0.49 * y; }, 5.0);
    GridLevels before = grid_levels();
    slopelimit();
    EXPECT_EQ(grid_levels(), before);

    lay_bed([](double, double y) { return 0.8 * y; }, 5.0);
    before = grid_levels();
    slopelimit();
    for (int i = 1; i <= xnumber; i++) {
        for (int j = 1; j <= ynumber; j++) {
            EXPECT_NEAR(zc[i][j][1], zc[i][j][0], 1e-12) << i << " " << j;
            EXPECT_EQ(zc[i][j][znumber], before[i][j][znumber]);
        }
    }
}

// The plane limiters keep the bed volume of the grid where the corners of a column stand for
// different areas (a bank on the edge of the grid, a blocked column beside it): each plane
// passes through the area-weighted mean of its corners. One pass leaves every column it
// corrected at its critical angle, but may steepen a neighbour it corrected before.
TEST(SlopeLimit, PlaneLimiterKeepsTheBedVolume) {
    for (int method : {200, 201}) {
        for (bool blocked : {false, true}) {
            SCOPED_TRACE(testing::Message() << method << (blocked ? " beside a block" : ""));
            ASSERT_TRUE(build_channel(skewed_channel()));
            fluid_cells();
            if (blocked) {
                celltype[3][ynumber - 1][2] = 0;
            }
            slidefactor = 0.3;
            slideoption = method;
            const double bank = yc[2][ynumber - 2];
            lay_bed([bank](double, double y) { return y > bank ? 2.0 * (y - bank) : 0.0; }, 5.0);
            const GridLevels before = grid_levels();
            slopelimit();
            EXPECT_GT(std::fabs(zc[3][ynumber][0] - before[3][ynumber][0]), 0.01);
            EXPECT_NEAR(bed_volume_change(before), 0.0, 1e-12);
        }
    }
}

// A grid column squeezed to no height below its top has no proportions to stretch: the slide
// moves its bed level and leaves its grid levels for the next bed update instead of dividing
// by zero.
TEST(SlopeLimit, PairwiseSlideOfAColumnWithoutHeight) {
    ASSERT_TRUE(build_channel(straight_channel()));
    fluid_cells();
    fill_distances();
    raised_point(3, 3, 0.5);
    for (int k = 1; k < znumber; k++) {
        zc[3][3][k] = zc[3][3][znumber];
    }
    slidefactor = 0.1;
    slideoption = 1;
    const GridLevels before = grid_levels();
    slopelimit();
    EXPECT_LT(zc[3][3][0], before[3][3][0]);
    for (int k = 1; k <= znumber; k++) {
        EXPECT_EQ(zc[3][3][k], before[3][3][k]);
    }
}
