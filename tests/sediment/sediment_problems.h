// Suspended-sediment problems for the tests of the sediment solvers. A test builds a channel,
// fills the coefficients of a 3D advection-diffusion-settling equation of one size, and
// manufactures the source from a chosen concentration field u, so that u is the exact solution
// of the discrete equations: a solver must converge to it, and its residual is zero.
#pragma once

#include "support/fixture.h"

#include <functional>
#include <vector>

// Builds the channel (fixture builder) with the given number of sizes and marks every cell
// active (celltype 1) and every column wet (columnflag 1), as the boundary set-up would.
[[nodiscard]] bool build_sediment_channel(Channel channel);

// A straight box with cells 2..nx, 2..ny, 2..nz and one sediment size; parameters run before
// the allocation (F 27, ...).
[[nodiscard]] bool build_sediment_box(int nx, int ny, int nz,
                                      std::function<void()> parameters = {});

// The manufactured concentration: smooth, positive, of order 1e-3 (a volume fraction),
// different in every direction.
double manufactured_conc(int i, int j, int k);

// Advection-diffusion-settling coefficients of size n, volume fluxes per cell face:
// horizontal upwind convection of the given cell Peclet numbers along i and j plus diffusion
// (shared coefficients ae, aw, as, an), settling of the given Peclet number (the sediment
// falls, so the cell above is upstream) plus vertical diffusion (atsed, absed), and
// apsed = sum of the neighbour coefficients + storage (the transient term volume / time step).
// Every coefficient varies from cell to cell. Other sizes' coefficients and the far neighbours
// are cleared.
void fill_settling(int n, double pecleti, double pecletj, double settling, double storage);

// The 13-point form: fill_settling plus positive far-neighbour couplings (aee .. ann, abbsed,
// attsed) of the given weight, added to apsed.
void fill_settling13(int n, double pecleti, double pecletj, double settling, double storage,
                     double far);

// The neighbour value of (i, j, k) of conc[n] at the offset (di, dj, dk), exactly one offset
// non-zero, as the sediment solvers take it with block links (links = true), the partners for
// which the water-flow schemes assemble the coefficients: a seam cell takes i-1 (i-2) from the
// cells (e0, e1) ((e0, e2)) of Pi1MB; the cell at j = 2 (j = ynumber) of a cross-section whose
// side is joined takes j-1 and j-2 (j+1 and j+2) from the seam cell (e0, e1) of Pj1MB (Pj2MB)
// and the cell (e0+1, e1) behind it. In the 13-point form (thirteen) the cell after a seam cell
// takes i-2 from the seam's side cell (and, being a seam cell itself, i-1 by index), and the cell
// at j = 3 (j = ynumber - 1) takes j-2 (j+2) from the seam cell. Written cell by cell for the
// expectations.
double linked_conc(int n, int i, int j, int k, int di, int dj, int dk, bool links,
                   bool thirteen = false);

// source + sum a_nb c_nb - apsed c_P of size n at (i, j, k).
double sediment_residual(int n, int i, int j, int k, bool thirteen, bool links);

// source = apsed u - sum a_nb u_nb over the cells 2..xnumber, 2..ynumber, kfirst..znumber, so
// that u solves the equations there.
void manufacture_sediment_source(int n, int kfirst, bool thirteen, bool links);

// conc[n] = u on every cell of the array, then start (a value far from u) on the cells
// 2..xnumber, 2..ynumber, kfirst..znumber that the solver solves.
void start_conc(int n, int kfirst, double start);

// Largest |conc[n] - u| over the cells of the array.
double max_conc_error(int n);

// Copy of conc[n] over its whole extent.
std::vector<double> conc_copy(int n);
