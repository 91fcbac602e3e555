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
// Q0 the discharge the run starts with (the inflow of the upstream end) and A0 the area of the
// last cross-section at the level the steady flow held the outlet at: the level of W 1 where the
// surface was laid from it (K 2 second value 1), else the mean level of the last cross-section
// at the start. A steady flow continued in time then keeps its outflow and its levels, and a
// flood leaves as it raises the outlet. The outflow velocities of the start are no reference: a
// start that has not converged (a surface laid by W 1 and W 2, velocities laid by shares of
// Manning's law) passes a few per cent more or less through the outlet than enters, and a
// rating through that point raises or lowers the whole reach until the outlet passes the inflow
// (by 2 cm on a channel 1 m deep for 5 % less). Nor is the outlet level of the start: a run
// continued from the files of a transient run would take the level its outlet had reached for
// the one it was held at, and go on along another rating than the run it continues.
//
// The two flows differ only in how they sum the discharge of an end (the depth-averaged slot
// k = 0, or the cells k = 2..znumber) and in which ghosts they scale: each driver passes its
// sums and scales its own ghosts by the ratio this gives.
#include "flow3d/flow3d.h"

#include "common/arrays.h"
#include "common/control.h"
#include "common/grid.h"
#include "common/runstate.h"
#include "common/timeseries.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double RATING_EXPONENT = 5.0 / 3.0;

// The discharge the outflow end passes at the level the steady flow held, kg/s and m; none
// (0 kg/s) until the first time step of a run whose level moves has started it.
struct OutflowRating {
    double discharge = 0.0; // kg/s
    double level = 0.0;     // m
};
OutflowRating outflowrating;

// Flow area (m2) of the last cross-section of points (the outflow faces) with its water at
// `level`, or at its own surface when `level` is not finite: the trapezoid of every face
// between its two points, each point's depth clipped at zero.
double outlet_area(double level) {
    const int X = xnumber;
    const int Z = znumber;
    double area = 0.0;
    for (int j = 2; j <= ynumber; j++) {
        const double width = std::hypot(xc[X][j] - xc[X][j - 1], yc[X][j] - yc[X][j - 1]);
        double depth = 0.0; // m, the sum of the two points' depths
        for (int q : {j - 1, j}) {
            const double surface = std::isfinite(level) ? level : zc[X][q][Z];
            depth += std::max(surface - zc[X][q][1], 0.0);
        }
        area += 0.5 * width * depth;
    }
    return area;
}

} // namespace

void outflow_rating_start(double inflow) {
    double level = waterlevel; // m
    if (koordinaformat != 1) {
        // The mean level of the last cross-section, each point with the width it holds.
        double width = 0.0; // m
        double sum = 0.0;   // m2
        const int X = xnumber;
        const int Z = znumber;
        for (int j = 2; j <= ynumber; j++) {
            const double w = std::hypot(xc[X][j] - xc[X][j - 1], yc[X][j] - yc[X][j - 1]);
            width += w;
            sum += 0.5 * w * (zc[X][j][Z] + zc[X][j - 1][Z]);
        }
        level = width > 0.0 ? sum / width : NAN;
    }
    outflowrating = OutflowRating{inflow, level};
}

bool outflow_follows_rating() {
    // Only a time step of a run whose level moves starts a rating; without it (a bed-change
    // loop that moves the surface after the flow, a steady run) the outflow keeps the steady
    // rule.
    if (!run_is_transient() || !(surface_by_continuity() || surface_from_relative_pressure()) ||
        !(outflowrating.discharge > 0.0)) {
        return false;
    }
    // Where the time series gives the outflow end a level or a discharge of its own, that is
    // the condition it takes (the water-level update holds it): a rating on top would pass the
    // rated discharge while the held level sends out what the level does not keep, and the
    // reach fills behind an outlet that drops below its neighbours.
    if (series_rows()) {
        const SeriesRow row = series_row(simtime);
        double level = 0.0; // m
        if (series_level(timeilevel2, row, level) || series_discharge(row, 1) > 0.0) {
            return false;
        }
    }
    return true;
}

double rated_outflow_ratio(double outflow) {
    if (!(outflowrating.discharge > 0.0) || !(outflow > 0.0)) {
        return 1.0;
    }
    const double ratedarea = outlet_area(outflowrating.level); // m2
    if (!(ratedarea > 0.0)) {
        return 1.0;
    }
    const double wanted =
        outflowrating.discharge * std::pow(outlet_area(NAN) / ratedarea, RATING_EXPONENT);
    return wanted / outflow;
}
