// The split of the cross-sections into chunks and the team that runs them: every thread calls
// the kernel exactly once (kernels may hold team barriers), the chunks cover 2..xnumber without
// gap or overlap, and leading chunks are empty when there are more chunks than cross-sections.
#include "common/chunks.h"
#include "common/control.h"
#include "common/grid.h"

#include <gtest/gtest.h>

#include <omp.h>

#include <utility>
#include <vector>

namespace {

// Range passed to the kernel by each thread, and how many times each thread called it.
struct Calls {
    std::vector<std::pair<int, int>> ranges;
    std::vector<int> count;
};

Calls record_calls(int threads) {
    Calls calls;
    calls.ranges.assign(threads, {0, 0});
    calls.count.assign(threads, 0);
    run_chunks([&calls](int istart, int iend) {
        const int thread = omp_get_thread_num();
        calls.ranges[thread] = {istart, iend};
        calls.count[thread]++;
    });
    return calls;
}

} // namespace

// Chunk t covers (t-1) c + 2 .. t c + 1 with c = (xnumber - 1) / NumChunks, the last chunk
// taking the remainder up to xnumber; thread t-1 runs chunk t. With fewer cross-sections than
// chunks, c = 0: every chunk but the last is empty and the last covers the whole grid.
TEST(Chunks, ThreadTRunsChunkTOnce) {
    struct Case {
        int xsections;
        int chunks;
        std::vector<std::pair<int, int>> ranges;
    } cases[] = {
        {9, 3, {{2, 3}, {4, 5}, {6, 9}}},
        {9, 1, {{2, 9}}},
        {5, 8, {{2, 1}, {2, 1}, {2, 1}, {2, 1}, {2, 1}, {2, 1}, {2, 1}, {2, 5}}},
        {6, 5, {{2, 2}, {3, 3}, {4, 4}, {5, 5}, {6, 6}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.xsections << " cross-sections, " << c.chunks);
        xnumber = c.xsections;
        NumChunks = c.chunks;
        const Calls calls = record_calls(c.chunks);
        EXPECT_EQ(calls.ranges, c.ranges);
        EXPECT_EQ(calls.count, std::vector<int>(c.chunks, 1));
    }
}

// Should the runtime give a smaller team than NumChunks (a thread limit, or a region nested
// inside another one), each thread still makes exactly one call: the cross-sections are split
// over the team that exists. Dealing several chunks to one thread would make it pass the
// barriers of a kernel more often than the others, and would let one chunk clear what an
// earlier chunk had already added across their seam.
TEST(Chunks, ASmallerTeamSplitsOverTheThreadsItHas) {
    xnumber = 9;
    NumChunks = 4;
    const int outerlevels = omp_get_max_active_levels();
    omp_set_max_active_levels(1); // a nested region gets one thread
    Calls calls;
#pragma omp parallel num_threads(2)
    {
#pragma omp masked
        calls = record_calls(1);
    }
    omp_set_max_active_levels(outerlevels);
    EXPECT_EQ(calls.count, std::vector<int>(1, 1));
    EXPECT_EQ(calls.ranges, (std::vector<std::pair<int, int>>{{2, 9}}));
}
