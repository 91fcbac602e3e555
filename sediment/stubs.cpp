#include "sediment/sediment.h"

#include "common/calllog.h"
#include "common/runstate.h"

// Stand-ins for the sediment and water-quality computations. The bed-change methods clear
// SedimentBusy when they end, as the real ones do.
void bedconc_dll() { calllog_record("bedconc_dll"); }
void wqloop() { calllog_record("wqloop"); }

void morphology() {
    calllog_record("morphology");
    SedimentBusy = 0;
}

void morphology_tsc() {
    calllog_record("morphology_tsc");
    SedimentBusy = 0;
}

void morphology2_tsc() {
    calllog_record("morphology2_tsc");
    SedimentBusy = 0;
}
