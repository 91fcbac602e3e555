// Variants of the pressure-gradient source (F 46), for serial runs on grids without block links.
//
// The source is that of the standard form, S -= 0.25 (A_i Delta_i + A_j Delta_j + A_k Delta_k)
// for u and v (A_d the summed face-area components of the cell's two faces in direction d, m2)
// and S -= 0.5 A_plan Delta_k for w, with other pressure differences Delta (N/m2, over two
// spacings):
//
//  2-6, 11-20  second-order one-sided differences at walls and the ends in j and at the bed in
//              k (4 p1 - 3 p0 - p2), instead of the doubled first-order ones;
//  8           as 2-6, the central j difference weighted by the neighbours' half heights;
//  7           horizontal differences in i and j taken between the neighbouring columns at the
//              level of the cell centre (linear interpolation between cell centres), so that a
//              sloping terrain-following grid does not mix the hydrostatic pressure into the
//              horizontal force; the level-face term of u and v is then dropped;
//  9           as 7 where the column's velocity head is small against its depth (ratio
//              F = sum(u^2 + v^2) / (2 g sum(half heights)) <= 1), the along-grid form where it
//              is large; the level-face term of u and v is kept only where F >= 1;
//  10          as 9, with the interior i difference blended by F between the two.
//
// The second-order one-sided forward difference reaches two cells ahead; the last interior
// cell of a line has only the ghost cell ahead of it and takes the doubled first-order
// difference there, like the standard form.
#include "common/arrays.h"
#include "common/constants.h"
#include "common/control.h"
#include "common/equation.h"
#include "common/grid.h"
#include "equations/equations.h"
#include "equations/facecoupling.h"

#include <algorithm>

namespace {

enum class Variant { Standard, WallSecondOrder, DepthWeighted, Level, HeadSwitched, Blended };

Variant variant_of(int mode) {
    if ((mode >= 2 && mode <= 6) || (mode >= 11 && mode <= 20)) {
        return Variant::WallSecondOrder;
    }
    switch (mode) {
    case 7:
        return Variant::Level;
    case 8:
        return Variant::DepthWeighted;
    case 9:
        return Variant::HeadSwitched;
    case 10:
        return Variant::Blended;
    default:
        return Variant::Standard;
    }
}

// Weighting of the level interpolation: the half height of the upper cell only (variant 7,
// exact for equal cell heights) or the distance between the two cell centres (9 and 10).
enum class Weighting { UpperHalfHeight, CentreDistance };

// Second-order one-sided forward difference over two spacings, with pn the pressures along the
// line; the last interior cell N keeps the doubled first-order difference.
template <class Line> double forward_second(Line pn, int n, int N) {
    if (n >= N) {
        return 2.0 * (pn(n + 1) - pn(n));
    }
    return 4.0 * pn(n + 1) - 3.0 * pn(n) - pn(n + 2);
}

double centre_level(int i, int j, int k) {
    return cell_centre_level(i, j, k);
}

double bottom_level(int i, int j) {
    return centre_level(i, j, 2);
}
double top_level(int i, int j) {
    return centre_level(i, j, znumber);
}

// Pressure of column (a, b) at level z (m): linear between the centres of the first cell whose
// centre lies above z and the cell below it (the top two cells when none lies above). Not
// limited: a level outside the column's centres extrapolates.
double level_pressure(int a, int b, double z, Weighting weighting) {
    const int Z = znumber;
    int m = Z;
    for (int k = 3; k <= Z; k++) {
        if (centre_level(a, b, k) > z) {
            m = k;
            break;
        }
    }
    const double above = centre_level(a, b, m) - z;
    const double weight = weighting == Weighting::CentreDistance
                              ? above / (halfdz[a][b][m] + halfdz[a][b][m - 1])
                              : 0.5 * above / halfdz[a][b][m];
    return weight * pressure[a][b][m - 1] + (1.0 - weight) * pressure[a][b][m];
}

// Velocity-head ratio of column (i, j): sum of u^2 + v^2 over the cells from the surface down
// to the first cell with a wall below it (or the bed cell), over 2 g times the sum of their
// half heights. Large values mark fast, shallow flow, where the along-grid form is kept.
double velocity_head_ratio(int i, int j) {
    double speedsquares = 0.0;
    double halfheights = 0.0;
    for (int k = znumber; k >= 2; k--) {
        speedsquares += xvel[i][j][k] * xvel[i][j][k] + yvel[i][j][k] * yvel[i][j][k];
        halfheights += halfdz[i][j][k];
        if (wallflagk[i][j][k] == 1) {
            break;
        }
    }
    return speedsquares / (2.0 * GRAVITY * halfheights + 1e-30);
}

// Lowest cell of column (i, j) above a wall: the first cell from the surface down whose lower
// face is a wall, the bed cell when there is none.
int lowest_open_cell(int i, int j) {
    for (int k = znumber; k >= 2; k--) {
        if (wallflagk[i][j][k] == 1) {
            return std::max(k, 2);
        }
    }
    return 2;
}

} // namespace

void pressure_source_variant() {
    const int X = xnumber;
    const int Y = ynumber;
    const int Z = znumber;
    const Variant variant = variant_of(pressuresourcemode);
    const bool headvariant = variant == Variant::HeadSwitched || variant == Variant::Blended;
    const Weighting weighting =
        variant == Variant::Level ? Weighting::UpperHalfHeight : Weighting::CentreDistance;
    const int component = equation - 1;
    double*** p = pressure;
    auto P = [weighting](int a, int b, double z) { return level_pressure(a, b, z, weighting); };

    for (int i = 2; i <= X; i++) {
        for (int j = 2; j <= Y; j++) {
            const double F = headvariant ? velocity_head_ratio(i, j) : 0.0;
            const int lowestnext = headvariant && i < X ? lowest_open_cell(i + 1, j) : 2;
            for (int k = 2; k <= Z; k++) {
                const int fi = pressure_flag_i(i, j, k);
                const int fj = pressure_flag_j(i, j, k);
                const int fk = pressure_flag_k(i, j, k);
                double deltai =
                    two_spacing_difference(p[i - 1][j][k], p[i][j][k], p[i + 1][j][k], fi, i, X);
                double deltaj =
                    two_spacing_difference(p[i][j - 1][k], p[i][j][k], p[i][j + 1][k], fj, j, Y);
                double deltak =
                    two_spacing_difference(p[i][j][k - 1], p[i][j][k], p[i][j][k + 1], fk, k, Z);
                bool levelterm = true;

                switch (variant) {
                case Variant::Standard:
                    break;
                case Variant::WallSecondOrder:
                case Variant::DepthWeighted: {
                    if (fj == 1 || j == 2) {
                        deltaj = forward_second([&](int m) { return p[i][m][k]; }, j, Y);
                    } else if (fj == -1 || j == Y) {
                        deltaj = 3.0 * p[i][j][k] - 4.0 * p[i][j - 1][k] + p[i][j - 2][k];
                    } else if (variant == Variant::DepthWeighted) {
                        const double hN = halfdz[i][j + 1][k];
                        const double hS = halfdz[i][j - 1][k];
                        deltaj = ((p[i][j + 1][k] - p[i][j][k]) * hN +
                                  (p[i][j][k] - p[i][j - 1][k]) * hS) /
                                 (hN + hS);
                    }
                    if (fk == 1 || k == 2) {
                        deltak = forward_second([&](int m) { return p[i][j][m]; }, k, Z);
                    }
                    break;
                }
                case Variant::Level: {
                    const double zP = centre_level(i, j, k);
                    if (fi == 1 || i == 2) {
                        // the standard forward difference stands
                    } else if (fi == -1 || i == X || wallflagi[i][j][k - 1] == -1) {
                        // a wall on the upper i-face of the cell below: a step of the bed ahead
                        deltai = 2.0 * (p[i][j][k] - p[i - 1][j][k]);
                    } else if (celltype[i][j][2] == 0 || celltype[i + 1][j][2] == 0 || k == Z) {
                        deltai = p[i + 1][j][k] - p[i - 1][j][k];
                    } else {
                        const double z = std::min(
                            {std::max({zP, bottom_level(i + 1, j), bottom_level(i - 1, j)}),
                             top_level(i + 1, j), top_level(i - 1, j)});
                        deltai = P(i + 1, j, z) - P(i - 1, j, z);
                    }
                    if (fj == 1 || j == 2 || fj == -1 || j == Y) {
                        // the standard one-sided difference stands
                    } else if (celltype[i][j][2] == 0) {
                        deltaj = p[i][j + 1][k] - p[i][j - 1][k];
                    } else {
                        const double z = std::min(
                            {std::max({zP, bottom_level(i, j + 1), bottom_level(i, j - 1)}),
                             top_level(i, j + 1), top_level(i, j - 1)});
                        deltaj = P(i, j + 1, z) - P(i, j - 1, z);
                    }
                    levelterm = false;
                    break;
                }
                case Variant::HeadSwitched:
                case Variant::Blended: {
                    const double zP = centre_level(i, j, k);
                    const bool level = F <= 1.0;
                    if (fi == 1 || i == 2) {
                        // forward along the grid line, whatever F is
                    } else if (fi == -1 || i == X) {
                        if (level) {
                            const double z =
                                std::min(std::max(zP, bottom_level(i - 1, j)), top_level(i - 1, j));
                            deltai = 2.0 * (P(i, j, z) - P(i - 1, j, z));
                        }
                    } else {
                        const double z = std::min({std::max({zP, centre_level(i + 1, j, lowestnext),
                                                             bottom_level(i - 1, j)}),
                                                   top_level(i + 1, j), top_level(i - 1, j)});
                        const double alonggrid = p[i + 1][j][k] - p[i - 1][j][k];
                        if (variant == Variant::HeadSwitched) {
                            deltai = level ? P(i + 1, j, z) - P(i - 1, j, z) : alonggrid;
                        } else {
                            deltai = F < 1.0 ? F * alonggrid +
                                                   (1.0 - F) * (P(i + 1, j, z) - P(i - 1, j, z))
                                             : alonggrid;
                        }
                    }
                    if (level) {
                        if (fj == 1 || j == 2) {
                            const double z =
                                std::min(std::max(zP, bottom_level(i, j + 1)), top_level(i, j + 1));
                            deltaj = 2.0 * (P(i, j + 1, z) - P(i, j, z));
                        } else if (fj == -1 || j == Y) {
                            const double z =
                                std::min(std::max(zP, bottom_level(i, j - 1)), top_level(i, j - 1));
                            deltaj = 2.0 * (P(i, j, z) - P(i, j - 1, z));
                        } else {
                            const double z = std::min(
                                {std::max({zP, bottom_level(i, j + 1), bottom_level(i, j - 1)}),
                                 top_level(i, j + 1), top_level(i, j - 1)});
                            deltaj = P(i, j + 1, z) - P(i, j - 1, z);
                        }
                    }
                    // The level-face term of u and v stays where the flow is fast and the next
                    // cell along i is open.
                    if (equation != 3 && !(F >= 1.0 && celltype[i + 1][j][k] != 0)) {
                        deltak = 0.0;
                    }
                    break;
                }
                }
                // Across a cell between two walls of a direction (a slot beside a box, the bed
                // cell under a type 3 box) no difference acts: it would reach into the box.
                drop_between_walls(i, j, k, deltai, deltaj, deltak);

                if (equation == 3) {
                    source[i][j][k] -= 0.5 * planarea[i][j] * deltak;
                    continue;
                }
                const CellFaceAreas area = cell_face_areas(i, j, k, component);
                double force = area.i * deltai + area.j * deltaj;
                if (levelterm) {
                    force += area.k * deltak;
                }
                source[i][j][k] -= 0.25 * force;
            }
        }
    }
}
