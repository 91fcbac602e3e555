// OpenFOAM block mesh: the grid as a blockMeshDict, from which the toolbox's mesh generator
// builds a mesh of the same columns. Every interior column becomes one hexahedral block, one
// cell in plan and znumber-1 cells over the depth with uniform grading, so only the bed and
// water-surface levels of the grid points are carried over, not the vertical distribution of
// the grid lines nor any field value.
//
// Grid point (p, q) gives the bed vertex B(p, q) = 2 ((p-1) ynumber + (q-1)) on grid line 1 and
// the surface vertex T(p, q) = B(p, q) + 1 on grid line znumber. The block of column (p, q) is
// hex (B(p-1,q-1) B(p,q-1) B(p,q) B(p-1,q) T(p-1,q-1) T(p,q-1) T(p,q) T(p-1,q)): its local
// directions run along i, along j and upwards, right-handed for a grid whose points are
// numbered from the right bank to the left. A column whose points run the other way (j to the
// right of i, a left-handed column) would give an inside-out block with a negative volume,
// which the mesh generator refuses: its block takes j as its first direction and i as its
// second, hex (B(p-1,q-1) B(p-1,q) B(p,q) B(p,q-1) ...), right-handed again. Each boundary face
// is listed as the block's own face seen from outside, so that its normal (right-hand rule)
// points out of the mesh, as the mesh generator requires of every patch face; a left-handed
// column lists its faces in the reverse order.
#include "results/results.h"

#include "common/arrays.h"
#include "common/control.h"
#include "common/grid.h"
#include "common/log.h"

#include <cstdio>

namespace {
// The file head up to the vertices: an empty root, case, instance and local.
constexpr const char* DICTIONARY_HEAD =
    "FoamFile \n"
    "{\n"
    "    version      2.0;\n"
    "    format       ascii;\n"
    "\n"
    "    root         \"\";\n"
    "    case         \"\";\n"
    "    instance     \"\";\n"
    "    local        \"\";\n"
    "\n"
    "    class        dictionary;\n"
    "    object       blockMeshDict;\n"
    "}\n"
    "\n"
    "// * * * * * * * * * * * * * * * * * * * * * * * * * * * * * * * * //\n"
    "\n"
    "convertToMeters 1.0;\n"
    "\n";

int bedvertex(int p, int q) {
    return 2 * ((p - 1) * ynumber + (q - 1));
}
int surfacevertex(int p, int q) {
    return bedvertex(p, q) + 1;
}

// True when the corners of column (p, q) taken in the order (p-1,q-1), (p,q-1), (p,q), (p-1,q)
// turn clockwise seen from above: the cross product of the two diagonals points down.
bool lefthanded(int p, int q) {
    const double d1x = xc[p][q] - xc[p - 1][q - 1];
    const double d1y = yc[p][q] - yc[p - 1][q - 1];
    const double d2x = xc[p - 1][q] - xc[p][q - 1];
    const double d2y = yc[p - 1][q] - yc[p][q - 1];
    return d1x * d2y - d1y * d2x < 0.0;
}

// A boundary face of column (p, q), given in the order of a right-handed column.
void write_face(FILE* out, int p, int q, int a, int b, int c, int d) {
    if (lefthanded(p, q)) {
        std::fprintf(out, "          (%d %d %d %d)\n", a, d, c, b);
    } else {
        std::fprintf(out, "          (%d %d %d %d)\n", a, b, c, d);
    }
}

// Bed (z-min face of every block), seen from below.
void write_bed(FILE* out) {
    for (int p = 2; p <= xnumber; p++) {
        for (int q = 2; q <= ynumber; q++) {
            write_face(out, p, q, bedvertex(p - 1, q - 1), bedvertex(p - 1, q), bedvertex(p, q),
                       bedvertex(p, q - 1));
        }
    }
}

// Banks: the j-min faces of the first row of blocks, then the j-max faces of the last row.
void write_banks(FILE* out) {
    for (int p = 2; p <= xnumber; p++) {
        write_face(out, p, 2, bedvertex(p - 1, 1), bedvertex(p, 1), surfacevertex(p, 1),
                   surfacevertex(p - 1, 1));
    }
    const int q = ynumber;
    for (int p = 2; p <= xnumber; p++) {
        write_face(out, p, q, bedvertex(p - 1, q), surfacevertex(p - 1, q), surfacevertex(p, q),
                   bedvertex(p, q));
    }
}

// Water surface (z-max face of every block), seen from above.
void write_surface(FILE* out) {
    for (int p = 2; p <= xnumber; p++) {
        for (int q = 2; q <= ynumber; q++) {
            write_face(out, p, q, surfacevertex(p - 1, q - 1), surfacevertex(p, q - 1),
                       surfacevertex(p, q), surfacevertex(p - 1, q));
        }
    }
}

// Inflow through the first cross-section (i-min faces), outflow through the last (i-max).
void write_inlet(FILE* out) {
    for (int q = 2; q <= ynumber; q++) {
        write_face(out, 2, q, bedvertex(1, q - 1), surfacevertex(1, q - 1), surfacevertex(1, q),
                   bedvertex(1, q));
    }
}

void write_outlet(FILE* out) {
    const int p = xnumber;
    for (int q = 2; q <= ynumber; q++) {
        write_face(out, p, q, bedvertex(p, q - 1), bedvertex(p, q), surfacevertex(p, q),
                   surfacevertex(p, q - 1));
    }
}
} // namespace

void writeblockmesh() {
    if (xc == nullptr || yc == nullptr || zc == nullptr) {
        boogie_printf("writeblockmesh: the grid is not allocated yet, nothing written\n");
        return;
    }
    ExchangeFile file("blockMeshDict", "cannot open file 'blockMeshDict' ");
    FILE* out = file.get();

    std::fprintf(out, "/* OpenFOAM grid file from NORUK 1 %s */\n\n", title + 1);
    std::fputs(DICTIONARY_HEAD, out);
    std::fputs("vertices        \n(\n", out);
    for (int p = 1; p <= xnumber; p++) {
        for (int q = 1; q <= ynumber; q++) {
            for (int k : {1, znumber}) {
                std::fprintf(out, "     (%lf %lf %lf)\n", xc[p][q], yc[p][q], zc[p][q][k]);
            }
        }
    }
    std::fputs(");\n\n", out);

    std::fputs("blocks      \n(\n", out);
    for (int p = 2; p <= xnumber; p++) {
        for (int q = 2; q <= ynumber; q++) {
            // Corners counter-clockwise seen from above: along i first, or along j first in a
            // left-handed column.
            int first = p;
            int second = q - 1;
            int third = p - 1;
            int fourth = q;
            if (lefthanded(p, q)) {
                first = p - 1;
                second = q;
                third = p;
                fourth = q - 1;
            }
            std::fprintf(
                out, "     hex (%d %d %d %d %d %d %d %d)  (1 1 %d) simpleGrading (1 1 1)\n",
                bedvertex(p - 1, q - 1), bedvertex(first, second), bedvertex(p, q),
                bedvertex(third, fourth), surfacevertex(p - 1, q - 1), surfacevertex(first, second),
                surfacevertex(p, q), surfacevertex(third, fourth), znumber - 1);
        }
    }
    std::fputs(");\n\n", out);
    std::fputs("edges \n(\n);\n\n", out);

    std::fputs("patches    \n(\n", out);
    // Banks without walls (K 2 first value 1) and the water surface slip without friction.
    // Their patches have the type "symmetry", not "symmetryPlane": the mesh generator requires
    // the faces of a symmetryPlane patch to lie in one plane with one normal, which neither
    // the two banks (opposite normals) nor a sloping or curved surface do; "symmetry" takes the
    // slip condition face by face.
    const struct {
        const char* header;
        void (*faces)(FILE*);
    } patches[] = {
        {"        wall fixedBed ", write_bed},
        {K2first == 1 ? "        symmetry freeSides " : "        wall fixedSides ", write_banks},
        {"        symmetry freeSurface", write_surface},
        {"        patch inlet", write_inlet},
        {"        patch outlet", write_outlet},
    };
    for (const auto& patch : patches) {
        std::fprintf(out, "%s\n        (\n", patch.header);
        patch.faces(out);
        std::fputs("        )\n", out);
    }
    std::fputs(");\n\n", out);

    std::fputs("mergePatchPairs\n(\n);\n\n", out);
    std::fputs("//**************************************************************//\n\n", out);
    file.finish();
}
