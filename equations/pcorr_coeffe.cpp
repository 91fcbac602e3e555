// Coefficients of the pressure-correction equation (SIMPLE, Patankar and Spalding 1972).
//
// A pressure correction p' (N/m2) changes the flux through a face by
//   F' = rho A^2 d_f (p'_P - p'_N)      (kg/s)
// with d_f the distance-weighted velocity-correction coefficient of the two cells (s/kg) and A
// the face area (m2). Requiring the corrected fluxes to satisfy continuity in every cell gives
// the 7-point equation
//   (sum a_nb) p'_P = sum a_nb p'_nb + b,   a_nb = rho A^2 d_f,   b = inflow - outflow (kg/s)
// whose centre coefficient the caller forms as the sum of the six neighbours. The coupling is
// symmetric: a face gives the same coefficient to both of its cells. No coefficient crosses
// the domain boundary (fluxes there are given), a wall, or the imposed side of a block; a
// seam face couples a block's first cells to the side cells of the cross-sections they touch.
#include "common/arrays.h"
#include "common/constants.h"
#include "common/control.h"
#include "common/grid.h"
#include "common/log.h"
#include "common/runstate.h"
#include "equations/equations.h"
#include "equations/facecoupling.h"

#include <algorithm>

double*** correction_dfactor() {
    return (simplec_coupling() && dcoefn != nullptr) ? dcoefn : dcoef;
}

bool dry_column(int i, int j) {
    return surface_free() && columnflag[i][j] == 0;
}

double column_storage(double area) {
    return area / (GRAVITY * timestep);
}

double column_stored(double area, double rise) {
    return WATER_DENSITY * area * rise / timestep;
}

bool level_by_continuity_stored() {
    return surface_by_continuity() && run_is_transient() && levelrise2d != nullptr &&
           timestep > 0.0;
}

// Chunk kernel. Each coefficient is written by one chunk only, the one whose face or cell it
// belongs to: a chunk writes the i-face coefficients of its faces, including ae of the first
// cell of the next chunk, and also makes the wall and seam changes of exactly those entries.
// So the chunks need no barrier and give the serial values.
void pcorr_coeffeOpenMP(int istart, int iend) {
    const int X = xnumber;
    const int Y = ynumber;
    const int Z = znumber;
    double*** d = correction_dfactor();
    const bool holdsfirst = istart <= 2 && 2 <= iend;
    const bool holdslast = istart <= X && X <= iend;

    // The log is not written here, but a run whose log cannot be written ends at the first
    // assembly that finds it so (the chunk holding the inflow end asks for the team).
    if (holdsfirst) {
        require_boogie();
    }

    const int lastiface = std::min(iend, X - 1);
    for (int i = istart; i <= lastiface; i++) {
        for (int j = 2; j <= Y; j++) {
            for (int k = 2; k <= Z; k++) {
                const double c = face_conductance(areai[i][j][k], halfdx[i][j][k],
                                                  halfdx[i + 1][j][k], d[i][j][k], d[i + 1][j][k]);
                aw[i][j][k] = c;
                ae[i + 1][j][k] = c;
            }
        }
    }
    // The inflow and outflow fluxes are given: p' does not couple across the ends.
    for (int j = 2; j <= Y; j++) {
        for (int k = 2; k <= Z; k++) {
            if (holdsfirst) {
                ae[2][j][k] = 0.0;
            }
            if (holdslast) {
                aw[X][j][k] = 0.0;
            }
        }
    }

    for (int i = istart; i <= iend; i++) {
        for (int j = 2; j <= Y - 1; j++) {
            for (int k = 2; k <= Z; k++) {
                const double c = face_conductance(areaj[i][j][k], halfdy[i][j][k],
                                                  halfdy[i][j + 1][k], d[i][j][k], d[i][j + 1][k]);
                an[i][j][k] = c;
                as[i][j + 1][k] = c;
            }
        }
        for (int k = 2; k <= Z; k++) {
            as[i][2][k] = 0.0;
            an[i][Y][k] = 0.0;
        }
        for (int j = 2; j <= Y; j++) {
            for (int k = 2; k <= Z - 1; k++) {
                const double c = face_conductance(areak[i][j][k], halfdz[i][j][k],
                                                  halfdz[i][j][k + 1], d[i][j][k], d[i][j][k + 1]);
                at[i][j][k] = c;
                ab[i][j][k + 1] = c;
            }
            ab[i][j][2] = 0.0;
            at[i][j][Z] = 0.0;
        }
    }

    // Seam faces: the seam cell S couples to the side cell of cross-section i through its
    // lower i-side (ae of S, written by the chunk that writes the other ae of cross-section s).
    if (MBNo > 0) {
        for (int i = 2; i <= X; i++) {
            const bool owni = istart <= i && i <= iend;
            int s1 = 0;
            int jj1 = 0;
            if (link_cell(Pj1MB[i], s1, jj1)) {
                const bool owns = owns_iface(s1 - 1, istart, iend);
                for (int k = 2; k <= Z; k++) {
                    const double c = face_conductance(areaj[i][1][k], halfdx[s1][jj1][k],
                                                      halfdy[i][2][k], d[s1][jj1][k], d[i][2][k]);
                    if (owns) {
                        ae[s1][jj1][k] = c;
                    }
                    if (owni) {
                        as[i][2][k] = c;
                    }
                }
            }
            int s2 = 0;
            int jj2 = 0;
            if (link_cell(Pj2MB[i], s2, jj2)) {
                const bool owns = owns_iface(s2 - 1, istart, iend);
                for (int k = 2; k <= Z; k++) {
                    const double c =
                        face_conductance(areaj[i][Y][k], halfdy[i][Y][k], halfdx[s2][jj2][k],
                                         d[i][Y][k], d[s2][jj2][k]);
                    if (owns) {
                        ae[s2][jj2][k] = c;
                    }
                    if (owni) {
                        an[i][Y][k] = c;
                    }
                }
            }
        }
    }

    // Walls: no coupling through a closed face. ae of cell c belongs to the chunk that owns
    // the face c-1 below it.
    cut_wall_couplings(istart, iend);

    // The i-face after the last cross-section of a block carries an imposed side flux.
    for (int b = 1; b <= MBNo; b++) {
        const int m = MBfirst[b];
        if (m < 1 || m > X || !owns_iface(m, istart, iend)) {
            continue;
        }
        for (int j = 2; j <= Y; j++) {
            for (int k = 2; k <= Z; k++) {
                aw[m][j][k] = 0.0;
            }
        }
    }

    // Continuity defect: mass flowing in minus mass flowing out of each cell, kg/s (a seam
    // cell's lower i-side is its seam face).
    for (int i = istart; i <= iend; i++) {
        for (int j = 2; j <= Y; j++) {
            for (int k = 2; k <= Z; k++) {
                source[i][j][k] = -cell_net_outflow(i, j, k);
            }
        }
    }
    // With a free surface the defect of each surface cell is kept at level 0 of zvel for the
    // surface update.
    if (surface_by_continuity()) {
        for (int i = istart; i <= iend; i++) {
            for (int j = 2; j <= Y; j++) {
                zvel[i][j][0] = source[i][j][Z];
            }
        }
    }
}

// Serial twin: the same assembly over every cross-section.
void pcorr_coeffe() {
    pcorr_coeffeOpenMP(2, xnumber);
}
