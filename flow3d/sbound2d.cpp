// Outflow correction of the depth-averaged flow: the twin of sbound on the depth-averaged slot
// k = 0 of the fields, with the column face areas (the sums over each column in slot 0).
//
// Without G 7 the downstream ghosts take the last cross-section's values where water leaves
// (zero-gradient outflow) and none where it would enter, and are scaled by Fin / Fout for global
// continuity; in a transient run whose level moves they pass the rating's discharge, or keep
// the discharge of the time series where it gives the outflow. Outflow surfaces of G 7 with update
// 1 take the values of the cells beside their outflowing faces and are scaled to the discharge of
// the record.
#include "flow3d/flow3d.h"

#include "common/arrays.h"
#include "common/control.h"
#include "common/grid.h"
#include "common/log.h"
#include "flow3d/surfaces.h"

#include <cmath>
#include <optional>

namespace {

double iface_flux(int i, int j, double u, double v) {
    return (normi[i][j][0] * u + normi[i][j][1] * v) * areai[i][j][0];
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
    const double ratio = rated_outflow_ratio(outlet_discharge());
    for (int j = 2; j <= ynumber; j++) {
        xvel[xnumber + 1][j][0] *= ratio;
        yvel[xnumber + 1][j][0] *= ratio;
    }
}

void default_outflow2d() {
    const int X = xnumber;
    double fluxin = 0.0;
    double fluxout = 0.0;
    // What the ghosts pass out before they take the last cross-section's values, kg/s: the
    // discharge the time series laid on them where it gives the outflow.
    const double carried = outlet_discharge();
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
    if (outflow_follows_rating()) {
        rated_outflow2d();
        return;
    }
    if (outflow_follows_series()) {
        // The end keeps the discharge of the series, laid at the start of the step, while its
        // profile follows the flow; the reach stores what the inflow brings beyond it.
        const double ratio = carried > 1e-20 ? carried / (WATER_DENSITY * fluxout) : 1.0;
        for (int j = 2; j <= ynumber; j++) {
            xvel[X + 1][j][0] *= ratio;
            yvel[X + 1][j][0] *= ratio;
        }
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

// The ghosts of outflow surface `surface` take the cells beside its outflowing faces; with a
// discharge (m3/s) they are scaled to pass it, without one they keep what the cells carry.
void g7_outflow2d(const InOutSurface& surface, std::optional<double> discharge) {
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
    if (!discharge) {
        return;
    }
    if (counted == 0 || !(total > 1e-20)) {
        lay_surface_velocity(surface, *discharge, FlowDims::DepthAveraged);
        return;
    }
    const double factor = *discharge / total;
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
        // An outflow on the upstream end or a bank follows the rating of its own faces: the
        // profile of the cells beside them, the discharge they pass at the depth they stand at.
        if (surface.type == 1 && std::abs(surface.side) <= 2 && record_follows_rating(n)) {
            g7_outflow2d(surface, rated_record_discharge(n, FlowDims::DepthAveraged));
        } else if (surface.type == 1 && std::abs(surface.side) <= 2 && outflow_follows_rating()) {
            g7_outflow2d(surface, std::nullopt);
            if (surface.side == -1) {
                // The outlet of the computed flow the run continues keeps its profile where it
                // passed water out, and the rating scales it (outflowrating.cpp).
                for_each_face(surface, FlowDims::DepthAveraged,
                              [](const SurfaceFace& face, int, int) {
                                  kept_outlet_velocity(face.gj, face.gk, xvel[face.gi][face.gj][0],
                                                       yvel[face.gi][face.gj][0]);
                              });
                rated_outflow2d();
            }
        } else if (surface.type == 1 && surface.update == 1 && std::abs(surface.side) <= 2) {
            g7_outflow2d(surface, surface.Q);
        }
    }
}

void outflow_rating_start2d(bool computedstart) {
    double inflow = 0.0; // kg/s, through the upstream end
    for (int j = 2; j <= ynumber; j++) {
        inflow += WATER_DENSITY * iface_flux(1, j, xvel[1][j][0], yvel[1][j][0]);
    }
    outflow_rating_start(inflow, FlowDims::DepthAveraged, computedstart);
}
