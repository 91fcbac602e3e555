// Outflow correction of the three-dimensional flow: renews the ghost values around the grid
// from the current field at the head of every inner iteration.
//
// - Default outflow (no G 7): the downstream ghosts take the last cross-section's velocity
//   (zero-gradient outflow) and are scaled by Fin / Fout so that what leaves equals what
//   enters (global continuity, which the pressure correction needs to converge). A cell with
//   backflow gets a small outflow in its ghost instead (a tenth of its speed along the face
//   normal), so that no water enters through an outlet.
// - Cyclic inflow (F 174): every F174a outer iterations the outlet profile is copied to the
//   inlet and scaled to the inflow discharge (a periodic channel run until the profile is
//   developed).
// - Open water surface: the ghost above takes the top cell's horizontal velocity and the
//   vertical velocity that keeps it in the surface plane (no flux through the surface).
// - G 7 surfaces: each ghost profile relaxes half-way towards the interior and is scaled to the
//   surface's discharge (or the discharge of the time series); an outflow that keeps its
//   discharge takes the profile of the cells beside it at that discharge.
// - Frictionless banks (K 2): the ghost takes the bank cell's speed along the bank (free slip).
#include "flow3d/flow3d.h"

#include "common/arrays.h"
#include "common/constants.h"
#include "common/control.h"
#include "common/grid.h"
#include "common/log.h"
#include "common/runstate.h"
#include "common/timeseries.h"
#include "equations/facecoupling.h"
#include "flow3d/surfaces.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// Volume flux (m3/s) through i-face i of cell (j, k), positive downstream, for velocity (u, v).
double iface_flux(int i, int j, int k, double u, double v) {
    return (normi[i][j][0] * u + normi[i][j][1] * v) * areai[i][j][k];
}

bool blocked_boxes() {
    return OutblockNo > 0;
}

// Inflow through i-face 1 with the current upstream ghosts, over every cell or over the cells
// that are active in cross-section 2.
double upstream_flux(bool activeonly) {
    double flux = 0.0;
    for (int j = 2; j <= ynumber; j++) {
        for (int k = 2; k <= znumber; k++) {
            if (!activeonly || celltype[2][j][k] == 1) {
                flux += iface_flux(1, j, k, xvel[1][j][k], yvel[1][j][k]);
            }
        }
    }
    return flux;
}

void cyclic_inflow(double fluxin, double fluxout) {
    const int X = xnumber;
    if (!blocked_boxes()) {
        for (int j = 2; j <= ynumber; j++) {
            for (int k = 2; k <= znumber; k++) {
                if (F174c == 0) {
                    xvel[1][j][k] = xvel[X + 1][j][k];
                } else {
                    // The velocity of the mass flux two faces before the outlet.
                    xvel[1][j][k] = std::max(0.001 * flow1[X - 2][j][k] / areai[X - 1][j][k], 1e-5);
                }
                yvel[1][j][k] = yvel[X + 1][j][k];
                zvel[1][j][k] = zvel[X + 1][j][k];
                kinen[1][j][k] = kinen[X + 1][j][k];
                epsilon[1][j][k] = epsilon[X + 1][j][k];
            }
        }
        const double copied = upstream_flux(false);
        if (std::fabs(copied) > 1e-20) {
            for (int j = 2; j <= ynumber; j++) {
                for (int k = 2; k <= znumber; k++) {
                    xvel[1][j][k] *= fluxin / copied;
                }
            }
        }
        if (F174d > 0 && std::fabs(fluxin) > 1e-20) {
            for (int j = 2; j <= ynumber; j++) {
                for (int k = 2; k <= znumber; k++) {
                    xvel[1][j][k] *= fluxout / fluxin;
                    xvel[X + 1][j][k] *= fluxout / fluxin;
                }
            }
        }
        if (debugmode == 'D') {
            boogie_printf("Flux = %lf %lf m3/s\n", fluxin, fluxout);
        }
        return;
    }

    // With blocked boxes only the cells active in cross-section 2 take the outlet profile.
    const double before = upstream_flux(true);
    for (int j = 2; j <= ynumber; j++) {
        for (int k = 2; k <= znumber; k++) {
            if (celltype[2][j][k] == 1) {
                xvel[1][j][k] = xvel[X + 1][j][k];
                yvel[1][j][k] = yvel[X + 1][j][k];
                zvel[1][j][k] = zvel[X + 1][j][k];
                kinen[1][j][k] = kinen[X + 1][j][k];
                epsilon[1][j][k] = epsilon[X + 1][j][k];
            }
        }
    }
    if (F174d == 2) {
        for (int j = 2; j <= ynumber; j++) {
            for (int k = 2; k <= znumber; k++) {
                xvel[1][j][k] = xvel[X][j][k];
            }
        }
    } else if (F174d < 2) {
        const double after = upstream_flux(true);
        if (std::fabs(after) > 1e-20) {
            for (int j = 2; j <= ynumber; j++) {
                for (int k = 2; k <= znumber; k++) {
                    xvel[1][j][k] *= before / after * normi[1][j][0];
                }
            }
        }
    }
}

// Outflow (m3/s) that the ghosts beyond the last cross-section pass through its faces.
double outlet_flux() {
    double flux = 0.0;
    for (int j = 2; j <= ynumber; j++) {
        for (int k = 2; k <= znumber; k++) {
            flux += iface_flux(xnumber, j, k, xvel[xnumber + 1][j][k], yvel[xnumber + 1][j][k]);
        }
    }
    return flux;
}

void default_outflow() {
    const int X = xnumber;
    double fluxin = 0.0;
    double fluxout = 0.0;
    // What the ghosts pass out before they take the profile of the last cross-section, m3/s: the
    // discharge the time series laid on them where it gives the outflow.
    const double carried = outlet_flux();
    for (int j = 2; j <= ynumber; j++) {
        for (int k = 2; k <= znumber; k++) {
            kinen[X + 1][j][k] = kinen[X][j][k];
            epsilon[X + 1][j][k] = epsilon[X][j][k];
            fluxin += iface_flux(1, j, k, xvel[1][j][k], yvel[1][j][k]);
            const double u = xvel[X][j][k];
            const double v = yvel[X][j][k];
            const double flux = iface_flux(X, j, k, u, v);
            if (flux > 0.0) {
                xvel[X + 1][j][k] = u;
                yvel[X + 1][j][k] = v;
                zvel[X + 1][j][k] = zvel[X][j][k];
                fluxout += flux;
            } else {
                const double speed = 0.1 * std::sqrt(u * u + v * v);
                xvel[X + 1][j][k] = speed * normi[X][j][0];
                yvel[X + 1][j][k] = speed * normi[X][j][1];
                zvel[X + 1][j][k] = 0.0;
                fluxout += iface_flux(X, j, k, xvel[X + 1][j][k], yvel[X + 1][j][k]);
            }
        }
    }
    if (fluxout < 1e-20) {
        zero_outflow_exit();
    }
    if (F174a > 0 && blocked_boxes()) {
        fluxin = upstream_flux(true);
        fluxout = 0.0;
        for (int j = 2; j <= ynumber; j++) {
            for (int k = 2; k <= znumber; k++) {
                if (celltype[2][j][k] == 1) {
                    fluxout += iface_flux(X, j, k, xvel[X][j][k], yvel[X][j][k]);
                }
            }
        }
    }
    if (outflow_follows_rating()) {
        // The level moves by continuity: the outflow end passes what its rating passes at the
        // outlet's present area, and the reach stores the rest of the inflow.
        const double ratio = rated_outflow_ratio(WATER_DENSITY * fluxout);
        for (int j = 2; j <= ynumber; j++) {
            for (int k = 2; k <= znumber; k++) {
                xvel[X + 1][j][k] *= ratio;
                yvel[X + 1][j][k] *= ratio;
            }
        }
    } else if (outflow_follows_series()) {
        // The end keeps the discharge of the series, laid at the start of the step, while its
        // profile follows the flow; the reach stores what the inflow brings beyond it.
        const double ratio = carried > 1e-20 ? carried / fluxout : 1.0;
        for (int j = 2; j <= ynumber; j++) {
            for (int k = 2; k <= znumber; k++) {
                xvel[X + 1][j][k] *= ratio;
                yvel[X + 1][j][k] *= ratio;
            }
        }
    } else if (!surface_by_continuity()) {
        const double ratio = fluxin / (fluxout + 1e-30);
        for (int j = 2; j <= ynumber; j++) {
            for (int k = 2; k <= znumber; k++) {
                xvel[X + 1][j][k] *= ratio;
                yvel[X + 1][j][k] *= ratio;
            }
        }
        if (std::fabs(ratio - 1.0) > 0.1 && debugmode != 'N') {
            boogie_printf("Utvel:%lf %lf\n", xvel[X + 1][3][3], yvel[X + 1][3][3]);
            boogie_printf("FluxUt:%lf FluxInn:%lf \n", fluxout, fluxin);
        }
    }
    if (F174a > 0 && std::fabs(std::fmod(static_cast<double>(IterCount.load()), F174a)) < 0.001) {
        cyclic_inflow(fluxin, fluxout);
    }
}

// Ghost of the open surface above cell (i, j): the top cell's horizontal velocity and epsilon,
// no k, and a vertical velocity that keeps the ghost velocity in the surface plane.
void surface_ghost(int i, int j) {
    const int Z = znumber;
    const double u = xvel[i][j][Z];
    const double v = yvel[i][j][Z];
    xvel[i][j][Z + 1] = u;
    yvel[i][j][Z + 1] = v;
    epsilon[i][j][Z + 1] = epsilon[i][j][Z];
    kinen[i][j][Z + 1] = F185option == 10 ? kinen[i][j][Z] : 0.0;
    if (!surface_by_continuity()) {
        const double* normal = normk[i][j][Z];
        zvel[i][j][Z + 1] = -(normal[0] * u + normal[1] * v) / normal[2];
    }
}

// Openings in the roof of a closed conduit: columns without a roof wall, and the G 7 surfaces
// on the roof with their uniform velocity.
void conduit_openings() {
    for (int i = 2; i <= xnumber; i++) {
        for (int j = 2; j <= ynumber; j++) {
            if (wallflagk[i][j][znumber] == 0) {
                surface_ghost(i, j);
            }
        }
    }
    for (int n = 1; n <= IONo; n++) {
        const InOutSurface& surface = IO[n];
        if (surface.side != -3) {
            continue;
        }
        const double area = surface_area(surface, SurfaceArea::Plain, FlowDims::ThreeD);
        const double speed = std::fabs(surface.Q) / std::fabs(area);
        const double sign = surface.type == 1 ? 1.0 : -1.0;
        for_each_face(surface, FlowDims::ThreeD, [&](const SurfaceFace& face, int, int) {
            double direction[3];
            surface_direction(surface, face, direction);
            xvel[face.gi][face.gj][face.gk] = sign * speed * direction[0];
            yvel[face.gi][face.gj][face.gk] = sign * speed * direction[1];
            zvel[face.gi][face.gj][face.gk] = sign * speed * direction[2];
        });
    }
}

// Discharge of surface n at the simulated time: linear in time between the rows of the time
// series that enclose it, the first row before it and the last row after it.
double surface_discharge(int n) {
    if (timeisurfaceflows != 1 || !series_rows() || timeiflow == nullptr) {
        return IO[n].Q;
    }
    return series_discharge(series_row(simtime, RowKind::any), std::min(n, TIMEIFLOW_COLUMNS - 1));
}

bool corrected(const InOutSurface& surface) {
    if (surface_on_joint(surface)) {
        return false;
    }
    switch (surface.update) {
    case 2:
        return true;
    case 1:
        return surface.type == 1 || timeisurfaceflows == 1;
    default:
        return timeisurfaceflows == 1;
    }
}

// The ghosts of surface n relaxed towards the cells beside its faces and scaled to the
// discharge target (m3/s).
void g7_surface(int n, double target) {
    const InOutSurface& surface = IO[n];
    const bool vertical = std::abs(surface.side) == 3;
    // Outflows leave towards the higher index on the negative sides, inflows enter there.
    const bool outward = surface.side < 0;
    const bool wanted = surface.type == 1 ? outward : !outward;
    double total = 0.0;
    int counted = 0;
    for_each_face(surface, FlowDims::ThreeD, [&](const SurfaceFace& face, int, int) {
        double& u = xvel[face.gi][face.gj][face.gk];
        double& v = yvel[face.gi][face.gj][face.gk];
        double& w = zvel[face.gi][face.gj][face.gk];
        // Relax the ghost towards the cell beside the face.
        u = 0.5 * (u + xvel[face.ci][face.cj][face.ck]);
        v = 0.5 * (v + yvel[face.ci][face.cj][face.ck]);
        w = vertical ? 0.5 * (w + zvel[face.ci][face.cj][face.ck])
                     : zvel[face.ci][face.cj][face.ck];
        const double flux =
            (face.normal[0] * u + face.normal[1] * v + (vertical ? face.normal[2] * w : 0.0)) *
            face.area;
        if ((flux > 0.0) == wanted && flux != 0.0) {
            total += std::fabs(flux);
            counted++;
        } else if (!(surface.side == -3 && surface.update == 2)) {
            u = v = 0.0;
            if (vertical) {
                w = 0.0;
            }
        }
    });
    // No face flows the surface's way: the scale of the profile is lost, so the surface starts
    // again from the velocities it was laid with (the shares of Manning's law).
    if (counted == 0 || !(total > 1e-20)) {
        lay_surface_velocity(surface, target, FlowDims::ThreeD);
        return;
    }
    const double factor = target / total;
    for_each_face(surface, FlowDims::ThreeD, [&](const SurfaceFace& face, int, int) {
        xvel[face.gi][face.gj][face.gk] *= factor;
        yvel[face.gi][face.gj][face.gk] *= factor;
        if (vertical) {
            zvel[face.gi][face.gj][face.gk] *= factor;
        }
    });
}

// An outflow surface that keeps its discharge (update 0) on an end or a bank still takes the
// vertical profile of the flow that reaches it. Laid at set-up, its ghosts carry one velocity
// over the depth of a column (each column its share of Manning's law), and the outflow faces
// pass what the ghosts carry: the last cells must then send as much water out at the bed as at
// the surface, so the flow near the bed of the last cross-section speeds up towards the depth
// mean and its bed shear with it (by 6 to 9 % in a channel, up to a quarter on a floodplain),
// which a bed change then scours. A reach that ends in uniform flow carries at its outflow face
// the flow, and the shear, of the sections above it: zero gradient along the flow over the
// depth. Each column keeps the discharge its ghosts carry (as laid, or as a hydrograph left
// it), so that the end still holds the flow across the section (an end free across it let a
// flow split over two blocks swing without end), and shares it over its levels as the cells
// beside its faces pass it out (none where the flow turns back into the grid). That is a state
// of the flow alone, whatever the number of calls, the time step or the chunks, so that serial,
// chunked and transient runs meet the same end.
bool keeps_discharge(const InOutSurface& surface) {
    return surface.type == 1 && std::abs(surface.side) != 3 && !surface_on_joint(surface) &&
           !corrected(surface);
}

void g7_outflow_profile(int n) {
    const InOutSurface& surface = IO[n];
    // Outflows leave towards the higher index on the negative sides.
    const auto outflux = [&surface](const SurfaceFace& face, double u, double v) {
        const double flux = (face.normal[0] * u + face.normal[1] * v) * face.area;
        return surface.side < 0 ? std::max(flux, 0.0) : std::max(-flux, 0.0);
    };
    // Per column a of the surface (its faces b run up the levels), m3/s: what the ghosts carry
    // and what the cells beside the faces pass out.
    std::vector<double> carried(surface.a2 + 1, 0.0);
    std::vector<double> beside(surface.a2 + 1, 0.0);
    for_each_face(surface, FlowDims::ThreeD, [&](const SurfaceFace& face, int a, int) {
        carried[a] +=
            outflux(face, xvel[face.gi][face.gj][face.gk], yvel[face.gi][face.gj][face.gk]);
        beside[a] +=
            outflux(face, xvel[face.ci][face.cj][face.ck], yvel[face.ci][face.cj][face.ck]);
    });
    for_each_face(surface, FlowDims::ThreeD, [&](const SurfaceFace& face, int a, int) {
        // Nothing leaves the column through its cells or its ghosts: its profile stays.
        if (!(carried[a] > 1e-20) || !(beside[a] > 1e-20)) {
            return;
        }
        double& u = xvel[face.gi][face.gj][face.gk];
        double& v = yvel[face.gi][face.gj][face.gk];
        double direction[2] = {u, v};
        double length = std::hypot(u, v);
        // A ghost left without a velocity leaves along the face normal.
        if (!(length > 0.0)) {
            direction[0] = surface.side < 0 ? face.normal[0] : -face.normal[0];
            direction[1] = surface.side < 0 ? face.normal[1] : -face.normal[1];
            length = std::hypot(direction[0], direction[1]);
        }
        direction[0] /= length;
        direction[1] /= length;
        // Area of the face seen across the ghost's direction, m2.
        const double across =
            std::fabs(face.normal[0] * direction[0] + face.normal[1] * direction[1]) * face.area;
        const double out =
            outflux(face, xvel[face.ci][face.cj][face.ck], yvel[face.ci][face.cj][face.ck]);
        const double speed = across > 0.0 ? carried[a] / beside[a] * out / across : 0.0;
        u = speed * direction[0];
        v = speed * direction[1];
    });
}

// G 7 outflow surfaces on the downstream end of a run whose level moves by continuity: the whole
// end is scaled to the discharge of the rating at the outlet's present area, not to the
// discharge of the records, which belongs to the steady flow. Each face takes the velocity of
// the outlet of the computed flow the run continues where that passed water out
// (kept_outlet_velocity, outflowrating.cpp); the others relax towards the cells beside them as
// any outflow surface's ghosts do, and the profile follows the flow.
void rated_outflow_surfaces() {
    bool rated = false;
    for (int n = 1; n <= IONo; n++) {
        const InOutSurface& surface = IO[n];
        if (surface.type != 1 || surface.side != -1) {
            continue;
        }
        rated = true;
        for_each_face(surface, FlowDims::ThreeD, [&](const SurfaceFace& face, int, int) {
            double& u = xvel[face.gi][face.gj][face.gk];
            double& v = yvel[face.gi][face.gj][face.gk];
            if (!kept_outlet_velocity(face.gj, face.gk, u, v)) {
                u = 0.5 * (u + xvel[face.ci][face.cj][face.ck]);
                v = 0.5 * (v + yvel[face.ci][face.cj][face.ck]);
            }
            zvel[face.gi][face.gj][face.gk] = zvel[face.ci][face.cj][face.ck];
            // No water enters through the outlet.
            if (!((face.normal[0] * u + face.normal[1] * v) > 0.0)) {
                u = v = 0.0;
            }
        });
    }
    if (!rated) {
        return;
    }
    const double ratio = rated_outflow_ratio(WATER_DENSITY * outlet_flux());
    for (int j = 2; j <= ynumber; j++) {
        for (int k = 2; k <= znumber; k++) {
            xvel[xnumber + 1][j][k] *= ratio;
            yvel[xnumber + 1][j][k] *= ratio;
        }
    }
}

bool rated_surface(const InOutSurface& surface) {
    return surface.type == 1 && surface.side == -1 && !surface_on_joint(surface) &&
           outflow_follows_rating();
}

// Free-slip bank at j = 2 (side 1) or j = ynumber (side -1): the ghost beside each bank cell
// moves along the bank with the cell's horizontal speed, in the cell's sense of direction.
void frictionless_bank(bool rightside) {
    const int jcell = rightside ? 2 : ynumber;
    const int jghost = rightside ? 1 : ynumber + 1;
    const int jface = rightside ? 1 : ynumber;
    const int bankflag = rightside ? 1 : -1; // the flag of a wall on the bank's face
    for (int i = 2; i <= xnumber; i++) {
        const double nx = normj[i][jface][0];
        const double ny = normj[i][jface][1];
        for (int k = 2; k <= znumber; k++) {
            // A bank cell with a wall of W 4 is left alone. One whose only wall is the face of
            // a box beside it (twin_walls) stays at the frictionless bank: a ghost at rest
            // behind it would rub the water along the bank.
            const int flag = wallflagj[i][jcell][k];
            const bool boxface = flag == -bankflag && box_cell(i, jcell + bankflag, k) &&
                                 (walltwin == nullptr || (walltwin[i][jcell][k] & WALLTWIN_J) == 0);
            if (flag != 0 && !boxface) {
                continue;
            }
            const double u = xvel[i][jcell][k];
            const double v = yvel[i][jcell][k];
            const double speed = std::sqrt(u * u + v * v);
            // The tangent (-ny, nx), turned round when its larger component opposes the cell's.
            const bool opposite = std::fabs(ny) <= std::fabs(nx) ? v * nx < 0.0 : u * ny > 0.0;
            const double sign = opposite ? -1.0 : 1.0;
            xvel[i][jghost][k] = -sign * ny * speed;
            yvel[i][jghost][k] = sign * nx * speed;
            zvel[i][jghost][k] = zvel[i][jcell][k];
        }
    }
}

} // namespace

void zero_outflow_exit() {
    const int X = xnumber;
    boogie_printf("sbound: Error, zero flux out !\n");
    boogie_printf("This error may be corrected with the use of G 7 data sets\n");
    boogie_printf("A,vec(xnu,2,2)= %e %e %e\n", areai[X][2][2], normi[X][2][0], normi[X][2][1]);
    boogie_printf("Velocity-out:%lf %lf\n", xvel[X + 1][3][3], yvel[X + 1][3][3]);
    noruk_exit(ExitStatus::input);
}

void outflow_rating_start3d(bool computedstart) {
    outflow_rating_start(WATER_DENSITY * upstream_flux(false), FlowDims::ThreeD, computedstart);
}

void sbound() {
    require_boogie();
    if (IONo == 0) {
        default_outflow();
    }
    if (koordinaformat == 1) {
        for (int i = 2; i <= xnumber; i++) {
            for (int j = 2; j <= ynumber; j++) {
                surface_ghost(i, j);
            }
        }
    } else if (koordinaformat == 0 && MWallNo > 0) {
        conduit_openings();
    }
    for (int n = 1; n <= IONo; n++) {
        // An outflow that follows the rating of the outlet takes its profile and discharge there.
        if (rated_surface(IO[n])) {
            continue;
        }
        // An outflow on the upstream end or a bank follows a rating of its own faces: it takes
        // the profile of the cells beside them, as a corrected surface does, and the discharge
        // its faces pass at the depth they stand at.
        if (!surface_on_joint(IO[n]) && record_follows_rating(n)) {
            g7_surface(n, rated_record_discharge(n, FlowDims::ThreeD));
        } else if (corrected(IO[n])) {
            g7_surface(n, surface_discharge(n));
        } else if (keeps_discharge(IO[n])) {
            g7_outflow_profile(n);
        }
    }
    if (IONo > 0 && outflow_follows_rating()) {
        rated_outflow_surfaces();
    }
    if (K2first == 1) {
        frictionless_bank(true);
    }
    if (K2first == 1 || K2first == 2) {
        frictionless_bank(false);
    }
}
