// Assembly of the convection-diffusion coefficients by the four schemes on a channel of about
// 190 000 cells, serially and in 8 chunks. Bytes per cell count the arrays each scheme streams
// once (fluxes, diffusivities, metric, coefficients written), to compare with the triad.
#include "bench/bench_support.h"
#include "common/arrays.h"
#include "common/chunks.h"
#include "common/control.h"
#include "common/equation.h"
#include "common/grid.h"
#include "equations/equations.h"
#include "support/fixture.h"

#include <benchmark/benchmark.h>

namespace {

bool build_large_channel() {
    Channel channel = kernel_channel();
    channel.parameters = [] { scheme[EQ_U] = 1; }; // allocate the second-neighbour arrays
    if (!build_channel(channel)) {
        return false;
    }
    for (int i = 0; i <= xnumber + 1; i++) {
        for (int j = 0; j <= ynumber + 1; j++) {
            aspectflag[i][j] = 1;
            for (int k = 0; k <= znumber + 1; k++) {
                flow1[i][j][k] = 30.0 + 0.1 * j;
                flow2[i][j][k] = (j % 3 - 1) * 2.0;
                flow3[i][j][k] = (k % 2 ? 1.0 : -1.0);
                eddyvisc[i][j][k] = 5.0;
                vertvisc[i][j][k] = 5.0;
            }
        }
    }
    equation = EQ_U;
    return true;
}

void assemble(benchmark::State& state, void (*kernel)(int, int), int chunks, int doubles) {
    if (!build_large_channel()) {
        state.SkipWithError("the channel could not be built");
        return;
    }
    NumChunks = chunks;
    for (auto _ : state) {
        run_chunks(kernel);
        benchmark::ClobberMemory();
    }
    report_streamed(state, doubles);
}

// Doubles streamed per cell: power law and scheme 2 read 3 fluxes, 2 diffusivities, 3 half
// lengths, 3 areas and a normal and write 6 coefficients; the second-order schemes clear and
// write 12 coefficients and read their first six back in the folds.
constexpr int FIRST_ORDER_DOUBLES = 18;
constexpr int SECOND_ORDER_DOUBLES = 36;

void PowerLaw(benchmark::State& state) {
    assemble(state, coeffe_powerlawOpenMP, static_cast<int>(state.range(0)), FIRST_ORDER_DOUBLES);
}
void SecondOrderUpwind(benchmark::State& state) {
    assemble(state, coeffe_souOpenMP, static_cast<int>(state.range(0)), SECOND_ORDER_DOUBLES);
}
void Scheme2(benchmark::State& state) {
    assemble(state, coeffe_scheme2OpenMP, static_cast<int>(state.range(0)), FIRST_ORDER_DOUBLES);
}
void Quick(benchmark::State& state) {
    assemble(state, coeffe_quickOpenMP, static_cast<int>(state.range(0)), SECOND_ORDER_DOUBLES);
}

} // namespace

BENCHMARK(PowerLaw)->Arg(0)->Arg(8)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(SecondOrderUpwind)->Arg(0)->Arg(8)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(Scheme2)->Arg(0)->Arg(8)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(Quick)->Arg(0)->Arg(8)->UseRealTime()->Unit(benchmark::kMillisecond);
