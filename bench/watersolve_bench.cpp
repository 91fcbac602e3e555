// The flow iteration on a straight channel with inflow and outflow surfaces and the default
// options (k-epsilon): one outer iteration of WaterSolve (boundary set-up, outflow correction
// and one inner iteration: u, v, w, the pressure correction, k and epsilon), and one SIMPLE
// iteration alone (the u, v and w equations and the pressure correction), on
// 200 x 40 x 25 = 200 000 cells and on 100 x 20 x 25 = 50 000 cells; serially, and with
// NumChunks = 8 (the _8chunks variants: the chunk loops of the equation blocks and the
// parallel solver sweeps). The time per benchmark iteration is the time of one such iteration;
// the counter gives cells per second.
#include "bench/bench_support.h"
#include "common/arrays.h"
#include "common/control.h"
#include "common/equation.h"
#include "common/grid.h"
#include "common/runstate.h"
#include "flow3d/flow3d.h"
#include "flow3d/iteration.h"
#include "setup/setup.h"
#include "support/fixture.h"

#include <benchmark/benchmark.h>

namespace {

constexpr double DISCHARGE = 20.0; // m3/s through a channel 20 m wide and 1 m deep

// Builds the channel with cellsi x cellsj x cellsk cells (0.5 m long, width / cellsj wide),
// lays the uniform start of the initial flow and runs one outer iteration so that the face
// fluxes exist. WaterSolve then makes one outer iteration per call, as in a bed-change time
// loop (F 37 > 0 with K 1 at the current iteration).
bool set_up(int cellsi, int cellsj, int cellsk) {
    clearpointers();
    Channel channel;
    channel.xnumber = cellsi + 1;
    channel.ynumber = cellsj + 1;
    channel.znumber = cellsk + 1;
    channel.length = 0.5 * cellsi;
    channel.width = 20.0;
    channel.depth = 1.0;
    channel.parameters = [] {
        discharge = DISCHARGE;
        IONo = 2;
        IO[1] = {0, 1, 2, ynumber, 2, znumber, 0, 0, DISCHARGE, 0.0, 0.0, 0.0, 0};
        IO[2] = {1, -1, 2, ynumber, 2, znumber, 0, 0, DISCHARGE, 0.0, 0.0, 0.0, 0};
    };
    if (!build_channel(channel)) {
        return false;
    }
    const double area = channel.width * channel.depth;
    for (int i = 0; i <= xnumber + 1; i++) {
        manning[i] = manningall;
        sectionvelocity[i] = DISCHARGE / area;
        hydraulicradius[i] = area / (channel.width + 2.0 * channel.depth);
        for (int j = 0; j <= ynumber + 1; j++) {
            columnflag[i][j] = 1;
            for (int k = 0; k <= znumber + 1; k++) {
                xvel[i][j][k] = DISCHARGE / area;
            }
        }
    }
    sinit();
    SedMethod = 1;
    printflag = 1;
    IterCount = 1;
    MaxIter = 1;
    WaterSolve();
    return abortflag == 0;
}

void report(benchmark::State& state, int cellsi, int cellsj, int cellsk) {
    // Times of a run that diverged or stopped on a bad coefficient are no times of the flow.
    if (abortflag != 0) {
        state.SkipWithError("the flow computation stopped (abortflag set)");
        return;
    }
    const double cells = static_cast<double>(cellsi) * cellsj * cellsk;
    state.counters["cells"] = cells;
    state.counters["cells/s"] =
        benchmark::Counter(cells, benchmark::Counter::kIsIterationInvariantRate);
}

// One outer iteration: boundary set-up, outflow correction, one inner iteration, the frame.
// The start is laid serially; the timed iterations run in `chunks` chunks.
void outer_iteration(benchmark::State& state, int cellsi, int cellsj, int cellsk, int chunks = 0) {
    BenchDirectory directory;
    if (!directory.enter() || !set_up(cellsi, cellsj, cellsk)) {
        state.SkipWithError("channel not built");
        return;
    }
    NumChunks = chunks;
    for (auto _ : state) {
        MaxIter = IterCount;
        WaterSolve();
    }
    report(state, cellsi, cellsj, cellsk);
}

// One SIMPLE iteration: the three momentum equations and the pressure correction.
void simple_iteration(benchmark::State& state, int cellsi, int cellsj, int cellsk, int chunks = 0) {
    BenchDirectory directory;
    if (!directory.enter() || !set_up(cellsi, cellsj, cellsk)) {
        state.SkipWithError("channel not built");
        return;
    }
    NumChunks = chunks;
    for (auto _ : state) {
        momentum_equations();
        pressure_correction();
        f = pcorrection;
    }
    report(state, cellsi, cellsj, cellsk);
}

void WaterSolve_outer_200k(benchmark::State& state) {
    outer_iteration(state, 200, 40, 25);
}
void WaterSolve_simple_200k(benchmark::State& state) {
    simple_iteration(state, 200, 40, 25);
}
void WaterSolve_outer_50k(benchmark::State& state) {
    outer_iteration(state, 100, 20, 25);
}
void WaterSolve_simple_50k(benchmark::State& state) {
    simple_iteration(state, 100, 20, 25);
}

constexpr int CHUNKS = 8;
void WaterSolve_outer_200k_8chunks(benchmark::State& state) {
    outer_iteration(state, 200, 40, 25, CHUNKS);
}
void WaterSolve_simple_200k_8chunks(benchmark::State& state) {
    simple_iteration(state, 200, 40, 25, CHUNKS);
}
void WaterSolve_outer_50k_8chunks(benchmark::State& state) {
    outer_iteration(state, 100, 20, 25, CHUNKS);
}
void WaterSolve_simple_50k_8chunks(benchmark::State& state) {
    simple_iteration(state, 100, 20, 25, CHUNKS);
}

} // namespace

BENCHMARK(WaterSolve_outer_200k)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(WaterSolve_simple_200k)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(WaterSolve_outer_50k)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(WaterSolve_simple_50k)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(WaterSolve_outer_200k_8chunks)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(WaterSolve_simple_200k_8chunks)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(WaterSolve_outer_50k_8chunks)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(WaterSolve_simple_50k_8chunks)->Unit(benchmark::kMillisecond)->UseRealTime();
