#include "results/results.h"

#include "common/calllog.h"

// Habitat table of depth and velocity classes after the results file (stand-in).
bool writeres_habitat() {
    calllog_record("writeres_habitat");
    return true;
}
