#include "flow3d/flow3d.h"

#include "common/calllog.h"

// Outflow correction (stand-in).
void sbound() { calllog_record("sbound"); }
