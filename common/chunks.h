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

inline void chunk_range(int t, int chunks, int& istart, int& iend) {
    int width = (xnumber - 1) / chunks;
    istart = (t - 1) * width + 2;
    iend = (t == chunks) ? xnumber : t * width + 1;
}

// Runs kernel(istart, iend) once per chunk in a team of exactly NumChunks threads, one chunk
// per thread (static schedule). With NumChunks = 0 the kernel runs once over every
// cross-section in the calling thread.
template <class Kernel> void run_chunks(Kernel&& kernel) {
    if (NumChunks <= 0) {
        kernel(2, xnumber);
        return;
    }
    const int chunks = NumChunks;
    omp_set_dynamic(0);
#pragma omp parallel for num_threads(chunks) schedule(static, 1)
    for (int t = 1; t <= chunks; t++) {
        int istart = 0;
        int iend = 0;
        chunk_range(t, chunks, istart, iend);
        kernel(istart, iend);
    }
}
