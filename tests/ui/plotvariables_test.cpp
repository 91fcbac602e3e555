// Plot variables: the value of every letter at a cell or column of a small channel, set by
// hand, the derived column quantities against their definitions, and the titles.
#include "plotfixture.h"

#include "common/arrays.h"
#include "common/constants.h"
#include "common/control.h"
#include "common/grid.h"
#include "common/uistate.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace {
// A channel whose optional arrays exist: two water-quality components, the porosity and
// vegetation arrays, and the stress components of the algebraic stress model.
Channel fullchannel() {
    Channel channel = straight_channel();
    channel.nsizes = 3;
    channel.parameters = [] {
        nwq = 2;
        optionP = 1;
        earsmoption = 1;
    };
    return channel;
}

// The cell and column of the checks.
constexpr int I = 3;
constexpr int J = 4;
constexpr int K = 3;

struct CellCase {
    char letter;
    std::function<void()> set;
    double expected;
};
} // namespace

TEST(PlotVariables, CellValuesOfTheSectionLetters) {
    ASSERT_TRUE(build_plotchannel(fullchannel()));
    const CellCase cases[] = {
        {'u', [] { xvel[I][J][K] = 3.0, yvel[I][J][K] = -4.0; }, 5.0},
        {'w', [] { zvel[I][J][K] = -0.25; }, -0.25},
        {'p', [] { pressure[I][J][K] = 1250.0; }, 1250.0},
        {'k', [] { kinen[I][J][K] = 0.02; }, 0.02},
        {'e', [] { epsilon[I][J][K] = 0.003; }, 0.003},
        // The diffusivities are dynamic (kg/(m s)); shown in m2/s.
        {'d', [] { eddyvisc[I][J][K] = 2.0; }, 0.002},
        {'I', [] { vertvisc[I][J][K] = 3.0; }, 0.003},
        {'c', [] { plotsize = 2, conc[2][I][J][K] = 0.004; }, 0.004},
        {'c', [] { plotsize = 0, conc[0][I][J][K] = 0.007; }, 0.007},
        {'q', [] { plotwq = 1, wqconc[1][I][J][K] = 8.5; }, 8.5},
        {'W', [] { vegvalue[I][J][K] = 0.6; }, 0.6},
        {'T', [] { plotstress = 4, stresscomp[4][I][J][K] = -1.5; }, -1.5},
        // Sizes, components and stress components that the run does not have read nothing.
        {'c', [] { plotsize = 4; }, 0.0},
        {'q', [] { plotwq = 2; }, 0.0},
        {'T', [] { plotstress = 10; }, 0.0},
        {'g', [] {}, 0.0},
        {'z', [] {}, 0.0},
    };
    for (const CellCase& c : cases) {
        c.set();
        EXPECT_DOUBLE_EQ(cellvalue(c.letter, I, J, K), c.expected) << c.letter;
    }
}

TEST(PlotVariables, PlanValuesAtTheLevelAndAtTheBed) {
    Channel channel = fullchannel();
    channel.bedslope = 0.01;
    ASSERT_TRUE(build_plotchannel(channel));
    const double bed = channel_bed(channel, I, J);
    const CellCase cases[] = {
        // Cell quantities at the plotted level.
        {'u', [] { plotlevel = 4, xvel[I][J][4] = 0.6, yvel[I][J][4] = 0.8; }, 1.0},
        // Level 0 of a depth-averaged project (F 44 1) holds that flow's own values.
        {'p', [] { plotlevel = 0, twodim = 1, pressure[I][J][0] = 7.0; }, 7.0},
        // Grid-point levels: bed, water level and depth of the channel, 1 m deep.
        {'z', [] {}, bed},
        {'v', [] {}, bed + 1.0},
        {'y', [] {}, 1.0},
        {'s', [] { zc[I][J][0] -= 0.125; }, -0.125},
        {'t', [] {}, 10000.0 - 0.125}, // the fixture's fixed bed lies 10000 m down
        {'h', [] { BedMove[I][J] = 0.05; }, 0.05},
        {'m', [] { bedshear[I][J] = 2.5; }, 2.5},
        {'r', [] { roughness[I][J] = 0.03; }, 0.03},
        {'b', [] { bedformheight[I][J] = 0.2; }, 0.2},
        {'A', [] { d90bed[I][J] = 0.004; }, 0.004},
        {'f', [] { plotsize = 0, BSedDistrib[0][I][J] = 0.1; }, 0.1},
        {'f', [] { plotsize = 2, BSedDistrib[2][I][J] = 0.3; }, 0.3},
        {'j', [] { plotsize = 3, InactiveDistrib[3][I][J] = 0.45; }, 0.45},
        {'S', [] {}, 0.0},
        {'x', [] {}, 0.0},
    };
    for (const CellCase& c : cases) {
        c.set();
        EXPECT_NEAR(planvalue(c.letter, I, J), c.expected, 1e-12) << c.letter;
    }
}

// Level 0 of a three-dimensional run is no cell: every cell letter of the plan view shows there
// the column's mean over its cells weighted by their heights (from the grid levels of the
// column's four corners), whatever the slot of level 0 holds; the horizontal velocity shows the
// speed of the column's mean velocity, not the mean of the cells' speeds.
TEST(PlotVariables, LevelZeroOfAThreeDimensionalRunIsTheColumn) {
    ASSERT_TRUE(build_plotchannel(fullchannel()));
    twodim = 0;
    depthaveragedflow = 0;
    plotlevel = 0;
    plotsize = 2;
    plotwq = 1;
    plotstress = 4;
    double depth = 0.0; // m
    std::vector<double> height(znumber + 1, 0.0);
    for (int k = 2; k <= znumber; k++) {
        for (int a : {I - 1, I}) {
            for (int b : {J - 1, J}) {
                height[k] += 0.25 * (zc[a][b][k] - zc[a][b][k - 1]);
            }
        }
        depth += height[k];
    }
    struct ColumnCase {
        char letter;
        double*** field;
        double scale; // of the shown value to the field's
    };
    const ColumnCase cases[] = {{'w', zvel, 1.0},       {'p', pressure, 1.0},
                                {'k', kinen, 1.0},      {'e', epsilon, 1.0},
                                {'d', eddyvisc, 0.001}, {'I', vertvisc, 0.001},
                                {'c', conc[2], 1.0},    {'q', wqconc[1], 1.0},
                                {'W', vegvalue, 1.0},   {'T', stresscomp[4], 1.0}};
    for (const ColumnCase& c : cases) {
        double weighted = 0.0;
        c.field[I][J][0] = 1.0e6;
        for (int k = 2; k <= znumber; k++) {
            c.field[I][J][k] = 0.1 * k * k;
            weighted += c.field[I][J][k] * height[k];
        }
        EXPECT_NEAR(planvalue(c.letter, I, J), c.scale * weighted / depth, 1e-9) << c.letter;
    }
    // Cells flowing alternately up and down the channel, all with the same cross flow.
    double along = 0.0; // m2/s
    for (int k = 2; k <= znumber; k++) {
        xvel[I][J][k] = k % 2 == 0 ? 1.0 : -1.0;
        yvel[I][J][k] = 0.5;
        along += xvel[I][J][k] * height[k];
    }
    xvel[I][J][0] = yvel[I][J][0] = 0.0;
    EXPECT_NEAR(planvalue('u', I, J), std::hypot(along / depth, 0.5), 1e-9);
}

// Depth-averaged speed and Froude number of a column with a speed profile on uneven layers:
// the thickness-weighted mean from the levels of the grid, and that speed over sqrt(g h), not
// the plain mean of the cells (which differs here).
TEST(PlotVariables, DepthAveragedSpeedAndFroudeNumber) {
    Channel channel = skewed_channel();
    channel.depth = 2.0;
    ASSERT_TRUE(build_plotchannel(channel));
    double weighted = 0.0;
    double plain = 0.0;
    for (int k = 2; k <= znumber; k++) {
        const double speed = 0.5 * (k - 1);
        xvel[I][J][k] = speed * 0.8;
        yvel[I][J][k] = -speed * 0.6;
        // The layers are level across the column: every corner has the same thickness.
        weighted += speed * (zc[I][J][k] - zc[I][J][k - 1]);
        plain += speed / (znumber - 1);
    }
    EXPECT_NEAR(planvalue('D', I, J), weighted / 2.0, 1e-9);
    EXPECT_NEAR(planvalue('F', I, J), weighted / 2.0 / std::sqrt(GRAVITY * 2.0), 1e-9);
    EXPECT_GT(std::fabs(plain - weighted / 2.0), 1e-3);
    // A column at rest.
    EXPECT_EQ(planvalue('D', 2, 2), 0.0);
    EXPECT_EQ(planvalue('F', 2, 2), 0.0);
}

// The secondary current angle is the signed angle from the bed velocity to the surface
// velocity, anticlockwise positive.
TEST(PlotVariables, SecondaryCurrentAngle) {
    ASSERT_TRUE(build_plotchannel(straight_channel()));
    struct Case {
        double ub, vb, us, vs, degrees;
    };
    const Case cases[] = {
        {1.0, 0.0, 0.0, 2.0, 90.0},  {1.0, 0.0, 0.0, -1.0, -90.0}, {1.0, 0.0, 1.0, 1.0, 45.0},
        {0.0, 1.0, -1.0, 1.0, 45.0}, {1.0, 1.0, 2.0, 2.0, 0.0},    {0.0, 0.0, 0.0, 0.0, 0.0},
        {0.0, 0.0, 1.0, 0.0, 0.0},
    };
    for (const Case& c : cases) {
        xvel[I][J][2] = c.ub;
        yvel[I][J][2] = c.vb;
        xvel[I][J][znumber] = c.us;
        yvel[I][J][znumber] = c.vs;
        // The program's degrees per radian lie 0.003 % above 180/pi.
        EXPECT_NEAR(planvalue('C', I, J), c.degrees, 3e-3) << c.ub << " " << c.vb;
    }
}

// Sieve diameters: the fractions summed from the finest size, each class counted at its
// middle; the diameter where the sum reaches sievefraction, linear between class middles.
TEST(PlotVariables, SieveDiameters) {
    Channel channel = straight_channel();
    channel.nsizes = 3;
    ASSERT_TRUE(build_plotchannel(channel));
    diameter[1] = 0.04;
    diameter[2] = 0.02;
    diameter[3] = 0.01;
    struct Case {
        double f1, f2, f3, fraction, expected;
    };
    const Case cases[] = {
        // Half the finest class already passes the fraction: the finest diameter.
        {0.0, 0.0, 1.0, 0.3, 0.01},
        // The classes never pass it: the coarsest diameter.
        {1.0, 0.0, 0.0, 0.9, 0.04},
        // Halfway between the middles of classes 2 (0.25) and 1 (0.75).
        {0.5, 0.5, 0.0, 0.5, 0.03},
        // A third of the way from the middle of class 3 (0.1) to that of class 2 (0.4).
        {0.4, 0.4, 0.2, 0.2, 0.04 / 3.0},
    };
    for (const Case& c : cases) {
        BSedDistrib[1][I][J] = InactiveDistrib[1][I][J] = c.f1;
        BSedDistrib[2][I][J] = InactiveDistrib[2][I][J] = c.f2;
        BSedDistrib[3][I][J] = InactiveDistrib[3][I][J] = c.f3;
        sievefraction = c.fraction;
        EXPECT_NEAR(planvalue('a', I, J), c.expected, 1e-12) << c.fraction;
        EXPECT_NEAR(planvalue('J', I, J), c.expected, 1e-12) << c.fraction;
    }
}

// Porosity at the plotted grid level, linear between the four layer levels of the column.
TEST(PlotVariables, PorosityAtThePlottedLevel) {
    ASSERT_TRUE(build_plotchannel(fullchannel()));
    const double levels[4] = {0.0, 0.4, 0.8, 1.2};
    const double porosities[4] = {0.2, 0.4, 0.6, 0.8};
    for (int n = 0; n < 4; n++) {
        PorosityLevel[I][J][n] = levels[n];
        PorosityBed[I][J][n] = porosities[n];
    }
    // The even grid levels of the flat channel: k = 3 lies 0.5 m above the bed at 0.
    plotlevel = 3;
    EXPECT_NEAR(planvalue('P', I, J), 0.45, 1e-5);
    plotlevel = 2; // at 0.25 m
    EXPECT_NEAR(planvalue('P', I, J), 0.325, 1e-5);
    // At and above the top layer level there is no porous layer.
    PorosityLevel[I][J][3] = 1.0;
    plotlevel = 5;
    EXPECT_EQ(planvalue('P', I, J), 0.0);
}

TEST(PlotVariables, LettersOfEachView) {
    for (char letter : std::string("uwpkedIcqWT")) {
        EXPECT_TRUE(sectionletter(letter)) << letter;
        EXPECT_TRUE(planletter(letter)) << letter;
    }
    for (char letter : std::string("zvysthmrbAfjaJPFDC")) {
        EXPECT_FALSE(sectionletter(letter)) << letter;
        EXPECT_TRUE(planletter(letter)) << letter;
        EXPECT_EQ(gridpointletter(letter), std::string("zvyst").find(letter) != std::string::npos)
            << letter;
    }
    for (char letter : std::string("gVSxU")) {
        EXPECT_FALSE(planletter(letter)) << letter;
    }
    EXPECT_FALSE(planletter('\0'));
}

TEST(PlotVariables, Titles) {
    // The range printed is that of the contour values in use: the first and the last.
    contourvalue[0] = 0.05;
    contourvalue[1] = 0.5;
    contourvalue[2] = 0.95;
    ncontour = 3;
    plotsize = 2;
    plotwq = 1;
    std::strcpy(wqname[1], "Oxygen");
    sievefraction = 0.9;
    TurbulenceModel = 0;
    struct Case {
        char letter;
        int stress;
        const char* title;
    };
    const Case cases[] = {
        {'u', 0, "Horiz. velocity, level 3, min= 0.0500 m/s, max= 0.9500 m/s"},
        {'w', 0, "Vert. velocity, level 3, min= 0.0500 m/s, max= 0.9500 m/s"},
        {'p', 0, "Pressure, level 3, min= 5.000e-02, max= 9.500e-01"},
        {'k', 0, "Turb. kin. en., level 3, min= 5.000e-02, max= 9.500e-01"},
        {'e', 0, "Epsilon, level 3, min= 5.000e-02, max= 9.500e-01"},
        {'d', 0, "Horizontal diffusivity, level 3, min= 5.000e-02, max= 9.500e-01"},
        {'I', 0, "Vertical diffusivity, level 3, min= 5.000e-02, max= 9.500e-01"},
        {'c', 0, "Concentration, level 3, size 2, min= 5.000e-02, max= 9.500e-01"},
        {'q', 0, "Oxygen, min=5.000000e-02, max=9.500000e-01"}, // name right-aligned in 30
        {'W', 0, "Vegetation parameter, min=5.0000e-02 , max=9.5000e-01 "},
        {'T', 0, "Reynolds stresses T11, min=5.000000e-02 , max=9.500000e-01 "},
        {'T', 5, "Reynolds stresses T23, min=5.000000e-02 , max=9.500000e-01 "},
        {'T', 8, "Reynolds stresses T33, min=5.000000e-02 , max=9.500000e-01 "},
        {'T', 10, "Extra source term x-direction, min=5.000000e-02 , max=9.500000e-01 "},
        {'T', 12, "Extra source term z-direction, min=5.000000e-02 , max=9.500000e-01 "},
        {'T', 9, ""},
        {'z', 0, "Bed levels, min=   0.05 m, max=   0.95 m"},
        {'v', 0, "Water levels, min=   0.05 m, max=   0.95 m"},
        {'y', 0, "Depth, min=   0.05 m, max=   0.95 m"},
        {'s', 0, "Bed level changes, min= 0.0500 m, max= 0.9500 m"},
        {'h', 0, "Bed level changes, min= 0.0500 m, max= 0.9500 m"},
        {'t', 0, "Bed sediment thickness, min=   0.050 m, max=   0.950 m"},
        {'m', 0, "Bed shear stress, min=   0.05 N/m2, max=   0.95 N/m2"},
        {'r', 0, "Roughness, min= 0.05000 m, max= 0.95000 m"},
        {'b', 0, "Bed form height, min= 0.05000 m, max= 0.95000 m"},
        {'A', 0, "Bed sediment sieve D90, min=0.050000 m, max=0.950000 m"},
        {'f', 0,
         "Active layer bed sediment fraction 2, min=      5.000000 %, max=     95.000000 %"},
        {'j', 0, "Inactive layer bed sediment fraction 2, min=5.000000 %, max=95.000000 %"},
        {'a', 0, "Active layer bed sediment sieve D90, min=0.050000 m, max=0.950000 m"},
        {'J', 0, "Inactive layer bed sediment sieve D90, min=0.050000 m, max=0.950000 m"},
        {'P', 0, "Porosity, min=0.050, max=0.950"},
        {'F', 0, "Froude number, min= 0.050, max= 0.950"},
        {'D', 0, "Depth-averaged velocity, min= 0.0500 m/s, max= 0.9500 m/s"},
        {'C', 0, "Secondary current angle, min= 0.0500 , max= 0.9500 "},
        {'g', 0, ""},
        {'V', 0, ""},
        {'S', 0, ""},
        {'x', 0, ""},
    };
    for (const Case& c : cases) {
        plotstress = c.stress;
        const std::string expected = c.letter == 'q' ? std::string(24, ' ') + c.title : c.title;
        EXPECT_EQ(plottitle(c.letter, 3), expected) << c.letter;
    }
}

TEST(PlotVariables, TitlesThatDependOnTheState) {
    contourvalue[0] = 0.002;
    contourvalue[6] = 0.25;
    ncontour = 7;
    for (int model : {15, 16}) {
        TurbulenceModel = model;
        EXPECT_EQ(plottitle('e', 2), "Omega, level 2, min= 2.000e-03, max= 2.500e-01");
    }
    TurbulenceModel = 1;
    EXPECT_EQ(plottitle('e', 2), "Epsilon, level 2, min= 2.000e-03, max= 2.500e-01");
    // Size 0 is the thickness of the layer, in metres.
    plotsize = 0;
    EXPECT_EQ(plottitle('f', 2),
              "Thickness of bed sediment active layer, min=  2.000000e-03 m, max=  2.500000e-01 m");
    EXPECT_EQ(
        plottitle('j', 2),
        "Thickness of bed sediment inactive layer, min=  2.000000e-03 m, max=  2.500000e-01 m");
    // The sieve fraction's percentage is truncated.
    sievefraction = 0.5;
    EXPECT_EQ(plottitle('a', 2),
              "Active layer bed sediment sieve D50, min=0.002000 m, max=0.250000 m");
    sievefraction = 0.29;
    EXPECT_EQ(plottitle('J', 2),
              "Inactive layer bed sediment sieve D28, min=0.002000 m, max=0.250000 m");
}
