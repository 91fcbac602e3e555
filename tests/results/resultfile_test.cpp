// The results file: its layout as written, the round trip through the reader, the record kinds
// the reader accepts, and what a file of another grid, a missing file, a damaged record or a
// write that fails part-way do.
#include "common/arrays.h"
#include "common/control.h"
#include "common/equation.h"
#include "common/exitstatus.h"
#include "common/grid.h"
#include "common/log.h"
#include "common/runstate.h"
#include "results/results.h"
#include "support/fixture.h"
#include "support/project.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <string>
#include <sys/resource.h>
#include <vector>

namespace {
// The ten fields of a node as the file holds them.
struct Node {
    double u, v, w, kin, eps, eddy, f1, f2, f3, p;
};

Node node_at(int i, int j, int k) {
    return {xvel[i][j][k],     yvel[i][j][k],  zvel[i][j][k],  kinen[i][j][k], epsilon[i][j][k],
            eddyvisc[i][j][k], flow1[i][j][k], flow2[i][j][k], flow3[i][j][k], pressure[i][j][k]};
}

// Every node of the file: i = 1..X+1, j = 1..Y+1, k = 0..Z+1.
template <class Visit> void each_node(Visit visit) {
    for (int i = 1; i <= xnumber + 1; i++) {
        for (int j = 1; j <= ynumber + 1; j++) {
            for (int k = 0; k <= znumber + 1; k++) {
                visit(i, j, k);
            }
        }
    }
}

// A flow field with values of both signs and many magnitudes, so that every digit of the
// format is exercised: velocities of order 1 m/s, k of order 1e-3, epsilon of order 1e-4,
// fluxes of order 1e3 kg/s, pressure of order 1e4 N/m2. Some k and epsilon are negative or
// below 1e-30, as an unconverged iteration leaves them.
void fill_flow_field() {
    each_node([](int i, int j, int k) {
        double s = std::sin(1.3 * i + 0.7 * j + 0.31 * k);
        double c = std::cos(0.9 * i - 1.1 * j + 0.53 * k);
        xvel[i][j][k] = 1.2345678912 * s;
        yvel[i][j][k] = -0.3333333333 * c;
        zvel[i][j][k] = 1.0e-7 * s * c;
        kinen[i][j][k] = 2.0e-3 * s;
        epsilon[i][j][k] = (k == 3) ? 1.0e-31 : 4.0e-4 * c;
        eddyvisc[i][j][k] = 0.123456789 + 0.01 * k;
        flow1[i][j][k] = 1234.56789012 * c;
        flow2[i][j][k] = -98.7654321098 * s;
        flow3[i][j][k] = 1.0e-12 * (i + j + k);
        pressure[i][j][k] = 9810.0 * (3.0 - 0.1 * k) + s;
    });
}

// Sets every field of the file to a value no node of the fill has.
void clear_flow_field(double sentinel) {
    each_node([sentinel](int i, int j, int k) {
        xvel[i][j][k] = yvel[i][j][k] = zvel[i][j][k] = sentinel;
        kinen[i][j][k] = epsilon[i][j][k] = eddyvisc[i][j][k] = sentinel;
        vertvisc[i][j][k] = turbvisc[i][j][k] = sentinel;
        flow1[i][j][k] = flow2[i][j][k] = flow3[i][j][k] = pressure[i][j][k] = sentinel;
    });
}

// Nine significant digits: a value comes back within half a unit of its ninth digit.
void expect_printed(double read, double written, const char* field, int i, int j, int k) {
    EXPECT_NEAR(read, written, 5.0e-9 * std::fabs(written) + 1.0e-300)
        << field << " at " << i << " " << j << " " << k;
}

bool build_small_channel() {
    Channel channel = straight_channel();
    channel.parameters = [] {
        schmidt = 0.7;
        cmu = 0.09;
        rhosqrtcmu = 284.6;
    };
    return build_channel(channel);
}

// Runs the writer with files of this process limited to `bytes`: a longer write fails.
void write_with_size_limit(rlim_t bytes) {
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit limit{};
    limit.rlim_cur = bytes;
    limit.rlim_max = bytes;
    setrlimit(RLIMIT_FSIZE, &limit);
    writeres();
}
} // namespace

TEST(ResultFile, LayoutHeaderAndOneRecordPerNode) {
    ProjectDir project;
    ASSERT_TRUE(build_small_channel());
    fill_flow_field();
    IterCount = 37;
    residual[EQ_U] = 0.5;
    residual[EQ_EPSILON] = 2.25;
    ksbed = 0.05;
    writeres_result("result");

    std::vector<std::string> lines = lines_of(read_file("result"));
    ASSERT_EQ(lines.size(), 5u + (xnumber + 1) * (ynumber + 1) * (znumber + 2));
    EXPECT_EQ(lines[0], "Results from NORUK - flow, iter = 37");
    EXPECT_EQ(lines[1], "Residuals: 0.500000 0.000000 0.000000 0.000000 0.000000 2.250000");
    EXPECT_EQ(lines[2], "Roughness : 0.050000");
    EXPECT_EQ(lines[3], "C 6 5 5");
    EXPECT_EQ(lines[4], "   i  j  k        u              v              w              k      "
                        "     epsilon        eddy-visc         f1             f2             f3  "
                        "            p");
    // The free text holds none of the capitals that start records.
    for (int n : {0, 1, 2, 4}) {
        EXPECT_EQ(lines[n].find_first_of("ABCDEFGS"), std::string::npos) << lines[n];
    }
    // Records in the order i, j, k, k innermost from 0; the line is what printf writes.
    Node first = node_at(1, 1, 0);
    char expected[512];
    std::snprintf(expected, sizeof expected,
                  "G %2d %2d %2d %14.8e %14.8e %14.8e %14.8e %14.8e %14.8e %14.8e %14.8e %14.8e "
                  "%14.8e",
                  1, 1, 0, first.u, first.v, first.w, first.kin < 1e-30 ? 0.0 : first.kin,
                  first.eps < 1e-30 ? 0.0 : first.eps, first.eddy, first.f1, first.f2, first.f3,
                  first.p);
    EXPECT_EQ(lines[5], expected);
    EXPECT_EQ(lines[6].substr(0, 10), "G  1  1  1");
    EXPECT_EQ(lines.back().substr(0, 10), "G  7  6  6");
    EXPECT_EQ(get_statustext(), "have written result file  ");
}

// The writer's number texts are those of printf, digit for digit, for every kind of value.
TEST(ResultFile, NumberTextsAreThoseOfPrintf) {
    const double values[] = {
        0.0,           -0.0,      1.0,         -1.0,       0.123456785,
        9.99999999e99, 1.0e100,   -2.5e-300,   4.9e-324,   1.7976931348623157e308,
        123456.5,      0.00015,   1.0 / 3.0,   -2.0 / 3.0, std::nan(""),
        INFINITY,      -INFINITY, 1.000000005, 2.5e-5,     12345678.9};
    const struct {
        int width, precision;
        std::chars_format form;
        const char* format;
    } formats[] = {{14, 8, std::chars_format::scientific, "%14.8e"},
                   {8, 4, std::chars_format::fixed, "%8.4f"},
                   {8, 5, std::chars_format::fixed, "%8.5f"}};
    for (const auto& format : formats) {
        for (double value : values) {
            char ours[512];
            char* end = put_real(ours, value, format.width, format.precision, format.form);
            *end = '\0';
            char theirs[512];
            std::snprintf(theirs, sizeof theirs, format.format, value);
            EXPECT_STREQ(ours, theirs) << format.format << " of " << value;
        }
    }
    for (int value : {0, 7, 42, 123, -5, 2147483647}) {
        char ours[32];
        *put_int(ours, value, 2) = '\0';
        char theirs[32];
        std::snprintf(theirs, sizeof theirs, "%2d", value);
        EXPECT_STREQ(ours, theirs);
    }
}

TEST(ResultFile, RoundTripRestoresTheFieldToThePrintedDigits) {
    ProjectDir project;
    ASSERT_TRUE(build_small_channel());
    fill_flow_field();
    writeres();
    // What the writer wrote: its diffusivity column, and k, epsilon as they stood.
    std::vector<Node> written;
    each_node([&](int i, int j, int k) { written.push_back(node_at(i, j, k)); });
    ASSERT_TRUE(file_exists("result"));

    clear_flow_field(-777.0);
    for (int i = 0; i <= xnumber + 1; i++) {
        for (int j = 0; j <= ynumber + 1; j++) {
            bedshear[i][j] = -777.0;
        }
    }
    readbusy = 1;
    fluxinit = 0;
    readres();

    std::size_t n = 0;
    each_node([&](int i, int j, int k) {
        const Node& w = written[n++];
        expect_printed(xvel[i][j][k], w.u, "u", i, j, k);
        expect_printed(yvel[i][j][k], w.v, "v", i, j, k);
        expect_printed(zvel[i][j][k], w.w, "w", i, j, k);
        // k and epsilon below 1e-30, negative ones included, come back as zero.
        expect_printed(kinen[i][j][k], w.kin < 1e-30 ? 0.0 : w.kin, "k", i, j, k);
        expect_printed(epsilon[i][j][k], w.eps < 1e-30 ? 0.0 : w.eps, "eps", i, j, k);
        expect_printed(eddyvisc[i][j][k], w.eddy, "eddyvisc", i, j, k);
        expect_printed(vertvisc[i][j][k], w.eddy, "vertvisc", i, j, k);
        // The eddy viscosity of the model in m2/s: diffusivity / density / Schmidt number.
        expect_printed(turbvisc[i][j][k], w.eddy * 0.001 / 0.7, "turbvisc", i, j, k);
        expect_printed(flow1[i][j][k], w.f1, "flow1", i, j, k);
        expect_printed(flow2[i][j][k], w.f2, "flow2", i, j, k);
        expect_printed(flow3[i][j][k], w.f3, "flow3", i, j, k);
        expect_printed(pressure[i][j][k], w.p, "pressure", i, j, k);
    });
    EXPECT_GT(
        std::count_if(written.begin(), written.end(), [](const Node& w) { return w.kin < 0; }), 0);
    EXPECT_GT(std::count_if(written.begin(), written.end(),
                            [](const Node& w) { return w.eps > 0 && w.eps < 1e-30; }),
              0);

    // Bed shear stress from k of the bed cell, rho sqrt(c_mu) k, for i = 1..X+1, j = 2..Y;
    // the rows j = 1 and Y+1 are not derived.
    for (int i = 1; i <= xnumber + 1; i++) {
        for (int j = 1; j <= ynumber + 1; j++) {
            if (j >= 2 && j <= ynumber) {
                EXPECT_DOUBLE_EQ(bedshear[i][j], 284.6 * kinen[i][j][2]) << i << " " << j;
            } else {
                EXPECT_EQ(bedshear[i][j], -777.0) << i << " " << j;
            }
        }
    }
    EXPECT_EQ(fluxinit, 1);
    EXPECT_EQ(readbusy, 0);
    EXPECT_EQ(get_statustext(), " Have finished reading 'result'");
    EXPECT_EQ(get_steptext(), " Readres-reading results ");
    EXPECT_TRUE(log_holds(" In readres \n\nHave read 294 cells from result file\n"));
    EXPECT_FALSE(log_holds("Warning"));
}

// The smallest grids (one cell across, one layer) are read back whole: the writer's text
// lines do not use up the characters the reader examines for record letters. Each grid size in
// a process of its own: the arrays are built once per process.
struct GridSize {
    int x, y, z;
};

class SmallGridRoundTrip : public ::testing::TestWithParam<GridSize> {};

TEST_P(SmallGridRoundTrip, EveryNodeComesBack) {
    ProjectDir project;
    Channel channel = straight_channel();
    channel.xnumber = GetParam().x;
    channel.ynumber = GetParam().y;
    channel.znumber = GetParam().z;
    ASSERT_TRUE(build_channel(channel));
    // Residuals of a diverging iteration make the text lines as long as they get.
    for (int eq = EQ_U; eq <= EQ_EPSILON; eq++) {
        residual[eq] = 1.0e300;
    }
    fill_flow_field();
    writeres_result("result");
    std::vector<Node> written;
    each_node([&](int i, int j, int k) { written.push_back(node_at(i, j, k)); });
    clear_flow_field(-777.0);
    readres();
    std::size_t n = 0;
    each_node([&](int i, int j, int k) {
        expect_printed(xvel[i][j][k], written[n].u, "u", i, j, k);
        expect_printed(flow1[i][j][k], written[n].f1, "flow1", i, j, k);
        expect_printed(pressure[i][j][k], written[n].p, "pressure", i, j, k);
        n++;
    });
    EXPECT_TRUE(log_holds("Have read " + std::to_string(written.size()) + " cells"));
    EXPECT_FALSE(log_holds("Warning")) << read_file("boogie");
}

INSTANTIATE_TEST_SUITE_P(ResultFile, SmallGridRoundTrip,
                         ::testing::Values(GridSize{2, 2, 2}, GridSize{3, 2, 2},
                                           GridSize{2, 3, 3}));

namespace {

// The record kinds of the reader, one small file each. Node (2, 2, 2) is the node of the
// case; every field starts at -777.
struct RecordCase {
    const char* name;
    const char* text;
    Node expected;   // -777 for a field the record leaves alone
    double turbvisc; // expected eddy viscosity of the model
    const char* logline;
};

} // namespace

TEST(ResultFile, RecordKindsOfTheReader) {
    const double kept = -777.0;
    // c_mu k^2 / (Schmidt eps) with k = 0.02, eps = 0.004, c_mu = 0.09, Schmidt 0.7.
    const double fromke = 0.09 * 0.02 * 0.02 / (0.7 * 0.004 + 1e-20);
    const RecordCase cases[] = {
        {"G: all ten values",
         "C 6 5 5\nG 2 2 2 1 2 3 0.02 0.004 0.5 10 20 30 40\n",
         {1, 2, 3, 0.02, 0.004, 0.5, 10, 20, 30, 40},
         0.5 * 0.001 / 0.7,
         "Have read 1 cells"},
        {"F: no diffusivity column",
         "F 2 2 2 1 2 3 0.02 0.004 10 20 30 40\n",
         {1, 2, 3, 0.02, 0.004, kept, 10, 20, 30, 40},
         fromke,
         "Have read 1 cells"},
        {"E: as F",
         "E 2 2 2 1 2 3 0.02 0.004 10 20 30 40\n",
         {1, 2, 3, 0.02, 0.004, kept, 10, 20, 30, 40},
         fromke,
         "Have read 1 cells"},
        {"D: tiny and negative k and epsilon become zero",
         "D 2 2 2 1 2 3 -0.5 1e-21 10 20 30 40\n",
         {1, 2, 3, 0.0, 0.0, kept, 10, 20, 30, 40},
         0.0,
         "Have read 1 cells"},
        {"B: pressure kept",
         "B 2 2 2 1 2 3 0.02 0.004 10 20 30\n",
         {1, 2, 3, 0.02, 0.004, kept, 10, 20, 30, kept},
         fromke,
         "Have read 1 cells"},
        {"A: pressure before k and epsilon, fluxes kept",
         "A 2 2 2 1 2 3 40 0.02 0.004\n",
         {1, 2, 3, 0.02, 0.004, kept, kept, kept, kept, 40},
         fromke,
         "Have read 1 cells"},
        {"numbers in exponent form, spread over lines",
         "G 2 2\n2 1.0e0 2.0E+00 3\n0.02 4e-3 0.5 1e1 2e1 3e1 4e1\n",
         {1, 2, 3, 0.02, 0.004, 0.5, 10, 20, 30, 40},
         0.5 * 0.001 / 0.7,
         "Have read 1 cells"},
        {"indices outside the range are skipped",
         "G 2 2 9 1 2 3 0.02 0.004 0.5 10 20 30 40\nE 2 2 0 1 2 3 0.02 0.004 10 20 30 40\n",
         {kept, kept, kept, kept, kept, kept, kept, kept, kept, kept},
         kept,
         "Have read 0 cells"},
        {"a stray capital in free text",
         "run of the Grid\nG 2 2 2 1 2 3 0.02 0.004 0.5 10 20 30 40\n",
         {1, 2, 3, 0.02, 0.004, 0.5, 10, 20, 30, 40},
         0.5 * 0.001 / 0.7,
         "Warning: record G in line 1 of result does not convert; skipped\n"},
    };
    for (const RecordCase& c : cases) {
        SCOPED_TRACE(c.name);
        ProjectDir project;
        ASSERT_TRUE(build_small_channel());
        clear_flow_field(kept);
        write_file("result", c.text);
        readres();
        Node got = node_at(2, 2, 2);
        EXPECT_DOUBLE_EQ(got.u, c.expected.u);
        EXPECT_DOUBLE_EQ(got.v, c.expected.v);
        EXPECT_DOUBLE_EQ(got.w, c.expected.w);
        EXPECT_DOUBLE_EQ(got.kin, c.expected.kin);
        EXPECT_DOUBLE_EQ(got.eps, c.expected.eps);
        EXPECT_DOUBLE_EQ(got.eddy, c.expected.eddy);
        EXPECT_DOUBLE_EQ(got.f1, c.expected.f1);
        EXPECT_DOUBLE_EQ(got.f2, c.expected.f2);
        EXPECT_DOUBLE_EQ(got.f3, c.expected.f3);
        EXPECT_DOUBLE_EQ(got.p, c.expected.p);
        EXPECT_DOUBLE_EQ(turbvisc[2][2][2], c.turbvisc);
        EXPECT_TRUE(log_holds(c.logline)) << read_file("boogie");
        // Fewer records than the grid has nodes: the run goes on with the count logged.
        EXPECT_TRUE(log_holds("Warning: may not have read correct number of data sets from "
                              "result\tfile\n"));
        EXPECT_EQ(fluxinit, 1);
    }
}

// A record whose numbers stop converting after its first (a damaged value, a decimal comma,
// a value glued to a unit, a record cut short by the next letter) would leave its node with
// whatever the field held: the file is refused, naming the line of the record and the word,
// before a field changes. A record whose line ends before its numbers do is named itself, not
// by the letter of the record on the next line.
TEST(ResultFile, DamagedRecordIsRefused) {
    const struct {
        const char* text;
        const char* said;
    } cases[] = {
        {"C 6 5 5\n\nG 2 2 2 1 2 3 0.02 x.004 0.5 10 20 30 40\n", "result, line 3: value x.004"},
        {"C 6 5 5\nG 2 2 2 1 2 3 0.02 0.004 0.5 10 20 30 40,5\n", "result, line 2: value 40,5"},
        {"C 6 5 5\nG 2 2 2 1 2 3 0.02 0.004 0.5 10 20 30\nG 2 2 3 1 2 3 0.02 0.004 0.5 10 20 "
         "30 40\n",
         "result, line 2: value .the end of the line. stands where number 13 of the record G 2 "
         "2 2 1 2 3 "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        ProjectDir project;
        ASSERT_TRUE(build_small_channel());
        write_file("result", c.text);
        EXPECT_EXIT(readres(), ::testing::ExitedWithCode(shell_status(ExitStatus::file_value)),
                    c.said);
    }
}

// An S record gives the bed shear stress of a column; the derived value from k replaces it
// for j = 2..Y, so that it stays only on the row j = 1.
TEST(ResultFile, BedShearRecordsStayOnlyOnTheFirstRow) {
    ProjectDir project;
    ASSERT_TRUE(build_small_channel());
    clear_flow_field(0.0);
    kinen[3][2][2] = 0.01;
    write_file("result", "S 3 1 7.5\nS 3 2 8.5\nS 1 1 9.5\n");
    readres();
    EXPECT_EQ(bedshear[3][1], 7.5);
    EXPECT_DOUBLE_EQ(bedshear[3][2], 284.6 * 0.01);
    EXPECT_EQ(bedshear[1][1], 0.0); // i = 1 is outside the S range 2..X
}

// A file of the writer cut short (a disk that filled, a copy broken off) is refused whole: a
// run continued from it would mix its nodes with whatever the fields held. The cause names the
// first node it lacks; the fields stay as they were.
TEST(ResultFile, FileCutShortIsRefused) {
    ProjectDir project;
    ASSERT_TRUE(build_small_channel());
    fill_flow_field();
    writeres_result("result");
    std::string text = read_file("result");
    std::size_t cut = text.find("G  4  1  0");
    ASSERT_NE(cut, std::string::npos);
    write_file("result", text.substr(0, cut)); // 3 of 7 sections
    EXPECT_EQ(result_file_fault(),
              "result is cut short: 144 of its 252 nodes (i, j, k >= 1) of the grid 6 x 5 x 5 "
              "have no record, the first node (4, 1, 1); the file ends after 131 lines");
    clear_flow_field(-777.0);
    EXPECT_EXIT(readres(), ::testing::ExitedWithCode(shell_status(ExitStatus::file_value)),
                "result is cut short");
    EXPECT_EQ(xvel[2][2][2], -777.0);
}

// A file of another grid ends the run at its size record, with the sizes as the cause on
// standard error and as the last line of the log; result_file_fault gives the same cause and
// reads nothing, wherever the size record stands (a G record before it is not stored).
TEST(ResultFile, FileOfAnotherGridEndsAtItsSizeRecord) {
    ProjectDir project;
    ASSERT_TRUE(build_small_channel());
    write_file("result", "G 2 2 2 1 2 3 0.02 0.004 0.5 10 20 30 40\nC 6 5 6\n");
    const std::string cause =
        "result holds a grid of 6 x 5 x 6 lines (line 2), the control file 6 x 5 x 5 (G 1): a "
        "results file restarts only a run on its own grid";
    xvel[2][2][2] = -777.0;
    EXPECT_EQ(result_file_fault(), cause);
    EXPECT_EQ(xvel[2][2][2], -777.0);
    EXPECT_FALSE(file_exists("boogie") && read_file("boogie").find("readres") != std::string::npos);
    EXPECT_EXIT(readres(), ::testing::ExitedWithCode(shell_status(ExitStatus::file_value)),
                "\\(status:  Error in reading result file\\): result holds a grid of 6 x 5 x 6 "
                "lines \\(line 2\\), the control file 6 x 5 x 5 \\(G 1\\)");
    EXPECT_TRUE(log_holds(" Error in reading result file\n" + cause + "\n"));
}

// A value that no field can hold refuses the file before any field is changed: the nodes read
// before it keep their values.
TEST(ResultFile, ValueNoFieldCanHoldRefusesTheWholeFile) {
    ProjectDir project;
    ASSERT_TRUE(build_small_channel());
    write_file("result", "C 6 5 5\nG 2 2 2 1 2 3 0.02 0.004 0.5 10 20 30 40\n"
                         "G 2 2 3 1 2 3 0.02 1e309 0.5 10 20 30 40\n");
    const std::string cause =
        "result, line 3: value 1e309 cannot be stored (not finite, or beyond its range)";
    xvel[2][2][2] = -777.0;
    EXPECT_EQ(result_file_fault(), cause);
    EXPECT_EQ(xvel[2][2][2], -777.0);
    EXPECT_EXIT(readres(), ::testing::ExitedWithCode(shell_status(ExitStatus::file_value)),
                "result, line 3: value 1e309 cannot be stored");
    // A file that fits has no fault.
    write_file("result", "C 6 5 5\nG 2 2 2 1 2 3 0.02 0.004 0.5 10 20 30 40\n");
    EXPECT_EQ(result_file_fault(), "");
    readres();
    EXPECT_EQ(xvel[2][2][2], 1.0);
}

TEST(ResultFile, MissingFileEndsTheProcess) {
    ProjectDir project;
    ASSERT_TRUE(build_small_channel());
    EXPECT_EXIT(readres(), ::testing::ExitedWithCode(shell_status(ExitStatus::file_access)),
                "cannot open file 'result'");
    std::string log = read_file("boogie");
    EXPECT_EQ(log.substr(log.find(" cannot open file")), " cannot open file 'result' ");
}

// A write that fails part-way (here the file-size limit of the process) ends the process
// through the process end with the file's message; the previous results file stays whole and
// no temporary file is left behind.
TEST(ResultFile, WriteFailingPartWayKeepsThePreviousFile) {
    ProjectDir project;
    ASSERT_TRUE(build_small_channel());
    fill_flow_field();
    const std::string previous = "Results from NORUK - flow, iter = 1\nC 6 5 5\n";
    write_file("result", previous);
    EXPECT_EXIT(write_with_size_limit(20000),
                ::testing::ExitedWithCode(shell_status(ExitStatus::file_access)),
                "cannot open file 'result' \\(File too large\\)");
    EXPECT_EQ(read_file("result"), previous);
    for (const auto& entry : std::filesystem::directory_iterator(".")) {
        std::string name = entry.path().filename().string();
        EXPECT_TRUE(name == "result" || name == "boogie") << name;
    }
}

// The process ended from inside a write through the process end (code 0, as the end dialog and
// the step letter A end it): the previous file stays whole and no temporary file is left. The
// file-size limit stops the write part-way, and its signal ends the process right there, with
// the writer's temporary file still open.
namespace {
void end_process_inside_write(void (*writer)(), rlim_t bytes) {
    struct sigaction action {};
    action.sa_handler = [](int) { noruk_exit(ExitStatus::done); };
    sigaction(SIGXFSZ, &action, nullptr);
    rlimit limit{bytes, bytes};
    setrlimit(RLIMIT_FSIZE, &limit);
    writer();
}
} // namespace

TEST(ResultFile, ProcessEndedInsideAWriteKeepsThePreviousFiles) {
    const struct {
        const char* name;
        void (*writer)();
        rlim_t limit;          // bytes: the write of `cut` stops at this size
        const char* cut;       // the file whose write is under way
        const char* completed; // a file the writer finished before, or nullptr
    } writers[] = {
        {"writeres", writeres, 20000, "result", nullptr},  // result holds about 47 kB
        {"writexcyc", writexcyc, 3000, "xcyc", "koosurf"}, // koosurf 1.3 kB, xcyc 5 kB
    };
    for (const auto& w : writers) {
        SCOPED_TRACE(w.name);
        ProjectDir project;
        ASSERT_TRUE(build_small_channel());
        fill_flow_field();
        const std::string previous = std::string("previous ") + w.cut;
        write_file(w.cut, previous);
        EXPECT_EXIT(end_process_inside_write(w.writer, w.limit),
                    ::testing::ExitedWithCode(shell_status(ExitStatus::done)), "");
        EXPECT_EQ(read_file(w.cut), previous);
        for (const auto& entry : std::filesystem::directory_iterator(".")) {
            std::string name = entry.path().filename().string();
            EXPECT_TRUE(name == w.cut || name == "boogie" ||
                        (w.completed != nullptr && name == w.completed))
                << name;
        }
        if (w.completed != nullptr) {
            EXPECT_EQ(read_file(w.completed).substr(0, 4), "1 1 ");
        }
    }
}
