/*
 * Prepares shared grid state for the sediment tests and measures bed changes on it. Cells are
 * marked fluid, a bed is laid with its vertical levels and the derived geometry rebuilt,
 * horizontal point spacings are filled, and the levels can be copied into a snapshot.
 * bed_volume_change compares the current bed level zc[..][..][0] with such a snapshot, so
 * grid_levels must be called before the bed moves.
 */
#include "bedgrid.h"

#include "common/arrays.h"
#include "common/control.h"
#include "common/grid.h"
#include "setup/setup.h"

#include <cmath>

void fluid_cells() {
    for (int i = 0; i <= xnumber + 1; i++) {
        for (int j = 0; j <= ynumber + 1; j++) {
            for (int k = 0; k <= znumber + 1; k++) {
                celltype[i][j][k] = 1;
            }
        }
    }
}

void lay_bed(const std::function<double(double, double)>& bed, double surface) {
    for (int i = 1; i <= xnumber; i++) {
        for (int j = 1; j <= ynumber; j++) {
            const double level = bed(xc[i][j], yc[i][j]);
            zc[i][j][0] = level;
            bedlevels[0][i][j] = level;
            for (int k = 1; k <= znumber; k++) {
                // zdistribution[k] is a percentage of the depth; for example level 1, surface 3
                // and 50 give zc = 2.
                zc[i][j][k] = level + zdistribution[k] / 100.0 * (surface - level);
            }
        }
    }
    metric();
    multiblock_setup();
}

void fill_distances() {
    // Starts at 2 because each length pairs a point with its lower neighbour; index 1 is left
    // untouched.
    for (int i = 2; i <= xnumber; i++) {
        for (int j = 1; j <= ynumber; j++) {
            gridlengthi[i][j] = std::hypot(xc[i][j] - xc[i - 1][j], yc[i][j] - yc[i - 1][j]);
        }
    }
    for (int i = 1; i <= xnumber; i++) {
        for (int j = 2; j <= ynumber; j++) {
            gridlengthj[i][j] = std::hypot(xc[i][j] - xc[i][j - 1], yc[i][j] - yc[i][j - 1]);
        }
    }
}

GridLevels grid_levels() {
    GridLevels levels(xnumber + 1, std::vector<std::vector<double>>(
                                       ynumber + 1, std::vector<double>(znumber + 1, 0.0)));
    for (int i = 1; i <= xnumber; i++) {
        for (int j = 1; j <= ynumber; j++) {
            for (int k = 0; k <= znumber; k++) {
                levels[i][j][k] = zc[i][j][k];
            }
        }
    }
    return levels;
}

double point_area(int p, int q) {
    double area = 0.0;
    for (int i = p; i <= p + 1; i++) {
        for (int j = q; j <= q + 1; j++) {
            // Only cells 2..xnumber by 2..ynumber that are fluid at k = 2 count, so for p = 1 just
            // i = 2 can add area.
            if (i >= 2 && i <= xnumber && j >= 2 && j <= ynumber && celltype[i][j][2] == 1) {
                area += planarea[i][j];
            }
        }
    }
    return area;
}

double bed_volume_change(const GridLevels& before) {
    double volume = 0.0;
    for (int i = 1; i <= xnumber; i++) {
        for (int j = 1; j <= ynumber; j++) {
            // The division by 4 splits each cell's area among its four corner points.
            volume += (zc[i][j][0] - before[i][j][0]) * point_area(i, j) / 4.0;
        }
    }
    return volume;
}
