// The Tecplot exports of the plots, read back as text: the block file of the whole grid, the
// slices of the window (cross-section, longitudinal profile, plan) with their distances,
// velocity components, surface row and plotted variable, the view modes without a slice, and
// files that cannot be written. Distances and velocity components are checked against the
// geometry of the channel: a slice's last node lies at the slice's length, and the components
// are the velocity projected on the slice's own direction and its normal.
#include "common/arrays.h"
#include "common/control.h"
#include "common/grid.h"
#include "common/runstate.h"
#include "common/uistate.h"
#include "exchange_support.h"
#include "results/results.h"
#include "support/project.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace {
// Node (a, b) of a point zone of columns + 1 nodes per row.
const std::string& node(const std::vector<std::string>& lines, int columns, int a, int b) {
    return lines.at(3 + (a - 1) + (columns + 1) * (b - 1));
}

// The unit vector from grid line (i1, j1) to (i2, j2) of the channel in plan.
struct Direction {
    double x, y;
};
Direction direction(const Channel& channel, int i1, int j1, int i2, int j2) {
    const double dx = channel_x(channel, i2, j2) - channel_x(channel, i1, j1);
    const double dy = channel_y(channel, i2, j2) - channel_y(channel, i1, j1);
    const double length = std::hypot(dx, dy);
    return {dx / length, dy / length};
}

const char* const SLICE_FILES[] = {"tecplot2.dat", "tecplot4.dat"};

void writefile(const std::string& name) {
    if (name == "tecplot2.dat") {
        writetecplot2();
    } else {
        writetecplot4();
    }
}
} // namespace

// The block file: the grid points as nodes (x and y repeated on every grid level), the six
// flow variables over the interior cells, the nine stress components with a stress model; each
// block a line per run of i and an empty line at its end.
class TecplotBlockFile : public ::testing::TestWithParam<int> {};

TEST_P(TecplotBlockFile, GridPointsAndCellCentredBlocks) {
    const int model = GetParam();
    ExchangeProject project;
    project.channel.parameters = [model] { stressmodel = model; };
    ASSERT_TRUE(build_filled(project));
    writetecplot3();

    const std::vector<std::string> lines = lines_of(read_file("tecplot3.dat"));
    const int variables = model > 0 ? 18 : 9;
    const int nodelines = znumber * ynumber + 1;
    const int celllines = (znumber - 1) * (ynumber - 1) + 1;
    ASSERT_EQ(lines.size(), 5u + 3 * nodelines + (variables - 3) * celllines);
    EXPECT_EQ(lines[0], "TITLE = \"Weir reach \"");
    EXPECT_EQ(lines[1], std::string("VARIABLES=\"X\",\"Y\",\"Z\",\"U\",\"V\",\"W\",\"P\","
                                    "\"turb.kin.energy\",\"epsilon\"") +
                            (model > 0 ? ",\"s11\",\"s12\",\"s13\",\"s21\",\"s22\",\"s23\","
                                         "\"s31\",\"s32\",\"s33\""
                                       : ""));
    EXPECT_EQ(lines[2], "ZONE I=4,J=4,K=4");
    EXPECT_EQ(lines[3], "DATAPACKING = BLOCK");
    EXPECT_EQ(lines[4], model > 0 ? "VARLOCATION = ([4,5,6,7,8,9,10,11,12,13,14,15,16,17,18]= "
                                    "CELLCENTERED)"
                                  : "VARLOCATION = ([4,5,6,7,8,9]= CELLCENTERED)");

    std::size_t line = 5;
    const std::function<double(int, int, int)> nodes[3] = {
        [&](int i, int j, int) { return channel_x(project.channel, i, j); },
        [&](int i, int j, int) { return channel_y(project.channel, i, j); },
        [](int i, int j, int k) { return zc[i][j][k]; }};
    for (int b = 0; b < 3; b++) {
        for (int k = 1; k <= znumber; k++) {
            for (int j = 1; j <= ynumber; j++, line++) {
                EXPECT_EQ(lines[line].back(), ' ');
                const std::vector<double> numbers = numbers_of(lines[line]);
                ASSERT_EQ(numbers.size(), static_cast<std::size_t>(xnumber)) << lines[line];
                for (int i = 1; i <= xnumber; i++) {
                    EXPECT_NEAR(numbers[i - 1], nodes[b](i, j, k), PRINTED_FIXED)
                        << "node block " << b << where(i, j, k);
                }
            }
        }
        EXPECT_EQ(lines[line++], "") << "end of node block " << b;
    }
    std::vector<double***> cells = {xvel, yvel, zvel, pressure, kinen, epsilon};
    for (int c = 0; model > 0 && c < 9; c++) {
        cells.push_back(stresscomp[c]);
    }
    for (std::size_t b = 0; b < cells.size(); b++) {
        for (int k = 2; k <= znumber; k++) {
            for (int j = 2; j <= ynumber; j++, line++) {
                const std::vector<double> numbers = numbers_of(lines[line]);
                ASSERT_EQ(numbers.size(), static_cast<std::size_t>(xnumber - 1)) << lines[line];
                for (int i = 2; i <= xnumber; i++) {
                    EXPECT_NEAR(numbers[i - 2], cells[b][i][j][k], PRINTED_FIXED)
                        << "cell block " << b << where(i, j, k);
                }
            }
        }
        EXPECT_EQ(lines[line++], "") << "end of cell block " << b;
    }
}

INSTANTIATE_TEST_SUITE_P(TecplotPlots, TecplotBlockFile, ::testing::Values(0, 1));

// A cross-section of the skewed channel: the nodes run across the section (j) in each row and
// the rows from the bed up (k). The distance runs from 0 over the cell centres to the length
// of the section; U_n is the flow through the section and U_p the flow along it.
TEST(TecplotPlots, CrossSectionSlice) {
    ExchangeProject project;
    project.channel.parameters = [] { koordinaformat = 0; };
    ASSERT_TRUE(build_filled(project));
    plotmode = PLOT_CROSSSECTION;
    plotsection = 3;
    plotvar = 'u';
    const int s = plotsection;
    const Direction along = direction(project.channel, s, 1, s, ynumber);
    // The section's grid lines follow the sloping bed: its length is that of the sloping line.
    const double sectionlength = std::hypot(
        std::hypot(channel_x(project.channel, s, ynumber) - channel_x(project.channel, s, 1),
                   channel_y(project.channel, s, ynumber) - channel_y(project.channel, s, 1)),
        channel_bed(project.channel, s, ynumber) - channel_bed(project.channel, s, 1));

    for (const std::string name : SLICE_FILES) {
        SCOPED_TRACE(name);
        const bool coordinates = name == "tecplot4.dat";
        writefile(name);
        const std::vector<std::string> lines = lines_of(read_file(name));
        ASSERT_EQ(lines.size(), 3u + 25u);
        EXPECT_EQ(lines[0], "TITLE = \"CS-3_Weir reach \"");
        EXPECT_EQ(lines[1], std::string(coordinates ? "VARIABLES=\"X\",\"Y\",\"Z\""
                                                    : "VARIABLES=\"Y\",\"Z\"") +
                                ",\"U_n\",\"U_p\",\"U_v\",\"U_x\",\"U_y\",\"P\","
                                "\"turb.kin.energy\",\"epsilon\",\"u\"");
        EXPECT_EQ(lines[2], "ZONE I=5,J=5,F=POINT");
        const std::size_t first = coordinates ? 2 : 1; // the level's column
        for (int k = 1; k <= znumber + 1; k++) {
            double distance = 0.0; // sum of the full cell widths passed, m
            for (int j = 1; j <= ynumber + 1; j++) {
                const std::vector<double> numbers = numbers_of(node(lines, ynumber, j, k));
                ASSERT_EQ(numbers.size(), first + 10);
                if (coordinates) {
                    EXPECT_NEAR(numbers[0], expected_centre_x(project.channel, s, j),
                                PRINTED_FIXED);
                    EXPECT_NEAR(numbers[1], expected_centre_y(project.channel, s, j),
                                PRINTED_FIXED);
                } else if (j == 1) {
                    EXPECT_EQ(numbers[0], 0.0);
                } else if (j <= ynumber) {
                    const double half = halfdy[s][j][znumber];
                    EXPECT_NEAR(numbers[0], distance + half, PRINTED_FIXED) << where(s, j, k);
                    distance += 2.0 * half;
                } else {
                    EXPECT_NEAR(numbers[0], distance, PRINTED_FIXED);
                    EXPECT_NEAR(numbers[0], sectionlength, 2 * PRINTED_FIXED);
                }
                EXPECT_NEAR(numbers[first], expected_node_level(project.channel, s, j, k),
                            PRINTED_FIXED)
                    << where(s, j, k);
                const double u = xvel[s][j][k];
                const double v = yvel[s][j][k];
                // The normal of the section points downstream, to its right; the boundary
                // nodes at the ends of the section take the direction of the cell beside them.
                EXPECT_NEAR(numbers[first + 1], u * along.y - v * along.x, PRINTED_FIXED)
                    << where(s, j, k);
                EXPECT_NEAR(numbers[first + 2], u * along.x + v * along.y, PRINTED_FIXED)
                    << where(s, j, k);
                const double rest[7] = {
                    zvel[s][j][k],   u, v, pressure[s][j][k], kinen[s][j][k], epsilon[s][j][k],
                    std::hypot(u, v)};
                for (int c = 0; c < 7; c++) {
                    EXPECT_NEAR(numbers[first + 3 + c], rest[c], PRINTED_FIXED)
                        << "column " << first + 3 + c << where(s, j, k);
                }
            }
        }
    }
}

// A longitudinal profile of the sloping channel: the distance runs along the sloping grid line
// to its length, U_p is the flow along the profile and U_n the flow to its right; the
// horizontal diffusivity of the profile is the eddy viscosity of the turbulence model.
TEST(TecplotPlots, LongitudinalProfileSlice) {
    ExchangeProject project;
    ASSERT_TRUE(build_filled(project));
    plotmode = PLOT_LONGITUDINAL;
    plotprofile = 2;
    plotvar = 'd';
    const int p = plotprofile;
    const Direction along = direction(project.channel, 1, p, xnumber, p);
    const double plan =
        std::hypot(channel_x(project.channel, xnumber, p) - channel_x(project.channel, 1, p),
                   channel_y(project.channel, xnumber, p) - channel_y(project.channel, 1, p));
    const double fall =
        channel_bed(project.channel, 1, p) - channel_bed(project.channel, xnumber, p);
    ASSERT_GT(fall, 0.0);

    writetecplot2();
    const std::vector<std::string> lines = lines_of(read_file("tecplot2.dat"));
    ASSERT_EQ(lines.size(), 3u + 25u);
    EXPECT_EQ(lines[0], "TITLE = \"LP-2_Weir reach \"");
    EXPECT_EQ(lines[1], "VARIABLES=\"Y\",\"Z\",\"U_n\",\"U_p\",\"U_v\",\"U_x\",\"U_y\",\"P\","
                        "\"turb.kin.energy\",\"epsilon\",\"d\"");
    EXPECT_EQ(lines[2], "ZONE I=5,J=5,F=POINT");
    for (int k = 1; k <= znumber; k++) {
        for (int i = 1; i <= xnumber + 1; i++) {
            const std::vector<double> numbers = numbers_of(node(lines, xnumber, i, k));
            ASSERT_EQ(numbers.size(), 11u);
            if (i == xnumber + 1) {
                // The length of the sloping line at the top of the profile.
                EXPECT_NEAR(numbers[0], std::hypot(plan, fall), 4 * PRINTED_FIXED);
            }
            EXPECT_NEAR(numbers[1], expected_node_level(project.channel, i, p, k), PRINTED_FIXED);
            // Also the inflow and outflow nodes: their ghost cells carry the flow through the
            // ends of the channel, along the profile.
            const double u = xvel[i][p][k];
            const double v = yvel[i][p][k];
            EXPECT_NEAR(numbers[2], u * along.y - v * along.x, PRINTED_FIXED) << where(i, p, k);
            EXPECT_NEAR(numbers[3], u * along.x + v * along.y, PRINTED_FIXED) << where(i, p, k);
            EXPECT_NEAR(numbers[10], turbvisc[i][p][k], PRINTED_FIXED) << where(i, p, k);
        }
    }
}

// The surface row of a vertical slice: under a free surface (K 2 second value 1) it shows the
// top cell's flow, with k only where the surface wall law keeps one (F 185 = 10); under a lid
// (0) the boundary cell's own values. The bottom row is always the cell below the bed.
TEST(TecplotPlots, SurfaceAndBedRowsOfASlice) {
    const struct {
        int format;
        int option;
        bool topcell;
        bool topk;
    } cases[] = {{1, 0, true, false}, {1, 10, true, true}, {0, 0, false, false}};
    ExchangeProject project;
    ASSERT_TRUE(build_filled(project));
    plotmode = PLOT_CROSSSECTION;
    plotsection = 2;
    plotvar = 'k';
    const int s = plotsection;
    const int top = znumber + 1;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.format * 100 + c.option);
        koordinaformat = c.format;
        F185option = c.option;
        writetecplot4();
        const std::vector<std::string> lines = lines_of(read_file("tecplot4.dat"));
        for (int j = 1; j <= ynumber + 1; j++) {
            const std::vector<double> surface = numbers_of(node(lines, ynumber, j, top));
            ASSERT_EQ(surface.size(), 12u);
            const int flow = c.topcell ? znumber : top;
            EXPECT_NEAR(surface[5], zvel[s][j][flow], PRINTED_FIXED);
            EXPECT_NEAR(surface[6], xvel[s][j][flow], PRINTED_FIXED);
            EXPECT_NEAR(surface[7], yvel[s][j][flow], PRINTED_FIXED);
            EXPECT_NEAR(surface[8], pressure[s][j][flow], PRINTED_FIXED);
            EXPECT_NEAR(surface[9], c.topcell && !c.topk ? 0.0 : kinen[s][j][flow], PRINTED_FIXED);
            EXPECT_NEAR(surface[10], epsilon[s][j][flow], PRINTED_FIXED);
            // The plotted variable is the surface row's own.
            EXPECT_NEAR(surface[11], kinen[s][j][top], PRINTED_FIXED);

            const std::vector<double> bed = numbers_of(node(lines, ynumber, j, 1));
            EXPECT_NEAR(bed[2], expected_level(project.channel, s, j, 1), PRINTED_FIXED);
            EXPECT_NEAR(bed[6], xvel[s][j][1], PRINTED_FIXED);
            EXPECT_NEAR(bed[9], kinen[s][j][1], PRINTED_FIXED);
        }
    }
}

// The plan at a level: the column centres and the level of the node layer, the flow of the
// level's cells, the bed-load directions in tecplot2.dat only, and the plotted variable: here
// the secondary current angle, 0 where bed and surface flow are parallel or opposite, 90
// degrees where the surface flow is turned a right angle anticlockwise.
TEST(TecplotPlots, PlanSliceAtALevel) {
    ExchangeProject project;
    project.channel.parameters = [] { bedloadvectors = 1; };
    ASSERT_TRUE(build_filled(project));
    plotmode = PLOT_MAP;
    plotlevel = 3;
    plotvar = 'C';
    const struct {
        int i;
        double topu, topv; // surface velocity; the bed velocity is (1, 0)
        double angle;      // degrees
    } columns[] = {{2, 2.0, 0.0, 0.0}, {3, -1.0, 0.0, 0.0}, {4, 0.0, 0.5, 90.0}};
    for (const auto& c : columns) {
        for (int j = 1; j <= ynumber + 1; j++) {
            xvel[c.i][j][2] = 1.0;
            yvel[c.i][j][2] = 0.0;
            xvel[c.i][j][znumber] = c.topu;
            yvel[c.i][j][znumber] = c.topv;
        }
    }
    for (const std::string name : SLICE_FILES) {
        SCOPED_TRACE(name);
        const bool coordinates = name == "tecplot4.dat";
        writefile(name);
        const std::vector<std::string> lines = lines_of(read_file(name));
        ASSERT_EQ(lines.size(), 3u + 25u);
        EXPECT_EQ(lines[0], "TITLE = \"PLAN-3_Weir reach \"");
        EXPECT_EQ(lines[1], coordinates
                                ? "VARIABLES=\"X\",\"Y\",\"Z\",\"Ux\",\"Uy\",\"Uz\",\"P\","
                                  "\"turb.kin.energy\",\"epsilon\",\"C\""
                                : "VARIABLES=\"X1\",\"X2\",\"X3\",\"Ux\",\"Uy\",\"Uz\",\"P\","
                                  "\"turb.kin.energy\",\"epsilon\",\"US_bed\",\"VS_bed\",\"C\"");
        EXPECT_EQ(lines[2], "ZONE I=5,J=5,F=POINT");
        for (int j = 1; j <= ynumber + 1; j++) {
            for (int i = 1; i <= xnumber + 1; i++) {
                const std::vector<double> numbers = numbers_of(node(lines, xnumber, i, j));
                ASSERT_EQ(numbers.size(), coordinates ? 10u : 12u);
                const int l = plotlevel;
                const double expected[9] = {expected_centre_x(project.channel, i, j),
                                            expected_centre_y(project.channel, i, j),
                                            expected_node_level(project.channel, i, j, l),
                                            xvel[i][j][l],
                                            yvel[i][j][l],
                                            zvel[i][j][l],
                                            pressure[i][j][l],
                                            kinen[i][j][l],
                                            epsilon[i][j][l]};
                for (int n = 0; n < 9; n++) {
                    EXPECT_NEAR(numbers[n], expected[n], PRINTED_FIXED)
                        << "column " << n << where(i, j, l);
                }
                if (!coordinates) {
                    EXPECT_NEAR(numbers[9], xvel[i][j][1], PRINTED_FIXED);
                    EXPECT_NEAR(numbers[10], yvel[i][j][1], PRINTED_FIXED);
                }
            }
            for (const auto& c : columns) {
                // The program's degrees per radian are slightly above 180/pi.
                EXPECT_NEAR(numbers_of(node(lines, xnumber, c.i, j)).back(), c.angle, 0.01)
                    << "column " << c.i;
            }
        }
    }
}

// The plotted variable by the letter table: plan-only letters write 0 in the vertical slices,
// the grid letter 'g' writes 0 everywhere and names its column g, the title carries the level.
TEST(TecplotPlots, PlottedVariableOfTheSlices) {
    ExchangeProject project;
    ASSERT_TRUE(build_filled(project));
    const int i = 3;
    const int j = 3;
    eddyvisc[i][j][znumber + 1] = 2.5;
    const struct {
        int mode;
        char letter;
        int a, b; // node
        double value;
    } cases[] = {
        {PLOT_MAP, 'z', i, j, zc[i][j][0]},
        {PLOT_CROSSSECTION, 'z', j, 2, 0.0},
        {PLOT_LONGITUDINAL, 'm', i, 2, 0.0},
        {PLOT_MAP, 'd', i, j, 0.0025}, // at the surface level: 2.5 kg/(m s) as m2/s
        {PLOT_CROSSSECTION, 'w', j, 3, zvel[i][j][3]},
        {PLOT_MAP, 'g', i, j, 0.0},
        {PLOT_LONGITUDINAL, 'g', i, 3, 0.0},
    };
    plotsection = i;
    plotprofile = j;
    plotlevel = znumber + 1;
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(1, c.letter) + " in mode " + std::to_string(c.mode));
        plotmode = c.mode;
        plotvar = c.letter;
        writetecplot4();
        const std::vector<std::string> lines = lines_of(read_file("tecplot4.dat"));
        const int columns = c.mode == PLOT_CROSSSECTION ? ynumber : xnumber;
        EXPECT_EQ(lines[1].substr(lines[1].size() - 4), std::string(",\"") + c.letter + "\"");
        EXPECT_NEAR(numbers_of(node(lines, columns, c.a, c.b)).back(), c.value, PRINTED_FIXED);
        if (c.mode == PLOT_MAP) {
            EXPECT_EQ(lines[0], "TITLE = \"PLAN-5_Weir reach \"");
        }
    }
}

// A plan at level 0, where a depth-averaged run keeps its values: the nodes stand at mid-depth
// of their columns (no grid line lies below the bed to take a cell centre from) and carry the
// depth-averaged values of level 0. Level 0 is the depth-averaged flow's after step D (whatever
// F 44), and in a project of the depth-averaged computation (F 44 1) also before any flow has
// been computed, as when the window shows a results file it has read.
TEST(TecplotPlots, PlanOfTheDepthAveragedLevel) {
    ExchangeProject project;
    ASSERT_TRUE(build_filled(project));
    struct Case {
        int twodim, depthaveragedflow;
    };
    for (const Case c : {Case{0, 1}, Case{1, 0}, Case{1, 1}}) {
        SCOPED_TRACE("F 44 " + std::to_string(c.twodim) + ", step D " +
                     std::to_string(c.depthaveragedflow));
        twodim = c.twodim;
        depthaveragedflow = c.depthaveragedflow;
        plotmode = PLOT_MAP;
        plotlevel = 0;
        plotvar = 'w';
        writetecplot4();
        const std::vector<std::string> lines = lines_of(read_file("tecplot4.dat"));
        ASSERT_EQ(lines.size(), 3u + 25u);
        EXPECT_EQ(lines[0], "TITLE = \"PLAN-0_Weir reach \"");
        for (int j = 1; j <= ynumber + 1; j++) {
            for (int i = 1; i <= xnumber + 1; i++) {
                const std::vector<double> numbers = numbers_of(node(lines, xnumber, i, j));
                ASSERT_EQ(numbers.size(), 10u);
                const double middepth = 0.5 * (expected_level(project.channel, i, j, 1) +
                                               expected_level(project.channel, i, j, znumber));
                EXPECT_NEAR(numbers[2], middepth, PRINTED_FIXED) << where(i, j, 0);
                EXPECT_NEAR(numbers[3], xvel[i][j][0], PRINTED_FIXED);
                EXPECT_NEAR(numbers[4], yvel[i][j][0], PRINTED_FIXED);
                EXPECT_NEAR(numbers[5], zvel[i][j][0], PRINTED_FIXED);
                EXPECT_NEAR(numbers[6], pressure[i][j][0], PRINTED_FIXED);
                EXPECT_NEAR(numbers[7], kinen[i][j][0], PRINTED_FIXED);
                EXPECT_NEAR(numbers[8], epsilon[i][j][0], PRINTED_FIXED);
                EXPECT_NEAR(numbers[9], zvel[i][j][0], PRINTED_FIXED);
            }
        }
    }
}

// A plan at level 0 of a three-dimensional run whose level moves by continuity (F 36 1): level
// 0 of w holds the mass defect of each column's top cell (kg/s), no velocity, and the other
// fields hold there what no cell has. The node at mid-depth carries the column's flow: the mean
// of each field over its cells weighted by their heights, here from the grid levels of the
// column's four corners (the layers grow by 1.5 from the bed, so a plain mean or the middle
// cell's value differs). The plotted w of the slice is the column's w, in either file.
TEST(TecplotPlots, PlanOfLevelZeroOfAThreeDimensionalRun) {
    ExchangeProject project;
    ASSERT_TRUE(build_filled(project));
    depthaveragedflow = 0;
    double*** const fields[6] = {xvel, yvel, zvel, pressure, kinen, epsilon};
    for (int i = 0; i <= xnumber + 1; i++) {
        for (int j = 0; j <= ynumber + 1; j++) {
            for (double*** field : fields) {
                field[i][j][0] = 0.0; // no cell's
            }
            zvel[i][j][0] = 250.0 + i - j; // kg/s, the top cell's defect
        }
    }
    plotmode = PLOT_MAP;
    plotlevel = 0;
    plotvar = 'w';
    for (const char* name : SLICE_FILES) {
        writefile(name);
        const std::vector<std::string> lines = lines_of(read_file(name));
        ASSERT_EQ(lines.size(), 3u + 25u) << name;
        for (int j = 2; j <= ynumber; j++) {
            for (int i = 2; i <= xnumber; i++) {
                double depth = 0.0;      // m
                double weighted[6] = {}; // each field times m
                for (int k = 2; k <= znumber; k++) {
                    const double height =
                        0.25 * (zc[i][j][k] - zc[i][j][k - 1] + zc[i - 1][j][k] -
                                zc[i - 1][j][k - 1] + zc[i][j - 1][k] - zc[i][j - 1][k - 1] +
                                zc[i - 1][j - 1][k] - zc[i - 1][j - 1][k - 1]);
                    depth += height;
                    for (int f = 0; f < 6; f++) {
                        weighted[f] += fields[f][i][j][k] * height;
                    }
                }
                const std::vector<double> numbers = numbers_of(node(lines, xnumber, i, j));
                // Ux, Uy, Uz, P, k, epsilon follow the node's position.
                for (int f = 0; f < 6; f++) {
                    EXPECT_NEAR(numbers[3 + f], weighted[f] / depth, PRINTED_FIXED)
                        << "field " << f << " " << name << where(i, j, 0);
                }
                EXPECT_NEAR(numbers.back(), weighted[2] / depth, PRINTED_FIXED)
                    << "plotted w " << name << where(i, j, 0);
            }
        }
    }
}

// The text view, the grid editor and the verify profile show no slice: both files are
// written empty, and nothing is reported.
TEST(TecplotPlots, ViewsWithoutASliceWriteEmptyFiles) {
    ExchangeProject project;
    ASSERT_TRUE(build_filled(project));
    set_statustext("before");
    for (int mode : {PLOT_TEXT, PLOT_GRIDEDITOR, PLOT_VERIFY}) {
        plotmode = mode;
        for (const std::string name : SLICE_FILES) {
            write_file(name, "previous");
            writefile(name);
            EXPECT_TRUE(file_exists(name));
            EXPECT_EQ(read_file(name), "") << name << " in mode " << mode;
        }
    }
    EXPECT_EQ(get_statustext(), "before");
}

// Before the batch driver has built the grid there is nothing to export: no file, a log line.
TEST(TecplotPlots, NothingBeforeTheGridExists) {
    ProjectDir project;
    plotmode = PLOT_MAP;
    writetecplot3();
    writetecplot2();
    writetecplot4();
    EXPECT_FALSE(file_exists("tecplot3.dat"));
    EXPECT_FALSE(file_exists("tecplot2.dat"));
    EXPECT_FALSE(file_exists("tecplot4.dat"));
    EXPECT_TRUE(log_holds("writetecplot2: the grid is not allocated yet"));
}

// A file that cannot be created ends the process with its message and leaves no temporary
// file.
TEST(TecplotPlots, FilesThatCannotBeCreatedEndTheProcess) {
    plotmode = PLOT_MAP;
    const struct {
        const char* name;
        std::function<void()> write;
        const char* message;
    } files[] = {
        {"tecplot3.dat", [] { writetecplot3(); }, "cannot open file 'tecplot3.dat' "},
        {"tecplot2.dat", [] { writetecplot2(); }, "cannot open file 'tecplot2.dat' "},
        {"tecplot4.dat", [] { writetecplot4(); }, "cannot open file 'tecplot4.dat' "},
    };
    for (const auto& f : files) {
        expect_uncreatable_file_ends_the_process(f.name, f.write, f.message);
    }
}
