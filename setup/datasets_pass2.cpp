// Second-pass data sets: bed composition per column (B) and Manning-Strickler numbers of single
// cross-sections (W 5). They fill arrays, so they are read after the allocation.
#include "common/calllog.h"
#include "setup/controlfile.h"

void read_B() { calllog_record("read_B"); }
void read_W5() { calllog_record("read_W5"); }
