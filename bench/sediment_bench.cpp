// One call of each suspended-sediment solver on a channel of 200 x 40 x 25 cells, one size.
// The solvers run serially. The counters give cells per second and the bytes the routine must
// move per call, to hold against the triad bandwidth of one core (Triad_serial).
//
// Bytes per cell and call:
//   point solver    block correction: three passes of sums (6 coefficients, source, apsed,
//                   conc) and shifts (conc read and written) = 33 doubles; one sweep pair:
//                   2 passes x (6 coefficients, source, apsed, conc read and written) = 20;
//                   53 doubles                                                           424
//   line solver     3 stages x 2 solutions per line x (6 coefficients, source, apsed, conc
//                   read and written) = 60 doubles                                       480
#include "bench/bench_support.h"
#include "common/arrays.h"
#include "common/control.h"
#include "common/grid.h"
#include "common/runstate.h"
#include "sediment/sediment.h"
#include "setup/setup.h"
#include "support/fixture.h"

#include <benchmark/benchmark.h>

#include <cmath>

namespace {

constexpr int CELLS_I = 200;
constexpr int CELLS_J = 40;
constexpr int CELLS_K = 25;

// Settling and diffusion with flow along i, upwind: the centre coefficient exceeds the sum of
// the neighbour coefficients by a transient term, so repeated calls stay bounded.
void fill_problem() {
    for (int i = 2; i <= xnumber; i++) {
        for (int j = 2; j <= ynumber; j++) {
            for (int k = 2; k <= znumber; k++) {
                ae[i][j][k] = 3.0e-3;
                aw[i][j][k] = 1.0e-3;
                as[i][j][k] = an[i][j][k] = 1.0e-3;
                absed[1][i][j][k] = 1.0e-3;
                atsed[1][i][j][k] = 2.0e-3;
                apsed[1][i][j][k] = 9.5e-3;
                source[i][j][k] = 1.0e-5 * (1.0 + std::sin(0.1 * i + 0.2 * j + 0.3 * k));
            }
        }
    }
    for (int i = 0; i <= xnumber + 2; i++) {
        for (int j = 0; j <= ynumber + 2; j++) {
            for (int k = 0; k <= znumber + 2; k++) {
                conc[1][i][j][k] = 1.0e-3;
            }
        }
    }
}

BenchDirectory directory;

// Builds the channel unless one of these sizes stands (the arrays keep the extents of their
// first allocation, so another grid is dropped first), and fills the problem.
bool prepare() {
    static bool entered = false;
    if (!entered) {
        if (!directory.enter()) {
            return false;
        }
        entered = true;
    }
    const bool ours = apsed != nullptr && nsizes >= 1 && xnumber == CELLS_I + 1 &&
                      ynumber == CELLS_J + 1 && znumber == CELLS_K + 1;
    if (!ours) {
        clearpointers();
        Channel channel = straight_channel();
        channel.xnumber = CELLS_I + 1;
        channel.ynumber = CELLS_J + 1;
        channel.znumber = CELLS_K + 1;
        channel.length = 1000.0;
        channel.width = 40.0;
        if (!build_channel(channel)) {
            return false;
        }
    }
    fill_problem();
    sedSOU = 0;
    MBNo = 0;
    OutblockNo = 0;
    surfacemode = 0;
    sedsize = 1;
    return true;
}

void run(benchmark::State& state, void (*routine)(), int doublespercell) {
    if (!prepare()) {
        state.SkipWithError("the channel could not be built");
        return;
    }
    for (auto _ : state) {
        routine();
        benchmark::ClobberMemory();
    }
    report_streamed(state, doublespercell);
}

void point_solver(benchmark::State& state) {
    run(state, SedimentGaussSeidel, 53);
}

void line_solver(benchmark::State& state) {
    run(state, SedimentTDMA, 60);
}

} // namespace

BENCHMARK(point_solver)->Name("SedimentGaussSeidel/serial")->Unit(benchmark::kMicrosecond);
BENCHMARK(line_solver)->Name("SedimentTDMA/serial")->Unit(benchmark::kMicrosecond);
