#include "sediment/sediment.h"

#include "common/calllog.h"
#include "common/runstate.h"

// Stand-ins for the sediment and water-quality computations. The bed-change methods clear
// SedimentBusy when they end, as the real ones do.
void wqloop() { calllog_record("wqloop"); }

