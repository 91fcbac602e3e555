// The headless program on the example channel with the steps that write the results and the
// grid (M), read the results back (R) and then the grid files (X).
#include "support/project.h"
#include "support/resultfile.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

namespace {

int count_of(const std::string& text, const std::string& part) {
    int count = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) {
        count++;
    }
    return count;
}

} // namespace

TEST(ResultsBatch, WriteReadResultsAndGridFiles) {
    ProjectDir project;
    const std::string example = std::string(NORUK_SOURCE_DIR) + "/examples/channel/";
    write_file("koordina", read_file(example + "koordina"));
    std::istringstream control(read_file(example + "control"));
    std::string text;
    std::string line;
    while (std::getline(control, line)) {
        text += (line.rfind("F 2 ", 0) == 0 ? std::string("F 2  MRX") : line) + "\n";
    }
    write_file("control", text);

    ASSERT_EQ(run_command(std::string(NORUK_BATCH_EXE) + " > stdout.txt 2> stderr.txt"), 0)
        << read_file("stderr.txt");
    EXPECT_TRUE(file_exists("result"));
    EXPECT_TRUE(file_exists("koosurf"));
    EXPECT_TRUE(file_exists("xcyc"));
    const std::string log = read_file("boogie");
    // 22 x 8 x 8 nodes of the 21 x 7 x 6 grid, every one read back.
    EXPECT_NE(log.find("Have read 1408 cells from result file\n"), std::string::npos) << log;
    EXPECT_EQ(log.find("Warning"), std::string::npos) << log;
    EXPECT_NE(log.find("Have used file 'koosurf'"), std::string::npos) << log;
    EXPECT_NE(log.find("Reading data from xcyc"), std::string::npos) << log;
    EXPECT_LT(log.find("In readres"), log.find("Reading data from xcyc"));
}

// An output mode of F 48 that writes no file of its own is said once per run, on standard
// error and in the log, however often the run writes its results (the flow's end and two M
// steps); the modes that write files say nothing of it.
TEST(ResultsBatch, ModeThatWritesNoFileSaysSoOnce) {
    struct Case {
        int mode;
        bool writesnothing;
    };
    const Case cases[] = {{6, true},  {13, true}, {18, true}, {21, true},
                          {40, true}, {0, false}, {5, false}, {20, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        ProjectDir project;
        copy_example("channel", "K 1 5 10000\nF 2  WMM\nF 48 " + std::to_string(c.mode) + "\n");
        ASSERT_EQ(run_noruk_batch(), 0) << read_file("stderr.txt");
        const std::string line =
            "F 48 " + std::to_string(c.mode) + " is an output mode that writes no file of its own";
        const int expected = c.writesnothing ? 1 : 0;
        EXPECT_EQ(count_of(read_file("stderr.txt"), "noruk: " + line), expected)
            << read_file("stderr.txt");
        EXPECT_EQ(count_of(read_file("boogie"), line), expected);
        EXPECT_EQ(file_exists("result"), c.mode == 0 || c.mode == 5);
    }
}
