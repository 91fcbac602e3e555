#include "flow3d/flow3d.h"

#include "common/calllog.h"

// Initial flow field of a closed conduit (stand-in).
void initial_tunnel() { calllog_record("initial_tunnel"); }
