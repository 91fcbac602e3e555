// Control parameters: the values of the data sets of the control file, with the parameters
// that the reader sets without a data set. Defaults are set by control_defaults(), which the
// reader runs before its first pass; the scalars among them hold their defaults from the start
// of the process too (common/control.cpp writes each default once).
#pragma once

#include "common/constants.h"

#include <string>
#include <vector>

// ---- Run sequence and time (F 2, F 17/F 33, F 20, F 37, F 44) ----
inline constexpr int RUNLETTERS_SIZE = 20;
extern char runletters[RUNLETTERS_SIZE + 1]; // F 2: step letters of the batch driver
extern int runrounds;                        // F 20: repetitions of the step sequence
extern double timestep;                      // F 17, F 33: time step in s (> 1e-8: transient)
extern int SedMethod;                        // F 37: bed-change method 0, 1, 2
extern int twodim;                           // F 44: 1 = depth-averaged computation

// True when the time step makes the run transient: above TRANSIENT_STEP_LIMIT. Every test of
// transience asks here, so that a step of exactly the limit is steady in every routine (it
// converges and stores no time level).
inline bool run_is_transient() {
    return timestep > TRANSIENT_STEP_LIMIT;
}

// ---- Title (T) ----
inline constexpr int TITLE_SIZE = 40;
extern char title[TITLE_SIZE]; // read from entry 1; entry 0 stays 0

// ---- Water-flow start values (W 1, W 2, K 2) ----
extern double manningall; // W 1: Manning-Strickler number of all cross-sections, m^(1/3)/s
extern double discharge;  // W 1: water discharge, m3/s
extern double waterlevel; // W 1: water level at the outflow, m
inline constexpr int W2LIST_SIZE = 5001;
extern int W2No;                // W 2: number of listed cross-sections
extern int W2list[W2LIST_SIZE]; // W 2: entries 1..W2No
extern int koordinaformat;      // K 2 second value: 1 bed levels only, 0 bed and surface

// ---- Vertical grid distribution (G 3) ----
inline constexpr int ZDISTRIBUTION_SIZE = 1001;
extern double zdistribution[ZDISTRIBUTION_SIZE]; // level of line k in % of depth, 1..znumber

// ---- Parallel regions (F 206) ----
extern int NumChunks; // threads and i-chunks of the parallel regions; 0 = serial
// F 156 stores into the run-state flag PauseFlag (common/runstate.h).

// ---- Turbulence (F 24) ----
extern int TurbulenceModel; // 0, 8 k-epsilon; 1 RNG; 14 one-equation; 15, 16 k-omega

// The models from 15 up, decided here once. 15 and 16 are the k-omega models: equation 6
// carries omega with its own sources, k and omega diffuse with sigma = 2 and nu_t = k / omega.
// 15 fixes the log-layer omega at bed and roof (the banks impose none), 16 at every wall; both
// take the rough law of the wall mode for k. The numbers 17 to 20 solve k and equation 6 with
// the production alone; with 15 and 16 they form the omega-wall family: in the smooth and
// transitional wall modes their wall cells take omega from sqrt(k), and the bed shear stress
// comes from k as with the k-epsilon models 0 and 1.
// 14 is the one-equation model: equation 5 carries the eddy viscosity itself in kinen, with its
// own sources and wall terms and 1.5 times the diffusion; equation 6 is not solved.
inline bool oneequation_model() {
    return TurbulenceModel == 14;
}
inline bool komega_model() {
    return TurbulenceModel == 15 || TurbulenceModel == 16;
}
inline bool komega_roughwall_model() {
    return TurbulenceModel == 15;
}
inline bool komega_logwall_model() {
    return TurbulenceModel == 16;
}
inline bool omega_wall_model() {
    return TurbulenceModel > 14;
}

// ---- Options read by the frame after the first pass ----
extern double artvisc;     // F 14: artificial viscosity, m2/s
extern double accelfactor; // F 23: accelerated-deposition factor

// ---- Sediment choices read by the calculation threads ----
extern int sedroutine;  // F 111: > 0 bed concentration through the bed-formula plug-in
extern char sedformula; // F 10: transport formula letter

// ---- Run letter and option letters (F 1, F 7, F 182) ----
extern char debugmode; // F 1: run letter of the calculations ('D' adds detail lines to the log)
inline constexpr int RUNOPTIONS_SIZE = 10;
extern char runoptions[RUNOPTIONS_SIZE]; // F 7: option letters in entries 1..8; 0 = never filled
extern int optionA; // F 7 A -> 0: alternative sediment coefficient preparation (default 1)
extern int optionB; // F 7 B, F 182: bed-slope correction option
extern int optionC; // F 7 C -> 0: alternative boundary set-up (default 1)
extern int optionD; // F 7 D: the grid files hold every other cross-section
extern int optionE; // F 7 E: flux correction checks the direction of the face fluxes
extern int optionG; // F 7 G: accepted, used nowhere
extern int optionI; // F 7 I: alternative initial-flow routines
extern int optionJ; // F 7 J: the grid files hold every other point of a cross-section
extern int optionN; // F 7 N: accepted, used nowhere
extern int optionP; // F 7 P: porous resistance and porosity arrays
extern int optionV; // F 7 V: accepted, used nowhere
extern int optionX; // F 7 X: the finished grid is read from koosurf and xcyc
extern int optionZ; // F 7 Z: alternative initial sediment set-up

// ---- Iteration control, time stepping and output intervals ----
extern double initcriterion;  // F 3: convergence criterion of the initial flow field
extern int InnerIter;         // F 33: inner iterations per time step
extern double F52a;           // F 52: read by the time-series reader and the flow computation
extern double F52b;           // F 52: second value, wind factor along x
extern double F52c;           // F 52: third value, wind factor along y
extern int outinterval1;      // F 53: interval of the printed iterations
extern int resultinterval;    // F 53: interval of the results file, iterations
extern int forceinterval;     // F 53: interval of the force log, iterations
extern int timeointerval;     // F 53: interval of the time-series output, iterations
extern double innercriterion; // F 54: residual that ends the inner iterations of a time step
extern int timeirows;         // F 81: rows of the time-series tables
extern int timescheme;        // F 208: scheme of the transient term
extern double convcriterion;  // F 211: largest residual of a converged steady computation
extern int resultformat;      // F 48: which result and exchange files are written
extern int extraoutput;       // F 212: extra output of the results writer

// ---- Flow computation options ----
extern double inflowturbfactor; // F 9: factor on the turbulence given at inflow surfaces
extern double F19value;         // F 19: compared with a computed value in the inflow set-up
extern double rhiechowrelax;    // F 21: Rhie-Chow relaxation; < 0 alternative d-factor array
extern double F32value;         // F 32: read by the boundary set-up
extern double reslimit;         // F 38: factor of the threshold for reporting large residuals
extern int pressuresourcemode;  // F 46: variant of the pressure-gradient source
extern int F73switch;           // F 73: read by the flow computation
extern int stressterms;         // F 100: 1 = cross-derivative stress terms
extern int rhiechowvariant;     // F 113: variant of the Rhie-Chow face fluxes
extern int F146switch;          // F 146: option of the flow computation
extern int F161switch;          // F 161: 2 reorders diffusivity, coefficients, turbulence
extern int F174a;               // F 174: flow and sediment options
extern int F174b;
extern int F174c;
extern int F174d;      // F 174: 0 keeps the continuity test of the flow computation
extern int F196switch; // F 196: option of the flow computation

// ---- Free surface and grid movement ----
extern int surfacemode; // F 36: free-surface and grid-movement mode 0..6

// What the modes of F 36 do. Every test of the mode asks one of the predicates below.
//   0    The surface stays where it was laid. The three-dimensional flow may still move it
//        from the pressure of the top cells every surfaceinterval iterations (K 1), the
//        depth-averaged flow likewise; the continuity test of the iterations holds.
//   1    The water level moves by continuity, one time step at a time (transient runs only):
//        3D, the top cells are fixed at p' = 0 with no link upwards from the cells below, the
//        face fluxes carry level heads, the w equation the weight of the water and the
//        acceleration of the surface, the G 7 balance test and the rescaling of the outflow
//        are off; 2D, the depth-averaged level update of its own.
//   2    The surface moves with the pressure of the top cells relative to that at the
//        reference level after every outer iteration (3D and 2D); each update counts as the
//        time step of a stand-alone quasi-steady run.
//   3    3D: as 2 with the reference pressure 0 (the full pressure), and the weight of the
//        water in the w equation as with 1. The depth-averaged flow has no such update: its
//        surface stays as with 0, while the closing of dry columns below holds as for 2.
//   4-6  Accepted; no surface update, otherwise as every mode above 0.
// Every mode above 0: dry and inactive columns (columnflag 0) take no part in the flow or the
// sediment, and the results carry the grid they were computed on. The continuity test of the
// three-dimensional iteration holds with 0 only, that of the depth-averaged one with all but 1.
inline bool surface_fixed() {
    return surfacemode == 0;
}
inline bool surface_free() {
    return surfacemode != 0;
}
inline bool surface_by_continuity() {
    return surfacemode == 1;
}
inline bool surface_from_relative_pressure() {
    return surfacemode == 2;
}
inline bool surface_from_full_pressure() {
    return surfacemode == 3;
}
// The 3D surface update from the pressure after every outer iteration.
inline bool surface_from_pressure() {
    return surface_from_relative_pressure() || surface_from_full_pressure();
}
// The weight of the water in the w equation and the Rhie-Chow weight of the top cells.
inline bool surface_weight_term() {
    return surface_by_continuity() || surface_from_full_pressure();
}
// The surface moves in the three-dimensional flow (1, 2, 3); the depth-averaged flow moves it
// with 1 and 2 only (surface_by_continuity, surface_from_relative_pressure).
inline bool surface_moves() {
    return surface_by_continuity() || surface_from_pressure();
}
extern double surfacelevelF57; // F 57, F 58 tenth value: level of the surface update, m
extern int surfaceopt1;        // F 58: options 0/1 of the surface update of F 36 = 1
extern int surfaceopt2;
extern int surfaceopt3;
extern int surfaceopt4;
extern double surfacecoef5; // F 58: coefficients of the same update
extern double surfacecoef6;
extern double surfacecoef7;
extern double surfacecoef8;
extern double surfacecoef9;
extern int F107switch;          // F 107: option of the surface update of F 36 = 1
extern double F108value;        // F 108: parameter of the same update
extern double surfacecriterion; // F 142: criterion of the other surface-update modes
extern int F143switch;          // F 143: option of the free-surface update
extern int F154switch;          // F 154: alternative path of the free-surface update
extern double F154value;
extern int F233switch;  // F 233: option of the free-surface update
extern int movebedmode; // F 151: variant of the grid and bed movement
extern double mindepth; // F 151: limit of the movable bed, m

// ---- Turbulence and wall laws ----
extern double cmu; // F 286 (F 24 = 1 sets 0.085): turbulence constant c_mu
// Sets c_mu and with it rhosqrtcmu = rho sqrt(c_mu) (kg/m3): the wall shear stress of a cell in
// local equilibrium per unit k, which the wall laws, the bed shear and the inflow turbulence
// read. Called where the model's constants are set (the defaults, F 24 1, F 286) and never
// during a calculation, whose threads only read both.
void set_cmu(double value);
extern int walltype;        // F 15: variant of the wall laws
extern double ksbed;        // F 16: bed roughness k_s, m; the boundary set-up puts the Manning
                            // value (26 / M)^6 in place of a value that is not positive
extern double F16value;     // F 16 as given (-2.0 when not given): the uniform bed roughness, m
extern double kswall1;      // F 195: roughness of the side wall at j = 2, m
extern double kswall2;      // F 195: roughness of the side wall at j = ynumber, m
extern int nearboundswitch; // F 120: > 0 wall laws from the wall-law plug-in
extern double nearboundA;   // F 139: parameters passed to the wall-law plug-in
extern double nearboundB;
extern int nearboundint1; // F 150: integers passed to the wall-law plug-in
extern int nearboundint2;
extern int F185option; // F 185: wall-law options
extern double F185value;
extern int F189option; // F 189: bed-roughness and bed-shear variant
extern double F189value;
extern int walllaw2;      // F 228: non-zero selects the second wall-law routine
extern double wallfactor; // F 307: factor on the logarithmic wall law
extern double F307b;      // F 307: value read by the diffusivity
extern int F307set;       // 1 once a valid F 307 was read
extern int initturb;      // F 200: 1 = k and epsilon start from initk, initeps
extern double initk;      // F 200: start value of k, m2/s2
extern double initeps;    // F 200: start value of epsilon, m2/s3
extern int stressmodel;   // F 207: extra stress model (stress plug-in)
extern int nstress;       // F 207 (F 220 >= 10 sets 22): number of stress components
extern int F207c;         // F 207: iteration from which the stress model acts
extern int F207d;         // F 207: read by the diffusivity
extern int earsmoption;   // F 220: explicit algebraic Reynolds-stress model

// F 15 12 to 20: frictionless walls (plug flow). The bed and the banks exert no friction and
// get no wall term: the flow keeps the uniform profile it enters with, and the turbulence it
// carries decays by the model's own dissipation, in the wall cells as everywhere else.
inline bool frictionless_walls() {
    return walltype >= 12 && walltype <= 20;
}

// Turbulence of an inflow in the variables the model transports. Inflows are laid as k (m2/s2)
// and epsilon (m2/s3); the k-omega models carry omega = epsilon / (c_mu k) (1/s) in the epsilon
// field, the one-equation model the eddy viscosity c_mu k^2 / epsilon (m2/s) in the k field.
// An epsilon taken as omega is four orders too small on a river (1e-5 against 0.04 1/s): the
// eddy viscosity k / omega of the inflow, hundreds of m2/s, floods the first cross-sections.
struct TransportedTurbulence {
    double kinen;   // k, or the eddy viscosity of the one-equation model
    double epsilon; // epsilon, or omega of the k-omega models
};
inline TransportedTurbulence transported_turbulence(double kin, double eps) {
    if (oneequation_model()) {
        return {cmu * kin * kin / (eps + 1e-20), eps};
    }
    if (komega_model()) {
        return {kin, eps / (cmu * kin + 1e-20)};
    }
    return {kin, eps};
}

// ---- Diffusivity ----
extern double F13visc;          // F 13: added to the power-law diffusion of momentum, m2/s
extern double F18value;         // F 18: density-stratification parameter (with F 40)
extern double F40value;         // F 40: density-stratification parameter (with F 18)
extern double F34visc;          // F 34: added to the initial eddy viscosity, m2/s
extern double diffusionfactorA; // F 149: factors on the diffusion terms of the schemes
extern double diffusionfactorB;
extern double F194value; // F 194: > 1e-4 alternative path of the diffusivity
extern int F197switch;   // F 197: alternative path of the diffusivity
extern int F288switch;   // F 288: alternative path of the diffusivity

// ---- Linear solvers and coefficient arrays ----
extern int F43switch;  // F 43: variant of the point Gauss-Seidel sweep
extern int gssweeps;   // F 59: sweep count and variant of the point solvers
extern int F164switch; // F 164: variant of the point solvers
extern int F63switch;  // F 63: 1 = second-neighbour coefficient arrays
extern int F118switch; // F 118: > 0 second-neighbour coefficient arrays

// ---- Porous resistance and vegetation ----
extern double porosityA; // F 22, F 25: porous-resistance parameters
extern double porosityB;
extern double porosityC; // F 25
extern double porosityD;
extern int vegmodel;          // F 25: vegetation model 0..7
extern double porosityscale1; // F 31: solid-share scale at the lower middle level
extern double porosityscale2; // F 31: solid-share scale at the upper middle level
extern int vegoption;         // F 115: > 0 vegetation from vegdata
extern double F133value;      // F 133: vegetation value above which pressure is smoothed
extern int F133switch;        // F 133: non-zero enables the smoothing

// ---- Temperature and water quality ----
extern int tempswitch; // F 49: 1 = water temperature is transported
extern int nwq;        // F 50: number of water-quality components 0..10

// ---- Sediment properties ----
// Per-size tables hold every size that G 1 admits (1..50) plus the neighbours 0 and 51.
inline constexpr int NSIZES_TABLE = 52;
extern double sedgravity;               // F 11: relative density of the grains, rho_s / rho
extern double shieldscrit;              // F 11: critical Shields parameter
extern double schmidt;                  // F 12: Schmidt number of the sediment
extern double invschmidt[NSIZES_TABLE]; // F 12, F 199: reciprocal Schmidt number per size
extern double cohesion[NSIZES_TABLE];   // F 131: cohesion per size
extern double activelayer;              // F 26: thickness parameter of the active layer, m
extern double maxbedconc;               // F 55: upper limit of the bed concentration
extern double bedconcA;                 // F 6: coefficients of the bed-concentration formula
extern double bedconcB;
extern double bedconcC;
inline constexpr int BEDCONCFLAGS_SIZE = 10;
extern int bedconcflags[BEDCONCFLAGS_SIZE]; // F 30: bed-concentration flags, entries 0..5 read
extern int bedconcoption;                   // F 60: bed-concentration option 0/1
extern int F60int2;                         // F 60: used nowhere
extern int F190int;                         // F 190: option of the van Rijn bed concentration
extern int sedSOU;                          // F 27: 1 = second-order upwind for sediments
extern int bedloadvectors;                  // F 78: > 0 bed-load vectors computed and written
extern double F78value;                     // F 78: used nowhere
extern double bedloadA;                     // F 83: coefficients of the bed-load formula
extern double bedloadB;
extern double bedloadC;
extern double bedloadD;
extern int bedloadoption;   // F 84: bed-load option
extern int shearoption;     // F 90: bed-shear method 0..10
extern int roughnessoption; // F 103: bed-roughness option of the bed-form plug-in
extern int F167switch;      // F 167: 1 smooths the bed roughness once
extern double slopecorrA;   // F 109: bed-slope correction of critical shear
extern double slopecorrB;
extern double slopecorrC;
extern int critshearoption; // F 169: critical-shear option of the plug-in
extern double critshearvalue;
extern int F176switch; // F 176: sediment coefficient preparation option
extern double F176value;
extern int F158switch; // F 158: alternative sediment coefficient path
extern double F158value;
extern double accelB;    // F 23: second value of accelerated deposition
extern int flocculation; // F 260: > 0 flocculation source (method 2 only)
extern int gssweepsF300; // F 300: sweeps of the depth-averaged sediment solver
extern int F300int2;     // F 300: option of the same solver
extern int sedTDMA;      // no data set: 1 would take the sediment line solver

// ---- Bed changes and bed composition ----
extern double morphrelax;     // F 4: relaxation factor of the bed-composition iteration
extern int morphiter;         // F 4: iteration limit of the bed-composition iteration
extern double morphcriterion; // F 4: criterion of the bed-composition iteration
extern double F8value;        // F 8: time-step parameter of bed-change method 0
extern int F28switch;         // F 28: bed-change step of method 0
extern int F28int2;
extern int F28int3; // F 28: default 10 x xnumber x ynumber of the start-up scan
extern double F28factor;
extern double F39factor;   // F 39: factor in the bed-change step of methods 1 and 2
extern int slideoption;    // F 56: bed-slope failure option
extern double slidefactor; // F 56: its factor
extern double slideangle;  // F 106: thickness of the active layer of the bed-change loops, m
extern int F106set;        // 1 once a valid F 106 was read
extern int slideoption2;   // F 198: > 0 bank sliding through the bank-failure plug-in
extern int slopeoption;    // F 240: bed-slope failure by the built-in routine
extern int slopeint2;
extern int slopeint3;
extern double slopeangle1;
extern double slopeangle2;
extern double slopevalue6;
extern double slopevalue7;
extern int F68mode;    // F 68: variant of the bed-fraction update and bed loops
extern int F144switch; // F 144: extra step of the bed-level update
extern double F144value;
extern int F155int1; // F 155: options of the bed-level update
extern int F155int2;
extern int F173switch;  // F 173: option of bed-change method 1
extern int F242int;     // F 242: iteration limit of the bed-level update
extern int bedgradconc; // F 243: > 0 bed-cell concentration from the slope plug-in
extern int F302int;     // F 302: option of bed-change method 1
extern int F303option;  // F 303: variant of the bed-fraction update
extern int F304int;     // F 304: option of bed-change method 2

// ---- Fixed (non-erodible) bed (F 41, F 42) ----
extern double erodibledepth; // F 41: depth of erodible sediment below the bed, m
extern double fixedbedlevel; // F 42: level of the fixed bed, m
// Which of F 41 and F 42 stood later in the file: 41, 42, or 0 when neither was read (the
// fixed bed then lies 10000 m below the bed).
extern int fixedbedsource;

// ---- Grid, terrain points and surface values ----
extern double interpolfactor; // F 47: factor of the bed interpolation from terrain points
extern int bedinterp;         // F 129: method of the bed interpolation
extern double F51value;       // F 51: read by the flow computation
extern int F51set;            // 1 once a valid F 51 was read

// ---- Accepted, used nowhere ----
extern double F5value;  // F 5
extern double F35value; // F 35
inline constexpr int F69VALUES_SIZE = 7;
extern int F69values[F69VALUES_SIZE]; // F 69
extern int F116int;                   // F 116
extern int F117int;                   // F 117
extern int F119int;                   // F 119
extern int F121int;                   // F 121
extern int F122int;                   // F 122
extern int F125int;                   // F 125
extern int F127int;                   // F 127
extern int F145int;                   // F 145

// ---- Dry rectangle of the initial flow (G 2) ----
extern int dryi1, dryi2, dryj1, dryj2; // columns i1..i2, j1..j2 marked by the initial-flow routines

// ---- Initial bed composition of one cell or a box (G 4, G 5) ----
extern int bedinitmode;                  // G 4: i; G 5: i1
extern int bedinitmode2;                 // G 5: i2
extern int bedinitA;                     // G 4: j; G 5: j1
extern int bedinitC;                     // G 5: j2
extern int bedinitB;                     // G 4: k; G 5: k1
extern int bedinitD;                     // G 5: k2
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
    int type;          // 0 inflow, 1 outflow
    int side;          // +-1 i-faces, +-2 j-faces, +-3 k-faces; 10 + b: the side of block joint b
    int a1, a2;        // first index range across the surface
    int b1, b2;        // second index range across the surface
    int paralell;      // velocity direction: 0 face normal, 1 grid line, 2 the vector (ex, ey, ez)
    int update;        // 0..2, outflow correction
    double Q;          // discharge through the surface, m3/s
    double ex, ey, ez; // direction (unit vector when paralell is 2)
    int line;          // line of the control file that holds the data set (0: not read)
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

// ---- Energy-head log (G 9) ----
extern int energysection; // cross-section whose energy head is logged; 0 = none

// ---- Boxes of given values (G 10, G 11 share one table): records 1..G10No ----
inline constexpr int G10_RECORDS_G10 = 19; // room while G 10 appends
inline constexpr int G10_RECORDS = 100;    // room while G 11 appends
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
    int n;                                 // 1..9 (a block joint for the inflows on block sides)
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
// The under-relaxation factors of K 3 meet three ranges, each for its own reason:
// - the control file takes 0 to 5: the range of the file format, so that a project with an
//   over-relaxed factor is read and written back (control.new) as it stands;
// - the Water-flow parameters dialog takes 0 to 2, the range in which a relaxed iteration (as
//   successive over-relaxation) can converge, its ends included as the user may type them;
// - the boundary set-up uses a factor only strictly between a floor and 2 and puts the floor
//   in place of any other: 0 would divide the centre coefficient by zero and 2 or more leaves
//   the range of convergence. The floor is 0.001 for the velocities and the pressure
//   correction, 0.01 for k and epsilon.
inline constexpr double RELAX_READ_LOW = 0.0;
inline constexpr double RELAX_READ_HIGH = 5.0;
inline constexpr double RELAX_EDIT_LOW = 0.0;
inline constexpr double RELAX_EDIT_HIGH = 2.0;
inline constexpr double RELAX_USE_HIGH = 2.0;
inline constexpr double RELAX_FLOOR_FLOW = 0.001;
inline constexpr double RELAX_FLOOR_TURBULENCE = 0.01;
extern long MaxIter;              // K 1: iteration limit of the flow computation
extern long surfaceinterval;      // K 1: interval of the periodic free-surface update
extern int K2first;               // K 2 first value, 0..5
extern double relax[NEQUATIONS];  // K 3: under-relaxation factor per equation
extern int nsweeps[NEQUATIONS];   // K 4: solver sweeps per equation
extern int blockcorr[NEQUATIONS]; // K 5: block-correction variant per equation
extern int scheme[NEQUATIONS];    // K 6: 0 power law, 1 second-order upwind, 2 central, 3 QUICK
extern char K8letter;             // K 8: accepted, used nowhere
extern char K9letter;             // K 9: SIMPLE_COUPLING, else SIMPLEC (see simplec_coupling)
extern char pointsolver;          // K 10: POINT_SOLVER, COLUMN_SOLVER, else the line solver
// K 9 Y (the default): the velocity correction of the pressure coupling takes d = 1 / a_P of
// the momentum equations (SIMPLE); any other letter takes d = 1 / (a_P - sum of the neighbour
// coefficients), kept in dcoefn (SIMPLEC, van Doormaal and Raithby 1984).
constexpr char SIMPLE_COUPLING = 'Y';
inline bool simplec_coupling() {
    return K9letter != SIMPLE_COUPLING;
}
// K 10 Y (the default): point Gauss-Seidel, which reads apinv = 1 / wap; C: Gauss-Seidel by
// vertical columns, each column solved exactly along k; any other letter: the line solver.
constexpr char POINT_SOLVER = 'Y';
constexpr char COLUMN_SOLVER = 'C';
inline bool point_gauss_seidel() {
    return pointsolver == POINT_SOLVER;
}
inline bool column_gauss_seidel() {
    return pointsolver == COLUMN_SOLVER;
}

// ---- Contour lines of the plan view (L) ----
inline constexpr int CONTOUR_VALUES = 20;
extern int contourmode;                     // number of user values; 0 = automatic
extern double contourvalue[CONTOUR_VALUES]; // entries 0..contourmode-1

// ---- Views (P) ----
extern double P2a, P2b, P2c, P2d, P2e; // P 2: accepted, written back to control.new
extern int plotsection;                // P 3: cross-section shown first
extern int plotprofile;                // P 3: longitudinal profile shown first
extern int plotlevel;                  // P 3: level shown first
extern int plotsize;                   // P 3: sediment size shown first
extern char plotvar;                   // P 4: variable letter shown first
extern char P7letter;                  // P 7: accepted, used nowhere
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
extern double rho;         // fluid density, kg/m3
extern double viscosity;   // kinematic viscosity, m2/s
extern double rhosqrtcmu;  // rho * sqrt(c_mu), kg/m3: set with c_mu by set_cmu
extern double bedconcpar1; // constant arguments of the bed-concentration plug-in
extern double bedconcpar2;
extern int fluxinit; // 1 once the face fluxes have been initialised
// 1 when the face fluxes and boundary ghosts in memory were read from a results file written on
// another grid (its surface had moved): the next flow computation keeps the velocities, k and
// epsilon, lays the inflow and outflow anew and rebuilds the face fluxes on this grid.
extern int fluxrelay;
extern int printflag;
extern int initarraysflag; // 1 asks the flow computation to allocate arrays that new settings need
extern int ntimei;         // rows of the time series of timei
extern int ntimeo;         // monitoring sets of timei
extern int timeisteps;     // 1: the time loops take their time step from timeistep
extern int timeisurfaceflows; // 1: the surface discharges come from the D rows of timei
extern int timeiwqcount;      // water-quality concentrations read from M rows of timei
extern int fracresread;       // 1 once fracres gave the bed layers of every column
extern int porosityread;      // 1 once the porous level set is loaded
extern int vegmode;           // records of vegdata: 0 none, 1 V, 2 A or B, 3 both kinds

// Sets every control parameter to its default. Grid sizes are not touched.
void control_defaults();

// ---- Data sets kept as read ----
// The data sets of the control file that control.new does not write from the parameters (the
// water-quality set-up, output points, solver and model switches, ...), each as the text that
// the reader took from its key letter to its last value, with a lower-case comment that follows
// on its line; in the order of the file, then the data sets of the second pass (B, W 5). Filled
// by the reader, written through by the control.new writer, so that nothing a project had is
// lost when control.new becomes the control file.
extern std::vector<std::string> keptdatasets;
