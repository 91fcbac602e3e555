#include "turbulence/turbulence.h"

#include "common/calllog.h"
#include "common/constants.h"
#include "common/control.h"

#include <cmath>

// Stand-ins for the wall laws and the vegetation sources. The wall
// laws keep their one contract with the assembly: rho sqrt(c_mu) of water.
void wall_laws() {
    calllog_record("wall_laws");
    rhosqrtcmu = WATER_DENSITY * std::sqrt(cmu);
}

void wall_lawsOpenMP(int istart, int iend) {
    calllog_record("wall_lawsOpenMP");
    rhosqrtcmu = WATER_DENSITY * std::sqrt(cmu);
}

void wall_laws2(int istart, int iend) {
    calllog_record("wall_laws2");
    rhosqrtcmu = rho * std::sqrt(cmu);
}

void vegetation() {
    calllog_record("vegetation");
}
