// Turbulence and temperature equations of the flow iteration: the transport equations of the
// turbulent kinetic energy k (equation 5) and of its dissipation epsilon, or omega for the
// k-omega models (equation 6), and in transient runs the water temperature (equation 8).
//
// k and epsilon are assembled like the velocities, in mass form on the shared coefficient set:
//     a_P phi_P = sum of a_nb phi_nb + S,
// with the convection-diffusion coefficients of the scheme of K 6 for the equation and its own
// diffusivity (rho nu_t / sigma), the model's production and linearised sink (turbulence
// sources), the wall values of the wall law, and implicit under-relaxation (Patankar 1980).
// Both are solved once per inner iteration, normally after the pressure correction; with
// F 161 = 2 the standard and RNG k-epsilon models solve them before it, all serially.
//
// k and epsilon are positive quantities that a second-order scheme or an unconverged field
// can drive below zero. The negative coefficients of the second-order schemes are deferred in a
// form that keeps them positive (defer_negative_coefficients); after each solve they are held
// at 1e-12 m2/s2 and 1e-14 m2/s3 (or 1/s) so that the eddy viscosity c_mu k^2 / eps and every
// square root of k stay defined.
//
// The temperature is a passive scalar of transient runs (F 49 = 1): implicit Euler in time with
// the coefficients of the power-law scheme, the inflow temperature from the time series, two
// line sweeps per inner iteration and no relaxation.
#include "flow3d/flow3d.h"

#include "common/arrays.h"
#include "common/chunks.h"
#include "common/constants.h"
#include "common/control.h"
#include "common/equation.h"
#include "common/grid.h"
#include "common/runstate.h"
#include "common/timeseries.h"
#include "equations/equations.h"
#include "flow3d/iteration.h"
#include "turbulence/turbulence.h"

#include <algorithm>
#include <cmath>

namespace {

// Line sweeps of the temperature equation per inner iteration.
constexpr int TEMPERATURE_SWEEPS = 2;

// The two places of the turbulence equations in an inner iteration.
enum class Order {
    first, // before the pressure correction (F 161 = 2, models 0 and 1): everything serial
    usual  // after it
};

// A step runs in chunks when the usual order is under way, NumChunks is positive and its G 50
// switch does not send it back to the serial routine.
bool chunked(Order order, int serialswitch) {
    return order == Order::usual && chunked_step(serialswitch);
}

// A kernel of the turbulence equations over every cross-section: in chunks in the usual order,
// serially before the pressure correction.
template <class Kernel> void in_chunks(Order order, Kernel&& kernel) {
    if (order == Order::usual) {
        run_chunks(kernel);
    } else {
        kernel(2, xnumber);
    }
}

void coefficients(int eq, Order order) {
    if (chunked(order, SERIAL_COEFFICIENTS)) {
        chunked_scheme_coefficients(eq);
    } else {
        scheme_coefficients(eq);
    }
}

// Sets wap and source afresh. The production across the side joints of linked blocks writes
// cells of other cross-sections, so only turb3d recomputes it; the chunk kernel keeps the
// production of each cell's own assembly there.
void turbulence_sources(Order order) {
    if (chunked(order, SERIAL_TURBULENCE_SOURCES)) {
        run_chunks(flowroutines.turb3dOpenMP);
    } else {
        flowroutines.turb3d();
    }
}

// The wall law of the control file; in chunks F 15 = 1 does not make the step serial (the
// wall-distance law then runs once for the whole grid). Before the pressure correction F 120
// is not consulted.
void wall_terms(Order order) {
    if (chunked(order, SERIAL_WALL_LAWS)) {
        chunked_wall_laws();
    } else {
        serial_wall_laws(order == Order::usual);
    }
}

// Storage term of the transient run: second order (BDF2) when F 208 is above 1, else first
// order, serial or in chunks alike.
void time_derivative(int eq, Order order) {
    if (!storage_terms_on()) {
        return;
    }
    const bool kinen_eq = eq == EQ_KINEN;
    if (order == Order::usual && NumChunks > 0) {
        run_chunks(kinen_eq ? KinenTransientOpenMP : EpsilonTransientOpenMP);
    } else {
        kinen_eq ? KinenTransientOpenMP(2, xnumber) : EpsilonTransientOpenMP(2, xnumber);
    }
}

void relaxation(int eq, Order order) {
    const bool thirteen = thirteenpoint(eq);
    if (eq == EQ_KINEN) {
        if (order == Order::first) {
            run_chunks(thirteen ? KinenFirstRelax13OpenMP : KinenFirstRelax7OpenMP);
        } else {
            run_chunks(thirteen ? KinenRelax13OpenMP : KinenRelax7OpenMP);
        }
        return;
    }
    if (order == Order::first) {
        // The epsilon relaxation of this order is a plain serial loop.
        thirteen ? EpsilonRelax13OpenMP(2, xnumber) : EpsilonRelax7OpenMP(2, xnumber);
    } else {
        run_chunks(thirteen ? EpsilonRelax13OpenMP : EpsilonRelax7OpenMP);
    }
}

// Block correction: for epsilon only with the first-order and central schemes, whose
// coefficient sets the plane correction treats completely.
bool block_correction_applies(int eq) {
    return eq != EQ_EPSILON || scheme[EQ_EPSILON] == 0 || scheme[EQ_EPSILON] == 2;
}

void lower_bound(double*** phi, double bound) {
    each_array_element(0, [phi, bound](int i, int j, int k) {
        if (phi[i][j][k] <= bound) {
            phi[i][j][k] = bound;
        }
    });
}

// Timing slot of a point of the k equation (the epsilon equation stamps only its last three);
// 0 stamps nothing.
int slot(int eq, Order order, int kslot, int epsslot = 0) {
    if (order != Order::usual) {
        return 0;
    }
    return eq == EQ_KINEN ? kslot : epsslot;
}

void stamp(int eq, Order order, int kslot, int epsslot = 0) {
    const int n = slot(eq, order, kslot, epsslot);
    if (n > 0) {
        stamp_walltime(n);
    }
}

bool kepsilon_model() {
    const int model = TurbulenceModel;
    return model == 0 || model == 1 || model == 8 || model == 9;
}

void solve_turbulence_equation(int eq, Order order) {
    const bool kinen_eq = eq == EQ_KINEN;
    double*** phi = kinen_eq ? kinen : epsilon;
    equation = eq;
    stamp(eq, order, 19);
    flowroutines.diffusivity();
    stamp(eq, order, 20);
    coefficients(eq, order);
    stamp(eq, order, 21);
    // Sets wap and source of every interior cell afresh; every later step adds to them.
    turbulence_sources(order);
    stamp(eq, order, 22);
    wall_terms(order);
    stamp(eq, order, 23);
    blockside_sources(eq, FlowDims::ThreeD);
    const bool pair = kepsilon_model();
    if (kinen_eq && pair) {
        in_chunks(order, KinenStartOpenMP);
    }
    time_derivative(eq, order);
    if (optionP == 1) {
        flowroutines.porosity_resistance();
    }
    if (vegoption > 0) {
        flowroutines.vegetation();
    }
    stamp(eq, order, 24);
    if (kinen_eq && pair) {
        in_chunks(order, KinenShareOpenMP);
    }
    relaxation(eq, order);
    const SolveSteps steps{thirteenpoint(eq),
                           block_correction_applies(eq),
                           order == Order::usual,
                           {slot(eq, order, 25), slot(eq, order, 26, 29), slot(eq, order, 27, 30),
                            slot(eq, order, 28, 31)},
                           !kinen_eq && pair ? epsilonstart : nullptr};
    solve_equation(phi, eq, steps);
    lower_bound(phi, kinen_eq ? KINEN_BOUND : EPSILON_BOUND);
    debug_dump(eq);
}

} // namespace

// k and epsilon are solved one after the other, each with the other's last value, and each is
// under-relaxed towards its own old value. In a cell whose sources outweigh its transport the
// k step with the eddy viscosity c_mu k^2 / eps of the old pair and the sink rho eps_old / k_old
// times k_new goes as k^3 / eps^2, and the epsilon step as k^2 / eps with the new k and the old
// epsilon (production 1.44 rho c_mu k S^2, sink 1.92 rho eps_old / k times eps_new). In logs,
// with the ratio r = ln(k / eps), the relaxation a of k moves r by a factor 1 + 2a, and the
// relaxation b of epsilon towards its old value by 1 - 2b: K 3's 0.9 and 0.7 make the pair's
// update -1.12 r, and k and epsilon swing between two states under a frozen flow. (The other
// eigenvalue is 1: k and epsilon scaled together at one time scale, which the transport fixes.)
// The top cell at the downstream bank corner over the crest of a walled sill on a meander did
// so: epsilon 1.2357e-2 / 1.3489e-2 m2/s3 from iteration to iteration until the limit.
//
// Before its own equation epsilon is therefore carried along with the new k at its old time
// scale, by the share of k's change that the cell's own sources made: eps (k_new / k_old)^w with
// w the share of the sources' coefficient (production and sink, wall terms, the resistance of
// plants and porous beds) in the centre coefficient of k's equation. The share that transport
// made reaches epsilon through epsilon's own transport from the same neighbours, and the share
// that a transient run's storage made (k held towards its earlier time level) through
// epsilon's own storage: counted as a source, the storage of a short step carried epsilon
// with nearly all of k's move in every cell. In a cell whose sources outweigh its transport (w
// near 1) the pair moves jointly, the k step leaves r as it was, and the epsilon step, relaxed
// towards the carried value, moves r by 1 - 2b alone, inside (-1, 1) for every relaxation of k
// and every relaxation of epsilon below 1 (-0.4 with K 3). Linearised in logs about the
// solution with the neighbours and the earlier time level held, the pair's update in a cell of
// source share s < 1 has a spectral radius below 1 with w = s for relaxations of k and epsilon
// from 0.2 to 1 (0.9954 at s = 0.9 under K 3), and above 1 without the carry from s = 0.96
// (1.09 at 0.99). Where k has not moved the factor is 1 exactly: a converged field is the
// model's, bit for bit.
//
// The carry is a move of epsilon within the iteration: epsilon's residual is taken at the
// epsilon the iteration began with (epsilonstart), not at the carried one, which the
// equation's own step has less far to go from.
void KinenStartOpenMP(int istart, int iend) {
    for (int i = istart; i <= iend; i++) {
        for (int j = 2; j <= ynumber; j++) {
            for (int k = 2; k <= znumber; k++) {
                kinenstart[i][j][k] = kinen[i][j][k];
                kinenshare[i][j][k] = std::max(wap[i][j][k], 0.0); // kg/s
            }
        }
    }
}

// Negative neighbour coefficients of a second-order scheme are deferred to the source in the
// relaxation: they hold nothing of k.
void KinenShareOpenMP(int istart, int iend) {
    for (int i = istart; i <= iend; i++) {
        for (int j = 2; j <= ynumber; j++) {
            for (int k = 2; k <= znumber; k++) {
                const double transport = std::max(ae[i][j][k], 0.0) + std::max(aw[i][j][k], 0.0) +
                                         std::max(an[i][j][k], 0.0) + std::max(as[i][j][k], 0.0) +
                                         std::max(at[i][j][k], 0.0) + std::max(ab[i][j][k], 0.0);
                const double centre = std::max(wap[i][j][k], 0.0) + transport; // kg/s
                kinenshare[i][j][k] = centre > 0.0 ? kinenshare[i][j][k] / centre : 0.0;
            }
        }
    }
}

// Each chunk keeps the epsilon of its own cross-sections, the chunks at the ends the two ghost
// layers beyond them as well, which the 13-point residual reads as second neighbours: the
// residual's neighbours across a seam are there without a barrier.
void EpsilonCarryOpenMP(int istart, int iend) {
    const int first = (istart <= 2 && 2 <= iend) ? 0 : istart;
    const int last = (istart <= xnumber && xnumber <= iend) ? xnumber + 2 : iend;
    for (int i = first; i <= last; i++) {
        for (int j = 0; j <= ynumber + 2; j++) {
            for (int k = 0; k <= znumber + 2; k++) {
                epsilonstart[i][j][k] = epsilon[i][j][k];
            }
        }
    }
    for (int i = istart; i <= iend; i++) {
        for (int j = 2; j <= ynumber; j++) {
            for (int k = 2; k <= znumber; k++) {
                if (kinenstart[i][j][k] > 0.0 && kinen[i][j][k] > 0.0) {
                    epsilon[i][j][k] *=
                        std::pow(kinen[i][j][k] / kinenstart[i][j][k], kinenshare[i][j][k]);
                }
            }
        }
    }
}

void KinenRelax7OpenMP(int istart, int iend) {
    underrelax7(istart, iend, kinen, relaxk, NeighbourSum::separate, {flow1, flow2, flow3});
}
void KinenRelax13OpenMP(int istart, int iend) {
    defer_negative_coefficients(istart, iend, kinen, Sign::positive);
    underrelax13(istart, iend, kinen, relaxk, NeighbourSum::separate, {flow1, flow2, flow3});
}
void KinenFirstRelax7OpenMP(int istart, int iend) {
    underrelax7(istart, iend, kinen, relaxk, NeighbourSum::separate, {flow1, flow2, flow3});
}
void KinenFirstRelax13OpenMP(int istart, int iend) {
    defer_negative_coefficients(istart, iend, kinen, Sign::positive);
    underrelax13(istart, iend, kinen, relaxk, NeighbourSum::separate, {flow1, flow2, flow3});
}
void EpsilonRelax7OpenMP(int istart, int iend) {
    underrelax7(istart, iend, epsilon, relaxe, NeighbourSum::separate, {flow1, flow2, flow3});
}
void EpsilonRelax13OpenMP(int istart, int iend) {
    defer_negative_coefficients(istart, iend, epsilon, Sign::positive);
    underrelax13(istart, iend, epsilon, relaxe, NeighbourSum::separate, {flow1, flow2, flow3});
}
void KinenTransientOpenMP(int istart, int iend) {
    storage_term(istart, iend, kinenold, second_time_level(kinenold2, timescheme > 1));
}
void EpsilonTransientOpenMP(int istart, int iend) {
    storage_term(istart, iend, epsilonold, second_time_level(epsilonold2, timescheme > 1));
}

void kepsilon_first() {
    const int model = TurbulenceModel;
    if ((model != 0 && model != 1) || F161switch != 2) {
        return;
    }
    solve_turbulence_equation(EQ_KINEN, Order::first);
    EpsilonCarryOpenMP(2, xnumber);
    solve_turbulence_equation(EQ_EPSILON, Order::first);
    f = pcorrection;
}

void kepsilon_equations() {
    const int model = TurbulenceModel;
    const bool transported = model == 0 || model == 1 || model == 8 || model == 9 ||
                             oneequation_model() || omega_wall_model();
    if (!transported || F161switch >= 2) {
        return;
    }
    stamp_walltime(18);
    if (F161switch == 1) {
        flowroutines.rhiechow();
    }
    solve_turbulence_equation(EQ_KINEN, Order::usual);
    if (kepsilon_model()) {
        run_chunks(EpsilonCarryOpenMP);
    }
    if (!oneequation_model()) {
        solve_turbulence_equation(EQ_EPSILON, Order::usual);
    }
    f = pcorrection;
    stamp_walltime(32);
}

void temperature_equation() {
    if (!run_is_transient() || tempswitch != 1) {
        return;
    }
    // The neighbour coefficients come from the diffusivity of the equation solved last.
    flowroutines.diffusivity();
    flowroutines.coeffe_powerlaw();
    equation = EQ_TEMPERATURE;
    f = temperature;
    // Inflow temperature of the time series; without rows the inflow keeps its temperature.
    if (series_rows() && timeitemp != nullptr) {
        const double inflow = timeitemp[series_row(simtime, RowKind::flow).reached];
        for (int j = 2; j <= ynumber; j++) {
            for (int k = 2; k <= znumber; k++) {
                temperature[1][j][k] = inflow;
            }
        }
    }
    double*** previous = temperatureold != nullptr ? temperatureold : temperature;
    for (int i = 2; i <= xnumber; i++) {
        for (int j = 2; j <= ynumber; j++) {
            for (int k = 2; k <= znumber; k++) {
                const double storage =
                    2.0 * WATER_DENSITY * planarea[i][j] * halfdz[i][j][k] / timestep; // kg/s
                wap[i][j][k] = ae[i][j][k] + aw[i][j][k] + an[i][j][k] + as[i][j][k] + at[i][j][k] +
                               ab[i][j][k] + storage;
                source[i][j][k] = storage * previous[i][j][k];
            }
        }
    }
    for (int sweep = 1; sweep <= TEMPERATURE_SWEEPS; sweep++) {
        flowroutines.WaterTDMA();
    }
    f = pcorrection;
    stamp_walltime(33);
}
