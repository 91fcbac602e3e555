// Tecplot files of the results writer:
//   tecplot       (F 48 = 7): a bare table, one line per interior cell: the cell centre (m) and
//                 u, v, w (m/s), p (N/m2), k (m2/s2), epsilon (m2/s3);
//   tecplot3.dat  (F 48 = 8, 12): a three-dimensional point zone (Tecplot ASCII data, POINT
//                 packing) over the cells 1..size+1 in each direction, with the nine Reynolds
//                 stresses in mode 12 when a stress model fills them, and one column per G 24
//                 output variable;
//   tecplot2.dat  (F 48 = 9): a plan zone of the bed cells with bed level, bed-cell flow,
//                 concentration, water level, depth, bed change and roughness.
// Node (i, j, k) of a point zone carries cell (i, j, k) and stands on the plan centre of column
// (i, j); its level is the bed (grid line 1) on the first node layer, the water surface (grid
// line znumber) on the last, the cell centre between.
#include "results/results.h"

#include "common/arrays.h"
#include "common/constants.h"
#include "common/control.h"
#include "common/grid.h"
#include "common/runstate.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

void writeres_tecplot() {
    ExchangeFile file(state_file("tecplot").c_str(), "cannot open file 'tecplot' ");
    FILE* out = file.get();
    for (int i = 2; i <= xnumber; i++) {
        for (int j = 2; j <= ynumber; j++) {
            const PlanPoint centre = columncentre(i, j);
            for (int k = 2; k <= znumber; k++) {
                const double values[9] = {centre.x,          centre.y,       cellcentre(i, j, k),
                                          xvel[i][j][k],     yvel[i][j][k],  zvel[i][j][k],
                                          pressure[i][j][k], kinen[i][j][k], epsilon[i][j][k]};
                for (int n = 0; n < 9; n++) {
                    write_number(out, values[n], std::chars_format::scientific, n < 8 ? ' ' : '\n');
                }
            }
        }
    }
    file.finish("have written Tecplot file  ");
}

void writeres_tecplot3(const char* name) {
    ExchangeFile file(name, "cannot open file 'tecplot3.dat' ");
    FILE* out = file.get();
    // Mode 12 adds the stress tensor when a stress model computes it.
    const bool stresses =
        resultformat == 12 && (stressmodel != 0 || earsmoption > 0) && stresscomp != nullptr;

    std::fprintf(out, "TITLE = \"%s\"\n", title + 1);
    std::string variables = "VARIABLES=\"X1\",\"X2\",\"X3\",\"U1\",\"U2\",\"U3\"";
    if (stresses) {
        variables += ",\"T11\",\"T12\",\"T13\",\"T21\",\"T22\",\"T23\",\"T31\",\"T32\",\"T33\"";
    }
    std::vector<std::string> names; // of the output variables, for their reports
    for (int r = 0; r < PlotpointNo; r++) {
        const PlotpointRecord& record = Plotpoint[r];
        names.push_back(outputname(record.letter, record.level, record.size, NameStyle::tecplot));
        variables += ",\"" + names.back() + "\"";
    }
    std::fprintf(out, "%s\n", variables.c_str());
    std::fprintf(out, "ZONE I=%d,J=%d,K=%d F=POINT\n", xnumber + 1, ynumber + 1, znumber + 1);

    for (int k = 1; k <= znumber + 1; k++) {
        // The output variables of the top node layer (the water surface) are those of the top
        // cell; the porosity is taken at the surface too.
        const int valuelevel = std::min(k, znumber);
        for (int j = 1; j <= ynumber + 1; j++) {
            for (int i = 1; i <= xnumber + 1; i++) {
                const PlanPoint centre = columncentre(i, j);
                const double node[6] = {centre.x,      centre.y,      nodelevel(i, j, k),
                                        xvel[i][j][k], yvel[i][j][k], zvel[i][j][k]};
                for (int n = 0; n < 6; n++) {
                    write_number(out, node[n], std::chars_format::fixed, n < 5 ? ' ' : '\0');
                }
                if (stresses) {
                    for (int c = 0; c < STRESS_TENSOR_COMPONENTS; c++) {
                        std::fputc(' ', out);
                        write_number(out, stresscomp[c][i][j][k], std::chars_format::scientific,
                                     '\0');
                    }
                }
                for (int r = 0; r < PlotpointNo; r++) {
                    const PlotpointRecord& record = Plotpoint[r];
                    showrecordsize(record);
                    const double value =
                        nodeoutputvalue(record.letter, record.size, i, j, valuelevel);
                    file.values().check(value, names[r].c_str(), i, j, valuelevel);
                    write_outputvalue(out, value);
                }
                std::fputc('\n', out);
            }
        }
    }
    file.finish("have written Tecplot 3D file  ");
}

void writeres_tecplot2(const char* name) {
    ExchangeFile file(name, "cannot open file 'tecplot2.dat' ");
    FILE* out = file.get();
    std::fprintf(out, "TITLE = \"PLAN-3_%s\"\n", title + 1);
    std::fputs("VARIABLES=\"X1\",\"X2\",\"BED\",\"U_bed\",\"V_bed\",\"W_bed\",\"P_bed\","
               "\"K_bed\",\"EPS_bed\",\"CONC_bed\",\"WL\",\"Depth\",\"BECH\",\"ROUGH\"",
               out);
    if (bedloadvectors > 0) {
        std::fputs(",\"US_bed\",\"VS_bed\"", out);
    }
    if (nsizes > 1) {
        std::fputs(",\"D50\"", out);
    }
    std::fputs("\n", out);
    std::fprintf(out, "ZONE I=%d,J=%d,F=POINT\n", xnumber + 1, ynumber + 1);

    for (int j = 1; j <= ynumber + 1; j++) {
        for (int i = 1; i <= xnumber + 1; i++) {
            const PlanPoint centre = columncentre(i, j);
            const double bed = levelpoint(i, j, 0);
            const double surface = levelpoint(i, j, znumber);
            // Bed change since the start: the bed now less the initial bed of the corners.
            const double initialbed = 0.25 * (bedlevels[0][i][j] + bedlevels[0][i - 1][j] +
                                              bedlevels[0][i][j - 1] + bedlevels[0][i - 1][j - 1]);
            const double node[14] = {centre.x,          centre.y,       bed,
                                     xvel[i][j][2],     yvel[i][j][2],  zvel[i][j][2],
                                     pressure[i][j][2], kinen[i][j][2], epsilon[i][j][2],
                                     conc[0][i][j][2],  surface,        surface - bed,
                                     bed - initialbed,  roughness[i][j]};
            for (double value : node) {
                write_number(out, value, std::chars_format::fixed, ' ');
            }
            if (bedloadvectors > 0) {
                // The bed-load directions are kept below the bed cell.
                write_number(out, xvel[i][j][1], std::chars_format::fixed, ' ');
                write_number(out, yvel[i][j][1], std::chars_format::fixed, ' ');
            }
            if (nsizes > 1) {
                write_number(out, sievediameter(BSedDistrib, i, j, 0.5), std::chars_format::fixed,
                             ' ');
            }
            std::fputc('\n', out);
        }
    }
    file.finish("have written Tecplot 2D file  ");
}
