// The painters under the values that a diverged calculation, an odd file or many presses of the
// zoom and pan commands leave: every view mode painted with NaN, infinities and 1e300 in a
// field (velocity, pressure, water level, a grid point, a measured profile), and under extreme
// scales, pans and vector lengths. Every coordinate that reaches the device context stays
// within the clamp of the pixel positions, no text shows a number that is not finite or more
// digits than a double holds, and a value that is not finite leaves out only what is drawn at
// it: everything else is the picture of the finite field. Run in the sanitizer build, where the
// conversion of a double beyond int is reported as undefined behaviour.
#include "plotfixture.h"

#include "common/arrays.h"
#include "common/control.h"
#include "common/grid.h"
#include "common/uistate.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <limits>
#include <set>
#include <string>
#include <tuple>

namespace {
constexpr double NaN = std::numeric_limits<double>::quiet_NaN();
constexpr double INF = std::numeric_limits<double>::infinity();

// The column (i, j) = (4, 3) of the straight channel (6 x 5 x 5 grid lines) is poisoned; the
// plan view shows the top level, the cross-section i = 4 and the profile views line j = 3, so
// that every view passes through it.
constexpr int I = 4;
constexpr int J = 3;

enum class Target { velocity, pressure, waterlevel, gridpoint, measured };

// What the grid held before a case changed it.
struct GridPoint {
    double level; // zc at the water surface
    double x;     // xc, and xc3d at every level
};

// A flow with arrows and contour lines in every view: velocity varying across and up, a
// linear pressure field, and one measured profile in the column shown (at x = 5, y = 0.75 m,
// the centre of column (4, 3)), whose arrows the plan view shows.
void setfields(const GridPoint& original) {
    for (int i = 0; i <= xnumber + 1; i++) {
        for (int j = 0; j <= ynumber + 1; j++) {
            for (int k = 0; k <= znumber + 1; k++) {
                xvel[i][j][k] = 1.0 + 0.1 * j + 0.05 * k;
                yvel[i][j][k] = 0.2 - 0.03 * i;
                zvel[i][j][k] = 0.01 * k;
                pressure[i][j][k] = 1000.0 * i + 500.0 * j + 250.0 * k;
            }
        }
    }
    zc[I][J][znumber] = original.level;
    xc[I][J] = original.x;
    for (int k = 0; k <= znumber + 1; k++) {
        xc3d[I][J][k] = original.x;
    }
    nverify = 1;
    verifystate = 1;
    verifypos[0][0] = 5.0;
    verifypos[0][1] = 0.75;
    verifypoints[0] = 3;
    for (int n = 0; n < 3; n++) {
        verifydata[0][n][0] = 0.2 + 0.3 * n;
        verifydata[0][n][1] = 0.8;
        verifydata[0][n][2] = 0.1;
    }
}

void poison(Target target, double value) {
    switch (target) {
    case Target::velocity:
        for (int k = 2; k <= znumber; k++) {
            xvel[I][J][k] = value;
            yvel[I][J][k] = value;
            zvel[I][J][k] = value;
        }
        break;
    case Target::pressure:
        for (int k = 2; k <= znumber; k++) {
            pressure[I][J][k] = value;
        }
        break;
    case Target::waterlevel:
        zc[I][J][znumber] = value;
        break;
    case Target::gridpoint:
        xc[I][J] = value;
        for (int k = 0; k <= znumber + 1; k++) {
            xc3d[I][J][k] = value;
        }
        break;
    case Target::measured:
        verifydata[0][0][1] = value; // the speed of the plan-view arrow
        verifydata[0][1][0] = value; // the level of a measured point
        break;
    }
}

// The straight channel with its views through column (I, J) and their legends on; what the
// grid holds at the column before a case changes it.
[[nodiscard]] bool build_poisonchannel(GridPoint& original) {
    if (!build_plotchannel(straight_channel())) {
        return false;
    }
    plotlevel = znumber;
    plotsection = I;
    plotprofile = J;
    showlegend = 1;
    original = {zc[I][J][znumber], xc[I][J]};
    return true;
}

// The picture of a mode; the text view shows what the painter of `before` left (scales,
// maxima, contour values).
RecordingDC paint(int mode, int before) {
    if (before >= 0) {
        paintview(before);
    }
    return paintview(mode);
}

// Every coordinate of the picture lies within the clamp (markers a few pixels beyond it).
void expectwithinclamp(const RecordingDC& dc, const std::string& what) {
    const double limit = FARTHEST_PIXEL + MARKER_REACH;
    for (const DrawElement& e : dc.elements) {
        for (const CPoint& p : e.points) {
            ASSERT_LE(std::abs(static_cast<double>(p.x)), limit) << what;
            ASSERT_LE(std::abs(static_cast<double>(p.y)), limit) << what;
        }
    }
}

// A word of a text that printf writes for a value that is not finite ("nan", "-nan", "inf").
bool nonfiniteword(const std::string& text) {
    std::string word;
    for (std::size_t n = 0; n <= text.size(); n++) {
        const char c = n < text.size() ? static_cast<char>(std::tolower(text[n])) : ' ';
        if (std::isalpha(static_cast<unsigned char>(c))) {
            word += c;
            continue;
        }
        if (word == "nan" || word == "inf" || word == "infinity") {
            return true;
        }
        word.clear();
    }
    return false;
}

// The longest run of digits of a text.
int longestdigits(const std::string& text) {
    int longest = 0;
    int run = 0;
    for (char c : text) {
        run = std::isdigit(static_cast<unsigned char>(c)) ? run + 1 : 0;
        longest = std::max(longest, run);
    }
    return longest;
}

// No text shows a number that is not finite, or a run of more digits than a double holds (a
// value too large for fixed-point notation is written with an exponent).
void expectreadabletexts(const RecordingDC& dc, const std::string& what) {
    for (const std::string& text : dc.texts()) {
        EXPECT_FALSE(nonfiniteword(text)) << what << ": " << text;
        EXPECT_LE(longestdigits(text), 17) << what << ": " << text;
    }
}

// The points of the lines, outlines and curves of a picture with their pen colour, and its
// texts with their places.
using ColouredPoint = std::tuple<COLORREF, int, int>;
std::multiset<ColouredPoint> drawnpoints(const RecordingDC& dc) {
    std::multiset<ColouredPoint> points;
    for (const DrawElement& e : dc.elements) {
        if (e.kind != DrawElement::textline) {
            for (const CPoint& p : e.points) {
                points.insert({e.pen.colour, p.x, p.y});
            }
        }
    }
    return points;
}
std::multiset<std::tuple<std::string, int, int>> placedtexts(const RecordingDC& dc) {
    std::multiset<std::tuple<std::string, int, int>> texts;
    for (const DrawElement& e : dc.elements) {
        if (e.kind == DrawElement::textline) {
            texts.insert({e.text, e.points[0].x, e.points[0].y});
        }
    }
    return texts;
}
} // namespace

// A value that is not finite in one column: what is drawn at it is left out (a cell without a
// place, an arrow without a length, contour lines end at the edge of the column), nothing else
// moves: no new point, the same texts (scales, ranges and maxima leave it out), and most of
// the picture kept. 1e300 is a number: the scales take it in as they take every value, and
// what it puts far off is held at the clamp.
TEST(PaintingLimits, FieldsOfADivergedCalculation) {
    GridPoint original{};
    ASSERT_TRUE(build_poisonchannel(original));
    struct Case {
        const char* name;
        int mode;
        char letter;
        Target target;
        int before = -1; // the painter whose scales the text view shows
    };
    const Case cases[] = {
        {"plan arrows", PLOT_MAP, 'V', Target::velocity},
        {"plan measured arrows", PLOT_MAP, 'V', Target::measured},
        {"plan pressure contours", PLOT_MAP, 'p', Target::pressure},
        {"plan water-level contours", PLOT_MAP, 'v', Target::waterlevel},
        {"plan grid", PLOT_MAP, 'g', Target::gridpoint},
        {"section arrows", PLOT_CROSSSECTION, 'V', Target::velocity},
        {"section pressure contours", PLOT_CROSSSECTION, 'p', Target::pressure},
        {"section grid under the water level", PLOT_CROSSSECTION, 'g', Target::waterlevel},
        {"section contours under the water level", PLOT_CROSSSECTION, 'p', Target::waterlevel},
        {"profile arrows", PLOT_LONGITUDINAL, 'V', Target::velocity},
        {"profile pressure contours", PLOT_LONGITUDINAL, 'p', Target::pressure},
        {"profile contours under the water level", PLOT_LONGITUDINAL, 'p', Target::waterlevel},
        {"verify velocities", PLOT_VERIFY, 'u', Target::velocity},
        {"verify pressure", PLOT_VERIFY, 'p', Target::pressure},
        {"verify measured values", PLOT_VERIFY, 'u', Target::measured},
        {"verify under the water level", PLOT_VERIFY, 'u', Target::waterlevel},
        {"text after the plan arrows", PLOT_TEXT, 'V', Target::velocity, PLOT_MAP},
        {"text after the plan water levels", PLOT_TEXT, 'v', Target::waterlevel, PLOT_MAP},
        {"text after the profile pressure", PLOT_TEXT, 'p', Target::pressure, PLOT_LONGITUDINAL},
        {"grid editor", PLOT_GRIDEDITOR, 'g', Target::gridpoint},
    };
    for (const Case& c : cases) {
        plotvar = c.letter;
        setfields(original);
        const RecordingDC finite = paint(c.mode, c.before);
        const auto finitepoints = drawnpoints(finite);
        ASSERT_FALSE(finitepoints.empty() && c.mode != PLOT_TEXT) << c.name;
        for (double value : {NaN, INF, -INF, 1e300, -1e300}) {
            const std::string what = std::string(c.name) + " with " + std::to_string(value);
            setfields(original);
            poison(c.target, value);
            const RecordingDC dc = paint(c.mode, c.before);
            expectwithinclamp(dc, what);
            expectreadabletexts(dc, what);
            if (std::isfinite(value)) {
                continue;
            }
            EXPECT_EQ(placedtexts(dc), placedtexts(finite)) << what;
            const auto points = drawnpoints(dc);
            int kept = 0;
            for (const ColouredPoint& p : points) {
                const bool known = finitepoints.count(p) > 0;
                EXPECT_TRUE(known) << what << ": a point that the finite field does not draw at ("
                                   << std::get<1>(p) << ", " << std::get<2>(p) << ")";
                kept += known ? 1 : 0;
            }
            EXPECT_GE(2 * kept, static_cast<int>(finitepoints.size())) << what;
        }
    }
}

// Scales, pans and vector lengths far beyond any window, as hundreds or thousands of presses
// of Scale and Move leave them (a zoom by 1.3 overflows to infinity, a shrink by 0.7 reaches
// 0): every view paints within the clamp and writes its scale bars and legends readably.
TEST(PaintingLimits, ExtremeZoomPanAndVectorLengths) {
    GridPoint original{};
    ASSERT_TRUE(build_poisonchannel(original));
    struct Extreme {
        const char* name;
        double scale, pan, vectors;
    };
    const Extreme extremes[] = {
        {"zoomed in 1e12", 1e12, 0.0, 1.0},
        {"zoomed in 1e300", 1e300, 0.0, 1.0},
        {"zoomed in to infinity", INF, 0.0, 1.0},
        {"zoomed out 1e-300", 1e-300, 0.0, 1.0},
        {"zoomed out to 0", 0.0, 0.0, 1.0},
        {"panned 1e12", 1.0, 1e12, 1.0},
        {"panned back -1e300", 1.0, -1e300, 1.0},
        {"zoomed and panned", 1e8, -3e7, 1.0},
        {"vectors 1e300 long", 1.0, 0.0, 1e300},
        {"vectors of no length", 1.0, 0.0, 0.0},
        {"vectors of infinite length", 1.0, 0.0, INF},
    };
    struct View {
        int mode;
        char letter;
        int before;
    };
    const View views[] = {
        {PLOT_MAP, 'V', -1},
        {PLOT_MAP, 'p', -1},
        {PLOT_CROSSSECTION, 'V', -1},
        {PLOT_CROSSSECTION, 'p', -1},
        {PLOT_LONGITUDINAL, 'V', -1},
        {PLOT_LONGITUDINAL, 'p', -1},
        {PLOT_VERIFY, 'u', -1},
        {PLOT_VERIFY, 'p', -1},
        {PLOT_GRIDEDITOR, 'g', -1},
        {PLOT_TEXT, 'V', PLOT_MAP},
        {PLOT_TEXT, 'p', PLOT_LONGITUDINAL},
    };
    setfields(original);
    for (const Extreme& e : extremes) {
        mapscalex = mapscaley = csscaleh = csscalev = lpscaleh = lpscalev = gridscale = e.scale;
        for (int slot = 0; slot < PLOT_SLOTS; slot++) {
            xoffset[slot] = yoffset[slot] = e.pan;
        }
        vectorscale = e.vectors;
        for (double& factor : lpvectorscale) {
            factor = e.vectors;
        }
        for (const View& v : views) {
            plotvar = v.letter;
            const std::string what =
                std::string(e.name) + ", mode " + std::to_string(v.mode) + " '" + v.letter + "'";
            const RecordingDC dc = paint(v.mode, v.before);
            expectwithinclamp(dc, what);
            expectreadabletexts(dc, what);
        }
    }
}
