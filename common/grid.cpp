/*
 * Grid sizes and geodata terrain tables, zero or null until read.
 */
#include "common/grid.h"

int xnumber = 0;
int ynumber = 0;
int znumber = 0;
int nsizes = 0;

int ngeodata = 0;
double* xg = nullptr;
double* yg = nullptr;
double* zg = nullptr;
