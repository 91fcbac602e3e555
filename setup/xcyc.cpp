#include "setup/setup.h"

#include "common/calllog.h"

// Reader of the finished grid koosurf and xcyc (stand-in).
void readxcyc() { calllog_record("readxcyc"); }
