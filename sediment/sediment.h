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
