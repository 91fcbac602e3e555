// The OpenFOAM block mesh, read back as text: its dictionary layout, the vertices on the bed and
// surface levels of the grid points, one right-handed hexahedral block per interior column, and
// patches whose faces are faces of the blocks, seen from outside the mesh.
#include "common/arrays.h"
#include "common/control.h"
#include "common/exitstatus.h"
#include "common/grid.h"
#include "common/runstate.h"
#include "exchange_support.h"
#include "results/results.h"
#include "support/project.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace {
using Vertex = std::array<double, 3>;
using Quad = std::array<int, 4>;
using Hex = std::array<int, 8>;

struct Patch {
    std::string header;
    std::vector<Quad> faces;
};

struct BlockMesh {
    std::vector<std::string> lines;
    std::vector<Vertex> vertices;
    std::vector<Hex> blocks;
    std::vector<std::string> blocklines;
    std::vector<Patch> patches;
};

// Lines from the one equal to `opening` (and the "(" after it) up to the closing line.
std::vector<std::string> section(const std::vector<std::string>& lines, const std::string& opening,
                                 const std::string& closing) {
    auto start = std::find(lines.begin(), lines.end(), opening);
    EXPECT_NE(start, lines.end()) << opening;
    if (start == lines.end() || start + 1 == lines.end()) {
        return {};
    }
    EXPECT_EQ(*(start + 1), "(");
    auto end = std::find(start + 2, lines.end(), closing);
    EXPECT_NE(end, lines.end()) << closing;
    return std::vector<std::string>(start + 2, end);
}

BlockMesh parse_blockmesh(const std::string& text) {
    BlockMesh mesh;
    mesh.lines = lines_of(text);
    for (const std::string& line : section(mesh.lines, "vertices        ", ");")) {
        Vertex v{};
        char close = 0;
        EXPECT_EQ(std::sscanf(line.c_str(), "     (%lf %lf %lf%c", &v[0], &v[1], &v[2], &close), 4)
            << line;
        EXPECT_EQ(close, ')') << line;
        mesh.vertices.push_back(v);
    }
    for (const std::string& line : section(mesh.lines, "blocks      ", ");")) {
        Hex h{};
        int cells[3] = {0, 0, 0};
        EXPECT_EQ(std::sscanf(line.c_str(), "     hex (%d %d %d %d %d %d %d %d)  (%d %d %d)", &h[0],
                              &h[1], &h[2], &h[3], &h[4], &h[5], &h[6], &h[7], &cells[0], &cells[1],
                              &cells[2]),
                  11)
            << line;
        mesh.blocks.push_back(h);
        mesh.blocklines.push_back(line);
    }
    const std::vector<std::string> patchlines = section(mesh.lines, "patches    ", ");");
    for (std::size_t n = 0; n < patchlines.size(); n++) {
        const std::string& line = patchlines[n];
        if (line == "        (" || line == "        )") {
            continue;
        }
        Quad q{};
        if (std::sscanf(line.c_str(), "          (%d %d %d %d)", &q[0], &q[1], &q[2], &q[3]) == 4) {
            EXPECT_FALSE(mesh.patches.empty());
            if (!mesh.patches.empty()) {
                mesh.patches.back().faces.push_back(q);
            }
        } else {
            mesh.patches.push_back({line, {}});
        }
    }
    return mesh;
}

Vertex centroid(const BlockMesh& mesh, const int* labels, int count) {
    Vertex c{0.0, 0.0, 0.0};
    for (int n = 0; n < count; n++) {
        for (int d = 0; d < 3; d++) {
            c[d] += mesh.vertices[labels[n]][d] / count;
        }
    }
    return c;
}

// Area vector of a quadrilateral by the right-hand rule over its vertex order (the cross
// product of its diagonals, twice the area for a planar face).
Vertex area_vector(const BlockMesh& mesh, const Quad& face) {
    const Vertex& a = mesh.vertices[face[0]];
    const Vertex& b = mesh.vertices[face[1]];
    const Vertex& c = mesh.vertices[face[2]];
    const Vertex& d = mesh.vertices[face[3]];
    const Vertex p{c[0] - a[0], c[1] - a[1], c[2] - a[2]};
    const Vertex q{d[0] - b[0], d[1] - b[1], d[2] - b[2]};
    return {p[1] * q[2] - p[2] * q[1], p[2] * q[0] - p[0] * q[2], p[0] * q[1] - p[1] * q[0]};
}

// The six faces of a hexahedron in the toolbox's cell model, each seen from outside.
std::array<Quad, 6> hex_faces(const Hex& h) {
    return {{{h[0], h[4], h[7], h[3]},
             {h[1], h[2], h[6], h[5]},
             {h[0], h[1], h[5], h[4]},
             {h[3], h[7], h[6], h[2]},
             {h[0], h[3], h[2], h[1]},
             {h[4], h[5], h[6], h[7]}}};
}

// Points outward: the area vector leaves the block through the face.
bool points_out(const BlockMesh& mesh, const Hex& block, const Quad& face) {
    const Vertex blockcentre = centroid(mesh, block.data(), 8);
    const Vertex facecentre = centroid(mesh, face.data(), 4);
    const Vertex area = area_vector(mesh, face);
    double dot = 0.0;
    for (int d = 0; d < 3; d++) {
        dot += (facecentre[d] - blockcentre[d]) * area[d];
    }
    return dot > 0.0;
}

bool same_vertices(Quad a, Quad b) {
    std::sort(a.begin(), a.end());
    std::sort(b.begin(), b.end());
    return a == b;
}

int bed(int p, int q) {
    return 2 * ((p - 1) * ynumber + (q - 1));
}

struct Project {
    ProjectDir dir;
    Channel channel = tiny_channel();
};

bool build_grid(Project& project, int sidewalls) {
    project.channel.znumber = 6;
    project.channel.parameters = [sidewalls] { K2first = sidewalls; };
    if (!build_channel(project.channel)) {
        return false;
    }
    std::memset(title, 0, TITLE_SIZE);
    std::strcpy(title + 1, "Weir reach ");
    return true;
}
} // namespace

// The dictionary around the mesh, line for line.
TEST(BlockMesh, DictionaryLayout) {
    Project project;
    ASSERT_TRUE(build_grid(project, 0));
    set_statustext("before");
    writeblockmesh();
    const BlockMesh mesh = parse_blockmesh(read_file("blockMeshDict"));
    const std::vector<std::string> head = {
        "/* OpenFOAM grid file from NORUK 1 Weir reach  */",
        "",
        "FoamFile ",
        "{",
        "    version      2.0;",
        "    format       ascii;",
        "",
        "    root         \"\";",
        "    case         \"\";",
        "    instance     \"\";",
        "    local        \"\";",
        "",
        "    class        dictionary;",
        "    object       blockMeshDict;",
        "}",
        "",
        "// * * * * * * * * * * * * * * * * * * * * * * * * * * * * * * * * //",
        "",
        "convertToMeters 1.0;",
        "",
        "vertices        ",
        "(",
    };
    ASSERT_GT(mesh.lines.size(), head.size() + 32 + 40);
    EXPECT_EQ(std::vector<std::string>(mesh.lines.begin(), mesh.lines.begin() + head.size()), head);
    auto line = mesh.lines.begin() + head.size() + 32;
    const std::vector<std::string> afterverts = {");", "", "blocks      ", "("};
    EXPECT_EQ(std::vector<std::string>(line, line + 4), afterverts);
    line += 4 + 9;
    const std::vector<std::string> afterblocks = {");", "", "edges ",      "(",
                                                  ");", "", "patches    ", "("};
    EXPECT_EQ(std::vector<std::string>(line, line + 8), afterblocks);
    const std::vector<std::string> tail = {
        ");",
        "",
        "mergePatchPairs",
        "(",
        ");",
        "",
        "//**************************************************************//",
        "",
    };
    EXPECT_EQ(std::vector<std::string>(mesh.lines.end() - tail.size(), mesh.lines.end()), tail);
    EXPECT_EQ(get_statustext(), "before"); // the menu command sets no status line
}

// A 4 x 4 grid with 6 levels: 32 vertices on the bed and surface of the grid points, 9 blocks
// of (1 1 5) cells, and the patches in their order with their face counts.
TEST(BlockMesh, VerticesBlocksAndPatchesOfTheGrid) {
    for (int sidewalls : {0, 1, 2}) {
        SCOPED_TRACE("K 2 first value " + std::to_string(sidewalls));
        Project project;
        ASSERT_TRUE(build_grid(project, sidewalls));
        writeblockmesh();
        const BlockMesh mesh = parse_blockmesh(read_file("blockMeshDict"));

        ASSERT_EQ(mesh.vertices.size(), 32u);
        for (int p = 1; p <= xnumber; p++) {
            for (int q = 1; q <= ynumber; q++) {
                const double x = channel_x(project.channel, p, q);
                const double y = channel_y(project.channel, p, q);
                const double bedlevel = channel_bed(project.channel, p, q);
                const Vertex& b = mesh.vertices[bed(p, q)];
                const Vertex& t = mesh.vertices[bed(p, q) + 1];
                for (const Vertex& v : {b, t}) {
                    EXPECT_NEAR(v[0], x, 5e-7) << p << " " << q;
                    EXPECT_NEAR(v[1], y, 5e-7) << p << " " << q;
                }
                EXPECT_NEAR(b[2], bedlevel, 5e-7) << p << " " << q;
                EXPECT_NEAR(t[2], bedlevel + project.channel.depth, 5e-7) << p << " " << q;
            }
        }
        EXPECT_EQ(bed(2, 1), 8); // grid point (2, 1) has the vertices 8 and 9

        ASSERT_EQ(mesh.blocks.size(), 9u);
        EXPECT_EQ(mesh.blocklines[0],
                  "     hex (0 8 10 2 1 9 11 3)  (1 1 5) simpleGrading (1 1 1)");
        std::size_t n = 0;
        for (int p = 2; p <= xnumber; p++) {
            for (int q = 2; q <= ynumber; q++) {
                // The block of column (p, q) holds the bed and surface vertices of its four
                // corner grid points, counter-clockwise seen from above.
                const Hex expected = {bed(p - 1, q - 1), bed(p, q - 1),         bed(p, q),
                                      bed(p - 1, q),     bed(p - 1, q - 1) + 1, bed(p, q - 1) + 1,
                                      bed(p, q) + 1,     bed(p - 1, q) + 1};
                EXPECT_EQ(mesh.blocks[n], expected);
                EXPECT_NE(mesh.blocklines[n].find("(1 1 5) simpleGrading (1 1 1)"),
                          std::string::npos);
                n++;
            }
        }

        const char* sides =
            sidewalls == 1 ? "        symmetry freeSides " : "        wall fixedSides ";
        const struct {
            std::string header;
            std::size_t faces;
        } patches[] = {
            {"        wall fixedBed ", 9},       {sides, 6},
            {"        symmetry freeSurface", 9}, {"        patch inlet", 3},
            {"        patch outlet", 3},
        };
        ASSERT_EQ(mesh.patches.size(), 5u);
        for (int k = 0; k < 5; k++) {
            EXPECT_EQ(mesh.patches[k].header, patches[k].header);
            EXPECT_EQ(mesh.patches[k].faces.size(), patches[k].faces);
        }
        // The bed of the first block, seen from below; its surface seen from above.
        EXPECT_EQ(mesh.patches[0].faces[0], (Quad{0, 2, 10, 8}));
        EXPECT_EQ(mesh.patches[2].faces[0], (Quad{1, 9, 11, 3}));
    }
}

// The mesh generator requires right-handed blocks and patch faces whose normals (by the
// right-hand rule) point out of the mesh; every face of a patch is a boundary face of one
// block, and every boundary face of the blocks is on exactly one patch.
TEST(BlockMesh, BlocksAreRightHandedAndPatchFacesPointOutwards) {
    Project project;
    ASSERT_TRUE(build_grid(project, 0));
    writeblockmesh();
    const BlockMesh mesh = parse_blockmesh(read_file("blockMeshDict"));
    ASSERT_EQ(mesh.blocks.size(), 9u);

    // Faces of all blocks by their vertex set, counted: inner faces appear twice.
    std::map<Quad, int> facecount;
    std::map<Quad, const Hex*> faceblock;
    for (const Hex& block : mesh.blocks) {
        for (const Quad& face : hex_faces(block)) {
            EXPECT_TRUE(points_out(mesh, block, face)) << "a face of a block points inwards";
            Quad key = face;
            std::sort(key.begin(), key.end());
            facecount[key]++;
            faceblock[key] = &block;
        }
    }
    int boundaryfaces = 0;
    for (const auto& [key, count] : facecount) {
        boundaryfaces += count == 1 ? 1 : 0;
    }
    std::map<Quad, int> onpatch;
    int patchfaces = 0;
    for (const Patch& patch : mesh.patches) {
        for (const Quad& face : patch.faces) {
            Quad key = face;
            std::sort(key.begin(), key.end());
            ASSERT_EQ(facecount.count(key), 1u) << patch.header << ": not a face of a block";
            EXPECT_EQ(facecount[key], 1) << patch.header << ": an inner face";
            EXPECT_TRUE(points_out(mesh, *faceblock[key], face))
                << patch.header << " face " << face[0] << " " << face[1] << " " << face[2] << " "
                << face[3] << " points inwards";
            onpatch[key]++;
            patchfaces++;
        }
    }
    EXPECT_EQ(patchfaces, boundaryfaces);
    for (const auto& [key, count] : onpatch) {
        EXPECT_EQ(count, 1);
    }
    EXPECT_TRUE(same_vertices(mesh.patches[0].faces[0], hex_faces(mesh.blocks[0])[4]));
}

// Before the grid exists the command writes nothing; a file that cannot be created ends the
// process with its message.
TEST(BlockMesh, NoGridAndFileThatCannotBeCreated) {
    {
        ProjectDir dir;
        writeblockmesh();
        EXPECT_FALSE(file_exists("blockMeshDict"));
    }
    Project project;
    ASSERT_TRUE(build_grid(project, 0));
    std::filesystem::create_directories("blockMeshDict/taken");
    EXPECT_EXIT(writeblockmesh(), ::testing::ExitedWithCode(shell_status(ExitStatus::file_access)),
                "cannot open file 'blockMeshDict' ");
    EXPECT_EQ(directory_entries(), (std::vector<std::string>{"blockMeshDict", "boogie"}));
}
