#include "turbulence/turbulence.h"

#include "common/calllog.h"

// Stand-ins for the explicit algebraic Reynolds-stress models (F 220).
void earsm(int istart, int iend) { calllog_record("earsm"); }
void earsm3d(int istart, int iend) { calllog_record("earsm3d"); }
