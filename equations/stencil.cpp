// Which stencil an equation is discretised on.
#include "common/arrays.h"
#include "common/control.h"
#include "equations/equations.h"

// Only the second-order upwind (1) and QUICK (3) schemes write second-neighbour coefficients;
// for any other scheme those arrays hold what the last second-order assembly of another
// equation left there, so they must not enter the equation.
bool thirteenpoint(int eq) {
    return (scheme[eq] == 1 || scheme[eq] == 3) && aee != nullptr;
}
