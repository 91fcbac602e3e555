// Source terms of the turbulence models in the transport equations of the turbulent kinetic
// energy k (equation 5) and of its dissipation epsilon, or of omega for the k-omega models
// (equation 6).
//
// Production of k by the mean strain (Rodi 1980): P = nu_t S^2 with S^2 = 2 S_ij S_ij, 1/s2.
// In mass form over a cell of volume V it is eddyvisc * strainterm, with eddyvisc = rho nu_t
// (kg/m/s) the diffusivity of the equation being assembled and strainterm = S^2 V (m3/s2).
// The velocity gradients are volume integrals over the cell: for each direction the value
// interpolated linearly to the upper face minus that at the lower face, times the area vector
// of the cell's upper face (Gauss's theorem on a cell whose opposite faces are alike). The
// linear interpolation reproduces a linear velocity profile exactly, so a uniform shear gives
// the exact production away from the boundaries.
//
// The sink of the equation is linearised into the centre coefficient (Patankar 1980): it is
// proportional to the variable itself, so the term rho V eps (k equation) enters wap as
// rho V eps / k, which keeps the discrete equation diagonally dominant. The constants carry
// the density (mass form):
//   k-epsilon (models 0, 8; Launder and Spalding 1974): C1 = 1.44, C2 = 1.92, sigma_eps = 1.3;
//     with eddyvisc of the epsilon equation divided by 1.3, C1 / (1/1.3) = 1.872.
//   RNG k-epsilon (model 1; Yakhot et al. 1992): C1 = 1.42, C2* = 1.68 + c_mu eta^3
//     (1 - eta/4.38) / (1 + 0.012 eta^3), eta = S k / eps; the diffusivity carries 1/0.719.
//   Near-bed damped k-epsilon (model 9): the epsilon sink times the low-Reynolds function
//     f = (1 - 0.3 exp(-(Rt/6.5)^2)) (1 - exp(-y+/6))^2 of the bed cell's flow.
//   One-equation model (model 14): the eddy-viscosity transport model of Spalart and Allmaras
//     (1994) in its high-Reynolds-number form (f_v1 = 1, S~ = S, no trip terms), for nu in
//     m2/s held in kinen:
//       D nu / Dt = c_b1 S nu - c_w1 f_w (nu / d)^2 + (1 / sigma) [div((nu_lam + nu) grad nu)
//                   + c_b2 |grad nu|^2],
//     c_b1 = 0.1355, c_b2 = 0.622, sigma = 2/3 (the diffusion factor 1.5 of the schemes),
//     c_w1 = c_b1 / kappa^2 + (1 + c_b2) / sigma, f_w(r) with r = nu / (S kappa^2 d^2),
//     c_w2 = 0.3, c_w3 = 2, and d the distance to the nearest wall. S is the strain
//     rate of the production step, sqrt(S^2 V / V). In the log layer nu = kappa u* d, r = 1
//     and the four terms balance; the destruction, linear in nu, goes into wap. Without it in
//     every cell the variable has no sink away from the wall and grows without bound.
//   k-omega (models 15, 16; Wilcox 1998): beta* = c_mu with the cross-diffusion function f_beta*
//     in the k equation; alpha = 0.52 and beta = 0.072 with the vortex-stretching function
//     f_beta in the omega equation.
// Optional production in a bed roughness layer (F 189 = 7, 9, 10) is added to the production.
//
// turb3dOpenMP assembles the cross-sections istart..iend; turb3d is the same kernel over the
// whole grid. On a grid of linked blocks the production across the side joints is recomputed
// once the production of every cross-section exists: it reads and writes cells of any
// cross-section (a side cell of the main block, the seam cell of the side block, the last
// cross-section before a side block), so one thread of the team does it for the whole grid
// between two barriers, and chunked and serial runs give the same numbers to the bit.
#include "turbulence/turbulence.h"
#include "turbulence/wall_laws.h"

#include "common/arrays.h"
#include "common/constants.h"
#include "common/control.h"
#include "common/equation.h"
#include "common/grid.h"
#include "common/log.h"
#include "common/runstate.h"
#include "equations/facecoupling.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// Guard added to k, epsilon and omega where they divide, and to a roughness height.
constexpr double TURB_GUARD = 1.0e-20;
constexpr double ROUGHNESS_GUARD = 1.0e-30;

// Component of stresscomp that carries the production of k supplied by the stress plug-in,
// used when F 207 asks for 23 components.
constexpr int STRESS_PRODUCTION = 22;
constexpr int STRESS_PRODUCTION_COUNT = 23;

// Upper limit of the strain parameter eta of the RNG model: eta^7 stays far from overflow.
constexpr double ETA_LIMIT = 1.0e30;

// Coefficient alpha of the realizability bound on the turbulent time scale (Durbin 1996),
// T <= alpha / (sqrt(6) c_mu |S|) with |S|^2 = S_ij S_ij, which is alpha / (sqrt(3) c_mu S) in
// the S^2 = 2 S_ij S_ij of the production. alpha = 1 is the realizability limit itself: no
// normal stress 2/3 k - 2 nu_t S_ii turns negative under any strain. 0.6 is the value of Medic
// and Durbin (2002), and with the constants of the standard model it is sqrt(3 c_mu C2 / C1),
// so the bound sits at S k / epsilon = sqrt(C2 / (C1 c_mu)) = 3.85: exactly where the
// production of epsilon, C1 P epsilon / k, starts to outgrow its sink C2 epsilon^2 / k, i.e.
// where epsilon could no longer catch up with k by itself. It lies 15 % above the equilibrium
// 1 / sqrt(c_mu) = 3.33 of a log layer, which the bound so leaves alone.
constexpr double TIME_SCALE_ALPHA = 0.6;

// The production of k is taken from the stress plug-in only when F 207 asks for it and the
// array holds that component; otherwise it is computed from the mean strain.
bool production_from_stresses() {
    if (nstress != STRESS_PRODUCTION_COUNT || stresscomp == nullptr) {
        return false;
    }
    const std::vector<std::size_t> extents = field_extents(&stresscomp);
    return !extents.empty() && extents[0] > static_cast<std::size_t>(STRESS_PRODUCTION);
}

struct Velocity {
    double u, v, w;
};

Velocity velocity_at(int i, int j, int k) {
    return {xvel[i][j][k], yvel[i][j][k], zvel[i][j][k]};
}

// The six neighbours of a cell for the face interpolation (i-1, i+1, j-1, j+1, k-1, k+1) and
// the weight of each: the share of the cell's half length in the distance between the two
// centres, so that w_nb f_nb + (1 - w_nb) f_P is the value at the face between them.
struct FaceStencil {
    Velocity neighbour[6];
    double weight[6];
};

double face_weight(double hcell, double hneighbour) {
    return hcell / (hcell + hneighbour);
}

// A frictionless wall (F 15 12 to 20) exerts no shear: the velocity has no gradient across it,
// so the value at the wall face is the cell's own and a wall cell's strain is that of the flow
// along the wall. The bed under the lowest cell counts whether its face is flagged or not.
// Taken from the cell across (a wall's ghost at rest), the gradient made the bed and bank
// cells of plug flow see their whole velocity vanish within half a cell and produce k from it.
void frictionless_faces(int i, int j, int k, FaceStencil& s) {
    const Velocity P = velocity_at(i, j, k);
    int*** flags[3] = {wallflagi, wallflagj, wallflagk};
    for (int d = WALL_I; d <= WALL_K; d++) {
        const WallSides sides = wall_sides(i, j, k, d, flags[d][i][j][k]);
        if (sides.low || (d == WALL_K && k == 2)) {
            s.neighbour[2 * d] = P;
        }
        if (sides.high) {
            s.neighbour[2 * d + 1] = P;
        }
    }
}

// A blocked box holds no velocity of the water. Across a face of it on which no wall is laid
// (the top and bottom of a box of type 1, every face of one of type 0) nothing passes and no
// wall law acts: the momentum equations couple no shear through it (cut_wall_couplings), so
// the face is frictionless and the value there is the cell's own, as at a frictionless wall.
// Taken from the box's velocity of 0, the strain of the cells over a sill or under a gate
// saw their velocity vanish within half a cell and produced k that nothing drained.
void open_box_faces(int i, int j, int k, FaceStencil& s) {
    if (celltype == nullptr || box_cell(i, j, k)) {
        return;
    }
    const Velocity P = velocity_at(i, j, k);
    const int step[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    int*** flags[3] = {wallflagi, wallflagj, wallflagk};
    for (int d = WALL_I; d <= WALL_K; d++) {
        const WallSides sides = wall_sides(i, j, k, d, flags[d][i][j][k]);
        const int* e = step[d];
        if (!sides.low && box_cell(i - e[0], j - e[1], k - e[2])) {
            s.neighbour[2 * d] = P;
        }
        if (!sides.high && box_cell(i + e[0], j + e[1], k + e[2])) {
            s.neighbour[2 * d + 1] = P;
        }
    }
}

FaceStencil face_stencil(int i, int j, int k) {
    FaceStencil s;
    s.neighbour[0] = velocity_at(i - 1, j, k);
    s.neighbour[1] = velocity_at(i + 1, j, k);
    s.neighbour[2] = velocity_at(i, j - 1, k);
    s.neighbour[3] = velocity_at(i, j + 1, k);
    s.neighbour[4] = velocity_at(i, j, k - 1);
    s.neighbour[5] = velocity_at(i, j, k + 1);
    const double hx = halfdx[i][j][k];
    const double hy = halfdy[i][j][k];
    const double hz = halfdz[i][j][k];
    s.weight[0] = face_weight(hx, halfdx[i - 1][j][k]);
    s.weight[1] = face_weight(hx, halfdx[i + 1][j][k]);
    s.weight[2] = face_weight(hy, halfdy[i][j - 1][k]);
    s.weight[3] = face_weight(hy, halfdy[i][j + 1][k]);
    s.weight[4] = face_weight(hz, halfdz[i][j][k - 1]);
    s.weight[5] = face_weight(hz, halfdz[i][j][k + 1]);
    if (frictionless_walls()) {
        frictionless_faces(i, j, k, s);
    }
    open_box_faces(i, j, k, s);
    return s;
}

// Area vectors A n (m2) of the cell's upper faces: the i-face and the j-face (horizontal
// normals) and the k-face.
struct AreaVectors {
    double ix, iy, jx, jy, kx, ky, kz;
};

AreaVectors area_vectors(int i, int j, int k) {
    return {areai[i][j][k] * normi[i][j][0],    areai[i][j][k] * normi[i][j][1],
            areaj[i][j][k] * normj[i][j][0],    areaj[i][j][k] * normj[i][j][1],
            areak[i][j][k] * normk[i][j][k][0], areak[i][j][k] * normk[i][j][k][1],
            areak[i][j][k] * normk[i][j][k][2]};
}

// Twice the squared strain-rate invariant times the squared volume, 2 S_ij S_ij V^2 (m6/s2),
// from the face interpolations of the stencil and the area vectors of the cell's upper faces.
double strain_bracket(int i, int j, int k, const FaceStencil& s) {
    const Velocity P = velocity_at(i, j, k);
    // Upper-face value minus lower-face value along direction d (0 i, 1 j, 2 k).
    auto difference = [&s](int d, double fP, double Velocity::*c) {
        const double wm = s.weight[2 * d];
        const double wp = s.weight[2 * d + 1];
        return wp * (s.neighbour[2 * d + 1].*c) - wm * (s.neighbour[2 * d].*c) + (wm - wp) * fP;
    };
    const AreaVectors A = area_vectors(i, j, k);

    // Volume-integrated gradient components of one velocity component (m3/s).
    struct Gradient {
        double x, y, z;
    };
    auto gradient = [&](double fP, double Velocity::*c) {
        const double di = difference(0, fP, c);
        const double dj = difference(1, fP, c);
        const double dk = difference(2, fP, c);
        return Gradient{di * A.ix + dj * A.jx + dk * A.kx, di * A.iy + dj * A.jy + dk * A.ky,
                        dk * A.kz};
    };
    const Gradient gu = gradient(P.u, &Velocity::u);
    const Gradient gv = gradient(P.v, &Velocity::v);
    const Gradient gw = gradient(P.w, &Velocity::w);
    const double shearxy = gu.y + gv.x;
    const double shearxz = gu.z + gw.x;
    const double shearyz = gv.z + gw.y;
    return 2.0 * (gu.x * gu.x + gv.y * gv.y + gw.z * gw.z) + shearxy * shearxy + shearxz * shearxz +
           shearyz * shearyz;
}

// Production of k (or of the dissipation variable before its model factors) by the mean
// strain, or as the stress plug-in supplies it.
void strain_production(int istart, int iend) {
    if (production_from_stresses()) {
        double*** supplied = stresscomp[STRESS_PRODUCTION];
        for (int i = istart; i <= iend; i++) {
            for (int j = 2; j <= ynumber; j++) {
                for (int k = 2; k <= znumber; k++) {
                    source[i][j][k] = supplied[i][j][k];
                }
            }
        }
        return;
    }
    for (int i = istart; i <= iend; i++) {
        for (int j = 2; j <= ynumber; j++) {
            for (int k = 2; k <= znumber; k++) {
                const double strain = strain_bracket(i, j, k, face_stencil(i, j, k)) /
                                      volume[i][j][k]; // S^2 V, m3/s2
                strainterm[i][j][k] = strain;
                source[i][j][k] = eddyvisc[i][j][k] * strain;
            }
        }
    }
}

bool linked_cell(const int* link, int& li, int& lj) {
    li = link[0];
    lj = link[1];
    // The joint table comes from W 3 of the control file: only interior cells can be linked.
    return li != 0 && li >= 2 && li <= xnumber && lj >= 2 && lj <= ynumber;
}

// The stencil of a cell with its neighbours across the side joints of linked blocks. Across a
// side joint the side cell P of the main block and the linked cell L of the side block are each
// other's neighbours: P's neighbour across its side (j-1 at j = 2, j+1 at j = ynumber) and L's
// neighbour upstream (i-1) are replaced by the other cell, with the weights of the half lengths
// that face each other. A cell without a link keeps its own stencil.
FaceStencil joint_stencil(int i, int j, int k) {
    FaceStencil s = face_stencil(i, j, k);
    if (MBNo <= 0) {
        return s;
    }
    int li = 0;
    int lj = 0;
    const double hy = halfdy[i][j][k];
    if (j == 2 && linked_cell(Pj1MB[i], li, lj)) {
        s.neighbour[2] = velocity_at(li, lj, k);
        s.weight[2] = face_weight(hy, halfdx[li][lj][k]);
    }
    if (j == ynumber && linked_cell(Pj2MB[i], li, lj)) {
        s.neighbour[3] = velocity_at(li, lj, k);
        s.weight[3] = face_weight(hy, halfdx[li][lj][k]);
    }
    if (linked_cell(Pi1MB[i][j], li, lj)) {
        s.neighbour[0] = velocity_at(li, lj, k);
        s.weight[0] = face_weight(halfdx[i][j][k], halfdy[li][lj][k]);
    }
    return s;
}

// The cross-section whose strain cross-section i takes: the last one before a side block has
// the seam cells of that block for downstream neighbours, which are no continuation of its
// flow, and takes the strain of the one before it.
int strain_section(int i) {
    for (int b = 1; b <= MBNo; b++) {
        if (i == MBfirst[b] && i >= 3 && i <= xnumber) {
            return strain_section(i - 1);
        }
    }
    return i;
}

// S^2 V (m3/s2) of a cell from its stencil across the joints, into strainterm, and its
// production, into source. The bound of the turbulent time scale and the local-strain
// viscosity of F 197 read strainterm: left at the strain of the cell's own stencil, it held a
// joint cell's velocity against a bank ghost at rest (a main-block side cell) or against the
// cell behind the seam, in another part of the river (a seam cell).
void joint_production(int i, int j, int k) {
    const double strain = strain_bracket(i, j, k, joint_stencil(i, j, k)) / volume[i][j][k];
    strainterm[i][j][k] = strain;
    source[i][j][k] = eddyvisc[i][j][k] * strain;
}

void joint_side(int i, int jside, const int* link) {
    int li = 0;
    int lj = 0;
    if (!linked_cell(link, li, lj)) {
        return;
    }
    for (int k = 2; k <= znumber; k++) {
        joint_production(i, jside, k);
        joint_production(li, lj, k);
    }
}

void joint_production_all() {
    for (int i = 2; i <= xnumber; i++) {
        joint_side(i, 2, Pj1MB[i]);
    }
    for (int i = 2; i <= xnumber; i++) {
        joint_side(i, ynumber, Pj2MB[i]);
    }
    // The last cross-section before each side block takes the production and the strain of
    // the one before it (strain_section).
    for (int b = 1; b <= MBNo; b++) {
        const int m = MBfirst[b];
        if (m < 3 || m > xnumber) {
            continue; // no interior cross-section before it to copy from
        }
        for (int j = 2; j <= ynumber; j++) {
            for (int k = 2; k <= znumber; k++) {
                source[m][j][k] = source[m - 1][j][k];
                strainterm[m][j][k] = strainterm[m - 1][j][k];
            }
        }
    }
}

// Production in the bed roughness layer (F 189 = 7, 9, 10): the wakes of the roughness
// elements produce turbulence in the cells whose centre lies below the roughness height ks.
// The bed cell itself is left to the wall law.
void roughness_production(int istart, int iend) {
    const int option = F189option;
    const double F = F189value;
    for (int i = istart; i <= iend; i++) {
        for (int j = 2; j <= ynumber; j++) {
            if (celltype[i][j][znumber + 1] == 0) {
                continue;
            }
            const double ks = roughness[i][j];
            const double A = planarea[i][j];
            double z = 2.0 * halfdz[i][j][2]; // top of the bed cell, m
            for (int k = 3; k <= znumber; k++) {
                const double h = halfdz[i][j][k];
                z += h; // centre of the cell above the bed
                if (ks > z) {
                    const double u = xvel[i][j][k];
                    const double v = yvel[i][j][k];
                    if (option == 7) {
                        const double shear = 0.5 * u / h;
                        const double phi = (1.0 - F) * z / (ks + ROUGHNESS_GUARD) + F;
                        source[i][j][k] +=
                            A * 2.0 * eddyvisc[i][j][k] * h * shear * shear * phi * (1.0 - phi);
                    } else {
                        const double coefficient = option == 9 ? 430.0 : 40.0;
                        const double s = std::fabs(u) + std::fabs(v);
                        source[i][j][k] += (1.0 - F) * std::sqrt(A) * h *
                                           (1.0 - z / (ks + ROUGHNESS_GUARD)) * 2.0 * coefficient *
                                           s * s * s;
                    }
                }
                z += h; // top of the cell
            }
        }
    }
}

[[noreturn]] void unknown_equation() {
    boogie_printf("Error in turbulence calc., Equation = %d\n", equation);
    noruk_exit(ExitStatus::internal);
}

// ---- k equation ----

// Sink rho V eps of the k-epsilon family, linear in k.
void kepsilon_sink(int istart, int iend, double productionfactor) {
    for (int i = istart; i <= iend; i++) {
        for (int j = 2; j <= ynumber; j++) {
            for (int k = 2; k <= znumber; k++) {
                wap[i][j][k] = WATER_DENSITY * volume[i][j][k] * epsilon[i][j][k] /
                               (kinen[i][j][k] + TURB_GUARD);
                source[i][j][k] *= productionfactor;
            }
        }
    }
}

// Constants of the one-equation model (Spalart and Allmaras 1994).
constexpr double SA_CB1 = 0.1355;
constexpr double SA_CB2 = 0.622;
constexpr double SA_SIGMA = 2.0 / 3.0;
constexpr double SA_CW2 = 0.3;
constexpr double SA_CW3_POW6 = 64.0; // c_w3^6 with c_w3 = 2
// Above r = 10 the function f_w has reached its limit 65^(1/6) to within 1e-5, and g^6 would
// overflow for much larger r.
constexpr double SA_R_LIMIT = 10.0;
// A wall distance below this is no distance (a cell of zero height), m.
constexpr double DISTANCE_GUARD = 1.0e-20;
// The distance that stands for a cell with no wall on any of its grid lines, m: its
// destruction vanishes.
constexpr double NO_WALL = 1.0e10;

// Distance from the centre of cell n of a grid line to the nearest wall face of the line (a
// cell whose flag is +1 has a wall on its lower face, -1 on its upper face), m; a line without
// walls gives none (infinity). half(m) is the half length of cell m along the line.
template <class Half, class Flag>
double distance_along_line(int n, int first, int last, Half half, Flag flag) {
    double nearest = std::numeric_limits<double>::infinity();
    double distance = half(n); // to the lower face of cell m
    for (int m = n; m >= first; m--) {
        if (flag(m) == 1) {
            nearest = distance;
            break;
        }
        if (m > first) {
            distance += 2.0 * half(m - 1);
        }
    }
    distance = half(n); // to the upper face of cell m
    for (int m = n; m <= last && distance < nearest; m++) {
        if (flag(m) == -1) {
            nearest = distance;
            break;
        }
        if (m < last) {
            distance += 2.0 * half(m + 1);
        }
    }
    return nearest;
}

// Distance of the centre of cell (i, j, k) from the nearest wall: bed, banks, the faces of
// blocked boxes and a conduit roof, along the three grid lines through the cell, m. The bed
// under the lowest cell counts whether its face is flagged or not.
double nearest_wall_distance(int i, int j, int k) {
    const double alongk = distance_along_line(
        k, 2, znumber, [&](int m) { return halfdz[i][j][m]; },
        [&](int m) { return m == 2 ? 1 : wallflagk[i][j][m]; }); // the bed under cell 2
    const double alongj = distance_along_line(
        j, 2, ynumber, [&](int m) { return halfdy[i][m][k]; },
        [&](int m) { return wallflagj[i][m][k]; });
    const double alongi = distance_along_line(
        i, 2, xnumber, [&](int m) { return halfdx[m][j][k]; },
        [&](int m) { return wallflagi[m][j][k]; });
    return std::min({alongk, alongj, alongi});
}

// The wall function f_w of the destruction from r = nu / (S kappa^2 d^2).
double destruction_function(double r) {
    const double g = r + SA_CW2 * (std::pow(r, 6) - r);
    return g * std::pow((1.0 + SA_CW3_POW6) / (std::pow(g, 6) + SA_CW3_POW6), 1.0 / 6.0);
}

// One-equation model: production c_b1 S nu, the gradient term c_b2 / sigma |grad nu|^2 and the
// destruction c_w1 f_w nu^2 / d^2 (into wap), in mass form over the cell volume. The production
// step left nu_eff S^2 V in source (nu_eff the diffusivity of the equation), from which S is
// taken, so that the production across block joints and of the stress plug-in counts here too.
// The gradient uses central differences, one-sided in the bed and top cells.
void oneequation_terms(int istart, int iend) {
    double*** nu = kinen;
    const double kappa2 = kappa * kappa;
    const double cw1 = SA_CB1 / kappa2 + (1.0 + SA_CB2) / SA_SIGMA;
    for (int i = istart; i <= iend; i++) {
        for (int j = 2; j <= ynumber; j++) {
            for (int k = 2; k <= znumber; k++) {
                const double V = volume[i][j][k];
                const double variable = std::max(nu[i][j][k], 0.0); // m2/s
                const double strain2 = source[i][j][k] / (eddyvisc[i][j][k] * V + TURB_GUARD);
                const double strain = std::sqrt(std::max(strain2, 0.0)); // 1/s
                double dz = 0.0;
                if (k == 2) {
                    dz = (nu[i][j][3] - nu[i][j][2]) * 0.5 / halfdz[i][j][k];
                } else if (k == znumber) {
                    dz = (nu[i][j][znumber] - nu[i][j][znumber - 1]) * 0.5 / halfdz[i][j][k];
                } else {
                    dz = (nu[i][j][k + 1] - nu[i][j][k - 1]) * 0.25 / halfdz[i][j][k];
                }
                const double dx = (nu[i + 1][j][k] - nu[i - 1][j][k]) * 0.25 / halfdx[i][j][k];
                const double dy = (nu[i][j + 1][k] - nu[i][j - 1][k]) * 0.25 / halfdy[i][j][k];
                const double d = std::min(nearest_wall_distance(i, j, k), NO_WALL) + DISTANCE_GUARD;
                const double r =
                    std::min(variable / (strain * kappa2 * d * d + TURB_GUARD), SA_R_LIMIT);
                wap[i][j][k] =
                    WATER_DENSITY * cw1 * destruction_function(r) * variable / (d * d) * V;
                source[i][j][k] = WATER_DENSITY * V *
                                  (SA_CB1 * strain * variable +
                                   SA_CB2 / SA_SIGMA * (dx * dx + dy * dy + dz * dz));
            }
        }
    }
}

// Difference of a field across a cell along one direction for the cross-diffusion of k-omega:
// the central difference inside, one-sided (the cell's own value for the missing neighbour)
// in the first and last interior cell, where it spans half the distance and so counts four
// times in the product of two differences.
struct EndDifference {
    double dk, domega, factor;
};

EndDifference end_difference(int index, int last, double km, double kP, double kp, double om,
                             double oP, double op) {
    double factor = 1.0;
    if (index == 2) {
        km = kP;
        om = oP;
        factor = 4.0;
    }
    if (index == last) {
        kp = kP;
        op = oP;
        factor = 4.0;
    }
    return {kp - km, op - om, factor};
}

// k-omega, k equation: sink beta* rho V omega f_beta*, with the cross-diffusion function
// chi_k = grad k . grad omega / omega^3.
void komega_kinen(int istart, int iend) {
    for (int i = istart; i <= iend; i++) {
        for (int j = 2; j <= ynumber; j++) {
            for (int k = 2; k <= znumber; k++) {
                const double kP = kinen[i][j][k];
                const double oP = epsilon[i][j][k];
                const EndDifference di =
                    end_difference(i, xnumber, kinen[i - 1][j][k], kP, kinen[i + 1][j][k],
                                   epsilon[i - 1][j][k], oP, epsilon[i + 1][j][k]);
                const EndDifference dj =
                    end_difference(j, ynumber, kinen[i][j - 1][k], kP, kinen[i][j + 1][k],
                                   epsilon[i][j - 1][k], oP, epsilon[i][j + 1][k]);
                const EndDifference dk =
                    end_difference(k, znumber, kinen[i][j][k - 1], kP, kinen[i][j][k + 1],
                                   epsilon[i][j][k - 1], oP, epsilon[i][j][k + 1]);
                const double hx = halfdx[i][j][k];
                const double hy = halfdy[i][j][k];
                const double hz = halfdz[i][j][k];
                const double product = di.factor * 0.0625 * di.dk * di.domega / (hx * hx) +
                                       dj.factor * 0.0625 * dj.dk * dj.domega / (hy * hy) +
                                       dk.factor * 0.0625 * dk.dk * dk.domega / (hz * hz);
                const double omega = oP + TURB_GUARD;
                const double chik = product / (omega * omega * omega);
                const double fk =
                    chik >= 0.0 ? (1.0 + 680.0 * chik * chik) / (1.0 + 400.0 * chik * chik) : 1.0;
                wap[i][j][k] = cmu * WATER_DENSITY * volume[i][j][k] * oP * fk;
            }
        }
    }
}

// ---- epsilon / omega equation ----

// The rate (1/s) at which the production of k makes epsilon, C1 P / T with T the turbulent time
// scale: epsilon / k, or 1 / T of the bounded time scale where its bound acts (Durbin 1996:
// (C1 P - C2 epsilon) / T with P = rho c_mu k T S^2; the sink keeps its epsilon / k, which is
// epsilon itself linearised). Under the bound the production of epsilon is C1 rho c_mu k S^2,
// proportional to the strain's own rate, and epsilon answers a sudden shear in the same
// iteration as k instead of through a lagged epsilon / k that may be 1000 times too small.
double epsilon_production_rate(int i, int j, int k, double modelcmu) {
    const double ratio = epsilon[i][j][k] / (kinen[i][j][k] + TURB_GUARD);
    if (!time_scale_bound()) {
        return ratio;
    }
    const double limit = time_scale_limit(strainterm[i][j][k] / volume[i][j][k], modelcmu);
    const double free = kinen[i][j][k] / (epsilon[i][j][k] + TURB_GUARD);
    return free > limit ? 1.0 / limit : ratio;
}

// Standard k-epsilon: sink C2 rho V eps^2 / k, production C1 eps / k.
void kepsilon_dissipation(int istart, int iend) {
    for (int i = istart; i <= iend; i++) {
        for (int j = 2; j <= ynumber; j++) {
            for (int k = 2; k <= znumber; k++) {
                const double ratio = epsilon[i][j][k] / (kinen[i][j][k] + TURB_GUARD);
                wap[i][j][k] = 1920.0 * volume[i][j][k] * ratio;
                source[i][j][k] *= 1.872 * epsilon_production_rate(i, j, k, CMU_STANDARD);
            }
        }
    }
}

// RNG k-epsilon: the epsilon sink D(eps) = C2*(eta) rho V eps^2 / k with the strain parameter
// eta = S k / eps, C2* = 1.68 + c_mu eta^3 (1 - eta / 4.38) / (1 + 0.012 eta^3). C2* rises from
// 1.68 to 2.23 at eta = 3, falls back to 1.68 at 4.38 and turns negative above 5.85, where the
// strain makes epsilon grow; for large eta the sink tends to the source 1.62 rho V S eps.
//
// Where C2* falls with eta it falls as epsilon falls, so the usual linearisation of the sink,
// C2* rho V eps / k into wap with C2* of the old epsilon, is no contraction there: solved for
// the new epsilon it gives d eps_new / d eps_old = 1 - (2 C2* - eta C2*') / C2* at the
// equilibrium, -2.2 at eta = 4 (-1.25 after the relaxation 0.7 of a river's K 3), worse towards
// 5.85. Near the equilibrium eta = 1 / sqrt(c_mu) = 3.4 of a shear layer a river's cells swing
// from one side to the other from iteration to iteration until k dies in them; out of
// equilibrium (the start field, whose time scale k / eps is the channel's in the shallow
// floodplain cells too) C2* is negative, in wap it takes the diagonal dominance from the
// equation, the solver sends epsilon below zero and the lower bound 1e-14 makes the eddy
// viscosity c_mu k^2 / eps of the next momentum equations fourteen orders too large.
//
// The implicit part therefore also takes the growth of C2* eps with eps (Patankar 1980: the part
// of the source's derivative that makes the centre coefficient larger goes into it, the rest
// stays explicit): wap = rho V eps / k (C2* - eta dC2*/d eta) where C2* falls with eta, the usual
// C2* rho V eps / k where it rises (below eta = 3.1, where the usual form is a contraction), and
// source += wap eps - D. The coefficient is positive for every eta (at least 1.68 rho V eps / k,
// above 8 where C2* is negative), the map above lies between -1 and 0 where C2* falls, and at the
// current epsilon the linearised sink is exactly D: the converged field is that of the model.
double rng_c2(double eta) {
    const double eta3 = eta * eta * eta;
    return 1.68 + CMU_RNG * eta3 * (1.0 - eta / 4.38) / (1.0 + 0.012 * eta3);
}

// eta dC2*/d eta.
double rng_c2_slope(double eta) {
    const double eta2 = eta * eta;
    const double eta3 = eta2 * eta;
    const double numerator = eta3 - eta3 * eta / 4.38;
    const double dnumerator = 3.0 * eta2 - 4.0 * eta3 / 4.38;
    const double denominator = 1.0 + 0.012 * eta3;
    const double ddenominator = 0.036 * eta2;
    return CMU_RNG * eta * (dnumerator * denominator - numerator * ddenominator) /
           (denominator * denominator);
}

void rng_dissipation(int istart, int iend) {
    for (int i = istart; i <= iend; i++) {
        for (int j = 2; j <= ynumber; j++) {
            for (int k = 2; k <= znumber; k++) {
                const double V = volume[i][j][k];
                const double ke = kinen[i][j][k];
                const double eps = epsilon[i][j][k];
                // The squared strain rate carried by the production, 1/s2; a negative
                // production (supplied by a stress model) has no strain rate.
                const double strain2 = source[i][j][k] / (V * eddyvisc[i][j][k]);
                // eta = S k / eps is a ratio of time scales and never negative; a k or eps
                // slightly below zero would otherwise send 1 + 0.012 eta^3 through zero.
                const double eta = std::clamp(
                    std::sqrt(std::max(strain2, 0.0)) * ke / (eps + TURB_GUARD), 0.0, ETA_LIMIT);
                const double c2 = rng_c2(eta);
                // Implicit coefficient of the sink, per rho V eps / k.
                const double slope = c2 + std::max(-rng_c2_slope(eta), 0.0);
                const double ratio = eps / (ke + TURB_GUARD);
                const double sinkrate = WATER_DENSITY * V * ratio; // rho V eps / k, kg/s
                wap[i][j][k] = slope * sinkrate;
                source[i][j][k] =
                    source[i][j][k] * 1.02098 * epsilon_production_rate(i, j, k, CMU_RNG) +
                    (slope - c2) * sinkrate * std::max(eps, 0.0);
            }
        }
    }
}

// Near-bed damped k-epsilon: the sink of every cell of a column is damped by the turbulence
// Reynolds number Rt = k^2 / (nu eps) of the bed cell and by the distance from the bed in
// wall units of the laminar shear of the bed cell, y+ = y u*/nu with u*^2 = nu U / dz.
void damped_dissipation(int istart, int iend) {
    for (int i = istart; i <= iend; i++) {
        for (int j = 2; j <= ynumber; j++) {
            const double kb = kinen[i][j][2];
            const double rt = kb * kb / (LAMINAR_VISCOSITY * (epsilon[i][j][2] + TURB_GUARD));
            const double e1 = std::exp(-(rt / 6.5) * (rt / 6.5));
            const double u = xvel[i][j][2];
            const double v = yvel[i][j][2];
            const double w = zvel[i][j][2];
            const double speed = std::sqrt(u * u + 1.0e-8 + v * v + w * w);
            const double tau = 0.001 * speed / halfdz[i][j][2]; // laminar shear / density
            double y = halfdz[i][j][2];
            for (int k = 2; k <= znumber; k++) {
                if (k > 2) {
                    y += halfdz[i][j][k - 1] + halfdz[i][j][k];
                }
                const double e2 = std::exp(-1.0e6 * tau * y / 6.0);
                double fd = (1.0 - 0.3 * e1) * (1.0 - e2) * (1.0 - e2);
                if (!(fd > 0.0)) {
                    fd = 0.0;
                }
                const double ratio = epsilon[i][j][k] / (kinen[i][j][k] + TURB_GUARD);
                wap[i][j][k] = fd * 1920.0 * volume[i][j][k] * ratio;
                source[i][j][k] *= 1.872 * epsilon_production_rate(i, j, k, CMU_STANDARD);
            }
        }
    }
}

// Omega_ij Omega_jk S_ki of the velocity gradient g[c][d] = d u_c / d x_d, 1/s3.
double vortex_stretching(const double (&g)[3][3]) {
    double strain[3][3];
    double rotation[3][3];
    for (int a = 0; a < 3; a++) {
        for (int b = 0; b < 3; b++) {
            strain[a][b] = 0.5 * (g[a][b] + g[b][a]);
            rotation[a][b] = 0.5 * (g[a][b] - g[b][a]);
        }
    }
    double sum = 0.0;
    for (int a = 0; a < 3; a++) {
        for (int b = 0; b < 3; b++) {
            for (int c = 0; c < 3; c++) {
                sum += rotation[a][b] * rotation[b][c] * strain[c][a];
            }
        }
    }
    return sum;
}

// k-omega, omega equation: sink beta rho V omega^2 (linear in omega) with the vortex-stretching
// function f_beta, production alpha omega / k times the production of k.
//
// f_beta = (1 + 70 chi) / (1 + 80 chi) with chi = |Omega_ij Omega_jk S_ki| / (beta* omega)^3
// (Wilcox 1998): the invariant of the rotation and strain tensors, 1/s3, that vanishes in every
// two-dimensional flow, so that a shear layer keeps beta = 0.072 on which the log law of the
// model rests. The gradients are cell gradients, 1/s: the central differences across the cell
// times the area vectors of its faces, over twice its volume (the central difference spans
// two cells). Formed from the differences without the volume, chi grew with the cube of the
// volume, a thousand times and more on a river's cells of some m3; from a mixture of the shear
// components (a + b)^2 (a - b) it did not vanish in a plain shear layer. There it sat at 7/8 or
// flipped between 7/8 and 1 as the small cross gradients of a bend changed sign, and with it the
// sink of omega by an eighth from iteration to iteration: the iteration kept omega's residual
// at tens of its scale and never converged.
void komega_omega(int istart, int iend) {
    for (int i = istart; i <= iend; i++) {
        for (int j = 2; j <= ynumber; j++) {
            for (int k = 2; k <= znumber; k++) {
                const AreaVectors A = area_vectors(i, j, k);
                auto central = [i, j, k](double*** phi, int d) {
                    switch (d) {
                    case 0:
                        return phi[i + 1][j][k] - phi[i - 1][j][k];
                    case 1:
                        return phi[i][j + 1][k] - phi[i][j - 1][k];
                    default:
                        return phi[i][j][k + 1] - phi[i][j][k - 1];
                    }
                };
                const double scale = 0.5 / volume[i][j][k];
                double gradient[3][3]; // d u_c / d x_d, 1/s
                double*** velocity[3] = {xvel, yvel, zvel};
                for (int c = 0; c < 3; c++) {
                    const double di = central(velocity[c], 0);
                    const double dj = central(velocity[c], 1);
                    const double dk = central(velocity[c], 2);
                    gradient[c][0] = (di * A.ix + dj * A.jx + dk * A.kx) * scale;
                    gradient[c][1] = (di * A.iy + dj * A.jy + dk * A.ky) * scale;
                    gradient[c][2] = dk * A.kz * scale;
                }
                const double omega = epsilon[i][j][k];
                const double rate = cmu * omega;
                const double chio =
                    std::fabs(vortex_stretching(gradient)) / (rate * rate * rate + TURB_GUARD);
                const double fo = (1.0 + 70.0 * chio) / (1.0 + 80.0 * chio);
                wap[i][j][k] = 72.0 * volume[i][j][k] * omega * fo;
                source[i][j][k] *= 0.52 * omega / (kinen[i][j][k] + TURB_GUARD);
            }
        }
    }
}

// The model's own terms of the current equation on top of the production in source.
void model_terms(int istart, int iend) {
    const int model = TurbulenceModel;
    if (equation == EQ_KINEN) {
        if (model == 1) {
            kepsilon_sink(istart, iend, 0.719);
        } else if (oneequation_model()) {
            oneequation_terms(istart, iend);
        } else if (komega_model()) {
            komega_kinen(istart, iend);
        } else {
            kepsilon_sink(istart, iend, 1.0);
        }
        return;
    }
    if (equation != EQ_EPSILON || oneequation_model()) {
        unknown_equation();
    }
    if (komega_model()) {
        komega_omega(istart, iend);
        return;
    }
    switch (model) {
    case 0:
    case 8:
        kepsilon_dissipation(istart, iend);
        break;
    case 1:
        rng_dissipation(istart, iend);
        break;
    case 9:
        damped_dissipation(istart, iend);
        break;
    default:
        break; // models 17 to 20: the production alone, wap as it stands
    }
}

// Models 2 to 13 other than 8 and 9 solve no transport equation for the turbulence.
bool model_has_sources() {
    const int model = TurbulenceModel;
    return !(model >= 2 && model <= 13 && model != 8 && model != 9);
}

} // namespace

void turb3dOpenMP(int istart, int iend) {
    if (!model_has_sources()) {
        return;
    }
    const bool joints = MBNo > 0;
    // The log is written only on an error, but a run whose log cannot be written ends here
    // (the process ends from any thread, so no team is left waiting at a barrier).
    require_boogie();
    strain_production(istart, iend);
    if (joints) {
        // The joint pass overwrites the production of cells in any chunk and copies that of the
        // cross-section before each side block, so it waits for the production of every chunk;
        // one thread does it for the whole grid, and the closing barrier of the single keeps
        // the roughness layer and the model terms below from reading a joint cell early.
#pragma omp barrier
#pragma omp single
        joint_production_all();
    }
    if (F189option == 7 || F189option == 9 || F189option == 10) {
        roughness_production(istart, iend);
    }
    model_terms(istart, iend);
}

// Serial twin: the same kernel over every cross-section, joints included.
void turb3d() {
    turb3dOpenMP(2, xnumber);
}

double strain_rate2(int i, int j, int k) {
    const int section = strain_section(i);
    const double V = volume[section][j][k];
    return strain_bracket(section, j, k, joint_stencil(section, j, k)) / (V * V);
}

bool time_scale_bound() {
    const int model = TurbulenceModel;
    return frictionless_walls() && (model == 0 || model == 1 || model == 8 || model == 9);
}

double time_scale_limit(double strain2, double modelcmu) {
    if (!(strain2 > 0.0)) {
        return std::numeric_limits<double>::infinity();
    }
    return TIME_SCALE_ALPHA / (std::sqrt(3.0) * modelcmu * std::sqrt(strain2));
}
