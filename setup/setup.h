// Project set-up, control file and grid: start-up, batch driver, calculation threads, the
// control-file reader and writers, grid generators, terrain points, bed interpolation and the
// porosity file. The grid services that the computations call as well (field arrays, grid
// files, metric, multi-block links, start values) are declared in setup/gridservices.h, so
// that the computing folders never include the driver's header.
#pragma once

#include "common/exitstatus.h"
#include "setup/gridservices.h"

#include <string>

// ---- Start-up and batch driver ----
void startproject();
// The run state that lives beside the fields and outlives a run: busy flags, counters of
// iterations, steps and time, the flags of the level storage and the notices said once. A
// project starts (startproject, the window opening another directory, a test program running
// several projects) as in a fresh process: a second project in one process then computes what
// it computes alone.
void clear_project_state();
void batch_run();

// Start-up helpers shared with the window's start-up check.
// Characters that the start-up routine scans in control for G 1.
inline constexpr long STARTUP_CONTROL_SCAN = 59999;
// Plan size of the first channel when nothing else gives one, m.
inline constexpr double DEFAULT_CHANNEL_LENGTH = 10.0;
inline constexpr double DEFAULT_CHANNEL_WIDTH = 5.0;
// Reads the sizes of the first G 1 record of control into xnumber, ynumber, znumber and
// nsizes, looking at no more than limit characters; the sizes are not tested. False when
// control cannot be opened.
bool scan_grid_sizes(long limit);
// Extent of the terrain points of geodata, every record read whole (a record that cannot be
// ends the process with its line, before any grid is written). False when the file is missing
// or its points span no area (none, one, or all on one line of constant x or y): a grid over
// such an extent would have cells of zero length or width. The extent is left as
// it was when the result is false. said gets what was read, and why no extent was taken,
// when geodata exists, for the notice of the first grid; empty when it does not.
bool terrain_extent(double& xmin, double& xmax, double& ymin, double& ymax, std::string& said);
// Writes koordina as a flat rectangular grid of xnumber x ynumber points spread evenly from
// (xmin, ymin) to (xmax, ymax), i outer and j inner, each line "i j x y bed" with the bed level
// written as the text bedlevel. Nothing is written for sizes that G 1 refuses or when the file
// cannot be created (the control-file reader then reports the missing grid).
void writeflatkoordina(double xmin, double xmax, double ymin, double ymax, const char* bedlevel);

// How the batch driver's step sequence ended (read by the headless program).
enum class BatchEnd {
    running,         // the batch driver has not finished
    completed,       // every repetition of the step sequence ran
    timeifailed,     // a transient run without a valid time series: no step ran
    noconcentration, // step S found no concentration array
    aborted,         // step S after a failed calculation
    nodiameter,      // step I found a sediment size without a grain diameter
    noflow           // step S with F 68 = 2 found no computed or read flow
};
BatchEnd batch_end();

// Exit status of the headless program after the batch driver ended: done when the sequence ran
// to its end and no calculation failed; ended_early when it ended early; calculation_failed when
// it ran to its end but a calculation failed. cause names the reason of any other status than
// done: a failed calculation as the log has it, and the status line where it tells of the step
// that ended the sequence; empty for done.
ExitStatus batch_exit_status(std::string& cause);

// The driver's routine table: the routines that only the batch driver, the thread bodies and
// the window's commands call. The flow computations and the sediment processes that the
// sediment loops call as well are in sedimentlooproutines, the boundary set-up and the results
// writers in flowroutines.
// Which table lists a routine and who calls through it: docs/architecture.md, "Routine tables".
struct CalcRoutines {
    void (*kread)();
    void (*initial_velocity)();
    void (*initial_tunnel)();
    void (*multiblock_init)();
    int (*readtimei)();
    void (*suspinit)();
    void (*morphology)();
    void (*morphology_tsc)();
    void (*morphology2_tsc)();
    void (*wqloop)();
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
// The bed-change method of F 37 (0, 1 or 2; any other value runs none). The transient loops
// drive the flow one outer iteration at a time through MaxIter; K 1 is restored afterwards.
void run_bedchange_method();

// The Calculations commands of the window. Each does nothing while any computation runs
// (claim_calculation); a computation that starts clears abortflag, so that an earlier failure
// does not end it. The sediment command also refuses a project with a size without a grain
// diameter, with the message in the log and the status line.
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

// ---- Grid generators (plan position and bed level; the metric is rebuilt later) ----
void gridboundary();
void gridelliptic();
void grid_average();
void transfinite_m();
void transfinite_j();
void transfinite_i();

// ---- Terrain points, bed interpolation and the porosity file ----
void readgeodata();
// Why readgeodata would refuse geodata (the file, the line, the value and the rule), or the
// empty text: read through, nothing stored. For the window, which refuses its command with it.
std::string geodata_fault();
// Bed levels of the plan grid from the terrain points by the method of F 129 (bedinterp), and
// what it did, which the status line and boogie.bed also say.
struct BedInterpolation {
    long points = 0;       // grid points given a level or tried (0: no such method)
    long outside = 0;      // grid points with no terrain point on one side (a quadrant around
                           // them empty): beyond the terrain points, their levels extrapolated
    long withoutlevel = 0; // of those, or in a gap of the points, the ones no terrain point gave
                           // a level: bed level 0, or kept by the Minimum method
};
BedInterpolation bedinterpol();
// 0 when the file porosity was written, -1 on any failure.
int makeporosity();

// ---- Time series ----
int readtimei();
// Why the last reading of timei refused the file (the error, its line and the value refused),
// or empty: the end of a batch run says it on standard error.
std::string timei_refusal();
