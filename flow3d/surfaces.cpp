// Faces, directions and areas of the inflow and outflow surfaces of G 7.
//
// A surface is a rectangle of faces on one side of the grid: i-faces at the upstream (side 1)
// or downstream end (-1), j-faces at the bank of cells j = 2 (2) or j = ynumber (-2), k-faces at
// the bed (3) or the water surface (-3), or the i-faces of the cross-section before the seam of
// a block joint (10 + joint). A positive side lies at the low end of its index, a negative side
// at the high end; the metric's normals point towards the higher index.
#include "flow3d/surfaces.h"

#include "common/arrays.h"
#include "common/grid.h"
#include "common/log.h"
#include "common/runstate.h"
#include "common/timeseries.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

void set3(double* target, double x, double y, double z) {
    target[0] = x;
    target[1] = y;
    target[2] = z;
}

// A component above 1 marks a direction component that is not given.
double given_component(double component) {
    return component > 1.0 ? 0.0 : component;
}

double dot3(const double* a, const double* b) {
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}

// Water depth of the grid column at grid point (i, j), m: surface level less the lowest grid
// level (a point whose bed lies above the water keeps its thin column below the surface).
double point_depth(int i, int j) {
    return zc[i][j][znumber] - zc[i][j][1];
}

// Share of a face in the area of its surface: for the area across the given direction the
// cosine between its normal and that direction (the i- and j-face normals are horizontal, so
// only ex and ey count there), for the plain area 1.
double face_cosine(const InOutSurface& surface, const SurfaceFace& face, SurfaceArea kind) {
    if (kind == SurfaceArea::Plain) {
        return 1.0;
    }
    double direction[3];
    surface_direction(surface, face, direction);
    return dot3(face.normal, direction);
}

} // namespace

SurfaceFace surface_face(const InOutSurface& surface, int a, int b) {
    SurfaceFace face{};
    const int X = xnumber;
    const int Y = ynumber;
    const int Z = znumber;
    switch (surface.side) {
    case 1:
    case -1: {
        // Faces across i: a runs over j, b over k.
        const int i = surface.side == 1 ? 1 : X;
        face.gi = surface.side == 1 ? 1 : X + 1;
        face.ci = surface.side == 1 ? 2 : X;
        face.gj = face.cj = a;
        face.gk = face.ck = b;
        face.area = areai[i][a][b];
        set3(face.normal, normi[i][a][0], normi[i][a][1], 0.0);
        const int cell = surface.side == 1 ? 2 : X;
        set3(face.along, normj[cell][a][1], -normj[cell][a][0], 0.0);
        face.depth = std::max(0.0, 0.5 * (point_depth(i, a - 1) + point_depth(i, a)));
        break;
    }
    case 2:
    case -2: {
        // Faces across j: a runs over i, b over k.
        const int j = surface.side == 2 ? 1 : Y;
        face.gi = face.ci = a;
        face.gj = surface.side == 2 ? 1 : Y + 1;
        face.cj = surface.side == 2 ? 2 : Y;
        face.gk = face.ck = b;
        face.area = areaj[a][j][b];
        set3(face.normal, normj[a][j][0], normj[a][j][1], 0.0);
        const int cell = surface.side == 2 ? 2 : Y;
        set3(face.along, -normi[a][cell][1], normi[a][cell][0], 0.0);
        face.depth = std::max(0.0, 0.5 * (point_depth(a - 1, j) + point_depth(a, j)));
        break;
    }
    case 3:
    case -3: {
        // Faces across k: a runs over i, b over j.
        const int k = surface.side == 3 ? 1 : Z;
        face.gi = face.ci = a;
        face.gj = face.cj = b;
        face.gk = surface.side == 3 ? 1 : Z + 1;
        face.ck = surface.side == 3 ? 2 : Z;
        face.area = areak[a][b][k];
        set3(face.normal, normk[a][b][k][0], normk[a][b][k][1], normk[a][b][k][2]);
        set3(face.along, 0.0, 0.0, 1.0);
        face.depth = -1.0;
        break;
    }
    default: {
        // The i-faces of the cross-section before the seam of a block joint: a over j, b over k.
        const int i = MBfirst[surface_joint(surface)];
        face.gi = face.ci = i;
        face.gj = face.cj = a;
        face.gk = face.ck = b;
        face.area = areai[i][a][b];
        set3(face.normal, normi[i][a][0], normi[i][a][1], 0.0);
        set3(face.along, normj[i][a][1], -normj[i][a][0], 0.0);
        face.depth = std::max(0.0, 0.5 * (point_depth(i, a - 1) + point_depth(i, a)));
        break;
    }
    }
    return face;
}

void surface_direction(const InOutSurface& surface, const SurfaceFace& face, double direction[3]) {
    switch (surface.paralell) {
    case 0:
        set3(direction, face.normal[0], face.normal[1], face.normal[2]);
        break;
    case 1:
        set3(direction, face.along[0], face.along[1], face.along[2]);
        break;
    default:
        set3(direction, given_component(surface.ex), given_component(surface.ey),
             given_component(surface.ez));
        break;
    }
}

bool surface_reversed(const InOutSurface& surface) {
    if (surface_on_joint(surface)) {
        return false;
    }
    return surface.type == 1 ? surface.side > 0 : surface.side < 0;
}

double surface_area(const InOutSurface& surface, SurfaceArea kind, FlowDims dims) {
    double total = 0.0;
    for_each_face(surface, dims, [&](const SurfaceFace& face, int, int) {
        total += face.area * face_cosine(surface, face, kind);
    });
    return total;
}

double face_conveyance(const SurfaceFace& face) {
    if (face.depth < 0.0) {
        return 1.0;
    }
    return std::pow(face.depth, 2.0 / 3.0);
}

SurfaceSpeed surface_speed(const InOutSurface& surface, double Q, FlowDims dims) {
    const SurfaceArea kind = discharge_area(surface);
    SurfaceSpeed result{0.0, 0.0, false};
    for_each_face(surface, dims, [&](const SurfaceFace& face, int, int) {
        result.conveyed += face.area * face_cosine(surface, face, kind) * face_conveyance(face);
    });
    const double area = surface_area(surface, kind, dims);
    if (!(std::fabs(result.conveyed) > 0.0)) {
        result.conveyed = area;
        result.even = true;
    }
    result.speed =
        surface.side == -1 ? Q / std::fabs(result.conveyed) : std::fabs(Q) / result.conveyed;
    return result;
}

void lay_surface_velocity(const InOutSurface& surface, double Q, FlowDims dims) {
    const SurfaceSpeed speed = surface_speed(surface, Q, dims);
    const double sign = surface_reversed(surface) ? -1.0 : 1.0;
    for_each_face(surface, dims, [&](const SurfaceFace& face, int, int) {
        double direction[3];
        surface_direction(surface, face, direction);
        const double velocity = sign * speed.on(face);
        xvel[face.gi][face.gj][face.gk] = velocity * direction[0];
        yvel[face.gi][face.gj][face.gk] = velocity * direction[1];
        if (dims == FlowDims::ThreeD) {
            zvel[face.gi][face.gj][face.gk] = velocity * direction[2];
        }
    });
}

void report_surfaces_on_walls() {
    if (wallflagi == nullptr || wallflagj == nullptr || wallflagk == nullptr) {
        return;
    }
    int onwall = 0;
    for (int r = 1; r <= std::min(IONo, IO_RECORDS); r++) {
        const InOutSurface& surface = IO[r];
        const int direction = std::abs(surface.side);
        if (surface_on_joint(surface) || direction < 1 || direction > 3) {
            continue;
        }
        // The wall flag of a face on the low side of its cell is +1, on the high side -1.
        const int wallflag = surface.side > 0 ? 1 : -1;
        int*** flags = direction == 1 ? wallflagi : direction == 2 ? wallflagj : wallflagk;
        long faces = 0;
        long walled = 0;
        int node = 0;
        for_each_face(surface, FlowDims::ThreeD, [&](const SurfaceFace& face, int, int) {
            faces++;
            node = direction == 1 ? face.ci : direction == 2 ? face.cj : face.ck;
            if (flags[face.ci][face.cj][face.ck] == wallflag) {
                walled++;
            }
        });
        if (walled == 0) {
            continue;
        }
        std::string wall = "a W 4 wall";
        if (surface.side == 2 || surface.side == -2) {
            wall = "the bank at j = " + std::to_string(surface.side == 2 ? 2 : ynumber) +
                   ", a wall by K 2";
        } else if (surface.side == 3) {
            wall = "the bed";
        } else if (surface.side == -3 && koordinaformat == 0) {
            wall = "the roof of the closed conduit (K 2 second value 0)";
        }
        boogie_printf("Error in G 7 (control, line %d): the %s surface on side %d lies on %s at "
                      "%ld of its %ld faces, where no water passes; open the wall with \"W 4 %d "
                      "0 %d %d %d %d %d\"\n",
                      surface.line, surface.type == 0 ? "inflow" : "outflow", surface.side,
                      wall.c_str(), walled, faces, direction, node, surface.a1, surface.a2,
                      surface.b1, surface.b2);
        onwall++;
    }
    // The discharge of such a surface cannot pass its wall faces: the flow computed from it
    // would hold a discharge the control file never gave. Every surface is named first.
    if (onwall > 0) {
        set_statustext("Error in G 7: a surface lies on a wall");
        noruk_exit(ExitStatus::input);
    }
}

namespace {

// Relative share by which the water let out may exceed the inflow: the rounding of the
// discharges as written, as in the balance of the G 7 records.
constexpr double OUTFLOW_EXCESS_SHARE = 1e-6;

// What governs the discharges of one check: the G 7 records (row -1) or row `row` of timei.
struct DischargeSource {
    int row;          // -1: the G 7 records
    bool rowsends;    // the I rows give the two ends (no D rows)
    bool rowsrecords; // the D rows give the surfaces 1..TIMEIFLOW_COLUMNS-1
};

// Discharge (m3/s, its size) of surface n under `source`.
double surface_discharge(int n, const DischargeSource& source) {
    if (source.row >= 0 && source.rowsrecords && n < TIMEIFLOW_COLUMNS) {
        return std::fabs(timeiflow[source.row][n]);
    }
    return std::fabs(IO[n].Q);
}

void refuse_outflows_of(const DischargeSource& source) {
    const int records = std::min(IONo, IO_RECORDS);
    double entering = 0.0; // m3/s into the reach
    if (source.rowsends) {
        entering = timeiflow[source.row][0];
    }
    for (int n = 1; n <= records; n++) {
        const bool end = IO[n].side == 1 || IO[n].side == -1;
        if (IO[n].type != 1 && !(source.rowsends && end)) {
            entering += surface_discharge(n, source);
        }
    }
    double letout = 0.0; // m3/s out of the reach anywhere but through the downstream end
    for (int n = 1; n <= records; n++) {
        const bool end = IO[n].side == 1 || IO[n].side == -1;
        if (IO[n].type != 1 || IO[n].side == -1 || (source.rowsends && end)) {
            continue;
        }
        const double out = surface_discharge(n, source);
        letout += out;
        if (!(letout > entering * (1.0 + OUTFLOW_EXCESS_SHARE))) {
            continue;
        }
        char inflow[160];
        if (source.row < 0) {
            std::snprintf(inflow, sizeof inflow, "the G 7 inflow surfaces");
        } else if (source.rowsends) {
            std::snprintf(inflow, sizeof inflow,
                          "the inflow %g m3/s of timei at %g s and the G 7 inflow surfaces off "
                          "the two ends",
                          timeiflow[source.row][0], timeitime[source.row]);
        } else {
            std::snprintf(inflow, sizeof inflow,
                          "the G 7 inflow surfaces in the D row of timei "
                          "at %g s",
                          timeitime[source.row]);
        }
        char others[96] = "";
        if (letout > out) {
            std::snprintf(others, sizeof others, " (with the outflow surfaces before it, %g m3/s)",
                          letout);
        }
        boogie_printf("Error in G 7 (control, line %d): the outflow surface on side %d lets %g "
                      "m3/s out%s, more than the %g m3/s that enter the reach through %s; the "
                      "downstream end would take the rest in, against its type\n",
                      IO[n].line, IO[n].side, out, others, entering, inflow);
        set_statustext("Error in G 7: a side outflow exceeds the inflow");
        noruk_exit(ExitStatus::input);
    }
}

} // namespace

void refuse_outflows_beyond_inflow() {
    if (!series_rows() || !run_is_transient()) {
        refuse_outflows_of({-1, false, false});
        return;
    }
    const bool rowsrecords = timeisurfaceflows != 0;
    bool governed = false;
    for (int row = 0; row < ntimei; row++) {
        // Rows without a positive inflow leave the ends as they are (series_end_discharges).
        const bool rowsends = !rowsrecords && timeiflow[row][0] > 0.0;
        if (rowsends || rowsrecords) {
            refuse_outflows_of({row, rowsends, rowsrecords});
            governed = true;
        }
    }
    if (!governed) {
        refuse_outflows_of({-1, false, false});
    }
}

void report_surface_discharges() {
    for (int r = 1; r <= std::min(IONo, IO_RECORDS); r++) {
        const InOutSurface& surface = IO[r];
        if (!(surface.Q < 0.0) || surface_on_joint(surface)) {
            continue;
        }
        const char* kind = surface.type == 0 ? "inflow" : "outflow";
        const double size = -surface.Q;
        if (surface.side != -1) {
            notice("Warning: G 7 (control, line %d): the %s surface on side %d has the discharge "
                   "%g m3/s; it is taken as %g m3/s %s the grid: the type (0 inflow, 1 outflow) "
                   "gives the direction, the discharge only its size",
                   surface.line, kind, surface.side, surface.Q, size,
                   surface.type == 0 ? "into" : "out of");
            continue;
        }
        // At the downstream end the sign reverses the flow (a tidal outlet whose time series
        // turns), while the balance of the given discharges counts its size for the type.
        notice("Warning: G 7 (control, line %d): the %s surface on side -1 (the downstream end) "
               "has the discharge %g m3/s; a negative discharge there reverses the flow, so %g "
               "m3/s %s the grid there, while the balance of the G 7 discharges counts it as %s",
               surface.line, kind, surface.Q, size, surface.type == 0 ? "leaves" : "enters",
               surface.type == 0 ? "inflow" : "outflow");
    }
}
