// Residual of the depth-averaged equation being solved, before its sweeps:
//
//   r(P) = | a_E f_E + a_W f_W + a_S f_S + a_N f_N + source - a_P f_P |
//   residual[equation] = sum_P r(P) / NormResidual[equation]
//
// For the pressure correction the measure is the mass defect itself, r = |source| (kg/s),
// fixed columns included; every other equation leaves out the fixed columns (wap >= 1e15),
// whose huge coefficients would swamp the sum. Block sides take their neighbours through the
// links. Columns whose r exceeds reslimit times the normalisation per three-dimensional grid
// cell are reported to the log once a call: their count and the worst of them. A centre
// coefficient or value that is not a finite number makes the residual not a number, which the
// driver treats as divergence.
#include "flow2d/flow2d.h"

#include "common/arrays.h"
#include "common/celltally.h"
#include "common/constants.h"
#include "common/control.h"
#include "common/equation.h"
#include "common/grid.h"
#include "common/log.h"
#include "common/runstate.h"
#include "flow2d/columns.h"

#include <cmath>
#include <cstdio>

namespace {

// One report a call: how many columns lie above the limit, and the worst of them with the
// values that make its residual.
void report_columns(const CellTally& tally, double limit) {
    const int i = tally.i;
    const int j = tally.j;
    char head[160];
    std::snprintf(head, sizeof head,
                  "Large residual for f(%d,%d,%d,%d) : %le, largest of %ld %s above %le\n", i, j, 0,
                  equation, tally.worst, tally.count, cells_word(tally.count), limit);
    if (equation == EQ_PCORR) {
        boogie_printf("%sf = %e, source = %e, wap = %e\n", head, f[i][j][0], source[i][j][0],
                      wap[i][j][0]);
    } else if (MBNo != 0) {
        boogie_printf("%sf = %e, source = %e, wap = %e\n"
                      "flow2 = %e, flow1 = %e\n"
                      "xvel = %e, yvel = %e\n",
                      head, f[i][j][0], source[i][j][0], wap[i][j][0], flow2[i][j][0],
                      flow1[i][j][0], xvel[i][j][0], yvel[i][j][0]);
    } else {
        boogie_printf("Iter: %d, %sf = %e, source = %e, wap = %e\n"
                      "xvel = %e, yvel = %e\n",
                      static_cast<int>(IterCount.load()), head, f[i][j][0], source[i][j][0],
                      wap[i][j][0], xvel[i][j][0], yvel[i][j][0]);
    }
}

} // namespace

void residual2d() {
    require_boogie();
    const double limit =
        reslimit * NormResidual[equation] / (static_cast<double>(xnumber) * ynumber * znumber);
    double total = 0.0;
    CellTally tally;
    for (int i = 2; i <= xnumber; i++) {
        for (int j = 2; j <= ynumber; j++) {
            if (equation == EQ_PCORR) {
                const double r = std::fabs(source[i][j][0]);
                total += r;
                if (r > limit) {
                    tally.add(i, j, 0, r);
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
                tally.add(i, j, 0, r);
            }
        }
    }
    if (tally.count > 0) {
        report_columns(tally, limit);
    }
    if (NormResidual[equation] < 1e-10) {
        boogie_printf("Error residual not set\n");
        noruk_exit(ExitStatus::internal);
    }
    residual[equation] = total / NormResidual[equation];
}
