#include "common/control.h"

#include "common/constants.h"

#include <cstring>

char runletters[RUNLETTERS_SIZE + 1];
int runrounds = 1;
double timestep = 1.0e-20;
int SedMethod = 0;
int twodim = 0;

char title[TITLE_SIZE];

double manningall = 50.0;
double discharge = 1.0;
double waterlevel = 1.0;
int W2No = 0;
int W2list[W2LIST_SIZE];
int koordinaformat = 1;

double zdistribution[ZDISTRIBUTION_SIZE];

int NumChunks = 0;

int TurbulenceModel = 0;

double artvisc = 0.0;
double accelfactor = 0.0;

int sedroutine = 0;
char sedformula = 'R';

int dryi1 = 0, dryi2 = 0, dryj1 = 0, dryj2 = 0;

int bedinitmode = 0;
int bedinitmode2 = 0;
int bedinitA = 0;
int bedinitC = 0;
int bedinitB = 0;
int bedinitD = 0;
double bedinitfrac[NSIZES_TABLE];

int surfaceint1 = 0;
int surfaceint2 = 0;
int surfaceint3 = 0;
double surfacerelax = 1.0;
double surfaceres = 0.01;

InOutSurface IO[IO_RECORDS + 1];
int IONo = 0;
G8Record G8rec[G8_RECORDS + 1];
int G8No = 0;
int energysection = 0;
G10Record G10rec[G10_RECORDS + 1];
int G10No = 0;
InflowFraction inflowfrac[INFLOWFRAC_RECORDS + 1];
int inflowfracNo = 0;
OutblockRecord Outblock[OUTBLOCK_RECORDS + 1];
int OutblockNo = 0;
DebugpointRecord Debugpoint[DEBUGPOINT_RECORDS + 1];
int DebugpointNo = 0;
double G15value = 1.0;
ColumndistRecord Columndist[COLUMNDIST_RECORDS];
int ColumndistNo = 0;
WqsourceRecord Wqsource[WQSOURCE_RECORDS];
int WqsourceNo = 0;
G19Record G19rec[G19_RECORDS];
int G19No = 0;
ConcinitRecord Concinit[CONCINIT_RECORDS];
int ConcinitNo = 0;
FluxsurfaceRecord Fluxsurface[FLUXSURFACE_RECORDS];
int FluxsurfaceNo = 0;
CellvalueRecord Cellvalue[CELLVALUE_RECORDS];
int CellvalueNo = 0;
PlotpointRecord Plotpoint[PLOTPOINT_RECORDS];
int PlotpointNo = 0;
G40Pair G40pair[G40_PAIRS];
int G40No = 0;
int intlist[INTLIST_SIZE];

int Hcount[H_SETS];
double Hvalue[H_SETS][H_POINTS];
int Hint1[H_SETS][H_POINTS];
int Hint2[H_SETS][H_POINTS];

double inflowconc[NSIZES_TABLE];
double diameter[NSIZES_TABLE];
double fallvelocity[NSIZES_TABLE];
int diametersread = 0;

double bedfrac[BEDFRAC_SETS][NSIZES_TABLE];
int bedfracNo = 0;

long MaxIter = 40000;
long surfaceinterval = 50000;
int K2first = 0;
double relax[NEQUATIONS];
int nsweeps[NEQUATIONS];
int blockcorr[NEQUATIONS];
int scheme[NEQUATIONS];
char K8letter = 'N';
char K9letter = 'Y';
char pointsolver = 'Y';

int contourmode = 0;
double contourvalue[CONTOUR_VALUES];

double P2a = 1.0, P2b = 1.0, P2c = 1.0, P2d = 0.0, P2e = 0.25;
int plotsection = 2;
int plotprofile = 2;
int plotlevel = 2;
int plotsize = 1;
char plotvar = 'g';
char P7letter = '\0';
int resultnumbering = 0;

int nwq = 0;
char wqname[WQ_NAMES][WQ_NAME_LENGTH];
WqdataRecord Wqdata[WQDATA_RECORDS];
int WqdataNo = 0;

int MBNo = 0;
int MBfirst[MB_JOINTS + 1];
int MBsecond[MB_JOINTS + 1];
MWallRecord MWall[MWALL_RECORDS + 1];
int MWallNo = 0;
int nomovei[NOMOVE_POINTS + 1];
int nomovej[NOMOVE_POINTS + 1];
int nnomove = 0;
AttractRecord Attract[ATTRACT_RECORDS + 1];
int nattract = 0;

double rho = WATER_DENSITY;
double viscosity = LAMINAR_VISCOSITY;
double rhosqrtcmu = 300.0;
double bedconcpar1 = 2.0;
double bedconcpar2 = 0.01;
int fluxinit = 0;
double slideangleset = 0.0;
int printflag = 0;
int ntimei = 0;
int ntimeo = 0;
int porosityread = 0;

void control_defaults() {
    std::memset(runletters, ' ', RUNLETTERS_SIZE);
    runletters[RUNLETTERS_SIZE] = '\0';
    runrounds = 1;
    timestep = 1.0e-20;
    SedMethod = 0;
    twodim = 0;

    std::memset(title, 0, sizeof title);

    // W 1: only the Manning-Strickler number is reset; discharge and water level keep the
    // values that the start-up gave them. W 2 is not reset either.
    manningall = 50.0;
    koordinaformat = 1;

    NumChunks = 0;
    TurbulenceModel = 0;
    artvisc = 0.0;
    accelfactor = 0.0;
    sedroutine = 0;
    sedformula = 'R';

    // ---- G data sets ----
    dryi1 = dryi2 = dryj1 = dryj2 = 0;
    bedinitmode = bedinitmode2 = 0;
    bedinitA = bedinitB = bedinitC = bedinitD = 0;
    std::memset(bedinitfrac, 0, sizeof bedinitfrac);
    surfaceint1 = surfaceint2 = surfaceint3 = 0;
    surfacerelax = 1.0;
    surfaceres = 0.01;
    std::memset(IO, 0, sizeof IO);
    IONo = 0;
    std::memset(G8rec, 0, sizeof G8rec);
    G8No = 0;
    energysection = 0;
    std::memset(G10rec, 0, sizeof G10rec);
    G10No = 0;
    std::memset(inflowfrac, 0, sizeof inflowfrac);
    inflowfracNo = 0;
    std::memset(Outblock, 0, sizeof Outblock);
    OutblockNo = 0;
    std::memset(Debugpoint, 0, sizeof Debugpoint);
    DebugpointNo = 0;
    G15value = 1.0;
    std::memset(Columndist, 0, sizeof Columndist);
    ColumndistNo = 0;
    std::memset(Wqsource, 0, sizeof Wqsource);
    WqsourceNo = 0;
    std::memset(G19rec, 0, sizeof G19rec);
    G19No = 0;
    std::memset(Concinit, 0, sizeof Concinit);
    ConcinitNo = 0;
    std::memset(Fluxsurface, 0, sizeof Fluxsurface);
    FluxsurfaceNo = 0;
    std::memset(Cellvalue, 0, sizeof Cellvalue);
    CellvalueNo = 0;
    std::memset(Plotpoint, 0, sizeof Plotpoint);
    PlotpointNo = 0;
    std::memset(G40pair, 0, sizeof G40pair);
    G40No = 0;
    std::memset(intlist, 0, sizeof intlist);

    // ---- H, I, S, N ----
    std::memset(Hcount, 0, sizeof Hcount);
    std::memset(Hvalue, 0, sizeof Hvalue);
    std::memset(Hint1, 0, sizeof Hint1);
    std::memset(Hint2, 0, sizeof Hint2);
    std::memset(inflowconc, 0, sizeof inflowconc);
    std::memset(diameter, 0, sizeof diameter);
    std::memset(fallvelocity, 0, sizeof fallvelocity);
    diametersread = 0;
    // Bed composition 0 is uniform sediment of size 1 unless N data sets say otherwise.
    std::memset(bedfrac, 0, sizeof bedfrac);
    bedfrac[0][1] = 1.0;
    bedfracNo = 0;

    // ---- K: iterations and per-equation solver settings ----
    MaxIter = 40000;
    surfaceinterval = 50000;
    K2first = 0;
    // Equations without a K value of their own (0, 7 and the temperature and water-quality
    // equations 8..17) are not under-relaxed, get one sweep, no block correction and the
    // power-law scheme.
    for (int e = 0; e < NEQUATIONS; e++) {
        relax[e] = 1.0;
        nsweeps[e] = 1;
        blockcorr[e] = 0;
        scheme[e] = 0;
    }
    relax[EQ_U] = relax[EQ_V] = relax[EQ_W] = 0.8;
    relax[EQ_PCORR] = 0.2;
    relax[EQ_KINEN] = relax[EQ_EPSILON] = 0.5;
    nsweeps[EQ_PCORR] = 5;
    K8letter = 'N';
    K9letter = 'Y';
    pointsolver = 'Y';

    // ---- L, P ----
    contourmode = 0;
    std::memset(contourvalue, 0, sizeof contourvalue);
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

    // ---- Water quality: F 50 count, Q names and records ----
    nwq = 0;
    std::memset(wqname, 0, sizeof wqname);
    std::memset(Wqdata, 0, sizeof Wqdata);
    WqdataNo = 0;

    // ---- W 3, W 4, W 6, W 7 ----
    MBNo = 0;
    std::memset(MBfirst, 0, sizeof MBfirst);
    std::memset(MBsecond, 0, sizeof MBsecond);
    std::memset(MWall, 0, sizeof MWall);
    MWallNo = 0;
    std::memset(nomovei, 0, sizeof nomovei);
    std::memset(nomovej, 0, sizeof nomovej);
    nnomove = 0;
    std::memset(Attract, 0, sizeof Attract);
    nattract = 0;

    rho = WATER_DENSITY;
    viscosity = LAMINAR_VISCOSITY;
    rhosqrtcmu = 300.0;
    bedconcpar1 = 2.0;
    bedconcpar2 = 0.01;
    fluxinit = 0;
    slideangleset = 0.0;
    printflag = 0;
    ntimei = 0;
    ntimeo = 0;
    porosityread = 0;
}
