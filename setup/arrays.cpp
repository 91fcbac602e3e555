#include "setup/setup.h"

#include "common/arrays.h"
#include "common/calllog.h"

long allocation_fail_at = -1;

// Allocation of the field arrays (stand-in: allocates nothing; fails through the test hook).
int initial_arrays() {
    calllog_record("initial_arrays");
    return allocation_fail_at >= 0 ? 1 : 0;
}

// Empties the pointer table so that the next allocation builds every array.
void clearpointers() { conc = nullptr; }
