// Cross-derivative (transposed) viscous stress of the momentum equations.
//
// The viscous stress of a fluid of variable viscosity is mu (du_c/dx_m + du_m/dx_c). The
// convection schemes discretise the first part (each velocity component diffused along its
// own gradient) implicitly; this routine adds the second part explicitly: through every
// interior face (area A, unit normal n) the force
//     mu_f (du_m / dx_c) n_m A   (N, summed over m)
// acts on velocity component c, with the face viscosity mu_f the mean of the two cells. The
// gradient at the face is taken by Gauss's theorem over the volume of the two half cells
// around it, from the cell values and the face areas. Each face adds the same amount to the
// source of one cell as it takes from the other, so the momentum is conserved.
#include "common/arrays.h"
#include "common/equation.h"
#include "common/grid.h"
#include "equations/equations.h"

namespace {

// Adds the force t (N) of one face to the lower cell and takes it from the upper one.
inline void add_face(int i, int j, int k, int in, int jn, int kn, double transported,
                     double volumeofpair) {
    const double viscosity = 0.5 * (eddyvisc[i][j][k] + eddyvisc[in][jn][kn]);
    const double force = transported * viscosity / volumeofpair;
    source[i][j][k] += force;
    source[in][jn][kn] -= force;
}

// Horizontal components u and v (c = 0 or 1): faces i, j and k.
void horizontal_component(int c) {
    double*** velocity[3] = {xvel, yvel, zvel};

    // i-faces i|i+1.
    for (int i = 2; i <= xnumber - 1; i++) {
        for (int j = 2; j <= ynumber; j++) {
            for (int k = 2; k <= znumber; k++) {
                const double area = areai[i][j][k];
                const double* normal = normi[i][j];
                const double sidej =
                    normj[i][j][c] * areaj[i][j][k] + normj[i + 1][j][c] * areaj[i + 1][j][k];
                const double sidek =
                    areak[i][j][k] * normk[i][j][k][c] + areak[i + 1][j][k] * normk[i + 1][j][k][c];
                auto gauss = [&](double*** phi) {
                    return 0.125 * ((phi[i + 1][j + 1][k] + phi[i][j + 1][k] -
                                     phi[i + 1][j - 1][k] - phi[i][j - 1][k]) *
                                        sidej +
                                    (phi[i + 1][j][k + 1] + phi[i][j][k + 1] -
                                     phi[i + 1][j][k - 1] - phi[i][j][k - 1]) *
                                        sidek) +
                           (phi[i + 1][j][k] - phi[i][j][k]) * normal[c] * area;
                };
                const double transported =
                    area * (gauss(velocity[0]) * normal[0] + gauss(velocity[1]) * normal[1]);
                const double pair =
                    planarea[i][j] * halfdz[i][j][k] + planarea[i + 1][j] * halfdz[i + 1][j][k];
                add_face(i, j, k, i + 1, j, k, transported, pair);
            }
        }
    }

    // j-faces j|j+1.
    for (int i = 2; i <= xnumber; i++) {
        for (int j = 2; j <= ynumber - 1; j++) {
            for (int k = 2; k <= znumber; k++) {
                const double area = areaj[i][j][k];
                const double* normal = normj[i][j];
                const double sidei =
                    normi[i][j][c] * areai[i][j][k] + normi[i][j + 1][c] * areai[i][j + 1][k];
                const double sidek =
                    areak[i][j][k] * normk[i][j][k][c] + areak[i][j + 1][k] * normk[i][j + 1][k][c];
                auto gauss = [&](double*** phi) {
                    return 0.125 * ((phi[i + 1][j + 1][k] + phi[i + 1][j][k] -
                                     phi[i - 1][j + 1][k] - phi[i - 1][j][k]) *
                                        sidei +
                                    (phi[i][j + 1][k + 1] + phi[i][j][k + 1] -
                                     phi[i][j + 1][k - 1] - phi[i][j][k - 1]) *
                                        sidek) +
                           (phi[i][j + 1][k] - phi[i][j][k]) * normal[c] * area;
                };
                const double transported =
                    area * (gauss(velocity[0]) * normal[0] + gauss(velocity[1]) * normal[1]);
                const double pair =
                    planarea[i][j] * halfdz[i][j][k] + planarea[i][j + 1] * halfdz[i][j + 1][k];
                add_face(i, j, k, i, j + 1, k, transported, pair);
            }
        }
    }

    // k-faces k|k+1.
    for (int i = 2; i <= xnumber; i++) {
        for (int j = 2; j <= ynumber; j++) {
            for (int k = 2; k <= znumber - 1; k++) {
                const double area = areak[i][j][k];
                const double* normal = normk[i][j][k];
                auto gauss = [&](double*** phi) {
                    return 0.25 * normj[i][j][c] *
                               (phi[i][j + 1][k + 1] + phi[i][j + 1][k] - phi[i][j - 1][k + 1] -
                                phi[i][j - 1][k]) *
                               areaj[i][j][k] +
                           0.25 * normi[i][j][c] *
                               (phi[i + 1][j][k + 1] + phi[i + 1][j][k] - phi[i - 1][j][k + 1] -
                                phi[i - 1][j][k]) *
                               areai[i][j][k] +
                           (phi[i][j][k + 1] - phi[i][j][k]) * area * normal[c];
                };
                const double transported =
                    area * (gauss(velocity[0]) * normal[0] + gauss(velocity[1]) * normal[1]) +
                    gauss(velocity[2]) * planarea[i][j];
                const double pair = planarea[i][j] * (halfdz[i][j][k] + halfdz[i][j][k + 1]);
                add_face(i, j, k, i, j, k + 1, transported, pair);
            }
        }
    }
}

// Vertical component w: the faces carry the vertical derivatives of u and v.
void vertical_component() {
    // i-faces i|i+1.
    for (int i = 2; i <= xnumber - 1; i++) {
        for (int j = 2; j <= ynumber; j++) {
            for (int k = 2; k <= znumber; k++) {
                auto rise = [&](double*** phi) {
                    return phi[i + 1][j][k + 1] + phi[i][j][k + 1] - phi[i + 1][j][k - 1] -
                           phi[i][j][k - 1];
                };
                const double transported =
                    0.25 * planarea[i][j] * areai[i][j][k] *
                    (rise(xvel) * normi[i][j][0] + rise(yvel) * normi[i][j][1]);
                const double pair =
                    planarea[i][j] * halfdz[i][j][k] + planarea[i + 1][j] * halfdz[i + 1][j][k];
                add_face(i, j, k, i + 1, j, k, transported, pair);
            }
        }
    }
    // j-faces j|j+1.
    for (int i = 2; i <= xnumber; i++) {
        for (int j = 2; j <= ynumber - 1; j++) {
            for (int k = 2; k <= znumber; k++) {
                auto rise = [&](double*** phi) {
                    return phi[i][j + 1][k + 1] + phi[i][j][k + 1] - phi[i][j + 1][k - 1] -
                           phi[i][j][k - 1];
                };
                const double transported =
                    0.25 * planarea[i][j] * areaj[i][j][k] *
                    (rise(xvel) * normj[i][j][0] + rise(yvel) * normj[i][j][1]);
                const double pair =
                    planarea[i][j] * halfdz[i][j][k] + planarea[i][j + 1] * halfdz[i][j + 1][k];
                add_face(i, j, k, i, j + 1, k, transported, pair);
            }
        }
    }
    // k-faces k|k+1.
    for (int i = 2; i <= xnumber; i++) {
        for (int j = 2; j <= ynumber; j++) {
            for (int k = 2; k <= znumber - 1; k++) {
                const double* normal = normk[i][j][k];
                const double transported =
                    planarea[i][j] * (((xvel[i][j][k + 1] - xvel[i][j][k]) * normal[0] +
                                       (yvel[i][j][k + 1] - yvel[i][j][k]) * normal[1]) *
                                          areak[i][j][k] +
                                      (zvel[i][j][k + 1] - zvel[i][j][k]) * planarea[i][j]);
                const double pair = planarea[i][j] * (halfdz[i][j][k] + halfdz[i][j][k + 1]);
                add_face(i, j, k, i, j, k + 1, transported, pair);
            }
        }
    }
}

} // namespace

void crossdiff() {
    if (equation == EQ_U || equation == EQ_V) {
        horizontal_component(equation - EQ_U);
    } else if (equation == EQ_W) {
        vertical_component();
    }
}
