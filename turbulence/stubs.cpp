#include "turbulence/turbulence.h"

#include "common/calllog.h"
#include "common/constants.h"
#include "common/control.h"

#include <cmath>

// Stand-in for the vegetation sources.
void vegetation() {
    calllog_record("vegetation");
}
