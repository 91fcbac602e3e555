#include "common/equation.h"

#include "common/arrays.h"
#include "common/control.h"

#include <cmath>
#include <cstdio>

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

const char* equation_name(int eq) {
    if (eq == EQ_EPSILON && komega_model()) {
        return "omega";
    }
    static const char* const names[] = {"", "u", "v", "w", "p'", "k", "epsilon"};
    return eq >= EQ_U && eq <= EQ_EPSILON ? names[eq] : "?";
}

std::string divergence_line(double largestvalue, int largestequation, bool defectfinite) {
    char line[128];
    for (int eq = EQ_U; eq <= EQ_EPSILON; eq++) {
        if (!std::isfinite(residual[eq])) {
            std::snprintf(line, sizeof line, "Residual of eq: %s is not a number",
                          equation_name(eq));
            return line;
        }
    }
    if (!defectfinite) {
        return "Continuity defect is not a number";
    }
    std::snprintf(line, sizeof line, "Largest residual %8.2e for eq: %s (above %g)", largestvalue,
                  equation_name(largestequation), DIVERGENCE_RESIDUAL);
    return line;
}

bool thirteenpoint(int eq) {
    if (eq < 0 || eq >= NEQUATIONS || aee == nullptr) {
        return false;
    }
    return scheme[eq] == 1 || scheme[eq] == 3;
}
