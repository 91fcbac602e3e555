/*
 * Sets up linear test problems on the shared global coefficient arrays (ae, aw, as, an, ab, at,
 * the second-neighbour arrays, wap, source) and on the field f for a box of cells built by the
 * fixture. A test calls build_box first, then fill_diffusion or fill_upwind13, then
 * manufacture_source, which computes source from the manufactured field so that this field solves
 * every interior row. start_field then resets the interior to a start value while keeping the
 * manufactured values outside it. The remaining helpers measure the error, snapshot f, check that
 * only interior cells changed and copy a solver mode into the control globals.
 */
#include "solver_problems.h"

#include "common/arrays.h"
#include "common/control.h"
#include "common/equation.h"
#include "common/grid.h"
#include "support/fixture.h"

#include <algorithm>
#include <cmath>
#include <vector>

// Starts from the fixture's straight channel and overrides only the cell counts and the parameter
// callback. The result is that of build_channel.
bool build_box(int nx, int ny, int nz, std::function<void()> parameters) {
    Channel channel = straight_channel();
    channel.xnumber = nx;
    channel.ynumber = ny;
    channel.znumber = nz;
    channel.parameters = std::move(parameters);
    return build_channel(channel);
}

double manufactured(int i, int j, int k) {
    // Of order 1 over the test boxes; at (0, 0, 0) it is sin(0.1) cos(-0.2) + 0.3, about 0.398.
    return std::sin(0.4 * i + 0.1) * std::cos(0.3 * j - 0.2) + 0.05 * k * k - 0.2 * k + 0.3;
}

namespace {
void clear_coefficients() {
    double*** sets[] = {ae, aw, as, an, ab, at, wap, source};
    for (double*** a : sets) {
        // Treats each array as one contiguous block of (xnumber + 2)(ynumber + 2)(znumber + 2)
        // doubles starting at a[0][0].
        std::fill(a[0][0], a[0][0] + (xnumber + 2) * (ynumber + 2) * (znumber + 2), 0.0);
    }
    double*** seconds[] = {aee, aww, ass, ann, abb, att};
    for (double*** a : seconds) {
        // Second-neighbour arrays may be null and are then skipped.
        if (a != nullptr) {
            std::fill(a[0][0], a[0][0] + (xnumber + 2) * (ynumber + 2) * (znumber + 2), 0.0);
        }
    }
}

// A positive coefficient that varies from cell to cell (1 to 1.4).
double varying(int i, int j, int k, int salt) {
    // The salt shifts the pattern, so the six neighbours of a cell differ; at i = j = k = 2, (30 +
    // salt) % 5 gives 1.0 for salt 0 and 1.1 for salt 1.
    return 1.0 + 0.1 * ((3 * i + 5 * j + 7 * k + salt) % 5);
}
} // namespace

void fill_diffusion(double extra) {
    clear_coefficients();
    for (int i = 2; i <= xnumber; i++) {
        for (int j = 2; j <= ynumber; j++) {
            for (int k = 2; k <= znumber; k++) {
                ae[i][j][k] = varying(i, j, k, 0);
                aw[i][j][k] = varying(i, j, k, 1);
                as[i][j][k] = varying(i, j, k, 2);
                an[i][j][k] = varying(i, j, k, 3);
                ab[i][j][k] = varying(i, j, k, 4);
                at[i][j][k] = varying(i, j, k, 5);
                // With extra 0 the diagonal equals the neighbour sum, so only the boundary values
                // fix the solution.
                wap[i][j][k] = ae[i][j][k] + aw[i][j][k] + as[i][j][k] + an[i][j][k] + ab[i][j][k] +
                               at[i][j][k] + extra;
            }
        }
    }
}

void fill_upwind13(double pecleti, double pecletj, double peclet_k) {
    clear_coefficients();
    // Second-order upwind face value 1.5 f_U - 0.5 f_UU: per unit conductance the upstream
    // neighbour takes 1 + 2 Pe, the downstream one 1, the second upstream one -0.5 Pe.
    struct Direction {
        double peclet;
        double*** lower;
        double*** upper;
        double*** lower2;
        double*** upper2;
    };
    const Direction directions[] = {
        {pecleti, ae, aw, aee, aww}, {pecletj, as, an, ass, ann}, {peclet_k, ab, at, abb, att}};
    for (int i = 2; i <= xnumber; i++) {
        for (int j = 2; j <= ynumber; j++) {
            for (int k = 2; k <= znumber; k++) {
                double sum = 0.0;
                for (const Direction& d : directions) {
                    const double pe = std::fabs(d.peclet);
                    // A non-negative Peclet number makes the lower side (ae, as, ab) upstream; a
                    // negative one swaps the roles.
                    double*** upstream = d.peclet >= 0.0 ? d.lower : d.upper;
                    double*** downstream = d.peclet >= 0.0 ? d.upper : d.lower;
                    double*** upstream2 = d.peclet >= 0.0 ? d.lower2 : d.upper2;
                    upstream[i][j][k] = 1.0 + 2.0 * pe;
                    downstream[i][j][k] = 1.0;
                    upstream2[i][j][k] = -0.5 * pe;
                    // (1 + 2 pe) + 1 - 0.5 pe per direction, so wap is the row sum of the twelve
                    // coefficients; for pe = 2 that is 5 + 1 - 1 = 5.
                    sum += 2.0 + 1.5 * pe;
                }
                wap[i][j][k] = sum;
            }
        }
    }
}

void scribble_second_neighbours() {
    double*** seconds[] = {aee, aww, ass, ann, abb, att};
    for (double*** a : seconds) {
        // Fills all six arrays without a null check, so the 13-point arrays must be allocated.
        std::fill(a[0][0], a[0][0] + (xnumber + 2) * (ynumber + 2) * (znumber + 2), 0.37);
    }
}

// A zero first entry in Pi1MB, Pj1MB or Pj2MB means no link. Through an i-link, the -2 neighbour
// comes from the link of cross-section i-1, and the -1 and -2 neighbours come from this section's
// link when i-1 has none. The j-links replace the neighbours past the j = 2 and j = ynumber edges.
// Offsets along k always read plainly.
double linked_value(double*** field, int i, int j, int k, int di, int dj, int dk, bool links) {
    if (links && di < 0) {
        const int* seam = Pi1MB[i][j];
        const int* behind = Pi1MB[i - 1][j];
        if (di == -2 && behind[0] != 0) {
            return field[behind[0]][behind[1]][k];
        }
        if (behind[0] == 0 && seam[0] != 0) {
            return di == -1 ? field[seam[0]][seam[1]][k] : field[seam[0]][seam[2]][k];
        }
    }
    if (links && dj < 0 && Pj1MB[i][0] != 0) {
        const int s = Pj1MB[i][0];
        const int q = Pj1MB[i][1];
        if (j == 2) {
            return dj == -1 ? field[s][q][k] : field[s + 1][q][k];
        }
        if (j == 3 && dj == -2) {
            return field[s][q][k];
        }
    }
    if (links && dj > 0 && Pj2MB[i][0] != 0) {
        const int s = Pj2MB[i][0];
        const int q = Pj2MB[i][1];
        if (j == ynumber) {
            return dj == 1 ? field[s][q][k] : field[s + 1][q][k];
        }
        if (j == ynumber - 1 && dj == 2) {
            return field[s][q][k];
        }
    }
    return field[i + di][j + dj][k + dk];
}

double cell_residual(double*** field, int i, int j, int k, bool thirteen, bool links) {
    // ae pairs with the i-1 neighbour and aw with i+1, and likewise s/n and b/t.
    double sum = ae[i][j][k] * linked_value(field, i, j, k, -1, 0, 0, links) +
                 aw[i][j][k] * linked_value(field, i, j, k, 1, 0, 0, links) +
                 as[i][j][k] * linked_value(field, i, j, k, 0, -1, 0, links) +
                 an[i][j][k] * linked_value(field, i, j, k, 0, 1, 0, links) +
                 ab[i][j][k] * field[i][j][k - 1] + at[i][j][k] * field[i][j][k + 1];
    // Second neighbours are read only for the 13-point case, so values left in those arrays do not
    // enter a 7-point residual.
    if (thirteen) {
        sum += aee[i][j][k] * linked_value(field, i, j, k, -2, 0, 0, links) +
               aww[i][j][k] * linked_value(field, i, j, k, 2, 0, 0, links) +
               ass[i][j][k] * linked_value(field, i, j, k, 0, -2, 0, links) +
               ann[i][j][k] * linked_value(field, i, j, k, 0, 2, 0, links) +
               abb[i][j][k] * field[i][j][k - 2] + att[i][j][k] * field[i][j][k + 2];
    }
    return sum + source[i][j][k] - wap[i][j][k] * field[i][j][k];
}

void manufacture_source(bool thirteen, bool links) {
    // u on every cell, ghost layers included, in f; then source = -(residual with source 0).
    start_field(0.0);
    for (int i = 2; i <= xnumber; i++) {
        for (int j = 2; j <= ynumber; j++) {
            for (int k = 2; k <= znumber; k++) {
                f[i][j][k] = manufactured(i, j, k);
            }
        }
    }
    for (int i = 2; i <= xnumber; i++) {
        for (int j = 2; j <= ynumber; j++) {
            for (int k = 2; k <= znumber; k++) {
                // Zeroed first because cell_residual adds the current source; the result is wap u
                // minus the neighbour sum.
                source[i][j][k] = 0.0;
                source[i][j][k] = -cell_residual(f, i, j, k, thirteen, links);
            }
        }
    }
}

bool interior_cell(int i, int j, int k) {
    return i >= 2 && i <= xnumber && j >= 2 && j <= ynumber && k >= 2 && k <= znumber;
}

void start_field(double start) {
    for (int i = 0; i <= xnumber + 2; i++) {
        for (int j = 0; j <= ynumber + 2; j++) {
            for (int k = 0; k <= znumber + 2; k++) {
                // Indices 0, 1 and n+1, n+2 keep u, so the rows next to the edges see the exact
                // boundary values.
                f[i][j][k] = interior_cell(i, j, k) ? start : manufactured(i, j, k);
            }
        }
    }
}

void store_apinv() {
    for (int i = 2; i <= xnumber; i++) {
        for (int j = 2; j <= ynumber; j++) {
            for (int k = 2; k <= znumber; k++) {
                // Needs wap non-zero in every interior cell.
                apinv[i][j][k] = 1.0 / wap[i][j][k];
            }
        }
    }
}

double max_error() {
    double largest = 0.0;
    for (int i = 2; i <= xnumber; i++) {
        for (int j = 2; j <= ynumber; j++) {
            for (int k = 2; k <= znumber; k++) {
                largest = std::max(largest, std::fabs(f[i][j][k] - manufactured(i, j, k)));
            }
        }
    }
    return largest;
}

std::vector<double> field_copy() {
    // f spans indices 0..n+2 on each axis, n+3 values, stored contiguously from f[0][0].
    const std::size_t count = static_cast<std::size_t>(xnumber + 3) * (ynumber + 3) * (znumber + 3);
    return std::vector<double>(f[0][0], f[0][0] + count);
}

::testing::AssertionResult only_interior_changed(const std::vector<double>& before) {
    const std::vector<double> after = field_copy();
    std::size_t n = 0;
    for (int i = 0; i <= xnumber + 2; i++) {
        for (int j = 0; j <= ynumber + 2; j++) {
            // n advances with k fastest, in the storage order of field_copy.
            for (int k = 0; k <= znumber + 2; k++, n++) {
                // Compared exactly: a cell that was only read keeps its bits.
                if (!interior_cell(i, j, k) && after[n] != before[n]) {
                    return ::testing::AssertionFailure()
                           << "f(" << i << ", " << j << ", " << k << ") changed from " << before[n]
                           << " to " << after[n];
                }
            }
        }
    }
    return ::testing::AssertionSuccess();
}

void set_mode(const SolverMode& mode) {
    // Writes the control globals, which keep these values after the test.
    NumChunks = mode.numchunks;
    F164switch = mode.f164;
    F43switch = mode.f43;
    MBNo = mode.mbno;
}

std::string mode_name(const ::testing::TestParamInfo<SolverMode>& info) {
    return info.param.name;
}
