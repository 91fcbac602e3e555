#include "results/results.h"

#include "common/calllog.h"
#include "common/control.h"
#include "common/runstate.h"

// Results reader (stand-in): the face fluxes count as initialised afterwards.
void readres() {
    calllog_record("readres");
    fluxinit = 1;
    readbusy = 0;
}
