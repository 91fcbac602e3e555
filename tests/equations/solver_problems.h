// Linear problems on the shared coefficient set for the tests of the residual, the block
// correction and the solvers. A test builds a box of cells, fills the coefficients of a
// diffusion or convection-diffusion operator, and manufactures the source from a chosen
// field u, so that u is the exact solution of the discrete equations: a solver must converge
// to it, and its residual is zero.
#pragma once

#include "support/project.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

// Allocates the field arrays of a box with cells 2..nx, 2..ny, 2..nz (a straight channel from
// the fixture builder); parameters run before the allocation (scheme, F 164, ...).
[[nodiscard]] bool build_box(int nx, int ny, int nz, std::function<void()> parameters = {});

// The manufactured field: smooth, different in every direction, of order 1.
double manufactured(int i, int j, int k);

// Diffusion with variable positive coefficients in every direction; wap = sum of the six
// neighbour coefficients plus extra (0: pure diffusion, held by the boundary values).
void fill_diffusion(double extra = 0.0);

// Second-order upwind convection-diffusion on the 13-point stencil: unit diffusion
// conductance per face, face fluxes of the given cell Peclet numbers along i, j, k (the sign
// gives the direction of the flow), wap = sum of the twelve neighbour coefficients.
void fill_upwind13(double pecleti, double pecletj, double peclet_k);

// Fills the second-neighbour arrays with what another equation's second-order assembly might
// have left there: a 7-point equation must not see it.
void scribble_second_neighbours();

// The neighbour value of (i, j, k) at the offset (di, dj, dk), one offset non-zero, as the
// block links give it (written plainly, cell by cell, for the expectations of the tests).
// The test grids never have two seam cross-sections in a row, where the 7- and 13-point
// rules for i-1 would differ.
double linked_value(double*** field, int i, int j, int k, int di, int dj, int dk, bool links);

// sum a_nb field_nb + source - wap field at (i, j, k).
double cell_residual(double*** field, int i, int j, int k, bool thirteen, bool links);

// source = wap u - sum a_nb u_nb over the interior cells, so that u solves the equations.
void manufacture_source(bool thirteen, bool links);

// True for the interior cells 2..xnumber, 2..ynumber, 2..znumber.
bool interior_cell(int i, int j, int k);

// f: u on every layer outside the interior (indices 0, 1 and n+1, n+2), start inside.
void start_field(double start);

// apinv = 1 / wap over the interior cells.
void store_apinv();

// Largest |f - u| over the interior cells.
double max_error();

// Copy of f over its whole extent, for comparisons.
std::vector<double> field_copy();

// Success when f differs from the copy before (field_copy) in interior cells only; else a
// failure that names the first cell outside the interior that changed.
::testing::AssertionResult only_interior_changed(const std::vector<double>& before);

// How a solver test runs the sweeps: the thread count NumChunks, F 164 and F 43, and MBNo
// (> 0 with every link entry zero).
struct SolverMode {
    const char* name;
    int numchunks;
    int f164;
    int f43;
    int mbno;
};

// Sets NumChunks, F164switch, F43switch and MBNo of the mode.
void set_mode(const SolverMode& mode);

// The mode's name as the name of a parameterised test.
std::string mode_name(const ::testing::TestParamInfo<SolverMode>& info);
