// The files a run continues from (the finished grid koosurf and xcyc of step X, the results file
// of step R) are checked against the grid of the control file and for completeness before any
// of them is read: a file of another grid, one cut short, one that is empty or no such file at
// all, or a grid that folds, ends the run before it computes, with the file and the cause on
// standard error, and the good files beside it untouched.
#include "support/project.h"
#include "support/resultfile.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

namespace {

std::vector<std::string> words_of(const std::string& text) {
    std::istringstream in(text);
    std::vector<std::string> words;
    for (std::string word; in >> word;) {
        words.push_back(word);
    }
    return words;
}

std::string joined(const std::vector<std::string>& words) {
    std::string text;
    for (std::size_t n = 0; n < words.size(); n++) {
        text += words[n] + ((n + 1) % 8 == 0 ? "\n" : " ");
    }
    return text + "\n";
}

// The example channel: 21 x 7 x 6 grid lines.
constexpr int X = 21, Y = 7, Z = 6;
// Numbers of the xcyc header before the coordinates.
constexpr std::size_t XCYC_HEADER = 3 + 2 + 2 + 6 + 4 * 6 + 3 + 4 + 4 * (Y - 1) * (Z - 1);

// Index in the xcyc words of coordinate axis (0 x, 1 y, 2 z) of point (i, j, k).
std::size_t xcyc_word(int axis, int i, int j, int k) {
    return XCYC_HEADER + static_cast<std::size_t>(axis) * X * Y * Z +
           static_cast<std::size_t>(((i - 1) * Y + (j - 1)) * Z + (k - 1));
}

std::string first_half(const std::string& text) {
    return text.substr(0, text.find('\n', text.size() / 2) + 1);
}

struct BadFile {
    const char* name;
    void (*spoil)();
    int status;
    const char* cause; // on standard error
};

void PrintTo(const BadFile& b, std::ostream* out) {
    *out << b.name;
}

const BadFile BAD_FILES[] = {
    // The xcyc of the same channel with 11 levels.
    {"XcycOfAnotherGrid", [] { write_file("xcyc", read_file("../finer/xcyc")); }, 255,
     "xcyc holds a grid of 21 x 7 x 11 lines (line 1), the control file 21 x 7 x 6 (G 1)"},
    {"XcycCutShort", [] { write_file("xcyc", first_half(read_file("xcyc"))); }, 255,
     "xcyc is cut short: it gives "},
    {"XcycEmpty", [] { write_file("xcyc", ""); }, 255,
     "xcyc holds no grid sizes (0 bytes): it is empty or not an xcyc file"},
    // Point 3 of a grid line in mid-channel lies below point 2.
    {"XcycLevelsFold",
     [] {
         std::vector<std::string> words = words_of(read_file("xcyc"));
         words.at(xcyc_word(2, 10, 4, 3)) = "-0.5";
         write_file("xcyc", joined(words));
     },
     255, "xcyc: the levels of grid line (10, 4) fall from point 2 to point 3"},
    // Two grid lines of a cross-section change places across the channel: the cells between
    // them turn over.
    {"XcycPlanFolds",
     [] {
         std::vector<std::string> words = words_of(read_file("xcyc"));
         for (int k = 1; k <= Z; k++) {
             std::swap(words.at(xcyc_word(1, 10, 3, k)), words.at(xcyc_word(1, 10, 5, k)));
         }
         write_file("xcyc", joined(words));
     },
     255, "the grid folds"},
    {"KoosurfCutShort", [] { write_file("koosurf", first_half(read_file("koosurf"))); }, 255,
     "koosurf is cut short or of another grid: "},
    {"ResultEmpty", [] { write_file("result", ""); }, 249,
     "result holds no record of a results file (0 bytes): it is empty or not a results file"},
    {"ResultBinary",
     [] {
         std::string bytes;
         for (int n = 0; n < 4096; n++) {
             bytes += static_cast<char>((n * 37) % 256 == 'G' ? 0 : (n * 37) % 256);
         }
         write_file("result", bytes);
     },
     249, "result holds no record of a results file (4096 bytes)"},
    {"ResultCutShort", [] { write_file("result", first_half(read_file("result"))); }, 249,
     "result is cut short: "},
};

class BadContinuationFile : public testing::TestWithParam<BadFile> {};

TEST_P(BadContinuationFile, EndsTheRunNamingFileAndCause) {
    const BadFile& b = GetParam();
    ProjectDir project;
    ASSERT_EQ(run_channel_in("good", "F 206 2"), 0) << read_file("good/stderr.txt");
    ASSERT_EQ(run_channel_in("finer", "F 206 2\n-G 7\nG 1 21 7 11 1\n"
                                      "G 3 0.0 5.0 10.0 20.0 30.0 40.0 50.0 60.0 70.0 85.0 100.0\n"
                                      "K 1 3 10000"),
              0)
        << read_file("finer/stderr.txt");
    const std::string result = read_file("good/result");
    const int status = run_channel_in("bad", "F 206 2\nF 2  XRWM", "good", b.spoil);
    const std::string error = read_file("bad/stderr.txt");
    EXPECT_EQ(status, b.status) << error;
    EXPECT_NE(error.find(b.cause), std::string::npos) << error;
    // Ended before any computation: the good results stay.
    EXPECT_FALSE(file_exists("bad/failed_result"));
    if (std::string(b.name).rfind("Result", 0) != 0) {
        EXPECT_TRUE(read_file("bad/result") == result);
    }
}

INSTANTIATE_TEST_SUITE_P(Files, BadContinuationFile, testing::ValuesIn(BAD_FILES),
                         [](const auto& info) { return std::string(info.param.name); });

// The iteration count of the first line of a results file.
long iterations_of(const std::string& path) {
    const std::string first = lines_of(read_file(path)).at(0);
    return std::stol(first.substr(first.find('=') + 1));
}

// The good files of a run, read back by the next one, pass every check, and the continued run
// starts from the converged flow: it meets the criterion in a fraction of the iterations of
// the first run (the grid of xcyc, printed to five decimals, differs from the one the flow
// converged on by that rounding, which costs a few iterations).
TEST(GoodContinuationFiles, AreReadAndTheRunGoesOn) {
    ProjectDir project;
    ASSERT_EQ(run_channel_in("good", "F 206 2"), 0) << read_file("good/stderr.txt");
    ASSERT_EQ(run_channel_in("next", "F 206 2\nF 2  XRWM", "good"), 0)
        << read_file("next/stderr.txt");
    EXPECT_LT(iterations_of("next/result"), iterations_of("good/result") / 3);
}

} // namespace
