// The File menu's readers in the real window, given a file that does not fit: an xcyc with a
// number that is not finite or not a number in full, of another grid, cut short or folded, a
// koosurf of another reach or with a decimal comma, a results file cut short, with a number
// that is not finite or a decimal comma, start values (conres) with a word, a fraction above
// 1 or a cell of another grid, measured profiles (verify) with a value that is not finite or
// not a number in full or a profile cut short, a koordina.mod with a number that is not finite
// or a decimal comma, or of a longer reach, while the grid editor holds unsaved edits.
// Each command is refused on the refusal line with the file and the cause, the window stays
// open, and the grid, the flow and the edits are as they were.
// The files that a calculation or the results writer reads on its first call (a measured
// inflow profile, roughness of single columns, the positions of interres), put into the
// project while the window is open: the calculation or the writing is refused the same way,
// nothing is computed or written, and once the file is mended the same command runs.
#include "windowtest.h"

#include "common/arrays.h"
#include "common/grid.h"
#include "common/runstate.h"
#include "common/uistate.h"
#include "support/project.h"
#include "support/resultfile.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

std::string first_half(const std::string& text) {
    return text.substr(0, text.find('\n', text.size() / 2) + 1);
}

// The words of a file with one of them replaced, eight a line.
std::string with_word(const std::string& text, std::size_t index, const std::string& word) {
    std::istringstream in(text);
    std::vector<std::string> words;
    for (std::string w; in >> w;) {
        words.push_back(w);
    }
    words.at(index) = word;
    std::string out;
    for (std::size_t n = 0; n < words.size(); n++) {
        out += words[n] + ((n + 1) % 8 == 0 ? "\n" : " ");
    }
    return out + "\n";
}

// The example channel, 21 x 7 x 6: the xcyc header, then x, y, z of every point, k innermost.
constexpr std::size_t XCYC_HEADER = 3 + 2 + 2 + 6 + 4 * 6 + 3 + 4 + 4 * 6 * 5;
constexpr std::size_t XCYC_POINTS = 21 * 7 * 6;
std::size_t z_word(int i, int j, int k) {
    return XCYC_HEADER + 2 * XCYC_POINTS +
           static_cast<std::size_t>(((i - 1) * 7 + (j - 1)) * 6 + (k - 1));
}

// The words of line n (from 1) of a file with word w replaced; the other lines as they are.
std::string with_line_word(const std::string& text, std::size_t n, std::size_t w,
                           const std::string& word) {
    std::vector<std::string> lines = lines_of(text);
    std::istringstream in(lines.at(n - 1));
    std::vector<std::string> words;
    for (std::string x; in >> x;) {
        words.push_back(x);
    }
    words.at(w) = word;
    std::string line;
    for (const std::string& x : words) {
        line += (line.empty() ? "" : " ") + x;
    }
    lines[n - 1] = line;
    std::string out;
    for (const std::string& l : lines) {
        out += l + "\n";
    }
    return out;
}

// koordina.mod of the example's plan, with the bed of one line written as text; sections
// cross-sections long (the example has 21).
std::string koordina_mod(int line, const char* bed, int sections = 21) {
    std::string text;
    int n = 0;
    for (int i = 1; i <= sections; i++) {
        for (int j = 1; j <= 7; j++) {
            text += std::to_string(i) + " " + std::to_string(j) + " " + std::to_string(i - 1) +
                    " " + std::to_string(0.5 * (j - 1)) + " " + (++n == line ? bed : "0.01") + "\n";
        }
    }
    return text;
}

const std::string CONC_HEADER =
    "Concentrations in volume fractions.\n i, j, k, concentration(size):\n\n";

struct Refusal {
    const char* name;
    bool grideditor; // the command is one of the grid editor's
    void (*spoil)(); // in the project directory, once the batch driver is done
    UINT command;
    const char* cause; // the refusal line holds it
};

void PrintTo(const Refusal& r, std::ostream* out) {
    *out << r.name;
}

const Refusal REFUSALS[] = {
    {"XcycNotFinite", false,
     [] { write_file("xcyc", with_word(read_file("xcyc"), z_word(10, 4, 3), "nan")); },
     ID_FILE_READXCYC, "Read XCYC not done: xcyc, line "},
    {"XcycOfAnotherGrid", false, [] { write_file("xcyc", with_word(read_file("xcyc"), 2, "11")); },
     ID_FILE_READXCYC,
     "Read XCYC not done: xcyc holds a grid of 21 x 7 x 11 lines (line 1), the control file 21 x "
     "7 x 6 (G 1)"},
    {"XcycCutShort", false, [] { write_file("xcyc", first_half(read_file("xcyc"))); },
     ID_FILE_READXCYC, "Read XCYC not done: xcyc is cut short"},
    {"XcycFolded", false,
     [] { write_file("xcyc", with_word(read_file("xcyc"), z_word(10, 4, 3), "-0.5")); },
     ID_FILE_READXCYC, "the grid folds"},
    {"ResultCutShort", false, [] { write_file("result", first_half(read_file("result"))); },
     ID_FILE_READRESULT, "Read RESULT not done: result is cut short"},
    {"XcycDecimalComma", false,
     [] { write_file("xcyc", with_word(read_file("xcyc"), z_word(10, 4, 3), "0,5")); },
     ID_FILE_READXCYC, "Read XCYC not done: xcyc, line "},
    {"KoosurfOfAnotherReach", false, [] { write_file("koosurf", koosurf_moved(500.0)); },
     ID_FILE_READXCYC, "Read XCYC not done: koosurf holds another reach"},
    {"KoosurfDecimalComma", false,
     [] { write_file("koosurf", with_line_word(read_file("koosurf"), 80, 5, "1,2")); },
     ID_FILE_READXCYC, "Read XCYC not done: koosurf, line 80: value 1,2 is not a number in full"},
    {"ResultNotFinite", false,
     [] { write_file("result", with_line_word(read_file("result"), 40, 5, "nan")); },
     ID_FILE_READRESULT, "Read RESULT not done: result, line 40: value nan"},
    {"ResultDecimalComma", false,
     [] { write_file("result", with_line_word(read_file("result"), 40, 13, "0,5")); },
     ID_FILE_READRESULT, "Read RESULT not done: result, line 40: value 0,5"},
    {"ConresWord", false,
     [] { write_file("conres", CONC_HEADER + "2 2 2 1.0e-04 1.0e-04\n2 3 2 1.0e-04 abc\n"); },
     ID_FILE_READCONRES, "Read CONRES/COMPRES not done: conres, line 5: value abc is not a number"},
    {"ConresAboveOne", false, [] { write_file("conres", CONC_HEADER + "2 2 2 1.5 1.5\n"); },
     ID_FILE_READCONRES,
     "Read CONRES/COMPRES not done: conres, line 4: value 1.5 must not lie above 1"},
    // Measured profiles: a value that is not finite, one that is not a number in full behind a
    // comment longer than any limit of characters, and a profile cut short by the next one.
    {"VerifyNotFinite", false,
     [] { write_file("verify", "P 10.5 1.75 2\n0.2 0.5 0.0\n0.4 nan 0.0\n"); },
     ID_VIEW_VERIFYPROFILE, "Read VERIFY not done: verify, line 3: value nan cannot be stored"},
    {"VerifyBehindALongComment", false,
     [] { write_file("verify", std::string(7000, 'x') + "\nP 10.5 1.75 1\n0.2 0,5 0.0\n"); },
     ID_VIEW_VERIFYPROFILE,
     "Read VERIFY not done: verify, line 3: value 0,5 is not a number in full"},
    {"VerifyCutShort", false,
     [] { write_file("verify", "P 10.5 1.75 3\n0.2 0.5 0.0\nP 12.5 1.75 1\n0.2 0.5 0.0\n"); },
     ID_VIEW_VERIFYPROFILE,
     "Read VERIFY not done: verify, line 3: value P stands where a point z a b stands: the "
     "profile of line 1 ends after 1 of its 3 points"},
    {"ConresOfAnotherGrid", false,
     [] { write_file("conres", CONC_HEADER + "2 2 2 1.0e-04 1.0e-04\n23 2 2 1.0e-04 1.0e-04\n"); },
     ID_FILE_READCONRES,
     "Read CONRES/COMPRES not done: conres, line 5: value 23 must lie within 1..22"},
    {"KoordinaModNotFinite", true,
     [] {
         std::string text;
         for (int i = 1; i <= 21; i++) {
             for (int j = 1; j <= 7; j++) {
                 text += std::to_string(i) + " " + std::to_string(j) + " " + std::to_string(i - 1) +
                         " " + std::to_string(0.5 * (j - 1)) +
                         (i == 12 && j == 3 ? " nan\n" : " 0.01\n");
             }
         }
         write_file("koordina.mod", text);
     },
     ID_FILE_READKOORDINAMOD,
     "Read KOORDINA.MOD not done: koordina.mod, line 80: value nan cannot be stored"},
    {"KoordinaModDecimalComma", true, [] { write_file("koordina.mod", koordina_mod(147, "0,5")); },
     ID_FILE_READKOORDINAMOD,
     "Read KOORDINA.MOD not done: koordina.mod, line 147: value 0,5 is not a number in full"},
    // The last record cut at the very end of the file, without a line end: not dropped.
    {"KoordinaModLastRecordCutAtTheEnd", true,
     [] {
         const std::string whole = koordina_mod(0, "");
         write_file("koordina.mod", whole.substr(0, whole.rfind(' ')));
     },
     ID_FILE_READKOORDINAMOD,
     "Read KOORDINA.MOD not done: koordina.mod, line 147: value (the end of the file) stands "
     "where the record (21 ...) needs number 5 of its 5: the last record is cut short"},
    // The plan of a reach a cross-section longer: its section 22, from line 148 on, lies off
    // the grid and would be lost without a word.
    {"KoordinaModOfALongerReach", true, [] { write_file("koordina.mod", koordina_mod(0, "", 22)); },
     ID_FILE_READKOORDINAMOD,
     "Read KOORDINA.MOD not done: koordina.mod, line 148: value 22 must lie within 1..21"},
};

class FileRefusal : public testing::TestWithParam<Refusal> {};

TEST_P(FileRefusal, KeepsTheWindowAndWhatItHolds) {
    const Refusal& r = GetParam();
    WindowTest test("channel");
    test.waitforbatch();
    if (r.grideditor) {
        test.key('g', wxMOD_CONTROL);
        test.waitfor("the grid editor is shown", [] { return plotmode == PLOT_GRIDEDITOR; });
    }
    double gridbefore = 0.0;
    double flowbefore = 0.0;
    test.action("the file that does not fit, and an unsaved edit", [&] {
        r.spoil();
        xc[9][4] += 0.25; // as the grid editor's drag of a point would leave it
        gridbefore = xc[9][4];
        flowbefore = xvel[10][4][3];
    });
    test.menu(r.command);
    test.waitfor(
        "the refusal", [] { return !commandrefusal.empty(); }, 20.0);
    test.settle();
    std::string refusal;
    double gridafter = 0.0;
    double flowafter = 0.0;
    double levelafter = 0.0;
    test.action("what the window holds", [&] {
        refusal = commandrefusal;
        gridafter = xc[9][4];
        flowafter = xvel[10][4][3];
        levelafter = zc[10][4][3];
    });
    // The window goes on: a further command is carried out.
    test.menu(ID_VIEW_UPDATE);
    test.settle();
    test.run();

    EXPECT_NE(refusal.find(r.cause), std::string::npos) << refusal;
    EXPECT_EQ(gridafter, gridbefore);
    EXPECT_EQ(flowafter, flowbefore);
    EXPECT_TRUE(std::isfinite(levelafter));
    EXPECT_NE(flowbefore, 0.0);
}

INSTANTIATE_TEST_SUITE_P(Files, FileRefusal, testing::ValuesIn(REFUSALS),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- Files read by a calculation or the results writer on its first call ----

struct UserFile {
    const char* name;
    const char* example;
    // The batch driver lays the boundaries and writes results, but computes no flow (F 2 M):
    // the next calculation lays them anew and so reads innflow and bedrough; F 48 2 makes every
    // writing of results read interpol while it holds no position.
    std::vector<std::string> changes;
    void (*spoil)();
    UINT command;
    bool calculation; // the command starts a calculation
    const char* cause;
    void (*mend)();
};

void PrintTo(const UserFile& r, std::ostream* out) {
    *out << r.name;
}

const std::vector<std::string> FIRSTCALL = {"K 1 3 10000", "F 2  M"};
const std::vector<std::string> INTERRES = {"K 1 3 10000", "F 2  M", "F 48 2"};
const std::vector<std::string> MEANDER = {"K 1 3 10", "F 2  M", "F 206 2"};

const UserFile USERFILES[] = {
    {"InnflowDecimalComma", "channel", FIRSTCALL,
     [] { write_file("innflow", "D 2 4 0,5 0 0 0.01 0.001\n"); }, ID_CALC_WATER3D, true,
     "Waterflow-3D not done: innflow, line 1: value 0,5 is not a finite number",
     [] { write_file("innflow", "D 2 4 0.5 0 0 0.01 0.001\n"); }},
    // The last record cut at the end of the file, without a line end.
    {"InnflowCutAtTheEnd", "channel", FIRSTCALL,
     [] { write_file("innflow", "D 2 3 0.5 0 0 0.01 0.001\nD 2 4 0.5 0"); }, ID_CALC_WATER2D, true,
     "Waterflow-2D not done: innflow, line 2: the record D j k u v w k eps needs 7 numbers, the "
     "line holds 4 (2 4 0.5 0)",
     [] { write_file("innflow", "D 2 3 0.5 0 0 0.01 0.001\nD 2 4 0.5 0 0 0.01 0.001"); }},
    {"BedroughZero", "channel", FIRSTCALL,
     [] { write_file("bedrough", "B 12 2 0.05\nB 12 3 0\n"); }, ID_CALC_WATER3D, true,
     "Waterflow-3D not done: bedrough, line 2: value 0 must lie above 0 m (ks)",
     [] { write_file("bedrough", "B 12 2 0.05\nB 12 3 0.05\n"); }},
    {"InterpolNotFinite", "channel", INTERRES,
     [] { write_file("interpol", "M 4.0 1.0\nM nan 1.0\n"); }, ID_FILE_WRITERESULT, false,
     "Write RESULT not done: interpol, line 2: value nan is not a finite number",
     [] { write_file("interpol", "M 4.0 1.0\nM 6.0 1.0\n"); }},
    {"InterpolInACalculation", "channel", INTERRES,
     [] { write_file("interpol", "M 4.0 1.0\nT 60 6,0 1\n"); }, ID_CALC_WATER3D, true,
     "Waterflow-3D not done: interpol, line 2: value 6,0 is not a finite number",
     [] { write_file("interpol", "M 4.0 1.0\nT 60 6.0 1\n"); }},
    // The same on the river: a roughness of 0 in a bend of the meander.
    {"BedroughZeroOnTheMeander", "meander", MEANDER,
     [] { write_file("bedrough", "B 60 8 0.05\nB 60 9 0\n"); }, ID_CALC_WATER3D, true,
     "Waterflow-3D not done: bedrough, line 2: value 0 must lie above 0 m (ks)",
     [] { write_file("bedrough", "B 60 8 0.05\nB 60 9 0.05\n"); }},
};

std::set<std::string> projectfiles() {
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(".")) {
        names.insert(
            entry.path().filename().string() + " " +
            std::to_string(
                std::filesystem::last_write_time(entry.path()).time_since_epoch().count()));
    }
    return names;
}

class UserFileRefusal : public testing::TestWithParam<UserFile> {};

TEST_P(UserFileRefusal, RefusedUntilMended) {
    const UserFile& r = GetParam();
    WindowTest test(r.example, r.changes);
    test.waitforbatch();
    std::set<std::string> filesbefore;
    double flowbefore = 0.0;
    long claims = 0;
    test.action("the file that does not fit", [&] {
        r.spoil();
        filesbefore = projectfiles();
        flowbefore = xvel[10][4][3];
        claims = claimed_calculations();
    });
    test.menu(r.command);
    test.waitfor(
        "the refusal", [] { return !commandrefusal.empty(); }, 20.0);
    test.settle();
    std::string refusal;
    std::set<std::string> filesafter;
    double flowafter = 0.0;
    long claimsafter = 0;
    test.action("what the window holds", [&] {
        refusal = commandrefusal;
        filesafter = projectfiles();
        flowafter = xvel[10][4][3];
        claimsafter = claimed_calculations();
        r.mend();
    });
    // The window goes on: with the file mended the same command is carried out.
    test.menu(r.command);
    test.waitfor(
        "the command carried out",
        [&] {
            return !r.calculation || (claimed_calculations() > claims && !calculation_running());
        },
        60.0);
    test.settle();
    std::string refusalmended;
    std::string ending;
    std::string interres;
    test.action("after the mend", [&] {
        refusalmended = commandrefusal;
        ending = get_endingtext();
        interres = file_exists("interres") ? read_file("interres") : "";
    });
    test.run();

    EXPECT_EQ(refusal, r.cause);
    EXPECT_EQ(claimsafter, claims) << "a calculation was started";
    EXPECT_EQ(filesafter, filesbefore) << "a file was written";
    EXPECT_EQ(flowafter, flowbefore);
    EXPECT_EQ(refusalmended, "");
    if (r.calculation) {
        EXPECT_NE(ending.find("after 3 iterations"), std::string::npos) << ending;
    } else {
        // The profile of each position: its header line names the position.
        EXPECT_NE(interres.find("M 6.000000 1.000000"), std::string::npos) << interres;
    }
}

INSTANTIATE_TEST_SUITE_P(Files, UserFileRefusal, testing::ValuesIn(USERFILES),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
