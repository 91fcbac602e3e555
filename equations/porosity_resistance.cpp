#include "equations/equations.h"

#include "common/calllog.h"

// Porous resistance (stand-in).
void porosity_resistance() { calllog_record("porosity_resistance"); }
