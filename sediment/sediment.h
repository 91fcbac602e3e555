// Sediment transport, bed changes and water quality.
#pragma once

#include "plugins/plugins.h"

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

// ---- Bed-level update and grid move ----
// Lays the grid levels 1..t-1 of grid point (i, j) again between its bed level and its top
// level t: adjustcolumn finds t (the first fluid-to-blocked change of the four cells around
// the point when G 13 blocks exist, else znumber); relaycolumn takes the given top level.
void adjustcolumn(int i, int j);
void relaycolumn(int i, int j, int top);
// Plan area (m2) of the fluid columns among the four that share grid point (p, q), counting
// only columns with the first index in ilow..ihigh and the second in jlow..jhigh.
double fluidarea(int p, int q, int ilow, int ihigh, int jlow, int jhigh);

// Slope angles (rad) of the bed cell of column (i, j) against the near-bed flow: along it
// (positive where the bed falls in the flow direction), across it, and the critical angle of
// data set F 240 for that longitudinal slope.
struct BedSlope {
    double longitudinal;
    double transverse;
    double critical;
};
BedSlope bedslope(int i, int j);
// Puts the four corner bed levels of column (i, j) on the plane through the mean of their grid
// levels 1 whose unit normal keeps the horizontal direction of the bed normal and has the
// vertical component coscrit. False, with nothing changed, when the face has no direction.
bool flattencolumn(int i, int j, double coscrit);
void bedslope_angles();
double cellslopefactor(int i, int j);

// The slope step of the bed-level update (F 240, F 198, F 56), then the smoothing (F 144).
void slopelimit();
void bedsmoothing();

// Hands the grid and the bed to slide, the bank-failure function of the plug-in library
// bankfail1 (or a function of the same type), with the 29 arguments of its interface.
void computeslide(decltype(computeSlide1)* slide);
