// The bed grid: koordina (plan position and bed level of every grid line, in one format also
// the water-surface level), the optional fixed bed of koomin, and koordina.new, the grid in
// memory written back in the koordina layout.
//
// Each grid line (i, j) is a vertical line of znumber points from the bed (k = 1) to the water
// surface (k = znumber), spaced by the G 3 distribution in percent of the depth, or by a G 16
// distribution in its boxes. A five-number koordina gives beds only: one water surface serves
// every line, raised where a bed reaches it so that no line is shallower than 1 cm.
#include "setup/setup.h"

#include "common/arrays.h"
#include "common/atomicfile.h"
#include "common/control.h"
#include "common/grid.h"
#include "common/log.h"
#include "common/runstate.h"
#include "common/textfile.h"
#include "flow3d/flow3d.h"
#include "results/results.h"
#include "setup/gridlines.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// Smallest water depth of a five-number grid line, m.
constexpr double MIN_DEPTH = 0.01;

// Levels of line (i, j) from its bed to its surface by a distribution in percent of the depth.
void set_levels(int i, int j, double bed, double surface, const double* percent) {
    for (int k = 1; k <= znumber; k++) {
        zc[i][j][k] = bed + percent[k] / 100.0 * (surface - bed);
    }
}

// What the reading of koordina left out: the line at which reading stopped before the end of
// the file (a line that is not a record: reading ends there), or 0.
void report_left_out(int stopline) {
    if (stopline > 0) {
        notice("koordina: reading stopped at line %d, which is no record \"i j x y %s\"; the "
               "lines from there on were left unread",
               stopline, koordinaformat == 0 ? "bed surface" : "z");
    }
}

// The grid lines that a file of the bed grid gives: 1..xnumber by 1..ynumber, or every other
// cross-section (F 7 D) or point (F 7 J) numbered as a grid of its own. A record beyond them
// is a point of another grid (a longer or wider reach, or a file that keeps the indices of the
// full grid under F 7 D): read as far as it fits, it would give a grid the user did not
// survey, the banks or the last cross-sections of the file dropped without a word. The file
// is refused with the record's line and index. The lines i = xnumber + 1 and j = ynumber + 1
// bound no cell of the grid.
void refuse_off_grid(const char* name, const GridLineRecord& record) {
    const std::string fault = gridline_range_fault(
        name, record.line, record.i, record.j, optionD == 1 ? (xnumber + 1) / 2 : xnumber,
        optionJ == 1 ? (ynumber + 1) / 2 : ynumber,
        optionD == 1 ? "the cross-sections of the file under F 7 D"
                     : "the cross-sections of the grid of G 1",
        optionJ == 1 ? "the points of a cross-section of the file under F 7 J"
                     : "the points of a cross-section of G 1");
    if (fault.empty()) {
        return;
    }
    set_statustext("Error in reading %s file", name);
    boogie_printf("Error in reading %s file\n", name);
    boogie_printf("%s\n", fault.c_str());
    noruk_exit(ExitStatus::project_data);
}

// True when text other than white space follows in the stream.
bool text_follows(FILE* stream) {
    int c = 0;
    while ((c = std::fgetc(stream)) != EOF) {
        if (!std::isspace(c)) {
            return true;
        }
    }
    return false;
}

// koordina lines: at most 5 x xnumber x ynumber, ending at the first line that does not give
// all its numbers. Returns the number of grid lines given, each counted once: a record given
// twice cannot stand in for one that is missing. The line where reading stopped with text left
// through stopline.
long read_points(FILE* koordina, int& stopline) {
    const long maxlines = gridline_records();
    double surface = waterlevel; // the one surface of the five-number format
    long accepted = 0;
    std::vector<bool> given(static_cast<std::size_t>(xnumber) * ynumber, false);
    for (long line = 0; line < maxlines; line++) {
        GridLineRecord record;
        if (!read_gridline({koordina, "koordina"}, koordinaformat == 0 ? 2 : 1, record)) {
            break;
        }
        refuse_off_grid("koordina", record);
        const int i = record.i;
        const int j = record.j;
        const double bed = record.level[0];
        double top = record.level[1];
        if (koordinaformat != 0) {
            // A bed at or near the surface lifts the surface for this and every later line.
            if (bed > surface - MIN_DEPTH) {
                surface = bed + MIN_DEPTH;
            }
            top = surface;
        }
        xc[i][j] = record.x;
        yc[i][j] = record.y;
        set_levels(i, j, bed, top, zdistribution);
        const std::size_t point = static_cast<std::size_t>(i - 1) * ynumber + (j - 1);
        accepted += given[point] ? 0 : 1;
        given[point] = true;
    }
    int skipped = std::fscanf(koordina, " "); // to the line of the first unread text
    (void)skipped;
    const int line = text_line(koordina);
    stopline = text_follows(koordina) ? line : 0;
    return accepted;
}

// G 16: boxes of columns with their own vertical distribution between the bed and surface.
void apply_column_distributions() {
    const int levels = std::min(znumber, COLUMNDIST_LEVELS);
    for (int r = 0; r < ColumndistNo; r++) {
        const ColumndistRecord& box = Columndist[r];
        // The box was tested against the sizes of its moment; keep it on the grid.
        const int ilast = std::min(box.i2, xnumber);
        const int jlast = std::min(box.j2, ynumber);
        for (int i = std::max(box.i1, 1); i <= ilast; i++) {
            for (int j = std::max(box.j1, 1); j <= jlast; j++) {
                const double bed = zc[i][j][1];
                const double surface = zc[i][j][znumber];
                for (int k = 1; k <= levels; k++) {
                    zc[i][j][k] = bed + box.level[k] / 100.0 * (surface - bed);
                }
            }
        }
    }
}

// Every other cross-section (F 7 D, along i) or point (F 7 J, along j) is in the file: the
// file's lines m are spread to 2m - 1 from the top down, and the lines between take the mean of
// their neighbours. Working downwards never overwrites a line before it has been moved.
// copy(target, source) and mean(target, first, second) act on one grid line.
struct Line {
    int i;
    int j;
};

template <class Copy, class Mean> void spread(bool alongi, Copy copy, Mean mean) {
    const int count = alongi ? xnumber : ynumber;
    const int across = alongi ? ynumber : xnumber;
    for (int m = (count + 1) / 2; m >= 2; m--) {
        for (int n = 1; n <= across + 1; n++) {
            auto line = [&](int position) {
                return alongi ? Line{position, n} : Line{n, position};
            };
            copy(line(2 * m - 1), line(m));
            mean(line(2 * m - 2), line(m), line(m - 1));
        }
    }
}

// The plan position and the levels of a grid line.
void copy_line(Line target, Line source) {
    xc[target.i][target.j] = xc[source.i][source.j];
    yc[target.i][target.j] = yc[source.i][source.j];
    for (int k = 1; k <= znumber; k++) {
        zc[target.i][target.j][k] = zc[source.i][source.j][k];
    }
}

void mean_line(Line target, Line first, Line second) {
    xc[target.i][target.j] = 0.5 * (xc[first.i][first.j] + xc[second.i][second.j]);
    yc[target.i][target.j] = 0.5 * (yc[first.i][first.j] + yc[second.i][second.j]);
    for (int k = 1; k <= znumber; k++) {
        zc[target.i][target.j][k] = 0.5 * (zc[first.i][first.j][k] + zc[second.i][second.j][k]);
    }
}

// The same spreading for the fixed bed of koomin.
void spread_fixed_bed() {
    double** fixedbed = bedlevels[3];
    auto copy = [fixedbed](Line target, Line source) {
        fixedbed[target.i][target.j] = fixedbed[source.i][source.j];
    };
    auto mean = [fixedbed](Line target, Line first, Line second) {
        fixedbed[target.i][target.j] =
            0.5 * (fixedbed[first.i][first.j] + fixedbed[second.i][second.j]);
    };
    if (optionD == 1) {
        spread(true, copy, mean);
    }
    if (optionJ == 1) {
        spread(false, copy, mean);
    }
}

// Spreading fills lines 1..2m - 1 only: with an even count the last cross-section (point)
// would keep no position at all, a grid line at the origin.
void check_spreadable(FILE* koordina) {
    if (optionD == 1 && xnumber % 2 == 0) {
        std::fclose(koordina);
        boogie_printf("Error in reading koordina file\n"
                      "F 7 D needs an odd number of cross-sections, xnumber = %d\n",
                      xnumber);
        noruk_exit(ExitStatus::project_data);
    }
    if (optionJ == 1 && ynumber % 2 == 0) {
        std::fclose(koordina);
        boogie_printf("Error in reading koordina file\n"
                      "F 7 J needs an odd number of points, ynumber = %d\n",
                      ynumber);
        noruk_exit(ExitStatus::project_data);
    }
}

// Bed levels per column: the initial bed (border lines take the nearest interior line) and the
// fixed bed below which nothing erodes.
void set_bed_levels() {
    for (int m = 0; m <= 3; m++) {
        for (int i = 1; i <= xnumber + 1; i++) {
            for (int j = 1; j <= ynumber + 1; j++) {
                bedlevels[m][i][j] = 0.0;
            }
        }
    }
    for (int i = 0; i <= xnumber + 1; i++) {
        for (int j = 0; j <= ynumber + 1; j++) {
            zc[i][j][0] = zc[i][j][1];
            const int inner_i = std::clamp(i, 1, xnumber);
            const int inner_j = std::clamp(j, 1, ynumber);
            bedlevels[0][i][j] = zc[inner_i][inner_j][1];
        }
    }
    for (int i = 1; i <= xnumber; i++) {
        for (int j = 1; j <= ynumber; j++) {
            double fixedbed = zc[i][j][1] - 10000.0;
            if (fixedbedsource == 41) {
                fixedbed = zc[i][j][1] - erodibledepth;
            } else if (fixedbedsource == 42) {
                fixedbed = fixedbedlevel;
            }
            bedlevels[3][i][j] = fixedbed;
        }
    }
}

// koomin: fixed-bed levels of single points (x and y are read and not used).
void read_fixed_bed() {
    FILE* koomin = open_text("koomin");
    if (koomin == nullptr) {
        return;
    }
    const long maxlines = gridline_records();
    int lines = 0;
    for (long line = 0; line < maxlines; line++) {
        GridLineRecord record;
        if (!read_gridline({koomin, "koomin"}, 1, record)) {
            break;
        }
        lines++;
        refuse_off_grid("koomin", record);
        bedlevels[3][record.i][record.j] = record.level[0];
    }
    std::fclose(koomin);
    if (lines < 3) {
        boogie_printf("Error in reading koomin file: only %d points are read\n"
                      "The most common cause of this error is that more than 2 integers and 3 "
                      "floats\n"
                      "on each line are used in the koomin file\n\n",
                      lines);
        noruk_exit(ExitStatus::project_data);
    }
    spread_fixed_bed();
}

} // namespace

long gridline_records() {
    return 5L * xnumber * ynumber;
}

void refuse_grid_value(const GridLineFile& file, const std::string& text) {
    refuse_read_value(file.stream, file.name, text, ExitStatus::project_data);
}

namespace {
// A refused number: kept for a caller that asked for the cause, else the process ends.
// The line named is the stream's, or the given one.
bool refuse_or_keep(const GridLineFile& file, const std::string& text, const char* rule,
                    std::string* refusal, int at = 0) {
    const int line = at > 0 ? at : text_line(file.stream);
    if (refusal == nullptr) {
        set_statustext("Error in reading %s file", file.name);
        boogie_printf("Error in reading %s file\n", file.name);
        refuse_file_rule(file.name, line, text, rule, ExitStatus::project_data);
    }
    *refusal = file_rule_text(file.name, line, text, rule);
    return false;
}

// The next word of the stream, white space skipped; empty at the end of the file. The white
// space behind it stays unread, so that the line of the stream is the word's own.
std::string next_word(FILE* stream, bool& newline) {
    peek_after_space(stream, newline);
    std::string word;
    int c = 0;
    while ((c = std::fgetc(stream)) != EOF && !std::isspace(c)) {
        word += static_cast<char>(c);
    }
    if (c != EOF) {
        std::ungetc(c, stream);
    }
    return word;
}

bool starts_like_number(int c) {
    return c != EOF && (std::isdigit(c) != 0 || c == '-' || c == '+' || c == '.');
}

constexpr const char* NOT_INDEX = "is not a grid-line index (a whole number)";
constexpr const char* NOT_STORED = "cannot be stored (not finite, or beyond its range)";
} // namespace

// Every number of a record is read as a whole word: "0,5" or "1O2.72" is no number, never the
// "0" or "1" in front of it with the rest left for the next record (a bed of 0 m, or 1 m, where
// the survey said 0.5 or 102.72, taken without a word when it stood on the last line). A record
// stands on one line: one cut short would take its last numbers from the next line and put
// every later record out of step, and a number behind it (a six-number line under a
// five-number K 2) would be read as the next record's index. A line that does not start like
// a number ends the records, as a line of text after the grid does.
bool read_gridline(const GridLineFile& file, int levels, GridLineRecord& record,
                   std::string* refusal) {
    bool newline = false;
    if (!starts_like_number(peek_after_space(file.stream, newline))) {
        return false;
    }
    const int recordline = text_line(file.stream);
    const int numbers = 4 + levels;
    double value[6] = {0.0, 0.0, 0.0, 0.0, 0.0, 0.0};
    std::string first;
    for (int n = 0; n < numbers; n++) {
        const std::string word = next_word(file.stream, newline);
        if (word.empty()) {
            // The file ends inside the record (a copy broken off, a last line typed short):
            // dropped, it would leave its point where the grid had it without a word.
            return refuse_or_keep(file, "(the end of the file)",
                                  ("stands where the record (" + first + " ...) needs number " +
                                   std::to_string(n + 1) + " of its " + std::to_string(numbers) +
                                   ": the last record is cut short")
                                      .c_str(),
                                  refusal, recordline);
        }
        if (n == 0) {
            first = word;
        } else if (newline) {
            return refuse_or_keep(file, word,
                                  ("is read on the line after its record, which ends after " +
                                   std::to_string(n) + " of its " + std::to_string(numbers) +
                                   " numbers (" + first + " ...): a record cut short")
                                      .c_str(),
                                  refusal);
        }
        const std::string fault = number_word_fault(word);
        if (!fault.empty()) {
            return refuse_or_keep(file, word, fault.c_str(), refusal);
        }
        value[n] = std::strtod(word.c_str(), nullptr);
        if (n < 2 && word.find_first_not_of("+-0123456789") != std::string::npos) {
            return refuse_or_keep(file, word, NOT_INDEX, refusal);
        }
        if (n < 2 && std::fabs(value[n]) > 1.0e9) {
            return refuse_or_keep(file, word, NOT_STORED, refusal);
        }
    }
    // Behind the record on its line: a comment at most, no further number.
    if (starts_like_number(peek_after_space(file.stream, newline)) && !newline) {
        const std::string word = next_word(file.stream, newline);
        return refuse_or_keep(file, word,
                              ("stands behind the record of " + std::to_string(numbers) +
                               " numbers (" + first +
                               " ...): a value too many (six numbers "
                               "under the five-number K 2?)")
                                  .c_str(),
                              refusal);
    }
    record.i = static_cast<int>(value[0]);
    record.j = static_cast<int>(value[1]);
    record.x = value[2];
    record.y = value[3];
    record.level[0] = value[4];
    record.level[1] = levels == 2 ? value[5] : record.level[1];
    record.line = recordline;
    return true;
}

bool gridline_in_grid(int i, int j) {
    return i >= 1 && i <= xnumber + 1 && j >= 1 && j <= ynumber + 1;
}

std::string gridline_range_fault(const char* name, int line, long i, long j, int ilast, int jlast,
                                 const std::string& iwhat, const std::string& jwhat) {
    const bool ioff = i < 1 || i > ilast;
    if (!ioff && j >= 1 && j <= jlast) {
        return "";
    }
    const std::string rule = "must lie within 1.." + std::to_string(ioff ? ilast : jlast) +
                             (ioff ? " (i, " + iwhat : " (j, " + jwhat) +
                             "): a point of another grid";
    return file_rule_text(name, line, std::to_string(ioff ? i : j), rule);
}

void readkoordina() {
    FILE* koordina = open_text("koordina");
    if (koordina == nullptr) {
        set_statustext("cannot open file 'koordina' ");
        boogie_printf("Error, cannot open file 'koordina'\n");
        noruk_exit(ExitStatus::project_file);
    }
    // The sizes decide first whether the file can be spread, whatever it holds.
    if (optionD == 1 || optionJ == 1) {
        check_spreadable(koordina);
    }
    int stopline = 0;
    const long accepted = read_points(koordina, stopline);
    report_left_out(stopline);
    apply_column_distributions();
    if (optionD == 1) {
        spread(true, copy_line, mean_line);
    }
    if (optionJ == 1) {
        spread(false, copy_line, mean_line);
    }
    const long necessary = static_cast<long>(xnumber) * ynumber;
    if (optionD != 1 && optionJ != 1 && accepted < necessary) {
        std::fclose(koordina);
        boogie_printf("Error in reading koordina file\n"
                      "Have only read %ld coordinates in koordina file\n"
                      "Necessary coordinates: %ld\n",
                      accepted, necessary);
        noruk_exit(ExitStatus::project_data);
    }
    std::fclose(koordina);

    set_bed_levels();
    read_fixed_bed();

    // Every grid point takes the plan position of its line; a finished grid with lines that
    // are not vertical then replaces what its files hold (the copy stays where they are short).
    for (int i = 1; i <= xnumber; i++) {
        for (int j = 1; j <= ynumber; j++) {
            for (int k = 0; k <= znumber; k++) {
                xc3d[i][j][k] = xc[i][j];
                yc3d[i][j][k] = yc[i][j];
            }
        }
    }
    if (optionX == 1) {
        readxcyc();
    }
}

void write_koordina_points(FILE* out) {
    for (int i = 1; i <= xnumber; i++) {
        for (int j = 1; j <= ynumber; j++) {
            if (koordinaformat == 1) {
                std::fprintf(out, "%d %d %lf %lf %lf\n", i, j, xc[i][j], yc[i][j], laid_bed(i, j));
            } else {
                std::fprintf(out, "%d %d %lf %lf %lf %lf\n", i, j, xc[i][j], yc[i][j],
                             laid_bed(i, j), zc[i][j][znumber]);
            }
        }
    }
}

void writekoordina() {
    AtomicFile koordina(grid_file("koordina.new").c_str());
    if (koordina.is_open()) {
        write_koordina_points(koordina.get());
        if (koordina.commit()) {
            // The surface grid goes with it in free-surface mode 1, in the layout of the
            // results writer.
            if (surface_by_continuity()) {
                writekoosurf();
            }
            return;
        }
    }
    // A grid that could not be saved must not pass unnoticed: the previous koordina.new is
    // kept, and koosurf is not written without it.
    output_failure("cannot open file 'koordina.new' ", errno);
}
