// Standard wall laws: the friction of bed, banks, blocked cells and a conduit roof on the
// velocities, and the wall values of k and epsilon, put into the discretised equation of the
// variable being solved.
//
// A wall cell is treated by the rough-wall log law (Schlichting 1979; Rodi 1980): with y the
// distance of the cell centre from the wall and ks the equivalent sand roughness,
//     U / u* = u+ = ln(30 y / ks) / kappa,
// and the friction velocity is taken from the turbulent kinetic energy of the cell in local
// equilibrium, u* = c_mu^0.25 sqrt(k) (Launder and Spalding 1974). The wall shear stress
// tau_w = rho u* U / u+ acts on the velocity parallel to the wall: it enters the momentum
// equation as a sink C u (C = rho u* A / u+, implicit in wap) and as the explicit return of the
// part normal to the wall, C (n . U) n_c, so that the wall takes no momentum normal to itself.
// In the k equation the wall cell gets the production tau_w U / y and the dissipation
// c_mu^0.75 k^1.5 u+ / y (linear in k, so into wap); epsilon of the wall cell is fixed at its
// log-layer value c_mu^0.75 k^1.5 / (kappa y). Equations are in mass form (rho = 1000 kg/m3).
//
// The wall terms of a cell replace whatever linearised sources it held (the wall cells are
// cleared first). A cell with walls in several directions adds the terms of each, so a fixed
// epsilon becomes the mean of the wall values; in the k and epsilon equations of the default
// law with the k-epsilon models, a cell of a column wholly in the log layer of its bed (a
// floodplain column wider than deep and deeper than its roughness) takes the terms of its
// nearest wall only, and a cell above the bed cell whose nearest wall is the bed beneath it,
// not a flagged face, lies in no wall's layer and keeps the model's own sources.
//
// wall_lawsOpenMP treats the cross-sections istart..iend; wall_laws is the same over the
// whole grid. Each call writes wap and source only at its own cross-sections and reads the
// metric of i - 1, which nothing writes meanwhile, so chunks may run side by side.
#include "turbulence/turbulence.h"

#include "common/arrays.h"
#include "common/constants.h"
#include "common/control.h"
#include "common/equation.h"
#include "common/grid.h"
#include "common/log.h"
#include "turbulence/wall_laws.h"

#include <algorithm>
#include <cmath>

WallFace wall_face_geometry(int i, int j, int k, int direction, int flag) {
    WallFace face{};
    face.direction = direction;
    const bool lowface = flag > 0;
    switch (direction) {
    case WALL_I: {
        const int fi = lowface ? i - 1 : i;
        face.distance = halfdx[i][j][k];
        face.area = areai[fi][j][k];
        face.normal[0] = normi[fi][j][0];
        face.normal[1] = normi[fi][j][1];
        break;
    }
    case WALL_J: {
        const int fj = lowface ? j - 1 : j;
        face.distance = halfdy[i][j][k];
        face.area = areaj[i][fj][k];
        face.normal[0] = normj[i][fj][0];
        face.normal[1] = normj[i][fj][1];
        break;
    }
    default: {
        const int fk = lowface ? k - 1 : k;
        face.distance = halfdz[i][j][k];
        face.area = areak[i][j][fk];
        face.normal[0] = normk[i][j][fk][0];
        face.normal[1] = normk[i][j][fk][1];
        face.normal[2] = normk[i][j][fk][2];
        face.bedwall = k == 2 || flag == 1;
        break;
    }
    }
    return face;
}

WallFace wall_face(int i, int j, int k, int direction, int flag) {
    WallFace face = wall_face_geometry(i, j, k, direction, flag);
    if (face.bedwall) {
        // The bed of the column, where suspended sediment damps the mixing length (the
        // concentration is a volume fraction; c = 0.1 lowers kappa by a fifth).
        face.ks = roughness[i][j];
        const double c = (nearboundint2 == 0 && conc != nullptr) ? conc[0][i][j][k] : 0.0;
        face.kappaface = kappa / (1.0 + 2.5 * c);
    } else {
        // Banks, block faces and a roof take the roughness of the side by the column index j,
        // whatever the direction of the wall.
        face.ks = j == 2 ? kswall1 : (j == ynumber ? kswall2 : ksbed);
        face.kappaface = kappa;
    }
    return face;
}

double default_uplus(const WallFace& face, int i, int j) {
    return rough_uplus(face.distance, face.ks, face.kappaface, face.direction == WALL_K,
                       nearboundint1, bedformheight[i][j]);
}

WallCell wall_cell(int i, int j, int k) {
    return wall_cell(i, j, k, water_shear_factor());
}

WallCell wall_cell(int i, int j, int k, double shearfactor) {
    WallCell cell{};
    const double u = xvel[i][j][k];
    const double v = yvel[i][j][k];
    const double w = zvel[i][j][k];
    cell.volume = volume[i][j][k];
    cell.speed2 = u * u + v * v + w * w;
    cell.kinen = std::max(kinen[i][j][k], KINEN_FLOOR);
    cell.sqrtk = std::sqrt(cell.kinen);
    cell.R = std::sqrt(shearfactor * cell.kinen);
    return cell;
}

WallConstants wall_constants() {
    WallConstants constants{};
    constants.c25 = std::pow(cmu, 0.25);
    constants.c75 = std::pow(cmu, 0.75);
    constants.dissipation = WATER_DENSITY * constants.c75;
    return constants;
}

void add_wall_friction(int i, int j, int k, const WallFace& face, double friction) {
    const double normalspeed = face.normal[0] * xvel[i][j][k] + face.normal[1] * yvel[i][j][k] +
                               face.normal[2] * zvel[i][j][k];
    wap[i][j][k] += friction;
    if (!face.between) {
        source[i][j][k] += normalspeed * face.normal[equation - 1] * friction;
    }
}

void add_wall_kinen(int i, int j, int k, const WallFace& face, const WallCell& cell, double uplus,
                    const WallConstants& constants) {
    const double y = face.distance;
    // Dissipation rho c_mu^0.75 k^1.5 u+ / y per volume, linear in k.
    wap[i][j][k] += constants.dissipation * cell.sqrtk * uplus / y * cell.volume;
    // Production tau_w U / y per volume, tau_w U = rho u* U2 / u+.
    source[i][j][k] += SQRT_RHO * cell.R / uplus * cell.speed2 / y * cell.volume;
}

void fix_wall_epsilon(int i, int j, int k, const WallFace& face, const WallCell& cell,
                      const WallConstants& constants) {
    // The bed cell's sediment damps kappa; banks and roofs keep it.
    double kappawall = kappa;
    if (face.direction == WALL_K && k == 2 && nearboundint2 == 0 && conc != nullptr) {
        kappawall = kappa / (1.0 + 2.5 * conc[0][i][j][2]);
    }
    fix_value(i, j, k, constants.c75 * cell.kinen * cell.sqrtk / (kappawall * face.distance));
}

namespace {

// A wall counts as nearer than a face when it is nearer by more than this fraction of the
// face's distance; walls at the same distance (a square corner) both hold the cell.
constexpr double NEARER_FRACTION = 1.0e-6;

// Distance from the centre of cell n to the nearest wall along one grid line, walking both
// ways, or `limit` when none lies nearer; half(m) is the half length of cell m along the line,
// lowwall(m) whether cell m has a wall on its lower face, highwall(m) on its upper face. The
// walk stops at the limit, so a bed a few centimetres away costs a step or two.
template <class Half, class LowWall, class HighWall>
double wall_along_line(int n, int first, int last, double limit, Half half, LowWall lowwall,
                       HighWall highwall) {
    double nearest = limit;
    double distance = half(n);
    for (int m = n; m >= first && distance < nearest; m--) {
        if (lowwall(m)) {
            nearest = distance;
            break;
        }
        if (m > first) {
            distance += 2.0 * half(m - 1);
        }
    }
    distance = half(n);
    for (int m = n; m <= last && distance < nearest; m++) {
        if (highwall(m)) {
            nearest = distance;
            break;
        }
        if (m < last) {
            distance += 2.0 * half(m + 1);
        }
    }
    return nearest;
}

} // namespace

double wall_distance_within(int i, int j, int k, double limit) {
    // The bed under the lowest cell counts whether its face is flagged or not.
    double nearest = wall_along_line(
        k, 2, znumber, limit, [&](int m) { return halfdz[i][j][m]; },
        [&](int m) { return m == 2 || wall_sides(i, j, m, WALL_K, wallflagk[i][j][m]).low; },
        [&](int m) { return wall_sides(i, j, m, WALL_K, wallflagk[i][j][m]).high; });
    nearest = wall_along_line(
        j, 2, ynumber, nearest, [&](int m) { return halfdy[i][m][k]; },
        [&](int m) { return wall_sides(i, m, k, WALL_J, wallflagj[i][m][k]).low; },
        [&](int m) { return wall_sides(i, m, k, WALL_J, wallflagj[i][m][k]).high; });
    return wall_along_line(
        i, 2, xnumber, nearest, [&](int m) { return halfdx[m][j][k]; },
        [&](int m) { return wall_sides(m, j, k, WALL_I, wallflagi[m][j][k]).low; },
        [&](int m) { return wall_sides(m, j, k, WALL_I, wallflagi[m][j][k]).high; });
}

bool nearest_wall_turbulence() {
    return walltype == 0 && nearboundswitch == 0 && !komega_model() && !oneequation_model();
}

// Whether the wall law of the current equation fixes values at k walls alone: every rough
// mode 3, and the omega of the k-omega model 15 in the modes whose omega law fixes the bed
// and a roof only (0 and 11; see wall_laws_omega).
namespace {
bool fixes_kwalls_only() {
    if (walltype == 3 && equation >= EQ_KINEN) {
        return true;
    }
    return komega_roughwall_model() && equation == EQ_EPSILON && (walltype == 0 || walltype == 11);
}
} // namespace

// Clears wap and source of the wall cells: the wall terms replace the linearised sources
// that the assembly put there (the turbulence sources of k and epsilon, any momentum source).
// A cell whose value no wall term fixes keeps the sources of its own equation: cleared, the
// omega of a bank cell of the k-omega model 15 had neither its sink beta omega^2 nor its
// production, only the mean of its neighbours. In the flat cells of a river (centimetres high,
// metres wide) a bank column above the bed then hung on its fixed bed cell and the surface,
// with nothing of its own to pull omega back, and the cells beside it took omega from it: that
// mode of the iteration hardly decayed, and on the meander of 100 000 cells omega's residual
// stood at tens of its scale from the first surface update to the iteration limit.
//
// Frictionless walls (F 15 12 to 20) give k and epsilon no wall term, so their wall cells keep
// the model's own production and dissipation too. Cleared, a wall cell held the k it started
// with: nothing dissipated it, and it only passed it on to its neighbours. On the straight
// example channel the bank cells' k stood up to 28 % above the middle's at the outlet, and k
// decayed along the banks at 0.05 to 0.28 of plug flow's rate epsilon / U.
void clear_wall_cells(int istart, int iend) {
    if (frictionless_walls() && (equation == EQ_KINEN || equation == EQ_EPSILON)) {
        return;
    }
    if (walltype == 4 && equation >= EQ_KINEN) {
        wall_clear_selective(istart, iend);
        return;
    }
    const bool onlykwalls = fixes_kwalls_only();
    if (!onlykwalls && oneequation_model() && equation == EQ_KINEN) {
        return; // the one-equation model keeps its own sources in the wall cells
    }
    for (int i = istart; i <= iend; i++) {
        for (int j = 2; j <= ynumber; j++) {
            for (int k = 2; k <= znumber; k++) {
                const bool clear = onlykwalls ? wallflagk[i][j][k] != 0 : wallcell[i][j][k] == 1;
                if (clear) {
                    wap[i][j][k] = 0.0;
                    source[i][j][k] = 0.0;
                }
            }
        }
    }
}

namespace {

// Which terms the call adds, after the clearing.
enum class Law {
    none,       // wall cells cleared, no wall term
    velocity,   // default law of the velocities
    kinen,      // default law of k
    epsilon,    // default wall value of epsilon, then the free-surface condition
    rough,      // variants of the rough law (modes 2, 3, 4, 11)
    smooth,     // smooth and transitional laws (modes 5 to 10)
    omega,      // epsilon and omega values of the k-omega models and of modes 5 to 10
    oneequation // the laws of the one-equation model
};

// A call for an equation that no law of the mode handles is a broken call sequence of the
// iteration: the log names the equation, the mode and the model, and the process ends.
[[noreturn]] void no_law(int mode, int eq) {
    boogie_printf("Error in wall laws: no wall law for equation %d with wall-law mode %d (F 15) "
                  "and turbulence model %d (F 24)\n",
                  eq, mode, TurbulenceModel);
    noruk_exit(ExitStatus::internal);
}

// The law for the current equation, mode and turbulence model. An equation that no law of
// this mode handles ends the process (no_law), except where the velocity law is switched off
// (F 189 = 13) or the k-omega model 15 is on, where the call returns.
Law select_law() {
    const int mode = walltype;
    const int eq = equation;
    const bool velocity = eq >= EQ_U && eq <= EQ_W;
    if (mode == 2) {
        if (velocity || eq == EQ_KINEN || eq == EQ_EPSILON) {
            return Law::rough;
        }
        no_law(mode, eq);
    }
    if (oneequation_model()) {
        if (velocity || eq == EQ_KINEN) {
            return Law::oneequation;
        }
        no_law(mode, eq);
    }
    if (mode == 0 || mode == 3 || mode == 4 || mode == 11) {
        if (velocity) {
            return F189option == 13 ? Law::none : Law::velocity;
        }
        if (eq == EQ_KINEN) {
            // The k-omega models as well: the roughness must enter the wall production of k as
            // it enters the friction of the velocities, or the bed k, and with it the bed shear
            // rho sqrt(c_mu) k, would be that of a smooth bed.
            return mode == 0 ? Law::kinen : Law::rough;
        }
        if (eq == EQ_EPSILON) {
            if (komega_model()) {
                return Law::omega;
            }
            return (mode == 0 || mode == 11) ? Law::epsilon : Law::rough;
        }
        if (F189option != 13 && !komega_roughwall_model()) {
            no_law(mode, eq);
        }
        return Law::none;
    }
    if (mode >= 5 && mode <= 10) {
        if (velocity || eq == EQ_KINEN) {
            return Law::smooth;
        }
        if (eq == EQ_EPSILON) {
            return Law::omega;
        }
        no_law(mode, eq);
    }
    // Mode 1 and 12 to 20: no wall term (the velocities' wall cells cleared, k and epsilon
    // keeping their own sources with 12 to 20).
    return Law::none;
}

// k and epsilon of the wall cells of cross-sections istart..iend in the log layer of each
// cell's nearest wall. A cell takes the terms of its flagged faces that are its nearest walls,
// in place of its own sources. A cell none of whose flagged faces is (the cells above the bed
// cell of a floodplain column at a bank, metres from the bank and decimetres above the bed)
// lies in no wall's layer: it keeps the production and sink of the turbulence model, as the
// cells above the bed cell of the column beside it do. Taken by the bank, such a cell's epsilon
// would be held at a value for a mixing length of metres in a column of decimetres: the column
// would dissipate a fraction of its production, and its k, eddy viscosity and bed shear
// rho sqrt(c_mu) k would grow several times over. Held instead in the log layer of the bed at
// its height, with the production of the wall law from its own speed and epsilon fixed at
// c_mu^0.75 k^1.5 / (kappa y), it kept the k of the bed's layer up to the surface, where the
// column beside it lets k fall to a tenth (the eddy viscosity kappa u* y grew to the surface
// instead of vanishing there); that k reached its bed cell, whose shear stood 1.4 to 1.5 times
// that of the column beside it at the same speed, at the inner edge of a sharp bend.
void nearest_wall_law(int istart, int iend, Law law) {
    const WallConstants constants = wall_constants();
    int*** flags[3] = {wallflagi, wallflagj, wallflagk};
    for (int i = istart; i <= iend; i++) {
        for (int j = 2; j <= ynumber; j++) {
            // The depth of the water over the column's bed (or over the k wall below the
            // surface), m: one value for the whole column, found on its first wall cell.
            double depth = -1.0;
            for (int k = 2; k <= znumber; k++) {
                if (wallcell[i][j][k] != 1) {
                    continue;
                }
                // A bank or block face no farther than the water is deep holds the upper cells
                // of the column in its own log layer: there the cell keeps the terms of all its
                // faces. A column wider than deep lies wholly in the layer of its bed, if it
                // has one: a film of water shallower than the bed roughness flows among the
                // roughness elements, with no log layer above them, and keeps them too.
                if (depth < 0.0) {
                    depth = height_above_kwall(i, j, znumber) + halfdz[i][j][znumber];
                }
                bool sidelayer = depth <= roughness[i][j];
                // The flagged faces in the order i, j, k, then the faces opposite them that are
                // walls too (a cell between a bank and a box): the order of each_wall_face.
                WallFace faces[6];
                int count = 0;
                for (int twin = 0; twin <= 1; twin++) {
                    for (int direction = WALL_I; direction <= WALL_K; direction++) {
                        const int flag = flags[direction][i][j][k];
                        if (flag == 0 || (twin == 1 && !twin_wall(i, j, k, direction))) {
                            continue;
                        }
                        faces[count] = wall_face(i, j, k, direction, twin == 1 ? -flag : flag);
                        if (direction != WALL_K && faces[count].distance <= depth) {
                            sidelayer = true;
                        }
                        count++;
                    }
                }
                bool holds[6] = {false, false, false, false, false, false};
                bool held = false;
                for (int n = 0; n < count; n++) {
                    const WallFace& face = faces[n];
                    const double wall =
                        sidelayer ? face.distance : wall_distance_within(i, j, k, face.distance);
                    holds[n] = wall >= face.distance * (1.0 - NEARER_FRACTION);
                    held = held || holds[n];
                }
                if (!held) {
                    continue; // in no wall's layer: the model's own equation
                }
                wap[i][j][k] = 0.0;
                source[i][j][k] = 0.0;
                const WallCell cell = wall_cell(i, j, k);
                for (int n = 0; n < count; n++) {
                    if (!holds[n]) {
                        continue;
                    }
                    if (law == Law::kinen) {
                        add_wall_kinen(i, j, k, faces[n], cell, default_uplus(faces[n], i, j),
                                       constants);
                    } else {
                        fix_wall_epsilon(i, j, k, faces[n], cell, constants);
                    }
                }
            }
        }
    }
}

// Default law over the wall cells of cross-sections istart..iend for the law chosen.
void default_law(int istart, int iend, Law law) {
    const WallConstants constants = wall_constants();
    each_wall_face(istart, iend, [law, &constants](int i, int j, int k, const WallFace& face) {
        const WallCell cell = wall_cell(i, j, k);
        switch (law) {
        case Law::velocity:
            add_wall_friction(i, j, k, face, wall_friction(face, cell, default_uplus(face, i, j)));
            break;
        case Law::kinen:
            add_wall_kinen(i, j, k, face, cell, default_uplus(face, i, j), constants);
            break;
        case Law::epsilon:
            fix_wall_epsilon(i, j, k, face, cell, constants);
            break;
        default:
            break;
        }
    });
}

// Flagged faces of the wall cells of cross-section i, counted as each_wall_face visits them.
int wall_faces_of(int i) {
    int faces = 0;
    for (int j = 2; j <= ynumber; j++) {
        for (int k = 2; k <= znumber; k++) {
            if (wallcell[i][j][k] == 1) {
                faces += static_cast<int>(wallflagi[i][j][k] != 0) +
                         static_cast<int>(wallflagj[i][j][k] != 0) +
                         static_cast<int>(wallflagk[i][j][k] != 0);
                for (int direction = WALL_I; direction <= WALL_K; direction++) {
                    faces += static_cast<int>(twin_wall(i, j, k, direction));
                }
            }
        }
    }
    return faces;
}

// The default law of the velocities over cross-sections istart..iend. The friction of a face
// (a logarithm, two square roots and three divisions) is the same for u, v and w of one
// momentum step; only the return of the velocity normal to the wall differs. Kept by the u
// equation, it is read by v and w in the order of each_wall_face: the faces of cross-section i
// from wallfrictions.start[i], which the keeping call counts (each chunk its own cross-sections,
// then the running sum over the grid in one thread; chunks called one after the other in
// ascending order outside a team find the same places). A team barrier lies between the counting
// and the keeping: every thread of the team calls this kernel once.
void velocity_law(int istart, int iend) {
    WallFrictions& store = wallfrictions;
    if (store.use == WallFrictionUse::reuse && store.kept) {
        if (istart > iend) {
            return;
        }
        const double* friction = store.friction.data() + store.start[istart];
        each_wall_face_of(istart, iend, wall_face_geometry,
                          [&friction](int i, int j, int k, const WallFace& face) {
                              add_wall_friction(i, j, k, face, *friction);
                              friction++;
                          });
        return;
    }
    if (store.use != WallFrictionUse::keep) {
        default_law(istart, iend, Law::velocity);
        return;
    }
    for (int i = istart; i <= iend; i++) {
        store.count[i] = wall_faces_of(i);
    }
#pragma omp barrier
#pragma omp single
    {
        store.start[2] = 0;
        for (int i = 2; i <= xnumber; i++) {
            store.start[i + 1] = store.start[i] + store.count[i];
        }
        // Grown when the walls first need more room, kept for the run.
        const std::size_t faces = static_cast<std::size_t>(store.start[xnumber + 1]);
        if (store.friction.size() < faces) {
            store.friction.resize(faces);
        }
        store.kept = true;
    }
    if (istart > iend) {
        return;
    }
    double* friction = store.friction.data() + store.start[istart];
    each_wall_face(istart, iend, [&friction](int i, int j, int k, const WallFace& face) {
        const double value = wall_friction(face, wall_cell(i, j, k), default_uplus(face, i, j));
        add_wall_friction(i, j, k, face, value);
        *friction = value;
        friction++;
    });
}

} // namespace

void wall_frictions_for(int eq) {
    if (eq == EQ_U) {
        wallfrictions.use = WallFrictionUse::keep;
        wallfrictions.kept = false;
        wallfrictions.count.assign(static_cast<std::size_t>(xnumber) + 2, 0);
        wallfrictions.start.assign(static_cast<std::size_t>(xnumber) + 2, 0);
    } else {
        wallfrictions.use = WallFrictionUse::reuse;
    }
}

void wall_frictions_done() {
    wallfrictions.use = WallFrictionUse::make;
    wallfrictions.kept = false;
}

void wall_lawsOpenMP(int istart, int iend) {
    const Law law = select_law();
    // The k and epsilon of the default law in the nearest wall's layer clear a wall cell only
    // where a wall holds it: a cell in no wall's layer keeps the sources of its own equation.
    const bool nearest = (law == Law::kinen || law == Law::epsilon) && nearest_wall_turbulence();
    if (nearest) {
        nearest_wall_law(istart, iend, law);
    } else {
        clear_wall_cells(istart, iend);
    }
    switch (law) {
    case Law::none:
        break;
    case Law::velocity:
        velocity_law(istart, iend);
        break;
    case Law::kinen:
        if (!nearest) {
            default_law(istart, iend, law);
        }
        break;
    case Law::epsilon:
        if (!nearest) {
            default_law(istart, iend, law);
        }
        if (F185option == 1 || F185option == 2) {
            wall_freesurface(istart, iend);
        }
        break;
    case Law::rough:
        wall_laws_rough(istart, iend);
        break;
    case Law::smooth:
        wall_laws_smooth(istart, iend);
        break;
    case Law::omega:
        wall_laws_omega(istart, iend);
        break;
    case Law::oneequation:
        wall_laws_oneequation(istart, iend);
        break;
    }
}

void wall_laws() {
    wall_lawsOpenMP(2, xnumber);
}
