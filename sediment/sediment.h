// Sediment transport, bed changes and water quality.
#pragma once

#include "common/control.h"
#include "common/pluginapi.h"

#include <span>
#include <string>

// Level k of the bed cell of every column, the first cell above the bed (level 0 of a column of
// conc holds the bed concentration of the size).
inline constexpr int BED_CELL = 2;
// Volume fraction that the sediment initialisation puts into every bed cell above what the bed
// concentration gives, so that no size starts from an exact zero. Sediment at or near it is no
// load: a rate of bed change made of it alone is round-off of that floor.
inline constexpr double BACKGROUND_CONCENTRATION = 1.0e-15;

void slopefactor();
void coeff_generator();
void coeffe_setup2();
void suspinit();
// The set-up that every sediment formula stands on, on the present bed and flow, through the
// routine table: the bed-slope factor (when slope is true), the grain coefficients
// (coeff_generator) and the convection-diffusion coefficients of the concentrations
// (coeffe_setup2). The start of a sediment computation takes all three, the steps of a
// transient loop the slope factor only where the bed slope acts (optionB, not sedformula R).
void sediment_coefficients(bool slope);
// The first sediment size (1..nsizes) whose grain diameter is not positive, or 0 when every
// size has one. Without a diameter no sediment formula has a value.
int size_without_diameter();
// Reports such a size: the log line "Error, diameter for size ..." and the same text as the
// status line.
void report_missing_diameter(int n);
// True when no bed column holds a grain fraction of any size in either layer (no B data set
// laid a composition): every method then picks nothing up.
bool bed_without_sediment();
// Says on standard error and in the log why a bed-change method will compute nothing: a size
// without a grain diameter (no formula has a value), or a bed without sediment. True when it
// said so.
bool report_nothing_to_move();
// F 68 = 2 carries the sediment of a transient loop (F 37 = 1 or 2) on the flow as it stands;
// true when no flow has been computed or read for it (the face fluxes were never laid), so
// nothing would enter or leave. refuse_frozen_flow logs it and sets the status line, and
// returns whether the loop must not run.
bool frozen_flow_missing();
bool refuse_frozen_flow();
// Largest concentration of size n that the second-order upwind form (F 27 = 1) may leave in a
// cell: the largest of the inflow maximum given, the previous time level and the bed
// concentrations. Above it a value is an overshoot of the scheme.
double secondorder_cap(int n, double inflowmax);
void bedconc_dll();
void sedcapacity();
void bedconc();
// Side rows of d90bed and roughness from their neighbours, then the F 167 roughness smoothing:
// the end of every bed-concentration sweep that sets the roughness.
void roughness_sides();
// Factor on the critical shear stress of bed column (i, j) for the slope of the bed along the
// near-bed flow (F 240).
double cellslopefactor(int i, int j);
void morphology();
void morphology_tsc();
void morphology2_tsc();
void bedchange();
// The minimum water depth of a column, m: mindepth (F 151), or when that is negative 0.03
// times the mean half length along i of the top cells of the middle grid line. default_mindepth
// puts that default into mindepth.
double minimum_depth();
void default_mindepth();
// The water-quality time loop: the F 50 components carried by the present flow field, with the
// reactions of the Q data sets, the boxes of G 17 and G 18 and, in transient runs, the inflow
// series of timei, the timeo lines and the results every P 10 steps. It calls the routines of
// other families through flowroutines (flow3d/flow3d.h).
void wqloop();

// ---- Sub-steps of a time step of the transient bed-change loop (F 37 = 1) ----
// F 78 > 0: the bed-load direction of every size turned down the bed slope (kept in xvel,
// yvel at k = 1) and the per-size bed-cell coefficients bedcoef1..4 and apsed at k = 2 from it.
void bedloaddirections();
// The bed-load direction of size n in column (i, j) (F 78 > 0): the bed-cell velocity turned
// down the bed slope by atan(0.6 sin(b) / g(theta)), at its own speed, kept in xvel, yvel at
// k = 1. Both bed-change loops (F 37 = 1 and 2) turn their bed load by it.
void turn_bedload_down_slope(int n, int i, int j);
// The faces of the bed cells on the grid's boundaries (to the inflow and outflow ghosts and to
// the side walls) keep in the per-size coefficients bedcoef1..4 of size n the coefficients of
// the water-borne suspension: the bed-load directions turn the flow inside the grid only.
void keep_boundary_bedcoefficients(int n);
// F 4 (second value) passes: every size solved above the bed cell from concold, then its bed
// cells set by the supply-limited bed-cell balance (or the slope-concentration plug-in,
// F 243 > 0). Returns at once when conc is not allocated after a solve.
void suspendedpasses();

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

// ---- Quasi-steady bed-change method (F 37 = 0) ----
// Steady suspended load of every size for the flow at hand, with the bed-cell concentrations,
// the bed composition and the trap-efficiency reports.
void suspload();
// conc[0] = the sum of the sizes in every interior cell, levels 2..znumber.
void sum_sizes();
// The sediment volume flux through every G 21 surface summed into its record (flux, in water
// mass flux times volume fraction: times sedgravity a sediment mass flux in kg/s).
void flux_surface_sums();
// Ends the run (code 1) when F 26 gives the bed no sediment: every bed change would be infinite.
void require_bed_sediment();

// Bed-cell balance of size n in column (i, j), volume fluxes of the sediment equation (m3/s):
// what the neighbours bring into the bed cell (inflow), the coefficient with which they draw
// from it (outflow) and the net flux into the bed, inflow - outflow x conc (net, positive =
// deposition). links: across the block joints of a multi-block grid; persize: with the
// per-size bed-cell coefficients bedcoef1..4 of the bed-load directions.
struct BedBalance {
    double inflow;
    double outflow;
    double net;
};
BedBalance bedcell_balance(int n, int i, int j, bool links, bool persize = false);

// Grain-size fractions of the active layer of every column from the bed-cell balances, by the
// rule of F 30 (second value, 0..6); weight relaxes the new fractions into the old ones and
// residualsum is the suspended-load residual summed over the sizes.
void bedcomposition(int rule, double weight, double residualsum);

// ---- Concentration and bed-composition files ----
// conres.new and fracres.new, and compres.new with water-quality components (F 50 > 0). 0 when
// every file was written, 1 when one could not be (statustext names it; the files written
// before it stay).
int writeconres();
// The log line on the outcome of writeconres (its result): false when the log cannot be
// opened.
bool log_conres_outcome(int written);

// ---- Bed-level update and grid move ----
// Lays the grid levels 1..t-1 of grid point (i, j) again between its bed level and its top
// level t (relaycolumn of setup/gridservices.h): t is the first fluid-to-blocked change of the
// four cells around the point when G 13 blocks exist, else znumber.
void adjustcolumn(int i, int j);
// Plan area (m2) of the fluid columns among the four that share grid point (p, q), counting
// only columns with the first index in ilow..ihigh and the second in jlow..jhigh.
double fluidarea(int p, int q, int ilow, int ihigh, int jlow, int jhigh);

// Slope angles (rad) of the bed cell of column (i, j) against the near-bed flow: along it
// (positive where the bed falls in the flow direction), across it, and the critical angle of
// data set F 240 for that longitudinal slope.
struct BedSlope {
    double longitudinal;
    double transverse;
    double critical;
};
BedSlope bedslope(int i, int j);
// Unit normal (upwards) of the bed face of column (i, j), from its four corner bed levels
// (zc level 0) as they stand: the bed of a bed update may lie ahead of the metric's normals.
struct BedNormal {
    double x;
    double y;
    double z;
};
BedNormal bednormal(int i, int j);
// Puts the four corner bed levels of the fluid column (i, j) on the plane whose unit normal
// keeps the horizontal direction of the bed normal and has the vertical component coscrit,
// through the mean of the corner bed levels weighted with the fluid plan area that each corner
// stands for: the bed volume of the grid stays. No corner goes below its fixed bed (the
// correction is scaled back instead); the moved corners' grid columns are laid again. False,
// with nothing changed, for a blocked column and for a face that has no direction.
bool flattencolumn(int i, int j, double coscrit);
void bedslope_angles();
double cellslopefactor(int i, int j);

// The slope step of the bed-level update (F 240, F 198, F 56), then the smoothing (F 144).
void slopelimit();
void bedsmoothing();

// Hands the grid and the bed to slide, the bank-failure function of the plug-in library
// bankfail1 (or a function of the same type), with the 29 arguments of its interface.
void computeslide(decltype(computeSlide1)* slide);

// ---- The two transient bed-change loops: morphology_tsc (F 37 = 1), morphology2_tsc (F 37 = 2)
// ----

// The sediment loops' routine table: what the two loops and their passes call besides the
// routines of flowroutines, namely the flow computations and the sediment processes; the driver
// calls these through the same table. The defaults are filled in timeloop.cpp.
// Which table lists a routine and who calls through it: docs/architecture.md, "Routine tables".
struct SedimentLoopRoutines {
    void (*WaterSolve)();
    void (*WaterSolve2D)();
    void (*slopefactor)();
    void (*coeff_generator)();
    void (*coeffe_setup2)();
    void (*bedloaddirections)();
    void (*bedconc_dll)();
    void (*bedconc)();
    void (*sedcapacity)();
    void (*suspendedpasses)();
    void (*SedimentGaussSeidel_m2tsc)();
    void (*SedimentGaussSeidel2D)();
    void (*bedfractions_mtsc)();
    void (*bedfractions_m2tsc)();
    void (*bedfractions_tsc)();
    void (*bedchange)();
    int (*writeconres)();
};
extern SedimentLoopRoutines sedimentlooproutines;
// The table as the program fills it: every entry the routine of its name.
SedimentLoopRoutines default_sedimentlooproutines();
// The flow computation of the run's form, through the table: WaterSolve2D for a depth-averaged
// run (F 44 1), else WaterSolve. The one place that chooses between them, for the batch step W,
// the flow thread of the window and the time steps of the bed-change loops.
void solve_flow();

// ---- Transport formulas (F 10) ----
// A formula of F 10: its letter, the routine of sedimentlooproutines that computes the bed
// concentration with it, its name as the log gives it, what the formula gives, and whether it
// takes the bed-concentration coefficients of F 6.
struct TransportFormula {
    char letter;
    void (*SedimentLoopRoutines::*routine)();
    const char* name;
    const char* gives;
    bool coefficients;
};
// Every formula, in the order of the letters (transportformulas.cpp).
std::span<const TransportFormula> transport_formulas();
// The formula of a letter; nullptr for a letter that names none.
const TransportFormula* transport_formula(char letter);
// "A total load ..., E ..." for a message that lists the valid letters.
std::string transport_formula_list();
// The bed concentration of every size: through the bed-formula plug-in when F 111 is above 0,
// else by the routine of the formula of F 10; nothing for a letter that names no formula.
void bed_concentration();

// The steps that both loops take in a time step and at their start and end, in one place
// (timeloop.cpp); where the loops differ, the argument says how and why.
// Sediment depth above the fixed bed of column (i, j): the mean of its four corners, m.
double movable_depth(int i, int j);
// The active layer takes up to ActiveThickness of the movable depth, the inactive one the rest.
// Sediment depth above the fixed bed at the start of a loop: a bed a rounding error below the
// fixed bed holds no sediment rather than a negative layer; one clearly below is left as it is
// for the start-up's refusal.
double clamped_to_fixed_bed(double depth);
void lay_bed_layers(int i, int j, double depth);
// ActiveThickness no thinner than the coarsest size, or the thickness of F 106 when it is given.
void set_active_thickness();
// The log, timeo created empty, and the checks of the start: at most maxsizes sizes, the G 12
// warning, no out-blocking on a multi-block grid.
void start_checks(int maxsizes);
// The heading of the run in the log: the water volume of the grid and the flags of F 30.
void log_loop_start();
// Volume of size n in suspension (m3 of sediment, no water) in the fluid cells of the
// cross-sections 2..lastsection: the suspended term of both loops' balances.
double suspended_sediment_volume(int n, int lastsection);
// F 30 first value 2: the run starts with an empty active layer.
void empty_active_layer();
// concold = conc for every size over the interior cells.
void store_old_concentrations();
// One outer iteration of the flow (unless F 68 = 2 freezes it); false when it failed.
bool loop_flow_step();
// The sediment coefficients of the new flow (the bed-slope factor by F 182); false when the set-up
// failed.
bool loop_sediment_coefficients();
// Bed concentrations above 0.5 make the exchange of one time step unstable: logged and capped.
void cap_bed_concentrations();
// The bed concentrations of the step, capped, and the time in the status text.
void step_bed_concentrations();
// BedMoveSize[0] = the sum over the sizes (each already F 39 times the exchange of the step):
// the change the bed-level update applies.
void column_changes();
// F 39, the morphological factor: a time step of the water stands for F 39 time steps of the
// bed, so the bed layers and the bed level change F 39 times what the water exchanged with the
// bed in the step. exchanged_share is the part of a layer change that the water gave or took,
// 1 / F 39 (1 when F 39 is 0, which holds the bed).
double exchanged_share();
// Supply rate (m3/s of sediment) of size n that the bed of column (i, j) can give the water
// in one time step: all that its active and inactive layers hold of the size, over the time
// the step stands for at the bed (F 39 dt). Within a step the eroded active layer is refilled
// from the layer below, so erosion is not throttled to one active thickness per step and the
// bed change converges as the step shrinks. Infinite when the bed does not change (F 39 0).
double bed_supply(int n, int i, int j);
// Logs the column whose pickup of size n the bed supply held in this time step (once per
// column and size and step; "Supply limit ..." in the log).
void report_supply_limit(int n, int i, int j, double supply);
// The bed of the step after the passes: the composition of the layers (F 303 = 0: the exchange
// rule of the loop, own_layers; else bedfractions_tsc), conc[0], the column changes, the
// bed-level update (unless F 68 is 2 or 5) with the concentrations following the cell volumes,
// and the boundary fluxes on the moved grid. A deposit that the update could not lay (within
// the minimum depth of the surface at every corner) comes off the layers again and stays in the
// water of its bed cell. The layers follow what the slope step of the
// update moved (the slides and plane limiters of F 56, the limiter of F 240, the bank-failure
// plug-in): every column takes the mean change of its four corner bed levels that the slope
// step made; a lowered column gives up that thickness from the top of its layers, and the
// raised ones receive all that was given up, in proportion to their rise and with its mixed
// composition, so that each size keeps its volume and a bank runs out of sediment when its
// layers are gone.
void change_bed(void (*own_layers)());
// The grid levels, bed, layers and concentrations, time and step count of the last good step:
// the start (steps 0), or a step that ran to its end on a sound flow (flow_step_sound).
void note_good_bed(int steps);
// After a failed step: the grid, bed and sediment of the last good step back in place, and
// written to koosurf, xcyc, the concentration files and bedfrac.new (not result).
void keep_good_bed();
// writeres in every step with F 48 = 19, or every P 10 steps with a frozen flow (F 68 = 2).
void step_results(int step);
// printflag of step `step`: every one of the first ten (all with the run letter D), then
// every tenth below 100, then every hundredth.
int step_printflag(int step);
// The results and grid files of the end of a run: writeres, writexcyc and, with F 48 > 0, the
// plain results file as well.
void end_results();

// The inflow boundary of a time step. Inflow concentrations (and the time step) from the
// time series of timei: hold_last_row keeps the last row beyond its time (F 37 = 1, where the
// series is a ramp between rows), else nothing flows in beyond it (F 37 = 2, a step-wise
// series). sedrecirculation: the outflow concentrations copied to the inflow by F 174 (second
// value) in step `step` of a run of `steps`.
void sedtimeseries(bool hold_last_row);
void sedrecirculation(int step, int steps);
// Rows that the time-series tables of timei hold (0 when they are not allocated).
int timei_rows();
// After the bed change moved the grid: the ghost velocities of the boundary rows scaled so that
// they carry the stored face fluxes through the new faces, then the outflow correction and the
// face fluxes (three-dimensional, or depth-averaged with F 44 = 1).
void boundaryfluxrefresh();

// Transport passes of a time step. sedpasses_start clears the running maximum of the inflow
// concentrations (F 27 = 1) at the start of a run of the loop. sedpasses_prepare adapts the
// bed-cell coefficients (F 303, F 78) and adds the storage term to every centre coefficient;
// it runs before the bed concentration. sedpasses runs the F 4 (second value) passes over all
// sizes; false when the concentration array is gone after a solve (the loop ends at once).
// Sediment of size n entering through the sides of block joints (G 7 sides above 10, the
// concentrations of G 12): blockside_inflow adds it to the source of the cells behind the
// inflow faces (m3/s of grains); blockside_inflow_at is what enters cell (i, j, k), and
// blockside_inflow_total what enters the grid.
void blockside_inflow(int n);
double blockside_inflow_at(int n, int i, int j, int k);
double blockside_inflow_total(int n);

void sedpasses_start();
void sedpasses_prepare();
bool sedpasses();
// Source of size sedsize in the cross-sections istart..iend: the storage of the time step and
// the flocculation source of the aggreg1 plug-in (F 260 > 0); the serial twin over the grid.
void sedstorageOpenMP(int istart, int iend);
void sedstorage();

// Sediment balance, time series and run log of the loop of F 37 = 2; the timeo file and
// bedfrac.new serve both transient loops.
void sedbalance_start(); // sums to zero, outflow section xnumber, initial suspended volumes
// The suspended sediment at the start of a transient loop, which the SuspCh and ContDef columns
// of its Sum line count from, to the log: the total in m3 of bed (sediment volume divided by
// F 26) and the sediment volume of each size (m3, no water), persize[1..nsizes].
void log_start_suspension(const double* persize, double total);
void sedbalance_layers(); // initial volumes of the two bed layers
// What entered and left through the ends in the time step, with the face fluxes and the
// concentrations of the transport passes: summed before the bed update moves the grid and the
// boundary fluxes are laid again on it.
void sedbalance_fluxes();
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

// ---- Transient bed-change loop (F 37 = 1) ----

// Sediment balance of the loop: volumes of sediment (m3, no water) per size n = 1..nsizes since
// the start of the run, and totals in m3 of bed (incl. water, divided by F 26).
struct TscBalance {
    int X;                             // last cross-section of the balance
    double In[NSIZES_TABLE];           // through the inflow end
    double Out[NSIZES_TABLE];          // through the outflow end
    double ActiveInit[NSIZES_TABLE];   // in the active layer at the start
    double InactiveInit[NSIZES_TABLE]; // in the inactive layer at the start
    double SuspInit[NSIZES_TABLE];     // in suspension at the start
    double ActiveNow[NSIZES_TABLE];    // change of the active layer since the start
    double InactiveNow[NSIZES_TABLE];  // change of the inactive layer since the start
    double SuspNow[NSIZES_TABLE];      // in suspension now
    double SuspInitTotal, SumIn, SumOut, SumSusp, PrevSusp;
    double dIn, dOut, dSusp;    // of the last step
    double BedchStep, BedchSum; // bed change of the layer balance: step, sum
    double BedVol, BedmoveStep; // bed volume moved by the grid since the start, and in the step
};
void tscbalance_start();           // all 0, X = xnumber
double geometry_volume();          // water volume of every column, m3
void tscbalance_initial();         // volumes in the layers and in suspension at the start
void tscbalance_fluxes();          // through the ends in the step, before the grid moves
void tscbalance_step(bool report); // the balance of a time step, reported to the log on request
const TscBalance& tsc_balance();
