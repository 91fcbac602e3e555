// Block correction. When the field is the exact solution plus one constant per plane, the
// plane-summed equations are exactly the equations of those constants, so the correction of
// that direction recovers the solution to round-off; after a correction along i the residual
// summed over every i-plane vanishes.
#include "common/arrays.h"
#include "common/constants.h"
#include "common/control.h"
#include "common/equation.h"
#include "common/grid.h"
#include "common/log.h"
#include "common/runstate.h"
#include "equations/equations.h"
#include "solver_problems.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

namespace {

enum class Routine { serial, strips };

// Adds a constant per plane of the direction (0 i, 1 j, 2 k) to the interior cells.
void perturb_planes(int direction) {
    for (int i = 2; i <= xnumber; i++) {
        for (int j = 2; j <= ynumber; j++) {
            for (int k = 2; k <= znumber; k++) {
                const int p = direction == 0 ? i : (direction == 1 ? j : k);
                f[i][j][k] += 0.7 * std::sin(1.3 * p) + 0.2;
            }
        }
    }
}

// Residual summed over the cells of the i-plane that are not fixed, and the sum of the
// magnitudes of its terms (the scale of its round-off).
void plane_residual(int i, double& sum, double& scale) {
    sum = 0.0;
    scale = 0.0;
    for (int j = 2; j <= ynumber; j++) {
        for (int k = 2; k <= znumber; k++) {
            if (wap[i][j][k] < FIXED_WAP) {
                sum += cell_residual(f, i, j, k, false, false);
                scale += std::fabs(wap[i][j][k] * f[i][j][k]) + std::fabs(source[i][j][k]);
            }
        }
    }
}

class BlockCorrectionTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(build_box(9, 7, 6, [] { scheme[1] = 1; }));
        scheme[1] = 0;
        equation = EQ_U;
        fill_diffusion();
        manufacture_source(false, false);
    }
    ProjectDir project;
};

} // namespace

// ---- Exact recovery of plane constants ----

namespace {

struct Recovery {
    const char* name;
    Routine routine;
    int k5;
    // Of the perturbation: the first direction the routine corrects (a direction corrected
    // before it would see a field that is not plane-wise constant and move it).
    int direction;
    int mbno;      // > 0 with every link entry zero: i, j, k whatever K 5 says
    int numchunks; // strips of the parallel routine
};

} // namespace

class BlockCorrectionRecovery : public BlockCorrectionTest,
                                public ::testing::WithParamInterface<Recovery> {};

TEST_P(BlockCorrectionRecovery, RemovesPlaneConstantsOfItsDirections) {
    const Recovery& c = GetParam();
    blockcorr[EQ_U] = c.k5;
    MBNo = c.mbno;
    NumChunks = c.numchunks;
    perturb_planes(c.direction);
    ASSERT_GT(max_error(), 0.1);
    if (c.routine == Routine::serial) {
        BlockCorrection();
    } else {
        BlockCorrectionOpenMP();
    }
    // Round-off of a tridiagonal solve over a handful of planes on a field of order 1.
    EXPECT_LT(max_error(), 1e-12);
}

INSTANTIATE_TEST_SUITE_P(
    Directions, BlockCorrectionRecovery,
    ::testing::Values(Recovery{"K5is7AlongI", Routine::serial, 7, 0, 0, 0},
                      Recovery{"K5is6FirstAlongJ", Routine::serial, 6, 1, 0, 0},
                      Recovery{"K5is1FirstAlongK", Routine::serial, 1, 2, 0, 0},
                      Recovery{"OtherK5FirstAlongK", Routine::serial, 0, 2, 0, 0},
                      Recovery{"LinksFirstAlongIWhateverK5", Routine::serial, 7, 0, 1, 0},
                      Recovery{"OneStrip", Routine::strips, 0, 0, 0, 1},
                      Recovery{"TwoStrips", Routine::strips, 0, 0, 0, 2},
                      Recovery{"FourStrips", Routine::strips, 0, 0, 0, 4},
                      Recovery{"MoreStripsThanPoints", Routine::strips, 0, 0, 0, 9}),
    [](const auto& info) { return std::string(info.param.name); });

// K 5 = 7, 6 and 1 all end with the i-direction.
class BlockCorrectionLastAlongI : public BlockCorrectionTest,
                                  public ::testing::WithParamInterface<int> {};

TEST_P(BlockCorrectionLastAlongI, ZeroesTheResidualOfEveryIPlane) {
    blockcorr[EQ_U] = GetParam();
    start_field(0.0);
    // A fixed cell in the middle: left out of its plane's sums, a boundary value that keeps
    // its value and that its neighbours' equations see as such.
    wap[5][4][3] += FIX_COEFF;
    source[5][4][3] += FIX_COEFF * 2.0;
    f[5][4][3] = 2.0;
    BlockCorrection();
    EXPECT_EQ(f[5][4][3], 2.0);
    for (int i = 2; i <= xnumber; i++) {
        double sum = 0.0;
        double scale = 0.0;
        plane_residual(i, sum, scale);
        EXPECT_LT(std::fabs(sum), 1e-14 * scale) << "plane " << i;
    }
}

INSTANTIATE_TEST_SUITE_P(K5, BlockCorrectionLastAlongI, ::testing::Values(7, 6, 1));

TEST_F(BlockCorrectionTest, APlaneOfFixedCellsKeepsItsValuesAndItsNeighboursAreCorrected) {
    blockcorr[EQ_U] = 7;
    for (int j = 2; j <= ynumber; j++) {
        for (int k = 2; k <= znumber; k++) {
            wap[4][j][k] += FIX_COEFF;
            source[4][j][k] += FIX_COEFF * manufactured(4, j, k);
        }
    }
    perturb_planes(0);
    for (int j = 2; j <= ynumber; j++) {
        for (int k = 2; k <= znumber; k++) {
            f[4][j][k] = manufactured(4, j, k);
        }
    }
    const std::vector<double> before = field_copy();
    BlockCorrection();
    for (int j = 2; j <= ynumber; j++) {
        for (int k = 2; k <= znumber; k++) {
            EXPECT_EQ(f[4][j][k], manufactured(4, j, k));
        }
    }
    // The fixed plane holds its true values, so the planes on both sides are recovered.
    EXPECT_LT(max_error(), 1e-12);
}

// The pressure correction under the water surface of F 36 = 1: a box closed on every side
// (no coupling to the ghost cells) whose top layer is fixed at its true values. The fixed cells
// are the only boundary, and they lie in every i-plane: the plane sums must keep the coupling
// towards them, or the plane system has no solution; and they must keep their values.
class BlockCorrectionFixedTop : public BlockCorrectionTest,
                                public ::testing::WithParamInterface<Routine> {};

TEST_P(BlockCorrectionFixedTop, TheFixedTopLayerIsTheBoundaryOfEveryIPlane) {
    blockcorr[EQ_U] = 7;
    NumChunks = GetParam() == Routine::strips ? 2 : 0;
    for (int i = 2; i <= xnumber; i++) {
        for (int j = 2; j <= ynumber; j++) {
            ab[i][j][2] = 0.0;
            at[i][j][znumber] = 0.0;
            for (int k = 2; k <= znumber; k++) {
                ae[2][j][k] = 0.0;
                aw[xnumber][j][k] = 0.0;
                as[i][2][k] = 0.0;
                an[i][ynumber][k] = 0.0;
                wap[i][j][k] = ae[i][j][k] + aw[i][j][k] + as[i][j][k] + an[i][j][k] + ab[i][j][k] +
                               at[i][j][k];
            }
            wap[i][j][znumber] += FIX_COEFF;
        }
    }
    manufacture_source(false, false);
    perturb_planes(0);
    for (int i = 2; i <= xnumber; i++) {
        for (int j = 2; j <= ynumber; j++) {
            f[i][j][znumber] = manufactured(i, j, znumber);
        }
    }
    if (GetParam() == Routine::serial) {
        BlockCorrection();
    } else {
        BlockCorrectionOpenMP();
    }
    for (int i = 2; i <= xnumber; i++) {
        for (int j = 2; j <= ynumber; j++) {
            EXPECT_EQ(f[i][j][znumber], manufactured(i, j, znumber));
        }
    }
    EXPECT_LT(max_error(), 1e-12);
}

INSTANTIATE_TEST_SUITE_P(Routines, BlockCorrectionFixedTop,
                         ::testing::Values(Routine::serial, Routine::strips), [](const auto& info) {
                             return std::string(info.param == Routine::serial ? "Serial"
                                                                              : "Strips");
                         });

namespace {

// A field that satisfies every equation needs no correction: with the 13-point stencil the
// second neighbours must enter the plane residuals, or the solution would be moved.
struct Exact {
    const char* name;
    int k6;
    int k5;
    int mbno;
};

} // namespace

class BlockCorrectionExact : public BlockCorrectionTest,
                             public ::testing::WithParamInterface<Exact> {};

TEST_P(BlockCorrectionExact, LeavesTheSolutionAlone) {
    const Exact& c = GetParam();
    scheme[1] = c.k6;
    blockcorr[EQ_U] = c.k5;
    MBNo = c.mbno;
    if (c.k6 == 1 || c.k6 == 3) {
        fill_upwind13(2.0, 1.0, -0.5);
        manufacture_source(true, false);
    } else {
        scribble_second_neighbours();
    }
    BlockCorrection();
    EXPECT_LT(max_error(), 1e-13);
}

INSTANTIATE_TEST_SUITE_P(Stencils, BlockCorrectionExact,
                         ::testing::Values(Exact{"SevenPoint", 0, 1, 0},
                                           Exact{"SchemeFiveIsSevenPoint", 5, 1, 0},
                                           Exact{"SecondOrderUpwind", 1, 7, 0},
                                           Exact{"Quick", 3, 6, 0},
                                           Exact{"ThirteenPointLinks", 1, 1, 1}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(BlockCorrectionTest, OneStripEqualsTheSerialCorrectionAlongI) {
    start_field(0.0);
    blockcorr[EQ_U] = 7;
    BlockCorrection();
    const std::vector<double> serial = field_copy();
    for (int strips : {1, 7, 20}) { // 20 > ynumber - 1: the last strip holds every j
        start_field(0.0);
        NumChunks = strips;
        BlockCorrectionOpenMP();
        EXPECT_EQ(field_copy(), serial) << strips << " strips";
    }
}

// Along i a plane is one cross-section: the chunks of a parallel run form its sums in the order
// of the serial pass and one thread solves the planes, so every variant that corrects along i
// gives the serial field to the bit, whatever the number of chunks.
TEST_F(BlockCorrectionTest, ChunksGiveTheSerialCorrection) {
    for (const int k5 : {7, 6, 1}) {
        blockcorr[EQ_U] = k5;
        NumChunks = 0;
        start_field(0.0);
        BlockCorrection();
        const std::vector<double> serial = field_copy();
        for (const int chunks : {1, 2, 3, xnumber + 1}) {
            NumChunks = chunks;
            start_field(0.0);
            BlockCorrection();
            EXPECT_EQ(field_copy(), serial) << "K 5 = " << k5 << ", " << chunks << " chunks";
        }
    }
}

// The strips are NumChunks strips whatever team the runtime gives: a call from inside another
// parallel region (a team of one thread) corrects like a call with a thread per strip.
TEST_F(BlockCorrectionTest, StripsDoNotDependOnTheTeam) {
    start_field(0.0);
    NumChunks = 3;
    BlockCorrectionOpenMP();
    const std::vector<double> threaded = field_copy();
    ASSERT_GT(max_error(), 1e-3); // the strips make no exact solution: the shifts compare
    start_field(0.0);
#pragma omp parallel num_threads(2)
    {
#pragma omp single
        BlockCorrectionOpenMP();
    }
    EXPECT_EQ(field_copy(), threaded);
}

// The work vectors grow with the grid: a channel of more than 5000 cross-sections is
// corrected along i by the strips and by the serial routine alike.
TEST(BlockCorrectionLongChannel, RemovesPlaneConstantsAlongMoreThan5000CrossSections) {
    ProjectDir project;
    ASSERT_TRUE(build_box(5003, 4, 3));
    equation = EQ_U;
    blockcorr[EQ_U] = 7;
    // A transient term makes every plane system strongly diagonally dominant, so the round-off
    // of the recursion stays that of a few planes however long the channel.
    fill_diffusion(1.0);
    manufacture_source(false, false);
    for (int strips : {0, 2}) {
        start_field(0.0);
        for (int i = 2; i <= xnumber; i++) {
            for (int j = 2; j <= ynumber; j++) {
                for (int k = 2; k <= znumber; k++) {
                    f[i][j][k] = manufactured(i, j, k) + 0.7 * std::sin(1.3 * i) + 0.2;
                }
            }
        }
        NumChunks = strips;
        if (strips == 0) {
            BlockCorrection();
        } else {
            BlockCorrectionOpenMP();
        }
        EXPECT_LT(max_error(), 1e-12) << strips << " strips";
    }
}

TEST_F(BlockCorrectionTest, LeavesEpsilonAlone) {
    equation = EQ_EPSILON;
    perturb_planes(0);
    const std::vector<double> before = field_copy();
    for (int k5 : {1, 6, 7}) {
        blockcorr[EQ_EPSILON] = k5;
        BlockCorrection();
    }
    NumChunks = 3;
    BlockCorrectionOpenMP();
    EXPECT_EQ(field_copy(), before);
}

TEST_F(BlockCorrectionTest, UnopenableLogEndsTheRun) {
    perturb_planes(0);
    blockcorr[EQ_U] = 7;
    std::filesystem::remove("boogie");
    std::filesystem::create_directory("boogie");
    EXPECT_EXIT(BlockCorrection(), ::testing::ExitedWithCode(shell_status(ExitStatus::file_access)),
                "cannot open file 'boogie'");
}

TEST_F(BlockCorrectionTest, WithEveryLinkEntryZeroGivesTheSingleBlockCorrection) {
    // With the 13-point stencil both correct along i, j and k.
    scheme[1] = 1;
    fill_upwind13(2.0, 1.0, -0.5);
    manufacture_source(true, false);
    start_field(0.0);
    BlockCorrection();
    const std::vector<double> single = field_copy();
    start_field(0.0);
    MBNo = 1;
    BlockCorrection();
    EXPECT_EQ(field_copy(), single);
}
