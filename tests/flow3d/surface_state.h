// Shared state of the free-surface tests: channels with a flow and its face fluxes, or with
// water at rest between closed ends, hydrostatic pressures, and the levels of the grid.
#pragma once

#include "boundary_state.h"
#include "common/arrays.h"
#include "common/constants.h"
#include "common/control.h"
#include "common/grid.h"
#include "equations/equations.h"
#include "flow3d/flow3d.h"
#include "setup/setup.h"
#include "support/fixture.h"

#include <vector>

namespace surfacetest {

using boundarytest::first_calls;
using boundarytest::lay_uniform_flow;
using boundarytest::start_channel;

// Uniform flow along the channel with the face fluxes of a run in progress (default outflow,
// no G 7 surfaces).
[[nodiscard]] inline bool flowing_channel(Channel channel, double velocity = 1.0) {
    if (!start_channel(channel)) {
        return false;
    }
    first_calls();
    fluxinit = 1;
    lay_uniform_flow(channel, velocity);
    sbound();
    rhiechow();
    return true;
}

// Water at rest: both ends are G 7 surfaces (set up with a discharge, which then stops), so
// that the outflow correction has no outflow to balance; every velocity and face flux is zero.
[[nodiscard]] inline bool still_channel(Channel channel) {
    const auto given = channel.parameters;
    channel.parameters = [given] {
        IONo = 2;
        IO[1] = {0, 1, 2, ynumber, 2, znumber, 0, 0, 1.0, 0.0, 0.0, 0.0, 0};
        IO[2] = {1, -1, 2, ynumber, 2, znumber, 0, 0, 1.0, 0.0, 0.0, 0.0, 0};
        if (given) {
            given();
        }
    };
    if (!start_channel(channel)) {
        return false;
    }
    first_calls();
    fluxinit = 1;
    IO[1].Q = IO[2].Q = 0.0;
    for (int i = 0; i <= xnumber + 1; i++) {
        for (int j = 0; j <= ynumber + 1; j++) {
            for (int k = 0; k <= znumber + 1; k++) {
                xvel[i][j][k] = yvel[i][j][k] = zvel[i][j][k] = 0.0;
                flow1[i][j][k] = flow2[i][j][k] = flow3[i][j][k] = 0.0;
            }
        }
    }
    return true;
}

// Level of the centre of cell (i, j, k): the mean of its eight corners, m.
inline double centre_level(int i, int j, int k) {
    double sum = 0.0;
    for (int p = i - 1; p <= i; p++) {
        for (int q = j - 1; q <= j; q++) {
            sum += zc[p][q][k - 1] + zc[p][q][k];
        }
    }
    return sum / 8.0;
}

// Hydrostatic pressure under a level water surface at surfacelevel, plus a uniform excess.
inline void hydrostatic_pressure(double surfacelevel, double excess) {
    for (int i = 2; i <= xnumber; i++) {
        for (int j = 2; j <= ynumber; j++) {
            for (int k = 2; k <= znumber; k++) {
                pressure[i][j][k] =
                    WATER_DENSITY * GRAVITY * (surfacelevel - centre_level(i, j, k)) + excess;
            }
        }
    }
}

// Water over the grid in memory, m3: each column's plan area times the mean depth of its four
// corner points.
inline double grid_water() {
    double volume = 0.0;
    for (int i = 2; i <= xnumber; i++) {
        for (int j = 2; j <= ynumber; j++) {
            double depth = 0.0;
            for (int p = i - 1; p <= i; p++) {
                for (int q = j - 1; q <= j; q++) {
                    depth += 0.25 * (zc[p][q][znumber] - zc[p][q][1]);
                }
            }
            volume += planarea[i][j] * depth;
        }
    }
    return volume;
}

// Fraction of the depth of every grid level of every column: (z[k] - z[1]) / (z[top] - z[1]).
inline std::vector<double> level_fractions() {
    std::vector<double> fractions;
    for (int i = 1; i <= xnumber; i++) {
        for (int j = 1; j <= ynumber; j++) {
            const double* z = zc[i][j];
            for (int k = 1; k <= znumber; k++) {
                fractions.push_back((z[k] - z[1]) / (z[znumber] - z[1]));
            }
        }
    }
    return fractions;
}

// Moves the top of column (i, j) to level, the levels between in proportion.
inline void set_column_top(int i, int j, double level) {
    double* z = zc[i][j];
    const double ratio = (level - z[1]) / (z[znumber] - z[1]);
    for (int k = 2; k <= znumber; k++) {
        z[k] = z[1] + (z[k] - z[1]) * ratio;
    }
}

// Water volume of the cells i = ifirst..ilast, m3.
inline double water_volume(int ifirst, int ilast) {
    double sum = 0.0;
    for (int i = ifirst; i <= ilast; i++) {
        for (int j = 2; j <= ynumber; j++) {
            for (int k = 2; k <= znumber; k++) {
                sum += volume[i][j][k];
            }
        }
    }
    return sum;
}

} // namespace surfacetest
