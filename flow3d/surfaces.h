// Geometry of the inflow and outflow surfaces of G 7, shared by the boundary set-up and the
// outflow corrections: the faces of a surface with their ghost and interior cells, the direction
// of the boundary velocity, and the area that the discharge passes through.
#pragma once

#include "common/control.h"
#include "common/grid.h"
#include "common/jointsides.h"

#include <cmath>

// One face of a surface.
struct SurfaceFace {
    int gi, gj, gk;   // ghost cell that holds the boundary values (at a block joint: the last
                      // cell before the seam, whose side storage holds them)
    int ci, cj, ck;   // interior cell beside the face
    double area;      // face area, m2
    double normal[3]; // unit normal of the face, towards the higher index
    double along[3];  // unit direction of the grid line that crosses the face
    double depth;     // water depth of the face (m): the mean of its two grid columns on the
                      // i- and j-faces; -1 on the level faces of the bed and the surface,
                      // which have no depth of their own
};

// Face (a, b) of the surface (a over a1..a2, b over b1..b2). For the depth-averaged model b is 0:
// the face is the whole column face (area summed over the column), on sides +-1 and +-2.
SurfaceFace surface_face(const InOutSurface& surface, int a, int b);

// Visits every face of the surface; a depth-averaged flow visits one face per column (b = 0).
template <class Visit>
void for_each_face(const InOutSurface& surface, FlowDims dims, Visit&& visit) {
    const int bfirst = dims == FlowDims::DepthAveraged ? 0 : surface.b1;
    const int blast = dims == FlowDims::DepthAveraged ? 0 : surface.b2;
    for (int a = surface.a1; a <= surface.a2; a++) {
        for (int b = bfirst; b <= blast; b++) {
            visit(surface_face(surface, a, b), a, b);
        }
    }
}

// Direction of the boundary velocity before any reversal: the face normal (paralell 0), the
// grid line across the face (1), or the given vector with components above 1 taken as 0 (2).
void surface_direction(const InOutSurface& surface, const SurfaceFace& face, double direction[3]);

// True where the direction is reversed so that the velocity leaves an outflow and enters an
// inflow: outflows on sides 1, 2, 3 and inflows on sides -1, -2, -3.
bool surface_reversed(const InOutSurface& surface);

// Which area of a surface: the plain sum of its face areas, or the area seen across the given
// direction of paralell 2 (each face area times the cosine between its normal and that
// direction), which a velocity along that direction passes through.
enum class SurfaceArea { Plain, AcrossGivenDirection };

// The area that carries the discharge of a surface: across its given direction with paralell 2,
// else the plain one.
inline SurfaceArea discharge_area(const InOutSurface& surface) {
    return surface.paralell == 2 ? SurfaceArea::AcrossGivenDirection : SurfaceArea::Plain;
}

// The area of the surface (m2) of the kind asked for.
double surface_area(const InOutSurface& surface, SurfaceArea kind, FlowDims dims);

// Share of the discharge that a face carries per square metre, relative to the other faces of
// its surface. Across a river section the water runs down one energy slope S over one bed, and
// Manning-Strickler's law gives each vertical of depth h the depth-averaged velocity
// M h^(2/3) S^(1/2): a face on an end or a bank carries in proportion to h^(2/3) (m^(2/3)), so
// that a column a centimetre deep over a bank passes the trickle its depth can carry instead of
// the mean velocity of the section. The level faces of the bed and the surface share evenly (1).
double face_conveyance(const SurfaceFace& face);

// The boundary velocity with which a surface carries its discharge Q (m3/s): Q over the sum of
// the face areas weighted by their shares (each area also times the cosine between its normal
// and the given direction with paralell 2). The downstream end keeps the sign of its discharge;
// elsewhere the direction of the surface alone decides where the water goes. A surface none of
// whose faces holds water shares evenly, V = Q / A.
struct SurfaceSpeed {
    double speed;    // m/s per unit of share
    double conveyed; // the weighted area, m2 m^(2/3) (m2 when even)
    bool even;
    // Velocity of the face along the direction of the surface (m/s), before any reversal.
    double on(const SurfaceFace& face) const {
        return speed * (even ? 1.0 : face_conveyance(face));
    }
    // Face area times its share over the weighted area: the fraction of Q that passes the face
    // (with paralell 2, as its plain area counts).
    double fraction(const SurfaceFace& face) const {
        return face.area * (even ? 1.0 : face_conveyance(face)) / std::fabs(conveyed);
    }
};
SurfaceSpeed surface_speed(const InOutSurface& surface, double Q, FlowDims dims);

// Lays the boundary velocity of discharge Q (m3/s) over the ghost cells of the surface: on each
// face surface_speed times its share, along the direction of the surface, reversed where the
// surface asks. Not for surfaces on block joints.
void lay_surface_velocity(const InOutSurface& surface, double Q, FlowDims dims);

// After the boundary set-up: every G 7 surface that lies, wholly or in part, on faces that
// are walls (a bank wall of K 2, the bed, the roof of a closed conduit, a W 4 wall) is named in
// the log and on standard error with its control line, the wall and the W 4 record that
// opens it. No water passes a wall face, so such a surface leaves the discharge it was given
// unbalanced: after the last surface is named the process ends with the status of an input
// error.
void report_surfaces_on_walls();

// After the boundary set-up: every G 7 surface with a negative discharge is named in the log
// and on standard error with its control line and what the sign does. The type of a record
// gives the direction of the flow and the discharge its size (the balance of the records and
// the velocity of every side but one take its magnitude); at the downstream end (side -1) the
// sign is kept and reverses the flow there. The run goes on unchanged.
void report_surface_discharges();

// Before the flow is computed: the G 7 surfaces that let water out anywhere but at the
// downstream end (banks, bed, surface, block joints, the upstream end) must not let out more
// than enters the reach, or the downstream end, whose discharge is what is left, would take
// water in against its type: a steady run reported a reversed outlet as converged, a run with
// the level moved by continuity ran away. Checked against the discharges that govern the run:
// the G 7 records, the D rows of timei for the surfaces they give, or, with I rows, the inflow
// of every row that carries one (the rows govern the two ends, the records the other
// surfaces). A refusal names the control line of the outflow that exceeds, its discharge and
// the inflow, and ends the process with the status of an input error.
void refuse_outflows_beyond_inflow();

// The default outflow of sbound or sbound2d found no water leaving the last cross-section, so
// the downstream ghosts cannot be scaled to the inflow: the log says so (with the outlet face
// and ghost velocity that show why) and the process ends with exit code 1.
[[noreturn]] void zero_outflow_exit();
