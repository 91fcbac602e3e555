// Test of the fields after a time step of a run whose surface follows the pressure (F 36 = 2
// or 3): does the run still compute a flow, or has it blown up?
//
// The residuals do not tell. They are normalised by the inflow of the start, so a flood wave
// that doubles the discharge raises them from time step to time step (the production of k
// grows with the cube of the velocity) while its fields stay sound; and a surface that
// overshoots once at the start of a run swings for a few time steps and settles. A blow-up
// shows in the fields:
// - a value that is not a finite number;
// - a vertical velocity comparable to the horizontal ones. The surface is set from the
//   pressure of the top cells taken as hydrostatic, which holds for a flow that is shallow:
//   its vertical velocities are a small share of the horizontal ones, about the depth over the
//   length of the flow's features (a few thousandths in a river reach, a few hundredths at a
//   weir or an outlet). A largest |w| above half the largest horizontal speed is no such flow
//   any more: it is a surface that runs away and drags the flow up and down with it;
// - a cross-section that does not carry what enters. Each time step solves continuity with the
//   surface held, so every cross-section carries the inflow up to the accuracy of the time
//   step's iterations (within a few per mille with the block correction of K 5, within 10 to
//   20 % with the point solver alone); a cross-section that misses half of it does not belong to
//   a solution. The test holds where the water enters and leaves only through the two ends of
//   one grid (no side or bed surfaces of G 7, no block joints).
// A band of water levels is not tested: the water of a flood rises with its discharge, and no
// band that lets the largest flood through stops a runaway surface before its vertical velocity
// does.
#include "flow3d/flow3d.h"

#include "common/arrays.h"
#include "common/control.h"
#include "common/grid.h"
#include "flow3d/iteration.h"

#include <cmath>
#include <cstdio>
#include <string>

namespace {

// Largest |w| as a share of the largest horizontal speed of a shallow flow.
constexpr double VERTICAL_SHARE = 0.5;
// Vertical velocities below this (m/s) are noise of a field at rest, whatever its horizontal
// speed.
constexpr double VERTICAL_NOISE = 1.0e-3;
// Largest departure of a cross-section's discharge from the inflow, as a share of the inflow.
constexpr double DISCHARGE_SHARE = 0.5;
// An inflow below this (kg/s) gives no scale to compare cross-sections with.
constexpr double NO_INFLOW = 1.0e-6;

std::string cell_text(const char* what, double value, int i, int j, int k) {
    char text[160];
    std::snprintf(text, sizeof text, "%s is %g in cell (%d,%d,%d)", what, value, i, j, k);
    return text;
}

// The first value of the interior cells that is not a finite number.
bool nonfinite_value(std::string& cause) {
    struct Field {
        const char* name;
        double*** values;
    };
    const Field fields[] = {{"u", xvel},  {"v", yvel},
                            {"w", zvel},  {"pressure", pressure},
                            {"k", kinen}, {komega_model() ? "omega" : "epsilon", epsilon}};
    for (const Field& field : fields) {
        for (int i = 2; i <= xnumber; i++) {
            for (int j = 2; j <= ynumber; j++) {
                for (int k = 2; k <= znumber; k++) {
                    if (!std::isfinite(field.values[i][j][k])) {
                        cause = cell_text(field.name, field.values[i][j][k], i, j, k);
                        return true;
                    }
                }
            }
        }
    }
    for (int i = 1; i <= xnumber; i++) {
        for (int j = 1; j <= ynumber; j++) {
            if (!std::isfinite(zc[i][j][znumber])) {
                char text[160];
                std::snprintf(text, sizeof text, "the water level is %g at grid point (%d,%d)",
                              zc[i][j][znumber], i, j);
                cause = text;
                return true;
            }
        }
    }
    return false;
}

bool steep_flow(std::string& cause) {
    double horizontal = 0.0; // largest horizontal speed, m/s
    double vertical = 0.0;   // largest |w|, m/s
    int wi = 0, wj = 0, wk = 0;
    for (int i = 2; i <= xnumber; i++) {
        for (int j = 2; j <= ynumber; j++) {
            for (int k = 2; k <= znumber; k++) {
                horizontal = std::max(horizontal, std::hypot(xvel[i][j][k], yvel[i][j][k]));
                if (std::fabs(zvel[i][j][k]) > vertical) {
                    vertical = std::fabs(zvel[i][j][k]);
                    wi = i;
                    wj = j;
                    wk = k;
                }
            }
        }
    }
    if (vertical <= VERTICAL_NOISE || vertical <= VERTICAL_SHARE * horizontal) {
        return false;
    }
    char text[200];
    std::snprintf(text, sizeof text,
                  "w is %.3g m/s in cell (%d,%d,%d), more than half the largest horizontal "
                  "speed (%.3g m/s): the flow under the surface is no longer shallow",
                  zvel[wi][wj][wk], wi, wj, wk, horizontal);
    cause = text;
    return true;
}

// Water enters and leaves only through the two ends of one grid.
bool ends_only() {
    if (MBNo > 0) {
        return false;
    }
    for (int n = 1; n <= IONo; n++) {
        if (std::abs(IO[n].side) != 1) {
            return false;
        }
    }
    return true;
}

// Discharge through the i-face on grid line i (kg/s), downstream positive.
double section_discharge(int i) {
    double discharge = 0.0;
    for (int j = 2; j <= ynumber; j++) {
        for (int k = 2; k <= znumber; k++) {
            discharge += flow1[i][j][k];
        }
    }
    return discharge;
}

bool lost_discharge(std::string& cause) {
    if (!ends_only()) {
        return false;
    }
    const double inflow = section_discharge(1);
    if (std::fabs(inflow) < NO_INFLOW) {
        return false;
    }
    for (int i = 2; i <= xnumber; i++) {
        const double discharge = section_discharge(i);
        if (std::fabs(discharge - inflow) > DISCHARGE_SHARE * std::fabs(inflow)) {
            char text[200];
            std::snprintf(text, sizeof text,
                          "the discharge through the faces of grid line %d is %.6g kg/s where "
                          "%.6g kg/s enter",
                          i, discharge, inflow);
            cause = text;
            return true;
        }
    }
    return false;
}

} // namespace

bool unsound_field(std::string& cause) {
    return nonfinite_value(cause) || steep_flow(cause) || lost_discharge(cause);
}
