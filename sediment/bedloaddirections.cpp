// Bed-load directions on a sloping bed and the per-size bed-cell coefficients built from them
// (F 78 > 0), a sub-step of every time step of the transient bed-change loop.
//
// Gravity pulls a grain rolling on a bed of slope angle b down the slope, so the bed load of
// size n moves at an angle to the near-bed flow that grows with the slope and falls with the
// grain's mobility (Ikeda 1982; Talmon, Struiksma and van Mierlo 1995):
//     tan(d) = T = 0.6 sin(b) / g(theta),   theta = tau / ((s - 1) rho g d)   (Shields number),
// with g(theta) by F 78: 1 sqrt(max(theta, 0.03)), 2 sqrt(0.06 + 0.4 theta^2), else sqrt(theta).
// The near-bed velocity (u, v) is turned towards the down-slope side of the flow,
//     u' = u + sigma T v,  v' = v - sigma T u,   sigma = sign of n_x v - n_y u,
// and rescaled to the speed of the flow; (n_x, n_y) is the horizontal part of the bed normal,
// which points down the slope. The turned vectors are kept in xvel, yvel at k = 1 (the level
// below the bed, which holds no flow).
//
// Each face between two bed cells then gets the first-order upwind coefficients of the volume
// flux of the turned velocity, F = (u' n_x + v' n_y) A, with the central diffusion D = A nu_t /
// (dx_P + dx_N) of the kinematic eddy viscosity interpolated to the face (m3/s): the downstream
// cell's coefficient towards the upstream one is D + F, the other D. Faces on the grid's
// boundary keep the shared coefficients of the sediment equation. The centre coefficient of the
// bed cell becomes the sum of its four horizontal coefficients and the one towards the cell
// above; the storage term is added by the time loop afterwards.
//
// A column without bed shear under F 78 >= 3 has g = 0: the turn reaches its limit of 90
// degrees, straight across the flow towards the down-slope side (on a flat bed, where there
// is no down-slope side, the flow direction is kept).
//
// Serial, in the thread of the time loop.
#include "sediment/sediment.h"

#include "common/arrays.h"
#include "common/constants.h"
#include "common/control.h"
#include "common/grid.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double DEFLECTION_FACTOR = 0.6; // T per unit sin(b) / g(theta)
constexpr double MOBILITY_FLOOR = 0.03;   // F 78 = 1: theta below it turns no further
constexpr double MOBILITY_OFFSET = 0.06;  // F 78 = 2: g^2 = 0.06 + 0.4 theta^2
constexpr double MOBILITY_QUADRATIC = 0.4;
constexpr double SPEED_GUARD = 1.0e-30; // m/s: a still column keeps a zero vector
constexpr double SHIELDS_GUARD = 1.0e-30;

// g(theta) of F 78: the grain's resistance to being turned down the slope.
double mobility(double theta) {
    if (bedloadvectors == 1) {
        return std::sqrt(std::max(theta, MOBILITY_FLOOR));
    }
    if (bedloadvectors == 2) {
        return std::sqrt(MOBILITY_OFFSET + MOBILITY_QUADRATIC * theta * theta);
    }
    // A negative shear (a column the flow has not reached) moves nothing either.
    return std::sqrt(std::max(theta, 0.0));
}

// Upwind coefficients of one face between bed cells P (low index) and N (high index): the
// turned velocities of both interpolated with the weight w of P, the face's horizontal normal,
// area and the half lengths of the two cells across it.
struct FaceCoefficients {
    double high; // of N towards P
    double low;  // of P towards N
};

FaceCoefficients face_coefficients(int iP, int jP, int iN, int jN, double w, const double* normal,
                                   double area, double halflengths) {
    const double uface = xvel[iN][jN][1] * (1.0 - w) + xvel[iP][jP][1] * w;
    const double vface = yvel[iN][jN][1] * (1.0 - w) + yvel[iP][jP][1] * w;
    const double flux = (uface * normal[0] + vface * normal[1]) * area; // m3/s, P to N
    const double diffusion =
        area * (turbvisc[iP][jP][BED_CELL] * w + turbvisc[iN][jN][BED_CELL] * (1.0 - w)) /
        halflengths;
    if (flux > 0.0) {
        return {diffusion + flux, diffusion};
    }
    return {diffusion, diffusion - flux};
}

void size_coefficients(int n) {
    double** east = bedcoef1[n];
    double** west = bedcoef2[n];
    double** south = bedcoef3[n];
    double** north = bedcoef4[n];
    for (int i = 2; i <= xnumber - 1; i++) {
        for (int j = 2; j <= ynumber; j++) {
            const double hP = halfdx[i][j][BED_CELL];
            const double hN = halfdx[i + 1][j][BED_CELL];
            const FaceCoefficients face = face_coefficients(
                i, j, i + 1, j, hN / (hP + hN), normi[i][j], areai[i][j][BED_CELL], hP + hN);
            east[i + 1][j] = face.high;
            west[i][j] = face.low;
        }
    }
    for (int i = 2; i <= xnumber; i++) {
        for (int j = 2; j <= ynumber - 1; j++) {
            const double hP = halfdy[i][j][BED_CELL];
            const double hN = halfdy[i][j + 1][BED_CELL];
            const FaceCoefficients face = face_coefficients(
                i, j, i, j + 1, hN / (hP + hN), normj[i][j], areaj[i][j][BED_CELL], hP + hN);
            south[i][j + 1] = face.high;
            north[i][j] = face.low;
        }
    }
    keep_boundary_bedcoefficients(n);
    // The bed cell exchanges with its four horizontal neighbours and the cell above only.
    for (int i = 2; i <= xnumber; i++) {
        for (int j = 2; j <= ynumber; j++) {
            apsed[n][i][j][BED_CELL] =
                east[i][j] + west[i][j] + south[i][j] + north[i][j] + atsed[n][i][j][BED_CELL];
        }
    }
}

} // namespace

void turn_bedload_down_slope(int n, int i, int j) {
    const double theta =
        bedshear[i][j] / ((sedgravity - 1.0) * UNIT_WEIGHT * diameter[n] + SHIELDS_GUARD);
    const double* normal = normk[i][j][1];
    const double sine = std::sqrt(std::max(0.0, 1.0 - normal[2] * normal[2]));
    const double u = xvel[i][j][2];
    const double v = yvel[i][j][2];
    const double sigma = normal[0] * v - normal[1] * u < 0.0 ? -1.0 : 1.0;
    const double g = mobility(theta);
    double uturned = 0.0;
    double vturned = 0.0;
    if (g > 0.0 || sine == 0.0) {
        const double T = sine == 0.0 ? 0.0 : DEFLECTION_FACTOR * sine / g;
        uturned = u + sigma * T * v;
        vturned = v - sigma * T * u;
    } else {
        // T infinite: the limit of the turn, across the flow.
        uturned = sigma * v;
        vturned = -sigma * u;
    }
    const double scale = std::hypot(u, v) / (std::hypot(uturned, vturned) + SPEED_GUARD);
    xvel[i][j][1] = uturned * scale;
    yvel[i][j][1] = vturned * scale;
}

void keep_boundary_bedcoefficients(int n) {
    double** east = bedcoef1[n];
    double** west = bedcoef2[n];
    double** south = bedcoef3[n];
    double** north = bedcoef4[n];
    for (int j = 2; j <= ynumber; j++) {
        east[2][j] = ae[2][j][BED_CELL];
        west[1][j] = aw[1][j][BED_CELL];
        west[xnumber][j] = aw[xnumber][j][BED_CELL];
        east[xnumber + 1][j] = ae[xnumber + 1][j][BED_CELL];
    }
    for (int i = 2; i <= xnumber; i++) {
        south[i][2] = as[i][2][BED_CELL];
        north[i][1] = an[i][1][BED_CELL];
        north[i][ynumber] = an[i][ynumber][BED_CELL];
        south[i][ynumber + 1] = as[i][ynumber + 1][BED_CELL];
    }
}

void bedloaddirections() {
    if (bedcoef1 == nullptr) {
        // The coefficient arrays exist only when F 78 was positive as the arrays were made.
        return;
    }
    for (int n = 1; n <= nsizes; n++) {
        for (int i = 2; i <= xnumber; i++) {
            for (int j = 2; j <= ynumber; j++) {
                turn_bedload_down_slope(n, i, j);
            }
        }
        size_coefficients(n);
    }
}
