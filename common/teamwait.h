// How the threads of the parallel regions wait: at the barriers inside a chunk kernel, at the
// end of every region and between regions, when they have nothing to do.
//
// The OpenMP runtime lets a waiting thread spin (burn its core checking the barrier) for a while
// before it sleeps. On a machine with other work spinning is ruinous: a thread of the team that
// the system has put off its core holds every other thread at the next barrier, and they spin on
// cores that the late thread and the other work need, so that 4 threads ran 3 to 14 times slower
// than 2; even a spin of a few microseconds cost a third more beside a full machine. A waiting
// thread that sleeps at once gives its core back, and the team is as fast as its slowest thread.
// On a machine of its own, though, sleeping is what costs: an iteration passes some 80 barriers
// and region ends, and a sleeping thread of a virtual machine wakes only after a few hundred
// microseconds, so that an iteration took 2.5 to 3 times as long as with spinning threads.
//
// Neither waiting suits both machines, and the runtime reads its waiting (OMP_WAIT_POLICY,
// GOMP_SPINCOUNT) only when it is loaded, before main begins. The program therefore looks at the
// machine as it starts: when no other work is runnable, its threads spin for a bounded time
// (long enough to bridge the serial steps between two regions) and then sleep; otherwise they
// sleep at once. It then starts itself once more with that waiting set. A machine that becomes
// busy during a long run keeps the spinning chosen at its start; OMP_WAIT_POLICY=passive set by
// the user keeps the sleeping whatever the machine does.
#pragma once

#include <string>

// Spin count (GOMP_SPINCOUNT) of the threads on a quiet machine: about 25 ms of spinning on a
// current processor (about 25 ns a spin), longer than the serial steps between the regions of
// an iteration, so that the team seldom sleeps during an iteration.
constexpr long QUIET_SPINCOUNT = 1000000;

// Tasks of other programs runnable on the machine, from the text of /proc/stat (its line
// "procs_running N" counts this process too); -1 when the text holds no such line.
int other_runnable_tasks(const std::string& procstat);

// The waiting for a machine with `cores` processors on which `others` tasks of other programs
// are runnable (the median of a few looks; -1 unknown): the value of GOMP_SPINCOUNT to set,
// QUIET_SPINCOUNT when no other work runs, 0 (sleep at once) otherwise.
long team_spincount(int cores, int others);

// Called first in main with its argv: when neither OMP_WAIT_POLICY nor GOMP_SPINCOUNT is set
// (a choice the user made is kept), sets GOMP_SPINCOUNT to team_spincount of the machine as it
// is now (or OMP_WAIT_POLICY=passive when it sleeps at once) and runs the program again in place
// with the same arguments (exec of /proc/self/exe). Returns when nothing was to be done or the
// program could not be started again (then the threads wait as the runtime likes).
void settle_team_waiting(char** argv);

// The waiting the threads of this process have, for a benchmark's report: "spin N then sleep",
// "sleep at once", "spin" or "runtime default".
std::string team_waiting_text();
