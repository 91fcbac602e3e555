// Monitoring output of the flow iteration: the timeo lines (monitoring set by simulated time,
// values of the monitored cells at the head of each outer iteration, intervals, letters
// without a value) and the block forces of forcelog against pressure times projected area.
#include "common/arrays.h"
#include "common/control.h"
#include "common/exitstatus.h"
#include "common/grid.h"
#include "common/runstate.h"
#include "fakeflow.h"
#include "flow3d/flow3d.h"
#include "flow3d/iteration.h"
#include "support/calllog.h"
#include "support/fixture.h"
#include "support/project.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cmath>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace {

// ---- timeo ----

// A field value that tells field, outer iteration and cell apart. The velocity along the
// channel (field 0) is the largest, so that the fields are those of a shallow flow, which a
// transient surface run accepts after every time step.
double monitored(int field, long iteration, int i, int j, int k) {
    const double base = field == 0 ? 20.0 : 1.5 * field;
    return base + 0.25 * iteration + 0.01 * i + 0.001 * j + 0.0001 * k;
}

// The flowing fields as outer iteration `iteration` leaves them.
void set_fields(long iteration) {
    double*** fields[] = {xvel, yvel, zvel, pressure, kinen, epsilon, turbvisc, conc[1]};
    for (int n = 0; n < 8; n++) {
        for (int i = 0; i <= xnumber + 1; i++) {
            for (int j = 0; j <= ynumber + 1; j++) {
                for (int k = 0; k <= znumber + 1; k++) {
                    fields[n][i][j][k] = monitored(n, iteration, i, j, k);
                }
            }
        }
    }
}

// The free-surface update of F 36 = 2 ends every outer iteration: it advances the simulated
// time, and the iteration's solution stands in the fields.
void end_of_time_step() {
    calllog_record("freesurface");
    simtime += timestep;
    set_fields(IterCount.load());
}

struct Point {
    char letter;
    int i, j, k, size;
    int field; // field number of monitored(), -1: the grid level zc, -2: no value
};

// Set 0 from 0 s to 15 s (open interval), set 1 from 15 s on.
const std::vector<Point> SET0 = {{'u', 3, 3, 3, 0, 0}, {'p', 4, 2, 5, 0, 3},  {'z', 2, 2, 1, 0, -1},
                                 {'c', 3, 4, 2, 1, 7}, {'q', 3, 3, 3, 0, -2}, {'t', 3, 3, 3, 0, -2},
                                 {'v', 5, 5, 4, 0, 1}};
const std::vector<Point> SET1 = {{'k', 2, 3, 2, 0, 4},
                                 {'e', 6, 5, 5, 0, 5},
                                 {'d', 4, 4, 4, 0, 6},
                                 {'w', 3, 2, 5, 0, 2},
                                 {'f', 3, 3, 3, 0, -2}};

void put_set(int n, double start, double end, const std::vector<Point>& points) {
    MonitorSet& set = monitorsets[n];
    set.tstart = start;
    set.tend = end;
    set.npoints = static_cast<int>(points.size());
    for (int q = 0; q < set.npoints; q++) {
        set.letter[q] = points[q].letter;
        set.ipos[q] = points[q].i;
        set.jpos[q] = points[q].j;
        set.kpos[q] = points[q].k;
        set.index[q] = points[q].size;
    }
}

// The line that the head of outer iteration `iteration` writes at simulated time t, from the
// cell values as the previous outer iteration left them.
std::string expected_line(double time, long iteration, const std::vector<Point>& points) {
    char text[64];
    std::snprintf(text, sizeof text, "%10.4e ", time);
    std::string line = text;
    for (const Point& p : points) {
        if (p.field == -2) {
            continue;
        }
        const double cell =
            p.field == -1 ? zc[p.i][p.j][p.k] : monitored(p.field, iteration - 1, p.i, p.j, p.k);
        std::snprintf(text, sizeof text, "%10.6e ", cell);
        line += text;
    }
    return line;
}

struct TimeoCase {
    const char* name;
    int interval;                 // F 53 fourth value
    std::vector<long> iterations; // outer iterations that write a line
};

const TimeoCase TIMEO_CASES[] = {
    {"every outer iteration", 1, {1, 2, 3, 4}},
    {"every second", 2, {2, 4}},
    {"interval 0: never", 0, {}},
};

class TimeoOutput : public ::testing::TestWithParam<TimeoCase> {};

// A transient run of four outer iterations of 10 s: at the head of iteration n the simulated
// time is 10 (n - 1) s. At 0 s no set holds the time (the start is not inside its interval),
// so the last set is used; at 10 s set 0, from 20 s set 1. Letters of other computations (q,
// f) and the temperature of a run without it give no column. An earlier timeo is emptied.
TEST_P(TimeoOutput, LinesOfTheMonitoredCells) {
    const TimeoCase& c = GetParam();
    ProjectDir project;
    write_file("timeo", "an earlier run\n");
    install_fake_flow({[](int, long, int) { return 1e-2; }, nullptr}, [] { timestep = 10.0; });
    flowroutines.freesurface = end_of_time_step;
    surfacemode = 2;
    TurbulenceModel = 5; // no turbulence equation: k and epsilon keep the monitored values
    MaxIter = 4;
    timeointerval = c.interval;
    ntimeo = 2;
    put_set(0, 0.0, 15.0, SET0);
    put_set(1, 15.0, 1e20, SET1);
    set_fields(0);

    WaterSolve();

    std::vector<std::string> expected;
    for (const long n : c.iterations) {
        const double time = 10.0 * (n - 1);
        expected.push_back(expected_line(time, n, time > 0.0 && time < 15.0 ? SET0 : SET1));
    }
    ASSERT_TRUE(file_exists("timeo"));
    EXPECT_EQ(lines_of(read_file("timeo")), expected);
}

INSTANTIATE_TEST_SUITE_P(Table, TimeoOutput, ::testing::ValuesIn(TIMEO_CASES));

// Inside a bed-change time loop, and without monitoring sets, WaterSolve leaves timeo alone:
// the time loops write their own lines.
TEST(TimeoOutputSwitches, NoLinesFromBedChangeLoopsOrWithoutSets) {
    for (const int loop : {0, 1}) {
        ProjectDir project;
        write_file("timeo", "time loop\n");
        install_fake_flow({[](int, long, int) { return 1e-2; }, nullptr}, [] { timestep = 10.0; });
        ntimeo = loop == 1 ? 1 : 0;
        put_set(0, 0.0, 1e20, SET1);
        SedMethod = loop;
        bedchangestep = loop;
        IterCount = 1;
        MaxIter = 1;
        WaterSolve();
        bedchangestep = 0;
        EXPECT_EQ(read_file("timeo"), "time loop\n") << "SedMethod " << loop;
    }
}

// ---- forcelog ----

struct ForceCase {
    const char* name;
    bool skewed; // cross-sections at 1 in 2 across the channel
    OutblockRecord box;
    std::function<double(int, int, int)> pressure; // N/m2 in cell (i, j, k)
    double fx, fy;                                 // N, by hand
};

// Both channels: cells 2 m long (x), 0.5 m wide (y), 0.25 m high. The box i = 3..4, j = 3..4,
// k = 2..3 is 4 m long, 1 m wide and 0.5 m high: its i-sides stand 0.5 m2 across the flow, its
// j-sides 2 m2 along it. The water pushes each side inwards with p times its area; on the
// skewed grid an i-side 1 m wide across the channel reaches 0.5 m along it, so its projected
// areas are 0.5 m2 normal to x and 0.25 m2 normal to y (pushed towards -y on the upstream
// side, whose outward normal points upstream and to the right bank).
const ForceCase FORCE_CASES[] = {
    {"pressure on every side",
     false,
     {0, 3, 4, 3, 4, 2, 3},
     [](int i, int j, int) {
         return i == 2 ? 1000.0 : i == 5 ? 400.0 : j == 2 ? 300.0 : j == 5 ? 700.0 : 0.0;
     },
     (1000.0 - 400.0) * 0.5,
     (300.0 - 700.0) * 2.0},
    {"uniform pressure: no net force",
     true,
     {0, 3, 4, 3, 4, 2, 3},
     [](int, int, int) { return 2500.0; },
     0.0,
     0.0},
    {"upstream pressure on a skewed side",
     true,
     {0, 3, 4, 3, 4, 2, 3},
     [](int i, int, int) { return i == 2 ? 1000.0 : 0.0; },
     1000.0 * 0.5,
     -1000.0 * 0.25},
    {"hydrostatic upstream: rho g times the depth of the side's centre",
     false,
     {0, 3, 4, 3, 4, 2, 3},
     [](int i, int, int k) {
         // Cell k centred (k - 1.5) 0.25 m above the bed of the 1 m deep channel.
         return i == 2 ? 1000.0 * 9.81 * (1.0 - (k - 1.5) * 0.25) : 0.0;
     },
     1000.0 * 9.81 * 0.75 * 0.5,
     0.0},
    {"box at the upstream end: the ghost cells push",
     false,
     {1, 2, 3, 2, 5, 2, 5},
     [](int i, int, int) { return i == 1 ? 500.0 : 0.0; },
     500.0 * 2.0,
     0.0},
    {"box reaching the downstream ghost layer: no water beyond it",
     false,
     {0, 4, 7, 3, 4, 2, 3},
     [](int i, int, int) { return i == 3 ? 800.0 : 100.0; },
     800.0 * 0.5,
     0.0},
    {"box reaching the left-bank ghost layer",
     false,
     {0, 3, 4, 4, 6, 2, 3},
     [](int, int j, int) { return j == 3 ? 600.0 : 100.0; },
     0.0,
     600.0 * 2.0},
};

struct ForceLine {
    int block = 0;
    double fx = NAN;
    double fy = NAN;
};

ForceLine parse_force(const std::string& line) {
    ForceLine force;
    char rest[64] = "";
    const int read = std::sscanf(line.c_str(), "Forces on block %d : %lg, %lg %63[^\n]",
                                 &force.block, &force.fx, &force.fy, rest);
    EXPECT_EQ(read, 4) << line;
    EXPECT_EQ(std::string(rest), "N in x and y direction") << line;
    return force;
}

class BlockForces : public ::testing::TestWithParam<ForceCase> {};

TEST_P(BlockForces, PressureTimesProjectedArea) {
    const ForceCase& c = GetParam();
    ProjectDir project;
    Channel channel = straight_channel();
    if (c.skewed) {
        channel.skew = 0.5;
    }
    ASSERT_TRUE(build_channel(channel));
    for (int i = 0; i <= xnumber + 1; i++) {
        for (int j = 0; j <= ynumber + 1; j++) {
            for (int k = 0; k <= znumber + 1; k++) {
                pressure[i][j][k] = c.pressure(i, j, k);
            }
        }
    }
    surfacemode = 1;
    OutblockNo = 1;
    Outblock[1] = c.box;
    IterCount = 1;
    force_report();
    const std::vector<std::string> lines = lines_of(read_file("forcelog"));
    ASSERT_EQ(lines.size(), 1u);
    const ForceLine force = parse_force(lines[0]);
    EXPECT_EQ(force.block, 1);
    // %lg keeps six significant digits.
    EXPECT_NEAR(force.fx, c.fx, 1e-5 * (std::fabs(c.fx) + 1.0));
    EXPECT_NEAR(force.fy, c.fy, 1e-5 * (std::fabs(c.fy) + 1.0));
}

INSTANTIATE_TEST_SUITE_P(Table, BlockForces, ::testing::ValuesIn(FORCE_CASES));

struct ForceIntervalCase {
    const char* name;
    int interval;     // F 53 third value
    int mode;         // F 36
    const char* kept; // what stays of an earlier forcelog
    int reports;      // groups of two lines over outer iterations 1..4
};

const ForceIntervalCase FORCE_INTERVALS[] = {
    {"every iteration: emptied at iteration 1", 1, 1, "", 4},
    {"every second: appended to the earlier log", 2, 1, "earlier\n", 2},
    {"interval 0: never", 0, 1, "earlier\n", 0},
    {"only with the water-level update", 1, 2, "earlier\n", 0},
};

class ForceReport : public ::testing::TestWithParam<ForceIntervalCase> {};

// Each report is a group of one line per block, numbered from 1, without iteration or time.
TEST_P(ForceReport, GroupsAtTheInterval) {
    const ForceIntervalCase& c = GetParam();
    ProjectDir project;
    ASSERT_TRUE(build_channel(straight_channel()));
    write_file("forcelog", "earlier\n");
    surfacemode = c.mode;
    forceinterval = c.interval;
    OutblockNo = 2;
    Outblock[1] = {0, 3, 3, 3, 3, 2, 2};
    Outblock[2] = {3, 5, 5, 2, 2, 2, 5};
    for (long n = 1; n <= 4; n++) {
        IterCount = n;
        force_report();
    }
    const std::string log = read_file("forcelog");
    ASSERT_EQ(log.substr(0, std::string(c.kept).size()), c.kept);
    const std::vector<std::string> lines = lines_of(log.substr(std::string(c.kept).size()));
    ASSERT_EQ(lines.size(), static_cast<std::size_t>(2 * c.reports));
    for (std::size_t n = 0; n < lines.size(); n++) {
        EXPECT_EQ(parse_force(lines[n]).block, static_cast<int>(n % 2) + 1);
    }
}

INSTANTIATE_TEST_SUITE_P(Table, ForceReport, ::testing::ValuesIn(FORCE_INTERVALS));

// ---- Files that cannot be opened ----

struct OpenFailure {
    const char* name;
    const char* file;
    std::function<void()> write;
};

const OpenFailure OPEN_FAILURES[] = {
    {"timeo at the start of a run", "timeo", [] { timeo_create(); }},
    {"timeo for a line", "timeo", [] { timeo_line(); }},
    {"forcelog at iteration 1", "forcelog", [] { force_report(); }},
    {"forcelog later", "forcelog",
     [] {
         IterCount = 2;
         force_report();
     }},
};

// A monitoring file that cannot be opened ends the process with exit code -3, without a log
// line and without a status text.
TEST(MonitoringFiles, UnopenableFileEndsTheProcess) {
    for (const OpenFailure& c : OPEN_FAILURES) {
        ProjectDir project;
        ASSERT_TRUE(build_channel(straight_channel()));
        ASSERT_EQ(mkdir(c.file, 0755), 0); // a directory of that name cannot be opened
        ntimeo = 1;
        put_set(0, 0.0, 1e20, SET1);
        surfacemode = 1;
        OutblockNo = 1;
        Outblock[1] = {0, 3, 3, 3, 3, 2, 2};
        IterCount = 1;
        const std::string log = file_exists("boogie") ? read_file("boogie") : "";
        EXPECT_EXIT(
            {
                c.write();
                std::_Exit(0);
            },
            ::testing::ExitedWithCode(shell_status(ExitStatus::file_access)), "")
            << c.name;
        EXPECT_EQ(file_exists("boogie") ? read_file("boogie") : "", log) << c.name;
    }
}

} // namespace
