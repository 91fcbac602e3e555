// STREAM-like triad a = b + s c: the memory bandwidth that one core, and the whole machine,
// can stream. The solver and kernel benchmarks report their bytes per second against it.
#include <benchmark/benchmark.h>

#include <omp.h>
#include <vector>

namespace {
constexpr std::size_t TRIAD_LENGTH = 1 << 24; // 3 x 128 MiB: far beyond every cache

void triad(benchmark::State& state, int threads) {
    std::vector<double> a(TRIAD_LENGTH, 0.0);
    std::vector<double> b(TRIAD_LENGTH, 1.0);
    std::vector<double> c(TRIAD_LENGTH, 2.0);
    const double scale = 3.0;
    const long length = static_cast<long>(TRIAD_LENGTH);
    omp_set_dynamic(0);
    for (auto _ : state) {
#pragma omp parallel for num_threads(threads) schedule(static)
        for (long n = 0; n < length; n++) {
            a[n] = b[n] + scale * c[n];
        }
        benchmark::ClobberMemory();
    }
    // Two streams read, one written (write-allocate traffic not counted, as STREAM does).
    state.SetBytesProcessed(state.iterations() * 3 * static_cast<int64_t>(TRIAD_LENGTH) *
                            static_cast<int64_t>(sizeof(double)));
}

void Triad_serial(benchmark::State& state) {
    triad(state, 1);
}
void Triad_parallel(benchmark::State& state) {
    triad(state, omp_get_num_procs());
}
} // namespace

BENCHMARK(Triad_serial)->Unit(benchmark::kMillisecond);
BENCHMARK(Triad_parallel)->UseRealTime()->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
