// Symmetric point Gauss-Seidel sweeps of the depth-averaged equation being solved:
//
//   f_P = (a_E f_E + a_W f_W + a_S f_S + a_N f_N + source) / a_P
//
// with the newest neighbour values, a forward sweep (i and j rising) followed by a backward
// sweep (both falling), gssweeps times per call; the symmetric pair carries information both
// upstream and downstream in one call. apinv holds 1 / a_P. Block sides take their neighbours
// through the links. On a single block F 43 sets values below 1e-30 to zero, which keeps
// denormal numbers out of a field that decays towards zero.
#include "flow2d/flow2d.h"

#include "common/arrays.h"
#include "common/control.h"
#include "common/equation.h"
#include "common/grid.h"
#include "flow2d/columns.h"

#include <cmath>

namespace {

constexpr double DENORMAL_CUT = 1.0e-30;

void update(int i, int j, bool cut) {
    double value =
        (ae[i][j][0] * west2d(f, i, j) + aw[i][j][0] * f[i + 1][j][0] +
         an[i][j][0] * north2d(f, i, j) + as[i][j][0] * south2d(f, i, j) + source[i][j][0]) *
        apinv[i][j][0];
    if (cut && std::fabs(value) < DENORMAL_CUT) {
        value = 0.0;
    }
    f[i][j][0] = value;
}

} // namespace

void gaussseidel2d() {
    const bool cut = MBNo == 0 && F43switch != 0;
    for (int sweep = 0; sweep < gssweeps; sweep++) {
        for (int i = 2; i <= xnumber; i++) {
            for (int j = 2; j <= ynumber; j++) {
                update(i, j, cut);
            }
        }
        for (int i = xnumber; i >= 2; i--) {
            for (int j = ynumber; j >= 2; j--) {
                update(i, j, cut);
            }
        }
    }
}
