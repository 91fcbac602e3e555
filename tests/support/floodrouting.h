// Storage routing of a flood through a reach, from the reach's own geometry as the files of a
// run hold it (the grid points of koosurf: plan position, bed and water level): what a
// hydrologist computes for the reach without a flow model, against which the outflow of a run
// is held.
//
// - The level pool: the reach stores its water under one level, the plan area of the reach
//   times the rise of the outlet, and lets out what the outlet's rating passes at that level,
//   Q = Q0 (A / A0)^(5/3) (Manning-Strickler normal flow of a wide section, A the flow area of
//   the last cross-section). For the storage the reach holds this is the most a routing
//   attenuates, and its peak comes where the outflow meets the falling inflow.
// - Muskingum-Cunge: S = K (x I + (1 - x) O) with K the storage of the reach per discharge,
//   plan area / (dQ/dh) of the outlet's rating (the travel time of the flood wave), and
//   x = (1 - Q0 / (B S0 c L)) / 2 from the mean width B, the slope S0 of the start's surface and
//   the wave speed c = L / K over the length L of the reach (Cunge 1969): the diffusion of a flood
//   wave in a channel of the reach's width and slope.
//
// Either routing takes the reach as one storage, which stands for the diffusive flood wave only
// where the wave is carried across the reach faster than it spreads over it: the reach's Peclet
// number P = c L / D >= 2, D = Q0 / (2 B S0) the hydraulic diffusivity, which is Cunge's x >= 0
// (x = (1 - 2 / P) / 2). A shorter reach passes the wave on before a single storage of its size
// would have filled: a single Muskingum-Cunge reach with x < 0 attenuates more than the diffusive
// wave it stands for, and the level pool, which raises all of the reach's storage with its
// outlet, more as well. There the outflow peak lies above both routed peaks and below the
// inflow's. (The kinematic and diffusion numbers of Ponce, T S0 u0 / d0 against 171 and
// T S0 (g / d0)^(1/2) against 30 with T the flood's period, do not tell such reaches apart: a
// flood of some minutes on a river of a metre's fall per kilometre is a dynamic wave on any
// reach, some 0.3 and 0.9.)
#pragma once

#include "support/resultfile.h"

#include <functional>
#include <string>

struct FloodRouting {
    double planarea = 0.0;  // m2, the reach
    double length = 0.0;    // m, along the centre line
    double travel = 0.0;    // s, K
    double weight = 0.0;    // x of Muskingum
    double peclet = 0.0;    // c L / D of the reach
    double poolpeak = 0.0;  // m3/s
    double pooltime = 0.0;  // s
    double cungepeak = 0.0; // m3/s
    double cungetime = 0.0; // s
};

// Routes the inflow (m3/s as a function of the time, s) through the reach of the grid points
// over `duration` seconds, the outflow starting at `startflow` (m3/s) with the outlet at
// `outletlevel` (m).
FloodRouting route_flood(const SurfaceGrid& grid, double startflow, double outletlevel,
                         const std::function<double(double)>& inflow, double duration);

// Holds a run's outflow hydrograph to the routing: its peak (m3/s, at `peaktime` s) passed
// before the run ended with `last` (m3/s), no later than the inflow's peak time plus the travel
// time K. On a reach of P >= 2 the peak is at least 0.98 of the level pool's and at most 1.02 of
// Muskingum-Cunge's, no earlier than the pool's (2 % for the discretisation of the run and the
// routing); on a shorter one at least 0.98 of the larger routed peak, below the inflow's peak
// `inflowpeak` (m3/s) and after it.
void expect_routed_peak(const FloodRouting& routing, double peak, double peaktime, double last,
                        double inflowpeak, double inflowpeaktime);

// The outlet level of W 1 in a control text (m); not a number when there is none.
double outlet_level_of(const std::string& control);
