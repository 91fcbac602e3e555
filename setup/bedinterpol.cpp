// Bed levels of the plan grid from terrain points: every grid point (i, j) takes a level
// interpolated from the points of geodata by one of four methods (bedinterp, data set F 129):
//
//   0 Default: the nearest point in each of the four quadrants around the grid point; each
//     opposite pair is weighted by inverse distance (exact for a plane when the pair stands on a
//     line through the grid point), the pair with the shorter distances getting the larger share.
//   1 Minimum: per quadrant the mean and the lowest level of the points inside a radius of about
//     one grid spacing, averaged: a bed that leans towards the deep points of a rough survey.
//   2 Cross-sections1, 3 Cross-sections2: on each side of the grid line i the best point ahead
//     (towards cross-section i+1) and behind (towards i-1), chosen by direction and distance;
//     the two directions are weighted by inverse distance. Method 2 scores by direction first,
//     method 3 by the weight r^1.2 (1.05 - cos).
//
// A grid point within interpolfactor (F 47, m) of a terrain point takes that point's level
// (methods 0, 2 and 3). The levels go into the bed level zc[i][j][1]; the metric is rebuilt
// when the grid is implemented. The log boogie.bed lists the points used for every grid point.
#include "setup/setup.h"

#include "common/arrays.h"
#include "common/control.h"
#include "common/grid.h"
#include "common/runstate.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

// Method 0 takes no terrain point this far from the grid point or farther, m.
constexpr double QUADRANT_REACH = 100000.0;
// Start of the lowest level of a quadrant (method 1), m.
constexpr double LOWEST_START = 10000.0;
// Start distance of a candidate of methods 2 and 3 (its level counts as 0 when none is found), m.
constexpr double CANDIDATE_START = 10000.0;
// Keeps divisions by a zero distance or weight finite.
constexpr double TINY = 1.0e-20;
// Method 2: a better-aligned point replaces a candidate when it is less than this many times
// farther away; a nearer point replaces it when its direction cosine exceeds the second value.
constexpr double DIRECTION_REACH = 1.3;
constexpr double NEAR_ALIGNED = 0.8;
// Method 3: a candidate must lie within about 73 degrees of the direction; its weight is
// r^1.2 (1.05 - cos).
constexpr double WEIGHTED_MIN_COS = 0.3;
constexpr double WEIGHT_EXPONENT = 1.2;
constexpr double WEIGHT_ALIGNMENT = 1.05;

struct Offset {
    double dx; // m
    double dy; // m
    double r;  // m
};

Offset offset_from(int n, double x0, double y0) {
    const double dx = xg[n] - x0;
    const double dy = yg[n] - y0;
    return {dx, dy, std::sqrt(dx * dx + dy * dy)};
}

double level_of(int n) {
    return n > 0 ? zg[n] : 0.0;
}

void take_exact(FILE* log, int i, int j, int n) {
    std::fprintf(log, "Using exact value for %d %d: %lf\n", i, j, zg[n]);
    zc[i][j][1] = zg[n];
}

// ---- Method 0: nearest point per quadrant ----
// Quadrants 0..3 are Q1 (x >= x0, y >= y0), Q2 (x < x0, y >= y0), Q3 (x < x0, y < y0) and
// Q4 (x >= x0, y < y0).
int closed_quadrant(const Offset& d) {
    if (d.dx >= 0.0) {
        return d.dy >= 0.0 ? 0 : 3;
    }
    return d.dy >= 0.0 ? 1 : 2;
}

// Each method returns false when no terrain point gave the grid point a level: it lies outside
// the terrain points (or there are none), and its level is 0 (methods 0, 2, 3) or is kept (1).

bool interpolate_nearest(FILE* log, int i, int j) {
    const double x0 = xc[i][j];
    const double y0 = yc[i][j];
    int nearest[4] = {0, 0, 0, 0};
    double distance[4] = {QUADRANT_REACH, QUADRANT_REACH, QUADRANT_REACH, QUADRANT_REACH};
    double tolerance = interpolfactor;
    bool exact = false;
    for (int n = 1; n <= ngeodata; n++) {
        const Offset d = offset_from(n, x0, y0);
        const int q = closed_quadrant(d);
        if (d.r < distance[q]) {
            distance[q] = d.r;
            nearest[q] = n;
        }
        // At most one exact value per terrain point, the quadrants tested from Q4 back to Q1.
        for (int q = 3; q >= 0; q--) {
            if (distance[q] < tolerance) {
                take_exact(log, i, j, nearest[q]);
                tolerance = distance[q];
                exact = true;
                break;
            }
        }
    }
    if (exact) {
        return true;
    }
    std::fprintf(log, "First: %6d %6d %6d %6d %6d %6d\n", i, j, nearest[0], nearest[1], nearest[2],
                 nearest[3]);
    const bool diagonal13 = nearest[0] > 0 && nearest[2] > 0;
    const bool diagonal24 = nearest[1] > 0 && nearest[3] > 0;
    const double d1 = distance[0];
    const double d2 = distance[1];
    const double d3 = distance[2];
    const double d4 = distance[3];
    // Along each diagonal the nearer point weighs more: a plane is reproduced where the pair
    // stands on a line through the grid point.
    const double share1 = d3 / (d1 + d3);
    const double share2 = d4 / (d2 + d4);
    const double z13 = share1 * level_of(nearest[0]) + (1.0 - share1) * level_of(nearest[2]);
    const double z24 = share2 * level_of(nearest[1]) + (1.0 - share2) * level_of(nearest[3]);
    if (diagonal13 && diagonal24) {
        const double share24 = (d1 + d3) / (d1 + d2 + d3 + d4);
        zc[i][j][1] = share24 * z24 + (1.0 - share24) * z13;
    } else if (diagonal13) {
        zc[i][j][1] = z13;
    } else if (diagonal24) {
        zc[i][j][1] = z24;
    } else {
        zc[i][j][1] = 0.0;
        std::fprintf(log, "Warning, null value first loop for i,j=%d %d\n", i, j);
        return false;
    }
    return true;
}

// ---- Method 1: mean and lowest level inside a radius ----
double plan_distance2(int i1, int j1, int i2, int j2) {
    const double dx = xc[i1][j1] - xc[i2][j2];
    const double dy = yc[i1][j1] - yc[i2][j2];
    return dx * dx + dy * dy;
}

// About one grid spacing around point (i, j): half the diagonals of the 2 x 2 cells around it,
// one-sided on the first and the last cross-section. The points of the side lines j = 1 and
// j = ynumber take the radius of the point next to them on the same cross-section.
double search_radius(int i, int j) {
    const int jc = std::clamp(j, 2, std::max(2, ynumber - 1));
    if (i == 1) {
        return std::sqrt(plan_distance2(1, jc, 2, jc + 1) + plan_distance2(1, jc, 2, jc - 1));
    }
    if (i == xnumber) {
        return std::sqrt(plan_distance2(i, jc, i - 1, jc + 1) +
                         plan_distance2(i, jc, i - 1, jc - 1));
    }
    return 0.5 * std::sqrt(plan_distance2(i - 1, jc - 1, i + 1, jc + 1) +
                           plan_distance2(i + 1, jc - 1, i - 1, jc + 1));
}

// Open quadrants: a point on a line x = x0 or y = y0 belongs to none (-1).
int open_quadrant(const Offset& d) {
    if (d.dx > 0.0 && d.dy > 0.0) {
        return 0;
    }
    if (d.dx < 0.0 && d.dy > 0.0) {
        return 1;
    }
    if (d.dx < 0.0 && d.dy < 0.0) {
        return 2;
    }
    if (d.dx > 0.0 && d.dy < 0.0) {
        return 3;
    }
    return -1;
}

bool interpolate_minimum(FILE* log, int i, int j) {
    const double x0 = xc[i][j];
    const double y0 = yc[i][j];
    const double radius = search_radius(i, j);
    int count[4] = {0, 0, 0, 0};
    double sum[4] = {0.0, 0.0, 0.0, 0.0};
    double lowest[4] = {LOWEST_START, LOWEST_START, LOWEST_START, LOWEST_START};
    for (int n = 1; n <= ngeodata; n++) {
        const Offset d = offset_from(n, x0, y0);
        const int q = open_quadrant(d);
        if (q < 0 || d.r >= radius) {
            continue;
        }
        count[q]++;
        sum[q] += zg[n];
        lowest[q] = std::min(lowest[q], zg[n]);
    }
    std::fprintf(log, "Internal: %6d %6d %6d %6d %6d %6d\n", i, j, count[0], count[1], count[2],
                 count[3]);
    // Mean plus lowest level of a quadrant (twice its estimate).
    double estimate2[4];
    for (int q = 0; q < 4; q++) {
        estimate2[q] = count[q] > 0 ? sum[q] / count[q] + lowest[q] : 0.0;
    }
    const bool diagonal13 = count[0] > 0 && count[2] > 0;
    const bool diagonal24 = count[1] > 0 && count[3] > 0;
    if (diagonal13 && diagonal24) {
        zc[i][j][1] = (estimate2[0] + estimate2[1] + estimate2[2] + estimate2[3]) / 8.0;
    } else if (diagonal13) {
        zc[i][j][1] = (estimate2[0] + estimate2[2]) / 4.0;
    } else if (diagonal24) {
        zc[i][j][1] = (estimate2[1] + estimate2[3]) / 4.0;
    } else if (count[0] + count[1] + count[2] + count[3] > 0) {
        // Points on one side only: the level leans to that side.
        std::fprintf(log, "Warning, using scewed value for i,j= %d %d\n", i, j);
        double total = 0.0;
        int quadrants = 0;
        for (int q = 0; q < 4; q++) {
            if (count[q] > 0) {
                total += 0.5 * estimate2[q];
                quadrants++;
            }
        }
        zc[i][j][1] = total / quadrants;
    } else {
        std::fprintf(log, "Could not use internal intepolation for i,j=%d %d\n", i, j);
        return false;
    }
    return true;
}

// ---- Methods 2 and 3: points ahead and behind along the grid line i ----
struct Candidate {
    int n = 0;
    double r = CANDIDATE_START;      // m
    double cosine = 0.0;             // direction cosine (method 2)
    double weight = CANDIDATE_START; // r^1.2 (1.05 - cos) (method 3)
};

struct Direction {
    double x;
    double y;
};

// The candidate on one side of one direction: method 2 prefers the better-aligned point unless
// it is much farther, method 3 the point of least weight within about 73 degrees.
void consider(Candidate& candidate, int n, double r, double cosine, bool weighted) {
    if (weighted) {
        const double weight = std::pow(r, WEIGHT_EXPONENT) * (WEIGHT_ALIGNMENT - cosine);
        if (cosine > WEIGHTED_MIN_COS && weight < candidate.weight) {
            candidate = {n, r, cosine, weight};
        }
        return;
    }
    if ((cosine > candidate.cosine && r < DIRECTION_REACH * candidate.r) ||
        (r < candidate.r && cosine > NEAR_ALIGNED)) {
        candidate.n = n;
        candidate.r = r;
        candidate.cosine = cosine;
    }
}

void consider_direction(Candidate& left, Candidate& right, Direction a, int n, const Offset& d,
                        bool weighted) {
    const double cosine =
        (a.x * d.dx + a.y * d.dy) / (std::sqrt(a.x * a.x + a.y * a.y + TINY) * (d.r + TINY));
    const double side = a.x * d.dy - a.y * d.dx; // positive: the point lies left of a
    if (side > 0.0) {
        consider(left, n, d.r, cosine, weighted);
    } else if (side < 0.0) {
        consider(right, n, d.r, cosine, weighted);
    }
}

// A side without a candidate takes the point and distance of the other side.
void borrow(Candidate& first, Candidate& second) {
    if (first.n == 0) {
        first.n = second.n;
        first.r = second.r;
    } else if (second.n == 0) {
        second.n = first.n;
        second.r = first.r;
    }
}

// Level in one direction from its two candidates, each weighted by the other's misfit.
double direction_level(const Candidate& left, const Candidate& right, bool weighted) {
    if (weighted) {
        const double inverseleft = 1.0 / (left.weight + TINY);
        const double inverseright = 1.0 / (right.weight + TINY);
        return (level_of(left.n) * inverseleft + level_of(right.n) * inverseright) /
               (inverseleft + inverseright);
    }
    const double misfitleft = (1.0 - left.cosine) * left.r;
    const double misfitright = (1.0 - right.cosine) * right.r;
    return (level_of(left.n) * misfitright + level_of(right.n) * misfitleft) /
           (misfitleft + misfitright + TINY);
}

bool interpolate_along_line(FILE* log, int i, int j, bool weighted) {
    const double x0 = xc[i][j];
    const double y0 = yc[i][j];
    // Towards the next and the previous cross-section; the end cross-sections mirror the one
    // direction they have.
    Direction ahead{0.0, 0.0};
    Direction behind{0.0, 0.0};
    if (i < xnumber) {
        ahead = {xc[i + 1][j] - x0, yc[i + 1][j] - y0};
    }
    if (i > 1) {
        behind = {xc[i - 1][j] - x0, yc[i - 1][j] - y0};
    }
    if (i == 1) {
        behind = {-ahead.x, -ahead.y};
    }
    if (i == xnumber) {
        ahead = {-behind.x, -behind.y};
    }

    Candidate aheadleft;
    Candidate aheadright;
    Candidate behindleft;
    Candidate behindright;
    double tolerance = interpolfactor;
    bool exact = false;
    for (int n = 1; n <= ngeodata; n++) {
        const Offset d = offset_from(n, x0, y0);
        if (d.r < tolerance) {
            take_exact(log, i, j, n);
            tolerance = d.r;
            exact = true;
            continue;
        }
        if (exact) {
            continue;
        }
        consider_direction(aheadleft, aheadright, ahead, n, d, weighted);
        consider_direction(behindleft, behindright, behind, n, d, weighted);
    }
    if (exact) {
        return true;
    }

    const bool nothingahead = aheadleft.n == 0 && aheadright.n == 0;
    const bool nothingbehind = behindleft.n == 0 && behindright.n == 0;
    borrow(aheadleft, aheadright);
    borrow(behindleft, behindright);
    double zahead = direction_level(aheadleft, aheadright, weighted);
    double zbehind = direction_level(behindleft, behindright, weighted);
    if (weighted) {
        if (nothingahead) {
            zahead = zbehind;
        }
        if (nothingbehind) {
            zbehind = zahead;
        }
    }
    // Each direction weighs by the distance of the other: the nearer side counts more.
    const double rahead = aheadleft.r + aheadright.r;
    const double rbehind = behindleft.r + behindright.r;
    zc[i][j][1] = (rbehind * zahead + rahead * zbehind) / (rbehind + rahead + TINY);
    std::fprintf(log, "Internal: %6d %6d %6d %6d %6d %6d\n", i, j, aheadleft.n, aheadright.n,
                 behindleft.n, behindright.n);
    return !(nothingahead && nothingbehind);
}

// Whether some quadrant around the grid point (closed as in method 0) holds no terrain point: a
// point outside the cloud of terrain points always has one (a line through it leaves the whole
// cloud on one side, and that side's half-plane holds a whole quadrant). A grid point on a
// terrain point (within interpolfactor, F 47) is on the survey, also at its edge.
bool outside_terrain(int i, int j) {
    bool occupied[4] = {false, false, false, false};
    for (int n = 1; n <= ngeodata; n++) {
        const Offset d = offset_from(n, xc[i][j], yc[i][j]);
        if (d.r < interpolfactor) {
            return false;
        }
        occupied[closed_quadrant(d)] = true;
    }
    return !(occupied[0] && occupied[1] && occupied[2] && occupied[3]);
}

} // namespace

BedInterpolation bedinterpol() {
    BedInterpolation done;
    if (xc == nullptr || yc == nullptr || zc == nullptr) {
        return done; // no grid to put levels on
    }
    if (ngeodata == 0) {
        readgeodata();
    }
    FILE* log = std::fopen("boogie.bed", "a");
    if (log == nullptr) {
        return done;
    }
    const bool method = bedinterp >= 0 && bedinterp <= 3;
    for (int i = 1; i <= xnumber; i++) {
        set_statustext(" calculating section %d ", i);
        for (int j = 1; j <= ynumber && method; j++) {
            bool levelled = true;
            switch (bedinterp) {
            case 0:
                levelled = interpolate_nearest(log, i, j);
                break;
            case 1:
                levelled = interpolate_minimum(log, i, j);
                break;
            case 2:
                levelled = interpolate_along_line(log, i, j, false);
                break;
            default:
                levelled = interpolate_along_line(log, i, j, true);
                break;
            }
            done.points++;
            done.withoutlevel += levelled ? 0 : 1;
            done.outside += outside_terrain(i, j) ? 1 : 0;
        }
    }
    // A grid point beyond the terrain points gets an extrapolated level, or none: a bed of 0 m
    // (or its old level) among interpolated neighbours, which the user must hear of where he
    // looks.
    if (done.outside > 0 || done.withoutlevel > 0) {
        const char* kept = bedinterp == 1 ? "kept their bed level" : "got the bed level 0";
        std::fprintf(log, "%ld grid points outside the terrain points, %ld %s\n", done.outside,
                     done.withoutlevel, kept);
        set_statustext_done(
            "Finished bed interpolation: %ld grid points outside the terrain points, "
            "%ld %s",
            done.outside, done.withoutlevel, kept);
    } else {
        set_statustext_done("Finished bed interpolation");
    }
    std::fclose(log);
    return done;
}
