// Suspended-sediment solvers on a manufactured advection-diffusion-settling problem: the point
// solver (all four paths, both variants), the line solver and the bed-layer sweeps must converge
// to the field from which the source was made, which is the exact solution of the discrete
// equations; the block correction must close the plane balances.
#include "common/arrays.h"
#include "common/constants.h"
#include "common/control.h"
#include "common/exitstatus.h"
#include "common/grid.h"
#include "common/runstate.h"
#include "sediment/sediment.h"
#include "sediment_problems.h"
#include "support/controlproject.h"
#include "support/project.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

constexpr int SIZE = 1;

enum class Solver { gaussseidel, m2tsc, tdma };

void call(Solver solver) {
    sedsize = SIZE;
    switch (solver) {
    case Solver::gaussseidel:
        SedimentGaussSeidel();
        break;
    case Solver::m2tsc:
        SedimentGaussSeidel_m2tsc();
        break;
    case Solver::tdma:
        SedimentTDMA();
        break;
    }
}

// Levels solved: the first time-dependent loop keeps the bed cell as a boundary value.
int first_level(Solver solver) {
    return solver == Solver::m2tsc ? 2 : 3;
}

struct Convergence {
    const char* name;
    Solver solver;
    bool thirteen;   // F 27 = 1: second-order form, no block correction
    int branchjoint; // 0: one block; > 0 side channel on the right side, < 0 on the left
};

void PrintTo(const Convergence& item, std::ostream* out) {
    *out << item.name;
}

class SedimentSolution : public ::testing::TestWithParam<Convergence> {
  protected:
    ProjectDir project;
};

const Convergence convergence_cases[] = {
    {"point_7_single_block", Solver::gaussseidel, false, 0},
    {"point_13_single_block", Solver::gaussseidel, true, 0},
    {"point_7_joint_right", Solver::gaussseidel, false, 4},
    {"point_7_joint_left", Solver::gaussseidel, false, -8},
    {"point_13_joint_right", Solver::gaussseidel, true, 4},
    {"point_13_joint_left", Solver::gaussseidel, true, -8},
    {"m2tsc_7_single_block", Solver::m2tsc, false, 0},
    {"m2tsc_13_single_block", Solver::m2tsc, true, 0},
    {"m2tsc_7_joint_right", Solver::m2tsc, false, 4},
    {"m2tsc_13_joint_left", Solver::m2tsc, true, -8},
    {"tdma_single_block", Solver::tdma, false, 0},
    {"tdma_joint_right", Solver::tdma, false, 4},
    {"tdma_joint_left", Solver::tdma, false, -8},
};

} // namespace

// The manufactured field is the exact solution of the discrete equations: repeated calls reach
// it to round-off (concentrations of order 1e-3, double precision: 1e-15 absolute), from a start
// far from it, whatever the path of the solver. The cells outside the solved levels are
// boundary values and never change.
TEST_P(SedimentSolution, ReachesTheManufacturedSolution) {
    const Convergence& item = GetParam();
    Channel channel = item.branchjoint == 0 ? skewed_channel() : branched_channel(item.branchjoint);
    channel.parameters = [&] { sedSOU = item.thirteen ? 1 : 0; };
    ASSERT_TRUE(build_sediment_channel(channel));
    const int kfirst = first_level(item.solver);
    const bool links = item.branchjoint != 0;
    if (item.thirteen) {
        fill_settling13(SIZE, 1.5, -0.7, 2.0, 0.3, 0.2);
    } else {
        fill_settling(SIZE, 1.5, -0.7, 2.0, 0.3);
    }
    manufacture_sediment_source(SIZE, kfirst, item.thirteen, links);
    start_conc(SIZE, kfirst, 0.02);
    double error = max_conc_error(SIZE);
    int calls = 0;
    while (error > 1.0e-15 && calls < 3000) {
        call(item.solver);
        error = max_conc_error(SIZE);
        calls++;
    }
    EXPECT_LE(error, 1.0e-15) << "after " << calls << " calls";
}

INSTANTIATE_TEST_SUITE_P(Paths, SedimentSolution, ::testing::ValuesIn(convergence_cases),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- Block correction ----

namespace {

struct Correction {
    const char* name;
    void (*routine)();
    int k0; // lowest corrected level
};

void PrintTo(const Correction& item, std::ostream* out) {
    *out << item.name;
}

const Correction correction_cases[] = {
    {"first_loop", SedimentBlockCorrection, 3},
    {"second_loop", SedimentBlockCorrection_m2tsc, 2},
};

class SedimentBlockCorrectionTest : public ::testing::TestWithParam<Correction> {
  protected:
    void SetUp() override {
        ASSERT_TRUE(build_sediment_box(8, 6, 6));
        fill_settling(SIZE, 1.2, 0.6, 1.5, 0.2);
        manufacture_sediment_source(SIZE, GetParam().k0, false, false);
        sedsize = SIZE;
    }
    ProjectDir project;
};

// Residual of size 1 summed over the counted cells of the i-plane, and the sum of the
// magnitudes of its terms (the scale of its round-off).
void i_plane_residual(int i, int k0, double& sum, double& scale) {
    sum = 0.0;
    scale = 0.0;
    for (int j = 2; j <= ynumber; j++) {
        for (int k = k0; k <= znumber; k++) {
            if (apsed[SIZE][i][j][k] < FIXED_WAP && celltype[i][j][k] == 1) {
                sum += sediment_residual(SIZE, i, j, k, false, false);
                scale += std::fabs(apsed[SIZE][i][j][k] * conc[SIZE][i][j][k]) +
                         std::fabs(source[i][j][k]);
            }
        }
    }
}

} // namespace

// The exact solution shifted by one constant per j-plane: the plane sums of the j pass are
// exactly the equations of those constants, so the correction removes them to round-off, and
// the k and i passes then find nothing to correct.
TEST_P(SedimentBlockCorrectionTest, RemovesAShiftPerPlane) {
    const int k0 = GetParam().k0;
    for (int i = 2; i <= xnumber; i++) {
        for (int j = 2; j <= ynumber; j++) {
            for (int k = k0; k <= znumber; k++) {
                conc[SIZE][i][j][k] += 4.0e-4 * std::sin(1.3 * j) + 1.0e-4;
            }
        }
    }
    GetParam().routine();
    EXPECT_LE(max_conc_error(SIZE), 1.0e-17);
}

// From any start, the last pass (planes of constant i) leaves every i-plane in balance: the
// residuals of its counted cells sum to zero. A fixed cell is left out of the sums but moves
// with its plane, so the balance still holds exactly.
TEST_P(SedimentBlockCorrectionTest, LeavesNoResidualSummedOverAnIPlane) {
    const int k0 = GetParam().k0;
    start_conc(SIZE, k0, 0.0);
    for (int i = 2; i <= xnumber; i++) {
        for (int j = 2; j <= ynumber; j++) {
            for (int k = k0; k <= znumber; k++) {
                conc[SIZE][i][j][k] = 1.0e-3 * (1.0 + 0.5 * std::cos(0.9 * i * j + k));
            }
        }
    }
    apsed[SIZE][4][3][4] += 1.0e30; // a fixed cell
    double before = 0.0;
    double scale = 0.0;
    i_plane_residual(5, k0, before, scale);
    ASSERT_GT(std::fabs(before), 1.0e-9);
    GetParam().routine();
    for (int i = 2; i <= xnumber; i++) {
        double sum = 0.0;
        i_plane_residual(i, k0, sum, scale);
        EXPECT_LE(std::fabs(sum), 1.0e-13 * scale) << "plane i = " << i;
    }
}

// A blocked cell (celltype 0) is neither summed nor shifted; the levels below k0 and the cells
// outside the interior are boundary values.
TEST_P(SedimentBlockCorrectionTest, KeepsBlockedAndBoundaryCells) {
    const int k0 = GetParam().k0;
    start_conc(SIZE, k0, 5.0e-3);
    celltype[5][3][4] = 0;
    conc[SIZE][5][3][4] = 0.25;
    const std::vector<double> before = conc_copy(SIZE);
    GetParam().routine();
    const std::vector<double> after = conc_copy(SIZE);
    EXPECT_EQ(conc[SIZE][5][3][4], 0.25);
    int changed = 0;
    for (int i = 0; i <= xnumber + 2; i++) {
        for (int j = 0; j <= ynumber + 2; j++) {
            for (int k = 0; k <= znumber + 2; k++) {
                const std::size_t at =
                    (static_cast<std::size_t>(i) * (ynumber + 3) + j) * (znumber + 3) + k;
                const bool solved =
                    i >= 2 && i <= xnumber && j >= 2 && j <= ynumber && k >= k0 && k <= znumber;
                if (after[at] != before[at]) {
                    changed++;
                    EXPECT_TRUE(solved) << "cell " << i << " " << j << " " << k;
                }
            }
        }
    }
    EXPECT_GT(changed, 0);
}

// With second-order upwind (F 27 = 1) the 7-point plane sums would not describe the equation:
// neither correction changes anything.
TEST_P(SedimentBlockCorrectionTest, DoesNothingForSecondOrderUpwind) {
    start_conc(SIZE, GetParam().k0, 5.0e-3);
    sedSOU = 1;
    const std::vector<double> before = conc_copy(SIZE);
    GetParam().routine();
    EXPECT_EQ(conc_copy(SIZE), before);
}

INSTANTIATE_TEST_SUITE_P(Variants, SedimentBlockCorrectionTest,
                         ::testing::ValuesIn(correction_cases),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- Point solver: switches and the order of its work ----

namespace {

class SedimentPointSolver : public ::testing::Test {
  protected:
    ProjectDir project;
};

} // namespace

// Without concentrations there is nothing to solve and no block correction runs.
TEST_F(SedimentPointSolver, WithoutConcentrationsDoesNothing) {
    ASSERT_TRUE(build_sediment_box(5, 4, 4));
    fill_settling(SIZE, 1.0, 0.0, 1.0, 0.2);
    double**** allocated = conc;
    conc = nullptr;
    sedsize = SIZE;
    SedimentGaussSeidel();
    SedimentGaussSeidel_m2tsc();
    SedimentGaussSeidel2D();
    SedimentTDMA();
    conc = allocated;
    SUCCEED();
}

// The sediment solvers run serially whatever F 206 says: the same numbers with any number of
// chunks (exact equality, since no team splits their in-place sweeps).
TEST_F(SedimentPointSolver, GivesTheSameNumbersWithAnyNumberOfChunks) {
    ASSERT_TRUE(build_sediment_box(7, 5, 5));
    fill_settling(SIZE, 1.5, -0.7, 2.0, 0.3);
    manufacture_sediment_source(SIZE, 3, false, false);
    std::vector<double> serial;
    for (int chunks : {0, 1, 2, 3, 9}) {
        NumChunks = chunks;
        start_conc(SIZE, 3, 0.02);
        for (int call = 0; call < 3; call++) {
            sedsize = SIZE;
            SedimentGaussSeidel();
        }
        if (chunks == 0) {
            serial = conc_copy(SIZE);
        } else {
            EXPECT_EQ(conc_copy(SIZE), serial) << "NumChunks " << chunks;
        }
    }
}

// A size outside 1..nsizes would address arrays that do not exist: the run ends.
TEST_F(SedimentPointSolver, RefusesASizeThatDoesNotExist) {
    ASSERT_TRUE(build_sediment_box(5, 4, 4));
    EXPECT_EXIT(
        {
            sedsize = 2;
            SedimentGaussSeidel();
        },
        ::testing::ExitedWithCode(shell_status(ExitStatus::internal)),
        "Sediment solver called for size 2, sizes are 1..1");
    EXPECT_TRUE(log_holds("Sediment solver called for size 2, sizes are 1..1\n"));
}

namespace {

// Which sweeps floor: one cell whose equation gives a value far below 1e-100 (no neighbour
// coupling, source / apsed = 1e-120) keeps it only when the last pass that updates it does not
// floor.
struct Floor {
    const char* name;
    Solver solver;
    bool thirteen;
    int mbno; // > 0 with every link entry zero
    bool kept;
};

void PrintTo(const Floor& item, std::ostream* out) {
    *out << item.name;
}

class SedimentFloor : public ::testing::TestWithParam<Floor> {
  protected:
    ProjectDir project;
};

const Floor floor_cases[] = {
    {"path_A_floors_both_passes", Solver::gaussseidel, false, 0, false},
    {"path_B_ends_with_an_unfloored_pass", Solver::gaussseidel, false, 1, true},
    {"path_C_floors_the_forward_pass_only", Solver::gaussseidel, true, 0, true},
    {"path_D_floors_the_forward_pass_only", Solver::gaussseidel, true, 1, true},
    {"m2tsc_path_A", Solver::m2tsc, false, 0, false},
    {"line_solver_never_floors", Solver::tdma, false, 0, true},
};

} // namespace

TEST_P(SedimentFloor, FloorsTinyValuesOnlyInItsFlooredPasses) {
    const Floor& item = GetParam();
    ASSERT_TRUE(build_sediment_box(5, 4, 4, [&] { sedSOU = item.thirteen ? 1 : 0; }));
    fill_settling(SIZE, 0.0, 0.0, 0.0, 1.0);
    MBNo = item.mbno;
    // Only the cell (3, 3, 4) couples to nothing; the others are plain equations around zero.
    const double tiny = 1.0e-120;
    ae[3][3][4] = aw[3][3][4] = as[3][3][4] = an[3][3][4] = 0.0;
    absed[SIZE][3][3][4] = atsed[SIZE][3][3][4] = 0.0;
    apsed[SIZE][3][3][4] = 2.0;
    source[3][3][4] = 2.0 * tiny;
    call(item.solver);
    EXPECT_EQ(conc[SIZE][3][3][4], item.kept ? tiny : 0.0);
}

INSTANTIATE_TEST_SUITE_P(Sweeps, SedimentFloor, ::testing::ValuesIn(floor_cases),
                         [](const auto& info) { return std::string(info.param.name); });

namespace {

// Clearing before the sweeps. Two cells of the level k = 4 copy each other: A = (3, 3, 4)
// takes the value of its neighbour i+1, B = (4, 3, 4) the value of its neighbour i-1 (fixed-size
// coefficients, so that they stay out of the block-correction sums). A forward and a backward
// pass leave both at the value that B had before the sweeps: 0 when B was cleared, else its old
// value. B lies in a blocked box or in a dry column.
struct Clearing {
    const char* name;
    Solver solver;
    bool thirteen;
    int mbno;
    int surfacemode;
    bool box; // B inside a G 13 box; otherwise in a dry column
    bool cleared;
};

void PrintTo(const Clearing& item, std::ostream* out) {
    *out << item.name;
}

class SedimentClearing : public ::testing::TestWithParam<Clearing> {
  protected:
    ProjectDir project;
};

const Clearing clearing_cases[] = {
    {"path_A_clears_a_blocked_box", Solver::gaussseidel, false, 0, 0, true, true},
    {"path_A_clears_a_dry_column_with_a_free_surface", Solver::gaussseidel, false, 0, 1, false,
     true},
    {"path_A_keeps_a_dry_column_without_a_free_surface", Solver::gaussseidel, false, 0, 0, false,
     false},
    {"path_B_clears_no_box", Solver::gaussseidel, false, 1, 0, true, false},
    {"path_B_clears_no_dry_column", Solver::gaussseidel, false, 1, 1, false, false},
    {"path_C_clears_no_box", Solver::gaussseidel, true, 0, 0, true, false},
    {"path_D_clears_no_box", Solver::gaussseidel, true, 1, 0, true, false},
    {"m2tsc_path_A_clears_a_box", Solver::m2tsc, false, 0, 0, true, true},
    {"m2tsc_path_A_clears_a_dry_column", Solver::m2tsc, false, 0, 2, false, true},
};

} // namespace

TEST_P(SedimentClearing, ClearsBoxesAndDryColumnsOnlyInTheSingleBlockPath) {
    const Clearing& item = GetParam();
    ASSERT_TRUE(build_sediment_box(6, 5, 5, [&] { sedSOU = item.thirteen ? 1 : 0; }));
    // Every other cell is an equation of its own, c = 0, coupled to nothing.
    fill_settling(SIZE, 0.0, 0.0, 0.0, 1.0);
    for (int i = 2; i <= xnumber; i++) {
        for (int j = 2; j <= ynumber; j++) {
            for (int k = 2; k <= znumber; k++) {
                ae[i][j][k] = aw[i][j][k] = as[i][j][k] = an[i][j][k] = 0.0;
                absed[SIZE][i][j][k] = atsed[SIZE][i][j][k] = 0.0;
                apsed[SIZE][i][j][k] = 1.0;
            }
        }
    }
    MBNo = item.mbno;
    surfacemode = item.surfacemode;
    const double big = 1.0e15; // a fixed cell: out of the block-correction sums
    for (int i : {3, 4}) {
        ae[i][3][4] = aw[i][3][4] = as[i][3][4] = an[i][3][4] = 0.0;
        absed[SIZE][i][3][4] = atsed[SIZE][i][3][4] = 0.0;
        apsed[SIZE][i][3][4] = big;
    }
    aw[3][3][4] = big;
    ae[4][3][4] = big;
    const double old = 7.0e-3;
    conc[SIZE][4][3][4] = old;
    if (item.box) {
        OutblockNo = 1;
        Outblock[1] = OutblockRecord{0, 4, 4, 3, 3, 4, 4};
    } else {
        columnflag[4][3] = 0;
    }
    call(item.solver);
    const double expected = item.cleared ? 0.0 : old;
    EXPECT_EQ(conc[SIZE][3][3][4], expected);
    EXPECT_EQ(conc[SIZE][4][3][4], expected);
}

INSTANTIATE_TEST_SUITE_P(Paths, SedimentClearing, ::testing::ValuesIn(clearing_cases),
                         [](const auto& info) { return std::string(info.param.name); });

// A dry column is cleared from level 3 up; its bed cell keeps its value (it still exchanges
// with the bed), and it is not solved by the first loop's solver.
TEST_F(SedimentPointSolver, KeepsTheBedCellOfADryColumn) {
    ASSERT_TRUE(build_sediment_box(5, 4, 4));
    fill_settling(SIZE, 1.0, 0.0, 1.0, 0.2);
    start_conc(SIZE, 3, 4.0e-3);
    surfacemode = 1;
    columnflag[3][3] = 0;
    conc[SIZE][3][3][2] = 6.0e-3;
    sedsize = SIZE;
    SedimentGaussSeidel();
    EXPECT_EQ(conc[SIZE][3][3][2], 6.0e-3);
}

// The second loop's solver: its block correction runs only with F 300 second value 1 and
// F 303 = 0, and F 300 first value counts its sweep pairs (none when 0).
TEST_F(SedimentPointSolver, SecondLoopVariantFollowsF300AndF303) {
    ASSERT_TRUE(build_sediment_box(6, 5, 5));
    fill_settling(SIZE, 1.2, 0.4, 1.5, 0.2);
    manufacture_sediment_source(SIZE, 2, false, false);
    sedsize = SIZE;
    struct Case {
        int sweeps;
        int correction; // F 300 second value
        int f303;
        bool corrected;
    };
    const Case cases[] = {{0, 1, 0, true}, {0, 0, 0, false}, {0, 1, 1, false}};
    for (const Case& item : cases) {
        gssweepsF300 = item.sweeps;
        F300int2 = item.correction;
        F303option = item.f303;
        start_conc(SIZE, 2, 3.0e-3);
        SedimentBlockCorrection_m2tsc();
        const std::vector<double> corrected = conc_copy(SIZE);
        start_conc(SIZE, 2, 3.0e-3);
        const std::vector<double> start = conc_copy(SIZE);
        SedimentGaussSeidel_m2tsc();
        EXPECT_EQ(conc_copy(SIZE), item.corrected ? corrected : start)
            << "F 300 " << item.sweeps << " " << item.correction << ", F 303 " << item.f303;
    }
    // Two pairs of sweeps do what two calls with one pair each do (without correction).
    F300int2 = 0;
    gssweepsF300 = 1;
    start_conc(SIZE, 2, 3.0e-3);
    SedimentGaussSeidel_m2tsc();
    SedimentGaussSeidel_m2tsc();
    const std::vector<double> twocalls = conc_copy(SIZE);
    gssweepsF300 = 2;
    start_conc(SIZE, 2, 3.0e-3);
    SedimentGaussSeidel_m2tsc();
    EXPECT_EQ(conc_copy(SIZE), twocalls);
}
