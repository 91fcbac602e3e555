// Horizontal coefficients of the suspended-sediment equations.
#include "common/equation.h"
#include "common/runstate.h"
#include "equations/equations.h"
#include "sediment/sediment.h"
#include "sediment_state.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

constexpr double ROUNDOFF = 1e-12;

// Patankar's power-law weight of the conductance at the cell Peclet number P.
double powerlaw(double peclet) {
    return std::max(0.0, std::pow(1.0 - 0.1 * std::fabs(peclet), 5));
}

// Conductance of the i face between cells i and i+1 of an even grid, m3/s.
double iconductance(int i, int j, int k, double viscosity, double factor) {
    return viscosity * factor * areai[i][j][k] / (2.0 * halfdx[i][j][k]);
}

std::vector<double> copy_field(double*** field) {
    std::vector<double> values;
    sedtest::each_cell([&](int i, int j, int k) { values.push_back(field[i][j][k]); });
    return values;
}

} // namespace

// An interior i face: convection upwind plus the power-law share of the diffusion; the faces
// to the ghost cross-sections carry convection only.
TEST(CoeffGenerator, PowerLawOfTheIFaces) {
    struct Case {
        const char* name;
        double velocity;  // m/s
        double viscosity; // m2/s
        int optiona;
        double factorb; // F 149 second value
    };
    const Case cases[] = {
        {"StillWaterDiffusesOnly", 0.0, 0.01, 1, 1.0},
        {"SlowFlowMixesBoth", 0.01, 0.01, 1, 1.0},
        {"PecletAboveTenIsUpwind", 0.3, 0.01, 1, 1.0},
        {"DiffusionFactorScales", 0.01, 0.01, 1, 2.5},
        {"LetterADropsDiffusion", 0.01, 0.01, 0, 1.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        sedtest::Flow flow;
        flow.velocity = c.velocity;
        flow.eddyviscosity = c.viscosity;
        ASSERT_TRUE(sedtest::start_channel(straight_channel(), flow));
        optionA = c.optiona;
        diffusionfactorB = c.factorb;
        coeff_generator();
        const int j = 3;
        const int k = 3;
        for (int i = 2; i <= xnumber - 1; i++) {
            const double flux = c.velocity * areai[i][j][k];
            const double conductance = iconductance(i, j, k, c.viscosity, c.factorb);
            const double diffusion =
                c.optiona == 0 ? 0.0 : conductance * powerlaw(flux / conductance);
            EXPECT_NEAR(aw[i][j][k], diffusion, ROUNDOFF) << i;
            EXPECT_NEAR(ae[i + 1][j][k], flux + diffusion, ROUNDOFF) << i;
        }
        // Inflow and outflow faces: what flows in, nothing against the flow.
        EXPECT_NEAR(ae[2][j][k], c.velocity * areai[1][j][k], ROUNDOFF);
        EXPECT_EQ(aw[1][j][k], 0.0);
        EXPECT_EQ(aw[xnumber][j][k], 0.0);
        EXPECT_NEAR(ae[xnumber + 1][j][k], c.velocity * areai[xnumber][j][k], ROUNDOFF);
    }
}

// Still water mixes across the j faces by diffusion alone; the side walls close the column.
TEST(CoeffGenerator, JFacesDiffuseAndSideWallsClose) {
    sedtest::Flow flow;
    flow.velocity = 0.0;
    ASSERT_TRUE(sedtest::start_channel(straight_channel(), flow));
    coeff_generator();
    for (int i = 2; i <= xnumber; i++) {
        for (int k = 2; k <= znumber; k++) {
            for (int j = 2; j <= ynumber - 1; j++) {
                const double conductance =
                    flow.eddyviscosity * areaj[i][j][k] / (2.0 * halfdy[i][j][k]);
                EXPECT_NEAR(an[i][j][k], conductance, ROUNDOFF);
                EXPECT_NEAR(as[i][j + 1][k], conductance, ROUNDOFF);
            }
            EXPECT_EQ(as[i][2][k], 0.0);
            EXPECT_EQ(an[i][ynumber][k], 0.0);
        }
    }
}

// F 158 adds its cross flow to the water fluxes of the flow field once: further calls on the
// same flow (the sediment passes of a step, a second sediment computation) leave the fluxes
// and the coefficients as the first call did, and a flux that the flow has laid anew takes it
// again, once. It passes every face between two cells of a cross-section, the first
// cross-section's too, and neither bank.
TEST(CoeffGenerator, CrossFlowJoinsEachFlowFieldOnce) {
    ASSERT_TRUE(sedtest::start_channel(straight_channel()));
    F158switch = 1;
    F158value = 0.02;
    auto cross = [](int i, int j) {
        return i <= xnumber && j >= 2 && j <= ynumber - 1 ? 1000.0 * 0.02 * areaj[i][j][3] : 0.0;
    };
    auto expect_fluxes = [&](double base) {
        for (int i = 2; i <= xnumber + 1; i++) {
            for (int j = 1; j <= ynumber + 1; j++) {
                EXPECT_NEAR(flow2[i][j][3], base + cross(i, j), ROUNDOFF) << i << " " << j;
            }
        }
    };
    coeff_generator();
    const std::vector<double> first = copy_field(an);
    coeff_generator();
    coeff_generator();
    expect_fluxes(0.0);
    EXPECT_EQ(copy_field(an), first);
    // The flow computation lays the fluxes anew.
    sedtest::each_cell([](int i, int j, int k) { flow2[i][j][k] = 5.0; });
    coeff_generator();
    coeff_generator();
    expect_fluxes(5.0);
}

// F 176 adds the near-bed speed times the factor and the face area to the bed layer only, on
// the faces between its cells: the banks and the ends pass none of it.
TEST(CoeffGenerator, BedLayerExchangeGoesIntoTheBedCellsOnly) {
    sedtest::Flow flow;
    flow.velocity = 0.5;
    ASSERT_TRUE(sedtest::start_channel(straight_channel(), flow));
    coeff_generator();
    const std::vector<double> plainn = copy_field(an);
    const std::vector<double> plainw = copy_field(aw);
    F176switch = 1;
    F176value = 0.1;
    coeff_generator();
    const std::vector<double> exchangedn = copy_field(an);
    const std::vector<double> exchangedw = copy_field(aw);
    std::size_t cell = 0;
    sedtest::each_cell([&](int i, int j, int k) {
        double addn = 0.0;
        double addw = 0.0;
        if (k == 2 && i >= 2 && i <= xnumber && j >= 2 && j <= ynumber - 1) {
            addn = 0.5 * 0.1 * areaj[i][j][2];
        }
        if (k == 2 && i >= 2 && i <= xnumber - 1 && j >= 2 && j <= ynumber) {
            addw = 0.5 * 0.1 * areai[i][j][2];
        }
        EXPECT_NEAR(exchangedn[cell] - plainn[cell], addn, ROUNDOFF) << i << " " << j << " " << k;
        EXPECT_NEAR(exchangedw[cell] - plainw[cell], addw, ROUNDOFF) << i << " " << j << " " << k;
        cell++;
    });
}

// F 27 = 1 and block links hand the coefficients to the water-flow scheme: its mass-flux
// values in volume-flux units, the ghost ends upwinded, and nothing of F 176 left in the
// cells of the grid.
TEST(CoeffGenerator, WaterSchemeReplacesTheCoefficients) {
    struct Case {
        const char* name;
        bool secondorder;
        Channel channel;
    };
    const Case cases[] = {
        {"SecondOrderUpwind", true, straight_channel()},
        {"BlockLinks", false, branched_channel(3)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Channel channel = c.channel;
        if (c.secondorder) {
            channel.parameters = [] { sedSOU = 1; };
        }
        sedtest::Flow flow;
        flow.velocity = 0.2;
        ASSERT_TRUE(sedtest::start_channel(channel, flow));
        equation = 5;
        sedtest::each_cell([](int i, int j, int k) { eddyvisc[i][j][k] = 0.3 + 0.01 * k; });
        if (c.secondorder) {
            coeffe_sou();
        } else {
            coeffe_powerlaw();
        }
        std::vector<std::vector<double>> scheme;
        for (double*** field : {ae, aw, an, as, aee, aww, ann, ass}) {
            scheme.push_back(field != nullptr ? copy_field(field) : std::vector<double>{});
        }
        F176switch = 1;
        F176value = 0.5;
        coeff_generator();
        double*** fields[] = {ae, aw, an, as, aee, aww, ann, ass};
        for (int f = 0; f < (c.secondorder ? 8 : 4); f++) {
            std::size_t cell = 0;
            sedtest::each_cell([&](int i, int j, int k) {
                double expected = scheme[f][cell++];
                // Interior cells, and the ghost cross-sections that take the upwind inflow.
                const bool interior =
                    i >= 2 && i <= xnumber && j >= 2 && j <= ynumber && k >= 2 && k <= znumber;
                const bool inlet =
                    f == 1 && i == 1 && j >= 2 && j <= ynumber && k >= 2 && k <= znumber;
                const bool outlet =
                    f == 0 && i == xnumber + 1 && j >= 2 && j <= ynumber && k >= 2 && k <= znumber;
                if (!interior && !inlet && !outlet) {
                    return;
                }
                if (outlet) {
                    expected = std::max(flow1[xnumber][j][k], 0.0);
                }
                if (inlet) {
                    expected = std::max(-flow1[1][j][k], 0.0);
                }
                EXPECT_NEAR(fields[f][i][j][k], 0.001 * expected, ROUNDOFF)
                    << "field " << f << " at " << i << " " << j << " " << k;
            });
        }
    }
}

// With bed-change method 1 and F 151 = 4 or 5, a column shallower than the F 151 depth
// exchanges nothing sideways, neither way through any of its faces; other methods keep it.
TEST(CoeffGenerator, DryColumnsOfMethodOneAreCutOff) {
    struct Case {
        int method;
        int mode;
        bool cut;
    };
    const Case cases[] = {{1, 4, true}, {1, 5, true}, {1, 3, false}, {0, 4, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.method << " " << c.mode);
        // Slow enough for every face to diffuse (cell Peclet number 0.2).
        sedtest::Flow flow;
        flow.velocity = 0.001;
        ASSERT_TRUE(sedtest::start_channel(straight_channel(), flow));
        SedMethod = c.method;
        movebedmode = c.mode;
        mindepth = 0.5;
        // The corners of column (3, 3) carry 0.4 m of water; every other column 1 m.
        for (int i = 2; i <= 3; i++) {
            for (int j = 2; j <= 3; j++) {
                zc[i][j][znumber] = zc[i][j][0] + 0.4;
            }
        }
        coeff_generator();
        for (int k = 2; k <= znumber; k++) {
            for (double*** field : {ae, aw, an, as}) {
                EXPECT_EQ(field[3][3][k] == 0.0, c.cut) << k;
            }
            // The neighbours' coefficients towards the column.
            EXPECT_EQ(aw[2][3][k] == 0.0, c.cut) << k;
            EXPECT_EQ(ae[4][3][k] == 0.0, c.cut) << k;
            EXPECT_EQ(an[3][2][k] == 0.0, c.cut) << k;
            EXPECT_EQ(as[3][4][k] == 0.0, c.cut) << k;
        }
        // Column (4, 4) has one shallow corner: 0.85 m of water on average.
        EXPECT_GT(aw[4][4][3], 0.0);
        EXPECT_GT(an[4][4][3], 0.0);
    }
}

// The step line names the routine on the iterations that are logged (printflag 0).
TEST(CoeffGenerator, StepTextOnLoggedIterations) {
    ASSERT_TRUE(sedtest::start_channel(straight_channel()));
    set_steptext("%s", "before");
    printflag = 1;
    coeff_generator();
    EXPECT_EQ(get_steptext(), "before");
    printflag = 0;
    coeff_generator();
    EXPECT_EQ(get_steptext(), "In coeff-generator ");
}
