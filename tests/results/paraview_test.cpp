// The legacy VTK files, read back as text: the structured grid of points on the cell centres
// (points on the outline, the bed and the water surface at the edges), the hexahedra that the
// point order implies, the scalar blocks of the output variables and the velocity vectors, the
// menu file's pressure, k and epsilon, and files that cannot be created.
#include "common/arrays.h"
#include "common/control.h"
#include "common/grid.h"
#include "common/runstate.h"
#include "exchange_support.h"
#include "results/results.h"
#include "support/project.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace {
using Point = std::array<double, 3>;

// A data block of the file: its header line, its rows and every number of them in order.
struct DataBlock {
    std::string header;
    std::string name; // the data name: between the keyword and " float"
    std::vector<std::string> rows;
    std::vector<double> values;
};

struct VtkFile {
    std::vector<std::string> lines;
    int dims[3] = {0, 0, 0};
    std::vector<Point> points;
    std::string afterpoints; // the line after the points: empty
    std::string pointdata;   // the POINT_DATA line
    std::vector<DataBlock> blocks;
};

// Reads a legacy VTK structured grid in ASCII: header, points, then SCALARS blocks (values in
// rows until every point has one) and VECTORS blocks (one line a point).
VtkFile parse_vtk(const std::string& text) {
    VtkFile file;
    file.lines = lines_of(text);
    const std::vector<std::string>& lines = file.lines;
    EXPECT_GE(lines.size(), 7u);
    if (lines.size() < 7) {
        return file;
    }
    EXPECT_EQ(std::sscanf(lines[4].c_str(), "DIMENSIONS %d %d %d", &file.dims[0], &file.dims[1],
                          &file.dims[2]),
              3);
    int count = 0;
    EXPECT_EQ(std::sscanf(lines[5].c_str(), "POINTS %d double", &count), 1);
    std::size_t at = 6;
    for (int n = 0; n < count && at < lines.size(); n++, at++) {
        std::vector<double> xyz = numbers_of(lines[at]);
        EXPECT_EQ(xyz.size(), 3u) << lines[at];
        xyz.resize(3);
        file.points.push_back({xyz[0], xyz[1], xyz[2]});
    }
    if (at + 1 >= lines.size()) {
        ADD_FAILURE() << "the file ends within the points";
        return file;
    }
    file.afterpoints = lines[at++];
    file.pointdata = lines[at++];
    while (at < lines.size()) {
        if (lines[at].empty()) {
            at++;
            continue;
        }
        DataBlock block;
        block.header = lines[at++];
        const bool scalars = block.header.rfind("SCALARS ", 0) == 0;
        const std::size_t start = block.header.find(' ') + 1;
        block.name = block.header.substr(start, block.header.rfind(" float") - start);
        if (scalars) {
            EXPECT_EQ(lines[at++], "LOOKUP_TABLE default");
        }
        const std::size_t wanted = (scalars ? 1u : 3u) * count;
        while (block.values.size() < wanted && at < lines.size()) {
            block.rows.push_back(lines[at]);
            for (double value : numbers_of(lines[at++])) {
                block.values.push_back(value);
            }
        }
        EXPECT_EQ(block.values.size(), wanted) << block.header;
        file.blocks.push_back(block);
    }
    return file;
}

// Index of point (i, j, k) of the structured grid: i fastest, then j, then the layer.
int point_index(int i, int j, int k) {
    return (i - 1) + (xnumber + 1) * ((j - 1) + (ynumber + 1) * (k - 1));
}

void expect_point(const Point& read, double x, double y, double z, const std::string& what) {
    EXPECT_NEAR(read[0], x, PRINTED_FIXED) << what;
    EXPECT_NEAR(read[1], y, PRINTED_FIXED) << what;
    EXPECT_NEAR(read[2], z, PRINTED_FIXED) << what;
}

double horizontal_speed(int i, int j, int k) {
    return std::hypot(xvel[i][j][k], yvel[i][j][k]);
}

void expect_header(const VtkFile& file, int layers) {
    const int points = (xnumber + 1) * (ynumber + 1) * layers;
    ASSERT_GE(file.lines.size(), 6u);
    EXPECT_EQ(file.lines[0], "# vtk DataFile Version 2.0");
    EXPECT_EQ(file.lines[1], "NORUK 1 Weir reach  ");
    EXPECT_EQ(file.lines[2], "ASCII");
    EXPECT_EQ(file.lines[3], "DATASET STRUCTURED_GRID");
    EXPECT_EQ(file.lines[4], "DIMENSIONS " + std::to_string(xnumber + 1) + " " +
                                 std::to_string(ynumber + 1) + " " + std::to_string(layers));
    EXPECT_EQ(file.lines[5], "POINTS " + std::to_string(points) + " double");
    EXPECT_EQ(file.points.size(), static_cast<std::size_t>(points));
    EXPECT_EQ(file.afterpoints, "");
    EXPECT_EQ(file.pointdata, "POINT_DATA " + std::to_string(points));
}

// Every point of a three-dimensional file on the centre of its grid cell: the boundary columns
// on the outline of the grid, the first layer on the bed, the last on the water surface.
void expect_cell_centre_points(const Channel& channel, const VtkFile& file) {
    for (int k = 1; k <= znumber + 1; k++) {
        for (int j = 1; j <= ynumber + 1; j++) {
            for (int i = 1; i <= xnumber + 1; i++) {
                expect_point(file.points[point_index(i, j, k)], expected_centre_x(channel, i, j),
                             expected_centre_y(channel, i, j),
                             expected_node_level(channel, i, j, k), where(i, j, k));
            }
        }
    }
}

// The hexahedra of a structured grid are implied by the point order: cell (a, b, c) has the
// points (a..a+1, b..b+1, c..c+1). Each must be a proper cell, its edges along i, j and k
// right-handed with positive volume, and there is one per cell of the grid's node lattice.
void expect_proper_hexahedra(const VtkFile& file) {
    int cells = 0;
    for (int c = 1; c < file.dims[2]; c++) {
        for (int b = 1; b < file.dims[1]; b++) {
            for (int a = 1; a < file.dims[0]; a++) {
                const Point& origin = file.points[point_index(a, b, c)];
                const Point& alongi = file.points[point_index(a + 1, b, c)];
                const Point& alongj = file.points[point_index(a, b + 1, c)];
                const Point& alongk = file.points[point_index(a, b, c + 1)];
                double e[3][3];
                for (int n = 0; n < 3; n++) {
                    e[0][n] = alongi[n] - origin[n];
                    e[1][n] = alongj[n] - origin[n];
                    e[2][n] = alongk[n] - origin[n];
                }
                const double volume = e[0][0] * (e[1][1] * e[2][2] - e[1][2] * e[2][1]) -
                                      e[0][1] * (e[1][0] * e[2][2] - e[1][2] * e[2][0]) +
                                      e[0][2] * (e[1][0] * e[2][1] - e[1][1] * e[2][0]);
                EXPECT_GT(volume, 0.0) << "hexahedron " << where(a, b, c);
                cells++;
            }
        }
    }
    EXPECT_EQ(cells, (file.dims[0] - 1) * (file.dims[1] - 1) * (file.dims[2] - 1));
}

const DataBlock* find_block(const VtkFile& file, const std::string& header) {
    for (const DataBlock& block : file.blocks) {
        if (block.header == header) {
            return &block;
        }
    }
    ADD_FAILURE() << "no block " << header;
    return nullptr;
}

} // namespace

// ParaView3.vtk: the grid of cell centres with the output variables and the velocities; the
// top layer shows the top cell's values, and its vectors come from the cell above the surface
// under a closed lid.
TEST(ParaviewFiles, ThreeDimensionalFileOnTheCellCentres) {
    for (int lid : {1, 0}) {
        SCOPED_TRACE("K 2 second value " + std::to_string(lid));
        ExchangeProject project;
        ASSERT_TRUE(build_filled(project));
        koordinaformat = lid;
        PlotpointNo = 2;
        Plotpoint[0] = {3, 0, 'u'};
        Plotpoint[1] = {2, 1, 'c'};
        plotsize = 0;
        writeres_paraview3("ParaView3.vtk");

        const VtkFile file = parse_vtk(read_file("ParaView3.vtk"));
        expect_header(file, znumber + 1);
        ASSERT_EQ(file.points.size(), 125u); // 5 x 5 x 5 for a 4 x 4 x 4 grid
        expect_cell_centre_points(project.channel, file);
        expect_proper_hexahedra(file);

        ASSERT_EQ(file.blocks.size(), 3u);
        EXPECT_EQ(file.blocks[0].header, "SCALARS Horiz_velocity float");
        EXPECT_EQ(file.blocks[1].header, "SCALARS Sediment_conc_lev_2_size_1 float");
        EXPECT_EQ(file.blocks[2].header, "VECTORS Velocities float");
        const int top = lid == 1 ? znumber : znumber + 1;
        for (int block = 0; block < 2; block++) {
            EXPECT_EQ(file.blocks[block].rows.size(), 25u); // one per j and layer
            for (const std::string& row : file.blocks[block].rows) {
                EXPECT_EQ(numbers_of(row).size(), 5u);
            }
        }
        for (int k = 1; k <= znumber + 1; k++) {
            for (int j = 1; j <= ynumber + 1; j++) {
                for (int i = 1; i <= xnumber + 1; i++) {
                    const int n = point_index(i, j, k);
                    const int level = std::min(k, znumber);
                    expect_general(file.blocks[0].values[n], horizontal_speed(i, j, level),
                                   "speed at " + where(i, j, k));
                    expect_general(file.blocks[1].values[n], conc[1][i][j][level],
                                   "concentration at " + where(i, j, k));
                    const int vk = k == znumber + 1 ? top : k;
                    const double* vector = &file.blocks[2].values[3 * n];
                    EXPECT_NEAR(vector[0], xvel[i][j][vk], PRINTED_FIXED) << where(i, j, k);
                    EXPECT_NEAR(vector[1], yvel[i][j][vk], PRINTED_FIXED) << where(i, j, k);
                    EXPECT_NEAR(vector[2], zvel[i][j][vk], PRINTED_FIXED) << where(i, j, k);
                }
            }
        }
        EXPECT_EQ(get_statustext(), "have written ParaView 3D file  ");
        EXPECT_EQ(plotsize, 1); // the size of the last output variable
    }
}

// ParaView2.vtk: a bed layer with the bed cell's velocities and the values of level 1, and a
// surface layer with the top cell's.
TEST(ParaviewFiles, TwoLayerFileOfBedAndSurface) {
    ExchangeProject project;
    ASSERT_TRUE(build_filled(project));
    PlotpointNo = 1;
    Plotpoint[0] = {4, 0, 'p'};
    writeres_paraview2("ParaView2.vtk");

    const VtkFile file = parse_vtk(read_file("ParaView2.vtk"));
    expect_header(file, 2);
    ASSERT_EQ(file.points.size(), 50u);
    expect_proper_hexahedra(file);
    ASSERT_EQ(file.blocks.size(), 2u);
    EXPECT_EQ(file.blocks[0].header, "SCALARS Pressure_4 float");
    EXPECT_EQ(file.blocks[0].rows.size(), 10u);
    const int gridline[2] = {1, znumber};
    const int valuelevel[2] = {1, znumber};
    const int velocitylevel[2] = {2, znumber};
    for (int layer = 0; layer < 2; layer++) {
        for (int j = 1; j <= ynumber + 1; j++) {
            for (int i = 1; i <= xnumber + 1; i++) {
                const int n = point_index(i, j, layer + 1);
                expect_point(file.points[n], expected_centre_x(project.channel, i, j),
                             expected_centre_y(project.channel, i, j),
                             expected_level(project.channel, i, j, gridline[layer]),
                             where(i, j, layer + 1));
                expect_general(file.blocks[0].values[n], pressure[i][j][valuelevel[layer]],
                               "pressure at " + where(i, j, layer + 1));
                EXPECT_NEAR(file.blocks[1].values[3 * n], xvel[i][j][velocitylevel[layer]],
                            PRINTED_FIXED);
            }
        }
    }
    EXPECT_EQ(get_statustext(), "have written ParaView 2D file  ");
}

// Without output variables the velocity block follows the point data after one empty line.
TEST(ParaviewFiles, WithoutOutputVariablesOnlyTheVelocitiesFollow) {
    ExchangeProject project;
    ASSERT_TRUE(build_filled(project));
    PlotpointNo = 0;
    plotsize = 3;
    writeres_paraview3("ParaView3.vtk");
    const VtkFile file = parse_vtk(read_file("ParaView3.vtk"));
    const std::size_t pointdata = 6 + file.points.size() + 1;
    ASSERT_GT(file.lines.size(), pointdata + 2);
    EXPECT_EQ(file.lines[pointdata + 1], "");
    EXPECT_EQ(file.lines[pointdata + 2], "VECTORS Velocities float");
    EXPECT_EQ(file.lines.size(), pointdata + 3 + file.points.size());
    EXPECT_EQ(plotsize, 3);
}

// The data name of every letter; the level shows in the name, the size only in that of f (and
// of c, after its level). Letters without a value write zeros.
TEST(ParaviewFiles, ScalarNamesOfTheLetters) {
    const struct {
        char letter;
        int level;
        int size;
        const char* name;
        bool zeros;
    } letters[] = {
        {'z', 2, 0, "Bed_level", false},
        {'y', 2, 0, "Depth", false},
        {'x', 2, 0, "Temperature_gradient", true},
        {'w', 3, 0, "Uz_3", false},
        {'v', 2, 0, "Water_level", false},
        {'u', 2, 0, "Horiz_velocity", false},
        {'V', 2, 0, "Horiz_velocity", true},
        {'t', 2, 0, "Sediment_thickness", false},
        {'s', 2, 0, "Bed_movement", true}, // the bed has not moved
        {'r', 2, 0, "Roughness", false},
        {'q', 3, 1, "Water_Quality_3_component_1", false},
        {'p', 4, 0, "Pressure_4", false},
        {'m', 2, 0, "Bed_shear", false},
        {'l', 2, 0, "Bed_sediment_thickness", true},
        {'k', 2, 0, "Turbulent_k_2", false},
        {'i', 2, 0, "No_cells_vertical_direction", true},
        {'h', 2, 0, "Roughness/Depth", false},
        {'f', 3, 1, "Bed_sediment_fraction_size_1", false},
        {'e', 2, 0, "Epsilon", false},
        {'d', 1, 0, "Eddy-viscosity_1", false},
        {'c', 3, 1, "Sediment_conc_lev_3_size_1", false},
        {'b', 2, 0, "Bed_form_height", false},
        {'a', 2, 0, "D50", false},
        {'W', 2, 0, "Residual_vertical_velocity_2", true},
        {'H', 2, 0, "Residual_horizontal_velocity_2", true},
        {'R', 2, 0, "Residual_pressure_2", true},
        {'P', 2, 0, "Porosity_2", true}, // no porous layers in this run
        {'L', 2, 0, "Top_sediment_layer_thickness", true},
        {'K', 4, 0, "Residual_k_4", true},
        {'F', 2, 0, "Froude_number", false},
        {'E', 4, 0, "Residual_epsilon_4", true},
        {'D', 2, 0, "Depth-averaged_velocity", false},
        {'A', 2, 0, "D90", true},
        {'j', 2, 1, "Error", false},
        {'I', 2, 0, "Error", false},
        {'J', 2, 0, "Error", false},
        {'Q', 2, 0, "Error", true},
    };
    ExchangeProject project;
    project.channel.parameters = [] { nwq = 2; };
    ASSERT_TRUE(build_filled(project));
    PlotpointNo = 0;
    for (const auto& l : letters) {
        Plotpoint[PlotpointNo++] = {l.level, l.size, l.letter};
    }
    writeres_paraview3("ParaView3.vtk");
    const VtkFile file = parse_vtk(read_file("ParaView3.vtk"));
    ASSERT_EQ(file.blocks.size(), static_cast<std::size_t>(PlotpointNo) + 1);
    for (int r = 0; r < PlotpointNo; r++) {
        const auto& l = letters[r];
        SCOPED_TRACE(std::string("letter ") + l.letter);
        EXPECT_EQ(file.blocks[r].header, std::string("SCALARS ") + l.name + " float");
        bool allzero = true;
        for (double value : file.blocks[r].values) {
            allzero = allzero && value == 0.0;
        }
        EXPECT_EQ(allzero, l.zeros);
    }
}

// Two water-quality components at one level are two arrays: the name of each carries its
// component, by its Q 0 name where one is given (blanks joined in the one-word VTK name; a
// quote or the VTK reader's escape character % replaced), else by its number, in the VTK and
// the Tecplot files alike. A reader that met one name twice would keep a single array.
TEST(ParaviewFiles, ComponentsAtOneLevelHaveNamesOfTheirOwn) {
    ExchangeProject project;
    project.channel.parameters = [] { nwq = 3; };
    ASSERT_TRUE(build_filled(project));
    std::strcpy(wqname[0], "tracer");
    std::strcpy(wqname[2], "o2\"%");
    PlotpointNo = 3;
    for (int c = 0; c < 3; c++) {
        Plotpoint[c] = {5, c, 'q'};
    }
    writeres_paraview3("ParaView3.vtk");
    const VtkFile file = parse_vtk(read_file("ParaView3.vtk"));
    ASSERT_EQ(file.blocks.size(), 4u);
    EXPECT_EQ(file.blocks[0].header, "SCALARS Water_Quality_5_tracer float");
    EXPECT_EQ(file.blocks[1].header, "SCALARS Water_Quality_5_component_1 float");
    EXPECT_EQ(file.blocks[2].header, "SCALARS Water_Quality_5_o2__ float");
    // Each block holds its own component.
    for (int c = 0; c < 3; c++) {
        EXPECT_NE(file.blocks[c].values, file.blocks[(c + 1) % 3].values) << c;
    }

    resultformat = 8;
    writeres_tecplot3("tecplot3.dat");
    const std::vector<std::string> lines = lines_of(read_file("tecplot3.dat"));
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines[1], "VARIABLES=\"X1\",\"X2\",\"X3\",\"U1\",\"U2\",\"U3\","
                        "\"Water Quality 5 tracer\",\"Water Quality 5 component 1\","
                        "\"Water Quality 5 o2__\"");
}

// ParaView.vtk of the File menu: pressure, k and epsilon in "%lg " rows, then the velocities.
// The pressure of the boundary columns comes from the neighbouring interior column (the j
// rule last, at the top cell on the top layer); k and epsilon of the top layer come from the
// top cell under a free surface and from the cell above it under a closed lid.
TEST(ParaviewFiles, MenuFileWithPressureKAndEpsilon) {
    for (int lid : {1, 0}) {
        SCOPED_TRACE("K 2 second value " + std::to_string(lid));
        ExchangeProject project;
        ASSERT_TRUE(build_filled(project));
        koordinaformat = lid;
        PlotpointNo = 1; // the menu file has no output variables
        Plotpoint[0] = {2, 0, 'u'};
        set_statustext("before");
        writeparaview();

        const VtkFile file = parse_vtk(read_file("ParaView.vtk"));
        expect_header(file, znumber + 1);
        expect_cell_centre_points(project.channel, file);
        const std::size_t pointdata = 6 + file.points.size() + 1;
        ASSERT_GT(file.lines.size(), pointdata + 1);
        EXPECT_EQ(file.lines[pointdata + 1], "SCALARS Pressure float ");
        ASSERT_EQ(file.blocks.size(), 4u);
        const DataBlock* pressures = find_block(file, "SCALARS Pressure float ");
        const DataBlock* kinens = find_block(file, "SCALARS Turb_k float");
        const DataBlock* epsilons = find_block(file, "SCALARS Epsilon float");
        const DataBlock* vectors = find_block(file, "VECTORS Velocities float");
        ASSERT_TRUE(pressures && kinens && epsilons && vectors);
        EXPECT_EQ(pressures->rows.size(), 25u);
        // "%lg " per value: every row ends in a blank.
        char first[64];
        std::snprintf(first, sizeof first, "%lg ", pressure[1][2][1]); // the corner point
        EXPECT_EQ(pressures->rows[0].substr(0, std::strlen(first)), first);
        EXPECT_EQ(pressures->rows[0].back(), ' ');

        const int top = lid == 1 ? znumber : znumber + 1;
        for (int k = 1; k <= znumber + 1; k++) {
            for (int j = 1; j <= ynumber + 1; j++) {
                for (int i = 1; i <= xnumber + 1; i++) {
                    const int n = point_index(i, j, k);
                    const int own = k == znumber + 1 ? top : k;
                    // Boundary columns: the interior neighbour across i at the point's level,
                    // then across j at the top cell on the top layer.
                    const int pi = i == 1 ? 2 : (i == xnumber + 1 ? xnumber : i);
                    const int pj = j == 1 ? 2 : (j == ynumber + 1 ? ynumber : j);
                    double p = pressure[i][j][own];
                    if (pi != i) {
                        p = pressure[pi][j][k];
                    }
                    if (pj != j) {
                        p = pressure[i][pj][std::min(k, znumber)];
                    }
                    expect_general(pressures->values[n], p, "pressure at " + where(i, j, k));
                    expect_general(kinens->values[n], kinen[i][j][own], "k at " + where(i, j, k));
                    expect_general(epsilons->values[n], epsilon[i][j][own],
                                   "epsilon at " + where(i, j, k));
                    EXPECT_NEAR(vectors->values[3 * n + 1], yvel[i][j][own], PRINTED_FIXED);
                }
            }
        }
        // The corner takes the interior row in j of its own i: pressure[1][2][k].
        expect_general(pressures->values[point_index(1, 1, 3)], pressure[1][2][3], "corner");
        EXPECT_EQ(get_statustext(), "before"); // the menu command sets no status line
    }
}

// The menu command before the grid exists writes nothing.
TEST(ParaviewFiles, MenuFileBeforeTheGridWritesNothing) {
    ProjectDir project;
    writeparaview();
    EXPECT_FALSE(file_exists("ParaView.vtk"));
}

// A file that cannot be created (its name taken by a directory) ends the process with its
// message; the numbered names of a family use the message of the family's plain name. No
// temporary file is left behind.
TEST(ParaviewFiles, FilesThatCannotBeCreatedEndTheProcess) {
    const struct {
        const char* name;
        std::function<void()> write;
        const char* message;
    } files[] = {
        {"ParaView3.vtk", [] { writeres_paraview3("ParaView3.vtk"); },
         "cannot open file 'ParaView3.vtk' "},
        {"pav3_00000.vtk", [] { writeres_paraview3("pav3_00000.vtk"); },
         "cannot open file 'ParaView3.vtk' "},
        {"ParaView2.vtk", [] { writeres_paraview2("ParaView2.vtk"); },
         "cannot open file 'ParaView2.vtk' "},
        {"pav2_00003.vtk", [] { writeres_paraview2("pav2_00003.vtk"); },
         "cannot open file 'ParaView2.vtk' "},
        {"ParaView.vtk", [] { writeparaview(); }, "cannot open file 'ParaView.vtk' "},
    };
    for (const auto& f : files) {
        expect_uncreatable_file_ends_the_process(f.name, f.write, f.message);
    }
}
