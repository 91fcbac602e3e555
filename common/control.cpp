/*
 * Defines every global control parameter and record table that the control data fills, and puts
 * them back to their defaults. scalar_defaults assigns each scalar its default value. It runs once
 * during static initialisation through scalars_at_defaults, so the scalars hold their defaults
 * before any other code reads them. control_defaults runs it again, then blanks or zeroes the
 * letter strings, per-size tables, record tables and per-equation solver settings. set_cmu keeps
 * cmu and rhosqrtcmu in step and reads rho, so rho has to be set before it is called. A few
 * globals (discharge, waterlevel, W2No, W2list) get values only where they are defined.
 */
#include "common/control.h"

#include "common/constants.h"
#include "common/grid.h"
#include "common/runstate.h"
#include "common/uistate.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

// One byte more than RUNLETTERS_SIZE holds the terminating null that control_defaults writes after
// filling the letters with blanks.
char runletters[RUNLETTERS_SIZE + 1];
int runrounds;
double timestep;
int SedMethod;
int twodim;

char title[TITLE_SIZE];

double manningall;
// These two initialisers are constants, so the values are in place before any dynamic
// initialisation, scalars_at_defaults included, runs.
double discharge = 1.0;
double waterlevel = 1.0;
int W2No = 0;
int W2list[W2LIST_SIZE];
int koordinaformat;

double zdistribution[ZDISTRIBUTION_SIZE];

// A value of 0 or less makes run_chunks call each kernel once, in the calling thread, over all
// cross-sections 2..xnumber.
int NumChunks;

int TurbulenceModel;

double artvisc;
double accelfactor;

int sedroutine;
char sedformula;

char debugmode;
char runoptions[RUNOPTIONS_SIZE];
int optionA;
int optionB;
int optionC;
int optionD;
int optionE;
int optionG;
int optionI;
int optionJ;
int optionN;
int optionP;
int optionV;
int optionX;
int optionZ;

double initcriterion;
int InnerIter;
double F52a;
double F52b;
double F52c;
int outinterval1;
int resultinterval;
int forceinterval;
int timeointerval;
double innercriterion;
int timeirows;
int timescheme;
double convcriterion;
int resultformat;
int extraoutput;

double inflowturbfactor;
double F19value;
double rhiechowrelax;
double F32value;
double reslimit;
int pressuresourcemode;
int F73switch;
int stressterms;
int rhiechowvariant;
int F146switch;
int F161switch;
int F174a;
int F174b;
int F174c;
int F174d;
int F196switch;

int surfacemode;
double surfacelevelF57;
int surfaceopt1;
int surfaceopt2;
int surfaceopt3;
int surfaceopt4;
double surfacecoef5;
double surfacecoef6;
double surfacecoef7;
double surfacecoef8;
double surfacecoef9;
int F107switch;
double F108value;
double surfacecriterion;
int F143switch;
int F154switch;
double F154value;
int F233switch;
int movebedmode;
double mindepth;

double cmu;
int walltype;
double ksbed;
double F16value;
double kswall1;
double kswall2;
int nearboundswitch;
double nearboundA;
double nearboundB;
int nearboundint1;
int nearboundint2;
int F185option;
double F185value;
int F189option;
double F189value;
int walllaw2;
double wallfactor;
double F307b;
int F307set;
int initturb;
double initk;
double initeps;
int stressmodel;
int nstress;
int F207c;
int F207d;
int earsmoption;

double F13visc;
double F18value;
double F40value;
double F34visc;
double diffusionfactorA;
double diffusionfactorB;
double F194value;
int F197switch;
int F288switch;

int F43switch;
int gssweeps;
int F164switch;
int F63switch;
int F118switch;

double porosityA;
double porosityB;
double porosityC;
double porosityD;
int vegmodel;
double porosityscale1;
double porosityscale2;
int vegoption;
double F133value;
int F133switch;

int tempswitch;
int nwq;

double sedgravity;
double shieldscrit;
double schmidt;
double invschmidt[NSIZES_TABLE];
double cohesion[NSIZES_TABLE];
double activelayer;
double maxbedconc;
double bedconcA;
double bedconcB;
double bedconcC;
int bedconcflags[BEDCONCFLAGS_SIZE];
int bedconcoption;
int F60int2;
int F190int;
int sedSOU;
int bedloadvectors;
double F78value;
double bedloadA;
double bedloadB;
double bedloadC;
double bedloadD;
int bedloadoption;
int shearoption;
int roughnessoption;
int F167switch;
double slopecorrA;
double slopecorrB;
double slopecorrC;
int critshearoption;
double critshearvalue;
int F176switch;
double F176value;
int F158switch;
double F158value;
double accelB;
int flocculation;
int gssweepsF300;
int F300int2;
int sedTDMA;

double morphrelax;
int morphiter;
double morphcriterion;
double F8value;
int F28switch;
int F28int2;
// Starts at 0 and is left out of scalar_defaults: control_defaults derives it from xnumber and
// ynumber, so it needs the grid sizes of the start-up scan.
int F28int3 = 0;
double F28factor;
double F39factor;
int slideoption;
double slidefactor;
double slideangle;
int F106set;
int slideoption2;
int slopeoption;
int slopeint2;
int slopeint3;
double slopeangle1;
double slopeangle2;
double slopevalue6;
double slopevalue7;
int F68mode;
int F144switch;
double F144value;
int F155int1;
int F155int2;
int F173switch;
int F242int;
int bedgradconc;
int F302int;
int F303option;
int F304int;

double erodibledepth;
double fixedbedlevel;
int fixedbedsource;

double interpolfactor;
int bedinterp;
double F51value;
int F51set;

double F5value;
double F35value;
int F69values[F69VALUES_SIZE];
int F116int;
int F117int;
int F119int;
int F121int;
int F122int;
int F125int;
int F127int;
int F145int;

int dryi1, dryi2, dryj1, dryj2;

int bedinitmode;
int bedinitmode2;
int bedinitA;
int bedinitC;
int bedinitB;
int bedinitD;
double bedinitfrac[NSIZES_TABLE];

int surfaceint1;
int surfaceint2;
int surfaceint3;
double surfacerelax;
double surfaceres;

// The tables declared with one entry more than their record constant accept indices 0..N; the ones
// further down, declared with exactly N entries, accept 0..N-1 only.
InOutSurface IO[IO_RECORDS + 1];
int IONo;
G8Record G8rec[G8_RECORDS + 1];
int G8No;
int energysection;
G10Record G10rec[G10_RECORDS + 1];
int G10No;
InflowFraction inflowfrac[INFLOWFRAC_RECORDS + 1];
int inflowfracNo;
OutblockRecord Outblock[OUTBLOCK_RECORDS + 1];
int OutblockNo;
DebugpointRecord Debugpoint[DEBUGPOINT_RECORDS + 1];
int DebugpointNo;
double G15value;
ColumndistRecord Columndist[COLUMNDIST_RECORDS];
int ColumndistNo;
WqsourceRecord Wqsource[WQSOURCE_RECORDS];
int WqsourceNo;
G19Record G19rec[G19_RECORDS];
int G19No;
ConcinitRecord Concinit[CONCINIT_RECORDS];
int ConcinitNo;
FluxsurfaceRecord Fluxsurface[FLUXSURFACE_RECORDS];
int FluxsurfaceNo;
CellvalueRecord Cellvalue[CELLVALUE_RECORDS];
int CellvalueNo;
PlotpointRecord Plotpoint[PLOTPOINT_RECORDS];
int PlotpointNo;
G40Pair G40pair[G40_PAIRS];
int G40No;
// Indexed by the SERIAL_* switches among others. control_defaults zeroes it, so after a reset no
// step is sent back to its serial routine.
int intlist[INTLIST_SIZE];

// Hcount holds one count per set; Hvalue, Hint1 and Hint2 hold up to H_POINTS entries for each of
// the H_SETS sets.
int Hcount[H_SETS];
double Hvalue[H_SETS][H_POINTS];
int Hint1[H_SETS][H_POINTS];
int Hint2[H_SETS][H_POINTS];

double inflowconc[NSIZES_TABLE];
double diameter[NSIZES_TABLE];
double fallvelocity[NSIZES_TABLE];
int diametersread;

// One row of size fractions for each composition set. control_defaults zeroes every row except row
// 0.
double bedfrac[BEDFRAC_SETS][NSIZES_TABLE];
int bedfracNo;

long MaxIter;
long surfaceinterval;
int K2first;
// Indexed by equation number 0..NEQUATIONS-1 (EQ_U, EQ_PCORR, EQ_WQ + n, ...), not by data-set
// order.
double relax[NEQUATIONS];
int nsweeps[NEQUATIONS];
int blockcorr[NEQUATIONS];
int scheme[NEQUATIONS];
char K8letter;
char K9letter;
char pointsolver;

int contourmode;
double contourvalue[CONTOUR_VALUES];

double P2a, P2b, P2c, P2d, P2e;
int plotsection;
int plotprofile;
int plotlevel;
int plotsize;
char plotvar;
char P7letter = '\0';
int resultnumbering;

char wqname[WQ_NAMES][WQ_NAME_LENGTH];
WqdataRecord Wqdata[WQDATA_RECORDS];
int WqdataNo;

int MBNo;
int MBfirst[MB_JOINTS + 1];
int MBsecond[MB_JOINTS + 1];
MWallRecord MWall[MWALL_RECORDS + 1];
int MWallNo;
int nomovei[NOMOVE_POINTS + 1];
int nomovej[NOMOVE_POINTS + 1];
int nnomove;
AttractRecord Attract[ATTRACT_RECORDS + 1];
int nattract;

// rho feeds rhosqrtcmu through set_cmu. Changing rho alone leaves rhosqrtcmu computed from the old
// density until set_cmu is called again.
double rho;
double viscosity;
double rhosqrtcmu;
double bedconcpar1;
double bedconcpar2;
int fluxinit;
int fluxrelay;
int printflag;
int initarraysflag;
int ntimei;
int ntimeo;
int timeisteps;
int timeisurfaceflows;
int timeiwqcount;
int fracresread;
int porosityread;
int vegmode = 0;

// Emptied by control_defaults, so data sets kept from an earlier control file do not carry over.
std::vector<std::string> keptdatasets;

namespace {

// The default of every scalar control parameter that control_defaults() resets: the value
// each holds from the start of the process and gets back before a control file is read. The
// defaults are written here only; the definitions above carry none.
void scalar_defaults() {
    runrounds = 1;
    // 1e-20 lies below TRANSIENT_STEP_LIMIT (1e-8), so a control file that gives no time step
    // leads to a steady run iterated to convergence.
    timestep = 1.0e-20;
    SedMethod = 0;
    twodim = 0;

    manningall = 50.0;
    koordinaformat = 1;

    // The default is the serial path of run_chunks and each_array_element.
    NumChunks = 0;
    TurbulenceModel = 0;
    artvisc = 0.0;
    accelfactor = 0.0;
    sedroutine = 0;
    sedformula = 'R';
    debugmode = 'N';
    optionA = 1;
    optionB = 0;
    optionC = 1;
    optionD = 0;
    optionE = 0;
    optionG = 0;
    optionI = 0;
    optionJ = 0;
    optionN = 0;
    optionP = 0;
    optionV = 0;
    optionX = 0;
    optionZ = 0;

    initcriterion = 1.0e-6;
    InnerIter = 1;
    F52a = 0.0;
    F52b = 0.0;
    F52c = 0.0;
    outinterval1 = 100;
    resultinterval = 100;
    forceinterval = 1;
    timeointerval = 1;
    innercriterion = 1.0e-7;
    timeirows = 200;
    timescheme = 0;
    convcriterion = 0.001;
    resultformat = 0;
    extraoutput = 0;

    inflowturbfactor = 1.0;
    F19value = 0.0;
    rhiechowrelax = 1.0;
    F32value = 0.0;
    reslimit = 1.0e9;
    pressuresourcemode = 1;
    F73switch = 0;
    stressterms = 0;
    rhiechowvariant = 0;
    F146switch = 0;
    F161switch = 0;
    F174a = 0;
    F174b = 0;
    F174c = 0;
    F174d = 0;
    F196switch = 0;

    surfacemode = 0;
    surfacelevelF57 = 0.0;
    surfaceopt1 = 1;
    surfaceopt2 = 0;
    surfaceopt3 = 0;
    surfaceopt4 = 1;
    surfacecoef5 = 0.02;
    surfacecoef6 = 2.0;
    surfacecoef7 = 2.0;
    surfacecoef8 = 0.0;
    surfacecoef9 = 1.0;
    F107switch = 0;
    F108value = 0.02;
    surfacecriterion = 0.001;
    F143switch = 0;
    F154switch = 0;
    F154value = 0.0;
    F233switch = 0;
    movebedmode = 0;
    mindepth = -1.0;

    walltype = 0;
    ksbed = -2.0;
    F16value = -2.0;
    kswall1 = -2.0;
    kswall2 = -2.0;
    nearboundswitch = 0;
    nearboundA = 1.0;
    nearboundB = 1.0;
    nearboundint1 = 0;
    nearboundint2 = 0;
    F185option = 0;
    F185value = 0.43;
    F189option = 0;
    F189value = 0.5;
    walllaw2 = 0;
    wallfactor = 0.0;
    F307b = 0.0;
    F307set = 0;
    initturb = 0;
    initk = 1.0e-4;
    initeps = 1.0e-4;
    stressmodel = 0;
    nstress = 9;
    F207c = 0;
    F207d = 3;
    earsmoption = 0;

    F13visc = 0.0;
    F18value = 0.0;
    F40value = 0.0;
    F34visc = 0.0;
    diffusionfactorA = 1.0;
    diffusionfactorB = 1.0;
    F194value = 0.0;
    F197switch = 0;
    F288switch = 0;

    F43switch = 0;
    gssweeps = 10;
    F164switch = 0;
    F63switch = 0;
    F118switch = 0;

    porosityA = 0.35;
    porosityB = 2.0;
    porosityC = 0.5;
    porosityD = 0.8;
    vegmodel = 5;
    porosityscale1 = 0.8;
    porosityscale2 = 0.8;
    vegoption = 0;
    F133value = 0.0;
    F133switch = 0;

    tempswitch = 0;
    nwq = 0;

    sedgravity = 2.65;
    shieldscrit = 0.047;
    schmidt = 1.0;
    activelayer = 0.5;
    maxbedconc = 0.3;
    bedconcA = 0.015;
    bedconcB = 1.5;
    bedconcC = 0.3;
    bedconcoption = 0;
    F60int2 = 0;
    F190int = 0;
    sedSOU = 0;
    bedloadvectors = 0;
    F78value = 0.0;
    bedloadA = 0.053;
    bedloadB = 2.1;
    bedloadC = 0.3;
    bedloadD = 1.5;
    bedloadoption = 0;
    shearoption = 0;
    roughnessoption = 0;
    F167switch = 0;
    slopecorrA = 1.23;
    slopecorrB = 0.78;
    slopecorrC = 0.2;
    critshearoption = 0;
    critshearvalue = 0.0;
    F176switch = 0;
    F176value = 0.0;
    F158switch = 0;
    F158value = 0.0;
    accelB = 0.0;
    flocculation = 0;
    gssweepsF300 = 1;
    F300int2 = 1;
    sedTDMA = 0;

    morphrelax = 0.5;
    morphiter = 500;
    morphcriterion = 1.0e-5;
    F8value = 0.1;
    F28switch = 1;
    F28int2 = 2;
    F28factor = 1.0;
    F39factor = 1.0;
    slideoption = 0;
    slidefactor = 1.0;
    slideangle = 0.0;
    F106set = 0;
    slideoption2 = 0;
    slopeoption = 0;
    slopeint2 = 0;
    slopeint3 = 0;
    slopeangle1 = 0.0;
    slopeangle2 = 0.0;
    slopevalue6 = 0.0;
    slopevalue7 = 0.0;
    F68mode = 0;
    F144switch = 0;
    F144value = 0.0;
    F155int1 = 0;
    F155int2 = 0;
    F173switch = 0;
    F242int = 1000;
    bedgradconc = 0;
    F302int = 0;
    F303option = 0;
    F304int = 0;

    erodibledepth = 10000.0;
    fixedbedlevel = 0.0;
    fixedbedsource = 0;

    interpolfactor = 0.05;
    bedinterp = 0;
    F51value = 0.0;
    F51set = 0;

    F5value = 48.0;
    F35value = 0.5;
    F116int = 0;
    F117int = 0;
    F119int = 0;
    F121int = 0;
    F122int = 0;
    F125int = 0;
    F127int = 0;
    F145int = 0;

    // The four dry-box limits are reset together to 0.
    dryi1 = dryi2 = dryj1 = dryj2 = 0;
    bedinitmode = bedinitmode2 = 0;
    bedinitA = bedinitB = bedinitC = bedinitD = 0;
    surfaceint1 = surfaceint2 = surfaceint3 = 0;
    surfacerelax = 1.0;
    surfaceres = 0.01;
    // Only the record counts are reset here; control_defaults zeroes the record tables themselves.
    // A call of scalar_defaults alone, as at start-up, therefore leaves the tables at their
    // zero-initialised contents.
    IONo = 0;
    G8No = 0;
    energysection = 0;
    G10No = 0;
    inflowfracNo = 0;
    OutblockNo = 0;
    DebugpointNo = 0;
    G15value = 1.0;
    ColumndistNo = 0;
    WqsourceNo = 0;
    G19No = 0;
    ConcinitNo = 0;
    FluxsurfaceNo = 0;
    CellvalueNo = 0;
    PlotpointNo = 0;
    G40No = 0;

    diametersread = 0;

    bedfracNo = 0;

    // A long count, so limits beyond the int range can be held.
    MaxIter = 40000;
    surfaceinterval = 50000;
    K2first = 0;

    K8letter = 'N';
    // These defaults come from named constants of the included headers, not from letters spelled
    // out here.
    K9letter = SIMPLE_COUPLING;
    pointsolver = POINT_SOLVER;

    contourmode = 0;
    P2a = 1.0;
    P2b = 1.0;
    P2c = 1.0;
    P2d = 0.0;
    P2e = 0.25;
    plotsection = 2;
    plotprofile = 2;
    plotlevel = 2;
    plotsize = 1;
    plotvar = 'g';
    resultnumbering = 0;

    WqdataNo = 0;

    MBNo = 0;
    MWallNo = 0;
    nnomove = 0;
    nattract = 0;

    // rho must come before set_cmu on the lines below, because set_cmu multiplies it in: rho 1000
    // with cmu 0.09 gives rhosqrtcmu = 1000 * 0.3 = 300.
    rho = WATER_DENSITY;
    viscosity = LAMINAR_VISCOSITY;
    set_cmu(CMU_STANDARD);
    bedconcpar1 = 2.0;
    bedconcpar2 = 0.01;
    fluxinit = 0;
    fluxrelay = 0;
    printflag = 0;
    initarraysflag = 0;
    ntimei = 0;
    ntimeo = 0;
    timeisteps = 0;
    timeisurfaceflows = 0;
    timeiwqcount = 0;
    fracresread = 0;
    porosityread = 0;
}

// The scalars hold their defaults from the start, before control_defaults() is first called.
[[maybe_unused]] const bool scalars_at_defaults = (scalar_defaults(), true);

} // namespace

// Sets cmu and rho sqrt(cmu) together so the wall laws and the bed shear read matching values. The
// product uses whatever rho holds at the moment of the call. Example: value 0.085 with rho 1000
// gives about 291.5.
void set_cmu(double value) {
    cmu = value;
    rhosqrtcmu = rho * std::sqrt(value);
}

// Returns every parameter and table to its default and discards whatever an earlier control file
// set, except the globals named below. xnumber and ynumber should already hold the sizes of the
// start-up scan, since F28int3 is derived from them.
void control_defaults() {
    // The scalars first. Of W 1 only the Manning-Strickler number is among them: discharge
    // and water level keep the values that the start-up gave them; W 2 is not reset either.
    scalar_defaults();
    keptdatasets.clear();
    // The letters become blanks and index RUNLETTERS_SIZE the terminator, so the string always has
    // full length.
    std::memset(runletters, ' ', RUNLETTERS_SIZE);
    runletters[RUNLETTERS_SIZE] = '\0';

    // Every byte of the title, the end included, becomes zero.
    std::memset(title, 0, sizeof title);

    // Tables: option letters never filled hold 0; every size has Schmidt number 1 and no
    // cohesion; the bed-change step of method 0 scales with the grid of the start-up scan.
    std::memset(runoptions, 0, sizeof runoptions);
    // Every one of the NSIZES_TABLE entries is set, unused sizes included.
    for (int n = 0; n < NSIZES_TABLE; n++) {
        invschmidt[n] = 1.0;
        cohesion[n] = 0.0;
    }
    std::memset(bedconcflags, 0, sizeof bedconcflags);
    std::memset(F69values, 0, sizeof F69values);
    // Ten passes per plan cell. The product is formed in 64 bits and held within the int
    // range of the pass count, whatever sizes the start-up scan found.
    const long long plancells = static_cast<long long>(std::max(xnumber, 0)) * std::max(ynumber, 0);
    const long long passlimit = std::numeric_limits<int>::max();
    // The inner min caps the cell count at INT_MAX before the product by 10, so the product cannot
    // overflow 64 bits. The outer min brings it back into int range: 3e9 plan cells give INT_MAX.
    F28int3 = static_cast<int>(std::min(10 * std::min(plancells, passlimit), passlimit));
    PauseFlag = 0; // F 156

    // ---- G data sets ----
    std::memset(bedinitfrac, 0, sizeof bedinitfrac);
    // Zeroing whole tables removes the records of an earlier control file, not just their counts,
    // so a later file that sets fewer records leaves no stale entries behind the new count.
    std::memset(IO, 0, sizeof IO);
    std::memset(G8rec, 0, sizeof G8rec);
    std::memset(G10rec, 0, sizeof G10rec);
    std::memset(inflowfrac, 0, sizeof inflowfrac);
    std::memset(Outblock, 0, sizeof Outblock);
    std::memset(Debugpoint, 0, sizeof Debugpoint);
    std::memset(Columndist, 0, sizeof Columndist);
    std::memset(Wqsource, 0, sizeof Wqsource);
    std::memset(G19rec, 0, sizeof G19rec);
    std::memset(Concinit, 0, sizeof Concinit);
    std::memset(Fluxsurface, 0, sizeof Fluxsurface);
    std::memset(Cellvalue, 0, sizeof Cellvalue);
    std::memset(Plotpoint, 0, sizeof Plotpoint);
    std::memset(G40pair, 0, sizeof G40pair);
    // With every entry 0, none of the G 50 serial switches is set.
    std::memset(intlist, 0, sizeof intlist);

    // ---- H, I, S, N ----
    std::memset(Hcount, 0, sizeof Hcount);
    std::memset(Hvalue, 0, sizeof Hvalue);
    std::memset(Hint1, 0, sizeof Hint1);
    std::memset(Hint2, 0, sizeof Hint2);
    std::memset(inflowconc, 0, sizeof inflowconc);
    std::memset(diameter, 0, sizeof diameter);
    std::memset(fallvelocity, 0, sizeof fallvelocity);
    // Bed composition 0 is uniform sediment of size 1 unless N data sets say otherwise.
    std::memset(bedfrac, 0, sizeof bedfrac);
    bedfrac[0][1] = 1.0;

    // ---- K: iterations and per-equation solver settings ----
    // Equations without a K value of their own (0, 7 and the temperature and water-quality
    // equations 8..17) are not under-relaxed, get one sweep, no block correction and the
    // power-law scheme.
    for (int e = 0; e < NEQUATIONS; e++) {
        relax[e] = 1.0;
        nsweeps[e] = 1;
        blockcorr[e] = 0;
        scheme[e] = 0;
    }
    // The loop above gives every equation the neutral settings; these lines then override the
    // momentum, pressure-correction and turbulence equations. The pressure correction, for
    // example, ends at relax 0.2 with 5 sweeps.
    relax[EQ_U] = relax[EQ_V] = relax[EQ_W] = 0.8;
    relax[EQ_PCORR] = 0.2;
    relax[EQ_KINEN] = relax[EQ_EPSILON] = 0.5;
    nsweeps[EQ_PCORR] = 5;

    // ---- L, P ----
    std::memset(contourvalue, 0, sizeof contourvalue);
    // vectorscale and ngeodata are reset here and not in scalar_defaults. Before the first call of
    // control_defaults they hold only what their own definitions give them.
    vectorscale = 1.0;

    // ---- Water quality: Q names and records (the F 50 count is set with the F data sets) ----
    std::memset(wqname, 0, sizeof wqname);
    std::memset(Wqdata, 0, sizeof Wqdata);

    // ---- W 3, W 4, W 6, W 7 ----
    std::memset(MBfirst, 0, sizeof MBfirst);
    std::memset(MBsecond, 0, sizeof MBsecond);
    std::memset(MWall, 0, sizeof MWall);
    std::memset(nomovei, 0, sizeof nomovei);
    std::memset(nomovej, 0, sizeof nomovej);
    std::memset(Attract, 0, sizeof Attract);

    ngeodata = 0;
}
