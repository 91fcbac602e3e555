#include "plotfixture.h"

#include "common/arrays.h"
#include "common/grid.h"
#include "common/uistate.h"

#include <algorithm>
#include <memory>

namespace {
std::unique_ptr<CFlowappView> shownview;

// Makes the view on first use, so setclient and painting work even before any channel has been
// built.
CFlowappView& mapview() {
    if (!shownview) {
        shownview = std::make_unique<CFlowappView>();
    }
    return *shownview;
}
} // namespace

// Builds a channel for the plot tests, keeps one CFlowappView for the process, and has it paint a
// plot mode into a RecordingDC whose recorded elements are then filtered. build_plotchannel must
// come before painting: it replaces the view, which sets the plot state's start values, and sets
// an 800 by 600 client area. planposition repeats the plan-view mapping from grid point to window
// point, so tests can find where a cell is drawn.
bool build_plotchannel(const Channel& channel) {
    if (!build_channel(channel)) {
        return false;
    }
    // A view of its own for every channel: its construction gives the plot state the start
    // values, which a view kept from an earlier channel of the process would not give again.
    shownview = std::make_unique<CFlowappView>();
    // Sets celltype to 1 for every index from 2 up to each grid count.
    for (int i = 2; i <= xnumber; i++) {
        for (int j = 2; j <= ynumber; j++) {
            for (int k = 2; k <= znumber; k++) {
                celltype[i][j][k] = 1;
            }
        }
    }
    setclient(800, 600);
    return true;
}

void setclient(int width, int height) {
    mapview().client = CRect{0, 0, width, height};
}

RecordingDC paintmode(int mode) {
    plotmode = mode;
    RecordingDC dc;
    mapview().plotmap(&dc);
    return dc;
}

RecordingDC paintview(int mode) {
    plotmode = mode;
    RecordingDC dc;
    mapview().paintmode(&dc);
    return dc;
}

std::vector<DrawElement> drawnwith(const RecordingDC& dc, COLORREF colour) {
    std::vector<DrawElement> drawn;
    for (const DrawElement& e : dc.elements) {
        if (e.kind != DrawElement::textline && e.pen.colour == colour) {
            drawn.push_back(e);
        }
    }
    return drawn;
}

std::vector<DrawElement> drawnof(const RecordingDC& dc, DrawElement::Kind kind) {
    std::vector<DrawElement> drawn;
    for (const DrawElement& e : dc.elements) {
        if (e.kind == kind) {
            drawn.push_back(e);
        }
    }
    return drawn;
}

CPoint planposition(const Channel& channel, int i, int j, double width, double height) {
    double xmin = 1e20;
    double ymin = 1e20;
    // Only indices 1 to number - 1 count towards the smallest corner and the extent.
    for (int ii = 1; ii < channel.xnumber; ii++) {
        for (int jj = 1; jj < channel.ynumber; jj++) {
            xmin = std::min(xmin, channel_x(channel, ii, jj));
            ymin = std::min(ymin, channel_y(channel, ii, jj));
        }
    }
    double extent = 0.0;
    for (int ii = 1; ii < channel.xnumber; ii++) {
        for (int jj = 1; jj < channel.ynumber; jj++) {
            // The extent is the larger of the x and y spans, so one scale serves both axes.
            extent = std::max(
                {extent, channel_x(channel, ii, jj) - xmin, channel_y(channel, ii, jj) - ymin});
        }
    }
    // The 1e-5 keeps the division finite when all points coincide. Example: extent 10 and height
    // 600 give a scale of about 60.
    const double scale = height / (extent + 1e-5);
    const double x = (channel_x(channel, i, j) - xmin) * scale * mapscalex + width * xoffset[0];
    const double y = (channel_y(channel, i, j) - ymin) * scale * mapscaley + height * yoffset[0];
    // Truncates toward zero and negates y.
    return {static_cast<int>(x), -static_cast<int>(y)};
}
