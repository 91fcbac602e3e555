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
    porosityread = 0;
}
