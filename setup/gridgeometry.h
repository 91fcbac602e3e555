// Geometry of one grid cell from its corner lines, shared by the grid metric and the seam cells
// of block joints: a seam cell takes the same formulas with its lower corners on the side of
// another block.
//
// A cell column stands on four vertical grid lines: two on its lower i side ("back") and two
// on its upper i side ("front"), each on its lower j side ("right", towards j = 2) or its upper
// j side ("left"). For an ordinary cell (i, j) the corners are the grid lines (i-1, j-1),
// (i-1, j), (i, j-1) and (i, j).
#pragma once

#include "common/arrays.h"

#include <cmath>

// A vertical grid line: plan position (m) and its levels zc (m, index k).
struct GridLine {
    double x;
    double y;
    const double* z;
};

inline GridLine grid_line(int i, int j) {
    return {xc[i][j], yc[i][j], zc[i][j]};
}

struct CellCorners {
    GridLine backright; // lower i, lower j
    GridLine backleft;  // lower i, upper j
    GridLine frontright;
    GridLine frontleft;
};

inline CellCorners cell_corners(int i, int j) {
    return {grid_line(i - 1, j - 1), grid_line(i - 1, j), grid_line(i, j - 1), grid_line(i, j)};
}

// Plan components (m) of the cell vector along i: the mean of the two edges from the back to
// the front side.
inline double cellvector_ix(const CellCorners& c) {
    return 0.5 * (c.frontleft.x + c.frontright.x - c.backleft.x - c.backright.x);
}
inline double cellvector_iy(const CellCorners& c) {
    return 0.5 * (c.frontleft.y + c.frontright.y - c.backleft.y - c.backright.y);
}

// Plan components (m) of the cell vector along j: the mean of the two edges from the right to
// the left side.
inline double cellvector_jx(const CellCorners& c) {
    return 0.5 * (c.frontleft.x + c.backleft.x - c.frontright.x - c.backright.x);
}
inline double cellvector_jy(const CellCorners& c) {
    return 0.5 * (c.frontleft.y + c.backleft.y - c.frontright.y - c.backright.y);
}

// Vertical components (m) of the cell vectors of cell k (between levels k-1 and k): the rise
// from the centre of the back face to the centre of the front face, and from the right face
// to the left face.
inline double cellvector_iz(const CellCorners& c, int k) {
    return 0.25 *
           (c.frontleft.z[k] + c.frontright.z[k] + c.frontleft.z[k - 1] + c.frontright.z[k - 1] -
            c.backleft.z[k] - c.backright.z[k] - c.backleft.z[k - 1] - c.backright.z[k - 1]);
}
inline double cellvector_jz(const CellCorners& c, int k) {
    return 0.25 *
           (c.frontleft.z[k] + c.backleft.z[k] + c.frontleft.z[k - 1] + c.backleft.z[k - 1] -
            c.frontright.z[k] - c.backright.z[k] - c.frontright.z[k - 1] - c.backright.z[k - 1]);
}

// Height (m) of cell k: the mean of its four vertical edges.
inline double cell_height(const CellCorners& c, int k) {
    return 0.25 * (c.frontleft.z[k] + c.frontright.z[k] + c.backleft.z[k] + c.backright.z[k] -
                   c.frontleft.z[k - 1] - c.frontright.z[k - 1] - c.backleft.z[k - 1] -
                   c.backright.z[k - 1]);
}

// Twice the vector area (m2) of the level face k: the cross product of its diagonals, from
// the back left to the front right corner and from the back right to the front left corner.
// It is the exact vector area of the bilinear surface through the four corners, so the faces
// of a cell close; it points upwards when i, j and the vertical form a right-handed frame.
struct FaceVector {
    double x;
    double y;
    double z;
};

inline FaceVector level_face(const CellCorners& c, int k) {
    const double ax = c.frontright.x - c.backleft.x;
    const double ay = c.frontright.y - c.backleft.y;
    const double az = c.frontright.z[k] - c.backleft.z[k];
    const double bx = c.frontleft.x - c.backright.x;
    const double by = c.frontleft.y - c.backright.y;
    const double bz = c.frontleft.z[k] - c.backright.z[k];
    return {ay * bz - az * by, az * bx - ax * bz, ax * by - ay * bx};
}

inline double face_magnitude(const FaceVector& c) {
    return std::sqrt(c.x * c.x + c.y * c.y + c.z * c.z);
}

// Plan length (m) of the edge from grid line a to grid line b.
inline double plan_length(const GridLine& a, const GridLine& b) {
    return std::hypot(b.x - a.x, b.y - a.y);
}

// Area (m2) of cell k's vertical face between grid lines a and b: the plan length times the
// mean of its two vertical edges, exact for a quadrilateral whose side edges are vertical.
inline double vertical_face_area(const GridLine& a, const GridLine& b, int k) {
    return plan_length(a, b) * 0.5 * (b.z[k] + a.z[k] - b.z[k - 1] - a.z[k - 1]);
}

// Fills the ghost values along the edges of the grid from the nearest interior cells and
// points (the last step of metric; the seam-cell set-up runs it again after it has changed
// the seam cells, so that the ghosts copy their final values).
void metric_ghosts();

// Names the first column with a negative plan area (a mirrored cell) in the log, if any.
void report_mirrored_cell();
