// Uniform turbulent flow in an open channel with a rough bed, run to convergence with the
// k-epsilon model (and the k-omega model): the bed shear balances the pressure drop, agrees
// with the depth-averaged log law, the velocity profile follows the rough-wall log law, the
// near-bed k has its equilibrium value, and mass is conserved.
//
// Channel: straight, 1 m deep, bed roughness ks = 0.05 m, frictionless banks, mean velocity
// 1.303 m/s. The depth-averaged rough log law U = (u*/kappa) ln(11 h / ks) gives
// u* = 0.0966 m/s and a bed shear of 9.3 N/m2. The channel is short and the outflow profile is
// fed back to the inflow in every outer iteration (F 174), so that the flow develops as in a
// long channel.
#include "common/arrays.h"
#include "common/constants.h"
#include "common/control.h"
#include "common/equation.h"
#include "common/grid.h"
#include "common/runstate.h"
#include "flow3d/flow3d.h"
#include "support/channelflow.h"
#include "support/project.h"
#include "turbulence/turbulence.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace {

constexpr double DEPTH = 1.0;        // m
constexpr double ROUGHNESS = 0.05;   // m
constexpr double MEAN_SPEED = 1.303; // m/s
constexpr double KAPPA = 0.4;
constexpr double CMU = 0.09;

struct ChannelResult {
    bool converged = false;
    double bedshear = 0.0;      // wall-law force on the bed faces per bed area, N/m2
    double pressureshear = 0.0; // depth times the pressure drop per metre, N/m2
    double ustar = 0.0;         // sqrt(bedshear / rho), m/s
};

// Runs the channel with turbulence model `model` to convergence, with the turbulence equations
// at the place in the inner iteration that F 161 = `order` gives them; `walls` sets the wall
// law and roughness where a test needs others.
ChannelResult run_channel(int model, int order = 0, const std::function<void()>& walls = {}) {
    ChannelFlow flow;
#ifdef NORUK_COARSE_FIXTURES
    flow.channel.znumber = 9; // 8 layers
#else
    flow.channel.znumber = 13; // 12 layers
#endif
    flow.channel.xnumber = 6;
    flow.channel.ynumber = 3;
    flow.channel.length = 5.0;
    flow.channel.width = 1.0;
    flow.channel.depth = DEPTH;
    flow.discharge = MEAN_SPEED * flow.channel.width * DEPTH;
    flow.banks = 1;
    flow.criterion = 1.0e-5;
    flow.maxiter = 5000;
    flow.parameters = [model, order, walls] {
        TurbulenceModel = model;
        F161switch = order;
        F34visc = 0.0;
        ksbed = ROUGHNESS;
        F16value = ROUGHNESS;
        F174a = 1; // cyclic inflow in every outer iteration
        IONo = 0;
        if (walls) {
            walls();
        }
    };
    ChannelResult result;
    if (!set_up_channel_flow(flow)) {
        return result;
    }
    WaterBusy = 1;
    WaterSolve();
    result.converged = solution_converged();

    // Wall-law force of the u equation on the bed cells of the cross-sections between the
    // centres of cells 2 and xnumber, and the pressure drop between those centres.
    const int first = 2;
    const int last = xnumber;
    u_wall_terms();
    double force = 0.0;
    double bedarea = 0.0;
    for (int i = first + 1; i <= last; i++) {
        for (int j = 2; j <= ynumber; j++) {
            force += wap[i][j][2] * xvel[i][j][2] - source[i][j][2];
            bedarea += planarea[i][j];
        }
    }
    result.bedshear = force / bedarea;
    double distance = 0.0;
    for (int i = first; i < last; i++) {
        distance += halfdx[i][2][2] + halfdx[i + 1][2][2];
    }
    const double drop = section_mean(pressure, first) - section_mean(pressure, last);
    result.pressureshear = DEPTH * drop / distance;
    result.ustar = std::sqrt(result.bedshear / WATER_DENSITY);
    return result;
}

double height_above_bed(int i, int j, int k) {
    double z = halfdz[i][j][2];
    for (int m = 3; m <= k; m++) {
        z += halfdz[i][j][m - 1] + halfdz[i][j][m];
    }
    return z;
}

// The models that solve k with a dissipation variable, each with its own wall values: the
// standard and RNG k-epsilon models (0, 1) and the k-omega models with omega fixed at bed and
// roof (15) or at every wall (16). The depth-averaged log law assumes the log profile up to the
// surface; the models differ in the outer layer above 0.2 h, by which the standard model meets
// the law's bed shear within 10 % and the others within 15 % (7 % in u*), while the profile
// of the log layer itself and the near-bed k hold for all alike.
struct RoughBedModel {
    int model;       // F 24
    double sheartol; // share of the depth-averaged law's bed shear
};

class RoughBedLogLawConvergence : public testing::TestWithParam<RoughBedModel> {};

TEST_P(RoughBedLogLawConvergence, BedShearAndProfileFollowTheLogLaw) {
    const int model = GetParam().model;
    ProjectDir project;
    const ChannelResult result = run_channel(model);
    ASSERT_TRUE(result.converged) << read_file("boogie");
    EXPECT_EQ(abortflag, 0);

    // Uniform flow: the bed friction carries the pressure drop.
    EXPECT_NEAR(result.bedshear, result.pressureshear, 0.03 * result.pressureshear);

    // The depth-averaged log law: U = (u*/kappa) ln(11 h / ks).
    const double lawustar = MEAN_SPEED * KAPPA / std::log(11.0 * DEPTH / ROUGHNESS);
    const double lawshear = WATER_DENSITY * lawustar * lawustar;
    EXPECT_NEAR(lawshear, 9.3, 0.05);
    EXPECT_NEAR(result.bedshear, lawshear, GetParam().sheartol * lawshear);

    // The velocity profile follows u / u* = ln(30 z / ks) / kappa between 0.15 h and 0.5 h,
    // and k of the bed cell its equilibrium value u*^2 / sqrt(c_mu) (c_mu of the model: 0.085
    // for the RNG model, beta* = 0.09 for k-omega).
    const double ustar = result.ustar;
    const double modelcmu = model == 1 ? 0.085 : CMU;
    const int i = xnumber / 2 + 1;
    int sampled = 0;
    for (int j = 2; j <= ynumber; j++) {
        for (int k = 2; k <= znumber; k++) {
            const double z = height_above_bed(i, j, k);
            if (z < 0.15 * DEPTH || z > 0.5 * DEPTH) {
                continue;
            }
            const double law = ustar / KAPPA * std::log(30.0 * z / ROUGHNESS);
            EXPECT_NEAR(xvel[i][j][k], law, 0.08 * law) << "z = " << z;
            sampled++;
        }
        const double equilibrium = ustar * ustar / std::sqrt(modelcmu);
        EXPECT_NEAR(kinen[i][j][2], equilibrium, 0.10 * equilibrium);
    }
    EXPECT_GE(sampled, 2 * (ynumber - 1));

    // Mass: every cross-section carries the inflow.
    const double inflow = WATER_DENSITY * MEAN_SPEED * 1.0 * DEPTH;
    for (int section = 1; section <= xnumber; section++) {
        EXPECT_NEAR(section_flux(section), inflow, 1e-6 * inflow) << section;
    }
}

INSTANTIATE_TEST_SUITE_P(Models, RoughBedLogLawConvergence,
                         testing::Values(RoughBedModel{0, 0.10}, RoughBedModel{1, 0.15},
                                         RoughBedModel{15, 0.15}, RoughBedModel{16, 0.15}),
                         [](const testing::TestParamInfo<RoughBedModel>& info) {
                             return "Model" + std::to_string(info.param.model);
                         });

// The k-omega model (F 24 = 16) with its log-layer wall value of omega gives the bed shear of
// the k-epsilon model within 15 %.
TEST(TurbulentChannelConvergence, KOmegaGivesTheSameBedShear) {
    double kepsilon = 0.0;
    {
        ProjectDir project;
        const ChannelResult result = run_channel(0);
        ASSERT_TRUE(result.converged) << read_file("boogie");
        kepsilon = result.bedshear;
    }
    ProjectDir project;
    const ChannelResult komega = run_channel(16);
    ASSERT_TRUE(komega.converged) << read_file("boogie");
    EXPECT_NEAR(komega.bedshear, komega.pressureshear, 0.03 * komega.pressureshear);
    EXPECT_NEAR(komega.bedshear, kepsilon, 0.15 * kepsilon);
}

// Where k and epsilon are solved in the inner iteration (after the pressure correction, after
// it with the face fluxes recomputed first, or before it) changes the path of the iteration, not
// the discrete equations: the standard and RNG models converge to the same flow in each order.
// The runs stop at residuals of 1e-5, far below the 0.1 % allowed between them.
TEST(TurbulentChannelConvergence, BothOrdersOfTheTurbulenceEquationsReachTheSameFlow) {
    constexpr double SAME_FLOW = 1e-3;
    for (const int model : {0, 1}) {
        ChannelResult usual;
        std::vector<double> profile;
        for (const int order : {0, 1, 2}) {
            ProjectDir project;
            const ChannelResult result = run_channel(model, order);
            ASSERT_TRUE(result.converged) << "model " << model << " order " << order;
            EXPECT_NEAR(result.bedshear, result.pressureshear, 0.03 * result.pressureshear);
            const int i = xnumber / 2 + 1;
            std::vector<double> centre;
            for (int k = 2; k <= znumber; k++) {
                centre.push_back(xvel[i][2][k]);
                centre.push_back(kinen[i][2][k]);
            }
            if (order == 0) {
                usual = result;
                profile = centre;
                continue;
            }
            EXPECT_NEAR(result.bedshear, usual.bedshear, SAME_FLOW * usual.bedshear)
                << "model " << model << " order " << order;
            for (std::size_t n = 0; n < centre.size(); n++) {
                EXPECT_NEAR(centre[n], profile[n], SAME_FLOW * std::fabs(profile[n]))
                    << "model " << model << " order " << order << " value " << n;
            }
        }
    }
}

// ---- Wall laws of the sublayer (F 15) ----

// A hydraulically smooth bed (F 15 = 5): the bed friction carries the pressure drop and agrees
// with the depth-averaged smooth log law U = (u*/kappa) (ln(9 h u* / nu) - 1), about 1.9 N/m2
// here against 9.3 on the rough bed; the velocity follows u / u* = ln(9 z u* / nu) / kappa
// between 0.15 h and 0.5 h, and k of the bed cell is at its equilibrium value.
TEST(TurbulentChannelConvergence, SmoothBedFollowsTheSmoothLogLaw) {
    constexpr double NU = 1e-6; // m2/s
    ProjectDir project;
    const ChannelResult result = run_channel(0, 0, [] { walltype = 5; });
    ASSERT_TRUE(result.converged) << read_file("boogie");
    EXPECT_NEAR(result.bedshear, result.pressureshear, 0.03 * result.pressureshear);

    // u* of the depth-averaged law, by bisection (the mean grows with u*).
    double low = 1e-4;
    double high = 1.0;
    for (int n = 0; n < 200; n++) {
        const double mid = 0.5 * (low + high);
        const double mean = mid / KAPPA * (std::log(9.0 * DEPTH * mid / NU) - 1.0);
        (mean > MEAN_SPEED ? high : low) = mid;
    }
    const double lawshear = WATER_DENSITY * low * low;
    EXPECT_NEAR(lawshear, 1.92, 0.01);
    EXPECT_NEAR(result.bedshear, lawshear, 0.15 * lawshear);

    const double ustar = result.ustar;
    const int i = xnumber / 2 + 1;
    for (int j = 2; j <= ynumber; j++) {
        for (int k = 2; k <= znumber; k++) {
            const double z = height_above_bed(i, j, k);
            if (z < 0.15 * DEPTH || z > 0.5 * DEPTH) {
                continue;
            }
            const double law = ustar / KAPPA * std::log(9.0 * z * ustar / NU);
            EXPECT_NEAR(xvel[i][j][k], law, 0.08 * law) << "z = " << z;
        }
        const double equilibrium = ustar * ustar / std::sqrt(CMU);
        EXPECT_NEAR(kinen[i][j][2], equilibrium, 0.10 * equilibrium);
    }
}

// The transitional laws reach their limits: on a bed of roughness 1e-7 m (ks+ far below 2.25)
// modes 6, 7 and 8 give the bed shear of the smooth law, on the rough bed of 0.05 m (ks+ far
// above 90) modes 7, 8 and 9 give that of the rough law; within 1 %.
TEST(TurbulentChannelConvergence, TransitionalLawsReachTheSmoothAndRoughLimits) {
    auto bedshear = [](int mode, double ks) {
        ProjectDir project;
        const ChannelResult result = run_channel(0, 0, [mode, ks] {
            walltype = mode;
            ksbed = ks;
            F16value = ks;
        });
        EXPECT_TRUE(result.converged) << "mode " << mode;
        return result.bedshear;
    };
    constexpr double SMOOTH_KS = 1e-7; // m
    const double smooth = bedshear(5, SMOOTH_KS);
    for (const int mode : {6, 7, 8}) {
        EXPECT_NEAR(bedshear(mode, SMOOTH_KS), smooth, 0.01 * smooth) << "mode " << mode;
    }
    const double rough = bedshear(0, ROUGHNESS);
    EXPECT_GT(rough, 3.0 * smooth);
    for (const int mode : {7, 8, 9}) {
        EXPECT_NEAR(bedshear(mode, ROUGHNESS), rough, 0.01 * rough) << "mode " << mode;
    }
}

// The k-omega model 15, whose omega is fixed at the bed and not at the banks, converges with the
// bed friction carrying the pressure drop and every cross-section carrying the inflow.
TEST(TurbulentChannelConvergence, KOmegaModel15BalancesThePressureDrop) {
    ProjectDir project;
    const ChannelResult result = run_channel(15);
    ASSERT_TRUE(result.converged) << read_file("boogie");
    EXPECT_NEAR(result.bedshear, result.pressureshear, 0.03 * result.pressureshear);
    const double inflow = WATER_DENSITY * MEAN_SPEED * 1.0 * DEPTH;
    for (int section = 1; section <= xnumber; section++) {
        EXPECT_NEAR(section_flux(section), inflow, 1e-6 * inflow) << section;
    }
}

} // namespace
