// Initial suspended-sediment concentrations and bed composition.
//
// Every size n starts from its bed concentration c_b (from the transport formula of F 10 or
// the plug-in) times its fraction f_n in the active layer, held in the bed cell, and above it
// a Rouse profile of the equilibrium between settling and turbulent mixing:
//     c(z) = c_2 ((H - z) / z x a / (H - a))^Z,   Z = w_s / (kappa u*),  u* = sqrt(tau / rho),
// with z the distance above the centre of the bed cell, H that of the water surface and a the
// half height of the bed cell (Rouse 1937). The profiles of the inflow cross-section are then
// scaled so that the sediment they carry into the grid, sum of rho s u.n A c over its faces
// (kg/s), equals the inflow of data set I. Boxes of G 4, G 5 and G 20 and the restart files
// conres and fracres are laid over the result.
//
// With F 189 = 11..13 the bed shear is first recomputed as the drag of the water inside the
// roughness layer of height ks: the momentum flux rho u|u| of each cell there, weighted to
// fall linearly to zero at the top of the layer.
//
// With F 30 = 1 the grain distribution of the bed follows the shear of the wall law (bed_shear:
// rho sqrt(c_mu) k with the models that carry k): grains coarser than twice the size d_s that the
// shear can just move (Shields: tau = theta_c rho g (s - 1) d_s) stay, those finer than 0.354 d_s
// are gone, with P(d) = 0.6 + 1.32878 log10(d / d_s) the share finer than d in between.
#include "sediment/sediment.h"

#include "common/arrays.h"
#include "common/constants.h"
#include "common/control.h"
#include "common/grid.h"
#include "common/log.h"
#include "common/runstate.h"
#include "setup/gridservices.h"
#include "turbulence/turbulence.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

namespace {

constexpr double BACKGROUND_CONC = BACKGROUND_CONCENTRATION; // added to every bed cell
constexpr double MAX_ROUSE = 10.0;            // above it nothing is carried off the bed cell
constexpr double UNIFORM_ROUSE = 0.02;        // F 7 Z: a nearly uniform inflow profile
constexpr double MIN_SHEAR = 1.0e-4;          // N/m2 in the Rouse number
constexpr double NEW_FRACTION = 0.01;         // share of an inflowing size absent from the bed
constexpr double SMALLEST_SIZE = 2.0e-6;      // m, finest grain of the Shields distribution
constexpr double SMALLEST_DIAMETER = 1.0e-30; // m: below it a size has no grain diameter

void log_entrance_shear() {
    const double speed = sectionvelocity[1];
    const double radius = hydraulicradius[1];
    const double strickler = manning[0];
    boogie_printf("Shear in entrance: %lg \n", UNIT_WEIGHT * (speed / strickler) *
                                                   (speed / strickler) / std::pow(radius, 0.3333));
}

void copy_end_shear(int jfirst, int jlast) {
    for (int j = jfirst; j <= jlast; j++) {
        bedshear[xnumber + 1][j] = bedshear[xnumber][j];
        bedshear[1][j] = bedshear[2][j];
    }
}

// F 189 = 11, 12, 13: bed shear from the drag of the water inside the roughness layer.
void roughness_layer_shear() {
    const int option = F189option;
    const double share = F189value;
    for (int i = 2; i <= xnumber; i++) {
        for (int j = 2; j <= ynumber; j++) {
            const double layer = option == 12 ? share * roughness[i][j] : roughness[i][j];
            const double area = planarea[i][j];
            double drag = 0.0;   // N
            double height = 0.0; // m above the bed
            for (int k = 2; k <= znumber - 1; k++) {
                const double dz = halfdz[i][j][k];
                const double u = xvel[i][j][k];
                height += dz; // centre of cell k
                if (height > layer) {
                    break;
                }
                const double momentum = area * dz * WATER_DENSITY * u * std::fabs(u);
                const double term =
                    option == 12 ? (1.0 - height / (layer + 1e-30)) * momentum / (layer + 1e-30)
                                 : (1.0 - height / (roughness[i][j] + 1e-30)) * (1.0 - share) *
                                       momentum / (roughness[i][j] + 1e-30);
                height += dz; // top of cell k
                // With 11 and 12 the bed cell's drag is the wall law's, added below.
                if (k != 2 || option == 13) {
                    drag += term;
                }
            }
            bedshear[i][j] = drag / area;
            if (option == 11 || option == 12) {
                bedshear[i][j] += bed_shear(i, j);
            }
        }
    }
    copy_end_shear(2, ynumber);
}

// The method of F 10 in the log; false for a letter that names none.
bool log_method() {
    const TransportFormula* formula = transport_formula(sedformula);
    if (formula == nullptr) {
        return false;
    }
    if (formula->coefficients) {
        boogie_printf("Using %s with parameters: %lf %lf %lf\n", formula->name, bedconcA, bedconcB,
                      bedconcC);
    } else {
        boogie_printf("Using %s\n", formula->name);
    }
    return true;
}

// A size that flows in but is missing from the bed next to the inflow gets a small share of
// the inflow cross-section's bed, so that its inflow profile is not empty.
void inflow_fractions() {
    for (int j = 2; j <= ynumber; j++) {
        double sum = 0.0;
        for (int n = 1; n <= nsizes; n++) {
            const double fraction = BSedDistrib[n][2][j];
            BSedDistrib[n][1][j] =
                fraction < 1e-10 && inflowconc[n] > 1e-10 ? NEW_FRACTION : fraction;
            sum += BSedDistrib[n][1][j];
        }
        for (int n = 1; n <= nsizes; n++) {
            BSedDistrib[n][1][j] /= sum + 1e-30;
        }
    }
}

void rouse_profile(int n, int i, int j) {
    double* c = conc[n][i][j];
    const double bedvalue = c[0] * BSedDistrib[n][i][j] + BACKGROUND_CONC;
    c[2] = c[1] = bedvalue;
    if (debugmode == 'D' && std::fabs(bedvalue) > BACKGROUND_CONC) {
        boogie_printf("Init: conc(%d,%d,%d,2) = %e\n", n, i, j, bedvalue);
    }
    double rouse = fallvelocity[n] /
                   (VON_KARMAN * std::sqrt(std::max(MIN_SHEAR, bedshear[i][j]) / WATER_DENSITY));
    if (i == 1 && optionZ == 1) {
        rouse = UNIFORM_ROUSE;
    }
    const double* dz = halfdz[i][j];
    if (rouse > MAX_ROUSE) {
        std::fill(c + 3, c + znumber + 1, 0.0);
    } else if (znumber > 2) {
        // Distances from the centre of the bed cell: to the surface, and to each cell centre.
        double surface = dz[2];
        for (int k = 3; k <= znumber; k++) {
            surface += 2.0 * dz[k];
        }
        const double a = bedhalfdz[i][j];
        double z = 0.0;
        for (int k = 3; k <= znumber; k++) {
            z += dz[k - 1] + dz[k];
            c[k] = bedvalue * std::pow((surface - z) / z * a / (surface - a), rouse);
        }
    }
    c[znumber + 1] = c[znumber + 2] = 0.0;
}

// Scales the inflow profiles of every size to the sediment inflow of data set I.
void inflow_correction() {
    const bool quiet = debugmode == 'E';
    for (int n = 1; n <= nsizes; n++) {
        double load = 0.0; // kg/s
        for (int j = 2; j <= ynumber; j++) {
            const double nx = normi[1][j][0];
            const double ny = normi[1][j][1];
            for (int k = 2; k <= znumber; k++) {
                load +=
                    (xvel[1][j][k] * nx + yvel[1][j][k] * ny) * areai[1][j][k] * conc[n][1][j][k];
            }
        }
        load *= WATER_DENSITY * sedgravity;
        const double ratio = inflowconc[n] / (1e-30 + load);
        if (!quiet) {
            boogie_printf("Initial bed material load is %e kg/s for size %lf meters\n", load,
                          diameter[n]);
            boogie_printf("Corr. between calc. and given inflow of sediments\n");
            boogie_printf("in upstream profile for l = %d is: %lg\n\n", n, ratio);
        }
        for (int i = 0; i <= 1; i++) {
            for (int j = 2; j <= ynumber; j++) {
                for (int k = 2; k <= znumber; k++) {
                    conc[n][i][j][k] *= ratio;
                }
            }
        }
    }
}

void size_totals() {
    for (int i = 0; i <= xnumber + 1; i++) {
        for (int j = 2; j <= ynumber; j++) {
            for (int k = 2; k <= znumber; k++) {
                double total = 0.0;
                for (int n = 1; n <= nsizes; n++) {
                    total += conc[n][i][j][k];
                }
                conc[0][i][j][k] = total;
            }
        }
    }
}

// Sets size n to value over the cells i1..i2, j1..j2, k1..k2 that the concentration array
// holds; an index outside it sets nothing there.
void set_box(int n, int i1, int i2, int j1, int j2, int k1, int k2, double value) {
    if (n < 0 || n > nsizes + 1) {
        return;
    }
    for (int i = std::max(i1, 0); i <= std::min(i2, xnumber + 2); i++) {
        for (int j = std::max(j1, 0); j <= std::min(j2, ynumber + 2); j++) {
            for (int k = std::max(k1, 0); k <= std::min(k2, znumber + 2); k++) {
                conc[n][i][j][k] = value;
            }
        }
    }
}

// G 4 (one cell) or G 5 (a box), then the G 20 boxes, each record over the earlier ones.
void initial_boxes() {
    if (bedinitmode > 0) {
        const bool single = bedinitmode2 == 0;
        for (int n = 1; n <= nsizes; n++) {
            if (single) {
                set_box(n, bedinitmode, bedinitmode, bedinitA, bedinitA, bedinitB, bedinitB,
                        bedinitfrac[n]);
            } else if (bedinitmode2 > 0) {
                set_box(n, bedinitmode, bedinitmode2, bedinitA, bedinitC, bedinitB, bedinitD,
                        bedinitfrac[n]);
            }
        }
    }
    for (int r = 0; r < std::min(ConcinitNo, CONCINIT_RECORDS); r++) {
        const ConcinitRecord& box = Concinit[r];
        set_box(box.size, box.i1, box.i2, box.j1, box.j2, box.k1, box.k2, box.value);
    }
}

// Share of the bed finer than diameter d when the shear can just move the size ds.
double finer_share(double d, double ds) {
    const double ratio = d / ds;
    if (ratio < 0.354) {
        return 0.0;
    }
    if (ratio >= 2.0) {
        return 1.0;
    }
    return 0.6 + 1.32878 * std::log10(ratio);
}

// The bed fractions of Shields' initialisation (F 30) cannot be built: the sizes reached it out
// of their order from the coarsest to the finest.
[[noreturn]] void shields_order_broken() {
    std::string sizes;
    for (int n = 1; n <= nsizes; n++) {
        char size[48];
        std::snprintf(size, sizeof size, " %d: %g m", n, diameter[n]);
        sizes += size;
    }
    boogie_printf("  (F 30 in control, Shields' initialisation of the bed: the S diameters must "
                  "run from the coarsest to the finest; sizes%s)\n",
                  sizes.c_str());
    noruk_exit(ExitStatus::input);
}

void shields_distribution() {
    boogie_printf("Using Shield's initialization for bed grain size distribution\n");
    const double s = sedgravity;
    for (int i = 2; i <= xnumber; i++) {
        for (int j = 2; j <= ynumber; j++) {
            const double ds = std::max(SMALLEST_SIZE, bed_shear(i, j) / (std::fabs(shieldscrit) *
                                                                         UNIT_WEIGHT * (s - 1.0)));
            BSedDistrib[0][i][j] = 0.0;
            // Share finer than each size, the coarsest holding everything.
            double coarser = 1.0;
            double sum = 0.0;
            for (int m = 1; m <= nsizes; m++) {
                const double finer = m < nsizes ? finer_share(diameter[m + 1], ds) : 0.0;
                BSedDistrib[m][i][j] = coarser - finer;
                sum += BSedDistrib[m][i][j];
                coarser = finer;
            }
            // The shares finer than each size fall from 1 to 0 when the sizes run from the
            // coarsest to the finest, as the S data sets must give them: the fractions are then
            // differences of a falling sequence and sum to 1. A fraction outside 0..1 means
            // that order was broken on the way here, and no bed can be built from it.
            bool broken = !(sum >= 0.99 && sum <= 1.01);
            if (broken) {
                boogie_printf("Error in sum fraction in BedInitDistrib, sum(%d,%d) = %lf\n", i, j,
                              sum);
            }
            for (int m = 1; m <= nsizes; m++) {
                const double fraction = BSedDistrib[m][i][j];
                if (!(fraction >= 0.0 && fraction <= 1.0)) {
                    boogie_printf("Error in in BedInitDistrib, bedgrain(%d,%d,%d) = %lf\n", i, j, m,
                                  fraction);
                    broken = true;
                }
            }
            if (broken) {
                shields_order_broken();
            }
        }
    }
}

} // namespace

int size_without_diameter() {
    for (int n = 1; n <= nsizes; n++) {
        if (!(diameter[n] >= SMALLEST_DIAMETER)) {
            return n;
        }
    }
    return 0;
}

void report_missing_diameter(int n) {
    boogie_printf("Error, diameter for size %d = %lf\n", n, diameter[n]);
    set_statustext("Error, diameter for size %d = %lf", n, diameter[n]);
}

bool bed_without_sediment() {
    for (int i = 2; i <= xnumber; i++) {
        for (int j = 2; j <= ynumber; j++) {
            for (int n = 1; n <= nsizes; n++) {
                if (BSedDistrib[n][i][j] != 0.0 || InactiveDistrib[n][i][j] != 0.0) {
                    return false;
                }
            }
        }
    }
    return nsizes > 0;
}

bool report_nothing_to_move() {
    if (const int n = size_without_diameter(); n != 0) {
        notice("Sediment size %d has no grain diameter (data set S): no transport formula has a "
               "value, and the bed-change method computes nothing",
               n);
        return true;
    }
    if (BSedDistrib == nullptr || InactiveDistrib == nullptr || !bed_without_sediment()) {
        return false;
    }
    notice("The bed holds no sediment: no column has a grain fraction (data sets B and N), so "
           "nothing is picked up and the bed does not change; B 0 0 0 0 0 lays composition 0 "
           "on the whole bed");
    return true;
}

void suspinit() {
    require_boogie();
    if (debugmode != 'E') {
        set_statustext(" Initializing sediment conc.");
        set_steptext("%s", (std::string(" In suspinit") + std::string(16, ' ')).c_str());
        boogie_printf(" In suspinit\n\n");
    }
    log_entrance_shear();
    copy_end_shear(1, ynumber);
    for (int n = 1; n <= nsizes; n++) {
        for (int i = 1; i <= xnumber + 1; i++) {
            for (int j = 1; j <= ynumber + 1; j++) {
                std::fill(conc[n][i][j], conc[n][i][j] + znumber + 1, 0.0);
            }
        }
    }
    if (F189option >= 11 && F189option <= 13) {
        roughness_layer_shear();
    }
    if (!log_method()) {
        boogie_printf("Error in bed concentration calling - suspinit\n");
        noruk_exit(ExitStatus::input);
    }
    if (const int n = size_without_diameter(); n != 0) {
        report_missing_diameter(n);
        return;
    }
    bed_concentration();
    require_boogie();
    boogie_printf("Have calculated bed sediment concentration\n");
    inflow_fractions();
    for (int n = 1; n <= nsizes; n++) {
        for (int i = 1; i <= xnumber + 1; i++) {
            for (int j = 2; j <= ynumber; j++) {
                rouse_profile(n, i, j);
            }
        }
    }
    boogie_printf("conc(1,2,2,2)=%e\n", conc[1][2][2][2]);
    inflow_correction();
    // The total of every cell is the sum of its sizes, also where a G 4, G 5 or G 20 box set a
    // size's start value: the boxes come before the sum.
    initial_boxes();
    size_totals();
    const int startfiles = readconres();
    if ((startfiles & (CONRES_READ | FRACRES_READ)) != 0) {
        boogie_printf("Have read from conres/fracres files \n");
    } else {
        boogie_printf("Have not read from conres/fracres files \n");
    }
    if (bedconcflags[0] == 1 && nsizes > 1) {
        shields_distribution();
    }
}
