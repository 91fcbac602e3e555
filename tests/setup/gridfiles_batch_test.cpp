// The grid files of a project through noruk-batch: a grid numbered the other way across the
// river and a folded cell end the run with what is wrong and how to mend it, and the step M
// writes the grid files that the input reference says it writes.
#include "support/project.h"
#include "support/resultfile.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

const std::string SOURCE = NORUK_SOURCE_DIR;

struct GridPoint {
    int i, j;
    double x, y, z;
};

std::vector<GridPoint> read_koordina() {
    std::vector<GridPoint> points;
    for (const std::string& line : lines_of(read_file("koordina"))) {
        GridPoint p{};
        if (std::sscanf(line.c_str(), "%d %d %lf %lf %lf", &p.i, &p.j, &p.x, &p.y, &p.z) == 5) {
            points.push_back(p);
        }
    }
    return points;
}

void write_koordina(const std::vector<GridPoint>& points) {
    std::string text;
    char line[120];
    for (const GridPoint& p : points) {
        std::snprintf(line, sizeof line, "%d %d %.6f %.6f %.6f\n", p.i, p.j, p.x, p.y, p.z);
        text += line;
    }
    write_file("koordina", text);
}

// The points of every cross-section numbered the other way across (j -> points + 1 - j): the
// same channel, its j rising towards the right bank looking downstream.
void reverse_j(int points) {
    std::vector<GridPoint> grid = read_koordina();
    for (GridPoint& p : grid) {
        p.j = points + 1 - p.j;
    }
    write_koordina(grid);
}

bool holds(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

// The backquoted names in text (`koosurf`), in order.
std::set<std::string> quoted_names(const std::string& text) {
    std::set<std::string> names;
    for (std::size_t open = text.find('`'); open != std::string::npos;) {
        const std::size_t close = text.find('`', open + 1);
        if (close == std::string::npos) {
            break;
        }
        names.insert(text.substr(open + 1, close - open - 1));
        open = text.find('`', close + 1);
    }
    return names;
}

} // namespace

// examples/channel with j rising towards the right bank: every cell's corners go round
// clockwise. The run ends at set-up with status 251 and says what is wrong and what mends it
// (and never that the check can be suppressed); numbered back, the same grid runs. Also for a
// grid of another width, so that the remedy names its own point count.
TEST(GridOrientation, NumberedTheOtherWayAcrossSaysToReverseJ) {
    struct Case {
        const char* changes;
        int points;
    };
    for (const Case c : {Case{"K 1 3 10000", 7}, Case{"K 1 3 10000\n-G 7\nG 1 21 5 6 1", 5}}) {
        SCOPED_TRACE(c.changes);
        ProjectDir project;
        copy_example("channel", c.changes);
        if (c.points != 7) {
            std::vector<GridPoint> grid;
            for (const GridPoint& p : read_koordina()) {
                if (p.j <= c.points) {
                    grid.push_back(p);
                }
            }
            write_koordina(grid);
        }
        reverse_j(c.points);
        EXPECT_EQ(run_noruk_batch(), 251);
        const std::string error = read_file("stderr.txt");
        EXPECT_TRUE(holds(error, "Error, negative areas for cell i=2, j=2")) << error;
        EXPECT_TRUE(holds(error, "numbered the other way across the river")) << error;
        EXPECT_TRUE(holds(error, "j must increase towards the left bank")) << error;
        EXPECT_TRUE(holds(error, "Reverse j in koordina (point j becomes point " +
                                     std::to_string(c.points + 1) + " - j)"))
            << error;
        EXPECT_FALSE(holds(error, "suppress")) << error;
        EXPECT_FALSE(holds(error, "Initiation terminated ok")) << error;
        EXPECT_FALSE(holds(read_file("boogie"), "suppress"));

        reverse_j(c.points);
        EXPECT_EQ(run_noruk_batch(), 0) << read_file("stderr.txt");
    }
}

// One grid point pulled across its neighbours folds the cells beside it: the same status, the
// cell named, and the remedy is to move grid points, not to number the grid again.
TEST(GridOrientation, AFoldedCellSaysToMoveItsPoints) {
    ProjectDir project;
    copy_example("channel", "K 1 3 10000");
    std::vector<GridPoint> grid = read_koordina();
    for (GridPoint& p : grid) {
        if (p.i == 9 && p.j == 4) {
            p.y = 2.7; // past the points j = 5 (2.0 m) and 6 (2.5 m)
        }
    }
    write_koordina(grid);
    EXPECT_EQ(run_noruk_batch(), 251);
    const std::string error = read_file("stderr.txt");
    EXPECT_TRUE(holds(error, "Error, negative areas for cell i=9, j=5")) << error;
    EXPECT_TRUE(holds(error, "grid cell is distorted")) << error;
    EXPECT_TRUE(holds(error, "move the grid points of the cell")) << error;
    EXPECT_FALSE(holds(error, "numbered the other way")) << error;
    EXPECT_FALSE(holds(error, "suppress")) << error;
}

// The step M writes the results and the finished grid (koosurf, xcyc), not koordina.new; the
// input reference names exactly those files, in its opening lines and in the table of F 2.
TEST(GridFiles, TheStepMWritesWhatTheReferenceSays) {
    std::set<std::string> written;
    {
        ProjectDir project;
        copy_example("channel", "K 1 5 10000");
        ASSERT_EQ(run_noruk_batch(), 0) << read_file("stderr.txt");
        for (const char* name : {"koordina.new", "koosurf", "xcyc"}) {
            if (file_exists(name)) {
                written.insert(name);
            }
        }
        EXPECT_TRUE(file_exists("result"));
    }
    EXPECT_EQ(written, (std::set<std::string>{"koosurf", "xcyc"}));

    const std::string reference = read_file(SOURCE + "/docs/input.md");
    const std::size_t opening = reference.find("on the M step, ");
    ASSERT_NE(opening, std::string::npos);
    const std::size_t end = reference.find_first_of(".(", opening);
    EXPECT_EQ(quoted_names(reference.substr(opening, end - opening)), written);
    const std::size_t row = reference.find("| M | ");
    ASSERT_NE(row, std::string::npos);
    const std::string rowtext = reference.substr(row, reference.find('\n', row) - row);
    EXPECT_EQ(quoted_names(rowtext), written) << rowtext;
}
