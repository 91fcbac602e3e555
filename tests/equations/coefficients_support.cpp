/*
 * Supports the coefficient-assembly tests through the shared grid globals: it builds a box
 * channel, fills the face fluxes and diffusivities with uniform values, and reads back the twelve
 * neighbour coefficient arrays. A test builds with build_for_assembly, sets fields, lets the
 * scheme assemble, then checks one row with row_balance or linked_row_balance against a field phi,
 * or compares snapshots taken before and after. Cell centres average plan corners from corners_of,
 * which follows the Pi1MB block links at seam cells. Every helper indexes the global arrays, so
 * build_channel must have succeeded first.
 */
#include "coefficients_support.h"

#include "common/arrays.h"
#include "common/control.h"
#include "common/equation.h"
#include "common/grid.h"

#include <algorithm>
#include <cmath>
#include <sstream>

namespace schemetest {

Channel box_channel(int xpoints, int ypoints, int zpoints) {
    Channel channel = straight_channel();
    channel.xnumber = xpoints;
    channel.ynumber = ypoints;
    channel.znumber = zpoints;
    // A count of points gives one fewer cell, so xpoints = 5 gives a length of 4 m.
    channel.length = BOX_DX * (xpoints - 1);
    channel.width = BOX_DY * (ypoints - 1);
    channel.depth = BOX_DZ * (zpoints - 1);
    return channel;
}

bool build_for_assembly(Channel channel, bool secondorder) {
    if (secondorder) {
        // The existing parameters callback is kept and run first, so scheme[EQ_U] = 1 is set after
        // it and cannot be undone by it.
        auto earlier = channel.parameters;
        channel.parameters = [earlier] {
            if (earlier) {
                earlier();
            }
            scheme[EQ_U] = 1;
        };
    }
    if (!build_channel(channel)) {
        return false;
    }
    // Runs after the build, so it overwrites whatever the build left in aspectflag.
    set_ordinary_columns();
    equation = EQ_U;
    return true;
}

double*** neighbour_array(int n) {
    // Built from the current global pointers on each call, so unallocated second-neighbour arrays
    // come back null; n must be 0 to 11, as nothing checks it.
    double*** arrays[NEIGHBOUR_ARRAYS] = {ae, aw, as, an, ab, at, aee, aww, ass, ann, abb, att};
    return arrays[n];
}

const char* neighbour_name(int n) {
    static const char* names[NEIGHBOUR_ARRAYS] = {"ae",  "aw",  "as",  "an",  "ab",  "at",
                                                  "aee", "aww", "ass", "ann", "abb", "att"};
    return names[n];
}

void fill_cells(double*** array, double value) {
    // Runs from 0 to n + 1 in each direction, so the ghost layers are filled as well.
    for (int i = 0; i <= xnumber + 1; i++) {
        for (int j = 0; j <= ynumber + 1; j++) {
            for (int k = 0; k <= znumber + 1; k++) {
                array[i][j][k] = value;
            }
        }
    }
}

void set_uniform_flux(double flux1, double flux2, double flux3) {
    fill_cells(flow1, flux1);
    fill_cells(flow2, flux2);
    fill_cells(flow3, flux3);
}

void set_uniform_diffusivity(double gamma) {
    fill_cells(eddyvisc, gamma);
    fill_cells(vertvisc, gamma);
}

void set_ordinary_columns() {
    for (int i = 0; i <= xnumber + 1; i++) {
        for (int j = 0; j <= ynumber + 1; j++) {
            aspectflag[i][j] = 1;
        }
    }
}

namespace {

// The four plan corners (i, j) of the columns of cell (i, j): its own points on lines i-1 and
// i, or for a seam cell the two points of the side it is joined to in place of line i-1.
struct Corners {
    int i[4];
    int j[4];
};

Corners corners_of(int i, int j) {
    // With no Pi1MB no cell is linked. Entry 0 is a column index on the joined side and entry 1
    // picks that side's line.
    const int linked = Pi1MB != nullptr ? Pi1MB[i][j][0] : 0;
    if (linked != 0) {
        // Example: Pi1MB[i][j] = {7, 2} gives the corners (i, j-1), (i, j), (6, 1) and (7, 1).
        const int line = Pi1MB[i][j][1] == 2 ? 1 : ynumber;
        return {{i, i, linked - 1, linked}, {j - 1, j, line, line}};
    }
    // Example: cell (3, 4) has the corners (2, 3), (3, 3), (2, 4) and (3, 4).
    return {{i - 1, i, i - 1, i}, {j - 1, j - 1, j, j}};
}

double plan_mean(double** coordinate, int i, int j) {
    const Corners c = corners_of(i, j);
    double sum = 0.0;
    for (int n = 0; n < 4; n++) {
        sum += coordinate[c.i[n]][c.j[n]];
    }
    return 0.25 * sum;
}

} // namespace

double centre_x(int i, int j, int) {
    return plan_mean(xc, i, j);
}
double centre_y(int i, int j, int) {
    return plan_mean(yc, i, j);
}

double centre_z(int i, int j, int k) {
    const Corners c = corners_of(i, j);
    double sum = 0.0;
    for (int n = 0; n < 4; n++) {
        // Each plan corner adds its height on level k-1 and on level k, which makes eight values
        // in all.
        sum += zc[c.i[n]][c.j[n]][k - 1] + zc[c.i[n]][c.j[n]][k];
    }
    return sum / 8.0;
}

double row_balance(int i, int j, int k, const std::function<double(int, int, int)>& phi) {
    // Each term is a difference from the centre, so a constant phi gives zero whatever the
    // coefficients. As written, ae pairs with i-1 and aw with i+1.
    const double centre = phi(i, j, k);
    double sum =
        ae[i][j][k] * (phi(i - 1, j, k) - centre) + aw[i][j][k] * (phi(i + 1, j, k) - centre) +
        as[i][j][k] * (phi(i, j - 1, k) - centre) + an[i][j][k] * (phi(i, j + 1, k) - centre) +
        ab[i][j][k] * (phi(i, j, k - 1) - centre) + at[i][j][k] * (phi(i, j, k + 1) - centre);
    if (aee != nullptr) {
        // Second neighbours beyond the grid have zero coefficients; skip them so that phi is
        // never asked for a cell outside the arrays.
        auto term = [&](double*** a, int ii, int jj, int kk) {
            const double coefficient = a[i][j][k];
            if (coefficient == 0.0) {
                return 0.0;
            }
            return coefficient * (phi(ii, jj, kk) - centre);
        };
        sum += term(aee, i - 2, j, k) + term(aww, i + 2, j, k) + term(ass, i, j - 2, k) +
               term(ann, i, j + 2, k) + term(abb, i, j, k - 2) + term(att, i, j, k + 2);
    }
    return sum;
}

double linked_row_balance(int i, int j, int k, const std::function<double(int, int, int)>& phi) {
    const double centre = phi(i, j, k);
    auto term = [&](double*** a, int ii, int jj) {
        const double coefficient = a[i][j][k];
        return coefficient == 0.0 ? 0.0 : coefficient * (phi(ii, jj, k) - centre);
    };
    const bool thirteen = aee != nullptr;
    const int* seam = Pi1MB[i][j];
    const int* before = Pi1MB[i - 1][j];
    const int* right = Pj1MB[i];
    const int* left = Pj2MB[i];
    // i-1 and i-2
    int im1 = i - 1, jm1 = j, im2 = i - 2, jm2 = j;
    // If the previous cell is a seam cell, only i-2 crosses the link, since i-1 is still in this
    // block. If this cell is the seam, both neighbours come from its link entries.
    if (thirteen && before[0] != 0) {
        im2 = before[0];
        jm2 = before[1];
    } else if (seam[0] != 0) {
        im1 = seam[0];
        jm1 = seam[1];
        im2 = seam[0];
        jm2 = seam[2];
    }
    // j-1 and j-2, j+1 and j+2
    int sm1i = i, sm1j = j - 1, sm2i = i, sm2j = j - 2;
    // At j = 2 the j-1 neighbour lies across the Pj1MB link, and j-2 is one column further along
    // the linked side. At j = 3 only j-2 crosses.
    if (right[0] != 0 && j == 2) {
        sm1i = right[0];
        sm1j = right[1];
        sm2i = right[0] + 1;
        sm2j = right[1];
    } else if (thirteen && right[0] != 0 && j == 3) {
        sm2i = right[0];
        sm2j = right[1];
    }
    int np1i = i, np1j = j + 1, np2i = i, np2j = j + 2;
    if (left[0] != 0 && j == ynumber) {
        np1i = left[0];
        np1j = left[1];
        np2i = left[0] + 1;
        np2j = left[1];
    } else if (thirteen && left[0] != 0 && j == ynumber - 1) {
        np2i = left[0];
        np2j = left[1];
    }
    double sum = term(ae, im1, jm1) + term(aw, i + 1, j) + term(as, sm1i, sm1j) +
                 term(an, np1i, np1j) + ab[i][j][k] * (phi(i, j, k - 1) - centre) +
                 at[i][j][k] * (phi(i, j, k + 1) - centre);
    if (thirteen) {
        sum += term(aee, im2, jm2) + term(aww, i + 2, j) + term(ass, sm2i, sm2j) +
               term(ann, np2i, np2j);
        // A zero vertical coefficient is skipped, so phi is never asked for k-2 or k+2 beyond the
        // grid.
        if (abb[i][j][k] != 0.0) {
            sum += abb[i][j][k] * (phi(i, j, k - 2) - centre);
        }
        if (att[i][j][k] != 0.0) {
            sum += att[i][j][k] * (phi(i, j, k + 2) - centre);
        }
    }
    return sum;
}

CoefficientSnapshot capture_coefficients() {
    CoefficientSnapshot snapshot;
    for (int n = 0; n < NEIGHBOUR_ARRAYS; n++) {
        double*** a = neighbour_array(n);
        if (a == nullptr) {
            continue;
        }
        // Copies the whole extent as one run from a[0][0], so the array's storage must be
        // contiguous in i, j, k order.
        const std::size_t count =
            static_cast<std::size_t>(xnumber + 2) * (ynumber + 2) * (znumber + 2);
        snapshot.values[n].assign(a[0][0], a[0][0] + count);
    }
    return snapshot;
}

double snapshot_difference(const CoefficientSnapshot& a, const CoefficientSnapshot& b,
                           std::string& where) {
    // The scale comes from snapshot a alone.
    double scale = 0.0;
    for (int n = 0; n < NEIGHBOUR_ARRAYS; n++) {
        for (double value : a.values[n]) {
            scale = std::max(scale, std::fabs(value));
        }
    }
    double largest = 0.0;
    where.clear();
    for (int n = 0; n < NEIGHBOUR_ARRAYS; n++) {
        if (a.values[n].size() != b.values[n].size()) {
            where = std::string(neighbour_name(n)) + " allocated in one snapshot only";
            // A pair allocated in only one snapshot counts as an infinite difference.
            return INFINITY;
        }
        for (std::size_t m = 0; m < a.values[n].size(); m++) {
            const double difference = std::fabs(a.values[n][m] - b.values[n][m]);
            if (difference > largest || std::isnan(difference)) {
                // A NaN difference is recorded as INFINITY, so no finite difference can replace
                // it.
                largest = std::isnan(difference) ? INFINITY : difference;
                const std::size_t plane = static_cast<std::size_t>(ynumber + 2) * (znumber + 2);
                std::ostringstream text;
                // Decodes the flat index. For ynumber = 4 and znumber = 3, plane = 30, so m = 67
                // gives [2][1][2].
                text << neighbour_name(n) << "[" << m / plane << "][" << (m % plane) / (znumber + 2)
                     << "][" << m % (znumber + 2) << "]: " << a.values[n][m] << " against "
                     << b.values[n][m];
                where = text.str();
            }
        }
    }
    // When every coefficient in a is zero, the difference is returned unscaled.
    return scale > 0.0 ? largest / scale : largest;
}

void poison_coefficients(double marker) {
    for (int n = 0; n < NEIGHBOUR_ARRAYS; n++) {
        if (neighbour_array(n) != nullptr) {
            // Only the allocated arrays are filled, ghost entries included.
            fill_cells(neighbour_array(n), marker);
        }
    }
}

} // namespace schemetest
