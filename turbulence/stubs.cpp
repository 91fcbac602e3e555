#include "turbulence/turbulence.h"

#include "common/calllog.h"
#include "common/constants.h"
#include "common/control.h"

#include <cmath>

// Stand-ins for the second wall-law routine and the vegetation sources. The wall law keeps its
// one contract with the assembly: rho sqrt(c_mu) of water.
void wall_laws2(int istart, int iend) {
    calllog_record("wall_laws2");
    rhosqrtcmu = rho * std::sqrt(cmu);
}

void vegetation() {
    calllog_record("vegetation");
}
