#include "setup/setup.h"

#include "common/calllog.h"

// Test of the inflow and outflow surfaces of G 7 (stand-in until the G data sets exist).
void checkinout() { calllog_record("checkinout"); }
