#include "common/equation.h"

#include "common/arrays.h"
#include "common/constants.h"
#include "common/control.h"
#include "common/grid.h"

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

namespace {

// Mean magnitude of a field over the interior columns at levels kfirst..klast; NaN when a value
// is not a finite number.
double field_mean(double*** field, int kfirst, int klast) {
    double sum = 0.0;
    long cells = 0;
    for (int i = 2; i <= xnumber; i++) {
        for (int j = 2; j <= ynumber; j++) {
            for (int k = kfirst; k <= klast; k++) {
                sum += std::fabs(field[i][j][k]);
                cells++;
            }
        }
    }
    return cells > 0 ? sum / static_cast<double>(cells) : 0.0;
}

} // namespace

double divergence_residual(int eq, int kfirst, int klast) {
    const double value = residual[eq];
    if (eq != EQ_KINEN && eq != EQ_EPSILON) {
        return value;
    }
    // Weighing only lowers a residual, so one that does not read as divergence as it stands
    // keeps its value without a pass over the field in every iteration.
    double*** field = eq == EQ_KINEN ? kinen : epsilon;
    if (field == nullptr || !std::isfinite(value) || !(value > DIVERGENCE_RESIDUAL) ||
        !(NormResidual[eq] > 0.0)) {
        return value;
    }
    // NormResidual[EQ_PCORR] is the mass flux of the scales (kg/s).
    const double fieldscale = NormResidual[EQ_PCORR] * field_mean(field, kfirst, klast);
    if (!std::isfinite(fieldscale) || fieldscale <= NormResidual[eq]) {
        return value;
    }
    return value * NormResidual[eq] / fieldscale;
}

bool thirteenpoint(int eq) {
    if (eq < 0 || eq >= NEQUATIONS || aee == nullptr) {
        return false;
    }
    return scheme[eq] == 1 || scheme[eq] == 3;
}
