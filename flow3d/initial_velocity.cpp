#include "flow3d/flow3d.h"

#include "common/calllog.h"
#include "setup/setup.h"

// Initial flow field of a river (stand-in). The real routine computes the metric before and
// after it sets the water surface; the stand-in keeps both calls so that the grid geometry
// exists when the batch driver declares the grid ready.
void initial_velocity() {
    calllog_record("initial_velocity");
    metric();
    metric();
}
