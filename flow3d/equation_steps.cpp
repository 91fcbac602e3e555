// Steps that every transported quantity of the flow iteration (u, v, w, k and epsilon or omega)
// runs in the same way on the shared coefficient set: the neighbour coefficients by the
// equation's scheme, the wall law, and the solution of the assembled equation
//     a_P phi_P = sum of a_nb phi_nb + S
// (blocked boxes held fixed, residual, block correction, solver sweeps). Coefficients and wall
// laws run serially over the whole grid or, with NumChunks positive, as chunk kernels in a team
// of NumChunks threads; a chunk writes only its own cross-sections, so both give the same
// equation.
#include "flow3d/flow3d.h"

#include "common/arrays.h"
#include "common/chunks.h"
#include "common/constants.h"
#include "common/control.h"
#include "common/equation.h"
#include "common/grid.h"
#include "equations/equations.h"
#include "equations/facecoupling.h"
#include "flow3d/iteration.h"

namespace {

// Blocked boxes of G 13, and the dry columns of G 2 under a moving surface: their cells keep
// their value. The huge centre coefficient makes the solvers leave them as they are (and the
// residual skip them); the velocities of both are held at 0 by the flux correction. The
// turbulence of a box cell is set, not added to: its centre and source become those of a fixed
// value, the floor of k or epsilon, as the box columns of the depth-averaged model take it.
// Added to the wall law's fixed value of epsilon in the bed cell of a box standing on the bed,
// the box's coefficient made that cell hold a blend of the two (1.9e-14 m2/s3 against the
// floor of 1e-14 of the cells above it); added to nothing, it left k at its production over
// 1e30 and the floor of the equation alone to hold it.
//
// The vertical velocity of a water cell closed along k on both sides (walls_both_sides: a top cell
// over a box under the open surface) is held at 0 too: neither face passes water, and the pressure
// difference that would stop a vertical motion there is no difference of the water's pressure (the
// box's held value, the ghost above the surface) and is dropped. Left to its equation, w kept what
// convection carried in: the water rising over the upstream end of a block up to the top cell of
// the example channel carried 0.2 m/s of w along the whole block (a sixth of the speed along it),
// and under the level moved by continuity the weight of the water, with nothing against it, ran the
// surface away within 0.2 s. Held after the relaxation, the value is 0 whatever the cell held
// before.
//
// A cell whose two k faces are both closed (sealed_both_sides: the bed under a hanging box, a box
// under the lid of a conduit) is held by its walls instead (slot_hold), on the velocity along the
// mean normal of the two faces: on a sloping bed that normal leans, and the water running along the
// bed under the box has a w of its own. Held at w = 0 as well, the walls' hold then took the
// horizontal velocity up the slope for the velocity through the faces: under a box hanging over a
// bank of the reduced example meander (bank slope 0.2) the bed cells kept up to 0.037 m/s through
// their bed and the box (3.6 % of the open water's speed), up to 0.010 with the walls' hold alone,
// whose w followed the bed (to -0.029 m/s). The walls carry the weight of such a cell's water as
// well (weight_on_walls).
void fix_blocked_boxes() {
    const bool turbulence = equation == EQ_KINEN || equation == EQ_EPSILON;
    const double held = equation == EQ_KINEN ? KINEN_BOUND : EPSILON_BOUND;
    for (int n = 1; n <= OutblockNo; n++) {
        const OutblockRecord& box = Outblock[n];
        for (int i = box.i1; i <= box.i2; i++) {
            for (int j = box.j1; j <= box.j2; j++) {
                for (int k = box.k1; k <= box.k2; k++) {
                    if (turbulence) {
                        wap[i][j][k] = FIX_COEFF;
                        source[i][j][k] = FIX_COEFF * held;
                    } else {
                        wap[i][j][k] += FIX_COEFF;
                    }
                }
            }
        }
    }
    for (int i = 2; i <= xnumber; i++) {
        for (int j = 2; j <= ynumber; j++) {
            if (!dry_column(i, j)) {
                continue;
            }
            for (int k = 2; k <= znumber; k++) {
                wap[i][j][k] += FIX_COEFF;
            }
        }
    }
    if (equation != EQ_W) {
        return;
    }
    for (int i = 2; i <= xnumber; i++) {
        for (int j = 2; j <= ynumber; j++) {
            for (int k = 2; k <= znumber; k++) {
                if (walls_both_sides(i, j, k, WALLTWIN_K) &&
                    !sealed_both_sides(i, j, k, WALLTWIN_K)) {
                    wap[i][j][k] += FIX_COEFF;
                }
            }
        }
    }
}

// Block correction of K 5: before the sweeps with variant 1, and with variant 4 in chunks.
void block_correction(int eq, bool chunked) {
    const int variant = blockcorr[eq];
    if (variant == 1) {
        flowroutines.BlockCorrection();
    } else if (variant == 4 && chunked && NumChunks > 0) {
        flowroutines.BlockCorrectionOpenMP();
    }
}

void solver_sweeps(int eq, bool thirteen) {
    for (int sweep = 1; sweep <= nsweeps[eq]; sweep++) {
        solver_call(thirteen);
    }
}

void stamp_slot(int slot) {
    if (slot > 0) {
        stamp_walltime(slot);
    }
}

// The schemes of K 6, in the order of the routine tables below.
enum Scheme { POWERLAW, SOU, SCHEME2, QUICK };

// Second-order upwind and QUICK need the second-neighbour arrays; without them the power law.
Scheme scheme_of(int eq) {
    switch (scheme[eq]) {
    case 1:
        return aee != nullptr ? SOU : POWERLAW;
    case 2:
        return SCHEME2;
    case 3:
        return aee != nullptr ? QUICK : POWERLAW;
    default:
        return POWERLAW;
    }
}

} // namespace

// The 13-point coefficients need the 13-point point solver; otherwise the solver of K 10: the
// point solver, the column solver or the line solver.
void solver_call(bool thirteen) {
    if (thirteen) {
        flowroutines.WaterGaussSOU();
    } else if (point_gauss_seidel()) {
        flowroutines.WaterGaussSeidel();
    } else if (column_gauss_seidel()) {
        flowroutines.WaterColumnGaussSeidel();
    } else {
        flowroutines.WaterTDMA();
    }
}

bool chunked_step(int serialswitch) {
    return NumChunks > 0 && intlist[serialswitch] != 1;
}

void scheme_coefficients(int eq) {
    void (*const routines[])() = {flowroutines.coeffe_powerlaw, flowroutines.coeffe_sou,
                                  flowroutines.coeffe_scheme2, flowroutines.coeffe_quick};
    routines[scheme_of(eq)]();
}

// The second-order kernels hold team barriers: every thread of the team calls its kernel once.
void chunked_scheme_coefficients(int eq) {
    void (*const kernels[])(int, int) = {
        flowroutines.coeffe_powerlawOpenMP, flowroutines.coeffe_souOpenMP,
        flowroutines.coeffe_scheme2OpenMP, flowroutines.coeffe_quickOpenMP};
    run_chunks(kernels[scheme_of(eq)]);
}

void chunked_wall_laws() {
    if (walllaw2 != 0) {
        run_chunks(flowroutines.wall_laws2);
    } else if (walltype == 1) {
        // The nearest-wall search spans the whole grid: it runs once, not once per chunk.
        flowroutines.wall_mdist();
    } else {
        run_chunks(flowroutines.wall_lawsOpenMP);
    }
}

void serial_wall_laws(bool plugin) {
    if (plugin && nearboundswitch > 0) {
        flowroutines.wall_laws_dll();
    } else if (walllaw2 != 0) {
        flowroutines.wall_laws2(2, xnumber);
    } else if (walltype == 1) {
        flowroutines.wall_mdist();
    } else {
        flowroutines.wall_laws();
    }
}

void inverse_centreOpenMP(int istart, int iend) {
    for (int i = istart; i <= iend; i++) {
        for (int j = 2; j <= ynumber; j++) {
            for (int k = 2; k <= znumber; k++) {
                apinv[i][j][k] = 1.0 / wap[i][j][k];
            }
        }
    }
}

void inverse_centre() {
    run_chunks(inverse_centreOpenMP);
}

void solve_equation(double*** phi, int eq, const SolveSteps& steps) {
    f = phi;
    fix_blocked_boxes();
    if (point_gauss_seidel()) {
        inverse_centre();
    }
    stamp_slot(steps.stamps[0]);
    // The residual says how far the field the iteration began with is from this iteration's
    // equation: a move made before the equation (epsilon carried with k's step) is part of the
    // iteration's move, and a residual of the moved field alone would let the convergence
    // criterion pass a field that the next iterations still move by more.
    f = steps.start != nullptr ? steps.start : phi;
    flowroutines.Residual();
    f = phi;
    stamp_slot(steps.stamps[1]);
    if (steps.blockcorrection) {
        block_correction(eq, steps.chunked);
    }
    stamp_slot(steps.stamps[2]);
    solver_sweeps(eq, steps.thirteenpoint);
    stamp_slot(steps.stamps[3]);
}
