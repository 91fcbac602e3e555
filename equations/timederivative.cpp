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
#include "common/arrays.h"
#include "common/constants.h"
#include "common/control.h"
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
