// The turbulence and temperature equations of the flow iteration: which equations each model
// and F 161 order solves, with which scheme, wall law, block correction and solver (on
// stand-in routines); the under-relaxation, the storage term, the lower bounds, the
// temperature equation; and the chunked block against the serial one on the real routines.
#include "common/arrays.h"
#include "common/constants.h"
#include "common/control.h"
#include "common/equation.h"
#include "common/grid.h"
#include "common/runstate.h"
#include "fakeflow.h"
#include "flow3d/flow3d.h"
#include "flow3d/iteration.h"
#include "setup/setup.h"
#include "support/calllog.h"
#include "support/channelflow.h"
#include "support/fixture.h"
#include "support/project.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

namespace {

double converged(int, long, int) {
    return 1e-5;
}

template <class Body> void each_interior_cell(Body body) {
    for (int i = 2; i <= xnumber; i++) {
        for (int j = 2; j <= ynumber; j++) {
            for (int k = 2; k <= znumber; k++) {
                body(i, j, k);
            }
        }
    }
}

template <class Body> void each_cell(Body body) {
    for (int i = 0; i <= xnumber + 1; i++) {
        for (int j = 0; j <= ynumber + 1; j++) {
            for (int k = 0; k <= znumber + 1; k++) {
                body(i, j, k);
            }
        }
    }
}

// ---- The table of models and orders ----

// Sets the G 50 switches that send these steps of a chunked run to their serial routines, whose
// calls the stand-ins record.
void serial_steps(std::initializer_list<int> switches) {
    for (const int n : switches) {
        intlist[n] = 1;
    }
}

// The calls of one turbulence equation.
struct EquationCalls {
    std::string coefficients;
    std::string wall;
    std::string block; // block correction before the sweeps, or none
    std::string solver;
    int sweeps;
};

EquationCalls calls(std::string coefficients = "coeffe_powerlaw", std::string wall = "wall_laws",
                    std::string block = "", std::string solver = "WaterGaussSeidel",
                    int sweeps = 1) {
    return {coefficients, wall, block, solver, sweeps};
}

void append(std::vector<std::string>& sequence, const EquationCalls& e) {
    sequence.insert(sequence.end(), {"diffusivity", e.coefficients, "turb3d", e.wall, "Residual"});
    if (!e.block.empty()) {
        sequence.push_back(e.block);
    }
    for (int n = 0; n < e.sweeps; n++) {
        sequence.push_back(e.solver);
    }
}

struct OrderCase {
    const char* name;
    std::function<void()> beforeallocation;
    std::function<void()> settings;
    // Calls before the pressure correction (after the last velocity sweep) and after the flux
    // correction.
    std::function<void(std::vector<std::string>&, std::vector<std::string>&)> expected;
};

const OrderCase ORDER_CASES[] = {
    {"k-epsilon after the pressure correction", nullptr, [] {},
     [](auto&, auto& after) {
         append(after, calls());
         append(after, calls());
     }},
    {"F 161 = 2: k-epsilon first, F 120 and K 5 = 4 not consulted there", nullptr,
     [] {
         F161switch = 2;
         nearboundswitch = 1;
         blockcorr[EQ_KINEN] = 4;
         NumChunks = 2;
         serial_steps({1, 2, 3, 4, 5, 6});
     },
     [](auto& before, auto&) {
         append(before, calls());
         append(before, calls());
     }},
    {"F 161 = 2 with the RNG model", nullptr,
     [] {
         F161switch = 2;
         TurbulenceModel = 1;
     },
     [](auto& before, auto&) {
         append(before, calls());
         append(before, calls());
     }},
    {"F 161 = 2 with model 8: no turbulence equation", nullptr,
     [] {
         F161switch = 2;
         TurbulenceModel = 8;
     },
     [](auto&, auto&) {}},
    {"F 161 = 3: none", nullptr, [] { F161switch = 3; }, [](auto&, auto&) {}},
    {"model 5: none", nullptr, [] { TurbulenceModel = 5; }, [](auto&, auto&) {}},
    {"model 14: k only", nullptr, [] { TurbulenceModel = 14; },
     [](auto&, auto& after) { append(after, calls()); }},
    {"F 161 = 1: face fluxes first, k-omega", nullptr,
     [] {
         F161switch = 1;
         TurbulenceModel = 16;
     },
     [](auto&, auto& after) {
         after.push_back("rhiechow");
         append(after, calls());
         append(after, calls());
     }},
    {"K 6: power law for k, second-order upwind for epsilon (no block correction)",
     [] { F63switch = 1; },
     [] {
         TurbulenceModel = 9;
         scheme[EQ_EPSILON] = 1;
         blockcorr[EQ_KINEN] = 1;
         blockcorr[EQ_EPSILON] = 1;
     },
     [](auto&, auto& after) {
         append(after, calls("coeffe_powerlaw", "wall_laws", "BlockCorrection"));
         append(after, calls("coeffe_sou", "wall_laws", "", "WaterGaussSOU"));
     }},
    {"K 6 = 1 without second-neighbour arrays: power law and the point solver", nullptr,
     [] {
         scheme[EQ_KINEN] = 1;
         scheme[EQ_EPSILON] = 3;
     },
     [](auto&, auto& after) {
         append(after, calls());
         append(after, calls());
     }},
    {"K 6 = 2 and 3, K 4, K 10 not Y", [] { F63switch = 1; },
     [] {
         scheme[EQ_KINEN] = 2;
         scheme[EQ_EPSILON] = 3;
         nsweeps[EQ_KINEN] = 3;
         nsweeps[EQ_EPSILON] = 0;
         pointsolver = 'N';
     },
     [](auto&, auto& after) {
         append(after, calls("coeffe_scheme2", "wall_laws", "", "WaterTDMA", 3));
         append(after, calls("coeffe_quick", "wall_laws", "", "", 0));
     }},
    {"F 120, F 7 P and F 115 in the usual order", nullptr,
     [] {
         nearboundswitch = 1;
         optionP = 1;
         vegoption = 1;
     },
     [](auto&, auto& after) {
         for (int eq = 0; eq < 2; eq++) {
             after.insert(after.end(),
                          {"diffusivity", "coeffe_powerlaw", "turb3d", "wall_laws_dll",
                           "porosity_resistance", "vegetation", "Residual", "WaterGaussSeidel"});
         }
     }},
    {"F 228 and F 15 = 1", nullptr,
     [] {
         walllaw2 = 1;
         walltype = 1;
     },
     [](auto&, auto& after) {
         append(after, calls("coeffe_powerlaw", "wall_laws2"));
         append(after, calls("coeffe_powerlaw", "wall_laws2"));
     }},
    {"F 15 = 1 with F 206 = 4: the wall-distance law once per equation, F 120 or not", nullptr,
     [] {
         walltype = 1;
         nearboundswitch = 1;
         NumChunks = 4;
         // Everything but the wall laws serially, to be recorded.
         serial_steps({1, 3, 4, 5, 6});
     },
     [](auto&, auto& after) {
         append(after, calls("coeffe_powerlaw", "wall_mdist"));
         append(after, calls("coeffe_powerlaw", "wall_mdist"));
     }},
    {"K 5 = 4 in chunks", nullptr,
     [] {
         NumChunks = 2;
         serial_steps({1, 2, 3, 4, 5, 6});
         blockcorr[EQ_KINEN] = 4;
         blockcorr[EQ_EPSILON] = 4;
     },
     [](auto&, auto& after) {
         append(after, calls("coeffe_powerlaw", "wall_laws", "BlockCorrectionOpenMP"));
         append(after, calls("coeffe_powerlaw", "wall_laws", "BlockCorrectionOpenMP"));
     }},
};

class TurbulenceOrder : public ::testing::TestWithParam<OrderCase> {};

TEST_P(TurbulenceOrder, EquationsSchemesAndSolvers) {
    ProjectDir project;
    const OrderCase& c = GetParam();
    install_fake_flow({converged, nullptr}, c.beforeallocation);
    c.settings();
    WaterSolve();
    ASSERT_EQ(get_statustext(), "Solution converged  ");
    std::vector<std::string> before;
    std::vector<std::string> after;
    c.expected(before, after);

    const std::vector<std::string> recorded = recorded_calls();
    // The k-epsilon-first block lies between the pressure gradient of the w equation and the
    // face fluxes of the pressure correction (the "rhiechow" before "pcorr_coeffe").
    auto w = recorded.begin();
    for (int eq = 0; eq < 3; eq++) {
        w = std::find(eq == 0 ? w : w + 1, recorded.end(), "pressure_source");
    }
    auto correction = std::find(w, recorded.end(), "pcorr_coeffe");
    ASSERT_NE(correction, recorded.end());
    auto fluxes = correction - 1;
    auto firstblock = std::find(w, fluxes, "diffusivity");
    EXPECT_EQ(std::vector<std::string>(firstblock, fluxes), before);
    auto fluxcorrect = std::find(correction, recorded.end(), "fluxcorrect");
    auto end = std::find(fluxcorrect, recorded.end(), "writeres");
    EXPECT_EQ(std::vector<std::string>(fluxcorrect + 1, end), after);
}

INSTANTIATE_TEST_SUITE_P(Models, TurbulenceOrder, ::testing::ValuesIn(ORDER_CASES));

// ---- Assembly steps ----

// The relaxed equation (a_P + sum a_nb) / alpha phi = sum a_nb phi_nb + S + (1 - alpha) /
// alpha (a_P + sum a_nb) phi_old keeps the solution of the unrelaxed equation: a field that
// satisfies the unrelaxed equation satisfies the relaxed one with phi_old = phi.
TEST(TurbulenceAssembly, RelaxationKeepsTheSolution) {
    ProjectDir project;
    Channel channel = straight_channel();
    channel.parameters = [] { F63switch = 1; };
    clearpointers();
    ASSERT_TRUE(build_channel(channel));
    relaxk = 0.6;
    relaxe = 0.35;
    struct Kernel {
        void (*relax)(int, int);
        double*** phi;
        bool thirteen;
    } kernels[] = {{KinenRelax7OpenMP, kinen, false},      {KinenRelax13OpenMP, kinen, true},
                   {KinenFirstRelax7OpenMP, kinen, false}, {KinenFirstRelax13OpenMP, kinen, true},
                   {EpsilonRelax7OpenMP, epsilon, false},  {EpsilonRelax13OpenMP, epsilon, true}};
    for (const Kernel& kernel : kernels) {
        double*** neighbours[12] = {ae, aw, an, as, at, ab, aee, aww, ann, ass, att, abb};
        each_cell([&](int i, int j, int k) {
            for (int n = 0; n < 12; n++) {
                neighbours[n][i][j][k] = 0.1 * (n + 1) + 0.01 * (i + j + k);
            }
            kernel.phi[i][j][k] = 1.0 + 0.1 * std::sin(i + 2.0 * j + 3.0 * k);
            wap[i][j][k] = 0.7 + 0.05 * i; // implicit source part
        });
        // The source that makes phi the solution of the unrelaxed equation.
        auto neighbour_sum = [&](int i, int j, int k, bool values) {
            double sum = 0.0;
            const int count = kernel.thirteen ? 12 : 6;
            const int offsets[12][3] = {{-1, 0, 0}, {1, 0, 0},  {0, 1, 0},  {0, -1, 0},
                                        {0, 0, 1},  {0, 0, -1}, {-2, 0, 0}, {2, 0, 0},
                                        {0, 2, 0},  {0, -2, 0}, {0, 0, 2},  {0, 0, -2}};
            for (int n = 0; n < count; n++) {
                const double a = neighbours[n][i][j][k];
                sum += values
                           ? a * kernel.phi[i + offsets[n][0]][j + offsets[n][1]][k + offsets[n][2]]
                           : a;
            }
            return sum;
        };
        each_interior_cell([&](int i, int j, int k) {
            const double centre = wap[i][j][k] + neighbour_sum(i, j, k, false);
            source[i][j][k] = centre * kernel.phi[i][j][k] - neighbour_sum(i, j, k, true);
        });
        kernel.relax(2, xnumber);
        each_interior_cell([&](int i, int j, int k) {
            const double defect =
                wap[i][j][k] * kernel.phi[i][j][k] - neighbour_sum(i, j, k, true) - source[i][j][k];
            EXPECT_NEAR(defect, 0.0, 1e-12 * wap[i][j][k]);
        });
    }
}

// Storage term of a transient run for k: the backward difference in time of the order that
// F 208 asks for k and epsilon.
TEST(TurbulenceAssembly, StorageTermOfTheTimeScheme) {
    // BDF2, (3 k - 4 kold + kold2) / (2 dt), once the second-previous level holds a step of its
    // own; implicit Euler before that, with F 208 of 0 and 1 (which asks for the second order
    // for the velocities only), serial and in chunks alike.
    struct Case {
        int scheme;
        int chunks;
        int stored;                   // earlier steps in the stored levels
        double wapfactor;             // expected centre coefficient per storage
        double oldfactor, old2factor; // expected source per storage: a old + b old2
    } cases[] = {{0, 0, 2, 1, 1, 0},      {2, 0, 2, 1.5, 2, -0.5}, {1, 0, 2, 1, 1, 0},
                 {2, 3, 2, 1.5, 2, -0.5}, {1, 3, 2, 1, 1, 0},      {2, 0, 1, 1, 1, 0},
                 {2, 3, 1, 1, 1, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "F 208 " << c.scheme << ", NumChunks " << c.chunks
                                        << ", stored steps " << c.stored);
        ProjectDir project;
        Channel channel = straight_channel();
        channel.parameters = [&c] {
            timestep = 2.0;
            timescheme = c.scheme;
            surfaceopt1 = 1;
            TurbulenceModel = 5; // only the block under test assembles
        };
        install_fake_flow({converged, nullptr}, channel.parameters);
        ASSERT_NE(kinenold, nullptr);
        NumChunks = c.chunks;
        storedsteps = c.stored;
        // Coefficients, turbulence sources and wall laws by their recording stand-ins.
        intlist[1] = intlist[2] = intlist[5] = 1;
        each_cell([](int i, int j, int k) {
            kinenold[i][j][k] = 0.01 + 0.001 * i;
            if (kinenold2 != nullptr) {
                kinenold2[i][j][k] = 0.02;
            }
        });
        // One k equation through the usual block, stand-in routines recording.
        TurbulenceModel = 14;
        each_cell([](int i, int j, int k) {
            wap[i][j][k] = 0.0;
            source[i][j][k] = 0.0;
        });
        relaxk = 1.0;
        kepsilon_equations();
        each_interior_cell([&](int i, int j, int k) {
            const double storage = WATER_DENSITY * volume[i][j][k] / timestep;
            const double neighbours = 6.0; // unit coefficients of the stand-in scheme
            const double old2 = kinenold2 != nullptr ? kinenold2[i][j][k] : 0.0;
            const double expectedwap = neighbours + c.wapfactor * storage;
            EXPECT_NEAR(wap[i][j][k], expectedwap, 1e-12 * expectedwap);
            const double expectedsource =
                storage * (c.oldfactor * kinenold[i][j][k] + c.old2factor * old2);
            EXPECT_NEAR(source[i][j][k], expectedsource, 1e-12 * storage);
        });
    }
}

// After each solve k is held at 1e-12 and epsilon at 1e-14 whatever the scheme, ghost cells
// included, so that no eddy viscosity or square root of k meets a negative value.
TEST(TurbulenceAssembly, LowerBoundsAfterTheSolve) {
    for (const int form : {0, 1}) {
        ProjectDir project;
        install_fake_flow({converged, nullptr});
        scheme[EQ_KINEN] = form;
        each_cell([](int i, int j, int k) {
            kinen[i][j][k] = (i + j + k) % 3 == 0 ? -1e-5 : 2e-3;
            epsilon[i][j][k] = (i + j) % 2 == 0 ? 0.0 : -1.0;
        });
        kinen[3][3][3] = 1e-12;
        kepsilon_equations();
        each_cell([](int i, int j, int k) {
            EXPECT_GE(kinen[i][j][k], 1e-12);
            EXPECT_EQ(epsilon[i][j][k], 1e-14);
        });
        EXPECT_EQ(kinen[3][3][4], 2e-3);
    }
}

// ---- Temperature ----

struct TemperatureCase {
    const char* name;
    int rows;      // rows of the time series
    double time;   // simulated time, s
    double inflow; // expected temperature of the inflow ghost cells, deg C
};

// Rows at 0, 100 and 200 s with 10, 12 and 15 deg C; the first row whose time is at least the
// simulated time holds; past the end the last row; without rows the inflow keeps 7 deg C.
const TemperatureCase TEMPERATURE_CASES[] = {{"at a row", 3, 100.0, 12.0},
                                             {"between rows", 3, 150.0, 15.0},
                                             {"past the last row", 3, 500.0, 15.0},
                                             {"no rows", 0, 50.0, 7.0}};

// The temperature equation of a transient run: the inflow temperature of the time series, and
// an equation (no relaxation, set afresh) of which a uniform field equal to the previous time
// level is the exact solution: without gradients nothing changes.
TEST(TemperatureEquation, InflowAndImplicitStorage) {
    for (const TemperatureCase& c : TEMPERATURE_CASES) {
        SCOPED_TRACE(c.name);
        ProjectDir project;
        install_fake_flow({converged, nullptr}, [] {
            timestep = 5.0;
            tempswitch = 1;
        });
        ASSERT_NE(temperatureold, nullptr);
        ntimei = c.rows;
        const double times[3] = {0.0, 100.0, 200.0};
        const double temperatures[3] = {10.0, 12.0, 15.0};
        for (int n = 0; n < c.rows; n++) {
            timeitime[n] = times[n];
            timeitemp[n] = temperatures[n];
        }
        simtime = c.time;
        each_cell([](int i, int j, int k) {
            temperature[i][j][k] = 7.0;
            temperatureold[i][j][k] = 7.0;
            wap[i][j][k] = 99.0;
            source[i][j][k] = 99.0;
        });
        equation = EQ_EPSILON;
        calllog_clear();
        temperature_equation();
        EXPECT_EQ(recorded_calls(), (std::vector<std::string>{"diffusivity", "coeffe_powerlaw",
                                                              "WaterTDMA", "WaterTDMA"}));
        EXPECT_EQ(equation, EQ_TEMPERATURE);
        for (int j = 2; j <= ynumber; j++) {
            for (int k = 2; k <= znumber; k++) {
                EXPECT_EQ(temperature[1][j][k], c.inflow);
            }
        }
        each_interior_cell([](int i, int j, int k) {
            const double storage = WATER_DENSITY * volume[i][j][k] / timestep;
            EXPECT_NEAR(wap[i][j][k], 6.0 + storage, 1e-12 * storage);
            // Residual of the uniform field 7: a_P T - sum a_nb T - S.
            EXPECT_NEAR(wap[i][j][k] * 7.0 - 6.0 * 7.0 - source[i][j][k], 0.0, 1e-9 * storage);
        });
    }
}

TEST(TemperatureEquation, OnlyInTransientRunsWithTheSwitch) {
    for (const double step : {0.0, 5.0}) {
        ProjectDir project;
        install_fake_flow({converged, nullptr}, [step] { timestep = step; });
        tempswitch = step > 0.0 ? 0 : 1;
        calllog_clear();
        temperature_equation();
        EXPECT_TRUE(recorded_calls().empty());
    }
}

// ---- Chunks on the real routines ----

namespace {

// A cell away from the wall laws (the banks and the two cells above the bed set epsilon) whose k
// moved by more than 5 % in one k-epsilon pass, and the share of k's step in logs that epsilon
// took there.
struct EpsilonShare {
    int i, j, k;
    double taken;
};

// One pass of the k-epsilon block over the channel as it stands, k relaxed by 0.9 and epsilon
// held back by a relaxation of nearly 0, so that what epsilon does is what the carry with k did.
std::vector<EpsilonShare> epsilon_shares_of_k_steps() {
    std::vector<double> kold;
    std::vector<double> eold;
    each_interior_cell([&](int i, int j, int k) {
        kold.push_back(kinen[i][j][k]);
        eold.push_back(epsilon[i][j][k]);
    });
    flowroutines.rhiechow();
    relaxk = 0.9;
    relaxe = 1e-9;
    kepsilon_equations();
    std::vector<EpsilonShare> shares;
    std::size_t n = 0;
    each_interior_cell([&](int i, int j, int k) {
        const std::size_t cell = n++;
        const double kstep = std::log(kinen[i][j][k] / kold[cell]);
        if (j == 2 || j == ynumber || k < 4 || std::fabs(kstep) < 0.05) {
            return;
        }
        shares.push_back({i, j, k, std::log(epsilon[i][j][k] / eold[cell]) / kstep});
    });
    return shares;
}

} // namespace

// k and epsilon move jointly: before its own equation epsilon is carried along with the new k at
// its old time scale k / eps, by the share of k's change that the cell's own sources made (the
// sources' share w of the centre coefficient of k's equation): eps (k_new / k_old)^w. Held back
// by a relaxation of nearly 0, epsilon then moves in every cell with k, never against it nor
// beyond the old time scale; where the time scale is short (epsilon 1000 times larger) the sink
// outweighs the transport and epsilon keeps the old time scale nearly whole. Relaxed towards its
// own old value, a cell whose sources outweigh its transport turned its time scale round by
// 1 + 2 * 0.9 in the k step and by 1 - 2 * 0.7 in the epsilon step under K 3, and k and epsilon
// swung between two states. Omega, whose k-omega equation carries no such coupling, stays.
TEST(TurbulenceAssembly, EpsilonMovesWithKAtItsTimeScale) {
    for (const int model : {0, 1, 8, 9, 15}) {
        for (const double shortscale : {1.0, 1000.0}) {
            SCOPED_TRACE(testing::Message() << "model " << model << ", epsilon x" << shortscale);
            ProjectDir project;
            ChannelFlow flow;
            flow.channel.xnumber = 9;
            flow.channel.znumber = 6;
            flow.parameters = [] { pointsolver = 'N'; };
            ASSERT_TRUE(set_up_channel_flow(flow));
            TurbulenceModel = model;
            each_cell([shortscale](int i, int j, int k) {
                xvel[i][j][k] *= 1.0 + 0.05 * std::sin(i + 2.0 * j) * k;
                kinen[i][j][k] = 2e-3 * (1.0 + 0.3 * std::cos(i * j + k));
                epsilon[i][j][k] = shortscale * 1e-4 * (1.0 + 0.2 * std::sin(i + j + k));
            });
            const std::vector<EpsilonShare> shares = epsilon_shares_of_k_steps();
            // k moved: the checks below are not those of a field at rest.
            EXPECT_GT(shares.size(), 10u);
            for (const EpsilonShare& s : shares) {
                SCOPED_TRACE(testing::Message() << s.i << " " << s.j << " " << s.k);
                if (model == 15) {
                    EXPECT_NEAR(s.taken, 0.0, 1e-6);
                    continue;
                }
                EXPECT_GE(s.taken, 0.0);
                EXPECT_LE(s.taken, 1.0 + 1e-6);
                if (shortscale > 1.0) {
                    EXPECT_GT(s.taken, 0.9);
                }
            }
        }
    }
}

// In a transient run the earlier time level holds k as the neighbours do, and epsilon's own
// earlier level holds epsilon: what k's storage moved is not carried to epsilon. With a step
// of 0.05 s (rho V / dt 20 kg/s per cubic metre of water against a sink of 0.05) and k's earlier
// level half as large again as its iterate, k moves towards that level by its storage alone and
// epsilon, held back by a relaxation of nearly 0, stays. Counted among k's sources, the storage
// carried epsilon with nearly all of k's step (the chunked and the serial run of a sediment
// reach drew apart by half as much again within ten steps).
TEST(TurbulenceAssembly, EpsilonKeepsItsTimeLevelWhereStorageMovesK) {
    for (const int model : {0, 1}) {
        SCOPED_TRACE(testing::Message() << "model " << model);
        ProjectDir project;
        ChannelFlow flow;
        flow.channel.xnumber = 9;
        flow.channel.znumber = 6;
        flow.parameters = [] {
            pointsolver = 'N';
            timestep = 0.05;
            surfaceopt1 = 1;
        };
        ASSERT_TRUE(set_up_channel_flow(flow));
        ASSERT_NE(kinenold, nullptr);
        TurbulenceModel = model;
        each_cell([](int i, int j, int k) {
            kinen[i][j][k] = 2e-3 * (1.0 + 0.3 * std::cos(i * j + k));
            epsilon[i][j][k] = 1e-4 * (1.0 + 0.2 * std::sin(i + j + k));
            kinenold[i][j][k] = 1.5 * kinen[i][j][k];
            epsilonold[i][j][k] = epsilon[i][j][k];
        });
        const std::vector<EpsilonShare> shares = epsilon_shares_of_k_steps();
        EXPECT_GT(shares.size(), 10u);
        for (const EpsilonShare& s : shares) {
            EXPECT_NEAR(s.taken, 0.0, 0.02) << s.i << " " << s.j << " " << s.k;
        }
    }
}

// The chunked block (coefficients, turbulence sources, wall laws, storage and relaxation per
// chunk) runs each cell through the same arithmetic as the serial block, and the line solver
// and the bounds are the same serial steps: k and epsilon agree to the bit, with every kind of
// wall law (the nearest-wall law runs once over the whole grid in either block).
TEST(TurbulenceBlockChunks, ChunkedBlockEqualsTheSerialBlock) {
    struct Walls {
        int model, type, second; // F 24, F 15, F 228
    };
    const Walls walls[] = {{0, 0, 0},  {15, 0, 0}, {0, 2, 0}, {0, 4, 0},
                           {16, 7, 0}, {0, 1, 0},  {0, 5, 1}};
    for (const Walls& w : walls) {
        std::vector<double> serial;
        for (const int chunks : {0, 3}) {
            ProjectDir project;
            ChannelFlow flow;
            flow.channel.xnumber = 9;
            flow.channel.znumber = 6;
            flow.parameters = [] { pointsolver = 'N'; };
            ASSERT_TRUE(set_up_channel_flow(flow));
            TurbulenceModel = w.model;
            walltype = w.type;
            walllaw2 = w.second;
            each_cell([](int i, int j, int k) {
                xvel[i][j][k] *= 1.0 + 0.05 * std::sin(i + 2.0 * j) * k;
                kinen[i][j][k] = 2e-3 * (1.0 + 0.3 * std::cos(i * j + k));
                epsilon[i][j][k] = 1e-4 * (1.0 + 0.2 * std::sin(i + j + k));
            });
            flowroutines.rhiechow();
            NumChunks = chunks;
            kepsilon_equations();
            std::vector<double> values;
            each_cell([&values](int i, int j, int k) {
                values.push_back(kinen[i][j][k]);
                values.push_back(epsilon[i][j][k]);
            });
            if (chunks == 0) {
                serial = values;
            } else {
                EXPECT_EQ(values, serial) << w.model << " " << w.type << " " << w.second;
            }
        }
    }
}

} // namespace
