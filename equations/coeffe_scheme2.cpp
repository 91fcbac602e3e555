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
// viscosity of F 14 added, and on the level faces the plan area of the column. Block links
// are not treated: the linked sides keep their inflow-only boundary coefficients.
#include "common/arrays.h"
#include "common/control.h"
#include "common/equation.h"
#include "common/grid.h"
#include "equations/equations.h"

#include <algorithm>

// Central coefficients for the cross-sections istart..iend.
//
// A chunk assembles the i-faces i = istart..min(iend, xnumber-1): it assigns ae of the next
// chunk's first cell, never one that another chunk assigns, and it cuts that ae at a wall
// itself. No barrier is needed; the result equals the serial one bit for bit.
void coeffe_scheme2OpenMP(int istart, int iend) {
    const double model = diffusion_model_factor();
    // Each cell of a face carries half of the face flux: the face value is the mean of the two.
    constexpr double CENTRAL = 0.5;
    const int lastface = std::min(iend, xnumber - 1);

    // i-faces i|i+1.
    for (int i = istart; i <= lastface; i++) {
        for (int j = 2; j <= ynumber; j++) {
            for (int k = 2; k <= znumber; k++) {
                const double flux = flow1[i][j][k];
                const double conductance =
                    model * diffusionfactorB * areai[i][j][k] *
                    (0.5 * (eddyvisc[i][j][k] + eddyvisc[i + 1][j][k]) + artvisc) /
                    ((halfdx[i][j][k] + halfdx[i + 1][j][k]) * schmidt);
                aw[i][j][k] = conductance - CENTRAL * flux;
                ae[i + 1][j][k] = conductance + CENTRAL * flux;
            }
        }
    }

    // Inflow and outflow faces of the grid carry only what flows in from the ghost cell.
    end_faces(istart, iend);

    for (int i = istart; i <= iend; i++) {
        // j-faces and the two sides.
        for (int j = 2; j <= ynumber - 1; j++) {
            for (int k = 2; k <= znumber; k++) {
                const double flux = flow2[i][j][k];
                const double conductance =
                    model * diffusionfactorB * areaj[i][j][k] *
                    (0.5 * (eddyvisc[i][j][k] + eddyvisc[i][j + 1][k]) + artvisc) /
                    ((halfdy[i][j][k] + halfdy[i][j + 1][k]) * schmidt);
                an[i][j][k] = conductance - CENTRAL * flux;
                as[i][j + 1][k] = conductance + CENTRAL * flux;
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
