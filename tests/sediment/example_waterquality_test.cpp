// The example project examples/waterquality run headless: a transient channel flow, then the
// water-quality loop of two components (a decaying tracer fed at the inflow through the whole
// run and by a spill, and the oxygen it consumes, reaerated at the surface), with its timeo
// lines and results.
#include "support/project.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

TEST(ExampleWaterQualityConvergence, RunsTheComponentsAndMonitorsThem) {
    ProjectDir project;
    const std::string example = std::string(NORUK_SOURCE_DIR) + "/examples/waterquality/";
    for (const char* name : {"control", "koordina", "timei"}) {
        write_file(name, read_file(example + name));
    }
    EXPECT_EQ(run_command(std::string(NORUK_BATCH_EXE) + " > stdout.txt 2> stderr.txt"), 0)
        << read_file("stderr.txt");
    EXPECT_TRUE(log_holds("Started components\n"));

    // One line per time step of the loop: the time, the tracer at the spill, the mean tracer
    // of the last cross-section and the mean oxygen over the depth at mid-channel.
    const std::vector<std::string> lines = lines_of(read_file("timeo"));
    ASSERT_EQ(lines.size(), 60u);
    double spillmax = 0.0;
    for (std::size_t n = 0; n < lines.size(); n++) {
        double time = 0.0, tracer = 0.0, outflow = 0.0, oxygen = 0.0;
        ASSERT_EQ(
            std::sscanf(lines[n].c_str(), "%lf %lf %lf %lf", &time, &tracer, &outflow, &oxygen), 4)
            << lines[n];
        EXPECT_NEAR(time, 2.0 * (n + 1), 1e-3);
        // The upwind equations are bounded by the inflow (1), the spill (2), the initial
        // oxygen (0) and the saturation (9).
        for (double value : {tracer, outflow}) {
            EXPECT_TRUE(std::isfinite(value) && value >= 0.0 && value <= 2.0) << lines[n];
        }
        EXPECT_TRUE(std::isfinite(oxygen) && oxygen >= 0.0 && oxygen <= 9.0) << lines[n];
        spillmax = std::max(spillmax, tracer);
    }
    EXPECT_GT(spillmax, 1.0); // the spill was laid

    // The tracer is fed at 1.0 through the whole run and decays at 0.01 1/s: once its front has
    // passed, the mean of the last cross-section is exp(-0.01 t) with t the travel time to its
    // centre, 18.5 m at the mean velocity 1.5 m3/s / (3 m x 1 m) = 0.5 m/s (the oxygen it takes
    // does not slow its decay). A feed of the first steps only would have left the outlet empty.
    double time = 0.0, tracer = 0.0, outflow = 0.0, oxygen = 0.0;
    ASSERT_EQ(
        std::sscanf(lines.back().c_str(), "%lf %lf %lf %lf", &time, &tracer, &outflow, &oxygen), 4);
    EXPECT_NEAR(outflow, std::exp(-0.01 * 18.5 / 0.5), 0.02) << lines.back();

    // The last results file of the run holds both components, finite and bounded.
    std::string last;
    for (const auto& entry : std::filesystem::directory_iterator(".")) {
        const std::string name = entry.path().filename().string();
        if (name.rfind("pav3_", 0) == 0 && name > last) {
            last = name;
        }
    }
    ASSERT_FALSE(last.empty());
    const std::vector<double> values = vtk_block_values(read_file(last), "Water_Quality");
    ASSERT_EQ(values.size(), 2u * 22u * 8u * 7u); // two blocks of (x+1)(y+1)(z+1) points
    for (double value : values) {
        EXPECT_TRUE(std::isfinite(value) && value >= 0.0 && value <= 9.0) << value;
    }
    // The two components stand at one level under names of their own, from their Q 0 names.
    for (const char* name : {"Water_Quality_5_tracer ", "Water_Quality_5_oxygen "}) {
        EXPECT_EQ(vtk_block_values(read_file(last), name).size(), 22u * 8u * 7u) << name;
    }
}
