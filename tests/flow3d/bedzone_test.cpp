// The bed-zone variants of F 189 in the roughness layer of a rough bed, by hand on the straight
// channel: even layers of 0.25 m, so the cell centres stand 0.125, 0.375, 0.625 and 0.875 m
// above the bed, plan area 1 m2; with ks = 0.4 m the two lowest cells lie in the layer.
#include "common/arrays.h"
#include "common/constants.h"
#include "common/control.h"
#include "common/equation.h"
#include "common/grid.h"
#include "flow3d/flow3d.h"
#include "flow3d/iteration.h"
#include "support/fixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

template <class Body> void each_cell(Body body) {
    for (int i = 0; i <= xnumber + 1; i++) {
        for (int j = 0; j <= ynumber + 1; j++) {
            for (int k = 0; k <= znumber + 1; k++) {
                body(i, j, k);
            }
        }
    }
}

// A dry column: no variant acts there.
constexpr int DRY_I = 3;
constexpr int DRY_J = 3;

void build(int option, double value, double ks, int k6 = 0) {
    Channel channel = straight_channel();
    channel.parameters = [option, value, k6] {
        F189option = option;
        F189value = value;
        scheme[EQ_U] = k6;
        equation = EQ_U;
    };
    ASSERT_TRUE(build_channel(channel));
    each_cell([ks](int i, int j, int k) {
        celltype[i][j][k] = 1;
        roughness[i][j] = ks;
    });
    celltype[DRY_I][DRY_J][znumber] = 0;
}

enum class Step { coefficients, resistance, relaxed, correction, velocity };

struct ZoneCase {
    const char* name;
    int option;   // F 189 first value
    double value; // F 189 second value F
    double ks;    // m
    Step step;
    double start;       // ae, wap or u before the step
    double expected[4]; // after the step, cells k = 2..5 of a wet column
};

class BedZone : public ::testing::TestWithParam<ZoneCase> {};

double& target(Step step, int i, int j, int k) {
    switch (step) {
    case Step::coefficients:
        return ae[i][j][k];
    case Step::velocity:
        return xvel[i][j][k];
    default:
        return wap[i][j][k];
    }
}

TEST_P(BedZone, CellsInsideTheRoughnessLayer) {
    const ZoneCase& c = GetParam();
    build(c.option, c.value, c.ks);
    constexpr double U = 0.8; // m/s
    each_cell([&c](int i, int j, int k) {
        xvel[i][j][k] = U;
        yvel[i][j][k] = 0.0;
        zvel[i][j][k] = 0.0;
        wap[i][j][k] = 0.0;
        source[i][j][k] = 0.0;
        ae[i][j][k] = aw[i][j][k] = as[i][j][k] = an[i][j][k] = at[i][j][k] = ab[i][j][k] = 1.0;
        target(c.step, i, j, k) = c.start;
    });
    equation = EQ_U;
    switch (c.step) {
    case Step::coefficients:
        bedzone_coefficients();
        break;
    case Step::resistance:
        momentum_resistance();
        break;
    case Step::relaxed:
        bedzone_relaxed();
        break;
    case Step::correction:
        bedzone_correction();
        break;
    case Step::velocity:
        bedzone_velocity();
        break;
    }
    for (int i = 2; i <= xnumber; i++) {
        for (int j = 2; j <= ynumber; j++) {
            const bool dry = i == DRY_I && j == DRY_J;
            for (int k = 2; k <= znumber; k++) {
                const double expected = dry ? c.start : c.expected[k - 2];
                EXPECT_NEAR(target(c.step, i, j, k), expected, 1e-12 * std::fabs(expected))
                    << i << " " << j << " " << k;
                if (c.step == Step::coefficients) {
                    // Only the horizontal neighbours share the bed's slowing.
                    EXPECT_EQ(aw[i][j][k], ae[i][j][k]);
                    EXPECT_EQ(an[i][j][k], ae[i][j][k]);
                    EXPECT_EQ(as[i][j][k], ae[i][j][k]);
                    EXPECT_EQ(at[i][j][k], 1.0);
                    EXPECT_EQ(ab[i][j][k], 1.0);
                }
            }
        }
    }
}

// Relative heights z / ks of the two layer cells with ks = 0.4 m.
constexpr double R2 = 0.3125;
constexpr double R3 = 0.9375;

INSTANTIATE_TEST_SUITE_P(
    Variants, BedZone,
    ::testing::Values(
        // F + (1 - F) R on the horizontal neighbours.
        ZoneCase{"v6_neighbours",
                 6,
                 0.5,
                 0.4,
                 Step::coefficients,
                 1.0,
                 {0.5 + 0.5 * R2, 0.5 + 0.5 * R3, 1.0, 1.0}},
        ZoneCase{"v7_neighbours",
                 7,
                 0.2,
                 0.4,
                 Step::coefficients,
                 1.0,
                 {0.2 + 0.8 * R2, 0.2 + 0.8 * R3, 1.0, 1.0}},
        // rho |u| A h / ks (1 - R) (1 - F): 250 N s/m (1 - R) / 2.
        ZoneCase{"v13_from_the_bed_cell",
                 13,
                 0.5,
                 0.4,
                 Step::resistance,
                 0.0,
                 {250.0 * (1.0 - R2) * 0.5, 250.0 * (1.0 - R3) * 0.5, 0.0, 0.0}},
        ZoneCase{"v11_above_the_bed_cell",
                 11,
                 0.5,
                 0.4,
                 Step::resistance,
                 0.0,
                 {0.0, 250.0 * (1.0 - R3) * 0.5, 0.0, 0.0}},
        // A layer of F ks = 0.4 m out of ks = 0.8 m: rho |u| A h / 0.4 (1 - 0.375 / 0.4).
        ZoneCase{"v12_layer_of_F_ks",
                 12,
                 0.5,
                 0.8,
                 Step::resistance,
                 0.0,
                 {0.0, 250.0 * (1.0 - 0.9375), 0.0, 0.0}},
        ZoneCase{
            "v12_layer_of_height_zero", 12, 0.0, 0.8, Step::resistance, 0.0, {0.0, 0.0, 0.0, 0.0}},
        // 600 |u| h sqrt(A) (1 - F) (1 - R).
        ZoneCase{"v10_drag",
                 10,
                 0.5,
                 0.4,
                 Step::resistance,
                 0.0,
                 {0.0, 600.0 * 0.8 * 0.125 * 0.5 * (1.0 - R3), 0.0, 0.0}},
        ZoneCase{"v5_after_relaxation",
                 5,
                 0.5,
                 0.4,
                 Step::relaxed,
                 10.0,
                 {10.0 / (0.5 + 0.5 * std::pow(R2, 0.25)), 10.0 / (0.5 + 0.5 * std::pow(R3, 0.25)),
                  10.0, 10.0}},
        ZoneCase{"v4_after_the_velocity_correction",
                 4,
                 0.5,
                 0.4,
                 Step::correction,
                 10.0,
                 {10.0 / (0.5 + 0.5 * std::pow(R2, 0.4)), 10.0 / (0.5 + 0.5 * std::pow(R3, 0.4)),
                  10.0, 10.0}},
        ZoneCase{"v1_linear_velocity",
                 1,
                 0.5,
                 0.4,
                 Step::velocity,
                 0.8,
                 {0.8 * (0.5 + 0.5 * R2), 0.8 * (0.5 + 0.5 * R3), 0.8, 0.8}},
        ZoneCase{"v2_square_root_velocity",
                 2,
                 0.5,
                 0.4,
                 Step::velocity,
                 0.8,
                 {0.8 * (0.5 + 0.5 * std::sqrt(R2)), 0.8 * (0.5 + 0.5 * std::sqrt(R3)), 0.8, 0.8}},
        ZoneCase{"v3_fifth_root_velocity",
                 3,
                 0.5,
                 0.4,
                 Step::velocity,
                 0.8,
                 {0.8 * (0.5 + 0.5 * std::pow(R2, 0.2)), 0.8 * (0.5 + 0.5 * std::pow(R3, 0.2)), 0.8,
                  0.8}},
        // Other variants leave every step alone.
        ZoneCase{"v9_nothing", 9, 0.5, 0.4, Step::resistance, 0.0, {0.0, 0.0, 0.0, 0.0}}),
    [](const auto& info) { return std::string(info.param.name); });

// With second-order coefficients the second horizontal neighbours are slowed alike.
TEST(BedZoneNeighbours, SecondNeighboursOfSecondOrderSchemes) {
    build(6, 0.5, 0.4, 1);
    ASSERT_NE(aee, nullptr);
    each_cell([](int i, int j, int k) {
        aee[i][j][k] = aww[i][j][k] = ass[i][j][k] = ann[i][j][k] = att[i][j][k] = 2.0;
    });
    bedzone_coefficients();
    const double factor = 0.5 + 0.5 * R2;
    EXPECT_DOUBLE_EQ(aee[4][2][2], 2.0 * factor);
    EXPECT_DOUBLE_EQ(aww[4][2][2], 2.0 * factor);
    EXPECT_DOUBLE_EQ(ass[4][2][2], 2.0 * factor);
    EXPECT_DOUBLE_EQ(ann[4][2][2], 2.0 * factor);
    EXPECT_EQ(att[4][2][2], 2.0);
    EXPECT_EQ(aee[4][2][4], 2.0);
}

// Variant 8: the reference speed is that of the first cell above the layer (cell 4, 1 m/s);
// a layer cell faster than the profile (F + (1 - F) R) times the reference gets a centre
// coefficient raised by c (U - profile U_ref) / ((U + U_ref) / 2), with c = (cos a + 2) / 3 for
// the angle a between the flow of the bed cell and of the reference cell.
TEST(BedZoneVariant8, FastLayerCellsAreHeldBack) {
    build(8, 0.5, 0.4);
    const double u[6] = {0.0, 0.0, 0.2, 1.2, 1.0, 1.0};
    each_cell([&u](int i, int j, int k) {
        xvel[i][j][k] = (k >= 2 && k <= 5) ? u[k] : 0.0;
        yvel[i][j][k] = 0.0;
        zvel[i][j][k] = 0.0;
        wap[i][j][k] = 10.0;
    });
    // Column (4, 2): the bed cell turns by 90 degrees against the reference cell.
    xvel[4][2][2] = 0.0;
    yvel[4][2][2] = 0.2;
    bedzone_relaxed();
    for (int i = 2; i <= xnumber; i++) {
        for (int j = 2; j <= ynumber; j++) {
            const bool dry = i == DRY_I && j == DRY_J;
            const double turning = (i == 4 && j == 2 ? 0.0 + 2.0 : 1.0 + 2.0) * 0.3333;
            // Bed cell: 0.2 m/s is below 0.65625 m/s; cell 3: 1.2 m/s above 0.96875 m/s.
            const double raised = 10.0 * (1.0 + turning * (1.2 - 0.96875) / (0.5 * 2.2));
            EXPECT_EQ(wap[i][j][2], 10.0);
            EXPECT_NEAR(wap[i][j][3], dry ? 10.0 : raised, 1e-12) << i << " " << j;
            EXPECT_EQ(wap[i][j][4], 10.0);
            EXPECT_EQ(wap[i][j][5], 10.0);
        }
    }
}

// The raise is carried from one iteration to the next and moves half the way to the raise of
// the new velocities: a cell that flips between running ahead of the profile and falling behind
// it (raise 1) settles instead of cycling. Each velocity component carries its own; a cell that
// leaves the layer (the bed roughness lowered) forgets it.
TEST(BedZoneVariant8, RaiseMovesHalfWayFromTheOneCarried) {
    build(8, 0.5, 0.4);
    auto relax_with = [](double u3, double ks) {
        each_cell([u3, ks](int i, int j, int k) {
            xvel[i][j][k] = k == 3 ? u3 : (k == 2 ? 0.2 : 1.0);
            yvel[i][j][k] = 0.0;
            zvel[i][j][k] = 0.0;
            wap[i][j][k] = 10.0;
            roughness[i][j] = ks;
        });
        bedzone_relaxed();
        return wap[4][2][3] / 10.0;
    };
    // Cell 3 at 1.2 m/s over the reference of 1 m/s: profile 0.96875, c = 1.
    const double ahead = 1.0 + 0.9999 * (1.2 - 0.96875) / 1.1;
    EXPECT_NEAR(relax_with(1.2, 0.4), ahead, 1e-12);
    // Slowed below the profile: the new raise is 1, the carried one moves half the way.
    const double halfway = ahead + 0.5 * (1.0 - ahead);
    EXPECT_NEAR(relax_with(0.9, 0.4), halfway, 1e-12);
    // The same velocities again: half the way once more, towards the raise of a settled flow.
    EXPECT_NEAR(relax_with(0.9, 0.4), halfway + 0.5 * (1.0 - halfway), 1e-12);
    // The v equation carries its own raise: its first one is that of its velocities alone.
    equation = EQ_V;
    EXPECT_NEAR(relax_with(1.2, 0.4), ahead, 1e-12);
    // Out of the layer (ks below the centre of cell 3) and back: nothing carried.
    equation = EQ_U;
    EXPECT_EQ(relax_with(1.2, 0.3), 1.0);
    EXPECT_NEAR(relax_with(1.2, 0.4), ahead, 1e-12);
}

// A column that lies wholly inside the layer takes its top cell as the reference; a column at
// rest gets no change (and no division by a zero speed).
TEST(BedZoneVariant8, DeepLayerAndWaterAtRest) {
    build(8, 0.5, 5.0);
    each_cell([](int i, int j, int k) {
        xvel[i][j][k] = (k == 3) ? 2.0 : 1.0;
        yvel[i][j][k] = 0.0;
        zvel[i][j][k] = 0.0;
        wap[i][j][k] = 10.0;
    });
    for (int k = 0; k <= znumber + 1; k++) {
        xvel[5][4][k] = 0.0;
    }
    bedzone_relaxed();
    // Reference: the top cell, 1 m/s; cell 3 (z = 0.375 m, profile 0.5375) runs at 2 m/s.
    const double profile3 = 0.5 + 0.5 * 0.375 / 5.0;
    EXPECT_NEAR(wap[4][2][3], 10.0 * (1.0 + 0.9999 * (2.0 - profile3) / 1.5), 1e-12);
    const double profile5 = 0.5 + 0.5 * 0.875 / 5.0;
    EXPECT_NEAR(wap[4][2][5], 10.0 * (1.0 + 0.9999 * (1.0 - profile5) / 1.0), 1e-12);
    for (int k = 2; k <= znumber; k++) {
        EXPECT_EQ(wap[5][4][k], 10.0) << k;
    }
}

} // namespace
