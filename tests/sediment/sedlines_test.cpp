// The sediment line solver's own cases and the depth-averaged sweeps on the bed cells.
#include "common/arrays.h"
#include "common/control.h"
#include "common/grid.h"
#include "common/runstate.h"
#include "sediment/sediment.h"
#include "sediment_problems.h"
#include "support/controlproject.h"
#include "support/project.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <string>
#include <vector>

namespace {

constexpr int SIZE = 1;

class SedimentLineSolver : public ::testing::Test {
  protected:
    ProjectDir project;
};

// Runs the line solver until the manufactured solution is reached (or 500 calls); the error.
double solve_lines_to_convergence() {
    double error = max_conc_error(SIZE);
    for (int calls = 0; calls < 500 && error > 1.0e-15; calls++) {
        sedsize = SIZE;
        SedimentTDMA();
        error = max_conc_error(SIZE);
    }
    return error;
}

} // namespace

// A grid of one cross-section or of one point per cross-section leaves the descending halves
// of some stages empty; the lines along the other directions still solve the equations.
class SedimentNarrowGrid : public ::testing::TestWithParam<std::array<int, 3>> {
  protected:
    ProjectDir project;
};

TEST_P(SedimentNarrowGrid, IsSolvedByTheLineSolver) {
    const std::array<int, 3> size = GetParam();
    ASSERT_TRUE(build_sediment_box(size[0], size[1], size[2]));
    fill_settling(SIZE, 1.5, -0.7, 2.0, 0.3);
    manufacture_sediment_source(SIZE, 3, false, false);
    start_conc(SIZE, 3, 0.02);
    EXPECT_LE(solve_lines_to_convergence(), 1.0e-15);
}

INSTANTIATE_TEST_SUITE_P(Sizes, SedimentNarrowGrid,
                         ::testing::Values(std::array<int, 3>{2, 5, 5}, std::array<int, 3>{6, 2, 5},
                                           std::array<int, 3>{2, 2, 6}));

// A cell with no equation at all (no coupling, no centre coefficient) would divide by zero:
// it keeps its concentration, and the rest of its lines sees it as a boundary value.
TEST_F(SedimentLineSolver, KeepsACellWithoutAnEquation) {
    ASSERT_TRUE(build_sediment_box(5, 4, 5));
    fill_settling(SIZE, 1.0, 0.5, 1.0, 0.3);
    manufacture_sediment_source(SIZE, 3, false, false);
    start_conc(SIZE, 3, 2.0e-3);
    ae[3][3][4] = aw[3][3][4] = as[3][3][4] = an[3][3][4] = 0.0;
    absed[SIZE][3][3][4] = atsed[SIZE][3][3][4] = apsed[SIZE][3][3][4] = 0.0;
    source[3][3][4] = 0.0;
    // Its neighbours along every line no longer reach it either.
    aw[2][3][4] = ae[4][3][4] = an[3][2][4] = as[3][4][4] = 0.0;
    atsed[SIZE][3][3][3] = absed[SIZE][3][3][5] = 0.0;
    conc[SIZE][3][3][4] = 9.0e-3;
    sedsize = SIZE;
    SedimentTDMA();
    EXPECT_EQ(conc[SIZE][3][3][4], 9.0e-3);
    for (int i = 2; i <= xnumber; i++) {
        for (int j = 2; j <= ynumber; j++) {
            for (int k = 3; k <= znumber; k++) {
                EXPECT_TRUE(std::isfinite(conc[SIZE][i][j][k])) << i << " " << j << " " << k;
            }
        }
    }
}

// The line solver clears the blocked boxes before its stages, the bed cell included, which it
// never solves; and it names itself in the step text unless the run letter is E.
TEST_F(SedimentLineSolver, ClearsBoxesAndShowsItsStep) {
    const char letters[] = {'N', 'E'};
    for (char letter : letters) {
        ASSERT_TRUE(build_sediment_box(5, 4, 4));
        fill_settling(SIZE, 1.0, 0.5, 1.0, 0.3);
        start_conc(SIZE, 3, 2.0e-3);
        conc[SIZE][3][3][2] = 4.0e-3;
        OutblockNo = 1;
        Outblock[1] = OutblockRecord{1, 3, 3, 3, 3, 2, 2};
        debugmode = letter;
        set_steptext("before");
        sedsize = SIZE;
        SedimentTDMA();
        EXPECT_EQ(conc[SIZE][3][3][2], 0.0);
        EXPECT_EQ(get_steptext(), letter == 'E' ? "before" : " TDMA sediment solver ");
    }
}

// Nothing in the control file selects the line solver: after reading it the callers take the
// point solver.
TEST_F(SedimentLineSolver, IsNotSelectedAfterTheControlFileIsRead) {
    sedTDMA = 1;
    read_fresh_control("F 27 0\n");
    EXPECT_EQ(sedTDMA, 0);
}

// ---- Depth-averaged sweeps on the bed cells ----

namespace {

class SedimentBedSweeps : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(build_sediment_box(7, 6, 4));
        fill_settling(SIZE, 1.5, -0.8, 0.0, 0.4);
        // The bed layer alone: u at k = 2 solves the horizontal equations with the source made
        // from it; the vertical coefficients play no part.
        for (int i = 0; i <= xnumber + 2; i++) {
            for (int j = 0; j <= ynumber + 2; j++) {
                for (int k = 0; k <= znumber + 2; k++) {
                    conc[SIZE][i][j][k] = manufactured_conc(i, j, k);
                }
            }
        }
        for (int i = 2; i <= xnumber; i++) {
            for (int j = 2; j <= ynumber; j++) {
                source[i][j][2] =
                    apsed[SIZE][i][j][2] * conc[SIZE][i][j][2] -
                    ae[i][j][2] * conc[SIZE][i - 1][j][2] - aw[i][j][2] * conc[SIZE][i + 1][j][2] -
                    as[i][j][2] * conc[SIZE][i][j - 1][2] - an[i][j][2] * conc[SIZE][i][j + 1][2];
            }
        }
        for (int i = 2; i <= xnumber; i++) {
            for (int j = 2; j <= ynumber; j++) {
                conc[SIZE][i][j][2] = 0.05;
                for (int k = 3; k <= znumber; k++) {
                    conc[SIZE][i][j][k] = 0.5; // not read, not written
                }
            }
        }
        sedsize = SIZE;
    }
    ProjectDir project;
};

} // namespace

TEST_F(SedimentBedSweeps, ReachTheManufacturedBedLayerAndLeaveTheLevelsAbove) {
    gssweepsF300 = 3;
    double error = 1.0;
    for (int calls = 0; calls < 500 && error > 1.0e-15; calls++) {
        SedimentGaussSeidel2D();
        error = 0.0;
        for (int i = 2; i <= xnumber; i++) {
            for (int j = 2; j <= ynumber; j++) {
                error =
                    std::max(error, std::fabs(conc[SIZE][i][j][2] - manufactured_conc(i, j, 2)));
            }
        }
    }
    EXPECT_LE(error, 1.0e-15);
    for (int i = 2; i <= xnumber; i++) {
        for (int j = 2; j <= ynumber; j++) {
            for (int k = 3; k <= znumber; k++) {
                EXPECT_EQ(conc[SIZE][i][j][k], 0.5);
            }
        }
    }
}

// The boxes that reach the bed cell are cleared after the sweeps, even without sweeps, and stay
// empty although their neighbours carry sediment; a box above the bed cell is not touched.
TEST_F(SedimentBedSweeps, ClearBoxesThatReachTheBedCellAfterTheSweeps) {
    struct Case {
        int sweeps;
        int k1;
        bool cleared;
    };
    const Case cases[] = {{1, 2, true}, {0, 1, true}, {-1, 2, true}, {2, 3, false}};
    for (const Case& item : cases) {
        gssweepsF300 = item.sweeps;
        OutblockNo = 1;
        Outblock[1] = OutblockRecord{2, 3, 4, 3, 3, item.k1, item.k1 + 1};
        conc[SIZE][3][3][2] = 0.05;
        conc[SIZE][4][3][2] = 0.05;
        conc[SIZE][2][3][2] = 0.05;
        SedimentGaussSeidel2D();
        if (item.cleared) {
            EXPECT_EQ(conc[SIZE][3][3][2], 0.0) << "F 300 " << item.sweeps << ", k1 " << item.k1;
            EXPECT_EQ(conc[SIZE][4][3][2], 0.0);
            EXPECT_NE(conc[SIZE][2][3][2], 0.0);
        } else {
            EXPECT_NE(conc[SIZE][3][3][2], 0.0) << "k1 " << item.k1;
        }
        if (item.sweeps <= 0) {
            EXPECT_EQ(conc[SIZE][2][3][2], 0.05) << "no sweep with F 300 = " << item.sweeps;
        }
    }
}
