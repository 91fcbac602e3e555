// The three-dimensional example channel (examples/channel: 20 m long, 3 m wide, 1 m deep,
// 1.5 m3/s, Manning-Strickler 40, five levels) run through noruk-batch with another turbulence
// model or other convection schemes: each converges to the uniform flow of the rough bed.
#include "support/project.h"
#include "support/resultfile.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

constexpr double DEPTH = 1.0;        // m
constexpr double MEAN_SPEED = 0.5;   // m/s: 1.5 m3/s through 3 m x 1 m
constexpr double DISCHARGE = 1500.0; // kg/s
constexpr double KAPPA = 0.4;
constexpr double CMU = 0.09;
// Bed roughness from the Manning-Strickler number 40 of W 1: ks = (26 / M)^6, m.
const double ROUGHNESS = std::pow(26.0 / 40.0, 6.0);
// Height of the bed cell's centre: the lowest grid line is at 10 % of the depth (G 3), m.
constexpr double BED_CENTRE = 0.05 * DEPTH;
// The cross-section in the middle of the channel and the columns away from the banks.
constexpr int MID = 11;
constexpr int FIRST_COLUMN = 3;
constexpr int LAST_COLUMN = 6;

// u* of the depth-averaged rough log law U = (u* / kappa) ln(11 h / ks): 0.040 m/s here.
double law_ustar() {
    return KAPPA * MEAN_SPEED / std::log(11.0 * DEPTH / ROUGHNESS);
}

// Velocity of the rough log law at height z above the bed, m/s.
double law_velocity(double ustar, double z) {
    return ustar / KAPPA * std::log(30.0 * z / ROUGHNESS);
}

// Runs the example with the control lines given; true when it ended with "Solution converged".
bool converged_run(const std::string& changes) {
    copy_example("channel", changes);
    const int status = run_noruk_batch();
    EXPECT_EQ(status, 0) << read_file("stderr.txt");
    return status == 0 && log_holds("Solution converged");
}

// Every cross-section of the results carries the inflow (mass flux through the faces i|i+1).
void expect_discharge_everywhere(const ResultFile& result) {
    for (int i = 1; i < result.xnumber; i++) {
        double flux = 0.0; // kg/s
        for (int j = 2; j <= result.ynumber; j++) {
            for (int k = 2; k <= result.znumber; k++) {
                flux += result.at(i, j, k, RES_F1);
            }
        }
        // A converged run holds continuity to the criterion of F 211 (1e-4).
        EXPECT_NEAR(flux, DISCHARGE, 1e-3 * DISCHARGE) << "cross-section " << i;
    }
}

// ---- Turbulence models ----

// The models with a wall law for k and a dissipation variable fixed in the bed cell. Their bed
// shear, rho sqrt(c_mu) k of the bed cell, is that of the depth-averaged log law, and the bed
// cell's velocity that of the log law at its centre. Both within 10 %: the example's developing
// flow over its 20 m and its five levels make that much difference between the models.
class ChannelModels : public testing::TestWithParam<int> {};

TEST_P(ChannelModels, BedShearAndBedVelocityOfTheLogLaw) {
    const int model = GetParam();
    ProjectDir project;
    ASSERT_TRUE(converged_run("F 24 " + std::to_string(model))) << read_file("boogie");
    const ResultFile result = read_result_file();
    ASSERT_EQ(result.xnumber, 21);
    expect_discharge_everywhere(result);
    const double cmu = model == 1 ? 0.085 : CMU; // the RNG model's c_mu
    const double ustar = law_ustar();
    EXPECT_NEAR(ustar, 0.040, 0.001);
    const double bedvelocity = law_velocity(ustar, BED_CENTRE);
    for (int j = FIRST_COLUMN; j <= LAST_COLUMN; j++) {
        const double bedk = result.at(MID, j, 2, RES_K);
        const double shearvelocity = std::pow(cmu, 0.25) * std::sqrt(bedk);
        EXPECT_NEAR(shearvelocity, ustar, 0.10 * ustar) << "model " << model << " j " << j;
        EXPECT_NEAR(result.at(MID, j, 2, RES_U), bedvelocity, 0.10 * bedvelocity)
            << "model " << model << " j " << j;
    }
}

INSTANTIATE_TEST_SUITE_P(RoughBed, ChannelModels, testing::Values(0, 1, 15, 16),
                         [](const testing::TestParamInfo<int>& info) {
                             return "F24_" + std::to_string(info.param);
                         });

// The one-equation model (F 24 = 14), whose variable is the eddy viscosity: the bed cell's
// velocity is that of the log law at its centre and its eddy viscosity kappa u* y, within 10 %
// as for the other models; nowhere does the eddy viscosity exceed the largest value of the
// parabolic profile of a developed channel flow, rho kappa u* h / 4 (4 kg/(m s) here).
TEST(ChannelOneEquationModel, LogLawAtTheBedAndABoundedEddyViscosity) {
    ProjectDir project;
    ASSERT_TRUE(converged_run("F 24 14")) << read_file("boogie");
    const ResultFile result = read_result_file();
    ASSERT_EQ(result.xnumber, 21);
    expect_discharge_everywhere(result);
    const double ustar = law_ustar();
    const double bedvelocity = law_velocity(ustar, BED_CENTRE);
    const double bedviscosity = 1000.0 * KAPPA * ustar * BED_CENTRE; // kg/(m s)
    for (int j = FIRST_COLUMN; j <= LAST_COLUMN; j++) {
        EXPECT_NEAR(result.at(MID, j, 2, RES_U), bedvelocity, 0.10 * bedvelocity) << j;
        EXPECT_NEAR(result.at(MID, j, 2, RES_VISC), bedviscosity, 0.10 * bedviscosity) << j;
    }
    // The G 7 inflow lays a turbulence uniform over its section (k = 0.0025 U^2 with the length
    // sqrt(A)), whose eddy viscosity rho c_mu k^2 / epsilon, about 4.9 kg/(m s), belongs to the
    // inflow and not to a developed flow; the one-equation model carries it in, and it relaxes
    // within two depths. The bound holds from there on.
    const double largest = 1000.0 * KAPPA * ustar * DEPTH / 4.0;
    const int developed = 2 + static_cast<int>(2.0 * DEPTH / 1.0); // cells of 1 m
    for (int i = developed; i <= result.xnumber; i++) {
        for (int j = 2; j <= result.ynumber; j++) {
            for (int k = 2; k <= result.znumber; k++) {
                EXPECT_LE(result.at(i, j, k, RES_VISC), largest) << i << " " << j << " " << k;
            }
        }
    }
}

// ---- Convection schemes ----

// K 6 rows (u, v, w, pressure, k, epsilon) with the second-order schemes, with and without a
// pier (a G 13 box through the depth in mid-channel). QUICK for k and epsilon beside the pier
// stalled while its fixed weights asked the cells at the foot of the wake's k for negative k. Each
// converges, carries the discharge, and gives the flow of the power law in the same channel: at
// mid-channel (or upstream of the pier) the velocities within 5 % and the shear velocity of the bed
// k within 5 %. The power law differs from second order by its numerical diffusion, a few per cent
// of the velocity on this grid of 1 m cells and five levels.
struct SchemeCase {
    const char* name;
    const char* schemes; // the K 6 line
    bool pier;
};

class ChannelSchemes : public testing::TestWithParam<SchemeCase> {};

constexpr const char* PIER = "G 13 1 10 11 4 4 2 7\n";

TEST_P(ChannelSchemes, ConvergeToTheFlowOfThePowerLaw) {
    const SchemeCase& c = GetParam();
    const std::string pier = c.pier ? PIER : "";
    // Away from the pier its wake and stagnation differ between the schemes.
    const int section = c.pier ? 5 : MID;
    ResultFile powerlaw;
    {
        ProjectDir project;
        ASSERT_TRUE(converged_run(pier)) << read_file("boogie");
        powerlaw = read_result_file();
    }
    ProjectDir project;
    ASSERT_TRUE(converged_run(pier + c.schemes)) << read_file("boogie");
    const ResultFile result = read_result_file();
    ASSERT_EQ(result.xnumber, powerlaw.xnumber);
    expect_discharge_everywhere(result);
    for (int j = FIRST_COLUMN; j <= LAST_COLUMN; j++) {
        for (int k = 2; k <= result.znumber; k++) {
            const double expected = powerlaw.at(section, j, k, RES_U);
            EXPECT_NEAR(result.at(section, j, k, RES_U), expected, 0.05 * expected)
                << "j " << j << " k " << k;
        }
        const double bedk = powerlaw.at(section, j, 2, RES_K);
        EXPECT_NEAR(std::sqrt(result.at(section, j, 2, RES_K)), std::sqrt(bedk),
                    0.05 * std::sqrt(bedk))
            << "j " << j;
    }
}

INSTANTIATE_TEST_SUITE_P(SecondOrder, ChannelSchemes,
                         testing::Values(SchemeCase{"QuickVelocities", "K 6 3 3 3 0 0 0", false},
                                         SchemeCase{"QuickVelocitiesPier", "K 6 3 3 3 0 0 0", true},
                                         SchemeCase{"QuickTurbulence", "K 6 0 0 0 0 3 3", false},
                                         SchemeCase{"QuickTurbulencePier", "K 6 0 0 0 0 3 3", true},
                                         SchemeCase{"QuickAllPier", "K 6 3 3 3 0 3 3", true},
                                         SchemeCase{"UpwindVelocities", "K 6 1 1 1 0 0 0", false},
                                         SchemeCase{"UpwindTurbulence", "K 6 0 0 0 0 1 1", false},
                                         SchemeCase{"UpwindAll", "K 6 1 1 1 0 1 1", false},
                                         SchemeCase{"UpwindAllPier", "K 6 1 1 1 0 1 1", true}),
                         [](const testing::TestParamInfo<SchemeCase>& info) {
                             return std::string(info.param.name);
                         });

} // namespace
