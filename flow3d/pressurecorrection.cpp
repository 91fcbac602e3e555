// Pressure correction of the flow iteration (SIMPLE; Patankar and Spalding 1972).
//
// After the momentum equations the face fluxes (kg/s) are interpolated from the new velocities
// and the pressure by Rhie and Chow (1983). Their imbalance in a cell is the source of the
// pressure-correction equation
//     a_P p'_P = sum of a_nb p'_nb + (mass inflow - mass outflow),
// whose coefficients rho A^2 d come from the velocity-correction coefficient d of the momentum
// equations. Solved from p' = 0, it corrects the face fluxes, the velocities and (relaxed by
// K 3) the pressure. The sum of the sources before the correction is the continuity defect
// that the frame tests; with the water-level update of F 36 = 1 the top cells are held at
// p' = 0, the pressure there being set by the water surface, and the cells below couple to
// them.
//
// With NumChunks positive the face fluxes, the p' coefficients and the flux correction run as
// chunk kernels in a team of NumChunks threads, unless their G 50 switch sends them back to
// the serial routine. The chunk kernels write only the faces and cells of their own
// cross-sections; what spans the whole grid (zero flux through walls and blocked boxes, dry
// columns, the smoothing of vegetated cells) follows each region serially. The end-face copy
// of F 174 is made by the serial face-flux routine only.
#include "flow3d/flow3d.h"

#include "common/arrays.h"
#include "common/chunks.h"
#include "common/constants.h"
#include "common/control.h"
#include "common/equation.h"
#include "common/grid.h"
#include "common/log.h"
#include "equations/equations.h"
#include "flow3d/iteration.h"

#include <omp.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// 1 / (2 g rho^2): the velocity head of a face is F^2 / A^2 times this, F in kg/s.
constexpr double VELOCITY_HEAD = 5.0969e-08;

// p' starts from 0, and the point solver takes 1 / a_P: both cell by cell, so each chunk does
// both for its own cells in one region.
void clear_correction() {
    const bool point = point_gauss_seidel();
    run_chunks([point](int istart, int iend) {
        chunk_array_elements(istart, iend, 0,
                             [](int i, int j, int k) { pcorrection[i][j][k] = 0.0; });
        if (point) {
            inverse_centreOpenMP(istart, iend);
        }
    });
}

// Solver sweeps of p' with the block correction of K 5: before every sweep (1, and 4 in a
// chunked run) or before the first sweep only (5, 6, 7).
void correction_sweeps() {
    const int variant = blockcorr[EQ_PCORR];
    for (int sweep = 1; sweep <= nsweeps[EQ_PCORR]; sweep++) {
        if (block_correction_before_sweep(variant, sweep)) {
            flowroutines.BlockCorrection();
        } else if (variant == 4 && NumChunks > 0) {
            flowroutines.BlockCorrectionOpenMP();
        }
        // p' has the 7-point form whatever the schemes of the momentum equations.
        solver_call(false);
    }
}

// One step of the correction: its chunk kernel in a team of NumChunks threads, then the
// whole-grid clean-up (none when null), or the serial routine, which holds the clean-up.
void correction_step(int serialswitch, void (*kernel)(int, int), void (*cleanup)(),
                     void (*serial)()) {
    if (chunked_step(serialswitch)) {
        run_chunks(kernel);
        if (cleanup != nullptr) {
            cleanup();
        }
    } else {
        serial();
    }
}

// The continuity defect of the cross-sections istart..iend before the correction: the signed
// sum of the cell imbalances and the largest of them (the first cell that reaches it; cell
// 0, 0, 0 when every imbalance is 0).
ContinuityDefect chunk_continuity(int istart, int iend) {
    ContinuityDefect defect{0.0, 0.0, 0, 0, 0};
    for (int i = istart; i <= iend; i++) {
        for (int j = 2; j <= ynumber; j++) {
            for (int k = 2; k <= znumber; k++) {
                const double imbalance = source[i][j][k];
                defect.sum += imbalance;
                if (std::fabs(imbalance) > defect.largest) {
                    defect.largest = std::fabs(imbalance);
                    defect.i = i;
                    defect.j = j;
                    defect.k = k;
                }
            }
        }
    }
    return defect;
}

// The chunks' defects joined in the order of their cross-sections: the sums added (a chunked
// run adds in another order than a serial one, which changes the last bits of the sum only),
// and the first cell that holds the largest imbalance. When every imbalance is 0 the cell of
// the previous inner iteration stays.
void measure_continuity() {
    // One slot per chunk, kept from one inner iteration to the next (cleared, not reallocated);
    // the slots of a smaller team than asked stay empty.
    thread_local std::vector<ContinuityDefect> parts;
    parts.assign(static_cast<std::size_t>(std::max(NumChunks, 1)),
                 ContinuityDefect{0.0, 0.0, 0, 0, 0});
    // The team writes through the calling thread's slots (each member has a thread_local of its
    // own).
    ContinuityDefect* const slots = parts.data();
    run_chunks([slots](int istart, int iend) {
        slots[omp_get_thread_num()] = chunk_continuity(istart, iend);
    });
    double sum = 0.0;
    double largest = 0.0;
    for (const ContinuityDefect& part : parts) {
        sum += part.sum;
        if (part.largest > largest) {
            largest = part.largest;
            continuity.i = part.i;
            continuity.j = part.j;
            continuity.k = part.k;
        }
    }
    continuity.sum = sum;
    continuity.largest = largest;
}

// G 9: energy head of one cross-section: the area-weighted mean over its faces of the velocity
// head V^2 / (2 g) (m) plus the face pressure, which the log line gives in N/m2 as it always
// has (divide by rho g = 9810 for metres).
void log_energy_head(int section) {
    double energy = 0.0;
    double area = 0.0;
    for (int j = 2; j <= ynumber; j++) {
        for (int k = 2; k <= znumber; k++) {
            const double A = areai[section][j][k];
            const double F = flow1[section][j][k];
            energy += F * F / A * VELOCITY_HEAD +
                      0.5 * A * (pressure[section][j][k] + pressure[section + 1][j][k]);
            area += A;
        }
    }
    if (!boogie_printf("Specifice energy for section %d = %e\n", section, energy / area)) {
        boogie_open_failure();
    }
}

// The cells of a blocked box (G 13) take no part in the continuity of the flow: the faces of
// the box carry no flux, as the flux correction closes them afterwards. A correction that
// coupled a cell of the flow to a blocked neighbour would balance that cell with a flux through
// the box's face, which the closing then takes away: the water of that correction is lost,
// around a box of type 0 on every side, around the other types on the sides too close to the
// grid's edge for a wall. So no coefficient couples across the faces of a box, and its cells,
// left without coefficients, are held at p' = 0 when the centre coefficients are formed.
void uncouple_cell(int i, int j, int k) {
    auto inside = [](int i, int j, int k) {
        return i >= 2 && i <= xnumber && j >= 2 && j <= ynumber && k >= 2 && k <= znumber;
    };
    // The neighbour's coefficient towards the blocked cell, then the cell's own.
    if (inside(i - 1, j, k)) {
        aw[i - 1][j][k] = 0.0;
    }
    if (inside(i + 1, j, k)) {
        ae[i + 1][j][k] = 0.0;
    }
    if (inside(i, j - 1, k)) {
        an[i][j - 1][k] = 0.0;
    }
    if (inside(i, j + 1, k)) {
        as[i][j + 1][k] = 0.0;
    }
    if (inside(i, j, k - 1)) {
        at[i][j][k - 1] = 0.0;
    }
    if (inside(i, j, k + 1)) {
        ab[i][j][k + 1] = 0.0;
    }
    ae[i][j][k] = aw[i][j][k] = an[i][j][k] = 0.0;
    as[i][j][k] = at[i][j][k] = ab[i][j][k] = 0.0;
    source[i][j][k] = 0.0;
}

// The dry columns of G 2 under a moving surface are closed the same way.
void uncouple_blocked_boxes() {
    for (int n = 1; n <= OutblockNo; n++) {
        const OutblockRecord& box = Outblock[n];
        for (int i = std::max(box.i1, 2); i <= std::min(box.i2, xnumber); i++) {
            for (int j = std::max(box.j1, 2); j <= std::min(box.j2, ynumber); j++) {
                for (int k = std::max(box.k1, 2); k <= std::min(box.k2, znumber); k++) {
                    uncouple_cell(i, j, k);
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
                uncouple_cell(i, j, k);
            }
        }
    }
}

} // namespace

void pressure_correction() {
    equation = EQ_PCORR;
    f = pcorrection;
    stamp_walltime(10);
    // Face fluxes of the new velocities; after the region the wall faces and the faces of the
    // blocked boxes are closed.
    correction_step(SERIAL_FACE_FLUXES, flowroutines.rhiechowOpenMP, flowroutines.rhiechow_closure,
                    flowroutines.rhiechow);
    stamp_walltime(11);
    correction_step(SERIAL_PCORR_COEFFICIENTS, flowroutines.pcorr_coeffeOpenMP, nullptr,
                    flowroutines.pcorr_coeffe);
    stamp_walltime(12);

    uncouple_blocked_boxes();
    run_chunks(PcorrApOpenMP);
    // The top cells carry the storage of their columns where the level is part of the
    // correction of a time step (F 36 1, or 2 in time), and are held at p' = 0 where the level
    // by continuity moves on its own (levelstorage3d.cpp).
    level_storage_term3d();
    stamp_walltime(13);
    flowroutines.Residual();
    stamp_walltime(14);

    clear_correction();
    stamp_walltime(15);
    correction_sweeps();
    stamp_walltime(16);

    if (surface_by_continuity() && surfaceopt2 == 1) {
        // The corrected pressure pressure + prelax p' does not fall below 0.
        for (int i = 2; i <= xnumber; i++) {
            for (int j = 2; j <= ynumber; j++) {
                for (int k = 2; k <= znumber; k++) {
                    if (pressure[i][j][k] + prelax * pcorrection[i][j][k] < 0.0) {
                        pcorrection[i][j][k] = -pressure[i][j][k] / prelax;
                    }
                }
            }
        }
    }
    // Correction of fluxes, velocities and pressure by p'; after the region the blocked boxes
    // and dry columns lose their fluxes and the vegetated cells are smoothed.
    correction_step(SERIAL_FLUX_CORRECTION, flowroutines.fluxcorrectOpenMP,
                    flowroutines.fluxcorrect_closure, flowroutines.fluxcorrect);
    level_storage_rise3d();
    stamp_walltime(17);

    measure_continuity();
    if (energysection > 0) {
        log_energy_head(energysection);
    }
    debug_dump(EQ_PCORR);
}
