// Scheme 2 (K 6 = 2): central differences, no upwinding.
//
// At a face with mass flux F (kg/s, positive towards the higher index) the convected value is
// the mean of the two cells, phi_f = (phi_L + phi_U) / 2 (second order on a uniform grid). With
// the diffusion conductance D (kg/s) the lower cell couples to the upper one with D - F/2 and
// the upper cell to the lower one with D + F/2 (Patankar 1980, eq. 5.29). With wap formed as
// the sum of the coefficients, the convective part of a cell's row in one direction is
// (F_e phi_E - F_w phi_W + (F_w - F_e) phi_P) / 2, which is F_e phi_e - F_w phi_w with the
// mean face values when the cell's fluxes balance. Nothing limits the coefficients: they turn
// negative where |F| > 2 D (cell Peclet number above two), where central schemes lose
// boundedness (Patankar 1980, sect. 5.2-5.3).
//
// The conductance uses the arithmetic mean of the two cells' diffusivities, with the artificial
// viscosity of F 14 added, and on the level faces the plan area of the column. A side linked to
// a seam cell of another block couples to it through the link face (linkface.h), a face of the
// j-line that runs on across the joint, by the rule of the faces inside a cross-section; the
// seam cells take nothing across the face that joins them by number to the last cross-section
// of the block before, which is not their neighbour. Left with the inflow-only coefficients of
// an edge of the grid, the side cells of a river turning into a side channel took none of the
// side channel's values, and the seam cells took the last cross-section's for their upstream
// neighbour.
#include "common/arrays.h"
#include "common/control.h"
#include "common/equation.h"
#include "common/grid.h"
#include "equations/equations.h"
#include "equations/linkface.h"

#include <algorithm>

namespace {

// Each cell of a face carries half of the face flux: the face value is the mean of the two.
constexpr double CENTRAL = 0.5;

// The conductance of an i- or j-face and of a link face: the mean diffusivity with the
// artificial viscosity, over the Schmidt number, times the area over the distance of the two
// centres.
double lateral_conductance(double model, double gammalower, double gammaupper, double dlower,
                           double dupper, double area) {
    return model * diffusionfactorB * area * (0.5 * (gammalower + gammaupper) + artvisc) /
           ((dlower + dupper) * schmidt);
}

FacePair central_pair(double flux, double conductance, double /*extra*/) {
    return {conductance + CENTRAL * flux, conductance - CENTRAL * flux};
}

} // namespace

// Central coefficients for the cross-sections istart..iend.
//
// A chunk assembles the i-faces i = istart..min(iend, xnumber-1): it assigns ae of the next
// chunk's first cell, never one that another chunk assigns, and it cuts that ae at a wall
// itself. No barrier is needed; the result equals the serial one bit for bit.
void coeffe_scheme2OpenMP(int istart, int iend) {
    const double model = diffusion_model_factor();
    const int lastface = std::min(iend, xnumber - 1);

    // i-faces i|i+1. The face after the last cross-section of a block before a joint's seam
    // cells joins two cells that are neighbours by number only: nothing crosses it.
    for (int i = istart; i <= lastface; i++) {
        const bool joint = joint_side(i);
        for (int j = 2; j <= ynumber; j++) {
            for (int k = 2; k <= znumber; k++) {
                if (joint) {
                    aw[i][j][k] = 0.0;
                    ae[i + 1][j][k] = 0.0;
                    continue;
                }
                const FacePair pair = central_pair(
                    flow1[i][j][k],
                    lateral_conductance(model, eddyvisc[i][j][k], eddyvisc[i + 1][j][k],
                                        halfdx[i][j][k], halfdx[i + 1][j][k], areai[i][j][k]),
                    0.0);
                aw[i][j][k] = pair.ltou;
                ae[i + 1][j][k] = pair.utol;
            }
        }
    }

    // Inflow and outflow faces of the grid carry only what flows in from the ghost cell.
    end_faces(istart, iend);

    for (int i = istart; i <= iend; i++) {
        // j-faces and the two sides.
        for (int j = 2; j <= ynumber - 1; j++) {
            for (int k = 2; k <= znumber; k++) {
                const FacePair pair = central_pair(
                    flow2[i][j][k],
                    lateral_conductance(model, eddyvisc[i][j][k], eddyvisc[i][j + 1][k],
                                        halfdy[i][j][k], halfdy[i][j + 1][k], areaj[i][j][k]),
                    0.0);
                an[i][j][k] = pair.ltou;
                as[i][j + 1][k] = pair.utol;
            }
        }
        for (int k = 2; k <= znumber; k++) {
            as[i][2][k] = std::max(flow2[i][1][k], 0.0);
            an[i][ynumber][k] = std::max(-flow2[i][ynumber][k], 0.0);
        }
        // k-faces, conducting through the plan area of the column; bed and surface.
        for (int j = 2; j <= ynumber; j++) {
            for (int k = 2; k <= znumber - 1; k++) {
                const double flux = flow3[i][j][k];
                const double conductance =
                    model * diffusionfactorA * planarea[i][j] *
                    (0.5 * (vertvisc[i][j][k] + vertvisc[i][j][k + 1]) + artvisc) /
                    ((halfdz[i][j][k] + halfdz[i][j][k + 1]) * schmidt);
                at[i][j][k] = conductance - CENTRAL * flux;
                ab[i][j][k + 1] = conductance + CENTRAL * flux;
            }
            ab[i][j][2] = std::max(flow3[i][j][1], 0.0);
            at[i][j][znumber] = std::max(-flow3[i][j][znumber], 0.0);
        }
    }

    // The side cells of this chunk's cross-sections and the seam cells whose ae it assigned
    // couple across the link faces, by the rule of the faces above.
    if (MBNo > 0) {
        link_faces7(istart, iend, 2, znumber, lateral_conductance, model, central_pair, 0.0);
    }

    // The side of a block joint after the last cross-section of its block is a boundary of
    // imposed flux like the end faces (equations/blockside.cpp): the seam cross-section that
    // follows it by number is no neighbour.
    cut_blockside_couplings(istart, iend, 2, znumber);

    // Walls: nothing passes a flagged face. ae is cut by the chunk that assigned it.
    cut_wall_couplings(istart, iend);
}

// Serial twin: the same assembly over every cross-section.
void coeffe_scheme2() {
    coeffe_scheme2OpenMP(2, xnumber);
}
