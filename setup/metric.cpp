#include "setup/setup.h"

#include "common/calllog.h"

// Grid metric (stand-in).
void metric() { calllog_record("metric"); }
