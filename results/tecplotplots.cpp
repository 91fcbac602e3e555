// Tecplot exports of the plots, written on the user's request from the File menu (Tecplot ASCII
// data: TITLE, VARIABLES and ZONE lines, then the numbers in "%lf"):
//   tecplot3.dat  the whole grid in block packing: the grid points (i, j, k) as the nodes with
//                 their coordinates, then u, v, w (m/s), p (N/m2), k (m2/s2), epsilon (m2/s3)
//                 and, with a stress model, the nine stress components, each cell-centred over
//                 the interior cells, one block per variable;
//   tecplot2.dat  the slice that the window shows (plan at a level, cross-section, longitudinal
//                 profile) as a point zone over its cells, the boundary cells included, with
//                 the distance along the slice, the level, the velocity components, p, k,
//                 epsilon and the plotted variable;
//   tecplot4.dat  the same slices with the x, y, z of the nodes in place of the distance.
//
// Node (a, b) of a slice carries the values of one cell and stands on the plan centre of its
// column, at the level of the bed (bottom row), the water surface (top row) or the cell centre.
//
// Velocity components of a vertical slice, from the mean horizontal normal m of the cell's two
// faces across the slice (i faces of a cross-section, j faces of a profile; a boundary cell
// takes those of the interior cell beside it):
//   cross-section  U_n = u mx + v my (through the section),  U_p = -u my + v mx (along it)
//   profile        U_n = -(u mx + v my),                     U_p = u my - v mx
// Distance along a vertical slice, from the half lengths h of the top cells across it: 0 at
// the first node, the sum of the full cell lengths up to the node's cell plus its half length
// at the inner nodes (the cell centres), the whole length at the last node.
//
// The files only read the state of the run and of the window; they are written whole under a
// temporary name and put in place at the end.
#include "results/results.h"

#include "common/arrays.h"
#include "common/constants.h"
#include "common/control.h"
#include "common/grid.h"
#include "common/log.h"
#include "common/uistate.h"

#include <algorithm>
#include <charconv>
#include <cstdio>

namespace {
enum class Slice { plan, crosssection, profile };
// What stands before the level of a node: its distance along a vertical slice (tecplot2.dat)
// or its plan coordinates (tecplot4.dat).
enum class Position { distance, coordinates };

// Nothing to write before the batch driver has allocated the grid and the flow field.
bool fieldsexist(const char* routine) {
    if (xc == nullptr || yc == nullptr || zc == nullptr || xvel == nullptr || pressure == nullptr ||
        kinen == nullptr || epsilon == nullptr || normi == nullptr || normj == nullptr ||
        halfdx == nullptr || halfdy == nullptr || halfdz == nullptr || zvel == nullptr) {
        boogie_printf("%s: the grid is not allocated yet, nothing written\n", routine);
        return false;
    }
    return true;
}

void putfixed(FILE* out, double value, char separator) {
    write_number(out, value, std::chars_format::fixed, separator);
}

// ---- tecplot3.dat ----

// One block: every value followed by a blank, a line per run of i, an empty line at the end.
template <class Value> void writeblock(FILE* out, int first, Value value) {
    for (int k = first; k <= znumber; k++) {
        for (int j = first; j <= ynumber; j++) {
            for (int i = first; i <= xnumber; i++) {
                putfixed(out, value(i, j, k), ' ');
            }
            std::fputc('\n', out);
        }
    }
    std::fputc('\n', out);
}

// ---- Slices ----

struct FlowValues {
    double u, v, w; // m/s
    double p;       // N/m2
    double k;       // m2/s2
    double epsilon; // m2/s3
};

// Flow values of the node of cell (i, j, k). Under a free surface (K 2 second value 1) the cell
// above the surface is no part of the flow: the surface row shows the top cell's values, and
// its k only where the wall law of the surface keeps one (F 185 = 10), else none. Level 0 holds
// the depth-averaged flow's own values; in a three-dimensional run its node stands at mid-depth
// and carries the column's depth-averaged values (levelvalue).
FlowValues nodeflow(int i, int j, int k) {
    if (k == znumber + 1 && koordinaformat == 1) {
        const int top = znumber;
        return {xvel[i][j][top],
                yvel[i][j][top],
                zvel[i][j][top],
                pressure[i][j][top],
                F185option == 10 ? kinen[i][j][top] : 0.0,
                epsilon[i][j][top]};
    }
    return {levelvalue(xvel, i, j, k),  levelvalue(yvel, i, j, k),
            levelvalue(zvel, i, j, k),  levelvalue(pressure, i, j, k),
            levelvalue(kinen, i, j, k), levelvalue(epsilon, i, j, k)};
}

// The slice of the window, with its row and column sizes and the cells it shows; the indices
// from the control file or the commands are held to the cells that the arrays have.
struct SliceOfWindow {
    Slice slice;
    int number; // level, cross-section or profile
    int columns, rows;

    // Cell (i, j, k) of node (a, b), a = 1..columns+1, b = 1..rows+1.
    void cell(int a, int b, int& i, int& j, int& k) const {
        switch (slice) {
        case Slice::plan:
            i = a, j = b, k = number;
            break;
        case Slice::crosssection:
            i = number, j = a, k = b;
            break;
        case Slice::profile:
            i = a, j = number, k = b;
            break;
        }
    }

    // Half length of the top cell at node a across a vertical slice, m.
    double halflength(int a) const {
        return slice == Slice::crosssection ? halfdy[number][a][znumber]
                                            : halfdx[a][number][znumber];
    }

    // Components U_n, U_p of the horizontal velocity (u, v) at node a of a vertical slice. The
    // face normals exist for the interior cells only: a boundary cell (the ends of a section,
    // the inflow and outflow ends of a profile, a section or profile on the boundary) takes
    // the direction of the interior cell beside it, so that its flow is resolved like its
    // neighbour's instead of against a zero or half normal.
    void components(int a, double u, double v, double& along, double& normal) const {
        double mx = 0.0;
        double my = 0.0;
        if (slice == Slice::crosssection) {
            const int s = std::clamp(number, 2, xnumber);
            const int j = std::clamp(a, 2, ynumber);
            mx = 0.5 * (normi[s][j][0] + normi[s - 1][j][0]);
            my = 0.5 * (normi[s][j][1] + normi[s - 1][j][1]);
            normal = u * mx + v * my;
            along = -u * my + v * mx;
        } else {
            const int i = std::clamp(a, 2, xnumber);
            const int p = std::clamp(number, 2, ynumber);
            mx = 0.5 * (normj[i][p][0] + normj[i][p - 1][0]);
            my = 0.5 * (normj[i][p][1] + normj[i][p - 1][1]);
            normal = -(u * mx + v * my);
            along = u * my - v * mx;
        }
    }

    // The plotted variable at the node's cell, as the picture of the slice shows it.
    double plotted(int i, int j, int k) const {
        switch (slice) {
        case Slice::plan:
            return planvalue(plotvar, i, j);
        case Slice::profile:
            return profilevalue(plotvar, i, j, k);
        default:
            return cellvalue(plotvar, i, j, k);
        }
    }
};

bool windowslice(SliceOfWindow& shown) {
    switch (plotmode) {
    case PLOT_MAP:
        shown = {Slice::plan, std::clamp(plotlevel, 0, znumber + 1), xnumber, ynumber};
        return true;
    case PLOT_CROSSSECTION:
        shown = {Slice::crosssection, std::clamp(plotsection, 1, xnumber + 1), ynumber, znumber};
        return true;
    case PLOT_LONGITUDINAL:
        shown = {Slice::profile, std::clamp(plotprofile, 1, ynumber + 1), xnumber, znumber};
        return true;
    default:
        return false;
    }
}

void writeheader(FILE* out, const SliceOfWindow& shown, Position position) {
    const char* names = shown.slice == Slice::plan           ? "PLAN"
                        : shown.slice == Slice::crosssection ? "CS"
                                                             : "LP";
    std::fprintf(out, "TITLE = \"%s-%d_%s\"\n", names, shown.number, title + 1);
    if (shown.slice == Slice::plan) {
        std::fputs(position == Position::distance
                       ? "VARIABLES=\"X1\",\"X2\",\"X3\",\"Ux\",\"Uy\",\"Uz\",\"P\","
                         "\"turb.kin.energy\",\"epsilon\""
                       : "VARIABLES=\"X\",\"Y\",\"Z\",\"Ux\",\"Uy\",\"Uz\",\"P\","
                         "\"turb.kin.energy\",\"epsilon\"",
                   out);
        if (position == Position::distance && bedloadvectors > 0) {
            std::fputs(",\"US_bed\",\"VS_bed\"", out);
        }
    } else {
        std::fputs(position == Position::distance ? "VARIABLES=\"Y\",\"Z\""
                                                  : "VARIABLES=\"X\",\"Y\",\"Z\"",
                   out);
        std::fputs(",\"U_n\",\"U_p\",\"U_v\",\"U_x\",\"U_y\",\"P\",\"turb.kin.energy\",\"epsilon\"",
                   out);
    }
    std::fprintf(out, ",\"%c\"\n", plotvar);
    std::fprintf(out, "ZONE I=%d,J=%d,F=POINT\n", shown.columns + 1, shown.rows + 1);
}

void writenodes(FILE* out, const SliceOfWindow& shown, Position position) {
    for (int b = 1; b <= shown.rows + 1; b++) {
        // Full lengths of the cells passed so far along the row, m.
        double passed = 0.0;
        for (int a = 1; a <= shown.columns + 1; a++) {
            int i = 0;
            int j = 0;
            int k = 0;
            shown.cell(a, b, i, j, k);
            const FlowValues flow = nodeflow(i, j, k);
            const PlanPoint centre = columncentre(i, j);
            // A plan slice stands on its plan coordinates in either file.
            if (position == Position::distance && shown.slice != Slice::plan) {
                // The first node stands on the start of the row, the last on its end.
                double distance = passed;
                if (a >= 2 && a <= shown.columns) {
                    distance += shown.halflength(a);
                    passed += 2.0 * shown.halflength(a);
                }
                putfixed(out, a == 1 ? 0.0 : distance, ' ');
            } else {
                putfixed(out, centre.x, ' ');
                putfixed(out, centre.y, ' ');
            }
            putfixed(out, nodelevel(i, j, k), ' ');
            if (shown.slice == Slice::plan) {
                const double values[6] = {flow.u, flow.v, flow.w, flow.p, flow.k, flow.epsilon};
                for (double value : values) {
                    putfixed(out, value, ' ');
                }
                if (position == Position::distance && bedloadvectors > 0) {
                    // The bed-load directions are kept below the bed cell.
                    putfixed(out, xvel[i][j][1], ' ');
                    putfixed(out, yvel[i][j][1], ' ');
                }
            } else {
                double along = 0.0;
                double normal = 0.0;
                shown.components(a, flow.u, flow.v, along, normal);
                const double values[8] = {normal, along,  flow.w, flow.u,
                                          flow.v, flow.p, flow.k, flow.epsilon};
                for (double value : values) {
                    putfixed(out, value, ' ');
                }
            }
            putfixed(out, shown.plotted(i, j, k), '\n');
        }
    }
}

void writeslice(const char* name, const char* failure, Position position, const char* routine) {
    if (!fieldsexist(routine)) {
        return;
    }
    ExchangeFile file(state_file(name).c_str(), failure);
    SliceOfWindow shown{};
    // The text view, the grid editor and the verify profile show no slice: the file stays
    // empty.
    if (windowslice(shown)) {
        writeheader(file.get(), shown, position);
        writenodes(file.get(), shown, position);
    }
    file.finish();
}
} // namespace

void writetecplot3() {
    if (!fieldsexist("writetecplot3")) {
        return;
    }
    const bool stresses = stressmodel > 0 && stresscomp != nullptr;
    ExchangeFile file(state_file("tecplot3.dat").c_str(), "cannot open file 'tecplot3.dat' ");
    FILE* out = file.get();
    std::fprintf(out, "TITLE = \"%s\"\n", title + 1);
    std::fputs("VARIABLES=\"X\",\"Y\",\"Z\",\"U\",\"V\",\"W\",\"P\",\"turb.kin.energy\","
               "\"epsilon\"",
               out);
    if (stresses) {
        std::fputs(",\"s11\",\"s12\",\"s13\",\"s21\",\"s22\",\"s23\",\"s31\",\"s32\",\"s33\"", out);
    }
    std::fputc('\n', out);
    std::fprintf(out, "ZONE I=%d,J=%d,K=%d\n", xnumber, ynumber, znumber);
    std::fputs("DATAPACKING = BLOCK\n", out);
    std::fputs(stresses ? "VARLOCATION = ([4,5,6,7,8,9,10,11,12,13,14,15,16,17,18]= CELLCENTERED)\n"
                        : "VARLOCATION = ([4,5,6,7,8,9]= CELLCENTERED)\n",
               out);

    // The nodes are the grid points; x and y are the same on every grid level.
    writeblock(out, 1, [](int i, int j, int) { return xc[i][j]; });
    writeblock(out, 1, [](int i, int j, int) { return yc[i][j]; });
    writeblock(out, 1, [](int i, int j, int k) { return zc[i][j][k]; });
    // The cell values over the interior cells.
    for (double*** field : {xvel, yvel, zvel, pressure, kinen, epsilon}) {
        writeblock(out, 2, [field](int i, int j, int k) { return field[i][j][k]; });
    }
    for (int c = 0; stresses && c < STRESS_TENSOR_COMPONENTS; c++) {
        double*** component = stresscomp[c];
        writeblock(out, 2, [component](int i, int j, int k) { return component[i][j][k]; });
    }
    file.finish();
}

void writetecplot2() {
    writeslice("tecplot2.dat", "cannot open file 'tecplot2.dat' ", Position::distance,
               "writetecplot2");
}

void writetecplot4() {
    writeslice("tecplot4.dat", "cannot open file 'tecplot4.dat' ", Position::coordinates,
               "writetecplot4");
}
