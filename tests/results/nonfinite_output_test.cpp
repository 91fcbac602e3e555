// A writer that puts a number that is not finite into a file the program reads back, or into an
// exchange file, reports it: the status line names the field and the file, the log names the
// field, the node and the file, and the run counts as failed (abortflag), so that noruk-batch
// never ends such a run with status 0. The file is still written.
#include "common/arrays.h"
#include "common/control.h"
#include "common/grid.h"
#include "common/runstate.h"
#include "results/results.h"
#include "sediment/sediment.h"
#include "setup/setup.h"
#include "support/fixture.h"
#include "support/project.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

namespace {

struct NonFiniteCase {
    const char* name;
    void (*spoil)(double value); // puts the value into one cell of a field
    void (*write)();
    const char* file;
    const char* status;
    const char* logline;
};

void PrintTo(const NonFiniteCase& item, std::ostream* out) {
    *out << item.name;
}

class NonFiniteOutput : public ::testing::TestWithParam<NonFiniteCase> {};

TEST_P(NonFiniteOutput, IsReportedAndFailsTheRun) {
    const NonFiniteCase& item = GetParam();
    ProjectDir project;
    ASSERT_TRUE(build_channel(straight_channel()));
    abortflag = 0;
    // A clean field is written without a report, under the file's own name.
    item.write();
    std::string name = item.file;
    if (name.rfind(FAILED_PREFIX, 0) == 0) {
        name = name.substr(std::string(FAILED_PREFIX).size());
    }
    ASSERT_TRUE(file_exists(name));
    EXPECT_EQ(abortflag, 0);
    EXPECT_EQ(read_file("boogie").find("non-finite"), std::string::npos);

    item.spoil(std::numeric_limits<double>::quiet_NaN());
    item.write();
    EXPECT_TRUE(file_exists(item.file));
    EXPECT_EQ(abortflag, 1);
    EXPECT_EQ(get_statustext(), item.status);
    EXPECT_NE(read_file("boogie").find(item.logline), std::string::npos) << read_file("boogie");
}

const NonFiniteCase cases[] = {
    {"ResultVelocity", [](double v) { xvel[3][2][4] = v; }, [] { writeres_result("result"); },
     "result", "Non-finite u in result",
     "Error: non-finite value nan of u at node (3, 2, 4) written to 'result'\n"},
    {"ResultPressure", [](double v) { pressure[2][3][0] = v; }, [] { writeres_result("result"); },
     "result", "Non-finite p in result",
     "Error: non-finite value nan of p at node (2, 3, 0) written to 'result'\n"},
    // The grid files of a state that is not finite go to files of their own, beside the good
    // ones.
    {"KoosurfSurface", [](double v) { zc[4][2][znumber] = v; }, [] { writekoosurf(); },
     "failed_koosurf", "Non-finite surface level in failed_koosurf",
     "Error: non-finite value nan of surface level at node (4, 2) written to 'failed_koosurf'\n"},
    {"XcycLevel", [](double v) { zc[2][3][2] = v; }, [] { writexcyc(); }, "failed_xcyc",
     // koosurf, written first, holds levels 0 and znumber only.
     "Non-finite z in failed_xcyc",
     "Error: non-finite value nan of z at node (2, 3, 2) written to 'failed_xcyc'\n"},
    {"ConresConcentration", [](double v) { conc[1][3][3][2] = v; }, [] { writeconres(); },
     "conres.new", "Non-finite conc in conres.new",
     "Error: non-finite value nan of conc 1 at node (3, 3, 2) written to 'conres.new'\n"},
    {"ParaViewEpsilon", [](double v) { epsilon[2][2][3] = v; }, [] { writeparaview(); },
     "failed_ParaView.vtk", "Non-finite epsilon in failed_ParaView.vtk",
     "Error: non-finite value nan of epsilon at node (2, 2, 3) written to "
     "'failed_ParaView.vtk'\n"},
    {"BlockMeshLevel", [](double v) { zc[3][3][znumber] = v; }, [] { writeblockmesh(); },
     "blockMeshDict", "Non-finite z in blockMeshDict",
     "Error: non-finite value nan of z at node (3, 3, 5) written to 'blockMeshDict'\n"},
};

INSTANTIATE_TEST_SUITE_P(Writers, NonFiniteOutput, ::testing::ValuesIn(cases),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace

// The output variables of the VTK and Tecplot results files (G 24) are written numbers too: a
// water-quality component that is not finite is reported with the name of its variable, which
// carries the component, and the node.
TEST(NonFiniteOutputVariables, AreReportedWithTheirComponent) {
    struct Case {
        void (*write)();
        const char* file;
        const char* name;
    };
    const Case cases[] = {
        {[] { writeres_paraview3("ParaView3.vtk"); }, "ParaView3.vtk",
         "Water_Quality_4_component_1"},
        {[] { writeres_tecplot3("tecplot3.dat"); }, "tecplot3.dat", "Water Quality 4 component 1"},
    };
    for (const Case& item : cases) {
        SCOPED_TRACE(item.file);
        ProjectDir project;
        clearpointers(); // fresh fields for each writer
        Channel channel = straight_channel();
        channel.parameters = [] { nwq = 2; };
        ASSERT_TRUE(build_channel(channel));
        PlotpointNo = 1;
        Plotpoint[0] = {4, 1, 'q'};
        abortflag = 0;
        item.write();
        EXPECT_EQ(abortflag, 0) << read_file("boogie");

        // A cell away from the banks: the nodes on a bank show the cell next to them, and
        // would be met first.
        wqconc[1][3][3][4] = std::numeric_limits<double>::infinity();
        item.write();
        EXPECT_TRUE(file_exists(item.file));
        EXPECT_EQ(abortflag, 1);
        EXPECT_EQ(get_statustext(), std::string("Non-finite ") + item.name + " in " + item.file);
        EXPECT_TRUE(log_holds(std::string("Error: non-finite value inf of ") + item.name +
                              " at node (3, 3, 4) written to '" + item.file + "'\n"))
            << read_file("boogie");
    }
}
