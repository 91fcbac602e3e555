// Effective diffusivity: the turbulence models and the options of the data sets, each against
// what its physics says, in one table.
#include "coefficients_support.h"

#include "common/arrays.h"
#include "common/constants.h"
#include "common/control.h"
#include "common/equation.h"
#include "common/grid.h"
#include "common/runstate.h"
#include "equations/equations.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

using namespace schemetest;

namespace {

constexpr double TKE = 0.01;     // k, m2/s2
constexpr double DISSIP = 0.002; // epsilon, m2/s3 (or omega, 1/s)
constexpr double LAMINAR = WATER_DENSITY * LAMINAR_VISCOSITY;
constexpr double ROUNDOFF = 1e-10;

// The models' Prandtl-Schmidt numbers as their constants are tabulated: 1/1.3 for epsilon of
// the standard model, 1/0.7194 for k and epsilon of the RNG model.
constexpr double INV_SIGMA_EPSILON = 0.7692;
constexpr double INV_SIGMA_RNG = 1.39;

// Dynamic eddy viscosity rho c_mu k^2 / epsilon of the k-epsilon model.
double keps(double cmu) {
    return WATER_DENSITY * cmu * TKE * TKE / DISSIP;
}

bool interior(int i, int j, int k) {
    return i >= 2 && i <= xnumber && j >= 2 && j <= ynumber && k >= 2 && k <= znumber + 1;
}

// Sets every entry of a field with a second ghost layer, [X+3][Y+3][Z+3].
void fill_all(double*** a, double value) {
    for (int i = 0; i <= xnumber + 2; i++) {
        for (int j = 0; j <= ynumber + 2; j++) {
            for (int k = 0; k <= znumber + 2; k++) {
                a[i][j][k] = value;
            }
        }
    }
}

struct Case {
    const char* name;
    std::function<void()> parameters; // control values before the allocation
    std::function<void()> state;      // fields and values after it
    // Expected eddyvisc of a cell; checked over i, j, k = 1..n+1 unless check is given.
    std::function<double(int, int, int)> expected;
    std::function<void()> check;
};

void every_cell(const std::function<void(int, int, int)>& visit) {
    for (int i = 1; i <= xnumber + 1; i++) {
        for (int j = 1; j <= ynumber + 1; j++) {
            for (int k = 1; k <= znumber + 1; k++) {
                visit(i, j, k);
            }
        }
    }
}

// The eddy viscosity that the k-epsilon model alone gives a cell.
double standard(int i, int j, int k) {
    return LAMINAR + (interior(i, j, k) ? keps(0.09) : 0.0);
}

// The eddy viscosity of the k-omega models, rho k / omega.
double komega(int i, int j, int k) {
    return LAMINAR + (interior(i, j, k) ? WATER_DENSITY * TKE / DISSIP : 0.0);
}

// Eddy viscosity of an extra stress model, kept in its component 9, kg/(m s).
constexpr double STRESS_VISCOSITY = 4.5;

// State of a stress-model case: equation eq in outer iteration `iteration`.
std::function<void()> stress_state(int eq, int iteration) {
    return [eq, iteration] {
        equation = eq;
        IterCount = iteration;
        fill_cells(stresscomp[9], STRESS_VISCOSITY);
    };
}

double stress_viscosity(int, int, int) {
    return STRESS_VISCOSITY;
}

const Case CASES[] = {
    {"StandardKEpsilonMomentum", nullptr, [] { equation = EQ_U; }, standard, nullptr},
    {"EpsilonDiffusesWithSigma13", nullptr, [] { equation = EQ_EPSILON; },
     [](int i, int j, int k) {
         return interior(i, j, k) ? (LAMINAR + keps(0.09)) * INV_SIGMA_EPSILON : LAMINAR;
     },
     nullptr},
    {"RngMomentum", [] { TurbulenceModel = 1; }, [] { equation = EQ_U; },
     [](int i, int j, int k) { return LAMINAR + (interior(i, j, k) ? keps(0.085) : 0.0); },
     nullptr},
    {"RngKWithSigma07194", [] { TurbulenceModel = 1; }, [] { equation = EQ_KINEN; },
     [](int i, int j, int k) {
         return interior(i, j, k) ? (LAMINAR + keps(0.085)) * INV_SIGMA_RNG : LAMINAR;
     },
     nullptr},
    // c_mu of F 286 is that of the wall laws and the bed shear: the eddy viscosity keeps the
    // model's own constant, 0.09 or 0.085.
    {"StandardKeepsItsCmuUnderF286", [] { set_cmu(0.12); }, [] { equation = EQ_U; }, standard,
     nullptr},
    {"RngKeepsItsCmuUnderF286",
     [] {
         TurbulenceModel = 1;
         set_cmu(0.05);
     },
     [] { equation = EQ_U; },
     [](int i, int j, int k) { return LAMINAR + (interior(i, j, k) ? keps(0.085) : 0.0); },
     nullptr},
    {"NoModelLaminarPlusF34",
     [] {
         TurbulenceModel = 2;
         F34visc = 0.05;
     },
     [] { equation = EQ_U; }, [](int, int, int) { return LAMINAR + 0.05; }, nullptr},
    {"OneEquationModel", [] { TurbulenceModel = 14; }, [] { equation = EQ_U; },
     [](int i, int j, int k) { return LAMINAR + (interior(i, j, k) ? 1000.0 * TKE : 0.0); },
     nullptr},
    {"KOmega", [] { TurbulenceModel = 15; }, [] { equation = EQ_KINEN; }, komega, nullptr},
    // omega diffuses with the eddy viscosity itself (the halving of k-omega is the schemes'
    // model factor), not with the 1.3 of epsilon.
    {"OmegaWithoutSigma13", [] { TurbulenceModel = 16; }, [] { equation = EQ_EPSILON; }, komega,
     nullptr},
    // From the second outer iteration on, a stress model's own eddy viscosity (component 9)
    // replaces the model; in the first it does not.
    {"StressModelFromTheSecondIteration", [] { stressmodel = 1; }, stress_state(EQ_U, 2),
     stress_viscosity, nullptr},
    {"StressModelNotInTheFirstIteration", [] { stressmodel = 1; }, stress_state(EQ_U, 1), standard,
     nullptr},
    // The stress model's value keeps the Prandtl number of epsilon of the standard model.
    {"StressModelEpsilonWithSigma13",
     [] {
         stressmodel = 1;
         F207d = 2;
     },
     stress_state(EQ_EPSILON, 2),
     [](int i, int j, int k) { return stress_viscosity(i, j, k) * INV_SIGMA_EPSILON; }, nullptr},
    // An explicit algebraic stress model (F 220 of 10 and more) takes the same path without a
    // stress model of F 207.
    {"AlgebraicStressModelFromTheSecondIteration", [] { earsmoption = 10; }, stress_state(EQ_U, 2),
     stress_viscosity, nullptr},
    {"StressModelLeavesKAloneWithF207d2",
     [] {
         stressmodel = 1;
         F207d = 2;
     },
     stress_state(EQ_KINEN, 3), standard, nullptr},
    // F 307: only the levels whose height above the bed, counted in bed-cell heights, lies
    // below the given height are scaled; a bed cell of 0.1 m half height and 0.25 m scale the
    // bed level (z = 0.1 m) only.
    {"NearBedFactor",
     [] {
         wallfactor = 3.0;
         F307b = 0.25;
         F307set = 1;
     },
     [] { equation = EQ_U; }, nullptr,
     [] {
         for (int i = 2; i <= xnumber; i++) {
             for (int j = 2; j <= ynumber; j++) {
                 for (int k = 1; k <= znumber + 1; k++) {
                     EXPECT_NEAR(eddyvisc[i][j][k], standard(i, j, k) * (k == 2 ? 3.0 : 1.0),
                                 ROUNDOFF);
                 }
             }
         }
     }},
    // Stratification: a uniform concentration leaves the mixing undamped (plus the laminar
    // value once more); a stable gradient damps it, and turbvisc keeps the undamped value.
    {"NeutralStratification",
     [] {
         F40value = 0.5;
         F18value = 1.0;
     },
     [] { equation = EQ_U; },
     [](int i, int j, int k) {
         const bool stratified =
             i >= 2 && i <= xnumber && j >= 2 && j <= ynumber && k >= 2 && k <= znumber;
         return standard(i, j, k) + (stratified ? LAMINAR : 0.0);
     },
     nullptr},
    {"StableStratificationDamps",
     [] {
         F40value = 0.5;
         F18value = 1.0;
     },
     [] {
         equation = EQ_U;
         for (int i = 0; i <= xnumber + 2; i++) {
             for (int j = 0; j <= ynumber + 2; j++) {
                 for (int k = 0; k <= znumber + 2; k++) {
                     conc[0][i][j][k] = 0.01 * (znumber + 2 - k); // denser below
                     xvel[i][j][k] = 0.1 * k;                     // sheared
                 }
             }
         }
     },
     nullptr,
     [] {
         for (int k = 2; k <= znumber; k++) {
             EXPECT_LT(eddyvisc[3][3][k], standard(3, 3, k)) << k;
             EXPECT_GT(eddyvisc[3][3][k], (1.0 - F40value) * keps(0.09)) << k;
             EXPECT_NEAR(turbvisc[3][3][k], 0.001 * standard(3, 3, k), ROUNDOFF) << k;
         }
     }},
    // Rough-wall damping: the eddy viscosity rises from the bed over the first wall units and
    // reaches the undamped value well above; it never drops below the laminar value, and a
    // bed without roughness is the limit of a smooth one (no 0/0).
    {"RoughWallDamping", [] { F288switch = 1; },
     [] {
         equation = EQ_U;
         for (int i = 0; i <= xnumber + 1; i++) {
             for (int j = 0; j <= ynumber + 1; j++) {
                 roughness[i][j] = 1.0e-6; // hydraulically smooth
             }
         }
         // u* = sqrt(0.3 k) = 2.4e-4 m/s: 24 wall units at the bed cell's centre, 220 at
         // the top cell's; nu_t about 0.12 kg/(m s).
         fill_all(kinen, 2.0e-7);
         fill_all(epsilon, 3.0e-11);
     },
     nullptr,
     [] {
         const double undamped = LAMINAR + WATER_DENSITY * 0.09 * 4.0e-14 / 3.0e-11;
         double previous = 0.0;
         for (int k = 2; k <= znumber; k++) {
             EXPECT_GE(eddyvisc[3][3][k], LAMINAR);
             EXPECT_LE(eddyvisc[3][3][k], undamped * (1.0 + 1e-12));
             EXPECT_GE(eddyvisc[3][3][k], previous);
             previous = eddyvisc[3][3][k];
         }
         EXPECT_LT(eddyvisc[3][3][2], 0.5 * undamped);
         EXPECT_NEAR(eddyvisc[3][3][znumber], undamped, 1e-6 * undamped);
         double smooth[40];
         for (int k = 2; k <= znumber; k++) {
             smooth[k] = eddyvisc[3][3][k];
         }
         roughness[3][3] = 0.0;
         diffusivity();
         for (int k = 2; k <= znumber; k++) {
             EXPECT_NEAR(eddyvisc[3][3][k], smooth[k], 1e-9 * smooth[k]) << k;
         }
         // A slightly negative k in the bed cell has no square root: it counts as none.
         kinen[3][3][2] = -1.0e-12;
         diffusivity();
         for (int k = 2; k <= znumber; k++) {
             EXPECT_TRUE(std::isfinite(eddyvisc[3][3][k])) << k;
             EXPECT_GE(eddyvisc[3][3][k], LAMINAR) << k;
         }
     }},
    // Damping near the bed of the models 8 and 9: smaller near the bed, undamped far away.
    {"NearBedDampingOfModel8", [] { TurbulenceModel = 8; },
     [] {
         equation = EQ_U;
         fill_all(xvel, 0.01); // about 32 wall units at the bed cell, 290 at the top cell
     },
     nullptr,
     [] {
         EXPECT_LT(eddyvisc[3][3][2], standard(3, 3, 2));
         EXPECT_GE(eddyvisc[3][3][2], LAMINAR);
         EXPECT_NEAR(eddyvisc[3][3][znumber], standard(3, 3, znumber),
                     1e-3 * standard(3, 3, znumber));
     }},
    // Model 7: a depth-uniform eddy viscosity proportional to the surface speed.
    {"DepthModelScalesWithTheSurfaceSpeed", [] { TurbulenceModel = 7; },
     [] {
         equation = EQ_U;
         for (int i = 0; i <= xnumber + 1; i++) {
             for (int j = 0; j <= ynumber + 1; j++) {
                 roughness[i][j] = 0.05;
             }
         }
         for (int j = 0; j <= ynumber + 2; j++) {
             for (int k = 0; k <= znumber + 2; k++) {
                 xvel[3][j][k] = 0.5;
                 xvel[4][j][k] = 1.0;
             }
         }
     },
     nullptr,
     [] {
         const double added3 = eddyvisc[3][3][2] - LAMINAR;
         EXPECT_GT(added3, 0.0);
         for (int k = 2; k <= znumber; k++) {
             EXPECT_NEAR(eddyvisc[3][3][k] - LAMINAR, added3, ROUNDOFF);
             EXPECT_NEAR(eddyvisc[4][3][k] - LAMINAR, 2.0 * added3, ROUNDOFF);
         }
     }},
    // F 197: in bed cells above the first F 197 levels a local-strain value replaces the
    // model's; other cells keep it.
    {"LocalStrainInBedCells", [] { F197switch = 1; },
     [] {
         equation = EQ_U;
         bedflag[3][3][2] = 1;
         bedflag[3][3][3] = 1;
         fill_cells(strainterm, 8.0);
     },
     nullptr,
     [] {
         EXPECT_NEAR(eddyvisc[3][3][2], standard(3, 3, 2), ROUNDOFF);
         const double size = halfdx[3][3][3] * halfdy[3][3][3] * halfdz[3][3][3];
         EXPECT_NEAR(eddyvisc[3][3][3],
                     0.015874 * std::sqrt(8.0 / volume[3][3][3]) * std::cbrt(size * size), 1e-6);
         EXPECT_NEAR(eddyvisc[4][3][3], standard(4, 3, 3), ROUNDOFF);
     }},
};

class Diffusivity : public ::testing::TestWithParam<Case> {};

std::string case_name(const ::testing::TestParamInfo<Case>& info) {
    return info.param.name;
}

} // namespace

TEST_P(Diffusivity, ModelsAndOptions) {
    const Case& c = GetParam();
    Channel channel = box_channel(6, 5, 6);
    channel.depth = 0.2 * 5; // 0.2 m layers: the bed cell's half height is 0.1 m
    channel.parameters = c.parameters;
    ASSERT_TRUE(build_for_assembly(channel, false));
    fill_all(kinen, TKE);
    fill_all(epsilon, DISSIP);
    IterCount = 0;
    c.state();
    diffusivity();
    if (c.check) {
        c.check();
    } else {
        every_cell([&](int i, int j, int k) {
            const double expected = c.expected(i, j, k);
            ASSERT_NEAR(eddyvisc[i][j][k], expected, ROUNDOFF * std::max(1.0, expected))
                << i << " " << j << " " << k;
        });
    }
    // The level faces diffuse with the same value; turbvisc is kinematic and divided by the
    // Schmidt number (1 here), taken before the stratification and the near-bed factor, which
    // it does not see.
    every_cell([&](int i, int j, int k) {
        ASSERT_EQ(vertvisc[i][j][k], eddyvisc[i][j][k]);
        if (F40value <= 0.001 && !F307set) {
            ASSERT_NEAR(turbvisc[i][j][k], 0.001 * eddyvisc[i][j][k], 1e-15);
        }
    });
}

INSTANTIATE_TEST_SUITE_P(Table, Diffusivity, ::testing::ValuesIn(CASES), case_name);

// The Schmidt number of F 12 divides turbvisc, not eddyvisc.
TEST(DiffusivityOptions, SchmidtNumberDividesTheKinematicViscosity) {
    ASSERT_TRUE(build_for_assembly(box_channel(5, 4, 4), false));
    fill_all(kinen, TKE);
    fill_all(epsilon, DISSIP);
    invschmidt[0] = 0.5;
    diffusivity();
    EXPECT_NEAR(eddyvisc[3][3][3], LAMINAR + keps(0.09), ROUNDOFF);
    EXPECT_NEAR(turbvisc[3][3][3], 0.5 * 0.001 * eddyvisc[3][3][3], 1e-15);
}

// A stable sediment gradient damps the mixing as Munk and Anderson (1948) measured it,
// nu = nu_0 (1 + 10 Ri)^(-1/2) with F 40 1, for the gradient Richardson number of the sediment's
// excess density, Ri = g (s - 1) (-dc/dz) / (du/dz)^2, which is dimensionless: the same column
// (c falling by 0.05 and u rising by 0.5 m/s per metre, Ri = 3.24 for sand of 2.65) is damped
// alike on layers of 0.2 m and of 0.1 m, in the bed and top cells (one-sided gradients) too.
class Stratification : public ::testing::TestWithParam<double> {};

TEST_P(Stratification, FollowsMunkAndAndersonOnAnyLayers) {
    const double layer = GetParam(); // m
    Channel channel = box_channel(6, 5, 6);
    channel.depth = 5.0 * layer;
    channel.parameters = [] {
        F40value = 1.0;
        F18value = 1.0;
    };
    ASSERT_TRUE(build_for_assembly(channel, false));
    fill_all(kinen, TKE);
    fill_all(epsilon, DISSIP);
    IterCount = 0;
    equation = EQ_U;
    for (int i = 0; i <= xnumber + 2; i++) {
        for (int j = 0; j <= ynumber + 2; j++) {
            for (int k = 0; k <= znumber + 2; k++) {
                const double z = (k - 1.5) * layer; // m, the centre height of level k
                conc[0][i][j][k] = 0.1 - 0.05 * z;
                xvel[i][j][k] = 0.5 * z;
            }
        }
    }
    diffusivity();
    const double richardson = GRAVITY * (sedgravity - 1.0) * 0.05 / (0.5 * 0.5);
    const double damping = 1.0 / std::sqrt(10.0 * richardson + 1.0);
    // Within 1e-4 of the value: the guard of 1e-6 m/s on the velocity difference moves Ri by
    // 1e-5 of itself.
    for (int k = 2; k <= znumber; k++) {
        const double expected = damping * standard(3, 3, k) + LAMINAR;
        EXPECT_NEAR(eddyvisc[3][3][k], expected, 1e-4 * expected) << k;
    }
}

INSTANTIATE_TEST_SUITE_P(Layers, Stratification, ::testing::Values(0.2, 0.1),
                         [](const auto& info) { return info.index == 0 ? "Coarse" : "Fine"; });

// Vegetation adds turbulence in proportion to the drag of each level, for any number of
// levels (here 120, beyond the old table of 99 levels). With the drag q = u^2 a dz/2 equal at
// all N levels the column's share, 1414 F194 H sqrt(N q) (H the half depth), reaches every
// level alike: 1414 F194 H u sqrt(a H).
TEST(DiffusivityOptions, VegetationTurbulenceForManyLevels) {
    Channel channel = box_channel(4, 4, 121);
    channel.parameters = [] {
        vegoption = 1;
        F194value = 0.5;
    };
    ASSERT_TRUE(build_for_assembly(channel, false));
    porosityread = 1;
    fill_all(kinen, TKE);
    fill_all(epsilon, DISSIP);
    fill_all(xvel, 0.4);
    fill_cells(vegvalue, 2.0);
    diffusivity();
    const double added = eddyvisc[3][3][2] - standard(3, 3, 2);
    const double halfdepth = 0.5 * BOX_DZ * (znumber - 1);
    EXPECT_NEAR(added, 1414.0 * 0.5 * halfdepth * 0.4 * std::sqrt(2.0 * halfdepth), 1e-9 * added);
    for (int k = 2; k <= znumber; k++) {
        ASSERT_NEAR(eddyvisc[3][3][k] - standard(3, 3, k), added, 1e-9 * added) << k;
    }
    // A level without vegetation gets nothing.
    vegvalue[3][3][50] = 0.0;
    diffusivity();
    EXPECT_NEAR(eddyvisc[3][3][50], standard(3, 3, 50), ROUNDOFF);
}
