// The script that makes the meandering river of examples/meander from its survey: run into a
// fresh directory, it writes the project that is bundled, file for file and byte for byte, so
// that the example can always be made again, at other sizes too, from the script alone.
#include "support/project.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <sstream>
#include <string>
#include <vector>

namespace {

const std::string EXAMPLE = std::string(NORUK_SOURCE_DIR) + "/examples/meander/";

// The values of the data set `key` ("K 3") in a control text: the words after the key up to
// the first that is no number (the comment); empty when the text has no such line.
std::vector<std::string> values_of(const std::string& control, const std::string& key) {
    for (const std::string& line : lines_of(control)) {
        if (line.rfind(key + " ", 0) != 0) {
            continue;
        }
        std::istringstream words(line.substr(key.size()));
        std::vector<std::string> values;
        std::string word;
        while (words >> word && word.find_first_not_of("0123456789.-+eE") == std::string::npos) {
            values.push_back(word);
        }
        return values;
    }
    return {};
}

} // namespace

// The river's settings that the script writes (under-relaxation, solver calls, block correction,
// sweeps) are also held to those of the three-dimensional example channel, which carries the
// settings for a fast converged answer.
TEST(MeanderScript, WritesTheBundledProject) {
    ProjectDir project;
    ASSERT_EQ(run_command("python3 " + EXAMPLE + "make_meander.py --out made > made.txt 2>&1"), 0)
        << read_file("made.txt");
    for (const char* name : {"control", "koordina", "geodata"}) {
        const std::string made = read_file(std::string("made/") + name);
        EXPECT_FALSE(made.empty()) << name;
        EXPECT_TRUE(made == read_file(EXAMPLE + name))
            << name << " differs from examples/meander/" << name;
    }
    const std::string made = read_file("made/control");
    const std::string channel =
        read_file(std::string(NORUK_SOURCE_DIR) + "/examples/channel/control");
    for (const char* key : {"K 3", "K 4", "K 5", "F 59"}) {
        EXPECT_FALSE(values_of(channel, key).empty()) << key;
        EXPECT_EQ(values_of(made, key), values_of(channel, key)) << key;
    }
}

namespace {

struct GridPoint {
    double x = 0.0;
    double y = 0.0;
    double z = 0.0;
};

// The grid points of a five-number koordina ("i j x y z"), point [i-1][j-1].
std::vector<std::vector<GridPoint>> read_koordina(const std::string& text) {
    std::vector<std::vector<GridPoint>> grid;
    for (const std::string& line : lines_of(text)) {
        std::istringstream words(line);
        std::size_t i = 0;
        std::size_t j = 0;
        GridPoint p;
        if (!(words >> i >> j >> p.x >> p.y >> p.z) || i == 0 || j == 0) {
            continue;
        }
        if (grid.size() < i) {
            grid.resize(i);
        }
        if (grid[i - 1].size() < j) {
            grid[i - 1].resize(j);
        }
        grid[i - 1][j - 1] = p;
    }
    return grid;
}

// (b - a) x (c - a) in plan.
double cross(const GridPoint& a, const GridPoint& b, const GridPoint& c) {
    return (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
}

struct Shape {
    int bends;
    double radius;     // m
    double bend_angle; // degrees
    double length;     // m
};

} // namespace

// Another meander from the shape options: its koordina is read back and the centreline (the
// middle point of each cross-section, on the centreline for an odd number of points) is held to
// the bends asked for: the curvature of the circle through three neighbouring points reaches
// 1/R in every bend, each bend turns the river through the angle asked, alternately left and
// right, and the reach is as long as asked. The grid stays unfolded (every cell turns from the
// right bank to the left bank the same way), and every cross-section has its floodplains, wet
// at the outlet level of W 1.
TEST(MeanderScript, MakesTheMeanderAskedFor) {
    const Shape shapes[] = {{3, 90.0, 100.0, 1500.0}, {2, 65.0, 170.0, 1200.0}};
    for (const Shape& shape : shapes) {
        SCOPED_TRACE("bends " + std::to_string(shape.bends) + ", radius " +
                     std::to_string(shape.radius));
        ProjectDir project;
        std::ostringstream command;
        command << "python3 " << EXAMPLE << "make_meander.py --out made --grid 151 21 5"
                << " --bends " << shape.bends << " --radius " << shape.radius << " --bend-angle "
                << shape.bend_angle << " --length " << shape.length << " > made.txt 2>&1";
        ASSERT_EQ(run_command(command.str()), 0) << read_file("made.txt");
        const auto grid = read_koordina(read_file("made/koordina"));
        ASSERT_EQ(grid.size(), 151u);
        const std::size_t ny = 21;
        const std::size_t middle = ny / 2;
        for (const auto& section : grid) {
            ASSERT_EQ(section.size(), ny);
        }

        int folded = 0;
        for (std::size_t i = 0; i + 1 < grid.size(); ++i) {
            for (std::size_t j = 0; j + 1 < ny; ++j) {
                const GridPoint& a = grid[i][j];
                const GridPoint& b = grid[i + 1][j];
                const GridPoint& c = grid[i + 1][j + 1];
                const GridPoint& d = grid[i][j + 1];
                folded += cross(a, b, d) <= 0.0 || cross(b, c, a) <= 0.0 || cross(c, d, b) <= 0.0 ||
                          cross(d, a, c) <= 0.0;
            }
        }
        EXPECT_EQ(folded, 0) << "cells whose corners do not turn from the right to the left bank";

        // The channel 2.5 m below its bank tops, the floodplains above it at both edges, and
        // under water at the outlet level of the flood.
        double outlet = 0.0;
        for (const std::string& line : lines_of(read_file("made/control"))) {
            if (line.rfind("W 1 ", 0) == 0) {
                std::istringstream words(line.substr(4));
                double strickler = 0.0;
                double discharge = 0.0;
                words >> strickler >> discharge >> outlet;
            }
        }
        for (std::size_t i = 0; i < grid.size(); ++i) {
            for (std::size_t j : {std::size_t{0}, ny - 1}) {
                EXPECT_GT(grid[i][j].z - grid[i][middle].z, 1.5) << "section " << i + 1;
            }
        }
        for (std::size_t j : {std::size_t{0}, ny - 1}) {
            EXPECT_GT(outlet, grid.back()[j].z) << "a dry floodplain at the outlet";
            EXPECT_LT(outlet, grid.back()[j].z + 1.5);
        }

        // The centreline: its length, and the turning of each stretch of one sign of curvature.
        double length = 0.0;
        for (std::size_t i = 0; i + 1 < grid.size(); ++i) {
            length += std::hypot(grid[i + 1][middle].x - grid[i][middle].x,
                                 grid[i + 1][middle].y - grid[i][middle].y);
        }
        EXPECT_NEAR(length, shape.length, 0.003 * shape.length);
        struct Bend {
            int sign = 0;
            double turning = 0.0;   // rad
            double curvature = 0.0; // largest |curvature|, 1/m
        };
        std::vector<Bend> bends;
        for (std::size_t i = 1; i + 1 < grid.size(); ++i) {
            const GridPoint& a = grid[i - 1][middle];
            const GridPoint& b = grid[i][middle];
            const GridPoint& c = grid[i + 1][middle];
            const double ab = std::hypot(b.x - a.x, b.y - a.y);
            const double bc = std::hypot(c.x - b.x, c.y - b.y);
            const double ca = std::hypot(a.x - c.x, a.y - c.y);
            const double curvature = 2.0 * cross(a, b, c) / (ab * bc * ca);
            const double turning =
                std::atan2(cross(a, b, c), (b.x - a.x) * (c.x - b.x) + (b.y - a.y) * (c.y - b.y));
            if (std::fabs(curvature) < 1e-4) {
                continue; // a straight
            }
            const int sign = curvature > 0.0 ? 1 : -1;
            if (bends.empty() || bends.back().sign != sign) {
                bends.push_back({sign, 0.0, 0.0});
            }
            bends.back().turning += turning;
            bends.back().curvature = std::max(bends.back().curvature, std::fabs(curvature));
        }
        ASSERT_EQ(bends.size(), static_cast<std::size_t>(shape.bends));
        const double pi = std::acos(-1.0);
        for (std::size_t m = 0; m < bends.size(); ++m) {
            EXPECT_EQ(bends[m].sign, m % 2 == 0 ? 1 : -1) << "bend " << m + 1;
            EXPECT_NEAR(1.0 / bends[m].curvature, shape.radius, 0.02 * shape.radius)
                << "bend " << m + 1;
            EXPECT_NEAR(std::fabs(bends[m].turning) * 180.0 / pi, shape.bend_angle, 1.0)
                << "bend " << m + 1;
        }
    }
}

// A bend the grid cannot follow is refused by name before anything is written.
TEST(MeanderScript, RefusesABendTheGridCannotFollow) {
    const struct {
        const char* options;
        const char* says;
    } cases[] = {
        {"--radius 55", "--radius 55 m"},
        {"--bend-angle 200", "--bend-angle 200"},
        {"--bends 0", "--bends 0"},
        {"--bends 6 --length 900", "--length 900 m"},
        {"--radius 60 --bend-angle 40", "--bend-angle 40 degrees"},
    };
    for (const auto& c : cases) {
        ProjectDir project;
        EXPECT_NE(run_command("python3 " + EXAMPLE + "make_meander.py --out made " + c.options +
                              " > made.txt 2>&1"),
                  0)
            << c.options;
        EXPECT_NE(read_file("made.txt").find(c.says), std::string::npos)
            << c.options << ": " << read_file("made.txt");
        EXPECT_FALSE(file_exists("made/koordina")) << c.options;
    }
}
