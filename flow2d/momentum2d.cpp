// Momentum equations of the depth-averaged flow: u and v solved one after the other on the
// power-law coefficients that the inner iteration assembles once for both.
//
// The coefficients linearise convection about a face flux known before the solve, as in the
// three-dimensional flow: in a steady iteration the relaxed convecting flux (convflow1..2 at
// level 0), which moves each iteration at most half the way to the new face flux (less on a face
// whose moves turn round, by their secant: flow3d/momentum.cpp); a transient step
// takes its face fluxes at once. Linearised about the face fluxes as the pressure correction
// left them, a river fed wholly through its bank, its upstream end closed, never settled: the
// eddy that the bank inflow drives into the still water above it returned along the far bank
// in a current of 0.2 to 0.25 m/s that took column 9 in one iteration and column 10 in the
// next, one cross-section above the inflow on the reduced example meander. The upwind
// coupling of each column came and went with it, its centre and its velocity correction
// d = 1 / a_P with them (1.6e-3 and 3e-4 s/kg in turn under the friction law of F 24 7, which
// stalled alike), and the next pressure correction moved the current back: the mass defects of
// p' stood at 4 t/s in single columns and the residuals at 2e-2 (u) and 0.4 (k) through 3000
// iterations (README K 3); the still water above the inflow kept 0.23 m3/s. The relaxed flux sees
// each turn of the current damped, and the reach converges in 270 iterations with nothing crossing
// the still water. The centre weighs a column's net outflow in the same relaxed fluxes
// (underrelax2d): a column whose relaxed fluxes all carry water out holds no inflow coefficient,
// and its outflow then stands for what leaves it. A converged flow has relaxed and face fluxes
// equal: its equations are those of its own fluxes, as before.
//
// For each component the discretised equation in mass form (kg/s per m/s) is
//     a_P u_P = sum of a_nb u_nb + S,
// with the bed friction and side-wall terms (wall2d), the pressure-gradient force of the water
// level (gradterms2d), what the G 7 records on the side of a block joint carry in
// (blockside_sources), the storage of a transient run, the resistance of columns partly blocked
// by a moved bed, and, with the water level moved by continuity and F 18, the weight of the
// water along the sloping surface. Under-relaxation is implicit (Patankar 1980). The
// velocity-correction coefficient d = 1 / a_P of the u equation carries the pressure gradient
// into the face fluxes and the pressure correction that follow. The point solver is the only
// solver of the depth-averaged model; the velocity in the blocked boxes of G 13 is zero.
#include "flow2d/steps2d.h"

#include "common/arrays.h"
#include "common/constants.h"
#include "common/control.h"
#include "common/equation.h"
#include "common/grid.h"
#include "common/log.h"
#include "common/runstate.h"
#include "equations/equations.h"
#include "flow2d/columns.h"
#include "flow2d/flow2d.h"
#include "flow3d/flow3d.h"

#include <algorithm>
#include <cmath>

namespace {

// Resistance of a partly blocked column (movable bed): rho g / M^2 style coefficient, kg/m3.
constexpr double BLOCKED_RESISTANCE = 45300.0;
constexpr double BLOCKED_EXPONENT = 5.0;
// rho g in the surface-slope force, N/m3.
constexpr double SPECIFIC_WEIGHT = WATER_DENSITY * GRAVITY;
// A centre coefficient of the u equation below this cannot form the d-factor.
constexpr double SMALLEST_CENTRE = 1.0e-30;

// A column whose bottom grid level lies below the moved bed is partly blocked by sediment:
// a resistance growing with the blocked share r as r^5 slows the flow through it.
void blocked_columns(int eq) {
    if (!(SedMethod > 0 && (movebedmode == 1 || movebedmode == 2))) {
        return;
    }
    double*** current = eq == EQ_U ? xvel : yvel;
    double*** old = eq == EQ_U ? xvelold : yvelold;
    for (int i = 2; i <= xnumber; i++) {
        for (int j = 2; j <= ynumber; j++) {
            const double bed = corner_mean(i, j, 0);
            const double bottom = corner_mean(i, j, 1);
            if (!(bottom + 1e-6 < bed)) {
                continue;
            }
            const double hz = halfdz[i][j][0];
            const double share = std::min(1.0, (bed - bottom) / (2.0 * hz));
            const double oldvalue = old != nullptr ? old[i][j][0] : current[i][j][0];
            const double mean = 0.5 * (oldvalue + current[i][j][0]);
            wap[i][j][0] += std::pow(share, BLOCKED_EXPONENT) * (std::fabs(mean) + 0.001) *
                            BLOCKED_RESISTANCE / roughness[i][j] * planarea[i][j] * 2.0 * hz;
        }
    }
}

// F 36 = 1 with F 18: the weight of the water along the sloping surface.
void surface_slope(int eq) {
    if (!(surface_by_continuity() && F18value > 0.001)) {
        return;
    }
    const int c = eq == EQ_U ? 0 : 1;
    for (int i = 2; i <= xnumber - 1; i++) {
        for (int j = 2; j <= ynumber - 1; j++) {
            const double n = normk[i][j][znumber][c];
            source[i][j][0] -= SPECIFIC_WEIGHT * n * n * planarea[i][j] *
                               (veciz[i][j][znumber] + vecjz[i][j][znumber]);
        }
    }
}

// The velocity in the blocked boxes is zero; every box is cleared, and every dry column of
// G 2 under a moving surface.
void clear_blocked_boxes2d(double*** phi) {
    for (int n = 1; n <= OutblockNo; n++) {
        const OutblockRecord& box = Outblock[n];
        for (int i = std::max(box.i1, 2); i <= std::min(box.i2, xnumber); i++) {
            for (int j = std::max(box.j1, 2); j <= std::min(box.j2, ynumber); j++) {
                phi[i][j][0] = 0.0;
            }
        }
    }
    for (int i = 2; i <= xnumber; i++) {
        for (int j = 2; j <= ynumber; j++) {
            if (dry_column(i, j)) {
                phi[i][j][0] = 0.0;
            }
        }
    }
}

enum class CentreCheck { sound, too_small, not_finite };

// d = 1 / a_P of the u equation for the face fluxes and the pressure correction, and its
// alternatives: the inverse face flux with the storage rate (F 21 < 0), SIMPLEC (K 9 not Y).
CentreCheck velocity_dfactors() {
    for (int i = 2; i <= xnumber; i++) {
        for (int j = 2; j <= ynumber; j++) {
            const double centre = wap[i][j][0];
            if (!std::isfinite(centre)) {
                return CentreCheck::not_finite;
            }
            if (centre < SMALLEST_CENTRE) {
                calculation_failed("Error, wap(%d,%d) = %e\n"
                                   "This error may be avoided by the use of F 7 E in the control "
                                   "file\n",
                                   i, j, centre);
                set_statustext("Error, wap(%d,%d) = %e\n", i, j, centre);
                set_endingtext("Error at iteration %ld: centre coefficient wap(%d,%d) = %e of "
                               "the velocity equations; F 7 E may avoid it",
                               IterCount.load(), i, j, centre);
                return CentreCheck::too_small;
            }
            dcoef[i][j][0] = 1.0 / centre;
            if (rhiechowrelax < 0.0 && dcoefr != nullptr) {
                // A seam column's lower face is the one across the joint (lower_inflow2d).
                const double fluxsum = std::fabs(flow2[i][j][0]) + std::fabs(flow2[i][j - 1][0]) +
                                       std::fabs(flow1[i][j][0]) + std::fabs(lower_inflow2d(i, j));
                dcoefr[i][j][0] = inverse_flux_coefficient(fluxsum, i, j, 0, run_is_transient());
            }
            if (simplec_coupling() && (scheme[EQ_U] == 0 || scheme[EQ_U] == 2) &&
                dcoefn != nullptr) {
                dcoefn[i][j][0] =
                    1.0 / (centre - ae[i][j][0] - aw[i][j][0] - an[i][j][0] - as[i][j][0]);
            }
        }
    }
    return CentreCheck::sound;
}

} // namespace

void momentum_coefficients2d() {
    blend_convecting_fluxes2d(convecting_flux_weight());
    const ConvectingFluxes convecting;
    coeff2d_powerlaw();
}

// Momentum equation eq (1 u, 2 v) on the coefficients assembled for both. False when the
// computation must end (a centre coefficient too small or not a number).
bool momentum_equation2d(int eq) {
    equation = eq;
    clear_equation2d();
    wall2d();
    gradterms2d();
    blockside_sources(eq, FlowDims::DepthAveraged);
    storage_term2d(eq);
    blocked_columns(eq);
    surface_slope(eq);
    double*** phi = eq == EQ_U ? xvel : yvel;
    underrelax2d(phi, momrelax, {convflow1, convflow2, convflow3});
    if (eq == EQ_U) {
        const CentreCheck check = velocity_dfactors();
        if (check == CentreCheck::too_small) {
            WaterBusy = 0;
            return false;
        }
        if (check == CentreCheck::not_finite) {
            flow_diverged("Centre coefficient of eq: u is not a number");
            return false;
        }
    }
    f = phi;
    hold_blocked_boxes2d();
    // After d, as in the three-dimensional flow: the hold acts through the closed faces alone,
    // which pass no correction, and leaves d of the open faces as it was.
    slot_hold2d();
    // The point solver is the only solver of the depth-averaged model, so its 1 / a_P is
    // formed whatever K 10 says (an older equation's values would solve another equation).
    inverse_centre2d();
    residual2d();
    if (blockcorr[eq] == 1) {
        blockcorrection2d();
    }
    for (int sweep = 0; sweep < nsweeps[eq]; sweep++) {
        gaussseidel2d();
    }
    clear_blocked_boxes2d(phi);
    debug_dump2d(eq);
    return true;
}
