// Aids to reading a long reach in the plan view: Scale > Fit (Home) puts the whole grid
// centred into the window, so that the zoom about the window's centre then stays on the reach,
// and the velocity arrows are thinned to what the picture can show, one arrow per stride of
// cells along each grid direction, so that they never merge into a solid band.
#include "plotfixture.h"
#include "uitest.h"

#include "common/arrays.h"
#include "common/control.h"
#include "common/grid.h"
#include "common/uistate.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <vector>

namespace {

constexpr int WIDTH = 800;
constexpr int HEIGHT = 600;

// A reach 4000 m long and 50 m wide: 401 cross-sections of 26 points, as long rivers are
// gridded; at the plan view's scale 1 its cells are 1.5 pixels long and 1.5 pixels wide.
Channel long_reach() {
    Channel channel = straight_channel();
    channel.xnumber = 401;
    channel.ynumber = 26;
    channel.znumber = 3;
    channel.length = 4000.0;
    channel.width = 50.0;
    return channel;
}

// The bounding box of every polygon of the picture (the grid cells of the letter g).
CRect polygonbox(const RecordingDC& dc) {
    CRect box{INT_MAX, INT_MAX, INT_MIN, INT_MIN};
    for (const DrawElement& e : dc.elements) {
        if (e.kind != DrawElement::polygon) {
            continue;
        }
        for (const CPoint& p : e.points) {
            box.left = std::min(box.left, p.x);
            box.top = std::min(box.top, p.y);
            box.right = std::max(box.right, p.x);
            box.bottom = std::max(box.bottom, p.y);
        }
    }
    return box;
}

// The start points of the arrows' shafts: the lines of the arrows' green pen come three to an
// arrow, the shaft first.
std::vector<CPoint> arrowcentres(const RecordingDC& dc) {
    std::vector<CPoint> centres;
    std::vector<DrawElement> lines;
    for (const DrawElement& e : drawnwith(dc, GREEN)) {
        if (e.kind == DrawElement::line) {
            lines.push_back(e);
        }
    }
    for (std::size_t n = 0; n + 2 < lines.size(); n += 3) {
        centres.push_back(lines[n].points[0]);
    }
    return centres;
}

void setvelocity(double u) {
    blacklines = 0;
    for (int i = 2; i <= xnumber; i++) {
        for (int j = 2; j <= ynumber; j++) {
            for (int k = 0; k <= znumber; k++) {
                xvel[i][j][k] = u;
            }
        }
    }
}

} // namespace

// Fit shows the whole grid, centred, filling the window in its tighter direction to the margin;
// PgUp afterwards keeps the middle of the reach at the middle of the window.
TEST(PlanViewFit, WholeGridCentredAndZoomStaysOnIt) {
    ScriptedHost host;
    MainWindow window; // before the channel: its view lays the plot state's start values
    ASSERT_TRUE(build_plotchannel(long_reach()));
    plotvar = 'g';
    paintmode(PLOT_MAP); // the window of the last paint: 800 x 600
    fitplanview();
    const CRect box = polygonbox(paintmode(PLOT_MAP));
    // Inside the window (y upward negative: -600..0), centred to a pixel each way.
    EXPECT_GE(box.left, 0);
    EXPECT_LE(box.right, WIDTH);
    EXPECT_GE(box.top, -HEIGHT);
    EXPECT_LE(box.bottom, 0);
    EXPECT_NEAR(box.left, WIDTH - box.right, 2);
    EXPECT_NEAR(box.top + HEIGHT, -box.bottom, 2);
    // The reach is far longer than wide: its length takes 90 % of the width.
    EXPECT_NEAR(box.right - box.left, 0.9 * WIDTH, 2);

    // Enlarge about the window's centre: the reach stays centred and grows by 1.3.
    plotmode = PLOT_MAP;
    window.command(ID_SCALE_ENLARGE);
    const CRect zoomed = polygonbox(paintmode(PLOT_MAP));
    EXPECT_NEAR(0.5 * (zoomed.left + zoomed.right), 0.5 * WIDTH, 2);
    EXPECT_NEAR(0.5 * (zoomed.top + zoomed.bottom), -0.5 * HEIGHT, 2);
    EXPECT_NEAR(zoomed.bottom - zoomed.top, 1.3 * (box.bottom - box.top), 3);
}

// Home sends Scale > Fit; in the map view the command fits the grid, after a pan and a zoom
// that had put it out of the window.
TEST(PlanViewFit, HomeKeyAndMenuItem) {
    ScriptedHost host;
    MainWindow window;
    ASSERT_TRUE(build_plotchannel(long_reach()));
    EXPECT_EQ(window.frame.translateaccelerator(0, VK_HOME), ID_SCALE_FIT);
    plotvar = 'g';
    paintmode(PLOT_MAP);
    mapscalex = mapscaley = 7.0;
    xoffset[0] = -3.0;
    yoffset[0] = 2.0;
    plotmode = PLOT_MAP;
    window.command(ID_SCALE_FIT);
    const CRect box = polygonbox(paintmode(PLOT_MAP));
    EXPECT_NEAR(box.left, WIDTH - box.right, 2);
    EXPECT_NEAR(box.right - box.left, 0.9 * WIDTH, 2);
}

// The arrows of a long reach stand apart: no two arrow centres closer than 12 pixels along a
// grid direction, one arrow per stride from every part of the reach; zoomed in, the same
// length of reach shows more of them. A grid whose cells lie far apart keeps an arrow in every
// cell.
TEST(PlanViewArrows, ThinnedToWhatThePictureShows) {
    ASSERT_TRUE(build_plotchannel(long_reach()));
    setvelocity(1.0);
    plotvar = 'V';
    paintmode(PLOT_MAP);
    fitplanview();
    const std::vector<CPoint> centres = arrowcentres(paintmode(PLOT_MAP));
    ASSERT_FALSE(centres.empty());
    // 400 x 25 cells drawn 1.8 pixels apart at this fit: far fewer arrows than cells, still
    // spread over the whole reach.
    EXPECT_LT(centres.size(), 400u * 25u / 20u);
    int xlow = INT_MAX, xhigh = INT_MIN;
    for (std::size_t a = 0; a < centres.size(); a++) {
        xlow = std::min(xlow, centres[a].x);
        xhigh = std::max(xhigh, centres[a].x);
        for (std::size_t b = a + 1; b < centres.size(); b++) {
            const int dx = std::abs(centres[a].x - centres[b].x);
            const int dy = std::abs(centres[a].y - centres[b].y);
            EXPECT_FALSE(dx < 11 && dy < 11) << "arrows at " << centres[a].x << " " << centres[a].y
                                             << " and " << centres[b].x << " " << centres[b].y;
        }
    }
    EXPECT_GT(xhigh - xlow, 0.8 * WIDTH);

    // Four times enlarged, about the middle: a quarter of the reach fills the width, with
    // about as many arrows as the whole reach had.
    mapscalex *= 4.0;
    mapscaley *= 4.0;
    xoffset[0] = 0.5 - 4.0 * (0.5 - xoffset[0]);
    yoffset[0] = 0.5 - 4.0 * (0.5 - yoffset[0]);
    int shown = 0;
    for (const CPoint& c : arrowcentres(paintmode(PLOT_MAP))) {
        shown += c.x >= 0 && c.x <= WIDTH && c.y >= -HEIGHT && c.y <= 0 ? 1 : 0;
    }
    EXPECT_GT(shown, static_cast<int>(centres.size()) / 2);
}

TEST(PlanViewArrows, EveryCellOfACoarseGrid) {
    ASSERT_TRUE(build_plotchannel(straight_channel()));
    setvelocity(0.5);
    plotvar = 'V';
    const std::vector<CPoint> centres = arrowcentres(paintmode(PLOT_MAP));
    EXPECT_EQ(centres.size(), static_cast<std::size_t>((xnumber - 1) * (ynumber - 1)));
}

namespace {

// The arrows of a picture: shaft from the centre to the tip, the green lines three to an arrow.
struct Arrow {
    CPoint centre, tip;
    double length() const { return std::hypot(tip.x - centre.x, tip.y - centre.y); }
};

std::vector<Arrow> arrowsof(const RecordingDC& dc) {
    std::vector<DrawElement> lines;
    for (const DrawElement& e : drawnwith(dc, GREEN)) {
        if (e.kind == DrawElement::line) {
            lines.push_back(e);
        }
    }
    std::vector<Arrow> arrows;
    for (std::size_t n = 0; n + 2 < lines.size(); n += 3) {
        arrows.push_back({lines[n].points[0], lines[n].points[1]});
    }
    return arrows;
}

// Smallest distance from an arrow's centre to that of another arrow.
double nearestneighbour(const std::vector<Arrow>& arrows, std::size_t a) {
    double nearest = 1e300;
    for (std::size_t b = 0; b < arrows.size(); b++) {
        if (b != a) {
            nearest = std::min(nearest, std::hypot(arrows[a].centre.x - arrows[b].centre.x,
                                                   arrows[a].centre.y - arrows[b].centre.y));
        }
    }
    return nearest;
}

} // namespace

// A long reach fitted into the window: the fastest arrow spans about the distance to its
// neighbour and none runs beyond it, whether the water runs along the reach or, in one
// cross-section, across it; no arrow leaves the reach along its banks. (At a fifth of the
// window's height an arrow ran across ten of its neighbours and past the end of the reach.)
TEST(PlanViewArrows, LongestSpansTheDistanceToItsNeighbour) {
    ASSERT_TRUE(build_plotchannel(long_reach()));
    setvelocity(1.0);
    for (int j = 2; j <= ynumber; j++) {
        for (int k = 0; k <= znumber; k++) {
            xvel[201][j][k] = 0.0;
            yvel[201][j][k] = 1.5; // a cross-current, the fastest water of the reach
        }
    }
    plotvar = 'g';
    paintmode(PLOT_MAP);
    fitplanview();
    const CRect reach = polygonbox(paintmode(PLOT_MAP));
    plotvar = 'V';
    const std::vector<Arrow> arrows = arrowsof(paintmode(PLOT_MAP));
    ASSERT_GT(arrows.size(), 10u);
    double longest = 0.0;
    double spacing = 1e300; // between arrows along the reach
    for (std::size_t a = 0; a < arrows.size(); a++) {
        const Arrow& arrow = arrows[a];
        const double nearest = nearestneighbour(arrows, a);
        spacing = std::min(spacing, nearest);
        EXPECT_LE(arrow.length(), nearest + 1.5)
            << "arrow at " << arrow.centre.x << " " << arrow.centre.y;
        longest = std::max(longest, arrow.length());
        if (arrow.tip.x != arrow.centre.x) { // along the reach
            EXPECT_GE(arrow.tip.y, reach.top - 1);
            EXPECT_LE(arrow.tip.y, reach.bottom + 1);
            EXPECT_LE(arrow.tip.x, reach.right + 1);
        }
    }
    // The cross-current spans the narrower of the distances to the neighbours, here the
    // reach's width (one arrow across), the current along the reach two thirds of it.
    EXPECT_GE(longest, 0.8 * std::min(spacing, static_cast<double>(reach.bottom - reach.top)));
}

// Zoomed into the middle of the reach, the arrows of the cells outside the window are left out
// and those that run out of it end at its edge.
TEST(PlanViewArrows, ClippedToThePicture) {
    ASSERT_TRUE(build_plotchannel(long_reach()));
    setvelocity(1.0);
    for (int i = 2; i <= xnumber; i++) {
        for (int j = 2; j <= ynumber; j++) {
            for (int k = 0; k <= znumber; k++) {
                yvel[i][j][k] = 0.8; // running out of the window's top and bottom when enlarged
            }
        }
    }
    plotvar = 'V';
    paintmode(PLOT_MAP);
    fitplanview();
    mapscalex *= 40.0;
    mapscaley *= 40.0;
    xoffset[0] = 0.5 - 40.0 * (0.5 - xoffset[0]);
    yoffset[0] = 0.5 - 40.0 * (0.5 - yoffset[0]);
    vectorscale = 40.0; // arrows far longer than the window is high
    const RecordingDC dc = paintmode(PLOT_MAP);
    const std::vector<Arrow> arrows = arrowsof(dc);
    ASSERT_FALSE(arrows.empty());
    int reachingtheedge = 0;
    for (const DrawElement& e : drawnwith(dc, GREEN)) {
        for (const CPoint& p : e.points) {
            EXPECT_GE(p.x, 0);
            EXPECT_LE(p.x, WIDTH);
            EXPECT_GE(p.y, -HEIGHT);
            EXPECT_LE(p.y, 0);
        }
    }
    for (const Arrow& arrow : arrows) {
        reachingtheedge +=
            arrow.tip.y == -HEIGHT || arrow.tip.y == 0 || arrow.tip.x == WIDTH ? 1 : 0;
        // Shortened along its own direction: still at 0.8 across for 1.0 along.
        if (arrow.length() > 20.0) {
            EXPECT_NEAR(static_cast<double>(arrow.centre.y - arrow.tip.y) /
                            (arrow.tip.x - arrow.centre.x),
                        0.8, 0.05);
        }
    }
    EXPECT_GT(reachingtheedge, 0);
}

// The arrow scale stands beside the scale bar with the legend off: a black arrow of a round
// speed no faster than the fastest water, as long as an arrow of that speed, and the speed.
TEST(PlanViewArrows, ScaleWithoutTheLegend) {
    ASSERT_TRUE(build_plotchannel(straight_channel()));
    setvelocity(1.37);
    plotvar = 'V';
    showlegend = 0;
    for (double factor : {1.0, 2.0}) {
        vectorscale = factor;
        const RecordingDC dc = paintmode(PLOT_MAP);
        const int length = static_cast<int>(10 + 1.0 * velocityscale * factor) - 10;
        ASSERT_GT(length, 10);
        const DrawElement* shaft = dc.lineat({10, -70}, {10 + length, -70});
        ASSERT_NE(shaft, nullptr) << factor;
        EXPECT_EQ(shaft->pen.colour, BLACK);
        const DrawElement* speed = dc.textat(20, -90);
        ASSERT_NE(speed, nullptr);
        EXPECT_EQ(speed->text, "1 m/s");
        // An arrow of the fastest water is 1.37 times the scale's.
        const std::vector<Arrow> arrows = arrowsof(dc);
        ASSERT_FALSE(arrows.empty());
        EXPECT_NEAR(arrows.front().length(), 1.37 * length, 1.5);
    }
}
