// For the tests that set a box (G 13) over a meander: the record that adds it, the run that
// must converge with it, and the fluxes of the cells around it, recomputed from the surface
// grid (koosurf) and the results (result) the run wrote.
#pragma once

#include "support/resultfile.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

// The control change that adds a box of the given type over cross-sections i1..i2, columns
// j1..j2 and levels k1..k2: "+G 13 type i1 i2 j1 j2 k1 k2".
std::string box_record(int type, int i1, int i2, int j1, int j2, int k1, int k2);

// Converges the meander in directory (converge_meander): success when the run ended with status
// 0 and its log says it converged; otherwise a failure that carries its standard error.
testing::AssertionResult meander_converges(const std::string& directory, const std::string& grid,
                                           const std::string& bends,
                                           const std::vector<std::string>& changes);

// The K 3 that the remedy of a stalled run on standard error (error) gives: the whole set it
// names, or the run's own set (current, a "K 3" line) with the one value it names changed;
// empty when it names none.
std::string advised_relaxation(const std::string& error, const std::string& current);

// Every cross-section face of the result carries the discharge (m3/s) within share of it.
void expect_sections_carry(const ResultFile& result, double discharge, double share);

// Area vector (m2; x, y) of the i-face on grid line m between the points (m, j - 1) and (m, j):
// the segment turned to the normal towards grid line m + 1, times the mean depth of its two
// points and the share of that depth the face spans (1 for a whole column, the height of a
// level over the depth for one cell).
std::array<double, 2> iface_area(const SurfaceGrid& grid, int m, int j, double share);

// The flood of discharge (m3/s) at grid line m: its wet area (m2; the segments between the
// line's points times their mean depth), its mean water level over the width (m) and its energy
// head (m), that level plus the velocity head of the mean velocity, discharge over area.
struct LineFlow {
    double area;  // m2
    double level; // m
    double head;  // m
};
LineFlow line_flow(const SurfaceGrid& grid, int m, double discharge);

// The head (m) an obstacle takes between grid lines above and below it: the fall of the energy
// head over that stretch with it, less the fall over the same stretch without it (the friction
// of the reach).
double head_taken(const SurfaceGrid& with, const SurfaceGrid& without, int above, int below,
                  double discharge);

// The wet area (m2) of grid line m outside the columns j1..j2 (the segments from point j - 1 to
// point j for j in j1..j2 left out): the opening beside a box over those columns.
double open_area(const SurfaceGrid& grid, int m, int j1, int j2);

// Mass flux (kg/s) that cell (i, j, k) carries along the river: its velocity on the mean of its
// two i-face area vectors (on grid lines i - 1 and i), with the share of the depth it spans
// (k = 0 and share 1 for a depth-averaged column).
double carried_along_i(const SurfaceGrid& grid, const ResultFile& result, int i, int j, int k,
                       double share);
