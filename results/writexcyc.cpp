#include "results/results.h"

#include "common/calllog.h"

// Writer of the finished grid koosurf and xcyc (stand-in).
void writexcyc() { calllog_record("writexcyc"); }
