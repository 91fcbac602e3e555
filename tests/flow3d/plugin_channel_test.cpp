// Channels run to convergence with the plug-in libraries: the wall-law library gives the flow of
// the built-in default law, the stress library the flow of the built-in k-epsilon model, and in
// a uniform vegetated flow without wall friction the plant drag 0.5 rho Cd a U^2 per volume is
// what the pressure gradient carries. Without its library a run that needs it ends with a log
// line naming the file.
#include "common/arrays.h"
#include "common/constants.h"
#include "common/control.h"
#include "common/exitstatus.h"
#include "common/grid.h"
#include "common/runstate.h"
#include "flow3d/flow3d.h"
#include "support/channelflow.h"
#include "support/project.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace {

struct FlowFields {
    bool converged = false;
    std::vector<double> values; // u, v, w, p, k of every interior cell
};

FlowFields run(const ChannelFlow& flow) {
    FlowFields result;
    if (!set_up_channel_flow(flow)) {
        return result;
    }
    WaterBusy = 1;
    WaterSolve();
    result.converged = solution_converged();
    for (int i = 2; i <= xnumber; i++) {
        for (int j = 2; j <= ynumber; j++) {
            for (int k = 2; k <= znumber; k++) {
                for (double*** field : {xvel, yvel, zvel, pressure, kinen}) {
                    result.values.push_back(field[i][j][k]);
                }
            }
        }
    }
    return result;
}

// A k-epsilon channel with rough bed and banks, walls by the built-in law or by the library
// (F 120), and the plug-in's further control values.
FlowFields wall_channel(int nearbound, const std::function<void()>& plugin = nullptr) {
    ChannelFlow flow;
#ifdef NORUK_COARSE_FIXTURES
    flow.channel.znumber = 5;
#else
    flow.channel.znumber = 8;
#endif
    flow.criterion = 1.0e-6;
    flow.parameters = [nearbound, plugin] {
        TurbulenceModel = 0;
        F34visc = 0.0;
        ksbed = 0.05;
        F16value = 0.05;
        nearboundswitch = nearbound;
        if (plugin) {
            plugin();
        }
    };
    return run(flow);
}

// Largest difference of two converged fields relative to 1 + the value.
double largest_difference(const FlowFields& one, const FlowFields& other) {
    double largest = 0.0;
    for (std::size_t n = 0; n < one.values.size(); n++) {
        const double difference = std::fabs(other.values[n] - one.values[n]);
        largest = std::max(largest, difference / (1.0 + std::fabs(one.values[n])));
    }
    return largest;
}

TEST(PluginChannelConvergence, WallLawLibraryGivesTheFlowOfTheDefaultLaw) {
    FlowFields builtin;
    {
        ProjectDir project;
        builtin = wall_channel(0);
        ASSERT_TRUE(builtin.converged) << read_file("boogie");
    }
    ProjectDir project;
    const FlowFields plugin = wall_channel(1);
    ASSERT_TRUE(plugin.converged) << read_file("boogie");
    ASSERT_EQ(plugin.values.size(), builtin.values.size());
    // The same wall terms to round-off: the iterations follow the same path.
    EXPECT_LT(largest_difference(builtin, plugin), 1e-9);
}

// The pressure of a closed channel is fixed up to a constant, which the path of the iteration
// decides: pressures relative to that of the first cell.
FlowFields gauge_pressure(FlowFields flow) {
    constexpr std::size_t FIELDS = 5; // u, v, w, p, k per cell
    constexpr std::size_t PRESSURE = 3;
    const double reference = flow.values[PRESSURE];
    for (std::size_t n = PRESSURE; n < flow.values.size(); n += FIELDS) {
        flow.values[n] -= reference;
    }
    return flow;
}

struct StressCase {
    const char* name;
    int model; // F 207 first value
    // Largest difference from the k-epsilon flow, relative to 1 + the value.
    double tolerance;
};

// The stress library's linear closure (F 207) with the k-epsilon channel. With a first value
// below 1 the library's stresses are computed but carry no source, and the flow is the k-epsilon
// flow itself. With a first value above 20 the coefficients keep the diffusion with the
// library's viscosity, that of the built-in model: the library is called from the first
// iteration on but read from the second, with the fields of the iteration before, so the runs
// take different paths to the same solution and agree within what the criterion 1e-6 leaves.
// With a first value of 1 to 20 the library's sources carry the whole diffusion, central on
// every face, where the power law drops the diffusion across faces of cell Peclet number above
// 10 (along the flow): the flows differ by that discretisation, below 2 % of the velocity and
// of the pressure drop.
const StressCase STRESS_CASES[] = {
    {"ZeroSources", -1, 1e-5},
    {"ViscosityOfTheModel", 21, 1e-5},
    {"WholeStressAsSources", 1, 2e-2},
};

class StressChannel : public ::testing::TestWithParam<StressCase> {};

TEST_P(StressChannel, GivesTheFlowOfTheKEpsilonModel) {
    const StressCase& c = GetParam();
    FlowFields builtin;
    {
        ProjectDir project;
        builtin = wall_channel(0);
        ASSERT_TRUE(builtin.converged) << read_file("boogie");
    }
    ProjectDir project;
    const FlowFields plugin = wall_channel(0, [&c] { stressmodel = c.model; });
    ASSERT_TRUE(plugin.converged) << read_file("boogie");
    ASSERT_EQ(plugin.values.size(), builtin.values.size());
    EXPECT_LT(largest_difference(gauge_pressure(builtin), gauge_pressure(plugin)), c.tolerance);
}

// One process per case: the stress array of a case cannot grow in the process of another.
INSTANTIATE_TEST_SUITE_P(PluginChannelConvergence, StressChannel, ::testing::ValuesIn(STRESS_CASES),
                         [](const auto& info) { return std::string(info.param.name); });

struct VegetatedCase {
    const char* name;
    int option; // F 115
    char kind;  // record letter
    double cd;  // drag coefficient the records give (B), else the library's 1
    double a;   // frontal area per volume, 1/m
};

// The frontal area of A and B records is per square metre of plan area.
const VegetatedCase VEGETATED_CASES[] = {
    {"implicit sink", 1, 'V', 1.0, 0.2},
    {"explicit force", 2, 'V', 1.0, 0.2},
    {"A records", 1, 'A', 1.0, 0.3},
    {"B records with their drag coefficient", 3, 'B', 2.0, 0.1},
};

// Uniform flow at U = 1 m/s through plants from bed to above the surface, with no wall friction
// (F 15 = 12) and a constant eddy viscosity: the pressure falls by 0.5 rho Cd a U^2 per metre.
TEST(PluginChannelConvergence, VegetationDragCarriesThePressureGradient) {
    for (const VegetatedCase& c : VEGETATED_CASES) {
        SCOPED_TRACE(c.name);
        ProjectDir project;
        ChannelFlow flow;
        flow.discharge = 2.0; // m3/s through 2 m x 1 m
        flow.criterion = 1.0e-7;
        flow.parameters = [&c] {
            vegoption = c.option;
            walltype = 12;
        };
        ASSERT_TRUE(set_up_channel_flow(flow));
        const double speed = 1.0;
        const double perplan = c.kind == 'V' ? 1.0 : planarea[3][3];
        std::string vegdata;
        for (int i = 2; i <= xnumber; i++) {
            for (int j = 2; j <= ynumber; j++) {
                char record[200];
                const double value = c.a / perplan;
                std::snprintf(record, sizeof record, "%c %d %d -1 0 2 5 %.17g %.17g %.17g %.17g",
                              c.kind, i, j, value, value, value, value);
                vegdata += record;
                if (c.kind == 'B') {
                    std::snprintf(record, sizeof record, " %g %g %g %g", c.cd, c.cd, c.cd, c.cd);
                    vegdata += std::string(record) + " 0 0 0 0 0 0 0 0 0 0 0 0";
                }
                vegdata += "\n";
            }
        }
        write_file("vegdata", vegdata);
        WaterBusy = 1;
        WaterSolve();
        ASSERT_TRUE(solution_converged()) << read_file("boogie");

        const double gradient = 0.5 * WATER_DENSITY * c.cd * c.a * speed * speed; // N/m3
        double distance = 0.0;
        for (int i = 2; i < xnumber; i++) {
            distance += halfdx[i][2][2] + halfdx[i + 1][2][2];
        }
        const double drop = section_mean(pressure, 2) - section_mean(pressure, xnumber);
        EXPECT_NEAR(drop / distance, gradient, 1e-3 * gradient);
        for (int i = 2; i <= xnumber; i++) {
            EXPECT_NEAR(section_mean(xvel, i), speed, 1e-4) << i;
        }
    }
}

// The program without the library that its control file asks for beside it: the run ends once
// the project is read, with the file named in the log.
TEST(PluginChannel, ProgramWithoutItsLibraryNamesIt) {
    struct Missing {
        const char* dataset;
        const char* library;
    };
    const Missing cases[] = {{"F 120 1\n", "nearbound"}, {"F 207 1 9\n", "shearterm1"}};
    for (const Missing& c : cases) {
        SCOPED_TRACE(c.library);
        ProjectDir project;
        const std::string example = std::string(NORUK_SOURCE_DIR) + "/examples/channel/";
        write_file("control", read_file(example + "control") + c.dataset);
        write_file("koordina", read_file(example + "koordina"));
        std::filesystem::create_directory("bin");
        std::filesystem::copy_file(NORUK_BATCH_EXE, "bin/noruk-batch");
        std::filesystem::permissions("bin/noruk-batch", std::filesystem::perms::owner_all);
        EXPECT_EQ(run_command("bin/noruk-batch > stdout.txt 2> stderr.txt"),
                  shell_status(ExitStatus::project_data));
        const std::string library = std::string(c.library) + ".so";
        const std::string line =
            "Error: cannot load plug-in library " + project.path() + "/bin/" + library + ": ";
        EXPECT_NE(read_file("boogie").find(line), std::string::npos) << read_file("boogie");
        EXPECT_NE(read_file("stderr.txt").find("Error in plug-in library " + library),
                  std::string::npos);
    }
}

} // namespace
