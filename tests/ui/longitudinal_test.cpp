// The longitudinal profile of a small channel: the plane along one longitudinal grid line at
// its distances and levels under the profile scales and pan, open boundaries and walls, scale
// bars, velocity arrows in the plane, contour lines with their title and the profile maxima.
#include "plotfixture.h"

#include "common/arrays.h"
#include "common/control.h"
#include "common/grid.h"
#include "common/uistate.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {
// The straight channel: 10 m long with cross-sections 2 m apart, 1 m deep over a flat bed at
// level 0, four even layers; a picture 800 x 600 whose 600 pixels of height span the 10 m.
constexpr double LENGTHSCALE = 600.0 / (10.0 + 1e-5);

// Where the profile puts grid point (i, k): distance 2 (i - 1) m along the line and level
// 0.25 (k - 1) m above the lowest bed point (0 m), under the profile scales and pan.
CPoint profilepoint(int i, int k) {
    const double x = static_cast<int>(xoffset[2] * 800.0) + lpscaleh * LENGTHSCALE * 2.0 * (i - 1);
    const double level = 0.25 * (k - 1);
    return {static_cast<int>(x),
            -static_cast<int>(level * LENGTHSCALE * lpscalev + 600.0 * yoffset[2])};
}

std::vector<CPoint> profilecell(int i, int k) {
    return {profilepoint(i - 1, k - 1), profilepoint(i - 1, k), profilepoint(i, k),
            profilepoint(i, k - 1)};
}

const DrawElement* polygonat(const RecordingDC& dc, const std::vector<CPoint>& corners) {
    for (const DrawElement& e : dc.elements) {
        if (e.kind == DrawElement::polygon && e.points == corners) {
            return &e;
        }
    }
    return nullptr;
}

std::vector<CPoint> contourpoints(const RecordingDC& dc, COLORREF colour) {
    std::vector<CPoint> points;
    for (const DrawElement& e : drawnwith(dc, colour)) {
        if (e.kind == DrawElement::bezier || e.kind == DrawElement::polyline) {
            points.insert(points.end(), e.points.begin(), e.points.end());
        }
    }
    return points;
}

// Horizontal velocity equal to the level of the cell centre (m/s at m): its contour lines are
// level lines.
void velocityequalslevel() {
    for (int i = 0; i <= xnumber + 1; i++) {
        for (int j = 0; j <= ynumber + 1; j++) {
            for (int k = 2; k <= znumber; k++) {
                xvel[i][j][k] = 0.5 * (zc[std::min(i, xnumber)][std::min(j, ynumber)][k] +
                                       zc[std::min(i, xnumber)][std::min(j, ynumber)][k - 1]);
            }
        }
    }
}
} // namespace

TEST(LongitudinalProfile, GridScaleBarsAndTitle) {
    ASSERT_TRUE(build_plotchannel(straight_channel()));
    plotvar = 'g';
    plotprofile = 3;
    lpscaleh = 1.5;
    lpscalev = 4.0;
    xoffset[2] = 0.05;
    yoffset[2] = 0.1;
    const RecordingDC dc = paintview(PLOT_LONGITUDINAL);
    EXPECT_EQ(dc.count(DrawElement::polygon), (xnumber - 1) * (znumber - 1));
    for (int i = 2; i <= xnumber; i++) {
        for (int k = 2; k <= znumber; k++) {
            const DrawElement* cell = polygonat(dc, profilecell(i, k));
            ASSERT_NE(cell, nullptr) << i << " " << k;
            EXPECT_EQ(cell->pen.colour, BLACK);
        }
    }
    ASSERT_NE(dc.textat(20, -20), nullptr);
    EXPECT_EQ(dc.textat(20, -20)->text, "Longitudinal profile no. 3");
    // Both ends, the bed and the surface are open: blue all round.
    EXPECT_EQ(drawnwith(dc, BLUE).size(), 2u * (xnumber - 1) + 2u * (znumber - 1));
    // Horizontal bar: 30 % of the height stands for 180 / (1.5 x 60) = 2 m; vertical: 15 %
    // stands for 90 / (4 x 60) = 0.375 m, cut to 0.3 m.
    ASSERT_NE(dc.textat(20, -50), nullptr);
    EXPECT_EQ(dc.textat(20, -50)->text, "   2.0 m");
    ASSERT_NE(dc.textat(20, -90), nullptr);
    EXPECT_EQ(dc.textat(20, -90)->text, "  0.30 m");
    const int width = static_cast<int>(1.5 * LENGTHSCALE * 2.0);
    const int height = static_cast<int>(4.0 * LENGTHSCALE * 0.3);
    EXPECT_NE(dc.lineat({10, -30}, {10 + width, -30}), nullptr);
    EXPECT_NE(dc.lineat({10 + width, -30}, {10 + width, -35}), nullptr);
    EXPECT_NE(dc.lineat({10, -30}, {10, -30 - height}), nullptr);
    EXPECT_NE(dc.lineat({10, -30 - height}, {15, -30 - height}), nullptr);
    EXPECT_NEAR(lengthscale, LENGTHSCALE, 1e-9);
    EXPECT_EQ(dc.elements.front().origin, (CPoint{0, -600}));
}

TEST(LongitudinalProfile, WallsAndOpenBoundaries) {
    ASSERT_TRUE(build_plotchannel(straight_channel()));
    plotvar = 'x'; // no picture of its own: the frame only
    plotprofile = 2;
    for (int i = 2; i <= xnumber; i++) {
        wallflagk[i][2][2] = 1; // the bed
    }
    for (int k = 2; k <= znumber; k++) {
        wallflagi[xnumber][2][k] = -1; // the downstream end
    }
    const RecordingDC dc = paintview(PLOT_LONGITUDINAL);
    EXPECT_EQ(dc.count(DrawElement::polygon), 0);
    EXPECT_EQ(drawnwith(dc, RED).size(), static_cast<std::size_t>(xnumber - 1 + znumber - 1));
    EXPECT_EQ(drawnwith(dc, BLUE).size(), static_cast<std::size_t>(xnumber - 1 + znumber - 1));
    const DrawElement* bed = dc.lineat(profilepoint(1, 1), profilepoint(2, 1));
    ASSERT_NE(bed, nullptr);
    EXPECT_EQ(bed->pen.colour, RED);
    const DrawElement* inflow = dc.lineat(profilepoint(1, 1), profilepoint(1, 2));
    ASSERT_NE(inflow, nullptr);
    EXPECT_EQ(inflow->pen.colour, BLUE);
    EXPECT_EQ(dc.texts(), (std::vector<std::string>{"   3.0 m", "  1.00 m"}));
}

// Streamwise and vertical velocity as arrows from the cell centres; the fastest surface speed
// draws 20 % of the height at vector scale 1.
TEST(LongitudinalProfile, VelocityArrowsInThePlane) {
    ASSERT_TRUE(build_plotchannel(straight_channel()));
    plotvar = 'V';
    plotprofile = 3;
    vectorscale = 0.5;
    showlegend = 1;
    for (int i = 2; i <= xnumber; i++) {
        for (int k = 2; k <= znumber; k++) {
            xvel[i][3][k] = 0.8;
            yvel[i][3][k] = 0.6; // speed 1 m/s, 0.8 of it along the line
            zvel[i][3][k] = 0.1;
        }
    }
    const RecordingDC dc = paintview(PLOT_LONGITUDINAL);
    const double scale = 0.2 * 600.0 / (1.0 + 1e-5);
    EXPECT_NEAR(velocityscale, scale, 1e-9);
    ASSERT_NEAR(std::fabs(normi[3][3][0]), 1.0, 1e-12) << "cross-sections across x";
    const double along = 0.8 * normi[3][3][0] + 0.6 * normi[3][3][1];
    int arrows = 0;
    for (int i = 2; i <= xnumber; i++) {
        for (int k = 2; k <= znumber; k++) {
            const std::vector<CPoint> c = profilecell(i, k);
            const CPoint centre{static_cast<int>((2 * c[0].x + 2 * c[2].x) * 0.25),
                                static_cast<int>((c[0].y + c[1].y + c[2].y + c[3].y) * 0.25)};
            const CPoint tip{static_cast<int>(along * scale * 0.5 + centre.x),
                             static_cast<int>(scale * 0.5 * (0.0 - 0.1) + centre.y)};
            const DrawElement* shaft = dc.lineat(centre, tip);
            ASSERT_NE(shaft, nullptr) << i << " " << k;
            EXPECT_EQ(shaft->pen.colour, GREEN);
            arrows++;
        }
    }
    EXPECT_EQ(arrows, 20);
    // The reference arrow: 60 pixels stand for 60 / (0.5 x 120) = 1 m/s.
    const DrawElement* reference = dc.lineat({10, -150}, {70, -150});
    ASSERT_NE(reference, nullptr);
    EXPECT_EQ(reference->pen.colour, PURPLE);
    ASSERT_NE(dc.textat(10, -180), nullptr);
    EXPECT_EQ(dc.textat(10, -180)->text, " 1.0000 m/s");
    ASSERT_NE(dc.textat(20, -20), nullptr);
    EXPECT_EQ(dc.textat(20, -20)->text, "Longitudinal profile no. 3");
    EXPECT_EQ(dc.textat(10, -240), nullptr) << "no contour legend with arrows";
}

// Given contour values of a velocity equal to the level: each line runs level at its height.
TEST(LongitudinalProfile, ContourLinesOfAGivenValue) {
    ASSERT_TRUE(build_plotchannel(straight_channel()));
    velocityequalslevel();
    plotvar = 'u';
    plotprofile = 3;
    lpscalev = 2.0;
    contourmode = 2;
    contourvalue[0] = 0.4;
    contourvalue[1] = 0.6;
    const RecordingDC dc = paintview(PLOT_LONGITUDINAL);
    for (int k = 0; k < 2; k++) {
        const std::vector<CPoint> points = contourpoints(dc, CONTOUR_COLOURS[k]);
        ASSERT_FALSE(points.empty()) << k;
        for (const CPoint& point : points) {
            EXPECT_NEAR(point.y, -contourvalue[k] * LENGTHSCALE * 2.0, 1.0) << k;
        }
    }
    ASSERT_NE(dc.textat(20, -20), nullptr);
    EXPECT_EQ(dc.textat(20, -20)->text,
              "Horiz. velocity, profile 3, min= 0.4000 m/s, max= 0.6000 m/s");
    EXPECT_EQ(dc.textat(20, -20)->textcolour, NAVY);
}

// Automatic values: 5 %, 20 %, .. 95 % of the range over the active cells of the line that do
// not touch its ends, bed cell to the cell below the surface (centres 0.125 .. 0.625 m); they
// are stored for the title, the dialog and the other views.
TEST(LongitudinalProfile, AutomaticContourValuesAndLegend) {
    ASSERT_TRUE(build_plotchannel(straight_channel()));
    velocityequalslevel();
    plotvar = 'u';
    plotprofile = 3;
    contourmode = 0;
    showlegend = 1;
    const RecordingDC dc = paintview(PLOT_LONGITUDINAL);
    EXPECT_EQ(ncontour, 7);
    const double fractions[] = {0.05, 0.2, 0.35, 0.5, 0.65, 0.8, 0.95};
    for (int k = 0; k < 7; k++) {
        EXPECT_NEAR(contourvalue[k], 0.125 + 0.5 * fractions[k], 1e-12) << k;
    }
    ASSERT_NE(dc.textat(20, -20), nullptr);
    EXPECT_EQ(dc.textat(20, -20)->text,
              "Horiz. velocity, profile 3, min= 0.1500 m/s, max= 0.6000 m/s");
    ASSERT_NE(dc.textat(10, -240), nullptr);
    EXPECT_EQ(dc.textat(10, -240)->text, "Legend");
    EXPECT_NE(dc.textat(55, -127), nullptr) << "the first value's row";
    // The maxima along the line: the largest velocity component is the top cell's 0.875 m/s.
    EXPECT_NEAR(maxvelocity, 0.875, 1e-12);
    EXPECT_DOUBLE_EQ(maxpressure, 0.001);
}

// The plane and bed letters leave the picture empty; a letter whose component or size the run
// does not have shows the frame only, without lines or a title.
TEST(LongitudinalProfile, NothingOrTheFrameOnly) {
    ASSERT_TRUE(build_plotchannel(straight_channel()));
    plotprofile = 3;
    for (char letter : std::string("abfjmrstvyz")) {
        plotvar = letter;
        const RecordingDC dc = paintview(PLOT_LONGITUDINAL);
        EXPECT_TRUE(dc.elements.empty()) << letter;
    }
    struct Case {
        char letter;
        int size, component;
    };
    const Case missing[] = {{'c', 2, 0}, {'c', -1, 0}, {'q', 1, 0}, {'q', 1, 3}, {'W', 1, 0}};
    for (const Case& c : missing) {
        plotvar = c.letter;
        plotsize = c.size;
        plotwq = c.component;
        contourmode = 0;
        const RecordingDC dc = paintview(PLOT_LONGITUDINAL);
        EXPECT_EQ(dc.texts(), (std::vector<std::string>{"   3.0 m", "  1.00 m"})) << c.letter;
        EXPECT_TRUE(contourpoints(dc, CONTOUR_COLOURS[0]).empty()) << c.letter;
        EXPECT_EQ(drawnwith(dc, BLUE).size(), 2u * (xnumber - 1) + 2u * (znumber - 1));
    }
}

// 'U' has no picture of its own in the profile: with the legend on, the reference arrow and
// the seven rows of the contour legend, but no arrows of the cells.
TEST(LongitudinalProfile, ReferenceArrowAndLegendWithoutVectors) {
    ASSERT_TRUE(build_plotchannel(straight_channel()));
    plotvar = 'U';
    plotprofile = 3;
    showlegend = 1;
    for (int i = 2; i <= xnumber; i++) {
        for (int k = 2; k <= znumber; k++) {
            xvel[i][3][k] = 0.5;
        }
    }
    const RecordingDC dc = paintview(PLOT_LONGITUDINAL);
    EXPECT_NE(dc.lineat({10, -150}, {70, -150}), nullptr);
    ASSERT_NE(dc.textat(10, -240), nullptr);
    EXPECT_EQ(dc.textat(10, -240)->text, "Legend");
    EXPECT_TRUE(drawnwith(dc, GREEN).size() == 1u) << "only the legend's green row";
    EXPECT_EQ(dc.textat(20, -20), nullptr);
}

// Reynolds stresses in the profile: the nine components with fixed-point values, the extra
// sources in exponent form, both written at (10, -20) in navy.
TEST(LongitudinalProfile, StressTitles) {
    Channel channel = straight_channel();
    channel.parameters = [] { stressmodel = 1; };
    ASSERT_TRUE(build_plotchannel(channel));
    ASSERT_NE(stresscomp, nullptr);
    plotvar = 'T';
    plotprofile = 3;
    contourmode = 2;
    contourvalue[0] = -0.25;
    contourvalue[1] = 0.5;
    const std::pair<int, std::string> cases[] = {
        {4, "Reynolds stresses T22, min=-0.250000 , max= 0.500000 "},
        {11, "Extra source term y-direction, min=-2.500000e-01 , max=5.000000e-01 "},
    };
    for (const auto& [component, title] : cases) {
        plotstress = component;
        const RecordingDC dc = paintview(PLOT_LONGITUDINAL);
        ASSERT_NE(dc.textat(10, -20), nullptr) << component;
        EXPECT_EQ(dc.textat(10, -20)->text, title);
        EXPECT_EQ(dc.textat(10, -20)->textcolour, NAVY);
    }
}
