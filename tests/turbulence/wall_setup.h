// Set-up shared by the wall-law tests: a fixture channel with the turbulence constants and the
// roughness of bed, banks and other walls, wall flags laid as the boundary set-up lays them,
// the coefficients of the current equation set everywhere, and a varied flow with the state of
// wap and source for comparing chunked calls with the whole grid.
#pragma once

#include "common/arrays.h"
#include "common/constants.h"
#include "common/control.h"
#include "common/equation.h"
#include "common/grid.h"
#include "support/fixture.h"
#include "turbulence/turbulence.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace walltest {

constexpr double CMU = 0.09;
constexpr double KAPPA = 0.4;
// The laws write sqrt(1000) as 31.62: terms through it agree with rho u* to 1e-4.
constexpr double LAW_ROUNDING = 2e-4;

// Roughness heights, m: the bed of every column, the banks at j = 2 and j = ynumber, and the
// walls away from the banks (F 16).
struct WallRoughness {
    double bed, bank1, bank2, other;
};

// Builds the channel and sets c_mu, kappa and the roughness heights.
inline void build_wall_channel(const Channel& channel, const WallRoughness& ks) {
    ASSERT_TRUE(build_channel(channel));
    set_cmu(CMU);
    kappa = KAPPA;
    ksbed = ks.other;
    kswall1 = ks.bank1;
    kswall2 = ks.bank2;
    for (int i = 0; i <= xnumber + 1; i++) {
        for (int j = 0; j <= ynumber + 1; j++) {
            roughness[i][j] = ks.bed;
        }
    }
}

// Every cell of the arrays, ghosts included, in i, j, k order.
template <class Body> void each_cell(Body body) {
    for (int i = 0; i <= xnumber + 1; i++) {
        for (int j = 0; j <= ynumber + 1; j++) {
            for (int k = 0; k <= znumber + 1; k++) {
                body(i, j, k);
            }
        }
    }
}

inline void clear_walls() {
    each_cell([](int i, int j, int k) {
        wallflagi[i][j][k] = wallflagj[i][j][k] = wallflagk[i][j][k] = 0;
        wallcell[i][j][k] = 0;
    });
}

// A wall on the face of direction 0 (i), 1 (j) or 2 (k) of the cell: flag +1 the low-index
// face, -1 the high-index face.
inline void set_wall(int i, int j, int k, int direction, int flag) {
    int*** flags[3] = {wallflagi, wallflagj, wallflagk};
    flags[direction][i][j][k] = flag;
    wallcell[i][j][k] = 1;
}

// Bed and both banks of every column, as the boundary set-up lays them in an open channel.
inline void set_channel_walls() {
    clear_walls();
    for (int i = 2; i <= xnumber; i++) {
        for (int j = 2; j <= ynumber; j++) {
            set_wall(i, j, 2, 2, 1);
        }
        for (int k = 2; k <= znumber; k++) {
            set_wall(i, 2, k, 1, 1);
            set_wall(i, ynumber, k, 1, -1);
        }
    }
}

// wap and source of every cell.
inline void set_coefficients(double centre, double value) {
    each_cell([=](int i, int j, int k) {
        wap[i][j][k] = centre;
        source[i][j][k] = value;
    });
}

// The same velocity (m/s) and k (m2/s2) in every cell.
inline void lay_uniform_flow(double u, double v, double w, double k0) {
    each_cell([=](int i, int j, int k) {
        xvel[i][j][k] = u;
        yvel[i][j][k] = v;
        zvel[i][j][k] = w;
        kinen[i][j][k] = k0;
    });
}

// ---- Wall faces and forces ----

struct Face {
    double y;    // distance of the cell centre from the wall, m
    double area; // m2
    double n[3]; // unit normal
};

// The wall face of a cell from the metric: direction 0 (i), 1 (j) or 2 (k), flag +1 the
// low-index face, -1 the high-index face.
inline Face face_of(int i, int j, int k, int direction, int flag) {
    Face face{};
    if (direction == 0) {
        const int fi = flag > 0 ? i - 1 : i;
        face = {halfdx[i][j][k], areai[fi][j][k], {normi[fi][j][0], normi[fi][j][1], 0.0}};
    } else if (direction == 1) {
        const int fj = flag > 0 ? j - 1 : j;
        face = {halfdy[i][j][k], areaj[i][fj][k], {normj[i][fj][0], normj[i][fj][1], 0.0}};
    } else {
        const int fk = flag > 0 ? k - 1 : k;
        face = {halfdz[i][j][k],
                areak[i][j][fk],
                {normk[i][j][fk][0], normk[i][j][fk][1], normk[i][j][fk][2]}};
    }
    return face;
}

// Force of the walls on the cell's momentum of equation eq after the wall law `law` (from
// cleared coefficients), N: the implicit sink wap u_e less the explicit return in source.
inline double wall_force(int eq, int i, int j, int k, void (*law)() = wall_laws) {
    double*** velocity[3] = {xvel, yvel, zvel};
    set_coefficients(0.0, 0.0);
    equation = eq;
    law();
    return wap[i][j][k] * velocity[eq - 1][i][j][k] - source[i][j][k];
}

// The value that cell (i, j, k) is fixed at.
inline double fixed_value(int i, int j, int k) {
    EXPECT_GE(wap[i][j][k], FIXED_WAP) << i << " " << j << " " << k;
    return source[i][j][k] / wap[i][j][k];
}

// ---- Chunked calls against the whole grid ----

// A flow that varies from cell to cell, with k everywhere positive.
inline void lay_varied_flow() {
    each_cell([](int i, int j, int k) {
        xvel[i][j][k] = 0.5 + 0.1 * std::sin(i + 2.0 * j + 3.0 * k);
        yvel[i][j][k] = 0.1 * std::cos(2.0 * i + j);
        zvel[i][j][k] = -0.005;
        kinen[i][j][k] = 0.002 * (1.0 + 0.5 * std::sin(1.0 * i * k));
    });
}

// Coefficients that differ from cell to cell, so that a cell written twice or not at all shows.
inline void reset_coefficients() {
    each_cell([](int i, int j, int k) {
        wap[i][j][k] = 1.0 + i;
        source[i][j][k] = 2.0 + j;
    });
}

// wap and source of every cell, in i, j, k order.
inline std::vector<double> coefficient_state() {
    std::vector<double> values;
    each_cell([&values](int i, int j, int k) {
        values.push_back(wap[i][j][k]);
        values.push_back(source[i][j][k]);
    });
    return values;
}

// The state after the chunk kernel over 2..3, 4..7 and 8..xnumber, from reset_coefficients.
inline std::vector<double> chunked_state() {
    reset_coefficients();
    wall_lawsOpenMP(2, 3);
    wall_lawsOpenMP(4, 7);
    wall_lawsOpenMP(8, xnumber);
    return coefficient_state();
}

} // namespace walltest
