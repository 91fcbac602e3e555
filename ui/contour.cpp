// Contour lines of a scalar field over a plane of nodes (plan view, cross-section, longitudinal
// profile). Each cell of the plane is cut by its diagonal from (p, q-1) to (p-1, q) into a
// lower and an upper triangle; over a triangle the field is taken as linear between its three
// nodes, so a contour line of value h crosses an edge at the point where linear interpolation
// between the edge's end values gives h, and runs straight through the triangle to the other
// edge that h crosses. A line is traced triangle by triangle from a start edge: open lines
// start on the boundary of the plane and end where they reach it again; closed lines (a hill
// or a hollow inside the plane) are found by a scan of the interior and end where they began.
// Every triangle a line passes is marked, so that each line is traced once per value. The
// traced points are drawn as cubic Bezier segments, which smooth the polygon of crossings.
#include "ui/ui.h"

#include "common/arrays.h"
#include "common/control.h"
#include "common/uistate.h"

#include <algorithm>
#include <cmath>

namespace {
// Automatic contour values: the fractions of the range of the field.
constexpr double AUTOMATIC_FRACTIONS[CONTOUR_CLASSES] = {0.05, 0.2, 0.35, 0.5, 0.65, 0.8, 0.95};
// From this many contour values on, the colours would repeat: every line is drawn black.
constexpr int BLACK_CONTOURS = 8;
// Points of one traced line and steps of its tracing; a line is cut there.
constexpr int LINE_POINTS = 999;
constexpr int LINE_STEPS = 1000;
// Cubic segments of one poly-Bezier at most; the rest of a longer line is a polyline.
constexpr int BEZIER_SEGMENTS = 300;
// Keeps the crossing on an edge whose two values are equal at the edge's first node.
constexpr double EQUAL_VALUES = 1e-30;

// Triangles of a cell and the edges of a triangle: a-c and b-c to the third corner c, and the
// diagonal a-b, a = (p, q-1), b = (p-1, q); c = (p-1, q-1) in the lower triangle, (p, q) in
// the upper.
enum Triangle { LOWER = 0, UPPER = 1 };
enum class Edge { ac, bc, ab };

struct Node {
    int p, q;
};

struct State {
    int p, q;
    Triangle triangle;
    Edge entry;
};

Node corner_a(int p, int q) {
    return {p, q - 1};
}
Node corner_b(int p, int q) {
    return {p - 1, q};
}
Node corner_c(int p, int q, Triangle triangle) {
    return triangle == LOWER ? Node{p - 1, q - 1} : Node{p, q};
}

double nodevalue(Node node) {
    return plotwork[node.p][node.q];
}

// A node whose value or screen position is not finite (a cell of a diverged calculation, a
// level without a value) has nothing to interpolate: no line crosses an edge that ends there,
// so lines stop at the edges of such a region instead of running through it.
bool valued(const NodePlane& plane, Node node) {
    return std::isfinite(nodevalue(node)) && std::isfinite(plane.x(node.p, node.q)) &&
           std::isfinite(plane.y(node.p, node.q));
}

// The contour value h crosses the edge between two nodes with values: it lies between their
// values, the ends included.
bool crosses(double h, const NodePlane& plane, Node from, Node to) {
    if (!valued(plane, from) || !valued(plane, to)) {
        return false;
    }
    const double v1 = nodevalue(from);
    const double v2 = nodevalue(to);
    return std::min(v1, v2) <= h && h <= std::max(v1, v2);
}

// The two ends of an edge of a triangle, in the direction in which the crossing point is
// measured: a-c from c to a, the diagonal from a to b, b-c from b to c.
void edgeends(const State& state, Edge edge, Node& from, Node& to) {
    const Node a = corner_a(state.p, state.q);
    const Node b = corner_b(state.p, state.q);
    const Node c = corner_c(state.p, state.q, state.triangle);
    switch (edge) {
    case Edge::ac:
        from = c;
        to = a;
        break;
    case Edge::ab:
        from = a;
        to = b;
        break;
    case Edge::bc:
        from = b;
        to = c;
        break;
    }
}

bool edgecrosses(double h, const NodePlane& plane, const State& state, Edge edge) {
    Node from{};
    Node to{};
    edgeends(state, edge, from, to);
    return crosses(h, plane, from, to);
}

// The point of the entry edge at which linear interpolation gives h, in whole pixels; false
// when it has no place (end values or positions too far apart for a double).
bool crossingpoint(double h, const NodePlane& plane, const State& state, CPoint& point) {
    Node from{};
    Node to{};
    edgeends(state, state.entry, from, to);
    const double vfrom = nodevalue(from);
    const double vto = nodevalue(to);
    double s = std::fabs(h - vfrom) / (std::fabs(vto - vfrom) + EQUAL_VALUES);
    s = std::clamp(s, 0.0, 1.0);
    const double x = plane.x(from.p, from.q) + s * (plane.x(to.p, to.q) - plane.x(from.p, from.q));
    const double y = plane.y(from.p, from.q) + s * (plane.y(to.p, to.q) - plane.y(from.p, from.q));
    return pixelpoint(x, y, point);
}

int& mark(int p, int q, Triangle triangle) {
    return plotpoints[p][q][triangle];
}

// Finds the first edge, in the order of the search, that h crosses and whose triangle is not
// marked: the boundary edges around the plane first (so that open lines are traced from one
// end), then the interior cells. Marks the triangle found.
bool findstart(double h, const NodePlane& plane, InteriorScan scan, State& start) {
    const int P = plane.P;
    const int Q = plane.Q;
    auto take = [&](State candidate) {
        if (mark(candidate.p, candidate.q, candidate.triangle) != 0 ||
            !edgecrosses(h, plane, candidate, candidate.entry)) {
            return false;
        }
        mark(candidate.p, candidate.q, candidate.triangle) = 1;
        start = candidate;
        return true;
    };
    for (int p = 2; p <= P; p++) { // bottom boundary q = 1
        if (take({p, 2, LOWER, Edge::ac})) {
            return true;
        }
    }
    for (int q = 2; q <= Q; q++) { // right boundary p = P
        if (take({P, q, UPPER, Edge::ac})) {
            return true;
        }
    }
    for (int p = P; p >= 2; p--) { // top boundary q = Q
        if (take({p, Q, UPPER, Edge::bc})) {
            return true;
        }
    }
    for (int q = Q; q >= 2; q--) { // left boundary p = 1
        if (take({2, q, LOWER, Edge::bc})) {
            return true;
        }
    }
    auto interior = [&](int p, int q) {
        for (Triangle triangle : {LOWER, UPPER}) {
            if (take({p, q, triangle, Edge::ac}) || take({p, q, triangle, Edge::bc})) {
                return true;
            }
        }
        return false;
    };
    if (scan == InteriorScan::qouter) {
        for (int q = 3; q <= Q - 1; q++) {
            for (int p = 3; p <= P - 1; p++) {
                if (interior(p, q)) {
                    return true;
                }
            }
        }
    } else {
        for (int p = 3; p <= P - 1; p++) {
            for (int q = 3; q <= Q - 1; q++) {
                if (interior(p, q)) {
                    return true;
                }
            }
        }
    }
    return false;
}

// Traces the line from its start triangle into points; returns the number of points.
int traceline(double h, const NodePlane& plane, const State& start, CPoint* points) {
    const int P = plane.P;
    const int Q = plane.Q;
    State state = start;
    int npoints = 0;
    bool stop = false;
    for (int step = 0; step < LINE_STEPS; step++) {
        const bool first = step == 0;
        if (!crossingpoint(h, plane, state, points[npoints])) {
            break;
        }
        npoints++;
        if (stop) {
            break;
        }
        // A triangle passed before: this line joins one already traced (or itself); it goes
        // on to the next crossing and ends there.
        if (mark(state.p, state.q, state.triangle) != 0 && !first) {
            stop = true;
        }
        mark(state.p, state.q, state.triangle) = 1;

        // The line leaves the triangle through the other edge that h crosses.
        const Edge order[3][2] = {{Edge::ab, Edge::bc}, {Edge::ac, Edge::ab}, {Edge::ac, Edge::bc}};
        const Edge* candidates = order[static_cast<int>(state.entry)];
        Edge exit;
        if (edgecrosses(h, plane, state, candidates[0])) {
            exit = candidates[0];
        } else if (edgecrosses(h, plane, state, candidates[1])) {
            exit = candidates[1];
        } else {
            break;
        }

        // Into the neighbouring triangle across the exit edge; an edge on the boundary of the
        // plane makes its crossing the last point.
        if (exit == Edge::ab) {
            state = {state.p, state.q, state.triangle == LOWER ? UPPER : LOWER, Edge::ab};
        } else if (state.triangle == LOWER && exit == Edge::ac) { // side on grid line q-1
            state = {state.p, state.q - 1, UPPER, Edge::bc};
            stop = stop || state.q == 1;
        } else if (state.triangle == UPPER && exit == Edge::ac) { // side on grid line p
            state = {state.p + 1, state.q, LOWER, Edge::bc};
            stop = stop || state.p == P + 1;
        } else if (state.triangle == LOWER) { // exit b-c, side on grid line p-1
            state = {state.p - 1, state.q, UPPER, Edge::ac};
            stop = stop || state.p == 1;
        } else { // upper triangle, exit b-c, side on grid line q
            state = {state.p, state.q + 1, LOWER, Edge::ac};
            stop = stop || state.q == Q + 1;
        }
        if (state.p < 1 || state.q < 1 || state.p > P + 1 || state.q > Q + 1) {
            break;
        }
        // Back in the start triangle: the next crossing closes the line.
        if (!first && state.p == start.p && state.q == start.q &&
            state.triangle == start.triangle) {
            stop = true;
        }
        if (npoints == LINE_POINTS) {
            break;
        }
    }
    return npoints;
}

// Draws a traced line: cubic segments through the points as far as they go in threes, the
// rest (2 to 4 points) as a polyline. A metafile for the clipboard takes straight segments
// through the same points instead of the curves.
void drawline(CDC* pDC, const CPoint* points, int npoints) {
    if (npoints < 2) {
        return;
    }
    int segments = (npoints - 1 + 2) / 3; // smallest m with 3 m + 1 >= n
    segments = std::min(segments, BEZIER_SEGMENTS);
    const int curvepoints = 3 * (segments - 1) + 1;
    if (clipboardcopy == 1) {
        pDC->MoveTo(points[0].x, points[0].y);
        for (int n = 0; n < curvepoints; n++) {
            pDC->LineTo(points[n].x, points[n].y);
        }
    } else {
        pDC->PolyBezier(points, curvepoints);
    }
    const int rest = curvepoints - 1;
    pDC->MoveTo(points[rest].x, points[rest].y);
    pDC->Polyline(points + rest, npoints - rest);
}

// Whether the valued nodes of the plane hold more than one value. Over a field without a
// range (a concentration of 0 everywhere) every edge would count as crossed by a contour
// value equal to the field's value, and the lines would fill the plane.
bool hasrange(const NodePlane& plane) {
    bool found = false;
    double lowest = 0.0;
    double highest = 0.0;
    for (int p = 1; p <= plane.P; p++) {
        for (int q = 1; q <= plane.Q; q++) {
            const Node node{p, q};
            if (!valued(plane, node)) {
                continue;
            }
            const double v = nodevalue(node);
            if (!found) {
                lowest = highest = v;
                found = true;
            }
            lowest = std::min(lowest, v);
            highest = std::max(highest, v);
        }
    }
    return found && highest > lowest;
}

CPen classpen(int k, int penwidth) {
    return CPen{CONTOUR_COLOURS[k], penwidth};
}
} // namespace

void setcontourvalues(const ContourRange& range) {
    if (contourmode > 0) {
        // The user's values as they stand; the table holds CONTOUR_VALUES of them.
        ncontour = std::min(contourmode, CONTOUR_VALUES);
        return;
    }
    // A range wider than the largest double (values near +-1.8e308) is split the other way.
    const double spread = range.hi - range.lo;
    for (int k = 0; k < CONTOUR_CLASSES; k++) {
        const double f = AUTOMATIC_FRACTIONS[k];
        contourvalue[k] =
            std::isfinite(spread) ? range.lo + f * spread : (1.0 - f) * range.lo + f * range.hi;
    }
    ncontour = CONTOUR_CLASSES;
}

void drawcontours(CDC* pDC, const NodePlane& plane, InteriorScan scan, int linelimit,
                  int penwidth) {
    if (plotwork == nullptr || plotpoints == nullptr || plane.P < 2 || plane.Q < 2 ||
        !hasrange(plane)) {
        return;
    }
    CPoint points[LINE_POINTS];
    for (int k = 0; k < ncontour; k++) {
        const double h = contourvalue[k];
        for (int p = 0; p <= plane.P + 1; p++) {
            for (int q = 0; q <= plane.Q + 1; q++) {
                plotpoints[p][q][LOWER] = 0;
                plotpoints[p][q][UPPER] = 0;
            }
        }
        const bool black = ncontour >= BLACK_CONTOURS || blacklines == 1;
        pDC->SelectPen(black ? CPen{BLACK, penwidth} : classpen(k, penwidth));
        for (int line = 0; line < linelimit; line++) {
            State start{};
            if (!findstart(h, plane, scan, start)) {
                break;
            }
            drawline(pDC, points, traceline(h, plane, start, points));
        }
    }
}

void drawcontourlegend(CDC* pDC, int penwidth) {
    pDC->SetTextColor(BLACK);
    pDC->TextOut(10, -240, "Legend");
    for (int k = CONTOUR_CLASSES - 1; k >= 0; k--) {
        const int y = -120 - 15 * k;
        pDC->SetTextColor(CONTOUR_COLOURS[k]);
        pDC->SelectPen(classpen(k, penwidth));
        pDC->MoveTo(10, y);
        pDC->LineTo(50, y);
        printnumbers(plotlabel, PLOTLABEL_SIZE, "%lf", contourvalue[k]);
        pDC->TextOut(55, y - 7, plotlabel);
    }
}
