#include "sediment/sediment.h"

#include "common/calllog.h"
#include "common/runstate.h"

// Stand-ins for the sediment and water-quality computations. The bed-change methods clear
// SedimentBusy when they end, as the real ones do.
void bedconc_dll() { calllog_record("bedconc_dll"); }
void bedchange() { calllog_record("bedchange"); }
void wqloop() { calllog_record("wqloop"); }

void morphology() {
    calllog_record("morphology");
    SedimentBusy = 0;
}

void morphology_tsc() {
    calllog_record("morphology_tsc");
    SedimentBusy = 0;
}

// No slope effect yet. Called once per bed column and size, so it records nothing.
double cellslopefactor(int, int) { return 1.0; }
