// Output variables of the exchange files: the value of each letter, the printed form, and the
// column values (sieve diameter, porosity at a level, Froude number, depth-averaged speed)
// against what their definitions give by hand.
#include "common/arrays.h"
#include "common/constants.h"
#include "common/control.h"
#include "common/grid.h"
#include "exchange_support.h"
#include "results/results.h"
#include "support/project.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>

namespace {
std::string printed(const std::function<void(FILE*)>& write) {
    char* text = nullptr;
    std::size_t size = 0;
    FILE* out = open_memstream(&text, &size);
    write(out);
    std::fclose(out);
    std::string result(text, size);
    std::free(text);
    return result;
}

} // namespace

// What each letter reads; the record's size picks the sediment size or water-quality component,
// and a size that the run does not have gives 0.
TEST(OutputLetters, ValuesOfTheLetters) {
    ProjectDir project;
    Channel channel = tiny_channel();
    channel.nsizes = 2;
    channel.parameters = [] {
        nwq = 2;
        cmu = 0.085;
    };
    ASSERT_TRUE(build_channel(channel));
    fill_exchange_fields();
    rhosqrtcmu = WATER_DENSITY * std::sqrt(cmu); // as set_cmu sets it with c_mu
    // A bed shear of its own in every column, as the flow leaves it (N/m2).
    for (int i = 1; i <= xnumber + 1; i++) {
        for (int j = 1; j <= ynumber + 1; j++) {
            bedshear[i][j] = 1.0 + 0.1 * i + 0.01 * j;
        }
    }
    const int Z = znumber;
    using Value = std::function<double(int, int, int)>;
    const struct {
        char letter;
        int size;
        Value value;
    } letters[] = {
        {'z', 0, [](int i, int j, int) { return zc[i][j][0]; }},
        {'y', 0, [Z](int i, int j, int) { return zc[i][j][Z] - zc[i][j][0]; }},
        {'v', 0, [Z](int i, int j, int) { return zc[i][j][Z]; }},
        {'t', 0, [](int, int, int) { return 10000.0; }}, // the fixture's fixed bed
        {'s', 0, [](int, int, int) { return 0.0; }},     // the bed has not moved
        {'r', 0, [](int i, int j, int) { return roughness[i][j]; }},
        // The bed shear stress of the field; the nodes on the outline show the column inside.
        {'m', 0,
         [](int i, int j, int) {
             return bedshear[std::clamp(i, 2, xnumber)][std::clamp(j, 2, ynumber)];
         }},
        {'h', 0, [](int i, int j, int) { return BedMove[i][j]; }},
        {'l', 0, [](int i, int j, int) { return BSedDistrib[0][i][j] + InactiveDistrib[0][i][j]; }},
        {'L', 0, [](int i, int j, int) { return BSedDistrib[0][i][j]; }},
        {'b', 0, [](int i, int j, int) { return bedformheight[i][j]; }},
        {'f', 2, [](int i, int j, int) { return BSedDistrib[2][i][j]; }},
        {'f', 3, [](int, int, int) { return 0.0; }},
        {'j', 1, [](int i, int j, int) { return InactiveDistrib[1][i][j]; }},
        {'w', 0, [](int i, int j, int k) { return zvel[i][j][k]; }},
        {'u', 0, [](int i, int j, int k) { return std::hypot(xvel[i][j][k], yvel[i][j][k]); }},
        {'p', 0, [](int i, int j, int k) { return pressure[i][j][k]; }},
        {'k', 0, [](int i, int j, int k) { return kinen[i][j][k]; }},
        {'e', 0, [](int i, int j, int k) { return epsilon[i][j][k]; }},
        {'d', 0, [](int i, int j, int k) { return turbvisc[i][j][k]; }},
        {'c', 2, [](int i, int j, int k) { return conc[2][i][j][k]; }},
        {'c', 0, [](int i, int j, int k) { return conc[0][i][j][k]; }},
        // The ghost nodes but the inflow section's show the cell next to them.
        {'q', 1,
         [](int i, int j, int k) {
             return wqconc[1][std::min(i, xnumber)][std::clamp(j, 2, ynumber)][std::max(k, 2)];
         }},
        {'q', 2, [](int, int, int) { return 0.0; }}, // components 0 and 1 only
        {'I', 0, [](int i, int j, int k) { return 0.001 * vertvisc[i][j][k]; }},
        {'P', 0, [](int, int, int) { return 0.0; }}, // no porous layers in this run
        {'A', 0, [](int, int, int) { return 0.0; }},
        {'x', 0, [](int, int, int) { return 0.0; }},
    };
    for (const auto& l : letters) {
        SCOPED_TRACE(std::string("letter ") + l.letter + " size " + std::to_string(l.size));
        for (int i : {1, 3, xnumber + 1}) {
            for (int j : {1, 2, ynumber + 1}) {
                for (int k : {1, 2, znumber}) {
                    EXPECT_DOUBLE_EQ(outputvalue(l.letter, l.size, i, j, k), l.value(i, j, k))
                        << where(i, j, k);
                }
            }
        }
    }
}

// " 0.0" below 1e-14 in magnitude, else printf's " %lg".
TEST(OutputLetters, PrintedForm) {
    const struct {
        double value;
        const char* text;
    } values[] = {
        {5.0e-15, " 0.0"},
        {-9.9e-15, " 0.0"},
        {0.0, " 0.0"},
        {2.5, " 2.5"},
        {-1.0e-14, " -1e-14"},
        {1.0e-5, " 1e-05"},
        {123456789.0, " 1.23457e+08"},
        {-0.000123456789, " -0.000123457"},
        {100000.0, " 100000"},
    };
    for (const auto& v : values) {
        EXPECT_EQ(printed([&](FILE* out) { write_outputvalue(out, v.value); }), v.text);
    }
}

// The numbers of the files are formatted as printf formats them, also the extremes.
TEST(OutputLetters, NumbersAsPrintfWritesThem) {
    for (double value :
         {0.0, -0.0, 1.0 / 3.0, -2.5e-7, 123456.789, 9.81e12, 1.0e300, -1.0e-300, 5.0e-15}) {
        char expected[400];
        std::snprintf(expected, sizeof expected, "%lf|%le %lg\n", value, value, value);
        EXPECT_EQ(printed([&](FILE* out) {
                      write_number(out, value, std::chars_format::fixed, '|');
                      write_number(out, value, std::chars_format::scientific, ' ');
                      write_number(out, value, std::chars_format::general, '\0');
                      std::fputc('\n', out);
                  }),
                  expected);
    }
}

// The sieve diameter interpolates the cumulative grain-size curve, taken at the middle of each
// size class, linearly in the diameter; outside the curve it is the coarsest or finest size.
TEST(OutputLetters, SieveDiameter) {
    const double d[4] = {0.0, 0.008, 0.002, 0.0005}; // m, coarsest first
    const struct {
        int sizes;
        double f1, f2, f3; // fractions, coarsest first
        double fraction;
        double diameter;
    } cases[] = {
        // Middles of the classes: fine 0.2, medium 0.6, coarse 0.9. S = 0.5 lies a quarter of
        // the way from the medium middle down to the fine one.
        {3, 0.2, 0.4, 0.4, 0.5, 0.25 * d[3] + 0.75 * d[2]},
        // S = 0.75 lies half way between the medium (0.6) and coarse (0.9) middles.
        {3, 0.2, 0.4, 0.4, 0.75, 0.5 * d[2] + 0.5 * d[1]},
        // S = 0.9 is at the coarse class's middle: its diameter.
        {3, 0.2, 0.4, 0.4, 0.9, d[1]},
        // The fractions never bring the curve above S: the coarsest size.
        {3, 0.1, 0.1, 0.1, 0.5, d[1]},
        // The finest class alone passes S at its middle: the finest size.
        {3, 0.0, 0.0, 1.0, 0.4, d[3]},
        // An empty layer: the coarsest size, no division by zero.
        {3, 0.0, 0.0, 0.0, 0.5, d[1]},
        // One size: its diameter.
        {1, 1.0, 0.0, 0.0, 0.5, d[1]},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("fractions " + std::to_string(c.f1) + " " + std::to_string(c.f2) + " " +
                     std::to_string(c.f3) + " at " + std::to_string(c.fraction));
        ProjectDir project;
        Channel channel = tiny_channel();
        channel.nsizes = c.sizes;
        ASSERT_TRUE(build_channel(channel));
        for (int n = 1; n <= 3; n++) {
            diameter[n] = d[n];
        }
        const double fractions[4] = {0.0, c.f1, c.f2, c.f3};
        for (int n = 1; n <= c.sizes; n++) {
            BSedDistrib[n][3][2] = fractions[n];
            InactiveDistrib[n][3][2] = fractions[n];
        }
        EXPECT_NEAR(sievediameter(BSedDistrib, 3, 2, c.fraction), c.diameter, 1e-12);
        if (c.fraction == 0.5) {
            EXPECT_NEAR(outputvalue('a', 0, 3, 2, 2), c.diameter, 1e-12);
            EXPECT_NEAR(outputvalue('J', 0, 3, 2, 2), c.diameter, 1e-12);
        }
    }
}

// The porosity at a level is linear between the porosities given at the four levels of the
// column, 0 at and above the top level, and the lowest layer's value below the lowest level.
TEST(OutputLetters, PorosityAtALevel) {
    ProjectDir project;
    Channel channel = tiny_channel();
    channel.parameters = [] { optionP = 1; };
    ASSERT_TRUE(build_channel(channel));
    const double levels[4] = {1.0, 2.0, 3.0, 4.0}; // m
    const double porosity[4] = {0.9, 0.6, 0.3, 0.1};
    for (int c = 0; c < 4; c++) {
        PorosityLevel[2][3][c] = levels[c];
        PorosityBed[2][3][c] = porosity[c];
    }
    // The weights carry a 1e-6 m guard against equal levels.
    constexpr double GUARD = 2e-6;
    const struct {
        double level;
        double value;
    } cases[] = {
        {1.5, 0.75}, {2.0, 0.6}, {2.25, 0.525}, {3.9, 0.12}, {4.0, 0.0}, {7.0, 0.0}, {0.5, 0.9},
    };
    for (const auto& c : cases) {
        EXPECT_NEAR(porosityatlevel(2, 3, c.level), c.value, GUARD) << "at " << c.level << " m";
    }
    // The letter P reads the porosity at the mean level of its grid line over the column.
    const double line3 = levelpoint(2, 3, 3);
    EXPECT_DOUBLE_EQ(outputvalue('P', 0, 2, 3, 3), porosityatlevel(2, 3, line3));
}

// Froude number and depth-averaged speed of a column: with the velocity linear in the height
// above the bed, the depth average is the velocity at half depth (each cell's centre value
// integrates a linear profile exactly), and the Froude number is that speed over sqrt(g h),
// not the plain mean of the uneven cells. A column without depth has Froude number 0.
TEST(OutputLetters, FroudeNumberAndDepthAveragedSpeed) {
    ProjectDir project;
    Channel channel = skewed_channel(); // uneven layers: plain and weighted means differ
    channel.depth = 2.0;
    ASSERT_TRUE(build_channel(channel));
    const int i = 3;
    const int j = 2;
    const double depth = levelpoint(i, j, znumber) - levelpoint(i, j, 1);
    const double bottom = 0.5;   // m/s at the bed
    const double gradient = 0.4; // 1/s
    double plainmean = 0.0;
    for (int k = 2; k <= znumber; k++) {
        const double height = cellcentre(i, j, k) - levelpoint(i, j, 1);
        const double speed = bottom + gradient * height;
        // Along a direction 30 degrees off the x axis: only the horizontal speed counts.
        xvel[i][j][k] = speed * std::cos(M_PI / 6.0);
        yvel[i][j][k] = speed * std::sin(M_PI / 6.0);
        plainmean += speed / (znumber - 1);
    }
    EXPECT_NEAR(depth, 2.0, 1e-12);
    EXPECT_NEAR(depthaveragedspeed(i, j), bottom + gradient * 0.5 * depth, 1e-9);
    EXPECT_NEAR(froudenumber(i, j), (bottom + gradient * 0.5 * depth) / std::sqrt(GRAVITY * depth),
                1e-9);
    EXPECT_GT(std::fabs(plainmean - (bottom + gradient * 0.5 * depth)), 1e-3);
    EXPECT_DOUBLE_EQ(outputvalue('D', 0, i, j, 4), depthaveragedspeed(i, j));
    EXPECT_DOUBLE_EQ(outputvalue('F', 0, i, j, 4), froudenumber(i, j));

    // The corner column of the grid has no cell heights: no Froude number, no speed.
    xvel[1][1][2] = 1.0;
    EXPECT_EQ(froudenumber(1, 1), 0.0);
    EXPECT_EQ(depthaveragedspeed(1, 1), 0.0);
}
