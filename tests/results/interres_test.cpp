// Interpolated results: the positions of interpol, the inverse-distance interpolation of the
// bed level, the flow and concentration profiles and the depth-averaged time series, the time
// tags, positions outside the grid and files that cannot be read or written.
//
// The straight channel has grid points at x = 2 (i - 1), y = 0.5 (j - 1) (i = 1..6, j = 1..5),
// so column (i, j) has its centre at (2 i - 3, 0.5 j - 0.75). Inverse-distance weights
// reproduce a constant exactly everywhere, and a linear field exactly wherever the four
// neighbours lie point-symmetric about the position (column centres for the bed level, grid
// points for the profiles, also on an oblique grid); elsewhere they give a mean weighted
// towards the nearer neighbours.
#include "common/arrays.h"
#include "common/control.h"
#include "common/exitstatus.h"
#include "common/grid.h"
#include "common/runstate.h"
#include "outputtext.h"
#include "results/results.h"
#include "support/fixture.h"
#include "support/project.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

namespace {
using Lines = std::vector<std::string>;

// Output line tolerance: "%lf" keeps six decimals.
constexpr double PRINTED = 2.0e-6;

double planar_bed(double x, double y) {
    return 0.1 + 0.02 * x - 0.04 * y;
}

void column_centre(int i, int j, double& x, double& y) {
    x = 0.25 * (xc[i][j] + xc[i - 1][j] + xc[i][j - 1] + xc[i - 1][j - 1]);
    y = 0.25 * (yc[i][j] + yc[i - 1][j] + yc[i][j - 1] + yc[i - 1][j - 1]);
}

// A linear field of the column centres and the level index, in every interior column and at
// the levels 1..znumber+1.
struct Linear {
    double a, bx, by, bk;
    double at(double x, double y, int k) const { return a + bx * x + by * y + bk * k; }
};
const Linear FIELDS[5] = {{0.3, 0.1, 0.2, 0.05},      // u
                          {-0.1, 0.02, -0.3, 0.01},   // v
                          {0.01, 0.0, 0.001, -0.002}, // w
                          {0.002, 1e-4, 2e-4, 1e-4},  // k
                          {1e-3, 2e-5, 0.0, 3e-4}};   // epsilon

void set_linear_flow() {
    double*** arrays[5] = {xvel, yvel, zvel, kinen, epsilon};
    for (int i = 2; i <= xnumber; i++) {
        for (int j = 2; j <= ynumber; j++) {
            double x = 0.0;
            double y = 0.0;
            column_centre(i, j, x, y);
            for (int k = 1; k <= znumber + 1; k++) {
                for (int f = 0; f < 5; f++) {
                    arrays[f][i][j][k] = FIELDS[f].at(x, y, k);
                }
            }
        }
    }
}

// A fresh channel for each case of a table: the position list and the simulated time belong
// to the process and are cleared with it.
bool build(const Channel& channel) {
    ninterpol = 0;
    simtime = 0.0;
    return build_channel(channel);
}

Lines interres_lines() {
    return lines_of(read_file("interres"));
}

void write_interres(int mode) {
    resultformat = mode;
    writeres();
}

int count_starting(const Lines& lines, const std::string& start) {
    return static_cast<int>(std::count_if(
        lines.begin(), lines.end(), [&](const std::string& l) { return l.rfind(start, 0) == 0; }));
}
} // namespace

// Mode 1 at column centres: the four corners lie point-symmetric about the centre, so a planar
// bed comes out exactly, on a rectangular and on an oblique, sloping grid.
TEST(Interres, BedLevelIsExactForAPlanarBedAtColumnCentres) {
    for (bool skewed : {false, true}) {
        SCOPED_TRACE(skewed ? "oblique grid" : "rectangular grid");
        ProjectDir project;
        ASSERT_TRUE(build(skewed ? skewed_channel() : straight_channel()));
        for (int i = 1; i <= xnumber; i++) {
            for (int j = 1; j <= ynumber; j++) {
                zc[i][j][0] = planar_bed(xc[i][j], yc[i][j]);
            }
        }
        const int columns[][2] = {{2, 2}, {3, 4}, {6, 5}, {4, 3}};
        std::string positions;
        for (const auto& c : columns) {
            double x = 0.0;
            double y = 0.0;
            column_centre(c[0], c[1], x, y);
            positions += "M " + std::to_string(x) + " " + std::to_string(y) + "\n";
        }
        write_file("interpol", positions);
        write_interres(1);
        const Lines lines = interres_lines();
        ASSERT_EQ(lines.size(), 4u);
        for (const std::string& line : lines) {
            const std::vector<double> v = numbers_in(line);
            ASSERT_EQ(v.size(), 3u) << line;
            EXPECT_NEAR(v[2], planar_bed(v[0], v[1]), PRINTED) << line;
        }
    }
}

// Mode 1 away from a column centre: the inverse-distance mean of the four corners of the
// nearest column, computed here by hand from the corner distances.
TEST(Interres, BedLevelIsTheInverseDistanceMeanOfTheCorners) {
    ProjectDir project;
    ASSERT_TRUE(build(straight_channel()));
    for (int i = 1; i <= xnumber; i++) {
        for (int j = 1; j <= ynumber; j++) {
            zc[i][j][0] = planar_bed(xc[i][j], yc[i][j]);
        }
    }
    // (3.5, 0.75) in column (3, 3) with corners at x = 2 and 4, y = 0.5 and 1.0: the y pairs
    // are symmetric, the x mean is pulled towards the nearer corners at x = 4.
    const double far = std::hypot(1.5, 0.25);
    const double near = std::hypot(0.5, 0.25);
    const double xmean = (2.0 / far + 4.0 / near) / (1.0 / far + 1.0 / near);
    // (4.0, 0.75) lies as near to the centre of column (3, 3) as to that of (4, 3): the first
    // in the search order, (3, 3), is taken, whose corners at x = 2 pull the mean below x = 4.
    const double tiefar = std::hypot(2.0, 0.25);
    const double tienear = 0.25;
    const double tiemean = (2.0 / tiefar + 4.0 / tienear) / (1.0 / tiefar + 1.0 / tienear);
    const struct {
        double x, y, expected, tolerance;
    } cases[] = {
        {3.5, 0.75, planar_bed(xmean, 0.75), 1e-5},
        {4.0, 0.75, planar_bed(tiemean, 0.75), 1e-5},
        // On a corner grid point its weight 1/1e-6 leaves the others below a millionth.
        {4.0, 1.0, planar_bed(4.0, 1.0), 1e-5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("position " + std::to_string(c.x) + " " + std::to_string(c.y));
        ninterpol = 0;
        write_file("interpol", "M " + std::to_string(c.x) + " " + std::to_string(c.y) + "\n");
        write_interres(1);
        const Lines lines = interres_lines();
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_NEAR(numbers_in(lines[0])[2], c.expected, c.tolerance);
    }
    EXPECT_LT(tiemean, 4.0);
}

// Mode 1 has no outside test: a position beyond the last cross-section takes its nearest
// column. Only a position beyond the search distance from every column finds none; it is
// reported as outside and the list goes on.
TEST(Interres, BedLevelOfPositionsOutsideTheGrid) {
    ProjectDir project;
    ASSERT_TRUE(build(straight_channel()));
    for (int i = 1; i <= xnumber; i++) {
        for (int j = 1; j <= ynumber; j++) {
            zc[i][j][0] = 0.5;
        }
    }
    write_file("interpol", "M -0.5 1.0\nM 100000.0 0.0\nM 4.0 1.0\n");
    write_interres(1);
    EXPECT_EQ(interres_lines(), (Lines{"M -0.500000 1.000000 0.500000",
                                       "M 100000.000000 0.000000 not inside geometry",
                                       "M 4.000000 1.000000 0.500000"}));
    EXPECT_EQ(get_statustext().find("interres"), std::string::npos); // no status line
}

// Mode 2 at interior grid points: the four columns around a grid point lie point-symmetric
// about it, so linear fields come out exactly at every level; the levels are the cell centres
// of the grid line, with the surface above and the bed below.
TEST(Interres, FlowProfileIsExactForLinearFieldsAtGridPoints) {
    for (bool skewed : {false, true}) {
        SCOPED_TRACE(skewed ? "oblique grid" : "rectangular grid");
        ProjectDir project;
        ASSERT_TRUE(build(skewed ? skewed_channel() : straight_channel()));
        set_linear_flow();
        const int points[][2] = {{3, 3}, {5, 2}, {2, 4}};
        std::string positions;
        for (const auto& p : points) {
            positions +=
                "M " + std::to_string(xc[p[0]][p[1]]) + " " + std::to_string(yc[p[0]][p[1]]) + "\n";
        }
        write_file("interpol", positions);
        write_interres(2);
        const Lines lines = interres_lines();
        const std::size_t block = 2 + znumber + 1;
        ASSERT_EQ(lines.size(), 3 * block);
        for (int p = 0; p < 3; p++) {
            const int i = points[p][0];
            const int j = points[p][1];
            const double x = xc[i][j];
            const double y = yc[i][j];
            EXPECT_EQ(lines[p * block], "M " + std::to_string(x) + " " + std::to_string(y));
            EXPECT_EQ(lines[p * block + 1], "Level  U  V  W  k  epsilon");
            for (int k = znumber + 1; k >= 1; k--) {
                const std::string& line = lines[p * block + 2 + (znumber + 1 - k)];
                const std::vector<double> v = numbers_in(line);
                ASSERT_EQ(v.size(), 6u) << line;
                const double level = k == znumber + 1 ? zc[i][j][znumber]
                                     : k == 1         ? zc[i][j][1]
                                                      : 0.5 * (zc[i][j][k] + zc[i][j][k - 1]);
                EXPECT_NEAR(v[0], level, PRINTED) << line;
                for (int f = 0; f < 5; f++) {
                    EXPECT_NEAR(v[1 + f], FIELDS[f].at(x, y, k), PRINTED) << line;
                }
            }
        }
    }
}

// Mode 2 anywhere between grid points: a constant is reproduced exactly, and a linear field
// gives a mean of the four columns' values, within their range.
TEST(Interres, FlowProfileBetweenGridPointsIsAMeanOfTheFourColumns) {
    ProjectDir project;
    ASSERT_TRUE(build(straight_channel()));
    set_linear_flow();
    for (int i = 1; i <= xnumber + 1; i++) {
        for (int j = 1; j <= ynumber + 1; j++) {
            for (int k = 0; k <= znumber + 1; k++) {
                kinen[i][j][k] = 0.0123;
            }
        }
    }
    // Nearest grid point (3, 3) at (4, 1): columns (3, 3), (4, 3), (3, 4), (4, 4).
    write_file("interpol", "M 4.6 1.2\n");
    write_interres(2);
    const Lines lines = interres_lines();
    ASSERT_EQ(lines.size(), 2u + znumber + 1);
    const int k = 3;
    const std::vector<double> v = numbers_in(lines[2 + znumber + 1 - k]);
    EXPECT_DOUBLE_EQ(v[4], 0.0123);
    const double values[4] = {FIELDS[0].at(3.0, 0.75, k), FIELDS[0].at(5.0, 0.75, k),
                              FIELDS[0].at(3.0, 1.25, k), FIELDS[0].at(5.0, 1.25, k)};
    EXPECT_GT(v[1], *std::min_element(values, values + 4));
    EXPECT_LT(v[1], *std::max_element(values, values + 4));
    // Nearer to the columns at x = 5 than to those at x = 3.
    EXPECT_GT(v[1], FIELDS[0].at(4.0, 1.0, k));
}

// Mode 3: one block per sediment size, size 0 (the sum) first, concentrations in "%e".
TEST(Interres, ConcentrationProfilesOfEverySize) {
    ProjectDir project;
    Channel channel = straight_channel();
    channel.nsizes = 2;
    ASSERT_TRUE(build(channel));
    for (int s = 0; s <= nsizes; s++) {
        for (int i = 1; i <= xnumber + 1; i++) {
            for (int j = 1; j <= ynumber + 1; j++) {
                for (int k = 1; k <= znumber + 1; k++) {
                    conc[s][i][j][k] = (s + 1) * 1.0e-3 * k;
                }
            }
        }
    }
    write_file("interpol", "M 4.0 1.0\n");
    write_interres(3);
    const Lines lines = interres_lines();
    const std::size_t block = 1 + znumber + 1;
    ASSERT_EQ(lines.size(), 3 * block);
    EXPECT_EQ(lines[0], "C 4.000000 1.000000, size = 0");
    EXPECT_EQ(lines[1], "1.000000 6.000000e-03");         // surface: the cell above, k = 6
    EXPECT_EQ(lines[2], "0.875000 5.000000e-03");         // top cell k = 5
    EXPECT_EQ(lines[block - 1], "0.000000 1.000000e-03"); // bed: the cell below, k = 1
    EXPECT_EQ(lines[block], "C 4.000000 1.000000, size = 1");
    EXPECT_EQ(lines[2 * block], "C 4.000000 1.000000, size = 2");
    EXPECT_EQ(lines[2 * block + 1], "1.000000 1.800000e-02");
}

// A position whose nearest grid point has no column beyond it on some side is outside in
// modes 2 to 4: its line ends the list of that call.
TEST(Interres, PositionOutsideEndsTheList) {
    const struct {
        const char* position;
        const char* printed;
    } outside[] = {
        {"0.4 1.0", "M 0.400000 1.000000"},   // nearest grid point i = 1
        {"10.0 1.0", "M 10.000000 1.000000"}, // i = xnumber
        {"4.0 0.1", "M 4.000000 0.100000"},   // j = 1
        {"4.0 2.0", "M 4.000000 2.000000"},   // j = ynumber
    };
    for (int mode : {2, 3, 4}) {
        for (const auto& o : outside) {
            SCOPED_TRACE("mode " + std::to_string(mode) + ", position " + o.position);
            ProjectDir project;
            ASSERT_TRUE(build(straight_channel()));
            write_file("interpol", std::string("M 4.0 1.0\nM ") + o.position + "\nM 6.0 1.0\n");
            write_interres(mode);
            const Lines lines = interres_lines();
            const std::size_t first = mode == 2   ? 2 + znumber + 1
                                      : mode == 3 ? 2 * (znumber + 2)
                                                  : 0;
            ASSERT_EQ(lines.size(), first + 1);
            EXPECT_EQ(lines[first], std::string(o.printed) + " not inside geometry");
        }
    }
}

// Time tags in modes 1 to 4: untagged positions (and tags up to 0.001 s) always, tagged ones
// when the simulated time is within 0.1 s of the tag.
TEST(Interres, TimeTaggedPositions) {
    const struct {
        double time;
        int blocks;
    } cases[] = {{0.0, 2}, {60.05, 3}, {59.95, 3}, {60.2, 2}, {120.0, 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE("simtime " + std::to_string(c.time));
        ProjectDir project;
        ASSERT_TRUE(build(straight_channel()));
        write_file("interpol", "untagged m 4.0 1.0 is a comment\nM 4.0 1.0\nT 60 6.0 1.0\n"
                               "T 0.0005 4.0 1.5\n");
        simtime = c.time;
        write_interres(2);
        EXPECT_EQ(count_starting(interres_lines(), "M "), c.blocks);
        EXPECT_EQ(ninterpol, 3);
    }
}

// The list holds 999 positions, and the file is read whole: a position behind a comment of
// any length is read, and a 1000th position refuses the file (dropped, it would give no profile
// without a word), naming its line; nothing of the refused file is kept.
TEST(Interres, ReadingLimits) {
    const struct {
        std::string text;
        int positions;
    } cases[] = {
        {[] {
             std::string many;
             for (int p = 0; p < 999; p++) {
                 many += "M 4.0 1.0\n";
             }
             return many;
         }(),
         999},
        {std::string(29990, 'x') + "\nM 4.0 1.0\n", 1},
        {std::string(100000, 'x') + "\nM 4.0 1.0\n", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.positions) + " positions");
        ProjectDir project;
        ASSERT_TRUE(build(straight_channel()));
        write_file("interpol", c.text);
        write_interres(1);
        EXPECT_EQ(ninterpol, c.positions);
        EXPECT_EQ(interres_lines().size(), static_cast<std::size_t>(c.positions));
    }
    ProjectDir project;
    ASSERT_TRUE(build(straight_channel()));
    write_file("interpol", cases[0].text + "M 6.0 1.0\n");
    EXPECT_EXIT(write_interres(1), ::testing::ExitedWithCode(shell_status(ExitStatus::file_value)),
                "interpol, line 1000: value M starts a position beyond the 999");
}

// Before the computation the file is read through and nothing of it is kept; a file without
// a position that the mode takes is said once (an interres without values would come as a
// surprise after the run), a missing file is not.
TEST(Interres, CheckBeforeTheRunKeepsNothingAndNamesAFileWithoutPositions) {
    const struct {
        int mode;
        const char* text; // nullptr: no file
        bool said;
    } cases[] = {
        {2, "M 4.0 1.0\nT 60 6.0 1.0\n", false},
        {2, "positions to come\n", true},
        {19, "M 4.0 1.0\n", true},
        {19, "T 60 4.0 1.0\n", false},
        {2, nullptr, false},
        {7, "", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.mode) + " " + (c.text == nullptr ? "(none)" : c.text));
        ProjectDir project;
        ASSERT_TRUE(build(straight_channel()));
        if (c.text != nullptr) {
            write_file("interpol", c.text);
        }
        resultformat = c.mode;
        check_interpol();
        EXPECT_EQ(ninterpol, 0);
        EXPECT_EQ(log_holds("interpol: the file holds no position"), c.said);
    }
}

// The positions are read once and kept; a missing interpol gives an empty interres and is
// looked for again at the next call.
TEST(Interres, PositionsAreReadOnceTheyExist) {
    ProjectDir project;
    ASSERT_TRUE(build(straight_channel()));
    write_interres(1);
    EXPECT_TRUE(file_exists("interres"));
    EXPECT_EQ(read_file("interres"), "");
    write_file("interpol", "M 4.0 1.0\n");
    write_interres(1);
    EXPECT_EQ(interres_lines().size(), 1u);
    write_file("interpol", "M 4.0 1.0\nM 6.0 1.0\n");
    write_interres(1);
    EXPECT_EQ(interres_lines().size(), 1u);
}

// Mode 19: one line per tagged position whose tag meets the simulated time, appended at every
// call, with the half-height weighted depth mean of each size. A concentration linear in the
// height above the bed has its mean at mid-depth, also on uneven layers (midpoint rule).
TEST(Interres, SeriesOfDepthAveragedConcentrations) {
    ProjectDir project;
    Channel channel = straight_channel();
    channel.unevenlayers = true;
    channel.nsizes = 2;
    ASSERT_TRUE(build(channel));
    const double base[3] = {1.0e-16, 0.002, 1.0e-4};
    const double rise[3] = {0.0, 0.001, 2.0e-4}; // per metre above the bed (depth 1 m)
    for (int i = 2; i <= xnumber; i++) {
        for (int j = 2; j <= ynumber; j++) {
            double below = 0.0;
            for (int k = 2; k <= znumber; k++) {
                const double height = below + halfdz[i][j][k];
                below += 2.0 * halfdz[i][j][k];
                for (int s = 0; s <= nsizes; s++) {
                    conc[s][i][j][k] = base[s] + rise[s] * height;
                }
            }
        }
    }
    write_file("interpol", "positions\nM 4.0 1.0\nT 60 4.0 1.0\nT 120 6.0 1.5\nT 0.0005 4.0 1.0\n");
    resultformat = 19;
    const double times[] = {60.05, 90.0, 120.0, 120.15};
    for (double time : times) {
        simtime = time;
        set_statustext("before");
        writeres();
        EXPECT_EQ(get_statustext(),
                  time == 90.0 || time == 120.15 ? "before" : "have written interres file  ");
    }
    EXPECT_EQ(ninterpol, 3); // the M position is not kept
    EXPECT_EQ(
        interres_lines(),
        (Lines{"Time  x   y  conc", "MT 60.000000 4.000000 1.000000 0.0 2.500000e-03 2.000000e-04",
               "MT 120.000000 6.000000 1.500000 0.0 2.500000e-03 2.000000e-04"}));
}

// Mode 19: a tagged position outside the grid gets its line and ends the list of that call.
TEST(Interres, SeriesPositionOutsideEndsTheList) {
    ProjectDir project;
    ASSERT_TRUE(build(straight_channel()));
    write_file("interpol", "T 60 0.4 1.0\nT 60 4.0 1.0\n");
    simtime = 60.0;
    write_interres(19);
    EXPECT_EQ(interres_lines(),
              (Lines{"Time  x   y  conc", "M 0.400000 1.000000 not inside geometry"}));
}

// Mode 19: without a position the file holds only its header, and interpol is read again at
// the next call.
TEST(Interres, SeriesWithoutPositionsStartsAgain) {
    ProjectDir project;
    ASSERT_TRUE(build(straight_channel()));
    write_file("interpol", "M 4.0 1.0\n");
    simtime = 60.0;
    write_interres(19);
    EXPECT_EQ(interres_lines(), Lines{"Time  x   y  conc"});
    write_file("interpol", "T 60 4.0 1.0\n");
    write_interres(19);
    EXPECT_EQ(interres_lines().size(), 2u);
    EXPECT_EQ(ninterpol, 1);
}

// Mode 19: an interpol that cannot be opened ends the writer's call with a status line
// before the extra output.
TEST(Interres, SeriesWithoutInterpol) {
    ProjectDir project;
    ASSERT_TRUE(build(straight_channel()));
    extraoutput = 3;
    write_interres(19);
    EXPECT_EQ(get_statustext(), "Error opening interpol file");
    EXPECT_FALSE(file_exists("interres"));
    EXPECT_FALSE(file_exists("innflow.t"));
    EXPECT_EQ(writebusy, 0);
    EXPECT_EQ(ninterpol, 0);
}

// A position that cannot be read whole ends the run with the file, the line and the value, in
// every mode (the M positions that mode 19 does not keep are read whole too), and the
// previous interres stays as it was.
TEST(Interres, PositionsNotReadWholeEndTheRun) {
    const struct {
        int mode;
        const char* text;
        const char* cause;
    } cases[] = {
        {19, "T 30 4.0 1.0\nT 60 4.0\n", "interpol, line 2: the record T t x y needs 3 numbers"},
        {19, "M 4.0 nan\nT 60 4.0 1.0\n", "interpol, line 1: value nan is not a finite number"},
        {2, "M 4.0 1.0\nM 4,5 1.0\n", "interpol, line 2: value 4,5 is not a finite number"},
        {1, "M 4.0 1.0 7.0\n", "interpol, line 1: value 7.0 stands behind them"},
        {3, "T -1e31 4.0 1.0\n", "interpol, line 1: value -1e31 lies beyond"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        ProjectDir project;
        ASSERT_TRUE(build(straight_channel()));
        write_file("interres", "before\n");
        write_file("interpol", c.text);
        EXPECT_EXIT(write_interres(c.mode),
                    ::testing::ExitedWithCode(shell_status(ExitStatus::file_value)), c.cause);
        EXPECT_EQ(read_file("interres"), "before\n");
    }
}

// interres that cannot be created or appended to ends the process with -3.
TEST(Interres, FileThatCannotBeWrittenEndsTheProcess) {
    for (int mode : {2, 19}) {
        SCOPED_TRACE("mode " + std::to_string(mode));
        ProjectDir project;
        ASSERT_TRUE(build(straight_channel()));
        write_file("interpol", "T 60 4.0 1.0\n");
        simtime = 60.0;
        if (mode == 19) {
            write_interres(19); // header and the first line
            ASSERT_EQ(interres_lines().size(), 2u);
            std::filesystem::remove("interres");
        }
        std::filesystem::create_directories("interres/taken");
        EXPECT_EXIT(write_interres(mode),
                    ::testing::ExitedWithCode(shell_status(ExitStatus::file_access)),
                    "cannot open file 'interres' ");
    }
}
