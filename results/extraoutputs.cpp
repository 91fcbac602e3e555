// Extra outputs of the results writer.
//
// F 212: 1 the mean direction of the near-bed velocity relative to the grid lines, 2 mean
// velocity components and mean bed shear (both to the log), 3 the outflow profile in the layout
// of the inflow-profile file (innflow.t), 4 a square bed grid built from the first
// cross-section (koordina.in), 8 the fraction of the plan area whose bed slopes more than about
// 17 degrees along the surface flow (boogie.slo). spillmid, written at the end of a run in
// free-surface mode 1, lists water levels along the first grid lines.
//
// A file that cannot be written ends the writer's call without a message; each file appears
// complete or not at all. A log that cannot be opened ends the process with -3.
#include "results/results.h"

#include "common/arrays.h"
#include "common/atomicfile.h"
#include "common/control.h"
#include "common/grid.h"
#include "common/log.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {
// Added under the root of the speed, m2/s2: a cell at rest has no direction instead of 0/0.
constexpr double SPEED_GUARD = 1.0e-20;
// Guard of the division by the plan area of the grid.
constexpr double SLOPE_AREA_GUARD = 1.0e-20;
// Bed slope angle above which a column counts as steep (about 17 degrees), rad.
constexpr double STEEP_SLOPE_ANGLE = 0.2967;
// spillmid: weights of the water level near the first bank and the grid line of its third
// value.
constexpr double SPILL_WEIGHT_LINE2 = 0.78;
constexpr double SPILL_WEIGHT_LINE1 = 0.22;
constexpr int SPILL_GRID_LINE = 6;
} // namespace

bool writeres_spillmid() {
    // The third value's grid line, on a grid narrower than it: the last grid line.
    const int farline = std::min(SPILL_GRID_LINE, ynumber);
    AtomicFile file(grid_file("spillmid").c_str());
    if (!file.is_open()) {
        return false;
    }
    for (int i = 1; i <= xnumber; i++) {
        std::fprintf(file.get(), "%lf %lf %lf\n", xc[i][2],
                     SPILL_WEIGHT_LINE2 * zc[i][2][znumber] +
                         SPILL_WEIGHT_LINE1 * zc[i][1][znumber],
                     zc[i][farline][znumber]);
    }
    return file.commit();
}

void writeres_bedvelocity() {
    double along = 0.0;
    double across = 0.0;
    for (int i = 2; i <= xnumber; i++) {
        for (int j = 2; j <= ynumber; j++) {
            const double u = xvel[i][j][2];
            const double v = yvel[i][j][2];
            const double inverse = 1.0 / std::sqrt(u * u + SPEED_GUARD + v * v);
            along += (normi[i][j][0] * u + normi[i][j][1] * v) * inverse;
            across += std::fabs((normj[i][j][0] * u + normj[i][j][1] * v) * inverse);
        }
    }
    const double columns = static_cast<double>(xnumber - 1) * (ynumber - 1);
    if (!boogie_printf("Average bed velocity vector in grid direction is: %lf\n"
                       "Average bed velocity vector normal to the grid direction is: %lf\n",
                       along / columns, across / columns)) {
        boogie_open_failure();
    }
}

void writeres_meanvalues() {
    double usum = 0.0;
    double vsum = 0.0;
    double wsum = 0.0;
    for (int i = 2; i <= xnumber; i++) {
        for (int j = 2; j <= ynumber; j++) {
            for (int k = 2; k <= znumber; k++) {
                usum += xvel[i][j][k];
                vsum += yvel[i][j][k];
                wsum += zvel[i][j][k];
            }
        }
    }
    // The bed shear stress of every column, and of the line of columns along the bank j = 2,
    // as the sediment steps read it.
    double bedshearsum = 0.0;
    for (int i = 2; i <= xnumber; i++) {
        for (int j = 2; j <= ynumber; j++) {
            bedshearsum += bedshear[i][j];
        }
    }
    double bankshearsum = 0.0;
    for (int i = 2; i <= xnumber; i++) {
        bankshearsum += bedshear[i][2];
    }
    const double columns = static_cast<double>(xnumber - 1) * (ynumber - 1);
    const double cells = columns * (znumber - 1);
    if (!boogie_printf("Averaged velocity vectors: Ux=%lf, Uz=%lf, Uz=%lf (m/s)\n"
                       "Averege bed shear stress: %lf Pa, %lf Pa\n",
                       usum / cells, vsum / cells, wsum / cells, bedshearsum / columns,
                       bankshearsum / (xnumber - 1))) {
        boogie_open_failure();
    }
}

void writeres_innflowt() {
    AtomicFile file(state_file("innflow.t").c_str());
    if (!file.is_open()) {
        return;
    }
    for (int j = 2; j <= ynumber; j++) {
        for (int k = 2; k <= znumber; k++) {
            std::fprintf(file.get(), "D %d %d %lf %lf %lf %lf %lf\n", j, k, xvel[xnumber][j][k],
                         yvel[xnumber][j][k], zvel[xnumber][j][k], kinen[xnumber][j][k],
                         epsilon[xnumber][j][k]);
        }
    }
    file.commit();
}

void writeres_koordinain() {
    // Each new cross-section is the first one shifted at right angles to it, by its length
    // divided by the number of its cells, at the bed levels of the first.
    const double stepx = (xc[1][ynumber] - xc[1][1]) / (ynumber - 1);
    const double stepy = (yc[1][ynumber] - yc[1][1]) / (ynumber - 1);
    AtomicFile file(state_file("koordina.in").c_str());
    if (!file.is_open()) {
        return;
    }
    for (int i = 1; i <= ynumber; i++) {
        for (int j = 1; j <= ynumber; j++) {
            std::fprintf(file.get(), "%d %d %lf %lf %lf\n", i, j, xc[1][j] + (i - 1) * stepy,
                         yc[1][j] - (i - 1) * stepx, zc[1][j][1]);
        }
    }
    file.commit();
}

void writeres_slopefraction() {
    double steeparea = 0.0;
    double flatarea = 0.0;
    for (int i = 2; i <= xnumber; i++) {
        for (int j = 2; j <= ynumber; j++) {
            const double* bednormal = normk[i][j][1];
            const double nx = bednormal[0];
            const double ny = bednormal[1];
            // A level bed may give a normal a rounding above 1, whose arc cosine is no number.
            const double angle = std::acos(std::clamp(bednormal[2], -1.0, 1.0));
            const double u = xvel[i][j][znumber];
            const double v = yvel[i][j][znumber];
            // The slope angle seen along the surface flow: positive where the bed falls in the
            // direction of the flow (the lee side of a bed form).
            const double alongflow = angle * (u * nx + v * ny) /
                                     std::sqrt((u * u + v * v) * (nx * nx + ny * ny) + SPEED_GUARD);
            if (alongflow > STEEP_SLOPE_ANGLE) {
                steeparea += planarea[i][j];
            } else {
                flatarea += planarea[i][j];
            }
        }
    }
    AtomicFile file(state_file("boogie.slo").c_str());
    if (!file.is_open()) {
        return;
    }
    std::fprintf(file.get(), "Fraction of sloping area: %le\n",
                 steeparea / (steeparea + SLOPE_AREA_GUARD + flatarea));
    file.commit();
}
