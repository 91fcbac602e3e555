// Horizontal coefficients of the suspended-sediment equations, shared by every grain size.
//
// Steady convection and diffusion of a concentration c through the i and j faces of a cell,
// in volume-flux units (m3/s):
//     a_upper->lower = D w(P) + max(F, 0),   a_lower->upper = D w(P) + max(-F, 0),
// with F = 0.001 x the water mass flux of the face (kg/s at density 1000) and the conductance
// D = Gamma A / (d_L + d_U), Gamma the kinematic eddy viscosity interpolated linearly to the
// face and multiplied by the F 149 factor: the sediment diffuses horizontally as momentum
// does, without a Schmidt number. w(P) = max(0, (1 - 0.1 P)^5) is the power-law weight of the
// cell Peclet number P = |F / D| (Patankar 1980, sect. 5.2), first order at high P. The faces
// to the inflow and outflow ghost cells and the side walls carry convection only.
//
// Variants: F 158 adds a uniform cross flow to the water fluxes of the j faces (once per flow
// field), F 176 an
// exchange proportional to the near-bed speed in the bed layer, F 27 and multi-block grids
// take the water-flow schemes instead (their mass-flux coefficients scaled to m3/s), and with
// bed-change method 1 and F 151 = 4 or 5 the columns drier than the F 151 depth are cut off.
#include "sediment/sediment.h"

#include "common/arrays.h"
#include "common/constants.h"
#include "common/control.h"
#include "common/grid.h"
#include "common/runstate.h"
#include "equations/equations.h"
#include "flow3d/flow3d.h"
#include "sediment/sedstencil.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>
#include <vector>

namespace {

constexpr double PECLET_CAP = 20.0;
constexpr double CONDUCTANCE_FLOOR = 1.0e-20; // m3/s, keeps the Peclet number finite

// Coefficients of one face: of the lower cell towards the upper one and the reverse.
struct FaceCoupling {
    double lowertoupper;
    double uppertolower;
};

// Flux F (m3/s, positive towards the higher index) and conductance D (m3/s); a face that does
// not diffuse (ends, side walls, F 7 letter A) is upwinded.
FaceCoupling face_coupling(double flux, double conductance, bool diffuses) {
    double weighted = 0.0;
    if (diffuses) {
        const double peclet =
            std::min(PECLET_CAP, std::fabs(flux / (conductance + CONDUCTANCE_FLOOR)));
        const double base = 1.0 - 0.1 * peclet;
        weighted = conductance * std::max(0.0, std::pow(base, 5));
    }
    return {std::max(-flux, 0.0) + weighted, std::max(flux, 0.0) + weighted};
}

// Conductance of the face between two cells of half lengths dlower and dupper (m) with eddy
// viscosities nulower and nuupper (m2/s) across the area (m2): m3/s.
double face_conductance(double nulower, double nuupper, double dlower, double dupper, double area) {
    const double distance = dlower + dupper;
    const double gamma = (nulower * dupper + nuupper * dlower) / distance;
    return gamma * diffusionfactorB * area / distance;
}

// F 158: a cross flow of F158value m/s through every j face between two cells of the grid
// (every cross-section's, the first included), added to the water fluxes themselves, so that
// the sediment balance, which reads the fluxes, carries it as the coefficients do. The banks
// are walls: a cross flow through them would carry sediment out of the reach (or in from the
// ghost cells) where no balance books it. It belongs to a flow field once: a face whose flux still
// holds the value this routine left there has it already, and only a flux that the flow computation
// has laid anew takes it again. Otherwise every call of a time step without a flow step would add
// it once more and the cross flow would grow without bound.
std::vector<double> crossflowlaid; // flux of each j face as last left here, kg/s; NaN: none

std::size_t crossflow_face(int i, int j, int k) {
    return (static_cast<std::size_t>(i) * (ynumber + 2) + j) * (znumber + 1) + k;
}

void add_crossflow() {
    const std::size_t faces = static_cast<std::size_t>(xnumber + 2) * (ynumber + 2) * (znumber + 1);
    if (crossflowlaid.size() != faces) {
        crossflowlaid.assign(faces, std::numeric_limits<double>::quiet_NaN());
    }
    for (int i = 2; i <= xnumber; i++) {
        for (int j = 2; j <= ynumber - 1; j++) {
            for (int k = 2; k <= znumber; k++) {
                double& laid = crossflowlaid[crossflow_face(i, j, k)];
                if (flow2[i][j][k] != laid) {
                    flow2[i][j][k] += 1000.0 * F158value * areaj[i][j][k];
                    laid = flow2[i][j][k];
                }
            }
        }
    }
}

void iface_coefficients() {
    for (int i = 1; i <= xnumber; i++) {
        const bool endface = i == 1 || i == xnumber;
        for (int j = 2; j <= ynumber; j++) {
            for (int k = 2; k <= znumber; k++) {
                const double flux = MASS_TO_VOLUME * flow1[i][j][k];
                const double conductance =
                    face_conductance(turbvisc[i][j][k], turbvisc[i + 1][j][k], halfdx[i][j][k],
                                     halfdx[i + 1][j][k], areai[i][j][k]);
                const FaceCoupling face =
                    face_coupling(flux, conductance, optionA != 0 && !endface);
                aw[i][j][k] = face.lowertoupper;
                ae[i + 1][j][k] = face.uppertolower;
            }
        }
    }
}

void jface_coefficients() {
    for (int i = 2; i <= xnumber; i++) {
        for (int j = 1; j <= ynumber; j++) {
            const bool sidewall = j == 1 || j == ynumber;
            for (int k = 2; k <= znumber; k++) {
                const double flux = MASS_TO_VOLUME * flow2[i][j][k];
                const double conductance =
                    face_conductance(turbvisc[i][j][k], turbvisc[i][j + 1][k], halfdy[i][j][k],
                                     halfdy[i][j + 1][k], areaj[i][j][k]);
                const FaceCoupling face =
                    face_coupling(flux, conductance, optionA != 0 && !sidewall);
                an[i][j][k] = face.lowertoupper;
                as[i][j + 1][k] = face.uppertolower;
            }
        }
    }
}

// F 176: extra exchange through the faces of the bed layer, the mean near-bed speed of the two
// cells times F176value times the face area (m3/s), the same both ways. It mixes the bed layer
// between its own cells: a bank is a wall that passes no sediment, and the inflow and outflow
// faces carry the convection alone (as the power law's diffusion leaves them), so that what
// leaves one bed cell enters its neighbour and the sediment balance of the reach holds. Across
// the walls and ends it would trade the bed cells' sediment for that of the ghost cells, which
// no balance books.
void bedlayer_exchange() {
    for (int i = 2; i <= xnumber; i++) {
        for (int j = 2; j <= ynumber - 1; j++) {
            const double ub = 0.5 * (xvel[i][j][2] + xvel[i][j + 1][2]);
            const double vb = 0.5 * (yvel[i][j][2] + yvel[i][j + 1][2]);
            const double exchange = std::sqrt(ub * ub + vb * vb) * F176value * areaj[i][j][2];
            an[i][j][2] += exchange;
            as[i][j + 1][2] += exchange;
        }
    }
    for (int i = 2; i <= xnumber - 1; i++) {
        for (int j = 2; j <= ynumber; j++) {
            const double ub = 0.5 * (xvel[i][j][2] + xvel[i + 1][j][2]);
            const double vb = 0.5 * (yvel[i][j][2] + yvel[i + 1][j][2]);
            const double exchange = std::sqrt(ub * ub + vb * vb) * F176value * areai[i][j][2];
            aw[i][j][2] += exchange;
            ae[i + 1][j][2] += exchange;
        }
    }
}

// Mean level of the four corner points of column (i, j) at grid level k, m.
double column_level(int i, int j, int k) {
    return 0.25 * (zc[i - 1][j - 1][k] + zc[i - 1][j][k] + zc[i][j - 1][k] + zc[i][j][k]);
}

// Columns of the grid whose water is shallower than the minimum depth (F 151): a few
// centimetres of water over a bank or a shoal.
std::vector<char> shallowcolumns;
// Water depth of every column, m.
std::vector<double> columndepths;

std::size_t column_index(int i, int j) {
    return static_cast<std::size_t>(i) * (ynumber + 2) + j;
}

void find_shallow_columns() {
    shallowcolumns.assign(column_index(xnumber + 1, ynumber + 1) + 1, 0);
    columndepths.assign(column_index(xnumber + 1, ynumber + 1) + 1, 0.0);
    const double least = minimum_depth();
    for (int i = 2; i <= xnumber; i++) {
        for (int j = 2; j <= ynumber; j++) {
            const double bed = column_level(i, j, 0);
            const double surface = column_level(i, j, znumber);
            shallowcolumns[column_index(i, j)] = bed > surface - least ? 1 : 0;
            columndepths[column_index(i, j)] = surface - bed;
        }
    }
}

bool shallow(int i, int j) {
    return i >= 2 && i <= xnumber && j >= 2 && j <= ynumber &&
           shallowcolumns[column_index(i, j)] != 0;
}

// Two neighbouring columns whose depths differ more than this factor hold the same grid level
// at heights above their beds that differ as much: see fold_towards_shallow_columns.
constexpr double UNEVEN_DEPTHS = 2.0;

// True when both columns lie in the grid and one is more than UNEVEN_DEPTHS times as deep as
// the other (or holds water where the other holds none).
bool uneven(int i, int j, int p, int q) {
    if (i < 2 || i > xnumber || j < 2 || j > ynumber || p < 2 || p > xnumber || q < 2 ||
        q > ynumber) {
        return false;
    }
    const double a = columndepths[column_index(i, j)];
    const double b = columndepths[column_index(p, q)];
    return std::max(a, b) > UNEVEN_DEPTHS * std::max(std::min(a, b), 0.0);
}

// Second-order upwind reaches two cells upstream along a grid line, at the same level. Next to
// a shallow column that line does not hold a profile to extrapolate: a level of a centimetre
// of water over a bank lies far above the same level of the deep neighbour and carries another
// concentration, and the face value extrapolated across the jump overshoots below zero, where
// the solvers clear it and so make sediment. A face whose downstream cell U, upstream cell L
// or second upstream cell LL lies in a shallow column is therefore upwinded to first order, on
// both sides (fold_to_first_order). The same holds wherever the depth jumps between two of the
// three columns U, L and LL, a bank of a few centimetres of water beside the channel that is
// deeper than the minimum depth: the cells of one level then lie at heights above the bed that
// differ by the factor of the depths, and the extrapolation drives the cell beside the jump
// below zero.
void fold_towards_shallow_columns() {
    for (int i = 2; i <= xnumber; i++) {
        for (int j = 2; j <= ynumber; j++) {
            const bool here = shallow(i, j);
            const FoldSides sides{here || shallow(i - 1, j) || shallow(i - 2, j) ||
                                      uneven(i, j, i - 1, j) || uneven(i - 1, j, i - 2, j),
                                  here || shallow(i + 1, j) || shallow(i + 2, j) ||
                                      uneven(i, j, i + 1, j) || uneven(i + 1, j, i + 2, j),
                                  here || shallow(i, j - 1) || shallow(i, j - 2) ||
                                      uneven(i, j, i, j - 1) || uneven(i, j - 1, i, j - 2),
                                  here || shallow(i, j + 1) || shallow(i, j + 2) ||
                                      uneven(i, j, i, j + 1) || uneven(i, j + 1, i, j + 2)};
            for (int k = 2; k <= znumber; k++) {
                fold_to_first_order(i, j, k, sides);
            }
        }
    }
}

// A blocked cell (a G 13 box, celltype 0) is no upstream cell either: it is held at zero and
// its faces are walls. A face two cells from a box would extrapolate from it, and the pair of
// second-order terms that the extrapolation leaves (the far draw and its counterpart on the
// near cell) would be cut in half by the wall, which is not conservative: the faces within two
// cells of a box, on the box's side, are upwinded to first order.
bool blocked(int i, int j, int k) {
    return i >= 2 && i <= xnumber && j >= 2 && j <= ynumber && celltype[i][j][k] == 0;
}

void fold_towards_blocked_cells() {
    if (OutblockNo <= 0) {
        return;
    }
    for (int i = 2; i <= xnumber; i++) {
        for (int j = 2; j <= ynumber; j++) {
            for (int k = 2; k <= znumber; k++) {
                const bool here = blocked(i, j, k);
                const FoldSides sides{here || blocked(i - 1, j, k) || blocked(i - 2, j, k),
                                      here || blocked(i + 1, j, k) || blocked(i + 2, j, k),
                                      here || blocked(i, j - 1, k) || blocked(i, j - 2, k),
                                      here || blocked(i, j + 1, k) || blocked(i, j + 2, k)};
                fold_to_first_order(i, j, k, sides);
            }
        }
    }
}

// A column whose water is shallower than mindepth exchanges no sediment sideways: the
// coefficients of its faces go on both sides, its own towards the neighbours and the
// neighbours' towards it. The faces to the ghost cells of the grid's ends and sides stay: what
// the water carries out of the grid there is the balance's outflow.
void cut_dry_columns() {
    for (int i = 2; i <= xnumber; i++) {
        for (int j = 2; j <= ynumber; j++) {
            if (!shallow(i, j)) {
                continue;
            }
            for (int k = 2; k <= znumber; k++) {
                ae[i][j][k] = aw[i][j][k] = an[i][j][k] = as[i][j][k] = 0.0;
                if (i - 1 >= 2) {
                    aw[i - 1][j][k] = 0.0;
                }
                if (i + 1 <= xnumber) {
                    ae[i + 1][j][k] = 0.0;
                }
                if (j - 1 >= 2) {
                    an[i][j - 1][k] = 0.0;
                }
                if (j + 1 <= ynumber) {
                    as[i][j + 1][k] = 0.0;
                }
            }
        }
    }
}

void scale_to_volume_flux(double*** coefficient) {
    if (coefficient == nullptr) {
        return;
    }
    for (int i = 1; i <= xnumber + 1; i++) {
        for (int j = 1; j <= ynumber + 1; j++) {
            for (int k = 2; k <= znumber; k++) {
                coefficient[i][j][k] *= MASS_TO_VOLUME;
            }
        }
    }
}

// The water-flow schemes work in kg/s and leave the ghost cross-sections uncoupled: the ghost
// cells take the upwind inflow from the grid, then everything becomes m3/s.
void scheme_to_volume_flux() {
    for (int j = 2; j <= ynumber; j++) {
        for (int k = 2; k <= znumber; k++) {
            ae[xnumber + 1][j][k] = std::max(flow1[xnumber][j][k], 0.0);
            aw[1][j][k] = std::max(-flow1[1][j][k], 0.0);
        }
    }
    for (double*** coefficient : {ae, aw, an, as}) {
        scale_to_volume_flux(coefficient);
    }
    if (sedSOU == 1) {
        for (double*** coefficient : {aee, aww, ann, ass}) {
            scale_to_volume_flux(coefficient);
        }
    }
}

} // namespace

void coeff_generator() {
    if (printflag == 0) {
        set_steptext("In coeff-generator ");
    }
    if (F158switch == 1) {
        add_crossflow();
    }
    iface_coefficients();
    jface_coefficients();
    if (F176switch == 1) {
        bedlayer_exchange();
    }
    // The second-order scheme, and the block links that only the water-flow routine knows,
    // replace what was built above; they use the equation and diffusivity the flow left.
    bool waterscheme = false;
    if (sedSOU == 1) {
        flowroutines.coeffe_sou();
        waterscheme = true;
    } else if (MBNo > 0) {
        flowroutines.coeffe_powerlaw();
        waterscheme = true;
    }
    const bool secondorder = sedSOU == 1 && aee != nullptr;
    const bool cut = SedMethod == 1 && (movebedmode == 4 || movebedmode == 5);
    if (secondorder || cut) {
        find_shallow_columns();
    }
    // The folds first: a cut column then keeps no coupling through a second neighbour.
    if (secondorder) {
        fold_towards_shallow_columns();
        fold_towards_blocked_cells();
    }
    if (cut) {
        cut_dry_columns();
    }
    if (waterscheme) {
        scheme_to_volume_flux();
    }
}
