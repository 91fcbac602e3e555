// Extra stresses of the momentum equations from the stress plug-in (F 207 first value not 0):
// the library shearterm1 fills the stress components of every cell from the velocity field,
// k, epsilon and the grid metric, once at the head of an inner iteration's momentum block,
// before the three velocity equations. The velocity equations take components 10..12 as
// sources, the diffusivity takes component 9 as the eddy viscosity and, with 23 components,
// the k equation takes component 22 as its production.
//
// The library writes as many components as F 207 names, at least PLUGIN_STRESS_COMPONENTS,
// into the array that the set-up allocated for the parameters it saw then. Should the
// parameters ask for more (or for the plug-in at all) after the allocation, the library would
// write past the array: that ends the process like any count that outgrew its allocation.
#include "flow3d/flow3d.h"

#include "common/arrays.h"
#include "common/control.h"
#include "common/grid.h"
#include "common/log.h"
#include "common/plugin.h"
#include "common/pluginapi.h"
#include "common/runstate.h"
#include "flow3d/iteration.h"

#include <algorithm>

namespace {

int allocated_components() {
    if (stresscomp == nullptr) {
        return 0;
    }
    const auto extents = field_extents(&stresscomp);
    return extents.empty() ? 0 : static_cast<int>(extents[0]);
}

} // namespace

void stress_plugin() {
    const int needed = std::max(nstress, PLUGIN_STRESS_COMPONENTS);
    const int allocated = allocated_components();
    if (allocated < needed) {
        if (!boogie_printf("Error - F 207 asks for %d stress components, %d allocated\n", needed,
                           allocated)) {
            boogie_open_failure();
        }
        set_statustext("Error in stress components");
        noruk_exit(ExitStatus::grid);
    }
    auto* computestress =
        plugin_bind<decltype(computeStress1)>(SHEARTERM1_LIBRARY, "computeStress1");
    computestress(stressmodel, nstress, xnumber, ynumber, znumber, xc, yc, zc, xvel, yvel, zvel,
                  kinen, epsilon, halfdx, halfdy, halfdz, normi, normj, normk, areai, areaj, areak,
                  volume, planarea, stresscomp, wallflagi, wallflagj, wallflagk);
}
