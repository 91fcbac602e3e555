// The point Gauss-Seidel solver on the 7-point stencil: every mode converges to the exact
// solution of the discrete equations, the snapshot mode does not depend on the thread count,
// and small values are flushed to zero in the passes the mode says.
#include "common/arrays.h"
#include "common/chunks.h"
#include "common/constants.h"
#include "common/control.h"
#include "common/equation.h"
#include "common/grid.h"
#include "equations/equations.h"
#include "solver_problems.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace {

#ifdef NORUK_COARSE_FIXTURES
constexpr int NX = 7, NY = 6, NZ = 5;
#else
constexpr int NX = 11, NY = 8, NZ = 7;
#endif

// The manufactured diffusion problem of equation 1, with 1 / wap stored for the sweeps.
void diffusion_problem() {
    equation = EQ_U;
    fill_diffusion();
    manufacture_source(false, false);
    store_apinv();
}

// The field after one call of the solver from the start field 0.
std::vector<double> solve_from_zero() {
    start_field(0.0);
    WaterGaussSeidel();
    return field_copy();
}

} // namespace

// ---- Convergence to the manufactured solution ----

class GaussSeidelConvergence : public ::testing::TestWithParam<SolverMode> {
  protected:
    ProjectDir project;
};

TEST_P(GaussSeidelConvergence, ReachesTheExactDiscreteSolution) {
    ASSERT_TRUE(build_box(NX, NY, NZ, [] { F164switch = 31; }));
    set_mode(GetParam());
    diffusion_problem();
    start_field(0.0);
    const std::vector<double> before = field_copy();
    gssweeps = 10;
    for (int call = 0; call < 100 && max_error() > 1e-12; call++) {
        WaterGaussSeidel();
    }
    // The discrete solution is reached to round-off (the field is of order 1).
    EXPECT_LT(max_error(), 1e-11);
    // The layers outside the interior are read, never written.
    ASSERT_TRUE(only_interior_changed(before));
}

INSTANTIATE_TEST_SUITE_P(Modes, GaussSeidelConvergence,
                         ::testing::Values(SolverMode{"Serial", 0, 0, 0, 0},
                                           SolverMode{"SerialWithFlush", 0, 0, 1, 0},
                                           SolverMode{"OtherF164RunsSerial", 3, 2, 0, 0},
                                           SolverMode{"OneThread", 1, 0, 0, 0},
                                           SolverMode{"TwoThreads", 2, 1, 0, 0},
                                           SolverMode{"ThreeThreads", 3, 0, 0, 0},
                                           SolverMode{"MoreThreadsThanCrossSections", 12, 0, 0, 0},
                                           SolverMode{"SnapshotOneThread", 1, 31, 0, 0},
                                           SolverMode{"SnapshotThreeThreads", 3, 31, 0, 0},
                                           SolverMode{"LinksAllZero", 2, 0, 1, 1}),
                         mode_name);

TEST(GaussSeidelSnapshot, GivesTheSameFieldWithAnyNumberOfThreads) {
    ProjectDir project;
    ASSERT_TRUE(build_box(NX, NY, NZ, [] { F164switch = 31; }));
    diffusion_problem();
    gssweeps = 3;
    std::vector<double> first;
    for (int threads : {1, 2, 3, 4, 12}) {
        NumChunks = threads;
        const std::vector<double> solved = solve_from_zero();
        if (first.empty()) {
            first = solved;
            ASSERT_GT(max_error(), 1e-3); // far from converged: the passes themselves compare
        } else {
            EXPECT_EQ(solved, first) << threads << " threads";
        }
    }
}

TEST(GaussSeidelLinks, WithEveryLinkEntryZeroGivesTheSingleBlockSweep) {
    ProjectDir project;
    ASSERT_TRUE(build_box(NX, NY, NZ));
    diffusion_problem();
    gssweeps = 2;
    const std::vector<double> single = solve_from_zero();
    MBNo = 1;
    EXPECT_EQ(solve_from_zero(), single);
}

// ---- Flush of values below 1e-30 ----

namespace {

struct FlushCase {
    const char* name;
    SolverMode mode;
    double lower; // the cell that takes 1e-31 in every pass
    double upper; // 1e31 times the lower cell's value after the forward pass
};

} // namespace

class GaussSeidelFlush : public ::testing::TestWithParam<FlushCase> {
  protected:
    ProjectDir project;
};

TEST_P(GaussSeidelFlush, FlushesInThePassesOfTheMode) {
    ASSERT_TRUE(build_box(4, 4, 4, [] { F164switch = 31; }));
    const FlushCase& c = GetParam();
    set_mode(c.mode);
    equation = EQ_U;
    // Every cell holds 0 (wap 1, no neighbours), except one column: its bed cell takes 1e-31
    // from its source, the cell above takes 1e31 times the bed cell. The forward pass updates
    // the bed cell first; the backward pass updates the upper cell first, from the bed cell's
    // forward value. So the upper cell shows whether the forward pass flushed, the bed cell
    // whether the backward pass did.
    for (int i = 2; i <= xnumber; i++) {
        for (int j = 2; j <= ynumber; j++) {
            for (int k = 2; k <= znumber; k++) {
                wap[i][j][k] = 1.0;
                apinv[i][j][k] = 1.0;
            }
        }
    }
    source[3][3][2] = 1e-31;
    ab[3][3][3] = 1e31;
    gssweeps = 1;
    WaterGaussSeidel();
    EXPECT_EQ(f[3][3][2], c.lower);
    EXPECT_NEAR(f[3][3][3], c.upper, 1e-15);
}

INSTANTIATE_TEST_SUITE_P(
    Modes, GaussSeidelFlush,
    ::testing::Values(FlushCase{"SerialKeeps", {"", 0, 0, 0, 0}, 1e-31, 1.0},
                      FlushCase{"SerialF43FlushesBothPasses", {"", 0, 0, 1, 0}, 0.0, 0.0},
                      FlushCase{"ParallelFlushesBackward", {"", 2, 0, 0, 0}, 0.0, 1.0},
                      FlushCase{"ParallelIgnoresF43", {"", 3, 1, 1, 0}, 0.0, 1.0},
                      FlushCase{"SnapshotFlushesBackward", {"", 2, 31, 0, 0}, 0.0, 1.0},
                      FlushCase{"OtherF164TakesF43", {"", 2, 2, 1, 0}, 0.0, 0.0},
                      FlushCase{"LinksNeverFlush", {"", 2, 0, 1, 1}, 1e-31, 1.0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(GaussSeidelSnapshot, WithoutTheSnapshotArrayRunsTheSerialSweep) {
    ProjectDir project;
    ASSERT_TRUE(build_box(NX, NY, NZ)); // F 164 was 0 when the arrays were made: no fcopy
    ASSERT_EQ(fcopy, nullptr);
    diffusion_problem();
    gssweeps = 2;
    const std::vector<double> serial = solve_from_zero();
    NumChunks = 3;
    F164switch = 31;
    EXPECT_EQ(solve_from_zero(), serial);
}

// ---- The column solver (K 10 C): each vertical column solved exactly ----

namespace {

// The diffusion problem with the vertical coefficients scaled by `vertical` (a river cell's
// pressure correction: its level faces are far larger than its side faces) and the horizontal
// ones by `horizontal`. As for the pressure correction under a bed and a surface, nothing
// passes the bed and the top faces: only the ends and the banks hold the field. The source is
// manufactured afterwards, so the field u stays the solution.
void layered_problem(double vertical, double horizontal) {
    equation = EQ_U;
    fill_diffusion();
    for (int i = 2; i <= xnumber; i++) {
        for (int j = 2; j <= ynumber; j++) {
            ab[i][j][2] = 0.0;
            at[i][j][znumber] = 0.0;
            for (int k = 2; k <= znumber; k++) {
                ab[i][j][k] *= vertical;
                at[i][j][k] *= vertical;
                ae[i][j][k] *= horizontal;
                aw[i][j][k] *= horizontal;
                as[i][j][k] *= horizontal;
                an[i][j][k] *= horizontal;
                wap[i][j][k] = ae[i][j][k] + aw[i][j][k] + as[i][j][k] + an[i][j][k] + ab[i][j][k] +
                               at[i][j][k];
            }
        }
    }
    manufacture_source(false, false);
    store_apinv();
}

// Largest error after `calls` calls of the solver from the start field 0.
double error_after(void (*solver)(), int calls) {
    start_field(0.0);
    for (int call = 0; call < calls; call++) {
        solver();
    }
    return max_error();
}

} // namespace

class ColumnGaussSeidelConvergence : public ::testing::TestWithParam<SolverMode> {
  protected:
    ProjectDir project;
};

TEST_P(ColumnGaussSeidelConvergence, ReachesTheExactDiscreteSolution) {
    ASSERT_TRUE(build_box(NX, NY, NZ, [] { F164switch = 31; }));
    set_mode(GetParam());
    diffusion_problem();
    start_field(0.0);
    const std::vector<double> before = field_copy();
    gssweeps = 10;
    for (int call = 0; call < 100 && max_error() > 1e-12; call++) {
        WaterColumnGaussSeidel();
    }
    // The discrete solution is reached to round-off (the field is of order 1).
    EXPECT_LT(max_error(), 1e-11);
    // The bed and surface ghosts bound the columns: read, never written.
    ASSERT_TRUE(only_interior_changed(before));
}

INSTANTIATE_TEST_SUITE_P(Modes, ColumnGaussSeidelConvergence,
                         ::testing::Values(SolverMode{"Serial", 0, 0, 0, 0},
                                           SolverMode{"SerialWithFlush", 0, 0, 1, 0},
                                           SolverMode{"OneThread", 1, 0, 0, 0},
                                           SolverMode{"TwoThreads", 2, 1, 0, 0},
                                           SolverMode{"ThreeThreads", 3, 0, 0, 0},
                                           SolverMode{"MoreThreadsThanCrossSections", 12, 0, 0, 0},
                                           SolverMode{"SnapshotThreeThreads", 3, 31, 0, 0},
                                           SolverMode{"LinksAllZero", 2, 0, 1, 1}),
                         mode_name);

// Without horizontal coupling every column is its own tridiagonal system: one forward pass
// solves it exactly, whatever the thread count.
TEST(ColumnGaussSeidel, SolvesUncoupledColumnsInOnePass) {
    ProjectDir project;
    ASSERT_TRUE(build_box(NX, NY, NZ));
    equation = EQ_U;
    fill_diffusion();
    for (int i = 2; i <= xnumber; i++) {
        for (int j = 2; j <= ynumber; j++) {
            for (int k = 2; k <= znumber; k++) {
                wap[i][j][k] -= ae[i][j][k] + aw[i][j][k] + as[i][j][k] + an[i][j][k];
                ae[i][j][k] = aw[i][j][k] = as[i][j][k] = an[i][j][k] = 0.0;
            }
        }
    }
    manufacture_source(false, false);
    gssweeps = 1;
    for (int threads : {0, 3}) {
        NumChunks = threads;
        EXPECT_LT(error_after(WaterColumnGaussSeidel, 1), 1e-13) << threads << " threads";
    }
}

// Cells a hundred times wider than high (vertical coefficients 1e4 times the horizontal ones):
// the point sweeps hardly move an error that is even over the depth, the column sweeps remove
// it as on a plan grid. Ten calls of two sweeps from a start field of 0.
TEST(ColumnGaussSeidel, ConvergesOnFlatCellsWhereThePointSweepsStall) {
    ProjectDir project;
    ASSERT_TRUE(build_box(NX, NY, NZ));
    layered_problem(1e4, 1.0);
    gssweeps = 2;
    start_field(0.0);
    const double initial = max_error();
    const double point = error_after(WaterGaussSeidel, 10);
    const double column = error_after(WaterColumnGaussSeidel, 10);
    // The point sweeps keep most of the error (about 0.6 of it on this box); the columns leave
    // a small fraction (5e-3): the plan problem alone converges at its own rate.
    EXPECT_GT(point, 0.3 * initial);
    EXPECT_LT(column, 0.05 * initial);
}

TEST(ColumnGaussSeidelSnapshot, GivesTheSameFieldWithAnyNumberOfThreads) {
    ProjectDir project;
    ASSERT_TRUE(build_box(NX, NY, NZ, [] { F164switch = 31; }));
    diffusion_problem();
    gssweeps = 3;
    std::vector<double> first;
    for (int threads : {1, 2, 3, 4, 12}) {
        NumChunks = threads;
        start_field(0.0);
        WaterColumnGaussSeidel();
        const std::vector<double> solved = field_copy();
        if (first.empty()) {
            first = solved;
            ASSERT_GT(max_error(), 1e-6); // not converged: the passes themselves compare
        } else {
            EXPECT_EQ(solved, first) << threads << " threads";
        }
    }
}

// ---- The block ends of the chunked sweeps ----

namespace {

// One pass of the chunked point sweeps written plainly: every block of the static schedule
// sweeps its cells in place, and reads the cross-section beyond each of its ends as the whole
// field was before the pass (a block's neighbours change those cross-sections in the same
// pass). Forward passes do not flush; backward passes flush values below 1e-30 to 0.
void plain_block_pass(int threads, bool forward) {
    const std::vector<double> before = field_copy();
    const int width = znumber + 3;
    const int plane = (ynumber + 3) * width;
    auto old = [&](int i, int j, int k) { return before[i * plane + j * width + k]; };
    for (int thread = 0; thread < threads; thread++) {
        int istart = 0;
        int iend = -1;
        static_range(thread, threads, 2, xnumber, istart, iend);
        for (int n = 0; n <= iend - istart; n++) {
            const int i = forward ? istart + n : iend - n;
            for (int m = 0; m < ynumber - 1; m++) {
                const int j = forward ? 2 + m : ynumber - m;
                for (int l = 0; l < znumber - 1; l++) {
                    const int k = forward ? 2 + l : znumber - l;
                    const double below = i == istart ? old(i - 1, j, k) : f[i - 1][j][k];
                    const double above = i == iend ? old(i + 1, j, k) : f[i + 1][j][k];
                    double value =
                        (ae[i][j][k] * below + aw[i][j][k] * above + as[i][j][k] * f[i][j - 1][k] +
                         an[i][j][k] * f[i][j + 1][k] + ab[i][j][k] * f[i][j][k - 1] +
                         at[i][j][k] * f[i][j][k + 1] + source[i][j][k]) *
                        apinv[i][j][k];
                    if (!forward && std::fabs(value) < 1.0e-30) {
                        value = 0.0;
                    }
                    f[i][j][k] = value;
                }
            }
        }
    }
}

} // namespace

// The chunked sweeps read the neighbours' end cross-sections as they were before each pass,
// whatever order the threads run in and however many passes a call makes: after every pass a
// thread must see the others' finished cross-sections, never older or newer ones.
TEST(GaussSeidelBlockEnds, EveryPassReadsTheEndsAsTheyWereBeforeIt) {
    ProjectDir project;
    ASSERT_TRUE(build_box(NX, NY, NZ));
    diffusion_problem();
    struct Case {
        int threads;
        int sweeps;
    };
    // One cross-section a block, blocks of one and two, uneven blocks, more passes than two.
    for (const Case& row :
         {Case{2, 1}, Case{2, 3}, Case{3, 2}, Case{4, 3}, Case{NX - 1, 2}, Case{12, 2}}) {
        start_field(0.0);
        for (int sweep = 0; sweep < row.sweeps; sweep++) {
            plain_block_pass(row.threads, true);
            plain_block_pass(row.threads, false);
        }
        const std::vector<double> expected = field_copy();
        ASSERT_GT(max_error(), 1e-3); // far from converged: the passes themselves compare
        NumChunks = row.threads;
        F164switch = 0;
        gssweeps = row.sweeps;
        const std::vector<double> solved = solve_from_zero();
        ASSERT_EQ(solved.size(), expected.size());
        double largest = 0.0;
        for (std::size_t n = 0; n < solved.size(); n++) {
            largest = std::max(largest, std::fabs(solved[n] - expected[n]));
        }
        EXPECT_LT(largest, 1e-13) << row.threads << " threads, " << row.sweeps << " sweeps";
    }
}
