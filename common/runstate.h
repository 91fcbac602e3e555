// Run state shared by the window, the batch driver and the calculation threads: busy flags,
// the abort flag, the pause switch, the outer-iteration counter and the two status lines.
// Flags are atomics so that a thread started later, or the window, sees a consistent value;
// the status lines are written bounded and read under a small lock.
#pragma once

#include <atomic>
#include <cstddef>
#include <string>

extern std::atomic<int> WaterBusy;    // a water-flow computation runs
extern std::atomic<int> SedimentBusy; // a sediment computation runs
extern std::atomic<int> WqBusy;       // the water-quality loop runs (batch step Q)
extern std::atomic<int> writebusy;    // a results file is being written
extern std::atomic<int> readbusy;     // a results file is being read
extern std::atomic<int> gridready;    // grid, initial flow and boundary set-up exist
extern std::atomic<int> GridChanged;  // the grid moved: metric and fluxes must be recomputed
extern std::atomic<int> PauseFlag;    // data set F 156; 3 makes WaterSolve wait
extern std::atomic<int> abortflag;    // a calculation failed (divergence, continuity, wap)
extern std::atomic<int> suspinitdone; // batch step I has run the sediment set-up
extern std::atomic<long> IterCount;   // outer-iteration counter of the flow computation
// Raised while a bed-change loop of F 37 1 or 2 runs its one outer iteration of the flow per
// time step: that flow continues the loop's counter and leaves the ending of the run to the
// loop. A flow of its own (step W or D, the menu) runs its K 1 iterations from 1 and says how
// it ended whatever F 37 holds for a later sediment step.
extern std::atomic<int> bedchangestep;
// Raised by a bed-change loop while it writes the grid of its last good step, put back after a
// failed step: the grid is good though the calculation failed, so the grid files (xcyc,
// koosurf) keep their usual names.
extern std::atomic<int> goodgridrestored;
// The face fluxes of the last water-flow computation are the depth-averaged ones (level 0 of
// flow1, flow2): set by the depth-averaged computation, cleared by the three-dimensional one.
extern std::atomic<int> depthaveragedflow;
// The water flow is the depth-averaged one: F 44, or step D of a run whose F 44 is 0 (the
// depth-averaged computation sets depthaveragedflow as it starts, the three-dimensional one
// clears it). Its level 0 holds the flow; a three-dimensional flow's level 0 is no cell. Telling
// it by F 44 alone took the surface of a step D run from the pressure of the start field's
// levels, and showed a depth-averaged project read back without step D as 3D columns.
bool depth_averaged_flow();
// The levels hold the flow of a three-dimensional computation that no depth-averaged one has
// started from yet: set by the three-dimensional computation, cleared by the depth-averaged one
// when it takes the depth average of that flow as its start.
extern std::atomic<int> levelflowdone;
// A results file has replaced the fields, ghosts included, since the boundary set-up last laid
// the inflow and outflow surfaces: set by the reader of results files, cleared by the boundary
// set-up when it lays them again on the grid and the records of this run.
extern std::atomic<int> resultread;

// The water-flow, sediment and water-quality computations share the coefficient set, the field
// pointer f and the equation number, so no two of them may run at once. True, with busyflag
// raised, when none of WaterBusy, SedimentBusy and WqBusy is set; false, with nothing changed,
// when one is. The test and the raise are one step under a lock, so that the window and the
// batch driver can never both start a computation. The computations clear their flags as
// before.
bool claim_calculation(std::atomic<int>& busyflag);
// True while a water-flow, sediment or water-quality computation runs.
bool calculation_running();
// Calculations claimed since the process started. A window that looks at the run now and then
// tells from it that a calculation ran since it last looked, however short the run was.
long claimed_calculations();

// The monitoring file timeo. The flow computations, the bed-change loop and the water-quality
// loop write their monitored values into the one file, each the points of its own letters, and
// each begins it at its start when the run has output sets. A run begins it afresh: a
// calculation that the window starts is a run, and so is one round of the batch driver's steps
// (F 2, repeated F 20 times), whose computations add their lines in turn. Emptied by every
// computation, the file of F 2 WQ kept the water quality's lines alone, and the flow's lines of
// the same round, which the user asked for in the same output sets, were lost.
//
// The batch driver's thread says which round it carries out (1, 2, ...; 0 once the sequence
// ends); a thread that never says so runs calculations of its own.
void timeo_round(int round);
// Empties timeo unless a computation of the calling thread's round has begun it already; false
// when the file cannot be opened, which the caller reports as its other failures of the file.
bool begin_timeo();
// Whether a writer of timeo has a line to add at a time whose output set is set: the
// water-quality loop (waterquality) writes the points of q, Q and L, the flow computations
// those of u, v, w, p, k, e, d, t, z and c. A set that holds points of the other writer alone
// gives this one nothing to write: a line of the time alone would stand among the other's
// lines of a round that both write, one for every step, and say nothing. A set without a point
// of either (f alone) keeps its lines of the time.
struct MonitorSet;
bool timeo_line_wanted(const MonitorSet& set, bool waterquality);

// Simulated time of a transient run, s; set by the time loops and by the logged bed changes
// of a restarted run.
extern double simtime;

// Sediment size (1..nsizes) whose equation the sediment solvers solve; set by their callers.
extern int sedsize;
// Number of the current time step of the time-dependent bed-change loop of F 37 = 2, from 0;
// passed to the bed-formula plug-in.
extern int sedstep;
// Thickness of the active bed layer, m: 0 until a time-dependent bed-change loop sets it.
extern double ActiveThickness;
// Largest inflow concentration met by the second-order limiter of the suspended passes (F 27 =
// 1) since the start of the transient bed-change loop, which sets it to 0 at its start.
extern double limitermax;

inline constexpr std::size_t STATUSTEXT_SIZE = 100;
inline constexpr std::size_t STEPTEXT_SIZE = 128;
inline constexpr std::size_t VALUETEXT_SIZE = 100;

// Formatted writes of the status lines, cut to their sizes: the state of the run (statustext),
// the step under way (steptext) and a monitored value (valuetext).
void set_statustext(const char* format, ...) __attribute__((format(printf, 1, 2)));
void set_steptext(const char* format, ...) __attribute__((format(printf, 1, 2)));
void set_valuetext(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string get_statustext();
// The status line of a step that has ended well ("Initiation terminated ok", "have written
// result file"): shown as the status line, but stale from the start, so that a failure of a
// later step (a G 7 balance checked after the initial flow) never ends beside it: a failure
// shown with "terminated ok" would read as a success.
void set_statustext_done(const char* format, ...) __attribute__((format(printf, 1, 2)));
// A step of the batch driver or a calculation begins: the status line, until it is written
// again, tells of an earlier step.
void statustext_stale();
// The status line when it tells of the step under way, empty when it tells of an earlier one:
// what the end of the process may show beside its cause.
std::string status_of_step();
std::string get_steptext();
std::string get_valuetext();

// Periodic actions of the computations (results, log lines, surface updates every n iterations
// or steps): an integer counter meets an interval when the remainder of the division is below
// 0.001 (the test is made in floating point); an interval of 0 never triggers.
bool is_multiple(long count, long interval);

// How the last calculation ended, in one line for the user: converged, stopped at its
// iteration limit, done, diverged or failed, with the numbers that say why. A window started
// from a desktop has no standard error, so the computation writes this where it ends; the
// claim of the next calculation clears it.
inline constexpr std::size_t ENDINGTEXT_SIZE = 240;
void set_endingtext(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string get_endingtext();
// Ending lines written since the process started.
long calculation_endings();

// Counters of the three-dimensional flow computation kept for the life of the process.
extern long itertotal; // outer iterations ever started; the results interval counts them
extern long extraiter; // periodic-inflow iterations granted after convergence (F 174 < 0)
extern int F143count;  // surface-pressure averagings since the last free-surface update
// Earlier time steps held by the stored time levels of a transient run: 1 after the first step
// of a computation (both levels hold its start), 2 once the second-previous level holds a step
// of its own. The second-order time derivative needs 2.
extern int storedsteps;
// The damping velocities of the face fluxes a time step ended with were stored as its time level
// before the level by continuity moved the grid and laid new face fluxes on it; the head of the
// next step keeps them (flow3d/timelevels.cpp).
extern bool facelevelstored;

// A project starts (the window opens another directory, a test program runs another project):
// the busy flags, the counters of iterations, steps and time, the flags that tell which flow the
// fields hold and the status lines are those of a process that has just started. The claims
// and endings counted since the process started stay: the window compares them with what it
// saw last. Kept, a second project in one process continued the first one's counters and took
// its flow for one of its own.
void clear_run_state();
