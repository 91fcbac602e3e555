// A run that reaches its iteration limit with a field whose speed has run away (or is not a
// number) has diverged, whatever its residuals, which measure only the change of an iteration:
// it ends with abortflag and the diverged ending line naming the cell, and writes no results. A
// field of river speeds ends as before.
#include "common/arrays.h"
#include "common/constants.h"
#include "common/control.h"
#include "common/grid.h"
#include "common/log.h"
#include "common/runstate.h"
#include "flow3d/flow3d.h"
#include "setup/setup.h"
#include "support/fixture.h"
#include "support/project.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

namespace {

struct Speed {
    const char* name;
    int k;    // 0: the depth-averaged level
    double u; // m/s in cell (4, 3, k)
    bool diverged;
    const char* ending; // part of the ending line
};

void PrintTo(const Speed& s, std::ostream* out) {
    *out << s.name;
}

class RunawaySpeed : public testing::TestWithParam<Speed> {};

TEST_P(RunawaySpeed, AtTheIterationLimit) {
    const Speed& s = GetParam();
    ProjectDir project;
    clearpointers();
    ASSERT_TRUE(build_channel(straight_channel()));
    clear_calculation_failure();
    for (int i = 1; i <= xnumber + 1; i++) {
        for (int j = 1; j <= ynumber + 1; j++) {
            for (int k = 0; k <= znumber + 1; k++) {
                xvel[i][j][k] = 0.8;
            }
        }
    }
    xvel[4][3][s.k] = s.u;
    const bool results = report_iteration_limit(40);
    EXPECT_EQ(results, !s.diverged);
    EXPECT_EQ(abortflag, s.diverged ? 1 : 0);
    EXPECT_NE(get_endingtext().find(s.ending), std::string::npos) << get_endingtext();
}

const Speed SPEEDS[] = {
    {"DepthAveragedRunaway", 0, 715.0, true, "Solution diverged at iteration"},
    {"DepthAveragedRunawayCell", 0, -715.0, true, "velocity 715 m/s at cell (4, 3, 0)"},
    {"LevelNotANumber", 3, std::numeric_limits<double>::quiet_NaN(), true,
     "velocity that is not a number at cell (4, 3, 3)"},
    {"JustAboveTheLimit", 2, DIVERGED_SPEED * 1.01, true, "beyond any open-channel flow"},
    {"FastRiver", 2, 12.0, false, "Iteration limit of K 1 reached after 40 iterations"},
};

INSTANTIATE_TEST_SUITE_P(Fields, RunawaySpeed, testing::ValuesIn(SPEEDS),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace

// The remedy a run names when it stops short of F 211 never advises a step it has taken: the
// under-relaxation of the equation that blew up is named with the river's step while it stands
// above it, and below the river's step once it stands there (a diverged run of the near-bed
// model 9 at epsilon 0.5 was told "now 0.5; 0.5 for a river"). The near-bed models 8 and 9
// are named no river models either way.
TEST(ConvergenceRemedy, NamesNoStepTheRunHasTaken) {
    struct Case {
        const char* name;
        int model;
        double epsilonstep; // value 6 of K 3
        const char* said;
        const char* unsaid;
    } cases[] = {
        {"above the river's step", 0, 0.9, "(value 6 of K 3, now 0.9; 0.5 for a river)",
         "below the river's step"},
        {"at the river's step", 0, 0.5,
         "lower the under-relaxation of eq: epsilon below the river's step (value 6 of K 3, now "
         "0.5)",
         "for a river"},
        {"near-bed model at the river's step", 9, 0.5, "no river model: use F 24 0, 1, 15 or 16",
         "for a river"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ProjectDir project;
        Channel channel = straight_channel();
        channel.parameters = [&c] {
            TurbulenceModel = c.model;
            pointsolver = COLUMN_SOLVER;
        };
        ASSERT_TRUE(build_channel(channel));
        relax[EQ_EPSILON] = c.epsilonstep;
        const std::string remedy = convergence_remedy(EQ_EPSILON, true);
        EXPECT_NE(remedy.find(c.said), std::string::npos) << remedy;
        EXPECT_EQ(remedy.find(c.unsaid), std::string::npos) << remedy;
    }
}
