// Time series and monitoring points of a transient run (file timei).
//
// The file is free text in which six capitals start data sets: I, J and M give a row of
// boundary values at a time (discharges, water levels, temperature, inflow concentrations,
// time steps), D the discharges of the inflow and outflow surfaces for the row of the same
// position, O and P a set of monitoring points whose values the flow computation writes to
// timeo. Every other character is skipped, so comments are lower-case text. The calculations
// interpolate linearly in time between the rows that enclose the simulated time.
#include "setup/setup.h"

#include "common/arrays.h"
#include "common/control.h"
#include "common/grid.h"
#include "common/log.h"
#include "common/runstate.h"
#include "common/textfile.h"
#include "common/timeseries.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <type_traits>

namespace {

// A D row must carry the time of its I, J or M row within this tolerance, s.
constexpr double TIME_MATCH = 1e-4;
// Surfaces whose discharges a D row gives: 1..10.
constexpr int D_SURFACES = 10;
// Largest water-quality concentrations of an M row.
constexpr int M_CONCENTRATIONS = 20;
// Open-ended monitoring sets (O) apply until this time, s.
constexpr double OPEN_END = 1e20;

// Error codes of the file, as the log and the status text report them.
enum TimeiError {
    MONITOR_HEADER = 1,
    MONITOR_NEGATIVE_TIME = 2,
    MONITOR_TIME_ORDER = 3,
    POINT_CELL = 4,
    POINT_LETTER = 5,
    POINT_SIZE = 6,
    MONITOR_SETS_FULL = 7,
    ROW_NUMBERS = 8,
    ROW_TIME_ORDER = 9,
    ROW_CONCENTRATIONS = 10,
    ROWS_FULL = 11,
    ROW_F52_OR_STEP = 12,
    ROW_EXTRA1 = 13,
    ROW_TEMPERATURE_OR_EXTRA2 = 14,
    POINT_COMPONENT = 17,
    VALUE_TOO_MANY = 18,
};

const char* error_line(int code) {
    switch (code) {
    case MONITOR_NEGATIVE_TIME:
        return "Negative time on O data set\n";
    case MONITOR_TIME_ORDER:
        return "Time on O data set lower than the time on the previous data set\n";
    case POINT_CELL:
        return "Invalid cell index\n";
    case POINT_LETTER:
        return "Invalid index letter\n";
    case POINT_SIZE:
        return "Invalid sediment size index\n";
    case ROW_NUMBERS:
        return "Too few numbers on I data set, negative time\n";
    case ROW_TIME_ORDER:
        return "Time on I data set lower than the time on the previous data set\n";
    case ROW_CONCENTRATIONS:
        return "Could not read sufficient inflow concentrations on I data set\n";
    case ROWS_FULL:
        return "More than 200 I data sets\n";
    case POINT_COMPONENT:
        return "Error in reading water quality data O/q data set\n";
    case VALUE_TOO_MANY:
        return "A number too many behind a data set\n";
    default:
        return "";
    }
}

// Water-quality record types whose value feeds the first extra column of I and M rows.
bool extra_type(int type) {
    static const int types[] = {42, 132, 151, 152, 161, 162, 272, 281, 282, 6100};
    return std::find(std::begin(types), std::end(types), type) != std::end(types);
}

class TimeiReader {
  public:
    explicit TimeiReader(FILE* stream) : file(stream) {
        for (int r = 0; r < WqdataNo; r++) {
            extra1 = extra1 || extra_type(Wqdata[r].type);
            extra2 = extra2 || Wqdata[r].type == 1060;
        }
        // Without the tables (a steady run) no row can be stored.
        rows = timeitime != nullptr ? timeirows : 0;
    }

    // Reads the whole file, however long its comments; the error code, 0 when none.
    int read() {
        int c = 0;
        while (code == 0 && (c = std::fgetc(file)) != EOF) {
            if (c != 0 && std::strchr("DIJMOP", c) != nullptr) {
                line = text_line(file); // where the data set starts, for the error message
                // A record letter followed by a letter is, as a rule, the capital of a word of
                // a comment ("Inflow ..."): the error message says so.
                const int next = std::fgetc(file);
                if (next != EOF) {
                    std::ungetc(next, file);
                }
                wordcapital = next != EOF && std::isalpha(next) ? c : 0;
            }
            switch (c) {
            case 'I':
                read_row(false);
                break;
            case 'J':
                read_row(true);
                break;
            case 'M':
                read_quality_row();
                break;
            case 'D':
                read_surface_row();
                break;
            case 'O':
                read_monitor_set(false);
                break;
            case 'P':
                read_monitor_set(true);
                break;
            default:
                break;
            }
        }
        return code;
    }

    int error_position() const { return line; }
    // The record letter of the failing record when it is the capital of a word, else 0.
    char word_capital() const { return static_cast<char>(wordcapital); }

    // A number that no time series may hold (not finite, or of no physical size), as the file
    // has it, and its line; empty when none was met.
    const std::string& refused_value() const { return refusedtext; }
    const char* refused_rule() const { return refusedrule.c_str(); }
    int refused_line() const { return refusedline; }

  private:
    FILE* file;
    int code = 0;
    int line = 0;
    int wordcapital = 0;
    int drows = 0; // D data sets read
    int rows = 0;  // rows the tables hold
    bool extra1 = false;
    bool extra2 = false;
    std::string refusedtext;
    std::string refusedrule;
    int refusedline = 0;

    // A number that cannot be stored counts as missing, so the data set fails with the code of
    // its position; the value is kept for the log.
    void refuse(const std::string& text, const std::string& rule, int at = 0) {
        if (refusedtext.empty()) {
            refusedtext = text;
            refusedrule = rule;
            refusedline = at > 0 ? at : text_line(file);
        }
    }

    // No number stands where the data set needs one: every such place ends the reading with
    // the data set's error, and the word found there (a word, the rest of a number cut by a
    // decimal comma, or the letter of the next row when this one was cut short) is kept for
    // the log, so that the user sees what stands in the file.
    // A data set whose line ends before its numbers do is cut short on that line: the word
    // that the search for the number met on a later line (the letter of the next row, its
    // first number) belongs to that line, and the line named is the one that was cut. The
    // search starts again where the number was looked for (start): the scan may have taken
    // the white space, the line end and the first letters of a word ("I" of the next row, as
    // the start of "inf").
    void missing_number(long start) {
        if (start >= 0) {
            std::fseek(file, start, SEEK_SET);
        }
        const int cutline = text_line(file);
        int c = 0;
        bool lineended = false;
        while ((c = std::fgetc(file)) != EOF && std::isspace(c)) {
            lineended = lineended || c == '\n';
        }
        std::string word;
        while (c != EOF && !std::isspace(c) && word.size() < 40) {
            word += static_cast<char>(c);
            c = std::fgetc(file);
        }
        if (c != EOF) {
            std::ungetc(c, file);
        }
        if (word.empty()) {
            refuse("(the end of the file)",
                   "stands where the data set needs a number: the data set is cut short", cutline);
        } else if (lineended) {
            refuse("(the end of the line)",
                   "stands where the data set needs a number: the data set is cut short (the "
                   "next line begins with " +
                       word + ")",
                   cutline);
        } else {
            refuse(word,
                   "stands where the data set needs a number (a word, or a data set cut short)");
        }
    }

    template <class Number>
    bool scanned(NumberRead (*scan)(FILE*, Number&, std::string*), Number& value) {
        std::string text;
        const long start = std::ftell(file);
        NumberRead result = scan(file, value, &text);
        if (result == NumberRead::refused) {
            // A real where a whole number stands (a cell index of "3.5") is a number in full,
            // but not one this place can take.
            const bool whole = std::is_integral_v<Number>;
            const bool fraction = text.find_first_not_of("+-0123456789") != std::string::npos;
            refuse(text, whole && fraction && number_word_fault(text).empty()
                             ? "is not a whole number"
                             : refused_number_rule(text));
        } else if (result == NumberRead::missing) {
            missing_number(start);
        }
        return result == NumberRead::value;
    }
    bool number(double& value) { return scanned(scan_field_value, value); }
    bool integer(int& value) { return scanned(scan_int, value); }
    // An inflow concentration or load: a negative one would carry matter out of the reach
    // through its inflow, and the budgets would not close.
    bool concentration(double& value) {
        std::string text;
        const long start = std::ftell(file);
        const NumberRead result = scan_field_value(file, value, &text);
        if (result == NumberRead::value && value < 0.0) {
            char shown[32];
            std::snprintf(shown, sizeof shown, "%g", value);
            refuse(shown, "must not lie below 0 (inflow concentration)");
            return false;
        }
        if (result == NumberRead::refused) {
            refuse(text, refused_number_rule(text));
        } else if (result == NumberRead::missing) {
            missing_number(start);
        }
        return result == NumberRead::value;
    }

    // Behind the numbers of a data set, on the line where they end: a comment at most. A
    // further number is a value too many, which the data set would leave for the skipped text
    // (a concentration of a size or component that the control file does not have, or a
    // column the user took for another): refused with its line. False then.
    bool line_ends() {
        int c = 0;
        while ((c = std::fgetc(file)) != EOF && c != '\n' && std::isspace(c)) {
        }
        if (c == EOF) {
            return true;
        }
        std::ungetc(c, file);
        if (!std::isdigit(c) && c != '-' && c != '+' && c != '.') {
            return true;
        }
        std::string word;
        while ((c = std::fgetc(file)) != EOF && !std::isspace(c) && word.size() < 40) {
            word += static_cast<char>(c);
        }
        if (c != EOF) {
            std::ungetc(c, file);
        }
        refuse(word, "stands behind the numbers of the data set on its line: a value too many "
                     "(one data set to a line; the numbers a data set takes follow from F 37, "
                     "F 49, F 50, F 52 and the Q records of control)");
        code = VALUE_TOO_MANY;
        return false;
    }

    bool transient_f52() const { return run_is_transient() && F52a > 1e-10; }

    // Time of a new row: not negative and not before the previous row.
    bool row_time(double time) {
        if (time < 0.0) {
            code = ROW_NUMBERS;
            return false;
        }
        if (ntimei > 0 && time < timeitime[ntimei - 1]) {
            code = ROW_TIME_ORDER;
            return false;
        }
        return true;
    }

    // I (t q0 q1 z1 z2 ...) and J (t q0 q1 z1 z2 dt ...) rows.
    void read_row(bool jrow) {
        if (ntimei >= rows) {
            code = ROWS_FULL;
            return;
        }
        const int row = ntimei;
        double lead[6] = {};
        const int leading = jrow ? 6 : 5;
        for (int n = 0; n < leading; n++) {
            if (!number(lead[n])) {
                code = ROW_NUMBERS;
                return;
            }
        }
        if (!row_time(lead[0])) {
            return;
        }
        if (jrow && lead[5] < 0.0) {
            code = ROW_F52_OR_STEP;
            return;
        }
        timeitime[row] = lead[0];
        timeiflow[row][0] = lead[1];
        timeiflow[row][1] = lead[2];
        timeilevel1[row] = lead[3];
        timeilevel2[row] = lead[4];
        if (jrow) {
            timeistep[row] = lead[5];
        }
        if (tempswitch == 1) {
            double temp = 0.0;
            if (!number(temp) || temp < -1.0 || temp > 90.0) {
                code = ROW_TEMPERATURE_OR_EXTRA2;
                return;
            }
            timeitemp[row] = temp;
        }
        // A missing concentration is reported, but the rest of the row is still read.
        if (SedMethod > 0) {
            for (int n = 1; n <= nsizes; n++) {
                double value = 0.0;
                if (!concentration(value)) {
                    code = ROW_CONCENTRATIONS;
                    break;
                }
                timeiconc[row][n] = value;
            }
        }
        if (!jrow) {
            if (transient_f52() && !read_f52(row)) {
                return;
            }
            if (extra1 && !number(timeiextra1[row])) {
                code = ROW_EXTRA1;
                return;
            }
        }
        timeisteps = jrow ? 1 : 0;
        if (code == 0 && line_ends()) {
            series_mark_row(row, jrow ? 'J' : 'I');
            ntimei++;
        }
    }

    bool read_f52(int row) {
        for (int n = 0; n < 3; n++) {
            if (!number(timeif52[row][n])) {
                code = ROW_F52_OR_STEP;
                return false;
            }
        }
        return true;
    }

    // M rows: t dt, then the water-quality inflow concentrations.
    void read_quality_row() {
        if (ntimei >= rows) {
            code = ROWS_FULL;
            return;
        }
        const int row = ntimei;
        double time = 0.0;
        double step = 0.0;
        if (!number(time) || !number(step)) {
            code = ROW_NUMBERS;
            return;
        }
        if (!row_time(time)) {
            return;
        }
        if (step < 0.0) {
            code = ROW_F52_OR_STEP;
            return;
        }
        timeitime[row] = time;
        timeistep[row] = step;
        if (transient_f52() && !read_f52(row)) {
            return;
        }
        const int components = std::min(nwq, M_CONCENTRATIONS);
        for (int n = 0; n < components; n++) {
            double value = 0.0;
            if (!concentration(value)) {
                code = ROW_CONCENTRATIONS;
                break;
            }
            timeiconc[row][n] = value;
        }
        if (extra1 && !number(timeiextra1[row])) {
            code = ROW_EXTRA1;
            return;
        }
        if (extra2 && !number(timeiextra2[row])) {
            code = ROW_TEMPERATURE_OR_EXTRA2;
            return;
        }
        timeisteps = 1;
        if (code == 0 && line_ends()) {
            timeiwqcount += components;
            series_mark_row(row, 'M');
            ntimei++;
        }
    }

    // D rows: the discharges of surfaces 1..10 for the row of the same position. Surfaces
    // beyond the tenth keep the discharge of their G 7 record in every row.
    void read_surface_row() {
        if (drows >= rows) {
            code = ROWS_FULL;
            return;
        }
        const int row = drows;
        double time = 0.0;
        if (!number(time) || std::fabs(time - timeitime[row]) > TIME_MATCH) {
            code = ROW_NUMBERS;
            return;
        }
        for (int n = 1; n <= D_SURFACES; n++) {
            if (!number(timeiflow[row][n])) {
                code = ROW_CONCENTRATIONS;
                return;
            }
        }
        const int surfaces = std::min(IONo, TIMEIFLOW_COLUMNS - 1);
        for (int n = D_SURFACES + 1; n <= surfaces; n++) {
            timeiflow[row][n] = IO[n].Q;
        }
        if (!line_ends()) {
            return;
        }
        drows++;
        if (run_is_transient()) {
            timeisurfaceflows = 1;
        }
    }

    // O (t n) and P (t1 t2 n) sets with their n points.
    void read_monitor_set(bool bounded) {
        if (ntimeo >= MONITOR_SETS) {
            code = MONITOR_SETS_FULL;
            return;
        }
        double start = 0.0;
        double end = OPEN_END;
        int points = 0;
        const bool header = number(start) && (!bounded || number(end)) && integer(points);
        if (!header || points < 0 || points > MONITOR_POINTS || start > end) {
            code = MONITOR_HEADER;
            return;
        }
        if (start < 0.0) {
            code = MONITOR_NEGATIVE_TIME;
            return;
        }
        if (ntimeo > 0 && start < monitorsets[ntimeo - 1].tstart) {
            code = MONITOR_TIME_ORDER;
            return;
        }
        MonitorSet& set = monitorsets[ntimeo];
        set.tstart = start;
        set.tend = end;
        set.npoints = points;
        for (int q = 0; q < points; q++) {
            if (!read_point(set, q)) {
                return;
            }
        }
        ntimeo++;
    }

    bool read_point(MonitorSet& set, int q) {
        char letter = 0;
        int i = 0;
        int j = 0;
        int k = 0;
        if (std::fscanf(file, " %c", &letter) != 1 || !integer(i) || !integer(j) || !integer(k)) {
            code = POINT_CELL;
            return false;
        }
        if (letter == '\0' || std::strchr("pvuwfckedztqQL", letter) == nullptr) {
            code = POINT_LETTER;
            return false;
        }
        if (i < 0 || i > xnumber || j < 0 || j > ynumber || k < 0 || k > znumber) {
            code = POINT_CELL;
            return false;
        }
        int index = 0;
        if (letter == 'c') {
            if (!integer(index) || index < 0 || index > nsizes) {
                code = POINT_SIZE;
                return false;
            }
        } else if (letter == 'q' || letter == 'Q' || letter == 'L') {
            if (!integer(index) || index < 0 || index >= nwq) {
                code = POINT_COMPONENT;
                return false;
            }
        }
        set.letter[q] = letter;
        set.ipos[q] = i;
        set.jpos[q] = j;
        set.kpos[q] = k;
        set.index[q] = index;
        if (!line_ends()) {
            return false;
        }
        std::fscanf(file, " ");
        return true;
    }
};

} // namespace

namespace {
// Why the last reading of timei refused the file, as the log has it; empty when it did not.
std::string refusal;
} // namespace

std::string timei_refusal() {
    return refusal;
}

int readtimei() {
    ntimei = 0;
    ntimeo = 0;
    series_forget_rows();
    refusal.clear();
    FILE* timei = open_text("timei");
    if (timei == nullptr) {
        set_statustext("have not used 'timei' file ");
        // A transient run without its time series runs at the constant discharges and levels
        // of control: the user must hear of it.
        if (run_is_transient()) {
            notice("timei: no file 'timei' beside control: the transient run keeps the "
                   "discharges and levels of control for all its time");
        }
        return 0;
    }
    TimeiReader reader(timei);
    const int code = reader.read();
    std::fclose(timei);
    if (code == 0) {
        if (run_is_transient() && ntimei == 0) {
            notice("timei: the file holds no row I, J or M: the transient run keeps the "
                   "discharges and levels of control for all its time");
        }
        return 0;
    }
    require_boogie();
    set_statustext("Error in 'timei' file %d", code);
    std::string line = error_line(code);
    if (!line.empty() && line.back() == '\n') {
        line.pop_back();
    }
    refusal = line + " (timei, line " + std::to_string(reader.error_position()) + ")";
    boogie_printf("Error in timei file: \n%s  (timei, line %d)\n", error_line(code),
                  reader.error_position());
    if (reader.word_capital() != 0) {
        notice("timei, line %d: the record starts at the capital %c of a word; a capital letter "
               "D, I, J, M, O or P in a comment starts a record: write comments in lower case",
               reader.error_position(), reader.word_capital());
    }
    if (!reader.refused_value().empty()) {
        boogie_printf("timei, line %d: value %s %s\n", reader.refused_line(),
                      reader.refused_value().c_str(), reader.refused_rule());
        refusal += "; timei, line " + std::to_string(reader.refused_line()) + ": value " +
                   reader.refused_value() + " " + reader.refused_rule();
    }
    return code;
}
