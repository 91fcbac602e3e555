// The headless program: what it leaves in a project directory, its exit status, and the plug-in
// libraries it loads at start-up.
#include "common/exitstatus.h"
#include "common/pluginapi.h"
#include "support/project.h"
#include "support/resultfile.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {
// A river needs its discharge, outlet level and the cross-sections of its initial water
// surface (W 1 and W 2), and its grid levels (G 3).
const std::string RIVER = "G 3 0 33.3 66.7 100\nW 1 50 1.0 1.0\nW 2 2 1 4\n";

// What a project of a control file without koordina is told: it runs on the flat first grid.
const std::string FLAT_GRID_LINE =
    "noruk: koordina: no grid file beside control; wrote the flat first grid (4 cross-sections "
    "of 4 points, x 0..10 m, y 0..5 m, bed level 0) and computes on it\n";
} // namespace

TEST(NorukBatch, EmptyDirectoryWritesAProjectAndEndsWell) {
    ProjectDir project;
    EXPECT_EQ(run_noruk_batch(), 0);
    EXPECT_TRUE(file_exists("control"));
    EXPECT_TRUE(file_exists("koordina"));
    // The last status line of the run: the initial flow field was laid.
    EXPECT_NE(read_file("stdout.txt").find("Initiation terminated ok"), std::string::npos);
    EXPECT_EQ(read_file("stderr.txt"), "");
}

// Without a waiting of the user's choice the program starts itself again once, with the
// waiting of its threads chosen for the machine: the arguments reach the second start and it
// does not start a third time (it would never end).
TEST(NorukBatch, StartsAgainOnceWithItsWaiting) {
    ProjectDir project;
    EXPECT_EQ(run_command("env -u OMP_WAIT_POLICY -u GOMP_SPINCOUNT " +
                          std::string(NORUK_BATCH_EXE) + " --version > stdout.txt 2> stderr.txt"),
              0);
    EXPECT_EQ(lines_of(read_file("stdout.txt")).size(), 1u);
    EXPECT_EQ(read_file("stdout.txt").rfind("noruk-batch ", 0), 0u);
    EXPECT_EQ(read_file("stderr.txt"), "");
    // A run with the waiting left to the runtime: the project is read as usual.
    write_file("control", "G 1 4 4 4 1\nF 2 WM\n" + RIVER);
    EXPECT_EQ(run_command("env -u OMP_WAIT_POLICY -u GOMP_SPINCOUNT " +
                          std::string(NORUK_BATCH_EXE) + " > stdout.txt 2> stderr.txt"),
              0);
    EXPECT_TRUE(file_exists("result"));
}

TEST(NorukBatch, StepSequenceRunsToItsEnd) {
    ProjectDir project;
    write_file("control", "G 1 4 4 4 1\nF 2 WM\nF 20 2\n" + RIVER);
    EXPECT_EQ(run_noruk_batch(), 0);
}

// The allocation gives every run its concentrations, so a sediment step goes on: it is not
// ended for want of concentrations. This river carries no sediment (no grain size, and no step
// I before S sets up the sediment coefficients): no cell exchanges any, so the step moves
// nothing, writes zero concentrations, says why, and the run ends well.
TEST(NorukBatch, SedimentStepRunsOnTheAllocatedConcentrations) {
    ProjectDir project;
    write_file("control", "G 1 4 4 4 1\nF 2 SW\n" + RIVER);
    EXPECT_EQ(run_noruk_batch(), 0);
    EXPECT_EQ(read_file("stderr.txt"),
              FLAT_GRID_LINE + "noruk: Sediment size 1 has no grain diameter (data set S): no "
                               "transport formula has a value, and the bed-change method "
                               "computes nothing\n");
    EXPECT_TRUE(log_holds("Total change in bed levels: 0.000000e+00 qubic meters\n"));
}

TEST(NorukBatch, TransientRunWithABadTimeSeriesEndsEarly) {
    ProjectDir project;
    write_file("control", "G 1 4 4 4 1\nF 17 1.0\nF 2 W\n" + RIVER);
    write_file("timei", "I -1.0 0 0 0 0\n");
    EXPECT_EQ(run_noruk_batch(), shell_status(ExitStatus::ended_early));
    std::string error = read_file("stderr.txt");
    EXPECT_NE(error.find("without a valid time series"), std::string::npos);
    EXPECT_NE(error.find("status: Error in 'timei' file 8"), std::string::npos);
}

TEST(NorukBatch, InputErrorKeepsItsOwnCode) {
    ProjectDir project;
    write_file("control", "G 1 4 4 4 1\nF 20 -1\n");
    EXPECT_EQ(run_noruk_batch(), shell_status(ExitStatus::input));
    EXPECT_NE(read_file("stderr.txt").find("Error for F 20 in control"), std::string::npos);
}

// A value written with a decimal comma was read as the number in front of it: the channel
// computed 1 m3/s instead of 1.5, with status 0 and no word. It is an input error now, named
// with the data set, its line and the text, before anything is computed or written.
TEST(NorukBatch, DecimalCommaIsAnInputError) {
    ProjectDir project;
    copy_example("channel", "W 1 40.0 1,5 1.0");
    EXPECT_EQ(run_noruk_batch(), shell_status(ExitStatus::input));
    const std::string error = read_file("stderr.txt");
    EXPECT_NE(error.find("Input error for W 1 in control\n  number runs into ','"),
              std::string::npos)
        << error;
    EXPECT_NE(error.find(": 1,5\n  (control, line 6)"), std::string::npos) << error;
    EXPECT_FALSE(file_exists("result"));
}

// A flow that fails: the example channel with its momentum equations over-relaxed fivefold
// diverges within a few iterations. Standard error names the cause as the log has it, with
// the equation by name, and no status line of a later step (the results step M ran after the
// failure).
TEST(NorukBatch, FailedCalculationEndsWithThreeOrTwo) {
    struct Case {
        const char* letters;
        int status;
        const char* cause;
    };
    const Case cases[] = {
        {"F 2 WM\n", 3, "noruk-batch: a calculation failed: Solution diverged; "}, // ran to its end
        {"F 2 WSW\n", 2,
         "noruk-batch: a calculation in step S failed: the step sequence ended: "
         "Solution diverged; "}, // S ends the sequence
    };
    const std::string example = std::string(NORUK_SOURCE_DIR) + "/examples/channel/";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.letters);
        ProjectDir project;
        write_file("control", read_file(example + "control") + "K 1 50 10000\n" +
                                  "K 3 5 5 5 0.2 0.5 0.5\n" + c.letters);
        write_file("koordina", read_file(example + "koordina"));
        EXPECT_EQ(run_noruk_batch(), c.status);
        EXPECT_NE(read_file("boogie").find("Solution diverged\n"), std::string::npos);
        std::vector<std::string> error = lines_of(read_file("stderr.txt"));
        ASSERT_FALSE(error.empty());
        // Step M after the failure says first where the failed state went, never over a good
        // file; the cause of the end is the last line.
        for (std::size_t n = 0; n + 1 < error.size(); n++) {
            EXPECT_NE(error[n].find("'failed_"), std::string::npos) << error[n];
        }
        error = {error.back()};
        EXPECT_EQ(error[0].rfind(c.cause, 0), 0u) << error[0];
        // The line below "Solution diverged" in the log, as standard error repeats it.
        const std::string shownby = error[0].substr(error[0].find("; ") + 2);
        EXPECT_TRUE(log_holds("Solution diverged\n" + shownby + "\n")) << shownby;
        bool named = false;
        for (const char* name : {"u", "v", "w", "p'", "k", "epsilon"}) {
            named = named || shownby.find(std::string("eq: ") + name + " ") != std::string::npos;
        }
        EXPECT_TRUE(named) << shownby;
        EXPECT_EQ(error[0].find("(status: "), std::string::npos) << error[0];
    }
}

// A continuity failure is named with its fluxes as the log has them: the channel with both G 7
// discharges negative (the downstream end then lets water in as well, see
// NorukBatchNotices.NegativeDischargeIsSaidAtSetUp) fails in its first iteration.
TEST(NorukBatch, ContinuityFailureIsNamedWithItsFluxes) {
    ProjectDir project;
    std::string control = read_file(std::string(NORUK_SOURCE_DIR) + "/examples/channel/control");
    for (const char* surface : {"G 7 0 1 2 7 2 6 0 0 ", "G 7 1 -1 2 7 2 6 0 0 "}) {
        const std::string given = std::string(surface) + "1.5";
        control.replace(control.find(given), given.size(), std::string(surface) + "-1.5");
    }
    write_file("control", control + "K 1 5 10000\n");
    write_file("koordina", read_file(std::string(NORUK_SOURCE_DIR) + "/examples/channel/koordina"));
    EXPECT_EQ(run_noruk_batch(), shell_status(ExitStatus::calculation_failed));
    const std::vector<std::string> error = lines_of(read_file("stderr.txt"));
    ASSERT_FALSE(error.empty());
    EXPECT_EQ(error.back().rfind("noruk-batch: a calculation failed: Error in continuity-ssimple; "
                                 "Fluxes: ",
                                 0),
              0u)
        << error.back();
    const std::string fluxes = error.back().substr(error.back().find("Fluxes: "));
    EXPECT_TRUE(log_holds("Error in continuity-ssimple\n" + fluxes + "\n")) << fluxes;
    EXPECT_EQ(error.back().find("(status: "), std::string::npos) << error.back();
}

// The example channel with sediment steps but no data set S: its size has no grain diameter.
// Step I logs it and the run ends there with the failure status and the message on standard
// error.
TEST(NorukBatch, SedimentSizeWithoutDiameterEndsTheRun) {
    ProjectDir project;
    const std::string example = std::string(NORUK_SOURCE_DIR) + "/examples/channel/";
    write_file("control", read_file(example + "control") + "K 1 5 10000\nF 2  WISM\n");
    write_file("koordina", read_file(example + "koordina"));
    EXPECT_EQ(run_noruk_batch(), shell_status(ExitStatus::ended_early));
    EXPECT_TRUE(log_holds("Error, diameter for size 1 = 0.000000\n"));
    // The five flow iterations before step I end short of convergence and say so first; the
    // last line is the cause of the end.
    const std::vector<std::string> error = lines_of(read_file("stderr.txt"));
    ASSERT_FALSE(error.empty());
    EXPECT_NE(error.back().find("without a grain diameter"), std::string::npos) << error.back();
    EXPECT_NE(error.back().find("Error, diameter for size 1 = 0.000000"), std::string::npos)
        << error.back();
    for (size_t n = 0; n + 1 < error.size(); n++) {
        EXPECT_EQ(error[n].rfind("noruk: Not converged", 0), 0u) << error[n];
    }
    EXPECT_FALSE(log_holds("Have calculated bed sediment concentration"));
}

// A process-ending failure that leaves no log message is named on standard error by its
// status line.
TEST(NorukBatch, LogThatCannotBeOpenedIsNamed) {
    ProjectDir project;
    write_file("control", "G 1 4 4 4 1\n" + RIVER);
    std::filesystem::create_directory("boogie");
    EXPECT_EQ(run_noruk_batch(), shell_status(ExitStatus::file_access)); // -3
    EXPECT_EQ(read_file("stderr.txt"),
              FLAT_GRID_LINE + "noruk: exit -3 (status: cannot open file 'boogie' )\n");
}

TEST(NorukBatch, LetterAEndsWithZero) {
    ProjectDir project;
    write_file("control", "G 1 4 4 4 1\nF 2 AW\n" + RIVER);
    EXPECT_EQ(run_noruk_batch(), 0);
}

// ---- Plug-in libraries at start-up ----

namespace {

// How often part stands in text.
int count_of(const std::string& text, const std::string& part) {
    int count = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) {
        count++;
    }
    return count;
}

// A copy of the program in a directory of its own, beside every plug-in library of the build
// but `removed`; with `standin`, the library `removed` is a copy of that other library, which
// lacks its functions.
std::string program_without(const std::string& removed, const std::string& standin = "") {
    namespace fs = std::filesystem;
    const fs::path build = fs::path(NORUK_BATCH_EXE).parent_path();
    const fs::path program = fs::current_path() / "program";
    fs::create_directory(program);
    fs::copy_file(NORUK_BATCH_EXE, program / "noruk-batch");
    for (const PluginLibrary& entry : PLUGIN_LIBRARIES) {
        const std::string file = std::string(entry.library) + ".so";
        if (entry.library != removed) {
            fs::copy_file(build / file, program / file);
        } else if (!standin.empty()) {
            fs::copy_file(build / (standin + ".so"), program / file);
        }
    }
    return (program / "noruk-batch").string();
}

struct SelectedPlugin {
    const char* library;
    const char* dataset; // the control line that selects it
};

const SelectedPlugin SELECTED_PLUGINS[] = {
    {SEDFORMS_LIBRARY, "F 111 1"},      {SLOPECONC_LIBRARY, "F 243 1"},
    {AGGREG1_LIBRARY, "F 260 1"},       {BANKFAIL1_LIBRARY, "F 198 1"},
    {SHEARTERM1_LIBRARY, "F 207 1 13"}, {PLANTSRC_LIBRARY, "F 115 1"},
    {NEARBOUND_LIBRARY, "F 120 1"},
};

} // namespace

// A library that is not there, in a run that does not select it, is said once: a notice on
// standard error and in the log, with the reason and the data set that would select it; no
// error. The run goes on and ends with success.
TEST(NorukBatchPlugins, MissingLibraryIsNamedOnceAsANotice) {
    ProjectDir project;
    const std::string program = program_without(NEARBOUND_LIBRARY);
    write_file("control", "G 1 4 4 4 1\nF 2 WM\n" + RIVER);
    EXPECT_EQ(run_command(program + " > stdout.txt 2> stderr.txt"), 0);
    const std::string line = "noruk: plug-in libraries not loaded from " + project.path() +
                             "/program: nearbound.so (cannot open shared object file: No such "
                             "file or directory); a run that selects one of them (F 120) ends "
                             "before any computation";
    const std::string error = read_file("stderr.txt");
    EXPECT_EQ(count_of(error, "plug-in"), 1) << error;
    EXPECT_NE(error.find(line + "\n"), std::string::npos) << error;
    EXPECT_EQ(error.find("Error"), std::string::npos) << error;
    EXPECT_EQ(count_of(read_file("boogie"), "plug-in"), 1);
    EXPECT_TRUE(log_holds(line.substr(7) + "\n"));
    EXPECT_TRUE(file_exists("result"));
}

// A program installed without any of its libraries: one notice names all seven on one line,
// grouped by the loader's reason, whatever the run computes.
TEST(NorukBatchPlugins, ProgramWithoutItsLibrariesSaysSoOnce) {
    namespace fs = std::filesystem;
    ProjectDir project;
    fs::create_directory("bare");
    fs::copy_file(NORUK_BATCH_EXE, "bare/noruk-batch");
    write_file("control", "G 1 4 4 4 1\nF 2 WM\n" + RIVER);
    EXPECT_EQ(run_command("bare/noruk-batch > stdout.txt 2> stderr.txt"), 0);
    const std::string error = read_file("stderr.txt");
    EXPECT_EQ(count_of(error, "plug-in"), 1) << error;
    EXPECT_EQ(error.find("Error"), std::string::npos) << error;
    EXPECT_NE(error.find("noruk: plug-in libraries not loaded from " + project.path() +
                         "/bare: sedforms.so, slopeconc.so, aggreg1.so, bankfail1.so, "
                         "shearterm1.so, plantsrc.so, nearbound.so (cannot open shared object "
                         "file: No such file or directory); a run that selects one of them (F "
                         "111, F 243, F 260, F 198, F 207, F 115, F 120) ends before any "
                         "computation\n"),
              std::string::npos)
        << error;
    EXPECT_TRUE(file_exists("result"));
}

// A run whose control file selects a library that cannot be used ends after reading its
// project, before the initial flow is computed, with the code of a missing library (-1).
TEST(NorukBatchPlugins, RunSelectingAMissingLibraryEndsBeforeAnyComputation) {
    for (const SelectedPlugin& c : SELECTED_PLUGINS) {
        SCOPED_TRACE(c.dataset);
        ProjectDir project;
        const std::string program = program_without(c.library);
        write_file("control", "G 1 4 4 4 1\nF 2 WM\n" + RIVER + c.dataset + "\n");
        EXPECT_EQ(run_command(program + " > stdout.txt 2> stderr.txt"),
                  shell_status(ExitStatus::project_data));
        const std::string selects = "Error: " + std::string(c.dataset).substr(0, 5) +
                                    " in control selects the plug-in library " + c.library +
                                    ".so, which cannot be used";
        const std::vector<std::string> error = lines_of(read_file("stderr.txt"));
        // The flat grid written for the project, the library as an error (no notice of it
        // besides), the end.
        ASSERT_EQ(error.size(), 3u) << read_file("stderr.txt");
        EXPECT_EQ(error[0] + "\n", FLAT_GRID_LINE);
        EXPECT_EQ(error[1].rfind("noruk: Error: cannot load plug-in library ", 0), 0u) << error[1];
        EXPECT_NE(error[1].find(std::string("/program/") + c.library + ".so: "), std::string::npos);
        EXPECT_EQ(error[2], std::string("noruk: exit -1 (status: Error in plug-in library ") +
                                c.library + ".so): " + selects);
        EXPECT_TRUE(log_holds(selects));
        EXPECT_EQ(read_file("stdout.txt").find("Initiation terminated ok"), std::string::npos);
        EXPECT_FALSE(file_exists("result"));
    }
}

// A library without one of its functions is as unusable as a missing one.
TEST(NorukBatchPlugins, LibraryWithoutItsFunctionEndsARunThatSelectsIt) {
    ProjectDir project;
    const std::string program = program_without(NEARBOUND_LIBRARY, PLANTSRC_LIBRARY);
    write_file("control", "G 1 4 4 4 1\nF 120 1\n" + RIVER);
    EXPECT_EQ(run_command(program + " > stdout.txt 2> stderr.txt"),
              shell_status(ExitStatus::project_data));
    const std::string line = "Error: plug-in library " + project.path() +
                             "/program/nearbound.so has no function computeWallLaws\n";
    EXPECT_NE(read_file("stderr.txt").find("noruk: " + line), std::string::npos)
        << read_file("stderr.txt");
    EXPECT_EQ(read_file("stderr.txt").find("not loaded"), std::string::npos) << "no notice besides";
    EXPECT_TRUE(log_holds(line));
}
