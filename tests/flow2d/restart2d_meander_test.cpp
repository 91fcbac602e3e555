// A depth-averaged flood on a reduced meander (make_meander.py), with and without a blocked box of
// type 0 (G 13) across the middle of the channel, converged and then carried on from its results
// file (step R).
//
// On the grid it was written on, the carried-on run goes on from the converged flow: after one
// iteration every cross-section still carries the flood, and it converges within a few
// iterations. Started from the surface of the control file instead (the outlet level raised by
// 0.1 m, so that the file's face areas are not this grid's), the file's level-0 ghosts carry
// their discharges on the writer's faces only: through this grid's faces the inflow ghosts
// carried 150.6 m3/s and the outflow ghosts 158.1, and the first pressure correction, which
// cannot balance ends that disagree, stopped the run with "Error in continuity". The ends are
// laid on this grid: both ends carry the flood, and every cross-section carries it within the
// remainder of the first pressure correction.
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

struct Restart2D {
    const char* name;
    const char* grid;
    const char* bends; // make_meander.py options, "" for the example's bends
    int box;           // first of the two cross-sections of the box over j 5..10; 0 for none
};

// The box stalls the default under-relaxation (an eddy behind it that swings from one
// iteration to the next); under-relaxed together the flow converges.
const std::vector<std::string> converging(const Restart2D& c) {
    std::vector<std::string> changes = {"F 2  DM", "K 1 3000 100000", "K 3 0.3 0.3 0.3 0.1 0.5 0.5",
                                        "K 5 0 0 0 1 0 0"};
    if (c.box > 0) {
        changes.push_back(box_record(0, c.box, c.box + 1, 5, 10, 2, 4));
    }
    return changes;
}

// The W 1 line of control with the outlet level raised by rise (m).
std::string raised_outlet(const std::string& control, double rise) {
    for (const std::string& line : lines_of(control)) {
        std::istringstream in(line);
        std::string key;
        int number = 0;
        double strickler = 0.0, discharge = 0.0, level = 0.0;
        if (in >> key >> number >> strickler >> discharge >> level && key == "W" && number == 1) {
            std::ostringstream out;
            out.precision(10);
            out << "W 1 " << strickler << " " << discharge << " " << level + rise;
            return out.str();
        }
    }
    return "";
}

// Runs the converged project of directory "reach" on in directory, with the control changes.
int carry_on(const std::string& directory, const std::vector<std::string>& changes) {
    std::filesystem::copy("reach", directory, std::filesystem::copy_options::recursive);
    write_file(directory + "/control", changed_control(read_file(directory + "/control"), changes));
    return run_noruk_batch_in(directory);
}

// Every cross-section of the file in directory carries the flood within share of it; the two
// ends, which the ghosts give, within 1e-3.
void expect_sections_carry_the_flood(const std::string& directory, double share) {
    const ResultFile r = read_result_file(directory + "/result");
    for (int i = 1; i <= r.xnumber; i++) {
        const double tolerance = i == 1 || i == r.xnumber ? 1e-3 : share;
        EXPECT_NEAR(section_discharge(r, i), DISCHARGE, tolerance * DISCHARGE)
            << directory << ", cross-section " << i;
    }
}

class RestartOnMeander2D : public testing::TestWithParam<Restart2D> {};

TEST_P(RestartOnMeander2D, GoesOnFromTheConvergedFlow) {
    const Restart2D& c = GetParam();
    ProjectDir project;
    ASSERT_EQ(converge_meander("reach", c.grid, c.bends, converging(c)), 0)
        << read_file("reach/stderr.txt");
    ASSERT_NE(read_file("reach/boogie").find("Solution converged"), std::string::npos);

    // The same grid: one iteration, then a few.
    ASSERT_EQ(carry_on("one", {"F 2  RDM", "K 1 1 100000"}), 0) << read_file("one/stderr.txt");
    expect_sections_carry_the_flood("one", 1e-3);
    ASSERT_EQ(carry_on("few", {"F 2  RDM", "K 1 10 100000"}), 0) << read_file("few/stderr.txt");
    EXPECT_NE(read_file("few/boogie").find("Solution converged"), std::string::npos)
        << read_file("few/stderr.txt");

    // The start surface of a raised outlet: another grid than the file's.
    const std::string raised = raised_outlet(read_file("reach/control"), 0.1);
    ASSERT_FALSE(raised.empty());
    ASSERT_EQ(carry_on("raised", {"F 2  RDM", "K 1 1 100000", raised}), 0)
        << read_file("raised/stderr.txt");
    EXPECT_EQ(read_file("raised/boogie").find("Error in continuity"), std::string::npos)
        << read_file("raised/stderr.txt");
    // One pressure correction on a grid the flow did not converge on leaves some of each
    // column's defect (measured: 4.5e-3 of the flood at most in a cross-section).
    expect_sections_carry_the_flood("raised", 1e-2);
}

// The example's bends (61 x 13 x 4) and two bends of 90 degrees on 80 m in 800 m (41 x 13 x 4),
// each with a box of two cross-sections over j 5..10 in the bend's middle, and open.
INSTANTIATE_TEST_SUITE_P(
    Reaches, RestartOnMeander2D,
    testing::Values(Restart2D{"ExampleReducedBox", "61 13 4", "", 30},
                    Restart2D{"ExampleReducedOpen", "61 13 4", "", 0},
                    Restart2D{"TwoBendsBox", "41 13 4",
                              "--bends 2 --radius 80 --bend-angle 90 --length 800", 20},
                    Restart2D{"TwoBendsOpen", "41 13 4",
                              "--bends 2 --radius 80 --bend-angle 90 --length 800", 0}),
    [](const testing::TestParamInfo<Restart2D>& info) { return std::string(info.param.name); });

} // namespace
