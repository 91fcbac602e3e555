#include "setup/setup.h"

#include "common/calllog.h"

// Multi-block index maps and seam-cell geometry (stand-ins).
void multiblock_init() { calllog_record("multiblock_init"); }
void multiblock_setup() { calllog_record("multiblock_setup"); }
