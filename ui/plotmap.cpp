// The painter of the plan view (view mode 0: the grid at one vertical level) and of the
// cross-section (mode 1: grid lines j and k of one cross-section i), and of every mode that no
// other painter takes. It draws the grid (or only its outline), the open boundaries in blue and
// the walls in red, scale bars and labels, and then by the plot letter nothing more (grid),
// velocity arrows, or the contour lines, title and legend of a scalar quantity.
//
// Plan transform: x and y of a grid point are measured from the smallest x and y of the grid
// and scaled by one length scale for both directions (pixels per metre, the grid's larger
// extent spans the picture's height at scale 1), times the scale factors and shifted by the pan
// of the plan view. Cross-section: the horizontal axis is the plan distance along the section,
// the vertical the level above the section's lowest bed point, with the section's own scales.
// Logical y is 0 at the bottom edge of the picture and negative upward.
#include "ui/ui.h"

#include "common/arrays.h"
#include "common/control.h"
#include "common/grid.h"
#include "common/uistate.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

namespace {
constexpr const char* MAP_WINDOWTEXT = "NORUK for Windows 1.1";
// Keeps the length scale of a grid without extent finite, m.
constexpr double NO_EXTENT = 1e-5;
// Least screen distance (pixels) between the centres of two cells with arrows: closer, the
// arrows' shafts and barbs run into one another and a long reach shows a solid band.
constexpr double ARROW_SPACING = 12.0;
// Share of the window that a fitted plan view fills in its tighter direction.
constexpr double FIT_SHARE = 0.9;
// Start of the searches for the smallest coordinate or level, m.
constexpr double FAR_AWAY = 1e20;

// The pens of the picture, solid, penwidth wide.
struct Pens {
    explicit Pens(int width) : black{BLACK, width}, green{GREEN, width} {}
    CPen black, green;
    // Velocity arrows: green, or black when black lines are asked for.
    CPen arrows() const { return blacklines == 1 ? black : green; }
};

// What the two views share: the device context, the pens, and the end of a contour picture.
class Picture {
  protected:
    Picture(CDC* pDC, int penwidth) : dc(pDC), penwidth(penwidth), pens(penwidth) {}

    // The title of a contour picture at (10, -20), when the letter has one, and the legend of
    // the contour values, when asked for.
    void titleandlegend(const std::string& title) {
        if (!title.empty()) {
            dc->TextOut(10, -20, title);
        }
        if (showlegend != 0) {
            drawcontourlegend(dc, penwidth);
        }
    }

    CDC* dc;
    int penwidth;
    Pens pens;
};

// ---- Plan view ----

class PlanView : Picture {
  public:
    PlanView(CDC* pDC, int penwidth, int level) : Picture(pDC, penwidth), L(level) {}

    void paint() {
        setscales();
        const char letter = plotvar;
        cells(letter);
        if (letter == 'g' || letter == 'V') {
            if (blacklines == 1) {
                dc->SelectPen(pens.black);
            }
            label(dc, 10, -20, "Level %d", plotlevel);
        }
        scalebar();
        if (letter == 'g') {
            return;
        }
        if (letter == 'V') {
            arrows();
            return;
        }
        // A component, size or field that the run does not have: the frame only.
        if (letterdataexists(letter)) {
            contours(letter);
        }
    }

  private:
    double x(int i, int j) const {
        return (xc3d[i][j][L] - plotxmin) * lengthscale * mapscalex + plotwidth * xoffset[0];
    }
    double y(int i, int j) const {
        return -((yc3d[i][j][L] - plotymin) * lengthscale * mapscaley + plotheight * yoffset[0]);
    }
    bool point(int i, int j, CPoint& p) const { return pixelpoint(x(i, j), y(i, j), p); }
    // Corners P0 = (i-1, j-1), P1 = (i-1, j), P2 = (i, j), P3 = (i, j-1) of cell (i, j); false
    // when one of them has no place.
    bool corners(int i, int j, CPoint corner[4]) const {
        return point(i - 1, j - 1, corner[0]) && point(i - 1, j, corner[1]) &&
               point(i, j, corner[2]) && point(i, j - 1, corner[3]);
    }

    void setscales() {
        setplanscales();
        fastest = setplanvelocityscale(L, arrowdistance());
    }

    void cells(char letter) {
        const int X = xnumber;
        const int Y = ynumber;
        for (int i = 2; i <= X; i++) {
            for (int j = 2; j <= Y; j++) {
                // A cell with a corner without a place is not drawn.
                CPoint corner[4];
                if (!corners(i, j, corner)) {
                    continue;
                }
                if (letter == 'g') {
                    dc->SelectPen(pens.black);
                    dc->Polygon(corner, 4);
                }
                boundaries(dc, penwidth, corner,
                           OpenSides(i, X, wallflagi[2][j][L], wallflagi[X][j][L]),
                           OpenSides(j, Y, wallflagj[i][2][L], wallflagj[i][Y][L]),
                           wallflagi[i][j][L], wallflagj[i][j][L]);
                if (letter == 'S') {
                    // The number of the bed composition of the column at its centre.
                    dc->SelectPen(pens.green);
                    label(dc, (corner[0].x + corner[1].x + corner[2].x + corner[3].x) / 4,
                          (corner[0].y + corner[1].y + corner[2].y + corner[3].y) / 4, "%d",
                          bedtype[i][j]);
                }
            }
        }
    }

    void scalebar() { planscalebar(dc, penwidth, mapscalex * lengthscale); }

    // Arrows of the velocities at the drawn grid level (at level 0 of a three-dimensional run the
    // columns' depth-averaged velocities), the reference arrow, and the measured velocities
    // while they are shown.
    // Where the cells lie closer on the screen than an arrow needs, every stride-th cell along
    // each grid direction carries one, from the middle of each stride.
    void arrows() {
        dc->SelectPen(pens.arrows());
        const CRect picture{0, pixels(-plotheight), pixels(plotwidth), 0};
        const int stridei = arrowstride(true);
        const int stridej = arrowstride(false);
        for (int i = 2; i <= xnumber; i++) {
            if ((i - 2) % stridei != stridei / 2) {
                continue;
            }
            for (int j = 2; j <= ynumber; j++) {
                if ((j - 2) % stridej != stridej / 2) {
                    continue;
                }
                CPoint corner[4];
                if (corners(i, j, corner)) {
                    drawcellarrow(dc, corner, levelvalue(xvel, i, j, L), levelvalue(yvel, i, j, L),
                                  &picture);
                }
            }
        }
        drawarrowscale(dc, penwidth, 10, -70, fastest);
        drawreferencearrow(dc, penwidth);
        if (verifystate == 1) {
            drawmeasuredarrows(dc, penwidth);
        }
    }

    // Screen distance (pixels) between the centres of cells (i1, j1) and (i2, j2).
    double centredistance(int i1, int j1, int i2, int j2) const {
        const double dx = 0.5 * (x(i1 - 1, j1 - 1) + x(i1, j1) - x(i2 - 1, j2 - 1) - x(i2, j2));
        const double dy = 0.5 * (y(i1 - 1, j1 - 1) + y(i1, j1) - y(i2 - 1, j2 - 1) - y(i2, j2));
        return std::hypot(dx, dy);
    }

    // Mean screen spacing (pixels) of the cells on the middle line of the grid along i (alongi)
    // or j; 0 for a grid of one cell in that direction.
    double cellspacing(bool alongi) const {
        const int count = alongi ? xnumber - 2 : ynumber - 2; // neighbour pairs
        if (count < 1) {
            return 0.0;
        }
        double length = 0.0;
        for (int n = 3; n <= (alongi ? xnumber : ynumber); n++) {
            length += alongi ? centredistance(n, ynumber / 2 + 1, n - 1, ynumber / 2 + 1)
                             : centredistance(xnumber / 2 + 1, n, xnumber / 2 + 1, n - 1);
        }
        return length / count;
    }

    // Screen distance (pixels) between neighbouring arrows: the smaller of the two directions'
    // (a direction of one cell has none); 0 when neither has.
    double arrowdistance() const {
        double distance = 0.0;
        for (bool alongi : {true, false}) {
            const double along = arrowstride(alongi) * cellspacing(alongi);
            if (along > 0.0 && std::isfinite(along)) {
                distance = distance > 0.0 ? std::min(distance, along) : along;
            }
        }
        return distance;
    }

    // Cells per arrow along i (alongi) or j: the mean screen spacing of the cells on the middle
    // line of the grid, against the spacing an arrow needs to stand apart from its neighbour.
    int arrowstride(bool alongi) const {
        const int count = alongi ? xnumber - 2 : ynumber - 2; // neighbour pairs
        const double spacing = cellspacing(alongi);
        if (count < 1 || !(spacing > 0.0) || !std::isfinite(spacing)) {
            return 1;
        }
        // Clamped before the conversion: zoomed far out, the cells lie closer than a pixel and
        // the ratio exceeds every int.
        const double cells = std::clamp(std::ceil(ARROW_SPACING / spacing), 1.0, count + 1.0);
        return static_cast<int>(cells);
    }

    // Node (i, j) of a cell quantity: the cells around the grid point, the edge points
    // repeating their edge cells, weighted by 1 / sqrt(plan area) so that small cells, which
    // resolve the field near the point more closely, count more.
    double nodevalue(char letter, int i, int j) const {
        if (gridpointletter(letter)) {
            return planvalue(letter, i, j);
        }
        const int ia = i == 1 ? 2 : i;
        const int ib = i == xnumber ? i : i + 1;
        const int ja = j == 1 ? 2 : j;
        const int jb = j == ynumber ? j : j + 1;
        double weighted = 0.0;
        double weights = 0.0;
        for (int ic : {ia, ib}) {
            for (int jc : {ja, jb}) {
                // A cell without area (a collapsed grid line) has no weight.
                if (!(planarea[ic][jc] > 0.0)) {
                    continue;
                }
                const double weight = 1.0 / std::sqrt(planarea[ic][jc]);
                weighted += weight * planvalue(letter, ic, jc);
                weights += weight;
            }
        }
        return weights > 0.0 ? weighted / weights : 0.0;
    }

    void contours(char letter) {
        const int X = xnumber;
        const int Y = ynumber;
        const bool valued = planletter(letter);
        NodePlane plane(X, Y);
        for (int i = 1; i <= X; i++) {
            for (int j = 1; j <= Y; j++) {
                plotwork[i][j] = valued ? nodevalue(letter, i, j) : 0.0;
                plane.place(i, j, x(i, j), y(i, j));
            }
        }
        const int level = std::clamp(plotlevel, 0, znumber + 1);
        ContourRange range;
        for (int i = 2; i <= X - 1; i++) {
            for (int j = 2; j <= Y - 1; j++) {
                if (celltype[i][j][level] == 1) {
                    range.add(valued ? planvalue(letter, i, j) : 0.0);
                }
            }
        }
        setcontourvalues(range);
        // Across the seams of a multi-block grid the neighbouring grid lines of the plane are
        // not neighbours in the flow: no line is traced there.
        if (MBNo == 0) {
            drawcontours(dc, plane, InteriorScan::qouter, X * Y, penwidth);
        }
        if (valued) {
            dc->SetTextColor(NAVY);
        }
        titleandlegend(valued ? plottitle(letter, plotlevel) : "");
    }

    int L;                // grid level of the picture
    double fastest = 0.0; // m/s, the fastest velocity of the level, set with the scales
};

// ---- Cross-section ----

class SectionView : Picture {
  public:
    SectionView(CDC* pDC, int penwidth)
        : Picture(pDC, penwidth), s(std::clamp(plotsection, 1, xnumber + 1)),
          sectionx(ynumber + 2) {}

    void paint() {
        setscales();
        scalebars();
        positions();
        const char letter = plotvar;
        cells(letter);
        if (letter == 'g' || showlegend == 1) {
            label(dc, 10, -20, "Cross-section no. %d", plotsection);
        }
        if (letter == 'g') {
            return;
        }
        if (letter == 'V') {
            arrows();
            return;
        }
        if (sectionletter(letter) && letterdataexists(letter)) {
            contours(letter);
        }
    }

  private:
    double y(int j, int k) const {
        return -((zc[s][j][k] - sectionzmin) * lengthscale * csscalev + plotheight * yoffset[1]);
    }
    bool point(int j, int k, CPoint& p) const { return pixelpoint(sectionx[j], y(j, k), p); }
    // Corners P0 = (j-1, k-1), P1 = (j-1, k), P2 = (j, k), P3 = (j, k-1) of cell (j, k); false
    // when one of them has no place (a level that a diverged calculation left without a value).
    bool corners(int j, int k, CPoint corner[4]) const {
        return point(j - 1, k - 1, corner[0]) && point(j - 1, k, corner[1]) &&
               point(j, k, corner[2]) && point(j, k - 1, corner[3]);
    }
    // Plan distance between two grid lines of the section at the bed.
    double distance(int j1, int j2) const {
        return std::hypot(xc3d[s][j2][1] - xc3d[s][j1][1], yc3d[s][j2][1] - yc3d[s][j1][1]);
    }

    // The section's straight width spans the picture's height at scale 1; levels count from
    // its lowest bed point.
    void setscales() {
        lengthscale = plotheight / (distance(1, ynumber) + NO_EXTENT);
        sectionzmin = FAR_AWAY;
        for (int j = 2; j <= ynumber; j++) {
            takesmaller(sectionzmin, zc[s][j][1]);
        }
        setsectionvelocityscale(s);
    }

    void scalebars() {
        verticalscalebars(dc, penwidth, csscaleh * lengthscale, csscalev * lengthscale);
    }

    // Each grid line a whole number of pixels from the one before; a distance that is no
    // finite number (a grid point without coordinates) counts as none.
    void positions() {
        sectionx[1] = pixels(xoffset[1] * plotwidth);
        for (int j = 2; j <= ynumber; j++) {
            const double dj = distance(j - 1, j);
            const int step = std::isfinite(dj) ? pixels(csscaleh * lengthscale * dj) : 0;
            sectionx[j] = pixels(static_cast<double>(sectionx[j - 1]) + step);
        }
    }

    void cells(char letter) {
        const int Y = ynumber;
        const int Z = znumber;
        for (int j = 2; j <= Y; j++) {
            for (int k = 2; k <= Z; k++) {
                CPoint corner[4];
                if (!corners(j, k, corner)) {
                    continue;
                }
                if (letter == 'g') {
                    dc->SelectPen(pens.black);
                    dc->Polygon(corner, 4);
                }
                boundaries(dc, penwidth, corner,
                           OpenSides(j, Y, wallflagj[s][2][k], wallflagj[s][Y][k]),
                           OpenSides(k, Z, wallflagk[s][j][2], wallflagk[s][j][Z]),
                           wallflagj[s][j][k], wallflagk[s][j][k]);
            }
        }
    }

    // Arrows of the velocity in the plane of the section: the horizontal component along the
    // section's grid lines (the normal of the cell's j faces) and the vertical one.
    void arrows() {
        dc->SelectPen(pens.arrows());
        for (int j = 2; j <= ynumber; j++) {
            for (int k = 2; k <= znumber; k++) {
                CPoint corner[4];
                if (!corners(j, k, corner)) {
                    continue;
                }
                const double along =
                    xvel[s][j][k] * normj[s][j][0] + yvel[s][j][k] * normj[s][j][1];
                drawcellarrow(dc, corner, along, zvel[s][j][k]);
            }
        }
        drawreferencearrow(dc, penwidth);
    }

    // Node (j, k): the plain mean of the four cells around the grid point, the edge points
    // repeating their edge cells.
    double nodevalue(char letter, int j, int k) const {
        const int ja = j == 1 ? 2 : j;
        const int jb = j == ynumber ? j : j + 1;
        const int ka = k == 1 ? 2 : k;
        const int kb = k == znumber ? k : k + 1;
        return 0.25 * (cellvalue(letter, s, ja, ka) + cellvalue(letter, s, jb, ka) +
                       cellvalue(letter, s, ja, kb) + cellvalue(letter, s, jb, kb));
    }

    void contours(char letter) {
        const int Y = ynumber;
        const int Z = znumber;
        NodePlane plane(Y, Z);
        for (int j = 1; j <= Y; j++) {
            for (int k = 1; k <= Z; k++) {
                plotwork[j][k] = nodevalue(letter, j, k);
                plane.place(j, k, sectionx[j], y(j, k));
            }
        }
        ContourRange range;
        for (int j = 2; j <= Y - 1; j++) {
            for (int k = 2; k <= Z - 1; k++) {
                if (celltype[s][j][k] == 1) {
                    range.add(cellvalue(letter, s, j, k));
                }
            }
        }
        setcontourvalues(range);
        drawcontours(dc, plane, InteriorScan::pouter, xnumber * ynumber, penwidth);
        // The title in the text colour as it stands.
        titleandlegend(plottitle(letter, plotsection));
    }

    int s; // the cross-section
    double sectionzmin = FAR_AWAY;
    std::vector<int> sectionx; // pixel position of grid line j of the section
};
} // namespace

// Origin and length scale from the bed grid (grid level 1): the larger extent in x or y spans
// the picture's height at scale 1. A grid point without finite coordinates is left out of both.
void setplanscales() {
    for (int i = 1; i <= xnumber - 1; i++) {
        for (int j = 1; j <= ynumber - 1; j++) {
            takesmaller(plotxmin, xc3d[i][j][1]);
            takesmaller(plotymin, yc3d[i][j][1]);
        }
    }
    double extent = 0.0;
    for (int i = 1; i <= xnumber - 1; i++) {
        for (int j = 1; j <= ynumber - 1; j++) {
            takelarger(extent, xc3d[i][j][1] - plotxmin);
            takelarger(extent, yc3d[i][j][1] - plotymin);
        }
    }
    lengthscale = plotheight / (extent + NO_EXTENT);
}

// The plan view draws every grid point 1..xnumber, 1..ynumber. The scale is the largest at
// which both extents fit the window less the margin; the pan puts the middle of the grid at the
// middle of the window.
void fitplanview() {
    if (!fieldsallocated() || plotwidth <= 0.0 || plotheight <= 0.0) {
        return;
    }
    plotxmin = FAR_AWAY;
    plotymin = FAR_AWAY;
    setplanscales();
    double xlow = FAR_AWAY, ylow = FAR_AWAY, xhigh = -FAR_AWAY, yhigh = -FAR_AWAY;
    for (int i = 1; i <= xnumber; i++) {
        for (int j = 1; j <= ynumber; j++) {
            takesmaller(xlow, xc3d[i][j][1]);
            takesmaller(ylow, yc3d[i][j][1]);
            takelarger(xhigh, xc3d[i][j][1]);
            takelarger(yhigh, yc3d[i][j][1]);
        }
    }
    if (!(xhigh >= xlow && yhigh >= ylow) || !(lengthscale > 0.0)) {
        return;
    }
    const double width = (xhigh - xlow) * lengthscale;  // pixels at scale 1
    const double height = (yhigh - ylow) * lengthscale; // pixels at scale 1
    const double scale =
        FIT_SHARE * std::min(plotwidth / (width + NO_EXTENT), plotheight / (height + NO_EXTENT));
    mapscalex = mapscaley = scale;
    xoffset[0] =
        (0.5 * (plotwidth - width * scale) - (xlow - plotxmin) * lengthscale * scale) / plotwidth;
    yoffset[0] = (0.5 * (plotheight - height * scale) - (ylow - plotymin) * lengthscale * scale) /
                 plotheight;
}

void CFlowappView::plotmap(CDC* pDC) {
    SetWindowText(MAP_WINDOWTEXT);
    const CPen previouspen = pDC->currentpen();
    const COLORREF previoustext = pDC->textcolour();

    const int penwidth = pictureframe(*this, pDC);
    const int level = std::clamp(plotlevel, 0, znumber);
    lengthscale = 0.0;
    velocityscale = 0.0;
    plotxmin = FAR_AWAY;
    plotymin = FAR_AWAY;

    if (fieldsallocated()) {
        if (plotmode == PLOT_MAP) {
            PlanView(pDC, penwidth, level).paint();
        } else if (plotmode == PLOT_CROSSSECTION) {
            SectionView(pDC, penwidth).paint();
        }
    }
    pDC->SelectPen(previouspen);
    pDC->SetTextColor(previoustext);
}
