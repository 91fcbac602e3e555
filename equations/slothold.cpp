// Hold of the velocity through the closed faces of a slot: a cell of water whose two faces of one
// direction are both closed (two box faces, a bank and a box, the bed under a hanging box).
//
// Neither face passes water, so the cell's velocity through them, the mean of the two face
// velocities, is 0 by the meaning of the discretisation. No cell pressure lies on the far side
// of either face, so the pressure difference across the cell and the p' difference of its
// velocity correction are dropped in that direction (drop_between_walls); but then nothing held
// the velocity through the faces either, and the cell took the momentum carried into it: a slot
// of one cell between two piers across a meander ran at 0.6 to 0.9 m/s through its two walls
// beside 1.3 m/s of open water.
//
// The walls hold that momentum by the pressure on each of them. Their difference is not a field
// of its own here: it is the force of a stiff spring on the velocity through the walls,
//     F = - lambda (n . u) n                                               (N)
// with n the mean unit normal of the two closed faces, u the cell velocity (m/s) and
// lambda = SLOT_HOLD times the sum of the cell's neighbour coefficients (kg/s), the same for the
// three components, whose coefficients are shared. It enters every component's equation
// implicitly in its own velocity and explicitly in the other two:
//     a_P += lambda n_c n_c,   S -= lambda n_c (n . u - n_c u_c).
// At a solution the spring force is the wall pressure that balances the momentum carried
// against the walls, and the velocity left through them is that force over lambda: 1 / SLOT_HOLD
// of the velocity the cell had run at with nothing holding it. The force is a function of the
// velocity alone: a run continued from its result takes it up as it was, where a difference
// held from one iteration to the next started again from 0 and moved the converged flow.
//
// The depth-averaged flow drops the same differences across a column closed on both sides
// (column_walls_both_sides), and its columns took the momentum carried in alike: between the
// same piers on the same meanders the columns of the slot ran at 0.9 to 1.4 m/s through their
// walls, as fast as the open water beside them. A column is the cell of one level, k = 0 of
// the coefficient set, closed along i or j: the same hold, with the neighbours along i and j.
#include "common/arrays.h"
#include "common/constants.h"
#include "common/equation.h"
#include "common/grid.h"
#include "equations/equations.h"
#include "equations/facecoupling.h"

#include <cmath>

namespace {

// The mean unit normal (x, y, z) of the two faces of cell (i, j, k) in direction d (0 i, 1 j,
// 2 k). A seam cell of a block joint has no lower i-face of its own: its upper face alone
// gives the direction.
bool through_normal(int i, int j, int k, int d, double (&normal)[3]) {
    normal[0] = normal[1] = normal[2] = 0.0;
    if (d == 0) {
        const bool seam = MBNo > 0 && Pi1MB != nullptr && Pi1MB[i][j][0] != 0;
        for (int c = 0; c < 2; c++) {
            normal[c] = normi[i][j][c] + (seam ? normi[i][j][c] : normi[i - 1][j][c]);
        }
    } else if (d == 1) {
        for (int c = 0; c < 2; c++) {
            normal[c] = normj[i][j - 1][c] + normj[i][j][c];
        }
    } else {
        for (int c = 0; c < 3; c++) {
            normal[c] = normk[i][j][k - 1][c] + normk[i][j][k][c];
        }
    }
    const double length =
        std::sqrt(normal[0] * normal[0] + normal[1] * normal[1] + normal[2] * normal[2]);
    if (!(length > 0.0)) {
        return false;
    }
    for (double& component : normal) {
        component /= length;
    }
    return true;
}

// The hold of the walls on cell (i, j, k) of the coefficient set in the current momentum
// equation, component c (0 x, 1 y, 2 z), for every direction d < directions whose two faces
// sealed(d) finds closed. The depth-averaged column is this cell with one level, at k = 0: its
// directions are i and j, its neighbours along them alone, and its velocity through the walls
// is horizontal (the i and j normals have no z component).
template <class Sealed>
void hold_cell(int i, int j, int k, int c, int directions, Sealed&& sealed) {
    // A fixed cell (a box, a dry column) keeps its value.
    if (wap[i][j][k] >= FIXED_WAP) {
        return;
    }
    const double velocity[3] = {xvel[i][j][k], yvel[i][j][k], directions > 2 ? zvel[i][j][k] : 0.0};
    for (int d = 0; d < directions; d++) {
        double normal[3];
        if (!sealed(d) || !through_normal(i, j, k, d, normal)) {
            continue;
        }
        // The stiffness scales with the cell's own exchange with its neighbours, which all
        // components share (kg/s); a column has none along k.
        double neighbours = std::fabs(ae[i][j][k]) + std::fabs(aw[i][j][k]) +
                            std::fabs(an[i][j][k]) + std::fabs(as[i][j][k]);
        if (directions > 2) {
            neighbours += std::fabs(at[i][j][k]) + std::fabs(ab[i][j][k]);
        }
        const double lambda = SLOT_HOLD * neighbours;
        double others = 0.0; // the other components' velocity through, m/s
        for (int o = 0; o < 3; o++) {
            others += o == c ? 0.0 : normal[o] * velocity[o];
        }
        wap[i][j][k] += lambda * normal[c] * normal[c];
        source[i][j][k] -= lambda * normal[c] * others;
    }
}

constexpr int DIRECTION_BITS[3] = {WALLTWIN_I, WALLTWIN_J, WALLTWIN_K};

} // namespace

void slot_holdOpenMP(int istart, int iend) {
    if (equation < EQ_U || equation > EQ_W) {
        return;
    }
    const int c = equation - EQ_U;
    for (int i = istart; i <= iend; i++) {
        for (int j = 2; j <= ynumber; j++) {
            for (int k = 2; k <= znumber; k++) {
                hold_cell(i, j, k, c, 3,
                          [&](int d) { return sealed_both_sides(i, j, k, DIRECTION_BITS[d]); });
            }
        }
    }
}

void slot_hold() {
    slot_holdOpenMP(2, xnumber);
}

void slot_hold2d() {
    if (equation != EQ_U && equation != EQ_V) {
        return;
    }
    const int c = equation - EQ_U;
    for (int i = 2; i <= xnumber; i++) {
        for (int j = 2; j <= ynumber; j++) {
            hold_cell(i, j, 0, c, 2,
                      [&](int d) { return column_sealed_both_sides(i, j, DIRECTION_BITS[d]); });
        }
    }
}
