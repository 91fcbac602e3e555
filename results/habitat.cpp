// Habitat tables: how the plan area of the reach spreads over classes of water depth and of
// depth-averaged speed, the two quantities by which habitat for fish is judged.
//
// Depth of a column h = 2 sum(halfdz) over its cells; depth-averaged velocity
// U = sum(u halfdz) / sum(halfdz) (and V alike) over the cells below the top one, speed
// sqrt(U^2 + V^2). The averages are kept in storage of the table's own: level 0 of xvel and
// yvel is the depth-averaged solution of the two-dimensional model, and writing a table must
// not change the flow that a run goes on from. Each quantity is cut into N classes of
// equal width up to its largest value over the interior columns; class n (from 0) holds the
// values from (n + 0.01) max/N to (n + 1.01) max/N, the first class also everything below,
// the last everything above. Every interior column adds its plan area to one depth class and
// one speed class, so both columns of the table sum to the plan area of the reach.
//
// The results writer writes `habitat` (20 classes) after the results file in mode 5 of F 48;
// File > Write HABITAT file writes `habitat5` (50 classes). Either file that cannot be written
// ends its writer without a message; it appears complete or not at all.
#include "results/results.h"

#include "common/arrays.h"
#include "common/atomicfile.h"
#include "common/columns.h"
#include "common/grid.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

namespace {
constexpr int HABITAT_CLASSES = 20;
constexpr int HABITAT5_CLASSES = 50;
// Class boundaries lie this fraction of a class above the multiples of max/N, so that a value
// at an exact multiple falls into the class below it and the largest value into the last.
constexpr double CLASS_SHIFT = 0.01;
// Guards the average over a column without cells below its top cell, m.
constexpr double HEIGHT_GUARD = 1.0e-30;

// Class index 0..classes-1 of a value between 0 and largest. A quotient that is no number
// (largest 0) gives the first class.
int habitat_class(double value, double largest, int classes) {
    const double position = value * classes / largest - CLASS_SHIFT;
    if (!(position > 0.0)) {
        return 0;
    }
    if (position > classes - 1) {
        return classes - 1;
    }
    return static_cast<int>(position);
}

// Depth-averaged velocity components of the interior columns, m/s; the top cell is left out of
// the average.
struct ColumnVelocities {
    std::vector<double> u;
    std::vector<double> v;
    double speed(int i, int j) const {
        const std::size_t n = index(i, j);
        return std::hypot(u[n], v[n]);
    }
    static std::size_t index(int i, int j) {
        return static_cast<std::size_t>(i - 2) * static_cast<std::size_t>(ynumber - 1) +
               static_cast<std::size_t>(j - 2);
    }
};

ColumnVelocities depth_average_velocities() {
    ColumnVelocities mean;
    const std::size_t columns =
        static_cast<std::size_t>(std::max(xnumber - 1, 0)) * std::max(ynumber - 1, 0);
    mean.u.assign(columns, 0.0);
    mean.v.assign(columns, 0.0);
    for (int i = 2; i <= xnumber; i++) {
        for (int j = 2; j <= ynumber; j++) {
            double usum = 0.0;
            double vsum = 0.0;
            double height = 0.0;
            for (int k = 2; k <= znumber - 1; k++) {
                usum += xvel[i][j][k] * halfdz[i][j][k];
                vsum += yvel[i][j][k] * halfdz[i][j][k];
                height += halfdz[i][j][k];
            }
            mean.u[ColumnVelocities::index(i, j)] = usum / (height + HEIGHT_GUARD);
            mean.v[ColumnVelocities::index(i, j)] = vsum / (height + HEIGHT_GUARD);
        }
    }
    return mean;
}

// The table of one writer: N classes of depth and of speed under the given name. False when
// the file cannot be written.
bool habitat_table(const char* name, int classes) {
    const ColumnVelocities mean = depth_average_velocities();
    double largestdepth = 0.0;
    double largestspeed = 0.0;
    for (int i = 2; i <= xnumber; i++) {
        for (int j = 2; j <= ynumber; j++) {
            largestdepth = std::max(largestdepth, cells_depth(i, j));
            largestspeed = std::max(largestspeed, mean.speed(i, j));
        }
    }
    double deptharea[HABITAT5_CLASSES] = {};
    double speedarea[HABITAT5_CLASSES] = {};
    for (int i = 2; i <= xnumber; i++) {
        for (int j = 2; j <= ynumber; j++) {
            deptharea[habitat_class(cells_depth(i, j), largestdepth, classes)] += planarea[i][j];
            speedarea[habitat_class(mean.speed(i, j), largestspeed, classes)] += planarea[i][j];
        }
    }

    AtomicFile file(state_file(name).c_str());
    if (!file.is_open()) {
        return false;
    }
    FILE* out = file.get();
    std::fputs("Depth (m), area (m2), velocity (m/s), area(m2)\n", out);
    for (int n = 1; n <= classes; n++) {
        std::fprintf(out, "%lf %lf %lf %lf\n", largestdepth * n / classes, deptharea[n - 1],
                     largestspeed * n / classes, speedarea[n - 1]);
    }
    return file.commit();
}
} // namespace

bool writeres_habitat() {
    return habitat_table("habitat", HABITAT_CLASSES);
}

void writehabitat() {
    // The command may come before the batch driver has built the grid: nothing to count then.
    if (xvel == nullptr || yvel == nullptr || halfdz == nullptr || planarea == nullptr) {
        return;
    }
    habitat_table("habitat5", HABITAT5_CLASSES);
}
