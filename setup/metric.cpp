// Grid metric: the geometric coefficients of every cell of the structured curvilinear grid.
//
// Cell (i, j, k), i = 2..xnumber, j = 2..ynumber, k = 2..znumber, is the hexahedron over the
// plan quadrilateral of the vertical grid lines (i-1, j-1), (i-1, j), (i, j-1), (i, j), between
// the grid levels k-1 (below) and k (above); level 1 is the bed, level znumber the surface.
// From the corner points this routine derives
//   - the areas (m2) and unit normals of the faces. An i or j face is a quadrilateral with two
//     vertical edges: its area is the plan length times the mean height of those edges, and
//     its normal is horizontal; both are exact. A level face takes half the cross product of
//     its diagonals, the exact vector area of the bilinear surface through its corners. The
//     six faces of a cell therefore close: the sum of area times outward normal is zero, which
//     is what keeps a uniform flow free of spurious sources in the finite-volume balance;
//   - half lengths along i and j (half the mean edge vector, including its rise) and half
//     heights (half the mean height of the four vertical edges), m;
//   - the plan area (m2) of each column and the cell volume, plan area times the mean edge
//     height (m3): exact for a parallelogram plan, second order otherwise.
// The cells just beyond a block joint (the column after the last cross-section of a block)
// are built here from the wrong corners; multiblock_setup rebuilds them right after this
// routine. Ghost values along the grid's edges copy the nearest interior values, so that the
// equation code may read one cell beyond every boundary.
#include "setup/setup.h"

#include "common/arrays.h"
#include "common/control.h"
#include "common/grid.h"
#include "common/log.h"
#include "setup/gridgeometry.h"

#include <cmath>

namespace {

// A level face whose doubled area (m2) is below this has collapsed: its normal is undefined.
constexpr double COLLAPSED_FACE = 1e-10;
// Doubled area (m2) given to a level face in the column just beyond a block joint, once per
// joint ending there: that column's corners lie on two different blocks and may fall on one
// line, and its geometry is rebuilt from the right corners by multiblock_setup anyway.
constexpr double SEAM_FACE_ALLOWANCE = 1e-5;
// A horizontal face edge (m) shorter than this has no direction.
constexpr double COINCIDENT_POINTS = 1e-10;

// Number of block joints whose seam cells stand in cross-section i.
int seam_joints(int i) {
    int joints = 0;
    for (int n = 1; n <= MBNo && n <= MB_JOINTS; n++) {
        if (MBfirst[n] == i - 1) {
            joints++;
        }
    }
    return joints;
}

void clear_metric() {
    for (int i = 0; i <= xnumber + 1; i++) {
        for (int j = 0; j <= ynumber + 1; j++) {
            for (int n = 0; n < 2; n++) {
                normi[i][j][n] = 0.0;
                normj[i][j][n] = 0.0;
            }
            for (int k = 0; k <= znumber + 1; k++) {
                halfdx[i][j][k] = 0.0;
                halfdy[i][j][k] = 0.0;
                halfdz[i][j][k] = 0.0;
                areai[i][j][k] = 0.0;
                areaj[i][j][k] = 0.0;
                areak[i][j][k] = 0.0;
                normk[i][j][k][0] = 0.0;
                normk[i][j][k][1] = 0.0;
                normk[i][j][k][2] = 0.0;
            }
        }
    }
}

// The levels of the end cross-sections are copied outward, so that the faces of the ghost
// cells before the inflow and after the outflow have the height of the last real cells.
void extend_end_levels() {
    for (int j = 0; j <= ynumber + 1; j++) {
        for (int k = 0; k <= znumber + 1; k++) {
            zc[0][j][k] = zc[1][j][k];
            zc[xnumber + 1][j][k] = zc[xnumber][j][k];
        }
    }
}

void half_lengths() {
    for (int i = 2; i <= xnumber; i++) {
        for (int j = 2; j <= ynumber; j++) {
            const CellCorners corners = cell_corners(i, j);
            const double dxi = cellvector_ix(corners);
            const double dyi = cellvector_iy(corners);
            const double dxj = cellvector_jx(corners);
            const double dyj = cellvector_jy(corners);
            for (int k = 2; k <= znumber; k++) {
                const double dzi = cellvector_iz(corners, k);
                const double dzj = cellvector_jz(corners, k);
                halfdx[i][j][k] = 0.5 * std::sqrt(dxi * dxi + dyi * dyi + dzi * dzi);
                halfdy[i][j][k] = 0.5 * std::sqrt(dxj * dxj + dyj * dyj + dzj * dzj);
                halfdz[i][j][k] = 0.5 * cell_height(corners, k);
                halfdz[i][j][0] += halfdz[i][j][k];
            }
            // Horizontal half lengths of the column, for the depth-averaged equations.
            halfdx[i][j][0] = 0.5 * std::sqrt(dxi * dxi + dyi * dyi);
            halfdy[i][j][0] = 0.5 * std::sqrt(dxj * dxj + dyj * dyj);
        }
    }
    for (int i = 2; i <= xnumber; i++) {
        for (int j = 2; j <= ynumber; j++) {
            bedhalfdz[i][j] = halfdz[i][j][2];
        }
    }
}

void side_face_areas() {
    // j faces: on grid line j, between the cells j and j+1, from point (i-1, j) to (i, j).
    for (int i = 2; i <= xnumber; i++) {
        for (int j = 1; j <= ynumber; j++) {
            const GridLine back = grid_line(i - 1, j);
            const GridLine front = grid_line(i, j);
            for (int k = 2; k <= znumber; k++) {
                areaj[i][j][k] = vertical_face_area(back, front, k);
                areaj[i][j][0] += areaj[i][j][k];
            }
        }
    }
    // i faces: on grid line i, between the cells i and i+1, from point (i, j-1) to (i, j).
    for (int i = 1; i <= xnumber; i++) {
        for (int j = 2; j <= ynumber; j++) {
            const GridLine right = grid_line(i, j - 1);
            const GridLine left = grid_line(i, j);
            for (int k = 2; k <= znumber; k++) {
                areai[i][j][k] = vertical_face_area(right, left, k);
                areai[i][j][0] += areai[i][j][k];
            }
        }
    }
}

void level_faces() {
    for (int i = 2; i <= xnumber; i++) {
        const double allowance = SEAM_FACE_ALLOWANCE * seam_joints(i);
        for (int j = 2; j <= ynumber; j++) {
            const CellCorners corners = cell_corners(i, j);
            for (int k = 1; k <= znumber; k++) {
                const FaceVector face = level_face(corners, k);
                const double doubled = face_magnitude(face) + allowance;
                if (doubled < COLLAPSED_FACE) {
                    boogie_printf(" Error in osimetric-44 for i=%d j=%d k=%d\n", i, j, k);
                    noruk_exit(ExitStatus::grid);
                }
                areak[i][j][k] = 0.5 * doubled;
                normk[i][j][k][0] = face.x / doubled;
                normk[i][j][k][1] = face.y / doubled;
                normk[i][j][k][2] = face.z / doubled;
            }
        }
    }
}

// Plan area from the level face above the bed cell, and the volumes. A column whose corners
// run clockwise (j against the left hand of i) gets a negative plan area and negative volumes:
// the balance equations then change sign in that column.
void volumes() {
    for (int i = 2; i <= xnumber; i++) {
        for (int j = 2; j <= ynumber; j++) {
            planarea[i][j] = areak[i][j][2] * normk[i][j][2][2];
            for (int k = 2; k <= znumber; k++) {
                volume[i][j][k] = 2.0 * planarea[i][j] * halfdz[i][j][k];
            }
            volume[i][j][1] = 0.0;
        }
    }
}

void zero_distance(int ia, int ja, int ib, int jb) {
    boogie_printf("\n\n Error in metric: zero distance between points (%d,%d) and (%d,%d)\n\n\n",
                  ia, ja, ib, jb);
}

// Horizontal unit normals, towards increasing i and increasing j on a grid whose i, j and the
// vertical form a right-handed frame. Two coinciding points leave the rest of that grid line's
// normals at zero: the faces there carry no flux rather than a flux in a random direction.
void side_face_normals() {
    for (int i = 1; i <= xnumber; i++) {
        for (int j = 2; j <= ynumber; j++) {
            const double dx = xc[i][j] - xc[i][j - 1];
            const double dy = yc[i][j] - yc[i][j - 1];
            const double length = std::hypot(dx, dy);
            if (length < COINCIDENT_POINTS) {
                zero_distance(i, j, i, j - 1);
                break;
            }
            normi[i][j][0] = dy / length;
            normi[i][j][1] = -dx / length;
        }
    }
    for (int i = 2; i <= xnumber; i++) {
        for (int j = 1; j <= ynumber; j++) {
            const double dx = xc[i][j] - xc[i - 1][j];
            const double dy = yc[i][j] - yc[i - 1][j];
            const double length = std::hypot(dx, dy);
            if (length < COINCIDENT_POINTS) {
                zero_distance(i, j, i - 1, j);
                break;
            }
            normj[i][j][0] = -dy / length;
            normj[i][j][1] = dx / length;
        }
    }
}

} // namespace

// A mirrored grid is computed as it stands, but its first mirrored column (in loop order) is
// named once in the log, since it is almost always a grid error: a block joined to the wrong
// side, or cross-sections numbered against the flow.
void report_mirrored_cell() {
    for (int i = 2; i <= xnumber; i++) {
        for (int j = 2; j <= ynumber; j++) {
            if (planarea[i][j] < 0.0) {
                boogie_printf(" Warning in metric: mirrored cell i=%d j=%d has the negative plan "
                              "area %e m2\n",
                              i, j, planarea[i][j]);
                return;
            }
        }
    }
}

void metric_ghosts() {
    const int X = xnumber;
    const int Y = ynumber;
    const int Z = znumber;
    for (int j = 2; j <= Y; j++) {
        for (int k = 2; k <= Z; k++) {
            areaj[1][j][k] = 0.0;
            halfdz[1][j][k] = halfdz[2][j][k];
            halfdz[X + 1][j][k] = halfdz[X][j][k];
            halfdx[1][j][k] = halfdx[0][j][k] = halfdx[2][j][k];
            halfdx[X + 1][j][k] = halfdx[X][j][k];
        }
    }
    for (int j = 2; j <= Y; j++) {
        normj[1][j][0] = normj[2][j][0];
        normj[1][j][1] = normj[2][j][1];
        bedhalfdz[1][j] = bedhalfdz[2][j];
        bedhalfdz[X + 1][j] = bedhalfdz[X][j];
        for (int n = 0; n < 3; n++) {
            normk[1][j][1][n] = normk[2][j][1][n];
            normk[X + 1][j][1][n] = normk[X][j][1][n];
        }
    }
    for (int i = 2; i <= X; i++) {
        for (int j = 2; j <= Y; j++) {
            halfdz[i][j][1] = halfdz[i][j][2];
            halfdz[i][j][Z + 1] = halfdz[i][j][Z + 2] = halfdz[i][j][Z];
        }
    }
    for (int i = 2; i <= X; i++) {
        for (int k = 2; k <= Z; k++) {
            halfdy[i][1][k] = halfdy[i][2][k];
            halfdy[i][Y + 1][k] = halfdy[i][Y][k];
        }
    }
    for (int i = 1; i <= X; i++) {
        xc[i][0] = xc[i][1];
        yc[i][0] = yc[i][1];
        xc[i][Y + 1] = xc[i][Y];
        yc[i][Y + 1] = yc[i][Y];
        for (int k = 0; k <= Z; k++) {
            zc[i][Y + 1][k] = zc[i][Y][k];
            zc[i][0][k] = zc[i][1][k];
        }
    }
    for (int j = 0; j <= Y + 1; j++) {
        yc[0][j] = yc[1][j];
        yc[X + 1][j] = yc[X][j];
        xc[0][j] = xc[1][j];
        xc[X + 1][j] = xc[X][j];
        for (int k = 0; k <= Z; k++) {
            zc[X + 1][j][k] = zc[X][j][k];
            zc[0][j][k] = zc[1][j][k];
        }
    }
}

void metric() {
    require_boogie();
    clear_metric();
    extend_end_levels();
    half_lengths();
    side_face_areas();
    level_faces();
    volumes();
    side_face_normals();
    metric_ghosts();
    // With block joints the seam columns still have the corners of the wrong cross-section;
    // multiblock_setup, which always follows, reports on the finished grid instead.
    if (MBNo <= 0) {
        report_mirrored_cell();
    }
}
