// Effective diffusivity of the equation about to be assembled.
//
// eddyvisc holds a dynamic diffusivity in kg/(m s): the water density times the laminar
// viscosity (1000 x 1e-6 = 0.001) plus the turbulence model's eddy viscosity,
//     Gamma = rho (nu + nu_t / sigma),   nu_t = c_mu k^2 / epsilon   (k-epsilon, c_mu = 0.09),
// with the Prandtl-Schmidt number sigma of the equation (1.3 for epsilon: Launder and Spalding
// 1974; the RNG model's 0.7194 for k and epsilon: Yakhot et al. 1992). Options add near-bed
// damping of rough walls, vegetation-generated turbulence, a local-strain (Smagorinsky-type)
// value in bed cells, the damping by density stratification (Munk-Anderson type in the
// gradient Richardson number) and a near-bed factor. turbvisc is the kinematic eddy viscosity
// (m2/s) scaled by the reciprocal Schmidt number; vertvisc, the diffusivity of the level faces,
// ends equal to eddyvisc.
#include "common/arrays.h"
#include "common/chunks.h"
#include "common/constants.h"
#include "common/control.h"
#include "common/equation.h"
#include "common/grid.h"
#include "common/runstate.h"
#include "equations/equations.h"
#include "turbulence/turbulence.h"

#include <algorithm>
#include <cmath>

namespace {

// Laminar dynamic viscosity of water, kg/(m s).
constexpr double LAMINAR_DIFFUSIVITY = WATER_DENSITY * LAMINAR_VISCOSITY;

// Reciprocal Prandtl-Schmidt numbers.
constexpr double INV_SIGMA_EPSILON = 0.7692; // 1 / 1.3
constexpr double INV_SIGMA_RNG = 1.39;       // 1 / 0.7194

// Below this the diffusivity of a cell is raised: the laminar value of water.
constexpr double MIN_DIFFUSIVITY = 0.001;

// The passes below visit every cell once and touch nothing but that cell, so they run in the
// chunks of the flow iteration (NumChunks), each chunk over its own cross-sections; passes of
// one chunk follow each other without waiting for the other chunks.

// Interior columns and the levels 2..znumber+1 of the chunk (the surface ghost takes the
// interior value).
template <class Visit> void interior_and_top(int istart, int iend, Visit visit) {
    for (int i = istart; i <= iend; i++) {
        for (int j = 2; j <= ynumber; j++) {
            for (int k = 2; k <= znumber + 1; k++) {
                visit(i, j, k);
            }
        }
    }
}

bool stress_model_path() {
    if (IterCount < 2 || stresscomp == nullptr) {
        return false;
    }
    if (stressmodel < 1 && earsmoption < 10) {
        return false;
    }
    return equation <= EQ_W || (equation == EQ_KINEN && (F207d == 1 || F207d == 3)) ||
           (equation == EQ_EPSILON && (F207d == 2 || F207d == 3));
}

void set_turbvisc(int istart, int iend) {
    // Kinematic (m2/s), divided by the Schmidt number.
    chunk_array_elements(istart, iend, 1, [](int i, int j, int k) {
        turbvisc[i][j][k] = invschmidt[0] * 0.001 * eddyvisc[i][j][k];
    });
}

void set_vertvisc(int istart, int iend) {
    chunk_array_elements(istart, iend, 1,
                         [](int i, int j, int k) { vertvisc[i][j][k] = eddyvisc[i][j][k]; });
}

// The laminar value, the eddy viscosity of k-epsilon and its scaling by the equation's
// Prandtl-Schmidt number.
void model_diffusivity(int istart, int iend) {
    chunk_array_elements(istart, iend, 1, [](int i, int j, int k) {
        eddyvisc[i][j][k] = F34visc + LAMINAR_DIFFUSIVITY;
    });
    const int model = TurbulenceModel;
    if (model == 0 || model == 1 || model == 8 || model == 9) {
        const double rhocmu = model == 1 ? RHO_CMU_RNG : RHO_CMU_STANDARD;
        if (time_scale_bound()) {
            // rho c_mu k T with the time scale T = min(k / eps, its realizability bound under
            // the current strain): the surface ghost takes the strain of the top cell.
            const double modelcmu = rhocmu / WATER_DENSITY;
            interior_and_top(istart, iend, [=](int i, int j, int k) {
                const double tke = kinen[i][j][k];
                const double eps = epsilon[i][j][k] + 1.0e-20;
                const double limit =
                    time_scale_limit(strain_rate2(i, j, std::min(k, znumber)), modelcmu);
                eddyvisc[i][j][k] +=
                    tke / eps > limit ? rhocmu * tke * limit : rhocmu * tke * tke / eps;
            });
        } else {
            interior_and_top(istart, iend, [=](int i, int j, int k) {
                const double tke = kinen[i][j][k];
                eddyvisc[i][j][k] += rhocmu * tke * tke / (epsilon[i][j][k] + 1.0e-20);
            });
        }
    }
    if (equation == EQ_EPSILON && model == 0) {
        interior_and_top(istart, iend,
                         [](int i, int j, int k) { eddyvisc[i][j][k] *= INV_SIGMA_EPSILON; });
    } else if (equation >= EQ_KINEN && model == 1) {
        interior_and_top(istart, iend,
                         [](int i, int j, int k) { eddyvisc[i][j][k] *= INV_SIGMA_RNG; });
    }
}

// The eddy viscosity of the one-equation model and of k-omega.
void added_diffusivity(int istart, int iend) {
    if (oneequation_model()) {
        // One-equation model: its variable is the eddy viscosity itself (f_v1 = 1 at the
        // Reynolds numbers of rivers).
        interior_and_top(istart, iend,
                         [](int i, int j, int k) { eddyvisc[i][j][k] += 1000.0 * kinen[i][j][k]; });
    } else if (komega_model()) {
        // k-omega: nu_t = k / omega.
        interior_and_top(istart, iend, [](int i, int j, int k) {
            eddyvisc[i][j][k] += 1000.0 * kinen[i][j][k] / (epsilon[i][j][k] + 1.0e-20);
        });
    }
}

// Damping near a rough bed: the eddy viscosity rises from the wall over a viscous length,
// with a roughness term that keeps it finite at a fully rough wall.
void rough_wall_damping() {
    for (int i = 2; i <= xnumber; i++) {
        for (int j = 2; j <= ynumber; j++) {
            // A k below zero (round-off of an unconverged solve) counts as no turbulence.
            const double bedkinen = std::max(kinen[i][j][2], 0.0);
            const double ustar = std::sqrt(std::sqrt(cmu) * bedkinen);    // m/s
            const double roughreynolds = roughness[i][j] * 1.0e6 * ustar; // ks u* / nu
            const double roughshare = std::sqrt(roughreynolds / 200.0);
            double z = 0.0; // m above the bed
            for (int k = 2; k <= znumber; k++) {
                z += halfdz[i][j][k];
                const double yplus = ustar * 1.0e6 * z;
                // Without roughness or turbulence at the bed the roughness term is absent
                // (its limit), not 0/0.
                const double roughterm = roughreynolds > 0.0
                                             ? std::exp(-25.0 * yplus / roughreynolds) * roughshare
                                             : 0.0;
                const double damping =
                    (1.0 - std::exp(-(yplus / 42.0) * (yplus / 42.0))) + roughterm;
                eddyvisc[i][j][k] = std::max(eddyvisc[i][j][k] * damping, MIN_DIFFUSIVITY);
                z += halfdz[i][j][k];
            }
        }
    }
}

// F 24 = 7: a depth-averaged parabolic eddy viscosity from the surface velocity, the depth and
// the bed roughness (Manning-Strickler form), added over the column.
void depth_model() {
    for (int i = 2; i <= xnumber; i++) {
        for (int j = 2; j <= ynumber; j++) {
            const double halfdepth = halfdz[i][j][0]; // m
            const double speed = std::hypot(xvel[i][j][znumber], yvel[i][j][znumber]);
            const double added = 13.250239200000001 * std::pow(halfdepth, -0.16667) *
                                 std::pow(roughness[i][j], 0.166667) * speed * halfdepth;
            for (int k = 2; k <= znumber; k++) {
                eddyvisc[i][j][k] += added;
            }
        }
    }
}

// F 24 = 8 or 9: van Driest-type damping from the friction velocity of the bed cell.
void near_bed_damping() {
    for (int i = 2; i <= xnumber; i++) {
        for (int j = 2; j <= ynumber; j++) {
            const double u = xvel[i][j][2];
            const double v = yvel[i][j][2];
            const double w = zvel[i][j][2];
            const double speed = std::sqrt(u * u + 1.0e-8 + v * v + w * w);
            const double ustarscale = std::sqrt(speed * 0.001 / halfdz[i][j][2] * 0.001) * 1.0e6;
            double z = 0.0;
            for (int k = 2; k <= znumber; k++) {
                z += halfdz[i][j][k];
                const double y = ustarscale * z;
                const double damping = std::max(0.0, 1.0 - std::exp(y * (-0.0002 - 0.00065 * y)));
                eddyvisc[i][j][k] = std::max(eddyvisc[i][j][k] * damping, MIN_DIFFUSIVITY);
                z += halfdz[i][j][k];
            }
        }
    }
}

// Turbulence produced by the drag of vegetation (F 115 with F 194): each level gets a share
// of the column's drag work. Any number of levels: the per-level values are recomputed in a
// second pass instead of being kept in a table.
void vegetation_turbulence() {
    for (int i = 2; i <= xnumber; i++) {
        for (int j = 2; j <= ynumber; j++) {
            auto drag = [i, j](int k) {
                const double u = xvel[i][j][k];
                const double v = yvel[i][j][k];
                return (u * u + v * v) * vegvalue[i][j][k] * halfdz[i][j][k];
            };
            double total = 0.0;     // sum of the level drags
            double sumroots = 0.0;  // sum of their square roots
            double halfdepth = 0.0; // m
            for (int k = 2; k <= znumber; k++) {
                const double level = drag(k);
                total += level;
                sumroots += std::sqrt(level);
                halfdepth += halfdz[i][j][k];
            }
            const double factor = 1414.0 * F194value * halfdepth * std::sqrt(total) /
                                  (sumroots / (znumber - 1) + 1.0e-20);
            for (int k = 2; k <= znumber; k++) {
                eddyvisc[i][j][k] += std::sqrt(drag(k)) * factor;
            }
        }
    }
}

// F 197: in bed cells above the first F 197 levels, a local-strain eddy viscosity with the
// cell size as length scale (Smagorinsky constant squared times rho).
void bed_strain_model() {
    for (int i = 2; i <= xnumber; i++) {
        for (int j = 2; j <= ynumber; j++) {
            for (int k = F197switch + 2; k <= znumber; k++) {
                if (bedflag[i][j][k] != 1) {
                    continue;
                }
                eddyvisc[i][j][k] =
                    0.015874 * std::sqrt(strainterm[i][j][k] / volume[i][j][k]) *
                    std::pow(halfdx[i][j][k] * halfdy[i][j][k] * halfdz[i][j][k], 0.666666667);
            }
        }
    }
}

// F 40 and F 18: damping of the vertical mixing by a stable sediment-concentration gradient,
// as a function of the gradient Richardson number of the sediment's excess density,
// Ri = g (s - 1) (-dc/dz) / (du/dz)^2 (c the volume concentration, s the relative density of
// F 11): nu = nu_0 ((1 - F40) + F40 (1 + 10 Ri)^(-1/2)), with F 40 1 the law of Munk and
// Anderson (1948). The differences below are over one spacing of the levels, so Ri is
// g (s - 1) (-dc) dz / du^2 with dz that spacing: a number of the flow, not of the grid.
void stratification() {
    double*** c = conc[0];
    auto speed = [](int i, int j, int k) { return std::hypot(xvel[i][j][k], yvel[i][j][k]); };
    for (int i = 2; i <= xnumber; i++) {
        for (int j = 2; j <= ynumber; j++) {
            for (int k = 2; k <= znumber; k++) {
                double buoyancy = 0.0; // -g dc over one spacing, m/s2
                double shear = 0.0;    // du over one spacing, m/s
                double spacing = 0.0;  // m, between the centres the differences span, per step
                const double* h = halfdz[i][j];
                if (k == 2) {
                    buoyancy = (c[i][j][3] - c[i][j][2]) * -GRAVITY;
                    shear = speed(i, j, 3) - speed(i, j, 2) + 1.0e-6;
                    spacing = h[2] + h[3];
                } else if (k < znumber) {
                    buoyancy = (c[i][j][k + 1] - c[i][j][k - 1]) * 0.5 * -GRAVITY;
                    shear = (speed(i, j, k + 1) - speed(i, j, k - 1)) * 0.5 + 1.0e-6;
                    spacing = 0.5 * (h[k - 1] + 2.0 * h[k] + h[k + 1]);
                } else {
                    buoyancy = (c[i][j][znumber] - c[i][j][znumber - 1]) * -GRAVITY;
                    shear = speed(i, j, znumber) - speed(i, j, znumber - 1) + 1.0e-6;
                    spacing = h[znumber - 1] + h[znumber];
                }
                const double richardson =
                    std::max(0.0, (sedgravity - 1.0) * buoyancy * spacing / (shear * shear));
                eddyvisc[i][j][k] =
                    ((1.0 - F40value) + F40value / std::sqrt(10.0 * richardson + 1.0)) *
                        eddyvisc[i][j][k] +
                    0.001;
            }
        }
    }
}

// F 307: the levels whose height above the bed (in units of the bed cell) lies below the
// given height are scaled by the given factor.
void near_bed_factor() {
    for (int i = 1; i <= xnumber + 1; i++) {
        for (int j = 1; j <= ynumber + 1; j++) {
            for (int k = 2; k <= znumber + 1; k++) {
                const double height = (2.0 * (k - 2) + 1.0) * halfdz[i][j][2];
                if (height < F307b) {
                    eddyvisc[i][j][k] *= wallfactor;
                }
            }
        }
    }
}

} // namespace

void diffusivity() {
    // From the second outer iteration on, an extra stress model supplies the eddy viscosity.
    if (stress_model_path()) {
        const double factor =
            (equation == EQ_EPSILON && TurbulenceModel == 0) ? INV_SIGMA_EPSILON : 1.0;
        double*** modelvisc = stresscomp[9];
        run_chunks([=](int istart, int iend) {
            chunk_array_elements(istart, iend, 1, [=](int i, int j, int k) {
                eddyvisc[i][j][k] = modelvisc[i][j][k] * factor;
                vertvisc[i][j][k] = eddyvisc[i][j][k];
            });
            set_turbvisc(istart, iend);
        });
        return;
    }

    const int model = TurbulenceModel;
    const bool vegetation =
        vegoption > 0 && porosityread > 0 && F194value > 0.0001 && vegvalue != nullptr;
    const bool stratified = F40value > 0.001 && F18value > 0.001 && conc != nullptr;
    // Passes over whole columns (a column's bed, depth or gradients) run serially between the
    // chunked ones; without them every pass is cell by cell and the chunks run them all in one
    // region, one after the other.
    const bool columnpasses = F288switch == 1 || model == 7 || model == 8 || model == 9 ||
                              vegetation || F197switch > 0 || stratified || F307set;
    if (!columnpasses) {
        run_chunks([](int istart, int iend) {
            model_diffusivity(istart, iend);
            added_diffusivity(istart, iend);
            set_turbvisc(istart, iend);
            set_vertvisc(istart, iend);
        });
        return;
    }

    run_chunks(model_diffusivity);

    if (F288switch == 1) {
        rough_wall_damping();
    }

    if (model == 7) {
        depth_model();
    } else if (model == 8 || model == 9) {
        near_bed_damping();
    } else {
        run_chunks(added_diffusivity);
    }

    if (vegetation) {
        vegetation_turbulence();
    }

    if (F197switch > 0) {
        bed_strain_model();
    }

    run_chunks(set_turbvisc);

    if (stratified) {
        stratification();
    }

    if (F307set) {
        near_bed_factor();
    }

    run_chunks(set_vertvisc);
}
