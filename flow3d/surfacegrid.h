// Moves of the grid columns shared by the two free-surface updates (from the surface pressure
// and by cell continuity): stretching a column to a new top with a minimum water depth, the
// water levels of the time series at the two ends, the discharges through the end faces and
// the rescaling of the side ghosts after the face areas changed.
#pragma once

#include "common/arrays.h"
#include "common/grid.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

// Guards of the quotients of both updates: a grid column lower than FLAT_COLUMN (m) has no
// level distribution and spreads a move evenly; a discharge below NO_DISCHARGE (kg/s) gives no
// factor to rescale with.
inline constexpr double FLAT_COLUMN = 1e-10;
inline constexpr double NO_DISCHARGE = 1e-10;

// Lowest level that moves with the water in grid column (i, j): 1, or its G 23 level, up to
// which the grid lines stay where the grid laid them while the surface moves.
int column_base(int i, int j);

// Moves the top of grid column (i, j) by rise (m), keeping at least mindepth (m) of water:
// - a column that would be shallower than mindepth keeps exactly mindepth below its new top,
//   its lowest level sinking below the bed (the shift is added to bedlevels[2]);
// - a rising column whose lowest level lies below the bed first climbs back towards the bed;
// - otherwise the levels are stretched in proportion to their height above the lowest level.
// With G 23 levels (CellvalueNo > 0) a column moves only above its G 23 level.
void move_column(int i, int j, double rise, double mindepth);

// Shares of the four corners A (i, j), B (i, j-1), C (i-1, j), D (i-1, j-1) of cell (i, j) in
// the rise of its water, summing to 1: each corner takes the positive part of the projection of
// the velocity (u, v) (m/s) on the diagonal that points at it (D->A, C->B) plus a common offset
// (m2/s). The Froude number squared of the water of the cell adds to the offset 100 / Fr^2 below
// 1 and a tiny 1e-7 above it: in slow flow a change of the level travels both ways as a
// gravity wave and is shared evenly, in fast flow it is carried downstream. Still water
// (Fr^2 below 1e-30) shares evenly.
void corner_shares(int i, int j, double u, double v, double offset, double froude2,
                   double share[4]);

// Weights of the four corners A (i, j), B (i, j-1), C (i-1, j), D (i-1, j-1) of cell (i, j) in
// the rise of its water, from their shares (corner_shares, or a quarter each): the share of each
// corner times the plan area of the cell over the plan area the corner holds (a quarter of every
// open cell around it; `open` tells which interior cells take part). With equal shares a grid
// point thus rises by the mean of the rises of its open cells, weighted by their areas, and the
// water the points gain is exactly what the cells took in, on the banks, at the ends and beside
// blocked cells alike. A grid point at the corner of a blocked box, which three open cells
// share, would otherwise take 1/4 of the rise of one and twice that of the two others, gain a
// quarter more water than they hold, and every rise beside the box would feed a bump there that
// no flow evens out (a level of the grid points whose cells all lie at their mean changes no
// cell's depth).
// Rise (m) of grid point (p, q) in a step whose columns stored their levels: the mean of the
// rises of the open columns around it, each weighted with the plan area it holds of the point
// (a quarter of the column). The volume under the points, each counted with the plan area it
// holds, then grows by exactly what the columns stored. None where no open column holds the
// point. area(i, j) is the plan area of a column (m2), rise(i, j) the rise of its level (m).
template <class Open, class Area, class Rise>
std::optional<double> point_rise(int p, int q, Open&& open, Area&& area, Rise&& rise) {
    double held = 0.0;   // m2
    double volume = 0.0; // m3
    for (int ci = p; ci <= p + 1; ci++) {
        for (int cj = q; cj <= q + 1; cj++) {
            if (ci >= 2 && ci <= xnumber && cj >= 2 && cj <= ynumber && open(ci, cj)) {
                held += 0.25 * area(ci, cj);
                volume += 0.25 * area(ci, cj) * rise(ci, cj);
            }
        }
    }
    if (!(held > 0.0)) {
        return std::nullopt;
    }
    return volume / held;
}

template <class Open> void conserving_weights(int i, int j, Open&& open, double share[4]);

// Stretches grid column (i, j) above its lowest level so that its top reaches level (m).
void stretch_column_to(int i, int j, double level);

// Mass flux (kg/s) through the i-faces on grid line i carried by the velocities of the cells
// iv (the ghosts 1 or xnumber + 1): over k = 2..znumber, or the column face k = 0.
double end_discharge(int i, int iv, FlowDims dims);

// The velocities of the inflow ghosts (cross-section 1) rescaled so that the inflow end carries
// wanted (kg/s) through the new face areas, every face keeping the share of the inflow it carried
// on the old grid (the face fluxes flow1 of grid line 1, not yet rebuilt): k = 2..znumber, or
// the column face k = 0. A given inflow lays a discharge on each face, not a velocity: scaled
// as one, the given velocities would let a face whose level rose draw more of the inflow, which
// raises its level further, and a tilt of the level across the inflow end, once started by any
// obstacle that is not symmetric about the centre line, would rock as a standing wave across
// the channel for as long as the run lasts. A face without a share (dry on the old grid) keeps
// its velocity, and the whole end is then scaled to wanted.
void keep_inflow_shares(double wanted, FlowDims dims);
// Net mass inflow (kg/s) into the water column of cell (i, j) through its four sides: the
// column face k = 0, or the faces of every cell k = 2..znumber and the bed face below cell 2.
// This is what the column stores, whatever the inner iterations left in the balance of its
// single cells.
double column_inflow(int i, int j, FlowDims dims);

// The ghost velocities beside both banks rescaled so that the side discharges computed with
// the new face areas equal the face fluxes of the old grid: k = 2..znumber, or k = 0.
void rescale_side_ghosts(FlowDims dims);

// Outflow level of the time series: every wet grid column of the last grid line (water leaves
// through the top cells beside it) is moved to the level with the minimum depth mindepth.
void impose_outflow_level(double level, double mindepth);

// A level held at an end grid line under the level update by continuity (F 36 1), 3D and
// depth-averaged alike: a time-series level at either end. The grid-point levels are the corners of
// the columns, and a column's depth is the mean of its corners: a saw-tooth of the points along i
// changes no column's depth, and the continuity update, which gives every point the mean of
// the rises of the columns around it, leaves its size (the alternating sum of the point levels
// weighted with the plan areas they hold) exactly as it was. Only an end line laid to a level
// changes it. Laid on the end line alone, a held level takes back the share of the end
// columns' rise that the update gave that line, while the line next to it keeps its own share:
// every step adds that difference to the saw-tooth, and a reach whose end columns keep filling
// or emptying (a discharge that changes under a held level) sinks every second grid line. The level
// is therefore held as the level of the end columns: point (i, j) of end line i (1 or xnumber)
// moves to the level, and the point next to it on the same grid line by the same move times the
// plan area the end point holds over the area it holds itself, so that the alternating sum stays as
// the update left it (on an even grid: half the move). The water the two moves add or take is what
// the held level lets in or out. mindepth (m) is the least depth a moved column keeps.
void hold_end_level(int i, int j, double level, double mindepth, FlowDims dims);

// The outflow level held so (hold_end_level) at every wet point of the last grid line (water
// leaves through the cells beside it).
void hold_outflow_level(double level, double mindepth, FlowDims dims);

// An outflow level held by the time series under the update by continuity (F 36 1), 3D and
// depth-averaged alike, is a condition on the outflow: the end columns keep the held level, and
// what they receive beyond the water that keeps it leaves the reach. Called before the update
// moves any point, with the end line where the last step left it: the outflow faces of every
// wet end column (xnumber, j) (flow1 on grid line xnumber) are scaled so that the column's net
// inflow is the one that lifts its end grid line from its level to the held level (m) in the
// step. The update then stores exactly that in the column (its shares take each end point by
// the mean of the rises of its end columns) and the rest has passed the outflow face;
// hold_outflow_level is left with the rounding and the depth limits. A dry column keeps its
// inflow.
void hold_outflow_faces(double level, FlowDims dims);

// Discharge (kg/s) through the faces flow1 of grid line i, over k = 2..znumber or the column
// face k = 0: the face fluxes of the step before the update rebuilds them on the moved grid.
// Under a held outflow level, section_flux(xnumber) is what passed the outflow face in the step
// (the faces as hold_outflow_faces left them). The outflow of the next step is again that of
// the flow (the last cross-section copied to the ghosts): carried into the velocities of the
// last cross-section, the water the held level sends out would drive the outflow without a
// pressure gradient behind it, and a short reach of three inner iterations a step swings
// without settling (a third of its discharge after 40 s).
double section_flux(int i, FlowDims dims);

// Plan area (m2) that grid point (p, q) holds of the water: a quarter of every open interior
// cell around it.
template <class Open> double point_plan_area(int p, int q, Open&& open) {
    double area = 0.0;
    for (int ci = p; ci <= p + 1; ci++) {
        for (int cj = q; cj <= q + 1; cj++) {
            if (ci >= 2 && ci <= xnumber && cj >= 2 && cj <= ynumber && open(ci, cj)) {
                area += 0.25 * planarea[ci][cj];
            }
        }
    }
    return area;
}

template <class Open> void conserving_weights(int i, int j, Open&& open, double share[4]) {
    const int ci[4] = {i, i, i - 1, i - 1};
    const int cj[4] = {j, j - 1, j, j - 1};
    for (int c = 0; c < 4; c++) {
        const double held = point_plan_area(ci[c], cj[c], open); // m2
        share[c] = held > 0.0 ? share[c] * planarea[i][j] / held : 0.0;
    }
}

// The level patterns of the grid points that no column sees, taken out after every move of the
// points. A column's depth, its water and its pressure are the mean of its four corners; a
// saw-tooth (-1)^p along a grid line i, a saw-tooth (-1)^q along a line j, and their sum, the
// checkerboard, sum to zero over every column, and so does each such saw-tooth on a stretch of
// a line whose points open columns link one to the next (a blocked box or a dry reach cuts a
// line into stretches). These are all the patterns the columns cannot see: the water neither
// holds nor feels them, so nothing in the flow acts on them, yet a saw-tooth widens every second
// face of its lines and pushes a ripple into the columns beside it. The update by continuity
// neither feeds nor damps them: it moves every point by the plan-area-weighted mean of the rises
// of its columns, which changes the alternating sum of a stretch's levels, each weighted with
// the plan area the point holds, by a quarter of every column's rise stored twice with opposite
// signs, exactly nothing. A pattern laid at the start, by the shares that lean downstream in fast
// flow, by the least depth of a point or by a level held at an end so stays for good (1 cm
// seeded at the points of the channel stood at 1 cm through every step). Each stretch's
// amplitude is therefore measured in the same weights, a = sum w (-1)^n z / sum w, and taken off,
// lines i and lines j in turn until no stretch holds more than LEVEL_MODE_ROUNDOFF (the two
// families share the checkerboard, so one pass may leave a share of the other's). A rise stored in
// one column with equal shares holds no such pattern in these weights and reaches its points
// untouched; every open column keeps the mean of its corners to round-off, and the reach its
// water. A stretch whose move would sink one of its points below the least depth moves as far as
// that point allows. open(i, j) tells which columns hold water, room(p, q) how far point (p, q)
// may sink (m), and move(p, q, dz) moves its level by dz (m) as the update moves it.
inline constexpr double LEVEL_MODE_ROUNDOFF = 1e-12; // m
inline constexpr int LEVEL_MODE_PASSES = 200;

template <class Open, class Room, class Move>
void damp_unseen_level_modes(Open&& open, Room&& room, Move&& move) {
    const int X = xnumber;
    const int Y = ynumber;
    const auto at = [Y](int p, int q) { return static_cast<std::size_t>(p * (Y + 2) + q); };
    const auto column = [&open, X, Y](int i, int j) {
        return i >= 2 && i <= X && j >= 2 && j <= Y && open(i, j);
    };
    const std::size_t points = at(X + 1, Y + 1) + 1;
    std::vector<double> held(points, 0.0);  // m2
    std::vector<double> level(points, 0.0); // m
    std::vector<double> moved(points, 0.0); // m
    std::vector<double> sink(points, 0.0);  // m
    for (int p = 1; p <= X; p++) {
        for (int q = 1; q <= Y; q++) {
            held[at(p, q)] = point_plan_area(p, q, open);
            if (held[at(p, q)] > 0.0) {
                level[at(p, q)] = zc[p][q][znumber];
                sink[at(p, q)] = std::max(room(p, q), 0.0);
            }
        }
    }
    // Takes the pattern off one stretch of points, listed in order along its line.
    std::vector<std::size_t> stretch;
    const auto take = [&](const std::vector<std::size_t>& line) {
        double weight = 0.0;    // m2
        double alternate = 0.0; // m3
        const double datum = level[line.front()];
        for (std::size_t n = 0; n < line.size(); n++) {
            const double sign = n % 2 == 0 ? 1.0 : -1.0;
            weight += held[line[n]];
            alternate += sign * held[line[n]] * (level[line[n]] - datum);
        }
        const double amplitude = alternate / weight; // m
        double share = 1.0;
        for (std::size_t n = 0; n < line.size(); n++) {
            const double dz = n % 2 == 0 ? -amplitude : amplitude;
            if (dz < 0.0) {
                share = std::min(share, sink[line[n]] / -dz);
            }
        }
        for (std::size_t n = 0; n < line.size(); n++) {
            const double dz = share * (n % 2 == 0 ? -amplitude : amplitude);
            level[line[n]] += dz;
            moved[line[n]] += dz;
            sink[line[n]] += dz;
        }
        return std::fabs(share * amplitude);
    };
    for (int pass = 0; pass < LEVEL_MODE_PASSES; pass++) {
        double largest = 0.0; // m
        // Lines i (q fixed): points p and p + 1 are linked by an open column on either side.
        for (int q = 1; q <= Y; q++) {
            stretch.clear();
            for (int p = 1; p <= X; p++) {
                if (held[at(p, q)] > 0.0) {
                    stretch.push_back(at(p, q));
                }
                if (p == X || !(column(p + 1, q) || column(p + 1, q + 1))) {
                    if (stretch.size() > 1) {
                        largest = std::max(largest, take(stretch));
                    }
                    stretch.clear();
                }
            }
        }
        // Lines j (p fixed).
        for (int p = 1; p <= X; p++) {
            stretch.clear();
            for (int q = 1; q <= Y; q++) {
                if (held[at(p, q)] > 0.0) {
                    stretch.push_back(at(p, q));
                }
                if (q == Y || !(column(p, q + 1) || column(p + 1, q + 1))) {
                    if (stretch.size() > 1) {
                        largest = std::max(largest, take(stretch));
                    }
                    stretch.clear();
                }
            }
        }
        if (!(largest > LEVEL_MODE_ROUNDOFF)) {
            break;
        }
    }
    for (int p = 1; p <= X; p++) {
        for (int q = 1; q <= Y; q++) {
            if (moved[at(p, q)] != 0.0) {
                move(p, q, moved[at(p, q)]);
            }
        }
    }
}
