// Velocity arrows: the arrow's shape, the arrows of the plan view and the cross-section along
// the velocity and proportional to it, the reference arrow, and the measured velocities.
#include "plotfixture.h"

#include "common/arrays.h"
#include "common/control.h"
#include "common/grid.h"
#include "common/uistate.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {
// The shaft of an arrow: the line drawn from the centre.
const DrawElement* shaftfrom(const RecordingDC& dc, CPoint centre) {
    for (const DrawElement& e : dc.elements) {
        if (e.kind == DrawElement::line && e.points[0] == centre) {
            return &e;
        }
    }
    return nullptr;
}

// Centre of plan cell (i, j): the mean of its four corners' pixels, truncated.
CPoint plancentre(const Channel& channel, int i, int j) {
    const CPoint corners[4] = {planposition(channel, i - 1, j - 1, 800.0, 600.0),
                               planposition(channel, i - 1, j, 800.0, 600.0),
                               planposition(channel, i, j, 800.0, 600.0),
                               planposition(channel, i, j - 1, 800.0, 600.0)};
    int x = 0;
    int y = 0;
    for (const CPoint& corner : corners) {
        x += corner.x;
        y += corner.y;
    }
    return {static_cast<int>(0.25 * x), static_cast<int>(0.25 * y)};
}

void setvelocity(int level, double u, double v) {
    for (int i = 2; i <= xnumber; i++) {
        for (int j = 2; j <= ynumber; j++) {
            xvel[i][j][level] = u;
            yvel[i][j][level] = v;
        }
    }
}
} // namespace

// The barbs leave the tip at atan(1/3) to the shaft: they end 5/8 of the way from the centre,
// 1/8 of the shaft's length to either side (up to the truncations to pixels).
TEST(Vectors, ArrowShape) {
    struct Case {
        CPoint centre, tip;
    };
    const Case cases[] = {{{0, 0}, {80, 0}},   {{100, -50}, {100, -130}}, {{-20, 30}, {60, -50}},
                          {{5, 5}, {-75, 45}}, {{40, -40}, {-40, -40}},   {{7, -9}, {7, -9}}};
    for (const Case& c : cases) {
        RecordingDC dc;
        drawarrow(&dc, c.centre, c.tip);
        ASSERT_EQ(dc.count(DrawElement::line), 3);
        const DrawElement& shaft = dc.elements[0];
        const DrawElement& barb1 = dc.elements[1];
        const DrawElement& barb2 = dc.elements[2];
        EXPECT_EQ(shaft.points, (std::vector<CPoint>{c.centre, c.tip}));
        EXPECT_EQ(barb1.points[0], c.tip);
        EXPECT_EQ(barb2.points[1], c.tip);
        const double dx = c.tip.x - c.centre.x;
        const double dy = c.tip.y - c.centre.y;
        const double alongx = c.centre.x + 0.625 * dx;
        const double alongy = c.centre.y + 0.625 * dy;
        EXPECT_NEAR(barb1.points[1].x, alongx - 0.125 * dy, 2.0);
        EXPECT_NEAR(barb1.points[1].y, alongy + 0.125 * dx, 2.0);
        EXPECT_NEAR(barb2.points[0].x, alongx + 0.125 * dy, 2.0);
        EXPECT_NEAR(barb2.points[0].y, alongy - 0.125 * dx, 2.0);
    }
}

// Screen distance between neighbouring arrows of the plan view of a grid with an arrow in every
// cell: the smaller of the spacings of the cell centres along i and along j (middle lines).
double neighbourdistance(const Channel& channel) {
    const int i = xnumber / 2 + 1;
    const int j = ynumber / 2 + 1;
    const auto distance = [&](int i1, int j1, int i2, int j2) {
        const CPoint a = plancentre(channel, i1, j1);
        const CPoint b = plancentre(channel, i2, j2);
        return std::hypot(a.x - b.x, a.y - b.y);
    };
    return std::min(distance(i, j, i + 1, j), distance(i, j, i, j + 1));
}

// Each cell's arrow runs from its centre along the velocity of the drawn level, at
// velocityscale x vectorscale pixels per m/s; the fastest velocity of that level and of the
// surface spans the distance to the neighbouring arrow at vector scale 1. Doubling the vector scale
// doubles the arrows and halves the speed of the reference arrow.
TEST(Vectors, PlanArrowsAlongTheVelocity) {
    const Channel channel = straight_channel();
    ASSERT_TRUE(build_plotchannel(channel));
    plotlevel = 3;
    setvelocity(3, 0.6, 0.8);
    setvelocity(znumber, 2.0, 0.0); // the fastest surface velocity, 2 m/s
    plotvar = 'V';
    showlegend = 1;
    // The fastest velocity is 2 m/s at the surface; the cells lie 2 m along and 0.5 m across,
    // an arrow in each.
    const double distance = neighbourdistance(channel);
    ASSERT_GT(distance, 12.0);
    for (double factor : {1.0, 2.0}) {
        vectorscale = factor;
        const RecordingDC dc = paintmode(PLOT_MAP);
        EXPECT_NEAR(velocityscale, distance / 2.0, 0.5);
        const double pixels = velocityscale * factor; // per m/s
        for (int i = 2; i <= xnumber; i++) {
            for (int j = 2; j <= ynumber; j++) {
                const CPoint centre = plancentre(channel, i, j);
                const DrawElement* shaft = shaftfrom(dc, centre);
                ASSERT_NE(shaft, nullptr) << i << " " << j;
                EXPECT_EQ(shaft->pen.colour, GREEN);
                EXPECT_NEAR(shaft->points[1].x - centre.x, 0.6 * pixels, 1.0);
                EXPECT_NEAR(shaft->points[1].y - centre.y, -0.8 * pixels, 1.0);
            }
        }
        // The reference arrow: 60 pixels, purple, with the speed it stands for.
        const DrawElement* reference = dc.lineat({10, -150}, {70, -150});
        ASSERT_NE(reference, nullptr);
        EXPECT_EQ(reference->pen.colour, PURPLE);
        EXPECT_NE(dc.lineat({70, -150}, {50, -140}), nullptr);
        EXPECT_NE(dc.lineat({50, -160}, {70, -150}), nullptr);
        const DrawElement* speed = dc.textat(10, -180);
        ASSERT_NE(speed, nullptr);
        // 60 pixels stand for 60 / (velocityscale x vector scale) m/s.
        char expected[32];
        std::snprintf(expected, sizeof expected, "%7.4f m/s", 60.0 / pixels);
        EXPECT_EQ(speed->text, expected);
        EXPECT_EQ(speed->textcolour, PURPLE);
        const DrawElement* level = dc.textat(10, -20);
        ASSERT_NE(level, nullptr);
        EXPECT_EQ(level->text, "Level 3");
    }
}

// A field at rest: every arrow is a point, and the reference arrow stands for 0 m/s.
TEST(Vectors, FieldAtRest) {
    ASSERT_TRUE(build_plotchannel(straight_channel()));
    plotvar = 'V';
    showlegend = 1;
    blacklines = 1;
    const RecordingDC dc = paintmode(PLOT_MAP);
    EXPECT_NEAR(velocityscale * 1e-5, neighbourdistance(straight_channel()), 1.0);
    int points = 0;
    for (const DrawElement& e : drawnof(dc, DrawElement::line)) {
        points += e.pen.colour == BLACK && e.points[0] == e.points[1] ? 1 : 0;
    }
    EXPECT_EQ(points, 3 * (xnumber - 1) * (ynumber - 1)) << "shaft and barbs, in black";
    EXPECT_EQ(dc.textat(10, -180)->text, " 0.0000 m/s");
    EXPECT_EQ(dc.textat(20, -90), nullptr) << "no arrow scale for water at rest";
}

// In the cross-section the arrows show the velocity in the plane of the section: along its
// grid lines and upward. A flow along the channel, normal to the section, draws points.
TEST(Vectors, SectionArrowsInThePlaneOfTheSection) {
    const Channel channel = straight_channel();
    ASSERT_TRUE(build_plotchannel(channel));
    plotvar = 'V';
    plotsection = 3;
    struct Case {
        double u, v, w;
    };
    const Case cases[] = {{1.0, 0.0, 0.0}, {1.0, 0.0, 0.25}, {0.5, 0.5, 0.0}, {0.0, -0.5, 0.1}};
    for (const Case& c : cases) {
        for (int j = 2; j <= ynumber; j++) {
            for (int k = 2; k <= znumber; k++) {
                xvel[3][j][k] = c.u;
                yvel[3][j][k] = c.v;
                zvel[3][j][k] = c.w;
            }
        }
        const RecordingDC dc = paintmode(PLOT_CROSSSECTION);
        // The fastest surface velocity of the section sets the scale.
        const double pixels = 0.2 * 600.0 / (std::hypot(c.u, c.v) + 1e-5);
        EXPECT_NEAR(velocityscale, pixels, 1e-6);
        int arrows = 0;
        for (const DrawElement& e : drawnwith(dc, GREEN)) {
            if (e.kind != DrawElement::line) {
                continue;
            }
            arrows++;
            if (arrows % 3 != 1) {
                continue; // the barbs
            }
            // The section's grid lines run along y; a velocity across the channel is along it.
            EXPECT_NEAR(e.points[1].x - e.points[0].x, c.v * pixels, 1.0);
            EXPECT_NEAR(e.points[1].y - e.points[0].y, -c.w * pixels, 1.0);
        }
        EXPECT_EQ(arrows, 3 * (ynumber - 1) * (znumber - 1));
    }
}

// The measured velocities of the verify file are thick black arrows from their plan position
// while they are shown, and not at all while they are hidden.
TEST(Vectors, MeasuredArrows) {
    const Channel channel = straight_channel();
    ASSERT_TRUE(build_plotchannel(channel));
    plotvar = 'V';
    setvelocity(znumber, 1.0, 0.0);
    nverify = 2;
    verifypos[0][0] = channel_x(channel, 2, 3);
    verifypos[0][1] = channel_y(channel, 2, 3);
    verifypos[1][0] = channel_x(channel, 4, 2);
    verifypos[1][1] = channel_y(channel, 4, 2);
    verifydata[0][0][1] = 0.5;
    verifydata[0][0][2] = 0.0;
    verifydata[1][0][1] = 0.0;
    verifydata[1][0][2] = -1.0;
    const CPoint where[2] = {planposition(channel, 2, 3, 800.0, 600.0),
                             planposition(channel, 4, 2, 800.0, 600.0)};
    verifystate = 1;
    RecordingDC dc = paintmode(PLOT_MAP);
    // The scale of the computed arrows: the fastest surface velocity, 1 m/s, spans the distance
    // to the neighbouring arrow.
    const double pixels = velocityscale;
    EXPECT_NEAR(pixels, neighbourdistance(channel), 1.0);
    for (int n = 0; n < 2; n++) {
        const DrawElement* shaft = shaftfrom(dc, where[n]);
        ASSERT_NE(shaft, nullptr) << n;
        EXPECT_EQ(shaft->pen, (CPen{BLACK, 2}));
        EXPECT_NEAR(shaft->points[1].x - where[n].x, verifydata[n][0][1] * pixels, 1.0);
        EXPECT_NEAR(shaft->points[1].y - where[n].y, -verifydata[n][0][2] * pixels, 1.0);
    }

    verifystate = 2;
    dc = paintmode(PLOT_MAP);
    for (const DrawElement& e : dc.elements) {
        EXPECT_NE(e.pen.width, 2);
    }
}

// A measured profile 2e9 m off the grid (a position in other coordinates) and one with a
// speed of 1e12 m/s (other units) draw their arrows far off the window on their own side, not
// wrapped round to the other.
TEST(Vectors, MeasuredArrowsFarOff) {
    ASSERT_TRUE(build_plotchannel(straight_channel()));
    plotvar = 'V';
    setvelocity(znumber, 1.0, 0.0);
    verifystate = 1;
    nverify = 2;
    verifypos[0][0] = 2e9;
    verifypos[0][1] = 2e9;
    verifydata[0][0][1] = 0.5;
    verifydata[0][0][2] = 0.0;
    verifypos[1][0] = 5.0;
    verifypos[1][1] = 1.0;
    verifydata[1][0][1] = 1e12;
    verifydata[1][0][2] = 0.0;
    const RecordingDC dc = paintmode(PLOT_MAP);
    int thick = 0;
    int right = 0; // lines that reach far to the right: both arrows
    int up = 0;    // lines far above the window: the arrow of the far profile
    for (const DrawElement& e : dc.elements) {
        if (e.pen.width != 2) {
            continue;
        }
        thick++;
        bool farright = false;
        bool farup = true;
        for (const CPoint& p : e.points) {
            EXPECT_GE(p.x, 0);
            farright = farright || p.x > 500000;
            farup = farup && p.y < -500000;
        }
        right += farright ? 1 : 0;
        up += farup ? 1 : 0;
    }
    EXPECT_EQ(thick, 6) << "two arrows of three lines";
    EXPECT_EQ(right, 6);
    EXPECT_EQ(up, 3);
}
