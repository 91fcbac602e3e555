// Boundary set-up of the three-dimensional flow: wall flags and cell types, the values of the
// ghost cells around the grid, bed roughness, residual scales, the von Karman constant and the
// bounded under-relaxation factors. A first call (fluxinit = 0) also lays the initial fields:
// the inflow turbulence profile, the initial pressure, velocity boxes, temperature, and the
// contents of innflow and bedrough.
//
// Inflow turbulence from the Manning-Strickler law of the inflow cross-section (mean velocity
// U m/s, hydraulic radius R m, Strickler number M m^(1/3)/s):
//   tau = rho g U^2 / (M^2 R^(1/3))  (N/m2),  u* = sqrt(tau / rho),
//   k0 = sqrt(F 9) tau / (rho sqrt(c_mu))  (the equilibrium k at the bed, m2/s2),
// k falling linearly from k0 at the bed cell to k0 / 2 at the surface, and an eddy viscosity
// rising linearly from its bed value nu_b = c_mu k0^2 / eps_b, with eps_b = u*^3 / (kappa y_b)
// the log-law dissipation at the bed-cell centre y_b, to nu_max = 0.11 F9 u* R at 0.3 of the
// depth and constant above; epsilon = c_mu k^2 / nu.
//
// The first-call steps run whenever fluxinit is 0: the batch driver calls sinit and then the
// first WaterSolve calls it again before it sets fluxinit, so they must give the same result
// twice. The per-cross-section roughness therefore tests the F 16 value as given (F16value),
// not ksbed, which the first call itself fills with the Manning value.
#include "flow3d/flow3d.h"

#include "common/arrays.h"
#include "common/columns.h"
#include "common/control.h"
#include "common/equation.h"
#include "common/grid.h"
#include "common/log.h"
#include "common/runstate.h"
#include "equations/equations.h"
#include "equations/facecoupling.h"
#include "turbulence/turbulence.h"

#include <algorithm>
#include <cmath>

namespace {

// 1000 * sqrt(1000) * 0.4: eps_b = tau^1.5 / (EPSILON_BED_DIVISOR y_b) is u*^3 / (kappa y_b).
constexpr double EPSILON_BED_DIVISOR = 12649.12;
// rho g, N/m3.
constexpr double SPECIFIC_WEIGHT = 9810.0;

// A column of zero or negative plan area ends the run. Its cause decides the remedy: when most
// columns are negative the whole grid is numbered the other way across the river (the corners of
// every cell go round clockwise), which reversing j mends; otherwise single cells are folded or
// collapsed, and their grid points must move.
void plan_area_check() {
    int firsti = 0;
    int firstj = 0;
    long bad = 0;
    long negative = 0;
    for (int i = 2; i <= xnumber; i++) {
        for (int j = 2; j <= ynumber; j++) {
            if (planarea[i][j] < 1e-20) {
                if (bad == 0) {
                    firsti = i;
                    firstj = j;
                }
                bad++;
                negative += planarea[i][j] < 0.0 ? 1 : 0;
            }
        }
    }
    if (bad == 0) {
        return;
    }
    const long columns = static_cast<long>(xnumber - 1) * (ynumber - 1);
    set_statustext("Error, negative areas for cell i=%d, j=%d", firsti, firstj);
    if (2 * negative > columns) {
        boogie_printf("Error, negative areas for cell i=%d, j=%d\n"
                      "The grid is numbered the other way across the river: %ld of its %ld "
                      "columns have a negative plan area. Looking downstream (i rising along the "
                      "flow), j must increase towards the left bank, so that the corners "
                      "(i-1,j-1), (i,j-1), (i,j), (i-1,j) of every cell go round anticlockwise "
                      "in plan. Reverse j in koordina (point j becomes point %d - j) and run "
                      "again.\n",
                      firsti, firstj, negative, columns, ynumber + 1);
    } else {
        boogie_printf("Error, negative areas for cell i=%d, j=%d\n"
                      "The grid cell is distorted and computations using this grid will not run: "
                      "%ld of the %ld columns have a plan area of zero or below, folded or "
                      "collapsed. The corners (i-1,j-1), (i,j-1), (i,j), (i-1,j) of a cell must "
                      "go round anticlockwise in plan (j increasing towards the left bank looking "
                      "downstream): move the grid points of the cell in koordina or in the grid "
                      "editor.\n",
                      firsti, firstj, bad, columns);
    }
    noruk_exit(ExitStatus::degenerate_input);
}

// Height of cell k at the upstream face: the mean of the grid lines j-1 and j at i = 1, m.
double inflow_cell_height(int j, int k) {
    return 0.5 * ((zc[1][j - 1][k] - zc[1][j - 1][k - 1]) + (zc[1][j][k] - zc[1][j][k - 1]));
}

void inflow_turbulence() {
    const double U = sectionvelocity[1];
    const double R = hydraulicradius[1];
    if (!(R > 0.0)) {
        boogie_printf("Error in sinit: hydraulic radius of cross-section 1 is zero\n");
        noruk_exit(ExitStatus::input);
    }
    const double M = manning[0];
    const double tau = SPECIFIC_WEIGHT * U * U / (M * M * std::pow(R, 0.3333));
    const double ustar = std::sqrt(tau / WATER_DENSITY);
    const double k0 = std::sqrt(inflowturbfactor) * equilibrium_kinen(tau);
    const double numax = 0.11 * inflowturbfactor * ustar * R;

    for (int j = 2; j <= ynumber; j++) {
        for (int k = 2; k <= znumber; k++) {
            kinen[1][j][k] = 0.0;
            epsilon[1][j][k] = 0.0;
        }
        // Still water at the inflow carries no turbulence.
        if (!(tau > 0.0)) {
            continue;
        }
        const double ybed =
            0.25 * ((zc[1][j - 1][2] - zc[1][j - 1][1]) + (zc[1][j][2] - zc[1][j][1]));
        const double depth =
            0.5 * ((zc[1][j - 1][znumber] - zc[1][j - 1][1]) + (zc[1][j][znumber] - zc[1][j][1]));
        const double epsbed = std::pow(tau, 1.5) / (EPSILON_BED_DIVISOR * ybed);
        const double nubed = cmu * k0 * k0 / epsbed;
        const double rampheight = 0.3 * depth - ybed; // m over which nu rises to nu_max
        double below = 0.0;                           // height of the cells below, m
        for (int k = 2; k <= znumber; k++) {
            const double dz = inflow_cell_height(j, k);
            const double zabove = below + 0.5 * dz - ybed; // above the bed-cell centre, m
            below += dz;
            const double kin = k0 - 0.5 * k0 * zabove / (depth - ybed);
            // A bed cell reaching above 0.3 of the depth has the full viscosity above it.
            const double ramp = rampheight > 0.0 ? zabove / rampheight : (zabove > 0.0 ? 1.0 : 0.0);
            double nu = nubed + (numax - nubed) * ramp;
            nu = std::min(nu, numax);
            nu = std::max(nu, nubed);
            kinen[1][j][k] = kin;
            epsilon[1][j][k] = cmu * kin * kin / nu;
        }
    }
    // The one-equation model solves for the eddy viscosity, k-omega for omega = eps / (c_mu k).
    for (int j = 2; j <= ynumber; j++) {
        for (int k = 2; k <= znumber; k++) {
            const TransportedTurbulence t =
                transported_turbulence(kinen[1][j][k], epsilon[1][j][k]);
            kinen[1][j][k] = t.kinen;
            epsilon[1][j][k] = t.epsilon;
        }
    }
}

// Temperature of a level in the G 40 profile, given from the highest level down; levels above
// the first pair or below the last take the temperature of that pair.
double profile_temperature(double level) {
    const int last = std::min(G40No, G40_PAIRS) - 1;
    if (level >= G40pair[0].level) {
        return G40pair[0].temperature;
    }
    for (int n = 0; n < last; n++) {
        const double upper = G40pair[n].level;
        const double lower = G40pair[n + 1].level;
        if (lower <= level && level < upper) {
            const double r = (level - lower) / (upper - lower + 1e-20);
            return r * G40pair[n].temperature + (1.0 - r) * G40pair[n + 1].temperature;
        }
    }
    return G40pair[last].temperature;
}

void initial_temperature() {
    for (int i = 2; i <= xnumber; i++) {
        for (int j = 2; j <= ynumber; j++) {
            for (int k = 2; k <= znumber; k++) {
                const double top =
                    0.25 * (zc[i - 1][j - 1][k] + zc[i][j - 1][k] + zc[i - 1][j][k] + zc[i][j][k]);
                temperature[i][j][k] = profile_temperature(top - halfdz[i][j][k]);
            }
        }
    }
    for (int j = 2; j <= ynumber; j++) {
        for (int k = 2; k <= znumber; k++) {
            temperature[1][j][k] = temperature[2][j][k];
        }
    }
}

// Columns too shallow for their plan size (depth / sqrt(plan area) below F 32).
void depth_flags() {
    for (int i = 1; i <= xnumber; i++) {
        for (int j = 1; j <= ynumber; j++) {
            aspectflag[i][j] = 1;
        }
    }
    for (int i = 2; i <= xnumber; i++) {
        for (int j = 2; j <= ynumber; j++) {
            if (F32value > cells_depth(i, j) / std::sqrt(planarea[i][j])) {
                aspectflag[i][j] = 0;
            }
        }
    }
}

void cell_types() {
    for (int i = 1; i <= xnumber + 1; i++) {
        for (int j = 1; j <= ynumber + 1; j++) {
            for (int k = 0; k <= znumber + 1; k++) {
                celltype[i][j][k] = 1;
            }
        }
    }
    for (int n = 1; n <= OutblockNo; n++) {
        const OutblockRecord& box = Outblock[n];
        for (int i = std::max(box.i1, 0); i <= std::min(box.i2, xnumber + 1); i++) {
            for (int j = std::max(box.j1, 0); j <= std::min(box.j2, ynumber + 1); j++) {
                for (int k = std::max(box.k1, 0); k <= std::min(box.k2, znumber + 1); k++) {
                    celltype[i][j][k] = 0;
                }
            }
        }
    }
    // A dry column keeps its bed cell active.
    for (int i = 2; i <= xnumber; i++) {
        for (int j = 2; j <= ynumber; j++) {
            if (columnflag[i][j] == 0) {
                for (int k = 3; k <= znumber; k++) {
                    celltype[i][j][k] = 0;
                }
            }
        }
    }
}

// Walls on the faces of the active cells around each G 13 box of type 1 or more. A side along a
// bank, the bed or the lid with one cell between it and the edge lays none here: grid_walls
// gives that cell the edge's flag afterwards, and twin_walls lays the box's side again over
// whatever the edge left (a second wall, or the box's own where the edge is open). A side
// facing the inflow or the outflow cross-section, whose open end lays no flag, gives the cell
// there its wall as a dry column does (dry_column_walls): left without, the cell between the
// inflow and a box had no friction on the box's face and took its pressure difference into
// the box.
void box_walls() {
    for (int n = 1; n <= OutblockNo; n++) {
        const OutblockRecord& box = Outblock[n];
        if (box.type < 1) {
            continue;
        }
        const int i1 = std::max(box.i1, 1);
        const int i2 = std::min(box.i2, xnumber + 1);
        const int j1 = std::max(box.j1, 1);
        const int j2 = std::min(box.j2, ynumber + 1);
        const int k1 = std::max(box.k1, 1);
        const int k2 = std::min(box.k2, znumber + 1);
        for (int i = i1; i <= i2; i++) {
            for (int k = k1; k <= k2; k++) {
                if (j1 > 3) {
                    wallflagj[i][j1 - 1][k] = -1;
                }
                if (j2 < ynumber - 1) {
                    wallflagj[i][j2 + 1][k] = 1;
                }
            }
        }
        for (int j = j1; j <= j2; j++) {
            for (int k = k1; k <= k2; k++) {
                if (i1 > 2) {
                    wallflagi[i1 - 1][j][k] = -1;
                }
                if (i2 < xnumber) {
                    wallflagi[i2 + 1][j][k] = 1;
                }
            }
        }
        if (box.type >= 2) {
            for (int i = i1; i <= i2; i++) {
                for (int j = j1; j <= j2; j++) {
                    if (k2 < znumber) {
                        wallflagk[i][j][k2 + 1] = 1; // under the cell above the box
                    }
                    if (box.type == 3 && k1 > 3) {
                        wallflagk[i][j][k1 - 1] = -1; // over the cell below the box
                    }
                }
            }
        }
    }
}

// Lays a wall on one face of cell (i, j, k) along the direction of flags (bit its walltwin bit):
// flag +1 on the low face, -1 on the high face. A cell with a wall on its other face already
// keeps that flag and lies between two walls (walltwin); one with a wall on this face keeps it.
void lay_wall(int*** flags, int bit, int i, int j, int k, int flag) {
    int& current = flags[i][j][k];
    if (current == 0) {
        current = flag;
    } else if (current == -flag) {
        walltwin[i][j][k] |= bit;
    }
}

// The faces of a box of type 1 or more are walls of the cells beside it, whatever else lies on
// those cells' other faces. box_walls lays them box by box, and grid_walls lays the banks, the
// bed and the lid over them afterwards; here every side is laid again with lay_wall, so that a
// cell that holds another wall on its other face (its bank, bed or lid, or a second box across
// a slot of one cell) keeps that flag and lies between two walls (walltwin): the wall laws give
// it the friction, the log-layer epsilon and the production of both. Written over, a slot
// between two type 1 boxes rubbed on the later box alone, and one between a bank and a box
// hanging from the surface flowed past the box with no friction on that side and diverged. A
// cell whose edge holds no flag (a frictionless bank of K 2, a joint of blocks) takes the box's
// wall: left without, the cell between such a bank and a box had no friction on the box's
// face, and the box rule took its pressure difference across to the bank's ghost.
//
// The same holds at the water's edge: a wet cell whose flag of a direction is a wall on one
// face (its bank, or a W 4 wall) and whose neighbour across the other face is a dry column
// (dry_column_walls could lay no second flag) lies between two walls. walltwin is cleared by
// grid_walls, whose W 4 walls mark the cells they meet between two walls.
void twin_walls() {
    const int X = xnumber;
    const int Y = ynumber;
    const int Z = znumber;
    // The wall on the face towards the box of the water cell (i, j, k) beside it, flag as in
    // lay_wall; a cell outside the interior or inside a box takes none.
    const auto box_side = [&](int*** flags, int bit, int i, int j, int k, int flag) {
        if (i < 2 || i > X || j < 2 || j > Y || k < 2 || k > Z || box_cell(i, j, k)) {
            return;
        }
        lay_wall(flags, bit, i, j, k, flag);
        wallcell[i][j][k] = 1;
    };
    for (int n = 1; n <= OutblockNo; n++) {
        const OutblockRecord& box = Outblock[n];
        if (box.type < 1) {
            continue;
        }
        const int i1 = std::max(box.i1, 2);
        const int i2 = std::min(box.i2, X);
        const int j1 = std::max(box.j1, 2);
        const int j2 = std::min(box.j2, Y);
        const int k1 = std::max(box.k1, 2);
        const int k2 = std::min(box.k2, Z);
        for (int i = i1; i <= i2; i++) {
            for (int k = k1; k <= k2; k++) {
                box_side(wallflagj, WALLTWIN_J, i, box.j1 - 1, k, -1);
                box_side(wallflagj, WALLTWIN_J, i, box.j2 + 1, k, 1);
            }
        }
        for (int j = j1; j <= j2; j++) {
            for (int k = k1; k <= k2; k++) {
                box_side(wallflagi, WALLTWIN_I, box.i1 - 1, j, k, -1);
                box_side(wallflagi, WALLTWIN_I, box.i2 + 1, j, k, 1);
            }
        }
        for (int i = i1; i <= i2; i++) {
            for (int j = j1; j <= j2; j++) {
                // Type 2 and 3 lay a wall under the cell above the box: below a lid, that cell
                // holds the lid's flag.
                if (box.type >= 2) {
                    box_side(wallflagk, WALLTWIN_K, i, j, box.k2 + 1, 1);
                }
                // Type 3 lays one over the cell below the box: on the bed, the bed's.
                if (box.type == 3) {
                    box_side(wallflagk, WALLTWIN_K, i, j, box.k1 - 1, -1);
                }
            }
        }
    }
    for (int i = 2; i <= X; i++) {
        for (int j = 2; j <= Y; j++) {
            if (dry_column(i, j)) {
                continue;
            }
            // The column across the face opposite the flagged one, in i and in j.
            for (int k = 2; k <= Z; k++) {
                const int fi = wallflagi[i][j][k];
                if (fi != 0 && i + fi >= 2 && i + fi <= X && dry_column(i + fi, j)) {
                    walltwin[i][j][k] |= WALLTWIN_I;
                }
                const int fj = wallflagj[i][j][k];
                if (fj != 0 && j + fj >= 2 && j + fj <= Y && dry_column(i, j + fj)) {
                    walltwin[i][j][k] |= WALLTWIN_J;
                }
            }
        }
    }
}

// The cells beside a dry column of G 2 under a moving surface (F 36 not 0) stand at the
// water's edge: a wall on their face towards it, as beside a blocked box of type 1, so that
// their friction, their pressure gradient and their p' coupling end at the edge instead of
// reading the resting cells of the land. The first and last cells of a grid line take it too,
// at an open end (the inflow and outflow cross-sections) or an open bank: where their bank
// lays its flag over it (grid_walls, later), twin_walls marks the cell as lying between the
// bank and the edge. Left without, a one-column slot between a bank and a dry column had the
// friction of the bank alone, its pressure gradient across the slot read the resting dry
// column, and its momentum and p' coupled across the closed face.
void dry_column_walls() {
    for (int i = 2; i <= xnumber; i++) {
        for (int j = 2; j <= ynumber; j++) {
            if (!dry_column(i, j)) {
                continue;
            }
            for (int k = 2; k <= znumber; k++) {
                if (i > 2 && !dry_column(i - 1, j)) {
                    lay_wall(wallflagi, WALLTWIN_I, i - 1, j, k, -1);
                }
                if (i < xnumber && !dry_column(i + 1, j)) {
                    lay_wall(wallflagi, WALLTWIN_I, i + 1, j, k, 1);
                }
                if (j > 2 && !dry_column(i, j - 1)) {
                    lay_wall(wallflagj, WALLTWIN_J, i, j - 1, k, -1);
                }
                if (j < ynumber && !dry_column(i, j + 1)) {
                    lay_wall(wallflagj, WALLTWIN_J, i, j + 1, k, 1);
                }
            }
        }
    }
}

// The start flow keeps both horizontal components: the initial flow of a river lays its velocity
// along the grid lines of the river (align_start_velocity), and a reach that bends, or runs
// along y, would otherwise start with its flow along x, across its banks.
void initial_turbulence() {
    for (int i = 2; i <= xnumber + 1; i++) {
        for (int j = 2; j <= ynumber; j++) {
            for (int k = 2; k <= znumber; k++) {
                kinen[i][j][k] = kinen[1][j][k];
                epsilon[i][j][k] = epsilon[1][j][k];
                zvel[i][j][k] = 0.0;
            }
        }
    }
    for (int j = 2; j <= ynumber; j++) {
        for (int k = 2; k <= znumber; k++) {
            zvel[1][j][k] = 0.0;
        }
    }
}

// Strickler's relation ks = (26 / M)^6 (m) between the Manning-Strickler number and the
// equivalent sand roughness.
double strickler_roughness(double strickler) {
    return std::pow(26.0 / strickler, 6.0);
}

void bed_roughness() {
    for (int i = 1; i <= xnumber + 1; i++) {
        const double ks = F16value > 0.0 ? F16value : strickler_roughness(manning[i]);
        for (int j = 2; j <= ynumber; j++) {
            roughness[i][j] = ks;
        }
    }
    for (int i = 2; i <= xnumber; i++) {
        for (int j = 2; j <= ynumber; j++) {
            conc[0][i][j][2] = 0.0;
        }
    }
}

void roughness_defaults() {
    if (!(ksbed > 0.0)) {
        ksbed = strickler_roughness(manning[0]);
    }
    if (!(kswall1 > 0.0)) {
        kswall1 = ksbed;
    }
    if (!(kswall2 > 0.0)) {
        kswall2 = ksbed;
    }
}

// Ghost cells below the bed, above the surface and beside the banks: no velocity through a
// wall; above an open surface nothing is transported either.
void ghost_values() {
    for (int i = 2; i <= xnumber; i++) {
        for (int j = 2; j <= ynumber; j++) {
            xvel[i][j][1] = yvel[i][j][1] = zvel[i][j][1] = 0.0;
            kinen[i][j][1] = epsilon[i][j][1] = 0.0;
            const int top = znumber + 1;
            kinen[i][j][top] = 0.0;
            epsilon[i][j][top] = 1e-4;
            if (koordinaformat != 0) {
                xvel[i][j][top] = yvel[i][j][top] = zvel[i][j][top] = 0.0;
                epsilon[i][j][top] = 0.0;
            }
        }
    }
    for (int i = 2; i <= xnumber; i++) {
        for (int k = 2; k <= znumber; k++) {
            for (int j : {1, ynumber + 1}) {
                xvel[i][j][k] = yvel[i][j][k] = zvel[i][j][k] = 0.0;
                kinen[i][j][k] = epsilon[i][j][k] = 0.0;
            }
        }
    }
}

void grid_walls() {
    const int X = xnumber;
    const int Y = ynumber;
    const int Z = znumber;
    for (int i = 0; i <= X + 1; i++) {
        for (int j = 0; j <= Y + 1; j++) {
            for (int k = 0; k <= Z + 1; k++) {
                walltwin[i][j][k] = 0;
            }
        }
    }
    for (int i = 2; i <= X; i++) {
        for (int j = 2; j <= Y; j++) {
            for (int k = 2; k <= Z; k++) {
                wallcell[i][j][k] = 0;
            }
            wallflagk[i][j][2] = 1;
            if (koordinaformat == 0) {
                wallflagk[i][j][Z] = -1;
            }
        }
    }
    for (int i = 2; i <= X; i++) {
        for (int k = 2; k <= Z; k++) {
            if (K2first == 0 || K2first == 2) {
                wallflagj[i][2][k] = 1;
            }
            if (K2first == 0) {
                wallflagj[i][Y][k] = -1;
            }
        }
    }
    // The bank is open where another block joins it.
    for (int m = 1; m <= std::min(MBNo, MB_JOINTS); m++) {
        const int s = MBsecond[m];
        const int first = std::abs(s);
        const int j = s >= 0 ? 2 : Y;
        for (int i = std::max(first, 2); i <= std::min(first + Y - 2, X); i++) {
            for (int k = 2; k <= Z; k++) {
                wallflagj[i][j][k] = 0;
            }
        }
    }
    // W 4 walls, each on the faces (node, a, b) of its direction; indices beyond the arrays
    // (which the reader refuses) are passed over. A wall inside the grid separates two cells:
    // the cell across the face takes the wall on its own face too (-1 on its high side for a
    // wall on the low side of the node, +1 for one on the high side), so that neither cell's
    // coefficients, wall law or pressure correction pass the face. A flag held only by one cell
    // lets the other exchange momentum with it and correct the flux of a face that is then
    // closed, which loses water and ends the run as diverged. A cell that already has a wall on
    // its other face in that direction (its bank, a wall of W 4 or at a dry column) keeps it and
    // lies between two walls (walltwin): one flag a direction cannot hold both, and the wall
    // written over it lost its friction and let the water through its face.
    for (int n = 1; n <= std::min(MWallNo, MWALL_RECORDS); n++) {
        const MWallRecord& wall = MWall[n];
        if (wall.posneg < -1 || wall.posneg > 1 || wall.dir < 1 || wall.dir > 3) {
            continue;
        }
        int*** flags = wall.dir == 1 ? wallflagi : wall.dir == 2 ? wallflagj : wallflagk;
        const int size[3] = {X + 1, Y + 1, Z + 1};
        for (int a = wall.A1; a <= wall.A2; a++) {
            for (int b = wall.B1; b <= wall.B2; b++) {
                // (i, j, k) of the face: the node takes the place of the wall's direction.
                int index[3];
                index[wall.dir - 1] = wall.node;
                index[wall.dir == 1 ? 1 : 0] = a;
                index[wall.dir == 3 ? 1 : 2] = b;
                if (index[0] < 0 || index[0] > size[0] || index[1] < 0 || index[1] > size[1] ||
                    index[2] < 0 || index[2] > size[2]) {
                    continue;
                }
                const int bit = 1 << (wall.dir - 1);
                int& node = flags[index[0]][index[1]][index[2]];
                if (wall.posneg != 0 && node == -wall.posneg) {
                    walltwin[index[0]][index[1]][index[2]] |= bit;
                } else {
                    node = wall.posneg;
                }
                int across[3] = {index[0], index[1], index[2]};
                across[wall.dir - 1] -= wall.posneg;
                const int last = size[wall.dir - 1] - 1; // the last interior cell
                if (wall.posneg != 0 && across[wall.dir - 1] >= 2 && across[wall.dir - 1] <= last) {
                    lay_wall(flags, bit, across[0], across[1], across[2], -wall.posneg);
                }
            }
        }
    }
    for (int i = 2; i <= X; i++) {
        for (int j = 2; j <= Y; j++) {
            for (int k = 2; k <= Z; k++) {
                if (wallflagi[i][j][k] != 0 || wallflagj[i][j][k] != 0 || wallflagk[i][j][k] != 0) {
                    wallcell[i][j][k] = 1;
                }
                // Bed cells: those whose lower face is a wall.
                bedflag[i][j][k] = k == 2 && wallflagk[i][j][2] == 1 ? 1 : 0;
            }
        }
    }
}

// The range of the factors used (beside relax in common/control.h: why it is not the file's).
double bounded(double factor, double floor) {
    return factor > floor && factor < RELAX_USE_HIGH ? factor : floor;
}

void relaxation_copies() {
    momrelax = bounded(relax[EQ_U], RELAX_FLOOR_FLOW);
    prelax = bounded(relax[EQ_PCORR], RELAX_FLOOR_FLOW);
    relaxk = bounded(relax[EQ_KINEN], RELAX_FLOOR_TURBULENCE);
    relaxe = bounded(relax[EQ_EPSILON], RELAX_FLOOR_TURBULENCE);
    if (printflag == 0) {
        boogie_printf("Relaxation: %lf %lf %lf %lf\n", momrelax, prelax, relaxk, relaxe);
    }
}

void initial_pressure() {
    for (int i = 1; i <= xnumber + 1; i++) {
        for (int j = 1; j <= ynumber + 1; j++) {
            for (int k = 1; k <= znumber + 1; k++) {
                pressure[i][j][k] = 0.0;
            }
        }
    }
    if (!surface_weight_term()) {
        return;
    }
    // Hydrostatic pressure rho g d (N/m2) at the depth d of each cell centre.
    for (int i = 2; i <= xnumber; i++) {
        for (int j = 2; j <= ynumber; j++) {
            double depth = halfdz[i][j][znumber];
            for (int k = znumber; k >= 2; k--) {
                pressure[i][j][k] = SPECIFIC_WEIGHT * depth;
                depth += halfdz[i][j][k] + halfdz[i][j][k - 1];
            }
        }
    }
}

// Pressure (N/m2) at the water surface of column (i, j), extrapolated linearly from its two top
// cells as the surface update reads it.
double column_surface_pressure(int i, int j) {
    const double a = halfdz[i][j][znumber];
    const double b = halfdz[i][j][znumber - 1];
    // The surface lies a above the top cell's centre, which lies a + b above the next one.
    const double w = a + b > 0.0 ? (2.0 * a + b) / (a + b) : 1.0;
    return (1.0 - w) * pressure[i][j][znumber - 1] + w * pressure[i][j][znumber];
}

// A single block joint starts the joined block from a tenth of the inflow velocity, and the
// cells along the bank j = ynumber over the length of the joint with 1 m/s across the channel.
void joint_start_velocities() {
    const int first = std::max(MBfirst[1] + 1, 1);
    for (int i = first; i <= xnumber; i++) {
        for (int j = 2; j <= ynumber; j++) {
            for (int k = 2; k <= znumber + 1; k++) {
                xvel[i][j][k] = yvel[i][j][k] = 0.1 * xvel[1][j][k];
            }
        }
    }
    const int t = std::abs(MBsecond[1]);
    for (int i = std::max(t, 1); i <= std::min(t + ynumber - 3, xnumber + 1); i++) {
        for (int k = 2; k <= znumber + 1; k++) {
            yvel[i][ynumber][k] = 1.0;
        }
    }
}

// Start velocities of the G 8 boxes. They start the computed cells only: the ghost cells
// around them carry the boundary conditions laid above (the discharge of the ends, the walls
// of the banks and the bed), which a start value must not replace. A box reaching the inflow
// ghosts would make the upstream end carry the box's velocity instead of its discharge, and
// one over a wall's ghosts would leave the wall moving at the box's velocity.
void velocity_boxes() {
    for (int n = 1; n <= std::min(G8No, G8_RECORDS); n++) {
        const G8Record& box = G8rec[n];
        for (int i = std::max(box.i1, 2); i <= std::min(box.i2, xnumber); i++) {
            for (int j = std::max(box.j1, 2); j <= std::min(box.j2, ynumber); j++) {
                for (int k = std::max(box.k1, 2); k <= std::min(box.k2, znumber); k++) {
                    xvel[i][j][k] = box.u;
                    yvel[i][j][k] = box.v;
                    zvel[i][j][k] = box.w;
                }
            }
        }
    }
}

// Initial pressure of a sloping water surface: rho g F19 times the height of each column's
// surface over that of a reference point (the grid point i = znumber, j = 3 where the grid has
// that cross-section).
void surface_slope_pressure() {
    const int iref = znumber <= xnumber ? znumber : xnumber;
    const double reference = zc[iref][3][znumber];
    for (int i = 2; i <= xnumber; i++) {
        for (int j = 2; j <= ynumber; j++) {
            const double head = F19value * SPECIFIC_WEIGHT * (zc[i][j][znumber] - reference);
            for (int k = 2; k <= znumber; k++) {
                pressure[i][j][k] = head;
            }
        }
    }
}

} // namespace

// The depth-averaged model keeps its values in slot k = 0.
void depth_averaged_start() {
    const double layers = znumber - 1;
    for (int i = 1; i <= xnumber + 1; i++) {
        for (int j = 1; j <= ynumber + 1; j++) {
            double u = 0.0, v = 0.0, p = 0.0, kin = 0.0, eps = 0.0, q1 = 0.0, q2 = 0.0;
            for (int k = 2; k <= znumber; k++) {
                u += xvel[i][j][k];
                v += yvel[i][j][k];
                p += pressure[i][j][k];
                kin += kinen[i][j][k];
                eps += epsilon[i][j][k];
                q1 += flow1[i][j][k];
                q2 += flow2[i][j][k];
            }
            xvel[i][j][0] = u / layers;
            yvel[i][j][0] = v / layers;
            pressure[i][j][0] = p / layers;
            kinen[i][j][0] = kin / layers;
            epsilon[i][j][0] = eps / layers;
            flow1[i][j][0] = q1;
            flow2[i][j][0] = q2;
            wallflagi[i][j][0] = wallflagi[i][j][2];
            wallflagj[i][j][0] = wallflagj[i][j][2];
        }
    }
}

void sinit() {
    require_boogie();
    const bool firstcall = fluxinit == 0;
    // Without the arrays there is nothing to set up (and no plan area to test).
    if (sectionvelocity == nullptr || planarea == nullptr) {
        boogie_printf("Error: In sinit: have not allocated arrays\n");
        noruk_exit(ExitStatus::internal);
    }
    if (firstcall && debugmode != 'Q') {
        plan_area_check();
    }
    if (firstcall) {
        // The initial fields are laid anew: nothing carried through the iterations of an
        // earlier flow on this grid stays (the window runs several computations in one
        // process).
        clear_carried_coefficients();
        inflow_turbulence();
        for (int i = 1; i <= xnumber + 1; i++) {
            for (int j = 1; j <= ynumber + 1; j++) {
                d90bed[i][j] = 0.0;
            }
        }
        if (tempswitch == 1 && G40No > 0 && temperature != nullptr) {
            initial_temperature();
        }
    }
    depth_flags();
    cell_types();
    box_walls();
    dry_column_walls();
    if (firstcall) {
        initial_turbulence();
    }
    kappa = 0.4;
    if (firstcall) {
        bed_roughness();
    }
    roughness_defaults();
    if (firstcall) {
        readbedrough();
        ghost_values();
    }
    inoutflow();
    grid_walls();
    twin_walls();
    relaxation_copies();
    if (firstcall) {
        initial_pressure();
        if (MBNo == 1) {
            joint_start_velocities();
        }
        readinnflow();
        velocity_boxes();
        if (F19value > 0.001) {
            surface_slope_pressure();
        }
        if (twodim == 1) {
            depth_averaged_start();
        }
    }
}

namespace {

// The columns whose top cell is open to the water.
bool open_column(int i, int j) {
    return celltype[i][j][znumber] != 0;
}

double column_plan_area(int i, int j) {
    return planarea[i][j];
}

// The level (m) that the surface pressure of column (i, j) tells: p / (rho g).
double surface_pressure_level(int i, int j) {
    return column_surface_pressure(i, j) / SPECIFIC_WEIGHT;
}

// The level of the water of every open column that a field of departures read from a steady run
// tells: its surface pressure over rho g, about the datum at which the pressure's surface holds
// the water of the grid (the plan-area mean of the two levels is the same), kept in levelgap2d
// as the level above the grid's. The steady run's grid points took the mean of the pressure
// levels of the columns around them, and the column's level on the grid, the mean of its
// points, departs from the pressure's by the curvature of the surface along coarse sections of
// a bend and, beside the banks, by a share of the cross slope: up to 5 mm on a reach of three
// bends of 90 m on 41 x 11 grid lines. The steady flow is balanced on the pressure's levels;
// laid to the grid's, a run continued in time started 5 mm off its balance in those columns,
// and its sections passed 0.14 % of the inflow more or less within 15 s while the water moved
// back to where the pressure had held it. A field whose levels do not follow the grid's (a
// pressure of zero, or one left from a start that has not flowed; pressure_follows_grid, the
// test the level storage holds a moving surface's pressure to) tells no levels: the columns
// then stand at the grid's level. Returns whether the levels were kept.
bool levels_of_departures() {
    const PressureFollowing following =
        pressure_follows_grid({open_column, column_plan_area, surface_pressure_level});
    if (!following.counted) {
        return false;
    }
    for (int i = 2; i <= xnumber; i++) {
        for (int j = 2; j <= ynumber; j++) {
            levelgap2d[i][j] =
                following.follows && open_column(i, j)
                    ? surface_pressure_level(i, j) + following.datum - grid_level(i, j)
                    : 0.0;
        }
    }
    return following.follows;
}

} // namespace

void match_pressure_convention() {
    if (znumber < 3) {
        return;
    }
    // Which convention the field holds: the pressure difference between the bed cell and the
    // top cell of the active columns against the weight of the water between their centres.
    // A full pressure carries that weight (ratio 1); a departure from the hydrostatic carries a
    // few pascal of non-hydrostatic pressure per metre (ratio near 0).
    double difference = 0.0; // N/m2
    double weight = 0.0;     // N/m2
    for (int i = 2; i <= xnumber; i++) {
        for (int j = 2; j <= ynumber; j++) {
            if (celltype[i][j][2] == 0 || celltype[i][j][znumber] == 0) {
                continue;
            }
            difference += pressure[i][j][2] - pressure[i][j][znumber];
            weight += SPECIFIC_WEIGHT * (centre_depth(i, j, 2) - centre_depth(i, j, znumber));
        }
    }
    if (!(weight > 0.0)) {
        return;
    }
    const bool full = difference > 0.5 * weight;
    const bool wanted = surface_weight_term();
    if (full == wanted) {
        return;
    }
    // Under the level by continuity in time the columns keep the levels the steady pressure gave
    // them (levels_of_departures); elsewhere each column stands at its grid's level.
    const bool keeplevels =
        !full && level_by_continuity_stored() && levelgap2d != nullptr && levels_of_departures();
    for (int i = 2; i <= xnumber; i++) {
        for (int j = 2; j <= ynumber; j++) {
            // The column's level above the grid's level of it, m.
            const double offset = keeplevels ? levelgap2d[i][j] : 0.0;
            // The departure from the hydrostatic pressure below the column's own surface: a
            // field of departures is counted from its surface pressure, whose differences the
            // surface of the run that wrote it has turned into levels.
            const double surface = full ? 0.0 : column_surface_pressure(i, j);
            for (int k = 2; k <= znumber; k++) {
                const double hydrostatic = SPECIFIC_WEIGHT * (centre_depth(i, j, k) + offset);
                pressure[i][j][k] += full ? -hydrostatic : hydrostatic - surface;
            }
        }
    }
    notice("the pressure field read is %s, this run's F 36 %d computes %s: it is taken over as "
           "such (the weight of the water %s every column)",
           full ? "the full pressure" : "the departure from the hydrostatic pressure", surfacemode,
           wanted ? "the full pressure" : "the departure", wanted ? "added to" : "taken from");
}

// Depth (m) of the centre of cell k below the water surface of column (i, j), counted down the
// half cell heights as the start pressure counts it.
double centre_depth(int i, int j, int k) {
    double depth = halfdz[i][j][znumber];
    for (int level = znumber; level > k; level--) {
        depth += halfdz[i][j][level] + halfdz[i][j][level - 1];
    }
    return depth;
}
