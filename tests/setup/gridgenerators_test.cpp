// Plan-grid generators: the elliptic smoother with its attraction functions, the straightening
// of boundary lines and grid lines between fixed points, transfinite interpolation and the
// diagonal averaging. Expectations come from the geometry: a bilinear grid (straight, evenly
// divided lines) is what every interpolating generator must reproduce and what the smoothers
// must leave alone or converge to.
#include "common/arrays.h"
#include "common/control.h"
#include "common/grid.h"
#include "setup/setup.h"
#include "support/fixture.h"
#include "support/project.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

namespace {

// Rounding of a few dozen operations on coordinates of order 10 m.
constexpr double ROUNDOFF = 1e-11;

struct PlanPoint {
    double x;
    double y;
    double z; // bed level
};

// Corners of a quadrilateral (plan position and bed level) at (s, t) = (0,0), (1,0), (1,1), (0,1).
constexpr PlanPoint CORNERS[4] = {
    {0.0, 0.0, 1.0}, {10.0, 1.0, 2.0}, {12.0, 8.0, 3.0}, {-1.0, 6.0, 5.0}};

PlanPoint bilinear(double s, double t) {
    auto mix = [s, t](double v00, double v10, double v11, double v01) {
        return (1 - s) * (1 - t) * v00 + s * (1 - t) * v10 + s * t * v11 + (1 - s) * t * v01;
    };
    return {mix(CORNERS[0].x, CORNERS[1].x, CORNERS[2].x, CORNERS[3].x),
            mix(CORNERS[0].y, CORNERS[1].y, CORNERS[2].y, CORNERS[3].y),
            mix(CORNERS[0].z, CORNERS[1].z, CORNERS[2].z, CORNERS[3].z)};
}

PlanPoint bilinear_point(int i, int j) {
    return bilinear(static_cast<double>(i - 1) / (xnumber - 1),
                    static_cast<double>(j - 1) / (ynumber - 1));
}

PlanPoint point(int i, int j) {
    return {xc[i][j], yc[i][j], zc[i][j][1]};
}

void set_point(int i, int j, const PlanPoint& p) {
    xc[i][j] = p.x;
    yc[i][j] = p.y;
    zc[i][j][1] = p.z;
}

// A grid of X x Y points; its arrays come from the channel builder, its plan positions and bed
// levels are then laid as the bilinear grid of the quadrilateral.
void build_bilinear_grid(int points_i, int points_j) {
    Channel channel = straight_channel();
    channel.xnumber = points_i;
    channel.ynumber = points_j;
    channel.znumber = 4;
    ASSERT_TRUE(build_channel(channel));
    for (int i = 1; i <= xnumber; i++) {
        for (int j = 1; j <= ynumber; j++) {
            set_point(i, j, bilinear_point(i, j));
        }
    }
}

// A rectangle 16 m by 6 m of 9 x 7 points: spacing 2 m along i and 1 m along j.
void build_uniform_rectangle() {
    Channel channel = straight_channel();
    channel.xnumber = 9;
    channel.ynumber = 7;
    channel.znumber = 4;
    channel.length = 16.0;
    channel.width = 6.0;
    ASSERT_TRUE(build_channel(channel));
}

// Moves every interior point by a smooth but irregular amount, less than a third of the
// spacing of the grids here, so that no cell folds.
void disturb_interior() {
    for (int i = 2; i < xnumber; i++) {
        for (int j = 2; j < ynumber; j++) {
            xc[i][j] += 0.3 * std::sin(1.7 * i + 0.9 * j);
            yc[i][j] += 0.25 * std::cos(0.8 * i - 1.3 * j);
            zc[i][j][1] += 0.5 * std::sin(0.6 * i * j);
        }
    }
}

std::vector<PlanPoint> snapshot() {
    std::vector<PlanPoint> points;
    for (int i = 1; i <= xnumber; i++) {
        for (int j = 1; j <= ynumber; j++) {
            points.push_back(point(i, j));
        }
    }
    return points;
}

const PlanPoint& kept_point(const std::vector<PlanPoint>& points, int i, int j) {
    return points[static_cast<std::size_t>(i - 1) * ynumber + (j - 1)];
}

void expect_point(const PlanPoint& actual, const PlanPoint& expected, double tolerance,
                  const std::string& where) {
    EXPECT_NEAR(actual.x, expected.x, tolerance) << where;
    EXPECT_NEAR(actual.y, expected.y, tolerance) << where;
    EXPECT_NEAR(actual.z, expected.z, tolerance) << where;
}

std::string name(int i, int j) {
    char text[32];
    std::snprintf(text, sizeof text, "(%d, %d)", i, j);
    return text;
}

// Largest plan distance of the grid from the uniform rectangle of build_uniform_rectangle.
double distance_from_uniform() {
    double largest = 0.0;
    for (int i = 1; i <= xnumber; i++) {
        for (int j = 1; j <= ynumber; j++) {
            largest = std::max(largest, std::hypot(xc[i][j] - 2.0 * (i - 1), yc[i][j] - (j - 1)));
        }
    }
    return largest;
}

void add_nomove(int i, int j) {
    nnomove++;
    nomovei[nnomove] = i;
    nomovej[nnomove] = j;
}

// Point m of the straight piece from point a to point e, evenly divided.
PlanPoint between(const PlanPoint& a, const PlanPoint& e, double share) {
    return {a.x + share * (e.x - a.x), a.y + share * (e.y - a.y), a.z + share * (e.z - a.z)};
}

} // namespace

// ---- Elliptic generator ----

// On a uniform rectangle every second difference and every cross difference is zero: the grid
// already solves the generator's equations and no point moves.
TEST(GridElliptic, UniformGridStaysWhereItIs) {
    ProjectDir project;
    build_uniform_rectangle();
    const std::vector<PlanPoint> before = snapshot();
    gridelliptic();
    for (int i = 1; i <= xnumber; i++) {
        for (int j = 1; j <= ynumber; j++) {
            expect_point(point(i, j), kept_point(before, i, j), ROUNDOFF, name(i, j));
        }
    }
}

// With straight, evenly divided boundaries the solution of the elliptic equations without
// control functions is the uniform grid: repeated calls bring a disturbed interior back to it,
// closer after every call, while the boundary points and a NoMove point stay put.
TEST(GridElliptic, DisturbedGridConvergesToTheUniformGrid) {
    ProjectDir project;
    build_uniform_rectangle();
    disturb_interior();
    add_nomove(3, 5);
    const std::vector<PlanPoint> before = snapshot();
    // The NoMove point takes the place it has in the uniform grid, so that it is no obstacle.
    xc[3][5] = 4.0;
    yc[3][5] = 4.0;
    const double start = distance_from_uniform();
    ASSERT_GT(start, 0.1);
    double previous = start;
    for (int call = 1; call <= 12; call++) {
        gridelliptic();
        const double now = distance_from_uniform();
        EXPECT_LT(now, previous) << "call " << call;
        previous = now;
    }
    EXPECT_LT(previous, 1e-6 * start);
    for (int i = 1; i <= xnumber; i++) {
        for (const int j : {1, ynumber}) {
            expect_point(point(i, j), kept_point(before, i, j), 0.0, name(i, j));
        }
    }
    for (int j = 1; j <= ynumber; j++) {
        for (const int i : {1, xnumber}) {
            expect_point(point(i, j), kept_point(before, i, j), 0.0, name(i, j));
        }
    }
    EXPECT_EQ(xc[3][5], 4.0);
    EXPECT_EQ(yc[3][5], 4.0);
}

// An attraction to a grid line pulls the neighbouring lines towards it: the lines on its higher
// side move towards lower index, those on its lower side towards higher index; the other
// coordinate does not change on a rectangle.
TEST(GridElliptic, AttractionPullsLinesTowardsItsLine) {
    struct Case {
        int type; // 2: line i, 3: line j
        int line; // the attracting line
    };
    for (const Case c : {Case{2, 5}, Case{3, 4}}) {
        SCOPED_TRACE("attraction type " + std::to_string(c.type));
        ProjectDir project;
        build_uniform_rectangle();
        nattract = 1;
        Attract[1] = {c.type == 2 ? c.line : 0, c.type == 3 ? c.line : 0, c.type, 0.5, 0.3};
        const std::vector<PlanPoint> before = snapshot();
        gridelliptic();
        for (int i = 2; i < xnumber; i++) {
            for (int j = 2; j < ynumber; j++) {
                const int index = c.type == 2 ? i : j;
                const double along = c.type == 2 ? xc[i][j] - kept_point(before, i, j).x
                                                 : yc[i][j] - kept_point(before, i, j).y;
                const double across = c.type == 2 ? yc[i][j] - kept_point(before, i, j).y
                                                  : xc[i][j] - kept_point(before, i, j).x;
                EXPECT_NEAR(across, 0.0, ROUNDOFF) << name(i, j);
                if (index > c.line) {
                    EXPECT_LT(along, 0.0) << name(i, j);
                } else if (index < c.line) {
                    EXPECT_GT(along, 0.0) << name(i, j);
                }
            }
        }
    }
}

// The control functions: a point attraction in the i direction decays with the index distance
// from its point and changes sign across it; it is scaled by 1/h^2 of the mean spacing h.
TEST(GridElliptic, PointAttractionSetsTheControlFunction) {
    ProjectDir project;
    build_uniform_rectangle();
    nattract = 1;
    Attract[1] = {4, 3, 0, 2.0, 0.5};
    gridelliptic();
    // Coordinates span 0..16 m, so with 9 x 7 points the scale is 63 / 16^2.
    const double scale = 63.0 / 256.0;
    for (int i = 1; i <= xnumber; i++) {
        for (int j = 1; j <= ynumber; j++) {
            const double di = i - 4;
            const double r = std::hypot(di, j - 3.0);
            const double sign = di > 0 ? 1.0 : (di < 0 ? -1.0 : 0.0);
            EXPECT_NEAR(ellipticP[i][j], -2.0 * scale * sign * std::exp(-0.5 * r), 1e-12)
                << name(i, j);
            EXPECT_EQ(ellipticQ[i][j], 0.0) << name(i, j);
        }
    }
}

// Points of the two point lines at a block joint keep their places: their i-neighbours across
// the joint are not the points i-1 and i+1.
TEST(GridElliptic, BlockJointLinesStayInPlace) {
    ProjectDir project;
    ASSERT_TRUE(build_channel(branched_channel(3)));
    disturb_interior();
    const std::vector<PlanPoint> before = snapshot();
    gridelliptic();
    const int seam = MBfirst[1] + 1;
    bool moved = false;
    for (int i = 2; i < xnumber; i++) {
        for (int j = 2; j < ynumber; j++) {
            if (i == seam || i == seam - 1) {
                expect_point(point(i, j), kept_point(before, i, j), 0.0, name(i, j));
            } else {
                moved = moved || xc[i][j] != kept_point(before, i, j).x;
            }
        }
    }
    EXPECT_TRUE(moved);
}

// Neighbours that span no area (two NoMove points of a cross-section on top of each other)
// leave the elliptic equations of the point between them without a solution: that point stays,
// and no coordinate becomes NaN.
TEST(GridElliptic, PointWithoutAreaAroundItStays) {
    ProjectDir project;
    build_uniform_rectangle();
    add_nomove(4, 2);
    add_nomove(4, 4);
    xc[4][4] = xc[4][2];
    yc[4][4] = yc[4][2];
    const double xbefore = xc[4][3];
    const double ybefore = yc[4][3];
    gridelliptic();
    EXPECT_EQ(xc[4][3], xbefore);
    EXPECT_EQ(yc[4][3], ybefore);
    for (int i = 1; i <= xnumber; i++) {
        for (int j = 1; j <= ynumber; j++) {
            EXPECT_TRUE(std::isfinite(xc[i][j]) && std::isfinite(yc[i][j])) << name(i, j);
        }
    }
}

// ---- Boundary lines ----

// Each boundary line becomes the straight, evenly divided line between its corners; the
// interior is not touched and a second call changes nothing.
TEST(GridBoundary, BoundaryLinesBecomeStraightAndEven) {
    ProjectDir project;
    build_bilinear_grid(7, 6);
    // Boundary points off the line and off the even division; interior points anywhere.
    for (int i = 2; i < xnumber; i++) {
        xc[i][1] += 0.4 * std::sin(2.0 * i);
        yc[i][ynumber] -= 0.3 * std::cos(i);
        zc[i][1][1] += 0.2;
    }
    for (int j = 2; j < ynumber; j++) {
        yc[1][j] += 0.35 * std::sin(3.0 * j);
        xc[xnumber][j] -= 0.2 * j;
        zc[xnumber][j][1] -= 0.1 * j;
    }
    disturb_interior();
    const std::vector<PlanPoint> interior = snapshot();
    gridboundary();
    for (int i = 1; i <= xnumber; i++) {
        for (int j = 1; j <= ynumber; j++) {
            const bool boundary = i == 1 || i == xnumber || j == 1 || j == ynumber;
            expect_point(point(i, j), boundary ? bilinear_point(i, j) : kept_point(interior, i, j),
                         ROUNDOFF, name(i, j));
        }
    }
    const std::vector<PlanPoint> once = snapshot();
    gridboundary();
    for (int i = 1; i <= xnumber; i++) {
        for (int j = 1; j <= ynumber; j++) {
            expect_point(point(i, j), kept_point(once, i, j), ROUNDOFF, name(i, j));
        }
    }
}

// A NoMove point on a boundary line splits it into two straight, evenly divided pieces that
// meet at the point, on the side lines and on the end cross-sections alike.
TEST(GridBoundary, NoMovePointSplitsTheLine) {
    struct Case {
        int i;
        int j;
    };
    for (const Case c : {Case{4, 1}, Case{3, 6}, Case{1, 3}, Case{7, 4}}) {
        SCOPED_TRACE("NoMove point " + name(c.i, c.j));
        ProjectDir project;
        build_bilinear_grid(7, 6);
        add_nomove(c.i, c.j);
        const PlanPoint fixed = {xc[c.i][c.j] + 0.7, yc[c.i][c.j] - 0.4, zc[c.i][c.j][1] + 1.0};
        set_point(c.i, c.j, fixed);
        gridboundary();
        expect_point(point(c.i, c.j), fixed, 0.0, "the NoMove point");
        const bool along_i = c.j == 1 || c.j == ynumber;
        const int last = along_i ? xnumber : ynumber;
        const int split = along_i ? c.i : c.j;
        auto line_point = [&](int m) { return along_i ? point(m, c.j) : point(c.i, m); };
        auto corner = [&](int m) {
            return along_i ? bilinear_point(m, c.j) : bilinear_point(c.i, m);
        };
        for (int m = 2; m < split; m++) {
            expect_point(line_point(m),
                         between(corner(1), fixed, static_cast<double>(m - 1) / (split - 1)),
                         ROUNDOFF, "m = " + std::to_string(m));
        }
        for (int m = split + 1; m < last; m++) {
            expect_point(
                line_point(m),
                between(fixed, corner(last), static_cast<double>(m - split) / (last - split)),
                ROUNDOFF, "m = " + std::to_string(m));
        }
    }
}

// A side channel joined to the main channel's right side: the cross-sections linked to its
// seam cells keep their side points, the rest of the side is straightened between them, and
// no straight piece bridges the seam from the main channel into the side channel.
TEST(GridBoundary, BlockLinksAreFixedAndSeamsNotBridged) {
    ProjectDir project;
    ASSERT_TRUE(build_channel(branched_channel(3)));
    const std::vector<PlanPoint> built = snapshot();
    // Linked cross-sections 3..6 and free ones 7, 8 of the main channel knocked off the side.
    for (const int i : {4, 5, 7, 8}) {
        yc[i][1] += 0.3;
    }
    const std::vector<PlanPoint> before = snapshot();
    gridboundary();
    for (int i = 1; i <= xnumber; i++) {
        const bool linked = Pj1MB[i][0] != 0;
        expect_point(point(i, 1), linked ? kept_point(before, i, 1) : kept_point(built, i, 1),
                     ROUNDOFF, name(i, 1));
    }
    for (int i = 1; i <= xnumber; i++) {
        expect_point(point(i, ynumber), kept_point(built, i, ynumber), ROUNDOFF, name(i, ynumber));
    }
}

// ---- Transfinite interpolation ----

// On a grid whose lines are straight and evenly divided (the bilinear grid of a
// quadrilateral), every transfinite interpolation rebuilds the interior exactly.
TEST(GridTransfinite, BilinearGridIsReproduced) {
    struct Case {
        const char* name;
        void (*generate)();
    };
    for (const Case c : {Case{"transfinite_m", transfinite_m}, Case{"transfinite_i", transfinite_i},
                         Case{"transfinite_j", transfinite_j}}) {
        SCOPED_TRACE(c.name);
        ProjectDir project;
        build_bilinear_grid(8, 6);
        for (int i = 2; i < xnumber; i++) {
            for (int j = 2; j < ynumber; j++) {
                set_point(i, j, {100.0 * i, -50.0 * j, 7.0});
            }
        }
        c.generate();
        for (int i = 1; i <= xnumber; i++) {
            for (int j = 1; j <= ynumber; j++) {
                expect_point(point(i, j), bilinear_point(i, j), ROUNDOFF, name(i, j));
            }
        }
    }
}

// transfinite_i: a NoMove point of a cross-section splits it into two straight, evenly divided
// pieces meeting at that point; the other cross-sections become straight between their ends.
TEST(GridTransfinite, CrossSectionSplitsAtNoMovePoint) {
    ProjectDir project;
    build_bilinear_grid(6, 7);
    disturb_interior();
    add_nomove(3, 5);
    const PlanPoint fixed = point(3, 5);
    transfinite_i();
    expect_point(point(3, 5), fixed, 0.0, "the NoMove point");
    for (int m = 2; m < 5; m++) {
        expect_point(point(3, m),
                     between(bilinear_point(3, 1), fixed, static_cast<double>(m - 1) / 4.0),
                     ROUNDOFF, name(3, m));
    }
    expect_point(point(3, 6), between(fixed, bilinear_point(3, 7), 0.5), ROUNDOFF, name(3, 6));
    for (const int i : {2, 4, 5}) {
        for (int j = 1; j <= ynumber; j++) {
            expect_point(point(i, j), bilinear_point(i, j), ROUNDOFF, name(i, j));
        }
    }
}

// transfinite_j on a grid with a side channel joined at cross-sections 3..6 of the main
// channel's right side (seam after point line 9): on every longitudinal line the linked
// cross-sections, the one before them and the point lines on either side of the seam are fixed
// points, the points between them lie on straight, evenly divided pieces, and no piece bridges
// the seam.
TEST(GridTransfinite, LongitudinalLinesKeepBlockLinks) {
    ProjectDir project;
    ASSERT_TRUE(build_channel(branched_channel(3)));
    ASSERT_EQ(MBfirst[1], 9);
    const std::vector<PlanPoint> built = snapshot();
    for (int i = 2; i < xnumber; i++) {
        for (int j = 2; j < ynumber; j++) {
            if (i != 9 && i != 10) {
                xc[i][j] += 0.2 * std::sin(1.3 * i + j);
                yc[i][j] += 0.1 * std::cos(i - 0.7 * j);
            }
        }
    }
    const std::vector<PlanPoint> disturbed = snapshot();
    transfinite_j();
    struct Piece {
        int start;
        int end;
    };
    for (int j = 2; j < ynumber; j++) {
        for (int i = 2; i <= 6; i++) {
            expect_point(point(i, j), kept_point(disturbed, i, j), 0.0, name(i, j));
        }
        for (const Piece piece : {Piece{6, 9}, Piece{10, 12}}) {
            for (int m = piece.start + 1; m < piece.end; m++) {
                const PlanPoint expected = between(
                    kept_point(disturbed, piece.start, j), kept_point(disturbed, piece.end, j),
                    static_cast<double>(m - piece.start) / (piece.end - piece.start));
                expect_point(point(m, j), expected, ROUNDOFF, name(m, j));
            }
        }
        // The side channel's lines are straight and evenly divided: they come back as built.
        expect_point(point(11, j), kept_point(built, 11, j), ROUNDOFF, name(11, j));
    }
}

// ---- Diagonal averaging ----

// The mean of the four diagonal neighbours of a bilinear grid is the point itself: the grid is
// left as it is.
TEST(GridAverage, BilinearGridIsUnchanged) {
    ProjectDir project;
    build_bilinear_grid(7, 6);
    grid_average();
    for (int i = 1; i <= xnumber; i++) {
        for (int j = 1; j <= ynumber; j++) {
            expect_point(point(i, j), bilinear_point(i, j), ROUNDOFF, name(i, j));
        }
    }
}

// A disturbed interior is smoothed back to the bilinear grid of its boundary; boundary points
// and NoMove points keep their places exactly.
TEST(GridAverage, SmoothsTheInteriorAndKeepsBoundaryAndNoMovePoints) {
    ProjectDir project;
    build_bilinear_grid(7, 6);
    disturb_interior();
    add_nomove(4, 3);
    set_point(4, 3, bilinear_point(4, 3));
    const std::vector<PlanPoint> before = snapshot();
    grid_average();
    for (int i = 1; i <= xnumber; i++) {
        for (int j = 1; j <= ynumber; j++) {
            const bool kept =
                i == 1 || i == xnumber || j == 1 || j == ynumber || (i == 4 && j == 3);
            if (kept) {
                expect_point(point(i, j), kept_point(before, i, j), 0.0, name(i, j));
            } else {
                expect_point(point(i, j), bilinear_point(i, j), 1e-9, name(i, j));
            }
        }
    }
}

// ---- All generators ----

// Before the arrays exist there is no grid to move: every generator returns without touching
// anything.
TEST(GridGenerators, NothingHappensWithoutAGrid) {
    ProjectDir project;
    xnumber = 6;
    ynumber = 5;
    for (void (*generate)() :
         {gridboundary, gridelliptic, grid_average, transfinite_m, transfinite_j, transfinite_i}) {
        generate();
    }
    EXPECT_EQ(xc, nullptr);
}
