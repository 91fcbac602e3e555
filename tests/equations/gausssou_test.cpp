// The point Gauss-Seidel solver on the 13-point stencil of the second-order schemes.
#include "common/arrays.h"
#include "common/chunks.h"
#include "common/constants.h"
#include "common/control.h"
#include "common/equation.h"
#include "common/grid.h"
#include "common/log.h"
#include "common/runstate.h"
#include "equations/equations.h"
#include "solver_problems.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

namespace {

#ifdef NORUK_COARSE_FIXTURES
constexpr int NX = 8, NY = 6, NZ = 5;
#else
constexpr int NX = 12, NY = 8, NZ = 7;
#endif

// Second-order upwind convection-diffusion with cell Peclet numbers 2 along i, 1 against j
// and 0.5 along k, whose exact discrete solution is the manufactured field.
void upwind_problem() {
    equation = EQ_U;
    fill_upwind13(2.0, -1.0, 0.5);
    manufacture_source(true, false);
    start_field(0.0);
}

class GaussSOUTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(build_box(NX, NY, NZ, [] { scheme[1] = 1; }));
    }
    ProjectDir project;
};

} // namespace

class GaussSOUConvergence : public GaussSOUTest,
                            public ::testing::WithParamInterface<SolverMode> {};

TEST_P(GaussSOUConvergence, ReachesTheExactDiscreteSolution) {
    set_mode(GetParam());
    upwind_problem();
    gssweeps = 11; // ten sweeps per call
    for (int call = 0; call < 60 && max_error() > 1e-12; call++) {
        WaterGaussSOU();
    }
    // The discrete solution is reached to round-off (the field is of order 1).
    EXPECT_LT(max_error(), 1e-11);
}

INSTANTIATE_TEST_SUITE_P(Modes, GaussSOUConvergence,
                         ::testing::Values(SolverMode{"Serial", 0, 0, 0, 0},
                                           SolverMode{"OneThread", 1, 0, 0, 0},
                                           SolverMode{"TwoThreads", 2, 1, 0, 0},
                                           SolverMode{"ThreeThreads", 3, 0, 0, 0},
                                           SolverMode{"MoreThreadsThanCrossSections", 14, 0, 0, 0},
                                           SolverMode{"SnapshotModeRunsSerial", 3, 31, 0, 0},
                                           SolverMode{"LinksAllZero", 3, 0, 0, 1}),
                         mode_name);

TEST_F(GaussSOUTest, MakesOneSweepFewerThanF59) {
    upwind_problem();
    gssweeps = 1;
    const std::vector<double> start = field_copy();
    WaterGaussSOU();
    EXPECT_EQ(field_copy(), start);

    gssweeps = 2; // one sweep per call
    WaterGaussSOU();
    WaterGaussSOU();
    const std::vector<double> twice = field_copy();
    start_field(0.0);
    gssweeps = 3;
    WaterGaussSOU();
    EXPECT_EQ(field_copy(), twice);
}

TEST_F(GaussSOUTest, WithEveryLinkEntryZeroGivesTheSingleBlockSweep) {
    upwind_problem();
    gssweeps = 3;
    WaterGaussSOU();
    const std::vector<double> single = field_copy();
    start_field(0.0);
    MBNo = 2;
    WaterGaussSOU();
    EXPECT_EQ(field_copy(), single);
}

TEST_F(GaussSOUTest, StoresSmallValuesAsComputed) {
    for (int i = 2; i <= xnumber; i++) {
        for (int j = 2; j <= ynumber; j++) {
            for (int k = 2; k <= znumber; k++) {
                wap[i][j][k] = 1.0;
            }
        }
    }
    source[3][3][3] = 1e-31;
    gssweeps = 2;
    for (int threads : {0, 2}) {
        NumChunks = threads;
        WaterGaussSOU();
        EXPECT_EQ(f[3][3][3], 1e-31) << threads;
    }
}

TEST_F(GaussSOUTest, UnopenableLogEndsTheRun) {
    upwind_problem();
    std::filesystem::remove("boogie");
    std::filesystem::create_directory("boogie");
    EXPECT_EXIT(WaterGaussSOU(), ::testing::ExitedWithCode(shell_status(ExitStatus::file_access)),
                "cannot open file 'boogie'");
}

namespace {

// One pass of the split 13-point sweeps written plainly: every block of the static schedule
// sweeps its cells in place and reads the two cross-sections beyond each of its ends as the
// whole field was before the pass.
void plain_block_pass13(int threads, bool forward) {
    const std::vector<double> before = field_copy();
    const int width = znumber + 3;
    const int plane = (ynumber + 3) * width;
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
                    auto along_i = [&](int at) {
                        return at < istart || at > iend ? before[at * plane + j * width + k]
                                                        : f[at][j][k];
                    };
                    const double sum =
                        ae[i][j][k] * along_i(i - 1) + aw[i][j][k] * along_i(i + 1) +
                        aee[i][j][k] * along_i(i - 2) + aww[i][j][k] * along_i(i + 2) +
                        as[i][j][k] * f[i][j - 1][k] + an[i][j][k] * f[i][j + 1][k] +
                        ass[i][j][k] * f[i][j - 2][k] + ann[i][j][k] * f[i][j + 2][k] +
                        ab[i][j][k] * f[i][j][k - 1] + at[i][j][k] * f[i][j][k + 1] +
                        abb[i][j][k] * f[i][j][k - 2] + att[i][j][k] * f[i][j][k + 2] +
                        source[i][j][k];
                    f[i][j][k] = sum / wap[i][j][k];
                }
            }
        }
    }
}

} // namespace

// The split sweeps read the two cross-sections beyond each block end as they were before each
// pass, however short the blocks (a block of one cross-section puts the second one beyond it
// in the block after the next) and however many passes a call makes.
TEST_F(GaussSOUTest, EveryPassReadsTheEndsAsTheyWereBeforeIt) {
    struct Case {
        int threads;
        int sweeps;
    };
    for (const Case& row :
         {Case{2, 1}, Case{3, 2}, Case{4, 3}, Case{NX - 2, 2}, Case{NX - 1, 2}, Case{14, 2}}) {
        upwind_problem();
        for (int sweep = 0; sweep < row.sweeps; sweep++) {
            plain_block_pass13(row.threads, true);
            plain_block_pass13(row.threads, false);
        }
        const std::vector<double> expected = field_copy();
        ASSERT_GT(max_error(), 1e-3); // far from converged: the passes themselves compare
        start_field(0.0);
        NumChunks = row.threads;
        F164switch = 0;
        gssweeps = row.sweeps + 1;
        WaterGaussSOU();
        const std::vector<double> solved = field_copy();
        double largest = 0.0;
        for (std::size_t n = 0; n < solved.size(); n++) {
            largest = std::max(largest, std::fabs(solved[n] - expected[n]));
        }
        EXPECT_LT(largest, 1e-12) << row.threads << " threads, " << row.sweeps << " sweeps";
    }
}
