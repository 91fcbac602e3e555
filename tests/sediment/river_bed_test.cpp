// Bed changes of a meandering river: the reach of examples/meander made by its script at a
// reduced size (61 x 13 x 6 grid lines, 3600 cells), its steady flood flow converged, then a
// transient flood over gravel and fed sand. Every check reads the files the runs wrote
// (koosurf, conres.new).
#include "support/project.h"
#include "support/resultfile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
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
