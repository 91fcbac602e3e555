// Effective viscosity of the depth-averaged equations, kg/(m s), for the equation being
// assembled:
//
//   mu = rho (nu_F34 + nu_lam) + rho c_mu k^2 / eps + mu_bed
//   mu_bed = 13.25 ks^(1/6) hz^(-1/6) |U| hz
//
// The k-epsilon part (standard model: rho c_mu = 90, RNG: 85, the models' own constants, which
// F 286 does not change) is the depth-averaged eddy viscosity of Rastogi and Rodi (1978).
// mu_bed is the bed-generated viscosity of a rough channel, about 0.08 u* h (Elder 1959) with
// the Manning-Strickler friction velocity u*^2 = g U^2 / (M^2 h^(1/3)), M = 26 / ks^(1/6); it is
// added in every depth-averaged model, including the friction law without k (F 24 = 7). The
// turbulent Prandtl numbers of k (1.0 for the standard model) and epsilon (1.3: factor 1 / 1.3
// = 0.7692) divide the momentum value; the RNG model uses 1 / 0.719 = 1.39 for both.
// turbvisc = mu / (rho Schmidt), m2/s.
#include "flow2d/flow2d.h"

#include "common/arrays.h"
#include "common/constants.h"
#include "common/control.h"
#include "common/equation.h"
#include "common/grid.h"

#include <cmath>

namespace {

// Bed-generated viscosity: coefficient and the exponents as the model has them (not +-1/6).
constexpr double BED_VISCOSITY = 13.2502392;
constexpr double BED_EXPONENT_KS = 0.166667;
constexpr double BED_EXPONENT_DEPTH = -0.16667;
// Diffusivity factors of k and epsilon against momentum.
constexpr double EPSILON_FACTOR_STANDARD = 0.7692;
constexpr double KEPSILON_FACTOR_RNG = 1.39;

double bed_viscosity(int i, int j) {
    const double hz = halfdz[i][j][0];
    const double speed = std::hypot(xvel[i][j][0], yvel[i][j][0]);
    return BED_VISCOSITY * std::pow(roughness[i][j], BED_EXPONENT_KS) *
           std::pow(hz, BED_EXPONENT_DEPTH) * speed * hz;
}

} // namespace

void visc2d() {
    const int model = TurbulenceModel;
    const double rhocmu = model == 0 ? RHO_CMU_STANDARD : (model == 1 ? RHO_CMU_RNG : 0.0);
    const double base = F34visc + WATER_DENSITY * LAMINAR_VISCOSITY;
    for (int i = 1; i <= xnumber + 1; i++) {
        for (int j = 1; j <= ynumber + 1; j++) {
            eddyvisc[i][j][0] = base;
        }
    }
    if (model == 0 || model == 1 || model == 7) {
        for (int i = 2; i <= xnumber; i++) {
            for (int j = 2; j <= ynumber; j++) {
                double& mu = eddyvisc[i][j][0];
                if (model != 7) {
                    const double k = kinen[i][j][0];
                    mu += rhocmu * k * k / (epsilon[i][j][0] + 1e-20);
                }
                mu += bed_viscosity(i, j);
                if (model == 0 && equation == EQ_EPSILON) {
                    mu *= EPSILON_FACTOR_STANDARD;
                } else if (model == 1 && (equation == EQ_KINEN || equation == EQ_EPSILON)) {
                    mu *= KEPSILON_FACTOR_RNG;
                }
            }
        }
    }
    for (int i = 1; i <= xnumber + 1; i++) {
        for (int j = 1; j <= ynumber + 1; j++) {
            turbvisc[i][j][0] = eddyvisc[i][j][0] / (WATER_DENSITY * schmidt);
        }
    }
}
