/*
 * Sets up manufactured-solution problems for the sediment solvers. A test builds a channel, fills
 * the global coefficient arrays of one size with cell-varying 7- or 13-point upwind coefficients,
 * then calls manufacture_sediment_source. That call makes manufactured_conc satisfy the discrete
 * equations exactly. After a solver runs from start_conc, max_conc_error measures how far conc
 * strays from it. The coefficients must be filled before the source is manufactured, because the
 * residual reads them.
 */
#include "sediment_problems.h"

#include "common/arrays.h"
#include "common/control.h"
#include "common/grid.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

bool build_sediment_channel(Channel channel) {
    if (!build_channel(channel)) {
        return false;
    }
    // Ghosts (0 and n+1) are included, so every cell and column the solver might touch is active
    // and wet.
    for (int i = 0; i <= xnumber + 1; i++) {
        for (int j = 0; j <= ynumber + 1; j++) {
            columnflag[i][j] = 1;
            for (int k = 0; k <= znumber + 1; k++) {
                celltype[i][j][k] = 1;
            }
        }
    }
    return true;
}

bool build_sediment_box(int nx, int ny, int nz, std::function<void()> parameters) {
    Channel channel = straight_channel();
    channel.xnumber = nx;
    channel.ynumber = ny;
    channel.znumber = nz;
    channel.parameters = std::move(parameters);
    return build_sediment_channel(channel);
}

double manufactured_conc(int i, int j, int k) {
    return 1.0e-3 *
           (1.2 + std::sin(0.5 * i + 0.2) * std::cos(0.4 * j - 0.3) + 0.3 * std::exp(-0.4 * k));
}

namespace {
// Cell arrays span 0..n+1 along each axis; for example nx = ny = nz = 3 gives 5 * 5 * 5 = 125
// values, which clear treats as one contiguous block starting at a[0][0].
std::size_t cells() {
    return static_cast<std::size_t>(xnumber + 2) * (ynumber + 2) * (znumber + 2);
}

void clear(double*** a) {
    if (a != nullptr) {
        std::fill(a[0][0], a[0][0] + cells(), 0.0);
    }
}

// A positive factor that varies from cell to cell (1 to 1.4).
double varying(int i, int j, int k, int salt) {
    // With non-negative indices the remainder lies in 0..4, giving 1.0 to 1.4; for i = j = k = 2
    // the sum is 30, so salt 0 gives 1.0 and salt 1 gives 1.1. Distinct salts keep the
    // coefficients of one cell from coinciding.
    return 1.0 + 0.1 * ((3 * i + 5 * j + 7 * k + salt) % 5);
}

// Upwind convection with diffusion through one face: the coefficient of the upstream
// neighbour carries the flux.
void face_pair(double conductance, double flux, double& lower, double& upper) {
    // For example, conductance 1e-3 and flux 2e-3 give lower = 3e-3 and upper = 1e-3.
    lower = conductance + std::max(flux, 0.0);
    upper = conductance + std::max(-flux, 0.0);
}
} // namespace

void fill_settling(int n, double pecleti, double pecletj, double settling, double storage) {
    // Everything is zeroed first, so far-neighbour terms and other sizes' coefficients left from
    // earlier calls do not enter the residual.
    for (double*** a : {ae, aw, as, an, aee, aww, ass, ann, source}) {
        clear(a);
    }
    for (int m = 0; m <= nsizes; m++) {
        for (double**** a : {atsed, absed, apsed, attsed, abbsed}) {
            if (a != nullptr) {
                clear(a[m]);
            }
        }
    }
    // Only interior cells get coefficients; ghost rows stay zero.
    for (int i = 2; i <= xnumber; i++) {
        for (int j = 2; j <= ynumber; j++) {
            for (int k = 2; k <= znumber; k++) {
                const double diffusion = 1.0e-3 * varying(i, j, k, 0);
                // ae multiplies the i-1 neighbour in the residual, so a positive pecleti makes i-1
                // upstream.
                face_pair(diffusion, pecleti * diffusion, ae[i][j][k], aw[i][j][k]);
                face_pair(diffusion * varying(i, j, k, 1), pecletj * diffusion, as[i][j][k],
                          an[i][j][k]);
                // Settling: the flux points downwards, the cell above is upstream.
                face_pair(diffusion * varying(i, j, k, 2), -settling * diffusion, absed[n][i][j][k],
                          atsed[n][i][j][k]);
                // With storage 0 the diagonal equals the neighbour sum exactly, which leaves the
                // system only weakly diagonally dominant.
                apsed[n][i][j][k] = ae[i][j][k] + aw[i][j][k] + as[i][j][k] + an[i][j][k] +
                                    absed[n][i][j][k] + atsed[n][i][j][k] +
                                    storage * diffusion * varying(i, j, k, 3);
            }
        }
    }
}

void fill_settling13(int n, double pecleti, double pecletj, double settling, double storage,
                     double far) {
    fill_settling(n, pecleti, pecletj, settling, storage);
    for (int i = 2; i <= xnumber; i++) {
        for (int j = 2; j <= ynumber; j++) {
            for (int k = 2; k <= znumber; k++) {
                const double base = far * 1.0e-3;
                aee[i][j][k] = base * varying(i, j, k, 4);
                aww[i][j][k] = base * varying(i, j, k, 5);
                ass[i][j][k] = base * varying(i, j, k, 6);
                ann[i][j][k] = base * varying(i, j, k, 7);
                abbsed[n][i][j][k] = base * varying(i, j, k, 8);
                attsed[n][i][j][k] = base * varying(i, j, k, 9);
                // Adding the far couplings keeps apsed equal to the full neighbour sum plus
                // storage.
                apsed[n][i][j][k] += aee[i][j][k] + aww[i][j][k] + ass[i][j][k] + ann[i][j][k] +
                                     abbsed[n][i][j][k] + attsed[n][i][j][k];
            }
        }
    }
}

double linked_conc(int n, int i, int j, int k, int di, int dj, int dk, bool links, bool thirteen) {
    double*** c = conc[n];
    // Without links the offset is taken by index, so boundary cells read ghost values.
    if (!links) {
        return c[i + di][j + dj][k + dk];
    }
    // A zero first entry in these rows means the cell or side has no link.
    const int* seam = Pi1MB[i][j];
    const int* behind = Pi1MB[i - 1][j];
    const int* right = Pj1MB[i];
    const int* left = Pj2MB[i];
    // The 13-point form: the cell after a seam cell takes i-2 from that seam's side cell, and a
    // seam cell right after another takes its neighbours by index.
    const bool afterseam = thirteen && behind[0] != 0;
    // In the 13-point form, a cell that follows a seam cell takes its i-1 neighbour by index.
    if (di == -1 && seam[0] != 0 && !afterseam) {
        return c[seam[0]][seam[1]][k];
    }
    if (di == -2 && afterseam) {
        return c[behind[0]][behind[1]][k];
    }
    // Outside that case, i-2 of a seam cell comes from (e0, e2) rather than (e0, e1).
    if (di == -2 && seam[0] != 0) {
        return c[seam[0]][seam[2]][k];
    }
    if (right[0] != 0) {
        if (j == 2 && dj == -1) {
            return c[right[0]][right[1]][k];
        }
        if (j == 2 && dj == -2) {
            // j-2 is the cell behind the right seam partner, one step further in i.
            return c[right[0] + 1][right[1]][k];
        }
        if (thirteen && j == 3 && dj == -2) {
            return c[right[0]][right[1]][k];
        }
    }
    if (left[0] != 0) {
        if (j == ynumber && dj == 1) {
            return c[left[0]][left[1]][k];
        }
        if (j == ynumber && dj == 2) {
            return c[left[0] + 1][left[1]][k];
        }
        if (thirteen && j == ynumber - 1 && dj == 2) {
            return c[left[0]][left[1]][k];
        }
    }
    // Offsets that no link redirects fall back to plain indexing.
    return c[i + di][j + dj][k + dk];
}

double sediment_residual(int n, int i, int j, int k, bool thirteen, bool links) {
    auto nb = [&](int di, int dj, int dk) {
        return linked_conc(n, i, j, k, di, dj, dk, links, thirteen);
    };
    double sum = ae[i][j][k] * nb(-1, 0, 0) + aw[i][j][k] * nb(1, 0, 0) +
                 as[i][j][k] * nb(0, -1, 0) + an[i][j][k] * nb(0, 1, 0) +
                 absed[n][i][j][k] * nb(0, 0, -1) + atsed[n][i][j][k] * nb(0, 0, 1);
    if (thirteen) {
        sum += aee[i][j][k] * nb(-2, 0, 0) + aww[i][j][k] * nb(2, 0, 0) +
               ass[i][j][k] * nb(0, -2, 0) + ann[i][j][k] * nb(0, 2, 0) +
               abbsed[n][i][j][k] * nb(0, 0, -2) + attsed[n][i][j][k] * nb(0, 0, 2);
    }
    return sum + source[i][j][k] - apsed[n][i][j][k] * conc[n][i][j][k];
}

namespace {
void fill_conc(int n, double (*value)(int, int, int)) {
    // conc spans 0..n+2 along each axis, one more than the cell arrays, and every value of it is
    // set.
    for (int i = 0; i <= xnumber + 2; i++) {
        for (int j = 0; j <= ynumber + 2; j++) {
            for (int k = 0; k <= znumber + 2; k++) {
                conc[n][i][j][k] = value(i, j, k);
            }
        }
    }
}
} // namespace

void manufacture_sediment_source(int n, int kfirst, bool thirteen, bool links) {
    fill_conc(n, manufactured_conc);
    for (int i = 2; i <= xnumber; i++) {
        for (int j = 2; j <= ynumber; j++) {
            for (int k = kfirst; k <= znumber; k++) {
                // The residual adds source, so it is cleared first. If the residual is then r,
                // setting source = -r makes the new residual r - r = 0 at the manufactured field.
                source[i][j][k] = 0.0;
                source[i][j][k] = -sediment_residual(n, i, j, k, thirteen, links);
            }
        }
    }
}

// Cells outside the solved range keep exact values and act as fixed boundary data.
void start_conc(int n, int kfirst, double start) {
    fill_conc(n, manufactured_conc);
    for (int i = 2; i <= xnumber; i++) {
        for (int j = 2; j <= ynumber; j++) {
            for (int k = kfirst; k <= znumber; k++) {
                conc[n][i][j][k] = start;
            }
        }
    }
}

// Unsolved cells hold u exactly, so the whole error comes from the solved cells.
double max_conc_error(int n) {
    double largest = 0.0;
    for (int i = 0; i <= xnumber + 2; i++) {
        for (int j = 0; j <= ynumber + 2; j++) {
            for (int k = 0; k <= znumber + 2; k++) {
                largest =
                    std::max(largest, std::fabs(conc[n][i][j][k] - manufactured_conc(i, j, k)));
            }
        }
    }
    return largest;
}

std::vector<double> conc_copy(int n) {
    // The extent matches fill_conc; for example n = 3 along each axis gives 6 * 6 * 6 = 216
    // values.
    const std::size_t count = static_cast<std::size_t>(xnumber + 3) * (ynumber + 3) * (znumber + 3);
    return std::vector<double>(conc[n][0][0], conc[n][0][0] + count);
}
