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

int IONo = 0;

int TurbulenceModel = 0;

double artvisc = 0.0;
double accelfactor = 0.0;
int plotlevel = 2;

int sedroutine = 0;
char sedformula = 'R';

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
int timeisteps = 0;
int timeisurfaceflows = 0;
int timeiwqcount = 0;
int fracresread = 0;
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
    IONo = 0;
    TurbulenceModel = 0;
    artvisc = 0.0;
    accelfactor = 0.0;
    plotlevel = 2;
    sedroutine = 0;
    sedformula = 'R';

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
    timeisteps = 0;
    timeisurfaceflows = 0;
    timeiwqcount = 0;
    fracresread = 0;
    porosityread = 0;
}

// ---- TEMPORARY: see the end of control.h ----
int scheme[NEQUATIONS];
char K9letter = 'Y';
int F118switch = 0;
int optionD = 0;
int optionJ = 0;
int optionP = 0;
int optionX = 0;
int vegoption = 0;
int sedSOU = 0;
int F63switch = 0;
int bedloadvectors = 0;
double rhiechowrelax = 1.0;
int earsmoption = 0;
int stressmodel = 0;
int nstress = 9;
int timescheme = 0;
int tempswitch = 0;
int F164switch = 0;
int nwq = 0;
int timeirows = 200;
int surfacemode = 0;
double F52a = 0.0;
double erodibledepth = 0.0;
double fixedbedlevel = 0.0;
int fixedbedsource = 0;
int MBNo = 0;
int MBfirst[MB_JOINTS + 1];
InOutSurface IO[IO_RECORDS + 1];
ColumndistRecord Columndist[COLUMNDIST_RECORDS];
int ColumndistNo = 0;
WqdataRecord Wqdata[WQDATA_RECORDS];
int WqdataNo = 0;
// ---- end of TEMPORARY ----
