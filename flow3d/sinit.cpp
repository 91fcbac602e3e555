#include "flow3d/flow3d.h"

#include "common/calllog.h"

// Boundary set-up (stand-in).
void sinit() { calllog_record("sinit"); }
