// exchange_writer DIRECTORY: writes the exchange files of a curved channel with a sloping water
// surface into DIRECTORY, as the File menu and the output modes of the results writer write
// them, and beside them expected.json: for every file what an outside reader must find in it
// (grid sizes, names of the variables, values at a few nodes), taken from the program's own
// arrays and output variables. The scripts beside this program open the files with the real
// readers (VTK, OpenFOAM) and compare.
//
// A new exchange file is one entry of EXCHANGE_FILES: its name, how the program writes it and
// what a reader must find in it, plus a line in CMakeLists.txt that hands the file to the
// script of its reader. Two writers of one file name (the results writer's tecplot3.dat and
// the File menu's) are told apart by the entry's `checked` name, under which the file is kept
// once written.
#include "common/arrays.h"
#include "common/control.h"
#include "common/grid.h"
#include "common/runstate.h"
#include "common/uistate.h"
#include "results/exchange_support.h"
#include "results/results.h"
#include "setup/setup.h"
#include "support/fixture.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace {

// ---- The channel ----

// A channel bent through a quarter circle, 16 x 6 x 5 grid lines, bed and water surface falling
// along the flow (a sloping surface), uneven layers, two sediment sizes and two water-quality
// components, so that every output variable has a field to show.
constexpr double BEND_RADIUS = 8.0; // m, radius of the centre line
constexpr double QUARTER_CIRCLE = 1.5707963267948966;

Channel bend_channel() {
    Channel channel = skewed_channel();
    channel.xnumber = 16;
    channel.ynumber = 6;
    channel.znumber = 5;
    channel.nsizes = 2;
    channel.length = BEND_RADIUS * QUARTER_CIRCLE;
    channel.width = 3.0;
    channel.skew = 0.0;
    channel.bedslope = 0.02;
    channel.parameters = [] {
        nwq = 2;         // water quality: letter q
        earsmoption = 1; // the nine stresses of tecplot3.dat with F 48 = 12
        bedloadvectors = 1;
    };
    return channel;
}

// Bends the straight grid of the fixture round a circle: the distance along the channel becomes
// the arc length of the centre line, the distance across it the distance from that line.
void bend(const Channel& channel) {
    for (int i = 1; i <= xnumber; i++) {
        for (int j = 1; j <= ynumber; j++) {
            const double along = xc[i][j];
            const double across = yc[i][j] - 0.5 * channel.width;
            const double angle = along / BEND_RADIUS;
            const double radius = BEND_RADIUS - across;
            xc[i][j] = radius * std::sin(angle);
            yc[i][j] = BEND_RADIUS - radius * std::cos(angle);
            for (int k = 0; k <= znumber; k++) {
                xc3d[i][j][k] = xc[i][j];
                yc3d[i][j][k] = yc[i][j];
            }
        }
    }
    metric();
    multiblock_setup();
}

bool build_bend() {
    const Channel channel = bend_channel();
    if (!build_channel(channel)) {
        return false;
    }
    bend(channel);
    fill_exchange_fields();
    diameter[1] = 0.004; // m, coarsest first
    diameter[2] = 0.001;
    std::memset(title, 0, TITLE_SIZE);
    std::strcpy(title + 1, "Bend with a sloping surface ");
    // Every output variable that has a name of its own, once (u and V share theirs).
    const char letters[] = "zyxwvutsrqpmlkihfedcbaWRHPLKFEDA";
    PlotpointNo = 0;
    for (const char* letter = letters; *letter != '\0'; letter++) {
        Plotpoint[PlotpointNo++] = {3, *letter == 'f' || *letter == 'c' ? 2 : 1, *letter};
    }
    // A second component at the same level, named in the control file: two arrays that a
    // reader must keep apart.
    std::strcpy(wqname[0], "tracer");
    Plotpoint[PlotpointNo++] = {3, 0, 'q'};
    return true;
}

// ---- expected.json ----

class Json {
  public:
    void key(const std::string& name) {
        comma();
        text += quoted(name) + ": ";
        fresh = true;
    }
    void number(double value) {
        comma();
        char buffer[40];
        std::snprintf(buffer, sizeof buffer, "%.17g", value);
        text += std::isfinite(value) ? buffer : "null";
    }
    void string(const std::string& value) {
        comma();
        text += quoted(value);
    }
    void open(char bracket) {
        comma();
        text += bracket;
        fresh = true;
    }
    void close(char bracket) {
        text += bracket;
        fresh = false;
    }
    void numbers(const std::vector<double>& values) {
        open('[');
        for (double value : values) {
            number(value);
        }
        close(']');
    }
    const std::string& str() const { return text; }

  private:
    void comma() {
        if (!fresh) {
            text += ", ";
        }
        fresh = false;
    }
    static std::string quoted(const std::string& value) {
        std::string out = "\"";
        for (char c : value) {
            if (c == '"' || c == '\\') {
                out += '\\';
            }
            out += c;
        }
        return out + "\"";
    }
    std::string text;
    bool fresh = true;
};

// A node of a point zone or a structured grid and the values a reader must find there, by the
// name of the array or variable (one number, or the three components of a vector).
struct Sample {
    long point = 0; // index of the node (or cell) in the file's order, from 0
    std::string where;
    std::vector<std::pair<std::string, std::vector<double>>> values{};
    bool cell = false; // the values belong to a cell, not a node
};

// Two nodes and the difference of their coordinates that a reader must find to the printed
// precision (six decimals, so 1e-6 m), however far the grid lies from the origin.
struct Spacing {
    long first = 0;
    long second = 0;
    std::string where;
    std::vector<double> difference{};
};

// What a reader must find in one file.
struct Expectation {
    std::string kind;              // "vtk", "tecplot", "table", "blockmesh"
    std::vector<int> dimensions{}; // nodes along i, j (, k)
    long points = 0;
    long cells = 0;
    std::vector<std::string> names{}; // arrays or variables, in the file's order
    std::vector<Sample> samples{};
    std::vector<std::string> cellcentred{}; // variables given per cell, not per node
    std::vector<Spacing> spacings{};
};

void write_expectation(Json& json, const std::string& file, const Expectation& e) {
    json.key(file);
    json.open('{');
    json.key("kind");
    json.string(e.kind);
    json.key("dimensions");
    json.numbers(std::vector<double>(e.dimensions.begin(), e.dimensions.end()));
    json.key("points");
    json.number(static_cast<double>(e.points));
    json.key("cells");
    json.number(static_cast<double>(e.cells));
    json.key("names");
    json.open('[');
    for (const std::string& name : e.names) {
        json.string(name);
    }
    json.close(']');
    json.key("cellcentred");
    json.open('[');
    for (const std::string& name : e.cellcentred) {
        json.string(name);
    }
    json.close(']');
    json.key("samples");
    json.open('[');
    for (const Sample& sample : e.samples) {
        json.open('{');
        json.key(sample.cell ? "cell" : "point");
        json.number(static_cast<double>(sample.point));
        json.key("where");
        json.string(sample.where);
        json.key("values");
        json.open('{');
        for (const auto& [name, value] : sample.values) {
            json.key(name);
            if (value.size() == 1) {
                json.number(value[0]);
            } else {
                json.numbers(value);
            }
        }
        json.close('}');
        json.close('}');
    }
    json.close(']');
    json.key("spacings");
    json.open('[');
    for (const Spacing& spacing : e.spacings) {
        json.open('{');
        json.key("first");
        json.number(static_cast<double>(spacing.first));
        json.key("second");
        json.number(static_cast<double>(spacing.second));
        json.key("where");
        json.string(spacing.where);
        json.key("difference");
        json.numbers(spacing.difference);
        json.close('}');
    }
    json.close(']');
    json.close('}');
}

// ---- Nodes of the point zones and structured grids ----

// Node layers of the three-dimensional files: 1 on the bed, 2..znumber the cell centres,
// znumber+1 on the water surface.
double node_level(int i, int j, int layer) {
    if (layer == 1) {
        return levelpoint(i, j, 1);
    }
    if (layer == znumber + 1) {
        return levelpoint(i, j, znumber);
    }
    return cellcentre(i, j, layer);
}

// Index of node (i, j, layer) in a grid of (xnumber+1) x (ynumber+1) x layers, i fastest.
long node_index(int i, int j, int layer) {
    const long row = xnumber + 1;
    const long plane = row * (ynumber + 1);
    return (i - 1) + (j - 1) * row + (layer - 1) * plane;
}

std::string node_name(int i, int j, int layer) {
    return "column " + std::to_string(i) + " " + std::to_string(j) + ", layer " +
           std::to_string(layer);
}

// Columns sampled: the two opposite corners of the grid (boundary columns on the outline), a
// column on the bank and two inside the bend.
struct Column {
    int i, j;
};
std::vector<Column> sample_columns() {
    return {{1, 1},
            {xnumber + 1, ynumber + 1},
            {xnumber / 3, 1},
            {xnumber / 2, ynumber / 2 + 1},
            {xnumber - 3, ynumber}};
}

std::vector<double> position(int i, int j, double level) {
    const PlanPoint centre = columncentre(i, j);
    return {centre.x, centre.y, level};
}

// Names and values of the G 24 records as the given file style writes them.
std::vector<std::string> record_names(NameStyle style) {
    std::vector<std::string> names;
    for (int r = 0; r < PlotpointNo; r++) {
        std::string name =
            outputname(Plotpoint[r].letter, Plotpoint[r].level, Plotpoint[r].size, style);
        names.push_back(name);
    }
    return names;
}

void add_records(Sample& sample, NameStyle style, int i, int j, int level) {
    const std::vector<std::string> names = record_names(style);
    for (int r = 0; r < PlotpointNo; r++) {
        const PlotpointRecord& record = Plotpoint[r];
        sample.values.push_back(
            {names[r], {nodeoutputvalue(record.letter, record.size, i, j, level)}});
    }
}

std::vector<double> velocity(int i, int j, int k) {
    return {xvel[i][j][k], yvel[i][j][k], zvel[i][j][k]};
}

// ---- The files ----

// ParaView3.vtk (F 48 = 10): the three-dimensional grid with every G 24 record.
Expectation paraview3() {
    resultformat = 10;
    writeres();
    Expectation e{"vtk", {xnumber + 1, ynumber + 1, znumber + 1}};
    e.points = static_cast<long>(xnumber + 1) * (ynumber + 1) * (znumber + 1);
    e.cells = static_cast<long>(xnumber) * ynumber * znumber;
    e.names = record_names(NameStyle::vtk);
    e.names.push_back("Velocities");
    for (const Column& column : sample_columns()) {
        const int i = column.i;
        const int j = column.j;
        for (int layer : {1, 3, znumber + 1}) {
            Sample sample{node_index(i, j, layer), node_name(i, j, layer)};
            sample.values.push_back({"coordinates", position(i, j, node_level(i, j, layer))});
            add_records(sample, NameStyle::vtk, i, j, std::min(layer, znumber));
            const int velocitylevel =
                layer <= znumber ? layer : (koordinaformat == 1 ? znumber : layer);
            sample.values.push_back({"Velocities", velocity(i, j, velocitylevel)});
            e.samples.push_back(sample);
        }
    }
    return e;
}

// ParaView3.vtk of the same channel in survey coordinates (easting 542 000 m, northing
// 6 601 000 m): the points keep their spacing to the millimetre, which points read as 32-bit
// floats (0.5 m apart at such a northing) would not. The neighbours along i, j and k of a few
// nodes, and the two far corners, are compared as differences.
Expectation paraview3_survey() {
    constexpr double EASTING = 542000.0;
    constexpr double NORTHING = 6601000.0;
    auto shift = [](double dx, double dy) {
        for (int i = 0; i <= xnumber + 1; i++) {
            for (int j = 0; j <= ynumber + 1; j++) {
                xc[i][j] += dx;
                yc[i][j] += dy;
            }
        }
    };
    shift(EASTING, NORTHING);
    Expectation e = paraview3();
    auto node = [](int i, int j, int layer) { return position(i, j, node_level(i, j, layer)); };
    auto pair = [&](int i, int j, int layer, int i2, int j2, int layer2) {
        const std::vector<double> a = node(i, j, layer);
        const std::vector<double> b = node(i2, j2, layer2);
        e.spacings.push_back({node_index(i, j, layer),
                              node_index(i2, j2, layer2),
                              node_name(i, j, layer) + " to " + node_name(i2, j2, layer2),
                              {b[0] - a[0], b[1] - a[1], b[2] - a[2]}});
    };
    for (const Column& column : sample_columns()) {
        const int i = std::min(column.i, xnumber);
        const int j = std::min(column.j, ynumber);
        pair(i, j, 2, i + 1, j, 2);
        pair(i, j, 2, i, j + 1, 2);
        pair(i, j, 2, i, j, 3);
    }
    pair(1, 1, 1, xnumber + 1, ynumber + 1, znumber + 1);
    shift(-EASTING, -NORTHING);
    return e;
}

// ParaView2.vtk (F 48 = 11): the bed and the water surface.
Expectation paraview2() {
    resultformat = 11;
    writeres();
    Expectation e{"vtk", {xnumber + 1, ynumber + 1, 2}};
    e.points = 2L * (xnumber + 1) * (ynumber + 1);
    e.cells = static_cast<long>(xnumber) * ynumber;
    e.names = record_names(NameStyle::vtk);
    e.names.push_back("Velocities");
    for (const Column& column : sample_columns()) {
        const int i = column.i;
        const int j = column.j;
        for (int layer : {1, 2}) {
            Sample sample{node_index(i, j, layer), node_name(i, j, layer)};
            const int level = layer == 1 ? 1 : znumber;
            sample.values.push_back({"coordinates", position(i, j, levelpoint(i, j, level))});
            add_records(sample, NameStyle::vtk, i, j, level);
            sample.values.push_back({"Velocities", velocity(i, j, layer == 1 ? 2 : znumber)});
            e.samples.push_back(sample);
        }
    }
    return e;
}

// ParaView.vtk (File > Write ParaView.vtk file): pressure, k, epsilon and velocities. The
// pressure of the boundary columns is taken from the interior, so only interior columns are
// sampled for it.
Expectation paraview() {
    writeparaview();
    Expectation e{"vtk", {xnumber + 1, ynumber + 1, znumber + 1}};
    e.points = static_cast<long>(xnumber + 1) * (ynumber + 1) * (znumber + 1);
    e.cells = static_cast<long>(xnumber) * ynumber * znumber;
    e.names = {"Pressure", "Turb_k", "Epsilon", "Velocities"};
    for (const Column& column : sample_columns()) {
        const int i = column.i;
        const int j = column.j;
        const bool interior = i >= 2 && i <= xnumber && j >= 2 && j <= ynumber;
        for (int layer : {2, 4}) {
            Sample sample{node_index(i, j, layer), node_name(i, j, layer)};
            sample.values.push_back({"coordinates", position(i, j, node_level(i, j, layer))});
            if (interior) {
                sample.values.push_back({"Pressure", {pressure[i][j][layer]}});
            }
            sample.values.push_back({"Turb_k", {kinen[i][j][layer]}});
            sample.values.push_back({"Epsilon", {epsilon[i][j][layer]}});
            sample.values.push_back({"Velocities", velocity(i, j, layer)});
            e.samples.push_back(sample);
        }
    }
    return e;
}

// tecplot3.dat (F 48 = 12 with the algebraic stress model): the three-dimensional point zone
// with the nine stresses and every G 24 record.
Expectation tecplot3() {
    resultformat = 12;
    writeres();
    Expectation e{"tecplot", {xnumber + 1, ynumber + 1, znumber + 1}};
    e.points = static_cast<long>(xnumber + 1) * (ynumber + 1) * (znumber + 1);
    e.cells = static_cast<long>(xnumber) * ynumber * znumber;
    e.names = {"X1", "X2", "X3", "U1", "U2", "U3"};
    const char* stresses[] = {"T11", "T12", "T13", "T21", "T22", "T23", "T31", "T32", "T33"};
    e.names.insert(e.names.end(), std::begin(stresses), std::end(stresses));
    const std::vector<std::string> records = record_names(NameStyle::tecplot);
    e.names.insert(e.names.end(), records.begin(), records.end());
    for (const Column& column : sample_columns()) {
        const int i = column.i;
        const int j = column.j;
        for (int layer : {1, 3, znumber + 1}) {
            Sample sample{node_index(i, j, layer), node_name(i, j, layer)};
            const std::vector<double> at = position(i, j, node_level(i, j, layer));
            const std::vector<double> u = velocity(i, j, layer);
            const char* names[] = {"X1", "X2", "X3", "U1", "U2", "U3"};
            for (int n = 0; n < 3; n++) {
                sample.values.push_back({names[n], {at[n]}});
                sample.values.push_back({names[n + 3], {u[n]}});
            }
            for (int c = 0; c < 9; c++) {
                sample.values.push_back({stresses[c], {stresscomp[c][i][j][layer]}});
            }
            add_records(sample, NameStyle::tecplot, i, j, std::min(layer, znumber));
            e.samples.push_back(sample);
        }
    }
    return e;
}

// tecplot2.dat (F 48 = 9): the plan zone of the bed cells.
Expectation tecplot2() {
    resultformat = 9;
    writeres();
    Expectation e{"tecplot", {xnumber + 1, ynumber + 1}};
    e.points = static_cast<long>(xnumber + 1) * (ynumber + 1);
    e.cells = static_cast<long>(xnumber) * ynumber;
    e.names = {"X1",       "X2", "BED",   "U_bed", "V_bed", "W_bed",  "P_bed",  "K_bed", "EPS_bed",
               "CONC_bed", "WL", "Depth", "BECH",  "ROUGH", "US_bed", "VS_bed", "D50"};
    for (const Column& column : sample_columns()) {
        const int i = column.i;
        const int j = column.j;
        Sample sample{node_index(i, j, 1), node_name(i, j, 1)};
        const PlanPoint centre = columncentre(i, j);
        const double bed = levelpoint(i, j, 0);
        const double surface = levelpoint(i, j, znumber);
        const double initialbed = 0.25 * (bedlevels[0][i][j] + bedlevels[0][i - 1][j] +
                                          bedlevels[0][i][j - 1] + bedlevels[0][i - 1][j - 1]);
        sample.values = {{"X1", {centre.x}},
                         {"X2", {centre.y}},
                         {"BED", {bed}},
                         {"U_bed", {xvel[i][j][2]}},
                         {"V_bed", {yvel[i][j][2]}},
                         {"W_bed", {zvel[i][j][2]}},
                         {"P_bed", {pressure[i][j][2]}},
                         {"K_bed", {kinen[i][j][2]}},
                         {"EPS_bed", {epsilon[i][j][2]}},
                         {"CONC_bed", {conc[0][i][j][2]}},
                         {"WL", {surface}},
                         {"Depth", {surface - bed}},
                         {"BECH", {bed - initialbed}},
                         {"ROUGH", {roughness[i][j]}},
                         {"US_bed", {xvel[i][j][1]}},
                         {"VS_bed", {yvel[i][j][1]}},
                         {"D50", {sievediameter(BSedDistrib, i, j, 0.5)}}};
        e.samples.push_back(sample);
    }
    return e;
}

// tecplot (F 48 = 7): a bare table, one row of nine numbers per interior cell.
Expectation tecplot_table() {
    resultformat = 7;
    writeres();
    Expectation e{"table", {9}};
    e.points = static_cast<long>(xnumber - 1) * (ynumber - 1) * (znumber - 1);
    for (const Column& column : sample_columns()) {
        // The table has interior cells only.
        const int i = std::clamp(column.i, 2, xnumber);
        const int j = std::clamp(column.j, 2, ynumber);
        for (int k : {2, znumber}) {
            const long row =
                (static_cast<long>(i - 2) * (ynumber - 1) + (j - 2)) * (znumber - 1) + (k - 2);
            Sample sample{row, "cell " + std::to_string(i) + " " + std::to_string(j) + " " +
                                   std::to_string(k)};
            const PlanPoint centre = columncentre(i, j);
            sample.values.push_back(
                {"row",
                 {centre.x, centre.y, cellcentre(i, j, k), xvel[i][j][k], yvel[i][j][k],
                  zvel[i][j][k], pressure[i][j][k], kinen[i][j][k], epsilon[i][j][k]}});
            e.samples.push_back(sample);
        }
    }
    return e;
}

// blockMeshDict (File > Write OpenFOAM mesh): one block per interior column, znumber-1 cells
// over the depth.
Expectation blockmesh() {
    writeblockmesh();
    Expectation e{"blockmesh", {xnumber, ynumber, znumber}};
    e.cells = static_cast<long>(xnumber - 1) * (ynumber - 1) * (znumber - 1);
    e.points = static_cast<long>(xnumber) * ynumber * znumber;
    return e;
}

// The grid points of every cross-section numbered across the other way (q -> ynumber + 1 - q):
// the same channel as a left-handed grid. Applied twice it restores the grid.
void number_across_the_other_way() {
    for (int p = 1; p <= xnumber; p++) {
        for (int q = 1, r = ynumber; q < r; q++, r--) {
            std::swap(xc[p][q], xc[p][r]);
            std::swap(yc[p][q], yc[p][r]);
            for (int k = 0; k <= znumber; k++) {
                std::swap(zc[p][q][k], zc[p][r][k]);
            }
        }
    }
}

// blockMeshDict of the left-handed grid: the blocks must still be right-handed and the patch
// faces point out of the mesh.
Expectation blockmesh_lefthanded() {
    number_across_the_other_way();
    Expectation e = blockmesh();
    number_across_the_other_way();
    return e;
}

// ---- Tecplot exports of the plots (File menu) ----

// The plotted variable of a slice node, as the plan view or a vertical slice shows it.
double plotted(int i, int j, int k, bool plan) {
    return plan ? planvalue(plotvar, i, j) : cellvalue(plotvar, i, j, k);
}

// plot_tecplot3.dat (File > Write TECPLOT 3D file): the grid points as nodes in block packing,
// the flow variables cell-centred over the interior cells.
Expectation plot_tecplot3() {
    writetecplot3();
    Expectation e{"tecplot", {xnumber, ynumber, znumber}};
    e.points = static_cast<long>(xnumber) * ynumber * znumber;
    e.cells = static_cast<long>(xnumber - 1) * (ynumber - 1) * (znumber - 1);
    e.names = {"X", "Y", "Z", "U", "V", "W", "P", "turb.kin.energy", "epsilon"};
    e.cellcentred = {"U", "V", "W", "P", "turb.kin.energy", "epsilon"};
    for (const Column& column : sample_columns()) {
        const int i = std::clamp(column.i, 1, xnumber);
        const int j = std::clamp(column.j, 1, ynumber);
        for (int k : {1, znumber}) {
            const long point = (i - 1) + static_cast<long>(xnumber) * ((j - 1) + ynumber * (k - 1));
            Sample sample{point, "grid point " + std::to_string(i) + " " + std::to_string(j) + " " +
                                     std::to_string(k)};
            sample.values = {{"X", {xc[i][j]}}, {"Y", {yc[i][j]}}, {"Z", {zc[i][j][k]}}};
            e.samples.push_back(sample);
        }
        // The cell whose highest corner is the grid point: cells 2..size in each direction.
        const int ci = std::clamp(column.i, 2, xnumber);
        const int cj = std::clamp(column.j, 2, ynumber);
        for (int k : {2, znumber}) {
            Sample sample{(ci - 2) + static_cast<long>(xnumber - 1) *
                                         ((cj - 2) + static_cast<long>(ynumber - 1) * (k - 2)),
                          "cell " + std::to_string(ci) + " " + std::to_string(cj) + " " +
                              std::to_string(k)};
            sample.cell = true;
            sample.values = {{"U", {xvel[ci][cj][k]}},
                             {"V", {yvel[ci][cj][k]}},
                             {"W", {zvel[ci][cj][k]}},
                             {"P", {pressure[ci][cj][k]}},
                             {"turb.kin.energy", {kinen[ci][cj][k]}},
                             {"epsilon", {epsilon[ci][cj][k]}}};
            e.samples.push_back(sample);
        }
    }
    return e;
}

// plot_tecplot2_plan.dat (File > Write TECPLOT 2D file in the plan view at level 3, the
// horizontal speed plotted): the plan zone with the flow of the level and the bed-load
// directions.
Expectation plot_tecplot2_plan() {
    plotmode = PLOT_MAP;
    plotlevel = 3;
    plotvar = 'u';
    writetecplot2();
    Expectation e{"tecplot", {xnumber + 1, ynumber + 1}};
    e.points = static_cast<long>(xnumber + 1) * (ynumber + 1);
    e.cells = static_cast<long>(xnumber) * ynumber;
    e.names = {"X1",      "X2",     "X3",     "Ux", "Uy", "Uz", "P", "turb.kin.energy",
               "epsilon", "US_bed", "VS_bed", "u"};
    for (const Column& column : sample_columns()) {
        const int i = column.i;
        const int j = column.j;
        const int l = plotlevel;
        Sample sample{node_index(i, j, 1), node_name(i, j, l)};
        const PlanPoint centre = columncentre(i, j);
        sample.values = {{"X1", {centre.x}},
                         {"X2", {centre.y}},
                         {"X3", {node_level(i, j, l)}},
                         {"Ux", {xvel[i][j][l]}},
                         {"Uy", {yvel[i][j][l]}},
                         {"Uz", {zvel[i][j][l]}},
                         {"P", {pressure[i][j][l]}},
                         {"turb.kin.energy", {kinen[i][j][l]}},
                         {"epsilon", {epsilon[i][j][l]}},
                         {"US_bed", {xvel[i][j][1]}},
                         {"VS_bed", {yvel[i][j][1]}},
                         {"u", {plotted(i, j, l, true)}}};
        e.samples.push_back(sample);
    }
    return e;
}

// plot_tecplot4_section.dat (File > Write TECPLOT 2Dxyz file in a cross-section in the middle
// of the bend, the pressure plotted): the nodes across the section and up the depth with
// their x, y, z.
Expectation plot_tecplot4_section() {
    plotmode = PLOT_CROSSSECTION;
    plotsection = xnumber / 2;
    plotvar = 'p';
    writetecplot4();
    const int s = plotsection;
    Expectation e{"tecplot", {ynumber + 1, znumber + 1}};
    e.points = static_cast<long>(ynumber + 1) * (znumber + 1);
    e.cells = static_cast<long>(ynumber) * znumber;
    e.names = {"X",       "Y", "Z", "U_n", "U_p", "U_v", "U_x", "U_y", "P", "turb.kin.energy",
               "epsilon", "p"};
    for (int j : {1, ynumber / 2, ynumber + 1}) {
        for (int k : {1, 3, znumber + 1}) {
            // The surface row under a free surface shows the top cell's flow.
            const int flow = k == znumber + 1 && koordinaformat == 1 ? znumber : k;
            Sample sample{(j - 1) + static_cast<long>(ynumber + 1) * (k - 1),
                          "section " + std::to_string(s) + ", node " + std::to_string(j) + " " +
                              std::to_string(k)};
            const PlanPoint centre = columncentre(s, j);
            sample.values = {{"X", {centre.x}},
                             {"Y", {centre.y}},
                             {"Z", {node_level(s, j, k)}},
                             {"U_v", {zvel[s][j][flow]}},
                             {"U_x", {xvel[s][j][flow]}},
                             {"U_y", {yvel[s][j][flow]}},
                             {"P", {pressure[s][j][flow]}},
                             {"epsilon", {epsilon[s][j][flow]}},
                             {"p", {plotted(s, j, k, false)}}};
            e.samples.push_back(sample);
        }
    }
    return e;
}

// plot_tecplot2_profile.dat (File > Write TECPLOT 2D file in a longitudinal profile along the
// bend, the vertical velocity plotted): the distance along the profile and the level as the
// reader's y and z, the nodes along the profile and up the depth.
Expectation plot_tecplot2_profile() {
    plotmode = PLOT_LONGITUDINAL;
    plotprofile = ynumber / 2;
    plotvar = 'w';
    writetecplot2();
    const int p = plotprofile;
    Expectation e{"tecplot", {xnumber + 1, znumber + 1}};
    e.points = static_cast<long>(xnumber + 1) * (znumber + 1);
    e.cells = static_cast<long>(xnumber) * znumber;
    e.names = {"Y", "Z", "U_n", "U_p", "U_v", "U_x", "U_y", "P", "turb.kin.energy", "epsilon", "w"};
    for (int i : {1, xnumber / 2, xnumber + 1}) {
        for (int k : {1, 3}) {
            Sample sample{(i - 1) + static_cast<long>(xnumber + 1) * (k - 1),
                          "profile " + std::to_string(p) + ", node " + std::to_string(i) + " " +
                              std::to_string(k)};
            sample.values = {{"Z", {node_level(i, p, k)}}, {"U_v", {zvel[i][p][k]}},
                             {"U_x", {xvel[i][p][k]}},     {"U_y", {yvel[i][p][k]}},
                             {"P", {pressure[i][p][k]}},   {"w", {zvel[i][p][k]}}};
            if (i == 1) {
                sample.values.push_back({"Y", {0.0}}); // the profile starts at its first node
            }
            e.samples.push_back(sample);
        }
    }
    return e;
}

struct ExchangeFileEntry {
    const char* name; // as the program writes it
    std::function<Expectation()> write;
    const char* checked = nullptr; // the name it is kept and checked under, when not `name`
};

// The File menu writes its Tecplot files under the names that the results writer uses too
// (tecplot3.dat, tecplot2.dat) or its own (tecplot4.dat): they come first, each kept under a
// name of its own, and the results writer's files of the same names follow them.
const ExchangeFileEntry EXCHANGE_FILES[] = {
    {"tecplot3.dat", plot_tecplot3, "plot_tecplot3.dat"},
    {"tecplot2.dat", plot_tecplot2_plan, "plot_tecplot2_plan.dat"},
    {"tecplot4.dat", plot_tecplot4_section, "plot_tecplot4_section.dat"},
    {"tecplot2.dat", plot_tecplot2_profile, "plot_tecplot2_profile.dat"},
    {"ParaView3.vtk", paraview3_survey, "ParaView3_survey.vtk"},
    {"ParaView3.vtk", paraview3},
    {"ParaView2.vtk", paraview2},
    {"ParaView.vtk", paraview},
    {"tecplot3.dat", tecplot3},
    {"tecplot2.dat", tecplot2},
    {"tecplot", tecplot_table},
    {"blockMeshDict", blockmesh_lefthanded, "blockMeshDict_lefthanded"},
    {"blockMeshDict", blockmesh},
};

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: exchange_writer DIRECTORY\n");
        return 2;
    }
    std::filesystem::create_directories(argv[1]);
    std::filesystem::current_path(argv[1]);
    if (!build_bend()) {
        std::fprintf(stderr, "exchange_writer: the channel could not be built\n");
        return 1;
    }
    Json json;
    json.open('{');
    for (const ExchangeFileEntry& entry : EXCHANGE_FILES) {
        std::filesystem::remove(entry.name);
        const Expectation expectation = entry.write();
        if (!std::filesystem::exists(entry.name)) {
            std::fprintf(stderr, "exchange_writer: %s was not written (status: %s)\n", entry.name,
                         get_statustext().c_str());
            return 1;
        }
        const char* checked = entry.name;
        if (entry.checked != nullptr) {
            std::filesystem::rename(entry.name, entry.checked);
            checked = entry.checked;
        }
        write_expectation(json, checked, expectation);
    }
    json.close('}');
    FILE* out = std::fopen("expected.json", "w");
    if (out == nullptr || std::fputs(json.str().c_str(), out) < 0 || std::fclose(out) != 0) {
        std::fprintf(stderr, "exchange_writer: cannot write expected.json\n");
        return 1;
    }
    std::printf("exchange_writer: %zu files in %s\n", std::size(EXCHANGE_FILES), argv[1]);
    return 0;
}
