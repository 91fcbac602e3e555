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
#pragma once

#include "support/resultfile.h"

#include <functional>
#include <string>

struct FloodRouting {
    double planarea = 0.0;  // m2, the reach
    double length = 0.0;    // m, along the centre line
    double travel = 0.0;    // s, K
    double weight = 0.0;    // x of Muskingum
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
// before the run ended with `last` (m3/s), at least 0.98 of the level pool's and at most 1.02 of
// Muskingum-Cunge's, no earlier than the pool's and no later than the inflow's peak time plus
// the travel time K (2 % for the discretisation of the run and the routing).
void expect_routed_peak(const FloodRouting& routing, double peak, double peaktime, double last,
                        double inflowpeaktime);

// The outlet level of W 1 in a control text (m); not a number when there is none.
double outlet_level_of(const std::string& control);
