#include "common/control.h"

#include "common/constants.h"
#include "common/grid.h"
#include "common/runstate.h"
#include "common/uistate.h"

#include <algorithm>
#include <cstring>
#include <limits>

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

char debugmode = 'N';
char runoptions[RUNOPTIONS_SIZE];
int optionA = 1;
int optionB = 0;
int optionC = 1;
int optionD = 0;
int optionE = 0;
int optionG = 0;
int optionI = 0;
int optionJ = 0;
int optionN = 0;
int optionP = 0;
int optionV = 0;
int optionX = 0;
int optionZ = 0;

double initcriterion = 1.0e-6;
int InnerIter = 1;
double F52a = 0.0;
double F52b = 0.0;
double F52c = 0.0;
int outinterval1 = 100;
int resultinterval = 100;
int forceinterval = 1;
int timeointerval = 1;
double innercriterion = 1.0e-7;
int timeirows = 200;
int timescheme = 0;
double convcriterion = 0.001;
int resultformat = 0;
int extraoutput = 0;

double inflowturbfactor = 1.0;
double F19value = 0.0;
double rhiechowrelax = 1.0;
double F32value = 0.0;
double reslimit = 1.0e9;
int pressuresourcemode = 1;
int F73switch = 0;
int stressterms = 0;
int rhiechowvariant = 0;
int F146switch = 0;
int F161switch = 0;
int F174a = 0;
int F174b = 0;
int F174c = 0;
int F174d = 0;
int F196switch = 0;

int surfacemode = 0;
double surfacelevelF57 = 0.0;
int surfaceopt1 = 1;
int surfaceopt2 = 0;
int surfaceopt3 = 0;
int surfaceopt4 = 1;
double surfacecoef5 = 0.02;
double surfacecoef6 = 2.0;
double surfacecoef7 = 2.0;
double surfacecoef8 = 0.0;
double surfacecoef9 = 1.0;
int F107switch = 0;
double F108value = 0.02;
double surfacecriterion = 0.001;
int F143switch = 0;
int F154switch = 0;
double F154value = 0.0;
int F233switch = 0;
int movebedmode = 0;
double mindepth = -1.0;

double cmu = 0.09;
int walltype = 0;
double ksbed = -2.0;
double F16value = -2.0;
double kswall1 = -2.0;
double kswall2 = -2.0;
int nearboundswitch = 0;
double nearboundA = 1.0;
double nearboundB = 1.0;
int nearboundint1 = 0;
int nearboundint2 = 0;
int F185option = 0;
double F185value = 0.43;
int F189option = 0;
double F189value = 0.5;
int walllaw2 = 0;
double wallfactor = 0.0;
double F307b = 0.0;
int F307set = 0;
int initturb = 0;
double initk = 1.0e-4;
double initeps = 1.0e-4;
int stressmodel = 0;
int nstress = 9;
int F207c = 0;
int F207d = 3;
int earsmoption = 0;

double F13visc = 0.0;
double F18value = 0.0;
double F40value = 0.0;
double F34visc = 0.0;
double diffusionfactorA = 1.0;
double diffusionfactorB = 1.0;
double F194value = 0.0;
int F197switch = 0;
int F288switch = 0;

int F43switch = 0;
int gssweeps = 10;
int F164switch = 0;
int F63switch = 0;
int F118switch = 0;

double porosityA = 0.35;
double porosityB = 2.0;
double porosityC = 0.5;
double porosityD = 0.8;
int vegmodel = 5;
double porosityscale1 = 0.8;
double porosityscale2 = 0.8;
int vegoption = 0;
double F133value = 0.0;
int F133switch = 0;

int tempswitch = 0;
int nwq = 0;

double sedgravity = 2.65;
double shieldscrit = 0.047;
double schmidt = 1.0;
double invschmidt[NSIZES_TABLE];
double cohesion[NSIZES_TABLE];
double activelayer = 0.5;
double maxbedconc = 0.3;
double bedconcA = 0.015;
double bedconcB = 1.5;
double bedconcC = 0.3;
int bedconcflags[BEDCONCFLAGS_SIZE];
int bedconcoption = 0;
int F60int2 = 0;
int F190int = 0;
int sedSOU = 0;
int bedloadvectors = 0;
double F78value = 0.0;
double bedloadA = 0.053;
double bedloadB = 2.1;
double bedloadC = 0.3;
double bedloadD = 1.5;
int bedloadoption = 0;
int shearoption = 0;
int roughnessoption = 0;
int F167switch = 0;
double slopecorrA = 1.23;
double slopecorrB = 0.78;
double slopecorrC = 0.2;
int critshearoption = 0;
double critshearvalue = 0.0;
int F176switch = 0;
double F176value = 0.0;
int F158switch = 0;
double F158value = 0.0;
double accelB = 0.0;
int flocculation = 0;
int gssweepsF300 = 1;
int F300int2 = 1;
int sedTDMA = 0;

double morphrelax = 0.5;
int morphiter = 500;
double morphcriterion = 1.0e-5;
double F8value = 0.1;
int F28switch = 1;
int F28int2 = 2;
int F28int3 = 0;
double F28factor = 1.0;
double F39factor = 1.0;
int slideoption = 0;
double slidefactor = 1.0;
double slideangle = 0.0;
int F106set = 0;
int slideoption2 = 0;
int slopeoption = 0;
int slopeint2 = 0;
int slopeint3 = 0;
double slopeangle1 = 0.0;
double slopeangle2 = 0.0;
double slopevalue6 = 0.0;
double slopevalue7 = 0.0;
int F68mode = 0;
int F144switch = 0;
double F144value = 0.0;
int F155int1 = 0;
int F155int2 = 0;
int F173switch = 0;
int F242int = 1000;
int bedgradconc = 0;
int F302int = 0;
int F303option = 0;
int F304int = 0;

double erodibledepth = 10000.0;
double fixedbedlevel = 0.0;
int fixedbedsource = 0;

double interpolfactor = 0.05;
int bedinterp = 0;
double F51value = 0.0;
int F51set = 0;

double F5value = 48.0;
double F35value = 0.5;
int F69values[F69VALUES_SIZE];
int F116int = 0;
int F117int = 0;
int F119int = 0;
int F121int = 0;
int F122int = 0;
int F125int = 0;
int F127int = 0;
int F145int = 0;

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
int initarraysflag = 0;
int ntimei = 0;
int ntimeo = 0;
int timeisteps = 0;
int timeisurfaceflows = 0;
int timeiwqcount = 0;
int fracresread = 0;
int porosityread = 0;
int vegmode = 0;

std::vector<std::string> keptdatasets;

void control_defaults() {
    keptdatasets.clear();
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

    cmu = 0.09;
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

    // Tables: option letters never filled hold 0; every size has Schmidt number 1 and no
    // cohesion; the bed-change step of method 0 scales with the grid of the start-up scan.
    std::memset(runoptions, 0, sizeof runoptions);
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
    F28int3 = static_cast<int>(std::min(10 * std::min(plancells, passlimit), passlimit));
    PauseFlag = 0; // F 156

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
    vectorscale = 1.0;
    resultnumbering = 0;

    // ---- Water quality: Q names and records (the F 50 count is set with the F data sets) ----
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
    initarraysflag = 0;
    ntimei = 0;
    ntimeo = 0;
    timeisteps = 0;
    timeisurfaceflows = 0;
    timeiwqcount = 0;
    fracresread = 0;
    porosityread = 0;
    ngeodata = 0;
}
