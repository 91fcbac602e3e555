// Free-surface update from the pressure field.
//
// Hydrostatics in the top cells: a pressure excess p (N/m2) at the water surface, measured
// against the pressure at a reference grid point, means the surface stands p / (rho g) metres
// higher than the reference point's surface,
//     z_new = z_ref + (p - p_ref) / (rho g),
// so the surface moves by dz = (z_new - z) times a relaxation factor (G 6). The pressure at the
// surface is extrapolated linearly from the two top cells (second order on uneven layers), or
// taken as the column mean, the top-cell value, or the running mean of the top-cell pressure
// since the last update (F 233, F 143), and may be smoothed with its four neighbours (F 154).
// Grid points take the levels under which the mean of every column's four corners is the level
// of its pressure (from the mean of the cells around each point, swept by the columns' misses).
// Every grid column is then stretched
// vertically so that its top takes the new level (shared column moves of surfacegrid.h), with
// a minimum water depth and, for fast water, a depth of at least 0.02 U^2 (about 0.4 of the
// velocity head U^2 / 2g) so that shallow fast columns do not run dry. Time-series water levels
// may be imposed at both ends.
//
// Moving the grid changes the face areas: the ghost velocities at the inflow, the outflow and
// both banks are rescaled so that they carry the discharges of the old grid (or the discharges
// of the time series) before the outflow correction and the face fluxes are rebuilt. The head
// of the next inner iteration of the flow rebuilds metric and boundaries once more (GridChanged).
//
// The depth-averaged computation calls the same routine; it then reads its fields on slot
// k = 0 and rebuilds with its own outflow correction and face fluxes.
#include "flow3d/flow3d.h"

#include "common/arrays.h"
#include "common/constants.h"
#include "common/control.h"
#include "common/grid.h"
#include "common/log.h"
#include "common/runstate.h"
#include "common/timeseries.h"
#include "equations/equations.h"
#include "flow3d/surfacegrid.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <optional>
#include <vector>

bool surfacesettled = false;
bool surfaceupdated = false;

namespace {

// Rise of the surface per pascal of pressure excess, m/(N/m2).
constexpr double HEAD_PER_PASCAL = 1.0 / (WATER_DENSITY * GRAVITY);
// A node speed squared above this (m2/s2) is fast water, which keeps a depth of at least
// FAST_DEPTH times the speed squared (s2/m), about 0.4 of the velocity head U^2 / 2g.
constexpr double FAST_SPEED2 = 0.1;
constexpr double FAST_DEPTH = 0.02;
// F 23 second value below this (m) gives no minimum depth; the grid then keeps a share of the
// mean half cell length along the middle grid line instead.
constexpr double MIN_GIVEN_DEPTH = 1e-5;
constexpr double DEPTH_SHARE = 0.03;
// A periodic update (F 36 0) lets a column lose at most this share of its water depth. The
// first update of a river finds the surface of the backwater start decimetres from its pressure
// level; taken in one move, shallow floodplain columns lose a large share of their depth and
// their bed cells (a per cent of the depth) fall to millimetres, far inside the roughness (ks/30
// is the lowest wall distance of the log law), while they keep the velocities, k and epsilon of
// the deep column: the wall terms grow with 1/y, and on the 1e6-cell reach k and epsilon ran
// away within a few iterations. Falling by a share, a column approaches its level over a few
// updates with a flow that stays near its converged state, and the channel, whose fall is a smaller
// share of its depth, still moves at once. The settled surface is the same: only the path is
// longer.
constexpr double PERIODIC_FALL_SHARE = 0.2;

// The form of the flow whose surface moves, for the shared services of surfacegrid.h.
FlowDims flow_dims() {
    return depth_averaged_flow() ? FlowDims::DepthAveraged : FlowDims::ThreeD;
}

// The surface pressure row pressure[i][j][znumber + 1] from the top cells.
void surface_pressure_row() {
    const int top = znumber;
    if (F143switch > 0) {
        // The row already holds the running mean since the last update; a new mean starts.
        F143count = 0;
    } else if (!depth_averaged_flow() && F233switch == 0) {
        // Linear extrapolation through the centres of the two top cells to the surface, 2 a
        // above the lower face of the top cell: the top-cell value carries the weight
        // (2 a + b) / (a + b), so that a hydrostatic column gives exactly its surface pressure.
        for (int i = 2; i <= xnumber; i++) {
            for (int j = 2; j <= ynumber; j++) {
                const double a = halfdz[i][j][top];
                const double b = halfdz[i][j][top - 1];
                const double weight = (2.0 * a + b) / (a + b);
                pressure[i][j][top + 1] =
                    (1.0 - weight) * pressure[i][j][top - 1] + weight * pressure[i][j][top];
            }
        }
    } else if (F233switch == 6) {
        for (int i = 2; i <= xnumber; i++) {
            for (int j = 2; j <= ynumber; j++) {
                double sum = 0.0;
                for (int k = 2; k <= top; k++) {
                    sum += pressure[i][j][k];
                }
                pressure[i][j][top + 1] = sum / (top - 1);
            }
        }
    } else if (F233switch == 8) {
        for (int i = 2; i <= xnumber; i++) {
            for (int j = 2; j <= ynumber; j++) {
                pressure[i][j][top + 1] = pressure[i][j][top];
            }
        }
    }
}

// F 154: each surface pressure takes the weight c of the mean of its four neighbours, the
// ghosts repeating the edge cells. The plane the grid points read is smoothed (the row above
// the surface, or slot 0 of the depth-averaged flow); the other plane holds the copy.
void smooth_surface_pressure() {
    const int smoothed = depth_averaged_flow() ? 0 : znumber + 1;
    const int copy = depth_averaged_flow() ? znumber + 1 : 0;
    const int X = xnumber;
    const int Y = ynumber;
    for (int i = 2; i <= X; i++) {
        for (int j = 2; j <= Y; j++) {
            pressure[i][j][copy] = pressure[i][j][smoothed];
        }
    }
    for (int i = 2; i <= X; i++) {
        pressure[i][1][copy] = pressure[i][2][copy];
        pressure[i][Y + 1][copy] = pressure[i][Y][copy];
    }
    for (int j = 2; j <= Y; j++) {
        pressure[1][j][copy] = pressure[2][j][copy];
        pressure[X + 1][j][copy] = pressure[X][j][copy];
    }
    const double c = F154value;
    for (int i = 2; i <= X; i++) {
        for (int j = 2; j <= Y; j++) {
            const double* const* p = pressure[i];
            const double neighbours = pressure[i + 1][j][copy] + pressure[i - 1][j][copy] +
                                      p[j + 1][copy] + p[j - 1][copy];
            pressure[i][j][smoothed] = (1.0 - c) * p[j][copy] + c * 0.25 * neighbours;
        }
    }
}

// Node pressure (bedlevels[5]) and node speed squared (bedlevels[4]) of every grid point: the
// means over the active interior cells around it. The dry columns of G 2 under a moving surface
// hold no water, whatever pressure their cells keep (a depth-averaged run keeps their bed cell,
// on which it counts its columns, active): a point on their edge takes its level from the
// water beside them.
void node_values() {
    const int pk = depth_averaged_flow() ? 0 : znumber + 1;
    const int vk = depth_averaged_flow() ? 0 : znumber;
    const int ck = depth_averaged_flow() ? 2 : znumber;
    for (int i = 1; i <= xnumber; i++) {
        for (int j = 1; j <= ynumber; j++) {
            double psum = 0.0;
            double usum = 0.0;
            double vsum = 0.0;
            int n = 0;
            for (int ci = i; ci <= i + 1; ci++) {
                for (int cj = j; cj <= j + 1; cj++) {
                    const bool ghost = ci == 1 || ci == xnumber + 1 || cj == 1 || cj == ynumber + 1;
                    if (ghost || celltype[ci][cj][ck] == 0 || dry_column(ci, cj)) {
                        continue;
                    }
                    n++;
                    psum += pressure[ci][cj][pk];
                    usum += xvel[ci][cj][vk];
                    vsum += yvel[ci][cj][vk];
                }
            }
            if (n == 0) {
                bedlevels[5][i][j] = 0.0;
                bedlevels[4][i][j] = 0.0;
            } else {
                const double u = usum / n;
                const double v = vsum / n;
                bedlevels[5][i][j] = psum / n;
                bedlevels[4][i][j] = u * u + v * v;
            }
        }
    }
}

// Grid points on the banks of a block joint see the cells of the joined block across the bank;
// along the joint's first cross-section only that cross-section's cells count.
void block_side_nodes() {
    const int pk = depth_averaged_flow() ? 0 : znumber + 1;
    const int Y = ynumber;
    double** P = bedlevels[5];
    auto p = [pk](int i, int j) { return pressure[i][j][pk]; };
    for (int i = 2; i <= xnumber - 1; i++) {
        const int ri = Pj1MB[i][0];
        const int rj = Pj1MB[i][1];
        if (rj > 0 && rj != Y) {
            P[i][1] = 0.25 * (p(i, 2) + p(i + 1, 2) + p(ri, rj) + p(ri, rj + 1));
        }
        const int li = Pj2MB[i][0];
        const int lj = Pj2MB[i][1];
        if (lj > 0 && lj != 2) {
            P[i][Y] = 0.25 * (p(i, Y) + p(i + 1, Y) + p(li, lj) + p(li, lj - 1));
        }
    }
    for (int b = 1; b <= MBNo && b <= MB_JOINTS; b++) {
        const int c = MBfirst[b];
        for (int j = 2; j <= Y - 1; j++) {
            P[c][j] = 0.5 * (p(c, j) + p(c, j + 1));
        }
        P[c][1] = p(c, 2);
        P[c][Y] = p(c, Y);
    }
}

// ---- The levels the pressure gives the grid points ----
//
// The water of a column stands at the mean of its four corner levels: its cells, its volume and
// the depth of its top cell are laid from them, and a run continued in time (F 36 1) holds the
// column's surface at that mean. The pressure of the column's top cells gives the level of its
// centre. The node mean, each grid point at the mean of the pressure levels of the columns
// around it, leaves a column's corners off that level by the curvature of the surface: inside
// the grid the mean of the columns around the corners weighs the column itself a quarter and
// its neighbours the rest, and along the banks and the ends a point takes the level of the
// column centres half a column inward. Along a meander's coarse cross-sections (35 m apart) the
// superelevation of a bend changes sign within a few sections, and on its banks the surface
// falls across the wide floodplain columns: on the reduced reach (61 x 13) the columns stood up
// to 7 mm off their pressure inside and 1.2 cm on the banks. A steady flow is balanced on the
// surface of its pressure; the same flow continued in time, which holds each column at its own
// level, moved the bank points by 2 to 3.5 cm to take the columns there, and its sections passed
// the water they gave up.
//
// The grid points therefore take the levels under which the columns stand at their pressure
// levels. Each point starts from the level of the plane through the pressure levels of the
// centres of the 2 x 2 columns around it (along an edge, of the block next to it inside: the
// slope carried to the edge), under which every column of a plane surface stands exactly at
// its level. Sweeps of the rule by which the rises of the columns move the points in time
// (point_rise: each point by the mean of the misses of its columns, weighted with the plan area
// it holds of each) then take the curvature, each sweep also drawing every point back towards
// its plane level by the weight PLANE_WEIGHT, until no point moves by more than FIT_TOLERANCE
// in a sweep (at most FIT_SWEEPS). The sweeps settle at the least-squares levels of the misses
// of the columns plus PLANE_WEIGHT times the departures of the points from their plane levels:
// a surface whose curvature the columns resolve is matched within PLANE_WEIGHT / (1 +
// PLANE_WEIGHT), a sixth, of what the node mean missed, while a pattern that alternates from point
// to point, which the column means hardly see, is held near its plane level. Without the pull (the
// exact fit) such a pattern of an unsettled pressure grew by the sweeps, the flow answered the
// grid, and examples/meander ran to its iteration limit with residuals of 28. The pull also bounds
// how much a pattern the column means nearly miss, one alternating along a grid line with a slowly
// changing amplitude, takes from the misses: up to 1 / (2 sqrt(PLANE_WEIGHT)) of their size.
// The faces between the columns are laid from the points, so the flow answers such a pattern,
// and under a weight of 0.05 (a gain of 2.2) it grew from one update to the next: a straight
// uniform reach whose bank columns carry half the velocity (k-omega with omega fixed at the
// banks) ended at its iteration limit, its points alternating by 26 mm from section to section
// along the whole reach. It settled from 0.1 on; 0.2 (a gain of 1.1) holds it with room and
// still matches the curvature of the bends. Nor may a point leave the
// range of the pressure levels of the columns around it and its own plane level by more than
// RANGE_MARGIN of that range: a step of the pressure (a weir, the first update of a backwater
// start) has no surface of points whose columns all stand at their levels, and the sweeps
// would ring beside it (a column of a 1 m channel fell to 1 cm beside a step of 0.6 m); so a
// point among columns of one level takes that level, and only the points at the step share
// it. On the banks of the bends a point needs some of that margin beyond its columns' levels
// (the bank points of the reduced reach moved 9.6 mm in time with none, 7.3 mm with half). The
// levels are then
// shifted together so that the reference point keeps the level its node mean gives it (its
// own level, except under F 36 3): only differences of the pressure are levels.
//
// The periodic update (F 36 0) lays the surface so, the surface of the steady answer that a run
// continues in time. The surface moved after every iteration (F 36 2 and 3) and the
// depth-averaged flow keep the node mean: moved every iteration from a pressure that has not
// settled, the sharper levels showed as bumps of 3.5 mm at single grid points beside dry
// columns and at the corner of an outlet, which their answers did not have before.
//
// Held by the sweeps: the points of a block joint, which keep their node mean (the node
// pressure of both blocks, so that the blocks meet), and the points beside a column without
// water (blocked, or dry under G 2), which keep their plane level or, where the plane takes
// that column, their node mean: a point there has columns on one side, like a bank point, but
// no plane carried to it, and swept by the misses of the columns beside it alone the points
// along the edge of dry columns alternated by 3.5 mm.
constexpr double PLANE_WEIGHT = 0.2;
constexpr double RANGE_MARGIN = 0.5;
constexpr double FIT_TOLERANCE = 1e-5; // m, the largest move of a point in a sweep
constexpr int FIT_SWEEPS = 60;

// The level the pressure gives every grid point (i, j), index i (ynumber + 1) + j, m.
std::vector<double> pointlevels;

// Column (i, j), 2 <= i <= xnumber, 2 <= j <= ynumber, holds water whose pressure sets a level
// (the cells node_values reads).
bool level_column(int i, int j) {
    const int ck = depth_averaged_flow() ? 2 : znumber;
    return celltype[i][j][ck] != 0 && !dry_column(i, j);
}

// The points the sweeps hold: those of a block joint (whose node pressure block_side_nodes
// sets), and those beside a column without water inside the grid.
std::vector<char> joint_points() {
    std::vector<char> joint(grid_point_index(xnumber + 1, 0), 0);
    for (int i = 2; i <= xnumber; i++) {
        for (int j = 2; j <= ynumber; j++) {
            if (!level_column(i, j)) {
                joint[grid_point_index(i - 1, j - 1)] = 1;
                joint[grid_point_index(i, j - 1)] = 1;
                joint[grid_point_index(i - 1, j)] = 1;
                joint[grid_point_index(i, j)] = 1;
            }
        }
    }
    if (MBNo <= 0) {
        return joint;
    }
    const int Y = ynumber;
    for (int i = 2; i <= xnumber - 1; i++) {
        const int rj = Pj1MB[i][1];
        if (rj > 0 && rj != Y) {
            joint[grid_point_index(i, 1)] = 1;
        }
        const int lj = Pj2MB[i][1];
        if (lj > 0 && lj != 2) {
            joint[grid_point_index(i, Y)] = 1;
        }
    }
    for (int b = 1; b <= MBNo && b <= MB_JOINTS; b++) {
        for (int j = 1; j <= Y; j++) {
            joint[grid_point_index(MBfirst[b], j)] = 1;
        }
    }
    return joint;
}

struct Reference {
    int i, j;
    double level;    // m
    double pressure; // N/m2
};

Reference reference_point() {
    Reference ref{xnumber, ynumber / 2 + 1, 0.0, 0.0};
    if (surfaceint1 != 0) {
        ref.i = surfaceint1;
        ref.j = surfaceint2;
    }
    ref.level = zc[ref.i][ref.j][znumber];
    ref.pressure = surface_from_full_pressure() ? 0.0 : bedlevels[5][ref.i][ref.j];
    return ref;
}

// Level (m) that grid point (i, j) takes from its node pressure.
// A plane through four points (dx, dy, value) relative to a grid point does not fit them when
// the determinant of its normal equations falls below this share of the product of their
// spreads (the centres in a line).
constexpr double PLANE_DEGENERATE = 1e-9;

// Value at (0, 0) of the least-squares plane a + b dx + c dy through four points, or nothing
// when they do not span a plane.
std::optional<double> plane_value(const double dx[4], const double dy[4], const double value[4]) {
    double sx = 0.0;
    double sy = 0.0;
    double sxx = 0.0;
    double syy = 0.0;
    double sxy = 0.0;
    double sv = 0.0;
    double sxv = 0.0;
    double syv = 0.0;
    for (int n = 0; n < 4; n++) {
        sx += dx[n];
        sy += dy[n];
        sxx += dx[n] * dx[n];
        syy += dy[n] * dy[n];
        sxy += dx[n] * dy[n];
        sv += value[n];
        sxv += dx[n] * value[n];
        syv += dy[n] * value[n];
    }
    // Normal equations [4 sx sy; sx sxx sxy; sy sxy syy] (a b c) = (sv sxv syv), solved for a.
    const double det =
        4.0 * (sxx * syy - sxy * sxy) - sx * (sx * syy - sxy * sy) + sy * (sx * sxy - sxx * sy);
    const double spread = (4.0 * sxx - sx * sx) * (4.0 * syy - sy * sy);
    if (!(spread > 0.0) || !(std::fabs(det) > PLANE_DEGENERATE * spread)) {
        return std::nullopt;
    }
    const double deta =
        sv * (sxx * syy - sxy * sxy) - sx * (sxv * syy - sxy * syv) + sy * (sxv * sxy - sxx * syv);
    return deta / det;
}

// The surface pressure (N/m2) grid point (p, q) takes before the sweeps: the value at the point
// of the plane through the surface pressures of the centres of the 2 x 2 columns around it, or
// along an edge of the block next to it inside (the slope of the surface carried to the edge);
// the node mean where one of those columns holds no water, at a block joint, on a grid of fewer
// than two columns each way, or where the centres span no plane.
double plane_pressure(int p, int q, const std::vector<char>& joint) {
    const int X = xnumber;
    const int Y = ynumber;
    const int pk = depth_averaged_flow() ? 0 : znumber + 1;
    const double node = bedlevels[5][p][q];
    if (X < 3 || Y < 3 || joint[grid_point_index(p, q)] != 0) {
        return node;
    }
    const int a = std::clamp(p, 2, X - 1);
    const int b = std::clamp(q, 2, Y - 1);
    double dx[4];
    double dy[4];
    double value[4];
    int n = 0;
    for (int ci = a; ci <= a + 1; ci++) {
        for (int cj = b; cj <= b + 1; cj++) {
            if (!level_column(ci, cj)) {
                return node;
            }
            dx[n] = 0.25 * (xc[ci][cj] + xc[ci - 1][cj] + xc[ci][cj - 1] + xc[ci - 1][cj - 1]) -
                    xc[p][q];
            dy[n] = 0.25 * (yc[ci][cj] + yc[ci - 1][cj] + yc[ci][cj - 1] + yc[ci - 1][cj - 1]) -
                    yc[p][q];
            value[n] = pressure[ci][cj][pk];
            n++;
        }
    }
    return plane_value(dx, dy, value).value_or(node);
}

// Level (m) that the node mean of its pressure gives grid point (i, j).
double node_level(int i, int j, const Reference& ref) {
    return (bedlevels[5][i][j] - ref.pressure) * HEAD_PER_PASCAL + ref.level;
}

// Column (i, j) under a lid: a box of G 13 blocks its top cell while the column holds water.
bool lidded_column(int i, int j) {
    const int ck = depth_averaged_flow() ? 2 : znumber;
    return celltype[i][j][ck] == 0 && !dry_column(i, j);
}

// A grid point all of whose columns lie under the lid of a box has no water surface and no
// surface pressure: the pressure under a lid holds the force with which the lid presses on the
// flow, not a level, and node_values leaves such a point a node pressure of 0, the level of a
// pressure of nothing about the reference point. A box over the channel sank to that level,
// the outlet's: 0.5 m below the water around it halfway along examples/meander, 0.6 to 1.1 m on
// the reduced reach; the flow under it changed with every update and the example stalled at
// residuals of 1e-4 to 1e-2 through its 3000 iterations. The box hangs from the surface (its
// cells are counted from the top), so its inner points follow the water around it: each takes
// the mean of its four neighbours, swept until no point moves by more than FIT_TOLERANCE, the
// points with water beside them holding theirs, which lays a smooth lid between the levels of
// its edges.
constexpr int LID_SWEEPS = 500;

void lid_points_follow_water() {
    const int X = xnumber;
    const int Y = ynumber;
    std::vector<char> lid(grid_point_index(X + 1, 0), 0);
    bool any = false;
    for (int p = 1; p <= X; p++) {
        for (int q = 1; q <= Y; q++) {
            bool water = false;
            bool under = false;
            for (int ci = std::max(p, 2); ci <= std::min(p + 1, X); ci++) {
                for (int cj = std::max(q, 2); cj <= std::min(q + 1, Y); cj++) {
                    water = water || level_column(ci, cj);
                    under = under || lidded_column(ci, cj);
                }
            }
            if (under && !water) {
                lid[grid_point_index(p, q)] = 1;
                any = true;
            }
        }
    }
    if (!any) {
        return;
    }
    for (int sweep = 0; sweep < LID_SWEEPS; sweep++) {
        double largest = 0.0; // m
        for (int p = 1; p <= X; p++) {
            for (int q = 1; q <= Y; q++) {
                const std::size_t n = grid_point_index(p, q);
                if (lid[n] == 0) {
                    continue;
                }
                double sum = 0.0;
                int count = 0;
                const int np[4] = {p - 1, p + 1, p, p};
                const int nq[4] = {q, q, q - 1, q + 1};
                for (int m = 0; m < 4; m++) {
                    if (np[m] >= 1 && np[m] <= X && nq[m] >= 1 && nq[m] <= Y) {
                        sum += pointlevels[grid_point_index(np[m], nq[m])];
                        count++;
                    }
                }
                const double move = sum / count - pointlevels[n];
                pointlevels[n] += move;
                largest = std::max(largest, std::fabs(move));
            }
        }
        if (!(largest > FIT_TOLERANCE)) {
            break;
        }
    }
}

// The levels the pressure gives the grid points (pointlevels), from the node means and the
// surface pressure row that node_pressures left.
void fit_point_levels(const Reference& ref) {
    const int X = xnumber;
    const int Y = ynumber;
    const int pk = depth_averaged_flow() ? 0 : znumber + 1;
    pointlevels.assign(grid_point_index(X + 1, 0), 0.0);
    if (surface_from_pressure() || depth_averaged_flow()) {
        for (int i = 1; i <= X; i++) {
            for (int j = 1; j <= Y; j++) {
                pointlevels[grid_point_index(i, j)] = node_level(i, j, ref);
            }
        }
        lid_points_follow_water();
        return;
    }
    const std::vector<char> joint = joint_points();
    for (int i = 1; i <= X; i++) {
        for (int j = 1; j <= Y; j++) {
            pointlevels[grid_point_index(i, j)] =
                (plane_pressure(i, j, joint) - ref.pressure) * HEAD_PER_PASCAL + ref.level;
        }
    }
    const std::vector<double> plane = pointlevels;
    // The range each point may take: the pressure levels of the open columns around it and its
    // plane level.
    std::vector<double> lowest = plane;
    std::vector<double> highest = plane;
    for (int i = 2; i <= X; i++) {
        for (int j = 2; j <= Y; j++) {
            if (!level_column(i, j)) {
                continue;
            }
            const double target = (pressure[i][j][pk] - ref.pressure) * HEAD_PER_PASCAL + ref.level;
            for (int p = i - 1; p <= i; p++) {
                for (int q = j - 1; q <= j; q++) {
                    const std::size_t n = grid_point_index(p, q);
                    lowest[n] = std::min(lowest[n], target);
                    highest[n] = std::max(highest[n], target);
                }
            }
        }
    }
    // The miss of every open column: its pressure level less the mean of its corners, m.
    std::vector<double> miss(grid_point_index(X + 1, 0), 0.0);
    auto level = [](int i, int j) { return pointlevels[grid_point_index(i, j)]; };
    auto open = [](int i, int j) { return level_column(i, j); };
    auto area = [](int i, int j) { return planarea[i][j]; };
    auto missed = [&miss](int i, int j) { return miss[grid_point_index(i, j)]; };
    for (int sweep = 0; sweep < FIT_SWEEPS; sweep++) {
        for (int i = 2; i <= X; i++) {
            for (int j = 2; j <= Y; j++) {
                if (!level_column(i, j)) {
                    continue;
                }
                const double target =
                    (pressure[i][j][pk] - ref.pressure) * HEAD_PER_PASCAL + ref.level;
                const double corners =
                    0.25 * (level(i, j) + level(i - 1, j) + level(i, j - 1) + level(i - 1, j - 1));
                miss[grid_point_index(i, j)] = target - corners;
            }
        }
        double largest = 0.0; // m, the largest move of a point in the sweep
        for (int p = 1; p <= X; p++) {
            for (int q = 1; q <= Y; q++) {
                const std::size_t n = grid_point_index(p, q);
                if (joint[n] != 0) {
                    continue;
                }
                if (const std::optional<double> rise = point_rise(p, q, open, area, missed)) {
                    const double wanted =
                        pointlevels[n] +
                        (*rise + PLANE_WEIGHT * (plane[n] - pointlevels[n])) / (1.0 + PLANE_WEIGHT);
                    const double margin = RANGE_MARGIN * (highest[n] - lowest[n]);
                    const double move =
                        std::clamp(wanted, lowest[n] - margin, highest[n] + margin) -
                        pointlevels[n];
                    pointlevels[n] += move;
                    largest = std::max(largest, std::fabs(move));
                }
            }
        }
        if (!(largest > FIT_TOLERANCE)) {
            break;
        }
    }
    if (ref.i >= 1 && ref.i <= X && ref.j >= 1 && ref.j <= Y) {
        const double shift = node_level(ref.i, ref.j, ref) - level(ref.i, ref.j);
        for (double& point : pointlevels) {
            point += shift;
        }
    }
    lid_points_follow_water();
}

// Level (m) that grid point (i, j) takes from the pressure (fit_point_levels).
double pressure_level(int i, int j) {
    return pointlevels[grid_point_index(i, j)];
}

// Mean relative level error of the interior grid points, in top-cell half heights per depth.
// A column without height has no relative error.
double surface_convergence() {
    const int top = znumber;
    double sum = 0.0;
    for (int i = 2; i <= xnumber - 1; i++) {
        for (int j = 2; j <= ynumber - 1; j++) {
            const double* z = zc[i][j];
            const double height = z[1] - z[top];
            if (std::fabs(height) <= FLAT_COLUMN || halfdz[i][j][top] <= 0.0) {
                continue;
            }
            sum += std::fabs((pressure_level(i, j) - z[top]) / height / halfdz[i][j][top]);
        }
    }
    return sum / (static_cast<double>(xnumber) * ynumber);
}

// The minimum water depth of the update (m).
double update_mindepth() {
    if (accelB >= MIN_GIVEN_DEPTH) {
        return accelB;
    }
    double length = 0.0;
    for (int i = 2; i <= xnumber; i++) {
        length += halfdx[i][ynumber / 2 + 1][znumber];
    }
    return DEPTH_SHARE * length / xnumber;
}

// The relaxation of a surface that moves after every outer iteration (F 36 2 and 3). The
// level taken from the pressure of an unfinished iteration is off by the pressure errors of
// the cross-sections between the grid point and the reference point, summed: the correction
// they make grows with that count, and above SETTLING_SECTIONS cross-sections a relaxation of 1
// overshoots more than it corrects (flat channels of 20 to 100 cross-sections, 0.5 to 2 m
// apart, 3D and depth-averaged: they settle while relaxation times cross-sections stays below
// about 25, whatever the spacing). In a transient run the pressure under the surface also holds
// the force that accelerates the flow within the step, which grows as the step shrinks: the
// level may move by no more than a surface wave of speed sqrt(g h) crosses in the step, a
// share c dt / dx of the way to the pressure level (dx the mean cell length, h the mean depth).
// Channels of 1 and 2 m cells settle up to about twice that and tilt back and forth beyond.
// Both keep the update consistent: a steady surface is the same, only reached in more
// iterations, and in time the surface approaches its pressure level over one wave passage of a
// cell instead of jumping to a level that holds the acceleration of one step.
constexpr double SETTLING_SECTIONS = 20.0;

bool relaxationsaid = false;

double surface_relaxation(const Reference& ref) {
    double relaxation = surfacerelax;
    if (!surface_from_pressure()) {
        return relaxation; // the periodic update moves a settled surface
    }
    const int sections = std::max(ref.i - 1, xnumber - ref.i);
    const double bysections = SETTLING_SECTIONS / std::max(sections, 1);
    double bywave = INFINITY;
    if (run_is_transient()) {
        const int middle = ynumber / 2 + 1;
        double length = 0.0; // m
        for (int i = 2; i <= xnumber; i++) {
            length += 2.0 * halfdx[i][middle][znumber];
        }
        double depth = 0.0; // m
        for (int i = 1; i <= xnumber; i++) {
            for (int j = 1; j <= ynumber; j++) {
                depth += std::max(zc[i][j][znumber] - zc[i][j][1], 0.0);
            }
        }
        depth /= static_cast<double>(xnumber) * ynumber;
        const double spacing = length / std::max(xnumber - 1, 1);
        if (spacing > 0.0) {
            bywave = std::sqrt(GRAVITY * depth) * timestep / spacing;
        }
    }
    const double stable = std::min(bysections, bywave);
    if (stable < relaxation) {
        if (!relaxationsaid) {
            relaxationsaid = true;
            char wave[128] = "";
            if (std::isfinite(bywave)) {
                std::snprintf(wave, sizeof wave,
                              "; the share of a cell a surface wave crosses in a step, "
                              "sqrt(g h) dt / dx: %g",
                              bywave);
            }
            notice("F 36 %d: the surface relaxation %g (G 6) is taken as %g, the most under "
                   "which the level from the pressure settles (%g over the %d cross-sections "
                   "from the reference point: %g%s)",
                   surfacemode, relaxation, stable, SETTLING_SECTIONS, sections, bysections, wave);
        }
        relaxation = stable;
    }
    return relaxation;
}

// ---- The relaxation of the periodic update by its own history ----
//
// The periodic update (F 36 0) seeks the fixed point of the map that takes a surface to the
// levels its converged pressure gives. Where the map's gain lies near -1 the plain update (the
// whole way to those levels) swings between two surfaces for ever. A sill across a river does
// this: over its crest the flow is fast and shallow, and the level of the grid line on the
// crest's downstream edge is the top of the jet's outlet. Lowered, it narrows the outlet, the
// jet under it speeds up and the pressure of the crest column rises by about Fr^2 times the
// lowering (continuity q = V d, head V^2 / 2g: d(V^2/2g)/dd = -Fr^2), while the column behind
// the crest, below the jet's fall, asks for a lower level; the points between them, each
// shared by both columns, took the crest's wish and went up by as much as they had gone down.
// On the reduced example reach with a sill of 54 % of the depth the bank point on the crest's
// edge went between 103.385 and 103.401 m at every update, the upstream surface rode along by
// 5 to 8 mm, and the flow over the crest (Fr 1.1 to 1.4 at the bank) answered every update by
// throwing epsilon's residual from 2 to 7e2; a relaxation of one half settled it in 500
// iterations.
//
// The update therefore relaxes itself by the secant of its own last two asked moves r (the
// levels the pressure gives less the surface, over every grid point): along the last change
// of r the map's gain is known, and the relaxation that lands on its fixed point is
//     w_n = -w_(n-1) r_(n-1).(r_n - r_(n-1)) / |r_n - r_(n-1)|^2
// (Aitken's delta-squared in the vector form of Irons and Tuck, 1969). A swing of gain -1 gives
// w = 1/2. The update never moves further than the given relaxation (G 6, 1 by default) asks:
// the first updates of a river, whose asked moves shrink from one update to the next, keep it,
// and so does a secant that finds no finite positive relaxation (asked moves that grew along
// themselves, or did not change). The secant holds only between two updates of one surface: the
// surface in hand must be the one the last update laid, level for level; one that anything else
// moved (a new grid, a bed change, levels held at the ends) starts the history anew.
std::vector<double> lastasked; // m, the moves the last periodic update asked for
std::vector<double> lastlaid;  // m, the levels of the grid points it laid
double lastrelaxation = 0.0;   // the relaxation it took

// The level of every grid point (i, j), index grid_point_index(i, j), m.
std::vector<double> surface_levels() {
    std::vector<double> levels(grid_point_index(xnumber + 1, 0), 0.0);
    for (int i = 1; i <= xnumber; i++) {
        for (int j = 1; j <= ynumber; j++) {
            levels[grid_point_index(i, j)] = zc[i][j][znumber];
        }
    }
    return levels;
}

double periodic_relaxation(const std::vector<double>& asked, double given) {
    double relaxation = given;
    if (lastasked.size() == asked.size() && lastrelaxation > 0.0 && lastlaid == surface_levels()) {
        double along = 0.0;  // r_(n-1).(r_n - r_(n-1)), m2
        double change = 0.0; // |r_n - r_(n-1)|^2, m2
        for (std::size_t n = 0; n < asked.size(); n++) {
            const double difference = asked[n] - lastasked[n];
            along += lastasked[n] * difference;
            change += difference * difference;
        }
        const double secant = -lastrelaxation * along / change;
        if (std::isfinite(secant) && secant > 0.0) {
            relaxation = std::min(secant, given);
        }
    }
    lastasked = asked;
    lastrelaxation = relaxation;
    return relaxation;
}

void move_to_pressure_levels(const Reference& ref, double mindepth) {
    double relaxation = surface_relaxation(ref);
    const bool periodic = !surface_from_pressure();
    if (periodic) {
        std::vector<double> asked(grid_point_index(xnumber + 1, 0), 0.0);
        for (int i = 1; i <= xnumber; i++) {
            for (int j = 1; j <= ynumber; j++) {
                asked[grid_point_index(i, j)] = pressure_level(i, j) - zc[i][j][znumber];
            }
        }
        relaxation = periodic_relaxation(asked, relaxation);
    }
    for (int i = 1; i <= xnumber; i++) {
        for (int j = 1; j <= ynumber; j++) {
            const double* z = zc[i][j];
            double rise = (pressure_level(i, j) - z[znumber]) * relaxation;
            const double speed2 = bedlevels[4][i][j];
            const double depth = z[znumber] - z[column_base(i, j)];
            if (periodic) {
                rise = std::max(rise, -PERIODIC_FALL_SHARE * depth);
            }
            if (speed2 > FAST_SPEED2 && depth + rise < FAST_DEPTH * speed2) {
                rise = FAST_DEPTH * speed2 - depth;
            }
            move_column(i, j, rise, mindepth);
        }
    }
    if (periodic) {
        lastlaid = surface_levels();
    }
}

void impose_series_levels(double mindepth) {
    if (!series_rows()) {
        return;
    }
    const SeriesRow row = series_row(simtime, RowKind::flow);
    double level = 0.0;
    if (series_level(timeilevel1, row, level)) {
        for (int j = 1; j <= ynumber; j++) {
            stretch_column_to(1, j, level);
        }
    }
    if (series_level(timeilevel2, row, level)) {
        impose_outflow_level(level, mindepth);
    }
}

// Discharges through the end faces before and after the grid moved, and the factor reported.
struct EndFlows {
    double inflowold, inflow, outflowold, outflow; // kg/s
    double reported;
};

// Ratio of an old to a new discharge; 1 when the new ghosts carry nothing to scale.
double ratio_of(double before, double after) {
    return std::fabs(after) > NO_DISCHARGE ? before / after : 1.0;
}

void scale_end_ghosts(int iv, double factor, FlowDims dims) {
    const auto [klo, khi] = cell_levels(dims);
    for (int j = 2; j <= ynumber; j++) {
        for (int k = klo; k <= khi; k++) {
            xvel[iv][j][k] *= factor;
            yvel[iv][j][k] *= factor;
        }
    }
}

// The ends after the grid moved, three-dimensional or depth-averaged alike: the ghosts carry
// the old discharges, or those of the time series (I and J rows) at the time the update closes
// (series_discharge_at, lay_series_outflow); the outflow end only where it carried water (a
// ratio to nothing would close it). The factor reported is the inflow's in three dimensions,
// the outflow's where it was scaled in the depth-averaged flow.
void rescale_ends(EndFlows& flows, FlowDims dims) {
    flows.inflow = end_discharge(1, 1, dims);
    flows.outflow = end_discharge(xnumber, xnumber + 1, dims);
    double rin = ratio_of(flows.inflowold, flows.inflow);
    double qin = 0.0; // m3/s
    if (series_discharge_at(simtime, 0, qin) && std::fabs(flows.inflow) > NO_DISCHARGE) {
        rin = WATER_DENSITY * qin / flows.inflow;
    }
    scale_end_ghosts(1, rin, dims);
    flows.reported = rin;
    if (!(std::fabs(flows.outflowold) > NO_DISCHARGE)) {
        return;
    }
    double rout = ratio_of(flows.outflowold, flows.outflow);
    scale_end_ghosts(xnumber + 1, rout, dims);
    if (const std::optional<double> series = lay_series_outflow(simtime, dims)) {
        rout *= *series;
    }
    if (dims == FlowDims::DepthAveraged) {
        flows.reported = rout;
    }
}

} // namespace

std::optional<double> lay_series_outflow(double t, FlowDims dims) {
    double discharge = 0.0;                                           // m3/s
    const double outflow = end_discharge(xnumber, xnumber + 1, dims); // kg/s
    if (!(std::fabs(outflow) > NO_DISCHARGE) || !series_gives_outflow(t, discharge)) {
        return std::nullopt;
    }
    const double factor = WATER_DENSITY * discharge / outflow;
    scale_end_ghosts(xnumber + 1, factor, dims);
    return factor;
}

double series_step_time() {
    return bedchangestep != 0 ? simtime : simtime + timestep;
}

// The discharges of the I and J rows at the end of the coming step, laid at its start. The
// surface updates lay those of the step they close (which the results then show); a surface
// that stays has no update at all. A surface that stays stores no water, so its downstream
// ghosts carry the same discharge out (the outflow column of the rows acts only where the
// surface moves). Where it moves, the outflow of the rows is laid on the downstream ghosts as
// the inflow on the upstream ones, and the outflow correction keeps it through the step
// (outflow_follows_series): the reach stores the difference. Laid only by the update that
// closes the step, the outflow would pass the discharge of the step before, a hydrograph of the
// outflow arriving a step late. Nothing without rows, without a positive inflow in them (the
// outflow excepted), or when D rows give the discharges of the G 7 surfaces instead.
void series_end_discharges() {
    if (!series_rows() || timeisurfaceflows != 0) {
        return;
    }
    if (outflow_follows_series()) {
        lay_series_outflow(series_step_time(), flow_dims());
    }
    const double qin = series_discharge(series_row(series_step_time(), RowKind::flow), 0); // m3/s
    if (!(qin > 0.0)) {
        return;
    }
    const FlowDims dims = flow_dims();
    const double discharge = WATER_DENSITY * qin; // kg/s
    const double inflow = end_discharge(1, 1, dims);
    scale_end_ghosts(1, ratio_of(discharge, inflow), dims);
    if (!surface_moves()) {
        // The downstream end passes what the upstream end brings and what the G 7 surfaces off
        // the two ends (banks, bed, surface, block joints) bring in or take out at their own
        // discharges, which the rows do not govern: an outflow of the upstream discharge alone
        // left a side inflow no way out, a defect the pressure correction cannot remove.
        double besides = 0.0; // kg/s, into the grid
        for (int n = 1; n <= IONo; n++) {
            if (IO[n].side != 1 && IO[n].side != -1) {
                besides += (IO[n].type == 1 ? -1.0 : 1.0) * WATER_DENSITY * std::fabs(IO[n].Q);
            }
        }
        const double outflow = end_discharge(xnumber, xnumber + 1, dims);
        scale_end_ghosts(xnumber + 1, ratio_of(discharge + besides, outflow), dims);
    }
}

// ---- The look between periodic updates ----

namespace {

// Share of the move the pressure levels ask for that the drift still to come may reach.
constexpr double LEVELS_KNOWN_SHARE = 0.2;

// The levels the pressure gave the grid points at the last look, m, and the two last drifts.
std::vector<double> lookedlevels;
double lastdrift = std::numeric_limits<double>::infinity();

// The node pressures of the top cells as the update takes them. Taking them twice gives the
// same values, except with the running mean of F 143, which the update alone may restart.
void node_pressures() {
    surface_pressure_row();
    if (F154switch == 1) {
        smooth_surface_pressure();
    }
    node_values();
    if (MBNo > 0) {
        block_side_nodes();
    }
}

} // namespace

void forget_surface_moves() {
    lastasked.clear();
    lastlaid.clear();
    lastrelaxation = 0.0;
}

void forget_levels() {
    lookedlevels.clear();
    lastdrift = std::numeric_limits<double>::infinity();
}

LevelLook look_at_levels() {
    LevelLook look;
    if (F143switch > 0 || depth_averaged_flow()) {
        return look;
    }
    node_pressures();
    fit_point_levels(reference_point());
    look.gap = surface_convergence();
    const int top = znumber;
    const size_t points = static_cast<size_t>(xnumber + 1) * (ynumber + 1);
    const bool first = lookedlevels.size() != points;
    if (first) {
        lookedlevels.assign(points, 0.0);
    }
    double sum = 0.0;
    for (int i = 1; i <= xnumber; i++) {
        for (int j = 1; j <= ynumber; j++) {
            const double level = pressure_level(i, j);
            double& looked = lookedlevels[static_cast<size_t>(i) * (ynumber + 1) + j];
            const double* z = zc[i][j];
            const double height = z[1] - z[top];
            const bool inner = i >= 2 && i <= xnumber - 1 && j >= 2 && j <= ynumber - 1;
            if (inner && std::fabs(height) > FLAT_COLUMN && halfdz[i][j][top] > 0.0) {
                sum += std::fabs((level - looked) / height / halfdz[i][j][top]);
            }
            looked = level;
        }
    }
    look.drift = first ? std::numeric_limits<double>::infinity()
                       : sum / (static_cast<double>(xnumber) * ynumber);
    look.lastdrift = lastdrift;
    lastdrift = look.drift;
    return look;
}

bool levels_known(const LevelLook& look, double criterion) {
    if (!(look.gap > criterion) || !std::isfinite(look.lastdrift) ||
        !(look.drift < look.lastdrift)) {
        return false;
    }
    const double shrink = look.drift / look.lastdrift;
    const double ahead = look.drift * shrink / (1.0 - shrink);
    return ahead < LEVELS_KNOWN_SHARE * look.gap;
}

// ---- The update ----

void clear_free_surface_state() {
    surfacesettled = false;
    surfaceupdated = false;
    relaxationsaid = false;
}

void freesurface() {
    require_boogie();
    if (bedchangestep == 0 && surface_from_relative_pressure()) {
        simtime += timestep;
    }
    node_pressures();
    const Reference ref = reference_point();
    fit_point_levels(ref);
    const double convergence = surface_convergence();
    double mindepth = 0.0;
    surfacesettled = surfacecriterion > convergence;
    if (level_storage3d()) {
        // In time the level follows the water the columns stored in the step, not the
        // pressure level about a reference point: a reference that kept its level would hold
        // the outlet of a flood where the steady flow left it.
        surfacesettled = false;
        mindepth = update_mindepth();
        move_points_by_storage3d(mindepth);
    } else if (surfacesettled) {
        boogie_printf("Surface not updated, Convergence = %lf\n", convergence);
    } else {
        mindepth = update_mindepth();
        move_to_pressure_levels(ref, mindepth);
    }

    EndFlows flows{};
    const bool twod = depth_averaged_flow();
    if (twod) {
        for (int j = 2; j <= ynumber; j++) {
            flows.inflowold += flow1[1][j][0];
            flows.outflowold += flow1[xnumber][j][0];
        }
    } else {
        flows.inflowold = end_discharge(1, 1, FlowDims::ThreeD);
        flows.outflowold = end_discharge(xnumber, xnumber + 1, FlowDims::ThreeD);
    }
    impose_series_levels(mindepth);

    flowroutines.metric();
    flowroutines.multiblock_setup();
    if (IONo > 0) {
        rescale_side_ghosts(flow_dims());
    }
    rescale_ends(flows, flow_dims());
    if (twod) {
        flowroutines.sbound2d();
        flowroutines.rhiechow2d();
    } else {
        flowroutines.sbound();
        flowroutines.rhiechow();
    }

    GridChanged = 1;
    if (printflag != 0) {
        return;
    }
    if (!boogie_printf("Inflow ratio change for outflow = %lf\n"
                       "Flux1o = %e, Flux1 = %e, Flux2 = %e\n"
                       "Convergence = %lf\n",
                       flows.reported, flows.inflowold, flows.inflow, flows.outflow, convergence)) {
        boogie_open_failure();
    }
}
