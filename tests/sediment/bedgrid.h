// Bed shapes and bed-volume sums for the tests of the bed-level update and its slope steps.
#pragma once

#include <functional>
#include <vector>

// Every cell of the grid, ghost cells included, fluid (as the boundary set-up leaves a grid
// without blocks).
void fluid_cells();

// Lays every grid point on the bed bed(x, y) with its levels spread by the G 3 distribution up
// to the level surface, sets the initial bed (bedlevels[0]) to it, and rebuilds the metric.
void lay_bed(const std::function<double(double, double)>& bed, double surface);

// The horizontal distances between neighbouring grid points, as the transient loops fill them.
void fill_distances();

// Levels zc[i][j][0..znumber] of every grid point i = 1..xnumber, j = 1..ynumber.
using GridLevels = std::vector<std::vector<std::vector<double>>>;
GridLevels grid_levels();

// Plan area of the fluid columns inside the grid around grid point (p, q): the area over which
// a change of the point's bed level counts four times.
double point_area(int p, int q);

// Bed volume change sum over the grid points of (bed change) x point_area / 4, m3.
double bed_volume_change(const GridLevels& before);
