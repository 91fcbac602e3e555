// The superelevation of a river bend, read from the files a run wrote: the water level at the
// outer bank top above that at the inner one in the sharpest bend of the reach, against what the
// balance of the centrifugal force and the cross slope gives for it, U^2 B / (g R); and the head
// of `result` (iteration count and residuals).
#pragma once

#include "support/resultfile.h"

#include <string>
#include <vector>

// The sharpest bend, seen on the middle grid line: its cross-sections where the curvature of the
// circle through three neighbouring points is within a fifth of the largest (the apex region,
// contiguous about the apex), the mean radius there, and the side of its centre of curvature
// (+1 left, towards j = ynumber; -1 right).
struct Bend {
    std::vector<int> sections;
    double radius = 0.0; // m
    int side = 0;
};
Bend sharpest_bend(const SurfaceGrid& surface, int xnumber, int ynumber);

// The grid point of cross-section i nearest to the given distance (m) left of the middle point
// (negative: right).
int point_at(const SurfaceGrid& surface, int i, int ynumber, double offset);

// Superelevation of the sharpest bend and U^2 B / (g R) for it: U the mean velocity of the
// channel between its bank tops (its discharge, the mass fluxes f1 of result, over its area, on
// the face of grid line i), B the channel's width (m), R the bend's radius. Means over the apex
// cross-sections.
struct Superelevation {
    double measured = 0.0;  // m, level at the outer bank top less that at the inner one
    double predicted = 0.0; // m
};
Superelevation bend_superelevation(const ResultFile& result, const SurfaceGrid& surface,
                                   double channelwidth);

// The iteration count and the six residuals that the run wrote at the head of result.
struct ResultHead {
    long iteration = 0;
    double residuals[6] = {};
};
ResultHead result_head(const std::string& name = "result");
