// The line-by-line solver: exact along a line, a fixed cell splits a line, and repeated sweeps
// converge to the exact discrete solution in every variant.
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

#ifdef NORUK_COARSE_FIXTURES
constexpr int NX = 8, NY = 6, NZ = 5;
#else
constexpr int NX = 12, NY = 9, NZ = 7;
#endif

class TdmaTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(build_box(NX, NY, NZ, [] { scheme[1] = 1; }));
        scheme[1] = 0;
        equation = EQ_U;
    }
    ProjectDir project;
};

// Only the coefficients along i: every i-line is a separate tridiagonal system.
void lines_along_i() {
    fill_diffusion();
    for (int i = 2; i <= xnumber; i++) {
        for (int j = 2; j <= ynumber; j++) {
            for (int k = 2; k <= znumber; k++) {
                as[i][j][k] = an[i][j][k] = ab[i][j][k] = at[i][j][k] = 0.0;
                wap[i][j][k] = ae[i][j][k] + aw[i][j][k] + 0.3;
            }
        }
    }
}

} // namespace

TEST_F(TdmaTest, SolvesUncoupledLinesInOneSweep) {
    lines_along_i();
    manufacture_source(false, false);
    start_field(0.0);
    const std::vector<double> before = field_copy();
    WaterTDMA();
    // Exact apart from the 1e-20 added to the pivots and round-off.
    EXPECT_LT(max_error(), 1e-13);
    // The boundary cells at both ends of every line are read, never written.
    ASSERT_TRUE(only_interior_changed(before));
}

// The work vectors grow with the grid: lines of more than 5000 cells are solved exactly too.
TEST(TdmaLongChannel, SolvesUncoupledLinesOfMoreThan5000Cells) {
    ProjectDir project;
    ASSERT_TRUE(build_box(5003, 3, 3));
    equation = EQ_U;
    lines_along_i();
    manufacture_source(false, false);
    start_field(0.0);
    WaterTDMA();
    EXPECT_LT(max_error(), 1e-13); // as for the short lines
}

TEST_F(TdmaTest, AFixedCellSplitsItsLine) {
    // Pure diffusion along i with unit coefficients: each part of a line between two known
    // values is a straight line between them.
    for (int i = 2; i <= xnumber; i++) {
        for (int j = 2; j <= ynumber; j++) {
            for (int k = 2; k <= znumber; k++) {
                ae[i][j][k] = aw[i][j][k] = 1.0;
                wap[i][j][k] = 2.0;
            }
        }
    }
    const int fixed = 6;
    const double held = 7.0;
    const double inflow = 1.0;
    const double outflow = -3.0;
    wap[fixed][4][3] += FIX_COEFF;
    source[fixed][4][3] += FIX_COEFF * held;
    f[1][4][3] = inflow;
    f[xnumber + 1][4][3] = outflow;
    WaterTDMA();
    EXPECT_NEAR(f[fixed][4][3], held, 1e-12);
    for (int i = 2; i < fixed; i++) {
        EXPECT_NEAR(f[i][4][3], inflow + (held - inflow) * (i - 1) / (fixed - 1), 1e-12) << i;
    }
    for (int i = fixed + 1; i <= xnumber; i++) {
        const double share = static_cast<double>(i - fixed) / (xnumber + 1 - fixed);
        EXPECT_NEAR(f[i][4][3], held + (outflow - held) * share, 1e-12) << i;
    }
}

namespace {
struct Variant {
    const char* name;
    int k6;
    int mbno; // > 0 with every link entry zero
};
} // namespace

class TdmaConvergence : public TdmaTest, public ::testing::WithParamInterface<Variant> {};

TEST_P(TdmaConvergence, ReachesTheExactDiscreteSolution) {
    const Variant& v = GetParam();
    scheme[1] = v.k6;
    MBNo = v.mbno;
    const bool thirteen = v.k6 == 1 || v.k6 == 3;
    if (thirteen) {
        fill_upwind13(2.0, -1.0, 0.5);
    } else {
        fill_diffusion();
        scribble_second_neighbours();
    }
    manufacture_source(thirteen, false);
    start_field(0.0);
    for (int sweep = 0; sweep < 200 && max_error() > 1e-12; sweep++) {
        WaterTDMA();
    }
    EXPECT_LT(max_error(), 1e-11); // the field is of order 1
}

INSTANTIATE_TEST_SUITE_P(Stencils, TdmaConvergence,
                         ::testing::Values(Variant{"SevenPoint", 0, 0},
                                           Variant{"SchemeTwoIsSevenPoint", 2, 0},
                                           Variant{"SecondOrderUpwind", 1, 0},
                                           Variant{"Quick", 3, 0},
                                           Variant{"SevenPointLinksAllZero", 0, 1},
                                           Variant{"ThirteenPointLinksAllZero", 1, 1}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(TdmaTest, WithEveryLinkEntryZeroGivesTheSingleBlockSweep) {
    scheme[1] = 1;
    fill_upwind13(2.0, -1.0, 0.5);
    manufacture_source(true, false);
    start_field(0.0);
    WaterTDMA();
    const std::vector<double> single = field_copy();
    start_field(0.0);
    MBNo = 1;
    WaterTDMA();
    EXPECT_EQ(field_copy(), single);
}

TEST_F(TdmaTest, UnopenableLogEndsTheRun) {
    fill_diffusion();
    manufacture_source(false, false);
    start_field(0.0);
    std::filesystem::remove("boogie");
    std::filesystem::create_directory("boogie");
    EXPECT_EXIT(WaterTDMA(), ::testing::ExitedWithCode(shell_status(ExitStatus::file_access)),
                "cannot open file 'boogie'");
}
