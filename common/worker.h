// Worker threads: the batch driver and the calculation threads run detached with the normal
// stack, take no argument and are never joined. The count of running workers lets the
// headless program and the tests wait until every worker has returned.
#pragma once

#include <chrono>

// Starts body in a new detached thread. Inside it OpenMP teams are never resized dynamically.
void begin_thread(void (*body)());

// Blocks until no worker started by begin_thread is running.
void wait_workers();

// As wait_workers, but gives up after the timeout; true when every worker had returned.
bool wait_workers_for(std::chrono::milliseconds timeout);

// Number of workers running now.
int running_workers();
