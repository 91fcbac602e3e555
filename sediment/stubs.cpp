#include "sediment/sediment.h"

#include "common/calllog.h"
#include "common/runstate.h"

// Stand-ins for the sediment and water-quality computations. The bed-change methods clear
// SedimentBusy when they end, as the real ones do.
void bedconc_dll() { calllog_record("bedconc_dll"); }
void wqloop() { calllog_record("wqloop"); }
void bedloaddirections() { calllog_record("bedloaddirections"); }
void suspendedpasses() { calllog_record("suspendedpasses"); }

// Stand-in for the look-up of computeSlide1 in the bank-failure plug-in: records the call and
// offers no function, so that bank sliding changes nothing.
computeSlide1_function bankfail_computeSlide1() {
    calllog_record("computeSlide1");
    return nullptr;
}

void morphology2_tsc() {
    calllog_record("morphology2_tsc");
    SedimentBusy = 0;
}
