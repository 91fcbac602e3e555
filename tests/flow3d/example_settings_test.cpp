// The bundled examples carry solver settings chosen for speed (under-relaxation, solver calls,
// block correction of the pressure correction, sweeps). Settings of the solver must not change
// the converged flow: each example run as bundled and with those lines taken out (the program's
// defaults) ends at the same velocities, turbulence and face fluxes, and at the same pressure
// up to its level, which the pressure correction leaves free.
#include "support/project.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ostream>
#include <string>
#include <vector>

namespace {

struct ExampleProject {
    const char* name;
    const char* directory; // below examples/
};

void PrintTo(const ExampleProject& item, std::ostream* out) {
    *out << item.name;
}

const ExampleProject exampleprojects[] = {
    {"ThreeDimensional", "channel"},
    {"DepthAveraged", "channel2d"},
};

// The lines of the solver settings: K 3, K 4, K 5 and F 59.
bool solver_setting(const std::string& line) {
    for (const char* key : {"K 3 ", "K 4 ", "K 5 ", "F 59 "}) {
        if (line.rfind(key, 0) == 0) {
            return true;
        }
    }
    return false;
}

// One cell of the results file: i, j, k and u, v, w, k, epsilon, eddy viscosity, the three
// face fluxes and the pressure.
struct Cell {
    int i, j, k;
    double value[10];
};

constexpr int U = 0, KINEN = 3, EPSILON = 4, EDDY = 5, FLUX1 = 6, FLUX3 = 8, PRESSURE = 9;

std::vector<Cell> result_cells() {
    std::vector<Cell> cells;
    for (const std::string& line : lines_of(read_file("result"))) {
        Cell cell{};
        double* v = cell.value;
        if (std::sscanf(line.c_str(), "G %d %d %d %lf %lf %lf %lf %lf %lf %lf %lf %lf %lf", &cell.i,
                        &cell.j, &cell.k, &v[0], &v[1], &v[2], &v[3], &v[4], &v[5], &v[6], &v[7],
                        &v[8], &v[9]) == 13) {
            cells.push_back(cell);
        }
    }
    return cells;
}

// Runs the example in a fresh directory, with or without its solver settings.
std::vector<Cell> run_example(const std::string& directory, bool settings) {
    ProjectDir project;
    const std::string example = std::string(NORUK_SOURCE_DIR) + "/examples/" + directory + "/";
    std::string control;
    for (const std::string& line : lines_of(read_file(example + "control"))) {
        if (settings || !solver_setting(line)) {
            control += line + "\n";
        }
    }
    write_file("control", control);
    write_file("koordina", read_file(example + "koordina"));
    EXPECT_EQ(run_command(std::string(NORUK_BATCH_EXE) + " > stdout.txt 2> stderr.txt"), 0)
        << read_file("stderr.txt");
    EXPECT_TRUE(log_holds("Solution converged\n")) << read_file("boogie");
    return result_cells();
}

double largest_magnitude(const std::vector<Cell>& cells, int column) {
    double largest = 0.0;
    for (const Cell& cell : cells) {
        largest = std::max(largest, std::fabs(cell.value[column]));
    }
    return largest;
}

class ExampleSettings : public ::testing::TestWithParam<ExampleProject> {};

TEST_P(ExampleSettings, ConvergeToTheAnswerOfTheDefaults) {
    const std::vector<Cell> bundled = run_example(GetParam().directory, true);
    const std::vector<Cell> defaults = run_example(GetParam().directory, false);
    ASSERT_FALSE(defaults.empty());
    ASSERT_EQ(bundled.size(), defaults.size());

    // Both runs stop on the residual criterion of F 211, not at the exact solution: a
    // thousandth of each field's largest value separates a changed answer from that.
    constexpr double TOLERANCE = 1e-3;
    for (const int column : {U, KINEN, EPSILON, EDDY, FLUX1, FLUX3}) {
        const double scale = largest_magnitude(defaults, column);
        ASSERT_GT(scale, 0.0) << "column " << column;
        for (std::size_t n = 0; n < defaults.size(); n++) {
            EXPECT_NEAR(bundled[n].value[column], defaults[n].value[column], TOLERANCE * scale)
                << "column " << column << " at " << defaults[n].i << " " << defaults[n].j << " "
                << defaults[n].k;
        }
    }

    // The pressure of the interior cells, compared after removing the difference of level of
    // the first interior cell. The depth-averaged computation keeps no pressure in the cells
    // (its field stays 0), so there is nothing to compare.
    const auto interior = [&defaults](std::size_t n) {
        const Cell& cell = defaults[n];
        return cell.i >= 2 && cell.j >= 2 && cell.k >= 2 && cell.i < defaults.back().i &&
               cell.j < defaults.back().j && cell.k < defaults.back().k;
    };
    double shift = NAN;
    double lowest = INFINITY;
    double highest = -INFINITY;
    for (std::size_t n = 0; n < defaults.size(); n++) {
        if (interior(n)) {
            if (std::isnan(shift)) {
                shift = bundled[n].value[PRESSURE] - defaults[n].value[PRESSURE];
            }
            lowest = std::min(lowest, defaults[n].value[PRESSURE]);
            highest = std::max(highest, defaults[n].value[PRESSURE]);
        }
    }
    ASSERT_FALSE(std::isnan(shift));
    if (highest == lowest) {
        EXPECT_EQ(highest, 0.0);
        EXPECT_EQ(shift, 0.0);
        return;
    }
    for (std::size_t n = 0; n < defaults.size(); n++) {
        if (interior(n)) {
            EXPECT_NEAR(bundled[n].value[PRESSURE] - shift, defaults[n].value[PRESSURE],
                        TOLERANCE * (highest - lowest))
                << "pressure at " << defaults[n].i << " " << defaults[n].j << " " << defaults[n].k;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Examples, ExampleSettings, ::testing::ValuesIn(exampleprojects),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
