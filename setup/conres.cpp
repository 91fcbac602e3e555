// Start values saved by an earlier run: suspended concentrations per size (conres), the active
// and inactive bed layers of every column (fracres) and water-quality concentrations
// (compres.pre), in the layouts that the sediment results writer produces. Every record
// carries its indices, so the records may stand in any order; what a file does not give keeps
// its value. The writer saves the cells i = 1..X+1, j = 1..Y+1 (and k = 2..Z) of its grid: a
// record beyond them is of another grid, whose records would land on other cells of this one
// (a cell of the larger grid's section 8 on a bank cell of this one), and refuses the file.
#include "setup/setup.h"

#include "common/arrays.h"
#include "common/control.h"
#include "common/grid.h"
#include "common/log.h"
#include "common/runstate.h"
#include "common/textfile.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <tuple>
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

// The cells that a start-value file of this grid holds: the range of each index of its
// records (i, j, then k for the concentration files), as its writer saves them.
struct IndexRange {
    const char* name;
    int low;
    int high;
    const char* what;
};
std::vector<IndexRange> saved_cells(int indices) {
    std::vector<IndexRange> ranges = {{"i", 1, xnumber + 1, "cross-sections"},
                                      {"j", 1, ynumber + 1, "points across"}};
    if (indices == 3) {
        ranges.push_back({"k", 2, znumber, "cell levels"});
    }
    return ranges;
}

// One record checked: the empty text when it is whole and within its ranges, else the cause.
// indices and values are the counts of the record; the indices are whole numbers of the cells
// that a file of this grid holds.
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
        const IndexRange cells = saved_cells(indices)[static_cast<std::size_t>(n)];
        if (value < cells.low || value > cells.high) {
            return file_rule_text(name, line, word,
                                  std::string("must lie within ") + std::to_string(cells.low) +
                                      ".." + std::to_string(cells.high) + " (" + cells.name +
                                      ", the " + cells.what +
                                      " that a file of the grid of G 1 holds): a record of "
                                      "another grid, whose values would land on other cells");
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
        const std::vector<std::string> words = text_words(text);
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

// The cells a file gave, to tell a file of a smaller grid. Its writer saves every cell
// i = 1..a+1, j = 1..b+1, k = 2..c of a grid of a x b x c lines (each at least 4), and every
// column i = 1..a+1, j = 1..b+1 of the bed layers (fracres): a file that holds exactly such a
// box, smaller than the box of this grid, is the file of a smaller grid, whose records all lie
// within this one and would land on other cells (its boundary cells on cells of the flow, its
// surface cells at mid-depth, a bank column of the bed inside the river). A file that gives
// some cells by hand holds no such box from the corner; one of this grid holds this grid's box.
class CellsGiven {
  public:
    // indices: 3 for the cells i j k of the concentration files, 2 for the columns i j of the
    // bed layers.
    explicit CellsGiven(int recordindices)
        : indices(recordindices),
          given(static_cast<std::size_t>(xnumber + 2) * (ynumber + 2) * (znumber + 2), false),
          klast(recordindices == 3 ? 0 : FIRST_CELL) {}

    void add(int line, int i, int j, int k = FIRST_CELL) {
        std::vector<bool>::reference cell = given[slot(i, j, k)];
        cells += cell ? 0 : 1;
        cell = true;
        ilast = std::max(ilast, i);
        jlast = std::max(jlast, j);
        klast = std::max(klast, k);
        // The far corner of a box is the last of its cells in the order i, j, k.
        if (std::make_tuple(i, j, k) >=
            std::make_tuple(cornerindex[0], cornerindex[1], cornerindex[2])) {
            cornerindex[0] = i;
            cornerindex[1] = j;
            cornerindex[2] = k;
            cornerline = line;
        }
    }

    // The fault of a file of a smaller grid, or the empty text.
    std::string smaller_grid(const char* name) const {
        const bool volume = indices == 3;
        const long box = static_cast<long>(ilast) * jlast * (klast - FIRST_CELL + 1);
        const bool smaller = ilast < xnumber + 1 || jlast < ynumber + 1 || klast < lastlevel();
        if (!smaller || ilast < 5 || jlast < 5 || (volume && klast < 4) || cells != box ||
            !given[slot(1, 1, FIRST_CELL)]) {
            return "";
        }
        // The index that falls short, as the record of the far corner gives it.
        const int shortindex = ilast < xnumber + 1 ? 0 : jlast < ynumber + 1 ? 1 : 2;
        const char* const names[] = {"i", "j", "k"};
        const int gridlast[] = {xnumber + 1, ynumber + 1, znumber};
        char text[600];
        if (volume) {
            std::snprintf(text, sizeof text,
                          "%s holds every cell of a grid of %d x %d x %d lines (i 1..%d, j 1..%d, "
                          "k 2..%d, as its writer saves them), the control file %d x %d x %d "
                          "(G 1): a file of another grid, whose values would land on other cells",
                          name, ilast - 1, jlast - 1, klast, ilast, jlast, klast, xnumber, ynumber,
                          znumber);
        } else {
            std::snprintf(text, sizeof text,
                          "%s holds every column of a grid of %d x %d lines (i 1..%d, j 1..%d, as "
                          "its writer saves them), the control file %d x %d (G 1): a file of "
                          "another grid, whose bed layers would land on other columns",
                          name, ilast - 1, jlast - 1, ilast, jlast, xnumber, ynumber);
        }
        return std::string(text) + " (" +
               file_rule_text(name, cornerline, std::to_string(cornerindex[shortindex]),
                              std::string("is the last ") + names[shortindex] +
                                  " of its records, where a file of this grid runs to " +
                                  std::to_string(gridlast[shortindex])) +
               ")";
    }

  private:
    // The level of the columns of the bed layers, which have none.
    static constexpr int FIRST_CELL = 2;

    int indices;
    std::vector<bool> given;
    long cells = 0;
    int ilast = 0;
    int jlast = 0;
    int klast = 0;
    int cornerindex[3] = {0, 0, 0};
    int cornerline = 0;

    std::size_t slot(int i, int j, int k) const {
        return (static_cast<std::size_t>(i) * (ynumber + 2) + j) * (znumber + 2) + k;
    }
    int lastlevel() const { return indices == 3 ? znumber : FIRST_CELL; }
};

// A start file that is there but holds no record: its presence selects a start from an
// earlier run, and run on it would start from nothing the file gives without a word (an empty
// file left by a copy broken off, or a disk that filled while it was written).
std::string empty_start_file(const char* name, const char* layout) {
    return empty_file_text(name, layout, "start file", "start afresh");
}

// Records "i j k" followed by count values into field[0..count-1][i][j][k] (null: nothing).
// The number of records stored through stored.
std::string cell_records(const char* name, const char* layout, double**** field, int count,
                         const ValueRule& range, bool store, bool& opened, long& stored) {
    stored = 0;
    CellsGiven cells(3);
    const std::string fault =
        read_start_records(name, layout, 3, count, range, opened,
                           [&](int line, const std::vector<std::string>& words) {
                               const int i = index_of(words[0]);
                               const int j = index_of(words[1]);
                               const int k = index_of(words[2]);
                               for (int n = 0; n < count && store && field != nullptr; n++) {
                                   field[n][i][j][k] = std::strtod(words[3 + n].c_str(), nullptr);
                               }
                               cells.add(line, i, j, k);
                               stored++;
                               return true;
                           });
    if (fault.empty() && opened && stored == 0) {
        return empty_start_file(name, layout);
    }
    return fault.empty() ? cells.smaller_grid(name) : fault;
}

enum class BedLayers { missing, read };

// fracres: one record per column, (X+1)(Y+1) of them.
std::string bed_layers(bool store, BedLayers& outcome) {
    const long records = static_cast<long>(xnumber + 1) * (ynumber + 1);
    // The columns given, each counted once however often the file repeats it.
    std::vector<bool> given(static_cast<std::size_t>(records), false);
    long columns = 0;
    CellsGiven box(2);
    bool opened = false;
    std::string fault = read_start_records(
        "fracres", "i j thickness f1..fn thickness f1..fn", 2, 2 * (nsizes + 1), LAYER, opened,
        [&](int line, const std::vector<std::string>& words) {
            const int i = index_of(words[0]);
            const int j = index_of(words[1]);
            int w = 2;
            for (double*** layer : {BSedDistrib, InactiveDistrib}) {
                for (int n = 0; n <= nsizes; n++, w++) {
                    if (store && layer != nullptr) {
                        layer[n][i][j] =
                            std::strtod(words[static_cast<std::size_t>(w)].c_str(), nullptr);
                    }
                }
            }
            const std::size_t column = static_cast<std::size_t>((i - 1) * (ynumber + 1) + (j - 1));
            columns += given[column] ? 0 : 1;
            given[column] = true;
            box.add(line, i, j);
            return true;
        });
    if (fault.empty() && opened && columns == 0) {
        fault = empty_start_file("fracres", "i j thickness f1..fn thickness f1..fn");
    }
    fault = fault.empty() ? box.smaller_grid("fracres") : fault;
    if (!fault.empty() || !store) {
        outcome = opened ? BedLayers::read : BedLayers::missing;
        return fault;
    }
    if (!opened) {
        set_statustext("cannot open file 'fracres' ");
        outcome = BedLayers::missing;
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
        // The cause starts with the file's name: "conres, line 5: ..." or "fracres holds ...".
        set_statustext("Error in reading %s file",
                       fault.substr(0, fault.find_first_of(", ")).c_str());
        boogie_printf("Error in reading the start values of an earlier run\n%s\n", fault.c_str());
        noruk_exit(ExitStatus::file_value);
    }
    int result = 0;
    start_files(true, result);
    return result;
}
