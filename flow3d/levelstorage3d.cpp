// Storage of water under the surface from the pressure (F 36 2) in a transient
// three-dimensional run.
//
// Under F 36 2 the pressure of the flow stands, at the surface, for the level of the water:
// a pressure excess p (N/m2) is a level p / (rho g) higher. Continuity of a water column of
// plan area A (m2) whose level rises by dh (m) in the time step dt (s):
//     rho A dh / dt = net mass inflow through the sides of its cells      (kg/s)
// The column's top cell takes that storage: a pressure correction p' of the top cell raises the
// level by p' / (rho g) and the column stores A p' / (g dt) more water per second, a centre
// coefficient A / (g dt) of the pressure-correction equation; the mass defect of the top cell is
// its net inflow less the water the column has stored so far in the step, rho A dh / dt
// (implicit Euler in time, as in the depth-averaged flow: Casulli 1990). Without it the
// correction can only make every cell's net inflow zero: the outflow must equal the inflow at
// every step, and a reach held at a reference level where its outlet is cannot store a flood;
// its surface, drawn to the pressure, then makes or loses water that no face brought.
//
// The level rises by the whole correction of the top cell, whatever share of it the pressure
// takes (K 3): the face fluxes have been corrected by the whole of it. The column's pressure
// takes the rest of that correction too, so that the momentum of the next iteration feels the
// level the fluxes have stored.
//
// At the end of the step the grid points move by the rises of the columns around them, each
// weighted with the plan area it holds of the point (a quarter of the column): the volume under
// the points grows by exactly what the columns stored, and the level follows the water its faces
// brought, not a reference point. The pressure keeps its datum: a level and its pressure rise
// together. Where the time series holds the outlet level, the surface is drawn to the pressure
// about the reference point as in a steady run (freesurface.cpp): the held level is then the
// outlet's, and the reference follows it.
#include "flow3d/flow3d.h"

#include "common/arrays.h"
#include "common/constants.h"
#include "common/control.h"
#include "common/equation.h"
#include "common/grid.h"
#include "common/runstate.h"
#include "common/timeseries.h"
#include "flow3d/iteration.h"
#include "flow3d/surfacegrid.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// Rise of the level of every column in the step so far (m), index i (ynumber + 2) + j.
std::vector<double> levelrise;
bool stepstarted = false;

std::size_t column_index(int i, int j) {
    return static_cast<std::size_t>(i) * static_cast<std::size_t>(ynumber + 2) +
           static_cast<std::size_t>(j);
}

// Plan area (m2) of column (i, j): its surface face projected on the horizontal.
double plan_area(int i, int j) {
    return areak[i][j][znumber] * std::fabs(normk[i][j][znumber][2]);
}

// The three-dimensional flow computes this step (the depth-averaged one stores its water in
// its own columns).
bool threedimensional() {
    return twodim != 1 && depthaveragedflow == 0;
}

bool stores(int i, int j) {
    return celltype[i][j][znumber] != 0 && plan_area(i, j) > 0.0;
}

// The level of column (i, j) of the grid: the mean of its four corner tops, m.
double grid_level(int i, int j) {
    const int top = znumber;
    return 0.25 * (zc[i][j][top] + zc[i - 1][j][top] + zc[i][j - 1][top] + zc[i - 1][j - 1][top]);
}

// The grid and the pressure of a run that starts in time must tell the same level: the level
// moves by what the pressure correction raises it, so a pressure whose level differs from the
// grid's keeps driving the flow by the difference while the grid moves on above it. The
// pressure of a flow computed under a moving surface follows its grid within a share of the
// surface's own variation (the periodic update leaves millimetres), and is kept: it is the
// pressure the flow is balanced on. A pressure laid at zero or left from a start that has not
// flowed (the surface laid by W 1 and W 2, a backwater curve) does not; it then takes the
// level of its grid, rho g times the column level above the datum at which the reach's mean
// pressure level stands, the same in every cell of the column.
constexpr double FOLLOWING_SHARE2 = 0.0625; // a quarter of the variation, squared

void lay_pressure_to_grid() {
    const int top = znumber;
    double area = 0.0;   // m2
    double offset = 0.0; // m3, the grid level less the pressure level, times the plan area
    double level = 0.0;  // m3
    for (int i = 2; i <= xnumber; i++) {
        for (int j = 2; j <= ynumber; j++) {
            if (stores(i, j)) {
                const double a = plan_area(i, j);
                area += a;
                offset += a * (grid_level(i, j) - pressure[i][j][top] / (WATER_DENSITY * GRAVITY));
                level += a * grid_level(i, j);
            }
        }
    }
    if (!(area > 0.0)) {
        return;
    }
    const double datum = offset / area; // m
    const double meanlevel = level / area;
    double offpressure = 0.0; // m4
    double variation = 0.0;   // m4
    for (int i = 2; i <= xnumber; i++) {
        for (int j = 2; j <= ynumber; j++) {
            if (stores(i, j)) {
                const double a = plan_area(i, j);
                const double off =
                    grid_level(i, j) - pressure[i][j][top] / (WATER_DENSITY * GRAVITY) - datum;
                offpressure += a * off * off;
                variation += a * (grid_level(i, j) - meanlevel) * (grid_level(i, j) - meanlevel);
            }
        }
    }
    if (offpressure <= FOLLOWING_SHARE2 * variation) {
        return;
    }
    for (int i = 2; i <= xnumber; i++) {
        for (int j = 2; j <= ynumber; j++) {
            if (!stores(i, j)) {
                continue;
            }
            const double shift =
                WATER_DENSITY * GRAVITY * (grid_level(i, j) - datum) - pressure[i][j][top]; // N/m2
            for (int k = 2; k <= top; k++) {
                pressure[i][j][k] += shift;
            }
        }
    }
}

} // namespace

bool level_storage3d() {
    return stepstarted && run_is_transient() && surface_from_relative_pressure() &&
           threedimensional() && levelrise.size() == column_index(xnumber + 1, ynumber + 2);
}

void level_storage_start3d(bool firststep) {
    // Where the time series holds the outlet level, that level is the condition the outflow
    // end takes, and the surface is drawn to the pressure about the reference point there,
    // which then follows the held level: the outflow faces carry what the held level lets out.
    double heldlevel = 0.0; // m
    const bool held = series_rows() && series_level(timeilevel2, series_row(simtime), heldlevel);
    if (held || !(run_is_transient() && surface_from_relative_pressure() && threedimensional())) {
        stepstarted = false;
        return;
    }
    stepstarted = true;
    levelrise.assign(column_index(xnumber + 1, ynumber + 2), 0.0);
    if (firststep) {
        lay_pressure_to_grid();
    }
}

void level_storage_term3d() {
    if (!level_storage3d()) {
        return;
    }
    const int top = znumber;
    for (int i = 2; i <= xnumber; i++) {
        for (int j = 2; j <= ynumber; j++) {
            if (!stores(i, j) || wap[i][j][top] >= FIX_COEFF) {
                continue;
            }
            const double area = plan_area(i, j);
            // kg/s per N/m2: rho A (p' / (rho g)) / dt.
            wap[i][j][top] += area / (GRAVITY * timestep);
            source[i][j][top] -= WATER_DENSITY * area * levelrise[column_index(i, j)] / timestep;
        }
    }
}

void level_storage_rise3d() {
    if (!level_storage3d()) {
        return;
    }
    const int top = znumber;
    for (int i = 2; i <= xnumber; i++) {
        for (int j = 2; j <= ynumber; j++) {
            if (!stores(i, j)) {
                continue;
            }
            const double correction = pcorrection[i][j][top]; // N/m2
            levelrise[column_index(i, j)] += correction / (WATER_DENSITY * GRAVITY);
            // The column's pressure takes the whole correction of its level (the flux
            // correction has given it the relaxed share).
            for (int k = 2; k <= top; k++) {
                pressure[i][j][k] += (1.0 - prelax) * correction;
            }
        }
    }
}

void move_points_by_storage3d(double mindepth) {
    const int X = xnumber;
    const int Y = ynumber;
    for (int p = 1; p <= X; p++) {
        for (int q = 1; q <= Y; q++) {
            double area = 0.0;   // m2
            double volume = 0.0; // m3
            for (int ci = p; ci <= p + 1; ci++) {
                for (int cj = q; cj <= q + 1; cj++) {
                    if (ci >= 2 && ci <= X && cj >= 2 && cj <= Y && stores(ci, cj)) {
                        area += 0.25 * plan_area(ci, cj);
                        volume += 0.25 * plan_area(ci, cj) * levelrise[column_index(ci, cj)];
                    }
                }
            }
            if (area > 0.0) {
                move_column(p, q, volume / area, mindepth);
            }
        }
    }
}
