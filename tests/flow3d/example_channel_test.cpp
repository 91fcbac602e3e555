// The example project examples/channel run headless: a converged three-dimensional turbulent
// channel flow (k-epsilon), its results and its grid files.
#include "support/project.h"

#include <gtest/gtest.h>

#include <cstdio>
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
    // k and epsilon were solved: the last residual line has their residuals (equations 5 and
    // 6), small but not zero.
    const std::size_t last = log.rfind("Iter: ");
    ASSERT_NE(last, std::string::npos);
    long iteration = 0;
    double residuals[6] = {};
    ASSERT_EQ(std::sscanf(log.c_str() + last, "Iter: %ld, Resid: %lf %lf %lf %lf %lf %lf",
                          &iteration, &residuals[0], &residuals[1], &residuals[2], &residuals[3],
                          &residuals[4], &residuals[5]),
              7);
    EXPECT_GT(residuals[4], 0.0);
    EXPECT_GT(residuals[5], 0.0);
    EXPECT_TRUE(file_exists("result"));
    EXPECT_TRUE(file_exists("koosurf"));
    EXPECT_TRUE(file_exists("xcyc"));
}
