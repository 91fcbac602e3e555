// Initial flow field of a river: the backwater water surface and the start field on it.
#include "common/arrays.h"
#include "common/columns.h"
#include "common/constants.h"
#include "common/control.h"
#include "common/grid.h"
#include "common/log.h"
#include "common/runstate.h"
#include "flow3d/flow3d.h"
#include "flow3d/initialflow.h"
#include "setup/gridservices.h"
#include "setup/setup.h"
#include "support/fixture.h"
#include "support/project.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <initializer_list>
#include <sstream>
#include <string>
#include <vector>

namespace {

// A straight rectangular river: bed flat across, falling along x.
struct River {
    int xnumber = 11;
    int znumber = 6;
    double length = 100.0; // m
    double width = 4.0;    // m
    double depth = 0.8;    // m at the outlet
    double bedslope = 0.001;
    double strickler = 40.0; // m^(1/3)/s
    double discharge = 1.0;  // m3/s
    std::vector<int> listed = {1, 6, 11};
    bool unevenlayers = false; // grid lines bunched towards the bed
};

Channel channel_of(const River& river) {
    Channel channel = straight_channel();
    channel.xnumber = river.xnumber;
    channel.znumber = river.znumber;
    channel.length = river.length;
    channel.width = river.width;
    channel.depth = river.depth;
    channel.bedslope = river.bedslope;
    channel.unevenlayers = river.unevenlayers;
    return channel;
}

// Builds the river and sets what the control file would: W 1, W 2 and the Manning-Strickler
// number of every cross-section.
bool build_river(const River& river) {
    Channel channel = channel_of(river);
    channel.parameters = [river] {
        discharge = river.discharge;
        W2No = static_cast<int>(river.listed.size());
        for (int n = 0; n < W2No; n++) {
            W2list[n + 1] = river.listed[n];
        }
    };
    if (!build_channel(channel)) {
        return false;
    }
    for (int i = 0; i <= xnumber + 1; i++) {
        manning[i] = river.strickler;
    }
    return true;
}

// The river listed at cross-section 1 only, its bank points j = 1 raised 2 m above the water.
bool build_river_with_dry_bank(River& river) {
    river.listed = {1};
    if (!build_river(river)) {
        return false;
    }
    for (int i = 1; i <= xnumber; i++) {
        for (int k = 0; k <= znumber; k++) {
            zc[i][1][k] += 2.0;
        }
    }
    return true;
}

// Discharge of a wide rectangular channel at normal depth h by the Manning-Strickler law as the
// backwater computation evaluates it: S = V^2 / (M^2 R^1.333) with R = A / P = h.
double normal_discharge(const River& river, double h) {
    return river.width * h * river.strickler * std::pow(h, 1.333 / 2.0) * std::sqrt(river.bedslope);
}

double bed_of(const River& river, int i) {
    return -river.bedslope * (i - 1) * river.length / (river.xnumber - 1);
}

double water_depth(int i, int j) {
    return zc[i][j][znumber] - zc[i][j][0];
}

// Height of the centre of cell k above the bed, for a column of depth h laid by zdistribution.
double centre_height(double h, int k) {
    return h * 0.5 * (zdistribution[k - 1] + zdistribution[k]) / 100.0;
}

} // namespace

// A river at normal depth stays at normal depth everywhere, and the start field is the
// uniform flow of that depth: mean velocity Q / A, bed shear rho g R S, the log law over the
// depth and the eddy viscosity of its formula.
TEST(InitialVelocity, UniformChannelKeepsNormalDepth) {
    ProjectDir project;
    River river;
    river.discharge = normal_discharge(river, river.depth);
    ASSERT_TRUE(build_river(river));
    initial_velocity();

    const double h = river.depth;
    const double tolerance = initcriterion * xnumber;
    for (int i = 1; i <= xnumber; i++) {
        for (int j = 1; j <= ynumber; j++) {
            EXPECT_NEAR(water_depth(i, j), h, tolerance) << "i=" << i << " j=" << j;
        }
    }
    EXPECT_EQ(get_statustext(), "Initiation terminated ok");

    const double area = river.width * h;
    const double ks = std::pow(26.0 / river.strickler, 6.0);
    for (int i = 1; i <= xnumber; i++) {
        EXPECT_NEAR(hydraulicradius[i], h, tolerance);
        EXPECT_NEAR(frictionslope[i], river.bedslope, 1e-3 * river.bedslope) << "i=" << i;
        double faces = 0.0;
        double flux = 0.0;
        for (int j = 2; j <= ynumber; j++) {
            for (int k = 2; k <= znumber; k++) {
                const double face = 0.5 * (areai[i - 1][j][k] + areai[i][j][k]);
                faces += face;
                flux += face * xvel[i][j][k];
                EXPECT_EQ(yvel[i][j][k], 0.0);
                EXPECT_EQ(zvel[i][j][k], 0.0);
            }
        }
        EXPECT_NEAR(flux / faces, river.discharge / area, 1e-4 * river.discharge / area)
            << "i=" << i;

        const double radius = hydraulicradius[i];
        const double slope = frictionslope[i];
        const double ustar = std::sqrt(GRAVITY * radius * slope);
        for (int j = 2; j <= ynumber; j++) {
            EXPECT_NEAR(bedshear[i][j], WATER_DENSITY * GRAVITY * radius * slope, 1e-9);
            const double top = centre_height(h, znumber);
            for (int k = 2; k <= znumber; k++) {
                const double y = centre_height(h, k);
                // Log law: the ratio to the top cell is that of the logarithms.
                const double ratio = std::log(30.0 * y / ks) / std::log(30.0 * top / ks);
                EXPECT_NEAR(xvel[i][j][k] / xvel[i][j][znumber], ratio, 1e-4)
                    << "i=" << i << " j=" << j << " k=" << k;
                double nu = 0.11 * ustar * h;
                if (y / h <= 0.3) {
                    nu *= 3.333 * y / h;
                }
                EXPECT_NEAR(turbvisc[i][j][k], nu, 1e-4 * nu) << "i=" << i << " k=" << k;
            }
        }
    }
}

// On a rough bed the lowest cell centres lie below ks / 30, where the log law turns negative:
// its logarithm is held at 0.01, so every cell starts with the flow; above, the profile is the
// log law, and each section still carries its mean velocity Q / A.
TEST(InitialVelocity, RoughBedCellsStartWithTheFlow) {
    ProjectDir project;
    River river;
    river.znumber = 12;
    river.unevenlayers = true;
    river.strickler = 20.0; // ks = (26 / M)^6 above 1 m: bounded by half the radius
    river.discharge = normal_discharge(river, river.depth);
    ASSERT_TRUE(build_river(river));
    initial_velocity();
    EXPECT_EQ(get_statustext(), "Initiation terminated ok");

    const double h = river.depth;
    const double area = river.width * h;
    int floored = 0;
    for (int i = 1; i <= xnumber; i++) {
        const double ks = 0.5 * hydraulicradius[i];
        const double top = std::log(30.0 * centre_height(h, znumber) / ks);
        double faces = 0.0;
        double flux = 0.0;
        for (int j = 2; j <= ynumber; j++) {
            for (int k = 2; k <= znumber; k++) {
                const double loglaw = std::log(30.0 * centre_height(h, k) / ks);
                const double expected = std::max(loglaw, 0.01) / top;
                floored += loglaw < 0.01 ? 1 : 0;
                EXPECT_GT(xvel[i][j][k], 0.0) << "i=" << i << " j=" << j << " k=" << k;
                EXPECT_NEAR(xvel[i][j][k] / xvel[i][j][znumber], expected, 1e-3)
                    << "i=" << i << " j=" << j << " k=" << k;
                const double face = 0.5 * (areai[i - 1][j][k] + areai[i][j][k]);
                faces += face;
                flux += face * xvel[i][j][k];
            }
        }
        EXPECT_NEAR(flux / faces, river.discharge / area, 1e-4 * river.discharge / area)
            << "i=" << i;
    }
    // The two lowest cells of every column lie below ks / 30.
    EXPECT_GE(floored, 2 * xnumber * (ynumber - 1));
}

// An outlet deeper than normal depth on a mild slope backs the water up: the depth falls
// upstream towards normal depth, level by level as a standard-step computation of the same
// friction law gives it.
TEST(InitialVelocity, MildSlopeBackwaterCurve) {
    ProjectDir project;
    River river;
    river.xnumber = 21;
    river.length = 2000.0;
    river.bedslope = 0.0005;
    const double normal = 1.0;
    river.depth = 2.0;
    river.discharge = normal_discharge(river, normal);
    river.listed.clear();
    for (int i = 1; i < river.xnumber; i++) {
        river.listed.push_back(i);
    }
    ASSERT_TRUE(build_river(river));
    initial_velocity();

    // Standard step, solved by bisection to round-off: between the known section c and the
    // section w upstream, L_w = L_c + D Vm^2 / (M^2 Rm^1.333) with the means of velocity and
    // radius of the two sections, R = h for a wide rectangle.
    const double B = river.width;
    const double Q = river.discharge;
    const double M = river.strickler;
    const double D = river.length / (river.xnumber - 1);
    std::vector<double> level(river.xnumber + 1);
    level[river.xnumber] = bed_of(river, river.xnumber) + river.depth;
    for (int w = river.xnumber - 1; w >= 1; w--) {
        const double hc = level[w + 1] - bed_of(river, w + 1);
        const double vc = Q / (B * hc);
        auto excess = [&](double L) {
            const double h = L - bed_of(river, w);
            const double vm = 0.5 * (Q / (B * h) + vc);
            const double rm = 0.5 * (h + hc);
            return L - level[w + 1] - D * vm * vm / (M * M * std::pow(rm, 1.333));
        };
        double low = bed_of(river, w) + 0.01;
        double high = level[w + 1] + 1.0;
        for (int n = 0; n < 200; n++) {
            const double mid = 0.5 * (low + high);
            (excess(mid) > 0.0 ? high : low) = mid;
        }
        level[w] = 0.5 * (low + high);
    }

    // Each level is within about F 3 of its fixed point; the errors add up the river.
    const double tolerance = initcriterion * xnumber;
    for (int i = 1; i <= xnumber; i++) {
        const double depth = water_depth(i, 3);
        EXPECT_NEAR(zc[i][3][znumber], level[i], tolerance) << "i=" << i;
        EXPECT_GT(depth, normal) << "i=" << i;
        if (i < xnumber) {
            EXPECT_LT(depth, water_depth(i + 1, 3)) << "i=" << i;
        }
    }
}

// Where the bed steps up above the outlet the upstream section has no subcritical level at the
// outlet's: its level iteration goes to critical depth, whose friction slope then carries the
// surface from the outlet.
TEST(InitialVelocity, CriticalDepthAboveABedStep) {
    ProjectDir project;
    River river;
    river.bedslope = 0.0;
    river.depth = 1.0;
    const double critical = 0.5; // m
    river.discharge = river.width * std::sqrt(GRAVITY * std::pow(critical, 3.0));
    river.listed = {1, 10};
    ASSERT_TRUE(build_river(river));
    const double step = 0.7; // m, leaves 0.3 m below the outlet level, under critical depth
    for (int i = 1; i < xnumber; i++) {
        for (int j = 1; j <= ynumber; j++) {
            for (int k = 0; k <= znumber; k++) {
                zc[i][j][k] += step;
            }
        }
    }
    initial_velocity();
    EXPECT_NE(read_file(LOGFILE).find(" 10\nLoop1,iter"), std::string::npos);

    // The critical section: area (B Q^2 / g)^0.33333, radius area / B; the outlet's own.
    const double B = river.width;
    const double Q = river.discharge;
    const double area = std::pow(B * Q * Q / GRAVITY, 0.33333);
    EXPECT_NEAR(area / B, critical, 1e-4);
    const double vm = 0.5 * (Q / area + Q / (B * river.depth));
    const double rm = 0.5 * (area / B + river.depth);
    const double slope = vm * vm / (river.strickler * river.strickler * std::pow(rm, 1.333));
    const double spacing = river.length / (river.xnumber - 1);
    EXPECT_NEAR(zc[10][3][znumber], waterlevel + slope * spacing, 10.0 * initcriterion);
}

// Ends of a test process that are none of the program's: the river could not be built, or the
// routine returned where it should have ended the process.
constexpr ExitStatus FIXTURE_FAILED = static_cast<ExitStatus>(99);
constexpr ExitStatus ROUTINE_RETURNED = static_cast<ExitStatus>(98);

// Errors of the water surface and of the start field: each ends the run with its code and
// its message as the last line of the log.
TEST(InitialVelocity, ErrorsEndTheRun) {
    struct Case {
        const char* name;
        std::function<void(River&)> river;
        std::function<void()> change; // after the grid is built
        ExitStatus status;
        const char* message;
    };
    const int jm = 5 / 2 + 1;
    const Case cases[] = {
        {"no W 2 list", [](River& r) { r.listed.clear(); }, nullptr, ExitStatus::input,
         "Input error for W 2 in control"},
        {"W 2 without cross-section 1",
         [](River& r) {
             r.listed = {2, 6};
         },
         nullptr, ExitStatus::input, "Input error for W 2 in control"},
        {"W 2 with the outlet only", [](River& r) { r.listed = {11}; }, nullptr, ExitStatus::input,
         "Input error for W 2 in control"},
        {"equal W 2 entries",
         [](River& r) {
             r.listed = {1, 4, 4};
         },
         nullptr, ExitStatus::file_access, "Crossnr=crossfor for i=4"},
        {"coincident points",
         [](River& r) {
             r.listed = {1, 10};
         },
         [jm] {
             xc[10][jm] = xc[11][jm];
             yc[10][jm] = yc[11][jm];
         },
         ExitStatus::file_access, "The points \\(10,3\\) and \\(11,3\\) are too close"},
        {"dry outlet", [](River& r) { r.bedslope = 0.01; },
         [] { waterlevel = zc[xnumber][1][0] - 0.5; }, ExitStatus::project_data,
         "Manning's M value"},
        {"negative Manning-Strickler number",
         [](River& r) {
             r.listed = {1, 5};
         },
         [] { manning[5] = -40.0; }, ExitStatus::initial_velocity, "Radius = "},
        {"bed cells of no height", nullptr,
         [] {
             for (int i = 1; i <= xnumber; i++) {
                 for (int j = 1; j <= ynumber; j++) {
                     zc[i][j][2] = zc[i][j][1];
                 }
             }
         },
         ExitStatus::initial_velocity, "i=1 j=2 k=2"},
    };
    ProjectDir project;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EXIT(
            {
                River river;
                if (c.river) {
                    c.river(river);
                }
                if (!build_river(river)) {
                    noruk_exit(FIXTURE_FAILED);
                }
                if (c.change) {
                    c.change();
                }
                initial_velocity();
                noruk_exit(ROUTINE_RETURNED);
            },
            ::testing::ExitedWithCode(shell_status(c.status)), c.message);
    }
}

// The guards of the start field that initial_velocity cannot reach once every cross-section
// has its level: a column of no depth, and section values of the wrong sign.
TEST(InitialVelocity, StartFieldGuards) {
    struct Case {
        const char* name;
        std::function<void()> change;
        ExitStatus status;
        const char* message;
    };
    const Case cases[] = {
        {"column of no depth",
         [] {
             for (int i = 2; i <= 3; i++) {
                 for (int j = 2; j <= 3; j++) {
                     for (int k = 1; k <= znumber; k++) {
                         zc[i][j][k] = zc[i][j][0];
                     }
                 }
             }
         },
         ExitStatus::file_access, "water level is below or at the bed"},
        {"negative radius", [] { hydraulicradius[2] = -3.0; }, ExitStatus::initial_velocity,
         "negative radius for i=3"},
        {"no Manning-Strickler number", [] { manning[4] = 0.0; }, ExitStatus::initial_velocity,
         "no flow section for i=4"},
    };
    ProjectDir project;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EXIT(
            {
                River river;
                if (!build_river(river)) {
                    noruk_exit(FIXTURE_FAILED);
                }
                for (int i = 0; i <= xnumber + 1; i++) {
                    sectionvelocity[i] = 0.5;
                    hydraulicradius[i] = river.depth;
                }
                c.change();
                // The start field reads the cells of the laid surface: the metric follows it.
                metric();
                initial_flowfield();
                noruk_exit(ROUTINE_RETURNED);
            },
            ::testing::ExitedWithCode(shell_status(c.status)), c.message);
    }
}

// A level iteration that does not converge warns and goes on with its last values.
TEST(InitialVelocity, UnconvergedLevelOnlyWarns) {
    ProjectDir project;
    River river;
    river.listed = {1, 6};
    ASSERT_TRUE(build_river(river));
    initcriterion = 0.0;
    initial_velocity();
    const std::string log = read_file(LOGFILE);
    EXPECT_NE(log.find("Non-convergence in initiation of velocities, after 100 iterations\n"
                       "The following values assumed for section 6:\n"),
              std::string::npos);
    EXPECT_NE(log.find("The following values assumed for section 1:\n"), std::string::npos);
    EXPECT_EQ(get_statustext(), "Initiation terminated ok");
}

// Bank points above the water get a column of the minimum depth below the water level; the
// points between listed sections are counted as dry, those of the outlet are not.
TEST(InitialVelocity, DryBankPointsKeepTheMinimumDepth) {
    ProjectDir project;
    River river;
    river.xnumber = 6;
    river.length = 10.0;
    ASSERT_TRUE(build_river_with_dry_bank(river));
    initial_velocity();
    const double minimum = 0.015 * river.length / xnumber;
    for (int i = 1; i <= xnumber; i++) {
        const double level = zc[i][3][znumber];
        EXPECT_NEAR(zc[i][1][znumber], level, 1e-12);
        EXPECT_NEAR(zc[i][1][1], level - minimum, 1e-12);
        EXPECT_NEAR(zc[i][1][2] - zc[i][1][1], minimum / (znumber - 1), 1e-12);
    }
    const std::string log = read_file(LOGFILE);
    EXPECT_NE(log.find("\nWarning: Number of dry points in the geometry: 5\n"), std::string::npos);
    EXPECT_EQ(log.find("large number of dry points"), std::string::npos);
}

// More than ten dry points add the advice to move the grid boundaries to the count.
TEST(InitialVelocity, ManyDryPointsGiveTheAdvice) {
    ProjectDir project;
    River river;
    river.xnumber = 12;
    river.length = 20.0;
    ASSERT_TRUE(build_river_with_dry_bank(river));
    initial_velocity();
    // Cross-sections 1..11 are laid between the outlet and the listed section 1.
    EXPECT_NE(read_file(LOGFILE).find(
                  "\nWarning: Number of dry points in the geometry: 11\n"
                  "Warning, large number of dry points in the geometry\n"
                  "To find which points, use F 1 D in the control file\n"
                  "To correct the problem: move the grid boundaries closer to the center of \n"
                  "the geometry where the water depht is larger. Or use NORUK 2 with "
                  "wetting/drying\n\nEnd of initial\n\n"),
              std::string::npos);
}

// With V among the step letters the surface and the grid are laid, the flow field is left alone;
// bed changes of loggfil.pre come first, and the surface is laid on the changed bed.
TEST(InitialVelocity, LoggedBedAndStepV) {
    ProjectDir project;
    River river;
    river.xnumber = 6;
    river.length = 10.0;
    river.listed = {1, 3, 6};
    ASSERT_TRUE(build_river(river));
    runletters[1] = 'W';
    runletters[2] = 'V';
    std::vector<double> bed(xnumber + 1);
    for (int i = 1; i <= xnumber; i++) {
        bed[i] = zc[i][2][0];
    }
    std::string logged = "T  3600.0 seconds\n\n";
    for (int i = 2; i <= xnumber; i++) {
        for (int j = 2; j <= ynumber; j++) {
            char record[80];
            std::snprintf(record, sizeof record, "a %4d %4d %9.6lf %5.3lf \n", i, j, 0.05, 1.0);
            logged += record;
        }
    }
    write_file("loggfil.pre", logged + "\n\n");
    initial_velocity();

    for (int i = 1; i <= xnumber; i++) {
        EXPECT_NEAR(zc[i][2][0], bed[i] + 0.05, 1e-12);
    }
    EXPECT_NEAR(zc[xnumber][3][1], bed[xnumber] + 0.05, 1e-12);
    EXPECT_NEAR(zc[xnumber][3][znumber], waterlevel, 1e-12);
    EXPECT_DOUBLE_EQ(simtime, 3600.0);
    const std::string log = read_file(LOGFILE);
    const auto first = log.find("Before calling metric");
    ASSERT_NE(first, std::string::npos);
    EXPECT_NE(log.find("Before calling metric", first + 1), std::string::npos);
    EXPECT_EQ(log.find("After calling gridchange/metric"), std::string::npos);
    for (int j = 1; j <= ynumber; j++) {
        for (int k = 1; k <= znumber; k++) {
            EXPECT_EQ(zc[0][j][k], zc[1][j][k]);
            EXPECT_EQ(zc[xnumber + 1][j][k], zc[xnumber][j][k]);
        }
    }
    for (int i = 0; i <= xnumber + 1; i++) {
        for (int j = 0; j <= ynumber + 1; j++) {
            for (int k = 0; k <= znumber + 1; k++) {
                EXPECT_EQ(xvel[i][j][k], 0.0);
            }
        }
    }
}

// Grid columns without height (a grid file read without a vertical distribution) have no
// level shares to stretch: they are divided evenly between the bed and the water level.
TEST(InitialVelocity, ColumnsWithoutHeightAreDividedEvenly) {
    ProjectDir project;
    River river;
    river.discharge = normal_discharge(river, river.depth);
    ASSERT_TRUE(build_river(river));
    for (int i = 1; i <= xnumber; i++) {
        for (int j = 1; j <= ynumber; j++) {
            for (int k = 1; k <= znumber; k++) {
                zc[i][j][k] = zc[i][j][0];
            }
        }
    }
    initial_velocity();
    EXPECT_EQ(get_statustext(), "Initiation terminated ok");
    for (int i = 1; i <= xnumber; i++) {
        const double* z = zc[i][3];
        EXPECT_NEAR(z[znumber] - z[1], river.depth, initcriterion * xnumber);
        for (int k = 2; k <= znumber; k++) {
            EXPECT_NEAR(z[k] - z[k - 1], (z[znumber] - z[1]) / (znumber - 1), 1e-12);
        }
    }
}

// The example channel run headless lays its initial flow before any step: the backwater surface
// of an outlet deeper than normal depth (the depth falls upstream but stays above normal depth),
// and in every cell row the mean velocity of the discharge over the flow area of its two
// cross-sections.
TEST(InitialVelocity, ExampleChannelLaysItsInitialFlow) {
    ProjectDir project;
    const std::string example = std::string(NORUK_SOURCE_DIR) + "/examples/channel/";
    const std::string koordina = read_file(example + "koordina");
    std::string control = read_file(example + "control");
    // Only the results step: no flow computation follows the initial flow.
    const std::size_t steps = control.find("F 2  WM");
    ASSERT_NE(steps, std::string::npos);
    control.replace(steps, 7, "F 2  M ");
    write_file("control", control);
    write_file("koordina", koordina);
    ASSERT_EQ(run_command(std::string(NORUK_BATCH_EXE) + " > stdout.txt 2> stderr.txt"), 0)
        << read_file("stderr.txt");

    // The example: 21 cross-sections of 7 points 0.5 m apart, Q = 1.5 m3/s, M = 40, outlet level
    // 1 m, bed falling by 0.02 m to the outlet.
    const int sections = 21;
    const double width = 3.0;
    const double Q = 1.5;
    const double M = 40.0;
    const double outletlevel = 1.0;
    std::vector<double> bed(sections + 1);
    std::istringstream grid(koordina);
    int i = 0;
    int j = 0;
    double x = 0.0;
    double y = 0.0;
    double z = 0.0;
    while (grid >> i >> j >> x >> y >> z) {
        bed[i] = z;
    }
    const double slope = (bed[1] - bed[sections]) / 20.0;
    // Wide rectangle, R = h: Q = B h M h^(2/3) S^(1/2).
    const double normal = std::pow(Q / (width * M * std::sqrt(slope)), 0.6);

    const std::string log = read_file("boogie");
    ASSERT_NE(log.find(" In initial - velocity \n\n"), std::string::npos);
    std::vector<double> depth(sections + 1, 0.0);
    depth[sections] = outletlevel - bed[sections];
    std::size_t at = 0;
    while ((at = log.find("Waterlevel = ", at)) != std::string::npos) {
        double level = 0.0;
        int section = 0;
        ASSERT_EQ(std::sscanf(log.c_str() + at, "Waterlevel = %lf meters for cross-section i = %d",
                              &level, &section),
                  2);
        depth[section] = level - bed[section];
        at++;
    }
    for (int n = 1; n < sections; n++) {
        EXPECT_LT(depth[n], depth[n + 1]) << "i=" << n;
        EXPECT_GT(depth[n], normal) << "i=" << n;
    }
    for (int n = 1; n <= sections; n++) {
        char head[32];
        std::snprintf(head, sizeof head, " i=%d, v=", n);
        const std::size_t row = log.find(head);
        ASSERT_NE(row, std::string::npos) << head;
        const double velocity = std::strtod(log.c_str() + row + std::strlen(head), nullptr);
        const double upstream = Q / (width * depth[std::max(n - 1, 1)]);
        const double downstream = Q / (width * depth[n]);
        EXPECT_NEAR(velocity, 0.5 * (upstream + downstream), 1e-5) << "i=" << n;
    }
    EXPECT_NE(log.find("End of initial\n\n"), std::string::npos);
}

// The start flow of a river runs along the river whatever way the river runs: the same river
// turned in plan by any angle starts with the same speeds along its grid lines, after the
// boundary set-up as before it. (A start flow left along x runs across a river that runs along
// y, and in a bend across its banks.)
TEST(InitialVelocity, StartFlowRunsAlongTheRiverTurnedAnyWay) {
    for (double degrees : {0.0, 90.0, 150.0, -120.0}) {
        ProjectDir project;
        River river;
        river.discharge = normal_discharge(river, river.depth);
        ASSERT_TRUE(build_river(river));
        const double angle = degrees * std::acos(-1.0) / 180.0;
        const double c = std::cos(angle);
        const double s = std::sin(angle);
        for (int i = 0; i <= xnumber + 1; i++) {
            for (int j = 0; j <= ynumber + 1; j++) {
                const double x = xc[i][j];
                const double y = yc[i][j];
                xc[i][j] = c * x - s * y;
                yc[i][j] = s * x + c * y;
            }
        }
        metric();
        initial_velocity();
        sinit();
        const double area = river.width * river.depth;
        for (int i = 2; i <= xnumber; i++) {
            double faces = 0.0;
            double flux = 0.0;
            for (int j = 2; j <= ynumber; j++) {
                for (int k = 2; k <= znumber; k++) {
                    const double u = xvel[i][j][k];
                    const double v = yvel[i][j][k];
                    const double along = c * u + s * v;
                    EXPECT_NEAR(-s * u + c * v, 0.0, 1e-12) << degrees << " i=" << i << " j=" << j;
                    EXPECT_GT(along, 0.0) << degrees << " i=" << i << " j=" << j << " k=" << k;
                    const double face = 0.5 * (areai[i - 1][j][k] + areai[i][j][k]);
                    faces += face;
                    flux += face * along;
                }
            }
            EXPECT_NEAR(flux / faces, river.discharge / area, 1e-4 * river.discharge / area)
                << degrees << " i=" << i;
        }
    }
}

// A channel beside a floodplain: the shallow columns start with the share of the flow that
// Manning's law gives them, U ~ h^(2/3), within the difference between that law and the log
// law (about a tenth), not with the velocity of the deep columns' lower cells.
TEST(InitialVelocity, ShallowColumnsStartWithTheirManningShare) {
    ProjectDir project;
    River river;
    river.listed = {1};
    ASSERT_TRUE(build_river(river));
    // Points j = 1 and 2 form a floodplain: their bed 0.6 of the depth higher than the channel's.
    const double step = 0.6 * river.depth;
    for (int i = 0; i <= xnumber + 1; i++) {
        for (int j = 1; j <= 2; j++) {
            for (int k = 0; k <= znumber; k++) {
                zc[i][j][k] += step;
            }
        }
    }
    metric();
    initial_velocity();
    // Depth-mean velocity of the column of cells j (between points j-1 and j) of cell row i.
    auto column_mean = [](int i, int j) {
        double faces = 0.0;
        double flux = 0.0;
        for (int k = 2; k <= znumber; k++) {
            const double face = 0.5 * (areai[i - 1][j][k] + areai[i][j][k]);
            faces += face;
            flux += face * xvel[i][j][k];
        }
        return flux / faces;
    };
    auto column_depth = [](int i, int j) {
        return 0.5 * (water_depth(i, j - 1) + water_depth(i, j));
    };
    for (int i = 2; i <= xnumber; i++) {
        const int shallow = 2; // between the two floodplain points
        const int deep = ynumber;
        const double manning =
            std::pow(column_depth(i, shallow) / column_depth(i, deep), 2.0 / 3.0);
        const double ratio = column_mean(i, shallow) / column_mean(i, deep);
        EXPECT_NEAR(ratio / manning, 1.0, 0.15) << "i=" << i;
    }
}

// The columns of a side channel's first cross-section, beyond a block joint, stand against the
// bank of the river: their back corners are the river's bank points, not the grid line before
// them in the numbering (the river's last cross-section, elsewhere). Under water whose depth
// varies over the plan, each column's depth once the joint is set up (as the search for
// floodplains before the first iteration reads it) is the mean depth at the four corners where
// it stands, whichever bank the side channel leaves.
TEST(InitialVelocity, SeamColumnsTakeTheDepthWhereTheyStand) {
    for (const int joint : {3, -3}) {
        ProjectDir project;
        const Channel channel = branched_channel(joint);
        ASSERT_TRUE(build_channel(channel));
        // Depth (m) of the water over the plan point (x, y): deeper downstream and to the left.
        auto depth_at = [](double x, double y) { return 0.8 + 0.05 * x + 0.1 * y; };
        for (int i = 1; i <= xnumber; i++) {
            for (int j = 1; j <= ynumber; j++) {
                const double h = depth_at(xc[i][j], yc[i][j]);
                for (int k = 1; k <= znumber; k++) {
                    zc[i][j][k] = zc[i][j][0] + zdistribution[k] / 100.0 * h;
                }
            }
        }
        metric();
        multiblock_setup();
        // Seam column j lies between the side channel's points j-1 and j and the river's bank
        // points that they stand in front of.
        const int s = MBfirst[1] + 1;
        const int bank = joint > 0 ? 1 : ynumber;
        auto bank_section = [&](int j) {
            return joint > 0 ? joint + j - 2 : -joint + ynumber - j - 1;
        };
        for (int j = 2; j <= ynumber; j++) {
            const double expected =
                0.25 * (depth_at(xc[s][j - 1], yc[s][j - 1]) + depth_at(xc[s][j], yc[s][j]) +
                        depth_at(xc[bank_section(j - 1)][bank], yc[bank_section(j - 1)][bank]) +
                        depth_at(xc[bank_section(j)][bank], yc[bank_section(j)][bank]));
            EXPECT_NEAR(cells_depth(s, j), expected, 1e-12) << "joint " << joint << " j=" << j;
        }
        // Inside a block the grid lines i-1 and i are the corners.
        for (int j = 2; j <= ynumber; j++) {
            const int i = s + 1;
            const double expected =
                0.25 * (depth_at(xc[i - 1][j - 1], yc[i - 1][j - 1]) +
                        depth_at(xc[i - 1][j], yc[i - 1][j]) +
                        depth_at(xc[i][j - 1], yc[i][j - 1]) + depth_at(xc[i][j], yc[i][j]));
            EXPECT_NEAR(cells_depth(i, j), expected, 1e-12) << "joint " << joint << " j=" << j;
        }
    }
}

// Rivers of different sizes laid one after the other in one process, as a window lays a new
// grid: each is a project of its own. A larger grid after a smaller one is allocated afresh
// (kept, its arrays were refused as grown: "Error - grid larger than at allocation"), keeps its
// normal depth and carries Q / A; the smaller one laid again afterwards gives the start field
// it gave first, to the last bit.
TEST(InitialVelocity, RiversOfOtherSizesInOneProcessStartClean) {
    ProjectDir project;
    River small;
    small.discharge = normal_discharge(small, small.depth);
    River large;
    large.xnumber = 21;
    large.znumber = 12;
    large.width = 7.0;
    large.length = 150.0;
    large.listed = {1, 11, 21};
    large.discharge = normal_discharge(large, large.depth);

    auto lay = [](const River& river) {
        EXPECT_TRUE(build_river(river));
        initial_velocity();
        EXPECT_EQ(get_statustext(), "Initiation terminated ok");
    };
    auto snapshot = [] {
        std::vector<double> values;
        for (int i = 1; i <= xnumber; i++) {
            for (int j = 1; j <= ynumber; j++) {
                for (int k = 0; k <= znumber; k++) {
                    values.push_back(zc[i][j][k]);
                    values.push_back(xvel[i][j][k]);
                }
            }
        }
        return values;
    };

    lay(small);
    const std::vector<double> alone = snapshot();

    lay(large);
    ASSERT_EQ(xnumber, large.xnumber);
    ASSERT_EQ(znumber, large.znumber);
    const double tolerance = initcriterion * xnumber;
    const double area = large.width * large.depth;
    for (int i = 1; i <= xnumber; i++) {
        double faces = 0.0;
        double flux = 0.0;
        for (int j = 2; j <= ynumber; j++) {
            EXPECT_NEAR(water_depth(i, j), large.depth, tolerance) << "i=" << i << " j=" << j;
            for (int k = 2; k <= znumber; k++) {
                const double face = 0.5 * (areai[i - 1][j][k] + areai[i][j][k]);
                faces += face;
                flux += face * xvel[i][j][k];
            }
        }
        EXPECT_NEAR(flux / faces, large.discharge / area, 1e-4 * large.discharge / area)
            << "i=" << i;
    }

    lay(small);
    EXPECT_EQ(snapshot(), alone);
}
