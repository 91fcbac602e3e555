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

// Only the coefficients along one direction (0 i, 1 j, 2 k): every line of it is a separate
// tridiagonal system, whose coefficients differ from line to line and along it.
void lines_along(int direction) {
    fill_diffusion();
    double*** const along[3][2] = {{ae, aw}, {as, an}, {ab, at}};
    double*** const all[6] = {ae, aw, as, an, ab, at};
    for (int i = 2; i <= xnumber; i++) {
        for (int j = 2; j <= ynumber; j++) {
            for (int k = 2; k <= znumber; k++) {
                for (double*** a : all) {
                    if (a != along[direction][0] && a != along[direction][1]) {
                        a[i][j][k] = 0.0;
                    }
                }
                wap[i][j][k] = along[direction][0][i][j][k] + along[direction][1][i][j][k] + 0.3;
            }
        }
    }
}

void lines_along_i() {
    lines_along(0);
}

struct LineCase {
    const char* name;
    int direction; // 0 i, 1 j, 2 k
    int numchunks; // the team that factors the k-lines
};

} // namespace

// One sweep solves each family of lines exactly: the manufactured field solves every line's
// tridiagonal system, whatever the lines of the other directions found before.
class TdmaLines : public TdmaTest, public ::testing::WithParamInterface<LineCase> {};

TEST_P(TdmaLines, SolveUncoupledLinesInOneSweep) {
    const LineCase& c = GetParam();
    NumChunks = c.numchunks;
    lines_along(c.direction);
    manufacture_source(false, false);
    start_field(0.0);
    const std::vector<double> before = field_copy();
    WaterTDMA();
    // Exact apart from the 1e-20 added to the pivots and round-off.
    EXPECT_LT(max_error(), 1e-13);
    // The boundary cells at both ends of every line are read, never written.
    ASSERT_TRUE(only_interior_changed(before));
}

INSTANTIATE_TEST_SUITE_P(
    Directions, TdmaLines,
    ::testing::Values(LineCase{"AlongI", 0, 0}, LineCase{"AlongJ", 1, 0}, LineCase{"AlongK", 2, 0},
                      LineCase{"AlongKThreeThreads", 2, 3},
                      LineCase{"AlongKMoreThreadsThanCrossSections", 2, NX + 4}),
    [](const auto& info) { return std::string(info.param.name); });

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

// The manufactured problem of the variant, from the start field 0.
void variant_problem(const Variant& v) {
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
}

} // namespace

class TdmaConvergence : public TdmaTest, public ::testing::WithParamInterface<Variant> {};

TEST_P(TdmaConvergence, ReachesTheExactDiscreteSolution) {
    variant_problem(GetParam());
    for (int sweep = 0; sweep < 200 && max_error() > 1e-12; sweep++) {
        WaterTDMA();
    }
    EXPECT_LT(max_error(), 1e-11); // the field is of order 1
}

namespace {
const Variant VARIANTS[] = {
    {"SevenPoint", 0, 0}, {"SchemeTwoIsSevenPoint", 2, 0},  {"SecondOrderUpwind", 1, 0},
    {"Quick", 3, 0},      {"SevenPointLinksAllZero", 0, 1}, {"ThirteenPointLinksAllZero", 1, 1}};
} // namespace

INSTANTIATE_TEST_SUITE_P(Stencils, TdmaConvergence, ::testing::ValuesIn(VARIANTS),
                         [](const auto& info) { return std::string(info.param.name); });

// A team factors the k-lines chunk by chunk: every column must get the factors of its own
// coefficients, so that a sweep gives the serial field to the last bit whatever the team.
class TdmaTeam : public TdmaTest, public ::testing::WithParamInterface<Variant> {};

TEST_P(TdmaTeam, GivesTheSerialSweep) {
    variant_problem(GetParam());
    NumChunks = 0;
    WaterTDMA();
    const std::vector<double> serial = field_copy();
    ASSERT_GT(max_error(), 1e-6); // one sweep from 0 is far from the solution
    for (int threads : {1, 2, 3, NX + 4}) {
        start_field(0.0);
        NumChunks = threads;
        WaterTDMA();
        EXPECT_EQ(field_copy(), serial) << threads << " threads";
    }
}

INSTANTIATE_TEST_SUITE_P(Stencils, TdmaTeam, ::testing::ValuesIn(VARIANTS),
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
