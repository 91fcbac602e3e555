// Pressure-gradient force of the depth-averaged momentum equations, N:
//
//   S_c = - integral of dp/dx_c over the column = - sum over faces of p A n_c,
//
// evaluated from cell-centre differences of the water-level pressure p (N/m2) projected on the
// column faces (A n the face area vector, m2). On a single block the difference across the
// cell, p[i+1] - p[i-1], is taken with the mean of the two face-area vectors; at a wall or the
// end of the grid the one-sided difference is doubled, so that it stands for the same distance.
// On a multi-block grid each direction uses the area vector of its upper face and half the
// central difference, the block links supplying the neighbour across a seam; on a uniform grid
// the two forms give the same force.
//
// With the water level moved by continuity (F 36 = 1) the pressure of a column is its depth,
// p = rho g h, and the force that drives the water is that of the water level, rho g (h + z_b):
// over a sloping bed a force of the depth alone would leave out the weight of the water along
// the bed and the flow would settle with its surface falling by the bed slope plus the
// friction slope. The bed level z_b of a column is the mean of its four corners at grid
// level 1 (the level the depth is measured from), and it enters through the same differences
// as the pressure, so that still water over any bed feels no force.
#include "flow2d/flow2d.h"

#include "common/arrays.h"
#include "common/constants.h"
#include "common/control.h"
#include "common/equation.h"
#include "common/grid.h"
#include "common/log.h"
#include "equations/equations.h"
#include "equations/facecoupling.h"
#include "flow2d/columns.h"

namespace {

double p(int i, int j) {
    if (surface_by_continuity()) {
        return pressure[i][j][0] + WATER_DENSITY * GRAVITY * corner_mean(i, j, 1);
    }
    return pressure[i][j][0];
}

void single_block(int c) {
    const int X = xnumber;
    const int Y = ynumber;
    for (int i = 2; i <= X; i++) {
        for (int j = 2; j <= Y; j++) {
            const int fi = column_pressure_flag_i(i, j);
            const int fj = column_pressure_flag_j(i, j);
            double dpi = 0.0;
            if (fi == 1 || i == 2) {
                dpi = 2.0 * (p(i + 1, j) - p(i, j));
            } else if (fi == -1 || i == X) {
                dpi = 2.0 * (p(i, j) - p(i - 1, j));
            } else {
                dpi = p(i + 1, j) - p(i - 1, j);
            }
            double dpj = 0.0;
            if (fj == 1 || j == 2) {
                dpj = 2.0 * (p(i, j + 1) - p(i, j));
            } else if (fj == -1 || j == Y) {
                dpj = 2.0 * (p(i, j) - p(i, j - 1));
            } else {
                dpj = p(i, j + 1) - p(i, j - 1);
            }
            // No difference across a column closed on both sides (a slot between a wall or the
            // line's end and a box): it would reach into the box or past the end.
            dpi = column_walls_both_sides(i, j, WALLTWIN_I) ? 0.0 : dpi;
            dpj = column_walls_both_sides(i, j, WALLTWIN_J) ? 0.0 : dpj;
            const double vectori =
                areai[i][j][0] * normi[i][j][c] + areai[i - 1][j][0] * normi[i - 1][j][c];
            const double vectorj =
                areaj[i][j][0] * normj[i][j][c] + areaj[i][j - 1][0] * normj[i][j - 1][c];
            source[i][j][0] -= 0.25 * (vectori * dpi + vectorj * dpj);
        }
    }
}

void several_blocks(int c) {
    const int X = xnumber;
    const int Y = ynumber;
    for (int i = 2; i <= X; i++) {
        for (int j = 2; j <= Y; j++) {
            double dpi = 0.0;
            // The column behind along i: across a joint, the side column the seam column
            // touches.
            const ColumnIndex behind = cell_behind_i(i, j);
            const int fi = column_pressure_flag_i(i, j);
            if (column_walls_both_sides(i, j, WALLTWIN_I)) {
                dpi = 0.0; // closed on both sides: a wall, a box or the block's end
            } else if (fi == 1 || i == 2) {
                dpi = p(i + 1, j) - p(i, j);
            } else if (fi == -1 || i == X || mbsectionflag[i] == 1) {
                dpi = p(i, j) - p(behind.i, behind.j);
            } else {
                dpi = 0.5 * (p(i + 1, j) - p(behind.i, behind.j));
            }
            const double dpj = jdifference_blocks2d(p, i, j);
            source[i][j][0] -=
                areai[i][j][0] * normi[i][j][c] * dpi + areaj[i][j][0] * normj[i][j][c] * dpj;
        }
    }
}

} // namespace

void gradterms2d() {
    if (equation != EQ_U && equation != EQ_V) {
        // Only the two depth-averaged momentum equations have a pressure gradient.
        boogie_printf("Error in gradterms2d: equation %d has no pressure gradient\n", equation);
        noruk_exit(ExitStatus::internal);
    }
    const int c = equation == EQ_U ? 0 : 1;
    if (MBNo == 0) {
        single_block(c);
    } else {
        several_blocks(c);
    }
}
