// Time series and monitoring points of timei.
#include "common/arrays.h"
#include "common/control.h"
#include "common/exitstatus.h"
#include "common/grid.h"
#include "common/log.h"
#include "common/runstate.h"
#include "common/timeseries.h"
#include "setup/setup.h"
#include "support/fixture.h"
#include "support/project.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <ostream>
#include <string>

namespace {

// A transient channel of 6 x 5 x 5 grid lines and two sediment sizes.
bool build(const std::function<void()>& parameters = nullptr) {
    Channel channel = straight_channel();
    channel.nsizes = 2;
    channel.parameters = [parameters] {
        timestep = 1.0;
        if (parameters) {
            parameters();
        }
    };
    return build_channel(channel);
}

} // namespace

TEST(TimeSeries, NoFileIsNoError) {
    ProjectDir project;
    ASSERT_TRUE(build());
    ntimei = 3;
    EXPECT_EQ(readtimei(), 0);
    EXPECT_EQ(ntimei, 0);
    EXPECT_EQ(ntimeo, 0);
    EXPECT_EQ(get_statustext(), "have not used 'timei' file ");
}

// I, J and M rows in free format, comments in lower case; with F 37 > 0 the I row carries the
// concentrations, with F 49 = 1 the temperature before them.
TEST(TimeSeries, RowsOfEveryKind) {
    ProjectDir project;
    ASSERT_TRUE(build([] {
        SedMethod = 1;
        tempswitch = 1;
        nwq = 25;
    }));
    write_file("timei", "a series for the test, in lower case\n"
                        "I 0.0 1.5 1.4 2.0 -1.0 12.5 0.001 0.002\n"
                        "I 10.0 1.6 1.5\n 2.1 -1.0 13.0 0.003\n 0.004\n"
                        "J 10.0 1.7 1.6 2.2 -1.0 0.5 14.0 0.005 0.006\n"
                        "M 20.0 2.0 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17 18 19 20\n");
    EXPECT_EQ(readtimei(), 0);
    ASSERT_EQ(ntimei, 4);
    EXPECT_EQ(timeitime[1], 10.0);
    EXPECT_EQ(timeiflow[1][0], 1.6);
    EXPECT_EQ(timeiflow[1][1], 1.5);
    EXPECT_EQ(timeilevel1[1], 2.1);
    EXPECT_EQ(timeilevel2[1], -1.0);
    EXPECT_EQ(timeitemp[1], 13.0);
    EXPECT_EQ(timeiconc[1][1], 0.003);
    EXPECT_EQ(timeiconc[1][2], 0.004);
    EXPECT_EQ(timeistep[2], 0.5);
    EXPECT_EQ(timeitemp[2], 14.0);
    EXPECT_EQ(timeistep[3], 2.0);
    EXPECT_EQ(timeiconc[3][0], 1.0);
    EXPECT_EQ(timeiconc[3][19], 20.0);
    EXPECT_EQ(timeiwqcount, 20);
    EXPECT_EQ(timeisteps, 1);
}

TEST(TimeSeries, ExtraValuesFollowTheDataSets) {
    ProjectDir project;
    ASSERT_TRUE(build([] {
        F52a = 0.5;
        WqdataNo = 2;
        Wqdata[0].type = 151;
        Wqdata[1].type = 1060;
        nwq = 1;
    }));
    write_file("timei", "I 0 1 1 2 2 0.1 0.2 0.3 7.5\nM 5 1.0 0.4 0.5 0.6 0.9 8.5 9.5\n");
    EXPECT_EQ(readtimei(), 0);
    EXPECT_EQ(timeif52[0][2], 0.3);
    EXPECT_EQ(timeiextra1[0], 7.5);
    EXPECT_EQ(timeif52[1][0], 0.4);
    EXPECT_EQ(timeiconc[1][0], 0.9);
    EXPECT_EQ(timeiextra1[1], 8.5);
    EXPECT_EQ(timeiextra2[1], 9.5);
    EXPECT_EQ(timeisteps, 1);
}

// D rows pair with the rows of the same position; surfaces beyond the tenth keep their G 7
// discharge in the series.
TEST(TimeSeries, SurfaceDischargesOfDRows) {
    ProjectDir project;
    ASSERT_TRUE(build([] {
        IONo = 12;
        IO[11].Q = 3.5;
        IO[12].Q = -2.5;
    }));
    write_file("timei", "I 0 1 1 2 2\nI 100 1 1 2 2\n"
                        "D 0 1 2 3 4 5 6 7 8 9 10\nD 100.00005 11 12 13 14 15 16 17 18 19 20\n");
    EXPECT_EQ(readtimei(), 0);
    EXPECT_EQ(timeiflow[0][1], 1.0);
    EXPECT_EQ(timeiflow[1][10], 20.0);
    EXPECT_EQ(timeiflow[1][11], 3.5);
    EXPECT_EQ(timeiflow[0][12], -2.5);
    EXPECT_EQ(timeiflow[1][0], 1.0); // the I row's discharge stays
    EXPECT_EQ(timeisurfaceflows, 1);
}

TEST(TimeSeries, MonitoringSets) {
    ProjectDir project;
    ASSERT_TRUE(build([] { nwq = 2; }));
    write_file("timei", "O 0.0 3\n"
                        "  u 2 3 4\n"
                        "c 0 0 0 2\n"
                        "q 6 5 5 1\n"
                        "P 5.0 50.0 0\n");
    EXPECT_EQ(readtimei(), 0);
    ASSERT_EQ(ntimeo, 2);
    const MonitorSet& first = monitorsets[0];
    EXPECT_EQ(first.tend, 1e20);
    EXPECT_EQ(first.npoints, 3);
    EXPECT_EQ(first.letter[0], 'u');
    EXPECT_EQ(first.kpos[0], 4);
    EXPECT_EQ(first.index[1], 2);
    EXPECT_EQ(first.ipos[2], 6);
    EXPECT_EQ(first.index[2], 1);
    EXPECT_EQ(monitorsets[1].tstart, 5.0);
    EXPECT_EQ(monitorsets[1].tend, 50.0);
    EXPECT_EQ(monitorsets[1].npoints, 0);
}

// One file per error code, with the line of the log after "Error in timei file: \n" and the
// position of the data set.
TEST(TimeSeries, ErrorCodesAndTheirLogLines) {
    struct Case {
        const char* name;
        const char* text;
        int code;
        const char* logline;
        int line;
    };
    const Case cases[] = {
        {"O without its count", "O 1.0\n", 1, "", 1},
        {"P ending before it starts", "P 5 4 0\n", 1, "", 1},
        {"O with too many points", "O 0 3001\n", 1, "", 1},
        {"negative O time", "O -1 0\n", 2, "Negative time on O data set\n", 1},
        {"O before the previous set", "O 5 0\nO 4 0\n", 3,
         "Time on O data set lower than the time on the previous data set\n", 2},
        {"cell beyond the grid", "O 0 1\nu 7 2 2\n", 4, "Invalid cell index\n", 1},
        {"point without its numbers", "O 0 1\nu 2 2\n", 4, "Invalid cell index\n", 1},
        {"letter not known", "O 0 1\nx 2 2 2\n", 5, "Invalid index letter\n", 1},
        {"size out of range", "O 0 1\nc 2 2 2 3\n", 6, "Invalid sediment size index\n", 1},
        {"component out of range", "O 0 1\nq 2 2 2 0\n", 17,
         "Error in reading water quality data O/q data set\n", 1},
        {"negative row time", "I -1 0 0 0 0\n", 8, "Too few numbers on I data set, negative time\n",
         1},
        {"too few numbers", "I 0 1 1 2\n", 8, "Too few numbers on I data set, negative time\n", 1},
        {"D with another time", "I 0 1 1 2 2\nD 1 1 2 3 4 5 6 7 8 9 10\n", 8,
         "Too few numbers on I data set, negative time\n", 2},
        {"rows out of order", "I 5 1 1 2 2\nI 4 1 1 2 2\n", 9,
         "Time on I data set lower than the time on the previous data set\n", 2},
        {"D short of values", "I 0 1 1 2 2\nD 0 1 2 3\n", 10,
         "Could not read sufficient inflow concentrations on I data set\n", 2},
        {"negative time step", "J 0 1 1 2 2 -1\n", 12, "", 1},
        {"M without its time step", "M 5\n", 8, "Too few numbers on I data set, negative time\n",
         1},
        // A number behind the numbers of a data set on its line: a value too many.
        {"I row with a value too many", "I 0 1 1 2 2 0.5\n", 18,
         "A number too many behind a data set\n", 1},
        {"J row with a value too many", "I 0 1 1 2 2\nJ 5 1 1 2 2 1 7 comment\n", 18,
         "A number too many behind a data set\n", 2},
        {"M row with a value too many", "M 0 1 5\n", 18, "A number too many behind a data set\n",
         1},
        {"D row with a value too many", "I 0 1 1 2 2\nD 0 1 2 3 4 5 6 7 8 9 10 11\n", 18,
         "A number too many behind a data set\n", 2},
        {"point with a value too many", "O 0 2\nu 2 2 2\nv 2 2 2 1\n", 18,
         "A number too many behind a data set\n", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ProjectDir project;
        clearpointers();
        ASSERT_TRUE(build());
        write_file("timei", c.text);
        EXPECT_EQ(readtimei(), c.code);
        EXPECT_EQ(get_statustext(), "Error in 'timei' file " + std::to_string(c.code));
        const std::string log = read_file("boogie");
        const std::string expected = std::string("Error in timei file: \n") + c.logline +
                                     "  (timei, line " + std::to_string(c.line) + ")\n";
        // The error and its place; a number missing where the data set needs one is named on
        // the line after them.
        EXPECT_NE(log.find(expected), std::string::npos) << log;
    }
}

// Codes that depend on the data sets of the control file, with their log lines (none for
// 7, 12, 13 and 14) and the position of the data set.
TEST(TimeSeries, ErrorCodesOfOptionalValues) {
    struct Case {
        const char* name;
        std::function<void()> parameters;
        const char* text;
        int code;
        const char* logline;
        int rowsread;
    };
    const char* toomanyrows = "More than 200 I data sets\n";
    const Case cases[] = {
        // A missing concentration lets the rest of the row be read; the row is not counted.
        {"missing concentration", [] { SedMethod = 1; }, "I 0 1 1 2 2 0.1", 10,
         "Could not read sufficient inflow concentrations on I data set\n", 0},
        {"temperature out of range", [] { tempswitch = 1; }, "I 0 1 1 2 2 91", 14, "", 0},
        {"temperature below range", [] { tempswitch = 1; }, "I 0 1 1 2 2 -1.5", 14, "", 0},
        {"missing F 52 values", [] { F52a = 0.5; }, "I 0 1 1 2 2 0.1 0.2", 12, "", 0},
        {"missing extra value",
         [] {
             WqdataNo = 1;
             Wqdata[0].type = 42;
         },
         "I 0 1 1 2 2", 13, "", 0},
        {"missing second extra value",
         [] {
             WqdataNo = 1;
             Wqdata[0].type = 1060;
         },
         "M 0 1", 14, "", 0},
        {"more rows than the tables hold", [] { timeirows = 2; },
         "I 0 1 1 2 2 I 1 1 1 2 2 J 2 1 1 2 2 1", 11, toomanyrows, 2},
        {"more D data sets than the tables hold", [] { timeirows = 1; },
         "I 0 1 1 2 2\nD 0 1 2 3 4 5 6 7 8 9 10\nD 0 1 2 3 4 5 6 7 8 9 10\n", 11, toomanyrows, 1},
        {"more sets than the table holds", [] {},
         "O 0 0 O 0 0 O 0 0 O 0 0 O 0 0 O 0 0 O 0 0 O 0 0 O 0 0 O 0 0 "
         "O 0 0 O 0 0 O 0 0 O 0 0 O 0 0 O 0 0 O 0 0 O 0 0 O 0 0 O 0 0 "
         "O 0 0 O 0 0 O 0 0 O 0 0 O 0 0 O 0 0 O 0 0 O 0 0 O 0 0 O 0 0 "
         "O 0 0 O 0 0 O 0 0 O 0 0 O 0 0 O 0 0 O 0 0 O 0 0 O 0 0 O 0 0 "
         "O 0 0 O 0 0 O 0 0 O 0 0 O 0 0 O 0 0 O 0 0 O 0 0 O 0 0 O 0 0 O 0 0",
         7, "", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ProjectDir project;
        clearpointers();
        ASSERT_TRUE(build(c.parameters));
        write_file("timei", c.text);
        EXPECT_EQ(readtimei(), c.code);
        EXPECT_EQ(ntimei, c.rowsread);
        EXPECT_EQ(get_statustext(), "Error in 'timei' file " + std::to_string(c.code));
        const std::string log = read_file("boogie");
        const int line = c.code == 11 && c.rowsread == 1 ? 3 : 1;
        const std::string expected = std::string("Error in timei file: \n") + c.logline +
                                     "  (timei, line " + std::to_string(line) + ")\n";
        // The error and its place; a number missing where the data set needs one is named on
        // the line after them.
        EXPECT_NE(log.find(expected), std::string::npos) << log;
    }
}

// A capital I inside a comment starts a data set there; the same line in lower case is skipped.
TEST(TimeSeries, CapitalsInCommentsStartDataSets) {
    ProjectDir project;
    ASSERT_TRUE(build());
    write_file("timei", "inflow rises\nI 0 1 1 2 2\nInflow rises\n");
    EXPECT_EQ(readtimei(), 8);
    EXPECT_EQ(ntimei, 1);
}

// The whole file is read, however long its comments: no count of characters hides a row.
TEST(TimeSeries, RowsBehindLongCommentsAreRead) {
    ProjectDir project;
    ASSERT_TRUE(build());
    write_file("timei", std::string(89999, 'x') + "I 0 1 1 2 2\n" + std::string(200000, 'x') +
                            "\nI 5 1 1 2 2\n");
    EXPECT_EQ(readtimei(), 0);
    EXPECT_EQ(ntimei, 2);
    write_file("timei", std::string(200000, 'x') + "\nI 0 1 1 2 2\nI -1 0 0 0 0\n");
    EXPECT_EQ(readtimei(), 8);
}

// A row may run over several lines; what stands behind its last number on that line is a
// comment, unless it is a number: a word there is no value too many.
TEST(TimeSeries, CommentsBehindRowsAreNoValues) {
    ProjectDir project;
    ASSERT_TRUE(build());
    write_file("timei", "I 0 1 1\n2 2 the outlet level\nI 5 1 1 2 2\tpeak\nO 0 1\nu 2 2 2 mid\n");
    EXPECT_EQ(readtimei(), 0);
    EXPECT_EQ(ntimei, 2);
    EXPECT_EQ(timeilevel2[0], 2.0);
    EXPECT_EQ(ntimeo, 1);
}

TEST(TimeSeriesDeathTest, ErrorNeedsTheLog) {
    ProjectDir project;
    ASSERT_TRUE(build());
    write_file("timei", "I -1 0 0 0 0\n");
    std::remove("boogie");
    ASSERT_EQ(run_command("mkdir boogie"), 0);
    EXPECT_EXIT(readtimei(), ::testing::ExitedWithCode(shell_status(ExitStatus::file_access)), "");
}

// ---- Files that mix I (or J) rows with M rows ----

// Each quantity is read from the rows whose data set gives it: between two of those rows it is
// linear in time, before the first of them the first holds and after the last the last, and the
// rows of the other kind between them (whose slots of that quantity hold 0) are passed over.
// A file of one kind of row reads every quantity from all of its rows, as it always has.
enum class MixedQuantity { inflow, outflowlevel, component, step };

struct MixedCase {
    const char* name;
    const char* file;
    MixedQuantity quantity;
    double t;        // s
    double expected; // by hand from the rows that give the quantity
};

void PrintTo(const MixedCase& c, std::ostream* out) {
    *out << c.name;
}

// Hydrograph q0 = 1, 3, 5 m3/s at 0, 100, 200 s; the component at 2, 6 at 50, 150 s.
constexpr const char* INTERLEAVED = "I 0 1 1 -1 -1\n"
                                    "M 50 1.0 2\n"
                                    "I 100 3 3 -1 -1\n"
                                    "M 150 1.0 6\n"
                                    "I 200 5 5 -1 -1\n";
constexpr const char* I_THEN_M = "I 0 1 1 -1 -1\n"
                                 "I 100 3 3 -1 -1\n"
                                 "M 100 2.0 4\n"
                                 "M 200 4.0 8\n";
constexpr const char* M_THEN_I = "M 0 1.0 2\n"
                                 "M 50 1.0 6\n"
                                 "I 100 2 2 -1 1.5\n"
                                 "I 200 4 4 -1 2.5\n";
// Time steps of J and M rows: 0.5 s at 0 s, 2 s at 100 s, an I row between them.
constexpr const char* J_I_M = "J 0 1 1 -1 -1 0.5\n"
                              "I 50 1 1 -1 -1\n"
                              "M 100 2.0 3\n";

class MixedRows : public ::testing::TestWithParam<MixedCase> {};

TEST_P(MixedRows, EachQuantityFollowsTheRowsThatGiveIt) {
    const MixedCase& c = GetParam();
    ProjectDir project;
    ASSERT_TRUE(build([] { nwq = 1; }));
    write_file("timei", c.file);
    ASSERT_EQ(readtimei(), 0);
    double value = 0.0;
    switch (c.quantity) {
    case MixedQuantity::inflow:
        value = series_discharge(series_row(c.t, RowKind::flow), 0);
        break;
    case MixedQuantity::outflowlevel:
        ASSERT_TRUE(series_level(timeilevel2, series_row(c.t, RowKind::flow), value));
        break;
    case MixedQuantity::component:
        value = series_value(series_row(c.t, RowKind::quality), timeiconc, 0);
        break;
    case MixedQuantity::step:
        value = series_value(series_row(c.t, RowKind::step), timeistep);
        break;
    }
    EXPECT_NEAR(value, c.expected, 1e-12) << "t = " << c.t;
}

INSTANTIATE_TEST_SUITE_P(
    Files, MixedRows,
    ::testing::Values(
        MixedCase{"interleaved_inflow_between_i_rows", INTERLEAVED, MixedQuantity::inflow, 75.0,
                  2.5},
        MixedCase{"interleaved_inflow_on_an_i_row", INTERLEAVED, MixedQuantity::inflow, 100.0, 3.0},
        MixedCase{"interleaved_component_between_m_rows", INTERLEAVED, MixedQuantity::component,
                  100.0, 4.0},
        MixedCase{"interleaved_component_before_the_first_m_row", INTERLEAVED,
                  MixedQuantity::component, 10.0, 2.0},
        MixedCase{"interleaved_component_after_the_last_m_row", INTERLEAVED,
                  MixedQuantity::component, 190.0, 6.0},
        MixedCase{"i_then_m_inflow_after_the_last_i_row", I_THEN_M, MixedQuantity::inflow, 150.0,
                  3.0},
        MixedCase{"i_then_m_component_before_the_first_m_row", I_THEN_M, MixedQuantity::component,
                  50.0, 4.0},
        MixedCase{"i_then_m_step_before_the_first_m_row", I_THEN_M, MixedQuantity::step, 50.0, 2.0},
        MixedCase{"m_then_i_inflow_before_the_first_i_row", M_THEN_I, MixedQuantity::inflow, 0.0,
                  2.0},
        MixedCase{"m_then_i_level_before_the_first_i_row", M_THEN_I, MixedQuantity::outflowlevel,
                  75.0, 1.5},
        MixedCase{"m_then_i_level_between_i_rows", M_THEN_I, MixedQuantity::outflowlevel, 125.0,
                  1.75},
        MixedCase{"m_then_i_component_after_the_last_m_row", M_THEN_I, MixedQuantity::component,
                  150.0, 6.0},
        MixedCase{"step_of_j_and_m_rows_over_an_i_row", J_I_M, MixedQuantity::step, 75.0, 1.625},
        // One kind of row: every quantity from all rows, as before.
        MixedCase{"i_rows_alone_component", "I 0 1 1 -1 -1\nI 100 3 3 -1 -1\n",
                  MixedQuantity::component, 50.0, 0.0},
        MixedCase{"m_rows_alone_inflow", "M 0 1.0 2\nM 100 1.0 4\n", MixedQuantity::inflow, 50.0,
                  0.0},
        MixedCase{"m_rows_alone_component", "M 0 1.0 2\nM 100 1.0 4\n", MixedQuantity::component,
                  50.0, 3.0}),
    [](const auto& info) { return std::string(info.param.name); });
