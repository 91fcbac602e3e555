// Field test of a transient run whose water surface moves.
//
// The level update by continuity (F 36 = 1) is explicit in time: the level of a time step
// follows from the fluxes of that step, and the flow of the next step from the level. With a time
// step too long for the inner iterations to settle the flow under each new level, the surface
// starts to rock: a standing oscillation across the channel grows by some tens of percent per
// period, while every equation is solved afresh in every time step and its residuals stay small.
// Such a run must end as diverged, not with the look of a result. The tests below judge the
// fields themselves, with limits that a flood wave, a surge against an obstacle or the settling
// of the start state stay far from:
// - a number that is not finite has no meaning at all;
// - the level band: a flood four times as deep as the deepest start water is not what a channel
//   run computes (Manning: four times the depth carries ten times the discharge of a wide
//   channel), a surface pumped up by the numerics is;
// - the vertical velocity: continuity ties w to the horizontal flow over the cell sizes, and even
//   the water of a standing wave or of a jet against a wall moves up no faster than the fastest
//   horizontal flow, so twice that is a field gone wrong;
// - a growing oscillation: the rms speed of the surface (the level change per second over all grid
//   points) settles after the start, rises once with a flood wave and falls when it has passed; a
//   numerical oscillation makes it grow by a constant factor per period. Its largest value in each
//   window of 10 s (longer than the periods of the waves across or along a channel cell) must not
//   double three windows running, once it is above a speed small against that of the waves,
//   1e-4 sqrt(g h).
#include "flow3d/surfacewatch.h"

#include "flow3d/flow3d.h"

#include "common/arrays.h"
#include "common/constants.h"
#include "common/control.h"
#include "common/grid.h"
#include "common/log.h"
#include "common/runstate.h"

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>

namespace {

constexpr double DEPTH_BAND = 4.0;      // largest depth over the deepest start water
constexpr double VERTICAL_BAND = 2.0;   // largest vertical velocity over the fastest horizontal
constexpr double VERTICAL_FLOOR = 1e-3; // m/s: a vertical velocity below it never counts
constexpr double WINDOW_TIME = 10.0;    // s of simulated time per window
constexpr long WINDOW_STEPS = 10;       // and at least so many time steps
constexpr double GROWTH = 2.0;          // growth of the surface speed from window to window
constexpr int GROWING_WINDOWS = 3;      // windows in a row that grew so
constexpr double SPEED_FLOOR = 1e-4;    // of sqrt(g h): a surface speed below it never counts

std::string line_of(const char* format, ...) __attribute__((format(printf, 1, 2)));

std::string line_of(const char* format, ...) {
    char line[400];
    va_list args;
    va_start(args, format);
    std::vsnprintf(line, sizeof line, format, args);
    va_end(args);
    return line;
}

// The cell fields of the run: the levels 2..znumber of the three-dimensional flow, or slot 0 of
// the depth-averaged one.
struct Slots {
    int first;
    int last;
    bool vertical; // the flow has a vertical velocity
};

Slots cell_slots() {
    if (depthaveragedflow == 1) {
        return {0, 0, false};
    }
    return {2, znumber, true};
}

double depth_of(int i, int j) {
    return zc[i][j][znumber] - zc[i][j][1];
}

std::string nonfinite_value() {
    for (int i = 1; i <= xnumber; i++) {
        for (int j = 1; j <= ynumber; j++) {
            if (!std::isfinite(zc[i][j][znumber])) {
                return line_of("the level of grid point (%d, %d) is not a finite number", i, j);
            }
        }
    }
    const Slots slots = cell_slots();
    struct Field {
        double*** values;
        const char* name;
    };
    const Field fields[] = {{xvel, "u"}, {yvel, "v"}, {zvel, "w"}, {pressure, "pressure"}};
    for (const Field& field : fields) {
        if (field.values == zvel && !slots.vertical) {
            continue;
        }
        for (int i = 2; i <= xnumber; i++) {
            for (int j = 2; j <= ynumber; j++) {
                for (int k = slots.first; k <= slots.last; k++) {
                    if (!std::isfinite(field.values[i][j][k])) {
                        return line_of("%s of cell (%d, %d, %d) is not a finite number", field.name,
                                       i, j, k);
                    }
                }
            }
        }
    }
    return "";
}

std::string depth_out_of_band(const SurfaceWatch& watch) {
    for (int i = 1; i <= xnumber; i++) {
        for (int j = 1; j <= ynumber; j++) {
            const double depth = depth_of(i, j);
            if (watch.startdepth > 0.0 && depth > DEPTH_BAND * watch.startdepth) {
                return line_of("water depth %.3f m at grid point (%d, %d), more than %.0f times "
                               "the deepest water of the start (%.3f m)",
                               depth, i, j, DEPTH_BAND, watch.startdepth);
            }
        }
    }
    return "";
}

// The cross-sections next to the ends carry the turn of the inflow and outflow profiles, which
// may be steep; the test looks inside them when the grid has any.
std::string vertical_flow() {
    const Slots slots = cell_slots();
    if (!slots.vertical) {
        return "";
    }
    double fastest = 0.0; // m/s
    for (int i = 2; i <= xnumber; i++) {
        for (int j = 2; j <= ynumber; j++) {
            for (int k = 2; k <= znumber; k++) {
                fastest = std::max(fastest, std::hypot(xvel[i][j][k], yvel[i][j][k]));
            }
        }
    }
    const int ifirst = xnumber >= 4 ? 3 : 2;
    const int ilast = xnumber >= 4 ? xnumber - 1 : xnumber;
    for (int i = ifirst; i <= ilast; i++) {
        for (int j = 2; j <= ynumber; j++) {
            for (int k = 2; k <= znumber; k++) {
                const double w = std::fabs(zvel[i][j][k]);
                if (w > VERTICAL_FLOOR && w > VERTICAL_BAND * fastest) {
                    return line_of("vertical velocity %.3f m/s in cell (%d, %d, %d), more than "
                                   "%.0f times the fastest horizontal flow (%.3f m/s)",
                                   zvel[i][j][k], i, j, k, VERTICAL_BAND, fastest);
                }
            }
        }
    }
    return "";
}

// Rms speed of the surface since the last test, m/s; the levels are kept for the next.
double surface_speed(SurfaceWatch& watch) {
    double sum = 0.0;
    std::size_t n = 0;
    for (int i = 1; i <= xnumber; i++) {
        for (int j = 1; j <= ynumber; j++, n++) {
            const double change = zc[i][j][znumber] - watch.levels[n];
            sum += change * change;
            watch.levels[n] = zc[i][j][znumber];
        }
    }
    return std::sqrt(sum / static_cast<double>(n)) / timestep;
}

std::string growing_oscillation(SurfaceWatch& watch) {
    watch.windowspeed = std::max(watch.windowspeed, surface_speed(watch));
    watch.windowsteps++;
    if (watch.windowsteps < WINDOW_STEPS || watch.windowsteps * timestep < WINDOW_TIME) {
        return "";
    }
    const bool grew = watch.lastspeed > 0.0 && watch.windowspeed >= GROWTH * watch.lastspeed;
    watch.doublings = grew ? watch.doublings + 1 : 0;
    const double earlier = watch.lastspeed;
    watch.lastspeed = watch.windowspeed;
    watch.windowspeed = 0.0;
    watch.windowsteps = 0;
    const double floor = SPEED_FLOOR * std::sqrt(GRAVITY * watch.startdepth);
    if (watch.doublings < GROWING_WINDOWS || watch.lastspeed <= floor) {
        return "";
    }
    return line_of("the surface rocks with a growing amplitude: its rms speed at least doubled "
                   "in each of the last %d windows of %.0f s, to %.2e m/s (from %.2e); the "
                   "water level moves explicitly in time, so shorten the time step (F 33 first "
                   "value) or give each step more inner iterations (F 33 second value)",
                   GROWING_WINDOWS, std::max(WINDOW_TIME, WINDOW_STEPS * timestep), watch.lastspeed,
                   earlier);
}

} // namespace

std::string surface_runaway(SurfaceWatch& watch) {
    std::string cause = nonfinite_value();
    if (!cause.empty()) {
        return cause;
    }
    if (watch.steps++ == 0) {
        watch.startdepth = 0.0;
        watch.levels.clear();
        for (int i = 1; i <= xnumber; i++) {
            for (int j = 1; j <= ynumber; j++) {
                watch.startdepth = std::max(watch.startdepth, depth_of(i, j));
                watch.levels.push_back(zc[i][j][znumber]);
            }
        }
        return "";
    }
    cause = depth_out_of_band(watch);
    if (cause.empty()) {
        cause = vertical_flow();
    }
    if (cause.empty()) {
        cause = growing_oscillation(watch);
    }
    return cause;
}

bool surface_ran_away(SurfaceWatch& watch) {
    const std::string cause = surface_runaway(watch);
    if (cause.empty()) {
        return false;
    }
    char shownby[512];
    std::snprintf(shownby, sizeof shownby, "Water surface run away at %.2f s of simulated time: %s",
                  simtime, cause.c_str());
    flow_diverged(shownby);
    return true;
}
