// Face fluxes of the depth-averaged model by Rhie-Chow interpolation (Rhie and Chow 1983).
//
// The same face formula as the three-dimensional fluxes, F = rho A (u_f . n + r A d_f (G -
// (p_N - p_P))) in kg/s, on one layer of columns: every quantity sits at level 0 of the field
// arrays (depth-averaged velocity, water-level pressure, whole-column face areas and the
// horizontal half lengths), there are no level faces, and the wall flags are those of the bed
// cell. The weighted mean of the cell gradients is always used. Columns that take no part in
// the flow (F 36 != 0) and the blocked boxes of G 13 (whole columns) are closed. Serial only.
//
// In a transient run the faces carry on the damping of their own earlier time levels, as the
// three-dimensional faces do (equations/rhiechow.cpp): d = 1 / a_P falls as the time step
// shrinks (a_P grows as rho V / dt), and without the earlier levels the damping of a small step
// faded until the odd-even modes of velocity and water level stood undamped beside an obstacle:
// a run settled to a flow 0.1 to 0.3 m/s off the steady one, the further the smaller its step.
// With them a flow that does not change keeps the damping of the steady fluxes whatever the
// step.
#include "common/arrays.h"
#include "common/control.h"
#include "common/equation.h"
#include "common/grid.h"
#include "common/runstate.h"
#include "equations/equations.h"
#include "equations/facecoupling.h"

#include <algorithm>

namespace {

// Distance-weighted mean of the two column velocities normal to the i-face between (i,j) and
// (i+1,j), m/s.
double iface_velocity2d(int i, int j, double weightP) {
    const double weightN = 1.0 - weightP;
    return (weightP * xvel[i][j][0] + weightN * xvel[i + 1][j][0]) * normi[i][j][0] +
           (weightP * yvel[i][j][0] + weightN * yvel[i + 1][j][0]) * normi[i][j][1];
}

// The same for the j-face between (i,j) and (i,j+1).
double jface_velocity2d(int i, int j, double weightP) {
    const double weightN = 1.0 - weightP;
    return (weightP * xvel[i][j][0] + weightN * xvel[i][j + 1][0]) * normj[i][j][0] +
           (weightP * yvel[i][j][0] + weightN * yvel[i][j + 1][0]) * normj[i][j][1];
}

// Interior i-face between columns (i,j) and (i+1,j), 2 <= i <= xnumber-1.
double column_iface(const FluxSettings& settings, int i, int j) {
    const auto p = [&settings](int pi, int pj) { return driving_pressure(settings, pi, pj, 0); };
    const double weightP = face_weight(halfdx[i][j][0], halfdx[i + 1][j][0]);
    const double weightN = 1.0 - weightP;
    const double unormal = iface_velocity2d(i, j, weightP) +
                           carried_damping(settings, 0, i, j, 0, i + 1, j, 0, weightP);
    const double dface =
        (weightP * settings.d[i][j][0] + weightN * settings.d[i + 1][j][0]) / momrelax;
    const bool forwardP = i == 2 || column_pressure_flag_i(i, j) == 1;
    const bool backwardN =
        i == xnumber - 1 || column_pressure_flag_i(i + 1, j) == -1 || mbsectionflag[i + 1] == 1;
    // The column behind P: across a block joint the side column a seam column touches.
    const ColumnIndex behind = cell_behind_i(i, j);
    const double gradient = face_gradient(p(behind.i, behind.j), p(i, j), p(i + 1, j), p(i + 2, j),
                                          forwardP, backwardN, weightP, false);
    return rhiechow_flux(areai[i][j][0], unormal, dface, gradient, p(i + 1, j) - p(i, j),
                         settings.damping);
}

// Interior j-face between columns (i,j) and (i,j+1), 2 <= j <= ynumber-1.
double column_jface(const FluxSettings& settings, int i, int j) {
    const auto p = [&settings](int pi, int pj) { return driving_pressure(settings, pi, pj, 0); };
    const double weightP = face_weight(halfdy[i][j][0], halfdy[i][j + 1][0]);
    const double weightN = 1.0 - weightP;
    const double unormal = jface_velocity2d(i, j, weightP) +
                           carried_damping(settings, 1, i, j, 0, i, j + 1, 0, weightP);
    const double dface =
        (weightP * settings.d[i][j][0] + weightN * settings.d[i][j + 1][0]) / momrelax;
    const bool forwardP = j == 2 || column_pressure_flag_j(i, j) == 1;
    const bool backwardN = j == ynumber - 1 || column_pressure_flag_j(i, j + 1) == -1;
    const double gradient = face_gradient(p(i, j - 1), p(i, j), p(i, j + 1), p(i, j + 2), forwardP,
                                          backwardN, weightP, false);
    return rhiechow_flux(areaj[i][j][0], unormal, dface, gradient, p(i, j + 1) - p(i, j),
                         settings.damping);
}

// Ghost-cell velocity through a boundary face of a column.
double column_boundary(double area, const double* normal, int i, int j) {
    return WATER_DENSITY * area * (xvel[i][j][0] * normal[0] + yvel[i][j][0] * normal[1]);
}

} // namespace

void close_column_faces2d(int i, int j) {
    flow1[i - 1][j][0] = 0.0;
    flow1[i][j][0] = 0.0;
    flow2[i][j - 1][0] = 0.0;
    flow2[i][j][0] = 0.0;
}

void close_wall_faces2d() {
    for (int i = 2; i <= xnumber; i++) {
        for (int j = 2; j <= ynumber; j++) {
            // Both faces of a column between two walls, whichever its flag names.
            if (column_wall_on_side(i, j, WALLTWIN_I, -1)) {
                flow1[i - 1][j][0] = 0.0;
            }
            if (column_wall_on_side(i, j, WALLTWIN_I, 1)) {
                flow1[i][j][0] = 0.0;
            }
            if (column_wall_on_side(i, j, WALLTWIN_J, -1)) {
                flow2[i][j - 1][0] = 0.0;
            }
            if (column_wall_on_side(i, j, WALLTWIN_J, 1)) {
                flow2[i][j][0] = 0.0;
            }
        }
    }
}

void rhiechow2d() {
    const int X = xnumber;
    const int Y = ynumber;
    FluxSettings settings = flux_settings();
    settings.plainaverage = false;
    // The columns are driven by their own level (driving_pressure), not by a gap of the
    // three-dimensional grid.
    settings.levelgap = nullptr;
    settings.levelrise = nullptr;
    // With the level moved by continuity the pressure of a column is its depth: the faces add
    // the bed level (driving_pressure), the seam faces of a joint as the faces inside a block.
    settings.bedhead = surface_by_continuity();
    // The columns carry their storage term in every transient run.
    settings.time = run_is_transient() ? face_time_levels() : FaceTimeLevels{};

    for (int i = 2; i <= X - 1; i++) {
        for (int j = 2; j <= Y; j++) {
            flow1[i][j][0] = column_iface(settings, i, j);
        }
    }
    for (int j = 2; j <= Y; j++) {
        flow1[1][j][0] = column_boundary(areai[1][j][0], normi[1][j], 1, j);
        flow1[X][j][0] = column_boundary(areai[X][j][0], normi[X][j], X + 1, j);
    }

    for (int i = 2; i <= X; i++) {
        for (int j = 2; j <= Y - 1; j++) {
            flow2[i][j][0] = column_jface(settings, i, j);
        }
        flow2[i][1][0] = column_boundary(areaj[i][1][0], normj[i][1], i, 1);
        flow2[i][Y][0] = column_boundary(areaj[i][Y][0], normj[i][Y], i, Y + 1);
    }

    if (MBNo > 0) {
        seam_fluxes(settings, 2, X, 0, 0);
    }

    close_wall_faces2d();

    // Dry or inactive columns take no part in the flow.
    for (int i = 2; i <= X; i++) {
        for (int j = 2; j <= Y; j++) {
            if (dry_column(i, j)) {
                close_column_faces2d(i, j);
            }
        }
    }

    // A blocked box closes whole columns: the depth-averaged model has no levels.
    for (int n = 1; n <= OutblockNo; n++) {
        const OutblockRecord& box = Outblock[n];
        const int i2 = std::min(box.i2, X + 1);
        const int j2 = std::min(box.j2, Y + 1);
        for (int i = std::max(box.i1, 2); i <= i2; i++) {
            for (int j = std::max(box.j1, 2); j <= j2; j++) {
                close_column_faces2d(i, j);
            }
        }
    }
}

void face_damping_level2d(double*** iface, double*** jface) {
    for (int i = 2; i <= xnumber - 1; i++) {
        for (int j = 2; j <= ynumber; j++) {
            const double area = areai[i][j][0];
            const double mean =
                iface_velocity2d(i, j, face_weight(halfdx[i][j][0], halfdx[i + 1][j][0]));
            iface[i][j][0] = area > 0.0 ? flow1[i][j][0] / (WATER_DENSITY * area) - mean : 0.0;
        }
    }
    for (int i = 2; i <= xnumber; i++) {
        for (int j = 2; j <= ynumber - 1; j++) {
            const double area = areaj[i][j][0];
            const double mean =
                jface_velocity2d(i, j, face_weight(halfdy[i][j][0], halfdy[i][j + 1][0]));
            jface[i][j][0] = area > 0.0 ? flow2[i][j][0] / (WATER_DENSITY * area) - mean : 0.0;
        }
    }
}
