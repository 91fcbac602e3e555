// The time series of timei in time: every boundary value that follows the series is linear in
// time between the two rows around the simulated time, holds the first row before the first
// time and the last row after the last, and a level that a row carrying weight does not give
// is no level.
#include "common/timeseries.h"

#include "common/arrays.h"
#include "common/control.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace {

// A series of rows: times (s) and one value per row, laid into the tables of timei.
struct Series {
    std::vector<double> times;
    std::vector<double> values;
    std::vector<double*> table; // one value per row as column 0 of a table

    void lay() {
        ntimei = static_cast<int>(times.size());
        timeitime = times.data();
        table.clear();
        for (double& value : values) {
            table.push_back(&value);
        }
    }
};

struct ValueCase {
    const char* name;
    std::vector<double> times;
    std::vector<double> values;
    double t;        // s
    double expected; // the linear interpolation by hand
};

void PrintTo(const ValueCase& c, std::ostream* out) {
    *out << c.name;
}

// Rows at 0, 100 and 300 s: between rows the straight line through the two rows around t.
const std::vector<double> TIMES = {0.0, 100.0, 300.0};
const std::vector<double> VALUES = {1.0, 3.0, 7.0};

class SeriesValue : public ::testing::TestWithParam<ValueCase> {};

TEST_P(SeriesValue, LinearBetweenTheRowsAroundTheTime) {
    const ValueCase& c = GetParam();
    Series series{c.times, c.values, {}};
    series.lay();
    ASSERT_TRUE(series_rows());
    const SeriesRow row = series_row(c.t);
    // The weight is a quotient of times: rounding in its last bits, far below any value.
    EXPECT_NEAR(series_value(row, series.values.data()), c.expected, 1e-12) << "t = " << c.t;
    EXPECT_NEAR(series_value(row, series.table.data(), 0), c.expected, 1e-12) << "t = " << c.t;
    EXPECT_GE(row.w, 0.0);
    EXPECT_LE(row.w, 1.0);
}

INSTANTIATE_TEST_SUITE_P(
    Times, SeriesValue,
    ::testing::Values(
        ValueCase{"before_the_first_row", {50.0, 150.0}, {2.0, 6.0}, 0.0, 2.0},
        ValueCase{"on_the_first_row", TIMES, VALUES, 0.0, 1.0},
        ValueCase{"between_the_first_rows", TIMES, VALUES, 25.0, 1.5},
        ValueCase{"on_a_row", TIMES, VALUES, 100.0, 3.0},
        ValueCase{"between_later_rows", TIMES, VALUES, 250.0, 6.0},
        ValueCase{"on_the_last_row", TIMES, VALUES, 300.0, 7.0},
        ValueCase{"after_the_last_row", TIMES, VALUES, 1000.0, 7.0},
        ValueCase{"one_row_before", {10.0}, {4.0}, 0.0, 4.0},
        ValueCase{"one_row_on", {10.0}, {4.0}, 10.0, 4.0},
        ValueCase{"one_row_after", {10.0}, {4.0}, 20.0, 4.0},
        // Two rows of one time: a jump, the earlier row holds at its time.
        ValueCase{"jump_at_its_time", {0.0, 100.0, 100.0, 200.0}, {1.0, 1.0, 5.0, 5.0}, 100.0, 1.0},
        ValueCase{
            "jump_after_its_time", {0.0, 100.0, 100.0, 200.0}, {1.0, 1.0, 5.0, 5.0}, 150.0, 5.0}),
    [](const auto& info) { return std::string(info.param.name); });

// The rows that a series read step by step takes: the row the time reached, the row ahead of
// it, and whether any row lies ahead at all.
struct StepCase {
    double t; // s
    int reached;
    int ahead;
    bool past;
};

TEST(SeriesRow, RowsOfAStepWiseSeries) {
    Series series{TIMES, VALUES, {}};
    series.lay();
    const StepCase cases[] = {{-10.0, 0, 0, false}, {0.0, 0, 1, false},   {50.0, 1, 1, false},
                              {100.0, 1, 2, false}, {200.0, 2, 2, false}, {300.0, 2, 2, true},
                              {400.0, 2, 2, true}};
    for (const StepCase& c : cases) {
        const SeriesRow row = series_row(c.t);
        EXPECT_EQ(row.reached, c.reached) << "t = " << c.t;
        EXPECT_EQ(row.ahead, c.ahead) << "t = " << c.t;
        EXPECT_EQ(row.past, c.past) << "t = " << c.t;
    }
}

// A negative level is not given: no level where a row that carries weight lacks it, the level
// of the other row where the row that lacks it carries none.
TEST(SeriesRow, LevelsThatARowDoesNotGive) {
    Series series{TIMES, {-1.0, 12.0, 16.0}, {}};
    series.lay();
    struct LevelCase {
        double t; // s
        bool given;
        double level; // m
    };
    const LevelCase cases[] = {{0.0, false, 0.0},
                               {50.0, false, 0.0},
                               {100.0, true, 12.0},
                               {200.0, true, 14.0},
                               {500.0, true, 16.0}};
    for (const LevelCase& c : cases) {
        double level = 0.0;
        EXPECT_EQ(series_level(series.values.data(), series_row(c.t), level), c.given)
            << "t = " << c.t;
        if (c.given) {
            EXPECT_NEAR(level, c.level, 1e-12) << "t = " << c.t;
        }
    }
}

// The discharge the series lays on an end (series_discharge_at): none up to the first time of
// its rows, the interpolated discharge of the I rows after it, and none at either end where D
// rows give the discharges of the G 7 surfaces, whose columns from 1 on are those surfaces'
// (the outflow end then passed the discharge of the first surface, the inflow record).
TEST(SeriesRow, EndDischargesByTheRuleOfTheEndUpdates) {
    Series series{TIMES, {0.0, 0.0, 0.0}, {}};
    series.lay();
    std::vector<std::vector<double>> flows = {
        {150.0, 100.0}, {250.0, 140.0}, {150.0, 100.0}}; // m3/s: inflow, outflow per row
    std::vector<double*> rows;
    for (std::vector<double>& row : flows) {
        row.resize(TIMEIFLOW_COLUMNS, 0.0);
        rows.push_back(row.data());
    }
    timeiflow = rows.data();
    struct EndCase {
        double t;         // s
        int surfaceflows; // timeisurfaceflows
        int column;       // 0 inflow, 1 outflow
        bool given;
        double discharge; // m3/s, by hand
    };
    const EndCase cases[] = {
        {0.0, 0, 0, false, 0.0},   {0.0, 0, 1, false, 0.0},    {50.0, 0, 0, true, 200.0},
        {50.0, 0, 1, true, 120.0}, {200.0, 0, 1, true, 120.0}, {50.0, 1, 0, false, 0.0},
        {50.0, 1, 1, false, 0.0},  {500.0, 1, 1, false, 0.0},
    };
    for (const EndCase& c : cases) {
        timeisurfaceflows = c.surfaceflows;
        double discharge = 0.0;
        EXPECT_EQ(series_discharge_at(c.t, c.column, discharge), c.given)
            << "t = " << c.t << ", D rows " << c.surfaceflows << ", column " << c.column;
        if (c.given) {
            EXPECT_NEAR(discharge, c.discharge, 1e-9) << "t = " << c.t << ", column " << c.column;
        }
    }
    timeiflow = nullptr;
    timeisurfaceflows = 0;
}

TEST(SeriesRow, NoRowsWithoutATimeSeries) {
    ntimei = 0;
    EXPECT_FALSE(series_rows());
}

} // namespace
