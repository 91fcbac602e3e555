// Water-level update by cell continuity (F 36 = 1).
//
// Kinematic condition of the free surface, integrated over one time step: the net mass inflow
// Qn (kg/s) into a water column through the sides of its cells raises the water over the column
// by
//     dh = dt Qn / (rho A)                                  (A the plan area of the column, m2),
// explicit in time (first order). The rise of a cell is shared among the grid columns at its
// four corners with weights that sum to one: equal shares in slow flow, upwind-leaning shares
// in fast flow (the corners the velocity points at take more), so that a disturbance travels
// downstream where the Froude number says it cannot travel upstream. Columns that fewer cells
// share (on the banks, at the ends, beside blocked cells) take larger weights, so that the water
// volume changes by exactly the net inflow times the time step. A corner keeps at least
// F 108 of water above its base, and in slow flow the surface slope between neighbouring grid
// points is limited (F 57).
//
// The inflow end line moves with the columns of the first cross-section like every other grid
// line, so that every step stores in the reach what its boundary faces passed; a time-series
// level may hold it. The inflow keeps its discharge (that of the time series when it gives one)
// whatever the level of the inflow end, and each inflow face its share of it; a time-series outflow
// discharge rescales the outflow, unless the series holds the outflow level: the end columns then
// keep the held level and the rest of their inflow leaves through the outflow face
// (hold_outflow_faces). The routine rebuilds the grid metric, the boundary set-up and the face
// fluxes itself.
#include "flow3d/flow3d.h"

#include "common/arrays.h"
#include "common/columns.h"
#include "common/constants.h"
#include "common/control.h"
#include "common/grid.h"
#include "common/log.h"
#include "common/runstate.h"
#include "common/timeseries.h"
#include "equations/equations.h"
#include "equations/facecoupling.h"
#include "flow3d/surfacegrid.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>
#include <string>
#include <vector>

namespace {

// Minimum water depth at the outflow end: a share of the mean half cell length along the
// middle grid line, m.
constexpr double OUTFLOW_DEPTH_SHARE = 0.01;
// Least offset of the upwind shares (corner_shares), m2/s.
constexpr double OFFSET_FLOOR = 1e-10;
// Froude number squared below which the slope limit acts.
constexpr double SLOPE_FROUDE2 = 0.5;
constexpr double SLOPE_LIMIT_MIN = 1e-10;
// Guards of the quotients: a net inflow (kg/s) and a level change (m).
constexpr double INFLOW_GUARD = 1e-10;
constexpr double RISE_GUARD = 1e-50;

// The four corner grid points of cell (i, j): A (i, j), B (i, j-1), C (i-1, j), D (i-1, j-1).
constexpr int CORNERS = 4;
enum Corner { A = 0, B = 1, C = 2, D = 3 };

struct CellCorners {
    int i[CORNERS];
    int j[CORNERS];
    int base[CORNERS];     // level below which the column does not move (0: the bed level)
    double water[CORNERS]; // water above the base, m
    double weight[CORNERS];
    double correction[CORNERS]; // slope-limit corrections of the top, m
};

CellCorners corners_of(int i, int j) {
    CellCorners corners{};
    const int ci[CORNERS] = {i, i, i - 1, i - 1};
    const int cj[CORNERS] = {j, j - 1, j, j - 1};
    for (int x = 0; x < CORNERS; x++) {
        corners.i[x] = ci[x];
        corners.j[x] = cj[x];
    }
    return corners;
}

// Base level of the column of grid point (p, q): the highest level carrying a wall face below
// one of the four cells around the point (a roof over a cell or the bed), 0 without one.
int corner_base(int p, int q) {
    if (surfaceopt3 == 1) {
        return 1;
    }
    for (int level = znumber; level >= 2; level--) {
        for (int ci = p; ci <= p + 1; ci++) {
            for (int cj = q; cj <= q + 1; cj++) {
                if (wallflagk[ci][cj][level] == 1) {
                    return level - 1;
                }
            }
        }
    }
    return 0;
}

// Level of grid point (p, q) above which its levels move with the water: its corner base, and
// a box of G 23 holds its levels up to its own, so only the lines above it stretch.
int moving_base(int p, int q) {
    return CellvalueNo > 0 ? std::max(corner_base(p, q), column_base(p, q)) : corner_base(p, q);
}

// Froude number squared of the water column of cell (i, j) above its lowest wall, with the
// mean speed squared of its cells: U^2 / (g h).
double column_froude2(int i, int j) {
    int lowest = znumber;
    while (!(lowest == 1 || celltype[i][j][lowest - 1] == 0 || wallflagk[i][j][lowest] == 1)) {
        lowest--;
    }
    double speed2 = 0.0;
    double halfdepth = 0.0;
    for (int k = lowest; k <= znumber; k++) {
        speed2 += xvel[i][j][k] * xvel[i][j][k] + yvel[i][j][k] * yvel[i][j][k];
        halfdepth += halfdz[i][j][k];
    }
    const int cells = znumber - lowest + 1;
    const double denominator = cells * 2.0 * GRAVITY * halfdepth;
    return denominator > 0.0 ? speed2 / denominator : 0.0;
}

// Shares of the four corners in the rise of the water surface over cell (i, j); returns the Froude
// number squared that the slope limit reads (0 with equal shares by choice).
double surface_rise_weights(int i, int j, CellCorners& corners) {
    double* w = corners.weight;
    if (surfaceopt4 != 1) {
        std::fill(w, w + CORNERS, 0.25);
        return 0.0;
    }
    const int top = znumber;
    const double u = xvel[i][j][top];
    const double v = yvel[i][j][top];
    const double d1x = xc[i][j] - xc[i - 1][j - 1];
    const double d1y = yc[i][j] - yc[i - 1][j - 1];
    // Offset of the shares: speed times a cell length, whatever the orientation of the grid.
    const double offset =
        (std::fabs(u) + std::fabs(v)) * surfacecoef5 * (std::fabs(d1x) + std::fabs(d1y)) +
        OFFSET_FLOOR;
    const double froude2 = column_froude2(i, j);
    corner_shares(i, j, u, v, offset, froude2, w);
    return froude2;
}

// Columns shared by fewer cells take larger weights, the plan area of the cell over the area
// the corner holds (conserving_weights): the bank lines, the end lines and the corners beside a
// blocked cell. F 58 sixth and seventh values scale the weights of the bank corners and of the
// corners beside a blocked neighbour cell by half their value (2 by default: the conserving
// weights as they are). Then each corner keeps at least F 108 of water above its base.
void boundary_weights(int i, int j, double rise, CellCorners& corners) {
    double* w = corners.weight;
    const int X = xnumber;
    const int Y = ynumber;
    const int top = znumber;
    conserving_weights(
        i, j, [top](int p, int q) { return celltype[p][q][top] != 0; }, w);
    const double c6 = 0.5 * surfacecoef6;
    const double c7 = 0.5 * surfacecoef7;
    if (j == 2) {
        w[D] *= c6;
        w[B] *= c6;
    }
    if (j == Y) {
        w[A] *= c6;
        w[C] *= c6;
    }
    if (i < X && celltype[i + 1][j][top] == 0) {
        w[A] *= c7;
        w[B] *= c7;
    }
    if (i > 2 && celltype[i - 1][j][top] == 0) {
        w[D] *= c7;
        w[C] *= c7;
    }
    if (j < Y && celltype[i][j + 1][top] == 0) {
        w[A] *= c7;
        w[C] *= c7;
    }
    if (j > 2 && celltype[i][j - 1][top] == 0) {
        w[D] *= c7;
        w[B] *= c7;
    }
    for (int x = 0; x < CORNERS; x++) {
        if (corners.water[x] + rise * w[x] < F108value) {
            w[x] = (F108value - corners.water[x]) / (rise + RISE_GUARD);
        }
    }
}

// F 57: in slow flow the surface between two neighbouring corners may rise by at most the
// given slope times their distance; the excess is split equally between the two.
void slope_limit(int i, int j, double rise, CellCorners& corners) {
    struct Pair {
        int p, q;
        double length; // m
    };
    const Pair pairs[] = {{A, C, gridlengthi[i][j]},
                          {B, D, gridlengthi[i][j - 1]},
                          {A, B, gridlengthj[i][j]},
                          {C, D, gridlengthj[i - 1][j]}};
    const int top = znumber;
    const double* w = corners.weight;
    double* e = corners.correction;
    for (const Pair& pair : pairs) {
        const double limit = surfacelevelF57 * pair.length;
        const double step = (zc[corners.i[pair.p]][corners.j[pair.p]][top] -
                             zc[corners.i[pair.q]][corners.j[pair.q]][top]) +
                            (w[pair.p] - w[pair.q]) * rise;
        if (std::fabs(step) > limit) {
            const double excess = step > 0.0 ? step - limit : step + limit;
            e[pair.p] -= excess / 2.0;
            e[pair.q] += excess / 2.0;
        }
    }
}

// The column of a corner moves its top by move (m), the levels above its base in proportion;
// a column without water above the base spreads the move evenly.
void move_corner(int p, int q, int base, double water, double move) {
    double* z = zc[p][q];
    const int top = znumber;
    for (int k = base + 1; k <= top; k++) {
        z[k] += water > FLAT_COLUMN ? (z[k] - z[base]) * move / water
                                    : move * (k - base) / (top - base);
    }
}

// Net mass inflow (kg/s) into top cell (i, j) through its four sides and its lower face.
double top_inflow(int i, int j) {
    const int top = znumber;
    return flow1[i - 1][j][top] - flow1[i][j][top] + flow2[i][j - 1][top] - flow2[i][j][top] +
           flow3[i][j][top - 1];
}

void continuity_cell(int i, int j) {
    const int top = znumber;
    const double inflow = top_inflow(i, j);
    // The surface rises with the net inflow of the whole column: a pressure correction stopped
    // after the inner iterations of a step leaves the lower cells out of balance, and their
    // water would pass no face the top cell sees.
    const double speed =
        column_inflow(i, j, FlowDims::ThreeD) / (WATER_DENSITY * planarea[i][j]); // m/s
    if (surfacecoef8 != 0.0) {
        // The top-cell vertical velocity relaxes towards the surface speed.
        const double share = std::fabs(flow3[i][j][top - 1]) / (inflow + INFLOW_GUARD);
        zvel[i][j][top] =
            share * speed * surfacecoef8 + (1.0 - share * surfacecoef8) * zvel[i][j][top];
    }
    const double rise = timestep * speed;

    CellCorners corners = corners_of(i, j);
    for (int x = 0; x < CORNERS; x++) {
        const int p = corners.i[x];
        const int q = corners.j[x];
        corners.base[x] = moving_base(p, q);
        corners.water[x] = zc[p][q][top] - zc[p][q][corners.base[x]];
    }
    const double froude2 = surface_rise_weights(i, j, corners);
    boundary_weights(i, j, rise, corners);
    if (surfacelevelF57 > SLOPE_LIMIT_MIN && i > 2 && i < xnumber - 1 && froude2 < SLOPE_FROUDE2) {
        slope_limit(i, j, rise, corners);
    }
    for (int x = 0; x < CORNERS; x++) {
        move_corner(corners.i[x], corners.j[x], corners.base[x], corners.water[x],
                    rise * corners.weight[x] + corners.correction[x]);
    }
}

// Which end levels the series holds.
struct HeldEnds {
    bool inflow = false;
    bool outflow = false;
};

HeldEnds impose_series_levels(double mindepth) {
    const SeriesRow row = series_row(simtime, RowKind::flow);
    HeldEnds held;
    double level = 0.0;
    if (F107switch == 0 && series_level(timeilevel1, row, level)) {
        for (int j = 1; j <= ynumber; j++) {
            hold_end_level(1, j, level, mindepth, FlowDims::ThreeD);
        }
        held.inflow = true;
    }
    if (series_level(timeilevel2, row, level)) {
        hold_outflow_level(level, mindepth, FlowDims::ThreeD);
        held.outflow = true;
    }
    return held;
}

void scale_velocities(int i, double factor) {
    for (int j = 2; j <= ynumber; j++) {
        for (int k = 2; k <= znumber; k++) {
            xvel[i][j][k] *= factor;
            yvel[i][j][k] *= factor;
        }
    }
}

// Factor of the end velocities from the discharge of the time series at the end of the step
// (series_discharge_at); false when the series gives none (or the new face carries nothing
// to scale).
bool series_factor(int column, double newflux, double& factor) {
    double discharge = 0.0; // m3/s
    if (std::fabs(newflux) <= NO_DISCHARGE || !series_discharge_at(simtime, column, discharge)) {
        return false;
    }
    factor = WATER_DENSITY * discharge / newflux;
    return true;
}

// Plan distance (m) between grid points (p1, q1) and (p2, q2).
double gridlength(int p1, int q1, int p2, int q2) {
    return std::hypot(xc[p2][q2] - xc[p1][q1], yc[p2][q2] - yc[p1][q1]);
}

// Before the grid moves: the level of every cell centre, in the order i, j, k, and the grid's
// level of every column, in the order i, j (m).
struct GridLevels {
    std::vector<double> centres;
    std::vector<double> columns;
};

GridLevels grid_levels() {
    GridLevels levels;
    levels.centres = cell_centre_levels();
    levels.columns.reserve(static_cast<std::size_t>(xnumber - 1) * (ynumber - 1));
    for (int i = 2; i <= xnumber; i++) {
        for (int j = 2; j <= ynumber; j++) {
            levels.columns.push_back(grid_level(i, j));
        }
    }
    return levels;
}

// The pressure of a column whose level was part of the step's correction holds the weight of
// the water up to the level of the water the column holds, the grid's level at the start of
// the step plus the rise it stored. The grid then moves: each point takes the mean of the rises
// of the columns around it, and the cells stretch between the bed and the new surface, so every
// cell centre moves by a share of that. Each cell keeps its departure from the hydrostatic
// pressure of the water its column holds: its pressure changes by rho g times the fall of its
// centre. Left at the pressure of the step, the cells of a column that rose would hold more
// weight than the water above their new centres.
//
// The pressure follows the water of the column, not the grid's picture of it. The grid level of
// a column, the mean of its four points, is a smoothing of the columns' levels (a point holds
// the rises of up to four columns), and where a point has fewer columns (along the banks and at
// the ends) the picture departs from the water by a share of the difference of its columns'
// rises. A pressure laid to that picture at every step told the column a level other than its
// water's; the flow moved water to close the difference, each move was handed to the points
// again, and the part of the points' levels that alternates from point to point, which no
// column's mean sees, took it up and grew: on the floodplains of the meander the points
// alternated by 6 cm across the reach, the bank line 9 cm below the points beside it, within
// one flood.
//
// A level the series holds at an end is a condition on the grid there: the end line and the
// line next to it are moved to it after the step, by what the held level lets in or out, which
// the correction of the step did not know. The columns between those lines take the level of
// the grid, the condition. The rises are spent.
void follow_moved_grid(const GridLevels& before, HeldEnds held) {
    follow_cell_centres(before.centres);
    std::size_t c = 0;
    for (int i = 2; i <= xnumber; i++) {
        const bool heldcolumn = (held.inflow && i <= 3) || (held.outflow && i >= xnumber - 1);
        for (int j = 2; j <= ynumber; j++) {
            // What the grid's level of the column has moved beyond the water it stored, m.
            const double gridrise = grid_level(i, j) - before.columns[c];
            const double beyond = heldcolumn ? gridrise - levelrise2d[i][j] : 0.0;
            c++;
            // The gap of the water above the grid's level of the column grows by the water the
            // column gained by continuity in the step (what its faces passed, the rise the grid
            // handed to its points) less the rise of the grid's level of it. It is kept apart
            // from the pressure, whose top cell also carries its departure from the hydrostatic
            // pressure. A held column takes the level of the grid and keeps its gap.
            if (!heldcolumn && celltype[i][j][znumber] != 0) {
                const double gained = timestep * column_inflow(i, j, FlowDims::ThreeD) /
                                      (WATER_DENSITY * planarea[i][j]); // m
                levelgap2d[i][j] += gained - gridrise;
            }
            for (int k = 2; k <= znumber; k++) {
                pressure[i][j][k] += WATER_DENSITY * GRAVITY * beyond;
            }
            levelrise2d[i][j] = 0.0;
        }
    }
}

} // namespace

std::vector<double> cell_centre_levels() {
    std::vector<double> centres;
    centres.reserve(static_cast<std::size_t>(xnumber - 1) * (ynumber - 1) * (znumber - 1));
    for (int i = 2; i <= xnumber; i++) {
        for (int j = 2; j <= ynumber; j++) {
            for (int k = 2; k <= znumber; k++) {
                centres.push_back(cell_centre_level(i, j, k));
            }
        }
    }
    return centres;
}

void follow_cell_centres(const std::vector<double>& before) {
    std::size_t n = 0;
    for (int i = 2; i <= xnumber; i++) {
        for (int j = 2; j <= ynumber; j++) {
            for (int k = 2; k <= znumber; k++) {
                const double fall = before[n++] - cell_centre_level(i, j, k); // m
                pressure[i][j][k] += WATER_DENSITY * GRAVITY * fall;
            }
        }
    }
}

// The longest step the level holds in. With the level in the pressure correction of its step
// (implicit in time) the columns' levels stay bounded whatever the step, but the grid points,
// which take the rises of the columns around them, can swing from point to point once a
// surface wave crosses several columns in a step, a pattern no column's level sees. Measured
// in surface waves crossing a column, c dt sqrt(1/dx^2 + 1/dy^2) with c = sqrt(g h): the
// example channel (columns of 1 x 0.5 m, 1 m deep, one crossing in 0.143 s) holds at 3.5 to 7
// crossings and its points swing at 14; the reduced meander reach (one crossing in 0.98 s,
// its narrow columns on the side slopes) holds at 5, a reach of two tighter bends (1.14 s) at
// 4.4, the example meander (0.57 s) at 8.8 crossings. Moved explicitly after the step, the
// level ran away beyond one to two crossings. The bound of 3.5 crossings holds on every grid
// measured with the column solver (K 10 C), which balances each column's water in every sweep.
constexpr double WAVE_SHARE = 3.5;

// The point solver leaves a share eps of a column's imbalance unsolved, and each column keeps
// the water its faces passed beyond the rise the correction stored. The face damping drives
// that water out at K times the column's storage, so that it changes by (1 - eps K) per step:
// it holds while eps K < 2 and swings with a growing sign beyond. For a plane pattern of the
// columns with neighbour factor cos(theta) (1 for a long wave, -1 for one alternating column by
// column) K = (1 - cos(theta)) C / S, C the p' coefficients of the column's faces, dt A / L
// each, and S = A / (g dt) its storage: C / S = 2 (c dt)^2 (1/dx^2 + 1/dy^2), twice the square
// of the surface-wave crossings of the column. eps is found by running the point sweeps
// themselves on the column: its cells coupled along k, the neighbours across the side faces at
// the values of the last sweep times cos(theta) (a sweep along i and j reaches them a row
// later), the top cell with the storage S, the imbalance shared out by the cells' heights, the
// exact rise that of the column solved whole. eps grows with the step (the storage shrinks)
// and with the cells' width over their height (a sweep passes less between neighbouring
// columns than along k): about 0.5 for the alternating pattern on the meander reaches'
// columns of 6 x 35 m and 0.7 m high, 0.005 on the channel's columns of 1 x 0.5 m and 0.2 m,
// whose longer waves (theta about pi/4, eps 0.1) set the bound there. With two calls of two
// sweeps (K 4 p 2, F 59 2) the bound is about one crossing on the meander reaches (0.976 s on
// the reduced one, 1.16 s on three bends of 80 m) and 2.9 on the channel (0.423 s), where 3.5
// stood for every solver. Measured over
// 120 s of a flood with 3 and 5 inner iterations, the steps that held and ran away: reduced
// meander 1 s held, 1.25 s ran away (eps K 2.1 and 3.4); three bends of 80 m 1.25 s held,
// 1.5 s ran away (2.4, 3.5); channel 0.6 s held, 0.8 s ran away (4.3, 7.9). The model leaves
// out the coupling of the sweeps across columns and the later inner iterations, both of which
// damp, so its bound is a safe one.
constexpr double SWEEP_GROWTH_BOUND = 2.0;
constexpr int SWEEP_MODES = 16; // patterns theta = m pi / 16, m = 1..16

// The shape of one column for the sweep model: its lengths along and across the grid, m, and
// the heights and centre levels of its cells, bottom up, m; with the model's scratch, sized
// once per column, since the model runs some thousand times for each.
struct ColumnShape {
    double dx = 0.0, dy = 0.0;
    std::vector<double> heights, centres;
    std::vector<double> across, below, centre, imbalance, ratio, exact, swept, last;
    void size_scratch() {
        const std::size_t cells = heights.size();
        for (std::vector<double>* scratch :
             {&across, &centre, &imbalance, &ratio, &exact, &swept, &last}) {
            scratch->assign(cells, 0.0);
        }
        below.assign(cells + 1, 0.0);
    }
};

// The share of the stored rise of the column that the point sweeps (passes: forward and
// backward passes along k) leave unsolved for the pattern with neighbour factor cosmode, at
// the step (s). The exact rise comes from the column solved whole along k (Thomas algorithm).
double point_sweep_share(ColumnShape& column, double step, double cosmode, int passes) {
    const std::size_t cells = column.heights.size();
    const double plan = column.dx * column.dy; // m2
    const double depth = column.centres.back() + 0.5 * column.heights.back();
    std::vector<double>& across = column.across;
    std::vector<double>& below = column.below;
    std::vector<double>& centre = column.centre;
    std::vector<double>& imbalance = column.imbalance;
    for (std::size_t k = 0; k < cells; k++) {
        // The four side faces of the cell, dt A / L each.
        across[k] =
            2.0 * step * column.heights[k] * (column.dy / column.dx + column.dx / column.dy);
        imbalance[k] = column.heights[k] / depth;
    }
    for (std::size_t k = 1; k < cells; k++) {
        below[k] = step * plan / (column.centres[k] - column.centres[k - 1]);
    }
    for (std::size_t k = 0; k < cells; k++) {
        centre[k] = across[k] + below[k] + below[k + 1];
    }
    centre[cells - 1] += plan / (GRAVITY * step); // storage of the level
    // Exact: centre - cosmode * across on the diagonal, the cells above and below off it.
    std::vector<double>& ratio = column.ratio;
    std::vector<double>& exact = column.exact;
    double pivot = centre[0] - cosmode * across[0];
    ratio[0] = cells > 1 ? -below[1] / pivot : 0.0;
    exact[0] = imbalance[0] / pivot;
    for (std::size_t k = 1; k < cells; k++) {
        pivot = centre[k] - cosmode * across[k] + below[k] * ratio[k - 1];
        ratio[k] = k + 1 < cells ? -below[k + 1] / pivot : 0.0;
        exact[k] = (imbalance[k] + below[k] * exact[k - 1]) / pivot;
    }
    for (std::size_t k = cells - 1; k-- > 0;) {
        exact[k] -= ratio[k] * exact[k + 1];
    }
    std::vector<double>& swept = column.swept;
    std::vector<double>& last = column.last;
    std::fill(swept.begin(), swept.end(), 0.0);
    for (int pass = 0; pass < passes; pass++) {
        last = swept;
        for (std::size_t n = 0; n < cells; n++) {
            const std::size_t k = pass % 2 == 0 ? n : cells - 1 - n;
            double sum = imbalance[k] + cosmode * across[k] * last[k];
            if (k > 0) {
                sum += below[k] * swept[k - 1];
            }
            if (k + 1 < cells) {
                sum += below[k + 1] * swept[k + 1];
            }
            swept[k] = sum / centre[k];
        }
    }
    return 1.0 - swept[cells - 1] / exact[cells - 1];
}

// How often a surface wave, sqrt(g depth), crosses a column of dx by dy (m) in a step (s).
double wave_crossings(double depth, double dx, double dy, double step) {
    return std::sqrt(GRAVITY * depth) * step * std::sqrt(1.0 / (dx * dx) + 1.0 / (dy * dy));
}

// The largest eps K over the patterns at the step.
double sweep_growth(ColumnShape& column, double step, double depth, int passes) {
    const double crossings = wave_crossings(depth, column.dx, column.dy, step);
    double growth = 0.0;
    for (int m = 1; m <= SWEEP_MODES; m++) {
        const double cosmode = std::cos(m * std::numbers::pi / SWEEP_MODES);
        const double share = point_sweep_share(column, step, cosmode, passes);
        growth = std::max(growth, share * (1.0 - cosmode) * 2.0 * crossings * crossings);
    }
    return growth;
}

// The longest step below ceiling (s) at which the point sweeps hold the column's water.
double point_sweep_step(ColumnShape& column, double depth, double ceiling, int passes) {
    if (!(sweep_growth(column, ceiling, depth, passes) > SWEEP_GROWTH_BOUND)) {
        return ceiling;
    }
    double held = 0.0;
    double lost = ceiling;
    for (int halving = 0; halving < 40; halving++) {
        const double step = 0.5 * (held + lost);
        (sweep_growth(column, step, depth, passes) > SWEEP_GROWTH_BOUND ? lost : held) = step;
    }
    return held;
}

LevelStepLimit level_step_limit() {
    LevelStepLimit limit;
    const int top = znumber;
    // Forward and backward pass of each sweep, F 59 sweeps in each of the K 4 calls of p'.
    const int passes = 2 * std::max(gssweeps, 1) * std::max(nsweeps[EQ_PCORR], 1);
    ColumnShape column;
    for (int i = 2; i <= xnumber; i++) {
        for (int j = 2; j <= ynumber; j++) {
            if (celltype[i][j][top] == 0) {
                continue;
            }
            double depth = 0.0;
            for (int p = i - 1; p <= i; p++) {
                for (int q = j - 1; q <= j; q++) {
                    depth += 0.25 * (zc[p][q][top] - zc[p][q][1]);
                }
            }
            if (depth <= FLAT_COLUMN) {
                continue;
            }
            const double dx =
                0.5 * (gridlength(i - 1, j - 1, i, j - 1) + gridlength(i - 1, j, i, j));
            const double dy =
                0.5 * (gridlength(i - 1, j - 1, i - 1, j) + gridlength(i, j - 1, i, j));
            if (!(dx > 0.0 && dy > 0.0)) {
                continue;
            }
            const double bypoints = WAVE_SHARE / wave_crossings(depth, dx, dy, 1.0);
            limit.gridstep = std::min(limit.gridstep, bypoints);
            double step = bypoints;
            if (point_gauss_seidel()) {
                column.dx = dx;
                column.dy = dy;
                column.heights.clear();
                column.centres.clear();
                for (int k = 2; k <= top; k++) {
                    const double bottom = corner_mean(i, j, k - 1) - corner_mean(i, j, 1);
                    const double height = corner_mean(i, j, k) - corner_mean(i, j, k - 1);
                    column.heights.push_back(height);
                    column.centres.push_back(bottom + 0.5 * height);
                }
                // A column with a cell of no height (a grid line on the bed) has no coupling
                // along k to model; its bound stays that of the grid points.
                if (*std::min_element(column.heights.begin(), column.heights.end()) > 0.0) {
                    column.size_scratch();
                    // Only a column whose sweeps lose its water below the shortest step found
                    // so far can set the limit: the others are settled by one trial.
                    step = point_sweep_step(column, depth, std::min(bypoints, limit.step), passes);
                }
            }
            if (step < limit.step) {
                limit = {step, i, j, dx, dy, depth, step < bypoints, limit.gridstep};
            }
        }
    }
    return limit;
}

// The limit rounded down to the given significant digits, so that a step the notice names is
// itself below the limit (0.4998 s reads 0.499 s, and the step to take 0.49 s, not 0.5 s).
double stated_step(double limit, int digits) {
    const double unit = std::pow(10.0, std::floor(std::log10(limit)) + 1.0 - digits);
    return std::floor(limit / unit) * unit;
}

// Each column keeps the water its faces passed beyond what the grid's level shows, and the
// face damping reads it; a single inner iteration ends the step with the pressure correction
// short of convergence, so the water the faces pass and the rise the correction stored part
// (by three times on the example channel's bank columns at steps of 0.4 s), and that share
// swings from step to step. Three inner iterations, or more solver sweeps of the pressure
// correction, let the two agree; so does the column solver (K 10 C), which balances every
// column's own water exactly in each sweep (one inner iteration holds on the example channel
// at 0.4 to 1 s, where the point solver runs away within 10 s).
constexpr int LEVEL_INNER_ITERATIONS = 3;

namespace {
// The bound of the run under way, taken on the grid it started from: when its surface runs
// away, the grid it stops on no longer tells the step the reach needs.
LevelStepLimit run_level_limit;
} // namespace

void report_level_step_limit() {
    run_level_limit = LevelStepLimit{};
    if (!surface_by_continuity() || !(timestep > 0.0)) {
        return;
    }
    if (run_is_transient() && InnerIter < LEVEL_INNER_ITERATIONS && !column_gauss_seidel()) {
        notice("F 36 1: %d inner iteration%s per time step (F 33) leave%s the pressure correction "
               "of a step short of the water its faces passed; the columns' levels may swing "
               "from step to step: take %d inner iterations or more, or the column solver "
               "K 10 %c",
               InnerIter, InnerIter == 1 ? "" : "s", InnerIter == 1 ? "s" : "",
               LEVEL_INNER_ITERATIONS, COLUMN_SOLVER);
    }
    const LevelStepLimit limit = level_step_limit();
    run_level_limit = limit;
    if (!(timestep > limit.step)) {
        return;
    }
    if (limit.bysweeps) {
        // The point sweeps set the bound: the column solver balances each column's water in
        // every sweep, and only the grid points' bound is left.
        const double crossings = wave_crossings(limit.depth, limit.dx, limit.dy, limit.step);
        notice("F 36 1: the time step %g s (F 33) is longer than %.3g s, the longest under which "
               "the level by continuity stays stable on this grid with the point solver (a "
               "surface wave crossing column (%d, %d), %.3g x %.3g m and %.3g m deep, %.2g times "
               "in a step drives out the water its sweeps leave unbalanced faster than they "
               "take it back); the columns' levels may swing or run away: take F 33 %g or "
               "shorter, or the column solver K 10 %c, which holds up to %.3g s",
               timestep, stated_step(limit.step, 3), limit.i, limit.j, limit.dx, limit.dy,
               limit.depth, crossings, stated_step(limit.step, 2), COLUMN_SOLVER,
               stated_step(limit.gridstep, 3));
        return;
    }
    notice("F 36 1: the time step %g s (F 33) is longer than %.3g s, the longest under which the "
           "level by continuity stays stable on this grid (a surface wave crossing column "
           "(%d, %d), %.3g x %.3g m and %.3g m deep, %g times in a step); the grid points' levels "
           "may swing or run away: take F 33 %g or shorter",
           timestep, stated_step(limit.step, 3), limit.i, limit.j, limit.dx, limit.dy, limit.depth,
           WAVE_SHARE, stated_step(limit.step, 2));
}

std::string level_step_remedy() {
    const LevelStepLimit& limit = run_level_limit;
    if (twodim != 0 || !surface_by_continuity() || !run_is_transient() ||
        !(timestep > limit.step)) {
        return {};
    }
    char solver[40] = "";
    if (limit.bysweeps) {
        std::snprintf(solver, sizeof solver, ", or the column solver K 10 %c", COLUMN_SOLVER);
    }
    char remedy[400];
    std::snprintf(remedy, sizeof remedy,
                  "the time step %g s (F 33) is longer than %.3g s, the longest under which the "
                  "level by continuity stays stable on this grid: take F 33 %g or shorter%s, or "
                  "F 36 2, whose level follows the pressure of each step",
                  timestep, stated_step(limit.step, 3), stated_step(limit.step, 2), solver);
    return remedy;
}

void damp_level_modes3d() {
    const int top = znumber;
    const auto water = [top](int p, int q) { return zc[p][q][top] - zc[p][q][moving_base(p, q)]; };
    damp_unseen_level_modes([top](int i, int j) { return celltype[i][j][top] != 0; },
                            [&water](int p, int q) { return water(p, q) - F108value; },
                            [&water](int p, int q, double dz) {
                                move_corner(p, q, moving_base(p, q), water(p, q), dz);
                            });
}

void waterlevel3d() {
    require_boogie();
    // The face fluxes the step ended with carry the damping its next step carries on; the
    // fluxes laid on the moved grid below are not those of any step (timelevels.cpp).
    face_damping_of_step();
    const int X = xnumber;
    const int top = znumber;
    double length = 0.0;
    for (int i = 2; i <= X; i++) {
        length += halfdx[i][ynumber / 2 + 1][top];
    }
    const double mindepth = OUTFLOW_DEPTH_SHARE * length / X;
    if (bedchangestep == 0 && surface_by_continuity()) {
        simtime += timestep;
    }

    const bool series = series_rows();
    double heldlevel = 0.0; // m
    if (series && series_level(timeilevel2, series_row(simtime, RowKind::flow), heldlevel)) {
        hold_outflow_faces(heldlevel, FlowDims::ThreeD);
    }

    const bool stored = level_by_continuity_stored();
    const GridLevels before = stored ? grid_levels() : GridLevels{};
    // Cell by cell in the order of the grid: later cells see the corners already moved.
    for (int i = 2; i <= X; i++) {
        for (int j = 2; j <= ynumber; j++) {
            if (celltype[i][j][top] != 0) {
                continuity_cell(i, j);
            }
        }
    }
    // Before the ends are held: a held end line stays at its level, and holding it keeps the
    // alternating sums of the lines i (hold_end_level).
    damp_level_modes3d();

    // The inflow end line has moved with the first cross-section's columns, by the water they
    // received. A level set on it by a rule of its own (the level downstream plus the friction
    // head of the inflow velocity, as this update once did) stores water that no face brought:
    // on the meander reach 2.4 % of the inflow in the first step of a steady flow continued in
    // time, and one to two per cent in every step after it. The inflow end takes one condition,
    // its discharge; the level there follows from continuity, unless the series holds it.
    const double inflowold = section_flux(1, FlowDims::ThreeD);
    const HeldEnds heldends = series ? impose_series_levels(mindepth) : HeldEnds{};
    const bool levelheld = heldends.outflow;
    const double stepoutflow = levelheld ? section_flux(xnumber, FlowDims::ThreeD) : 0.0; // kg/s

    if (stored) {
        follow_moved_grid(before, heldends);
    }
    flowroutines.metric();
    flowroutines.multiblock_setup();
    require_boogie();
    const double inflow = end_discharge(1, 1, FlowDims::ThreeD);
    const double outflow = end_discharge(X, X + 1, FlowDims::ThreeD);
    rescale_side_ghosts(FlowDims::ThreeD);

    // The inflow keeps its discharge: the inflow velocities are given, and the face under the
    // level of the inflow end has grown or shrunk with it, so they are scaled back to the
    // discharge before the move (or to that of the time series), face by face, so that a face
    // whose level rose draws no more of the inflow than before (keep_inflow_shares). Left as
    // they were, the inflow would grow with the level of the end: more water would enter the
    // higher it stands, and the channel would fill for as long as the run lasts. The outflow
    // velocities stay
    // (the outflow then rises and falls with the level at the outflow end, which settles where
    // it carries the inflow), unless the series gives an outflow discharge.
    double factor = std::fabs(inflow) > NO_DISCHARGE ? inflowold / inflow : 1.0;
    // Up to the first time of the rows that give discharges no end velocity is rescaled here
    // (sbound then corrects the outflow); a file whose water-quality rows start earlier leaves
    // the flow as a file without them would.
    if (series_discharge_begun(simtime)) {
        // A discharge the series does not give leaves the factor as it was: the outflow then
        // follows the inflow.
        series_factor(0, inflow, factor);
        keep_inflow_shares(factor * inflow, FlowDims::ThreeD);
        // The outflow is measured through the ghosts beyond the last cross-section, so a series
        // outflow scales them with it: with a G 7 outflow, whose ghosts the outflow correction
        // leaves as they are, scaling the cross-section alone would find the same outflow at
        // every step and multiply its velocities by the same factor again and again. A held
        // outflow level is the one condition the outflow end takes in flow below the critical:
        // a series outflow discharge laid on as well would leave the reach no way to store the
        // rising water of a flood, or give it back, but through the held level, which would then
        // make or destroy it beside the outlet. Under a held level the outflow follows the
        // inflow's factor, as without a series discharge, and the flow against the level; what
        // the end columns receive beyond the water that keeps the level has passed the outflow
        // face in the update (hold_outflow_faces), and the log gives that outflow.
        if (const std::optional<double> outfactor =
                levelheld ? std::nullopt : lay_series_outflow(simtime, FlowDims::ThreeD)) {
            factor = *outfactor;
        }
        scale_velocities(X, factor);
    } else {
        keep_inflow_shares(factor * inflow, FlowDims::ThreeD);
    }
    if (printflag == 0) {
        boogie_printf("Inflow ratio change for outflow = %lf\n"
                      "Flux1o = %e, Flux1 = %e, Flux2 = %e\n",
                      factor, inflowold, inflow, levelheld ? stepoutflow : outflow);
    }

    flowroutines.sinit();
    flowroutines.sbound();
    flowroutines.rhiechow();

    require_boogie();
    if (printflag == 0) {
        std::FILE* surflog = std::fopen("surflog", IterCount == 1 ? "w" : "a");
        if (surflog == nullptr) {
            boogie_printf("Cannot open file 'surflog'\n");
            noruk_exit(ExitStatus::file_access);
        }
        std::fclose(surflog);
    }
}
