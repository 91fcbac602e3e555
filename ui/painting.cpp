// What the picture painters share: the frame of a picture on the screen or a printed page,
// the lines of open boundaries and walls around a cell, and the scale bars with their round
// lengths.
#include "ui/ui.h"

#include "common/arrays.h"
#include "common/uistate.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {
// Share of the picture's height that a scale bar may span: horizontal, vertical.
constexpr double BAR_SHARE = 0.3;
constexpr double VERTICAL_BAR_SHARE = 0.15;
} // namespace

int pictureframe(const CWnd& window, CDC* pDC) {
    CRect client;
    window.GetClientRect(&client);
    plotwidth = client.right - client.left;
    plotheight = client.bottom - client.top;
    int penwidth = 1;
    if (printscale > 1.0) {
        // The page is printscale high: pens and picture grow with it. A window without
        // height is taken as one pixel high, so that the ratio stays a number.
        const double height = std::max(plotheight, 1.0);
        penwidth = pixels(std::max(0.5 * printscale / height, 1.0));
        plotwidth *= pixels(printscale / height);
        plotheight = pixels(printscale);
    }
    pDC->SetWindowOrg(0, -pixels(plotheight));
    return penwidth;
}

int pixels(double position) {
    if (std::isnan(position)) {
        return 0;
    }
    return static_cast<int>(std::clamp(position, -FARTHEST_PIXEL, FARTHEST_PIXEL));
}

bool pixelpoint(double x, double y, CPoint& point) {
    if (!std::isfinite(x) || !std::isfinite(y)) {
        return false;
    }
    point = {pixels(x), pixels(y)};
    return true;
}

std::string readablepattern(const char* pattern, std::initializer_list<bool> large) {
    std::string readable = pattern;
    auto value = large.begin();
    for (std::size_t n = 0; n < readable.size() && value != large.end(); n++) {
        if (readable[n] != '%') {
            continue;
        }
        n++;
        if (n < readable.size() && readable[n] == '%') {
            continue; // a percent sign of the text
        }
        // Flags, width, precision and length up to the conversion letter.
        while (n < readable.size() &&
               std::strchr("-+ #0123456789.hlLjzt", readable[n]) != nullptr) {
            n++;
        }
        if (n < readable.size() && (readable[n] == 'f' || readable[n] == 'F') && *value) {
            readable[n] = 'e';
        }
        ++value;
    }
    return readable;
}

void line(CDC* pDC, CPoint from, CPoint to) {
    pDC->MoveTo(from.x, from.y);
    pDC->LineTo(to.x, to.y);
}

double barlength(double spannable) {
    if (!std::isfinite(spannable)) {
        return 0.0;
    }
    double mantissa = spannable;
    double factor = 1.0;
    for (int step = 0; step < 10; step++) {
        if (mantissa > 10.0) {
            mantissa *= 0.1;
            factor *= 10.0;
        } else if (mantissa < 1.0) {
            mantissa *= 10.0;
            factor *= 0.1;
        } else {
            break;
        }
    }
    const double length = std::floor(mantissa) * factor;
    return std::isfinite(length) ? length : 0.0;
}

void boundaries(CDC* pDC, int penwidth, const CPoint corner[4], OpenSides open1, OpenSides open2,
                int wall1, int wall2) {
    pDC->SelectPen(CPen{BLUE, penwidth});
    if (open1.low) {
        line(pDC, corner[0], corner[1]);
    }
    if (open1.high) {
        line(pDC, corner[2], corner[3]);
    }
    if (open2.low) {
        line(pDC, corner[0], corner[3]);
    }
    if (open2.high) {
        line(pDC, corner[1], corner[2]);
    }
    pDC->SelectPen(CPen{RED, penwidth});
    if (wall1 == 1) {
        line(pDC, corner[0], corner[1]);
    } else if (wall1 == -1) {
        line(pDC, corner[2], corner[3]);
    }
    if (wall2 == 1) {
        line(pDC, corner[0], corner[3]);
    } else if (wall2 == -1) {
        line(pDC, corner[1], corner[2]);
    }
}

void verticalscalebars(CDC* pDC, int penwidth, double horizontal, double vertical) {
    pDC->SelectPen(CPen{BLACK, penwidth});
    const double bar = barlength(BAR_SHARE * plotheight / horizontal);
    const int width = pixels(horizontal * bar);
    pDC->MoveTo(10, -30);
    pDC->LineTo(10 + width, -30);
    pDC->LineTo(10 + width, -35);
    label(pDC, 20, -50, "%6.1lf m", bar);
    const double bar2 = barlength(VERTICAL_BAR_SHARE * plotheight / vertical);
    const int height = pixels(vertical * bar2);
    pDC->MoveTo(10, -30);
    pDC->LineTo(10, -30 - height);
    pDC->LineTo(15, -30 - height);
    label(pDC, 20, -90, "%6.2lf m", bar2);
}

void planscalebar(CDC* pDC, int penwidth, double pixelspermetre) {
    pDC->SelectPen(CPen{BLACK, penwidth});
    const double bar = barlength(BAR_SHARE * plotheight / pixelspermetre);
    const int width = pixels(pixelspermetre * bar);
    pDC->MoveTo(10, -35);
    pDC->LineTo(10, -30);
    pDC->LineTo(10 + width, -30);
    pDC->LineTo(10 + width, -35);
    label(pDC, 20, -50, "%6.1lf m", bar);
}

bool fieldsallocated() {
    return xc3d != nullptr && yc3d != nullptr && zc != nullptr && xvel != nullptr &&
           celltype != nullptr && wallflagi != nullptr && plotwork != nullptr;
}
