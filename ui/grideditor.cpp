// The grid editor (view mode 4): the plan grid of cross-sections and longitudinal lines with
// its NoMove points, the attraction functions of the elliptic generator and the terrain points,
// and the editing of the grid with the left mouse button.
//
// Plan transform: x and y of a grid point are measured from the smallest x and y of the grid
// points with i >= 2 and j >= 2 and scaled by one length scale for both directions, so that the
// grid's larger extent spans the window's height at gridscale 1; the pan of the editor's slot
// shifts the picture by fractions of the window's width and height. The picture's layout always
// follows the view window's client area, also on a printer page or in the clipboard picture.
// Logical y is 0 at the bottom edge of the window and negative upward; the mouse reports
// client pixels with y downward, so a grid point lies trunc(plotheight) + Y pixels below the
// top edge.
//
// Editing: a press within 4 pixels (in x and in y) of a grid point picks it, the first one in
// the order i, then j; the release moves the picked point by the mouse's travel over the length
// scale. In NoMove Points Mode a press on a grid point appends it to the NoMove list instead.
#include "ui/ui.h"

#include "common/arrays.h"
#include "common/control.h"
#include "common/grid.h"
#include "common/runstate.h"
#include "common/uistate.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <utility>
#include <vector>

namespace {
constexpr int SLOT = 3;
// Start of the searches for the smallest coordinate, m.
constexpr double FAR_AWAY = 1e20;
// Keeps the length scale of a grid without extent finite, m.
constexpr double NO_EXTENT = 1e-5;
// A press picks a grid point closer than this in x and in y, pixels.
constexpr int HIT_TOLERANCE = 5;
// The mouse appends NoMove points while the list holds at most this many.
constexpr int MOUSE_NOMOVE_LIMIT = 1999;
// Half the size of the NoMove squares, of the terrain diamonds, and of the attraction crosses,
// pixels.
constexpr int NOMOVE_HALF = 2;
constexpr int TERRAIN_HALF = 2;
constexpr int CROSS_HALF = 5;
// Level classes of the terrain points.
constexpr int TERRAIN_CLASSES = 5;

// Where the picture puts a plan position (m), before the truncation to pixels.
double editorx(double x) {
    return xoffset[SLOT] * plotwidth + (x - plotxmin) * (gridscale * lengthscale);
}
double editory(double y) {
    return -(yoffset[SLOT] * plotheight + (y - plotymin) * (gridscale * lengthscale));
}

// The pixel point of a plan position; false when it has no place (a coordinate that is no
// finite number): what would be drawn there is left out, and a press cannot pick it.
bool editorpoint(double x, double y, CPoint& point) {
    return pixelpoint(editorx(x), editory(y), point);
}
bool gridpoint(int i, int j, CPoint& point) {
    return editorpoint(xc[i][j], yc[i][j], point);
}

// A grid point of the arrays xc, yc (ghost lines included): records typed into a dialog or
// read from the control file may name others.
bool inarrays(int i, int j) {
    return i >= 0 && i <= xnumber + 2 && j >= 0 && j <= ynumber + 2;
}

// The pixels per metre of the picture; 0 before the grid editor has been painted on a window
// with a height.
double pixelspermetre() {
    return gridscale * lengthscale;
}

// The smallest x and y and the larger extent of the grid points i >= 2, j >= 2, then the length
// scale that fits the extent into the window's height.
void fitgrid() {
    if (xnumber < 2 || ynumber < 2) {
        return;
    }
    // A grid point without finite coordinates is left out of the box.
    plotxmin = FAR_AWAY;
    plotymin = FAR_AWAY;
    for (int i = 2; i <= xnumber; i++) {
        for (int j = 2; j <= ynumber; j++) {
            takesmaller(plotxmin, xc[i][j]);
            takesmaller(plotymin, yc[i][j]);
        }
    }
    double extent = 0.0;
    for (int i = 2; i <= xnumber; i++) {
        for (int j = 2; j <= ynumber; j++) {
            takelarger(extent, xc[i][j] - plotxmin);
            takelarger(extent, yc[i][j] - plotymin);
        }
    }
    lengthscale = plotheight / (extent + NO_EXTENT);
}

class GridEditorPicture {
  public:
    explicit GridEditorPicture(CDC* pDC) : dc(pDC) {}

    void draw() {
        fitgrid();
        cells();
        scalebar();
        endsections();
        nomovepoints();
        attractions();
        if (showgeodata == 1) {
            terrainpoints();
        }
        if (linenumbers == 1) {
            pointlabels();
        }
        if (nomovemode == 1) {
            dc->SetTextColor(RED);
            label(dc, 10, -10, "NoMovePoint Mode: %d", nnomove);
        }
        if (hitflag == 1) {
            dc->SetTextColor(MAGENTA);
            label(dc, 10, -30, "Hit %d %d ", hiti, hitj);
        }
    }

  private:
    void usepen(COLORREF colour) { dc->SelectPen(CPen{colour, 1}); }

    // Each cell filled with the current brush, so that where cells overlap (a folded grid) the
    // later one covers the earlier. A cell with a corner without a place is not drawn.
    void cells() {
        usepen(BLACK);
        for (int i = 2; i <= xnumber; i++) {
            for (int j = 2; j <= ynumber; j++) {
                CPoint corners[4];
                if (gridpoint(i - 1, j - 1, corners[0]) && gridpoint(i - 1, j, corners[1]) &&
                    gridpoint(i, j, corners[2]) && gridpoint(i, j - 1, corners[3])) {
                    dc->Polygon(corners, 4);
                }
            }
        }
    }

    // A round length that spans at most three tenths of the window's height.
    void scalebar() { planscalebar(dc, 1, pixelspermetre()); }

    // The first cross-section red, the last green; a point without a place breaks the line.
    void endsections() {
        std::vector<CPoint> line;
        for (auto [i, colour] : {std::pair{1, RED}, std::pair{xnumber, GREEN}}) {
            usepen(colour);
            line.clear();
            for (int j = 1; j <= ynumber + 1; j++) {
                CPoint point;
                if (j <= ynumber && gridpoint(i, j, point)) {
                    line.push_back(point);
                } else if (!line.empty()) {
                    dc->Polyline(line.data(), static_cast<int>(line.size()));
                    line.clear();
                }
            }
        }
    }

    // Without NoMove points no pen is taken up: a cross of an unknown type drawn next keeps the
    // pen of the last cross-section.
    void nomovepoints() {
        if (nnomove <= 0) {
            return;
        }
        usepen(BLUE);
        for (int n = 1; n <= nnomove && n <= NOMOVE_POINTS; n++) {
            if (!inarrays(nomovei[n], nomovej[n])) {
                continue;
            }
            CPoint p;
            if (!gridpoint(nomovei[n], nomovej[n], p)) {
                continue;
            }
            const CPoint square[4] = {{p.x - NOMOVE_HALF, p.y - NOMOVE_HALF},
                                      {p.x + NOMOVE_HALF, p.y - NOMOVE_HALF},
                                      {p.x + NOMOVE_HALF, p.y + NOMOVE_HALF},
                                      {p.x - NOMOVE_HALF, p.y + NOMOVE_HALF}};
            dc->Polygon(square, 4);
        }
    }

    // A cross at the grid point of each record, in the colour of its type; a record of another
    // type keeps the pen of what was drawn before it.
    void attractions() {
        const COLORREF typecolour[4] = {BLUE, GREEN, RED, DARKRED};
        for (int n = 1; n <= nattract && n <= ATTRACT_RECORDS; n++) {
            const AttractRecord& record = Attract[n];
            if (record.type >= 0 && record.type <= 3) {
                usepen(typecolour[record.type]);
            }
            CPoint p;
            if (!inarrays(record.i, record.j) || !gridpoint(record.i, record.j, p)) {
                continue;
            }
            dc->MoveTo(p.x - CROSS_HALF, p.y - CROSS_HALF);
            dc->LineTo(p.x + CROSS_HALF, p.y + CROSS_HALF);
            dc->MoveTo(p.x + CROSS_HALF, p.y - CROSS_HALF);
            dc->LineTo(p.x - CROSS_HALF, p.y + CROSS_HALF);
        }
    }

    // Every geointerval-th terrain point as a diamond, coloured by five equal classes of level
    // between the lowest and the highest of the points drawn: red the lowest, then light red,
    // green, cyan and blue.
    void terrainpoints() {
        const int step = std::max(geointerval, 1);
        double lowest = FAR_AWAY;
        double highest = -FAR_AWAY;
        for (long n = 1; n <= ngeodata; n += step) {
            takesmaller(lowest, zg[n]);
            takelarger(highest, zg[n]);
        }
        const double width = (highest - lowest) / TERRAIN_CLASSES;
        const COLORREF classcolour[TERRAIN_CLASSES] = {RED, LIGHTRED, GREEN, CYAN, BLUE};
        for (long n = 1; n <= ngeodata; n += step) {
            int levelclass = TERRAIN_CLASSES - 1;
            for (int c = 0; c < TERRAIN_CLASSES - 1; c++) {
                if (zg[n] < lowest + (c + 1) * width) {
                    levelclass = c;
                    break;
                }
            }
            CPoint p;
            if (!editorpoint(xg[n], yg[n], p)) {
                continue;
            }
            usepen(classcolour[levelclass]);
            const CPoint diamond[4] = {{p.x, p.y - TERRAIN_HALF},
                                       {p.x + TERRAIN_HALF, p.y},
                                       {p.x, p.y + TERRAIN_HALF},
                                       {p.x - TERRAIN_HALF, p.y}};
            dc->Polygon(diamond, 4);
        }
    }

    // Every fifth grid line labelled, every tenth on a grid of more than 100 cross-sections.
    void pointlabels() {
        dc->SetTextColor(GREEN);
        const int step = xnumber > 100 ? 10 : 5;
        for (int i = 1; i <= xnumber; i += step) {
            for (int j = 1; j <= ynumber; j += step) {
                CPoint p;
                if (gridpoint(i, j, p)) {
                    label(dc, p.x, p.y, "(%d,%d)", i, j);
                }
            }
        }
    }

    CDC* dc;
};

// The grid point under a press at the client position, the first in the order i, then j:
// true with its indices when there is one.
bool pickgridpoint(CPoint press, int& pickedi, int& pickedj) {
    const int height = pixels(plotheight);
    for (int i = 1; i <= xnumber; i++) {
        for (int j = 1; j <= ynumber; j++) {
            CPoint p;
            if (gridpoint(i, j, p) && std::abs(p.x - press.x) < HIT_TOLERANCE &&
                std::abs(height + p.y - press.y) < HIT_TOLERANCE) {
                pickedi = i;
                pickedj = j;
                return true;
            }
        }
    }
    return false;
}
} // namespace

CPoint grideditorpoint(double x, double y) {
    return {pixels(editorx(x)), pixels(editory(y))};
}

void CFlowappView::plotgrideditor(CDC* pDC) {
    CRect client;
    GetClientRect(&client);
    plotwidth = client.Width();
    plotheight = client.Height();
    pDC->SetWindowOrg(0, -pixels(plotheight));
    if (xc == nullptr || yc == nullptr) {
        return; // no grid yet
    }
    const CPen previouspen = pDC->currentpen();
    const COLORREF previoustext = pDC->textcolour();
    GridEditorPicture(pDC).draw();
    pDC->SelectPen(previouspen);
    pDC->SetTextColor(previoustext);
}

// ---- Grid editing with the mouse ----

void CFlowappView::OnLButtonDown(UINT flags, CPoint point) {
    if (plotmode != PLOT_GRIDEDITOR || xc == nullptr || yc == nullptr) {
        return;
    }
    // A press edits the grid (it picks the point to move, or adds a NoMove point).
    useracted();
    downx = point.x;
    downy = point.y;
    hitflag = 0;
    int i = 0;
    int j = 0;
    if (pickgridpoint(point, i, j)) {
        hitflag = 1;
        hiti = i;
        hitj = j;
        if (nomovemode == 1 && nnomove <= MOUSE_NOMOVE_LIMIT) {
            nnomove++;
            nomovei[nnomove] = i;
            nomovej[nnomove] = j;
        }
    }
    RedrawWindow();
    CView::OnLButtonDown(flags, point);
}

// The release moves the picked point by the mouse's travel: x to the right, y upward on the
// screen. While a calculation runs the grid stays as it is (the calculation reads it), and
// before the editor has a length scale (a window without height) no travel can be measured.
void CFlowappView::OnLButtonUp(UINT flags, CPoint point) {
    if (plotmode != PLOT_GRIDEDITOR || hitflag != 1 || nomovemode != 0) {
        return;
    }
    const double s = pixelspermetre();
    if (calculation_running()) {
        set_statustext("Grid point not moved: a calculation is running");
        commandrefusal = get_statustext();
    } else if (s > 0.0 && std::isfinite(s)) {
        xc[hiti][hitj] += (point.x - downx) / s;
        yc[hiti][hitj] -= (point.y - downy) / s;
    }
    hitflag = 0;
    RedrawWindow();
    CView::OnLButtonUp(flags, point);
}

void CFlowappView::OnNoMovePointsMode() {
    nomovemode = nomovemode == 1 ? 0 : 1;
    RedrawWindow();
}

void CFlowappView::OnLineNumbers() {
    if (plotmode != PLOT_GRIDEDITOR) {
        return;
    }
    linenumbers = linenumbers != 0 ? 0 : 1;
    RedrawWindow();
}
