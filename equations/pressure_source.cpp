// Pressure-gradient source of the momentum equations.
//
// The pressure force on a cell, -(integral of p n dA) = -V grad p (N), enters the source of
// the momentum equation of u, v or w explicitly. On the curvilinear grid it is written as a
// sum over the three grid directions of the mean face-area vector of the cell in that
// direction (m2) times the pressure change across the cell along that grid line (N/m2):
//
//   u:  S -= 0.25 sum_d (A_d,low n_x + A_d,high n_x) * Delta_d
//   w:  S -= 0.5 A_plan * Delta_k
//
// where Delta_d spans two cell spacings: central p(n+1) - p(n-1) inside, twice the one-sided
// difference at a wall or the end of a line. The level faces of the terrain-following grid
// are sloped, so their horizontal components carry part of the horizontal force. For a
// parallelepiped cell the face-area vectors and the cell's edge vectors are dual, so the form
// is exact for a pressure that varies linearly in space.
//
// A pressure that holds the weight of the water (F 36 1 and 3, whose w equation carries the
// weight) grows by rho g per metre of depth, and a terrain-following grid line that crosses a
// bank slope descends through it: the difference along the line is then mostly weight, which
// the level faces' term must cancel. The form cancels it exactly only where the grid lines do
// not bend; on the side slopes of a river channel, where a line falls from a flat floodplain
// onto a slope of 0.2 and flattens again at the floor within one or two cells, the remainder
// is a horizontal force of 0.03 to 0.07 m/s2 in the top cells and up to 1.4 m/s2 at the bed,
// alternating in sign from cell to cell. A steady flow continued in time left its steady
// state at once under it: the flow of the cells on the slopes turned, water was pumped from
// the top of the slopes to their foot, and the levels there parted by 0.2 m within 10 s. So
// in those modes the horizontal force of u and v is formed from the piezometric pressure
// p + rho g z (z the level of the cell centre), whose weight part is constant in a column at
// rest and has no horizontal gradient on any grid: the form then differences only the slope
// of the surface and the departure from the hydrostatic pressure. In the continuum the two
// forces are the same (the horizontal gradient of z is 0). The w equation keeps the pressure
// itself, whose vertical difference the weight term balances.
//
// Forms: on a grid with block links the differences use the linked cells across the seams
// (serial); otherwise the standard form, chunked when NumChunks > 0; in a serial run F 46
// chooses one of the variants of pressure_source_variant.
#include "common/arrays.h"
#include "common/chunks.h"
#include "common/constants.h"
#include "common/control.h"
#include "common/equation.h"
#include "common/grid.h"
#include "common/log.h"
#include "equations/equations.h"
#include "equations/facecoupling.h"

#include <algorithm>

namespace {

// The pressure (N/m2) the horizontal force of u and v is formed from: the piezometric pressure
// p + rho g z where the pressure holds the weight of the water, else the pressure. A neighbour
// beyond the interior (a ghost cell) is read with the level of the interior cell next to it:
// the differences at the ends and walls are one-sided and never use it.
double force_pressure(bool piezometric, int i, int j, int k) {
    if (!piezometric) {
        return pressure[i][j][k];
    }
    const int ic = std::clamp(i, 2, xnumber);
    const int jc = std::clamp(j, 2, ynumber);
    const int kc = std::clamp(k, 2, znumber);
    return pressure[i][j][k] + WATER_DENSITY * GRAVITY * cell_centre_level(ic, jc, kc);
}

// Standard form over the cross-sections istart..iend: every cell reads pressures and the metric
// and writes only its own source, so chunks need no synchronisation.
void standard_form(int istart, int iend) {
    const int X = xnumber;
    const int Y = ynumber;
    const int Z = znumber;
    const int component = equation - 1; // 0 x, 1 y for u and v
    double*** p = pressure;
    const bool piezometric = surface_weight_term() && equation != EQ_W;
    auto P = [piezometric](int i, int j, int k) { return force_pressure(piezometric, i, j, k); };
    for (int i = istart; i <= iend; i++) {
        for (int j = 2; j <= Y; j++) {
            for (int k = 2; k <= Z; k++) {
                if (equation == EQ_W) {
                    const double deltak =
                        walls_both_sides(i, j, k, WALLTWIN_K)
                            ? 0.0
                            : two_spacing_difference(p[i][j][k - 1], p[i][j][k], p[i][j][k + 1],
                                                     pressure_flag_k(i, j, k), k, Z);
                    source[i][j][k] -= 0.5 * planarea[i][j] * deltak;
                    continue;
                }
                double deltak = two_spacing_difference(P(i, j, k - 1), P(i, j, k), P(i, j, k + 1),
                                                       pressure_flag_k(i, j, k), k, Z);
                double deltai = two_spacing_difference(P(i - 1, j, k), P(i, j, k), P(i + 1, j, k),
                                                       pressure_flag_i(i, j, k), i, X);
                double deltaj = two_spacing_difference(P(i, j - 1, k), P(i, j, k), P(i, j + 1, k),
                                                       pressure_flag_j(i, j, k), j, Y);
                drop_between_walls(i, j, k, deltai, deltaj, deltak);
                const CellFaceAreas area = cell_face_areas(i, j, k, component);
                source[i][j][k] -= 0.25 * (area.i * deltai + area.j * deltaj + area.k * deltak);
            }
        }
    }
}

// Multi-block form: one-spacing differences, a neighbour across a block side replaced by its
// linked cell, and only the cell's upper face in each direction.
void multiblock_form() {
    const int X = xnumber;
    const int Y = ynumber;
    const int Z = znumber;
    const int component = equation - 1;
    double*** p = pressure;
    for (int i = 2; i <= X; i++) {
        for (int j = 2; j <= Y; j++) {
            // The cell behind along i: across a joint, the side cell the seam cell touches.
            const ColumnIndex behind = cell_behind_i(i, j);
            // The side link of the cross-section at j = 2 and j = Y.
            const int* sidelink = j == 2 ? Pj1MB[i] : (j == Y ? Pj2MB[i] : nullptr);
            const bool linkedside = sidelink != nullptr && sidelink[0] != 0;
            for (int k = 2; k <= Z; k++) {
                const int fi = pressure_flag_i(i, j, k);
                const int fj = pressure_flag_j(i, j, k);
                const int fk = pressure_flag_k(i, j, k);
                double deltai;
                if (fi == 1 || i == 2) {
                    deltai = p[i + 1][j][k] - p[i][j][k];
                } else if (fi == -1 || i == X || mbsectionflag[i] == 1) {
                    deltai = p[i][j][k] - p[behind.i][behind.j][k];
                } else {
                    deltai = 0.5 * (p[i + 1][j][k] - p[behind.i][behind.j][k]);
                }
                double deltaj;
                if (fj == 1) {
                    deltaj = p[i][j + 1][k] - p[i][j][k];
                } else if (fj == -1) {
                    deltaj = p[i][j][k] - p[i][j - 1][k];
                } else if (j == 2) {
                    deltaj = linkedside ? 0.5 * (p[i][j + 1][k] - p[sidelink[0]][sidelink[1]][k])
                                        : p[i][j + 1][k] - p[i][j][k];
                } else if (j == Y) {
                    deltaj = linkedside ? 0.5 * (p[sidelink[0]][sidelink[1]][k] - p[i][j - 1][k])
                                        : p[i][j][k] - p[i][j - 1][k];
                } else {
                    deltaj = 0.5 * (p[i][j + 1][k] - p[i][j - 1][k]);
                }
                double deltak;
                if (fk == 1 || k == 2) {
                    deltak = p[i][j][k + 1] - p[i][j][k];
                } else if (fk == -1 || k == Z) {
                    deltak = p[i][j][k] - p[i][j][k - 1];
                } else {
                    deltak = 0.5 * (p[i][j][k + 1] - p[i][j][k - 1]);
                }
                // Across a cell between two walls of a direction (a slot beside a box), or
                // between a wall and the end of its block, the difference would reach into the
                // box or into the seam cells of the other block.
                drop_between_walls(i, j, k, deltai, deltaj, deltak);
                if (equation == 3) {
                    // The plan projection of the top face.
                    source[i][j][k] -= areak[i][j][k] * normk[i][j][k][2] * deltak;
                } else {
                    source[i][j][k] -= normi[i][j][component] * areai[i][j][k] * deltai +
                                       normj[i][j][component] * areaj[i][j][k] * deltaj +
                                       areak[i][j][k] * normk[i][j][k][component] * deltak;
                }
            }
        }
    }
}

} // namespace

void pressure_source() {
    // Only the three momentum equations have a pressure force; any other number is a broken
    // call sequence, an internal inconsistency, which ends the run as one before any source is
    // changed. The log line names the equation.
    if (equation < 1 || equation > 3) {
        boogie_printf("Error in pressure_source: equation %d has no pressure gradient\n", equation);
        noruk_exit(ExitStatus::internal);
    }
    if (MBNo > 0) {
        multiblock_form();
    } else if (NumChunks > 0) {
        run_chunks([](int istart, int iend) { standard_form(istart, iend); });
    } else if (pressuresourcemode == 1) {
        standard_form(2, xnumber);
    } else {
        pressure_source_variant();
    }
}
