// The finished three-dimensional grid: koosurf (plan position, bed and surface level of every
// grid line) and xcyc (every grid point, for grid lines that need not be vertical), in the
// layouts that the results writer produces. Read while the project is read (F 7 X), the grid
// gets its metric with the rest of the start; read later (step X, File > Read XCYC), once the
// grid is ready, its metric and block links are rebuilt here: a grid read without them would
// keep the face areas and volumes of the old levels, and a results file written on the new
// grid would not fit them.
//
// With koosurf alone the lines become vertical and their levels follow G 3 between the bed and
// surface of the file; with xcyc alone the bed of each line is its lowest point.
#include "setup/setup.h"

#include "common/arrays.h"
#include "common/control.h"
#include "common/grid.h"
#include "common/log.h"
#include "common/runstate.h"
#include "common/textfile.h"
#include "setup/gridlines.h"
#include "setup/gridservices.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// Mean offset of the points of an xcyc from the plan positions of the grid, in grid spacings,
// beyond which the file is of another reach.
constexpr double REACH_OFFSET = 0.5;

// ---- The files checked before anything is read ----
// A koosurf or xcyc that does not fit the grid (written on a grid of other sizes, cut short, a
// number no grid may have, a grid that folds) is refused whole, before a single coordinate
// changes: read in part it would leave a grid of two grids, on which the flow diverges without
// a word on where it went wrong.

// One number of a file's text and the line it stands on.
struct Token {
    std::string text;
    int line = 0;
};

// The white-space separated words of a file; false when it cannot be opened.
bool file_words(const char* name, std::vector<Token>& words, std::size_t& bytes) {
    FILE* stream = open_text(name);
    if (stream == nullptr) {
        return false;
    }
    std::string content;
    char chunk[65536];
    std::size_t got = 0;
    while ((got = std::fread(chunk, 1, sizeof chunk, stream)) > 0) {
        content.append(chunk, got);
    }
    std::fclose(stream);
    bytes = content.size();
    int line = 1;
    std::size_t n = 0;
    while (n < content.size()) {
        if (std::isspace(static_cast<unsigned char>(content[n])) != 0) {
            line += content[n] == '\n' ? 1 : 0;
            n++;
            continue;
        }
        const std::size_t start = n;
        while (n < content.size() && std::isspace(static_cast<unsigned char>(content[n])) == 0) {
            n++;
        }
        words.push_back({content.substr(start, n - start), line});
    }
    return true;
}

// The word as a number: false when it is none at all.
bool word_number(const Token& word, double& value) {
    const char* start = word.text.c_str();
    char* end = nullptr;
    value = std::strtod(start, &end);
    return end != start && *end == '\0';
}

// Whether an xcyc stands beside koosurf to give every grid line its column. A dry grid line (its
// bed above the water, the flow's column laid below the surface with the minimum depth) keeps
// its surveyed bed in koosurf, so that the column climbs back to it when the water rises; only
// xcyc holds the column the flow used there. An xcyc that is there is read whole or refused.
bool xcyc_gives_columns() {
    FILE* xcyc = open_text("xcyc");
    if (xcyc == nullptr) {
        return false;
    }
    std::fclose(xcyc);
    return true;
}

std::string value_fault(const char* file, const Token& word) {
    return std::string(file) + ", line " + std::to_string(word.line) + ": value " + word.text +
           " cannot be stored (not finite, or beyond its range)";
}

std::string sizes_text() {
    return std::to_string(xnumber) + " x " + std::to_string(ynumber) + " x " +
           std::to_string(znumber);
}

std::string reach_fault(const char* file, const std::vector<double>& x,
                        const std::vector<double>& y, const std::vector<int>& line,
                        std::size_t stride);

std::string koosurf_fault() {
    std::vector<Token> words;
    std::size_t bytes = 0;
    if (!file_words("koosurf", words, bytes)) {
        return "";
    }
    const std::size_t lines = static_cast<std::size_t>(xnumber) * ynumber;
    std::vector<bool> given(lines, false);
    std::vector<double> x(lines, 0.0);
    std::vector<double> y(lines, 0.0);
    std::vector<int> recordline(lines, 0);
    long records = 0;
    const long maxrecords = gridline_records();
    const bool columns = xcyc_gives_columns();
    std::size_t w = 0;
    for (; records < maxrecords && w + 6 <= words.size(); w += 6) {
        double value[6];
        if (!word_number(words[w], value[0])) {
            break; // the reader's end of the records
        }
        // A record stands whole on its line, as the grid-line reader takes it.
        for (int n = 1; n < 6; n++) {
            if (words[w + n].line != words[w].line) {
                return "koosurf, line " + std::to_string(words[w].line) + ": the record (" +
                       words[w].text + " ...) ends after " + std::to_string(n) +
                       " of its 6 numbers i j x y bed surface: a record cut short";
            }
            if (!word_number(words[w + n], value[n])) {
                return file_rule_text("koosurf", words[w + n].line, words[w + n].text,
                                      number_word_fault(words[w + n].text));
            }
        }
        if (w + 6 < words.size() && words[w + 6].line == words[w].line) {
            double extra = 0.0;
            if (word_number(words[w + 6], extra)) {
                return "koosurf, line " + std::to_string(words[w].line) + ": value " +
                       words[w + 6].text + " stands behind the record of 6 numbers";
            }
        }
        for (int n = 0; n < 6; n++) {
            if (!physical_value(value[n])) {
                return value_fault("koosurf", words[w + n]);
            }
        }
        records++;
        const long i = std::lround(value[0]);
        const long j = std::lround(value[1]);
        // Its writer saves the grid lines 1..xnumber by 1..ynumber, and only they are read:
        // a record beyond them (a line 0, a longer or wider grid) is of another grid.
        const std::string offgrid =
            gridline_range_fault("koosurf", words[w].line, i, j, xnumber, ynumber,
                                 "the cross-sections of the grid of G 1 that koosurf holds",
                                 "the points of a cross-section of G 1 that koosurf holds");
        if (!offgrid.empty()) {
            return offgrid;
        }
        char line[300];
        // Without xcyc the column is laid from bed to surface: a surface below the bed would
        // give it cells of negative height.
        if (value[5] < value[4] && !columns) {
            std::snprintf(line, sizeof line,
                          "koosurf, line %d: surface %lf below the bed %lf of grid line (%ld, %ld)",
                          words[w].line, value[5], value[4], i, j);
            return line;
        }
        const std::size_t n = static_cast<std::size_t>((i - 1) * ynumber + (j - 1));
        given[n] = true;
        x[n] = value[2];
        y[n] = value[3];
        recordline[n] = words[w].line;
    }
    // The file ends inside a record (a copy broken off, a last line typed short): named as a
    // record cut short in the middle is, never counted as a grid line without a record.
    double firstnumber = 0.0;
    if (records < maxrecords && w < words.size() && word_number(words[w], firstnumber)) {
        std::size_t n = 1;
        while (w + n < words.size() && words[w + n].line == words[w].line) {
            n++;
        }
        return "koosurf, line " + std::to_string(words[w].line) + ": the record (" + words[w].text +
               " ...) ends after " + std::to_string(n) +
               " of its 6 numbers i j x y bed surface: a record cut short" +
               (w + n == words.size() ? " at the end of the file" : "");
    }
    char line[300];
    if (records == 0) {
        std::snprintf(line, sizeof line,
                      "koosurf holds no grid-line record (%zu bytes): it is empty or not a "
                      "koosurf file",
                      bytes);
        return line;
    }
    long missing = 0;
    long first = -1;
    for (std::size_t n = 0; n < given.size(); n++) {
        if (!given[n]) {
            missing++;
            first = first < 0 ? static_cast<long>(n) : first;
        }
    }
    if (missing == 0) {
        return reach_fault("koosurf", x, y, recordline, 1);
    }
    std::snprintf(line, sizeof line,
                  "koosurf is cut short or of another grid: %ld of the %d x %d grid lines of the "
                  "control file have no record, the first (%ld, %ld); the records end at line %d",
                  missing, xnumber, ynumber, first / ynumber + 1, first % ynumber + 1,
                  words.empty() ? 0 : words[std::min(w, words.size()) - 1].line);
    return line;
}

// Signed plan area (m2) of cell (i, j) between the lowest points of its four grid lines.
double plan_area(const std::vector<double>& x, const std::vector<double>& y, int i, int j) {
    auto at = [](const std::vector<double>& v, int a, int b) {
        return v[static_cast<std::size_t>(((a - 1) * ynumber + (b - 1)) * znumber)];
    };
    const double ax = at(x, i, j) - at(x, i - 1, j - 1);
    const double ay = at(y, i, j) - at(y, i - 1, j - 1);
    const double bx = at(x, i - 1, j) - at(x, i, j - 1);
    const double by = at(y, i - 1, j) - at(y, i, j - 1);
    return 0.5 * (ax * by - ay * bx);
}

// The points of the file fold the grid: a cell whose plan area has the other sense of turn
// than the grid as a whole (or none), or a grid line whose levels fall upwards.
std::string fold_fault(const std::vector<double>& x, const std::vector<double>& y,
                       const std::vector<double>& z) {
    char line[300];
    for (int i = 1; i <= xnumber; i++) {
        for (int j = 1; j <= ynumber; j++) {
            for (int k = 1; k < znumber; k++) {
                const std::size_t n =
                    static_cast<std::size_t>(((i - 1) * ynumber + (j - 1)) * znumber + (k - 1));
                if (z[n + 1] < z[n]) {
                    std::snprintf(line, sizeof line,
                                  "xcyc: the levels of grid line (%d, %d) fall from point %d to "
                                  "point %d (%g m to %g m): the grid folds",
                                  i, j, k, k + 1, z[n], z[n + 1]);
                    return line;
                }
            }
        }
    }
    double total = 0.0;
    for (int i = 2; i <= xnumber; i++) {
        for (int j = 2; j <= ynumber; j++) {
            total += plan_area(x, y, i, j);
        }
    }
    for (int i = 2; i <= xnumber; i++) {
        for (int j = 2; j <= ynumber; j++) {
            const double area = plan_area(x, y, i, j);
            if (!(area * total > 0.0)) {
                std::snprintf(line, sizeof line,
                              "xcyc: cell (%d, %d) has a plan area of %g m2 against %g m2 of the "
                              "whole grid: the grid folds",
                              i, j, area, total);
                return line;
            }
        }
    }
    return "";
}

// The plan positions of a file lie on another reach than the grid in memory (koordina, or the
// grid laid before): the grid sizes agree, but each grid line of the file (its lowest point in
// xcyc, its record in koosurf) stands away from the line's plan position by more than half the
// distance to its neighbour lines, on average over the grid. A grid moved in place (smoothed
// by a generator, lines that lean over the bed) keeps its points well within their cells; a
// file of another reach, or of the same reach shifted, moves them off as a whole. Nothing to
// compare while no grid has been laid. x and y hold the file's plan positions of the lines,
// i outermost, every stride-th value; line the file's line of each.
std::string reach_fault(const char* file, const std::vector<double>& x,
                        const std::vector<double>& y, const std::vector<int>& line,
                        std::size_t stride) {
    // With F 7 X the files are the finished grid itself: koordina's plan positions are only
    // the frame they replace, and may lie anywhere.
    if (xc == nullptr || yc == nullptr || optionX == 1) {
        return "";
    }
    double ratiosum = 0.0;
    long compared = 0;
    double worst = -1.0;
    int wi = 0;
    int wj = 0;
    for (int i = 1; i <= xnumber; i++) {
        for (int j = 1; j <= ynumber; j++) {
            double spacing = HUGE_VAL;
            const int neighbours[4][2] = {{i - 1, j}, {i + 1, j}, {i, j - 1}, {i, j + 1}};
            for (const auto& n : neighbours) {
                if (n[0] >= 1 && n[0] <= xnumber && n[1] >= 1 && n[1] <= ynumber) {
                    spacing = std::min(
                        spacing, std::hypot(xc[n[0]][n[1]] - xc[i][j], yc[n[0]][n[1]] - yc[i][j]));
                }
            }
            if (!(spacing > 0.0) || spacing == HUGE_VAL) {
                continue; // no grid laid here to compare with
            }
            const std::size_t n = static_cast<std::size_t>((i - 1) * ynumber + (j - 1)) * stride;
            const double offset = std::hypot(x[n] - xc[i][j], y[n] - yc[i][j]);
            ratiosum += offset / spacing;
            compared++;
            if (offset > worst) {
                worst = offset;
                wi = i;
                wj = j;
            }
        }
    }
    if (compared == 0 || ratiosum / compared <= REACH_OFFSET) {
        return "";
    }
    const std::size_t n = static_cast<std::size_t>((wi - 1) * ynumber + (wj - 1)) * stride;
    char text[500];
    std::snprintf(text, sizeof text,
                  "%s holds another reach: its grid lines stand on average %.2f grid spacings "
                  "from the plan positions of the grid (koordina), at most %.6g m at grid line "
                  "(%d, %d) (%s, line %d): (%.6g, %.6g) in %s, (%.6g, %.6g) in the grid",
                  file, ratiosum / compared, worst, wi, wj, file, line[n], x[n], y[n], file,
                  xc[wi][wj], yc[wi][wj]);
    return text;
}

std::string xcyc_fault() {
    std::vector<Token> words;
    std::size_t bytes = 0;
    if (!file_words("xcyc", words, bytes)) {
        return "";
    }
    char line[400];
    double sizes[3] = {0.0, 0.0, 0.0};
    for (int n = 0; n < 3; n++) {
        if (static_cast<std::size_t>(n) >= words.size() || !word_number(words[n], sizes[n])) {
            std::snprintf(line, sizeof line,
                          "xcyc holds no grid sizes (%zu bytes): it is empty or not an xcyc file",
                          bytes);
            return line;
        }
    }
    if (sizes[0] != xnumber || sizes[1] != ynumber || sizes[2] != znumber) {
        std::snprintf(line, sizeof line,
                      "xcyc holds a grid of %s x %s x %s lines (line %d), the control file %s "
                      "(G 1): an xcyc fits only its own grid",
                      words[0].text.c_str(), words[1].text.c_str(), words[2].text.c_str(),
                      words[0].line, sizes_text().c_str());
        return line;
    }
    const std::size_t header =
        3 + 2 + 2 + 6 + 4 * 6 + 3 + 4 + 4 * static_cast<std::size_t>(ynumber - 1) * (znumber - 1);
    const std::size_t points = static_cast<std::size_t>(xnumber) * ynumber * znumber;
    std::vector<double> coordinates[3];
    std::vector<int> lines; // of the x coordinates
    static const char* const AXES[3] = {"x", "y", "z"};
    for (std::size_t n = 0; n < 3 * points; n++) {
        const std::size_t w = header + n;
        const std::size_t point = n % points;
        const int i = static_cast<int>(point / (static_cast<std::size_t>(ynumber) * znumber)) + 1;
        const int j = static_cast<int>((point / znumber) % ynumber) + 1;
        const int k = static_cast<int>(point % znumber) + 1;
        double value = 0.0;
        if (w < words.size() && !word_number(words[w], value)) {
            return file_rule_text("xcyc", words[w].line, words[w].text,
                                  number_word_fault(words[w].text) + " (" + AXES[n / points] +
                                      " of point (" + std::to_string(i) + ", " + std::to_string(j) +
                                      ", " + std::to_string(k) + "))");
        }
        if (w >= words.size()) {
            std::snprintf(line, sizeof line,
                          "xcyc is cut short: it gives %zu of the %zu coordinates of the grid "
                          "%s (x, y and z of every point); the first missing is %s of point "
                          "(%d, %d, %d)",
                          n, 3 * points, sizes_text().c_str(), AXES[n / points], i, j, k);
            return line;
        }
        if (!physical_value(value)) {
            return value_fault("xcyc", words[w]);
        }
        coordinates[n / points].push_back(value);
        if (n < points) {
            lines.push_back(words[w].line);
        }
    }
    const std::string fold = fold_fault(coordinates[0], coordinates[1], coordinates[2]);
    return fold.empty() ? reach_fault("xcyc", coordinates[0], coordinates[1], lines,
                                      static_cast<std::size_t>(znumber))
                        : fold;
}

// koosurf records (i, j, x, y, bed, surface) as grid-line records of two levels; columns: xcyc
// gives the levels of every grid line, and koosurf only its bed and plan position.
bool read_koosurf(bool columns) {
    FILE* koosurf = open_text("koosurf");
    if (koosurf == nullptr) {
        boogie_printf("Have not used file 'koosurf'\n");
        return false;
    }
    boogie_printf("Have used file 'koosurf'\n");
    const long maxrecords = gridline_records();
    for (long n = 0; n < maxrecords; n++) {
        GridLineRecord record;
        if (!read_gridline({koosurf, "koosurf"}, 2, record)) {
            break;
        }
        if (!gridline_in_grid(record.i, record.j)) {
            continue;
        }
        // A water surface below the bed would give a line laid from them a negative depth:
        // cells of negative height, and a flow computed on them.
        if (record.level[1] < record.level[0] && !columns) {
            set_statustext("Error in reading koosurf file");
            boogie_printf("Error in reading koosurf file\n"
                          "koosurf, line %d: surface %lf below the bed %lf of grid line (%d, %d)\n",
                          text_line(koosurf), record.level[1], record.level[0], record.i, record.j);
            noruk_exit(ExitStatus::project_data);
        }
        const int i = record.i;
        const int j = record.j;
        xc[i][j] = record.x;
        yc[i][j] = record.y;
        zc[i][j][0] = record.level[0];
        zc[i][j][znumber] = record.level[1];
    }
    std::fclose(koosurf);
    return true;
}

// One coordinate of every grid point, i outermost and k innermost. A value the file does not
// give leaves its point as it was; the plan position of a line follows its lowest point only
// when that point was read.
// A coordinate that is not finite, or of no physical size, ends the process.
void read_points(FILE* xcyc, double*** target, double** plan) {
    for (int i = 1; i <= xnumber; i++) {
        for (int j = 1; j <= ynumber; j++) {
            bool lowest = false;
            for (int k = 1; k <= znumber; k++) {
                double value = 0.0;
                std::string text;
                NumberRead result = scan_field_value(xcyc, value, &text);
                if (result == NumberRead::refused) {
                    refuse_grid_value({xcyc, "xcyc"}, text);
                }
                if (result == NumberRead::value) {
                    target[i][j][k] = value;
                    lowest = lowest || k == 1;
                }
            }
            if (plan != nullptr && lowest) {
                plan[i][j] = target[i][j][1];
            }
        }
    }
}

bool read_xcyc() {
    FILE* xcyc = open_text("xcyc");
    if (xcyc == nullptr) {
        boogie_printf("cannot open file 'xcyc' \n");
        return false;
    }
    // The header of the writer: 3, 2 and 2 integers, 6 reals, 4 groups of 6 integers,
    // 3 integers, 4 reals and one group of 4 reals per interior (j, k). All are read as reals;
    // they are discarded, so a number there that is not finite does no harm and is passed over.
    const long header = 3 + 2 + 2 + 6 + 4 * 6 + 3 + 4 + 4L * (ynumber - 1) * (znumber - 1);
    for (long n = 0; n < header; n++) {
        double ignored = 0.0;
        if (scan_real(xcyc, ignored) == NumberRead::missing) {
            break;
        }
    }
    boogie_printf("Reading data from xcyc\n");
    read_points(xcyc, xc3d, xc);
    read_points(xcyc, yc3d, yc);
    read_points(xcyc, zc, nullptr);
    std::fclose(xcyc);
    return true;
}

} // namespace

std::string grid_files_fault() {
    const std::string koosurf = koosurf_fault();
    return koosurf.empty() ? xcyc_fault() : koosurf;
}

void readxcyc() {
    require_boogie();
    // The cause is the last line of the log, which noruk-batch puts on standard error.
    const std::string fault = grid_files_fault();
    if (!fault.empty()) {
        const char* file = fault.rfind("koosurf", 0) == 0 ? "koosurf" : "xcyc";
        set_statustext("Error in reading %s file", file);
        boogie_printf("Error in reading %s file\n%s\n", file, fault.c_str());
        noruk_exit(ExitStatus::project_data);
    }
    const bool surface = read_koosurf(xcyc_gives_columns());
    const bool points = read_xcyc();
    if (points && !surface) {
        for (int i = 1; i <= xnumber; i++) {
            for (int j = 1; j <= ynumber; j++) {
                zc[i][j][0] = zc[i][j][1];
            }
        }
    } else if (surface && !points) {
        for (int i = 1; i <= xnumber; i++) {
            for (int j = 1; j <= ynumber; j++) {
                const double onepercent = 0.01 * (zc[i][j][znumber] - zc[i][j][0]);
                for (int k = 1; k <= znumber; k++) {
                    xc3d[i][j][k] = xc[i][j];
                    yc3d[i][j][k] = yc[i][j];
                    zc[i][j][k] = zc[i][j][0] + zdistribution[k] * onepercent;
                }
            }
        }
    }
    if (gridready == 1 && (surface || points)) {
        metric();
        multiblock_setup();
    }
    set_statustext_done("have read xcyc/koosurf ");
}
