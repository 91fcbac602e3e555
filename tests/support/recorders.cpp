/*
 * Swaps entries of the calc, sediment-loop and flow routine tables for functions that log their
 * own name through calllog_record. A test can then run the code under test and read the order of
 * calls with recorded_names. Recorders for routines that own a busy flag also leave that flag as
 * the routine would. Call install_recorders before the run, because it also empties the log, and
 * call restore_routines after it.
 */
#include "support/recorders.h"

#include "common/arrays.h"
#include "common/runstate.h"
#include "flow3d/flow3d.h"
#include "sediment/sediment.h"
#include "setup/setup.h"
#include "support/calllog.h"

namespace {
// The routine tables as the program has them. Both are constant-initialised (addresses of
// functions), so these copies, made at the dynamic initialisation of this file, hold them.
const CalcRoutines programcalcroutines = calcroutines;
const FlowRoutines programflowroutines = flowroutines;

// Each expansion defines record_NAME, which logs the stringised NAME and changes no flag.
#define RECORDER(name)                                                                             \
    void record_##name() {                                                                         \
        calllog_record(#name);                                                                     \
    }
RECORDER(initial_velocity)
RECORDER(initial_tunnel)
RECORDER(multiblock_init)
RECORDER(multiblock_setup)
RECORDER(sinit)
RECORDER(bedchange)
RECORDER(slopefactor)
RECORDER(coeff_generator)
RECORDER(coeffe_setup2)
RECORDER(suspinit)
RECORDER(bedconc_dll)
RECORDER(sedcapacity)
RECORDER(bedconc)
RECORDER(wqloop)
RECORDER(writexcyc)
RECORDER(readxcyc)
#undef RECORDER

int record_readtimei() {
    // The readtimei slot takes a function returning int, and this recorder always returns 0.
    calllog_record("readtimei");
    return 0;
}
// The flow computations clear WaterBusy when they return.
void record_WaterSolve() {
    // The log entry is made before the flag is cleared, so the recorded run flags still show
    // WaterBusy as the caller set it.
    calllog_record("WaterSolve");
    WaterBusy = 0;
}
void record_WaterSolve2D() {
    calllog_record("WaterSolve2D");
    WaterBusy = 0;
}
// The bed-change methods clear SedimentBusy when they end.
void record_morphology() {
    calllog_record("morphology");
    SedimentBusy = 0;
}
void record_morphology_tsc() {
    calllog_record("morphology_tsc");
    SedimentBusy = 0;
}
void record_morphology2_tsc() {
    calllog_record("morphology2_tsc");
    SedimentBusy = 0;
}
// The results writer restores the busy flag it found; the reader clears its flag.
void record_writeres() {
    // exchange sets writebusy while the record is taken, so the logged flags show writing under
    // way. It also hands back the earlier value, which is put back afterwards.
    int found = writebusy.exchange(1);
    calllog_record("writeres");
    writebusy = found;
}
void record_readres() {
    calllog_record("readres");
    readbusy = 0;
}
} // namespace

void install_recorders() {
    calllog_clear(); // the stand-ins record the calls of this test alone
    calcroutines.initial_velocity = record_initial_velocity;
    calcroutines.initial_tunnel = record_initial_tunnel;
    calcroutines.multiblock_init = record_multiblock_init;
    calcroutines.readtimei = record_readtimei;
    calcroutines.suspinit = record_suspinit;
    calcroutines.morphology = record_morphology;
    calcroutines.morphology_tsc = record_morphology_tsc;
    calcroutines.morphology2_tsc = record_morphology2_tsc;
    calcroutines.wqloop = record_wqloop;
    calcroutines.readres = record_readres;
    calcroutines.readxcyc = record_readxcyc;
    // This table has no saved copy in this file; restore_routines rebuilds it instead.
    sedimentlooproutines.bedchange = record_bedchange;
    sedimentlooproutines.WaterSolve = record_WaterSolve;
    sedimentlooproutines.WaterSolve2D = record_WaterSolve2D;
    sedimentlooproutines.slopefactor = record_slopefactor;
    sedimentlooproutines.coeff_generator = record_coeff_generator;
    sedimentlooproutines.coeffe_setup2 = record_coeffe_setup2;
    sedimentlooproutines.bedconc_dll = record_bedconc_dll;
    sedimentlooproutines.sedcapacity = record_sedcapacity;
    sedimentlooproutines.bedconc = record_bedconc;
    flowroutines.multiblock_setup = record_multiblock_setup;
    flowroutines.sinit = record_sinit;
    flowroutines.writeres = record_writeres;
    flowroutines.writexcyc = record_writexcyc;
}

void restore_routines() {
    // The copies were taken at initialisation, before any install_recorders call could overwrite
    // these tables.
    calcroutines = programcalcroutines;
    flowroutines = programflowroutines;
    // A fresh default table replaces every sediment-loop recorder.
    sedimentlooproutines = default_sedimentlooproutines();
    // A null kread hook and an allocation_fail_at of -1 take both test seams out.
    kread_before_second_pass = nullptr;
    allocation_fail_at = -1;
}

// Only the names are kept; the run flags each record holds are dropped.
std::vector<std::string> recorded_names() {
    std::vector<std::string> names;
    for (const CallRecord& record : calllog_snapshot()) {
        names.push_back(record.name);
    }
    return names;
}
