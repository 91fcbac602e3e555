// The flux that convects momentum in the coefficients of the velocities. A steady iteration
// linearises convection about a relaxed face flux, so that a face flux that turns round from
// one iteration to the next does not switch the upwind coupling on and off with it; where the
// face fluxes stand still, the coefficients must become those of the face fluxes themselves,
// for the equation a converged flow satisfies is the one linearised about its own fluxes. A
// transient step takes the face fluxes of its iteration at once.
#include "common/arrays.h"
#include "common/control.h"
#include "common/equation.h"
#include "common/grid.h"
#include "equations/equations.h"
#include "flow3d/flow3d.h"
#include "flow3d/iteration.h"
#include "setup/setup.h"
#include "support/channelflow.h"
#include "support/fixture.h"
#include "support/project.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <ostream>
#include <vector>

namespace {

struct Linearisation {
    const char* name;
    double step;    // F 33 time step, s (0: steady)
    int iterations; // momentum blocks on the held face fluxes
};

void PrintTo(const Linearisation& c, std::ostream* out) {
    *out << c.name;
}

// The six neighbour coefficients of every interior cell, in i, j, k order.
std::vector<double> neighbour_coefficients() {
    std::vector<double> values;
    for (int i = 2; i <= xnumber; i++) {
        for (int j = 2; j <= ynumber; j++) {
            for (int k = 2; k <= znumber; k++) {
                for (double*** a : {ae, aw, an, as, at, ab}) {
                    values.push_back(a[i][j][k]);
                }
            }
        }
    }
    return values;
}

class ConvectingFlux : public ::testing::TestWithParam<Linearisation> {};

// The channel's face fluxes are laid, then changed and held still: a third more water along
// the channel, and the flux through one face of each direction turned round, as behind a
// groyne. The momentum blocks run on them (the velocities move, the face fluxes do not, for no
// pressure correction follows). Their neighbour coefficients must end as the power law builds
// them from the held face fluxes: a steady iteration's relaxed flux closes on them geometrically
// (after 60 iterations within 1e-12 of the coefficients), a transient step is there at once.
TEST_P(ConvectingFlux, CoefficientsBecomeThoseOfTheHeldFaceFluxes) {
    ProjectDir project;
    clearpointers();
    const Linearisation& c = GetParam();
    ChannelFlow flow;
    flow.channel = straight_channel();
    const double step = c.step;
    flow.parameters = [step] { timestep = step; };
    ASSERT_TRUE(set_up_channel_flow(flow));
    ASSERT_EQ(run_is_transient(), c.step > 0.0);
    sbound();
    rhiechow();
    pcorrection = f;
    inneriteration = 1;
    lay_convecting_fluxes();

    for (int i = 0; i <= xnumber + 1; i++) {
        for (int j = 0; j <= ynumber + 1; j++) {
            for (int k = 0; k <= znumber + 1; k++) {
                flow1[i][j][k] *= 4.0 / 3.0;
            }
        }
    }
    flow1[3][3][3] = -0.5 * flow1[3][3][3];
    flow2[4][3][3] = -0.3 * flow1[4][3][3];
    flow3[4][4][3] = 0.2 * flow1[4][4][3];
    const double turned = flow1[3][3][3];

    for (int n = 1; n <= c.iterations; n++) {
        ASSERT_TRUE(momentum_equations()) << "iteration " << n;
    }
    ASSERT_EQ(flow1[3][3][3], turned) << "the face fluxes must stand still";
    const std::vector<double> assembled = neighbour_coefficients();

    equation = EQ_U;
    scheme_coefficients(EQ_U);
    const std::vector<double> held = neighbour_coefficients();
    ASSERT_EQ(assembled.size(), held.size());
    double largest = 0.0; // kg/s
    for (double a : held) {
        largest = std::max(largest, std::fabs(a));
    }
    for (std::size_t n = 0; n < held.size(); n++) {
        EXPECT_NEAR(assembled[n], held[n], 1e-12 * largest) << "coefficient " << n;
    }
}

INSTANTIATE_TEST_SUITE_P(Runs, ConvectingFlux,
                         ::testing::Values(Linearisation{"Steady", 0.0, 60},
                                           Linearisation{"Transient", 0.1, 1}),
                         [](const ::testing::TestParamInfo<Linearisation>& info) {
                             return std::string(info.param.name);
                         });

// Every convecting flux, every face, levels and ghosts included.
std::vector<double> convecting_fluxes() {
    std::vector<double> values;
    for (int i = 0; i <= xnumber + 1; i++) {
        for (int j = 0; j <= ynumber + 1; j++) {
            for (int k = 0; k <= znumber + 1; k++) {
                for (double*** a : {convflow1, convflow2, convflow3}) {
                    values.push_back(a[i][j][k]);
                }
            }
        }
    }
    return values;
}

// A computation lays the convecting fluxes at its start, and a second one in the same window
// must go as the same one alone: nothing of the fluxes, moves and shares a computation before
// left may reach it. The lay is taken once over fresh arrays, once over those a run of
// differing fluxes left, and the steady iterations after it (each face flux turned a little
// further round, so that the moves of each face turn and its secant acts) must give the same
// convecting fluxes to the last bit. Laid as conv + 1 * (flux - conv), the fluxes kept the last
// bits of those before; a secant over the first move after the lay, which asks only that
// rounding, then found a tenth or a half by its sign.
TEST(ConvectingFluxLay, LeavesNothingOfTheComputationBefore) {
    ProjectDir project;
    clearpointers();
    ChannelFlow flow;
    flow.channel = straight_channel();
    ASSERT_TRUE(set_up_channel_flow(flow));
    ASSERT_FALSE(run_is_transient());
    sbound();
    rhiechow();
    std::vector<double> laid;
    for (int i = 0; i <= xnumber + 1; i++) {
        for (int j = 0; j <= ynumber + 1; j++) {
            for (int k = 0; k <= znumber + 1; k++) {
                // The channel's fluxes are round numbers, whose sums never round: a river's are
                // not.
                for (double*** a : {flow1, flow2, flow3}) {
                    laid.push_back(a[i][j][k] * (4.0 / 3.0) + 0.01 * std::sqrt(2.0 + i + j + k));
                }
            }
        }
    }
    // Lays the fluxes, then runs steady moves on face fluxes that turn round a little more each
    // time; the face fluxes start again from `laid`.
    auto moves = [&laid] {
        std::size_t n = 0;
        for (int i = 0; i <= xnumber + 1; i++) {
            for (int j = 0; j <= ynumber + 1; j++) {
                for (int k = 0; k <= znumber + 1; k++) {
                    for (double*** a : {flow1, flow2, flow3}) {
                        a[i][j][k] = laid[n++];
                    }
                }
            }
        }
        lay_convecting_fluxes();
        EXPECT_EQ(flow1[3][3][3], convflow1[3][3][3]) << "a lay takes the face flux itself";
        for (int m = 1; m <= 6; m++) {
            for (int i = 0; i <= xnumber + 1; i++) {
                for (int j = 0; j <= ynumber + 1; j++) {
                    for (int k = 0; k <= znumber + 1; k++) {
                        flow1[i][j][k] *= m % 2 == 0 ? -0.7 : 1.1;
                        flow2[i][j][k] += 0.01 * m * flow1[i][j][k];
                    }
                }
            }
            blend_convecting_fluxes(convecting_flux_weight());
        }
        return convecting_fluxes();
    };
    const std::vector<double> alone = moves();
    // What a computation before leaves: other convecting fluxes (of a flood, a thousand times
    // the flow, for whose sum with the laid flux rounding shows), moves and shares.
    for (int i = 0; i <= xnumber + 1; i++) {
        for (int j = 0; j <= ynumber + 1; j++) {
            for (int k = 0; k <= znumber + 1; k++) {
                convflow1[i][j][k] = 1.0e3 * flow1[i][j][k] + 7.1 * (1 + i + 3 * j + 7 * k);
                convflow2[i][j][k] = -1.0e3 * flow2[i][j][k] + 3.7 * (1 + j);
                convflow3[i][j][k] = 1.3e3 * flow3[i][j][k] + 0.9 * (1 + k);
                convasked1[i][j][k] = convasked2[i][j][k] = convasked3[i][j][k] = 1.0 + i;
                convshare1[i][j][k] = convshare2[i][j][k] = convshare3[i][j][k] = 0.25;
            }
        }
    }
    const std::vector<double> after = moves();
    ASSERT_EQ(alone.size(), after.size());
    std::size_t differing = 0;
    for (std::size_t n = 0; n < alone.size(); n++) {
        differing += alone[n] != after[n] ? 1 : 0;
    }
    EXPECT_EQ(differing, 0U) << "of " << alone.size() << " convecting fluxes";
}

} // namespace
