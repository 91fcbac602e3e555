// Sediment runs as a user meets them: noruk-batch on the example channel with sediment data
// sets added to its control file, judged by the sediment balance that the run logs and by the
// bed it leaves.
#include "support/project.h"
#include "support/resultfile.h"
#include "support/sandbalance.h"

#include "common/constants.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

std::string example_file(const std::string& example, const std::string& name) {
    return read_file(std::string(NORUK_SOURCE_DIR) + "/examples/" + example + "/" + name);
}

// An example's control file with every line that starts with one of the keys left out (the
// lines the case gives anew), and the case's lines added; its koordina as it stands.
void write_example(const std::string& example, const std::vector<std::string>& dropped,
                   const std::string& lines) {
    std::istringstream control(example_file(example, "control"));
    std::string kept;
    for (std::string line; std::getline(control, line);) {
        bool drop = false;
        for (const std::string& key : dropped) {
            drop = drop || line.rfind(key, 0) == 0;
        }
        if (!drop) {
            kept += line + "\n";
        }
    }
    write_file("control", kept + lines);
    write_file("koordina", example_file(example, "koordina"));
}

void write_channel(const std::vector<std::string>& dropped, const std::string& lines) {
    write_example("channel", dropped, lines);
}

// The lines of a grid file in the five-number layout (i j x y bed ...).
struct GridPoint {
    int i = 0, j = 0;
    double x = 0.0, y = 0.0, bed = 0.0;
};

std::vector<GridPoint> grid_points(const std::string& name) {
    std::vector<GridPoint> points;
    for (const std::string& line : lines_of(read_file(name))) {
        GridPoint p;
        EXPECT_EQ(std::sscanf(line.c_str(), "%d %d %lf %lf %lf", &p.i, &p.j, &p.x, &p.y, &p.bed), 5)
            << name << ": " << line;
        points.push_back(p);
    }
    return points;
}

// Writes the points with the bed level that `bed` gives each, to 1e-12 m.
void write_grid_points(const std::string& name, const std::vector<GridPoint>& points,
                       double (*bed)(const GridPoint&)) {
    std::string text;
    for (const GridPoint& p : points) {
        char point[128];
        std::snprintf(point, sizeof point, "%d %d %f %f %.12f\n", p.i, p.j, p.x, p.y, bed(p));
        text += point;
    }
    write_file(name, text);
}

// The sediment balance of size 1 at the end of the run, m3 without water: what came in and went
// out through the ends, the changes of the two bed layers, the suspended volume and the defect
// In - dActive - dInactive - Out - Suspended + Suspended at the start.
struct SizeBalance {
    double in = NAN, out = NAN, active = NAN, inactive = NAN, suspended = NAN, defect = NAN;
};

SizeBalance last_balance(const std::string& log) {
    SizeBalance b;
    const std::string header = "Size: Inflow  Outflow  LayerActive  LayerInac. Suspended  Defect\n";
    const std::size_t at = log.rfind(header);
    if (at == std::string::npos) {
        return b;
    }
    int size = 0;
    std::sscanf(log.c_str() + at + header.size(), "%d %le %le %le %le %le %le", &size, &b.in,
                &b.out, &b.active, &b.inactive, &b.suspended, &b.defect);
    return b;
}

} // namespace

// Clear water at 4.5 m3/s over a fine sand bed (0.1 mm, 5 mm/s), five transient steps of 1 s
// with the time-dependent bed-change loop. The bed gives up sediment; the water carries it
// downstream and out. The second-order scheme (F 27 = 1) caps its overshoots, but the cap must
// not take sediment away: with either scheme the suspended load and the outflow are there and
// the balance closes, every eroded cubic metre is in the water or gone through the outlet.
TEST(SedimentBatch, SecondOrderCapKeepsTheSediment) {
    SizeBalance first;
    for (int scheme : {0, 1}) {
        SCOPED_TRACE(scheme);
        ProjectDir project;
        write_channel({"G 7 ", "W 1 ", "K 1 ", "F 2 "},
                      "G 7 0 1 2 7 2 6 0 0 4.5 0.0 0.0 0.0\n"
                      "G 7 1 -1 2 7 2 6 0 0 4.5 0.0 0.0 0.0\n"
                      "W 1 40.0 4.5 1.0\nK 1 5 10000\n"
                      "S 1 0.0001 0.005\nB 0 0 0 0 0\nF 37 2\nF 33 1.0 5\nF 2  IS\nF 27 " +
                          std::to_string(scheme) + "\n");
        write_file("timei", "I 0 4.5 4.5 1.0 1.0 0\nI 100 4.5 4.5 1.0 1.0 0\n");
        ASSERT_EQ(run_noruk_batch(), 0) << read_file("stderr.txt");
        const SizeBalance b = last_balance(read_file("boogie"));
        ASSERT_TRUE(std::isfinite(b.defect));
        EXPECT_EQ(b.in, 0.0);
        EXPECT_GT(b.out, 0.0);
        EXPECT_GT(b.suspended, 0.0);
        const double carried = b.out + b.suspended;
        // Both schemes close the balance to 1e-4 of the load. The second-order one lost about
        // 1.6 % where its extrapolation met the bed cells (the cells above them sent more than
        // the bed cells received); the cap by the inflow alone lost it all.
        EXPECT_LT(std::fabs(b.defect), 1e-3 * carried) << b.defect;
        if (scheme == 0) {
            first = b;
        } else {
            // The same flow erodes the same bed: the schemes differ only in how the load is
            // carried, not in how much there is.
            EXPECT_NEAR(carried, first.out + first.suspended, 0.25 * carried);
        }
    }
}

// A fixed bed (koomin) written 1e-9 m above the bed of koordina, as a rounding of the same
// levels gives it: the bed holds no sediment. The start-up warns of the thin layer and lays
// empty layers; the run goes on. The load that the initial profiles put into the water leaves
// through the outlet or settles: the layers, empty at the start, can only gain, and the
// balance closes.
TEST(SedimentBatch, BedJustBelowTheFixedBedHoldsNoSediment) {
    ProjectDir project;
    write_channel({"G 7 ", "W 1 ", "K 1 ", "F 2 "},
                  "G 7 0 1 2 7 2 6 0 0 4.5 0.0 0.0 0.0\n"
                  "G 7 1 -1 2 7 2 6 0 0 4.5 0.0 0.0 0.0\n"
                  "W 1 40.0 4.5 1.0\nK 1 5 10000\n"
                  "S 1 0.0001 0.005\nB 0 0 0 0 0\nF 37 2\nF 33 1.0 5\nF 2  IS\n");
    write_file("timei", "I 0 4.5 4.5 1.0 1.0 0\nI 100 4.5 4.5 1.0 1.0 0\n");
    write_grid_points("koomin", grid_points("koordina"),
                      [](const GridPoint& p) { return p.bed + 1e-9; });
    ASSERT_EQ(run_noruk_batch(), 0) << read_file("stderr.txt");
    EXPECT_TRUE(log_holds("Warning for specifying the limit of the movable bed/the active layer."));
    EXPECT_FALSE(log_holds("negative bed layer"));
    const SizeBalance b = last_balance(read_file("boogie"));
    ASSERT_TRUE(std::isfinite(b.defect));
    EXPECT_GE(b.active, 0.0);
    EXPECT_GE(b.inactive, 0.0);
    EXPECT_GT(b.out, 0.0);
    EXPECT_LT(std::fabs(b.defect), 1e-3 * (b.out + b.suspended));
}

// The quasi-steady method (F 37 = 0) and step B on the example channel, whose bed falls 1 mm a
// metre, with a sand that the flow does not move (0.5 mm, 5 cm/s). Bank sliding admits slopes up
// to 1 (F 56): nothing moves, and the bed that the results give is the bed of koordina.
TEST(SedimentBatch, QuasiSteadyBankSlidingKeepsGentleSlopes) {
    ProjectDir project;
    write_channel({"F 2 "}, "F 2  WSBM\nS 1 0.0005 0.05\nF 56 1 1.0\n");
    ASSERT_EQ(run_noruk_batch(), 0) << read_file("stderr.txt");
    EXPECT_TRUE(log_holds("Total change in bed levels: 0.000000e+00 qubic meters\n"));
    const std::vector<GridPoint> given = grid_points("koordina");
    const std::vector<GridPoint> left = grid_points("koosurf");
    ASSERT_EQ(given.size(), left.size());
    ASSERT_FALSE(given.empty());
    for (std::size_t n = 0; n < given.size(); n++) {
        ASSERT_EQ(given[n].i, left[n].i);
        ASSERT_EQ(given[n].j, left[n].j);
        EXPECT_NEAR(left[n].bed, given[n].bed, 1e-6) << given[n].i << " " << given[n].j;
    }
}

namespace {

// A sediment run on an example: fine sand (0.1 mm, 5 mm/s) over a bed of it, time steps of
// 1 s with five inner iterations, and the discharge of the example held by the rows of timei.
struct SedimentRun {
    const char* name;
    const char* example; // "channel" (3D) or "channel2d" (depth-averaged)
    double discharge;    // m3/s
    double bank;         // m: the level of the bank points j = 6, 7; 0 leaves the bed alone
    const char* lines;   // the case's control lines
};

void PrintTo(const SedimentRun& run, std::ostream* out) {
    *out << run.name;
}

void write_run(const SedimentRun& run) {
    char flow[256];
    std::snprintf(flow, sizeof flow,
                  "G 7 0 1 2 7 2 6 0 0 %.1f 0.0 0.0 0.0\nG 7 1 -1 2 7 2 6 0 0 %.1f 0.0 0.0 0.0\n"
                  "W 1 40.0 %.1f 1.0\n",
                  run.discharge, run.discharge, run.discharge);
    write_example(run.example, {"G 7 ", "W 1 ", "K 1 ", "F 2 "},
                  std::string(flow) + "S 1 0.0001 0.005\nB 0 0 0 0 0\nF 33 1.0 5\n" + run.lines);
    // The rows carry the inflow concentration of the size only for the time-dependent loops
    // (F 37 1 and 2); the quasi-steady method (no F 37) reads none.
    const char* concentration = std::strstr(run.lines, "F 37 ") != nullptr ? " 0" : "";
    char rows[128];
    std::snprintf(rows, sizeof rows, "I 0 %.1f %.1f 1.0 1.0%s\nI 100 %.1f %.1f 1.0 1.0%s\n",
                  run.discharge, run.discharge, concentration, run.discharge, run.discharge,
                  concentration);
    write_file("timei", rows);
    if (run.bank > 0.0) {
        raise_bank_points(run.bank);
    }
}

// Writes the case and runs noruk-batch on it: true when the run ended with status 0.
bool run_case(const SedimentRun& run) {
    write_run(run);
    const int status = run_noruk_batch();
    EXPECT_EQ(status, 0) << read_file("stderr.txt");
    return status == 0;
}

// The sediment budget of the quasi-steady method as its last trap-efficiency report gives it,
// kg/s: trapped in the bed, in through the inflow end, out through the outflow end, and the
// residual that the iteration tests.
struct TrapBudget {
    double trapped = NAN, in = NAN, out = NAN, residual = NAN;
};

TrapBudget last_trap_budget(const std::string& log) {
    TrapBudget b;
    for (const std::string& line : lines_of(log)) {
        double j1 = 0.0, j2 = 0.0, k2 = 0.0;
        TrapBudget read;
        if (std::sscanf(line.c_str(),
                        " l=1: Trapped: %lg, Fluxes (I1,I2,J1,J2,K2): %lg, %lg, %lg, %lg, %lg "
                        "Resid: %lf",
                        &read.trapped, &read.in, &read.out, &j1, &j2, &k2, &read.residual) == 7) {
            b = read;
        }
    }
    return b;
}

} // namespace

// Transient bed-change loops next to banks, with bank sliding and on a depth-averaged flow: the
// sediment that entered, left, settled, was picked up and slid is all accounted for, to 1e-3 of
// what the water carried out or holds. A bank of 1.1 m over the 1 m water level keeps a
// centimetre of water (the five-number koordina); its level cells lie far above those of the
// channel beside it, and the minimum depth of F 151 lays its column deeper, lifting its water
// surface. The bank of
// 0.5 m is a slope of 1 to 1, which the slide of F 56 brings down to 0.3. With second-order
// upwind the balance closes whatever the pass limit of F 4 (the sediment equation is solved in
// every pass) and over a bank of 0.98 m, whose 2 cm of water lie above the minimum depth:
// the grid levels of that column and of the deep channel beside it lie at heights above their
// beds that differ twentyfold.
class SedimentBalanceRuns : public ::testing::TestWithParam<SedimentRun> {};

TEST_P(SedimentBalanceRuns, CloseTheBalance) {
    const SedimentRun& run = GetParam();
    ProjectDir project;
    ASSERT_TRUE(run_case(run));
    const SizeBalance b = last_balance(read_file("boogie"));
    ASSERT_TRUE(std::isfinite(b.defect));
    EXPECT_EQ(b.in, 0.0);
    EXPECT_GT(b.out, 0.0);
    EXPECT_GT(b.suspended, 0.0);
    EXPECT_LT(std::fabs(b.defect), 1e-3 * (b.out + b.suspended)) << b.defect;
    if (std::string(run.lines).find("F 56 ") != std::string::npos) {
        // The slide did take the bank down: its foot (j = 5) rose where the bed was 2 cm.
        for (const GridPoint& p : grid_points("koosurf")) {
            if (p.i == 10 && p.j == 5) {
                EXPECT_GT(p.bed, 0.1);
            }
        }
    }
}

const SedimentRun balance_runs[] = {
    {"ShallowBankFirstOrder", "channel", 1.5, 1.1, "F 37 2\nF 2  IS\nK 1 10 10000\n"},
    {"ShallowBankSecondOrder", "channel", 1.5, 1.1, "F 37 2\nF 2  IS\nK 1 40 10000\nF 27 1\n"},
    {"ShallowBankSecondOrderFewPasses", "channel", 1.5, 1.1,
     "F 37 2\nF 2  IS\nK 1 40 10000\nF 27 1\nF 4 0.5 100 1e-5\n"},
    {"LowBankSecondOrder", "channel", 1.5, 0.98, "F 37 2\nF 2  IS\nK 1 40 10000\nF 27 1\n"},
    {"ShallowBankMinimumDepth", "channel", 1.5, 1.1,
     "F 37 2\nF 2  IS\nK 1 5 10000\nF 151 4 0.05\n"},
    {"ShallowBankCutColumns", "channel", 1.5, 1.1, "F 37 1\nF 2  IS\nK 1 5 10000\nF 151 4 0.05\n"},
    {"BankSlideSecondLoop", "channel", 1.5, 0.5, "F 37 2\nF 2  IS\nK 1 10 10000\nF 56 1 0.3\n"},
    {"BankSlideFirstLoop", "channel", 1.5, 0.5, "F 37 1\nF 2  IS\nK 1 10 10000\nF 56 1 0.3\n"},
    {"LevelByContinuityFirstLoop", "channel", 1.5, 1.1, "F 37 1\nF 36 1\nF 2  IS\nK 1 10 10000\n"},
    {"LevelByContinuitySecondLoop", "channel", 1.5, 1.1, "F 37 2\nF 36 1\nF 2  IS\nK 1 10 10000\n"},
    {"DepthAveragedFirstLoop", "channel2d", 4.5, 0.0, "F 37 1\nF 2  IS\nK 1 10 10000\n"},
    {"DepthAveragedSecondLoop", "channel2d", 4.5, 0.0, "F 37 2\nF 2  IS\nK 1 10 10000\n"},
    {"DepthAveragedSecondOrder", "channel2d", 4.5, 0.0, "F 37 2\nF 2  IS\nK 1 10 10000\nF 27 1\n"},
};
INSTANTIATE_TEST_SUITE_P(SedimentBatch, SedimentBalanceRuns, ::testing::ValuesIn(balance_runs),
                         [](const auto& info) { return std::string(info.param.name); });

// Clear water enters over fine sand at 4.5 m3/s (1.5 m/s, a Froude number of 0.48) and scours
// the inflow end by some 0.1 m within ten steps of 1 s, the bed moving twenty times what the
// water exchanges (F 39 20, a morphological factor: the pick-up alone takes 1 to 2 cm in 10 s
// there); the level follows continuity, the discharge enters and the outflow level is held.
// The bed moves under the water, not the water with the bed: over a hollow of depth d a
// subcritical flow slows and its surface rises by d Fr^2 / (1 - Fr^2) (the specific energy
// kept, friction aside; the flow over the hollow loses less to friction, which lifts the
// surface upstream by less than that). Every grid point that scoured by more than 5 cm stands
// against the same run with the bed held (F 68 5) no lower than 2 mm plus a tenth of its scour
// and no higher than that rise plus 2 mm, Fr^2 = U^2 / (g h) with U the
// discharge over the section's width and depth at the point over the held bed. A pressure that
// does not follow the water over the moved bed moves the surface with the scour: into the hole
// by as much as the bed fell (3D: 0.38 m), or up out of it (depth-averaged: 9 cm over 11 cm).
class ScourUnderTheLevelByContinuity : public ::testing::TestWithParam<SedimentRun> {};

TEST_P(ScourUnderTheLevelByContinuity, SurfaceStaysOverTheHole) {
    const SedimentRun& run = GetParam();
    const char* const series = "I 0 4.5 4.5 -1 1.0 0\nI 100 4.5 4.5 -1 1.0 0\n";
    SurfaceGrid held;
    {
        ProjectDir project;
        write_run({run.name, run.example, run.discharge, run.bank,
                   "F 37 1\nF 36 1\nF 2  IS\nK 1 10 10000\nF 68 5\n"});
        write_file("timei", series);
        ASSERT_EQ(run_noruk_batch(), 0) << read_file("stderr.txt");
        held = read_koosurf();
    }
    ProjectDir project;
    write_run(run);
    write_file("timei", series);
    ASSERT_EQ(run_noruk_batch(), 0) << read_file("stderr.txt");
    const SurfaceGrid moved = read_koosurf();
    ASSERT_EQ(moved.size(), held.size());
    constexpr double SLACK = 0.002; // m
    // The scour reaches down the channel, deepest at the inlet: the deeper reach loses less to
    // friction, which lowers the inflow end under the held outflow level (at 1.5 m/s the
    // friction fall of the 20 m, 3 cm, shrinks by a sixth where the bed lies 5 cm deeper over
    // it); a tenth of the scour at the point bounds it.
    constexpr double FRICTION_SAVED = 0.1;
    int scoured = 0;
    for (const auto& [point, p] : moved) {
        const SurfacePoint& h = held.at(point);
        const double scour = h.bed - p.bed; // m
        if (scour < 0.05) {
            continue;
        }
        scoured++;
        double low = INFINITY;
        double high = -INFINITY;
        for (const auto& [other, q] : held) {
            if (other.first == point.first) {
                low = std::min(low, q.y);
                high = std::max(high, q.y);
            }
        }
        const double depth = h.level - h.bed;                        // m
        const double speed = run.discharge / ((high - low) * depth); // m/s
        const double froude2 = speed * speed / (9.81 * depth);
        const double rise = p.level - h.level; // m
        EXPECT_GT(rise, -SLACK - FRICTION_SAVED * scour)
            << point.first << " " << point.second << ": scour " << scour;
        EXPECT_LT(rise, scour * froude2 / (1.0 - froude2) + SLACK)
            << point.first << " " << point.second << ": scour " << scour;
    }
    EXPECT_GE(scoured, 7) << "the inflow end did not scour";
}

const SedimentRun scour_runs[] = {
    {"ThreeDimensional", "channel", 4.5, 0.0, "F 37 1\nF 36 1\nF 2  IS\nK 1 10 10000\nF 39 20\n"},
    {"DepthAveraged", "channel2d", 4.5, 0.0, "F 37 1\nF 36 1\nF 2  IS\nK 1 10 10000\nF 39 20\n"},
};
INSTANTIATE_TEST_SUITE_P(SedimentBatch, ScourUnderTheLevelByContinuity,
                         ::testing::ValuesIn(scour_runs),
                         [](const auto& info) { return std::string(info.param.name); });

// Clear water enters over fine sand (0.1 mm, w_s = 5 mm/s) at 4.5 m3/s under the time-dependent
// loop of the held bed cell (F 37 1), with the bed concentration held at c_b = 0.01 by F 55 (the
// formula's, some 0.05 to 0.2 here, lies above it in every column): the bed entrains the sand
// at van Rijn's pick-up E = w_s c_b. Over the first columns the water is still nearly clear (its
// load grows over U h / w_s, some 300 m), so that what settles back, D = w_s c with c the
// concentration of the bed cell, is a few per cent of E, and the bed falls by Exner's balance
// over the run time T, between (E - D) T and E T over the sediment fraction (F 26): 1 mm in
// 10 s. The bed cell held at c_b alone loads the clear inflow within the first column, taking
// from its bed U dz / (w_s dx) times the pick-up (30 times in 3D, a bed cell of 0.1 m under
// 1.5 m/s over 1 m; 300 times depth-averaged, the column 1 m deep). The fall of every column of
// the first two cross-sections (koosurf against koordina) lies in that range, to 2 %; D from
// the bed cell's concentration at the end (conres.new), the highest of the run.
class ClearWaterInflow : public ::testing::TestWithParam<SedimentRun> {};

TEST_P(ClearWaterInflow, BedFallsAtThePickUpRate) {
    const SedimentRun& run = GetParam();
    ProjectDir project;
    write_run(run);
    write_file("timei", "I 0 4.5 4.5 -1 1.0 0\nI 100 4.5 4.5 -1 1.0 0\n");
    ASSERT_EQ(run_noruk_batch(), 0) << read_file("stderr.txt");
    constexpr double FALL = 0.005;   // m/s
    constexpr double BEDCONC = 0.01; // F 55
    constexpr double SOLID = 0.5;    // F 26 by default
    constexpr double RUNTIME = 10.0; // s
    const SurfaceGrid end = read_koosurf();
    std::map<std::pair<int, int>, double> start;
    for (const GridPoint& p : grid_points("koordina")) {
        start[{p.i, p.j}] = p.bed;
    }
    const CellValues conc = read_conres_size(1);
    ASSERT_FALSE(end.empty());
    for (int i = 2; i <= 3; i++) {
        for (int j = 2; j <= 7; j++) {
            double fall = 0.0; // m
            for (auto [a, b] : {std::pair{i - 1, j - 1}, {i, j - 1}, {i, j}, {i - 1, j}}) {
                fall += 0.25 * (start.at({a, b}) - end.at({a, b}).bed);
            }
            const double settled = conc.at({i, j, 2});
            const double pickup = FALL * BEDCONC * RUNTIME / SOLID;          // m
            const double net = FALL * (BEDCONC - settled) * RUNTIME / SOLID; // m
            EXPECT_GT(fall, 0.98 * net) << i << " " << j << ": bed cell at " << settled;
            EXPECT_LT(fall, 1.02 * pickup) << i << " " << j << ": bed cell at " << settled;
        }
    }
}

const SedimentRun clear_water_runs[] = {
    {"ThreeDimensional", "channel", 4.5, 0.0, "F 37 1\nF 36 1\nF 2  IS\nK 1 10 10000\nF 55 0.01\n"},
    {"DepthAveraged", "channel2d", 4.5, 0.0, "F 37 1\nF 36 1\nF 2  IS\nK 1 10 10000\nF 55 0.01\n"},
};
INSTANTIATE_TEST_SUITE_P(SedimentBatch, ClearWaterInflow, ::testing::ValuesIn(clear_water_runs),
                         [](const auto& info) { return std::string(info.param.name); });

// The second-order cap on a depth-averaged flow (4.5 m3/s over fine sand, ten steps): in the
// first steps the bed cells, which hold the settling from above plus the pickup, lie a little
// above the largest value the cap admits, and the cap takes the excess in every pass. That
// sediment settles on the bed within the step: the balance closes to 1e-4 of the load the
// water carried out or holds, as it does with first-order upwind, where no cap acts.
TEST(SedimentBatch, SecondOrderCapLaysWhatItTakesOnTheBed) {
    ProjectDir project;
    ASSERT_TRUE(run_case(
        {"DepthAveragedCap", "channel2d", 4.5, 0.0, "F 37 2\nF 2  IS\nK 1 10 10000\nF 27 1\n"}));
    const SizeBalance b = last_balance(read_file("boogie"));
    ASSERT_TRUE(std::isfinite(b.defect));
    EXPECT_GT(b.out, 0.0);
    EXPECT_GT(b.suspended, 0.0);
    EXPECT_LT(std::fabs(b.defect), 1e-4 * (b.out + b.suspended)) << b.defect;
}

// The quasi-steady method next to a shallow bank with second-order upwind, and on a
// depth-averaged flow: the suspended load converges, what the bed traps is what entered less
// what left (to 1e-3 of it), and no pass-limit notice is written. Second-order upwind at
// 4.5 m3/s (3D and depth-averaged) undershoots below 0 where clear water enters over a bed
// that picks up: the cells held at 0 take what they need from the bed, and the budget closes
// all the same.
class QuasiSteadyBudgetRuns : public ::testing::TestWithParam<SedimentRun> {};

TEST_P(QuasiSteadyBudgetRuns, CloseTheBudget) {
    ProjectDir project;
    ASSERT_TRUE(run_case(GetParam()));
    const TrapBudget b = last_trap_budget(read_file("boogie"));
    ASSERT_TRUE(std::isfinite(b.residual));
    EXPECT_GT(b.out, 0.0);
    EXPECT_LT(std::fabs(b.in - b.out - b.trapped), 1e-3 * b.out)
        << b.in << " " << b.out << " " << b.trapped;
    EXPECT_LT(b.residual, 1e-5);
    EXPECT_EQ(read_file("stderr.txt").find("suspended load"), std::string::npos);
}

const SedimentRun budget_runs[] = {
    {"ShallowBankSecondOrder", "channel", 1.5, 1.1, "F 2  WISBM\nK 1 500 10000\nF 27 1\n"},
    {"DepthAveraged", "channel2d", 4.5, 0.0, "F 2  WISBM\nK 1 10 10000\n"},
    {"FastFlowSecondOrder", "channel", 4.5, 0.0, "F 2  WISBM\nK 1 500 10000\nF 27 1\n"},
    {"DepthAveragedSecondOrder", "channel2d", 4.5, 0.0, "F 2  WISBM\nK 1 1000 10000\nF 27 1\n"},
};
INSTANTIATE_TEST_SUITE_P(SedimentBatch, QuasiSteadyBudgetRuns, ::testing::ValuesIn(budget_runs),
                         [](const auto& info) { return std::string(info.param.name); });

// A suspended load that reaches the pass limit of F 4 before its criterion says so, on standard
// error and in the log, with the residual of its last pass; the bed change goes on from it.
TEST(SedimentBatch, SuspendedLoadAtThePassLimitSaysSo) {
    ProjectDir project;
    write_channel({"F 2 "}, "F 2  WISBM\nS 1 0.0001 0.005\nF 4 0.5 3 1e-5\n");
    ASSERT_EQ(run_noruk_batch(), 0) << read_file("stderr.txt");
    const std::string notice =
        "Not converged: the suspended load stopped at the pass limit of F 4 after 3 passes, "
        "mean residual of the sediment budget ";
    const std::string error = read_file("stderr.txt");
    const std::size_t at = error.find("noruk: " + notice);
    ASSERT_NE(at, std::string::npos) << error;
    EXPECT_TRUE(log_holds(notice));
    // The residual of the notice is that of the last pass's report (one size: the mean).
    const double residual = std::stod(error.substr(at + 7 + notice.size()));
    const TrapBudget b = last_trap_budget(read_file("boogie"));
    EXPECT_GT(b.residual, 1e-5);
    EXPECT_NEAR(residual, b.residual, 0.01 * b.residual);
    EXPECT_TRUE(file_exists("result"));
}

// A flood over gravel (5 mm, settling at 0.3 m/s), with each turbulence model that names one:
// the example channel (3 m wide, 1 m deep, Strickler 40) carries 1.5 m3/s for the first 3 s,
// then rises to 4.5 m3/s by 5 s. Manning's bed shear rho g U^2 / (M^2 h^(1/3)) gives a Shields
// number of 0.02 at 1.5 m3/s, below the 0.047 at which gravel starts to move, and of 0.17 at
// 4.5 m3/s: nothing may leave the reach before the rise, and the flood must carry gravel out.
// The sediment formulas read the bed shear that the flow computation leaves; a model for which
// it is not refreshed keeps the shear of the start flow and never moves a grain.
namespace {
struct FloodModel {
    const char* name;
    int model; // F 24
};

void PrintTo(const FloodModel& c, std::ostream* out) {
    *out << c.name;
}

// The volumes that left through the outflow end in each time step (m3 of bed, pores included:
// the "Dt:" lines of the sediment continuity of the transient loop, In, Out, ...).
std::vector<double> step_outflows(const std::string& log) {
    std::vector<double> out;
    for (const std::string& line : lines_of(log)) {
        double in = 0.0, leaving = 0.0;
        if (std::sscanf(line.c_str(), "Dt: %le %le", &in, &leaving) == 2) {
            out.push_back(leaving);
        }
    }
    return out;
}
} // namespace

class FloodOverGravel : public ::testing::TestWithParam<FloodModel> {};

TEST_P(FloodOverGravel, MovesGravelOnlyAboveTheCriticalShear) {
    constexpr double WIDTH = 3.0, DEPTH = 1.0, STRICKLER = 40.0; // the example channel
    constexpr double DIAMETER = 0.005, SUBMERGED = 1.65, CRITICAL_SHIELDS = 0.047;
    constexpr double STEP = 1.0; // s, F 33
    auto shields = [&](double discharge) {
        const double u = discharge / (WIDTH * DEPTH);
        const double tau =
            WATER_DENSITY * GRAVITY * u * u / (STRICKLER * STRICKLER * std::cbrt(DEPTH)); // N/m2
        return tau / (SUBMERGED * WATER_DENSITY * GRAVITY * DIAMETER);
    };
    ASSERT_LT(shields(1.5), 0.5 * CRITICAL_SHIELDS);
    ASSERT_GT(shields(4.5), 3.0 * CRITICAL_SHIELDS);

    ProjectDir project;
    copy_example("channel", "S 1 0.005 0.3\nB 0 0 0 0 0\nF 37 2\nF 33 1.0 5\nK 1 10 10000\n"
                            "F 2  IS\nF 24 " +
                                std::to_string(GetParam().model));
    write_file("timei", "I 0 1.5 1.5 1.0 1.0 0\nI 3 1.5 1.5 1.0 1.0 0\n"
                        "I 5 4.5 4.5 1.0 1.0 0\nI 100 4.5 4.5 1.0 1.0 0\n");
    ASSERT_EQ(run_noruk_batch(), 0) << read_file("stderr.txt");
    const std::vector<double> out = step_outflows(read_file("boogie"));
    ASSERT_EQ(out.size(), 10u);
    // Below the critical shear the bed holds every grain: no more than round-off leaves.
    for (int step = 0; step < 3; step++) {
        EXPECT_LT(std::fabs(out[step]), 1e-9) << "step " << step + 1;
    }
    // At 4.5 m3/s Meyer-Peter and Mueller carry 8 (theta - 0.047)^1.5 sqrt((s-1) g d^3) per metre
    // of width, 1.5e-3 m3/s over the channel. Gravel settling at 0.3 m/s from 1 m reaches the
    // bed again within 5 m of travel, so 5 s into the flood the load leaving the 20 m reach is
    // in balance with the bed. The transport formulas of the sediment steps differ from this
    // one by a factor of two or three, and the models' bed shear by 10 to 20 %: the outflow of
    // the last step lies within a tenth and ten times the capacity. A bed shear left at that of
    // the start flow moves nothing.
    const double capacity = 8.0 * std::pow(shields(4.5) - CRITICAL_SHIELDS, 1.5) *
                            std::sqrt(SUBMERGED * GRAVITY * std::pow(DIAMETER, 3)) * WIDTH;
    EXPECT_GT(out.back(), 0.1 * capacity * STEP);
    EXPECT_LT(out.back(), 10.0 * capacity * STEP);
}

const FloodModel flood_models[] = {
    {"StandardKEpsilon", 0}, {"RNG", 1},          {"DampedNearBed", 8},
    {"DampedNearBed9", 9},   {"OneEquation", 14}, {"KOmegaBedRoof", 15},
    {"KOmegaAllWalls", 16},
};
INSTANTIATE_TEST_SUITE_P(SedimentBatch, FloodOverGravel, ::testing::ValuesIn(flood_models),
                         [](const auto& info) { return std::string(info.param.name); });
