#include "results/results.h"

#include "common/calllog.h"
#include "common/runstate.h"

// Results writer (stand-in): busy while it writes; it restores the flag it found, so that a
// caller that brackets several writers stays busy until its last one.
void writeres() {
    int found = writebusy.exchange(1);
    calllog_record("writeres");
    writebusy = found;
}
