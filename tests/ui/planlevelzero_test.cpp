// The plan view at level 0 of a three-dimensional run: a reduced reach of the meander run in
// time with its level moved by continuity (F 36 1), painted as the window paints it after the
// run, against the files the run wrote.
//
// Under F 36 1 the pressure correction leaves in level 0 of w the mass defect of each column's
// top cell (kg/s). The picture of the vertical velocity at level 0 shows the water column's
// vertical velocity instead: the mean of w over the cells weighted by their heights.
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
} // namespace

// The picture's range, title and legend are the range of the columns' vertical velocities over
// the interior columns, where the slot holds defects of hundreds of kg/s; the export of the
// slice on screen writes each column's value beside its flow.
TEST(PlanViewOfARun, VerticalVelocityAtLevelZeroIsTheColumns) {
    ProjectDir project;
    ASSERT_TRUE(make_meander(".", "41 9 6")) << read_file("make.txt");
    write_file("control", changed_control(read_file("control"),
                                          {"K 1 20 100000", "F 36 1", "F 33 2.0 5", "F 2  WM"}));
    ASSERT_TRUE(scan_grid_sizes(STARTUP_CONTROL_SCAN));
    batch_run();
    ASSERT_EQ(batch_end(), BatchEnd::completed);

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
