#include "flow2d/flow2d.h"

#include "common/calllog.h"
#include "common/runstate.h"

// The depth-averaged flow computation (stand-in). Clears WaterBusy whenever it returns.
void WaterSolve2D() {
    calllog_record("WaterSolve2D");
    WaterBusy = 0;
}
