// Bed (reference) concentration of every grain size from a sediment transport formula.
//
// A formula gives the transport capacity of a grain size d (m) per metre of width from the
// bed shear tau (N/m2), the depth-averaged speed U (m/s), the depth H (m) and the energy
// slope Sf = tau / (rho g H); the bed concentration is the volume fraction that, carried in a
// Rouse profile above the reference level a (the half height of the bed cell) with the
// logarithmic velocity profile u(z) = (u* / kappa) ln(30 z / ks), moves that capacity:
//     c_bed = q_s / S,   S = |u_2| 2 a + sum over k >= 3 of u(z_k) dz_k ((H - z_k) a / (z_k (H -
//     a)))^Z,
// with Z = w_s / (kappa u*) the Rouse number and ks = (26 / M)^6 the Strickler roughness. The
// bed-load formulas of Einstein divide by the flux of the bed cell alone.
//
// Letters of F 10, each with its capacity q_s (volume per metre width and second, m2/s):
//   E  Engelund and Hansen (1967): q_s = 0.05 U^2 sqrt(d / (g (s - 1))) theta^1.5, total load.
//   M  Meyer-Peter and Mueller (1948): q_s = 8 sqrt((s - 1) g d^3) (theta - theta_c)^1.5.
//   I  Einstein (1950) and Brown: 40 F theta^3 sqrt((s - 1) g d^3) with Rubey's factor F,
//      here with the mass flux 1000 s q_s = 40000 F theta^3 s sqrt((s - 1) g d^3) (kg/m/s).
//   S  Shen and Hung (1972): log10 Ct = cubic of Y = (U Sf^0.57 / w_s^0.32)^0.00750189, U and
//      w_s in feet per second, Ct in ppm by weight.
//   Y  Yang (1973), unit stream power: log10 Ct = 5.435 - 0.286 log10(w_s d / nu)
//      - 0.457 log10(u* / w_s) + (1.799 - 0.409 log10(w_s d / nu) - 0.314 log10(u* / w_s))
//      log10(Sf (U - Ucr) / w_s), Ct in ppm by weight, Ucr the velocity of incipient motion.
//   A  Ackers and White (1973): the flux concentration X = Ggr s d / H (U / u*)^n, a mass of
//      grains per mass of water, from the mobility number Fgr and the grain size Dgr.
// The three last give a concentration by weight of the water that flows, not a flux: the mass
// flux they stand for is Ct rho q, with q = U H the discharge per metre width, and q_s =
// Ct q / s. Taken as a flux per metre width, a concentration of 10 ppm made a bed
// concentration of several hundred per cent.
// theta = tau / (rho g (s - 1) d) is the Shields parameter and s the specific gravity (F 11).
// Every formula but E needs the shear above the critical one, |F 11| rho g (s - 1) d, times
// the bed-slope factor when F 182 = 1.
//
// No formula is bounded by itself (Engelund's grows without end where the carrying flux
// vanishes), so every bed concentration is held at the limit of F 55, the same limit the
// van Rijn reference concentration keeps; the log says for which size and where.
#include "sediment/sediment.h"

#include "common/arrays.h"
#include "common/celltally.h"
#include "common/constants.h"
#include "common/control.h"
#include "common/grid.h"
#include "common/log.h"
#include "common/runstate.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double STRICKLER = 26.0;           // ks = (26 / M)^6, m
constexpr double LOGLAW_SCALE = 30.0;        // u = (u* / kappa) ln(30 z / ks)
constexpr double FEET_PER_METRE = 3.28;      // Shen and Hung's formula is in feet
constexpr double SMALL_PROFILE = 1.0e-10;    // m2/s: no flux to carry the capacity
constexpr double ENGELUND_LIMIT = 2.65;      // a volume fraction above this is said
constexpr double SMALL_BEDFLUX = 1.0e-20;    // m2/s
constexpr double YANG_LOWEST_REYNOLDS = 1.2; // lower end of the critical-velocity curve
constexpr double YANG_ROUGH_REYNOLDS = 70.0; // hydraulically rough above
constexpr double PER_PPM = 1.0e-6;           // concentration by weight of one ppm

// What the formulas need of one bed column and one size.
struct ColumnState {
    double d;       // grain diameter, m
    double ws;      // fall velocity, m/s
    double s;       // specific gravity
    double tau;     // bed shear, N/m2
    double ustar;   // shear velocity, m/s
    double depth;   // H, m
    double speed;   // U, depth-averaged, m/s
    double profile; // S, m2/s
    double bedflux; // |u_2| 2 a of the bed cell, m2/s
    double slope;   // Sf, energy slope
    double taucrit; // critical shear, N/m2
    double theta;   // Shields parameter
};

double cell_speed(int i, int j, int k) {
    return std::hypot(xvel[i][j][k], yvel[i][j][k]);
}

ColumnState column_state(int n, int i, int j) {
    ColumnState c{};
    c.d = diameter[n];
    c.ws = fallvelocity[n];
    c.s = sedgravity;
    c.tau = bedshear[i][j];
    c.ustar = std::sqrt(std::max(c.tau, 0.0) / WATER_DENSITY);
    const double rouse = c.ws / (VON_KARMAN * c.ustar);
    const double* dz = halfdz[i][j];
    double halfdepth = 0.0;
    double speedsum = 0.0;
    for (int k = 2; k <= znumber; k++) {
        halfdepth += dz[k];
        speedsum += cell_speed(i, j, k) * dz[k];
    }
    c.depth = 2.0 * halfdepth;
    c.speed = speedsum / halfdepth;
    const double ks = std::pow(STRICKLER / manning[0], 6);
    const double a = bedhalfdz[i][j];
    c.bedflux = cell_speed(i, j, 2) * 2.0 * dz[2];
    c.profile = c.bedflux;
    double below = 2.0 * dz[2]; // height of the lower face of cell k above the bed, m
    for (int k = 3; k <= znumber; k++) {
        const double z = below + dz[k];
        below += 2.0 * dz[k];
        const double loglaw = c.ustar / VON_KARMAN * std::log(LOGLAW_SCALE * z / ks);
        // A cell without log-law speed carries nothing; its Rouse factor (infinite for still
        // water) must not turn that into 0 x infinity.
        if (loglaw > 0.0) {
            const double rousefactor = std::pow((c.depth - z) / z * (a / (c.depth - a)), rouse);
            c.profile += loglaw * 2.0 * dz[k] * rousefactor;
        }
    }
    c.slope = c.tau / (UNIT_WEIGHT * c.depth);
    c.taucrit = std::fabs(shieldscrit) * UNIT_WEIGHT * (c.s - 1.0) * c.d;
    if (optionB == 1) {
        c.taucrit *= bedslopefactor[i][j];
    }
    c.theta = std::fabs(c.tau) / (UNIT_WEIGHT * c.d * (c.s - 1.0));
    return c;
}

// Engelund and Hansen: mass flux (kg/m/s) = rho g 0.05 U^2 theta^1.5 s sqrt(d / (g (s-1))) / g.
double engelund_load(const ColumnState& c) {
    return 490.5 * c.speed * c.speed * std::sqrt(c.theta) * c.theta * c.s *
           std::sqrt(c.d / (GRAVITY * (c.s - 1.0))) / GRAVITY;
}

double engelund(const ColumnState& c) {
    if (std::fabs(c.profile) <= SMALL_PROFILE) {
        return 0.0;
    }
    return engelund_load(c) / (WATER_DENSITY * c.s) / c.profile;
}

// The columns of one size whose Engelund concentration is beyond any bed (a still bed cell
// under a moving column), said once after the size: their count and the worst with the values
// that made it.
struct EngelundReport {
    CellTally tally;
    ColumnState worst{};

    void add(int i, int j, double value, const ColumnState& c) {
        tally.add(i, j, 0, value);
        if (tally.i == i && tally.j == j) {
            worst = c; // this column is the worst so far
        }
    }
    void write(int n) const {
        if (tally.count == 0) {
            return;
        }
        // A volume fraction above 2.65 (the grains' specific gravity, not a bound of any
        // volume fraction: a bed holds at most 1 - porosity, about 0.6) says that the bed cell
        // carries almost no flux under a moving column, so that the load of the column has
        // nowhere to go. That is the conversion's breakdown in a still cell, the same one that
        // values between F 55 and 2.65 show, and F 55 holds both: the columns are said with the
        // values that made the worst, and the run goes on.
        notice("Engelund conc(%d,%d,0,%d) = %e, largest of %ld %s above %g, held at F 55 "
               "(%g): the bed cell carries almost no flux; engelund,konc,eqshear = %e %e %e; "
               "velocity,slope,partfroude = %e %e %e",
               tally.i, tally.j, n, tally.worst, tally.count,
               tally.count == 1 ? "column" : "columns", ENGELUND_LIMIT, maxbedconc,
               engelund_load(worst), worst.profile, worst.taucrit, worst.speed, worst.slope,
               worst.theta);
    }
};

// Meyer-Peter and Mueller: 8 (tau - tau_c)^1.5 / (rho^1.5 g (s-1)) m2/s, as a mass flux.
double meyerpeter(const ColumnState& c) {
    return 0.02578 * std::pow(c.tau - c.taucrit, 1.5) * c.s / (c.s - 1.0);
}

// Einstein and Brown with Rubey's fall-velocity factor sqrt(2/3 + x) - sqrt(x),
// x = 36 nu^2 / ((s-1) g d^3), as a mass flux (kg/m/s). Bed load travels in the bed cell only.
// g enters once, through the grain scale sqrt((s - 1) g d^3) of the dimensionless load: the
// mass flux is the grains' density times the volume flux, with no further division by g.
double einstein(const ColumnState& c) {
    const double grainscale = (c.s - 1.0) * GRAVITY * c.d * c.d * c.d;
    const double x = 3.6e-11 / grainscale;
    return 40000.0 * c.theta * c.theta * c.theta * c.s * std::sqrt(grainscale) *
           (std::sqrt(0.66667 + x) - std::sqrt(x));
}

// Shen and Hung: log10 of the concentration (ppm by weight) as a cubic of Y, in feet and
// seconds. The cubic nearly cancels (its terms are 1e5 each, the result a few units), so its
// coefficients keep the published digits: rounded to one decimal they shift the result by 17 %.
double shenhung(const ColumnState& c) {
    const double y = std::pow(c.speed * FEET_PER_METRE * std::pow(c.slope, 0.57) /
                                  std::pow(FEET_PER_METRE * c.ws, 0.32),
                              0.00750189);
    const double exponent =
        ((109503.87232539 * y - 326309.58908739) * y + 324214.74734085) * y - 107404.45938164;
    return std::pow(10.0, exponent) * PER_PPM;
}

// Yang's unit stream power: the concentration by weight. Below the critical velocity of
// incipient motion the formula has no value: the sand does not move, and the column takes none.
//
// The critical velocity of the hydraulically smooth and transitional range is a curve fitted
// for grain Reynolds numbers from 1.2 to 70 (joining the rough range's 2.05 w_s at 70); below
// about 1.15 its denominator turns zero and then negative, which would make every grain move
// at any speed. Finer grains in slower flow lie even deeper in the viscous sublayer, so their
// critical velocity is held at the one of the lower end of the fitted range rather than falling.
double yang(const ColumnState& c) {
    const double reynolds = std::max(c.d * c.ustar / LAMINAR_VISCOSITY, YANG_LOWEST_REYNOLDS);
    const double critical = reynolds < YANG_ROUGH_REYNOLDS
                                ? c.ws * (2.5 / (std::log10(reynolds) - 0.06) + 0.66)
                                : 2.05 * c.ws;
    if (!(c.speed > critical)) {
        return 0.0;
    }
    const double grain = std::log10(c.ws * c.d / LAMINAR_VISCOSITY);
    const double shear = std::log10(c.ustar / c.ws);
    const double exponent =
        5.435 - 0.286 * grain - 0.457 * shear +
        (1.799 - 0.409 * grain - 0.314 * shear) * std::log10(c.slope * (c.speed - critical) / c.ws);
    return std::pow(10.0, exponent) * PER_PPM;
}

// Ackers and White (1973): the sediment flux concentration X = Ggr s d / H (U / u*)^n, mass of
// grains per mass of water. Their data reach down to Dgr = 1 (grains of about 0.04 mm); for
// finer grains the column takes nothing rather than the value of coefficients extrapolated
// beyond their data (a bed concentration of millions), and the log says that the formula is
// not valid (once a size, with the number of columns).
double ackers_dgr(const ColumnState& c) {
    return c.d * std::pow(GRAVITY * (c.s - 1.0), 0.33333) * std::pow(1e-6, -0.666666);
}

double ackerswhite(const ColumnState& c) {
    const double dgr = ackers_dgr(c);
    if (dgr < 1.0) {
        return 0.0;
    }
    double na = 0.0;
    double aa = 0.17;
    double ma = 1.5;
    double ca = 0.025;
    if (dgr <= 60.0) {
        const double l = std::log10(dgr);
        na = 1.0 - 0.56 * l;
        aa = 0.23 / std::sqrt(dgr) + 0.14;
        ma = 9.66 / dgr + 1.34;
        ca = std::pow(10.0, (2.86 - l) * l - 3.53);
    }
    const double mobility =
        std::pow(c.ustar, na) / std::sqrt(GRAVITY * c.d * (c.s - 1.0)) *
        std::pow(c.speed / (5.656854249492381 * std::log10(10.0 * c.depth / c.d)), 1.0 - na);
    const double excess = mobility / aa - 1.0;
    if (excess < 0.0) {
        return 0.0;
    }
    return c.d * c.s * ca * std::pow(excess, ma) * std::pow(c.speed / c.ustar, na) / c.depth;
}

// The mass flux (kg/m/s) of grains that a concentration by weight stands for: that share of
// the water that flows through the column.
double weight_flux(double byweight, const ColumnState& c) {
    return byweight * WATER_DENSITY * c.speed * c.depth;
}

// Holds the bed concentrations of size n at F 55 and says where.
void cap_bed_concentration(int n) {
    int capped = 0;
    int imax = 0;
    int jmax = 0;
    double largest = 0.0;
    for (int i = 1; i <= xnumber + 1; i++) {
        for (int j = 2; j <= ynumber; j++) {
            double& bedvalue = conc[n][i][j][0];
            if (bedvalue > maxbedconc) {
                if (capped == 0 || bedvalue > largest) {
                    largest = bedvalue;
                    imax = i;
                    jmax = j;
                }
                capped++;
                bedvalue = maxbedconc;
            }
        }
    }
    if (capped > 0) {
        boogie_printf("Bed concentration of size %d above the limit of F 55 in %d columns, "
                      "largest conc(%d,%d,%d,2)=%e: held at %e\n",
                      n, capped, n, imax, jmax, largest, maxbedconc);
    }
}

} // namespace

void sedcapacity() {
    require_boogie();
    for (int n = 1; n <= nsizes; n++) {
        EngelundReport engelundreport;
        long ackersoutside = 0; // columns below the data of Ackers and White
        double ackersdgr = 0.0;
        for (int i = 1; i <= xnumber + 1; i++) {
            for (int j = 2; j <= ynumber; j++) {
                const ColumnState c = column_state(n, i, j);
                double& bedvalue = conc[n][i][j][0];
                if (sedformula == 'E') {
                    bedvalue = engelund(c);
                    if (bedvalue > ENGELUND_LIMIT) {
                        engelundreport.add(i, j, bedvalue, c);
                    }
                    continue;
                }
                if (std::fabs(c.profile) < SMALL_PROFILE || c.tau - c.taucrit <= 0.0) {
                    bedvalue = 0.0;
                    continue;
                }
                const double solid = WATER_DENSITY * c.s; // kg/m3 of grains
                switch (sedformula) {
                case 'M':
                    bedvalue = meyerpeter(c) / solid / c.profile;
                    break;
                case 'I':
                    if (c.bedflux <= SMALL_BEDFLUX) {
                        boogie_printf("Einsteins formula not valid for this situation");
                        noruk_exit(ExitStatus::input);
                    }
                    bedvalue = einstein(c) / solid / c.bedflux;
                    break;
                case 'S':
                    bedvalue = weight_flux(shenhung(c), c) / solid / c.profile;
                    break;
                case 'Y':
                    bedvalue = weight_flux(yang(c), c) / solid / c.profile;
                    break;
                case 'A':
                    bedvalue = weight_flux(ackerswhite(c), c) / solid / c.profile;
                    if (ackers_dgr(c) < 1.0) {
                        ackersoutside++;
                        ackersdgr = ackers_dgr(c);
                    }
                    break;
                default:
                    break;
                }
            }
        }
        engelundreport.write(n);
        if (ackersoutside > 0) {
            boogie_printf("Ackers/White formula not valid for this situation: size %d, Dgr = %.3g "
                          "below 1, in %ld %s, which take nothing\n",
                          n, ackersdgr, ackersoutside, ackersoutside == 1 ? "column" : "columns");
        }
        cap_bed_concentration(n);
    }
}
