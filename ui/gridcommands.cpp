// The view's commands that reshape the plan grid in memory: the grid generators, the bed
// interpolation from the terrain points, the terrain points shown in the grid editor, and a
// modified grid read from koordina.mod. They change the plan positions xc, yc and the bed
// levels only; the metric, the other levels and the flow fields wait for Generate >
// Implementation. Each runs to its end in the window's thread and then redraws the picture.
#include "ui/ui.h"

#include "common/arrays.h"
#include "common/control.h"
#include "common/grid.h"
#include "common/runstate.h"
#include "common/textfile.h"
#include "common/uistate.h"
#include "setup/gridlines.h"
#include "setup/setup.h"

#include <cctype>
#include <cstdio>
#include <string>

namespace {
// Terrain-point counts above which only every n-th point is drawn, with that n, largest first.
struct Thinning {
    long points;
    int interval;
};
constexpr Thinning THINNING[] = {{1000000000L, 1000000}, {100000000L, 100000}, {10000000L, 10000},
                                 {1000000L, 1000},       {100000L, 100},       {10000L, 10}};

constexpr const char* KOORDINAMOD_MISSING = "Error: file 'koordina.mod' could not be opened";

// What stands in koordina.mod after the records that were read: the empty text at the end of
// the file, else the refusal of that line with its text. A line that is no record, or a record
// beyond the 5 xnumber ynumber that may be read, would leave the points from there on where
// the grid had them without a word: the surveyed bank or the last cross-sections dropped.
std::string koordinamod_rest(FILE* file, bool full, long records, int levels) {
    bool newline = false;
    if (peek_after_space(file, newline) == EOF) {
        return "";
    }
    const int line = text_line(file);
    int c = 0;
    std::string text;
    while ((c = std::fgetc(file)) != EOF && c != '\n') {
        text += static_cast<char>(c);
    }
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back())) != 0) {
        text.pop_back();
    }
    const std::string rule =
        full ? "stands behind the " + std::to_string(records) +
                   " records (5 xnumber ynumber) that the grid may take: the records from "
                   "there on would be dropped"
             : std::string("is no record \"i j x y ") + (levels == 2 ? "bed surface" : "bed") +
                   "\": the lines from there on would be left unread";
    return file_rule_text("koordina.mod", line, text, rule);
}
} // namespace

void CFlowappView::generate(const char* command, void (*generator)()) {
    if (!fieldcommandmayrun(command)) {
        return;
    }
    generator();
    RedrawWindow();
}

void CFlowappView::OnGenerateBoundary() {
    generate("Generate > Boundary", gridboundary);
}
void CFlowappView::OnGenerateElliptic() {
    generate("Generate > Elliptic", gridelliptic);
}
void CFlowappView::OnGenerateAverage() {
    generate("Generate > Average", grid_average);
}
void CFlowappView::OnTransfiniteM() {
    generate("Generate > Transfinite M", transfinite_m);
}
void CFlowappView::OnTransfiniteJ() {
    generate("Generate > Transfinite J", transfinite_j);
}
void CFlowappView::OnTransfiniteI() {
    generate("Generate > Transfinite I", transfinite_i);
}

// The default method, as Generate > Bed interpolations > Default.
void CFlowappView::OnBedInterpolation() {
    if (interpolatebedlevels(0, "Bed interpolation")) {
        RedrawWindow();
    }
}

// Switching the points on reads geodata when no points are loaded, and thins a large set so
// that the picture stays quick to draw (a choice of View > Geodata point interval is replaced).
void CFlowappView::OnGeodataPoints() {
    if (showgeodata == 1) {
        showgeodata = 0;
        RedrawWindow();
        return;
    }
    if (!projectcommandmayrun("Geodata points") || !terrainpointsread("Geodata points")) {
        return;
    }
    if (ngeodata <= 0) {
        showgeodata = 0;
    } else {
        showgeodata = 1;
        for (const Thinning& step : THINNING) {
            if (ngeodata > step.points) {
                geointerval = step.interval;
                break;
            }
        }
    }
    RedrawWindow();
}

// koordina.mod in the layout of koordina (K 2), read by the reader of the grid-line files:
// records i j x y z, with a sixth number, the surface level, unless koordinaformat is 1. At
// most 5 xnumber ynumber records are read, and the file is read whole: a line that is no
// record, or a record beyond them, refuses the file with its line and text. A record of a grid
// point sets its plan position and the bed level zc[i][j][0], which koosurf also carries. A number
// that no grid may have, or a record of a point off the grid, refuses the file, as koordina does: a
// file of a longer or wider reach would lose its points beyond without a word (the ghost lines i =
// xnumber + 1 and j = ynumber + 1 bound no cell, and the metric lays their levels from the last
// grid lines).
void CFlowappView::OnReadKoordinaMod() {
    if (plotmode != PLOT_GRIDEDITOR) {
        return;
    }
    if (!fieldcommandmayrun("Read KOORDINA.MOD")) {
        return;
    }
    FILE* file = open_text("koordina.mod");
    if (file == nullptr) {
        // The view's text carries the message; the status line shows it in the text view too.
        SetWindowText(KOORDINAMOD_MISSING);
        set_statustext("%s", KOORDINAMOD_MISSING);
        return;
    }
    const long records = gridline_records();
    const int levels = koordinaformat == 1 ? 1 : 2;
    // A number that no grid may have, or a point off the grid, refuses the whole file before a
    // point moves: the grid being edited, with its unsaved changes, and the window stay.
    std::string refusal;
    long n = 0;
    for (; n < records && refusal.empty(); n++) {
        GridLineRecord record;
        if (!read_gridline({file, "koordina.mod"}, levels, record, &refusal)) {
            break;
        }
        refusal = gridline_range_fault("koordina.mod", record.line, record.i, record.j, xnumber,
                                       ynumber, "the cross-sections of the grid of G 1",
                                       "the points of a cross-section of G 1");
    }
    if (refusal.empty()) {
        refusal = koordinamod_rest(file, n == records, records, levels);
    }
    if (!refusal.empty()) {
        std::fclose(file);
        refusecommand("Read KOORDINA.MOD", refusal.c_str());
        return;
    }
    std::rewind(file);
    for (long n = 0; n < records; n++) {
        GridLineRecord record;
        if (!read_gridline({file, "koordina.mod"}, levels, record)) {
            break;
        }
        xc[record.i][record.j] = record.x;
        yc[record.i][record.j] = record.y;
        zc[record.i][record.j][0] = record.level[0];
    }
    std::fclose(file);
    RedrawWindow();
}
