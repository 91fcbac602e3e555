// Suspended-sediment passes of a time step and the bed-cell concentration: the implicit step
// keeps the sediment of a closed box, a uniform equilibrium stays, and the bed cell takes up
// sediment towards the weighted bed concentration only as far as the active layer supplies it.
#include "common/runstate.h"
#include "sediment/sediment.h"
#include "sediment_problems.h"
#include "sediment_state.h"
#include "support/project.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

namespace {

constexpr double TIMESTEP = 200.0; // s

double storage(int i, int j, int k) {
    return 2.0 * planarea[i][j] * halfdz[i][j][k] / timestep;
}

// The storage term of the time step in the centre coefficients, as the time loop adds it.
void add_storage() {
    for (int n = 1; n <= nsizes; n++) {
        for (int i = 2; i <= xnumber; i++) {
            for (int j = 2; j <= ynumber; j++) {
                for (int k = 2; k <= znumber; k++) {
                    apsed[n][i][j][k] += storage(i, j, k);
                }
            }
        }
    }
}

// Sediment held in the water of size n (the bed cells included), m3.
double suspended_volume(int n) {
    double volume = 0.0;
    for (int i = 2; i <= xnumber; i++) {
        for (int j = 2; j <= ynumber; j++) {
            for (int k = 2; k <= znumber; k++) {
                volume += conc[n][i][j][k] * 2.0 * planarea[i][j] * halfdz[i][j][k];
            }
        }
    }
    return volume;
}

// Both time levels of size n from value(i, j, k) over the whole array.
void lay_conc(int n, const std::function<double(int, int, int)>& value) {
    for (int i = 0; i <= xnumber + 2; i++) {
        for (int j = 0; j <= ynumber + 2; j++) {
            for (int k = 0; k <= znumber + 2; k++) {
                conc[n][i][j][k] = value(i, j, k);
                if (i <= xnumber + 1 && j <= ynumber + 1 && k <= znumber + 1) {
                    concold[n][i][j][k] = conc[n][i][j][k];
                }
            }
        }
    }
}

// The active layer of every column: thickness (m), fraction of each size (sizes 1, 2, ...),
// bed concentration of each size.
void lay_bed(double thickness, const double* fractions, const double* bedconcs) {
    sedtest::each_column([&](int i, int j) {
        BSedDistrib[0][i][j] = thickness;
        for (int n = 1; n <= nsizes; n++) {
            BSedDistrib[n][i][j] = fractions[n - 1];
            conc[n][i][j][0] = bedconcs[n - 1];
        }
    });
}

// A closed channel of still water with two sizes of fall velocity `fall` (m/s), mixed by an
// eddy viscosity that varies from cell to cell; the coefficients of the sediment equations as
// the time loop forms them (F 78 turns the bed cells' ones along the bed-load directions).
void still_box(std::function<void()> parameters = {}, double fall = 0.0) {
    Channel channel = straight_channel();
    channel.nsizes = 2;
    channel.parameters = [parameters] {
        SedMethod = 1;
        if (parameters) {
            parameters();
        }
    };
    sedtest::Flow flow;
    flow.velocity = 0.0;
    ASSERT_TRUE(sedtest::start_channel(channel, flow));
    sedtest::each_cell([](int i, int j, int k) {
        turbvisc[i][j][k] = 0.002 * (1.0 + 0.5 * std::sin(i + 2.0 * j + 3.0 * k));
    });
    timestep = TIMESTEP;
    sedgravity = 2.65;
    for (int n = 1; n <= nsizes; n++) {
        diameter[n] = 0.001 / n;
        fallvelocity[n] = fall;
        invschmidt[n] = 1.0;
    }
    coeff_generator();
    coeffe_setup2();
    if (bedloadvectors > 0) {
        sedtest::each_column([](int i, int j) { bedshear[i][j] = 1.0; });
        bedloaddirections();
    }
    add_storage();
    limitermax = 0.0;
}

// One size in a channel of the transient loop (F 37 = 1) with the coefficients of
// fill_settling: upwind convection along i (Peclet 3) and j, settling and diffusion that vary
// from cell to cell; F 27 = 1 adds the far neighbours. The storage term is the caller's.
void settling_channel(Channel channel, double pecletj, bool secondorder = false, int bedload = 0) {
    channel.parameters = [=] {
        SedMethod = 1;
        sedSOU = secondorder ? 1 : 0;
        bedloadvectors = bedload;
    };
    clearpointers();
    ASSERT_TRUE(build_sediment_channel(channel));
    timestep = TIMESTEP;
    diameter[1] = 0.001;
    fallvelocity[1] = 0.01;
    if (secondorder) {
        fill_settling13(1, 3.0, pecletj, 2.0, 0.0, 0.5);
    } else {
        fill_settling(1, 3.0, pecletj, 2.0, 0.0);
    }
}

double smooth_field(int i, int j, int k) {
    return 1e-3 * (1.5 + std::sin(1.1 * i) * std::cos(0.7 * j) + 0.4 * std::cos(0.9 * k));
}

} // namespace

// Still water, no settling and no sediment in the bed: the passes only mix the suspension, and
// the implicit step, converged by repeated passes, keeps every grain of it in the box.
TEST(SuspendedPasses, ClosedBoxKeepsItsSediment) {
    struct Case {
        const char* name;
        std::function<void()> parameters;
        std::function<void()> options;
    };
    const Case cases[] = {
        {"PointSolver", {}, [] {}},
        {"LineSolver", {}, [] { sedTDMA = 1; }},
        {"BedLoadDirections", [] { bedloadvectors = 1; }, [] {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ProjectDir project;
        still_box(c.parameters);
        c.options();
        const double none[] = {0.0, 0.0};
        lay_bed(0.1, none, none);
        for (int n = 1; n <= nsizes; n++) {
            lay_conc(n, [n](int i, int j, int k) { return smooth_field(i + n, j, k); });
        }
        const double before[] = {suspended_volume(1), suspended_volume(2)};
        morphiter = 300;
        suspendedpasses();
        for (int n = 1; n <= nsizes; n++) {
            double change = 0.0;
            for (int i = 2; i <= xnumber; i++) {
                for (int j = 2; j <= ynumber; j++) {
                    for (int k = 2; k <= znumber; k++) {
                        change =
                            std::max(change, std::fabs(conc[n][i][j][k] - concold[n][i][j][k]));
                    }
                }
            }
            EXPECT_GT(change, 1e-5) << "the suspension was mixed";
            EXPECT_NEAR(suspended_volume(n), before[n - 1], 1e-10 * before[n - 1]);
        }
    }
}

// A uniform concentration everywhere, inflow and bed concentration weighted with the size's
// share of the bed included, is the solution of every cell's equation: the passes keep it,
// whatever the coefficients, solver, scheme or bed-cell rule.
TEST(SuspendedPasses, UniformEquilibriumStays) {
    struct Case {
        const char* name;
        bool secondorder;
        int bedload; // F 78
        int branch;  // a side channel joined at this cross-section (W 3), 0 for none
        std::function<void()> options;
    };
    const Case cases[] = {
        {"PointSolver", false, 0, 0, [] {}},
        {"LineSolver", false, 0, 0, [] { sedTDMA = 1; }},
        {"SecondOrderWithItsLimiter", true, 0, 0, [] {}},
        {"BedLoadDirections", false, 2, 0, [] {}},
        {"SlopeConcentrationPlugin", false, 0, 0, [] { bedgradconc = 1; }},
        {"SeveralBlocks", false, 0, 4, [] {}},
    };
    const double c0 = 2e-3;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ProjectDir project;
        settling_channel(c.branch != 0 ? branched_channel(c.branch) : straight_channel(), -1.5,
                         c.secondorder, c.bedload);
        lay_conc(1, [c0](int, int, int) { return c0; });
        c.options();
        if (bedloadvectors > 0) {
            sedtest::each_column([](int i, int j) {
                xvel[i][j][2] = 0.5;
                yvel[i][j][2] = 0.1 * (i - j);
                normk[i][j][1][0] = 0.1;
                normk[i][j][1][2] = std::sqrt(0.99);
                bedshear[i][j] = 2.0;
            });
            bedloaddirections();
        }
        add_storage();
        limitermax = 0.0;
        const double fractions[] = {0.25};
        const double bedconcs[] = {c0 / 0.25};
        lay_bed(0.1, fractions, bedconcs);
        morphiter = 3;
        suspendedpasses();
        for (int i = 2; i <= xnumber; i++) {
            for (int j = 2; j <= ynumber; j++) {
                for (int k = 2; k <= znumber; k++) {
                    ASSERT_NEAR(conc[1][i][j][k], c0, 1e-12 * c0) << i << " " << j << " " << k;
                }
            }
        }
        EXPECT_EQ(limitermax, c.secondorder ? c0 : 0.0);
    }
}

// Clear water over a bed, one converged time step of still water: the bed gives the water the
// smaller of what its active layer holds of each size within the step (A f t_a L of every
// column) and its pick-up, A w_s f c_b a second (van Rijn's E = w_s c_a); so much stays in
// suspension, whatever settles back into the bed cells. A size that does not settle is not
// picked up. Where the pick-up is ample and the layer thick, every bed cell reaches the bed
// concentration weighted with the size's share of the bed, f c_b.
TEST(SuspendedPasses, BedSuppliesNoMoreThanItsActiveLayerAndItsPickUp) {
    enum Limit { LAYER, PICKUP, HELD };
    struct Case {
        double thickness; // m of active layer
        double fall;      // m/s
        Limit limit;
    };
    const Case cases[] = {{1e-5, 0.0, PICKUP},
                          {1e-5, 2e-4, LAYER},
                          {1.0, 0.0, PICKUP},
                          {1.0, 2e-6, PICKUP},
                          {1.0, 0.05, HELD}};
    const double fractions[] = {0.3, 0.7};
    const double bedconcs[] = {0.02, 0.01};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.thickness << " " << c.fall);
        ProjectDir project;
        still_box({}, c.fall);
        lay_conc(1, [](int, int, int) { return 0.0; });
        lay_conc(2, [](int, int, int) { return 0.0; });
        lay_bed(c.thickness, fractions, bedconcs);
        morphiter = 300;
        suspendedpasses();
        for (int n = 1; n <= nsizes; n++) {
            const double f = fractions[n - 1];
            double layer = 0.0;  // m3
            double pickup = 0.0; // m3 in the step
            for (int i = 2; i <= xnumber; i++) {
                for (int j = 2; j <= ynumber; j++) {
                    layer += planarea[i][j] * f * c.thickness * activelayer;
                    pickup += planarea[i][j] * c.fall * f * bedconcs[n - 1] * timestep;
                }
            }
            if (c.limit == LAYER) {
                ASSERT_LT(layer, pickup);
                EXPECT_NEAR(suspended_volume(n), layer, 1e-9 * layer);
            } else if (c.limit == PICKUP) {
                EXPECT_NEAR(suspended_volume(n), pickup, 1e-9 * pickup + 1e-300);
            } else {
                for (int i = 2; i <= xnumber; i++) {
                    for (int j = 2; j <= ynumber; j++) {
                        EXPECT_DOUBLE_EQ(conc[n][i][j][2], f * bedconcs[n - 1]);
                    }
                }
            }
        }
    }
}

// The slope-concentration plug-in of this project gives the bed cells the built-in balance:
// a run with F 243 = 1 ends where a run with F 243 = 0 ends, on a grid with inflow, settling
// and a bed that supplies some columns fully and limits others.
TEST(SuspendedPasses, SlopeConcentrationPluginGivesTheBuiltInBalance) {
    std::vector<double> result[2];
    for (int plugin : {0, 1}) {
        ProjectDir project;
        settling_channel(straight_channel(), 1.0);
        add_storage();
        lay_conc(1, [](int i, int, int k) { return i == 1 ? 1e-3 * k : 0.0; });
        sedtest::each_column([](int i, int j) {
            BSedDistrib[0][i][j] = (i + j) % 2 == 0 ? 1e-6 : 0.5;
            BSedDistrib[1][i][j] = 1.0;
            conc[1][i][j][0] = 5e-3;
        });
        bedgradconc = plugin;
        morphiter = 2;
        suspendedpasses();
        result[plugin] = conc_copy(1);
    }
    ASSERT_EQ(result[0].size(), result[1].size());
    for (std::size_t m = 0; m < result[0].size(); m++) {
        // 1 / (1 / L) for L in the supply: round-off only.
        EXPECT_NEAR(result[1][m], result[0][m], 1e-15) << m;
    }
}

// Clear water over a bed of concentration c_b: a single block with nothing of the size in its
// active layer (no fraction, or no thickness) takes nothing up; with several blocks and an
// ample pick-up (the fall velocity alone sets it; the settling of the coefficients is the
// fixture's) the bed cell holds the weighted bed concentration f c_b whatever the active layer
// can supply.
TEST(SuspendedPasses, BedCellLimitsOfTheRules) {
    struct Case {
        const char* name;
        int branch; // a side channel joined at this cross-section, 0 for none
        double fraction;
        double thickness; // m
        double expected;  // bed-cell concentration
        double fall;      // m/s of the bed's pick-up
    };
    const double bedconc = 0.02;
    const Case cases[] = {
        {"NoFractionInTheLayer", 0, 0.0, 0.1, 0.0, 0.01},
        {"NoLayer", 0, 1.0, 0.0, 0.0, 0.01},
        {"SeveralBlocksNoSupplyLimit", 4, 0.4, 1e-9, 0.4 * bedconc, 10.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ProjectDir project;
        settling_channel(c.branch != 0 ? branched_channel(c.branch) : straight_channel(), 0.5);
        fallvelocity[1] = c.fall;
        add_storage();
        lay_conc(1, [](int, int, int) { return 0.0; });
        const double fractions[] = {c.fraction};
        const double bedconcs[] = {bedconc};
        lay_bed(c.thickness, fractions, bedconcs);
        morphiter = 1;
        suspendedpasses();
        for (int i = 2; i <= xnumber; i++) {
            for (int j = 2; j <= ynumber; j++) {
                EXPECT_DOUBLE_EQ(conc[1][i][j][2], c.expected) << i << " " << j;
            }
        }
    }
}

// Second-order upwind with clear water coming in: the largest inflow concentration met stays
// 0, but the cap holds only overshoots above what the water can carry from the previous time
// level and the bed (0.01 here). The sediment in the water stays there; the bed cells take up
// sediment.
TEST(SuspendedPasses, SecondOrderLimiterWithClearWater) {
    ProjectDir project;
    settling_channel(straight_channel(), 0.0, true);
    add_storage();
    lay_conc(1, [](int i, int, int k) { return i == 1 ? 0.0 : 1e-3 * k; });
    sedtest::each_column([](int i, int j) {
        BSedDistrib[0][i][j] = 0.1;
        BSedDistrib[1][i][j] = 1.0;
        conc[1][i][j][0] = 0.01;
    });
    limitermax = 0.0;
    morphiter = 2;
    suspendedpasses();
    EXPECT_EQ(limitermax, 0.0);
    for (int i = 2; i <= xnumber; i++) {
        for (int j = 2; j <= ynumber; j++) {
            EXPECT_GT(conc[1][i][j][2], 0.0);
            for (int k = 3; k <= znumber; k++) {
                EXPECT_GT(conc[1][i][j][k], 0.0);
                EXPECT_LE(conc[1][i][j][k], 0.01);
            }
        }
    }
}
