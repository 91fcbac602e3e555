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
// (equations/rhiechow.cpp). The level is that of the fluxes the step ended with, the fluxes
// whose water the step stored. Under the level by continuity (F 36 1) the update after the
// step moves the grid and lays new face fluxes on it, from the velocities of the step and the
// level it has just reached; read at the head of the next step, those gave the damping of a
// level one step ahead of the velocities, with its earlier level carried once more. For a
// surface wave the damping then led the flow by a step: on the example channel (steps of
// 0.05 s, 3 inner iterations, the column solver) a seiche across the channel, 2 m long,
// antisymmetric about the centre line, grew by 13 % a period (0.67 s) until the speeds of its
// two halves differed by 0.99 m/s after 60 s, at steps of 0.04 and 0.05 s (not at 0.025, 0.06
// or 0.1 s). The update therefore stores the level before it moves the grid
// (face_damping_of_step), and the head of the next step keeps it. The transient bed-change
// loops store it in the same way before the bed change moves the faces under the step's fluxes
// (sediment/timeloop.cpp): read on the moved faces, the fluxes would give a damping off by the
// change of the faces' areas.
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
    }
    if (timescheme > 1) {
        copy_level(kinenold2, kinenold, first, last);
        copy_level(epsilonold2, epsilonold, first, last);
    }
}

// The ghost cross-sections belong to the chunks that hold the first and the last interior
// cross-section.
struct ChunkRange {
    int first;
    int last;
};

ChunkRange chunk_range(int istart, int iend) {
    return {(istart <= 2 && 2 <= iend) ? 1 : istart,
            (istart <= xnumber && xnumber <= iend) ? xnumber + 1 : iend};
}

// The levels of the face damping velocities, in the order of the velocities' levels: the
// second-previous level takes the previous one (F 208 not 0), then the previous level takes the
// damping of the current face fluxes; at the first step both hold it.
void shift_face_levels(int istart, int iend, bool firststep) {
    if (facedamp1old == nullptr) {
        return;
    }
    const ChunkRange range = chunk_range(istart, iend);
    const bool second = timescheme != 0 && range.first <= range.last;
    if (second && !firststep) {
        copy_level(facedamp1old2, facedamp1old, range.first, range.last);
        copy_level(facedamp2old2, facedamp2old, range.first, range.last);
        copy_level(facedamp3old2, facedamp3old, range.first, range.last);
    }
    face_damping_level(istart, iend, facedamp1old, facedamp2old, facedamp3old);
    if (second && firststep) {
        copy_level(facedamp1old2, facedamp1old, range.first, range.last);
        copy_level(facedamp2old2, facedamp2old, range.first, range.last);
        copy_level(facedamp3old2, facedamp3old, range.first, range.last);
    }
}

// The shift of one chunk. Every element is written by one thread only, and each cell is
// shifted in the order the levels need (old2 from old before old from the field, or after it
// at the first step), so chunks need no barrier between the levels. The face levels are
// shifted here unless the end of the previous step has stored them (facelevelstored).
void shift_cells(int istart, int iend, bool firststep) {
    const ChunkRange range = chunk_range(istart, iend);
    if (range.last < range.first) {
        return; // an empty chunk of a team larger than the cross-sections
    }
    if (!firststep) {
        store_second_levels(range.first, range.last);
    }
    copy_level(xvelold, xvel, range.first, range.last);
    copy_level(yvelold, yvel, range.first, range.last);
    copy_level(zvelold, zvel, range.first, range.last);
    copy_level(kinenold, kinen, range.first, range.last);
    copy_level(epsilonold, epsilon, range.first, range.last);
    // A computation's first step takes the damping of the fluxes it starts from: a level
    // stored by the end of an earlier computation belongs to that one.
    if (firststep || !facelevelstored) {
        shift_face_levels(istart, iend, firststep);
    }
    if (firststep) {
        store_second_levels(range.first, range.last);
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
void FaceDampingOfStepOpenMP(int istart, int iend) {
    shift_face_levels(istart, iend, false);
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
    facelevelstored = false;
    storedsteps = firststep ? 1 : 2;
    if (tempswitch == 1) {
        store_temperature();
    }
}

bool computation_first_step(long iteration, long start) {
    return iteration <= 1 || (iteration == start && bedchangestep == 0);
}

void face_damping_of_step() {
    if (!run_is_transient() || facedamp1old == nullptr || storedsteps == 0 || facelevelstored) {
        return;
    }
    run_chunks(FaceDampingOfStepOpenMP);
    facelevelstored = true;
}
