// The three-dimensional example channel (20 m long, 3 m wide, 1 m deep, 1.5 m3/s, 0.5 m/s,
// Manning-Strickler number 40, both banks walls) run through noruk-batch with the water level
// moved by continuity (F 36 1), and with the periodic surface update of a steady run.
#include "common/exitstatus.h"
#include "support/project.h"
#include "support/resultfile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <numbers>
#include <sstream>
#include <string>
#include <utility>

namespace {

constexpr double DISCHARGE = 1500.0; // kg/s
constexpr double WIDTH = 3.0;        // m
constexpr double DEPTH = 1.0;        // m
constexpr double MANNING = 40.0;     // m^(1/3)/s
constexpr double SPACING = 1.0;      // m between the cross-sections

// Friction slope of Manning-Strickler, S = U^2 / (M^2 R^(4/3)), with the hydraulic radius
// R = A / P of the rectangular channel whose banks are walls.
double manning_slope() {
    const double speed = DISCHARGE / 1000.0 / (WIDTH * DEPTH);
    const double radius = WIDTH * DEPTH / (WIDTH + 2.0 * DEPTH);
    return speed * speed / (MANNING * MANNING * std::pow(radius, 4.0 / 3.0));
}

// A transient run with the level moved by continuity, 150 s in steps of 0.1 s, settles to the
// steady flow: every cross-section carries the inflow, the surface stays level across the
// channel and falls along it with the friction slope, and the water moves along the channel,
// not up and down. (The surface used to start rocking across the channel after a minute and
// reach levels of 0.92 to 1.10 m and vertical velocities of 0.3 m/s.)
TEST(WaterLevel3DRuns, TransientLevelSettlesToTheFrictionSlope) {
    ProjectDir project;
    copy_example("channel", "F 36 1\nF 33 0.1 5\nK 1 1500 100000\n");
    ASSERT_EQ(run_noruk_batch(), 0) << read_file("stderr.txt");
    const ResultFile result = read_result_file();
    ASSERT_GT(result.xnumber, 0);
    const int X = result.xnumber;
    const int Y = result.ynumber;
    const int Z = result.znumber;
    double fastest = 0.0;  // m/s
    double vertical = 0.0; // m/s, inside the cross-sections next to the ends
    for (int i = 1; i < X; i++) {
        double flux = 0.0;
        for (int j = 2; j <= Y; j++) {
            for (int k = 2; k <= Z; k++) {
                flux += result.at(i, j, k, RES_F1);
                if (i >= 2) {
                    fastest = std::max(
                        fastest, std::hypot(result.at(i, j, k, RES_U), result.at(i, j, k, RES_V)));
                }
                if (i >= 3 && i <= X - 2) {
                    vertical = std::max(vertical, std::fabs(result.at(i, j, k, RES_W)));
                }
            }
        }
        // Settled: the storage left is far below the discharge (0.2 %).
        EXPECT_NEAR(flux, DISCHARGE, 3.0) << "cross-section " << i;
    }
    // Straight uniform flow has no vertical velocity; the secondary currents of a rectangular
    // channel are a few percent of the mean velocity (0.5 m/s).
    EXPECT_LT(vertical, 0.025);
    EXPECT_GT(fastest, 0.5);

    const auto levels = surface_levels();
    ASSERT_EQ(levels.size(), static_cast<std::size_t>(X * Y));
    for (const auto& point : levels) {
        // A plausible band: the 1 m deep channel neither drains nor floods.
        EXPECT_NEAR(point.second, DEPTH, 0.02) << point.first.first << " " << point.first.second;
    }
    // Level across the channel: a transverse slope would need a force that straight flow lacks
    // (the outflow grid line, whose level follows the uniform outflow profile, aside).
    for (int i = 1; i < X; i++) {
        double lowest = levels.at({i, 1});
        double highest = lowest;
        for (int j = 2; j <= Y; j++) {
            lowest = std::min(lowest, levels.at({i, j}));
            highest = std::max(highest, levels.at({i, j}));
        }
        EXPECT_LT(highest - lowest, 0.002) << "grid line " << i;
    }
    // Along the channel the surface falls with the friction slope: a least-squares line through
    // the centre line, without the outflow grid line, whose level the outflow profile sets. The
    // bed friction of the k-epsilon model (wall laws with Strickler's roughness (26 / M)^6) and
    // Manning's formula differ by some tens of percent; a level surface, or one that rocks or
    // fills, is far outside.
    const int centre = Y / 2 + 1;
    double sx = 0.0;
    double sz = 0.0;
    double sxx = 0.0;
    double sxz = 0.0;
    const int n = X - 1;
    for (int i = 1; i <= n; i++) {
        const double x = SPACING * (i - 1);
        const double z = levels.at({i, centre});
        sx += x;
        sz += z;
        sxx += x * x;
        sxz += x * z;
    }
    const double slope = -(n * sxz - sx * sz) / (n * sxx - sx * sx);
    EXPECT_GT(slope, 0.7 * manning_slope());
    EXPECT_LT(slope, 1.3 * manning_slope());
}

// A time step in which a surface wave crosses the channel's columns 35 times moves the grid
// points' levels by most of the depth in a step; the run ends as diverged (exit 3) and says why
// on standard error, where it used to end with exit 0. (Fourteen crossings, 2 s, ran away while
// the faces carried on the damping of fluxes laid after the level had moved; they now hold.)
// A step some twice the bound that the point solver keeps (0.42 s on the channel, 1.25 s on the
// reduced meander), taken with one inner iteration, leaves each step's pressure correction
// short of the water its faces passed: the levels beside the banks go up and down by turns
// and the run ends on the swing long before they move by half the depth in one step; three
// times the bound jumps by half the depth first.
TEST(WaterLevelRunAway, EndsAsDivergedWithItsCause) {
    struct Case {
        const char* example; // examples/NAME, or "meander" for a reduced meander of make_meander.py
        const char* changes;
        const char* cause;
    };
    const Case cases[] = {
        {"channel", "F 36 1\nF 33 5.0 5\nK 1 18 100000\n", "within one time step"},
        {"channel", "F 36 1\nF 33 1.0 1\nK 1 18 100000\n", "swings from step to step"},
        {"channel", "F 36 1\nF 33 0.8 1\nK 1 20 100000\n", "swings from step to step"},
        {"meander", "-K 10\nF 36 1\nF 33 2.5 1\nK 1 16 100000\n", "swings from step to step"},
    };
    for (const Case& c : cases) {
        ProjectDir project;
        if (std::string(c.example) == "meander") {
            ASSERT_TRUE(make_meander(".", "41 9 6")) << read_file("make.txt");
            write_file("control", changed_control(read_file("control"), lines_of(c.changes)));
        } else {
            copy_example(c.example, c.changes);
        }
        EXPECT_EQ(run_noruk_batch(), shell_status(ExitStatus::calculation_failed)) << c.example;
        const std::string errors = read_file("stderr.txt");
        EXPECT_NE(errors.find("Water surface run away at "), std::string::npos) << errors;
        EXPECT_NE(errors.find(c.cause), std::string::npos) << errors;
        EXPECT_TRUE(log_holds("Solution diverged")) << c.example;
    }
}

// A steady run that asks for the periodic surface update (every 200 iterations, after the flow
// under the start surface has converged) converges only once the update has set the surface from
// the pressure.
TEST(WaterLevel3DRuns, SteadyRunWaitsForThePeriodicSurfaceUpdate) {
    ProjectDir project;
    copy_example("channel", "K 1 1000 200\n");
    ASSERT_EQ(run_noruk_batch(), 0) << read_file("stderr.txt");
    const std::string log = read_file("boogie");
    const std::size_t update = log.find("Convergence = ");
    const std::size_t converged = log.find("Solution converged");
    ASSERT_NE(converged, std::string::npos) << log;
    EXPECT_LT(update, converged) << log;
}

// The largest departure from mirror symmetry about the channel's centre line over the interior
// cells of a result: |u(j) - u(j')| for the velocity along the channel, |v(j) + v(j')| for the
// one across it (j' the mirror cell).
struct MirrorDeparture {
    double along = 0.0;  // m/s
    double across = 0.0; // m/s
};

MirrorDeparture mirror_departure(const ResultFile& result) {
    MirrorDeparture departure;
    for (int i = 2; i <= result.xnumber; i++) {
        for (int j = 2; j <= result.ynumber; j++) {
            const int mirror = result.ynumber + 2 - j;
            for (int k = 2; k <= result.znumber; k++) {
                departure.along =
                    std::max(departure.along,
                             std::fabs(result.at(i, j, k, RES_U) - result.at(i, mirror, k, RES_U)));
                departure.across =
                    std::max(departure.across,
                             std::fabs(result.at(i, j, k, RES_V) + result.at(i, mirror, k, RES_V)));
            }
        }
    }
    return departure;
}

// The example channel run in time under the level by continuity with the given step (s),
// inner iterations and solver letter (none: the example's own) for the given time (s).
std::string channel_in_time(double step, int inner, char solver, double seconds) {
    return "F 36 1\nF 33 " + std::to_string(step) + " " + std::to_string(inner) + "\nK 1 " +
           std::to_string(static_cast<int>(std::lround(seconds / step))) + " 100000\n" +
           (solver != '\0' ? std::string("K 10 ") + solver + "\n" : std::string());
}

// The straight channel is its own mirror image about its centre line, and so is its flow. Under
// the column solver at steps of 0.04 and 0.05 s with 3 inner iterations a seiche across the
// channel (2 m long, antisymmetric about the centre line, seeded by the order of the sweeps)
// grew by 13 % a period until the two halves' speeds differed by up to 0.99 m/s after 60 s: the
// faces carried on the damping of fluxes laid after the level had moved, a step ahead of the
// velocities. The flow now keeps its symmetry to a thousandth of its speed.
TEST(WaterLevel3DRuns, StraightChannelFlowStaysMirrorSymmetric) {
    for (const double step : {0.04, 0.05}) {
        SCOPED_TRACE("step " + std::to_string(step));
        ProjectDir project;
        copy_example("channel", channel_in_time(step, 3, 'C', 60.0));
        ASSERT_EQ(run_noruk_batch(), 0) << read_file("stderr.txt");
        const ResultFile result = read_result_file();
        ASSERT_GT(result.xnumber, 2);
        const double speed = DISCHARGE / 1000.0 / (WIDTH * DEPTH);
        const MirrorDeparture departure = mirror_departure(result);
        EXPECT_LT(departure.along, 1e-3 * speed);
        EXPECT_LT(departure.across, 1e-3 * speed);
    }
}

// A seiche seeded on purpose decays: the channel starts from a surface (K 2 0 0: koordina
// gives each grid point's level) 1 m above the bed plus 1 cm cos(pi y), the seiche of
// wavelength 2 m across the 3 m channel, antisymmetric about its centre line (period 2 m /
// sqrt(g h), 0.64 s). Its cross-channel velocity, which the symmetric flow lacks (v(j) + v(j')),
// is measured after about one period and after eight: implicit in time, the step damps a
// gravity wave whatever its length; at 0.04 and 0.05 s it used to grow in 3D. The same channel
// depth-averaged (channel2d; the velocities it rebuilds on the levels keep the symmetry of its
// columns) damps it twentyfold in eight periods, though its faces carry on the damping of the
// fluxes laid after the level has moved: a lag there that made the seiche grow fails here.
//
// The transient bed-change loop (F 37 1) runs the same flow step, one call a time step, over a
// gravel bed (10 cm stones, which need some 75 Pa to move; the flow lays 1.5 Pa on the bed): its
// seiche falls as the plain run's, below a sixteenth of its first period's within sixteen
// periods. The loop's first step used not to start the rating of the outflow end, which then
// kept the steady rule: its ghosts held a lopsided profile without cross-channel velocity, the
// last cross-section's flow stayed lopsided, and the departure stood at 2.3e-3 m/s after sixteen
// periods and 2.4e-3 after twenty-four (a tenth of its first period's), where the plain run's
// fell to 1.0e-3 and 0.7e-3.
struct SeicheRow {
    const char* example;
    double step;         // s
    char solver;         // K 10 letter, none for the example's own
    const char* changes; // further control lines
    double periods;      // of the second look
    double fall;         // least factor by which the departure falls from the first look
};
// 10 cm gravel: the loop steps flow, sediment and bed, and the bed stays where it is.
const char* const GRAVEL_LOOP = "S 1 0.1 1.0\nB 0 0 0 0 0\nF 37 1\nF 2  IS\n";
const SeicheRow SEICHE_ROWS[] = {
    {"channel", 0.04, 'C', "", 8.0, 2.0},
    {"channel", 0.05, 'C', "", 8.0, 2.0},
    {"channel", 0.1, 'C', "", 8.0, 2.0},
    {"channel2d", 0.04, '\0', "", 8.0, 2.0},
    {"channel2d", 0.05, '\0', "", 8.0, 2.0},
    {"channel2d", 0.1, '\0', "", 8.0, 2.0},
    {"channel", 0.04, 'C', GRAVEL_LOOP, 16.0, 16.0},
};

TEST(WaterLevel3DRuns, SeededCrossChannelSeicheDecays) {
    constexpr double AMPLITUDE = 0.01; // m
    constexpr double SEICHE_PERIOD = 2.0 / 3.132;
    for (const SeicheRow& row : SEICHE_ROWS) {
        const double step = row.step;
        const std::string name = std::string(row.example) + " step " + std::to_string(step) +
                                 (row.changes[0] != '\0' ? " bed-change loop" : "");
        double across[2] = {0.0, 0.0}; // m/s
        const double periods[2] = {1.0, row.periods};
        for (int n = 0; n < 2; n++) {
            SCOPED_TRACE(name + " after " + std::to_string(periods[n]) + " periods");
            ProjectDir project;
            copy_example(row.example,
                         channel_in_time(step, 3, row.solver, periods[n] * SEICHE_PERIOD) +
                             "K 2 0 0\n" + row.changes);
            std::istringstream grid(read_file("koordina"));
            std::ostringstream seeded;
            int i = 0;
            int j = 0;
            double x = 0.0;
            double y = 0.0;
            double bed = 0.0;
            while (grid >> i >> j >> x >> y >> bed) {
                char line[160];
                std::snprintf(line, sizeof line, "%d %d %.6f %.6f %.6f %.6f\n", i, j, x, y, bed,
                              bed + DEPTH + AMPLITUDE * std::cos(std::numbers::pi * y));
                seeded << line;
            }
            write_file("koordina", seeded.str());
            ASSERT_EQ(run_noruk_batch(), 0) << read_file("stderr.txt");
            const ResultFile result = read_result_file();
            ASSERT_GT(result.xnumber, 2);
            across[n] = mirror_departure(result).across;
        }
        // Seeded: the wave's velocity, the level's amplitude over the columns (cos(pi/4) of
        // the points') times sqrt(g / h), is some 2 cm/s.
        EXPECT_GT(across[0], 0.005) << name;
        EXPECT_LT(across[1], across[0] / row.fall) << name;
    }
}

// A pattern seeded in the levels of the grid points that no column sees: the checkerboard
// (-1)^(i+j), or the saw-tooth along i or across the channel, 1 cm, over the surface a run
// itself laid (K 2 0 0 from its koosurf). A column's depth, water and pressure are the mean of
// its four points, which sums each pattern to zero: the water holds none of it and nothing in
// the flow acts on it. The update by continuity kept it as it was (the seeded run's levels less
// the unseeded run's, projected on the pattern, stood at 1 cm after every step, 2D and 3D) and a
// saw-tooth widened every second face and pushed a ripple into the columns (7.5e-4 m on the
// reduced depth-averaged meander). Now each update takes it off: after three steps less than a
// hundredth of it is left, measured with the weights of the plan area each point holds, and the
// columns' levels (the means of their four points) lie within 3e-5 m of the unseeded run's.
struct GridPointRow {
    const char* example; // examples/NAME, or "meander" / "meander3d" for a reduced meander
    int alongi;          // the pattern's sign is (-1)^(alongi i + alongj j)
    int alongj;
    double step; // s
    char solver; // K 10 letter, none for the example's own
};
const GridPointRow GRID_POINT_ROWS[] = {
    {"channel2d", 1, 1, 0.1, '\0'}, {"channel2d", 1, 0, 0.05, '\0'}, {"channel", 1, 1, 0.1, 'C'},
    {"channel", 0, 1, 0.1, 'C'},    {"meander", 1, 1, 1.0, '\0'},    {"meander", 0, 1, 1.0, '\0'},
    {"meander3d", 1, 0, 1.0, 'C'},
};

TEST(WaterLevel3DRuns, SeededGridPointPatternLeavesTheLevels) {
    constexpr double AMPLITUDE = 0.01; // m
    constexpr int STEPS = 3;
    for (const GridPointRow& row : GRID_POINT_ROWS) {
        SCOPED_TRACE(std::string(row.example) + " pattern " + std::to_string(row.alongi) + " " +
                     std::to_string(row.alongj) + " step " + std::to_string(row.step));
        ProjectDir project;
        const std::string example = row.example;
        if (example == "meander" || example == "meander3d") {
            ASSERT_TRUE(make_meander(".", example == "meander" ? "41 9 6" : "21 7 5"))
                << read_file("make.txt");
            write_file("control",
                       changed_control(read_file("control"),
                                       lines_of(example == "meander" ? "-K 10\nF 44 1" : "-K 10")));
        } else {
            copy_example(row.example, "");
        }
        const std::string control = read_file("control");
        write_file(
            "control",
            changed_control(control, lines_of(channel_in_time(row.step, 3, row.solver, row.step))));
        ASSERT_EQ(run_noruk_batch(), 0) << read_file("stderr.txt");
        const SurfaceGrid start = read_koosurf();
        ASSERT_FALSE(start.empty());
        const auto sign = [&row](int i, int j) {
            return (row.alongi * i + row.alongj * j) % 2 == 0 ? 1.0 : -1.0;
        };
        const auto run_from = [&](double amplitude) {
            std::ostringstream seeded;
            for (const auto& [point, at] : start) {
                char line[160];
                std::snprintf(line, sizeof line, "%d %d %.6f %.6f %.6f %.6f\n", point.first,
                              point.second, at.x, at.y, at.bed,
                              at.level + amplitude * sign(point.first, point.second));
                seeded << line;
            }
            write_file("koordina", seeded.str());
            write_file("control",
                       changed_control(control, lines_of(channel_in_time(row.step, 3, row.solver,
                                                                         STEPS * row.step) +
                                                         "K 2 0 0")));
            EXPECT_EQ(run_noruk_batch(), 0) << read_file("stderr.txt");
            return read_koosurf();
        };
        const SurfaceGrid plain = run_from(0.0);
        const SurfaceGrid seeded = run_from(AMPLITUDE);
        ASSERT_EQ(plain.size(), start.size());
        ASSERT_EQ(seeded.size(), start.size());
        int xpoints = 0;
        int ypoints = 0;
        for (const auto& [point, at] : start) {
            xpoints = std::max(xpoints, point.first);
            ypoints = std::max(ypoints, point.second);
        }
        // The pattern left, weighted with the plan area each point holds (a quarter of each
        // column around it), and the largest departure of a column's level.
        double pattern = 0.0; // m3
        double held = 0.0;    // m2
        double columns = 0.0; // m
        for (int i = 1; i < xpoints; i++) {
            for (int j = 1; j < ypoints; j++) {
                const double quarter = 0.25 * column_plan_area(start, i, j); // m2
                double departure = 0.0;                                      // m
                for (int p = i; p <= i + 1; p++) {
                    for (int q = j; q <= j + 1; q++) {
                        const double moved = seeded.at({p, q}).level - plain.at({p, q}).level;
                        pattern += quarter * sign(p, q) * moved;
                        held += quarter;
                        departure += 0.25 * moved;
                    }
                }
                columns = std::max(columns, std::fabs(departure));
            }
        }
        EXPECT_LT(std::fabs(pattern / held), 1e-3 * AMPLITUDE);
        EXPECT_LT(columns, 2e-5);
    }
}

} // namespace

// The step the run states as its longest stable one is, with the column solver, that in which a
// surface wave of speed sqrt(g h) crosses a column 3.5 times, 3.5 / (c sqrt(1/dx^2 + 1/dy^2)):
// on the channel's columns of 1 x 0.5 m and 1 m depth, 0.5 s, where the grid points begin to
// swing. The point solver's sweeps leave a share of each column's water unbalanced and state a
// shorter step (0.42 s on the channel), which 0.4 s keeps. A run at 0.8 (point solver) or 0.9
// (column solver) of the 0.5 s goes on for 90 s and is not warned; one at twice it is told
// before it starts the step it should take and its level still holds; at four times it both
// hold, told before (the point solver's swung and ran away while the faces carried on the
// damping of fluxes laid after the level had moved; where the cells of a column that rose kept the
// pressure of their old centres through the move of the grid, it made water and ran away within 17
// s; where they took the pressure of the grid's picture of the column's level, the points swung at
// twice the bound).
TEST(WaterLevel3DRuns, StepLimitIsStatedBeforeTheLevelRocks) {
    const double limit =
        3.5 / (std::sqrt(9.81 * DEPTH) * std::sqrt(1.0 / (SPACING * SPACING) + 1.0 / 0.25));
    for (const char solver : {'Y', 'C'}) {
        for (const double share : {solver == 'Y' ? 0.8 : 0.9, 2.0, 4.0}) {
            SCOPED_TRACE(std::string("K 10 ") + solver + " at " + std::to_string(share));
            ProjectDir project;
            const double step = share * limit;
            copy_example("channel", "F 36 1\nF 33 " + std::to_string(step) + " 5\nK 1 " +
                                        std::to_string(static_cast<int>(90.0 / step)) +
                                        " 100000\nK 10 " + solver + "\n");
            const int status = run_noruk_batch();
            const std::string said = read_file("stderr.txt");
            const std::size_t at = said.find("is longer than ");
            if (share < 1.0) {
                EXPECT_EQ(status, 0) << said;
                EXPECT_EQ(at, std::string::npos) << said;
                continue;
            }
            // The point solver's run at four times the bound swung and ran away while the faces
            // carried on the damping of fluxes laid after the level had moved; it now holds.
            EXPECT_EQ(status, 0) << said;
            ASSERT_NE(at, std::string::npos) << said;
            const double stated = std::stod(said.substr(at + 15));
            if (solver == 'C') {
                EXPECT_NEAR(stated, limit, 0.02 * limit) << said;
            } else {
                EXPECT_LT(stated, limit) << said;
                EXPECT_NE(said.find("or the column solver K 10 C"), std::string::npos) << said;
            }
        }
    }
}

// One inner iteration per step under F 36 1: with the point solver the pressure correction of a
// step falls short of the water its faces passed; the run says so before it starts and names
// both remedies (its kept water swung and it stopped as run away while the faces carried on the
// damping of fluxes laid after the level had moved). The column solver (K 10 C) balances every
// column's water in each sweep and is not told. Both hold: each
// cross-section of the written result carries the inflow and no grid point of koosurf stands
// off its neighbours across the channel (the swing alternates column by column).
TEST(WaterLevel3DRuns, OneInnerIterationHoldsWhereColumnsAreSolvedWhole) {
    for (const double step : {0.4, 0.45}) {
        for (const char solver : {'Y', 'C'}) {
            SCOPED_TRACE(std::string("K 10 ") + solver + " at " + std::to_string(step) + " s");
            ProjectDir project;
            copy_example("channel", "F 36 1\nF 33 " + std::to_string(step) + " 1\nK 1 " +
                                        std::to_string(static_cast<int>(60.0 / step)) +
                                        " 100000\nK 10 " + solver + "\n");
            const int status = run_noruk_batch();
            const std::string said = read_file("stderr.txt");
            const bool told = said.find("1 inner iteration per time step") != std::string::npos;
            // The point solver is told; its run used to stop as run away while the faces
            // carried on the damping of fluxes laid after the level had moved, and now holds
            // as the column solver's does.
            if (solver == 'Y') {
                EXPECT_TRUE(told) << said;
                EXPECT_NE(said.find("or the column solver K 10 C"), std::string::npos) << said;
            } else {
                EXPECT_FALSE(told) << said;
            }
            ASSERT_EQ(status, 0) << said;
            const ResultFile result = read_result_file();
            ASSERT_GT(result.xnumber, 2);
            const double inflow = section_discharge(result, 1);
            EXPECT_GT(inflow, 0.0);
            for (int i = 2; i <= result.xnumber; i++) {
                EXPECT_NEAR(section_discharge(result, i), inflow, 0.01 * inflow) << "face " << i;
            }
            const SurfaceGrid grid = read_koosurf();
            double swing = 0.0; // m, second difference of the levels across the channel
            for (const auto& [at, point] : grid) {
                const auto left = grid.find({at.first, at.second - 1});
                const auto right = grid.find({at.first, at.second + 1});
                if (left != grid.end() && right != grid.end()) {
                    swing = std::max(swing, std::fabs(left->second.level + right->second.level -
                                                      2.0 * point.level));
                }
            }
            EXPECT_LT(swing, 0.005) << "levels alternate across the channel";
        }
    }
}

// The forces on the water do not depend on the thread count: the channel under the level by
// continuity, 3 s in steps of 0.1 s, computed serially and in two chunks of cross-sections,
// ends with the same flow (the chunked sweeps visit the cells in another order: 2 % of the
// fastest speed). Without the weight of the water in the w equation of the chunked run, its
// full pressure lifted every cell at g and the level ran away at 1.8 s.
TEST(WaterLevel3DRuns, ThreadsComputeTheSameFlow) {
    ResultFile results[2];
    int n = 0;
    for (const char* threads : {"F 206 0", "F 206 2"}) {
        SCOPED_TRACE(threads);
        ProjectDir project;
        copy_example("channel", std::string("F 36 1\nF 33 0.1 5\nK 1 30 100000\n") + threads);
        ASSERT_EQ(run_noruk_batch(), 0) << read_file("stderr.txt");
        results[n++] = read_result_file();
        ASSERT_GT(results[n - 1].xnumber, 0);
    }
    double fastest = 0.0; // m/s
    double apart = 0.0;   // m/s
    for (const auto& [node, values] : results[0].nodes) {
        const auto other = results[1].nodes.find(node);
        ASSERT_NE(other, results[1].nodes.end());
        for (const ResultColumn c : {RES_U, RES_V, RES_W}) {
            fastest = std::max(fastest, std::fabs(values[c]));
            apart = std::max(apart, std::fabs(values[c] - other->second[c]));
        }
    }
    EXPECT_GT(fastest, 0.3);
    EXPECT_LT(apart, 0.02 * fastest);
}
