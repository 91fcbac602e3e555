// The residual of the current equation: its sum over the cells, the normalisation, the cells
// it leaves out and the reports of large cell residuals.
#include "common/arrays.h"
#include "common/constants.h"
#include "common/control.h"
#include "common/equation.h"
#include "common/exitstatus.h"
#include "common/grid.h"
#include "common/log.h"
#include "common/runstate.h"
#include "equations/equations.h"
#include "solver_problems.h"
#include "support/project.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <limits>
#include <string>
#include <tuple>

namespace {

constexpr double NORM = 2.5;

double hand_source(int i, int j, int k) {
    return 0.01 * (i + j + k);
}

// A linear field and a symmetric stencil whose coefficients sum to wap: the neighbour sum equals
// wap f exactly, so every cell's residual is its source. The second-neighbour coefficients are
// -0.25 in both forms; in the 7-point form they must be ignored (wap = 6), in the 13-point form
// they count (wap = 6 - 1.5).
void fill_hand_case(bool thirteen) {
    for (int i = 0; i <= xnumber + 2; i++) {
        for (int j = 0; j <= ynumber + 2; j++) {
            for (int k = 0; k <= znumber + 2; k++) {
                f[i][j][k] = i + 2.0 * j + 3.0 * k;
            }
        }
    }
    for (int i = 2; i <= xnumber; i++) {
        for (int j = 2; j <= ynumber; j++) {
            for (int k = 2; k <= znumber; k++) {
                ae[i][j][k] = aw[i][j][k] = as[i][j][k] = an[i][j][k] = 1.0;
                ab[i][j][k] = at[i][j][k] = 1.0;
                aee[i][j][k] = aww[i][j][k] = ass[i][j][k] = ann[i][j][k] = -0.25;
                abb[i][j][k] = att[i][j][k] = -0.25;
                wap[i][j][k] = thirteen ? 4.5 : 6.0;
                source[i][j][k] = hand_source(i, j, k);
            }
        }
    }
}

double hand_sum() {
    double sum = 0.0;
    for (int i = 2; i <= xnumber; i++) {
        for (int j = 2; j <= ynumber; j++) {
            for (int k = 2; k <= znumber; k++) {
                sum += hand_source(i, j, k);
            }
        }
    }
    return sum;
}

// A 5 x 4 x 4 box (4 x 3 x 3 interior cells) with the second-neighbour arrays allocated.
class ResidualBox : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(build_box(5, 4, 4, [] { scheme[1] = 1; }));
        scheme[1] = 0; // 7-point unless a test says otherwise
        equation = EQ_U;
        NormResidual[EQ_U] = NORM;
        NormResidual[EQ_PCORR] = NORM;
        ASSERT_TRUE(boogie_truncate());
    }
    ProjectDir project;
};

int count_of(const std::string& text, const std::string& part) {
    int count = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) {
        count++;
    }
    return count;
}

} // namespace

// ---- The sum: every loop and stencil choice gives the same normalised residual ----

namespace {
struct Variant {
    int numchunks;
    int mbno; // > 0 with every link entry zero
};
} // namespace

class ResidualSum : public ResidualBox,
                    public ::testing::WithParamInterface<std::tuple<Variant, int>> {};

TEST_P(ResidualSum, EqualsTheSumOfTheCellResidualsOverTheNormalisation) {
    const auto [variant, k6] = GetParam();
    scheme[1] = k6;
    // Only second-order upwind (1) and QUICK (3) are 13-point equations; other values leave
    // whatever second-neighbour coefficients another equation assembled out of the sum.
    fill_hand_case(k6 == 1 || k6 == 3);
    NumChunks = variant.numchunks;
    MBNo = variant.mbno;
    Residual();
    // Each cell's residual is what is left of neighbour terms of order 100 after they cancel
    // (round-off 1e-14 per cell); the loops differ besides in the order of the additions.
    EXPECT_NEAR(residual[EQ_U], hand_sum() / NORM, 1e-12);
    EXPECT_EQ(read_file("boogie"), "");
}

INSTANTIATE_TEST_SUITE_P(
    LoopsAndSchemes, ResidualSum,
    ::testing::Combine(::testing::Values(Variant{0, 0}, Variant{1, 0}, Variant{2, 0}, Variant{3, 0},
                                         Variant{8, 0}, Variant{0, 1}, Variant{-1, 0}),
                       ::testing::Values(0, 1, 2, 3, 5)));

TEST_F(ResidualBox, FixedCellsAreLeftOutExceptInThePressureCorrection) {
    fill_hand_case(false);
    // wap exactly 1e15: fixed. Its residual would be enormous.
    wap[2][2][2] = FIXED_WAP;
    source[2][2][2] = 123.0;
    // wap just below: an ordinary cell, counted with its large residual
    // wap f - (neighbour sum 6 f) - source, f = 19.
    wap[4][3][3] = 9.99e14;
    const double counted = 9.99e14 * 19.0 - 6.0 * 19.0 - hand_source(4, 3, 3);
    const double others = hand_sum() - hand_source(2, 2, 2) - hand_source(4, 3, 3);

    Residual();
    EXPECT_NEAR(residual[EQ_U], (others + counted) / NORM, 1e-14 * counted);

    // The pressure correction measures |source| of every cell, fixed or not.
    equation = EQ_PCORR;
    Residual();
    EXPECT_NEAR(residual[EQ_PCORR], (hand_sum() - hand_source(2, 2, 2) + 123.0) / NORM, 1e-12);
}

// ---- Reports ----

namespace {

struct ReportCase {
    const char* name;
    int equation;
    int scheme;
    int numchunks;
    int mbno;
    const char* report; // the whole report of the cell (3, 2, 4)
};

const ReportCase REPORT_CASES[] = {
    {"SerialSevenPoint", EQ_U, 0, 0, 0,
     "Iter: 7, Large residual for f(3,2,4,1) : 1.000000e+02, largest of 1 cell above 5.000000e+01\n"
     "f = 1.900000e+01, source = 1.000000e+02, wap = 6.000000e+00\n"
     "flow3 = 3.000000e+00, flow2 = 2.000000e+00, flow1 = 1.000000e+00\n"
     "xvel = 4.000000e+00, yvel = 5.000000e+00, zvel = 6.000000e+00\n"},
    {"ParallelSevenPoint", EQ_U, 0, 3, 0,
     "Iter: 7, Large residual for f(3,2,4,1) : 1.000000e+02, largest of 1 cell above 5.000000e+01\n"
     "f = 1.900000e+01, source = 1.000000e+02, wap = 6.000000e+00\n"
     "flow3 = 3.000000e+00, flow2 = 2.000000e+00, flow1 = 1.000000e+00\n"
     "xvel = 4.000000e+00, yvel = 5.000000e+00, zvel = 6.000000e+00\n"},
    {"LinkedSevenPoint", EQ_U, 0, 0, 1,
     "Large residual for f(3,2,4,1) : 1.000000e+02, largest of 1 cell above 5.000000e+01\n"
     "f = 1.900000e+01, source = 1.000000e+02, wap = 6.000000e+00\n"
     "flow3 = 3.000000e+00, flow2 = 2.000000e+00, flow1 = 1.000000e+00\n"
     "xvel = 4.000000e+00, yvel = 5.000000e+00, zvel = 6.000000e+00\n"},
    {"SerialThirteenPoint", EQ_U, 1, 0, 0,
     "Large residual for f(3,2,4,1) : 1.000000e+02, largest of 1 cell above 5.000000e+01\n"
     "f = 1.900000e+01, source = 1.000000e+02, wap = 4.500000e+00\n"
     "flow3 = 3.000000e+00, flow2 = 2.000000e+00, flow1 = 1.000000e+00\n"
     "xvel = 4.000000e+00, yvel = 5.000000e+00, zvel = 6.000000e+00\n"},
    {"ParallelThirteenPoint", EQ_U, 3, 2, 0,
     "Large residual for f(3,2,4,1) : 1.000000e+02, largest of 1 cell above 5.000000e+01\n"
     "f = 1.900000e+01, source = 1.000000e+02, wap = 4.500000e+00\n"
     "flow3 = 3.000000e+00, flow2 = 2.000000e+00, flow1 = 1.000000e+00\n"
     "xvel = 4.000000e+00, yvel = 5.000000e+00, zvel = 6.000000e+00\n"},
    {"NegativeThreadCountSevenPoint", EQ_U, 0, -1, 0,
     "Large residual for f(3,2,4,1) : 1.000000e+02, largest of 1 cell above 5.000000e+01\n"
     "f = 1.900000e+01, source = 1.000000e+02, wap = 6.000000e+00\n"
     "flow3 = 3.000000e+00, flow2 = 2.000000e+00, flow1 = 1.000000e+00\n"
     "xvel = 4.000000e+00, yvel = 5.000000e+00, zvel = 6.000000e+00\n"},
    {"PressureCorrection", EQ_PCORR, 0, 0, 0,
     "Large residual for f(3,2,4,4) : 1.000000e+02, largest of 1 cell above 5.000000e+01\n"
     "f = 1.900000e+01, source = 1.000000e+02, wap = 6.000000e+00\n"},
    {"ParallelPressureCorrection", EQ_PCORR, 0, 2, 0,
     "Large residual for f(3,2,4,4) : 1.000000e+02, largest of 1 cell above 5.000000e+01\n"
     "f = 1.900000e+01, source = 1.000000e+02, wap = 6.000000e+00\n"},
};

} // namespace

class ResidualReport : public ResidualBox, public ::testing::WithParamInterface<ReportCase> {};

TEST_P(ResidualReport, ReportsTheCellsAboveTheThresholdOnly) {
    const ReportCase& c = GetParam();
    equation = c.equation;
    scheme[1] = c.scheme;
    fill_hand_case(c.scheme == 1 || c.scheme == 3);
    NumChunks = c.numchunks;
    MBNo = c.mbno;
    IterCount = 7;
    source[3][2][4] = 100.0;
    source[4][3][2] = 50.0; // exactly the threshold: summed, not reported
    flow1[3][2][4] = 1.0;
    flow2[3][2][4] = 2.0;
    flow3[3][2][4] = 3.0;
    xvel[3][2][4] = 4.0;
    yvel[3][2][4] = 5.0;
    zvel[3][2][4] = 6.0;
    // Threshold reslimit x norm / (xnumber ynumber znumber) = 50.
    reslimit = 50.0 * 5 * 4 * 4 / NORM;
    Residual();
    EXPECT_EQ(read_file("boogie"), c.report);
    const double expected = hand_sum() - hand_source(3, 2, 4) - hand_source(4, 3, 2) + 150.0;
    EXPECT_NEAR(residual[c.equation], expected / NORM, 1e-12); // as in ResidualSum
}

INSTANTIATE_TEST_SUITE_P(Forms, ResidualReport, ::testing::ValuesIn(REPORT_CASES),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ResidualBox, WithoutReportLimitEveryCellWithAResidualIsCounted) {
    fill_hand_case(false);
    source[2][3][3] = 0.0; // no residual, not counted
    reslimit = 0.0;
    Residual();
    const std::string log = read_file("boogie");
    EXPECT_EQ(count_of(log, "Large residual for f("), 1) << log;
    // The largest hand source is that of the last cell, 0.01 (5 + 4 + 4).
    EXPECT_EQ(log.rfind("Iter: 0, Large residual for f(5,4,4,1) : 1.300000e-01, largest of 35 "
                        "cells above 0.000000e+00\n",
                        0),
              0u)
        << log;
}

// A river grid has thousands of cells above the threshold in every iteration: they are said
// once a call, with their count and the worst of them, whichever loop (serial, split over
// threads, 13-point, across block links, the pressure correction) finds them.
namespace {
struct FloodCase {
    const char* name;
    int equation;
    int scheme;
    int numchunks;
    int mbno;
    const char* prefix; // before "Large residual"
};
const FloodCase FLOOD_CASES[] = {
    {"SerialSevenPoint", EQ_U, 0, 0, 0, "Iter: 3, "},
    {"TwoThreadsSevenPoint", EQ_U, 0, 2, 0, "Iter: 3, "},
    {"ThreeThreadsSevenPoint", EQ_U, 0, 3, 0, "Iter: 3, "},
    {"MoreThreadsThanSections", EQ_U, 0, 8, 0, "Iter: 3, "},
    {"ThreadsThirteenPoint", EQ_U, 1, 3, 0, ""},
    {"Linked", EQ_U, 0, 0, 1, ""},
    {"ThreadsPressureCorrection", EQ_PCORR, 0, 2, 0, ""},
};
} // namespace

class ResidualFlood : public ResidualBox, public ::testing::WithParamInterface<FloodCase> {};

TEST_P(ResidualFlood, OneReportWithTheCountAndTheWorstCell) {
    const FloodCase& c = GetParam();
    equation = c.equation;
    scheme[1] = c.scheme;
    fill_hand_case(c.scheme == 1);
    NumChunks = c.numchunks;
    MBNo = c.mbno;
    IterCount = 3;
    // Four cells above the threshold of 50, the worst in the last cross-section (the last
    // thread's block), the others before it.
    source[2][2][2] = 80.0;
    source[3][3][3] = 70.0;
    source[4][2][3] = 60.0;
    source[5][3][2] = 95.0;
    reslimit = 50.0 * 5 * 4 * 4 / NORM;
    for (int call = 0; call < 2; call++) {
        Residual();
    }
    const std::string log = read_file("boogie");
    EXPECT_EQ(count_of(log, "Large residual for f("), 2) << log;
    const std::string head = std::string(c.prefix) + "Large residual for f(5,3,2," +
                             std::to_string(c.equation) +
                             ") : 9.500000e+01, largest of 4 cells above 5.000000e+01\n";
    EXPECT_EQ(log.rfind(head, 0), 0u) << log;
}

INSTANTIATE_TEST_SUITE_P(Loops, ResidualFlood, ::testing::ValuesIn(FLOOD_CASES),
                         [](const auto& info) { return std::string(info.param.name); });

// A centre coefficient that is not finite is a broken equation, not a fixed cell: the residual
// becomes not a number, which the flow computation takes for divergence, and the cell is
// reported. The pressure correction, whose measure is the mass imbalance, is no exception.
namespace {
struct BrokenCase {
    const char* name;
    int equation;
    int numchunks;
    double centre;
    const char* report; // how the report of the cell (3, 3, 3) begins
};

const BrokenCase BROKEN_CASES[] = {
    {"NotANumber", EQ_U, 0, std::numeric_limits<double>::quiet_NaN(),
     "Iter: 2, Large residual for f(3,3,3,1) : "},
    {"Infinite", EQ_U, 0, std::numeric_limits<double>::infinity(),
     "Iter: 2, Large residual for f(3,3,3,1) : "},
    {"NegativeInfiniteInThreads", EQ_U, 3, -std::numeric_limits<double>::infinity(),
     "Iter: 2, Large residual for f(3,3,3,1) : "},
    {"PressureCorrectionInfinite", EQ_PCORR, 0, std::numeric_limits<double>::infinity(),
     "Large residual for f(3,3,3,4) : "},
    {"PressureCorrectionNotANumberInThreads", EQ_PCORR, 2, std::numeric_limits<double>::quiet_NaN(),
     "Large residual for f(3,3,3,4) : "},
};
} // namespace

class ResidualBrokenCentre : public ResidualBox,
                             public ::testing::WithParamInterface<BrokenCase> {};

TEST_P(ResidualBrokenCentre, MakesTheResidualNotANumberAndIsReported) {
    const BrokenCase& c = GetParam();
    fill_hand_case(false);
    equation = c.equation;
    NumChunks = c.numchunks;
    wap[3][3][3] = c.centre;
    IterCount = 2;
    Residual();
    EXPECT_TRUE(std::isnan(residual[c.equation]));
    const std::string log = read_file("boogie");
    EXPECT_EQ(count_of(log, "Large residual for f("), 1) << log;
    EXPECT_EQ(log.rfind(c.report, 0), 0u) << log;
}

INSTANTIATE_TEST_SUITE_P(Values, ResidualBrokenCentre, ::testing::ValuesIn(BROKEN_CASES),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- Failures ----

TEST_F(ResidualBox, UnsetNormalisationEndsTheRunAsInternalAfterTheReports) {
    fill_hand_case(false);
    NormResidual[EQ_U] = 0.0; // threshold 0: every cell with a residual is reported first
    EXPECT_EXIT(Residual(), ::testing::ExitedWithCode(shell_status(ExitStatus::internal)),
                "Error residual not set");
    const std::string log = read_file("boogie");
    EXPECT_EQ(count_of(log, "Large residual for f("), 1);
    EXPECT_NE(log.find(", largest of 36 cells above "), std::string::npos) << log;
    const std::string last = "Error residual not set\n";
    ASSERT_GE(log.size(), last.size());
    EXPECT_EQ(log.substr(log.size() - last.size()), last);
}

TEST_F(ResidualBox, UnopenableLogEndsTheRun) {
    fill_hand_case(false);
    std::filesystem::remove("boogie");
    std::filesystem::create_directory("boogie");
    EXPECT_EXIT(Residual(), ::testing::ExitedWithCode(shell_status(ExitStatus::file_access)),
                "cannot open file 'boogie'");
}
