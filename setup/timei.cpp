#include "setup/setup.h"

#include "common/calllog.h"

// Reader of the time series timei (stand-in: reports a valid file).
int readtimei() {
    calllog_record("readtimei");
    return 0;
}
