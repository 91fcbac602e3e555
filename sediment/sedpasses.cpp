// Transport passes of a time step of the bed-change loop of F 37 = 2: the suspended
// concentration c of every size is advanced over the time step dt by implicit Euler,
//
//   (a_P + V / dt) c_P - sum a_nb c_nb = V c_old / dt + S_floc + S_block + E    (m3/s)
//
// with the convection-diffusion-settling coefficients a of the size (coeffe_setup2 and
// coeff_generator), the cell volume V = planarea x 2 halfdz, the flocculation source S_floc of
// the aggreg1 plug-in (F 260), the inflow S_block through the sides of block joints (G 7 sides
// above 10 with the fractions of G 12, blockside.cpp) and, in the bed cell k = 2, the pickup E
// from the active bed layer. Deposition needs no term of its own: the centre coefficient of the bed
// cell, the sum of its neighbours, holds the settling flux w_s planarea c_P through the bed face.
//
// Before the bed concentration is computed, the bed cells are prepared once per step: F 303
// picks the bed treatment (0: the three-dimensional equation, solved with the bed cell by
// SedimentGaussSeidel_m2tsc; 1, 2 and more: a depth-averaged bed layer of its own, solved by
// SedimentGaussSeidel2D), and with F 78 > 0 the horizontal coefficients of the bed cell follow
// the bed-load direction of each size, the near-bed velocity turned towards the down-slope side
// by the angle atan(f), f = 0.6 sin(slope) / g(theta), theta the Shields parameter (a
// gravity-driven deflection in the manner of Engelund 1974 and Talmon et al. 1995). Then the
// storage V / dt joins every centre coefficient.
//
// A pass rebuilds the source of one size and solves its equation; F 4 (second value) passes
// over all sizes couple the sizes through the flocculation source and bring the pickup, which
// depends on the bed-cell concentration, into line with it. Values below 1e-30 are cleared and,
// with second-order upwind (F 27 = 1), every concentration is capped by the largest value it
// can have come from (secondorder_cap: the largest inflow concentration seen in the run, the
// previous time level, the bed), which holds the overshoots of that scheme. What the cap takes
// out of the water settles on the bed of its column in the same step, so that the sediment
// balance keeps it.
//
// The storage and flocculation loop is the only parallel region of the loop: each cell's source
// is its own, so chunked and serial runs give the same numbers bit for bit.
#include "sediment/sediment.h"

#include "common/arrays.h"
#include "common/chunks.h"
#include "common/constants.h"
#include "common/control.h"
#include "common/grid.h"
#include "common/plugin.h"
#include "common/pluginapi.h"
#include "common/runstate.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

constexpr double TINY_CONCENTRATION = 1.0e-30; // volume fraction cleared to 0
constexpr double TINY_EXCHANGE = 1.0e-30;      // m3/s of pickup that counts as none

// Largest inflow concentration (any size) seen since the loop started, for F 27 = 1.
double inflowmax = 0.0;
// The pass whose exchange the step keeps (its supply limits are logged).
bool lastpass = false;

using FlocculationFunction = decltype(computeFlocculation1);

// Storage coefficient V / dt of cell (i, j, k), m3/s.
double storage(int i, int j, int k) {
    return 2.0 * planarea[i][j] * halfdz[i][j][k] / timestep;
}

bool per_size_bed_coefficients() {
    return bedloadvectors > 0 && bedcoef1 != nullptr && bedcoef2 != nullptr &&
           bedcoef3 != nullptr && bedcoef4 != nullptr;
}

// F 303 = 2 exchanges all sediment with the bed through the pickup E, which turns negative
// (a deposit) where the bed cell holds more than f c_b: its bed cell loses the settling through
// the bed face that the coefficient set gives every bed cell, else that settling would leave
// the water without reaching the bed.
void pickup_only_centre() {
    if (F303option != 2) {
        return;
    }
    for (int n = 1; n <= nsizes; n++) {
        for (int i = 2; i <= xnumber; i++) {
            for (int j = 2; j <= ynumber; j++) {
                apsed[n][i][j][BED_CELL] -= fallvelocity[n] * planarea[i][j];
            }
        }
    }
}

// Bed-load direction of size n in the bed ghost level k = 1 of xvel and yvel: the bed-cell
// velocity turned down the slope by the one rule of both bed-change loops.
void bedload_direction(int n) {
    for (int i = 2; i <= xnumber; i++) {
        for (int j = 2; j <= ynumber; j++) {
            turn_bedload_down_slope(n, i, j);
        }
    }
}

// Upwind convection with the bed-load velocity and diffusion through one face: the coefficient
// of the upstream neighbour carries the flux.
void face_pair(double flux, double conductance, double& ofupper, double& oflower) {
    if (flux > 0.0) {
        ofupper = flux + conductance;
        oflower = conductance;
    } else {
        ofupper = conductance;
        oflower = conductance - flux;
    }
}

// Bed-load coefficients: the horizontal coefficients of the bed cells of size n (bedcoef1..4
// stand for the neighbours i-1, i+1, j-1, j+1) from the bed-load directions, and the centre
// coefficient.
void bedload_coefficients(int n) {
    double** east = bedcoef1[n];
    double** west = bedcoef2[n];
    double** south = bedcoef3[n];
    double** north = bedcoef4[n];
    for (int i = 2; i <= xnumber - 1; i++) {
        for (int j = 2; j <= ynumber; j++) {
            const double dlower = halfdx[i][j][BED_CELL];
            const double dupper = halfdx[i + 1][j][BED_CELL];
            const double w = dupper / (dlower + dupper);
            const double u = w * xvel[i][j][1] + (1.0 - w) * xvel[i + 1][j][1];
            const double v = w * yvel[i][j][1] + (1.0 - w) * yvel[i + 1][j][1];
            const double area = areai[i][j][BED_CELL];
            const double flux = area * (u * normi[i][j][0] + v * normi[i][j][1]);
            const double conductance =
                area * (w * turbvisc[i][j][BED_CELL] + (1.0 - w) * turbvisc[i + 1][j][BED_CELL]) /
                (dlower + dupper);
            face_pair(flux, conductance, east[i + 1][j], west[i][j]);
        }
    }
    for (int i = 2; i <= xnumber; i++) {
        for (int j = 2; j <= ynumber - 1; j++) {
            const double dlower = halfdy[i][j][BED_CELL];
            const double dupper = halfdy[i][j + 1][BED_CELL];
            const double w = dupper / (dlower + dupper);
            const double u = w * xvel[i][j][1] + (1.0 - w) * xvel[i][j + 1][1];
            const double v = w * yvel[i][j][1] + (1.0 - w) * yvel[i][j + 1][1];
            const double area = areaj[i][j][BED_CELL];
            const double flux = area * (u * normj[i][j][0] + v * normj[i][j][1]);
            const double conductance =
                area * (w * turbvisc[i][j][BED_CELL] + (1.0 - w) * turbvisc[i][j + 1][BED_CELL]) /
                (dlower + dupper);
            face_pair(flux, conductance, south[i][j + 1], north[i][j]);
        }
    }
    // The faces to the inflow and outflow ghosts and to the side walls keep the coefficients
    // of the water-borne suspension.
    keep_boundary_bedcoefficients(n);
    // The centre of a bed cell is what its neighbours draw on it: in the coefficient set the
    // shared horizontal coefficients of its four neighbours towards it, here the bed-load ones.
    // On a sloping bed the turned directions do not add up to a field without divergence, so
    // the sum of the cell's own coefficients is not what leaves it; the centre swaps the
    // horizontal draws and keeps the rest of the set's centre (the draw of the cell above and
    // the settling onto the bed), so that what one bed cell gains its neighbour loses.
    for (int i = 2; i <= xnumber; i++) {
        for (int j = 2; j <= ynumber; j++) {
            const double shared = aw[i - 1][j][BED_CELL] + ae[i + 1][j][BED_CELL] +
                                  an[i][j - 1][BED_CELL] + as[i][j + 1][BED_CELL];
            const double bedload =
                west[i - 1][j] + east[i + 1][j] + north[i][j - 1] + south[i][j + 1];
            apsed[n][i][j][BED_CELL] += bedload - shared;
        }
    }
}

// Pickup E (m3/s) of size n from the bed into the bed cell, by the bed treatment of F 303,
// never more than the bed can supply in the step (bed_supply: all its layers hold of the size,
// the active layer refilled from below within the step) plus what settles in it. A column
// whose pickup that supply holds is named in the log.
void bed_exchange(int n) {
    const double ws = fallvelocity[n];
    for (int i = 2; i <= xnumber; i++) {
        for (int j = 2; j <= ynumber; j++) {
            if (celltype[i][j][BED_CELL] == 0) {
                continue;
            }
            const double area = planarea[i][j];
            const double c2 = conc[n][i][j][BED_CELL];
            const double cb = conc[n][i][j][0];
            const double f = BSedDistrib[n][i][j];
            const double supply = bed_supply(n, i, j);
            double pickup = 0.0;
            double demand = 0.0; // what the formula asks of the bed beyond the settling
            if (F303option == 0) {
                double cstar = f * cb;
                if (F304int >= 1) {
                    cstar = std::max(cstar, c2);
                }
                if (F304int >= 2) {
                    cstar = std::min(cstar, cb);
                }
                demand = area * ws * (cstar - c2);
                pickup = std::min(supply + area * ws * c2, area * ws * cstar);
                if (pickup < TINY_EXCHANGE) {
                    pickup = 0.0;
                }
            } else if (F303option == 1) {
                // A w_s min(f cb, c2 + supply / (A w_s)), written so that a size that does not
                // settle (w_s = 0) picks up nothing instead of 0 / 0.
                demand = area * ws * (f * cb - c2);
                pickup = std::min(area * ws * f * cb, area * ws * c2 + supply);
            } else if (F303option == 2) {
                // The exchange coefficient of the bed cell with its neighbours (its centre
                // without the storage) drives it towards f cb.
                const double centre = apsed[n][i][j][BED_CELL] - storage(i, j, BED_CELL);
                demand = centre * (f * cb - c2);
                pickup = std::min(supply, demand);
            }
            if (lastpass && demand > supply && demand > TINY_EXCHANGE) {
                report_supply_limit(n, i, j, supply);
            }
            source[i][j][BED_CELL] += pickup;
            entrainment[n][i][j] = pickup;
        }
    }
}

void clear_source() {
    for (int i = 2; i <= xnumber; i++) {
        for (int j = 2; j <= ynumber; j++) {
            std::fill(source[i][j] + 2, source[i][j] + znumber + 1, 0.0);
        }
    }
}

// The bed cells of size n take their bed-load coefficients.
void use_bedload_coefficients(int n) {
    for (int i = 2; i <= xnumber; i++) {
        for (int j = 2; j <= ynumber; j++) {
            ae[i][j][BED_CELL] = bedcoef1[n][i][j];
            aw[i][j][BED_CELL] = bedcoef2[n][i][j];
            as[i][j][BED_CELL] = bedcoef3[n][i][j];
            an[i][j][BED_CELL] = bedcoef4[n][i][j];
        }
    }
}

// Rate (m3/s per unit concentration) at which the balance of the step meets the concentration
// of cell (i, j, k) of an active column: its storage V / dt, the settling through the bed face
// of the bed cell (the bed exchange books deposition as w_s planarea c) and the outflow through
// the cross-section whose outflow the balance counts.
double booked_rate(int n, int i, int j, int k) {
    double rate = storage(i, j, k);
    if (k == BED_CELL) {
        rate += fallvelocity[n] * planarea[i][j];
    }
    if (i == sediment_balance().outflowsection) {
        rate += MASS_TO_VOLUME * std::max(flow1[i][j][k], 0.0);
    }
    return rate;
}

// Traces cleared; with second-order upwind the cap of the overshoots.
//
// The cap takes out of a cell what the solved step put there: c - cap of its stored load, and
// as much of the settling into the bed and of the outflow as the balance evaluates with the
// capped value instead of the solved one. A bed cell can lie above the cap without any
// overshoot (it holds the settling from above plus the pickup), so the cap meets bed cells
// most. Sediment above what the water can carry settles: what the cap takes is laid on the bed
// of the column in the same step, booked as pickup taken back (entrainment, set anew by
// bed_exchange in every pass, so that only the cap of the last pass counts, the one whose
// concentrations the step keeps).
void clean_concentration(int n) {
    double*** c = conc[n];
    for (int i = 2; i <= xnumber; i++) {
        for (int j = 2; j <= ynumber; j++) {
            for (int k = 2; k <= znumber; k++) {
                if (c[i][j][k] < TINY_CONCENTRATION) {
                    c[i][j][k] = 0.0;
                }
            }
        }
    }
    if (sedSOU != 1) {
        return;
    }
    for (int j = 2; j <= ynumber; j++) {
        for (int k = 2; k <= znumber; k++) {
            inflowmax = std::max(inflowmax, c[1][j][k]);
        }
    }
    const double cap = secondorder_cap(n, inflowmax);
    for (int i = 2; i <= xnumber; i++) {
        for (int j = 2; j <= ynumber; j++) {
            // Columns without water exchange nothing with the bed and are outside the balance.
            const bool active = celltype[i][j][BED_CELL] != 0;
            for (int k = 2; k <= znumber; k++) {
                const double excess = c[i][j][k] - cap;
                if (excess <= 0.0) {
                    continue;
                }
                if (active && celltype[i][j][k] == 1) {
                    entrainment[n][i][j] -= excess * booked_rate(n, i, j, k);
                }
                c[i][j][k] = cap;
            }
        }
    }
}

} // namespace

void sedpasses_start() {
    inflowmax = 0.0;
}

void sedpasses_prepare() {
    pickup_only_centre();
    if (per_size_bed_coefficients()) {
        for (int n = 1; n <= nsizes; n++) {
            bedload_direction(n);
            bedload_coefficients(n);
        }
    }
    for (int n = 1; n <= nsizes; n++) {
        for (int i = 2; i <= xnumber; i++) {
            for (int j = 2; j <= ynumber; j++) {
                for (int k = 2; k <= znumber; k++) {
                    apsed[n][i][j][k] += storage(i, j, k);
                }
            }
        }
    }
}

// Each cell's source is written by the thread of its cross-section only; the plug-in is bound
// once per chunk, outside the cell loop.
void sedstorageOpenMP(int istart, int iend) {
    if (iend < istart) {
        return;
    }
    const int n = sedsize;
    FlocculationFunction* flocculate = nullptr;
    if (flocculation > 0) {
        flocculate = plugin_bind<FlocculationFunction>(AGGREG1_LIBRARY, "computeFlocculation1");
    }
    for (int i = istart; i <= iend; i++) {
        for (int j = 2; j <= ynumber; j++) {
            for (int k = 2; k <= znumber; k++) {
                source[i][j][k] += storage(i, j, k) * concold[n][i][j][k];
                if (flocculate != nullptr) {
                    source[i][j][k] +=
                        flocculate(flocculation, n, i, j, k, nsizes, znumber, timestep,
                                   kinen[i][j][k], epsilon[i][j][k], planarea[i][j],
                                   2.0 * halfdz[i][j][k], diameter, fallvelocity, conc, concold);
                }
            }
        }
    }
}

void sedstorage() {
    sedstorageOpenMP(2, xnumber);
}

bool sedpasses() {
    const bool persize = per_size_bed_coefficients();
    for (int pass = 1; pass <= morphiter; pass++) {
        lastpass = pass == morphiter;
        for (int n = 1; n <= nsizes; n++) {
            sedsize = n;
            clear_source();
            blockside_inflow(n);
            if (NumChunks == 0) {
                sedstorage();
            } else {
                run_chunks(sedstorageOpenMP);
            }
            bed_exchange(n);
            if (persize) {
                use_bedload_coefficients(n);
            }
            sedimentlooproutines.SedimentGaussSeidel_m2tsc();
            if (conc == nullptr) {
                return false;
            }
            clean_concentration(n);
        }
    }
    return true;
}
