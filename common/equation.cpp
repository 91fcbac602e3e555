#include "common/equation.h"

#include "common/arrays.h"
#include "common/control.h"

int equation = 0;
double*** f = nullptr;
double residual[NEQUATIONS];
double NormResidual[NEQUATIONS];

bool thirteenpoint(int eq) {
    if (eq < 0 || eq >= NEQUATIONS || aee == nullptr) {
        return false;
    }
    return scheme[eq] == 1 || scheme[eq] == 3;
}
