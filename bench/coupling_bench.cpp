// The pressure-velocity coupling of one inner iteration on a channel of about 190 000 cells,
// serially and in 8 chunks: Rhie-Chow face fluxes, pressure-correction coefficients, flux and
// velocity correction, and the pressure-gradient source. Bytes per cell count the arrays each
// routine streams once (fields read, metric, results written), to compare with the triad.
#include "bench/bench_support.h"
#include "common/arrays.h"
#include "common/chunks.h"
#include "common/control.h"
#include "common/equation.h"
#include "common/grid.h"
#include "equations/equations.h"
#include "support/fixture.h"

#include <benchmark/benchmark.h>

#include <cmath>

namespace {

bool build_coupling_channel() {
    Channel channel = kernel_channel();
    if (!build_channel(channel)) {
        return false;
    }
    momrelax = 0.7;
    prelax = 0.3;
    for (int i = 0; i <= xnumber + 1; i++) {
        for (int j = 0; j <= ynumber + 1; j++) {
            columnflag[i][j] = 1;
            for (int k = 0; k <= znumber + 1; k++) {
                xvel[i][j][k] = 1.0 + 0.1 * std::sin(0.1 * i + 0.2 * j);
                yvel[i][j][k] = 0.05 * std::cos(0.3 * j);
                zvel[i][j][k] = 0.01;
                pressure[i][j][k] = 9810.0 * (4.0 - 0.1 * k) + std::sin(0.7 * i);
                dcoef[i][j][k] = 1e-4;
                f[i][j][k] = std::sin(0.5 * i + 0.3 * j + 0.2 * k);
                celltype[i][j][k] = 1;
            }
        }
    }
    return true;
}

// Cells per call as items and the doubles streamed per cell as bytes.
void report_cells(benchmark::State& state, int doubles) {
    const auto cells = static_cast<int64_t>(interior_cells());
    state.SetItemsProcessed(state.iterations() * cells);
    state.SetBytesProcessed(state.iterations() * cells * doubles *
                            static_cast<int64_t>(sizeof(double)));
}

// Runs kernel over the chunks (NumChunks 0: serially), then the whole-grid closure.
void coupling_step(benchmark::State& state, void (*kernel)(int, int), void (*closure)(), int chunks,
                   int doubles) {
    if (!build_coupling_channel()) {
        state.SkipWithError("the channel could not be built");
        return;
    }
    NumChunks = chunks;
    for (auto _ : state) {
        run_chunks(kernel);
        if (closure != nullptr) {
            closure();
        }
        benchmark::ClobberMemory();
    }
    report_cells(state, doubles);
}

// Face fluxes: 4 fields and d read, 12 metric arrays, 3 fluxes written.
void RhieChow(benchmark::State& state) {
    coupling_step(state, rhiechowOpenMP, rhiechow_closure, static_cast<int>(state.range(0)), 20);
}

// Coefficients: d, 6 metric arrays and 3 fluxes read, 6 coefficients and the source written.
void PressureCorrectionCoefficients(benchmark::State& state) {
    coupling_step(state, pcorr_coeffeOpenMP, nullptr, static_cast<int>(state.range(0)), 17);
}

// Correction: p', d, 3 fluxes (read and written), 3 velocities (read and written), pressure,
// 12 metric arrays and cell vectors.
void FluxCorrection(benchmark::State& state) {
    equation = EQ_PCORR;
    coupling_step(state, fluxcorrectOpenMP, fluxcorrect_closure, static_cast<int>(state.range(0)),
                  30);
}

// Pressure-gradient source of u: pressure, 6 metric arrays and the source (read and written).
void PressureSource(benchmark::State& state) {
    if (!build_coupling_channel()) {
        state.SkipWithError("the channel could not be built");
        return;
    }
    NumChunks = static_cast<int>(state.range(0));
    equation = EQ_U;
    for (auto _ : state) {
        pressure_source();
        benchmark::ClobberMemory();
    }
    report_cells(state, 10);
}

} // namespace

BENCHMARK(RhieChow)->Arg(0)->Arg(8)->Unit(benchmark::kMillisecond);
BENCHMARK(PressureCorrectionCoefficients)->Arg(0)->Arg(8)->Unit(benchmark::kMillisecond);
BENCHMARK(FluxCorrection)->Arg(0)->Arg(8)->Unit(benchmark::kMillisecond);
BENCHMARK(PressureSource)->Arg(0)->Arg(8)->Unit(benchmark::kMillisecond);
