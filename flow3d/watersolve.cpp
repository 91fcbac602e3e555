#include "flow3d/flow3d.h"

#include "common/calllog.h"
#include "common/runstate.h"

// The three-dimensional flow computation (stand-in). Clears WaterBusy whenever it returns.
void WaterSolve() {
    calllog_record("WaterSolve");
    WaterBusy = 0;
}
