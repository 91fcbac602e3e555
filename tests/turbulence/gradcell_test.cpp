// Cell gradients: exact for linear fields on skewed and sloping grids, one-sided differences at
// walls and at the ends of the grid, the vertical component along the column, and both argument
// orders.
#include "common/arrays.h"
#include "common/grid.h"
#include "equations/coupling_state.h"
#include "setup/setup.h"
#include "support/fixture.h"
#include "turbulence/turbulence.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

using coupling::cell_centre;

// Relative round-off of a sum of a few products of metric values and field differences.
constexpr double ROUNDOFF = 1e-11;

struct Linear {
    double x, y, z, constant; // gradient (unit per m) and value at the origin
    double at(int i, int j, int k) const {
        const coupling::Point c = cell_centre(i, j, k);
        return constant + x * c.x + y * c.y + z * c.z;
    }
};

void build(const Channel& channel) {
    clearpointers();
    ASSERT_TRUE(build_channel(channel));
}

// Fills the interior cells by the function; the ghost cells stay zero, so that a gradient that
// reads beyond the first or last cell shows.
template <class Value> void fill_interior(double*** field, Value value) {
    for (int i = 0; i <= xnumber + 1; i++) {
        for (int j = 0; j <= ynumber + 1; j++) {
            for (int k = 0; k <= znumber + 1; k++) {
                const bool interior =
                    i >= 2 && i <= xnumber && j >= 2 && j <= ynumber && k >= 2 && k <= znumber;
                field[i][j][k] = interior ? value(i, j, k) : 0.0;
            }
        }
    }
}

Channel even_skewed_channel() {
    Channel channel = skewed_channel();
    channel.unevenlayers = false;
    return channel;
}

// On a grid of parallelepipeds (oblique cross-sections, sloping bed, even layers) the chain
// rule with the face area vectors is exact for any linear field, in every cell: the one-sided
// differences at the ends of the grid are exact too. With layers that grow upwards the cells are
// no longer parallelepipeds, but a field that varies only horizontally is constant along each
// vertical column, and the horizontal components stay exact while the vertical one is zero.
TEST(CellGradient, LinearFieldsAreExactOnSkewedGrids) {
    struct Case {
        std::string name;
        Channel channel;
        Linear field;
    };
    const Case cases[] = {
        {"straight box", straight_channel(), {0.3, -0.7, 1.9, 2.0}},
        {"oblique sections, sloping bed, even layers",
         even_skewed_channel(),
         {0.3, -0.7, 1.9, 2.0}},
        {"oblique sections, sloping bed, uneven layers, horizontal field",
         skewed_channel(),
         {0.3, -0.7, 0.0, 2.0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        build(c.channel);
        fill_interior(xvel, [&c](int i, int j, int k) { return c.field.at(i, j, k); });
        const double expected[3] = {c.field.x, c.field.y, c.field.z};
        const double scale = std::fabs(c.field.x) + std::fabs(c.field.y) + std::fabs(c.field.z);
        for (int i = 2; i <= xnumber; i++) {
            for (int j = 2; j <= ynumber; j++) {
                for (int k = 2; k <= znumber; k++) {
                    for (int d = GRAD_X; d <= GRAD_Z; d++) {
                        EXPECT_NEAR(gradcell(xvel, d, i, j, k), expected[d - 1], ROUNDOFF * scale)
                            << "cell " << i << " " << j << " " << k << " direction " << d;
                        EXPECT_EQ(gradcell2(xvel, i, j, k, d), gradcell(xvel, d, i, j, k));
                    }
                }
            }
        }
    }
}

// Directions other than x, y and z have no component.
TEST(CellGradient, OtherDirectionsGiveZero) {
    build(straight_channel());
    fill_interior(xvel, [](int i, int j, int k) { return 1.0 * i + 2.0 * j + 3.0 * k; });
    for (const int direction : {0, 4, -1}) {
        EXPECT_EQ(gradcell(xvel, direction, 3, 3, 3), 0.0) << direction;
        EXPECT_EQ(gradcell2(xvel, 3, 3, 3, direction), 0.0) << direction;
    }
}

// A wall face, or the first or last cell of a direction, turns the central difference into the
// one-sided difference away from the wall or into the grid; a wall on the low face or the first
// cell wins over the other side. On the box channel (cells 2 m by 0.5 m by 0.25 m) a field
// quadratic in the cell index n tells the three differences apart: forward
// (f(n+1) - f(n)) / h, backward (f(n) - f(n-1)) / h, central (f(n+1) - f(n-1)) / (2 h).
TEST(CellGradient, WallsAndGridEndsTakeOneSidedDifferences) {
    build(straight_channel()); // cells 2..6 along x (2 m), 2..5 across (0.5 m), 2..5 up (0.25 m)
    enum class Kind { forward, backward, central };
    struct Case {
        std::string name;
        int direction; // GRAD_X, GRAD_Y, GRAD_Z
        int index;     // of the cell along that direction (the other two are 3)
        int flag;      // wall flag of the cell in that direction
        Kind kind;
    };
    const Case cases[] = {
        {"interior cell", GRAD_X, 4, 0, Kind::central},
        {"wall on the low face of an interior cell", GRAD_X, 4, 1, Kind::forward},
        {"wall on the high face of an interior cell", GRAD_X, 4, -1, Kind::backward},
        {"first cell", GRAD_X, 2, 0, Kind::forward},
        {"first cell with a wall on its high face", GRAD_X, 2, -1, Kind::forward},
        {"last cell", GRAD_X, 6, 0, Kind::backward},
        {"bank on the low side", GRAD_Y, 3, 1, Kind::forward},
        {"bank on the high side", GRAD_Y, 3, -1, Kind::backward},
        {"last point of the cross-section", GRAD_Y, 5, 0, Kind::backward},
        {"bed cell", GRAD_Z, 2, 0, Kind::forward},
        {"wall above a cell", GRAD_Z, 3, -1, Kind::backward},
        {"surface cell", GRAD_Z, 5, 0, Kind::backward},
    };
    const double spacing[3] = {2.0, 0.5, 0.25}; // m
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        int cell[3] = {3, 3, 3};
        cell[c.direction - 1] = c.index;
        const int d = c.direction;
        auto value = [d](int i, int j, int k) {
            const int n = d == GRAD_X ? i : (d == GRAD_Y ? j : k);
            return 1.0 * n * n;
        };
        fill_interior(xvel, value);
        int*** flags[3] = {wallflagi, wallflagj, wallflagk};
        flags[d - 1][cell[0]][cell[1]][cell[2]] = c.flag;
        const double h = spacing[d - 1];
        const double n = c.index;
        double expected = 0.0;
        switch (c.kind) {
        case Kind::forward:
            expected = ((n + 1) * (n + 1) - n * n) / h;
            break;
        case Kind::backward:
            expected = (n * n - (n - 1) * (n - 1)) / h;
            break;
        case Kind::central:
            expected = ((n + 1) * (n + 1) - (n - 1) * (n - 1)) / (2.0 * h);
            break;
        }
        EXPECT_NEAR(gradcell(xvel, d, cell[0], cell[1], cell[2]), expected,
                    ROUNDOFF * std::fabs(expected));
        flags[d - 1][cell[0]][cell[1]][cell[2]] = 0;
    }
}

// A grid of a single cross-section has one cell along x: the difference reaches into the ghost
// cell downstream, 2 (f(3) - f(2)) over two cell lengths.
TEST(CellGradient, SingleCellTakesTheForwardDifference) {
    Channel channel = straight_channel();
    channel.xnumber = 2; // one cell, 10 m long
    build(channel);
    for (int j = 0; j <= ynumber + 1; j++) {
        for (int k = 0; k <= znumber + 1; k++) {
            xvel[1][j][k] = 7.0;
            xvel[2][j][k] = 1.0;
            xvel[3][j][k] = 4.0;
        }
    }
    EXPECT_NEAR(gradcell(xvel, GRAD_X, 2, 3, 3), (4.0 - 1.0) / 10.0, ROUNDOFF);
}

// The vertical component is the difference along the column over the distance between the
// centres, whatever the tilt of the level faces: on a sloping bed a field that varies only along
// the flow has no vertical gradient, and one that varies only with the level k has the
// difference of its levels over the cell heights.
TEST(CellGradient, VerticalComponentFollowsTheColumn) {
    Channel channel = straight_channel();
    channel.bedslope = 0.2; // steep, so that a tilt would show
    channel.unevenlayers = true;
    build(channel);
    fill_interior(xvel, [](int i, int j, int k) { return cell_centre(i, j, k).x; });
    fill_interior(yvel, [](int i, int j, int k) { return 1.0 * k * k; });
    for (int i = 2; i <= xnumber; i++) {
        for (int k = 3; k < znumber; k++) {
            EXPECT_NEAR(gradcell(xvel, GRAD_Z, i, 3, k), 0.0, ROUNDOFF);
            const double expected =
                ((k + 1.0) * (k + 1.0) - (k - 1.0) * (k - 1.0)) / (4.0 * halfdz[i][3][k]);
            EXPECT_NEAR(gradcell(yvel, GRAD_Z, i, 3, k), expected, ROUNDOFF * expected);
        }
    }
}

} // namespace
