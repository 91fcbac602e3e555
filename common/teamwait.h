// How the threads of the parallel regions wait: at the barriers inside a chunk kernel, at the
// end of every region and between regions, when they have nothing to do.
//
// The OpenMP runtime lets a waiting thread spin (burn its core checking the barrier) for a while
// before it sleeps. On a machine of its own that saves a few microseconds a barrier; on a
// machine with other work it is ruinous: a thread of the team that the system has put off its
// core holds every other thread at the next barrier, and they spin on cores that the late
// thread and the other work need, so that 4 threads ran 3 to 14 times slower than 2. A waiting
// thread that sleeps at once gives its core back, and the team is as fast as its slowest thread.
// The runtime reads its waiting (OMP_WAIT_POLICY, GOMP_SPINCOUNT) only when it is loaded, before
// main begins; the program therefore starts itself once more with the passive waiting set.
#pragma once

// Called first in main with its argv: when neither OMP_WAIT_POLICY nor GOMP_SPINCOUNT is set
// (a choice the user made is kept), sets OMP_WAIT_POLICY=passive and runs the program again in
// place with the same arguments (exec of /proc/self/exe). Returns when nothing was to be done
// or the program could not be started again (then the threads wait as the runtime likes).
void settle_team_waiting(char** argv);
