// Calculation threads started from the Calculations commands, and their bodies.
//
// Every command starts its computation only when no computation runs (claim_calculation): the
// computations share the coefficient set, f and equation with every other one. A computation
// that starts clears abortflag: the flag tells the batch driver and the bed-change loops that
// this computation failed, not that an earlier one did.
#include "setup/setup.h"

#include "common/arrays.h"
#include "common/control.h"
#include "common/log.h"
#include "common/runstate.h"
#include "common/worker.h"
#include "sediment/sediment.h"

#include <string>

void startwaterflow() {
    begin_thread(waterflowthread);
}
void startsediment() {
    begin_thread(sedimentthread);
}
void startwq() {
    begin_thread(wqthread);
}

// The caller set WaterBusy; the flow computation clears it when it returns.
void waterflowthread() {
    solve_flow();
}

// A sediment computation from the menu: coefficients, bed concentration (the initial
// concentrations unless batch step I has set them up already), then the bed-change method.
void sedimentthread() {
    SedimentBusy = 1;
    sediment_coefficients(true);
    if (suspinitdone == 0) {
        calcroutines.suspinit();
    } else {
        bed_concentration();
    }
    run_bedchange_method();
    SedimentBusy = 0;
}

void run_bedchange_method() {
    // The transient loops read K 1 as their number of time steps and then let the flow run one
    // outer iteration per step by setting MaxIter to the iteration counter. K 1 comes back when
    // the loop returns, however it returns, so that a later flow computation iterates again.
    struct KeepIterationLimit {
        long limit = MaxIter;
        ~KeepIterationLimit() { MaxIter = limit; }
    } keep;
    // A method that will compute nothing says why before it runs (after a failed calculation
    // the failure is the news).
    if (SedMethod >= 0 && SedMethod <= 2 && abortflag == 0) {
        report_nothing_to_move();
    }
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
        set_endingtext("Sediment calculation: F 37 %d selects no bed-change method; nothing was "
                       "computed",
                       SedMethod);
        return;
    }
    // The flows inside the loop record only their failures; the loop is the calculation.
    if (abortflag == 1) {
        std::string cause = get_endingtext();
        if (cause.empty()) {
            cause = get_statustext();
        }
        set_endingtext("Sediment calculation stopped: %s", cause.c_str());
    } else if (conc == nullptr) {
        set_endingtext("Sediment calculation stopped: no sediment concentrations");
    } else {
        set_endingtext("Sediment calculation finished: bed-change method F 37 %d, %g s "
                       "simulated",
                       SedMethod, simtime);
    }
}

void wqthread() {
    calcroutines.wqloop();
    WqBusy = 0;
}

namespace {
// A flow computation from the menu runs its K 1 outer iterations counted from 1: with F 37 > 0
// the flow continues the counter of the bed-change loop, which a loop left behind.
void startflow(int dimensions) {
    if (!claim_calculation(WaterBusy)) {
        return;
    }
    clear_calculation_failure();
    statustext_stale();
    IterCount = 1;
    twodim = dimensions;
    startwaterflow();
}
} // namespace

void calcwater3d() {
    startflow(0);
}

void calcwater2d() {
    startflow(1);
}

// A size without a grain diameter would run the bed-change method on formulas without a value:
// the command refuses it as the batch step I does, with the log line and the status line.
void calcsediments() {
    if (const int n = size_without_diameter(); n != 0) {
        report_missing_diameter(n);
        return;
    }
    if (!claim_calculation(SedimentBusy)) {
        return;
    }
    clear_calculation_failure();
    statustext_stale();
    startsediment();
}

// The thread clears WqBusy when the loop returns.
void calcwaterquality() {
    if (!claim_calculation(WqBusy)) {
        return;
    }
    clear_calculation_failure();
    statustext_stale();
    startwq();
}
