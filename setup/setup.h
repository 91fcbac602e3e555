// Project set-up, control file and grid: start-up, batch driver, calculation threads, the
// control-file reader and writers, field arrays, grid files, grid metric and multi-block links,
// grid generators, terrain points, bed interpolation and the porosity file.
#pragma once

// ---- Start-up and batch driver ----
void startproject();
void batch_run();

// How the batch driver's step sequence ended (read by the headless program).
enum class BatchEnd {
    running,         // the batch driver has not finished
    completed,       // every repetition of the step sequence ran
    timeifailed,     // a transient run without a valid time series: no step ran
    noconcentration, // step S found no concentration array
    aborted          // step S after a failed calculation
};
BatchEnd batch_end();

// Exit status of the headless program after the batch driver ended: 0 the sequence ran to its
// end and no calculation failed; 2 it ended early; 3 it ran to its end but a calculation failed.
// cause names the reason of a non-zero status.
int batch_exit_status(const char*& cause);

// The calculation routines that the batch driver and the thread bodies call, in one table so
// that their order and the run flags around them can be checked with recording stand-ins.
struct CalcRoutines {
    void (*kread)();
    void (*initial_velocity)();
    void (*initial_tunnel)();
    void (*multiblock_init)();
    void (*multiblock_setup)();
    void (*sinit)();
    int (*readtimei)();
    void (*bedchange)();
    void (*WaterSolve)();
    void (*WaterSolve2D)();
    void (*slopefactor)();
    void (*coeff_generator)();
    void (*coeffe_setup2)();
    void (*suspinit)();
    void (*bedconc_dll)();
    void (*sedcapacity)();
    void (*bedconc)();
    void (*morphology)();
    void (*morphology_tsc)();
    void (*morphology2_tsc)();
    void (*wqloop)();
    void (*writeres)();
    void (*writexcyc)();
    void (*readres)();
    void (*readxcyc)();
};
extern CalcRoutines calcroutines;

// ---- Calculation threads (started detached, never joined) ----
void startwaterflow();
void startsediment();
void startwq();
void waterflowthread();
void sedimentthread();
void wqthread();
// The bed-change method of F 37 (0, 1 or 2; any other value runs none).
void run_bedchange_method();

// The Calculations commands of the window: each does nothing while WaterBusy is 1.
void calcwater3d();
void calcwater2d();
void calcsediments();
void calcwaterquality();

// ---- Control file ----
void kread();
// Test seam: when set, kread calls it after the allocation, before it opens control again.
extern void (*kread_before_second_pass)();
void makecontrol();
void writecontrol();
void checkinout();

// ---- Field arrays ----
int initial_arrays();
void clearpointers();
// Test hook: when not negative, the allocation with this number (from 0, counted over the
// process; every data block and pointer table of a field array is one) fails.
extern long allocation_fail_at;

// ---- Grid files and geometry ----
void readkoordina();
void readxcyc();
void writekoordina();
void metric();
void multiblock_init();
void multiblock_setup();

// ---- Grid generators (plan position and bed level; the metric is rebuilt later) ----
void gridboundary();
void gridelliptic();
void grid_average();
void transfinite_m();
void transfinite_j();
void transfinite_i();

// ---- Terrain points, bed interpolation and the porosity file ----
void readgeodata();
void bedinterpol();
// 0 when the file porosity was written, -1 on any failure.
int makeporosity();

// ---- Start values and time series ----
int readconres();
int readtimei();
