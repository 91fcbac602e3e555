// The time derivative of a transient run in the discretised equations.
//
// The momentum, k and epsilon equations of a transient run carry the storage of the quantity
// in the cell, rho V dphi/dt with rho V = 2000 A h the mass of water in the cell (A the plan
// area of the column, h half the cell height). It is discretised by backward differences of a
// constant step dt at the new level (Ferziger and Peric 2002):
//     first order (implicit Euler):  rho V (phi - phi_old) / dt
//     second order (BDF2):           rho V (1.5 phi - 2 phi_old + 0.5 phi_old2) / dt
// The second form needs a second earlier level that holds a step of its own; until it does
// (the first step of a computation), the first form stands in, the usual start of BDF2.
//
// The part of the new level, b0 rho V / dt, belongs to the centre coefficient a_P of the
// velocities, and so to every velocity-correction coefficient the face fluxes take: d = alpha /
// a_P, and the inverse face flux of F 21 < 0, 1 / (sum |F| / 2 + b0 rho V / (alpha dt)). Without
// it the latter kept its steady size while a_P grows as 1 / dt: the damping of the face fluxes
// responded to a pressure difference across a face some tens of times more strongly than the
// pressure correction, which expects rho A^2 alpha / a_P, and an odd-even mode of the pressure
// grew from step to step.
#include "common/arrays.h"
#include "common/constants.h"
#include "common/control.h"
#include "common/equation.h"
#include "common/grid.h"
#include "common/runstate.h"
#include "equations/equations.h"

bool storage_terms_on() {
    return surfaceopt1 == 1 && run_is_transient();
}

double storage_rate(int i, int j, int k) {
    return 2.0 * WATER_DENSITY * planarea[i][j] * halfdz[i][j][k] / timestep;
}

BackwardDifference backward_difference(bool secondorder) {
    return secondorder ? BackwardDifference{1.5, 2.0, 0.5} : BackwardDifference{1.0, 1.0, 0.0};
}

double*** second_time_level(double*** older, bool asked) {
    return asked && storedsteps >= 2 ? older : nullptr;
}

double inverse_flux_coefficient(double fluxsum, int i, int j, int k, bool storage) {
    double centre = 0.5 * fluxsum + 0.5e-20; // kg/s
    if (storage) {
        const bool secondorder = second_time_level(xvelold2, timescheme != 0) != nullptr;
        centre += backward_difference(secondorder).newest * storage_rate(i, j, k) / momrelax;
    }
    return 1.0 / centre;
}
