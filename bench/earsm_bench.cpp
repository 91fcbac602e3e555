// The explicit algebraic Reynolds-stress model on a channel of about 190 000 cells, serially and
// in 8 chunks: the first variant for the u equation (stresses and their divergence) and the
// three-dimensional variant (stresses, viscosity, sources, total stresses). Both compute their
// gradients on demand from the neighbours, so they are bound by arithmetic rather than by the
// arrays they stream; bytes per cell count those arrays once, to compare with the triad.
#include "bench/bench_support.h"
#include "common/arrays.h"
#include "common/chunks.h"
#include "common/constants.h"
#include "common/control.h"
#include "common/equation.h"
#include "setup/setup.h"
#include "support/fixture.h"
#include "turbulence/turbulence.h"

#include <benchmark/benchmark.h>

#include <cmath>

namespace {

// A sheared, slightly swirling flow, so that every velocity gradient is non-zero.
bool build_stress_channel(int option) {
    Channel channel = kernel_channel();
    channel.parameters = [option] {
        earsmoption = option;
        nstress = option >= 10 ? EARSM3D_COMPONENTS : nstress;
    };
    clearpointers();
    if (!build_channel(channel)) {
        return false;
    }
    for (int i = 1; i <= xnumber + 1; i++) {
        for (int j = 1; j <= ynumber + 1; j++) {
            for (int k = 1; k <= znumber + 1; k++) {
                const double height = 0.1 * k;
                xvel[i][j][k] = 0.8 + 0.2 * std::sqrt(height) + 0.01 * std::cos(0.2 * j);
                yvel[i][j][k] = 0.03 * std::sin(0.15 * k + 0.1 * i);
                zvel[i][j][k] = 0.002 * std::cos(0.25 * j - 0.05 * i);
                kinen[i][j][k] = 0.004 * (1.0 + 0.5 / (1.0 + height));
                epsilon[i][j][k] = 0.0008 / (0.2 + height);
            }
        }
    }
    return true;
}

void stresses(benchmark::State& state, int option, void (*kernel)(int, int), int doubles) {
    if (!build_stress_channel(option)) {
        state.SkipWithError("the channel could not be built");
        return;
    }
    NumChunks = static_cast<int>(state.range(0));
    equation = EQ_U;
    for (auto _ : state) {
        run_chunks(kernel);
        benchmark::ClobberMemory();
    }
    report_streamed(state, doubles);
}

// First variant: three velocities, k, epsilon and the metric (about 12 doubles) read, nine
// stresses written and read back, source updated.
void AlgebraicStresses(benchmark::State& state) {
    stresses(state, 2, earsm, 32);
}

// Three-dimensional variant: the same inputs, 22 components written, ten read back twice.
void AlgebraicStresses3d(benchmark::State& state) {
    stresses(state, 10, earsm3d, 52);
}

} // namespace

BENCHMARK(AlgebraicStresses)->Arg(0)->Arg(8)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(AlgebraicStresses3d)->Arg(0)->Arg(8)->UseRealTime()->Unit(benchmark::kMillisecond);
