// Start values saved by an earlier run: suspended concentrations per size (conres), the active
// and inactive bed layers of every column (fracres) and water-quality concentrations
// (compres.pre), in the layouts that the sediment results writer produces. Every record
// carries its indices, so the records may stand in any order; what a file does not give keeps
// its value. A record whose indices lie off the arrays is never stored: in the concentration
// files it is skipped with its values, in fracres it ends the reading.
#include "setup/setup.h"

#include "common/arrays.h"
#include "common/control.h"
#include "common/grid.h"
#include "common/log.h"
#include "common/runstate.h"
#include "common/textfile.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// ---- The records of a start-value file ----
// A record stands on one line, as the writer puts it: its indices, then its values. A line
// whose first word is no number is text (the header, a comment). A record is read whole or
// the file is refused: a value that is not a number in full ("0,5", "abc"), not finite or out
// of its range, a record cut short, or one with a value too many (a file of another number of
// sizes or components, whose values would land on the wrong sizes) names the file, the line,
// the value and the rule. Concentrations spread through the transport equations and the bed
// composition through every later bed change: nothing of a bad file may reach them.

// The words of one line.
std::vector<std::string> line_words(const std::string& text) {
    std::vector<std::string> words;
    std::size_t start = 0;
    while (start < text.size()) {
        while (start < text.size() && std::isspace(static_cast<unsigned char>(text[start]))) {
            start++;
        }
        std::size_t end = start;
        while (end < text.size() && !std::isspace(static_cast<unsigned char>(text[end]))) {
            end++;
        }
        if (end > start) {
            words.push_back(text.substr(start, end - start));
        }
        start = end;
    }
    return words;
}

bool starts_record(const std::vector<std::string>& words) {
    if (words.empty()) {
        return false;
    }
    const unsigned char first = static_cast<unsigned char>(words[0][0]);
    return std::isdigit(first) != 0 || first == '-' || first == '+' || first == '.';
}

// The range of the values of a record: the first `first` of them (the layer thickness of
// fracres) within firstlow..FIELD_MAGNITUDE_LIMIT, the rest within low..high.
struct ValueRule {
    int first;
    const char* firstrule;
    double low;
    double high;
    const char* rule;
};

// One record checked: the empty text when it is whole and within its ranges, else the cause.
// indices and values are the counts of the record; the indices are whole numbers.
std::string record_fault(const char* name, int line, const std::vector<std::string>& words,
                         const char* layout, int indices, int values, const ValueRule& range) {
    const int numbers = indices + values;
    const int given = static_cast<int>(words.size());
    double value = 0.0;
    if (given < numbers || (given > numbers && whole_real(words[numbers], value))) {
        const std::string& shown = given < numbers ? words.back() : words[numbers];
        return file_rule_text(name, line, shown,
                              "ends a record of " + std::to_string(given) +
                                  " numbers: the record " + layout + " holds " +
                                  std::to_string(numbers) +
                                  " (a record cut short, or a file of "
                                  "another number of sizes or components)");
    }
    for (int n = 0; n < numbers; n++) {
        const std::string& word = words[static_cast<std::size_t>(n)];
        const std::string fault = number_word_fault(word);
        if (!fault.empty()) {
            return file_rule_text(name, line, word, fault);
        }
    }
    for (int n = 0; n < indices; n++) {
        const std::string& word = words[static_cast<std::size_t>(n)];
        value = std::strtod(word.c_str(), nullptr);
        if (word.find_first_not_of("+-0123456789") != std::string::npos) {
            return file_rule_text(name, line, word, "is not a cell index (a whole number)");
        }
        if (std::fabs(value) > 1.0e9) {
            return file_rule_text(name, line, word,
                                  "cannot be stored (not finite, or beyond its range)");
        }
    }
    for (int n = 0; n < values; n++) {
        const std::string& word = words[static_cast<std::size_t>(indices + n)];
        value = std::strtod(word.c_str(), nullptr);
        const bool thickness = n < range.first;
        if (thickness ? !(value >= 0.0 && value <= FIELD_MAGNITUDE_LIMIT)
                      : !(value >= range.low && value <= range.high)) {
            return file_rule_text(name, line, word, thickness ? range.firstrule : range.rule);
        }
    }
    return "";
}

// Reads the records of file name through store(line, words), each after record_fault has
// passed it. The first fault, or the empty text; false in opened when there is no such file.
template <class Store>
std::string read_start_records(const char* name, const char* layout, int indices, int values,
                               const ValueRule& range, bool& opened, Store store) {
    FILE* file = open_text(name);
    opened = file != nullptr;
    if (file == nullptr) {
        return "";
    }
    std::string text;
    int line = 0;
    int c = 0;
    do {
        text.clear();
        while ((c = std::fgetc(file)) != EOF && c != '\n') {
            text += static_cast<char>(c);
        }
        line++;
        const std::vector<std::string> words = line_words(text);
        if (!starts_record(words)) {
            continue;
        }
        std::string fault = record_fault(name, line, words, layout, indices, values, range);
        if (fault.empty() && !store(line, words)) {
            break;
        }
        if (!fault.empty()) {
            std::fclose(file);
            return fault;
        }
    } while (c != EOF);
    std::fclose(file);
    return "";
}

int index_of(const std::string& word) {
    return static_cast<int>(std::strtol(word.c_str(), nullptr, 10));
}

bool cell_on_grid(int i, int j, int k) {
    return i >= 0 && i <= xnumber + 1 && j >= 0 && j <= ynumber + 1 && k >= 0 && k <= znumber + 1;
}

// A volume fraction of sediment in the water: no more than the whole volume.
const ValueRule CONCENTRATION = {0, "", -HUGE_VAL, 1.0,
                                 "must not lie above 1 (a volume fraction of sediment)"};
// Water-quality concentrations: of any size that a field may hold.
const ValueRule COMPONENT = {0, "", -FIELD_MAGNITUDE_LIMIT, FIELD_MAGNITUDE_LIMIT,
                             "cannot be stored (beyond its range)"};
// The bed layers: a thickness (m) not below 0, then the fractions of the sizes, 0..1.
const ValueRule LAYER = {1, "must not lie below 0 (the thickness of a bed layer, m)",
                         -FRACTION_SLACK, 1.0 + FRACTION_SLACK,
                         "must lie within 0..1 (the fraction of a size in a bed layer)"};

// Records "i j k" followed by count values into field[0..count-1][i][j][k] (null: nothing),
// at most (X+1)(Y+1)(Z+1) of them; a record off the arrays is skipped with its values. The
// number of records stored through stored.
std::string cell_records(const char* name, const char* layout, double**** field, int count,
                         const ValueRule& range, bool store, bool& opened, long& stored) {
    const long maxrecords = static_cast<long>(xnumber + 1) * (ynumber + 1) * (znumber + 1);
    long records = 0;
    stored = 0;
    return read_start_records(
        name, layout, 3, count, range, opened, [&](int, const std::vector<std::string>& words) {
            const int i = index_of(words[0]);
            const int j = index_of(words[1]);
            const int k = index_of(words[2]);
            if (cell_on_grid(i, j, k)) {
                for (int n = 0; n < count && store && field != nullptr; n++) {
                    field[n][i][j][k] = std::strtod(words[3 + n].c_str(), nullptr);
                }
                stored++;
            }
            return ++records < maxrecords;
        });
}

enum class BedLayers { missing, read, off_grid };

// fracres: one record per column, (X+1)(Y+1) of them; reading ends at a record off the grid.
std::string bed_layers(bool store, BedLayers& outcome) {
    const long records = static_cast<long>(xnumber + 1) * (ynumber + 1);
    long columns = 0;
    long read = 0;
    bool offgrid = false;
    int offi = 0;
    int offj = 0;
    bool opened = false;
    const std::string fault =
        read_start_records("fracres", "i j thickness f1..fn thickness f1..fn", 2, 2 * (nsizes + 1),
                           LAYER, opened, [&](int, const std::vector<std::string>& words) {
                               const int i = index_of(words[0]);
                               const int j = index_of(words[1]);
                               read++;
                               if (i < 0 || i > xnumber + 1 || j < 0 || j > ynumber + 1) {
                                   offgrid = true;
                                   offi = i;
                                   offj = j;
                                   return false;
                               }
                               int w = 2;
                               for (double*** layer : {BSedDistrib, InactiveDistrib}) {
                                   for (int n = 0; n <= nsizes; n++, w++) {
                                       if (store && layer != nullptr) {
                                           layer[n][i][j] = std::strtod(
                                               words[static_cast<std::size_t>(w)].c_str(), nullptr);
                                       }
                                   }
                               }
                               columns++;
                               return read < records;
                           });
    if (!fault.empty() || !store) {
        outcome = opened ? BedLayers::read : BedLayers::missing;
        return fault;
    }
    if (!opened) {
        set_statustext("cannot open file 'fracres' ");
        outcome = BedLayers::missing;
        return "";
    }
    if (offgrid) {
        boogie_printf("Have read %ld columns from file 'fracres', then column (%d, %d) lies "
                      "off the grid: reading stopped there\n",
                      columns, offi, offj);
        outcome = BedLayers::off_grid;
        return "";
    }
    // The bed-change loops trust these layers only when every column was given.
    if (columns == records) {
        fracresread = 1;
    }
    boogie_printf("Have read %ld of the %ld columns from file 'fracres'\n", columns, records);
    outcome = BedLayers::read;
    return "";
}

const char* const CONRES_LAYOUT = "i j k c0..cn (the sum, then each size)";
const char* const COMPRES_LAYOUT = "i j k c1..cm (each water-quality component)";

// The three files read through, storing when store is set; the result of readconres through
// result. The first fault, or the empty text.
std::string start_files(bool store, int& result) {
    bool opened = false;
    long cells = 0;
    std::string fault = cell_records("conres", CONRES_LAYOUT, conc, nsizes + 1, CONCENTRATION,
                                     store, opened, cells);
    if (!fault.empty()) {
        return fault;
    }
    result = 0;
    if (store && !opened) {
        set_statustext("have not used 'conres ' file ");
    } else if (store) {
        boogie_printf("Have read %ld cells from file 'conres'\n", cells);
    }
    result |= opened ? CONRES_READ : 0;
    BedLayers layers = BedLayers::missing;
    fault = bed_layers(store, layers);
    if (!fault.empty()) {
        return fault;
    }
    if (layers == BedLayers::off_grid) {
        result = FRACRES_OFF_GRID;
        return "";
    }
    result |= layers == BedLayers::read ? FRACRES_READ : 0;
    fault = cell_records("compres.pre", COMPRES_LAYOUT, nwq > 0 ? wqconc : nullptr, nwq, COMPONENT,
                         store, opened, cells);
    if (!fault.empty()) {
        return fault;
    }
    if (store && !opened) {
        set_statustext("have not used 'compres.pre ' file ");
    } else if (store) {
        boogie_printf("Have read %ld cells from file 'compres.pre'\n", cells);
    }
    result |= opened ? COMPRES_READ : 0;
    return "";
}

} // namespace

std::string start_files_fault() {
    int result = 0;
    return start_files(false, result);
}

// Every file is checked whole before a value is stored: a refused file leaves the fields as
// they were, and the cause (the last line of the log) reaches standard error.
int readconres() {
    const std::string fault = start_files_fault();
    if (!fault.empty()) {
        set_statustext("Error in reading %s file", fault.substr(0, fault.find(',')).c_str());
        boogie_printf("Error in reading the start values of an earlier run\n%s\n", fault.c_str());
        noruk_exit(ExitStatus::file_value);
    }
    int result = 0;
    start_files(true, result);
    return result;
}
