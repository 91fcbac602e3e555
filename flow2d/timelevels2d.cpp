// Time levels of a transient depth-averaged run and the storage term that reads them.
//
// The storage term of u, v, k and epsilon in the column of plan area A and half height hz,
//     rho V (phi - phi_old) / dt                           (first order, implicit Euler), or
//     rho V (3 phi - 4 phi_old + phi_old2) / (2 dt)        (second order, BDF2: F 208),
// V = 2 A hz, needs the depth-averaged fields (level k = 0) of the previous time step and, for
// the second form, of the step before. Every outer iteration of a transient run is one time
// step; the levels are stored at its head, ghost columns included, as in the three-dimensional
// flow (flow3d/timelevels.cpp), and with them the damping velocities of the faces, which the
// face fluxes of the next step carry on (equations/rhiechow2d.cpp).
//
// The bed change of a bed-change loop moves the faces under the fluxes of the step's flow; read
// at the head of the next step on the moved faces, they would give a damping off by the change
// of the faces' areas. The loop therefore stores the level before the bed moves
// (face_damping_of_step2d), and the next step's head keeps it.
//
// The water-level update (F 36 1) lays new face fluxes on the grid it has moved, and the next
// step takes their damping, a step ahead of the velocities: the lag that made a cross-channel
// seiche grow in the three-dimensional flow. Here it does not: on the example channel at steps
// of 0.025 to 0.2 s and 1 to 10 inner iterations a seeded seiche falls twentyfold in eight
// periods, and stored before the update the level changes that decay by less than a tenth. A
// run continued from its files can only take the damping of the fluxes they hold, the laid
// ones, so the one run keeps taking them too: stored, the continued run ended 3e-4 m/s off.
#include "flow2d/steps2d.h"

#include "common/arrays.h"
#include "common/constants.h"
#include "common/control.h"
#include "common/grid.h"
#include "common/runstate.h"
#include "equations/equations.h"
#include "flow2d/flow2d.h"
#include "flow3d/flow3d.h"

namespace {

// Density times the column volume over the time step: 2 rho A_plan hz / dt, kg/s.
constexpr double STORAGE_FACTOR = 2.0 * WATER_DENSITY;

// The field of an equation in the depth-averaged state and its time level one step back.
double*** old_field(int eq) {
    switch (eq) {
    case EQ_U:
        return xvelold;
    case EQ_V:
        return yvelold;
    case EQ_KINEN:
        return kinenold;
    default:
        return epsilonold;
    }
}

// Its time level two steps back, when F 208 asks for the second order in time for it (the
// velocities with any F 208 but 0, k and epsilon above 1) and that level holds a step.
double*** older_field(int eq) {
    switch (eq) {
    case EQ_U:
        return second_time_level(xvelold2, timescheme != 0);
    case EQ_V:
        return second_time_level(yvelold2, timescheme != 0);
    case EQ_KINEN:
        return second_time_level(kinenold2, timescheme > 1);
    default:
        return second_time_level(epsilonold2, timescheme > 1);
    }
}

// One depth-averaged time level: to <- from, ghost columns included; a level that was not
// allocated (F 208 asks for none) is skipped.
void copy_level2d(double*** to, double*** from) {
    if (to == nullptr || from == nullptr) {
        return;
    }
    for (int i = 1; i <= xnumber + 1; i++) {
        for (int j = 1; j <= ynumber + 1; j++) {
            to[i][j][0] = from[i][j][0];
        }
    }
}

// The second-previous levels that F 208 keeps: velocities when it is not 0, k and epsilon when
// it is above 1.
void keep_second_levels() {
    if (timescheme != 0) {
        copy_level2d(xvelold2, xvelold);
        copy_level2d(yvelold2, yvelold);
    }
    if (timescheme > 1) {
        copy_level2d(kinenold2, kinenold);
        copy_level2d(epsilonold2, epsilonold);
    }
}

// The levels of the face damping velocities, in the order of the velocities' levels: the
// second-previous level takes the previous one (F 208 not 0), then the previous level takes the
// damping of the present face fluxes; at the first step both hold it.
void shift_face_levels2d(bool firststep) {
    if (facedamp1old == nullptr) {
        return;
    }
    if (timescheme != 0 && !firststep) {
        copy_level2d(facedamp1old2, facedamp1old);
        copy_level2d(facedamp2old2, facedamp2old);
    }
    face_damping_level2d(facedamp1old, facedamp2old);
    if (timescheme != 0 && firststep) {
        copy_level2d(facedamp1old2, facedamp1old);
        copy_level2d(facedamp2old2, facedamp2old);
    }
}

} // namespace

// Transient storage of a column, d = rho V / dt: implicit Euler, d into wap and d old into the
// source; the second-order backward difference (F 208), 1.5 d into wap and d (2 old - 0.5
// older) into the source, as in the three-dimensional flow.
void storage_term2d(int eq) {
    if (!run_is_transient()) {
        return;
    }
    double*** old = old_field(eq);
    double*** older = older_field(eq);
    for (int i = 2; i <= xnumber; i++) {
        for (int j = 2; j <= ynumber; j++) {
            const double t = STORAGE_FACTOR * planarea[i][j] * halfdz[i][j][0] / timestep;
            if (older != nullptr) {
                wap[i][j][0] += 1.5 * t;
                source[i][j][0] += t * (2.0 * old[i][j][0] - 0.5 * older[i][j][0]);
            } else {
                wap[i][j][0] += t;
                source[i][j][0] += t * old[i][j][0];
            }
        }
    }
}

// Every outer iteration is one time step: old2 <- old, old <- the fields. The first iteration
// of a computation has no earlier step and stores its start in both levels.
void timelevel_shift2d(long it) {
    const bool firststep = it <= 1 || storedsteps == 0;
    if (!firststep) {
        keep_second_levels();
    }
    copy_level2d(xvelold, xvel);
    copy_level2d(yvelold, yvel);
    copy_level2d(kinenold, kinen);
    copy_level2d(epsilonold, epsilon);
    // A computation's first step takes the damping of the fluxes it starts from: a level stored
    // by the end of an earlier computation belongs to that one.
    if (firststep || !facelevelstored) {
        shift_face_levels2d(firststep);
    }
    facelevelstored = false;
    if (firststep) {
        keep_second_levels();
    }
    storedsteps = firststep ? 1 : 2;
}

void face_damping_of_step2d() {
    if (!run_is_transient() || facedamp1old == nullptr || storedsteps == 0 || facelevelstored) {
        return;
    }
    shift_face_levels2d(false);
    facelevelstored = true;
}
