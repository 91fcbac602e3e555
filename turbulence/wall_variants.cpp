#include "turbulence/turbulence.h"

#include "common/calllog.h"

// Stand-ins for the variants of the standard wall laws (rough-law variants, smooth and
// transitional laws).
void wall_clear_selective(int istart, int iend) { calllog_record("wall_clear_selective"); }
void wall_laws_rough(int istart, int iend) { calllog_record("wall_laws_rough"); }
void wall_laws_smooth(int istart, int iend) { calllog_record("wall_laws_smooth"); }

// Stand-ins for the other wall-law routines: by the nearest wall distance (F 15 = 1) and
// through the wall-law plug-in (F 120).
void wall_mdist() { calllog_record("wall_mdist"); }
void wall_laws_dll() { calllog_record("wall_laws_dll"); }
