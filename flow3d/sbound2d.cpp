// Outflow correction of the depth-averaged flow: the twin of sbound on the depth-averaged slot
// k = 0 of the fields, with the column face areas (the sums over each column in slot 0).
//
// Without G 7 the downstream ghosts take the last cross-section's values where water leaves
// (zero-gradient outflow) and none where it would enter, and are scaled by Fin / Fout for global
// continuity. Outflow surfaces of G 7 with update 1 take the values of the cells beside their
// outflowing faces and are scaled to the discharge of the record.
#include "flow3d/flow3d.h"

#include "common/arrays.h"
#include "common/control.h"
#include "common/grid.h"
#include "common/log.h"
#include "common/runstate.h"
#include "common/timeseries.h"
#include "flow3d/surfaces.h"

#include <algorithm>
#include <cmath>

namespace {

// A transient run whose level moves (F 36 1 or 2) stores water in the reach as a flood passes:
// the outflow is what the last cross-section carries, not the inflow nor the discharge of an
// outflow record (which belong to the steady flow), or the outflow end would hold the
// discharge of the start while the flood rises and falls.
//
// The rating of the outflow end (below): the discharge it passes at the level the steady flow
// held, kg/s and m; none (0 kg/s) until a time step of the level storage has started it.
struct OutflowRating {
    double discharge = 0.0; // kg/s
    double level = 0.0;     // m
};
OutflowRating outflowrating;

// Where the time series gives the outflow end a level or a discharge of its own, that is the
// condition it takes (the water-level update holds it): a rating on top would pass the rated
// discharge while the held level sends out what the level does not keep, and the reach fills
// behind an outlet that drops below its neighbours.
bool outflow_follows_flow() {
    // Only the level storage of a transient depth-averaged run starts a rating; without it (a
    // bed-change loop that moves the surface after the flow) the outflow keeps the steady rule.
    if (!run_is_transient() || !(surface_by_continuity() || surface_from_relative_pressure()) ||
        !(outflowrating.discharge > 0.0)) {
        return false;
    }
    if (series_rows()) {
        const SeriesRow row = series_row(simtime);
        double level = 0.0; // m
        if (series_level(timeilevel2, row, level) || series_discharge(row, 1) > 0.0) {
            return false;
        }
    }
    return true;
}

double iface_flux(int i, int j, double u, double v) {
    return (normi[i][j][0] * u + normi[i][j][1] * v) * areai[i][j][0];
}

// The outflow end of such a run, without a level of its own, passes what normal flow through
// its cross-section passes: by Manning-Strickler Q = M A R^(2/3) S^(1/2), and with the hydraulic
// radius of a wide section growing with its area, Q grows with A^(5/3) at the slope of the
// reach. Velocities copied from the last cross-section alone (zero gradient) hold no level: the
// last column drains or fills until its momentum, which sees only the slope of the columns
// upstream, changes the outflow, and the outlet drifts by centimetres under a steady flow.
//
// The rating passes the discharge the run starts with (the inflow of the upstream end) at the
// level the steady flow held the outlet at: the level of W 1 where the surface was laid from it
// (K 2 second value 1), else the mean level of the last cross-section at the start. A steady
// flow continued in time then keeps its outflow and its levels, and a flood leaves as it raises
// the outlet. The outflow velocities of the start are no reference: a start that has not
// converged (a surface laid by W 1 and W 2, velocities laid by shares of Manning's law) passes a
// few per cent more or less through the outlet than enters, and a rating through that point
// raises or lowers the whole reach until the outlet passes the inflow (by 2 cm on a channel 1 m
// deep for 5 % less). Nor is the outlet level of the start: a run continued from the files of a
// transient run would take the level its outlet had reached for the one it was held at, and go
// on along another rating than the run it continues.
constexpr double RATING_EXPONENT = 5.0 / 3.0;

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

double outlet_discharge() {
    double outflow = 0.0;
    for (int j = 2; j <= ynumber; j++) {
        outflow += WATER_DENSITY *
                   iface_flux(xnumber, j, xvel[xnumber + 1][j][0], yvel[xnumber + 1][j][0]);
    }
    return outflow;
}

// The ghosts of the outflow end scaled to the discharge of the rating at the present area.
void rated_outflow2d() {
    const double outflow = outlet_discharge();
    if (!(outflowrating.discharge > 0.0) || !(outflow > 0.0)) {
        return;
    }
    const double ratedarea = outlet_area(outflowrating.level); // m2
    if (!(ratedarea > 0.0)) {
        return;
    }
    const double wanted =
        outflowrating.discharge * std::pow(outlet_area(NAN) / ratedarea, RATING_EXPONENT);
    const double ratio = wanted / outflow;
    for (int j = 2; j <= ynumber; j++) {
        xvel[xnumber + 1][j][0] *= ratio;
        yvel[xnumber + 1][j][0] *= ratio;
    }
}

void default_outflow2d() {
    const int X = xnumber;
    double fluxin = 0.0;
    double fluxout = 0.0;
    for (int j = 2; j <= ynumber; j++) {
        fluxin += iface_flux(1, j, xvel[1][j][0], yvel[1][j][0]);
        const double flux = iface_flux(X, j, xvel[X][j][0], yvel[X][j][0]);
        if (flux > 0.0) {
            xvel[X + 1][j][0] = xvel[X][j][0];
            yvel[X + 1][j][0] = yvel[X][j][0];
            kinen[X + 1][j][0] = kinen[X][j][0];
            epsilon[X + 1][j][0] = epsilon[X][j][0];
            fluxout += flux;
        } else {
            xvel[X + 1][j][0] = 0.0;
            yvel[X + 1][j][0] = 0.0;
        }
    }
    if (fluxout < 1e-20) {
        zero_outflow_exit();
    }
    if (outflow_follows_flow()) {
        rated_outflow2d();
        return;
    }
    if (surface_by_continuity()) {
        return;
    }
    const double ratio = fluxin / (fluxout + 1e-30);
    for (int j = 2; j <= ynumber; j++) {
        xvel[X + 1][j][0] *= ratio;
        yvel[X + 1][j][0] *= ratio;
    }
    if (std::fabs(ratio - 1.0) > 0.1) {
        boogie_printf("Utvel:%lf %lf\n", xvel[X + 1][3][0], yvel[X + 1][3][0]);
        boogie_printf("FluxUt:%lf FluxInn:%lf \n", fluxout, fluxin);
    }
}

void g7_outflow2d(const InOutSurface& surface, bool scaled) {
    // Outflowing faces: towards the higher index on the negative sides, the lower on the others.
    const bool outward = surface.side < 0;
    double total = 0.0;
    int counted = 0;
    for_each_face(surface, FlowDims::DepthAveraged, [&](const SurfaceFace& face, int, int) {
        const double u = xvel[face.ci][face.cj][0];
        const double v = yvel[face.ci][face.cj][0];
        const double flux = (face.normal[0] * u + face.normal[1] * v) * face.area;
        if (flux != 0.0 && (flux > 0.0) == outward) {
            xvel[face.gi][face.gj][0] = u;
            yvel[face.gi][face.gj][0] = v;
            kinen[face.gi][face.gj][0] = kinen[face.ci][face.cj][0];
            epsilon[face.gi][face.gj][0] = epsilon[face.ci][face.cj][0];
            total += std::fabs(flux);
            counted++;
        } else {
            xvel[face.gi][face.gj][0] = 0.0;
            yvel[face.gi][face.gj][0] = 0.0;
        }
    });
    // Water enters through every face: nothing to scale, so the outflow starts again from the
    // velocities it was laid with (the shares of Manning's law).
    if (!scaled) {
        return;
    }
    if (counted == 0 || !(total > 1e-20)) {
        lay_surface_velocity(surface, surface.Q, FlowDims::DepthAveraged);
        return;
    }
    const double factor = surface.Q / total;
    for_each_face(surface, FlowDims::DepthAveraged, [&](const SurfaceFace& face, int, int) {
        xvel[face.gi][face.gj][0] *= factor;
        yvel[face.gi][face.gj][0] *= factor;
    });
}

} // namespace

void sbound2d() {
    require_boogie();
    if (IONo == 0) {
        default_outflow2d();
        return;
    }
    for (int n = 1; n <= IONo; n++) {
        const InOutSurface& surface = IO[n];
        if (surface.type == 1 && std::abs(surface.side) <= 2 && outflow_follows_flow()) {
            g7_outflow2d(surface, false);
            if (surface.side == -1) {
                rated_outflow2d();
            }
        } else if (surface.type == 1 && surface.update == 1 && std::abs(surface.side) <= 2) {
            g7_outflow2d(surface, true);
        }
    }
}

void outflow_rating_start2d() {
    double inflow = 0.0; // kg/s, through the upstream end
    for (int j = 2; j <= ynumber; j++) {
        inflow += WATER_DENSITY * iface_flux(1, j, xvel[1][j][0], yvel[1][j][0]);
    }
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
