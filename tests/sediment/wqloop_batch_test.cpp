// The water-quality loop as a user runs it: noruk-batch on the example channels with a
// component added to their control files. A decay of a component on itself whose rate outruns
// the throughflow of a cell stays bounded, whichever kind of reaction gives it; a consumption
// of two components keeps their stoichiometry and its largest rate; a rising component keeps
// the mass of its column; a reaction that does run away ends the run as a diverged flow does; a
// depth-averaged flow carries the components as the three-dimensional one does; on a flow that
// still fills or drains the reach the mass follows the fluxes less the water stored.
#include "common/exitstatus.h"
#include "support/project.h"
#include "support/resultfile.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

namespace {

// An example project with lines added to its control file.
void write_example(const std::string& example, const std::string& lines) {
    const std::string folder = std::string(NORUK_SOURCE_DIR) + "/examples/" + example + "/";
    write_file("control", read_file(folder + "control") + lines);
    write_file("koordina", read_file(folder + "koordina"));
}

// The example channels: 21 cross-sections 1 m apart (cells 2..21), 7 points across (cells
// 2..7), 6 grid lines (cells 2..6); the VTK points run over i = 1..22, j = 1..8, layers 1..7,
// the first and last of each the boundaries.
constexpr int POINTS_I = 22;
constexpr int POINTS_J = 8;
constexpr int LAYERS = 7;

// The value of a VTK scalar block at point (i, j, layer), all counted from 1.
double point_value(const std::vector<double>& block, int i, int j, int layer) {
    return block.at(
        static_cast<std::size_t>(((layer - 1) * POINTS_J + (j - 1)) * POINTS_I + (i - 1)));
}

} // namespace

// A decay of component 0 at 1/s on the example channel: 0.5 m/s over 1 m cells, steady, fed
// at 1 by the inflow ghost cells (k dx / U = 2). The rate comes from each kind of reaction that
// can give it: first order in itself, second order with a component held at 1 everywhere
// (whichever of a and b the decaying component is), limited second order below and at its
// largest rate. Every concentration stays between 0 and the inflow and falls along the
// channel, by about the discrete factor 1 / (1 + k dx / U) = 1/3 a cell, and the run ends as a
// success.
TEST(WaterQualityBatch, DecayFasterThanTheThroughflowStaysBounded) {
    struct Case {
        const char* name;
        const char* reaction;
    };
    const Case cases[] = {
        {"first order", "Q 2 0 0 -1.0\n"},
        {"second order", "Q 3 0 1 0 -1.0\n"},
        {"second order, as a", "Q 3 0 0 1 -1.0\n"},
        {"limited, below its largest rate", "Q 4 0 1 0 -1.0 5.0\n"},
        {"limited, at its largest rate", "Q 4 0 1 0 -10.0 1.0\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ProjectDir project;
        write_example("channel", std::string("F 2  WQM\nF 50 2\n") + c.reaction +
                                     "G 17 1 1 2 7 2 6 0 1.0\nG 17 1 21 2 7 2 6 1 1.0\n"
                                     "F 33 1e-20 200\nF 48 10\nG 24 2 q 3 0 q 5 0\n");
        ASSERT_EQ(run_noruk_batch(), 0) << read_file("stderr.txt");
        for (const char* name : {"Water_Quality_3_component_0", "Water_Quality_5_component_0"}) {
            SCOPED_TRACE(name);
            const std::vector<double> block = vtk_block_values(read_file("ParaView3.vtk"), name);
            ASSERT_EQ(block.size(), static_cast<std::size_t>(POINTS_I * POINTS_J * LAYERS));
            for (double value : block) {
                ASSERT_TRUE(std::isfinite(value) && value >= 0.0 && value <= 1.0) << value;
            }
            for (int layer = 2; layer <= LAYERS - 1; layer++) {
                for (int j = 2; j <= POINTS_J - 1; j++) {
                    // The first cell: (F + k M) c = F c0 with the local velocity near the mean.
                    EXPECT_NEAR(point_value(block, 2, j, layer), 1.0 / 3.0, 0.02);
                    // Then the discrete factor a cell, as long as the concentration carried is
                    // more than the diffusion of the flow brings back from the cells behind it
                    // (far down the channel, at 1e-10 of the inflow, the fall is slower).
                    for (int i = 3; i <= POINTS_I - 1; i++) {
                        const double ratio =
                            point_value(block, i, j, layer) / point_value(block, i - 1, j, layer);
                        EXPECT_LT(ratio, i <= 8 ? 0.4 : 1.0) << i << " " << j << " " << layer;
                        EXPECT_GT(ratio, i <= 8 ? 0.2 : 0.0) << i << " " << j << " " << layer;
                    }
                }
            }
        }
    }
}

// Organic matter (component 0, fed at 1) consumes oxygen (component 1, fed at 2) in the
// example channel, one unit of each per unit of reaction: both at the rate c_o max(-c_m,
// -0.05 /s), fast (1 per unit of matter and second) until the consumption reaches its largest
// rate of 0.05 /s. Steady. The difference oxygen - matter is carried without a source: it is
// 1 everywhere. Neither leaves the range of its inflow. At the inflow, where matter is
// plentiful, the oxygen falls at the largest rate, 1 / (1 + 0.05 dx / U) of the inflow in the
// first cell (0.5 m/s over 1 m cells; 1.28 without the limit); at the outlet the matter is
// used up and the oxygen holds what the difference leaves, 1.
TEST(WaterQualityBatch, LimitedConsumptionKeepsTheStoichiometry) {
    ProjectDir project;
    write_example("channel", "F 2  WQM\nF 50 2\nQ 0 0 matter\nQ 0 1 oxygen\n"
                             "Q 4 0 0 1 -1.0 0.05\nQ 4 1 0 1 -1.0 0.05\n"
                             "G 17 1 1 2 7 2 6 0 1.0\nG 17 1 1 2 7 2 6 1 2.0\n"
                             "F 33 1e-20 300\nF 48 10\nG 24 4 q 2 0 q 2 1 q 5 0 q 5 1\n");
    ASSERT_EQ(run_noruk_batch(), 0) << read_file("stderr.txt");
    const std::string vtk = read_file("ParaView3.vtk");
    for (int level : {2, 5}) {
        SCOPED_TRACE(level);
        const std::string at = "Water_Quality_" + std::to_string(level) + "_";
        const std::vector<double> matter = vtk_block_values(vtk, at + "matter");
        const std::vector<double> oxygen = vtk_block_values(vtk, at + "oxygen");
        ASSERT_EQ(matter.size(), static_cast<std::size_t>(POINTS_I * POINTS_J * LAYERS));
        ASSERT_EQ(oxygen.size(), matter.size());
        for (std::size_t n = 0; n < matter.size(); n++) {
            ASSERT_TRUE(matter[n] >= -1e-6 && matter[n] <= 1.0 + 1e-6) << matter[n];
            ASSERT_TRUE(oxygen[n] >= 1.0 - 1e-6 && oxygen[n] <= 2.0 + 1e-6) << oxygen[n];
            EXPECT_NEAR(oxygen[n] - matter[n], 1.0, 1e-5) << n;
        }
        for (int layer = 2; layer <= LAYERS - 1; layer++) {
            for (int j = 2; j <= POINTS_J - 1; j++) {
                // The local velocity lies within 0.3 and 0.7 m/s: 2 / (1 + 0.05 dx / U).
                EXPECT_NEAR(point_value(oxygen, 2, j, layer), 1.82, 0.08) << j << " " << layer;
                EXPECT_NEAR(point_value(oxygen, POINTS_I - 1, j, layer), 1.0, 1e-3)
                    << j << " " << layer;
                for (int i = 3; i <= POINTS_I - 1; i++) {
                    EXPECT_LE(point_value(oxygen, i, j, layer),
                              point_value(oxygen, i - 1, j, layer) + 1e-9)
                        << i << " " << j << " " << layer;
                }
            }
        }
    }
}

// A growth of a component on itself that no throughflow holds (explicit, 100/s) runs away in
// a transient run: the loop ends at the step where a concentration stops being a number, with
// the log line that names the component and the cell, no timeo line holds a value that is not
// a number, the results file written afterwards reports the value it holds, and noruk-batch
// ends with status 3.
TEST(WaterQualityBatch, RunawayConcentrationFailsTheRun) {
    ProjectDir project;
    write_example("channel", "F 2  WQM\nF 50 1\nQ 0 0 tracer\nQ 2 0 0 100.0\n"
                             "G 18 1 1 2 7 2 6 0 1.0 0.0 1e20\nF 33 1.0 10\nK 1 60 10000\n"
                             "F 48 10\nG 24 1 q 3 0\n");
    write_file("timei", "O 0 1\nq 5 3 3 0\nM 0 1.0 1.0\nM 1000 1.0 1.0\n");
    EXPECT_EQ(run_noruk_batch(), shell_status(ExitStatus::calculation_failed))
        << read_file("stderr.txt");
    EXPECT_TRUE(log_holds("Water quality diverged: non-finite concentration"));
    EXPECT_TRUE(log_holds("of component 0 tracer in cell ("));
    EXPECT_NE(read_file("stderr.txt").find("a calculation failed"), std::string::npos);
    for (const std::string& line : lines_of(read_file("timeo"))) {
        EXPECT_EQ(line.find("nan"), std::string::npos) << line;
        EXPECT_EQ(line.find("inf"), std::string::npos) << line;
    }
    // Step M writes the field where the computation broke down to the failed state's own file,
    // and says so.
    EXPECT_TRUE(log_holds("of Water_Quality_3_tracer at node ("));
    EXPECT_TRUE(log_holds("written to 'failed_ParaView3.vtk'"));
}

// After a depth-averaged flow (the depth-averaged example channel, F 44) a conservative tracer
// fed at 1 through the upstream end fills the whole channel at 1 down to the outlet: the levels
// carry the discharge of the depth-averaged flow, cell by cell without loss or gain.
TEST(WaterQualityBatch, DepthAveragedFlowCarriesTheComponents) {
    ProjectDir project;
    write_example("channel2d", "F 2  WQM\nF 50 1\nG 17 1 1 2 7 2 6 0 1.0\nF 33 1e-20 300\n"
                               "F 48 10\nG 24 2 q 2 0 q 5 0\n");
    ASSERT_EQ(run_noruk_batch(), 0) << read_file("stderr.txt");
    for (const char* name : {"Water_Quality_2", "Water_Quality_5"}) {
        SCOPED_TRACE(name);
        const std::vector<double> block = vtk_block_values(read_file("ParaView3.vtk"), name);
        ASSERT_EQ(block.size(), static_cast<std::size_t>(POINTS_I * POINTS_J * LAYERS));
        for (int layer = 2; layer <= LAYERS - 1; layer++) {
            for (int j = 2; j <= POINTS_J - 1; j++) {
                for (int i = 2; i <= POINTS_I - 1; i++) {
                    EXPECT_NEAR(point_value(block, i, j, layer), 1.0, 1e-6)
                        << i << " " << j << " " << layer;
                }
            }
        }
    }
}

// A conservative tracer fed at 1 through the upstream end of the three-dimensional example
// channel fills it at 1, and the VTK file shows 1 at every point: the points on the bed, the
// banks, the surface and the outlet plane stand on ghost cells that the loop never sets, and
// take the cell next to them (no flux through a wall, the outlet carries its cell's value out).
TEST(WaterQualityBatch, ConservativeTracerShowsItsValueAtEveryWall) {
    ProjectDir project;
    write_example("channel", "F 2  WQM\nF 50 1\nG 17 1 1 2 7 2 6 0 1.0\nF 33 1e-20 300\n"
                             "F 48 10\nG 24 1 q 2 0\n");
    ASSERT_EQ(run_noruk_batch(), 0) << read_file("stderr.txt");
    const std::vector<double> block =
        vtk_block_values(read_file("ParaView3.vtk"), "Water_Quality_2");
    ASSERT_EQ(block.size(), static_cast<std::size_t>(POINTS_I * POINTS_J * LAYERS));
    for (int layer = 1; layer <= LAYERS; layer++) {
        for (int j = 1; j <= POINTS_J; j++) {
            for (int i = 1; i <= POINTS_I; i++) {
                EXPECT_NEAR(point_value(block, i, j, layer), 1.0, 1e-6)
                    << i << " " << j << " " << layer;
            }
        }
    }
}

// A tracer at 1 everywhere at the start (a box over the whole channel open only then) that
// decays at 0.5/s, time steps of 1 s, clear water flowing in. Far downstream, where the clear
// water has not come (the implicit step passes an upstream difference on by about a quarter a
// cell), the tracer is the decay of implicit Euler alone, c(n dt) = 1.5^-n. Each timeo row
// holds the values at its own time, every second step (F 53 fourth value 2, counted by the
// steps of the loop): 1.5^-2 at 2 s, 1.5^-4 at 4 s, 1.5^-6 at 6 s.
TEST(WaterQualityBatch, TimeoRowsCarryTheTimeOfTheirValues) {
    ProjectDir project;
    write_example("channel", "F 2  WQM\nF 50 1\nQ 0 0 tracer\nQ 2 0 0 -0.5\n"
                             "G 18 2 21 2 7 2 6 0 1.0 -1.0 0.5\nF 33 1.0 10\nK 1 6 10000\n"
                             "F 53 100 100 1 2\n");
    write_file("timei", "O 0 1\nq 20 4 3 0\nM 0 1.0 0.0\nM 1000 1.0 0.0\n");
    ASSERT_EQ(run_noruk_batch(), 0) << read_file("stderr.txt");
    const std::vector<std::string> rows = lines_of(read_file("timeo"));
    ASSERT_EQ(rows.size(), 3u) << read_file("timeo");
    for (std::size_t r = 0; r < rows.size(); r++) {
        double time = NAN;
        double value = NAN;
        ASSERT_EQ(std::sscanf(rows[r].c_str(), "%lf %lf", &time, &value), 2) << rows[r];
        EXPECT_DOUBLE_EQ(time, 2.0 * (r + 1));
        EXPECT_NEAR(value, std::pow(1.5, -time), 1e-3 * std::pow(1.5, -time)) << rows[r];
    }
}

// A tracer at 1 everywhere at the start (a box over the whole channel open only then) and fed
// at 1 through the inflow rises at 1 cm/s (Q kind 5 with q1 < 0), time steps of 1 s. Half-way
// down the channel the tracer stays uniform along the flow, so only the rising moves it: it
// leaves the bed cell, gathers in the top cell, and the column keeps its mass: its mean over
// the depth stays 1.
TEST(WaterQualityBatch, RisingComponentKeepsTheMassOfItsColumn) {
    ProjectDir project;
    write_example("channel", "F 2  WQM\nF 50 1\nQ 0 0 tracer\nQ 5 0 0 -0.01\n"
                             "G 18 2 21 2 7 2 6 0 1.0 -1.0 0.5\nF 33 1.0 10\nK 1 5 10000\n");
    // The mean over the depth, the bed cell and the top cell of column (12, 4).
    write_file("timei", "O 0 3\nL 12 4 0 0\nq 12 4 2 0\nq 12 4 6 0\nM 0 1.0 1.0\nM 1000 1.0 1.0\n");
    ASSERT_EQ(run_noruk_batch(), 0) << read_file("stderr.txt");
    const std::vector<std::string> rows = lines_of(read_file("timeo"));
    ASSERT_EQ(rows.size(), 5u) << read_file("timeo");
    for (const std::string& row : rows) {
        double time = NAN, mean = NAN, bed = NAN, top = NAN;
        ASSERT_EQ(std::sscanf(row.c_str(), "%lf %lf %lf %lf", &time, &mean, &bed, &top), 4) << row;
        EXPECT_NEAR(mean, 1.0, 1e-3) << row;
        EXPECT_LT(bed, 1.0) << row;
        EXPECT_GT(top, 1.0) << row;
    }
}

// A reaction on a component beyond those of F 50 enters no equation: the run says so, on
// standard error and in the log, and the components it has are computed as without it.
TEST(WaterQualityBatch, ReactionOfAComponentNotInTheRunIsReported) {
    ProjectDir project;
    write_example("channel", "F 2  WQM\nF 50 1\nQ 2 3 0 -0.5\nG 17 1 1 2 7 2 6 0 1.0\n"
                             "F 33 1e-20 300\nF 48 10\nG 24 1 q 5 0\n");
    ASSERT_EQ(run_noruk_batch(), 0) << read_file("stderr.txt");
    const std::string notice = "Water-quality reaction Q 2 3 names component 3, but F 50 gives 1 "
                               "components: the reaction is not applied";
    EXPECT_NE(read_file("stderr.txt").find(notice), std::string::npos) << read_file("stderr.txt");
    EXPECT_TRUE(log_holds(notice));
    for (double value :
         vtk_block_values(read_file("ParaView3.vtk"), "Water_Quality_5_component_0")) {
        EXPECT_NEAR(value, 1.0, 1e-6);
    }
}

// The flow and the water-quality loop of one round of F 2 write into the one timeo, each the
// points of its own letters: a transient flow of K 1 = 4 steps of 1 s writes a line as each
// step begins (0 to 3 s, the speed u of a cell in mid-channel), the loop a line after each of
// its steps (1 to 4 s, a conservative tracer that fills the channel at 1 and is fed at 1). The
// second computation of a round adds its lines to the first's, whichever comes first; a second
// round (F 20 2) begins the file afresh, so that it holds the last round, as result does.
TEST(WaterQualityBatch, FlowAndComponentsOfOneRoundShareTimeo) {
    struct Case {
        const char* steps;
        int rounds;
        bool flowfirst;
    } cases[] = {{"WQ", 1, true}, {"WQ", 2, true}, {"QW", 1, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("F 2 ") + c.steps + ", F 20 " + std::to_string(c.rounds));
        ProjectDir project;
        write_example("channel",
                      std::string("F 2  ") + c.steps + "\nF 20 " + std::to_string(c.rounds) +
                          "\nF 50 1\nQ 0 0 tracer\n"
                          "G 18 2 21 2 7 2 6 0 1.0 -1.0 0.5\nF 33 1.0 10\nK 1 4 10000\n");
        write_file("timei", "O 0 2\nu 11 4 4\nq 11 4 4 0\nM 0 1.0 1.0\nM 1000 1.0 1.0\n");
        ASSERT_EQ(run_noruk_batch(), 0) << read_file("stderr.txt");
        const std::vector<std::string> rows = lines_of(read_file("timeo"));
        ASSERT_EQ(rows.size(), 8u) << read_file("timeo");
        for (std::size_t r = 0; r < rows.size(); r++) {
            const bool flowrow = (r < 4) == c.flowfirst;
            const std::size_t n = r % 4;
            double time = NAN;
            double value = NAN;
            double more = NAN;
            ASSERT_EQ(std::sscanf(rows[r].c_str(), "%lf %lf %lf", &time, &value, &more), 2)
                << rows[r];
            if (flowrow) {
                // 1.5 m3/s through 3 m by about 1 m: 0.5 m/s on average, more in mid-channel
                // than at the banks and the bed.
                EXPECT_DOUBLE_EQ(time, static_cast<double>(n)) << rows[r];
                EXPECT_GT(value, 0.4) << rows[r];
                EXPECT_LT(value, 0.8) << rows[r];
            } else {
                EXPECT_DOUBLE_EQ(time, static_cast<double>(n + 1)) << rows[r];
                EXPECT_NEAR(value, 1.0, 1e-6) << rows[r];
            }
        }
    }
}

namespace {

// A flow that still stores water when the loop takes it over: a transient flow of the example
// channel whose level moves by continuity (F 36 1) under a discharge that changes over the run,
// so that at its end its inflow and outflow differ.
struct StoringFlow {
    const char* name;
    const char* hydrograph; // I rows of timei: the inflow discharge from 0 s to 30 s
};

void PrintTo(const StoringFlow& flow, std::ostream* out) {
    *out << flow.name;
}

class WaterQualityStoringFlow : public testing::TestWithParam<StoringFlow> {};

// Levels of the example channel's grid lines, shares of the depth (G 3).
constexpr double LEVEL_SHARES[LAYERS - 1] = {0.0, 0.10, 0.30, 0.55, 0.80, 1.0};
constexpr int COMPONENTS = 2;
constexpr const char* COMPONENT_BLOCKS[COMPONENTS] = {"Water_Quality_2_tracer",
                                                      "Water_Quality_2_salt"};
// Inflow concentrations of the two components.
constexpr double FED_AT[COMPONENTS] = {1.0, 2.0};
constexpr int WQ_STEPS = 20;
constexpr double WQ_STEP = 0.4; // s

} // namespace

// The loop carries its components on the flow left behind, on the grid of the flow's last
// level: it moves no level itself, so the old time level and the storage term belong to the
// same cells. A flow left by a rising or falling discharge under the level by continuity still
// fills or drains the reach, though: its face fluxes differ in and out of a cell by the water
// the cell would store, (F_in - F_out) / rho per second. The loop keeps the concentration of
// the water that flows in, as transport in cells whose water grows by that net inflow; on the
// cells of the grid, which do not grow, the mass of a component therefore changes by what came
// in and went out through the ends less, in every step, sum over the cells
// c_P (F_out - F_in)_P dt / rho, the share of the stored water. Two conservative components,
// fed at 1 and 2 from the second step into an empty reach, stay between 0 and their inflow
// concentration (counted as mass on the grid's cells, the stored water would concentrate them)
// and balance so. Everything is recomputed from the files the runs wrote: the face fluxes of
// `result`, the cells of `koosurf` and G 3, the concentrations of the numbered VTK files of
// every step.
TEST_P(WaterQualityStoringFlow, MassFollowsTheFluxesLessTheStoredWater) {
    const StoringFlow& flow = GetParam();
    ProjectDir project;
    copy_example("channel", "F 2  WM\nF 33 0.4 10\nF 36 1\nK 1 75 10000\nF 48 0\n");
    write_file("timei", flow.hydrograph);
    ASSERT_EQ(run_noruk_batch(), 0) << read_file("stderr.txt");
    const ResultFile result = read_result_file();
    const SurfaceGrid grid = read_koosurf();
    ASSERT_EQ(result.xnumber, POINTS_I - 1);
    // The components on that flow and grid, read back (X, R); a results file at the start of
    // every step and one at the end.
    write_file("control",
               changed_control(read_file("control"),
                               {"F 2  XRQM", "K 1 " + std::to_string(WQ_STEPS) + " 10000",
                                "F 48 10", "P 10 1", "F 50 2", "+Q 0 0 tracer", "+Q 0 1 salt",
                                "+G 17 1 1 2 7 2 6 0 1.0", "+G 17 1 1 2 7 2 6 1 2.0",
                                "G 24 2 q 2 0 q 2 1"}));
    ASSERT_EQ(run_noruk_batch(), 0) << read_file("stderr.txt");

    const int X = POINTS_I - 1, Y = POINTS_J - 1, Z = LAYERS - 1;
    auto cell = [](int i, int j, int k) {
        return static_cast<std::size_t>(((k - 1) * POINTS_J + (j - 1)) * POINTS_I + (i - 1));
    };
    // Water volume (m3) and net outflow (m3/s) of every cell.
    std::vector<double> volume(POINTS_I * POINTS_J * LAYERS, 0.0);
    std::vector<double> outflow(volume.size(), 0.0);
    for (int i = 2; i <= X; i++) {
        for (int j = 2; j <= Y; j++) {
            double depth = 0.0;
            for (int p = i - 1; p <= i; p++) {
                for (int q = j - 1; q <= j; q++) {
                    depth += 0.25 * (grid.at({p, q}).level - grid.at({p, q}).bed);
                }
            }
            for (int k = 2; k <= Z; k++) {
                volume[cell(i, j, k)] = column_plan_area(grid, i - 1, j - 1) * depth *
                                        (LEVEL_SHARES[k - 1] - LEVEL_SHARES[k - 2]);
                outflow[cell(i, j, k)] =
                    (result.at(i, j, k, RES_F1) - result.at(i - 1, j, k, RES_F1) +
                     result.at(i, j, k, RES_F2) - result.at(i, j - 1, k, RES_F2) +
                     result.at(i, j, k, RES_F3) - result.at(i, j, k - 1, RES_F3)) /
                    1000.0;
            }
        }
    }
    // The flow stores (or gives up) at least a tenth of its inflow: the row shows the case.
    const double qin = section_discharge(result, 1);
    const double qout = section_discharge(result, X);
    ASSERT_GT(std::fabs(qin - qout), 0.1 * qin) << qin << " in, " << qout << " out";

    for (int n = 0; n < COMPONENTS; n++) {
        SCOPED_TRACE(COMPONENT_BLOCKS[n]);
        std::vector<std::vector<double>> fields;
        for (int s = 0; s <= WQ_STEPS; s++) {
            char name[32];
            std::snprintf(name, sizeof name, "pav3_%05d.vtk", s);
            fields.push_back(vtk_block_values(read_file(name), COMPONENT_BLOCKS[n]));
            ASSERT_EQ(fields.back().size(), volume.size()) << name;
        }
        double fed = 0.0;
        double defect = 0.0;
        double stored = 0.0;
        for (int s = 0; s < WQ_STEPS; s++) {
            const std::vector<double>& before = fields[s];
            const std::vector<double>& after = fields[s + 1];
            // Implicit Euler: the inflow at the value its ghost cells held through the step,
            // the outflow and the stored water at the concentrations the step ends with.
            double through = 0.0;
            for (int j = 2; j <= Y; j++) {
                for (int k = 2; k <= Z; k++) {
                    through += result.at(1, j, k, RES_F1) / 1000.0 * before[cell(1, j, k)] -
                               result.at(X, j, k, RES_F1) / 1000.0 * after[cell(X, j, k)];
                }
            }
            double change = 0.0;
            double share = 0.0;
            for (int i = 2; i <= X; i++) {
                for (int j = 2; j <= Y; j++) {
                    for (int k = 2; k <= Z; k++) {
                        const std::size_t c = cell(i, j, k);
                        // The water that comes in brings no more than the inflow concentration:
                        // the stored share does not concentrate it (six digits in the file).
                        EXPECT_LE(after[c], FED_AT[n] * (1.0 + 1e-5)) << i << " " << j << " " << k;
                        EXPECT_GE(after[c], 0.0) << i << " " << j << " " << k;
                        change += (after[c] - before[c]) * volume[c];
                        share += after[c] * outflow[c];
                    }
                }
            }
            fed += std::fabs(through) * WQ_STEP;
            defect += change - through * WQ_STEP;
            stored += share * WQ_STEP;
        }
        // The row carries a stored share of a few per cent of what came in.
        EXPECT_GT(std::fabs(stored), 0.02 * fed);
        // Six significant digits of every concentration in the VTK files and levels of 1e-6 m
        // round the balance by some 1e-5 of what came in; the identity itself is exact.
        EXPECT_NEAR(defect, stored, 1e-3 * fed) << "fed " << fed;
    }
}

INSTANTIATE_TEST_SUITE_P(LevelByContinuity, WaterQualityStoringFlow,
                         testing::Values(StoringFlow{"rising discharge, the reach fills",
                                                     "I 0 1.5 -1 -1 -1\nI 30 3.0 -1 -1 -1\n"},
                                         StoringFlow{"falling discharge, the reach drains",
                                                     "I 0 1.5 -1 -1 -1\nI 30 0.75 -1 -1 -1\n"}),
                         [](const testing::TestParamInfo<StoringFlow>& info) {
                             return info.index == 0 ? std::string("Rising")
                                                    : std::string("Falling");
                         });

// One timei that holds a hydrograph in I rows and the inflow of a component in M rows between
// them, as a river engineer gives both: the flow takes its discharges from the I rows alone
// (1.5 m3/s at 0 s, 2.2 m3/s from 10 s on) and the water-quality loop its inflow from the M
// rows alone (a conservative tracer at 1.0 throughout), whatever rows of the other kind lie
// between. Read from the files the run wrote: the discharges at the two ends from the face
// fluxes of `result`, the tracer of the first cell behind the inflow from timeo, which under
// implicit upwind transport approaches its inflow by the factor 1 / (1 + U dt / dx) a step.
TEST(WaterQualityBatch, MixedTimeiFeedsFlowAndComponentsFromTheirOwnRows) {
    ProjectDir project;
    write_example("channel", "F 2  WQM\nF 50 1\nQ 0 0 tracer\nF 33 1.0 10\nK 1 30 10000\n");
    write_file("timei", "O 0 1\nq 2 4 3 0\n"
                        "I 0 1.5 1.5 -1 -1\n"
                        "M 0 1.0 1.0\n"
                        "I 10 2.2 2.2 -1 -1\n"
                        "M 25 1.0 1.0\n"
                        "I 1000 2.2 2.2 -1 -1\n"
                        "M 1000 1.0 1.0\n");
    ASSERT_EQ(run_noruk_batch(), 0) << read_file("stderr.txt");

    const ResultFile result = read_result_file();
    ASSERT_EQ(result.xnumber, POINTS_I - 1);
    // Both ends at the discharge of the I rows at 30 s: 2.2 m3/s.
    EXPECT_NEAR(section_discharge(result, 1), 2.2, 0.02 * 2.2);
    EXPECT_NEAR(section_discharge(result, result.xnumber), 2.2, 0.02 * 2.2);

    const std::vector<std::string> rows = lines_of(read_file("timeo"));
    ASSERT_EQ(rows.size(), 30u) << read_file("timeo");
    double previous = 0.0;
    for (const std::string& row : rows) {
        double time = NAN;
        double tracer = NAN;
        ASSERT_EQ(std::sscanf(row.c_str(), "%lf %lf", &time, &tracer), 2) << row;
        // Fed at 1.0 at every step, the cell only rises towards it.
        EXPECT_LE(tracer, 1.0 + 1e-9) << row;
        EXPECT_GE(tracer, previous - 1e-9) << row;
        if (time >= 15.0) {
            EXPECT_NEAR(tracer, 1.0, 0.01) << row;
        }
        previous = tracer;
    }
}
