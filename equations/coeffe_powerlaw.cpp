// Power-law convection-diffusion coefficients (the default scheme, K 6 = 0).
//
// Steady transport of phi through a face with mass flux F (kg/s, positive towards the higher
// index) and diffusion conductance D (kg/s) = Gamma A / delta:
//     a_upper->lower = D w(P) + max(F, 0),   a_lower->upper = D w(P) + max(-F, 0),
// with the cell Peclet number P = |F / D| and the weight w(P) = max(0, (1 - 0.1 P)^5), which
// follows the exact one-dimensional exponential solution closely: w = 1 (central differences)
// at P = 0, pure upwinding for P >= 10 (Patankar 1980, Numerical Heat Transfer and Fluid Flow,
// sect. 5.2). First order at high Peclet numbers, bounded (all coefficients non-negative).
//
// The faces between a ghost cell and the first or last interior cell carry inflow only; a wall
// flag cuts the coupling through the flagged face; block links couple a side cell of one block
// to the seam cell of another (the first cell of a block that starts along that side) through
// the link face (linkface.h), as two neighbours of a cross-section are coupled.
#include "common/arrays.h"
#include "common/control.h"
#include "common/equation.h"
#include "common/grid.h"
#include "equations/equations.h"
#include "equations/linkface.h"

#include <algorithm>
#include <cmath>

namespace {

// Power-law weight of the conductance; extra adds the F 13 viscosity of the momentum equations.
inline double powerlaw_weight(double flux, double conductance, double extra) {
    const double peclet = std::min(std::fabs(flux / (1.0e-20 + conductance)), 20.0);
    const double base = 1.0 - 0.1 * peclet;
    const double base2 = base * base;
    return std::max(0.0, base2 * base2 * base) + extra;
}

// Diffusivity at a face, weighted so that the nearer cell centre counts more (kg/(m s)).
inline double face_diffusivity(double gammalower, double gammaupper, double dlower, double dupper) {
    return (gammalower * dupper + gammaupper * dlower) / (dlower + dupper);
}

// The conductance of an i- or j-face and of a link face: the distance-weighted diffusivity with
// the artificial viscosity of F 14, over the Schmidt number, times the area over the distance
// of the two centres.
double lateral_conductance(double model, double gammalower, double gammaupper, double dlower,
                           double dupper, double area) {
    const double gamma = face_diffusivity(gammalower, gammaupper, dlower, dupper);
    return (gamma + artvisc) * model * diffusionfactorB * area / (schmidt * (dlower + dupper));
}

FacePair powerlaw_pair(double flux, double conductance, double extra) {
    const double weighted = conductance * powerlaw_weight(flux, conductance, extra);
    return {weighted + std::max(flux, 0.0), weighted + std::max(-flux, 0.0)};
}

} // namespace

// Power-law coefficients for the cross-sections istart..iend.
//
// A chunk assembles the i-faces i = istart..min(iend, xnumber-1), so it writes ae of the first
// cell of the next chunk and the previous chunk writes ae of its own first cell. Every entry is
// assigned by exactly one chunk, and the later corrections (block links, block sides, walls)
// are made by the chunk that assigned the entry, after its own face pass: no barrier is needed
// and the result equals the serial one bit for bit.
void coeffe_powerlawOpenMP(int istart, int iend) {
    const double model = diffusion_model_factor();
    const double extra = equation <= EQ_W ? F13visc : 0.0;
    const int lastface = std::min(iend, xnumber - 1);

    // i-faces: i|i+1, diffusivity weighted by distance. The face after the last cross-section
    // of a block before a joint's seam cells joins two cells that are neighbours by number
    // only: nothing crosses it (the seam cells take their side cells through the link faces).
    for (int i = istart; i <= lastface; i++) {
        const bool joint = joint_side(i);
        for (int j = 2; j <= ynumber; j++) {
            for (int k = 2; k <= znumber; k++) {
                if (joint) {
                    aw[i][j][k] = 0.0;
                    ae[i + 1][j][k] = 0.0;
                    continue;
                }
                const FacePair pair = powerlaw_pair(
                    flow1[i][j][k],
                    lateral_conductance(model, eddyvisc[i][j][k], eddyvisc[i + 1][j][k],
                                        halfdx[i][j][k], halfdx[i + 1][j][k], areai[i][j][k]),
                    extra);
                aw[i][j][k] = pair.ltou;
                ae[i + 1][j][k] = pair.utol;
            }
        }
    }

    // Inflow and outflow faces of the grid: only what flows in from the ghost cell couples.
    end_faces(istart, iend);

    for (int i = istart; i <= iend; i++) {
        // j-faces, then the two sides of the cross-section.
        for (int j = 2; j <= ynumber - 1; j++) {
            for (int k = 2; k <= znumber; k++) {
                const FacePair pair = powerlaw_pair(
                    flow2[i][j][k],
                    lateral_conductance(model, eddyvisc[i][j][k], eddyvisc[i][j + 1][k],
                                        halfdy[i][j][k], halfdy[i][j + 1][k], areaj[i][j][k]),
                    extra);
                an[i][j][k] = pair.ltou;
                as[i][j + 1][k] = pair.utol;
            }
        }
        for (int k = 2; k <= znumber; k++) {
            as[i][2][k] = std::max(flow2[i][1][k], 0.0);
            an[i][ynumber][k] = std::max(-flow2[i][ynumber][k], 0.0);
        }

        // k-faces, column by column. In a shallow column (aspectflag 0) the vertical diffusion
        // is scaled by the square root of its depth over its plan size.
        for (int j = 2; j <= ynumber; j++) {
            double vertical = 1.0;
            if (aspectflag[i][j] == 0) {
                double depth = 0.0; // m
                for (int k = 2; k <= znumber; k++) {
                    depth += halfdz[i][j][k];
                }
                depth *= 2.0;
                vertical = std::sqrt(depth / std::sqrt(planarea[i][j]));
            }
            for (int k = 2; k <= znumber - 1; k++) {
                const double flux = flow3[i][j][k];
                const double dlower = halfdz[i][j][k];
                const double dupper = halfdz[i][j][k + 1];
                const double gamma =
                    face_diffusivity(vertvisc[i][j][k], vertvisc[i][j][k + 1], dlower, dupper);
                // The level face may slope: only its vertical projection conducts vertically.
                const double conductance =
                    (model * diffusionfactorA * vertical * gamma / schmidt + artvisc) *
                    normk[i][j][k][2] * areak[i][j][k] / (dlower + dupper);
                const double weighted = conductance * powerlaw_weight(flux, conductance, extra);
                at[i][j][k] = weighted + std::max(-flux, 0.0);
                ab[i][j][k + 1] = weighted + std::max(flux, 0.0);
            }
            ab[i][j][2] = std::max(flow3[i][j][1], 0.0);
            at[i][j][znumber] = std::max(-flow3[i][j][znumber], 0.0);
        }
    }

    // The side cells of this chunk's cross-sections and the seam cells whose ae it assigned
    // couple across the link faces, by the rule of the faces above.
    if (MBNo > 0) {
        link_faces7(istart, iend, 2, znumber, lateral_conductance, model, powerlaw_pair, extra);
    }

    // The side of a block joint after the last cross-section of its block is a boundary of
    // imposed flux: the seam cross-section that follows it by number is no neighbour
    // (equations/blockside.cpp). The range that assigned aw of the last cross-section cuts it.
    cut_blockside_couplings(istart, iend, 2, znumber);

    // Walls: no convection or diffusion through a flagged face. Each coefficient is cut by the
    // chunk that assigned it (ae of the upper cells of its i-faces here).
    cut_wall_couplings(istart, iend);
}

// Serial twin: the same assembly over every cross-section.
void coeffe_powerlaw() {
    coeffe_powerlawOpenMP(2, xnumber);
}
