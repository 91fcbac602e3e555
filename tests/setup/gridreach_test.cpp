// The finished grid, xcyc and koosurf, fits only the grid it was written on. A file of the same
// sizes from another reach (or from the same reach moved) is refused before a coordinate
// changes, naming the file and the grid line that stands farthest off with its line in the
// file; the grid moved in place by less than its cells (a smoothed grid) is taken. Each file is
// read alone (step X with the other one absent).
#include "common/exitstatus.h"
#include "support/project.h"
#include "support/resultfile.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>

namespace {

// koordina with every plan position moved by (dx, dy) metres; bed levels as they were.
std::string moved_koordina(const std::string& koordina, double dx, double dy) {
    std::istringstream in(koordina);
    std::ostringstream out;
    out.precision(12);
    int i = 0;
    int j = 0;
    double x = 0.0;
    double y = 0.0;
    double z = 0.0;
    while (in >> i >> j >> x >> y >> z) {
        out << i << ' ' << j << ' ' << x + dx << ' ' << y + dy << ' ' << z << '\n';
    }
    return out.str();
}

struct Reach {
    const char* name;
    double dx; // m; the example's cells are 0.5 m long and wide
    double dy;
    bool refused;
};

const Reach REACHES[] = {
    {"SameGrid", 0.0, 0.0, false},
    {"MovedByATenthOfACell", 0.05, -0.05, false},
    {"ShiftedAlongTheReach", 3.0, 0.0, true},
    {"ReachFarAway", 1.0e4, 2.5e3, true},
    {"MovedByOneCellAcross", 0.0, 0.5, true},
};

TEST(FinishedGridOfAnotherReach, IsRefusedNamingTheFile) {
    ProjectDir project;
    const std::filesystem::path home = std::filesystem::current_path();
    std::filesystem::create_directory("good");
    std::filesystem::current_path("good");
    copy_example("channel", "K 1 2 10000");
    ASSERT_EQ(run_noruk_batch(), 0) << read_file("stderr.txt");
    std::filesystem::current_path(home);
    const std::string koordina = read_file("good/koordina");
    for (const char* file : {"xcyc", "koosurf"}) {
        const std::string text = read_file(std::string("good/") + file);
        for (const Reach& r : REACHES) {
            SCOPED_TRACE(std::string(file) + " " + r.name);
            const std::filesystem::path dir = home / (std::string(file) + r.name);
            std::filesystem::create_directory(dir);
            std::filesystem::current_path(dir);
            copy_example("channel", "K 1 2 10000\nF 2  XW");
            write_file("koordina", moved_koordina(koordina, r.dx, r.dy));
            write_file(file, text);
            const int status = run_noruk_batch();
            const std::string error = read_file("stderr.txt");
            std::filesystem::current_path(home);
            EXPECT_EQ(status, r.refused ? shell_status(ExitStatus::project_data) : 0) << error;
            EXPECT_EQ(error.find(std::string(file) + " holds another reach") != std::string::npos,
                      r.refused)
                << error;
            if (r.refused) {
                EXPECT_NE(error.find(std::string("(") + file + ", line "), std::string::npos)
                    << error;
            }
        }
    }
}

} // namespace
