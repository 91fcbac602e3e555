// The longitudinal profile (view mode 2): the vertical plane along one longitudinal grid line
// j = plotprofile through every cross-section. The horizontal axis is the distance along that
// grid line, summed from the plan distances between the bed points of neighbouring
// cross-sections; the vertical axis is the level above the lowest bed point of the line. Both
// use one length scale (the line's straight length spans the picture's height at scale 1)
// times the profile scales, shifted by the profile pan, which the verify view shares.
//
// The picture: two scale bars, the open boundaries (blue) and walls (red) of the plane, and by
// the plot letter the grid, velocity arrows of the streamwise and vertical velocity, or contour
// lines of a scalar field with its title and legend. Every paint also refreshes the profile
// maxima along the line, which the text view's profile legend and the verify view read.
#include "ui/ui.h"

#include "common/arrays.h"
#include "common/control.h"
#include "common/grid.h"
#include "common/uistate.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {
constexpr const char* PROFILE_WINDOWTEXT = "NORUK for Windows 1.1";
// Keeps the length scale of a line without extent finite, m.
constexpr double NO_EXTENT = 1e-5;
// Start of the search for the lowest bed level, m.
constexpr double FAR_BELOW = 1e20;
// Share of the picture's height that the fastest surface velocity spans at vector scale 1, and
// the speed that keeps the scale of a field at rest finite (m/s).
constexpr double FASTEST_ARROW = 0.2;
constexpr double RESTING_SPEED = 1e-5;
// The title buffer of the profile pictures holds 79 characters.
constexpr std::size_t TITLE_LENGTH = 79;

// Plan distance between the bed points of the grid lines i1 and i2 on profile line p.
double beddistance(int i1, int i2, int p) {
    return std::hypot(xc3d[i2][p][1] - xc3d[i1][p][1], yc3d[i2][p][1] - yc3d[i1][p][1]);
}

// The title of a contour letter over the contour values in use.
std::string profiletitle(char letter) {
    if (letter == 'T' && plotstress >= 0 && plotstress < STRESS_TENSOR_COMPONENTS) {
        const int last = std::clamp(ncontour, 1, CONTOUR_VALUES) - 1;
        printnumbers(plotlabel, PLOTLABEL_SIZE, "Reynolds stresses %s, min=%9.6lf , max=%9.6lf ",
                     STRESS_NAMES[plotstress], contourvalue[0], contourvalue[last]);
        return plotlabel;
    }
    std::string title = plottitle(letter, plotprofile, "profile");
    if (letter != 'T' && title.size() > TITLE_LENGTH) {
        title.resize(TITLE_LENGTH);
    }
    return title;
}

class LongitudinalView {
  public:
    LongitudinalView(CDC* pDC, int penwidth, int profile)
        : dc(pDC), penwidth(penwidth), p(profile), profilex(xnumber + 2) {}

    void paint() {
        profilezmin = setprofilescales(p);
        verticalscalebars(dc, penwidth, lpscaleh * lengthscale, lpscalev * lengthscale);
        profilepositions(p, profilex);
        const char letter = plotvar;
        cells(letter);
        if (letter == 'g' || letter == 'V') {
            label(dc, 20, -20, "Longitudinal profile no. %d", plotprofile);
        }
        if (letter == 'g') {
            return;
        }
        if (letter == 'V') {
            arrows();
            drawreferencearrow(dc, penwidth);
            return;
        }
        if (sectionletter(letter)) {
            // A component, size or field that the run does not have: the frame only.
            if (letterdataexists(letter)) {
                contours(letter);
            }
            return;
        }
        if (letter == 'U') {
            drawreferencearrow(dc, penwidth);
        }
        if (showlegend != 0) {
            drawcontourlegend(dc, penwidth);
        }
    }

  private:
    // Screen position of grid point (i, k) of the profile line: x in whole pixels (the
    // contour nodes take it so), y as computed.
    double x(int i) const { return std::trunc(profilex[i]); }
    double ylevel(int i, int k) const {
        return -((zc[i][p][k] - profilezmin) * lengthscale * lpscalev + plotheight * yoffset[2]);
    }
    bool point(int i, int k, CPoint& pixel) const { return pixelpoint(x(i), ylevel(i, k), pixel); }
    // Corners P0 = (i-1, k-1), P1 = (i-1, k), P2 = (i, k), P3 = (i, k-1) of cell (i, k); false
    // when one of them has no place (a level that a diverged calculation left without a value).
    bool corners(int i, int k, CPoint corner[4]) const {
        return point(i - 1, k - 1, corner[0]) && point(i - 1, k, corner[1]) &&
               point(i, k, corner[2]) && point(i, k - 1, corner[3]);
    }

    void cells(char letter) {
        const int X = xnumber;
        const int Z = znumber;
        const CPen black{BLACK, penwidth};
        for (int i = 2; i <= X; i++) {
            for (int k = 2; k <= Z; k++) {
                CPoint corner[4];
                if (!corners(i, k, corner)) {
                    continue;
                }
                if (letter == 'g') {
                    dc->SelectPen(black);
                    dc->Polygon(corner, 4);
                }
                boundaries(dc, penwidth, corner,
                           OpenSides(i, X, wallflagi[2][p][k], wallflagi[X][p][k]),
                           OpenSides(k, Z, wallflagk[i][p][2], wallflagk[i][p][Z]),
                           wallflagi[i][p][k], wallflagk[i][p][k]);
            }
        }
    }

    // Arrows of the velocity in the plane: the component along the line (the normal of the
    // cell's cross-section faces) and the vertical one.
    void arrows() {
        dc->SelectPen(CPen{blacklines == 1 ? BLACK : GREEN, penwidth});
        for (int i = 2; i <= xnumber; i++) {
            for (int k = 2; k <= znumber; k++) {
                CPoint corner[4];
                if (!corners(i, k, corner)) {
                    continue;
                }
                const double along =
                    xvel[i][p][k] * normi[i][p][0] + yvel[i][p][k] * normi[i][p][1];
                drawcellarrow(dc, corner, along, zvel[i][p][k]);
            }
        }
    }

    // Node (i, k): the plain mean of the four cells around the grid point, the edge points
    // repeating their edge cells.
    double nodevalue(char letter, int i, int k) const {
        const int ic = std::max(i, 2);
        const int ia = i == xnumber ? i : i + 1;
        const int ka = std::max(k, 2);
        const int kb = k == znumber ? k : k + 1;
        return 0.25 * (profilevalue(letter, ia, p, kb) + profilevalue(letter, ia, p, ka) +
                       profilevalue(letter, ic, p, kb) + profilevalue(letter, ic, p, ka));
    }

    void contours(char letter) {
        const int X = xnumber;
        const int Z = znumber;
        NodePlane plane(X, Z);
        for (int i = 1; i <= X; i++) {
            for (int k = 1; k <= Z; k++) {
                plotwork[i][k] = nodevalue(letter, i, k);
                plane.place(i, k, x(i), ylevel(i, k));
            }
        }
        ContourRange range;
        for (int i = 2; i <= X - 1; i++) {
            for (int k = 2; k <= Z - 1; k++) {
                if (celltype[i][p][k] == 1) {
                    range.add(profilevalue(letter, i, p, k));
                }
            }
        }
        setcontourvalues(range);
        // Lines are traced on any grid: the profile line stays inside one block.
        drawcontours(dc, plane, InteriorScan::pouter, X * Z, penwidth);
        dc->SetTextColor(NAVY);
        dc->TextOut(letter == 'T' ? 10 : 20, -20, profiletitle(letter));
        if (showlegend != 0) {
            drawcontourlegend(dc, penwidth);
        }
    }

    CDC* dc;
    int penwidth;
    int p; // the longitudinal grid line
    double profilezmin = FAR_BELOW;
    std::vector<double> profilex; // pixel position of grid line i along the profile
};
} // namespace

bool planeletter(char letter) {
    return letter != '\0' && std::strchr("abfjmrstvyz", letter);
}

void profilepositions(int p, std::vector<double>& profilex) {
    profilex.assign(xnumber + 2, 0.0);
    profilex[1] = pixels(xoffset[2] * plotwidth);
    for (int i = 2; i <= xnumber; i++) {
        // A distance that is no finite number (a bed point without coordinates) counts as
        // none, so that the cross-sections beyond keep their places.
        const double distance = beddistance(i - 1, i, p);
        profilex[i] =
            profilex[i - 1] + (std::isfinite(distance) ? lpscaleh * lengthscale * distance : 0.0);
    }
}

int profileline() {
    return std::clamp(plotprofile, 1, ynumber + 1);
}

double setprofilescales(int p) {
    const int Z = znumber;
    lengthscale = plotheight / (beddistance(1, xnumber, p) + NO_EXTENT);
    double fastest = 0.0;
    double zmin = FAR_BELOW;
    for (int i = 2; i <= xnumber; i++) {
        takelarger(fastest, std::hypot(xvel[i][p][Z], yvel[i][p][Z]));
        takesmaller(zmin, zc[i][p][1]);
    }
    velocityscale = FASTEST_ARROW * plotheight / (fastest + RESTING_SPEED);

    // The profile maxima start from small values, so that a field at rest divides by them
    // safely; values that are not finite are left out, as from every scale.
    maxvelocity = 0.01;
    maxpressure = 0.001;
    maxeddyvisc = 1e-6;
    maxvertvelocity = 1e-7;
    maxepsilon = 1e-20;
    maxkinen = 1e-7;
    maxconc = 1e-6;
    const char letter = plotvar;
    const bool concentration = letter == 'c' && letterdataexists('c');
    const bool quality = letter == 'q' && wqconc != nullptr && nwq > 0;
    for (int i = 2; i <= xnumber; i++) {
        for (int k = 2; k <= Z; k++) {
            takelarger(maxvelocity, std::fabs(xvel[i][p][k]));
            takelarger(maxvelocity, std::fabs(yvel[i][p][k]));
            takelarger(maxpressure, std::fabs(pressure[i][p][k]));
            takelarger(maxeddyvisc, eddyvisc[i][p][k]);
            takelarger(maxvertvelocity, std::fabs(zvel[i][p][k]));
            takelarger(maxepsilon, epsilon[i][p][k]);
            takelarger(maxkinen, kinen[i][p][k]);
            if (concentration) {
                takelarger(maxconc, conc[plotsize][i][p][k]);
            } else if (quality) {
                // The first component, whichever is shown.
                takelarger(maxconc, wqconc[0][i][p][k]);
            }
        }
    }
    return zmin;
}

void CFlowappView::plotlongitudinal(CDC* pDC) {
    SetWindowText(PROFILE_WINDOWTEXT);
    if (planeletter(plotvar)) {
        return;
    }
    const CPen previouspen = pDC->currentpen();
    const COLORREF previoustext = pDC->textcolour();
    const int penwidth = pictureframe(*this, pDC);
    if (fieldsallocated()) {
        LongitudinalView(pDC, penwidth, profileline()).paint();
    }
    pDC->SelectPen(previouspen);
    pDC->SetTextColor(previoustext);
}
