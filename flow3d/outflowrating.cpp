// Rating of the outflow end of a transient run whose level moves by continuity: the discharge
// the last cross-section passes at the level it stands at, for the three-dimensional flow and
// the depth-averaged flow alike.
//
// A transient run whose level moves stores water in the reach as a flood passes: the outflow is
// what the last cross-section carries, not the inflow nor the discharge of an outflow record
// (which belong to the steady flow), or the outflow end would hold the discharge of the start
// while the flood rises and falls. Velocities copied from the last cross-section alone (zero
// gradient) hold no level either: the last columns drain or fill until their momentum, which
// sees only the slope of the columns upstream, changes the outflow, and the outlet drifts with
// whatever drives the levels of the reach.
//
// The outflow end without a level of its own passes what normal flow through its cross-section
// passes: by Manning-Strickler Q = M A R^(2/3) S^(1/2), and with the hydraulic radius of a wide
// section growing with its area, Q grows with A^(5/3) at the slope of the reach,
//     Q = Q0 (A / A0)^(5/3),
// Q0 the discharge the run starts with (the inflow of the upstream end, with what records on
// the banks, the bed or the surface bring in or let out) and A0 the area of the last
// cross-section standing at the level the steady flow held the outlet at, in the shape the
// outlet has at the start. The steady outlet is no level surface: it holds the level it was
// given (W 1, where the surface was laid from it: K 2 second value 1) at its middle point, the
// reference point of the steady surface, and stands a few millimetres lower or higher towards its
// banks (the cross slope of the last bend, the fall of the floodplains). An area taken at one
// level over the whole section is not the area the steady discharge passes through: rated
// through it, the outlet of the reduced meander passed 0.2 % less than its inflow at the start,
// that of a reach of two tighter bends 0.3 % more. So the outlet's points keep their shape and are
// shifted together until the middle one stands at W 1: a steady start is taken as it stands, and
// a steady flow continued in time keeps its outflow and its levels, while a flood leaves as it
// raises the outlet. A run continued from the files of a transient run, whose outlet the flood
// has raised, is shifted back to W 1 and goes on along the rating of the run it continues. Where
// the surface was not laid from W 1 the outlet is taken as it stands at the start. The outflow
// velocities of the start are no reference: a start that has not converged (a surface laid by
// W 1 and W 2, velocities laid by shares of Manning's law) passes a few per cent more or less
// through the outlet than enters, and a rating through that point raises or lowers the whole
// reach until the outlet passes the inflow (by 2 cm on a channel 1 m deep for 5 % less).
//
// The two flows differ only in how they sum the discharge of an end (the depth-averaged slot
// k = 0, or the cells k = 2..znumber) and in which ghosts they scale: each driver passes its
// sums and scales its own ghosts by the ratio this gives.
//
// A run that continues a computed flow (a results file, or an earlier computation in the same
// run) keeps the velocity its outlet's ghosts had at the start, face by face, and the rating
// scales the whole end: the change of discharge is shared among the columns as the steady flow
// shared the discharge, and a column passes more as its depth grows. The cells beside the outlet
// carry other shares across the section than its ghosts: the outlet of the steady flow holds the
// shares the reach was balanced on (the discharge each column brings down the reach), and the
// last cross-section of a reach is no uniform flow, its columns bend with the bend above. Ghosts
// that relaxed towards the cells gave up those shares from the first step: each column of the
// outlet of a steady flow continued in time passed 0.6 to 2.4 % of the inflow more or less than
// in the steady flow (0.9 % depth-averaged), water moved across the end, and the end points of
// a reach of two bends rose and fell by 1 cm while the end passed the inflow. A run that starts
// from a laid flow (the surface from W 1, each column's velocity from Manning's law) has no such
// shares: those of the lay-out are a guess, and held they would hold the outlet line off its
// level by the difference; its ghosts follow the cells beside them. So do the faces through
// which the computed flow passed nothing (a column that stood dry, a cell turning back): a
// flood that reaches them lets its water out there as the cells beside them bring it.
//
// An outflow record of G 7 on an upstream end or a bank (a branch, an offtake) lets the water
// leave there, and the same holds for it: held at the discharge of its record while the flood
// raises the level beside it, it would send the whole rise of the flood on to the downstream
// end. It passes what normal flow through its own faces passes at the depth they stand at,
// Q = Q0 (A / A0)^(5/3), Q0 the discharge of its record (the steady flow the run continues) and
// A0 the area of its faces at the start of the run. An outflow through the bed or the water
// surface has faces whose area does not change with the level: no rating of the depth tells
// how it follows the flood, so it keeps its discharge, and the run says so before its first
// step with the remedy.
#include "flow3d/flow3d.h"

#include "common/arrays.h"
#include "common/constants.h"
#include "common/control.h"
#include "common/grid.h"
#include "common/log.h"
#include "common/runstate.h"
#include "common/timeseries.h"
#include "flow3d/surfaces.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

namespace {

constexpr double RATING_EXPONENT = 5.0 / 3.0;

// The discharge the outflow end passes through the area its faces hold at the steady outlet level,
// kg/s and m2;
// none (0 kg/s) until the first time step of a run whose level moves has started it.
struct OutflowRating {
    double discharge = 0.0; // kg/s
    double area = 0.0;      // m2
};
OutflowRating outflowrating;
// Area (m2) of the faces of every outflow record that follows its own rating, at the start of
// the run; 0 for the others.
std::array<double, IO_RECORDS + 1> recordarea{};
// Velocity (m/s, u and v) of the ghost beyond every face (j, k) of the outflow end at the start
// of a run that continues a computed flow, k = 0 for the depth-averaged flow; empty otherwise.
std::vector<std::array<double, 2>> outletprofile;

std::size_t outlet_face(int j, int k) {
    return static_cast<std::size_t>(j) * (znumber + 2) + k;
}

// An outflow record whose water leaves through faces that stand in the water column (an
// upstream end or a bank), not on a block joint; the records of the downstream end follow the
// rating of the whole end.
bool vertical_side_outflow(const InOutSurface& surface) {
    return surface.type == 1 && (surface.side == 1 || std::abs(surface.side) == 2);
}

// Flow area (m2) of the last cross-section of points (the outflow faces) with its water at its
// own surface raised by `shift` (m): the trapezoid of every face between its two points, each
// point's depth clipped at zero.
double outlet_area(double shift = 0.0) {
    const int X = xnumber;
    const int Z = znumber;
    double area = 0.0;
    for (int j = 2; j <= ynumber; j++) {
        const double width = std::hypot(xc[X][j] - xc[X][j - 1], yc[X][j] - yc[X][j - 1]);
        double depth = 0.0; // m, the sum of the two points' depths
        for (int q : {j - 1, j}) {
            depth += std::max(zc[X][q][Z] + shift - zc[X][q][1], 0.0);
        }
        area += 0.5 * width * depth;
    }
    return area;
}

} // namespace

void clear_outflow_rating() {
    outflowrating = OutflowRating{};
    recordarea.fill(0.0);
    outletprofile.clear();
}

void outflow_rating_start(double inflow, FlowDims dims, bool computedstart) {
    outletprofile.clear();
    if (computedstart) {
        outletprofile.assign(outlet_face(ynumber + 1, 0), {0.0, 0.0});
        const int top = dims == FlowDims::DepthAveraged ? 0 : znumber;
        for (int j = 2; j <= ynumber; j++) {
            for (int k = dims == FlowDims::DepthAveraged ? 0 : 2; k <= top; k++) {
                outletprofile[outlet_face(j, k)] = {xvel[xnumber + 1][j][k],
                                                    yvel[xnumber + 1][j][k]};
            }
        }
    }
    // The shift that takes the middle point of the outlet to the level of W 1 (m).
    const double shift =
        koordinaformat == 1 ? waterlevel - zc[xnumber][ynumber / 2 + 1][znumber] : 0.0;
    // The end passes at the start what enters the reach less what leaves it elsewhere: the
    // inflow of the upstream end with the records on the banks, the bed and the surface that
    // bring water in, less those that let it out. Rated through the inflow alone, an end beside
    // a bank outflow would let out more than reaches it and draw the reach down.
    double enddischarge = inflow; // kg/s
    for (int n = 1; n <= IONo; n++) {
        const InOutSurface& surface = IO[n];
        if (!surface_on_joint(surface) && std::abs(surface.side) >= 2) {
            enddischarge += (surface.type == 1 ? -1.0 : 1.0) * WATER_DENSITY * std::fabs(surface.Q);
        }
    }
    outflowrating = OutflowRating{enddischarge, outlet_area(shift)};
    recordarea.fill(0.0);
    // The discharges of the time series (D rows) are the records' own in time.
    if (timeisurfaceflows == 1) {
        return;
    }
    for (int n = 1; n <= IONo; n++) {
        const InOutSurface& surface = IO[n];
        if (vertical_side_outflow(surface)) {
            recordarea[n] = surface_area(surface, SurfaceArea::Plain, dims);
        } else if (surface.type == 1 && std::abs(surface.side) == 3) {
            notice("G 7 (control, line %d): the outflow of %g m3/s through the %s keeps its "
                   "discharge while the level moves: the area of its faces does not change "
                   "with the depth, so no rating tells how it follows a flood; give its "
                   "discharge in time (D rows of timei), or let the water leave through an end "
                   "or a bank",
                   surface.line, std::fabs(surface.Q),
                   surface.side == 3 ? "bed (side 3)" : "water surface (side -3)");
        }
    }
}

bool record_follows_rating(int n) {
    return n >= 1 && n <= IONo && recordarea[n] > 0.0 && outflow_follows_rating();
}

double rated_record_discharge(int n, FlowDims dims) {
    const InOutSurface& surface = IO[n];
    return std::fabs(surface.Q) *
           std::pow(surface_area(surface, SurfaceArea::Plain, dims) / recordarea[n],
                    RATING_EXPONENT);
}

bool outflow_follows_rating() {
    // Only the first time step of a computation whose level moves starts a rating, that of a
    // stand-alone run or of a bed-change loop (computation_first_step); without it (a steady
    // run) the outflow keeps the steady rule.
    if (!run_is_transient() || !(surface_by_continuity() || surface_from_relative_pressure()) ||
        !(outflowrating.discharge > 0.0)) {
        return false;
    }
    // Where the time series gives the outflow end a level or a discharge of its own, that is
    // the condition it takes (the water-level update holds it): a rating on top would pass the
    // rated discharge while the held level sends out what the level does not keep, and the
    // reach fills behind an outlet that drops below its neighbours. Both at the time the step
    // solves for, by the rules the end updates lay them with.
    double discharge = 0.0; // m3/s
    return !outlet_level_held(series_step_time()) &&
           !series_gives_outflow(series_step_time(), discharge);
}

bool outlet_level_held(double t) {
    double level = 0.0; // m
    return series_rows() && series_level(timeilevel2, series_row(t, RowKind::flow), level);
}

bool series_gives_outflow(double t, double& discharge) {
    return series_rows() && series_discharge_at(t, 1, discharge);
}

bool outflow_follows_series() {
    // A held outlet level is the one condition the end takes below the critical flow: a
    // discharge on top would leave the reach no way to store a flood but through the level.
    double discharge = 0.0; // m3/s
    const double t = series_step_time();
    return run_is_transient() && (surface_by_continuity() || surface_from_relative_pressure()) &&
           !outlet_level_held(t) && series_gives_outflow(t, discharge);
}

double rated_outflow_ratio(double outflow) {
    if (!(outflowrating.discharge > 0.0) || !(outflow > 0.0)) {
        return 1.0;
    }
    if (!(outflowrating.area > 0.0)) {
        return 1.0;
    }
    const double wanted =
        outflowrating.discharge * std::pow(outlet_area() / outflowrating.area, RATING_EXPONENT);
    return wanted / outflow;
}

bool kept_outlet_velocity(int j, int k, double& u, double& v) {
    // A profile kept on another grid (a run of another project in the same process) is none.
    if (outletprofile.size() != outlet_face(ynumber + 1, 0) || j < 2 || j > ynumber || k < 0 ||
        k > znumber) {
        return false;
    }
    const std::array<double, 2>& start = outletprofile[outlet_face(j, k)];
    if (!(normi[xnumber][j][0] * start[0] + normi[xnumber][j][1] * start[1] > 0.0)) {
        return false;
    }
    u = start[0];
    v = start[1];
    return true;
}
