// The plan view at level 0 of a three-dimensional run: a reduced reach of the meander run in
// time with its level moved by continuity (F 36 1), painted as the window paints it after the
// run, against the files the run wrote.
//
// Level 0 is no cell of a three-dimensional run: under F 36 1 the pressure correction leaves
// in level 0 of w the mass defect of each column's top cell (kg/s), and the other fields keep
// there what no computation of the run has set. The pictures at level 0 show the water
// column's depth averages instead: the mean of each quantity over the cells weighted by their
// heights, and for the horizontal velocity the speed of the depth-averaged velocity.
#include "plotfixture.h"

#include "common/control.h"
#include "common/uistate.h"
#include "results/results.h"
#include "setup/setup.h"
#include "support/project.h"
#include "support/resultfile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

namespace {
// Contour values of the automatic classes, shares of the range of the field.
constexpr double CLASS_SHARES[] = {0.05, 0.2, 0.35, 0.5, 0.65, 0.8, 0.95};

// The reduced meander run in time for 20 steps of 2 s with its level moved by continuity, in
// the working directory; false when it did not run to its end.
bool run_reduced_meander() {
    if (!make_meander(".", "41 9 6")) {
        ADD_FAILURE() << read_file("make.txt");
        return false;
    }
    write_file("control", changed_control(read_file("control"),
                                          {"K 1 20 100000", "F 36 1", "F 33 2.0 5", "F 2  WM"}));
    if (!scan_grid_sizes(STARTUP_CONTROL_SCAN)) {
        ADD_FAILURE() << "grid sizes";
        return false;
    }
    batch_run();
    return batch_end() == BatchEnd::completed;
}

// The two numbers after "min=" and "max=" of a title or variable line.
bool titlerange(const std::string& text, double& minimum, double& maximum) {
    const std::size_t low = text.find("min=");
    const std::size_t high = text.find("max=");
    if (low == std::string::npos || high == std::string::npos) {
        return false;
    }
    minimum = std::stod(text.substr(low + 4));
    maximum = std::stod(text.substr(high + 4));
    return true;
}

// A letter of the plan view and its depth average over a water column of the result.
struct ColumnLetter {
    char letter;
    const char* title; // the start of the title, up to the level
    double (*column)(const ResultFile&, const GridLevels&, int, int);
    ResultColumn slot; // the result's column that level 0 holds
};

const ColumnLetter COLUMN_LETTERS[] = {
    {'u', "Horiz. velocity, level 0, min=", column_speed, RES_U},
    {'p', "Pressure, level 0, min=",
     [](const ResultFile& r, const GridLevels& g, int i, int j) {
         return column_mean(r, g, i, j, RES_P);
     },
     RES_P},
    {'k', "Turb. kin. en., level 0, min=",
     [](const ResultFile& r, const GridLevels& g, int i, int j) {
         return column_mean(r, g, i, j, RES_K);
     },
     RES_K},
    {'e', "Epsilon, level 0, min=",
     [](const ResultFile& r, const GridLevels& g, int i, int j) {
         return column_mean(r, g, i, j, RES_EPS);
     },
     RES_EPS},
};
} // namespace

// The picture's range, title and legend are the range of the columns' vertical velocities over
// the interior columns, where the slot holds defects of hundreds of kg/s; the export of the
// slice on screen writes each column's value beside its flow.
TEST(PlanViewOfARun, VerticalVelocityAtLevelZeroIsTheColumns) {
    ProjectDir project;
    ASSERT_TRUE(run_reduced_meander());

    const ResultFile result = read_result_file();
    ASSERT_EQ(result.znumber, 6);
    const int X = result.xnumber;
    const int Y = result.ynumber;
    const GridLevels grid = read_xcyc_levels(X, Y, result.znumber);
    ASSERT_FALSE(grid.levels.empty());
    double lowest = 1e30;   // m/s
    double highest = -1e30; // m/s
    double slot = 0.0;      // kg/s, largest defect held at level 0
    double vertical = 0.0;  // m/s, largest column velocity
    for (int i = 2; i <= X - 1; i++) {
        for (int j = 2; j <= Y - 1; j++) {
            const double w = column_vertical_velocity(result, grid, i, j);
            lowest = std::min(lowest, w);
            highest = std::max(highest, w);
            vertical = std::max(vertical, std::fabs(w));
            slot = std::max(slot, std::fabs(result.at(i, j, 0, RES_W)));
        }
    }
    // The surface of the reach moves while the run is under way (a column rises or sinks by
    // millimetres a second), and the slot holds no velocity of that size.
    ASSERT_GT(highest - lowest, 1e-3);
    ASSERT_GT(slot, 1000.0 * vertical);

    setclient(800, 600);
    plotvar = 'w';
    plotlevel = 0;
    showlegend = 1;
    contourmode = 0;
    const RecordingDC dc = paintmode(PLOT_MAP);

    // The legend: the class values at their shares of the range, printed with six decimals
    // (half a unit of the last one), from the result's nine digits.
    const double range = highest - lowest;
    for (int k = 0; k < CONTOUR_CLASSES; k++) {
        const DrawElement* value = dc.textat(55, -120 - 15 * k - 7);
        ASSERT_NE(value, nullptr) << "class " << k;
        EXPECT_NEAR(std::stod(value->text), lowest + CLASS_SHARES[k] * range, 1e-6)
            << "class " << k;
    }
    // The title shows the range of the classes, in m/s.
    const DrawElement* title = dc.textat(10, -20);
    ASSERT_NE(title, nullptr);
    char expected[120];
    std::snprintf(expected, sizeof expected,
                  "Vert. velocity, level 0, min=%7.4lf m/s, max=%7.4lf m/s",
                  lowest + CLASS_SHARES[0] * range, lowest + CLASS_SHARES[6] * range);
    EXPECT_EQ(title->text, expected);

    // The slice on screen as File > Tecplot writes it: Uz and the plotted w of every interior
    // column's node (six decimals printed).
    writetecplot4();
    std::istringstream file(read_file("tecplot4.dat"));
    std::string line;
    for (int n = 0; n < 3; n++) {
        std::getline(file, line);
    }
    int nodes = 0;
    for (int j = 1; j <= Y + 1; j++) {
        for (int i = 1; i <= X + 1; i++) {
            ASSERT_TRUE(std::getline(file, line));
            std::istringstream numbers(line);
            std::vector<double> values;
            double value = 0.0;
            while (numbers >> value) {
                values.push_back(value);
            }
            if (i < 2 || i > X || j < 2 || j > Y) {
                continue;
            }
            ASSERT_EQ(values.size(), 10u);
            const double w = column_vertical_velocity(result, grid, i, j);
            EXPECT_NEAR(values[5], w, 1e-6) << "Uz of column " << i << " " << j;
            EXPECT_NEAR(values[9], w, 1e-6) << "w of column " << i << " " << j;
            nodes++;
        }
    }
    EXPECT_EQ(nodes, (X - 1) * (Y - 1));
}

// Horizontal velocity, pressure, k and epsilon at level 0: the picture's classes, its title,
// its legend and the text view's variable line span the interior columns' depth averages
// recomputed from result and xcyc. The slot of level 0 differs from them by far more than the
// classes are apart; the layers of the meander grow from the bed (G 3), so a plain mean over
// the cells, or a mean without the top cell, lands elsewhere too.
TEST(PlanViewOfARun, CellQuantitiesAtLevelZeroAreTheColumns) {
    ProjectDir project;
    ASSERT_TRUE(run_reduced_meander());
    const ResultFile result = read_result_file();
    ASSERT_EQ(result.znumber, 6);
    const int X = result.xnumber;
    const int Y = result.ynumber;
    const GridLevels grid = read_xcyc_levels(X, Y, result.znumber);
    ASSERT_FALSE(grid.levels.empty());

    setclient(800, 600);
    plotlevel = 0;
    showlegend = 1;
    contourmode = 0;
    for (const ColumnLetter& c : COLUMN_LETTERS) {
        SCOPED_TRACE(std::string("letter ") + c.letter);
        double lowest = 1e30;
        double highest = -1e30;
        double offslot = 0.0; // largest distance of the slot from its column's value
        for (int i = 2; i <= X - 1; i++) {
            for (int j = 2; j <= Y - 1; j++) {
                const double value = c.column(result, grid, i, j);
                lowest = std::min(lowest, value);
                highest = std::max(highest, value);
                const double slot = c.letter == 'u' ? std::hypot(result.at(i, j, 0, RES_U),
                                                                 result.at(i, j, 0, RES_V))
                                                    : result.at(i, j, 0, c.slot);
                offslot = std::max(offslot, std::fabs(slot - value));
            }
        }
        const double range = highest - lowest;
        ASSERT_GT(range, 0.0);
        // The flow varies over the reach; the slot is no picture of it.
        ASSERT_GT(offslot, 0.1 * range);

        plotvar = c.letter;
        const RecordingDC dc = paintmode(PLOT_MAP);
        // The classes, exact but for the result's nine digits and the levels of xcyc to a
        // micrometre, which weigh the cells: a part in 1e5 of the largest value.
        const double digits = 1e-5 * std::max(std::fabs(lowest), std::fabs(highest));
        for (int k = 0; k < CONTOUR_CLASSES; k++) {
            const double expected = lowest + CLASS_SHARES[k] * range;
            EXPECT_NEAR(contourvalue[k], expected, digits) << "class " << k;
            // The legend prints them with six decimals.
            const DrawElement* value = dc.textat(55, -120 - 15 * k - 7);
            ASSERT_NE(value, nullptr) << "class " << k;
            EXPECT_NEAR(std::stod(value->text), expected, digits + 5e-7) << "class " << k;
        }
        // The title and the text view's line print the first and last class to four decimals
        // (velocity) or four digits.
        const double first = lowest + CLASS_SHARES[0] * range;
        const double last = lowest + CLASS_SHARES[CONTOUR_CLASSES - 1] * range;
        const double printed =
            c.letter == 'u' ? 5e-5 : 5e-4 * std::max(std::fabs(first), std::fabs(last));
        const DrawElement* title = dc.textat(10, -20);
        ASSERT_NE(title, nullptr);
        for (const std::string& text : {title->text, variableline(c.letter)}) {
            EXPECT_EQ(text.rfind(c.title, 0), 0u) << text;
            double minimum = 0.0;
            double maximum = 0.0;
            ASSERT_TRUE(titlerange(text, minimum, maximum)) << text;
            EXPECT_NEAR(minimum, first, printed + digits) << text;
            EXPECT_NEAR(maximum, last, printed + digits) << text;
        }
    }
}
