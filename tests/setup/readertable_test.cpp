// Every file a user edits or hands to a run, given a bad record, in noruk-batch on the example
// channel (21 x 7 x 6 grid lines): a value that is not finite, out of its range, letters where
// a number stands, a record cut short, a value too many, a line far longer than any record, a
// missing record, a file of another grid or reach. Each is refused before any computation:
// the status is not 0, standard error names the file, the line and the value, and the results
// of the good run before it stay byte for byte.
#include "common/exitstatus.h"
#include "support/project.h"
#include "support/resultfile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

namespace {

bool holds(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

// The good run every row starts from: three iterations that write result, koosurf and xcyc.
const char* const GOOD = "K 1 3 10000\nF 206 2\nF 2  WM";

std::vector<std::string> words_of(const std::string& line) {
    std::istringstream in(line);
    std::vector<std::string> words;
    for (std::string word; in >> word;) {
        words.push_back(word);
    }
    return words;
}

// The text with line n (from 1) replaced; a line past the end is added.
std::string with_line(const std::string& text, std::size_t n, const std::string& line) {
    std::vector<std::string> lines = lines_of(text);
    lines.resize(std::max(lines.size(), n));
    lines[n - 1] = line;
    std::string out;
    for (const std::string& l : lines) {
        out += l + "\n";
    }
    return out;
}

// The text without line n.
std::string without_line(const std::string& text, std::size_t n) {
    std::vector<std::string> lines = lines_of(text);
    std::string out;
    for (std::size_t m = 0; m < lines.size(); m++) {
        out += m + 1 == n ? "" : lines[m] + "\n";
    }
    return out;
}

// The text with word w (from 0) of line n replaced by word; "" removes the word.
std::string with_word(const std::string& text, std::size_t n, std::size_t w,
                      const std::string& word) {
    std::istringstream in(lines_of(text).at(n - 1));
    std::vector<std::string> words;
    for (std::string x; in >> x;) {
        words.push_back(x);
    }
    words.resize(std::max(words.size(), w + 1));
    words[w] = word;
    std::string line;
    for (const std::string& x : words) {
        line += x.empty() ? "" : (line.empty() ? "" : " ") + x;
    }
    return with_line(text, n, line);
}

// A file of the good project with word w of line n replaced.
std::string spoiled(const char* file, std::size_t n, std::size_t w, const std::string& word) {
    return with_word(read_file(file), n, w, word);
}

const std::string BLANKS(600, ' ');

// koordina of the channel on a grid of x cross-sections of y points (1 m by 0.5 m, the bed
// falling 1 mm a metre), i outermost, as the grid writers put it.
std::string koordina_of(int x, int y) {
    std::string text;
    for (int i = 1; i <= x; i++) {
        for (int j = 1; j <= y; j++) {
            char record[96];
            std::snprintf(record, sizeof record, "%d %d %f %f %f\n", i, j, i - 1.0, 0.5 * (j - 1),
                          0.02 - 0.001 * (i - 1));
            text += record;
        }
    }
    return text;
}

// conres of a grid of x by y lines and z levels with one size, in the writer's layout: cells
// i = 1..x+1, j = 1..y+1, k = 2..z.
std::string conres_of(int x, int y, int z);

// The start values of the sediment files, in the writer's layout, for the channel with one
// size: conres and compres.pre (i j k c...) and fracres (i j thickness f thickness f).
const std::string CONC_HEADER =
    "Concentrations in volume fractions.\n i, j, k, concentration(size):\n\n";
const std::string FRAC_HEADER = "Bed grain fractions(size) + i,j \n \n";
std::string conres(const std::string& record) {
    return CONC_HEADER + "2 2 2 1.0e-04 1.0e-04 \n3 2 2 1.0e-04 1.0e-04 \n" + record + "\n";
}
std::string fracres(const std::string& record) {
    return FRAC_HEADER + "2 2 0.1 1.0 0.5 1.0 \n" + record + "\n";
}
std::string conres_of(int x, int y, int z) {
    std::string text = CONC_HEADER;
    for (int i = 1; i <= x + 1; i++) {
        for (int j = 1; j <= y + 1; j++) {
            for (int k = 2; k <= z; k++) {
                text += std::to_string(i) + " " + std::to_string(j) + " " + std::to_string(k) +
                        " 1.0e-04 1.0e-04 \n";
            }
        }
    }
    return text;
}
// fracres of a grid of x by y lines with one size, in the writer's layout: every column
// i = 1..x+1, j = 1..y+1.
std::string fracres_of(int x, int y) {
    std::string text = FRAC_HEADER;
    for (int i = 1; i <= x + 1; i++) {
        for (int j = 1; j <= y + 1; j++) {
            text += std::to_string(i) + " " + std::to_string(j) + " 0.1 1.0 0.5 1.0 \n";
        }
    }
    return text;
}
// The koosurf of the good run with one record more at its end.
std::string koosurf_with(const std::string& record) {
    return read_file("koosurf") + record + "\n";
}
// The file of the good run with its last record cut after `keep` words, at the very end of
// the file: no line end behind it.
std::string cut_at_the_end(const char* file, std::size_t keep) {
    std::vector<std::string> lines = lines_of(read_file(file));
    std::string out;
    for (std::size_t n = 0; n + 1 < lines.size(); n++) {
        out += lines[n] + "\n";
    }
    const std::vector<std::string> words = words_of(lines.back());
    for (std::size_t w = 0; w < keep && w < words.size(); w++) {
        out += (w == 0 ? "" : " ") + words[w];
    }
    return out;
}

// interpol with n positions inside the channel.
std::string positions(int n) {
    std::string text;
    for (int p = 0; p < n; p++) {
        text += "M 4.0 1.0\n";
    }
    return text;
}
// One block of the bed-change log: cell (3, 3), then the record.
std::string loggfil(const std::string& record) {
    return "T  5.0 seconds\n\na    3    3  0.000000 1.000 \n" + record + "\n\n\n";
}

// The control lines that make each file read.
const char* const SEDIMENT = "S 1 0.0001 0.005\n+B 0 0 0 0 0\nF 2  IWM";
const char* const CONTINUE = "F 2  RWM";
const char* const FINISHED = "F 2  XWM";
const char* const TRANSIENT = "F 33 2.0 5\nK 1 2 10000";
const char* const PROFILES = "F 48 2";
const char* const SERIES = "F 48 19";

struct Row {
    const char* name;
    const char* file;
    const char* changes;   // control lines for the refused run, after GOOD
    std::string (*text)(); // the bad file, made in the directory of the good run
    ExitStatus status;
    int line;          // the line standard error names; 0: the cause lies in no single line
    const char* value; // standard error holds it
};

void PrintTo(const Row& row, std::ostream* out) {
    *out << row.name;
}

const Row ROWS[] = {
    // ---- control ----
    {"ControlNotFinite", "control", "W 1 40.0 nan 1.0", [] { return read_file("control"); },
     ExitStatus::input, 0, "nan"},
    {"ControlDecimalComma", "control", "W 1 40.0 1,5 1.0", [] { return read_file("control"); },
     ExitStatus::input, 0, "1,5"},
    {"ControlRecordCutShort", "control", "W 1 40.0 1.5", [] { return read_file("control"); },
     ExitStatus::input, 0, "W 1"},
    {"ControlOutOfRange", "control", "W 1 500.0 1.5 1.0", [] { return read_file("control"); },
     ExitStatus::input, 0, "W 1"},
    // ---- koordina: i j x y z ----
    {"KoordinaNotFinite", "koordina", "", [] { return spoiled("koordina", 80, 4, "nan"); },
     ExitStatus::project_data, 80, "nan"},
    {"KoordinaWordInLevel", "koordina", "", [] { return spoiled("koordina", 80, 4, "abc"); },
     ExitStatus::project_data, 80, "abc"},
    // On the last line nothing behind it would stop the reading: the 0 in front of the comma
    // would be the bed.
    {"KoordinaDecimalCommaLastLine", "koordina", "",
     [] { return spoiled("koordina", 147, 4, "0,5"); }, ExitStatus::project_data, 147, "0,5"},
    {"KoordinaMistypedLevelLastLine", "koordina", "",
     [] { return spoiled("koordina", 147, 4, "1O2.72"); }, ExitStatus::project_data, 147, "1O2.72"},
    // The record takes its level from the next line, and every later record is out of step.
    {"KoordinaRecordCutShort", "koordina", "", [] { return spoiled("koordina", 80, 4, ""); },
     ExitStatus::project_data, 81, "cut short"},
    // Six numbers under the five-number K 2: the sixth is no index of the next record.
    {"KoordinaValueTooMany", "koordina", "", [] { return spoiled("koordina", 147, 5, "1.5"); },
     ExitStatus::project_data, 147, "1.5"},
    {"KoordinaLongLine", "koordina", "",
     [] { return spoiled("koordina", 80, 3, BLANKS + "0.5 nan"); }, ExitStatus::project_data, 80,
     "nan"},
    // The status of the arrays' set-up, which ended well, is no status of this ending.
    {"KoordinaEmpty", "koordina", "", [] { return std::string(); }, ExitStatus::project_data, 0,
     "Have only read 0 coordinates"},
    {"KoordinaMissingRecord", "koordina", "",
     [] { return without_line(read_file("koordina"), 80); }, ExitStatus::project_data, 0,
     "Have only read 146 coordinates"},
    // The grid of a narrower channel: 21 x 5 points.
    {"KoordinaOfAnotherGrid", "koordina", "",
     [] {
         std::string text;
         for (int i = 1; i <= 21; i++) {
             for (int j = 1; j <= 5; j++) {
                 text += std::to_string(i) + " " + std::to_string(j) + " " + std::to_string(i - 1) +
                         " " + std::to_string(0.5 * (j - 1)) + " 0.01\n";
             }
         }
         return text;
     },
     ExitStatus::project_data, 0, "Necessary coordinates: 147"},
    // A file of a grid one point wider (21 x 8): the first point off the grid stands on line 8;
    // and one a cross-section longer (22 x 7), whose section 22 begins on line 148.
    {"KoordinaWider", "koordina", "", [] { return koordina_of(21, 8); }, ExitStatus::project_data,
     8, "value 8 must lie within 1..7"},
    {"KoordinaLonger", "koordina", "", [] { return koordina_of(22, 7); }, ExitStatus::project_data,
     148, "value 22 must lie within 1..21"},
    // Under F 7 D the file numbers every other cross-section as a grid of its own (1..11): a
    // file that keeps the indices of the full grid is refused at its first section beyond.
    {"KoordinaFullIndicesUnderF7D", "koordina", "F 7 D",
     [] {
         std::string text;
         for (const std::string& line : lines_of(read_file("koordina"))) {
             if (std::atoi(line.c_str()) % 2 == 1) {
                 text += line + "\n";
             }
         }
         return text;
     },
     ExitStatus::project_data, 43, "value 13 must lie within 1..11"},
    // A point given twice cannot stand in for the one that is missing.
    {"KoordinaPointTwiceOneMissing", "koordina", "",
     [] { return with_line(read_file("koordina"), 80, lines_of(read_file("koordina"))[78]); },
     ExitStatus::project_data, 0, "Have only read 146 coordinates"},
    // ---- koomin: i j x y fixed-bed level ----
    {"KoominNotFinite", "koomin", "",
     [] { return std::string("1 1 0 0 -1\n1 2 0 0.5 inf\n1 3 0 1.0 -1\n"); },
     ExitStatus::project_data, 2, "inf"},
    {"KoominDecimalComma", "koomin", "",
     [] { return std::string("1 1 0 0 -1\n1 2 0 0.5 -1\n1 3 0 1.0 -1,5\n"); },
     ExitStatus::project_data, 3, "-1,5"},
    {"KoominOfAnotherGrid", "koomin", "",
     [] { return std::string("1 1 0 0 -1\n1 2 0 0.5 -1\n1 8 0 3.5 -1\n"); },
     ExitStatus::project_data, 3, "value 8 must lie within 1..7"},
    {"KoominTooFewRecords", "koomin", "", [] { return std::string("1 1 0 0 -1\n1 2 0 0.5 -1\n"); },
     ExitStatus::project_data, 0, "koomin file: only 2 points are read"},
    {"KoominLastRecordCutAtTheEnd", "koomin", "",
     [] { return std::string("1 1 0 0 -1\n1 2 0 0.5 -1\n1 3 0 1.0"); },
     ExitStatus::project_data, 3, "value (the end of the file)"},
    // ---- timei: transient series ----
    {"TimeiNotFinite", "timei", TRANSIENT,
     [] { return std::string("I 0 1.5 1.5 1.0 1.0\nI 100 1.5 nan 1.0 1.0\n"); },
     ExitStatus::ended_early, 2, "nan"},
    {"TimeiWord", "timei", TRANSIENT,
     [] { return std::string("I 0 1.5 1.5 1.0 1.0\nI 100 1.5 1.5 abc 1.0\n"); },
     ExitStatus::ended_early, 2, "abc"},
    // A row cut short is named by its own line, before the end of the file and before the
    // next row (whose first word the search for the missing number meets).
    {"TimeiRecordCutShort", "timei", TRANSIENT,
     [] { return std::string("I 0 1.5 1.5 1.0 1.0\nI 100 1.5 1.5\n"); },
     ExitStatus::ended_early, 2, "timei, line 2: value (the end of the file)"},
    {"TimeiRecordCutShortBeforeARow", "timei", TRANSIENT,
     [] { return std::string("I 0 1.5 1.5 1.0 1.0\nI 100 1.5 1.5\nI 200 1.5 1.5 1.0 1.0\n"); },
     ExitStatus::ended_early, 2, "timei, line 2: value (the end of the line)"},
    // A decimal comma is named with the number it cuts: "4,5", never ",5".
    {"TimeiDecimalComma", "timei", TRANSIENT,
     [] { return std::string("I 0 1.5 1.5 1.0 1.0\nI 100 4,5 1.5 1.0 1.0\n"); },
     ExitStatus::ended_early, 2, "value 4,5 is not a number in full"},
    {"TimeiMistypedTime", "timei", TRANSIENT,
     [] { return std::string("I 0 1.5 1.5 1.0 1.0\nI 1O0 1.5 1.5 1.0 1.0\n"); },
     ExitStatus::ended_early, 2, "value 1O0 is not a number in full"},
    {"TimeiLongLine", "timei", TRANSIENT,
     [] { return "series" + BLANKS + "\nI 0 1.5 1.5 1.0 1.0\nI 100 1.5 inf 1.0 1.0\n"; },
     ExitStatus::ended_early, 3, "inf"},
    // A number behind a row: a value too many (a concentration without sediment sizes, a
    // column taken for another), on an I row, an M row and a monitoring point.
    {"TimeiRowValueTooMany", "timei", TRANSIENT,
     [] { return std::string("I 0 1.5 1.5 1.0 1.0\nI 100 1.5 1.5 1.0 1.0 0.5\n"); },
     ExitStatus::ended_early, 2, "value 0.5 stands behind"},
    {"TimeiQualityRowValueTooMany", "timei", TRANSIENT,
     [] { return std::string("I 0 1.5 1.5 1.0 1.0\nM 0 2.0 8.0\nI 100 1.5 1.5 1.0 1.0\n"); },
     ExitStatus::ended_early, 2, "value 8.0 stands behind"},
    {"TimeiPointValueTooMany", "timei", TRANSIENT,
     [] {
         return std::string("I 0 1.5 1.5 1.0 1.0\nI 100 1.5 1.5 1.0 1.0\nO 0 2\nu 3 3 3\n"
                            "v 4 4 4 1\n");
     },
     ExitStatus::ended_early, 5, "value 1 stands behind"},
    // A row behind a comment longer than any limit of characters is read.
    {"TimeiRowBehindAVeryLongComment", "timei", TRANSIENT,
     [] {
         return std::string(100000, 'x') + "\nI 0 1.5 1.5 1.0 1.0\nI 100 1.5 1.5 nan 1.0\n";
     },
     ExitStatus::ended_early, 3, "nan"},
    // ---- interpol: positions of interres, M x y and T t x y ----
    {"InterpolNotFinite", "interpol", PROFILES,
     [] { return std::string("M 4.0 1.0\nM nan 1.0\n"); }, ExitStatus::file_value, 2, "nan"},
    {"InterpolDecimalComma", "interpol", PROFILES, [] { return std::string("M 4,5 1.0\n"); },
     ExitStatus::file_value, 1, "4,5"},
    {"InterpolLetter", "interpol", PROFILES, [] { return std::string("M 4.0 l.0\n"); },
     ExitStatus::file_value, 1, "l.0"},
    {"InterpolBeyondRange", "interpol", PROFILES, [] { return std::string("M 1e308 1.0\n"); },
     ExitStatus::file_value, 1, "1e308"},
    {"InterpolValueTooMany", "interpol", PROFILES, [] { return std::string("M 4.0 1.0 2.0\n"); },
     ExitStatus::file_value, 1, "2.0"},
    {"InterpolTaggedCutShort", "interpol", SERIES,
     [] { return std::string("T 60 4.0\nT 120 6.0 1.0\n"); }, ExitStatus::file_value, 1,
     "needs 3 numbers"},
    // No limit of characters hides a position behind a long comment.
    {"InterpolBehindAVeryLongComment", "interpol", PROFILES,
     [] { return std::string(40000, 'x') + "\nM 4.0 1.0\nM 6.0 inf\n"; },
     ExitStatus::file_value, 3, "inf"},
    // The list holds 999 positions: the 1000th is not dropped without a word.
    {"InterpolPositionBeyondTheList", "interpol", PROFILES, [] { return positions(1000); },
     ExitStatus::file_value, 1000, "beyond the 999"},
    // ---- innflow, bedrough, vegdata, porosity: records of a letter ----
    {"InnflowLongLine", "innflow", "", [] { return "D 2 4" + BLANKS + "0.5 0 0 0.01 0.001 0.2\n"; },
     ExitStatus::file_value, 1, "0.2"},
    {"InnflowOfAnotherGrid", "innflow", "",
     [] { return std::string("D 2 8 0.5 0 0 0.01 0.001\n"); }, ExitStatus::file_value, 1, "8"},
    // A file whose presence asks for what its records give, holding none (empty, or comments
    // only): a run on the defaults would pass for one on the file.
    {"InnflowEmpty", "innflow", "", [] { return std::string(); }, ExitStatus::file_value, 0,
     "innflow holds no record"},
    {"InnflowCommentsOnly", "innflow", "",
     [] { return std::string("measured profile of the upstream end\nd 2 4 0.5 0 0\n"); },
     ExitStatus::file_value, 0, "innflow holds no record"},
    {"BedroughEmpty", "bedrough", "", [] { return std::string("\n\n"); }, ExitStatus::file_value,
     0, "bedrough holds no record"},
    {"BedroughNotFinite", "bedrough", "", [] { return std::string("B 12 2 nan\n"); },
     ExitStatus::file_value, 1, "nan"},
    {"BedroughOfAnotherGrid", "bedrough", "", [] { return std::string("B 12 9 0.05\n"); },
     ExitStatus::file_value, 1, "9"},
    {"VegdataCutShort", "vegdata", "F 115 1",
     [] { return std::string("V 10 3 -1.0 0.0 1.0 5.0 0.2 0.2 0.2\n"); }, ExitStatus::project_file,
     1, "V"},
    {"VegdataOfAnotherGrid", "vegdata", "F 115 1",
     [] { return std::string("V 25 3 -1.0 0.0 1.0 5.0 0.2 0.2 0.2 0.2\n"); },
     ExitStatus::project_file, 1, "25"},
    {"PorosityNotFinite", "porosity", "F 7 P\nF 25 0.35 2.0 0.5 0.8 5",
     [] { return std::string("P 10 3 -1.0 -0.5 0.0 0.1 0.4 inf 0.4 0.4\n"); },
     ExitStatus::file_access, 1, "inf"},
    // ---- result (step R) ----
    {"ResultNotFinite", "result", CONTINUE, [] { return spoiled("result", 40, 5, "nan"); },
     ExitStatus::file_value, 40, "nan"},
    {"ResultWord", "result", CONTINUE, [] { return spoiled("result", 40, 5, "abc"); },
     ExitStatus::file_value, 40, "abc"},
    {"ResultRecordCutShort", "result", CONTINUE, [] { return spoiled("result", 40, 5, ""); },
     ExitStatus::file_value, 40, "cut short"},
    // The record cut is named, not the letter of the record on the next line.
    {"ResultRecordCutShortNamesItself", "result", CONTINUE,
     [] { return spoiled("result", 40, 12, ""); }, ExitStatus::file_value, 40,
     "result, line 40: value (the end of the line) stands where number 13 of the record G 1 5 2 "},
    // The last value of a record: nothing behind it would fail, the 0 would be the pressure.
    {"ResultDecimalCommaLastValue", "result", CONTINUE,
     [] { return spoiled("result", 40, 13, "0,5"); }, ExitStatus::file_value, 40, "0,5"},
    // ---- the finished grid (step X) ----
    {"XcycNotFinite", "xcyc", FINISHED, [] { return spoiled("xcyc", 60, 3, "inf"); },
     ExitStatus::project_data, 60, "inf"},
    {"XcycWord", "xcyc", FINISHED, [] { return spoiled("xcyc", 60, 3, "0,5"); },
     ExitStatus::project_data, 60, "0,5"},
    {"KoosurfNotFinite", "koosurf", FINISHED, [] { return spoiled("koosurf", 80, 4, "nan"); },
     ExitStatus::project_data, 80, "nan"},
    {"KoosurfDecimalComma", "koosurf", FINISHED, [] { return spoiled("koosurf", 147, 5, "1,0"); },
     ExitStatus::project_data, 147, "1,0"},
    {"KoosurfRecordCutShort", "koosurf", FINISHED, [] { return spoiled("koosurf", 80, 5, ""); },
     ExitStatus::project_data, 80, "cut short"},
    {"KoosurfValueTooMany", "koosurf", FINISHED, [] { return spoiled("koosurf", 147, 6, "1.0"); },
     ExitStatus::project_data, 147, "1.0"},
    // A record of a grid line the writer does not save (line 0, the ghost lines 22 and 8 of a
    // longer or wider grid) behind every record of this grid: not skipped, refused.
    {"KoosurfLineZero", "koosurf", FINISHED, [] { return koosurf_with("0 3 0.0 1.0 0.0 1.0"); },
     ExitStatus::project_data, 148, "value 0 must lie within 1..21"},
    {"KoosurfLineBeyondTheLast", "koosurf", FINISHED,
     [] { return koosurf_with("22 3 21.0 1.0 0.0 1.0"); }, ExitStatus::project_data, 148,
     "value 22 must lie within 1..21"},
    {"KoosurfPointBeyondTheBank", "koosurf", FINISHED,
     [] { return koosurf_with("5 8 4.0 3.5 0.0 1.0"); }, ExitStatus::project_data, 148,
     "value 8 must lie within 1..7"},
    // The sizes fit, the plan positions do not: a reach 500 m downstream, and the same reach
    // moved by a cross-section spacing (1 m), which puts every line of the file on its
    // neighbour's place.
    {"KoosurfOfAnotherReach", "koosurf", FINISHED, [] { return koosurf_moved(500.0); },
     ExitStatus::project_data, 0, "koosurf holds another reach"},
    {"KoosurfMovedByASpacing", "koosurf", FINISHED, [] { return koosurf_moved(1.0); },
     ExitStatus::project_data, 0, "koosurf holds another reach"},
    // ---- start values of an earlier run (step I) ----
    {"ConresNotFinite", "conres", SEDIMENT, [] { return conres("4 2 2 nan 1.0e-04"); },
     ExitStatus::file_value, 6, "nan"},
    {"ConresWord", "conres", SEDIMENT, [] { return conres("4 2 2 1.0e-04 abc"); },
     ExitStatus::file_value, 6, "abc"},
    {"ConresAboveOne", "conres", SEDIMENT, [] { return conres("4 2 2 1.5 1.5"); },
     ExitStatus::file_value, 6, "1.5"},
    {"ConresRecordCutShort", "conres", SEDIMENT, [] { return conres("4 2 2 1.0e-04"); },
     ExitStatus::file_value, 6, "1.0e-04"},
    // Two sizes where the control file has one: the values would land on the wrong sizes.
    {"ConresOtherSizes", "conres", SEDIMENT, [] { return conres("4 2 2 2e-4 1e-4 1e-4"); },
     ExitStatus::file_value, 6, "1e-4"},
    {"ConresLongLine", "conres", SEDIMENT, [] { return conres("4 2 2" + BLANKS + "1e-4 1,5"); },
     ExitStatus::file_value, 6, "1,5"},
    // Files of another grid: their records would land on other cells of this one. One wider
    // (21 x 9 x 6: cell (1, 9, 2) on line 44), one deeper (21 x 7 x 11: cell (1, 1, 7) on line
    // 9), and a compres.pre one cross-section longer (cell (23, 1, 2) on line 664).
    {"ConresOfAWiderGrid", "conres", SEDIMENT, [] { return conres_of(21, 9, 6); },
     ExitStatus::file_value, 44, "value 9 must lie within 1..8"},
    {"ConresOfADeeperGrid", "conres", SEDIMENT, [] { return conres_of(21, 7, 11); },
     ExitStatus::file_value, 9, "value 7 must lie within 2..6"},
    // The whole file of a narrower grid (21 x 5 x 6): every record lies within this grid, on
    // other cells (its bank ghosts j = 6 on cells of the flow).
    {"ConresOfANarrowerGrid", "conres", SEDIMENT, [] { return conres_of(21, 5, 6); },
     ExitStatus::file_value, 0, "conres holds every cell of a grid of 21 x 5 x 6 lines"},
    {"CompresOfALongerGrid", "compres.pre", SEDIMENT,
     [] {
         // Without water-quality components a record holds its cell alone.
         std::string text = CONC_HEADER;
         for (const std::string& line : lines_of(conres_of(22, 7, 6))) {
             const std::vector<std::string> words = words_of(line);
             if (words.size() == 5) {
                 text += words[0] + " " + words[1] + " " + words[2] + "\n";
             }
         }
         return text;
     },
     ExitStatus::file_value, 3 + 22 * 8 * 5 + 1, "value 23 must lie within 1..22"},
    {"FracresOfAnotherGrid", "fracres", SEDIMENT, [] { return fracres("23 2 0.1 1.0 0.5 1.0"); },
     ExitStatus::file_value, 4, "value 23 must lie within 1..22"},
    // Every column of a smaller grid, as its writer saves them: each record lies within this
    // grid, on another column. Named by the record of the far corner: (22, 6) on line 134 of a
    // narrower grid, (20, 8) on line 162 of a shorter one.
    {"FracresOfANarrowerGrid", "fracres", SEDIMENT, [] { return fracres_of(21, 5); },
     ExitStatus::file_value, 134, "value 6 is the last j of its records"},
    // The status line names the file alone, as for a record of another grid.
    {"FracresOfANarrowerGridStatus", "fracres", SEDIMENT, [] { return fracres_of(21, 5); },
     ExitStatus::file_value, 134, "(status: Error in reading fracres file)"},
    {"FracresOfAShorterGrid", "fracres", SEDIMENT, [] { return fracres_of(19, 7); },
     ExitStatus::file_value, 162, "value 20 is the last i of its records"},
    {"FracresFractionAboveOne", "fracres", SEDIMENT, [] { return fracres("2 3 0.1 1.5 0.5 1.0"); },
     ExitStatus::file_value, 4, "1.5"},
    {"FracresNegativeThickness", "fracres", SEDIMENT,
     [] { return fracres("2 3 -0.1 1.0 0.5 1.0"); }, ExitStatus::file_value, 4, "-0.1"},
    {"FracresWord", "fracres", SEDIMENT, [] { return fracres("2 3 0.1 1.0 0.5 l.0"); },
     ExitStatus::file_value, 4, "l.0"},
    // Start files that hold no record: a start from an earlier run that gives nothing.
    {"ConresEmpty", "conres", SEDIMENT, [] { return std::string(); }, ExitStatus::file_value, 0,
     "conres holds no record"},
    {"ConresHeaderOnly", "conres", SEDIMENT, [] { return CONC_HEADER; }, ExitStatus::file_value, 0,
     "conres holds no record"},
    {"FracresHeaderOnly", "fracres", SEDIMENT, [] { return FRAC_HEADER; }, ExitStatus::file_value,
     0, "fracres holds no record"},
    {"CompresEmpty", "compres.pre", SEDIMENT, [] { return std::string(); }, ExitStatus::file_value,
     0, "compres.pre holds no record"},
    // ---- the last record cut at the very end of the file, without a line end ----
    {"KoordinaLastRecordCutAtTheEnd", "koordina", "", [] { return cut_at_the_end("koordina", 4); },
     ExitStatus::project_data, 147, "value (the end of the file)"},
    {"KoosurfLastRecordCutAtTheEnd", "koosurf", FINISHED,
     [] { return cut_at_the_end("koosurf", 5); }, ExitStatus::project_data, 147,
     "ends after 5 of its 6 numbers"},
    {"TimeiLastRecordCutAtTheEnd", "timei", TRANSIENT,
     [] { return std::string("I 0 1.5 1.5 1.0 1.0\nI 100 1.5 1.5"); }, ExitStatus::ended_early, 2,
     "value (the end of the file)"},
    {"InnflowLastRecordCutAtTheEnd", "innflow", "",
     [] { return std::string("D 2 3 0.5 0 0 0.01 0.001\nD 2 4 0.5 0 0"); },
     ExitStatus::file_value, 2, "needs 7 numbers, the line holds 5"},
    {"BedroughLastRecordCutAtTheEnd", "bedrough", "",
     [] { return std::string("B 12 2 0.05\nB 12 3"); }, ExitStatus::file_value, 2,
     "needs 3 numbers, the line holds 2"},
    {"InterpolLastRecordCutAtTheEnd", "interpol", PROFILES,
     [] { return std::string("M 4.0 1.0\nM 6.0"); }, ExitStatus::file_value, 2,
     "needs 2 numbers, the line holds 1"},
    {"ResultLastRecordCutAtTheEnd", "result", CONTINUE, [] { return cut_at_the_end("result", 7); },
     ExitStatus::file_value, 0,
     "value (the end of the file) stands where number 7 of the record G 22 8 7 "},
    // ---- logged bed changes (loggfil.pre, read by every run that finds it) ----
    {"LoggfilOfAnotherGrid", "loggfil.pre", "", [] { return loggfil("a   30    3  0.1 1.000 "); },
     ExitStatus::project_data, 4, "30"},
    {"LoggfilFractionAboveOne", "loggfil.pre", "",
     [] { return loggfil("a    4    3  0.1 1.500 "); }, ExitStatus::project_data, 4, "1.500"},
    {"LoggfilDecimalComma", "loggfil.pre", "", [] { return loggfil("a    4    3  0,1 1.000 "); },
     ExitStatus::project_data, 4, "0,1"},
};

class ReaderTable : public testing::TestWithParam<Row> {};

TEST_P(ReaderTable, RefusesNamingFileLineAndValue) {
    const Row& row = GetParam();
    ProjectDir project;
    copy_example("channel", GOOD);
    ASSERT_EQ(run_noruk_batch(), 0) << read_file("stderr.txt");
    const std::string result = read_file("result");
    const std::string bad = row.text();
    copy_example("channel", std::string(GOOD) + "\n" + row.changes);
    if (std::string(row.file) != "control") {
        write_file(row.file, bad);
    }
    EXPECT_EQ(run_noruk_batch(), shell_status(row.status)) << read_file("stderr.txt");
    const std::string error = read_file("stderr.txt");
    const std::string place =
        std::string(row.file) + (row.line > 0 ? ", line " + std::to_string(row.line) : "");
    EXPECT_TRUE(holds(error, place)) << error;
    EXPECT_TRUE(holds(error, row.value)) << error;
    // A refusal never ends beside the status of a step that ended well.
    for (const char* well : {"o.k", "terminated ok", "Have read data file"}) {
        EXPECT_FALSE(holds(error, well)) << error;
    }
    // Refused before any computation: no calculation ended (the line that says how it ended
    // names its iterations, as the progress line does), and the results of the good run stay,
    // byte for byte.
    EXPECT_FALSE(holds(error, "iteration")) << error;
    EXPECT_FALSE(holds(read_file("stdout.txt"), "Iteration ")) << read_file("stdout.txt");
    if (std::string(row.file) != "result") {
        EXPECT_TRUE(read_file("result") == result);
    }
    EXPECT_FALSE(file_exists("failed_result"));
}

INSTANTIATE_TEST_SUITE_P(Files, ReaderTable, testing::ValuesIn(ROWS),
                         [](const auto& info) { return std::string(info.param.name); });

// The other side of a record at the very end of the file: a last record whole without a line
// end behind it is read as the same record with one. Each file, written both ways into the
// good project, gives the same results byte for byte.
TEST(ReaderEnds, LastRecordWithoutALineEndIsReadWhole) {
    struct Case {
        const char* file;
        const char* changes;
        std::string (*text)(); // the good file, ending with a line end
        const char* output;    // the file the run writes from what it read
    };
    const Case cases[] = {
        {"koordina", "", [] { return read_file("koordina"); }, "result"},
        {"koosurf", FINISHED, [] { return read_file("koosurf"); }, "result"},
        {"timei", TRANSIENT,
         [] { return std::string("I 0 1.5 1.5 1.0 1.0\nI 100 1.5 1.6 1.0 1.0\n"); }, "result"},
        {"innflow", "", [] { return std::string("D 2 4 0.5 0 0 0.01 0.001\n"); }, "result"},
        {"bedrough", "", [] { return std::string("B 12 2 0.05\n"); }, "result"},
        {"interpol", PROFILES, [] { return std::string("M 4.0 1.0\nM 6.0 1.0\n"); }, "interres"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        ProjectDir project;
        copy_example("channel", GOOD);
        ASSERT_EQ(run_noruk_batch(), 0) << read_file("stderr.txt");
        const std::string whole = c.text();
        ASSERT_EQ(whole.back(), '\n');
        std::string outputs[2];
        for (int ending = 0; ending < 2; ending++) {
            copy_example("channel", std::string(GOOD) + "\n" + c.changes);
            write_file(c.file, ending == 0 ? whole : whole.substr(0, whole.size() - 1));
            EXPECT_EQ(run_noruk_batch(), 0) << read_file("stderr.txt");
            const std::string error = read_file("stderr.txt");
            EXPECT_FALSE(holds(error, std::string(c.file) + ", line")) << error;
            EXPECT_FALSE(holds(error, std::string("reading ") + c.file)) << error;
            outputs[ending] = read_file(c.output);
        }
        EXPECT_FALSE(outputs[0].empty());
        EXPECT_TRUE(outputs[0] == outputs[1]);
    }
}

} // namespace
