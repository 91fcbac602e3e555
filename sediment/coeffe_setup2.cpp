// Vertical and centre coefficients of the suspended-sediment equation of every grain size.
//
// Size n settles at its fall velocity w_n (m/s) through the water, so the volume flux through
// the level face between cells k and k+1 of a column of plan area A (m2) is
//     F = 0.001 flow3 - w_n A   (m3/s, positive upwards),
// and turbulent mixing gives the conductance D = A Gamma / (d_k + d_k+1) with the diffusivity
// Gamma = F149 x Sc_n^-1 x nu_t interpolated linearly to the face (m2/s). The coefficients
// (m3/s) follow the power-law form of coeff_generator in the vertical; with F 27 = 1 a
// second-order upwind form (the face value extrapolated from the two cells upstream, first
// order next to the bed and below the surface). Settling balanced by mixing gives the Rouse
// profile c(z) ~ ((h - z) / z)^(w_n / (kappa u*)) of an equilibrium suspension.
//
// The centre coefficient of a cell is what leaves it per unit of its concentration: the sum
// of the coefficients with which the cells around draw on it (the column sums of the
// neighbour coefficients, Patankar 1980, sect. 5.2: a_P = sum a_nb + net outflow), the
// outflow through the faces of the grid's ends and sides, and in the bed cell the settling
// w_n A onto the bed; the bed exchange enters through the source terms of the solvers. Every
// coefficient is then once an inflow of one cell and once an outflow of another, so the
// equations conserve sediment whatever the face fluxes: a flow whose continuity is not yet
// met in a cell (one outer iteration per time step, a column of a centimetre of water) and
// the first-order folds of the second-order form move sediment, they do not make it. Where
// the flow conserves water the sum equals that of the cell's own coefficients. The surface
// face carries no diffusion and nothing leaves through it; a wall cuts the coupling through
// its face on both sides.
//
// Blocked cells (celltype 0) get a centre coefficient of 1e25, the G 13 boxes and dry columns
// of method 0 another 1e30, which holds their concentration at practically zero.
#include "sediment/sediment.h"

#include "common/arrays.h"
#include "common/constants.h"
#include "common/control.h"
#include "common/grid.h"
#include "common/log.h"
#include "common/runstate.h"
#include "flow2d/flow2d.h"
#include "sediment/sedstencil.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdio>
#include <vector>

namespace {

constexpr double PECLET_CAP = 20.0;
constexpr double CONDUCTANCE_FLOOR = 1.0e-30; // m3/s
constexpr double BLOCKED_CELL = 1.0e25;       // centre coefficient of a blocked cell, m3/s
constexpr double SMALL_CENTRE = 1.0e-8;       // m3/s: below it the equation is singular
constexpr double CENTRE_REPAIR = 1.0e-5;      // m3/s added by the bed-change methods 1 and 2

// Volume flux (m3/s) and conductance (m3/s) of the level face above cell k of column (i, j).
struct LevelFace {
    double flux;
    double conductance;
};

// The eddy diffusivity of size n is the eddy viscosity over the size's Schmidt number. The
// viscosity of the scalar equations, turbvisc, already carries the Schmidt number of F 12
// (entry 0): the size's own number takes its place rather than dividing once more, or a
// Schmidt number of F 12 would enter the settling balance squared and the Rouse exponent with
// it.
LevelFace level_face(int n, int i, int j, int k) {
    const double* dz = halfdz[i][j];
    const double* nu = turbvisc[i][j];
    const double gamma = diffusionfactorA * invschmidt[n] / invschmidt[0] *
                         (nu[k] * dz[k + 1] + nu[k + 1] * dz[k]) / (dz[k] + dz[k + 1]);
    return {MASS_TO_VOLUME * flow3[i][j][k] - fallvelocity[n] * planarea[i][j],
            planarea[i][j] * gamma / (dz[k] + dz[k + 1])};
}

double powerlaw_weight(double flux, double conductance) {
    const double peclet = std::min(PECLET_CAP, std::fabs(flux / (conductance + CONDUCTANCE_FLOOR)));
    return std::max(0.0, std::pow(1.0 - 0.1 * peclet, 5));
}

void powerlaw_vertical(int n, int i, int j) {
    double* top = atsed[n][i][j];
    double* bottom = absed[n][i][j];
    // Faces 2..znumber-1 inside the water; with znumber = 2 face 2 is the surface.
    const int lastface = std::max(2, znumber - 1);
    for (int k = 2; k <= lastface; k++) {
        const LevelFace face = level_face(n, i, j, k);
        const double diffusion =
            znumber == 2 ? 0.0 : face.conductance * powerlaw_weight(face.flux, face.conductance);
        top[k] = std::max(-face.flux, 0.0) + diffusion;
        bottom[k + 1] = std::max(face.flux, 0.0) + diffusion;
    }
    bottom[2] = 0.0;
    if (znumber == 2) {
        bottom[3] = 0.0;
        return;
    }
    // The surface: settling from the ghost above stands for the top cell's outflow below.
    const double surfaceflux =
        MASS_TO_VOLUME * flow3[i][j][znumber] - fallvelocity[n] * planarea[i][j];
    top[znumber] = std::max(-surfaceflux, 0.0);
    bottom[znumber + 1] = 0.0;
}

// Walls cut the coupling through their face, on both sides.
void powerlaw_walls() {
    for (int i = 2; i <= xnumber; i++) {
        for (int j = 2; j <= ynumber; j++) {
            for (int k = 2; k <= znumber; k++) {
                if (wallflagi[i][j][k] == 1) {
                    ae[i][j][k] = 0.0;
                    aw[i - 1][j][k] = 0.0;
                } else if (wallflagi[i][j][k] == -1) {
                    aw[i][j][k] = 0.0;
                    ae[i + 1][j][k] = 0.0;
                }
                if (wallflagj[i][j][k] == 1) {
                    as[i][j][k] = 0.0;
                    an[i][j - 1][k] = 0.0;
                } else if (wallflagj[i][j][k] == -1) {
                    an[i][j][k] = 0.0;
                    as[i][j + 1][k] = 0.0;
                }
                for (int n = 1; n <= nsizes; n++) {
                    if (wallflagk[i][j][k] == 1) {
                        absed[n][i][j][k] = 0.0;
                        atsed[n][i][j][k - 1] = 0.0;
                    } else if (wallflagk[i][j][k] == -1) {
                        atsed[n][i][j][k] = 0.0;
                        absed[n][i][j][k + 1] = 0.0;
                    }
                }
            }
        }
    }
}

// What the cells around draw on every cell through its horizontal faces, m3/s, shared by the
// sizes: the horizontal coefficients scattered onto the cells they multiply, through the same
// neighbour addressing as the solvers (block links included), and the outflow of water
// through the grid's ends and sides, which carries the concentration of the cell inside (the
// ghost cells outside hold boundary values and are solved by no equation).
std::vector<double> horizontaldraws;

std::size_t draws_index(int i, int j, int k) {
    return (static_cast<std::size_t>(i) * (ynumber + 2) + j) * (znumber + 2) + k;
}

void draw_on(ColumnIndex cell, int k, double coefficient) {
    if (cell.i >= 2 && cell.i <= xnumber && cell.j >= 2 && cell.j <= ynumber) {
        horizontaldraws[draws_index(cell.i, cell.j, k)] += coefficient;
    }
}

template <bool thirteen, bool links> void scatter_draws() {
    for (int i = 2; i <= xnumber; i++) {
        for (int j = 2; j <= ynumber; j++) {
            const NeighbourIndices around = neighbour_indices<thirteen, links>(i, j);
            for (int k = 2; k <= znumber; k++) {
                draw_on(around.im1, k, ae[i][j][k]);
                draw_on(around.ip1, k, aw[i][j][k]);
                draw_on(around.jm1, k, as[i][j][k]);
                draw_on(around.jp1, k, an[i][j][k]);
                if constexpr (thirteen) {
                    draw_on(around.im2, k, aee[i][j][k]);
                    draw_on(around.ip2, k, aww[i][j][k]);
                    draw_on(around.jm2, k, ass[i][j][k]);
                    draw_on(around.jp2, k, ann[i][j][k]);
                }
            }
        }
    }
}

void horizontal_draws(bool thirteen) {
    horizontaldraws.assign(draws_index(xnumber + 1, ynumber + 1, znumber + 1) + 1, 0.0);
    const bool links = MBNo > 0;
    if (thirteen) {
        links ? scatter_draws<true, true>() : scatter_draws<true, false>();
    } else {
        links ? scatter_draws<false, true>() : scatter_draws<false, false>();
    }
    for (int j = 2; j <= ynumber; j++) {
        for (int k = 2; k <= znumber; k++) {
            draw_on({2, j}, k, std::max(-MASS_TO_VOLUME * flow1[1][j][k], 0.0));
            draw_on({xnumber, j}, k, std::max(MASS_TO_VOLUME * flow1[xnumber][j][k], 0.0));
        }
    }
    for (int i = 2; i <= xnumber; i++) {
        for (int k = 2; k <= znumber; k++) {
            if (!links || Pj1MB[i][0] == 0) {
                draw_on({i, 2}, k, std::max(-MASS_TO_VOLUME * flow2[i][1][k], 0.0));
            }
            if (!links || Pj2MB[i][0] == 0) {
                draw_on({i, ynumber}, k, std::max(MASS_TO_VOLUME * flow2[i][ynumber][k], 0.0));
            }
        }
    }
    if (!links) {
        return;
    }
    // The last cell of a block before a joint: nothing draws on it through its i+1 face (the
    // seam cell beyond takes its i-1 neighbour across the link); what the face flux carries
    // out of the block leaves it, as in the bed-cell balance.
    for (int i = 2; i <= xnumber - 1; i++) {
        for (int j = 2; j <= ynumber; j++) {
            if (Pi1MB[i + 1][j][0] != 0) {
                for (int k = 2; k <= znumber; k++) {
                    draw_on({i, j}, k, std::max(MASS_TO_VOLUME * flow1[i][j][k], 0.0));
                }
            }
        }
    }
}

// Centre coefficient of cell (i, j, k) of size n: the horizontal draws, what the cells above
// and below draw on it (and those two levels away in the 13-point form) and, in the bed cell,
// the settling onto the bed.
double drawn(int n, int i, int j, int k, bool thirteen) {
    double centre = horizontaldraws[draws_index(i, j, k)];
    if (k + 1 <= znumber) {
        centre += absed[n][i][j][k + 1];
    }
    if (k - 1 >= BED_CELL) {
        centre += atsed[n][i][j][k - 1];
    }
    if (thirteen) {
        if (k + 2 <= znumber) {
            centre += abbsed[n][i][j][k + 2];
        }
        if (k - 2 >= BED_CELL) {
            centre += attsed[n][i][j][k - 2];
        }
    }
    if (k == BED_CELL) {
        centre += fallvelocity[n] * planarea[i][j];
    }
    return centre;
}

// Adds value to apsed of every size over the cells i1..i2, j1..j2, k1..k2 that the arrays hold.
void add_to_centre(int i1, int i2, int j1, int j2, int k1, int k2, double value) {
    i1 = std::max(i1, 0);
    j1 = std::max(j1, 0);
    k1 = std::max(k1, 0);
    i2 = std::min(i2, xnumber + 1);
    j2 = std::min(j2, ynumber + 1);
    k2 = std::min(k2, znumber + 1);
    for (int n = 1; n <= nsizes; n++) {
        for (int i = i1; i <= i2; i++) {
            for (int j = j1; j <= j2; j++) {
                for (int k = k1; k <= k2; k++) {
                    apsed[n][i][j][k] += value;
                }
            }
        }
    }
}

// G 13 boxes, and with method 0 the dry columns, keep practically no sediment.
void fix_blocked_and_dry() {
    for (int r = 1; r <= std::min(OutblockNo, OUTBLOCK_RECORDS); r++) {
        const OutblockRecord& box = Outblock[r];
        add_to_centre(box.i1, box.i2, box.j1, box.j2, box.k1, box.k2, FIX_COEFF);
    }
    if (SedMethod != 0) {
        return;
    }
    for (int i = 2; i <= xnumber; i++) {
        for (int j = 2; j <= ynumber; j++) {
            if (columnflag[i][j] == 0) {
                add_to_centre(i, i, j, j, 2, znumber, FIX_COEFF);
            }
        }
    }
}

// A centre coefficient too small to solve for (or not a number at all, which is divergence).
bool bad_centre(double centre, int i, int j) {
    if (!std::isfinite(centre)) {
        return true;
    }
    return centre < SMALL_CENTRE && Pi1MB[i][j][0] == 0;
}

void report_coefficients(int n, int i, int j, int k) {
    boogie_printf("Coeffs: %g %g %g %g %g %g\n", ae[i][j][k], aw[i][j][k], as[i][j][k], an[i][j][k],
                  atsed[n][i][j][k], absed[n][i][j][k]);
}

void powerlaw_centre() {
    horizontal_draws(false);
    for (int n = 1; n <= nsizes; n++) {
        for (int i = 2; i <= xnumber; i++) {
            for (int j = 2; j <= ynumber; j++) {
                for (int k = 2; k <= znumber; k++) {
                    double centre = BLOCKED_CELL;
                    if (celltype[i][j][k] != 0) {
                        centre = drawn(n, i, j, k, false);
                    }
                    if (bad_centre(centre, i, j)) {
                        // The bed-change methods 1 and 2 go on with a tiny coefficient; a
                        // coefficient that is not a number stops every method.
                        const bool repaired =
                            (SedMethod == 1 || SedMethod == 2) && std::isfinite(centre);
                        char line[128];
                        std::snprintf(line, sizeof line, "In coef2, Error, ap(%d,%d,%d,%d) = %g\n",
                                      n, i, j, k, centre);
                        if (repaired) {
                            boogie_printf("%s", line);
                        } else {
                            calculation_failed("%s", line);
                        }
                        report_coefficients(n, i, j, k);
                        boogie_printf("Cell diffusion: %lf\n", turbvisc[i][j][k]);
                        boogie_printf("Cell distances: %lf %lf %lf\n", halfdx[i][j][k],
                                      halfdy[i][j][k], halfdz[i][j][k]);
                        set_statustext("Error in coeff. gen.");
                        if (repaired) {
                            centre += CENTRE_REPAIR;
                        }
                    }
                    apsed[n][i][j][k] += centre;
                }
            }
        }
    }
}

void powerlaw_scheme() {
    for (int n = 1; n <= nsizes; n++) {
        for (int i = 2; i <= xnumber; i++) {
            for (int j = 2; j <= ynumber; j++) {
                powerlaw_vertical(n, i, j);
            }
        }
    }
    powerlaw_walls();
    fix_blocked_and_dry();
    powerlaw_centre();
}

// The bed cells are balance cells: their concentration follows from what their first
// neighbours bring and take (bedcell_balance), so the faces between them are upwinded to first
// order, on both sides (fold_to_first_order).
void fold_bed_second_neighbours() {
    if (aee == nullptr) {
        return;
    }
    for (int i = 2; i <= xnumber; i++) {
        for (int j = 2; j <= ynumber; j++) {
            fold_to_first_order(i, j, BED_CELL, {true, true, true, true});
        }
    }
}

// Second-order upwind faces of one column: the value at face k is extrapolated from the two
// cells upstream, phi_f = r phi_U + (1 - r) phi_UU with r = (2 d_U + d_UU) / (d_U + d_UU),
// exact for a linear profile on a stretched column. Next to the bed and below the surface,
// where the second upstream cell is missing, the face is upwinded to first order.
void secondorder_faces(int n, int i, int j) {
    double* top = atsed[n][i][j];
    double* bottom = absed[n][i][j];
    double* toptop = attsed[n][i][j];
    double* bottombottom = abbsed[n][i][j];
    const double* dz = halfdz[i][j];
    for (int k = 2; k <= znumber - 1; k++) {
        const LevelFace face = level_face(n, i, j, k);
        const double diffusion = face.conductance * powerlaw_weight(face.flux, face.conductance);
        const double flux = face.flux;
        // A blocked cell (G 13) is no second upstream cell: it is held at zero behind a wall.
        const bool blockedabove = k + 2 <= znumber && celltype[i][j][k + 2] == 0;
        const bool blockedbelow = celltype[i][j][k - 1] == 0;
        if (flux <= 0.0) {
            // Downwards: upstream cells k+1 and k+2.
            if (k == znumber - 1 || blockedabove) {
                bottom[k + 1] += diffusion;
                top[k] += diffusion - flux;
            } else {
                const double r = (2.0 * dz[k + 1] + dz[k + 2]) / (dz[k + 1] + dz[k + 2]);
                const double far = flux * (r - 1.0);
                top[k] += diffusion - flux * r;
                toptop[k] = far;
                top[k + 1] -= far;
                bottom[k + 1] += diffusion;
            }
        } else {
            // Upwards: upstream cells k and k-1. The bed cell is no upstream cell of an
            // extrapolation: its balance counts only what its first neighbours take.
            if (k <= BED_CELL + 1 || blockedbelow) {
                bottom[k + 1] += flux + diffusion;
                top[k] += diffusion;
            } else {
                const double r = (2.0 * dz[k] + dz[k - 1]) / (dz[k] + dz[k - 1]);
                const double far = flux * (r - 1.0);
                bottom[k + 1] += diffusion + flux * r;
                bottombottom[k + 1] = -far;
                bottom[k] += far;
                top[k] += diffusion;
            }
        }
    }
    // The bed cell reaches no second cell above, and nothing below: the face above it is
    // upwinded to first order on both sides, so that the cell above sends what the bed cell
    // receives (the extrapolation had also given the cell above the extra outflow -far
    // towards the cell beyond it). Nothing crosses the surface: the settling out of the top
    // cell is drawn by the cell below it.
    top[2] += toptop[2];
    if (znumber > 3) {
        top[3] += toptop[2];
    }
    toptop[2] = bottom[2] = bottombottom[2] = 0.0;
    top[znumber] = 0.0;
    toptop[znumber] = 0.0;
}

void secondorder_centre(int n, int i, int j, bool thirteen) {
    for (int k = 2; k <= znumber; k++) {
        double centre = BLOCKED_CELL;
        if (celltype[i][j][k] != 0) {
            centre = drawn(n, i, j, k, thirteen);
        }
        if (bad_centre(centre, i, j)) {
            calculation_failed("In cofe2: Error, ap(%d,%d,%d,%d) = %g\n", n, i, j, k, centre);
            report_coefficients(n, i, j, k);
            set_statustext("Error in coeff. gen.");
        }
        apsed[n][i][j][k] += centre;
    }
}

// A blocked cell (celltype 0, a G 13 box of any type) draws on none of its neighbours: what
// it would draw enters their centres as an outflow into a cell that is held at zero, a sink of
// sediment. Its own equation is fixed by its centre (BLOCKED_CELL).
void cut_blocked_cells() {
    for (int i = 2; i <= xnumber; i++) {
        for (int j = 2; j <= ynumber; j++) {
            for (int k = 2; k <= znumber; k++) {
                if (celltype[i][j][k] != 0) {
                    continue;
                }
                for (double*** coefficient : {ae, aw, as, an, aee, aww, ass, ann}) {
                    if (coefficient != nullptr) {
                        coefficient[i][j][k] = 0.0;
                    }
                }
                for (int n = 1; n <= nsizes; n++) {
                    atsed[n][i][j][k] = absed[n][i][j][k] = 0.0;
                    attsed[n][i][j][k] = abbsed[n][i][j][k] = 0.0;
                }
            }
        }
    }
}

void secondorder_scheme() {
    fold_bed_second_neighbours();
    for (double**** coefficient : {atsed, absed, attsed, abbsed}) {
        for (int n = 1; n <= nsizes; n++) {
            for (int i = 2; i <= xnumber; i++) {
                for (int j = 2; j <= ynumber; j++) {
                    std::fill(coefficient[n][i][j] + 2, coefficient[n][i][j] + znumber + 1, 0.0);
                }
            }
        }
    }
    // The solvers take the 13-point form when every far-neighbour array exists.
    const bool thirteen = aee != nullptr && aww != nullptr && ass != nullptr && ann != nullptr;
    for (int n = 1; n <= nsizes; n++) {
        for (int i = 2; i <= xnumber; i++) {
            for (int j = 2; j <= ynumber; j++) {
                secondorder_faces(n, i, j);
            }
        }
    }
    // The faces of walls and of the G 13 boxes carry nothing, on both sides, as in the
    // first-order scheme: a box cell is held at (practically) zero, and a coupling through its
    // face would let the cell beside it pass sediment into the box, where it is lost.
    powerlaw_walls();
    cut_blocked_cells();
    horizontal_draws(thirteen);
    for (int n = 1; n <= nsizes; n++) {
        for (int i = 2; i <= xnumber; i++) {
            for (int j = 2; j <= ynumber; j++) {
                secondorder_centre(n, i, j, thirteen);
            }
        }
    }
}

} // namespace

void coeffe_setup2() {
    // The log is written only on a bad coefficient, but a run whose log cannot be written
    // ends here.
    require_boogie();
    for (int n = 1; n <= nsizes; n++) {
        for (int i = 2; i <= xnumber; i++) {
            for (int j = 2; j <= ynumber; j++) {
                std::fill(apsed[n][i][j] + 2, apsed[n][i][j] + znumber + 1, 0.0);
            }
        }
    }
    // The vertical fluxes of the levels of a depth-averaged flow follow from the continuity of
    // every cell with the horizontal fluxes of the levels as they stand (whatever laid those
    // last: the flow's iteration, a results file read back), so that water entering a level
    // through one face and leaving it through another crosses the level faces, and the
    // sediment with it.
    if (twodim == 1) {
        level_vertical_fluxes2d();
    }
    if (debugmode == 'E') {
        set_statustext("In coeffe_setup2");
    }
    if (sedSOU == 1 && attsed != nullptr && abbsed != nullptr) {
        secondorder_scheme();
    } else {
        powerlaw_scheme();
    }
}
