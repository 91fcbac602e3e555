// Neighbour coefficients of a depth-averaged transport equation by the power-law scheme
// (Patankar 1980), kg/s. For a face with mass flux F (kg/s, positive towards the higher index)
// and diffusion conductance D = Gamma A / d (Gamma the face viscosity, kg/(m s), A the column
// face area, d the distance between the column centres):
//
//   A(P) = max(0, (1 - 0.1 |P|)^5) + P13,  P = F / D (capped at 20)
//   a_upper(P) = max(-F, 0) + D A(P),   a_lower(N) = max(F, 0) + D A(P)
//
// P13 (F 13, momentum only) keeps some diffusion where the cell Peclet number exceeds 10. The
// end faces of the channel (i = 1, xnumber) and the side faces (j = 1, ynumber) carry
// convection only: the ghost columns hold boundary values, not a diffusing neighbour. Side
// faces joined to another block take the linked column as neighbour, which meets the side
// through its own i-1 face, by the conductance of the i- and j-faces; the last cross-section
// before a joint's seam columns couples to none across its side, a boundary of imposed flux.
// Walls (flags of the bed cell) and the faces of box columns (G 13, whatever their type) close
// the coupling.
#include "flow2d/flow2d.h"

#include "common/arrays.h"
#include "common/control.h"
#include "common/equation.h"
#include "common/grid.h"
#include "equations/equations.h"
#include "equations/linkface.h"
#include "flow2d/columns.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double PECLET_CAP = 20.0;

// Diffusion part D A(P) of a face.
double powerlaw_conductance(double flux, double diffusion, double p13) {
    const double peclet = std::min(PECLET_CAP, std::fabs(flux / (1e-20 + diffusion)));
    return diffusion * (std::max(0.0, std::pow(1.0 - 0.1 * peclet, 5)) + p13);
}

// The diffusion conductance of a column face, kg/s, one rule for the i-, j- and link faces: the
// distance-weighted viscosity of the two columns (kg/(m s)) with the artificial viscosity of
// F 14, times the face area (m2) over the distance of the two centres (m). The columns take
// no model factor (model 1). A link face once added F 14 after the area over the distance, as
// a conductance of its own: where the face's area over the distance is not 1 m (the depth on
// square columns), the side column and its seam column were coupled more or less than two
// columns side by side.
double column_conductance(double model, double gammalower, double gammaupper, double dlower,
                          double dupper, double area) {
    return model * (face_mean2d(gammalower, gammaupper, dlower, dupper) + artvisc) * area /
           (dlower + dupper);
}

FacePair column_pair(double flux, double conductance, double p13) {
    const double weighted = powerlaw_conductance(flux, conductance, p13);
    return {weighted + std::max(flux, 0.0), weighted + std::max(-flux, 0.0)};
}

} // namespace

void coeff2d_powerlaw() {
    const int X = xnumber;
    const int Y = ynumber;
    const double p13 = equation <= EQ_W ? F13visc : 0.0;
    const double model = 1.0;

    for (int i = 2; i <= X - 1; i++) {
        for (int j = 2; j <= Y; j++) {
            const FacePair pair = column_pair(
                flow1[i][j][0],
                column_conductance(model, eddyvisc[i][j][0], eddyvisc[i + 1][j][0], halfdx[i][j][0],
                                   halfdx[i + 1][j][0], areai[i][j][0]),
                p13);
            aw[i][j][0] = pair.ltou;
            ae[i + 1][j][0] = pair.utol;
        }
    }
    // Inflow and outflow ends: what flows in from the ghost column, nothing else.
    for (int j = 2; j <= Y; j++) {
        ae[2][j][0] = std::max(flow1[1][j][0], 0.0);
        aw[X][j][0] = std::max(-flow1[X][j][0], 0.0);
    }

    for (int i = 2; i <= X; i++) {
        for (int j = 2; j <= Y - 1; j++) {
            const FacePair pair = column_pair(
                flow2[i][j][0],
                column_conductance(model, eddyvisc[i][j][0], eddyvisc[i][j + 1][0], halfdy[i][j][0],
                                   halfdy[i][j + 1][0], areaj[i][j][0]),
                p13);
            an[i][j][0] = pair.ltou;
            as[i][j + 1][0] = pair.utol;
        }
        as[i][2][0] = std::max(flow2[i][1][0], 0.0);
        an[i][Y][0] = std::max(-flow2[i][Y][0], 0.0);
    }

    // Block sides: the side column and the linked seam column couple across the link face
    // (equations/linkface.h), the seam column on its i-1 side, by the rule of the faces above.
    // Its ae is written after the loops above, which only touch ae of cross-sections
    // 3..xnumber from their i-1 faces; the link overrides that coupling, as the seam face
    // replaces the index face.
    if (MBNo > 0) {
        link_faces7(2, X, 0, 0, column_conductance, model, column_pair, p13);
    }

    // The side of a block joint after the last cross-section of its block is a boundary of
    // imposed flux (equations/blockside.cpp): the seam column that follows a column of that
    // cross-section by number lies along the side of another cross-section, and what comes in
    // through the side enters as the source of its record (blockside_sources).
    cut_blockside_couplings(2, X, 0, 0);

    cut_wall_couplings2d();
}
