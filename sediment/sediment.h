// Sediment transport, bed changes and water quality.
#pragma once

#include "common/control.h"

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

// ---- Time-dependent bed-change loop of F 37 = 2 (morphology2_tsc) ----

// The routines of other families that the loop calls, in one table so that a test can put a
// recorder in the place of any of them; every entry points at the routine of the same name.
struct TimeLoopRoutines {
    void (*WaterSolve)();
    void (*WaterSolve2D)();
    void (*slopefactor)();
    void (*coeff_generator)();
    void (*coeffe_setup2)();
    void (*bedconc_dll)();
    void (*bedconc)();
    void (*sedcapacity)();
    void (*SedimentGaussSeidel_m2tsc)();
    void (*SedimentGaussSeidel2D)();
    void (*bedfractions_m2tsc)();
    void (*bedfractions_tsc)();
    void (*bedchange)();
    void (*sbound)();
    void (*rhiechow)();
    void (*sbound2d)();
    void (*rhiechow2d)();
    void (*writeres)();
    void (*writexcyc)();
    int (*writeconres)();
};
extern TimeLoopRoutines timelooproutines;

// Transport passes of a time step. sedpasses_start clears the running maximum of the inflow
// concentrations (F 27 = 1) at the start of a run of the loop. sedpasses_prepare adapts the
// bed-cell coefficients (F 303, F 78) and adds the storage term to every centre coefficient;
// it runs before the bed concentration. sedpasses runs the F 4 (second value) passes over all
// sizes; false when the concentration array is gone after a solve (the loop ends at once).
void sedpasses_start();
void sedpasses_prepare();
bool sedpasses();
// Source of size sedsize in the cross-sections istart..iend: the storage of the time step and
// the flocculation source of the aggreg1 plug-in (F 260 > 0); the serial twin over the grid.
void sedstorageOpenMP(int istart, int iend);
void sedstorage();

// Boundary updates of a time step: inflow concentrations (and the time step) from the time
// series of timei; the outflow concentrations copied to the inflow by F 174 (second value) in
// step `step` of a run of `steps`; the boundary velocities scaled to the face fluxes on the
// moved grid, then the outflow correction and the face fluxes.
void sedtimeseries();
void sedrecirculation(int step, int steps);
void sedboundaryvelocities();

// Sediment balance, time series and run log of the loop.
void sedbalance_start();  // sums to zero, outflow section xnumber, initial suspended volumes
void sedbalance_layers(); // initial volumes of the two bed layers
void sedbalance_step();   // the balance of a time step and the flux surfaces of G 21
void sedbalance_log();    // the log block of the step
void sedtimeo_create();   // timeo created empty (when timei has output sets)
void sedtimeo_line();     // one line of timeo
void sedbalance_endlog(); // bed changes, time, concentration files, total bed change
void writebedfrac();      // bedfrac.new

// The sediment balance of the loop, per size n = 1..nsizes in m3 of sediment without water
// and as totals in m3 of bed (with pores); kept after the loop for tests and reports.
struct SedimentBalance {
    int outflowsection;             // io: the cross-section whose outflow is counted
    double In[NSIZES_TABLE];        // inflow since the start
    double Out[NSIZES_TABLE];       // outflow since the start
    double Active0[NSIZES_TABLE];   // initial volume in the active layer
    double Inactive0[NSIZES_TABLE]; // initial volume in the inactive layer
    double dActive[NSIZES_TABLE];   // change of the active layer's volume since the start
    double dInactive[NSIZES_TABLE]; // the same for the inactive layer
    double Susp0[NSIZES_TABLE];     // initial suspended volume
    double Susp[NSIZES_TABLE];      // suspended volume at the end of the step
    double Sin, Sout, SuspTotal, Susp0Total;
    double dIn, dOut, dSusp;          // changes during the step
    double BedCh, BedChSum;           // bed change of the step and its sum over the steps
    double BedMoveTotal, BedMoveStep; // bed movement since the initial bed, and in the step
};
const SedimentBalance& sediment_balance();
