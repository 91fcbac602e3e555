// Bed changes of a meandering river: the reach of examples/meander made by its script at a
// reduced size (61 x 13 x 6 grid lines, 3600 cells), its steady flood flow converged, then a
// transient flood over gravel and fed sand. Every check reads the files the runs wrote
// (koosurf, conres.new).
#include "support/project.h"
#include "support/resultfile.h"
#include "support/sandbalance.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

namespace {

const char* const GRID = "61 13 6";

// The reduced meander with its converged steady flow (result, koosurf, xcyc), and the control
// file with the sediment lines added and the run choice replaced.
void converged_meander(int sizes, const std::string& sediment) {
    const std::string script = std::string(NORUK_SOURCE_DIR) + "/examples/meander/make_meander.py";
    ASSERT_EQ(
        run_command("python3 " + script + " --grid " + GRID + " --out . --threads 2 > make.txt"),
        0);
    ASSERT_EQ(run_noruk_batch(), 0);
    ASSERT_TRUE(log_holds("Solution converged"));
    std::string control;
    for (const std::string& line : lines_of(read_file("control"))) {
        if (line.rfind("F 2 ", 0) == 0) {
            continue;
        }
        if (line.rfind("G 1 ", 0) == 0) {
            control += "G 1 " + std::string(GRID) + " " + std::to_string(sizes) + "\n";
            continue;
        }
        control += line + "\n";
    }
    write_file("control", control + sediment);
    std::remove("boogie");
}

} // namespace

// A flood whose flow fails part way (the inflow rises to 400 times the flood from 300 s to 360 s):
// the bed of the five good steps is not lost. koosurf and xcyc hold the moved bed and its grid, the
// sediment files the state of the last good step.
TEST(RiverBedConvergence, FailedFloodKeepsTheBedOfItsLastGoodStep) {
    ProjectDir dir;
    converged_meander(2, "S 1 0.02 0.5\nS 2 0.0005 0.07\nB 0 0 0 0 0\nN 0 1 0.6\nN 0 2 0.4\n"
                         "F 10 M\nF 37 1\nF 33 60 5\nK 1 12 100\nF 2  XRISM\n");
    write_file("timei", "I 0 150 150 -1 -1 0 0.0001\nI 300 150 150 -1 -1 0 0.0001\n"
                        "I 360 60000 150 -1 -1 0 0.0001\nI 7200 60000 150 -1 -1 0 0.0001\n");
    const SurfaceGrid start = read_koosurf();
    EXPECT_NE(run_noruk_batch(), 0); // the run failed and says so by its exit status
    const SurfaceGrid end = read_koosurf();
    ASSERT_EQ(end.size(), start.size());
    double moved = 0.0; // m, largest bed change of a grid point
    for (const auto& [point, p] : end) {
        ASSERT_TRUE(std::isfinite(p.bed) && std::isfinite(p.level));
        moved = std::max(moved, std::fabs(p.bed - start.at(point).bed));
    }
    EXPECT_GT(moved, 1.0e-4) << "koosurf holds the bed of the start, not of the good steps";
    EXPECT_TRUE(file_exists("conres.new"));
    EXPECT_TRUE(file_exists("bedfrac.new"));
}

// The surface from the pressure (F 36 2) under 60 s steps of one inner iteration each: the
// flood's flow on the reduced meander leaves its balance as the inflow rises (residuals of 7 in
// u, 3e4 in epsilon at the 21st step, which still ends) and the reach loses its water in the
// next. The bed written after the failure is that of the last
// step whose flow was sound (every residual finite and below 1e4, the residual above which the
// surface no longer follows the pressure), not that of the step before the failure: recomputed
// from the files, every numbered result (one a sound step) holds residuals below the bound, and
// the bed, grid and sediment files of the failed run are those that a run of exactly the sound
// steps ends with, byte for byte.
TEST(RiverBedConvergence, FailedFloodKeepsTheBedOfItsLastSoundStep) {
    ProjectDir dir;
    converged_meander(2, "S 1 0.02 0.5\nS 2 0.0005 0.07\nB 0 0 0 0 0\nN 0 1 0.6\nN 0 2 0.4\n"
                         "F 37 1\nF 33 60 1\nF 36 2\nP 10 1\nF 2  XRISM\n");
    const std::string control = read_file("control");
    const std::string timei = "I 0 150 0 -1 -1 0 0.0001\nI 600 150 0 -1 -1 0 0.0001\n"
                              "I 1800 250 0 -1 -1 0 0.0001\nI 3000 150 0 -1 -1 0 0.0001\n";
    namespace fs = std::filesystem;
    for (const char* run : {"flood", "sound"}) {
        fs::create_directory(run);
        for (const char* file : {"koordina", "koosurf", "result", "xcyc", "geodata"}) {
            if (file_exists(file)) {
                fs::copy_file(file, fs::path(run) / file);
            }
        }
        write_file(std::string(run) + "/timei", timei);
    }
    write_file("flood/control", control + "K 1 60 100000\n");
    ASSERT_NE(run_noruk_batch_in("flood"), 0); // the flow diverged, and the run says so

    // The numbered results: the flow of every sound step, and none of another.
    constexpr double BOUND = 1.0e4;
    int sound = 0;
    for (;; sound++) {
        char name[32];
        std::snprintf(name, sizeof name, "flood/result.%05d", sound);
        if (!file_exists(name)) {
            break;
        }
        const std::vector<std::string> lines = lines_of(read_file(name));
        ASSERT_GE(lines.size(), 2u);
        EXPECT_EQ(lines[0], "Results from NORUK - flow, iter = " + std::to_string(sound + 1));
        std::istringstream residuals(lines[1].substr(lines[1].find(':') + 1));
        int count = 0;
        for (double r = 0.0; residuals >> r; count++) {
            EXPECT_TRUE(std::isfinite(r) && r < BOUND) << name << ": " << lines[1];
        }
        EXPECT_EQ(count, 6) << lines[1];
    }
    ASSERT_GE(sound, 1) << "no step of the flood was sound";
    const std::string log = read_file("flood/boogie");
    const std::string said = "the bed of the last good step, " + std::to_string(sound) +
                             " steps and " + std::to_string(60.0 * sound) + " seconds";
    EXPECT_NE(log.find(said), std::string::npos) << "the log does not say: " << said;
    // A step that ran to its end after the last sound one, whose bed is not kept.
    EXPECT_NE(log.find("Iter: " + std::to_string(sound + 2) + ","), std::string::npos)
        << "the run failed in the step after its last sound one: nothing to tell apart";

    write_file("sound/control", control + "K 1 " + std::to_string(sound) + " 100000\n");
    ASSERT_EQ(run_noruk_batch_in("sound"), 0);
    for (const char* file : {"koosurf", "bedfrac.new", "conres.new", "fracres.new"}) {
        EXPECT_EQ(read_file(std::string("flood/") + file), read_file(std::string("sound/") + file))
            << file << " is not that of the last sound step";
    }
    const GridLevels flood = read_xcyc_levels(61, 13, 6, "flood/xcyc");
    const GridLevels kept = read_xcyc_levels(61, 13, 6, "sound/xcyc");
    ASSERT_FALSE(kept.levels.empty());
    EXPECT_EQ(flood.levels, kept.levels);
}

namespace {

// A flood over the gravel of the reduced meander whose water level follows continuity (F 36 1):
// the row's lines for the steady start (the depth-averaged flow, F 44 1) and the bed-change
// loop.
struct SandFlood {
    const char* name;
    const char* steady; // control change of the steady start, "" for none
    const char* loop;   // F 37 line
};

void PrintTo(const SandFlood& flood, std::ostream* out) {
    *out << flood.name;
}

constexpr int X = 61, Y = 13, Z = 6;
constexpr double STEP = 3.0;  // s
constexpr int STEPS = 30;     // the flood rises from 150 to 300 m3/s over them
constexpr double FED = 1e-3;  // volume fraction of gravel in the inflow
constexpr double SOLID = 0.5; // F 26: the volume fraction of sediment in the bed

// Gravel fed over the steps: the inflow of each step is the hydrograph at the step's end.
double fed_volume() {
    double volume = 0.0;
    for (int n = 1; n <= STEPS; n++) {
        volume += (150.0 + 150.0 * n * STEP / 90.0) * FED * STEP;
    }
    return volume;
}

} // namespace

// Everything fed is in the bed or in the water. Clear water at the start (a conres of zeros), a
// flood of 150 -> 300 m3/s over thirty steps of 3 s, gravel of 2 cm fed at 1e-3, the water level
// by continuity: the level rises by up to 0.3 m, and every cell of a rising column grows under
// the gravel it holds. Recomputed from the files alone: fed (the hydrograph of timei, checked
// against the inflow face of result) = suspended (conres.new over the cells of xcyc) + bed
// (koosurf against the steady koosurf, times F 26) + out (bounded from the outflow face of
// result). Tolerance: 5e-4 of what was fed (10 L of 20.5 m3); the most that koosurf's 1e-6 m
// of bed level can leave over the hundred points the gravel moved is about half of it (the
// balance closes to 2e-5 of it). An old time level that keeps the concentration of the step's start
// while the level update moves the grid makes 4e-3 of it; one that leaves out the bed cell, 6e-4.
class RiverSandBalance : public ::testing::TestWithParam<SandFlood> {};

TEST_P(RiverSandBalance, EverythingFedIsInTheBedOrTheWater) {
    const SandFlood& flood = GetParam();
    ProjectDir dir;
    ASSERT_TRUE(make_meander(".", GRID));
    if (*flood.steady != '\0') {
        write_file("control", changed_control(read_file("control"), {flood.steady}));
    }
    ASSERT_EQ(run_noruk_batch(), 0) << read_file("stderr.txt");
    ASSERT_TRUE(log_holds("Solution converged"));
    const SurfaceGrid start = read_koosurf();
    write_file("control",
               changed_control(read_file("control"),
                               {"G 1 61 13 6 1", "S 1 0.02 0.5", "B 0 0 0 0 0", flood.loop,
                                "F 36 1", "F 33 3 2", "K 1 30 100000", "F 2  XRISM"}));
    write_file("timei", "I 0 150 0 -1 -1 0.001\nI 90 300 0 -1 -1 0.001\n"
                        "I 9000 300 0 -1 -1 0.001\n");
    write_clear_water_conres(X, Y, Z, 1);
    std::remove("boogie");
    ASSERT_EQ(run_noruk_batch(), 0) << read_file("stderr.txt");

    const SurfaceGrid end = read_koosurf();
    const GridLevels levels = read_xcyc_levels(X, Y, Z);
    const CellValues concentration = read_conres_size(1);
    const ResultFile result = read_result_file();
    ASSERT_EQ(end.size(), start.size());
    ASSERT_FALSE(levels.levels.empty());
    ASSERT_FALSE(concentration.empty());
    double rise = 0.0; // m
    for (const auto& [point, p] : end) {
        rise = std::max(rise, p.level - start.at(point).level);
    }
    EXPECT_GT(rise, 0.1) << "the level did not follow the flood";
    // The last step fed 300 m3/s at 1e-3 through the inflow face: the hydrograph as fed_volume
    // reads it.
    EXPECT_NEAR(end_sediment_rate(result, concentration, 1), 300.0 * FED, 1e-6 * 300.0 * FED);

    const double fed = fed_volume();
    const double tolerance = 5e-4 * fed;
    // Little gravel leaves: the outlet's rate grows with the discharge, so what left is at most
    // the rate of the last step over the whole flood.
    const double out = end_sediment_rate(result, concentration, X) * STEPS * STEP;
    EXPECT_LT(std::fabs(out), 0.1 * tolerance);
    const double suspended = suspended_volume(end, levels, concentration, X, Y, Z);
    const double bed = bed_sediment_gained(start, end, SOLID);
    EXPECT_LT(bed_rounding_bound(start, end, SOLID), 0.6 * tolerance);
    EXPECT_GT(bed, 0.5 * fed) << "most of the fed gravel settles";
    EXPECT_NEAR(suspended + bed, fed, tolerance)
        << "fed " << fed << " m3, suspended " << suspended << ", bed " << bed;
}

const SandFlood sand_floods[] = {
    {"ThreeDimensionalFirstLoop", "", "F 37 1"},
    {"DepthAveragedFirstLoop", "F 44 1", "F 37 1"},
};
INSTANTIATE_TEST_SUITE_P(RiverBed, RiverSandBalance, ::testing::ValuesIn(sand_floods),
                         [](const auto& info) { return std::string(info.param.name); });

// The steady flood flow of the reduced meander continued for 600 s over gravel and sand, the sand
// fed at 1e-4, the surface held: the bed change is that of the flow and the steps, whatever the
// interval of the numbered results. Recomputed from the files: the volume between the bed of
// each run's koosurf and the steady start's.
// - 60 s steps writing results every step and every fifth step: the same bed (to 1e-9 of its
//   change; the runs differ in nothing but the files written).
// - 60 s steps writing every step and 10 s steps writing every sixth: the same bed within 10 %.
//   What is left between them is the first-order error of the implicit step while the start's
//   suspension adapts to the bed cells (over h / w_s, some 40 s for 3 m of water and 7 cm/s):
//   5 % of the change here. Had the sediment diffused with the eddy viscosity that the step's
//   turbulence dissipation equation leaves (nu_t / 1.3) except on the steps whose results
//   were written, the two intervals differed by 25 % and the two steps by 52 %.
TEST(RiverBedSteps, HeldFloodChangesItsBedAlikeWhateverTheStepOrResultsInterval) {
    ProjectDir dir;
    converged_meander(2, "S 1 0.02 0.5\nS 2 0.0005 0.07\nB 0 0 0 0 0\nN 0 1 0.6\nN 0 2 0.4\n"
                         "F 37 1\nF 36 0\nF 2  XRISM\n");
    const SurfaceGrid start = read_koosurf();
    struct Run {
        const char* directory;
        const char* step;  // F 33
        const char* steps; // K 1
        const char* every; // P 10
    };
    const Run runs[] = {{"step60", "F 33 60 5", "K 1 10 100000", "P 10 1"},
                        {"step60every5", "F 33 60 5", "K 1 10 100000", "P 10 5"},
                        {"step10every6", "F 33 10 5", "K 1 60 100000", "P 10 6"}};
    const std::string control = read_file("control");
    namespace fs = std::filesystem;
    std::vector<double> bed; // m3 between the run's bed and the start's
    for (const Run& run : runs) {
        fs::create_directory(run.directory);
        for (const char* file : {"koordina", "koosurf", "result", "xcyc", "geodata"}) {
            if (file_exists(file)) {
                fs::copy_file(file, fs::path(run.directory) / file);
            }
        }
        write_file(std::string(run.directory) + "/timei",
                   "I 0 150 0 -1 -1 0 0.0001\nI 9000 150 0 -1 -1 0 0.0001\n");
        write_file(std::string(run.directory) + "/control",
                   changed_control(control, {run.step, run.steps, run.every}));
        ASSERT_EQ(run_noruk_batch_in(run.directory), 0) << run.directory;
        const SurfaceGrid end = read_koosurf(std::string(run.directory) + "/koosurf");
        ASSERT_EQ(end.size(), start.size());
        bed.push_back(bed_sediment_gained(start, end, 1.0));
    }
    ASSERT_GT(std::fabs(bed[0]), 1.0) << "the bed hardly moved: nothing to compare";
    EXPECT_NEAR(bed[1], bed[0], 1e-9 * std::fabs(bed[0]))
        << "the results interval changed the bed: " << bed[0] << " and " << bed[1] << " m3";
    EXPECT_NEAR(bed[2], bed[0], 0.1 * std::fabs(bed[0]))
        << "60 s steps " << bed[0] << " m3, 10 s steps " << bed[2] << " m3";
}
