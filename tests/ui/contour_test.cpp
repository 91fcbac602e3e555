// Contour lines over planes of nodes set by hand: lines of linear fields (straight, parallel,
// crossing every edge where linear interpolation gives the value), closed lines, the drawing
// of short and long lines, the automatic values, the pens and the legend.
#include "plotfixture.h"

#include "common/arrays.h"
#include "common/control.h"
#include "common/uistate.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <functional>
#include <vector>

namespace {
constexpr int PLANE_SIZE = 12; // the largest plane of these tests, in nodes each way

// The painters' node table and triangle marks, for planes up to PLANE_SIZE nodes each way.
void allocateplane() {
    const std::size_t side = PLANE_SIZE + 3;
    ASSERT_TRUE((allocate_field<double, 2>(plotwork, {side, side})));
    ASSERT_TRUE((allocate_field<int, 3>(plotpoints, {side, side, 2})));
}

// A plane of P x Q nodes with values value(p, q) and screen positions (spacing p, -spacing q).
NodePlane makeplane(int P, int Q, const std::function<double(int, int)>& value,
                    double spacing = 100.0) {
    NodePlane plane(P, Q);
    for (int p = 1; p <= P; p++) {
        for (int q = 1; q <= Q; q++) {
            plotwork[p][q] = value(p, q);
            plane.place(p, q, spacing * p, -spacing * q);
        }
    }
    return plane;
}

void usercontours(std::initializer_list<double> values) {
    contourmode = static_cast<int>(values.size());
    int n = 0;
    for (double value : values) {
        contourvalue[n++] = value;
    }
}

// A traced line as drawn: the points of its curve and of the polyline of its rest.
struct Line {
    COLORREF colour;
    std::vector<CPoint> points;
};

// The lines of a recording: each starts with its Bezier curve (if any) and ends with the
// polyline of its rest, which every line of two points or more has.
std::vector<Line> lines(const RecordingDC& dc) {
    std::vector<Line> drawn;
    std::vector<CPoint> pending;
    for (const DrawElement& e : dc.elements) {
        if (e.kind == DrawElement::bezier) {
            pending = e.points;
        } else if (e.kind == DrawElement::polyline) {
            Line line{e.pen.colour, pending};
            if (!pending.empty()) {
                EXPECT_EQ(pending.back(), e.points.front()) << "the rest starts at the curve's end";
                line.points.pop_back();
            }
            line.points.insert(line.points.end(), e.points.begin(), e.points.end());
            drawn.push_back(line);
            pending.clear();
        }
    }
    return drawn;
}

RecordingDC draw(const NodePlane& plane, InteriorScan scan = InteriorScan::qouter,
                 int linelimit = 100) {
    setcontourvalues(ContourRange{});
    RecordingDC dc;
    drawcontours(&dc, plane, scan, linelimit, 1);
    return dc;
}
} // namespace

// A field linear in p: every line is the straight grid-parallel line where the field has its
// value, from the bottom boundary to the top one, one line per value.
TEST(Contours, LinearFieldGivesStraightParallelLines) {
    allocateplane();
    const NodePlane plane = makeplane(6, 4, [](int p, int q) { return 1.0 * p; });
    const double values[] = {1.5, 2.5, 4.25};
    usercontours({1.5, 2.5, 4.25});
    for (InteriorScan scan : {InteriorScan::qouter, InteriorScan::pouter}) {
        const std::vector<Line> drawn = lines(draw(plane, scan));
        ASSERT_EQ(drawn.size(), 3u);
        for (int k = 0; k < 3; k++) {
            EXPECT_EQ(drawn[k].colour, CONTOUR_COLOURS[k]);
            // At 100 pixels per unit of p: x = 100 times the value, on every point.
            for (const CPoint& point : drawn[k].points) {
                EXPECT_EQ(point.x, static_cast<int>(100.0 * values[k])) << k;
            }
            // From the bottom boundary (q = 1) to the top one (q = 4): on every grid line q,
            // and on the diagonal of each cell between them.
            ASSERT_EQ(drawn[k].points.size(), 7u);
            for (int n = 0; n < 7; n += 2) {
                EXPECT_EQ(drawn[k].points[n].y, -100 - 50 * n) << k;
            }
            for (int n = 1; n < 7; n += 2) {
                EXPECT_LT(drawn[k].points[n].y, drawn[k].points[n - 1].y) << k;
                EXPECT_GT(drawn[k].points[n].y, drawn[k].points[n + 1].y) << k;
            }
        }
    }
}

// A field linear in both directions: every crossing lies on the straight line p + 2 q = h,
// where linear interpolation along each edge gives h (up to the truncation to pixels).
TEST(Contours, CrossingsWhereLinearInterpolationGivesTheValue) {
    allocateplane();
    const NodePlane plane = makeplane(8, 6, [](int p, int q) { return p + 2.0 * q; });
    usercontours({6.3, 9.5, 13.75});
    const double values[] = {6.3, 9.5, 13.75};
    const std::vector<Line> drawn = lines(draw(plane));
    ASSERT_EQ(drawn.size(), 3u);
    for (int k = 0; k < 3; k++) {
        ASSERT_GE(drawn[k].points.size(), 3u);
        for (const CPoint& point : drawn[k].points) {
            // x = 100 p, y = -100 q: p + 2 q = x / 100 - 2 y / 100; truncation moves a point by
            // less than a pixel in x and in y.
            const double h = point.x / 100.0 - 2.0 * point.y / 100.0;
            EXPECT_NEAR(h, values[k], 0.03) << k;
        }
        // The line runs from one boundary of the plane to another.
        const CPoint first = drawn[k].points.front();
        const CPoint last = drawn[k].points.back();
        auto onboundary = [](CPoint point) {
            return point.x <= 100 || point.x >= 800 || point.y >= -100 || point.y <= -600;
        };
        EXPECT_TRUE(onboundary(first)) << k;
        EXPECT_TRUE(onboundary(last)) << k;
    }
}

// A hill inside the plane: its contour line is closed, found by the interior scan, and ends
// with the point it began with.
TEST(Contours, ClosedLineEndsWhereItBegan) {
    allocateplane();
    auto hill = [](int p, int q) { return -((p - 5.0) * (p - 5.0) + (q - 4.0) * (q - 4.0)); };
    for (InteriorScan scan : {InteriorScan::qouter, InteriorScan::pouter}) {
        const NodePlane plane = makeplane(9, 7, hill);
        usercontours({-2.5});
        const std::vector<Line> drawn = lines(draw(plane, scan));
        ASSERT_EQ(drawn.size(), 1u);
        const std::vector<CPoint>& points = drawn[0].points;
        EXPECT_EQ(points.front(), points.back());
        EXPECT_GT(points.size(), 8u);
        // Every point lies near the circle of radius sqrt(2.5) grid spacings round the top.
        for (const CPoint& point : points) {
            const double radius = std::hypot(point.x / 100.0 - 5.0, -point.y / 100.0 - 4.0);
            EXPECT_GT(radius, 1.0);
            EXPECT_LT(radius, 2.0);
        }
    }
}

// Lines of 2 and 4 points are straight segments; from 5 points on, cubic segments through the
// points in threes and the rest as a polyline; a metafile for the clipboard takes straight
// segments through the same points.
TEST(Contours, ShortAndLongLines) {
    allocateplane();
    struct Case {
        int Q;             // a line along p = 1.5 crosses Q - 1 cells: 2 (Q - 1) + 1 points
        int beziercount;   // points of the curve (0: none)
        int polylinecount; // points of the rest
    };
    const Case cases[] = {{2, 0, 3}, {3, 4, 2}, {4, 4, 4}, {5, 7, 3}, {6, 10, 2}};
    usercontours({1.5});
    for (const Case& c : cases) {
        const NodePlane plane = makeplane(2, c.Q, [](int p, int q) { return 1.0 * p; });
        clipboardcopy = 0;
        RecordingDC dc = draw(plane);
        const std::vector<DrawElement> curves = drawnof(dc, DrawElement::bezier);
        const std::vector<DrawElement> rests = drawnof(dc, DrawElement::polyline);
        ASSERT_EQ(rests.size(), 1u) << c.Q;
        EXPECT_EQ(rests[0].points.size(), static_cast<std::size_t>(c.polylinecount)) << c.Q;
        EXPECT_EQ(curves.size(), c.beziercount > 0 ? 1u : 0u) << c.Q;
        if (c.beziercount > 0) {
            EXPECT_EQ(curves[0].points.size(), static_cast<std::size_t>(c.beziercount));
        }

        clipboardcopy = 1;
        RecordingDC copy = draw(plane);
        EXPECT_EQ(copy.count(DrawElement::bezier), 0);
        const std::vector<DrawElement> segments = drawnof(copy, DrawElement::line);
        // A move to the first point, then a line to each point of the curve, the first one
        // included.
        const std::size_t curvepoints = c.beziercount > 0 ? c.beziercount : 1;
        ASSERT_EQ(segments.size(), curvepoints) << c.Q;
        if (c.beziercount > 0) {
            for (std::size_t n = 1; n < curvepoints; n++) {
                EXPECT_EQ(segments[n].points[0], curves[0].points[n - 1]);
                EXPECT_EQ(segments[n].points[1], curves[0].points[n]);
            }
        }
        EXPECT_EQ(drawnof(copy, DrawElement::polyline)[0].points, rests[0].points);
    }
    clipboardcopy = 0;
}

// A line that only cuts a corner of the plane has two points: one straight segment. Both
// corners' lines are found, the one that starts in the corner cell (P, Q) too.
TEST(Contours, CornerLines) {
    allocateplane();
    const NodePlane plane = makeplane(
        3, 3, [](int p, int q) { return (p == 1 && q == 1) || (p == 3 && q == 3) ? 1.0 : 0.0; });
    usercontours({0.5});
    const std::vector<Line> drawn = lines(draw(plane));
    ASSERT_EQ(drawn.size(), 2u);
    // Bottom boundary first: the corner (1, 1), halfway along its two edges.
    EXPECT_EQ(drawn[0].points, (std::vector<CPoint>{{150, -100}, {100, -150}}));
    // Then the right boundary: the corner (3, 3).
    EXPECT_EQ(drawn[1].points, (std::vector<CPoint>{{300, -250}, {250, -300}}));
}

// A plateau equal to the contour value (everywhere but one corner) crosses every edge on it:
// lines are traced until the marks or the line limit stop them, and the drawing ends. A field
// without any range draws nothing (below).
TEST(Contours, PlateauAtTheValueEnds) {
    allocateplane();
    const NodePlane plane =
        makeplane(6, 5, [](int p, int q) { return p == 6 && q == 5 ? 0.0 : 1.0; });
    usercontours({1.0, 2.0});
    const RecordingDC dc = draw(plane, InteriorScan::qouter, 4);
    const std::vector<Line> drawn = lines(dc);
    EXPECT_GE(drawn.size(), 1u);
    EXPECT_LE(drawn.size(), 4u);
    for (const Line& line : drawn) {
        EXPECT_LE(line.points.size(), 999u);
        EXPECT_EQ(line.colour, CONTOUR_COLOURS[0]); // the value 2 finds no line
    }
}

// A value that touches a node crosses both edges that meet there.
TEST(Contours, ValueAtANodeCrossesBothEdges) {
    allocateplane();
    const NodePlane plane = makeplane(3, 3, [](int p, int q) { return 1.0 * p; });
    usercontours({2.0});
    const std::vector<Line> drawn = lines(draw(plane));
    ASSERT_GE(drawn.size(), 1u);
    bool atnode = false;
    for (const Line& line : drawn) {
        for (const CPoint& point : line.points) {
            EXPECT_EQ(point.x, 200);
            atnode = atnode || point == CPoint{200, -100};
        }
    }
    EXPECT_TRUE(atnode);
}

TEST(Contours, AutomaticValues) {
    contourmode = 0;
    ContourRange range;
    for (double value : {0.4, 1.0, 0.0, 0.7}) {
        range.add(value);
    }
    setcontourvalues(range);
    EXPECT_EQ(ncontour, 7);
    const double expected[] = {0.05, 0.2, 0.35, 0.5, 0.65, 0.8, 0.95};
    for (int k = 0; k < 7; k++) {
        EXPECT_NEAR(contourvalue[k], expected[k], 1e-15);
    }
    // Without any active cell the start values of the range give 9e7 down to -9e7.
    setcontourvalues(ContourRange{});
    const double empty[] = {9e7, 6e7, 3e7, 0.0, -3e7, -6e7, -9e7};
    for (int k = 0; k < 7; k++) {
        EXPECT_NEAR(contourvalue[k], empty[k], 1e-6);
    }
    // User values stand as they are; a count beyond the table is held to it.
    usercontours({3.0, 1.0});
    setcontourvalues(range);
    EXPECT_EQ(ncontour, 2);
    EXPECT_EQ(contourvalue[0], 3.0);
    EXPECT_EQ(contourvalue[1], 1.0);
    contourmode = CONTOUR_VALUES + 5;
    setcontourvalues(range);
    EXPECT_EQ(ncontour, CONTOUR_VALUES);
}

// Eight values or more, or black lines asked for, draw every line black.
TEST(Contours, BlackLines) {
    allocateplane();
    const NodePlane plane = makeplane(10, 3, [](int p, int q) { return 1.0 * p; });
    struct Case {
        int values;
        int black;
        bool allblack;
    };
    const Case cases[] = {{7, 0, false}, {8, 0, true}, {7, 1, true}, {3, 1, true}};
    for (const Case& c : cases) {
        contourmode = c.values;
        for (int k = 0; k < c.values; k++) {
            contourvalue[k] = 1.5 + k;
        }
        blacklines = c.black;
        const std::vector<Line> drawn = lines(draw(plane));
        ASSERT_EQ(drawn.size(), static_cast<std::size_t>(c.values));
        for (int k = 0; k < c.values; k++) {
            EXPECT_EQ(drawn[k].colour, c.allblack ? BLACK : CONTOUR_COLOURS[k]) << c.values;
        }
    }
    blacklines = 0;
}

// The legend lists the first seven stored values in their class colours, whatever the count.
TEST(Contours, Legend) {
    usercontours({0.5, 1.0, 1.5, 2.0, 2.5, 3.0, 3.5, 4.0});
    RecordingDC dc;
    drawcontourlegend(&dc, 2);
    const DrawElement* heading = dc.textat(10, -240);
    ASSERT_NE(heading, nullptr);
    EXPECT_EQ(heading->text, "Legend");
    EXPECT_EQ(heading->textcolour, BLACK);
    for (int k = 0; k < 7; k++) {
        const int y = -120 - 15 * k;
        const DrawElement* row = dc.lineat({10, y}, {50, y});
        ASSERT_NE(row, nullptr) << k;
        EXPECT_EQ(row->pen, (CPen{CONTOUR_COLOURS[k], 2}));
        const DrawElement* value = dc.textat(55, y - 7);
        ASSERT_NE(value, nullptr) << k;
        char text[32];
        std::snprintf(text, sizeof text, "%lf", 0.5 * (k + 1));
        EXPECT_EQ(value->text, text);
        EXPECT_EQ(value->textcolour, CONTOUR_COLOURS[k]);
    }
    EXPECT_EQ(dc.texts().size(), 8u);
    // Rows from the top down: the seventh value first.
    EXPECT_EQ(dc.texts()[1], "3.500000");
}

// A field without a range (a concentration of 0 everywhere) draws no line: every edge would
// count as crossed by the value it holds, automatic values and the user's alike.
TEST(Contours, FieldWithoutRangeDrawsNoLine) {
    allocateplane();
    const NodePlane plane = makeplane(6, 5, [](int, int) { return 0.0; });
    contourmode = 0;
    EXPECT_TRUE(draw(plane).elements.empty());
    usercontours({-1.0, 0.0, 1.0});
    EXPECT_TRUE(draw(plane).elements.empty());
    contourmode = 0;
}
