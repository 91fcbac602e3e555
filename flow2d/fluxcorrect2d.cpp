// Correction of the depth-averaged face fluxes, velocities and pressure by the solved pressure
// correction p' (SIMPLE):
//
//   F_face += rho A^2 d_f (p'_P - p'_N)                        (kg/s)
//   u_P -= (dx_i dp'_i d A_i^2 + dx_j dp'_j d A_j^2) / V       (m/s, V the column volume)
//   p += relax_p p'
//
// dx_i, dx_j (and dy_i, dy_j) are the plan extents of the column along i and j, dp' the
// differences of p' across it (one-sided at walls and at the ends, central elsewhere) and A the
// mean face area of each direction. The ends and the sides of the channel keep their given
// fluxes. The velocities of every column are corrected, as in the three-dimensional model: with
// the fluxes corrected alone, the velocities would learn of continuity only through the
// pressure of the next momentum solution, and on a long grid (a hundred cross-sections and
// more, as a bend with its straight reaches needs) the discharge then swings from one
// cross-section to the next in a wave that grows until the run diverges. Where the bed can move
// (F 151 = 2..4), a column whose bottom grid level lies below the moved bed is partly blocked and
// keeps its velocity. Blocked boxes (G 13) are closed, and with a free surface (F 36 != 0) so are
// the columns that take no part in the flow.
#include "flow2d/flow2d.h"

#include "common/arrays.h"
#include "common/celltally.h"
#include "common/constants.h"
#include "common/control.h"
#include "common/equation.h"
#include "common/grid.h"
#include "common/log.h"
#include "common/runstate.h"
#include "equations/equations.h"
#include "equations/facecoupling.h"
#include "flow2d/columns.h"

#include <algorithm>

namespace {

double pc(int i, int j) {
    return f[i][j][0];
}

void correct_faces(double*** d) {
    const int X = xnumber;
    const int Y = ynumber;
    for (int i = 2; i <= X - 1; i++) {
        if (mbsectionflag[i] == 1) {
            continue;
        }
        for (int j = 2; j <= Y; j++) {
            const double dface =
                face_mean2d(d[i][j][0], d[i + 1][j][0], halfdx[i][j][0], halfdx[i + 1][j][0]);
            flow1[i][j][0] +=
                WATER_DENSITY * areai[i][j][0] * areai[i][j][0] * dface * (pc(i, j) - pc(i + 1, j));
        }
    }
    for (int i = 2; i <= X; i++) {
        for (int j = 2; j <= Y - 1; j++) {
            const double dface =
                face_mean2d(d[i][j][0], d[i][j + 1][0], halfdy[i][j][0], halfdy[i][j + 1][0]);
            flow2[i][j][0] +=
                WATER_DENSITY * areaj[i][j][0] * areaj[i][j][0] * dface * (pc(i, j) - pc(i, j + 1));
        }
    }
    if (MBNo >= 1) {
        for (int i = 2; i <= X; i++) {
            int s = 0;
            int q = 0;
            if (link_cell(Pj1MB[i], s, q)) {
                const double area = areaj[i][1][0];
                const double dface =
                    face_mean2d(d[i][2][0], d[s][q][0], halfdy[i][2][0], halfdx[s][q][0]);
                flow2[i][1][0] += WATER_DENSITY * area * area * dface * (pc(s, q) - pc(i, 2));
            }
            if (link_cell(Pj2MB[i], s, q)) {
                const double area = areaj[i][Y][0];
                const double dface =
                    face_mean2d(d[i][Y][0], d[s][q][0], halfdy[i][Y][0], halfdx[s][q][0]);
                flow2[i][Y][0] += WATER_DENSITY * area * area * dface * (pc(i, Y) - pc(s, q));
            }
        }
    }
    close_wall_faces2d();
}

// F 7 E on a single block: a column whose four faces all carry water out of it cannot be
// right; the flux through its upper i-face is turned round.
// The corrected faces are said once a call: the largest of them and their count.
void check_directions() {
    CellTally corrected;
    for (int i = 2; i <= xnumber; i++) {
        for (int j = 2; j <= ynumber; j++) {
            if (flow1[i][j][0] >= 0.0 && flow1[i - 1][j][0] < 0.0 && flow2[i][j][0] >= 0.0 &&
                flow2[i][j - 1][0] <= 0.0) {
                flow1[i][j][0] = -flow1[i][j][0];
                corrected.add(i, j, 0, std::fabs(flow1[i][j][0]));
            }
        }
    }
    if (corrected.count > 0) {
        boogie_printf("Warning, corrected direction of flow1(%d,%d,0) = %lf, the largest of %ld "
                      "%s\n",
                      corrected.i, corrected.j, flow1[corrected.i][corrected.j][0], corrected.count,
                      corrected.count == 1 ? "column" : "columns");
    }
}

// Velocity correction of column (i, j) from the differences of p' along i and j.
void correct_velocity(double*** d, int i, int j, double dpi, double dpj, double areamean_i) {
    const double areamean_j = 0.5 * (areaj[i][j - 1][0] + areaj[i][j][0]);
    const double volume = 2.0 * planarea[i][j] * halfdz[i][j][0];
    const double di = dpi * d[i][j][0] * areamean_i * areamean_i;
    const double dj = dpj * d[i][j][0] * areamean_j * areamean_j;
    xvel[i][j][0] -= (vecix[i][j] * di + vecjx[i][j] * dj) / volume;
    yvel[i][j][0] -= (veciy[i][j] * di + vecjy[i][j] * dj) / volume;
}

void correct_velocities_single(double*** d) {
    const int X = xnumber;
    const int Y = ynumber;
    const bool movingbed = movebedmode >= 2 && movebedmode <= 4;
    for (int i = 2; i <= X; i++) {
        for (int j = 2; j <= Y; j++) {
            if (movingbed && !(corner_mean(i, j, 1) + 1e-6 > corner_mean(i, j, 0))) {
                continue; // partly blocked by the moved bed
            }
            const int fi = column_pressure_flag_i(i, j);
            const int fj = column_pressure_flag_j(i, j);
            double dpi = 0.0;
            if (fi == 1 || i == 2) {
                dpi = pc(i + 1, j) - pc(i, j);
            } else if (fi == -1 || i == X) {
                dpi = pc(i, j) - pc(i - 1, j);
            } else {
                dpi = 0.5 * (pc(i + 1, j) - pc(i - 1, j));
            }
            double dpj = 0.0;
            if (fj == 1 || j == 2) {
                dpj = pc(i, j + 1) - pc(i, j);
            } else if (fj == -1 || j == Y) {
                dpj = pc(i, j) - pc(i, j - 1);
            } else {
                dpj = 0.5 * (pc(i, j + 1) - pc(i, j - 1));
            }
            // No p' difference corrects the flow across a column closed on both sides.
            dpi = column_walls_both_sides(i, j, WALLTWIN_I) ? 0.0 : dpi;
            dpj = column_walls_both_sides(i, j, WALLTWIN_J) ? 0.0 : dpj;
            const double areamean_i = 0.5 * (areai[i - 1][j][0] + areai[i][j][0]);
            correct_velocity(d, i, j, dpi, dpj, areamean_i);
        }
    }
}

void correct_velocities_blocks(double*** d) {
    const int X = xnumber;
    const int Y = ynumber;
    for (int i = 2; i <= X; i++) {
        for (int j = 2; j <= Y; j++) {
            const int* link = Pi1MB[i][j];
            // The column behind along i: across a joint, the side column the seam column
            // touches.
            const ColumnIndex behind = cell_behind_i(i, j);
            double areamean_i = 0.5 * (areai[i - 1][j][0] + areai[i][j][0]);
            const int fi = column_pressure_flag_i(i, j);
            double dpi = 0.0;
            if (column_walls_both_sides(i, j, WALLTWIN_I)) {
                dpi = 0.0; // closed on both sides: a wall, a box or the block's end
            } else if (fi == 1 || i == 2) {
                dpi = pc(i + 1, j) - pc(i, j);
            } else if (fi == -1 || i == X || mbsectionflag[i] == 1) {
                dpi = pc(i, j) - pc(behind.i, behind.j);
            } else {
                dpi = 0.5 * (pc(i + 1, j) - pc(behind.i, behind.j));
            }
            // A linked upstream neighbour on a side of the other block meets this column
            // through that side's j-face.
            if (link[0] != 0 && link[1] == Y) {
                areamean_i = 0.5 * (areaj[link[0]][link[1]][0] + areai[i][j][0]);
            } else if (link[0] != 0 && link[1] == 2) {
                areamean_i = 0.5 * (areaj[link[0]][link[1] - 1][0] + areai[i][j][0]);
            }
            const double dpj = jdifference_blocks2d(pc, i, j);
            correct_velocity(d, i, j, dpi, dpj, areamean_i);
        }
    }
}

} // namespace

void fluxcorrect2d() {
    require_boogie();
    double*** d = correction_dfactor();
    correct_faces(d);
    if (optionE == 1 && MBNo == 0) {
        check_directions();
    }
    if (MBNo > 0) {
        correct_velocities_blocks(d);
    } else {
        correct_velocities_single(d);
    }
    // Blocked boxes: no flow into, out of or inside them.
    for (int n = 1; n <= OutblockNo; n++) {
        const OutblockRecord& box = Outblock[n];
        for (int i = std::max(box.i1, 2); i <= std::min(box.i2, xnumber); i++) {
            for (int j = std::max(box.j1, 2); j <= std::min(box.j2, ynumber); j++) {
                close_column_faces2d(i, j);
                xvel[i][j][0] = 0.0;
                yvel[i][j][0] = 0.0;
            }
        }
    }
    // Dry columns: no flow into, out of or inside them either.
    for (int i = 2; i <= xnumber; i++) {
        for (int j = 2; j <= ynumber; j++) {
            if (dry_column(i, j)) {
                close_column_faces2d(i, j);
                xvel[i][j][0] = 0.0;
                yvel[i][j][0] = 0.0;
            }
        }
    }
    for (int i = 2; i <= xnumber; i++) {
        for (int j = 2; j <= ynumber; j++) {
            pressure[i][j][0] += prelax * pc(i, j);
        }
    }
}
