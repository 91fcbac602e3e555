// Time levels of a transient run.
//
// The storage term of the momentum, k, epsilon and temperature equations,
//     rho V (phi - phi_old) / dt                           (first order, implicit Euler), or
//     rho V (3 phi - 4 phi_old + phi_old2) / (2 dt)        (second order, BDF2: F 208 for the
//                                                           velocities, k and epsilon),
// needs the fields of the previous time step and, for the second form, of the step before.
// Every outer iteration of a transient run is one time step; the levels are stored at its head,
// before the inner iterations change the fields:
//     phi_old2 <- phi_old   (velocities when F 208 is not 0; k and epsilon when F 208 > 1)
//     phi_old  <- phi
// At the first outer iteration of a computation (and at the first call of a time loop that
// finds no levels yet) there is no earlier step: both levels take the current fields and the
// storage term is the first-order one until the second-previous level holds a step of its own
// (storedsteps counts them), the usual start of BDF2 by one implicit Euler step.
//
// The face fluxes keep the same levels of their damping velocities (the face velocity minus the
// mean of its two cells' velocities), which the face fluxes of the next step carry on
// (equations/rhiechow.cpp).
//
// The copies cover the ghost cells too (i = 1..xnumber+1, j = 1..ynumber+1, k = 0..znumber+1),
// so that the boundary values of the previous step stay with it; the temperature, solved only
// in the interior cells, is stored there.
#include "flow3d/flow3d.h"

#include "common/arrays.h"
#include "common/chunks.h"
#include "common/control.h"
#include "common/grid.h"
#include "common/runstate.h"
#include "equations/equations.h"
#include "flow3d/iteration.h"

namespace {

// phi_to <- phi_from over the cross-sections first..last, ghost cells across and vertically
// included. A level that was not allocated (the run asks for no such level) is skipped.
void copy_level(double*** to, double*** from, int first, int last) {
    if (to == nullptr || from == nullptr) {
        return;
    }
    for (int i = first; i <= last; i++) {
        for (int j = 1; j <= ynumber + 1; j++) {
            for (int k = 0; k <= znumber + 1; k++) {
                to[i][j][k] = from[i][j][k];
            }
        }
    }
}

// phi_old2 <- phi_old: the velocities when F 208 is not 0, k and epsilon when it is above 1.
void store_second_levels(int first, int last) {
    if (timescheme != 0) {
        copy_level(xvelold2, xvelold, first, last);
        copy_level(yvelold2, yvelold, first, last);
        copy_level(zvelold2, zvelold, first, last);
        copy_level(facedamp1old2, facedamp1old, first, last);
        copy_level(facedamp2old2, facedamp2old, first, last);
        copy_level(facedamp3old2, facedamp3old, first, last);
    }
    if (timescheme > 1) {
        copy_level(kinenold2, kinenold, first, last);
        copy_level(epsilonold2, epsilonold, first, last);
    }
}

// The shift of one chunk. The ghost cross-sections belong to the chunks that hold the first
// and the last interior cross-section. Every element is written by one thread only, and each
// cell is shifted in the order the levels need (old2 from old before old from the field, or
// after it at the first step), so chunks need no barrier between the levels.
void shift_cells(int istart, int iend, bool firststep) {
    const int first = (istart <= 2 && 2 <= iend) ? 1 : istart;
    const int last = (istart <= xnumber && xnumber <= iend) ? xnumber + 1 : iend;
    if (last < first) {
        return; // an empty chunk of a team larger than the cross-sections
    }
    if (!firststep) {
        store_second_levels(first, last);
    }
    copy_level(xvelold, xvel, first, last);
    copy_level(yvelold, yvel, first, last);
    copy_level(zvelold, zvel, first, last);
    copy_level(kinenold, kinen, first, last);
    copy_level(epsilonold, epsilon, first, last);
    if (facedamp1old != nullptr) {
        face_damping_level(istart, iend, facedamp1old, facedamp2old, facedamp3old);
    }
    if (firststep) {
        store_second_levels(first, last);
    }
}

// The temperature of the interior cells, the only cells its equation solves.
void store_temperature() {
    if (temperatureold == nullptr || temperature == nullptr) {
        return;
    }
    for (int i = 2; i <= xnumber; i++) {
        for (int j = 2; j <= ynumber; j++) {
            for (int k = 2; k <= znumber; k++) {
                temperatureold[i][j][k] = temperature[i][j][k];
            }
        }
    }
}

} // namespace

void TimelevelShiftOpenMP(int istart, int iend) {
    shift_cells(istart, iend, false);
}
void TimelevelStartOpenMP(int istart, int iend) {
    shift_cells(istart, iend, true);
}

void timelevel_shift(long iteration) {
    if (!run_is_transient()) {
        return;
    }
    const bool firststep = iteration <= 1 || storedsteps == 0;
    run_chunks(firststep ? TimelevelStartOpenMP : TimelevelShiftOpenMP);
    storedsteps = firststep ? 1 : 2;
    if (tempswitch == 1) {
        store_temperature();
    }
}
