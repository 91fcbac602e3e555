// The meandering reach of examples/meander (a channel between floodplains, four bends, 150
// m3/s in flood) run headless as a river engineer runs it: the three-dimensional steady flow
// with the settings of docs/settings.md to F 211, its surface moved by the periodic update; the
// depth-averaged flow of the same reach; and a run continued from the files of the first.
// Every check is recomputed from the files the runs wrote (result, koosurf).
#include "support/project.h"
#include "support/resultfile.h"
#include "support/superelevation.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace {

constexpr double GRAVITY = 9.81;       // m/s2
constexpr double DENSITY = 1000.0;     // kg/m3
constexpr double DISCHARGE = 150.0;    // m3/s, the inflow of the example
constexpr double CHANNEL_WIDTH = 30.0; // m, bank top to bank top
// Threads of the runs: the cores of a CI machine (F 206 is held at what OpenMP offers).
const char* const THREADS = "F 206 4";

// Largest departure (share of the inflow) of any cross-section's discharge from the inflow.
double worst_discharge_error(const ResultFile& result) {
    double worst = 0.0;
    for (int i = 1; i <= result.xnumber; i++) {
        worst = std::max(worst, std::fabs(section_discharge(result, i) / DISCHARGE - 1.0));
    }
    return worst;
}

// Largest departure (m) of the water surface from where the pressure puts it: for every cell
// column the level (the mean of its four corners in koosurf) above that of the column at the
// middle of the outlet, against the rise that the pressure of its top cell gives over that
// column's, (p - p_ref) / (rho g); the mean departure (a shift of the whole surface, which the
// reference point of the update fixes) left out.
double surface_off_pressure(const ResultFile& result, const SurfaceGrid& surface) {
    const int X = result.xnumber;
    const int Y = result.ynumber;
    const int Z = result.znumber;
    auto level = [&surface](int i, int j) {
        return 0.25 * (surface.at({i - 1, j - 1}).level + surface.at({i, j - 1}).level +
                       surface.at({i - 1, j}).level + surface.at({i, j}).level);
    };
    const int jm = (Y + 1) / 2;
    const double reflevel = level(X, jm);
    const double refpressure = result.at(X, jm, Z, RES_P);
    std::vector<double> departures;
    double mean = 0.0;
    for (int i = 2; i <= X; i++) {
        for (int j = 2; j <= Y; j++) {
            const double rise = (result.at(i, j, Z, RES_P) - refpressure) / (DENSITY * GRAVITY);
            departures.push_back(level(i, j) - reflevel - rise);
            mean += departures.back();
        }
    }
    mean /= departures.size();
    double worst = 0.0;
    for (double d : departures) {
        worst = std::max(worst, std::fabs(d - mean));
    }
    return worst;
}

// The example run in a subdirectory of the working directory, with the control lines changed.
int run_in(const std::string& directory, const std::string& changes,
           const std::vector<std::string>& files = {}) {
    std::filesystem::create_directory(directory);
    for (const std::string& file : files) {
        std::filesystem::copy_file(file, directory + "/" + file);
    }
    const std::filesystem::path here = std::filesystem::current_path();
    std::filesystem::current_path(directory);
    copy_example("meander", changes);
    std::filesystem::current_path(here);
    return run_noruk_batch_in(directory);
}

} // namespace

// The three-dimensional steady run of the example with the settings it carries (those of
// docs/settings.md for a river) converges to F 211 after its surface has moved, every cross-section
// carries the inflow, and the sharpest bend (R = 70 m, R/B = 2.3) stands higher at its outer
// bank by what the balance of the centrifugal force and the cross slope gives; the
// depth-averaged run of the same reach finds the same superelevation.
TEST(MeanderConvergence, ThreeDimensionalRunConvergesUnderItsMovedSurface) {
    ProjectDir project;
    ASSERT_EQ(run_in("flow3d", THREADS), 0) << read_file("flow3d/stderr.txt");
    const ResultFile result = read_result_file("flow3d/result");
    const SurfaceGrid surface = read_koosurf("flow3d/koosurf");
    const ResultHead head = result_head("flow3d/result");
    ASSERT_EQ(result.xnumber, 201);
    ASSERT_EQ(surface.size(), 201u * 21u);

    // Converged before the iteration limit of the control file (K 1 3000), every residual
    // below F 211 (0.001).
    EXPECT_LT(head.iteration, 3000);
    for (double r : head.residuals) {
        // result writes six decimals: a residual just under F 211 reads as F 211.
        EXPECT_LE(r, 1e-3);
    }
    // Steady and converged, each cross-section carries the inflow (the reach stores nothing):
    // 0.2 % is what the residual criterion leaves of a continuity defect, with a margin.
    EXPECT_LT(worst_discharge_error(result), 2e-3);

    // The surface has settled where its pressure puts it: within 4 cm, about one per cent of the
    // channel's depth (the top cells' pressure in a bend holds a small non-hydrostatic part). A
    // run that stopped after the first updates, still a decimetre off, would not pass.
    EXPECT_LT(surface_off_pressure(result, surface), 0.04);

    // The surface moved: in the sharpest bend the outer bank stands higher than the inner one,
    // by U^2 B / (g R) within 30 % (the secondary flow and the floodplain flow across the bend
    // make the rest).
    const Superelevation bend = bend_superelevation(result, surface, CHANNEL_WIDTH);
    EXPECT_GT(bend.predicted, 0.03);
    EXPECT_GT(bend.measured, 0.7 * bend.predicted) << bend.measured << " " << bend.predicted;
    EXPECT_LT(bend.measured, 1.3 * bend.predicted) << bend.measured << " " << bend.predicted;

    // The depth-averaged run of the same reach (its solver takes the block correction of
    // variant 1) finds the superelevation within 30 %: both balance the same forces across the
    // bend, the depth-averaged one without the secondary flow.
    ASSERT_EQ(run_in("flow2d", std::string(THREADS) + "\nF 2  DM\nK 5 0 0 0 1 0 0"), 0)
        << read_file("flow2d/stderr.txt");
    const ResultFile result2d = read_result_file("flow2d/result");
    const Superelevation bend2d =
        bend_superelevation(result2d, read_koosurf("flow2d/koosurf"), CHANNEL_WIDTH);
    EXPECT_NEAR(bend.measured / bend2d.measured, 1.0, 0.3)
        << bend.measured << " " << bend2d.measured;
}

// An unconverged river run is the normal case: it is carried on from its own files. A run
// stopped after surface updates (every 50 iterations, whatever the residual) is continued on
// the grid it wrote (steps X and R) and on the start grid (step R alone, which rebuilds the
// face fluxes on the grid it has): both go on without a continuity failure, and after the
// continued iterations every cross-section carries the inflow.
TEST(MeanderConvergence, ContinuesFromItsOwnResultAfterSurfaceUpdates) {
    ProjectDir project;
    ASSERT_EQ(run_in("first", std::string(THREADS) + "\nK 1 160 50\nG 6 201 11 1 1.0 1000"), 0)
        << read_file("first/stderr.txt");
    const SurfaceGrid moved = read_koosurf("first/koosurf");
    for (const char* name : {"result", "koosurf", "xcyc"}) {
        std::filesystem::copy_file(std::string("first/") + name, name);
    }
    struct Continuation {
        const char* directory;
        const char* steps;
    };
    for (const Continuation c :
         {Continuation{"onitsgrid", "F 2  XRWM"}, Continuation{"onthestartgrid", "F 2  RWM"}}) {
        SCOPED_TRACE(c.steps);
        ASSERT_EQ(run_in(c.directory, std::string(THREADS) + "\nK 1 40 1000\n" + c.steps,
                         {"result", "koosurf", "xcyc"}),
                  0)
            << read_file(std::string(c.directory) + "/stderr.txt");
        const ResultFile result = read_result_file(std::string(c.directory) + "/result");
        EXPECT_GT(result_head(std::string(c.directory) + "/result").iteration, 40);
        EXPECT_LT(worst_discharge_error(result), 2e-3);
    }
    // On its own grid the run keeps the surface that the first run had moved.
    const SurfaceGrid kept = read_koosurf("onitsgrid/koosurf");
    double largest = 0.0;
    for (const auto& [point, p] : moved) {
        largest = std::max(largest, std::fabs(kept.at(point).level - p.level));
    }
    EXPECT_LT(largest, 1e-5); // koosurf prints the levels to the micrometre
}
