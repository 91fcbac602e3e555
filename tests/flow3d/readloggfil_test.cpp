// Logged bed changes from loggfil.pre: blocks of per-cell bed changes applied to the grid.
#include "common/arrays.h"
#include "common/control.h"
#include "common/exitstatus.h"
#include "common/grid.h"
#include "common/log.h"
#include "common/runstate.h"
#include "flow3d/flow3d.h"
#include "support/fixture.h"
#include "support/project.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace {

// One block as the bed-change step writes it, with the change and fractions of cell (i, j).
std::string block(double time, const std::function<double(int, int)>& change,
                  const std::vector<double>& fractions) {
    char line[256];
    std::snprintf(line, sizeof line, "T  %lf seconds\n\n", time);
    std::string text = line;
    for (int i = 2; i <= xnumber; i++) {
        for (int j = 2; j <= ynumber; j++) {
            std::snprintf(line, sizeof line, "a %4d %4d %9.6lf ", i, j, change(i, j));
            text += line;
            for (double fraction : fractions) {
                std::snprintf(line, sizeof line, "%5.3lf ", fraction);
                text += line;
            }
            text += "\n";
        }
    }
    return text + "\n\n";
}

struct Levels {
    std::vector<std::vector<std::vector<double>>> z;
};

Levels levels() {
    Levels saved;
    saved.z.assign(xnumber + 2, std::vector<std::vector<double>>(
                                    ynumber + 2, std::vector<double>(znumber + 1, 0.0)));
    for (int i = 1; i <= xnumber; i++) {
        for (int j = 1; j <= ynumber; j++) {
            for (int k = 0; k <= znumber; k++) {
                saved.z[i][j][k] = zc[i][j][k];
            }
        }
    }
    return saved;
}

} // namespace

// Every block is applied to the grid the one before left: a rise and an equal fall leave the
// bed and the columns as they were, with the time of the last block.
TEST(ReadLoggfil, BlocksThatCancelLeaveTheBed) {
    ProjectDir project;
    ASSERT_TRUE(build_channel(skewed_channel()));
    const Levels before = levels();
    write_file("loggfil.pre", block(100.0, [](int, int) { return 0.1; }, {1.0}) +
                                  block(200.0, [](int, int) { return -0.1; }, {1.0}));
    readloggfil();
    EXPECT_DOUBLE_EQ(simtime, 200.0);
    for (int i = 1; i <= xnumber; i++) {
        for (int j = 1; j <= ynumber; j++) {
            for (int k = 0; k <= znumber; k++) {
                EXPECT_NEAR(zc[i][j][k], before.z[i][j][k], 1e-12) << i << " " << j << " " << k;
            }
        }
    }
    // The minimum column depth, not given, is 3 % of the mean cell length along the middle.
    double length = 0.0;
    for (int i = 2; i <= xnumber; i++) {
        length += halfdx[i][ynumber / 2 + 1][znumber];
    }
    EXPECT_DOUBLE_EQ(mindepth, 0.03 * length / xnumber);
    const std::string log = read_file(LOGFILE);
    EXPECT_NE(log.find("\nLoggfile, time = 100.000000 \n\n"), std::string::npos);
    EXPECT_NE(log.find("\nLoggfile, time = 200.000000 \n\n"), std::string::npos);
}

// A block in the writer's layout reads back: changes and fractions per cell, and a change that
// varies linearly over the cells moves every interior grid point by the value at the point.
// The columns stretch between the new bed and their unchanged top.
TEST(ReadLoggfil, WrittenBlockReadsBack) {
    ProjectDir project;
    Channel channel = straight_channel();
    channel.nsizes = 2;
    ASSERT_TRUE(build_channel(channel));
    const Levels before = levels();
    auto change = [](int i, int j) { return 0.01 * i - 0.004 * j; };
    write_file("loggfil.pre", block(3600.5, change, {0.25, 0.75}));
    readloggfil();
    EXPECT_DOUBLE_EQ(simtime, 3600.5);
    for (int i = 2; i <= xnumber; i++) {
        for (int j = 2; j <= ynumber; j++) {
            EXPECT_NEAR(BedMoveSize[0][i][j], change(i, j), 5e-7);
            EXPECT_DOUBLE_EQ(BSedDistrib[1][i][j], 0.25);
            EXPECT_DOUBLE_EQ(BSedDistrib[2][i][j], 0.75);
        }
    }
    // Cell (i, j) lies between points i-1..i and j-1..j, so point (I, J) sits at cell
    // coordinates I + 1/2, J + 1/2, where the linear change takes its four cells' mean.
    for (int I = 2; I < xnumber; I++) {
        for (int J = 2; J < ynumber; J++) {
            const double expected = 0.01 * (I + 0.5) - 0.004 * (J + 0.5);
            const double* z = zc[I][J];
            const double* old = before.z[I][J].data();
            EXPECT_NEAR(z[0] - old[0], expected, 1e-6) << "I=" << I << " J=" << J;
            EXPECT_NEAR(z[1], z[0], 1e-12);
            EXPECT_EQ(z[znumber], old[znumber]);
            for (int k = 2; k < znumber; k++) {
                const double share = (old[znumber] - old[k]) / (old[znumber] - old[1]);
                EXPECT_NEAR(z[znumber] - z[k], share * (z[znumber] - z[1]), 1e-12);
            }
        }
    }
}

// A change that would take a point below the fixed bed is dropped for that point only.
TEST(ReadLoggfil, FixedBedStopsAChange) {
    ProjectDir project;
    ASSERT_TRUE(build_channel(straight_channel()));
    const Levels before = levels();
    bedlevels[3][3][3] = zc[3][3][1] - 0.05;
    write_file("loggfil.pre", block(1.0, [](int, int) { return -0.1; }, {1.0}));
    readloggfil();
    EXPECT_EQ(zc[3][3][0], before.z[3][3][0]);
    EXPECT_NEAR(zc[3][4][0], before.z[3][4][0] - 0.1, 1e-12);
    EXPECT_NEAR(zc[4][3][0], before.z[4][3][0] - 0.1, 1e-12);
}

// A file without a block changes nothing. A record is read whole or the run ends with the
// file, the line and the value, before the block moves a grid point: a cell off the bed cells
// (a file of another grid), another number of sediment sizes, a value that is no number in
// full, a change that is not finite, a fraction beyond 0..1.
TEST(ReadLoggfil, RecordsOutsideTheRules) {
    ProjectDir project;
    ASSERT_TRUE(build_channel(straight_channel()));

    write_file("loggfil.pre", "no block in this file\n");
    const std::string log = read_file(LOGFILE);
    readloggfil();
    EXPECT_EQ(read_file(LOGFILE), log);

    struct Row {
        const char* record;
        const char* said;
    };
    const Row rows[] = {
        {"a   40    3  0.500000 1.000 ", "loggfil.pre, line 4: value 40 must lie within 2.."},
        {"a    3    1  0.500000 1.000 ", "loggfil.pre, line 4: value 1 must lie within 2.."},
        {"a    2    2  0.100000 0.500 0.500 ", "loggfil.pre, line 4: value 0.500 stands behind"},
        {"a    2    2  0.100000 ", "loggfil.pre, line 4: the record a i j dz f1..fn needs 4"},
        {"a    2    2  0,100000 1.000 ", "loggfil.pre, line 4: value 0,100000 is not a finite"},
        {"a    2    2  nan 1.000 ", "loggfil.pre, line 4: value nan is not a finite"},
        {"a    2    2  0.100000 1.500 ", "loggfil.pre, line 4: value 1.500 must lie within 0..1"},
        {"a    2    2  0.100000 abc ", "loggfil.pre, line 4: value abc is not a finite"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.record);
        write_file("loggfil.pre", std::string("T  5.0 seconds\n\na    3    3  0.000000 1.000 \n") +
                                      row.record + "\n\n\n");
        EXPECT_EXIT(readloggfil(),
                    ::testing::ExitedWithCode(shell_status(ExitStatus::project_data)), row.said);
    }
}

// On the smallest grids the words of a block's header alone would take the items a block may
// read: every record still reads back, no block is cut, and two blocks of uniform changes move
// every grid point by their sum. (One grid per process: the arrays are allocated once.)
class ReadLoggfilSmallGrid : public testing::TestWithParam<std::pair<int, int>> {};

TEST_P(ReadLoggfilSmallGrid, ReadsEveryRecord) {
    ProjectDir project;
    Channel channel = straight_channel();
    channel.xnumber = GetParam().first;
    channel.ynumber = GetParam().second;
    ASSERT_TRUE(build_channel(channel));
    const Levels before = levels();
    write_file("loggfil.pre", block(10.0, [](int, int) { return 0.2; }, {0.4}) +
                                  block(20.0, [](int, int) { return 0.1; }, {0.6}));
    readloggfil();
    EXPECT_DOUBLE_EQ(simtime, 20.0);
    EXPECT_EQ(read_file(LOGFILE).find("Warning"), std::string::npos) << read_file(LOGFILE);
    for (int i = 2; i <= xnumber; i++) {
        for (int j = 2; j <= ynumber; j++) {
            EXPECT_DOUBLE_EQ(BedMoveSize[0][i][j], 0.1);
            EXPECT_DOUBLE_EQ(BSedDistrib[1][i][j], 0.6);
        }
    }
    for (int i = 1; i <= xnumber; i++) {
        for (int j = 1; j <= ynumber; j++) {
            EXPECT_NEAR(zc[i][j][0] - before.z[i][j][0], 0.3, 1e-12) << i << " " << j;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(ReadLoggfil, ReadLoggfilSmallGrid,
                         testing::Values(std::pair{2, 2}, std::pair{3, 2}, std::pair{2, 3}));

// A block of a damaged file still ends after a bounded number of items: text far beyond any
// header hides the record behind it, and the log says that the block was cut.
TEST(ReadLoggfil, OverlongBlockIsCut) {
    ProjectDir project;
    Channel channel = straight_channel();
    channel.xnumber = 2;
    channel.ynumber = 2;
    ASSERT_TRUE(build_channel(channel));
    const Levels before = levels();
    write_file("loggfil.pre", "T  5.0 seconds\n\n" + std::string(2000, '-') +
                                  "\na    2    2  0.100000 1.000 \n\n\n");
    readloggfil();
    EXPECT_EQ(BedMoveSize[0][2][2], 0.0);
    EXPECT_EQ(zc[1][1][0], before.z[1][1][0]);
    EXPECT_NE(read_file(LOGFILE).find("Warning in 'loggfil.pre', line 3: the block of time "
                                      "5.000000 ends after "),
              std::string::npos)
        << read_file(LOGFILE);
}
