// Control parameters: the values of the data sets of the control file, with the parameters
// that the reader sets without a data set. Defaults are set by control_defaults(), which the
// reader runs before its first pass.
#pragma once

#include "common/constants.h"

// ---- Run sequence and time (F 2, F 17/F 33, F 20, F 37, F 44) ----
inline constexpr int RUNLETTERS_SIZE = 20;
extern char runletters[RUNLETTERS_SIZE + 1]; // F 2: step letters of the batch driver
extern int runrounds;                        // F 20: repetitions of the step sequence
extern double timestep;                      // F 17, F 33: time step in s (> 1e-8: transient)
extern int SedMethod;                        // F 37: bed-change method 0, 1, 2
extern int twodim;                           // F 44: 1 = depth-averaged computation

// ---- Title (T) ----
inline constexpr int TITLE_SIZE = 40;
extern char title[TITLE_SIZE]; // read from entry 1; entry 0 stays 0

// ---- Water-flow start values (W 1, W 2, K 2) ----
extern double manningall; // W 1: Manning-Strickler number of all cross-sections, m^(1/3)/s
extern double discharge;  // W 1: water discharge, m3/s
extern double waterlevel; // W 1: water level at the outflow, m
inline constexpr int W2LIST_SIZE = 5001;
extern int W2No;                  // W 2: number of listed cross-sections
extern int W2list[W2LIST_SIZE];   // W 2: entries 1..W2No
extern int koordinaformat;        // K 2 second value: 1 bed levels only, 0 bed and surface

// ---- Vertical grid distribution (G 3) ----
inline constexpr int ZDISTRIBUTION_SIZE = 1001;
extern double zdistribution[ZDISTRIBUTION_SIZE]; // level of line k in % of depth, 1..znumber

// ---- Parallel regions (F 206) ----
extern int NumChunks; // threads and i-chunks of the parallel regions; 0 = serial

// ---- Turbulence (F 24) ----
extern int TurbulenceModel;

// ---- Options read by the frame after the first pass ----
extern double artvisc;     // F 14: artificial viscosity, m2/s
extern double accelfactor; // F 23: accelerated-deposition factor

// ---- Sediment choices read by the calculation threads ----
extern int sedroutine;  // F 111: > 0 bed concentration through the bed-formula plug-in
extern char sedformula; // F 10: transport formula letter

// Per-size tables hold every size that G 1 admits (1..50) plus the neighbours 0 and 51.
inline constexpr int NSIZES_TABLE = 52;

// ---- Dry rectangle of the initial flow (G 2) ----
extern int dryi1, dryi2, dryj1, dryj2; // columns i1..i2, j1..j2 marked by the initial-flow routines

// ---- Initial bed composition of one cell or a box (G 4, G 5) ----
extern int bedinitmode;  // G 4: i; G 5: i1
extern int bedinitmode2; // G 5: i2
extern int bedinitA;     // G 4: j; G 5: j1
extern int bedinitC;     // G 5: j2
extern int bedinitB;     // G 4: k; G 5: k1
extern int bedinitD;     // G 5: k2
extern double bedinitfrac[NSIZES_TABLE]; // grain-size fractions of the initial bed, sizes 1..nsizes

// ---- Free-surface update (G 6) ----
extern int surfaceint1;     // point i of the free-surface update
extern int surfaceint2;     // point j of the free-surface update
extern int surfaceint3;     // accepted, used nowhere
extern double surfacerelax; // relaxation factor of the free-surface update
extern double surfaceres;   // residual below which the periodic free-surface update is made

// ---- Inflow and outflow surfaces (G 7): records 1..IONo, record 0 empty ----
inline constexpr int IO_RECORDS = 19;
struct InOutSurface {
    int type;     // 0 inflow, 1 outflow
    int side;     // +-1 i-faces, +-2 j-faces, +-3 k-faces; 10 + b: the side of block joint b
    int a1, a2;   // first index range across the surface
    int b1, b2;   // second index range across the surface
    int paralell; // velocity direction: 0 face normal, 1 grid line, 2 the vector (ex, ey, ez)
    int update;   // 0..2, outflow correction
    double Q;     // discharge through the surface, m3/s
    double ex, ey, ez; // direction (unit vector when paralell is 2)
};
extern InOutSurface IO[IO_RECORDS + 1];
extern int IONo; // number of G 7 records; -10 after a failed test

// ---- Initial velocity boxes (G 8): records 1..G8No ----
inline constexpr int G8_RECORDS = 19;
struct G8Record {
    int i1, i2, j1, j2, k1, k2;
    double u, v, w; // m/s
};
extern G8Record G8rec[G8_RECORDS + 1];
extern int G8No;

// ---- Specific-energy log (G 9) ----
extern int energysection; // cross-section whose specific energy is logged; 0 = none

// ---- Boxes of given values (G 10, G 11 share one table): records 1..G10No ----
inline constexpr int G10_RECORDS_G10 = 19;  // room while G 10 appends
inline constexpr int G10_RECORDS = 100;     // room while G 11 appends
struct G10Record {
    int i1, i2, j1, j2, k1, k2;
    double c1, c2; // G 10: c2 = 2.0
};
extern G10Record G10rec[G10_RECORDS + 1];
extern int G10No;

// ---- Sediment fractions at inflows (G 12): records 1..inflowfracNo ----
inline constexpr int INFLOWFRAC_RECORDS = 19;
inline constexpr int INFLOWFRAC_SIZES = 50;
struct InflowFraction {
    int n; // 1..9 (a block joint for the inflows on block sides)
    double fraction[INFLOWFRAC_SIZES + 1]; // entries 1..min(nsizes, 50)
};
extern InflowFraction inflowfrac[INFLOWFRAC_RECORDS + 1];
extern int inflowfracNo;

// ---- Blocked regions (G 13): records 1..OutblockNo ----
inline constexpr int OUTBLOCK_RECORDS = 49;
struct OutblockRecord {
    int type; // 0..3
    int i1, i2, j1, j2, k1, k2;
};
extern OutblockRecord Outblock[OUTBLOCK_RECORDS + 1];
extern int OutblockNo;

// ---- Cells whose coefficients are dumped to the log (G 14): records 1..DebugpointNo ----
inline constexpr int DEBUGPOINT_RECORDS = 29;
struct DebugpointRecord {
    int equation, i, j, k;
};
extern DebugpointRecord Debugpoint[DEBUGPOINT_RECORDS + 1];
extern int DebugpointNo;

// ---- G 15: accepted, used nowhere ----
extern double G15value; // limited to 0.5..5

// ---- Vertical distributions of column boxes (G 16): records 0..ColumndistNo-1 ----
inline constexpr int COLUMNDIST_RECORDS = 500;
inline constexpr int COLUMNDIST_LEVELS = 120;
struct ColumndistRecord {
    int i1, i2, j1, j2;
    double level[COLUMNDIST_LEVELS + 1]; // level of line k in % of depth, 1..znumber
};
extern ColumndistRecord Columndist[COLUMNDIST_RECORDS];
extern int ColumndistNo;

// ---- Water-quality source boxes (G 17, G 18 share one table): records 0..WqsourceNo-1 ----
inline constexpr int WQSOURCE_RECORDS = 99;
struct WqsourceRecord {
    int i1, i2, j1, j2, k1, k2;
    int component;
    double value;
    double starttime, endtime; // s; G 17: 0 and 1e20
};
extern WqsourceRecord Wqsource[WQSOURCE_RECORDS];
extern int WqsourceNo;

// ---- G 19: surfaces kept for control.new only: records 0..G19No-1 ----
inline constexpr int G19_RECORDS = 49;
struct G19Record {
    int position, side, a1, a2, b1, b2;
    int extra1, extra2;
};
extern G19Record G19rec[G19_RECORDS];
extern int G19No;

// ---- Initial concentration of one size in a box (G 20): records 0..ConcinitNo-1 ----
inline constexpr int CONCINIT_RECORDS = 49;
struct ConcinitRecord {
    int i1, i2, j1, j2, k1, k2;
    int size;
    double value; // volume fraction
};
extern ConcinitRecord Concinit[CONCINIT_RECORDS];
extern int ConcinitNo;

// ---- Surfaces of the sediment-flux sums (G 21): records 0..FluxsurfaceNo-1 ----
inline constexpr int FLUXSURFACE_RECORDS = 20;
struct FluxsurfaceRecord {
    int side; // -3..3, not 0
    int position, a1, a2, b1, b2;
    double flux; // sum of the sediment fluxes, filled by the bed-change loops (kg/s)
};
extern FluxsurfaceRecord Fluxsurface[FLUXSURFACE_RECORDS];
extern int FluxsurfaceNo;

// ---- Vertical level of column boxes (G 23): records 0..CellvalueNo-1 ----
inline constexpr int CELLVALUE_RECORDS = 501;
struct CellvalueRecord {
    int i1, i2, j1, j2;
    int value; // grid level 1..znumber
};
extern CellvalueRecord Cellvalue[CELLVALUE_RECORDS];
extern int CellvalueNo;

// ---- Points printed by the results writer (G 24): 0..PlotpointNo-1 ----
inline constexpr int PLOTPOINT_RECORDS = 299;
struct PlotpointRecord {
    int level, size;
    char letter;
};
extern PlotpointRecord Plotpoint[PLOTPOINT_RECORDS];
extern int PlotpointNo;

// ---- Initial temperature profile (G 40): pairs 0..G40No-1 ----
inline constexpr int G40_PAIRS = 49;
struct G40Pair {
    double level;       // m
    double temperature; // degrees C
};
extern G40Pair G40pair[G40_PAIRS];
extern int G40No;

// ---- Switches of the flow computation (G 50) ----
inline constexpr int INTLIST_SIZE = 10;
extern int intlist[INTLIST_SIZE]; // each 0 or 1; several force a parallel region to run serially

// ---- H data sets: accepted, used nowhere ----
inline constexpr int H_SETS = 15;
inline constexpr int H_POINTS = 20;
extern int Hcount[H_SETS];
extern double Hvalue[H_SETS][H_POINTS];
extern int Hint1[H_SETS][H_POINTS];
extern int Hint2[H_SETS][H_POINTS];

// ---- Sediment sizes (I, S) ----
extern double inflowconc[NSIZES_TABLE];   // I: inflow concentration per size
extern double diameter[NSIZES_TABLE];     // S: grain diameter per size, m (coarsest first)
extern double fallvelocity[NSIZES_TABLE]; // S: fall velocity per size, m/s
extern int diametersread;                 // 1 when any S data set was read

// ---- Bed compositions (N): sets 0..bedfracNo, sizes 1..nsizes ----
inline constexpr int BEDFRAC_SETS = 20;
extern double bedfrac[BEDFRAC_SETS][NSIZES_TABLE];
extern int bedfracNo; // highest set number read

// ---- Iterations and solver settings per equation (K) ----
extern long MaxIter;               // K 1: iteration limit of the flow computation
extern long surfaceinterval;       // K 1: interval of the periodic free-surface update
extern int K2first;                // K 2 first value, 0..5
extern double relax[NEQUATIONS];   // K 3: under-relaxation factor per equation
extern int nsweeps[NEQUATIONS];    // K 4: solver sweeps per equation
extern int blockcorr[NEQUATIONS];  // K 5: block-correction variant per equation
extern int scheme[NEQUATIONS];     // K 6: 0 power law, 1 second-order upwind, 2 central, 3 QUICK
extern char K8letter;              // K 8: accepted, used nowhere
extern char K9letter;              // K 9: 'Y' d-factor of the pressure coupling, else the alternative
extern char pointsolver;           // K 10: 'Y' point Gauss-Seidel, else the line solver

// ---- Contour lines of the plan view (L) ----
inline constexpr int CONTOUR_VALUES = 20;
extern int contourmode;                       // number of user values; 0 = automatic
extern double contourvalue[CONTOUR_VALUES];   // entries 0..contourmode-1

// ---- Views (P) ----
extern double P2a, P2b, P2c, P2d, P2e; // P 2: accepted, written back to control.new
extern int plotsection;  // P 3: cross-section shown first
extern int plotprofile;  // P 3: longitudinal profile shown first
extern int plotlevel;    // P 3: level shown first
extern int plotsize;     // P 3: sediment size shown first
extern char plotvar;     // P 4: variable letter shown first
extern char P7letter;    // P 7: accepted, used nowhere
extern int resultnumbering; // P 10: numbered results files every P 10 iterations; 0 = none

// ---- Water quality (F 50 count, Q names and reaction records) ----
inline constexpr int WQ_NAMES = 40;
inline constexpr int WQ_NAME_LENGTH = 40; // with the closing zero
inline constexpr int WQDATA_RECORDS = 200;
struct WqdataRecord {
    int component; // c
    int type;      // t
    int a, b;      // component indices 0..nwq
    double q1, q2;
};
extern int nwq; // F 50: number of water-quality components
extern char wqname[WQ_NAMES][WQ_NAME_LENGTH];
extern WqdataRecord Wqdata[WQDATA_RECORDS];
extern int WqdataNo;

// ---- Multi-block joints (W 3): joints 1..MBNo, entry 0 empty ----
inline constexpr int MB_JOINTS = 9;
extern int MBNo;
extern int MBfirst[MB_JOINTS + 1];  // last cross-section before the seam cells of the joint
extern int MBsecond[MB_JOINTS + 1]; // first linked cross-section; negative: the left side

// ---- Walls inside the grid (W 4): records 1..MWallNo ----
inline constexpr int MWALL_RECORDS = 299;
struct MWallRecord {
    int dir;    // 1..3: the direction across the wall
    int posneg; // -1..1
    int node;
    int A1, A2, B1, B2;
};
extern MWallRecord MWall[MWALL_RECORDS + 1];
extern int MWallNo;

// ---- Grid points that the grid generators do not move (W 6): points 1..nnomove ----
inline constexpr int NOMOVE_POINTS = 19999;
extern int nomovei[NOMOVE_POINTS + 1];
extern int nomovej[NOMOVE_POINTS + 1];
extern int nnomove;

// ---- Attraction functions of the elliptic grid generator (W 7): records 1..nattract ----
inline constexpr int ATTRACT_RECORDS = 1999;
struct AttractRecord {
    int i, j;
    int type; // 0 point along the stream, 1 point across, 2 cross-section, 3 longitudinal line
    double c1, c2;
};
extern AttractRecord Attract[ATTRACT_RECORDS + 1];
extern int nattract;

// ---- Parameters without a data set (set by the reader) ----
extern double rho;          // fluid density, kg/m3
extern double viscosity;    // kinematic viscosity, m2/s
extern double rhosqrtcmu;   // rho * sqrt(c_mu)
extern double bedconcpar1;  // constant arguments of the bed-concentration plug-in
extern double bedconcpar2;
extern int fluxinit;        // 1 once the face fluxes have been initialised
extern double slideangleset;
extern int printflag;
extern int ntimei;          // rows of the time series of timei
extern int ntimeo;          // monitoring sets of timei
extern int porosityread;    // 1 once the porous level set is loaded

// Sets every control parameter to its default. Grid sizes are not touched.
void control_defaults();
