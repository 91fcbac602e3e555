// A calculation that failed never replaces the good results: its state goes to files of their
// own ("failed_result", "failed_xcyc", ...), the good `result`, `xcyc` and `koosurf` stay byte
// for byte, the run names both, and the next run continues from the good files.
#include "common/arrays.h"
#include "common/control.h"
#include "common/grid.h"
#include "common/log.h"
#include "common/runstate.h"
#include "results/results.h"
#include "setup/setup.h"
#include "support/fixture.h"
#include "support/project.h"
#include "support/resultfile.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <limits>
#include <string>

namespace {

// ---- The writers in the process ----

struct FailedState {
    const char* name;
    void (*spoil)(); // makes the state in memory that of a failed calculation
};

struct Written {
    const char* name;
    void (*write)();
    const char* file;
};

void PrintTo(const FailedState& s, std::ostream* out) {
    *out << s.name;
}

const FailedState FAILED_STATES[] = {
    {"Diverged", [] { calculation_failed("Solution diverged\n"); }},
    {"NonFiniteVelocity", [] { xvel[3][2][3] = std::numeric_limits<double>::quiet_NaN(); }},
    {"InfinitePressure", [] { pressure[2][4][2] = std::numeric_limits<double>::infinity(); }},
    {"NonFiniteLevel", [] { zc[4][3][5] = std::numeric_limits<double>::quiet_NaN(); }},
};

const Written WRITTEN[] = {
    {"Result", [] { writeres(); }, "result"},
    {"Xcyc", [] { writexcyc(); }, "xcyc"},
    {"Koosurf", [] { writexcyc(); }, "koosurf"},
    {"ResultNumbered",
     [] {
         resultnumbering = 1;
         writeres();
     },
     "result.00000"},
    {"ParaView3",
     [] {
         resultformat = 10;
         writeres();
     },
     "ParaView3.vtk"},
    {"Tecplot3",
     [] {
         resultformat = 8;
         writeres();
     },
     "tecplot3.dat"},
};

class FailedStateWrite : public testing::TestWithParam<FailedState> {};

TEST_P(FailedStateWrite, KeepsEveryGoodFileAndWritesItsOwn) {
    const FailedState& state = GetParam();
    for (const Written& w : WRITTEN) {
        SCOPED_TRACE(w.name);
        ProjectDir project;
        clearpointers(); // fresh fields for each writer
        ASSERT_TRUE(build_channel(straight_channel()));
        clear_calculation_failure();
        for (int i = 1; i <= xnumber + 1; i++) {
            for (int j = 1; j <= ynumber + 1; j++) {
                for (int k = 0; k <= znumber + 1; k++) {
                    xvel[i][j][k] = 0.5;
                }
            }
        }
        w.write();
        ASSERT_TRUE(file_exists(w.file));
        const std::string good = read_file(w.file);
        // The numbered family starts again from 0 only for the good file's name: a failed
        // state must not add one more member.
        const std::string plain = std::string(w.file) == "result.00000" ? "result" : w.file;

        state.spoil();
        w.write();
        EXPECT_TRUE(read_file(w.file) == good) << "the good " << w.file << " was replaced";
        EXPECT_FALSE(file_exists("result.00001"));
        EXPECT_TRUE(file_exists("failed_" + plain));
        // The run that wrote it never ends as a success, also when the file written does not
        // show the value that is not finite.
        EXPECT_EQ(abortflag, 1);
        // The run says where the failed state went and that the good file is kept.
        const std::string log = read_file("boogie");
        EXPECT_NE(log.find("'failed_" + plain + "'"), std::string::npos) << log;
        EXPECT_NE(log.find(std::string("'") + w.file + "' keeps the last good"), std::string::npos)
            << log;
    }
}

INSTANTIATE_TEST_SUITE_P(States, FailedStateWrite, testing::ValuesIn(FAILED_STATES),
                         [](const auto& info) { return std::string(info.param.name); });

// With no good file yet the failed state is still written to its own file, and the run says
// that no good one exists.
TEST(FailedStateWriteFirst, SaysThatNoGoodFileExists) {
    ProjectDir project;
    ASSERT_TRUE(build_channel(straight_channel()));
    calculation_failed("Solution diverged\n");
    writeres();
    EXPECT_FALSE(file_exists("result"));
    EXPECT_TRUE(file_exists("failed_result"));
    EXPECT_NE(read_file("boogie").find("no good 'result' exists"), std::string::npos);
}

// ---- Runs of noruk-batch ----

// A run whose flow diverges (over-relaxed momentum and turbulence: each correction overshoots
// by half) ends with status 3, but leaves the converged answer of the run before it in place:
// `result`, `xcyc` and `koosurf` byte for byte. Its own fields are in the failed files, standard
// error says where the good ones are, and the next run continues from them: a converged field
// read back meets the criterion in its first iteration.
TEST(FailedRunKeepsGoodResults, AndTheNextRunContinuesFromThem) {
    ProjectDir project;
    ASSERT_EQ(run_channel_in("good", "F 206 2"), 0) << read_file("good/stderr.txt");
    const std::string result = read_file("good/result");
    const std::string xcyc = read_file("good/xcyc");
    const std::string koosurf = read_file("good/koosurf");

    ASSERT_EQ(run_channel_in("failed", "F 206 2\nK 3 1.5 1.5 1.5 1.0 1.5 1.5", "good"), 3)
        << read_file("failed/stderr.txt");
    EXPECT_TRUE(read_file("failed/result") == result);
    EXPECT_TRUE(read_file("failed/xcyc") == xcyc);
    EXPECT_TRUE(read_file("failed/koosurf") == koosurf);
    EXPECT_TRUE(file_exists("failed/failed_result"));
    EXPECT_TRUE(file_exists("failed/failed_xcyc"));
    const std::string error = read_file("failed/stderr.txt");
    EXPECT_NE(error.find("'failed_result'"), std::string::npos) << error;
    EXPECT_NE(error.find("'result' keeps the last good results"), std::string::npos) << error;
    EXPECT_NE(error.find("'xcyc' keeps the last good"), std::string::npos) << error;

    ASSERT_EQ(run_channel_in("continued", "F 206 2\nF 2  RWM", "failed"), 0)
        << read_file("continued/stderr.txt");
    const ResultFile continued = read_result_file("continued/result");
    EXPECT_EQ(lines_of(read_file("continued/result")).at(0), "Results from NORUK - flow, iter = 1");
    EXPECT_EQ(continued.xnumber, 21);
}

} // namespace
