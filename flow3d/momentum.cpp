// Momentum equations of the flow iteration: u, v and w solved one after the other on the shared
// coefficient set.
//
// For each component phi the discretised equation in mass form (kg/s per m/s) is
//     a_P phi_P = sum of a_nb phi_nb + S,
// with the convection-diffusion coefficients a_nb of the scheme of K 6 (assembled once per inner
// iteration, with the diffusivity of the u equation, and shared by all three components), the
// wall friction, the pressure gradient and the optional sources in S and in the implicit part
// of a_P. Under-relaxation is implicit (Patankar 1980): a_P / alpha is the centre coefficient
// and (1 - alpha) a_P / alpha phi_old joins the source, with one factor alpha for all three
// components. The velocity-correction coefficient d = 1 / a_P of the u equation carries the
// pressure gradient into the face fluxes and the pressure correction that follow.
//
// The coefficients linearise convection about a face flux known before the solve (Picard). In
// a steady iteration that flux is not the last face flux itself but a relaxed one, convflow1..3,
// which moves each iteration at most CONVECTING_FLUX_WEIGHT of the way to the new face flux,
// less on a face whose moves turn round (convecting_share). The
// upwind part of a coefficient, max(F, 0), couples a cell to the neighbour its water comes
// from; where a face flux changes sign from one iteration to the next, the coupling comes and
// goes with it. Behind a groyne one cell before the outflow end, or between two groynes two
// cells apart, the corner cell under the surface beside the bank takes its water from the cell
// downstream and from below: the flux between the two cells turns round every iteration, the
// centre coefficient of the corner cell falls from about 90 to 20 kg/s and back, the velocity
// correction d = 1 / a_P and the pressure correction with it, and under the relaxation of 0.9
// the swing grows. Linearised about the relaxed flux, the coefficients see each turn of the
// flux damped, and the swing dies out; elsewhere the fluxes settle smoothly and the relaxed
// flux follows them within a few iterations. A converged flow has relaxed flux and face flux
// equal, so that the equation it satisfies is the one linearised about its own fluxes, as
// before. A transient run takes each iteration's face fluxes as they are: its coefficients
// follow the flow in time, and its storage term damps the iteration.
//
// With NumChunks positive the coefficients, the algebraic stresses, the wall laws and the
// centre coefficients run as chunk kernels in a team of NumChunks threads (each G 50 switch
// sends its step back to the serial routine); the plug-in wall laws (F 120) are then not used,
// and F 15 = 1 keeps the wall laws serial. The centre coefficients run in the team in every
// case.
#include "flow3d/flow3d.h"

#include "common/arrays.h"
#include "common/chunks.h"
#include "common/constants.h"
#include "common/control.h"
#include "common/equation.h"
#include "common/grid.h"
#include "common/log.h"
#include "common/runstate.h"
#include "equations/equations.h"
#include "flow3d/iteration.h"
#include "turbulence/turbulence.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

// A centre coefficient below this (kg/s) cannot carry a velocity correction.
constexpr double SMALLEST_CENTRE = 1.0e-30;

template <class Body> void each_interior_cell(Body body) {
    for (int i = 2; i <= xnumber; i++) {
        for (int j = 2; j <= ynumber; j++) {
            for (int k = 2; k <= znumber; k++) {
                body(i, j, k);
            }
        }
    }
}

void clear_chunk(int istart, int iend) {
    chunk_array_elements(istart, iend, 0, [](int i, int j, int k) {
        wap[i][j][k] = 0.0;
        source[i][j][k] = 0.0;
    });
}

void clear_wap_and_source() {
    run_chunks(clear_chunk);
}

// The chunked standard wall laws write only the cells of their own chunk (across a seam only
// after a team barrier), and every cell's wap and source start from 0. Without the cross
// diffusion and the algebraic stresses between them, each chunk clears its cells and then adds
// its wall terms in one region.
bool clear_with_wall_laws() {
    return stressterms != 1 && !(earsmoption >= 1 && earsmoption <= 9) &&
           chunked_step(SERIAL_WALL_LAWS) && walltype != 1 && walllaw2 == 0;
}

// How the velocity-correction step ended.
enum class Centre { sound, too_small, not_finite };

struct CentreCell {
    Centre state;
    int i, j, k;
};

// d = 1 / a_P of the u equation over the cross-sections istart..iend. A centre coefficient
// below 1e-30 (a cell without neighbours and sinks) has no velocity correction; one that is
// not a finite number means the assembly diverged. The first such cell (i, j, k order) ends the
// chunk's work and is returned.
CentreCell velocity_correction_range(int istart, int iend) {
    for (int i = istart; i <= iend; i++) {
        for (int j = 2; j <= ynumber; j++) {
            for (int k = 2; k <= znumber; k++) {
                const double centre = wap[i][j][k];
                if (!std::isfinite(centre)) {
                    return {Centre::not_finite, i, j, k};
                }
                if (centre < SMALLEST_CENTRE) {
                    return {Centre::too_small, i, j, k};
                }
                dcoef[i][j][k] = 1.0 / centre;
            }
        }
    }
    return {Centre::sound, 0, 0, 0};
}

// The chunks' first bad cells: the one of the lowest cross-section ends the computation, as the
// first bad cell of a serial pass would (the coefficients the chunks wrote beyond it are
// never used).
// A relaxation kernel given as `relax` runs first in each chunk: it changes only the centre
// coefficients of the chunk's own cells, which are all that the chunk's d reads, so that both
// steps share one region.
CentreCell velocity_correction_u(void (*relax)(int, int) = nullptr) {
    CentreCell first{Centre::sound, 0, 0, 0};
    run_chunks([&first, relax](int istart, int iend) {
        if (relax != nullptr) {
            relax(istart, iend);
        }
        const CentreCell bad = velocity_correction_range(istart, iend);
        if (bad.state != Centre::sound) {
#pragma omp critical(noruk_bad_centre)
            if (first.state == Centre::sound || bad.i < first.i) {
                first = bad;
            }
        }
    });
    return first;
}

// Central differences (scheme 2) leave the centre coefficient of a cell whose fluxes do not yet
// balance below the sum of its conductances; the velocity correction d = 1 / a_P of such a cell
// would carry an outsize share of the pressure correction. The diffusive conductance of the
// cell's three half-cells bounds the a_P of d from below. The bound belongs to d alone: raised
// in the momentum equation itself it would act as a friction at every face without a
// neighbour, the water surface and frictionless banks included (at the surface of a uniform
// channel it slows the top cell to a third of its speed).
CentreCell velocity_correction_scheme2() {
    CentreCell bad{Centre::sound, 0, 0, 0};
    each_interior_cell([&bad](int i, int j, int k) {
        const double diffusion =
            (areai[i][j][k] / halfdx[i][j][k] + areaj[i][j][k] / halfdy[i][j][k] +
             planarea[i][j] / halfdz[i][j][k]) *
            eddyvisc[i][j][k];
        const double centre = std::max(wap[i][j][k], diffusion);
        if (!std::isfinite(centre) && bad.state == Centre::sound) {
            bad = {Centre::not_finite, i, j, k};
        }
        dcoef[i][j][k] = 1.0 / centre;
    });
    return bad;
}

} // namespace

double momentum_centre_less_neighbours(int i, int j, int k) {
    const double seven = wap[i][j][k] - ae[i][j][k] - aw[i][j][k] - an[i][j][k] - as[i][j][k] -
                         at[i][j][k] - ab[i][j][k];
    const int form = scheme[EQ_U];
    if ((form == 1 || form == 3) && aee != nullptr) {
        return seven - aee[i][j][k] - aww[i][j][k] - ann[i][j][k] - ass[i][j][k] - att[i][j][k] -
               abb[i][j][k];
    }
    return seven;
}

namespace {

// Alternatives of the velocity-correction coefficient: the inverse total face flux of a cell
// with the storage rate of a transient run (F 21 < 0) and the SIMPLEC form
// 1 / (a_P - sum a_nb) (K 9 not Y).
void alternative_corrections() {
    if (rhiechowrelax < 0.0 && dcoefr != nullptr) {
        const bool storage = storage_terms_on();
        each_interior_cell([storage](int i, int j, int k) {
            const double fluxsum = std::fabs(flow3[i][j][k]) + std::fabs(flow3[i][j][k - 1]) +
                                   std::fabs(flow2[i][j][k]) + std::fabs(flow2[i][j - 1][k]) +
                                   std::fabs(flow1[i][j][k]) + std::fabs(flow1[i - 1][j][k]);
            dcoefr[i][j][k] = inverse_flux_coefficient(fluxsum, i, j, k, storage);
        });
    }
    if (simplec_coupling() && dcoefn != nullptr) {
        each_interior_cell([](int i, int j, int k) {
            dcoefn[i][j][k] = 1.0 / momentum_centre_less_neighbours(i, j, k);
        });
    }
}

// A single blocked box holds no velocity.
void clear_single_box(double*** phi) {
    if (OutblockNo != 1) {
        return;
    }
    const OutblockRecord& box = Outblock[1];
    for (int i = box.i1; i <= box.i2; i++) {
        for (int j = box.j1; j <= box.j2; j++) {
            for (int k = box.k1; k <= box.k2; k++) {
                phi[i][j][k] = 0.0;
            }
        }
    }
}

void report_small_centre(const CentreCell& cell) {
    const double centre = wap[cell.i][cell.j][cell.k];
    if (!calculation_failed("Error, wap(%d,%d,%d) = %e\n"
                            "This error may be avoided by the use of F 7 E in the control file\n",
                            cell.i, cell.j, cell.k, centre)) {
        boogie_open_failure();
    }
    set_statustext("Error, wap(%d,%d,%d) = %e", cell.i, cell.j, cell.k, centre);
    set_endingtext("Error at iteration %ld: centre coefficient wap(%d,%d,%d) = %e of the "
                   "velocity equations; F 7 E may avoid it",
                   IterCount.load(), cell.i, cell.j, cell.k, centre);
}

// The share of its asked move `asked` (face flux less convecting flux, kg/s) that one face's
// convecting flux takes, at most `weight`, from its last move (`lastasked`, of which it took
// `lastshare`), and the new move's record.
//
// The flux a face carries after an iteration answers the convecting flux its coefficients were
// linearised about. Where the water runs back along a closed face, the upwind coupling of the
// face switches with the sign of that flux, and the answer can overshoot: behind a box over
// columns 5 to 10 of a reach of three bends (depth-averaged), the face (27,9)-(28,9) of the
// first cross-section behind the box carried -4619 kg/s when linearised about +219 kg/s
// (coupling 0.4 kg/s, diffusion alone) and +2638 kg/s when linearised about -2200 kg/s
// (coupling 2200 kg/s): a gain of -3. A fixed share w turns a gain g into 1 - w + w g, -1 for
// w = 1/2, and the face swung between those two states for ever; a share of 1/4 settles it.
// Each face therefore takes its own secant of its last two asked moves r (Aitken's
// delta-squared for one unknown, as the periodic surface update takes it over all points):
//     w_n = w_(n-1) r_(n-1) / (r_(n-1) - r_n),
// which lands on the face's fixed point for a linear answer, 1/4 for that gain, and is
// w_(n-1) / (1 - rho) > w_(n-1) where the moves shrink by rho along themselves (every face
// that settles smoothly, which keeps the given share). Never more than the given share, never
// less than CONVECTING_FLUX_LEAST_WEIGHT, so that no face's flux lags the flow; a secant that
// finds no finite positive share keeps the given one. The share changes only the path: a
// converged flow has convecting and face fluxes equal, whatever share took it there.
inline double convecting_share(double asked, double face, double& lastasked, double& lastshare,
                               double weight) {
    double share = weight;
    if (weight < 1.0 && lastshare > 0.0) {
        const double secant = lastshare * lastasked / (lastasked - asked);
        if (std::isfinite(secant) && secant > 0.0) {
            share = std::clamp(secant, std::min(CONVECTING_FLUX_LEAST_WEIGHT, weight), weight);
        }
    }
    // A weight of 1 lays the fluxes equal: no earlier move leads the next one. Nor does a move
    // within the rounding of the face's fluxes, as the first one after a lay asks: its sign is
    // the rounding's, and a secant over it found 0.1 or the given share by the last bit of the
    // fluxes a computation before had left.
    const double rounding =
        CONVECTING_FLUX_ROUNDING * std::max(std::abs(face), std::abs(face - asked));
    lastasked = asked;
    lastshare = weight < 1.0 && std::abs(asked) > rounding ? share : 0.0;
    return share;
}

// Moves one convecting flux `conv` towards its face flux `face` by its share.
inline void move_convecting_flux(double& conv, double face, double& lastasked, double& lastshare,
                                 double weight) {
    const double asked = face - conv;
    const double share = convecting_share(asked, face, lastasked, lastshare, weight);
    // A lay takes the face flux itself: conv + (face - conv) rounds to face only where conv is
    // 0, and would leave the last bits of the fluxes of the computation before in this one.
    conv = share == 1.0 ? face : conv + share * asked;
}

// Moves the convecting fluxes of face (i, j, k) towards its face fluxes by the share of its
// own secant, at most weight of the way (convecting_share).
inline void blend_convecting_face(int i, int j, int k, double weight) {
    move_convecting_flux(convflow1[i][j][k], flow1[i][j][k], convasked1[i][j][k],
                         convshare1[i][j][k], weight);
    move_convecting_flux(convflow2[i][j][k], flow2[i][j][k], convasked2[i][j][k],
                         convshare2[i][j][k], weight);
    move_convecting_flux(convflow3[i][j][k], flow3[i][j][k], convasked3[i][j][k],
                         convshare3[i][j][k], weight);
}

// The coefficients of K 6 of the u equation, which serve all three components, with the
// bed-zone scaling of F 189.
void momentum_coefficients() {
    const ConvectingFluxes convecting;
    if (chunked_step(SERIAL_COEFFICIENTS)) {
        chunked_scheme_coefficients(EQ_U);
    } else {
        scheme_coefficients(EQ_U);
    }
    if (F189option == 6 || F189option == 7) {
        bedzone_coefficients();
    }
}

// Bed, banks and walls: the serial choice of the control file, or the chunked laws.
void momentum_wall_laws() {
    if (chunked_step(SERIAL_WALL_LAWS) && walltype != 1) {
        chunked_wall_laws();
    } else {
        serial_wall_laws(true);
    }
}

// The wall frictions kept by the u equation serve this momentum step alone, however it ends.
struct WallFrictionStep {
    WallFrictionStep() = default;
    WallFrictionStep(const WallFrictionStep&) = delete;
    WallFrictionStep& operator=(const WallFrictionStep&) = delete;
    ~WallFrictionStep() { wall_frictions_done(); }
};

} // namespace

// Moves the convecting fluxes by weight of the way to the face fluxes, every face of the grid
// with the ghost faces of the ends.
void blend_convecting_fluxes(double weight) {
    each_array_element(0,
                       [weight](int i, int j, int k) { blend_convecting_face(i, j, k, weight); });
}

void lay_convecting_fluxes() {
    blend_convecting_fluxes(1.0);
}

void exchange_convecting_fluxes() {
    std::swap(flow1, convflow1);
    std::swap(flow2, convflow2);
    std::swap(flow3, convflow3);
}

double convecting_flux_weight() {
    return run_is_transient() ? 1.0 : CONVECTING_FLUX_WEIGHT;
}

// Level 0 alone, where the depth-averaged field lives, with its ghost columns; serial, as the
// depth-averaged driver is.
void blend_convecting_fluxes2d(double weight) {
    for (int i = 0; i <= xnumber + 1; i++) {
        for (int j = 0; j <= ynumber + 1; j++) {
            blend_convecting_face(i, j, 0, weight);
        }
    }
}

bool momentum_equations() {
    const WallFrictionStep frictionstep;
    equation = EQ_U;
    flowroutines.diffusivity();
    blend_convecting_fluxes(convecting_flux_weight());
    momentum_coefficients();
    if (stressmodel != 0 && inneriteration > F207c) {
        stress_plugin();
    }
    if (earsmoption >= 10) {
        // A chunk reads at its ends the stresses that its neighbour computes in the same
        // region; the second, whole-grid pass gives every cell the values of settled
        // neighbours.
        run_chunks(earsm3d);
        earsm3d(2, xnumber);
    }

    double*** velocities[3] = {xvel, yvel, zvel};
    for (int eq = EQ_U; eq <= EQ_W; eq++) {
        double*** phi = velocities[eq - 1];
        equation = eq;
        if (eq != EQ_U && thirteenpoint(EQ_U)) {
            // The relaxation of the component before took the negative coefficients of the
            // 13-point form out of the shared set (deferred to its own source): this component
            // assembles the set afresh, from the same fluxes and diffusivity.
            momentum_coefficients();
        }
        stamp_walltime(1);
        const bool onepass = clear_with_wall_laws();
        if (!onepass) {
            clear_wap_and_source();
            if (stressterms == 1) {
                flowroutines.crossdiff();
            }
            if (earsmoption >= 1 && earsmoption <= 9) {
                run_chunks(earsm);
            }
        }
        pause_while_flagged();
        stamp_walltime(2);
        wall_frictions_for(eq);
        if (onepass) {
            run_chunks([](int istart, int iend) {
                clear_chunk(istart, iend);
                flowroutines.wall_lawsOpenMP(istart, iend);
            });
        } else {
            momentum_wall_laws();
        }
        stamp_walltime(3);
        flowroutines.pressure_source();
        stamp_walltime(4);

        momentum_sources();
        if (optionP == 1) {
            flowroutines.porosity_resistance();
        }
        if (vegoption > 0) {
            flowroutines.vegetation();
        }
        momentum_resistance();

        stamp_walltime(5);
        // The shared coefficients take the 13-point form of K 6 of the u equation.
        void (*const relax)(int, int) =
            thirteenpoint(EQ_U) ? MomentumRelax13OpenMP : MomentumRelax7OpenMP;
        const bool bedzone = F189option == 5 || F189option == 8;
        CentreCell centre{Centre::sound, 0, 0, 0};
        if (eq == EQ_U && scheme[EQ_U] != 2 && !bedzone) {
            centre = velocity_correction_u(relax);
        } else {
            run_chunks(relax);
            if (bedzone) {
                bedzone_relaxed();
            }
            if (scheme[EQ_U] == 2) {
                centre = velocity_correction_scheme2();
            } else if (eq == EQ_U) {
                centre = velocity_correction_u();
            }
        }
        if (centre.state == Centre::too_small) {
            report_small_centre(centre);
            WaterBusy = 0;
            return false;
        }
        if (centre.state == Centre::not_finite) {
            char shownby[96];
            std::snprintf(shownby, sizeof shownby,
                          "Centre coefficient of eq: %s is not a number in cell (%d, %d, %d)",
                          equation_name(eq), centre.i, centre.j, centre.k);
            flow_diverged(shownby);
            return false;
        }
        if (eq == EQ_U) {
            alternative_corrections();
        }
        if (F189option == 4) {
            bedzone_correction();
        }
        if (eq == EQ_U) {
            level_storage_share3d();
        }

        // After the velocity-correction coefficient d: the hold acts through the closed faces
        // alone, which pass no correction, and leaves d of the open faces as it was.
        run_chunks(slot_holdOpenMP);
        solve_equation(phi, eq, {thirteenpoint(EQ_U), true, true, {6, 7, 8, 9}});
        if (F189option >= 1 && F189option <= 3) {
            bedzone_velocity();
        }
        clear_single_box(phi);
        debug_dump(eq);
    }
    return true;
}
