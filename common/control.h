// Control parameters: the values of the data sets of the control file, with the parameters
// that the reader sets without a data set. Defaults are set by control_defaults(), which the
// reader runs before its first pass.
#pragma once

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
extern int porosityread;    // 1 once the porous level set is loaded

// Sets every control parameter to its default. Grid sizes are not touched.
void control_defaults();
