// Every writer that a run reaches at its end (step M, the output modes of F 48, the extra
// outputs of F 212, the grid of the depth-averaged flow, the exchange files of the File menu)
// keeps the last good file when the state in memory is that of a failed calculation: the failed
// state goes to a file of its own ("failed_" before the name), the good file stays byte for
// byte, and the log names both.
#include "common/arrays.h"
#include "common/control.h"
#include "common/grid.h"
#include "common/log.h"
#include "common/runstate.h"
#include "results/results.h"
#include "setup/gridservices.h"
#include "setup/setup.h"
#include "support/fixture.h"
#include "support/project.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>

namespace {

struct EndWriter {
    const char* name;
    void (*prepare)(); // the options of the writer, on a fresh channel
    void (*write)();
    const char* file;
};

void write_results() {
    writeres();
}

// The failed states a calculation leaves: a divergence it reported (abortflag, the wap stop
// included), and a value that is not finite that nobody reported yet.
struct Spoil {
    const char* name;
    void (*spoil)();
};

const Spoil SPOILS[] = {
    {"Diverged", [] { calculation_failed("Solution diverged\n"); }},
    {"NonFiniteVelocity", [] { xvel[3][2][3] = std::numeric_limits<double>::quiet_NaN(); }},
};

const EndWriter WRITERS[] = {
    {"InterresProfiles",
     [] {
         write_file("interpol", "M 4.0 1.0\n");
         resultformat = 2;
     },
     write_results, "interres"},
    {"InterresBedLevels",
     [] {
         write_file("interpol", "M 4.0 1.0\n");
         resultformat = 1;
     },
     write_results, "interres"},
    {"InterresTimeSeries",
     [] {
         write_file("interpol", "T 60 4.0 1.0\n");
         resultformat = 19;
         simtime = 60.05;
     },
     write_results, "interres"},
    {"Habitat", [] { resultformat = 5; }, write_results, "habitat"},
    {"HabitatOfTheFileMenu", [] {}, [] { writehabitat(); }, "habitat5"},
    {"Sumforce", [] { resultformat = 20; }, write_results, "sumforce"},
    {"Tecplot", [] { resultformat = 7; }, write_results, "tecplot"},
    {"Spillmid",
     [] {
         surfacemode = 1;
         IterCount = MaxIter;
     },
     write_results, "spillmid"},
    {"KoosurfAtTheEnd",
     [] {
         surfacemode = 1;
         IterCount = MaxIter;
     },
     write_results, "koosurf"},
    {"InflowProfile", [] { extraoutput = 3; }, write_results, "innflow.t"},
    {"SquareGrid", [] { extraoutput = 4; }, write_results, "koordina.in"},
    {"SlopeFraction", [] { extraoutput = 8; }, write_results, "boogie.slo"},
    {"KoordinaNew", [] {}, [] { writekoordina(); }, "koordina.new"},
    {"KoosurfOfKoordina", [] { surfacemode = 1; }, [] { writekoordina(); }, "koosurf"},
    {"ParaViewOfTheFileMenu", [] {}, [] { writeparaview(); }, "ParaView.vtk"},
    {"Tecplot3OfTheFileMenu", [] {}, [] { writetecplot3(); }, "tecplot3.dat"},
};

void PrintTo(const Spoil& s, std::ostream* out) {
    *out << s.name;
}

class FailedRunEndWriter : public testing::TestWithParam<Spoil> {};

TEST_P(FailedRunEndWriter, KeepsTheGoodFileAndNamesBoth) {
    for (const EndWriter& w : WRITERS) {
        SCOPED_TRACE(w.name);
        ProjectDir project;
        clearpointers(); // fresh fields and options for each writer
        ASSERT_TRUE(build_channel(straight_channel()));
        clear_calculation_failure();
        resultformat = 0;
        extraoutput = 0;
        surfacemode = 0;
        ninterpol = 0;
        simtime = 0.0;
        IterCount = 0;
        for (int i = 1; i <= xnumber + 1; i++) {
            for (int j = 1; j <= ynumber + 1; j++) {
                for (int k = 0; k <= znumber + 1; k++) {
                    xvel[i][j][k] = 0.5;
                }
            }
        }
        w.prepare();
        w.write();
        ASSERT_TRUE(file_exists(w.file));
        const std::string good = read_file(w.file);
        ASSERT_EQ(abortflag, 0);

        GetParam().spoil();
        w.write();
        EXPECT_TRUE(read_file(w.file) == good) << "the good " << w.file << " was replaced";
        const std::string failed = std::string("failed_") + w.file;
        EXPECT_TRUE(file_exists(failed)) << failed;
        EXPECT_EQ(abortflag, 1);
        const std::string log = read_file("boogie");
        const std::string failedquoted = '\'' + failed + '\'';
        const std::string keptquoted = '\'' + std::string(w.file) + "' keeps the last good";
        EXPECT_NE(log.find(failedquoted), std::string::npos) << log;
        EXPECT_NE(log.find(keptquoted), std::string::npos) << log;
    }
}

INSTANTIATE_TEST_SUITE_P(States, FailedRunEndWriter, testing::ValuesIn(SPOILS),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
