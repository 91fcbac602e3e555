// Bed friction and wall terms of the depth-averaged equations.
//
// k-epsilon models (F 24 = 0, 1): the rough log law at the mid-depth point hz = h/2,
//   U / u* = ln(30 hz / ks) / kappa',   rho u* = rho c_mu^(1/4) sqrt(k),
// gives the bed shear tau_b = rho u* kappa' U / ln(30 hz / ks), put implicitly into the centre
// coefficient of u and v (wap += A_plan rho u* kappa' / ln). The k and epsilon equations
// arrive here with the terms of the model itself (turb2d: production by horizontal shear and
// the dissipation rho eps, implicit in k), and the bed adds to them:
//   k:       the production of the bed shear, tau_b U / h per unit volume (W/m3);
//   epsilon: fixed in every column (each touches the bed) at the depth-averaged dissipation
//            that balances that production in local equilibrium,
//            eps = c_mu^(3/4) k^(3/2) L / h,  L = ln(30 hz / ks) / kappa'.
// In uniform flow tau_b U / h = rho eps then gives u* = kappa' U / ln(30 hz / ks), the log-law
// friction velocity, and the depth-averaged eddy viscosity c_mu k^2 / eps = kappa u* h / ln(15 h
// / ks), about kappa u* h / 6 for the usual depths of 10 to 100 roughness heights: the depth
// mean of the parabolic profile kappa u* z (1 - z / h). The von Karman constant is damped by
// suspended sediment, kappa' = kappa / (2.5 c + 1).
//
// Friction law without k (F 24 = 7): Manning-Strickler bed shear
//   tau_b = 14.42 (ks / h)^(1/3) |U| U   (rho g / M^2 h^(1/3) with M = 26.08 / ks^(1/6)),
// and on the side walls of the grid the rough log law at the half cell width,
//   tau_w = rho (kappa / ln(30 dx/2 / ks_bed))^2 |U| U.
// Both act against the velocity vector with the square of the speed |U|: each component u
// takes |U| u, not |u| u, which would make the friction depend on how the grid lies (a channel
// running at 45 degrees to x would lose 30 % of its friction, and a bend would see its friction
// change as it turns).
// Logarithms below 0.01 (a column shallower than about ks / 30) are held at 0.01.
#include "flow2d/flow2d.h"

#include "common/arrays.h"
#include "common/constants.h"
#include "common/control.h"
#include "common/equation.h"
#include "common/grid.h"
#include "common/log.h"
#include "equations/facecoupling.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double LOG_FLOOR = 0.01;
constexpr double KINEN_FLOOR = 1.0e-9;
// sqrt(rho) of water: rho u* = SQRT_RHO sqrt(rhosqrtcmu k) = rho c_mu^(1/4) sqrt(k).
constexpr double SQRT_RHO = 31.62;
// Damping of the von Karman constant by the sediment concentration c: kappa / (2.5 c + 1).
constexpr double SEDIMENT_DAMPING = 2.5;
// Manning-Strickler bed shear coefficient, N s2/m4 (rho g / 26.08^2).
constexpr double STRICKLER_SHEAR = 14.4235449;
constexpr double STRICKLER_EXPONENT = 0.3333;

double damped_kappa(int i, int j, int level) {
    const double c = conc != nullptr ? conc[0][i][j][level] : 0.0;
    return kappa / (SEDIMENT_DAMPING * c + 1.0);
}

double log_term(double distance, double ks) {
    return std::max(LOG_FLOOR, std::log(30.0 * distance / ks));
}

void kepsilon_walls(double c75) {
    // Momentum takes the concentration of the bed cell, k and epsilon that of the bed.
    const int level = equation <= EQ_W ? 2 : 0;
    for (int i = 2; i <= xnumber; i++) {
        for (int j = 2; j <= ynumber; j++) {
            const double hz = halfdz[i][j][0];
            const double ks = roughness[i][j];
            const double kk = std::max(kinen[i][j][0], KINEN_FLOOR);
            const double kappadamped = damped_kappa(i, j, level);
            const double rhoustar = SQRT_RHO * std::sqrt(rhosqrtcmu * kk);
            const double volume = 2.0 * planarea[i][j] * hz;
            const double logarithm = log_term(hz, ks);
            switch (equation) {
            case EQ_U:
            case EQ_V:
            case EQ_W:
                wap[i][j][0] += planarea[i][j] * rhoustar * kappadamped / logarithm;
                break;
            case EQ_KINEN: {
                // tau_b U / h over the column volume; the sink is the model's rho V eps.
                const double L = logarithm / kappadamped;
                const double u = xvel[i][j][0];
                const double v = yvel[i][j][0];
                source[i][j][0] += volume * (u * u + v * v) * (rhoustar / L) / (2.0 * hz);
                break;
            }
            case EQ_EPSILON: {
                // Fixed at the depth-averaged dissipation of the bed-generated turbulence.
                const double L = logarithm / kappadamped;
                wap[i][j][0] += FIX_COEFF;
                source[i][j][0] += FIX_COEFF * c75 * std::pow(kk, 1.5) * L / (2.0 * hz);
                break;
            }
            default:
                boogie_printf("Error in wall2d: no bed law for equation %d\n", equation);
                noruk_exit(ExitStatus::internal);
            }
        }
    }
}

// Centre coefficient of a side wall, kg/s: the wall force tau_w A = rho A (kappa / ln)^2 |U| u
// divided by the velocity component u that wap multiplies.
double side_wall(double area, double speed, double halfwidth) {
    const double friction = kappa / log_term(halfwidth, ksbed);
    return WATER_DENSITY * area * friction * friction * speed;
}

void friction_law_walls() {
    if (equation != EQ_U && equation != EQ_V) {
        boogie_printf("Error in wall2d: no side-wall friction for equation %d\n", equation);
        noruk_exit(ExitStatus::internal);
    }
    for (int i = 2; i <= xnumber; i++) {
        for (int j = 2; j <= ynumber; j++) {
            const double speed = std::hypot(xvel[i][j][0], yvel[i][j][0]); // m/s
            const double depth = 2.0 * halfdz[i][j][0];
            wap[i][j][0] += planarea[i][j] * STRICKLER_SHEAR *
                            std::pow(roughness[i][j] / depth, STRICKLER_EXPONENT) * speed;
            // Every wall face of the column rubs, both of one between two walls: by its flag
            // alone such a column rubbed on the one wall its flag names, which hung on the
            // order of the records that laid the two.
            if (column_wall_on_side(i, j, WALLTWIN_I, -1)) {
                wap[i][j][0] += side_wall(areai[i - 1][j][0], speed, halfdx[i][j][0]);
            }
            if (column_wall_on_side(i, j, WALLTWIN_I, 1)) {
                wap[i][j][0] += side_wall(areai[i][j][0], speed, halfdx[i][j][0]);
            }
            if (column_wall_on_side(i, j, WALLTWIN_J, -1)) {
                wap[i][j][0] += side_wall(areaj[i][j - 1][0], speed, halfdy[i][j][0]);
            }
            if (column_wall_on_side(i, j, WALLTWIN_J, 1)) {
                wap[i][j][0] += side_wall(areaj[i][j][0], speed, halfdy[i][j][0]);
            }
        }
    }
}

} // namespace

void wall2d() {
    const double c75 = std::pow(cmu, 0.75);
    // The bed terms add to what the equation holds: the driver clears the momentum equations
    // before it calls this routine, and the k and epsilon equations carry the production and
    // dissipation that turb2d has just set, which must reach their solution.
    if (TurbulenceModel == 7) {
        friction_law_walls();
    } else {
        kepsilon_walls(c75);
    }
}
