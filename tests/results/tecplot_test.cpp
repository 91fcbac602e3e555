// The Tecplot files of the results writer, read back as text: the bare table of interior cells,
// the three-dimensional point zone with stresses and output variables, the plan zone of the bed
// cells, and files that cannot be created or completed.
#include "common/arrays.h"
#include "common/control.h"
#include "common/exitstatus.h"
#include "common/grid.h"
#include "common/runstate.h"
#include "exchange_support.h"
#include "results/results.h"
#include "support/project.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <sys/resource.h>
#include <vector>

namespace {
// Node lines of a point zone, after the title, variables and zone lines.
std::vector<std::string> node_lines(const std::vector<std::string>& lines) {
    return std::vector<std::string>(lines.begin() + std::min<std::size_t>(3, lines.size()),
                                    lines.end());
}

// Index of node (i, j, k) among the node lines: i fastest, then j, then k.
int node_index(int i, int j, int k) {
    return (i - 1) + (xnumber + 1) * ((j - 1) + (ynumber + 1) * (k - 1));
}
} // namespace

// tecplot: one line per interior cell, i outermost and k innermost: cell centre, u, v, w, p,
// k, epsilon in "%le".
TEST(TecplotFiles, TableOfTheInteriorCells) {
    ExchangeProject project;
    ASSERT_TRUE(build_filled(project));
    writeres_tecplot();
    const std::vector<std::string> lines = lines_of(read_file("tecplot"));
    ASSERT_EQ(lines.size(), 27u); // 3 x 3 x 3 interior cells of a 4 x 4 x 4 grid
    std::size_t n = 0;
    for (int i = 2; i <= xnumber; i++) {
        for (int j = 2; j <= ynumber; j++) {
            for (int k = 2; k <= znumber; k++) {
                const std::vector<double> numbers = numbers_of(lines[n]);
                ASSERT_EQ(numbers.size(), 9u) << lines[n];
                EXPECT_EQ(std::count(lines[n].begin(), lines[n].end(), 'e'), 9) << lines[n];
                const double expected[9] = {expected_centre_x(project.channel, i, j),
                                            expected_centre_y(project.channel, i, j),
                                            expected_node_level(project.channel, i, j, k),
                                            xvel[i][j][k],
                                            yvel[i][j][k],
                                            zvel[i][j][k],
                                            pressure[i][j][k],
                                            kinen[i][j][k],
                                            epsilon[i][j][k]};
                for (int c = 0; c < 9; c++) {
                    expect_exponent(numbers[c], expected[c],
                                    where(i, j, k) + " column " + std::to_string(c));
                }
                n++;
            }
        }
    }
    EXPECT_EQ(get_statustext(), "have written Tecplot file  ");
}

// tecplot3.dat: title, variables and zone lines, then one node per cell 1..size+1 on the cell
// centres (bed and surface at the ends), the velocities of the node's own cell, and the output
// variables evaluated at the top cell on the top node layer.
TEST(TecplotFiles, PointZoneOfAllCells) {
    ExchangeProject project;
    project.channel.parameters = [] { nwq = 2; };
    ASSERT_TRUE(build_filled(project));
    PlotpointNo = 3;
    Plotpoint[0] = {3, 1, 'q'}; // component 1, level 3 in the name only
    Plotpoint[1] = {2, 0, 'I'}; // a value under the name Error
    Plotpoint[2] = {2, 1, 'A'}; // a name without a value
    plotsize = 0;
    resultformat = 8;
    writeres_tecplot3("tecplot3.dat");

    const std::vector<std::string> lines = lines_of(read_file("tecplot3.dat"));
    ASSERT_EQ(lines.size(), 3u + 125u);
    EXPECT_EQ(lines[0], "TITLE = \"Weir reach \"");
    EXPECT_EQ(lines[1],
              "VARIABLES=\"X1\",\"X2\",\"X3\",\"U1\",\"U2\",\"U3\",\"Water Quality 3 component 1\","
              "\"Error\",\"D90\"");
    EXPECT_EQ(lines[2], "ZONE I=5,J=5,K=5 F=POINT");
    const std::vector<std::string> nodes = node_lines(lines);
    for (int k = 1; k <= znumber + 1; k++) {
        for (int j = 1; j <= ynumber + 1; j++) {
            for (int i = 1; i <= xnumber + 1; i++) {
                const std::string& line = nodes[node_index(i, j, k)];
                const std::vector<double> numbers = numbers_of(line);
                ASSERT_EQ(numbers.size(), 9u) << line;
                EXPECT_NEAR(numbers[0], expected_centre_x(project.channel, i, j), PRINTED_FIXED);
                EXPECT_NEAR(numbers[1], expected_centre_y(project.channel, i, j), PRINTED_FIXED);
                EXPECT_NEAR(numbers[2], expected_node_level(project.channel, i, j, k),
                            PRINTED_FIXED);
                EXPECT_NEAR(numbers[3], xvel[i][j][k], PRINTED_FIXED) << where(i, j, k);
                EXPECT_NEAR(numbers[4], yvel[i][j][k], PRINTED_FIXED) << where(i, j, k);
                EXPECT_NEAR(numbers[5], zvel[i][j][k], PRINTED_FIXED) << where(i, j, k);
                const int level = std::min(k, znumber);
                // A water-quality node on a ghost cell but the inflow section's shows the cell
                // next to it.
                const double quality =
                    wqconc[1][std::min(i, xnumber)][std::clamp(j, 2, ynumber)][std::max(level, 2)];
                expect_general(numbers[6], quality, "quality " + where(i, j, k));
                expect_general(numbers[7], 0.001 * vertvisc[i][j][level],
                               "viscosity " + where(i, j, k));
                EXPECT_EQ(line.substr(line.size() - 4), " 0.0") << where(i, j, k);
            }
        }
    }
    EXPECT_EQ(get_statustext(), "have written Tecplot 3D file  ");
    EXPECT_EQ(plotsize, 1);
}

// Mode 12 adds the nine Reynolds stresses before the output variables, but only when a stress
// model fills them; otherwise its file is that of mode 8. Each case runs in its own process,
// since the stress model decides what the arrays hold.
struct StressCase {
    int mode;
    int stressmodel;
    int earsm;
    bool stresses;
};

class TecplotStresses : public ::testing::TestWithParam<StressCase> {};

TEST_P(TecplotStresses, StressColumnsOfMode12) {
    const StressCase c = GetParam();
    ExchangeProject project;
    project.channel.parameters = [&c] {
        stressmodel = c.stressmodel;
        earsmoption = c.earsm;
    };
    ASSERT_TRUE(build_filled(project));
    resultformat = c.mode;
    PlotpointNo = 1;
    Plotpoint[0] = {2, 0, 'k'};
    writeres_tecplot3("tecplot3.dat");
    const std::vector<std::string> lines = lines_of(read_file("tecplot3.dat"));
    ASSERT_EQ(lines.size(), 128u);
    const std::string stressnames =
        c.stresses ? ",\"T11\",\"T12\",\"T13\",\"T21\",\"T22\",\"T23\",\"T31\",\"T32\",\"T33\""
                   : "";
    EXPECT_EQ(lines[1], "VARIABLES=\"X1\",\"X2\",\"X3\",\"U1\",\"U2\",\"U3\"" + stressnames +
                            ",\"Turbulent k 2 \"");
    const std::vector<std::string> nodes = node_lines(lines);
    for (int k : {1, 3, znumber + 1}) {
        for (int i : {1, 3}) {
            const int j = 2;
            const std::vector<double> numbers = numbers_of(nodes[node_index(i, j, k)]);
            ASSERT_EQ(numbers.size(), c.stresses ? 16u : 7u);
            for (int s = 0; c.stresses && s < 9; s++) {
                expect_exponent(numbers[6 + s], stresscomp[s][i][j][k],
                                where(i, j, k) + ", stress component " + std::to_string(s));
            }
            expect_general(numbers.back(), kinen[i][j][std::min(k, znumber)],
                           "k " + where(i, j, k));
        }
    }
}

INSTANTIATE_TEST_SUITE_P(TecplotFiles, TecplotStresses,
                         ::testing::Values(StressCase{8, 0, 0, false}, StressCase{12, 0, 0, false},
                                           StressCase{8, 0, 1, false}, StressCase{12, 0, 1, true},
                                           StressCase{12, 1, 0, true}));

// The porosity column is taken on the grid line of each node layer; the top node layer, on the
// water surface, takes it on the surface, the highest line the grid has.
TEST(TecplotFiles, PorosityColumnUpToTheWaterSurface) {
    ExchangeProject project;
    project.channel.parameters = [] { optionP = 1; };
    ASSERT_TRUE(build_filled(project));
    // Porous layers from 5 m below to 5 m above the bed; the porosity falls with the level.
    const double levels[4] = {-5.0, 0.2, 0.6, 5.0};
    const double porosity[4] = {0.9, 0.7, 0.5, 0.3};
    for (int i = 0; i <= xnumber + 1; i++) {
        for (int j = 0; j <= ynumber + 1; j++) {
            for (int c = 0; c < 4; c++) {
                PorosityLevel[i][j][c] = levels[c];
                PorosityBed[i][j][c] = porosity[c];
            }
        }
    }
    resultformat = 8;
    PlotpointNo = 1;
    Plotpoint[0] = {2, 0, 'P'};
    writeres_tecplot3("tecplot3.dat");
    const std::vector<std::string> nodes = node_lines(lines_of(read_file("tecplot3.dat")));
    for (int k = 1; k <= znumber + 1; k++) {
        const int line = std::min(k, znumber);
        for (int i = 1; i <= xnumber + 1; i++) {
            const int j = 3;
            const std::vector<double> numbers = numbers_of(nodes[node_index(i, j, k)]);
            ASSERT_EQ(numbers.size(), 7u);
            expect_general(numbers[6],
                           porosityatlevel(i, j, expected_level(project.channel, i, j, line)),
                           "porosity " + where(i, j, k));
            if (k == znumber + 1) {
                // The surface lies between the levels 0.6 m and 5 m: a porosity under 0.5
                // (level 0, an unset line above the surface, would give about 0.7).
                EXPECT_LT(numbers[6], 0.5);
            }
        }
    }
}

// The column name of every letter; names and values are independent.
TEST(TecplotFiles, ColumnNamesOfTheLetters) {
    const struct {
        char letter;
        int level;
        int size;
        const char* name;
    } letters[] = {
        {'z', 2, 0, "Bed level"},
        {'y', 2, 0, "Depth"},
        {'x', 2, 0, "Temperature gradient"},
        {'w', 3, 0, "Uz 3 "},
        {'v', 2, 0, "Water level"},
        {'t', 2, 0, "Sediment thickness"},
        {'s', 2, 0, "Bed movement"},
        {'r', 2, 0, "Roughness"},
        {'q', 3, 1, "Water Quality 3 component 1"},
        {'p', 4, 0, "Pressure 4 "},
        {'m', 2, 0, "Bed shear"},
        {'l', 2, 0, "Bed sediment thickness"},
        {'k', 2, 0, "Turbulent k 2 "},
        {'i', 2, 0, "No. cells vertical direction"},
        {'h', 2, 0, "Roughness/Depth"},
        {'f', 3, 1, "Bed sediment fraction, size 1"},
        {'e', 2, 0, "Epsilon"},
        {'d', 1, 0, "Eddy-viscosity 1 "},
        {'c', 3, 1, "Sediment conc. lev 3 size 1"},
        {'b', 2, 0, "Bed form height"},
        {'a', 2, 0, "D50"},
        {'W', 2, 0, "Residual vertical velocity 2 "},
        {'V', 2, 0, "Horiz. velocity"},
        {'u', 2, 0, "Horiz. velocity"},
        {'R', 2, 0, "Residual pressure 2 "},
        {'P', 2, 0, "Porosity 2 "},
        {'L', 2, 0, "Top sediment layer thickness"},
        {'K', 4, 0, "Residual k 4 "},
        {'H', 2, 0, "Residual horizontal velocity 2 "},
        {'F', 2, 0, "Froude number"},
        {'E', 4, 0, "Residual epsilon 4 "},
        {'D', 2, 0, "Depth-averaged velocity"},
        {'A', 2, 0, "D90"},
        {'I', 2, 0, "Error"},
        {'J', 2, 0, "Error"},
        {'j', 2, 1, "Error"},
        {'%', 2, 0, "Error"},
    };
    ExchangeProject project;
    ASSERT_TRUE(build_filled(project));
    resultformat = 8;
    PlotpointNo = 0;
    std::string variables = "VARIABLES=\"X1\",\"X2\",\"X3\",\"U1\",\"U2\",\"U3\"";
    for (const auto& l : letters) {
        Plotpoint[PlotpointNo++] = {l.level, l.size, l.letter};
        variables += std::string(",\"") + l.name + "\"";
    }
    writeres_tecplot3("tecplot3.dat");
    const std::vector<std::string> lines = lines_of(read_file("tecplot3.dat"));
    ASSERT_GE(lines.size(), 4u);
    EXPECT_EQ(lines[1], variables);
    EXPECT_EQ(numbers_of(lines[3]).size(), 6u + PlotpointNo);
}

// tecplot2.dat: one node per column of the bed cells with bed level, bed-cell flow, total
// concentration, water level, depth, bed change since the start and roughness; the bed-load
// directions and the D50 of the active layer when the run has them. Each case runs in its own
// process: the sizes and F 78 decide which arrays exist.
struct PlanCase {
    int bedload;
    int sizes;
    const char* extra;
};

class TecplotPlan : public ::testing::TestWithParam<PlanCase> {};

TEST_P(TecplotPlan, PlanZoneOfTheBedCells) {
    const PlanCase c = GetParam();
    ExchangeProject project;
    project.channel.nsizes = c.sizes;
    project.channel.parameters = [&c] { bedloadvectors = c.bedload; };
    ASSERT_TRUE(build_filled(project));
    // An eroded bed: every grid point 0.2 m below its initial level.
    constexpr double EROSION = 0.2;
    for (int i = 0; i <= xnumber + 1; i++) {
        for (int j = 0; j <= ynumber + 1; j++) {
            zc[i][j][0] -= EROSION;
        }
    }
    // Two sizes, 0.3 coarse (4 mm) and 0.7 fine (1 mm): the cumulative fraction at the
    // middles of the classes is 0.35 (1 mm) and 0.85 (4 mm), so 0.5 lies 0.3 of the way
    // from 1 mm to 4 mm: D50 = 1.9 mm.
    diameter[1] = 0.004;
    diameter[2] = 0.001;
    for (int i = 0; c.sizes == 2 && i <= xnumber + 1; i++) {
        for (int j = 0; j <= ynumber + 1; j++) {
            BSedDistrib[1][i][j] = 0.3;
            BSedDistrib[2][i][j] = 0.7;
        }
    }
    writeres_tecplot2("tecplot2.dat");

    const std::vector<std::string> lines = lines_of(read_file("tecplot2.dat"));
    ASSERT_EQ(lines.size(), 3u + 25u);
    EXPECT_EQ(lines[0], "TITLE = \"PLAN-3_Weir reach \"");
    EXPECT_EQ(lines[1], std::string("VARIABLES=\"X1\",\"X2\",\"BED\",\"U_bed\",\"V_bed\","
                                    "\"W_bed\",\"P_bed\",\"K_bed\",\"EPS_bed\",\"CONC_bed\","
                                    "\"WL\",\"Depth\",\"BECH\",\"ROUGH\"") +
                            c.extra);
    EXPECT_EQ(lines[2], "ZONE I=5,J=5,F=POINT");
    for (int j = 1; j <= ynumber + 1; j++) {
        for (int i = 1; i <= xnumber + 1; i++) {
            const std::string& line = lines[3 + (i - 1) + (xnumber + 1) * (j - 1)];
            EXPECT_EQ(line.back(), ' ');
            const std::vector<double> numbers = numbers_of(line);
            ASSERT_EQ(numbers.size(), 14u + 2 * c.bedload + (c.sizes > 1 ? 1 : 0)) << line;
            const double bed = expected_level(project.channel, i, j, 0) - EROSION;
            const double surface = expected_level(project.channel, i, j, znumber);
            const double expected[14] = {expected_centre_x(project.channel, i, j),
                                         expected_centre_y(project.channel, i, j),
                                         bed,
                                         xvel[i][j][2],
                                         yvel[i][j][2],
                                         zvel[i][j][2],
                                         pressure[i][j][2],
                                         kinen[i][j][2],
                                         epsilon[i][j][2],
                                         conc[0][i][j][2],
                                         surface,
                                         surface - bed,
                                         -EROSION,
                                         roughness[i][j]};
            for (int n = 0; n < 14; n++) {
                EXPECT_NEAR(numbers[n], expected[n], 2 * PRINTED_FIXED)
                    << "column " << n << " of " << where(i, j, 2);
            }
            if (c.bedload > 0) {
                EXPECT_NEAR(numbers[14], xvel[i][j][1], PRINTED_FIXED);
                EXPECT_NEAR(numbers[15], yvel[i][j][1], PRINTED_FIXED);
            }
            if (c.sizes > 1) {
                EXPECT_NEAR(numbers.back(), 0.0019, PRINTED_FIXED);
            }
        }
    }
    EXPECT_EQ(get_statustext(), "have written Tecplot 2D file  ");
}

INSTANTIATE_TEST_SUITE_P(TecplotFiles, TecplotPlan,
                         ::testing::Values(PlanCase{0, 1, ""},
                                           PlanCase{1, 1, ",\"US_bed\",\"VS_bed\""},
                                           PlanCase{0, 2, ",\"D50\""},
                                           PlanCase{1, 2, ",\"US_bed\",\"VS_bed\",\"D50\""}));

// A file that cannot be created ends the process with its message (the numbered names with
// that of the family's plain name), and leaves no temporary file.
TEST(TecplotFiles, FilesThatCannotBeCreatedEndTheProcess) {
    const struct {
        const char* name;
        std::function<void()> write;
        const char* message;
    } files[] = {
        {"tecplot", [] { writeres_tecplot(); }, "cannot open file 'tecplot' "},
        {"tecplot3.dat", [] { writeres_tecplot3("tecplot3.dat"); },
         "cannot open file 'tecplot3.dat' "},
        {"tec3_00002.dat", [] { writeres_tecplot3("tec3_00002.dat"); },
         "cannot open file 'tecplot3.dat' "},
        {"tecplot2.dat", [] { writeres_tecplot2("tecplot2.dat"); },
         "cannot open file 'tecplot2.dat' "},
        {"tec2_00000.dat", [] { writeres_tecplot2("tec2_00000.dat"); },
         "cannot open file 'tecplot2.dat' "},
    };
    for (const auto& f : files) {
        expect_uncreatable_file_ends_the_process(f.name, f.write, f.message);
    }
}

// A write that fails part-way (the disk full) is not reported as written: the process ends with
// the file's message and the previous file stays as it was.
TEST(TecplotFiles, WriteThatFailsPartWayKeepsThePreviousFile) {
    ExchangeProject project;
    ASSERT_TRUE(build_filled(project));
    write_file("tecplot3.dat", "previous");
    resultformat = 8;
    EXPECT_EXIT(
        {
            std::signal(SIGXFSZ, SIG_IGN);
            rlimit limit{};
            limit.rlim_cur = limit.rlim_max = 2000; // bytes: less than the file
            setrlimit(RLIMIT_FSIZE, &limit);
            writeres_tecplot3("tecplot3.dat");
        },
        ::testing::ExitedWithCode(shell_status(ExitStatus::file_access)),
        "cannot open file 'tecplot3.dat' ");
    EXPECT_EQ(read_file("tecplot3.dat"), "previous");
    EXPECT_EQ(directory_entries(), (std::vector<std::string>{"boogie", "tecplot3.dat"}));
}
