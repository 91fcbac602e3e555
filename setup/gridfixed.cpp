// Fixed points of the plan-grid generators and the straightening of grid lines between them:
// inside a piece from fixed point a to fixed point e the points m are placed evenly on the
// straight line, v[m] = v[a] + (m - a) (v[e] - v[a]) / (e - a), for the plan position and the
// bed level. Levels above the bed are not touched.
#include "setup/gridfixed.h"

#include "common/arrays.h"
#include "common/control.h"
#include "common/grid.h"

namespace {
// Point (i, j) placed at the share of the way from point (ia, ja) to point (ie, je).
void place_between(int i, int j, int ia, int ja, int ie, int je, double share) {
    xc[i][j] = xc[ia][ja] + share * (xc[ie][je] - xc[ia][ja]);
    yc[i][j] = yc[ia][ja] + share * (yc[ie][je] - yc[ia][ja]);
    zc[i][j][1] = zc[ia][ja][1] + share * (zc[ie][je][1] - zc[ia][ja][1]);
}

bool linked(int** sidemap, int i) {
    return sidemap[i][0] != 0;
}
} // namespace

bool plan_grid_allocated() {
    return xc != nullptr && yc != nullptr && zc != nullptr;
}

NoMoveMask::NoMoveMask()
    : rows(ynumber + 2), fixed(static_cast<std::size_t>(xnumber + 2) * (ynumber + 2), 0) {
    for (int n = 1; n <= nnomove && n <= NOMOVE_POINTS; n++) {
        const int i = nomovei[n];
        const int j = nomovej[n];
        if (i >= 1 && i <= xnumber && j >= 1 && j <= ynumber) {
            fixed[static_cast<std::size_t>(i) * rows + j] = 1;
        }
    }
}

bool NoMoveMask::operator()(int i, int j) const {
    return fixed[static_cast<std::size_t>(i) * rows + j] != 0;
}

void straighten_along_i(int j, const NoMoveMask& nomove, int** sidemap, int seamj) {
    // A seam column starts after point line e: its points belong to another block's side.
    auto seam_after = [seamj](int e) { return Pi1MB[e + 1][seamj][0] != 0; };
    auto fixed = [&](int e) {
        return e == xnumber || nomove(e, j) || linked(sidemap, e) || linked(sidemap, e + 1) ||
               seam_after(e);
    };
    int start = 1;
    for (int piece = 0; piece < xnumber && start < xnumber; piece++) {
        int end = start + 1;
        while (!fixed(end)) {
            end++;
        }
        for (int m = start + 1; m < end; m++) {
            if (!linked(sidemap, m)) {
                place_between(m, j, start, j, end, j,
                              static_cast<double>(m - start) / (end - start));
            }
        }
        // The piece after a seam starts on the far side: no straight line bridges the seam.
        start = seam_after(end) ? end + 1 : end;
    }
}

void straighten_along_j(int i, const NoMoveMask& nomove) {
    int start = 1;
    for (int piece = 0; piece < ynumber && start < ynumber; piece++) {
        int end = start + 1;
        while (end < ynumber && !nomove(i, end)) {
            end++;
        }
        for (int m = start + 1; m < end; m++) {
            place_between(i, m, i, start, i, end, static_cast<double>(m - start) / (end - start));
        }
        start = end;
    }
}
