// Calculation threads started from the Calculations commands, and their bodies.
//
// The water-flow and water-quality commands start their computation only when no computation
// runs (claim_calculation): they share the coefficient set, f and equation with every other
// one. The sediment command is refused only while WaterBusy is 1, so sediment threads may run
// beside each other.
#include "setup/setup.h"

#include "common/control.h"
#include "common/runstate.h"
#include "common/worker.h"

void startwaterflow() { begin_thread(waterflowthread); }
void startsediment() { begin_thread(sedimentthread); }
void startwq() { begin_thread(wqthread); }

// The caller set WaterBusy; the flow computation clears it when it returns.
void waterflowthread() {
    if (twodim != 0) {
        calcroutines.WaterSolve2D();
    } else {
        calcroutines.WaterSolve();
    }
}

// A sediment computation from the menu: coefficients, bed concentration (the initial
// concentrations unless batch step I has set them up already), then the bed-change method.
void sedimentthread() {
    SedimentBusy = 1;
    calcroutines.slopefactor();
    calcroutines.coeff_generator();
    calcroutines.coeffe_setup2();
    if (suspinitdone == 0) {
        calcroutines.suspinit();
    } else if (sedroutine > 0) {
        calcroutines.bedconc_dll();
    } else if (sedformula == 'R') {
        calcroutines.bedconc();
    } else if (sedformula == 'A' || sedformula == 'E' || sedformula == 'I' || sedformula == 'M' ||
               sedformula == 'S' || sedformula == 'Y') {
        calcroutines.sedcapacity();
    }
    run_bedchange_method();
    SedimentBusy = 0;
}

void run_bedchange_method() {
    switch (SedMethod) {
    case 0:
        calcroutines.morphology();
        break;
    case 1:
        calcroutines.morphology_tsc();
        break;
    case 2:
        calcroutines.morphology2_tsc();
        break;
    default:
        break;
    }
}

void wqthread() {
    calcroutines.wqloop();
    WqBusy = 0;
}

void calcwater3d() {
    if (!claim_calculation(WaterBusy)) {
        return;
    }
    twodim = 0;
    startwaterflow();
}

void calcwater2d() {
    if (!claim_calculation(WaterBusy)) {
        return;
    }
    twodim = 1;
    startwaterflow();
}

void calcsediments() {
    if (WaterBusy != 0) {
        return;
    }
    startsediment();
}

// The thread clears WqBusy when the loop returns.
void calcwaterquality() {
    if (!claim_calculation(WqBusy)) {
        return;
    }
    startwq();
}
