#include "equations/equations.h"

#include "common/calllog.h"

// Effective diffusivity (temporary stand-in until the schemes arrive).
void diffusivity() { calllog_record("diffusivity"); }
