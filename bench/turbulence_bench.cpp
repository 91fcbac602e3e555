// Turbulence model sources on a channel of about 190 000 cells, serially and in 8 chunks: the
// production by the mean strain with the k-epsilon sink of the k equation, the epsilon
// equation, and the omega equation of k-omega (central differences for the vortex stretching).
// Bytes per cell count the arrays streamed once (velocities, metric, diffusivity, k, epsilon
// read; strainterm, source and wap written), to compare with the triad.
#include "bench/bench_support.h"
#include "common/arrays.h"
#include "common/chunks.h"
#include "common/constants.h"
#include "common/control.h"
#include "common/equation.h"
#include "common/grid.h"
#include "setup/setup.h"
#include "support/fixture.h"
#include "turbulence/turbulence.h"

#include <benchmark/benchmark.h>

#include <cmath>

namespace {

bool build_turbulent_channel(int model) {
    Channel channel = kernel_channel();
    clearpointers(); // a grid of its own, whatever the benchmarks before it built
    if (!build_channel(channel)) {
        return false;
    }
    TurbulenceModel = model;
    for (int i = 0; i <= xnumber + 1; i++) {
        for (int j = 0; j <= ynumber + 1; j++) {
            for (int k = 0; k <= znumber + 1; k++) {
                xvel[i][j][k] = 1.0 + 0.1 * std::log(1.0 + k) + 0.01 * std::sin(0.1 * j);
                yvel[i][j][k] = 0.02 * std::cos(0.2 * i + 0.1 * j);
                zvel[i][j][k] = 0.001 * std::sin(0.3 * k);
                kinen[i][j][k] = 0.01 / (1.0 + 0.05 * k);
                epsilon[i][j][k] = model >= 15 ? 1.0 + 0.1 * k : 1e-3 / (1.0 + 0.1 * k);
                eddyvisc[i][j][k] = 5.0;
            }
        }
    }
    return true;
}

void sources(benchmark::State& state, int model, int eq) {
    if (!build_turbulent_channel(model)) {
        state.SkipWithError("the channel could not be built");
        return;
    }
    NumChunks = static_cast<int>(state.range(0));
    equation = eq;
    for (auto _ : state) {
        run_chunks(turb3dOpenMP);
        benchmark::ClobberMemory();
    }
    // Three velocities, six half lengths and areas, three normal components, the volume, the
    // diffusivity, k and epsilon read; strainterm, source and wap written.
    constexpr int doubles = 19;
    report_streamed(state, doubles);
}

void KEpsilonKinen(benchmark::State& state) {
    sources(state, 0, EQ_KINEN);
}
void KEpsilonDissipation(benchmark::State& state) {
    sources(state, 0, EQ_EPSILON);
}
void KOmegaOmega(benchmark::State& state) {
    sources(state, 16, EQ_EPSILON);
}

} // namespace

BENCHMARK(KEpsilonKinen)->Arg(0)->Arg(8)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(KEpsilonDissipation)->Arg(0)->Arg(8)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(KOmegaOmega)->Arg(0)->Arg(8)->UseRealTime()->Unit(benchmark::kMillisecond);
