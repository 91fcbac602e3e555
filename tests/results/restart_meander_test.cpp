// A steady flood on a meander carried on from its own files (steps X and R: koosurf, xcyc and
// result), three-dimensional and depth-averaged, open and with a blocked box (G 13, types 0
// and 1). A run cut at half the iterations of a fresh start and carried on must need about the
// remaining half, and a converged run carried on must converge again within a small share of a
// fresh start: a restart that threw the read field away would need the iterations of a fresh
// start in both. Both carried-on runs still carry the flood through every cross-section.
//
// The carried-on runs cannot start exactly where the first stopped: result holds nine
// significant digits (5e-5 N/m2 on a pressure of 1e4 N/m2 with its hydrostatic part, which the
// face-flux damping turns into a continuity defect of about 0.5 kg/s a face) and xcyc the
// levels to 1e-5 m (wall distances and face areas of the thin top and bed cells). The first
// iterations work that off; the allowance below is a quarter of a fresh start.
#include "support/meanderbox.h"
#include "support/project.h"
#include "support/resultfile.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr double DISCHARGE = 150.0; // m3/s, the flood of the meander

struct CarriedReach {
    const char* name;
    const char* grid;
    const char* bends; // make_meander.py options, "" for the example's bends
    bool twodim;
    const char* box; // "+G 13 ..." or ""
};

void PrintTo(const CarriedReach& c, std::ostream* out) {
    *out << c.name;
}

// The settings under which each kind converges: the depth-averaged flood under-relaxed
// together, without the surface update of the three-dimensional runs.
std::vector<std::string> settings(const CarriedReach& c, const std::string& steps, long limit) {
    std::vector<std::string> changes;
    if (c.twodim) {
        changes = {"F 2  " + steps, "K 1 " + std::to_string(limit) + " 100000",
                   "K 3 0.3 0.3 0.3 0.1 0.5 0.5", "K 5 0 0 0 1 0 0"};
    } else {
        changes = {"F 2  " + steps, "K 1 " + std::to_string(limit) + " 10"};
    }
    if (c.box[0] != '\0') {
        changes.push_back(c.box);
    }
    return changes;
}

// The outer iterations a run made: the count of the first line of the results file it wrote.
long iterations_of(const std::string& directory) {
    const std::string text = read_file(directory + "/result");
    const std::string mark = "iter = ";
    const std::size_t at = text.find(mark);
    if (at == std::string::npos) {
        return -1;
    }
    return std::stol(text.substr(at + mark.size()));
}

// The project of from (grid, files written) copied to directory, its control changed, and run.
int carry_on(const std::string& from, const std::string& directory,
             const std::vector<std::string>& changes) {
    std::filesystem::copy(from, directory, std::filesystem::copy_options::recursive);
    std::filesystem::remove(directory + "/boogie");
    write_file(directory + "/control", changed_control(read_file(directory + "/control"), changes));
    return run_noruk_batch_in(directory);
}

bool converged(const std::string& directory) {
    return read_file(directory + "/boogie").find("Solution converged") != std::string::npos;
}

class CarriedOnMeander : public testing::TestWithParam<CarriedReach> {};

TEST_P(CarriedOnMeander, GoesOnFromWhereTheRunStopped) {
    const CarriedReach& c = GetParam();
    const std::string steps = c.twodim ? "DM" : "WM";
    const std::string carried = c.twodim ? "XRDM" : "XRWM";
    ProjectDir project;
    ASSERT_TRUE(meander_converges("fresh", c.grid, c.bends, settings(c, steps, 3000)));
    const long fresh = iterations_of("fresh");
    ASSERT_GT(fresh, 20) << "a fresh start that converges at once shows nothing";

    // Cut at half the iterations of the fresh start, then carried on.
    const long cut = fresh / 2;
    ASSERT_EQ(converge_meander("cut", c.grid, c.bends, settings(c, steps, cut)), 0)
        << read_file("cut/stderr.txt");
    ASSERT_FALSE(converged("cut"));
    ASSERT_EQ(carry_on("cut", "rest", settings(c, carried, 3000)), 0)
        << read_file("rest/stderr.txt");
    ASSERT_TRUE(converged("rest")) << read_file("rest/stderr.txt");
    EXPECT_LE(iterations_of("rest"), fresh - cut + fresh / 4)
        << "fresh start " << fresh << ", cut at " << cut;
    expect_sections_carry(read_result_file("rest/result"), DISCHARGE, 1e-3);

    // The converged flow carried on.
    ASSERT_EQ(carry_on("fresh", "again", settings(c, carried, 3000)), 0)
        << read_file("again/stderr.txt");
    ASSERT_TRUE(converged("again")) << read_file("again/stderr.txt");
    EXPECT_LE(iterations_of("again"), fresh / 4) << "fresh start " << fresh;
    expect_sections_carry(read_result_file("again/result"), DISCHARGE, 1e-3);
}

const char* const TWO_BENDS = "--bends 2 --radius 80 --bend-angle 90 --length 800";

// The example's bends reduced (61 cross-sections) and two bends of 90 degrees on 80 m in 800 m
// (41); a box hanging from the surface (type 1) and one standing on the bed (type 0) across the
// middle of the channel in a bend. The depth-averaged reach with the box, cut at 67 of 135
// iterations, stopped at its first carried-on iteration with "Error in continuity": its inflow
// ghosts carried 0.31 kg/s less through the levels read back from xcyc than through the
// writer's, twice the continuity limit.
INSTANTIATE_TEST_SUITE_P(
    Reaches, CarriedOnMeander,
    testing::Values(
        CarriedReach{"ExampleReducedOpen", "61 13 7", "", false, ""},
        CarriedReach{"ExampleReducedHangingBox", "61 13 7", "", false, "+G 13 1 30 31 5 10 6 7"},
        CarriedReach{"TwoBendsBedBox", "41 13 7", TWO_BENDS, false, "+G 13 0 20 21 5 10 2 4"},
        CarriedReach{"ExampleReducedBox2D", "61 13 4", "", true, "+G 13 0 30 31 5 10 2 4"},
        CarriedReach{"TwoBendsOpen2D", "41 13 4", TWO_BENDS, true, ""}),
    [](const testing::TestParamInfo<CarriedReach>& info) { return std::string(info.param.name); });

} // namespace
