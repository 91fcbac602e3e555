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

// ---- Concentration and bed-composition files ----
// conres.new and fracres.new (F 50 = 0) or compres.new (F 50 > 0). 0 when every file was
// written, 1 when one could not be (statustext names it; the files written before it stay).
int writeconres();
