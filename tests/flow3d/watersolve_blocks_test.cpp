// The equation blocks of one inner iteration on stand-in routines: the order of the calls of
// the momentum equations and of the pressure correction, the choices of K 4, K 5, K 6, K 10 and
// of the wall law, the heads of the outer and inner iterations, the centre-coefficient kernels,
// the debug dump of single cells and the energy-head line.
#include "common/arrays.h"
#include "common/constants.h"
#include "common/control.h"
#include "common/equation.h"
#include "common/grid.h"
#include "common/runstate.h"
#include "fakeflow.h"
#include "flow3d/flow3d.h"
#include "support/calllog.h"
#include "support/fixture.h"
#include "support/project.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace {

double converged(int, long, int) {
    return 1e-5;
}

// What one inner iteration should call, from the diffusivity of the momentum head to the flux
// correction.
struct Expected {
    std::string coefficients = "coeffe_powerlaw";
    std::string wall = "wall_laws";
    bool crossdiff = false;
    bool porous = false;
    bool vegetation = false;
    std::string velocitysolver = "WaterGaussSeidel";
    int sweeps[4] = {1, 1, 1, 5};        // u, v, w, p'
    std::string block[3] = {"", "", ""}; // block correction of u, v, w before their sweeps
    int pblock = 0;                      // p': 0 none, 1 before every sweep, 2 the first only
    std::string psolver = "WaterGaussSeidel";
    // The second-order schemes: the relaxation of u and of v takes the negative coefficients
    // out of the shared set, so v and w assemble it again.
    bool reassembled = false;
};

std::vector<std::string> inner_sequence(const Expected& e) {
    std::vector<std::string> calls = {"diffusivity", e.coefficients};
    for (int eq = 0; eq < 3; eq++) {
        if (eq > 0 && e.reassembled) {
            calls.push_back(e.coefficients);
        }
        if (e.crossdiff) {
            calls.push_back("crossdiff");
        }
        calls.push_back(e.wall);
        calls.push_back("pressure_source");
        if (e.porous) {
            calls.push_back("porosity_resistance");
        }
        if (e.vegetation) {
            calls.push_back("vegetation");
        }
        calls.push_back("Residual");
        if (!e.block[eq].empty()) {
            calls.push_back(e.block[eq]);
        }
        for (int sweep = 0; sweep < e.sweeps[eq]; sweep++) {
            calls.push_back(e.velocitysolver);
        }
    }
    calls.insert(calls.end(), {"rhiechow", "pcorr_coeffe", "Residual"});
    for (int sweep = 0; sweep < e.sweeps[3]; sweep++) {
        if (e.pblock == 1 || (e.pblock == 2 && sweep == 0)) {
            calls.push_back("BlockCorrection");
        }
        calls.push_back(e.psolver);
    }
    calls.push_back("fluxcorrect");
    return calls;
}

struct Choice {
    const char* name;
    std::function<void()> beforeallocation;
    std::function<void()> settings;
    Expected expected;
};

Expected with(std::function<void(Expected&)> change) {
    Expected e;
    change(e);
    return e;
}

const Choice CHOICES[] = {
    {"defaults", nullptr, [] {}, Expected{}},
    {"K 10 not Y: line solver everywhere", nullptr, [] { pointsolver = 'N'; },
     with([](Expected& e) {
         e.velocitysolver = "WaterTDMA";
         e.psolver = "WaterTDMA";
     })},
    {"K 4: three sweeps of u, none of v", nullptr,
     [] {
         nsweeps[EQ_U] = 3;
         nsweeps[EQ_V] = 0;
     },
     with([](Expected& e) {
         e.sweeps[0] = 3;
         e.sweeps[1] = 0;
     })},
    {"K 5 = 1 for u: block correction before its sweeps", nullptr, [] { blockcorr[EQ_U] = 1; },
     with([](Expected& e) { e.block[0] = "BlockCorrection"; })},
    {"K 5 = 4 without chunks: no block correction", nullptr,
     [] {
         blockcorr[EQ_W] = 4;
         blockcorr[EQ_PCORR] = 4;
     },
     Expected{}},
    {"K 5 = 4 with chunks: block correction by strips", nullptr,
     [] {
         NumChunks = 2;
         // The chunk loops of G 50 serially, so that the stand-ins record them.
         for (int n = 1; n <= 6; n++) {
             intlist[n] = 1;
         }
         blockcorr[EQ_V] = 4;
     },
     with([](Expected& e) { e.block[1] = "BlockCorrectionOpenMP"; })},
    {"K 5 = 6 for p': block correction before the first of five sweeps", nullptr,
     [] { blockcorr[EQ_PCORR] = 6; }, with([](Expected& e) { e.pblock = 2; })},
    {"K 5 = 1 for p': block correction before every sweep", nullptr,
     [] {
         blockcorr[EQ_PCORR] = 1;
         nsweeps[EQ_PCORR] = 3;
     },
     with([](Expected& e) {
         e.pblock = 1;
         e.sweeps[3] = 3;
     })},
    {"K 6 = 1 without second neighbours: power law, 7-point solver", nullptr,
     [] { scheme[EQ_U] = 1; }, Expected{}},
    {"K 6 = 1: second-order upwind, 13-point velocities, 7-point p'", [] { scheme[EQ_U] = 1; },
     [] {}, with([](Expected& e) {
         e.coefficients = "coeffe_sou";
         e.velocitysolver = "WaterGaussSOU";
         e.reassembled = true;
     })},
    {"K 6 = 2: scheme 2", nullptr, [] { scheme[EQ_U] = 2; },
     with([](Expected& e) { e.coefficients = "coeffe_scheme2"; })},
    {"K 6 = 3: QUICK, 13-point velocities", [] { scheme[EQ_U] = 3; }, [] {}, with([](Expected& e) {
         e.coefficients = "coeffe_quick";
         e.velocitysolver = "WaterGaussSOU";
         e.reassembled = true;
     })},
    {"K 6 of v and w do not choose the momentum scheme", nullptr,
     [] { scheme[EQ_V] = scheme[EQ_W] = 2; }, Expected{}},
    {"F 15 = 1: nearest-wall law", nullptr, [] { walltype = 1; },
     with([](Expected& e) { e.wall = "wall_mdist"; })},
    {"F 120: plug-in wall laws before F 228 and F 15", nullptr,
     [] {
         nearboundswitch = 1;
         walllaw2 = 1;
         walltype = 1;
     },
     with([](Expected& e) { e.wall = "wall_laws_dll"; })},
    {"F 228: second wall-law routine before F 15", nullptr,
     [] {
         walllaw2 = 1;
         walltype = 1;
     },
     with([](Expected& e) { e.wall = "wall_laws2"; })},
    {"F 100: cross-derivative stresses before the wall laws", nullptr, [] { stressterms = 1; },
     with([](Expected& e) { e.crossdiff = true; })},
    {"F 7 P and F 115: porous resistance, then vegetation", nullptr,
     [] {
         optionP = 1;
         vegoption = 1;
     },
     with([](Expected& e) {
         e.porous = true;
         e.vegetation = true;
     })},
};

class InnerIteration : public ::testing::TestWithParam<Choice> {};

TEST_P(InnerIteration, CallsInTheOrderOfTheBlocks) {
    ProjectDir project;
    const Choice& c = GetParam();
    install_fake_flow({converged, nullptr}, c.beforeallocation);
    TurbulenceModel = 5; // no turbulence equation between the correction and the end
    c.settings();
    WaterSolve();
    ASSERT_EQ(get_statustext(), "Solution converged  ");
    std::vector<std::string> expected = inner_sequence(c.expected);
    expected.push_back("writeres");
    EXPECT_EQ(calls_between("diffusivity", "nothing"), expected);
}

INSTANTIATE_TEST_SUITE_P(Choices, InnerIteration, ::testing::ValuesIn(CHOICES));

// Entry: boundary set-up, outflow correction and face fluxes once; later inner iterations start
// with the outflow correction; a moved grid is rebuilt first.
TEST(WaterSolveHeads, EntryAndIterationHeads) {
    ProjectDir project;
    install_fake_flow({});
    TurbulenceModel = 5; // no turbulence equation between the correction and the next head
    MaxIter = 2;
    WaterSolve();
    const std::vector<std::string> calls = recorded_calls();
    ASSERT_GE(calls.size(), 4u);
    EXPECT_EQ(std::vector<std::string>(calls.begin(), calls.begin() + 4),
              (std::vector<std::string>{"sinit", "sbound", "rhiechow", "diffusivity"}));
    EXPECT_EQ(calls_between("fluxcorrect", "diffusivity"),
              (std::vector<std::string>{"fluxcorrect", "sbound"}));

    calllog_clear();
    GridChanged = 1;
    for (int k = 1; k <= znumber; k++) {
        xc3d[3][2][k] = 100.0;
    }
    MaxIter = 1;
    WaterSolve(); // face fluxes exist now: the entry makes no outflow correction
    EXPECT_EQ(calls_between("sinit", "diffusivity"),
              (std::vector<std::string>{"sinit", "metric", "multiblock_setup", "sinit", "sbound",
                                        "rhiechow"}));
    EXPECT_EQ(GridChanged, 0);
    EXPECT_EQ(xc3d[3][2][4], xc[3][2]);
}

// A request for arrays (initarraysflag) allocates only when a second-order scheme or a
// transient run was switched on since the entry.
TEST(WaterSolveHeads, ArraysForNewSettings) {
    ProjectDir project;
    FakeFlow fake;
    fake.residual = [](int eq, long iter, int) {
        if (eq == EQ_PCORR && iter == 1) {
            scheme[EQ_KINEN] = 3;
            initarraysflag = 1;
        }
        if (eq == EQ_PCORR && iter == 2) {
            initarraysflag = 1; // nothing new switched on
        }
        return 1e-2;
    };
    install_fake_flow(fake);
    MaxIter = 3;
    WaterSolve();
    EXPECT_EQ(count_calls("initial_arrays"), 1);
    EXPECT_EQ(initarraysflag, 0);
}

// A run that starts steady and turns transient asks for the time-level arrays once; a time step
// of exactly 1e-8 is steady, like the default 1e-20, so such a start asks too.
TEST(WaterSolveHeads, ArraysWhenTheRunTurnsTransient) {
    struct Case {
        double start; // time step at the entry, s
        int allocations;
    } cases[] = {{1.0e-20, 1}, {1.0e-8, 1}, {2.0e-8, 0}, {1.0, 0}};
    for (const Case& c : cases) {
        ProjectDir project;
        FakeFlow fake;
        fake.residual = [](int eq, long iter, int) {
            if (eq == EQ_PCORR && iter == 1) {
                timestep = 10.0;
                initarraysflag = 1;
            }
            return 1e-2;
        };
        install_fake_flow(fake, [&c] { timestep = c.start; });
        MaxIter = 3;
        WaterSolve();
        EXPECT_EQ(count_calls("initial_arrays"), c.allocations) << c.start;
    }
}

// Under-relaxation: a_P / alpha and (1 - alpha) a_P / alpha phi into the source, in the 7- and
// 13-point forms.
TEST(CentreCoefficients, MomentumRelaxation) {
    ProjectDir project;
    Channel channel = straight_channel();
    channel.parameters = [] { scheme[EQ_U] = 1; };
    ASSERT_TRUE(build_channel(channel));
    momrelax = 0.5;
    const int i = 3, j = 3, k = 3;
    struct Case {
        int eq;
        bool thirteen;
        double sum; // of the neighbour coefficients
    };
    for (const Case& c : {Case{EQ_U, false, 21.0}, Case{EQ_W, true, 21.0 + 57.0}}) {
        equation = c.eq;
        double*** phi = c.eq == EQ_U ? xvel : zvel;
        phi[i][j][k] = 3.0;
        wap[i][j][k] = 2.0; // implicit sources before the relaxation
        source[i][j][k] = 1.0;
        double*** first[6] = {ae, aw, an, as, at, ab};
        double*** second[6] = {aee, aww, ann, ass, att, abb};
        for (int n = 0; n < 6; n++) {
            first[n][i][j][k] = n + 1.0;
            second[n][i][j][k] = n + 7.0;
        }
        c.thirteen ? MomentumRelax13OpenMP(i, i) : MomentumRelax7OpenMP(i, i);
        const double centre = (2.0 + c.sum) / 0.5;
        EXPECT_DOUBLE_EQ(wap[i][j][k], centre);
        EXPECT_DOUBLE_EQ(source[i][j][k], 1.0 + 0.5 * centre * 3.0);
    }
}

// The centre coefficient of p' is the sum of its neighbours; a cell connected to none is held
// at p' = 0 instead of leaving the solvers a zero divisor.
TEST(CentreCoefficients, PressureCorrectionCellWithoutNeighboursIsHeld) {
    ProjectDir project;
    ASSERT_TRUE(build_channel(straight_channel()));
    double*** coefficients[6] = {ae, aw, an, as, at, ab};
    for (int i = 2; i <= xnumber; i++) {
        for (int j = 2; j <= ynumber; j++) {
            for (int k = 2; k <= znumber; k++) {
                for (int n = 0; n < 6; n++) {
                    coefficients[n][i][j][k] = (i == 4 && j == 3 && k == 3) ? 0.0 : 0.5 * n;
                }
                source[i][j][k] = 0.25;
            }
        }
    }
    PcorrApOpenMP(2, xnumber);
    EXPECT_DOUBLE_EQ(wap[2][2][2], 7.5);
    EXPECT_GE(wap[4][3][3], FIXED_WAP);
    EXPECT_DOUBLE_EQ(source[4][3][3], 0.25); // its imbalance still counts in the defect
    EXPECT_TRUE(std::isfinite(1.0 / wap[4][3][3]));
}

// G 14: the coefficients of a cell of the equation named; a cell at the far ghost layer dumps
// no second neighbour beyond the arrays.
TEST(WaterSolveHeads, DebugDumpOfSingleCells) {
    ProjectDir project;
    install_fake_flow({converged, nullptr}, [] { scheme[EQ_U] = 1; });
    TurbulenceModel = 5;
    DebugpointNo = 3;
    Debugpoint[1] = {EQ_U, xnumber + 1, ynumber + 1, znumber + 1};
    Debugpoint[2] = {EQ_PCORR, 3, 3, 3};
    Debugpoint[3] = {EQ_KINEN, 3, 3, 3};
    WaterSolve();
    const std::string log = read_file("boogie");
    EXPECT_NE(log.find("Debug dump for (7,6,6,1)\nf, ap, source = "), std::string::npos);
    EXPECT_NE(log.find("fee,aee = "), std::string::npos);
    EXPECT_NE(log.find("fss, ass = "), std::string::npos);
    EXPECT_EQ(log.find("fww, aww = "), std::string::npos);
    EXPECT_EQ(log.find("fnn, ann = "), std::string::npos);
    EXPECT_EQ(log.find("ftt, att = "), std::string::npos);
    // p' starts every correction at 0; its centre is the sum of six unit coefficients.
    EXPECT_NE(log.find("Debug dump for (3,3,3,4)\n"
                       "f, ap, source = 0.000000e+00 6.000000e+00 0.000000e+00\n"),
              std::string::npos);
    EXPECT_EQ(log.find("Debug dump for (3,3,3,5)"), std::string::npos);
}

// G 9: the energy head of a cross-section with no pressure is the velocity head
// V^2 / (2 g) of its faces.
TEST(WaterSolveHeads, EnergyHeadOfACrossSection) {
    ProjectDir project;
    install_fake_flow({converged, nullptr});
    energysection = 3;
    const double speed = 1.5; // m/s
    for (int j = 2; j <= ynumber; j++) {
        for (int k = 2; k <= znumber; k++) {
            flow1[3][j][k] = WATER_DENSITY * speed * areai[3][j][k];
        }
    }
    WaterSolve();
    const std::string log = read_file("boogie");
    const std::string tag = "Specifice energy for section 3 = ";
    const std::size_t at = log.find(tag);
    ASSERT_NE(at, std::string::npos);
    const double energy = std::stod(log.substr(at + tag.size()));
    const double head = speed * speed / (2.0 * GRAVITY);
    EXPECT_NEAR(energy, head, 1e-4 * head); // the factor 5.0969e-08 has five figures
}

} // namespace
