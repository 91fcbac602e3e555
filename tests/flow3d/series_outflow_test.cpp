// The outflow discharge of the time series (the second discharge of the I rows of timei) at the
// downstream end of a transient run whose level moves: the end passes that discharge, whatever
// the inflow, and the reach stores the difference. Runs of noruk-batch on reduced meander reaches
// (make_meander.py) and on the straight channels of the examples, depth-averaged and
// three-dimensional, with the level by continuity (F 36 1) and from the pressure (F 36 2), with
// the G 7 records of the ends and without them (the default outflow, its ghosts rebuilt from
// the last cross-section in every iteration).
#include "support/project.h"
#include "support/resultfile.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

namespace {

constexpr double STEP = 2.0; // s
constexpr int STEPS = 10;

struct SeriesOutflowCase {
    const char* name;
    const char* example; // an example channel (examples/NAME), or nullptr for a meander reach
    const char* grid;    // make_meander.py grid lines
    const char* bends;   // make_meander.py options, "" for the example's bends
    bool averaged;       // depth-averaged (F 2 D), else three-dimensional
    bool records;        // the G 7 records of the ends kept, else the default outflow
    const char* mode;    // F 36
    double inflow;       // m3/s, of the steady flow and of the rows
    double outflow;      // m3/s, of the rows
};
void PrintTo(const SeriesOutflowCase& c, std::ostream* out) {
    *out << c.name;
}

// Water over the reach of a surface grid file, m3: every column's plan area times the mean depth
// of its four grid points.
double reach_water(const SurfaceGrid& grid) {
    return columns_volume(grid, [&grid](int i, int j) {
        const SurfacePoint& p = grid.at({i, j});
        return p.level - p.bed;
    });
}

class SeriesOutflow : public ::testing::TestWithParam<SeriesOutflowCase> {};

// The reach converged in steady flow (the meander at 150 m3/s, the channels at 1.5 m3/s),
// continued for ten steps of 2 s under rows that hold the inflow and give the outflow two
// thirds or four thirds of it from the start. From the numbered files the run writes every step
// (the levels of koosurf.n and koosurf.n+1, the face fluxes of result.n):
// - the outflow section (grid line xnumber) passes the rows' outflow and the inflow section
//   their inflow, within 0.1 % (the precision of the files);
// - each step fills the reach at the rate inflow less outflow of the rows, or drains it at the
//   rate outflow less inflow, within 0.5 % of the inflow (the levels of koosurf carry a tenth
//   of a millimetre, some 0.1 % of a step's inflow over the reach).
// An outflow laid on the last columns alone, and not on the ghosts beyond them, was gone with
// the next step's momentum (the depth-averaged outlet passed 150 m3/s and stored nothing) and,
// above the inflow, scaled the last columns up step after step until the outlet ran away
// (diverged after ten steps); a default outflow rescaled to the inflow in every iteration under
// F 36 2, or rebuilt from the last cross-section under F 36 1, passed what the level let out.
TEST_P(SeriesOutflow, OutletPassesTheSeriesAndTheReachStoresTheDifference) {
    const SeriesOutflowCase& c = GetParam();
    ProjectDir project;
    std::vector<std::string> changes;
    if (!c.records) {
        changes.push_back("-G 7");
    }
    if (c.averaged && c.example == nullptr) {
        changes.insert(changes.end(), {"F 2  DM", "K 5 0 0 0 1 0 0"});
    }
    const std::string steady = "steady";
    if (c.example != nullptr) {
        std::filesystem::create_directory(steady);
        std::filesystem::current_path(steady);
        std::string lines = "F 206 1\n";
        for (const std::string& change : changes) {
            lines += change + "\n";
        }
        copy_example(c.example, lines);
        std::filesystem::current_path("..");
        ASSERT_EQ(run_noruk_batch_in(steady), 0) << read_file(steady + "/stderr.txt");
    } else {
        ASSERT_EQ(converge_meander(steady, c.grid, c.bends, changes), 0)
            << read_file(steady + "/stderr.txt");
    }
    const std::string run = "run";
    std::filesystem::create_directory(run);
    for (const char* file : {"koordina", "koosurf", "xcyc", "result", "control"}) {
        std::filesystem::copy_file(steady + "/" + file, run + "/" + file);
    }
    char rows[128];
    std::snprintf(rows, sizeof rows, "I 0 %g %g -1 -1\nI 100000 %g %g -1 -1\n", c.inflow, c.outflow,
                  c.inflow, c.outflow);
    write_file(run + "/timei", rows);
    write_file(run + "/control", changed_control(read_file(run + "/control"),
                                                 {c.averaged ? "F 2  XRDM" : "F 2  XRWM",
                                                  "K 1 " + std::to_string(STEPS) + " 100000",
                                                  "F 33 2 5", c.mode, "P 10 1", "F 206 1"}));
    ASSERT_EQ(run_noruk_batch_in(run), 0) << read_file(run + "/stderr.txt");
    for (int m = 0; m + 1 < STEPS; m++) {
        SCOPED_TRACE(testing::Message() << "step " << m + 1);
        const SurfaceGrid before = read_koosurf(numbered_file(run, "koosurf", m));
        const SurfaceGrid after = read_koosurf(numbered_file(run, "koosurf", m + 1));
        const ResultFile result = read_result_file(numbered_file(run, "result", m));
        ASSERT_FALSE(before.empty());
        ASSERT_FALSE(after.empty());
        ASSERT_GT(result.xnumber, 0);
        EXPECT_NEAR(section_discharge(result, 1, c.averaged), c.inflow, 1e-3 * c.inflow);
        EXPECT_NEAR(section_discharge(result, result.xnumber, c.averaged), c.outflow,
                    1e-3 * c.outflow);
        const double stored = (reach_water(after) - reach_water(before)) / STEP; // m3/s
        EXPECT_NEAR(stored, c.inflow - c.outflow, 0.005 * c.inflow);
    }
}

// Two bends of 80 m turning by 90 degrees on 800 m.
constexpr const char* TWO_BENDS = "--bends 2 --radius 80 --bend-angle 90 --length 800";

const SeriesOutflowCase series_outflow_cases[] = {
    {"AveragedMeanderContinuityBelowInflow", nullptr, "61 11 4", "", true, true, "F 36 1", 150.0,
     100.0},
    {"AveragedMeanderContinuityAboveInflow", nullptr, "61 11 4", "", true, true, "F 36 1", 150.0,
     200.0},
    {"AveragedMeanderPressureBelowInflow", nullptr, "61 11 4", "", true, true, "F 36 2", 150.0,
     100.0},
    {"AveragedTwoBendsPressureAboveInflow", nullptr, "41 11 4", TWO_BENDS, true, true, "F 36 2",
     150.0, 200.0},
    {"AveragedMeanderDefaultOutflowContinuityAboveInflow", nullptr, "41 9 4", "", true, false,
     "F 36 1", 150.0, 200.0},
    {"AveragedMeanderDefaultOutflowPressureBelowInflow", nullptr, "41 9 4", "", true, false,
     "F 36 2", 150.0, 100.0},
    {"AveragedChannelContinuityBelowInflow", "channel2d", "", "", true, false, "F 36 1", 1.5, 1.0},
    {"AveragedChannelPressureAboveInflow", "channel2d", "", "", true, false, "F 36 2", 1.5, 2.0},
    {"ThreeDMeanderContinuityBelowInflow", nullptr, "41 9 5", "", false, true, "F 36 1", 150.0,
     100.0},
    {"ThreeDMeanderDefaultOutflowContinuityAboveInflow", nullptr, "41 9 5", "", false, false,
     "F 36 1", 150.0, 200.0},
    {"ThreeDMeanderDefaultOutflowPressureBelowInflow", nullptr, "41 9 5", "", false, false,
     "F 36 2", 150.0, 100.0},
    {"ThreeDChannelPressureBelowInflow", "channel", "", "", false, false, "F 36 2", 1.5, 1.0},
};

INSTANTIATE_TEST_SUITE_P(Ends, SeriesOutflow, ::testing::ValuesIn(series_outflow_cases),
                         [](const ::testing::TestParamInfo<SeriesOutflowCase>& info) {
                             return std::string(info.param.name);
                         });

} // namespace
