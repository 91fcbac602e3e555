// The results writer as a driver: which files and branches each output mode and extra output
// gives, the numbered names, the surface grid at the end of a run, and the busy flag.
#include "common/arrays.h"
#include "common/control.h"
#include "common/equation.h"
#include "common/exitstatus.h"
#include "common/grid.h"
#include "common/runstate.h"
#include "outputtext.h"
#include "results/results.h"
#include "support/calllog.h"
#include "support/fixture.h"
#include "support/project.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {
using Names = std::vector<std::string>;

// The branches of the writer that were called, in order.
Names branches_called() {
    Names names;
    for (const CallRecord& call : calllog_snapshot()) {
        if (call.name.rfind("writeres_", 0) == 0) {
            names.push_back(call.name);
        }
    }
    return names;
}

bool build_small_channel() {
    Channel channel = straight_channel();
    return build_channel(channel);
}

} // namespace

// Output modes of F 48: the files each mode writes, the branches still handed over, and the
// status line of its last file. Modes 1 to 4 write interres (empty without an interpol file),
// mode 19 needs interpol and ends the call when it is missing.
TEST(Writeres, OutputModes) {
    const char* result = "have written result file  ";
    const struct {
        int mode;
        Names files;
        Names branches;
        const char* status;
    } modes[] = {
        {0, {"result"}, {}, result},
        {1, {"interres"}, {}, "before"},
        {2, {"interres"}, {}, "before"},
        {3, {"interres"}, {}, "before"},
        {4, {"interres"}, {}, "before"},
        {5, {"habitat", "result"}, {}, result},
        {6, {}, {}, "before"},
        {7, {"tecplot"}, {}, "have written Tecplot file  "},
        {8, {"tecplot3.dat"}, {}, "have written Tecplot 3D file  "},
        {9, {"tecplot2.dat"}, {}, "have written Tecplot 2D file  "},
        {10, {"ParaView3.vtk"}, {}, "have written ParaView 3D file  "},
        {11, {"ParaView2.vtk"}, {}, "have written ParaView 2D file  "},
        {12, {"tecplot3.dat"}, {}, "have written Tecplot 3D file  "},
        {13, {}, {}, "before"},
        {15, {}, {}, "before"},
        {18, {}, {}, "before"},
        {19, {}, {}, "Error opening interpol file"},
        {20, {"sumforce"}, {}, "have written 'sumforce' file  "},
        {21, {}, {}, "before"},
        {-1, {}, {}, "before"},
    };
    for (const auto& m : modes) {
        SCOPED_TRACE("F 48 = " + std::to_string(m.mode));
        ProjectDir project;
        ASSERT_TRUE(build_small_channel());
        calllog_clear();
        resultformat = m.mode;
        set_statustext("before");
        writeres();
        EXPECT_EQ(files_written(), m.files);
        EXPECT_EQ(branches_called(), m.branches);
        EXPECT_EQ(get_statustext(), m.status);
        EXPECT_EQ(equation, EQ_U);
        EXPECT_EQ(writebusy, 0);
    }
}

// The files of the Tecplot and VTK modes start as their formats do.
TEST(Writeres, ExchangeFilesOfTheModesStartWithTheirHeaders) {
    const struct {
        int mode;
        const char* name;
        const char* start;
    } modes[] = {
        {8, "tecplot3.dat", "TITLE = \""},
        {9, "tecplot2.dat", "TITLE = \"PLAN-3_"},
        {10, "ParaView3.vtk", "# vtk DataFile Version 2.0\n"},
        {11, "ParaView2.vtk", "# vtk DataFile Version 2.0\n"},
    };
    for (const auto& m : modes) {
        SCOPED_TRACE("F 48 = " + std::to_string(m.mode));
        ProjectDir project;
        ASSERT_TRUE(build_small_channel());
        resultformat = m.mode;
        writeres();
        EXPECT_EQ(read_file(m.name).rfind(m.start, 0), 0u);
    }
}

// Extra outputs of F 212, at most one per call, after the files of the mode: files, or lines
// appended to the log.
TEST(Writeres, ExtraOutputs) {
    const struct {
        int mode;
        int extra;
        Names files;
    } extras[] = {
        {6, 0, {}},
        {6, 1, {}},
        {6, 2, {}},
        {0, 3, {"innflow.t", "result"}},
        {6, 4, {"koordina.in"}},
        {6, 5, {}},
        {6, 7, {}},
        {20, 8, {"boogie.slo", "sumforce"}},
        {5, 9, {"habitat", "result"}},
    };
    for (const auto& e : extras) {
        SCOPED_TRACE("F 48 = " + std::to_string(e.mode) + ", F 212 = " + std::to_string(e.extra));
        ProjectDir project;
        ASSERT_TRUE(build_small_channel());
        calllog_clear();
        resultformat = e.mode;
        extraoutput = e.extra;
        writeres();
        EXPECT_EQ(files_written(), e.files);
        EXPECT_EQ(branches_called(), Names{});
        EXPECT_EQ(log_holds("Average bed velocity vector"), e.extra == 1);
        EXPECT_EQ(log_holds("Averaged velocity vectors"), e.extra == 2);
    }
}

TEST(Writeres, NumberedNamesHaveAtLeastFiveDigits) {
    const struct {
        NumberedFamily family;
        long number;
        const char* name;
    } names[] = {
        {NumberedFamily::result, 0, "result.00000"},
        {NumberedFamily::result, 9, "result.00009"},
        {NumberedFamily::result, 10, "result.00010"},
        {NumberedFamily::result, 1234, "result.01234"},
        {NumberedFamily::result, 9999, "result.09999"},
        {NumberedFamily::result, 10000, "result.10000"},
        {NumberedFamily::result, 123456, "result.123456"},
        {NumberedFamily::tecplot3, 99, "tec3_00099.dat"},
        {NumberedFamily::tecplot2, 100, "tec2_00100.dat"},
        {NumberedFamily::paraview3, 0, "pav3_00000.vtk"},
        {NumberedFamily::paraview2, 54321, "pav2_54321.vtk"},
    };
    for (const auto& n : names) {
        EXPECT_EQ(numbered_name(n.family, n.number), n.name);
    }
}

// With P 10 set, each call writes the first free name of the family, searched from 0.
TEST(Writeres, NumberedResultTakesTheFirstFreeName) {
    ProjectDir project;
    ASSERT_TRUE(build_small_channel());
    resultnumbering = 5;
    for (int n = 0; n <= 9; n++) {
        write_file(numbered_name(NumberedFamily::result, n), "taken");
    }
    writeres();
    EXPECT_TRUE(file_exists("result.00010"));
    EXPECT_FALSE(file_exists("result"));
    EXPECT_EQ(read_file("result.00009"), "taken");

    // A number freed by deleting its file is used again.
    std::filesystem::remove("result.00000");
    writeres();
    EXPECT_NE(read_file("result.00000"), "taken");
    EXPECT_FALSE(file_exists("result.00011"));
    EXPECT_EQ(read_file("result.00000").rfind("Results from NORUK", 0), 0u);
}

// The numbered families of the Tecplot and VTK modes: each call writes the first free name,
// searched from 0.
TEST(Writeres, NumberedNamesOfTheOtherFamilies) {
    const struct {
        int mode;
        NumberedFamily family;
    } families[] = {
        {8, NumberedFamily::tecplot3},   {12, NumberedFamily::tecplot3},
        {9, NumberedFamily::tecplot2},   {10, NumberedFamily::paraview3},
        {11, NumberedFamily::paraview2},
    };
    for (const auto& f : families) {
        SCOPED_TRACE("F 48 = " + std::to_string(f.mode));
        ProjectDir project;
        ASSERT_TRUE(build_small_channel());
        resultformat = f.mode;
        resultnumbering = 1;
        writeres();
        writeres();
        EXPECT_EQ(files_written(), (Names{numbered_name(f.family, 0), numbered_name(f.family, 1)}));
        std::filesystem::remove(numbered_name(f.family, 0));
        write_file(numbered_name(f.family, 2), "taken");
        writeres();
        EXPECT_EQ(files_written(), (Names{numbered_name(f.family, 0), numbered_name(f.family, 1),
                                          numbered_name(f.family, 2)}));
        EXPECT_EQ(read_file(numbered_name(f.family, 2)), "taken");
    }
}

// writebusy is 1 while the writer works and comes back as the caller left it: 0 after a lone
// call, 1 inside batch step M, which brackets writeres and writexcyc. The flag is read while
// the writer waits on interpol, a pipe that a second thread opens and fills: its open returns
// only once the writer has opened the other end, so the writer is then inside its call.
TEST(Writeres, BusyFlagIsGivenBackAsFound) {
    for (int found : {0, 1}) {
        SCOPED_TRACE("writebusy found " + std::to_string(found));
        ProjectDir project;
        ASSERT_TRUE(build_small_channel());
        ASSERT_EQ(::mkfifo("interpol", 0600), 0);
        int during = -1;
        std::thread feeder([&during] {
            FILE* pipe = std::fopen("interpol", "w");
            if (pipe == nullptr) {
                return;
            }
            during = writebusy;
            std::fputs("M 4.0 1.0\n", pipe);
            std::fclose(pipe);
        });
        resultformat = 1;
        writebusy = found;
        ninterpol = 0;
        writeres();
        // A writer that never read interpol would leave the feeder waiting: release it.
        const int release = ::open("interpol", O_RDONLY | O_NONBLOCK);
        feeder.join();
        ::close(release);
        EXPECT_EQ(during, 1);
        EXPECT_EQ(writebusy, found);
        EXPECT_EQ(lines_of(read_file("interres")).size(), 1u);

        writexcyc();
        EXPECT_EQ(writebusy, found);
    }
}

// koosurf at the end of a run: F 36 > 0 or F 37 > 0, and IterCount = MaxIter; spillmid after
// it in free-surface mode 1.
TEST(Writeres, SurfaceGridAtTheEndOfARun) {
    const struct {
        int surface;
        int sedmethod;
        long iteration;
        bool koosurf;
        bool spillmid;
    } cases[] = {
        {0, 0, 50, false, false}, {1, 0, 50, true, true},  {2, 0, 50, true, false},
        {0, 1, 50, true, false},  {0, 2, 50, true, false}, {1, 0, 49, false, false},
        {3, 2, 51, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("F 36 = " + std::to_string(c.surface) + ", F 37 = " +
                     std::to_string(c.sedmethod) + ", IterCount = " + std::to_string(c.iteration));
        ProjectDir project;
        ASSERT_TRUE(build_small_channel());
        calllog_clear();
        surfacemode = c.surface;
        SedMethod = c.sedmethod;
        MaxIter = 50;
        IterCount = c.iteration;
        writeres();
        EXPECT_EQ(file_exists("koosurf"), c.koosurf);
        EXPECT_EQ(file_exists("spillmid"), c.spillmid);
        EXPECT_TRUE(file_exists("result"));
    }
}

// A koosurf that cannot be written at the end of a run is reported, and the call goes on:
// spillmid and the results file are still written.
TEST(Writeres, SurfaceGridThatCannotBeWrittenIsReportedAndTheCallGoesOn) {
    ProjectDir project;
    ASSERT_TRUE(build_small_channel());
    std::filesystem::create_directories("koosurf/taken"); // rename over it fails
    calllog_clear();
    surfacemode = 1;
    MaxIter = 10;
    IterCount = 10;
    writeres();
    EXPECT_TRUE(log_holds(" cannot open file koosurf ("));
    EXPECT_TRUE(file_exists("result"));
    EXPECT_TRUE(file_exists("spillmid"));
    EXPECT_EQ(writebusy, 0);
    EXPECT_EQ(files_written(), (Names{"koosurf", "result", "spillmid"})); // no temporary file
}

// A results file that cannot be created ends the process with its message.
TEST(Writeres, ResultThatCannotBeCreatedEndsTheProcess) {
    ProjectDir project;
    ASSERT_TRUE(build_small_channel());
    std::filesystem::create_directories("result/taken");
    EXPECT_EXIT(writeres(), ::testing::ExitedWithCode(shell_status(ExitStatus::file_access)),
                "cannot open file 'result' ");
    EXPECT_EQ(files_written(), Names{"result"});
}

// A file of a Tecplot or VTK mode that cannot be created ends the process with its message.
TEST(Writeres, ExchangeFileThatCannotBeCreatedEndsTheProcess) {
    const struct {
        int mode;
        const char* name;
        const char* message;
    } files[] = {
        {7, "tecplot", "cannot open file 'tecplot' "},
        {8, "tecplot3.dat", "cannot open file 'tecplot3.dat' "},
        {12, "tecplot3.dat", "cannot open file 'tecplot3.dat' "},
        {9, "tecplot2.dat", "cannot open file 'tecplot2.dat' "},
        {10, "ParaView3.vtk", "cannot open file 'ParaView3.vtk' "},
        {11, "ParaView2.vtk", "cannot open file 'ParaView2.vtk' "},
    };
    for (const auto& f : files) {
        SCOPED_TRACE("F 48 = " + std::to_string(f.mode));
        ProjectDir project;
        ASSERT_TRUE(build_small_channel());
        resultformat = f.mode;
        // A directory under the name: the finished file cannot be put in its place.
        std::filesystem::create_directories(std::string(f.name) + "/taken");
        EXPECT_EXIT(writeres(), ::testing::ExitedWithCode(shell_status(ExitStatus::file_access)),
                    f.message);
        EXPECT_EQ(files_written(), Names{f.name});
    }
}
