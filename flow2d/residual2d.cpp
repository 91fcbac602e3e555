// Residual of the depth-averaged equation being solved, before its sweeps:
//
//   r(P) = | a_E f_E + a_W f_W + a_S f_S + a_N f_N + source - a_P f_P |
//   residual[equation] = sum_P r(P) / NormResidual[equation]
//
// For the pressure correction the measure is the mass defect itself, r = |source| (kg/s),
// fixed columns included; every other equation leaves out the fixed columns (wap >= 1e15),
// whose huge coefficients would swamp the sum. Block sides take their neighbours through the
// links. Columns whose r exceeds reslimit times the normalisation per three-dimensional grid
// cell are reported to the log. A centre coefficient or value that is not a finite number
// makes the residual not a number, which the driver treats as divergence.
#include "flow2d/flow2d.h"

#include "common/arrays.h"
#include "common/constants.h"
#include "common/control.h"
#include "common/equation.h"
#include "common/grid.h"
#include "common/log.h"
#include "common/runstate.h"
#include "flow2d/columns.h"

#include <cmath>

namespace {

void report_pressure(int i, int j) {
    boogie_printf("Large residual for f(%d,%d,%d,%d)\n"
                  "f = %e, source = %e, wap = %e\n",
                  i, j, 0, EQ_PCORR, f[i][j][0], source[i][j][0], wap[i][j][0]);
}

void report_cell(int i, int j, double r) {
    if (MBNo != 0) {
        boogie_printf("Large residual for f(%d,%d,%d,%d) : %le\n"
                      "f = %e, source = %e, wap = %e\n"
                      "flow2 = %e, flow1 = %e\n"
                      "xvel = %e, yvel = %e\n",
                      i, j, 0, equation, r, f[i][j][0], source[i][j][0], wap[i][j][0],
                      flow2[i][j][0], flow1[i][j][0], xvel[i][j][0], yvel[i][j][0]);
    } else {
        boogie_printf("Iter: %d, Large residual for f(%d,%d,%d,%d) : %le\n"
                      "f = %e, source = %e, wap = %e\n"
                      "xvel = %e, yvel = %e\n",
                      static_cast<int>(IterCount.load()), i, j, 0, equation, r, f[i][j][0],
                      source[i][j][0], wap[i][j][0], xvel[i][j][0], yvel[i][j][0]);
    }
}

} // namespace

void residual2d() {
    if (!boogie_available()) {
        set_statustext("%s", LOG_OPEN_ERROR);
        return;
    }
    const double limit =
        reslimit * NormResidual[equation] / (static_cast<double>(xnumber) * ynumber * znumber);
    double total = 0.0;
    for (int i = 2; i <= xnumber; i++) {
        for (int j = 2; j <= ynumber; j++) {
            if (equation == EQ_PCORR) {
                const double r = std::fabs(source[i][j][0]);
                total += r;
                if (r > limit) {
                    report_pressure(i, j);
                }
                continue;
            }
            // Fixed columns are left out; a centre coefficient that is not a number is not.
            if (wap[i][j][0] >= FIXED_WAP) {
                continue;
            }
            const double r =
                std::fabs(aw[i][j][0] * f[i + 1][j][0] + source[i][j][0] -
                          wap[i][j][0] * f[i][j][0] + ae[i][j][0] * west2d(f, i, j) +
                          as[i][j][0] * south2d(f, i, j) + an[i][j][0] * north2d(f, i, j));
            total += r;
            if (r > limit || !std::isfinite(r)) {
                report_cell(i, j, r);
            }
        }
    }
    if (NormResidual[equation] < 1e-10) {
        boogie_printf("Error residual not set\n");
        noruk_exit(ExitStatus::internal);
    }
    residual[equation] = total / NormResidual[equation];
}
