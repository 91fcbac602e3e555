// Water level of the depth-averaged model by the mass balance of every column (F 36 = 1):
//
//   dh = (F_in - F_out) dt / (rho A_plan)      (m; F the face mass fluxes, kg/s)
//
// The level change of a column is shared among its four corner grid points by the rule of the
// three-dimensional update: in fast flow (Froude number above 1) rising water goes mainly to the
// corners the velocity points at, in slow flow it is shared evenly, and falling water always
// evenly. The depth of a column is the mean of its corners, so a saw-tooth of the corner levels
// changes no column's depth and no pressure holds it back; shares that lean downstream in slow
// flow, given to rising columns only, feed such a saw-tooth from every pair of neighbours that
// rise and fall in turn, and it grows until the surface breaks up. Corners on the edge of the
// grid or next to a blocked column belong to fewer columns and get a larger weight, the plan
// area of the column over the area the corner holds (conserving_weights), so the volume of the
// water changes by exactly the net inflow times the time step.
// No corner becomes shallower than 0.02 m through this step. Every grid level above the bed moves
// in proportion to its height above the bed, so the vertical distribution of the grid is kept.
// Measured levels of timei are then imposed at the upstream and downstream grid lines, the metric
// rebuilt, and the inflow (and with a measured discharge the outflow) velocities rescaled so that
// the flux through the ends matches, every inflow face keeping its share of the inflow (a face
// that drew more of it as its level rose would rock the level across the inflow end). The dry
// columns of G 2, whose bed cell stays active, hold no water: they take no share of a rise, as
// the columns of a G 13 box do not. The pressure becomes hydrostatic, rho g h (N/m2) with h the
// column depth.
#include "flow2d/flow2d.h"

#include "common/arrays.h"
#include "common/constants.h"
#include "common/control.h"
#include "common/grid.h"
#include "common/log.h"
#include "common/runstate.h"
#include "common/timeseries.h"
#include "equations/equations.h"
#include "flow2d/columns.h"
#include "flow2d/steps2d.h"
#include "flow3d/flow3d.h"
#include "flow3d/surfacegrid.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <optional>
#include <vector>

namespace {

constexpr double MIN_CORNER_DEPTH = 0.02; // m
constexpr double EVEN_SHARE = 0.05;

// A column that holds water: neither blocked by a G 13 box nor a dry column of G 2 (whose bed
// cell a depth-averaged run keeps active, as it counts its columns on it).
bool wet_column(int i, int j) {
    return celltype[i][j][2] != 0 && !dry_column(i, j);
}

// Depth (m) of the water of grid point (i, j) that moves: above the bed, or above the level of
// its G 23 box, whose lines stay where the grid laid them.
double moving_depth(int i, int j) {
    return zc[i][j][znumber] - zc[i][j][column_base(i, j)];
}

// Moves the levels of grid point (i, j) above its lowest moving level (the bed, or its G 23
// level) by the fraction `stretch` of their height above it.
void stretch_point(int i, int j, double stretch) {
    const int base = column_base(i, j);
    for (int k = base + 1; k <= znumber; k++) {
        zc[i][j][k] += (zc[i][j][k] - zc[i][j][base]) * stretch;
    }
}

void column_change(int i, int j) {
    const double dh =
        column_inflow(i, j, FlowDims::DepthAveraged) / (WATER_DENSITY * planarea[i][j]) * timestep;
    // Corners: 0 (i, j), 1 (i, j-1), 2 (i-1, j), 3 (i-1, j-1).
    const int ci[4] = {i, i, i - 1, i - 1};
    const int cj[4] = {j, j - 1, j, j - 1};
    double weight[4] = {0.25, 0.25, 0.25, 0.25};
    if (dh > 0.0) {
        const double u = xvel[i][j][0];
        const double v = yvel[i][j][0];
        const double d1x = xc[i][j] - xc[i - 1][j - 1];
        const double d1y = yc[i][j] - yc[i - 1][j - 1];
        // The even share grows with the size of the cell along its diagonal; taken from the
        // plain sum of the diagonal's components it would turn negative on a grid running
        // towards -x or -y (a bend turning back), and the upstream corners would then sink
        // while the column fills.
        const double even =
            (std::fabs(d1x) + std::fabs(d1y)) * EVEN_SHARE * (std::fabs(u) + std::fabs(v)) + 1e-10;
        const double depth = 2.0 * halfdz[i][j][0];
        const double froude2 = depth > 0.0 ? (u * u + v * v) / (GRAVITY * depth) : 0.0;
        corner_shares(i, j, u, v, even, froude2, weight);
    }
    // Corners on the edge of the grid or beside a blocked column hold the water of fewer
    // columns and take a larger weight, so that the volume of every column changes by exactly
    // its net inflow times the time step.
    conserving_weights(i, j, wet_column, weight);
    for (int c = 0; c < 4; c++) {
        const double depth = moving_depth(ci[c], cj[c]);
        double w = weight[c];
        if (dh * w + depth < MIN_CORNER_DEPTH) {
            w = (MIN_CORNER_DEPTH - depth) / (dh + 1e-50);
        }
        // A point without depth has no levels to stretch.
        if (depth > 0.0) {
            stretch_point(ci[c], cj[c], w * dh / depth);
        }
    }
}

// Rise (m) of the water that column (i, j) stores in the time step: under F 36 1 what its
// face fluxes bring, under F 36 2 what its pressure correction raised it by (the two agree once
// the inner iterations have balanced the step).
double stored_rise(int i, int j) {
    if (surface_by_continuity()) {
        return column_inflow(i, j, FlowDims::DepthAveraged) / (WATER_DENSITY * planarea[i][j]) *
               timestep;
    }
    return levelrise2d[i][j];
}

// Moves every grid point by the mean of the rises of the wet columns around it (the water
// each column stored in the step), each weighted with the plan area it holds of the point (a
// quarter of the column). The volume under the points, each counted with the plan area it
// holds, then grows by the plan area times the rise summed over the columns: the reach holds
// exactly the water its faces brought. The points are thereby the smoothed picture of the column
// levels plus the detail the grid of the start held beyond that picture, which stays as it was:
// - no pattern of the points that the columns do not see (a saw-tooth of the points along a
//   grid line, which leaves every column's mean where it is) is fed: where the points took
//   unequal shares of a column's rise (downstream first in fast flow), every pair of neighbours
//   that rose and fell in turn fed such a saw-tooth, and it grew until the surface broke up;
// - the points of a steady surface stay where they are: a grid laid afresh from the column
//   levels alone would move them by the curvature of its drawdowns (12 mm at a bend of the
//   meander on 50 m cells within 40 steps);
// - nor does the grid feed back on itself: points moved to close what the grid of a column
//   lags its water (the column's level in its pressure under F 36 1) would chase, beside a
//   blocked box and along the banks, a saw-tooth the columns do not see.
// The grid of a column so lags its water by the smoothing of its level, which does not grow.
void move_points_by_storage() {
    const int X = xnumber;
    const int Y = ynumber;
    // Rise of every wet column in the step (m).
    std::vector<double> levels(static_cast<std::size_t>((X + 2) * (Y + 2)), 0.0);
    const auto at = [Y](int i, int j) { return static_cast<std::size_t>(i * (Y + 2) + j); };
    for (int i = 2; i <= X; i++) {
        for (int j = 2; j <= Y; j++) {
            levels[at(i, j)] = stored_rise(i, j);
        }
    }
    const auto area = [](int i, int j) { return planarea[i][j]; };
    const auto rise = [&levels, &at](int i, int j) { return levels[at(i, j)]; };
    for (int p = 1; p <= X; p++) {
        for (int q = 1; q <= Y; q++) {
            const std::optional<double> pointrise = point_rise(p, q, wet_column, area, rise);
            const double depth = moving_depth(p, q);
            if (!pointrise || !(depth > 0.0)) {
                continue;
            }
            const double moved = std::max(*pointrise, MIN_CORNER_DEPTH - depth);
            stretch_point(p, q, moved / depth);
        }
    }
    // The pressure of the columns carries their new level: the depth (F 36 1) or the level
    // relative to the datum of the pressure (F 36 2).
    for (int i = 2; i <= X; i++) {
        for (int j = 2; j <= Y; j++) {
            if (wet_column(i, j)) {
                pressure[i][j][0] =
                    pressureold2d[i][j] + WATER_DENSITY * GRAVITY * stored_rise(i, j);
            }
        }
    }
}

void scale_section(int i, double ratio) {
    for (int j = 2; j <= ynumber; j++) {
        xvel[i][j][0] *= ratio;
        yvel[i][j][0] *= ratio;
    }
}

// A ratio of fluxes that is not a finite number (no flow through the end) changes nothing.
double safe_ratio(double wanted, double present) {
    const double ratio = wanted / present;
    return std::isfinite(ratio) ? ratio : 1.0;
}

} // namespace

void damp_level_modes2d() {
    damp_unseen_level_modes(
        wet_column, [](int p, int q) { return moving_depth(p, q) - MIN_CORNER_DEPTH; },
        [](int p, int q, double dz) {
            const double depth = moving_depth(p, q);
            if (depth > 0.0) {
                stretch_point(p, q, dz / depth);
            }
        });
}

void waterlevel2d() {
    require_boogie();
    if (bedchangestep == 0 && (surface_by_continuity() || level_storage2d())) {
        simtime += timestep;
    }
    // The levels of the series at the time the step closes, interpolated between its rows as
    // in the 3D update (the next row's level would hold the end at it a whole interval early).
    double heldlevel = 0.0; // m
    const bool levelheld =
        series_rows() && series_level(timeilevel2, series_row(simtime, RowKind::flow), heldlevel);
    if (levelheld) {
        hold_outflow_faces(heldlevel, FlowDims::DepthAveraged);
    }
    if (level_storage2d()) {
        move_points_by_storage();
    } else {
        for (int i = 2; i <= xnumber; i++) {
            for (int j = 2; j <= ynumber; j++) {
                if (wet_column(i, j)) {
                    column_change(i, j);
                }
            }
        }
    }
    // Before the ends are held, as in the 3D update.
    damp_level_modes2d();
    if (series_rows()) {
        const SeriesRow row = series_row(simtime, RowKind::flow);
        double level = 0.0; // m
        if (series_level(timeilevel1, row, level)) {
            for (int j = 1; j <= ynumber; j++) {
                hold_end_level(1, j, level, MIN_CORNER_DEPTH, FlowDims::DepthAveraged);
            }
        }
        if (levelheld) {
            hold_outflow_level(heldlevel, MIN_CORNER_DEPTH, FlowDims::DepthAveraged);
        }
    }
    const double stepoutflow =
        levelheld ? section_flux(xnumber, FlowDims::DepthAveraged) : 0.0; // kg/s
    const double fluxbefore = section_flux(1, FlowDims::DepthAveraged);
    flowroutines.metric();
    flowroutines.multiblock_setup();
    require_boogie();
    const double fluxin = end_discharge(1, 1, FlowDims::DepthAveraged);
    const double fluxout = end_discharge(xnumber, xnumber + 1, FlowDims::DepthAveraged);
    double ratio = safe_ratio(fluxbefore, fluxin);
    // Up to the first time of the series' discharges the ends keep the discharge they carry, as
    // in the 3D update: rows of water quality before it govern no discharge. After it both ends
    // take the discharges of the series at the end of the step, interpolated between its rows as
    // at the start of every step (series_end_discharges): the next row's discharge would run the
    // hydrograph ahead by up to a row's interval.
    double qin = 0.0; // m3/s
    if (series_discharge_at(simtime, 0, qin)) {
        ratio = safe_ratio(WATER_DENSITY * qin, fluxin);
    }
    keep_inflow_shares(ratio * fluxin, FlowDims::DepthAveraged);
    // The outflow passes through the ghosts beyond the last cross-section, so the discharge of
    // the series goes on them (as in the 3D update), and the last columns take the same factor.
    // Laid on the columns alone, it was gone with the next step's momentum, and under a series
    // outflow above the inflow the columns were scaled up step after step until the outlet ran
    // away. A held outflow level is the one condition the outflow end takes: the discharge of
    // the series is then not laid as well.
    if (const std::optional<double> outfactor =
            levelheld ? std::nullopt : lay_series_outflow(simtime, FlowDims::DepthAveraged)) {
        ratio = *outfactor;
        scale_section(xnumber, ratio);
    }
    boogie_printf("Inflow ratio change for outflow = %lf\n", ratio);
    boogie_printf("Flux1o = %e, Flux1 = %e, Flux2 = %e\n", fluxbefore, fluxin,
                  levelheld ? stepoutflow : fluxout);
    GridChanged = 1;

    flowroutines.sbound();
    flowroutines.rhiechow();
    for (int i = 2; i <= xnumber && !level_storage2d(); i++) {
        for (int j = 2; j <= ynumber; j++) {
            pressure[i][j][0] = 2.0 * WATER_DENSITY * GRAVITY * halfdz[i][j][0];
        }
    }

    require_boogie();
    FILE* surflog = std::fopen("surflog", IterCount == 1 ? "w" : "a");
    if (surflog == nullptr) {
        boogie_printf("Cannot open file 'surflog'\n");
        noruk_exit(ExitStatus::file_access);
    }
    const int middle = xnumber / 2;
    for (int j = 1; j <= ynumber; j++) {
        std::fprintf(surflog, "WL(%d,%d) = %e\n", middle, j, zc[middle][j][znumber]);
    }
    const int centre = ynumber / 2;
    for (int i = 1; i <= xnumber; i++) {
        std::fprintf(surflog, "WL(%d,%d) = %e\n", i, centre, zc[i][centre][znumber]);
    }
    std::fclose(surflog);
}
