// Bed-cell balance of the quasi-steady method and the bed-composition rules of F 30.
#include "common/arrays.h"
#include "common/control.h"
#include "common/grid.h"
#include "sediment/sediment.h"
#include "sediment_problems.h"
#include "setup/setup.h"
#include "support/project.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <string>

namespace {

constexpr int SIZE = 1;

// Every cell of size n at the bed level and the one above gets a value that differs from its
// neighbours'.
void lay_bed_concentrations(int n) {
    for (int i = 0; i <= xnumber + 2; i++) {
        for (int j = 0; j <= ynumber + 2; j++) {
            for (int k = 0; k <= znumber + 2; k++) {
                conc[n][i][j][k] = manufactured_conc(i, j, k) * (1.0 + 0.1 * n);
            }
        }
    }
}

// Sum over every bed cell of what its equation takes from its neighbours, horizontally through
// the solver's own addressing (block links included), plus what the cells above take from it.
double drawn_from_bed(int n, bool links) {
    double sum = 0.0;
    for (int i = 2; i <= xnumber; i++) {
        for (int j = 2; j <= ynumber; j++) {
            auto nb = [&](int di, int dj) { return linked_conc(n, i, j, 2, di, dj, 0, links); };
            sum += ae[i][j][2] * nb(-1, 0) + aw[i][j][2] * nb(1, 0) + as[i][j][2] * nb(0, -1) +
                   an[i][j][2] * nb(0, 1) + absed[n][i][j][3] * conc[n][i][j][2];
        }
    }
    return sum;
}

} // namespace

// The exchange between neighbouring bed cells cancels: summed over the bed, the net inflows are
// what enters the bed level through the ends and sides of the grid plus the exchange with the
// level above.
TEST(BedBalance, BedCellsExchangeWithoutLoss) {
    ProjectDir project;
    ASSERT_TRUE(build_sediment_channel(skewed_channel()));
    fill_settling(SIZE, 1.5, -0.7, 2.0, 0.0);
    lay_bed_concentrations(SIZE);
    double total = 0.0;
    for (int i = 2; i <= xnumber; i++) {
        for (int j = 2; j <= ynumber; j++) {
            total += bedcell_balance(SIZE, i, j, false).net;
        }
    }
    double*** c = conc[SIZE];
    double boundary = 0.0;
    for (int j = 2; j <= ynumber; j++) {
        boundary += ae[2][j][2] * c[1][j][2] - aw[1][j][2] * c[2][j][2];
        boundary +=
            aw[xnumber][j][2] * c[xnumber + 1][j][2] - ae[xnumber + 1][j][2] * c[xnumber][j][2];
    }
    for (int i = 2; i <= xnumber; i++) {
        boundary += as[i][2][2] * c[i][1][2] - an[i][1][2] * c[i][2][2];
        boundary +=
            an[i][ynumber][2] * c[i][ynumber + 1][2] - as[i][ynumber + 1][2] * c[i][ynumber][2];
        for (int j = 2; j <= ynumber; j++) {
            boundary += atsed[SIZE][i][j][2] * c[i][j][3] - absed[SIZE][i][j][3] * c[i][j][2];
        }
    }
    EXPECT_NEAR(total, boundary, 1e-15);
}

// Across block joints the balance takes the cells that the solver couples: its inflow is the
// solver's neighbour sum of the bed cell, and its outflow coefficient is what all other cells'
// equations draw from it, except at the face before a joint, where the face flux leaves.
TEST(BedBalance, BlockJointsTakeTheCellsTheSolverCouples) {
    for (int joint : {4, -8}) {
        SCOPED_TRACE(joint);
        ProjectDir project;
        clearpointers();
        ASSERT_TRUE(build_sediment_channel(branched_channel(joint)));
        ASSERT_GT(MBNo, 0);
        fill_settling(SIZE, 1.5, -0.7, 2.0, 0.0);
        lay_bed_concentrations(SIZE);
        int beforejoint = 0;
        int seams = 0;
        for (int i = 2; i <= xnumber; i++) {
            for (int j = 2; j <= ynumber; j++) {
                seams += Pi1MB[i][j][0] != 0 ? 1 : 0;
                if (Pi1MB[i + 1][j][0] != 0) {
                    // The last cross-section of a block: its i+1 face is an outflow, nothing
                    // comes back across it.
                    flow1[i][j][2] = 7.0 + j; // kg/s
                    aw[i][j][2] = 0.0;
                    beforejoint++;
                }
            }
        }
        ASSERT_GT(seams, 0);
        ASSERT_GT(beforejoint, 0);
        for (int i = 2; i <= xnumber; i++) {
            for (int j = 2; j <= ynumber; j++) {
                SCOPED_TRACE(testing::Message() << i << " " << j);
                const BedBalance b = bedcell_balance(SIZE, i, j, true);
                auto nb = [&](int di, int dj) {
                    return linked_conc(SIZE, i, j, 2, di, dj, 0, true);
                };
                const double inflow = ae[i][j][2] * nb(-1, 0) + aw[i][j][2] * nb(1, 0) +
                                      as[i][j][2] * nb(0, -1) + an[i][j][2] * nb(0, 1) +
                                      atsed[SIZE][i][j][2] * conc[SIZE][i][j][3];
                EXPECT_NEAR(b.inflow, inflow, 1e-15);
                double& cell = conc[SIZE][i][j][2];
                const double saved = cell;
                const double before = drawn_from_bed(SIZE, true);
                cell = saved + 1.0;
                double drawn = drawn_from_bed(SIZE, true) - before;
                cell = saved;
                if (Pi1MB[i + 1][j][0] != 0) {
                    drawn += 0.001 * flow1[i][j][2];
                }
                EXPECT_NEAR(b.outflow, drawn, 1e-12);
                EXPECT_DOUBLE_EQ(b.net, b.inflow - b.outflow * cell);
            }
        }
    }
}

namespace {

// One column (3, 3) of a box with two or three sizes: its bed cell receives `inflow` of each
// size from the cell above (atsed = 1, conc above = inflow) and loses through the cell above
// with the coefficient `outflow` (absed), nothing sideways. Bed concentrations c0, bed-cell
// concentrations c2 and fractions as given.
struct Column {
    std::vector<double> inflow, outflow, c0, c2, fraction;
};

constexpr int I = 3;
constexpr int J = 3;

void lay_column(const Column& column) {
    const int sizes = static_cast<int>(column.inflow.size());
    clearpointers();
    ASSERT_TRUE(build_sediment_box(5, 5, 5, [sizes] { nsizes = sizes; }));
    for (int n = 1; n <= nsizes; n++) {
        atsed[n][I][J][2] = 1.0;
        conc[n][I][J][3] = column.inflow[n - 1];
        absed[n][I][J][3] = column.outflow[n - 1];
        conc[n][I][J][0] = column.c0[n - 1];
        conc[n][I][J][2] = column.c2[n - 1];
        BSedDistrib[n][I][J] = column.fraction[n - 1];
    }
}

double fraction_sum() {
    double sum = 0.0;
    for (int n = 1; n <= nsizes; n++) {
        sum += BSedDistrib[n][I][J];
    }
    return sum;
}

} // namespace

// Rule 4 moves each fraction towards the one whose pickup c0 B A balances what reaches the bed
// cell: with the weight 1 the bed cell at c0 B then neither gains nor loses.
TEST(BedComposition, BalancingFractionMakesThePickupMatchTheSupply) {
    ProjectDir project;
    lay_column({{0.002, 0.0012, 0.005},
                {1.0, 2.0, 0.5},
                {0.004, 0.003, 0.002},
                {0.001, 0.001, 0.001},
                {0.3, 0.3, 0.4}});
    bedcomposition(4, 1.0, 1000.0);
    for (int n = 1; n <= 2; n++) {
        conc[n][I][J][2] = conc[n][I][J][0] * BSedDistrib[n][I][J];
        EXPECT_NEAR(bedcell_balance(n, I, J, false).net, 0.0, 1e-15) << n;
    }
    // More supply than the bed could ever give up: the whole layer.
    EXPECT_EQ(BSedDistrib[3][I][J], 1.0);
    // Half the weight: halfway from the old fraction.
    lay_column({{0.002, 0.0}, {1.0, 1.0}, {0.004, 0.004}, {0.001, 0.001}, {0.3, 0.7}});
    bedcomposition(4, 0.5, 1000.0);
    EXPECT_NEAR(BSedDistrib[1][I][J], 0.5 * 0.5 + 0.5 * 0.3, 1e-12);
    EXPECT_NEAR(BSedDistrib[2][I][J], 0.5 * 0.7, 1e-12);
}

// Rules 2, 3 and 5 draw the fractions towards the balancing value, supply / pickup: rule 2
// damped by the mean deposition of the column, rule 3 with what an eroding column releases in
// proportion to the fractions, rule 5 with the layer normalised. Pass after pass (each call
// is one pass of the suspended load with the weight 1 of a restart) they settle where the
// fractions reproduce themselves.
TEST(BedComposition, IteratedRulesSettleOnTheBalancingFractions) {
    struct Case {
        int rule;
        Column column;
        double expected[2];
    };
    // c0 A of the sizes: 0.004 and 0.002. Mean deposition D = 0.0003 in the cases of rules 2
    // and 5 (fractions g = I / (c0 A + D)); an erosion D = -0.00075 in the case of rule 3,
    // whose fixed point B = (I + |D| B) / (c0 A) is B = I / (c0 A - |D|).
    const Case cases[] = {
        {2,
         {{0.0006, 0.0004}, {1.0, 1.0}, {0.004, 0.002}, {0.0002, 0.0002}, {0.5, 0.5}},
         {0.0006 / 0.0043, 0.0004 / 0.0023}},
        {3,
         {{0.0001, 0.0002}, {1.0, 1.0}, {0.004, 0.002}, {0.0009, 0.0009}, {0.6, 0.4}},
         {0.0001 / (0.004 - 0.00075), 0.0002 / (0.002 - 0.00075)}},
        {5,
         {{0.0006, 0.0004}, {1.0, 1.0}, {0.004, 0.002}, {0.0002, 0.0002}, {0.5, 0.5}},
         {0.0006 / 0.0043, 0.0004 / 0.0023}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rule);
        ProjectDir project;
        lay_column(c.column);
        double expected[3] = {0.0, c.expected[0], c.expected[1]};
        if (c.rule == 5) {
            const double sum = expected[1] + expected[2];
            expected[1] /= sum;
            expected[2] /= sum;
        }
        for (int pass = 0; pass < 100; pass++) {
            bedcomposition(c.rule, 1.0, 0.0);
            if (c.rule == 5) {
                EXPECT_NEAR(fraction_sum(), 1.0, 1e-12);
            }
        }
        for (int n = 1; n <= 2; n++) {
            EXPECT_NEAR(BSedDistrib[n][I][J], expected[n], 1e-9) << n;
        }
        EXPECT_FALSE(log_holds("Non-convergence"));
    }
}

// Rules 2 and 3: when the coarsest size neither arrives nor is offered by the bed, it fills the
// rest of the layer.
TEST(BedComposition, CoarsestSizeFillsTheLayerItDoesNotExchange) {
    for (int rule : {2, 3}) {
        SCOPED_TRACE(rule);
        ProjectDir project;
        lay_column({{0.0, 0.0002}, {1.0, 1.0}, {0.0, 0.002}, {0.0, 0.0004}, {0.0, 0.5}});
        bedcomposition(rule, 1.0, 0.0);
        EXPECT_NEAR(fraction_sum(), 1.0, 1e-12);
        EXPECT_GT(BSedDistrib[1][I][J], 0.0);
    }
    // Rule 5 with nothing arriving and nothing offered keeps an empty layer empty.
    ProjectDir project;
    lay_column({{0.0, 0.0}, {1.0, 1.0}, {0.0, 0.0}, {0.0, 0.0}, {0.0, 0.0}});
    bedcomposition(5, 1.0, 0.0);
    EXPECT_EQ(BSedDistrib[1][I][J], 0.0);
    EXPECT_EQ(BSedDistrib[2][I][J], 0.0);
}

// Rule 1 takes the deposits as fractions, normalised only when they exceed 1; rule 6 adds the
// settling flux of the bed cell to the supply.
TEST(BedComposition, DepositAndSettlingRules) {
    ProjectDir project;
    lay_column({{0.3, 0.0}, {1.0, 1.0}, {0.01, 0.01}, {0.1, 0.1}, {0.2, 0.7}});
    bedcomposition(1, 0.5, 1000.0);
    EXPECT_NEAR(BSedDistrib[1][I][J], 0.2, 1e-15); // deposit 0.3 - 0.1
    EXPECT_EQ(BSedDistrib[2][I][J], 0.7);          // eroding: kept
    lay_column({{0.9, 0.6}, {1.0, 1.0}, {0.01, 0.01}, {0.1, 0.1}, {0.2, 0.7}});
    bedcomposition(1, 0.5, 1000.0);
    EXPECT_NEAR(BSedDistrib[1][I][J], 0.8 / 1.3, 1e-12);
    EXPECT_NEAR(BSedDistrib[2][I][J], 0.5 / 1.3, 1e-12);

    lay_column({{0.0001, 0.0002}, {1.0, 2.0}, {0.01, 0.02}, {0.0003, 0.0001}, {0.5, 0.5}});
    fallvelocity[1] = 0.01;
    fallvelocity[2] = 0.001;
    bedcomposition(6, 0.5, 0.0);
    const double A = planarea[I][J];
    EXPECT_NEAR(BSedDistrib[1][I][J], (A * 0.0003 * 0.01 + 0.0001) / 1.0 / 0.01, 1e-12);
    EXPECT_NEAR(BSedDistrib[2][I][J], (A * 0.0001 * 0.001 + 0.0002) / 2.0 / 0.02, 1e-12);
}

// What no rule does: rule 0, a single size, and the iterating rules (2, 3, 5, 6) while the
// suspended-load residual per size is 0.2 or more; rules 1 and 4 act at any residual.
TEST(BedComposition, WhenTheRulesDoNothing) {
    struct Case {
        const char* name;
        int rule;
        int sizes;
        double residualsum;
        bool changes;
    };
    const Case cases[] = {
        {"RuleZero", 0, 2, 0.0, false},         {"OneSize", 4, 1, 0.0, false},
        {"OneSizeRule2", 2, 1, 0.0, false},     {"Rule2Unsettled", 2, 2, 0.4, false},
        {"Rule3Unsettled", 3, 2, 0.4, false},   {"Rule5Unsettled", 5, 2, 0.4, false},
        {"Rule6Unsettled", 6, 2, 0.4, false},   {"Rule6Settled", 6, 2, 0.39, true},
        {"Rule2Settled", 2, 2, 0.39, true},     {"Rule1Unsettled", 1, 2, 1000.0, true},
        {"Rule4Unsettled", 4, 2, 1000.0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ProjectDir project;
        Column column{{0.0003}, {1.0}, {0.004}, {0.0001}, {0.45}};
        if (c.sizes == 2) {
            column = {{0.0003, 0.0002}, {1.0, 1.0}, {0.004, 0.003}, {0.0001, 0.0001}, {0.45, 0.55}};
        }
        lay_column(column);
        bedcomposition(c.rule, 0.5, c.residualsum);
        const bool changed = BSedDistrib[1][I][J] != 0.45;
        EXPECT_EQ(changed, c.changes);
    }
}
