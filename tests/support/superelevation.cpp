/*
 * Finds the bend of sharpest curvature along the middle line of a koosurf grid. For each section
 * of that bend it compares the measured cross-slope, outer minus inner water level, with the
 * prediction u²B/(gR), where u is the section-mean speed from result fluxes. Both values are
 * averaged over the sections. result_head reads the iteration count and six residuals from the
 * head of result.
 */
#include "support/superelevation.h"

#include "common/constants.h"
#include "support/project.h"

#include <cmath>
#include <cstdio>

Bend sharpest_bend(const SurfaceGrid& surface, int xnumber, int ynumber) {
    // This is the middle grid point: ynumber 5 gives 3, and 4 gives 2.
    const int jm = (ynumber + 1) / 2;
    std::vector<double> curvature(xnumber + 1, 0.0);
    for (int i = 2; i < xnumber; i++) {
        // Signed curvature of the circle through three points of the middle line (1/m).
        const SurfacePoint& a = surface.at({i - 1, jm});
        const SurfacePoint& b = surface.at({i, jm});
        const SurfacePoint& c = surface.at({i + 1, jm});
        const double cross = (b.x - a.x) * (c.y - b.y) - (b.y - a.y) * (c.x - b.x);
        const double ab = std::hypot(b.x - a.x, b.y - a.y);
        const double bc = std::hypot(c.x - b.x, c.y - b.y);
        const double ca = std::hypot(a.x - c.x, a.y - c.y);
        // This is the circumcircle's curvature 1/R, positive for a left turn. For a(0,0) b(1,1)
        // c(2,0): cross = -2, ab = bc = √2 and ca = 2, so 2*(-2)/4 = -1, a right turn of radius 1.
        // A straight line gives 0.
        curvature[i] = 2.0 * cross / (ab * bc * ca);
    }
    int apex = 2;
    for (int i = 2; i < xnumber; i++) {
        // Ties keep the earlier section.
        if (std::fabs(curvature[i]) > std::fabs(curvature[apex])) {
            apex = i;
        }
    }
    Bend bend;
    bend.side = curvature[apex] > 0.0 ? 1 : -1;
    double sum = 0.0;
    // Sections are added outward from the apex while their curvature has the apex's sign and at
    // least 80% of its size.
    for (int i = apex; i >= 2 && curvature[i] * bend.side >= 0.8 * std::fabs(curvature[apex]);
         i--) {
        bend.sections.push_back(i);
        sum += std::fabs(curvature[i]);
    }
    for (int i = apex + 1;
         i < xnumber && curvature[i] * bend.side >= 0.8 * std::fabs(curvature[apex]); i++) {
        bend.sections.push_back(i);
        sum += std::fabs(curvature[i]);
    }
    // Count over summed curvature is the inverse of the mean curvature. Curvatures 0.01 and 0.009
    // give 2/0.019, about 105 m.
    bend.radius = bend.sections.size() / sum;
    return bend;
}

int point_at(const SurfaceGrid& surface, int i, int ynumber, double offset) {
    const int jm = (ynumber + 1) / 2;
    const SurfacePoint& middle = surface.at({i, jm});
    int best = jm;
    double bestgap = 1e30;
    for (int j = 1; j <= ynumber; j++) {
        const SurfacePoint& p = surface.at({i, j});
        // This is straight-line distance from the middle point, negative for j below the middle,
        // so negative offsets pick points on the low-j side.
        const double distance = std::hypot(p.x - middle.x, p.y - middle.y) * (j < jm ? -1.0 : 1.0);
        if (std::fabs(distance - offset) < bestgap) {
            bestgap = std::fabs(distance - offset);
            best = j;
        }
    }
    return best;
}

Superelevation bend_superelevation(const ResultFile& result, const SurfaceGrid& surface,
                                   double channelwidth) {
    const int X = result.xnumber;
    const int Y = result.ynumber;
    const Bend bend = sharpest_bend(surface, X, Y);
    Superelevation s;
    for (int i : bend.sections) {
        const int right = point_at(surface, i, Y, -0.5 * channelwidth);
        const int left = point_at(surface, i, Y, 0.5 * channelwidth);
        // In a left turn the inner bank is the high-j (left) point.
        const double inner = surface.at({i, bend.side > 0 ? left : right}).level;
        const double outer = surface.at({i, bend.side > 0 ? right : left}).level;
        // The channel's cells: between the two bank points (cell j lies between points j-1, j).
        double flux = 0.0;
        double area = 0.0;
        for (int j = right + 1; j <= left; j++) {
            const SurfacePoint& a = surface.at({i, j - 1});
            const SurfacePoint& b = surface.at({i, j});
            // Each cell's area is its width between points times the mean of the two water depths.
            area += std::hypot(b.x - a.x, b.y - a.y) * 0.5 * (a.level - a.bed + b.level - b.bed);
            for (int k = 2; k <= result.znumber; k++) {
                flux += result.at(i, j, k, RES_F1);
            }
        }
        // The mass flux through the section, divided by density and flow area, gives the mean
        // speed.
        const double speed = flux / WATER_DENSITY / area;
        s.measured += outer - inner;
        s.predicted += speed * speed * channelwidth / (GRAVITY * bend.radius);
    }
    s.measured /= bend.sections.size();
    s.predicted /= bend.sections.size();
    return s;
}

ResultHead result_head(const std::string& name) {
    ResultHead head;
    const std::string text = read_file(name);
    // A head that does not match leaves iteration at its default; residuals keep theirs when no
    // "Residuals:" line exists.
    std::sscanf(text.c_str(), "Results from NORUK - flow, iter = %ld", &head.iteration);
    const std::size_t line = text.find("Residuals:");
    if (line != std::string::npos) {
        std::sscanf(text.c_str() + line, "Residuals: %lf %lf %lf %lf %lf %lf", &head.residuals[0],
                    &head.residuals[1], &head.residuals[2], &head.residuals[3], &head.residuals[4],
                    &head.residuals[5]);
    }
    return head;
}
