// Vegetation: the file vegdata (records, checks and their messages), the vegetation
// zone and the interpolation of the parameters to the cells, and the sources of the plant
// library in each equation: a drag 0.5 rho Cd a |u| u per volume, its work 0.5 rho Cd a |U|^3 in
// k and 1.33 epsilon / k times that in epsilon.
#include "common/arrays.h"
#include "common/constants.h"
#include "common/control.h"
#include "common/equation.h"
#include "common/exitstatus.h"
#include "common/grid.h"
#include "common/log.h"
#include "common/runstate.h"
#include "support/fixture.h"
#include "support/project.h"
#include "turbulence/turbulence.h"
#include "wall_setup.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>

using walltest::each_cell;
using walltest::set_coefficients;

namespace {

// Channel of the fixture, 3 m wide: cells i 2..6, j 2..5, k 2..5, plan area 2 m x 0.75 m,
// bed at 0, grid levels 0, 0.25, 0.5, 0.75 and 1 m; the top of cell k lies at 0.25 (k - 1) m.
constexpr double PLAN_AREA = 1.5;    // m2
constexpr double CELL_HEIGHT = 0.25; // m
constexpr double CELL_VOLUME = PLAN_AREA * CELL_HEIGHT;
constexpr double STEM_DRAG = 1.0;       // Cd of the library where no record gives one
constexpr double EPSILON_FACTOR = 1.33; // of the library's epsilon source
// The interpolation adds 1e-6 m to a level difference of at least 0.3 m.
constexpr double INTERPOLATION = 1e-5;

void build(int option = 1) {
    Channel channel = straight_channel();
    channel.width = 3.0;
    channel.parameters = [option] { vegoption = option; };
    ASSERT_TRUE(build_channel(channel));
    // The log of the test holds only what the vegetation writes.
    std::filesystem::remove("boogie");
}

double top_of(int k) {
    return CELL_HEIGHT * (k - 1);
}

// Linear interpolation of the values at the levels to the level z (between the first and the
// last level).
double linear(const double* levels, const double* values, double z) {
    int n = 1;
    while (levels[n] <= z) {
        n++;
    }
    const double share = (z - levels[n - 1]) / (levels[n] - levels[n - 1]);
    return values[n - 1] + share * (values[n] - values[n - 1]);
}

void expect_log(const std::string& expected) {
    EXPECT_EQ(read_file("boogie"), expected);
}

// ---- The file ----

struct RefusedFile {
    const char* name;
    const char* vegdata; // nullptr: no file
    int code;            // as the parent sees it
    const char* log;     // the whole log
};

// A record is read whole, every value within its range, or the run ends naming the line and
// the value (the rows of the other files: tests/setup/userfiles_batch_test.cpp).
const RefusedFile REFUSED_FILES[] = {
    {"no file", nullptr, 252,
     "Error: vegdata file not found. This file has to exist when using the F 115 1 parameter "
     "in the control file\n"},
    {"value below 0", "V 3 3  0 0.3 0.6 2  0.1 -0.1 0 0\n", 252,
     "Error in vegdata, line 1: record V i j L0 L1 L2 L3 P0 P1 P2 P3\n"
     "vegdata, line 1: value -0.1 must lie in 0..1000 (vegetation value)\n"},
    {"value above 1000", "V 3 3  0 0.3 0.6 2  1000.5 0 0 0\n", 252,
     "Error in vegdata, line 1: record V i j L0 L1 L2 L3 P0 P1 P2 P3\n"
     "vegdata, line 1: value 1000.5 must lie in 0..1000 (vegetation value)\n"},
    {"value not a number", "A 3 3  0 0.3 0.6 2  nan 0 0 0\n", 252,
     "Error in vegdata, line 1: record A i j L0 L1 L2 L3 P0 P1 P2 P3\n"
     "vegdata, line 1: value nan is not a finite number\n"},
    {"value read in part", "comment\nA 3 3  0 0.3 0.6 2  0,5 0 0 0\n", 252,
     "Error in vegdata, line 2: record A i j L0 L1 L2 L3 P0 P1 P2 P3\n"
     "vegdata, line 2: value 0,5 is not a finite number\n"},
    {"B record with 23 numbers", "B 4 2  0 0.3 0.6 2  1 1 1 1  2 2 2 2  3 3 3 3  4 4 4 4  5 5 5\n",
     252,
     "Error in vegdata, line 1: the record B i j L0..L3 P0..P3 and four groups of four needs 26 "
     "numbers, the line holds 25 (4 2 0 0.3 0.6 2 1 1 1 1 2 2)\n"},
    {"column outside the grid", "V 7 3 0 0 0 5 1 1 1 1\n", 252,
     "Error in vegdata, line 1: record V i j L0 L1 L2 L3 P0 P1 P2 P3\n"
     "vegdata, line 1: value 7 is not a cross-section of the grid (i)\n"},
    {"V and A records", "V 3 3 0 0 0 2 1 1 1 1\nA 4 3 0 0 0 2 1 1 1 1\n", 255,
     "Error in vegdata file. It is not allowed to have a mix of V and A data sets in the file\n"},
    {"B and V records",
     "B 3 3 0 0 0 2 1 1 1 1 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0\nV 4 3 0 0 0 2 1 1 1 1\n", 255,
     "Error in vegdata file. It is not allowed to have a mix of V and A data sets in the file\n"},
    {"levels falling upward", "V 3 4  0 0.5 0.4 2  1 1 1 1\n", 252,
     "Error in vegdata, line 1: record V i j L0 L1 L2 L3 P0 P1 P2 P3\n"
     "vegdata, line 1: value 0.4 lies below the level before it: L0 <= L1 <= L2 <= L3\n"},
    {"level not a number", "V 5 2  0 0.5 nan 2  1 1 1 1\n", 252,
     "Error in vegdata, line 1: record V i j L0 L1 L2 L3 P0 P1 P2 P3\n"
     "vegdata, line 1: value nan is not a finite number\n"},
};

class VegetationFileRefused : public ::testing::TestWithParam<RefusedFile> {};

TEST_P(VegetationFileRefused, EndsTheRunWithItsCodeAndMessage) {
    ProjectDir project;
    const RefusedFile& c = GetParam();
    SCOPED_TRACE(c.name);
    build();
    if (c.vegdata != nullptr) {
        write_file("vegdata", c.vegdata);
    }
    equation = EQ_U;
    EXPECT_EXIT(vegetation(), ::testing::ExitedWithCode(c.code), "");
    expect_log(c.log);
}

INSTANTIATE_TEST_SUITE_P(Cases, VegetationFileRefused, ::testing::ValuesIn(REFUSED_FILES));

TEST(Vegetation, MissingFileWithoutALogEndsWithMinusThree) {
    ProjectDir project;
    build();
    std::filesystem::create_directory("boogie");
    equation = EQ_U;
    EXPECT_EXIT(vegetation(), ::testing::ExitedWithCode(shell_status(ExitStatus::file_access)),
                "status: cannot open file 'boogie' ");
}

// Read once: the log says so, and a later call neither needs the file nor reads it again.
TEST(Vegetation, FileIsReadOnce) {
    ProjectDir project;
    build();
    write_file("vegdata", "V 3 3  0 0.3 0.6 2  0.4 0.3 0.2 0.1\n");
    equation = EQ_U;
    vegetation();
    expect_log("Have read vegetation file");
    EXPECT_EQ(porosityread, 1);
    EXPECT_EQ(vegmode, 1);
    const double value = vegvalue[3][3][3];
    EXPECT_GT(value, 0.0);
    write_file("vegdata", "V 3 3  0 0.3 0.6 2  0.9 0.9 0.9 0.9\n");
    equation = EQ_V;
    vegetation();
    EXPECT_EQ(vegvalue[3][3][3], value);
    expect_log("Have read vegetation file");
}

// Values that grow upward are reported and kept.
TEST(Vegetation, ValuesGrowingUpwardAreReported) {
    ProjectDir project;
    build();
    write_file("vegdata", "V 3 3  0 0.3 0.6 2  0.1 0.2 0.2 0.1\n");
    equation = EQ_U;
    vegetation();
    expect_log("Warning, in vegetation values, i,j,k=3 3 1 and k=0\n"
               "Values : 1.000000e-01 < 2.000000e-01\n"
               "Have read vegetation file");
    EXPECT_EQ(porosityread, 1);
}

// A and B records may stand in one file.
TEST(Vegetation, ARecordsAndBRecordsMix) {
    ProjectDir project;
    build();
    write_file("vegdata", "A 3 3 0 0 0 2 1 1 1 1\n"
                          "B 4 3 0 0 0 2 1 1 1 1 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0\n");
    equation = EQ_U;
    vegetation();
    EXPECT_EQ(vegmode, 2);
    EXPECT_EQ(porosityread, 1);
}

// No limit of characters hides a record: one behind a comment of any length is read.
TEST(Vegetation, RecordBehindALongCommentIsRead) {
    ProjectDir project;
    build();
    write_file("vegdata",
               "a stand of reed " + std::string(2000, '-') + "\nV 3 3 0 0 0 2 0.5 0.5 0.5 0.5\n");
    equation = EQ_U;
    vegetation();
    EXPECT_EQ(vegvalue[3][3][2], 0.5);
}

// ---- Zone and interpolation ----

// The parameters of a cell are the linear interpolation of the level values to its top face,
// for V and B records alike; cells above the top of the vegetation keep 0.
TEST(Vegetation, CellParametersAreInterpolatedToTheTopFace) {
    ProjectDir project;
    build();
    const double levels[4] = {-1.0, 0.3, 0.6, 0.9};
    const double values[4] = {0.5, 0.4, 0.2, 0.1};
    const double groups[4][4] = {
        {2.0, 1.5, 1.2, 1.0}, {1.0, 2.0, 3.0, 4.0}, {0.0, -1.0, 5.0, 5.0}, {7.0, 7.0, 7.0, 7.0}};
    std::string brecord = "B 4 4 -1 0.3 0.6 0.9 0.5 0.4 0.2 0.1";
    for (const auto& group : groups) {
        for (double value : group) {
            brecord += ' ';
            brecord += std::to_string(value);
        }
    }
    write_file("vegdata", "A 3 3 -1 0.3 0.6 0.9 0.5 0.4 0.2 0.1\n" + brecord + "\n");
    equation = EQ_U;
    vegetation();
    for (int k = 2; k <= znumber; k++) {
        const double top = top_of(k);
        const bool inside = top < levels[3];
        const double expected = inside ? linear(levels, values, top) : 0.0;
        EXPECT_NEAR(vegvalue[3][3][k], expected, INTERPOLATION * expected) << k;
        EXPECT_NEAR(vegvalue[4][4][k], expected, INTERPOLATION * expected) << k;
        double*** further[4] = {vegpar1, vegpar2, vegpar3, vegpar4};
        for (int p = 0; p < 4; p++) {
            const double parameter = inside ? linear(levels, groups[p], top) : 0.0;
            EXPECT_NEAR(further[p][4][4][k], parameter, INTERPOLATION * (1.0 + parameter))
                << k << " " << p;
            EXPECT_EQ(further[p][3][3][k], 0.0);
        }
    }
}

struct ZoneCase {
    const char* name;
    double levels[4];
    int k;           // the cell looked at
    bool inside;     // in the vegetation
    double expected; // its vegvalue
};

// Values 0.8, 0.6, 0.4, 0.2 at the levels.
const ZoneCase ZONE_CASES[] = {
    {"top face at the top of the vegetation", {0.0, 0.2, 0.4, 0.75}, 4, false, 0.0},
    {"top face just below it", {0.0, 0.2, 0.4, 0.75 + 1e-9}, 4, true, 0.2},
    {"equal neighbouring levels", {0.0, 0.5, 0.5, 1.5}, 3, true, 0.4},
    // A top face below the lowest level takes the values of that level.
    {"top face below the lowest level", {0.3, 0.4, 0.6, 2.0}, 2, true, 0.8},
    // Levels 1e-6 m apart would divide by zero: the linear weight holds.
    {"levels a millionth of a metre apart", {0.0, 0.5, 0.500001, 2.0}, 3, true, 0.6},
};

class VegetationZone : public ::testing::TestWithParam<ZoneCase> {};

TEST_P(VegetationZone, CellInOrOutAndItsValue) {
    ProjectDir project;
    const ZoneCase& c = GetParam();
    SCOPED_TRACE(c.name);
    build();
    char levels[160];
    std::snprintf(levels, sizeof levels, "V 5 2 %.12g %.12g %.12g %.12g 0.8 0.6 0.4 0.2\n",
                  c.levels[0], c.levels[1], c.levels[2], c.levels[3]);
    write_file("vegdata", levels);
    xvel[5][2][c.k] = 1.0;
    set_coefficients(0.0, 0.0);
    equation = EQ_U;
    vegetation();
    EXPECT_EQ(wap[5][2][c.k] > 0.0, c.inside);
    EXPECT_NEAR(vegvalue[5][2][c.k], c.expected, 1e-5);
    EXPECT_TRUE(std::isfinite(vegvalue[5][2][c.k]));
}

INSTANTIATE_TEST_SUITE_P(Cases, VegetationZone, ::testing::ValuesIn(ZONE_CASES));

// With the porous level set already loaded (the porosity option read its file first), vegdata
// is neither needed nor read, and every parameter stays 0.
TEST(Vegetation, LoadedPorousLayersAreKept) {
    ProjectDir project;
    build();
    porosityread = 1;
    PorosityLevel[3][3][3] = 0.6;
    xvel[3][3][2] = 1.0;
    set_coefficients(0.0, 0.0);
    equation = EQ_U;
    vegetation();
    EXPECT_FALSE(file_exists("boogie"));
    EXPECT_EQ(PorosityLevel[3][3][3], 0.6);
    EXPECT_EQ(vegvalue[3][3][2], 0.0);
    EXPECT_EQ(wap[3][3][2], 0.0);
}

// A log that cannot be opened after reading ends the run; with the log back the next call
// reads the file.
TEST(Vegetation, LogThatCannotBeOpenedAfterReading) {
    ProjectDir project;
    build();
    write_file("vegdata", "V 3 3  0 0.3 0.6 2  0.2 0.2 0.2 0.2\n");
    std::filesystem::create_directory("boogie");
    xvel[3][3][2] = 1.0;
    set_coefficients(0.0, 0.0);
    equation = EQ_U;
    EXPECT_EXIT(vegetation(), ::testing::ExitedWithCode(shell_status(ExitStatus::file_access)),
                "cannot open file 'boogie'");

    std::filesystem::remove("boogie");
    vegetation();
    EXPECT_EQ(porosityread, 1);
    EXPECT_GT(wap[3][3][2], 0.0);
}

// ---- Sources ----

// Flow through a cell with a = 0.2 1/m: the drag 0.5 rho Cd a |u| u V by the momentum option,
// the drag work 0.5 rho Cd a |U_h|^3 V in k and 1.33 epsilon / k times it in epsilon.
struct SourceCase {
    const char* name;
    int option;        // F 115
    const char* kind;  // record letter
    double cd;         // drag coefficient the library takes
    double planfactor; // the momentum scaling of the records
};

const SourceCase SOURCE_CASES[] = {
    {"implicit sink", 1, "V", STEM_DRAG, 1.0},
    {"explicit force", 2, "V", STEM_DRAG, 1.0},
    {"implicit sink of option 3", 3, "V", STEM_DRAG, 1.0},
    {"momentum dropped", 4, "V", STEM_DRAG, 1.0},
    {"A records per plan area", 1, "A", STEM_DRAG, PLAN_AREA},
    {"B records with their drag coefficient", 1, "B", 2.0, PLAN_AREA},
};

class VegetationSources : public ::testing::TestWithParam<SourceCase> {};

TEST_P(VegetationSources, DragAndItsWork) {
    ProjectDir project;
    const SourceCase& c = GetParam();
    SCOPED_TRACE(c.name);
    build(c.option);
    const double a = 0.2; // 1/m
    std::string record = std::string(c.kind) + " 3 3  -1 0 0.5 0.6  0.2 0.2 0.2 0.2";
    if (std::string(c.kind) == "B") {
        record += "  2 2 2 2  0 0 0 0  0 0 0 0  0 0 0 0";
    }
    write_file("vegdata", record + "\n");
    const double u = -0.6, v = 0.8, w = 0.1; // m/s
    const double k0 = 0.01, eps0 = 0.002;
    each_cell([=](int i, int j, int k) {
        xvel[i][j][k] = u;
        yvel[i][j][k] = v;
        zvel[i][j][k] = w;
        kinen[i][j][k] = k0;
        epsilon[i][j][k] = eps0;
    });
    // Cells 2 and 3 of column (3, 3) are vegetated (tops 0.25 and 0.5 below 0.6).
    const double drag = 0.5 * WATER_DENSITY * c.cd * a * CELL_VOLUME; // kg/m
    const double velocity[3] = {u, v, w};
    for (const int eq : {EQ_U, EQ_V, EQ_W, EQ_KINEN, EQ_EPSILON}) {
        set_coefficients(0.0, 0.0);
        equation = eq;
        vegetation();
        double expectwap = 0.0;
        double expectsource = 0.0;
        if (eq <= EQ_W) {
            const double uc = velocity[eq - 1];
            if (c.option == 1 || c.option == 3) {
                expectwap = drag * std::fabs(uc) * c.planfactor;
            } else if (c.option == 2 && eq != EQ_W) {
                expectsource = -drag * std::fabs(uc) * uc * c.planfactor;
            }
        } else {
            const double work = drag * std::pow(std::hypot(u, v), 3.0);
            expectsource = eq == EQ_KINEN ? work : EPSILON_FACTOR * eps0 / k0 * work;
        }
        for (int k = 2; k <= 3; k++) {
            EXPECT_NEAR(wap[3][3][k], expectwap, 1e-9 * (1.0 + expectwap)) << eq << " " << k;
            EXPECT_NEAR(source[3][3][k], expectsource, 1e-9 * (1.0 + std::fabs(expectsource)))
                << eq << " " << k;
        }
        // Above the vegetation and in other columns nothing.
        each_cell([eq](int i, int j, int k) {
            if (!(i == 3 && j == 3 && k <= 3)) {
                ASSERT_EQ(wap[i][j][k], 0.0) << eq;
                ASSERT_EQ(source[i][j][k], 0.0) << eq;
            }
        });
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, VegetationSources, ::testing::ValuesIn(SOURCE_CASES));

} // namespace
