// Field test of every transient run, whether its water surface moves or stays.
//
// A transient run ends at its last time step whatever its fields hold, so that a run whose
// numerics went wrong would otherwise end with the look of a result (exit 0). The surface of a
// transient run moves after every time step: by continuity (F 36 = 1), or from
// the pressure of the top cells taken as hydrostatic (F 36 = 2 against a reference point, 3 the
// full pressure). Each way can run away while every equation of the step is solved afresh:
// - the level update by continuity is explicit in time: the level of a time step follows from
//   the fluxes of that step, and the flow of the next step from the level. With a time step too
//   long for the inner iterations to settle the flow under each new level, the surface starts
//   to rock (a standing oscillation across the channel grows by some tens of percent per
//   period), or, in the depth-averaged flow, is pumped up to metres within seconds;
// - the surface from the pressure takes a pressure that, within a time step short against the
//   time the flow needs to follow a moved surface, still holds the force that accelerates the
//   flow under it: the surface tilts with a sign that flips from step to step and grows; from
//   the full pressure it may drift until the cross-sections no longer carry the inflow.
// The residuals do not tell: they stay small under a rocking surface, and a flood wave that
// doubles the discharge raises them from step to step (they are scaled by the inflow of the
// start) while its fields stay sound. Such a run must end as diverged, not with the look of a
// result. The tests below judge the fields themselves, each with a limit that a flood wave, a
// surge against an obstacle, the flow over a weir or the settling of the start state stays far
// from; the reason of each limit stands beside it. One test serves the three-dimensional and the
// depth-averaged flow and every surface mode; where they differ in what holds (the depth-averaged
// flow has no vertical velocity; continuity ties the cross-sections to the inflow only while the
// surface is held), the test asks the run, it has no second copy.
#include "flow3d/surfacewatch.h"

#include "flow3d/flow3d.h"

#include "common/arrays.h"
#include "common/constants.h"
#include "common/control.h"
#include "common/grid.h"
#include "common/log.h"
#include "common/runstate.h"
#include "common/timeseries.h"

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>

namespace {

// Largest water depth over the deepest start water. A flood four times as deep as the deepest
// water of the start is not what a channel run computes (Manning: the discharge of a wide
// channel grows with h^(5/3), so four times the depth carries ten times the discharge); a surface
// pumped up by the numerics is. A falling surface has no such band: the flow under a surface that
// falls away shows in its vertical velocity or its discharge below.
constexpr double DEPTH_BAND = 4.0;

// Largest vertical velocity over the fastest horizontal flow of the grid. Water in a channel
// moves up or down because the horizontal flow turns (continuity ties w to it) or because a wave
// passes. Turning at a wall, a pier or a weir, it moves with at most the speed it brings
// (Bernoulli along the streamline); in a standing or travelling wave the vertical velocity is
// tanh(kh) <= 1 times the horizontal one. So no flow the model computes moves up faster than
// its fastest horizontal flow, and twice that, a margin for what a grid makes of a sharp corner,
// is a field gone wrong. The bound of a shallow flow (a vertical velocity some per cent of the
// horizontal one, which the surface from the pressure takes for granted) is no test of a
// run-away: where the flow turns at a structure it fails while the run is sound (a weir over the
// lower four fifths of the bundled channel sends w to half the fastest flow as its start state
// settles), and the surface that drifts from the full pressure on that channel is caught by its
// discharge after 27 steps of 1 s, two steps after its w passed half the fastest flow.
constexpr double VERTICAL_BAND = 2.0;
// m/s: a vertical velocity below it is noise of a field near rest, whatever its horizontal speed.
constexpr double VERTICAL_FLOOR = 1e-3;

// Kinetic energy of the fastest cell over the most the water can have (Bernoulli along a
// streamline, no loss): the head of the fastest boundary inflow plus the fall from the highest
// water level to the lowest grid level, u^2 / 2 <= u_in^2 / 2 + g (z_top - z_low). A river grid
// (K 2 second value 1) has no pump: nothing in its flow outruns that, and twice that energy, a
// margin for what a grid makes of a sharp corner, is a field gone wrong (an odd-even mode of the
// pressure that the face fluxes pump up: 10 m/s in a 0.5 m/s channel). A closed conduit (K 2
// second value 0) carries the head of its ends, which no level shows: it is not tested.
constexpr double ENERGY_BAND = 2.0;

// Largest departure of a cross-section's discharge from the inflow, as a share of the inflow.
// Each time step solves continuity with the surface held, so every cross-section carries the
// inflow up to the accuracy of the step's iterations (a few per mille with the block correction
// of K 5, 10 to 20 % with the point solver alone or in the first steps after a start); a
// cross-section that misses half of it belongs to no solution.
constexpr double DISCHARGE_SHARE = 0.5;
// kg/s: an inflow below it gives no scale to compare the cross-sections with.
constexpr double NO_INFLOW = 1e-6;

// Largest change of a grid point's level within one time step, as a share of the deepest start
// water. A flood wave raises the level by millimetres per step, a surge against an obstacle or
// the front of a flood by a fraction of the depth as it passes (a bore of half the depth is
// already a breaking one); a level that moves by half the depth within one step, up or down,
// is a surface the numerics have set swinging, which an explicit level update beyond its step
// does within a few steps (and then leaves a cross-section without water).
constexpr double JUMP_SHARE = 0.5;

// The growing oscillation. The rms speed of the surface (the level change per second over all
// grid points) settles after the start, rises once with a flood wave and falls when it has
// passed; a numerical oscillation makes it grow by a constant factor per period. Its largest
// value in each window (longer than the periods of the waves across or along a channel cell)
// must not double three windows running, once it is above a speed small against that of the
// waves, SPEED_FLOOR sqrt(g h).
constexpr double WINDOW_TIME = 10.0; // s of simulated time per window
constexpr long WINDOW_STEPS = 10;    // and at least so many time steps
constexpr double GROWTH = 2.0;       // growth of the surface speed from window to window
constexpr int GROWING_WINDOWS = 3;   // windows in a row that grew so
constexpr double SPEED_FLOOR = 1e-4; // of sqrt(g h): a surface speed below it never counts

// A level that swings from step to step. A flood wave moves a grid point's level the same way
// for many steps, a surge passes once; a level that goes up and down by turns, by a tenth of a
// metre in a river of a few metres, follows a pressure or a flux that the step has not settled,
// and the discharges computed under it swing with it. SWING_STEPS changes in a row, each
// larger than SWING_SHARE of the deepest start water and of the sign opposite to the one
// before, are that swing.
constexpr double SWING_SHARE = 0.05;
constexpr int SWING_STEPS = 4;

// The water of the reach. A transient step stores in the reach what its boundary faces bring in
// beyond what they let out, no more and no less: the level by continuity stores it column by
// column, a surface that the pressure shapes must store it too. The test sums, from its first
// call on, the change of the water under the surface less what the boundary faces passed
// (their fluxes at the end of each step, which an implicit step passes throughout). More than
// LOSS_SHARE of the water the reach held at the start, lost or made, is a reach that does not
// keep its water: a flood that raises the inflow of a 2 km meander by two thirds over four
// minutes stores some ten per cent of the reach, and the surface held within each step lost
// nearly all of that beside the outlet.
constexpr double LOSS_SHARE = 0.03;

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
    const Field fields[] = {{xvel, "u"},  {yvel, "v"},
                            {zvel, "w"},  {pressure, "pressure"},
                            {kinen, "k"}, {epsilon, komega_model() ? "omega" : "epsilon"}};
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

// The cross-sections next to the ends carry the turn of the inflow and outflow profiles (an
// inflow through part of the end turns at once), which may be steep; the test looks inside them
// when the grid has any.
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

std::string speed_beyond_head() {
    if (koordinaformat != 1) {
        return "";
    }
    const Slots slots = cell_slots();
    double top = -1e30;   // m
    double lowest = 1e30; // m
    for (int i = 1; i <= xnumber; i++) {
        for (int j = 1; j <= ynumber; j++) {
            top = std::max(top, zc[i][j][znumber]);
            lowest = std::min(lowest, zc[i][j][1]);
        }
    }
    // The fastest water brought in: the ghost cells of the two ends and both banks.
    double inflow2 = 0.0; // m2/s2
    auto boundary = [&inflow2](int i, int j, int k) {
        inflow2 = std::max(inflow2, xvel[i][j][k] * xvel[i][j][k] + yvel[i][j][k] * yvel[i][j][k]);
    };
    for (int k = slots.first; k <= slots.last; k++) {
        for (int j = 1; j <= ynumber + 1; j++) {
            boundary(1, j, k);
            boundary(xnumber + 1, j, k);
        }
        for (int i = 1; i <= xnumber + 1; i++) {
            boundary(i, 1, k);
            boundary(i, ynumber + 1, k);
        }
    }
    const double limit2 = ENERGY_BAND * (inflow2 + 2.0 * GRAVITY * std::max(top - lowest, 0.0));
    for (int i = 2; i <= xnumber; i++) {
        for (int j = 2; j <= ynumber; j++) {
            for (int k = slots.first; k <= slots.last; k++) {
                double speed2 = xvel[i][j][k] * xvel[i][j][k] + yvel[i][j][k] * yvel[i][j][k];
                if (slots.vertical) {
                    speed2 += zvel[i][j][k] * zvel[i][j][k];
                }
                if (speed2 > limit2) {
                    return line_of("speed %.3f m/s in cell (%d, %d, %d), faster than water can "
                                   "run from the highest level (%.3f m) to the lowest grid level "
                                   "(%.3f m) with the fastest inflow (%.3f m/s), %.3f m/s with "
                                   "the margin",
                                   std::sqrt(speed2), i, j, k, top, lowest, std::sqrt(inflow2),
                                   std::sqrt(limit2));
                }
            }
        }
    }
    return "";
}

// Continuity ties every cross-section to the inflow only where the surface is held while a time
// step solves it (F 36 = 2, 3): a level moved by continuity stores water in the reach as it
// rises, so that a cross-section carries the inflow less what the reach upstream of it stores
// (the front of a flood that has not reached the outflow). And only where the water enters and
// leaves through the two ends of one grid: side and bed surfaces (G 7) and block joints add
// their own water between the ends. The depth-averaged flow stores water under F 36 2 as well:
// its time steps solve continuity with the storage of the moving level, and so do the
// three-dimensional steps of F 36 2 that store (levelstorage3d.cpp): a surge that doubles the
// inflow within one step of a minute leaves a cross-section some way down the reach with less
// than half of it while the reach above fills.
bool sections_carry_the_inflow() {
    const bool stores = surface_by_continuity() ||
                        (depthaveragedflow == 1 && surface_from_relative_pressure()) ||
                        level_storage3d();
    if (stores || MBNo > 0) {
        return false;
    }
    for (int n = 1; n <= IONo; n++) {
        if (std::abs(IO[n].side) != 1) {
            return false;
        }
    }
    return true;
}

// Discharge through the i-faces of grid line i (kg/s), downstream positive.
double section_discharge(int i, const Slots& slots) {
    double discharge = 0.0;
    for (int j = 2; j <= ynumber; j++) {
        for (int k = slots.first; k <= slots.last; k++) {
            discharge += flow1[i][j][k];
        }
    }
    return discharge;
}

std::string lost_discharge() {
    if (!sections_carry_the_inflow()) {
        return "";
    }
    const Slots slots = cell_slots();
    const double inflow = section_discharge(1, slots);
    if (std::fabs(inflow) < NO_INFLOW) {
        return "";
    }
    for (int i = 2; i <= xnumber; i++) {
        const double discharge = section_discharge(i, slots);
        if (std::fabs(discharge - inflow) > DISCHARGE_SHARE * std::fabs(inflow)) {
            return line_of("the discharge through the faces of grid line %d is %.6g kg/s where "
                           "%.6g kg/s enter",
                           i, discharge, inflow);
        }
    }
    return "";
}

std::string level_jump(const SurfaceWatch& watch) {
    std::size_t n = 0;
    for (int i = 1; i <= xnumber; i++) {
        for (int j = 1; j <= ynumber; j++, n++) {
            const double change = zc[i][j][znumber] - watch.levels[n];
            if (std::fabs(change) > JUMP_SHARE * watch.startdepth) {
                return line_of("the level of grid point (%d, %d) moved by %.3f m within one time "
                               "step, more than half the deepest water of the start (%.3f m)",
                               i, j, change, watch.startdepth);
            }
        }
    }
    return "";
}

// Each grid point's change since the last test against the change of the step before; the
// levels themselves are kept by surface_speed, which runs after this.
std::string level_swing(SurfaceWatch& watch) {
    const double floor = SWING_SHARE * watch.startdepth; // m
    std::size_t n = 0;
    std::string cause;
    for (int i = 1; i <= xnumber; i++) {
        for (int j = 1; j <= ynumber; j++, n++) {
            const double change = zc[i][j][znumber] - watch.levels[n];
            const double before = watch.changes[n];
            const bool flipped = std::fabs(change) > floor && change * before < 0.0;
            watch.swings[n] = flipped ? watch.swings[n] + 1 : (std::fabs(change) > floor ? 1 : 0);
            watch.changes[n] = change;
            if (cause.empty() && watch.swings[n] >= SWING_STEPS) {
                cause = line_of("the level of grid point (%d, %d) swings from step to step: it "
                                "changed by more than %.3f m (%.0f %% of the deepest water of the "
                                "start) in each of the last %d steps, up and down by turns, the "
                                "last change %.3f m",
                                i, j, floor, 100.0 * SWING_SHARE, SWING_STEPS, change);
            }
        }
    }
    return cause;
}

// Water under the grid surface, m3: every column's plan area times the mean height of its four
// corner points above their lowest grid level (slot 0 of the depth-averaged flow too: its
// columns have the same corners).
double reach_water() {
    double volume = 0.0;
    for (int i = 2; i <= xnumber; i++) {
        for (int j = 2; j <= ynumber; j++) {
            const double height = 0.25 * (depth_of(i, j) + depth_of(i - 1, j) + depth_of(i, j - 1) +
                                          depth_of(i - 1, j - 1));
            volume += planarea[i][j] * std::max(height, 0.0);
        }
    }
    return volume;
}

// Net inflow through every boundary face of the grid (both ends, both banks, the bed and the
// surface), m3/s; the joints of a multi-block grid pass water within it.
double boundary_inflow() {
    const Slots slots = cell_slots();
    const int X = xnumber;
    const int Y = ynumber;
    double inflow = 0.0; // kg/s
    for (int k = slots.first; k <= slots.last; k++) {
        for (int j = 2; j <= Y; j++) {
            inflow += flow1[1][j][k] - flow1[X][j][k];
        }
        for (int i = 2; i <= X; i++) {
            inflow += flow2[i][1][k] - flow2[i][Y][k];
        }
    }
    if (slots.vertical) {
        for (int i = 2; i <= X; i++) {
            for (int j = 2; j <= Y; j++) {
                inflow += flow3[i][j][1] - flow3[i][j][znumber];
            }
        }
    }
    return inflow / WATER_DENSITY;
}

// A level that the time series holds at an end (the fourth or fifth value of an I row) is a
// boundary of its own: the end columns take the level, and the water that keeps it there (or
// that it lets go) passes no face. A run with such a level has no balance of its faces to weigh.
bool series_holds_a_level() {
    if (ntimei <= 0 || timeitime == nullptr) {
        return false;
    }
    // M rows give no levels: their slots hold 0, which is no level held.
    for (int n = 0; n < ntimei; n++) {
        if (series_carries(n, RowKind::flow) && (timeilevel1[n] >= 0.0 || timeilevel2[n] >= 0.0)) {
            return true;
        }
    }
    return false;
}

std::string lost_water(SurfaceWatch& watch) {
    const double volume = reach_water();
    // An implicit step passes the fluxes of its end over the whole step.
    const double passed = watch.passedkept ? watch.passed : boundary_inflow() * timestep; // m3
    watch.passedkept = false;
    watch.imbalance += (volume - watch.volume) - passed;
    watch.volume = volume;
    if (MBNo > 0 || !(watch.startvolume > 0.0) || series_holds_a_level()) {
        return "";
    }
    if (std::fabs(watch.imbalance) > LOSS_SHARE * watch.startvolume) {
        return line_of("the reach has %s %.6g m3 of water (%.1f %% of the %.6g m3 it held at "
                       "the start) beyond what its boundary faces brought in and let out",
                       watch.imbalance < 0.0 ? "lost" : "made", std::fabs(watch.imbalance),
                       100.0 * std::fabs(watch.imbalance) / watch.startvolume, watch.startvolume);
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
    // The remedy differs with what moves the surface: a level moved explicitly by continuity
    // needs a flow settled under each new level; a surface from the pressure overshoots by the
    // force that accelerates the flow within a step, which grows as the step shrinks.
    const char* remedy =
        surface_by_continuity()
            ? "the water level moves explicitly in time, so shorten the time step (F 33 first "
              "value) or give each step more inner iterations (F 33 second value)"
            : "the surface follows the pressure of the top cells, which within a short step "
              "still accelerates the flow under it, so lower the relaxation of G 6 (fourth "
              "value) or lengthen the time step (F 33 first value)";
    return line_of("the surface rocks with a growing amplitude: its rms speed at least doubled "
                   "in each of the last %d windows of %.0f s, to %.2e m/s (from %.2e); %s",
                   GROWING_WINDOWS, std::max(WINDOW_TIME, WINDOW_STEPS * timestep), watch.lastspeed,
                   earlier, remedy);
}

// The first test keeps the start: the deepest water and the levels the surface speed is
// measured from.
void keep_start(SurfaceWatch& watch) {
    watch.startdepth = 0.0;
    watch.levels.clear();
    for (int i = 1; i <= xnumber; i++) {
        for (int j = 1; j <= ynumber; j++) {
            watch.startdepth = std::max(watch.startdepth, depth_of(i, j));
            watch.levels.push_back(zc[i][j][znumber]);
        }
    }
    watch.changes.assign(watch.levels.size(), 0.0);
    watch.swings.assign(watch.levels.size(), 0);
    watch.startvolume = reach_water();
    watch.volume = watch.startvolume;
    watch.imbalance = 0.0;
}

// The odd-even mode of the grid-point levels. The depth of a column is the mean of its four
// corner points, so a level that alternates from point to point along a grid line is invisible
// to the columns: the flow does not feel it and nothing restores it. The level update by
// continuity (F 36 1) hands the rise of a column to its corners; beside closed columns and at
// the ends, where a point has fewer columns than its neighbours, the part of the rises that
// alternates from column to column reaches the points and runs along their grid line. A water
// surface curves over several cells: beside a pier it rises or falls once, over a cell or two,
// and does not alternate. A run of SAWTOOTH_POINTS points in a row, each off the line through its
// two neighbours by more than SAWTOOTH_SHARE of the deepest water and with the sign flipping
// from point to point, is that mode (half a per cent of a metre is 5 mm, a third of the velocity
// head of a 0.5 m/s channel, and no surface wave shorter than two cells is resolved at all).
constexpr int SAWTOOTH_POINTS = 4;
constexpr double SAWTOOTH_SHARE = 0.005;

struct Sawtooth {
    double size = 0.0; // m, the largest departure of a point from the line of its neighbours
    int i = 0;
    int j = 0;
    bool along = true; // along the channel (a line of constant j), or across it
};

// Follows one grid line, the points (i0 + n di, j0 + n dj) for n = 0 .. count - 1, and keeps in
// `found` the largest saw-tooth it carries.
void follow_line(int i0, int j0, int di, int dj, int count, double floor, double wet,
                 Sawtooth& found) {
    int run = 0;
    double last = 0.0;
    double runsize = 0.0;
    int runi = 0, runj = 0;
    for (int n = 1; n + 1 < count; n++) {
        const int i = i0 + n * di;
        const int j = j0 + n * dj;
        const bool open = depth_of(i - di, j - dj) > wet && depth_of(i, j) > wet &&
                          depth_of(i + di, j + dj) > wet;
        const double off = open ? zc[i][j][znumber] - 0.5 * (zc[i - di][j - dj][znumber] +
                                                             zc[i + di][j + dj][znumber])
                                : 0.0;
        if (std::fabs(off) > floor && (run == 0 || off * last < 0.0)) {
            run++;
        } else {
            run = std::fabs(off) > floor ? 1 : 0;
            runsize = 0.0;
        }
        if (run > 0 && std::fabs(off) > runsize) {
            runsize = std::fabs(off);
            runi = i;
            runj = j;
        }
        last = off;
        if (run >= SAWTOOTH_POINTS && runsize > found.size) {
            found = {runsize, runi, runj, dj == 0};
        }
    }
}

} // namespace

void report_point_sawtooth() {
    if (!surface_by_continuity()) {
        return;
    }
    double deepest = 0.0;
    for (int i = 1; i <= xnumber; i++) {
        for (int j = 1; j <= ynumber; j++) {
            deepest = std::max(deepest, depth_of(i, j));
        }
    }
    const double floor = SAWTOOTH_SHARE * deepest;
    const double wet = 0.01 * deepest; // a point shallower than that is dry
    Sawtooth found;
    for (int j = 1; j <= ynumber; j++) {
        follow_line(1, j, 1, 0, xnumber, floor, wet, found);
    }
    for (int i = 1; i <= xnumber; i++) {
        follow_line(i, 1, 0, 1, ynumber, floor, wet, found);
    }
    if (found.size <= 0.0) {
        return;
    }
    notice("F 36 1: the grid-point levels of koosurf carry a saw-tooth of up to %.1f mm along the "
           "grid line %s = %d (at point %d, %d), the level alternating from point to point; the "
           "water of every column is kept and the depths of the columns do not show it, but the "
           "points do. It grows where the update hands the rise of a column to fewer columns "
           "than usual (beside closed columns and boxes, at the ends); F 36 2 moves the surface "
           "without it",
           1000.0 * found.size, found.along ? "j" : "i", found.along ? found.j : found.i, found.i,
           found.j);
}

std::string surface_runaway(SurfaceWatch& watch) {
    std::string cause = nonfinite_value();
    if (!cause.empty()) {
        return cause;
    }
    const bool first = watch.steps++ == 0;
    if (first) {
        keep_start(watch);
    }
    cause = depth_out_of_band(watch);
    if (cause.empty()) {
        cause = vertical_flow();
    }
    if (cause.empty()) {
        cause = speed_beyond_head();
    }
    if (cause.empty()) {
        cause = lost_discharge();
    }
    if (cause.empty() && !first) {
        cause = level_jump(watch);
    }
    if (cause.empty() && !first) {
        cause = lost_water(watch);
    }
    if (cause.empty() && !first) {
        cause = level_swing(watch);
    }
    if (cause.empty() && !first) {
        cause = growing_oscillation(watch);
    }
    return cause;
}

void keep_passed_water(SurfaceWatch& watch) {
    watch.passed = boundary_inflow() * timestep;
    watch.passedkept = true;
}

bool surface_ran_away(SurfaceWatch& watch) {
    if (!run_is_transient()) {
        return false;
    }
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
