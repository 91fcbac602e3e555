#include "results/results.h"

#include "common/calllog.h"

// Values at the plan positions of interpol, written to interres (stand-ins).
void writeres_interres() {
    calllog_record("writeres_interres");
}

bool writeres_interrestime() {
    calllog_record("writeres_interrestime");
    return true;
}
