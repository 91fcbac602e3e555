// Face fluxes of the three-dimensional model by Rhie-Chow interpolation (Rhie and Chow 1983).
//
// Velocities and pressure live at the cell centres of one collocated grid. The mass flux
// through a face (kg/s) is
//
//   F = rho A (u_f . n + r A d_f (G - (p_N - p_P)))
//
// with A the face area (m2) and n its unit normal, u_f the distance-weighted mean of the two
// cell velocities (m/s), d_f the weighted mean of the velocity-correction coefficient
// d = 1 / a_P of the momentum equations (s/kg) divided by their under-relaxation, G the
// weighted mean of the two cell pressure gradients and p_N - p_P the pressure jump across the
// face (N/m2). The bracket is the difference between the pressure force that the cell
// velocities already carry and the compact one across the face: it is zero for a smooth
// pressure and damps the checkerboard that a collocated grid cannot see otherwise. The
// interpolation is second order on a smooth grid; faces next to a wall or the end of a grid
// line take one-sided second-order cell gradients.
//
// In a transient run the momentum equations hold the storage of each cell, and the face
// velocity carries on the damping of its own earlier time levels (Choi 1999):
//
//   u_f . n = mean u + r A d_f (G - (p_N - p_P)) + (s / a_P)_f (b1 D_old - b2 D_old2)
//
// with D the damping velocity of the face at the end of an earlier time step (face velocity
// minus the mean of its two cell velocities, m/s), s / a_P the storage rate rho V / dt over the
// centre coefficient of the u equation, and b1, b2 the weights of the earlier levels in the
// backward difference of the momentum equations (b0, b1, b2: 1, 1, 0 or 1.5, 2, 0.5). The
// cell velocities carry their earlier levels through the storage term; without this term the
// face would carry the mean of its cells' earlier velocities instead of its own, and since
// d = 1 / a_P falls with the time step (a_P grows as 1 / dt) the damping would fade as the step
// shrinks: the fluxes of a small step would tend to fluxes without damping, an error of the
// first order in the time step that no time scheme removes. With the term a flow that does not
// change keeps the damping of the steady fluxes, r A (G - (p_N - p_P)) / (a_P - b0 s), whatever
// the step. The faces across block seams take no earlier level.
//
// The outermost faces carry the velocity of the ghost cell outside them, which holds the
// inflow and outflow profiles of the boundary set-up. Options: the copy of the faces next to
// the ends onto their inner neighbours (third value of F 174 = 2), the closed surface (F 36 =
// 1, whose i- and j-faces damp by the pressure of the water level: level_pressure), the block
// seams (W 3), and the variants of F 113: plain mean of the gradients (6),
// harmonic face velocities without damping everywhere (1) or in shallow columns (2, 10), and
// damping of the faces whose bed lies above the lowest grid level (3).
#include "common/arrays.h"
#include "common/chunks.h"
#include "common/constants.h"
#include "common/control.h"
#include "common/equation.h"
#include "common/grid.h"
#include "equations/equations.h"
#include "equations/facecoupling.h"

#include <algorithm>
#include <cmath>

FaceTimeLevels face_time_levels() {
    FaceTimeLevels time;
    if (facedamp1old == nullptr) {
        return time; // the arrays of a transient run were not made
    }
    time.old[0] = facedamp1old;
    time.old[1] = facedamp2old;
    time.old[2] = facedamp3old;
    // The levels of the velocities decide the order, as in the momentum equations.
    const bool secondorder =
        second_time_level(xvelold2, timescheme != 0) != nullptr && facedamp1old2 != nullptr;
    if (secondorder) {
        time.older[0] = facedamp1old2;
        time.older[1] = facedamp2old2;
        time.older[2] = facedamp3old2;
    }
    const BackwardDifference weights = backward_difference(secondorder);
    time.oldweight = weights.old;
    time.olderweight = weights.older;
    return time;
}

FluxSettings flux_settings() {
    FluxSettings settings;
    settings.d = (rhiechowrelax < 0.0 && dcoefr != nullptr) ? dcoefr : dcoef;
    settings.damping = std::fabs(rhiechowrelax);
    settings.plainaverage = rhiechowvariant == 6;
    // The w equation carries the weight of the water in both modes that hold the full
    // (hydrostatic) pressure: the level moved by continuity and the surface moved from the
    // pressure with a reference pressure of 0.
    settings.weight = surface_weight_term();
    settings.levelhead = surface_by_continuity();
    if (settings.levelhead && level_by_continuity_stored()) {
        settings.levelgap = levelgap2d;
        settings.levelrise = levelrise2d;
    }
    if (storage_terms_on()) {
        settings.time = face_time_levels();
    }
    return settings;
}

namespace {

// The storage rate rho V / dt of cell (i, j, k) over the centre coefficient of its u equation,
// 1 / (d / alpha) with the coefficient d of the face fluxes and the relaxation alpha of the
// velocities: the weight with which the earlier levels of the cell enter its velocity. d is
// dcoef = alpha / a_P, or with F 21 < 0 dcoefr, whose centre coefficient holds the storage rate
// as a_P does (inverse_flux_coefficient), so that the damping of a flow that does not change is
// the same whatever the step.
double storage_share(const FluxSettings& settings, int i, int j, int k) {
    return storage_rate(i, j, k) * settings.d[i][j][k] / momrelax;
}

} // namespace

double carried_damping(const FluxSettings& settings, int dir, int i, int j, int k, int iN, int jN,
                       int kN, double weightP) {
    const FaceTimeLevels& time = settings.time;
    if (time.old[dir] == nullptr) {
        return 0.0;
    }
    const double share = weightP * storage_share(settings, i, j, k) +
                         (1.0 - weightP) * storage_share(settings, iN, jN, kN);
    double earlier = time.oldweight * time.old[dir][i][j][k];
    if (time.older[dir] != nullptr) {
        earlier -= time.olderweight * time.older[dir][i][j][k];
    }
    return share * earlier;
}

namespace {

// Distance-weighted mean of the two cell velocities normal to the interior i-face between
// (i,j,k) and (i+1,j,k), m/s.
double iface_velocity(int i, int j, int k, double weightP) {
    const double weightN = 1.0 - weightP;
    return (weightP * xvel[i][j][k] + weightN * xvel[i + 1][j][k]) * normi[i][j][0] +
           (weightP * yvel[i][j][k] + weightN * yvel[i + 1][j][k]) * normi[i][j][1];
}

// The same for the j-face between (i,j,k) and (i,j+1,k).
double jface_velocity(int i, int j, int k, double weightP) {
    const double weightN = 1.0 - weightP;
    return (weightP * xvel[i][j][k] + weightN * xvel[i][j + 1][k]) * normj[i][j][0] +
           (weightP * yvel[i][j][k] + weightN * yvel[i][j + 1][k]) * normj[i][j][1];
}

// The same for the level face between (i,j,k) and (i,j,k+1): the level faces of the
// terrain-following grid are sloped, so all three velocity components cross them.
double kface_velocity(int i, int j, int k, double weightP) {
    const double weightN = 1.0 - weightP;
    const double* normal = normk[i][j][k];
    return (weightP * xvel[i][j][k] + weightN * xvel[i][j][k + 1]) * normal[0] +
           (weightP * yvel[i][j][k] + weightN * yvel[i][j][k + 1]) * normal[1] +
           (weightP * zvel[i][j][k] + weightN * zvel[i][j][k + 1]) * normal[2];
}

double iface_weight(int i, int j, int k) {
    return face_weight(halfdx[i][j][k], halfdx[i + 1][j][k]);
}
double jface_weight(int i, int j, int k) {
    return face_weight(halfdy[i][j][k], halfdy[i][j + 1][k]);
}
double kface_weight(int i, int j, int k) {
    return face_weight(halfdz[i][j][k], halfdz[i][j][k + 1]);
}

// Under the water-level update of F 36 = 1 the level moves by the imbalance of the top cells,
// and the damping term of the i- and j-faces is what keeps a ripple of the level two cells long
// from standing unresisted (the momentum equations see the level through central differences,
// which miss it). The term must then be driven by the level itself: the piezometric pressure of
// a column at rest under its surface, rho g times the level of its surface (N/m2), the same in
// every cell of the column. The computed pressure will not do: at the scale of two cells the
// water below the surface cannot follow the level, its pressure departs from the hydrostatic
// one and runs against the level (below a crest it is lower than beside it), and the term,
// whose coefficient d grows with the time step, then carried water from the troughs to the
// crests: the level rocked across the channel with an amplitude that grew at a rate
// proportional to the time step. Nor will the pressure of the column at rest at the cell
// centre, rho g (surface - centre): along a grid line that bends where a bank slope meets the
// floodplain or the floor, the term differences the weight of the water between the centres,
// whose third difference along the line is not zero there, and it pumped water down the slopes
// (on the reduced meander reach a share of the level drift of 0.2 m in 10 s of a steady flow).
// The departure from the hydrostatic pressure is still corrected through the pressure
// correction, and the level faces keep the damping of their departure (hydrostatic_departure).
//
// In time the level is that of the water the column holds, which is what its pressure follows
// (waterlevel3d.cpp): the grid's level of the column (the mean of its four points) plus the gap
// by which the water stands above it, plus the rise the column has stored in the step so far.
// The grid alone will not do: its points take the mean of the rises of the columns around
// them, which averages away a level alternating from column to column, so a ripple of the
// columns' water that the pressure carries went undamped beside the banks of a meander (2.3 cm
// over the flood of three bends). The gap is kept by continuity alone (the water the column
// gained less what the grid's level of it rose), never read back from the pressure, whose
// departure from the hydrostatic one must not drive this term (above).
double level_pressure(const FluxSettings& settings, int i, int j) {
    const int ic = std::clamp(i, 2, xnumber);
    const int jc = std::clamp(j, 2, ynumber);
    double surface = 0.0; // m
    for (int p = ic - 1; p <= ic; p++) {
        for (int q = jc - 1; q <= jc; q++) {
            surface += 0.25 * zc[p][q][znumber];
        }
    }
    if (settings.levelgap != nullptr) {
        surface += settings.levelgap[ic][jc] + settings.levelrise[ic][jc];
    }
    return WATER_DENSITY * GRAVITY * surface;
}

// Interior i-face between (i,j,k) and (i+1,j,k), 2 <= i <= xnumber-1.
double interior_iface(const FluxSettings& settings, int i, int j, int k) {
    double*** p = pressure;
    const double weightP = iface_weight(i, j, k);
    const double weightN = 1.0 - weightP;
    const double unormal = iface_velocity(i, j, k, weightP) +
                           carried_damping(settings, 0, i, j, k, i + 1, j, k, weightP);
    const double dface =
        (weightP * settings.d[i][j][k] + weightN * settings.d[i + 1][j][k]) / momrelax;
    // The last cross-section of a block (its side is imposed) has no continuation along i: its
    // gradient is one-sided like that of the last cell of the grid.
    const bool forwardP = i == 2 || pressure_flag_i(i, j, k) == 1;
    const bool backwardN =
        i == xnumber - 1 || pressure_flag_i(i + 1, j, k) == -1 || mbsectionflag[i + 1] == 1;
    // The cell behind P: across a block joint the side cell a seam cell touches. Its pressure
    // enters P's central gradient and N's backward one (N beside a box or wall after it).
    const ColumnIndex behind = cell_behind_i(i, j);
    double stencil[4] = {p[behind.i][behind.j][k], p[i][j][k], p[i + 1][j][k], p[i + 2][j][k]};
    if (settings.levelhead) {
        stencil[0] = level_pressure(settings, behind.i, behind.j);
        for (int n = 1; n < 4; n++) {
            stencil[n] = level_pressure(settings, i - 1 + n, j);
        }
    }
    const double gradient = face_gradient(stencil[0], stencil[1], stencil[2], stencil[3], forwardP,
                                          backwardN, weightP, settings.plainaverage);
    return rhiechow_flux(areai[i][j][k], unormal, dface, gradient, stencil[2] - stencil[1],
                         settings.damping);
}

// Interior j-face between (i,j,k) and (i,j+1,k), 2 <= j <= ynumber-1.
double interior_jface(const FluxSettings& settings, int i, int j, int k) {
    double*** p = pressure;
    const double weightP = jface_weight(i, j, k);
    const double weightN = 1.0 - weightP;
    const double unormal = jface_velocity(i, j, k, weightP) +
                           carried_damping(settings, 1, i, j, k, i, j + 1, k, weightP);
    const double dface =
        (weightP * settings.d[i][j][k] + weightN * settings.d[i][j + 1][k]) / momrelax;
    const bool forwardP = j == 2 || pressure_flag_j(i, j, k) == 1;
    const bool backwardN = j == ynumber - 1 || pressure_flag_j(i, j + 1, k) == -1;
    double stencil[4] = {p[i][j - 1][k], p[i][j][k], p[i][j + 1][k], p[i][j + 2][k]};
    if (settings.levelhead) {
        for (int n = 0; n < 4; n++) {
            stencil[n] = level_pressure(settings, i, j - 1 + n);
        }
    }
    const double gradient = face_gradient(stencil[0], stencil[1], stencil[2], stencil[3], forwardP,
                                          backwardN, weightP, settings.plainaverage);
    return rhiechow_flux(areaj[i][j][k], unormal, dface, gradient, stencil[2] - stencil[1],
                         settings.damping);
}

// Under the water-level update of F 36 = 1, and with the surface moved from the full pressure
// of F 36 = 3, the w equation carries the weight of the water and
// the pressure is the full pressure, hydrostatic part included; the weight balances that part
// cell by cell. The damping term must then act on the departure from the hydrostatic pressure
// only: the cell gradients and the jump across the face are taken in steps of the grid index,
// and on a vertically stretched grid those of a hydrostatic column differ by rho g times the
// change of the cell heights, which would drive a vertical flux through every face of a water
// body at rest (of the order of the whole discharge on the bundled channel). The pressures of
// the four cells of the stencil are therefore counted from the hydrostatic line through cell k,
// with the centre distances of the weight term. A constant shift of the pressures changes
// nothing.
void hydrostatic_departure(const double* h, int k, double* departure) {
    constexpr double SPECIFIC_WEIGHT = WATER_DENSITY * GRAVITY;
    const double above1 = h[k] + h[k + 1];
    const double above2 = above1 + h[k + 1] + h[k + 2];
    departure[0] -= SPECIFIC_WEIGHT * (h[k - 1] + h[k]);
    departure[2] += SPECIFIC_WEIGHT * above1;
    departure[3] += SPECIFIC_WEIGHT * above2;
}

// Interior k-face between (i,j,k) and (i,j,k+1), 2 <= k <= znumber-1.
double interior_kface(const FluxSettings& settings, int i, int j, int k) {
    double p[4] = {pressure[i][j][k - 1], pressure[i][j][k], pressure[i][j][k + 1],
                   pressure[i][j][k + 2]};
    if (settings.weight) {
        hydrostatic_departure(halfdz[i][j], k, p);
    }
    const double weightP = kface_weight(i, j, k);
    const double weightN = 1.0 - weightP;
    const double unormal = kface_velocity(i, j, k, weightP) +
                           carried_damping(settings, 2, i, j, k, i, j, k + 1, weightP);
    const double dface =
        (weightP * settings.d[i][j][k] + weightN * settings.d[i][j][k + 1]) / momrelax;
    const bool forwardP = k == 2 || pressure_flag_k(i, j, k) == 1;
    const bool backwardN = k == znumber - 1 || pressure_flag_k(i, j, k + 1) == -1;
    const double gradient =
        face_gradient(p[0], p[1], p[2], p[3], forwardP, backwardN, weightP, settings.plainaverage);
    return rhiechow_flux(areak[i][j][k], unormal, dface, gradient, p[2] - p[1], settings.damping);
}

// Flux of a given face velocity (u, v) through an i- or j-face, no pressure term: the
// boundary faces with the ghost cell's velocity, and the harmonic variants.
double velocity_flux(double area, const double* normal, double u, double v) {
    return WATER_DENSITY * area * (u * normal[0] + v * normal[1]);
}

// Harmonic mean of two face-neighbour velocities. It follows the smaller of two values of one
// sign, which keeps a thin film from being fed by a deep neighbour; of two values of opposite
// sign (a stagnation line across the face) it gives no flow instead of dividing by their sum.
double harmonic(double a, double b) {
    return a * b > 0.0 ? 2.0 * a * b / (a + b) : 0.0;
}

// A face is shallow when the mean water depth of its grid line (m) is below 2 % of the
// distance between the two cell centres across it.
bool shallow_face(double depth, double halfP, double halfN) {
    return depth / (halfP + halfN) < 0.02;
}

// Water depth (surface level minus the lowest grid level) at grid line (i, j), m.
double line_depth(int i, int j) {
    return zc[i][j][znumber] - zc[i][j][1];
}

// Harmonic face velocities without pressure term on the i- and j-faces (F 113 = 1), or on
// the shallow faces only (F 113 = 2 or 10): in a thin film the damping term of a face would
// exceed the flow it corrects.
void harmonic_faces(int istart, int iend, bool shallowonly) {
    const int last = std::min(iend, xnumber - 1);
    for (int i = istart; i <= last; i++) {
        for (int j = 2; j <= ynumber; j++) {
            if (shallowonly) {
                const double depth = 0.5 * (line_depth(i, j - 1) + line_depth(i, j));
                if (!shallow_face(depth, halfdx[i][j][0], halfdx[i + 1][j][0])) {
                    continue;
                }
            }
            for (int k = 2; k <= znumber; k++) {
                const double u = harmonic(xvel[i][j][k], xvel[i + 1][j][k]);
                const double v = harmonic(yvel[i][j][k], yvel[i + 1][j][k]);
                flow1[i][j][k] = velocity_flux(areai[i][j][k], normi[i][j], u, v);
            }
        }
    }
    for (int i = istart; i <= iend; i++) {
        for (int j = 2; j <= ynumber - 1; j++) {
            if (shallowonly) {
                const double depth = 0.5 * (line_depth(i - 1, j) + line_depth(i, j));
                if (!shallow_face(depth, halfdy[i][j][0], halfdy[i][j + 1][0])) {
                    continue;
                }
            }
            for (int k = 2; k <= znumber; k++) {
                const double u = harmonic(xvel[i][j][k], xvel[i][j + 1][k]);
                const double v = harmonic(yvel[i][j][k], yvel[i][j + 1][k]);
                flow2[i][j][k] = velocity_flux(areaj[i][j][k], normj[i][j], u, v);
            }
        }
    }
}

// Damping factor of a face column whose bed level (level 0) lies above the lowest grid level
// (level 1): (height of the bed above it / column depth)^5, at most 1.
double bed_damping(double bed, double lowest, double halfdepth) {
    if (!(bed > lowest)) {
        return 1.0;
    }
    const double ratio = std::min(1.0, (bed - lowest) / (2.0 * halfdepth));
    return std::pow(ratio, 5);
}

// F 113 = 3: the i- and j-face fluxes of every column are scaled by bed_damping.
void damped_faces(int istart, int iend) {
    const int last = std::min(iend, xnumber - 1);
    for (int i = istart; i <= last; i++) {
        for (int j = 2; j <= ynumber; j++) {
            const double bed = 0.5 * (zc[i][j - 1][0] + zc[i][j][0]);
            const double lowest = 0.5 * (zc[i][j - 1][1] + zc[i][j][1]);
            const double factor = bed_damping(bed, lowest, halfdz[i][j][0]);
            for (int k = 2; k <= znumber; k++) {
                flow1[i][j][k] *= factor;
            }
        }
    }
    for (int i = istart; i <= iend; i++) {
        for (int j = 2; j <= ynumber - 1; j++) {
            const double bed = 0.5 * (zc[i - 1][j][0] + zc[i][j][0]);
            const double lowest = 0.5 * (zc[i - 1][j][1] + zc[i][j][1]);
            const double factor = bed_damping(bed, lowest, halfdz[i][j][0]);
            for (int k = 2; k <= znumber; k++) {
                flow2[i][j][k] *= factor;
            }
        }
    }
}

// The faces next to the inflow and outflow take the flux of their inner neighbours (third
// value of F 174 = 2), which keeps a poorly resolved boundary profile from disturbing the first
// cells: face X-1 takes the flux of face X-2, then face 2 that of face 3 (on a grid of three
// cross-sections of cells, face 3 is face X-1 and passes on the flux of face 2 it has just
// taken). The inner neighbour may belong to another chunk, so the chunk that owns an end face
// evaluates the neighbour's interior formula itself, the same arithmetic that the neighbour's
// chunk runs, instead of reading a face that may not be written yet.
void copy_end_faces(const FluxSettings& settings, int istart, int iend) {
    const int X = xnumber;
    const int outflowsource = X - 2;
    const int inflowsource = X - 1 == 3 ? outflowsource : 3;
    if (owns_iface(X - 1, istart, iend)) {
        for (int j = 2; j <= ynumber; j++) {
            for (int k = 2; k <= znumber; k++) {
                flow1[X - 1][j][k] = interior_iface(settings, outflowsource, j, k);
            }
        }
    }
    if (owns_iface(2, istart, iend)) {
        for (int j = 2; j <= ynumber; j++) {
            for (int k = 2; k <= znumber; k++) {
                flow1[2][j][k] = interior_iface(settings, inflowsource, j, k);
            }
        }
    }
}

// Every face of the chunk istart..iend. With wholegrid the wall and blocked-box closures run
// in their place; the chunk form leaves them to rhiechow_closure after its parallel region.
// Each chunk writes only the faces it owns, so no barrier is needed.
void rhiechow_faces(int istart, int iend, bool wholegrid) {
    const int X = xnumber;
    const int Y = ynumber;
    const int Z = znumber;
    const FluxSettings settings = flux_settings();
    const bool holdsfirst = istart <= 2 && 2 <= iend;
    const bool holdslast = istart <= X && X <= iend;

    const int lastiface = std::min(iend, X - 1);
    for (int i = istart; i <= lastiface; i++) {
        for (int j = 2; j <= Y; j++) {
            for (int k = 2; k <= Z; k++) {
                flow1[i][j][k] = interior_iface(settings, i, j, k);
            }
        }
    }
    if (holdsfirst) {
        for (int j = 2; j <= Y; j++) {
            for (int k = 2; k <= Z; k++) {
                flow1[1][j][k] =
                    velocity_flux(areai[1][j][k], normi[1][j], xvel[1][j][k], yvel[1][j][k]);
            }
        }
    }
    if (holdslast) {
        for (int j = 2; j <= Y; j++) {
            for (int k = 2; k <= Z; k++) {
                flow1[X][j][k] = velocity_flux(areai[X][j][k], normi[X][j], xvel[X + 1][j][k],
                                               yvel[X + 1][j][k]);
            }
        }
    }
    if (F174c == 2 && !settings.plainaverage) {
        copy_end_faces(settings, istart, iend);
    }

    for (int i = istart; i <= iend; i++) {
        for (int j = 2; j <= Y - 1; j++) {
            for (int k = 2; k <= Z; k++) {
                flow2[i][j][k] = interior_jface(settings, i, j, k);
            }
        }
        for (int k = 2; k <= Z; k++) {
            flow2[i][1][k] =
                velocity_flux(areaj[i][1][k], normj[i][1], xvel[i][1][k], yvel[i][1][k]);
            flow2[i][Y][k] =
                velocity_flux(areaj[i][Y][k], normj[i][Y], xvel[i][Y + 1][k], yvel[i][Y + 1][k]);
        }
    }

    for (int i = istart; i <= iend; i++) {
        for (int j = 2; j <= Y; j++) {
            for (int k = 2; k <= Z - 1; k++) {
                flow3[i][j][k] = interior_kface(settings, i, j, k);
            }
            const double* bed = normk[i][j][1];
            const double* surface = normk[i][j][Z];
            flow3[i][j][1] =
                WATER_DENSITY * areak[i][j][1] *
                (xvel[i][j][1] * bed[0] + yvel[i][j][1] * bed[1] + zvel[i][j][1] * bed[2]);
            flow3[i][j][Z] = WATER_DENSITY * areak[i][j][Z] *
                             (xvel[i][j][Z + 1] * surface[0] + yvel[i][j][Z + 1] * surface[1] +
                              zvel[i][j][Z + 1] * surface[2]);
            // A rigid lid: no water crosses the surface.
            if (surface_by_continuity()) {
                flow3[i][j][Z] = 0.0;
            }
        }
    }

    if (MBNo > 0) {
        seam_fluxes(settings, istart, iend, 2, Z);
    }

    if (rhiechowvariant == 1) {
        harmonic_faces(istart, iend, false);
    } else if (rhiechowvariant == 2 || rhiechowvariant == 10) {
        harmonic_faces(istart, iend, true);
    }

    if (wholegrid) {
        close_wall_faces(istart, iend);
        close_outblock_faces();
        close_dry_columns();
    }

    if (rhiechowvariant == 3) {
        damped_faces(istart, iend);
    }
}

struct CellIndex {
    int i;
    int j;
};

// Flux through a face whose two cells do not lie on one grid line (a seam), from the cell
// gradients given: P the lower and N the upper cell in the face's direction, halfP and halfN
// their half lengths towards the face.
double linked_face(const FluxSettings& settings, int k, CellIndex P, CellIndex N, double halfP,
                   double halfN, double area, const double* normal, double gradientP,
                   double gradientN) {
    const double weightP = face_weight(halfP, halfN);
    const double weightN = 1.0 - weightP;
    const double unormal = (weightP * xvel[P.i][P.j][k] + weightN * xvel[N.i][N.j][k]) * normal[0] +
                           (weightP * yvel[P.i][P.j][k] + weightN * yvel[N.i][N.j][k]) * normal[1];
    const double dface =
        (weightP * settings.d[P.i][P.j][k] + weightN * settings.d[N.i][N.j][k]) / momrelax;
    const double gradient = weightP * gradientP + weightN * gradientN;
    return rhiechow_flux(area, unormal, dface, gradient,
                         driving_pressure(settings, N.i, N.j, k) -
                             driving_pressure(settings, P.i, P.j, k),
                         settings.damping);
}

} // namespace

void seam_fluxes(const FluxSettings& settings, int istart, int iend, int kfirst, int klast) {
    const int X = xnumber;
    const int Y = ynumber;
    // The pressure that drives the water, the bed level added under the columns of a level
    // moved by continuity as at the faces inside a block.
    const auto p = [&settings](int pi, int pj, int pk) {
        return driving_pressure(settings, pi, pj, pk);
    };
    // Every chunk walks all links in the order of the cross-sections, so that a face written
    // by two links takes the later one, and writes the faces it owns: the j-faces of its own
    // cross-sections. The upper i-face of a seam cell lies on the grid line of the seam cell's
    // block: the interior face formula gives it, with the side cell across the joint as the
    // cell behind the seam cell (cell_behind_i) and the flags of a box or wall beside it.
    for (int i = 2; i <= X; i++) {
        const bool owni = istart <= i && i <= iend;
        // Right side: the seam cell S lies beyond side j = 2 of cross-section i; S and the
        // cells (i,2), (i,3) form the grid line across the seam.
        int s1 = 0;
        int jj1 = 0;
        if (link_cell(Pj1MB[i], s1, jj1)) {
            const CellIndex S{s1, jj1};
            for (int k = kfirst; k <= klast; k++) {
                const double pS = p(s1, jj1, k);
                if (owni) {
                    flow2[i][2][k] =
                        linked_face(settings, k, {i, 2}, {i, 3}, halfdy[i][2][k], halfdy[i][3][k],
                                    areaj[i][2][k], normj[i][2], 0.5 * (p(i, 3, k) - pS),
                                    0.5 * (p(i, 4, k) - p(i, 2, k)));
                    flow2[i][1][k] = linked_face(settings, k, S, {i, 2}, halfdx[s1][jj1][k],
                                                 halfdy[i][2][k], areaj[i][1][k], normj[i][1],
                                                 0.5 * (p(i, 2, k) - p(s1 + 1, jj1, k)),
                                                 0.5 * (p(i, 3, k) - pS));
                }
            }
        }
        // Left side: S lies beyond side j = Y; (i,Y-1), (i,Y) and S form the line.
        int s2 = 0;
        int jj2 = 0;
        if (link_cell(Pj2MB[i], s2, jj2)) {
            const CellIndex S{s2, jj2};
            for (int k = kfirst; k <= klast; k++) {
                const double pS = p(s2, jj2, k);
                if (owni) {
                    flow2[i][Y - 1][k] = linked_face(
                        settings, k, {i, Y - 1}, {i, Y}, halfdy[i][Y - 1][k], halfdy[i][Y][k],
                        areaj[i][Y - 1][k], normj[i][Y - 1], 0.5 * (p(i, Y, k) - p(i, Y - 2, k)),
                        0.5 * (pS - p(i, Y - 1, k)));
                    flow2[i][Y][k] =
                        linked_face(settings, k, {i, Y}, S, halfdy[i][Y][k], halfdx[s2][jj2][k],
                                    areaj[i][Y][k], normj[i][Y], 0.5 * (pS - p(i, Y - 1, k)),
                                    0.5 * (p(s2 + 1, jj2, k) - p(i, Y, k)));
                }
            }
        }
    }
    // The i-face after the last cross-section of a block is the block's side: its flux is
    // imposed, whatever the velocities say.
    if (mbsidevalues == nullptr) {
        return;
    }
    for (int b = 1; b <= MBNo; b++) {
        const int m = MBfirst[b];
        if (m < 1 || m > X || !owns_iface(m, istart, iend)) {
            continue;
        }
        for (int j = 2; j <= Y; j++) {
            for (int k = kfirst; k <= klast; k++) {
                flow1[m][j][k] = mbsidevalues[b][0][j][k];
            }
        }
    }
}

void close_wall_faces(int istart, int iend) {
    const int X = xnumber;
    const int Y = ynumber;
    const int Z = znumber;
    // i-faces: face m is the upper face of cell m and the lower face of cell m+1.
    for (int m = 1; m <= X; m++) {
        if (!owns_iface(m, istart, iend)) {
            continue;
        }
        for (int j = 2; j <= Y; j++) {
            for (int k = 2; k <= Z; k++) {
                if ((m <= X - 1 && wallflagi[m + 1][j][k] == 1) ||
                    (m >= 2 && wallflagi[m][j][k] == -1)) {
                    flow1[m][j][k] = 0.0;
                }
            }
        }
    }
    for (int i = istart; i <= iend; i++) {
        for (int j = 2; j <= Y; j++) {
            for (int k = 2; k <= Z; k++) {
                if (wallflagj[i][j][k] == 1) {
                    flow2[i][j - 1][k] = 0.0;
                } else if (wallflagj[i][j][k] == -1) {
                    flow2[i][j][k] = 0.0;
                }
                if (wallflagk[i][j][k] == 1) {
                    flow3[i][j][k - 1] = 0.0;
                } else if (wallflagk[i][j][k] == -1) {
                    flow3[i][j][k] = 0.0;
                }
            }
        }
    }
}

void close_outblock_faces() {
    for_each_outblock_cell(close_cell_faces);
}

// The faces of a dry column are closed here, before the p' coefficients, and not only after
// the correction: a correction that still saw them open would balance its neighbours with
// water through them, which the closure after the correction then takes away again (a third
// of the discharge lost beside a rectangle over a third of the width).
void close_dry_columns() {
    for (int i = 2; i <= xnumber; i++) {
        for (int j = 2; j <= ynumber; j++) {
            if (!dry_column(i, j)) {
                continue;
            }
            for (int k = 2; k <= znumber; k++) {
                close_cell_faces(i, j, k);
            }
        }
    }
}

// Serial twin over the whole grid, with the end-face copy and the closures in their place.
void rhiechow() {
    rhiechow_faces(2, xnumber, true);
}

// Chunk kernel: the faces that the chunk owns, the end-face copy of F 174 included. Wall and
// box closures follow the parallel region (rhiechow_closure).
void rhiechowOpenMP(int istart, int iend) {
    rhiechow_faces(istart, iend, false);
}

// The wall faces in chunks again (each chunk closes only the faces it owns, after every chunk
// has written its fluxes); the few box faces serially.
void rhiechow_closure() {
    run_chunks(close_wall_faces);
    close_outblock_faces();
    close_dry_columns();
}

// The velocity of a face of area A from its mass flux, minus the mean of its two cells: the
// damping the face carries. A face without area carries none.
namespace {
double face_damping(double flux, double area, double mean) {
    return area > 0.0 ? flux / (WATER_DENSITY * area) - mean : 0.0;
}
} // namespace

void face_damping_level(int istart, int iend, double*** iface, double*** jface, double*** kface) {
    const int lastiface = std::min(iend, xnumber - 1);
    for (int i = istart; i <= lastiface; i++) {
        for (int j = 2; j <= ynumber; j++) {
            for (int k = 2; k <= znumber; k++) {
                const double mean = iface_velocity(i, j, k, iface_weight(i, j, k));
                iface[i][j][k] = face_damping(flow1[i][j][k], areai[i][j][k], mean);
            }
        }
    }
    for (int i = istart; i <= iend; i++) {
        for (int j = 2; j <= ynumber - 1; j++) {
            for (int k = 2; k <= znumber; k++) {
                const double mean = jface_velocity(i, j, k, jface_weight(i, j, k));
                jface[i][j][k] = face_damping(flow2[i][j][k], areaj[i][j][k], mean);
            }
        }
        for (int j = 2; j <= ynumber; j++) {
            for (int k = 2; k <= znumber - 1; k++) {
                const double mean = kface_velocity(i, j, k, kface_weight(i, j, k));
                kface[i][j][k] = face_damping(flow3[i][j][k], areak[i][j][k], mean);
            }
        }
    }
}
