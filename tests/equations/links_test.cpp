// Neighbour values across block links: the residual, the point solvers and the line solver
// take the sides of a block from the cells the link maps give, by one rule; on a grid of
// linked blocks they converge to the solution of the linked equations, and on the two-block
// fixture that solution is a fixed point of a line-solver sweep.
#include "common/arrays.h"
#include "common/constants.h"
#include "common/control.h"
#include "common/equation.h"
#include "common/grid.h"
#include "equations/equations.h"
#include "solver_problems.h"
#include "support/fixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

enum class Routine { residual, pointseven, pointthirteen, lines };

enum Coefficient { AE, AEE, AS, ASS, AN, ANN };

double*** coefficient_array(Coefficient c) {
    switch (c) {
    case AE:
        return ae;
    case AEE:
        return aee;
    case AS:
        return as;
    case ASS:
        return ass;
    case AN:
        return an;
    case ANN:
        return ann;
    }
    return nullptr;
}

struct LinkCase {
    const char* name;
    bool thirteen;
    int i, j;             // the cell
    Coefficient coupling; // its only neighbour coefficient
    int ni, nj;           // the cell whose value that neighbour takes
};

// Links on an 8 x 5 x 3 grid: the seam cell (6, 3) touches the right side of cross-section 3
// (side cell (3, 2), next inward (3, 3)); the right side of cross-section 4 is linked to the
// seam cell (6, 3), its left side to (6, 4).
const LinkCase SEVEN_POINT_CASES[] = {
    {"SeamTakesISideCell", false, 6, 3, AE, 3, 2},
    {"RightSideTakesSeamCell", false, 4, 2, AS, 6, 3},
    {"LeftSideTakesSeamCell", false, 4, 5, AN, 6, 4},
    {"InsideIsPlain", false, 4, 3, AS, 4, 2},
};

const LinkCase THIRTEEN_POINT_CASES[] = {
    {"SeamFirst", true, 6, 3, AE, 3, 2},
    {"SeamSecond", true, 6, 3, AEE, 3, 3},
    {"BehindSeamFirstIsPlain", true, 7, 3, AE, 6, 3},
    {"BehindSeamSecond", true, 7, 3, AEE, 3, 2},
    {"RightSideFirst", true, 4, 2, AS, 6, 3},
    {"RightSideSecond", true, 4, 2, ASS, 7, 3},
    {"RightSecondRowFirstIsPlain", true, 4, 3, AS, 4, 2},
    {"RightSecondRowSecond", true, 4, 3, ASS, 6, 3},
    {"LeftSideFirst", true, 4, 5, AN, 6, 4},
    {"LeftSideSecond", true, 4, 5, ANN, 7, 4},
    {"LeftSecondRowFirstIsPlain", true, 4, 4, AN, 4, 5},
    {"LeftSecondRowSecond", true, 4, 4, ANN, 6, 4},
};

double distinct(int i, int j, int k) {
    return 100.0 * i + 10.0 * j + k;
}

class LinkRule : public ::testing::TestWithParam<std::tuple<LinkCase, Routine>> {
  protected:
    void SetUp() override {
        ASSERT_TRUE(build_box(8, 5, 3, [] { scheme[1] = 1; }));
        MBNo = 1;
        Pi1MB[6][3][0] = 3;
        Pi1MB[6][3][1] = 2;
        Pi1MB[6][3][2] = 3;
        Pj1MB[4][0] = 6;
        Pj1MB[4][1] = 3;
        Pj2MB[4][0] = 6;
        Pj2MB[4][1] = 4;
    }
    ProjectDir project;
};

std::string link_case_name(const ::testing::TestParamInfo<std::tuple<LinkCase, Routine>>& info) {
    const char* routines[] = {"Residual", "GaussSeidel", "GaussSOU", "TDMA"};
    return std::string(std::get<0>(info.param).name) + "_" +
           routines[static_cast<int>(std::get<1>(info.param))];
}

} // namespace

TEST_P(LinkRule, TakesTheNeighbourTheLinksGive) {
    const auto [c, routine] = GetParam();
    scheme[1] = c.thirteen ? 1 : 0;
    equation = EQ_U;
    // Every cell holds its value (no neighbours, source = wap f) but the one under test, whose
    // equation is f = its one neighbour.
    for (int i = 0; i <= xnumber + 2; i++) {
        for (int j = 0; j <= ynumber + 2; j++) {
            for (int k = 0; k <= znumber + 2; k++) {
                f[i][j][k] = distinct(i, j, k);
            }
        }
    }
    for (int i = 2; i <= xnumber; i++) {
        for (int j = 2; j <= ynumber; j++) {
            for (int k = 2; k <= znumber; k++) {
                wap[i][j][k] = 1.0;
                apinv[i][j][k] = 1.0;
                source[i][j][k] = f[i][j][k];
            }
        }
    }
    double expected = 0.0;
    for (int k = 2; k <= znumber; k++) {
        source[c.i][c.j][k] = 0.0;
        coefficient_array(c.coupling)[c.i][c.j][k] = 1.0;
        expected += std::fabs(distinct(c.ni, c.nj, k) - distinct(c.i, c.j, k));
    }
    switch (routine) {
    case Routine::residual:
        NormResidual[EQ_U] = 1.0;
        Residual();
        EXPECT_DOUBLE_EQ(residual[EQ_U], expected);
        return;
    case Routine::pointseven:
        gssweeps = 1;
        WaterGaussSeidel();
        break;
    case Routine::pointthirteen:
        gssweeps = 2;
        WaterGaussSOU();
        break;
    case Routine::lines:
        WaterTDMA();
        break;
    }
    for (int k = 2; k <= znumber; k++) {
        EXPECT_DOUBLE_EQ(f[c.i][c.j][k], distinct(c.ni, c.nj, k)) << "k = " << k;
    }
}

INSTANTIATE_TEST_SUITE_P(SevenPoint, LinkRule,
                         ::testing::Combine(::testing::ValuesIn(SEVEN_POINT_CASES),
                                            ::testing::Values(Routine::residual,
                                                              Routine::pointseven, Routine::lines)),
                         link_case_name);

INSTANTIATE_TEST_SUITE_P(ThirteenPoint, LinkRule,
                         ::testing::Combine(::testing::ValuesIn(THIRTEEN_POINT_CASES),
                                            ::testing::Values(Routine::residual,
                                                              Routine::pointthirteen,
                                                              Routine::lines)),
                         link_case_name);

// ---- A grid of linked blocks ----

namespace {

// Two joints on a 10 x 5 x 4 grid: the block from cross-section 7 starts along the right side
// of cross-sections 2..5, the block from cross-section 9 along their left side.
void join_blocks() {
    MBNo = 2;
    for (int j = 2; j <= ynumber; j++) {
        const int right = j; // cross-section whose right side seam cell (7, j) touches
        Pi1MB[7][j][0] = right;
        Pi1MB[7][j][1] = 2;
        Pi1MB[7][j][2] = 3;
        Pj1MB[right][0] = 7;
        Pj1MB[right][1] = j;
        const int left = 2 + ynumber - j; // cross-section whose left side (9, j) touches
        Pi1MB[9][j][0] = left;
        Pi1MB[9][j][1] = ynumber;
        Pi1MB[9][j][2] = ynumber - 1;
        Pj2MB[left][0] = 9;
        Pj2MB[left][1] = j;
    }
}

// The manufactured field does not solve the equations of the unlinked grid: the links matter.
bool links_matter(bool thirteen) {
    start_field(0.0);
    for (int i = 2; i <= xnumber; i++) {
        for (int j = 2; j <= ynumber; j++) {
            for (int k = 2; k <= znumber; k++) {
                f[i][j][k] = manufactured(i, j, k);
            }
        }
    }
    double largest = 0.0;
    for (int i = 2; i <= xnumber; i++) {
        for (int j = 2; j <= ynumber; j++) {
            for (int k = 2; k <= znumber; k++) {
                largest = std::max(largest, std::fabs(cell_residual(f, i, j, k, thirteen, false)));
            }
        }
    }
    return largest > 0.1;
}

enum class Joint {
    bothsides, // the two joints above, set by hand
    right,     // the side channel of the test fixture, joined on the right side
    left,      // the same, joined on the left side
};

struct Linked {
    const char* name;
    Routine routine;
    bool thirteen;
    Joint joint;
};

// The grid of the case with its link maps.
bool build_linked(Joint joint) {
    const auto second_order = [] { scheme[1] = 1; };
    if (joint == Joint::bothsides) {
        if (!build_box(10, 5, 4, second_order)) {
            return false;
        }
        join_blocks();
        return true;
    }
    Channel channel = branched_channel(joint == Joint::right ? 3 : -3);
    channel.parameters = second_order;
    return build_channel(channel);
}

class LinkedBlocksConvergence : public ::testing::TestWithParam<Linked> {
  protected:
    ProjectDir project;
};

} // namespace

TEST_P(LinkedBlocksConvergence, ReachesTheSolutionOfTheLinkedEquations) {
    const Linked& c = GetParam();
    ASSERT_TRUE(build_linked(c.joint));
    ASSERT_GT(MBNo, 0);
    scheme[1] = c.thirteen ? 1 : 0;
    equation = EQ_U;
    if (c.thirteen) {
        fill_upwind13(1.0, 0.5, 0.5);
    } else {
        fill_diffusion();
    }
    manufacture_source(c.thirteen, true);
    ASSERT_TRUE(links_matter(c.thirteen));
    store_apinv();
    start_field(0.0);
    // Parallel settings are overridden on a linked grid: the sweeps run serially with links.
    NumChunks = 3;
    gssweeps = 11;
    // Until the field is within 1e-13: the residual below sums the cells' terms of some 40 times
    // the field's error, and must come out below 1e-11 wherever the sweeps stopped.
    for (int call = 0; call < 200 && max_error() > 1e-13; call++) {
        switch (c.routine) {
        case Routine::pointseven:
            WaterGaussSeidel();
            break;
        case Routine::pointthirteen:
            WaterGaussSOU();
            break;
        default:
            BlockCorrection();
            WaterTDMA();
            break;
        }
    }
    EXPECT_LT(max_error(), 1e-11); // the field is of order 1
    // At the solution the residual (with links) vanishes to round-off, and the block
    // correction leaves it.
    NormResidual[EQ_U] = 1.0;
    Residual();
    EXPECT_LT(residual[EQ_U], 1e-11);
    const double before = max_error();
    BlockCorrection();
    EXPECT_LT(max_error(), before + 1e-13);
}

INSTANTIATE_TEST_SUITE_P(
    Solvers, LinkedBlocksConvergence,
    ::testing::Values(
        Linked{"GaussSeidel", Routine::pointseven, false, Joint::bothsides},
        Linked{"GaussSOU", Routine::pointthirteen, true, Joint::bothsides},
        Linked{"BlockCorrectionAndTDMASevenPoint", Routine::lines, false, Joint::bothsides},
        Linked{"BlockCorrectionAndTDMAThirteenPoint", Routine::lines, true, Joint::bothsides},
        Linked{"GaussSeidelSideChannelRight", Routine::pointseven, false, Joint::right},
        Linked{"GaussSOUSideChannelLeft", Routine::pointthirteen, true, Joint::left},
        Linked{"TDMASideChannelRight", Routine::lines, true, Joint::right},
        Linked{"TDMASideChannelLeft", Routine::lines, false, Joint::left}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- The line solver on the two-block fixture ----

namespace {

class TdmaOnTwoBlocks : public ::testing::TestWithParam<int> {
  protected:
    void SetUp() override {
        ASSERT_TRUE(build_channel(branched_channel(GetParam())));
        ASSERT_GT(MBNo, 0);
        scheme[1] = 0;
        equation = EQ_U;
    }
    ProjectDir project;
};

// Every cell keeps its own value (wap 1, source its value) but the one under test, whose
// equation is f = its one neighbour.
void hold_all_but(int i, int j, double*** coupling) {
    for (int a = 0; a <= xnumber + 2; a++) {
        for (int b = 0; b <= ynumber + 2; b++) {
            for (int k = 0; k <= znumber + 2; k++) {
                f[a][b][k] = distinct(a, b, k);
            }
        }
    }
    for (int a = 2; a <= xnumber; a++) {
        for (int b = 2; b <= ynumber; b++) {
            for (int k = 2; k <= znumber; k++) {
                ae[a][b][k] = aw[a][b][k] = as[a][b][k] = an[a][b][k] = 0.0;
                ab[a][b][k] = at[a][b][k] = 0.0;
                wap[a][b][k] = 1.0;
                source[a][b][k] = a == i && b == j ? 0.0 : f[a][b][k];
                if (a == i && b == j) {
                    coupling[a][b][k] = 1.0;
                }
            }
        }
    }
}

} // namespace

// The neighbours across the joint of the side channel: a seam cell's i-1 is the side cell of
// the main channel across the seam face (not the cell before it in index order, the end of the
// main channel, which it does not touch); the side cell of the main channel takes the seam cell
// as its j-1 (right side) or j+1 (left side) neighbour.
TEST_P(TdmaOnTwoBlocks, EachLineTakesTheNeighbourAcrossTheSeam) {
    for (int s = 2; s <= xnumber; s++) {
        for (int j = 2; j <= ynumber; j++) {
            const int* seam = Pi1MB[s][j];
            if (seam[0] == 0) {
                continue;
            }
            SCOPED_TRACE("seam cell " + std::to_string(s) + " " + std::to_string(j));
            hold_all_but(s, j, ae);
            WaterTDMA();
            for (int k = 2; k <= znumber; k++) {
                EXPECT_DOUBLE_EQ(f[s][j][k], distinct(seam[0], seam[1], k));
                EXPECT_NE(f[s][j][k], distinct(s - 1, j, k));
            }
            const int side = seam[1];
            hold_all_but(seam[0], side, side == 2 ? as : an);
            WaterTDMA();
            for (int k = 2; k <= znumber; k++) {
                EXPECT_DOUBLE_EQ(f[seam[0]][side][k], distinct(s, j, k));
            }
        }
    }
}

// The solution of the linked equations is left where it is by a sweep: every line, the i-lines
// through the seam cells included, solves the equations that the residual measures. An i-line
// that carried its recursion from the end of the main channel into a seam cell would solve
// another equation there and move the seam cells off the solution at every sweep (by 0.1 here),
// so that the sweeps could never converge to it.
TEST_P(TdmaOnTwoBlocks, LinkedSolutionIsAFixedPointOfTheSweep) {
    fill_diffusion();
    manufacture_source(false, true);
    ASSERT_TRUE(links_matter(false));
    manufacture_source(false, true); // links_matter changed f
    WaterTDMA();
    EXPECT_LT(max_error(), 1e-12);
}

INSTANTIATE_TEST_SUITE_P(Joints, TdmaOnTwoBlocks, ::testing::Values(3, -3), [](const auto& info) {
    return std::string(info.param > 0 ? "RightSide" : "LeftSide");
});
