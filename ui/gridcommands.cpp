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
    if (!projectcommandmayrun("Geodata points")) {
        return;
    }
    if (ngeodata == 0) {
        readgeodata();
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
// most 5 xnumber ynumber records are read; the first one that does not give all its numbers
// ends the reading. A record of a grid point sets its plan position and the bed level
// zc[i][j][0], which koosurf also carries. A number that no grid may have, or a record of a
// point off the grid, refuses the file, as koordina does: a file of a longer or wider reach
// would lose its points beyond without a word (the ghost lines i = xnumber + 1 and
// j = ynumber + 1 bound no cell, and the metric lays their levels from the last grid lines).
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
    for (long n = 0; n < records && refusal.empty(); n++) {
        GridLineRecord record;
        if (!read_gridline({file, "koordina.mod"}, levels, record, &refusal)) {
            break;
        }
        refusal = gridline_range_fault("koordina.mod", record.line, record.i, record.j, xnumber,
                                       ynumber, "the cross-sections of the grid of G 1",
                                       "the points of a cross-section of G 1");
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
