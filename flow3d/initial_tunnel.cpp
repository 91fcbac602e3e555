#include "flow3d/flow3d.h"

#include "common/calllog.h"
#include "setup/setup.h"

// Initial flow field of a closed conduit (stand-in). The real routine computes the metric
// twice; the stand-in keeps both calls so that the grid geometry exists when the batch driver
// declares the grid ready.
void initial_tunnel() {
    calllog_record("initial_tunnel");
    metric();
    metric();
}
