// shearterm1: extra stresses of the momentum equations (F 207 first value not 0).
//
// Stand-in physics of this project: the linear eddy-viscosity (Boussinesq) closure of the
// standard k-epsilon model (Launder and Spalding 1974), so that a run with the stress plug-in
// gives the flow of the built-in k-epsilon model (with F 207 first value 1 to 20 up to the
// discretisation of the diffusion, below). Per cell, with the velocity
// gradients g_rs = du_r/dx_s (1/s), k (m2/s2), epsilon (m2/s3), nu = 1e-6 m2/s and
// nu_t = c_mu k^2 / epsilon (m2/s), c_mu = 0.09:
// - components 0..8 (xx, xy, xz, yx, yy, yz, zx, zy, zz): the Reynolds stresses
//       rho u_r'u_s' = -rho nu_t (g_rs + g_sr) + (2/3) rho k delta_rs      (N/m2);
// - component 9: Gamma = rho (nu + nu_t) (kg/(m s)), the diffusivity that the diffusivity
//   routine copies in place of its own from the second outer iteration on (for k and epsilon
//   too, by F 207 fourth value): turbulent in the water columns up to the surface ghost,
//   laminar in the other ghost cells, as the built-in model gives it;
// - components 10, 11, 12: the momentum source of the u, v and w equation (N). With F 207 first
//   value 1 to 20 the convection-diffusion coefficients of the velocity equations carry no
//   diffusion, and the stresses reach the momentum equations only through these sources: the
//   diffusion term div(Gamma grad u_r) integrated over the cell, in the form the built-in
//   scheme assembles it at low cell Peclet numbers: over each face between two interior cells
//   that no wall flag cuts,
//       D (u_r(neighbour) - u_r(cell)),   D = Gamma_face A / (delta_cell + delta_neighbour),
//   with the distance-weighted face diffusivity, the face area (the vertical projection of a
//   level face) and the half cell lengths delta. Walls and the ends of the grid get none: the
//   wall laws and the boundary values act there. The transposed part div(Gamma (grad u)^T)
//   vanishes for an incompressible flow of uniform viscosity and is left out, as the built-in
//   diffusion leaves it out, and the isotropic part (2/3) rho k is carried by the pressure.
//   The velocity equations see these sources only explicitly, from the velocities of the
//   iteration before; where the diffusion of a cell outweighs its convection (across the flow,
//   D above the cell's mass flux) a source that followed the velocities at once would make the
//   iteration diverge, so each call moves the sources only SOURCE_RELAXATION of the way from
//   their last values to the new ones (the converged sources are the same).
//   With any other non-zero first value the coefficients keep the diffusion with the
//   diffusivity of component 9, and the linear closure adds no source: zero;
// - components 13..21 (when nstress asks for them): the extra anisotropy k a_rs of a
//   non-linear model, zero for the linear closure;
// - component 22 (when nstress asks for it): the production of k, Gamma S^2 V (W),
//   S^2 = 2 S_rs S_rs, which the k equation takes in place of its own when nstress is 23: the
//   standard production, by the strain rule of the built-in model (below). The epsilon
//   equation takes the same component as its production and weights it with 1.872 eps/k,
//   which its own production reaches with its own diffusivity, 1/1.3 of this one: with 23
//   components the epsilon production is 1.3 times that of the built-in model;
// - any further component: zero.
// The library fills max(nstress, 13) components, the number the array set-up allocates for
// F 207. The grid coordinates xc, yc, zc are not needed; the library knows no block links, so
// its momentum sources carry no diffusion across the side of a joined block.
//
// Velocity gradients of the stresses: the cell-gradient rule of the algebraic stress model. The
// difference across the cell along each grid direction stands for two cell lengths: central
// between the neighbours, or one-sided and doubled at a wall face and at the first and last
// cell (a wall on the low face or the first index wins). The horizontal components are
//     df/dx = (1/V) sum_d  mean area vector of the two faces across d (x part) * D_d / 2
// with V = 2 halfdz planarea; the vertical one follows the vertical grid lines, D_k / (4 halfdz),
// whatever the tilt of the level faces. Exact for a linear field on a grid of parallelepipeds.
//
// Strain of the production: the rule of the built-in k-epsilon model, so that its production
// is reproduced: the value interpolated linearly to the upper face minus that at the lower face
// of each grid direction, with the weights of the half cell lengths and the ghost values at the
// ends, times the area vector of the cell's upper face, over the cell volume.
//
// The arrays are the core's field arrays in their layout: [i][j][k] with the last index
// fastest, ghost cells at 1 and at the size plus 1; normi, normj [i][j][c]; normk [i][j][k][c];
// planarea [i][j]. Interior cells run 2..xnumber, 2..ynumber, 2..znumber. A wall flag of a cell
// is +1 for a wall on its low-index face, -1 on its high-index face.
#include "common/pluginapi.h"

#include "common/constants.h"

#include <algorithm>

namespace {

constexpr double CMU = 0.09;              // c_mu of the standard k-epsilon model
constexpr double EPSILON_GUARD = 1.0e-20; // added to epsilon where it divides, m2/s3
constexpr double TWO_THIRDS = 2.0 / 3.0;  // isotropic part (2/3) k of the normal stresses
// Share of the change of the explicit momentum sources taken per call.
constexpr double SOURCE_RELAXATION = 0.5;
// First values of F 207 with which the coefficients of the velocity equations carry no
// diffusion (the coefficient routines decide so by the same range).
constexpr int WHOLE_STRESS_FIRST = 1;
constexpr int WHOLE_STRESS_LAST = 20;

// Component numbers, in the layout of the algebraic stress model.
constexpr int REYNOLDS_STRESSES = 0; // 0..8, row-major
constexpr int VISCOSITY = 9;
constexpr int MOMENTUM_SOURCES = 10; // 10..12 for u, v, w
constexpr int PRODUCTION = 22;

// The arrays of one call.
struct Fields {
    int X, Y, Z;
    double*** velocity[3]; // u, v, w
    double*** kinen;
    double*** epsilon;
    double*** half[3]; // halfdx, halfdy, halfdz
    double*** normi;
    double*** normj;
    double**** normk;
    double*** areai;
    double*** areaj;
    double*** areak;
    double*** volume;
    double** planarea;
    int*** wallflag[3]; // i, j, k
};

// Eddy viscosity nu_t = c_mu k^2 / epsilon of the built-in model, m2/s.
double eddy_viscosity(double tke, double eps) {
    return CMU * tke * tke / (eps + EPSILON_GUARD);
}

// Differences of the three velocity components across a cell along the three grid directions
// (diff[r][d], m/s) with the x and y parts of the area vector that goes with each direction
// (m2), the z part of the level faces' area vector and the volume they divide by: the
// gradient g_rs is sum_d area[s][d] diff[r][d] / V for s = x, y, and zarea diff[r][2] / V for z.
struct CellStencil {
    double diff[3][3];
    double area[2][3];
    double zarea;
    double volume;
};

// g_rs = du_r/dx_s of a stencil, 1/s.
struct Gradient {
    double g[3][3];
};

Gradient velocity_gradient(const CellStencil& s) {
    Gradient G;
    for (int r = 0; r < 3; r++) {
        for (int c = 0; c < 2; c++) {
            G.g[r][c] = (s.area[c][0] * s.diff[r][0] + s.area[c][1] * s.diff[r][1] +
                         s.area[c][2] * s.diff[r][2]) /
                        s.volume;
        }
        G.g[r][2] = s.zarea * s.diff[r][2] / s.volume;
    }
    return G;
}

// Neighbour of cell (i, j, k) one step along direction d (0 i, 1 j, 2 k), step -1 or +1.
double neighbour(double*** f, int d, int step, int i, int j, int k) {
    return d == 0 ? f[i + step][j][k] : (d == 1 ? f[i][j + step][k] : f[i][j][k + step]);
}

// Difference over one cell length along a grid direction by the cell-gradient rule: half the
// central difference, or the one-sided difference at a wall face and at the ends of the
// interior.
double cell_difference(double lower, double centre, double upper, int wallflag, int index,
                       int last) {
    if (wallflag == 1 || index == 2) {
        return upper - centre;
    }
    if (wallflag == -1 || index == last) {
        return centre - lower;
    }
    return 0.5 * (upper - lower);
}

// Stencil of the stresses: the cell-gradient rule with the mean area vectors of the two faces
// across each direction and the cell's plan area as the vertical area.
CellStencil cell_rule(const Fields& F, int i, int j, int k) {
    CellStencil s;
    const int index[3] = {i, j, k};
    const int last[3] = {F.X, F.Y, F.Z};
    for (int d = 0; d < 3; d++) {
        const int flag = F.wallflag[d][i][j][k];
        for (int r = 0; r < 3; r++) {
            double*** f = F.velocity[r];
            s.diff[r][d] = cell_difference(neighbour(f, d, -1, i, j, k), f[i][j][k],
                                           neighbour(f, d, 1, i, j, k), flag, index[d], last[d]);
        }
    }
    for (int c = 0; c < 2; c++) {
        s.area[c][0] = 0.5 * (F.areai[i][j][k] * F.normi[i][j][c] +
                              F.areai[i - 1][j][k] * F.normi[i - 1][j][c]);
        s.area[c][1] = 0.5 * (F.areaj[i][j][k] * F.normj[i][j][c] +
                              F.areaj[i][j - 1][k] * F.normj[i][j - 1][c]);
        s.area[c][2] = 0.5 * (F.areak[i][j][k] * F.normk[i][j][k][c] +
                              F.areak[i][j][k - 1] * F.normk[i][j][k - 1][c]);
    }
    s.zarea = F.planarea[i][j];
    s.volume = 2.0 * F.half[2][i][j][k] * F.planarea[i][j];
    return s;
}

// Stencil of the production: the face-interpolation rule of the built-in model with the area
// vectors of the cell's upper faces.
CellStencil face_rule(const Fields& F, int i, int j, int k) {
    CellStencil s;
    for (int d = 0; d < 3; d++) {
        double*** h = F.half[d];
        const double hcell = h[i][j][k];
        // Share of the neighbour's value in the value at the face towards it.
        const double wlow = hcell / (hcell + neighbour(h, d, -1, i, j, k));
        const double whigh = hcell / (hcell + neighbour(h, d, 1, i, j, k));
        for (int r = 0; r < 3; r++) {
            double*** f = F.velocity[r];
            s.diff[r][d] = whigh * neighbour(f, d, 1, i, j, k) -
                           wlow * neighbour(f, d, -1, i, j, k) + (wlow - whigh) * f[i][j][k];
        }
    }
    for (int c = 0; c < 2; c++) {
        s.area[c][0] = F.areai[i][j][k] * F.normi[i][j][c];
        s.area[c][1] = F.areaj[i][j][k] * F.normj[i][j][c];
        s.area[c][2] = F.areak[i][j][k] * F.normk[i][j][k][c];
    }
    s.zarea = F.areak[i][j][k] * F.normk[i][j][k][2];
    s.volume = F.volume[i][j][k];
    return s;
}

// Area (m2) of the face of cell (i, j, k) towards its neighbour along direction d (step -1 or
// +1) that conducts along d: the level faces through their vertical projection.
double face_area(const Fields& F, int d, int step, int i, int j, int k) {
    const int lower = step > 0 ? 0 : 1; // the face carries the index of the cell below it
    if (d == 0) {
        return F.areai[i - lower][j][k];
    }
    if (d == 1) {
        return F.areaj[i][j - lower][k];
    }
    return F.areak[i][j][k - lower] * F.normk[i][j][k - lower][2];
}

// Whether the face of cell (i, j, k) towards its neighbour along d couples the two cells: both
// interior and no wall on the cell's own face there.
bool open_face(const Fields& F, int d, int step, int i, int j, int k) {
    const int index[3] = {i, j, k};
    const int last[3] = {F.X, F.Y, F.Z};
    const int flag = F.wallflag[d][i][j][k];
    return step > 0 ? (index[d] < last[d] && flag != -1) : (index[d] > 2 && flag != 1);
}

// Diffusion of the three velocity components into cell (i, j, k) through its open faces, N.
void diffusion_sources(const Fields& F, double*** viscosity, int i, int j, int k,
                       double momentum[3]) {
    momentum[0] = momentum[1] = momentum[2] = 0.0;
    for (int d = 0; d < 3; d++) {
        double*** h = F.half[d];
        for (int step : {-1, 1}) {
            if (!open_face(F, d, step, i, j, k)) {
                continue;
            }
            const double hcell = h[i][j][k];
            const double hnb = neighbour(h, d, step, i, j, k);
            // The nearer cell centre weighs more in the face diffusivity.
            const double gamma =
                (viscosity[i][j][k] * hnb + neighbour(viscosity, d, step, i, j, k) * hcell) /
                (hcell + hnb);
            const double conductance = gamma * face_area(F, d, step, i, j, k) / (hcell + hnb);
            for (int r = 0; r < 3; r++) {
                double*** u = F.velocity[r];
                momentum[r] += conductance * (neighbour(u, d, step, i, j, k) - u[i][j][k]);
            }
        }
    }
}

// S^2 = 2 S_rs S_rs = sum over r, s of g_rs (g_rs + g_sr), 1/s2.
double strain_squared(const Gradient& G) {
    double sum = 0.0;
    for (int r = 0; r < 3; r++) {
        for (int s = 0; s < 3; s++) {
            sum += G.g[r][s] * (G.g[r][s] + G.g[s][r]);
        }
    }
    return sum;
}

template <class Visit> void every_cell(const Fields& F, Visit visit) {
    for (int i = 0; i <= F.X + 1; i++) {
        for (int j = 0; j <= F.Y + 1; j++) {
            for (int k = 0; k <= F.Z + 1; k++) {
                visit(i, j, k);
            }
        }
    }
}

template <class Visit> void interior_cells(const Fields& F, Visit visit) {
    for (int i = 2; i <= F.X; i++) {
        for (int j = 2; j <= F.Y; j++) {
            for (int k = 2; k <= F.Z; k++) {
                visit(i, j, k);
            }
        }
    }
}

} // namespace

extern "C" void computeStress1(int stressmodel, int nstress, int xnumber, int ynumber, int znumber,
                               double** xc, double** yc, double*** zc, double*** xvel,
                               double*** yvel, double*** zvel, double*** kinen, double*** epsilon,
                               double*** halfdx, double*** halfdy, double*** halfdz,
                               double*** normi, double*** normj, double**** normk, double*** areai,
                               double*** areaj, double*** areak, double*** volume,
                               double** planarea, double**** stresscomp, int*** wallflagi,
                               int*** wallflagj, int*** wallflagk) {
    const Fields F{.X = xnumber,
                   .Y = ynumber,
                   .Z = znumber,
                   .velocity = {xvel, yvel, zvel},
                   .kinen = kinen,
                   .epsilon = epsilon,
                   .half = {halfdx, halfdy, halfdz},
                   .normi = normi,
                   .normj = normj,
                   .normk = normk,
                   .areai = areai,
                   .areaj = areaj,
                   .areak = areak,
                   .volume = volume,
                   .planarea = planarea,
                   .wallflag = {wallflagi, wallflagj, wallflagk}};
    const int components = std::max(nstress, PLUGIN_STRESS_COMPONENTS);

    const bool wholestress = stressmodel >= WHOLE_STRESS_FIRST && stressmodel <= WHOLE_STRESS_LAST;

    // Whatever the array held before (another model's stresses), only the terms of the linear
    // closure remain: zero everywhere, then the cells that carry a value. The interior momentum
    // sources keep their last values, from which they are relaxed.
    for (int c = 0; c < components; c++) {
        double*** comp = stresscomp[c];
        const bool relaxed = wholestress && c >= MOMENTUM_SOURCES && c < MOMENTUM_SOURCES + 3;
        every_cell(F, [&F, comp, relaxed](int i, int j, int k) {
            const bool interior = i >= 2 && i <= F.X && j >= 2 && j <= F.Y && k >= 2 && k <= F.Z;
            if (!(relaxed && interior)) {
                comp[i][j][k] = 0.0;
            }
        });
    }

    // The diffusivity of the built-in model: turbulent in the water columns up to the surface
    // ghost, laminar at the ends, the banks and below the bed.
    double*** viscosity = stresscomp[VISCOSITY];
    every_cell(F, [&F, viscosity](int i, int j, int k) {
        const bool column = i >= 2 && i <= F.X && j >= 2 && j <= F.Y && k >= 2;
        const double nut = column ? eddy_viscosity(F.kinen[i][j][k], F.epsilon[i][j][k]) : 0.0;
        viscosity[i][j][k] = WATER_DENSITY * (LAMINAR_VISCOSITY + nut);
    });

    interior_cells(F, [&F, stresscomp, viscosity, wholestress](int i, int j, int k) {
        const double tke = F.kinen[i][j][k];
        const double rhonut = WATER_DENSITY * eddy_viscosity(tke, F.epsilon[i][j][k]); // kg/(m s)
        const Gradient G = velocity_gradient(cell_rule(F, i, j, k));
        for (int r = 0; r < 3; r++) {
            for (int s = 0; s < 3; s++) {
                const double isotropic = r == s ? TWO_THIRDS * WATER_DENSITY * tke : 0.0;
                stresscomp[REYNOLDS_STRESSES + 3 * r + s][i][j][k] =
                    -rhonut * (G.g[r][s] + G.g[s][r]) + isotropic;
            }
        }
        if (wholestress) {
            double momentum[3];
            diffusion_sources(F, viscosity, i, j, k, momentum);
            for (int r = 0; r < 3; r++) {
                double& source = stresscomp[MOMENTUM_SOURCES + r][i][j][k];
                source += SOURCE_RELAXATION * (momentum[r] - source);
            }
        }
    });
    if (components > PRODUCTION) {
        double*** production = stresscomp[PRODUCTION];
        interior_cells(F, [&F, production, viscosity](int i, int j, int k) {
            const CellStencil s = face_rule(F, i, j, k);
            production[i][j][k] =
                viscosity[i][j][k] * strain_squared(velocity_gradient(s)) * s.volume;
        });
    }
}
