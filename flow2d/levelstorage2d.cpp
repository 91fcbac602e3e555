// Storage of water under a moving surface in a transient depth-averaged run (F 36 1 or 2).
//
// Continuity of a column of plan area A (m2) whose level h (m) moves in the time step dt (s):
//     rho A (h - h_old) / dt = net mass inflow through its four faces      (kg/s)
// The level is tied to the water-level pressure p (N/m2) of the momentum equations,
// dp = rho g dh, so a pressure correction p' both corrects the face fluxes (as in a steady run)
// and raises the level of the column by p' / (rho g); the column then stores A p' / (g dt) more
// water per second. That storage is a centre coefficient A / (g dt) of the pressure-correction
// equation, and the mass defect of a column is its net inflow less the water its level has
// stored so far in the step, rho A dh / dt (implicit Euler in time). The equation is thereby the
// implicit form of the shallow-water wave equation (Casulli 1990): the level and the fluxes of a
// step are found together, and a gravity wave crossing several columns in one step stays
// bounded, where a level moved afterwards from the fluxes of the step (explicit in time) lets a
// wave grow once it crosses more than about one column in a step (dt > dx / sqrt(g h): 0.3 s on
// the 2 m cells of a river channel 3 m deep). Without the storage the correction can only make
// every column's net inflow zero: no water is stored, the outflow must equal the inflow at every
// step and a rising hydrograph stops the run with a continuity error.
//
// The rise of every column is kept in levelrise2d (m) through the inner iterations of the step,
// the pressure of the step start in pressureold2d; the water-level update moves the grid by the
// rise at the end of the step (waterlevel2d).
#include "flow2d/steps2d.h"

#include "common/arrays.h"
#include "common/constants.h"
#include "common/control.h"
#include "common/equation.h"
#include "common/grid.h"
#include "equations/equations.h"
#include "flow2d/columns.h"
#include "flow2d/flow2d.h"
#include "flow3d/flow3d.h"

#include <cmath>

namespace {

// Mass defect of column (i, j): its net inflow through the four faces (a seam column's lower
// one across the joint, lower_inflow2d) less the water its level has stored in the step so
// far, kg/s.
double stored_defect(int i, int j) {
    const double inflow =
        lower_inflow2d(i, j) - flow1[i][j][0] + flow2[i][j - 1][0] - flow2[i][j][0];
    return inflow - column_stored(planarea[i][j], levelrise2d[i][j]);
}

bool stores(int i, int j) {
    return celltype[i][j][2] != 0 && !dry_column(i, j);
}

// A time step of the depth-averaged flow has kept its start (level_storage_start2d): the
// storage needs the pressure of the step start. The water-level update called on its own (a
// fixture that sets a level without a flow step) moves the points by the shares of the rise.
bool stepstarted = false;

// The pressure of every wet column stands for its depth, rho g h, within a share of the depth:
// the pressure a run under F 36 1 wrote, whose columns carry their water in it (the grid points
// are a smoothed picture of the column levels and lag them by millimetres). A pressure computed
// under a held surface (F 36 0 or 2) is relative to a datum of its own, metres of water off the
// depth in most columns.
constexpr double DEPTH_PRESSURE_SHARE = 0.05;

bool pressure_holds_depths() {
    for (int i = 2; i <= xnumber; i++) {
        for (int j = 2; j <= ynumber; j++) {
            if (!stores(i, j)) {
                continue;
            }
            const double depth = 2.0 * halfdz[i][j][0]; // m
            const double held = pressure[i][j][0] / (WATER_DENSITY * GRAVITY);
            if (!(std::fabs(held - depth) <= DEPTH_PRESSURE_SHARE * depth)) {
                return false;
            }
        }
    }
    return true;
}

// Lays the depth of every wet column, rho g h in its pressure, at the start of a run under
// F 36 1 from a flow computed under a held surface (F 36 0 or 2). That flow is balanced on its
// pressure, relative to a datum of its own (rho g times the level, N/m2), not on the levels of
// its grid: a column level from the grid is the mean of its four corners, which a curved
// surface lifts off the level at the column's centre by its curvature times an eighth of the
// cell squared (1.3 cm at the bank of a bend of the reduced meander), and the reach would move
// by that much before it settled. Where the pressure follows the grid's surface to within a
// quarter of the surface's own variation (the pressure of a flow, not one laid at zero or left
// from a start), each column takes the level of its pressure, its datum set so that the reach
// holds the water of its grid; else the depth of its grid.
void start_depths() {
    double area = 0.0;     // m2
    double relative = 0.0; // m3, the pressure's level less the grid's, times the plan area
    double surface = 0.0;  // m3
    for (int i = 2; i <= xnumber; i++) {
        for (int j = 2; j <= ynumber; j++) {
            if (stores(i, j)) {
                const double level = corner_mean(i, j, znumber);
                area += planarea[i][j];
                relative +=
                    planarea[i][j] * (pressure[i][j][0] / (WATER_DENSITY * GRAVITY) - level);
                surface += planarea[i][j] * level;
            }
        }
    }
    const double datum = area > 0.0 ? relative / area : 0.0;    // m
    const double meanlevel = area > 0.0 ? surface / area : 0.0; // m
    double offpressure = 0.0; // m2 (area-weighted squares, m4 / m2)
    double offmean = 0.0;
    for (int i = 2; i <= xnumber; i++) {
        for (int j = 2; j <= ynumber; j++) {
            if (stores(i, j)) {
                const double level = corner_mean(i, j, znumber);
                const double off = pressure[i][j][0] / (WATER_DENSITY * GRAVITY) - level - datum;
                offpressure += planarea[i][j] * off * off;
                offmean += planarea[i][j] * (level - meanlevel) * (level - meanlevel);
            }
        }
    }
    const bool follows = offmean > 0.0 && offpressure <= 0.0625 * offmean;
    for (int i = 2; i <= xnumber; i++) {
        for (int j = 2; j <= ynumber; j++) {
            double depth = 2.0 * halfdz[i][j][0]; // m
            if (follows && stores(i, j)) {
                depth += pressure[i][j][0] / (WATER_DENSITY * GRAVITY) -
                         corner_mean(i, j, znumber) - datum;
            }
            pressure[i][j][0] = WATER_DENSITY * GRAVITY * depth;
        }
    }
}

} // namespace

bool level_storage2d() {
    return stepstarted && run_is_transient() &&
           (surface_by_continuity() || surface_from_relative_pressure()) &&
           pressureold2d != nullptr && levelrise2d != nullptr;
}

void clear_level_storage2d() {
    stepstarted = false;
}

void level_storage_start2d(bool firststep) {
    stepstarted = true;
    if (!level_storage2d()) {
        return;
    }
    // A run continued from the files of a run under F 36 1 keeps the depths its pressure read
    // back holds: laid afresh from the grid, every column would lose or gain what its grid
    // lagged, and the continued run would go on from another flow than the one it continues.
    const bool resetdepths = firststep && surface_by_continuity() && !pressure_holds_depths();
    // With the level moved by continuity the pressure of a column is its depth, rho g h (the
    // force adds the bed, gradterms2d). A run that starts from a flow computed under a held
    // surface (F 36 0 or 2) carries a pressure relative to a datum of its own: taken as the
    // depth, it would push the whole reach in the first step.
    if (resetdepths) {
        start_depths();
    }
    for (int i = 2; i <= xnumber; i++) {
        for (int j = 2; j <= ynumber; j++) {
            pressureold2d[i][j] = pressure[i][j][0];
            levelrise2d[i][j] = 0.0;
        }
    }
}

void level_storage_term2d() {
    if (!level_storage2d()) {
        return;
    }
    for (int i = 2; i <= xnumber; i++) {
        for (int j = 2; j <= ynumber; j++) {
            if (!stores(i, j)) {
                continue;
            }
            wap[i][j][0] += column_storage(planarea[i][j]);
            source[i][j][0] = stored_defect(i, j);
        }
    }
}

void level_storage_rise2d() {
    if (!level_storage2d()) {
        return;
    }
    // The whole correction raises the level, whatever share of it the pressure takes (K 3):
    // the face fluxes have been corrected by the whole of it.
    continuity = ContinuityDefect{0.0, 0.0, 1, 1, 0};
    for (int i = 2; i <= xnumber; i++) {
        for (int j = 2; j <= ynumber; j++) {
            if (!stores(i, j)) {
                continue;
            }
            levelrise2d[i][j] += f[i][j][0] / (WATER_DENSITY * GRAVITY);
            // The momentum of the next iteration feels the level the fluxes have stored: a
            // pressure that took only the relaxed share of the correction (K 3) would push
            // the water against a surface other than the one it stands on, and the columns
            // of a channel rock across it from step to step.
            pressure[i][j][0] = pressureold2d[i][j] + WATER_DENSITY * GRAVITY * levelrise2d[i][j];
            // What the step has not yet balanced, after the correction: the test of continuity.
            const double defect = stored_defect(i, j);
            continuity.sum += defect;
            if (std::fabs(defect) > continuity.largest) {
                continuity.largest = std::fabs(defect);
                continuity.i = i;
                continuity.j = j;
            }
        }
    }
}
