// The level of the water in the pressure correction of a transient three-dimensional step,
// one rule for the level by continuity (F 36 1) and the surface from the pressure (F 36 2).
//
// Continuity of a water column of plan area A (m2) whose level rises by dh (m) in the time
// step dt (s):
//     rho A dh / dt = net mass inflow through the sides of its cells      (kg/s)
// The column's top cell takes that storage: a pressure correction p' of the top cell raises the
// level by p' / (rho g) and the column stores A p' / (g dt) more water per second, a centre
// coefficient A / (g dt) of the pressure-correction equation (column_storage, the rule of the
// depth-averaged flow); the mass defect of the top cell is its net inflow less the water the
// column has stored so far in the step, rho A dh / dt (column_stored). The level and the face
// fluxes of a step are thereby found together, implicitly in time (the three-dimensional form
// of Casulli 1990): a surface wave that crosses several columns in a step stays bounded. The
// cells below couple to the top cells as to any neighbour, so the column's level takes up the
// water the cells below do not balance.
//
// The correction p' is solved with the velocity correction d = 1 / a_P of the momentum
// equations (SIMPLE), which leaves out the neighbours' own corrections; with d = 1 / (a_P -
// sum a_nb) (SIMPLEC) they are in. Both give the same face fluxes where the SIMPLE correction
// is 1 / w times the SIMPLEC one, w = (a_P - sum a_nb) / a_P: the share of the centre
// coefficient that the storage of the step (and the momentum's relaxation and friction) makes
// rather than the neighbours. The level rises by that share of the top cell's correction and
// the column stores that share of A p' / (g dt), so that the corrected face fluxes bring exactly
// the water the level stores. Where the storage of a short step makes the centre coefficient, w
// is near 1 and the level takes the whole correction; in a long step the neighbours make it (w
// about 1 - alpha of K 3 and the step's own share), and the whole correction, 1 / w times too
// large, made the level overshoot by more in every inner iteration (a flood on a meander at
// 60 s steps, 2.3 times per inner iteration). The share taken of the level alone, the storage
// left whole, stored less than the fluxes brought in every inner iteration: it held 60 s steps
// with 20 inner iterations but not with 5. w is the column's: its cells' side conductances
// under 1 / a_P against those under the SIMPLEC d (level_storage_share3d, when the momentum's
// coefficients are at hand); under K 9 not Y the correction is SIMPLEC's already and w is 1.
// Every cell of the column takes the level's correction, w p' of the top cell, so that the
// momentum of the next iteration feels the level the fluxes have stored; the part of p' that
// varies within the column (the departure from the hydrostatic pressure) keeps its relaxed
// share. The level by continuity (F 36 1) takes the whole correction (w = 1).
//
// The modes differ in what follows the rule, not in the rule:
// - F 36 1: the rise is kept in levelrise2d and each column's plan area is planarea. Moved
//   afterwards from the fluxes of the step alone (explicit in time), the level rocked and ran
//   away once a surface wave crossed more than about one column in a step (2 s on the reduced
//   meander reach, whose narrow columns on the side slopes it crosses in 1 s). Outside a time
//   step (a fixture that moves the level on its own), and in columns that take no part in the
//   flow, the top cells are held at p' = 0: the surface sets their pressure, they gather the
//   imbalance that moves it, and the cells below are corrected against them. The level update
//   (waterlevel3d.cpp) moves the grid by continuity and keeps each cell's departure from the
//   hydrostatic pressure of its column as the cells stretch to the new surface; the horizontal
//   force is formed from the piezometric pressure (pressure_source.cpp).
// - F 36 2: the rise is kept here, per column, and the plan area is that of the column's surface
//   face projected on the horizontal. Without the storage the correction can only make every
//   cell's net inflow zero: the outflow must equal the inflow at every step, and a reach held
//   at a reference level where its outlet is cannot store a flood; its surface, drawn to the
//   pressure, then makes or loses water that no face brought. A top cell already held at
//   p' = 0 stays held. At the end of the step the grid points move by the rises of the columns
//   around them, each weighted with the plan area it holds of the point (a quarter of the
//   column): the volume under the points grows by exactly what the columns stored, and the
//   level follows the water its faces brought, not a reference point. The pressure keeps its
//   datum: a level and its pressure rise together. Where the time series holds the outlet
//   level, the step does not store: the surface is drawn to the pressure about the reference
//   point as in a steady run (freesurface.cpp), the held level is then the outlet's, and the
//   reference follows it.
#include "flow3d/flow3d.h"

#include "common/arrays.h"
#include "common/columns.h"
#include "common/constants.h"
#include "common/control.h"
#include "common/equation.h"
#include "common/grid.h"
#include "common/runstate.h"
#include "common/timeseries.h"
#include "equations/equations.h"
#include "flow3d/iteration.h"
#include "flow3d/surfacegrid.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

namespace {

// Rise of the level of every column in the step so far (m), index i (ynumber + 2) + j.
std::vector<double> levelrise;
// Share of its top cell's pressure correction that the level of every column takes (1 by
// momentum's SIMPLEC form or where the momentum has not yet been assembled in the step).
std::vector<double> levelshare;
bool stepstarted = false;

std::size_t column_index(int i, int j) {
    return static_cast<std::size_t>(i) * static_cast<std::size_t>(ynumber + 2) +
           static_cast<std::size_t>(j);
}

// Plan area (m2) of column (i, j): its surface face projected on the horizontal.
double plan_area(int i, int j) {
    return areak[i][j][znumber] * std::fabs(normk[i][j][znumber][2]);
}

bool stores(int i, int j) {
    return celltype[i][j][znumber] != 0 && plan_area(i, j) > 0.0;
}

// How far the pressure's levels may stand off the grid's and still follow it: a quarter of the
// grid levels' own spread about their mean, squared since both are sums of squares.
constexpr double FOLLOWING_SHARE2 = 0.0625;

// A cell whose centre coefficient its neighbours make alone would give the level none of the
// correction; the least share keeps the level moving with the water its faces bring.
constexpr double LEAST_LEVEL_SHARE = 0.01;

} // namespace

// The datum is the plan-area mean of the grid level less the pressure level; the pressure's
// levels follow the grid's when the plan-area sum of their squared departure from the grid
// levels about that datum stays within FOLLOWING_SHARE2 of the sum of the grid levels' squared
// departures from their own mean (m4 both).
PressureFollowing pressure_follows_grid(const ColumnLevels& columns) {
    double area = 0.0;   // m2
    double offset = 0.0; // m3, the grid level less the pressure level, times the plan area
    double level = 0.0;  // m3
    for (int i = 2; i <= xnumber; i++) {
        for (int j = 2; j <= ynumber; j++) {
            if (columns.counts(i, j)) {
                const double a = columns.area(i, j);
                area += a;
                offset += a * (grid_level(i, j) - columns.pressurelevel(i, j));
                level += a * grid_level(i, j);
            }
        }
    }
    if (!(area > 0.0)) {
        return {false, false, 0.0};
    }
    const double datum = offset / area; // m
    const double meanlevel = level / area;
    double offpressure = 0.0; // m4
    double variation = 0.0;   // m4
    for (int i = 2; i <= xnumber; i++) {
        for (int j = 2; j <= ynumber; j++) {
            if (columns.counts(i, j)) {
                const double a = columns.area(i, j);
                const double off = grid_level(i, j) - columns.pressurelevel(i, j) - datum;
                offpressure += a * off * off;
                variation += a * (grid_level(i, j) - meanlevel) * (grid_level(i, j) - meanlevel);
            }
        }
    }
    return {true, offpressure <= FOLLOWING_SHARE2 * variation, datum};
}

namespace {

// The level (m) that the pressure of the top cell of column (i, j) tells: p / (rho g).
double top_pressure_level(int i, int j) {
    return pressure[i][j][znumber] / (WATER_DENSITY * GRAVITY);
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
void lay_pressure_to_grid() {
    const int top = znumber;
    const PressureFollowing following =
        pressure_follows_grid({stores, plan_area, top_pressure_level});
    if (!following.counted || following.follows) {
        return;
    }
    const double datum = following.datum; // m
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

// The columns whose levels a step stores, and where it keeps their rises. storing: the step
// stores levels; stores: the column's top cell carries its storage; holdothers: the top cells
// of the other columns (all of them in a step that does not store) are held at p' = 0;
// keepheld: a top cell already held stays out of the storage.
struct StoredLevels {
    bool storing;
    bool holdothers;
    bool keepheld;
    bool (*stores)(int i, int j);
    double (*area)(int i, int j);  // m2
    double& (*rise)(int i, int j); // m
    double (*share)(int i, int j); // of the top cell's correction
};

bool continuity_stores(int i, int j) {
    return !dry_column(i, j) && celltype[i][j][znumber] != 0;
}

double continuity_area(int i, int j) {
    return planarea[i][j];
}

double& continuity_rise(int i, int j) {
    return levelrise2d[i][j];
}

double& pressure_rise(int i, int j) {
    return levelrise[column_index(i, j)];
}

double whole_share(int, int) {
    return 1.0;
}

double pressure_share(int i, int j) {
    return levelshare[column_index(i, j)];
}

// F 36 1 holds or stores its top cells in every correction; F 36 2 stores them in a step it
// has started.
std::optional<StoredLevels> stored_levels() {
    if (surface_by_continuity()) {
        return StoredLevels{level_by_continuity_stored(),
                            true,
                            false,
                            continuity_stores,
                            continuity_area,
                            continuity_rise,
                            whole_share};
    }
    if (level_storage3d()) {
        return StoredLevels{true, false, true, stores, plan_area, pressure_rise, pressure_share};
    }
    return std::nullopt;
}

} // namespace

bool level_storage3d() {
    const std::size_t columns = column_index(xnumber + 1, ynumber + 2);
    return stepstarted && run_is_transient() && surface_from_relative_pressure() &&
           !depth_averaged_flow() && levelrise.size() == columns && levelshare.size() == columns;
}

void clear_level_storage3d() {
    stepstarted = false;
    levelrise.clear();
    levelshare.clear();
}

void level_storage_start3d(bool firststep) {
    // Where the time series holds the outlet level, that level is the condition the outflow
    // end takes, and the surface is drawn to the pressure about the reference point there,
    // which then follows the held level: the outflow faces carry what the held level lets out.
    double heldlevel = 0.0; // m
    const bool held =
        series_rows() && series_level(timeilevel2, series_row(simtime, RowKind::flow), heldlevel);
    if (held ||
        !(run_is_transient() && surface_from_relative_pressure() && !depth_averaged_flow())) {
        stepstarted = false;
        return;
    }
    stepstarted = true;
    levelrise.assign(column_index(xnumber + 1, ynumber + 2), 0.0);
    levelshare.assign(column_index(xnumber + 1, ynumber + 2), 1.0);
    if (firststep) {
        lay_pressure_to_grid();
    }
}

void level_storage_term3d() {
    const std::optional<StoredLevels> levels = stored_levels();
    if (!levels) {
        return;
    }
    const int top = znumber;
    for (int i = 2; i <= xnumber; i++) {
        for (int j = 2; j <= ynumber; j++) {
            if (levels->storing && levels->stores(i, j)) {
                if (levels->keepheld && wap[i][j][top] >= FIX_COEFF) {
                    continue;
                }
                const double area = levels->area(i, j);
                wap[i][j][top] += levels->share(i, j) * column_storage(area);
                source[i][j][top] -= column_stored(area, levels->rise(i, j));
                continue;
            }
            if (levels->holdothers) {
                wap[i][j][top] = FIX_COEFF;
                source[i][j][top] = 0.0;
            }
        }
    }
}

void level_storage_rise3d() {
    const std::optional<StoredLevels> levels = stored_levels();
    if (!levels || !levels->storing) {
        return;
    }
    const int top = znumber;
    for (int i = 2; i <= xnumber; i++) {
        for (int j = 2; j <= ynumber; j++) {
            if (!levels->stores(i, j)) {
                continue;
            }
            const double correction = levels->share(i, j) * pcorrection[i][j][top]; // N/m2
            levels->rise(i, j) += correction / (WATER_DENSITY * GRAVITY);
            // The flux correction has given the column's pressure the relaxed share of the
            // whole correction.
            const double rest = correction - prelax * pcorrection[i][j][top]; // N/m2
            for (int k = 2; k <= top; k++) {
                pressure[i][j][k] += rest;
            }
        }
    }
}

// The column's share is the ratio of its side conductance under d to that under the SIMPLEC
// d, each cell's side faces (areai + areaj) weighted by its d; a cell's own share is held
// within [LEAST_LEVEL_SHARE, 1].
void level_storage_share3d() {
    if (!level_storage3d()) {
        return;
    }
    double*** d = correction_dfactor();
    for (int i = 2; i <= xnumber; i++) {
        for (int j = 2; j <= ynumber; j++) {
            if (!stores(i, j)) {
                continue;
            }
            double simple = 0.0;  // the column's side conductance under d, m2 s/kg
            double simplec = 0.0; // the same under the SIMPLEC d
            for (int k = 2; k <= znumber; k++) {
                const double conductance = (areai[i][j][k] + areaj[i][j][k]) * d[i][j][k];
                const double share = std::clamp(
                    d[i][j][k] * momentum_centre_less_neighbours(i, j, k), LEAST_LEVEL_SHARE, 1.0);
                if (std::isfinite(conductance) && conductance > 0.0 && std::isfinite(share)) {
                    simple += conductance;
                    simplec += conductance / share;
                }
            }
            levelshare[column_index(i, j)] = simplec > 0.0 ? simple / simplec : 1.0;
        }
    }
}

void move_points_by_storage3d(double mindepth) {
    const int X = xnumber;
    const int Y = ynumber;
    for (int p = 1; p <= X; p++) {
        for (int q = 1; q <= Y; q++) {
            const std::optional<double> rise = point_rise(p, q, stores, plan_area, pressure_rise);
            if (rise) {
                move_column(p, q, *rise, mindepth);
            }
        }
    }
    // The rises reach the points as in the update by continuity, and so would keep a pattern
    // of the points no column sees (damp_unseen_level_modes).
    damp_unseen_level_modes(
        stores,
        [mindepth](int p, int q) {
            return zc[p][q][znumber] - zc[p][q][column_base(p, q)] - mindepth;
        },
        [mindepth](int p, int q, double dz) { move_column(p, q, dz, mindepth); });
}
