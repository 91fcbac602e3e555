#include "common/equation.h"

#include "common/arrays.h"
#include "common/control.h"

int equation = 0;
double*** f = nullptr;
double kappa = 0.4;
double relaxk = 1.0;
double relaxe = 1.0;
double residual[NEQUATIONS];
double NormResidual[NEQUATIONS];
ContinuityDefect continuity{0.0, 0.0, 1, 1, 1};
double momrelax = 1.0;
double prelax = 1.0;

bool thirteenpoint(int eq) {
    if (eq < 0 || eq >= NEQUATIONS || aee == nullptr) {
        return false;
    }
    return scheme[eq] == 1 || scheme[eq] == 3;
}
