#include "results/results.h"

#include "common/calllog.h"

// Force summary, spillmid and the extra outputs of the results writer (stand-ins).
void writeres_sumforce() {
    calllog_record("writeres_sumforce");
}

bool writeres_spillmid() {
    calllog_record("writeres_spillmid");
    return true;
}

void writeres_bedvelocity() {
    calllog_record("writeres_bedvelocity");
}
void writeres_meanvalues() {
    calllog_record("writeres_meanvalues");
}
void writeres_innflowt() {
    calllog_record("writeres_innflowt");
}
void writeres_koordinain() {
    calllog_record("writeres_koordinain");
}
void writeres_slopefraction() {
    calllog_record("writeres_slopefraction");
}
