// Channels run to convergence with the plug-in libraries: the wall-law library gives the flow of
// the built-in default law, and in a uniform vegetated flow without wall friction the plant drag
// 0.5 rho Cd a U^2 per volume is what the pressure gradient carries. Without its library a run
// that needs it ends with a log line naming the file.
#include "channelflow.h"
#include "common/arrays.h"
#include "common/constants.h"
#include "common/control.h"
#include "common/grid.h"
#include "common/runstate.h"
#include "flow3d/flow3d.h"
#include "support/project.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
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

// A k-epsilon channel with rough bed and banks, walls by the built-in law or by the library.
FlowFields wall_channel(int nearbound) {
    ChannelFlow flow;
#ifdef NORUK_COARSE_FIXTURES
    flow.channel.znumber = 5;
#else
    flow.channel.znumber = 8;
#endif
    flow.criterion = 1.0e-6;
    flow.parameters = [nearbound] {
        TurbulenceModel = 0;
        F34visc = 0.0;
        ksbed = 0.05;
        F16value = 0.05;
        nearboundswitch = nearbound;
    };
    return run(flow);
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
    double largest = 0.0; // relative difference
    for (std::size_t n = 0; n < builtin.values.size(); n++) {
        const double difference = std::fabs(plugin.values[n] - builtin.values[n]);
        largest = std::max(largest, difference / (1.0 + std::fabs(builtin.values[n])));
    }
    EXPECT_LT(largest, 1e-9);
}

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

// The program without its wall-law library beside it: the run ends at the first wall law with
// the file named in the log.
TEST(PluginChannel, ProgramWithoutItsLibraryNamesIt) {
    ProjectDir project;
    const std::string example = std::string(NORUK_SOURCE_DIR) + "/examples/channel/";
    write_file("control", read_file(example + "control") + "F 120 1\n");
    write_file("koordina", read_file(example + "koordina"));
    std::filesystem::create_directory("bin");
    std::filesystem::copy_file(NORUK_BATCH_EXE, "bin/noruk-batch");
    std::filesystem::permissions("bin/noruk-batch", std::filesystem::perms::owner_all);
    EXPECT_EQ(run_command("bin/noruk-batch > stdout.txt 2> stderr.txt"), 255);
    const std::string line =
        "Error: cannot load plug-in library " + project.path() + "/bin/nearbound.so: ";
    EXPECT_NE(read_file("boogie").find(line), std::string::npos) << read_file("boogie");
    EXPECT_NE(read_file("stderr.txt").find("Error in plug-in library nearbound.so"),
              std::string::npos);
}

} // namespace
