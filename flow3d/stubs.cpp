// Stand-ins for the steps of the flow iteration that are built later: the optional momentum
// source terms, the stress plug-in call and the
// free-surface updates. Each records its call when the control parameters ask for the step.
#include "flow3d/flow3d.h"

#include "common/calllog.h"
#include "common/control.h"
#include "common/runstate.h"
#include "flow3d/iteration.h"

namespace {
constexpr double TRANSIENT_STEP = 1.0e-8;
}

void bedzone_coefficients() { calllog_record("bedzone_coefficients"); }
void stress_plugin() { calllog_record("computeStress1"); }

void momentum_sources() {
    bool sideinflow = false;
    for (int n = 1; n <= IONo; n++) {
        sideinflow = sideinflow || IO[n].side > 3;
    }
    const bool any = stressmodel != 0 || earsmoption >= 10 || sideinflow ||
                     (surfaceopt1 == 1 && timestep > TRANSIENT_STEP) || F18value > 0.001 ||
                     G10No > 0 || surfacemode == 1 || surfacemode == 3 || F52a > 1.0e-10 ||
                     F51set == 1 || (SedMethod > 0 && (movebedmode == 1 || movebedmode == 2));
    if (any) {
        calllog_record("momentum_sources");
    }
}

void momentum_resistance() {
    const bool any = surfacemode == 1 || (F189option >= 10 && F189option <= 13) ||
                     TurbulenceModel == 8 || TurbulenceModel == 9 || F146switch > 0;
    if (any) {
        calllog_record("momentum_resistance");
    }
}

void bedzone_relaxed() { calllog_record("bedzone_relaxed"); }
void bedzone_correction() { calllog_record("bedzone_correction"); }
void bedzone_velocity() { calllog_record("bedzone_velocity"); }
