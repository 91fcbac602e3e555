// What the benchmarks share: a directory of their own for the log that the routines append to,
// the channel of the kernel benchmarks, and the counters of cells per second and bytes per
// cell against which the triad bandwidth is held.
#pragma once

#include "common/grid.h"
#include "support/fixture.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <system_error>
#include <unistd.h>

// A fresh directory under /tmp, entered by enter() and removed with everything in it when the
// object ends (the previous working directory restored).
struct BenchDirectory {
    std::filesystem::path path;
    std::filesystem::path previous;
    bool enter() {
        char pattern[] = "/tmp/noruk-bench-XXXXXX";
        if (::mkdtemp(pattern) == nullptr) {
            return false;
        }
        path = pattern;
        previous = std::filesystem::current_path();
        std::filesystem::current_path(path);
        return true;
    }
    ~BenchDirectory() {
        if (!path.empty()) {
            std::error_code ignored;
            std::filesystem::current_path(previous, ignored);
            std::filesystem::remove_all(path, ignored);
        }
    }
};

// The skewed channel of the kernel benchmarks: 120 x 40 x 40 = 192 000 cells over 600 m by
// 80 m, 4 m deep.
inline Channel kernel_channel() {
    Channel channel = skewed_channel();
    channel.xnumber = 121;
    channel.ynumber = 41;
    channel.znumber = 41;
    channel.length = 600.0;
    channel.width = 80.0;
    channel.depth = 4.0;
    return channel;
}

// Interior cells of the grid that stands.
inline double interior_cells() {
    return static_cast<double>(xnumber - 1) * (ynumber - 1) * (znumber - 1);
}

// Counters of a kernel that streams `doubles` doubles per interior cell and call: cells per
// second, bytes per cell, and the bytes per second.
inline void report_streamed(benchmark::State& state, int doubles) {
    const double cells = interior_cells();
    state.counters["cells/s"] =
        benchmark::Counter(cells * state.iterations(), benchmark::Counter::kIsRate);
    state.counters["bytes/cell"] = doubles * sizeof(double);
    state.SetBytesProcessed(static_cast<int64_t>(cells * doubles * sizeof(double)) *
                            state.iterations());
}
