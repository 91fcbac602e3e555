// Groynes, each a wall over half a channel's width and the whole depth on the faces between two
// cross-sections (W 4 dir 1).
//
// First across half of the example channel (21 cross-sections, 1.5 m3/s in a channel 3 m wide
// and 1 m deep): the three cells j = 2..4 beside the right bank, on every face along the reach
// and from either cell of the face: the high-side face of the upstream cell (W 4 1 -1 n)
// and the low-side face of the downstream cell (W 4 1 1 n+1) are one face. With the settings of
// the example (point solver, K 3 0.9 for the velocities) the run converges to F 211 within its
// iteration limit, both descriptions give one flow, every section carries the discharge and no
// water passes the groyne. Every figure is recomputed from the `result` the runs wrote.
#include "support/project.h"
#include "support/resultfile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ostream>
#include <string>

namespace {

constexpr double DISCHARGE = 1.5;     // m3/s, the G 7 records of the example
constexpr double DENSITY = 1000.0;    // kg/m3: the face fluxes of `result` are mass fluxes
constexpr long ITERATION_LIMIT = 500; // K 1 of the example

// The iteration count in the head line of `result` ("..., iter = N"); 0 when missing.
long result_iterations(const std::string& directory) {
    const std::string text = read_file(directory + "/result");
    const std::size_t at = text.find("iter = ");
    return at == std::string::npos ? 0 : std::stol(text.substr(at + 7));
}

std::string groyne(int posneg, int node) {
    char line[64];
    std::snprintf(line, sizeof line, "+W 4 1 %d %d 2 4 2 6", posneg, node);
    return line;
}

// Runs the channel with the groyne in its own directory; the run must end converged.
ResultFile converged_run(const std::string& directory, const std::string& wall) {
    EXPECT_EQ(run_channel_in(directory, wall), 0) << read_file(directory + "/stderr.txt");
    const std::string said = read_file(directory + "/stderr.txt");
    EXPECT_EQ(said.find("Not converged"), std::string::npos) << wall << ": " << said;
    EXPECT_GT(result_iterations(directory), 0) << wall;
    EXPECT_LT(result_iterations(directory), ITERATION_LIMIT) << wall;
    return read_result_file(directory + "/result");
}

class GroyneFaceConvergence : public ::testing::TestWithParam<int> {};

// Face n|n+1 (n the upstream cross-section). The converged iteration leaves each cell's
// continuity defect at F 211 (1e-4) of the inflow; summed over the 25 cells of a section
// that stays well within a thousandth of the discharge. The groyne's faces are closed exactly.
// The two descriptions flag the same faces of the same cells, so their flows agree to the
// digits `result` prints.
TEST_P(GroyneFaceConvergence, ConvergeToOneFlowFromEitherCell) {
    ProjectDir project;
    const int n = GetParam();
    const ResultFile high = converged_run("high", groyne(-1, n));
    const ResultFile low = converged_run("low", groyne(1, n + 1));
    ASSERT_EQ(high.xnumber, 21);
    ASSERT_EQ(low.nodes.size(), high.nodes.size());

    for (const ResultFile* result : {&high, &low}) {
        for (int i = 1; i <= result->xnumber; i++) {
            EXPECT_NEAR(section_discharge(*result, i), DISCHARGE, 1e-3 * DISCHARGE)
                << "face " << n << "|" << n + 1 << ", section " << i;
        }
        double gap = 0.0; // m3/s through the open half beside the groyne
        for (int k = 2; k <= result->znumber; k++) {
            for (int j = 2; j <= 4; j++) {
                EXPECT_EQ(result->at(n, j, k, RES_F1), 0.0) << "groyne face j " << j << " k " << k;
            }
            for (int j = 5; j <= result->ynumber; j++) {
                gap += result->at(n, j, k, RES_F1) / DENSITY;
            }
        }
        EXPECT_NEAR(gap, DISCHARGE, 1e-3 * DISCHARGE);
    }

    double speed = 0.0; // m/s, the largest speed of the flow
    for (const auto& [cell, values] : high.nodes) {
        speed = std::max(speed, std::hypot(values[RES_U], values[RES_V]));
    }
    for (const auto& [cell, values] : high.nodes) {
        const auto& other = low.nodes.at(cell);
        for (ResultColumn column : {RES_U, RES_V, RES_W}) {
            EXPECT_NEAR(values[column], other[column], 1e-6 * speed)
                << "cell " << std::get<0>(cell) << " " << std::get<1>(cell) << " "
                << std::get<2>(cell);
        }
    }
}

// Every face from the third cross-section to the nineteenth. On the faces 19|20 the groyne
// leaves two cells before the outflow end: the corner cell under the surface beside the bank
// takes its water from the cell downstream of it and from below, and the flux between the two
// turns round while the iteration seeks the eddy.
INSTANTIATE_TEST_SUITE_P(Reach, GroyneFaceConvergence, ::testing::Range(3, 20),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return "Face" + std::to_string(info.param) + "To" +
                                    std::to_string(info.param + 1);
                         });

// Other layouts whose corner cells are fed from downstream: two groynes from one bank two cells
// apart, the two cells between them closed upstream and downstream as the last two cells behind
// a groyne on the faces 19|20 are (from the right bank on the high sides of their upstream
// cells, from the left bank on the low sides of their downstream cells), and groynes of other
// lengths and from the other bank on the faces 19|20. Each run converges to F 211 within K 1,
// every section carries the discharge, and no water passes a groyne.
struct GroyneLayout {
    const char* name;
    const char* records; // W 4 records, one a line
    struct Closed {
        int face; // the i-face n|n+1 of the groyne
        int j1, j2;
    } closed[2];
    int groynes;
};

void PrintTo(const GroyneLayout& layout, std::ostream* out) {
    *out << layout.name;
}

class GroyneLayoutConvergence : public ::testing::TestWithParam<GroyneLayout> {};

TEST_P(GroyneLayoutConvergence, CarriesTheDischargePastTheGroynes) {
    ProjectDir project;
    const GroyneLayout& layout = GetParam();
    const ResultFile result = converged_run("layout", layout.records);
    ASSERT_EQ(result.xnumber, 21);
    for (int i = 1; i <= result.xnumber; i++) {
        EXPECT_NEAR(section_discharge(result, i), DISCHARGE, 1e-3 * DISCHARGE) << "section " << i;
    }
    for (int n = 0; n < layout.groynes; n++) {
        const GroyneLayout::Closed& wall = layout.closed[n];
        for (int j = wall.j1; j <= wall.j2; j++) {
            for (int k = 2; k <= result.znumber; k++) {
                EXPECT_EQ(result.at(wall.face, j, k, RES_F1), 0.0)
                    << "face " << wall.face << " j " << j << " k " << k;
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Layouts, GroyneLayoutConvergence,
    ::testing::Values(
        GroyneLayout{"TwoCellsApart",
                     "+W 4 1 -1 10 2 4 2 6\n+W 4 1 -1 12 2 4 2 6",
                     {{10, 2, 4}, {12, 2, 4}},
                     2},
        GroyneLayout{"TwoCellsApartLeftBankLowSide",
                     "+W 4 1 1 6 5 7 2 6\n+W 4 1 1 8 5 7 2 6",
                     {{5, 5, 7}, {7, 5, 7}},
                     2},
        GroyneLayout{"ShortBeforeTheOutflow", "+W 4 1 -1 19 2 3 2 6", {{19, 2, 3}}, 1},
        GroyneLayout{"LeftBankBeforeTheOutflow", "+W 4 1 -1 19 5 7 2 6", {{19, 5, 7}}, 1}),
    [](const ::testing::TestParamInfo<GroyneLayout>& info) {
        return std::string(info.param.name);
    });

// The relaxation belongs to the iteration, not to the flow it converges to: the groyne on the
// faces 19|20 with the velocities relaxed by 0.9 (the example's K 3) and by 0.5 meets one flow.
// Each run stops at a largest residual of F 211 (1e-4 of its scale); two such iterates of one
// flow differ by about a hundred-thousandth of the largest speed, within a ten-thousandth.
TEST(GroyneRelaxation, ConvergedFlowDoesNotDependOnIt) {
    ProjectDir project;
    const std::string wall = groyne(-1, 19);
    const ResultFile fast = converged_run("fast", wall);
    const ResultFile slow = converged_run("slow", wall + "\nK 3 0.5 0.5 0.5 0.2 0.9 0.7");
    ASSERT_EQ(slow.nodes.size(), fast.nodes.size());
    double speed = 0.0; // m/s
    for (const auto& [cell, values] : fast.nodes) {
        speed = std::max(speed, std::hypot(values[RES_U], values[RES_V]));
    }
    for (const auto& [cell, values] : fast.nodes) {
        for (ResultColumn column : {RES_U, RES_V, RES_W}) {
            EXPECT_NEAR(slow.nodes.at(cell)[column], values[column], 1e-4 * speed)
                << "cell " << std::get<0>(cell) << " " << std::get<1>(cell) << " "
                << std::get<2>(cell);
        }
    }
}

// The groyne on the faces between cross-sections 10 and 11 in chunks (F 206): a chunk's point
// sweeps take their neighbours beyond its ends from the pass before, so the path of the
// iteration differs with the chunk count, but not its end. Each converges to the serial flow,
// within F 211 (1e-4) of the largest speed.
class GroyneChunkConvergence : public ::testing::TestWithParam<int> {};

TEST_P(GroyneChunkConvergence, ConvergesToTheSerialFlow) {
    ProjectDir project;
    const std::string wall = groyne(-1, 10);
    const ResultFile serial = converged_run("serial", wall);
    const ResultFile chunked =
        converged_run("chunked", wall + "\nF 206 " + std::to_string(GetParam()));
    ASSERT_EQ(chunked.nodes.size(), serial.nodes.size());
    double speed = 0.0; // m/s
    for (const auto& [cell, values] : serial.nodes) {
        speed = std::max(speed, std::hypot(values[RES_U], values[RES_V]));
    }
    for (const auto& [cell, values] : serial.nodes) {
        for (ResultColumn column : {RES_U, RES_V, RES_W}) {
            EXPECT_NEAR(chunked.nodes.at(cell)[column], values[column], 1e-4 * speed)
                << "cell " << std::get<0>(cell) << " " << std::get<1>(cell) << " "
                << std::get<2>(cell);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Chunks, GroyneChunkConvergence, ::testing::Values(1, 2, 3, 4),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return "Chunks" + std::to_string(info.param);
                         });

// Then on rivers: the meandering reach of examples/meander made smaller by its own script
// (make_meander.py --grid 61 11 6: 3000 cells over the same 2 km, channel 30 m wide between
// floodplains, the channel cells j = 6, 7 and its bank slopes j = 5, 8), and a reach of other
// bends and size (three bends of 90 degrees at a radius of 80 m over 1.5 km, 71 x 13 grid lines,
// the channel cells j = 6..9), each with the river settings its script writes (column solver,
// periodic surface update). A groyne from either bank across half the channel, in the bends
// and between them, on the high side of its upstream cell or the low side of its downstream
// one, and two cells before the outflow end: the flood of 150 m3/s converges to F 211 within
// K 1 under its settled surface, every section carries it, and none of it passes the groyne.
struct RiverGroyne {
    const char* name;
    const char* grid; // make_meander.py options
    int posneg;       // of W 4
    int node;         // the cross-section of the record
    int j1, j2;       // the cells across the channel that the groyne closes
};

void PrintTo(const RiverGroyne& g, std::ostream* out) {
    *out << g.name;
}

constexpr double FLOOD = 150.0;         // m3/s, the discharge both scripts' reaches carry
constexpr long RIVER_ITERATIONS = 3000; // K 1 of both scripts' control

class RiverGroyneConvergence : public ::testing::TestWithParam<RiverGroyne> {};

TEST_P(RiverGroyneConvergence, CarriesTheFloodPastTheGroyne) {
    ProjectDir project;
    const RiverGroyne& g = GetParam();
    const std::string script = std::string(NORUK_SOURCE_DIR) + "/examples/meander/make_meander.py";
    ASSERT_EQ(run_command("python3 " + script + " " + g.grid + " --out reach > /dev/null"), 0);
    char wall[64];
    std::snprintf(wall, sizeof wall, "+W 4 1 %d %d %d %d 2 6", g.posneg, g.node, g.j1, g.j2);
    write_file("reach/control", changed_control(read_file("reach/control"), {wall}));
    ASSERT_EQ(run_noruk_batch_in("reach"), 0) << read_file("reach/stderr.txt");
    const std::string said = read_file("reach/stderr.txt");
    EXPECT_EQ(said.find("Not converged"), std::string::npos) << said;
    EXPECT_GT(result_iterations("reach"), 0);
    EXPECT_LT(result_iterations("reach"), RIVER_ITERATIONS);

    const ResultFile result = read_result_file("reach/result");
    ASSERT_GT(result.xnumber, 0);
    for (int i = 1; i <= result.xnumber; i++) {
        EXPECT_NEAR(section_discharge(result, i), FLOOD, 1e-3 * FLOOD) << "section " << i;
    }
    const int face = g.posneg == -1 ? g.node : g.node - 1; // the flux of the face's lower cell
    for (int j = g.j1; j <= g.j2; j++) {
        for (int k = 2; k <= result.znumber; k++) {
            EXPECT_EQ(result.at(face, j, k, RES_F1), 0.0) << "groyne face j " << j << " k " << k;
        }
    }
}

const char* const BUNDLED = "--grid 61 11 6";
const char* const OWN = "--grid 71 13 6 --bends 3 --radius 80 --bend-angle 90 --length 1500";

INSTANTIATE_TEST_SUITE_P(
    Reaches, RiverGroyneConvergence,
    ::testing::Values(RiverGroyne{"BundledRightBank", BUNDLED, -1, 12, 5, 6},
                      RiverGroyne{"BundledRightBankLowSide", BUNDLED, 1, 30, 5, 6},
                      RiverGroyne{"BundledLeftBank", BUNDLED, -1, 45, 7, 8},
                      RiverGroyne{"OwnRightBank", OWN, -1, 15, 6, 7},
                      RiverGroyne{"OwnBend", OWN, -1, 35, 6, 7},
                      RiverGroyne{"OwnLeftBankLowSide", OWN, 1, 56, 8, 9},
                      RiverGroyne{"BundledBeforeTheOutflow", BUNDLED, -1, 59, 5, 6},
                      RiverGroyne{"OwnBeforeTheOutflowLowSide", OWN, 1, 70, 8, 9}),
    [](const ::testing::TestParamInfo<RiverGroyne>& info) { return std::string(info.param.name); });

} // namespace
