// Plug-in libraries: found beside the running program, bound by name with the declared types,
// and a library or function that is not there ends the run with a log line naming it.
#include "common/plugin.h"

#include "common/exitstatus.h"
#include "common/pluginapi.h"
#include "support/project.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>

namespace {

std::filesystem::path program_directory() {
    return std::filesystem::read_symlink("/proc/self/exe").parent_path();
}

TEST(Plugin, LibrariesLieBesideTheProgram) {
    for (const char* library : {NEARBOUND_LIBRARY, PLANTSRC_LIBRARY, SEDFORMS_LIBRARY,
                                SLOPECONC_LIBRARY, AGGREG1_LIBRARY, BANKFAIL1_LIBRARY}) {
        const std::filesystem::path path = plugin_path(library);
        EXPECT_EQ(path.parent_path(), program_directory());
        EXPECT_EQ(path.filename().string(), std::string(library) + ".so");
        EXPECT_TRUE(std::filesystem::exists(path)) << path;
    }
}

// A function bound by name computes what its library says: the drag work of plants,
// 0.5 rho Cd a |U|^3 V with Cd = 1, whichever directory the project is in.
TEST(Plugin, FunctionIsBoundByName) {
    ProjectDir project;
    auto* work = plugin_bind<decltype(computeSourceKinen)>(PLANTSRC_LIBRARY, "computeSourceKinen");
    const double a = 0.5, speed = 2.0, volume = 0.1;
    EXPECT_DOUBLE_EQ(work(1, 5, 0.35, speed, volume, 0.2, a, 0.01, 0.001, 0.0, 0.0, 0.0, 0.0),
                     0.5 * 1000.0 * a * std::pow(speed, 3.0) * volume);
    // Bound again: the same function of the library already open.
    EXPECT_EQ(plugin_bind<decltype(computeSourceKinen)>(PLANTSRC_LIBRARY, "computeSourceKinen"),
              work);
}

struct Missing {
    const char* name;
    const char* library;
    const char* function;
    std::string log; // the start of the log line
};

TEST(Plugin, MissingLibraryOrFunctionEndsTheRun) {
    const std::string directory = program_directory().string();
    const Missing cases[] = {
        {"no such library", "nosuchlibrary", "computeWallLaws",
         "Error: cannot load plug-in library " + directory + "/nosuchlibrary.so: "},
        {"no such function", NEARBOUND_LIBRARY, "computeNothing",
         "Error: plug-in library " + directory + "/nearbound.so has no function computeNothing\n"},
    };
    for (const Missing& c : cases) {
        SCOPED_TRACE(c.name);
        ProjectDir project;
        EXPECT_EXIT(plugin_function(c.library, c.function),
                    ::testing::ExitedWithCode(shell_status(ExitStatus::project_data)),
                    "noruk: exit -1 \\(status: Error in plug-in library");
        EXPECT_EQ(read_file("boogie").rfind(c.log, 0), 0u) << read_file("boogie");
    }
}

TEST(Plugin, MissingLibraryWithoutALogEndsWithMinusThree) {
    ProjectDir project;
    std::filesystem::create_directory("boogie");
    EXPECT_EXIT(plugin_function("nosuchlibrary", "computeWallLaws"),
                ::testing::ExitedWithCode(shell_status(ExitStatus::file_access)),
                "status: cannot open file 'boogie' ");
}

} // namespace
