#include "setup/setup.h"

#include "common/calllog.h"

// Reader of the grid files koordina and koomin (stand-in).
void readkoordina() { calllog_record("readkoordina"); }
