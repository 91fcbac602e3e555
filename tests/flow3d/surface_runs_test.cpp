// The bundled channels run through noruk-batch with the water surface moved during the run
// (F 36): the level moved by continuity needs a time step, and the surface moved from the
// pressure after every time step must carry the channel's discharge with a flow that stays
// nearly horizontal.
#include "common/exitstatus.h"
#include "support/project.h"
#include "support/resultfile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <string>
#include <tuple>
#include <vector>

namespace {

// Copies an example into the test's directory, each given data set replacing the example's line
// of the same key or added at the end.
void write_example(const std::string& directory, const std::vector<std::string>& datasets) {
    std::string lines;
    for (const std::string& dataset : datasets) {
        lines += dataset + "\n";
    }
    copy_example(directory, lines);
}

// One cell of the results file: u, v, w, k, epsilon, eddy viscosity, the three face fluxes and
// the pressure.
struct Cell {
    int i, j, k;
    double value[10];
};
constexpr int U = 0, W = 2, KINEN = 3, EPSILON = 4, FLUX1 = 6;

std::vector<Cell> result_cells() {
    std::vector<Cell> cells; // in the order of (i, j, k): the last is the far ghost corner
    for (const auto& [node, values] : read_result_file().nodes) {
        Cell cell{std::get<0>(node), std::get<1>(node), std::get<2>(node), {}};
        std::copy(values.begin(), values.end(), cell.value);
        cells.push_back(cell);
    }
    return cells;
}

// Runs an example with the given data sets in a fresh directory; the cells of its results.
std::vector<Cell> run_example(const std::string& directory,
                              const std::vector<std::string>& datasets,
                              std::map<std::pair<int, int>, double>* levels = nullptr) {
    ProjectDir project;
    write_example(directory, datasets);
    EXPECT_EQ(run_noruk_batch(), 0) << read_file("stderr.txt");
    if (levels != nullptr) {
        *levels = surface_levels();
    }
    return result_cells();
}

// Largest difference of one column between two runs on the same grid.
double largest_difference(const std::vector<Cell>& a, const std::vector<Cell>& b, int column) {
    double largest = 0.0;
    EXPECT_EQ(a.size(), b.size());
    for (std::size_t n = 0; n < std::min(a.size(), b.size()); n++) {
        largest = std::max(largest, std::fabs(a[n].value[column] - b[n].value[column]));
    }
    return largest;
}

} // namespace

// A steady run (no time step) cannot move the level by continuity: the level changes by the net
// inflow times the time step. The control file is refused before anything is computed, and the
// message names F 36 and the two settings that converge a surface.
TEST(SurfaceRuns, ContinuityLevelWithoutTimeStepIsRefused) {
    for (const char* directory : {"channel", "channel2d"}) {
        SCOPED_TRACE(directory);
        ProjectDir project;
        write_example(directory, {"F 36 1", "K 1 400 100000"});
        EXPECT_EQ(run_noruk_batch(), shell_status(ExitStatus::input)) << read_file("stderr.txt");
        const std::string log = read_file("boogie");
        EXPECT_NE(log.find("Error for F 36 in control\n"), std::string::npos) << log;
        EXPECT_NE(log.find("F 33"), std::string::npos) << log;
        EXPECT_NE(log.find("F 36 0"), std::string::npos) << log;
        EXPECT_NE(log.find("K 1"), std::string::npos) << log;
        EXPECT_EQ(log.find("Iter:"), std::string::npos) << "nothing may be computed";
        EXPECT_FALSE(file_exists("result"));
    }
}

// With a time step the same control file is read and the run goes on.
TEST(SurfaceRuns, ContinuityLevelWithTimeStepRuns) {
    for (const char* directory : {"channel", "channel2d"}) {
        SCOPED_TRACE(directory);
        ProjectDir project;
        write_example(directory, {"F 36 1", "F 33 0.1 2", "K 1 3 100000"});
        EXPECT_EQ(run_noruk_batch(), 0) << read_file("stderr.txt");
        const std::string log = read_file("boogie");
        EXPECT_EQ(log.find("Error for F 36"), std::string::npos) << log;
        EXPECT_NE(log.find("Iter: 3,"), std::string::npos) << log;
        EXPECT_TRUE(file_exists("result"));
    }
}

// ---- Order of the time derivative (F 208) ----

// The bundled channel develops from its start field over 3.2 s, run with three time steps
// (each half the one before), each step iterated to convergence. With errors C dt^p the
// differences of successive halvings fall by 2^p: near 2 for the first order of F 208 = 0,
// near 4 for the second order of F 208 = 2 (velocities, k and epsilon), in the
// three-dimensional flow and in the depth-averaged one, serial and in chunks, with steps of
// 0.8, 0.4 and 0.2 s and, where the storage term outweighs everything else in the centre
// coefficients, with 0.2, 0.1 and 0.05 s: the face fluxes carry their own earlier levels, so
// their damping does not fade with the step (which made the differences of the small steps
// fall like those of a first-order scheme, or slower). (The depth-averaged channel starts at
// its uniform flow, so only its turbulence develops.)
struct OrderCase {
    const char* name;
    const char* directory;
    int scheme;          // F 208
    int chunks;          // F 206
    bool velocity;       // u develops enough to measure
    double lowest_ratio; // of the successive differences
    double highest_ratio;
    double coarsest; // s, the longest of the three steps
};

const OrderCase ORDER_CASES[] = {
    {"FirstOrder", "channel", 0, 0, true, 1.6, 2.5, 0.8},
    {"SecondOrder", "channel", 2, 0, true, 3.3, 5.0, 0.8},
    {"SecondOrderInChunks", "channel", 2, 2, true, 3.3, 5.0, 0.8},
    {"FirstOrderSmallSteps", "channel", 0, 0, true, 1.6, 2.5, 0.2},
    {"SecondOrderSmallSteps", "channel", 2, 0, true, 3.3, 5.0, 0.2},
    {"DepthAveragedFirstOrder", "channel2d", 0, 0, false, 1.6, 2.5, 0.8},
    {"DepthAveragedSecondOrder", "channel2d", 2, 0, false, 2.8, 5.0, 0.8},
};

class TimeSchemeConvergence : public ::testing::TestWithParam<OrderCase> {};

std::vector<Cell> run_developing(const OrderCase& c, double dt) {
    const int steps = static_cast<int>(std::lround(3.2 / dt));
    char timestep[64];
    std::snprintf(timestep, sizeof timestep, "F 33 %g 40", dt);
    return run_example(c.directory,
                       {"K 1 " + std::to_string(steps) + " 10000", timestep, "F 54 1e-12",
                        "F 208 " + std::to_string(c.scheme), "F 206 " + std::to_string(c.chunks)});
}

TEST_P(TimeSchemeConvergence, DifferencesFallAtTheOrderOfTheScheme) {
    const OrderCase& c = GetParam();
    const std::vector<Cell> coarse = run_developing(c, c.coarsest);
    const std::vector<Cell> middle = run_developing(c, 0.5 * c.coarsest);
    const std::vector<Cell> fine = run_developing(c, 0.25 * c.coarsest);
    ASSERT_FALSE(fine.empty());
    for (const int column : {U, KINEN, EPSILON}) {
        if (column == U && !c.velocity) {
            continue;
        }
        const double first = largest_difference(coarse, middle, column);
        const double second = largest_difference(middle, fine, column);
        ASSERT_GT(second, 0.0) << "column " << column;
        EXPECT_GT(first / second, c.lowest_ratio) << "column " << column;
        EXPECT_LT(first / second, c.highest_ratio) << "column " << column;
    }
}

INSTANTIATE_TEST_SUITE_P(Schemes, TimeSchemeConvergence, ::testing::ValuesIn(ORDER_CASES),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- The surface moved from the pressure after every time step (F 36 = 2) ----

// Cells of a results file checked as a hydraulic engineer would: the flow stays nearly
// horizontal (|w| below a tenth of |u| in every interior cell: a few thousandths in this
// channel, so a tenth leaves room for the outlet) and every cross-section carries the given
// discharge (kg/s) within 0.5 % (each time step solves continuity, and the block correction
// makes every cross-section carry the inflow after every iteration).
void expect_sound_channel_flow(const std::vector<Cell>& cells, double discharge) {
    ASSERT_FALSE(cells.empty());
    const Cell& corner = cells.back(); // the last ghost cell: i = X+1, j = Y+1, k = Z+1
    std::map<int, double> sections;    // kg/s through the i-face of each cross-section
    for (const Cell& cell : cells) {
        const bool interior = cell.i >= 2 && cell.i < corner.i && cell.j >= 2 &&
                              cell.j < corner.j && cell.k >= 2 && cell.k < corner.k;
        if (interior) {
            EXPECT_LT(std::fabs(cell.value[W]), 0.1 * std::fabs(cell.value[U]))
                << cell.i << " " << cell.j << " " << cell.k;
        }
        if (cell.i < corner.i && cell.j >= 2 && cell.j < corner.j && cell.k >= 2 &&
            cell.k < corner.k) {
            sections[cell.i] += cell.value[FLUX1];
        }
    }
    ASSERT_EQ(sections.size(), static_cast<std::size_t>(corner.i - 1));
    for (const auto& [section, flux] : sections) {
        EXPECT_NEAR(flux, discharge, 0.005 * discharge) << "cross-section " << section;
    }
}

// The bundled channel (1.5 m3/s) run transient for 40 s with the surface moved from the
// pressure after every time step settles: the flow stays nearly horizontal, every
// cross-section carries the inflow, and the surface is that of the steady run with the periodic
// surface update (every 50 iterations), within a tenth of the 4.7 mm the surface falls along the
// channel. In time the level stores the water its columns gain and the outlet follows its
// rating through the W 1 level, where the steady run holds the reference point of G 6 at the
// outlet and its last cross-sections kink by a millimetre below it: the outlet line stands at
// the W 1 level, and the surface above the last three cross-sections has the steady surface's
// shape (its levels less their mean difference from the steady ones). So with steps of 1 s, and
// with steps of 0.2 s, whose surface overshoots for a few steps at the start (the residuals grow
// for six steps) and then settles. With steps of 0.1 s the update overshoots further at every
// step (docs/limits.md) unless its relaxation (G 6) is lowered: with 0.5 it settles as well.
struct SettlingCase {
    const char* name;
    double step;            // s
    const char* relaxation; // G 6, or nothing
};

const SettlingCase SETTLING_CASES[] = {
    {"OneSecond", 1.0, ""},
    {"FifthOfASecond", 0.2, ""},
    {"TenthOfASecondRelaxed", 0.1, "G 6 21 4 1 0.5 0.01"},
};

class SurfaceFromPressureConvergence : public ::testing::TestWithParam<SettlingCase> {};

TEST_P(SurfaceFromPressureConvergence, TransientRunSettlesToTheSteadySurface) {
    const SettlingCase& c = GetParam();
    std::map<std::pair<int, int>, double> steady;
    run_example("channel", {"K 1 2000 50"}, &steady);
    std::map<std::pair<int, int>, double> transient;
    char step[64];
    std::snprintf(step, sizeof step, "F 33 %g 5", c.step);
    std::vector<std::string> datasets = {
        "F 36 2", step, "K 1 " + std::to_string(std::lround(40.0 / c.step)) + " 10000"};
    if (*c.relaxation != '\0') {
        datasets.emplace_back(c.relaxation);
    }
    const std::vector<Cell> cells = run_example("channel", datasets, &transient);
    expect_sound_channel_flow(cells, 1500.0);
    ASSERT_EQ(transient.size(), steady.size());
    int last = 0;
    for (const auto& [point, level] : steady) {
        last = std::max(last, point.first);
    }
    constexpr double OUTLET_LEVEL = 1.0; // m, W 1 of the example
    double offset = 0.0;                 // m
    int counted = 0;
    for (const auto& [point, level] : steady) {
        if (point.first == last) {
            EXPECT_NEAR(transient[point], OUTLET_LEVEL, 0.47e-3) << point.second;
        } else if (point.first < last - 2) {
            offset += transient[point] - level;
            counted++;
        }
    }
    ASSERT_GT(counted, 0);
    offset /= counted;
    for (const auto& [point, level] : steady) {
        if (point.first < last - 2) {
            EXPECT_NEAR(transient[point] - offset, level, 0.47e-3)
                << point.first << " " << point.second;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Steps, SurfaceFromPressureConvergence, ::testing::ValuesIn(SETTLING_CASES),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- A flood wave through the bundled channels ----

// A channel without its G 7 surfaces (the whole upstream end takes the discharge, the whole
// downstream end lets it out), run transient for 40 s with a hydrograph in timei that doubles
// the discharge from 1.5 to 3.0 m3/s over the first 20 s at a downstream level of 1.0 m.
// Whether the surface follows the pressure after every step (F 36 = 2) or stays (F 36 = 0), in
// the three-dimensional and the depth-averaged flow, the run ends at 3.0 m3/s (3000 kg/s)
// through every cross-section with a nearly horizontal flow, and ends normally: the residuals
// of the time steps grow while the discharge grows (they are scaled by the inflow of the
// start), and the surface rises with the wave, neither of which is a run-away of the surface;
// and the discharge of the rows reaches the inflow in every time step also where no surface
// update lays it there.
struct FloodCase {
    const char* name;
    const char* directory;
    const char* surface; // F 36
};

const FloodCase FLOOD_CASES[] = {
    {"SurfaceFromPressure", "channel", "F 36 2"},
    {"SurfaceHeld", "channel", "F 36 0"},
    {"DepthAveragedSurfaceHeld", "channel2d", "F 36 0"},
    {"DepthAveragedSurfaceFromPressure", "channel2d", "F 36 2"},
};

class FloodWave : public ::testing::TestWithParam<FloodCase> {};

TEST_P(FloodWave, EndsAtTheDischargeOfTheHydrograph) {
    const FloodCase& c = GetParam();
    ProjectDir project;
    write_example(c.directory, {"K 1 40 10000", "F 33 1.0 5", c.surface});
    std::string control;
    for (const std::string& line : lines_of(read_file("control"))) {
        if (line.rfind("G 7", 0) != 0) {
            control += line + "\n";
        }
    }
    write_file("control", control);
    write_file("timei", "I 0 1.5 1.5 -1 1.0\n"
                        "I 20 3.0 3.0 -1 1.0\n"
                        "I 1000 3.0 3.0 -1 1.0\n");
    ASSERT_EQ(run_noruk_batch(), 0) << read_file("stderr.txt");
    expect_sound_channel_flow(result_cells(), 3000.0);
}

INSTANTIATE_TEST_SUITE_P(SurfaceModes, FloodWave, ::testing::ValuesIn(FLOOD_CASES),
                         [](const auto& info) { return std::string(info.param.name); });

// A held surface stores no water: with the discharges of the I rows the downstream end passes
// the upstream discharge and what a G 7 surface on the bank (cross-sections 5 to 8) brings in or
// lets out, and every cross-section carries what entered above it: 1.5 m3/s above the bank,
// 2.0 below a bank inflow of 0.5, 1.0 below a bank outflow of 0.5. An outflow of the rows'
// inflow alone left the 0.5 m3/s of a bank inflow no way out, and the run ended at its first
// step in a continuity error; a bank outflow counted as an inflow sends 2.0 out below it.
// A bank outflow above the rows' inflow would turn the downstream end into an inflow (the run
// reported the reversed outlet as its result): it is refused before the flow is computed, with
// the control line of the outflow, its discharge and the inflow it exceeds.
struct BankUnderHydrograph {
    const char* name;
    std::vector<std::string> records; // the G 7 and W 4 lines of the reach
    double below;                     // m3/s past the bank; < 0: refused
    const char* refusal;
};

void PrintTo(const BankUnderHydrograph& c, std::ostream* out) {
    *out << c.name;
}

class SideInflowUnderHydrograph : public testing::TestWithParam<BankUnderHydrograph> {};

TEST_P(SideInflowUnderHydrograph, LeavesThroughTheDownstreamEnd) {
    const BankUnderHydrograph& c = GetParam();
    for (const char* example : {"channel", "channel2d"}) {
        ProjectDir project;
        std::vector<std::string> datasets = {"-G 7"};
        for (const std::string& record : c.records) {
            datasets.push_back("+" + record);
        }
        for (const char* line : {"K 1 40 10000", "F 33 1.0 5", "F 36 0"}) {
            datasets.emplace_back(line);
        }
        write_example(example, datasets);
        write_file("timei", "I 0 1.5 2.0 -1 1.0\n"
                            "I 1000 1.5 2.0 -1 1.0\n");
        if (c.below < 0.0) {
            EXPECT_EQ(run_noruk_batch(), shell_status(ExitStatus::input)) << example;
            const std::string errors = read_file("stderr.txt");
            EXPECT_NE(errors.find("Error in G 7 (control, line "), std::string::npos) << errors;
            EXPECT_NE(errors.find(c.refusal), std::string::npos) << example << ": " << errors;
            EXPECT_FALSE(file_exists("result")) << example; // nothing computed
            continue;
        }
        ASSERT_EQ(run_noruk_batch(), 0) << example << ": " << read_file("stderr.txt");
        const ResultFile result = read_result_file();
        const bool twodim = std::string(example) == "channel2d";
        for (int i = 1; i < result.xnumber; i++) {
            double flux = 0.0; // kg/s through the faces of cross-sections i|i+1
            for (int j = 2; j <= result.ynumber; j++) {
                for (int k = twodim ? 0 : 2; k <= (twodim ? 0 : result.znumber); k++) {
                    flux += result.at(i, j, k, RES_F1);
                }
            }
            const double entered = i < 5 ? 1500.0 : (i >= 8 ? 1000.0 * c.below : flux);
            EXPECT_NEAR(flux, entered, 0.005 * entered) << example << ", cross-section " << i;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Banks, SideInflowUnderHydrograph,
    testing::Values(
        BankUnderHydrograph{"Inflow",
                            {"G 7 0 1 2 7 2 6 0 0 1.5 0.0 0.0 0.0",
                             "G 7 1 -1 2 7 2 6 0 0 2.0 0.0 0.0 0.0",
                             "G 7 0 2 5 8 2 6 0 0 0.5 0.0 0.0 0.0", "W 4 2 0 2 5 8 2 6"},
                            2.0,
                            ""},
        BankUnderHydrograph{"Outflow",
                            {"G 7 0 1 2 7 2 6 0 0 2.0 0.0 0.0 0.0",
                             "G 7 1 -1 2 7 2 6 0 0 1.5 0.0 0.0 0.0",
                             "G 7 1 2 5 8 2 6 0 0 0.5 0.0 0.0 0.0", "W 4 2 0 2 5 8 2 6"},
                            1.0,
                            ""},
        BankUnderHydrograph{"OutflowAboveTheRowsInflow",
                            {"G 7 0 1 2 7 2 6 0 0 2.5 0.0 0.0 0.0",
                             "G 7 1 -1 2 7 2 6 0 0 0.5 0.0 0.0 0.0",
                             "G 7 1 -2 5 8 2 6 0 0 2.0 0.0 0.0 0.0", "W 4 2 0 7 5 8 2 6"},
                            -1.0,
                            "the outflow surface on side -2 lets 2 m3/s out, more than the 1.5 "
                            "m3/s that enter the reach through the inflow 1.5 m3/s of timei at 0 "
                            "s"}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- Runs that blow up ----

// With F 36 = 3 the bundled channel does not settle: the level at the upstream end goes up and
// down by turns, by more than 5 % of the depth from step to step, after 14 steps of 1 s, and
// falls on until the first cross-section carries half as much again as enters after 27.
// (F 36 = 2 with steps of 0.1 s overshot the same way until its relaxation was scaled with the
// step; the option sweep's rows F36PressureStep01 now hold it to a settled flow.) Such runs end
// as diverged (exit status 3), the run-away of the surface and its cause named on standard
// error, never as runs that reached their iteration limit or as a residual that grew past its
// bound.
struct BlowUpCase {
    const char* name;
    const char* directory;
    std::vector<std::string> datasets;
    const char* cause; // what standard error names after "Water surface run away at T s ...: "
};

class SurfaceBlowUp : public ::testing::TestWithParam<BlowUpCase> {};

TEST_P(SurfaceBlowUp, EndsAsDivergedWithItsCause) {
    const BlowUpCase& c = GetParam();
    ProjectDir project;
    write_example(c.directory, c.datasets);
    EXPECT_EQ(run_noruk_batch(), shell_status(ExitStatus::calculation_failed))
        << read_file("stderr.txt");
    const std::string log = read_file("boogie");
    EXPECT_NE(log.find("Solution diverged\n"), std::string::npos) << log;
    const std::string errors = read_file("stderr.txt");
    EXPECT_NE(errors.find("Solution diverged; Water surface run away at "), std::string::npos)
        << errors;
    EXPECT_NE(errors.find(c.cause), std::string::npos) << errors;
}

INSTANTIATE_TEST_SUITE_P(Surfaces, SurfaceBlowUp,
                         ::testing::Values(BlowUpCase{"FullPressure",
                                                      "channel",
                                                      {"F 36 3", "F 33 1.0 5", "K 1 40 10000"},
                                                      "swings from step to step"}),
                         [](const auto& info) { return std::string(info.param.name); });
