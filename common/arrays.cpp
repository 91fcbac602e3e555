#include "common/arrays.h"

double**** conc = nullptr;
