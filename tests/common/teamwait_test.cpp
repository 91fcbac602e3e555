// The waiting of the threads is chosen from the machine: spinning only where no other work is
// runnable (a spinning team beside other work runs several times slower than a sleeping one),
// sleeping at once otherwise; the count is read from the kernel's /proc/stat, whose
// procs_running line counts the reading process too.
#include "common/teamwait.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Lines of /proc/stat around the count, as the kernel writes them.
std::string procstat(const std::string& running) {
    return "cpu  1270 0 1030 120990 30 0 12 0 0 0\n"
           "intr 63254 9 0 0\n"
           "ctxt 177049\n"
           "btime 1765700000\n"
           "processes 4015\n" +
           running + "procs_blocked 0\n";
}

TEST(TeamWaiting, RunnableTasksOfOtherProgramsFromProcStat) {
    struct Row {
        std::string running;
        int others;
    } rows[] = {
        {"procs_running 1\n", 0},   // this process alone
        {"procs_running 2\n", 1},   // one other task
        {"procs_running 37\n", 36}, // a machine four times over-full
        {"procs_running 0\n", 0},   // never below none
        {"", -1},                   // no such line: unknown
    };
    for (const Row& row : rows) {
        EXPECT_EQ(other_runnable_tasks(procstat(row.running)), row.others) << row.running;
    }
}

TEST(TeamWaiting, SpinsOnlyOnAQuietMachine) {
    struct Row {
        int cores;
        int others;
        long spincount;
    } rows[] = {
        {8, 0, QUIET_SPINCOUNT}, // nothing else runs: spin, then sleep
        {8, 1, 0},               // one other task could take a core the team needs
        {8, 30, 0},              // a busy machine
        {2, 0, QUIET_SPINCOUNT},
        {8, -1, 0}, // the machine could not be looked at: sleep, the safe waiting
        {0, 0, 0},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(team_spincount(row.cores, row.others), row.spincount)
            << row.cores << " cores, " << row.others << " other tasks";
    }
    // A bounded spin: a thread that waits longer (a late thread, a long serial step) sleeps.
    EXPECT_GT(QUIET_SPINCOUNT, 0);
    EXPECT_LT(QUIET_SPINCOUNT, 30000000000L);
}

} // namespace
