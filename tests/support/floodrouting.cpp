/*
 * Computes two reference routings for a reach from its surface grid alone and holds a run's
 * outflow against them. route_flood takes the grid's extent from its largest keys, sums the plan
 * area and the centre-line length, and builds a rating from the outlet's flow area at each level.
 * It then steps a level pool and a Muskingum-Cunge reach over the same inflow, recording each
 * one's peak and its time. expect_routed_peak picks its bounds by the reach's Peclet number, and
 * outlet_level_of supplies the starting outlet level from a control text's W 1 line.
 */
#include "support/floodrouting.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <sstream>
#include <string>

namespace {

constexpr double RATING_EXPONENT = 5.0 / 3.0;

// Flow area (m2) and top width (m) of the last cross-section of points with its water at
// level: the trapezoid of every pair of neighbouring points, a partly wet pair wet over the
// share of its width below the level.
struct Section {
    double area = 0.0;
    double width = 0.0;
};
Section outlet_section(const SurfaceGrid& grid, int X, int Y, double level) {
    Section section;
    for (int j = 1; j < Y; j++) {
        const SurfacePoint& p = grid.at({X, j});
        const SurfacePoint& q = grid.at({X, j + 1});
        const double span = std::hypot(q.x - p.x, q.y - p.y);
        const double a = level - p.bed;
        const double b = level - q.bed;
        section.area += 0.5 * span * (std::max(a, 0.0) + std::max(b, 0.0));
        if (a > 0.0 && b > 0.0) {
            section.width += span;
        } else if (a > 0.0 || b > 0.0) {
            // A partly wet pair is wet over the share of its span on the wet side of a straight
            // bed, e.g. a = 0.3 m and b = -0.1 m wet 0.3 / 0.4 = 0.75 of the span.
            section.width += span * std::max(a, b) / (std::fabs(a) + std::fabs(b));
        }
    }
    return section;
}

} // namespace

FloodRouting route_flood(const SurfaceGrid& grid, double startflow, double outletlevel,
                         const std::function<double(double)>& inflow, double duration) {
    FloodRouting routing;
    int X = 0;
    int Y = 0;
    // The grid is keyed by (i, j), so X and Y become the last cross-section and the last point of
    // a cross-section.
    for (const auto& [point, value] : grid) {
        X = std::max(X, point.first);
        Y = std::max(Y, point.second);
    }
    for (int i = 1; i < X; i++) {
        for (int j = 1; j < Y; j++) {
            routing.planarea += column_plan_area(grid, i, j);
        }
    }
    // The middle point of a cross-section, e.g. 3 for Y = 5 and 2 for Y = 4.
    const int centre = (Y + 1) / 2;
    for (int i = 1; i < X; i++) {
        const SurfacePoint& p = grid.at({i, centre});
        const SurfacePoint& q = grid.at({i + 1, centre});
        routing.length += std::hypot(q.x - p.x, q.y - p.y);
    }
    const Section start = outlet_section(grid, X, Y, outletlevel);
    // Passes exactly startflow at the outlet level, where the area ratio is 1.
    const auto rating = [&](double level) {
        return startflow *
               std::pow(outlet_section(grid, X, Y, level).area / start.area, RATING_EXPONENT);
    };

    // The level pool, by explicit steps of half a second (the pool's time constant is
    // minutes).
    constexpr double POOL_STEP = 0.5; // s
    double level = outletlevel;
    // Explicit steps: the outflow is taken at the level at the start of a step, and the level
    // rises by the step's excess of inflow over outflow spread over the plan area. The peak is
    // stamped with that start time.
    for (double t = 0.0; t < duration; t += POOL_STEP) {
        const double outflow = rating(level);
        if (outflow > routing.poolpeak) {
            routing.poolpeak = outflow;
            routing.pooltime = t;
        }
        level += POOL_STEP * (inflow(t) - outflow) / routing.planarea;
    }

    // Muskingum-Cunge, its constants from the rating's slope at the start and the slope of the
    // start's surface along the centre line.
    const double slope = RATING_EXPONENT * startflow * start.width / start.area; // m2/s
    // The top width is dA/dh, so (5/3) Q0 B / A0 is the rating's dQ/dh at the start. K is then the
    // plan area over it, in seconds.
    routing.travel = routing.planarea / slope;
    const double meanwidth = routing.planarea / routing.length;
    const double surfaceslope =
        (grid.at({1, centre}).level - grid.at({X, centre}).level) / routing.length;
    const double celerity = routing.length / routing.travel;
    const double diffusivity = startflow / (2.0 * meanwidth * surfaceslope); // m2/s
    routing.peclet = celerity * routing.length / diffusivity;
    // For example, P = 4 gives x = 0.25, P = 2 gives x = 0, and P below 2 gives a negative x.
    routing.weight = 0.5 * (1.0 - 2.0 / routing.peclet);
    constexpr double CUNGE_STEP = 5.0; // s, well below K
    const double K = routing.travel;
    const double x = routing.weight;
    // The three coefficients always sum to 1. For example, K = 600 s, x = 0.25 and a step of 5 s
    // give a denominator of 905, c0 = -0.326, c1 = 0.337 and c2 = 0.989.
    const double denominator = 2.0 * K * (1.0 - x) + CUNGE_STEP;
    const double c0 = (CUNGE_STEP - 2.0 * K * x) / denominator;
    const double c1 = (CUNGE_STEP + 2.0 * K * x) / denominator;
    const double c2 = (2.0 * K * (1.0 - x) - CUNGE_STEP) / denominator;
    double outflow = startflow;
    for (double t = 0.0; t < duration; t += CUNGE_STEP) {
        // Inflow at the end and at the start of the step with the previous outflow. The peak is
        // stamped at the step's end.
        outflow = c0 * inflow(t + CUNGE_STEP) + c1 * inflow(t) + c2 * outflow;
        if (outflow > routing.cungepeak) {
            routing.cungepeak = outflow;
            routing.cungetime = t + CUNGE_STEP;
        }
    }
    return routing;
}

double outlet_level_of(const std::string& control) {
    std::istringstream text(control);
    std::string line;
    while (std::getline(text, line)) {
        std::istringstream words(line);
        std::string key;
        int number = 0;
        double strickler = 0.0;
        double flow = 0.0;
        double level = 0.0;
        // Only a line whose first five words read as a key, an integer and three numbers can
        // match. The first W 1 line among them gives its fifth word.
        if (words >> key >> number >> strickler >> flow >> level && key == "W" && number == 1) {
            return level;
        }
    }
    return NAN;
}

void expect_routed_peak(const FloodRouting& routing, double peak, double peaktime, double last,
                        double inflowpeak, double inflowpeaktime) {
    // Attached to every expectation below, so a failure shows both routings, K, P and the run's
    // peak side by side.
    SCOPED_TRACE("level pool " + std::to_string(routing.poolpeak) + " m3/s at " +
                 std::to_string(routing.pooltime) + " s, Muskingum-Cunge " +
                 std::to_string(routing.cungepeak) + " m3/s at " +
                 std::to_string(routing.cungetime) + " s, K " + std::to_string(routing.travel) +
                 " s, P " + std::to_string(routing.peclet) + "; the run " + std::to_string(peak) +
                 " m3/s at " + std::to_string(peaktime) + " s");
    // The run's outflow must already be falling when it ends.
    EXPECT_LT(last, peak);
    EXPECT_LE(peaktime, inflowpeaktime + routing.travel);
    // Where one storage stands for the wave, the run must lie between the pool's peak and
    // Muskingum-Cunge's, with 2 % either way.
    if (routing.peclet >= 2.0) {
        EXPECT_GT(peak, 0.98 * routing.poolpeak);
        EXPECT_LT(peak, 1.02 * routing.cungepeak);
        EXPECT_GE(peaktime, routing.pooltime);
        return;
    }
    // On a shorter reach, the run must be above the larger routed peak but still attenuate and
    // delay the inflow's peak.
    EXPECT_GT(peak, 0.98 * std::max(routing.poolpeak, routing.cungepeak));
    EXPECT_LT(peak, inflowpeak);
    EXPECT_GT(peaktime, inflowpeaktime);
}
