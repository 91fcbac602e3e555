// Pressure-correction equation of the depth-averaged model (SIMPLE, Patankar and Spalding
// 1972). A pressure correction p' changes the mass flux through a face by
//
//   dF = rho A^2 d_f (p'_P - p'_N)      (kg/s; A the column face area, m2)
//
// with d_f the distance-weighted face value of d = 1 / a_P of the u equation. Continuity of
// every column then gives sum a_nb (p'_P - p'_nb) = net inflow of the column, whose
// coefficients are a_nb = rho A^2 d_f and whose source is the mass defect (kg/s). The ends of
// the channel and its sides carry given fluxes and no coupling; walls close the coupling. A
// side joined to another block couples to the linked column, and a linked column takes the
// seam flux in place of the flux through its own i-1 face.
#include "flow2d/flow2d.h"

#include "common/arrays.h"
#include "common/constants.h"
#include "common/control.h"
#include "common/grid.h"
#include "common/log.h"
#include "common/runstate.h"
#include "equations/equations.h"
#include "equations/facecoupling.h"
#include "flow2d/columns.h"

namespace {

// Coupling of column (i, jside) through the side face on grid line `face` with the linked
// column (s, q) of another block, which meets it through its own i-1 face.
double link_coupling(int i, int jside, int face, int s, int q) {
    double*** d = correction_dfactor();
    const double dface =
        face_mean2d(d[i][jside][0], d[s][q][0], halfdy[i][jside][0], halfdx[s][q][0]);
    return WATER_DENSITY * areaj[i][face][0] * areaj[i][face][0] * dface;
}

} // namespace

void pcorr_coeff2d() {
    require_boogie();
    const int X = xnumber;
    const int Y = ynumber;
    double*** d = correction_dfactor();

    for (int i = 2; i <= X - 1; i++) {
        for (int j = 2; j <= Y; j++) {
            const double dface =
                face_mean2d(d[i][j][0], d[i + 1][j][0], halfdx[i][j][0], halfdx[i + 1][j][0]);
            const double coupling = WATER_DENSITY * areai[i][j][0] * areai[i][j][0] * dface;
            aw[i][j][0] = coupling;
            ae[i + 1][j][0] = coupling;
        }
    }
    for (int j = 2; j <= Y; j++) {
        ae[2][j][0] = 0.0;
        aw[X][j][0] = 0.0;
    }
    for (int i = 2; i <= X; i++) {
        for (int j = 2; j <= Y - 1; j++) {
            const double dface =
                face_mean2d(d[i][j][0], d[i][j + 1][0], halfdy[i][j][0], halfdy[i][j + 1][0]);
            const double coupling = WATER_DENSITY * areaj[i][j][0] * areaj[i][j][0] * dface;
            an[i][j][0] = coupling;
            as[i][j + 1][0] = coupling;
        }
        as[i][2][0] = 0.0;
        an[i][Y][0] = 0.0;
    }

    if (MBNo >= 1) {
        for (int i = 2; i <= X; i++) {
            int s = 0;
            int q = 0;
            if (link_cell(Pj1MB[i], s, q)) {
                const double coupling = link_coupling(i, 2, 1, s, q);
                as[i][2][0] = coupling;
                ae[s][q][0] = coupling;
            }
            if (link_cell(Pj2MB[i], s, q)) {
                const double coupling = link_coupling(i, Y, Y, s, q);
                an[i][Y][0] = coupling;
                ae[s][q][0] = coupling;
            }
        }
    }

    cut_wall_couplings2d();

    // The last cross-section before a joint is not coupled downstream: the joint flux is given.
    for (int b = 1; b <= MBNo; b++) {
        const int first = MBfirst[b];
        if (first < 2 || first > X) {
            continue;
        }
        for (int j = 2; j <= Y; j++) {
            aw[first][j][0] = 0.0;
        }
    }

    // Mass defect: the net inflow of every column, kg/s; a seam column takes the seam face in
    // place of its own i-1 face (lower_inflow2d).
    for (int i = 2; i <= X; i++) {
        for (int j = 2; j <= Y; j++) {
            source[i][j][0] =
                -(flow1[i][j][0] - lower_inflow2d(i, j) + flow2[i][j][0] - flow2[i][j - 1][0]);
        }
    }

    // A dry column (G 2 under a moving surface) has its faces closed: no correction may pass
    // them, or the closure after the correction would take its water away again. Left without
    // coefficients, it gets no correction. So has a column of a blocked box (G 13): coupled, its
    // p' followed its neighbours and carried the corrections of the water beside a box of type 0
    // (no walls on its sides) through faces that are closed after the correction; beside a box
    // two columns wide the run stalled at a p' residual of 1e-2 through 3000 iterations.
    for (int i = 2; i <= X; i++) {
        for (int j = 2; j <= Y; j++) {
            if (!dry_column(i, j) && !box_column(i, j)) {
                continue;
            }
            ae[i][j][0] = aw[i][j][0] = an[i][j][0] = as[i][j][0] = 0.0;
            source[i][j][0] = 0.0;
            if (i > 2) {
                aw[i - 1][j][0] = 0.0;
            }
            if (i < X) {
                ae[i + 1][j][0] = 0.0;
            }
            if (j > 2) {
                an[i][j - 1][0] = 0.0;
            }
            if (j < Y) {
                as[i][j + 1][0] = 0.0;
            }
        }
    }
}
