// Sediment transport, bed changes and water quality.
#pragma once

void slopefactor();
void coeff_generator();
void coeffe_setup2();
void suspinit();
void bedconc_dll();
void sedcapacity();
void bedconc();
// Factor on the critical shear stress of bed column (i, j) for the slope of the bed along the
// near-bed flow (F 240).
double cellslopefactor(int i, int j);
void morphology();
void morphology_tsc();
void morphology2_tsc();
void bedchange();
void wqloop();

// ---- Suspended-sediment solvers: one size, sedsize, on the sediment coefficient set ----
// Point Gauss-Seidel after the block correction, levels 3..znumber (the bed cell is a boundary
// value); the twins of the second time-dependent loop also solve the bed cell.
void SedimentGaussSeidel();
void SedimentBlockCorrection();
void SedimentGaussSeidel_m2tsc();
void SedimentBlockCorrection_m2tsc();
// Line-by-line alternative of SedimentGaussSeidel (selector sedTDMA).
void SedimentTDMA();
// Point sweeps on the bed cells only (depth-averaged sediment solution).
void SedimentGaussSeidel2D();

// ---- Bed-layer composition after the concentrations of a time step ----
void bedfractions_mtsc();
void bedfractions_m2tsc();
void bedfractions_tsc();

// ---- Quasi-steady bed-change method (F 37 = 0) ----
// Steady suspended load of every size for the flow at hand, with the bed-cell concentrations,
// the bed composition and the trap-efficiency reports.
void suspload();
// conc[0] = the sum of the sizes in every interior cell, levels 2..znumber.
void sum_sizes();
// Ends the run (code 1) when F 26 gives the bed no sediment: every bed change would be infinite.
void require_bed_sediment();

// Bed-cell balance of size n in column (i, j), volume fluxes of the sediment equation (m3/s):
// what the neighbours bring into the bed cell (inflow), the coefficient with which they draw
// from it (outflow) and the net flux into the bed, inflow - outflow x conc (net, positive =
// deposition). links: across the block joints of a multi-block grid; persize: with the
// per-size bed-cell coefficients bedcoef1..4 of the bed-load directions.
struct BedBalance {
    double inflow;
    double outflow;
    double net;
};
BedBalance bedcell_balance(int n, int i, int j, bool links, bool persize = false);

// Grain-size fractions of the active layer of every column from the bed-cell balances, by the
// rule of F 30 (second value, 0..6); weight relaxes the new fractions into the old ones and
// residualsum is the suspended-load residual summed over the sizes.
void bedcomposition(int rule, double weight, double residualsum);

// ---- Concentration and bed-composition files ----
// conres.new and fracres.new (F 50 = 0) or compres.new (F 50 > 0). 0 when every file was
// written, 1 when one could not be (statustext names it; the files written before it stay).
int writeconres();
