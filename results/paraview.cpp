// VTK files for outside viewers: legacy VTK text (version 2.0, ASCII) on a structured grid.
//   ParaView3.vtk  (F 48 = 10): the three-dimensional point grid, one scalar block per G 24
//                  output variable, the velocity vectors;
//   ParaView2.vtk  (F 48 = 11): a bed layer and a surface layer of points, the same blocks;
//   ParaView.vtk   (File menu): the three-dimensional point grid with pressure, k, epsilon and
//                  the velocity vectors.
// The points stand on the plan centres of the columns i = 1..xnumber+1, j = 1..ynumber+1, so
// that the boundary cells appear and the outer points lie on the outline of the grid. The
// three-dimensional files have the layers k = 1..znumber+1: the first on the bed (mean of grid
// line 1 over the column's corners), the last on the water surface (grid line znumber), the
// others on the cell centres. Points, values and vectors run i fastest, then j, then k. The
// structured grid itself carries the cells: the hexahedron of points (i..i+1, j..j+1, k..k+1).
#include "results/results.h"

#include "common/arrays.h"
#include "common/control.h"
#include "common/grid.h"
#include "common/log.h"
#include "common/runstate.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

namespace {
// One layer of points of a file.
struct Layer {
    int gridline;      // grid line the points lie on (1 bed, znumber surface); 0: cell centres
    int cell;          // cell level of the layer's own points
    int valuelevel;    // level at which the output variables are evaluated
    int velocitylevel; // level of the velocity vectors (and of k, epsilon in the menu file)
};

// Top of the three-dimensional files: with a free surface (K 2 second value 1) the cell above
// the surface is no part of the flow and the top cell's values hold at the surface; under a
// closed top the boundary cell above carries the lid's values.
int toplevel() {
    return koordinaformat == 1 ? znumber : znumber + 1;
}

// The top layer of points lies on the water surface: its output variables are those of the top
// cell, and a porosity is taken on the surface line (the grid has no line above it).
std::vector<Layer> layers_3d() {
    std::vector<Layer> layers;
    for (int k = 1; k <= znumber + 1; k++) {
        const int gridline = k == 1 ? 1 : (k == znumber + 1 ? znumber : 0);
        const int velocity = k == znumber + 1 ? toplevel() : k;
        layers.push_back({gridline, k, std::min(k, znumber), velocity});
    }
    return layers;
}

// The bed layer shows the bed cell's velocities and the values of the cell below the bed (its
// porosity on the bed line), the surface layer the top cell's (its porosity on the surface).
std::vector<Layer> layers_2d() {
    return {{1, 1, 1, 2}, {znumber, znumber, znumber, znumber}};
}

double layerheight(const Layer& layer, int i, int j) {
    return layer.gridline > 0 ? levelpoint(i, j, layer.gridline) : cellcentre(i, j, layer.cell);
}

void write_header(FILE* out, const std::vector<Layer>& layers) {
    const int points = (xnumber + 1) * (ynumber + 1) * static_cast<int>(layers.size());
    std::fputs("# vtk DataFile Version 2.0\n", out);
    std::fprintf(out, "NORUK 1 %s \n", title + 1);
    std::fputs("ASCII\n", out);
    std::fputs("DATASET STRUCTURED_GRID\n", out);
    std::fprintf(out, "DIMENSIONS %d %d %d\n", xnumber + 1, ynumber + 1,
                 static_cast<int>(layers.size()));
    // Double: a reader keeps float data in 32 bits, which at survey coordinates (a northing of
    // 6.6e6 m) rounds a point to 0.5 m, a good part of a cell; the six decimals written would
    // be lost and the grid would look jagged.
    std::fprintf(out, "POINTS %d double\n", points);
    for (const Layer& layer : layers) {
        for (int j = 1; j <= ynumber + 1; j++) {
            for (int i = 1; i <= xnumber + 1; i++) {
                const PlanPoint centre = columncentre(i, j);
                write_number(out, centre.x, std::chars_format::fixed, ' ');
                write_number(out, centre.y, std::chars_format::fixed, ' ');
                write_number(out, layerheight(layer, i, j), std::chars_format::fixed, '\n');
            }
        }
    }
    std::fprintf(out, "\nPOINT_DATA %d\n", points);
}

void write_vectors(FILE* out, const std::vector<Layer>& layers) {
    std::fputs("\nVECTORS Velocities float\n", out);
    for (const Layer& layer : layers) {
        const int k = layer.velocitylevel;
        for (int j = 1; j <= ynumber + 1; j++) {
            for (int i = 1; i <= xnumber + 1; i++) {
                write_number(out, xvel[i][j][k], std::chars_format::fixed, ' ');
                write_number(out, yvel[i][j][k], std::chars_format::fixed, ' ');
                write_number(out, zvel[i][j][k], std::chars_format::fixed, '\n');
            }
        }
    }
}

// One scalar block per G 24 record: a row of the xnumber+1 values of i per j and layer.
void write_outputvariables(FILE* out, const std::vector<Layer>& layers, WrittenValues& written) {
    for (int r = 0; r < PlotpointNo; r++) {
        const PlotpointRecord& record = Plotpoint[r];
        const std::string name =
            outputname(record.letter, record.level, record.size, NameStyle::vtk);
        std::fprintf(out, "\nSCALARS %s float\nLOOKUP_TABLE default\n", name.c_str());
        showrecordsize(record);
        for (const Layer& layer : layers) {
            for (int j = 1; j <= ynumber + 1; j++) {
                for (int i = 1; i <= xnumber + 1; i++) {
                    const double value =
                        nodeoutputvalue(record.letter, record.size, i, j, layer.valuelevel);
                    written.check(value, name.c_str(), i, j, layer.valuelevel);
                    write_outputvalue(out, value);
                }
                std::fputc('\n', out);
            }
        }
    }
}

// Pressure of the menu file at point (i, j) of a layer. The pressure of the boundary cells is
// not solved for: the points of the first and last columns in i show the neighbouring
// interior cross-section at their own level, those of the first and last columns in j the
// neighbouring interior row, at the top cell on the top layer whatever the lid (j after i, so
// a corner shows the interior row in j of its own i).
double menupressure(int i, int j, const Layer& layer) {
    const int k = layer.cell;
    double value = pressure[i][j][k == znumber + 1 ? toplevel() : k];
    if (i == 1) {
        value = pressure[2][j][k];
    } else if (i == xnumber + 1) {
        value = pressure[xnumber][j][k];
    }
    const int kside = std::min(k, znumber);
    if (j == 1) {
        value = pressure[i][2][kside];
    } else if (j == ynumber + 1) {
        value = pressure[i][ynumber][kside];
    }
    return value;
}

// A "%lg " row block of the menu file.
template <class Value>
void write_menuscalars(FILE* out, const std::vector<Layer>& layers, Value value) {
    for (const Layer& layer : layers) {
        for (int j = 1; j <= ynumber + 1; j++) {
            for (int i = 1; i <= xnumber + 1; i++) {
                write_number(out, value(i, j, layer), std::chars_format::general, ' ');
            }
            std::fputc('\n', out);
        }
    }
}

// The G 24 variables and the velocities on the given layers, under name; the status line of
// the family after a complete file.
void write_resultsvtk(const char* name, const std::vector<Layer>& layers, const char* failure,
                      const char* done) {
    ExchangeFile file(name, failure);
    write_header(file.get(), layers);
    write_outputvariables(file.get(), layers, file.values());
    write_vectors(file.get(), layers);
    file.finish(done);
}
} // namespace

void writeres_paraview3(const char* name) {
    write_resultsvtk(name, layers_3d(), "cannot open file 'ParaView3.vtk' ",
                     "have written ParaView 3D file  ");
}

void writeres_paraview2(const char* name) {
    write_resultsvtk(name, layers_2d(), "cannot open file 'ParaView2.vtk' ",
                     "have written ParaView 2D file  ");
}

void writeparaview() {
    if (xc == nullptr || zc == nullptr || xvel == nullptr || pressure == nullptr) {
        boogie_printf("writeparaview: the grid is not allocated yet, nothing written\n");
        return;
    }
    ExchangeFile file(state_file("ParaView.vtk").c_str(), "cannot open file 'ParaView.vtk' ");
    FILE* out = file.get();
    const std::vector<Layer> layers = layers_3d();
    write_header(out, layers);
    std::fputs("SCALARS Pressure float \nLOOKUP_TABLE default\n", out);
    write_menuscalars(out, layers,
                      [](int i, int j, const Layer& layer) { return menupressure(i, j, layer); });
    std::fputs("\nSCALARS Turb_k float\nLOOKUP_TABLE default\n", out);
    write_menuscalars(out, layers, [](int i, int j, const Layer& layer) {
        return kinen[i][j][layer.velocitylevel];
    });
    std::fputs("\nSCALARS Epsilon float\nLOOKUP_TABLE default\n", out);
    write_menuscalars(out, layers, [](int i, int j, const Layer& layer) {
        return epsilon[i][j][layer.velocitylevel];
    });
    write_vectors(out, layers);
    file.finish();
}
