// The stress plug-in through the loader: the linear (Boussinesq) stresses of a uniform shear,
// the eddy viscosity and the production that make the readers of the stress components behave
// as the built-in k-epsilon model, the inner iterations in which the momentum block calls the
// library, and the end of a run whose stress array is smaller than F 207 asks for.
#include "common/arrays.h"
#include "common/constants.h"
#include "common/control.h"
#include "common/equation.h"
#include "common/exitstatus.h"
#include "common/grid.h"
#include "common/runstate.h"
#include "equations/equations.h"
#include "fakeflow.h"
#include "flow3d/flow3d.h"
#include "flow3d/iteration.h"
#include "support/fixture.h"
#include "support/project.h"
#include "turbulence/turbulence.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

namespace {

constexpr double TKE = 0.01;          // m2/s2
constexpr double DISSIPATION = 0.001; // m2/s3
// nu_t = c_mu k^2 / epsilon of the standard k-epsilon model, m2/s.
constexpr double NUT = 0.09 * TKE * TKE / DISSIPATION;
constexpr double SHEAR = 0.3; // velocity gradient G, 1/s
// Sums of a few products of metric values: relative round-off.
constexpr double ROUNDOFF = 1e-10;

// Centre of cell (i, j, k): the mean of its eight corner points, m.
std::array<double, 3> centre(int i, int j, int k) {
    std::array<double, 3> c{0.0, 0.0, 0.0};
    for (int a : {i - 1, i}) {
        for (int b : {j - 1, j}) {
            c[0] += 0.25 * xc[a][b];
            c[1] += 0.25 * yc[a][b];
            c[2] += 0.125 * (zc[a][b][k - 1] + zc[a][b][k]);
        }
    }
    return c;
}

template <class Visit> void each_cell(int first, int lastx, int lasty, int lastz, Visit visit) {
    for (int i = first; i <= lastx; i++) {
        for (int j = first; j <= lasty; j++) {
            for (int k = first; k <= lastz; k++) {
                visit(i, j, k);
            }
        }
    }
}

// The arrays outlive the cases of one process: each case lays its own velocities.
void clear_velocities() {
    each_cell(0, xnumber + 1, ynumber + 1, znumber + 1,
              [](int i, int j, int k) { xvel[i][j][k] = yvel[i][j][k] = zvel[i][j][k] = 0.0; });
}

void set_turbulence() {
    each_cell(0, xnumber + 1, ynumber + 1, znumber + 1, [](int i, int j, int k) {
        kinen[i][j][k] = TKE;
        epsilon[i][j][k] = DISSIPATION;
    });
}

struct Shear {
    const char* name;
    int component; // velocity component r that varies (0 u, 1 v, 2 w)
    int direction; // along direction s (0 x, 1 y, 2 z)
};

// Simple shears u_r = G x_s, for each of the three pairs of directions.
const Shear SHEARS[] = {{"u = G z", 0, 2}, {"v = G x", 1, 0}, {"w = G y", 2, 1}};

struct ShearGrid {
    const char* name;
    Channel (*make)();
};

// Even layers keep the cells of the skewed channel parallelepipeds, on which the cell gradient
// of a linear field is exact.
Channel even_skewed_channel() {
    Channel channel = skewed_channel();
    channel.unevenlayers = false;
    return channel;
}

const ShearGrid SHEAR_GRIDS[] = {{"straight", straight_channel},
                                 {"sloping and skewed", even_skewed_channel}};

// A uniform shear G along one pair of directions: rho u_r'u_s' = -rho nu_t G in the two shear
// components, (2/3) rho k on the diagonal, nothing else; the eddy viscosity of the built-in
// model in component 9 (laminar in the ghost cells outside the water columns), no extra momentum
// source and no extra anisotropy; and, away from the ghost cells that the face interpolation
// reaches, the production rho (nu + nu_t) G^2 V.
TEST(StressPlugin, UniformShearGivesTheBoussinesqStresses) {
    for (const ShearGrid& grid : SHEAR_GRIDS) {
        for (const Shear& c : SHEARS) {
            SCOPED_TRACE(std::string(grid.name) + ", " + c.name);
            ProjectDir project;
            Channel channel = grid.make();
            channel.parameters = [] {
                stressmodel = 1;
                nstress = 23;
            };
            ASSERT_TRUE(build_channel(channel));
            set_turbulence();
            clear_velocities();
            double*** velocity[3] = {xvel, yvel, zvel};
            each_cell(2, xnumber, ynumber, znumber, [&](int i, int j, int k) {
                velocity[c.component][i][j][k] = SHEAR * centre(i, j, k)[c.direction];
            });
            stress_plugin();

            const double shearstress = -WATER_DENSITY * NUT * SHEAR; // N/m2
            const double normalstress = 2.0 / 3.0 * WATER_DENSITY * TKE;
            const double viscosity = WATER_DENSITY * (LAMINAR_VISCOSITY + NUT);
            each_cell(2, xnumber, ynumber, znumber, [&](int i, int j, int k) {
                for (int r = 0; r < 3; r++) {
                    for (int s = 0; s < 3; s++) {
                        const bool sheared = (r == c.component && s == c.direction) ||
                                             (s == c.component && r == c.direction);
                        const double expected =
                            (r == s ? normalstress : 0.0) + (sheared ? shearstress : 0.0);
                        ASSERT_NEAR(stresscomp[3 * r + s][i][j][k], expected,
                                    ROUNDOFF * normalstress)
                            << r << s << " at " << i << "," << j << "," << k;
                    }
                }
                ASSERT_NEAR(stresscomp[9][i][j][k], viscosity, ROUNDOFF * viscosity);
                for (int m = 13; m <= 21; m++) {
                    ASSERT_EQ(stresscomp[m][i][j][k], 0.0) << m;
                }
            });
            // The surface ghost carries the turbulent value, the other ghosts the laminar one.
            EXPECT_NEAR(stresscomp[9][3][3][znumber + 1], viscosity, ROUNDOFF * viscosity);
            for (const auto& [i, j, k] : {std::array<int, 3>{1, 3, 3},
                                          {3, 1, 3},
                                          {3, 3, 1},
                                          {xnumber + 1, 3, 3},
                                          {3, ynumber + 1, 3}}) {
                EXPECT_EQ(stresscomp[9][i][j][k], WATER_DENSITY * LAMINAR_VISCOSITY);
            }
            // Away from the ends of the grid: a uniform shear has no net stress on a cell.
            each_cell(3, xnumber - 1, ynumber - 1, znumber - 1, [&](int i, int j, int k) {
                const double production = viscosity * SHEAR * SHEAR * volume[i][j][k]; // W
                ASSERT_NEAR(stresscomp[22][i][j][k], production, ROUNDOFF * production);
                for (int m = 10; m <= 12; m++) {
                    ASSERT_NEAR(stresscomp[m][i][j][k], 0.0, ROUNDOFF * production) << m;
                }
            });
        }
    }
}

// A parabolic profile u_r = a x_s^2 / 2 has the uniform Laplacian a. With F 207 first value 1
// to 20 the momentum source of the stresses tends to Gamma a V in every cell with a neighbour
// on both sides along x_s (the central difference is exact for a parabola), each call taking
// half the way from the last value; over the whole grid the sources add up to zero, since the
// stresses between cells only pass momentum on. Any other first value leaves the diffusion
// to the coefficients: no source.
TEST(StressPlugin, StressesPassMomentumBetweenCells) {
    constexpr double CURVATURE = 0.2; // a, 1/(m s)
    constexpr int CALLS = 60;         // 0.5^60 of the first difference is left
    for (int model : {1, 20, 21, -1}) {
        for (const Shear& c : SHEARS) {
            SCOPED_TRACE(std::to_string(model) + ", " + c.name);
            ProjectDir project;
            Channel channel = straight_channel();
            channel.parameters = [] { stressmodel = 1; };
            ASSERT_TRUE(build_channel(channel));
            stressmodel = model;
            set_turbulence();
            clear_velocities();
            double*** velocity[3] = {xvel, yvel, zvel};
            each_cell(2, xnumber, ynumber, znumber, [&](int i, int j, int k) {
                const double x = centre(i, j, k)[c.direction];
                velocity[c.component][i][j][k] = 0.5 * CURVATURE * x * x;
            });
            for (int m = 10; m <= 12; m++) {
                each_cell(2, xnumber, ynumber, znumber,
                          [m](int i, int j, int k) { stresscomp[m][i][j][k] = 0.0; });
            }
            const bool sources = model >= 1 && model <= 20;
            const double viscosity = WATER_DENSITY * (LAMINAR_VISCOSITY + NUT);
            const int last[3] = {xnumber, ynumber, znumber};
            double*** momentum = stresscomp[10 + c.component];
            for (int call = 1; call <= CALLS; call++) {
                stress_plugin();
                if (call != 1 && call != CALLS) {
                    continue;
                }
                const double share = sources ? (call == 1 ? 0.5 : 1.0) : 0.0;
                double total = 0.0;
                double largest = 0.0;
                each_cell(2, xnumber, ynumber, znumber, [&](int i, int j, int k) {
                    const int index[3] = {i, j, k};
                    const double source = momentum[i][j][k]; // N
                    total += source;
                    largest = std::max(largest, std::fabs(source));
                    if (index[c.direction] > 2 && index[c.direction] < last[c.direction]) {
                        const double expected = share * viscosity * CURVATURE * volume[i][j][k];
                        ASSERT_NEAR(source, expected, ROUNDOFF * viscosity * volume[i][j][k])
                            << call << " at " << i << "," << j << "," << k;
                    }
                    for (int m = 10; m <= 12; m++) {
                        if (m != 10 + c.component) {
                            ASSERT_EQ(stresscomp[m][i][j][k], 0.0) << m;
                        }
                    }
                });
                EXPECT_NEAR(total, 0.0, ROUNDOFF * largest);
            }
        }
    }
}

// With 23 components the k equation takes its production from component 22: on a curved
// velocity field over the skewed grid (ghost values included) it is the production that the
// k equation computes itself from the mean strain.
TEST(StressPlugin, KEquationProductionIsTheStandardOne) {
    ProjectDir project;
    Channel channel = skewed_channel();
    channel.parameters = [] {
        stressmodel = 1;
        nstress = 23;
        TurbulenceModel = 0;
        F34visc = 0.0;
    };
    ASSERT_TRUE(build_channel(channel));
    each_cell(0, xnumber + 1, ynumber + 1, znumber + 1, [](int i, int j, int k) {
        xvel[i][j][k] = 1.0 + 0.05 * i * k - 0.02 * j * j;
        yvel[i][j][k] = 0.1 * std::sin(0.7 * i + 0.3 * k);
        zvel[i][j][k] = 0.01 * j * k;
        kinen[i][j][k] = 1e-3 * (1.0 + 0.1 * k);
        epsilon[i][j][k] = 1e-4 * (1.0 + 0.2 * i);
    });
    IterCount = 1;
    equation = EQ_KINEN;
    diffusivity();

    auto production = [] {
        turb3d();
        std::vector<double> values;
        each_cell(2, xnumber, ynumber, znumber,
                  [&values](int i, int j, int k) { values.push_back(source[i][j][k]); });
        return values;
    };
    nstress = 9;
    const std::vector<double> standard = production();
    nstress = 23;
    stress_plugin();
    const std::vector<double> supplied = production();
    ASSERT_EQ(supplied.size(), standard.size());
    for (std::size_t n = 0; n < standard.size(); n++) {
        EXPECT_NEAR(supplied[n], standard[n], ROUNDOFF * std::fabs(standard[n]) + 1e-300) << n;
    }
}

// The inner iterations (outer iteration, n) in which the momentum block called the library:
// component 9 of a cell holds a marker before each u solve, which a call overwrites with the
// eddy viscosity.
constexpr double MARKER = -1.0;

std::vector<std::pair<long, int>> plugin_calls(const std::function<void()>& parameters) {
    static std::vector<std::pair<long, int>> calls;
    calls.clear();
    FakeFlow fake;
    fake.sweep = [] {
        // Without a stress model no stress array is allocated: nothing to call or mark.
        if (equation == EQ_U && stresscomp != nullptr && stresscomp[9][3][3][3] != MARKER) {
            calls.emplace_back(IterCount.load(), inneriteration);
            stresscomp[9][3][3][3] = MARKER;
        }
    };
    install_fake_flow(fake, parameters);
    if (stresscomp != nullptr) {
        stresscomp[9][3][3][3] = MARKER;
    }
    MaxIter = 2;
    TurbulenceModel = 5;
    WaterSolve();
    return calls;
}

struct CallCase {
    const char* name;
    int model;   // F 207 first value
    int skipped; // F 207 third value
    bool transient;
    std::vector<std::pair<long, int>> calls;
};

const CallCase CALL_CASES[] = {
    {"every inner iteration", 1, 0, false, {{1, 1}, {2, 1}}},
    {"any model number but 0", -2, 0, false, {{1, 1}, {2, 1}}},
    {"no stress model", 0, 0, false, {}},
    {"a steady run with a third value of 1 never calls it", 1, 1, false, {}},
    {"transient: after the first inner iteration", 1, 1, true, {{1, 2}, {1, 3}, {2, 2}, {2, 3}}},
    {"transient: after all inner iterations", 1, 3, true, {}},
};

TEST(StressPlugin, CalledInTheInnerIterationsAfterF207Third) {
    for (const CallCase& c : CALL_CASES) {
        SCOPED_TRACE(c.name);
        ProjectDir project;
        const auto calls = plugin_calls([&c] {
            stressmodel = c.model;
            F207c = c.skipped;
            if (c.transient) {
                timestep = 1.0;
                InnerIter = 3;
            }
        });
        EXPECT_EQ(calls, c.calls);
    }
}

// F 207 given (or given more components) after the arrays were allocated: the library would
// write past the stress array, so the run ends as for any count that outgrew its allocation.
TEST(StressPlugin, ArraySmallerThanF207AsksForEndsTheRun) {
    struct Late {
        const char* name;
        int nstressbefore; // 0: no stress model at the allocation
        int nstressafter;
        const char* line;
    };
    const Late cases[] = {
        {"no stress array", 0, 9, "Error - F 207 asks for 13 stress components, 0 allocated\n"},
        {"more components", 13, 23, "Error - F 207 asks for 23 stress components, 13 allocated\n"},
    };
    for (const Late& c : cases) {
        SCOPED_TRACE(c.name);
        ProjectDir project;
        Channel channel = straight_channel();
        channel.parameters = [&c] {
            stressmodel = c.nstressbefore > 0 ? 1 : 0;
            nstress = std::max(c.nstressbefore, 9);
        };
        ASSERT_TRUE(build_channel(channel));
        stressmodel = 1;
        nstress = c.nstressafter;
        EXPECT_EXIT(stress_plugin(), ::testing::ExitedWithCode(shell_status(ExitStatus::grid)), "");
        EXPECT_TRUE(log_holds(c.line)) << read_file("boogie");
    }
}

} // namespace
