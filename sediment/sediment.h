// Sediment transport, bed changes and water quality.
#pragma once

void slopefactor();
void coeff_generator();
void coeffe_setup2();
void suspinit();
void bedconc_dll();
void sedcapacity();
void bedconc();
void morphology();
void morphology_tsc();
void morphology2_tsc();
void bedchange();
void wqloop();
