// For the tests that judge a sediment run by its balance recomputed from the files it wrote, never
// from the balance it logs: the sand in suspension from conres.new over the cells of xcyc, the
// sand that the bed took from the bed levels of two koosurf, and the sand that crossed the ends
// from the face fluxes of result.
#pragma once

#include "support/resultfile.h"

#include <map>
#include <string>
#include <tuple>

using CellValues = std::map<std::tuple<int, int, int>, double>;

// Concentration (volume fraction) of size `size` (0: the sum of the sizes) of every cell of
// conres.new (or the named file).
CellValues read_conres_size(int size, const std::string& name = "conres.new");

// Writes `conres` of clear water for a grid of X x Y x Z grid lines and `sizes` sizes: step I of
// F 2 reads it, and a run starts with nothing in suspension.
void write_clear_water_conres(int X, int Y, int Z, int sizes);

// Sediment volume (m3, no water) in suspension: each cell's concentration times its volume, the
// plan area of its column (koosurf) times the mean height of its four grid lines between levels
// k - 1 and k (xcyc).
double suspended_volume(const SurfaceGrid& grid, const GridLevels& levels,
                        const CellValues& concentration, int X, int Y, int Z);

// Sediment volume (m3, no water) that the bed gained from koosurf `before` to `after`: the
// volume between the two beds times the volume fraction of sediment in the bed.
double bed_sediment_gained(const SurfaceGrid& before, const SurfaceGrid& after, double fraction);

// The most (m3, no water) by which the rounding of koosurf's bed levels to `unit` (m) can put
// bed_sediment_gained off: half a unit at every grid point whose written bed moved, over its share
// of the plan area of the columns around it (a point that moved by less than half a unit is
// not counted).
double bed_rounding_bound(const SurfaceGrid& before, const SurfaceGrid& after, double fraction,
                          double unit = 1e-6);

// Sediment volume rate (m3/s, no water) through the face on grid line `i` (1 the inflow end, X
// the outflow end) at the moment result holds: each cell's mass flux f1 (water of 1000 kg/m3)
// times the concentration of the cell upwind of the face (at the inflow end the boundary cell
// i = 1, which conres.new gives the inflow's concentration).
double end_sediment_rate(const ResultFile& result, const CellValues& concentration, int i);
