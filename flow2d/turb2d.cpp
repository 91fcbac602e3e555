// Production and dissipation of the depth-averaged k-epsilon models (Rastogi and Rodi 1978):
//
//   P = mu_t V [2 (du/dx)^2 + 2 (dv/dy)^2 + (du/dy + dv/dx)^2]   (W, column volume V)
//   k:       wap = rho V eps / k                          (dissipation, implicit)
//   epsilon: wap = C2 rho V eps / k, source = C1 P eps / k
//
// with C1 = 1.44 x 1.3 = 1.872 (the production carries the momentum viscosity, which the
// epsilon Prandtl number 1.3 would otherwise divide) and C2 = 1.92 for the standard model.
// The RNG model (Yakhot et al. 1992) scales P by 0.719 for k, uses C1 = 1.42 x 0.719 = 1.02098
// and C2 = 1.68 + C_mu eta^3 (1 - eta / 4.38) / (1 + 0.012 eta^3) with eta^2 = (P / V mu_t)
// (k / eps), the square of the strain rate times k / eps. The gradients are Gauss sums over the
// column faces of distance-weighted face values. The terms are set, not added: they are the first
// of the equation's own terms.
#include "flow2d/flow2d.h"

#include "common/arrays.h"
#include "common/constants.h"
#include "common/control.h"
#include "common/equation.h"
#include "common/grid.h"
#include "common/log.h"
#include "common/runstate.h"
#include "equations/equations.h"
#include "equations/facecoupling.h"
#include "flow2d/columns.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double RNG_PRODUCTION = 0.719;
constexpr double C1_STANDARD = 1.872;
constexpr double C2_STANDARD_RHO = 1920.0; // rho C2
constexpr double C1_RNG = 1.02098;
constexpr double RNG_C2 = 1.68;
constexpr double RNG_ETA0 = 4.38;
constexpr double RNG_BETA = 0.012;

// Difference of the two distance-weighted face values of phi across column (i, j) along i and
// along j; a block side takes the linked column (with its half length along i) as neighbour.
struct Differences {
    double di;
    double dj;
};

// Whether column (i, j) lies in a box (G 13) whose sides lay no wall (type 0) and in none that
// does: its faces are closed, yet the water slides along them without friction.
bool open_box_column(int i, int j) {
    if (!box_column(i, j)) {
        return false;
    }
    for (int n = 1; n <= OutblockNo; n++) {
        const OutblockRecord& box = Outblock[n];
        if (box.type >= 1 && box.i1 <= i && i <= box.i2 && box.j1 <= j && j <= box.j2) {
            return false;
        }
    }
    return true;
}

Differences differences(double*** phi, int i, int j) {
    const double h = halfdx[i][j][0];
    // A seam column meets the side column of the other block through its i-1 face: that
    // column, with its half length across the side, is the neighbour upstream.
    double west = phi[i - 1][j][0];
    double hwest = halfdx[i - 1][j][0];
    if (MBNo > 0 && Pi1MB[i][j][0] != 0) {
        const int* link = Pi1MB[i][j];
        west = phi[link[0]][link[1]][0];
        hwest = halfdy[link[0]][link[1]][0];
    }
    double east = phi[i + 1][j][0];
    double heast = halfdx[i + 1][j][0];
    // A box column holds no flow: its velocity of 0 is the water's only where its side is a
    // wall (type 1 or more), whose friction the shear against it stands for. Beside a box
    // without walls the water slides along the closed face, as along a frictionless bank: the
    // column itself stands in for the box, and the face adds no shear. Read as water at rest,
    // the box made turbulence along every side of a type 0 box, as much as beside a wall.
    if (blocked_along_i(i, j, -1, open_box_column)) {
        west = phi[i][j][0];
        hwest = h;
    }
    if (open_box_column(i + 1, j)) {
        east = phi[i][j][0];
        heast = h;
    }
    const double up = h / (heast + h);
    const double down = h / (hwest + h);
    const double faceup = up * east + (1.0 - up) * phi[i][j][0];
    const double facedown = down * west + (1.0 - down) * phi[i][j][0];

    const double hy = halfdy[i][j][0];
    double north = phi[i][j + 1][0];
    double hnorth = halfdy[i][j + 1][0];
    double south = phi[i][j - 1][0];
    double hsouth = halfdy[i][j - 1][0];
    // A bank has no column beyond it: the cells outside the sides hold no flow of the
    // depth-averaged model (the side faces carry no diffusion either), so the gradient across
    // a bank is taken as zero, the column itself standing in for the missing neighbour. The
    // shear at a bank wall is the business of a wall law, not of the interior gradients.
    if (j == ynumber) {
        north = phi[i][j][0];
        hnorth = hy;
    }
    if (j == 2) {
        south = phi[i][j][0];
        hsouth = hy;
    }
    int s = 0;
    int q = 0;
    if (MBNo > 0 && j == ynumber && link_cell(Pj2MB[i], s, q)) {
        north = phi[s][q][0];
        hnorth = halfdx[s][q][0];
    }
    if (MBNo > 0 && j == 2 && link_cell(Pj1MB[i], s, q)) {
        south = phi[s][q][0];
        hsouth = halfdx[s][q][0];
    }
    if (j < ynumber && open_box_column(i, j + 1)) {
        north = phi[i][j][0];
        hnorth = hy;
    }
    if (j > 2 && open_box_column(i, j - 1)) {
        south = phi[i][j][0];
        hsouth = hy;
    }
    const double wn = hy / (hnorth + hy);
    const double ws = hy / (hsouth + hy);
    const double facenorth = wn * north + (1.0 - wn) * phi[i][j][0];
    const double facesouth = ws * south + (1.0 - ws) * phi[i][j][0];
    return {faceup - facedown, facenorth - facesouth};
}

// Shear production of column (i, j), W.
double production(int i, int j) {
    const Differences du = differences(xvel, i, j);
    const double ai = areai[i][j][0];
    const double aj = areaj[i][j][0];
    const double* ni = normi[i][j];
    const double* nj = normj[i][j];
    const Differences dv = differences(yvel, i, j);
    const double gxx = ai * ni[0] * du.di + aj * nj[0] * du.dj;
    const double gyy = ai * ni[1] * dv.di + aj * nj[1] * dv.dj;
    const double gxy = ai * (ni[1] * du.di + ni[0] * dv.di) + aj * (nj[1] * du.dj + nj[0] * dv.dj);
    const double volume = 2.0 * planarea[i][j] * halfdz[i][j][0];
    return eddyvisc[i][j][0] * (gxy * gxy + 2.0 * (gxx * gxx + gyy * gyy)) / volume;
}

} // namespace

void turb2d() {
    const int model = TurbulenceModel;
    if (model >= 2) {
        return;
    }
    // The log is written only on an error, but a run whose log cannot be written ends here.
    require_boogie();
    if (equation != EQ_KINEN && equation != EQ_EPSILON) {
        boogie_printf("Error in turbulence calc., Equation = %d\n", equation);
        noruk_exit(ExitStatus::internal);
    }
    const int X = xnumber;
    const int Y = ynumber;
    for (int i = 2; i <= X; i++) {
        for (int j = 2; j <= Y; j++) {
            source[i][j][0] = production(i, j);
        }
    }
    // The last cross-section before a joint's seam cells would take a seam cell of the other
    // block as its downstream neighbour in the shear of its production: it takes the
    // production of the cross-section before it.
    for (int b = 1; b <= MBNo; b++) {
        const int first = MBfirst[b];
        if (first < 2 || first > X) {
            continue;
        }
        for (int j = 2; j <= Y; j++) {
            source[first][j][0] = source[first - 1][j][0];
        }
    }
    for (int i = 2; i <= X; i++) {
        for (int j = 2; j <= Y; j++) {
            const double volume = 2.0 * planarea[i][j] * halfdz[i][j][0];
            const double k = kinen[i][j][0];
            const double eps = epsilon[i][j][0];
            const double ratio = eps / (k + 1e-20);
            double& prod = source[i][j][0];
            if (equation == EQ_KINEN) {
                wap[i][j][0] = WATER_DENSITY * volume * ratio;
                if (model == 1) {
                    prod *= RNG_PRODUCTION;
                }
            } else if (model == 0) {
                wap[i][j][0] = C2_STANDARD_RHO * volume * ratio;
                prod = C1_STANDARD * prod * ratio;
            } else {
                const double strain = RNG_PRODUCTION * prod / volume * k / (eps + 1e-20) /
                                      (RNG_PRODUCTION * eddyvisc[i][j][0]);
                const double eta = std::min(1e30, std::sqrt(strain));
                const double eta3 = eta * eta * eta;
                const double c2 =
                    RNG_C2 + CMU_RNG * eta3 * (1.0 - eta / RNG_ETA0) / (1.0 + RNG_BETA * eta3);
                wap[i][j][0] = WATER_DENSITY * volume * c2 * ratio;
                prod = C1_RNG * prod * ratio;
            }
        }
    }
}
