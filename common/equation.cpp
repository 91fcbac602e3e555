#include "common/equation.h"

int equation = 0;
double*** f = nullptr;
double residual[NEQUATIONS];
double NormResidual[NEQUATIONS];
double momrelax = 1.0;
double prelax = 1.0;
