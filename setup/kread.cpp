// kread: reads the project's control file into the control parameters.
//
// Pass 1 takes the file one character at a time; a key capital starts its data set, which
// reads its values with formatted reads, tests and stores them or ends the process. Every
// other character is free text, so comments are written in lower case. After the first pass
// the values that need the whole file are tested and derived, the field arrays are allocated,
// and pass 2 reads the data sets that fill allocated arrays (B, W 5). Last, the grid is read.
#include "setup/setup.h"

#include "common/arrays.h"
#include "common/control.h"
#include "common/grid.h"
#include "common/log.h"
#include "common/runstate.h"
#include "common/textfile.h"
#include "setup/controlfile.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <omp.h>
#include <string>
#include <vector>

FILE* controlfile = nullptr;
void (*kread_before_second_pass)() = nullptr;

namespace {
// Offset of the key letter of the data set being read, or -1 between data sets.
long datasetstart = -1;

// True when the data set being read starts inside the text of its line: its key letter is
// glued to the character before it, or lower-case text stands before it on the line. Such a
// key is, as a rule, the capital of a word in a comment ("Manning-Strickler", "Solve ...").
bool starts_inside_text() {
    if (controlfile == nullptr || datasetstart <= 0) {
        return false;
    }
    const long from = std::max(0L, datasetstart - 1024);
    if (std::fseek(controlfile, from, SEEK_SET) != 0) {
        return false;
    }
    std::string before(static_cast<std::size_t>(datasetstart - from), '\0');
    before.resize(std::fread(before.data(), 1, before.size(), controlfile));
    const std::size_t newline = before.rfind('\n');
    const std::string line = newline == std::string::npos ? before : before.substr(newline + 1);
    if (line.empty()) {
        return false;
    }
    if (!std::isspace(static_cast<unsigned char>(line.back()))) {
        return true;
    }
    return std::any_of(line.begin(), line.end(),
                       [](char c) { return std::islower(static_cast<unsigned char>(c)); });
}

// The message stands as the program has always written it; the position in the control file
// follows on a line of its own, so a user finds the offending data set at once, and a data set
// that a comment started by its capital says so.
// A real that is not finite, read in the data set being read: the data set's own range tests
// refuse it with their messages; one that passes them is refused once the data set is read.
std::string nonfinitetext;
int nonfiniteline = 0;

[[noreturn]] void control_error_at(int line, ExitStatus status, std::string text) {
    // A range test that refused a value that is not finite names the data set, not the value:
    // the value follows, so that the user sees what stands in the file.
    if (!nonfinitetext.empty() && text.find(nonfinitetext) == std::string::npos) {
        if (text.empty() || text.back() != '\n') {
            text += '\n';
        }
        text += "  value " + nonfinitetext + " is not finite\n";
    }
    if (line > 0) {
        if (text.empty() || text.back() != '\n') {
            text += '\n';
        }
        text += "  (control, line " + std::to_string(line) + ")\n";
        if (starts_inside_text()) {
            text += "  (this data set starts inside the text of its line: a capital letter in a "
                    "comment starts a data set; write comments in lower case)\n";
        }
    }
    boogie_printf("%s", text.c_str());
    noruk_exit(status);
}
} // namespace

void control_error(ExitStatus status, const char* format, ...) {
    char message[1024];
    va_list args;
    va_start(args, format);
    std::vsnprintf(message, sizeof message, format, args);
    va_end(args);
    control_error_at(controlfile != nullptr ? text_line(controlfile) : 0, status, message);
}

namespace {
// The data set being read: its key letter and number (-1 for the keys without number).
char datasetkey = ' ';
int datasetnumber = -1;

// The message with which the data set being read refuses its values.
std::string dataset_message() {
    char message[96];
    if (datasetkey == 'F') {
        return F_message(datasetnumber);
    }
    if (datasetkey == 'G' && datasetnumber == 9) {
        return "Error for G 9 in control";
    }
    if (datasetkey == 'G' && datasetnumber == 24) {
        return "Error in G 24 data set \n";
    }
    if (datasetnumber >= 0) {
        std::snprintf(message, sizeof message, "Input error for %c %d in control", datasetkey,
                      datasetnumber);
    } else {
        std::snprintf(message, sizeof message, "Input error for %c in control", datasetkey);
    }
    return message;
}

// Values of the data set being read that stand in the file (a real refused as not finite
// counts: it stands there).
int datasetvalues = 0;

// Line of the key letter of the data set being read (the line where the reader stands when
// the key is not known).
int dataset_line() {
    if (controlfile == nullptr) {
        return 0;
    }
    const long position = std::ftell(controlfile);
    if (datasetstart < 0 || std::fseek(controlfile, datasetstart, SEEK_SET) != 0) {
        return text_line(controlfile);
    }
    const int line = text_line(controlfile);
    std::fseek(controlfile, position, SEEK_SET);
    return line;
}

// The data set's message, ending in a line end, followed by the detail lines.
std::string dataset_message_with(const std::string& detail) {
    std::string message = dataset_message();
    if (message.empty() || message.back() != '\n') {
        message += '\n';
    }
    return message + detail;
}

// A number that the data set cannot store, in the given line: the data set's message, then the
// number as the file has it.
[[noreturn]] void refuse_number(int line, const std::string& what, const std::string& text) {
    control_error_at(line, ExitStatus::input,
                     dataset_message_with("  number " + what + ": " + text));
}

// ---- The items of a data set ----
//
// A value is an item: the characters from the first that is not white space up to the next
// white space. A number ends at white space, so an item that begins as a number but runs into
// a character that no number of its kind has ("1,5" with a decimal comma, "40.0.1", "0.5m",
// "2.5" where a whole number stands) is a value that cannot be taken whole: reading the number
// in front of it, as a formatted read would, gives another value than the one written, and the
// rest would be read as the next value or as free text. Such an item is refused. An item that
// does not begin as a number (a word of a comment, the key of the next data set) is no value:
// the data set's values end before it and it is left where it stands.

// Characters of an item kept for a message.
constexpr std::size_t ITEM_TEXT_LENGTH = 40;

// The next item, read ahead: the white space before it is taken, the item itself left for the
// read. Empty at the end of the file.
std::string next_item() {
    skip_space();
    const long start = std::ftell(controlfile);
    std::string item;
    int c = 0;
    while ((c = std::fgetc(controlfile)) != EOF && !std::isspace(c)) {
        item += static_cast<char>(c);
    }
    std::fseek(controlfile, start, SEEK_SET);
    return item;
}

bool digit_at(const std::string& item, std::size_t n) {
    return n < item.size() && std::isdigit(static_cast<unsigned char>(item[n]));
}

// An item that begins as a number: a digit, or a sign or a decimal point before one.
bool begins_as_number(const std::string& item) {
    std::size_t n = (!item.empty() && (item[0] == '+' || item[0] == '-')) ? 1 : 0;
    if (n < item.size() && item[n] == '.') {
        n++;
    }
    return digit_at(item, n);
}

// Length of the whole number at the head of the item: a sign and digits.
std::size_t integer_length(const std::string& item) {
    std::size_t n = (!item.empty() && (item[0] == '+' || item[0] == '-')) ? 1 : 0;
    const std::size_t digits = n;
    while (digit_at(item, n)) {
        n++;
    }
    return n > digits ? n : 0;
}

// Length of the real at the head of the item, as " %lf" reads it ("nan" and "inf" included:
// the data set refuses them as not finite).
std::size_t real_length(const std::string& item) {
    char* end = nullptr;
    std::strtod(item.c_str(), &end);
    return static_cast<std::size_t>(end - item.c_str());
}

// Refuses an item that begins as a number and is not one as a whole.
[[noreturn]] void refuse_broken_item(const std::string& item, std::size_t length, bool whole) {
    const char stop = item[length < item.size() ? length : item.size() - 1];
    std::string what = std::string("runs into '") + stop + "', which ";
    if (whole && real_length(item) == item.size()) {
        what += "this value cannot hold (it is a whole number)";
    } else {
        what += "no number has (a decimal point, and blanks between the values)";
    }
    refuse_number(text_line(controlfile), what, item.substr(0, ITEM_TEXT_LENGTH));
}

// Reads one value with scan, after a look at its item: false, with nothing but white space
// taken, when the item is no number; a number that does not stand whole is refused, and so is
// one that scan refuses (out of its range, or a real that is not finite: refusedtext then holds
// it).
template <class Number>
NumberRead read_item(NumberRead (*scan)(FILE*, Number&, std::string*), bool whole, Number& target,
                     std::string& refusedtext) {
    const std::string item = next_item();
    const std::size_t length = whole ? integer_length(item) : real_length(item);
    if (length == 0 || length < item.size()) {
        if (begins_as_number(item)) {
            refuse_broken_item(item, length, whole);
        }
        return NumberRead::missing; // a word, the next key, or the end of the file
    }
    const long start = std::ftell(controlfile);
    const NumberRead result = scan(controlfile, target, &refusedtext);
    // The scanners take exactly the item's characters; anything else is a number they read
    // otherwise than the item shows.
    if (result == NumberRead::missing ||
        std::ftell(controlfile) != start + static_cast<long>(item.size())) {
        std::fseek(controlfile, start, SEEK_SET);
        refuse_broken_item(item, length, whole);
    }
    datasetvalues++;
    return result;
}

template <class Number>
bool read_whole_value(NumberRead (*scan)(FILE*, Number&, std::string*), Number& target) {
    std::string text;
    switch (read_item(scan, true, target, text)) {
    case NumberRead::value:
        return true;
    case NumberRead::refused:
        refuse_number(text_line(controlfile), "out of range", text);
    case NumberRead::missing:
        break;
    }
    return false;
}
} // namespace

void control_dataset(char key, int number) {
    datasetkey = key;
    datasetnumber = number;
    nonfinitetext.clear();
    datasetvalues = 0;
}

void expect_values(int total) {
    if (datasetvalues >= total) {
        return;
    }
    const std::string name = datasetnumber >= 0
                                 ? std::string(1, datasetkey) + " " + std::to_string(datasetnumber)
                                 : std::string(1, datasetkey);
    control_error_at(dataset_line(), ExitStatus::input,
                     dataset_message_with("  values missing: " + name + " reads " +
                                          std::to_string(total) + " values here, " +
                                          std::to_string(datasetvalues) + " stand before its end"));
}

bool read_int(int& target) {
    return read_whole_value(scan_int, target);
}

bool read_long(long& target) {
    return read_whole_value(scan_long, target);
}

bool read_real(double& target) {
    std::string text;
    switch (read_item(scan_real, false, target, text)) {
    case NumberRead::value:
        return true;
    case NumberRead::refused:
        // Stored as NaN, which lies outside every range, so that the data set's tests refuse
        // it with their own message; control_dataset_done refuses it otherwise.
        target = std::numeric_limits<double>::quiet_NaN();
        if (nonfinitetext.empty()) {
            nonfinitetext = text;
            nonfiniteline = text_line(controlfile);
        }
        return true;
    case NumberRead::missing:
        break;
    }
    return false;
}

void control_dataset_done() {
    if (!nonfinitetext.empty()) {
        refuse_number(nonfiniteline, "not finite", nonfinitetext);
    }
}

void skip_space() {
    int ignored = std::fscanf(controlfile, " ");
    (void)ignored;
}

void control_log(const char* format, ...) {
    char message[1024];
    va_list args;
    va_start(args, format);
    std::vsnprintf(message, sizeof message, format, args);
    va_end(args);
    boogie_printf("%s", message);
}

namespace {

// Reads a data-set number, and with trailingspace the white space behind it. A key whose
// number cannot be read, or whose number is beyond the int range (no data set has it), starts
// nothing: it is taken as free text, never dispatched on an earlier or a wrapped number.
bool read_number(bool trailingspace, int& number) {
    if (scan_int(controlfile, number) != NumberRead::value) {
        return false;
    }
    if (trailingspace) {
        skip_space();
    }
    return true;
}

// Where the data sets kept as read stand in the control text: from the key letter to the end
// of the values (offsets of the stream, which reads "\r\n" as "\n").
struct KeptSpan {
    long start;
    long end;
};
std::vector<KeptSpan> keptspans;

// One data set that starts with its key letter at offset start, with its key and number (-1
// for the keys without) set for the messages of its numbers; a real that is not finite and that
// its own tests let pass is refused at its end. read returns false when the number names no
// data set. A data set that control.new does not write from the parameters is kept as read.
template <class Reader> void read_dataset(char key, int number, long start, Reader read) {
    control_dataset(key, number);
    datasetstart = start;
    const bool known = read();
    control_dataset_done();
    // A number that the key does not know is, as a rule, a typing error in a real data set:
    // its values, read as free text, set nothing, and the user is told so. W 5 is known: the
    // second pass reads it.
    if (!known && !(key == 'W' && number == 5)) {
        notice("Warning: %c %d in control (line %d) is no data set: ignored, and what follows it "
               "is read as free text",
               key, number, dataset_line());
    }
    datasetstart = -1;
    if (known && !writecontrol_writes(key, number)) {
        keptspans.push_back({start, std::ftell(controlfile)});
    }
}

// The texts of the kept spans, appended to keptdatasets: a span's own characters without the
// white space that the reader swallowed behind its values, and, when its values end on their
// line, the rest of that line up to a capital letter (a comment in lower case; a capital could
// start a data set of its own), without closing blanks.
void keep_spans() {
    std::string text;
    std::fseek(controlfile, 0, SEEK_SET);
    char chunk[4096];
    std::size_t got = 0;
    while ((got = std::fread(chunk, 1, sizeof chunk, controlfile)) > 0) {
        text.append(chunk, got);
    }
    auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
    for (const KeptSpan& span : keptspans) {
        const std::size_t start = static_cast<std::size_t>(span.start);
        std::size_t end = std::min(static_cast<std::size_t>(span.end), text.size());
        const bool lineended = text.find('\n', start) < end;
        while (end > start && blank(text[end - 1])) {
            end--;
        }
        std::string dataset = text.substr(start, end - start);
        if (!lineended) {
            std::size_t stop = end;
            while (stop < text.size() && text[stop] != '\n' &&
                   !std::isupper(static_cast<unsigned char>(text[stop]))) {
                stop++;
            }
            while (stop > end && blank(text[stop - 1])) {
                stop--;
            }
            dataset += text.substr(end, stop - end);
        }
        keptdatasets.push_back(dataset);
    }
    keptspans.clear();
}

void first_pass() {
    long taken = 0;
    int c = 0;
    int number = 0;
    while (taken < CONTROL_SCAN_LIMIT && (c = std::fgetc(controlfile)) != EOF) {
        ++taken;
        const long start = std::ftell(controlfile) - 1; // the key letter
        auto plain = [](void (*read)()) {
            return [read] {
                read();
                return true;
            };
        };
        switch (c) {
        case 'F':
            if (read_number(false, number)) {
                read_dataset('F', number, start, [number] { return read_F(number); });
            }
            break;
        case 'G':
            if (read_number(false, number)) {
                read_dataset('G', number, start, [number] { return read_G(number); });
            }
            break;
        case 'K':
            if (read_number(true, number)) {
                read_dataset('K', number, start, [number] { return read_K(number); });
            }
            break;
        case 'P':
            if (read_number(true, number)) {
                read_dataset('P', number, start, [number] { return read_P(number); });
            }
            break;
        case 'W':
            if (read_number(true, number)) {
                read_dataset('W', number, start, [number] { return read_W(number); });
            }
            break;
        case 'H':
            read_dataset('H', -1, start, plain(read_H));
            break;
        case 'I':
            read_dataset('I', -1, start, plain(read_I));
            break;
        case 'L':
            read_dataset('L', -1, start, plain(read_L));
            break;
        case 'N':
            read_dataset('N', -1, start, plain(read_N));
            break;
        case 'Q':
            read_dataset('Q', -1, start, plain(read_Q));
            break;
        case 'S':
            read_dataset('S', -1, start, plain(read_S));
            break;
        case 'T':
            read_dataset('T', -1, start, plain(read_T));
            break;
        default:
            break;
        }
    }
    keep_spans();
}

// Pass 2 acts on B and W 5 only. The characters that pass 1 took as step letters (F 2),
// option letters (F 7) and title (T) are skipped exactly as pass 1 took them, so that their
// capitals never start a data set here.
void second_pass() {
    long taken = 0;
    int c = 0;
    int number = 0;
    while (taken < CONTROL_SCAN_LIMIT && (c = std::fgetc(controlfile)) != EOF) {
        ++taken;
        const long start = std::ftell(controlfile) - 1; // the key letter
        switch (c) {
        case 'F':
            if (read_number(false, number)) {
                if (number == 2) {
                    read_runletters(nullptr);
                } else if (number == 7) {
                    read_runoptions(nullptr);
                }
            }
            break;
        case 'T':
            read_title(nullptr);
            break;
        case 'B':
            read_dataset('B', -1, start, [] {
                read_B();
                return true;
            });
            break;
        case 'W':
            if (read_number(true, number) && number == 5) {
                read_dataset('W', 5, start, [] {
                    read_W5();
                    return true;
                });
            }
            break;
        default:
            break;
        }
    }
    keep_spans();
}

// A control file without G 1 leaves the sizes of the start-up scan; they must still pass the
// test of G 1 before anything is allocated with them.
void check_grid_sizes() {
    if (!grid_sizes_acceptable(xnumber, ynumber, znumber, nsizes)) {
        boogie_printf("Input error for G 1 in control\n"
                      "  (control holds no valid G 1: %d %d %d %d)\n",
                      xnumber, ynumber, znumber, nsizes);
        noruk_exit(ExitStatus::input);
    }
}

// The water level moved by continuity (F 36 1) raises each top cell by its net inflow times the
// time step. A steady run has no time step (1e-20 s), so the surface would never move and
// nothing else would hold the discharge: the flow converges to a wrong one. Such a run is
// refused before anything is computed, with the two settings that do converge a surface.
void check_surface_time_step() {
    if (!surface_by_continuity() || run_is_transient()) {
        return;
    }
    boogie_printf("Error for F 36 in control\n"
                  "  F 36 1 (water level moved by continuity) needs a transient run: give a time "
                  "step with F 33 (above 1e-8 s),\n"
                  "  or use F 36 0 with the periodic surface update of the second value of K 1 "
                  "for a steady run\n");
    noruk_exit(ExitStatus::input);
}

// Every bed composition of the N data sets must be a complete grain-size distribution: its
// fractions of the sizes in use add up to 1, or the bed would gain or lose sediment volume.
void check_bed_compositions() {
    for (int set = 0; set <= bedfracNo; set++) {
        double sum = 0.0;
        for (int size = 1; size <= nsizes; size++) {
            sum += bedfrac[set][size];
        }
        if (std::fabs(sum - 1.0) > 1e-4) {
            boogie_printf("Error, N - data sets : Sum of fractions = %e\n", sum);
            // The usual cause: a size named by N (and S) beyond the count of sizes G 1 gives,
            // whose fraction the sum of the sizes in use leaves out.
            for (int size = nsizes + 1; size < 50; size++) {
                if (bedfrac[set][size] != 0.0) {
                    boogie_printf("  N %d %d gives a fraction of size %d, but G 1 in control "
                                  "gives %d size%s: raise the fourth number of G 1\n",
                                  set, size, size, nsizes, nsizes == 1 ? "" : "s");
                    break;
                }
            }
            noruk_exit(ExitStatus::project_file);
        }
    }
}

// Once S data sets are given, every size in use needs a grain diameter.
void check_diameters() {
    if (diametersread == 0) {
        return;
    }
    for (int size = 1; size <= nsizes; size++) {
        if (diameter[size] < 1e-20) {
            boogie_printf("Error for S data set no. %d\n", size);
            noruk_exit(ExitStatus::degenerate_input);
        }
    }
}

// G 23: columns without a record reach the top level; each record, in file order, gives its
// box of columns its own level.
void apply_column_levels() {
    if (CellvalueNo == 0) {
        return;
    }
    for (int i = 1; i <= xnumber; i++) {
        for (int j = 1; j <= ynumber; j++) {
            levelgrid[i][j] = znumber;
        }
    }
    for (int r = 0; r < CellvalueNo; r++) {
        const CellvalueRecord& box = Cellvalue[r];
        for (int i = box.i1; i <= box.i2; i++) {
            for (int j = box.j1; j <= box.j2; j++) {
                levelgrid[i][j] = box.value;
            }
        }
    }
}

// Every cross-section starts with the Manning-Strickler number of W 1; W 5 in the second pass
// may give single cross-sections their own.
void apply_manning() {
    for (int i = 0; i <= xnumber + 1; i++) {
        manning[i] = manningall;
    }
}

// The last cross-section before the seam cells of each block joint.
void mark_block_joints() {
    for (int i = 0; i <= xnumber; i++) {
        mbsectionflag[i] = 0;
    }
    for (int b = 1; b <= MBNo; b++) {
        mbsectionflag[MBfirst[b]] = 1;
    }
}

// No bed shear stress is known before the first flow computation; -2 marks it as not computed.
void clear_bed_shear() {
    for (int i = 1; i <= xnumber + 1; i++) {
        for (int j = 1; j <= ynumber + 1; j++) {
            bedshear[i][j] = -2.0;
        }
    }
}

void open_control(ExitStatus status) {
    controlfile = open_text("control");
    if (controlfile == nullptr) {
        set_statustext("cannot open file 'control' ");
        if (status == ExitStatus::project_file) {
            boogie_printf("Error, cannot open file 'control'\n");
        }
        noruk_exit(status);
    }
}

void close_control() {
    std::fclose(controlfile);
    controlfile = nullptr;
}

} // namespace

void kread() {
    if (!boogie_truncate()) {
        boogie_open_failure();
    }
    open_control(ExitStatus::project_file);
    set_statustext(" Reading data file    ");
    set_steptext(" In kread         ");
    boogie_printf(" Multi-block version of NORUK \n");
    boogie_printf(" In kread \n\n");

    // Grid sizes keep the start-up scan's values (only sizes that G 1 accepts): data sets before
    // G 1 are tested with them.
    control_defaults();
    clear_calculation_failure();

    first_pass();
    close_control();
    check_grid_sizes();
    check_surface_time_step();

    boogie_printf("In osiio1: IONo = %d\n", IONo);
    boogie_printf("TurbulenceModel = %d\n", TurbulenceModel);
    if (twodim == 1) {
        plotlevel = 0;
    }
    if (NumChunks == 0) {
        omp_set_num_threads(1);
        omp_set_dynamic(0);
    }
    boogie_printf("Number of threads: %d (F 206)\n", NumChunks);
    if (IONo > 0) {
        checkinout();
    }

    if (initial_arrays() != 0) {
        boogie_printf("Could not allocate enough memory");
        noruk_exit(ExitStatus::file_access);
    }
    require_boogie();
    apply_column_levels();
    apply_manning();

    if (IONo < 0) {
        boogie_printf("Input error for G 7 in control\n");
        boogie_printf("Error = %d\n", IONo);
        noruk_exit(ExitStatus::project_data);
    }
    if (artvisc > 1e-20 || artvisc < -1e-20) {
        boogie_printf("Warning: using artificial viscosity of %e\n", artvisc);
    }
    if (accelfactor > 1e-10) {
        boogie_printf("Using accellertated deposition routine\n");
    }
    check_bed_compositions();
    check_diameters();
    mark_block_joints();

    if (kread_before_second_pass != nullptr) {
        kread_before_second_pass();
    }
    open_control(ExitStatus::file_access);
    second_pass();
    close_control();
    clear_bed_shear();

    readkoordina();
    set_statustext_done(" Have read data file    ");
}
