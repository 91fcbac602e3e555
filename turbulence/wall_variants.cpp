#include "turbulence/turbulence.h"

#include "common/calllog.h"

// Stand-in for the wall laws through the wall-law plug-in (F 120).
void wall_laws_dll() { calllog_record("wall_laws_dll"); }
