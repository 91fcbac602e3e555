// The headless program on the example channel with the steps that write the results and the
// grid (M), read the results back (R) and then the grid files (X).
#include "support/project.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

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
