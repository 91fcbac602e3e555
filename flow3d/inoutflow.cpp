// Inflow and outflow surfaces and the residual scales (a step of the boundary set-up).
//
// Without G 7 the whole upstream end is the inflow: the ghost cross-section i = 1 holds the
// inflow velocities, which a first call scales to the discharge Q of W 1, and the whole
// downstream end is the outflow (renewed by the outflow correction). With G 7 each record lays
// its discharge on its faces as Manning's law shares it, the velocity of a face on an end or a
// bank in proportion to h^(2/3) of its water depth h (surfaces.h), with the inflow turbulence
// of the mean velocity V = Q / A
//   k_in = 0.0025 V^2 (m2/s2, 5 % turbulence intensity),  eps_in = 0.8 k_in^1.5 / sqrt(A),
// A being the surface area (m2), a length scale of the surface's size.
//
// The residual of every equation is divided by a scale of what flows through the grid, so that
// the convergence criterion is relative: the momentum flux (N, kg m/s2) for the velocities, the
// mass flux (kg/s) for the pressure correction, and that flux times a typical k and epsilon for
// the turbulence equations.
#include "flow3d/flow3d.h"

#include "common/arrays.h"
#include "common/constants.h"
#include "common/control.h"
#include "common/equation.h"
#include "common/grid.h"
#include "common/log.h"
#include "common/runstate.h"
#include "flow3d/surfaces.h"

#include <algorithm>
#include <cmath>

namespace {

// Sums of the default inflow through the upstream face: volume flux F (m3/s) and its momentum
// counterpart M (m4/s2), and the sums of k and epsilon over the ghost cells.
struct InflowSums {
    double flux = 0.0;
    double momentum = 0.0;
    double kinen = 0.0;
    double epsilon = 0.0;
};

InflowSums upstream_sums() {
    InflowSums sums;
    for (int j = 2; j <= ynumber; j++) {
        const double nx = normi[1][j][0];
        const double ny = normi[1][j][1];
        for (int k = 2; k <= znumber; k++) {
            const double u = xvel[1][j][k];
            const double v = yvel[1][j][k];
            const double area = areai[1][j][k];
            sums.flux += std::fabs(area * (nx * u + ny * v));
            sums.momentum += std::fabs(area * (nx * u * u + ny * v * v));
            sums.kinen += kinen[1][j][k];
            sums.epsilon += epsilon[1][j][k];
        }
    }
    return sums;
}

// First call without G 7: the inflow ghosts are scaled so that they carry the discharge of W 1.
// Ghosts that carry nothing (no initial flow reached the upstream end) get a uniform velocity
// along the face normal instead, since no factor can scale a zero profile; true in that case.
bool scale_default_inflow(double flux) {
    if (!(std::fabs(discharge) >= 1e-20)) {
        boogie_printf("Input error for W 1 in control\n");
        boogie_printf("W 1: the discharge is %e m3/s; the default inflow must carry water\n",
                      discharge);
        noruk_exit(ExitStatus::input);
    }
    if (flux < 1e-20) {
        double area = 0.0;
        for (int j = 2; j <= ynumber; j++) {
            for (int k = 2; k <= znumber; k++) {
                area += areai[1][j][k];
            }
        }
        const double speed = std::fabs(discharge) / area;
        for (int j = 2; j <= ynumber; j++) {
            for (int k = 2; k <= znumber; k++) {
                xvel[1][j][k] = speed * normi[1][j][0];
                yvel[1][j][k] = speed * normi[1][j][1];
            }
        }
        return true;
    }
    const double factor = std::fabs(discharge / flux);
    for (int j = 2; j <= ynumber; j++) {
        for (int k = 2; k <= znumber; k++) {
            xvel[1][j][k] *= factor;
            yvel[1][j][k] *= factor;
        }
    }
    return false;
}

void default_inflow(bool firstcall) {
    if (printflag == 0) {
        boogie_printf("IONo = 0\n");
    }
    InflowSums sums = upstream_sums();
    if (firstcall) {
        const bool laidanew = scale_default_inflow(sums.flux);
        // With a moving surface the scales are taken from the inflow as scaled, in one pass. A
        // profile laid anew had nothing to sum before: its scales come from the laid inflow,
        // or the residuals would be divided by zero.
        if (surface_free() || laidanew) {
            sums = upstream_sums();
        }
    }
    const double flux = WATER_DENSITY * sums.flux;         // kg/s
    const double momentum = WATER_DENSITY * sums.momentum; // N
    // Mean over the product of the grid sizes, not over the cells summed.
    double kmean = sums.kinen / (ynumber * znumber);
    double epsmean = sums.epsilon / (ynumber * znumber);
    if (kmean < 1e-20 || epsmean < 1e-22) {
        boogie_printf("Error in setting of residual (sinit)\n");
        boogie_printf("average k, eps = %e %e\n", kmean, epsmean);
        noruk_exit(ExitStatus::grid);
    }
    if (initturb == 1) {
        kmean = initk;
        epsmean = initeps;
    }
    NormResidual[EQ_U] = NormResidual[EQ_V] = NormResidual[EQ_W] = momentum;
    NormResidual[EQ_PCORR] = flux;
    NormResidual[EQ_KINEN] = kmean * flux;
    NormResidual[EQ_EPSILON] = epsmean * flux;
    NormResidual[7] = 20.0 * flux;
}

// The G 7 test of the reader cannot see the grid: a given direction (paralell 2) must cross the
// faces of its surface, or no area carries the discharge.
void check_surface_directions() {
    for (int n = 1; n <= IONo; n++) {
        const InOutSurface& surface = IO[n];
        if (surface.paralell != 2) {
            continue;
        }
        const double plain = surface_area(surface, SurfaceArea::Plain, FlowDims::ThreeD);
        const double seen =
            surface_area(surface, SurfaceArea::AcrossGivenDirection, FlowDims::ThreeD);
        if (!(std::fabs(seen) > 1e-9 * plain)) {
            boogie_printf("Error in G 7: for wall no: %d\n", n);
            boogie_printf("No component normal to the surface\n");
            IONo = -10;
            boogie_printf("Input error for G 7 in control\n");
            boogie_printf("Error = %d\n", IONo);
            noruk_exit(ExitStatus::project_data);
        }
    }
}

// The side of a joint passes what its G 7 records impose and nothing elsewhere: its store is
// cleared before the records are laid on a first call (a store kept from an earlier project of
// the process would pass that project's water).
void clear_joint_sides() {
    if (mbsidevalues == nullptr) {
        return;
    }
    for (int b = 1; b <= MBNo; b++) {
        for (int s = 0; s < 7; s++) {
            for (int j = 0; j <= ynumber + 1; j++) {
                std::fill(mbsidevalues[b][s][j], mbsidevalues[b][s][j] + znumber + 2, 0.0);
            }
        }
    }
}

// The depth-averaged flow has one face per column on the side of a joint, at level 0 of the
// store: it passes what all the levels of the column pass, whichever records lie on them. Summed
// per record, a second record on other levels of the same columns replaced the first one's
// sums, and the water of the first was missing from the columns' continuity.
void sum_joint_columns() {
    if (mbsidevalues == nullptr) {
        return;
    }
    for (int b = 1; b <= MBNo; b++) {
        for (int s = 0; s < 7; s++) {
            for (int j = 2; j <= ynumber; j++) {
                double column = 0.0;
                for (int k = 2; k <= znumber; k++) {
                    column += mbsidevalues[b][s][j][k];
                }
                mbsidevalues[b][s][j][0] = column;
            }
        }
    }
}

// Boundary values of one surface on a first call; returns its share of the momentum scale.
double lay_surface(const InOutSurface& surface) {
    const double area = surface_area(surface, discharge_area(surface), FlowDims::ThreeD);
    const double kin = 0.0025 * (std::fabs(surface.Q) / area) * (std::fabs(surface.Q) / area);
    const double epsin = 0.8 * std::pow(kin, 1.5) / std::sqrt(std::fabs(area));
    // What the model transports: omega for k-omega, the eddy viscosity for the one-equation model.
    const TransportedTurbulence inflow = transported_turbulence(kin, epsin);

    if (surface_on_joint(surface)) {
        // Side storage of the joint: the mass flux of each face and what it carries.
        const int joint = surface_joint(surface);
        const SurfaceSpeed speed = surface_speed(surface, surface.Q, FlowDims::ThreeD);
        if (mbsidevalues != nullptr) {
            for_each_face(surface, FlowDims::ThreeD, [&](const SurfaceFace& face, int j, int k) {
                double direction[3];
                surface_direction(surface, face, direction);
                double slot[7];
                slot[0] = WATER_DENSITY * surface.Q * speed.fraction(face);
                slot[1] = speed.on(face) * direction[0];
                slot[2] = speed.on(face) * direction[1];
                slot[3] = speed.on(face) * direction[2];
                slot[4] = 0.0;
                slot[5] = inflow.kinen;
                slot[6] = inflow.epsilon;
                if (surface.type != 1) {
                    for (int s = 0; s <= 3; s++) {
                        slot[s] = -slot[s];
                    }
                    const double massin = -slot[0];
                    for (int s : {1, 2, 3, 5, 6}) {
                        slot[s] *= massin;
                    }
                } else {
                    for (int s = 1; s <= 6; s++) {
                        slot[s] = 0.0;
                    }
                }
                for (int s = 0; s < 7; s++) {
                    mbsidevalues[joint][s][j][k] = slot[s];
                }
            });
        }
    } else {
        lay_surface_velocity(surface, surface.Q, FlowDims::ThreeD);
        for_each_face(surface, FlowDims::ThreeD, [&](const SurfaceFace& face, int, int) {
            kinen[face.gi][face.gj][face.gk] = inflow.kinen;
            epsilon[face.gi][face.gj][face.gk] = inflow.epsilon;
        });
    }
    return 500.0 * surface.Q * surface.Q / std::fabs(area);
}

// Balance of the discharges the G 7 surfaces pass into and out of the grid (kg/s).
struct GivenFluxes {
    double in = 0.0;
    double out = 0.0;
};

// Each record on an end, a bank, the bed or the surface counts with its discharge. The side of a
// block joint passes what its store holds, each face once: where records overlap, the store
// keeps the values of the record laid last over a face (lay_surface), and the discharge that an
// earlier record declared for that face does not pass. Summed record by record, a record carrying
// water and a closed one laid after it over part of its faces balanced the declared discharge
// while the side passed nothing through the closed faces.
GivenFluxes given_fluxes() {
    GivenFluxes given;
    const bool stored = mbsidevalues != nullptr;
    for (int n = 1; n <= IONo; n++) {
        if (stored && surface_on_joint(IO[n])) {
            continue;
        }
        (IO[n].type == 1 ? given.out : given.in) += WATER_DENSITY * std::fabs(IO[n].Q);
    }
    if (!stored) {
        return given;
    }
    // The store is laid on the levels k = 2..znumber (and summed into level 0 per column): the
    // mass flux of a face, negative into the grid.
    for (int b = 1; b <= MBNo; b++) {
        for (int j = 2; j <= ynumber; j++) {
            for (int k = 2; k <= znumber; k++) {
                const double massflux = mbsidevalues[b][0][j][k]; // kg/s
                (massflux > 0.0 ? given.out : given.in) += std::fabs(massflux);
            }
        }
    }
    return given;
}

void g7_surfaces(bool firstcall) {
    if (printflag == 0) {
        boogie_printf("IONo = %d\n", IONo);
    }
    if (firstcall && optionC == 0) {
        for (int i : {1, xnumber + 1}) {
            for (int j = 2; j <= ynumber; j++) {
                for (int k = 2; k <= znumber; k++) {
                    xvel[i][j][k] = yvel[i][j][k] = zvel[i][j][k] = 0.0;
                }
            }
        }
        boogie_printf("Default inflow and outflow set to zero\n");
    }

    // The surfaces are laid before their balance is taken: the side of a joint passes what its
    // store holds, one value per face.
    double momentum = 0.0;
    if (firstcall) {
        check_surface_directions();
        clear_joint_sides();
        for (int n = 1; n <= IONo; n++) {
            momentum += lay_surface(IO[n]);
        }
        sum_joint_columns();
    }

    const GivenFluxes given = given_fluxes();
    const double fluxin = given.in;
    const double fluxout = given.out;
    if (!surface_by_continuity() && F174a == 0 &&
        std::fabs(fluxin - fluxout) / (fluxin + 1e-6 + fluxout) > 1e-6) {
        boogie_printf("Error in continuity, IO\n");
        boogie_printf("FluxUt = %lf, FluxTot = %lf\n", fluxin, fluxout);
        if (IONo == 1) {
            boogie_printf("You must always have at least two G 7 data sets in the control file "
                          "when using G 7 data sets\n");
        }
        noruk_exit(ExitStatus::input);
    }
    // The scales divide by the outflow total: surfaces that let nothing out give no scale.
    if (!(fluxout >= 1e-20)) {
        boogie_printf("Input error for G 7 in control\n");
        boogie_printf("G 7 records 1 to %d: the outflow surfaces carry no discharge "
                      "(inflow %lf, outflow %lf kg/s)\n",
                      IONo, fluxin, fluxout);
        noruk_exit(ExitStatus::input);
    }
    if (!firstcall) {
        return;
    }

    const double fluxtot = fluxout;
    const double speed = momentum / (fluxtot + 1e-5); // mean velocity of the surfaces, m/s
    const double kscale = std::max(0.0025 * speed * speed, 0.001);
    // 0.001 fluxtot / speed is the area of the surfaces; its root the length of the eddies.
    const double epsscale = 0.8 * kscale * std::sqrt(kscale / (0.001 * fluxtot / speed));
    boogie_printf("ImpTot = %lf, FluxTot = %lf, aK = %lf, aE = %lf\n", momentum, fluxtot, kscale,
                  epsscale);
    NormResidual[EQ_U] = NormResidual[EQ_V] = NormResidual[EQ_W] = momentum;
    NormResidual[EQ_PCORR] = fluxtot;
    // The scales of the variables the model transports, as its inflow carries them.
    const TransportedTurbulence scale = transported_turbulence(kscale, epsscale);
    NormResidual[EQ_KINEN] = scale.kinen * fluxtot;
    NormResidual[EQ_EPSILON] = scale.epsilon * fluxtot;
    NormResidual[7] = 20.0 * fluxtot;
    for (int e = 0; e <= 6; e++) {
        boogie_printf("NormResidual(%d) = %lf\n", e, NormResidual[e]);
    }
}

} // namespace

namespace {

// After a results file has replaced the fields: its ghosts carry the discharges of the run
// that wrote it, on that run's grid (a surface that moved, the levels of another kind of run).
// The surfaces of G 7 are laid again on the grid of this run, on the levels and on the
// depth-averaged level, and the default inflow is scaled to W 1 again, so that what enters and
// what leaves balance as the control file says. Ghosts that already carry the discharge of
// their record through this grid's faces are the boundary the writing run converged with (on
// a surface it moved, rescaled from the profile it was laid with): laid anew, Manning's shares
// on the moved ends would change the boundary of a run that only continues, and its flow.
// They carry it to the precision of the files read back (RESTART_DISCHARGE_FIT), and keep
// their profile scaled to the discharge exactly, so that the ends balance; a discharge the
// control file changed differs by far more and is laid anew.
// Under the level moved by continuity the outflow is not held to its discharge: the level
// update keeps the outflow velocities, so that the outflow rises and falls with the level at
// the outflow end until it carries the inflow. A run that stopped while the level still moved
// leaves outflow ghosts that carry the discharge of the grid they were laid on, not of the
// grid it stopped on; they are the state it goes on from, as its face fluxes are. Where the
// inflows carry the discharges of this control file (the run continues as it was written),
// the outflows are kept as read; a changed inflow lays them anew with it.
constexpr double RESTART_DISCHARGE_FIT = 1e-5;

// Volume flux (m3/s) the ghosts of a surface carry through its faces, on the levels or on the
// depth-averaged level.
double surface_ghost_flux(const InOutSurface& surface, FlowDims dims) {
    double flux = 0.0;
    for_each_face(surface, dims, [&](const SurfaceFace& face, int, int) {
        const double w = dims == FlowDims::DepthAveraged ? 0.0 : zvel[face.gi][face.gj][face.gk];
        flux += std::fabs(face.area *
                          (face.normal[0] * xvel[face.gi][face.gj][face.gk] +
                           face.normal[1] * yvel[face.gi][face.gj][face.gk] + face.normal[2] * w));
    });
    return flux;
}

// True when the ghosts carried the record's discharge and were kept (scaled to it exactly).
bool relay_surface(const InOutSurface& surface, FlowDims dims) {
    const double carried = surface_ghost_flux(surface, dims);
    // A closed surface (discharge 0) has no profile to keep: its ghosts pass nothing, as laid.
    // Scaling would divide its zero discharge by the zero its ghosts carry.
    if (!(std::fabs(surface.Q) > 0.0)) {
        lay_surface_velocity(surface, 0.0, dims);
        return !(carried > 0.0);
    }
    if (std::fabs(carried - std::fabs(surface.Q)) <= RESTART_DISCHARGE_FIT * std::fabs(surface.Q)) {
        const double factor = std::fabs(surface.Q) / carried;
        for_each_face(surface, dims, [&](const SurfaceFace& face, int, int) {
            xvel[face.gi][face.gj][face.gk] *= factor;
            yvel[face.gi][face.gj][face.gk] *= factor;
            if (dims == FlowDims::ThreeD) {
                zvel[face.gi][face.gj][face.gk] *= factor;
            }
        });
        return true;
    }
    lay_surface_velocity(surface, surface.Q, dims);
    return false;
}

// The surfaces of G 7 relaid on the levels and, where the run is depth-averaged (columns), on
// the depth-averaged level too.
void relay_surfaces(bool columnrun) {
    // The inflows first: the level of the run (the depth-averaged one) tells whether they
    // carry the discharges the file was written with.
    bool continues = true;
    for (int pass : {0, 1}) {
        for (int n = 1; n <= IONo; n++) {
            const InOutSurface& surface = IO[n];
            if (surface_on_joint(surface) || (surface.type == 1) != (pass == 1)) {
                continue;
            }
            const bool columns = columnrun && surface.side != 3 && surface.side != -3;
            if (pass == 1 && continues && surface_by_continuity()) {
                continue; // the outflow goes on as the level update left it
            }
            const bool levels = relay_surface(surface, FlowDims::ThreeD);
            const bool depthaveraged = columns && relay_surface(surface, FlowDims::DepthAveraged);
            if (pass == 0) {
                continues = continues && (columns ? depthaveraged : levels);
            }
        }
    }
}

void relay_after_restart() {
    resultread = 0;
    if (IONo <= 0) {
        scale_default_inflow(upstream_sums().flux);
        return;
    }
    relay_surfaces(twodim == 1);
}

} // namespace

void relay_depth_averaged_ends() {
    if (IONo > 0 && twodim != 1) {
        relay_surfaces(true);
    }
}

void inoutflow() {
    // A results file written on another grid holds ends that do not carry the discharge through
    // this grid's faces: they are laid as on a first call.
    const bool firstcall = fluxinit == 0 || fluxrelay == 1;
    if (IONo > 0) {
        g7_surfaces(firstcall);
    } else {
        default_inflow(firstcall);
    }
    // After a results file the ends carry the discharges of this control file, also the
    // depth-averaged level that the first call does not lay.
    if (resultread == 1) {
        relay_after_restart();
    }
}

namespace {

// Volume flux (m3/s) of the ghost velocities through an end face: cross-section 1 for the
// upstream end, xnumber for the downstream end, positive towards the higher index.
double end_face_flux(int face, int ghost, int j, int k) {
    return areai[face][j][k] *
           (normi[face][j][0] * xvel[ghost][j][k] + normi[face][j][1] * yvel[ghost][j][k]);
}

void scale_ghost(int j, int k, double factor) {
    xvel[1][j][k] *= factor;
    yvel[1][j][k] *= factor;
    zvel[1][j][k] *= factor;
}

// True when a G 7 record on the given end (side 1 or -1) holds the face (j, k).
bool end_face_covered(int side, int j, int k) {
    for (int n = 1; n <= IONo; n++) {
        const InOutSurface& surface = IO[n];
        if (surface.side == side && j >= surface.a1 && j <= surface.a2 && k >= surface.b1 &&
            k <= surface.b2) {
            return true;
        }
    }
    return false;
}

} // namespace

void scale_innflow_profile() {
    if (IONo <= 0) {
        double flux = 0.0;
        for (int j = 2; j <= ynumber; j++) {
            for (int k = 2; k <= znumber; k++) {
                flux += end_face_flux(1, 1, j, k);
            }
        }
        if (!(std::fabs(flux) > 1e-20)) {
            return; // a profile at rest has no shape to scale; the set-up refuses no inflow
        }
        const double factor = std::fabs(discharge) / std::fabs(flux);
        for (int j = 2; j <= ynumber; j++) {
            for (int k = 2; k <= znumber; k++) {
                scale_ghost(j, k, factor);
            }
        }
        boogie_printf("The profile of 'innflow' carries %g m3/s; scaled by %g to the discharge "
                      "%g m3/s of W 1\n",
                      std::fabs(flux), factor, std::fabs(discharge));
        return;
    }
    for (int n = 1; n <= IONo; n++) {
        const InOutSurface& surface = IO[n];
        if (surface.type == 1 || surface.side != 1) {
            continue;
        }
        double flux = 0.0;
        for_each_face(surface, FlowDims::ThreeD, [&](const SurfaceFace& face, int j, int k) {
            flux += end_face_flux(1, face.gi, j, k);
        });
        if (!(std::fabs(flux) > 1e-20)) {
            continue;
        }
        const double factor = std::fabs(surface.Q) / std::fabs(flux);
        for_each_face(surface, FlowDims::ThreeD,
                      [&](const SurfaceFace&, int j, int k) { scale_ghost(j, k, factor); });
        boogie_printf("The profile of 'innflow' carries %g m3/s through the faces of G 7 "
                      "(control, line %d); scaled by %g to its discharge %g m3/s\n",
                      std::fabs(flux), surface.line, factor, std::fabs(surface.Q));
    }
}

void report_default_ends() {
    if (IONo <= 0) {
        return;
    }
    bool endrecord = false;
    for (int n = 1; n <= IONo; n++) {
        endrecord = endrecord || IO[n].side == 1 || IO[n].side == -1;
    }
    if (!endrecord) {
        return;
    }
    double given = 0.0; // kg/s, in and out of the records
    for (int n = 1; n <= IONo; n++) {
        given += WATER_DENSITY * std::fabs(IO[n].Q);
    }
    double net = 0.0; // kg/s entering through the uncovered end faces
    for (int side : {1, -1}) {
        const int face = side == 1 ? 1 : xnumber;
        const int ghost = side == 1 ? 1 : xnumber + 1;
        int faces = 0;
        int jlow = ynumber, jhigh = 2, klow = znumber, khigh = 2;
        double flux = 0.0; // kg/s into the grid
        for (int j = 2; j <= ynumber; j++) {
            for (int k = 2; k <= znumber; k++) {
                if (end_face_covered(side, j, k)) {
                    continue;
                }
                const double into = side * WATER_DENSITY * end_face_flux(face, ghost, j, k);
                if (!(std::fabs(into) > 1e-9 * given)) {
                    continue;
                }
                flux += into;
                faces++;
                jlow = std::min(jlow, j);
                jhigh = std::max(jhigh, j);
                klow = std::min(klow, k);
                khigh = std::max(khigh, k);
            }
        }
        if (faces == 0) {
            continue;
        }
        net += flux;
        notice("G 7: %d faces of the %s end that no G 7 record covers (j %d..%d, k %d..%d) "
               "keep the default %s of the initial flow, %.1f kg/s beside the records; F 7 C "
               "closes them, or G 7 records over the whole end take them in",
               faces, side == 1 ? "upstream" : "downstream", jlow, jhigh, klow, khigh,
               side == 1 ? "inflow" : "outflow", std::fabs(flux));
    }
    // The records balance (their test passed); water through the uncovered faces that does not
    // balance itself leaves a defect no iteration can remove.
    if (!surface_by_continuity() && F174a == 0 && std::fabs(net) > 1e-6 * given) {
        set_statustext("Input error for G 7 in control");
        boogie_printf("Input error for G 7 in control\n");
        boogie_printf("G 7: the end faces that no record covers carry %.1f kg/s more in than "
                      "out beside the balanced records; give F 7 C, or cover the ends\n",
                      net);
        noruk_exit(ExitStatus::input);
    }
}
