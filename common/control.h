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

// ---- Inflow and outflow surfaces (G 7) ----
extern int IONo; // number of G 7 records; -10 after a failed test

// ---- Turbulence (F 24) ----
extern int TurbulenceModel;

// ---- Options read by the frame after the first pass ----
extern double artvisc;     // F 14: artificial viscosity, m2/s
extern double accelfactor; // F 23: accelerated-deposition factor
extern int plotlevel;      // P 3 third value: level shown first by the views

// ---- Sediment choices read by the calculation threads ----
extern int sedroutine;  // F 111: > 0 bed concentration through the bed-formula plug-in
extern char sedformula; // F 10: transport formula letter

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
extern int timeisteps;        // 1: the time loops take their time step from timeistep
extern int timeisurfaceflows; // 1: the surface discharges come from the D rows of timei
extern int timeiwqcount;      // water-quality concentrations read from M rows of timei
extern int fracresread;       // 1 once fracres gave the bed layers of every column
extern int porosityread;    // 1 once the porous level set is loaded

// Sets every control parameter to its default. Grid sizes are not touched.
void control_defaults();

// ---- TEMPORARY: parameters of data sets whose readers are not yet merged. Names and types as
// their data sets give them; this block goes when the readers arrive. ----
extern int scheme[NEQUATIONS]; // K 6
extern char K9letter;          // K 9
extern int F118switch;         // F 118
extern int optionD;            // F 7 D
extern int optionJ;            // F 7 J
extern int optionP;            // F 7 P
extern int optionX;            // F 7 X
extern int vegoption;          // F 115
extern int sedSOU;             // F 27
extern int F63switch;          // F 63
extern int bedloadvectors;     // F 78
extern double rhiechowrelax;   // F 21
extern int earsmoption;        // F 220
extern int stressmodel;        // F 207
extern int nstress;            // F 207
extern int timescheme;         // F 208
extern int tempswitch;         // F 49
extern int F164switch;         // F 164
extern int nwq;                // F 50
extern int timeirows;          // F 81
extern int surfacemode;        // F 36
extern double F52a;            // F 52
extern double erodibledepth;   // F 41
extern double fixedbedlevel;   // F 42
extern int fixedbedsource;     // 41, 42 or 0
inline constexpr int MB_JOINTS = 9;
extern int MBNo;                   // W 3
extern int MBfirst[MB_JOINTS + 1]; // W 3
inline constexpr int IO_RECORDS = 19;
struct InOutSurface {
    int type;
    int side;
    int a1, a2;
    int b1, b2;
    int paralell;
    int update;
    double Q;
    double ex, ey, ez;
};
extern InOutSurface IO[IO_RECORDS + 1]; // G 7
inline constexpr int COLUMNDIST_RECORDS = 500;
inline constexpr int COLUMNDIST_LEVELS = 120;
struct ColumndistRecord {
    int i1, i2, j1, j2;
    double level[COLUMNDIST_LEVELS + 1];
};
extern ColumndistRecord Columndist[COLUMNDIST_RECORDS]; // G 16
extern int ColumndistNo;
inline constexpr int WQDATA_RECORDS = 200;
struct WqdataRecord {
    int component;
    int type;
    int a, b;
    double q1, q2;
};
extern WqdataRecord Wqdata[WQDATA_RECORDS]; // Q
extern int WqdataNo;
// ---- end of TEMPORARY ----
