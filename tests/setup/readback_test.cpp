// Broken projects as a user meets them, through noruk-batch on the example channel: bad numbers
// in the control file and in the files a run reads back end with the reader's message (file,
// line and value) and its exit code, never with a crash, a wrapped value or a success.
#include "common/exitstatus.h"
#include "support/project.h"
#include "support/resultfile.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace {

const std::string EXAMPLE = std::string(NORUK_SOURCE_DIR) + "/examples/channel/";

// The example channel with a short iteration limit and the given lines added.
void write_example(const std::string& lines) {
    write_file("control", read_file(EXAMPLE + "control") + "K 1 3 10000\n" + lines);
    write_file("koordina", read_file(EXAMPLE + "koordina"));
}

// Where the reader names the line that write_example added: the example's lines, the iteration
// limit, then the added line.
std::string added_line() {
    return "(control, line " + std::to_string(lines_of(read_file(EXAMPLE + "control")).size() + 2) +
           ")";
}

// Replaces line number (from 1) of a text.
std::string with_line(const std::string& text, std::size_t number, const std::string& line) {
    std::vector<std::string> lines = lines_of(text);
    lines.at(number - 1) = line;
    std::string joined;
    for (const std::string& each : lines) {
        joined += each + "\n";
    }
    return joined;
}

// A case: a project made by prepare (in a directory where the example has been run with
// F 2 WM, so that result, koosurf and xcyc exist), the run's exit status, and texts that the
// standard error of the run (or, for a status that ends no process, the log) must hold.
struct BrokenProject {
    const char* name;
    std::function<void()> prepare;
    int status;
    std::vector<std::string> expected;
    bool inlog = false;
};

void PrintTo(const BrokenProject& item, std::ostream* out) {
    *out << item.name;
}

class BrokenProjects : public ::testing::TestWithParam<BrokenProject> {};

TEST_P(BrokenProjects, EndWithTheReadersMessageAndCode) {
    const BrokenProject& item = GetParam();
    ProjectDir project;
    write_example("F 2  WM\n");
    ASSERT_EQ(run_noruk_batch(), 0) << read_file("stderr.txt");
    item.prepare();
    EXPECT_EQ(run_noruk_batch(), item.status) << read_file("stderr.txt");
    const std::string text = read_file(item.inlog ? "boogie" : "stderr.txt");
    for (const std::string& expected : item.expected) {
        EXPECT_NE(text.find(expected), std::string::npos) << expected << "\n" << text;
    }
}

// Record 6 of result is the first G record (node 1, 1, 0): its k is the seventh number.
std::string result_with_k(const std::string& value) {
    return with_line(read_file("result"), 6, "G  1  1  0 0 0 0 " + value + " 0 0 0 0 0 0");
}

const BrokenProject cases[] = {
    // The reproducers of the control file.
    {"BedCompositionMostNegativeInt",
     [] { write_example("B -2147483648 1 2 2 3\n"); },
     1,
     {"Input error for B in control\n  " + added_line()}},
    {"GridSizeMostNegativeInt",
     [] { write_example("G 1 41 -2147483648 11 1\n"); },
     1,
     {"Input error for G 1 in control\n  " + added_line()}},
    {"F174BeyondInt",
     [] { write_example("F 174 0 2147483648 0 0\n"); },
     1,
     {"Error for F 174 in control\n  number out of range: 2147483648\n  " + added_line()}},
    {"VelocityBoxNan",
     [] { write_example("G 8 4 11 6 10 1 8 0.829528 1 nan\n"); },
     1,
     {"Input error for G 8 in control\n  number not finite: nan\n  " + added_line()}},
    // The results file read back by step R.
    {"ResultNan",
     [] {
         write_file("result", result_with_k("nan"));
         write_example("F 2  RWM\n");
     },
     249,
     {"status:  Error in reading result file",
      "result, line 6: value nan cannot be stored (not finite, or beyond its range)"}},
    {"ResultInfinite",
     [] {
         write_file("result", result_with_k("1e309"));
         write_example("F 2  RWM\n");
     },
     249,
     {"result, line 6: value 1e309 cannot be stored (not finite, or beyond its range)"}},
    {"ResultKWhoseSquareOverflows",
     [] {
         write_file("result", result_with_k("1e308"));
         write_example("F 2  RWM\n");
     },
     249,
     {"result, line 6: value 1e308 cannot be stored (not finite, or beyond its range)"}},
    // A results file of another grid: the cause on standard error, not only in the log.
    {"ResultOfAnotherGrid",
     [] {
         write_file("result", with_line(read_file("result"), 4, "C 21 7 11"));
         write_example("F 2  RWM\n");
     },
     shell_status(ExitStatus::file_value),
     {"noruk: exit -7 (status:  Error in reading result file): result holds a grid of 21 x 7 x "
      "11 lines (line 4), the control file 21 x 7 x 6 (G 1): a results file restarts only a run "
      "on its own grid\n"}},
    // The finished grid read back by step X.
    {"KoosurfInfinite",
     [] {
         write_file("koosurf", with_line(read_file("koosurf"), 3, "1 3 0 1 0.02 inf"));
         write_example("F 2  XWM\n");
     },
     255,
     {"status: Error in reading koosurf file",
      "koosurf, line 3: value inf cannot be stored (not finite, or beyond its range)"}},
    // Without xcyc the line is laid from its bed up to its surface (with xcyc beside it, a
    // surface below the bed is a dry line whose column xcyc gives).
    {"KoosurfSurfaceBelowBed",
     [] {
         write_file("koosurf", with_line(read_file("koosurf"), 3, "1 3 0 1 1.02 0.5"));
         std::filesystem::remove("xcyc");
         write_example("F 2  XWM\n");
     },
     255,
     {"koosurf, line 3: surface 0.500000 below the bed 1.020000 of grid line (1, 3)"}},
    {"XcycNan",
     [] {
         std::vector<std::string> lines = lines_of(read_file("xcyc"));
         write_file("xcyc", with_line(read_file("xcyc"), lines.size() - 2, " nan"));
         write_example("F 2  XWM\n");
     },
     255,
     {"status: Error in reading xcyc file",
      "value nan cannot be stored (not finite, or beyond its range)"}},
    // The bed grid and the fixed bed.
    {"KoordinaNan",
     [] { write_file("koordina", with_line(read_file("koordina"), 5, "1 5 0 2 nan")); },
     255,
     {"koordina, line 5: value nan cannot be stored (not finite, or beyond its range)"}},
    {"KoordinaIndexBeyondInt",
     [] { write_file("koordina", with_line(read_file("koordina"), 5, "4294967297 5 0 2 0.02")); },
     255,
     {"koordina, line 5: value 4294967297 cannot be stored (not finite, or beyond its range)"}},
    {"KoominInfinite",
     [] { write_file("koomin", "1 1 0 0 -1\n1 2 0 0.5 -inf\n1 3 0 1 -1\n"); },
     255,
     {"koomin, line 2: value -inf cannot be stored (not finite, or beyond its range)"}},
    // Start concentrations read by the sediment initialisation (step I).
    {"ConresInfinite",
     [] {
         write_file("conres", "Concentrations in volume fractions.\n i, j, k, "
                              "concentration(size):\n\n2 2 2 0.001 0.001\n2 2 3 inf 0.001\n");
         write_example("F 2  WIM\nS 1 0.0003 0.03\n");
     },
     249,
     {"status: Error in reading conres file",
      "conres, line 5: value inf cannot be stored (not finite, or beyond its range)"}},
    // The time series of a transient run: the batch driver ends with its timei status.
    {"TimeiNan",
     [] {
         write_file("timei", "I 0.0 1.5 1.5 -1 -1\nI 10.0 nan 1.5 -1 -1\n");
         write_example("F 33 2.0 2\n");
     },
     2,
     {"Error in timei file: \nToo few numbers on I data set, negative time\n",
      "timei, line 2: value nan cannot be stored (not finite, or beyond its range)"},
     true},
};

INSTANTIATE_TEST_SUITE_P(BadInput, BrokenProjects, ::testing::ValuesIn(cases),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
