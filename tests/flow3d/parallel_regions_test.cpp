// The parallel regions of the flow iteration (F 206 > 0): which steps run as chunk kernels and
// which the G 50 switches send back to their serial routines (on recording stand-ins); the
// chunked equation blocks against the serial ones on the real routines; and converged flows of
// the example channel and of straight, skewed and two-block channels with 1, 2, 3 and more
// chunks than cross-sections against the serial flow.
#include "common/arrays.h"
#include "common/constants.h"
#include "common/control.h"
#include "common/equation.h"
#include "common/grid.h"
#include "common/runstate.h"
#include "equations/equations.h"
#include "fakeflow.h"
#include "flow3d/flow3d.h"
#include "flow3d/iteration.h"
#include "setup/setup.h"
#include "support/calllog.h"
#include "support/channelflow.h"
#include "support/fixture.h"
#include "support/project.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <set>
#include <string>
#include <vector>

namespace {

double converged(int, long, int) {
    return 1e-5;
}

// ---- Which routine runs each step ----

// The calls of one step: its serial routine, or its chunk kernel once per chunk (every thread
// of the team calls it, also with an empty chunk) followed by the whole-grid clean-up.
std::vector<std::string> step(bool chunked, int chunks, const std::string& serial,
                              const std::string& kernel, const std::string& cleanup = "") {
    if (!chunked) {
        return {serial};
    }
    std::vector<std::string> calls(chunks, kernel);
    if (!cleanup.empty()) {
        calls.push_back(cleanup);
    }
    return calls;
}

void append(std::vector<std::string>& sequence, const std::vector<std::string>& calls) {
    sequence.insert(sequence.end(), calls.begin(), calls.end());
}

struct SwitchCase {
    const char* name;
    int chunks;
    std::set<int> switches; // entries of G 50 set to 1
    std::function<void()> settings;
    // Wall-law calls of each velocity equation and of k and epsilon; empty: the standard laws,
    // in chunks unless the third switch is set.
    std::vector<std::string> momentumwalls;
    std::vector<std::string> turbulencewalls;
};

// One inner iteration of the k-epsilon model from the momentum head to the end of epsilon,
// with the default schemes (power law) and solvers (point Gauss-Seidel; p' five sweeps).
std::vector<std::string> inner_iteration(const SwitchCase& c) {
    const int n = c.chunks;
    auto chunked = [&c](int serialswitch) {
        return c.chunks > 0 && c.switches.count(serialswitch) == 0;
    };
    const std::vector<std::string> standardwalls =
        step(chunked(SERIAL_WALL_LAWS), n, "wall_laws", "wall_lawsOpenMP");
    const std::vector<std::string> coefficients =
        step(chunked(SERIAL_COEFFICIENTS), n, "coeffe_powerlaw", "coeffe_powerlawOpenMP");
    std::vector<std::string> calls = {"diffusivity"};
    append(calls, coefficients);
    for (int eq = EQ_U; eq <= EQ_W; eq++) {
        append(calls, c.momentumwalls.empty() ? standardwalls : c.momentumwalls);
        append(calls, {"pressure_source", "Residual", "WaterGaussSeidel"});
    }
    append(calls,
           step(chunked(SERIAL_FACE_FLUXES), n, "rhiechow", "rhiechowOpenMP", "rhiechow_closure"));
    append(calls,
           step(chunked(SERIAL_PCORR_COEFFICIENTS), n, "pcorr_coeffe", "pcorr_coeffeOpenMP"));
    calls.push_back("Residual");
    append(calls, std::vector<std::string>(5, "WaterGaussSeidel"));
    append(calls, step(chunked(SERIAL_FLUX_CORRECTION), n, "fluxcorrect", "fluxcorrectOpenMP",
                       "fluxcorrect_closure"));
    for (int eq = EQ_KINEN; eq <= EQ_EPSILON; eq++) {
        calls.push_back("diffusivity");
        append(calls, coefficients);
        append(calls, step(chunked(SERIAL_TURBULENCE_SOURCES), n, "turb3d", "turb3dOpenMP"));
        append(calls, c.turbulencewalls.empty() ? standardwalls : c.turbulencewalls);
        append(calls, {"Residual", "WaterGaussSeidel"});
    }
    return calls;
}

const SwitchCase SWITCH_CASES[] = {
    {"F 206 = 0: every step serial, whatever G 50", 0, {}, nullptr, {}, {}},
    {"F 206 = 3 with no switch: every step in chunks", 3, {}, nullptr, {}, {}},
    {"second switch: coefficients serial", 3, {SERIAL_COEFFICIENTS}, nullptr, {}, {}},
    {"third switch: wall laws serial", 3, {SERIAL_WALL_LAWS}, nullptr, {}, {}},
    {"fourth switch: face fluxes serial, without the clean-up of the loop",
     3,
     {SERIAL_FACE_FLUXES},
     nullptr,
     {},
     {}},
    {"fifth switch: flux correction serial, without the clean-up of the loop",
     3,
     {SERIAL_FLUX_CORRECTION},
     nullptr,
     {},
     {}},
    {"sixth switch: turbulence sources serial", 3, {SERIAL_TURBULENCE_SOURCES}, nullptr, {}, {}},
    {"seventh switch: pressure-correction coefficients serial",
     3,
     {SERIAL_PCORR_COEFFICIENTS},
     nullptr,
     {},
     {}},
    {"all six switches: the serial sequence",
     3,
     {SERIAL_COEFFICIENTS, SERIAL_WALL_LAWS, SERIAL_FACE_FLUXES, SERIAL_FLUX_CORRECTION,
      SERIAL_TURBULENCE_SOURCES, SERIAL_PCORR_COEFFICIENTS},
     nullptr,
     {},
     {}},
    {"first and eighth to tenth switches play no part",
     3,
     {},
     [] { intlist[0] = intlist[7] = intlist[8] = intlist[9] = 1; },
     {},
     {}},
    // 5 cross-sections in 7 chunks: the first six are empty, and their threads still call the
    // kernels.
    {"more chunks than cross-sections: one call per thread", 7, {}, nullptr, {}, {}},
    {"F 15 = 1: velocities serial, k and epsilon by the wall-distance law once",
     3,
     {},
     [] { walltype = 1; },
     {"wall_mdist"},
     {"wall_mdist"}},
    {"F 15 = 1 with F 120: plug-in for the velocities only",
     3,
     {},
     [] {
         walltype = 1;
         nearboundswitch = 1;
     },
     {"wall_laws_dll"},
     {"wall_mdist"}},
    {"F 120 in chunks: the built-in wall laws", 3, {}, [] { nearboundswitch = 1; }, {}, {}},
    {"F 120 with the third switch: the plug-in serially",
     3,
     {SERIAL_WALL_LAWS},
     [] { nearboundswitch = 1; },
     {"wall_laws_dll"},
     {"wall_laws_dll"}},
    {"F 228 with F 15 = 1: velocities serial, k and epsilon per chunk",
     3,
     {},
     [] {
         walllaw2 = 1;
         walltype = 1;
     },
     {"wall_laws2"},
     {"wall_laws2", "wall_laws2", "wall_laws2"}},
};

class SerialSwitches : public ::testing::TestWithParam<SwitchCase> {};

TEST_P(SerialSwitches, StepsRunInChunksOrSerially) {
    ProjectDir project;
    const SwitchCase& c = GetParam();
    install_fake_flow({converged, nullptr});
    NumChunks = c.chunks;
    for (const int n : c.switches) {
        intlist[n] = 1;
    }
    if (c.chunks == 0) {
        for (int n = 0; n < INTLIST_SIZE; n++) {
            intlist[n] = 1;
        }
    }
    if (c.settings) {
        c.settings();
    }
    WaterSolve();
    ASSERT_EQ(get_statustext(), "Solution converged  ");
    std::vector<std::string> expected = inner_iteration(c);
    expected.push_back("writeres");
    EXPECT_EQ(calls_between("diffusivity", "nothing"), expected);
}

INSTANTIATE_TEST_SUITE_P(ChunkedRegions, SerialSwitches, ::testing::ValuesIn(SWITCH_CASES));

// The chunk kernels of the scheme that K 6 selects: second-order upwind and QUICK only with
// the second-neighbour arrays, the power law for any other value.
TEST(ChunkedRegions, CoefficientKernelOfTheScheme) {
    struct Case {
        int scheme;
        bool secondneighbours;
        const char* kernel;
    } cases[] = {{0, true, "coeffe_powerlawOpenMP"},  {1, true, "coeffe_souOpenMP"},
                 {1, false, "coeffe_powerlawOpenMP"}, {2, false, "coeffe_scheme2OpenMP"},
                 {3, true, "coeffe_quickOpenMP"},     {3, false, "coeffe_powerlawOpenMP"},
                 {7, true, "coeffe_powerlawOpenMP"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kernel);
        ProjectDir project;
        clearpointers();
        install_fake_flow({converged, nullptr}, [&c] { F63switch = c.secondneighbours ? 1 : 0; });
        NumChunks = 2;
        scheme[EQ_EPSILON] = c.scheme;
        chunked_scheme_coefficients(EQ_EPSILON);
        EXPECT_EQ(recorded_calls(), (std::vector<std::string>{c.kernel, c.kernel}));
    }
}

// ---- The chunked blocks on the real routines ----

template <class Body> void each_cell(Body body) {
    for (int i = 0; i <= xnumber + 1; i++) {
        for (int j = 0; j <= ynumber + 1; j++) {
            for (int k = 0; k <= znumber + 1; k++) {
                body(i, j, k);
            }
        }
    }
}

// Every value of the flow state: velocities, pressure, k, epsilon and face fluxes; and the
// largest mass imbalance of the last pressure correction with its cell (the sum of the
// imbalances adds in another order in chunks).
std::vector<double> flow_state() {
    std::vector<double> values;
    double*** fields[] = {xvel, yvel, zvel, pressure, kinen, epsilon, flow1, flow2, flow3};
    each_cell([&](int i, int j, int k) {
        for (double*** field : fields) {
            values.push_back(field[i][j][k]);
        }
    });
    values.insert(values.end(),
                  {continuity.largest, static_cast<double>(continuity.i),
                   static_cast<double>(continuity.j), static_cast<double>(continuity.k)});
    return values;
}

struct BlockFixture {
    const char* name;
    std::function<Channel()> channel;
    std::function<void()> parameters; // control values before the allocation (or nullptr)
};

// Three inner iterations of the k-epsilon flow from a disturbed start on the channel.
std::vector<double> three_iterations(const BlockFixture& fixture, int chunks,
                                     const std::set<int>& switches) {
    ProjectDir project;
    clearpointers();
    ChannelFlow flow;
    flow.channel = fixture.channel();
    // Line sweeps: the point Gauss-Seidel sweeps of a chunked run visit the cells in another
    // order, the line solver runs serially in both.
    flow.parameters = [&fixture] {
        pointsolver = 'N';
        if (fixture.parameters) {
            fixture.parameters();
        }
    };
    if (!set_up_channel_flow(flow)) {
        return {};
    }
    TurbulenceModel = 0;
    each_cell([](int i, int j, int k) {
        xvel[i][j][k] *= 1.0 + 0.05 * std::sin(i + 2.0 * j) * k;
        yvel[i][j][k] = 0.02 * std::cos(i + j + 2.0 * k);
        kinen[i][j][k] = 2e-3 * (1.0 + 0.3 * std::cos(i * j + k));
        epsilon[i][j][k] = 1e-4 * (1.0 + 0.2 * std::sin(i + j + k));
    });
    sbound();
    rhiechow();
    NumChunks = chunks;
    for (const int n : switches) {
        intlist[n] = 1;
    }
    pcorrection = f;
    for (int n = 1; n <= 3; n++) {
        inneriteration = n;
        sbound();
        if (!momentum_equations()) {
            ADD_FAILURE() << "the momentum block stopped";
            return {};
        }
        pressure_correction();
        kepsilon_equations();
        f = pcorrection;
    }
    return flow_state();
}

Channel long_straight_channel() {
    Channel channel = straight_channel();
    channel.xnumber = 9;
    return channel;
}

// The algebraic Reynolds-stress models (F 220) on the k-epsilon flow: the extra stresses of
// the first variant, or the three-dimensional variant with its stress components.
void algebraic_stresses(int option) {
    earsmoption = option;
    if (option >= 10) {
        nstress = EARSM3D_COMPONENTS; // as the control-file reader sets it
    }
}

// K 5 of the velocities, the pressure correction and k.
void block_correction(int variant) {
    for (int eq = EQ_U; eq <= EQ_KINEN; eq++) {
        blockcorr[eq] = variant;
    }
}

const BlockFixture BLOCK_FIXTURES[] = {
    {"straight", long_straight_channel, nullptr},
    {"skewed", skewed_channel, nullptr},
    // The production of k across the side joint of two blocks reaches cells of other chunks.
    {"two blocks", [] { return branched_channel(3); }, nullptr},
    // The faces next to the inflow and outflow copy their inner neighbours' fluxes.
    {"straight, end faces copied (F 174 third value 2)", long_straight_channel, [] { F174c = 2; }},
    // The stresses are computed per chunk inside the momentum block, with barriers between
    // the stresses and their divergence.
    {"skewed, extra stresses (F 220 = 1)", skewed_channel, [] { algebraic_stresses(1); }},
    {"skewed, three-dimensional stresses (F 220 = 10)", skewed_channel,
     [] { algebraic_stresses(10); }},
    // The block correction along i runs in the chunks, along j and k serially.
    {"straight, block correction along i (K 5 = 7)", long_straight_channel,
     [] { block_correction(7); }},
    {"two blocks, block correction along i, j and k (K 5 = 1)", [] { return branched_channel(3); },
     [] { block_correction(1); }},
};

class ChunkedBlocks : public ::testing::TestWithParam<BlockFixture> {};

// Each chunk kernel runs every cell through the same arithmetic as its serial routine, the
// whole-grid clean-ups follow the regions, and the line solver is serial: with 1, 2, 3 or more
// chunks than cross-sections, and with any one step sent back by its G 50 switch, the flow
// after three inner iterations equals the serial one to the bit.
TEST_P(ChunkedBlocks, EqualTheSerialBlocks) {
    const BlockFixture& fixture = GetParam();
    const std::vector<double> serial = three_iterations(fixture, 0, {});
    ASSERT_FALSE(serial.empty());
    const int sections = fixture.channel().xnumber - 1;
    for (const int chunks : {1, 2, 3, sections + 2}) {
        EXPECT_EQ(three_iterations(fixture, chunks, {}), serial) << chunks << " chunks";
    }
    for (int serialswitch = SERIAL_COEFFICIENTS; serialswitch <= SERIAL_PCORR_COEFFICIENTS;
         serialswitch++) {
        EXPECT_EQ(three_iterations(fixture, 3, {serialswitch}), serial)
            << "G 50 entry " << serialswitch;
    }
}

INSTANTIATE_TEST_SUITE_P(ChunkedRegions, ChunkedBlocks, ::testing::ValuesIn(BLOCK_FIXTURES));

// ---- Converged flows ----

// The converged state of a run, for the comparison of two runs: velocities against the
// largest speed component, pressures relative to one reference cell against their range, k and
// epsilon against their largest value.
struct Converged {
    std::vector<double> values[4]; // velocities, pressure differences, k, epsilon
    double scale[4] = {0.0, 0.0, 0.0, 0.0};
};

Converged converged_state() {
    Converged state;
    const double reference = pressure[xnumber][2][2];
    double lowest = 0.0;
    double highest = 0.0;
    for (int i = 2; i <= xnumber; i++) {
        for (int j = 2; j <= ynumber; j++) {
            for (int k = 2; k <= znumber; k++) {
                for (double*** velocity : {xvel, yvel, zvel}) {
                    state.values[0].push_back(velocity[i][j][k]);
                    state.scale[0] = std::max(state.scale[0], std::fabs(velocity[i][j][k]));
                }
                const double p = pressure[i][j][k] - reference;
                state.values[1].push_back(p);
                lowest = std::min(lowest, p);
                highest = std::max(highest, p);
                state.values[2].push_back(kinen[i][j][k]);
                state.scale[2] = std::max(state.scale[2], kinen[i][j][k]);
                state.values[3].push_back(epsilon[i][j][k]);
                state.scale[3] = std::max(state.scale[3], epsilon[i][j][k]);
            }
        }
    }
    state.scale[1] = highest - lowest;
    return state;
}

// Both runs stop once the normalised residual of every equation (the summed imbalance of the
// cells relative to the flux of the quantity through the inflow) is below the criterion c of
// F 211. Each field then lies within about c of its scale from the one solution of the
// discrete equations, which the serial and the chunked runs share: the chunked point sweeps
// only take another path to it. So the two fields agree within c times the scale. The
// pressure-correction equation knows only fluxes and leaves the pressure level free (it
// follows the sweep history), so pressures are compared relative to one cell.
void expect_same_flow(const Converged& serial, const Converged& chunked, double criterion) {
    const char* names[4] = {"velocity", "pressure", "k", "epsilon"};
    for (int n = 0; n < 4; n++) {
        ASSERT_EQ(serial.values[n].size(), chunked.values[n].size());
        double largest = 0.0;
        for (std::size_t m = 0; m < serial.values[n].size(); m++) {
            largest = std::max(largest, std::fabs(serial.values[n][m] - chunked.values[n][m]));
        }
        EXPECT_LE(largest, criterion * serial.scale[n]) << names[n];
    }
}

// The example project, read, laid out and run to convergence in this process as the batch
// driver does, with NumChunks set after the control file (F 206 is capped at the threads that
// the runtime offers, which may be fewer than the chunks wanted here).
bool run_example(int chunks) {
    ProjectDir project;
    const std::string example = std::string(NORUK_SOURCE_DIR) + "/examples/channel/";
    write_file("control", read_file(example + "control"));
    write_file("koordina", read_file(example + "koordina"));
    clearpointers();
    kread();
    initial_velocity();
    multiblock_init();
    multiblock_setup();
    sinit();
    NumChunks = chunks;
    WaterBusy = 1;
    WaterSolve();
    return solution_converged();
}

class ExampleChunks : public ::testing::TestWithParam<int> {};

TEST_P(ExampleChunks, SameFlowAsTheSerialRun) {
    ASSERT_TRUE(run_example(0));
    const Converged serial = converged_state();
    ASSERT_GT(serial.scale[2], 0.0); // k and epsilon were solved
    ASSERT_TRUE(run_example(GetParam()));
    EXPECT_EQ(abortflag, 0);
    expect_same_flow(serial, converged_state(), convcriterion);
}

// The example has 20 cross-sections: 21 chunks leave all of them to the last chunk.
INSTANTIATE_TEST_SUITE_P(ChunkedFlowConvergence, ExampleChunks, ::testing::Values(1, 2, 3, 21));

struct FlowCase {
    const char* name;
    std::function<Channel()> channel;
    std::function<void()> parameters; // control values before the allocation (or nullptr)
    int chunks;                       // 0: more than the cross-sections
};

bool run_channel(const FlowCase& c, int chunks) {
    ProjectDir project;
    clearpointers();
    ChannelFlow flow;
    flow.channel = c.channel();
    flow.criterion = 1.0e-6;
    flow.parameters = c.parameters;
    if (!set_up_channel_flow(flow)) {
        return false;
    }
    NumChunks = chunks;
    WaterBusy = 1;
    WaterSolve();
    return solution_converged();
}

std::vector<FlowCase> flow_cases() {
    struct Flow {
        const char* name;
        std::function<Channel()> channel;
        std::function<void()> parameters;
    };
    const Flow flows[] = {
        {"straight", straight_channel, nullptr},
        {"skewed", skewed_channel, nullptr},
        {"two blocks", [] { return branched_channel(3); }, nullptr},
        // k and epsilon solved: their production crosses the side joint.
        {"two blocks, k-epsilon", [] { return branched_channel(3); }, [] { TurbulenceModel = 0; }},
        // The copied end faces no longer feel the pressure difference across them, which
        // leaves the pressure of the end cells to the path of the iteration: the line sweeps,
        // serial in both runs, give the two runs one path.
        {"straight, end faces copied (F 174 third value 2)", straight_channel,
         [] {
             F174c = 2;
             pointsolver = 'N';
         }},
    };
    std::vector<FlowCase> cases;
    for (const Flow& flow : flows) {
        for (const int chunks : {1, 2, 3, 0}) {
            cases.push_back({flow.name, flow.channel, flow.parameters, chunks});
        }
    }
    return cases;
}

class ChannelChunks : public ::testing::TestWithParam<FlowCase> {};

TEST_P(ChannelChunks, SameFlowAsTheSerialRun) {
    const FlowCase& c = GetParam();
    ASSERT_TRUE(run_channel(c, 0)) << read_file("boogie");
    const Converged serial = converged_state();
    const int chunks = c.chunks > 0 ? c.chunks : xnumber + 1;
    ASSERT_TRUE(run_channel(c, chunks)) << read_file("boogie");
    EXPECT_EQ(abortflag, 0);
    // Every cross-section of a single channel carries the inflow in the chunked run too.
    const double inflow = WATER_DENSITY * ChannelFlow{}.discharge;
    for (int i = 1; MBNo == 0 && i <= xnumber; i++) {
        EXPECT_NEAR(section_flux(i), inflow, 1e-6 * inflow) << "grid line " << i;
    }
    expect_same_flow(serial, converged_state(), convcriterion);
}

INSTANTIATE_TEST_SUITE_P(ChunkedFlowConvergence, ChannelChunks, ::testing::ValuesIn(flow_cases()));

} // namespace
