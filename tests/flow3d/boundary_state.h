// Shared state of the boundary tests: a channel with the uniform flow that the initial-flow
// routines would leave (mean velocity, hydraulic radius and velocities of every cross-section),
// and the two first calls of the boundary set-up that a run makes.
#pragma once

#include "common/arrays.h"
#include "common/control.h"
#include "common/grid.h"
#include "flow3d/flow3d.h"
#include "setup/setup.h"
#include "support/fixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace boundarytest {

constexpr double ROUNDOFF = 1e-12;

// Mean velocity of the uniform start flow, m/s.
constexpr double START_VELOCITY = 1.0;

// Uniform flow along x in every cell and in both end ghosts: what the initial flow field of a
// prismatic channel gives. The discharge of W 1 is the one this flow carries.
inline void lay_uniform_flow(const Channel& channel, double velocity = START_VELOCITY) {
    const double area = channel.width * channel.depth;
    const double radius = area / (channel.width + 2.0 * channel.depth);
    for (int i = 0; i <= xnumber + 1; i++) {
        manning[i] = manningall;
        sectionvelocity[i] = velocity;
        hydraulicradius[i] = radius;
        frictionslope[i] = channel.bedslope;
    }
    // Every column takes part in the flow (no dry rectangle of G 2).
    for (int i = 0; i <= xnumber + 1; i++) {
        for (int j = 0; j <= ynumber + 1; j++) {
            columnflag[i][j] = 1;
        }
    }
    for (int i = 1; i <= xnumber + 1; i++) {
        for (int j = 2; j <= ynumber; j++) {
            for (int k = 2; k <= znumber; k++) {
                xvel[i][j][k] = velocity;
            }
        }
    }
    discharge = velocity * area;
}

// Builds the channel on fresh arrays (a case run in the same process as an earlier one must not
// find its flags) and lays the uniform flow; false when the build failed.
[[nodiscard]] inline bool start_channel(const Channel& channel) {
    clearpointers();
    if (!build_channel(channel)) {
        return false;
    }
    lay_uniform_flow(channel);
    return true;
}

// The batch driver calls the boundary set-up after the multi-block set-up, and the first
// WaterSolve calls it again before it has its face fluxes: two first calls.
inline void first_calls() {
    fluxinit = 0;
    sinit();
    sinit();
}

// Volume flux (m3/s) through the i-face i of the ghost or cell velocities at index iv.
inline double iface_flux(int i, int iv) {
    double flux = 0.0;
    for (int j = 2; j <= ynumber; j++) {
        for (int k = 2; k <= znumber; k++) {
            flux += (normi[i][j][0] * xvel[iv][j][k] + normi[i][j][1] * yvel[iv][j][k]) *
                    areai[i][j][k];
        }
    }
    return flux;
}

inline int count_of(const std::string& text, const std::string& part) {
    int count = 0;
    for (std::size_t at = text.find(part); at != std::string::npos;
         at = text.find(part, at + part.size())) {
        count++;
    }
    return count;
}

} // namespace boundarytest
