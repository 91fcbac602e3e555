// Turbulence equations of the depth-averaged flow: the depth-averaged k-epsilon model of Rastogi
// and Rodi (1978), k (equation 5) and epsilon (equation 6) solved once per inner iteration after
// the pressure correction.
//
// Each is assembled in mass form on the shared coefficient set,
//     a_P phi_P = sum of a_nb phi_nb + S,
// with the power-law coefficients of its own viscosity (visc2d, coeff2d_powerlaw), the
// production and dissipation of the model (turb2d), the bed and wall terms (wall2d), what the
// G 7 records on the side of a block joint carry in (blockside_sources), the storage of a
// transient run and implicit under-relaxation, whose centre weighs a column's net outflow in the
// face fluxes that the coefficients were assembled with. After the sweeps epsilon, and k when
// its K 6 of k is positive, are held at 1e-14 and 1e-12 so that the eddy viscosity
// c_mu k^2 / epsilon stays defined.
#include "flow2d/steps2d.h"

#include "common/arrays.h"
#include "common/constants.h"
#include "common/control.h"
#include "common/equation.h"
#include "common/grid.h"
#include "equations/equations.h"
#include "flow2d/flow2d.h"

#include <algorithm>

// k (eq 5) or epsilon (eq 6).
void turbulence_equation2d(int eq) {
    equation = eq;
    double*** phi = eq == EQ_KINEN ? kinen : epsilon;
    const double factor = eq == EQ_KINEN ? relaxk : relaxe;
    visc2d();
    coeff2d_powerlaw();
    turb2d();
    wall2d();
    blockside_sources(eq, FlowDims::DepthAveraged);
    storage_term2d(eq);
    underrelax2d(phi, factor, {flow1, flow2, flow3});
    f = phi;
    hold_blocked_boxes2d();
    inverse_centre2d();
    residual2d();
    for (int sweep = 0; sweep < nsweeps[eq]; sweep++) {
        if (blockcorr[eq] == 1) {
            blockcorrection2d();
        }
        gaussseidel2d();
    }
    const bool floor = eq == EQ_EPSILON || scheme[EQ_KINEN] > 0;
    const double least = eq == EQ_KINEN ? KINEN_BOUND : EPSILON_BOUND;
    if (floor) {
        for (int i = 0; i <= xnumber + 1; i++) {
            for (int j = 0; j <= ynumber + 1; j++) {
                phi[i][j][0] = std::max(phi[i][j][0], least);
            }
        }
    }
    debug_dump2d(eq);
}
