// Start-up check of the project: a working directory without control or koordina gets a first
// straight channel. The dialog asks for what is missing (the grid counts and the water depth
// when control is missing, the channel length and width when koordina is missing and no
// terrain points give the extent); the control file is written by the control-file writer and
// the bed grid is a flat rectangle, over the extent of the terrain points when geodata exists.
#include "ui/ui.h"

#include "common/control.h"
#include "common/grid.h"
#include "common/log.h"
#include "common/uistate.h"
#include "setup/setup.h"

#include <cmath>
#include <cstdio>
#include <string>

namespace {
// Characters of control scanned for G 1.
constexpr long CHECK_CONTROL_SCAN = 6000;
// Fewest grid lines a count may give, and the smallest water depth (m).
constexpr int FEWEST_GRID_LINES = 4;
constexpr double SMALLEST_DEPTH = 0.0001;

int readable(const char* name) {
    FILE* file = std::fopen(name, "r");
    if (file == nullptr) {
        return 0;
    }
    std::fclose(file);
    return 1;
}

// A length that spans a grid: positive and finite.
bool spans(double length) {
    return length > 0.0 && std::isfinite(length);
}
} // namespace

CStartup::CStartup(CWnd* parent)
    : CDialog(IDD_STARTUP, parent), depth(0.0), crosssections(0), points(0), width(0.0),
      length(0.0) {
    if (controlfound == 0) {
        sectionslabel = "Number of cross-sections";
        pointslabel = "Number of points in cross-sections";
        depthlabel = "Water depth/level (meters)";
        crosssections = 4;
        points = 4;
        depth = 1.0;
    }
    if (koordinafound == 0 && geodatafound == 0) {
        lengthlabel = "Length of initial channel (meters)";
        widthlabel = "Width of initial channel (meters)";
        length = DEFAULT_CHANNEL_LENGTH;
        width = DEFAULT_CHANNEL_WIDTH;
    }
}

// The label strings overwrite the template's texts: a row whose label stayed empty shows none.
void CStartup::DoDataExchange(CDataExchange* pDX) {
    DDX_Text(pDX, IDC_STARTUP_DEPTH, depth);
    DDX_Text(pDX, IDC_STARTUP_SECTIONS, crosssections);
    DDX_Text(pDX, IDC_STARTUP_POINTS, points);
    DDX_Text(pDX, IDC_STARTUP_WIDTH, width);
    DDX_Text(pDX, IDC_STARTUP_LENGTH, length);
    DDX_Text(pDX, IDC_STARTUP_DEPTHLABEL, depthlabel);
    DDX_Text(pDX, IDC_STARTUP_LENGTHLABEL, lengthlabel);
    DDX_Text(pDX, IDC_STARTUP_WIDTHLABEL, widthlabel);
    DDX_Text(pDX, IDC_STARTUP_SECTIONSLABEL, sectionslabel);
    DDX_Text(pDX, IDC_STARTUP_POINTSLABEL, pointslabel);
}

void startupcheck() {
    controlfound = readable("control");
    koordinafound = readable("koordina");
    geodatafound = readable("geodata");
    if (controlfound != 0 && koordinafound != 0) {
        return;
    }

    if (controlfound != 0) {
        // The grid of koordina follows the sizes that control gives.
        scan_grid_sizes(CHECK_CONTROL_SCAN);
    } else {
        xnumber = ynumber = znumber = FEWEST_GRID_LINES;
        nsizes = 1;
        manningall = 50.0;
        discharge = 1.0;
        waterlevel = 1.0;
    }

    CStartup dialog;
    if (dialog.DoModal() != IDOK) {
        noruk_exit(ExitStatus::project_data);
    }

    if (controlfound == 0) {
        xnumber =
            dialog.crosssections <= FEWEST_GRID_LINES ? FEWEST_GRID_LINES : dialog.crosssections;
        ynumber = dialog.points <= FEWEST_GRID_LINES ? FEWEST_GRID_LINES : dialog.points;
        // A depth of zero (or no number) would leave no water in the channel.
        const bool deep = dialog.depth > SMALLEST_DEPTH && std::isfinite(dialog.depth);
        waterlevel = deep ? dialog.depth : SMALLEST_DEPTH;
        makecontrol();
    }

    if (koordinafound == 0) {
        double xmin = 0.0;
        double xmax = DEFAULT_CHANNEL_LENGTH;
        double ymin = 0.0;
        double ymax = DEFAULT_CHANNEL_WIDTH;
        if (geodatafound != 0) {
            // The grid spans the terrain points; points that span no area (or none at all)
            // would give cells of zero size: the default channel is laid instead.
            std::string said;
            terrain_extent(xmin, xmax, ymin, ymax, said);
            notice("koordina: wrote the flat first grid, x %.12g..%.12g m, y %.12g..%.12g m; "
                   "geodata: %s",
                   xmin, xmax, ymin, ymax, said.c_str());
            writeflatkoordina(xmin, xmax, ymin, ymax, "0.000000");
        } else {
            // A channel without length or width would have cells of zero size.
            xmax = spans(dialog.length) ? dialog.length : DEFAULT_CHANNEL_LENGTH;
            ymax = spans(dialog.width) ? dialog.width : DEFAULT_CHANNEL_WIDTH;
            writeflatkoordina(0.0, xmax, 0.0, ymax, "0.0");
        }
    }
}
