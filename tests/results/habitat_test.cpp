// Habitat tables: depth and depth-averaged speed classes counted by hand on the straight
// channel (20 columns of 2 m by 0.5 m = 1 m2 each), the edge cases of the class boundaries,
// the File-menu table habitat5, and files that cannot be written.
#include "common/arrays.h"
#include "common/control.h"
#include "common/grid.h"
#include "common/runstate.h"
#include "outputtext.h"
#include "results/results.h"
#include "support/fixture.h"
#include "support/project.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {
using Lines = std::vector<std::string>;

const char* HEADER = "Depth (m), area (m2), velocity (m/s), area(m2)";

// Depth of a column by even half heights of its four cells.
void set_depth(int i, int j, double depth) {
    for (int k = 2; k <= znumber; k++) {
        halfdz[i][j][k] = depth / (2.0 * (znumber - 1));
    }
}

// Velocity of the cells below the top cell of a column; the top cell gets a speed that would
// dominate every class if it were counted.
void set_velocity(int i, int j, double u, double v) {
    for (int k = 2; k <= znumber - 1; k++) {
        xvel[i][j][k] = u;
        yvel[i][j][k] = v;
    }
    xvel[i][j][znumber] = 100.0;
    yvel[i][j][znumber] = -100.0;
}

struct Table {
    std::vector<double> depthlimit, deptharea, speedlimit, speedarea;
};

Table read_table(const std::string& name, std::size_t classes) {
    const Lines lines = lines_of(read_file(name));
    Table table;
    EXPECT_EQ(lines.size(), classes + 1);
    if (lines.size() != classes + 1) {
        return table;
    }
    EXPECT_EQ(lines[0], HEADER);
    for (std::size_t n = 1; n <= classes; n++) {
        const std::vector<double> v = numbers_in(lines[n]);
        EXPECT_EQ(v.size(), 4u) << lines[n];
        table.depthlimit.push_back(v.at(0));
        table.deptharea.push_back(v.at(1));
        table.speedlimit.push_back(v.at(2));
        table.speedarea.push_back(v.at(3));
    }
    return table;
}

double sum(const std::vector<double>& values) {
    double total = 0.0;
    for (double value : values) {
        total += value;
    }
    return total;
}
} // namespace

// A hand count over 20 classes. Depths: largest 2.0 m (class width 0.1 m); 0.3 m, exactly
// three class widths, falls into the third class (3 - 0.01 truncates to 2); 0.35 m into the
// fourth; a dry column into the first; the other 16 columns, 1.0 m, into the tenth (9.99).
// Speeds: largest 1.0 m/s (width 0.05 m/s); 0.3 and 0.4 m/s across give 0.5 m/s, the tenth
// class; 0.25 m/s the fifth (4.99), as the column whose cells of 0.1, 0.2, 0.3 m/s on half
// heights 0.05, 0.1, 0.15 m average to 0.07/0.3 m/s (4.66); the dry column the first.
TEST(Habitat, HandCountOfDepthAndSpeedClasses) {
    ProjectDir project;
    ASSERT_TRUE(build_channel(straight_channel()));
    for (int i = 2; i <= xnumber; i++) {
        for (int j = 2; j <= ynumber; j++) {
            set_depth(i, j, 1.0);
            set_velocity(i, j, 0.25, 0.0);
        }
    }
    set_depth(2, 2, 2.0);
    set_depth(2, 3, 0.3);
    set_depth(2, 4, 0.0);
    set_depth(2, 5, 0.35);
    set_velocity(3, 2, 0.3, 0.4);
    set_velocity(3, 3, 1.0, 0.0);
    const double halves[4] = {0.05, 0.1, 0.15, 0.2}; // depth 1.0 m
    for (int k = 2; k <= 5; k++) {
        halfdz[5][5][k] = halves[k - 2];
        xvel[5][5][k] = k == 5 ? 100.0 : 0.1 * (k - 1);
    }
    // Level 0 holds the depth-averaged solution of the two-dimensional model: marks that the
    // table must leave as they are.
    for (int i = 1; i <= xnumber + 1; i++) {
        for (int j = 1; j <= ynumber + 1; j++) {
            xvel[i][j][0] = 0.01 * i;
            yvel[i][j][0] = -0.01 * j;
        }
    }
    resultformat = 5;
    writeres();
    const Table table = read_table("habitat", 20);
    ASSERT_EQ(table.deptharea.size(), 20u);
    std::vector<double> deptharea(20, 0.0);
    deptharea[0] = 1.0;
    deptharea[2] = 1.0;
    deptharea[3] = 1.0;
    deptharea[9] = 16.0;
    deptharea[19] = 1.0;
    std::vector<double> speedarea(20, 0.0);
    speedarea[0] = 1.0;
    speedarea[4] = 17.0;
    speedarea[9] = 1.0;
    speedarea[19] = 1.0;
    for (int n = 0; n < 20; n++) {
        SCOPED_TRACE("class " + std::to_string(n + 1));
        EXPECT_NEAR(table.depthlimit[n], 0.1 * (n + 1), 2e-6);
        EXPECT_NEAR(table.deptharea[n], deptharea[n], 2e-6);
        EXPECT_NEAR(table.speedlimit[n], 0.05 * (n + 1), 2e-6);
        EXPECT_NEAR(table.speedarea[n], speedarea[n], 2e-6);
    }
    // The averages are the table's own: level 0 of the velocity arrays is not touched.
    for (int i = 1; i <= xnumber + 1; i++) {
        for (int j = 1; j <= ynumber + 1; j++) {
            EXPECT_EQ(xvel[i][j][0], 0.01 * i) << i << " " << j;
            EXPECT_EQ(yvel[i][j][0], -0.01 * j) << i << " " << j;
        }
    }
    EXPECT_TRUE(file_exists("result"));
}

// Equal depths all fall into the last class; water at rest into the first speed class; both
// columns of the table sum to the plan area of the reach, also on an oblique grid.
TEST(Habitat, UniformDepthAndWaterAtRest) {
    ProjectDir project;
    ASSERT_TRUE(build_channel(skewed_channel()));
    double plantotal = 0.0;
    for (int i = 2; i <= xnumber; i++) {
        for (int j = 2; j <= ynumber; j++) {
            plantotal += planarea[i][j];
        }
    }
    resultformat = 5;
    writeres();
    const Table table = read_table("habitat", 20);
    ASSERT_EQ(table.deptharea.size(), 20u);
    EXPECT_NEAR(table.deptharea[19], plantotal, 2e-6);
    EXPECT_NEAR(sum(table.deptharea), plantotal, 2e-5);
    EXPECT_NEAR(table.speedarea[0], plantotal, 2e-6);
    EXPECT_NEAR(sum(table.speedarea), plantotal, 2e-5);
    EXPECT_NEAR(table.speedlimit[19], 0.0, 2e-6);
}

// File > Write HABITAT file: the same table in 50 classes, under habitat5, without a status
// line; before the arrays exist there is nothing to count and nothing is written.
TEST(Habitat, FileMenuTableOfFiftyClasses) {
    ProjectDir project;
    writehabitat();
    EXPECT_FALSE(file_exists("habitat5"));

    ASSERT_TRUE(build_channel(straight_channel()));
    for (int i = 2; i <= xnumber; i++) {
        for (int j = 2; j <= ynumber; j++) {
            set_velocity(i, j, 0.1 * i, 0.0); // 0.2 .. 0.6 m/s along the channel
        }
    }
    set_statustext("before");
    writehabitat();
    EXPECT_EQ(get_statustext(), "before");
    const Table table = read_table("habitat5", 50);
    ASSERT_EQ(table.speedarea.size(), 50u);
    // Width 0.6/50 = 0.012 m/s: 0.2 -> 16.66, 0.3 -> 24.99, 0.4 -> 33.32, 0.5 -> 41.66,
    // 0.6 -> 49.99; four columns of 1 m2 each.
    for (int n : {16, 24, 33, 41, 49}) {
        EXPECT_NEAR(table.speedarea[n], 4.0, 2e-6) << "class " << n + 1;
    }
    EXPECT_NEAR(sum(table.speedarea), 20.0, 2e-5);
    EXPECT_NEAR(table.deptharea[49], 20.0, 2e-6);
}

// habitat and habitat5 that cannot be written end their writer without a message; the results
// writer then writes nothing further in that call (no extra output).
TEST(Habitat, TablesThatCannotBeWrittenEndSilently) {
    ProjectDir project;
    ASSERT_TRUE(build_channel(straight_channel()));
    std::filesystem::create_directories("habitat/taken");
    std::filesystem::create_directories("habitat5/taken");
    resultformat = 5;
    extraoutput = 3;
    writeres();
    EXPECT_EQ(get_statustext(), "have written result file  ");
    EXPECT_FALSE(file_exists("innflow.t"));
    EXPECT_EQ(writebusy, 0);
    writehabitat();
    EXPECT_EQ(get_statustext(), "have written result file  ");
    EXPECT_TRUE(std::filesystem::is_directory("habitat"));
    EXPECT_TRUE(std::filesystem::is_directory("habitat5"));
    int entries = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(".")) {
        entries++;
    }
    EXPECT_EQ(entries, 4); // boogie, result and the two directories: no temporary file left
}
