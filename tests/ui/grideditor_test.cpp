// The grid editor: its picture (transform, cells, scale bar, end cross-sections, NoMove
// points, attraction crosses, terrain points, labels) and the editing of the grid with the
// mouse (the pick rule, the drag, NoMove Points Mode).
#include "plotfixture.h"
#include "uitest.h"

#include "common/arrays.h"
#include "common/control.h"
#include "common/grid.h"
#include "common/runstate.h"
#include "common/uistate.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

namespace {
// The grid editor on a channel: the main window in view mode 4, the view 800 x 600 pixels.
struct Editor {
    explicit Editor(Channel channel = straight_channel()) {
        EXPECT_TRUE(build_channel(channel));
        gridready = 1;
        plotmode = PLOT_GRIDEDITOR;
    }
    ScriptedHost host;
    MainWindow window;
    RecordingDC paint() { return window.paint(); }
};

// A transform of the mouse tests: s pixels per metre, grid coordinates from (0, 0), no pan.
void settransform(double s) {
    plotwidth = 800.0;
    plotheight = 600.0;
    plotxmin = 0.0;
    plotymin = 0.0;
    gridscale = 1.0;
    lengthscale = s;
    xoffset[3] = yoffset[3] = 0.0;
}

// Client position (y downward) of grid point (i, j) under the transform of settransform.
CPoint clientpoint(int i, int j) {
    return {static_cast<int>(xc[i][j] * lengthscale),
            600 - static_cast<int>(yc[i][j] * lengthscale)};
}

CPoint offset(CPoint p, int dx, int dy) {
    return {p.x + dx, p.y + dy};
}

std::vector<DrawElement> polygonswith(const RecordingDC& dc, COLORREF colour) {
    std::vector<DrawElement> found;
    for (const DrawElement& e : drawnwith(dc, colour)) {
        if (e.kind == DrawElement::polygon) {
            found.push_back(e);
        }
    }
    return found;
}
} // namespace

// The scale bar of a grid whose points i, j >= 2 span 1000 m, in a window 600 pixels
// high. The larger extent fills the height; the box leaves out the first cross-section and
// the first longitudinal line, whose points may lie below and left of the picture.
TEST(GridEditorPicture, TransformAndScaleBar) {
    Channel channel = straight_channel();
    channel.length = 1250.0; // cross-sections 250 m apart: 250 .. 1250 m from i = 2
    Editor e(channel);
    const RecordingDC dc = e.paint();
    EXPECT_EQ(plotwidth, 800.0);
    EXPECT_EQ(plotheight, 600.0);
    EXPECT_EQ(plotxmin, 250.0);
    EXPECT_EQ(plotymin, 0.5);
    EXPECT_DOUBLE_EQ(lengthscale, 600.0 / (1000.0 + 1e-5));
    ASSERT_FALSE(dc.elements.empty());
    EXPECT_EQ(dc.elements.front().origin, (CPoint{0, -600}));

    // 300 m of three tenths of the height; 179.99999 pixels cut to 179.
    ASSERT_NE(dc.textat(20, -50), nullptr);
    EXPECT_EQ(dc.textat(20, -50)->text, " 300.0 m");
    EXPECT_NE(dc.lineat({10, -35}, {10, -30}), nullptr);
    EXPECT_NE(dc.lineat({10, -30}, {189, -30}), nullptr);
    EXPECT_NE(dc.lineat({189, -30}, {189, -35}), nullptr);

    // One black polygon per cell through its four corners; the first cross-section lies left
    // of the picture.
    const std::vector<DrawElement> cells = polygonswith(dc, BLACK);
    ASSERT_EQ(cells.size(), 20u);
    const DrawElement& first = cells.front();
    const double s = lengthscale;
    auto X = [s](double x) { return static_cast<int>((x - 250.0) * s); };
    auto Y = [s](double y) { return -static_cast<int>((y - 0.5) * s); };
    EXPECT_EQ(first.points,
              (std::vector<CPoint>{
                  {X(0.0), Y(0.0)}, {X(0.0), Y(0.5)}, {X(250.0), Y(0.5)}, {X(250.0), Y(0.0)}}));
    EXPECT_LT(first.points[0].x, 0);

    // The first cross-section red, the last green, through their points.
    const std::vector<DrawElement> red = drawnwith(dc, RED);
    ASSERT_EQ(red.size(), 1u);
    EXPECT_EQ(red[0].kind, DrawElement::polyline);
    EXPECT_EQ(red[0].points.size(), 5u);
    EXPECT_EQ(red[0].points[4], (CPoint{X(0.0), Y(2.0)}));
    const std::vector<DrawElement> green = drawnwith(dc, GREEN);
    ASSERT_EQ(green.size(), 1u);
    EXPECT_EQ(green[0].points[0], (CPoint{X(1250.0), Y(0.0)}));
}

// NoMove points as blue squares, attraction functions as crosses in the colour of their type
// (a record of an unknown type in the pen before it, one naming no grid point not at all), the
// mode line and the picked point.
TEST(GridEditorPicture, NoMovePointsAttractionsAndLines) {
    Editor e;
    nnomove = 1;
    nomovei[1] = 3;
    nomovej[1] = 2;
    nattract = 6;
    Attract[1] = {2, 2, 0, 1.0, 1.0};
    Attract[2] = {3, 3, 1, 1.0, 1.0};
    Attract[3] = {4, 4, 2, 1.0, 1.0};
    Attract[4] = {5, 5, 3, 1.0, 1.0};
    Attract[5] = {2, 5, 4, 1.0, 1.0};
    Attract[6] = {3, 500, 2, 1.0, 1.0}; // a line number typed beyond the grid
    nomovemode = 1;
    hitflag = 1;
    hiti = 4;
    hitj = 2;
    const RecordingDC dc = e.paint();

    const std::vector<DrawElement> squares = polygonswith(dc, BLUE);
    ASSERT_EQ(squares.size(), 1u);
    const CPoint p = grideditorpoint(xc[3][2], yc[3][2]);
    EXPECT_EQ(squares[0].points,
              (std::vector<CPoint>{
                  {p.x - 2, p.y - 2}, {p.x + 2, p.y - 2}, {p.x + 2, p.y + 2}, {p.x - 2, p.y + 2}}));
    struct Cross {
        int i, j;
        COLORREF colour;
    };
    const Cross crosses[] = {
        {2, 2, BLUE}, {3, 3, GREEN}, {4, 4, RED}, {5, 5, DARKRED}, {2, 5, DARKRED}};
    int lines = 0;
    for (const DrawElement& element : dc.elements) {
        lines += element.kind == DrawElement::line ? 1 : 0;
    }
    EXPECT_EQ(lines, 3 + 2 * 5); // the scale bar and two strokes per cross
    for (const Cross& c : crosses) {
        const CPoint q = grideditorpoint(xc[c.i][c.j], yc[c.i][c.j]);
        const DrawElement* stroke = dc.lineat({q.x - 5, q.y - 5}, {q.x + 5, q.y + 5});
        ASSERT_NE(stroke, nullptr) << c.i << " " << c.j;
        EXPECT_EQ(stroke->pen.colour, c.colour) << c.i << " " << c.j;
        EXPECT_NE(dc.lineat({q.x + 5, q.y - 5}, {q.x - 5, q.y + 5}), nullptr);
    }
    ASSERT_NE(dc.textat(10, -10), nullptr);
    EXPECT_EQ(dc.textat(10, -10)->text, "NoMovePoint Mode: 1");
    EXPECT_EQ(dc.textat(10, -10)->textcolour, RED);
    ASSERT_NE(dc.textat(10, -30), nullptr);
    EXPECT_EQ(dc.textat(10, -30)->text, "Hit 4 2 ");
    EXPECT_EQ(dc.textat(10, -30)->textcolour, RGB(255, 0, 255));

    // Without NoMove points no blue pen is taken up: a cross of an unknown type drawn first
    // keeps the green pen of the last cross-section.
    nnomove = 0;
    nattract = 1;
    Attract[1] = {2, 5, 4, 1.0, 1.0};
    const RecordingDC plain = e.paint();
    EXPECT_TRUE(polygonswith(plain, BLUE).empty());
    const CPoint q = grideditorpoint(xc[2][5], yc[2][5]);
    const DrawElement* stroke = plain.lineat({q.x - 5, q.y - 5}, {q.x + 5, q.y + 5});
    ASSERT_NE(stroke, nullptr);
    EXPECT_EQ(stroke->pen.colour, GREEN);
}

// Terrain points as diamonds, every geointerval-th, in five classes of level between the
// lowest and the highest of the points drawn.
TEST(GridEditorPicture, TerrainPointsByLevel) {
    Editor e;
    const double levels[] = {0.0, 1.0, 2.5, 4.5, 6.5, 10.0, 99.0};
    ngeodata = 6;
    xg = static_cast<double*>(std::calloc(8, sizeof(double)));
    yg = static_cast<double*>(std::calloc(8, sizeof(double)));
    zg = static_cast<double*>(std::calloc(8, sizeof(double)));
    for (int n = 1; n <= 6; n++) {
        xg[n] = 1.0 + n;
        yg[n] = 1.0;
        zg[n] = levels[n - 1];
    }
    showgeodata = 1;
    geointerval = 1;
    RecordingDC dc = e.paint();
    const COLORREF classes[] = {RED, RED, LIGHTRED, GREEN, CYAN, BLUE};
    std::vector<DrawElement> diamonds;
    for (const DrawElement& element : dc.elements) {
        if (element.kind == DrawElement::polygon && element.pen.colour != BLACK) {
            diamonds.push_back(element);
        }
    }
    ASSERT_EQ(diamonds.size(), 6u);
    for (int n = 1; n <= 6; n++) {
        const CPoint p = grideditorpoint(xg[n], yg[n]);
        EXPECT_EQ(diamonds[n - 1].points[0], (CPoint{p.x, p.y - 2})) << n;
        EXPECT_EQ(diamonds[n - 1].pen.colour, classes[n - 1]) << n;
    }
    geointerval = 4; // points 1 and 5
    dc = e.paint();
    int drawn = 0;
    for (const DrawElement& element : dc.elements) {
        drawn += element.kind == DrawElement::polygon && element.pen.colour != BLACK ? 1 : 0;
    }
    EXPECT_EQ(drawn, 2);
    showgeodata = 0;
    dc = e.paint();
    EXPECT_EQ(dc.count(DrawElement::polygon), 20);
}

// Line numbers every fifth grid line, every tenth on more than 100 cross-sections, at the
// top-left corner of the point (j = 1 only on a channel of 5 points).
void expectlinenumbers(int sections, const std::vector<int>& labelled, int count) {
    Channel channel = straight_channel();
    channel.xnumber = sections;
    channel.znumber = 3;
    Editor e(channel);
    linenumbers = 1;
    const RecordingDC dc = e.paint();
    int labels = 0;
    for (const DrawElement& element : dc.elements) {
        if (element.kind == DrawElement::textline && element.text[0] == '(') {
            labels++;
            EXPECT_EQ(element.textcolour, GREEN);
        }
    }
    EXPECT_EQ(labels, count);
    for (int i : labelled) {
        const CPoint p = grideditorpoint(xc[i][1], yc[i][1]);
        const DrawElement* text = dc.textat(p.x, p.y);
        ASSERT_NE(text, nullptr) << i;
        EXPECT_EQ(text->text, std::string("(").append(std::to_string(i)).append(",1)"));
    }
}

TEST(GridEditorPicture, LineNumbersEveryFifthLine) {
    expectlinenumbers(100, {1, 6, 11, 96}, 20);
}

TEST(GridEditorPicture, LineNumbersEveryTenthLine) {
    expectlinenumbers(101, {1, 11, 21, 101}, 11);
}

// A press picks a grid point closer than 5 pixels in x and in y; the first in the order i,
// then j, wins where points lie within the tolerance of each other. Each press redraws.
TEST(GridEditing, PressPicksTheFirstPointWithinFivePixels) {
    Editor e;
    settransform(100.0); // points 200 pixels apart along i, 50 across
    struct Case {
        int dx, dy;
        bool hit;
    };
    const Case cases[] = {{0, 0, true},  {4, 4, true},  {-4, -4, true}, {4, -4, true},
                          {5, 0, false}, {0, 5, false}, {-5, 0, false}, {0, -5, false}};
    for (const Case& c : cases) {
        hitflag = 1;
        hiti = hitj = 0;
        const int requests = e.window.view.invalidations;
        const CPoint press = offset(clientpoint(3, 3), c.dx, c.dy);
        e.window.view.OnLButtonDown(0, press);
        EXPECT_EQ(hitflag, c.hit ? 1 : 0) << c.dx << " " << c.dy;
        EXPECT_EQ(hiti, c.hit ? 3 : 0) << c.dx << " " << c.dy;
        EXPECT_EQ(downx, press.x);
        EXPECT_EQ(downy, press.y);
        EXPECT_EQ(e.window.view.invalidations, requests + 1);
    }
    // Point (4, 2) moved next to (3, 4), then (3, 5) too: (3, 4) is taken each time.
    xc[4][2] = xc[3][4] + 0.01;
    yc[4][2] = yc[3][4] + 0.01;
    e.window.view.OnLButtonDown(0, offset(clientpoint(3, 4), 2, 0));
    EXPECT_EQ(hiti, 3);
    EXPECT_EQ(hitj, 4);
    xc[3][5] = xc[3][4];
    yc[3][5] = yc[3][4] - 0.02;
    e.window.view.OnLButtonDown(0, clientpoint(3, 5));
    EXPECT_EQ(hiti, 3);
    EXPECT_EQ(hitj, 4);
}

// The release moves the picked point by the mouse's travel over gridscale x lengthscale:
// 10 pixels to the right and 20 lower at 2 x 0.5 move it 10 m along x and -20 m along y. Only
// the point moves; a release where the press was leaves it and ends the pick.
TEST(GridEditing, DragMovesThePointByThePixelOffsetOverTheScale) {
    Channel channel = straight_channel();
    channel.length = 100.0; // points 20 m apart along x, 10 m across
    channel.width = 40.0;
    Editor e(channel);
    settransform(0.5);
    gridscale = 2.0;
    const CPoint press = {static_cast<int>(xc[3][3]), 600 - static_cast<int>(yc[3][3])};
    const double x = xc[3][3];
    const double y = yc[3][3];
    const double bed = zc[3][3][1];
    const double area = planarea[3][3];
    e.window.view.OnLButtonDown(0, press);
    ASSERT_EQ(hitflag, 1);
    const int requests = e.window.view.invalidations;
    e.window.view.OnLButtonUp(0, offset(press, 10, 20));
    EXPECT_DOUBLE_EQ(xc[3][3], x + 10.0);
    EXPECT_DOUBLE_EQ(yc[3][3], y - 20.0);
    EXPECT_EQ(zc[3][3][1], bed);
    EXPECT_EQ(planarea[3][3], area);
    EXPECT_EQ(xc[3][4], 40.0);
    EXPECT_EQ(hitflag, 0);
    EXPECT_EQ(e.window.view.invalidations, requests + 1);

    // A second release without a pick does nothing.
    e.window.view.OnLButtonUp(0, offset(press, 50, 50));
    EXPECT_DOUBLE_EQ(xc[3][3], x + 10.0);
    EXPECT_EQ(e.window.view.invalidations, requests + 1);

    // Press and release at one place: the point stays, the Hit line goes.
    settransform(100.0);
    const CPoint still = clientpoint(2, 2);
    const double x2 = xc[2][2];
    e.window.view.OnLButtonDown(0, still);
    e.window.view.OnLButtonUp(0, still);
    EXPECT_EQ(xc[2][2], x2);
    EXPECT_EQ(hitflag, 0);
}

// While a calculation runs it reads the grid: the release moves nothing and says why. Before
// the editor has a length scale no travel can be measured.
TEST(GridEditing, NoMoveOfAPointWhileACalculationRuns) {
    Editor e;
    settransform(100.0);
    const CPoint press = clientpoint(3, 3);
    const double x = xc[3][3];
    e.window.view.OnLButtonDown(0, press);
    SedimentBusy = 1;
    e.window.view.OnLButtonUp(0, offset(press, 30, 0));
    EXPECT_EQ(xc[3][3], x);
    EXPECT_EQ(hitflag, 0);
    EXPECT_EQ(get_statustext(), "Grid point not moved: a calculation is running");
    SedimentBusy = 0;

    settransform(0.0);
    e.window.view.OnLButtonDown(0, {static_cast<int>(0), 600});
    ASSERT_EQ(hitflag, 1);
    e.window.view.OnLButtonUp(0, {40, 600});
    EXPECT_TRUE(std::isfinite(xc[hiti][hitj]));
}

// In NoMove Points Mode a press on a grid point appends it (also a point already listed)
// until the list holds 2000 points; the release moves nothing and the Hit line stays.
TEST(GridEditing, NoMoveModeAppendsPointsUpTo2000) {
    Editor e;
    settransform(100.0);
    e.window.command(ID_DEFINE_NOMOVE);
    ASSERT_EQ(nomovemode, 1);
    const double x = xc[3][3];
    for (int n = 1; n <= 2; n++) {
        e.window.view.OnLButtonDown(0, clientpoint(3, 3));
        EXPECT_EQ(nnomove, n);
        EXPECT_EQ(nomovei[n], 3);
        EXPECT_EQ(nomovej[n], 3);
        e.window.view.OnLButtonUp(0, offset(clientpoint(3, 3), 40, 0));
        EXPECT_EQ(xc[3][3], x);
        EXPECT_EQ(hitflag, 1);
    }
    e.window.view.OnLButtonDown(0, {700, 10}); // no grid point there
    EXPECT_EQ(nnomove, 2);
    EXPECT_EQ(hitflag, 0);

    nnomove = 1999;
    e.window.view.OnLButtonDown(0, clientpoint(2, 4));
    EXPECT_EQ(nnomove, 2000);
    EXPECT_EQ(nomovei[2000], 2);
    EXPECT_EQ(nomovej[2000], 4);
    e.window.view.OnLButtonDown(0, clientpoint(4, 2));
    EXPECT_EQ(nnomove, 2000);
    EXPECT_EQ(hitflag, 1);
    EXPECT_EQ(hiti, 4);
    EXPECT_EQ(nomovei[2001], 0);
}

// The mouse edits only the grid editor; NoMove Points Mode switches in every mode, the line
// numbers only in the grid editor. Each that acts redraws at once.
TEST(GridEditing, ModesOfTheHandlersAndCommands) {
    Editor e;
    settransform(100.0);
    plotmode = PLOT_MAP;
    int requests = e.window.view.invalidations;
    e.window.view.OnLButtonDown(0, clientpoint(3, 3));
    EXPECT_EQ(hitflag, 0);
    EXPECT_EQ(downx, 0);
    e.window.command(ID_VIEW_LINENUMBERS);
    EXPECT_EQ(linenumbers, 0);
    EXPECT_EQ(e.window.view.invalidations, requests);
    e.window.command(ID_DEFINE_NOMOVE);
    EXPECT_EQ(nomovemode, 1);
    EXPECT_EQ(e.window.view.invalidations, requests + 1);
    e.window.command(ID_DEFINE_NOMOVE);
    EXPECT_EQ(nomovemode, 0);

    plotmode = PLOT_GRIDEDITOR;
    requests = e.window.view.invalidations;
    e.window.command(ID_VIEW_LINENUMBERS);
    EXPECT_EQ(linenumbers, 1);
    e.window.command(ID_VIEW_LINENUMBERS);
    EXPECT_EQ(linenumbers, 0);
    EXPECT_EQ(e.window.view.invalidations, requests + 2);
}
