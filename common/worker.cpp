/*
 * Counts detached workers under one mutex: begin_thread raises the count, each thread lowers it
 * after its body returns and wakes every waiter, and the wait functions block until the count is
 * zero.
 */
#include "common/worker.h"

#include <condition_variable>
#include <mutex>
#include <omp.h>
#include <thread>

namespace {
std::mutex workerlock;
std::condition_variable workersdone;
int workers = 0;
} // namespace

void begin_thread(void (*body)()) {
    {
        std::lock_guard<std::mutex> guard(workerlock);
        // Raised before the thread exists, so a wait right after begin_thread cannot see zero too
        // early.
        ++workers;
    }
    std::thread([body] {
        // Every parallel region names its team (NumChunks); the runtime must not shrink it.
        omp_set_dynamic(0);
        body();
        std::lock_guard<std::mutex> guard(workerlock);
        --workers;
        workersdone.notify_all();
    }).detach();
}

void wait_workers() {
    std::unique_lock<std::mutex> guard(workerlock);
    workersdone.wait(guard, [] { return workers == 0; });
}

bool wait_workers_for(std::chrono::milliseconds timeout) {
    std::unique_lock<std::mutex> guard(workerlock);
    return workersdone.wait_for(guard, timeout, [] { return workers == 0; });
}

int running_workers() {
    std::lock_guard<std::mutex> guard(workerlock);
    return workers;
}
