// A longer reach: a flat channel 3 m wide, 101 cross-sections 1 m apart (and variants 0.5 and
// 2 m apart), 3 m3/s, the outlet at 1.0 m, the example channel's five levels. The surface from
// the pressure (F 36 2) moves after every iteration; over 100 cross-sections it needs a lower
// relaxation than over the 20 of the example, which the update takes by itself. The steady
// surface is that of the periodic update of a fixed surface (F 36 0, K 1 second value) and
// rises upstream as Manning's friction slope says.
#include "support/project.h"
#include "support/resultfile.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr int SECTIONS = 101;
constexpr double WIDTH = 3.0;     // m
constexpr double DISCHARGE = 3.0; // m3/s
constexpr double OUTLET = 1.0;    // m
constexpr double MANNING = 40.0;  // m^(1/3)/s
constexpr double GRAVITY = 9.81;  // m/s2

// The flat channel's bed grid, five numbers a point: i j x y z.
std::string flat_koordina(double spacing) {
    std::string text;
    for (int i = 1; i <= SECTIONS; i++) {
        for (int j = 1; j <= 7; j++) {
            char line[96];
            std::snprintf(line, sizeof line, "%d %d %f %f 0.0\n", i, j, spacing * (i - 1),
                          0.5 * (j - 1));
            text += line;
        }
    }
    return text;
}

// The outflow follows the profile of the flow beside it (update 1): the uniform profile of
// update 0 would dip the surface by 4 mm before the outlet.
const char* const REACH = "G 1 101 7 6 1\nW 1 40.0 3.0 1.0\nW 2 3 1 51 101\nK 1 4000 100000\n"
                          "-G 7\n+G 7 0 1 2 7 2 6 0 0 3.0 0.0 0.0 0.0\n"
                          "+G 7 1 -1 2 7 2 6 0 1 3.0 0.0 0.0 0.0\n";

// Runs the reach in a subdirectory; the status of the run.
int run_reach(const std::string& directory, const std::string& example, double spacing,
              const std::string& changes) {
    const std::filesystem::path home = std::filesystem::current_path();
    std::filesystem::create_directory(directory);
    std::filesystem::current_path(directory);
    copy_example(example, std::string(REACH) + changes);
    write_file("koordina", flat_koordina(spacing));
    const int status = run_noruk_batch();
    std::filesystem::current_path(home);
    return status;
}

// Rise of the surface over the reach by the gradually varied flow of a flat bed,
// dh/dx = -S / (1 - Fr^2), S = (Q / (M A R^(2/3)))^2, marched from the outlet upstream in steps
// of a centimetre; the hydraulic radius with the banks as walls, or that of a wide channel
// (the depth) without them.
double manning_rise(double length, bool banks) {
    double depth = OUTLET;
    const double step = 0.01; // m
    for (double x = 0.0; x < length; x += step) {
        const double area = WIDTH * depth;
        const double radius = banks ? area / (WIDTH + 2.0 * depth) : depth;
        const double slope =
            std::pow(DISCHARGE / (MANNING * area * std::pow(radius, 2.0 / 3.0)), 2.0);
        const double froude2 = DISCHARGE * DISCHARGE / (GRAVITY * area * area * depth);
        depth += slope / (1.0 - froude2) * step;
    }
    return depth - OUTLET;
}

// The water level of the middle grid line, from koosurf, per cross-section.
std::vector<double> middle_levels(const std::string& directory) {
    std::vector<double> levels(SECTIONS + 1, NAN);
    for (const std::string& line : lines_of(read_file(directory + "/koosurf"))) {
        int i = 0, j = 0;
        double x = 0.0, y = 0.0, bed = 0.0, level = 0.0;
        if (std::sscanf(line.c_str(), "%d %d %lf %lf %lf %lf", &i, &j, &x, &y, &bed, &level) == 6 &&
            j == 4 && i >= 1 && i <= SECTIONS) {
            levels[i] = level;
        }
    }
    return levels;
}

// The residuals the results file was written with, each below F 211 (1e-4) of a converged
// run; the file writes six decimals, so half a unit of the last is allowed.
void expect_converged(const std::string& directory) {
    bool found = false;
    for (const std::string& line : lines_of(read_file(directory + "/result"))) {
        if (line.rfind("Residuals:", 0) != 0) {
            continue;
        }
        found = true;
        std::istringstream in(line.substr(10));
        double value = 0.0;
        while (in >> value) {
            EXPECT_LT(value, 1e-4 + 5e-7) << directory << ": " << line;
        }
    }
    EXPECT_TRUE(found) << directory;
}

struct Reach {
    const char* name;
    const char* example;
    double spacing; // m between cross-sections
};

void PrintTo(const Reach& r, std::ostream* out) {
    *out << r.name;
}

class LongReachConvergence : public testing::TestWithParam<Reach> {};

TEST_P(LongReachConvergence, SurfaceFromThePressureSettles) {
    const Reach& r = GetParam();
    ProjectDir project;
    ASSERT_EQ(run_reach("pressure", r.example, r.spacing, "F 36 2"), 0)
        << read_file("pressure/stderr.txt");
    expect_converged("pressure");
    const bool twodim = std::string(r.example) == "channel2d";
    const ResultFile result = read_result_file("pressure/result");
    ASSERT_EQ(result.xnumber, SECTIONS);
    // Every cross-section carries the inflow, within 0.2 % (a tenth of a good gauging).
    for (int i = 1; i < SECTIONS; i++) {
        double flux = 0.0;
        for (int j = 2; j <= result.ynumber; j++) {
            for (int k = twodim ? 0 : 2; k <= (twodim ? 0 : result.znumber); k++) {
                flux += result.at(i, j, k, RES_F1);
            }
        }
        EXPECT_NEAR(flux, 1000.0 * DISCHARGE, 2e-3 * 1000.0 * DISCHARGE) << "section " << i;
    }
    // The level falls along the flow, from cross-section to cross-section (a millimetre for
    // the six digits of the file and the level's wiggle at the ends).
    const std::vector<double> levels = middle_levels("pressure");
    for (int i = 2; i <= SECTIONS; i++) {
        EXPECT_LE(levels[i], levels[i - 1] + 1e-3) << "grid line " << i;
    }
    EXPECT_NEAR(levels[SECTIONS], OUTLET, 1e-3);
    // The rise over the reach: the depth-averaged flow has no bank friction (K 2 is not
    // read), so it rises as a wide channel; the 3D flow has its wall laws on the banks and
    // rises as a channel whose banks are walls. Both within 20 %: the rough log law of the
    // wall laws with ks = (26 / M)^6 and Strickler's law differ by that much at these depths.
    const double length = r.spacing * (SECTIONS - 1);
    const double rise = levels[1] - levels[SECTIONS];
    const double expected = manning_rise(length, !twodim);
    EXPECT_NEAR(rise, expected, 0.2 * expected);

    // The same surface from the periodic update of a fixed surface: both are steady
    // solutions of one problem; they agree to 2 mm, a fiftieth of the rise.
    ASSERT_EQ(run_reach("periodic", r.example, r.spacing, "F 36 0\nK 1 4000 50"), 0)
        << read_file("periodic/stderr.txt");
    const std::vector<double> periodic = middle_levels("periodic");
    for (int i = 1; i <= SECTIONS; i += 10) {
        EXPECT_NEAR(levels[i], periodic[i], 2e-3) << "grid line " << i;
    }
}

const Reach REACHES[] = {
    {"ThreeDimensional", "channel", 1.0},
    {"DepthAveraged", "channel2d", 1.0},
    {"DepthAveragedHalfMetre", "channel2d", 0.5},
    {"DepthAveragedTwoMetres", "channel2d", 2.0},
};

INSTANTIATE_TEST_SUITE_P(Flat, LongReachConvergence, testing::ValuesIn(REACHES),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
