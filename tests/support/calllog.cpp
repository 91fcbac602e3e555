/*
 * Keeps one process-wide list of call records under a mutex: recording appends the named call with
 * the current run flags, snapshot returns a copy of the list, and clear empties it.
 */
#include "support/calllog.h"

#include "common/runstate.h"

#include <mutex>

namespace {
std::mutex calllock;
std::vector<CallRecord> calls;
} // namespace

void calllog_record(const char* name) {
    // The flags are loaded one at a time before the lock is taken, so one record's values need not
    // come from a single instant.
    CallRecord record{name,
                      WaterBusy.load(),
                      SedimentBusy.load(),
                      WqBusy.load(),
                      writebusy.load(),
                      readbusy.load(),
                      gridready.load(),
                      abortflag.load()};
    std::lock_guard<std::mutex> guard(calllock);
    calls.push_back(record);
}

std::vector<CallRecord> calllog_snapshot() {
    std::lock_guard<std::mutex> guard(calllock);
    return calls;
}

void calllog_clear() {
    std::lock_guard<std::mutex> guard(calllock);
    calls.clear();
}
