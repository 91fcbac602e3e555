// Shared pieces of the coefficient set: the model factor that every convection scheme applies
// to its diffusion conductances, the clearing and the folding of second-neighbour coefficients
// that the two second-order schemes (second-order upwind and QUICK) share, the end faces and the
// wall cut of the 7-point assemblies, and the seam cell of a side link.
//
// The discretised equation of every transported variable phi is
//     wap(P) phi(P) = sum over neighbours nb of a_nb(P) phi(nb) + source(P),
// with six first neighbours (7-point form) or six first and six second neighbours (13-point
// form). Where a second neighbour does not exist (a wall or a blocked box between, or the edge
// of the grid), its coefficient is moved onto the first neighbour on that side: the face value
// falls back from a two-cell extrapolation to the adjacent cell, which keeps the row consistent
// (the sum of the coefficients is unchanged) without reaching through the wall. The first
// neighbour across a box face is then cut under every scheme (cut_wall_couplings).
#include "common/arrays.h"
#include "common/constants.h"
#include "common/control.h"
#include "common/equation.h"
#include "common/grid.h"
#include "equations/equations.h"
#include "equations/facecoupling.h"
#include "equations/stencil.h"

#include <algorithm>

double diffusion_model_factor() {
    // k-omega: sigma = 2 for k and omega; the same halving reaches every scalar above 3.
    if (komega_model() && equation > EQ_W) {
        return 0.5;
    }
    // One-equation model: the k equation diffuses with 1.5 times the eddy viscosity.
    if (oneequation_model() && equation == EQ_KINEN) {
        return 1.5;
    }
    // An extra stress model carries the whole turbulent stress of the momentum equations.
    if (stressmodel >= 1 && stressmodel <= 20 && equation <= EQ_W) {
        return 0.0;
    }
    return 1.0;
}

namespace {

// Moves the second-neighbour coefficient of a cell onto its first neighbour on that side.
inline void fold(double& first, double& second) {
    first += second;
    second = 0.0;
}

// Whether the neighbour (in, jn, kn) of the water cell (i, j, k) lies in a blocked box (G 13).
// The faces of a box pass nothing whether a wall is laid on them or not (the top and bottom of
// a box of type 1, every face of one of type 0 have none), and the box's values are no values
// of the water: its velocity and p' are held at 0, its k and epsilon at their floor. Coupled to
// them, the cells under a gate hanging across a meander took the box's p' of 0 as a boundary
// value of their continuity, although the flux they would drive through its bottom is closed
// after every correction; their momentum was dragged to rest through the eddy viscosity (a
// shear of some 300 N/m2 on a face that no wall law gives friction) and their k and epsilon
// drained into the box. The head lost across the gate came to 1 m where an expansion loss is
// a tenth of it, and the run stalled. A face without a wall is frictionless and closed: no
// coefficient crosses it; one with a wall is cut as a wall and takes its wall law.
inline bool box_face(int i, int j, int k, int in, int jn, int kn) {
    return !box_cell(i, j, k) && box_cell(in, jn, kn);
}

enum Axis { ALONG_I, ALONG_J, ALONG_K };

// Whether nothing passes the low (side -1) or high (side +1) face of cell (i, j, k) along
// `axis`: a wall on it (wall_on_side) or a blocked box beyond it (box_face). The one question
// that both the fold of the second neighbours and the cut of the first ones ask of a face, so
// that a scheme never folds a second neighbour onto a first one that the cut then leaves
// standing, nor folds it onto a box cell.
inline bool closed_face(int i, int j, int k, Axis axis, int side) {
    int*** const flags[3] = {wallflagi, wallflagj, wallflagk};
    const int bits[3] = {WALLTWIN_I, WALLTWIN_J, WALLTWIN_K};
    // The walltwin array exists once the boundary set-up has run; a coefficient set built
    // before it knows no cell between two walls.
    const int twin = walltwin != nullptr ? walltwin[i][j][k] : 0;
    return wall_on_side(flags[axis][i][j][k], side, twin, bits[axis]) ||
           box_face(i, j, k, i + (axis == ALONG_I ? side : 0), j + (axis == ALONG_J ? side : 0),
                    k + (axis == ALONG_K ? side : 0));
}

} // namespace

// The fold of a cell at position n of a line is triggered by a closed face of the cell itself
// (a wall, or a blocked box beyond it: closed_face) or by the end of the line, and it also folds
// the next cell inward, whose second neighbour lies beyond the same face or edge. Beside a box
// of G 13 the second neighbour beyond its face is a box cell, whose values are no values of the
// water (velocity 0, k and epsilon at their floor): unfolded, the extrapolation of the second
// cell from the box reached them through a face that passes nothing. Folding is idempotent, so
// a cell is folded when either it or its inner neighbour triggers, and each chunk folds only
// its own cross-sections.
void fold_second_neighbours(int istart, int iend) {
    for (int i = istart; i <= iend; i++) {
        // A linked side is no edge of the grid: the seam cell beyond it is a real neighbour.
        const bool rightedge = Pj1MB[i][0] == 0;
        const bool leftedge = Pj2MB[i][0] == 0;
        for (int j = 2; j <= ynumber; j++) {
            for (int k = 2; k <= znumber; k++) {
                // Along i, the lower side: i-2 beyond the face i-1|i or i-2|i-1, or the inflow.
                if (i <= 3 || closed_face(i, j, k, ALONG_I, -1) ||
                    closed_face(i - 1, j, k, ALONG_I, -1)) {
                    fold(ae[i][j][k], aee[i][j][k]);
                }
                if (i >= xnumber - 1 || closed_face(i, j, k, ALONG_I, 1) ||
                    closed_face(i + 1, j, k, ALONG_I, 1)) {
                    fold(aw[i][j][k], aww[i][j][k]);
                }
                if ((j <= 3 && rightedge) || closed_face(i, j, k, ALONG_J, -1) ||
                    (j >= 3 && closed_face(i, j - 1, k, ALONG_J, -1))) {
                    fold(as[i][j][k], ass[i][j][k]);
                }
                if ((j >= ynumber - 1 && leftedge) || closed_face(i, j, k, ALONG_J, 1) ||
                    (j + 1 <= ynumber && closed_face(i, j + 1, k, ALONG_J, 1))) {
                    fold(an[i][j][k], ann[i][j][k]);
                }
                if (k <= 3 || closed_face(i, j, k, ALONG_K, -1) ||
                    closed_face(i, j, k - 1, ALONG_K, -1)) {
                    fold(ab[i][j][k], abb[i][j][k]);
                }
                if (k >= znumber - 1 || closed_face(i, j, k, ALONG_K, 1) ||
                    closed_face(i, j, k + 1, ALONG_K, 1)) {
                    fold(at[i][j][k], att[i][j][k]);
                }
            }
        }
    }
}

void close_thirteen_point_faces(int istart, int iend) {
    fold_second_neighbours(istart, iend);
    // The cut of ae of the next chunk's first cell (cut_wall_couplings: by the chunk that owns
    // its lower face) waits until that chunk has folded it.
#pragma omp barrier
    cut_wall_couplings(istart, iend, CutAt::BOX_FACES);
}

FaceWeights bounded_face_weights(FaceWeights scheme, double upwind, double downwind, double far) {
    const double span = downwind - far;
    const double t = span != 0.0 ? (upwind - far) / span : 0.0;
    if (!(t > 0.0 && t < 1.0)) {
        return {1.0, 0.0, 0.0}; // a peak, a trough or a flat line: the upwind value
    }
    // The scheme's normalised face value, held between t and min(1, 3 t).
    const double face = std::clamp(scheme.upwind * t + scheme.downwind, t, std::min(1.0, 3.0 * t));
    // phi_f = phi_C + s (phi_C - phi_F): the same value taken from the two upwind cells alone.
    const double s = (face - t) / t;
    return {1.0 + s, 0.0, -s};
}

double*** bounded_quantity() {
    if (equation == EQ_KINEN) {
        return kinen;
    }
    if (equation == EQ_EPSILON) {
        return epsilon;
    }
    return nullptr;
}

void clear_thirteen_point(int istart, int iend) {
    double*** arrays[12] = {ae, aw, as, an, ab, at, aee, aww, ass, ann, abb, att};
    auto clear = [&](int i) {
        for (double*** a : arrays) {
            for (int j = 1; j <= ynumber; j++) {
                std::fill(a[i][j] + 1, a[i][j] + znumber + 1, 0.0);
            }
        }
    };
    if (istart <= 2 && 2 <= iend) {
        clear(1);
    }
    for (int i = istart; i <= iend; i++) {
        clear(i);
    }
}

void end_faces(int istart, int iend) {
    if (istart <= 2 && 2 <= iend) {
        for (int j = 2; j <= ynumber; j++) {
            for (int k = 2; k <= znumber; k++) {
                ae[2][j][k] = std::max(flow1[1][j][k], 0.0);
                aw[1][j][k] = 0.0;
            }
        }
    }
    if (istart <= xnumber && xnumber <= iend) {
        for (int j = 2; j <= ynumber; j++) {
            for (int k = 2; k <= znumber; k++) {
                aw[xnumber][j][k] = std::max(-flow1[xnumber][j][k], 0.0);
                ae[xnumber + 1][j][k] = 0.0;
            }
        }
    }
}

void cut_wall_couplings(int istart, int iend, CutAt reach) {
    // A face that the cut reaches: a wall or box face, or a box face alone.
    auto cut = [reach](int i, int j, int k, Axis axis, int side) {
        if (reach == CutAt::WALLS_AND_BOX_FACES) {
            return closed_face(i, j, k, axis, side);
        }
        return box_face(i, j, k, i + (axis == ALONG_I ? side : 0), j + (axis == ALONG_J ? side : 0),
                        k + (axis == ALONG_K ? side : 0));
    };
    for (int c = 2; c <= xnumber; c++) {
        if (!owns_iface(c - 1, istart, iend)) {
            continue;
        }
        for (int j = 2; j <= ynumber; j++) {
            for (int k = 2; k <= znumber; k++) {
                if (cut(c, j, k, ALONG_I, -1)) {
                    ae[c][j][k] = 0.0;
                }
            }
        }
    }
    for (int i = istart; i <= iend; i++) {
        for (int j = 2; j <= ynumber; j++) {
            for (int k = 2; k <= znumber; k++) {
                if (cut(i, j, k, ALONG_I, 1)) {
                    aw[i][j][k] = 0.0;
                }
                if (cut(i, j, k, ALONG_J, -1)) {
                    as[i][j][k] = 0.0;
                }
                if (cut(i, j, k, ALONG_J, 1)) {
                    an[i][j][k] = 0.0;
                }
                if (cut(i, j, k, ALONG_K, -1)) {
                    ab[i][j][k] = 0.0;
                }
                if (cut(i, j, k, ALONG_K, 1)) {
                    at[i][j][k] = 0.0;
                }
            }
        }
    }
}

namespace {

// Relaxes one cell; centre is wap plus the neighbour coefficients, not yet divided by alpha,
// outflow the weight of the cell's net outflow (kg/s, below).
//
// The value a wall law fixes in a wall cell of the turbulence equations (the epsilon or omega
// of the log layer, c_mu^0.75 k^1.5 / (kappa y) for epsilon) is no iterate but a function of
// the k just solved, and that k is relaxed already. Relaxed once more with epsilon's own
// factor, it lagged k, and the eddy viscosity c_mu k^2 / epsilon of the wall cell left the log
// law's kappa u* y in every iteration, the further the faster k moved. At the surface behind a
// box hanging beside the banks of a narrow channel k swung between 1.5e-3 and 5.1e-3 m2/s2
// with the speed of the eddy there; epsilon, relaxed 0.7, held 1.1e-4 and 2.4e-4 m2/s3 where
// the law gives 4.9e-5 and 2.9e-4, so rho nu_t swung between 2.0 and 9.7 kg/(m s) where the
// law gives 4.4 and 8.0: the high value damped the eddy, the low one let it grow, and the run
// swung every iteration until its limit. The wall cell takes the law's value as it is given.
// Other fixed values (the cells of a box, the surface value of epsilon away from walls) are
// relaxed as before.
inline void relax_cell(int i, int j, int k, double*** phi, double alpha, double centre,
                       double outflow) {
    if (wap[i][j][k] >= FIXED_WAP && equation >= EQ_KINEN && wallcell != nullptr &&
        wallcell[i][j][k] == 1) {
        return;
    }
    centre /= alpha;
    wap[i][j][k] = centre + outflow;
    source[i][j][k] += ((1.0 - alpha) * centre + outflow) * phi[i][j][k];
}

// The weight of the net outflow of a three-dimensional cell in its centre coefficient (kg/s).
//
// The neighbour coefficients of the convection schemes carry the water that enters a cell and
// diffusion; the water that leaves it carries the cell's own value, which the centre holds only
// through the sum of the neighbour coefficients, on the understanding that as much leaves as
// enters. Within the iteration a cell may be far from that balance: after a pressure correction
// solved in two sweeps the cells beside a groyne carry out up to twice their throughflow, and
// the corner cell behind it at the surface beside the bank, closed by the groyne, the bank and
// the surface, can carry water out through all three of its open faces. Its neighbour
// coefficients then hold the diffusion of a few per cent of a kg/s alone, its centre falls to
// its wall friction, and the velocity it takes from the pressure force, the velocity
// correction 1 / a_P of the face fluxes and of p' with it, grow a hundredfold in one iteration:
// the flow breaks down or not by the chance of that balance. The net outflow of the cell
// therefore weighs its value implicitly, as the conservative form of convection does, and the
// same weight on its value before the solve joins the source: a converged field satisfies the
// equation as it was (the weight cancels), whatever the balance; a cell that takes in more than
// it passes on keeps its centre.
inline double outflow_weight(const FaceFluxes& convecting, int i, int j, int k) {
    return std::max(cell_net_outflow(convecting, i, j, k), 0.0);
}

// The six first neighbours, east, west, north, south, top, bottom, added in this order.
inline double first_neighbours(int i, int j, int k) {
    return ae[i][j][k] + aw[i][j][k] + an[i][j][k] + as[i][j][k] + at[i][j][k] + ab[i][j][k];
}

// The six second neighbours of the 13-point form, in the same order.
inline double second_neighbours(int i, int j, int k) {
    return aee[i][j][k] + aww[i][j][k] + ann[i][j][k] + ass[i][j][k] + att[i][j][k] + abb[i][j][k];
}

} // namespace

void underrelax7(int istart, int iend, double*** phi, double alpha, NeighbourSum order,
                 const FaceFluxes& convecting) {
    const bool onto = order == NeighbourSum::onto_centre;
    for (int i = istart; i <= iend; i++) {
        for (int j = 2; j <= ynumber; j++) {
            for (int k = 2; k <= znumber; k++) {
                const double centre = onto
                                          ? wap[i][j][k] + ae[i][j][k] + aw[i][j][k] + an[i][j][k] +
                                                as[i][j][k] + at[i][j][k] + ab[i][j][k]
                                          : wap[i][j][k] + first_neighbours(i, j, k);
                relax_cell(i, j, k, phi, alpha, centre, outflow_weight(convecting, i, j, k));
            }
        }
    }
}

void underrelax13(int istart, int iend, double*** phi, double alpha, NeighbourSum order,
                  const FaceFluxes& convecting) {
    const bool onto = order == NeighbourSum::onto_centre;
    for (int i = istart; i <= iend; i++) {
        for (int j = 2; j <= ynumber; j++) {
            for (int k = 2; k <= znumber; k++) {
                const double centre =
                    onto ? wap[i][j][k] + ae[i][j][k] + aw[i][j][k] + an[i][j][k] + as[i][j][k] +
                               at[i][j][k] + ab[i][j][k] + aee[i][j][k] + aww[i][j][k] +
                               ann[i][j][k] + ass[i][j][k] + att[i][j][k] + abb[i][j][k]
                         : wap[i][j][k] + (first_neighbours(i, j, k) + second_neighbours(i, j, k));
                relax_cell(i, j, k, phi, alpha, centre, outflow_weight(convecting, i, j, k));
            }
        }
    }
}

namespace {

template <bool links> void defer_negative_range(int istart, int iend, double*** phi, Sign sign) {
    const bool positive = sign == Sign::positive;
    for (int i = istart; i <= iend; i++) {
        for (int j = 2; j <= ynumber; j++) {
            const NeighbourRows rows = neighbour_rows<true, links>(phi, i, j);
            for (int k = 2; k <= znumber; k++) {
                const double value = rows.centre[k];
                double inflow = 0.0;    // sum of |a_nb| phi_nb over the negative a_nb
                double magnitude = 0.0; // sum of |a_nb|
                auto defer = [&inflow, &magnitude](double& a, double neighbour) {
                    if (a < 0.0) {
                        inflow -= a * neighbour;
                        magnitude -= a;
                        a = 0.0;
                    }
                };
                defer(ae[i][j][k], rows.im1[k]);
                defer(aw[i][j][k], rows.ip1[k]);
                defer(as[i][j][k], rows.jm1[k]);
                defer(an[i][j][k], rows.jp1[k]);
                defer(ab[i][j][k], rows.centre[k - 1]);
                defer(at[i][j][k], rows.centre[k + 1]);
                defer(aee[i][j][k], rows.im2[k]);
                defer(aww[i][j][k], rows.ip2[k]);
                defer(ass[i][j][k], rows.jm2[k]);
                defer(ann[i][j][k], rows.jp2[k]);
                defer(abb[i][j][k], rows.centre[k - 2]);
                defer(att[i][j][k], rows.centre[k + 2]);
                if (magnitude == 0.0) {
                    continue;
                }
                source[i][j][k] += magnitude * value;
                if (positive && value > 0.0 && inflow > 0.0) {
                    wap[i][j][k] += inflow / value;
                } else {
                    source[i][j][k] -= inflow;
                }
            }
        }
    }
}

} // namespace

void defer_negative_coefficients(int istart, int iend, double*** phi, Sign sign) {
    if (aee == nullptr) {
        return; // no 13-point form
    }
    if (MBNo > 0) {
        defer_negative_range<true>(istart, iend, phi, sign);
    } else {
        defer_negative_range<false>(istart, iend, phi, sign);
    }
}

// The depth-averaged equations keep one cell per column at k = 0 with four neighbours; their
// sum, north, south, east, west, is added to the centre. A column has no faces above and below:
// its net outflow is that of its four side faces, weighed as a cell's is (outflow_weight).
void underrelax2d(double*** phi, double alpha, const FaceFluxes& convecting) {
    for (int i = 2; i <= xnumber; i++) {
        for (int j = 2; j <= ynumber; j++) {
            const double centre =
                wap[i][j][0] + (an[i][j][0] + as[i][j][0] + ae[i][j][0] + aw[i][j][0]);
            relax_cell(i, j, 0, phi, alpha, centre,
                       std::max(side_net_outflow(convecting, i, j, 0), 0.0));
        }
    }
}

bool link_cell(const int* link, int& s, int& q) {
    s = link[0];
    q = link[1];
    return s >= 2 && s <= xnumber && q >= 2 && q <= ynumber;
}

void inflow_only_sides(int i, bool rightlinked, bool leftlinked) {
    for (int k = 2; k <= znumber; k++) {
        if (!rightlinked) {
            as[i][2][k] = std::max(flow2[i][1][k], 0.0);
            ass[i][2][k] = 0.0;
        }
        if (!leftlinked) {
            an[i][ynumber][k] = std::max(-flow2[i][ynumber][k], 0.0);
            ann[i][ynumber][k] = 0.0;
        }
    }
}
