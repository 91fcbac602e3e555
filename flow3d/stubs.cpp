// Stand-ins for the steps of the flow iteration that are built later: the optional momentum
// source terms, the stress plug-in call and the
// free-surface updates. Each records its call when the control parameters ask for the step.
#include "flow3d/flow3d.h"

#include "common/calllog.h"
#include "common/control.h"
#include "common/runstate.h"
#include "flow3d/iteration.h"

void stress_plugin() { calllog_record("computeStress1"); }
