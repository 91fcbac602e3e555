// The example project examples/channel2d run headless: a converged depth-averaged channel flow
// (k-epsilon), started by step W with F 44 = 1 as the example stands, and by step D alone.
#include "support/project.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <ostream>
#include <regex>
#include <string>

namespace {

struct ExampleCase {
    const char* name;
    const char* from; // a line of the example's control file ...
    const char* to;   // ... and what replaces it
};

void PrintTo(const ExampleCase& item, std::ostream* out) {
    *out << item.name;
}

const ExampleCase examplecases[] = {
    {"StepWithDepthAveragedSwitch", "", ""},
    {"StepD", "F 44 1 ", "F 44 0 "},
};

class ExampleChannel2DConvergence : public ::testing::TestWithParam<ExampleCase> {};

TEST_P(ExampleChannel2DConvergence, ConvergesAndWritesItsResults) {
    ProjectDir project;
    const ExampleCase& item = GetParam();
    const std::string example = std::string(NORUK_SOURCE_DIR) + "/examples/channel2d/";
    std::string control = read_file(example + "control");
    if (item.from[0] != '\0') {
        control = std::regex_replace(control, std::regex(item.from), item.to);
        control = std::regex_replace(control, std::regex("F 2  WM"), "F 2  DM");
    }
    write_file("control", control);
    write_file("koordina", read_file(example + "koordina"));
    EXPECT_EQ(run_command(std::string(NORUK_BATCH_EXE) + " > stdout.txt 2> stderr.txt"), 0)
        << read_file("stderr.txt");
    const std::string log = read_file("boogie");
    EXPECT_NE(log.find("Solution converged\n"), std::string::npos) << log;
    EXPECT_EQ(log.find("Solution diverged"), std::string::npos);
    // k was solved (its residual is small but not zero); epsilon is fixed in every column by
    // the bed law, so its residual is zero.
    const std::size_t last = log.rfind("Iter: ");
    ASSERT_NE(last, std::string::npos);
    long iteration = 0;
    double residuals[6] = {};
    ASSERT_EQ(std::sscanf(log.c_str() + last, "Iter: %ld, Resid: %lf %lf %lf %lf %lf %lf",
                          &iteration, &residuals[0], &residuals[1], &residuals[2], &residuals[3],
                          &residuals[4], &residuals[5]),
              7);
    EXPECT_GT(residuals[4], 0.0);
    EXPECT_EQ(residuals[5], 0.0);
    EXPECT_TRUE(file_exists("result"));
}

INSTANTIATE_TEST_SUITE_P(Runs, ExampleChannel2DConvergence, ::testing::ValuesIn(examplecases),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
