// Start-up: the first control file and the default grid of a new project.
#include "common/control.h"
#include "common/exitstatus.h"
#include "common/grid.h"
#include "common/runstate.h"
#include "common/worker.h"
#include "setup/setup.h"
#include "support/project.h"
#include "support/recorders.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <sstream>
#include <unistd.h>
#include <vector>

namespace {
struct GridPoint {
    int i, j;
    double x, y, z;
};

std::vector<GridPoint> read_koordina() {
    std::vector<GridPoint> points;
    std::istringstream in(read_file("koordina"));
    GridPoint p{};
    while (in >> p.i >> p.j >> p.x >> p.y >> p.z) {
        points.push_back(p);
    }
    return points;
}

// Runs startproject with recording stand-ins and waits for the batch driver.
void start_and_wait() {
    install_recorders();
    startproject();
    wait_workers();
}
} // namespace

TEST(Startup, EmptyDirectoryGetsFirstControlFileAndFlatChannel) {
    ProjectDir project;
    start_and_wait();

    // The first control file of a 4 x 4 x 4 grid with one size: levels evenly spread.
    EXPECT_EQ(read_file("control"),
              "T                                title field \n"
              "G 1 4 4 4 1     grid and array sizes\n"
              "G 3 0.000000 33.333333 66.666667 100.000000      vertical grid distribution\n"
              "W 1 50.000000 1.000000 1.000000\n"
              "W 2 3 1 2 4\n"
              "K 1 40000 60000\n"
              "K 2 0 1\n");

    // A flat channel 10 m long and 5 m wide, i outer, j inner.
    std::vector<GridPoint> points = read_koordina();
    ASSERT_EQ(points.size(), 16u);
    for (const GridPoint& p : points) {
        EXPECT_NEAR(p.x, 10.0 * (p.i - 1) / 3.0, 1e-6); // six decimals in the file
        EXPECT_NEAR(p.y, 5.0 * (p.j - 1) / 3.0, 1e-6);
        EXPECT_EQ(p.z, 0.0);
    }
    EXPECT_EQ(points.front().i, 1);
    EXPECT_EQ(points[1].j, 2);

    // The batch driver read the control file back.
    EXPECT_EQ(xnumber, 4);
    EXPECT_EQ(znumber, 4);
    EXPECT_EQ(gridready, 1);
    EXPECT_EQ(batch_end(), BatchEnd::completed);
}

TEST(Startup, FirstControlFileForFiveLevels) {
    ProjectDir project;
    xnumber = 6;
    ynumber = 5;
    znumber = 5;
    nsizes = 2;
    makecontrol();
    std::string text = read_file("control");
    EXPECT_NE(text.find("G 3 0.000000 25.000000 50.000000 75.000000 100.000000"),
              std::string::npos);
    EXPECT_NE(text.find("W 2 3 1 3 6\n"), std::string::npos);
}

TEST(Startup, DefaultGridSpansTheTerrainPoints) {
    ProjectDir project;
    write_file("control", "G 1 4 4 4 1\n");
    write_file("geodata", "E 100 50 3.0\nE 400 350 2.0\n");
    start_and_wait();
    std::vector<GridPoint> points = read_koordina();
    ASSERT_EQ(points.size(), 16u);
    for (const GridPoint& p : points) {
        EXPECT_DOUBLE_EQ(p.x, 100.0 * p.i);
        EXPECT_DOUBLE_EQ(p.y, 50.0 + 100.0 * (p.j - 1));
        EXPECT_EQ(p.z, 0.0);
    }
}

TEST(Startup, TerrainFileWithoutPointsGivesTheDefaultChannel) {
    ProjectDir project;
    write_file("control", "G 1 4 4 4 1\n");
    write_file("geodata", "no points here\n");
    start_and_wait();
    std::vector<GridPoint> points = read_koordina();
    ASSERT_EQ(points.size(), 16u);
    EXPECT_DOUBLE_EQ(points.back().x, 10.0);
    EXPECT_DOUBLE_EQ(points.back().y, 5.0);
}

// Terrain points that span no area would give cells of zero length or width: the default
// channel is written instead, as for a file without points.
TEST(Startup, TerrainPointsWithoutAreaGiveTheDefaultChannel) {
    for (const char* terrain :
         {"E 100 50 3.0\n", "E 100 50 3.0\nE 400 50 2.0\n", "E 100 50 3.0\nE 100 350 2.0\n"}) {
        SCOPED_TRACE(terrain);
        ProjectDir project;
        write_file("control", "G 1 4 4 4 1\n");
        write_file("geodata", terrain);
        install_recorders();
        calcroutines.kread = [] {};
        startproject();
        wait_workers();
        std::vector<GridPoint> points = read_koordina();
        ASSERT_EQ(points.size(), 16u);
        EXPECT_DOUBLE_EQ(points.front().x, 0.0);
        EXPECT_DOUBLE_EQ(points.back().x, 10.0);
        EXPECT_DOUBLE_EQ(points.back().y, 5.0);
    }
}

TEST(Startup, ExistingGridFileIsKept) {
    ProjectDir project;
    write_file("control", "G 1 4 4 4 1\n");
    write_file("koordina", "kept as it is\n");
    install_recorders();
    calcroutines.kread = [] {}; // the grid file is not a valid one
    startproject();
    wait_workers();
    EXPECT_EQ(read_file("koordina"), "kept as it is\n");
}

TEST(Startup, GridFileThatCannotBeCreatedIsNotWritten) {
    ProjectDir project;
    write_file("control", "G 1 4 4 4 1\n");
    // The grid is written through a temporary file next to it; block that name.
    std::filesystem::create_directory("koordina.tmp" + std::to_string(::getpid()));
    install_recorders();
    calcroutines.kread = [] {};
    startproject();
    wait_workers();
    EXPECT_FALSE(file_exists("koordina"));
}

TEST(Startup, CorruptGridSizesWriteNoGridAndEndInTheReader) {
    ProjectDir project;
    write_file("control", "G 1 1 1 4 1\n");
    EXPECT_EXIT(start_and_wait(), ::testing::ExitedWithCode(shell_status(ExitStatus::input)),
                "Input error for G 1 in control");
}

TEST(Startup, RunStateIsClearedAtStart) {
    ProjectDir project;
    write_file("control", "G 1 4 4 4 1\n");
    WaterBusy = 1;
    writebusy = 1;
    gridready = 1;
    install_recorders();
    calcroutines.kread = [] {};
    calcroutines.initial_velocity = [] {
        // The batch driver has not declared the grid ready yet.
        EXPECT_EQ(gridready, 0);
        EXPECT_EQ(WaterBusy, 0);
        EXPECT_EQ(writebusy, 0);
    };
    startproject();
    wait_workers();
    EXPECT_EQ(gridready, 1);
}
