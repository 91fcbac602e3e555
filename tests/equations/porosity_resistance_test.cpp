// Porous resistance and the reader of the file `porosity` on the straight channel (flat bed at
// 0 m, even layers whose tops stand at 0.25, 0.5, 0.75 and 1 m, plan area 1 m2, cell volume
// 0.25 m3, bed-cell height 0.25 m): the drag of the porous cells against the formula, the wall
// cell above the layer, the held k and epsilon, the grain lengths of F 25, the layer under a
// moving bed, and the reader's messages, warnings and exit codes.
#include "common/arrays.h"
#include "common/constants.h"
#include "common/control.h"
#include "common/equation.h"
#include "common/grid.h"
#include "common/log.h"
#include "common/runstate.h"
#include "equations/equations.h"
#include "setup/setup.h"
#include "support/controlproject.h"
#include "support/fixture.h"
#include "support/project.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <functional>
#include <string>
#include <sys/stat.h>

namespace {

constexpr double KS = 0.1;       // bed roughness, m
constexpr double KINETIC = 0.01; // k of every cell, m2/s2
constexpr double KAPPA = 0.4;
constexpr double RHOSQRTCMU = 300.0;
constexpr double U = 0.8;   // m/s along x
constexpr double V = 0.25;  // cell volume, m3
constexpr double DZ = 0.25; // cell height, m

template <class Body> void each_cell(Body body) {
    for (int i = 0; i <= xnumber + 1; i++) {
        for (int j = 0; j <= ynumber + 1; j++) {
            for (int k = 0; k <= znumber + 1; k++) {
                body(i, j, k);
            }
        }
    }
}

// One record as the porosity file maker writes it.
std::string record(int i, int j, const double levels[4], const double phi[4]) {
    char line[256];
    std::snprintf(line, sizeof line, "P %d %d %lf %lf %lf %lf %lf %lf %lf %lf\n", i, j, levels[0],
                  levels[1], levels[2], levels[3], phi[0], phi[1], phi[2], phi[3]);
    return line;
}

// The layer of column (3, 3) in most tests: top at 0.6 m, so the cells 2 (top 0.25 m) and 3
// (top 0.5 m) are porous.
const double LEVELS[4] = {0.0, 0.1, 0.3, 0.6};
const double PHI[4] = {0.3, 0.4, 0.5, 0.9};

void build(const std::function<void()>& parameters = nullptr) {
    Channel channel = straight_channel();
    channel.parameters = [parameters] {
        optionP = 1;
        if (parameters) {
            parameters();
        }
    };
    ASSERT_TRUE(build_channel(channel));
    kappa = KAPPA;
    rhosqrtcmu = RHOSQRTCMU;
    each_cell([](int i, int j, int k) {
        roughness[i][j] = KS;
        kinen[i][j][k] = KINETIC;
        xvel[i][j][k] = U;
        yvel[i][j][k] = 0.0;
        zvel[i][j][k] = 0.0;
    });
}

void call(int eq) {
    equation = eq;
    each_cell([](int i, int j, int k) {
        wap[i][j][k] = 0.0;
        source[i][j][k] = 0.0;
    });
    porosity_resistance();
}

// Drag R = |(1 - phi) / phi^3 3000 V |U| / d| of a porous cell, kg/s.
double drag(double phi, double length, double speed = U) {
    return std::fabs((1.0 - phi) / (phi * phi * phi) * 3000.0 * V * std::fabs(speed) / length);
}

// The log-law friction of the wall cell above the layer: kappa rho u* A / ln 30.
double wall_friction() {
    return KAPPA * 31.62 * std::sqrt(RHOSQRTCMU * KINETIC) / std::log(30.0);
}

bool untouched_except(int ci, int cj) {
    bool clean = true;
    each_cell([&](int i, int j, int k) {
        if (!(i == ci && j == cj) && (wap[i][j][k] != 0.0 || source[i][j][k] != 0.0)) {
            clean = false;
        }
    });
    return clean;
}

// ---- Momentum ----

// Uniform flow through a layer: the cell under the layer top is the rough wall of the flow
// above; the cell below it takes the drag with the porosity interpolated at its top (0.25 m:
// a quarter of the way from 0.3 m down to 0.1 m, phi = 0.475). porosityB = 2 puts twice the
// drag into the centre coefficient, so the converged force wap U - source is R U.
TEST(PorosityResistance, UniformFlowThroughALayer) {
    ProjectDir project;
    build();
    write_file("porosity", record(3, 3, LEVELS, PHI));
    call(EQ_U);
    EXPECT_EQ(porosityread, 1);
    EXPECT_TRUE(log_holds("Have read porosity file\n"));
    const double resistance = drag(0.475, KS);
    EXPECT_NEAR(wap[3][3][2], 2.0 * resistance, 1e-5 * resistance);
    EXPECT_NEAR(wap[3][3][2] * U - source[3][3][2], resistance * U, 1e-5 * resistance);
    EXPECT_NEAR(wap[3][3][3], wall_friction(), 1e-12);
    EXPECT_EQ(source[3][3][3], 0.0);
    for (int k = 4; k <= znumber; k++) {
        EXPECT_EQ(wap[3][3][k], 0.0);
    }
    // Columns without a record have a layer of no thickness at their bed.
    EXPECT_TRUE(untouched_except(3, 3));
    EXPECT_EQ(PorosityLevel[2][2][3], zc[2][2][1]);
    EXPECT_EQ(PorosityBed[2][2][0], 1.0);
}

struct DragCase {
    const char* name;
    double levels[4];
    double phi[4];
    double B; // porosityB
    int cell; // the cell that takes the drag
    double porosity;
    int wallcell; // 0: no wall cell
};

class PorousDrag : public ::testing::TestWithParam<DragCase> {};

TEST_P(PorousDrag, ForceOfEachPorousCell) {
    const DragCase& c = GetParam();
    ProjectDir project;
    build([&c] { porosityB = c.B; });
    write_file("porosity", record(3, 3, c.levels, c.phi));
    call(EQ_U);
    const double resistance = drag(c.porosity, KS);
    for (int k = 2; k <= znumber; k++) {
        if (k == c.wallcell) {
            EXPECT_NEAR(wap[3][3][k], wall_friction(), 1e-12);
        } else if (k <= c.cell) {
            EXPECT_NEAR(wap[3][3][k], c.B * resistance, 1e-5 * resistance + 1e-300) << k;
            EXPECT_NEAR(wap[3][3][k] * U - source[3][3][k], resistance * U,
                        1e-5 * resistance + 1e-300)
                << k;
            if (c.B == 1.0) {
                EXPECT_EQ(source[3][3][k], 0.0);
            }
        } else {
            EXPECT_EQ(wap[3][3][k], 0.0) << k;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Layers, PorousDrag,
    ::testing::Values(
        // The whole column in a layer of uniform porosity: no wall cell, drag everywhere.
        DragCase{"top_cell_porous", {-1.0, 0.0, 0.5, 2.0}, {0.6, 0.6, 0.6, 0.6}, 2.0, 5, 0.6, 0},
        DragCase{"fully_implicit", {-1.0, 0.0, 0.5, 2.0}, {0.6, 0.6, 0.6, 0.6}, 1.0, 5, 0.6, 0},
        // Open pores carry no drag.
        DragCase{"porosity_one", {-1.0, 0.0, 0.5, 2.0}, {1.0, 1.0, 1.0, 1.0}, 2.0, 5, 1.0, 0},
        // Cell 3 ends exactly at the layer top: not porous; cell 2 is then the wall cell.
        DragCase{"top_exactly_at_the_layer_top",
                 {0.0, 0.1, 0.3, 0.5},
                 {0.3, 0.4, 0.5, 0.9},
                 2.0,
                 1,
                 0.5,
                 2}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- Reading the file ----

TEST(PorosityReader, LowPorositiesAreRaised) {
    ProjectDir project;
    build();
    const double low[4] = {0.0, 0.1, 0.5, 1.0};
    write_file("porosity",
               "porosity of the bed\n" + record(2, 4, LEVELS, low) + record(3, 3, LEVELS, PHI));
    call(EQ_V);
    // Every porosity is raised to at least porosityA.
    EXPECT_EQ(PorosityBed[2][4][0], porosityA);
    EXPECT_EQ(PorosityBed[2][4][1], porosityA);
    EXPECT_EQ(PorosityBed[2][4][2], 0.5);
    EXPECT_EQ(PorosityLevel[3][3][3], 0.6);
    EXPECT_EQ(PorosityLevel[4][4][0], zc[4][4][1]);
    // Read once per run: the file is not needed again.
    ASSERT_EQ(std::remove("porosity"), 0);
    call(EQ_W);
    EXPECT_EQ(porosityread, 1);
}

// No limit of characters hides a record: one behind a comment of any length is read.
TEST(PorosityReader, RecordBehindALongCommentIsRead) {
    ProjectDir project;
    build();
    const int budget = 20 * xnumber * ynumber - 1;
    write_file("porosity", record(3, 3, LEVELS, PHI) + "a comment " + std::string(budget, '-') +
                               "\n" + record(4, 4, LEVELS, PHI));
    call(EQ_U);
    EXPECT_EQ(PorosityLevel[3][3][3], 0.6);
    EXPECT_EQ(PorosityLevel[4][4][3], 0.6);
}

// The file as the porosity file maker writes it from terrain points: four points over the
// centre of cell (3, 3) at 0, 0.3, 0.6 and 0.9 m give a layer 0.9 m high with its middle levels
// at 0.297 m and 0.603 m; three points stand above the lower one and one above the upper.
TEST(PorosityReader, ReadsTheFileOfThePorosityMaker) {
    ProjectDir project;
    build();
    const Channel channel = straight_channel();
    const double x = 0.25 * (channel_x(channel, 2, 2) + channel_x(channel, 3, 2) +
                             channel_x(channel, 2, 3) + channel_x(channel, 3, 3));
    const double y = 0.25 * (channel_y(channel, 2, 2) + channel_y(channel, 3, 2) +
                             channel_y(channel, 2, 3) + channel_y(channel, 3, 3));
    std::string terrain;
    const double heights[4] = {0.0, 0.3, 0.6, 0.9};
    for (int n = 0; n < 4; n++) {
        char line[128];
        std::snprintf(line, sizeof line, "E %.17g %.17g %.17g\n", x + 0.02 * n, y - 0.01 * n,
                      heights[n]);
        terrain += line;
    }
    write_file("geodata", terrain);
    ASSERT_EQ(makeporosity(), 0);
    call(EQ_U);
    EXPECT_FALSE(log_holds("Error"));
    const double* level = PorosityLevel[3][3];
    EXPECT_NEAR(level[0], 0.0, 1e-6);
    EXPECT_NEAR(level[1], 0.297, 1e-6);
    EXPECT_NEAR(level[2], 0.603, 1e-6);
    EXPECT_NEAR(level[3], 0.9, 1e-6);
    const double* phi = PorosityBed[3][3];
    EXPECT_EQ(phi[0], porosityA); // 0 at the bed, raised to the lowest porosity
    EXPECT_NEAR(phi[1], 1.0 - porosityscale1 * (1.0 - 1.0 / 4.5), 1e-6);
    EXPECT_NEAR(phi[2], 1.0 - porosityscale2 * (1.0 - 3.0 / 4.5), 1e-6);
    EXPECT_EQ(phi[3], 1.0);
}

// A roughness above the bed-cell height (0.25 m) is capped to it; a column whose layer is
// thinner than the roughness gets a layer of the roughness height with the porosities of F 25.
TEST(PorosityReader, RoughnessAboveTheBedCellBuildsALayer) {
    ProjectDir project;
    build();
    each_cell([](int i, int j, int k) { roughness[i][j] = 0.5; });
    write_file("porosity", record(3, 3, LEVELS, PHI));
    call(EQ_U);
    EXPECT_EQ(roughness[2][2], 0.25);
    EXPECT_EQ(roughness[3][3], 0.25);
    const double* level = PorosityLevel[2][2];
    EXPECT_DOUBLE_EQ(level[0], 0.0);
    EXPECT_DOUBLE_EQ(level[1], 0.165);
    EXPECT_DOUBLE_EQ(level[2], 0.335);
    EXPECT_DOUBLE_EQ(level[3], 0.5);
    const double* phi = PorosityBed[2][2];
    EXPECT_EQ(phi[0], porosityA);
    EXPECT_EQ(phi[1], porosityC);
    EXPECT_EQ(phi[2], porosityD);
    EXPECT_EQ(phi[3], 1.0);
    // The layer of column (3, 3) is thicker than the roughness: kept.
    EXPECT_EQ(PorosityLevel[3][3][3], 0.6);
    EXPECT_EQ(PorosityBed[3][3][1], 0.4);
}

TEST(PorosityReader, PorositiesFallingUpwardsAreAWarning) {
    ProjectDir project;
    build();
    const double falling[4] = {0.9, 0.5, 0.6, 0.4};
    write_file("porosity", record(4, 2, LEVELS, falling));
    call(EQ_U);
    EXPECT_TRUE(log_holds("Warning,  in porosity values, i,j,k=4 2 1\n"
                          "Values : 5.000000e-01 < 9.000000e-01\n"));
    EXPECT_TRUE(log_holds("Warning,  in porosity values, i,j,k=4 2 3\n"
                          "Values : 4.000000e-01 < 6.000000e-01\n"));
    EXPECT_FALSE(log_holds("i,j,k=4 2 2"));
}

// With a moving bed (F 37 > 0) every later u equation lays the layer under the current bed:
// three steps of the bed-cell half height below the mean bed level of the column's corners.
TEST(PorosityReader, LayerFollowsAMovingBed) {
    ProjectDir project;
    build([] { SedMethod = 1; });
    write_file("porosity", record(3, 3, LEVELS, PHI));
    call(EQ_U);
    EXPECT_EQ(PorosityLevel[3][3][3], 0.6); // the call that read the file keeps its levels
    zc[2][2][0] = zc[3][2][0] = 0.2;        // the bed rises at two corners of column (3, 3)
    call(EQ_U);
    const double bed = 0.1;
    EXPECT_DOUBLE_EQ(PorosityLevel[3][3][3], bed);
    EXPECT_DOUBLE_EQ(PorosityLevel[3][3][2], bed - 0.125);
    EXPECT_DOUBLE_EQ(PorosityLevel[3][3][1], bed - 0.25);
    EXPECT_DOUBLE_EQ(PorosityLevel[3][3][0], bed - 0.375);
    EXPECT_EQ(PorosityBed[3][3][3], 1.0);
    EXPECT_EQ(PorosityBed[3][3][2], porosityD);
    EXPECT_EQ(PorosityBed[3][3][1], porosityC);
    EXPECT_EQ(PorosityBed[3][3][0], porosityA);
    // The v equation keeps the levels.
    zc[2][2][0] = zc[3][2][0] = 0.0;
    call(EQ_V);
    EXPECT_DOUBLE_EQ(PorosityLevel[3][3][3], bed);
}

TEST(PorosityReader, LogThatCannotBeOpened) {
    ProjectDir project;
    build([] { optionP = 0; });
    std::remove("boogie");
    ASSERT_EQ(::mkdir("boogie", 0755), 0); // a directory cannot be opened for appending
    EXPECT_EXIT(call(EQ_U), ::testing::ExitedWithCode(shell_status(ExitStatus::file_access)),
                "cannot open file 'boogie'");
}

// ---- Ends of the run ----

struct EndCase {
    const char* name;
    std::function<void()> setup; // in the project directory, after the build
    int code;                    // as the parent sees it
    std::string message;         // the last log message
    std::string log;             // the log text before it
};

class PorosityEnds : public ::testing::TestWithParam<EndCase> {};

TEST_P(PorosityEnds, MessageAndExitCode) {
    const EndCase& c = GetParam();
    ProjectDir project;
    build();
    c.setup();
    EXPECT_EXIT(porosity_resistance(), ::testing::ExitedWithCode(c.code),
                message_pattern(c.message));
    EXPECT_TRUE(log_holds(c.log + c.message)) << read_file("boogie");
}

void no_letter_p() {
    optionP = 0;
    equation = EQ_U;
}

void no_file() {
    equation = EQ_V;
}

// F 37 > 0 without the file: the u equation passes with a layer under the bed, the next
// equation ends the run.
void moving_bed_without_file() {
    SedMethod = 1;
    equation = EQ_U;
    porosity_resistance();
    equation = EQ_V;
}

void levels_out_of_order() {
    const double levels[4] = {0.0, 0.3, 0.2, 0.6};
    write_file("porosity", record(3, 3, LEVELS, PHI) + record(4, 2, levels, PHI));
    equation = EQ_U;
}

void record_cut_short() {
    write_file("porosity", record(3, 3, LEVELS, PHI) + "P 4 2 0.0 0.1 0.3\n");
    equation = EQ_U;
}

// A porosity is the open share of the volume: one above 1 would speed the flow up.
void porosity_above_one() {
    const double phi[4] = {1.2, 1.2, 1.2, 1.2};
    write_file("porosity", record(3, 3, LEVELS, phi));
    equation = EQ_U;
}

void record_outside_the_grid() {
    write_file("porosity", record(3, 3, LEVELS, PHI) + record(7, 3, LEVELS, PHI));
    equation = EQ_U;
}

INSTANTIATE_TEST_SUITE_P(
    Ends, PorosityEnds,
    ::testing::Values(
        EndCase{"F7_without_P", no_letter_p, 250, "F 7 data set not marked by P\n",
                "Error, bed porosity attempted calcualted when\n"},
        EndCase{"no_porosity_file", no_file, 249, "Error, cannot open file 'porosity' ", ""},
        EndCase{"moving_bed_without_file", moving_bed_without_file, 249,
                "Error, cannot open file 'porosity' ", ""},
        EndCase{"levels_out_of_order", levels_out_of_order, 253,
                "porosity, line 2: value 0.200000 lies below the level before it: L0 <= L1 <= "
                "L2 <= L3\n",
                "Error in porosity, line 2: record P i j L0 L1 L2 L3 phi0 phi1 phi2 phi3\n"},
        EndCase{"record_cut_short", record_cut_short, 253,
                "Error in porosity, line 2: the record P i j L0 L1 L2 L3 phi0 phi1 phi2 phi3 needs "
                "10 numbers, the line holds 5 "
                "(4 2 0.0 0.1 0.3)\n",
                ""},
        EndCase{"porosity_above_one", porosity_above_one, 253,
                "porosity, line 1: value 1.200000 must lie in 0..1 (porosity, open share)\n",
                "Error in porosity, line 1: record P i j L0 L1 L2 L3 phi0 phi1 phi2 phi3\n"},
        EndCase{"record_outside_the_grid", record_outside_the_grid, 253,
                "porosity, line 2: value 7 is not a cross-section of the grid (i)\n",
                "Error in porosity, line 2: record P i j L0 L1 L2 L3 phi0 phi1 phi2 phi3\n"}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
