// Block joints of a multi-block grid: the index maps across the joints and the geometry of the
// cells along them.
//
// The grid is one i-j-k index space made of blocks laid one after another along i. A block may
// start along the side of another block: the cells of its first cross-section s, the seam
// cells, then have their lower i side not on grid line s-1 (the last line of the block before)
// but along the right side (j = 2) or the left side (j = ynumber) of ynumber-1 consecutive
// cross-sections of another block, one seam cell per cross-section. Joint n of data set W 3
// puts the seam cells in cross-section MBfirst[n]+1; MBsecond[n] >= 0 ties them to the right
// side of the cross-sections MBsecond[n] + j - 2 (i rising with j), MBsecond[n] < 0 to the left
// side of the cross-sections |MBsecond[n]| + ynumber - j (i falling as j rises).
//
// multiblock_init builds the maps that the coefficient routines and solvers read to couple the
// two sides; multiblock_setup computes the cell vectors of every cell and rebuilds each seam
// cell from the corners it really has, with the same formulas as the grid metric.
#include "setup/setup.h"

#include "common/arrays.h"
#include "common/control.h"
#include "common/grid.h"
#include "common/log.h"
#include "common/runstate.h"
#include "setup/gridgeometry.h"

#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>

namespace {

// Nothing more is known about a joint map entry than that it is empty or not.
bool linked(const int* entry) {
    return entry[0] != 0 || entry[1] != 0;
}

// The maps of two joints contradict each other: the message, then the run ends.
[[noreturn]] __attribute__((format(printf, 1, 2))) void map_error(const char* format, ...) {
    char message[256];
    va_list args;
    va_start(args, format);
    std::vsnprintf(message, sizeof message, format, args);
    va_end(args);
    boogie_printf("%s", message);
    noruk_exit(ExitStatus::input);
}

// The linked cross-sections of every joint must be interior cross-sections, and so must the
// seam cross-section: anything else would point the maps (and the solvers after them) outside
// the grid. Such a joint is an input error of W 3.
void check_joints() {
    if (MBNo > MB_JOINTS) {
        boogie_printf("Input error for W 3 in control\n  (%d joints, at most %d)\n", MBNo,
                      MB_JOINTS);
        noruk_exit(ExitStatus::input);
    }
    for (int n = 1; n <= MBNo; n++) {
        const int first = MBfirst[n];
        const int second = MBsecond[n];
        const int lowest = std::abs(second);
        const int highest = lowest + ynumber - 2;
        if (first < 1 || first >= xnumber || lowest < 2 || highest > xnumber) {
            boogie_printf("Input error for W 3 in control\n  (joint %d: first %d, second %d; the "
                          "seam cross-section %d must lie in 2..%d and the linked "
                          "cross-sections %d..%d in 2..%d)\n",
                          n, first, second, first + 1, xnumber, lowest, highest, xnumber);
            noruk_exit(ExitStatus::input);
        }
    }
}

void build_maps() {
    for (int n = 1; n <= MBNo; n++) {
        const int s = MBfirst[n] + 1;
        const int b = MBsecond[n];
        for (int j = 2; j <= ynumber; j++) {
            if (b >= 0) {
                const int linkedsection = b + j - 2;
                Pi1MB[s][j][0] = linkedsection;
                Pi1MB[s][j][1] = 2;
                Pi1MB[s][j][2] = 3;
                Pj1MB[linkedsection][0] = s;
                Pj1MB[linkedsection][1] = j;
            } else {
                const int linkedsection = -b + ynumber - j;
                Pi1MB[s][j][0] = linkedsection;
                Pi1MB[s][j][1] = ynumber;
                Pi1MB[s][j][2] = ynumber - 1;
                Pj2MB[linkedsection][0] = s;
                Pj2MB[linkedsection][1] = j;
            }
        }
    }
}

// The maps must point back at each other; a later joint that overwrote part of an earlier one
// breaks this. The fourth value of the MB-1 to MB-4 messages is the inward cell j2 found in the
// seam cell's map.
void check_maps() {
    for (int i = 2; i <= xnumber; i++) {
        if (linked(Pj1MB[i])) {
            const int s = Pj1MB[i][0];
            const int j = Pj1MB[i][1];
            const int* seam = Pi1MB[s][j];
            if (seam[0] != i) {
                map_error("Error, MB-1 indekser: %d %d %d %d %d %d", i, s, seam[0], seam[2], j,
                          seam[1]);
            }
            if (seam[1] != 2) {
                map_error("Error, MB-2 indekser: %d %d %d %d %d %d", i, s, seam[0], seam[2], j,
                          seam[1]);
            }
        } else if (linked(Pj2MB[i])) {
            const int s = Pj2MB[i][0];
            const int j = Pj2MB[i][1];
            const int* seam = Pi1MB[s][j];
            if (seam[0] != i) {
                map_error("Error, MB-3 indekser: %d %d %d %d %d", i, s, seam[0], seam[2], j);
            }
            if (seam[1] != ynumber) {
                map_error("Error, MB-4 indekser: %d %d %d %d %d", i, s, seam[0], seam[2], j);
            }
        }
    }
    for (int i = 2; i <= xnumber; i++) {
        for (int j = 2; j <= ynumber; j++) {
            const int* seam = Pi1MB[i][j];
            if (seam[0] == 0) {
                continue;
            }
            const int other = seam[0];
            const int side = seam[1];
            if (side == 2) {
                if (Pj1MB[other][0] != i || Pj1MB[other][1] != j) {
                    map_error("Error, MB-6 indekser: %d %d %d %d %d", i, other, Pj1MB[other][0], j,
                              side);
                }
            } else if (side == ynumber) {
                if (Pj2MB[other][0] != i || Pj2MB[other][1] != j) {
                    map_error("Error, MB-7 indekser: %d %d %d %d %d", i, other, Pj2MB[other][0], j,
                              side);
                }
            } else {
                map_error("Error, MB-5 indekser: %d %d %d %d", i, other, j, side);
            }
        }
    }
}

void list_maps() {
    for (int i = 2; i <= xnumber; i++) {
        for (int j = 2; j <= ynumber; j++) {
            if (Pi1MB[i][j][0] != 0 || Pi1MB[i][j][1] != 0) {
                boogie_printf("Pi1MB(%d,%d)=%d %d\n", i, j, Pi1MB[i][j][0], Pi1MB[i][j][1]);
            }
        }
        if (linked(Pj1MB[i])) {
            boogie_printf("Pj1MB(%d)= %d %d\n", i, Pj1MB[i][0], Pj1MB[i][1]);
        }
        if (linked(Pj2MB[i])) {
            boogie_printf("Pj2MB(%d)= %d %d\n", i, Pj2MB[i][0], Pj2MB[i][1]);
        }
    }
}

// Cell vectors of every cell: from the centre of its back face to that of its front face (i),
// from its right face to its left face (j), and its mean height (vertical).
void cell_vectors() {
    for (int i = 2; i <= xnumber; i++) {
        for (int j = 2; j <= ynumber; j++) {
            const CellCorners corners = cell_corners(i, j);
            vecix[i][j] = cellvector_ix(corners);
            veciy[i][j] = cellvector_iy(corners);
            vecjx[i][j] = cellvector_jx(corners);
            vecjy[i][j] = cellvector_jy(corners);
            for (int k = 2; k <= znumber; k++) {
                veciz[i][j][k] = cellvector_iz(corners, k);
                vecjz[i][j][k] = cellvector_jz(corners, k);
                veckz[i][j][k] = 2.0 * halfdz[i][j][k];
            }
        }
    }
}

// Below these (m, m2) a seam cell's side edge or level face has collapsed: the joint does not
// fit the grid.
constexpr double SEAM_SHORT_EDGE = 1e-5;
constexpr double SEAM_COLLAPSED_FACE = 1e-5;

enum class Side { right, left };

// The seam cell (s, j) beyond the given side of cross-section i. Its front corners are its own
// grid lines (s, j-1) and (s, j); its back corners lie on the side of cross-section i: on the
// right side grid line 1 of the cross-sections i-1 (towards j-1) and i, on the left side grid
// line ynumber of the cross-sections i (towards j-1) and i-1.
struct Seam {
    Side side;
    int linkedsection; // i
    int s;
    int j;
    int backrighti; // cross-section of the back corner towards j-1
    int backlefti;  // cross-section of the back corner towards j
    int sidej;      // grid line of the linked side: 1 or ynumber
};

Seam seam_of(Side side, int i, const int* map) {
    Seam seam{side, i, map[0], map[1], 0, 0, 0};
    if (side == Side::right) {
        seam.backrighti = i - 1;
        seam.backlefti = i;
        seam.sidej = 1;
    } else {
        seam.backrighti = i;
        seam.backlefti = i - 1;
        seam.sidej = ynumber;
    }
    return seam;
}

const char* side_name(Side side) {
    return side == Side::right ? "right" : "left";
}

// Unit normal (towards increasing j) of the seam cells' j face from back to front; a collapsed
// edge means the joint and the grid do not match.
void seam_face_normal(const Seam& seam, const GridLine& back, const GridLine& front, int face) {
    const double dx = front.x - back.x;
    const double dy = front.y - back.y;
    const double length = std::hypot(dx, dy);
    if (length < SEAM_SHORT_EDGE) {
        boogie_printf(" MB-met-Error for i=%d j=%d k=%d\n", seam.linkedsection, face, 0);
        noruk_exit(ExitStatus::project_data);
    }
    normj[seam.s][face][0] = -dy / length;
    normj[seam.s][face][1] = dx / length;
}

void seam_face_areas(const Seam& seam, const GridLine& back, const GridLine& front, int face) {
    areaj[seam.s][face][0] = 0.0;
    for (int k = 2; k <= znumber; k++) {
        areaj[seam.s][face][k] = vertical_face_area(back, front, k);
        areaj[seam.s][face][0] += areaj[seam.s][face][k];
    }
}

// Rebuilds seam cell (s, j) from its real corners: cell vectors, j faces, half lengths and
// heights, level faces, plan area, and with them the volume and the column values, so that the
// velocity correction, the wall laws and the time term see the cell that the fluxes see.
void rebuild_seam_cell(const Seam& seam) {
    const int s = seam.s;
    const int j = seam.j;
    const CellCorners corners{grid_line(seam.backrighti, seam.sidej),
                              grid_line(seam.backlefti, seam.sidej), grid_line(s, j - 1),
                              grid_line(s, j)};

    vecix[s][j] = cellvector_ix(corners);
    veciy[s][j] = cellvector_iy(corners);
    vecjx[s][j] = cellvector_jx(corners);
    vecjy[s][j] = cellvector_jy(corners);

    // The face towards j+1 of every seam cell, and for the first one also its face towards
    // j-1, which no other seam cell owns.
    seam_face_normal(seam, corners.backleft, corners.frontleft, j);
    if (j == 2) {
        seam_face_normal(seam, corners.backright, corners.frontright, 1);
    }
    seam_face_areas(seam, corners.backleft, corners.frontleft, j);
    if (j == 2) {
        seam_face_areas(seam, corners.backright, corners.frontright, 1);
    }

    halfdz[s][j][0] = 0.0;
    for (int k = 2; k <= znumber; k++) {
        veciz[s][j][k] = cellvector_iz(corners, k);
        vecjz[s][j][k] = cellvector_jz(corners, k);
        veckz[s][j][k] = cell_height(corners, k);
        halfdz[s][j][k] = 0.5 * veckz[s][j][k];
        halfdx[s][j][k] = 0.5 * std::sqrt(vecix[s][j] * vecix[s][j] + veciy[s][j] * veciy[s][j] +
                                          veciz[s][j][k] * veciz[s][j][k]);
        halfdy[s][j][k] = 0.5 * std::sqrt(vecjx[s][j] * vecjx[s][j] + vecjy[s][j] * vecjy[s][j] +
                                          vecjz[s][j][k] * vecjz[s][j][k]);
        halfdz[s][j][0] += halfdz[s][j][k];
    }
    halfdx[s][j][0] = 0.5 * std::hypot(vecix[s][j], veciy[s][j]);
    halfdy[s][j][0] = 0.5 * std::hypot(vecjx[s][j], vecjy[s][j]);
    bedhalfdz[s][j] = halfdz[s][j][2];

    for (int k = 1; k <= znumber; k++) {
        const FaceVector face = level_face(corners, k);
        const double doubled = face_magnitude(face);
        if (doubled < SEAM_COLLAPSED_FACE) {
            boogie_printf("MultiBlock error for %s side\ni=%d k=%d\nia=%d ja=%d\nib=%d jb=%d\n"
                          "ic=%d jc=%d\nid=%d jd=%d\n",
                          side_name(seam.side), seam.linkedsection, k, s, j, s, j - 1,
                          seam.backlefti, seam.sidej, seam.backrighti, seam.sidej);
            noruk_exit(ExitStatus::project_data);
        }
        areak[s][j][k] = 0.5 * doubled;
        normk[s][j][k][0] = face.x / doubled;
        normk[s][j][k][1] = face.y / doubled;
        normk[s][j][k][2] = face.z / doubled;
    }

    planarea[s][j] = areak[s][j][2] * normk[s][j][2][2];
    for (int k = 2; k <= znumber; k++) {
        volume[s][j][k] = 2.0 * planarea[s][j] * halfdz[s][j][k];
    }
    volume[s][j][1] = 0.0;
}

} // namespace

void multiblock_init() {
    require_boogie();
    if (MBNo <= 0) {
        boogie_printf("Multi-block initiation of %d blocks\n", MBNo);
    }
    for (int i = 2; i <= xnumber; i++) {
        Pj1MB[i][0] = Pj1MB[i][1] = 0;
        Pj2MB[i][0] = Pj2MB[i][1] = 0;
        for (int j = 2; j <= ynumber; j++) {
            Pi1MB[i][j][0] = Pi1MB[i][j][1] = Pi1MB[i][j][2] = 0;
        }
    }
    if (MBNo <= 0) {
        return;
    }
    check_joints();
    build_maps();
    check_maps();
    list_maps();
    boogie_printf("Have not found errors in Multi-block initiation\n");
}

void multiblock_setup() {
    require_boogie();
    cell_vectors();
    if (MBNo <= 0) {
        return;
    }
    for (int i = 2; i <= xnumber; i++) {
        for (Side side : {Side::right, Side::left}) {
            const int* map = side == Side::right ? Pj1MB[i] : Pj2MB[i];
            if (!linked(map)) {
                continue;
            }
            boogie_printf(side == Side::right ? "MB setup for right side, Pj1(%d)=%d,%d\n"
                                              : "MB setup for left side, Pj2(%d)=%d,%d\n",
                          i, map[0], map[1]);
            const Seam seam = seam_of(side, i, map);
            rebuild_seam_cell(seam);
        }
    }
    // The ghosts next to the seam cells copy their rebuilt values.
    metric_ghosts();
    report_mirrored_cell();
}
