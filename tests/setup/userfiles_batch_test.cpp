// The files a user edits beside control (innflow, bedrough, vegdata, porosity, geodata, timei),
// read by noruk-batch on the example channel (20 m, 3 m wide, 21 x 7 x 6 grid lines): a record
// is read whole and every value within its range, or the run ends before any computation with
// a status other than 0 and standard error naming the file, the line and the value; nothing is
// written over the project's files (a refused geodata writes no grid).
#include "common/exitstatus.h"
#include "support/project.h"
#include "support/resultfile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <ostream>
#include <string>
#include <vector>

namespace {

bool holds(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

// noruk-batch run in the working directory: its exit status and its standard error.
struct BatchRun {
    int status;
    std::string error;
};
BatchRun run_batch() {
    const int status = run_noruk_batch();
    return {status, read_file("stderr.txt")};
}

// A row of a table of inputs and what the program must say of them.
struct Said {
    const char* name;
    std::string text;
    const char* said;
};

// A copy of the example channel with the changes to its control file, run for three
// iterations, with one file of the user's beside it.
void channel_project(const std::string& changes, const char* file, const std::string& text) {
    copy_example("channel", "K 1 3 10000\n" + changes);
    write_file(file, text);
}

// A line of text longer than any scan limit that counts characters per cell could allow.
const std::string LONG_COMMENT = "a comment of the survey " + std::string(600, '-') + "\n";

// ---- Records refused: a row per bad value ----

struct BadFile {
    const char* name;
    const char* changes; // control lines the file needs to be read
    const char* file;
    std::string text;
    int status; // as the shell sees it
    int line;   // the line standard error must name
    const char* value;
};

void PrintTo(const BadFile& row, std::ostream* out) {
    *out << row.name;
}

const int FILE_VALUE = shell_status(ExitStatus::file_value);
const int PROJECT_FILE = shell_status(ExitStatus::project_file);
const int FILE_ACCESS = shell_status(ExitStatus::file_access);

// The control lines each file needs to be read at all.
const char* const INNFLOW = "";
const char* const VEGETATION = "F 115 1";
const char* const POROUS = "F 7 P\nF 25 0.35 2.0 0.5 0.8 5";

const std::string GOOD_D = "D 2 3 0.5 0.0 0.0 0.01 0.001\n";
const std::string GOOD_V = "V 10 3 -1.0 0.0 1.0 5.0 0.2 0.2 0.2 0.2\n";
const std::string GOOD_P = "P 10 3 -1.0 -0.5 0.0 0.1 0.4 0.4 0.4 0.4\n";

const BadFile BAD_FILES[] = {
    // innflow: velocities in m/s, k and eps above 0, indices of the upstream section.
    {"InnflowNan", INNFLOW, "innflow", GOOD_D + "D 2 4 nan 0 0 0.01 0.001\n", FILE_VALUE, 2, "nan"},
    {"InnflowInf", INNFLOW, "innflow", GOOD_D + "E 2 4 inf 0 0\n", FILE_VALUE, 2, "inf"},
    {"InnflowHuge", INNFLOW, "innflow", "F 2 4 1e308 0 0\n", FILE_VALUE, 1, "1e308"},
    {"InnflowNegativeK", INNFLOW, "innflow", "D 2 4 0.5 0 0 -0.01 0.001\n", FILE_VALUE, 1, "-0.01"},
    {"InnflowZeroEps", INNFLOW, "innflow", "D 2 4 0.5 0 0 0.01 0\n", FILE_VALUE, 1,
     "value 0 must lie above 0 (eps)"},
    {"InnflowDecimalComma", INNFLOW, "innflow", "D 2 4 0,5 0 0 0.01 0.001\n", FILE_VALUE, 1, "0,5"},
    {"InnflowWord", INNFLOW, "innflow", "D 2 4 abc 0 0 0.01 0.001\n", FILE_VALUE, 1, "abc"},
    {"InnflowShort", INNFLOW, "innflow", GOOD_D + GOOD_D + "D 2 4 0.5 0 0\n", FILE_VALUE, 3,
     "2 4 0.5 0 0"},
    {"InnflowOutsideSection", INNFLOW, "innflow", "D 9 4 0.5 0 0 0.01 0.001\n", FILE_VALUE, 1, "9"},
    {"InnflowBehindLongComment", INNFLOW, "innflow", LONG_COMMENT + "D 2 4 nan 0 0 0.01 0.001\n",
     FILE_VALUE, 2, "nan"},
    {"InnflowValueTooMany", INNFLOW, "innflow", "E 2 4 0.5 0 0 0.3\n", FILE_VALUE, 1, "0.3"},
    // bedrough: a roughness height above 0 m, of a column of the grid.
    {"BedroughInf", INNFLOW, "bedrough", "B 12 2 0.05\nB 12 3 inf\n", FILE_VALUE, 2, "inf"},
    {"BedroughZero", INNFLOW, "bedrough", "B 12 2 0\n", FILE_VALUE, 1, "0"},
    {"BedroughNegative", INNFLOW, "bedrough", "B 12 2 -0.1\n", FILE_VALUE, 1, "-0.1"},
    {"BedroughWord", INNFLOW, "bedrough", "B 12 2 abc\n", FILE_VALUE, 1, "abc"},
    {"BedroughOutsideGrid", INNFLOW, "bedrough", "B 40 2 0.1\n", FILE_VALUE, 1, "40"},
    {"BedroughShort", INNFLOW, "bedrough", "B 12 2\nB 12 3 0.1\n", FILE_VALUE, 1, "12 2"},
    // vegdata: finite rising levels, values within 0..1000.
    {"VegdataValueAbove1000", VEGETATION, "vegdata",
     GOOD_V + "V 11 3 -1.0 0.0 1.0 5.0 0.2 1001 0.2 0.2\n", PROJECT_FILE, 2, "1001"},
    {"VegdataNegativeValue", VEGETATION, "vegdata", "V 11 3 -1.0 0.0 1.0 5.0 -0.2 0 0 0\n",
     PROJECT_FILE, 1, "-0.2"},
    {"VegdataWord", VEGETATION, "vegdata", "V 11 3 -1.0 0.0 1.0 5.0 0.2 abc 0.2 0.2\n",
     PROJECT_FILE, 1, "abc"},
    {"VegdataLevelNan", VEGETATION, "vegdata", "V 11 3 -1.0 nan 1.0 5.0 0.2 0.2 0.2 0.2\n",
     PROJECT_FILE, 1, "nan"},
    {"VegdataLevelsFalling", VEGETATION, "vegdata", "V 11 3 -1.0 2.0 1.0 5.0 0.2 0.2 0.2 0.2\n",
     PROJECT_FILE, 1, "1.0"},
    // porosity: finite rising levels, porosities within 0..1.
    {"PorosityAbove1", POROUS, "porosity", GOOD_P + "P 11 3 -1.0 -0.5 0.0 0.1 0.4 1.5 0.4 0.4\n",
     FILE_ACCESS, 2, "1.5"},
    {"PorosityHuge", POROUS, "porosity", "P 11 3 -1.0 -0.5 0.0 0.1 0.4 1e308 0.4 0.4\n",
     FILE_ACCESS, 1, "1e308"},
    {"PorosityNegative", POROUS, "porosity", "P 11 3 -1.0 -0.5 0.0 0.1 -0.1 0.4 0.4 0.4\n",
     FILE_ACCESS, 1, "-0.1"},
    {"PorosityDecimalComma", POROUS, "porosity", "P 11 3 -1.0 -0.5 0.0 0.1 0,4 0.4 0.4 0.4\n",
     FILE_ACCESS, 1, "0,4"},
    {"PorosityLevelsFalling", POROUS, "porosity", "P 11 3 -1.0 -0.5 0.2 0.1 0.4 0.4 0.4 0.4\n",
     FILE_ACCESS, 1, "0.1"},
    {"PorosityOutsideGrid", POROUS, "porosity", "P 11 9 -1.0 -0.5 0.0 0.1 0.4 0.4 0.4 0.4\n",
     FILE_ACCESS, 1, "9"},
};

class UserFileRefused : public ::testing::TestWithParam<BadFile> {};

TEST_P(UserFileRefused, EndsNamingFileLineAndValue) {
    const BadFile& row = GetParam();
    ProjectDir project;
    channel_project(row.changes, row.file, row.text);
    const std::string koordina = read_file("koordina");
    const auto [status, error] = run_batch();
    EXPECT_EQ(status, row.status) << error;
    EXPECT_TRUE(holds(error, std::string(row.file) + ", line " + std::to_string(row.line)))
        << error;
    EXPECT_TRUE(holds(error, row.value)) << error;
    // Refused before any computation: no results, and the files of the project as they were.
    EXPECT_FALSE(file_exists("result"));
    EXPECT_EQ(read_file("koordina"), koordina);
}

INSTANTIATE_TEST_SUITE_P(Records, UserFileRefused, ::testing::ValuesIn(BAD_FILES),
                         [](const auto& info) { return std::string(info.param.name); });

// The same files with good records only run to their end: the rows above fail on their values
// alone. The comment of 600 characters hides no record.
TEST(UserFileRead, GoodRecordsRun) {
    struct Good {
        const char* changes;
        const char* file;
        std::string text;
    };
    const Good goods[] = {
        {INNFLOW, "innflow", LONG_COMMENT + "Data of the inflow, in m/s\n" + GOOD_D},
        {INNFLOW, "bedrough", "Bed roughness\nB 12 2 0.05  a boulder\n"},
        {VEGETATION, "vegdata", LONG_COMMENT + GOOD_V},
        {POROUS, "porosity", GOOD_P},
    };
    for (const Good& good : goods) {
        SCOPED_TRACE(good.file);
        ProjectDir project;
        channel_project(good.changes, good.file, good.text);
        EXPECT_EQ(run_noruk_batch(), 0) << read_file("stderr.txt");
    }
}

// ---- geodata: the first grid of a project without koordina ----

struct GridPoint {
    double x, y;
};

std::vector<GridPoint> koordina_points() {
    std::vector<GridPoint> points;
    for (const std::string& line : lines_of(read_file("koordina"))) {
        int i = 0;
        int j = 0;
        GridPoint p{};
        if (std::sscanf(line.c_str(), "%d %d %lf %lf", &i, &j, &p.x, &p.y) == 4) {
            points.push_back(p);
        }
    }
    return points;
}

// The channel's control file with geodata and no grid file, run: the start-up lays the first
// grid.
BatchRun run_terrain(const std::string& geodata) {
    copy_example("channel", "K 1 3 10000");
    std::remove("koordina");
    write_file("geodata", geodata);
    return run_batch();
}

const std::string THREE_POINTS = "E 0 0 0\nE 20 0 -0.1\nE 0 3 0.2\n";

// A refused record writes no grid: the project is not left with a broken koordina that a
// mended geodata would no longer replace.
TEST(TerrainRefused, EndsNamingLineAndValueAndWritesNoGrid) {
    struct Row {
        const char* name;
        std::string text;
        int line;
        const char* value;
    };
    const Row rows[] = {
        {"level inf", THREE_POINTS + "E 5 1 inf\n", 4, "inf"},
        {"level missing", THREE_POINTS + "E 570372.27 6640526.85\n" + THREE_POINTS, 4,
         "570372.27 6640526.85"},
        {"level mistyped", "E 1 2 1O2.72\n" + THREE_POINTS, 1, "1O2.72"},
        {"coordinate a word", THREE_POINTS + "E abc 2 3\n", 4, "abc"},
        {"value too many", "E 1 2 3 4\n" + THREE_POINTS, 1, "4"},
        {"coordinate beyond any survey", "E 1e300 2 3\n" + THREE_POINTS, 1, "1e300"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        ProjectDir project;
        const auto [status, error] = run_terrain(row.text);
        EXPECT_EQ(status, FILE_VALUE) << error;
        EXPECT_TRUE(holds(error, "geodata, line " + std::to_string(row.line))) << error;
        EXPECT_TRUE(holds(error, row.value)) << error;
        EXPECT_FALSE(file_exists("koordina"));
        // Mended, the same project lays its grid over the points.
        write_file("geodata", THREE_POINTS);
        EXPECT_EQ(run_noruk_batch(), 0) << read_file("stderr.txt");
        EXPECT_TRUE(file_exists("koordina"));
    }
}

// Extent of the first grid's points.
struct Extent {
    double xmin, xmax, ymin, ymax;
};

Extent grid_extent() {
    const std::vector<GridPoint> points = koordina_points();
    Extent e{1e300, -1e300, 1e300, -1e300};
    for (const GridPoint& p : points) {
        e.xmin = std::min(e.xmin, p.x);
        e.xmax = std::max(e.xmax, p.x);
        e.ymin = std::min(e.ymin, p.y);
        e.ymax = std::max(e.ymax, p.y);
    }
    return e;
}

// A header line is text: the grid spans all the points, and the notice says how many were read
// and names the line skipped.
TEST(TerrainRead, HeaderLineIsSkippedByName) {
    ProjectDir project;
    const auto [status, error] = run_terrain("Easting Northing Level\n" + THREE_POINTS);
    ASSERT_EQ(status, 0) << error;
    const Extent e = grid_extent();
    EXPECT_DOUBLE_EQ(e.xmin, 0.0);
    EXPECT_DOUBLE_EQ(e.xmax, 20.0);
    EXPECT_DOUBLE_EQ(e.ymin, 0.0);
    EXPECT_DOUBLE_EQ(e.ymax, 3.0);
    EXPECT_TRUE(holds(error, "3 terrain points from geodata")) << error;
    EXPECT_TRUE(holds(error, "line 1: \"Easting Northing Level\"")) << error;
}

// Points that span no area give the default channel, and the user is told why.
TEST(TerrainRead, PointsWithoutAreaAreSaid) {
    const Said rows[] = {
        {"empty", "", "no point gives an extent"},
        {"one point", "E 3 4 0\n", "span no area"},
        {"duplicates", "E 3 4 0\nE 3 4 0.1\nE 3 4 0.2\n", "span no area"},
        {"along x", "E 0 4 0\nE 5 4 0\nE 9 4 0\n", "span no area"},
        {"along y", "E 2 4 0\nE 2 9 0\n", "span no area"},
    };
    for (const Said& row : rows) {
        SCOPED_TRACE(row.name);
        ProjectDir project;
        const auto [status, error] = run_terrain(row.text);
        ASSERT_EQ(status, 0) << error;
        EXPECT_TRUE(holds(error, row.said)) << error;
        EXPECT_TRUE(holds(error, "the default channel")) << error;
        const Extent e = grid_extent();
        EXPECT_DOUBLE_EQ(e.xmax - e.xmin, 10.0);
        EXPECT_DOUBLE_EQ(e.ymax - e.ymin, 5.0);
    }
}

// Survey coordinates of ten million metres keep their metres in the notice of the first grid.
TEST(TerrainRead, NoticeKeepsTheDigitsOfSurveyCoordinates) {
    ProjectDir project;
    const auto [status, error] =
        run_terrain("E 10000000 20000000 0\nE 10000020 20000000 0\nE 10000000 20000003 0\n");
    ASSERT_EQ(status, 0) << error;
    EXPECT_TRUE(holds(error, "x 10000000..10000020 m")) << error;
    EXPECT_TRUE(holds(error, "y 20000000..20000003 m")) << error;
}

// ---- the script that makes the meander from terrain points ----

const std::string MEANDER = std::string(NORUK_SOURCE_DIR) + "/examples/meander/";

// Runs make_meander.py in the working directory, its standard error in script.txt.
int make_meander(const std::string& arguments) {
    return run_command("python3 " + MEANDER + "make_meander.py " + arguments +
                       " > /dev/null 2> script.txt");
}

// A record that cannot be read whole ends the script with the file, its line and the value,
// and no project is written; never a traceback, never a point skipped without a word.
TEST(MeanderScript, GeodataRecordsAreReadWholeOrRefused) {
    const Said rows[] = {
        {"level mistyped", "E 570430.14 6640182.94 103.33\nE 570428.42 6640187.63 1O2.72\n",
         "terrain, line 2: value 1O2.72 is not a finite number"},
        {"level missing", "E 570430.14 6640182.94 103.33\nE 570372.27 6640526.85\n",
         "terrain, line 2: the record E x y z needs 3 numbers"},
        {"no records", "Easting Northing Level\n", "terrain: no record E x y z"},
        {"value too many", "E 570430.14 6640182.94 103.33 104.1\n",
         "terrain, line 1: value 104.1 stands behind the record E x y z"},
        {"level beyond a double", "Easting Northing Level\nE 570430.14 6640182.94 1e400\n",
         "terrain, line 2: value 1e400 is not a finite number"},
    };
    for (const Said& row : rows) {
        SCOPED_TRACE(row.name);
        ProjectDir project;
        write_file("terrain", row.text);
        EXPECT_EQ(make_meander("--geodata terrain --grid 5 5 4 --out made"), 1);
        const std::string error = read_file("script.txt");
        EXPECT_TRUE(holds(error, row.said)) << error;
        EXPECT_FALSE(holds(error, "Traceback")) << error;
        EXPECT_FALSE(file_exists("made/koordina"));
    }
}

// Every terrain point is read or said: the count read, the lines of text (the first named with
// its text), and the points that lie beyond the grid and give no level, with the first's line.
TEST(MeanderScript, GeodataSaysWhatItReadAndLeftOut) {
    const std::string survey = read_file(MEANDER + "geodata"); // a header line and 3193 points
    struct Row {
        const char* name;
        std::string text;
        std::vector<std::string> said;
    };
    const Row rows[] = {
        {"header and comments",
         "Easting Northing Level\n" + survey +
             "E 570430.14 6640182.94 "
             "103.33 rod 2\n",
         {"terrain: 3194 terrain points read, 2 line(s) of text skipped (line 1: \"Easting "
          "Northing Level\")"}},
        {"points beyond the grid",
         survey + "E 0 0 100\nE 570430.14 6640182.94 103.33\nE 1 2 3\n",
         {"terrain: 3196 terrain points read",
          "terrain: 2 terrain point(s) lie more than 70 m from the centreline, beyond the grid, "
          "and give no level (line 3195: E 0.00 0.00 100.00)"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        ProjectDir project;
        write_file("terrain", row.text);
        ASSERT_EQ(run_command("python3 " + MEANDER +
                              "make_meander.py --geodata terrain --grid 5 5 4"
                              " > said.txt 2>&1"),
                  0)
            << read_file("said.txt");
        const std::string said = read_file("said.txt");
        for (const std::string& text : row.said) {
            EXPECT_TRUE(holds(said, text)) << said;
        }
        if (row.said.size() == 1) {
            EXPECT_FALSE(holds(said, "give no level")) << said;
        }
    }
}

// Without --out the project is written into the working directory, never over the example
// bundled beside the script.
TEST(MeanderScript, WritesIntoTheWorkingDirectoryByDefault) {
    const std::string bundled = read_file(MEANDER + "koordina");
    ProjectDir project;
    write_file("terrain", "Easting Northing Level\n" + read_file(MEANDER + "geodata"));
    ASSERT_EQ(make_meander("--geodata terrain --grid 5 5 4"), 0) << read_file("script.txt");
    EXPECT_TRUE(file_exists("koordina"));
    EXPECT_TRUE(file_exists("control"));
    EXPECT_EQ(read_file(MEANDER + "koordina"), bundled);
}

// ---- timei ----

// The water-quality example run for two iterations with the time series.
BatchRun run_series(const std::string& timei) {
    copy_example("waterquality", "K 1 2 10000");
    write_file("timei", timei);
    return run_batch();
}

// The water-quality example with a time series whose inflow concentration is negative: the
// series is refused with its line and value, on standard error.
TEST(TimeSeriesRefused, NegativeInflowConcentrationNamesLineAndValue) {
    ProjectDir project;
    const auto [status, error] =
        run_series("inflow concentrations\nM 0 2.0 1.0 8.0\nM 120 2.0 -1.0 8.0\n");
    EXPECT_EQ(status, shell_status(ExitStatus::ended_early)) << error;
    EXPECT_TRUE(holds(error, "timei, line 3: value -1 must not lie below 0")) << error;
    EXPECT_FALSE(file_exists("result"));
}

// A refused time series says on standard error what the log says: the error and its line.
TEST(TimeSeriesRefused, CauseAndLineReachStandardError) {
    ProjectDir project;
    const auto [status, error] = run_series("M 10 2.0 1.0 8.0\nM 5 2.0 1.0 8.0\n");
    EXPECT_EQ(status, shell_status(ExitStatus::ended_early));
    EXPECT_TRUE(holds(error, "Time on I data set lower than the time on the previous data set "
                             "(timei, line 2)"))
        << error;
}

// A transient run without its time series, or with one without rows, keeps the discharges of
// control for all its time: it runs, and says so.
TEST(TimeSeriesMissing, TransientRunSaysItKeepsControlDischarges) {
    const char* const timeis[] = {"", "monitoring only\nO 0 1\nu 10 4 3\n", nullptr};
    for (const char* timei : timeis) {
        SCOPED_TRACE(timei == nullptr ? "no file" : timei);
        ProjectDir project;
        copy_example("channel", "K 1 2 10000\nF 33 2.0 5");
        if (timei != nullptr) {
            write_file("timei", timei);
        }
        const auto [status, error] = run_batch();
        EXPECT_EQ(status, 0) << error;
        EXPECT_TRUE(holds(error, "the transient run keeps the discharges and levels of control"))
            << error;
    }
}

// Inflow loads and concentrations of control below 0 are refused with their line: the sediment
// load of I, and a water-quality box on the inflow ghost cells.
TEST(InflowRefused, NegativeLoadsAndConcentrationsOfControl) {
    struct Row {
        const char* example;
        const char* changes;
        const char* message;
    };
    const Row rows[] = {
        {"channel", "+I 1 -0.01", "Input error for I in control - the load -0.01 kg/s"},
        {"waterquality", "+G 17 1 1 2 7 2 6 0 -1.0",
         "Input error for G 17 in control - the inflow concentration -1"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.changes);
        ProjectDir project;
        copy_example(row.example, std::string("K 1 2 10000\n") + row.changes);
        // The line of the record in control, as the file has it.
        const std::string control = read_file("control");
        const std::string record = std::string(row.changes).substr(1);
        const int line = 1 + static_cast<int>(std::count(
                                 control.begin(), control.begin() + control.find(record), '\n'));
        const auto [status, error] = run_batch();
        EXPECT_EQ(status, shell_status(ExitStatus::input));
        EXPECT_TRUE(holds(error, row.message)) << error;
        EXPECT_TRUE(holds(error, "(control, line " + std::to_string(line) + ")")) << error;
        EXPECT_FALSE(file_exists("result"));
    }
}

// ---- the log ----

// A log that cannot be written (a full disk) is said on standard error, not lost without a
// word.
TEST(LogLost, FullDiskIsSaid) {
    ProjectDir project;
    copy_example("channel", "K 1 2 10000");
    ASSERT_EQ(run_command("ln -s /dev/full boogie"), 0);
    const std::string error = run_batch().error;
    EXPECT_TRUE(holds(error, "the log 'boogie' cannot be written (No space left on device)"))
        << error;
}

// An error logged over several lines reaches standard error whole: here the unbalanced
// discharges of G 7 and their values.
TEST(LogCause, ErrorOverSeveralLinesReachesStandardErrorWhole) {
    ProjectDir project;
    copy_example("channel", "K 1 2 10000\n-G 7\n+G 7 0 1 2 7 2 6 0 0 1.5 0.0 0.0 0.0\n"
                            "+G 7 1 -1 2 7 2 6 0 0 1.0 0.0 0.0 0.0");
    const auto [status, error] = run_batch();
    EXPECT_NE(status, 0);
    EXPECT_TRUE(holds(error, "Error in continuity, IO")) << error;
    EXPECT_TRUE(holds(error, "FluxUt = ")) << error;
}

} // namespace
