// Extra outputs of the results writer (F 212) and spillmid: the direction of the bed velocity
// against the grid, the mean values, the outflow profile, the square bed grid, the fraction of
// steep bed, and files that cannot be written.
#include "common/arrays.h"
#include "common/control.h"
#include "common/exitstatus.h"
#include "common/grid.h"
#include "common/runstate.h"
#include "outputtext.h"
#include "results/results.h"
#include "support/fixture.h"
#include "support/project.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace {
using Names = std::vector<std::string>;
using Lines = std::vector<std::string>;

void uniform_velocity(double u, double v, double w) {
    for (int i = 1; i <= xnumber + 1; i++) {
        for (int j = 1; j <= ynumber + 1; j++) {
            for (int k = 1; k <= znumber + 1; k++) {
                xvel[i][j][k] = u;
                yvel[i][j][k] = v;
                zvel[i][j][k] = w;
            }
        }
    }
}

void write_extra(int extra) {
    resultformat = 6; // no file of an output mode
    extraoutput = extra;
    writeres();
}

} // namespace

// Extra output 1: uniform flow along the grid lines of a rectangular grid is wholly in the
// grid direction (mean +-1 along, 0 across); flow along the cross-sections is wholly across.
TEST(ExtraOutputs, BedVelocityDirectionAgainstTheGrid) {
    const struct {
        double u, v;
        const char* along;
        const char* across;
    } cases[] = {
        {0.5, 0.0, "1.000000", "0.000000"},
        {-0.3, 0.0, "-1.000000", "0.000000"},
        {0.0, 0.2, "0.000000", "1.000000"},
        {0.3, 0.4, "0.600000", "0.800000"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("u = " + std::to_string(c.u) + ", v = " + std::to_string(c.v));
        ProjectDir project;
        ASSERT_TRUE(build_channel(straight_channel()));
        uniform_velocity(c.u, c.v, 0.0);
        write_extra(1);
        EXPECT_TRUE(log_holds(std::string("Average bed velocity vector in grid direction is: ") +
                              c.along +
                              "\nAverage bed velocity vector normal to the grid "
                              "direction is: " +
                              c.across + "\n"));
        EXPECT_EQ(files_written(), Names{});
    }
}

// Extra output 2: means of u, v, w over the cells, the mean bed shear stress over the bed
// columns, and over the columns of the line j = 2: the field the flow leaves for the sediment
// steps (here 2 N/m2 on the line j = 2, 1 N/m2 elsewhere, -2, not computed, on the banks).
TEST(ExtraOutputs, MeanVelocitiesAndBedShear) {
    ProjectDir project;
    ASSERT_TRUE(build_channel(straight_channel()));
    uniform_velocity(0.5, 0.1, -0.02);
    for (int i = 1; i <= xnumber + 1; i++) {
        for (int j = 1; j <= ynumber + 1; j++) {
            const bool bed = i >= 2 && i <= xnumber && j >= 2 && j <= ynumber;
            bedshear[i][j] = !bed ? -2.0 : (j == 2 ? 2.0 : 1.0); // 5 of 20 on line j = 2
        }
    }
    write_extra(2);
    char expected[200];
    std::snprintf(expected, sizeof expected,
                  "Averaged velocity vectors: Ux=0.500000, Uz=0.100000, Uz=-0.020000 (m/s)\n"
                  "Averege bed shear stress: %lf Pa, 2.000000 Pa\n",
                  (5 * 2.0 + 15 * 1.0) / 20.0);
    EXPECT_TRUE(log_holds(expected)) << read_file("boogie");
}

// Extras 1 and 2 need the log: one that cannot be opened ends the process with -3.
TEST(ExtraOutputs, LogThatCannotBeOpenedEndsTheProcess) {
    for (int extra : {1, 2}) {
        SCOPED_TRACE("F 212 = " + std::to_string(extra));
        ProjectDir project;
        ASSERT_TRUE(build_channel(straight_channel()));
        std::filesystem::remove("boogie");
        std::filesystem::create_directories("boogie/taken");
        EXPECT_EXIT(write_extra(extra),
                    ::testing::ExitedWithCode(shell_status(ExitStatus::file_access)),
                    "cannot open file 'boogie' ");
    }
}

// Extra output 3: the last interior cross-section as D records of the inflow-profile file,
// j outer, k inner.
TEST(ExtraOutputs, OutflowProfileInTheInflowLayout) {
    ProjectDir project;
    ASSERT_TRUE(build_channel(straight_channel()));
    for (int j = 1; j <= ynumber + 1; j++) {
        for (int k = 1; k <= znumber + 1; k++) {
            xvel[xnumber][j][k] = 0.1 * j + 0.01 * k;
            yvel[xnumber][j][k] = -0.001 * j;
            zvel[xnumber][j][k] = 0.0001 * k;
            kinen[xnumber][j][k] = 0.002;
            epsilon[xnumber][j][k] = 0.0005 * k;
            xvel[xnumber - 1][j][k] = 99.0; // not the last interior cross-section
        }
    }
    write_extra(3);
    const Lines lines = lines_of(read_file("innflow.t"));
    ASSERT_EQ(lines.size(), static_cast<std::size_t>((ynumber - 1) * (znumber - 1)));
    EXPECT_EQ(lines.front(), "D 2 2 0.220000 -0.002000 0.000200 0.002000 0.001000");
    EXPECT_EQ(lines[1], "D 2 3 0.230000 -0.002000 0.000300 0.002000 0.001500");
    EXPECT_EQ(lines.back(), "D 5 5 0.550000 -0.005000 0.000500 0.002000 0.002500");
}

// Extra output 4: ynumber x ynumber bed points; each cross-section is the first one shifted at
// right angles to it (turned clockwise) by its length over ynumber - 1, at its bed levels.
TEST(ExtraOutputs, SquareBedGridFromTheFirstCrossSection) {
    const struct {
        const char* name;
        Channel channel;
    } cases[] = {
        // The largest grid first: the arrays of a process keep their first extents.
        {"long",
         [] {
             Channel c = straight_channel();
             c.xnumber = 9;
             return c;
         }()},
        {"straight", straight_channel()},
        {"oblique and sloping", skewed_channel()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ProjectDir project;
        ASSERT_TRUE(build_channel(c.channel));
        write_extra(4);
        const Lines lines = lines_of(read_file("koordina.in"));
        ASSERT_EQ(lines.size(), static_cast<std::size_t>(ynumber * ynumber));
        // The first cross-section runs along (ax, ay); clockwise at right angles is (ay, -ax).
        const double ax = xc[1][ynumber] - xc[1][1];
        const double ay = yc[1][ynumber] - yc[1][1];
        const double step = std::hypot(ax, ay) / (ynumber - 1);
        for (int i = 1; i <= ynumber; i++) {
            for (int j = 1; j <= ynumber; j++) {
                const std::vector<double> v = numbers_in(lines[(i - 1) * ynumber + (j - 1)]);
                ASSERT_EQ(v.size(), 5u);
                EXPECT_EQ(v[0], i);
                EXPECT_EQ(v[1], j);
                const double shift = step * (i - 1) / std::hypot(ax, ay);
                EXPECT_NEAR(v[2], xc[1][j] + shift * ay, 2e-6);
                EXPECT_NEAR(v[3], yc[1][j] - shift * ax, 2e-6);
                EXPECT_NEAR(v[4], zc[1][j][1], 2e-6);
            }
        }
        if (c.channel.skew == 0.0) {
            // The first cross-section, 2 m along y at x = 0, spans a 2 m square towards +x.
            EXPECT_EQ(lines[ynumber - 1], "1 5 0.000000 2.000000 0.000000");
            EXPECT_EQ(lines.back(), "5 5 2.000000 2.000000 0.000000");
        }
    }
}

// Extra output 8: a bed falling along the surface flow more steeply than about 17 degrees
// (0.2967 rad) counts as sloping; rising, flat or gentler beds do not.
TEST(ExtraOutputs, FractionOfSteepBed) {
    const struct {
        double slope;
        double u;
        const char* fraction;
    } cases[] = {
        {0.0, 0.5, "0.000000e+00"},
        {0.5, 0.5, "1.000000e+00"},  // 26.6 degrees, falling along the flow
        {0.5, -0.5, "0.000000e+00"}, // the same bed against the flow
        {0.2, 0.5, "0.000000e+00"},  // 11.3 degrees
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("slope " + std::to_string(c.slope) + ", u = " + std::to_string(c.u));
        ProjectDir project;
        Channel channel = straight_channel();
        channel.bedslope = c.slope;
        ASSERT_TRUE(build_channel(channel));
        uniform_velocity(c.u, 0.0, 0.0);
        write_extra(8);
        EXPECT_EQ(read_file("boogie.slo"),
                  std::string("Fraction of sloping area: ") + c.fraction + "\n");
    }
}

// spillmid at the end of a free-surface run (F 36 = 1): per cross-section the x of grid line 2,
// the level 0.78 z(2) + 0.22 z(1) near the first bank and the level of grid line 6, or of the
// last grid line on a narrower grid.
TEST(ExtraOutputs, SpillmidWaterLevels) {
    for (int points : {8, 4}) { // the larger grid first: arrays keep their first extents
        SCOPED_TRACE(std::to_string(points) + " points per cross-section");
        ProjectDir project;
        Channel channel = straight_channel();
        channel.ynumber = points;
        ASSERT_TRUE(build_channel(channel));
        for (int i = 1; i <= xnumber; i++) {
            for (int j = 1; j <= ynumber; j++) {
                zc[i][j][znumber] = 1.0 + 0.01 * j;
            }
        }
        surfacemode = 1;
        MaxIter = 7;
        IterCount = 7;
        writeres();
        const Lines lines = lines_of(read_file("spillmid"));
        ASSERT_EQ(lines.size(), static_cast<std::size_t>(xnumber));
        const double far = 1.0 + 0.01 * std::min(6, points);
        for (int i = 1; i <= xnumber; i++) {
            const std::vector<double> v = numbers_in(lines[i - 1]);
            ASSERT_EQ(v.size(), 3u);
            EXPECT_NEAR(v[0], 2.0 * (i - 1), 2e-6);
            EXPECT_NEAR(v[1], 0.78 * 1.02 + 0.22 * 1.01, 2e-6);
            EXPECT_NEAR(v[2], far, 2e-6);
        }
    }
}

// The extra files and spillmid that cannot be written end the writer's call without a message
// and leave no partial file; spillmid failing also skips the results file of that call.
TEST(ExtraOutputs, FilesThatCannotBeWrittenEndTheCallSilently) {
    const struct {
        const char* name;
        int extra;
        bool endofrun;
        Names files;
    } cases[] = {
        {"innflow.t", 3, false, {"innflow.t", "result"}},
        {"koordina.in", 4, false, {"koordina.in", "result"}},
        {"boogie.slo", 8, false, {"boogie.slo", "result"}},
        {"spillmid", 0, true, {"koosurf", "spillmid"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ProjectDir project;
        ASSERT_TRUE(build_channel(straight_channel()));
        std::filesystem::create_directories(std::string(c.name) + "/taken");
        extraoutput = c.extra;
        if (c.endofrun) {
            surfacemode = 1;
            MaxIter = 3;
            IterCount = 3;
        }
        set_statustext("before");
        writeres();
        EXPECT_EQ(files_written(), c.files);
        EXPECT_EQ(get_statustext(), c.endofrun ? "before" : "have written result file  ");
        EXPECT_EQ(writebusy, 0);
        EXPECT_TRUE(std::filesystem::is_directory(c.name));
    }
}
