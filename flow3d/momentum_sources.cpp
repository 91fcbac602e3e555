// Optional source terms of the velocity equations u, v, w (equation 1, 2, 3).
//
// The momentum equations are in mass form, a_P phi_P = sum a_nb phi_nb + S with a_P and S in
// kg/s (N per m/s of velocity), so every term below is a force on the cell, N, split into an
// implicit part added to wap (a sink proportional to phi) and an explicit part added to source.
// With A the plan area of the column and h half the cell height, rho V = 2000 A h is the mass
// of water in the cell (rho = 1000 kg/m3). The terms, in the order the equation takes them:
//
// - extra stress components of the stress plug-in or of the three-dimensional algebraic
//   stress model (components 10, 11, 12 for u, v, w);
// - inflow across the sides of block joints;
// - storage rho V (phi - phi_old) / dt of a transient run (implicit Euler), or with F 208 the
//   second-order backward difference rho V (3 phi - 4 phi_old + phi_old2) / (2 dt), started
//   by one first-order step (Ferziger and Peric 2002), serial and in chunks alike;
// - the weight of suspended sediment on the vertical velocity (F 18), the quadratic resistance
//   c1 rho h phi |phi| of the boxes of G 10 and G 11, linearised as c2 D phi - (c2 - 1) D phi_old
//   with D = c1 rho h |phi_old|, and the weight of the water rho g V on the vertical velocity
//   (F 36 = 1 or 3), taken over the distance between the centres of neighbouring cells; these
//   act whatever the number of threads (they are laid over the whole grid before the equation
//   is solved, serial or in chunks);
// - wind shear on the top cells, A X 0.0012 f(W) with the drag law f of F 73 (Wu 1982 style
//   drag coefficients) and X, W from F 52 or the time series;
// - Coriolis force f rho V (v, -u) with the Coriolis parameter f = 2 Omega sin(latitude) of
//   F 51;
// - resistance of cells buried under a rising bed (grid level 1 below the bed level), which
//   grows with the fifth power of the buried share of the cell so that their velocity dies out.
//
// After the porous and vegetation sources: the acceleration of the water column by the change
// of the surface velocity in a transient run with the water-level update (F 36 = 1), the
// bed-zone resistance of F 189 (bedzone.cpp), the viscous bed friction of the turbulence models
// 8 and 9, and the resistance of steep flow (F 146).
#include "flow3d/flow3d.h"

#include "common/arrays.h"
#include "common/chunks.h"
#include "common/columns.h"
#include "common/constants.h"
#include "common/control.h"
#include "common/equation.h"
#include "common/grid.h"
#include "common/log.h"
#include "common/runstate.h"
#include "common/timeseries.h"
#include "equations/equations.h"
#include "equations/facecoupling.h"
#include "flow3d/iteration.h"
#include "turbulence/turbulence.h"

#include <algorithm>
#include <cmath>

namespace {

// Gravity times the density of water, N/m3 (and half of it).
constexpr double SPECIFIC_WEIGHT = GRAVITY * WATER_DENSITY;
constexpr double HALF_SPECIFIC_WEIGHT = 0.5 * SPECIFIC_WEIGHT;
// Stress components that the momentum equations take: component EXTRA_STRESS + e for
// equation e.
constexpr int EXTRA_STRESS = 9;
// Wind: a first F 52 value above this switches the wind shear on; drag factor of the air
// (density of air times the drag coefficient, kg/m3).
constexpr double WIND_ON = 1.0e-10;
constexpr double AIR_DRAG = 0.0012;
// Largest magnitude of a valid Coriolis parameter (F 51), 1/s.
constexpr double CORIOLIS_LIMIT = 2.0;
// Resistance of a buried cell: velocity added to the mean velocity (m/s) so that a buried cell
// at rest still feels the resistance, and the factor of the friction law (kg/m3 per m/s).
constexpr double BURIED_SPEED = 0.001;
constexpr double BURIED_FRICTION = 45300.0;
// A roughness that is not positive leaves the buried-cell resistance finite and very large.
constexpr double ROUGHNESS_GUARD = 1.0e-30;
// Sediment weight (F 18) below this is off.
constexpr double BUOYANCY_ON = 0.001;
// Dynamic viscosity of water over the bed-cell half height, laminar bed friction of the
// turbulence models 8 and 9, kg/(m s).
constexpr double DYNAMIC_VISCOSITY = WATER_DENSITY * LAMINAR_VISCOSITY;

double*** velocity_of(int eq) {
    return eq == EQ_U ? xvel : (eq == EQ_V ? yvel : (eq == EQ_W ? zvel : nullptr));
}

double*** old_velocity_of(int eq) {
    return eq == EQ_U ? xvelold : (eq == EQ_V ? yvelold : (eq == EQ_W ? zvelold : nullptr));
}

double*** older_velocity_of(int eq) {
    return eq == EQ_U ? xvelold2 : (eq == EQ_V ? yvelold2 : (eq == EQ_W ? zvelold2 : nullptr));
}

bool wet_column(int i, int j) {
    return celltype[i][j][znumber] != 0;
}

// Components of the extra stress models that the momentum equations read. The plug-in gives
// thirteen components, the three-dimensional algebraic model twenty-two; an array that ends
// before the component of the equation carries no momentum term.
void extra_stresses(int eq) {
    if (!(stressmodel != 0 || earsmoption >= 10) || inneriteration <= F207c || IterCount <= 1 ||
        stresscomp == nullptr) {
        return;
    }
    const auto extents = field_extents(&stresscomp);
    const int component = EXTRA_STRESS + eq;
    if (extents.empty() || static_cast<int>(extents[0]) <= component) {
        return;
    }
    double*** stress = stresscomp[component];
    for (int i = 2; i <= xnumber; i++) {
        for (int j = 2; j <= ynumber; j++) {
            for (int k = 2; k <= znumber; k++) {
                source[i][j][k] += stress[i][j][k];
            }
        }
    }
}

// Storage term of the transient run: first order with F 208 = 0, second order (BDF2) for the
// velocities with any other F 208, serial or in chunks alike.
void time_derivative() {
    if (!storage_terms_on()) {
        return;
    }
    if (NumChunks > 0) {
        run_chunks(MomentumTransientOpenMP);
    } else {
        MomentumTransientOpenMP(2, xnumber);
    }
}

// Whether the weight of what cell (i, j, k) holds rests on its walls and not on the water below:
// the weights on the vertical velocity are what the pressure difference along k holds, and a
// cell closed along k on both sides (walls_both_sides: the bed cell under a hanging box, a top
// cell over a box) drops that difference. Kept alone, a weight pulled the water through the
// walls with nothing of the water against it: under a type 1 box held off the bed of the
// example channel, with the level moved by continuity, the walls' hold (slot_hold) left the bed
// cells the weight of their water over its stiffness, w of -1.0 to -1.3 m/s through the bed
// beside 0.3 m/s along it, and the surface ran away within 0.3 s; under a box hanging over a
// bank of the reduced example meander, -4.3 m/s in the first step of 0.5 s.
bool weight_on_walls(int i, int j, int k) {
    return walls_both_sides(i, j, k, WALLTWIN_K);
}

// Weight of suspended sediment on the vertical velocity: F 18 times s rho g A c H, with H a
// cell height averaged across the cross-section (one-sided at the banks); none in a cell whose
// walls carry it (weight_on_walls).
void sediment_buoyancy() {
    if (F18value <= BUOYANCY_ON || equation != EQ_W || conc == nullptr) {
        return;
    }
    double*** concentration = conc[0];
    for (int i = 2; i <= xnumber; i++) {
        for (int j = 2; j <= ynumber; j++) {
            for (int k = 2; k <= znumber; k++) {
                if (weight_on_walls(i, j, k)) {
                    continue;
                }
                double height = 0.0; // m
                if (j == 2) {
                    height = halfdz[i][2][k] + halfdz[i][3][k];
                } else if (j == ynumber) {
                    height = halfdz[i][j][k] + halfdz[i][j - 1][k];
                } else {
                    height =
                        0.5 * (halfdz[i][j - 1][k] + halfdz[i][j + 1][k] + 2.0 * halfdz[i][j][k]);
                }
                source[i][j][k] -= F18value * sedgravity * SPECIFIC_WEIGHT * planarea[i][j] *
                                   concentration[i][j][k] * height;
            }
        }
    }
}

// Quadratic resistance in the boxes of G 10 and G 11: D = c1 rho h |phi|; c2 D into the
// centre coefficient and (c2 - 1) D phi back into the source, so that the converged force is
// D phi whatever c2 is (c2 = 2 is Newton's linearisation of phi |phi|). The boxes may reach the
// ghost cells; the reader keeps them inside the arrays.
void box_resistance(int eq) {
    double*** phi = velocity_of(eq);
    for (int n = 1; n <= G10No; n++) {
        const G10Record& box = G10rec[n];
        const int ilast = std::min(box.i2, xnumber + 1);
        const int jlast = std::min(box.j2, ynumber + 1);
        const int klast = std::min(box.k2, znumber + 1);
        for (int i = std::max(box.i1, 1); i <= ilast; i++) {
            for (int j = std::max(box.j1, 1); j <= jlast; j++) {
                for (int k = std::max(box.k1, 1); k <= klast; k++) {
                    const double velocity = phi != nullptr ? phi[i][j][k] : 0.0;
                    const double drag =
                        box.c1 * WATER_DENSITY * halfdz[i][j][k] * std::fabs(velocity);
                    wap[i][j][k] += box.c2 * drag;
                    source[i][j][k] += (box.c2 - 1.0) * drag * velocity;
                }
            }
        }
    }
}

// Weight of the water, rho g A times the distance between the centres of the cell and its
// neighbours: at the surface and below a wall face the cell below, at the bed and above a wall
// face the cell above, elsewhere the mean of both (the cell height on even layers).
// A cell whose walls carry it takes none (weight_on_walls).
void water_weight() {
    if (!surface_weight_term() || equation != EQ_W) {
        return;
    }
    for (int i = 2; i <= xnumber; i++) {
        for (int j = 2; j <= ynumber; j++) {
            const double area = planarea[i][j];
            double* h = halfdz[i][j];
            for (int k = 2; k <= znumber; k++) {
                if (weight_on_walls(i, j, k)) {
                    continue;
                }
                if (k == znumber || wallflagk[i][j][k] == -1) {
                    source[i][j][k] -= area * SPECIFIC_WEIGHT * (h[k] + h[k - 1]);
                } else if (k == 2 || wallflagk[i][j][k] == 1) {
                    source[i][j][k] -= area * SPECIFIC_WEIGHT * (h[k] + h[k + 1]);
                } else {
                    source[i][j][k] -=
                        area * HALF_SPECIFIC_WEIGHT * (h[k + 1] + h[k - 1] + 2.0 * h[k]);
                }
            }
        }
    }
}

// Drag function f(W) of the wind speed W (m/s) by F 73: 0 a drag coefficient that rises
// above 5.6 m/s, 1 a constant one, 2 a piecewise power law; any other value W itself.
double wind_drag(double speed, int law) {
    switch (law) {
    case 0:
        if (speed <= 5.6) {
            return speed * speed;
        } else {
            const double rise = 1.0 - 5.6 / speed;
            return speed * speed * (1.0 + 1.9 * rise * rise);
        }
    case 1:
        return 1.1 * speed * speed;
    case 2:
        if (speed < 1.0) {
            return 1.25 * std::pow(speed, 1.5);
        }
        if (speed < 15.0) {
            return 0.5 * std::pow(speed, 2.5);
        }
        return 2.6 * speed * speed;
    default:
        return speed;
    }
}

// Wind speed W and its factor X at the simulated time, by linear interpolation between the
// rows of the time series around it. Before the first row the first row holds and past the last
// row the last (there is no row to interpolate towards).
// True when the values come from the time series.
bool wind_of_time(double& speed, double& factor) {
    speed = F52a;
    factor = F52b;
    if (!series_rows() || timeif52 == nullptr) {
        return false;
    }
    const SeriesRow row = series_row(simtime, RowKind::forcing);
    speed = series_value(row, timeif52, 0);
    factor = series_value(row, timeif52, 1);
    return true;
}

// Wind stress on the water surface, N/m2: tau = 0.0012 f(W) X along each axis, with the wind
// factors X of F 52 (second value along x, third along y) setting its direction and strength.
// A time series of timei carries the speed and one factor: that factor scales the wind of
// F 52, keeping the direction of its two factors; when F 52 has a factor along y only, the
// series' factor acts along y. A wind with both factors 0 puts no stress on the water.
void wind_shear() {
    if (F52a <= WIND_ON || (equation != EQ_U && equation != EQ_V)) {
        return;
    }
    double speed = 0.0;
    double factor = 0.0;
    const bool series = wind_of_time(speed, factor);
    double xfactor = factor;
    double yfactor = 0.0;
    if (F52b != 0.0) {
        yfactor = factor * F52c / F52b;
    } else if (F52c != 0.0) {
        xfactor = 0.0;
        yfactor = series ? std::copysign(factor, F52c) : F52c;
    }
    const double along = equation == EQ_U ? xfactor : yfactor;
    const double shear = along * AIR_DRAG * wind_drag(speed, F73switch); // N/m2
    if (shear == 0.0) {
        return;
    }
    for (int i = 2; i <= xnumber; i++) {
        for (int j = 2; j <= ynumber; j++) {
            if (wet_column(i, j)) {
                source[i][j][znumber] += planarea[i][j] * shear;
            }
        }
    }
}

void coriolis() {
    if (F51set != 1 || std::fabs(F51value) > CORIOLIS_LIMIT ||
        (equation != EQ_U && equation != EQ_V)) {
        return;
    }
    // f rho V v on u and -f rho V u on v: the force turns the flow to the right for f > 0.
    const double sign = equation == EQ_U ? 1.0 : -1.0;
    double*** across = equation == EQ_U ? yvel : xvel;
    for (int i = 2; i <= xnumber; i++) {
        for (int j = 2; j <= ynumber; j++) {
            for (int k = 2; k <= znumber; k++) {
                source[i][j][k] += sign * F51value * 2.0 * WATER_DENSITY * planarea[i][j] *
                                   across[i][j][k] * halfdz[i][j][k];
            }
        }
    }
}

// Cells of a column whose lowest grid level lies below the bed: the buried share r of each
// cell (burial depth over cell height, at most 1) sets an implicit friction
// r^5 (|u| + 0.001) 45300 / ks A dz, which holds buried water at rest.
void buried_cells(int eq) {
    if (SedMethod <= 0 || (movebedmode != 1 && movebedmode != 2)) {
        return;
    }
    double*** phi = velocity_of(eq);
    if (phi == nullptr) {
        boogie_printf("Error in the resistance of buried cells: equation %d is no velocity\n", eq);
        noruk_exit(ExitStatus::internal);
    }
    // Without an earlier time level (a steady bed-change step) the current velocity stands
    // for it.
    double*** old = old_velocity_of(eq) != nullptr ? old_velocity_of(eq) : phi;
    for (int i = 2; i <= xnumber; i++) {
        for (int j = 2; j <= ynumber; j++) {
            const double lowest = corner_mean(i, j, 1); // m
            const double bed = corner_mean(i, j, 0);    // m
            if (lowest >= bed) {
                continue;
            }
            const double friction =
                BURIED_FRICTION / (roughness[i][j] + ROUGHNESS_GUARD) * planarea[i][j];
            for (int k = 2; k <= znumber; k++) {
                const double height = 2.0 * halfdz[i][j][k];
                const double speed = std::fabs(0.5 * (old[i][j][k] + phi[i][j][k]));
                const double buried = std::min((bed - lowest) / height, 1.0);
                wap[i][j][k] += std::pow(buried, 5) * (speed + BURIED_SPEED) * friction * height;
            }
        }
    }
}

// Vertical acceleration of the water column when the surface velocity changes over a time
// step (water-level update, F 36 = 1): distributed over the column in proportion to the height
// of each cell centre above the bed.
//
// Level 0 of zvel holds the mass defect of the column's top cell (kg/s, pcorr_coeffe), which,
// once the cells below balance, is the water the column takes: rho A times the vertical
// velocity of its surface. Read so, the term is a force (N): the mass of the cell, rho A 2h, times
// the change of the surface's velocity over the step, times the share Z/H of it at the cell's
// height. Read as a velocity (m/s) it would be short of rho A and no force at all.
//
// The term is linear in the vertical velocity of the column: with that velocity rising from 0 at
// the bed to the surface's W at the surface, as the shares Z/H take it (w = W Z / H in each
// cell), the force on a cell is -F58_9 rho V (w - w_old) / dt, the storage term of the w equation
// itself, F58_9 times, on the other side. Its slope therefore goes into the centre coefficient
// and, times the velocity of the last iteration, into the source (a source of negative slope
// linearised as Patankar 1980 does): S = S* - F58_9 rho V (w - w*) / dt. The converged step
// keeps the term (w = w*); a single inner iteration, whose level 0 still holds the previous step,
// takes it as the added inertia of the column. Wholly explicit, the term pushed each inner
// iteration's w back against the previous one's with a slope near the centre coefficient
// rho V / (alpha dt): the top cell's defect swung by about -0.8 of itself from one inner
// iteration to the next (-0.1 with the slope in the centre coefficient), a step of 3 to 5
// inner iterations ended on a swing, and behind a submerged block a checkerboard of the levels
// two columns wide grew to 6 to 8 cm in 30 s at steps of 0.05 s (3 cm at steps of 0.5 s).
void surface_acceleration() {
    if (!surface_by_continuity() || equation != EQ_W || surfacecoef9 <= 1.0e-20 ||
        !run_is_transient() || zvelold == nullptr) {
        return;
    }
    for (int i = 2; i <= xnumber; i++) {
        for (int j = 2; j <= ynumber; j++) {
            if (!wet_column(i, j)) {
                continue;
            }
            double depth = 0.0; // half the water depth, m
            for (int k = 2; k <= znumber; k++) {
                depth += halfdz[i][j][k];
            }
            if (depth <= 0.0) {
                continue;
            }
            const double change = zvelold[i][j][0] - zvel[i][j][0]; // kg/s
            double below = 0.0;
            for (int k = 2; k <= znumber; k++) {
                below += halfdz[i][j][k];
                source[i][j][k] +=
                    2.0 * surfacecoef9 * change * halfdz[i][j][k] * below / (depth * timestep);
                const double slope = surfacecoef9 * storage_rate(i, j, k); // kg/s
                wap[i][j][k] += slope;
                source[i][j][k] += slope * zvel[i][j][k];
            }
        }
    }
}

// The k-epsilon variants 8 and 9 resolve the flow down to the bed: the bed cell takes the
// laminar friction mu A / (dz / 2) of its bed face.
void viscous_bed_friction() {
    if (TurbulenceModel != 8 && TurbulenceModel != 9) {
        return;
    }
    for (int i = 2; i <= xnumber; i++) {
        for (int j = 2; j <= ynumber; j++) {
            if (celltype[i][j][2] != 0) {
                wap[i][j][2] += DYNAMIC_VISCOSITY / halfdz[i][j][2] * planarea[i][j];
            }
        }
    }
}

// Mean velocity through the faces of a column side: the column sum of the mass fluxes over the
// column sum of the face areas, m/s.
double side_velocity(double*** flux, double*** area, int i, int j) {
    double massflux = 0.0;
    double facearea = 0.0;
    for (int k = 2; k <= znumber; k++) {
        massflux += flux[i][j][k];
        facearea += area[i][j][k];
    }
    return massflux / WATER_DENSITY / (facearea + 1.0e-20);
}

// Steep flow: where the surface is steeper than the critical slope of the Strickler law for
// the column's unit discharge, the streamwise force on the column (surface slope, velocity
// head and momentum change between the column sides, less the bed shear) that the grid cannot
// carry as supercritical flow is taken out through the bed and top cells. The bed shear is the
// wall law's (bed_shear): from k of the bed cell with the model's c_mu, or the log law where
// the model carries no k there.
void steep_flow(int eq) {
    if (F146switch <= 0 || (eq != EQ_U && eq != EQ_V)) {
        return;
    }
    const int component = eq - 1;
    for (int i = 2; i <= xnumber; i++) {
        for (int j = 2; j <= ynumber; j++) {
            double halfdepth = 0.0;
            double squares = 0.0;
            for (int k = 2; k <= znumber; k++) {
                halfdepth += halfdz[i][j][k];
                squares += xvel[i][j][k] * xvel[i][j][k] + yvel[i][j][k] * yvel[i][j][k];
            }
            const double depth = 2.0 * halfdepth;                       // m
            const double rmsspeed = std::sqrt(squares / (znumber - 1)); // m/s
            const double unitdischarge = depth * rmsspeed;              // m2/s
            const double strickler = 26.0 / std::pow(roughness[i][j], 1.0 / 6.0);
            const double criticalslope =
                std::pow(GRAVITY, 1.111) /
                (strickler * strickler * std::pow(unitdischarge, 0.222222));
            const double nz = normk[i][j][znumber][2];
            const double surfaceslope = std::sqrt(1.0 - nz * nz);
            const double ubed = xvel[i][j][2];
            const double vbed = yvel[i][j][2];
            if (!(surfaceslope > criticalslope) ||
                !((ubed + vbed) * normk[i][j][1][component] > 0.0)) {
                continue;
            }
            const double v1minus = side_velocity(flow1, areai, i - 1, j);
            const double v1plus = side_velocity(flow1, areai, i, j);
            const double v2minus = side_velocity(flow2, areaj, i, j - 1);
            const double v2plus = side_velocity(flow2, areaj, i, j);
            const double za = zc[i - 1][j - 1][znumber];
            const double zb = zc[i - 1][j][znumber];
            const double zcc = zc[i][j - 1][znumber];
            const double zd = zc[i][j][znumber];
            const double dx = 2.0 * halfdx[i][j][2];
            const double dy = 2.0 * halfdy[i][j][2];
            const double ni = normi[i - 1][j][component];
            const double nj = normj[i][j - 1][component];
            const double bedspeed = std::sqrt(ubed * ubed + vbed * vbed);
            const double share = (eq == EQ_U ? ubed : vbed) / bedspeed;
            // Surface slope and velocity-head difference (0.051 = 1 / 2g) along both grid
            // directions, as a force per unit volume, N/m3.
            const double gravityforce =
                SPECIFIC_WEIGHT *
                ((0.051 * (v2minus * v2minus - v2plus * v2plus) + 0.5 * ((za + zcc) - (zb + zd))) /
                     (dy + 1.0e-20) * nj +
                 (0.051 * (v1minus * v1minus - v1plus * v1plus) + 0.5 * ((za + zb) - (zd + zcc))) /
                     (dx + 1.0e-20) * ni);
            const double excess =
                (WATER_DENSITY * rmsspeed *
                     ((v2minus - v2plus) * nj / dy + (v1minus - v1plus) * ni / dx) +
                 gravityforce) *
                    depth -
                bed_shear(i, j) * share; // N/m2
            const double resistance =
                std::max(excess, 0.0) * (0.5 * planarea[i][j]) / (rmsspeed * share + 1.0e-20);
            wap[i][j][2] += resistance;
            wap[i][j][znumber] += resistance;
        }
    }
}

} // namespace

// The backward difference in time of a constant step dt, rho V dphi/dt at the new level
// (equations/timederivative.cpp): the part of the new level goes into the centre coefficient,
// the rest into the source.
void storage_term(int istart, int iend, double*** old, double*** older) {
    if (old == nullptr) {
        return; // no time level: the run was not transient when the arrays were made
    }
    const BackwardDifference weights = backward_difference(older != nullptr);
    for (int i = istart; i <= iend; i++) {
        for (int j = 2; j <= ynumber; j++) {
            for (int k = 2; k <= znumber; k++) {
                const double storage = storage_rate(i, j, k); // kg/s
                const double earlier =
                    older != nullptr ? weights.old * old[i][j][k] - weights.older * older[i][j][k]
                                     : old[i][j][k];
                wap[i][j][k] += weights.newest * storage;
                source[i][j][k] += storage * earlier;
            }
        }
    }
}

void MomentumTransientOpenMP(int istart, int iend) {
    storage_term(istart, iend, old_velocity_of(equation),
                 second_time_level(older_velocity_of(equation), timescheme != 0));
}

void momentum_sources() {
    const int eq = equation;
    extra_stresses(eq);
    blockside_sources(eq, FlowDims::ThreeD);
    time_derivative();
    // The same forces whatever the thread count: without the weight of the water, a run in
    // threads under the full pressure (F 36 1, 3) had the hydrostatic pressure lift every cell
    // at g (the example channel's level ran away within 2 s at any step, its serial run went on).
    sediment_buoyancy();
    box_resistance(eq);
    water_weight();
    wind_shear();
    coriolis();
    buried_cells(eq);
}

void momentum_resistance() {
    const int eq = equation;
    surface_acceleration();
    bedzone_resistance();
    viscous_bed_friction();
    steep_flow(eq);
}
