// Velocity arrows of the plan view and the cross-section: one arrow per cell from the cell's
// centre along the velocity in the plane of the picture, its length proportional to the speed.
// The scale is set at every paint. In the plan view the fastest velocity of the drawn level
// spans the distance between neighbouring arrows at vector scale 1: on a river fitted into the
// window a fifth of the picture's height is many cells, and such arrows ran across the banks
// and out of the picture. The plan view draws its arrow scale beside the scale bar; in the
// cross-section the fastest surface velocity draws a fifth of the picture's height. With the
// legend on, a reference arrow of 60 pixels tells the speed it stands for. The measured velocities
// of the file verify are drawn in the plan view as thick black arrows on the same scale.
#include "ui/ui.h"

#include "common/arrays.h"
#include "common/grid.h"
#include "common/uistate.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {
// Share of the picture's height that the fastest surface velocity spans at vector scale 1.
constexpr double FASTEST_ARROW = 0.2;
// Keeps the scale of a field at rest finite, m/s.
constexpr double RESTING_SPEED = 1e-5;
// Below this the scale has not been set: no reference arrow.
constexpr double VELOCITYSCALE_UNSET = 1e-10;
// Length of the reference arrow, pixels.
constexpr int REFERENCE_LENGTH = 60;

double surfacespeed(int i, int j) {
    const int k = znumber;
    const double u = xvel[i][j][k];
    const double v = yvel[i][j][k];
    const double speed = std::sqrt(u * u + v * v);
    // Components beyond 1e154 m/s overflow their squares; their speed is still a number.
    return std::isinf(speed) ? std::hypot(u, v) : speed;
}

// The fastest speed sets the scale. A cell without a finite velocity (a diverged calculation)
// gets no arrow and does not set the scale either: a NaN or an infinity there would make the
// scale no number or 0 and leave every other arrow without a length.
void takefastest(double& fastest, double speed) {
    if (std::isfinite(speed)) {
        fastest = std::max(fastest, speed);
    }
}

void setvelocityscale(double fastest) {
    velocityscale = FASTEST_ARROW * plotheight / (fastest + RESTING_SPEED);
}
} // namespace

void drawarrow(CDC* pDC, CPoint centre, CPoint tip) {
    // The barbs leave the tip at atan(1/3) to the shaft: their ends lie 5/8 of the way from the
    // centre, 1/8 of the shaft's length to either side. Integer halvings, as on the pixel grid.
    const int cx = centre.x;
    const int cy = centre.y;
    const int tx = tip.x;
    const int ty = tip.y;
    const int dx = tx - cx;
    // An arrow that runs far off the window has barbs farther off still: held as every
    // position is.
    const CPoint barb1{pixels((((cy + tx - ty + cx) / 2 + cx) / 2 + tx) / 2),
                       pixels((((ty + dx + cy) / 2 + cy) / 2 + ty) / 2)};
    const CPoint barb2{pixels((((tx - cy + ty + cx) / 2 + cx) / 2 + tx) / 2),
                       pixels((((ty - dx + cy) / 2 + cy) / 2 + ty) / 2)};
    pDC->MoveTo(cx, cy);
    pDC->LineTo(tx, ty);
    pDC->LineTo(barb1.x, barb1.y);
    pDC->MoveTo(barb2.x, barb2.y);
    pDC->LineTo(tx, ty);
}

double setplanvelocityscale(int level, double arrowpixels) {
    // The drawn level and the surface, where the measured velocities are taken.
    double fastest = 0.0;
    for (int i = 2; i <= xnumber; i++) {
        for (int j = 2; j <= ynumber; j++) {
            takefastest(fastest,
                        std::hypot(levelvalue(xvel, i, j, level), levelvalue(yvel, i, j, level)));
            takefastest(fastest, surfacespeed(i, j));
        }
    }
    // A grid of one cell has no neighbouring arrows: a fifth of the picture's height.
    if (!(arrowpixels > 0.0) || !std::isfinite(arrowpixels)) {
        arrowpixels = FASTEST_ARROW * plotheight;
    }
    velocityscale = arrowpixels / (fastest + RESTING_SPEED);
    return fastest;
}

void setsectionvelocityscale(int section) {
    double fastest = 0.0;
    for (int j = 2; j <= ynumber; j++) {
        takefastest(fastest, surfacespeed(section, j));
    }
    setvelocityscale(fastest);
}

void drawcellarrow(CDC* pDC, const CPoint corners[4], double along, double up,
                   const CRect* picture) {
    const double scale = velocityscale * vectorscale;
    int sumx = 0;
    int sumy = 0;
    for (int n = 0; n < 4; n++) {
        sumx += corners[n].x;
        sumy += corners[n].y;
    }
    const CPoint centre{pixels(0.25 * sumx), pixels(0.25 * sumy)};
    // Screen y grows downward: an upward component draws toward negative y. A velocity that
    // is no finite number draws no arrow: the cell stands out as the one without.
    double tipx = along * scale + centre.x;
    double tipy = scale * (0.0 - up) + centre.y;
    if (picture != nullptr && std::isfinite(tipx) && std::isfinite(tipy)) {
        const auto inside = [](double v, int low, int high) { return v >= low && v <= high; };
        if (!inside(centre.x, picture->left, picture->right) ||
            !inside(centre.y, picture->top, picture->bottom)) {
            return;
        }
        // The share of the shaft that stays within the picture, along both directions.
        double share = 1.0;
        const auto keep = [&share](double from, double to, int low, int high) {
            if (to > high) {
                share = std::min(share, (high - from) / (to - from));
            } else if (to < low) {
                share = std::min(share, (low - from) / (to - from));
            }
        };
        keep(centre.x, tipx, picture->left, picture->right);
        keep(centre.y, tipy, picture->top, picture->bottom);
        tipx = centre.x + share * (tipx - centre.x);
        tipy = centre.y + share * (tipy - centre.y);
    }
    CPoint tip;
    if (pixelpoint(tipx, tipy, tip)) {
        drawarrow(pDC, centre, tip);
    }
}

void drawarrowscale(CDC* pDC, int penwidth, int x, int y, double fastest) {
    const double speed = barlength(fastest);
    const double length = speed * velocityscale * vectorscale;
    if (!(speed > 0.0) || !(length >= 1.0) || !std::isfinite(length)) {
        return;
    }
    pDC->SelectPen(CPen{BLACK, penwidth});
    drawarrow(pDC, {x, y}, {pixels(x + length), y});
    printnumbers(plotlabel, PLOTLABEL_SIZE, "%g m/s", speed);
    pDC->TextOut(x + 10, y - 20, plotlabel);
}

void drawreferencearrow(CDC* pDC, int penwidth) {
    if (showlegend != 1 || !(velocityscale > VELOCITYSCALE_UNSET)) {
        return;
    }
    pDC->SelectPen(CPen{PURPLE, penwidth});
    pDC->SetTextColor(PURPLE);
    pDC->MoveTo(10, -150);
    pDC->LineTo(70, -150);
    pDC->LineTo(50, -140);
    pDC->MoveTo(50, -160);
    pDC->LineTo(70, -150);
    // The small addition keeps a zero vector factor from dividing by zero.
    printnumbers(plotlabel, PLOTLABEL_SIZE, "%7.4lf m/s",
                 REFERENCE_LENGTH / (vectorscale * velocityscale + 1e-15));
    pDC->TextOut(10, -180, plotlabel);
}

void drawmeasuredarrows(CDC* pDC, int penwidth) {
    pDC->SelectPen(CPen{BLACK, 2 * penwidth});
    const double scale = velocityscale * vectorscale;
    const int profiles = std::clamp(nverify, 0, VERIFY_PROFILES);
    for (int n = 0; n < profiles; n++) {
        const double x = verifypos[n][0];
        const double y = verifypos[n][1];
        const double u = verifydata[n][0][1];
        const double v = verifydata[n][0][2];
        // Positions and speeds come from the file: a profile in other coordinates or units is
        // drawn off the window, one without a number is left out.
        CPoint centre;
        CPoint tip;
        if (pixelpoint(xoffset[0] * plotwidth + (x - plotxmin) * mapscalex * lengthscale,
                       -(yoffset[0] * plotheight + (y - plotymin) * mapscaley * lengthscale),
                       centre) &&
            pixelpoint(u * scale + centre.x, scale * (0.0 - v) + centre.y, tip)) {
            drawarrow(pDC, centre, tip);
        }
    }
}
