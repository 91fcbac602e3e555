// Bed and wall shear stress of the wall law, the one rule that the flow iterations, the
// sediment steps and the results read.
//
// A model that carries k down to the wall cells (k-epsilon 0, 1, 8, 9 and the omega-wall
// family from 15 on) holds the wall cell in local equilibrium, so the wall shear is
//     tau = rho u*^2 = rho sqrt(c_mu) k                                       (N/m2)
// with k of the wall cell (m2/s2). The one-equation model 14 carries an eddy viscosity (m2/s)
// in the k column, which holds no shear, and the log-law models 3 and 7 carry no k: their wall
// shear follows from the speed U along the wall at the wall distance y by the rough log law,
//     tau = rho (kappa U / ln(30 y / ks))^2,   kappa = 0.4,
// the law with which the one-equation model's wall cells are rubbed (its u+ = ln(30 y/ks) /
// kappa), the logarithm held at ln 1.1 where the cell is thinner than about ks / 27.
//
// The models that solve no turbulence equation (2, 4 to 6, 10 to 13) rub the bed cell by the
// default wall law with the friction velocity of a k that no equation moves, u*k = c_mu^0.25
// sqrt(k): the shear that acts on their flow is
//     tau = rho u*k U / u+,   u+ = ln(30 y / ks) / kappa (with the bed options of F 150),
// U the speed along the bed. Neither rho sqrt(c_mu) k (that of u*k alone) nor the log law
// (that of U / u+ alone) is it: on a channel whose bed alone carries the pressure drop they are
// a quarter below and two fifths above it, and the shear above is their geometric mean.
//
// Frictionless walls (F 15 12 to 20) rub nothing: the three-dimensional flow between them gets
// no wall term, so the shear that acts on it, and that the bed and the walls take from it, is
//     tau = 0.
// The k of a bed cell there is the turbulence the inflow brought, decaying as it travels (no
// wall makes any): read as rho sqrt(c_mu) k it gave the bed of a plug flow the shear of the
// rough channel the inflow's turbulence was laid for, and moved its sediment by it. The
// depth-averaged flow has its own bed friction whatever F 15 holds, and keeps its shear.
#include "turbulence/turbulence.h"

#include "common/arrays.h"
#include "common/control.h"
#include "common/grid.h"
#include "common/runstate.h"
#include "turbulence/wall_laws.h"

#include <algorithm>
#include <cmath>

namespace {
// rho kappa^2 with kappa = 0.4, kg/m3.
constexpr double RHO_KAPPA2 = 160.0;
// Least value of 30 y / ks under the logarithm, and the roughness added against ks = 0, m.
constexpr double LOG_ARGUMENT_FLOOR = 1.1;
constexpr double ROUGHNESS_GUARD = 1.0e-7;
} // namespace

// The three-dimensional flow between frictionless walls, whose walls take no shear.
bool shearless_walls() {
    return frictionless_walls() && depthaveragedflow == 0;
}

bool kinen_wall_model() {
    const int model = TurbulenceModel;
    return model == 0 || model == 1 || model == 8 || model == 9 || omega_wall_model();
}

double loglaw_shear(double speed2, double distance, double ks) {
    const double logarithm =
        std::log(std::max(LOG_ARGUMENT_FLOOR, 30.0 * distance / (ks + ROUGHNESS_GUARD)));
    return RHO_KAPPA2 * speed2 / (logarithm * logarithm);
}

double wall_shear(int i, int j, int k, double distance, double ks, double speed2) {
    if (shearless_walls()) {
        return 0.0;
    }
    if (kinen_wall_model()) {
        return rhosqrtcmu * kinen[i][j][k];
    }
    return loglaw_shear(speed2, distance, ks);
}

double equilibrium_kinen(double shear) {
    return shear / rhosqrtcmu;
}

bool loglaw_bed_model() {
    const int model = TurbulenceModel;
    return oneequation_model() || model == 3 || model == 7;
}

double heldk_bed_shear(int i, int j) {
    const WallFace face = wall_face(i, j, 2, WALL_K, 1);
    const WallCell cell = wall_cell(i, j, 2);
    // The velocity along the bed: the wall takes no momentum normal to itself.
    const double velocity[3] = {xvel[i][j][2], yvel[i][j][2], zvel[i][j][2]};
    const double normalspeed =
        face.normal[0] * velocity[0] + face.normal[1] * velocity[1] + face.normal[2] * velocity[2];
    double along2 = 0.0;
    for (int c = 0; c < 3; c++) {
        const double component = velocity[c] - normalspeed * face.normal[c];
        along2 += component * component;
    }
    // rho u*k / u+ per unit speed (kg/(m2 s)), as the velocity equations take it per face area.
    const double friction = SQRT_RHO * cell.R / default_uplus(face, i, j);
    return friction * std::sqrt(along2);
}

double bed_shear(int i, int j) {
    if (shearless_walls()) {
        return 0.0;
    }
    if (!kinen_wall_model() && !loglaw_bed_model()) {
        return heldk_bed_shear(i, j);
    }
    if (!kinen_wall_model()) {
        const double u = xvel[i][j][2];
        const double v = yvel[i][j][2];
        return loglaw_shear(u * u + v * v, halfdz[i][j][2], roughness[i][j]);
    }
    // F 196 above 0: the largest k of the lowest levels, for a bed cell so thin that its k
    // lags behind the shear of the layer above it.
    double kbed = kinen[i][j][2];
    if (F196switch > 0) {
        const int top = std::min(F196switch + 2, znumber);
        for (int level = 3; level <= top; level++) {
            kbed = std::max(kbed, kinen[i][j][level]);
        }
    }
    return rhosqrtcmu * kbed;
}
