#include "common/teamwait.h"

#include <cstdlib>
#include <unistd.h>

void settle_team_waiting(char** argv) {
    if (std::getenv("OMP_WAIT_POLICY") != nullptr || std::getenv("GOMP_SPINCOUNT") != nullptr) {
        return;
    }
    if (::setenv("OMP_WAIT_POLICY", "passive", 1) != 0) {
        return;
    }
    ::execv("/proc/self/exe", argv);
    // Still here: the program could not be started again; it runs with the runtime's waiting.
}
