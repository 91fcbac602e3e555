// The example project examples/channel run headless: a converged three-dimensional channel
// flow, its results and its grid files.
#include "support/project.h"

#include <gtest/gtest.h>

#include <string>

TEST(ExampleChannelConvergence, ConvergesAndWritesItsResults) {
    ProjectDir project;
    const std::string example = std::string(NORUK_SOURCE_DIR) + "/examples/channel/";
    write_file("control", read_file(example + "control"));
    write_file("koordina", read_file(example + "koordina"));
    EXPECT_EQ(run_command(std::string(NORUK_BATCH_EXE) + " > stdout.txt 2> stderr.txt"), 0)
        << read_file("stderr.txt");
    const std::string log = read_file("boogie");
    EXPECT_NE(log.find("Solution converged\n"), std::string::npos) << log;
    EXPECT_EQ(log.find("Solution diverged"), std::string::npos);
    EXPECT_TRUE(file_exists("result"));
    EXPECT_TRUE(file_exists("koosurf"));
    EXPECT_TRUE(file_exists("xcyc"));
}
