// Measured vertical profiles (file verify) against the computed ones.
//
// The file holds records "P x y n" followed by n points "z a b": the plan position of a
// profile (m), the number of its points (1 to 31) and for each point its level (m) and two
// measured values, the velocity components u and v (m/s) or a measured scalar and 0. Anything
// outside the records (comments, other letters) is skipped. The file is read whole or refused
// (below), at most 90 profiles.
//
// The verify view (view mode 6) draws every measured profile as a column of crosses beside the
// computed profile of the grid column whose centre lies nearest to it, both as offsets from
// the profile's zero line: velocities at the scale of the velocity arrows, scalars as
// fractions of their largest value along the longitudinal grid line shown, times their profile
// factor. The profiles stand at their place along that grid line, at the horizontal scale and
// pan of the longitudinal profile, side by side in the order of the file: one that would
// overlap the profile before it moves to the right of it. Levels are drawn from level 0 at
// the vertical scale of the longitudinal profile.
#include "ui/ui.h"

#include "common/arrays.h"
#include "common/control.h"
#include "common/grid.h"
#include "common/runstate.h"
#include "common/textfile.h"
#include "common/uistate.h"
#include "results/results.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

namespace {
constexpr const char* VERIFY_WINDOWTEXT = "NORUK for Windows 1.1";
// Points of one measured profile at most (the table has one slot more).
constexpr int VERIFY_MAXPOINTS = 31;
// A profile farther than this from every column centre has no column to compare with, m.
constexpr double NO_COLUMN = 1e9;
// Half the size of a measured cross, pixels.
constexpr int CROSS = 5;
// Space between two profiles that would otherwise overlap, pixels.
constexpr int PROFILE_GAP = 10;

// ---- The file ----
// Records "P x y n" (a capital P as a word of its own, or before the first number), each
// followed by n lines "z a b", one point to a line; any other text is a comment. The file is
// read whole before a profile is kept: a value that is not a number in full ("0,5", "abc"), not
// finite or beyond any field (nan, inf, 1e400), a count of points outside 1..31, a profile cut
// short (its points end at a line of text, the next record or the end of the file), a number
// behind the numbers of a line (a value too many) or a profile beyond the 90 that the view
// holds refuses the file with its line, and the profiles shown before stay. A drawn cross of
// a wrong value would be taken for a measurement.

struct MeasuredProfile {
    double x = 0.0;
    double y = 0.0;
    std::vector<std::array<double, 3>> points; // level, two measured values
};

// The words of the rest of the current line of the stream; the stream moves to the next line.
std::vector<std::string> rest_of_line(FILE* file) {
    std::string text;
    int c = 0;
    while ((c = std::fgetc(file)) != EOF && c != '\n') {
        text += static_cast<char>(c);
    }
    return text_words(text);
}

class ProfileReader {
  public:
    std::vector<MeasuredProfile> profiles;
    std::string refusal; // the first cause, in the shape of every reader's refusal

    // One record at the read position behind its letter; false ends the reading.
    bool record(FILE* file) {
        if (profiles.size() >= static_cast<std::size_t>(VERIFY_PROFILES)) {
            return refuse(text_line(file), "P",
                          "starts a profile beyond the " + std::to_string(VERIFY_PROFILES) +
                              " that the verify view holds");
        }
        const int line = text_line(file);
        const std::vector<std::string> header = rest_of_line(file);
        MeasuredProfile profile;
        double points = 0.0;
        if (!numbers(line, header, "P x y n", {&profile.x, &profile.y, &points})) {
            return false;
        }
        if (points != std::floor(points) || points < 1 || points > VERIFY_MAXPOINTS) {
            return refuse(line, header[2],
                          "must be a whole number within 1.." + std::to_string(VERIFY_MAXPOINTS) +
                              " (the points of a measured profile)");
        }
        const int count = static_cast<int>(points);
        for (int n = 0; n < count; n++) {
            std::vector<std::string> words;
            int pointline = 0;
            while (words.empty() && !std::feof(file)) {
                pointline = text_line(file);
                words = rest_of_line(file);
            }
            const std::string cut = "the profile of line " + std::to_string(line) + " ends after " +
                                    std::to_string(n) + " of its " + std::to_string(count) +
                                    " points (a profile cut short)";
            if (words.empty()) {
                return refuse(pointline, "(the end of the file)", "stands where " + cut);
            }
            if (!starts_number(words[0])) {
                return refuse(pointline, words[0], "stands where a point z a b stands: " + cut);
            }
            std::array<double, 3> point{};
            if (!numbers(pointline, words, "z a b", {&point[0], &point[1], &point[2]})) {
                return false;
            }
            profile.points.push_back(point);
        }
        profiles.push_back(profile);
        return true;
    }

  private:
    static bool starts_number(const std::string& word) {
        const unsigned char first = static_cast<unsigned char>(word[0]);
        return std::isdigit(first) != 0 || first == '-' || first == '+' || first == '.';
    }

    bool refuse(int line, const std::string& text, const std::string& rule) {
        if (refusal.empty()) {
            refusal = file_rule_text("verify", line, text, rule);
        }
        return false;
    }

    // The numbers of a line into values: each a number in full that a field may hold, none
    // missing, and no number behind them.
    bool numbers(int line, const std::vector<std::string>& words, const char* layout,
                 std::initializer_list<double*> values) {
        const std::size_t count = values.size();
        if (words.size() < count) {
            return refuse(line, words.empty() ? "(nothing)" : words.back(),
                          std::string("ends the line: the line ") + layout + " holds " +
                              std::to_string(count) + " numbers (a line cut short)");
        }
        std::size_t n = 0;
        for (double* value : values) {
            const std::string fault = number_word_fault(words[n]);
            if (!fault.empty()) {
                return refuse(line, words[n], fault);
            }
            *value = std::strtod(words[n].c_str(), nullptr);
            n++;
        }
        if (words.size() > count && starts_number(words[count])) {
            return refuse(line, words[count],
                          std::string("stands behind the numbers of the line ") + layout +
                              ": a value too many (one record to a line, comments without "
                              "numbers)");
        }
        return true;
    }
};

// The profiles of the file, or the cause of its refusal (empty when it was read).
std::string readprofiles() {
    ProfileReader reader;
    read_records("verify", "P", [&](int, FILE* file) { return reader.record(file); });
    if (!reader.refusal.empty()) {
        return reader.refusal;
    }
    if (reader.profiles.empty()) {
        return "verify holds no measured profile (records P x y n, each followed by n lines "
               "z a b)";
    }
    nverify = static_cast<int>(reader.profiles.size());
    for (int n = 0; n < nverify; n++) {
        const MeasuredProfile& profile = reader.profiles[static_cast<std::size_t>(n)];
        verifypos[n][0] = profile.x;
        verifypos[n][1] = profile.y;
        verifypoints[n] = static_cast<int>(profile.points.size());
        for (std::size_t m = 0; m < profile.points.size(); m++) {
            for (int v = 0; v < 3; v++) {
                verifydata[n][m][v] = profile.points[m][static_cast<std::size_t>(v)];
            }
        }
    }
    return "";
}

class VerifyView {
  public:
    VerifyView(CDC* pDC, int penwidth, int profile)
        : dc(pDC), penwidth(penwidth), p(profile), profilex(xnumber + 2) {}

    void paint() {
        setprofilescales(p);
        S = vectorscale * velocityscale;
        // Along the longitudinal grid line shown, as the longitudinal profile places it.
        profilepositions(p, profilex);
        const CPen measured{blacklines == 1 ? BLACK : RED, penwidth};
        const CPen computed{blacklines == 1 ? BLACK : GREEN, penwidth};
        const int profiles = std::min(nverify, VERIFY_PROFILES);
        bool first = true;
        int previousright = 0; // right edge of the profile drawn last
        for (int n = 0; n < profiles; n++) {
            int i = 0;
            int j = 0;
            if (!nearestcolumn(verifypos[n][0], verifypos[n][1], NO_COLUMN, i, j)) {
                continue;
            }
            // The zero line stands where the longitudinal profile draws the column's centre,
            // unless the profile would then reach into the one before it (verticals of one
            // cross-section, or a file not ordered downstream): the profiles stand side by
            // side, left to right in the order of the file.
            const Extent drawn = extent(n, i, j);
            int base = pixels(0.5 * (profilex[i - 1] + profilex[i]));
            if (!first) {
                base = std::max(base, previousright + PROFILE_GAP - drawn.left);
            }
            first = false;
            previousright = base + drawn.right;
            dc->SelectPen(measured);
            crosses(n, base, i, j);
            dc->SelectPen(computed);
            column(base, i, j);
        }
    }

  private:
    // Pixel y of a level, from level 0 upward, before its truncation.
    double levely(double z) const {
        return -(yoffset[2] * plotheight + lpscalev * lengthscale * z);
    }

    // A velocity of the column projected as verifyproj asks: along the longitudinal profile
    // (the normal of the cross-section faces), along the cross-section, x, y or the speed.
    double projected(double u, double v, int i, int j) const {
        switch (verifyproj) {
        case 0:
            return u * normi[i][j][0] + v * normi[i][j][1];
        case 1:
            return u * normj[i][j][0] + v * normj[i][j][1];
        case 2:
            return u;
        case 3:
            return v;
        case 4:
            return std::hypot(u, v);
        default:
            return 0.0;
        }
    }

    // Offset of a measured point from the zero line, pixels.
    double measuredoffset(const double* point, int i, int j) const {
        const double a = point[1];
        switch (plotvar) {
        case 'u':
            return projected(a, point[2], i, j) * S;
        case 'w':
            return a * S;
        case 'c':
            return a / maxconc * lpvectorscale[5];
        case 'q':
            return a / maxconc * lpvectorscale[4];
        case 'p':
            return a / maxpressure * lpvectorscale[2];
        case 'k':
            return a / maxkinen * lpvectorscale[3];
        case 'e':
            return a / maxepsilon * lpvectorscale[0];
        case 'd':
            return a / maxeddyvisc * lpvectorscale[1];
        default:
            return 0.0;
        }
    }

    // Offset of the computed value of cell (i, j, k), pixels.
    double computedoffset(int i, int j, int k) const {
        switch (plotvar) {
        case 'u':
            return projected(xvel[i][j][k], yvel[i][j][k], i, j) * S;
        case 'w':
            return zvel[i][j][k] * S;
        case 'c':
            return conc[std::min(plotsize, nsizes)][i][j][k] / maxconc * lpvectorscale[5];
        case 'q':
            return wqconc[plotwq][i][j][k] / maxconc * lpvectorscale[4];
        case 'p':
            return pressure[i][j][k] / maxpressure * lpvectorscale[2];
        case 'k':
            return kinen[i][j][k] / maxkinen * lpvectorscale[3];
        case 'e':
            return epsilon[i][j][k] / maxepsilon * lpvectorscale[0];
        case 'd':
            return eddyvisc[i][j][k] / maxeddyvisc * lpvectorscale[1];
        case 'I':
            return vertvisc[i][j][k] / maxeddyvisc * lpvectorscale[1];
        default:
            return 0.0;
        }
    }

    // How far a profile reaches to the left (negative) and to the right of its zero line,
    // crosses included, pixels.
    struct Extent {
        int left = -CROSS;
        int right = CROSS;
    };
    // Offsets that are not finite (a cell of a diverged calculation) are not drawn and take
    // no room.
    Extent extent(int n, int i, int j) const {
        Extent drawn;
        const int points = std::clamp(verifypoints[n], 0, VERIFY_MAXPOINTS);
        for (int m = 0; m < points; m++) {
            const double offset = measuredoffset(verifydata[n][m], i, j);
            if (std::isfinite(offset)) {
                drawn.left = std::min(drawn.left, pixels(offset) - CROSS);
                drawn.right = std::max(drawn.right, pixels(offset) + CROSS);
            }
        }
        for (int k = 2; k <= znumber; k++) {
            const double offset = computedoffset(i, j, k);
            if (std::isfinite(offset)) {
                drawn.left = std::min(drawn.left, pixels(offset));
                drawn.right = std::max(drawn.right, pixels(offset));
            }
        }
        return drawn;
    }

    // Pixel x of an offset (pixels) from the zero line at base, before its truncation.
    static double offsetx(int base, double offset) { return base + std::trunc(offset); }

    void crosses(int n, int base, int i, int j) {
        const int points = std::clamp(verifypoints[n], 0, VERIFY_MAXPOINTS);
        for (int m = 0; m < points; m++) {
            const double* point = verifydata[n][m];
            CPoint at;
            if (!pixelpoint(offsetx(base, measuredoffset(point, i, j)), levely(point[0]), at)) {
                continue;
            }
            line(dc, {at.x + CROSS, at.y + CROSS}, {at.x - CROSS, at.y - CROSS});
            line(dc, {at.x + CROSS, at.y - CROSS}, {at.x - CROSS, at.y + CROSS});
        }
    }

    // The computed profile from the bed up through the cell centres to the water surface,
    // back along the surface to the zero line and down it to the bed. A point without a place
    // (a value or a level that a diverged calculation left without a number) leaves a gap: the
    // line goes on from the next point that has one.
    void column(int base, int i, int j) {
        const char letter = plotvar;
        bool drawing = false; // the pen stands at the last point that had a place
        auto to = [&](double x, double y) {
            CPoint point;
            if (!pixelpoint(x, y, point)) {
                drawing = false;
                return;
            }
            if (drawing) {
                dc->LineTo(point.x, point.y);
            } else {
                dc->MoveTo(point.x, point.y);
            }
            drawing = true;
        };
        const double bed = levely(levelpoint(i, j, 1));
        to(base, bed);
        double x = base;
        for (int k = 2; k <= znumber; k++) {
            const double y = levely(cellcentre(i, j, k));
            x = offsetx(base, computedoffset(i, j, k));
            // A scalar profile starts at the bed with the value of its lowest cell.
            if (k == 2 && letter != '\0' && std::strchr("cepq", letter)) {
                to(x, bed);
            }
            to(x, y);
        }
        const double surface = levely(levelpoint(i, j, znumber));
        if (letter != '\0' && std::strchr("epqu", letter)) {
            to(x, surface);
        }
        to(base, surface);
        to(base, bed);
    }

    CDC* dc;
    int penwidth;
    int p;          // the longitudinal grid line whose scales and maxima are used
    double S = 0.0; // pixels per m/s
    std::vector<double> profilex;
};
} // namespace

void CFlowappDoc::readverify() {
    if (verifystate == 1) {
        verifystate = 2;
    } else if (verifystate == 2) {
        verifystate = 1;
    } else if (verifystate == 0) {
        FILE* file = std::fopen("verify", "r");
        if (file == nullptr) {
            set_statustext("Can not open verify file");
            Cwarning warning;
            warning.DoModal();
        } else {
            std::fclose(file);
            // A refused file shows nothing of itself; the next command reads it again.
            const std::string refusal = readprofiles();
            if (refusal.empty()) {
                verifystate = 1;
            } else {
                refusecommand("Read VERIFY", refusal.c_str());
            }
        }
    }
    UpdateAllViews(nullptr);
}

void CFlowappView::plotverify(CDC* pDC) {
    if (nverify <= 0) {
        return;
    }
    SetWindowText(VERIFY_WINDOWTEXT);
    // The plane letters have no profile; a concentration of a size or water-quality component
    // that the run does not have, nothing to compare with. The letters that the view does not
    // compare draw their crosses on the zero line, whatever fields the run has.
    const char letter = plotvar;
    const bool compared = letter == 'c' || letter == 'q';
    if (planeletter(letter) || (compared && !letterdataexists(letter)) || !fieldsallocated()) {
        return;
    }
    const CPen previouspen = pDC->currentpen();
    const int penwidth = pictureframe(*this, pDC);
    VerifyView(pDC, penwidth, profileline()).paint();
    pDC->SelectPen(previouspen);
}
