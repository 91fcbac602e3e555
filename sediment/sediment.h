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
// conres.new and fracres.new (F 50 = 0) or compres.new (F 50 > 0); 0 when written, 1 when a
// file could not be created.
int writeconres();
