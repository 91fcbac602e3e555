// Shared pieces of the coefficient set: the model factor that every convection scheme applies
// to its diffusion conductances, and the folding of second-neighbour coefficients that the two
// second-order schemes (second-order upwind and QUICK) share.
//
// The discretised equation of every transported variable phi is
//     wap(P) phi(P) = sum over neighbours nb of a_nb(P) phi(nb) + source(P),
// with six first neighbours (7-point form) or six first and six second neighbours (13-point
// form). Where a second neighbour does not exist (a wall between, or the edge of the grid),
// its coefficient is moved onto the first neighbour on that side: the face value falls back
// from a two-cell extrapolation to the adjacent cell, which keeps the row consistent (the sum
// of the coefficients is unchanged) without reaching through the wall.
#include "common/arrays.h"
#include "common/control.h"
#include "common/equation.h"
#include "common/grid.h"
#include "equations/equations.h"

double diffusion_model_factor() {
    // k-omega: sigma = 2 for k and omega; the same halving reaches every scalar above 3.
    if ((TurbulenceModel == 15 || TurbulenceModel == 16) && equation > EQ_W) {
        return 0.5;
    }
    // One-equation model: the k equation diffuses with 1.5 times the eddy viscosity.
    if (TurbulenceModel == 14 && equation == EQ_KINEN) {
        return 1.5;
    }
    // An extra stress model carries the whole turbulent stress of the momentum equations.
    if (stressmodel >= 1 && stressmodel <= 20 && equation <= EQ_W) {
        return 0.0;
    }
    return 1.0;
}

namespace {

// Moves the second-neighbour coefficient of a cell onto its first neighbour on that side.
inline void fold(double& first, double& second) {
    first += second;
    second = 0.0;
}

} // namespace

// The fold of a cell at position n of a line is triggered by a wall on the cell's own face or
// by the end of the line, and it also folds the next cell inward (whose second neighbour lies
// beyond the same wall or edge). Folding is idempotent, so a cell is folded when either it or
// its inner neighbour triggers, and each chunk folds only its own cross-sections.
void fold_second_neighbours(int istart, int iend) {
    for (int i = istart; i <= iend; i++) {
        // A linked side is no edge of the grid: the seam cell beyond it is a real neighbour.
        const bool rightedge = Pj1MB[i][0] == 0;
        const bool leftedge = Pj2MB[i][0] == 0;
        for (int j = 2; j <= ynumber; j++) {
            const int* wallsi = wallflagi[i][j];
            const int* wallsilow = wallflagi[i - 1][j];
            const int* wallsihigh = wallflagi[i + 1][j];
            const int* wallsj = wallflagj[i][j];
            const int* wallsjlow = wallflagj[i][j - 1];
            const int* wallsjhigh = wallflagj[i][j + 1];
            const int* wallsk = wallflagk[i][j];
            double* east = ae[i][j];
            double* west = aw[i][j];
            double* south = as[i][j];
            double* north = an[i][j];
            double* bottom = ab[i][j];
            double* top = at[i][j];
            double* east2 = aee[i][j];
            double* west2 = aww[i][j];
            double* south2 = ass[i][j];
            double* north2 = ann[i][j];
            double* bottom2 = abb[i][j];
            double* top2 = att[i][j];
            for (int k = 2; k <= znumber; k++) {
                // i-direction: lower side (i-2 beyond a wall on the face i-1|i or i-2|i-1)
                const bool ilow =
                    i == 2 || wallsi[k] == 1 || (i - 1 >= 2 && (i - 1 == 2 || wallsilow[k] == 1));
                if (ilow) {
                    fold(east[k], east2[k]);
                }
                const bool ihigh = i == xnumber || wallsi[k] == -1 ||
                                   (i + 1 <= xnumber && (i + 1 == xnumber || wallsihigh[k] == -1));
                if (ihigh) {
                    fold(west[k], west2[k]);
                }
                const bool jlow = (j == 2 && rightedge) || wallsj[k] == 1 ||
                                  (j - 1 >= 2 && ((j - 1 == 2 && rightedge) || wallsjlow[k] == 1));
                if (jlow) {
                    fold(south[k], south2[k]);
                }
                const bool jhigh =
                    (j == ynumber && leftedge) || wallsj[k] == -1 ||
                    (j + 1 <= ynumber && ((j + 1 == ynumber && leftedge) || wallsjhigh[k] == -1));
                if (jhigh) {
                    fold(north[k], north2[k]);
                }
                const bool klow =
                    k == 2 || wallsk[k] == 1 || (k - 1 >= 2 && (k - 1 == 2 || wallsk[k - 1] == 1));
                if (klow) {
                    fold(bottom[k], bottom2[k]);
                }
                const bool khigh = k == znumber || wallsk[k] == -1 ||
                                   (k + 1 <= znumber && (k + 1 == znumber || wallsk[k + 1] == -1));
                if (khigh) {
                    fold(top[k], top2[k]);
                }
            }
        }
    }
}
