#include "flow3d/flow3d.h"

#include "common/calllog.h"

// Initial flow field of a river (stand-in).
void initial_velocity() { calllog_record("initial_velocity"); }
