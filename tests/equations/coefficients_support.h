// Helpers of the coefficient-assembly tests: uniform fluxes and diffusivities, cell centres,
// snapshots of the coefficient set and the balance of one row of the discretised equation.
#pragma once

#include "support/fixture.h"

#include <functional>
#include <string>
#include <vector>

namespace schemetest {

// A flat box channel with cells of BOX_DX along i, BOX_DY along j and BOX_DZ vertically
// (even layers), so that face areas and distances are known without the metric.
inline constexpr double BOX_DX = 1.0;  // m
inline constexpr double BOX_DY = 0.5;  // m
inline constexpr double BOX_DZ = 0.25; // m
Channel box_channel(int xpoints, int ypoints, int zpoints);

// Builds the channel, with the second-neighbour arrays when secondorder is set (K 6 of the
// momentum equations 1), every column ordinary, no walls, and equation = 1.
[[nodiscard]] bool build_for_assembly(Channel channel, bool secondorder);

// The twelve neighbour arrays in the order ae, aw, as, an, ab, at, aee, aww, ass, ann, abb, att.
inline constexpr int NEIGHBOUR_ARRAYS = 12;
double*** neighbour_array(int n);
const char* neighbour_name(int n);

// Sets every entry (ghosts included) of a cell array [X+2][Y+2][Z+2].
void fill_cells(double*** array, double value);

// Face fluxes flow1, flow2, flow3 (kg/s) equal at every face.
void set_uniform_flux(double flux1, double flux2, double flux3);

// eddyvisc and vertvisc equal everywhere (kg/(m s)).
void set_uniform_diffusivity(double gamma);

// What the boundary set-up gives with F 32 = 0: every column ordinary.
void set_ordinary_columns();

// Centre of cell (i, j, k): the mean of its eight corner points (m). A seam cell of a block
// joint has its lower corners on the side of the cross-section it is joined to.
double centre_x(int i, int j, int k);
double centre_y(int i, int j, int k);
double centre_z(int i, int j, int k);

// Sum over the neighbours of a_nb (phi(nb) - phi(P)) for cell P = (i, j, k): the row of the
// discretised equation with wap formed as the sum of the neighbour coefficients, applied to
// a field. Second neighbours count when aee is allocated.
double row_balance(int i, int j, int k, const std::function<double(int, int, int)>& phi);

// The same row with the neighbour values across block links taken through the link maps, as
// the residual and the solvers take them.
double linked_row_balance(int i, int j, int k, const std::function<double(int, int, int)>& phi);

// Copy of all twelve neighbour arrays (those allocated) over their whole extent.
struct CoefficientSnapshot {
    std::vector<double> values[NEIGHBOUR_ARRAYS];
};
CoefficientSnapshot capture_coefficients();

// Largest difference between two snapshots, relative to the largest coefficient, with the
// place where it occurs.
double snapshot_difference(const CoefficientSnapshot& a, const CoefficientSnapshot& b,
                           std::string& where);

// Fills every neighbour array with a marker so that an entry the scheme should write but does
// not is visible.
void poison_coefficients(double marker);

} // namespace schemetest
