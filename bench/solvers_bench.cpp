// One sweep of each linear solver, one block correction and one residual on a channel of
// 200 x 40 x 25 cells, serially and with one chunk per core. The counters give cells per second
// and the bytes the routine must move per call (its arrays streamed once per pass), to hold
// against the triad bandwidth of one core and of the whole machine (Triad_serial and
// Triad_parallel of the same program).
//
// Bytes per cell and call:
//   point sweep, 7-point   2 passes x (6 coefficients, source, apinv, f read and written) 160
//   point sweep, 13-point  2 passes x (12 coefficients, source, wap, f read and written)  256
//   residual, 7-point      6 coefficients, source, wap, f                                   72
//   block correction       per direction: sums (6 coefficients, source, wap, f) and shift
//                          (f read and written) = 88; three directions                    264
//   block correction, strips  one direction                                               88
//   line sweep             3 directions x 2 solutions per line x (6 coefficients, source,
//                          wap, f read and written)                                       480
#include "bench/bench_support.h"
#include "common/arrays.h"
#include "common/control.h"
#include "common/equation.h"
#include "common/grid.h"
#include "equations/equations.h"
#include "setup/setup.h"
#include "support/fixture.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <omp.h>

namespace {

constexpr int CELLS_I = 200;
constexpr int CELLS_J = 40;
constexpr int CELLS_K = 25;

// Diffusion with flow along i: second-order upwind coefficients (cell Peclet number 1) in the
// 13-point arrays; the 7-point routines read only the first-neighbour part. The centre
// coefficient exceeds the sum of the neighbour coefficients by 0.5 (a transient term), so
// every sweep stays bounded however often the benchmark repeats it.
void fill_problem() {
    for (int i = 2; i <= xnumber; i++) {
        for (int j = 2; j <= ynumber; j++) {
            for (int k = 2; k <= znumber; k++) {
                ae[i][j][k] = 3.0;
                aw[i][j][k] = 1.0;
                aee[i][j][k] = -0.5;
                as[i][j][k] = an[i][j][k] = ab[i][j][k] = at[i][j][k] = 1.0;
                wap[i][j][k] = 8.5;
                apinv[i][j][k] = 1.0 / 8.5;
                source[i][j][k] = 0.01 * std::sin(0.1 * i + 0.2 * j + 0.3 * k);
            }
        }
    }
    for (int i = 0; i <= xnumber + 2; i++) {
        for (int j = 0; j <= ynumber + 2; j++) {
            for (int k = 0; k <= znumber + 2; k++) {
                f[i][j][k] = 1.0 + 0.001 * k;
            }
        }
    }
}

// A directory of its own for the log that the routines append to, removed at exit.
BenchDirectory directory;

// Builds the channel, unless it stands from an earlier benchmark of this file, and fills the
// problem. The arrays keep the extents of their first allocation, so a grid of other sizes left
// by another benchmark in this process is dropped first (its memory stays, as at any
// clearpointers).
bool prepare() {
    static bool entered = false;
    if (!entered) {
        if (!directory.enter()) {
            return false;
        }
        entered = true;
    }
    const bool ours = ae != nullptr && aee != nullptr && xnumber == CELLS_I + 1 &&
                      ynumber == CELLS_J + 1 && znumber == CELLS_K + 1;
    if (!ours) {
        clearpointers();
        Channel channel = straight_channel();
        channel.xnumber = CELLS_I + 1;
        channel.ynumber = CELLS_J + 1;
        channel.znumber = CELLS_K + 1;
        channel.length = 1000.0;
        channel.width = 40.0;
        channel.parameters = [] { scheme[1] = 1; };
        if (!build_channel(channel)) {
            return false;
        }
    }
    fill_problem();
    equation = EQ_U;
    NormResidual[EQ_U] = 1.0;
    return true;
}

// The settings of one benchmark, applied after the channel is built (building resets the
// control parameters to their defaults).
struct Settings {
    int k6 = 0;        // scheme of equation 1: 0 the 7-point, 1 the 13-point form
    int sweeps = 1;    // gssweeps
    int blockcorr = 1; // K 5 of equation 1
};

void run(benchmark::State& state, void (*routine)(), int threads, int doublespercell,
         Settings settings) {
    if (!prepare()) {
        state.SkipWithError("the channel could not be built");
        return;
    }
    scheme[EQ_U] = settings.k6;
    gssweeps = settings.sweeps;
    blockcorr[EQ_U] = settings.blockcorr;
    F164switch = 0;
    NumChunks = threads;
    for (auto _ : state) {
        routine();
        benchmark::ClobberMemory();
    }
    report_streamed(state, doublespercell);
}

int cores() {
    return omp_get_num_procs();
}

void gauss_seidel(benchmark::State& state, int threads) {
    run(state, WaterGaussSeidel, threads, 20, Settings{0, 1, 1});
}

// The column solver of K 10 C: the same doubles a cell as the point sweep, the Thomas
// algorithm along every column in place of the point update.
void column_gauss_seidel(benchmark::State& state, int threads) {
    run(state, WaterColumnGaussSeidel, threads, 20, Settings{0, 1, 1});
}

void gauss_sou(benchmark::State& state, int threads) {
    run(state, WaterGaussSOU, threads, 32, Settings{1, 2, 1}); // F 59 = 2: one sweep
}

void residual_7(benchmark::State& state, int threads) {
    run(state, Residual, threads, 9, Settings{0, 1, 1});
}

void block_correction(benchmark::State& state, int threads) {
    run(state, BlockCorrection, threads, 33, Settings{0, 1, 1}); // K 5 = 1: k, j and i
}

void block_strips(benchmark::State& state, int threads) {
    run(state, BlockCorrectionOpenMP, threads, 11, Settings{0, 1, 1});
}

void line_sweep(benchmark::State& state, int threads) {
    run(state, WaterTDMA, threads, 60, Settings{0, 1, 1});
}

} // namespace

BENCHMARK_CAPTURE(gauss_seidel, serial, 0)
    ->Name("WaterGaussSeidel/serial")
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(gauss_seidel, parallel, cores())
    ->Name("WaterGaussSeidel/parallel")
    ->UseRealTime()
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(column_gauss_seidel, serial, 0)
    ->Name("WaterColumnGaussSeidel/serial")
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(column_gauss_seidel, parallel, cores())
    ->Name("WaterColumnGaussSeidel/parallel")
    ->UseRealTime()
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(gauss_sou, serial, 0)
    ->Name("WaterGaussSOU/serial")
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(gauss_sou, parallel, cores())
    ->Name("WaterGaussSOU/parallel")
    ->UseRealTime()
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(residual_7, serial, 0)->Name("Residual/serial")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(residual_7, parallel, cores())
    ->Name("Residual/parallel")
    ->UseRealTime()
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(block_correction, serial, 0)
    ->Name("BlockCorrection/serial")
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(block_strips, parallel, cores())
    ->Name("BlockCorrectionOpenMP/parallel")
    ->UseRealTime()
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(line_sweep, serial, 0)->Name("WaterTDMA/serial")->Unit(benchmark::kMicrosecond);
// The lines are solved serially; a team factors the k-lines.
BENCHMARK_CAPTURE(line_sweep, parallel, cores())
    ->Name("WaterTDMA/parallel")
    ->UseRealTime()
    ->Unit(benchmark::kMicrosecond);
