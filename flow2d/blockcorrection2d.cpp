// Block correction of the depth-averaged equation being solved (Settari and Aziz 1973): one
// additive correction c_i per cross-section such that the summed equation of every
// cross-section is satisfied,
//
//   D_i c_i - W_i c_(i-1) - E_i c_(i+1) = R_i
//   D_i = sum (a_P - a_N - a_S),  W_i = sum a_E,  E_i = sum a_W,  R_i = sum of the residuals,
//
// summed over the unfixed columns of the cross-section (the couplings inside it cancel except
// where they cross the sides of the channel). On joined blocks a column across a link counts in
// the cross-section where it lies (PlaneCoupling, as in three dimensions): a seam column's lower
// neighbour is a side column of another cross-section, not the last one of the block before. The
// tridiagonal system along i is solved by the Thomas algorithm; a vanishing pivot (a cross-section
// of fixed columns only) gives a zero correction. It removes the long-wave error along the channel
// that point sweeps remove slowly. Epsilon, fixed in every column by the bed law, gets no
// correction.
#include "flow2d/flow2d.h"

#include "common/arrays.h"
#include "common/constants.h"
#include "common/control.h"
#include "common/equation.h"
#include "common/grid.h"
#include "common/log.h"
#include "common/runstate.h"
#include "equations/stencil.h"
#include "flow2d/columns.h"

#include <cmath>

namespace {

// The column that a link record names, or the given one without a link (a single block).
ColumnIndex linked_column(const int* link, ColumnIndex plain) {
    return MBNo != 0 && link[0] != 0 ? ColumnIndex{link[0], link[1]} : plain;
}

constexpr double PIVOT_RATIO = 1.0e-10;
constexpr double VANISHED_PIVOT = 1.0e30;

bool second_neighbours_apply() {
    return scheme[equation] != 0 && scheme[equation] != 2 && aee != nullptr && aww != nullptr &&
           ass != nullptr && ann != nullptr;
}

} // namespace

void blockcorrection2d() {
    require_boogie();
    const int X = xnumber;
    const int Y = ynumber;
    const bool second = second_neighbours_apply();
    tdmap[1] = 0.0;
    tdmaq[1] = 0.0;
    for (int i = 2; i <= X; i++) {
        double diagonal = 0.0;
        double lower = 0.0;
        double upper = 0.0;
        double rest = 0.0;
        if (equation != EQ_EPSILON) {
            for (int j = 2; j <= Y; j++) {
                if (wap[i][j][0] >= FIXED_WAP) {
                    continue;
                }
                // Each neighbour column in the cross-section where it lies, across a block link
                // too (PlaneCoupling): a seam column's lower neighbour is the side column it lies
                // against, not the last cross-section of the block before it.
                const ColumnIndex behind = linked_column(Pi1MB[i][j], {i - 1, j});
                const ColumnIndex right =
                    j == 2 ? linked_column(Pj1MB[i], {i, j - 1}) : ColumnIndex{i, j - 1};
                const ColumnIndex left =
                    j == Y ? linked_column(Pj2MB[i], {i, j + 1}) : ColumnIndex{i, j + 1};
                auto interior = [X, Y](const ColumnIndex& c) {
                    return c.i >= 2 && c.i <= X && c.j >= 2 && c.j <= Y;
                };
                PlaneCoupling coupling{i};
                coupling.add(ae[i][j][0], behind.i, interior(behind));
                coupling.add(aw[i][j][0], i + 1, true);
                coupling.add(as[i][j][0], right.i, interior(right));
                coupling.add(an[i][j][0], left.i, interior(left));
                diagonal += wap[i][j][0] - coupling.inplane;
                lower += coupling.backward;
                upper += coupling.forward;
                rest += source[i][j][0] + ae[i][j][0] * west2d(f, i, j) +
                        aw[i][j][0] * f[i + 1][j][0] + an[i][j][0] * north2d(f, i, j) +
                        as[i][j][0] * south2d(f, i, j) - wap[i][j][0] * f[i][j][0];
                if (second) {
                    // The second neighbours beyond the grid's ghost layer do not exist.
                    const double far_i = i + 2 <= X + 2 ? f[i + 2][j][0] : 0.0;
                    const double far_j = j + 2 <= Y + 2 ? f[i][j + 2][0] : 0.0;
                    rest += aee[i][j][0] * f[i - 2][j][0] + aww[i][j][0] * far_i +
                            ass[i][j][0] * f[i][j - 2][0] + ann[i][j][0] * far_j;
                }
            }
        }
        double pivot = diagonal - lower * tdmap[i - 1];
        if (std::fabs(pivot / (diagonal + 1e-20)) < PIVOT_RATIO) {
            pivot = VANISHED_PIVOT;
        }
        tdmap[i] = upper / pivot;
        tdmaq[i] = (lower * tdmaq[i - 1] + rest) / pivot;
    }
    double correction = 0.0;
    for (int i = X; i >= 2; i--) {
        correction = correction * tdmap[i] + tdmaq[i];
        for (int j = 2; j <= Y; j++) {
            f[i][j][0] += correction;
        }
    }
}
