// Centre coefficients of the equation blocks, cell by cell over the cross-sections
// istart..iend.
//
// Momentum: the centre coefficient is the implicit part of the sources (what the wall laws and
// source terms left in wap) plus the sum of the neighbour coefficients, under-relaxed in the
// implicit form of Patankar (1980): a_P / alpha replaces a_P and (1 - alpha) a_P / alpha times
// the value before the solve joins the source, so that a converged field satisfies the
// unrelaxed equation; a cell that passes on more water than it takes in weighs that net outflow
// in its centre and on its value before the solve (underrelax7), the net outflow of the relaxed
// convecting fluxes that the coefficients were assembled with. The 13-point form adds the
// second neighbours of the second-order schemes, after its negative coefficients have been
// deferred to the source.
//
// Pressure correction: the centre coefficient is the sum of the six neighbour coefficients (no
// relaxation; the pressure update relaxes p'). A cell without any connection (all six
// coefficients 0: blocked on every side) is held at p' = 0, so that the solvers never divide
// by a zero centre coefficient; its mass imbalance stays in the source for the continuity
// defect.
#include "flow3d/flow3d.h"

#include "common/arrays.h"
#include "common/constants.h"
#include "common/equation.h"
#include "common/grid.h"
#include "equations/equations.h"

namespace {
double*** velocity_of_equation() {
    return equation == EQ_U ? xvel : (equation == EQ_V ? yvel : zvel);
}
} // namespace

void MomentumRelax7OpenMP(int istart, int iend) {
    underrelax7(istart, iend, velocity_of_equation(), momrelax, NeighbourSum::onto_centre,
                {convflow1, convflow2, convflow3});
}

void MomentumRelax13OpenMP(int istart, int iend) {
    defer_negative_coefficients(istart, iend, velocity_of_equation(), Sign::any);
    underrelax13(istart, iend, velocity_of_equation(), momrelax, NeighbourSum::onto_centre,
                 {convflow1, convflow2, convflow3});
}

void PcorrApOpenMP(int istart, int iend) {
    for (int i = istart; i <= iend; i++) {
        for (int j = 2; j <= ynumber; j++) {
            for (int k = 2; k <= znumber; k++) {
                const double centre = ae[i][j][k] + aw[i][j][k] + an[i][j][k] + as[i][j][k] +
                                      at[i][j][k] + ab[i][j][k];
                // Fixed at p' = 0: FIX_COEFF in wap, FIX_COEFF * 0 added to the source.
                wap[i][j][k] = centre == 0.0 ? FIX_COEFF : centre;
            }
        }
    }
}
