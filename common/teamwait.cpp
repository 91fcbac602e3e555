#include "common/teamwait.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <strings.h>
#include <thread>
#include <unistd.h>

namespace {

// Looks at the machine this often, this far apart: a build or a test run beside us shows in
// every look, a daemon that woke for a moment in one.
constexpr int LOOKS = 5;
constexpr auto LOOK_INTERVAL = std::chrono::milliseconds(10);

int others_now() {
    std::ifstream stat("/proc/stat");
    if (!stat) {
        return -1;
    }
    std::stringstream text;
    text << stat.rdbuf();
    return other_runnable_tasks(text.str());
}

// Median of the looks; unknown when any look failed.
int others_on_machine() {
    int looks[LOOKS];
    for (int n = 0; n < LOOKS; n++) {
        if (n > 0) {
            std::this_thread::sleep_for(LOOK_INTERVAL);
        }
        looks[n] = others_now();
        if (looks[n] < 0) {
            return -1;
        }
    }
    std::sort(looks, looks + LOOKS);
    return looks[LOOKS / 2];
}

} // namespace

int other_runnable_tasks(const std::string& procstat) {
    std::istringstream lines(procstat);
    std::string line;
    while (std::getline(lines, line)) {
        int running = 0;
        if (std::sscanf(line.c_str(), "procs_running %d", &running) == 1) {
            // The count includes the process that reads it.
            return std::max(running - 1, 0);
        }
    }
    return -1;
}

long team_spincount(int cores, int others) {
    // Spinning pays only while every thread of the team has a core of its own. The team may
    // have as many threads as the machine has cores (F 206 is read later), so one other
    // runnable task is already one too many; a machine that cannot be looked at is taken as
    // busy, where sleeping costs least.
    if (cores < 1 || others < 0 || others >= 1) {
        return 0;
    }
    return QUIET_SPINCOUNT;
}

void settle_team_waiting(char** argv) {
    if (std::getenv("OMP_WAIT_POLICY") != nullptr || std::getenv("GOMP_SPINCOUNT") != nullptr) {
        return;
    }
    const long cores = ::sysconf(_SC_NPROCESSORS_ONLN);
    const long spincount = team_spincount(static_cast<int>(cores), others_on_machine());
    const int set = spincount > 0 ? ::setenv("GOMP_SPINCOUNT", std::to_string(spincount).c_str(), 1)
                                  : ::setenv("OMP_WAIT_POLICY", "passive", 1);
    if (set != 0) {
        return;
    }
    ::execv("/proc/self/exe", argv);
    // Still here: the program could not be started again; it runs with the runtime's waiting.
}

std::string team_waiting_text() {
    const char* policy = std::getenv("OMP_WAIT_POLICY");
    const char* spin = std::getenv("GOMP_SPINCOUNT");
    if (spin != nullptr) {
        return std::string("spin ") + spin + " then sleep";
    }
    if (policy != nullptr && strcasecmp(policy, "passive") == 0) {
        return "sleep at once";
    }
    if (policy != nullptr && strcasecmp(policy, "active") == 0) {
        return "spin";
    }
    return "runtime default";
}
