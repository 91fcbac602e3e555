// The one place where the cross-sections are split into chunks for the parallel regions.
//
// Chunk t = 1..NumChunks covers i = (t-1)*c+2 .. t*c+1 with c = (xnumber-1)/NumChunks, the last
// chunk ending at xnumber. With more chunks than cross-sections the leading chunks are empty;
// their threads still call the kernel (with iend < istart), because kernels may hold barriers
// that every thread of the team must reach.
#pragma once

#include "common/control.h"
#include "common/grid.h"

#include <omp.h>

// Chunk t of the cells 2..last by the same rule (the parallel block correction splits the
// points j of a cross-section into strips this way).
inline void chunk_range_of(int t, int chunks, int last, int& start, int& end) {
    int width = (last - 1) / chunks;
    start = (t - 1) * width + 2;
    end = (t == chunks) ? last : t * width + 1;
}

inline void chunk_range(int t, int chunks, int& istart, int& iend) {
    chunk_range_of(t, chunks, xnumber, istart, iend);
}

// The block of thread `thread` (0-based) of a team of `threads` under OpenMP's static
// schedule without chunk size over first..last: contiguous blocks of nearly equal size, the
// first (count % threads) blocks one longer. Regions that open their own team over the
// cross-sections (the point sweeps) use it to know which cross-sections border another
// thread's block. An empty block has hi = lo - 1.
inline void static_range(int thread, int threads, int first, int last, int& lo, int& hi) {
    int count = last - first + 1;
    if (count < 0) {
        count = 0;
    }
    int base = count / threads;
    int extra = count % threads;
    lo = first + thread * base + (thread < extra ? thread : extra);
    hi = lo + base + (thread < extra ? 1 : 0) - 1;
}

// Runs kernel(istart, iend) once per chunk in a team of exactly NumChunks threads, one chunk
// per thread, thread t-1 taking chunk t (the static schedule of a loop over the chunks). With
// NumChunks = 0 the kernel runs once over every cross-section in the calling thread.
//
// The region is a plain parallel region, not a worksharing loop, so that kernels may hold team
// barriers (a barrier inside a worksharing loop is not allowed). Every thread calls the kernel
// exactly once. Should the runtime give a smaller team than asked (a thread limit, a region
// nested in another), the cross-sections are split into as many chunks as the team has
// threads: a thread running two chunks would pass the kernel's barriers more often than the
// others, and the second chunk would clear what the first had added across their seam. No
// kernel depends on the number of chunks, so the result is the same.
template <class Kernel> void run_chunks(Kernel&& kernel) {
    if (NumChunks <= 0) {
        kernel(2, xnumber);
        return;
    }
    omp_set_dynamic(0);
#pragma omp parallel num_threads(NumChunks)
    {
        int istart = 0;
        int iend = 0;
        chunk_range(omp_get_thread_num() + 1, omp_get_num_threads(), istart, iend);
        kernel(istart, iend);
    }
}

// Visits the elements of whole arrays (ghost layers from `lowest` on, up to xnumber+1, ynumber+1,
// znumber+1) that belong to the chunk istart..iend: its own cross-sections, and for the chunk
// that holds cross-section 2 also the layers below it, for the one that holds xnumber the layer
// beyond. Every element belongs to one chunk, so that passes that touch only the element they
// visit can follow each other in one region without a barrier.
template <class Visit> void chunk_array_elements(int istart, int iend, int lowest, Visit&& visit) {
    const int first = (istart <= 2 && 2 <= iend) ? lowest : istart;
    const int last = (istart <= xnumber && xnumber <= iend) ? xnumber + 1 : iend;
    for (int i = first; i <= last; i++) {
        for (int j = lowest; j <= ynumber + 1; j++) {
            for (int k = lowest; k <= znumber + 1; k++) {
                visit(i, j, k);
            }
        }
    }
}

// Runs visit(i, j, k) once for every element lowest..xnumber+1, lowest..ynumber+1,
// lowest..znumber+1 of whole arrays (ghost layers included), shared by the chunks
// (chunk_array_elements). For passes that touch only the element they visit; with
// NumChunks = 0 the calling thread visits them all.
template <class Visit> void each_array_element(int lowest, Visit&& visit) {
    run_chunks([&visit, lowest](int istart, int iend) {
        chunk_array_elements(istart, iend, lowest, visit);
    });
}
