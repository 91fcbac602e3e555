// Pieces of the pressure-velocity coupling shared by the face fluxes (3D and depth-averaged),
// the pressure-correction coefficients and the flux correction: the Rhie-Chow face formula,
// the distance weights, the ownership of i-faces by chunks, and the wall-face closure.
//
// A face lies between the lower cell P (index n along its grid line) and the upper cell N
// (n+1). Fluxes are mass fluxes in kg/s, positive towards the higher index.
#pragma once

#include "common/constants.h"
#include "common/grid.h"

#include <algorithm>

// Weight of the lower cell P in a distance-weighted face value: the nearer cell counts more.
inline double face_weight(double halfP, double halfN) {
    return halfN / (halfP + halfN);
}

// Interpolated cell pressure gradient at a face, as pressure change over one spacing (N/m2).
// pm, p0, p1, p2 are the pressures of cells n-1, n, n+1, n+2 of the grid line. The cell
// gradients are central over two spacings; the cell next to the end of the line or a wall
// takes a second-order one-sided difference instead, so that no value from behind a wall or
// outside the domain enters. A face whose P is one-sided never makes N one-sided as well.
inline double face_gradient(double pm, double p0, double p1, double p2, bool forwardP,
                            bool backwardN, double weightP, bool plainaverage) {
    double gradientP = 0.5 * (p1 - pm);
    double gradientN = 0.5 * (p2 - p0);
    if (forwardP) {
        gradientP = 0.5 * (4.0 * p1 - 3.0 * p0 - p2);
    } else if (backwardN) {
        gradientN = 0.5 * (3.0 * p1 - 4.0 * p0 + pm);
    }
    if (plainaverage) {
        return 0.5 * (gradientP + gradientN);
    }
    return weightP * gradientP + (1.0 - weightP) * gradientN;
}

// Rhie-Chow mass flux (kg/s) through a face of area A (m2): the interpolated velocity normal
// to the face (m/s) plus the damping velocity r * A * d_f * (G - (p_N - p_P)). The damping
// vanishes where the pressure varies smoothly (the interpolated gradient G equals the jump
// across the face) and opposes a checkerboard, where the jump and G differ in sign.
inline double rhiechow_flux(double area, double unormal, double dface, double gradient,
                            double pjump, double damping) {
    return WATER_DENSITY * area * (unormal + damping * area * dface * (gradient - pjump));
}

// True when the chunk istart..iend owns i-face m (the face between cross-sections m and m+1):
// interior faces belong to the chunk of their lower cell, the inflow face 1 to the chunk that
// holds cross-section 2 and the outflow face xnumber to the chunk that holds xnumber. Every
// write to an i-face happens in its owning chunk, so chunks never write the same face.
inline bool owns_iface(int m, int istart, int iend) {
    const int cell = std::clamp(m, 2, xnumber);
    return istart <= cell && cell <= iend;
}

// Settings of one face-flux computation.
struct FluxSettings {
    double*** d;       // velocity-correction coefficient d of each cell, s/kg
    double damping;    // factor r of the damping term: |F 21|
    bool plainaverage; // F 113 = 6: plain mean of the two cell gradients
};

// d from dcoef, or from dcoefr when F 21 is negative (and the array exists); r = |F 21|.
FluxSettings flux_settings();

// Fluxes of the block seams at the levels kfirst..klast (0..0 in the depth-averaged model) for
// the chunk istart..iend: the faces beside and across each linked side, recomputed with the
// seam cell standing in for the missing neighbour, then the imposed side flux of every block
// on the i-face of its last cross-section. Each face is written by the chunk that owns it.
void seam_fluxes(const FluxSettings& settings, int istart, int iend, int kfirst, int klast);

// Zero flux on every wall face of the faces that the chunk istart..iend owns (wall flag 1
// closes the cell's lower face, -1 its upper face, in each direction).
void close_wall_faces(int istart, int iend);

// Zero flux on the six faces of every cell of the blocked boxes (G 13), over the whole grid.
void close_outblock_faces();
