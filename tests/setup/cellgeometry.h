// Geometry of a grid cell worked out from its corner points, for checking the metric: the plan
// area of a quadrilateral and the balance of area times outward normal over a cell's faces.
#pragma once

#include "common/arrays.h"
#include "common/grid.h"

#include <cmath>

struct PlanPoint {
    double x;
    double y;
};

inline PlanPoint plan_point(int i, int j) {
    return {xc[i][j], yc[i][j]};
}

// Plan area (m2) of a quadrilateral by the shoelace formula: positive when the corners run
// counter-clockwise.
inline double shoelace_area(const PlanPoint (&corners)[4]) {
    double twice = 0.0;
    for (int n = 0; n < 4; n++) {
        const PlanPoint& a = corners[n];
        const PlanPoint& b = corners[(n + 1) % 4];
        twice += a.x * b.y - b.x * a.y;
    }
    return 0.5 * twice;
}

// Plan area of the ordinary column (i, j), corners counter-clockwise for a right-handed grid.
inline double shoelace_area(int i, int j) {
    return shoelace_area(
        {plan_point(i - 1, j - 1), plan_point(i, j - 1), plan_point(i, j), plan_point(i - 1, j)});
}

// Moves every grid line by a different amount: in plan by up to planx and plany (m), and each
// level by up to wobble (m) plus a share of lean (m per level) that grows upwards, so that no
// two cells keep the same shape and no face stays plane.
inline void distort_grid(double planx, double plany, double wobble, double lean) {
    for (int i = 1; i <= xnumber; i++) {
        for (int j = 1; j <= ynumber; j++) {
            const double phase = 1.7 * i + 2.3 * j;
            xc[i][j] += planx * std::sin(phase);
            yc[i][j] += plany * std::cos(1.3 * phase);
            for (int k = 1; k <= znumber; k++) {
                zc[i][j][k] += wobble * std::sin(phase + k) + lean * (k - 1) * std::cos(phase);
            }
        }
    }
}

struct Closure {
    double x, y, z;
};

// Sum of area times outward normal (m2) over the faces of cell (i, j, k) except its face
// towards i-1, which for a seam cell lies on another block.
inline Closure faces_but_back(int i, int j, int k) {
    Closure sum{0.0, 0.0, 0.0};
    sum.x += areai[i][j][k] * normi[i][j][0];
    sum.y += areai[i][j][k] * normi[i][j][1];
    sum.x += areaj[i][j][k] * normj[i][j][0] - areaj[i][j - 1][k] * normj[i][j - 1][0];
    sum.y += areaj[i][j][k] * normj[i][j][1] - areaj[i][j - 1][k] * normj[i][j - 1][1];
    sum.x += areak[i][j][k] * normk[i][j][k][0] - areak[i][j][k - 1] * normk[i][j][k - 1][0];
    sum.y += areak[i][j][k] * normk[i][j][k][1] - areak[i][j][k - 1] * normk[i][j][k - 1][1];
    sum.z += areak[i][j][k] * normk[i][j][k][2] - areak[i][j][k - 1] * normk[i][j][k - 1][2];
    return sum;
}

// The same over all six faces of an ordinary cell (i, j, k): zero when the cell closes.
inline Closure face_sum(int i, int j, int k) {
    Closure sum = faces_but_back(i, j, k);
    sum.x -= areai[i - 1][j][k] * normi[i - 1][j][0];
    sum.y -= areai[i - 1][j][k] * normi[i - 1][j][1];
    return sum;
}
