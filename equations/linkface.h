// The link face of a block joint (W 3): the face between a cell on a side of a cross-section
// (j = 2 or j = ynumber) and the seam cell of the other block that lies across that side, laid
// out as a face of the j-line that runs on across the joint. Every convection scheme takes its
// geometry, its flux and its diffusion conductance from here, the conductance by the rule of
// the scheme's own ordinary faces, so that a side cell and its seam cell are coupled as two
// neighbours inside a cross-section would be with the same cells between them.
//
// On the line across the joint the right side (j = 2) has the cell after the seam cell (LL),
// the seam cell (L), the side cell (U) and the next cell inward (UU); the left side
// (j = ynumber) the next cell inward (LL), the side cell (L), the seam cell (U) and the cell
// after the seam cell (UU). flow2 of the side's grid line runs from L to U on both sides.
#pragma once

#include "equations/stencil.h"

enum class LinkSide { right, left };

// The link of side `side` of cross-section i (Pj1MB[i] or Pj2MB[i]).
const int* side_link(int i, LinkSide side);

// The diffusion conductance of a face (kg/s) by the rule of a scheme's ordinary faces: from the
// model factor of the equation (diffusion_model_factor), the diffusivities of the lower and
// upper cells (kg/(m s)), their centres' distances from the face (m) and the face's area (m2).
// A scheme's i- and j-faces and its link faces all take it, each scheme its own: the power
// law and second-order upwind weigh the diffusivities by distance, QUICK and central
// differences take their plain mean; the Schmidt number and, with the power law and central
// differences, the artificial viscosity of F 14 count as on every face of the scheme. The
// depth-averaged power law weighs the viscosities of its columns by distance and adds F 14 to
// them, on its i-, j- and link faces alike.
using FaceConductance = double (*)(double model, double gammalower, double gammaupper,
                                   double dlower, double dupper, double area);

struct LinkFace {
    ColumnIndex lower, upper;       // L and U
    ColumnIndex lowerfar, upperfar; // LL and UU (a ghost cell where the line ends)
    double dlower, dupper;          // half lengths of L and U across the face, m
    double dlowerfar, dupperfar;    // half lengths of LL and UU along the line, m; -1: none
    double area;                    // m2
    double flux;                    // kg/s, from L to U
    double conductance;             // kg/s, by the rule of the scheme's ordinary faces
    bool seamlower;                 // the seam cell is L (the right side)
    // The coefficient entries of the face, named by their roles as on an ordinary face: U
    // towards L, L towards U, L towards LL, U towards UU, and the second neighbours U towards
    // LL and L towards UU (nullptr without the 13-point form).
    double* utol;
    double* ltou;
    double* ltoll;
    double* utouu;
    double* utoll;
    double* ltouu;
    // The entries of the side cell and the seam cell towards each other.
    double* side() const { return seamlower ? utol : ltou; }
    double* seam() const { return seamlower ? ltou : utol; }
};

// The link face of side `side` of cross-section i at level k (0: the column of the
// depth-averaged model), whose link is set (link_cell).
LinkFace link_face(int i, LinkSide side, int k, FaceConductance rule, double model);

// The two first-neighbour coefficients that a 7-point scheme gives a face with flux F (kg/s,
// from L to U) and conductance D (kg/s); extra: the F 13 viscosity of the power law's momentum.
struct FacePair {
    double utol;
    double ltou;
};
using SevenPointFace = FacePair (*)(double flux, double conductance, double extra);

// The link faces of a 7-point scheme for the chunk istart..iend at the levels kfirst..klast
// (2..znumber, or 0..0 for the columns of the depth-averaged model): the side cells of its
// cross-sections take their entry towards the seam cell, and the seam cells whose ae the chunk
// assigns (the upper cells of its i-faces, and cross-section 2) their entry towards the side
// cell, in place of the face towards the cross-section before them by number, which is not
// their neighbour. Each entry is assigned by one chunk, so chunks run side by side.
void link_faces7(int istart, int iend, int kfirst, int klast, FaceConductance rule, double model,
                 SevenPointFace scheme, double extra);
